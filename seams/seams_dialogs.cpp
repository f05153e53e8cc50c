/*
 * Defines the folder and colour dialog pointers, with the system functions as their initial
 * values.
 */
#include "seams/seams_dialogs.h"

PIDLIST_ABSOLUTE(WINAPI* SEAM_SHBrowseForFolderA)(LPBROWSEINFOA) = SHBrowseForFolderA;
BOOL(WINAPI* SEAM_SHGetPathFromIDListA)(PCIDLIST_ABSOLUTE, LPSTR) = SHGetPathFromIDListA;
BOOL(WINAPI* SEAM_ChooseColorA)(LPCHOOSECOLORA) = ChooseColorA;
