// Outside and exclusion frames from the open edges of registered TINs.
#include <gtest/gtest.h>
#include <omp.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include "survey3d_kep/kep_fixture.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_frames.h"
#include "survey3d/kep_tinquery.h"

namespace {

typedef std::vector<std::pair<double, double>> XYList;

// Plan coordinates of one frame as pairs, relative to the library's origin. The returned count
// must match the list length, since it bounds the copy below.
XYList FrameXY(const KEP_LIB_MANAGER_CLASS* m, bool outside, long frame)
{
    CArray<double, double> x, y;
    const long n = outside ? KEP_GetOutsideFrameXY(m, frame, &x, &y)
                           : KEP_GetExclusionFrameXY(m, frame, &x, &y);
    EXPECT_EQ(n, (long)x.GetSize());
    XYList out;
    for (long i = 0; i < n; ++i) out.push_back({x[i], y[i]});
    return out;
}

double Area(const XYList& p)
{
    std::vector<double> x, y;
    for (auto& q : p) {
        x.push_back(q.first);
        y.push_back(q.second);
    }
    // The sign of the polygon area depends on the walking direction, which these tests leave open.
    return std::fabs(GEO_PolygonArea(x.data(), y.data(), (int)x.size()));
}

// Drops starting point, direction and repeats, so a loop can be compared with expected corners by
// exact values; the tests check the number of points separately.
std::set<std::pair<double, double>> AsSet(const XYList& p) { return {p.begin(), p.end()}; }

// Each point of a loop follows the previous one along a unit grid edge (closed loop).
void ExpectUnitSteps(const XYList& p)
{
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        // The sum of both differences is 1 along a cell side but 2 across a cell's diagonal, so a
        // step over an inner edge is caught. Valid for cells of size 1 only.
        EXPECT_DOUBLE_EQ(1.0, std::fabs(a.first - b.first) + std::fabs(a.second - b.second)) << i;
    }
}

std::unique_ptr<KEP_LIB_SUB_CLASS> Built(const TestSurface& s)
{
    // The frames are built by the explicit call below, which lets the test check its return value.
    auto lib = RegisterSurface(s, false);
    EXPECT_EQ(0, lib->KEP_GetManager()->BuildFrames());
    return lib;
}

TestSurface Join(TestSurface a, const TestSurface& b)
{
    // Offset for the second surface's point numbers, taken before its points are appended. With 9
    // points in a, triangle {0, 1, 3} of b becomes {9, 10, 12}. Coinciding points are not merged.
    const int32_t base = (int32_t)a.points.size();
    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
    for (KEP_TIN_POINT t : b.triangles) a.triangles.push_back({{t.p[0] + base, t.p[1] + base, t.p[2] + base}});
    return a;
}

auto Flat = [](double, double) { return 5.0; };

}  // namespace

TEST(KepFrames, SquareWithSquareHoleGivesOneOutsideAndOneExclusionFrame)
{
    // 3 x 3 cells of 1 m at (100, 200), the middle cell left out.
    auto lib = Built(GridSurface(3, 100, 200, 1.0, Flat, [](int c, int r) { return c == 1 && r == 1; }));
    ASSERT_EQ(1, lib->KEP_GetOutsideFrameNumber());
    ASSERT_EQ(1, lib->KEP_GetExclusionFrameNumber());
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);

    const XYList outer = FrameXY(lib->KEP_GetManager(), true, 0);
    // Four sides of three unit edges give 12 points. The area is 9 and not 8, because the outside
    // frame ignores the hole.
    ASSERT_EQ(12u, outer.size());
    EXPECT_DOUBLE_EQ(9.0, Area(outer));
    ExpectUnitSteps(outer);
    std::set<std::pair<double, double>> ring;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            if (i == 0 || i == 3 || j == 0 || j == 3) ring.insert({100 + i - ox, 200 + j - oy});
    EXPECT_EQ(ring, AsSet(outer));

    const XYList hole = FrameXY(lib->KEP_GetManager(), false, 0);
    ASSERT_EQ(4u, hole.size());
    EXPECT_DOUBLE_EQ(1.0, Area(hole));
    ExpectUnitSteps(hole);
    std::set<std::pair<double, double>> inner{{101 - ox, 201 - oy}, {102 - ox, 201 - oy},
                                              {101 - ox, 202 - oy}, {102 - ox, 202 - oy}};
    EXPECT_EQ(inner, AsSet(hole));

    // In world coordinates, with the heights.
    CArray<double, double> x, y, z;
    ASSERT_EQ(4, KEP_GetExclusionFrameWorldXYZ(lib.get(), 0, &x, &y, &z));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(x[i] == 101 || x[i] == 102) << x[i];
        EXPECT_TRUE(y[i] == 201 || y[i] == 202) << y[i];
        EXPECT_DOUBLE_EQ(5.0, z[i]);
    }
    // Uses the lists still holding the 4 points of the hole; the call has to replace them, not
    // append to them.
    ASSERT_EQ(12, KEP_GetOutsideFrameWorldXYZ(lib.get(), 0, &x, &y, &z));
    EXPECT_DOUBLE_EQ(9.0, std::fabs(GEO_PolygonArea(x.GetData(), y.GetData(), 12)));
}

TEST(KepFrames, SingleTriangleStartsWithCornersZeroAndOne)
{
    TestSurface s;
    s.points = {{10, 10, 1, {}}, {14, 10, 1, {}}, {10, 13, 1, {}}};
    // Starts at point 1 on purpose: the loop must follow the triangle's stored corner order, 1, 2,
    // 0, and not begin at the lowest point number.
    s.triangles = {{{1, 2, 0}}};
    auto lib = Built(s);
    ASSERT_EQ(1, lib->KEP_GetOutsideFrameNumber());
    EXPECT_EQ(0, lib->KEP_GetExclusionFrameNumber());
    const long* index;
    ASSERT_EQ(3, lib->KEP_GetManager()->GetOutsideFrame(0, &index));
    EXPECT_EQ(1, index[0]);
    EXPECT_EQ(2, index[1]);
    EXPECT_EQ(0, index[2]);
}

struct FrameCountCase {
    const char* name;
    TestSurface surface;
    long outside, exclusion;
    // Expected number of points of the first outside frames, in frame order; an empty list skips
    // this check.
    std::vector<size_t> outsideSizes;
};

class KepFrameCounts : public ::testing::TestWithParam<FrameCountCase> {};

TEST_P(KepFrameCounts, GiveTheLoops)
{
    auto lib = Built(GetParam().surface);
    EXPECT_EQ(GetParam().outside, lib->KEP_GetOutsideFrameNumber());
    EXPECT_EQ(GetParam().exclusion, lib->KEP_GetExclusionFrameNumber());
    // Also bounded by the actual number of frames, because the count checks above do not stop the
    // test and a frame that does not exist must not be asked for.
    for (size_t k = 0; k < GetParam().outsideSizes.size() && (long)k < lib->KEP_GetOutsideFrameNumber(); ++k) {
        const long* index;
        EXPECT_EQ((long)GetParam().outsideSizes[k], lib->KEP_GetManager()->GetOutsideFrame((long)k, &index));
    }
}

TestSurface TwoTrianglesSharingAnEdge(bool duplicatePoints)
{
    TestSurface s;
    s.points = {{0, 0, 0, {}}, {1, 0, 0, {}}, {1, 1, 0, {}}, {0, 1, 0, {}}};
    s.triangles = {{{0, 1, 2}}};
    // With copies the diagonal is 0-2 in one triangle and 4-5 in the other. It is recognised as
    // shared only if points are matched by coordinates; matching by number would give two loops of
    // 3 points instead of one of 4.
    if (duplicatePoints) {
        // The second triangle names copies of points 0 and 2.
        s.points.push_back({0, 0, 0, {}});
        s.points.push_back({1, 1, 0, {}});
        s.triangles.push_back({{4, 5, 3}});
    } else {
        s.triangles.push_back({{0, 2, 3}});
    }
    return s;
}

TestSurface IslandInHole()
{
    // 5 x 5 cells with the inner 3 x 3 left out, and a 1 x 1 island in the middle of the hole.
    TestSurface outer = GridSurface(5, 0, 0, 1.0, Flat, [](int c, int r) {
        return c >= 1 && c <= 3 && r >= 1 && r <= 3;
    });
    // The island covers 2 to 3 in x and y and touches nothing. Its outline lies within the outer
    // frame, so it counts as an exclusion frame beside that of the hole: 1 outside, 2 exclusion,
    // and 4 * 5 = 20 points outside.
    return Join(outer, GridSurface(1, 2, 2, 1.0, Flat));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KepFrameCounts,
    ::testing::Values(
        FrameCountCase{"TwoTrianglesSharingAnEdge", TwoTrianglesSharingAnEdge(false), 1, 0, {4}},
        FrameCountCase{"SharedOnlyThroughDuplicatePoints", TwoTrianglesSharingAnEdge(true), 1, 0, {4}},
        FrameCountCase{"TwoSeparateSurfaces",
                       Join(GridSurface(2, 0, 0, 1.0, Flat), GridSurface(1, 10, 0, 1.0, Flat)), 2, 0,
                       {8, 4}},
        FrameCountCase{"IslandInsideAHole", IslandInHole(), 1, 2, {20}},
        FrameCountCase{"NoTriangles", TestSurface{{{0, 0, 0, {}}, {1, 0, 0, {}}}, {}}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<FrameCountCase>& i) { return std::string(i.param.name); });

TEST(KepFrames, ZeroAreaAndZeroLengthEdgesGiveDefinedLoops)
{
    // A unit square of two triangles plus a sliver whose corners are a duplicate of one
    // corner, and a collinear triangle along the bottom edge.
    TestSurface s = TwoTrianglesSharingAnEdge(false);
    s.points.push_back({0, 0, 0, {}});   // 4: duplicate of 0
    s.points.push_back({0.5, 0, 0, {}}); // 5: on the bottom edge
    s.triangles.push_back({{0, 4, 1}});  // zero-length edge 0-4
    // In plan the bottom edge 0-1 now occurs four times: once in the square, twice in the sliver
    // and once here. Such an edge has no unique continuation, so the checks below ask only for
    // some loop with at least 3 points.
    s.triangles.push_back({{0, 5, 1}});  // zero area
    auto lib = Built(s);
    EXPECT_GE(lib->KEP_GetOutsideFrameNumber(), 1);
    const XYList outer = FrameXY(lib->KEP_GetManager(), true, 0);
    EXPECT_GE(outer.size(), 3u);
}

TEST(KepFrames, RebuildReplacesAndNewTinEmptiesThem)
{
    auto lib = Built(GridSurface(2, 0, 0, 1.0, Flat));
    // Built has already made the frames once; a second run that added to them instead of starting
    // afresh would report 2.
    EXPECT_EQ(0, lib->KEP_GetManager()->BuildFrames());
    EXPECT_EQ(1, lib->KEP_GetOutsideFrameNumber());
    lib->KEP_AddTinStart();
    // One triangle over the points already there, replacing the 8 of the 2 x 2 grid.
    lib->KEP_AddTin(0, 1, 4);
    EXPECT_EQ(0, lib->KEP_AddTinEnd());
    // Frames refer to the old triangles, so a new TIN must drop them; they come back with the next
    // BuildFrames and not by themselves.
    EXPECT_EQ(0, lib->KEP_GetOutsideFrameNumber());
    lib->KEP_GetManager()->BuildFrames();
    EXPECT_EQ(1, lib->KEP_GetOutsideFrameNumber());
    const long* index;
    EXPECT_EQ(3, lib->KEP_GetManager()->GetOutsideFrame(0, &index));
}

namespace {

typedef std::pair<std::pair<double, double>, std::pair<double, double>> PlanEdge;

// Puts the smaller end first, so that an edge compares equal whichever way a triangle or a frame
// runs along it.
PlanEdge MakeEdge(std::pair<double, double> a, std::pair<double, double> b)
{
    return a < b ? PlanEdge{a, b} : PlanEdge{b, a};
}

// Every edge of every frame, as plan coordinates.
std::multiset<PlanEdge> FrameEdges(KEP_LIB_SUB_CLASS* lib)
{
    // A multiset keeps repeats: an edge walked twice would appear twice and differ from the
    // reference, where each open edge occurs once.
    std::multiset<PlanEdge> edges;
    for (int outside = 1; outside >= 0; --outside) {
        const long frames = outside ? lib->KEP_GetOutsideFrameNumber() : lib->KEP_GetExclusionFrameNumber();
        for (long f = 0; f < frames; ++f) {
            const XYList p = FrameXY(lib->KEP_GetManager(), outside != 0, f);
            for (size_t i = 0; i < p.size(); ++i) edges.insert(MakeEdge(p[i], p[(i + 1) % p.size()]));
        }
    }
    return edges;
}

// The edges that belong to one triangle only, counted in the test from the triangles' plan
// coordinates (the independent reference of what the frames must walk).
std::multiset<PlanEdge> OpenEdges(const TestSurface& s, double ox, double oy)
{
    std::map<PlanEdge, int> uses;
    for (const KEP_TIN_POINT& t : s.triangles)
        for (int e = 0; e < 3; ++e) {
            const TestPoint& a = s.points[(size_t)t.p[e]];
            const TestPoint& b = s.points[(size_t)t.p[(e + 1) % 3]];
            // Keyed by coordinates and not by point numbers. The same origin is subtracted as in
            // the library, so that the values match exactly.
            ++uses[MakeEdge({a.x - ox, a.y - oy}, {b.x - ox, b.y - oy})];
        }
    std::multiset<PlanEdge> open;
    for (const auto& u : uses)
        if (u.second == 1) open.insert(u.first);
    return open;
}

// Each triangle names corners of its own: every shared corner is a duplicate point.
TestSurface WithOwnCorners(const TestSurface& s)
{
    TestSurface d;
    for (const KEP_TIN_POINT& t : s.triangles) {
        KEP_TIN_POINT own;
        for (int k = 0; k < 3; ++k) {
            // The number is taken before the point is appended, so triangle i gets the points 3i,
            // 3i + 1 and 3i + 2.
            own.p[k] = (int32_t)d.points.size();
            d.points.push_back(s.points[(size_t)t.p[k]]);
        }
        d.triangles.push_back(own);
    }
    return d;
}

}  // namespace

TEST(KepFrames, WalkTheOpenEdgesOnAnyNumberOfThreadsWithSharedOrDuplicatedCorners)
{
    // 60 x 60 cells with single cells left out apart from each other and from the border, and
    // a row of 3 cells left out; no two holes touch.
    const TestSurface grid = GridSurface(60, 1000, 2000, 0.5, [](double x, double y) { return 0.01 * x - 0.02 * y; },
                                         [](int c, int r) {
                                             // Columns 2, 7, .. 57 and rows 1, 5, .. 57 give 12 *
                                             // 15 = 180 single holes. Row 43 is not among those
                                             // rows, so the three cells there form one more hole
                                             // of their own.
                                             return (c % 5 == 2 && r % 4 == 1) ||
                                                    (c >= 34 && c <= 36 && r == 43);
                                         });
    // The thread count set below outlives this test, so it is put back at the end for the tests
    // that follow.
    const int defaultThreads = omp_get_max_threads();
    for (bool duplicated : {false, true}) {
        const TestSurface s = duplicated ? WithOwnCorners(grid) : grid;
        // The result must not depend on how the work is split: serial, in two halves, and over 7
        // threads, which do not divide the 60 rows evenly.
        for (int threads : {1, 2, 7}) {
            omp_set_num_threads(threads);
            auto lib = Built(s);
            double ox, oy, oz;
            lib->KEP_GetOrigin(&ox, &oy, &oz);
            EXPECT_EQ(1, lib->KEP_GetOutsideFrameNumber()) << duplicated << " " << threads;
            EXPECT_EQ(12 * 15 + 1, lib->KEP_GetExclusionFrameNumber()) << duplicated << " " << threads;
            // The reference comes from the grid with shared corners in both rounds, as duplicating
            // corners changes no plan edge. It holds 240 border edges, 180 * 4 round the single
            // holes and 8 round the long one: 968.
            EXPECT_TRUE(OpenEdges(grid, ox, oy) == FrameEdges(lib.get())) << duplicated << " " << threads;
        }
    }
    omp_set_num_threads(defaultThreads);
}
