// Windows with header, body and footer sets: offsets, placing, set switching, shown and active
// states, callbacks, the caller's drawing state, and creation when the tables are full.
#include "tedit_fixture.h"

namespace {
// Plain function callbacks carry no test object, so they count in globals; SetUp clears both
// before each test.
int g_rowCalls = 0, g_cursorCalls = 0;
void RowCallback(TEDIT_WINDOW*, int, int) { ++g_rowCalls; }
void CursorCallback(TEDIT_WINDOW*, int, int, int) { ++g_cursorCalls; }

// Header 1 row, body `visible` of `capacity`, footer 1 row; one pick cell per row.
TEDIT_WINDOW* MakeSets(int style, int capacity, int visible, int bodyRows)
{
    TEDIT_WINDOW_DESC d = {};
    d.style = style;
    d.columns = 10;
    d.headerRows = 1;
    d.bodyRows = visible;
    d.footerRows = 1;
    d.capacity = capacity;
    TEDIT_WINDOW* w = TEDIT_CreateWindow(&d);
    TEDIT_CELL_DESC c[2] = {};
    c[0].number = 0;
    c[0].type = 1;
    c[0].width = 10;
    c[0].textColour = c[0].bkColour = 255;
    c[0].flags = TEDIT_CELL_PICK;
    TEDIT_DefineCellAttr(w, &c[0]);
    // The zeroed description already names attribute 0 at column 0 for the first cell; 255 in the
    // second ends the list.
    TEDIT_LAYOUT_DESC l = {};
    l.textColour = l.bkColour = 255;
    l.cells[1].attr = 255;
    l.rowCallback = RowCallback;
    TEDIT_DefineRowLayout(w, &l);
    TEDIT_ROW_SET* sets[3] = {&w->header, &w->body, &w->footer};
    int counts[3] = {1, bodyRows, 1};
    for (int k = 0; k < 3; ++k) {
        // AppendRow has no set argument and adds to the current one, so the set is switched for
        // each group of rows. The first number in a row's text is the set: "set 1 2" is body row
        // 2.
        w->current = sets[k];
        for (int r = 0; r < counts[k]; ++r)
            TEDIT_AppendRow(w, 0, 0, 0, ("set " + std::to_string(k) + " " + std::to_string(r)).c_str());
    }
    // Without this the footer would stay current and the input loop would start there.
    w->current = &w->body;
    return w;
}
}  // namespace

class WindowTest : public TeditTest {
protected:
    void SetUp() override
    {
        // The base set-up initialises the input module, so key 27 is registered after it. Most
        // tests here use that key to end the input loop.
        TeditTest::SetUp();
        g_rowCalls = g_cursorCalls = 0;
        GLIB_RegisterKey(27);
    }
};

TEST_F(WindowTest, SetsLieBelowEachOtherWithSeparatorsAndMargins)
{
    // Header/body separator 4, footer separator 6, margins 2 (header), 4 (body), 10 (footer).
    int style = 0x40 | 0x200 | 0x40000 | 0x200000 | 0xC00000;
    TEDIT_WINDOW* w = MakeSets(style, 3, 3, 3);
    EXPECT_EQ(2, w->header.yOffset);
    // Header margin 2, row 16, margin 2, separator 4 and body margin 4 make 28. The footer adds
    // three rows of 48, body margin 4, separator 6 and its own margin 10, which gives 96.
    EXPECT_EQ(2 + 16 + 4 + 4 + 2, w->body.yOffset);
    EXPECT_EQ(28 + 48 + 10 + 6 + 4, w->footer.yOffset);
    int width = 0, height = 0;
    TEDIT_CalcWindowSize(style, 10, 1, 3, 1, GLIB_CharWidth, GLIB_CharHeight, &width, &height);
    EXPECT_EQ(height, w->clientHeight);
    EXPECT_EQ(width, w->clientWidth);
    TEDIT_MoveWindowWorld(w, 0, 479, 0, 0);
    EXPECT_GT(g_rowCalls, 0);
    // The single separator between header and body.
    int y = w->topLine - w->body.yOffset + w->headerSeparator / 2 + w->bodyMargin + 1;
    // The palette entry is masked to its three colour bytes because Pixel builds its value from
    // those alone.
    EXPECT_EQ(GLIB_PaletteColour[7] & 0xFFFFFF, Pixel(w, 3, y));
}

TEST_F(WindowTest, TabGoesBodyFooterHeader)
{
    TEDIT_WINDOW* w = MakeSets(0, 3, 3, 3);
    TEDIT_MoveWindowWorld(w, 0, 479, 0, 0);
    w->cursorCallback = CursorCallback;
    // Keys are posted before the loop starts and wait in the message queue; Enter picks the cursor
    // cell and ends the loop, which shows where Tab went.
    Char(w, '\t');
    Char(w, '\r');
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    EXPECT_EQ(TEDIT_ITEM_FOOTER | 0, GLIB_Input.pickedValue);
    EXPECT_GE(g_cursorCalls, 2);
    // The second run starts in the footer, where the first one ended, so two tabs lead over the
    // header back to the body.
    Char(w, '\t');
    Char(w, '\t');
    Char(w, '\r');
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    EXPECT_EQ(TEDIT_ITEM_BODY | 0, GLIB_Input.pickedValue);
    EXPECT_EQ(&w->body, w->current);
}

TEST_F(WindowTest, EmptyBodyMakesTheHeaderCurrent)
{
    // A body capacity of 0 allocates no body arrays, so the current set has to be one that has
    // rows.
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, 0, nullptr, 0, 5, 5, 2, 1, 1, 8, 16, 0);
    EXPECT_TRUE(w->body.order == nullptr && w->body.texts == nullptr);
    EXPECT_EQ(&w->header, w->current);
    EXPECT_TRUE(w->header.order != nullptr);
}

TEST_F(WindowTest, PlacingLowerThanTheHeightSitsOnTheBottomEdge)
{
    MenuTable t(4);
    // Four rows do not fit below y = 3, so the menu is pushed up until its lower edge meets that
    // of the main window, while x stays 50.
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 50, 3, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    RECT wr;
    GetWindowRect(w->pane, &wr);
    POINT p = {wr.left, wr.bottom};
    ScreenToClient(window, &p);
    // The bottom of a window rectangle lies one past the last pixel, hence 480 and not 479.
    EXPECT_EQ((int)TeditTest::kHeight + 0, p.y);
    EXPECT_EQ(50, p.x);
}

TEST_F(WindowTest, HiddenWindowTakesNoClicksAndInactiveItemsAreNotPicked)
{
    MenuTable t(3);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    // The result is the state before the call: 1 when hiding the shown window, 0 when showing it
    // again.
    EXPECT_EQ(1, TEDIT_ShowWindow(w, 0));
    EXPECT_FALSE(IsWindowVisible(w->pane));
    EXPECT_EQ(0, GLIB_ItemRows[w->itemRow].visible);
    EXPECT_EQ(0, TEDIT_ShowWindow(w, 1));
    EXPECT_TRUE(IsWindowVisible(w->pane));
    TEDIT_SetAllWindowsActive(0);
    EXPECT_EQ(0, GLIB_ItemRows[w->itemRow].items[0].state);
    // The click is queued ahead of the key. Had it been accepted, the loop would have ended with a
    // pick and not with key 27.
    ClickCell(w, 1, 1, 0);
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    TEDIT_SetAllWindowsActive(1);
    EXPECT_EQ(1, GLIB_ItemRows[w->itemRow].items[0].state);
}

TEST_F(WindowTest, WrappersKeepTheCallersView)
{
    GLIB_SelectView(0);
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, 2, 2, 5);
    EXPECT_EQ(0, GLIB_State.currentView);
    TEDIT_MoveWindowWorld(w, 0, 100, 0, 0);
    EXPECT_EQ(0, GLIB_State.currentView);
    TEDIT_DrawRow(w, 1, 0);
    EXPECT_EQ(0, GLIB_State.currentView);
    // A depth of 0 means each saved drawing state was restored again.
    EXPECT_EQ(0, TEDIT_DrawStateDepth());
    TEDIT_DestroyWindow(&w);
    EXPECT_TRUE(w == nullptr);
    EXPECT_EQ(0, GLIB_State.currentView);
}

TEST_F(WindowTest, NegativeFrameCellIsNotPaintedButKeepsItsItem)
{
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, 1, 1, 6);
    TEDIT_CELL_ATTR_DESC a = {};
    a.kind = 1;
    a.width = 6;
    a.textColour = 0;
    a.bkColour = 4;
    a.flags = TEDIT_CELL_PICK;
    a.frame = -1;
    TEDIT_SetCellAttr(w, 0, &a);
    TEDIT_ROW_LAYOUT l = {};
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k)
        l.cells[k] = -1;
    l.cells[0] = 0;
    l.textColour = 255;
    l.bkColour = 2;
    TEDIT_SetRowLayout(w, 0, &l);
    TEDIT_EnsureBodyRow(w, 0, "abc");
    TEDIT_MoveWindowWorld(w, 0, 200, 0, 0);
    EXPECT_EQ(1, w->itemCount);
    int r[4];
    TEDIT_GetCellRect(w, 1, 0, 0, r);
    // Cell colour 4 and row colour 2 differ, so finding 2 proves the cell was left unpainted. The
    // pixel is at the right edge, beyond the three letters in the 6 columns, so no glyph can cover
    // it.
    EXPECT_EQ(GLIB_PaletteColour[2] & 0xFFFFFF, Pixel(w, r[2] - 1, (r[1] + r[3]) / 2));
}

TEST_F(WindowTest, FullTablesRefuseTheWindowInsteadOfOverrunning)
{
    std::vector<TEDIT_WINDOW*> made;
    TEDIT_WINDOW* w = nullptr;
    // The limit of 60 is above the number of device slots; it only keeps the loop finite if no
    // creation is ever refused.
    for (int i = 0; i < 60; ++i) {
        w = TEDIT_CreateListWindow(0, 1, 1, 2);
        if (!w)
            break;
        made.push_back(w);
    }
    EXPECT_TRUE(w == nullptr);
    EXPECT_EQ(49u, made.size());  // device slots 1..49
    for (TEDIT_WINDOW* m : made)
        EXPECT_LT(m->view, 100);
}

namespace {
// The length is given explicitly, so just the first five characters are compared, whatever follows
// them in the row.
std::string RowStart(TEDIT_WINDOW* w, int row) { return std::string(TEDIT_RowText(w, &w->body, row), 5); }
}  // namespace

TEST_F(WindowTest, ShiftInsertAndDeleteAddAndRemoveTheCursorRow)
{
    TEDIT_WINDOW* w = MakeSets(0, 6, 4, 3);
    TEDIT_MoveWindowWorld(w, 0, 479, 0, 0);
    w->body.cursorRow = 1;
    SetShift(true);
    // The blank row takes the cursor's place and pushes "set 1 1" down to row 2. The capacity of 6
    // leaves room for it.
    Key(w, VK_INSERT);
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    ASSERT_EQ(4, TEDIT_GetBodyRowCount(w));
    EXPECT_EQ("     ", RowStart(w, 1));
    EXPECT_EQ("set 1", RowStart(w, 2));
    w->body.cursorRow = 1;
    Key(w, VK_DELETE);
    Char(w, 27);
    TEDIT_RunInput(w);
    SetShift(false);
    ASSERT_EQ(3, TEDIT_GetBodyRowCount(w));
    // Seven characters are needed here: the first five read "set 1" in every filled body row and
    // would not tell which row came back.
    EXPECT_EQ(std::string("set 1 1"), std::string(TEDIT_RowText(w, &w->body, 1), 7));
}

TEST_F(WindowTest, RowKeysCutAndPasteRowsOnlyWhenAllowed)
{
    TEDIT_WINDOW* w = MakeSets(0, 6, 4, 3);
    TEDIT_MoveWindowWorld(w, 0, 479, 0, 0);
    w->body.cursorRow = 0;
    // Without the option F6 is the caller's key and ends the loop.
    GLIB_RegisterKey(390);
    Key(w, VK_F6);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    EXPECT_EQ(390, GLIB_Input.key);
    // From here F6 is used up by the window, so the loop no longer ends on it and key 27 must
    // follow.
    w->flags |= TEDIT_ROW_KEYS;
    w->body.cursorRow = 0;
    Key(w, VK_F6);
    Char(w, 27);
    TEDIT_RunInput(w);
    ASSERT_EQ(2, TEDIT_GetBodyRowCount(w));
    EXPECT_EQ(std::string("set 1 1"), std::string(TEDIT_RowText(w, &w->body, 0), 7));
    w->body.cursorRow = 1;
    Key(w, VK_F7);
    Char(w, 27);
    TEDIT_RunInput(w);
    ASSERT_EQ(3, TEDIT_GetBodyRowCount(w));
    // The row cut from the top comes back at the cursor's own row 1, not below it.
    EXPECT_EQ(std::string("set 1 0"), std::string(TEDIT_RowText(w, &w->body, 1), 7));
}

TEST_F(WindowTest, DownWithoutStopsScrollsTheBody)
{
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, 20, 5, 8);
    // No flag is set, so no row has a cursor stop, and the keys have nothing to move but the view.
    TEDIT_CELL_ATTR_DESC a = {};
    a.kind = 1;
    a.width = 8;
    a.textColour = a.bkColour = 255;
    a.frame = 1;
    TEDIT_SetCellAttr(w, 0, &a);
    TEDIT_ROW_LAYOUT l = {};
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k)
        l.cells[k] = -1;
    l.cells[0] = 0;
    l.textColour = l.bkColour = 255;
    TEDIT_SetRowLayout(w, 0, &l);
    for (int r = 0; r < 20; ++r)
        TEDIT_EnsureBodyRow(w, 0, "line");
    TEDIT_MoveWindowWorld(w, 0, 479, 0, 0);
    Key(w, VK_DOWN);
    Key(w, VK_DOWN);
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    // Each Down scrolls one row; the page key then adds the 5 visible rows, 2 + 5 = 7.
    EXPECT_EQ(2, w->body.firstRow);
    Key(w, VK_NEXT);
    Char(w, 27);
    TEDIT_RunInput(w);
    EXPECT_EQ(7, w->body.firstRow);
    SetShift(true);
    Key(w, VK_PRIOR);
    Char(w, 27);
    TEDIT_RunInput(w);
    SetShift(false);
    // With Shift the key goes straight to the top; one plain page up from 7 would stop at 2.
    EXPECT_EQ(0, w->body.firstRow);
}
