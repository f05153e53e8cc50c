/*
 * Reads the ProductVersion text from the running executable's own version resource, going from
 * module path to resource block to translation list to string. A failure at any stage returns the
 * result as it stands, which is empty until a string is found.
 */
#include "sys/sys_version.h"
#include <windows.h>
#include <cstdio>
#include <vector>

CString APP_GetProductVersion()
{
    CString result;
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(NULL, path, MAX_PATH);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return result;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return result;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    // VerQueryValueA hands out pointers into block, so list and value are usable only while block
    // lives.
    Translation* list = nullptr;
    UINT bytes = 0;
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (LPVOID*)&list, &bytes) && list) {
        // Every translation that has a ProductVersion replaces the result: the last one wins.
        for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
            char query[64];
            // Language 0x0411 with code page 0x04b0 queries
            // \StringFileInfo\041104b0\ProductVersion.
            snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\ProductVersion", list[i].language,
                     list[i].codePage);
            char* value = nullptr;
            UINT length = 0;
            if (VerQueryValueA(block.data(), query, (LPVOID*)&value, &length) && value)
                result = value;
        }
    }
    return result;
}
