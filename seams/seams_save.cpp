/*
 * Defines the pointer through which the common dialog error code is read.
 */
#include "seams/seams_save.h"

DWORD(WINAPI* SEAM_CommDlgExtendedError)() = CommDlgExtendedError;
