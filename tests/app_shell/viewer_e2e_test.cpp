// The real program under Wine: start, title, second start, menu picks with a command's heading
// and the locked menu, the exit confirmation, a refused start, and the layout after a resize.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "journey_fixture.h"

namespace {
// Only the leading part of the title: the version follows it, so the test matches with
// rfind(kTitle, 0), which gives 0 for a title that starts this way and npos otherwise.
const char kTitle[] = "蒼穹整備省  施工３Ｄデータ閲覧器    Ver ";

// True for a folder as well as a file; the data folder test relies on that for DATA.
bool FileExists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The close box runs the same exit confirmation as the menu's " 終    了 ".
void ExitThroughMenu(ViewerProcess& v, HWND main)
{
    HWND box = NULL;
    // The close request is repeated up to six times, with 2.5 seconds for the box after each, and
    // stops at the first box found. It is posted, not sent: a send would not return while the
    // confirmation waits for its answer.
    for (int attempt = 0; attempt < 6 && !box; ++attempt) {
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        box = v.WaitBox("終了確認", 2500);
    }
    // A fatal assertion leaves only this function, so the caller still goes on to its own check of
    // the exit code.
    ASSERT_TRUE(box != NULL) << "the exit asks first";
    EXPECT_EQ("プログラムを終了してよろしいですか？", v.BoxText(box));
    v.Answer(box, IDYES);
}

class ViewerStart : public MenuJourney {
protected:
    ViewerStart() : MenuJourney(kImportRow, nullptr) {}
};
}  // namespace

TEST_F(ViewerStart, StartsShowsItsMenuRunsACommandAndEndsWithCodeZero)
{
    EXPECT_EQ(0u, WindowTitle(main).rfind(kTitle, 0)) << WindowTitle(main);
    EXPECT_TRUE(FindChildByTitlePrefix(main, "DrawWin") != NULL);
    v.WaitQuiet(main);
    EXPECT_TRUE(SaveArtefact("viewer_started"));

    // " 計    測" opens its sub-menu; " 距 離" runs with the heading shown and the menu locked
    // (without points it says so first).
    std::vector<HWND> menus = MenuWindows(main);
    ASSERT_EQ(1u, menus.size());
    // The number of menu windows is read again before each click, so the row is not clicked again
    // once the sub-menu is open.
    for (int attempt = 0; attempt < 6 && MenuWindows(main).size() < 2; ++attempt) {
        ClickRow(menus[0], kMeasureRow);
        WaitFor([&] { return MenuWindows(main).size() == 2; }, 2500);
    }
    ASSERT_EQ(2u, MenuWindows(main).size()) << "the sub-menu opens";
    // Index 1 is the sub-menu, index 0 the main column. The warning stays unanswered through the
    // next checks, because the heading and the lock last only while the command runs.
    HWND box = ClickRowForBox(v, MenuWindows(main)[1], kDistanceRow, "警告");
    ASSERT_TRUE(box != NULL) << "the command runs";
    EXPECT_NE(std::string::npos, v.BoxText(box).find("単点は登録されていません\nこの機能は使用できません"));
    HWND heading = FindChildByTitlePrefix(main, "［距 離］");
    ASSERT_TRUE(heading != NULL) << "the heading names the command";
    std::string h = WindowTitle(heading);
    // The length is in bytes: the heading is filled up with blanks to 50. With two bytes per
    // full-width character, the heading takes 4 * 2 + 1 = 9 and 41 blanks follow.
    EXPECT_EQ(50u, h.size());
    EXPECT_EQ(std::string(50 - strlen("［距 離］"), ' '), h.substr(strlen("［距 離］")));
    EXPECT_TRUE(Locked()) << "the menu rows are greyed while the command runs";
    v.Answer(box, IDOK);
    ASSERT_TRUE(WaitFor([&] { return FindChildByTitlePrefix(main, "［距 離］") == NULL; })) << "the heading goes";
    ASSERT_TRUE(WaitFor([&] { return MenuWindows(main).size() == 2; })) << "the sub-menu is open again";
    EXPECT_TRUE(WaitFor([&] { return MenuUsable(); })) << "and enabled again";

    // A group header runs nothing.
    ClickRow(MenuWindows(main)[0], kPointHeaderRow);
    // A box that must not appear can only be looked for over a limited time, so the window first
    // has to settle.
    v.WaitQuiet(main);
    EXPECT_TRUE(v.WaitBox("確認", 300) == NULL);

    // No to the exit question leaves the program running.
    box = NULL;
    for (int attempt = 0; attempt < 6 && !box; ++attempt) {
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        box = v.WaitBox("終了確認", 2500);
    }
    ASSERT_TRUE(box != NULL);
    v.Answer(box, IDNO);
    // -1 means that the process had not ended within the second.
    EXPECT_EQ(-1, v.WaitExit(1000));
    ASSERT_TRUE(WaitFor([&] { return MenuUsable(); })) << "No unlocks the menu";

    // " 終    了 " lies below the visible rows: the list scrolls to it.
    box = ClickRowForBox(v, MenuWindows(main)[0], kExitRow, "終了確認");
    ASSERT_TRUE(box != NULL) << "the menu's exit row asks first";
    v.Answer(box, IDYES);
    // Waiting for the end comes before the file check, so a file written as late as the shutdown
    // still counts.
    EXPECT_EQ(0, v.WaitExit());
    EXPECT_TRUE(FileExists(v.folder + "\\DATA\\sokuchi.dat")) << "the datum file is written";
}

TEST(Viewer, SecondStartIsRefusedUnlessMulti)
{
    ViewerProcess first;
    ASSERT_TRUE(first.StartSingle());
    HWND main = first.WaitMainWindow();
    ASSERT_TRUE(main != NULL);

    ViewerProcess second;
    ASSERT_TRUE(second.StartSingle());
    HWND box = second.WaitBox("多重起動ｴﾗｰ");
    ASSERT_TRUE(box != NULL) << "a second start is refused";
    EXPECT_EQ(0u, second.BoxText(box).rfind("プログラムが既に起動されています。\n\n[ 蒼穹整備省", 0));
    second.Answer(box, IDOK);
    // The refused start ends with 0, unlike the declined data folder, which ends with 1.
    EXPECT_EQ(0, second.WaitExit());

    ViewerProcess third;
    ASSERT_TRUE(third.StartSingle("/multi"));
    HWND other = third.WaitMainWindow();
    ASSERT_TRUE(other != NULL) << "/MULTI in any case runs beside the first";
    // The first program is closed last: it has to be running while the third starts, or /multi
    // would prove nothing.
    ExitThroughMenu(third, other);
    EXPECT_EQ(0, third.WaitExit());
    ExitThroughMenu(first, main);
    EXPECT_EQ(0, first.WaitExit());
}

TEST(Viewer, DecliningTheDataFolderEndsWithAMessageAndANonZeroCode)
{
    // Constructed with false, the process starts without its data folder, which brings up the
    // question.
    ViewerProcess v(false);
    ASSERT_TRUE(v.Start());
    HWND ask = v.WaitBox("フォルダー作成確認");
    ASSERT_TRUE(ask != NULL);
    EXPECT_EQ(0u, v.BoxText(ask).rfind("データフォルダーが存在しません。", 0));
    v.Answer(ask, IDNO);
    HWND final = v.WaitBox("エラー");
    ASSERT_TRUE(final != NULL);
    EXPECT_EQ("エラーのため処理を終了します。エラーメッセージを確認して下さい。", v.BoxText(final));
    v.Answer(final, IDOK);
    EXPECT_EQ(1, v.WaitExit());
}

TEST(Viewer, FirstStartCreatesTheDataFolderWhenAsked)
{
    ViewerProcess v(false);
    ASSERT_TRUE(v.Start());
    HWND ask = v.WaitBox("フォルダー作成確認");
    ASSERT_TRUE(ask != NULL);
    v.Answer(ask, IDYES);
    HWND main = v.WaitMainWindow();
    ASSERT_TRUE(main != NULL);
    EXPECT_TRUE(WaitFor([&] { return FileExists(v.folder + "\\DATA"); }));
    ExitThroughMenu(v, main);
    EXPECT_EQ(0, v.WaitExit());
}

TEST(Viewer, LayoutFollowsAResize)
{
    ViewerProcess v;
    ASSERT_TRUE(v.Start());
    HWND main = v.WaitMainWindow();
    ASSERT_TRUE(main != NULL);
    // Restoring first ends a maximised or minimised state, so that 900 x 700 is applied to an
    // ordinary window.
    ShowWindow(main, SW_RESTORE);
    SetWindowPos(main, NULL, 10, 10, 900, 700, SWP_NOZORDER);
    // WaitFor calls this repeatedly, so windows and rectangles are fetched afresh each time, and a
    // layout still in progress just gives false.
    auto laidOut = [&] {
        RECT client, pane, menu;
        GetClientRect(main, &client);
        HWND draw = FindChildByTitlePrefix(main, "DrawWin");
        std::vector<HWND> menus = MenuWindows(main);
        if (!draw || menus.empty())
            return false;
        // The drawing pane is the first "DrawWin" child that is neither pane: find the widest.
        GetWindowRect(menus[0], &menu);
        // Two points are the two corners of the RECT: screen coordinates become client coordinates
        // of the main window, comparable with client.right.
        MapWindowPoints(NULL, main, (POINT*)&menu, 2);
        bool paneFits = false;
        for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (WindowTitle(c) != "DrawWin")
                continue;
            GetWindowRect(c, &pane);
            MapWindowPoints(NULL, main, (POINT*)&pane, 2);
            if (pane.right == menu.left)
                paneFits = true;
        }
        // The outer width of 900 includes the frame, so the client area must be narrower. For
        // example, with client.right 884 and a menu from 684 to 884, a pane ending at 684 passes
        // and one ending at 683 fails.
        return client.right < 900 && menu.right == client.right && paneFits;
    };
    EXPECT_TRUE(WaitFor(laidOut)) << "menu column at the right edge, drawing pane up to it";
    ExitThroughMenu(v, main);
    EXPECT_EQ(0, v.WaitExit());
}

TEST(Viewer, CloseBoxAsksBeforeExitAndDebugOpensTheTraceWindow)
{
    ViewerProcess v;
    ASSERT_TRUE(v.Start("/DEBUG"));
    HWND main = v.WaitMainWindow();
    ASSERT_TRUE(main != NULL);
    HWND trace = NULL;
    // A missing trace window is recorded without stopping the test, so the program is still closed
    // below.
    EXPECT_TRUE(WaitFor([&] {
        trace = v.WaitBox("出力", 100);
        return trace != NULL;
    })) << "/DEBUG opens the trace window";
    HWND box = NULL;
    for (int attempt = 0; attempt < 6 && !box; ++attempt) {
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        box = v.WaitBox("終了確認", 2500);
    }
    ASSERT_TRUE(box != NULL) << "the close box runs the exit confirmation";
    v.Answer(box, IDYES);
    EXPECT_EQ(0, v.WaitExit());
}
