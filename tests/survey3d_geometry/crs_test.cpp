/*
 * Checks the conversion between latitude/longitude and plane coordinates, the choice of datum and
 * zone, and the texts built from them. The conversions work on the global record CRS_Current: a
 * test picks datum and zone through Use, which runs CRS_SetCoordinateSystem, and then converts in
 * either direction. The fixture copies the record and the hooks before a test and puts them back
 * afterwards, while its own hooks catch messages and titles as strings. Accuracy is judged against
 * fixed values, a table of reference points and round trips; bad input runs with floating-point
 * traps switched on.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fp_trap.h"
#include "seams/seams.h"
#include "support/seam_override.h"
#include "survey3d/crs.h"

namespace {

const double kDeg = M_PI / 180.0;

// One reference point: lat and lon in degrees, X (north) and Y (east) in metres. kind serves only
// to label failure messages.
struct Reference {
    char kind;
    int datum, zone;
    double lat, lon, X, Y;
};

const Reference kReference[] = {
#include "data/proj_reference.inc"
};

// Keeps and restores the coordinate-system record and the hooks.
class CrsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = CRS_Current;
        savedHooks_ = CRS_Hooks;
        // Neither hook lambda captures anything; they reach the recorded text through the static
        // accessors below.
        CRS_Hooks.showMessageBeep = [](const char* text, int kind) {
            lastMessage() = text;
            lastKind() = kind;
        };
        CRS_Hooks.setTitleDetail = [](const char* text) { lastTitle() = text; };
        // The recorded strings are static and outlive a test, so a text left by the previous test
        // could otherwise pass for this one's.
        lastMessage().clear();
        lastTitle().clear();
    }
    void TearDown() override
    {
        CRS_Current = saved_;
        CRS_Hooks = savedHooks_;
    }
    // A failed ASSERT_EQ returns from Use alone, and the calling test goes on. Tests of impossible
    // zones therefore set the record directly and check the result themselves.
    static void Use(int datum, int zone)
    {
        CRS_Current.datum = (uint8_t)datum;
        CRS_Current.zone = (uint8_t)zone;
        ASSERT_EQ(CRS_SetCoordinateSystem(), 0);
    }
    static std::string& lastMessage() { static std::string s; return s; }
    static int& lastKind() { static int k; return k; }
    static std::string& lastTitle() { static std::string s; return s; }

private:
    CRS_STATE saved_;
    CRS_HOOKS savedHooks_;
};

}  // namespace

// ---- conversions -----------------------------------------------------------------------

TEST_F(CrsTest, ZoneOriginsInRadians)
{
    struct { int zone; double lat, lon; } cases[] = {
        {1, 33, 129.5}, {3, 36, 132 + 10 / 60.0}, {9, 36, 139 + 50 / 60.0}, {11, 44, 140.25},
        {17, 26, 131}, {18, 20, 136}, {19, 26, 154},
    };
    for (auto& c : cases) {
        double p = 0, l = 0;
        ASSERT_EQ(CRS_GetZoneOrigin((uint8_t)c.zone, &p, &l), 0);
        EXPECT_NEAR(p / kDeg, c.lat, 1e-12) << c.zone;
        EXPECT_NEAR(l / kDeg, c.lon, 1e-12) << c.zone;
    }
    // Valid zones run from 1 to 19. For 0 and 20 the call returns 1, and p keeps the 7 put in
    // beforehand.
    double p = 7, l = 7;
    EXPECT_EQ(CRS_GetZoneOrigin(0, &p, &l), 1);
    EXPECT_EQ(CRS_GetZoneOrigin(20, &p, &l), 1);
    EXPECT_EQ(p, 7);
}

TEST_F(CrsTest, EllipsoidsAndMeridianArc)
{
    CRS_ELLIPSOID e{1, 2, 3, 4};
    CRS_SetEllipsoid(7, &e);  // any other flag leaves the record
    EXPECT_EQ(e.a, 1);
    CRS_SetEllipsoid(0, &e);
    EXPECT_EQ(e.a, 6377397.155);
    // The squared eccentricity follows from the flattening as 2f - f*f; for f = 1/298.257222101
    // that is about 0.00669438.
    EXPECT_NEAR(e.e2, 2 * e.f - e.f * e.f, 1e-17);
    CRS_SetEllipsoid(1, &e);
    EXPECT_EQ(e.a, 6378137.0);
    EXPECT_NEAR(e.f, 1 / 298.257222101, 1e-18);
    EXPECT_NEAR(e.e2, 2 * e.f - e.f * e.f, 1e-17);
    // CRS_MeridianArc takes the ellipsoid from the record it is given, so Use has to select the
    // datum first.
    Use(1, 9);
    EXPECT_DOUBLE_EQ(CRS_MeridianArc(0, &CRS_Current), 0);
    // Quarter meridian of GRS80 (10,001,965.7293 m) and of Bessel (10,000,855.7646 m).
    EXPECT_NEAR(CRS_MeridianArc(M_PI / 2, &CRS_Current), 10001965.7293, 1e-3);
    Use(0, 9);
    EXPECT_NEAR(CRS_MeridianArc(M_PI / 2, &CRS_Current), 10000855.7646, 1e-3);
}

TEST_F(CrsTest, Zone9Examples)
{
    Use(1, 9);
    double X, Y;
    const double returned = CRS_LatLonToPlane(36 * kDeg, (139 + 50 / 60.0) * kDeg, &CRS_Current, &X, &Y);
    EXPECT_EQ(returned, Y);
    EXPECT_NEAR(X, 0, 1e-8);
    EXPECT_NEAR(Y, 0, 1e-8);
    // 140 degrees lies 10 minutes east of the zone's meridian, 139-50, so Y is about 15 km. X is
    // 12.846 m and not 0 because a parallel curves towards the pole in this projection.
    CRS_LatLonToPlane(36 * kDeg, 140 * kDeg, &CRS_Current, &X, &Y);
    EXPECT_NEAR(X, 12.846, 5e-4);
    EXPECT_NEAR(Y, 15025.785, 5e-4);
    // The forward conversion leaves the meridian arc of its latitude in lastArc of the record.
    EXPECT_NEAR(CRS_Current.lastArc, CRS_MeridianArc(36 * kDeg, &CRS_Current), 1e-9);
    double p, l;
    ASSERT_EQ(CRS_PlaneToLatLon(X, Y, &p, &l), 0);
    EXPECT_NEAR(p / kDeg, 36, 1e-10);
    EXPECT_NEAR(l / kDeg, 140, 1e-10);
}

TEST_F(CrsTest, EveryZoneOriginMapsToZeroAndBack)
{
    // Datums 0 and 2 cover the two ellipsoids.
    for (int datum : {0, 2}) {
        for (int zone = 1; zone <= 19; ++zone) {
            Use(datum, zone);
            double X, Y, p, l;
            CRS_LatLonToPlane(CRS_Current.phi0, CRS_Current.lambda0, &CRS_Current, &X, &Y);
            EXPECT_NEAR(X, 0, 1e-9) << zone;
            EXPECT_NEAR(Y, 0, 1e-9) << zone;
            ASSERT_EQ(CRS_PlaneToLatLon(0, 0, &p, &l), 0);
            EXPECT_NEAR(p, CRS_Current.phi0, 1e-14) << zone;
            EXPECT_NEAR(l, CRS_Current.lambda0, 1e-15) << zone;
        }
    }
}

TEST_F(CrsTest, DatumChangesTheEllipsoidAndTheResult)
{
    double Xt, Yt, Xg, Yg;
    Use(0, 9);
    CRS_LatLonToPlane(36.5 * kDeg, 140 * kDeg, &CRS_Current, &Xt, &Yt);
    EXPECT_EQ(CRS_Current.ellipsoid.a, 6377397.155);
    Use(2, 9);
    CRS_LatLonToPlane(36.5 * kDeg, 140 * kDeg, &CRS_Current, &Xg, &Yg);
    EXPECT_EQ(CRS_Current.ellipsoid.a, 6378137.0);
    // The semi-major axes differ by 739.845 m, about 1.2e-4 of their length. Over the 55 km from
    // the origin to latitude 36.5 this amounts to several metres in X.
    EXPECT_GT(std::fabs(Xt - Xg), 1.0);
    EXPECT_GT(std::fabs(Yt - Yg), 1e-3);
}

// The independent reference: PROJ (cs2cs) over all 19 zones and the three datums, up to 150 km
// from the central meridian (tests/survey3d_geometry/data/make_proj_reference.py).
TEST_F(CrsTest, AgreesWithProjInBothDirections)
{
    // With an empty or shortened table the loop below would pass without checking much.
    ASSERT_GT(sizeof kReference / sizeof kReference[0], 2000u);
    double worstPlane = 0, worstAngle = 0, worstTrip = 0;
    int last = -1;
    for (const Reference& r : kReference) {
        // The key is datum * 100 + zone, so datum 2, zone 9 gives 209; zones stay below 100 and
        // keys cannot collide. The system is set up again only when the key changes, and -1 forces
        // it for the first row.
        if (r.datum * 100 + r.zone != last) {
            Use(r.datum, r.zone);
            last = r.datum * 100 + r.zone;
        }
        double X, Y, p, l;
        CRS_LatLonToPlane(r.lat * kDeg, r.lon * kDeg, &CRS_Current, &X, &Y);
        EXPECT_NEAR(X, r.X, 1e-4) << r.kind << " datum " << r.datum << " zone " << r.zone << " " << r.lat << " " << r.lon;
        EXPECT_NEAR(Y, r.Y, 1e-4) << r.kind << " datum " << r.datum << " zone " << r.zone << " " << r.lat << " " << r.lon;
        worstPlane = std::fmax(worstPlane, std::fmax(std::fabs(X - r.X), std::fabs(Y - r.Y)));
        // The inverse starts from the reference X and Y, not from the values just computed, so
        // errors of the two directions cannot cancel out. Its limit of 1e-9 degree is about 0.1 mm
        // on the ground, like the 1e-4 m above.
        ASSERT_EQ(CRS_PlaneToLatLon(r.X, r.Y, &p, &l), 0);
        EXPECT_NEAR(p / kDeg, r.lat, 1e-9) << r.kind << " datum " << r.datum << " zone " << r.zone << " " << r.X << " " << r.Y;
        EXPECT_NEAR(l / kDeg, r.lon, 1e-9) << r.kind << " datum " << r.datum << " zone " << r.zone << " " << r.X << " " << r.Y;
        worstAngle = std::fmax(worstAngle, std::fmax(std::fabs(p / kDeg - r.lat), std::fabs(l / kDeg - r.lon)));
        // Round trip: plane -> latitude/longitude -> plane.
        double X2, Y2;
        CRS_LatLonToPlane(p, l, &CRS_Current, &X2, &Y2);
        EXPECT_NEAR(X2, r.X, 1e-5);
        EXPECT_NEAR(Y2, r.Y, 1e-5);
        worstTrip = std::fmax(worstTrip, std::fmax(std::fabs(X2 - r.X), std::fabs(Y2 - r.Y)));
    }
    std::printf("worst plane difference %.3g m, angle %.3g deg, round trip %.3g m\n", worstPlane,
                worstAngle, worstTrip);
}

TEST_F(CrsTest, InvalidInputNeverTraps)
{
    Use(2, 9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DWORD code = fptrap::RunTrapping([&] {
        double p = 0, l = 0, X = 0, Y = 0;
        // NaN in either coordinate, infinity, and finite values a hundred times the length of a
        // quarter meridian. They are refused with 1, and both angles are set to CRS_INVALID_ANGLE.
        struct { double X, Y; } bad[] = {{nan, 0}, {0, nan}, {1e9, 0}, {0, -1e9}, {HUGE_VAL, 0}};
        for (auto& b : bad) {
            EXPECT_EQ(CRS_PlaneToLatLon(b.X, b.Y, &p, &l), 1);
            EXPECT_EQ(p, CRS_INVALID_ANGLE);
            EXPECT_EQ(l, CRS_INVALID_ANGLE);
        }
        // The forward conversion returns Y and has no error code, so bad input shows as NaN in
        // both outputs.
        CRS_LatLonToPlane(nan, 140 * kDeg, &CRS_Current, &X, &Y);
        EXPECT_TRUE(std::isnan(X) && std::isnan(Y));
        CRS_LatLonToPlane(36 * kDeg, HUGE_VAL, &CRS_Current, &X, &Y);
        EXPECT_TRUE(std::isnan(X) && std::isnan(Y));
        // Far but finite positions still convert without trapping.
        EXPECT_EQ(CRS_PlaneToLatLon(5e6, 3e6, &p, &l), 0);
        char a[64], b[64];
        int n = 0;
        CRS_FormatCoordinateReadout(nan, nan, 3, &n, a, b, sizeof a);
        EXPECT_STREQ(a, "L:計算不能");
        EXPECT_STREQ(b, "B:計算不能");
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}

// ---- settings --------------------------------------------------------------------------

TEST_F(CrsTest, ImpossibleZoneKeepsThePreviousOrigin)
{
    Use(1, 9);
    const double phi0 = CRS_Current.phi0;
    // The zone is refused before the origin is replaced: phi0 must still be that of zone 9, bit
    // for bit.
    CRS_Current.zone = 0;
    EXPECT_EQ(CRS_SetCoordinateSystem(), 1);
    EXPECT_EQ(lastMessage(), "あり得ない座標系番号を設定した");
    EXPECT_EQ(lastKind(), 1);
    EXPECT_EQ(CRS_Current.phi0, phi0);
    CRS_Current.zone = 20;
    EXPECT_EQ(CRS_InitDefaults(), 1);
    // CRS_InitDefaults works with the zone already in the record: 17 gives the origin 26, 131.
    CRS_Current.zone = 17;
    EXPECT_EQ(CRS_InitDefaults(), 0);
    EXPECT_NEAR(CRS_Current.phi0 / kDeg, 26, 1e-12);
    EXPECT_NEAR(CRS_Current.lambda0 / kDeg, 131, 1e-12);
}

TEST_F(CrsTest, DatumLabel)
{
    struct { int datum, zone; const char* label; } cases[] = {
        {0, 1, "  [ TKY 1 系 ]"}, {1, 12, "  [ JGD2000 12 系 ]"}, {2, 9, "  [ JGD2011 9 系 ]"},
        {3, 19, "  [ WGS84 19 系 ]"}, {7, 9, "  [ 測地原子不明 9 系 ]"},
    };
    // The label depends on datum and zone alone, so CRS_SetCoordinateSystem need not run in
    // between. The same text is returned and passed to the title hook.
    for (auto& c : cases) {
        CRS_Current.datum = (uint8_t)c.datum;
        CRS_Current.zone = (uint8_t)c.zone;
        EXPECT_EQ(CRS_FormatDatumLabel(), c.label);
        EXPECT_EQ(lastTitle(), c.label);
    }
    // An unknown datum takes the ellipsoid of the non-Tokyo datums.
    Use(7, 9);
    EXPECT_EQ(CRS_Current.ellipsoid.a, 6378137.0);
}

TEST_F(CrsTest, CoordinateReadout)
{
    Use(1, 9);
    char a[64], b[64];
    int n = 0;
    // A third argument of 2 gives seconds with three decimals, 3 gives four. The one size argument
    // holds for both buffers.
    CRS_FormatCoordinateReadout(0, 0, 2, &n, a, b, sizeof a);
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(a, "L:139-50- 0.000");
    EXPECT_STREQ(b, "B: 36- 0- 0.000");
    CRS_FormatCoordinateReadout(0, 0, 3, &n, a, b, sizeof a);
    EXPECT_STREQ(a, "L:139-50- 0.0000");
    // 5000 km south of the origin: the latitude is out of range, the longitude is not.
    CRS_FormatCoordinateReadout(0, -5e6, 2, &n, a, b, sizeof a);
    // The origin at 36 degrees is about 3985 km from the equator, so this point lies some 1000 km
    // beyond it.
    EXPECT_STREQ(b, "B:計算不能");
    EXPECT_EQ(std::string(a).find("計算不能"), std::string::npos);
    // 59.9998 seconds print as a whole minute, not as 60.000.
    double X, Y;
    CRS_LatLonToPlane((36 + 59.9998 / 3600) * kDeg, CRS_Current.lambda0, &CRS_Current, &X, &Y);
    // The readout takes Y before X, the reverse of the order in which the conversion returns them.
    CRS_FormatCoordinateReadout(Y, X, 2, &n, a, b, sizeof a);
    EXPECT_STREQ(b, "B: 36- 1- 0.000");
}

// ---- the parameter text ----------------------------------------------------------------

// The geodesy parses the file's text without touching a file: lines as the C library's fgets
// of 1023 bytes takes them (a longer line goes on as the next one), and the text it formats
// reads back to the same record.
TEST_F(CrsTest, ParameterTextParsesAndFormatsWithoutAFile)
{
    const std::string longLine = "3" + std::string(1030, ' ') + "\n";
    // Scales are divided by 1000, so 500 is stored as 0.5. Zone 30 gives result 2 but is still
    // stored, and the land scale after it is read; a blank zone leaves the land scale at 0. The
    // explicit length 14 keeps the bytes behind the NUL, which a plain literal would lose.
    struct { std::string text; int result, datum, zone; float land, control; } cases[] = {
        {"2\n9\n500\n250\n", 0, 2, 9, 0.5f, 0.25f},
        {"2\n9\n500", 0, 2, 9, 0.5f, 0.75f},
        {"2\n30\n500\n", 2, 2, 30, 0.5f, 1.0f},
        {longLine + "9\n500\n", 2, 3, 0, 0.0f, 0.75f},        // the rest of line 1 is no zone
        {std::string("2\n9\n500\0x\n250\n", 14), 0, 2, 9, 0.5f, 0.75f},  // a NUL ends line 3's text
        {"", 2, 0, 0, 0.0f, 0.75f},
    };
    for (auto& c : cases) {
        // Start values show which fields a text leaves alone: 0.75 is a control scale that none of
        // the texts contains.
        CRS_Current.datum = 0, CRS_Current.zone = 0;
        CRS_Current.mapScale = CRS_Current.landScale = 0, CRS_Current.controlScale = 0.75f;
        EXPECT_EQ(CRS_ParseParameterText(c.text.data(), c.text.size()), c.result) << c.text;
        EXPECT_EQ(CRS_Current.datum, c.datum) << c.text;
        EXPECT_EQ(CRS_Current.zone, c.zone) << c.text;
        EXPECT_EQ(CRS_Current.landScale, c.land) << c.text;
        EXPECT_EQ(CRS_Current.controlScale, c.control) << c.text;
    }
    CRS_SetDefaultChoice();
    EXPECT_EQ(CRS_FormatParameterText(),
              "1\t =0:TKY  =1:JGD2000  =2:JGD2011  =3:WGS84\n"
              "12\t 座標系番号\n"
              "500\t 図郭・用地の縮尺\n"
              "1000\t 基準点の縮尺\n");
    // 2.5 and 0.25 are exact in binary, so the values read back can be compared for equality.
    CRS_Current.datum = 3, CRS_Current.zone = 19, CRS_Current.landScale = 2.5f, CRS_Current.controlScale = 0.25f;
    const std::string text = CRS_FormatParameterText();
    // Overwrites the record, so the values checked below can only come from the parsed text.
    CRS_SetDefaultChoice();
    EXPECT_EQ(CRS_ParseParameterText(text.data(), text.size()), 0);
    EXPECT_EQ(CRS_Current.datum, 3);
    EXPECT_EQ(CRS_Current.zone, 19);
    EXPECT_EQ(CRS_Current.mapScale, 2.5f);
    EXPECT_EQ(CRS_Current.controlScale, 0.25f);
}
