// Signed normal distance of a point to the TIN: kinds, signs, feet, degenerate triangles and
// concurrent calls on one object.
#include <gtest/gtest.h>
#include <float.h>
#include <omp.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>
#include "sys/diag.h"
#include "survey3d_kep/kep_fixture.h"
#include "fp_traps.h"
#include "survey3d/kep_tinquery.h"

namespace {

struct Answer {
    KEP_NORMAL_RESULT r;
    double fx, fy, fz;
};

Answer Ask(const KEP_LIB_CLASS* lib, double e, double x, double y, double z)
{
    Answer a;
    a.fx = a.fy = a.fz = -12345.0;
    KEP_GetTinNormalDistance(lib, e, x, y, z, &a.fx, &a.fy, &a.fz, &a.r);
    return a;
}

// z = 20 + 0.5 (x - 1000) over [1000, 1010] x [2000, 2010], counter-clockwise triangles.
double Tilted(double x, double) { return 20.0 + 0.5 * (x - 1000.0); }

TestSurface Reversed(TestSurface s)
{
    for (KEP_TIN_POINT& t : s.triangles) std::swap(t.p[1], t.p[2]);
    return s;
}

}  // namespace

struct OffsetCase {
    const char* name;
    bool clockwise;
    double offset;     // along the upward unit normal
    double expected;   // signed normal distance
};

class KepNormalOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(KepNormalOffset, PerpendicularOffsetOverATiltedPlaneGivesItWithItsSign)
{
    TestSurface s = GridSurface(10, 1000, 2000, 1.0, Tilted);
    if (GetParam().clockwise) s = Reversed(s);
    auto lib = RegisterSurface(s, false);
    // Upward unit normal of z = 0.5 x: (-0.5, 0, 1) / sqrt(1.25).
    const double k = 1.0 / std::sqrt(1.25);
    const double fx = 1004.3, fy = 2005.6, fz = Tilted(fx, fy);
    const double o = GetParam().offset;
    const Answer a = Ask(lib.get(), 1.0, fx - 0.5 * k * o, fy, fz + k * o);
    ASSERT_EQ(KEP_NORMAL_INSIDE, a.r.kind);
    EXPECT_NEAR(GetParam().expected, a.r.normalDistance, 1e-9);
    EXPECT_NEAR(std::atan(0.5), a.r.inclination, 1e-12);
    EXPECT_NEAR(fx, a.fx, 1e-9);
    EXPECT_NEAR(fy, a.fy, 1e-9);
    EXPECT_NEAR(fz, a.fz, 1e-9);
    EXPECT_GE(a.r.triangle, 0);
    EXPECT_EQ(0, a.r.reserved);
}

// Distances run along the reversed normal of the stored corner order: above a
// counter-clockwise surface is negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, KepNormalOffset,
    ::testing::Values(OffsetCase{"AboveCounterClockwise", false, 0.25, -0.25},
                      OffsetCase{"BelowCounterClockwise", false, -0.4, 0.4},
                      OffsetCase{"AboveClockwise", true, 0.25, 0.25},
                      OffsetCase{"OnTheSurface", false, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<OffsetCase>& i) { return std::string(i.param.name); });

struct KindCase {
    const char* name;
    double e, x, y, z;
    int kind;
    double distance;
    double footX, footY, footZ;
};

class KepNormalKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(KepNormalKind, GivesTheKindAndFoot)
{
    // Flat surface z = 50 over [0, 10] x [0, 10].
    auto lib = RegisterSurface(GridSurface(10, 0, 0, 1.0, [](double, double) { return 50.0; }), false);
    const KindCase& c = GetParam();
    const Answer a = Ask(lib.get(), c.e, c.x, c.y, c.z);
    ASSERT_EQ(c.kind, a.r.kind);
    if (c.kind == KEP_NORMAL_NONE) {
        EXPECT_EQ(0, a.r.triangle);
        EXPECT_EQ(0.0, a.r.normalDistance);
        EXPECT_EQ(-12345.0, a.fx);  // foot untouched
        EXPECT_EQ(-12345.0, a.fz);
        return;
    }
    EXPECT_NEAR(c.distance, a.r.normalDistance, 1e-12);
    EXPECT_NEAR(c.footX, a.fx, 1e-12);
    EXPECT_NEAR(c.footY, a.fy, 1e-12);
    EXPECT_NEAR(c.footZ, a.fz, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KepNormalKind,
    ::testing::Values(
        KindCase{"Inside", 1.0, 3.3, 4.6, 50.2, KEP_NORMAL_INSIDE, -0.2, 3.3, 4.6, 50.0},
        // Over the edge x = 3 between two cells (not a diagonal).
        KindCase{"OverAnEdge", 1.0, 3.0, 4.5, 50.3, KEP_NORMAL_EDGE, -0.3, 3.0, 4.5, 50.0},
        KindCase{"OverADiagonal", 1.0, 4.5, 4.5, 49.9, KEP_NORMAL_EDGE, 0.1, 4.5, 4.5, 50.0},
        KindCase{"WithinAMillimetreOfACorner", 1.0, 3.0, 4.0, 50.0005, KEP_NORMAL_CORNER, -0.0005,
                 3.0, 4.0, 50.0},
        KindCase{"OverACornerButHigher", 1.0, 3.0, 4.0, 50.5, KEP_NORMAL_EDGE, -0.5, 3.0, 4.0, 50.0},
        // Beside the outline: the foot is the projection on the nearest triangle's plane.
        KindCase{"OutsideWithinHalfSize", 1.0, -0.4, 5.5, 50.3, KEP_NORMAL_OUTSIDE, -0.3, -0.4, 5.5,
                 50.0},
        KindCase{"BeyondTheHalfSize", 1.0, -1.5, 5.0, 50.0, KEP_NORMAL_NONE, 0, 0, 0, 0},
        KindCase{"TooFarAbove", 1.0, 5.5, 5.5, 51.5, KEP_NORMAL_NONE, 0, 0, 0, 0},
        KindCase{"FarFromTheGrid", 1.0, 500.0, 500.0, 50.0, KEP_NORMAL_NONE, 0, 0, 0, 0},
        KindCase{"ExactCornerWithZeroHalfSize", 0.0, 3.0, 4.0, 50.0, KEP_NORMAL_CORNER, 0.0, 3.0,
                 4.0, 50.0},
        KindCase{"NegativeHalfSize", -1.0, 3.3, 4.6, 50.0, KEP_NORMAL_NONE, 0, 0, 0, 0},
        KindCase{"NotANumber", 1.0, NAN, 4.6, 50.0, KEP_NORMAL_NONE, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST(KepNormalDistance, InsideBeatsANearerOutsideAndTheSmallerDistanceWins)
{
    // Two flat pieces: z = 0 over [0, 2] x [0, 2], and z = 0.3 over [2.5, 4.5] x [0, 2].
    TestSurface s = GridSurface(2, 0, 0, 1.0, [](double, double) { return 0.0; });
    TestSurface t = GridSurface(2, 2.5, 0, 1.0, [](double, double) { return 0.3; });
    const int32_t base = (int32_t)s.points.size();
    s.points.insert(s.points.end(), t.points.begin(), t.points.end());
    for (KEP_TIN_POINT q : t.triangles) s.triangles.push_back({{q.p[0] + base, q.p[1] + base, q.p[2] + base}});
    auto lib = RegisterSurface(s, false);
    // Over the first piece near its right edge, at the height of the second piece: the foot
    // inside the first one wins although the second one's plane is nearer.
    Answer a = Ask(lib.get(), 1.0, 1.9, 0.6, 0.3);
    ASSERT_EQ(KEP_NORMAL_INSIDE, a.r.kind);
    EXPECT_NEAR(-0.3, a.r.normalDistance, 1e-12);
    // Between the pieces: both outside; the nearer in the plane wins.
    a = Ask(lib.get(), 1.0, 2.3, 0.6, 0.3);
    ASSERT_EQ(KEP_NORMAL_OUTSIDE, a.r.kind);
    EXPECT_NEAR(0.0, a.r.normalDistance, 1e-12);
    EXPECT_NEAR(0.3, a.fz, 1e-12);
}

TEST(KepNormalDistance, RatingStepsFollowTheirRules)
{
    const double X[3] = {0, 1, 0}, Y[3] = {0, 0, 1}, Z[3] = {0, 0, 0};
    KEP_NORMAL_STATE s{};
    s.kind = KEP_NORMAL_NONE;
    s.normalDistance = 2.0;
    s.limit = 1.0;
    EXPECT_EQ(1, KEP_RateTriangleForPoint(0.2, 0.2, 0.5, X, Y, Z, &s));
    EXPECT_EQ(KEP_NORMAL_INSIDE, s.kind);
    // An equal distance does not replace the first one; a smaller one does.
    EXPECT_EQ(0, KEP_RateTriangleForPoint(0.3, 0.3, 0.5, X, Y, Z, &s));
    EXPECT_EQ(1, KEP_RateTriangleForPoint(0.3, 0.3, 0.4, X, Y, Z, &s));
    EXPECT_DOUBLE_EQ(-0.4, s.normalDistance);
    // Outside never replaces inside.
    EXPECT_EQ(0, KEP_RateTriangleForPoint(-0.1, 0.5, 0.0, X, Y, Z, &s));

    KEP_NORMAL_STATE o{};
    o.kind = KEP_NORMAL_NONE;
    o.limit = 1.0;
    ASSERT_EQ(1, KEP_RateTriangleForPoint(-0.5, 0.5, 0.2, X, Y, Z, &o));
    EXPECT_EQ(KEP_NORMAL_OUTSIDE, o.kind);
    EXPECT_DOUBLE_EQ(0.5, o.horizontalDistance);
    // Nearer in the plane replaces; farther does not.
    EXPECT_EQ(0, KEP_RateTriangleForPoint(-0.7, 0.5, 0.0, X, Y, Z, &o));
    EXPECT_EQ(1, KEP_RateTriangleForPoint(-0.2, 0.5, 0.9, X, Y, Z, &o));
    EXPECT_DOUBLE_EQ(0.2, o.horizontalDistance);
    // Beyond a corner: the distance to the corner counts.
    KEP_NORMAL_STATE c{};
    c.kind = KEP_NORMAL_NONE;
    c.limit = 1.0;
    ASSERT_EQ(1, KEP_RateTriangleForPoint(-0.3, -0.4, 0.0, X, Y, Z, &c));
    EXPECT_DOUBLE_EQ(0.5, c.horizontalDistance);
}

struct ProjectCase {
    double px, py, ax, ay, bx, by;
    int answer;
    double fx, fy;
};

TEST(KepNormalDistance, ProjectPointOnSegmentCases)
{
    const ProjectCase cases[] = {
        {0.5, 1, 0, 0, 2, 0, 0, 0.5, 0},   {-1, 1, 0, 0, 2, 0, -1, -1, 0},
        {3, -1, 0, 0, 2, 0, 1, 3, 0},      {1, 1, 0, 0, 2, 2, 0, 1, 1},
        {5, 5, 1, 1, 1, 1, 0, 1, 1},  // a segment of no length: its start
    };
    for (const ProjectCase& c : cases) {
        double fx = 99, fy = 99;
        EXPECT_EQ(c.answer, KEP_ProjectPointOnSegment(c.px, c.py, c.ax, c.ay, c.bx, c.by, &fx, &fy));
        EXPECT_NEAR(c.fx, fx, 1e-12);
        EXPECT_NEAR(c.fy, fy, 1e-12);
    }
}


TEST(KepNormalDistance, DegenerateTrianglesGiveDefinedResultsWithoutTraps)
{
    TestSurface s;
    s.points = {{0, 0, 0, {}}, {1, 0, 0, {}}, {2, 0, 0, {}},   // collinear
                {0, 0, 0, {}},                                   // duplicate of 0
                {0, 0, 1, {}},                                   // above 0: vertical sliver
                {5, 5, 1, {}}, {6, 5, 1, {}}, {5, 6, 1, {}}};    // one sound triangle
    s.triangles = {{{0, 1, 2}}, {{0, 3, 1}}, {{0, 1, 4}}, {{5, 6, 7}}};
    auto lib = RegisterSurface(s, false);
    WithTraps([&] {
        // On the collinear triangle: it has no plane, the vertical sliver answers at its corner.
        Answer a = Ask(lib.get(), 1.0, 1.0, 0.0, 0.0);
        EXPECT_EQ(KEP_NORMAL_CORNER, a.r.kind);
        EXPECT_EQ(2, a.r.triangle);
        a = Ask(lib.get(), 1.0, 0.3, 0.0, 0.3);              // in the vertical sliver's plane
        EXPECT_EQ(KEP_NORMAL_INSIDE, a.r.kind);
        EXPECT_EQ(2, a.r.triangle);
        EXPECT_NEAR(0.0, a.r.normalDistance, 1e-12);
        EXPECT_NEAR(M_PI / 2, a.r.inclination, 1e-12);
        a = Ask(lib.get(), 1.0, 5.2, 5.2, 1.1);
        EXPECT_EQ(KEP_NORMAL_INSIDE, a.r.kind);
        EXPECT_EQ(3, a.r.triangle);
        a = Ask(lib.get(), 0.0, 2.0, 0.0, 0.0);              // exact corner of the collinear one
        EXPECT_EQ(KEP_NORMAL_CORNER, a.r.kind);
    });
    // Zero-area triangles are never the answer.
    const double X[3] = {0, 1, 2}, Y[3] = {0, 0, 0}, Z[3] = {0, 0, 0};
    KEP_NORMAL_STATE st{};
    st.kind = KEP_NORMAL_NONE;
    st.limit = 1.0;
    WithTraps([&] { EXPECT_EQ(0, KEP_RateTriangleForPoint(1, 0, 0, X, Y, Z, &st)); });
    EXPECT_EQ(KEP_NORMAL_NONE, st.kind);
}

TEST(KepNormalDistance, ConcurrentCallsOnOneObjectAgreeWithSerialOnes)
{
    auto height = [](double x, double y) { return std::sin(x * 0.3) * 2 + y * 0.1; };
    auto lib = RegisterSurface(GridSurface(60, 0, 0, 1.0, height), false);
    const int n = 20000;
    std::vector<double> px(n), py(n), pz(n);
    unsigned s = 12345;
    auto next = [&] { s = s * 1103515245u + 12345u; return (s >> 8) / 16777216.0; };
    for (int i = 0; i < n; ++i) {
        px[i] = -2 + 64 * next();
        py[i] = -2 + 64 * next();
        pz[i] = height(px[i], py[i]) + 1.6 * next() - 0.8;
    }
    std::vector<Answer> serial(n), parallel(n);
    for (int i = 0; i < n; ++i) serial[i] = Ask(lib.get(), 1.0, px[i], py[i], pz[i]);
#pragma omp parallel for schedule(dynamic, 64) num_threads(8)
    for (int i = 0; i < n; ++i) parallel[i] = Ask(lib.get(), 1.0, px[i], py[i], pz[i]);
    int found = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(serial[i].r.kind, parallel[i].r.kind) << i;
        ASSERT_EQ(serial[i].r.triangle, parallel[i].r.triangle) << i;
        ASSERT_EQ(serial[i].r.normalDistance, parallel[i].r.normalDistance) << i;
        ASSERT_EQ(serial[i].fz, parallel[i].fz) << i;
        if (serial[i].r.kind != KEP_NORMAL_NONE) ++found;
    }
    EXPECT_GT(found, n / 2);
}

// Threads that ask and then end, while other threads keep the heap busy with blocks of the
// scratch's size filled with a pattern: a per-thread scratch freed at thread exit from memory
// already given back would free a pointer made of that pattern and end the program.
TEST(KepNormalDistance, ThreadsThatEndAfterAskingLeaveTheHeapWhole)
{
    auto lib = RegisterSurface(GridSurface(20, 0, 0, 1.0, Tilted), false);
    const Answer reference = Ask(lib.get(), 1.0, 5.5, 5.5, Tilted(5.5, 0) + 0.25);
    ASSERT_NE(KEP_NORMAL_NONE, reference.r.kind);
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int k = 0; k < 3; ++k)
        churn.emplace_back([&stop] {
            std::vector<std::vector<int32_t>> held(64);
            for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i)
                held[i % held.size()].assign(16 + i % 24, (int32_t)0x12345678);
        });
    int wrong = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<std::thread> askers;
        std::atomic<int> bad{0};
        for (int t = 0; t < 4; ++t)
            askers.emplace_back([&] {
                const Answer a = Ask(lib.get(), 1.0, 5.5, 5.5, Tilted(5.5, 0) + 0.25);
                if (a.r.normalDistance != reference.r.normalDistance) bad.fetch_add(1);
            });
        for (std::thread& t : askers) t.join();
        wrong += bad.load();
    }
    stop = true;
    for (std::thread& t : churn) t.join();
    EXPECT_EQ(0, wrong);
}

TEST(KepNormalDistance, EmptyLibraryAnswersNone)
{
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    const Answer a = Ask(&lib, 1.0, 0, 0, 0);
    EXPECT_EQ(KEP_NORMAL_NONE, a.r.kind);
    const Answer b = Ask(nullptr, 1.0, 0, 0, 0);
    EXPECT_EQ(KEP_NORMAL_NONE, b.r.kind);
}
