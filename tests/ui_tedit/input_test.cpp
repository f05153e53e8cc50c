// The input loop of list windows through real windows: in-place editing with validation and
// the action callback, check boxes, drop-down choices, moving to another list window, the hook
// of the graphics wait, and the drawing of scrolled, selected and separator rows.
#include "tedit_fixture.h"

namespace {
const int kInputAttr = 0, kCheckAttr = 1, kChoiceAttr = 2, kPlainAttr = 3;
const char* const kChoices[] = {"red", "green", "blue", nullptr};

// What Action returns: 0 stores the typed text, 1 refuses it, and 2 stores the text that the
// callback has written into the buffer.
short g_actionResult = 0;
int g_actionCalls = 0;
short Action(TEDIT_WINDOW*, int, int, int, char* text)
{
    // Counted so that a test can tell one commit from repeated calls.
    ++g_actionCalls;
    if (g_actionResult == 2)
        strcpy(text, "77");
    return g_actionResult;
}
short g_toggleResult = 0;
// A nonzero result refuses the toggle, and the check box keeps its state.
short ToggleGuard(TEDIT_WINDOW*, int, int, int, char*) { return g_toggleResult; }

// Row 0: an integer input cell 0..100; row 1: a check box; row 2: a drop-down choice; then plain rows.
TEDIT_WINDOW* MakeForm(int rows = 3, int visible = 5, bool place = true)
{
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, std::max(rows, 3), visible, 20);
    // Four attributes and an end mark: the entry numbered 255 stops the loop that defines them.
    TEDIT_CELL_DESC c[5];
    memset(c, 0, sizeof c);
    c[0] = TEDIT_CELL_DESC{};
    c[0].number = kInputAttr;
    c[0].type = 4;
    c[0].width = 5;
    c[0].textColour = c[0].bkColour = 255;
    c[0].flags = TEDIT_CELL_INPUT;
    c[0].minimum = 0;
    c[0].maximum = 100;
    c[1].number = kCheckAttr;
    c[1].type = 1;
    c[1].width = 8;
    c[1].textColour = c[1].bkColour = 255;
    c[1].flags = TEDIT_CELL_CHECK;
    c[2].number = kChoiceAttr;
    c[2].type = 1;
    c[2].width = 8;
    c[2].textColour = c[2].bkColour = 255;
    c[2].flags = TEDIT_CELL_DROPDOWN;
    c[2].choices = kChoices;
    c[3].number = kPlainAttr;
    c[3].type = 1;
    c[3].width = 20;
    c[3].textColour = c[3].bkColour = 255;
    c[4].number = 255;
    for (int i = 0; c[i].number != 255; ++i)
        TEDIT_DefineCellAttr(w, &c[i]);
    // Layout n holds just one cell, with attribute n at column 2, so choosing a layout for a row
    // chooses its kind of cell. An attribute of 255 ends the cell list.
    for (int n = 0; n < 4; ++n) {
        TEDIT_LAYOUT_DESC l = {};
        l.number = (uint16_t)n;
        l.textColour = l.bkColour = 255;
        l.cells[0].attr = (int16_t)n;
        l.cells[0].column = 2;
        l.cells[1].attr = 255;
        TEDIT_DefineRowLayout(w, &l);
    }
    // Rows 0 to 2 take the layouts of the same number and start without text. Later rows share the
    // plain layout 3, and their text begins with two blanks because the cell starts at column 2.
    for (int r = 0; r < rows; ++r)
        TEDIT_EnsureBodyRow(w, r < 3 ? r : 3, r < 3 ? nullptr : ("  row " + std::to_string(r)).c_str());
    // TEDIT_SetCell is not told which row set to use, so the body is made current before the check
    // box gets its label.
    w->current = &w->body;
    TEDIT_SetCell(w, 1, 0, "check", 0);
    if (place)
        TEDIT_MoveWindowWorld(w, 20, 460, 0, 0);
    return w;
}

// Returns the text as the cell holds it, padded with blanks to its full width, which is why the
// expected strings end in blanks. The numeric state is handed back only when the caller passes
// value.
std::string CellText(TEDIT_WINDOW* w, int row, int cell, int* value = nullptr)
{
    char text[512];
    int v = 0;
    TEDIT_GetCell(w, row, cell, text, &v);
    if (value)
        *value = v;
    return text;
}
}  // namespace

class InputTest : public TeditTest {
protected:
    void SetUp() override
    {
        TeditTest::SetUp();
        // These globals outlive a test, so a result or count left by one case would change the
        // next.
        g_actionResult = 0;
        g_actionCalls = 0;
        g_toggleResult = 0;
        // With Esc registered, a 27 that no cell uses ends TEDIT_RunInput with GLIB_INPUT_KEY. The
        // tests queue it last, so that the loop returns instead of waiting for more input.
        GLIB_RegisterKey(27);
    }
};

TEST_F(InputTest, TypedValueIsStoredAndEndsOnCommit)
{
    TEDIT_WINDOW* w = MakeForm();
    // With this flag a successful commit ends the loop by itself, so no Esc is queued here.
    w->flags |= TEDIT_END_ON_COMMIT;
    Char(w, '4');
    Char(w, '2');
    Char(w, '\r');
    EXPECT_EQ(GLIB_INPUT_ENTER, TEDIT_RunInput(w));
    EXPECT_EQ("42   ", CellText(w, 0, 0));
}

TEST_F(InputTest, ValueOutOfRangeIsRefusedAndEditingGoesOn)
{
    TEDIT_WINDOW* w = MakeForm();
    w->flags |= TEDIT_END_ON_COMMIT;
    // 999 is above the maximum of 100, so Enter commits nothing and, in spite of the flag, doesn't
    // end the loop. Only the Esc ends it, and the cell stays blank.
    Char(w, '9');
    Char(w, '9');
    Char(w, '9');
    Char(w, '\r');
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    EXPECT_EQ(27, GLIB_Input.key);
    EXPECT_EQ("     ", CellText(w, 0, 0));
}

struct ActionCase {
    short result;
    const char* stored;
};

class ActionResults : public InputTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionResults, DecideWhatIsStored)
{
    TEDIT_WINDOW* w = MakeForm();
    TEDIT_SetRowCallback(w, kInputAttr, Action);
    g_actionResult = GetParam().result;
    Char(w, '5');
    Char(w, '\r');
    // The form has no TEDIT_END_ON_COMMIT, so the loop goes on after Enter whatever the callback
    // returned, and Esc has to end it.
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    EXPECT_EQ(1, g_actionCalls);
    EXPECT_EQ(GetParam().stored, CellText(w, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Results, ActionResults,
                         ::testing::Values(ActionCase{0, "5    "}, ActionCase{1, "     "}, ActionCase{2, "77   "}));

TEST_F(InputTest, CheckBoxTogglesByClickAndByKeys)
{
    TEDIT_WINDOW* w = MakeForm();
    int v = -1;
    // The arguments after the window are the row set (1 is the body), the row and the cell.
    ClickCell(w, 1, 1, 0);
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    // The cell is 8 wide but its text only 6; the state comes back separately as the value.
    EXPECT_EQ("check ", CellText(w, 1, 0, &v));
    EXPECT_EQ(1, v);
    EXPECT_EQ(1, w->body.cursorRow);
    // "1" sets it off; a refusing callback keeps the state of a click.
    Char(w, '1');
    Char(w, 27);
    TEDIT_RunInput(w);
    CellText(w, 1, 0, &v);
    EXPECT_EQ(0, v);
    TEDIT_SetRowCallback(w, kCheckAttr, ToggleGuard);
    // The box is off at this point. An accepted click would turn it on, so a value of 0 proves the
    // refusal.
    g_toggleResult = 1;
    ClickCell(w, 1, 1, 0);
    Char(w, 27);
    TEDIT_RunInput(w);
    CellText(w, 1, 0, &v);
    EXPECT_EQ(0, v);
}

TEST_F(InputTest, DropDownChoiceIsPickedFromAList)
{
    TEDIT_WINDOW* w = MakeForm();
    // Taken before the list opens, to show afterwards that the temporary window was destroyed.
    int live = TEDIT_LiveCount;
    ClickCell(w, 1, 2, 0);
    // The cell starts at index 0, "red", and two steps down reach index 2, "blue". The Enter
    // belongs to the choice list and the Esc after it to the form.
    Key(w, VK_DOWN);
    Key(w, VK_DOWN);
    Char(w, '\r');
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    int v = -1;
    EXPECT_EQ("blue  ", CellText(w, 2, 0, &v));
    EXPECT_EQ(2, v);
    EXPECT_EQ(live, TEDIT_LiveCount);  // the choice list is gone
    // Digits choose directly on a choice cell.
    Char(w, '2');
    Char(w, 27);
    TEDIT_RunInput(w);
    CellText(w, 2, 0, &v);
    EXPECT_EQ(1, v);
}

TEST_F(InputTest, PickFromAnEmptyListGivesNothing)
{
    const char* none[] = {nullptr};
    // No input is queued, so the call has to return at once; a list that opened and waited would
    // hang the test.
    EXPECT_EQ(-1, TEDIT_PickFromList(0, none, 0, 5, 0, 100));
}

TEST_F(InputTest, ClickOnAnotherListMovesTheLoopThere)
{
    MenuTable a(3), b(3);
    TEDIT_CreateMenuFromTable(0, a.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_CreateMenuFromTable(1, b.items.data(), 0, 0, 300, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* first = TEDIT_MenuSlots[0].window;
    TEDIT_WINDOW* second = TEDIT_MenuSlots[1].window;
    ClickCell(second, 1, 2, 0);
    // The loop starts on the first list, but the pick it returns belongs to the second.
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(first));
    EXPECT_EQ(second->itemRow, GLIB_Input.pickedRow);
    EXPECT_EQ(2, PickedRow());
    // The list that took over stands last in the live window table.
    EXPECT_EQ(second, TEDIT_LiveWindows[TEDIT_LiveCount - 1]);
}

TEST_F(InputTest, GraphicsWaitRunsTheListInInputMode)
{
    MenuTable t(3);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    EXPECT_EQ(0, TEDIT_SetInputMode(w, 1));
    // Keys posted before the wait are flushed by it; they come from inside the wait.
    static TEDIT_WINDOW* target;
    target = w;
    GLIB_AfterInputHooks[1] = nullptr;
    SetTimer(NULL, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        // A thread timer keeps firing until it is killed, so the first tick stops it before
        // posting the keys.
        KillTimer(NULL, id);
        PostMessageA(target->pane, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(target->pane, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_WaitInput());
    EXPECT_EQ(1, PickedRow());
    TEDIT_SetInputMode(w, 0);
}

TEST_F(InputTest, KeyNotHandledEndsTheLoopAndKeyTableIsRestored)
{
    TEDIT_WINDOW* w = MakeForm();
    Char(w, 27);
    EXPECT_EQ(GLIB_INPUT_KEY, TEDIT_RunInput(w));
    // The loop must leave the key table as it found it: Esc, registered in SetUp, is still there,
    // and code 13 has not stayed behind.
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    bool found13 = false;
    for (const GLIB_KEY_ENTRY& e : GLIB_KeyTable)
        found13 |= e.code == 13;
    EXPECT_FALSE(found13);
    EXPECT_FALSE(GLIB_TextInputOn);
}

using DrawTest = TeditTest;

TEST_F(DrawTest, PixelScrollEqualsAFullRepaint)
{
    TEDIT_WINDOW* w = MakeForm(30, 6);
    TEDIT_ScrollToRow(w, 2, 0);
    GLIB_FlushDrawing();
    const GLIB_DEVICE& d = GLIB_DeviceSlot[w->slot];
    // The pixels are copied because the full repaint draws into the same bitmap. Flushing
    // beforehand makes sure that pending drawing has reached it.
    std::vector<unsigned> scrolled((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    TEDIT_RedrawSet(w, 1);
    GLIB_FlushDrawing();
    std::vector<unsigned> fresh((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    EXPECT_EQ(2, w->body.firstRow);
    EXPECT_TRUE(scrolled == fresh);
    // Scrolling back tests the other direction, where the rows coming into view are at the top.
    TEDIT_ScrollToRow(w, 0, 0);
    GLIB_FlushDrawing();
    std::vector<unsigned> back((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    TEDIT_RedrawSet(w, 1);
    GLIB_FlushDrawing();
    std::vector<unsigned> fresh2((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    EXPECT_TRUE(back == fresh2);
}

TEST_F(DrawTest, SelectedRowIsDrawnOnColourZeroAndSeparatorRowsAreEtched)
{
    TEDIT_WINDOW* w = MakeForm(6, 6);
    w->current = &w->body;
    // order maps a displayed row to its stored row. A text of just "\n" turns the row into a
    // separator.
    TEDIT_StoreRowText(w, w->body.order[5], "\n");
    // The ends are given in reverse on purpose: rows 3 and 4 must both show as selected, and row 2
    // must not.
    w->selFirst = 4;
    w->selLast = 3;
    TEDIT_RedrawSet(w, 1);
    int r[4];
    TEDIT_GetRowRect(w, &w->body, 3, r);
    // Column 18 lies well past the short "  row N" text, so the sampled pixel shows the row's
    // background and not a letter.
    int x = r[0] + 18 * w->charWidth + 2;
    EXPECT_EQ(GLIB_PaletteColour[0] & 0xFFFFFF, Pixel(w, x, (r[1] + r[3]) / 2));
    TEDIT_GetRowRect(w, &w->body, 4, r);
    EXPECT_EQ(GLIB_PaletteColour[0] & 0xFFFFFF, Pixel(w, x, (r[1] + r[3]) / 2));
    TEDIT_GetRowRect(w, &w->body, 2, r);
    EXPECT_EQ(GLIB_PaletteColour[15] & 0xFFFFFF, Pixel(w, x, (r[1] + r[3]) / 2));
    TEDIT_GetRowRect(w, &w->body, 5, r);
    // The etched line is two pixels high: colour 7 at the middle of the row and colour 8 directly
    // below it.
    int mid = (r[1] + r[3]) / 2;
    EXPECT_EQ(GLIB_PaletteColour[7] & 0xFFFFFF, Pixel(w, x, mid));
    EXPECT_EQ(GLIB_PaletteColour[8] & 0xFFFFFF, Pixel(w, x, mid + 1));
}
