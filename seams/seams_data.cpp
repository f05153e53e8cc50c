#include "seams/seams_data.h"

BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX) = GlobalMemoryStatusEx;
