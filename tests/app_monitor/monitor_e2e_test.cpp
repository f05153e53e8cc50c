// The section monitor as a user runs it in the real program: control data, a point cloud along
// the first management section and a current-state TIN registered through the menu; the
// monitor opened on a management section from the table of stations and by a pick on its
// section line, its points and planned profile read off the pane's pixels, measured in, stepped
// to the next section, the direction reversed (the planned profile then lies mirrored),
// sections at a picked point, at a typed station, between two picked points and through a
// witness point with its information, and each monitor closed.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "journey_fixture.h"
#include "support/landxml_files.h"
#include "support/las_builder.h"
#include "support/scratch_files.h"

namespace {
const char kMenuCaption[] = "断面線（横断線）モニターメニュー";
const char kPaneTitle[] = "管理断面図表示";
const COLORREF kGreen = RGB(0, 200, 0), kRed = RGB(255, 0, 0);

// A LAS 1.2 file of point format 2, scale 0.001, every point in one colour (16-bit channels).
std::string LasFile(const std::vector<std::array<double, 3>>& points, unsigned short r, unsigned short g,
                    unsigned short b)
{
    std::vector<LAS_POINT> las;
    for (const auto& p : points)
        las.push_back({p[0], p[1], p[2], 0, r, g, b});
    return LAS_File(las);
}

// Section No.1 (station 150) on the first straight of the control data: its point (north,
// east), the unit vector of the straight, and the left direction (the straight turned by -90
// degrees, clockwise from north).
struct Section1 {
    double X, Y, ux, uy, lx, ly;
    Section1()
    {
        const auto chain = ctrl::Chain();
        const double dx = chain[1].x - chain[0].x, dy = chain[1].y - chain[0].y, l = hypot(dx, dy);
        ux = dx / l;
        uy = dy / l;
        X = chain[0].x + 50 * ux;
        Y = chain[0].y + 50 * uy;
        lx = uy;   // cos(a - pi/2) = sin a
        ly = -ux;  // sin(a - pi/2) = -cos a
    }
};

// Points on section No.1 from 5.4 left to 1.4 right of the centre, 0.3 above the design height
// 11, a patch of 8 m around them at 11.0 (dense enough for any line across it) and a sparse one
// of 40 m that shows beside the section's mark on the plan.
std::vector<std::array<double, 3>> Cloud()
{
    Section1 s;
    std::vector<std::array<double, 3>> out;
    for (int k = 0; k <= 34; ++k) {
        const double w = 5.4 - 0.2 * k;  // distance to the left, 0.1 inside either end
        out.push_back({s.Y + w * s.ly, s.X + w * s.lx, 11.3});
    }
    for (int i = -40; i <= 40; ++i)
        for (int j = -40; j <= 40; ++j)
            out.push_back({s.Y + 0.1 * i + 0.03, s.X + 0.1 * j + 0.03, 11.0});
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            if (abs(i) > 2 || abs(j) > 2)
                out.push_back({s.Y + 2.05 * i, s.X + 2.05 * j, 11.0});
    return out;
}

// A flat current-state surface at height 10.5 around section No.1 (LandXML gives north first),
// its corners on whole millimetres.
std::string Ground()
{
    Section1 s;
    auto mm = [](double v) { return std::round(v * 1000) / 1000; };
    const double corners[4][2] = {{-60, -60}, {-60, 60}, {60, 60}, {60, -60}};
    std::vector<std::array<double, 3>> points;
    for (const auto& c : corners)
        points.push_back({mm(s.X + c[0]), mm(s.Y + c[1]), 10.5});
    return LandXmlSurface("ground", points, {{1, 3, 2}, {1, 4, 3}});
}

// Pixel positions of green points (green well above red and blue) in a picture of width w.
std::vector<POINT> Greenish(const std::vector<COLORREF>& pixels, int w)
{
    std::vector<POINT> out;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int r = GetRValue(pixels[i]), g = GetGValue(pixels[i]), b = GetBValue(pixels[i]);
        if (g > r + 60 && g > b + 60)
            out.push_back(POINT{(LONG)(i % w), (LONG)(i / w)});
    }
    return out;
}

// Pixel positions of a colour in a picture of width w.
std::vector<POINT> Where(const std::vector<COLORREF>& pixels, int w, COLORREF c, int tolerance = 8)
{
    std::vector<POINT> out;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const COLORREF p = pixels[i];
        if (abs(GetRValue(p) - GetRValue(c)) <= tolerance && abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
            abs(GetBValue(p) - GetBValue(c)) <= tolerance)
            out.push_back(POINT{(LONG)(i % w), (LONG)(i / w)});
    }
    return out;
}

class MonitorJourney : public MenuJourney {
protected:
    MonitorJourney() : MenuJourney(kImportRow, "monitor_left_open") {}
    int submenuRow = -1;  // the main-menu row whose submenu this journey opened last
    HWND Plan() { return PlanWindow(main); }
    HWND MonitorPane()
    {
        HWND pane = DrawingPane(main);
        HWND w = pane ? FindChildByTitlePrefix(pane, kPaneTitle) : NULL;
        return w && IsWindowVisible(w) ? w : NULL;
    }
    int Width(HWND w)
    {
        RECT rc;
        GetClientRect(w, &rc);
        return rc.right;
    }
    void Pick(POINT at)
    {
        HWND w = Plan();
        ASSERT_TRUE(w != NULL);
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        Sleep(100);
        PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        WaitIdle();
    }
    // A click (or right click) at a client pixel of the monitor's pane.
    void ClickPane(POINT at, bool right = false)
    {
        HWND w = MonitorPane();
        ASSERT_TRUE(w != NULL);
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        Sleep(100);
        PostMessageA(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageA(w, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        WaitIdle();
    }
    void Import()
    {
        WriteText(File("cloud.las"), LasFile(Cloud(), 0, 200 * 256, 0));
        ImportPoints(File("cloud.las"));
    }
    // The menu usable again (the registration of a surface leaves the 3D view open beside it).
    bool Settled() override { return CommandEnded(60000); }
    void RegisterControlData()
    {
        WriteText(File("site.xml"), ctrl::ControlDocument("JGD2011", "9"));
        HWND chooser = ClickRowForDialog(v, Menu(), kControlRegisterRow, kModelChooser);
        ASSERT_TRUE(chooser != NULL);
        ASSERT_TRUE(ChooseFile(v, kModelChooser, File("site.xml")));
        ASSERT_TRUE(Settled());
    }
    void RegisterGround()
    {
        WriteText(File("ground.xml"), Ground());
        ASSERT_NO_FATAL_FAILURE(ChooseSurface(File("ground.xml"), false));
        // The reading shows its progress; a refusal of the file would be a failure.
        WaitFor([&] {
            if (HWND b = v.WaitBox("処理中止", 10)) {
                ADD_FAILURE() << "the surface is refused: " << v.BoxText(b);
                v.Answer(b, IDOK);
            }
            return MenuUsable();
        }, 30000);
        if (GLWindow()) {
            ClickRow(Menu(), kView3DRow);
            WaitFor([&] { return GLWindow() == NULL; }, 15000);
        }
        ASSERT_TRUE(Settled());
    }
    std::vector<COLORREF> MessagePixels()
    {
        HWND pane = MessagePane(main);
        return pane ? WindowPixels(pane) : std::vector<COLORREF>();
    }
    // The message lines once they have settled with ink on them (the loop draws its prompt after
    // a command).
    std::vector<COLORREF> IdleMessagePixels()
    {
        std::vector<COLORREF> idle;
        WaitFor([&] {
            std::vector<COLORREF> now = MessagePixels();
            const bool same = Ink(now) > 0 && now == idle;
            idle = now;
            return same;
        }, 5000);
        return idle;
    }
    // The pixels that differ from the picture's background (its commonest colour), and those of
    // them that another picture has alike.
    static COLORREF Paper(const std::vector<COLORREF>& p)
    {
        std::map<COLORREF, int> n;
        for (COLORREF c : p)
            ++n[c];
        COLORREF best = RGB(255, 255, 255);
        int most = 0;
        for (const auto& e : n)
            if (e.second > most) {
                most = e.second;
                best = e.first;
            }
        return best;
    }
    static int Ink(const std::vector<COLORREF>& p)
    {
        const COLORREF paper = Paper(p);
        return (int)std::count_if(p.begin(), p.end(), [&](COLORREF c) { return c != paper; });
    }
    // The text pixels of a message pane of width w (the left half, rows that are no separator
    // line across the pane), and those of them that another picture has alike.
    static std::vector<size_t> TextInk(const std::vector<COLORREF>& p, int w)
    {
        const COLORREF paper = Paper(p);
        std::vector<size_t> out;
        for (size_t row = 0; w > 0 && (row + 1) * w <= p.size(); ++row) {
            int ink = 0;
            for (int x = 0; x < w; ++x)
                ink += p[row * w + x] != paper;
            if (ink * 10 >= w * 9)
                continue;
            for (int x = 0; x < w / 2; ++x)
                if (p[row * w + x] != paper)
                    out.push_back(row * w + x);
        }
        return out;
    }
    int PaneWidth()
    {
        RECT rc = {};
        GetClientRect(MessagePane(main), &rc);
        return rc.right;
    }
    static int SameInk(const std::vector<size_t>& ink, const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
    {
        int n = 0;
        for (size_t i : ink)
            n += i < b.size() && a[i] == b[i];
        return n;
    }
    // A submenu row of the row (opened when needed).
    // The submenu of a row of the main menu. A submenu left open by a command of the same row
    // is taken as it is; one of another row is first given time to close (a command of the
    // main menu closes it, later on a loaded machine), so that a row of the wrong submenu is
    // never pressed.
    HWND Submenu(int row)
    {
        std::vector<HWND> m = MenuWindows(main);
        if (m.size() >= 2 && submenuRow != row) {
            WaitFor([&] { return MenuWindows(main).size() < 2; }, 5000);
            m = MenuWindows(main);
            if (m.size() >= 2) {
                // Still open: the row's press replaces it or closes it.
                const HWND old = m[1];
                const std::vector<COLORREF> before = WindowPixels(old);
                ClickRow(Menu(), row);
                WaitFor([&] {
                    std::vector<HWND> m2 = MenuWindows(main);
                    return m2.size() < 2 || m2[1] != old || WindowPixels(old) != before;
                }, 5000);
                m = MenuWindows(main);
            }
        }
        if (m.size() < 2)
            ClickRow(Menu(), row);
        submenuRow = row;
        return WaitSubmenu();
    }
    // The monitor's menu once its pane shows a drawing that has come to rest.
    HWND WaitMonitor()
    {
        HWND menu = v.WaitDialog(kMenuCaption, 30000);
        if (!menu || !WaitFor([&] { return MonitorPane() != NULL; }))
            return NULL;
        WaitFor([&] {
            HWND pane = MonitorPane();
            if (!pane)
                return false;
            for (COLORREF c : WindowPixels(pane))
                if (c != RGB(255, 255, 255))
                    return true;
            return false;
        });
        if (HWND pane = MonitorPane())
            SteadyPixels(pane);
        return menu;
    }
    // The plan's pixels once the cloud is drawn on it and the drawing has come to rest.
    std::vector<COLORREF> PlanWithCloud()
    {
        WaitFor([&] { return Plan() && !Greenish(WindowPixels(Plan()), Width(Plan())).empty(); }, 30000);
        return Plan() ? SteadyPixels(Plan()) : std::vector<COLORREF>();
    }
    std::string Name(HWND menu)
    {
        HWND edit = ControlOfClass(menu, "Edit");
        return edit ? ControlText(menu, GetDlgCtrlID(edit)) : "";
    }
    // Presses a button of the monitor's menu until the result shows (a press that arrives while
    // the monitor is busy is lost, as a person's click would be).
    template <class F>
    bool PressUntil(HWND menu, const char* caption, F shown, unsigned waitMs = 8000)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            WaitIdle();
            Press(menu, caption);
            if (WaitFor(shown, waitMs))
                return true;
        }
        return false;
    }
    void Press(HWND dialog, const char* caption)
    {
        HWND b = ChildWithText(dialog, caption);
        ASSERT_TRUE(b != NULL) << caption;
        PressButton(dialog, GetDlgCtrlID(b));
    }
    void CloseMonitor(HWND menu)
    {
        // A press that arrives while the monitor is still busy (before its wait) is lost, as a
        // click of a person would be: press again until the monitor has gone.
        bool closed = false;
        for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
            WaitIdle();
            if (IsWindow(menu))
                Press(menu, "閉じる");
            closed = WaitFor([&] { return MonitorPane() == NULL && !IsWindow(menu); }, 4000);
        }
        EXPECT_TRUE(closed) << "the monitor closes";
        EXPECT_TRUE(Settled()) << "the menu is usable again";
    }
    std::string Title()
    {
        char t[512] = "";
        GetWindowTextA(main, t, sizeof t);
        return t;
    }
};

}  // namespace

TEST_F(MonitorJourney, ManagementAndArbitrarySectionsAreShownSteppedReversedAndClosed)
{
    RegisterControlData();
    Import();
    // Where the cloud lies on the plan, and the section line next to it.
    std::vector<COLORREF> plan = PlanWithCloud();
    SaveArtefact("monitor_imported");
    const int pw = Width(Plan());
    std::vector<POINT> green = Greenish(plan, pw), red = Where(plan, pw, kRed, 8);
    ASSERT_FALSE(green.empty()) << "the cloud is drawn on the plan";
    ASSERT_FALSE(red.empty()) << "the section lines are drawn on the plan";
    POINT centre = {0, 0};
    for (const POINT& p : green) {
        centre.x += p.x;
        centre.y += p.y;
    }
    centre.x /= (LONG)green.size();
    centre.y /= (LONG)green.size();
    POINT onLine = red[0];
    for (const POINT& p : red)
        if (hypot(p.x - centre.x, p.y - centre.y) < hypot(onLine.x - centre.x, onLine.y - centre.y))
            onLine = p;
    RegisterGround();
    SaveArtefact("monitor_registered");

    // 管理断面 > 測点表から選択: the centre line from the list, then No.1 from the stations.
    HWND sub = Submenu(kManagementRow);
    ASSERT_TRUE(sub != NULL);
    HWND how = ClickRowForBox(v, sub, kSectionListRow, "選択法");
    ASSERT_TRUE(how != NULL) << "pick or list";
    v.Answer(how, IDNO);
    HWND lines = v.WaitDialog("中心線を選択して下さい");
    ASSERT_TRUE(lines != NULL);
    HWND radio = ControlOfClass(lines, "Button");
    ASSERT_TRUE(radio != NULL);
    PressButton(lines, GetDlgCtrlID(radio));
    Press(lines, " 実 行 ");
    HWND stations = v.WaitDialog("断面を選択して下さい");
    ASSERT_TRUE(stations != NULL);
    HWND first = ChildWithText(stations, "150.0000  No.1");
    ASSERT_TRUE(first != NULL) << "the table of stations";
    PressButton(stations, GetDlgCtrlID(first));
    Press(stations, " 実 行 ");

    HWND menu = WaitMonitor();
    ASSERT_TRUE(menu != NULL) << "the monitor and its menu show";
    EXPECT_EQ("No.1( 150.000 )", Name(menu));
    EXPECT_NE(std::string::npos, WindowTitle(MonitorPane()).find(kPaneTitle));
    std::vector<COLORREF> shown = WindowPixels(MonitorPane());
    const int mw = Width(MonitorPane());
    SaveArtefact("monitor_management");
    EXPECT_GE((int)Greenish(shown, mw).size(), 20) << "the points of the band";
    std::vector<POINT> planned = Where(shown, mw, kRed, 8);
    ASSERT_GE((int)planned.size(), 30) << "the planned profile";
    // The vertical line at the section point is the column with the most red pixels; the
    // profile reaches 5.5 m to its left and 1.5 m to its right (mirrored when reversed).
    auto leftShare = [](const std::vector<POINT>& ps) {
        std::vector<int> columns(4096, 0);
        for (const POINT& p : ps)
            if (p.x >= 0 && p.x < 4096)
                ++columns[p.x];
        const LONG at = (LONG)(std::max_element(columns.begin(), columns.end()) - columns.begin());
        LONG lo = at, hi = at;
        for (const POINT& p : ps) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return (double)(at - lo) / std::max<LONG>(1, hi - lo);
    };
    EXPECT_NEAR(5.5 / 7, leftShare(planned), 0.08) << "the section point 5.5 m from the left end";

    // 計測 between the points 0.1 inside the two ends of the section line (0.3 above the rest):
    // the left-most point and the right-most one of the top row of points, 6.8 apart.
    {
        std::vector<POINT> points = Greenish(shown, mw);
        POINT left = points[0], top = points[0];
        for (const POINT& p : points) {
            if (p.x < left.x)
                left = p;
            if (p.y < top.y)
                top = p;
        }
        POINT right = left;
        for (const POINT& p : points)
            if (abs(p.y - top.y) <= 2 && p.x > right.x)
                right = p;
        HWND info = NULL;
        for (int attempt = 0; attempt < 4 && !info; ++attempt) {
            WaitIdle();
            Press(menu, "  計  測  ");
            ClickPane(left);
            info = v.WaitDialog("ピック点情報", 6000);
        }
        ASSERT_TRUE(info != NULL) << "the first point's coordinates";
        EXPECT_TRUE(ChildWithText(info, "☆ [ 点群 ] の座標値") != NULL);
        ClickPane(right);
        HWND result = v.WaitDialog("計測結果");
        ASSERT_TRUE(result != NULL) << "the result of the two points";
        auto value = [&](const char* label) {
            std::string found;
            std::pair<const char*, std::string*> search(label, &found);
            EnumChildWindows(
                result,
                [](HWND w, LPARAM lp) -> BOOL {
                    auto* f = (std::pair<const char*, std::string*>*)lp;
                    std::string t = WindowTitle(w);
                    if (t.find(f->first) == 0)
                        *f->second = t.substr(strlen(f->first));
                    return TRUE;
                },
                (LPARAM)&search);
            return found.empty() ? -1e9 : atof(found.c_str());
        };
        EXPECT_NEAR(6.8, value("水平距離: "), 0.003) << "from one end to the other";
        EXPECT_NEAR(0.0, value(" 標高差 : "), 0.002);
        EXPECT_NEAR(6.8, value(" 斜距離 : "), 0.003);
        Press(result, " 閉じる ");
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(result); }));
        ClickPane(left, true);  // the right button ends the measuring
        EXPECT_TRUE(WaitFor([&] { return !v.WaitDialog("ピック点情報", 10); })) << "the coordinates go with it";
    }

    EXPECT_TRUE(PressUntil(menu, "次の断面", [&] { return Name(menu) == "No.2( 300.000 )"; }, 12000))
        << "the next section";
    CloseMonitor(menu);

    // 方向反転, then 管理断面 > 断面線ピック on the section line beside the cloud.
    ClickRow(Menu(), kReverseRow);
    EXPECT_TRUE(WaitFor([&] { return Title().find(" [ --- 断面方向反転 --- ]") != std::string::npos; }))
        << "the title says the direction is reversed";
    ASSERT_TRUE(Settled());
    // The message lines at each step: the pick's prompt replaces the menu's, the monitor's
    // replaces the pick's, and once the monitor has closed the menu's prompt is back alone.
    const std::vector<COLORREF> menuLine = IdleMessagePixels();
    ASSERT_GT(Ink(menuLine), 0) << "the menu's prompt is on the message line";
    std::vector<COLORREF> picking;
    for (int attempt = 0; attempt < 3 && !v.WaitDialog(kMenuCaption, 1); ++attempt) {
        ASSERT_TRUE(StartTool([&] { return Submenu(kManagementRow); }, kSectionPickRow)) << "断面線ピック waits for the pick";
        // The pick's prompt, once drawn whole.
        WaitFor([&] { return MessagePixels() != menuLine; }, 5000);
        picking = SteadyPixels(MessagePane(main), 5000, 200);
        Pick(onLine);
        if (v.WaitDialog(kMenuCaption, 5000))
            break;
    }
    menu = WaitMonitor();
    if (!menu)
        SaveArtefact("monitor_section_pick");
    ASSERT_TRUE(menu != NULL) << "the monitor of the picked section";
    {
        const std::vector<size_t> menuPrompt = TextInk(menuLine, PaneWidth());
        ASSERT_FALSE(menuPrompt.empty());
        EXPECT_GT(Ink(picking), 0) << "断面線ピック asks for the pick on the message line";
        EXPECT_LT(SameInk(menuPrompt, menuLine, picking) * 2, (int)menuPrompt.size())
            << "the menu's prompt is gone while the pick is asked for";
        std::vector<COLORREF> monitorLine;
        EXPECT_TRUE(WaitFor([&] {
            monitorLine = MessagePixels();
            return monitorLine != picking && Ink(monitorLine) > 0;
        }, 10000)) << "the monitor's prompt replaces the pick's";
        const std::vector<size_t> pickPrompt = TextInk(picking, PaneWidth());
        EXPECT_LT(SameInk(pickPrompt, picking, monitorLine) * 2, (int)pickPrompt.size())
            << "nothing of the pick's prompt stays under the monitor's";
    }
    EXPECT_EQ("No.1( 150.000 )", Name(menu));
    std::vector<COLORREF> reversed = WindowPixels(MonitorPane());
    SaveArtefact("monitor_reversed");
    std::vector<POINT> mirrored = Where(reversed, mw, kRed, 8);
    ASSERT_GE((int)mirrored.size(), 30);
    EXPECT_NEAR(1.5 / 7, leftShare(mirrored), 0.08) << "reversed: the section point 1.5 m from the start";
    CloseMonitor(menu);
    EXPECT_TRUE(WaitFor([&] { return MessagePixels() == menuLine; }, 10000))
        << "after the monitor only the menu's prompt is on the message lines";
    if (MessagePixels() != menuLine)
        SaveArtefact("monitor_section_pick_left");
    ClickRow(Menu(), kReverseRow);
    EXPECT_TRUE(WaitFor([&] { return Title().find("断面方向反転") == std::string::npos; }));
    ASSERT_TRUE(Settled());

    // 任意断面 > 任意２点ﾋﾟｯｸ across the cloud: points and the surface's profile, no name.
    ASSERT_TRUE(StartTool([&] { return Submenu(kArbitraryRow); }, kTwoPointsRow)) << "任意２点ﾋﾟｯｸ waits for the picks";
    Pick(POINT{centre.x - 6, centre.y});
    Pick(POINT{centre.x + 6, centre.y});
    menu = WaitMonitor();
    ASSERT_TRUE(menu != NULL) << "the monitor of the two points";
    EXPECT_EQ("   ------------------------", Name(menu));
    std::vector<COLORREF> across = WindowPixels(MonitorPane());
    SaveArtefact("monitor_two_points");
    EXPECT_GE((int)Greenish(across, mw).size(), 3) << "the points of the band";
    int profile = 0;
    for (COLORREF c : across)
        if (c != RGB(255, 255, 255) && abs(GetGValue(c) - 200) > 40)
            ++profile;
    EXPECT_GE(profile, 30) << "the surface's profile and the marker lines";
    CloseMonitor(menu);

    // 任意断面 > ﾋﾟｯｸ点の測点 at the section line, and 累加距離指定 with a typed station.
    ASSERT_TRUE(StartTool([&] { return Submenu(kArbitraryRow); }, kStationPickRow)) << "ﾋﾟｯｸ点の測点 waits for the pick";
    Pick(onLine);
    menu = WaitMonitor();
    if (!menu)
        SaveArtefact("monitor_station_pick");
    ASSERT_TRUE(menu != NULL) << "the monitor at the picked point's station";
    EXPECT_EQ(0u, Name(menu).find("SP 1")) << Name(menu);
    CloseMonitor(menu);

    // The message lines while 累加距離指定 asks: the menu's prompt leaves when the command starts;
    // a typed answer that is no number is told on the kind line, which the next input blanks;
    // nothing of the typed answer stays behind.
    ASSERT_TRUE(Settled());
    std::vector<COLORREF> idle = IdleMessagePixels();
    ASSERT_GT(Ink(idle), 0) << "the menu's prompt is on the message line";
    ASSERT_TRUE(StartTool([&] { return Submenu(kArbitraryRow); }, kCumulativeDistanceRow)) << "累加距離指定 runs";
    std::vector<COLORREF> asking;
    ASSERT_TRUE(WaitFor([&] { return (asking = MessagePixels()) != idle; })) << "the command asks for the pick";
    const std::vector<size_t> prompt = TextInk(idle, PaneWidth());
    ASSERT_FALSE(prompt.empty()) << "the menu's prompt is drawn";
    EXPECT_LT(SameInk(prompt, idle, asking) * 2, (int)prompt.size()) << "the menu's prompt is gone while the command asks";
    Pick(onLine);
    WaitIdle();
    for (char c : std::string("abc"))
        PostMessageA(main, WM_CHAR, (WPARAM)(unsigned char)c, 0);
    PostMessageA(main, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(main, WM_CHAR, 13, 0);
    ASSERT_TRUE(Settled()) << "an answer that is no number ends the command";
    std::vector<COLORREF> told;
    EXPECT_TRUE(WaitFor([&] { return (told = MessagePixels()) != idle; }, 5000)) << "the error is on the kind line";
    SaveArtefact("monitor_station_error");
    // The next input: the row 任意断面 once more.
    ClickRow(Menu(), kArbitraryRow);
    EXPECT_TRUE(WaitFor([&] { return MessagePixels() == idle; }, 10000))
        << "the next input blanks the kind line and leaves the menu's prompt alone";
    if (MessagePixels() != idle)
        SaveArtefact("monitor_station_stale");

    ASSERT_TRUE(StartTool([&] { return Submenu(kArbitraryRow); }, kCumulativeDistanceRow)) << "累加距離指定 waits for the pick";
    Pick(onLine);
    WaitIdle();
    for (char c : std::string("300"))
        PostMessageA(main, WM_CHAR, (WPARAM)(unsigned char)c, 0);
    PostMessageA(main, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(main, WM_CHAR, 13, 0);
    menu = WaitMonitor();
    if (!menu)
        SaveArtefact("monitor_typed_station");
    ASSERT_TRUE(menu != NULL) << "the monitor at the typed station";
    EXPECT_EQ("SP 300.000", Name(menu));
    CloseMonitor(menu);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(WaitFor([&] { return MessagePixels() == idle; }, 10000))
        << "nothing of the typed station stays on the message lines";
    if (MessagePixels() != idle)
        SaveArtefact("monitor_station_left");
}

TEST_F(MonitorJourney, WitnessSectionShowsTheMarkAndThePointsInformation)
{
    RegisterControlData();
    Import();
    // One witness point 1 m to the left of section No.1's point, 0.2 above the cloud there.
    Section1 s;
    char line[128];
    snprintf(line, sizeof line, "W1,%.3f,%.3f,11.5\n", s.X + s.lx, s.Y + s.ly);
    const std::string folder = MakeWitnessFolder("立会点情報表", line);
    WriteText(folder + "\\資料\\memo.txt", "memo");
    bool registered = false;
    for (int attempt = 0; attempt < 4 && !registered; ++attempt) {
        HWND chooser = ClickRowForAnyDialog(kWitnessRegisterRow);
        ASSERT_TRUE(chooser != NULL) << "the folder chooser shows";
        ASSERT_TRUE(ChooseFolder(v, chooser, folder));
        if (HWND missing = v.WaitBox("エラー", 2000)) {
            v.Answer(missing, IDOK);
            ASSERT_TRUE(Settled());
            continue;
        }
        ASSERT_TRUE(ChooseFile(v, kImportChooser, folder + "\\点群\\witness.txt"));
        registered = true;
    }
    ASSERT_TRUE(registered);
    ASSERT_TRUE(Settled()) << "the witness group is registered";
    // The only witness point lies beside the cloud (its mark under the section's mark): a pick
    // at the cloud finds it.
    std::vector<POINT> marks = Greenish(PlanWithCloud(), Width(Plan()));
    ASSERT_FALSE(marks.empty()) << "the cloud on the plan";
    POINT at = {0, 0};
    for (const POINT& p : marks) {
        at.x += p.x;
        at.y += p.y;
    }
    at.x /= (LONG)marks.size();
    at.y /= (LONG)marks.size();

    // 立会断面: the pick near the mark, then the monitor of the section through the point.
    ASSERT_TRUE(StartTool([&] { return Menu(); }, kWitnessSectionRow)) << "立会断面 waits for the pick";
    Pick(at);
    HWND menu = WaitMonitor();
    ASSERT_TRUE(menu != NULL) << "the monitor of the witness section";
    SaveArtefact("monitor_witness");
    EXPECT_EQ("   ------------------------", Name(menu));
    HWND info = ChildWithText(menu, "立会点情報を参照");
    ASSERT_TRUE(info != NULL);
    EXPECT_TRUE(IsWindowEnabled(info)) << "the witness button is usable in a witness section";
    int disc = 0;
    for (COLORREF c : WindowPixels(MonitorPane()))
        if (GetRValue(c) > 200 && GetGValue(c) > 60 && GetGValue(c) < 200 && GetBValue(c) < 200)
            ++disc;
    EXPECT_GE(disc, 20) << "the witness mark's half-transparent disc";

    HWND point = NULL;
    PressUntil(menu, "立会点情報を参照", [&] { return (point = v.WaitDialog("立会点情報", 10)) != NULL; });
    ASSERT_TRUE(point != NULL) << "the point's information";
    EXPECT_TRUE(ChildWithText(point, "点　名： W1") != NULL);
    HWND documents = v.WaitDialog("立会点資料");
    ASSERT_TRUE(documents != NULL) << "the documents of the group";
    Press(documents, "閉じる");
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(documents) && !IsWindowVisible(point); })) << "both close";
    CloseMonitor(menu);
}
