// What the plan view shows, read from its pixels in the real program: a design surface's outline
// around its own vertices loaded as points, the point cloud after the commands that redraw the
// plan, a PTX scan without colours, the width of the centre line at two zooms and the middle
// button's scrolling. Every place on the screen is computed here from the files' own coordinates
// and the world window of the view.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "survey3d_geometry/align_reference.h"
#include "construct_align/control_file.h"
#include "plan_journey.h"
#include "support/landxml_files.h"
#include "support/scratch_files.h"
#include "ui/dlg_base.h"

namespace {

const COLORREF kMagenta = RGB(255, 0, 255), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);

struct PLAN_POINT {
    double x, y, z;  // x east, y north
};

// X,Y,Z,I,R,G,B lines (the import dialog's first format) of points of one colour.
std::string TextPoints(const std::vector<PLAN_POINT>& points, COLORREF c)
{
    std::string s;
    char line[160];
    for (const PLAN_POINT& p : points) {
        snprintf(line, sizeof line, "%.3f,%.3f,%.3f,100,%d,%d,%d\r\n", p.x, p.y, p.z, GetRValue(c), GetGValue(c),
                 GetBValue(c));
        s += line;
    }
    return s;
}

// A square grid of n x n points from (x0, y0) at the spacing.
std::vector<PLAN_POINT> Grid(double x0, double y0, double spacing, int n)
{
    std::vector<PLAN_POINT> g;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            g.push_back({x0 + i * spacing, y0 + j * spacing, 10});
    return g;
}

// Distance of the pixel p from the segment a-b (pixels).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool Near(COLORREF p, COLORREF c, int tolerance = 40)
{
    return abs(GetRValue(p) - GetRValue(c)) <= tolerance && abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
           abs(GetBValue(p) - GetBValue(c)) <= tolerance;
}

class PlanView : public PlanJourney {
protected:
    PlanView() : PlanJourney("plan_view_left_open") {}

    // How many of the points have a pixel of the colour within 2 pixels of their place.
    int PointsShown(const std::vector<COLORREF>& pixels, const WORLD& w, const std::vector<PLAN_POINT>& points,
                    COLORREF c)
    {
        int n = 0;
        for (const PLAN_POINT& p : points) {
            double px, py;
            ToPixel(w, p.x, p.y, &px, &py);
            n += ColourNear(pixels, PlanWidth(), px, py, 2, c) > 0 ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(PlanView, ADesignSurfaceOutlineLiesAroundItsOwnVerticesLoadedAsPoints)
{
    // A pentagon of five triangles about an inner vertex, east 5000 and north 3000 apart so that
    // an outline drawn with the axes swapped lands far from the points.
    const double e0 = 5000, n0 = 3000;
    const std::vector<PLAN_POINT> vertices = {{e0, n0, 10},           {e0 + 120, n0 + 10, 11}, {e0 + 100, n0 + 70, 12},
                                              {e0 + 30, n0 + 90, 11}, {e0 - 10, n0 + 40, 10},  {e0 + 50, n0 + 40, 13}};
    std::vector<std::array<double, 3>> landxml;  // northing, easting, height as LandXML lists them
    for (const PLAN_POINT& p : vertices)
        landxml.push_back({p.y, p.x, p.z});
    WriteText(File("design.xml"), LandXmlSurface("plan", landxml, {{1, 2, 6}, {2, 3, 6}, {3, 4, 6}, {4, 5, 6}, {5, 1, 6}}));
    // The vertices and the triangles' centroids as points.
    std::vector<PLAN_POINT> points = vertices, inner = {vertices[5]};
    for (int k = 0; k < 5; ++k) {
        const PLAN_POINT &a = vertices[k], &b = vertices[(k + 1) % 5], &c = vertices[5];
        PLAN_POINT g = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 10};
        points.push_back(g);
        inner.push_back(g);
    }
    WriteText(File("vertices.txt"), TextPoints(points, kMagenta));
    ImportPoints(File("vertices.txt"));

    ASSERT_NO_FATAL_FAILURE(ChooseSurface(File("design.xml")));
    ASSERT_TRUE(Toggle3DView(true)) << "registering a design opens the 3D view";
    ASSERT_TRUE(CommandEnded());
    ASSERT_TRUE(Toggle3DView(false)) << "closed again: it would cover the plan view";
    ASSERT_TRUE(CommandEnded());

    // The design's outline switched on in the surface conditions.
    HWND dialog = ClickRowForDialog(v, Menu(), kSurfaceConditionsRow, "登録面の表示条件設定");
    ASSERT_TRUE(dialog != NULL);
    HWND table = FindWindowExA(dialog, NULL, "#32770", NULL);
    ASSERT_TRUE(table != NULL);
    SendMessageA(GetDlgItem(table, (int)DLG_PackId(0, 5)), BM_CLICK, 0, 0);
    HWND update = ChildWithText(dialog, "更　新");
    ASSERT_TRUE(update != NULL);
    PressButton(dialog, GetDlgCtrlID(update));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(CommandEnded());

    WORLD w;
    ASSERT_TRUE(ViewAll(&w));
    const std::vector<COLORREF> shown = Pixels();
    const int width = PlanWidth(), height = (int)(shown.size() / width);
    double vx[5], vy[5];
    for (int k = 0; k < 5; ++k)
        ToPixel(w, vertices[k].x, vertices[k].y, &vx[k], &vy[k]);
    // The outline is 2 mm wide on the screen: its pixels lie within half of that (and a pixel)
    // of the pentagon's edges, and it passes through each outer vertex.
    const double pxPerMm = GetDeviceCaps(GetDC(NULL), LOGPIXELSX) / 25.4, tolerance = pxPerMm + 2;
    int red = 0, stray = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            if (!Near(shown[(size_t)py * width + px], kRed))
                continue;
            ++red;
            double best = 1e9;
            for (int k = 0; k < 5; ++k)
                best = std::min(best, SegmentDistance(px, py, vx[k], vy[k], vx[(k + 1) % 5], vy[(k + 1) % 5]));
            stray += best > tolerance ? 1 : 0;
        }
    EXPECT_GT(red, 200) << "the outline is drawn";
    EXPECT_LE(stray, red / 100) << "the outline lies on the pentagon of the design's vertices";
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(ColourNear(shown, width, vx[k], vy[k], 2, kRed), 0) << "through vertex " << k;
    // The inner points are seen inside it: red on both sides of each along its row.
    for (const PLAN_POINT& p : inner) {
        double px, py;
        ToPixel(w, p.x, p.y, &px, &py);
        EXPECT_GT(ColourNear(shown, width, px, py, 2, kMagenta), 0) << "the point at " << p.x << " " << p.y;
        bool left = false, right = false;
        const int row = (int)lround(py);
        for (int x = 0; x < width && row >= 0 && row < height; ++x)
            if (Near(shown[(size_t)row * width + x], kRed))
                (x < px ? left : right) = true;
        EXPECT_TRUE(left && right) << "the outline encloses the point at " << p.x << " " << p.y;
    }
    Exit();
}

TEST_F(PlanView, ThePointCloudStaysDrawnAfterTheCommandsThatRedrawThePlan)
{
    // A dense cloud east of the centre line's start (plan x 2200 .. 2250, y 1000 .. 1050),
    // in a colour the plan's other drawings do not use.
    const COLORREF kSky = RGB(0, 128, 255);
    const std::vector<PLAN_POINT> cloud = Grid(2200, 1000, 0.5, 101);
    WriteText(File("cloud.txt"), TextPoints(cloud, kSky));
    ImportPoints(File("cloud.txt"));
    WriteText(File("site.xml"), ctrl::ControlDocument("JGD2011", "9"));
    // At the zooms the commands choose (the view about 1.2 km wide) the cloud covers a square
    // of some 40 x 40 pixels, thinned to a few hundred drawn points.
    auto seen = [&](const char* after) {
        EXPECT_GE(CountColour(Pixels(), kSky, 40), 200) << "the cloud is drawn after " << after;
    };
    seen("点群 登録");

    RegisterControlData(File("site.xml"));
    seen("管理断面 登録");

    // ﾃﾞｰﾀの保存, then 管理断面 削除 of the group.
    const std::string path = File("state.rvd");
    ASSERT_TRUE(ClickRowForDialog(v, Menu(), kSaveRow, "出力ファイル選択") != NULL)
        << "the save command asks for the file";
    ASSERT_TRUE(ChooseFile(v, "出力ファイル選択", path));
    ASSERT_TRUE(CommandEnded());

    HWND dialog = ClickRowForDialog(v, Menu(), kControlDeleteRow, "＜ 削除する計画Dataレイヤを選択 ＞");
    ASSERT_TRUE(dialog != NULL) << "the deletion dialog opens";
    PressButton(dialog, DLG_PackId(1, 0));
    HWND confirm = v.WaitBox("確認");
    ASSERT_TRUE(confirm != NULL) << "the deletion asks first";
    v.Answer(confirm, IDYES);
    ASSERT_TRUE(CommandEnded());
    if (GLWindow()) {
        ASSERT_TRUE(Toggle3DView(false));
    }
    seen("管理断面 削除");

    // ﾃﾞｰﾀの復元 of the saved state (it opens the 3D view, closed again: it covers the plan).
    const bool chooser = ClickRowForDialog(v, Menu(), kRestoreRow, "登録する保存ファイルの選択") != NULL;
    ASSERT_TRUE(chooser) << "the restore command asks for the file";
    ASSERT_TRUE(ChooseFile(v, "登録する保存ファイルの選択", path));
    // The menu was scrolled down to its row: back to the top.
    ASSERT_TRUE(WaitFor([&] { return v.AnyBox() == NULL; }));
    SendMessageA(Menu(), WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(CommandEnded());
    if (WaitFor([&] { return GLWindow() != NULL; }, 5000)) {
        ASSERT_TRUE(Toggle3DView(false));
    }
    ASSERT_TRUE(CommandEnded());
    seen("ﾃﾞｰﾀの復元");
    Exit();
}

TEST_F(PlanView, APtxScanWithoutColoursIsSeenOnTheWhitePlan)
{
    // One scan of 5 x 5 returns in scanner coordinates, shifted by the matrix to east 3000,
    // north 4000; each line holds X Y Z and the intensity only.
    const std::vector<PLAN_POINT> points = Grid(3000, 4000, 20, 5);
    std::string s = "25\r\n1\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n";
    s += "1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n3000 4000 0 1\r\n";
    char line[128];
    for (const PLAN_POINT& p : points) {
        snprintf(line, sizeof line, "%.3f %.3f %.3f 0.5\r\n", p.x - 3000, p.y - 4000, p.z);
        s += line;
    }
    WriteText(File("scan.ptx"), s);
    ImportPoints(File("scan.ptx"));
    WORLD w;
    ASSERT_TRUE(ViewAll(&w));
    const std::vector<COLORREF> shown = Pixels();
    EXPECT_EQ((int)points.size(), PointsShown(shown, w, points, kBlack)) << "every return is drawn dark on white";
    Exit();
}

namespace {
// The width in pixels of the drawing of a colour along the segment a-b (pixels): its pixels
// within 15 pixels of the segment's middle part, per pixel of that part's length.
double DrawnWidth(const std::vector<COLORREF>& pixels, int width, double ax, double ay, double bx, double by,
                  COLORREF c)
{
    const double len = hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
    const int height = (int)(pixels.size() / width);
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double along = (x - ax) * ux + (y - ay) * uy, across = -(x - ax) * uy + (y - ay) * ux;
            if (along < 0.25 * len || along > 0.75 * len || fabs(across) > 15)
                continue;
            n += Near(pixels[(size_t)y * width + x], c, 8) ? 1 : 0;
        }
    return n / (0.5 * len);
}
}  // namespace

TEST_F(PlanView, TheCentreLineKeepsItsWidthOnTheScreenAtEveryZoom)
{
    WriteText(File("site.xml"), ctrl::ControlDocument("JGD2011", "9"));
    RegisterControlData(File("site.xml"));
    // The first straight of the centre line, from BP (X 1000, Y 2000) to the first curve's
    // start; plan x is Y (east), y is X (north).
    const std::vector<ref::Ip> ips = ctrl::Chain();
    const ref::Alignment reference = ref::Build(ips, ctrl::kStart);
    const double bx = ips[0].y, by = ips[0].x, ex = reference.keys[1].ka1y, ey = reference.keys[1].ka1x;
    const COLORREF kStraight = RGB(0xc8, 0x8c, 0x0a);
    // 0.5 mm on the screen.
    HDC screen = GetDC(NULL);
    const double expected = 0.5 * GetDeviceCaps(screen, LOGPIXELSX) / 25.4;
    ReleaseDC(NULL, screen);

    WORLD all, near_;
    ASSERT_TRUE(ViewAll(&all));
    double ax, ay, zx, zy;
    ToPixel(all, bx, by, &ax, &ay);
    ToPixel(all, ex, ey, &zx, &zy);
    const double wide = DrawnWidth(Pixels(), PlanWidth(), ax, ay, zx, zy, kStraight);
    // 拡大 to 40 m across about the middle of the straight: some 25 pixels a metre.
    const double mx = (bx + ex) / 2, my = (by + ey) / 2;
    ASSERT_TRUE(ZoomRange(all, mx, my, 20, &near_));
    ASSERT_LT(near_.x2 - near_.x1, 50) << "zoomed in";
    const double along = 15, len = hypot(ex - bx, ey - by);
    ToPixel(near_, mx - along * (ex - bx) / len, my - along * (ey - by) / len, &ax, &ay);
    ToPixel(near_, mx + along * (ex - bx) / len, my + along * (ey - by) / len, &zx, &zy);
    const double close = DrawnWidth(Pixels(), PlanWidth(), ax, ay, zx, zy, kStraight);
    EXPECT_NEAR(std::max(1.0, (double)lround(expected)), wide, 0.75) << "0.5 mm wide in the whole view";
    EXPECT_NEAR(wide, close, 0.75) << "and as wide zoomed in " << (all.x2 - all.x1) / (near_.x2 - near_.x1)
                                   << " times";
    Exit();
}

namespace {
// Centres of "+" crosses of black pixels some 20 pixels across in the picture: black arms of
// 8 pixels at least, no black between them.
int Crosses(const std::vector<COLORREF>& pixels, int width)
{
    const int height = (int)(pixels.size() / width);
    auto black = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && Near(pixels[(size_t)y * width + x], RGB(0, 0, 0), 60);
    };
    int n = 0;
    for (int y = 10; y < height - 10; ++y)
        for (int x = 10; x < width - 10; ++x) {
            bool cross = true;
            for (int k = -8; k <= 8 && cross; ++k)
                cross = black(x + k, y) && black(x, y + k);
            for (int k = 3; k <= 9 && cross; k += 3)
                cross = !black(x - k, y - k) && !black(x + k, y - k) && !black(x - k, y + k) && !black(x + k, y + k);
            n += cross ? 1 : 0;
        }
    return n;
}
}  // namespace

TEST_F(PlanView, MiddleButtonScrollingLeavesNoTrailOfCrosses)
{
    WriteText(File("site.xml"), ctrl::ControlDocument("JGD2011", "9"));
    RegisterControlData(File("site.xml"));
    WORLD all;
    ASSERT_TRUE(ViewAll(&all));
    HWND plan = PlanWindow();
    const int width = PlanWidth();
    RECT rc;
    GetClientRect(plan, &rc);
    POINT p = {rc.right * 7 / 8, rc.bottom / 2};
    ClientToScreen(plan, &p);
    SetCursorPos(p.x, p.y);
    const std::vector<COLORREF> before = Pixels();
    ASSERT_EQ(0, Crosses(before, width));
    WaitIdle();
    PostMessageA(plan, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(rc.right * 7 / 8, rc.bottom / 2));
    PostMessageA(plan, WM_MBUTTONUP, 0, MAKELPARAM(rc.right * 7 / 8, rc.bottom / 2));
    // While the view scrolls toward the cursor: the cross marks the centre at most once.
    std::vector<COLORREF> last = before;
    int changes = 0, most = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::vector<COLORREF> now = WindowPixels(plan);
            if (now != last) {
                ++changes;
                int c = Crosses(now, width);
                most = std::max(most, c);
                last = now;
            }
            return changes >= 6;
        },
        20000))
        << "the picture moves";
    EXPECT_LE(most, 1) << "one cross at the centre, none left behind";
    // A second press ends the scrolling; the picture is drawn again without a cross.
    WaitIdle();
    PostMessageA(plan, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(rc.right * 7 / 8, rc.bottom / 2));
    PostMessageA(plan, WM_MBUTTONUP, 0, MAKELPARAM(rc.right * 7 / 8, rc.bottom / 2));
    WORLD scrolled;
    ASSERT_TRUE(WorldSince(0, &scrolled) && WaitFor([&] {
        WORLD now;
        return WorldSince(0, &now) && now.x1 != all.x1;
    })) << "the scrolled window is stored";
    ASSERT_TRUE(CommandEnded());
    EXPECT_EQ(0, Crosses(Pixels(), width)) << "no cross after the scrolling";
    Exit();
}
