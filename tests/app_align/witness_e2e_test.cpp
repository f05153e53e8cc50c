// Witness points in the real program, as a user registers, hides and deletes them: the menu rows
// of " [ 立会点 ]", the folder and file choosers answered with a path, the display-condition and
// deletion dialogs, and the marks on the plan view's pixels.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>
#include "journey_fixture.h"
#include "support/las_builder.h"
#include "support/scratch_files.h"
#include "trace_window.h"

namespace {

// A witness mark is a disc in the layer's colour (a new layer's is red) laid at half opacity
// over the white plan view.
const COLORREF kMarkColour = RGB(255, 128, 128);

// A LAS 1.2 file of point format 0 (no colour), scale 0.01: a grid of n x n points every `step`
// metres from the origin, at height 10.
std::string GridLas(int n, double step)
{
    std::vector<LAS_POINT> points;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            points.push_back({step * i, step * j, 10.0, 0, 0, 0, 0});
    return LAS_File(points, 0, 0.01);
}

class WitnessJourney : public MenuJourney {
protected:
    explicit WitnessJourney(const char* arguments = "") : MenuJourney(kWitnessRegisterRow, "witness_left_open", arguments) {}

    // 登録 of a witness group: the folder chooser, then the file chooser in 点群. Wine's chooser
    // now and then answers with its root instead of the folder selected in it (the program then
    // says the sub-folder is missing, and nothing is registered): that try is answered and
    // repeated.
    void RegisterGroup(const std::string& folder)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseGroupFiles(folder));
        ASSERT_TRUE(CommandEnded()) << "the registration ends";
    }
    // The folder and the file chooser of 登録 answered; the program then reads the file.
    void ChooseGroupFiles(const std::string& folder)
    {
        bool registered = false;
        for (int attempt = 0; attempt < 4 && !registered; ++attempt) {
            HWND chooser = ClickRowForAnyDialog(kWitnessRegisterRow);
            ASSERT_TRUE(chooser != NULL) << "the folder chooser shows";
            ASSERT_TRUE(ChildWithText(chooser, "立会点情報フォルダー選択") != NULL) << WindowTitle(chooser);
            ASSERT_TRUE(ChooseFolder(v, chooser, folder));
            if (HWND missing = v.WaitBox("エラー", 2000)) {
                EXPECT_NE(std::string::npos, v.BoxText(missing).find("規定フォルダー[ 点群 ]"));
                v.Answer(missing, IDOK);
                ASSERT_TRUE(CommandEnded()) << "a refused folder ends the command";
                continue;
            }
            ASSERT_TRUE(ChooseFile(v, kImportChooser, folder + "\\点群\\witness.txt"));
            registered = true;
        }
        ASSERT_TRUE(registered);
    }

    // Waits until two readings a moment apart agree (the redraw has reached the screen).
    int MarkPixels()
    {
        int last = -1, now = -2;
        for (int i = 0; i < 20 && now != last; ++i) {
            Sleep(250);
            last = now;
            now = CountColour(WindowPixels(DrawingPane(main)), kMarkColour, 40);
        }
        return now;
    }
};

}  // namespace

TEST_F(WitnessJourney, RegisterHideAndDeleteAGroupFromTheMenu)
{
    // An information folder with its two sub-folders; the points lie inside the plan view's
    // extent without data (0..100 both ways): "name, X (north), Y (east), Z".
    std::string points;
    for (int i = 0; i < 9; ++i)
        points += "W" + std::to_string(i) + "," + std::to_string(20 + 7 * i) + "," + std::to_string(30 + 5 * i) + ",10\n";
    const std::string folder = MakeWitnessFolder("立会点情報表", points);
    // Witness points are drawn with the point clouds: a cloud over the same ground first.
    WriteText(v.folder + "\\ground.las", GridLas(11, 10.0));
    ASSERT_NO_FATAL_FAILURE(ImportPoints(v.folder + "\\ground.las"));
    ASSERT_EQ(0, MarkPixels()) << "nothing red before the registration";

    ASSERT_NO_FATAL_FAILURE(RegisterGroup(folder));
    // A redraw under load may start late: wait until the marks are there.
    int marks = 0;
    WaitFor([&] { return (marks = MarkPixels()) > 9 * 4; }, 15000);
    EXPECT_GT(marks, 9 * 4) << "the nine marks are drawn in the layer's red";

    // 表示条件: the common 表示 switched off hides every mark.
    HWND conditions = ClickRowForDialog(v, Menu(), kWitnessConditionsRow, "立会点の表示条件設定");
    ASSERT_TRUE(conditions != NULL);
    ASSERT_TRUE(ChildWithText(conditions, "立会点情報表") != NULL) << "the layer's row shows its name";
    HWND shown = ChildWithText(conditions, " 表示");
    ASSERT_TRUE(shown != NULL);
    ASSERT_EQ(BST_CHECKED, SendMessageA(shown, BM_GETCHECK, 0, 0));
    SendMessageA(shown, BM_CLICK, 0, 0);
    HWND update = ChildWithText(conditions, " 更 新 ");
    ASSERT_TRUE(update != NULL);
    PressButton(conditions, GetDlgCtrlID(update));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(conditions); }));
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, MarkPixels()) << "hidden marks are not drawn";

    // And on again: the marks come back.
    conditions = ClickRowForDialog(v, Menu(), kWitnessConditionsRow, "立会点の表示条件設定");
    ASSERT_TRUE(conditions != NULL);
    SendMessageA(ChildWithText(conditions, " 表示"), BM_CLICK, 0, 0);
    PressButton(conditions, GetDlgCtrlID(ChildWithText(conditions, " 更 新 ")));
    ASSERT_TRUE(CommandEnded());
    EXPECT_TRUE(WaitFor([&] { return MarkPixels() > 9 * 4; }, 15000)) << "the marks are drawn again";

    // 削除: all layers, confirmed.
    HWND deletion = ClickRowForDialog(v, Menu(), kWitnessDeleteRow, "＜ 削除する計画Dataレイヤを選択 ＞");
    ASSERT_TRUE(deletion != NULL);
    HWND all = ChildWithText(deletion, "全レイヤを削除");
    ASSERT_TRUE(all != NULL);
    PressButton(deletion, GetDlgCtrlID(all));
    HWND confirm = v.WaitBox("確認");
    ASSERT_TRUE(confirm != NULL);
    EXPECT_EQ("全ての計画レイヤを削除します", v.BoxText(confirm));
    v.Answer(confirm, IDYES);
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, MarkPixels()) << "the deleted group is gone from the plan view";

    // With no group left, 削除 says so and the program stays usable.
    HWND none = ClickRowForBox(v, Menu(), kWitnessDeleteRow, "処理不能");
    ASSERT_TRUE(none != NULL);
    EXPECT_EQ("立会点グループは登録されていません", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());

    Exit();
}

TEST_F(WitnessJourney, APointFileThatYieldsNoPointIsReportedAndAddsNoGroup)
{
    std::string points;
    for (int i = 0; i < 9; ++i)
        points += "W" + std::to_string(i) + "," + std::to_string(20 + 7 * i) + "," + std::to_string(30 + 5 * i) + ",10\n";
    WriteText(v.folder + "\\ground.las", GridLas(11, 10.0));
    ASSERT_NO_FATAL_FAILURE(ImportPoints(v.folder + "\\ground.las"));
    ASSERT_NO_FATAL_FAILURE(RegisterGroup(MakeWitnessFolder("立会点情報表", points)));
    int marks = 0;
    WaitFor([&] { return (marks = MarkPixels()) > 9 * 4; }, 15000);
    ASSERT_GT(marks, 9 * 4) << "the first group's marks";

    const std::string kBadLine = "ファイルから入力したデータに誤りがあります。\n\n行番号: ";
    struct Damaged {
        const char* folder;
        std::string bytes;
        std::string text;  // the box's text before the file's path
    } cases[] = {
        {"見出しだけ", "name,X,Y,Z\r\n", kBadLine + "1\nデータ行: name,X,Y,Z\n\n"},
        {"空のファイル", "", "ファイルから立会点を登録できませんでした。\n\n"},
        {"符号だけの座標", "\r\nW1,-,30,10\r\n", kBadLine + "2\nデータ行: W1,-,30,10\n\n"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = MakeWitnessFolder(c.folder, c.bytes);
        ASSERT_NO_FATAL_FAILURE(ChooseGroupFiles(folder));
        HWND box = v.WaitBox("入力データエラー");
        ASSERT_TRUE(box != NULL) << "the reader says why nothing is registered";
        EXPECT_EQ(c.text + folder + "\\点群\\witness.txt", v.BoxText(box));
        v.Answer(box, IDOK);
        ASSERT_TRUE(CommandEnded());
        // The display conditions list the groups by name; their 更新 draws the plan view again.
        HWND conditions = ClickRowForDialog(v, Menu(), kWitnessConditionsRow, "立会点の表示条件設定");
        ASSERT_TRUE(conditions != NULL);
        EXPECT_TRUE(ChildWithText(conditions, "立会点情報表") != NULL) << "the first group stays";
        EXPECT_TRUE(ChildWithText(conditions, c.folder) == NULL) << "no group of the damaged file";
        PressButton(conditions, GetDlgCtrlID(ChildWithText(conditions, " 更 新 ")));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(conditions); }));
        ASSERT_TRUE(CommandEnded());
        EXPECT_NEAR(marks, MarkPixels(), marks / 10) << "the first group's marks as they were";
    }
    Exit();
}

namespace {

struct Blob {
    double x, y;  // centre, client pixels, y downwards
    int count;
};

// The patches of pixels of the colour (4-connected), largest first.
std::vector<Blob> Blobs(const std::vector<COLORREF>& pixels, int w, int h, COLORREF colour, int tolerance)
{
    auto close = [&](COLORREF c) {
        return abs((int)GetRValue(c) - (int)GetRValue(colour)) <= tolerance &&
               abs((int)GetGValue(c) - (int)GetGValue(colour)) <= tolerance &&
               abs((int)GetBValue(c) - (int)GetBValue(colour)) <= tolerance;
    };
    std::vector<char> seen(pixels.size(), 0);
    std::vector<Blob> out;
    for (int start = 0; start < (int)pixels.size(); ++start) {
        if (seen[start] || !close(pixels[start]))
            continue;
        std::vector<int> stack{start};
        seen[start] = 1;
        double sx = 0, sy = 0;
        int n = 0;
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            int x = at % w, y = at / w;
            sx += x;
            sy += y;
            ++n;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& q : next) {
                if (q[0] < 0 || q[1] < 0 || q[0] >= w || q[1] >= h)
                    continue;
                int k = q[1] * w + q[0];
                if (!seen[k] && close(pixels[k])) {
                    seen[k] = 1;
                    stack.push_back(k);
                }
            }
        }
        out.push_back({sx / n, sy / n, n});
    }
    std::sort(out.begin(), out.end(), [](const Blob& a, const Blob& b) { return a.count > b.count; });
    return out;
}

// The patch nearest to the pixel within the distance; null when none.
const Blob* NearestBlob(const std::vector<Blob>& blobs, double x, double y, double within)
{
    const Blob* best = nullptr;
    double bestD = within * within;
    for (const Blob& b : blobs) {
        double d = (b.x - x) * (b.x - x) + (b.y - y) * (b.y - y);
        if (d <= bestD) {
            bestD = d;
            best = &b;
        }
    }
    return best;
}

// The texts of a tree view of the program: every item, depth first, read through a buffer in the
// program's memory.
std::vector<std::string> TreeTexts(ViewerProcess& v, HWND tree)
{
    std::vector<std::string> out;
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, v.Pid());
    if (!process)
        return out;
    const size_t textSize = 260;
    char* remote = (char*)VirtualAllocEx(process, NULL, sizeof(TVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE);
    std::vector<HTREEITEM> pending;
    for (HTREEITEM at = TreeView_GetRoot(tree); at; at = TreeView_GetNextSibling(tree, at))
        pending.push_back(at);
    while (remote && !pending.empty()) {
        HTREEITEM item = pending.front();
        pending.erase(pending.begin());
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = remote + sizeof(TVITEMA);
        tv.cchTextMax = (int)textSize;
        char text[260] = "";
        if (WriteProcessMemory(process, remote, &tv, sizeof tv, NULL) &&
            SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)remote) &&
            ReadProcessMemory(process, remote + sizeof(TVITEMA), text, textSize - 1, NULL))
            out.push_back(text);
        for (HTREEITEM c = TreeView_GetChild(tree, item); c; c = TreeView_GetNextSibling(tree, c))
            pending.push_back(c);
    }
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    std::sort(out.begin(), out.end());
    return out;
}

// The same journey with the debug trace open: the program writes each new world window of a view
// there ("ViewWindow n x1 y1 x2 y2").
class WitnessInfoJourney : public WitnessJourney {
protected:
    WitnessInfoJourney() : WitnessJourney("/DEBUG") {}
    HWND trace = NULL;

    void SetUp() override
    {
        WitnessJourney::SetUp();
        trace = PlaceTraceWindow(v);
        ASSERT_TRUE(trace != NULL) << "the trace window of /DEBUG";
    }
    HWND PlanWindow() { return ::PlanWindow(main); }
    // The marks on the plan window, once two readings a moment apart agree.
    std::vector<Blob> Marks(size_t atLeast)
    {
        std::vector<Blob> last, now;
        for (int i = 0; i < 40; ++i) {
            Sleep(250);
            RECT rc;
            GetClientRect(PlanWindow(), &rc);
            last = now;
            now = Blobs(WindowPixels(PlanWindow()), rc.right, rc.bottom, kMarkColour, 40);
            while (!now.empty() && now.back().count < 4)
                now.pop_back();
            if (now.size() >= atLeast && last.size() == now.size() && i >= 2)
                break;
        }
        return now;
    }
    void WaitIdle() { v.WaitQuiet(PlanWindow()); }
    // A left click at a client pixel of the plan window, with the mouse moved there first.
    void Pick(int x, int y)
    {
        HWND w = PlanWindow();
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Sleep(100);
        PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

}  // namespace

TEST_F(WitnessInfoJourney, APickBesideAPointShowsItsInformationAndTheGroupsDocuments)
{
    // Without a group the row says so and asks for nothing.
    HWND none = ClickRowForBox(v, Menu(), kWitnessInfoRow, "処理不能");
    ASSERT_TRUE(none != NULL);
    EXPECT_EQ("立会点データは登録されていません", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());

    // Four points off the cloud's grid: W1 and W2 6 m apart east-west, W3 and W4 far away.
    // "name, X (north), Y (east), Z".
    struct P {
        const char* name;
        double north, east;
    } const pts[] = {{"W1", 44, 46}, {"W2", 44, 52}, {"W3", 16, 84}, {"W4", 83, 17}};
    std::string points;
    for (const P& p : pts)
        points += std::string(p.name) + "," + std::to_string(p.north) + "," + std::to_string(p.east) + ",10.5\n";
    const std::string folder = MakeWitnessFolder("立会点情報表", points);
    WriteText(folder + "\\資料\\報告書.txt", "report");
    CreateDirectoryA((folder + "\\資料\\写真").c_str(), NULL);
    WriteText(folder + "\\資料\\写真\\p1.jpg", "jpeg");
    WriteText(folder + "\\資料\\隠し.txt", "hidden");
    SetFileAttributesA((folder + "\\資料\\隠し.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteText(v.folder + "\\ground.las", GridLas(11, 10.0));
    ASSERT_NO_FATAL_FAILURE(ImportPoints(v.folder + "\\ground.las"));
    ASSERT_NO_FATAL_FAILURE(RegisterGroup(folder));

    // Where the marks are on the screen: a scale and an origin under which a mark lies at each
    // of the four points (plan x = east, the screen's y runs south). Patches of the colour that
    // other programs' windows put on the screen fit no such layout.
    double perMetre = 0, east0 = 0, north0 = 0;  // pixel x = east0 + east * s, y = north0 - north * s
    auto fits = [&](const std::vector<Blob>& marks) {
        for (const Blob& a : marks)
            for (const Blob& b : marks) {
                const double s = (b.x - a.x) / (pts[2].east - pts[3].east);
                if (s <= 1.0)
                    continue;
                const double x0 = a.x - pts[3].east * s, y0 = a.y + pts[3].north * s;
                bool all = true;
                for (const P& p : pts)
                    all = all && NearestBlob(marks, x0 + p.east * s, y0 - p.north * s, 2.5) != nullptr;
                if (all) {
                    perMetre = s;
                    east0 = x0;
                    north0 = y0;
                    return true;
                }
            }
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return fits(Marks(4)); }, 20000)) << "the four marks are drawn at their places";
    // 1.5 m west of W1: 7.5 m from W2, further from the others.
    const int pickX = (int)lround(east0 + (pts[0].east - 1.5) * perMetre),
              pickY = (int)lround(north0 - pts[0].north * perMetre);

    // 属性情報: the pick prompt, then the pick beside W1.
    const size_t traced = TraceText(trace).size();
    HWND info = NULL, list = NULL;
    for (int attempt = 0; attempt < 6 && !list; ++attempt) {
        if (attempt == 0 || !Locked()) {
            ClickRow(Menu(), kWitnessInfoRow);
            WaitFor([&] { return Locked(); }, 3000);
        }
        Pick(pickX, pickY);
        list = v.WaitDialog("立会点資料", 3000);
    }
    ASSERT_TRUE(list != NULL) << "the document list opens";
    info = v.WaitDialog("立会点情報", 5000);
    ASSERT_TRUE(info != NULL) << "the information dialog shows";
    EXPECT_TRUE(IsWindowVisible(info) && IsWindowVisible(list));
    for (const char* text : {"点　名： W1", "　X = 44.000", "　Y = 46.000", "　Z = 10.500"})
        EXPECT_TRUE(ChildWithText(info, text) != NULL) << text;
    // In the upper right corner of the plan window, 2 pixels from its edges.
    RECT client, box;
    GetClientRect(PlanWindow(), &client);
    MapWindowPoints(PlanWindow(), NULL, (POINT*)&client, 2);
    GetWindowRect(info, &box);
    EXPECT_EQ(client.right - 2, box.right);
    EXPECT_EQ(client.top + 2, box.top);

    // The plan view zoomed to +-10 m around W1 (plan x = east 36..56, y = north 34..54), the
    // longer side widened to the window's shape.
    WORLD w = {};
    ASSERT_TRUE(WaitFor([&] { return LastWorld(TraceText(trace), traced, 5, &w); }, 5000)) << "the new window of view 5";
    EXPECT_NEAR(46.0, (w.x1 + w.x2) / 2, 1e-6);
    EXPECT_NEAR(44.0, (w.y1 + w.y2) / 2, 1e-6);
    EXPECT_NEAR(20.0, std::min(w.x2 - w.x1, w.y2 - w.y1), 1e-6);
    EXPECT_GE(std::max(w.x2 - w.x1, w.y2 - w.y1), 20.0 - 1e-6);

    // The document list on the group's 資料, without the hidden file.
    HWND tree = ControlOfClass(list, "SysTreeView32");
    ASSERT_TRUE(tree != NULL);
    EXPECT_EQ((std::vector<std::string>{"p1.jpg", "写真", "報告書.txt"}), TreeTexts(v, tree));

    // 閉じる ends the list and the information with it.
    HWND close = ChildWithText(list, "閉じる");
    ASSERT_TRUE(close != NULL);
    PressButton(list, GetDlgCtrlID(close));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(list) && !IsWindow(info); }));
    ASSERT_TRUE(CommandEnded());

    // The plan view stays on W1: its mark in the middle of the window, W2's 6 m east of it at
    // the new scale.
    GetClientRect(PlanWindow(), &client);
    const double zoomed = client.right / (w.x2 - w.x1);
    const double w1x = (46.0 - w.x1) * zoomed, w1y = (w.y2 - 44.0) * zoomed;
    EXPECT_NEAR(client.right / 2.0, w1x, client.right / 20.0) << "W1 in the middle";
    EXPECT_TRUE(WaitFor(
        [&] {
            std::vector<Blob> after = Marks(2);
            return NearestBlob(after, w1x, w1y, 3.0) && NearestBlob(after, w1x + 6.0 * zoomed, w1y, 3.0);
        },
        15000))
        << "W1's mark where the window puts it, W2's 6 m east of it at the new scale";

    Exit();
}
