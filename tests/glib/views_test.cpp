// State after start-up, views, transforms, the hit test and index checks.
#include "glib_fixture.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "sys/diag.h"
#include "sys/sys_hooks.h"
#include <cmath>

TEST_F(MemoryDevice, StartUpLeavesViewZeroCurrentWithTheDefaultAttributes)
{
    // Start-up is run again here so that the checks see its own result and not what the fixture's
    // preparation left behind.
    GLIB_Init();
    EXPECT_EQ(0, GLIB_State.currentView);
    EXPECT_EQ(1, GLIB_State.definedCount);
    EXPECT_EQ(0, GLIB_State.definedViews[0]);
    EXPECT_EQ(1, GLIB_Views[0].active);
    // 0 is a valid segment number, so "none open" has to be -1.
    EXPECT_EQ(-1, GLIB_State.openSegment);
    EXPECT_EQ(0x11, GLIB_Attr.text.alignment);
    EXPECT_EQ(255, GLIB_Attr.text.fontKind);
    EXPECT_DOUBLE_EQ(1.0, GLIB_Attr.markSize);
    EXPECT_DOUBLE_EQ(0.1, GLIB_Attr.text.narrowFrac[0]);
    EXPECT_DOUBLE_EQ(0.0, GLIB_Attr.text.wideFrac[2]);
    EXPECT_EQ(7, GLIB_Attr.colour);
    // Start-up also hooks the graphics reset into the diagnostics module; comparing the addresses
    // shows that this very function is installed.
    EXPECT_EQ(DIAG_Hooks.exitResetGraphics, &GLIB_ExitResetGraphics);
}

TEST_F(MemoryDevice, LineInTheCurrentColourComesOutWhite)
{
    // The last argument is the colour, and -1 stands for the current one. One pen command must
    // come out, and the pixel checked lies in the middle of the line, at row 100 - 50.
    GLIB_DrawLine(10, 50, 60, 50, 0, -1);
    auto pens = Only(Take(), 56);
    ASSERT_EQ(1u, pens.size());
    EXPECT_EQ(kWhite, Pixel(30, 50));
}

struct PixelCase {
    // The row is the expected one counted from the top, so a larger y gives a smaller row.
    double wx1, wy1, wx2, wy2;  // world window over the whole 101 × 101 device
    double x, y;
    int col, row;
};

class WorldToPixel : public MemoryDevice, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(WorldToPixel, RoundsHalfAwayFromZero)
{
    const PixelCase& c = GetParam();
    // The window has to be set before the conversion, since the conversion uses the transform
    // derived from it.
    GLIB_SetWindow(0, c.wx1, c.wy1, c.wx2, c.wy2);
    int px, py;
    GLIB_WorldToPixel(0, c.x, c.y, &px, &py);
    EXPECT_EQ(c.col, px);
    EXPECT_EQ(c.row, py);
}

// With one unit per pixel, x 2.5 goes to 3 and -2.5 to -3, and y -2.5 gives row 100 + 3 = 103.
// Points outside the window are converted and not clamped. The 200-unit window halves the
// distances, and the last case shifts the origin by 50.
INSTANTIATE_TEST_SUITE_P(Views, WorldToPixel,
                         ::testing::Values(PixelCase{0, 0, 100, 100, 10, 10, 10, 90},
                                           PixelCase{0, 0, 100, 100, 2.5, 0, 3, 100},
                                           PixelCase{0, 0, 100, 100, -2.5, -2.5, -3, 103},
                                           PixelCase{0, 0, 200, 200, 10, 10, 5, 95},
                                           PixelCase{-50, -50, 50, 50, 0, 0, 50, 50}));

TEST_F(MemoryDevice, ViewportOnADegenerateWindowMakesWorldEqualNormalisedUnits)
{
    GLIB_ViewReset(7);
    GLIB_Views[7].window = kSlot;
    // Equal left and right edges mark the world window as having no width. This must be in place
    // before the viewport is set, because that call then copies the viewport's limits into the
    // world window: 0.25 to 0.75, pixels 25 to 75.
    GLIB_Views[7].wx2 = GLIB_Views[7].wx1;
    GLIB_SetViewport(7, 0.25, 0.25, 0.75, 0.5);
    EXPECT_DOUBLE_EQ(0.25, GLIB_Views[7].wx1);
    EXPECT_DOUBLE_EQ(0.75, GLIB_Views[7].wx2);
    EXPECT_NEAR(1.0, GLIB_Views[7].fx, 1e-12);
    EXPECT_EQ(25, GLIB_Views[7].pleft);
    EXPECT_EQ(75, GLIB_Views[7].pright);
}

TEST_F(MemoryDevice, KeepAspectWithAWideRectangleKeepsXAndCentresY)
{
    // Viewport 1 × 0.5: a rectangle 100 wide, 10 high becomes 100 × 50 around y = 5.
    GLIB_SetViewport(0, 0, 0, 1, 0.5);
    // The viewport comes first because its shape decides the result. X needs 100 / 1 = 100 units
    // per viewport unit and y needs 10 / 0.5 = 20; the larger one is used for both, so y grows to
    // 50 units.
    GLIB_SetWindowKeepAspect(0, 0, 0, 100, 10);
    EXPECT_DOUBLE_EQ(0, GLIB_Views[0].wx1);
    EXPECT_DOUBLE_EQ(100, GLIB_Views[0].wx2);
    EXPECT_DOUBLE_EQ(-20, GLIB_Views[0].wy1);
    EXPECT_DOUBLE_EQ(30, GLIB_Views[0].wy2);
}

TEST_F(MemoryDevice, HitTestPrefersTheNewestViewportAndIgnoresUnstampedViews)
{
    HWND handle = APP_DeviceSlot[kSlot].window;
    for (short v : {5, 6}) {
        GLIB_ViewReset(v);
        GLIB_Views[v].window = kSlot;
    }
    // The two viewports overlap between 0.4 and 0.6, so pixel (50, 50) lies in both and the order
    // of the calls decides.
    GLIB_SetViewport(5, 0, 0, 0.6, 0.6);
    GLIB_SetViewport(6, 0.4, 0.4, 1, 1);
    EXPECT_EQ(6, GLIB_FindViewAtPixel(handle, 50, 50));
    // Setting the same viewport again makes view 5 the newest once more.
    GLIB_SetViewport(5, 0, 0, 0.6, 0.6);
    EXPECT_EQ(5, GLIB_FindViewAtPixel(handle, 50, 50));
    // View 5 ends at pixel 60, which leaves view 6 for this point. The y here counts upwards,
    // otherwise 90 would fall below view 6.
    EXPECT_EQ(6, GLIB_FindViewAtPixel(handle, 90, 90));
    GLIB_ViewReset(8);
    GLIB_Views[8].window = kSlot;
    GLIB_Views[8].active = 1;  // active but never given a viewport
    // The corner (100, 0) is outside views 5 and 6, so neither can hide a wrong hit on view 8.
    EXPECT_NE(8, GLIB_FindViewAtPixel(handle, 100, 0));
}

TEST_F(MemoryDevice, ClosingTheCurrentViewSelectsViewZero)
{
    GLIB_ViewReset(9);
    GLIB_Views[9].window = kSlot;
    GLIB_SetViewport(9, 0, 0, 1, 1);
    GLIB_SelectView(9);
    // Closing the selected view must not leave the current view pointing at an inactive one, so
    // the selection falls back to view 0.
    GLIB_CloseView(9);
    EXPECT_EQ(0, GLIB_State.currentView);
    EXPECT_EQ(0, GLIB_Views[9].active);
}

TEST_F(MemoryDevice, ScaleLimitAndFreeViews)
{
    EXPECT_TRUE(GLIB_IsScaleWithin(-1));
    // The search for a free view gives 50 here, and 100 once 50 to 99 are taken. 100 is not a
    // usable view: selecting it is a library error, so callers have to test for it.
    EXPECT_EQ(50, GLIB_FindFreeView());
    for (short v = 50; v < 100; ++v)
        GLIB_Views[v].active = 1;
    EXPECT_EQ(100, GLIB_FindFreeView());
    // The view table is global, so the flags are cleared again for the tests that follow.
    for (short v = 50; v < 100; ++v)
        GLIB_Views[v].active = 0;
}

TEST_F(MemoryDevice, DrawListHoldsTheCurrentViewAndItsGroup)
{
    for (short v : {11, 12, 13}) {
        GLIB_ViewReset(v);
        GLIB_Views[v].window = kSlot;
        GLIB_SetViewport(v, 0, 0, 0.5, 0.5);
    }
    // Group 0 is the number of the current view, which ties views 11 and 12 to it. View 13 has a
    // viewport as well, but keeps the group its reset gave it and must stay out of the list.
    GLIB_Views[11].group = 0;
    GLIB_Views[12].group = 0;
    GLIB_RebuildDrawList();
    ASSERT_EQ(3, GLIB_State.drawCount);
    EXPECT_EQ(0, GLIB_State.drawList[0]);
    EXPECT_EQ(11, GLIB_State.drawList[1]);
    EXPECT_EQ(12, GLIB_State.drawList[2]);
}

TEST_F(MemoryDevice, DegenerateWorldWindowKeepsAFiniteTransform)
{
    // Both extents are zero, so dividing by them directly would give an infinite or undefined
    // scale.
    GLIB_SetWindow(0, 5, 5, 5, 5);
    EXPECT_TRUE(std::isfinite(GLIB_Views[0].sx));
    EXPECT_TRUE(std::isfinite(GLIB_Views[0].ox));
}

struct BadIndex {
    // This becomes the suffix of the test name, where GoogleTest takes letters, digits and
    // underscores; a minus sign therefore has to be spelled out.
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)();
};

class IndexChecks : public MemoryDevice, public ::testing::WithParamInterface<BadIndex> {};

TEST_P(IndexChecks, BadIndexIsALibraryError)
{
    // The error reports through a message box. The fake collects it, so no real dialog stops the
    // run, and the capture lets the test go on after the fatal exit.
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] { GetParam().call(); }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("L1000"));
}

// Too large and negative indices for views, segments and device slots. The last case passes a
// valid view with a bad window number, so it reaches the check of the second argument.
INSTANTIATE_TEST_SUITE_P(
    Views, IndexChecks,
    ::testing::Values(BadIndex{"View100", [] { GLIB_SelectView(100); }},
                      BadIndex{"ViewMinus2", [] { GLIB_SetWindow(-2, 0, 0, 1, 1); }},
                      BadIndex{"Segment10", [] { GLIB_ReplaySegment(10, 0, 0, 10); }},
                      BadIndex{"SegmentMinus1", [] { GLIB_DeleteSegment(-1); }},
                      BadIndex{"Slot50", [] { APP_SelectDeviceSlot(50); }},
                      BadIndex{"WindowOfView", [] { GLIB_SetViewWindowNo(0, 77); }}),
    [](const ::testing::TestParamInfo<BadIndex>& i) { return i.param.name; });
