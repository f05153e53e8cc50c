// Station and offset through the menu of the real program: with a control-data file
// registered, " SPW計算" takes a pick near the centre line, marks the point, its foot and the
// line between them with the SP/W label in red, removes the marks at the next pick and ends
// on the right button with the plan as it was. Without control data it says so.
#include <windows.h>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "viewer_process.h"

namespace {

const int kRegisterRow = 13, kStationOffsetRow = 15, kExitRow = 38, kProbeRow = 1;
const char kChooser[] = "計画モデルの入力";
const COLORREF kStraight = RGB(0xc8, 0x8c, 0x0a), kRed = RGB(0xff, 0, 0);

class StationOffsetJourney : public ::testing::Test {
protected:
    ViewerProcess v;
    HWND main = NULL;
    std::string unlocked;

    void SetUp() override
    {
        ASSERT_TRUE(v.Start());
        main = v.WaitMainWindow();
        ASSERT_TRUE(main != NULL) << "no main window";
        unlocked = RowPixels(Menu(), kProbeRow);
    }
    void TearDown() override
    {
        if (HWND box = v.AnyBox()) {
            ADD_FAILURE() << "a dialog is left open: " << WindowTitle(box);
            CreateDirectoryA("..\\artefacts", NULL);
            SaveScreen("..\\artefacts\\station_offset_left_open.bmp");
        }
    }
    HWND Menu()
    {
        std::vector<HWND> menus = MenuWindows(main);
        return menus.empty() ? NULL : menus[0];
    }
    bool Unlocked() { return v.AnyBox() == NULL && Menu() && RowPixels(Menu(), kProbeRow) == unlocked; }
    bool CommandEnded() { return WaitFor([&] { return Unlocked(); }, 30000); }
    std::vector<COLORREF> Picture()
    {
        Sleep(300);
        return WindowPixels(DrawingPane(main));
    }
    void Click(UINT down, UINT up, WPARAM flag, int x, int y)
    {
        HWND pane = DrawingPane(main);
        PostMessageA(pane, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageA(pane, down, flag, MAKELPARAM(x, y));
        PostMessageA(pane, up, 0, MAKELPARAM(x, y));
    }
    void Exit()
    {
        HWND box = ClickRowForBox(v, Menu(), kExitRow, "終了確認");
        ASSERT_TRUE(box != NULL) << "the exit row asks first";
        v.Answer(box, IDYES);
        EXPECT_EQ(0, v.WaitExit());
    }
};

}  // namespace

TEST_F(StationOffsetJourney, PickNearTheCentreLineIsMarkedAndTheRightButtonEnds)
{
    // Nothing registered: the command says so and ends.
    HWND none = ClickRowForBox(v, Menu(), kStationOffsetRow, "ｴﾗｰ");
    ASSERT_TRUE(none != NULL) << "the command says that no centre line is registered";
    EXPECT_EQ("中心線が登録されていません\n先に登録して下さい", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());

    const std::string file = v.folder + "\\site.xml";
    {
        std::ofstream f(file, std::ios::binary);
        f << ctrl::ControlDocument();
    }
    HWND chooser = ClickRowForDialog(v, Menu(), kRegisterRow, kChooser);
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, kChooser, file));
    ASSERT_TRUE(CommandEnded());

    // A pixel of a straight of the centre line, away from the pane's edges.
    HWND pane = DrawingPane(main);
    RECT rc;
    GetClientRect(pane, &rc);
    const int w = rc.right, h = rc.bottom;
    std::vector<COLORREF> plan = Picture();
    ASSERT_EQ((size_t)w * h, plan.size());
    int px = -1, py = -1;
    for (int y = h / 4; y < 3 * h / 4 && px < 0; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            if (abs(GetRValue(plan[y * w + x]) - GetRValue(kStraight)) < 8 &&
                abs(GetGValue(plan[y * w + x]) - GetGValue(kStraight)) < 8 &&
                abs(GetBValue(plan[y * w + x]) - GetBValue(kStraight)) < 8) {
                px = x, py = y;
                break;
            }
    ASSERT_GE(px, 0) << "the centre line is drawn in the middle of the pane";
    const int redBefore = CountColour(plan, kRed, 8);

    ClickRow(Menu(), kStationOffsetRow);
    // The pick is taken once the command waits for it: click until the marks show.
    int marked = 0;
    std::vector<COLORREF> withMarks;
    for (int i = 0; i < 40 && marked == 0; ++i) {
        Click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, px + 25, py + 25);
        withMarks = Picture();
        if (CountColour(withMarks, kRed, 8) > redBefore + 20)
            marked = 1;
    }
    CreateDirectoryA("..\\artefacts", NULL);
    SaveScreen("..\\artefacts\\station_offset_marks.bmp");
    ASSERT_EQ(1, marked) << "the point, its foot, the line and the label are drawn in red";
    EXPECT_FALSE(Unlocked()) << "the command waits for the next point";
    int nearPick = 0;
    for (int y = py + 19; y <= py + 31; ++y)
        for (int x = px + 19; x <= px + 31; ++x)
            if ((withMarks[y * w + x] & 0xffffff) == kRed)
                ++nearPick;
    EXPECT_GE(nearPick, 2) << "a mark at the picked point";

    // The right button ends the command and takes the marks away.
    for (int i = 0; i < 40 && !Unlocked(); ++i) {
        Click(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, px + 25, py + 25);
        Sleep(300);
    }
    ASSERT_TRUE(CommandEnded());
    EXPECT_LE(CountColour(Picture(), kRed, 8), redBefore + 2) << "the marks are gone";
    Exit();
}
