// Clickable item rows (XOR highlight, handlers, picks through the input loop), the graphics
// cursor (pixels drawn and removed), pixel-to-world with grid snap, and blinking.
#include "input_fixture.h"
#include "seams/seams.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "support/seam_override.h"

namespace {
// Builds an enabled item from two opposite corners of its rectangle in view coordinates, y
// upwards.
GLIB_ITEM MakeItem(int x1, int y1, int x2, int y2, int kind, int value, int colour)
{
    GLIB_ITEM it;
    // Fields not set below must be zero. In particular the handler has to be null, which the tests
    // rely on for item 0.
    memset(&it, 0, sizeof it);
    it.state = 1;
    it.kind = (BYTE)kind;
    it.rect[0] = x1;
    it.rect[1] = y1;
    it.rect[2] = x2;
    it.rect[3] = y2;
    it.value = value;
    it.colour = colour;
    return it;
}

// Handlers are plain function pointers without a context argument, so they report through these
// globals.
int g_invoked = 0;
short g_nested = -1;
void Handler(int row, int item)
{
    ++g_invoked;
    // Calls the item it is running for, and keeps the answer for the test to check.
    g_nested = GLIB_InvokeItem(row, item);
}
}  // namespace

class ItemRows : public InputWindow {
protected:
    // The row refers to this array and does not copy it: tests change kind, colour and state here
    // afterwards and the library follows. The array therefore has to live as long as the row is in
    // use.
    GLIB_ITEM items[2];
    void SetUp() override
    {
        InputWindow::SetUp();
        // Keeps the graphics cursor off the picture, so the pixels checked are those of the items.
        GLIB_Cursor.off = 1;
        // Item 0: a kind-1 item (double click); item 1: a kind-0 item. Faces are black.
        items[0] = MakeItem(10, 10, 50, 30, 1, 101, 0);
        items[1] = MakeItem(60, 10, 100, 30, 0, 102, 0);
        GLIB_SetItemRow(4, 0, items, 2);
        // A registered key ends the input loop with GLIB_INPUT_KEY. The tests queue 27 behind a
        // click that should pick nothing, so that the loop returns at all.
        GLIB_RegisterKey(27);
    }
};

TEST_F(ItemRows, HighlightIsAnXorAmountThatTheSameColourDoesNotChange)
{
    GLIB_HighlightItem(4, 1, 12);  // palette 12 = red XOR black face
    COLORREF lit = Pixel(80, 20);
    // The mask drops the top byte of the palette entry, which is not part of the RGB value.
    EXPECT_EQ(APP_PaletteColour[12] & 0xFFFFFF, lit);
    EXPECT_EQ(RGB(0, 0, 0), Pixel(55, 20));  // outside the item
    // A second plain XOR with the same colour would remove the highlight, so the request has to be
    // recognised as already shown.
    GLIB_HighlightItem(4, 1, 12);
    EXPECT_EQ(lit, Pixel(80, 20));
    GLIB_ClearHighlight();
    EXPECT_EQ(RGB(0, 0, 0), Pixel(80, 20));
    EXPECT_EQ(-1, GLIB_HighlightRow);
}

TEST_F(ItemRows, ClearingRestoresTheFaceOfAColouredItem)
{
    // The item's colour is now 9 although the screen under it stays black. The XOR amount is the
    // difference between highlight and item colour, and clearing applies the same amount again.
    items[1].colour = 9;
    GLIB_HighlightItem(4, 1, 7);
    EXPECT_NE(RGB(0, 0, 0), Pixel(80, 20));
    GLIB_ClearHighlight();
    EXPECT_EQ(RGB(0, 0, 0), Pixel(80, 20));
    GLIB_HighlightItem(4, 1, 9);  // its own colour: no amount
    EXPECT_EQ(RGB(0, 0, 0), Pixel(80, 20));
}

TEST_F(ItemRows, InvokingFromInsideTheHandlerReturnsOne)
{
    g_invoked = 0;
    g_nested = -1;
    GLIB_SetItemHandler(4, 1, Handler);
    // The handler is taken out of the item while it runs. The call from inside therefore finds
    // none and returns 1, the same answer as for item 0, instead of recursing without end.
    EXPECT_EQ(0, GLIB_InvokeItem(4, 1));
    EXPECT_EQ(1, g_invoked);
    EXPECT_EQ(1, g_nested);
    EXPECT_EQ(Handler, items[1].handler);  // put back
    EXPECT_EQ(1, GLIB_InvokeItem(4, 0));   // no handler
}

TEST_F(ItemRows, StatesSkipDisabledItemsAndEmptyRowsGiveMinusOne)
{
    // 255 marks a disabled item. Setting the whole row to 0 must pass over it and change the other
    // item from 1 to 0.
    items[0].state = 255;
    EXPECT_EQ(1u, GLIB_SetRowItemStates(4, 0));
    EXPECT_EQ(255, items[0].state);
    EXPECT_EQ(0, items[1].state);
    // Row 5 was cleared by the fixture. Having no items is answered with -1, seen here as an
    // unsigned value, and is not a fatal error.
    EXPECT_EQ(0xFFFFFFFFu, GLIB_SetRowItemStates(5, 1));
    int v = 0;
    GLIB_GetItemValue(4, 1, &v);
    EXPECT_EQ(102, v);
}

struct RowErrorCase {
    // Selects the call in the switch below; row and item are its arguments.
    int which, row, item;
    // The source position the error box has to name, which tells the individual checks apart.
    const char* where;
};
class ItemRowErrors : public ItemRows, public ::testing::WithParamInterface<RowErrorCase> {};

TEST_P(ItemRowErrors, AreLibraryErrorsOfGlibB)
{
    const RowErrorCase& c = GetParam();
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] {
        int v;
        // Each call is made inside the capture, so a fatal exit ends the lambda and not the test
        // program.
        switch (c.which) {
        case 0: GLIB_HighlightItem(c.row, c.item, 7); break;
        case 1: GLIB_InvokeItem(c.row, c.item); break;
        case 2: GLIB_GetItemValue(c.row, c.item, &v); break;
        case 3: GLIB_SetPickedItem(c.row, c.item); break;
        case 4: GLIB_SetItemHandler(c.row, c.item, nullptr); break;
        case 5: GLIB_SetRowItemStates(c.row, 0); break;
        case 6: GLIB_ShowItemRow(c.row, 1); break;
        }
    }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(c.where)) << boxes.Boxes()[0].text;
}

// Three kinds of bad argument. Rows 40 and -1 are out of range, row 5 is in range but empty, and
// items 2 and 9 lie past the two items of row 4. For calls that take an item these are separate
// checks, as with GLIB_InvokeItem at 620, 624 and 628.
INSTANTIATE_TEST_SUITE_P(Input, ItemRowErrors,
                         ::testing::Values(RowErrorCase{0, 40, 0, "GLIB_B.cpp:497"},
                                           RowErrorCase{0, -1, 0, "GLIB_B.cpp:497"},
                                           RowErrorCase{0, 5, 0, "GLIB_B.cpp:501"},
                                           RowErrorCase{1, 4, 2, "GLIB_B.cpp:628"},
                                           RowErrorCase{2, 5, 0, "GLIB_B.cpp:806"},
                                           RowErrorCase{3, 40, 0, "GLIB_B.cpp:765"},
                                           RowErrorCase{3, 5, 0, "GLIB_B.cpp:770"},
                                           RowErrorCase{3, 4, 9, "GLIB_B.cpp:774"},
                                           RowErrorCase{1, 40, 0, "GLIB_B.cpp:620"},
                                           RowErrorCase{1, 5, 0, "GLIB_B.cpp:624"},
                                           RowErrorCase{2, -1, 0, "GLIB_B.cpp:801"},
                                           RowErrorCase{2, 4, 2, "GLIB_B.cpp:810"},
                                           RowErrorCase{4, 40, 0, "GLIB_B.cpp:587"},
                                           RowErrorCase{4, 5, 0, "GLIB_B.cpp:591"},
                                           RowErrorCase{4, 4, 2, "GLIB_B.cpp:595"},
                                           RowErrorCase{5, 40, 0, "GLIB_B.cpp:662"},
                                           RowErrorCase{6, 40, 0, "GLIB_B.cpp:801"}));

TEST_F(ItemRows, SingleClickOnAKindOneItemOnlyHighlightsItDoubleClickPicksIt)
{
    Click(WM_LBUTTONDOWN, 30, 20);
    // The click picks nothing, so the loop goes on to this key and ends with it. A pick would have
    // returned first.
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    Click(WM_LBUTTONDBLCLK, 30, 20);
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_InputLoop());
    EXPECT_EQ(4, GLIB_Input.pickedRow);
    EXPECT_EQ(0, GLIB_Input.pickedItem);
    EXPECT_EQ(101, GLIB_Input.pickedValue);
    // For kind 1 the double click is the ordinary way to pick, so it is not reported as one. Kind
    // 2 does set this flag.
    EXPECT_EQ(0, GLIB_Input.doubleClick);
    EXPECT_EQ(-1, GLIB_HighlightRow);  // the exit takes the highlight away
}

TEST_F(ItemRows, ClickPicksAKindZeroItemAndDoubleClickOnKindTwoSetsTheFlag)
{
    Click(WM_LBUTTONDOWN, 80, 20);
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_InputLoop());
    EXPECT_EQ(102, GLIB_Input.pickedValue);
    // The kind is changed in the array itself, without registering the row again.
    items[1].kind = 2;
    Click(WM_LBUTTONDBLCLK, 80, 20);
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_InputLoop());
    EXPECT_EQ(1, GLIB_Input.doubleClick);
}

TEST_F(ItemRows, HoverHighlightsInColourSevenWhileTheLoopWaits)
{
    // The key handler has to be a lambda without captures. Static variables are visible in it and
    // carry its findings out.
    static int hoverRow;
    static unsigned lit;
    hoverRow = -2;
    lit = 0;
    // The highlight is gone by the time the loop returns, so it has to be observed from a handler
    // that runs inside the loop.
    GLIB_SetKeyHandler(400, [](int) {
        hoverRow = GLIB_HighlightRow;
        GLIB_FlushDrawing();
        const unsigned* bits = (const unsigned*)APP_DeviceSlot[kSlot].dibBits;
        // Index 20 × 201 + 80: the DIB is stored from the bottom up, so y 20 is memory row 20.
        lit = bits[(size_t)20 * kWidth + 80] & 0xFFFFFF;
    });
    Click(WM_MOUSEMOVE, 80, 20);
    APP_PumpMessages();  // the move reaches the mouse state before the codes are taken
    // Code 400 must come before 27. The first runs the observing handler, the second ends the
    // loop.
    GLIB_PushInputCode(400);
    GLIB_PushInputCode(27);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(4, hoverRow);
    // A DIB pixel has red in its high byte and a COLORREF in its low byte. The outer bytes are
    // swapped before comparing: 0xFF0000 from the DIB becomes 0x0000FF.
    EXPECT_EQ(APP_PaletteColour[7] & 0xFFFFFF, (COLORREF)(((lit >> 16) & 255) | (lit & 0xFF00) | ((lit & 255) << 16)));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(80, 20));
}

TEST_F(ItemRows, HandlerThatSetsAnotherPickContinuesTheChain)
{
    static int calls;
    calls = 0;
    // The handler of item 1 replaces the pick with item 0. The loop then has to look at the new
    // pick instead of returning the one that was clicked.
    GLIB_SetItemHandler(4, 1, [](int, int) {
        ++calls;
        GLIB_Input.last = 100;
        GLIB_SetPickedItem(4, 0);
    });
    Click(WM_LBUTTONDOWN, 80, 20);
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_InputLoop());
    // The handler runs once: the chain moves on to item 0 and does not come back to item 1.
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, GLIB_Input.pickedItem);  // item 0 has no handler: the chain ends with it
    EXPECT_EQ(101, GLIB_Input.pickedValue);
}

TEST_F(ItemRows, DisabledItemsAndHiddenRowsAreNotHit)
{
    items[1].state = 0;
    Click(WM_LBUTTONDOWN, 80, 20);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    // Enabled again, so that in the second half the hidden row is the one reason for the miss.
    items[1].state = 1;
    GLIB_ShowItemRow(4, 0);
    Click(WM_LBUTTONDOWN, 80, 20);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
}

// ---- cursor ----

class Cursor : public InputWindow {};

TEST_F(Cursor, CrossHairIsDrawnReversiblyAcrossTheView)
{
    // The whole bitmap is kept, so the comparison at the end finds a leftover pixel anywhere and
    // not just on the two lines.
    std::vector<unsigned> before = Snapshot();
    GLIB_MoveCursor(window, 0, 40, 30, 40, 30);
    EXPECT_EQ(0, GLIB_Cursor.hidden);
    COLORREF white = APP_PaletteColour[7] & 0xFFFFFF;
    EXPECT_EQ(white, Pixel(5, 30));    // horizontal line
    EXPECT_EQ(white, Pixel(40, 140));  // vertical line
    EXPECT_EQ(white, Pixel(200, 30));  // to the right edge
    // One pixel away from both lines the picture is unchanged, so the lines are one pixel wide on
    // this side.
    EXPECT_EQ(RGB(0, 0, 0), Pixel(41, 31));
    GLIB_EraseCursor();
    EXPECT_EQ(1, GLIB_Cursor.hidden);
    EXPECT_TRUE(before == Snapshot());
}

TEST_F(Cursor, RubberBandFromTheAnchorIsRemovedWithTheCursor)
{
    std::vector<unsigned> before = Snapshot();
    GLIB_CursorSlots[0].kind = 1;
    // The anchor is (10, 10). With the cursor at (60, 50) the band spans x 10 to 60 and y 10 to
    // 50, so (35, 50) lies on its top side. After the move the top is at y 60 and that point is
    // inside.
    GLIB_SetRubberBand(2, 10, 10);
    GLIB_MoveCursor(window, 0, 60, 50, 60, 50);
    COLORREF white = APP_PaletteColour[7] & 0xFFFFFF;
    EXPECT_EQ(white, Pixel(10, 30));  // left side of the band
    EXPECT_EQ(white, Pixel(35, 50));  // top side
    GLIB_MoveCursor(window, 0, 70, 60, 70, 60);  // moving erases the old band first
    EXPECT_EQ(RGB(0, 0, 0), Pixel(35, 50));
    EXPECT_EQ(white, Pixel(35, 60));
    GLIB_EraseCursor();
    EXPECT_TRUE(before == Snapshot());
}

TEST_F(Cursor, DrawingAnythingErasesTheCursorFirst)
{
    GLIB_MoveCursor(window, 0, 40, 30, 40, 30);
    // This line touches neither arm of the cross-hair, so the erasing does not depend on overlap.
    // A reversible picture has to go before anything beneath it changes, or drawing it again would
    // not restore the pixels.
    GLIB_DrawLine(0, 100, 10, 100, 0, 12);
    EXPECT_EQ(1, GLIB_Cursor.hidden);
    EXPECT_EQ(RGB(0, 0, 0), Pixel(5, 30));
}

// The kinds the drawing-condition setting stores: 17 the small cross, 18 the cross-hair.
struct KindCase {
    int kind;
    bool acrossTheView;
};
// Runs the same check for each cursor kind. The flag says whether the lines must reach the edges
// of the view.
class CursorKinds : public InputWindow, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CursorKinds, AreDrawnAndRemovedAgain)
{
    std::vector<unsigned> before = Snapshot();
    GLIB_CursorSlots[0].kind = GetParam().kind;
    GLIB_MoveCursor(window, 0, 100, 70, 100, 70);
    const COLORREF white = APP_PaletteColour[7] & 0xFFFFFF, black = RGB(0, 0, 0);
    // Both kinds cover the points at GLIB_CursorSize from the centre, so these two checks do not
    // depend on the case.
    EXPECT_EQ(white, Pixel(100 - GLIB_CursorSize, 70)) << "the arm of the cross";
    EXPECT_EQ(white, Pixel(100, 70 + GLIB_CursorSize));
    // Points far from the centre (100, 70) tell the kinds apart: the cross-hair passes through
    // them, the small cross must leave them black.
    EXPECT_EQ(GetParam().acrossTheView ? white : black, Pixel(5, 70));
    EXPECT_EQ(GetParam().acrossTheView ? white : black, Pixel(100, 145));
    GLIB_EraseCursor();
    EXPECT_TRUE(before == Snapshot());
}

INSTANTIATE_TEST_SUITE_P(Input, CursorKinds, ::testing::Values(KindCase{17, false}, KindCase{18, true}));

// The coordinate read-out beside the cursor: above and to the right of it, on the other side
// where the view's edge would cut it, and removed with the cursor.
struct ReadOutCase {
    int x, y;
    // The side of the cursor on which the read-out is expected.
    bool right, above;
};
class CursorReadOut : public InputWindow, public ::testing::WithParamInterface<ReadOutCase> {};

TEST_P(CursorReadOut, LiesBesideTheCursorWithinTheView)
{
    const ReadOutCase& c = GetParam();
    std::vector<unsigned> before = Snapshot();
    // With no cross drawn, each pixel that differs from the first snapshot belongs to the
    // read-out.
    GLIB_CursorSlots[0].kind = 0;  // the read-out alone
    GLIB_Cursor.showCoords = 1;
    GLIB_Cursor.textSize = 10;
    GLIB_Cursor.decimals = 1;
    GLIB_MoveCursor(window, 0, c.x, c.y, c.x, c.y);
    std::vector<unsigned> shown = Snapshot();
    int changed = 0, beside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (shown[(size_t)y * kWidth + x] == before[(size_t)y * kWidth + x])
                continue;
            ++changed;
            // Counts pixels strictly past the cursor on both axes. If this equals the number of
            // changed pixels, nothing lies on the wrong side or on the cursor's own row and
            // column.
            beside += (c.right ? x > c.x : x < c.x) && (c.above ? y > c.y : y < c.y);
        }
    EXPECT_GT(changed, 20) << "the two lines are drawn";
    EXPECT_EQ(changed, beside) << "all on the side where the view has room";
    GLIB_EraseCursor();
    EXPECT_TRUE(before == Snapshot()) << "erased with the cursor";
    // GLIB_Cursor is global, and later tests compare whole pictures.
    GLIB_Cursor.showCoords = 0;
}

// Near the right edge, x 185 leaves 15 pixels and the text goes to the left; near the top, y 140
// leaves 10 and it goes below. The last case needs both at once.
INSTANTIATE_TEST_SUITE_P(Input, CursorReadOut,
                         ::testing::Values(ReadOutCase{40, 30, true, true}, ReadOutCase{185, 30, false, true},
                                           ReadOutCase{40, 140, true, false}, ReadOutCase{185, 140, false, false}));

struct SnapCase {
    bool shift, ctrl;
    int mode;
    // Pitch and origin are used for both axes; x and expected are world coordinates.
    double pitch, origin, x, expected;
};
class GridSnap : public InputWindow, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(GridSnap, SnapsOnlyWithShiftWithoutCtrlInAGridSlot)
{
    const SnapCase& c = GetParam();
    // World window 0..2 over 200 pixels: 0.01 per pixel.
    GLIB_SetWindow(0, -1, -0.75, 1, 0.75);
    GLIB_CursorSlots[0].mode = (BYTE)c.mode;
    GLIB_Cursor.pitchX = c.pitch;
    GLIB_Cursor.pitchY = c.pitch;
    GLIB_Cursor.originX = c.origin;
    GLIB_Cursor.originY = c.origin;
    SetModifiers(c.shift, c.ctrl);
    // Turns the world x into a pixel: 1.0 becomes (1.0 + 1) × 100 = 200.
    int x = GLIB_Round((c.x + 1) * 100), y = 75;
    double wx, wy;
    EXPECT_EQ(0, GLIB_PixelToWorld(window, &x, &y, &wx, &wy));
    EXPECT_NEAR(c.expected, wx, 1e-9);
    // The pixel is written back to match the snapped point: 1.2 gives 220, which lies past the
    // window's last column and is not clamped.
    EXPECT_EQ(GLIB_Round((c.expected + 1) * 100), x);
}

// Snapping is origin + pitch × round((x - origin) / pitch). For 1.0 this is 0.8 / 0.5 = 1.6,
// rounded to 2, giving 1.2; for -0.1 it is -0.6, rounded to -1, giving -0.3. Then Ctrl, a missing
// Shift and mode 15 each leave x alone, and so does a pitch too small to divide by.
INSTANTIATE_TEST_SUITE_P(Input, GridSnap,
                         ::testing::Values(SnapCase{true, false, 16, 0.5, 0.2, 1.0, 1.2},
                                           SnapCase{true, false, 16, 0.5, 0.2, -0.1, -0.3},
                                           SnapCase{true, true, 16, 0.5, 0.2, 1.0, 1.0},
                                           SnapCase{false, false, 16, 0.5, 0.2, 1.0, 1.0},
                                           SnapCase{true, false, 15, 0.5, 0.2, 1.0, 1.0},
                                           SnapCase{true, false, 16, 1e-11, 0.2, 0.37, 0.37}));

TEST_F(Cursor, PixelOutsideEveryViewGivesMinusOneAndTheOrigin)
{
    // The view now covers pixels 0 to 100 by 0 to 50, so (150, 100) is outside it.
    GLIB_SetViewport(0, 0, 0, 0.5, 0.25);
    int x = 150, y = 100;
    // Starting from 5 shows that the zeros are written by the call.
    double wx = 5, wy = 5;
    EXPECT_EQ(-1, GLIB_PixelToWorld(window, &x, &y, &wx, &wy));
    EXPECT_EQ(0.0, wx);
    EXPECT_EQ(0.0, wy);
}

TEST_F(Cursor, LowViewsAreSearchedBeforeListViewsAndAdjustHooksMoveThePixel)
{
    // View 60 also contains pixel (10, 10) and was placed later. The hit test by newest viewport
    // would prefer it, but this search gives the low view 0.
    GLIB_SetViewport(60, 0, 0, 0.5, 0.5);
    GLIB_SetWindow(60, 0, 0, 1, 1);
    short group = -2;
    EXPECT_EQ(0, GLIB_FindViewForPixel(window, 10, 10, &group));
    EXPECT_EQ(0, group);
    // The hook replaces the pixel before the conversion. The caller's x and y have to change with
    // it, so that pixel and world point still belong together.
    GLIB_SetCursorCallback(0, nullptr, [](short, double* x, double* y) {
        *x = 20;
        *y = 25;
        return 1;
    });
    int x = 10, y = 10;
    double wx, wy;
    GLIB_PixelToWorld(window, &x, &y, &wx, &wy);
    EXPECT_EQ(20, x);
    EXPECT_EQ(25, y);
}

namespace {
// The clock moves when the test moves it, so the intervals can be checked to the exact tick
// without waiting.
DWORD g_tick = 100000;
DWORD WINAPI FakeTick() { return g_tick; }
}  // namespace

TEST_F(Cursor, BlinkTogglesBySegmentReplayOnItsIntervals)
{
    SeamOverride<decltype(SEAM_GetTickCount)> clock(SEAM_GetTickCount, &FakeTick);
    std::vector<unsigned> before = Snapshot();
    // Whatever an earlier test left in segment 1 is removed before a new buffer is attached;
    // recording is then switched on and off through openSegment.
    GLIB_DeleteSegment(1);
    GLIB_Segments[1].buffer = MEM_CreateBuffer();
    GLIB_State.openSegment = 1;
    GLIB_DrawRectangle(20, 20, 40, 40, 0, 12, 1, 12, 255);
    GLIB_State.openSegment = -1;
    Snapshot();
    // Start from the plain picture: the rectangle was drawn while recording; draw it away.
    GLIB_DrawRectangle(20, 20, 40, 40, 0, 0, 1, 0, 255);
    EXPECT_TRUE(before == Snapshot());
    GLIB_SetBlink(0, 1, 300, 200);
    // Blinking starts in its dark phase, which lasts the second interval, 200. The lit phase lasts
    // 300.
    EXPECT_EQ(200u, GLIB_BlinkRemaining());
    // One tick short of the interval nothing may change; the toggle comes when the 200 are
    // complete.
    g_tick += 199;
    GLIB_BlinkTick();
    EXPECT_EQ(0, GLIB_Blink.phase);
    g_tick += 1;
    GLIB_BlinkTick();
    EXPECT_EQ(1, GLIB_Blink.phase);
    EXPECT_NE(RGB(0, 0, 0), Pixel(30, 30));
    EXPECT_EQ(300u, GLIB_BlinkRemaining());
    g_tick += 300;
    GLIB_BlinkTick();
    EXPECT_EQ(0, GLIB_Blink.phase);
    // The dark phase has to bring back the original picture exactly, not merely cover the
    // rectangle.
    EXPECT_TRUE(before == Snapshot());
    GLIB_BlinkToggle();
    // Switching off during the lit phase must first take the drawn segment away.
    GLIB_BlinkOff();
    EXPECT_TRUE(before == Snapshot());
    GLIB_DeleteSegment(1);
}

// ---- popup menu, message flush ----

class Popup : public InputWindow {};

TEST_F(Popup, KeysChooseAnEntryAndSeparatorsAreSkipped)
{
    // The menu's own loop reads the keys posted before it starts.
    const char flags[9] = {0};
    // The menu call blocks in its own loop, so the keys have to be in the queue beforehand.
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
    // Four steps down give id 5 and not 4: the ids are not simply the number of steps, because a
    // separator is passed on the way.
    EXPECT_EQ(5u, GLIB_ShowPopupMenu(window, flags, 20, 100));
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    // Escape gives 0, which is thus no entry's id. The flags may be null.
    EXPECT_EQ(0u, GLIB_ShowPopupMenu(window, nullptr, 20, 100));
}

TEST_F(Popup, GreyedEntriesAreNotChosen)
{
    // The second flag greys the second entry, the one with id 2, which two steps down would reach.
    const char flags[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
    // If the return key on a greyed entry leaves the menu open, this ends it; without it the call
    // could wait for ever.
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    unsigned id = GLIB_ShowPopupMenu(window, flags, 20, 100);
    // Another entry or none may be the answer, so just the greyed id is ruled out.
    EXPECT_NE(2u, id);
}

namespace {
WNDPROC g_oldProc;
int g_first = 0, g_second = 0;
// Handling the first message posts the second, which puts new work into the queue while a flush is
// running. Other messages go on to the window's former procedure.
LRESULT CALLBACK PostingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_APP + 1) {
        ++g_first;
        PostMessageA(w, WM_APP + 2, 0, 0);
        return 0;
    }
    if (m == WM_APP + 2) {
        ++g_second;
        return 0;
    }
    return CallWindowProcA(g_oldProc, w, m, wp, lp);
}
}  // namespace

TEST_F(Popup, FlushNeverDispatchesAMessagePostedAfterItStarted)
{
    // The former procedure is kept for forwarding and is put back at the end, before the fixture
    // destroys the window.
    g_oldProc = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)PostingProc);
    g_first = g_second = 0;
    PostMessageA(window, WM_APP + 1, 0, 0);
    // Handles what was queued when it began. If it also took later messages, a window that keeps
    // posting to itself could hold it for ever.
    APP_FlushInput();
    EXPECT_EQ(1, g_first);
    EXPECT_EQ(0, g_second);
    // The second message was left in the queue, not thrown away: the next pump delivers it.
    APP_PumpMessages();
    EXPECT_EQ(1, g_second);
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)g_oldProc);
}

TEST_F(Popup, PumpKeepsTheCursorKind)
{
    // The unary plus turns the lambda into a function pointer, which can be cast to LONG_PTR; the
    // lambda object itself cannot.
    g_oldProc = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_APP + 3) {
            GLIB_SetWaitCursor(4);
            return 0;
        }
        return CallWindowProcA(g_oldProc, w, m, wp, lp);
    });
    GLIB_SetWaitCursor(2);
    PostMessageA(window, WM_APP + 3, 0, 0);
    APP_PumpMessages();
    // The call returns the kind in force before it. 2 shows that the pump undid the 4 set by the
    // message, and the argument 0 resets the cursor for later tests.
    EXPECT_EQ(2, GLIB_SetWaitCursor(0));
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)g_oldProc);
}

TEST_F(Cursor, PixelDrawingUnderANarrowClipLeavesNoTraceOfTheCursor)
{
    GLIB_MoveCursor(window, 0, 40, 30, 40, 30);
    // A caller narrows the clip and draws in pixels: the cursor goes first, with its own clip.
    GLIB_SetClipRect(0, 0, 20, 20);
    // This rectangle lies outside the clip, so it leaves no pixels, yet the call still has to
    // remove the cursor.
    GLIB_DrawRectanglePixels(150, 100, 160, 110, 0, 12, 12);
    GLIB_FlushDrawing();
    EXPECT_EQ(1, GLIB_Cursor.hidden);
    GLIB_ApplyViewClip(0);
    // Both points were on the cross-hair and lie outside the narrow clip. Had the cursor been
    // erased under that clip, they would still be lit.
    EXPECT_EQ(RGB(0, 0, 0), Pixel(5, 30));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(40, 140));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(155, 105));  // outside the caller's clip: not drawn
}

// ---- panes ----

class Panes : public InputWindow {};

struct ListPaneCase {
    unsigned style;
    // Doubles as the condition for checking the scroll range.
    int scroll;
};
class ListPanes : public InputWindow, public ::testing::WithParamInterface<ListPaneCase> {};

TEST_P(ListPanes, ClientAreaIsExactlyTheAskedSize)
{
    HWND pane = GLIB_CreateListPane(window, GetParam().style, "一覧", GetParam().scroll, 100, 100);
    ASSERT_TRUE(pane != NULL);
    RECT rc;
    // The size asked for is that of the client area, so frame, caption and scroll bar have to be
    // added around it for each style.
    GetClientRect(pane, &rc);
    EXPECT_EQ(100, rc.right);
    EXPECT_EQ(100, rc.bottom);
    if (GetParam().scroll) {
        // The -1 values cannot be mistaken for a range, so a call that sets nothing fails the
        // checks.
        int lo = -1, hi = -1;
        GetScrollRange(pane, SB_VERT, &lo, &hi);
        EXPECT_EQ(0, lo);
        EXPECT_EQ(1000, hi);
    }
    DestroyWindow(pane);
}

INSTANTIATE_TEST_SUITE_P(Input, ListPanes,
                         ::testing::Values(ListPaneCase{0x01, 0}, ListPaneCase{0x09, 1}, ListPaneCase{0x05, 0},
                                           ListPaneCase{0x20, 1}, ListPaneCase{0x10, 0}, ListPaneCase{0x00, 0},
                                           ListPaneCase{0x2000001, 1}));

TEST_F(Panes, TopAndBottomPanesTakeTheirRowsOfTheParent)
{
    HWND top = GLIB_CreateTopPane(window, 3);
    HWND bottom = GLIB_CreateBottomPane(window);
    RECT rt, rb;
    GetWindowRect(top, &rt);
    GetWindowRect(bottom, &rb);
    // GetWindowRect answers in screen coordinates, which have to be converted to the parent's
    // client area before comparing.
    POINT p = {rt.left, rt.top};
    ScreenToClient(window, &p);
    EXPECT_EQ(3, p.y);
    EXPECT_EQ(kWidth, rt.right - rt.left);
    EXPECT_EQ(GLIB_TextRowHeight + 4, rt.bottom - rt.top);
    POINT q = {rb.left, rb.bottom};
    ScreenToClient(window, &q);
    // The lower edge of a RECT is exclusive, so a pane that ends with the parent's last row gives
    // exactly kHeight.
    EXPECT_EQ(kHeight, q.y);
    EXPECT_EQ(2 * GLIB_TextRowHeight + 10, rb.bottom - rb.top);
    char cls[64];
    GetClassNameA(top, cls, sizeof cls);
    // The pane takes over the window class of its parent, so its input passes through the same
    // window procedure.
    EXPECT_STREQ("KOVA_INPUT_TEST", cls);
    EXPECT_EQ(top, GLIB_TopPane);
    DestroyWindow(top);
    DestroyWindow(bottom);
}

TEST_F(Panes, ToolWindowGoesIntoItsSlotWithTheCloseCommandDisabled)
{
    RECT r = {10, 10, 110, 90};
    HWND framed = GLIB_CreateToolWindow(window, 12, "道具", 1, &r);
    // The window is entered in slot 12 by the call itself.
    EXPECT_EQ(framed, APP_DeviceSlot[12].window);
    HMENU menu = GetSystemMenu(framed, FALSE);
    EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    // Slot -1 creates the window without entering it in a slot.
    HWND plain = GLIB_CreateToolWindow(window, -1, "", 0, &r);
    RECT wr;
    GetWindowRect(plain, &wr);
    EXPECT_EQ(98, wr.right - wr.left);  // one pixel inside on each side
    // The slot is emptied before the window goes, so the table does not keep a handle to a
    // destroyed window.
    APP_DeviceSlot[12].window = NULL;
    DestroyWindow(framed);
    DestroyWindow(plain);
}

TEST_F(Cursor, TrackingFollowsAChangedViewWindow)
{
    GLIB_Cursor.tracking = 1;
    GLIB_MoveCursor(window, 0, 40, 30, 40, 30);
    // The hook moves the point by 10 on each axis, so its effect can be told from the position
    // passed in.
    GLIB_SetCursorCallback(0, nullptr, [](short, double* x, double* y) {
        *x += 10;
        *y += 10;
        return 1;
    });
    GLIB_MoveCursor(window, 0, 40, 30, 40, 30);  // shown again after the hook change erased it
    GLIB_TrackCursor();
    // 40 + 10 and 30 + 10: tracking applies the hook once to the unadjusted position. Starting
    // from the adjusted one would give 60 and 50.
    EXPECT_EQ(50, GLIB_Cursor.shownX);
    EXPECT_EQ(40, GLIB_Cursor.shownY);
    EXPECT_DOUBLE_EQ(50, GLIB_Cursor.wx);
    // Hooks are global and would shift the cursor in later tests.
    GLIB_ClearCursorCallback(0);
    GLIB_EraseCursor();
}
