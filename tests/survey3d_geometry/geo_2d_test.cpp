/*
 * Checks plane-geometry functions (tolerance, lines, segments, circles, polygons, self-crossings,
 * rounding, transformations and hashes) mostly through small tables of input, expected return code
 * and expected coordinates. The code tells which case applied and whether the outputs hold a
 * result, so many tests fill the outputs with a marker value first. Coincidence and on-line
 * decisions depend on a global tolerance, which tests that change it must restore for the ones
 * that follow. The last tests repeat degenerate and NaN input with floating-point exceptions
 * enabled, where a stray division or comparison ends the run with a nonzero code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "survey3d/geo_2d.h"
#include "fp_trap.h"

namespace {

// Copying a quiet NaN raises nothing; an ordered comparison such as < raises the invalid-operation
// exception, which matters under RunTrapping.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Restores the tolerance after a test that changes it.
struct ToleranceGuard {
    // Read when the guard is constructed, so the guard has to be declared before the first change
    // of precision.
    short saved = GEO_TOLERANCE_DECIMALS;
    // Runs on an early return from a failed ASSERT too, so later tests get the old tolerance back.
    ~ToleranceGuard() { GEO_SetTolerancePrecision(saved); }
};

}  // namespace

// ---- tolerance -------------------------------------------------------------------------

TEST(GeoTolerance, DefaultAndPrecisionChange)
{
    EXPECT_EQ(GEO_TOLERANCE_DECIMALS, 10);
    // For n decimals the tolerance is 7.071068 * 10^-(n+1): 7.071068e-11 for n = 10.
    // GEO_TOLERANCE2 is its square, about 5e-21.
    EXPECT_DOUBLE_EQ(GEO_TOLERANCE, 7.071068e-11);
    EXPECT_NEAR(GEO_TOLERANCE2, 5.0000002660624e-21, 1e-33);
    ToleranceGuard guard;
    // The return value is the precision that was in force before the call, which is what a caller
    // needs to restore it.
    EXPECT_EQ(GEO_SetTolerancePrecision(6), 10);
    EXPECT_DOUBLE_EQ(GEO_TOLERANCE, 7.071068e-7);
    EXPECT_EQ(GEO_SetTolerancePrecision(6), 6);  // same n: nothing changes
    EXPECT_EQ(GEO_SetTolerancePrecision(12), 6);
    EXPECT_DOUBLE_EQ(GEO_TOLERANCE, 7.071068e-13);
    EXPECT_EQ(GEO_SetTolerancePrecision(10), 12);
    EXPECT_DOUBLE_EQ(GEO_TOLERANCE, 7.071068e-11);
}

TEST(GeoTolerance, OutsideTheTableBySquaring)
{
    ToleranceGuard guard;
    GEO_SetTolerancePrecision(13);
    EXPECT_NEAR(GEO_TOLERANCE, 7.071068e-14, 1e-27);
    // A negative n makes the tolerance large: n = -12 gives 7.071068 * 10^11.
    GEO_SetTolerancePrecision(-12);
    EXPECT_NEAR(GEO_TOLERANCE, 7.071068e11, 1e-2);
}

TEST(GeoTolerance, CoincidenceIsPerCoordinate)
{
    // 5e-11 apart in both coordinates coincide (the segment is degenerate); 1e-10 do not.
    EXPECT_EQ(GEO_PointOnSegment(0, 0, 5e-11, 5e-11, 0, 0), 0);
    // 1e-10 exceeds the tolerance of 7.07e-11, so the segment has a length and the point is
    // reported as its first end, code 1.
    EXPECT_EQ(GEO_PointOnSegment(0, 0, 1e-10, 1e-10, 0, 0), 1);
    EXPECT_EQ(GEO_ProjectPointOnLine(0, 0, 5e-11, 5e-11, 1, 1, nullptr, nullptr), -1);
}

// ---- points and lines ------------------------------------------------------------------

TEST(GeoLines, PolarPointAndAzimuth)
{
    double x, y;
    // The angle is measured from the x axis towards the y axis: (1 + 3 cos 90°, 2 + 3 sin 90°) =
    // (1, 5). The function also returns y.
    EXPECT_DOUBLE_EQ(GEO_PolarPoint(1, 2, M_PI / 2, 3, &x, &y), 5.0);
    EXPECT_NEAR(x, 1.0, 1e-15);
    // Azimuths lie from 0 up to 2 pi. A direction just below the x axis therefore gives almost 2
    // pi, not a small negative angle.
    struct { double x2, y2, want; } cases[] = {
        {1, 0, 0.0}, {0, 1, M_PI / 2}, {-1, 0, M_PI}, {0, -1, 1.5 * M_PI}, {1, -1e-12, 2 * M_PI - 1e-12},
        {5e-11, 5e-11, 0.0},  // coincident points
    };
    for (auto& c : cases) EXPECT_NEAR(GEO_Azimuth(0, 0, c.x2, c.y2), c.want, 1e-12) << c.x2 << "," << c.y2;
}

TEST(GeoLines, ProjectPointOnLine)
{
    // Code 1 means the foot lies between the end points or on one of them, 2 before the first, 3
    // beyond the second. The foot is delivered in all three cases: (11, 0) gives code 3 and the
    // foot (11, 0).
    struct { double px, py; int code; double fx, fy; } cases[] = {
        {5, 3, 1, 5, 0}, {-1, 0, 2, -1, 0}, {11, 0, 3, 11, 0}, {10, -4, 1, 10, 0}, {0, 7, 1, 0, 0},
    };
    for (auto& c : cases) {
        double fx = 99, fy = 99;
        EXPECT_EQ(GEO_ProjectPointOnLine(0, 0, 10, 0, c.px, c.py, &fx, &fy), c.code) << c.px;
        EXPECT_NEAR(fx, c.fx, 1e-12);
        EXPECT_NEAR(fy, c.fy, 1e-12);
    }
    double fx = 99, fy = 99;
    EXPECT_EQ(GEO_ProjectPointOnLine(3, 3, 3, 3, 5, 3, &fx, &fy), -1);
    EXPECT_EQ(fx, 99);  // nothing written for a degenerate line
}

TEST(GeoLines, PointLineOffsetSignsAndOptionalOutputs)
{
    // The line runs from (0, 0) to (0, 10). For the point (-2, 4) the length L is 10, the foot is
    // t = 4 along the line, and the offset is 2.
    double fx, fy, L, t, off;
    EXPECT_EQ(GEO_PointLineOffset(0, 0, 0, 10, -2, 4, &fx, &fy, &L, &t, &off), 1);
    EXPECT_DOUBLE_EQ(L, 10);
    EXPECT_DOUBLE_EQ(t, 4);
    EXPECT_DOUBLE_EQ(off, 2);  // left of a northward line is positive
    // Output pointers may be null one by one. Here t would be 12, past the length 10, hence code
    // 3.
    EXPECT_EQ(GEO_PointLineOffset(0, 0, 0, 10, 2, 12, nullptr, nullptr, nullptr, nullptr, &off), 3);
    EXPECT_DOUBLE_EQ(off, -2);
    EXPECT_EQ(GEO_PointLineOffset(0, 0, 0, 10, 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr), 2);
    off = 5;
    // The end points are 1e-11 apart, within the tolerance, so the line counts as degenerate and
    // off keeps its 5.
    EXPECT_EQ(GEO_PointLineOffset(1, 1, 1 + 1e-11, 1, 0, 0, &fx, &fy, &L, &t, &off), -1);
    EXPECT_EQ(off, 5);
}

TEST(GeoLines, PointOnSegmentCodes)
{
    // Code 1 is the first end, 2 the second, 3 a point between them, 0 anything else. (6, 3) lies
    // on the extended line but off the segment. The last point misses the second end by 3e-11,
    // which the tolerance accepts.
    struct { double px, py; int code; } cases[] = {
        {0, 0, 1}, {4, 2, 2}, {2, 1, 3}, {2, 1.001, 0}, {6, 3, 0}, {-2, -1, 0}, {4 + 3e-11, 2, 2},
    };
    for (auto& c : cases) EXPECT_EQ(GEO_PointOnSegment(0, 0, 4, 2, c.px, c.py), c.code) << c.px << "," << c.py;
}

TEST(GeoLines, IntersectLinesByAngle)
{
    double x, y;
    // Lines are given as a point and an angle: 45 degrees from (0, 0) and 135 degrees from (4, 0)
    // meet at (2, 2).
    ASSERT_EQ(GEO_IntersectLinesByAngle(0, 0, M_PI / 4, 4, 0, 3 * M_PI / 4, &x, &y), 1);
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    ASSERT_EQ(GEO_IntersectLinesByAngle(1, 5, 0, 3, 0, M_PI / 2, &x, &y), 1);
    EXPECT_NEAR(x, 3, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // Directions that differ by pi are parallel as lines, so there is no intersection even though
    // they point opposite ways.
    EXPECT_EQ(GEO_IntersectLinesByAngle(0, 0, 0.3, 1, 1, 0.3 + M_PI, &x, &y), 0);
}

// ---- segments --------------------------------------------------------------------------

TEST(GeoSegments, LineIntersectionCodes)
{
    // The first segment is (0, 0)-(10, 0) throughout. Codes 2 to 4 still deliver the point where
    // the extended lines meet: (15, 1)-(15, 5) touches neither segment there, yet gives (15, 0).
    struct { double x3, y3, x4, y4; int code; double x, y; } cases[] = {
        {5, -5, 5, 5, 1, 5, 0},     // crossing
        {15, -5, 15, 5, 2, 15, 0},  // on the second only
        {5, 1, 5, 5, 3, 5, 0},      // on the first only
        {15, 1, 15, 5, 4, 15, 0},   // on neither
        {0, 1, 10, 1, 0, 0, 0},     // parallel
        {10, 0, 20, 0, 1, 10, 0},   // collinear, sharing P2 with P3: no parallel test
        {-5, 0, 0, 0, 1, 0, 0},     // collinear, sharing P1 with P4
    };
    for (auto& c : cases) {
        double x = -99, y = -99;
        EXPECT_EQ(GEO_LineIntersection(0, 0, 10, 0, c.x3, c.y3, c.x4, c.y4, &x, &y), c.code) << c.x3;
        // With code 0 there is no point to compare.
        if (c.code) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
    double x, y;
    EXPECT_EQ(GEO_LineIntersection(0, 0, 0, 0, 1, 1, 2, 2, &x, &y), 0);
}

TEST(GeoSegments, IntersectSegmentsLeavesOutputsWhenApart)
{
    // A segment is an array x1, y1, x2, y2. Segments a and b are the diagonals of a square and
    // cross at (5, 5); the extended lines of a and c meet at (-20, -20), outside both.
    const double a[4] = {0, 0, 10, 10}, b[4] = {0, 10, 10, 0}, c[4] = {20, 0, 30, 5};
    double x = -1, y = -1;
    ASSERT_EQ(GEO_IntersectSegments(a, b, &x, &y), 1);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    x = y = -1;
    EXPECT_EQ(GEO_IntersectSegments(a, c, &x, &y), 0);
    EXPECT_EQ(x, -1);
    const double d[4] = {12, 12, 20, 20};  // on the line of a, beyond it: code 2, not 1
    EXPECT_EQ(GEO_IntersectSegments(a, d, &x, &y), 0);
}

TEST(GeoSegments, SegmentsOverlap)
{
    const double s1[4] = {0, 0, 10, 0};
    // Touching in one end point counts as overlap: (-5, 0)-(0, 0) gives 1. A perpendicular segment
    // that starts on s1 does not, because the two must be collinear. Deviations of 1e-12 stay
    // within the tolerance.
    struct { double s2[4]; int want; } cases[] = {
        {{5, 0, 15, 0}, 1}, {{-5, 0, 0, 0}, 1}, {{11, 0, 15, 0}, 0}, {{5, 0, 5, 3}, 0}, {{2, 1e-12, 3, -1e-12}, 1},
    };
    for (auto& c : cases) EXPECT_EQ(GEO_SegmentsOverlap(s1, c.s2), c.want) << c.s2[0];
    // A segment without length overlaps nothing.
    const double dot[4] = {1, 1, 1, 1};
    EXPECT_EQ(GEO_SegmentsOverlap(dot, s1), 0);
}

TEST(GeoSegments, ClipSegmentToBox)
{
    // The box is (0, 0)-(3, 3). Code 1 means wholly inside, 2 the first end was moved, 3 the
    // second, 4 both, 0 no part in the box. The segment (-1, 2)-(2, -1) runs along x + y = 1, so
    // both ends move, to (0, 1) and (1, 0). With code 0 the ends stay as they were.
    struct { double x1, y1, x2, y2; int code; double r[4]; } cases[] = {
        {1, 1, 2, 2, 1, {1, 1, 2, 2}},
        {-1, 1.5, 1.5, 1.5, 2, {0, 1.5, 1.5, 1.5}},
        {1.5, 1.5, 1.5, 5, 3, {1.5, 1.5, 1.5, 3}},
        {-1, -1, 4, 4, 4, {0, 0, 3, 3}},
        {-1, 1, 1, -1, 0, {-1, 1, 1, -1}},  // touches the corner (0, 0) only
        {-1, 2, 2, -1, 4, {0, 1, 1, 0}},
        {-5, 1, -1, 2, 0, {-5, 1, -1, 2}},   // both left
        {-1, 0.5, 0.5, -1, 0, {-1, 0.5, 0.5, -1}},  // corner region, misses the box
    };
    for (auto& c : cases) {
        // The function changes the ends in place, so it works on copies of the table values.
        double a = c.x1, b = c.y1, d = c.x2, e = c.y2;
        EXPECT_EQ(GEO_ClipSegmentToBox(&a, &b, &d, &e, 0, 0, 3, 3), c.code) << c.x1 << "," << c.y1;
        EXPECT_NEAR(a, c.r[0], 1e-12);
        EXPECT_NEAR(b, c.r[1], 1e-12);
        EXPECT_NEAR(d, c.r[2], 1e-12);
        EXPECT_NEAR(e, c.r[3], 1e-12);
    }
}

TEST(GeoSegments, PreparedSegmentRecordAndCrossing)
{
    GEO_SEGMENT s;
    ASSERT_EQ(GEO_PrepareSegment(&s, 0, 0, 3, 4), 0);
    // A 3-4-5 triangle: the unit direction is (3/5, 4/5). The stored box and length are widened by
    // the tolerance, so points just outside an end still count as on the segment.
    EXPECT_DOUBLE_EQ(s.length, 5);
    EXPECT_DOUBLE_EQ(s.ux, 0.6);
    EXPECT_DOUBLE_EQ(s.uy, 0.8);
    EXPECT_DOUBLE_EQ(s.minX, -GEO_TOLERANCE);
    EXPECT_DOUBLE_EQ(s.maxY, 4 + GEO_TOLERANCE);
    EXPECT_DOUBLE_EQ(s.lengthTol, 5 + GEO_TOLERANCE);
    GEO_SEGMENT d;
    // Coincident ends give 1, but the tolerance field is filled in all the same.
    EXPECT_EQ(GEO_PrepareSegment(&d, 1, 1, 1, 1), 1);
    EXPECT_EQ(d.tolerance, GEO_TOLERANCE);

    GEO_SEGMENT h;
    GEO_PrepareSegment(&h, 0, 0, 10, 0);
    // For collinear segments the point reported is the first that applies of P3, P4 and P1. With
    // (12, 0)-(8, 0), P3 lies beyond the end at 10, so P4 = (8, 0) is taken.
    struct { double x3, y3, x4, y4; int hit; double x, y; } cases[] = {
        {5, -1, 5, 1, 1, 5, 0}, {5, 1, 5, 2, 0, 0, 0}, {11, -1, 11, 1, 0, 0, 0},
        {0, 1, 10, 1, 0, 0, 0},                            // parallel apart
        {3, 0, 12, 0, 1, 3, 0}, {12, 0, 8, 0, 1, 8, 0},    // collinear: P3, else P4
        {-2, 0, 20, 0, 1, 0, 0},                           // collinear, covers: P1
        {10, 0, 10, 5, 1, 10, 0},
    };
    for (auto& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(GEO_CrossPreparedSegment(&h, c.x3, c.y3, c.x4, c.y4, &x, &y), c.hit) << c.x3;
        if (c.hit) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
    // Without output pointers the function serves as a plain yes/no test.
    EXPECT_EQ(GEO_CrossPreparedSegment(&h, 5, -1, 5, 1, nullptr, nullptr), 1);
}

// ---- circles ---------------------------------------------------------------------------

TEST(GeoCircles, IntersectCircles)
{
    double xa = 0, ya = 0, xb = 0, yb = 0;
    // The centres are 8 apart with equal radii, so the common chord is at x = 4 and its half
    // length is sqrt(25 - 16) = 3. The point on the left, going from the first centre to the
    // second, comes first.
    ASSERT_EQ(GEO_IntersectCircles(0, 0, 5, 8, 0, 5, &xa, &ya, &xb, &yb), 2);
    EXPECT_NEAR(xa, 4, 1e-12);
    EXPECT_NEAR(ya, 3, 1e-12);
    EXPECT_NEAR(xb, 4, 1e-12);
    EXPECT_NEAR(yb, -3, 1e-12);
    // The distance 5 equals the sum of the radii 2 + 3, so the circles touch in the single point
    // (0, 2).
    ASSERT_EQ(GEO_IntersectCircles(0, 0, 2, 0, 5, 3, &xa, &ya, &xb, &yb), 1);
    EXPECT_NEAR(xa, 0, 1e-12);
    EXPECT_NEAR(ya, 2, 1e-12);
    EXPECT_EQ(GEO_IntersectCircles(0, 0, 1, 5, 0, 1, &xa, &ya, &xb, &yb), 0);
    // Concentric circles give 0; a second circle of radius 0, as in the next check, gives -1.
    EXPECT_EQ(GEO_IntersectCircles(1, 1, 1, 1, 1, 2, &xa, &ya, &xb, &yb), 0);
    EXPECT_EQ(GEO_IntersectCircles(0, 0, 1, 1, 0, 0, &xa, &ya, &xb, &yb), -1);
}

TEST(GeoCircles, LineAndRay)
{
    double xa, ya, xb, yb;
    ASSERT_EQ(GEO_IntersectLineCircle(0, 0, 5, -10, 3, 10, 3, &xa, &ya, &xb, &yb), 2);
    EXPECT_NEAR(xa, -4, 1e-12);  // smaller parameter first
    EXPECT_NEAR(xb, 4, 1e-12);
    EXPECT_NEAR(ya, 3, 1e-12);
    ASSERT_EQ(GEO_IntersectLineCircle(0, 0, 5, -10, 5, 10, 5, &xa, &ya, &xb, &yb), 1);
    // Where a line touches a circle, a tiny rounding error under the square root grows in the
    // result, so the limit is wider than elsewhere.
    EXPECT_NEAR(xa, 0, 1e-9);
    EXPECT_EQ(GEO_IntersectLineCircle(0, 0, 5, -10, 6, 10, 6, &xa, &ya, &xb, &yb), 0);
    EXPECT_EQ(GEO_IntersectLineCircle(0, 0, 5, 1, 1, 1, 1, &xa, &ya, &xb, &yb), -1);
    // Radius 0 and, in the next check, a direction of length 0 are both refused with -1.
    EXPECT_EQ(GEO_IntersectRayCircle(0, 0, 0, 1, 1, 1, 0, &xa, &ya, &xb, &yb), -1);
    EXPECT_EQ(GEO_IntersectRayCircle(0, 0, 1, 1, 1, 0, 0, &xa, &ya, &xb, &yb), -1);
    // Unnormalised direction: parameters are in its units.
    ASSERT_EQ(GEO_IntersectRayCircle(0, 0, 1, -3, 0, 2, 0, &xa, &ya, &xb, &yb), 2);
    // The ray starts at x = -3 with direction 2, so it meets the circle at parameters 1 and 2,
    // that is at x = -1 and x = 1.
    EXPECT_NEAR(xa, -1, 1e-12);
    EXPECT_NEAR(xb, 1, 1e-12);
}

// ---- polygons --------------------------------------------------------------------------

TEST(GeoPolygons, AreaOrientationAndClosedRing)
{
    // The fifth vertex repeats the first. Count 4 reads the open ring, count 5 the closed one, and
    // the closing edge of length 0 adds no area.
    const double X[] = {0, 1, 1, 0, 0}, Y[] = {0, 0, 1, 1, 0};
    EXPECT_DOUBLE_EQ(GEO_PolygonArea(X, Y, 4), 1.0);
    EXPECT_DOUBLE_EQ(GEO_PolygonArea(X, Y, 5), 1.0);
    // The same square taken clockwise has a negative area.
    const double RX[] = {0, 0, 1, 1}, RY[] = {0, 1, 1, 0};
    EXPECT_DOUBLE_EQ(GEO_PolygonArea(RX, RY, 4), -1.0);
    EXPECT_EQ(GEO_PolygonArea(X, Y, 2), 0.0);
    EXPECT_EQ(GEO_PolygonArea(X, Y, 0), 0.0);
}

TEST(GeoPolygons, Centroid)
{
    const double X[] = {0, 4, 4, 0}, Y[] = {0, 0, 2, 2};
    double x = -1, y = -1;
    ASSERT_EQ(GEO_PolygonCentroid(X, Y, 4, &x, &y), 1);
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    const double TX[] = {0, 3, 0}, TY[] = {0, 0, 3};
    ASSERT_EQ(GEO_PolygonCentroid(TX, TY, 3, &x, &y), 1);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    // With fewer than three vertices the result is 0, but the outputs hold the mean of the
    // vertices: (0 + 4) / 2 = 2. No vertices at all give 0.
    EXPECT_EQ(GEO_PolygonCentroid(X, Y, 2, &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 0);
    // The shifted pointers pass the second vertex, (4, 0), as a polygon of one point.
    EXPECT_EQ(GEO_PolygonCentroid(X + 1, Y + 1, 1, &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_EQ(GEO_PolygonCentroid(X, Y, 0, &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 0);
    const double LX[] = {0, 1, 2}, LY[] = {0, 1, 2};  // collinear: no area, outputs untouched
    x = y = 7;
    EXPECT_EQ(GEO_PolygonCentroid(LX, LY, 3, &x, &y), 0);
    EXPECT_EQ(x, 7);
}

TEST(GeoPolygons, BoundingBox)
{
    const double X[] = {3, -1, 2}, Y[] = {0, 5, -2};
    double a, b, c, d;
    GEO_BoundingBox(X, Y, 3, &a, &b, &c, &d);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 5);
    GEO_BoundingBox(X, Y, 0, &a, &b, &c, &d);
    // No vertices give an inverted box, the lows at the largest double and the highs at the
    // lowest, so comparing a first point against it would set all four limits.
    EXPECT_EQ(a, 1.7976931348623157e308);
    EXPECT_EQ(b, 1.7976931348623157e308);
    EXPECT_EQ(c, -1.7976931348623157e308);
    EXPECT_EQ(d, -1.7976931348623157e308);
}

// One polygon, one query point and the expected class: 0 inside, 1 outside, 2 on the boundary.
struct PipCase {
    const char* name;
    std::vector<double> X, Y;
    double x, y;
    int want;
};

class GeoPointInPolygon : public ::testing::TestWithParam<PipCase> {};

TEST_P(GeoPointInPolygon, Classifies)
{
    const PipCase& c = GetParam();
    // For the empty polygon the count is 0 and data() may be null, so no vertex may be read.
    EXPECT_EQ(GEO_PointInPolygon(c.X.data(), c.Y.data(), (int)c.X.size(), c.x, c.y), c.want) << c.name;
    // Reversed orientation and a repeated closing vertex give the same answer.
    std::vector<double> RX(c.X.rbegin(), c.X.rend()), RY(c.Y.rbegin(), c.Y.rend());
    EXPECT_EQ(GEO_PointInPolygon(RX.data(), RY.data(), (int)RX.size(), c.x, c.y), c.want) << c.name;
    // The empty polygon has no first vertex to repeat.
    if (!c.X.empty()) {
        std::vector<double> CX = c.X, CY = c.Y;
        CX.push_back(c.X[0]);
        CY.push_back(c.Y[0]);
        EXPECT_EQ(GEO_PointInPolygon(CX.data(), CY.data(), (int)CX.size(), c.x, c.y), c.want) << c.name;
    }
}

// The ray in these cases goes straight up from the query point, at constant x. From (0, -1) it
// runs through the vertices (0, 0) and (0, 1) of this square.
const std::vector<double> kSqX = {0, 1, 1, 0}, kSqY = {0, 0, 1, 1};
const std::vector<double> kTriX = {0, 2, 1}, kTriY = {0, 0, 2};
// A vertex on the ray at (1, 2) where the boundary arrives from the right and leaves to the left.
const std::vector<double> kNotchX = {0, 3, 3, 1, 0}, kNotchY = {0, 0, 3, 2, 3};
// A vertex on the ray at (1, 2) where the boundary arrives from the left and leaves to the left.
const std::vector<double> kDentX = {0, 3, 3, 0, 0, 1, 0}, kDentY = {0, 0, 4, 4, 3, 2, 1};
// A vertical edge straight above the point (a run on the line).
const std::vector<double> kStepX = {0, 4, 4, 2, 2, 0}, kStepY = {0, 0, 2, 2, 3, 3};

// In the dent, the ray from (1, 0.5) touches the vertex (1, 2), which adds nothing, and crosses
// the top edge once: odd, so inside. From (0.5, 2) it crosses at y = 2.5 and y = 4: even, so
// outside. When all vertices share the point's x, the answer is 2 even for (2, 9) above the ends 0
// and 5. Tests are named by index because GoogleTest does not accept blanks or colons in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeoPointInPolygon,
    ::testing::Values(PipCase{"square inside", kSqX, kSqY, 0.5, 0.5, 0},
                      PipCase{"square outside", kSqX, kSqY, 2, 0.5, 1},
                      PipCase{"square edge", kSqX, kSqY, 1, 0.5, 2},
                      PipCase{"square vertex", kSqX, kSqY, 1, 1, 2},
                      PipCase{"square below, ray through two vertices", kSqX, kSqY, 0, -1, 1},
                      PipCase{"square above", kSqX, kSqY, 0.5, 1.5, 1},
                      PipCase{"triangle, ray through apex", kTriX, kTriY, 1, 0.5, 0},
                      PipCase{"triangle apex", kTriX, kTriY, 1, 2, 2},
                      PipCase{"notch: vertex passed through counts once", kNotchX, kNotchY, 1, 1, 0},
                      PipCase{"dent: touching vertex counts nothing", kDentX, kDentY, 1, 0.5, 0},
                      PipCase{"dent: above the dent", kDentX, kDentY, 1, 2.5, 0},
                      PipCase{"dent: left of the dent", kDentX, kDentY, 0.5, 2, 1},
                      PipCase{"notch: in the notch", kNotchX, kNotchY, 1, 2.5, 1},
                      PipCase{"step: run above inside", kStepX, kStepY, 2, 1, 0},
                      PipCase{"step: run above outside", kStepX, kStepY, 3, 2.5, 1},
                      PipCase{"step: on the vertical edge", kStepX, kStepY, 2, 2.5, 2},
                      PipCase{"empty polygon", {}, {}, 0, 0, 1},
                      PipCase{"one point", {1}, {1}, 1, 1, 2},
                      PipCase{"one point elsewhere", {1}, {1}, 3, 1, 1},
                      PipCase{"all vertices on the vertical line", {2, 2}, {0, 5}, 2, 9, 2}),
    [](const ::testing::TestParamInfo<PipCase>& i) { return std::to_string(i.index); });

TEST(GeoPolygons, PreparedPolygonTestRejectsByBox)
{
    const double X[] = {0, 2, 1}, Y[] = {0, 0, 2};
    // The record carries the vertex box ready-made; it must match the vertices, since points
    // outside it are turned away without a look at the edges.
    GEO_POLYGON p{3, X, Y, 0, 0, 2, 2, GEO_TOLERANCE};
    EXPECT_EQ(GEO_PreparedPolygonTest(&p, 1, 0.5), 0);
    EXPECT_EQ(GEO_PreparedPolygonTest(&p, 2.5, 0.5), 1);
    EXPECT_EQ(GEO_PreparedPolygonTest(&p, 1, -0.1), 1);
    // This point lies on the polygon's edge and on the border of the box, so the box check must
    // let border points through.
    EXPECT_EQ(GEO_PreparedPolygonTest(&p, 1, 0), 2);
}

TEST(GeoPolygons, PolygonVersusBox)
{
    const GEO_BOX box{0, 0, 10, 10};
    // 2 means the polygon lies inside the box, 1 that they share some area, 0 that they are apart.
    // Checking vertices against the box is not enough: in the third and fourth cases no vertex
    // lies in the box, and in the fourth no edge crosses it either.
    struct { const char* name; std::vector<double> X, Y; int want; } cases[] = {
        {"inside", {1, 2, 2}, {1, 1, 2}, 2},
        {"partly", {5, 15, 15}, {5, 5, 6}, 1},
        {"edge crosses the box", {-5, 15, 15}, {5, 5, 20}, 1},
        {"surrounds the box", {-5, 20, 20, -5}, {-5, -5, 20, 20}, 1},
        {"apart", {20, 30, 30}, {20, 20, 30}, 0},
    };
    for (auto& c : cases) EXPECT_EQ(GEO_PolygonVersusBox(&box, (int)c.X.size(), c.X.data(), c.Y.data()), c.want) << c.name;
}

// ---- self-crossings --------------------------------------------------------------------

struct CrossCase {
    // More than a label: the grid test picks out one case by this text, so a renamed case has to
    // be renamed there too.
    const char* name;
    std::vector<double> X, Y;
    int want;
};

std::vector<CrossCase> CrossCases()
{
    // In the bow tie the edges (0, 0)-(1, 1) and (1, 0)-(0, 1) cross at (0.5, 0.5). In the
    // closing-edge case the edge from (3, 1) back to (0, 0) cuts the edge x = 2 at y = 2/3. Three
    // collinear points count as crossing because the way back covers the way out.
    return {
        {"square", {0, 1, 1, 0}, {0, 0, 1, 1}, 0},
        {"bow tie", {0, 1, 1, 0}, {0, 1, 0, 1}, 1},
        {"collinear triangle", {0, 1, 2}, {0, 1, 2}, 1},
        {"triangle", {0, 1, 0}, {0, 0, 1}, 0},
        {"closing edge crosses an edge", {0, 2, 2, 3}, {0, 0, 2, 1}, 1},
        {"closing edge crosses, ring repeats P0", {0, 2, 2, 3, 0}, {0, 0, 2, 1, 0}, 1},
        {"closed square ring", {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, 0},
        {"edge folds back on another", {0, 4, 4, 2, 6}, {0, 0, 2, 0, 0}, 1},
        {"two points", {0, 1}, {0, 1}, 0},
    };
}

TEST(GeoSelfCrossings, PairwiseCases)
{
    for (const CrossCase& c : CrossCases()) {
        int i = -1, j = -1;
        EXPECT_EQ(GEO_FindSelfCrossingsPairwise(c.X.data(), c.Y.data(), (int)c.X.size(), &i, &j), c.want) << c.name;
        // The general entry point has to give the same verdict as the pairwise search on these
        // small polygons.
        EXPECT_EQ(GEO_FindSelfCrossings(c.X.data(), c.Y.data(), (int)c.X.size(), &i, &j), c.want) << c.name;
    }
}

TEST(GeoSelfCrossings, GridAgreesWithPairwiseOnCrossings)
{
    for (const CrossCase& c : CrossCases()) {
        // The folding case is a collinear overlap, not a crossing: its last edge (2, 0)-(6, 0)
        // lies on (0, 0)-(4, 0) between x = 2 and x = 4. Converting to std::string compares the
        // characters rather than the pointers.
        if (c.X.size() < 4 || std::string(c.name) == "edge folds back on another") continue;
        int i = -1, j = -1;
        EXPECT_EQ(GEO_FindSelfCrossingsGrid(c.X.data(), c.Y.data(), (int)c.X.size(), &i, &j), c.want) << c.name;
    }
}

TEST(GeoSelfCrossings, BowTieReportsTheCrossingEdges)
{
    const double X[] = {0, 1, 1, 0}, Y[] = {0, 1, 0, 1};
    int i = -1, j = -1;
    ASSERT_EQ(GEO_FindSelfCrossingsPairwise(X, Y, 4, &i, &j), 1);
    // Edge k runs from vertex k to vertex k + 1, so the crossing diagonals are edges 0 and 2.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);
}

namespace {

// A star-free ring of n vertices on a circle, optionally with one vertex pulled across.
void Ring(int n, std::vector<double>* X, std::vector<double>* Y)
{
    X->clear();
    Y->clear();
    // Counter-clockwise with radius 100; the first vertex is not repeated at the end, so the
    // closing edge is implied.
    for (int k = 0; k < n; ++k) {
        X->push_back(100 * std::cos(2 * M_PI * k / n));
        Y->push_back(100 * std::sin(2 * M_PI * k / n));
    }
}

}  // namespace

TEST(GeoSelfCrossings, LargePolygonsUseTheGrid)
{
    std::vector<double> X, Y;
    Ring(500, &X, &Y);
    int i = -1, j = -1;
    EXPECT_EQ(GEO_FindSelfCrossings(X.data(), Y.data(), 500, &i, &j), 0);
    // Pull vertex 100 across the ring: its edges cross the far side.
    X[100] = -X[100] * 1.5;
    // Vertex 100 stands at 72 degrees; the factor -1.5 moves it to 252 degrees at radius 150,
    // beyond the opposite side of the ring.
    Y[100] = -Y[100] * 1.5;
    ASSERT_EQ(GEO_FindSelfCrossings(X.data(), Y.data(), 500, &i, &j), 1);
    // Several edge pairs cross now and which one is found first is left open, but one of the two
    // moved edges, 99 or 100, has to be in it.
    EXPECT_TRUE(i == 99 || i == 100 || j == 99 || j == 100) << i << " " << j;
    // The grid counts an end lying inside another edge; the pairwise search does not.
    std::vector<double> TX = {0, 10, 10, 5, 5}, TY = {0, 0, 10, 0, 5};
    // Vertex 3, (5, 0), lies in the middle of edge 0, which runs from (0, 0) to (10, 0).
    EXPECT_EQ(GEO_FindSelfCrossingsPairwise(TX.data(), TY.data(), 5, &i, &j), 0);
    EXPECT_EQ(GEO_FindSelfCrossingsGrid(TX.data(), TY.data(), 5, &i, &j), 1);
}

TEST(GeoSelfCrossings, AllVerticesInOnePlaceDoNotDivideByZero)
{
    // The bounding box has neither width nor height, so a division by either would trap and show
    // up in code.
    std::vector<double> X(150, 3.0), Y(150, 4.0);
    int i = -1, j = -1;
    DWORD code = fptrap::RunTrapping([&] { EXPECT_EQ(GEO_FindSelfCrossings(X.data(), Y.data(), 150, &i, &j), 0); });
    EXPECT_EQ(code, 0u);
}

// ---- numbers ---------------------------------------------------------------------------

TEST(GeoNumbers, RoundDecimals)
{
    // Halves go away from zero, and the literal decides rather than its binary value: 2.675 is
    // stored slightly too small but still gives 2.68. A negative n rounds before the decimal
    // point: 1234.5678 with -2 gives 1200.
    struct { double x; int n; double want; } cases[] = {
        {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.5, 0, 1}, {-0.5, 0, -1},
        {1234.5678, -2, 1200}, {1e15 + 0.3, 0, 1e15}, {123.4564999, 3, 123.456}, {2.5, 0, 3},
        {0.1234565, 6, 0.123457}, {-0.0, 3, 0.0},
    };
    // The last division rounds upward, so the answer may lie one unit of the last place above
    // the literal.
    for (auto& c : cases)
        EXPECT_NEAR(GEO_RoundDecimals(c.x, c.n), c.want, 4e-16 * std::fmax(1.0, std::fabs(c.want))) << c.x << " " << c.n;
    EXPECT_EQ(GEO_RoundDecimals(1e15 + 0.3, 0), 1e15);  // the text path: no spurious carry
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus sign is gone.
    EXPECT_FALSE(std::signbit(GEO_RoundDecimals(-0.0, 2)));
}

TEST(GeoNumbers, DmsToDegrees)
{
    // The input is packed as degrees.minutes-seconds: 35.3030 is 35° 30' 30", or 35 + 30/60 +
    // 30/3600. 35.5999999999999 counts as 35.60, and its 60 minutes make 36. The sign applies to
    // the whole value: -139.45 is -(139 + 45/60).
    struct { double v, want; } cases[] = {
        {35.3030, 35.508333333333333}, {35.5999999999999, 36.0}, {-139.45, -139.75},
        {36.0, 36.0}, {0.0030, 0.0083333333333333333}, {139.50, 139.8333333333333333},
    };
    for (auto& c : cases) EXPECT_NEAR(GEO_DmsToDegrees(c.v), c.want, 1e-12) << c.v;
}

// ---- transformation --------------------------------------------------------------------

TEST(GeoTransform, AffineRoundTripAndSingular)
{
    // Each row holds the factors of x, y and x*y, then the constant. For (1.5, -2) this gives x =
    // 3 - 2 + 10 = 11 and y = -1.5 - 6 + 20 = 12.5.
    GEO_TRANSFORM_2D t{0, {2, 1, 0, 10, 1}, {-1, 3, 0, 20, 1}};
    double x, y, bx, by;
    t.GEO_Transform2D(1.5, -2, &x, &y);
    EXPECT_DOUBLE_EQ(x, 2 * 1.5 - 2 + 10);
    EXPECT_DOUBLE_EQ(y, -1.5 - 6 + 20);
    EXPECT_EQ(t.GEO_InverseTransform2D(x, y, &bx, &by), 0);
    EXPECT_NEAR(bx, 1.5, 1e-12);
    EXPECT_NEAR(by, -2, 1e-12);
    // The determinant is 1*4 - 2*2 = 0, so there is no inverse: the call returns 1 and hands back
    // the input point.
    GEO_TRANSFORM_2D s{0, {1, 2, 0, 0, 1}, {2, 4, 0, 0, 1}};
    EXPECT_EQ(s.GEO_InverseTransform2D(3, 4, &bx, &by), 1);
    EXPECT_EQ(bx, 3);
    EXPECT_EQ(by, 4);
    EXPECT_EQ(t.GEO_InverseTransform2D(x, y, nullptr, nullptr), 0);
}

TEST(GeoTransform, BilinearRoundTrip)
{
    // Kind 4 also uses the x*y factor: the point (1, 2) gives x = 1 + 0.2 + 0.02 + 5 = 6.22.
    GEO_TRANSFORM_2D t{4, {1.0, 0.1, 0.01, 5, 1}, {0.2, 1.0, 0.02, -3, 1}};
    double pts[][2] = {{1, 2}, {3, 0.5}, {0, 0}, {4, 4}};
    for (auto& p : pts) {
        double x, y, bx = 0, by = 0;
        t.GEO_Transform2D(p[0], p[1], &x, &y);
        EXPECT_DOUBLE_EQ(x, p[0] + 0.1 * p[1] + 0.01 * p[0] * p[1] + 5);
        ASSERT_EQ(t.GEO_InverseTransform2D(x, y, &bx, &by), 0);
        EXPECT_NEAR(bx, p[0], 1e-9);
        EXPECT_NEAR(by, p[1], 1e-9);
    }
    // Kind 4 with no cross terms inverts as the linear form.
    GEO_TRANSFORM_2D l{4, {2, 0, 0, 0, 1}, {0, 2, 0, 0, 1}};
    double bx, by;
    // With both x*y factors at 0 the equation for the inverse loses its quadratic term, which must
    // not end up as a divisor.
    ASSERT_EQ(l.GEO_InverseTransform2D(4, 6, &bx, &by), 0);
    EXPECT_DOUBLE_EQ(bx, 2);
    EXPECT_DOUBLE_EQ(by, 3);
}

// ---- hashes ----------------------------------------------------------------------------

TEST(GeoHash, KnownValues)
{
    DXY zero{0, 0};
    EXPECT_EQ(GEO_HashDXY(zero), 0u);
    DXYZ one{1.0, 0, 0};
    // The hash is 256 times the sum of shifted 16-bit words plus the sum of the bytes. 1.0 is
    // stored as six zero bytes, then F0 and 3F, so word 3 reads 0x3FF0 and enters unshifted.
    EXPECT_EQ(GEO_HashDXYZ(24, reinterpret_cast<const unsigned char*>(&one)), 256u * 0x3FF0u + 0x3Fu + 0xF0u);
    DXY y1{0, 1.0};  // word 7 holds 0x3FF0 and is shifted by 7
    EXPECT_EQ(GEO_HashDXY(y1), 256u * (0x3FF0u << 7) + 0x3Fu + 0xF0u);
    const unsigned char odd[3] = {1, 2, 3};  // last byte only in the byte sum
    // Bytes 1 and 2 form the word 0x0201 and all three bytes add up to 6: 256 * 513 + 6 = 131334.
    EXPECT_EQ(GEO_HashDXYZ(3, odd), 256u * 0x0201u + 6u);
    DXYZ z1{0, 0, 1.0};  // word 11 (shift 2)
    EXPECT_EQ(GEO_HashDXYZ(24, reinterpret_cast<const unsigned char*>(&z1)), 256u * (0x3FF0u << 2) + 0x3Fu + 0xF0u);
}

// ---- degenerate input on a trapping thread ---------------------------------------------

TEST(GeoDegenerate, NaNAndZeroLengthNeverTrap)
{
    DWORD code = fptrap::RunTrapping([] {
        double x = 0, y = 0, a = 0, b = 0, c = 0, d = 0;
        EXPECT_EQ(GEO_Azimuth(kNaN, 0, 1, 1), 0.0);
        EXPECT_EQ(GEO_Azimuth(2, 2, 2, 2), 0.0);
        EXPECT_EQ(GEO_ProjectPointOnLine(kNaN, 0, 1, 1, 0, 0, &x, &y), -1);
        EXPECT_EQ(GEO_ProjectPointOnLine(0, 0, 0, 0, 0, 0, &x, &y), -1);
        EXPECT_EQ(GEO_PointLineOffset(0, 0, 0, 0, 1, 1, &x, &y, &a, &b, &c), -1);
        EXPECT_EQ(GEO_PointLineOffset(0, 0, 1, 1, kNaN, 1, &x, &y, &a, &b, &c), -1);
        EXPECT_EQ(GEO_PointOnSegment(0, 0, 1, 1, kNaN, kNaN), 0);
        EXPECT_EQ(GEO_IntersectLinesByAngle(0, 0, kNaN, 1, 1, 0, &x, &y), 0);
        EXPECT_EQ(GEO_BoxesOverlap(kNaN, 0, 1, 1, 0, 0, 1, 1), 0);
        EXPECT_EQ(GEO_LineIntersection(0, 0, 1, 1, kNaN, 0, 1, 0, &x, &y), 0);
        EXPECT_EQ(GEO_LineIntersection(0, 0, 0, 0, 1, 0, 1, 1, &x, &y), 0);
        const double s1[4] = {0, 0, kNaN, 1}, s2[4] = {0, 1, 1, 0}, s0[4] = {1, 1, 1, 1};
        EXPECT_EQ(GEO_IntersectSegments(s1, s2, &x, &y), 0);
        EXPECT_EQ(GEO_SegmentsOverlap(s1, s2), 0);
        EXPECT_EQ(GEO_SegmentsOverlap(s0, s0), 0);
        a = kNaN;
        EXPECT_EQ(GEO_ClipSegmentToBox(&a, &b, &c, &d, 0, 0, 1, 1), 0);
        // A segment shrunk to a point is judged by its position: (5, 5) is outside the unit box
        // and gives 0, (0.5, 0.5) gives 1.
        a = b = c = d = 5;
        EXPECT_EQ(GEO_ClipSegmentToBox(&a, &b, &c, &d, 0, 0, 1, 1), 0);
        a = b = c = d = 0.5;
        EXPECT_EQ(GEO_ClipSegmentToBox(&a, &b, &c, &d, 0, 0, 1, 1), 1);
        GEO_SEGMENT seg;
        EXPECT_EQ(GEO_PrepareSegment(&seg, kNaN, 0, 1, 1), 1);
        // The refused call before this one leaves no usable segment, so seg is prepared again
        // before the crossing test.
        EXPECT_EQ(GEO_PrepareSegment(&seg, 0, 0, 1, 1), 0);
        EXPECT_EQ(GEO_CrossPreparedSegment(&seg, kNaN, 0, 1, 0, &x, &y), 0);
        EXPECT_EQ(GEO_IntersectCircles(0, 0, 1, kNaN, 0, 1, &x, &y, &a, &b), -1);
        EXPECT_EQ(GEO_IntersectCircles(0, 0, 0, 0, 0, 0, &x, &y, &a, &b), -1);
        // A first radius of 0 is accepted here: the point (0, 0) lies on the circle of radius 3
        // around (3, 0). With both radii 0, as above, the result is -1.
        EXPECT_EQ(GEO_IntersectCircles(0, 0, 0, 3, 0, 3, &x, &y, &a, &b), 1);
        EXPECT_EQ(GEO_IntersectLineCircle(0, 0, 1, kNaN, 0, 1, 1, &x, &y, &a, &b), -1);
        EXPECT_EQ(GEO_IntersectRayCircle(0, 0, 1, 0, 0, kNaN, 0, &x, &y, &a, &b), -1);
        const double PX[] = {0, kNaN, 1}, PY[] = {0, 1, 1};
        EXPECT_EQ(GEO_PolygonArea(PX, PY, 3), 0.0);
        EXPECT_EQ(GEO_PolygonCentroid(PX, PY, 3, &x, &y), 0);
        EXPECT_EQ(GEO_PointInPolygon(PX, PY, 3, 0.5, 0.9), 1);
        // Here the polygon is sound and the query point is NaN; it counts as outside.
        EXPECT_EQ(GEO_PointInPolygon(PY, PY, 3, kNaN, 0.5), 1);
        EXPECT_EQ(GEO_PointInPolygon(PX, PY, 0, 0, 0), 1);
        GEO_BoundingBox(PX, PY, 3, &a, &b, &c, &d);
        // The NaN coordinate is passed over, so the x range comes from the other two vertices, 0
        // and 1.
        EXPECT_EQ(a, 0);
        EXPECT_EQ(c, 1);
        const GEO_BOX box{0, 0, 1, 1};
        EXPECT_EQ(GEO_PolygonVersusBox(&box, 3, PX, PY), 0);
        EXPECT_EQ(GEO_PolygonVersusBox(&box, 0, PX, PY), 0);
        int i, j;
        EXPECT_EQ(GEO_FindSelfCrossings(PX, PY, 3, &i, &j), 0);
        const double Same[] = {2, 2, 2, 2};
        EXPECT_EQ(GEO_FindSelfCrossings(Same, Same, 4, &i, &j), 0);
        EXPECT_EQ(GEO_FindSelfCrossings(Same, Same, 3, &i, &j), 0);
        EXPECT_TRUE(std::isnan(GEO_RoundDecimals(kNaN, 2)));
        EXPECT_TRUE(std::isnan(GEO_DmsToDegrees(kNaN)));
        // Infinity passes through as infinity instead of being split into minutes and seconds.
        EXPECT_TRUE(std::isinf(GEO_DmsToDegrees(HUGE_VAL)));
        GEO_TRANSFORM_2D t{0, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}};
        EXPECT_EQ(t.GEO_InverseTransform2D(1, 2, &x, &y), 1);
        GEO_TRANSFORM_2D bl{4, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}};
        EXPECT_EQ(bl.GEO_InverseTransform2D(1, 2, &x, &y), 1);
        EXPECT_EQ(t.GEO_InverseTransform2D(kNaN, 2, &x, &y), 1);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}

TEST(GeoDegenerate, TrapHelperReallyTraps)
{
    // volatile makes the division happen at run time; a constant one could be worked out by the
    // compiler and never trap.
    volatile double zero = 0.0;
    DWORD code = fptrap::RunTrapping([&] {
        volatile double r = 1.0 / zero;
        (void)r;
    });
    // 0xC000008E is the Windows exception code for a floating-point division by zero. This test
    // gives meaning to the zero codes expected elsewhere, since it shows that a trap does get
    // reported.
    EXPECT_EQ(code, 0xC000008Eu);
    volatile double nan = kNaN;
    code = fptrap::RunTrapping([&] {
        volatile bool r = nan < 1.0;
        (void)r;
    });
    EXPECT_NE(code, 0u);  // an ordered comparison with NaN traps: the reason for the NaN checks
}
