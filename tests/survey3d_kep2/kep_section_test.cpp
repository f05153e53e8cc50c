// Section of a TIN along a line, and the index that chains its pieces.
#include <gtest/gtest.h>
#include <float.h>
#include <cmath>
#include <vector>
#include "survey3d_kep/kep_fixture.h"
#include "fp_traps.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_section_index.h"
#include "survey3d/kep_tinquery.h"

namespace {

typedef std::vector<std::vector<KEP_POINT_LZ>> Lines;

// Copies the section into nested std::vectors, keeping the order of the polylines and of the
// points in them, so tests can compare with initializer lists. L is the distance from (x1, y1)
// along the line and Z the height there.
Lines Section(const KEP_LIB_CLASS* lib, double x1, double y1, double x2, double y2)
{
    KEP_SECTION_LINES out;
    KEP_GetTinSection(lib, x1, y1, x2, y2, &out);
    Lines r;
    for (INT_PTR k = 0; k < out.GetSize(); ++k) {
        r.emplace_back();
        for (INT_PTR i = 0; i < out[k].GetSize(); ++i) r.back().push_back(out[k][i]);
    }
    return r;
}

void ExpectLine(const std::vector<KEP_POINT_LZ>& got, const std::vector<KEP_POINT_LZ>& want)
{
    // The sizes must match before the loop runs, since it indexes got by want's length. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(want[i].L, got[i].L, 1e-9) << i;
        EXPECT_NEAR(want[i].Z, got[i].Z, 1e-9) << i;
    }
}

// Square base [1000, 1010] x [2000, 2010] at height 50, apex (1005, 2005, 55).
TestSurface Pyramid()
{
    // Point 4 is the apex, shared by the four faces. Each face climbs 1 for every 1 moved inward
    // from its base edge, so height is 50 plus the distance to the nearest side: (1002, 2005) lies
    // at 52.
    TestSurface s;
    s.points = {{1000, 2000, 50, {}}, {1010, 2000, 50, {}}, {1010, 2010, 50, {}},
                {1000, 2010, 50, {}}, {1005, 2005, 55, {}}};
    s.triangles = {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}};
    return s;
}

}  // namespace

TEST(KepSection, PyramidThroughItsApexFromOutside)
{
    auto lib = RegisterSurface(Pyramid(), false);
    const Lines r = Section(lib.get(), 998, 2005, 1012, 2005);
    ASSERT_EQ(1u, r.size());
    // The line starts 2 before the base, so the first point has L = 2, not 0. The apex follows at
    // 1005 - 998 = 7 and the far edge at 12; the last 2 of the line, beyond the base, add no
    // point.
    ExpectLine(r[0], {{2, 50}, {7, 55}, {12, 50}});
    EXPECT_EQ(10, GEO_TOLERANCE_DECIMALS);  // restored
}

TEST(KepSection, PyramidDiagonallyThroughItsApex)
{
    auto lib = RegisterSurface(Pyramid(), false);
    // Along the diagonal the line runs on the triangles' shared edges.
    const Lines r = Section(lib.get(), 999, 1999, 1011, 2011);
    ASSERT_EQ(1u, r.size());
    const double s = std::sqrt(2.0);
    // Only the ends and the highest point are pinned down. Running along shared edges leaves open
    // how many points come between, but the apex needs at least one besides the two ends.
    ASSERT_GE(r[0].size(), 3u);
    EXPECT_NEAR(s, r[0].front().L, 1e-9);
    EXPECT_NEAR(50, r[0].front().Z, 1e-9);
    EXPECT_NEAR(11 * s, r[0].back().L, 1e-9);
    EXPECT_NEAR(50, r[0].back().Z, 1e-9);
    double top = -DBL_MAX;
    for (const KEP_POINT_LZ& p : r[0]) top = std::fmax(top, p.Z);
    EXPECT_NEAR(55, top, 1e-9);
}

TEST(KepSection, StartInsideBeginsAtDistanceZero)
{
    auto lib = RegisterSurface(Pyramid(), false);
    const Lines r = Section(lib.get(), 1002, 2005, 1012, 2005);
    ASSERT_EQ(1u, r.size());
    ExpectLine(r[0], {{0, 52}, {3, 55}, {8, 50}});
}

TEST(KepSection, BothEndsInOneTriangleGiveTwoUnroundedPoints)
{
    auto lib = RegisterSurface(Pyramid(), false);
    // Both ends lie on the face rising from x = 1000, where height is 50 + (x - 1000). The extra
    // 0.0000001 would vanish if coordinates were rounded to six decimals; the tight tolerances
    // below would then fail.
    const Lines r = Section(lib.get(), 1001, 2004.5, 1002.0000001, 2005.5);
    ASSERT_EQ(1u, r.size());
    ASSERT_EQ(2u, r[0].size());
    EXPECT_EQ(0.0, r[0][0].L);
    EXPECT_DOUBLE_EQ(51.0, r[0][0].Z);
    EXPECT_NEAR(std::sqrt(1.0000001 * 1.0000001 + 1.0), r[0][1].L, 1e-12);
    EXPECT_NEAR(52.0000001, r[0][1].Z, 1e-9);
}

TEST(KepSection, HoleSplitsTheSectionIntoTwoPolylines)
{
    // Columns 0 and 2 of a 3 x 3 grid, column 1 left out.
    auto lib = RegisterSurface(
        GridSurface(3, 0, 0, 1.0, [](double, double) { return 5.0; }, [](int c, int) { return c == 1; }),
        false);
    const Lines r = Section(lib.get(), 0.25, 1.5, 2.75, 1.5);
    ASSERT_EQ(2u, r.size());
    // The line starts at x = 0.25. It crosses the cell's diagonal at x = 0.5 (L = 0.25) and
    // reaches the hole at x = 1 (L = 0.75). L keeps counting across the hole, so the second
    // polyline starts at x = 2 with L = 1.75.
    ExpectLine(r[0], {{0, 5}, {0.25, 5}, {0.75, 5}});
    ExpectLine(r[1], {{1.75, 5}, {2.25, 5}, {2.5, 5}});
}

TEST(KepSection, LineMissingTheTinIsEmpty)
{
    auto lib = RegisterSurface(Pyramid(), false);
    EXPECT_TRUE(Section(lib.get(), 900, 1900, 950, 1900).empty());
    // A line of length zero outside the base; it must give an empty result as well, though it has
    // no direction.
    EXPECT_TRUE(Section(lib.get(), 1020, 2005, 1020, 2005).empty());
    KEP_LIB_SUB_CLASS empty;
    empty.KEP_Open(NULL);
    EXPECT_TRUE(Section(&empty, 0, 0, 10, 10).empty());
}

TEST(KepSection, VerticalTriangleGivesHeightsAlongTheCutEdge)
{
    // A step of 1 m at x = 1: flat at 0 left of it, flat at 1 right of it, and a vertical wall.
    TestSurface s;
    // Points 1 and 4, and 2 and 7, share a plan position but differ in height by 1. The last two
    // triangles join them into a wall with no area in plan, where one position has no single
    // height.
    s.points = {{0, 0, 0, {}}, {1, 0, 0, {}}, {1, 1, 0, {}}, {0, 1, 0, {}},
                {1, 0, 1, {}}, {2, 0, 1, {}}, {2, 1, 1, {}}, {1, 1, 1, {}}};
    s.triangles = {{{0, 1, 2}}, {{0, 2, 3}}, {{4, 5, 6}}, {{4, 6, 7}}, {{1, 2, 7}}, {{1, 7, 4}}};
    auto lib = RegisterSurface(s, false);
    Lines r;
    WithTraps([&] { r = Section(lib.get(), 0.5, 0.5, 1.5, 0.5); });
    ASSERT_FALSE(r.empty());
    double lo = DBL_MAX, hi = -DBL_MAX;
    size_t points = 0;
    for (auto& line : r)
        for (const KEP_POINT_LZ& p : line) {
            ASSERT_TRUE(std::isfinite(p.Z));
            lo = std::fmin(lo, p.Z);
            hi = std::fmax(hi, p.Z);
            ++points;
        }
    EXPECT_NEAR(0.0, lo, 1e-9);
    EXPECT_NEAR(1.0, hi, 1e-9);
    // Each flat part needs two points, one at its outer end and one at the wall. How the pieces
    // are split into polylines is left open, so points are counted over all of them.
    EXPECT_GE(points, 4u);
    EXPECT_NEAR(0.0, r.front().front().L, 1e-12);
    EXPECT_NEAR(1.0, r.back().back().L, 1e-12);
}

// ---- the chaining index ------------------------------------------------------------------

namespace {

// Builds a piece from two (L, Z) ends. Each end holds its values twice, as given and rounded to
// six decimals, so a test can tell apart ends that differ only before rounding.
LINE_XYZ Piece(double la, double za, double lb, double zb)
{
    auto end = [](double l, double z) {
        return LINE_XYZ_END{0, 0, z, l, GEO_RoundDecimals(z, 6), GEO_RoundDecimals(l, 6)};
    };
    return LINE_XYZ{0, end(la, za), end(lb, zb)};
}

// Keeps together the pieces, their used flags and the index built over both. The index is handed
// the addresses of the two lists, so a flag changed after Build affects the next search without a
// rebuild.
struct Built {
    LINE_XYZ_LIST pieces;
    SECTION_USED_FLAGS used;
    SECTION_SEGMENT_INDEX index;
    void Build(double length)
    {
        // Pieces must be added before this point: there is one flag for each, and all start at 0
        // because BuildSectionIndex itself marks the pieces to be left out.
        used.SetSize(pieces.GetSize());
        for (INT_PTR i = 0; i < used.GetSize(); ++i) used[i] = 0;
        BuildSectionIndex(&index, length, &pieces, &used);
    }
};

}  // namespace

TEST(KepSectionIndex, BucketCountFollowsThePieceCount)
{
    const struct {
        long pieces;
        // The expected counts fit one bucket for every five pieces, rounded down, with at least 1
        // and at most 1000: 10 pieces give 2 buckets and 6000 give 1000, not 1200.
        long buckets;
    } cases[] = {{0, 1}, {4, 1}, {5, 1}, {10, 2}, {5004, 1000}, {6000, 1000}};
    for (const auto& c : cases) {
        Built b;
        for (long i = 0; i < c.pieces; ++i) b.pieces.Add(Piece(i * 0.01, 0, i * 0.01 + 0.01, 1));
        b.Build(c.pieces * 0.01 + 0.01);
        EXPECT_EQ(c.buckets, (long)b.index.buckets.GetSize()) << c.pieces;
        EXPECT_DOUBLE_EQ(-0.002, b.index.start);
        // The buckets have equal width and together cover start to end exactly, with start
        // slightly below 0 whatever the length.
        EXPECT_DOUBLE_EQ((b.index.end - b.index.start) / c.buckets, b.index.width);
    }
}

TEST(KepSectionIndex, DegenerateAndDuplicatePiecesAreMarkedUsed)
{
    Built b;
    b.pieces.Add(Piece(1, 2, 3, 4));           // 0
    b.pieces.Add(Piece(1, 2, 3, 4));           // 1 duplicate of 0
    b.pieces.Add(Piece(3, 4, 1, 2));           // 2 reversed: not a duplicate
    b.pieces.Add(Piece(5, 1, 5, 2));           // 3 vertical
    b.pieces.Add(Piece(5, 2, 5, 1));           // 4 the same crosswise: both dropped
    b.pieces.Add(Piece(6, 1, 6.0000001, 1));   // 5 degenerate when rounded
    b.pieces.Add(Piece(7, 1, 7, 3));           // 6 vertical, alone
    b.Build(10);
    // A 1 means the piece is out of the chaining from the outset. Of two equal pieces the first
    // stays free, while a vertical pair running in opposite directions loses both.
    const BYTE want[] = {0, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(want[i], b.used[i]) << i;
}

TEST(KepSectionIndex, NearestEndAndFirstFree)
{
    Built b;
    b.pieces.Add(Piece(4, 0, 6, 1));   // 0
    b.pieces.Add(Piece(2, 5, 4, 3));   // 1
    b.pieces.Add(Piece(1, 0, 2, 5));   // 2
    b.pieces.Add(Piece(4, 2.9, 5, 0)); // 3
    b.Build(8);
    // Piece 2 wins because it begins at L = 1, the smallest of all, not because of its place in
    // the list.
    EXPECT_EQ(2, FindFirstFreeSegment(&b.index));
    int end = -1;
    EXPECT_EQ(1, FindNearestSegmentEnd(&b.index, 2, 5, &end));  // first of equal distances
    EXPECT_EQ(0, end);
    EXPECT_EQ(1, FindNearestSegmentEnd(&b.index, 4, 3, &end));
    EXPECT_EQ(1, end);
    b.used[1] = 1;
    // With piece 1 used, the start of piece 3 at (4, 2.9) is only 0.1 away.
    EXPECT_EQ(3, FindNearestSegmentEnd(&b.index, 4, 3, &end));
    EXPECT_EQ(0, end);
    b.used[3] = 1;
    // Distance counts both L and Z. The far end (6, 1) is sqrt(8) = 2.83 from (4, 3), nearer than
    // the same piece's start (4, 0) at 3. Piece 2's end (2, 5) is equally far, and the lower index
    // wins.
    EXPECT_EQ(0, FindNearestSegmentEnd(&b.index, 4, 3, &end));  // however far in height
    EXPECT_EQ(1, end);
    b.used[0] = b.used[2] = 1;
    EXPECT_EQ(-1, FindFirstFreeSegment(&b.index));
}

TEST(KepSectionIndex, PlaneFromPoints)
{
    const struct {
        // Three points as x, y, z in turn. The result satisfies Ax + By + Cz + D = 0 and is not
        // scaled to unit length: the second case gives the normal (-1, 0, 1). Collinear points
        // yield four zeros, which callers can test for.
        double p[9];
        double abcd[4];
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 1, 1, 0, 2, 0, 1, 1}, {-1, 0, 1, -1}},   // z = 1 + x
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 0}},     // collinear
    };
    for (const auto& c : cases) {
        double A, B, C, D;
        PlaneFromPoints(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.p[8], &A, &B, &C, &D);
        EXPECT_DOUBLE_EQ(c.abcd[0], A);
        EXPECT_DOUBLE_EQ(c.abcd[1], B);
        EXPECT_DOUBLE_EQ(c.abcd[2], C);
        EXPECT_DOUBLE_EQ(c.abcd[3], D);
    }
}
