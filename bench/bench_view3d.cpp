// The 3D view's point display grid and frames: building the grid over 10 million points (time
// and peak memory per point beyond the coordinates), the level choice of a frame at 10 million
// points (target: at most 10 ms), and a still and a moving frame at 1 million points drawn by
// llvmpipe into an off-screen bitmap, each beside the plain drawing of the same points from ready
// buffer objects (target of the still frame: a median of at most 123 ms, as another program
// draws these points on this renderer in 79 to 123 ms).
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
#include "view3d/gl_context.h"
#include "app/app_shell.h"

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

// The points a frame drew, in its order, in one buffer object of single-precision coordinates
// (relative to the view's origin) and one of colours, drawn by a single call: the drawing of a
// program that keeps its points ready on the renderer.
class PlainPoints {
public:
    PlainPoints()
    {
        gen_ = (GenBuffers)GL3D_Ext.genBuffers;
        bind_ = (BindBuffer)GL3D_Ext.bindBuffer;
        data_ = (BufferData)GL3D_Ext.bufferData;
        gen_(2, buffers_);
    }
    // Takes the points of the view's last frame (one layer) into the buffer objects.
    void Load(const GL3D_VIEW_CLASS* v, const POINT_LAYER_RECORD& layer)
    {
        const std::vector<uint32_t>& at = v->layerIndices;
        n_ = (GLsizei)at.size();
        std::vector<float> xyz(3 * (size_t)n_);
        std::vector<unsigned char> rgb(3 * (size_t)n_);
        for (GLsizei j = 0; j < n_; ++j) {
            const DXYZ& q = layer.P_array[at[j]];
            xyz[3 * j] = (float)(q.x - v->origin[0]);
            xyz[3 * j + 1] = (float)(q.y - v->origin[1]);
            xyz[3 * j + 2] = (float)(q.z - v->origin[2]);
            const S_PATCH_NORMAL& c = layer.fileColours[at[j]];
            rgb[3 * j] = c.r;
            rgb[3 * j + 1] = c.g;
            rgb[3 * j + 2] = c.b;
        }
        bind_(kArrayBuffer, buffers_[0]);
        data_(kArrayBuffer, (ptrdiff_t)(xyz.size() * sizeof(float)), xyz.data(), kStaticDraw);
        bind_(kArrayBuffer, buffers_[1]);
        data_(kArrayBuffer, (ptrdiff_t)rgb.size(), rgb.data(), kStaticDraw);
        bind_(kArrayBuffer, 0);
    }
    // Clears and draws with the matrices and point size of the view's last frame, until done.
    void Draw(const GL_VIEW_CLASS* v)
    {
        GLfloat size = 1;
        glGetFloatv(GL_POINT_SIZE, &size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(v->projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(v->modelView);
        glPointSize(size);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        bind_(kArrayBuffer, buffers_[0]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        bind_(kArrayBuffer, buffers_[1]);
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, nullptr);
        bind_(kArrayBuffer, 0);
        glDrawArrays(GL_POINTS, 0, n_);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }

private:
    typedef void(APIENTRY* GenBuffers)(GLsizei, GLuint*);
    typedef void(APIENTRY* BindBuffer)(GLenum, GLuint);
    typedef void(APIENTRY* BufferData)(GLenum, ptrdiff_t, const void*, GLenum);
    static const GLenum kArrayBuffer = 0x8892, kStaticDraw = 0x88E4;
    GLsizei n_ = 0;
    GLuint buffers_[2] = {0, 0};
    GenBuffers gen_;
    BindBuffer bind_;
    BufferData data_;
};

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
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
    // The plain drawing beside each frame: the frame's points in its order as single-precision
    // buffer objects drawn by one call with the frame's matrices and point size, as a program
    // that keeps its points on the renderer draws them (the renderer's share of the frame).
    PlainPoints plain;
    const char* names[2] = {"still (mode 0)", "moving (mode 1)"};
    for (int mode = 0; mode <= 1; ++mode) {
        GL3D_DrawFrame(v, mode, v->camera.viewAngle, v->camera.nearClip, v->camera.farClip, 0, 0, W, H);  // warm
        plain.Load(v, L);
        plain.Draw(v);
        const int runs = 7;
        std::vector<double> ms, reference;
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
            plain.Load(v, L);
            s = Seconds();
            plain.Draw(v);
            reference.push_back((Seconds() - s) * 1000);
        }
        std::sort(ms.begin(), ms.end());
        std::sort(reference.begin(), reference.end());
        std::printf("  %s frame over %d rounds: best %.1f, median %.1f, worst %.1f ms (level-0 points: %s), "
                    "pictures %016llx\n",
                    names[mode], runs, ms.front(), ms[ms.size() / 2], ms.back(),
                    v->pointsFullDetail ? "all" : "thinned", hash);
        std::printf("  %s plain drawing from ready buffers beside it: best %.1f, median %.1f, worst %.1f ms\n",
                    names[mode], reference.front(), reference[reference.size() / 2], reference.back());
        if (mode == 0)
            std::printf("  still frame target (median at most 123 ms): %s\n", ms[ms.size() / 2] <= 123 ? "met" : "NOT MET");
    }
    GL_DeleteContext(v);
    DeleteDC(dc);
    DeleteObject(bmp);
    ReleaseDC(NULL, screen);
    DATA_Registered = nullptr;
    delete data;
    return 0;
}
