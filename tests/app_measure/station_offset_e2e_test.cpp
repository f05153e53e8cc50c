// SPW計算 in the real program, as a user runs it: control data registered through the menu and the
// file chooser, the command's row pressed, picks beside the centre line posted to the plan window,
// the temporary marks read from the screen's pixels, Esc to end; then, zoomed in with the wheel,
// the station and offset label read from the screen's pixels: its glyphs where the label belongs,
// compared cell by cell with the text computed here from the straight of the control data,
// drawn with the same face into a memory DC.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "survey3d_geometry/element_chain.h"
#include "memory_picture.h"
#include "plan_journey.h"
#include "support/scratch_files.h"

namespace {

bool Differs(COLORREF a, COLORREF b) { return a != b; }

class StationOffsetJourney : public PlanJourney {
protected:
    StationOffsetJourney() : PlanJourney("station_offset_left_open") {}

    // A button of the bar, the picks of window 1 it asks for (retried until the command answers),
    // Esc: the world window it leaves in window 1.
    bool BarWorld(int id, const std::vector<POINT>& picks, WORLD* w)
    {
        HWND button = GetDlgItem(bar, id);
        bool found = false;
        for (int attempt = 0; attempt < 3 && !found; ++attempt) {
            const size_t from = Trace().size();
            WaitIdle();
            ClickAtCentre(button);
            for (const POINT& q : picks)
                Pick(q.x, q.y);
            found = WaitFor([&] { return FirstWorld(Trace(), from, 5, w); }, 4000);
            Esc();
            WaitFor([&] { return IsWindowEnabled(button) != 0; });
        }
        return found && WaitFor([&] { return IsWindowEnabled(button) != 0; });
    }
};

// Pixels that differ between two pictures inside the disc around (x, y); and those of them that
// are red.
void Changed(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, int width, double x, double y,
             double radius, int* changed, int* red)
{
    *changed = *red = 0;
    const int height = width > 0 ? (int)(after.size() / width) : 0;
    for (int py = (int)(y - radius); py <= (int)(y + radius); ++py)
        for (int px = (int)(x - radius); px <= (int)(x + radius); ++px) {
            if (px < 0 || py < 0 || px >= width || py >= height || (px - x) * (px - x) + (py - y) * (py - y) > radius * radius)
                continue;
            size_t k = (size_t)py * width + px;
            if (k >= before.size() || !Differs(before[k], after[k]))
                continue;
            ++*changed;
            COLORREF c = after[k];
            if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60)
                ++*red;
        }
}

// The ink of a text drawn as the plan draws a label: each character with the first device face
// in its cell (glyph height h and width 0.8 h pixels, cells 0.9 h apart from 0.1 h), horizontal,
// into a memory DC; per cell, the number of ink pixels.
std::vector<int> CellInk(const std::string& text, double h)
{
    const int n = (int)text.size(), chh = (int)lround(h), cw = (int)lround(0.8 * h);
    const int width = (int)(n * h) + 8, height = chh + 8;
    MemoryPicture picture(width, height);
    HDC dc = picture.Dc();
    HFONT font = CreateFontA(-chh, cw, 0, 0, 0, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (int k = 0; k < n; ++k) {
        const int x = 4 + (int)lround((0.1 + 0.9 * k) * h);
        TextOutA(dc, x, 4, &text[k], 1);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    const std::vector<COLORREF> pixels = picture.Pixels();
    std::vector<int> ink(n, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetRValue(pixels[(size_t)y * width + x]) < 128) {
                const int k = (int)floor((x - 4 - 0.05 * h) / (0.9 * h));
                if (k >= 0 && k < n)
                    ++ink[k];
            }
    return ink;
}

double Correlation(const std::vector<int>& a, const std::vector<int>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t k = 0; k < n; ++k)
        ma += a[k], mb += b[k];
    ma /= n, mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t k = 0; k < n; ++k) {
        ab += (a[k] - ma) * (b[k] - mb);
        aa += (a[k] - ma) * (a[k] - ma);
        bb += (b[k] - mb) * (b[k] - mb);
    }
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }

}  // namespace

TEST_F(StationOffsetJourney, PicksBesideTheCentreLineShowTheirStationAndOffsetUntilEsc)
{
    // Without control data the command says so.
    HWND none = ClickRowForBox(v, Menu(), kStationOffsetRow, "ｴﾗｰ");
    ASSERT_TRUE(none != NULL);
    EXPECT_EQ("中心線が登録されていません\n先に登録して下さい", v.BoxText(none));
    v.Answer(none, IDOK);
    ASSERT_TRUE(CommandEnded());

    const std::string file = v.folder + "\\site.xml";
    WriteText(file, ctrl::ControlDocument("JGD2011", "9"));
    RegisterControlData(file);
    WORLD w = {};
    ASSERT_TRUE(ViewAll(&w)) << "the whole extent in window 1";
    ASSERT_TRUE(CommandEnded());

    // The first straight of the centre line runs from BP (X 1000, Y 2000) at station 100 towards
    // the first IP; plan x is Y (east), y is X (north).
    const std::vector<ref::Ip> ips = ctrl::Chain();
    const double bx = ips[0].y, by = ips[0].x;
    const double len = hypot(ips[1].y - bx, ips[1].x - by), ux = (ips[1].y - bx) / len, uy = (ips[1].x - by) / len;
    const ref::Alignment reference = ref::Build(ips, ctrl::kStart);
    const double straight = hypot(reference.keys[1].ka1y - bx, reference.keys[1].ka1x - by);
    RECT rc;
    GetClientRect(PlanWindow(), &rc);
    const int width = rc.right;
    auto toPixel = [&](double x, double y, double* px, double* py) {
        *px = (x - w.x1) / (w.x2 - w.x1) * rc.right - 0.5;
        *py = (w.y2 - y) / (w.y2 - w.y1) * rc.bottom - 0.5;
    };

    const std::vector<COLORREF> before = Pixels();
    const size_t from = Trace().size();
    ClickRow(Menu(), kStationOffsetRow);
    ASSERT_TRUE(WaitFor([&] { return Locked(); }, 10000)) << "the command runs";

    // 100 m along the straight, 120 m to its left, then as far to its right: the same station
    // and the same offset, never negative.
    const double along = 100, offset = 120;
    ASSERT_LT(along, straight) << "the foot lies on the first straight";
    std::vector<COLORREF> shown[2];
    double pick[2][2], foot[2][2];
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const double s = side == 0 ? 1 : -1;
        double px, py;
        toPixel(bx + along * ux - s * offset * uy, by + along * uy + s * offset * ux, &px, &py);
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 5 && lines.size() <= (size_t)side; ++attempt) {
            Pick((int)lround(px), (int)lround(py));
            WaitFor([&] { return (lines = TraceLines(Trace(), from, "StationOffset ")).size() > (size_t)side; }, 3000);
        }
        ASSERT_GT(lines.size(), (size_t)side) << "the pick is answered";
        // The point the program took (its world position, from the pixel) and its foot on the
        // straight, computed here.
        double wx, wy;
        ASSERT_EQ(2, sscanf(lines[side].c_str(), "StationOffset %lf %lf", &wx, &wy));
        double cx, cy;
        toPixel(wx, wy, &cx, &cy);
        EXPECT_NEAR(px, cx, 1.0) << "the program's world point lies under the pick";
        const double t = (wx - bx) * ux + (wy - by) * uy;
        pick[side][0] = wx, pick[side][1] = wy;
        foot[side][0] = bx + t * ux, foot[side][1] = by + t * uy;

        // On the screen: red marks at the pick and at its foot and the label at the middle of the
        // line between them, drawn over the plan.
        shown[side] = Pixels();
        double fx, fy, mx, my;
        toPixel(foot[side][0], foot[side][1], &fx, &fy);
        toPixel((wx + foot[side][0]) / 2, (wy + foot[side][1]) / 2, &mx, &my);
        int changed, red;
        Changed(before, shown[side], width, cx, cy, 4, &changed, &red);
        EXPECT_GT(red, 0) << "the mark at the pick";
        Changed(before, shown[side], width, fx, fy, 4, &changed, &red);
        EXPECT_GT(changed, 0) << "the mark at the foot";
        Changed(before, shown[side], width, mx, my, 12, &changed, &red);
        EXPECT_GT(changed, 10) << "the label at the middle";
        if (side == 1) {
            // The first point's marks went when the second pick was answered.
            double qx, qy;
            toPixel(pick[0][0], pick[0][1], &qx, &qy);
            Changed(before, shown[1], width, qx, qy, 4, &changed, &red);
            EXPECT_EQ(0, changed) << "the marks of the first point are gone";
        }
    }

    // Esc ends the command and takes the marks away.
    Esc();
    ASSERT_TRUE(CommandEnded());
    const std::vector<COLORREF> after = Pixels();
    for (int side = 0; side < 2; ++side) {
        double cx, cy;
        int changed, red;
        toPixel(pick[side][0], pick[side][1], &cx, &cy);
        Changed(before, after, width, cx, cy, 6, &changed, &red);
        EXPECT_EQ(0, changed) << "no mark is left at pick " << side;
    }

    // 拡大 about the middle of a pick 100 m along the straight and 120 m to its left and its
    // foot, 70 m to either side: the label is large enough to read.
    const double px0 = bx + along * ux - offset * uy, py0 = by + along * uy + offset * ux;
    const double fx0 = bx + along * ux, fy0 = by + along * uy;
    {
        double mx, my, ex, ey;
        toPixel((px0 + fx0) / 2, (py0 + fy0) / 2, &mx, &my);
        toPixel((px0 + fx0) / 2 + 70, (py0 + fy0) / 2, &ex, &ey);
        const size_t mark = Trace().size();
        WaitIdle();
        HWND button = GetDlgItem(bar, kZoomRange);
        ClickAtCentre(button);
        Pick((int)lround(mx), (int)lround(my));
        Pick((int)lround(ex), (int)lround(ey));
        WORLD z = {};
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt) {
            Pick(rc.right / 2, rc.bottom / 2);
            found = WaitFor([&] { return FirstWorld(Trace(), mark, 5, &z); }, 2000);
        }
        ASSERT_TRUE(found) << "拡大 shows the range";
        Esc();
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(button) != 0; }));
        ASSERT_TRUE(CommandEnded());
        w = z;
    }
    ASSERT_LT(w.x2 - w.x1, 2 * offset) << "the pick and its foot both lie in the zoomed view";
    const std::vector<COLORREF> zoomed = Pixels();
    const size_t zoomFrom = Trace().size();
    ClickRow(Menu(), kStationOffsetRow);
    ASSERT_TRUE(WaitFor([&] { return Locked(); }, 10000)) << "the command runs";
    double ppx, ppy;
    toPixel(px0, py0, &ppx, &ppy);
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 5 && lines.empty(); ++attempt) {
        Pick((int)lround(ppx), (int)lround(ppy));
        WaitFor([&] { return !(lines = TraceLines(Trace(), zoomFrom, "StationOffset ")).empty(); }, 3000);
    }
    ASSERT_FALSE(lines.empty()) << "the pick is answered";
    // Where the program took the pick (the world point under the pixel); its station and offset
    // by the straight, and the label's layout by the rule of the labels: the height from the
    // offset's text, made smaller by tenths until the label is shorter than the offset.
    double wx, wy;
    ASSERT_EQ(2, sscanf(lines[0].c_str(), "StationOffset %lf %lf", &wx, &wy));
    const double t = (wx - bx) * ux + (wy - by) * uy, d = fabs((wx - bx) * uy - (wy - by) * ux);
    const double footX = bx + t * ux, footY = by + t * uy;
    char offsetText[64], expected[128];
    snprintf(offsetText, sizeof offsetText, "%.3f", d);
    snprintf(expected, sizeof expected, "SP=%.3f, W=%s", ctrl::kStart + t, offsetText);
    ASSERT_TRUE(d > 10 && d < 1000) << "the offset's text has the three-digit rule";
    const int digits = (int)strlen(offsetText);
    const double unit = pow(10.0, digits - 5);
    double h = (trunc(d / unit) + 1) * unit * 0.6 / digits;
    const int n = (int)strlen(expected);
    while (n * h >= d && h * 0.9 >= 1e-5)
        h *= 0.9;
    // The writing runs from the left end of the pick-foot line to the right one; the label
    // stands above the line when the pick is the left end, below it otherwise.
    const bool pickLeft = wx <= footX;
    const double bearing = pickLeft ? atan2(footY - wy, footX - wx) : atan2(wy - footY, wx - footX);
    const double side = pickLeft ? 1 : -1;
    const double scale = rc.right / (w.x2 - w.x1);  // pixels per metre
    const double hp = h * scale, labelWidth = n * h * scale;
    double mx, my;
    toPixel((wx + footX) / 2, (wy + footY) / 2, &mx, &my);
    const double ux_ = cos(bearing), uy_ = -sin(bearing);         // writing direction, pixels (y down)
    const double nx_ = -sin(bearing) * side, ny_ = -cos(bearing) * side;  // toward the label's side
    const std::vector<COLORREF> labelled = Pixels();
    std::vector<int> ink(n, 0);
    int inside = 0, outside = 0;
    const int height = (int)(labelled.size() / width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t k = (size_t)y * width + x;
            if (!Red(labelled[k]) || Red(zoomed[k]))
                continue;
            const double along_ = (x - mx) * ux_ + (y - my) * uy_, across = (x - mx) * nx_ + (y - my) * ny_;
            if (fabs(across) <= 1.5 || fabs(along_) > labelWidth / 2 + 3)
                continue;  // the line between the marks, or beyond the label's ends
            if (across > 0 && across <= hp + 3) {
                ++inside;
                const int cell = (int)floor((along_ + labelWidth / 2 - 0.05 * hp) / (0.9 * hp));
                if (cell >= 0 && cell < n)
                    ++ink[cell];
            } else if (across < 0 && across >= -hp - 3) {
                ++outside;
            }
        }
    const std::vector<int> drawn = CellInk(expected, hp);
    int referenceInk = 0;
    for (int c : drawn)
        referenceInk += c;
    EXPECT_GT(hp, 12) << "the label is drawn large enough to be read";
    EXPECT_GT(inside, referenceInk / 2) << "glyph pixels in the label's place, on its side of the line";
    EXPECT_LT(inside, referenceInk * 2);
    EXPECT_LT(outside, inside / 10) << "nothing of it on the other side";
    EXPECT_GT(Correlation(ink, drawn), 0.95) << "the cells hold the glyphs of " << expected;
    Esc();
    ASSERT_TRUE(CommandEnded());

    Exit();
}

namespace {

// The foot of a point on the reference line: the station where the point lies abeam (the
// tangent's projection changes sign there), found by halving; false when it lies beyond the ends.
bool ReferenceFoot(const chain::Alignment& r, double px, double py, double* station)
{
    auto along = [&](double s) {
        double x, y, h;
        r.PointAt(s, &x, &y, &h);
        return (px - x) * std::cos(h) + (py - y) * std::sin(h);
    };
    double lo = r.start, hi = r.End();
    if (along(lo) < 0 || along(hi) > 0)
        return false;
    for (int k = 0; k < 100 && hi - lo > 1e-9; ++k) {
        const double m = 0.5 * (lo + hi);
        (along(m) > 0 ? lo : hi) = m;
    }
    *station = 0.5 * (lo + hi);
    return true;
}

// The run of changed pixels through (x, y) along a row (dy 0) or a column (dx 0): its two ends.
void ChangedRun(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, int width, int x, int y,
                int dx, int dy, int* first, int* last)
{
    const int height = (int)(after.size() / width);
    auto changed = [&](int u, int v) {
        return u >= 0 && v >= 0 && u < width && v < height && before[(size_t)v * width + u] != after[(size_t)v * width + u];
    };
    int a = 0, b = 0;
    while (changed(x + (a - 1) * dx, y + (a - 1) * dy))
        --a;
    while (changed(x + (b + 1) * dx, y + (b + 1) * dy))
        ++b;
    *first = dx ? x + a : y + a;
    *last = dx ? x + b : y + b;
}

}  // namespace

TEST_F(StationOffsetJourney, PicksBesideAnEggClothoidBetweenArcsAreAnsweredOnItsTrueCurve)
{
    // A road given element by element: straight, clothoid, arc R 300, egg clothoid R 300 -> R 800
    // (A 200), arc, clothoid, straight; turned so that the line runs due north (up the screen)
    // in the middle of the egg.
    const std::vector<chain::Element> elements = chain::RoadChain(true);
    const chain::Alignment probe(0, 0, 0, 500.0, elements);
    const double eggMiddle = probe.parts[3].s0 + probe.parts[3].length / 2;
    double hx, hy, hh;
    probe.PointAt(eggMiddle, &hx, &hy, &hh);
    const chain::Alignment road(-41250.125, 18760.5, -hh, 500.0, elements);
    const std::string file = v.folder + "\\egg.xml";
    WriteText(file, chain::Document(road, {{500, 40, 0}, {1000, 42, 0}}, {{"No.1", 600}}));
    RegisterControlData(file);
    WORLD all = {};
    ASSERT_TRUE(ViewAll(&all));
    ASSERT_TRUE(CommandEnded());

    RECT rc;
    GetClientRect(PlanWindow(), &rc);
    const int width = rc.right;
    WORLD w = all;
    auto toPixel = [&](double x, double y, double* px, double* py) {
        *px = (x - w.x1) / (w.x2 - w.x1) * rc.right - 0.5;
        *py = (w.y2 - y) / (w.y2 - w.y1) * rc.bottom - 0.5;
    };
    auto toWorld = [&](int px, int py, double* x, double* y) {
        *x = w.x1 + (px + 0.5) / rc.right * (w.x2 - w.x1);
        *y = w.y2 - (py + 0.5) / rc.bottom * (w.y2 - w.y1);
    };
    // 拡大 about the middle of the egg to about 5 m across the window. (Plan x is the survey Y.)
    double mx, my, mh, cx, cy;
    road.PointAt(eggMiddle, &mx, &my, &mh);
    toPixel(my, mx, &cx, &cy);
    const double metresPerPixel = (all.x2 - all.x1) / rc.right;
    const int reach = (int)std::lround(2.5 / metresPerPixel) + 1;
    const POINT centre = {(LONG)std::lround(cx), (LONG)std::lround(cy)};
    ASSERT_TRUE(BarWorld(2004, {centre, {centre.x + reach, centre.y}, {rc.right / 2, rc.bottom / 2}}, &w));
    ASSERT_TRUE(CommandEnded());
    ASSERT_LT(w.x2 - w.x1, 20.0) << "zoomed in";
    const double pixel = (w.x2 - w.x1) / rc.right;

    // The egg on the plan: in the row of its middle the line's band is centred on the point
    // integrated here (the old substitute curve lay up to 0.9 m beside it).
    const std::vector<COLORREF> before = Pixels();
    toPixel(my, mx, &cx, &cy);
    const int row = (int)std::lround(cy), column = (int)std::lround(cx);
    ASSERT_TRUE(row > 0 && row < rc.bottom && column > 0 && column < rc.right) << "the egg's middle is shown";
    // The paper: the commonest colour of the row.
    std::map<COLORREF, int> counts;
    for (int x = 0; x < width; ++x)
        ++counts[before[(size_t)row * width + x]];
    COLORREF paper = 0;
    int most = 0;
    for (const auto& c : counts)
        if (c.second > most)
            most = c.second, paper = c.first;
    int bandFirst = -1, bandLast = -1;
    for (int d = 0; d < width && bandFirst < 0; ++d)
        for (int x : {column - d, column + d})
            if (x >= 0 && x < width && before[(size_t)row * width + x] != paper && bandFirst < 0) {
                bandFirst = bandLast = x;
                while (bandFirst > 0 && before[(size_t)row * width + bandFirst - 1] != paper)
                    --bandFirst;
                while (bandLast + 1 < width && before[(size_t)row * width + bandLast + 1] != paper)
                    ++bandLast;
            }
    ASSERT_GE(bandFirst, 0) << "the centre line is drawn in the row";
    EXPECT_NEAR(cx, 0.5 * (bandFirst + bandLast), 2.0) << "the drawn egg lies on the true curve";

    // SPW: a pick 1.5 m to the left of the egg and one as far to its right. On the screen, the
    // foot mark lies at the foot computed here (its row: the station; its column: the offset) and
    // the label stands between the marks.
    ClickRow(Menu(), kStationOffsetRow);
    ASSERT_TRUE(WaitFor([&] { return Locked(); }, 10000)) << "the command runs";
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const int px = column + (side == 0 ? -1 : 1) * (int)std::lround(1.5 / pixel), py = row;
        double wx, wy;  // plan x, y
        toWorld(px, py, &wx, &wy);
        double station;
        ASSERT_TRUE(ReferenceFoot(road, wy, wx, &station));
        double fX, fY, fh;
        road.PointAt(station, &fX, &fY, &fh);
        double fx, fy;
        toPixel(fY, fX, &fx, &fy);
        const std::vector<COLORREF> shown0 = Pixels();
        Pick(px, py);
        std::vector<COLORREF> shown;
        ASSERT_TRUE(WaitFor(
            [&] {
                shown = Pixels();
                int changed, red;
                Changed(shown0, shown, width, px, py, 4, &changed, &red);
                return changed > 0;
            },
            8000))
            << "the pick is answered with its foot";
        // The row: one run of changed pixels from beyond the pick's mark to beyond the foot's;
        // the overhang at the pick end is the same at the foot end.
        int first, last;
        ChangedRun(before, shown, width, px, py, 1, 0, &first, &last);
        const double overhang = side == 0 ? px - first : last - px;
        const double footColumn = side == 0 ? last - overhang : first + overhang;
        EXPECT_NEAR(fx, footColumn, 1.5) << "the offset: " << std::hypot(fX - wy, fY - wx) << " m";
        int top, bottom;
        ChangedRun(before, shown, width, (int)std::lround(footColumn), py, 0, 1, &top, &bottom);
        EXPECT_NEAR(fy, 0.5 * (top + bottom), 1.5) << "the station: " << station;
        int changed, red;
        Changed(before, shown, width, 0.5 * (px + fx), py, 12, &changed, &red);
        EXPECT_GT(changed, 10) << "the label at the middle";
    }
    Esc();
    ASSERT_TRUE(CommandEnded());

    // Behind the start of the line no foot exists: SPW says so in a box and goes on.
    ASSERT_TRUE(ViewAll(&all));
    ASSERT_TRUE(CommandEnded());
    w = all;
    ASSERT_TRUE(BarWorld(2007, {{rc.right / 2, rc.bottom / 2}}, &w)) << "－ leaves room around the line";
    ASSERT_TRUE(CommandEnded());
    const std::vector<COLORREF> wide = Pixels();
    const chain::Placed& first = road.parts[0];
    double bx, by;
    toPixel(first.y0 - 10 * std::sin(first.h0), first.x0 - 10 * std::cos(first.h0), &bx, &by);
    ClickRow(Menu(), kStationOffsetRow);
    ASSERT_TRUE(WaitFor([&] { return Locked(); }, 10000));
    HWND box = NULL;
    for (int attempt = 0; attempt < 3 && !box; ++attempt) {
        Pick((int)std::lround(bx), (int)std::lround(by));
        box = v.WaitBox("エラー", 6000);
    }
    ASSERT_TRUE(box != NULL) << "no foot: the box";
    EXPECT_EQ("中心線への垂線計算失敗\n", v.BoxText(box));
    v.Answer(box, IDOK);
    ASSERT_TRUE(WaitFor([&] { return v.AnyBox() == NULL; }));
    int changed, red;
    const std::vector<COLORREF> after = Pixels();
    Changed(wide, after, width, bx, by, 6, &changed, &red);
    EXPECT_EQ(0, changed) << "no marks for a point without a foot";
    Esc();
    ASSERT_TRUE(CommandEnded());

    Exit();
}
