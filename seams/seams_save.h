// Seams of the save and restore commands: the common dialogs' error code. The open-file dialog
// is the data model's seam (seams_data.h).
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "seams/seams_data.h"

extern DWORD(WINAPI* SEAM_CommDlgExtendedError)();
