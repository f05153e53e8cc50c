/*
 * Defines three replaceable pointers; the restore hook alone starts null, so callers must test it
 * first.
 */
#include "seams/seams_data.h"

BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX) = GlobalMemoryStatusEx;
void (*SEAM_RestoreAllocation)() = nullptr;

BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA) = GetOpenFileNameA;
