// What the benchmark programs share: a wall clock in seconds and a small repeatable random source.
#pragma once
#include <windows.h>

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
