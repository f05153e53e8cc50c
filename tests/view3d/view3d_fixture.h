// A small registered scene for the 3D view under Xvfb: a flat TIN and a cloud above it, the
// window's pixels read back through its device context, and an independent projection.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

#include "data/registered_data.h"
#include "survey3d/kep_lib.h"
#include "view3d/gl3d_view.h"
#include "support/dib_section.h"

namespace v3d {

// Dispatches the pending messages for a while.
inline void Pump(DWORD ms = 150)
{
    DWORD end = GetTickCount() + ms;
    MSG m;
    do {
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(5);
    } while ((int)(GetTickCount() - end) < 0);
}

// The client area as 0x00RRGGBB values, rows from the top.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned> px;
    unsigned At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0xFFFFFFFF : px[(size_t)y * w + x]; }
    static unsigned Rgb(int r, int g, int b) { return (unsigned)(r << 16 | g << 8 | b); }
};

inline Image Capture(HWND window)
{
    Image im;
    RECT r;
    GetClientRect(window, &r);
    im.w = r.right;
    im.h = r.bottom;
    HDC wdc = GetDC(window);
    HDC mdc = CreateCompatibleDC(wdc);
    void* bits = nullptr;
    HBITMAP bmp = TEST_CreateDib32(wdc, im.w, im.h, &bits);
    HGDIOBJ old = SelectObject(mdc, bmp);
    BitBlt(mdc, 0, 0, im.w, im.h, wdc, 0, 0, SRCCOPY);
    GdiFlush();
    im.px.resize((size_t)im.w * im.h);
    for (size_t i = 0; i < im.px.size(); ++i)
        im.px[i] = ((const unsigned*)bits)[i] & 0xFFFFFF;
    SelectObject(mdc, old);
    DeleteObject(bmp);
    DeleteDC(mdc);
    ReleaseDC(window, wdc);
    return im;
}

inline bool SaveBmp(const Image& im, const std::string& path)
{
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = im.w;
    ih.biHeight = -im.h;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + (DWORD)(im.px.size() * 4);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(im.px.data(), 4, im.px.size(), f);
    fclose(f);
    return true;
}

// Projects a world point with a look-at camera built here from the view's eye, target and
// horizontal angle (the eye and target are relative to the data origin).
inline bool Project(const GL3D_VIEW_CLASS& v, int w, int h, double X, double Y, double Z, double* px, double* py)
{
    const GL3D_CAMERA& c = v.camera;
    const double p[3] = {X - v.origin[0], Y - v.origin[1], Z - v.origin[2]};
    double f[3] = {c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& q : f) q /= fl;
    double r[3] = {f[1], -f[0], 0};
    double rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    r[0] /= rl;
    r[1] /= rl;
    double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    double d[3] = {p[0] - c.eye[0], p[1] - c.eye[1], p[2] - c.eye[2]};
    double x = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    double y = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    double z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    if (z <= 0) return false;
    double th = std::tan(c.viewAngle / 2), tv = th * h / w;
    *px = (x / (z * th) + 1) / 2 * w;
    *py = (1 - y / (z * tv)) / 2 * h;
    return true;
}

// The scene: a flat TIN of 20 x 20 m at height 50 with its corner at (5000, 3000), split into
// 4 x 4 cells, and nine magenta points 5 m above it.
struct Scene : ::testing::Test {
    static constexpr double X0 = 5000, Y0 = 3000, Z0 = 50;
    REGISTERED_DATA_CLASS* data = nullptr;
    GL3D_VIEW_CLASS* view = nullptr;
    std::vector<DXYZ> cloud;

    void SetUp() override
    {
        SetCursorPos(0, 0);
        data = new REGISTERED_DATA_CLASS;
        DATA_Registered = data;
        view = GL3D_ViewOf(data);
        KEP_LIB_SUB_CLASS* lib = KEP_RecreateLibrary(&data->surfaceObjects[0]);
        lib->KEP_Open(NULL);
        lib->KEP_DeleteData(1);
        lib->KEP_AddPointStart();
        for (int r = 0; r <= 4; ++r)
            for (int c = 0; c <= 4; ++c)
                lib->KEP_AddPoint(X0 + 5 * c, Y0 + 5 * r, Z0, nullptr);
        ASSERT_EQ(0, lib->KEP_AddPointEnd());
        lib->KEP_AddTinStart();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                long a = c + r * 5;
                lib->KEP_AddTin(a, a + 1, a + 6);
                lib->KEP_AddTin(a, a + 6, a + 5);
            }
        ASSERT_EQ(0, lib->KEP_AddTinEnd());
        DATA_AddPointLayer(data, "cloud");
        POINT_LAYER_RECORD& L = data->pointLayers[0];
        for (int i = 0; i < 9; ++i) {
            DXYZ p{X0 + 4 + 6 * (i % 3), Y0 + 4 + 6 * (i / 3), Z0 + 5};
            cloud.push_back(p);
            L.P_array.Add(p);
            L.fileColours.Add(S_PATCH_NORMAL{255, 0, 255});
        }
        data->extent[0] = X0 + 4;
        data->extent[1] = X0 + 16;
        data->extent[2] = Y0 + 4;
        data->extent[3] = Y0 + 16;
        data->extent[4] = data->extent[5] = Z0 + 5;
    }
    void TearDown() override
    {
        GL3D_CloseView(view);
        DATA_Registered = nullptr;
        delete data;
    }
    void Open()
    {
        GL3D_OpenView(data);
        ASSERT_TRUE(view->window != NULL);
        view->pointSize = 9;
        Pump(300);
        GL3D_Redraw(view, 0);
        Pump(100);
    }
    int W() const { RECT r; GetClientRect(view->window, &r); return r.right; }
    int H() const { RECT r; GetClientRect(view->window, &r); return r.bottom; }
    bool Pixel(double X, double Y, double Z, int* x, int* y) const
    {
        double px, py;
        if (!Project(*view, W(), H(), X, Y, Z, &px, &py)) return false;
        *x = (int)std::floor(px);
        *y = (int)std::floor(py);
        return true;
    }
    // The lit surface colour of the flat TIN: global and light ambient 0.2 each, diffuse 0.6
    // times the cosine between the up normal and the light direction.
    unsigned LitSurface(unsigned colour) const
    {
        const GL3D_CAMERA& c = view->camera;
        const double cosine = std::sin(c.lightElevation);
        const double k = 0.2 + 0.2 + 0.6 * (cosine > 0 ? cosine : 0);
        auto ch = [k](int v) { double x = v * k; return (int)(x > 255 ? 255 : x + 0.5); };
        return Image::Rgb(ch(colour & 0xFF), ch((colour >> 8) & 0xFF), ch((colour >> 16) & 0xFF));
    }
};

inline bool Near(unsigned a, unsigned b, int tol)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > tol) return false;
    return true;
}

// Whether a colour lies within `radius` pixels of (x, y).
inline bool Around(const Image& im, int x, int y, int radius, unsigned colour, int tol = 0)
{
    for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i)
            if (Near(im.At(x + i, y + j), colour, tol)) return true;
    return false;
}

inline std::string Hex(unsigned c)
{
    char b[16];
    snprintf(b, sizeof b, "%06X", c);
    return b;
}

}  // namespace v3d
