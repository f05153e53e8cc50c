// Seams of the file layer, the folder utilities and the error report: the platform calls whose
// failures (full disk, refused close, exhausted system resources) or answers (the save dialog
// of the report copy) tests must be able to bring about. They point at the real functions.
#pragma once
#include <windows.h>
#include <commdlg.h>

extern HANDLE(WINAPI* SEAM_CreateFileA)(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                        DWORD creation, DWORD flags, HANDLE templ);
extern BOOL(WINAPI* SEAM_ReadFile)(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED ov);
extern BOOL(WINAPI* SEAM_WriteFile)(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED ov);
extern BOOL(WINAPI* SEAM_CloseHandle)(HANDLE handle);
extern BOOL(WINAPI* SEAM_GetDiskFreeSpaceA)(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                            LPDWORD freeClusters, LPDWORD totalClusters);
extern BOOL(WINAPI* SEAM_GetSaveFileNameA)(LPOPENFILENAMEA ofn);
// Loading of the debugging-help library by the call-stack walker.
extern HMODULE(WINAPI* SEAM_LoadLibraryA)(LPCSTR name);
// The environment variable that makes the disk of a folder full for the program started with it
// (its value is the folder): writes to files below it through the file seam fail with
// ERROR_DISK_FULL.
extern const char SEAM_FULL_DISK_VARIABLE[];
// Points the file seams at the full disk when the variable above is set (the shell's start-up
// calls it first of all, before the layers' hook installers).
void SEAM_InstallFromEnvironment();
