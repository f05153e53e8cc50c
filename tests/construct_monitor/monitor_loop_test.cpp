// The section monitor as a person drives it: its menu's buttons pressed through their
// messages from a second thread while the monitor waits for input, clicks and keys posted to
// its pane, modifier keys held on the monitor's thread. Stepping to the previous and next
// management section (with the message at either end), the point size, Esc, and measuring a
// point of the cloud against a line of the planned profile.
#include <cstring>
#include <atomic>
#include <functional>
#include <thread>

#include "construct_align/control_file.h"
#include "construct/sec_select.h"
#include "data_xml/xml_fixture.h"
#include "monitor_fixture.h"
#include "support/fake_msgbox.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"
#include "ui/dlg_base.h"

using namespace monitor_test;

namespace {

const char kMenu[] = "断面線（横断線）モニターメニュー";

HWND WaitVisible(const char* caption, int ms = 10000)
{
    for (int i = 0; i < ms / 20; ++i) {
        HWND w = FindWindowA(NULL, caption);
        if (w && IsWindowVisible(w))
            return w;
        Sleep(20);
    }
    return NULL;
}

HWND ChildByText(HWND parent, const char* text)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char t[256] = "";
        GetWindowTextA(c, t, sizeof t);
        if (strcmp(t, text) == 0)
            return c;
    }
    return NULL;
}

HWND ChildByClass(HWND parent, const char* cls)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char t[64] = "";
        GetClassNameA(c, t, sizeof t);
        if (_stricmp(t, cls) == 0)
            return c;
    }
    return NULL;
}

std::string Text(HWND w)
{
    char t[512] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

std::vector<std::string> StaticTexts(HWND dialog)
{
    std::vector<std::string> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "Static") == 0)
            out.push_back(Text(c));
    }
    return out;
}

void Press(HWND dialog, const char* caption)
{
    HWND b = ChildByText(dialog, caption);
    ASSERT_TRUE(b != NULL) << caption;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), (LPARAM)b);
}

bool WaitUntil(std::function<bool()> f, int ms = 10000)
{
    for (int i = 0; i < ms / 20; ++i) {
        if (f())
            return true;
        Sleep(20);
    }
    return f();
}

// A window of the monitor's thread through which the person's thread holds keys there and
// asks where a world point of view 11 lies on the pane.
const UINT kHoldKeys = WM_APP + 1, kWhere = WM_APP + 2;
struct WHERE {
    double x, y;
    int px, py;
};
LRESULT CALLBACK HelperProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == kHoldKeys) {
        BYTE keys[256];
        GetKeyboardState(keys);
        const BYTE ctrl = (wp & 1) ? 0x80 : 0, shift = (wp & 2) ? 0x80 : 0, n = (wp & 4) ? 0x80 : 0;
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl;
        keys[VK_SHIFT] = keys[VK_LSHIFT] = shift;
        keys['N'] = n;
        SetKeyboardState(keys);
        return 0;
    }
    if (m == kWhere) {
        WHERE* p = (WHERE*)lp;
        GLIB_WorldToPixel(11, p->x, p->y, &p->px, &p->py);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class Loop : public Fixture {
protected:
    XmlScratch scratch;
    CRS_STATE savedCrs;
    HWND helper = NULL;
    void SetUp() override
    {
        Fixture::SetUp();
        savedCrs = CRS_Current;
        CRS_SetParameterFolder(scratch.Folder().c_str());
        std::string path = scratch.Write("road.xml", ctrl::ControlDocument());
        ASSERT_LE(0, ALIGN_LoadControlData(&data, path.c_str()));
        data.sectionDisplay.shown = 1;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = HelperProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "KOVA_MONITOR_HELPER";
        RegisterClassA(&wc);
        helper = CreateWindowExA(0, "KOVA_MONITOR_HELPER", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    }
    void TearDown() override
    {
        SendMessageA(helper, kHoldKeys, 0, 0);
        DestroyWindow(helper);
        Fixture::TearDown();
        CRS_Current = savedCrs;
        CRS_SetParameterFolder("");
    }
    SECTION_SELECTION First()
    {
        SECTION_SELECTION s;
        SEC_InitSelection(&s);
        s.group = s.route = s.centreLine = s.sectionList = s.section = 0;
        return s;
    }
    // Runs the management monitor while the person's part runs on a second thread; the
    // monitor is closed from here when that part leaves it open.
    void RunManagement(SECTION_SELECTION* s, std::function<void(HWND)> person)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            HWND menu = WaitVisible(kMenu);
            EXPECT_TRUE(menu != NULL) << "the monitor's menu shows";
            if (menu)
                person(menu);
            done = true;
            if (menu && !WaitUntil([&] { return !IsWindow(menu); }, 3000))
                PostMessageA(Pane() ? Pane() : menu, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        SEC_RunManagementMonitor(&data, s, "");
        t.join();
    }
    POINT Where(double x, double y)
    {
        WHERE w = {x, y, 0, 0};
        SendMessageA(helper, kWhere, 0, (LPARAM)&w);
        return POINT{w.px, w.py};
    }
    void ClickPane(double x, double y, bool right = false)
    {
        POINT p = Where(x, y);
        const LPARAM at = MAKELPARAM(p.x, p.y);
        PostMessageA(Pane(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, at);
        PostMessageA(Pane(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    }
};

bool KeyRegistered(int code)
{
    for (const GLIB_KEY_ENTRY& e : GLIB_KeyTable)
        if (e.code == code)
            return true;
    return false;
}

TEST_F(Loop, StepsThroughTheSectionsOfTheListAndSaysWhenThereIsNoFurther)
{
    FakeMessageBoxes boxes;
    SECTION_SELECTION s = First();
    std::vector<std::string> names;
    bool witnessEnabled = true, previousEnabled = false;
    RunManagement(&s, [&](HWND menu) {
        HWND edit = ChildByClass(menu, "Edit");
        ASSERT_TRUE(edit != NULL);
        witnessEnabled = IsWindowEnabled(ChildByText(menu, "立会点情報を参照")) != 0;
        previousEnabled = IsWindowEnabled(ChildByText(menu, "前の断面")) != 0;
        names.push_back(Text(edit));
        Press(menu, "前の断面");
        EXPECT_TRUE(WaitUntil([&] { return boxes.Count() == 1; })) << "nothing before the first section";
        const char* expected[] = {"No.2( 300.000 )", "No.3( 450.000 )", "No.4( 700.000 )", "No.5( 1100.000 )"};
        for (const char* e : expected) {
            Press(menu, "次の断面");
            EXPECT_TRUE(WaitUntil([&] { return Text(edit) == e; })) << e;
            names.push_back(Text(edit));
        }
        Press(menu, "次の断面");
        EXPECT_TRUE(WaitUntil([&] { return boxes.Count() == 2; })) << "nothing after the last section";
        // Each press is seen in the point size before the next: a press that reaches the monitor
        // while it redraws is thrown away by its next wait for input, as a person's click would
        // be, and is pressed again.
        int want = SEC_Monitor.factor;
        for (const char* b : {"●", "●", "・", "●"}) {
            want += strcmp(b, "●") == 0 ? 1 : -1;
            bool seen = false;
            for (int attempt = 0; attempt < 4 && !seen; ++attempt) {
                Press(menu, b);
                seen = WaitUntil([&] { return SEC_Monitor.factor == want; }, 3000);
            }
        }
        Press(menu, "閉じる");
    });
    ASSERT_EQ(5u, names.size());
    EXPECT_EQ("No.1( 150.000 )", names[0]);
    EXPECT_FALSE(witnessEnabled) << "no witness point in a management section";
    EXPECT_TRUE(previousEnabled);
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_EQ("このレイヤの現在の断面より前に管理断面は登録されていません\n\n一度「断面編集メニュー」を閉じて,次に確認したい\n"
              "隣接レイヤの断面を明示的にピック指定して下さい",
              boxes.Boxes()[0].text);
    EXPECT_EQ("断面を再選択して下さい", boxes.Boxes()[0].caption);
    EXPECT_NE(std::string::npos, boxes.Boxes()[1].text.find("より後に"));
    EXPECT_EQ(4, s.section) << "the last section stays shown";
    EXPECT_EQ(3, SEC_Monitor.factor) << "two up, one down, one up";
    EXPECT_TRUE(Pane() == NULL) << "the pane is closed";
    EXPECT_FALSE(KeyRegistered(SEC_CODE_CLOSE)) << "the menu's codes are removed";
    EXPECT_FALSE(KeyRegistered(SEC_CODE_SMALLER));
    EXPECT_TRUE(FindWindowA(NULL, kMenu) == NULL) << "the menu is gone";
}

TEST_F(Loop, EscClosesTheManagementMonitorButNotTheArbitraryOne)
{
    SECTION_SELECTION s = First();
    RunManagement(&s, [&](HWND menu) { PostMessageA(Pane(), WM_KEYDOWN, VK_ESCAPE, 0); });
    EXPECT_TRUE(Pane() == NULL);

    SECTION_VIEW* v = SEC_CreateSectionView(&data);
    SEC_SetSectionLine(v, 0, 0, 10, 0);
    bool openAfterEsc = false, witnessEnabled = true, stepEnabled = true;
    std::string name;
    std::thread t([&] {
        HWND menu = WaitVisible(kMenu);
        ASSERT_TRUE(menu != NULL);
        witnessEnabled = IsWindowEnabled(ChildByText(menu, "立会点情報を参照")) != 0;
        stepEnabled = IsWindowEnabled(ChildByText(menu, "次の断面")) != 0;
        HWND edit = ChildByClass(menu, "Edit");
        name = Text(edit);
        PostMessageA(Pane(), WM_KEYDOWN, VK_ESCAPE, 0);
        Sleep(500);
        openAfterEsc = IsWindow(menu) && Pane() != NULL;
        Press(menu, "閉じる");
    });
    SEC_RunArbitrarySectionMonitor(&data, v, "", 1);
    t.join();
    EXPECT_TRUE(openAfterEsc) << "Esc does not close the arbitrary monitor";
    EXPECT_FALSE(witnessEnabled);
    EXPECT_FALSE(stepEnabled) << "no previous or next section of an arbitrary line";
    EXPECT_EQ("   ------------------------", name) << "an empty name shows dashes";
    EXPECT_TRUE(Pane() == NULL);
}

// Section No.1 (station 150, height 11): the planned profile runs through (0, 10.89),
// (2, 10.93), (5.5, 11), (7, 10) along the line from its left end. A point of the cloud 0.25
// above the profile at 1.0 along the line.
TEST_F(Loop, MeasuresTheNormalDifferenceOfACloudPointToAPlannedLine)
{
    // The section line of No.1 from the data, so that the point lies on it in plan.
    CD_SET* set = CD_FindSet(&data, 0, 0, 0);
    ASSERT_TRUE(set != NULL);
    const SECTION_RECORD& r = set->align.sectionLists[0][0];
    const double ux = (r.rightY - r.leftY) / 7.0, uy = (r.rightX - r.leftX) / 7.0;
    const double along = 1.0, z = 10.89 + 0.02 * along + 0.25;
    AddCloud({V3{r.leftY + along * ux, r.leftX + along * uy, z}});

    // Independent reference: the distance from the point to the line through (0, 10.89) and
    // (2, 10.93), in centimetres to one decimal.
    const double dO = 2.0, dZ = 0.04, len = sqrt(dO * dO + dZ * dZ);
    const double d = fabs(dO * (z - 10.89) - dZ * (along - 0.0)) / len;
    char normal[64];
    snprintf(normal, sizeof normal, "法線較差 = %.1f cm", floor(d * 1000 + 0.5) / 10);

    SECTION_SELECTION s = First();
    std::string kind1, kind2;
    std::vector<std::string> result;
    RunManagement(&s, [&](HWND menu) {
        Press(menu, "  計  測  ");
        // A click that arrives before the pick's wait begins is thrown away: click again
        // until the answer shows.
        HWND info = NULL;
        for (int k = 0; k < 8 && !info; ++k) {
            ClickPane(along + 0.05, z - 0.02);  // near the cloud point, no key held
            info = WaitVisible("ピック点情報", 1500);
        }
        ASSERT_TRUE(info != NULL) << "the picked point's coordinates show";
        auto texts = StaticTexts(info);
        kind1 = texts.empty() ? "" : texts[0];
        SendMessageA(helper, kHoldKeys, 4, 0);  // N held
        HWND box = NULL;
        for (int k = 0; k < 8 && !box; ++k) {
            ClickPane(1.0, 10.91);  // on the first planned line
            box = WaitVisible("較差", 1500);
        }
        ASSERT_TRUE(box != NULL) << "the normal difference shows";
        SendMessageA(helper, kHoldKeys, 0, 0);
        result = StaticTexts(box);
        HWND info2 = FindWindowA(NULL, "ピック点情報");
        if (info2)
            kind2 = StaticTexts(info2).empty() ? "" : StaticTexts(info2)[0];
        Press(box, " 閉じる ");
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        Sleep(300);
        ClickPane(3, 11, true);  // the right button ends the measuring
        Sleep(300);
        Press(menu, "閉じる");
    });
    EXPECT_EQ("☆ [ 点群 ] の座標値", kind1);
    EXPECT_EQ("☆ [ 垂線の足 ] の座標値", kind2);
    ASSERT_EQ(3u, result.size());
    EXPECT_EQ(normal, result[0]);
    EXPECT_EQ(0u, result[1].find("水平較差 = "));
    EXPECT_EQ(0u, result[2].find("鉛直較差 = "));
    EXPECT_TRUE(Pane() == NULL);
    EXPECT_TRUE(GLIB_Segments[MEAS_SEGMENT_MONITOR_MEASURE].buffer == nullptr) << "the measuring marks are gone";
}

// The plan view shows 300 x 200 world units from (e0, n0), one unit a pixel.
class Arbitrary : public Loop {
protected:
    double e0 = 0, n0 = 0;
    void ShowPlanFrom(double east, double north)
    {
        e0 = east;
        n0 = north;
        GLIB_SetWindow(5, e0, n0, e0 + kWidth - 1, n0 + kHeight - 1);
        GLIB_ApplyViewClip(5);
    }
    // A click on the plan at the pixel nearest to the world point; the world point of that
    // pixel.
    void ClickPlan(double east, double north, double* we, double* wn)
    {
        const int px = (int)lround(east - e0), row = (int)lround((n0 + kHeight - 1) - north);
        *we = e0 + px;
        *wn = n0 + (kHeight - 1 - row);
        PostMessageA(plan, WM_MOUSEMOVE, 0, MAKELPARAM(px, row));
        PostMessageA(plan, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, row));
        PostMessageA(plan, WM_LBUTTONUP, 0, MAKELPARAM(px, row));
    }
};

TEST_F(Arbitrary, TwoPickedPointsStandAtATenthAndElevenTenthsOfTheLine)
{
    AddCloud({V3{50, 50, 2.0}, V3{150, 100, 2.5}});  // points at the line's ends and beyond
    ShowPlanFrom(0, 0);
    for (int reversed = 0; reversed < 2; ++reversed) {
        data.sectionView.direction = (short)reversed;
        double p[4] = {0, 0, 0, 0};
        std::thread t([&] {
            Sleep(400);
            ClickPlan(50, 50, &p[0], &p[1]);
            Sleep(400);
            ClickPlan(150, 100, &p[2], &p[3]);
            HWND menu = WaitVisible(kMenu);
            ASSERT_TRUE(menu != NULL);
            Sleep(500);
            Press(menu, "閉じる");
        });
        struct Seen {
            double marks[2];
            short state;
            double length;
        } seen = {};
        SEC_ShowArbitrarySection(2);
        t.join();
        seen.marks[0] = SEC_Monitor.marks[0];
        seen.marks[1] = SEC_Monitor.marks[1];
        seen.state = SEC_Monitor.markState;
        seen.length = SEC_Monitor.view->length;
        const double L = hypot(p[2] - p[0], p[3] - p[1]);
        EXPECT_EQ(2, seen.state);
        EXPECT_NEAR(1.2 * L, seen.length, 1e-9) << "10 % added at either end";
        const double first = reversed ? 1.1 * L : 0.1 * L, second = reversed ? 0.1 * L : 1.1 * L;
        EXPECT_NEAR(first, seen.marks[0], 1e-9) << "the first point, reversed " << reversed;
        EXPECT_NEAR(second, seen.marks[1], 1e-9) << "the second point, reversed " << reversed;
        const SECTION_VIEW* v = SEC_Monitor.view;
        const double sx = reversed ? v->endX : v->startX, sy = reversed ? v->endY : v->startY;
        EXPECT_NEAR(p[0] - 0.1 * (p[2] - p[0]), sx, 1e-9) << "the line starts before the first point";
        EXPECT_NEAR(p[1] - 0.1 * (p[3] - p[1]), sy, 1e-9);
        EXPECT_TRUE(Pane() == NULL);
    }
    data.sectionView.direction = 0;
}

TEST_F(Arbitrary, PickedPointsStationGivesASectionOfTheCentreLinesWidths)
{
    // A point 2 m to the left of the first straight, 50.25 m from its start (station 150.25).
    const auto chain = ctrl::Chain();
    const double dx = chain[1].x - chain[0].x, dy = chain[1].y - chain[0].y, l = hypot(dx, dy);
    const double ux = dx / l, uy = dy / l;  // north, east
    const double N = chain[0].x + 50.25 * ux + 2.0 * uy, E = chain[0].y + 50.25 * uy - 2.0 * ux;
    AddCloud({V3{E, N, 11.0}});
    ShowPlanFrom(floor(E) - 150, floor(N) - 100);
    for (int reversed = 0; reversed < 2; ++reversed) {
        data.sectionView.direction = (short)reversed;
        double we = 0, wn = 0;
        std::string name;
        std::thread t([&] {
            Sleep(400);
            ClickPlan(E, N, &we, &wn);
            HWND menu = WaitVisible(kMenu);
            ASSERT_TRUE(menu != NULL);
            name = Text(ChildByClass(menu, "Edit"));
            Sleep(300);
            Press(menu, "閉じる");
        });
        SEC_ShowArbitrarySection(0);
        t.join();
        // The picked pixel's point: its station and its offset to the left of the straight.
        const double along = (wn - chain[0].x) * ux + (we - chain[0].y) * uy;
        const double left = (wn - chain[0].x) * uy - (we - chain[0].y) * ux;
        char expected[64];
        snprintf(expected, sizeof expected, "SP %.3f", ctrl::kStart + along);
        EXPECT_EQ(expected, name);
        EXPECT_EQ(1, SEC_Monitor.markState);
        EXPECT_NEAR(7.0, SEC_Monitor.view->length, 1e-6) << "5.5 left and 1.5 right, as the sections of the line";
        EXPECT_NEAR(reversed ? 1.5 + left : 5.5 - left, SEC_Monitor.marks[0], 1e-6) << "reversed " << reversed;
        EXPECT_NEAR(5.5, data.sectionView.length1, 1e-9);
        EXPECT_NEAR(1.5, data.sectionView.length2, 1e-9);
    }
    data.sectionView.direction = 0;
}

TEST_F(Arbitrary, WitnessSectionStandsOnTheNearestCentreLineAndNeedsAShownPoint)
{
    // A witness point 1 m to the left of the first straight at 50 m from its start.
    const auto chain = ctrl::Chain();
    const double dx = chain[1].x - chain[0].x, dy = chain[1].y - chain[0].y, l = hypot(dx, dy);
    const double ux = dx / l, uy = dy / l;
    const double N = chain[0].x + 50 * ux + 1.0 * uy, E = chain[0].y + 50 * uy - 1.0 * ux;
    data.witnessGroups.SetSize(1);
    WITNESS_POINT w;
    w.name = "W1";
    w.x = N;
    w.y = E;
    w.z = 11.5;
    data.witnessGroups[0].points.Add(w);
    data.witnessEntries.SetSize(1);
    data.witnessEntries[0].shown = 1;
    data.witnessDisplay.shown = 0;
    ShowPlanFrom(floor(E) - 150, floor(N) - 100);
    FakeMessageBoxes boxes;

    SEC_ShowWitnessSection();
    ASSERT_EQ(1u, boxes.Count()) << "the hidden witness points are said";
    EXPECT_EQ("立会点が非表示になっています\n表示して下さい", boxes.Boxes()[0].text);

    // Shown: the monitor of the witness section with the mark 1 m left of the centre.
    data.witnessDisplay.shown = 1;
    double along = -1, z = 0;
    bool witnessEnabled = false;
    std::thread t([&] {
        Sleep(400);
        double we, wn;
        ClickPlan(E + 3, N - 2, &we, &wn);
        HWND menu = WaitVisible(kMenu);
        ASSERT_TRUE(menu != NULL);
        witnessEnabled = IsWindowEnabled(ChildByText(menu, "立会点情報を参照")) != 0;
        if (const WITNESS_MARK* m = SEC_Monitor.witness) {
            along = m->along;
            z = m->z;
        }
        Press(menu, "閉じる");
    });
    const int opens = PaneOpens();
    SEC_ShowWitnessSection();
    t.join();
    EXPECT_EQ(opens + 1, PaneOpens());
    EXPECT_TRUE(witnessEnabled);
    EXPECT_NEAR(5.5 - 1.0, along, 1e-6) << "from the left end of the 5.5 + 1.5 m section";
    EXPECT_EQ(11.5, z);
    EXPECT_TRUE(SEC_Monitor.witness == nullptr) << "the mark goes with the monitor";

    // Every group hidden: the pick finds nothing and nothing is shown.
    data.witnessEntries[0].shown = 0;
    std::thread t2([&] {
        Sleep(400);
        double we, wn;
        ClickPlan(E, N, &we, &wn);
    });
    SEC_ShowWitnessSection();
    t2.join();
    EXPECT_EQ(opens + 1, PaneOpens()) << "no monitor without a shown point";
    EXPECT_EQ(1u, boxes.Count());
}

}  // namespace
