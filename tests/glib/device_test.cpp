// Device state caches, colour rule, line styles, the replay of single commands and the
// translucent GDI+ drawing.
#include "glib_fixture.h"
#include <cmath>
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"

// Calls the library's queueing and drawing functions, then judges them by two kinds of evidence:
// the records replayed from the command queue and the pixels left in the fixture's bitmap. Most
// tests follow one path: draw, flush through Take, Pixel or CountIn, then check. Take also empties
// the log, so a second Take sees just what came after the first. Device fields, switches and the
// background colour are globals that outlive a test, so tests that alter them put them back. The
// Dev calls take device rows counted downwards, while the angles of sectors and arcs run
// counter-clockwise.
TEST_F(MemoryDevice, SamePenTwiceQueuesOneCommand)
{
    GLIB_SetPen(2, RGB(255, 0, 0), 1, 0);
    GLIB_SetPen(2, RGB(255, 0, 0), 1, 0);
    GLIB_SetPen(20, RGB(255, 0, 0), 1, 0);  // other index, same colour, width and style
    // One record for three calls: the cache compares the resolved colour, width and style, not the
    // palette index, so index 20 counts as the same pen.
    EXPECT_EQ(1u, Only(Take(), 56).size());
    GLIB_SetPen(2, RGB(255, 0, 0), 2, 0);
    EXPECT_EQ(1u, Only(Take(), 56).size());
}

// Four calls leave three records, because the repeated brush 4 is caught by the cache. The flag in
// byte 2 speaks of the brush being replaced, not of the new one: the third record carries 1
// because it pushes out the brush made for 0x123456, while the second pushes out a palette brush
// and carries 0.
TEST_F(MemoryDevice, BrushDeleteFlagOnlyForCreatedBrushes)
{
    GLIB_SetBrush(3, APP_PaletteColour[3]);
    GLIB_SetBrush(0x123456, 0x123456);
    GLIB_SetBrush(4, APP_PaletteColour[4]);
    GLIB_SetBrush(4, APP_PaletteColour[4]);
    auto brushes = Only(Take(), 18);
    ASSERT_EQ(3u, brushes.size());
    EXPECT_EQ(0, brushes[0].bytes[2]);
    EXPECT_EQ(0, brushes[1].bytes[2]);
    EXPECT_EQ(1, brushes[2].bytes[2]);
}

TEST_F(MemoryDevice, PrinterMinimumWidthRaisesThinPens)
{
    GLIB_CurrentDevice->printer = 1;
    GLIB_PrintJobOpen = true;
    GLIB_MinPrintedWidth = 10;
    // 600 dots per inch in pixels per 100 mm: 600 * 1000 / 254 = 2362 in integer arithmetic.
    GLIB_PrinterPixPer100mm = 600 * 1000 / 254;
    GLIB_SetPen(2, RGB(255, 0, 0), 1, 0);
    EXPECT_EQ(2, GLIB_CurrentDevice->penWidth);
    // A negative width is passed through as it is; the printed minimum lifts the width 1 above to
    // 2 but leaves -1 alone.
    GLIB_SetPen(2, RGB(255, 0, 0), -1, 0);
    EXPECT_EQ(-1, GLIB_CurrentDevice->penWidth);
    GLIB_PrintJobOpen = false;
    GLIB_CurrentDevice->printer = 0;
}

struct ColourCase {
    const char* name;
    int background;
    int colour;
    // With 1 the final step to black is skipped, but the exchange of white and background still
    // takes place.
    int keep;
    COLORREF expected;
};

class MonochromeRule : public MemoryDevice, public ::testing::WithParamInterface<ColourCase> {};

// Two steps are checked in order. First a colour equal to the background becomes white, and white
// becomes the background colour; then whatever is not white turns black unless keep is set. With
// background 8, colour 7 first becomes the grey (112, 112, 112) and then black, or stays grey with
// keep = 1.
TEST_P(MonochromeRule, MapsColours)
{
    const ColourCase& c = GetParam();
    GLIB_CurrentDevice->colourMode = 1;
    GLIB_BackgroundColour = c.background;
    EXPECT_EQ(c.expected, GLIB_ResolveColour(c.keep, c.colour, nullptr));
    GLIB_CurrentDevice->colourMode = 0;
    GLIB_BackgroundColour = 0;
}

INSTANTIATE_TEST_SUITE_P(Device, MonochromeRule,
                         ::testing::Values(ColourCase{"RedPrintsBlack", 7, 2, 0, RGB(0, 0, 0)},
                                           ColourCase{"WhiteStaysWhite", 7, 7, 0, RGB(255, 255, 255)},
                                           ColourCase{"GreyBackgroundBecomesWhite", 8, 8, 0, RGB(255, 255, 255)},
                                           ColourCase{"WhiteOnGreyTakesTheGreyThenBlack", 8, 7, 0, RGB(0, 0, 0)},
                                           ColourCase{"KeepSkipsBlack", 8, 2, 1, RGB(255, 0, 0)},
                                           ColourCase{"KeepStillSwaps", 8, 7, 1, RGB(112, 112, 112)}),
                         [](const ::testing::TestParamInfo<ColourCase>& i) { return i.param.name; });

// The return value is the number of entries, with dashes at even and gaps at odd positions; 0
// stands for a solid line. Style 20 is filled in here with a dash of 0.2, which would round to 0
// at scale 1.0 and must come out as 1, since a zero length would give a dash that covers no pixel.
TEST(LineStyles, PatternWidensGapsAndNeverGivesZero)
{
    int l[12];
    ASSERT_EQ(4, GLIB_LineStylePattern(2, l, 3));
    EXPECT_EQ(12, l[0]);
    EXPECT_EQ(7, l[1]);
    EXPECT_EQ(4, l[2]);
    EXPECT_EQ(7, l[3]);
    GLIB_LineStyles[20] = {1, 2, {0.2, 1.0}};
    // The scale is global, so it is saved and set to 1.0 to make the expected length independent
    // of its current value.
    double savedScale = GLIB_StyleScale;
    GLIB_StyleScale = 1.0;
    ASSERT_EQ(2, GLIB_LineStylePattern(20, l, 0));
    EXPECT_EQ(1, l[0]);
    GLIB_StyleScale = savedScale;
    EXPECT_EQ(0, GLIB_LineStylePattern(0, l, 1));
}

TEST_F(MemoryDevice, DashedLineLeavesGaps)
{
    // The line covers columns 0 to 100 of row 50, so 41 to 59 lit pixels means that about half of
    // it is drawn.
    GLIB_DevLine(0, 0, 50, 100, 50, 7, 1, 0);
    int lit = CountIn(kWhite, 0, 50, 100, 50);
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, 60);
    EXPECT_EQ(kWhite, Pixel(1, 50));
    EXPECT_EQ(kBlack, Pixel(5, 50));
}

// The return value is 1 both times although the switch ends up on in one case and off in the
// other. It therefore tells the state before the call, and callers cannot read the new state from
// it.
TEST_F(MemoryDevice, KeepSwitchesBitLeavesDirectDrawingOn)
{
    GLIB_KeepSwitchesSetting = 2;
    EXPECT_EQ(1, GLIB_SuspendDirectDrawing());
    EXPECT_TRUE(GLIB_DirectDrawing);
    GLIB_KeepSwitchesSetting = 0;
    EXPECT_EQ(1, GLIB_SuspendDirectDrawing());
    EXPECT_FALSE(GLIB_DirectDrawing);
    GLIB_DirectDrawing = true;
}

TEST_F(MemoryDevice, OpaqueBoxTextFillsItsCellWithTheBackground)
{
    Fill(kWhite);
    GLIB_SetFont(20, 10, 1, 0, 0);
    GLIB_SetTextColourCached(RGB(0, 0, 0));
    GLIB_SetBkColourCached(RGB(0, 0, 255));
    // Three spaces in cells 10 wide and 20 high, starting at (5, 5), cover columns 5 to 34 and
    // rows 5 to 24. Spaces have no strokes, so each checked pixel shows the background fill alone;
    // column 35 and row 25 are the first ones outside.
    GLIB_EncText(1, 5, 5, 20, 10, 1, 1, "   ", 3);
    GLIB_FlushDrawing();
    EXPECT_EQ(RGB(0, 0, 255), Raw(5, 5));
    EXPECT_EQ(RGB(0, 0, 255), Raw(34, 24));
    EXPECT_EQ(kWhite, Raw(35, 24));
    EXPECT_EQ(kWhite, Raw(34, 25));
}

TEST_F(MemoryDevice, XorTextWiderThanFiveThousandPixelsDrawsNothing)
{
    // 501 cells of 10 pixels make 5010, just over the limit of 5000. The two-letter call
    // afterwards shows that the same arguments do draw when the text is short.
    std::string text(501, 'W');
    GLIB_EncTextEx(1, 0, 0, 20, 10, 1, 0, text.c_str(), (int)text.size(), RGB(255, 255, 255), 0, 0, 0, 255);
    EXPECT_EQ(0, CountPixels(kWhite));
    GLIB_EncTextEx(1, 0, 0, 20, 10, 1, 0, "WW", 2, RGB(255, 255, 255), 0, 0, 0, 255);
    EXPECT_GT(CountIn(kWhite, 0, 0, 20, 20), 0);
}

TEST_F(MemoryDevice, CopyWithTargetOneStaysInsideTheMemoryDc)
{
    GLIB_DevRectangle(0, 0, 0, 9, 9, 2, -2, 0, 1, 1, 2, 255);
    // Copies the 10 by 10 block at (0, 0) to (50, 50), so (55, 55) turns red and (61, 61) lies
    // beyond the copy.
    GLIB_QueueBitBlt(0, 0, 10, 10, 50, 50);
    EXPECT_EQ(kRed, Pixel(55, 55));
    EXPECT_EQ(kBlack, Pixel(61, 61));
}

TEST_F(MemoryDevice, PaletteBrushIgnoresTheColourField)
{
    // The palette index 2 and the colour field disagree on purpose: red shows that the index
    // decides, green would show that the field was read.
    GLIB_EncSetBrush(1, 0, 2, 0x00FF00);
    GLIB_EncFillRect(1, 0, 0, 10, 10, 0, 255, 0);
    EXPECT_EQ(kRed, Pixel(5, 5));
}

// The direction is mirrored, so the arc's end becomes the GDI+ start: an arc from 0 to 90 degrees
// starts at 360 - 90 = 270 and sweeps 90. An arc from 270 to 90 degrees passes through zero and
// must sweep 180, not a negative angle. Equal angles give an empty sweep, not a full circle.
TEST(GdipAngles, CounterClockwiseYUpToGdiplus)
{
    double s, w;
    GLIB_GdipAngles(0, M_PI / 2, &s, &w);
    EXPECT_NEAR(270, s, 1e-9);
    EXPECT_NEAR(90, w, 1e-9);
    GLIB_GdipAngles(3 * M_PI / 2, M_PI / 2, &s, &w);
    EXPECT_NEAR(270, s, 1e-9);
    EXPECT_NEAR(180, w, 1e-9);
    GLIB_GdipAngles(1, 1, &s, &w);
    EXPECT_NEAR(0, w, 1e-9);
}

TEST_F(MemoryDevice, TranslucentFillsShareOneBrushUntilTheOpacityChanges)
{
    Fill(kWhite);
    long before = GLIB_GdipBrushesCreated;
    GLIB_DevRectangle(0, 0, 0, 20, 20, 2, -2, 0, 1, 1, 2, 128);
    GLIB_DevRectangle(0, 30, 30, 50, 50, 2, -2, 0, 1, 1, 2, 128);
    GLIB_FlushDrawing();
    long shared = GLIB_GdipBrushesCreated - before;
    GLIB_DevRectangle(0, 60, 60, 80, 80, 2, -2, 0, 1, 1, 2, 64);
    GLIB_FlushDrawing();
    // Zero is allowed as well as one, because a brush with this colour and opacity may already
    // exist before the test starts.
    EXPECT_LE(shared, 1);
    EXPECT_EQ(shared + 1, GLIB_GdipBrushesCreated - before);
    COLORREF c = Raw(70, 70);
    EXPECT_EQ(255, GetRValue(c));
    // Red at opacity 64 over white leaves 255 - 64 = 191 in the green channel; the red channel is
    // 255 in both and does not move.
    EXPECT_NEAR(191, GetGValue(c), 3);
}

// Opacity 255 has to stay on the plain GDI path for rectangles and polygons alike. The unchanged
// brush counter shows the path taken, which the pixels alone could not, since both ways would give
// the same red.
TEST_F(MemoryDevice, OpaqueFillNeverReachesGdiplus)
{
    long before = GLIB_GdipBrushesCreated;
    GLIB_DevRectangle(0, 0, 0, 20, 20, 2, -2, 0, 1, 1, 2, 255);
    GLIB_BeginPolygon(0, 2, -2, 0, 1, 2, 255);
    GLIB_PolygonPoint(30, 30);
    GLIB_PolygonPoint(60, 30);
    GLIB_PolygonPoint(45, 60);
    GLIB_EndPolygon();
    GLIB_FlushDrawing();
    EXPECT_EQ(before, GLIB_GdipBrushesCreated);
    EXPECT_EQ(kRed, Raw(45, 40));
}

// GDI+ has no XOR raster mix, so the mix mode takes precedence over the opacity 100. A blended
// white on white would have stayed white, which is why the black pixel tells the two apart.
TEST_F(MemoryDevice, XorPolygonUsesGdiEvenWhenTranslucent)
{
    Fill(kWhite);
    long before = GLIB_GdipBrushesCreated;
    GLIB_BeginPolygon(12, 7, -2, 0, 1, 7, 100);
    GLIB_PolygonPoint(10, 10);
    GLIB_PolygonPoint(60, 10);
    GLIB_PolygonPoint(60, 60);
    GLIB_PolygonPoint(10, 60);
    GLIB_EndPolygon();
    GLIB_FlushDrawing();
    EXPECT_EQ(before, GLIB_GdipBrushesCreated);
    EXPECT_EQ(kBlack, Raw(30, 30));  // white XOR white
}

// Positive brightness moves each channel towards 255 by the given percentage: 100 + 155 / 2 gives
// 178 and 0 gives 128. Negative brightness scales towards 0, so 100 becomes 50. Hatch spacing
// follows the resolution, but at 100 pixels it would shrink to about one pixel; the expected 4
// keeps the lines apart.
TEST_F(MemoryDevice, FillBrightnessAndHatchSpacing)
{
    EXPECT_EQ(RGB(178, 128, 128), GLIB_ApplyBrightness(RGB(100, 0, 0), 50));
    EXPECT_EQ(RGB(50, 0, 0), GLIB_ApplyBrightness(RGB(100, 0, 0), -50));
    EXPECT_EQ(19, GLIB_HatchSpacing(2, 2362));
    EXPECT_EQ(26, GLIB_HatchSpacing(5, 2362));
    EXPECT_EQ(4, GLIB_HatchSpacing(3, 100));
}

TEST_F(MemoryDevice, HatchedPolygonDrawsLinesInsideOnly)
{
    GLIB_BeginPolygon(0, 7, -2, 0, 2, 2, 255);
    GLIB_PolygonPoint(10, 10);
    GLIB_PolygonPoint(90, 10);
    GLIB_PolygonPoint(90, 90);
    GLIB_PolygonPoint(10, 90);
    GLIB_EndPolygon();
    GLIB_FlushDrawing();
    int inside = CountIn(kRed, 10, 10, 89, 89);
    // More than one full line of 80 pixels, but less than half of the 80 by 80 area: hatched,
    // neither empty nor solid.
    EXPECT_GT(inside, 80);
    EXPECT_LT(inside, 80 * 80 / 2);
    EXPECT_EQ(0, CountIn(kRed, 0, 0, 100, 8));
    EXPECT_EQ(0, CountIn(kRed, 0, 92, 100, 100));
    // The view clip is in force again afterwards.
    GLIB_DevLine(0, 0, 5, 100, 5, 7, 0, 1);
    EXPECT_EQ(kWhite, Pixel(3, 5));
}

// Opacity 0 drops the fill record (code 3) but keeps the outline (code 2). Its count is 4 for
// three corners, as the first point is repeated to close the figure. Pixel (35, 10) lies on the
// top edge and (50, 15) inside the triangle.
TEST_F(MemoryDevice, PolygonWithZeroOpacityDrawsItsOutlineOnly)
{
    GLIB_BeginPolygon(0, 7, 0, 0, 1, 2, 0);
    GLIB_PolygonPoint(10, 10);
    GLIB_PolygonPoint(60, 10);
    GLIB_PolygonPoint(60, 60);
    GLIB_EndPolygon();
    auto cmds = Take();
    EXPECT_TRUE(Only(cmds, 3).empty());
    auto outline = Only(cmds, 2);
    ASSERT_EQ(1u, outline.size());
    EXPECT_EQ(4, outline[0].I32(2));
    EXPECT_EQ(kWhite, Pixel(35, 10));
    EXPECT_EQ(kBlack, Pixel(50, 15));
}

TEST_F(MemoryDevice, PolygonCrossingTheClipDrawsItsVisibleEdgesOneByOne)
{
    GLIB_BeginPolygon(0, 7, 0, 0, 0, -1, 255);
    GLIB_PolygonPoint(10, 10);
    GLIB_PolygonPoint(300, 10);
    GLIB_PolygonPoint(300, 60);
    GLIB_PolygonPoint(10, 60);
    GLIB_EndPolygon();
    auto lines = Only(Take(), 4);
    EXPECT_EQ(3u, lines.size());  // the edge at x = 300 lies outside the clip
    EXPECT_EQ(kWhite, Pixel(10, 30));
}

// The centre lies 100000 below row 50, so the top of the circle just touches the bitmap. Over 50
// columns the arc drops by 50 * 50 / 200000, about 0.01 pixel, and so looks like a flat line near
// row 50.
TEST_F(MemoryDevice, HugeCircleIsDrawnAsAChainOfLines)
{
    GLIB_DevEllipse(0, 50, 100050, 100000, 100000, 150050, 100050, 150050, 100050, 0, 7, 0, 1);
    auto cmds = Take();
    EXPECT_TRUE(Only(cmds, 24).empty());
    EXPECT_EQ(1u, Only(cmds, 23).size());
    EXPECT_GT(CountIn(kWhite, 0, 45, 100, 55), 50);
}

TEST_F(MemoryDevice, TextWithZeroCellDrawsNothingAndFaceBeyondTableIsZero)
{
    GLIB_DrawTextDevice(10, 10, 0, 16, 0, 0, 0, "AB", 7, 0, 0, 0, 0);
    // A cell width of 0 ends the call before a font or text record is queued.
    EXPECT_TRUE(Take().empty());
    GLIB_DrawTextDevice(10, 10, 8, 16, 0, 0, 0, "AB", 7, 0, 300, 0, 0);
    auto fonts = Only(Take(), 14);
    ASSERT_EQ(1u, fonts.size());
    EXPECT_EQ(0, fonts[0].I16(18));
}

// A radius of 0 becomes one line record, a dot, and a radius of 1 becomes two. The tilted ellipse
// is enclosed by two records of code 20, on (1) and off (0); without the second, later drawing
// would be turned too.
TEST_F(MemoryDevice, SmallCirclesAndRotatedArcs)
{
    GLIB_DevEllipse(0, 50, 50, 0, 0, 50, 50, 50, 50, 0, 7, 0, 0);
    auto dot = Take();
    EXPECT_EQ(1u, Only(dot, 4).size());
    GLIB_DevEllipse(0, 50, 50, 1, 1, 51, 50, 51, 50, 0, 7, 0, 0);
    EXPECT_EQ(2u, Only(Take(), 4).size());
    GLIB_DevEllipse(0, 50, 50, 30, 10, 80, 50, 80, 50, 0.5, 7, 0, 0);
    auto rot = Only(Take(), 20);
    ASSERT_EQ(2u, rot.size());
    EXPECT_EQ(1, rot[0].bytes[2]);
    EXPECT_EQ(0, rot[1].bytes[2]);
}

// The log is cut into records by the library's own size function, so one wrong size would shift
// the codes of the records after it. Examples: code 1 has a 10-byte head, three points of 8 bytes
// and one count of 4, together 38; code 7 has 27 bytes before its three characters, together 30.
TEST_F(MemoryDevice, ReplayWalksEveryRecordSize)
{
    POINT pts[3] = {{1, 1}, {5, 5}, {9, 1}};
    int counts[1] = {3};
    int pixels[6] = {1, 1, 0xFF, 2, 2, 0xFF};
    GLIB_EncPolyPolyline(1, pts, counts, 3, 1);
    GLIB_EncPolyline(1, pts, 3);
    GLIB_EncLine(1, 0, 0, 3, 3);
    GLIB_EncText(1, 0, 0, 10, 5, 0, 0, "abc", 3);
    GLIB_EncTextPath(1, 0, 0, 5, 0, "ab", 2);
    GLIB_EncTextEx(1, 0, 0, 10, 5, 0, 0, "a", 1, 0xFFFFFF, 0, 0, 0, 128);
    GLIB_EncPixels(1, pixels, 2);
    GLIB_EncPie2(1, 0, 0, 10, 10, 0, 1, 0, 0, 1, 128, 0xFF, 0xFF);
    GLIB_EncArcBand(1, 0, 0, 10, 10, 0, 1, 0, 0, 1, 1, 128, 0xFF, 0xFF);
    auto cmds = Take();
    const int expected[][2] = {{1, 10 + 24 + 4}, {2, 6 + 24}, {4, 18}, {7, 30}, {8, 24},
                               {9, 44}, {29, 30}, {26, 53}, {27, 55}};
    ASSERT_EQ(9u, cmds.size());
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(expected[k][0], cmds[k].code);
        EXPECT_EQ((size_t)expected[k][1], cmds[k].bytes.size());
    }
}

TEST_F(MemoryDevice, DashedCircleLeavesGapsAlongItsArc)
{
    GLIB_DevEllipse(0, 50, 50, 30, 30, 80, 50, 80, 50, 0, 7, 0, 1);
    int solid = CountPixels(kWhite);
    Fill(kBlack);
    GLIB_DevEllipse(0, 50, 50, 30, 30, 80, 50, 80, 50, 0, 7, 4, 1);  // 8 on, 9 off
    auto cmds = Take();
    // Take returns the records of both circles, since Fill clears the picture but not the log. A
    // single code 23 therefore means that the solid circle was drawn another way.
    EXPECT_EQ(1u, Only(cmds, 23).size());
    int dashed = CountPixels(kWhite);
    // With 8 on and 9 off, 8 / 17 or about 47 percent of the arc is lit; the bounds of one and two
    // thirds leave room for rounding.
    EXPECT_GT(dashed, solid / 3);
    EXPECT_LT(dashed, solid * 2 / 3);
}

TEST_F(MemoryDevice, LongTextIsCutToTheAdvanceTableWithoutSplittingACharacter)
{
    std::string text;
    for (int k = 0; k < 600; ++k)
        text += "日";
    text = "A" + text;  // 1 + 1200 bytes: byte 1024 would split a character
    GLIB_DrawTextDevice(0, 0, 8, 16, 1, 0, 0, text.c_str(), 7, 0, 0, 0, 0);
    auto texts = Only(Take(), 7);
    ASSERT_EQ(1u, texts.size());
    // One byte for the A and 511 characters of two bytes give 1023; the next character would take
    // bytes 1023 and 1024 and pass the limit of 1024, so it is left out whole.
    EXPECT_EQ(1023, texts[0].I32(23));
}

// Width minus one is 0 on this device, so a pixel size found by dividing by it would be infinite
// and spread into later coordinates.
TEST(DeviceSlots, OnePixelWideDeviceKeepsAFinitePixelSize)
{
    HDC dc = CreateCompatibleDC(NULL);
    APP_OpenDcDeviceSlot(7, dc, 1, 1);
    int previous = APP_SelectDeviceSlot(7);
    EXPECT_TRUE(std::isfinite(GLIB_State.pixelSize));
    EXPECT_GT(GLIB_State.pixelSize, 0);
    // The previous slot can be negative, and selecting a number outside 0 to 49 ends the program.
    if (previous >= 0)
        APP_SelectDeviceSlot(previous);
    GLIB_Views[5].window = 7;
    APP_CloseDeviceSlot(7, 0);
    EXPECT_EQ(49, GLIB_Views[5].window);  // views of a closed slot fall back to slot 49
    EXPECT_EQ((HWND)0, APP_DeviceSlot[7].window);
}

// A quarter turn about (50, 50) sends the line to (80, 50) straight up to (50, 20). Hence (50, 35)
// is lit and (65, 50), on the unturned line, stays black.
TEST_F(MemoryDevice, RotationAboutAPointTurnsCounterClockwiseOnTheScreen)
{
    GLIB_SetPen(7, kWhite, 0, 0);
    GLIB_EncRotation(1, 1, 50, 50, M_PI / 2);
    GLIB_EncLine(1, 50, 50, 80, 50);
    GLIB_EncRotation(1, 0, 50, 50, 0);
    GLIB_EncLine(1, 10, 90, 20, 90);  // after the end: untransformed
    GLIB_FlushDrawing();
    EXPECT_EQ(kWhite, Raw(50, 35));
    EXPECT_EQ(kBlack, Raw(65, 50));
    EXPECT_EQ(kWhite, Raw(15, 90));
}

// The corner (20, 20) is the fixed point. A lean of 45 degrees moves the lower end from (20, 40)
// to (40, 40), so the side runs through (30, 30) and leaves (20, 35) black.
TEST_F(MemoryDevice, SlantedBoxKeepsItsCornerAndLeansItsSides)
{
    GLIB_SetPen(7, kWhite, 0, 0);
    GLIB_EncTransformBox(1, 1, 20, 20, 40, 20, 0, M_PI / 4);
    GLIB_EncLine(1, 20, 20, 20, 40);  // the left side of the box
    GLIB_EncTransformBox(1, 0, 20, 20, 40, 20, 0, M_PI / 4);
    GLIB_FlushDrawing();
    EXPECT_EQ(kWhite, Raw(20, 20));
    EXPECT_EQ(kWhite, Raw(30, 30));
    EXPECT_EQ(kBlack, Raw(20, 35));
}

TEST_F(MemoryDevice, SectorsFillTheirQuarterOpaqueOrBlended)
{
    GLIB_DrawFilledSector(50, 50, 40, 0, M_PI / 2, 0, 0, 7, 1, 2, 255);
    EXPECT_EQ(kRed, Pixel(60, 40));   // upper right (world y up)
    EXPECT_EQ(kBlack, Pixel(40, 60));
    Fill(kWhite);
    GLIB_DrawFilledSector(50, 50, 40, M_PI, 3 * M_PI / 2, 0, -2, 7, 1, 2, 128);
    COLORREF c = Pixel(40, 60);       // lower left
    EXPECT_EQ(255, GetRValue(c));
    // Half-transparent red over white: 255 - 128 = 127 in the green channel.
    EXPECT_NEAR(127, GetGValue(c), 3);
    EXPECT_EQ(kWhite, Pixel(60, 40));
}

// The arc from 0 to pi is the upper half and its chord is the diameter at row 50, so five rows
// above is filled and five rows below is not.
TEST_F(MemoryDevice, EllipseChordFillsTheRegionBetweenArcAndChord)
{
    Fill(kWhite);
    GLIB_DrawEllipseChord(50, 50, 40, 20, 0, 0, M_PI, 0, -2, 7, 1, 2, 255);
    EXPECT_EQ(kRed, Pixel(50, 45));
    EXPECT_EQ(kWhite, Pixel(50, 55));
}

// Fills skip the step to black that lines go through: red stays red while the background colour 8
// still turns white. The last check is for a direct colour: the top byte 0x7F is dropped, and the
// lowest byte is red.
TEST_F(MemoryDevice, MonochromeFillsOnlySwap)
{
    GLIB_CurrentDevice->colourMode = 1;
    GLIB_BackgroundColour = 8;
    EXPECT_EQ(RGB(255, 0, 0), GLIB_ResolveFillColour(2, nullptr));
    EXPECT_EQ(kWhite, GLIB_ResolveFillColour(8, nullptr));
    GLIB_CurrentDevice->colourMode = 0;
    GLIB_BackgroundColour = 0;
    EXPECT_EQ(RGB(255, 0, 0), GLIB_ResolveFillColour(2, nullptr));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), GLIB_ResolveColour(0, 0x7F563412, nullptr));
}

// With direct drawing off, the line is still waiting when the clip shrinks to a corner of the
// bitmap. Pixel (60, 50) is lit only if the gathered segments are put out under the old clip.
TEST_F(MemoryDevice, GatheredSegmentsKeepTheClipTheyWereDrawnUnder)
{
    GLIB_DirectDrawing = false;
    GLIB_DevLine(0, 0, 50, 100, 50, 7, 0, 1);
    GLIB_SetClipRect(0, 0, 10, 10);
    GLIB_FlushDrawing();
    GLIB_DirectDrawing = true;
    EXPECT_EQ(kWhite, Raw(60, 50));
}

// A run of pixels replayed into the back buffer sets each pixel as SetPixelV does, one after the
// other: compared with the same pixels set by SetPixelV in the test into a bitmap of the same
// kind, under the same clip and mix mode, from the same picture.
struct PixelRunCase {
    const char* name;
    bool bottomUp;
    int clipRects;  // 0: no clip region; else that many separate 7-pixel-wide columns
    int rop;
};

class PixelRun : public MemoryDevice, public ::testing::WithParamInterface<PixelRunCase> {};

TEST_P(PixelRun, SetsEveryPixelAsSetPixelDoesInOrder)
{
    const PixelRunCase& c = GetParam();
    const int W = width, H = height;
    auto makeBitmap = [&](HDC into, unsigned** bitsOut) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = W;
        // A negative height makes the DIB top-down, a positive one bottom-up, which reverses the
        // order of rows in memory.
        bi.bmiHeader.biHeight = c.bottomUp ? H : -H;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        HBITMAP b = CreateDIBSection(into, &bi, DIB_RGB_COLORS, &p, NULL, 0);
        unsigned* px = (unsigned*)p;
        for (int k = 0; k < W * H; ++k)
            px[k] = (unsigned)k * 2654435761u & 0xFFFFFF;  // a picture that a mix mode changes
        *bitsOut = px;
        return b;
    };
    unsigned* drawn = nullptr;
    // The fixture's bitmap is swapped for one of the wanted row order; the device slot keeps the
    // same DC and so draws into the new one.
    HBITMAP target = makeBitmap(dc, &drawn);
    HGDIOBJ before = SelectObject(dc, target);
    HDC refDc = CreateCompatibleDC(dc);
    unsigned* expected = nullptr;
    HBITMAP refBmp = makeBitmap(refDc, &expected);
    HGDIOBJ refOld = SelectObject(refDc, refBmp);
    HRGN clip = NULL;
    for (int k = 0; k < c.clipRects; ++k) {
        // Columns 7 pixels wide with 2 free between them, each starting one row lower: k = 0
        // covers columns 3 to 9 from row 2, k = 1 covers 12 to 18 from row 3.
        HRGN r = CreateRectRgn(3 + 9 * k, 2 + k, 10 + 9 * k, H - 4);
        if (!clip) {
            clip = r;
        } else {
            // The union copies the area, so r can go at once; the first region lives on as the
            // union itself.
            CombineRgn(clip, clip, r, RGN_OR);
            DeleteObject(r);
        }
    }
    for (HDC h : {dc, refDc}) {
        // A null region removes the clip, including the one the fixture set for the view.
        // Otherwise GDI takes a copy, and the test still owns the region.
        SelectClipRgn(h, clip);
        SetROP2(h, c.rop);
    }
    // Pixels inside, on the edges and outside the bitmap, many of them set twice in other colours,
    // and a palette index.
    std::vector<int> run;
    // A fixed seed repeats the same run each time, so a reported pixel can be found again.
    unsigned seed = 12345;
    for (int k = 0; k < 3000; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Gives -6 to W + 5, so pixels fall up to six columns beyond either side and must be
        // dropped.
        int x = (int)(seed >> 8) % (W + 12) - 6;
        seed = seed * 1103515245u + 12345u;
        int y = (int)(seed >> 8) % (H + 12) - 6;
        seed = seed * 1103515245u + 12345u;
        int colour = k == 1500 ? 0x01000003 : (int)(seed >> 8 & 0xFFFFFF);
        run.insert(run.end(), {x, y, colour});
    }
    // The four corners come last so that no random pixel can paint over them.
    run.insert(run.end(), {0, 0, 0x0000FF, W - 1, H - 1, 0x00FF00, W - 1, 0, 0xFF0000, 0, H - 1, 0x123456});
    const int n = (int)run.size() / 3;
    GLIB_EncPixels(1, run.data(), n);
    GLIB_FlushDrawing();
    for (int k = 0; k < n; ++k)
        SetPixelV(refDc, run[3 * k], run[3 * k + 1], (COLORREF)run[3 * k + 2]);
    // GDI may hold back calls in a batch; the bits may be read directly only after it is flushed.
    GdiFlush();
    int differ = 0, firstX = -1, firstY = -1;
    for (int k = 0; k < W * H; ++k)
        if (drawn[k] != expected[k] && differ++ == 0) {
            firstX = k % W;
            firstY = k / W;
        }
    // The row is counted in memory, so in a bottom-up bitmap row 0 is the lowest line of the
    // picture.
    EXPECT_EQ(0, differ) << "first different pixel at column " << firstX << ", bitmap row " << firstY;
    SelectClipRgn(dc, NULL);
    SetROP2(dc, R2_COPYPEN);
    // The fixture's bitmap goes back in before the target is deleted, because a bitmap cannot be
    // deleted while selected into a DC.
    SelectObject(dc, before);
    DeleteObject(target);
    SelectObject(refDc, refOld);
    DeleteObject(refBmp);
    DeleteDC(refDc);
    if (clip)
        DeleteObject(clip);
}

// The test compares pixels and not the path taken, so a change in which cases are left to GDI does
// not break it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelRun,
    ::testing::Values(PixelRunCase{"TopDownNoClip", false, 0, R2_COPYPEN},
                      PixelRunCase{"BottomUpNoClip", true, 0, R2_COPYPEN},
                      PixelRunCase{"TopDownOneRect", false, 1, R2_COPYPEN},
                      PixelRunCase{"BottomUpThreeRects", true, 3, R2_COPYPEN},
                      PixelRunCase{"TwelveRectsLeftToGdi", false, 12, R2_COPYPEN},
                      PixelRunCase{"XorMixLeftToGdi", true, 1, R2_XORPEN}),
    [](const ::testing::TestParamInfo<PixelRunCase>& i) { return std::string(i.param.name); });

struct SlotErrorCase {
    // which picks the library call in the switch of the test.
    int which, slot;
    const char* where;
};
class SlotErrors : public ::testing::TestWithParam<SlotErrorCase> {};

// A slot number outside 0..49 ends the program with the library error of the call.
TEST_P(SlotErrors, NameTheCallOfWin32Lb)
{
    const SlotErrorCase& c = GetParam();
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] {
        switch (c.which) {
        case 0: APP_SelectDeviceSlot(c.slot); break;
        case 1: APP_OpenWindowDeviceSlot(c.slot, NULL, 0); break;
        case 2: APP_OpenDcDeviceSlot(c.slot, NULL, 1, 1); break;
        case 3: APP_CloseDeviceSlot(c.slot, 0); break;
        }
    }));
    // Stops here if no box came up, since the next check reads the first one.
    ASSERT_EQ(1u, boxes.Count());
    // Position 0 means that the message begins with this text; what follows it is left open.
    EXPECT_EQ(0u, boxes.Boxes()[0].text.find(std::string(" L1000:ライブラリーエラー(") + c.where + ")"))
        << boxes.Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(DeviceSlots, SlotErrors,
                         ::testing::Values(SlotErrorCase{0, 50, "WIN32_LB.cpp:200"},
                                           SlotErrorCase{0, -1, "WIN32_LB.cpp:200"},
                                           SlotErrorCase{1, 50, "WIN32_LB.cpp:300"},
                                           SlotErrorCase{2, -1, "WIN32_LB.cpp:400"},
                                           SlotErrorCase{3, 50, "WIN32_LB.cpp:500"}));
