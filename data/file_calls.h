// Folder utilities of the file layer that the readers use: listing a folder by extension and
// the line-end probe. Declared here with the file layer's own names and signatures until the
// file layer's folder header is part of the build (file_standin_data.cpp defines them).
#pragma once
#include <vector>
#include "mfc/afx.h"

typedef std::vector<CString> FILE_STRING_LIST;

// 0, or 1 (after a box) when the folder cannot be searched.
int FILE_ListFilesByExtension(const char* folder, FILE_STRING_LIST& names, const char* extension);
// 0 the file holds a CR LF pair within its first MiB, 1 it holds none, -1 it cannot be opened.
int FILE_IsLfOnlyText(const char* path);
