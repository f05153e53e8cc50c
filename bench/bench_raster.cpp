// Raster drawing throughput: a 6000 x 4000 orthophoto (24 bits) and a 12000 x 8000 plan (1 bit)
// reduced to a 1000 x 700 window, and drawn through the queue and the tiled replay.
#include <windows.h>
#include <cstdio>
#include <vector>
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_raster.h"
#include "app/app_shell.h"
#include "bench/bench_clock.h"

namespace {
// Returns seconds; the cast to double keeps the division by the frequency from truncating to whole
// seconds.
double Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / f.QuadPart;
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const int W = 1000, H = 700;
    HDC dc = bench::MemoryDc(W, H);
    APP_OpenDcDeviceSlot(3, dc, W, H);
    GLIB_Init();
    GLIB_SetViewWindowNo(0, 3);

    GLIB_DIB* photo = GLIB_CreateDibHeader(24, 6000, 4000, nullptr);
    std::vector<unsigned char> photoPixels((size_t)GLIB_DibStride(6000, 24) * 4000);
    // The byte value wraps modulo 256, so the picture varies along each row but is the same on
    // every run.
    for (size_t k = 0; k < photoPixels.size(); ++k)
        photoPixels[k] = (unsigned char)(k * 7);
    GLIB_DIB* plan = GLIB_CreateDibHeader(1, 12000, 8000, nullptr);
    plan->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    std::vector<unsigned char> planPixels((size_t)GLIB_DibStride(12000, 1) * 8000, 0xFF);
    // 0xF7 clears one bit of its byte, one pixel in eight. A row is 1500 bytes, not a multiple of
    // 97, so the cleared pixels shift from row to row instead of lining up in columns.
    for (size_t k = 0; k < planPixels.size(); k += 97)
        planPixels[k] = 0xF7;

    struct Case {
        const char* name;
        GLIB_DIB* dib;
        void* pixels;
        DWORD rop;
        // Source size in pixels. 6000 x 4000 into 1000 x 700 reduces by 6 across and about 5.7
        // down; the last case passes W and H, so it runs without scaling.
        int sw, sh;
    } cases[] = {
        {"24-bit 6000x4000 copy", photo, photoPixels.data(), SRCCOPY, 6000, 4000},
        {"1-bit 12000x8000 copy", plan, planPixels.data(), SRCCOPY, 12000, 8000},
        {"1-bit 12000x8000 AND (reduced)", plan, planPixels.data(), SRCAND, 12000, 8000},
        {"24-bit 1000x700 unscaled part", photo, photoPixels.data(), SRCCOPY, W, H},
    };
    for (const Case& c : cases) {
        GLIB_RASTER_RECORD r = {0, c.dib, c.pixels, NULL, 40 + GLIB_DibColorTableSize(c.dib), 0, 0};
        double t0 = Now();
        const int n = 5;
        for (int i = 0; i < n; ++i)
            GLIB_DevDrawDib(0, &r, 0, 0, W, H, 0, 0, c.sw, c.sh, c.rop, nullptr);
        // Flushed before the clock is read, so the mean over the n draws includes queued work.
        GLIB_FlushDrawing();
        printf("%-34s %8.1f ms per draw\n", c.name, (Now() - t0) * 1000 / n);
    }
    // The pixels belong to the vectors, so just the two headers are released here, after the last
    // flush.
    GlobalFree(photo);
    GlobalFree(plan);
    return 0;
}
