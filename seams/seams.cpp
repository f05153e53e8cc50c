/*
 * Defines the shared seam pointers, each initialised to its Windows function, so calls through
 * them need no setup.
 */
#include "seams/seams.h"

int(WINAPI* SEAM_MessageBoxA)(HWND, LPCSTR, LPCSTR, UINT) = MessageBoxA;
DWORD(WINAPI* SEAM_GetTickCount)(void) = GetTickCount;
void(WINAPI* SEAM_GetLocalTime)(LPSYSTEMTIME) = GetLocalTime;
HGLOBAL(WINAPI* SEAM_GlobalAlloc)(UINT, SIZE_T) = GlobalAlloc;
HGLOBAL(WINAPI* SEAM_GlobalReAlloc)(HGLOBAL, SIZE_T, UINT) = GlobalReAlloc;
