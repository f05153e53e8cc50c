/*
 * Defines the performance counter pointers, initially set to the matching system calls.
 */
#include "seams/seams_glib.h"

BOOL(WINAPI* SEAM_QueryPerformanceCounter)(LARGE_INTEGER*) = QueryPerformanceCounter;
BOOL(WINAPI* SEAM_QueryPerformanceFrequency)(LARGE_INTEGER*) = QueryPerformanceFrequency;
