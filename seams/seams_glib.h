// Seams of the graphics library: the performance counter behind the drawing queue's clock.
#pragma once
#include <windows.h>

extern BOOL(WINAPI* SEAM_QueryPerformanceCounter)(LARGE_INTEGER* counter);
extern BOOL(WINAPI* SEAM_QueryPerformanceFrequency)(LARGE_INTEGER* frequency);
