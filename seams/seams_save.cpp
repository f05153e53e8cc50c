#include "seams/seams_save.h"

BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA) = GetOpenFileNameA;
DWORD(WINAPI* SEAM_CommDlgExtendedError)() = CommDlgExtendedError;
