// The 3D view's point display grid and frames: building the grid over 10 million points (time
// and peak memory per point beyond the coordinates), the level choice of a frame at 10 million
// points (target: at most 10 ms), and a still and a moving frame at 1 million points drawn by
// llvmpipe into an off-screen bitmap (measured, no target).
#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "data/registered_data.h"
#include "view3d/gl3d_view.h"

namespace {

using bench::Seconds;

size_t PeakBytes()
{
    return (size_t)bench::PeakResidentBytes();
}

// A deterministic terrain-like cloud over 2 km x 1 km (xorshift), heights 0 to 50 m.
void Cloud(std::vector<DXYZ>* out, long n, unsigned long long seed, double x0)
{
    out->resize(n);
    unsigned long long s = seed;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    };
    for (long i = 0; i < n; ++i) {
        const double x = x0 + 700.0 * next(), y = 1000.0 * next();
        (*out)[i] = DXYZ{x, y, 25.0 + 20.0 * std::sin(x / 150.0) * std::cos(y / 90.0) + next()};
    }
}

// A camera of the 3D view over the cloud, looking from the azimuth and elevation.
GL3D_CAMERA Camera(double azimuth, double elevation, double distance)
{
    GL3D_CAMERA c = {};
    c.zScale = 1.0;
    c.viewAngle = 3.14159265358979323846 / 3;
    c.width = 1000;
    c.height = 700;
    c.target[0] = 1000;
    c.target[1] = 500;
    c.target[2] = 25;
    c.azimuth = azimuth;
    c.elevation = elevation;
    c.eyeDistance = distance;
    GL3D_UpdateEye(&c);
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
    // Three layers side by side.
    std::vector<DXYZ> layers[3];
    for (int k = 0; k < 3; ++k) Cloud(&layers[k], n / 3 + (k < n % 3), 88172645463325252ULL + k, 650.0 * k);
    GL3D_POINT_SOURCE sources[3];
    for (int k = 0; k < 3; ++k) sources[k] = GL3D_POINT_SOURCE{layers[k].data(), (long)layers[k].size()};
    const size_t before = PeakBytes();
    std::printf("point display grid: %ld points in 3 layers (%.0f MB of coordinates)\n", n, n * 24.0 / 1048576.0);

    POINT_DISPLAY_GRID grid;
    double t0 = Seconds();
    GL3D_BuildGrid(&grid, sources, 3);
    const double build = Seconds() - t0;
    const size_t peak = PeakBytes();
    long long kept = 0;
    for (const GL3D_GRID_LEVEL& L : grid.levels) kept += L.Count();
    std::printf("  build: %.3f s (%.1f million points/s), %d x %d plan cells, %d levels holding %lld entries\n", build,
                n / build / 1e6, grid.nx, grid.ny, (int)grid.levels.size(), kept);
    std::printf("  peak memory beyond the coordinates: %.1f bytes per point during the build, %.1f kept\n",
                (double)(peak - before) / n, (kept * 4.0 + grid.zRange.size() * 8.0) / n);

    // The level choice of a frame: cameras round the cloud, near and far, with the still budget.
    std::vector<GL3D_CELL_REF> selection;
    const int frames = 60;
    double worst = 0, total = 0;
    long long chosen = 0;
    for (int i = 0; i < frames; ++i) {
        const double azimuth = 6.283185307179586 * i / frames, elevation = 0.3 + 0.9 * (i % 7) / 7.0;
        const double distance = (i % 3 == 0) ? 400.0 : (i % 3 == 1 ? 1200.0 : 3000.0);
        GL3D_CAMERA c = Camera(azimuth, elevation, distance);
        double s = Seconds();
        int level = 0;
        GL3D_SelectLevel(&grid, &c, c.width, c.height, 2500000, &selection, &level);
        double dt = Seconds() - s;
        total += dt;
        worst = dt > worst ? dt : worst;
        for (const GL3D_CELL_REF& r : selection) chosen += r.count;
    }
    std::printf("  level choice per frame: %.2f ms on average, %.2f ms at worst (target 10 ms), %.0f points chosen on average\n",
                total / frames * 1000, worst * 1000, (double)chosen / frames);
    GL3D_FreeGrid(&grid);
    for (auto& l : layers) std::vector<DXYZ>().swap(l);

    // Frames at 1 million points, drawn off screen by llvmpipe through Wine's DIB driver.
    const long m = argc > 2 ? std::atol(argv[2]) : 1000000;
    REGISTERED_DATA_CLASS* data = new REGISTERED_DATA_CLASS;
    DATA_Registered = data;
    GL3D_InstallHooks();
    DATA_AddPointLayer(data, "bench");
    std::vector<DXYZ> pts;
    Cloud(&pts, m, 1234567ULL, 0.0);
    POINT_LAYER_RECORD& L = data->pointLayers[0];
    L.P_array.SetSize(m);
    L.fileColours.SetSize(m);
    for (long i = 0; i < m; ++i) {
        L.P_array[i] = pts[i];
        L.fileColours[i] = S_PATCH_NORMAL{(unsigned char)(pts[i].z * 5), 120, 200};
    }
    data->extent[0] = 0;
    data->extent[1] = 700;
    data->extent[2] = 0;
    data->extent[3] = 1000;
    data->extent[4] = 0;
    data->extent[5] = 50;
    GL3D_VIEW_CLASS* v = GL3D_ViewOf(data);
    v->origin[0] = 350;
    v->origin[1] = 500;
    v->origin[2] = 25;
    GL3D_SetCameraPoints(v, 0, 0, 0, 700, 1000, 50);
    const int W = 1000, H = 700;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    SelectObject(dc, bmp);
    PIXELFORMATDESCRIPTOR pf = GL3D_BitmapPixelFormat();
    pf.cColorBits = 32;
    if (GL_CreateContext(v, NULL, dc, &pf) != 0) {
        std::printf("frames: no off-screen GL context (install libosmesa6)\n");
        return 1;
    }
    GL3D_SetBudgetsForRenderer(&v->settings, GL3D_RendererHook());
    std::printf("frames: %ld points, %d x %d pixels, renderer \"%s\"\n", m, W, H, GL3D_RendererHook());
    v->PrepareDisplayData();
    const char* names[2] = {"still (mode 0)", "moving (mode 1)"};
    for (int mode = 0; mode <= 1; ++mode) {
        GL3D_DrawFrame(v, mode, v->camera.viewAngle, v->camera.nearClip, v->camera.farClip, 0, 0, W, H);  // warm
        const int runs = 7;
        std::vector<double> ms;
        unsigned long long hash = 1469598103934665603ull;  // FNV-1a over the pictures of the rounds
        for (int r = 0; r < runs; ++r) {
            v->camera.azimuth = 0.3 * r;
            double s = Seconds();
            GL3D_DrawFrame(v, mode, v->camera.viewAngle, v->camera.nearClip, v->camera.farClip, 0, 0, W, H);
            glFinish();
            ms.push_back((Seconds() - s) * 1000);
            const unsigned char* b = (const unsigned char*)bits;
            for (long k = 0; k < 4L * W * H; ++k)
                hash = (hash ^ b[k]) * 1099511628211ull;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("  %s frame over %d rounds: best %.1f, median %.1f, worst %.1f ms (level-0 points: %s), "
                    "pictures %016llx\n",
                    names[mode], runs, ms.front(), ms[ms.size() / 2], ms.back(),
                    v->pointsFullDetail ? "all" : "thinned", hash);
    }
    GL_DeleteContext(v);
    DeleteDC(dc);
    DeleteObject(bmp);
    ReleaseDC(NULL, screen);
    DATA_Registered = nullptr;
    delete data;
    return 0;
}
