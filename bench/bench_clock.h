// What the benchmark programs share: a wall clock in seconds and a small repeatable random source.
#pragma once
#include <windows.h>
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline double Seconds()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / freq.QuadPart;
}

// xorshift64: the same sequence on every run, so that rounds and builds measure the same data.
struct XorShift {
    unsigned long long s = 88172645463325252ULL;
    // Uniform in [0, 1).
    double Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    }
};

// Under Wine the host process of this program: the paths of /proc/self resolve in the Wine
// server, so the process is found by a file only it maps. 0 when not running under Wine.
inline unsigned long WineHostPid()
{
    static unsigned long pid = [] {
        char tag[MAX_PATH], folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        std::snprintf(tag, sizeof tag, "%skova_peak_%lu_%lu.tag", folder, GetCurrentProcessId(), GetTickCount());
        HANDLE file = CreateFileA(tag, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
        if (file == INVALID_HANDLE_VALUE) return 0ul;
        DWORD written;
        WriteFile(file, "k", 1, &written, NULL);
        HANDLE mapping = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 1, NULL);
        if (!mapping || !MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 1)) return 0ul;
        const char* name = std::strrchr(tag, '\\') + 1;
        WIN32_FIND_DATAA fd;
        HANDLE find = FindFirstFileA("Z:\\proc\\*", &fd);
        if (find == INVALID_HANDLE_VALUE) return 0ul;
        unsigned long found = 0;
        do {
            char* end;
            const unsigned long candidate = std::strtoul(fd.cFileName, &end, 10);
            if (*end || !candidate) continue;
            char path[64], line[1024];
            std::snprintf(path, sizeof path, "Z:\\proc\\%lu\\maps", candidate);
            FILE* maps = std::fopen(path, "r");
            if (!maps) continue;
            while (!found && std::fgets(line, sizeof line, maps))
                if (std::strstr(line, name)) found = candidate;
            std::fclose(maps);
        } while (!found && FindNextFileA(find, &fd));
        FindClose(find);
        return found;
    }();
    return pid;
}

// The process's peak resident memory in bytes. Under Wine the process counters hold only the
// current value, so the high-water mark comes from the host's /proc/PID/status (VmHWM), read
// through the Z: drive; on Windows from the process counters.
inline double PeakResidentBytes()
{
    if (const unsigned long pid = WineHostPid()) {
        char path[64], line[256];
        std::snprintf(path, sizeof path, "Z:\\proc\\%lu\\status", pid);
        if (FILE* f = std::fopen(path, "r")) {
            double kb = -1;
            while (std::fgets(line, sizeof line, f))
                if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
            std::fclose(f);
            if (kb >= 0) return kb * 1024.0;
        }
    }
    PROCESS_MEMORY_COUNTERS pmc;
    pmc.cb = sizeof pmc;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
    return (double)pmc.PeakWorkingSetSize;
}

// A memory device context holding a 32-bit top-down bitmap of the given size.
inline HDC MemoryDc(int width, int height)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    SelectObject(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0));
    return dc;
}

// Frees a device context made by MemoryDc with its bitmap.
inline void FreeMemoryDc(HDC dc)
{
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace bench
