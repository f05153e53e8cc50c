// The measuring commands as a user runs them in the real program: a small point cloud imported,
// the whole extent shown, 点の情報 and 計測 > 距 離 / 面 積 pressed on the menu, points picked
// on the plan view at the screen positions of known points (computed from the world window
// that the program writes to its debug trace), the result boxes read, the marks looked for on
// the screen while a result is up and gone afterwards, and Esc or the right button ending each
// tool with the menu usable again.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "plan_journey.h"
#include "support/las_builder.h"
#include "support/scratch_files.h"

namespace {
// A LAS 1.2 file of point format 2 (white points), scale 0.001.
std::string LasFile(const std::vector<std::array<double, 3>>& points)
{
    std::vector<LAS_POINT> las;
    for (const auto& p : points)
        las.push_back({p[0], p[1], p[2], 0, 65535, 65535, 65535});
    return LAS_File(las);
}

// The corners of a 30 x 40 m rectangle with their heights, and a point in its middle.
const std::vector<std::array<double, 3>> kCloud = {
    {100.0, 200.0, 10.0}, {130.0, 240.0, 9.0}, {100.0, 240.0, 12.5}, {130.0, 200.0, 8.0}, {115.0, 220.0, 11.0}};

// A number with 3 decimals and thousands separators, built by hand.
std::string Fixed3(double v)
{
    char raw[64];
    snprintf(raw, sizeof raw, "%.3f", fabs(v));
    std::string s(raw), whole = s.substr(0, s.find('.')), out;
    for (size_t k = 0; k < whole.size(); ++k) {
        if (k && (whole.size() - k) % 3 == 0)
            out += ',';
        out += whole[k];
    }
    return (v < 0 ? "-" : "") + out + s.substr(s.find('.'));
}

class MeasureJourney : public PlanJourney {
protected:
    MeasureJourney() : PlanJourney("measure_left_open") {}
    size_t seen = 0;
    WORLD world = {};

    // The box of the caption; when it does not come, what is open instead is reported.
    HWND Box(const std::string& caption)
    {
        HWND b = v.WaitBox(caption);
        if (!b) {
            HWND other = v.AnyBox();
            ADD_FAILURE() << "no box " << caption << "; open: "
                          << (other ? WindowTitle(other) + ": " + v.BoxText(other) : std::string("none"));
            SaveArtefact("measure_no_box");
        }
        return b;
    }
    // The newest world window of window 1 traced since the last one taken.
    bool NextWorld(WORLD* w, unsigned timeoutMs = 8000)
    {
        return WaitFor(
            [&] {
                const std::string t = Trace();
                if (!LastWorld(t, seen, 5, w))
                    return false;
                seen = t.size();
                return true;
            },
            timeoutMs);
    }

    void Import()
    {
        WriteText(File("corners.las"), LasFile(kCloud));
        ImportPoints(File("corners.las"));
    }
    // 全体 on the bar with a pick in the plan view: the world window of the whole extent.
    void ShowAll()
    {
        seen = Trace().size();
        WaitIdle();
        HWND button = GetDlgItem(bar, kViewAll);
        ClickAtCentre(button);
        WaitIdle();
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        PickPixel(rc.right / 2, rc.bottom / 2);
        ASSERT_TRUE(NextWorld(&world)) << "全体 writes the window of the whole extent";
        Esc();
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(button) != 0; }));
        WaitIdle();
    }
    // Client pixel of the plan view under a world point: the world window spans the client
    // area from the centre of its first pixel to the centre of its last.
    POINT PixelOf(double x, double y)
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        POINT p;
        p.x = (LONG)lround((x - world.x1) * (rc.right - 1) / (world.x2 - world.x1));
        p.y = (LONG)lround((world.y2 - y) * (rc.bottom - 1) / (world.y2 - world.y1));
        return p;
    }
    // The world point the program sees for a client pixel.
    void WorldOf(POINT p, double* x, double* y)
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        *x = world.x1 + p.x * (world.x2 - world.x1) / (rc.right - 1);
        *y = world.y2 - p.y * (world.y2 - world.y1) / (rc.bottom - 1);
    }
    double WorldPerPixel()
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        return (world.x2 - world.x1) / rc.right;
    }
    // A pick at a client pixel of the plan view, taken up before the next step.
    void PickPixel(int x, int y, bool right = false)
    {
        Pick(x, y, right);
        WaitIdle();
    }
    // A pick a couple of pixels off the world point (the tools snap to it).
    POINT PickNear(double x, double y, int dx = 2, int dy = -1)
    {
        POINT p = PixelOf(x, y);
        p.x += dx;
        p.y += dy;
        PickPixel(p.x, p.y);
        return p;
    }
    // Esc on the plan view, where the measuring tools take it.
    void Esc()
    {
        WaitIdle();
        PostMessageA(PlanWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(PlanWindow(), WM_KEYUP, VK_ESCAPE, 0);
        WaitIdle();
    }
    HWND MeasureMenu()
    {
        std::vector<HWND> m = MenuWindows(main);
        if (m.size() >= 2)
            return m[1];
        for (int attempt = 0; attempt < 4; ++attempt) {
            ClickRow(Menu(), kMeasureRow);
            if (HWND sub = WaitSubmenu(3000))
                return sub;
        }
        return NULL;
    }
    // The plan view's pixels; with park, the mouse is moved to a corner first, so that the
    // graphics cursor lies at the same place in every parked picture.
    std::vector<COLORREF> Picture(bool park = true)
    {
        if (park) {
            WaitIdle();
            PostMessageA(PlanWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        }
        // Until the drawing (and the graphics cursor) has come to rest.
        return SteadyPixels(PlanWindow(), 15000, 400);
    }
    // Pixels within r of p that differ between two pictures of the plan view.
    int Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, POINT p, int r)
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        if (a.size() != b.size() || a.size() != (size_t)rc.right * rc.bottom)
            return -1;
        int n = 0;
        for (int y = p.y - r; y <= p.y + r; ++y)
            for (int x = p.x - r; x <= p.x + r; ++x)
                if (x >= 0 && y >= 0 && x < rc.right && y < rc.bottom &&
                    a[(size_t)y * rc.right + x] != b[(size_t)y * rc.right + x])
                    ++n;
        return n;
    }
    // The diagonal cross of a mark at p (within a pixel or two): its four arms changed, which
    // the graphics cursor at the pick beside it, drawing no diagonals, does not do.
    bool MarkAt(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, POINT p)
    {
        for (int ox = -2; ox <= 2; ++ox)
            for (int oy = -2; oy <= 2; ++oy) {
                int arms = 0;
                for (int dx : {-3, 3})
                    for (int dy : {-3, 3})
                        arms += Changed(a, b, POINT{p.x + ox + dx, p.y + oy + dy}, 0) > 0;
                if (arms == 4)
                    return true;
            }
        return false;
    }
    // Whether the client pixel of the plan view lies under a window (the result box).
    bool Covered(HWND box, POINT p)
    {
        RECT r;
        GetWindowRect(box, &r);
        POINT s = p;
        ClientToScreen(PlanWindow(), &s);
        return PtInRect(&r, s) != 0;
    }
};

}  // namespace

TEST_F(MeasureJourney, PointInformationDistanceAndAreaOnThePlanView)
{
    Import();
    ShowAll();
    const std::vector<COLORREF> before = Picture();

    // 点の情報: a pick beside the first corner shows its data and marks it.
    ASSERT_TRUE(StartTool(Menu(), kPointInfoRow)) << "点の情報 locks the menu while it waits for a pick";
    POINT a = PixelOf(100.0, 200.0);
    PickNear(100.0, 200.0);
    HWND info = Box("単点情報");
    ASSERT_TRUE(info != NULL) << "the point's data";
    std::string text = v.BoxText(info);
    EXPECT_NE(std::string::npos, text.find("点番号 = 0\n")) << text;
    EXPECT_NE(std::string::npos, text.find("X座標値 = 100.000000\nY座標値 = 200.000000\n標高値   = 10.000000\n")) << text;
    EXPECT_NE(std::string::npos, text.find("R=255, G=255, B=255\n")) << text;
    EXPECT_NE(std::string::npos, text.find("反射強度 = ")) << text;
    std::vector<COLORREF> marked = Picture(false);
    SaveArtefact("measure_point_info");
    if (!Covered(info, a))
        EXPECT_TRUE(MarkAt(before, marked, a)) << "the mark at the point";
    v.Answer(info, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !v.AnyBox(); }));
    EXPECT_TRUE(Locked()) << "the tool waits for the next pick";
    // The middle point, then Esc ends the tool.
    PickNear(115.0, 220.0, -2, 2);
    info = Box("単点情報");
    ASSERT_TRUE(info != NULL);
    EXPECT_NE(std::string::npos, v.BoxText(info).find("X座標値 = 115.000000\nY座標値 = 220.000000\n標高値   = 11.000000\n"))
        << v.BoxText(info);
    v.Answer(info, IDOK);
    Esc();
    ASSERT_TRUE(CommandEnded()) << "Esc ends 点の情報";
    EXPECT_EQ(0, Changed(before, Picture(), a, 6)) << "the mark is gone";

    // 計測 > 距 離: two picks beside two corners, snapped to them.
    HWND sub = MeasureMenu();
    ASSERT_TRUE(sub != NULL) << "the 計測 submenu";
    ASSERT_TRUE(StartTool([&] { return MeasureMenu(); }, kDistanceRow)) << "距 離 locks the menu";
    POINT s = PixelOf(100.0, 200.0), e = PixelOf(130.0, 240.0);
    PickNear(100.0, 200.0);
    PickNear(130.0, 240.0, -2, 2);
    HWND result = Box("距離・斜度の確認");
    ASSERT_TRUE(result != NULL) << "the distance result";
    text = v.BoxText(result);
    // Corners (100, 200, 10) and (130, 240, 9): 30, 40 and 1 apart; 50 m level, falling.
    std::string want = "点始   X : 100.000,   Y : 200.000,   Z : 10.000\n点終   X : 130.000,   Y : 240.000,   Z : 9.000\n\n"
                       "ΔX = 30.000 m,     ΔY = 40.000 m,     ΔZ = 1.000 m\n\n距離:  水平 = 50.000 m,     斜め = " +
                       Fixed3(std::sqrt(2501.0)) + " m\n";
    long long sec = llround(atan2(1.0, 50.0) * 180.0 / M_PI * 3600.0);
    char slope[80];
    snprintf(slope, sizeof slope, "斜　　度 : ↓ %lld° %lld′ %lld″", sec / 3600, sec / 60 % 60, sec % 60);
    EXPECT_EQ(want + slope, text);
    marked = Picture(false);
    SaveArtefact("measure_distance");
    POINT mid = {(s.x + e.x) / 2, (s.y + e.y) / 2};
    if (!Covered(result, s))
        EXPECT_TRUE(MarkAt(before, marked, s)) << "the start mark";
    if (!Covered(result, e))
        EXPECT_TRUE(MarkAt(before, marked, e)) << "the end mark";
    if (!Covered(result, mid))
        EXPECT_GT(Changed(before, marked, mid, 2), 0) << "the line between them";
    v.Answer(result, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !v.AnyBox(); }));
    Esc();
    ASSERT_TRUE(CommandEnded()) << "Esc at the next start point ends 距 離";
    std::vector<COLORREF> after = Picture();
    EXPECT_EQ(0, Changed(before, after, s, 6) + Changed(before, after, e, 6) + Changed(before, after, mid, 2))
        << "marks and line are gone";

    // 計測 > 面 積: the four corners entered, the right button ends the perimeter.
    sub = MeasureMenu();
    ASSERT_TRUE(sub != NULL);
    ASSERT_TRUE(StartTool([&] { return MeasureMenu(); }, kAreaRow)) << "面 積 locks the menu";
    const double corners[4][2] = {{100, 200}, {130, 200}, {130, 240}, {100, 240}};
    std::vector<POINT> picked;
    for (auto& c : corners)
        picked.push_back(PickNear(c[0], c[1], 0, 0));
    // A stray point taken back with Esc.
    POINT stray = PickNear(115.0, 230.0, 3, 3);
    Esc();
    PickPixel(picked[0].x + 40, picked[0].y - 40, true);
    HWND area = Box("求積結果");
    ASSERT_TRUE(area != NULL) << "the area result";
    // The shoelace area of the world points under the picked pixels, against the 30 x 40 m.
    double X[4], Y[4], twice = 0;
    for (int k = 0; k < 4; ++k)
        WorldOf(picked[k], &X[k], &Y[k]);
    for (int k = 0; k < 4; ++k)
        twice += X[k] * Y[(k + 1) % 4] - X[(k + 1) % 4] * Y[k];
    double expected = fabs(twice) / 2, got = 0;
    text = v.BoxText(area);
    ASSERT_EQ(1, sscanf(text.c_str(), "面積 = %lf", &got)) << text;
    EXPECT_NEAR(expected, got, 140.0 * WorldPerPixel() + 0.001) << text;
    EXPECT_NEAR(1200.0, got, 140.0 * 2 * WorldPerPixel() + 0.001) << text;
    EXPECT_EQ('\n', text.back());
    marked = Picture(false);
    SaveArtefact("measure_area");
    POINT edge = {(picked[0].x + picked[1].x) / 2, (picked[0].y + picked[1].y) / 2};
    if (!Covered(area, edge))
        EXPECT_GT(Changed(before, marked, edge, 2), 0) << "the perimeter is drawn";
    v.Answer(area, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !v.AnyBox(); }));
    EXPECT_TRUE(Locked()) << "the area tool waits for the next perimeter";
    // The right button at the first point of the next perimeter ends the command.
    PickPixel(picked[0].x + 40, picked[0].y - 40, true);
    ASSERT_TRUE(CommandEnded()) << "an empty perimeter ends 面 積";
    after = Picture();
    EXPECT_EQ(0, Changed(before, after, edge, 2) + Changed(before, after, stray, 4)) << "the perimeter is gone";

    // The program goes on: the whole extent is shown again, and it exits when asked.
    ShowAll();
    Exit();
}

TEST_F(MeasureJourney, TooFewPerimeterPointsAreRefusedAndTheToolsEndAtTheFirstPick)
{
    Import();
    ShowAll();
    // Two points and the right button: too few.
    HWND sub = MeasureMenu();
    ASSERT_TRUE(sub != NULL);
    ASSERT_TRUE(StartTool([&] { return MeasureMenu(); }, kAreaRow));
    POINT p = PickNear(100.0, 200.0, 0, 0);
    PickNear(130.0, 240.0, 0, 0);
    PickPixel(p.x + 20, p.y - 20, true);
    HWND warn = Box("警告");
    ASSERT_TRUE(warn != NULL) << "two points are too few";
    EXPECT_EQ("周囲点数が不足です", v.BoxText(warn));
    v.Answer(warn, IDOK);
    ASSERT_TRUE(CommandEnded()) << "the refusal ends 面 積";

    // 距 離 and 点の情報 end at their first pick with the right button and with Esc.
    sub = MeasureMenu();
    ASSERT_TRUE(sub != NULL);
    ASSERT_TRUE(StartTool([&] { return MeasureMenu(); }, kDistanceRow));
    PickPixel(p.x, p.y, true);
    ASSERT_TRUE(CommandEnded()) << "the right button ends 距 離";
    ASSERT_TRUE(StartTool(Menu(), kPointInfoRow));
    Esc();
    ASSERT_TRUE(CommandEnded()) << "Esc ends 点の情報";
    Exit();
}
