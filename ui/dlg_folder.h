// Choosing a folder with the shell's folder browser.
#pragma once
#include <windows.h>

// Opens on startFolder, or on the folder chosen last (in a call without a starting folder) when
// none is given. 1 when a folder was chosen (its path in path, at least MAX_PATH bytes), 0 when
// the user cancelled (path unchanged).
int DLG_BrowseFolder(HWND owner, char* path, const char* startFolder, const char* title);
int CALLBACK DLG_BrowseFolderCallback(HWND window, UINT msg, LPARAM lp, LPARAM data);
// The folder chosen last by a call without a starting folder (empty at start).
const char* DLG_GetLastFolder();
