// Triangle and height look-ups on hand-made TINs: a plane, a pyramid, a TIN with a hole.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <set>
#include <thread>
#include <vector>
#include "survey3d/geo_2d.h"
#include "survey3d/kep_lib.h"
#include "kep_fixture.h"

namespace {

// Square pyramid: apex (0, 0, 10) over the square of half-width 10 at height 0.
TestSurface Pyramid()
{
    // Points 0 to 3 run counter-clockwise round the base and point 4 is the apex; the base itself
    // has no triangle. Over the square the height is 10 - max(|x|, |y|).
    TestSurface s;
    s.points = {{-10, -10, 0, {0, 0, 0}}, {10, -10, 0, {0, 0, 0}}, {10, 10, 0, {0, 0, 0}},
                {-10, 10, 0, {0, 0, 0}}, {0, 0, 10, {0, 0, 255}}};
    s.triangles = {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}};
    return s;
}

// 10 x 10 cells of 1 unit over (500, 800), heights 2x + 3y + 1 in world units, with the
// 4 x 4 cells in the middle left out.
TestSurface PlaneWithHole()
{
    // The last function returns true for a cell to leave out: columns and rows 3 to 6, so the hole
    // spans x 503 to 507 and y 803 to 807.
    return GridSurface(10, 500, 800, 1.0,
                       [](double x, double y) { return 2 * (x - 500) + 3 * (y - 800) + 1; },
                       [](int c, int r) { return c >= 3 && c < 7 && r >= 3 && r < 7; });
}

// World position of the manager's local zero point. Look-ups take local coordinates, so tests
// subtract it from x and y going in and add oz to heights coming out.
struct World {
    double ox, oy, oz;
};

World OriginOf(const KEP_LIB_CLASS& lib)
{
    World w;
    lib.KEP_GetOrigin(&w.ox, &w.oy, &w.oz);
    return w;
}

}  // namespace

TEST(KepHeights, PlaneAnswersItsOwnHeightEverywhereInside)
{
    auto lib = RegisterSurface(PlaneWithHole());
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const World w = OriginOf(*lib);
    // Covers cell interiors, the outer corners (500, 800) and (510, 810), and a point 0.001 short
    // of the hole's edge at x = 503. The first sample expects 2 * 0.25 + 3 * 0.75 + 1 = 3.75.
    const double samples[][2] = {{500.25, 800.75}, {501.5, 801.5}, {509.9, 809.9}, {500, 800},
                                 {510, 810}, {502.999, 805}};
    for (const auto& s : samples) {
        long t = -2;
        const double h = m->GetTopHeight(s[0] - w.ox, s[1] - w.oy, nullptr, &t);
        // Stops before the height is compared, because a miss is reported as triangle -1 with the
        // height DBL_MAX.
        ASSERT_NE(-1, t) << s[0] << "," << s[1];
        EXPECT_NEAR(2 * (s[0] - 500) + 3 * (s[1] - 800) + 1, h + w.oz, 1e-9);
    }
}

TEST(KepHeights, HoleAndOutsideGiveNoHeight)
{
    auto lib = RegisterSurface(PlaneWithHole());
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const World w = OriginOf(*lib);
    // Two points in the hole, one in its middle and one in its corner cell, then points just
    // beyond the grid and very far from it, where a cell number computed from the position lies
    // way out of range.
    const double samples[][2] = {{505, 805}, {503.5, 806.5}, {499, 805}, {505, 811}, {1e6, 1e6}, {-1e6, 0}};
    for (const auto& s : samples) {
        // Starts as a plausible triangle number, so the -1 expected below has to be written by the
        // call; the colour, in contrast, has to keep its starting values on a miss.
        long t = 5;
        int rgb[3] = {-1, -1, -1};
        EXPECT_EQ(DBL_MAX, m->GetTopHeight(s[0] - w.ox, s[1] - w.oy, rgb, &t));
        EXPECT_EQ(-1, t);
        EXPECT_EQ(-1, rgb[0]);  // untouched
        EXPECT_EQ(-1, m->GetTopTriangleAt(s[0] - w.ox, s[1] - w.oy));
    }
}

TEST(KepHeights, PyramidApexEdgesAndColour)
{
    auto lib = RegisterSurface(Pyramid());
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const World w = OriginOf(*lib);
    // Takes and returns world values. Passing null for both outputs also exercises the look-up
    // without colour and triangle number.
    auto h = [&](double x, double y) { return m->GetTopHeight(x - w.ox, y - w.oy, nullptr, nullptr) + w.oz; };
    EXPECT_NEAR(10.0, h(0, 0), 1e-9);
    EXPECT_NEAR(5.0, h(0, -5), 1e-9);
    EXPECT_NEAR(5.0, h(5, 5), 1e-9);  // on the shared edge of two faces
    // On the face x = -10 .. 0 the height falls with |x| alone: 10 - 8 = 2, whatever y is between
    // -8 and 8.
    EXPECT_NEAR(2.0, h(-8, 3), 1e-9);
    // A point on the shared edge lies in both faces; the first listed is kept.
    CArray<long, long> at;
    m->GetTrianglesAtPoint(5 - w.ox, 5 - w.oy, &at);
    ASSERT_EQ(2, at.GetSize());
    EXPECT_EQ(at[0], m->GetTopTriangleAt(5 - w.ox, 5 - w.oy));
    // Colour 0, 0, 255 at the apex only: at the centroid of a face one third, rounded.
    int rgb[3] = {0, 0, 0};
    // Centroid of triangle 0, at (0, -20/3). Each corner weighs one third there, so the last
    // colour component is 255 / 3 = 85.
    const double cx = (-10 + 10 + 0) / 3.0, cy = (-10 - 10 + 0) / 3.0;
    m->GetTopHeight(cx - w.ox, cy - w.oy, rgb, nullptr);
    EXPECT_EQ(0, rgb[0]);
    EXPECT_EQ(85, rgb[2]);
}

TEST(KepHeights, OverlappingSurfacesGiveTheUpperOne)
{
    // The same plan triangle twice, at heights 1 and 5. The lower one is listed first, so taking
    // the first hit instead of the highest would give height 1 and colour 10.
    TestSurface s;
    s.points = {{0, 0, 1, {10, 0, 0}},  {10, 0, 1, {10, 0, 0}},  {0, 10, 1, {10, 0, 0}},
                {0, 0, 5, {200, 0, 0}}, {10, 0, 5, {200, 0, 0}}, {0, 10, 5, {200, 0, 0}}};
    s.triangles = {{{0, 1, 2}}, {{3, 4, 5}}};
    auto lib = RegisterSurface(s);
    const World w = OriginOf(*lib);
    int rgb[3];
    long t;
    EXPECT_NEAR(5.0, lib->KEP_GetManager()->GetTopHeight(2 - w.ox, 2 - w.oy, rgb, &t) + w.oz, 1e-9);
    EXPECT_EQ(1, t);
    EXPECT_EQ(200, rgb[0]);
}

TEST(KepHeights, TriangleDegenerateInPlanGivesItsFirstCorner)
{
    TestSurface s;
    // Points 0, 1 and 2 lie on the line y = x, so their triangle has no plan area to interpolate
    // over. Point 3 belongs to no triangle.
    s.points = {{0, 0, 3, {1, 2, 3}}, {1, 1, 7, {0, 0, 0}}, {2, 2, 9, {0, 0, 0}}, {5, 0, 0, {0, 0, 0}}};
    s.triangles = {{{0, 1, 2}}};
    auto lib = RegisterSurface(s);
    int rgb[3];
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    // The position (100, -3) is far from the triangle and must not influence the answer. Both
    // sides are local heights, so no origin is added and the comparison is exact.
    EXPECT_EQ(m->points[0].z, m->GetTriangleHeight(0, 100, -3, rgb));
    EXPECT_EQ(1, rgb[0]);
    EXPECT_EQ(3, rgb[2]);
}

TEST(KepArea, RectangleOverTheGridGivesEveryTriangleOnce)
{
    auto lib = RegisterSurface(PlaneWithHole());
    CArray<long, long> area;
    // The rectangle is in local coordinates, but so large that the offset of the origin does not
    // matter here.
    lib->KEP_GetTinInArea(-1e6, -1e6, 1e6, 1e6, &area);
    // A triangle can be entered in several grid cells, yet may be reported once only. Equal sizes
    // of list and set rule out repeats, and the match with the TIN count rules out gaps.
    std::set<long> unique(area.GetData(), area.GetData() + area.GetSize());
    EXPECT_EQ(lib->KEP_GetTinCount(), (long)area.GetSize());
    EXPECT_EQ(unique.size(), (size_t)area.GetSize());
}

TEST(KepArea, RectangleOutsideTheGridIsEmpty)
{
    auto lib = RegisterSurface(PlaneWithHole());
    CArray<long, long> area;
    // A leftover entry: the query has to clear the caller's list even when it finds nothing.
    area.Add(99);
    lib->KEP_GetTinInArea(1e5, 1e5, 1e5 + 1, 1e5 + 1, &area);
    EXPECT_EQ(0, area.GetSize());
    lib->KEP_GetTinInArea(-1e5 - 1, 0, -1e5, 1, &area);
    EXPECT_EQ(0, area.GetSize());
}

TEST(KepArea, SmallRectangleHoldsTheTrianglesThere)
{
    auto lib = RegisterSurface(PlaneWithHole());
    const World w = OriginOf(*lib);
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    CArray<long, long> area;
    // A 0.2 x 0.2 window inside cell (1, 1), which spans 501 to 502 and 801 to 802. The query
    // answers with candidates from the grid, so the list may hold more triangles than the window
    // touches.
    lib->KEP_GetTinInArea(501.2 - w.ox, 801.2 - w.oy, 501.4 - w.ox, 801.4 - w.oy, &area);
    // The two triangles of cell (1, 1) are among the candidates.
    const long t = m->GetTopTriangleAt(501.3 - w.ox, 801.3 - w.oy);
    // Without this check a miss (-1) would show up later as a triangle absent from the list, which
    // is a different failure.
    ASSERT_GE(t, 0);
    bool found = false;
    for (INT_PTR i = 0; i < area.GetSize(); ++i) found |= area[i] == t;
    EXPECT_TRUE(found);
    // Returning the whole TIN would satisfy the search above; this shows that the grid narrows it
    // down.
    EXPECT_LT(area.GetSize(), lib->KEP_GetTinCount());
}

TEST(KepPointInTriangle, EdgesCountAsInsideForBothOrientations)
{
    // Positions against the triangle (0, 0), (2, 0), (1, 2): inside, on two edges, on a corner,
    // 0.01 below the bottom edge, and far away. 0 means inside or on the outline, 1 outside, so
    // the tolerance has to stay below 0.01.
    struct Case {
        double px, py;
        int expected;
    } cases[] = {{1, 0.5, 0}, {1, 0, 0}, {0.5, 1, 0}, {2, 0, 0}, {1, -0.01, 1}, {3, 3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, KEP_PointInTriangleTol(0, 0, 2, 0, 1, 2, c.px, c.py)) << c.px << "," << c.py;
        // The same triangle with its last two corners swapped, which turns it clockwise and flips
        // the sign of every edge test.
        EXPECT_EQ(c.expected, KEP_PointInTriangleTol(0, 0, 1, 2, 2, 0, c.px, c.py)) << c.px << "," << c.py;
    }
}

TEST(KepTriangleGrid, ExtentChoosesTheLevelAndTheTriangleIsFoundThere)
{
    // 121 x 121 points 1 unit apart; triangles of growing extent over them.
    TestSurface s = GridSurface(120, 0, 0, 1.0, [](double, double) { return 0.0; });
    s.triangles.clear();
    const int spans[] = {1, 3, 6, 20, 50, 119};
    // Point 121 is the first of the second row, so each triangle has the corners (0, 0), (k, 0)
    // and (0, 1): it grows in x only, and its x extent alone decides the level.
    for (int k : spans) s.triangles.push_back({{0, k, 121 * 1 + 0}});
    auto lib = RegisterSurface(s);
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const MESH_MULTI_LEVEL_CLASS& g = *m->triangleGrid;
    ASSERT_EQ(4, g.LevelCount());
    std::set<int> levels;
    for (long t = 0; t < m->triangleCount; ++t) {
        int level;
        long c1, r1, c2, r2;
        m->TriangleGridPlace(t, &level, &c1, &r1, &c2, &r2);
        // Recomputes the extent in cells of the finest level, from the box widened by 0.001 on
        // each side. Corner 0 is point 0 in every triangle and corner 1 is the rightmost, so these
        // two give the range.
        const long e = (long)((m->points[s.triangles[t].p[1]].x + 0.001 - g.originX) / g.cellWidth) -
                       (long)((m->points[0].x - 0.001 - g.originX) / g.cellWidth);
        // Each level takes four times the extent of the one before: 20 cells are too many for
        // level 1 (below 16) and go to level 2 (below 64).
        const int expected = e < 4 ? 0 : e < 16 ? 1 : e < 64 ? 2 : 3;
        EXPECT_EQ(expected, level) << "extent " << e;
        levels.insert(level);
        const DXYZ& a = m->points[s.triangles[t].p[0]];
        const DXYZ& b = m->points[s.triangles[t].p[1]];
        const DXYZ& c = m->points[s.triangles[t].p[2]];
        CArray<long, long> at;
        // The centroid is strictly inside, so the look-up has to reach the triangle on whatever
        // level it was stored.
        m->GetTrianglesAtPoint((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, &at);
        bool found = false;
        for (INT_PTR i = 0; i < at.GetSize(); ++i) found |= at[i] == t;
        EXPECT_TRUE(found) << t;
    }
    // Guards the test itself: if the spans all fell on one or two levels, the checks above would
    // prove little.
    EXPECT_GE(levels.size(), 3u);
}

TEST(KepTriangleGrid, TriangleOnACellBoundaryIsInBothCells)
{
    auto lib = RegisterSurface(PlaneWithHole());
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const MESH_MULTI_LEVEL_CLASS& g = *m->triangleGrid;
    // Every triangle is found from every cell its box touches.
    for (long t = 0; t < m->triangleCount; ++t) {
        int level;
        long c1, r1, c2, r2;
        m->TriangleGridPlace(t, &level, &c1, &r1, &c2, &r2);
        // Unit triangles are small enough for the finest level, which is why the cell lists below
        // are read from levels[0] directly.
        EXPECT_EQ(0, level);
        std::vector<MESH_CELL_LIST> lists;
        g.levels[0].GetCellList(c1, r1, &lists);
        g.levels[0].GetCellList(c2, r2, &lists);
        for (const MESH_CELL_LIST& l : lists) {
            bool found = false;
            for (long k = 0; k < l.count; ++k) found |= l.data[k] == t;
            EXPECT_TRUE(found);
        }
    }
}

TEST(KepThreads, ManyThreadsReadOneObjectAtOnce)
{
    auto lib = RegisterSurface(GridSurface(60, 0, 0, 0.5, [](double x, double y) { return x * y; }));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const World w = OriginOf(*lib);
    std::vector<double> expected(2000);
    for (int i = 0; i < 2000; ++i) {
        // Samples reach x = 29.41 and y = 27.32, inside the 30 x 30 surface. The threads repeat
        // this formula exactly, so that sample i is the same point for all of them.
        const double x = (i % 50) * 0.6 + 0.01, y = (i / 50) * 0.7 + 0.02;
        expected[i] = m->GetTopHeight(x - w.ox, y - w.oy, nullptr, nullptr);
    }
    // One counter per thread, each written by its own thread alone, so no lock is needed; they are
    // read after the joins.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 20; ++rep)
                for (int i = 0; i < 2000; ++i) {
                    const double x = (i % 50) * 0.6 + 0.01, y = (i / 50) * 0.7 + 0.02;
                    CArray<long, long> area;
                    lib->KEP_GetTinInArea(x - w.ox - 0.1, y - w.oy - 0.1, x - w.ox + 0.1, y - w.oy + 0.1, &area);
                    // Compared without tolerance: the same look-up on unchanged data must repeat
                    // the serial result bit for bit.
                    if (m->GetTopHeight(x - w.ox, y - w.oy, nullptr, nullptr) != expected[i]) ++mismatches[t];
                    if (expected[i] != DBL_MAX && area.GetSize() == 0) ++mismatches[t];
                }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(0, mismatches[t]);
}

TEST(KepCamera, ViewFromCameraRecord)
{
    int tag = 0;
    // 60 degrees vertically on a 400 x 200 viewport, looking along the angles 90 and 360.
    KEP_CAMERA_RECORD camera = {60.0, 10.0, 30.0, 400, 200, 1.0, 2.0, 3.0, 90.0, 360.0, &tag};
    KEP_VIEW_SETUP view;
    KEP_LIB_MANAGER_CLASS::SetViewFromCamera(&camera, &view);
    EXPECT_DOUBLE_EQ(0.0, view.theta);
    EXPECT_DOUBLE_EQ(0.0, view.phi);
    // half = 10; direction (cos(-pi/2), sin(-pi/2), 0) = (0, -1, 0): centre = ref + (0, 10, 0).
    EXPECT_NEAR(1.0, view.centre[0], 1e-12);
    EXPECT_NEAR(12.0, view.centre[1], 1e-12);
    EXPECT_NEAR(3.0, view.centre[2], 1e-12);
    // Focal length in pixels from half the viewport height: 100 / tan(30 degrees) = 173.2. With
    // half the width, 200, this gives a horizontal field of view of about 98.2 degrees, returned
    // in radians.
    const double focal = 100.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);
    EXPECT_NEAR(2.0 * std::atan2(200.0, focal), view.fieldOfView, 1e-12);
    EXPECT_EQ(30.0, view.distance);
    EXPECT_EQ(&tag, view.passOn);
    // Angles are reduced into [0, 2 pi).
    camera.angle1 = 0.0;     // theta = -pi/2 -> 3 pi / 2
    camera.angle2 = 450.0;   // phi = -pi/2 -> 3 pi / 2
    KEP_LIB_MANAGER_CLASS::SetViewFromCamera(&camera, &view);
    EXPECT_NEAR(1.5 * 3.14159265358979323846, view.theta, 1e-12);
    EXPECT_NEAR(1.5 * 3.14159265358979323846, view.phi, 1e-12);
    // With phi at 3 pi / 2 the view points straight down, so stepping back by 10 raises the centre
    // from 3 to 13.
    EXPECT_NEAR(3.0 + 10.0, view.centre[2], 1e-9);
}
