// Seams of the data model: the memory status that the readers' capacity checks ask.
#pragma once
#include <windows.h>

extern BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX status);
#include <commdlg.h>

// The open-file dialog of the import command (a person chooses the file).
extern BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA open);
