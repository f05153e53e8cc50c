/*
 * Looks up a Wine-only kernel32 function at run time, and searches ghostscript's folders through
 * Wine's Z: drive for a printer description.
 */
#include "support/wine_printer.h"

#include <windows.h>

std::string TEST_UnixPath(const std::string& path)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    ToUnix f = (ToUnix)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!f)
        return "";
    // Widens byte by byte, so the path has to be plain ASCII.
    std::wstring w(path.begin(), path.end());
    char* u = f(w.c_str());
    return u ? u : "";
}

std::string TEST_GhostscriptPpd()
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA("Z:\\usr\\share\\ghostscript\\*", &found);
    std::string ppd;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string candidate = std::string("Z:\\usr\\share\\ghostscript\\") + found.cFileName + "\\lib\\ghostpdf.ppd";
            // A later match replaces an earlier one, in the order the search returns them.
            if (found.cFileName[0] != '.' && GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES)
                ppd = candidate;
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    return ppd;
}
