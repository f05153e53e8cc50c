// World and device primitives through the whole road (world → queue → drawing thread → GDI),
// checked on the pixels of a memory DC or on the decoded command stream.
#include "glib_fixture.h"
#include <cmath>

TEST_F(MemoryDevice, LineFromOriginLandsOnTheDiagonalPixels)
{
    // World y runs upwards and pixel rows downwards, so at one unit per pixel world (k, k) lands
    // on column k, row 100 - k. The loop stops before k = 10 and leaves the end pixel of the line
    // unchecked.
    GLIB_DrawLine(0, 0, 10, 10, 0, 2);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(kRed, Pixel(k, 100 - k)) << k;
    EXPECT_EQ(kBlack, Pixel(5, 100));
    EXPECT_EQ(kBlack, Pixel(0, 99));
}

TEST_F(MemoryDevice, LineAtAnotherScaleLandsOnScaledPixels)
{
    // Two world units now share a pixel: x from 0 to 100 covers columns 0 to 50, and y = 100 falls
    // on row 50. Column 25 is therefore lit and column 60 is not.
    GLIB_SetWindow(0, 0, 0, 200, 200);
    GLIB_DrawLine(0, 100, 100, 100, 0, 7);
    EXPECT_EQ(kWhite, Pixel(25, 50));
    EXPECT_EQ(kBlack, Pixel(60, 50));
}

TEST_F(MemoryDevice, LineFromFarOutsideIsClippedToItsVisiblePart)
{
    GLIB_DrawLine(-1e6, 50, 1e6, 50, 0, 7);
    auto lines = Only(Take(), 4);
    ASSERT_EQ(1u, lines.size());
    // In a line command the start column is at byte 2 and the end column at byte 10. The bounds
    // let the clipped ends lie a few pixels outside the view, but not near the typed million.
    EXPECT_GE(lines[0].I32(2), -3);
    EXPECT_LE(lines[0].I32(10), 104);
    EXPECT_EQ(kWhite, Pixel(0, 50));
    EXPECT_EQ(kWhite, Pixel(99, 50));
}

TEST_F(MemoryDevice, LineWhollyToOneSideDrawsNothing)
{
    // The y range spans the view, but both ends have x below 0, so the line is dropped before any
    // command is encoded.
    GLIB_DrawLine(-50, -50, -10, 80, 0, 7);
    EXPECT_TRUE(Only(Take(), 4).empty());
}

TEST_F(MemoryDevice, LineOnOnePixelBecomesADevicePoint)
{
    // At one unit per pixel both ends fall on column 20, row 80. The line must still leave a
    // visible dot.
    GLIB_DrawLine(20.1, 20.1, 20.2, 20.2, 0, 7);
    auto lines = Only(Take(), 4);
    ASSERT_EQ(1u, lines.size());
    // A device point is a segment lengthened by one column.
    EXPECT_EQ(lines[0].I32(2) + 1, lines[0].I32(10));
    EXPECT_EQ(kWhite, Pixel(20, 80));
}

// The code says which ends were moved: 0 nothing visible, 1 neither, 2 the start, 3 the end, 4
// both.
struct ClipCase {
    const char* name;
    double x1, y1, x2, y2;
    int code;
    double cx1, cy1, cx2, cy2;
};

class ClipLine : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipLine, Codes)
{
    const ClipCase& c = GetParam();
    double box[4] = {0, 0, 10, 10};
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(c.code, GLIB_ClipLineToView(box, &x1, &y1, &x2, &y2));
    // With code 0 the end points are not compared, so the zeros in those rows are only filler.
    if (c.code > 0) {
        EXPECT_NEAR(c.cx1, x1, 1e-9);
        EXPECT_NEAR(c.cy1, y1, 1e-9);
        EXPECT_NEAR(c.cx2, x2, 1e-9);
        EXPECT_NEAR(c.cy2, y2, 1e-9);
    }
}

// MissesTheCorner is the case that testing the ends against one side at a time cannot settle: one
// end is left of the box and the other above it. The line climbs one unit per unit, so at x = 0 it
// is already at y = 5 + 6 = 11, over the top edge at 10, and the code must be 0.
INSTANTIATE_TEST_SUITE_P(
    Primitives, ClipLine,
    ::testing::Values(ClipCase{"BothLeft", -5, 1, -1, 9, 0, 0, 0, 0, 0},
                      ClipCase{"BothRight", 11, 1, 15, 9, 0, 0, 0, 0, 0},
                      ClipCase{"BothBelow", 1, -3, 9, -1, 0, 0, 0, 0, 0},
                      ClipCase{"BothAbove", 1, 13, 9, 11, 0, 0, 0, 0, 0},
                      ClipCase{"Inside", 1, 1, 9, 9, 1, 1, 1, 9, 9},
                      ClipCase{"StartOutside", -5, 5, 5, 5, 2, 0, 5, 5, 5},
                      ClipCase{"EndOutside", 5, 5, 5, 20, 3, 5, 5, 5, 10},
                      ClipCase{"BothOutside", -5, 5, 15, 5, 4, 0, 5, 10, 5},
                      ClipCase{"DiagonalThroughCorners", -5, -5, 15, 15, 4, 0, 0, 10, 10},
                      ClipCase{"MissesTheCorner", -6, 5, 5, 16, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClipCase>& i) { return i.param.name; });

TEST_F(MemoryDevice, FilledPolygonCoversItsInside)
{
    double xs[4] = {10, 60, 60, 10}, ys[4] = {10, 10, 40, 40};
    GLIB_DrawPolygon(4, xs, ys, 0, 7, 1, 2, 255);
    // Pixel (30, 75) is world (30, 25), inside the polygon; (70, 75) lies to the right of its edge
    // at x = 60.
    EXPECT_EQ(kRed, Pixel(30, 75));
    EXPECT_EQ(kBlack, Pixel(70, 75));
}

TEST_F(MemoryDevice, PolygonWithoutFillDrawsOnlyItsClosedOutline)
{
    double xs[3] = {10, 60, 10}, ys[3] = {10, 10, 60};
    // There are two ways to get no fill: variant 0 passes -1 as the fill colour, variant 1 passes
    // a real colour with filling switched off. Both must leave out the fill command (code 3) and
    // keep the outline (code 2).
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 1)
            GLIB_SetFillEnable(0);
        GLIB_DrawPolygon(3, xs, ys, 0, 7, 1, variant == 0 ? -1 : 2, 255);
        auto cmds = Take();
        EXPECT_TRUE(Only(cmds, 3).empty());
        auto lines = Only(cmds, 2);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(4, lines[0].I32(2));  // closed: back to the first vertex
    }
    EXPECT_EQ(kBlack, Pixel(20, 80));
}

TEST_F(MemoryDevice, PolygonWithFarVerticesIsReducedToTheWindow)
{
    double xs[4] = {-1e7, 1e7, 1e7, -1e7}, ys[4] = {-1e7, -1e7, 1e7, 1e7};
    // Line style -2 draws no outline, which leaves the fill as the thing under test.
    GLIB_DrawPolygon(4, xs, ys, -2, 7, 1, 2, 255);
    auto fills = Only(Take(), 3);
    ASSERT_EQ(1u, fills.size());
    // A fill command holds its vertex count at byte 9 and, from byte 13, eight bytes per vertex:
    // x, then y. The reduced vertices must stay near the 100-pixel view, yet the polygon must
    // still cover its centre.
    int n = fills[0].I32(9);
    for (int k = 0; k < n; ++k) {
        EXPECT_LT(abs(fills[0].I32(13 + 8 * k)), 200);
        EXPECT_LT(abs(fills[0].I32(17 + 8 * k)), 200);
    }
    EXPECT_EQ(kRed, Pixel(50, 50));
}

TEST(PolygonReduction, SmallPolygonsNeedNoHeapAndKeepVerticesInTheBox)
{
    // The polygon is a circle of radius 1000 around the centre of the box. Its vertices all lie
    // outside the box, while the box lies wholly inside it (its corners are about 71 from the
    // centre). A reduction that merely dropped outside vertices would return nothing, hence the
    // check for at least 3.
    const int n = 330;
    std::vector<double> xs(n), ys(n);
    for (int k = 0; k < n; ++k) {
        double a = 2 * M_PI * k / n;
        xs[k] = 50 + 1000 * cos(a);
        ys[k] = 50 + 1000 * sin(a);
    }
    double box[4] = {0, 0, 100, 100};
    std::vector<double> ox(3 * n + 8), oy(3 * n + 8);
    int m = GLIB_ReducePolygonToView(box, n, xs.data(), ys.data(), ox.data(), oy.data());
    EXPECT_GE(m, 3);
    EXPECT_LT(m, 3 * n + 8);
    // The counter is compared across a complete draw and flush: 330 vertices must be handled
    // without a new heap block.
    long before = GLIB_PolygonHeapBlocks;
    GLIB_Init();
    GLIB_SetWindow(0, 0, 0, 100, 100);
    GLIB_DrawPolygon(n, xs.data(), ys.data(), -2, 7, 1, 2, 255);
    GLIB_FlushDrawing();
    EXPECT_EQ(before, GLIB_PolygonHeapBlocks);
}

TEST_F(MemoryDevice, RectanglePartlyOutsideHasNoOutlineOnClampedSides)
{
    // The right side at x = 500 is cut to the view and must not get a line there, so the other
    // three sides are sent as separate line commands. The fill still reaches column 100, which is
    // why that pixel is red and not white.
    GLIB_DrawRectangle(50, 20, 500, 60, 0, 7, 1, 2, 255);
    auto cmds = Take();
    auto lines = Only(cmds, 4);
    EXPECT_EQ(3u, lines.size());  // the right side was clamped
    EXPECT_EQ(kWhite, Pixel(50, 60));
    EXPECT_EQ(kRed, Pixel(70, 60));
    EXPECT_EQ(kRed, Pixel(100, 60));
}

TEST_F(MemoryDevice, RectangleInsideIsOneFillAndOneOutline)
{
    GLIB_DrawRectangle(10, 10, 40, 30, 0, 7, 1, 2, 255);
    auto cmds = Take();
    // With no side clamped, the fill is one rectangle command (code 6) and the outline one
    // polyline (code 2) instead of single lines.
    EXPECT_EQ(1u, Only(cmds, 6).size());
    EXPECT_EQ(1u, Only(cmds, 2).size());
    EXPECT_EQ(kWhite, Pixel(10, 90));
    EXPECT_EQ(kRed, Pixel(25, 80));
}

TEST_F(MemoryDevice, StyledRectangleIsAlwaysSolid)
{
    GLIB_DrawRectangleStyled(10, 10, 50, 50, 3, 7, 0.0);
    auto lines = Only(Take(), 4);
    EXPECT_EQ(4u, lines.size());
    // The counted strip is the top edge, row 50, columns 10 to 50: 41 pixels. Asking for 40 leaves
    // no room for the gaps of a dash pattern.
    EXPECT_GE(CountIn(kWhite, 10, 50, 50, 50), 40);  // no gaps of a dashed style
}

TEST_F(MemoryDevice, MarkBeyondItsScaleLimitIsASmallPlus)
{
    // The last argument is the scale limit. With 0.0 the mark is past it and shrinks to the centre
    // pixel and its four neighbours, five in all; the next test passes -1.0 and gets the full
    // shape.
    GLIB_DrawMark(50, 50, 0x02, 7, -1, 5.0, 0.0);
    EXPECT_EQ(5, CountPixels(kWhite));
    EXPECT_EQ(kWhite, Pixel(49, 50));
    EXPECT_EQ(kWhite, Pixel(51, 50));
    EXPECT_EQ(kWhite, Pixel(50, 49));
}

TEST_F(MemoryDevice, MarkWithinItsLimitDrawsItsShape)
{
    GLIB_DrawMark(50, 50, 0x02, 7, -1, 5.0, -1.0);
    // u is half the mark's size in pixels: 100 / pixPer100mm is the millimetres per pixel. At 400
    // pixels per 100 mm, 5 mm is 20 pixels and u = (20 + 1) * 0.5, cut to 10.
    int u = (int)((5.0 / (100.0 / GLIB_State.pixPer100mm) + 1) * 0.5);
    // If u were 1, the shape could not be told from the small plus.
    EXPECT_GT(u, 2);
    EXPECT_EQ(kWhite, Pixel(50 - u, 50));
    EXPECT_EQ(kWhite, Pixel(50 + u, 50));
    EXPECT_EQ(kBlack, Pixel(50, 50));
}

TEST_F(MemoryDevice, DisabledDrawingOnlyMovesTheCurrentPoint)
{
    // Switching drawing off stops the commands only. The line still moves the current point to its
    // end and is still recorded, as one opcode byte and 38 bytes of data.
    GLIB_Attr.drawEnabled = 0;
    OpenSegment(0);
    GLIB_DrawLine(1, 2, 30, 40, 0, 7);
    EXPECT_TRUE(Take().empty());
    EXPECT_DOUBLE_EQ(30, GLIB_Views[0].curX);
    EXPECT_DOUBLE_EQ(40, GLIB_Views[0].curY);
    EXPECT_EQ(1 + 38, GLIB_Segments[0].length);
    GLIB_Attr.drawEnabled = 1;
}

TEST_F(MemoryDevice, CircleInsideIsOneArcAndCrossingCircleIsClipped)
{
    GLIB_DrawCircle(50, 50, 20, 0, 7);
    auto arcs = Only(Take(), 24);
    ASSERT_EQ(1u, arcs.size());
    EXPECT_EQ(kWhite, Pixel(70, 50));
    EXPECT_EQ(kWhite, Pixel(50, 30));
    // Half of this circle lies left of the view. One arc command must remain, and it must include
    // the rightmost point, column 20.
    GLIB_DrawCircle(0, 50, 20, 0, 7);
    auto parts = Only(Take(), 24);
    EXPECT_EQ(1u, parts.size());
    EXPECT_EQ(kWhite, Pixel(20, 50));
}

TEST_F(MemoryDevice, FilledCircleFillsAndTranslucentFillBlends)
{
    GLIB_DrawFilledCircle(50, 50, 20, 0, 7, 1, 2, 255);
    EXPECT_EQ(kRed, Pixel(50, 50));
    Fill(kWhite);
    // Red at opacity 128 over white keeps red at 255 and leaves green and blue at 255 * (1 - 128 /
    // 255) = 127.
    GLIB_DrawRectangle(10, 10, 60, 60, -2, 7, 1, 2, 128);
    COLORREF c = Pixel(30, 70);
    EXPECT_EQ(255, GetRValue(c));
    EXPECT_NEAR(127, GetGValue(c), 3);
    EXPECT_NEAR(127, GetBValue(c), 3);
}

TEST_F(MemoryDevice, XorRubberBandRestoresTheScreen)
{
    GLIB_DrawRectangle(20, 20, 70, 70, 0, 7, 1, 2, 255);
    // The pixels are written by the drawing thread, so the queue has to be flushed before they are
    // copied, and again before they are compared.
    GLIB_FlushDrawing();
    std::vector<unsigned> before(bits, bits + width * height);
    // Mode 12 combines colours by XOR, so drawing the same shapes a second time cancels the first
    // pass. The loop must run an even number of times.
    GLIB_SetDrawMode(12);
    for (int k = 0; k < 2; ++k) {
        GLIB_DrawLine(0, 0, 100, 80, 0, 7);
        GLIB_DrawRectangle(10, 30, 80, 50, 0, 6, 0, -1, 255);
    }
    GLIB_SetDrawMode(0);
    GLIB_FlushDrawing();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bits));
    // A mode that drew nothing would pass the comparison above as well. This single line, on a row
    // the rectangles do not touch, proves that XOR drawing is visible.
    GLIB_SetDrawMode(12);
    GLIB_DrawLine(0, 10, 100, 10, 0, 7);
    GLIB_SetDrawMode(0);
    EXPECT_EQ(kWhite, Pixel(50, 90));
}

TEST_F(MemoryDevice, ThinOffScreenSegmentsAreBatched)
{
    // With direct drawing off, thin segments are gathered into polylines (code 1) instead of going
    // out as single lines (code 4). Pixel (50, 89) is world y = 11, drawn by the segments around k
    // = 150.
    GLIB_DirectDrawing = false;
    for (int k = 0; k < 300; ++k)
        GLIB_DrawLine(k % 100, 10 + k / 100, (k + 1) % 100, 10 + k / 100, 0, 7);
    auto cmds = Take();
    EXPECT_TRUE(Only(cmds, 4).empty());
    EXPECT_FALSE(Only(cmds, 1).empty());
    EXPECT_EQ(kWhite, Pixel(50, 89));
}

TEST(SegmentBatch, ChainIsOneCommandAndDotOnTheEndIsDropped)
{
    // There is no fixture here, so leftovers in the batch, the queue and the log are cleared by
    // hand; otherwise the exact counts below would be off.
    GLIB_DropPolylineBatch();
    GLIB_DirectDrawing = false;
    GLIB_FlushDrawing();
    CommandLog::Commands().clear();
    GLIB_ReplayObserver = &CommandLog::Observe;
    // Each segment starts where the previous one ended and adds one point: 488 segments make 489
    // points. The dot adds none, the next segment makes 490, and the one after that sends the
    // batch to the queue.
    for (int k = 0; k < 488; ++k)
        GLIB_BatchSegment(k, 0, k + 1, 0);
    GLIB_BatchSegment(488, 0, 488, 0);  // a dot on the last point changes nothing
    GLIB_BatchSegment(488, 0, 489, 0);  // 490 points: still gathered
    EXPECT_EQ(0, GLIB_Queue->front->used.load());
    GLIB_BatchSegment(489, 0, 490, 0);
    EXPECT_EQ(1, GLIB_Queue->front->count);
    GLIB_FlushDrawing();
    ASSERT_EQ(1u, CommandLog::Commands().size());
    const Cmd& c = CommandLog::Commands()[0];
    EXPECT_EQ(1, c.code);
    EXPECT_EQ(492, c.I32(2));
    EXPECT_EQ(2, c.I32(6));
    // The observer and the drawing flag are globals and must be set back for the tests that
    // follow.
    GLIB_ReplayObserver = nullptr;
    GLIB_DirectDrawing = true;
}

TEST_F(MemoryDevice, ArcFromZeroToHalfPiIsTheUpperRightQuarter)
{
    // Angles are in radians and grow anticlockwise from the positive x axis. This quarter covers
    // about columns 50 to 80 and rows 20 to 50; the left part and the lower part must stay empty.
    GLIB_DrawArc(50, 50, 30, 0, M_PI / 2, 0, 0, 7);
    GLIB_FlushDrawing();
    EXPECT_GT(CountIn(kWhite, 51, 15, 85, 49), 20);
    EXPECT_EQ(0, CountIn(kWhite, 0, 0, 45, 100));
    EXPECT_EQ(0, CountIn(kWhite, 0, 55, 100, 100));
}

TEST(Affine, FromThreePointsMapsThemExactly)
{
    // The coefficients can be read off the points: (0,0) to (5,5) gives m[4] = m[5] = 5, (10,0) to
    // (5,25) gives m[0] = 0 and m[1] = 2, and (0,10) to (-5,5) gives m[2] = -1 and m[3] = 0.
    double s[6] = {0, 0, 10, 0, 0, 10}, t[6] = {5, 5, 5, 25, -5, 5};
    double m[6];
    GLIB_AffineFromPoints(s, t, m);
    for (int k = 0; k < 3; ++k) {
        double x = s[2 * k], y = s[2 * k + 1];
        EXPECT_NEAR(t[2 * k], m[0] * x + m[2] * y + m[4], 1e-9);
        EXPECT_NEAR(t[2 * k + 1], m[1] * x + m[3] * y + m[5], 1e-9);
    }
}

namespace {
// The callbacks below are lambdas without captures, so they can leave their results only in static
// members.
struct CallbackLog {
    static int symbols, areas;
    static double lastY2;
    static int lastKind;
};
int CallbackLog::symbols = 0, CallbackLog::areas = 0, CallbackLog::lastKind = 0;
double CallbackLog::lastY2 = 0;
}  // namespace

TEST_F(MemoryDevice, CallbacksRunUnderSavedAttributesAndOnlyWhenSet)
{
    // With no callback set, both calls must return without doing anything.
    GLIB_DrawUserSymbol(5, 5, 1, 0, 7, 1, 2, 3);
    GLIB_DrawByCallback(1, 2, 3, 4, 9, nullptr, 0);
    EXPECT_EQ(0, CallbackLog::symbols + CallbackLog::areas);
    // Adding p3 checks two things at once: a sum of 3 means one call, and the last argument
    // arriving as 3.
    GLIB_Attr.symbolCallback = [](double, double, int, int, int, long long, long long, long long p3) {
        CallbackLog::symbols += (int)p3;
        GLIB_Attr.colour = 2;  // changed inside, restored afterwards
    };
    GLIB_Attr.areaCallback = [](double, double, double, double y2, int kind, void*) {
        ++CallbackLog::areas;
        CallbackLog::lastY2 = y2;
        CallbackLog::lastKind = kind;
    };
    GLIB_DrawUserSymbol(5, 5, 1, 0, 7, 1, 2, 3);
    EXPECT_EQ(3, CallbackLog::symbols);
    EXPECT_EQ(7, GLIB_Attr.colour);
    // The 100 does not reach the callback as it is but as 100 mm turned into world units. At one
    // unit per pixel and 400 pixels per 100 mm it would arrive as 400.
    GLIB_DrawByCallback(1, 2, 3, 100, 9, nullptr, 0);
    EXPECT_EQ(1, CallbackLog::areas);
    EXPECT_EQ(9, CallbackLog::lastKind);
    EXPECT_NEAR(GLIB_GetWorldPerPixel(0) * 100 / (100.0 / GLIB_State.pixPer100mm), CallbackLog::lastY2, 1e-9);
    GLIB_Attr.symbolCallback = nullptr;
    GLIB_Attr.areaCallback = nullptr;
}

TEST_F(MemoryDevice, ViewFramesFillWithTheBackground)
{
    Fill(kWhite);
    GLIB_Attr.background = 4;
    GLIB_DrawViewFrames();
    EXPECT_EQ(RGB(0, 255, 0), Pixel(50, 50));
    EXPECT_EQ(RGB(0, 255, 0), Pixel(0, 0));
    GLIB_Attr.background = 0;
}

TEST_F(MemoryDevice, FrameControlDrawsACheckBox)
{
    Fill(RGB(10, 20, 30));
    GLIB_DrawFrameControl(1, 0, 10, 60, 40, 30);
    int changed = 0;
    // World y from 30 to 60 is rows 40 to 70. The odd fill colour makes painted pixels easy to
    // count, and the pixel outside the control must keep it.
    for (int y = 40; y <= 70; ++y)
        for (int x = 10; x <= 40; ++x)
            changed += Raw(x, y) != RGB(10, 20, 30);
    EXPECT_GT(changed, 100);
    EXPECT_EQ(RGB(10, 20, 30), Raw(80, 10));
}

TEST_F(MemoryDevice, OtherNamesReachTheSameOperations)
{
    // These names are overloaded, and the arguments choose the operation: GLIB_DrawEllipse with
    // two angles records a circular arc (40), GLIB_DrawArc with a second radius an ellipse (43).
    // The recorded opcodes show which one ran.
    OpenSegment(0);
    GLIB_DrawEllipse(50, 50, 20, 0, 1, 0, 0, 7);               // the circular arc
    GLIB_DrawArc(50, 50, 20, 10, 0, 0, 7);                     // the rotated ellipse
    GLIB_DrawFilledEllipse(50, 50, 20, 0, 1, 0, 0, 7, 1, 2, 255);  // the sector
    GLIB_DrawFilledSector(50, 50, 20, 10, 0, 0, 7, 1, 2, 255);     // the filled ellipse
    GLIB_State.openSegment = -1;
    const unsigned char* d = (const unsigned char*)GLIB_Segments[0].buffer->data;
    // Records follow one another without padding, so each opcode lies one byte plus the data size
    // (48, 46, 55) after the one before it.
    EXPECT_EQ(40, d[0]);
    EXPECT_EQ(43, d[1 + 48]);
    EXPECT_EQ(41, d[2 + 48 + 46]);
    EXPECT_EQ(44, d[3 + 48 + 46 + 55]);
}
