// Seam of the shell's open action (the browser and the documents opened with their program).
#pragma once
#include <windows.h>

extern HINSTANCE(WINAPI* SEAM_ShellExecuteA)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                             LPCSTR folder, INT show);
// When the environment names a file in KOVA_SHELL_OPEN_LOG at start, the open action writes each
// path it is given to that file, one a line, and reports success instead of starting a program
// (how the program is driven where no browser can be answered).
extern const char SEAM_SHELL_LOG_VARIABLE[];
