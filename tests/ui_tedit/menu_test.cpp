// Command menus from tables, driven through real windows: picking rows by mouse and keys, the
// scrolled position of a long menu, and the lock while a command runs.
#include "tedit_fixture.h"
#include "tests/support/fake_msgbox.h"
#include "tests/support/fatal_capture.h"

using MenuTest = TeditTest;

TEST_F(MenuTest, ClickOnARowEndsWithItsPick)
{
    MenuTable t(5);
    int16_t opened[40] = {};
    // Starting at -1 shows that both coordinates are really written back.
    double ox = -1, oy = -1;
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 10, 400, &ox, &oy, opened);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    ASSERT_TRUE(w != nullptr);
    // The entry for level 0 is set once its menu is open.
    EXPECT_EQ(1, opened[0]);
    EXPECT_EQ(10, ox);
    EXPECT_EQ(400, oy);
    EXPECT_EQ(5, TEDIT_GetBodyRowCount(w));
    EXPECT_EQ(w->itemRow, TEDIT_MenuSlots[0].itemRow);
    EXPECT_EQ(9, TEDIT_MenuSlots[0].width);
    // The pick comes back in three forms: the item row of the window, the body row that was
    // clicked, and a value made of the body flag and cell 0.
    ClickCell(w, 1, 3, 0);
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    EXPECT_EQ(w->itemRow, GLIB_Input.pickedRow);
    EXPECT_EQ(3, PickedRow());
    EXPECT_EQ(TEDIT_ITEM_BODY | 0, GLIB_Input.pickedValue);
}

TEST_F(MenuTest, DownAndEnterPickTheNextRow)
{
    MenuTable t(4);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    GLIB_FlushDrawing();
    const GLIB_DEVICE& d = GLIB_DeviceSlot[w->slot];
    // This picture is compared with one taken after the loop, so whatever the loop draws for the
    // cursor must be removed without a trace.
    std::vector<unsigned> before((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    // Static because the hook is a plain function pointer and its lambda can't capture anything.
    static TEDIT_WINDOW* seen;
    static COLORREF framed, plain;
    seen = w;
    // While the loop waits the cursor cell wears an inverted frame just outside it.
    GLIB_AfterInputHooks[2] = [] {
        int r[4];
        TEDIT_GetCellRect(seen, 1, seen->body.cursorRow, 0, r);
        // Samples one pixel left of the cell at half its height, where only the frame can differ
        // from the menu background.
        framed = Pixel(seen, r[0] - 1, (r[1] + r[3]) / 2);
        plain = GLIB_PaletteColour[15] & 0xFFFFFF;
    };
    Key(w, VK_DOWN);
    Key(w, VK_DOWN);
    Key(w, VK_RETURN);
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    // The hook is global and points at this test's window, so it is removed before another loop
    // can call it.
    GLIB_AfterInputHooks[2] = nullptr;
    EXPECT_EQ(2, PickedRow());
    EXPECT_EQ(2, w->body.cursorRow);
    EXPECT_NE(plain, framed);
    GLIB_FlushDrawing();
    std::vector<unsigned> after((const unsigned*)d.dibBits, (const unsigned*)d.dibBits + d.width * d.height);
    EXPECT_TRUE(before == after);
}

TEST_F(MenuTest, SeparatorsAreSkippedAndCannotBePicked)
{
    // The second argument puts a separator at index 1, leaving two rows that can be picked. One
    // step down from row 0 must therefore land on row 2.
    MenuTable t(3, 1);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    EXPECT_EQ(2, w->itemCount);
    Key(w, VK_DOWN);
    Key(w, VK_RETURN);
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    EXPECT_EQ(2, PickedRow());
}

TEST_F(MenuTest, EmptyTableGivesNoRowsAndNoWidth)
{
    // An entry with a null caption ends the table, so this menu has no rows at all.
    MENU_ITEM end[1] = {{0, nullptr, 0, 0, nullptr}};
    TEDIT_CreateMenuFromTable(1, end, 0, 0, 0, 100, nullptr, nullptr, nullptr);
    ASSERT_TRUE(TEDIT_MenuSlots[1].window != nullptr);
    EXPECT_EQ(0, TEDIT_GetBodyRowCount(TEDIT_MenuSlots[1].window));
    EXPECT_EQ(0, TEDIT_MenuSlots[1].width);
    TEDIT_DestroyWindowOfSlot(1);
    EXPECT_TRUE(TEDIT_MenuSlots[1].window == nullptr);
    // Destroying a slot that is already empty must do nothing.
    TEDIT_DestroyWindowOfSlot(1);
}

TEST_F(MenuTest, LongCaptionIsClampedNotWrapped)
{
    // A width cut to one byte would turn 300 into 300 - 256 = 44; the menu must stop at 255
    // instead.
    std::string longCaption(300, 'a');
    MENU_ITEM items[2] = {{100, longCaption.c_str(), 255, 255, nullptr}, {0, nullptr, 0, 0, nullptr}};
    TEDIT_CreateMenuFromTable(0, items, 0, 4, 0, 100, nullptr, nullptr, nullptr);
    EXPECT_EQ(255, TEDIT_MenuSlots[0].width);
}

TEST_F(MenuTest, ReopeningALevelReleasesTheOldWindow)
{
    MenuTable t(3);
    TEDIT_CreateMenuFromTable(1, t.items.data(), 0, 0, 0, 300, nullptr, nullptr, nullptr);
    // Counted with the first menu open. If reopening the level kept the old window, the count
    // would be one higher.
    int live = TEDIT_LiveCount;
    TEDIT_CreateMenuFromTable(1, t.items.data(), 0, 0, 0, 300, nullptr, nullptr, nullptr);
    EXPECT_EQ(live, TEDIT_LiveCount);
}

TEST_F(MenuTest, LongMenuScrollsWithPageDown)
{
    MenuTable t(200);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    int visible = w->body.visibleRows;
    // The test needs a menu longer than its pane, otherwise Page Down would have nothing to
    // scroll.
    ASSERT_LT(visible, 200);
    ASSERT_GT(visible, 0);
    EXPECT_EQ(1, w->scrollBar);
    Key(w, VK_NEXT);
    Key(w, VK_RETURN);
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    // Page Down moves by one full page, so the row after the last visible one becomes both the
    // first row shown and the cursor row.
    EXPECT_EQ(visible, w->body.firstRow);
    EXPECT_EQ(visible, PickedRow());
    // The scroll bar runs from 0 to 1000 over the row indexes 0 to 199, rounded down. With 25
    // visible rows, for example, the position would be 25000 / 199 = 125.
    EXPECT_EQ(visible * 1000 / 199, GetScrollPos(w->pane, SB_VERT));
}

TEST_F(MenuTest, PlacementAtTheRightEdgeEndsAtX)
{
    MenuTable t(3);
    // The 1 makes x = 400 the right edge of the menu instead of the left one.
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 1, 400, 300, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    RECT wr, pr;
    GetWindowRect(w->pane, &wr);
    POINT p = {wr.right, wr.top};
    ScreenToClient(window, &p);
    // The right side of a window rectangle is exclusive, so a last pixel column of 400 reads as
    // 401.
    EXPECT_EQ(401, p.x);
    GetClientRect(window, &pr);
    // The y coordinate counts upwards from the bottom of the client area, while Windows counts
    // down from the top.
    EXPECT_EQ(pr.bottom - 300, p.y);
}

TEST_F(MenuTest, LockDisablesRowsAndUnlockRestoresThem)
{
    // Row 2 is the separator, which leaves rows 0, 1 and 3 as items.
    MenuTable t(4, 2);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    // Row 0 was disabled before the lock; row 1 carries an action callback.
    TEDIT_SetMenuRowEnabled(0, 0);
    TEDIT_SetRowCallback(w, 1, [](TEDIT_WINDOW*, int, int, int, char*) -> short { return 0; });
    // An argument of -1 only asks for the state. The other calls return the state from before the
    // call, so a repeated lock gives 0 and a repeated unlock gives 1.
    EXPECT_EQ(1, TEDIT_SetMenuEnabled(-1));
    EXPECT_EQ(1, TEDIT_SetMenuEnabled(0));
    EXPECT_EQ(0, TEDIT_SetMenuEnabled(0));
    EXPECT_TRUE(TEDIT_CellDisabled(w, &w->body, 0, 0));
    // A row with an action callback stays usable during the lock, so it is the one item still
    // counted.
    EXPECT_FALSE(TEDIT_CellDisabled(w, &w->body, 1, 0));
    EXPECT_FALSE(TEDIT_CellDisabled(w, &w->body, 2, 0));  // the separator is left alone
    EXPECT_TRUE(TEDIT_CellDisabled(w, &w->body, 3, 0));
    EXPECT_EQ(1, w->itemCount);
    EXPECT_EQ(0, TEDIT_SetMenuEnabled(1));
    EXPECT_EQ(1, TEDIT_SetMenuEnabled(1));
    // Unlocking brings back the state from before the lock, not simply "enabled": row 0 stays
    // disabled, and rows 1 and 3 make up the count of 2. The second lock call must not have
    // overwritten what the first one remembered.
    EXPECT_TRUE(TEDIT_CellDisabled(w, &w->body, 0, 0));
    EXPECT_FALSE(TEDIT_CellDisabled(w, &w->body, 3, 0));
    EXPECT_EQ(2, w->itemCount);
}

TEST_F(MenuTest, RecolouredRowIsRedrawnInItsNewColours)
{
    MenuTable t(2);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    int r[4], r0[4];
    TEDIT_GetCellRect(w, 1, 1, 0, r);
    TEDIT_GetCellRect(w, 1, 0, 0, r0);
    // The pixel just inside the top right corner of the cell shows background, clear of the
    // caption.
    EXPECT_EQ(GLIB_PaletteColour[15] & 0xFFFFFF, Pixel(w, r[2] - 1, r[1] + 1));
    TEDIT_SetRowAttrColors(w, 1, 7, 4);
    // The cell is drawn again explicitly before its new background, colour 4, is read.
    TEDIT_DrawCell(w, 0, 1, 0);
    EXPECT_EQ(GLIB_PaletteColour[4] & 0xFFFFFF, Pixel(w, r[2] - 1, r[1] + 1));
    // Each menu row has its own attribute, so recolouring row 1 must leave row 0 alone.
    EXPECT_EQ(GLIB_PaletteColour[15] & 0xFFFFFF, Pixel(w, r0[2] - 1, r0[1] + 1));
    // 255 restores the default of the kind.
    TEDIT_SetRowAttrColors(w, 1, 255, 255);
    TEDIT_DrawCell(w, 0, 1, 0);
    EXPECT_EQ(GLIB_PaletteColour[15] & 0xFFFFFF, Pixel(w, r[2] - 1, r[1] + 1));
}

TEST_F(MenuTest, Hook29000SetsTheCallbackOfItsRow)
{
    static int calls = 0;
    // The callback has to be in place before the hook function runs, because that function
    // attaches it to the row.
    TEDIT_RedrawMenuCallback = [](TEDIT_WINDOW*, int, int, int, char*) -> short {
        ++calls;
        return 0;
    };
    MenuTable t(3);
    // The row is found by its command code, not by its position, so any row of the table could
    // carry it.
    t.items[1].code = 29000;
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    TEDIT_HookMenuCommand29000();
    EXPECT_TRUE(TEDIT_CellAttr(w, 1)->callback != nullptr);
    EXPECT_TRUE(TEDIT_CellAttr(w, 0)->callback == nullptr);
    // The click runs the callback inside the loop; the next pick ends it.
    ClickCell(w, 1, 1, 0);
    // The click left the cursor on row 1. One step up reaches row 0, which has no callback, so
    // Enter there ends the loop with a pick.
    Key(w, VK_UP);
    Key(w, VK_RETURN);
    EXPECT_EQ(GLIB_INPUT_PICK, TEDIT_RunInput(w));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, PickedRow());
}

TEST_F(MenuTest, Hook29000WithoutTheCodeChangesNothing)
{
    MenuTable t(3);
    TEDIT_CreateMenuFromTable(0, t.items.data(), 0, 0, 0, 479, nullptr, nullptr, nullptr);
    TEDIT_HookMenuCommand29000();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TEDIT_CellAttr(TEDIT_MenuSlots[0].window, i)->callback == nullptr);
}

TEST_F(MenuTest, LockWithoutAMenuIsALibraryError)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // No menu has been created, so the call must end in the fatal path, which FatalCapture turns
    // into a result of true.
    EXPECT_TRUE(fatal.Run([] { TEDIT_SetMenuEnabled(0); }));
    ASSERT_EQ(1u, boxes.Count());
    // The message has to name the place where the error was raised.
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("TEDIT.cpp:7560"));
    // The call was cut off in the middle, so the menu state is reset for the tests that follow.
    TEDIT_ResetMenus();
}
