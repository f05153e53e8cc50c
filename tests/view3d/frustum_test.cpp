// The view frustum of the 3D camera: the frustum record, point classes, box visibility and the
// depth range of a box, and degenerate cameras that must not trap.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/survey3d_geometry/fp_trap.h"
#include "view3d/gl3d_frustum.h"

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

TEST(CameraDegenerate, FrustumNothingTraps)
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
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}
