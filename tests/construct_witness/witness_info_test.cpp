// The information of a witness point: the nearest shown point to a pick on the plan view, and
// the dialog with its texts in the view's corner while the documents of its group are listed.
#include "glib_input/input_fixture.h"
#include "support/fake_msgbox.h"

#include <commctrl.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "construct/pick_helpers.h"
#include "construct/sec_witness_info.h"
#include "construct/witness.h"
#include "data/registered_data.h"
#include "witness_files.h"

namespace {

// Posts messages to the window once the wait has started (a wait throws away what was queued
// before it).
struct LaterInput {
    std::thread thread;
    LaterInput(HWND w, std::vector<MSG> messages)
    {
        thread = std::thread([w, messages] {
            Sleep(150);
            for (const MSG& m : messages)
                PostMessageA(w, m.message, m.wParam, m.lParam);
        });
    }
    ~LaterInput() { thread.join(); }
};

struct PointSpec {
    const char* name;
    double x, y;  // survey X (north), survey Y (east)
};
struct GroupSpec {
    bool shown;
    std::vector<PointSpec> points;
};

class WitnessInfo : public InputWindow {
protected:
    REGISTERED_DATA_CLASS data;

    void SetUp() override
    {
        InputWindow::SetUp();
        // View 5, the plan view, over the whole window: world units are pixels, y upwards.
        GLIB_SetViewWindowNo(MEAS_PLAN_VIEW, kSlot);
        GLIB_SetViewport(MEAS_PLAN_VIEW, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
        GLIB_SetWindow(MEAS_PLAN_VIEW, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_Views[MEAS_PLAN_VIEW].group = MEAS_PLAN_GROUP;
        GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
        GLIB_RegisterKey(27);
        DATA_Registered = &data;
    }
    void TearDown() override
    {
        DATA_Registered = nullptr;
        InputWindow::TearDown();
        // The window is gone: later dialogs of this program must not take it as their owner.
        APP_RecordGuiThread(NULL);
    }
    void Fill(const std::vector<GroupSpec>& groups)
    {
        data.witnessGroups.SetSize((INT_PTR)groups.size());
        data.witnessEntries.SetSize((INT_PTR)groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            WITNESS_GROUP_RECORD& r = data.witnessGroups[(INT_PTR)g];
            r.points.RemoveAll();
            for (const PointSpec& p : groups[g].points) {
                WITNESS_POINT w;
                w.name = p.name;
                w.x = p.x;
                w.y = p.y;
                w.z = 7.25;
                r.points.Add(w);
            }
            data.witnessEntries[(INT_PTR)g].shown = groups[g].shown ? 1 : 0;
        }
    }
    // A left click at the plan position (east, north) = client pixel (east, row from the top).
    MSG ClickAt(int east, int north) { return MSG{window, WM_LBUTTONDOWN, 0, MAKELPARAM(east, kHeight - 1 - north)}; }
};

}  // namespace

TEST_F(WitnessInfo, TheNearestShownPointInPlanWins)
{
    struct Case {
        const char* label;
        std::vector<GroupSpec> groups;
        int east, north;  // the pick
        int group, point;
    };
    const Case cases[] = {
        // The plan's x is the survey Y: a point at X 10, Y 30 lies at plan (30, 10), and a point
        // with the two swapped lies far from a pick there.
        {"plan position is (Y, X)", {{true, {{"swapped", 30, 10}, {"right", 10, 30}}}}, 30, 10, 0, 1},
        {"the nearest across groups",
         {{true, {{"a", 50, 50}, {"b", 60, 60}}}, {true, {{"c", 42, 41}, {"d", 100, 100}}}}, 40, 40, 1, 0},
        {"a hidden group is skipped even when nearer",
         {{false, {{"hidden", 40, 40}}}, {true, {{"far", 70, 70}}}}, 40, 40, 1, 0},
        // Distance 5 both: (3, 4) and (4, 3) off the pick; the first met stays.
        {"a tie inside a group keeps the first", {{true, {{"first", 24, 23}, {"second", 23, 24}}}}, 20, 20, 0, 0},
        {"a tie across groups keeps the lower group",
         {{true, {{"g0", 20, 25}}}, {true, {{"g1", 25, 20}}}}, 20, 20, 0, 0},
        {"every group hidden gives no point", {{false, {{"a", 20, 20}}}, {false, {{"b", 30, 30}}}}, 20, 20, -1, -1},
        {"an empty shown group gives no point", {{true, {}}}, 20, 20, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeMessageBoxes boxes;
        Fill(c.groups);
        int group = 99, point = 99, r;
        {
            LaterInput later(window, {ClickAt(c.east, c.north)});
            r = SEC_FindNearestWitnessPoint(&data, &group, &point);
        }
        EXPECT_EQ(0, r);
        EXPECT_EQ(c.group, group);
        EXPECT_EQ(c.point, point);
        EXPECT_EQ(0u, boxes.Count());
    }
}

TEST_F(WitnessInfo, NoGroupSaysSoWithoutAskingAndACancelledPickEndsQuietly)
{
    {
        FakeMessageBoxes boxes;
        int group = 5, point = 5;
        // Nothing is posted: a wait for a pick here would never end.
        EXPECT_EQ(1, SEC_FindNearestWitnessPoint(&data, &group, &point));
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("立会点データは登録されていません", boxes.Boxes()[0].text);
        EXPECT_EQ("処理不能", boxes.Boxes()[0].caption);
        EXPECT_EQ((UINT)(MB_ICONEXCLAMATION | MB_TASKMODAL), boxes.Boxes()[0].type & (MB_ICONMASK | MB_MODEMASK));
        EXPECT_EQ(-1, group);
        EXPECT_EQ(-1, point);
    }
    Fill({{true, {{"a", 20, 20}}}});
    const struct {
        const char* label;
        std::vector<MSG> input;
    } cancels[] = {
        {"right button", {MSG{window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20)},
                          MSG{window, WM_RBUTTONUP, 0, MAKELPARAM(20, 20)}}},
        {"Esc", {MSG{window, WM_KEYDOWN, VK_ESCAPE, 1}}},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.label);
        FakeMessageBoxes boxes;
        int group = 5, point = 5, r;
        {
            LaterInput later(window, c.input);
            r = SEC_FindNearestWitnessPoint(&data, &group, &point);
        }
        EXPECT_EQ(1, r);
        EXPECT_EQ(0u, boxes.Count());
    }
}

TEST(WitnessInfoTexts, NameAndCoordinatesToThreeDecimals)
{
    WITNESS_POINT p;
    p.name = "立会点表-1";
    p.x = -12345.6786;
    p.y = 0.0004;
    p.z = 100;
    CString lines[4];
    SEC_FormatWitnessInfo(&p, lines);
    EXPECT_STREQ("点　名： 立会点表-1", (const char*)lines[0]);
    EXPECT_STREQ("　X = -12345.679", (const char*)lines[1]);
    EXPECT_STREQ("　Y = 0.000", (const char*)lines[2]);
    EXPECT_STREQ("　Z = 100.000", (const char*)lines[3]);
}

namespace {

std::string TextOf(HWND w)
{
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

std::vector<std::string> StaticTexts(HWND dialog)
{
    std::vector<std::string> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(TextOf(c));
    return out;
}

std::vector<std::string> RootItems(HWND tree)
{
    std::vector<std::string> out;
    for (HTREEITEM at = TreeView_GetRoot(tree); at; at = TreeView_GetNextSibling(tree, at)) {
        char text[MAX_PATH] = "";
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT;
        tv.hItem = at;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&tv);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(WitnessInfo, TheDialogShowsThePointInTheCornerWhileItsDocumentsAreListed)
{
    // Two information folders: one given whole, one kept relative to the root folder as a
    // restored state holds it.
    Scratch s;
    const struct {
        const char* label;
        bool relative;
    } cases[] = {{"a whole path", false}, {"a path below the root folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = s.Path(c.relative ? "工区表B" : "工区表A");
        CreateDirectoryA(folder.c_str(), NULL);
        CreateDirectoryA((folder + "\\資料").c_str(), NULL);
        WriteText(folder + "\\資料\\report.txt", "r");
        CreateDirectoryA((folder + "\\資料\\写真").c_str(), NULL);
        Fill({{true, {{"P1", 1000.25, 2000.5}}}});
        WITNESS_GROUP_RECORD& g = data.witnessGroups[0];
        g.documentFolder = "資料";
        if (c.relative) {
            data.rootFolder = s.folder.c_str();
            g.folder = "工区表B";
        } else {
            data.rootFolder = "";
            g.folder = folder.c_str();
        }
        WITNESS_POINT p = g.points[0];
        p.z = 12.3456;

        std::vector<std::string> texts, items;
        RECT info = {}, owner = {};
        bool infoVisible = false, listVisible = false;
        std::thread user([&] {
            HWND dialog = NULL, list = NULL;
            for (int i = 0; i < 400 && !(dialog && list && IsWindowVisible(dialog) && IsWindowVisible(list));
                 ++i, Sleep(25)) {
                dialog = FindWindowA("#32770", "立会点情報");
                list = FindWindowA("#32770", "立会点資料");
            }
            if (!dialog || !list)
                return;
            infoVisible = IsWindowVisible(dialog) != 0;
            listVisible = IsWindowVisible(list) != 0;
            texts = StaticTexts(dialog);
            GetWindowRect(dialog, &info);
            GetClientRect(window, &owner);
            MapWindowPoints(window, NULL, (POINT*)&owner, 2);
            if (HWND tree = FindWindowExA(list, NULL, "SysTreeView32", NULL))
                items = RootItems(tree);
            HWND close = FindWindowExA(list, NULL, "Button", "閉じる");
            if (close)
                SendMessageA(list, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(close), BN_CLICKED), (LPARAM)close);
        });
        FakeMessageBoxes boxes;
        SEC_ShowWitnessPointInfo(&data, 0, &p);
        user.join();

        EXPECT_TRUE(infoVisible);
        EXPECT_TRUE(listVisible);
        EXPECT_EQ((std::vector<std::string>{"点　名： P1", "　X = 1000.250", "　Y = 2000.500", "　Z = 12.346"}), texts);
        EXPECT_EQ(owner.right - 2, info.right) << "2 pixels from the view's right edge";
        EXPECT_EQ(owner.top + 2, info.top) << "2 pixels below the view's top edge";
        EXPECT_EQ((std::vector<std::string>{"report.txt", "写真"}), items) << "the group's documents";
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_EQ(NULL, FindWindowA("#32770", "立会点情報")) << "closing the list ends the information";

        // View 5 around the point: plan x = Y 1990.5 .. 2010.5, y = X 990.25 .. 1010.25; the
        // window is wider than high (200 by 150 pixels), so the height is the 20 and the width
        // grows to 20 * 200 / 150 about the same centre.
        const GLIB_VIEW& v = GLIB_Views[MEAS_PLAN_VIEW];
        EXPECT_NEAR(990.25, v.wy1, 1e-9);
        EXPECT_NEAR(1010.25, v.wy2, 1e-9);
        EXPECT_NEAR(2000.5, (v.wx1 + v.wx2) / 2, 1e-9);
        EXPECT_NEAR(20.0 * 200 / 150, v.wx2 - v.wx1, 1e-9);
        EXPECT_EQ(MEAS_PLAN_VIEW, GLIB_State.currentView);
    }
}
