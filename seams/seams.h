// Platform seams: the few platform calls whose answer comes from a person or from the state
// of the machine (message boxes, the clock, allocation). The program calls them through these
// pointers, which point at the real functions; tests point them at fakes and restore them.
// Each area adds its own seams in a header of its own in this folder.
#pragma once
#include <windows.h>

extern int(WINAPI* SEAM_MessageBoxA)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
extern DWORD(WINAPI* SEAM_GetTickCount)(void);
extern void(WINAPI* SEAM_GetLocalTime)(LPSYSTEMTIME time);
extern HGLOBAL(WINAPI* SEAM_GlobalAlloc)(UINT flags, SIZE_T bytes);
extern HGLOBAL(WINAPI* SEAM_GlobalReAlloc)(HGLOBAL block, SIZE_T bytes, UINT flags);
