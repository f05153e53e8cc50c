// Seams of the data model: the memory status that the readers' capacity checks ask.
#pragma once
#include <windows.h>

extern BOOL(WINAPI* SEAM_GlobalMemoryStatusEx)(LPMEMORYSTATUSEX status);
// Called before each allocation of a restore of the save file (null in the program): a test makes
// the allocation fail there by throwing std::bad_alloc.
extern void (*SEAM_RestoreAllocation)();
#include <commdlg.h>

// The open-file dialog of the import command (a person chooses the file).
extern BOOL(WINAPI* SEAM_GetOpenFileNameA)(LPOPENFILENAMEA open);
