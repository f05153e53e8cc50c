#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "fp_trap.h"
#include "survey3d/camera_geometry.h"

namespace {

// Eye 10 m south of the target at the origin, looking north, 60 degrees wide, far 100 m.
GL3D_CAMERA NorthCamera()
{
    GL3D_CAMERA c;
    std::memset(&c, 0, sizeof c);
    c.zScale = 1.0;
    c.viewAngle = M_PI / 3;
    c.width = c.height = 101;
    c.eye[1] = -10;
    c.eyeDistance = 10;
    c.farClip = 100;
    c.nearClip = 1;
    return c;
}

GL3D_FRUSTUM Frustum(const GL3D_CAMERA& c)
{
    GL3D_FRUSTUM f;
    GL3D_SetupFrustum(&f, &c, c.viewAngle, c.width, c.height);
    return f;
}

}  // namespace

TEST(CameraPlanes, CoefficientsAreTheUnnormalisedCrossProduct)
{
    GEO_PLANE_POLYGON p;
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
    ASSERT_EQ(GEO_IntersectLinePlane(&t, &inside, &hit), 2);
    EXPECT_NEAR(hit.z, 0, 1e-15);
    GEO_LINE_3D outside{0.9, 0.9, -1, 0.9, 0.9, 1, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &outside, &hit), 1);
    GEO_LINE_3D shortSeg{0.2, 0.2, 1, 0.2, 0.2, 2, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &shortSeg, &hit), 1);
    GEO_LINE_3D asLine{0.2, 0.2, 1, 0, 0, 1, 0};  // the same as an endless line
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &asLine, &hit), 2);
    GEO_LINE_3D parallel{0, 0, 1, 1, 1, 1, 1};
    EXPECT_EQ(GEO_IntersectLinePlane(&t, &parallel, &hit), 0);
    GEO_PLANE_POLYGON bare = t;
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
    EXPECT_NEAR(std::fabs(s.y2 - s.y1), 2, 1e-12);
    EXPECT_NEAR(s.z1, 0, 1e-12);
    GEO_SetPlaneQuad(&away, {5, 0, -1}, {5, 2, -1}, {5, 2, 1}, {5, 0, 1});
    EXPECT_EQ(GEO_IntersectPlanes(&floor, &away, &s), 0);
    GEO_SetPlaneQuad(&high, {0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3});
    EXPECT_EQ(GEO_IntersectPlanes(&floor, &high, &s), 0);  // parallel planes
    GEO_PLANE_POLYGON a = floor, b = wall;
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

TEST(CameraView, FrustumRecord)
{
    GL3D_CAMERA c = NorthCamera();
    GL3D_FRUSTUM f;
    GL3D_SetupFrustum(&f, &c, M_PI / 3, 201, 101);
    EXPECT_EQ(std::memcmp(&f.camera, &c, sizeof c), 0);
    EXPECT_DOUBLE_EQ(f.aspect, 201.0 / 101.0);
    EXPECT_DOUBLE_EQ(f.tanHalfH, std::tan(M_PI / 6));
    EXPECT_DOUBLE_EQ(f.tanHalfV, f.tanHalfH / f.aspect);
    EXPECT_DOUBLE_EQ(f.pixelSize, f.tanHalfH / 100.0);
    // The axis ray reaches twice the far distance; the corner rays span the view angle.
    EXPECT_NEAR(f.rays[4].y2, -10 + 200, 1e-9);
    EXPECT_NEAR(f.rays[1].x2, 200 * std::tan(M_PI / 6), 1e-9);
    EXPECT_NEAR(f.rays[1].z2, 200 * std::tan(M_PI / 6) / f.aspect, 1e-9);
}

TEST(CameraView, ProjectPointClasses)
{
    GL3D_FRUSTUM f = Frustum(NorthCamera());
    struct { double x, y, z; int cls; } cases[] = {
        {0, 0, 0, 0},            // in front
        {50, 0, 0, 0},           // in front, off screen: still 0
        {0, -20, 0, 1 + 2 + 16},
        {20, -20, 0, 1 + 4 + 16},
        {0, -20, 20, 1 + 2 + 8},
        {0, -10 + 1e-6, 3, 1 + 6 + 8},  // at the eye plane: signs only
        {-1, -10, -1, 1 + 2 + 16},
        {1, -10, 0, 1 + 4 + 24},
        {0, -10, 0, 1 + 6 + 24},
    };
    for (auto& c : cases) {
        double sx, sy, d;
        EXPECT_EQ(GL3D_ProjectPoint(&f, c.x, c.y, c.z, &sx, &sy, &d), c.cls) << c.x << "," << c.y << "," << c.z;
    }
    double sx, sy, d;
    GL3D_ProjectPoint(&f, 0, 5, 0, &sx, &sy, &d);
    EXPECT_DOUBLE_EQ(d, 15);
    // Z is scaled before it meets the eye.
    GL3D_CAMERA c = NorthCamera();
    c.zScale = 2;
    c.eye[2] = 4;
    GL3D_FRUSTUM g = Frustum(c);
    EXPECT_EQ(GL3D_ProjectPoint(&g, 0, -10, 2, &sx, &sy, &d), 1 + 6 + 24);
    EXPECT_EQ(GL3D_ProjectPoint(&g, 0, -10, 2.5, &sx, &sy, &d), 1 + 6 + 8);
}

TEST(CameraView, BoxVisibility)
{
    GL3D_FRUSTUM f = Frustum(NorthCamera());
    struct { const char* name; double b[6]; int hidden; } cases[] = {
        {"contains the eye", {-1, 1, -11, -9, -1, 1}, 0},
        {"in front", {-1, 1, 5, 6, -1, 1}, 0},
        {"behind", {-1, 1, -30, -20, -1, 1}, 1},
        {"behind, far to the side", {40, 60, -30, -20, -1, 1}, 1},
        {"one corner in front", {0, 1, -30, -9, 0, 1}, 0},
        {"wide slab just behind the eye", {-100, 100, -30, -10.000001, -100, 100}, 1},
        {"flat box in front", {-1, 1, 5, 6, 0, 0}, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(GL3D_BoxHidden(&f, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]), c.hidden) << c.name;
}

TEST(CameraView, BoxDepthRange)
{
    GL3D_FRUSTUM f = Frustum(NorthCamera());
    double lo = DBL_MAX, hi = DBL_MIN;
    ASSERT_EQ(GL3D_BoxDepthRange(&f, -1, 1, 9, 11, -1, 1, &lo, &hi), 0);
    EXPECT_NEAR(lo, 19, 1e-9);
    EXPECT_NEAR(hi, 21, 1e-9);
    // Only lowered or raised.
    ASSERT_EQ(GL3D_BoxDepthRange(&f, -1, 1, 14, 15, -1, 1, &lo, &hi), 0);
    EXPECT_NEAR(lo, 19, 1e-9);
    EXPECT_NEAR(hi, 25, 1e-9);
    double lo2 = DBL_MAX, hi2 = DBL_MIN;
    EXPECT_EQ(GL3D_BoxDepthRange(&f, -1, 1, -30, -20, -1, 1, &lo2, &hi2), 1);
    EXPECT_EQ(lo2, DBL_MAX);
    EXPECT_EQ(hi2, DBL_MIN);
    // A box around the eye: the rays from the eye hit its far faces.
    double lo3 = DBL_MAX, hi3 = DBL_MIN;
    ASSERT_EQ(GL3D_BoxDepthRange(&f, -5, 5, -15, 0, -5, 5, &lo3, &hi3), 0);
    EXPECT_NEAR(hi3, 10, 1e-9);
}

TEST(CameraDegenerate, NothingTraps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DWORD code = fptrap::RunTrapping([&] {
        GL3D_CAMERA c = NorthCamera();
        GL3D_FRUSTUM f;
        GL3D_SetupFrustum(&f, &c, M_PI / 3, 0, 0);  // empty client area
        EXPECT_EQ(f.aspect, 1.0);
        GL3D_SetupFrustum(&f, &c, M_PI / 3, 1, 1);
        EXPECT_TRUE(std::isfinite(f.pixelSize));
        c.farClip = 0;  // all side planes collapse onto the eye
        c.target[1] = c.eye[1];
        GL3D_SetupFrustum(&f, &c, M_PI / 3, 100, 50);
        EXPECT_EQ(GL3D_BoxHidden(&f, -1, 1, 5, 6, -1, 1), 0);
        EXPECT_EQ(GL3D_BoxHidden(&f, 0, 0, 0, 0, 0, 0), 0);
        double lo = DBL_MAX, hi = DBL_MIN, sx, sy, d;
        GL3D_BoxDepthRange(&f, 3, 3, 3, 3, 3, 3, &lo, &hi);
        EXPECT_NE(GL3D_ProjectPoint(&f, nan, 0, 0, &sx, &sy, &d), 0);
        GEO_PLANE_POLYGON p, q;
        GEO_SetPlaneTriangle(&p, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
        GEO_SetPlaneQuad(&q, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
        GEO_LINE_3D s{0, 0, 0, 0, 0, 0, 1};
        DXYZ hit;
        EXPECT_EQ(GEO_IntersectPlanes(&p, &q, &s), 0);
        EXPECT_EQ(GEO_IntersectLinePlane(&p, &s, &hit), 0);
        GEO_LINE_3D n{nan, 0, 0, 1, 1, 1, 1};
        GEO_SetPlaneTriangle(&q, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        EXPECT_EQ(GEO_IntersectLinePlane(&q, &n, &hit), 0);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}
