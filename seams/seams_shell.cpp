/*
 * Chooses during static initialisation whether open requests go to ShellExecuteA or to a recorder
 * that appends the requested path to a log file.
 */
#include "seams/seams_shell.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <shellapi.h>

const char SEAM_SHELL_LOG_VARIABLE[] = "KOVA_SHELL_OPEN_LOG";

namespace {
// A function-local static is built on first use, so Initial can store the path while globals are
// still being initialised.
std::string& LogPath()
{
    static std::string path;
    return path;
}

HINSTANCE WINAPI RecordOpen(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    FILE* f = fopen(LogPath().c_str(), "ab");
    if (!f)
        return (HINSTANCE)(INT_PTR)SE_ERR_ACCESSDENIED;
    fprintf(f, "%s\n", file ? file : "");
    fclose(f);
    // ShellExecuteA reports success with a value above 32, so 42 reads as success.
    return (HINSTANCE)(INT_PTR)42;
}

HINSTANCE(WINAPI* Initial())(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)
{
    char value[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA(SEAM_SHELL_LOG_VARIABLE, value, sizeof value);
    if (n > 0 && n < sizeof value) {
        LogPath() = value;
        return RecordOpen;
    }
    return ShellExecuteA;
}
}  // namespace

HINSTANCE(WINAPI* SEAM_ShellExecuteA)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) = Initial();
