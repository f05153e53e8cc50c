// SPW計算 in the real program, as a user runs it: control data registered through the menu and the
// file chooser, the command's row pressed, picks beside the centre line posted to the plan window,
// the temporary marks read from the screen's pixels, the station and offset label read from the
// debug trace and checked against the straight of the control data, Esc to end.
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "construct_align/control_file.h"
#include "journey_fixture.h"

namespace {

const int kProbeRow = 1, kControlRow = 13, kStationOffsetRow = 15, kExitRow = 38, kViewAll = 2003;
const char kChooser[] = "計画モデルの入力";

struct WORLD {
    double x1, y1, x2, y2;
};

BOOL CALLBACK FindBar(HWND w, LPARAM lp)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (strcmp(cls, "#32770") == 0 && GetDlgItem(w, kViewAll)) {
        *(HWND*)lp = w;
        return FALSE;
    }
    return TRUE;
}

bool Differs(COLORREF a, COLORREF b) { return a != b; }

class StationOffsetJourney : public MenuJourney {
protected:
    StationOffsetJourney() : MenuJourney(kProbeRow, "station_offset_left_open", "/DEBUG") {}
    HWND trace = NULL, bar = NULL;

    void SetUp() override
    {
        MenuJourney::SetUp();
        trace = v.WaitBox("出力");
        ASSERT_TRUE(trace != NULL) << "the trace window of /DEBUG";
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(trace, HWND_BOTTOM, sw - 160, sh - 120, 160, 120, SWP_NOACTIVATE);
        EnumChildWindows(main, FindBar, (LPARAM)&bar);
        ASSERT_TRUE(bar != NULL) << "the button bar";
    }
    std::string TraceText()
    {
        HWND edit = GetDlgItem(trace, 1000);
        int n = (int)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
        std::string s(n + 1, '\0');
        SendMessageA(edit, WM_GETTEXT, n + 1, (LPARAM)&s[0]);
        s.resize(strlen(s.c_str()));
        return s;
    }
    // The lines of the trace after the first `from` characters that begin with the word.
    std::vector<std::string> TraceLines(size_t from, const char* word)
    {
        std::string t = TraceText();
        std::vector<std::string> out;
        size_t at = from;
        while ((at = t.find(word, at)) != std::string::npos) {
            size_t end = t.find_first_of("\r\n", at);
            out.push_back(t.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at += strlen(word);
        }
        return out;
    }
    HWND PlanWindow() { return FindChildByTitlePrefix(DrawingPane(main), "描画 1"); }
    void WaitIdle()
    {
        HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, v.Pid());
        if (p) {
            WaitForInputIdle(p, 5000);
            CloseHandle(p);
        }
        Sleep(250);
    }
    void Pick(int x, int y, bool right = false)
    {
        HWND w = PlanWindow();
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Sleep(100);
        PostMessageA(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(w, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Esc()
    {
        WaitIdle();
        PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(main, WM_CHAR, 27, 0);
        PostMessageA(main, WM_KEYUP, VK_ESCAPE, 0);
    }
    // 全体 on the button bar, then a pick of window 1: the whole data extent there; the world
    // window it writes to the trace.
    bool ViewAll(WORLD* w)
    {
        const size_t from = TraceText().size();
        WaitIdle();
        HWND button = GetDlgItem(bar, kViewAll);
        RECT r;
        GetWindowRect(button, &r);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(button, &p);
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt) {
            Pick(rc.right / 2, rc.bottom / 2);
            found = WaitFor(
                [&] {
                    for (const std::string& line : TraceLines(from, "ViewWindow 5 "))
                        if (sscanf(line.c_str(), "ViewWindow 5 %lf %lf %lf %lf", &w->x1, &w->y1, &w->x2, &w->y2) == 4)
                            return true;
                    return false;
                },
                2000);
        }
        Esc();
        return found && WaitFor([&] { return IsWindowEnabled(button) != 0; });
    }
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> last, now = WindowPixels(PlanWindow());
        for (int i = 0; i < 10 && now != last; ++i) {
            Sleep(200);
            last = now;
            now = WindowPixels(PlanWindow());
        }
        return now;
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
    {
        std::ofstream f(file, std::ios::binary);
        f << ctrl::ControlDocument("JGD2011", "9");
    }
    HWND chooser = ClickRowForDialog(v, Menu(), kControlRow, kChooser);
    ASSERT_TRUE(chooser != NULL);
    ASSERT_TRUE(ChooseFile(v, kChooser, file));
    ASSERT_TRUE(CommandEnded()) << "the control data are registered";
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
    const size_t from = TraceText().size();
    ClickRow(Menu(), kStationOffsetRow);
    ASSERT_TRUE(WaitFor([&] { return RowPixels(Menu(), kProbeRow) != unlocked; }, 10000)) << "the command runs";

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
            WaitFor([&] { return (lines = TraceLines(from, "StationOffset ")).size() > (size_t)side; }, 3000);
        }
        ASSERT_GT(lines.size(), (size_t)side) << "the pick is answered";
        // The label of the point the program took (its world position, from the pixel):
        // station and offset by the straight, computed here.
        double wx, wy;
        char label[128] = "";
        ASSERT_EQ(3, sscanf(lines[side].c_str(), "StationOffset %lf %lf %127[^\r\n]", &wx, &wy, label));
        double cx, cy;
        toPixel(wx, wy, &cx, &cy);
        EXPECT_NEAR(px, cx, 1.0) << "the program's world point lies under the pick";
        const double t = (wx - bx) * ux + (wy - by) * uy, d = fabs((wx - bx) * uy - (wy - by) * ux);
        char expected[128];
        snprintf(expected, sizeof expected, "SP=%.3f, W=%.3f", ctrl::kStart + t, d);
        EXPECT_STREQ(expected, label);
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

    HWND exitBox = ClickRowForBox(v, Menu(), kExitRow, "終了確認");
    ASSERT_TRUE(exitBox != NULL);
    v.Answer(exitBox, IDYES);
    EXPECT_EQ(0, v.WaitExit());
}
