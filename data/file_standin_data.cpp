// Minimal folder listing and line-end probe, used until the file layer's folder utilities are
// linked in (they carry the same names).
#include "data/file_calls.h"

#include <string.h>
#include <windows.h>

#include "app/msg_box.h"

int FILE_ListFilesByExtension(const char* folder, FILE_STRING_LIST& names, const char* extension)
{
    CString pattern(folder);
    pattern += "\\*.";
    pattern += extension;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return 0;
        CString text;
        text.Format("フォルダー[ %s ]を検索できません", folder);
        MSG_ErrorBox(text, NULL);
        return 1;
    }
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The pattern also matches longer extensions (8.3 names); keep exact ones only.
        const char* dot = strrchr(data.cFileName, '.');
        if (dot && _stricmp(dot + 1, extension) == 0)
            names.push_back(CString(data.cFileName));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return 0;
}

int FILE_IsLfOnlyText(const char* path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD probe = 1 << 20;
    char* bytes = new char[probe];
    DWORD got = 0;
    BOOL ok = ReadFile(file, bytes, probe, &got, NULL);
    CloseHandle(file);
    int result = 1;
    if (ok)
        for (DWORD i = 1; i < got; ++i)
            if (bytes[i] == '\n' && bytes[i - 1] == '\r') {
                result = 0;
                break;
            }
    delete[] bytes;
    return result;
}
