// The arithmetic of the plan view's commands: preferred-scale snapping, zoom limits, sheet labels,
// web-map zoom levels and addresses (against values worked out here from the zone origins and
// the datum-shift polynomials), and the pixel-exact pan on a memory device.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <algorithm>
#include "glib/glib_fixture.h"
#include "glib/glib_group.h"
#include "map2d/map_view.h"
#include "seams/seams_shell.h"
#include "survey3d/crs.h"

namespace {
// One wish to change the scale: `scale` is the denominator before the change, `factor` the wished
// multiplier and `coarse` selects the coarse table. expectedScale is a denominator too, not a
// factor.
struct SNAP_CASE {
    double scale, tolerance, factor;
    int coarse;
    double expectedScale;  // scale after the factor
    const char* what;
};
}  // namespace

// MAP_SnapScale answers a multiplier, not a scale, so each check multiplies it by the old
// denominator. In the last check 1234.4 * 1.1 = 1357.84 becomes 1358, while the 1:10 row ends at
// 9.09, below 1:100, and stays unrounded.
TEST(SnapScale, GoesToAPreferredScaleOnlyWhenOneLiesNearTheWish)
{
    const SNAP_CASE cases[] = {
        {1000, 0.25, 0.8, 0, 800, "wheel forward at 1:1000: no table entry nearer than half the step"},
        {1000, 1.0, 0.5, 1, 500, "Ctrl and wheel at 1:1000: 1:500 is in the coarse table"},
        {10, 0.1, 1 / 1.1, 0, 10 / 1.1, "F2 at 1:10: k below 2, the factor stays"},
        {1000, 0.25, 1.25, 0, 1250, "wheel back at 1:1000: 1:1250 is not near a table entry"},
        {800, 1.0, 2.0, 1, 1600, "Ctrl back at 1:800: no coarse entry within 400 of the wished 1:1600"},
        {1200, 1.0, 2.0, 1, 2500, "Ctrl back at 1:1200: 1:2500 lies within 600 of the wished 1:2400"},
        {123.4, 0.25, 1.5, 0, 200, "1:185.1 snaps to 1:200"},
        {1e10, 1.0, 0.5, 1, 5e9, "a wish beyond 32 bits keeps the factor"},
    };
    for (const SNAP_CASE& c : cases) {
        const double g = MAP_SnapScale(c.scale, c.tolerance, c.factor, c.coarse);
        // The tolerance is relative because the expected denominators run from about 9 to 5e9.
        EXPECT_NEAR(c.expectedScale, c.scale * g, 1e-9 * c.expectedScale) << c.what;
    }
    // Without a table entry near, a wish of at least 1:100 is rounded to a whole denominator.
    EXPECT_NEAR(1358.0, 1234.4 * MAP_SnapScale(1234.4, 0.01, 1.1, 0), 1e-9);
}

// The answer 1 refuses a window and 0 accepts it. One side out of range is enough to refuse, and
// both limits themselves are still accepted.
TEST(ZoomLimits, RefuseWindowsBelowTheMinimumOrAbove1e10)
{
    // The lower limit is a global, and the rows around 0.001 hold only for this value.
    GLIB_MinExtent = 0.001;
    const struct {
        double x1, y1, x2, y2;
        int result;
        const char* what;
    } cases[] = {
        {0, 0, 0.00075, 1, 1, "zooming into 0.0015 gives 0.00075, below 0.001"},
        {0, 0, 1, 0.0009, 1, "a height below the minimum"},
        {0, 0, 0.001, 0.001, 0, "the minimum itself"},
        {0, 0, 1.2e10, 1, 1, "zooming out of 6e9 gives 1.2e10"},
        {0, 0, 1e10, 1e10, 0, "1e10 itself"},
        {-50, -50, 50, 50, 0, "an ordinary window"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, MAP_CheckZoomLimits(c.x1, c.y1, c.x2, c.y2)) << c.what;
}

// The rows fit sheets 350 wide and 250 high, with y running downwards as negative values. Column
// index 25 is Z and index 27 is B1, so a digit follows the letter after the first 26. At level 2
// the quarters count left to right, then down: (200, -130) lies past 175 and below -125, hence
// quarter 4. The sizes come from MAP_SheetIndex as it stands, so a test that changes it has to put
// it back.
TEST(SheetIndex, LabelsNameTheColumnLetterTheRowAndTheQuarter)
{
    const struct {
        int level;
        double x, y;
        const char* label;
    } cases[] = {
        {1, 100, -100, "A-1"},   {1, 360, -100, "B-1"},    {1, 100, -260, "A-2"},     {1, 3490, -2490, "J-10"},
        {1, 27 * 350 + 1, -1, "B1-1"}, {1, 25 * 350 + 1, -1, "Z-1"}, {2, 200, -10, "A-1(2)"}, {2, 10, -10, "A-1(1)"},
        {2, 10, -130, "A-1(3)"}, {2, 200, -130, "A-1(4)"}, {2, 360, -260, "B-2(1)"}, {0, 100, -100, "A-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.label), (const char*)MAP_FormatSheetLabel(c.level, c.x, c.y))
            << c.level << " " << c.x << " " << c.y;
    // Without the swap this point is A-2, first column and second row. The setting is global and
    // is reset right after the check, because the labels that follow read it too.
    MAP_SheetIndex.swap = 1;
    EXPECT_EQ(std::string("B-1"), (const char*)MAP_FormatSheetLabel(1, 100, -260)) << "swapped: the row is the letter";
    MAP_SheetIndex.swap = 0;
    EXPECT_EQ(std::string(""), (const char*)MAP_FormatSheetLabel(3, 0, 0)) << "there are three levels";
}

// The comparison is strict: for kind 0 a side of 24.9 gives zoom 20, but exactly 25 already moves
// on to 19. Kind 4 does the same between 499 and 500. Very large sides end at the lowest zoom
// instead of failing.
TEST(WebMapZoom, FirstEntryLargerThanTheSideGivesTheZoom)
{
    const struct {
        int kind;
        double side;
        int zoom;
    } cases[] = {
        {2, 800, 17},  {3, 100, 12}, {0, 24.9, 20}, {0, 25, 19}, {0, 1e8, 0},  {1, 100, 19},
        {1, 99, 20},   {4, 499, 18}, {4, 500, 17},  {3, 1e6, 1}, {4, 1e9, 0},  {2, 5e7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zoom, MAP_WebMapZoom(c.kind, c.side)) << c.kind << " " << c.side;
}

namespace {
// Works out the expected addresses separately from the code under test. Zone 9 makes world (0, 0)
// the point lat0, lon0, so a window centred on zero has a known position.
class WebMapUrl : public ::testing::Test {
protected:
    // Zone 9: origin 36 N, 139 50' E.
    const double lat0 = 36.0, lon0 = 139.0 + 50.0 / 60.0;
    // Must run before an address is built: it stores datum and zone in the global system and then
    // has CRS_SetCoordinateSystem take them up.
    void Use(int datum)
    {
        CRS_Current.datum = (uint8_t)datum;
        CRS_Current.zone = 9;
        ASSERT_EQ(0, CRS_SetCoordinateSystem());
    }
    // Formats like printf into a string of its own, so several results can be used in one
    // expression. Text beyond 1023 characters would be cut off.
    static std::string Text(const char* format, ...)
    {
        char out[1024];
        va_list a;
        va_start(a, format);
        vsnprintf(out, sizeof out, format, a);
        va_end(a);
        return out;
    }
    // Tokyo datum to world datum, in degrees. At 36, 139.83333 the latitude grows by about 0.00319
    // and the longitude shrinks by about 0.00323.
    static void ToWorld(double lat, double lon, double* a, double* b)
    {
        *a = lat - lat * 1.0695e-4 + lon * 1.7464e-5 + 0.0046017;
        *b = lon - lat * 4.6038e-5 - lon * 8.3043e-5 + 0.01004;
    }
    // The opposite shift, world to Tokyo, with its own coefficients: at the zone origin about
    // -0.00319 in latitude and +0.00323 in longitude. It is not the exact algebraic inverse of
    // ToWorld.
    static void ToTokyo(double lat, double lon, double* a, double* b)
    {
        *a = lat * 1.000106961 - lon * 1.7467e-5 - 0.004602017;
        *b = lon * 1.000083049 + lat * 4.6047e-5 - 0.010041046;
    }
    // Degrees, minutes and seconds separated by dots: 35.5125 gives 35.30.45.000. The casts cut
    // towards zero, so this holds for non-negative angles only.
    static std::string Dms(double degrees)
    {
        int d = (int)degrees;
        double rest = (degrees - d) * 60;
        int m = (int)rest;
        return Text("%d.%d.%.3f", d, m, (rest - m) * 60);
    }
    // `h` is half the side of a square around the origin, so 400 asks for a map 800 wide. Without
    // a point, both point coordinates are DBL_MAX, which stands for "nothing to mark".
    std::string Url(int kind, int datum, double h, bool point = true)
    {
        return (const char*)MAP_BuildWebMapUrl(kind, datum, -h, -h, h, h, point ? 0 : DBL_MAX, point ? 0 : DBL_MAX);
    }
};
}  // namespace

// Kinds 0 and 1 expect world positions and kind 3 Tokyo ones, so which of them is shifted depends
// on the datum set. Kinds 2 and 4 keep the position as it is. The texts are compared whole, so
// coordinates must agree to the last printed digit.
TEST_F(WebMapUrl, EveryKindAtTheZoneOriginInTheTokyoAndAWorldDatum)
{
    for (int datum : {0, 1, 3}) {
        Use(datum);
        double wl = lat0, wo = lon0, tl = lat0, to = lon0;
        if (datum == 0)
            ToWorld(lat0, lon0, &wl, &wo);
        else
            ToTokyo(lat0, lon0, &tl, &to);
        // A single point: both corners at the origin, the span at its least.
        EXPECT_EQ(Text("maps?hl=ja&q=%.10f,%.10f&ll=%.10f,%.10f&spn=%.10f,%.10f", wl, wo, wl, wo, 0.00001, 0.00001),
                  Url(0, datum, 0))
            << datum;
        EXPECT_EQ(Text("maps?hl=ja&ll=%.10f,%.10f&spn=%.10f,%.10f", wl, wo, 0.00001, 0.00001), Url(0, datum, 0, false));
        EXPECT_EQ(Text("maps/?v=2&cp=%.10f~%.10f&where1=%.10f,%.10f&lvl=20&sty=r", wl, wo, wl, wo), Url(1, datum, 0));
        // Two halves of 50 make exactly 100, the side at which kind 1 drops from zoom 20 to 19.
        EXPECT_EQ(Text("maps/?v=2&cp=%.10f~%.10f&lvl=19&sty=r", wl, wo), Url(1, datum, 50, false)) << "side 100";
        EXPECT_EQ(Text("maps?lat=%.10f&lon=%.10f&hlat=%.10f&hlon=%.10f&type=scroll&z=17&datum=%s", lat0, lon0, lat0,
                       lon0, datum ? "wgs" : "tky"),
                  Url(2, datum, 400))
            << "800 m wide: entry 200, zoom 17; no shift, the datum named";
        // This kind takes the longitude before the latitude, each in degrees, minutes and seconds.
        EXPECT_EQ(Text("map.php?MAP=E%sN%s&ZM=12&from=mapb", Dms(to).c_str(), Dms(tl).c_str()), Url(3, datum, 50))
            << "100 m wide: zoom 12, shifted to Tokyo unless already there";
        EXPECT_EQ(Text("#18/%f/%f/&base=std&ls=std&disp=1&vs=c1j0h0k0l0u0t0z0r0s0m0f1", lat0, lon0), Url(4, datum, 0));
    }
}

TEST_F(WebMapUrl, UnconvertiblePositionsFallBackOrGiveNoAddress)
{
    // Datum 1 is a world datum, so the expected centre is the unshifted zone origin.
    Use(1);
    // Corners 200,000 km away cannot be converted; the centre can: the zoom form.
    EXPECT_EQ(Text("maps?hl=ja&ll=%.10f,%.10f&z=0", lat0, lon0),
              std::string((const char*)MAP_BuildWebMapUrl(0, 1, -2e8, -2e8, 2e8, 2e8, DBL_MAX, DBL_MAX)));
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ("", std::string((const char*)MAP_BuildWebMapUrl(kind, 1, 3e8, 3e8, 3e8 + 10, 3e8 + 10, DBL_MAX,
                                                                   DBL_MAX)))
            << "no address for an unconvertible centre, kind " << kind;
    // The corners are ordinary here; it is the kind, outside 0 to 4, that leaves no address.
    EXPECT_EQ("", std::string((const char*)MAP_BuildWebMapUrl(5, 1, 0, 0, 1, 1, DBL_MAX, DBL_MAX)));
}

TEST(WebMapKinds, StepThroughTheFiveAndBack)
{
    // The step comes before each comparison, so the list begins with the caption of kind 1 and
    // ends with that of kind 0, after the wrap.
    MAP_WebMapKind = 0;
    const char* captions[] = {" BingMap ", " YahooMap ", " GooMap ", "地理院地図", " GoogleMap "};
    for (const char* c : captions) {
        MAP_NextWebMapKind();
        EXPECT_STREQ(c, MAP_WebMapCaption(MAP_WebMapKind));
    }
    EXPECT_EQ(0, MAP_WebMapKind);
}

namespace {
std::string g_opened;
// Stands in for ShellExecuteA, so no browser starts; its signature has to match for the pointer to
// be assigned. ShellExecute reports success by a value above 32, hence 42.
HINSTANCE WINAPI FakeOpen(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    // Copied into a string, since the caller's buffer need not outlive the call.
    g_opened = file;
    return (HINSTANCE)(INT_PTR)42;
}
}  // namespace

TEST(WebMapOpen, TheShellGetsTheBaseAddressAndThePath)
{
    auto* saved = SEAM_ShellExecuteA;
    SEAM_ShellExecuteA = FakeOpen;
    CRS_Current.datum = 2;
    CRS_Current.zone = 9;
    ASSERT_EQ(0, CRS_SetCoordinateSystem());
    // All corners at the origin give side 0, hence zoom 18. Datum 2 is the one the loop over the
    // kinds leaves out.
    MAP_OpenWebMap(4, 2, 0, 0, 0, 0, DBL_MAX, DBL_MAX);
    EXPECT_EQ("https://maps.gsi.go.jp/#18/36.000000/139.833333/&base=std&ls=std&disp=1&vs=c1j0h0k0l0u0t0z0r0s0m0f1",
              g_opened);
    // The pointer is shared by the whole program; left in place, the fake would also catch later
    // calls.
    SEAM_ShellExecuteA = saved;
}

// ---- pixel-exact pan on a memory device ----
namespace {
int g_draws = 0;
// A picture that differs everywhere: lines every 7 and 9 units and a point every 5 (lines along
// the axes: a slanted line cut at a strip's edge may be drawn a pixel apart).
void DrawPattern()
{
    // Counting the calls lets the test tell a refused pan, which draws nothing, from a carried out
    // one.
    ++g_draws;
    GLIB_DrawViewFrames();
    // The lines run well beyond the 200 x 100 window, so strips uncovered by a pan have something
    // to show. The mask keeps the colours within 2 to 9, for negative k as well.
    for (int k = -40; k < 80; ++k) {
        GLIB_DrawLine(k * 7.0, -50, k * 7.0, 150, 0, 2 + (k & 7));
        GLIB_DrawLine(-100, k * 9.0, 300, k * 9.0, 0, 2 + ((k + 3) & 7));
    }
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 30; ++j)
            GLIB_DrawPoint(i * 5.0 - 50, j * 5.0 - 20, 12);
}
void Extent(double* x1, double* y1, double* x2, double* y2)
{
    *x1 = *y1 = 0;
    *x2 = *y2 = 100;
}

class PanFixture : public MemoryDevice {
protected:
    void SetUp() override
    {
        Open(201, 101);
        GLIB_ResetGroups();
        GLIB_SetGroupCallbacks(0, DrawPattern, Extent);
        GLIB_SetViewWindowNo(5, kSlot);
        // The viewport has the window's ratio of 2 to 1, so both axes have the same scale.
        GLIB_SetViewport(5, 0, 0, 1, 100.0 / 200.0);
        GLIB_SetWindow(5, 0, 0, 200, 100);
        // Place 0 of group 0 belongs to view 5.
        GLIB_Groups[0].windows[0].slot = kSlot;
        GLIB_Groups[0].windows[0].shown = 1;
        GLIB_SelectView(5);
        GLIB_MinExtent = 0.001;
    }
};
}  // namespace

TEST_F(PanFixture, MovesByWholePixelsAndRefusesLessThanHalfAPixel)
{
    const GLIB_VIEW& v = GLIB_Views[5];
    const double r = GLIB_GetWorldPerPixel(5);
    ASSERT_GT(r, 0);
    // Copies, because `v` refers to the live view and changes with the pan.
    const double x1 = v.wx1, y1 = v.wy1, w = v.wx2 - v.wx1;
    GLIB_CurrentWindow = 5;
    // Puts a complete picture on the device first, as the comparison below covers pixels the pan
    // can carry over; the count is taken only afterwards.
    GLIB_RedrawWindow();
    const int before = g_draws;
    EXPECT_EQ(1, MAP_PanByPixels(5, 0.4 * r, -0.49 * r)) << "under half a pixel both ways";
    EXPECT_EQ(x1, v.wx1);
    EXPECT_EQ(before, g_draws) << "nothing is drawn";
    // Shifts round to the nearest pixel: 10.4 becomes 10 and -3.6 becomes -4. The window moves
    // against them, 10 pixels down in x and 4 up in y.
    EXPECT_EQ(0, MAP_PanByPixels(5, 10.4 * r, -3.6 * r));
    EXPECT_NEAR(x1 - 10 * r, v.wx1, 1e-9) << "ten whole pixels against the shift";
    EXPECT_NEAR(y1 + 4 * r, v.wy1, 1e-9) << "four whole pixels";
    EXPECT_NEAR(w, v.wx2 - v.wx1, 1e-9) << "the scale stays";
    EXPECT_GT(g_draws, before) << "the view is drawn again";
    // The moved picture is the picture of the new window.
    GLIB_FlushDrawing();
    // Has to be copied after the flush, when queued drawing has reached the bitmap, and before the
    // redraw, which overwrites the same bits.
    std::vector<unsigned> moved(bits, bits + width * height);
    GLIB_CurrentWindow = 5;
    GLIB_RedrawWindow();
    GLIB_FlushDrawing();
    int differ = 0;
    for (int k = 0; k < width * height; ++k)
        differ += moved[k] != bits[k];
    EXPECT_EQ(0, differ) << "pixels that differ from a full drawing of the moved window";
    // Both signs are reversed, so the strips to fill lie at the two other edges.
    EXPECT_EQ(0, MAP_PanByPixels(5, -7 * r, 5 * r));
    GLIB_FlushDrawing();
    moved.assign(bits, bits + width * height);
    GLIB_RedrawWindow();
    GLIB_FlushDrawing();
    differ = 0;
    for (int k = 0; k < width * height; ++k)
        differ += moved[k] != bits[k];
    EXPECT_EQ(0, differ) << "the other way round";
    // One pixel is now about 6e7 units, so a shift of 1e9 is some 17 pixels. The refusal therefore
    // comes from the width above 1e10, not from the half-pixel rule.
    GLIB_SetWindow(5, 0, 0, 1.2e10, 6e9);
    EXPECT_EQ(1, MAP_PanByPixels(5, 1e9, 0)) << "a window beyond the limits is not moved";
}

// ---- sheet index drawing on a memory device (world units = pixels) ----
namespace {
class SheetDrawing : public MemoryDevice {
protected:
    MAP_SHEET_INDEX saved;
    void SetUp() override
    {
        MemoryDevice::SetUp();
        // The whole structure is copied, so TearDown can undo every change to the global at once.
        saved = MAP_SheetIndex;
        // Three columns of 30 and two rows of 20 from (5, 95).
        MAP_SheetIndex.originX = 5;
        MAP_SheetIndex.originY = 95;
        MAP_SheetIndex.columns = 3;
        MAP_SheetIndex.rows = 2;
        // The height comes before the width. Vertical lines fall at x 5, 35, 65 and 95, horizontal
        // ones at y 95, 75 and 55. Level 2 has sheets twice as large, whose halves give the same
        // lines.
        MAP_SheetIndex.levels[1] = {0, 1000, 20.0f, 30.0f};
        MAP_SheetIndex.levels[2] = {1, 500, 40.0f, 60.0f};
        GLIB_SelectView(0);
    }
    void TearDown() override
    {
        MAP_SheetIndex = saved;
        MemoryDevice::TearDown();
    }
    // Row of the bitmap of world y.
    int Row(double y) const { return (height - 1) - (int)y; }
    // Anything but black counts as drawn, so the bitmap must be black beforehand.
    bool Lit(int x, double y) { return Pixel(x, Row(y)) != RGB(0, 0, 0); }
};
}  // namespace

TEST_F(SheetDrawing, LinesAtTheSheetEdgesAndTheQuarterLinesInTheirOwnColour)
{
    MAP_SheetLineColour = 1;
    MAP_SheetQuarterColour = 15;
    MAP_DrawSheetIndex(1);
    GLIB_FlushDrawing();
    // The sample points avoid the lines of the other direction: y 60, 70 and 90 lie between the
    // horizontal edges, so each hit proves a vertical one.
    for (int x : {5, 35, 65, 95})
        for (double y : {60.0, 70.0, 90.0})
            EXPECT_TRUE(Lit(x, y)) << "vertical edge at " << x << ", " << y;
    for (double y : {95.0, 75.0, 55.0})
        for (int x : {10, 40, 90})
            EXPECT_TRUE(Lit(x, y)) << "horizontal edge at " << x << ", " << y;
    EXPECT_FALSE(Lit(28, 91)) << "inside a sheet, away from its label";
    EXPECT_FALSE(Lit(50, 40)) << "below the grid";
    EXPECT_FALSE(Lit(100, 70)) << "right of the grid";

    // Clears the level 1 lines, which lie at the same places and would otherwise pass for those of
    // level 2.
    Fill(RGB(0, 0, 0));
    MAP_DrawSheetIndex(2);
    GLIB_FlushDrawing();
    // Quarters of 30 x 20: whole sheets of 60 x 40; the odd lines (x 35, y 75) are quarter lines.
    const COLORREF edge = Pixel(5, Row(70)), quarter = Pixel(35, Row(70));
    EXPECT_NE(RGB(0, 0, 0), edge);
    EXPECT_NE(RGB(0, 0, 0), quarter);
    EXPECT_NE(edge, quarter) << "quarter lines have their own colour";
    EXPECT_EQ(edge, Pixel(65, Row(70))) << "x 65 is a whole-sheet edge";
}

// In modes 1 and 2 the answer is the view's own window extended by one width or height towards its
// partner: for view 9 side by side, 110 + 10 = 120; for view 10, 100 - 10 = 90. One above the
// other, the height 8 gives 192 or 216.
TEST(MagnifierWindow, SideBySideAnswersTheWindowOfBothHalvesTogether)
{
    MAGNIFIER_VIEW_CLASS& m = *MAP_MagnifierView;
    // The magnifier object and both views are globals, so their state is kept here and put back at
    // the end.
    const short savedMode = m.mode;
    GLIB_VIEW saved9 = GLIB_Views[9], saved10 = GLIB_Views[10];
    // Both halves show the same window 10 wide and 8 high around (105, 204).
    for (short v : {9, 10}) {
        GLIB_Views[v].wx1 = 100;
        GLIB_Views[v].wy1 = 200;
        GLIB_Views[v].wx2 = 110;
        GLIB_Views[v].wy2 = 208;
    }
    const struct {
        short mode, view;
        double x1, y1, x2, y2;
        const char* what;
    } cases[] = {
        {0, 9, 100, 200, 110, 208, "a single view answers its own window"},
        {1, 9, 100, 200, 120, 208, "side by side: the left half reaches over the right one"},
        {1, 10, 90, 200, 110, 208, "side by side: the right half reaches over the left one"},
        {2, 9, 100, 192, 110, 208, "one above the other: the top half reaches down"},
        {2, 10, 100, 200, 110, 216, "one above the other: the bottom half reaches up"},
        {3, 9, 100, 200, 110, 208, "a split line keeps the window"},
        {5, 9, 100, 200, 110, 208, "the lens keeps the window"},
    };
    for (const auto& c : cases) {
        m.mode = c.mode;
        // No expected value is zero, so an output left unwritten shows up as a failure.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        EXPECT_EQ(c.mode, m.GetViewWindow(c.view, &x1, &y1, &x2, &y2)) << c.what;
        EXPECT_DOUBLE_EQ(c.x1, x1) << c.what;
        EXPECT_DOUBLE_EQ(c.y1, y1) << c.what;
        EXPECT_DOUBLE_EQ(c.x2, x2) << c.what;
        EXPECT_DOUBLE_EQ(c.y2, y2) << c.what;
    }
    // Asked while the mode is still 5 from the last row: views 9 and 10 count as comparison views
    // even with the lens.
    EXPECT_EQ(1, m.IsComparisonView(9));
    EXPECT_EQ(1, m.IsComparisonView(10));
    EXPECT_EQ(0, m.IsComparisonView(5));
    m.mode = savedMode;
    GLIB_Views[9] = saved9;
    GLIB_Views[10] = saved10;
}
