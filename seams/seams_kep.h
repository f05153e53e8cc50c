// Seam of the 3D data library: its floating-point reports go to the debugger output through
// this pointer (default OutputDebugStringA), so tests can read them.
#pragma once
#include <windows.h>

extern void(WINAPI* SEAM_KepDebugOutput)(LPCSTR text);
