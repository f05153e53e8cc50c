// An in-place cell edit and the list window's scroll bar: what was typed before a scroll is still
// there after it, the text input sits on the cell where the rows now are, and a list whose input
// loop does not run never takes the keys.
#include "tedit_fixture.h"

namespace {

const int kRows = 12, kVisible = 5;

// Every body row: "row n" and an integer input cell 0..100 at column 8.
TEDIT_WINDOW* MakeTable()
{
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, kRows, kVisible, 20);
    TEDIT_CELL_DESC c = {};
    c.number = 0;
    c.type = 4;
    c.width = 5;
    c.textColour = c.bkColour = 255;
    c.flags = TEDIT_CELL_INPUT;
    c.minimum = 0;
    c.maximum = 100;
    TEDIT_DefineCellAttr(w, &c);
    TEDIT_LAYOUT_DESC l = {};
    l.number = 0;
    l.textColour = l.bkColour = 255;
    l.cells[0].attr = 0;
    l.cells[0].column = 8;
    l.cells[1].attr = 255;
    TEDIT_DefineRowLayout(w, &l);
    for (int r = 0; r < kRows; ++r)
        TEDIT_EnsureBodyRow(w, 0, ("row " + std::to_string(r)).c_str());
    w->current = &w->body;
    w->flags |= TEDIT_END_ON_COMMIT;
    TEDIT_MoveWindowWorld(w, 20, 460, 0, 0);
    return w;
}

std::string Cell(TEDIT_WINDOW* w, int row)
{
    char text[512];
    int v = 0;
    TEDIT_GetCell(w, row, 0, text, &v);
    return text;
}

void Scroll(TEDIT_WINDOW* w, int request, int position = 0)
{
    PostMessageA(w->pane, WM_VSCROLL, MAKEWPARAM(request, position), 0);
}

// What the cursor cell's rectangle is now (pane pixels, y upwards).
void CursorCellRect(TEDIT_WINDOW* w, int r[4])
{
    TEDIT_GetCellRect(w, 1, w->body.cursorRow, w->body.cursorCell, r);
}

// Records, from inside the input loop, where the text input is after each scroll.
struct Probe {
    bool on = false;
    int inputY = -1, cellBottom = -2, firstRow = -1;
};
Probe g_probe;
TEDIT_WINDOW* g_window = nullptr;

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_USER + 7 && g_window) {
        g_probe.on = GLIB_TextInputOn != 0;
        g_probe.inputY = GLIB_TextInput.y;
        int r[4];
        CursorCellRect(g_window, r);
        g_probe.cellBottom = r[1] - 1;
        g_probe.firstRow = g_window->body.firstRow;
        return 0;
    }
    if (m == WM_VSCROLL && TEDIT_OnListScroll(h, wp))
        return 0;
    return TeditTestProc(h, m, wp, lp);
}

}  // namespace

class ScrollEditTest : public TeditTest {
protected:
    void SetUp() override
    {
        TeditTest::SetUp();
        GLIB_RegisterKey(27);
        g_probe = Probe{};
        // The panes share the main window's class: the scroll message goes through the same
        // handler the program's window procedure uses.
        previous = (WNDPROC)SetClassLongPtrA(window, GCLP_WNDPROC, (LONG_PTR)ProbeProc);
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)ProbeProc);
    }
    void TearDown() override
    {
        SetClassLongPtrA(window, GCLP_WNDPROC, (LONG_PTR)previous);
        g_window = nullptr;
        TeditTest::TearDown();
    }
    WNDPROC previous = nullptr;
};

TEST_F(ScrollEditTest, TypingGoesOnAfterAScrollAndTheValueIsStored)
{
    TEDIT_WINDOW* w = MakeTable();
    g_window = w;
    ASSERT_TRUE(TEDIT_SetCursorCell(w, 2, 0));
    ASSERT_EQ(0, w->body.firstRow);
    // "4", one line down, "2", Enter: the cell of row 2 holds 42.
    Char(w, '4');
    Scroll(w, SB_LINEDOWN);
    PostMessageA(w->pane, WM_USER + 7, 0, 0);
    Char(w, '2');
    Char(w, '\r');
    EXPECT_EQ(GLIB_INPUT_ENTER, TEDIT_RunInput(w));
    EXPECT_EQ("42   ", Cell(w, 2)) << "the digit typed before the scroll is kept";
    EXPECT_EQ(1, w->body.firstRow) << "the body scrolled by one row";
    EXPECT_TRUE(g_probe.on) << "the text input is on again after the scroll";
    EXPECT_EQ(1, g_probe.firstRow);
    EXPECT_EQ(g_probe.cellBottom, g_probe.inputY) << "the input sits on the cell's new place";
    for (int r = 0; r < kRows; ++r)
        if (r != 2)
            EXPECT_EQ("     ", Cell(w, r)) << "row " << r;
}

TEST_F(ScrollEditTest, TheCellScrolledOutOfSightAndBackKeepsItsTypedText)
{
    TEDIT_WINDOW* w = MakeTable();
    g_window = w;
    ASSERT_TRUE(TEDIT_SetCursorCell(w, 1, 0));
    Char(w, '7');
    Scroll(w, SB_PAGEDOWN);              // rows 5..9: row 1 is out of sight
    PostMessageA(w->pane, WM_USER + 7, 0, 0);
    Scroll(w, SB_THUMBPOSITION, 0);      // back to the top
    Char(w, '5');
    Char(w, '\r');
    EXPECT_EQ(GLIB_INPUT_ENTER, TEDIT_RunInput(w));
    EXPECT_EQ("75   ", Cell(w, 1));
    EXPECT_EQ(0, w->body.firstRow);
}

TEST_F(ScrollEditTest, AValueOutOfRangeTypedAcrossAScrollIsStillRefused)
{
    TEDIT_WINDOW* w = MakeTable();
    g_window = w;
    ASSERT_TRUE(TEDIT_SetCursorCell(w, 3, 0));
    Char(w, '9');
    Scroll(w, SB_LINEDOWN);
    Char(w, '9');
    Char(w, '9');
    Char(w, '\r');  // 999 is beyond 100: refused, editing goes on
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    EXPECT_EQ(27, GLIB_Input.key);
    EXPECT_EQ("     ", Cell(w, 3));
}

TEST_F(ScrollEditTest, AListWithoutARunningLoopScrollsWithoutTakingTheKeys)
{
    TEDIT_WINDOW* w = MakeTable();
    g_window = w;
    ASSERT_TRUE(TEDIT_SetCursorCell(w, 0, 0));
    EXPECT_EQ(0, TEDIT_EditCellInPlace(w)) << "no loop runs for this window";
    Scroll(w, SB_LINEDOWN);
    Drain();
    EXPECT_EQ(1, w->body.firstRow);
    EXPECT_EQ(0, GLIB_TextInputOn) << "no text input was started by the scroll";
}
