// Seams of the data model: the memory status that the readers' capacity checks ask.
#pragma once
#include <windows.h>

extern BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX status);
