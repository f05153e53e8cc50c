// The open-file chooser that the import and design-file commands share.
#pragma once
#include <windows.h>
#include "afx.h"

// What the chooser shows: the filter is the usual list of description/pattern pairs ending in
// an empty string; folder may be empty or null (the chooser's own choice).
struct DATA_OPEN_FILE {
    const char* title;
    const char* filter;
    const char* folder;
    const char* defExt;
    HWND owner;
};

// Asks for an existing file (first filter selected, hide read-only, path and file must exist,
// a path of up to 260 characters) and puts the cursor kind of before back afterwards. True
// with the chosen path in *path; false when the chooser was cancelled (*path is left alone).
bool DATA_ChooseOpenFile(const DATA_OPEN_FILE& what, CString* path);
