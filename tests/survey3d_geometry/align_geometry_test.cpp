// Alignment geometry against independent references: the unit clothoid against numerically
// integrated Fresnel integrals, circular curves in closed form, clothoid alignments by
// integrating their curvature; station and offset of points around every kind of element;
// degenerate chains.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "survey3d/align_geometry.h"
#include "survey3d_geometry/align_chains.h"
#include "survey3d_geometry/align_reference.h"
#include "survey3d_geometry/fp_trap.h"

namespace {

const double kPi = 3.14159265358979323846;

using align_chains::Chain;
using align_chains::Realistic;
using align_chains::RealisticCases;

void ExpectNear(double x, double y, double ex, double ey, double tol, const std::string& what)
{
    EXPECT_NEAR(x, ex, tol) << what << " X";
    EXPECT_NEAR(y, ey, tol) << what << " Y";
}

// Smallest angle between two azimuths, 0 to pi, however many full turns separate them: 0.1 against
// 2 pi - 0.1 first gives 2 pi - 0.2, which is above pi and folds to 0.2. A plain difference would
// fail where just one side wraps.
double AzDiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return d > kPi ? 2 * kPi - d : d;
}

}  // namespace

TEST(UnitClothoid, MatchesIntegratedFresnelIntegralsAtEveryTermBoundary)
{
    // Every boundary of the term table, just below and at it, and points across the range.
    const int boundaries[] = {4, 16, 33, 53, 55, 56, 78, 80, 81, 103, 104, 105, 127, 130, 131, 151, 175, 179, 180, 198, 219};
    std::vector<double> ls = {1e-6, 0.001, 0.01, 0.5, 1.0, 1.5, 2.0, 2.19, 2.2, 2.5};
    // Boundaries are in hundredths: 55 gives 0.55, 0.55 - 1e-9 and 0.555, so both sides of a
    // switch and the switch itself are sampled.
    for (int b : boundaries) {
        ls.push_back(b / 100.0);
        ls.push_back(b / 100.0 - 1e-9);
        ls.push_back(b / 100.0 + 0.005);
    }
    for (double l : ls) {
        double x, y, c, s;
        ALIGN_UnitClothoid(l, &x, &y);
        ref::Fresnel(l, &c, &s);
        EXPECT_NEAR(x, c, 1e-12 * std::fabs(c)) << "l = " << l;
        // The bound scales with the value: at l = 1e-6, s is about l^3 / 6 = 1.7e-19, and a fixed
        // 1e-12 would accept even 0. The 1e-300 keeps the bound above zero should s vanish.
        EXPECT_NEAR(y, s, 1e-12 * std::fabs(s) + 1e-300) << "l = " << l;
    }
    double x, y;
    ALIGN_UnitClothoid(0.0, &x, &y);
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(0.0, y);
}

TEST(UnitClothoid, TermCountsFollowTheTable)
{
    // The counts do not rise steadily: 5 terms at 0.54, 4 at 0.55 and 5 again at 0.56. Pairs such
    // as 0.1599 and 0.16 pin the place of a switch.
    const struct {
        double l;
        int terms;
    } cases[] = {{0.0349, 1}, {0.04, 2}, {0.1599, 2}, {0.16, 3}, {0.54, 5}, {0.55, 4}, {0.56, 5},
                 {0.80, 5},   {1.03, 7}, {1.04, 6},  {1.30, 7}, {1.79, 9}, {2.19, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(c.terms, ALIGN_ClothoidTerms(c.l)) << c.l;
}

TEST(ClothoidBlock, SeriesValuesAgreeWithTheirDefinitions)
{
    // A = 100, R = 200: L = 50, tau = 0.125.
    ALIGN_CLOTHOID_BLOCK b;
    double tau, TL;
    ALIGN_ClothoidBlock(100, 200, kPi / 3, &b, &tau, &TL);
    double c, s;
    // The unit clothoid is entered at L / A = 50 / 100 = 0.5, and its results are scaled back by
    // A.
    ref::Fresnel(0.5, &c, &s);
    EXPECT_DOUBLE_EQ(50.0, b.L);
    EXPECT_DOUBLE_EQ(0.125, tau);
    EXPECT_NEAR(100 * c, b.X, 1e-10);
    EXPECT_NEAR(100 * s, b.Y, 1e-10);
    // The expected values follow from the end point and its tangent angle tau: dR is what remains
    // of Y after the arc's rise 200 (1 - cos tau), XM is the distance along the tangent to the
    // arc's centre, and TL is where the end tangent cuts the starting one.
    EXPECT_NEAR(b.Y - 200 * (1 - std::cos(0.125)), b.dR, 1e-10);
    EXPECT_NEAR(b.X - 200 * std::sin(0.125), b.XM, 1e-10);
    EXPECT_NEAR(b.X - b.Y / std::tan(0.125), TL, 1e-10);
    EXPECT_NEAR(std::tan(kPi / 6) * (200 + b.dR), b.W, 1e-10);
}

TEST(Alignment, WorkedCircularCurve)
{
    Chain c;
    // The turn is a right angle, so the tangent length is 20 tan(pi / 4) = 20: the curve begins at
    // (80, 0), ends at (100, 20) and is 10 pi long. The last IP then lies at station 80 + 31.42 +
    // 80 = 191.42, not 200. A result of -1 means that no element failed.
    ASSERT_EQ(-1, c.Make({{0, 0, 0, 0, 0}, {100, 0, 0, 20, 0}, {100, 100, 0, 0, 0}}));
    const ALIGN_ELEMENT& e = c.a().elements[1];
    EXPECT_EQ(-2, e.kind);
    EXPECT_NEAR(kPi / 2, e.IA, 1e-15);
    ExpectNear(e.px[1], e.py[1], 80, 0, 1e-12, "BC");
    ExpectNear(e.px[2], e.py[2], 100, 20, 1e-12, "EC");
    EXPECT_NEAR(80, e.s[1], 1e-12);
    EXPECT_NEAR(80 + 10 * kPi, e.s[2], 1e-12);
    EXPECT_NEAR(80 + 10 * kPi + 80, c.a().elements[2].s[0], 1e-12);
    EXPECT_NEAR(20 * (std::sqrt(2.0) - 1), e.cl[0].E, 1e-12);

    double x, y, az;
    ASSERT_EQ(0, ALIGN_PointAtStation(&c.a(), 0, nullptr, 80 + 5 * kPi, &x, &y, &az));
    ExpectNear(x, y, 80 + 20 * std::sin(kPi / 4), 20 - 20 * std::cos(kPi / 4), 1e-9, "arc middle");
    EXPECT_NEAR(kPi / 4, az, 1e-12);

    double w, fx, fy, st;
    // Azimuths turn from +X towards +Y, so for travel along +X a negative Y lies on the left. The
    // offset comes back as a positive width and the side as the return value.
    EXPECT_EQ(ALIGN_LEFT, ALIGN_FindStationOffset(50, -10, &c.a(), &w, &fx, &fy, &st));
    ExpectNear(fx, fy, 50, 0, 1e-12, "foot");
    EXPECT_NEAR(50, st, 1e-12);
    EXPECT_NEAR(10, w, 1e-12);
    EXPECT_NE(ALIGN_NO_FOOT, ALIGN_FindStationOffset(100, 50, &c.a(), &w, &fx, &fy, &st));
    EXPECT_NEAR(80 + 10 * kPi + 30, st, 1e-9);
    EXPECT_NEAR(0, w, 1e-9);
    // The centre of the arc has the start of the arc as its foot.
    ALIGN_FindStationOffset(80, 20, &c.a(), &w, &fx, &fy, &st);
    EXPECT_NEAR(20, w, 1e-9);
    EXPECT_NEAR(80, st, 1e-9);
}

TEST(Alignment, TwoIpsMakeOneStraightAndKeyStationsSnap)
{
    Chain c;
    ASSERT_EQ(-1, c.Make({{10, 20, 0, 0, 0}, {40, 60, 0, 0, 0}}, 100.0));
    EXPECT_EQ(0x3f, c.a().flags);
    EXPECT_NEAR(150.0, c.a().elements[1].s[0], 1e-12);
    double x, y, az;
    ALIGN_PointAtStation(&c.a(), 0, nullptr, 125.0, &x, &y, &az);
    ExpectNear(x, y, 25, 40, 1e-12, "middle");
    EXPECT_NEAR(std::atan2(40.0, 30.0), az, 1e-15);
    // 4e-7 short of the end, plain interpolation would give X = 40 - 2.4e-7; the exact comparisons
    // pass only if the station snaps to the key point.
    ALIGN_PointAtStation(&c.a(), 0, nullptr, 150.0 - 4e-7, &x, &y, &az);
    EXPECT_EQ(40.0, x);
    EXPECT_EQ(60.0, y);
    // Before the start and after the end the line goes on straight.
    ALIGN_PointAtStation(&c.a(), 0, nullptr, 90.0, &x, &y, &az);
    ExpectNear(x, y, 10 - 6, 20 - 8, 1e-12, "before");
    ALIGN_PointAtStation(&c.a(), 0, nullptr, 160.0, &x, &y, &az);
    ExpectNear(x, y, 46, 68, 1e-12, "after");
}

TEST(Alignment, ClothoidCurvesMatchIntegratedCurvature)
{
    for (const Realistic& rc : RealisticCases()) {
        SCOPED_TRACE(rc.name);
        Chain c;
        ASSERT_EQ(-1, c.Make(rc.ips, 1000.0));
        ref::Alignment r = ref::Build(rc.ips, 1000.0);
        const ALIGN_RECORD& a = c.a();
        for (size_t i = 1; i + 1 < rc.ips.size(); ++i) {
            const ALIGN_ELEMENT& e = a.elements[(INT_PTR)i];
            const ref::KeyPoints& k = r.keys[i];
            if (ALIGN_Kind(e) != ALIGN_CLOTHOID)
                continue;
            ExpectNear(e.px[0], e.py[0], k.ka1x, k.ka1y, 1e-4, "KA1");
            ExpectNear(e.px[1], e.py[1], k.ke1x, k.ke1y, 1e-4, "KE1");
            ExpectNear(e.px[2], e.py[2], k.ke2x, k.ke2y, 1e-4, "KE2");
            ExpectNear(e.px[3], e.py[3], k.ka2x, k.ka2y, 1e-4, "KA2");
            EXPECT_NEAR(k.s1, e.s[0], 1e-4);
            EXPECT_NEAR(k.s2, e.s[1], 1e-4);
            EXPECT_NEAR(k.s3, e.s[2], 1e-4);
            EXPECT_NEAR(k.s4, e.s[3], 1e-4);
        }
        // Points along the whole line, with and without the hint.
        const double end = r.EndStation();
        // One hint variable serves the stations in rising order, so a hint left from the previous
        // part is tried at each change of part.
        int hint = 1;
        for (double s = 1000.0; s <= end; s += (end - 1000.0) / 397.0) {
            double x, y, az, rx, ry, rh;
            ASSERT_EQ(0, ALIGN_PointAtStation(&a, 1, &hint, s, &x, &y, &az));
            r.PointAt(s, &rx, &ry, &rh);
            ExpectNear(x, y, rx, ry, 1e-4, "station " + std::to_string(s));
            EXPECT_LT(AzDiff(az, rh), 1e-7) << s;
            double x2, y2, az2;
            ALIGN_PointAtStation(&a, 0, nullptr, s, &x2, &y2, &az2);
            // Compared exactly: a hint may shorten the search but must lead to the same part and
            // the same arithmetic.
            EXPECT_EQ(x, x2);
            EXPECT_EQ(y, y2);
        }
        // The last station of the alignment is the reference's end.
        EXPECT_NEAR(end, a.elements[a.elements.GetSize() - 1].s[0], 1e-4);
    }
}

// Goes from the reference to the program and back: a point is placed at a known station and offset
// from the reference line, and the program must recover both, name the side and give a foot that
// its own station lookup reproduces.
TEST(Alignment, StationOffsetOfPointsBesideEveryElementKind)
{
    for (const Realistic& rc : RealisticCases()) {
        SCOPED_TRACE(rc.name);
        Chain c;
        ASSERT_EQ(-1, c.Make(rc.ips, 0.0));
        ref::Alignment r = ref::Build(rc.ips, 0.0);
        const double end = r.EndStation();
        // Stations in every piece (straights, clothoids, arcs), offsets on both sides and on it.
        for (const ref::Piece& p : r.pieces) {
            for (double f : {0.1, 0.5, 0.9}) {
                double s = p.s0 + f * p.length;
                double rx, ry, rh;
                r.PointAt(s, &rx, &ry, &rh);
                // The largest offset, 7.5, is well under the smallest radius in the cases, 50, so
                // no point passes the centre of curvature and s stays its foot.
                for (double w : {-7.5, -0.3, 0.0, 0.3, 7.5}) {
                    // w > 0: to the right of the direction of travel.
                    double px = rx + w * std::cos(rh + kPi / 2), py = ry + w * std::sin(rh + kPi / 2);
                    double off, fx, fy, st;
                    int side = ALIGN_FindStationOffset(px, py, &c.a(), &off, &fx, &fy, &st);
                    ASSERT_NE(ALIGN_NO_FOOT, side) << "piece " << p.kind << " s " << s << " w " << w;
                    EXPECT_NEAR(s, st, 1e-4) << "piece " << p.kind << " w " << w;
                    EXPECT_NEAR(std::fabs(w), off, 1e-4);
                    // Only w = 0 falls between these two checks: rounding may put such a point on
                    // either side, so its side is left open.
                    if (w > 0.01) {
                        EXPECT_EQ(ALIGN_RIGHT, side);
                    }
                    if (w < -0.01) {
                        EXPECT_EQ(ALIGN_LEFT, side);
                    }
                    // The foot is the point at its station.
                    double qx, qy, qa;
                    ALIGN_PointAtStation(&c.a(), 0, nullptr, st, &qx, &qy, &qa);
                    ExpectNear(qx, qy, fx, fy, 1e-4, "foot by station");
                }
            }
        }
        // Before the start and after the end there is no foot (construct_align says how the
        // GUI form tells it).
        double off, fx, fy, st;
        const ALIGN_ELEMENT& e0 = c.a().elements[0];
        double bx = e0.ipX - 5 * std::cos(e0.outAzimuth), by = e0.ipY - 5 * std::sin(e0.outAzimuth);
        if (ALIGN_FindStationOffset(bx, by, &c.a(), &off, &fx, &fy, &st) != ALIGN_NO_FOOT) {
            // Only a part that turns back past the start can lie beside it, never the first straight.
            EXPECT_GT(off, 5.0);
            EXPECT_GT(st, 1.0);
        }
        const ALIGN_ELEMENT& en = c.a().elements[c.a().elements.GetSize() - 1];
        double ax, ay, aa;
        // Stations beyond the end continue straight, so this point should be 5 past the last IP.
        // The distance check below confirms it, since a misplaced point could also have no foot.
        ALIGN_PointAtStation(&c.a(), 0, nullptr, end + 5, &ax, &ay, &aa);
        EXPECT_EQ(ALIGN_NO_FOOT, ALIGN_FindStationOffset(ax, ay, &c.a(), &off, &fx, &fy, &st));
        EXPECT_NEAR(5, std::hypot(ax - en.ipX, ay - en.ipY), 1e-6);
    }
}

TEST(Alignment, BoxedSearchEqualsThePlainWalkOnRandomPoints)
{
    // The part boxes only skip parts: every answer equals the walk over all parts.
    Chain c;
    // Case 7 is the chain with clothoids, an arc and an angle point; its IPs span 1000 to 3300 in
    // X and 2000 to 3300 in Y, and the random points cover that with a margin of 100.
    std::vector<ref::Ip> ips = RealisticCases()[7].ips;
    ASSERT_EQ(-1, c.Make(ips));
    Chain plain;
    ASSERT_EQ(-1, plain.Make(ips));
    // Both chains hold the same IPs; without boxes and with boxedElements at -1 the second one is
    // searched part by part, so a difference can only come from the boxes.
    plain.a().partBoxes.RemoveAll();
    plain.a().boxedElements = -1;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ux(900, 3400), uy(1900, 3400);
    for (int k = 0; k < 20000; ++k) {
        double px = ux(rng), py = uy(rng);
        double o1 = 0, x1 = 0, y1 = 0, s1 = 0, o2 = 0, x2 = 0, y2 = 0, s2 = 0;
        int a = ALIGN_FindStationOffset(px, py, &c.a(), &o1, &x1, &y1, &s1);
        int b = ALIGN_FindStationOffset(px, py, &plain.a(), &o2, &x2, &y2, &s2);
        ASSERT_EQ(b, a) << px << "," << py;
        if (a != ALIGN_NO_FOOT) {
            ASSERT_EQ(o2, o1);
            ASSERT_EQ(s2, s1);
            ASSERT_EQ(x2, x1);
        }
    }
}

TEST(Alignment, OverlappingTangentsGiveAStraightOfLengthZero)
{
    // Two curves whose tangents overlap on the short leg between them.
    Chain c;
    // The short leg (30, 40) is 50 long. The first curve needs 100 tan(26.57 deg) = 50 of it and
    // the second 100 tan(18.43 deg) = 33.33, so the straight between them comes out at -33.33, yet
    // the stations must not run backwards.
    ASSERT_EQ(-1, c.Make({{0, 0, 0, 0, 0}, {200, 0, 0, 100, 0}, {230, 40, 0, 100, 0}, {230, 300, 0, 0, 0}}));
    const ALIGN_ELEMENT& e1 = c.a().elements[1];
    const ALIGN_ELEMENT& e2 = c.a().elements[2];
    EXPECT_LT(e1.outLength - e1.cl[1].T - e2.cl[0].T, 0.0);
    EXPECT_EQ(e1.s[2], e2.s[1]) << "the next curve starts where the previous ended";
}

TEST(Alignment, DegenerateChainsGiveResultCodesWithoutTrapsOrHangs)
{
    const double arcsec = 4.84813681109536e-6;
    // The two too-large cases weigh the turn of the clothoids, A^2 / (2 R^2) each, against the
    // room for it: A = 40 on R = 50 gives 0.32 twice, or 0.64, against a deflection of atan(0.3) =
    // 0.29, and A = 200 on R = 50 gives 8, which is beyond pi.
    const struct {
        const char* name;
        std::vector<ref::Ip> ips;
        int failing;  // first failing element, -1 none
        int code;     // its code
    } cases[] = {
        {"collinear IPs with a curve", {{0, 0, 0, 0, 0}, {100, 0, 0, 50, 0}, {200, 0, 0, 0, 0}}, 1, ALIGN_COLLINEAR},
        {"collinear IPs without a curve", {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {200, 0, 0, 0, 0}}, -1, 0},
        {"deflection below an arc-second",
         {{0, 0, 0, 0, 0}, {100, 0, 0, 50, 0}, {200, 100 * std::tan(arcsec / 2), 0, 0, 0}}, 1, ALIGN_NO_DEFLECTION},
        {"deflection of pi (turning back)", {{0, 0, 0, 0, 0}, {100, 0, 40, 50, 40}, {0, 1e-7, 0, 0, 0}}, 1,
         ALIGN_NO_DEFLECTION},
        {"clothoids longer than the deflection", {{0, 0, 0, 0, 0}, {100, 0, 40, 50, 40}, {200, 30, 0, 0, 0}}, 1,
         ALIGN_CURVE_TOO_LARGE},
        {"clothoids beyond pi", {{0, 0, 0, 0, 0}, {100, 0, 200, 50, 0}, {100, 100, 0, 0, 0}}, 1, ALIGN_CURVE_TOO_LARGE},
        {"coincident IPs", {{0, 0, 0, 0, 0}, {0, 0, 0, 50, 0}, {100, 0, 0, 0, 0}}, 1, ALIGN_COLLINEAR},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Chain c;
        // No case expects 0, so a computation cut short before the assignment also fails the
        // comparison below.
        int first = 0;
        DWORD trap = fptrap::RunTrapping([&] { first = c.Make(cs.ips); });
        EXPECT_EQ(0u, trap) << "computing";
        EXPECT_EQ(cs.failing, first);
        if (cs.failing >= 0) {
            ALIGN_RECORD& a = c.a();
            // Make reports just the index of the element, so it is computed once more to read its
            // code.
            EXPECT_EQ(cs.code, ALIGN_ComputeElementOf(&a, cs.failing));
        }
        // Queries on the result stay finite.
        for (double s = -50; s < 400; s += 7.3) {
            double x = 0, y = 0, az = 0;
            trap = fptrap::RunTrapping([&] { ALIGN_PointAtStation(&c.a(), 0, nullptr, s, &x, &y, &az); });
            EXPECT_EQ(0u, trap) << "point at " << s;
            EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(az)) << s;
            trap = fptrap::RunTrapping([&] {
                double o, fx, fy, st;
                ALIGN_FindStationOffset(x + 1, y - 2, &c.a(), &o, &fx, &fy, &st);
            });
            EXPECT_EQ(0u, trap) << "station and offset at " << s;
        }
    }
}

TEST(Alignment, OneClothoidTooLongForTheDeflectionRaisesTheRadiusQuickly)
{
    // A = 100 on R = 40 at a deflection of 0.01: the arc stays negative until R = 707.1; stepping
    // by 1e-6 would take 6.7e8 passes.
    const double IA = 0.01;
    Chain c;
    DWORD start = GetTickCount();
    int first = 0;
    DWORD trap = fptrap::RunTrapping([&] {
        first = c.Make({{0, 0, 0, 0, 0}, {1000, 0, 100, 40, 0}, {1000 + 1000 * std::cos(IA), 1000 * std::sin(IA), 0, 0, 0}});
    });
    EXPECT_EQ(0u, trap);
    EXPECT_EQ(-1, first);
    EXPECT_LT(GetTickCount() - start, 2000u);
    const ALIGN_ELEMENT& e = c.a().elements[1];
    // The clothoid alone turns A^2 / (2 R^2), which is 3.125 at R = 40. It fits into IA = 0.01
    // from R = sqrt(10000 / 0.02) = 707.107 upwards, where the arc length reaches zero.
    const double limit = std::sqrt(100.0 * 100.0 / (2 * IA));
    EXPECT_GE(e.R, limit - 1e-9);
    EXPECT_LT(e.R, limit + 2e-6);
    // A rise by whole steps leaves a remainder of 0, which rounding could turn into almost 1e-6.
    // Adding 1e-9 before fmod moves it away from that edge, so the expected remainder is 1e-9.
    EXPECT_NEAR(std::fmod(e.R - 40.0 + 1e-9, 1e-6), 1e-9, 1e-8) << "raised in whole steps of 1e-6";
    EXPECT_GE(e.arcLength, 0.0);
    EXPECT_GE(e.s[2], e.s[1]);
}

TEST(Alignment, ClothoidPairHasNoArc)
{
    // Two ways to a curve without an arc: R = 0 leaves the radius to the program, and the other
    // value is within 5e-7 of the radius at which both clothoids use up the whole deflection. Each
    // turns A^2 / (2 R^2), so A^2 / R^2 = atan2(250, 300) = 0.6947 and R = 143.97.
    for (double R : {0.0, std::sqrt(2 * 120.0 * 120.0 / (2 * std::atan2(250.0, 300.0))) + 5e-7}) {
        Chain c;
        ASSERT_EQ(-1, c.Make({{0, 0, 0, 0, 0}, {400, 0, 120, R, 120}, {700, 250, 0, 0, 0}}));
        const ALIGN_ELEMENT& e = c.a().elements[1];
        EXPECT_EQ(1, e.clothoidPair);
        EXPECT_EQ(0.0, e.arcLength);
        EXPECT_EQ(e.s[1], e.s[2]);
        EXPECT_EQ(e.px[1], e.px[2]);
        EXPECT_NEAR(std::sqrt(120.0 * 120.0 / std::atan2(250.0, 300.0)), e.R, 1e-6);
    }
}

TEST(Alignment, AngleAzimuthIsTheBisectorAndRecordsAllocate)
{
    Chain c;
    ASSERT_EQ(-1, c.Make({{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 100, 0, 0, 0}}));
    const ALIGN_ELEMENT& e = c.a().elements[1];
    EXPECT_EQ(-1, e.kind);
    // The bisector of the legs (0 and pi/2), turned to the side of the test point rule.
    EXPECT_TRUE(AzDiff(e.az[0], kPi / 4) < 1e-12 || AzDiff(e.az[0], kPi / 4 + kPi) < 1e-12) << e.az[0];
    // A free slot is reused; otherwise the array grows.
    c.a().flags = 0;
    EXPECT_EQ(0, ALIGN_AllocRecord(&c.set));
    // Slot 0 counts as free while its flags are 0; marking it used again leaves no free slot, so
    // the next call appends record 1.
    c.a().flags = ALIGN_IN_USE;
    EXPECT_EQ(1, ALIGN_AllocRecord(&c.set));
    EXPECT_EQ(2, c.set.alignments.GetSize());
}

TEST(Alignment, ExtentWidensButNeverNarrows)
{
    Chain c;
    ASSERT_EQ(-1, c.Make({{0, 0, 0, 0, 0}, {100, 0, 0, 20, 0}, {100, 100, 0, 0, 0}}));
    // Inverted limits let the first call set all four; the second call starts with -5 and 500,
    // already outside 0 to 100, which must survive.
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    ALIGN_GetExtent(&c.set, &xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(0.0, xmin);   // drawing x = Y
    EXPECT_EQ(0.0, ymin);
    EXPECT_EQ(100.0, xmax);
    EXPECT_EQ(100.0, ymax);
    xmin = -5, ymax = 500;
    ALIGN_GetExtent(&c.set, &xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(-5.0, xmin);
    EXPECT_EQ(500.0, ymax);
}
