// Seams of the save and restore commands: the open-file dialog a person answers, and the common
// dialogs' error code.
#pragma once
#include <windows.h>
#include <commdlg.h>

extern BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA ofn);
extern DWORD(WINAPI* SEAM_CommDlgExtendedError)();
