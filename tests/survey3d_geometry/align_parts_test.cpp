// Alignments given part by part: clothoids between any two curvatures (eggs, curvature growing or
// falling, through an inflection) against the heading integrated here; station and offset
// beside them, at their joints and beyond the ends; the angle point of an IP chain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "survey3d/align_geometry.h"
#include "survey3d_geometry/align_chains.h"
#include "survey3d_geometry/align_reference.h"
#include "survey3d_geometry/element_chain.h"

namespace {

const double kPi = 3.14159265358979323846;

double AzDiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return d > kPi ? 2 * kPi - d : d;
}

using align_chains::Part;
using align_chains::PartsOf;
using align_chains::Record;

}  // namespace

TEST(ClothoidPart, FollowsTheIntegratedHeadingBetweenAnyTwoCurvatures)
{
    // k0 -> k1 over L = A^2 |k1 - k0|; positive curvature turns clockwise on the map.
    const struct {
        const char* name;
        double A, k0, k1;
    } cases[] = {
        {"egg R 140 -> R 160, A 200", 200, 1 / 140.0, 1 / 160.0},
        {"egg R 300 -> R 1000, A 100", 100, 1 / 300.0, 1 / 1000.0},
        {"egg tightening R 1000 -> R 300, A 100", 100, 1 / 1000.0, 1 / 300.0},
        {"egg counter-clockwise R 160 -> R 140", 200, -1 / 160.0, -1 / 140.0},
        {"through an inflection R 300 left -> R 500 right", 150, -1 / 300.0, 1 / 500.0},
        {"from the straight onto R 200, A 100", 100, 0.0, 1 / 200.0},
        {"long egg R 60 -> R 45, A 120 (a quarter turn)", 120, 1 / 60.0, 1 / 45.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double L = c.A * c.A * std::fabs(c.k1 - c.k0);
        const double x0 = -12345.678, y0 = 34567.891, h0 = 2.2;
        ALIGN_PART p = Part(ALIGN_PART_CLOTHOID, x0, y0, h0, 0, L, c.k0, c.k1);
        auto heading = [&](double t) { return h0 + c.k0 * t + (c.k1 - c.k0) * t * t / (2 * L); };
        for (double f : {0.0, 0.05, 0.25, 0.5, 0.77, 1.0}) {
            const double t = f * L;
            const double rx = x0 + chain::Integrate([&](double u) { return std::cos(heading(u)); }, 0, t);
            const double ry = y0 + chain::Integrate([&](double u) { return std::sin(heading(u)); }, 0, t);
            double x, y, az;
            ALIGN_PartPoint(p, t, &x, &y, &az);
            EXPECT_LE(std::hypot(x - rx, y - ry), 1e-9 * L) << "t " << t;
            EXPECT_LT(AzDiff(az, heading(t)), 1e-12) << "t " << t;
        }
        double ex, ey, eh;
        ALIGN_PartPoint(p, L, &ex, &ey, &eh);
        EXPECT_EQ(ex, p.ex);
        EXPECT_EQ(ey, p.ey);
        EXPECT_LT(AzDiff(p.eazimuth, heading(L)), 1e-12);
    }
}

TEST(ClothoidPart, StationAndOffsetBesideEveryPartOfAnEggChain)
{
    for (bool cw : {true, false}) {
        SCOPED_TRACE(cw ? "clockwise" : "counter-clockwise");
        const chain::Alignment r(-35000.25, 12000.5, 0.4, 250.0, chain::RoadChain(cw));
        Record rec;
        rec.Make(PartsOf(r));
        for (const chain::Placed& p : r.parts)
            for (double f : {0.0, 0.02, 0.5, 0.98}) {
                const double s = p.s0 + f * p.length;
                for (double w : {-25.0, -7.5, -0.01, 0.0, 0.01, 7.5, 25.0}) {
                    double px, py;
                    r.Beside(s, w, &px, &py);
                    double off, fx, fy, st;
                    int side = ALIGN_FindStationOffset(px, py, &rec.a(), &off, &fx, &fy, &st);
                    ASSERT_NE(ALIGN_NO_FOOT, side) << p.e.kind << " s " << s << " w " << w;
                    EXPECT_NEAR(s, st, 1e-7) << p.e.kind << " w " << w;
                    EXPECT_NEAR(std::fabs(w), off, 1e-7) << p.e.kind << " s " << s;
                    if (w != 0) {
                        EXPECT_EQ(w > 0 ? ALIGN_RIGHT : ALIGN_LEFT, side) << p.e.kind << " s " << s;
                    }
                    // The point at a station is the reference's, its azimuth the direction of travel.
                    double x, y, az, rx, ry, rh;
                    ALIGN_PointAtStation(&rec.a(), 0, nullptr, s, &x, &y, &az);
                    r.PointAt(s, &rx, &ry, &rh);
                    EXPECT_LT(std::hypot(x - rx, y - ry), 1e-7) << "s " << s;
                    EXPECT_LT(AzDiff(az, rh), 1e-9) << "s " << s;
                }
            }
        // The walk over the stations in order with the hint gives the same points.
        int hint = 0;
        for (double s = r.start; s <= r.End(); s += 3.3) {
            double x, y, az, x2, y2, az2;
            ALIGN_PointAtStation(&rec.a(), 1, &hint, s, &x, &y, &az);
            ALIGN_PointAtStation(&rec.a(), 0, nullptr, s, &x2, &y2, &az2);
            EXPECT_EQ(x2, x);
            EXPECT_EQ(y2, y);
        }
        // Before the start and beyond the end: along the end directions, no foot there.
        double x, y, az, off, fx, fy, st;
        ALIGN_PointAtStation(&rec.a(), 0, nullptr, r.start - 5, &x, &y, &az);
        EXPECT_NEAR(5, std::hypot(x - r.parts[0].x0, y - r.parts[0].y0), 1e-9);
        EXPECT_EQ(ALIGN_NO_FOOT, ALIGN_FindStationOffset(x, y, &rec.a(), &off, &fx, &fy, &st));
        double ex, ey, eh;
        r.PointAt(r.End(), &ex, &ey, &eh);
        ALIGN_PointAtStation(&rec.a(), 0, nullptr, r.End() + 5, &x, &y, &az);
        EXPECT_NEAR(ex + 5 * std::cos(eh), x, 1e-7);
        EXPECT_NEAR(ey + 5 * std::sin(eh), y, 1e-7);
        EXPECT_EQ(ALIGN_NO_FOOT, ALIGN_FindStationOffset(x, y, &rec.a(), &off, &fx, &fy, &st));
    }
}

TEST(ClothoidPart, PointsAbeamOfAJointGetAFootEvenWhereRoundingLeavesACorner)
{
    // A straight that ends 1 microradian off the direction of the arc after it (rounding of a
    // file's numbers): outside the bend a thin wedge lies beyond both parts' normals.
    const double R = 250;
    Record rec;
    rec.Make({Part(ALIGN_PART_STRAIGHT, 0, 0, 1e-6, 0, 100, 0, 0),
              Part(ALIGN_PART_ARC, 100, 1e-4, 0.0, 100, 60, 1 / R, 1 / R)});
    const ALIGN_PART& a = rec.a().parts[0];
    // On the right (w > 0) the straight's end normal and the arc's start normal open a wedge of
    // 40 micrometres at 40 m: points in it get the joint.
    for (double along : {-3.5e-5, -2e-5, -1e-6, -4e-7, 0.0, 4e-7, 1e-6}) {
        for (double w : {-40.0, -3.0, 3.0, 40.0}) {
            const double px = a.ex + along, py = a.ey + w;
            double off, fx, fy, st;
            int side = ALIGN_FindStationOffset(px, py, &rec.a(), &off, &fx, &fy, &st);
            ASSERT_NE(ALIGN_NO_FOOT, side) << "along " << along << " w " << w;
            EXPECT_NEAR(100.0, st, 1e-4) << "along " << along << " w " << w;
            EXPECT_NEAR(std::fabs(w), off, 2e-4);
            EXPECT_EQ(w > 0 ? ALIGN_RIGHT : ALIGN_LEFT, side);
        }
    }
}

TEST(ClothoidPart, ArcsOfMoreThanHalfATurnKeepTheirLength)
{
    for (double degrees : {179.0, 181.0, 270.0, 350.0}) {
        SCOPED_TRACE(degrees);
        const double R = 100, turn = degrees * kPi / 180;
        const chain::Alignment r(1000, 2000, 0.3, 0,
                                 {{'L', true, 0, 0, 0, 50}, {'C', true, R, 0, 0, R * turn}, {'L', true, 0, 0, 0, 50}});
        Record rec;
        rec.Make(PartsOf(r));
        // Closed form: the centre to the right of the first straight's end.
        const double bx = 1000 + 50 * std::cos(0.3), by = 2000 + 50 * std::sin(0.3);
        const double cx = bx + R * std::cos(0.3 + kPi / 2), cy = by + R * std::sin(0.3 + kPi / 2);
        for (double f : {0.25, 0.5, 0.75, 1.0}) {
            const double s = 50 + f * R * turn;
            const double a = 0.3 - kPi / 2 + f * turn;
            double x, y, az;
            ALIGN_PointAtStation(&rec.a(), 0, nullptr, s, &x, &y, &az);
            EXPECT_NEAR(cx + R * std::cos(a), x, 1e-9) << f;
            EXPECT_NEAR(cy + R * std::sin(a), y, 1e-9) << f;
            EXPECT_LT(AzDiff(az, 0.3 + f * turn), 1e-12);
            // A point inside the arc, on the radius through this station.
            double off, fx, fy, st;
            ASSERT_NE(ALIGN_NO_FOOT, ALIGN_FindStationOffset(cx + 60 * std::cos(a), cy + 60 * std::sin(a), &rec.a(),
                                                              &off, &fx, &fy, &st));
            if (f < 1.0) {
                EXPECT_NEAR(s, st, 1e-9);
                EXPECT_NEAR(40, off, 1e-9);
            }
        }
        EXPECT_NEAR(100 + R * turn, rec.a().parts[2].station + rec.a().parts[2].length, 1e-9);
    }
}

TEST(IpChain, TheAzimuthAtAnAnglePointIsTheDirectionOfTravel)
{
    ALIGN_SET set;
    ALIGN_InitSet(&set);
    const struct {
        const char* name;
        double x2, y2;     // the third IP after (0, 0) and (100, 0)
        double expected;   // halfway between the legs, the way the line runs
    } cases[] = {
        {"turning right by 90", 100, 100, kPi / 4},
        {"turning left by 90", 100, -100, -kPi / 4},
        {"nearly straight", 200, 1e-5, 0.5 * std::atan2(1e-5, 100)},
        {"turning back sharply", 0, 10, 0.5 * std::atan2(10, -100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INT_PTR k = ALIGN_AllocRecord(&set);
        ALIGN_ResetRecord(&set, k);
        ALIGN_AddIP(&set, k, "BP", 0, 0, 0, 0, 0);
        ALIGN_AddIP(&set, k, "P1", 100, 0, 0, 0, 0);
        ALIGN_AddIP(&set, k, "EP", c.x2, c.y2, 0, 0, 0);
        ALIGN_ComputeElements(&set, k);
        ALIGN_ComputeExtent(&set, k);
        const ALIGN_RECORD& a = set.alignments[k];
        EXPECT_LT(AzDiff(a.elements[1].az[0], c.expected), 1e-12) << a.elements[1].az[0];
        double x, y, az;
        ALIGN_PointAtStation(&a, 0, nullptr, 100, &x, &y, &az);
        EXPECT_NEAR(100, x, 1e-9);
        EXPECT_LT(AzDiff(az, c.expected), 1e-12);
        // Just before and after: the legs' own directions.
        ALIGN_PointAtStation(&a, 0, nullptr, 99, &x, &y, &az);
        EXPECT_LT(AzDiff(az, 0), 1e-12);
        // A point abeam of the angle point within a micrometre on the inside of the bend.
        if (c.x2 == 200) {
            for (double along : {-9e-7, 0.0, 9e-7}) {
                double off, fx, fy, st;
                ASSERT_NE(ALIGN_NO_FOOT, ALIGN_FindStationOffset(100 + along, -20, &a, &off, &fx, &fy, &st)) << along;
                ASSERT_NE(ALIGN_NO_FOOT, ALIGN_FindStationOffset(100 + along, 20, &a, &off, &fx, &fy, &st)) << along;
                EXPECT_NEAR(100, st, 5e-6);
            }
        }
    }
    ALIGN_FreeSet(&set);
}

TEST(ClothoidPart, TheExtentIsThatOfTheLineEvenWhereTheShownIpChainHasNoCurve)
{
    // The IP chain shown beside the parts has a curve on collinear IPs, which it cannot make
    // (its key points stay unset); the extent still comes from the IPs and the parts alone.
    ALIGN_SET set;
    ALIGN_InitSet(&set);
    INT_PTR k = ALIGN_AllocRecord(&set);
    ALIGN_ResetRecord(&set, k);
    ALIGN_AddIP(&set, k, "BP", -41000, 18000, 0, 0, 0);
    ALIGN_AddIP(&set, k, "IP1", -40900, 18000, 0, 50, 0);
    ALIGN_AddIP(&set, k, "EP", -40800, 18000, 0, 0, 0);
    EXPECT_EQ(1, ALIGN_ComputeElements(&set, k));
    const ALIGN_PART line = Part(ALIGN_PART_STRAIGHT, -41000, 18000, 0, 0, 200, 0, 0);
    ALIGN_SetParts(&set.alignments[k], &line, 1);
    const ALIGN_RECORD& a = set.alignments[k];
    EXPECT_EQ(18000.0, a.extent[0]);
    EXPECT_EQ(-41000.0, a.extent[1]);
    EXPECT_EQ(18000.0, a.extent[2]);
    EXPECT_EQ(-40800.0, a.extent[3]);
    ALIGN_FreeSet(&set);
}
