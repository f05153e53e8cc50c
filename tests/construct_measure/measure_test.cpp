// The measuring commands driven headless through the graphics library's input loop: picks,
// keys and the right button posted to a real graphics window at the start of each wait, the
// message boxes answered by a stand-in person, the results checked against values computed
// here, and the screen checked to be as before once a tool has ended.
#include "glib_input/input_fixture.h"
#include "support/fake_msgbox.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "construct/construct_services.h"
#include "construct/meas_tools.h"
#include "construct/pick_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"

namespace {

// ---- independent references ----

// The slope text from the angle in degrees, through whole seconds of the rounded angle.
std::string SlopeReference(double degrees)
{
    long long s = llround(fabs(degrees) * 3600.0);
    long long d = s / 3600, m = (s / 60) % 60, r = s % 60;
    const bool negative = degrees < 0;
    long long sd = d, sm = m, sr = r;
    if (negative) {
        if (d) sd = -d;
        else if (m) sm = -m;
        else sr = -r;
    }
    char out[128];
    snprintf(out, sizeof out, "斜　　度 : %s %lld° %lld′ %lld″", negative ? "↑" : "↓", d, sm, sr);
    (void)sd;
    return out;
}

// A plain number with 3 (or n) decimals and separators, built digit by digit.
std::string Separated(double v, int decimals)
{
    char raw[64];
    snprintf(raw, sizeof raw, "%.*f", decimals, fabs(v));
    std::string s(raw), whole = s.substr(0, s.find('.')), rest = s.substr(s.find('.'));
    std::string out;
    for (size_t k = 0; k < whole.size(); ++k) {
        if (k && (whole.size() - k) % 3 == 0)
            out += ',';
        out += whole[k];
    }
    return (v < 0 ? "-" : "") + out + rest;
}

// ---- a scripted person at the plan view ----

struct Step {
    std::vector<MSG> messages;
};

class Measure;
Measure* g_running = nullptr;

class Measure : public InputWindow {
protected:
    REGISTERED_DATA_CLASS data;
    REGISTERED_DATA_CLASS* savedData = nullptr;
    GLIB_LIST_HOOKS savedListHooks = GLIB_ListHooks;
    std::vector<Step> script;
    size_t waits = 0;  // waits begun since the script was set
    bool snapshotEachWait = false;
    std::vector<std::vector<unsigned>> snapshots;  // the screen at the start of each wait

    void SetUp() override
    {
        InputWindow::SetUp();
        // View 5, the plan view, over the whole window in group 5; world units are pixels.
        GLIB_SetViewWindowNo(MEAS_PLAN_VIEW, kSlot);
        GLIB_SetViewport(MEAS_PLAN_VIEW, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
        GLIB_SetWindow(MEAS_PLAN_VIEW, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_Views[MEAS_PLAN_VIEW].group = MEAS_PLAN_GROUP;
        // View 0 lies under it in a group of its own (in the same group, every mark would be
        // drawn twice, and XOR twice is nothing).
        GLIB_Views[0].group = 0;
        GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
        // The program registers Esc at start-up.
        GLIB_RegisterKey(27);
        GLIB_Attr.colour = 0x40000000;  // black: the marks are drawn in red
        savedData = DATA_Registered;
        DATA_Registered = &data;
        data.pointDisplay.shown = 1;
        g_running = this;
        // Each wait of the loop begins here, after its flush: the next step is posted then.
        GLIB_ListHooks.runListInput = [](short*) -> int {
            g_running->NextStep();
            return 0;
        };
    }
    void TearDown() override
    {
        GLIB_ListHooks = savedListHooks;
        DATA_Registered = savedData;
        g_running = nullptr;
        InputWindow::TearDown();
    }

    void NextStep()
    {
        size_t k = waits++;
        if (snapshotEachWait)
            snapshots.push_back(Snapshot());
        if (k < script.size()) {
            for (const MSG& m : script[k].messages)
                PostMessageA(window, m.message, m.wParam, m.lParam);
        } else {
            // Out of script: leave the tool, whatever it waits for.
            ADD_FAILURE() << "the tool waits for more input than the script holds (wait " << k << ")";
            PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
        }
    }
    void Run(std::vector<Step> steps)
    {
        script = std::move(steps);
        waits = 0;
    }

public:
    LPARAM At(int x, int yUp) const { return MAKELPARAM(x, kHeight - 1 - yUp); }
    Step Left(int x, int yUp) { return Step{{MSG{window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, yUp)}}}; }
    Step Right(int x = 100, int yUp = 75)
    {
        return Step{{MSG{window, WM_RBUTTONDOWN, MK_RBUTTON, At(x, yUp)}, MSG{window, WM_RBUTTONUP, 0, At(x, yUp)}}};
    }
    Step Esc() { return Step{{MSG{window, WM_KEYDOWN, VK_ESCAPE, 1}}}; }
    Step Key(int vk) { return Step{{MSG{window, WM_KEYDOWN, (WPARAM)vk, 1}}}; }

    INT_PTR AddLayer(const char* name, const std::vector<DXYZ>& points, bool shown = true)
    {
        INT_PTR i = DATA_AddPointLayer(&data, name);
        POINT_LAYER_RECORD& L = data.pointLayers[i];
        for (const DXYZ& p : points)
            L.P_array.Add(p);
        L.fileColours.SetSize(L.P_array.GetSize());
        L.intensities.SetSize(L.P_array.GetSize());
        IMP_FinishRegistration(&L);
        data.pointEntries[i].shown = shown ? 1 : 0;
        return i;
    }
    void ExpectToolEnded()
    {
        EXPECT_EQ(nullptr, GLIB_Segments[MEAS_SEGMENT_PLAN].buffer) << "the marks' segment is freed";
        EXPECT_EQ(nullptr, GLIB_Segments[MEAS_SEGMENT_ENTRY].buffer) << "the entry's segment is freed";
        EXPECT_EQ(-1, GLIB_State.openSegment);
        EXPECT_EQ(0, GLIB_Attr.drawMode);
        EXPECT_EQ(nullptr, GLIB_CursorSlots[MEAS_PLAN_GROUP].drawHook) << "no rubber band is left";
        EXPECT_EQ(script.size(), waits) << "the tool used its whole script";
    }
    // The screen without the graphics cursor (which follows the last click while the program
    // waits).
    std::vector<unsigned> Settled()
    {
        GLIB_EraseCursor();
        return Snapshot();
    }
    // Pixels within r of (x, y) that differ between two snapshots.
    int Changed(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int x, int yUp, int r)
    {
        int n = 0;
        for (int j = yUp - r; j <= yUp + r; ++j)
            for (int i = x - r; i <= x + r; ++i)
                if (i >= 0 && j >= 0 && i < kWidth && j < kHeight && a[(size_t)j * kWidth + i] != b[(size_t)j * kWidth + i])
                    ++n;
        return n;
    }
};

// ---- the slope text ----

TEST(MeasureSlope, ArrowAndAngleInDegreesMinutesAndSeconds)
{
    struct Case {
        const char* name;
        double radians;
    };
    const double deg = M_PI / 180.0;
    const Case cases[] = {
        {"start 1 m higher at 10 m", atan2(1.0, 10.0)},
        {"start 1 m lower at 10 m", atan2(-1.0, 10.0)},
        {"falling half a degree", 0.5 * deg},
        // Under one degree the sign sits on the minutes; the arrow still says rising.
        {"rising half a degree", -0.5 * deg},
        {"rising ten seconds", -10.0 / 3600.0 * deg},
        {"level", 0.0},
        {"steep", atan2(7.0, 2.0)},
        {"just under a minute", 59.6 / 3600.0 * deg},
    };
    for (const Case& c : cases) {
        CString text;
        MEAS_FormatSlope(c.radians, &text);
        EXPECT_EQ(SlopeReference(c.radians / deg), std::string((const char*)text)) << c.name;
    }
    CString t;
    MEAS_FormatSlope(atan2(1.0, 10.0), &t);
    EXPECT_EQ(std::string("斜　　度 : ↓ 5° 42′ 38″"), (const char*)t);
    MEAS_FormatSlope(-0.5 * deg, &t);
    EXPECT_EQ(std::string("斜　　度 : ↑ 0° -30′ 0″"), (const char*)t);
}

// ---- the result of the distance command ----

TEST(MeasureDifferences, DistancesAndSlopeOfTwoPoints)
{
    struct Case {
        const char* name;
        double s[3], e[3];
    };
    const double U = MEAS_UNKNOWN_Z;
    const Case cases[] = {
        {"3-4-5 falling by 1", {1000.5, 2000.25, 12.0}, {1003.5, 2004.25, 11.0}},
        {"reverse order rises", {1003.5, 2004.25, 11.0}, {1000.5, 2000.25, 12.0}},
        {"large coordinates", {-12345.125, 67890.5, 0.0}, {-12340.0, 67900.0, -2.5}},
        {"same point", {10, 20, 30}, {10, 20, 30}},
        {"start without elevation", {0, 0, U}, {6, 8, 1}},
        {"end without elevation", {0, 0, 1}, {6, 8, U}},
    };
    for (const Case& c : cases) {
        auto line = [](const char* word, const double* p) {
            return std::string("点") + word + "   X : " + Separated(p[0], 3) + ",   Y : " + Separated(p[1], 3) +
                   ",   Z : " + (p[2] == MEAS_UNKNOWN_Z ? std::string() : Separated(p[2], 3)) + "\n";
        };
        const bool known = c.s[2] != U && c.e[2] != U;
        double dx = fabs(c.s[0] - c.e[0]), dy = fabs(c.s[1] - c.e[1]);
        double h = std::round(std::hypot(dx, dy) * 1000.0) / 1000.0;
        std::string want = line("始", c.s) + line("終", c.e) + "\n";
        want += "ΔX = " + Separated(dx, 3) + " m,     ΔY = " + Separated(dy, 3) + " m,     ΔZ = " +
                (known ? Separated(fabs(c.s[2] - c.e[2]), 3) : std::string("不明")) + " m\n\n";
        want += "距離:  水平 = " + Separated(h, 3) + " m,     斜め = " +
                (known ? Separated(std::sqrt(dx * dx + dy * dy + (c.s[2] - c.e[2]) * (c.s[2] - c.e[2])), 3)
                       : std::string("不明")) +
                " m\n";
        want += known ? SlopeReference(atan2(c.s[2] - c.e[2], h) * 180.0 / M_PI) : std::string("斜度 : 不明");
        CString got = MEAS_DifferencesText(c.s[0], c.s[1], c.s[2], c.e[0], c.e[1], c.e[2]);
        EXPECT_EQ(want, std::string((const char*)got)) << c.name;
    }
}

TEST(MeasureExtent, SmallestAndLargestOfThePoints)
{
    const double X[4] = {3, -1, 7, 2}, Y[4] = {5, 9, -4, 0};
    double e[4];
    MEAS_PolygonExtent(X, Y, 4, e);
    EXPECT_EQ(-1, e[0]);
    EXPECT_EQ(-4, e[1]);
    EXPECT_EQ(7, e[2]);
    EXPECT_EQ(9, e[3]);
    MEAS_PolygonExtent(X, Y, 0, e);
    EXPECT_EQ(DBL_MAX, e[0]);
    EXPECT_EQ(-DBL_MAX, e[2]);
}

// ---- point information ----

TEST_F(Measure, PointInfoShowsTheNearestPointOfTheShownLayersUntilEsc)
{
    FakeMessageBoxes boxes;
    // Layer "hidden" has a point right at the pick; it is not shown and must not be reported.
    AddLayer("hidden", {{60, 40, 9}}, false);
    INT_PTR a = AddLayer("地盤", {{10, 10, 1.5}, {12345.678, 20, 2}, {50, 40, 100.25}, {150, 100, 3}});
    POINT_LAYER_RECORD& L = data.pointLayers[a];
    L.request.colourFlag = 1;
    L.request.intensityKind = 1;
    L.fileColours[2] = S_PATCH_NORMAL{12, 34, 56};
    L.intensities[2] = -321;
    // A second shown layer without colours or intensities, with a point as near as layer a's.
    INT_PTR b = AddLayer("b", {{70, 40, 7}, {120, 100, -0.5}});

    std::vector<unsigned> before = Snapshot();
    std::vector<std::vector<unsigned>> during;
    boxes.onShow = [&](const BoxRecord&) { during.push_back(Snapshot()); };
    Run({Left(60, 41), Left(125, 100), Esc()});
    MEAS_PointInfo();

    ASSERT_EQ(2u, boxes.Count());
    BoxRecord first = boxes.Boxes()[0], second = boxes.Boxes()[1];
    EXPECT_EQ("単点情報", first.caption);
    EXPECT_EQ((UINT)0x2040, first.type);
    // (50, 40) and (70, 40) lie 10 from the pick in plan (1 off in Y makes them equal): the lower
    // layer number wins.
    EXPECT_EQ(std::string("レイヤ名：地盤\n点番号 = 2\n\nX座標値 = 50.000000\nY座標値 = 40.000000\n標高値   = "
                          "100.250000\n\nR=12, G=34, B=56\n反射強度 = -321"),
              first.text);
    EXPECT_EQ(std::string("レイヤ名：b\n点番号 = 1\n\nX座標値 = 120.000000\nY座標値 = 100.000000\n標高値   = "
                          "-0.500000\n\nRGB情報　無し\n反射強度無し"),
              second.text);
    ASSERT_EQ(2u, during.size());
    EXPECT_GT(Changed(before, during[0], 50, 40, 6), 8) << "the mark is on the screen while the box is up";
    EXPECT_EQ(0, Changed(before, during[1], 50, 40, 6)) << "the first mark went when its box closed";
    EXPECT_GT(Changed(before, during[1], 120, 100, 6), 8);
    EXPECT_EQ(before, Settled()) << "no mark is left";
    ExpectToolEnded();
    (void)b;
}

TEST_F(Measure, PointInfoGroupsThousandsOfLargeCoordinatesAndIndices)
{
    FakeMessageBoxes boxes;
    std::vector<DXYZ> pts;
    for (int k = 0; k < 1300; ++k)
        pts.push_back(DXYZ{-5000.0 - k, 200.0 + k * 0.001, 0});
    pts.push_back(DXYZ{100, 75, -1234.5});  // index 1300
    AddLayer("big", pts);
    // A menu command starts with the plan view's left button not ending a wait.
    GLIB_ClearViewGroupFlag(1, MEAS_PLAN_GROUP);
    Run({Left(101, 75), Esc()});
    MEAS_PointInfo();
    EXPECT_EQ(0, GLIB_EndFlags[MEAS_PLAN_VIEW][1]) << "the left button is as it was";
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("点番号 = 1,300\n")) << boxes.Boxes()[0].text;
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("標高値   = -1,234.500000\n"));
    ExpectToolEnded();
}

TEST_F(Measure, PointInfoRefusesWithoutPointsOrWhenTheCloudsAreHidden)
{
    struct Case {
        const char* name;
        bool points, cloudsShown, layerShown;
        const char* caption;
        const char* text;
        int waits;
    };
    const Case cases[] = {
        {"no point registered", false, true, true, "警告", "単点は登録されていません\nこの機能は使用できません\n", 0},
        {"point clouds hidden", true, false, true, "処理不能", "点群が表示されていません\n表示属性をONにして下さい", 0},
        {"every layer hidden", true, true, false, "再操作依頼", "ピック点が特定出来ませんでした\n点の近くをピックしてみて下さい",
         2},
    };
    for (const Case& c : cases) {
        while (data.pointLayers.GetSize())
            DATA_RemovePointLayer(&data, 0);
        DATA_AddPointLayer(&data, "empty");
        if (c.points)
            AddLayer("a", {{10, 10, 0}}, c.layerShown);
        data.pointDisplay.shown = c.cloudsShown;
        FakeMessageBoxes boxes;
        if (c.waits)
            Run({Left(10, 10), Right()});
        else
            Run({});
        MEAS_PointInfo();
        ASSERT_EQ(1u, boxes.Count()) << c.name;
        EXPECT_EQ(c.caption, boxes.Boxes()[0].caption) << c.name;
        EXPECT_EQ(c.text, boxes.Boxes()[0].text) << c.name;
        EXPECT_EQ((size_t)c.waits, waits) << c.name;
        ExpectToolEnded();
    }
}

// ---- distance and slope ----

TEST_F(Measure, DistanceSnapsBothPicksToRegisteredPointsAndShowsTheirDifferences)
{
    FakeMessageBoxes boxes;
    AddLayer("hidden", {{31, 31, 50}}, false);
    AddLayer("a", {{30, 30, 11.0}, {90, 110, 5.0}});
    AddLayer("b", {{150, 30, 10.0}});
    std::vector<unsigned> before = Snapshot();
    std::vector<unsigned> during;
    boxes.onShow = [&](const BoxRecord&) { during = Snapshot(); };
    // The picks are a few pixels off the points; the second pair is cancelled at its end point.
    Run({Left(33, 32), Left(146, 27), Left(88, 108), Esc()});
    double widthBefore = GLIB_Attr.lineWidth;
    MEAS_Distance();

    ASSERT_EQ(1u, boxes.Count());
    const BoxRecord r = boxes.Boxes()[0];
    EXPECT_EQ("距離・斜度の確認", r.caption);
    // Snapped: (30, 30, 11) to (150, 30, 10): 120 m level distance, 1 m down.
    double h = 120.0, slant = std::sqrt(120.0 * 120.0 + 1.0);
    std::string want = "点始   X : 30.000,   Y : 30.000,   Z : 11.000\n点終   X : 150.000,   Y : 30.000,   Z : 10.000\n\n"
                       "ΔX = 120.000 m,     ΔY = 0.000 m,     ΔZ = 1.000 m\n\n距離:  水平 = " +
                       Separated(h, 3) + " m,     斜め = " + Separated(slant, 3) + " m\n" +
                       SlopeReference(atan2(1.0, h) * 180.0 / M_PI);
    EXPECT_EQ(want, r.text);
    ASSERT_FALSE(during.empty());
    EXPECT_GT(Changed(before, during, 30, 30, 5), 8) << "a mark at the snapped start";
    EXPECT_GT(Changed(before, during, 150, 30, 5), 8) << "a mark at the snapped end";
    EXPECT_GT(Changed(before, during, 90, 30, 1), 0) << "the line between them";
    EXPECT_EQ(before, Settled()) << "marks, line and rubber band are gone";
    EXPECT_EQ(widthBefore, GLIB_Attr.lineWidth) << "the line width is put back";
    ExpectToolEnded();
}

TEST_F(Measure, DistanceEndsAtOnceOnEscOrTheRightButtonAtTheFirstPick)
{
    AddLayer("a", {{30, 30, 11.0}});
    for (bool esc : {true, false}) {
        FakeMessageBoxes boxes;
        Run({esc ? Esc() : Right()});
        MEAS_Distance();
        EXPECT_EQ(0u, boxes.Count());
        ExpectToolEnded();
    }
}

// ---- point entry ----

TEST_F(Measure, EntryTakesPointsBackWithEscAndEndsWithTheRightButton)
{
    std::vector<unsigned> before = Snapshot();
    // Esc right after the first point empties the entry; Esc after the third takes it back; an
    // unregistered key changes nothing.
    // A key the loop does not take ends no wait: it goes with the next click.
    Step keyThenClick = Key(VK_F5);
    keyThenClick.messages.push_back(Left(60, 140).messages[0]);
    Run({Left(10, 10), Esc(), Left(20, 20), Left(120, 20), keyThenClick, Esc(), Left(120, 100), Right()});
    double *X = nullptr, *Y = nullptr;
    short n = -1;
    int r = MEAS_EnterPoints(&X, &Y, &n, "求積範囲周囲点を順次ﾋﾟｯｸして下さい。");
    EXPECT_NE(0, r);
    ASSERT_EQ(3, n);
    const double wx[3] = {20, 120, 120}, wy[3] = {20, 20, 100};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(wx[k], X[k]) << k;
        EXPECT_DOUBLE_EQ(wy[k], Y[k]) << k;
    }
    // The arrays are shrunk to the points entered.
    EXPECT_GE(GlobalSize((HGLOBAL)X), sizeof(double) * 3);
    EXPECT_LT(GlobalSize((HGLOBAL)X), (SIZE_T)4096);
    MEM_Free(X);
    MEM_Free(Y);
    EXPECT_EQ(before, Settled()) << "the entry's lines are gone";
    EXPECT_EQ(0, GLIB_EndFlags[MEAS_PLAN_VIEW][2]) << "the right-button flag is cleared again";
    EXPECT_EQ(1, GLIB_EndFlags[MEAS_PLAN_VIEW][1]) << "the left-button flag stays as it was";
    ExpectToolEnded();
}

TEST_F(Measure, EntryDrawsEachLineAndTakesBackOnlyTheLastOne)
{
    std::vector<unsigned> before = Snapshot();
    // Snapshots at the start of the waits: after the second point, after the third, after Esc.
    Run({Left(20, 20), Left(180, 20), Left(180, 130), Esc(), Right()});
    snapshotEachWait = true;
    double *X, *Y;
    short n;
    MEAS_EnterPoints(&X, &Y, &n, "");
    MEM_Free(X);
    MEM_Free(Y);
    ASSERT_EQ(2, n);
    ASSERT_EQ(5u, snapshots.size());
    EXPECT_GT(Changed(before, snapshots[2], 100, 20, 1), 0) << "the first line is drawn";
    EXPECT_GT(Changed(before, snapshots[3], 180, 75, 1), 0) << "the second line is drawn";
    EXPECT_EQ(0, Changed(before, snapshots[4], 180, 75, 1)) << "Esc took the second line back";
    EXPECT_GT(Changed(before, snapshots[4], 100, 20, 1), 0) << "the first line stays";
    EXPECT_EQ(before, Settled());
    ExpectToolEnded();
}

TEST_F(Measure, TheFiveHundredTwelfthPointEndsTheEntryByItself)
{
    std::vector<Step> steps;
    for (int k = 0; k < 520; ++k)
        steps.push_back(Left(10 + (k % 180), 10 + (k / 180) * 40));
    Run(steps);
    script.resize(MEAS_ENTRY_LIMIT);  // the tool must not wait for a 513th point
    double *X, *Y;
    short n;
    MEAS_EnterPoints(&X, &Y, &n, "");
    EXPECT_EQ(512, n);
    EXPECT_DOUBLE_EQ(10 + (511 % 180), X[511]);
    EXPECT_DOUBLE_EQ(10 + (511 / 180) * 40, Y[511]);
    MEM_Free(X);
    MEM_Free(Y);
    ExpectToolEnded();
}

// ---- area ----

TEST_F(Measure, AreaOfPickedPerimetersInEitherDirection)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;
        double area;  // by hand
        std::pair<int, int> probe;  // a pixel on the closing edge (or another edge)
    };
    const Case cases[] = {
        {"right triangle 3-4 times 10", {{10, 10}, {40, 10}, {10, 50}}, 600.0, {10, 30}},
        {"the same clockwise", {{10, 10}, {10, 50}, {40, 10}}, 600.0, {25, 10}},
        {"concave L", {{10, 10}, {110, 10}, {110, 40}, {40, 40}, {40, 140}, {10, 140}}, 100 * 30 + 30 * 100.0, {10, 75}},
        {"square with a repeated corner", {{20, 20}, {70, 20}, {70, 20}, {70, 70}, {20, 70}}, 2500.0, {20, 45}},
        // Back along the first edge: it touches itself without crossing; only the triangle
        // encloses ground.
        {"back along the first edge", {{10, 10}, {100, 10}, {100, 60}, {50, 10}}, 1250.0, {75, 35}},
    };
    for (const Case& c : cases) {
        FakeMessageBoxes boxes;
        std::vector<unsigned> before = Snapshot(), during;
        boxes.onShow = [&](const BoxRecord&) { during = Snapshot(); };
        std::vector<Step> steps;
        for (auto& p : c.points)
            steps.push_back(Left(p.first, p.second));
        steps.push_back(Right());
        steps.push_back(Right());  // the next entry gives nothing: the command ends
        Run(steps);
        MEAS_Area();
        ASSERT_EQ(1u, boxes.Count()) << c.name;
        EXPECT_EQ("求積結果", boxes.Boxes()[0].caption) << c.name;
        EXPECT_EQ((UINT)0x2040, boxes.Boxes()[0].type);
        char want[64];
        snprintf(want, sizeof want, "面積 = %.3f\n", c.area);
        EXPECT_EQ(want, boxes.Boxes()[0].text) << c.name;
        // The perimeter is drawn while the result is up.
        EXPECT_GT(Changed(before, during, c.probe.first, c.probe.second, 1), 0) << c.name;
        EXPECT_EQ(before, Settled()) << c.name;
        ExpectToolEnded();
    }
    // The text of the example in whole metres: legs 3 and 4 make 6.000.
    FakeMessageBoxes boxes;
    GLIB_SetWindow(MEAS_PLAN_VIEW, 0, 0, (kWidth - 1) / 10.0, (kHeight - 1) / 10.0);
    Run({Left(10, 10), Left(40, 10), Left(40, 50), Right(), Right()});
    MEAS_Area();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("面積 = 6.000\n", boxes.Boxes()[0].text);
}

TEST_F(Measure, AreaRefusesTooFewPointsAndCrossingPerimeters)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;
        const char* caption;
        const char* text;
        bool again;  // the entry starts again after the message
    };
    const Case cases[] = {
        {"one point", {{10, 10}}, "警告", "周囲点数が不足です", false},
        {"two points", {{10, 10}, {90, 90}}, "警告", "周囲点数が不足です", false},
        {"bow tie", {{10, 10}, {90, 90}, {90, 10}, {10, 90}}, "エラー", "周囲が交差します\nもう一度入力して下さい", true},
        {"three points on a line", {{10, 10}, {50, 50}, {90, 90}}, "エラー", "周囲が交差します\nもう一度入力して下さい",
         true},
    };
    for (const Case& c : cases) {
        FakeMessageBoxes boxes;
        std::vector<Step> steps;
        for (auto& p : c.points)
            steps.push_back(Left(p.first, p.second));
        steps.push_back(Right());
        if (c.again)
            steps.push_back(Esc());  // Esc at the first point of the new entry ends the command
        Run(steps);
        std::vector<unsigned> before = Snapshot();
        MEAS_Area();
        ASSERT_EQ(1u, boxes.Count()) << c.name;
        EXPECT_EQ(c.caption, boxes.Boxes()[0].caption) << c.name;
        EXPECT_EQ(c.text, boxes.Boxes()[0].text) << c.name;
        EXPECT_EQ((UINT)0x2030, boxes.Boxes()[0].type) << c.name;
        EXPECT_EQ(before, Settled()) << c.name;
        ExpectToolEnded();
    }
}

}  // namespace
