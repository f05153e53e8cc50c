/*
 * Holds the replaceable file-call pointers and simulates a full disk for one folder.
 * SEAM_InstallFromEnvironment swaps three of them for local functions: the create one records
 * write handles opened below the folder, the write one refuses data for recorded handles, and the
 * close one forgets them. These three share the handle list under one lock, which is initialised
 * only by the installation.
 */
#include "seams/seams_file.h"
#include <algorithm>
#include <string>
#include <vector>

HANDLE(WINAPI* SEAM_CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = CreateFileA;
BOOL(WINAPI* SEAM_ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = ReadFile;
BOOL(WINAPI* SEAM_WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) = WriteFile;
BOOL(WINAPI* SEAM_CloseHandle)(HANDLE) = CloseHandle;
BOOL(WINAPI* SEAM_GetDiskFreeSpaceA)(LPCSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD) = GetDiskFreeSpaceA;
BOOL(WINAPI* SEAM_GetSaveFileNameA)(LPOPENFILENAMEA) = GetSaveFileNameA;
HMODULE(WINAPI* SEAM_LoadLibraryA)(LPCSTR) = LoadLibraryA;

// A full disk for the journeys: a person cannot fill a disk on purpose, so the program started
// with KOVA_FULL_DISK_FOLDER set takes the disk of that folder for full. Files opened for
// writing below the folder through the file seam refuse every write with ERROR_DISK_FULL.
const char SEAM_FULL_DISK_VARIABLE[] = "KOVA_FULL_DISK_FOLDER";

namespace {
struct FullDisk {
    CRITICAL_SECTION lock;
    std::string folder;  // full path with a closing "\"
    std::vector<HANDLE> handles;
};
FullDisk g_full;

std::string FullPathOf(const char* path)
{
    char buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path, sizeof buffer, buffer, NULL);
    // A failed call, or a full path that does not fit the 520-byte buffer, yields the path as it
    // was given.
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string(path);
}

bool OnFullDisk(HANDLE h)
{
    EnterCriticalSection(&g_full.lock);
    bool found = std::find(g_full.handles.begin(), g_full.handles.end(), h) != g_full.handles.end();
    LeaveCriticalSection(&g_full.lock);
    return found;
}

HANDLE WINAPI CreateOnFullDisk(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation,
                               DWORD flags, HANDLE templ)
{
    HANDLE h = CreateFileA(name, access, share, sa, creation, flags, templ);
    if (h == INVALID_HANDLE_VALUE || !name || !(access & (GENERIC_WRITE | GENERIC_ALL)))
        return h;
    // CreateFileA can set ERROR_ALREADY_EXISTS on success, so the value is kept across the calls
    // below and put back.
    DWORD error = GetLastError();
    std::string full = FullPathOf(name);
    if (full.size() > g_full.folder.size() &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, full.c_str(), (int)g_full.folder.size(),
                       g_full.folder.c_str(), (int)g_full.folder.size()) == CSTR_EQUAL) {
        EnterCriticalSection(&g_full.lock);
        g_full.handles.push_back(h);
        LeaveCriticalSection(&g_full.lock);
    }
    SetLastError(error);
    return h;
}

BOOL WINAPI WriteOnFullDisk(HANDLE h, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED ov)
{
    if (bytes > 0 && OnFullDisk(h)) {
        if (done)
            *done = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(h, buffer, bytes, done, ov);
}

BOOL WINAPI CloseOnFullDisk(HANDLE h)
{
    EnterCriticalSection(&g_full.lock);
    // The entry goes before the handle is closed, because Windows may give the same value to the
    // next file opened, which would then count as recorded.
    g_full.handles.erase(std::remove(g_full.handles.begin(), g_full.handles.end(), h), g_full.handles.end());
    LeaveCriticalSection(&g_full.lock);
    return CloseHandle(h);
}

}  // namespace

// Must run once, while no other thread uses the file seams, since the pointers are written without
// a lock.
void SEAM_InstallFromEnvironment()
{
    char value[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA(SEAM_FULL_DISK_VARIABLE, value, sizeof value);
    // Zero means unset or empty, and a length not below the buffer size means the value did not
    // fit; both leave the real functions in place.
    if (n == 0 || n >= sizeof value)
        return;
    // The lock and the folder must be ready before the pointers change, as the new functions use
    // both untested.
    InitializeCriticalSection(&g_full.lock);
    g_full.folder = FullPathOf(value);
    if (g_full.folder.empty() || g_full.folder.back() != '\\')
        g_full.folder += '\\';
    SEAM_CreateFileA = CreateOnFullDisk;
    SEAM_WriteFile = WriteOnFullDisk;
    SEAM_CloseHandle = CloseOnFullDisk;
}
