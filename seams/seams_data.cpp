#include "seams/seams_data.h"

BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX) = GlobalMemoryStatusEx;

BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA) = GetOpenFileNameA;
