// Small hand-made surfaces whose answers are known, registered through the library's API.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "survey3d/kep_lib.h"

struct TestPoint {
    double x, y, z;
    unsigned char rgb[3];
};

struct TestSurface {
    std::vector<TestPoint> points;
    std::vector<KEP_TIN_POINT> triangles;
};

inline std::unique_ptr<KEP_LIB_SUB_CLASS> RegisterSurface(const TestSurface& s, bool withColour = true)
{
    std::unique_ptr<KEP_LIB_SUB_CLASS> lib(new KEP_LIB_SUB_CLASS);
    lib->KEP_Open(NULL);
    lib->KEP_DeleteData(1);
    lib->KEP_AddPointStart();
    for (const TestPoint& p : s.points) lib->KEP_AddPoint(p.x, p.y, p.z, withColour ? p.rgb : nullptr);
    EXPECT_EQ(0, lib->KEP_AddPointEnd());
    if (!s.triangles.empty()) {
        lib->KEP_AddTinStart();
        for (const KEP_TIN_POINT& t : s.triangles) lib->KEP_AddTin(t.p[0], t.p[1], t.p[2]);
        EXPECT_EQ(0, lib->KEP_AddTinEnd());
    }
    return lib;
}

// Regular grid of (n+1) x (n+1) points over [x0, x0 + n*step] with heights z(x, y), split into
// two counter-clockwise triangles per cell; cells for which skip(c, r) is true are left out.
template <class Z, class Skip>
TestSurface GridSurface(int n, double x0, double y0, double step, Z z, Skip skip)
{
    TestSurface s;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            double x = x0 + c * step, y = y0 + r * step;
            s.points.push_back({x, y, z(x, y), {(unsigned char)c, (unsigned char)r, 7}});
        }
    auto id = [n](int c, int r) { return (int32_t)(c + r * (n + 1)); };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (skip(c, r)) continue;
            s.triangles.push_back({{id(c, r), id(c + 1, r), id(c + 1, r + 1)}});
            s.triangles.push_back({{id(c, r), id(c + 1, r + 1), id(c, r + 1)}});
        }
    return s;
}

template <class Z>
TestSurface GridSurface(int n, double x0, double y0, double step, Z z)
{
    return GridSurface(n, x0, y0, step, z, [](int, int) { return false; });
}
