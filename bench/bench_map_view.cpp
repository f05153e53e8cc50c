// Plan-view navigation benchmark: 10 million registered points shown in a 1200 x 800 plan view;
// the time of a wheel-zoom redraw (one wheel step, snapped, the whole view drawn again) and of
// one drag-scroll step (a pan by 10 pixels), each until the drawing thread has finished, with a
// hash of the picture after each series (the same drawing gives the same hash). The target of
// each is at most 100 ms.
#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_clock.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "map2d/plan_draw.h"
#include "map2d/map_view.h"
#include "app/app_shell.h"

namespace {
const long kPoints = 10000000;
const int kWidth = 1200, kHeight = 800;

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)f.QuadPart;
}

// A square of 1 km with 10 million points in 10 x 10 blocks, coloured by elevation.
void Fill(POINT_LAYER_RECORD* l)
{
    const long side = 3163;
    l->P_array.SetSize(kPoints);
    l->fileColours.SetSize(kPoints);
    l->elevationColours.SetSize(kPoints);
    DXYZ* p = l->P_array.GetData();
    const double step = 1000.0 / side;
    for (long i = 0; i < kPoints; ++i) {
        p[i].x = (i % side) * step;
        p[i].y = (i / side) * step;
        p[i].z = 10.0 + (i % 97) * 0.01;
        l->fileColours[i] = {(unsigned char)i, (unsigned char)(i >> 8), 128};
        l->elevationColours[i] = {0, (unsigned char)(i % 251), 200};
    }
    BLOCK_DIVISION& d = l->division;
    d.Xd = 10;
    d.Yd = 10;
    d.Zd = 1;
    d.Div_x = d.Div_y = 100.0;
    d.Div_z = 1;
    d.blocks.SetSize(1);
    d.blocks[0].SetSize(10);
    for (int x = 0; x < 10; ++x)
        d.blocks[0][x].SetSize(10);
    std::vector<long> counts(100, 0);
    for (long i = 0; i < kPoints; ++i)
        ++counts[std::min(9, (int)(p[i].x / 100)) * 10 + std::min(9, (int)(p[i].y / 100))];
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            d.blocks[0][x][y].SetSize(counts[x * 10 + y]);
    std::fill(counts.begin(), counts.end(), 0);
    for (long i = 0; i < kPoints; ++i) {
        int b = std::min(9, (int)(p[i].x / 100)) * 10 + std::min(9, (int)(p[i].y / 100));
        d.blocks[0][b / 10][b % 10][counts[b]++] = i;
    }
    l->min_x = l->min_y = 0;
    l->max_x = l->max_y = 1000;
    l->min_z = 10;
    l->max_z = 10.96;
    l->spacing = step;
    l->exist_resio = 1;
}

void Extent(double* x1, double* y1, double* x2, double* y2)
{
    *x1 = *y1 = 0;
    *x2 = *y2 = 1000;
}

// FNV-1a hash of the pixels of the memory DC's bitmap: the same picture gives the same hash.
unsigned long long PictureHash(HDC dc)
{
    DIBSECTION ds;
    if (GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof ds, &ds) != (int)sizeof ds || !ds.dsBm.bmBits)
        return 0;
    GdiFlush();
    const unsigned char* b = (const unsigned char*)ds.dsBm.bmBits;
    unsigned long long h = 1469598103934665603ull;
    for (long k = 0; k < (long)ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight; ++k)
        h = (h ^ b[k]) * 1099511628211ull;
    return h;
}

void Report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    printf("  %-34s median %8.1f ms  best %8.1f ms  worst %8.1f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
}
}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    HDC dc = bench::MemoryDc(kWidth, kHeight);
    APP_CreatePalettePens();
    APP_CreatePaletteBrushes();
    APP_OpenDcDeviceSlot(1, dc, kWidth, kHeight);
    GLIB_Init();

    std::unique_ptr<REGISTERED_DATA_CLASS> data(new REGISTERED_DATA_CLASS);
    data->pointLayers.SetSize(1);
    data->pointEntries.SetSize(1);
    data->pointEntries[0].name = "bench";
    data->pointEntries[0].shown = 1;
    data->pointDisplay.shown = 1;
    data->pointDisplay.colourKind = 1;
    double t0 = Now();
    Fill(&data->pointLayers[0]);
    printf("bench_map_view: %ld points registered in %.0f ms\n", kPoints, Now() - t0);
    DATA_Registered = data.get();

    GLIB_ResetGroups();
    GLIB_SetGroupCallbacks(0, DATA_DrawAll, Extent);
    GLIB_SetViewWindowNo(5, 1);
    GLIB_SetViewport(5, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
    GLIB_Groups[0].windows[0].slot = 1;
    GLIB_Groups[0].windows[0].shown = 1;
    GLIB_Views[5].group = 5;
    GLIB_MinExtent = 0.001;
    GLIB_CurrentWindow = 5;
    t0 = Now();
    GLIB_ZoomToDataExtent();
    GLIB_FlushDrawing();
    printf("  first drawing of the whole extent %.1f ms, picture %016llx\n", Now() - t0, PictureHash(dc));

    // Wheel steps forward and back about the centre, each snapped like the wheel's.
    std::vector<double> wheel;
    for (int k = 0; k < 8; ++k) {
        const GLIB_VIEW& v = GLIB_Views[5];
        const double f = MAP_SnapScaleFactor(5, 0.25, k % 2 ? 1.25 : 0.8, 0);
        const double cx = (v.wx1 + v.wx2) / 2, cy = (v.wy1 + v.wy2) / 2;
        const double x1 = cx - (cx - v.wx1) * f, x2 = cx + (v.wx2 - cx) * f;
        const double y1 = cy - (cy - v.wy1) * f, y2 = cy + (v.wy2 - cy) * f;
        t0 = Now();
        GLIB_ZoomCurrentToRect(x1, y1, x2, y2);
        GLIB_FlushDrawing();
        wheel.push_back(Now() - t0);
    }
    Report("wheel-zoom redraw", wheel);
    printf("  picture after the wheel steps %016llx\n", PictureHash(dc));
    std::sort(wheel.begin(), wheel.end());
    printf("  wheel-zoom target 100 ms: %s\n", wheel[wheel.size() / 2] <= 100 ? "met" : "NOT MET");

    // Scroll steps of 10 pixels toward the right and back.
    std::vector<double> scroll;
    const double r = GLIB_GetWorldPerPixel(5);
    for (int k = 0; k < 20; ++k) {
        t0 = Now();
        int moved = MAP_PanByPixels(5, (k < 10 ? -10 : 10) * r, 0);
        GLIB_FlushDrawing();
        scroll.push_back(Now() - t0);
        if (moved != 0)
            printf("  scroll step %d did not move\n", k);
    }
    Report("drag-scroll step (10 px)", scroll);
    printf("  picture after the scroll steps %016llx\n", PictureHash(dc));
    std::sort(scroll.begin(), scroll.end());
    printf("  scroll-step target 100 ms: %s\n", scroll[scroll.size() / 2] <= 100 ? "met" : "NOT MET");
    DATA_Registered = nullptr;
    APP_CloseDeviceSlot(1, 1);
    bench::FreeMemoryDc(dc);
    return 0;
}
