/*
 * Checks the plane, line and camera-axis routines on small shapes whose answers can be worked out
 * by hand. A setter fills each polygon first, because the intersection and local-coordinate calls
 * work from what it leaves in the struct. Setting the vertex count to 0 afterwards turns a bounded
 * polygon into an endless plane. The last test feeds in collapsed shapes and a NaN, and expects a
 * plain 0 as the answer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "fp_trap.h"
#include "survey3d/camera_geometry.h"

TEST(CameraPlanes, CoefficientsAreTheUnnormalisedCrossProduct)
{
    GEO_PLANE_POLYGON p;
    // The edges from the first point are (2, 0, 0) and (0, 3, 0), so the cross product is (0, 0,
    // 6), as long as twice the triangle's area. d makes a*x + b*y + c*z + d zero on the plane: 6 *
    // 1 - 6.
    GEO_SetPlane(&p, {0, 0, 1}, {2, 0, 1}, {0, 3, 1});
    EXPECT_EQ(p.count, 3);
    EXPECT_DOUBLE_EQ(p.a, 0);
    EXPECT_DOUBLE_EQ(p.b, 0);
    EXPECT_DOUBLE_EQ(p.c, 6);
    EXPECT_DOUBLE_EQ(p.d, -6);
    GEO_SetPlane4(&p, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1});
    EXPECT_EQ(p.count, 4);
    EXPECT_DOUBLE_EQ(p.b, -1);
}

TEST(CameraPlanes, LocalFrames)
{
    // With h the horizontal length and l the full one, (c1, s1) is (-dy/h, -dx/h) and (c2, s2) is
    // (dz/l, -h/l). For (3, 4, 0) both lengths are 5, giving (-0.8, -0.6) and (0, -1).
    struct { double dx, dy, dz, c1, s1, c2, s2; } cases[] = {
        {0, 0, 1, 0, -1, 1, 0},      // no horizontal length: horizontal pair (0, -1)
        {0, 0, 0, 0, -1, 0, -1},     // no length at all: both pairs (0, -1)
        {3, 4, 0, -0.8, -0.6, 0, -1},
        {0, 3, 4, -1, 0, 0.8, -0.6},
    };
    for (auto& c : cases) {
        GEO_LOCAL_FRAME f;
        GEO_SetLocalFrame(&f, {1, 2, 3}, c.dx, c.dy, c.dz);
        EXPECT_DOUBLE_EQ(f.c1, c.c1);
        EXPECT_DOUBLE_EQ(f.s1, c.s1);
        EXPECT_DOUBLE_EQ(f.c2, c.c2);
        EXPECT_DOUBLE_EQ(f.s2, c.s2);
        EXPECT_DOUBLE_EQ(f.c2s1, c.c2 * c.s1);
        EXPECT_DOUBLE_EQ(f.s2c1, c.s2 * c.c1);
        EXPECT_EQ(f.ox, 1);
    }
}

TEST(CameraPlanes, TriangleFrameGivesDistancesAndHeights)
{
    GEO_PLANE_POLYGON t;
    GEO_SetPlaneTriangle(&t, {10, 20, 5}, {13, 20, 5}, {10, 24, 9});
    // In-plane distances are kept and every vertex has height 0.
    EXPECT_NEAR(std::hypot(t.u[1] - t.u[0], t.v[1] - t.v[0]), 3, 1e-12);
    EXPECT_NEAR(std::hypot(t.u[2] - t.u[0], t.v[2] - t.v[0]), std::sqrt(32.0), 1e-12);
    double u, v, w;
    GEO_ToLocal(&t, 10, 20, 5, &u, &v, &w);
    EXPECT_NEAR(u, 0, 1e-12);
    EXPECT_NEAR(w, 0, 1e-12);
    // A point off the plane: its height is the distance along the reversed normal.
    const double nx = t.a, ny = t.b, nz = t.c, nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    GEO_ToLocal(&t, 11 + 2 * nx / nl, 21 + 2 * ny / nl, 6 + 2 * nz / nl, &u, &v, &w);
    GEO_ToLocal(&t, 11, 21, 6, &u, &v, &w);
    // (11, 21, 6) lies in the plane: its offset (1, 1, 1) from the first vertex is perpendicular
    // to the normal (0, -12, 12).
    const double w0 = w;
    GEO_ToLocal(&t, 11 + 2 * nx / nl, 21 + 2 * ny / nl, 6 + 2 * nz / nl, &u, &v, &w);
    EXPECT_NEAR(w - w0, -2, 1e-12);
}

TEST(CameraPlanes, LineAgainstPlanePolygon)
{
    GEO_PLANE_POLYGON t;
    GEO_SetPlaneTriangle(&t, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    DXYZ hit{9, 9, 9};
    GEO_LINE_3D inside{0.2, 0.2, -1, 0.2, 0.2, 1, 1};
    // 2 is a crossing within both polygon and segment, 1 a crossing of the plane outside either of
    // them, 0 no crossing at all.
    ASSERT_EQ(GEO_IntersectLinePlane(&t, &inside, &hit), 2);
    EXPECT_NEAR(hit.z, 0, 1e-15);
    GEO_LINE_3D outside{0.9, 0.9, -1, 0.9, 0.9, 1, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &outside, &hit), 1);
    GEO_LINE_3D shortSeg{0.2, 0.2, 1, 0.2, 0.2, 2, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &shortSeg, &hit), 1);
    // With the last field 0 the second triple is a direction; read as a point, (0, 0, 1) would
    // keep the line at z = 1, parallel to the triangle.
    GEO_LINE_3D asLine{0.2, 0.2, 1, 0, 0, 1, 0};  // the same as an endless line
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &asLine, &hit), 2);
    GEO_LINE_3D parallel{0, 0, 1, 1, 1, 1, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &parallel, &hit), 0);
    GEO_PLANE_POLYGON bare = t;
    // Without vertices there is no boundary, so the segment at (0.9, 0.9), rejected above because
    // 0.9 + 0.9 > 1, now counts.
    bare.count = 0;
    EXPECT_EQ(GEO_IntersectLinePlane(&bare, &outside, &hit), 2);
}

TEST(CameraPlanes, IntersectPlanes)
{
    GEO_PLANE_POLYGON floor, wall, away, high;
    GEO_SetPlaneQuad(&floor, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
    GEO_SetPlaneQuad(&wall, {1, 0, -1}, {1, 2, -1}, {1, 2, 1}, {1, 0, 1});
    GEO_LINE_3D s;
    ASSERT_EQ(GEO_IntersectPlanes(&floor, &wall, &s), 1);
    EXPECT_EQ(s.segment, 1);
    EXPECT_NEAR(s.x1, 1, 1e-12);
    EXPECT_NEAR(s.x2, 1, 1e-12);
    // The ends may come in either order, so only the length is compared.
    EXPECT_NEAR(std::fabs(s.y2 - s.y1), 2, 1e-12);
    EXPECT_NEAR(s.z1, 0, 1e-12);
    GEO_SetPlaneQuad(&away, {5, 0, -1}, {5, 2, -1}, {5, 2, 1}, {5, 0, 1});
    EXPECT_EQ(GEO_IntersectPlanes(&floor, &away, &s), 0);
    GEO_SetPlaneQuad(&high, {0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3});
    EXPECT_EQ(GEO_IntersectPlanes(&floor, &high, &s), 0);  // parallel planes
    GEO_PLANE_POLYGON a = floor, b = wall;
    // Unbounded planes meet in an endless line: the first triple is a point on it, the second its
    // direction.
    a.count = b.count = 0;
    ASSERT_EQ(GEO_IntersectPlanes(&a, &b, &s), 1);
    EXPECT_EQ(s.segment, 0);
    EXPECT_NEAR(s.x1, 1, 1e-12);
    EXPECT_NEAR(s.z1, 0, 1e-12);
    EXPECT_NEAR(std::fabs(s.y2), 1, 1e-12);  // unit direction along Y
}

TEST(CameraView, AxesGiveRightUpAndForward)
{
    struct { double az, el, r[3], u[3], f[3]; } cases[] = {
        {0, 0, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {M_PI / 2, 0, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {0, M_PI / 2, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (auto& c : cases) {
        GEO_VIEW_AXES ax;
        // The quarter turn taken off makes azimuth 0 look along +Y. Azimuth then grows
        // counter-clockwise seen from above, and positive elevation tilts the view down.
        GEO_SetViewAxes(&ax, 1, 2, 3, c.az - M_PI / 2, c.el);
        double r[3], u[3], f[3];
        GEO_ViewDirections(&ax, r, u, f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r[k], c.r[k], 1e-15) << c.az << " " << c.el;
            EXPECT_NEAR(u[k], c.u[k], 1e-15) << c.az << " " << c.el;
            EXPECT_NEAR(f[k], c.f[k], 1e-15) << c.az << " " << c.el;
        }
        EXPECT_EQ(ax.ez, 3);
        EXPECT_DOUBLE_EQ(ax.sEsC, ax.sinE * ax.sinC);
    }
}

TEST(CameraDegenerate, PlanesNothingTraps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DWORD code = fptrap::RunTrapping([&] {
        GEO_PLANE_POLYGON p, q;
        // Coincident or collinear points give a zero normal, which cannot be normalised without
        // dividing by zero.
        GEO_SetPlaneTriangle(&p, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
        GEO_SetPlaneQuad(&q, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
        GEO_LINE_3D s{0, 0, 0, 0, 0, 0, 1};
        DXYZ hit;
        EXPECT_EQ(GEO_IntersectPlanes(&p, &q, &s), 0);
        EXPECT_EQ(GEO_IntersectLinePlane(&p, &s, &hit), 0);
        // Ordered comparisons with NaN are false, so a range check that only rejects values
        // outside would let this line through.
        GEO_LINE_3D n{nan, 0, 0, 1, 1, 1, 1};
        GEO_SetPlaneTriangle(&q, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        EXPECT_EQ(GEO_IntersectLinePlane(&q, &n, &hit), 0);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}
