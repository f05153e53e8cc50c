// View volume of the 3D camera, point outcodes, box visibility and the visible cell lists.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "survey3d_kep/kep_fixture.h"
#include "fp_traps.h"
#include "survey3d/kep_visible.h"

namespace {

// Eye at the origin looking along +Y, X to the right, Z up; 90 degrees each way.
KEP_VIEW_VOLUME AlongY(double distance = 100.0)
{
    KEP_VIEW_VOLUME v;
    SetupViewVolume(&v, M_PI / 2, 101, 101, 0, 0, 0, 0, 10, 0, 0.0, 0.0, distance, 1.0);
    return v;
}

}  // namespace

TEST(KepViewVolume, ProjectPointOutcodes)
{
    const KEP_VIEW_VOLUME v = AlongY();
    const struct {
        double x, y, z;
        int code;
    } cases[] = {
        {0, 10, 0, 0},        {20, 10, 0, 4},       {-20, 10, 0, 2},      {0, 10, 20, 8},
        {0, 10, -20, 16},     {20, 10, 20, 12},     {10.05, 10, 0, 0},    {-10.05, 10, -10.05, 0},
        {10.2, 10, 0, 4},     {0, 0, 5, 1 | 2 | 4 | 8}, {3, 0, -5, 1 | 4 | 16},
        {0, -10, 0, 1 | 2 | 16}, {20, -10, 0, 1 | 4 | 16}, {0, -10, 20, 1 | 2 | 8},
    };
    for (const auto& c : cases) {
        double u = 99, w = 99, d = 99;
        EXPECT_EQ(c.code, ProjectPoint(&v, c.x, c.y, c.z, &u, &w, &d)) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(c.y, d, 1e-12);
        if (std::fabs(c.y) > 0) {
            EXPECT_NEAR(c.x / c.y, u, 1e-12);
            EXPECT_NEAR(c.z / c.y, w, 1e-12);
        }
    }
}

TEST(KepViewVolume, CameraRecordGivesEyeTargetAndHorizontalAngle)
{
    KEP_CAMERA_RECORD cam{90.0, 0.0, 200.0, 400, 200, 1, 2, 3, 90.0, 360.0, nullptr};
    KEP_VIEW_VOLUME v;
    SetupViewVolumeFromCamera(&v, &cam);
    EXPECT_DOUBLE_EQ(1, v.eyeX);
    EXPECT_NEAR(2 + 100, v.targetY, 1e-9);   // half the distance span ahead, along +Y
    EXPECT_NEAR(1, v.targetX, 1e-9);
    EXPECT_NEAR(3, v.targetZ, 1e-9);
    // tan(h / 2) = (400 / 2) / (200 / 2 / tan(45 degrees)) = 2.
    EXPECT_NEAR(2.0, v.tanHalfH, 1e-12);
    EXPECT_NEAR(1.0, v.tanHalfV, 1e-12);
    EXPECT_DOUBLE_EQ(2.0, v.aspect);
    EXPECT_NEAR(2.0 / 199.5, v.pixelFactor, 1e-15);
    EXPECT_EQ(200.0, v.distance);
    // Looking the other way (first angle 270): +Y lies behind.
    cam.angle1 = 270.0;
    SetupViewVolumeFromCamera(&v, &cam);
    EXPECT_NEAR(2 - 100, v.targetY, 1e-9);
    EXPECT_EQ(1 | 2 | 16, ProjectPoint(&v, 1, 12, 3, nullptr, nullptr, nullptr));
    // The pass-on pointer carries the Z scale.
    EXPECT_EQ(1.0, v.zScale);
    double scale = 3.0;
    cam.passOn = &scale;
    SetupViewVolumeFromCamera(&v, &cam);
    EXPECT_EQ(3.0, v.zScale);
}

TEST(KepViewVolume, HeightsAreScaledBeforeTheTest)
{
    KEP_VIEW_VOLUME v;
    SetupViewVolume(&v, M_PI / 2, 101, 101, 0, 0, 0, 0, 10, 0, 0.0, 0.0, 100.0, 1.0);
    EXPECT_EQ(0, BoxVisible(&v, -1, 1, 20, 30, 15, 20));
    SetupViewVolume(&v, M_PI / 2, 101, 101, 0, 0, 0, 0, 10, 0, 0.0, 0.0, 100.0, 3.0);
    EXPECT_EQ(1, BoxVisible(&v, -1, 1, 20, 30, 15, 20));
    EXPECT_EQ(8, ProjectPoint(&v, 0, 20, 15, nullptr, nullptr, nullptr));
}

TEST(KepViewVolume, BoxVisibility)
{
    const KEP_VIEW_VOLUME v = AlongY(50.0);  // far rectangle at 100
    const struct {
        double x0, x1, y0, y1, z0, z1;
        int hidden;
    } cases[] = {
        {-1, 1, 5, 7, -1, 1, 0},        // in front
        {-1, 1, -1, 1, -1, 1, 0},       // the eye inside
        {-1, 1, -20, -10, -1, 1, 1},    // wholly behind
        {40, 50, 5, 10, -1, 1, 1},      // wholly right of the view
        {-50, 50, 20, 30, 40, 60, 1},   // wholly above
        {-300, 300, 150, 160, -1, 1, 1},  // beyond the far rectangle, corners left and right
        {-100, 100, 40, 41, -100, 100, 0},  // wider than the view: its faces meet the sides
        {-1, 1, 150, 160, -1, 1, 0},    // beyond the far rectangle but its corners are in view
        {-30, 30, -5, 5, -1, 1, 0},     // straddling the eye's plane
        {-5, 5, 20, 30, 0, 0, 0},       // flat box in view
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hidden, BoxVisible(&v, c.x0, c.x1, c.y0, c.y1, c.z0, c.z1))
            << c.x0 << " " << c.y0 << " " << c.z0;
}

namespace {

struct VisibleFixture : ::testing::Test {
    void SetUp() override
    {
        lib = RegisterSurface(GridSurface(40, 0, 0, 1.0, [](double, double) { return 5.0; }), false);
        data = lib->KEP_GetManager();
        lib->KEP_GetOrigin(&ox, &oy, &oz);
    }
    // Horizontal camera at world (x, y, z) looking along +Y (first angle 90) or -Y (270).
    KEP_CAMERA_RECORD Camera(double x, double y, double z, double firstAngle) const
    {
        return KEP_CAMERA_RECORD{60.0, 0.0, 200.0, 400, 300, x - ox, y - oy, z - oz, firstAngle, 360.0, nullptr};
    }
    long AllTriangles() const
    {
        long n = 0;
        for (INT_PTR i = 0; i < data->coarse.triangleLists.GetSize(); ++i) n += (long)data->coarse.triangleLists[i].GetSize();
        for (INT_PTR i = 0; i < data->coarse.spanningLists.GetSize(); ++i) n += (long)data->coarse.spanningLists[i].GetSize();
        return n;
    }
    std::unique_ptr<KEP_LIB_SUB_CLASS> lib;
    KEP_LIB_MANAGER_CLASS* data;
    double ox, oy, oz;
};

}  // namespace

TEST_F(VisibleFixture, CameraSeeingEverythingGetsEveryList)
{
    ASSERT_EQ(1, data->coarse.setUp);
    ASSERT_EQ(3200, AllTriangles());
    KEP_TRIANGLE_LIST_PTRS out;
    const KEP_CAMERA_RECORD cam = Camera(20, -60, 10, 90.0);
    EXPECT_EQ(3200, KEP_CollectVisibleTriangleLists(data, 0, &cam, &out));
    long sum = 0;
    for (INT_PTR i = 0; i < out.GetSize(); ++i) sum += (long)out[i]->GetSize();
    EXPECT_EQ(3200, sum);
}

TEST_F(VisibleFixture, CameraLookingAwayGetsOnlyTheExtraList)
{
    KEP_TRIANGLE_LIST_PTRS out;
    const KEP_CAMERA_RECORD cam = Camera(20, -60, 10, 270.0);
    KEP_TRIANGLE_LIST& extra = data->GetExtraTriangleList(0);
    const long got = KEP_CollectVisibleTriangleLists(data, 0, &cam, &out);
    EXPECT_EQ((long)extra.GetSize(), got);
    EXPECT_EQ(extra.GetSize() > 0 ? 1 : 0, (int)out.GetSize());
    // An extra list is handed out whatever the camera sees.
    KEP_TIN_POINT t{{0, 1, 2}};
    extra.Add(t);
    EXPECT_EQ((long)extra.GetSize(), KEP_CollectVisibleTriangleLists(data, 0, &cam, &out));
    ASSERT_EQ(1, (int)out.GetSize());
    EXPECT_EQ(&extra, out[0]);
    extra.RemoveAt(extra.GetSize() - 1);
}

TEST_F(VisibleFixture, CameraInsideACellBoxAlwaysGetsThatCell)
{
    const KEP_COARSE_GRID& g = data->coarse;
    long cell = -1;
    for (long i = 0; i < g.columns * g.rows && cell < 0; ++i)
        if (g.triangleLists[i].GetSize() > 0) cell = i;
    ASSERT_GE(cell, 0);
    const double cx = g.originX + (cell % g.columns + 0.5) * g.cellSize + ox;
    const double cy = g.originY + (cell / g.columns + 0.5) * g.cellSize + oy;
    KEP_TRIANGLE_LIST_PTRS out;
    const KEP_CAMERA_RECORD cam = Camera(cx, cy, 5.0, 270.0);
    KEP_CollectVisibleTriangleLists(data, 0, &cam, &out);
    const KEP_TRIANGLE_LIST* want = &data->coarse.triangleLists[cell];
    bool found = false;
    for (INT_PTR i = 0; i < out.GetSize(); ++i) found = found || out[i] == want;
    EXPECT_TRUE(found);
}

TEST_F(VisibleFixture, LevelWithoutListsAndUnusableCameras)
{
    KEP_TRIANGLE_LIST_PTRS out;
    KEP_CAMERA_RECORD cam = Camera(20, -60, 10, 90.0);
    EXPECT_EQ(0, KEP_CollectVisibleTriangleLists(data, 1, &cam, &out));  // no rough mesh here
    EXPECT_EQ(0, (int)out.GetSize());
    EXPECT_EQ(0, KEP_CollectVisibleTriangleLists(data, 5, &cam, &out));
    // An empty viewport or a field of view of 0 culls nothing (and divides by nothing).
    WithTraps([&] {
        cam.width = 0;
        EXPECT_EQ(3200, KEP_CollectVisibleTriangleLists(data, 0, &cam, &out));
        cam.width = 400;
        cam.fieldOfView = 0.0;
        EXPECT_EQ(3200, KEP_CollectVisibleTriangleLists(data, 0, &cam, &out));
        cam.fieldOfView = 60.0;
        EXPECT_EQ(3200, KEP_CollectVisibleTriangleLists(data, 0, &cam, &out) +
                            KEP_CollectVisibleTriangleLists(data, 0, &cam, &out) - 3200);
    });
}
