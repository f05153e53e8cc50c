// Drawing throughput: 1 million line segments and 1 million marks through the command queue
// and the drawing thread into a memory DC, against the same shapes drawn with plain GDI.
#include <windows.h>
#include <cstdio>
#include "bench/bench_clock.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "app/app_shell.h"

namespace {
const int kSize = 1000;
const int kCount = 1000000;

double Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / f.QuadPart;
}

unsigned Lcg(unsigned& s) { return s = s * 1664525u + 1013904223u; }

void Report(const char* what, double seconds)
{
    printf("%-34s %8.3f s  %7.1f ns per primitive\n", what, seconds, seconds * 1e9 / kCount);
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    HDC dc = bench::MemoryDc(kSize, kSize);

    APP_OpenDcDeviceSlot(1, dc, kSize, kSize);
    GLIB_Init();
    GLIB_SetViewWindowNo(0, 1);
    GLIB_SetViewport(0, 0, 0, 1, 1);
    GLIB_SetWindow(0, 0, 0, kSize - 1, kSize - 1);
    GLIB_ApplyViewClip(0);
    GLIB_FlushDrawing();

    unsigned seed = 12345;
    double t0 = Now();
    for (int k = 0; k < kCount; ++k) {
        double x = Lcg(seed) % kSize, y = Lcg(seed) % kSize;
        GLIB_DrawLine(x, y, x + (int)(Lcg(seed) % 21) - 10, y + (int)(Lcg(seed) % 21) - 10, 0, k & 15);
    }
    GLIB_FlushDrawing();
    Report("queue: world line segments", Now() - t0);

    seed = 12345;
    t0 = Now();
    for (int k = 0; k < kCount; ++k) {
        double x = Lcg(seed) % kSize, y = Lcg(seed) % kSize;
        GLIB_DrawMark(x, y, 0x02, k & 15, -1, 1.0, -1.0);
    }
    GLIB_FlushDrawing();
    Report("queue: world marks (squares)", Now() - t0);

    // Plain GDI on the same DC: pen per colour change, MoveTo/LineTo; squares as polylines.
    APP_CreatePalettePens();
    seed = 12345;
    t0 = Now();
    for (int k = 0; k < kCount; ++k) {
        int x = Lcg(seed) % kSize, y = Lcg(seed) % kSize;
        int dx = (int)(Lcg(seed) % 21) - 10, dy = (int)(Lcg(seed) % 21) - 10;
        SelectObject(dc, APP_PalettePen[k & 15]);
        MoveToEx(dc, x, kSize - 1 - y, NULL);
        LineTo(dc, x + dx, kSize - 1 - (y + dy));
    }
    GdiFlush();
    Report("plain GDI: line segments", Now() - t0);

    int u = (int)((1.0 / (100.0 / GLIB_State.pixPer100mm) + 1) * 0.5);
    seed = 12345;
    t0 = Now();
    for (int k = 0; k < kCount; ++k) {
        int x = Lcg(seed) % kSize, y = kSize - 1 - (int)(Lcg(seed) % kSize);
        SelectObject(dc, APP_PalettePen[k & 15]);
        POINT p[5] = {{x - u, y - u}, {x + u, y - u}, {x + u, y + u}, {x - u, y + u}, {x - u, y - u}};
        Polyline(dc, p, 5);
    }
    GdiFlush();
    Report("plain GDI: marks (squares)", Now() - t0);

    APP_CloseDeviceSlot(1, 1);
    bench::FreeMemoryDc(dc);
    return 0;
}
