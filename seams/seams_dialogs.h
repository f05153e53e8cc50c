// Seams of the shell and common dialogs the dialog kit opens (a person answers them).
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <commdlg.h>

extern PIDLIST_ABSOLUTE(WINAPI* SEAM_SHBrowseForFolderA)(LPBROWSEINFOA info);
extern BOOL(WINAPI* SEAM_SHGetPathFromIDListA)(PCIDLIST_ABSOLUTE list, LPSTR path);
extern BOOL(WINAPI* SEAM_ChooseColorA)(LPCHOOSECOLORA choose);
