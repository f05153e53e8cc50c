// The plan view driven as a user drives it: the buttons of the bar clicked at their places on the
// screen, picks, keys, the wheel and the middle button posted to the windows under the points,
// the settings dialog found by its caption and filled; the results read from the world windows
// the program writes to its debug trace ("ViewWindow n x1 y1 x2 y2"), from the screen pixels and
// from the registry.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "journey_fixture.h"
#include "map2d/design_list.h"
#include "support/scratch_files.h"
#include "sys/s_folder.h"
#include "trace_window.h"
#include "viewer_process.h"
#include "support/dib_section.h"

namespace {
const int kViewAll = kBarViewAll, kZoomRange = 2004, kMove = 2005, kZoomIn = 2006, kZoomOut = 2007, kLayout1 = 2008,
          kLayout4 = 2009, kLayout31 = 2010, kSettings = 2011, kBigger = 2014, kSmaller = 2015;

// The trace line writes world coordinates with six decimals: a width read from it is off by up
// to 1e-6 and a half or a double of it by up to 2e-6.
const double kTraced = 2.5e-6;

class MapView : public MenuJourney {
protected:
    MapView() : MenuJourney(kImportRow, nullptr, "/DEBUG") {}
    HWND trace = NULL, bar = NULL;
    size_t seen = 0;  // trace characters already read

    void SetUp() override
    {
        char log[MAX_PATH];
        snprintf(log, sizeof log, "%s\\shell_open.txt", v.folder.c_str());
        SetEnvironmentVariableA("KOVA_SHELL_OPEN_LOG", log);
        MenuJourney::SetUp();
        if (HasFatalFailure())
            return;
        Attach();
    }
    // Finds the trace window, the bar and the plan view of the running program.
    void Attach()
    {
        FindPlanView(&trace, &bar);
        if (HasFatalFailure())
            return;
        seen = Trace().size();
    }
    // Starts the program again in the same folder under the same name (after it ended).
    void Restart()
    {
        ASSERT_TRUE(v.Start("/DEBUG"));
        main = v.WaitMainWindow();
        ASSERT_TRUE(main != NULL) << "the main window after the restart";
        tagSeen.clear();
        Attach();
    }
    void TearDown() override
    {
        MenuJourney::TearDown();
        SetEnvironmentVariableA("KOVA_SHELL_OPEN_LOG", NULL);
    }

    std::string Trace() { return TraceText(trace); }
    // The newest world window of view n written since the last call (waiting for it).
    bool NextWorld(int n, WORLD* w, unsigned timeoutMs = 8000)
    {
        return WaitFor(
            [&] {
                const std::string t = Trace();
                if (!LastWorld(t, seen, n, w))
                    return false;
                seen = t.size();
                return true;
            },
            timeoutMs);
    }
    // The fields of the newest trace line of the tag written since the last read of that tag
    // (waiting for it); empty after the time-out.
    std::vector<double> NextTrace(const std::string& tag, unsigned timeoutMs = 8000)
    {
        std::vector<double> out;
        size_t& from = tagSeen[tag];
        WaitFor(
            [&] {
                std::string t = Trace();
                std::vector<std::vector<double>> lines = TraceFields(t.substr(from < t.size() ? from : t.size()), tag);
                if (lines.empty())
                    return false;
                out = lines.back();
                from = t.size();
                return true;
            },
            timeoutMs);
        return out;
    }
    // The fields of every trace line of the tag written so far.
    std::vector<std::vector<double>> AllTrace(const std::string& tag) { return TraceFields(Trace(), tag); }
    bool TraceHas(const std::string& tag, unsigned timeoutMs = 8000)
    {
        size_t before = tagSeen[tag];
        NextTrace(tag, timeoutMs);
        return tagSeen[tag] != before;
    }
    std::map<std::string, size_t> tagSeen;
    bool NoNewWorld(int n, unsigned ms = 1500)
    {
        WORLD w;
        return !NextWorld(n, &w, ms);
    }
    HWND Window(int k) { return PlanWindow(main, k); }
    HWND Button(int id) { return GetDlgItem(bar, id); }

    RECT ScreenRect(HWND w)
    {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    }
    // A click at the centre of the button, on the window that lies there on the screen.
    void ClickButton(int id)
    {
        WaitIdle();
        // A disabled button is not found at its place (the bar is): the click waits until the
        // command that ran has enabled the bar again.
        WaitFor([&] { return IsWindowEnabled(Button(id)) != FALSE; }, 10000);
        RECT r = ScreenRect(Button(id));
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        HWND under = WindowFromPoint(p);
        char cls[64] = "", title[128] = "";
        GetClassNameA(under, cls, sizeof cls);
        GetWindowTextA(under, title, sizeof title);
        ASSERT_EQ(under, Button(id)) << "the button lies at its place on the screen; found " << cls << " \"" << title << "\"";
        ScreenToClient(under, &p);
        PostMessageA(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(under, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    std::vector<COLORREF> BottomPixels()
    {
        RECT rc;
        GetClientRect(main, &rc);
        HWND pane = NULL;
        for (HWND c : ChildrenOfClass(main, "KOVA_CLASS")) {
            RECT r = ScreenRect(c);
            POINT p = {0, rc.bottom - 2};
            ClientToScreen(main, &p);
            if (p.y >= r.top && p.y < r.bottom && r.right - r.left > 200)
                pane = c;
        }
        return pane ? WindowPixels(pane) : std::vector<COLORREF>();
    }
    // Presses a bar button and waits until its prompt is on the message line.
    void StartCommand(int id)
    {
        std::vector<COLORREF> before = BottomPixels();
        ClickButton(id);
        EXPECT_TRUE(WaitFor([&] { return BottomPixels() != before; })) << "the prompt of button " << id;
        WaitIdle();
    }
    // A left (or right) click at the client pixel of plan window k, y downwards.
    void Pick(int k, int x, int y, bool right = false)
    {
        HWND w = Window(k);
        ASSERT_TRUE(w != NULL);
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Sleep(100);
        PostMessageA(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(w, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        WaitIdle();
    }
    void PickCentre(int k, double fx = 0.5, double fy = 0.5, bool right = false)
    {
        RECT rc;
        GetClientRect(Window(k), &rc);
        Pick(k, (int)(rc.right * fx), (int)(rc.bottom * fy), right);
    }
    // World point of a client pixel of window k (y downwards) in the world window w.
    void PixelToWorld(int k, const WORLD& w, int x, int y, double* wx, double* wy)
    {
        RECT rc;
        GetClientRect(Window(k), &rc);
        *wx = w.x1 + (x + 0.5) * w.Width() / rc.right;
        *wy = w.y2 - (y + 0.5) * w.Height() / rc.bottom;
    }
    // Esc, taken up before the next step.
    void Esc()
    {
        MenuJourney::Esc();
        WaitIdle();
    }
    // Holds F1 with the cursor at the screen point until the magnifier shows; the magnifier or
    // null, with the key still held. A key that reaches the program before it waits for input
    // is thrown away by that wait, as a person's press would be: it is pressed again.
    HWND HoldF1ForMagnifier(POINT screen)
    {
        HWND found = NULL;
        for (int attempt = 0; attempt < 4 && !found; ++attempt) {
            if (attempt)
                keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
            SetForegroundWindow(main);
            WaitFor([&] { return GetForegroundWindow() == main; }, 5000);
            SetCursorPos(screen.x, screen.y);
            WaitIdle();
            keybd_event(VK_F1, 0, 0, 0);
            WaitFor([&] { return (found = FindChildByTitlePrefix(DrawingPane(main), "拡大ウインドウ")) != NULL; }, 8000);
        }
        return found;
    }
    // The bar's view buttons are usable again once a command has ended.
    bool Idle() { return WaitFor([&] { return IsWindowEnabled(Button(kViewAll)) != 0; }); }
    // The whole data extent in window 1 (the program starts without data: 0..100 both ways).
    WORLD ViewAll()
    {
        StartCommand(kViewAll);
        PickCentre(1);
        WORLD w = {};
        EXPECT_TRUE(NextWorld(5, &w)) << "全体 writes the new window";
        Esc();
        EXPECT_TRUE(Idle());
        return w;
    }
    // The kit's steps end once the bar is usable again.
    bool Settled() override { return Idle(); }
    // 終了 through the window's close box, answered with Yes: the program ends with 0.
    void Exit()
    {
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        HWND box = v.WaitBox("終了確認");
        ASSERT_TRUE(box != NULL);
        v.Answer(box, IDYES);
        EXPECT_EQ(0, v.WaitExit());
    }
};

void ExpectWorld(const WORLD& want, const WORLD& got, double tolerance, const char* what)
{
    EXPECT_NEAR(want.x1, got.x1, tolerance) << what;
    EXPECT_NEAR(want.y1, got.y1, tolerance) << what;
    EXPECT_NEAR(want.x2, got.x2, tolerance) << what;
    EXPECT_NEAR(want.y2, got.y2, tolerance) << what;
}
}  // namespace

TEST_F(MapView, BarCarriesTheViewButtonsInTheirOrderAndTheWebMapButtonsAfterThem)
{
    const struct {
        int id;
        const char* caption;
    } buttons[] = {{2003, "全体"}, {2004, "拡大"}, {2005, "移動"}, {2006, "＋"}, {2007, "－"},
                   {2008, "１"},   {2009, "４"},   {2010, "３+１"}, {2011, "設定"}, {2012, "印刷"},
                   {2014, "●"},   {2015, "・"}};
    // Places in dialog units: view button i at 20 i + 8, "●" at 206 and "・" at 224.
    const double unit = (ScreenRect(Button(2004)).left - ScreenRect(Button(2003)).left) / 20.0;
    const int left0 = ScreenRect(Button(2003)).left;
    for (const auto& b : buttons) {
        HWND w = Button(b.id);
        ASSERT_TRUE(w != NULL) << b.id;
        EXPECT_EQ(b.caption, WindowTitle(w)) << b.id;
        EXPECT_TRUE(IsWindowVisible(w) && IsWindowEnabled(w)) << b.id;
        const int dlu = b.id <= 2012 ? 20 * (b.id - 2003) : b.id == 2014 ? 198 : 216;
        EXPECT_NEAR(left0 + dlu * unit, ScreenRect(w).left, 2) << "place of " << b.id;
    }
    EXPECT_EQ(NULL, Button(2000)) << "no design chooser while the design switch is off";
    HWND web = Button(3000), next = Button(3001);
    ASSERT_TRUE(web && next);
    EXPECT_EQ(" GoogleMap ", WindowTitle(web));
    EXPECT_EQ(" : ", WindowTitle(next));
    EXPECT_GT(ScreenRect(web).left, ScreenRect(Button(2015)).right - 1);
    EXPECT_GE(ScreenRect(next).left, ScreenRect(web).right);
    RECT barRect = ScreenRect(bar), client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, barRect.right - barRect.left) << "the bar spans the main window";
    const char* kinds[] = {" BingMap ", " YahooMap ", " GooMap ", "地理院地図", " GoogleMap "};
    for (const char* k : kinds) {
        ClickButton(3001);
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(web) == k; })) << k;
        EXPECT_TRUE(Idle());
    }
    Exit();
}

TEST_F(MapView, WholeViewZoomInAndZoomOutChangeThePickedWindow)
{
    WORLD all = ViewAll();
    // The extent 0..100 with a margin of 5 % on each side, the longer side widened to the
    // window's shape.
    RECT rc;
    GetClientRect(Window(1), &rc);
    const double aspect = (double)rc.bottom / rc.right;
    EXPECT_NEAR(50, all.Cx(), kTraced);
    EXPECT_NEAR(50, all.Cy(), kTraced);
    if (aspect < 1) {
        EXPECT_NEAR(110, all.Height(), kTraced);
        EXPECT_NEAR(110 / aspect, all.Width(), 0.2);
    } else {
        EXPECT_NEAR(110, all.Width(), kTraced);
    }

    StartCommand(kZoomIn);
    const int px = rc.right / 4, py = rc.bottom / 3;
    Pick(1, px, py);
    WORLD in = {};
    ASSERT_TRUE(NextWorld(5, &in)) << "＋ zooms the picked window";
    double wx, wy;
    PixelToWorld(1, all, px, py, &wx, &wy);
    const double pixel = all.Width() / rc.right;
    EXPECT_NEAR(all.Width() / 2, in.Width(), kTraced) << "the scale doubles";
    EXPECT_NEAR(all.Height() / 2, in.Height(), kTraced);
    EXPECT_NEAR(wx, in.Cx(), pixel) << "centred on the pick";
    EXPECT_NEAR(wy, in.Cy(), pixel);
    // The command goes on: a second pick zooms again, Esc ends it.
    PickCentre(1);
    WORLD in2 = {};
    ASSERT_TRUE(NextWorld(5, &in2));
    EXPECT_NEAR(in.Width() / 2, in2.Width(), kTraced);
    Esc();
    EXPECT_TRUE(Idle()) << "Esc ends ＋";

    StartCommand(kZoomOut);
    PickCentre(1);
    WORLD out = {};
    ASSERT_TRUE(NextWorld(5, &out)) << "－ zooms out";
    EXPECT_NEAR(in2.Width() * 2, out.Width(), kTraced);
    PickCentre(1, 0.5, 0.5, true);
    EXPECT_TRUE(Idle()) << "the right button ends －";
    Exit();
}

TEST_F(MapView, ZoomRangeShowsTheRectangleAroundThePickedCentre)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    StartCommand(kZoomRange);
    const int cx = rc.right / 2, cy = rc.bottom / 2, ex = rc.right / 2 + rc.right / 8, ey = rc.bottom / 2;
    Pick(1, cx, cy);
    Pick(1, ex, ey);
    PickCentre(1);
    WORLD r = {};
    ASSERT_TRUE(NextWorld(5, &r)) << "拡大 shows the range";
    double wcx, wcy, wex, wey;
    PixelToWorld(1, all, cx, cy, &wcx, &wcy);
    PixelToWorld(1, all, ex, ey, &wex, &wey);
    const double pixel = all.Width() / rc.right;
    EXPECT_NEAR(wcx, r.Cx(), pixel);
    EXPECT_NEAR(wcy, r.Cy(), pixel);
    EXPECT_NEAR(2 * (wex - wcx), r.Width(), 3 * pixel) << "the range reaches the second pick";
    Esc();
    EXPECT_TRUE(Idle());
    Exit();
}

TEST_F(MapView, MoveShiftsTheWindowByPickOrByTypedCoordinates)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    StartCommand(kMove);
    Pick(1, rc.right / 2, rc.bottom / 2);
    Pick(1, rc.right / 4, rc.bottom / 2);
    WORLD moved = {};
    ASSERT_TRUE(NextWorld(5, &moved)) << "移動 shifts the window";
    const double pixel = all.Width() / rc.right;
    EXPECT_NEAR(all.Width(), moved.Width(), kTraced) << "the scale stays";
    EXPECT_NEAR(all.Cx() + all.Width() / 4, moved.Cx(), 2 * pixel) << "what lay under the start lies under the end";
    EXPECT_NEAR(all.Cy(), moved.Cy(), 2 * pixel);
    // Typed plan coordinates "X,Y" (X north): the point goes under the next pick.
    WaitIdle();
    for (char c : std::string("20,70"))
        PostMessageA(main, WM_CHAR, (WPARAM)(unsigned char)c, 0);
    PostMessageA(main, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(main, WM_CHAR, 13, 0);
    WaitIdle();
    Pick(1, rc.right / 2, rc.bottom / 2);
    WORLD typed = {};
    ASSERT_TRUE(NextWorld(5, &typed)) << "a typed position is moved to the pick";
    EXPECT_NEAR(70, typed.Cx(), 2 * pixel) << "Y (east) is the view's x";
    EXPECT_NEAR(20, typed.Cy(), 2 * pixel) << "X (north) is the view's y";
    Esc();
    EXPECT_TRUE(Idle());
    Exit();
}

TEST_F(MapView, LayoutButtonsRebuildTheWindowsAndKeepWhatTheyShow)
{
    WORLD all = ViewAll();
    ClickButton(kLayout4);
    ASSERT_TRUE(WaitFor([&] { return Window(4) != NULL; })) << "４ gives four windows";
    EXPECT_TRUE(Idle());
    HWND pane = DrawingPane(main);
    RECT pr;
    GetClientRect(pane, &pr);
    for (int k = 1; k <= 4; ++k) {
        RECT r;
        GetClientRect(Window(k), &r);
        EXPECT_NEAR(pr.right / 2, r.right, 12) << "window " << k << " is half the width";
    }
    ClickButton(kLayout31);
    ASSERT_TRUE(WaitFor([&] {
        RECT r = {};
        HWND w = Window(1);
        if (w)
            GetClientRect(w, &r);
        return w && Window(4) && abs(r.right - pr.right * 3 / 4) < 12;
    })) << "３+１: the large window takes three quarters";
    EXPECT_TRUE(Idle());
    ClickButton(kLayout1);
    ASSERT_TRUE(WaitFor([&] { return Window(1) != NULL && Window(2) == NULL; })) << "１ gives one window";
    EXPECT_TRUE(Idle());
    WORLD back = {};
    ASSERT_TRUE(NextWorld(5, &back));
    EXPECT_NEAR(all.Cx(), back.Cx(), 1e-3) << "the data extent is shown again in the one window";
    Exit();
}

TEST_F(MapView, WheelZoomsAboutTheCursorToPreferredScales)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    HDC screen = GetDC(NULL);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(NULL, screen);
    // Scale denominator of a world width in window 1: metres per millimetre of the screen.
    auto scale = [&](double width) { return width * 1000 / (rc.right * 25.4 / dpi); };
    const double fine[] = {100,   200,   250,    500,    1000,   2000,   2500,   5000,    10000,
                           20000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000, 2000000};
    const double coarse[] = {100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 250000, 500000, 1000000};
    // The new scale is a preferred one of the table, or the wished one when none lies near.
    auto preferredOrWished = [&](double got, double wished, const double* table, int n) {
        if (fabs(got - wished) < 1e-6 * wished || fabs(got - floor(wished + 0.5)) < 1e-6 * wished)
            return true;
        for (int i = 0; i < n; ++i)
            if (fabs(got - table[i]) < 1e-6 * table[i])
                return true;
        return false;
    };
    POINT p = {rc.right / 2, rc.bottom / 2};
    ClientToScreen(Window(1), &p);
    // A delta of 5 is ignored.
    WaitIdle();
    PostMessageA(main, WM_MOUSEWHEEL, MAKEWPARAM(0, 5), MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(NoNewWorld(5));
    struct STEP {
        WORD keys;
        short delta;
        double wished;  // factor of the scale before snapping
        const double* table;
        int n;
    } steps[] = {{0, 120, 0.8, fine, 18}, {0, -240, 1.5625, fine, 18}, {MK_CONTROL, 120, 0.5, coarse, 13},
                 {MK_CONTROL, -120, 2.0, coarse, 13}};
    WORLD before = all;
    for (const STEP& st : steps) {
        WaitIdle();
        PostMessageA(main, WM_MOUSEWHEEL, MAKEWPARAM(st.keys, st.delta), MAKELPARAM(p.x, p.y));
        WORLD after = {};
        ASSERT_TRUE(NextWorld(5, &after)) << "the wheel zooms: " << st.delta;
        const double s0 = scale(before.Width()), s1 = scale(after.Width());
        EXPECT_TRUE(preferredOrWished(s1, s0 * st.wished, st.table, st.n))
            << "1:" << s0 << " to 1:" << s1 << " for a wish of 1:" << s0 * st.wished;
        EXPECT_LT(fabs(s1 - s0 * st.wished), fabs(s0 - s0 * st.wished)) << "toward the wished scale";
        EXPECT_NEAR(before.Cx(), after.Cx(), before.Width() / rc.right * 2) << "about the cursor";
        before = after;
    }
    Exit();
}

TEST_F(MapView, MiddleButtonScrollsTowardTheCursorAndWithShiftShowsTheWhole)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    POINT p = {rc.right * 3 / 4, rc.bottom / 2};
    ClientToScreen(Window(1), &p);
    SetCursorPos(p.x, p.y);
    POINT c = {rc.right * 3 / 4, rc.bottom / 2};
    WaitIdle();
    PostMessageA(Window(1), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(c.x, c.y));
    PostMessageA(Window(1), WM_MBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    // The second press comes later than the double-click time, so that the two are no double press.
    Sleep(GetDoubleClickTime() + 200);
    WaitIdle();
    PostMessageA(Window(1), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(c.x, c.y));
    PostMessageA(Window(1), WM_MBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    WORLD scrolled = {};
    ASSERT_TRUE(NextWorld(5, &scrolled)) << "the scrolled window is stored";
    EXPECT_GT(scrolled.Cx(), all.Cx() + all.Width() / rc.right) << "the view moved toward the cursor";
    EXPECT_NEAR(all.Width(), scrolled.Width(), kTraced) << "at the same scale";
    WaitIdle();
    PostMessageA(Window(1), WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, MAKELPARAM(c.x, c.y));
    PostMessageA(Window(1), WM_MBUTTONUP, MK_SHIFT, MAKELPARAM(c.x, c.y));
    WORLD whole = {};
    ASSERT_TRUE(NextWorld(5, &whole));
    ExpectWorld(all, whole, kTraced, "Shift and the middle button show the whole extent");
    Exit();
}

TEST_F(MapView, FunctionKeysZoomAtTheCursor)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    POINT p = {rc.right / 2, rc.bottom / 2};
    ClientToScreen(Window(1), &p);
    SetCursorPos(p.x, p.y);
    WaitIdle();
    PostMessageA(main, WM_KEYDOWN, VK_F2, 0);
    PostMessageA(main, WM_KEYUP, VK_F2, 0);
    WORLD in = {};
    ASSERT_TRUE(NextWorld(5, &in)) << "F2 zooms in";
    EXPECT_LT(in.Width(), all.Width());
    WaitIdle();
    PostMessageA(main, WM_KEYDOWN, VK_F3, 0);
    PostMessageA(main, WM_KEYUP, VK_F3, 0);
    WORLD out = {};
    ASSERT_TRUE(NextWorld(5, &out)) << "F3 zooms out";
    EXPECT_GT(out.Width(), in.Width());
    Exit();
}

namespace {
const char kScreenValue[] = "SCREEN_CREATION_KOVA_VIEWER";

// The screen-layout record of the registry under the value name (empty when there is none).
std::vector<unsigned char> ScreenRecord(const char* value = kScreenValue)
{
    HKEY key;
    std::vector<unsigned char> out;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KOVA_SYSTEM\\KOVA_GIS", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    unsigned char buffer[256];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(key, value, NULL, &type, buffer, &size) == ERROR_SUCCESS)
        out.assign(buffer, buffer + size);
    RegCloseKey(key);
    return out;
}

void PutScreenRecord(const std::vector<unsigned char>& record, const char* value = kScreenValue)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA_SYSTEM\\KOVA_GIS", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return;
    if (record.empty())
        RegDeleteValueA(key, value);
    else
        RegSetValueExA(key, value, 0, REG_BINARY, record.data(), (DWORD)record.size());
    RegCloseKey(key);
}

double RecordDouble(const std::vector<unsigned char>& r, int index)
{
    double d = 0;
    if (r.size() >= 5 + 8 * (size_t)(index + 1))
        memcpy(&d, &r[5 + 8 * index], sizeof d);
    return d;
}

void Check(HWND dialog, int id, bool on)
{
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    PressButton(dialog, id);
}

// The plan view under a program name of its own: the settings it changes and keeps in the
// registry are seen by no other journey, and are removed afterwards.
const char kOwnProgram[] = "kova_viewer_settings", kOwnScreenValue[] = "SCREEN_CREATION_KOVA_VIEWER_SETTINGS";
class MapViewOwnSettings : public MapView {
protected:
    void SetUp() override
    {
        PutScreenRecord({}, kOwnScreenValue);
        v.UseProgramName(kOwnProgram);
        MapView::SetUp();
    }
    void TearDown() override
    {
        MapView::TearDown();
        PutScreenRecord({}, kOwnScreenValue);
    }
};
}  // namespace

TEST_F(MapViewOwnSettings, ViewSettingsRefuseValuesOutOfRangeAndDrawTheGridAfterOk)
{
    const std::vector<unsigned char> original = ScreenRecord(kOwnScreenValue);
    ViewAll();
    // The grid colour on the black plan view: each byte below 112 gets 112.
    const COLORREF grid = RGB(112, 112, 112);
    const int before = CountColour(WindowPixels(Window(1)), grid, 4);

    ClickButton(kSettings);
    HWND dialog = v.WaitDialog("描画条件設定");
    ASSERT_TRUE(dialog != NULL) << "設定 opens the dialog";
    const struct {
        int id;
        const char* value;
    } refused[] = {{1940, "0"}, {1940, "100"}, {1061, "-1"}, {1059, "100"}};
    for (const auto& r : refused) {
        TypeText(dialog, r.id, r.value);
        PressButton(dialog, 1941);
        HWND box = v.WaitBox("エラー", 8000);
        ASSERT_TRUE(box != NULL) << r.id << " = " << r.value << " is refused with a message";
        v.Answer(box, IDOK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays";
    }
    TypeText(dialog, 1940, "99");
    TypeText(dialog, 1059, "0");
    TypeText(dialog, 1061, "0");
    Check(dialog, 1627, true);
    TypeText(dialog, 1062, "10");
    TypeText(dialog, 1066, "10");
    PressButton(dialog, 1941);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "OK ends the dialog";
    EXPECT_TRUE(Idle());
    int after = 0;
    WaitFor([&] { return (after = CountColour(WindowPixels(Window(1)), grid, 4)) > before + 500; });
    EXPECT_GT(after, before + 500) << "the 10 m grid is drawn";
    std::vector<unsigned char> saved = ScreenRecord(kOwnScreenValue);
    ASSERT_EQ(71u, saved.size()) << "the settings are in the registry";
    EXPECT_EQ(99, saved[3]) << "text size";
    EXPECT_EQ(0, saved[4]) << "decimals";
    EXPECT_EQ(10.0, RecordDouble(saved, 4)) << "solid grid X";
    EXPECT_EQ(10.0, RecordDouble(saved, 5)) << "solid grid Y";
    EXPECT_EQ(0.0, RecordDouble(saved, 2)) << "snap X";
    EXPECT_EQ(1, saved[69]) << "solid grid on";

    // Cancel changes nothing.
    ClickButton(kSettings);
    dialog = v.WaitDialog("描画条件設定");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_EQ("99", ControlText(dialog, 1940)) << "the dialog shows the settings in force";
    TypeText(dialog, 1940, "50");
    Check(dialog, 1627, false);
    PressButton(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(saved, ScreenRecord(kOwnScreenValue)) << "Cancel leaves the registry";
    EXPECT_GT(CountColour(WindowPixels(Window(1)), grid, 4), before + 500) << "and the grid";
    Exit();
    PutScreenRecord(original, kOwnScreenValue);
}

namespace {
// Reading a text the program draws in its plan view from the screen: the pixels that drawing
// it changed, cut into the cells of its fixed pitch, each cell taken as the character whose
// picture in the program's text face at that cell size it matches best.
struct GLYPHS {
    int w = 0, h = 0;
    std::string chars;
    std::vector<std::vector<char>> masks;
};

GLYPHS MakeGlyphs(int height)
{
    GLYPHS g;
    g.h = height;
    g.w = height / 2;
    g.chars = " 0123456789.-msXY:";
    HDC dc = CreateCompatibleDC(NULL);
    void* bits = nullptr;
    HBITMAP bmp = TEST_CreateDib32(dc, g.w, g.h, &bits);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HFONT font = CreateFontA(-g.h, g.w, 0, 0, 400, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    for (char c : g.chars) {
        memset(bits, 0, (size_t)g.w * g.h * 4);
        RECT rc = {0, 0, g.w, g.h};
        int advance = g.w;
        ExtTextOutA(dc, 0, 0, ETO_CLIPPED, &rc, &c, 1, &advance);
        GdiFlush();
        std::vector<char> m((size_t)g.w * g.h);
        const unsigned char* p = (const unsigned char*)bits;
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = p[4 * i] > 127 || p[4 * i + 1] > 127 || p[4 * i + 2] > 127;
        g.masks.push_back(m);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
    return g;
}

// The lines of text in the pixels that changed between two pictures of a window (top row
// first), within the rectangle [x1, x2) x [y1, y2); empty when nothing changed there.
std::vector<std::string> ReadChangedText(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after,
                                         int width, RECT area, const GLYPHS& g, int lines)
{
    const int height = width > 0 ? (int)before.size() / width : 0;
    auto changed = [&](int x, int y) {
        if (x < area.left || x >= area.right || y < area.top || y >= area.bottom || x < 0 || y < 0 || x >= width ||
            y >= height)
            return false;
        const COLORREF a = before[(size_t)y * width + x], b = after[(size_t)y * width + x];
        return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b)) >
               380;
    };
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (changed(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    long best = LONG_MAX;
    std::vector<std::string> out;
    // The cell grid's corner lies up to a cell before the first changed pixel.
    for (int oy = top - g.h + 1; oy <= top; ++oy)
        for (int ox = left - g.w + 1; ox <= left; ++ox) {
            long cost = 0;
            std::vector<std::string> text(lines);
            const int cells = (right - ox) / g.w + 1;
            for (int k = 0; k < lines && cost < best; ++k)
                for (int c = 0; c < cells; ++c) {
                    long cellBest = LONG_MAX;
                    char chosen = '?';
                    for (size_t t = 0; t < g.chars.size(); ++t) {
                        long d = 0;
                        for (int y = 0; y < g.h; ++y)
                            for (int x = 0; x < g.w; ++x)
                                d += changed(ox + c * g.w + x, oy + k * g.h + y) != (g.masks[t][(size_t)y * g.w + x] != 0);
                        if (d < cellBest) {
                            cellBest = d;
                            chosen = g.chars[t];
                        }
                    }
                    cost += cellBest;
                    text[k] += chosen;
                }
            // Changed pixels below the lines count against the grid too.
            for (int y = oy + lines * g.h; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    cost += changed(x, y);
            if (cost < best) {
                best = cost;
                out = text;
            }
        }
    for (std::string& t : out)
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
    return out;
}

// The centres of the blobs of the point colour in a picture, left-most first: the pixels split
// by their nearness to the left-most and the right-most one.
bool TwoBlobCentres(const std::vector<COLORREF>& pixels, int width, POINT* a, POINT* b)
{
    std::vector<POINT> on;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (CountColour({pixels[i]}, RGB(255, 0, 255), 8) == 1)
            on.push_back(POINT{(LONG)(i % width), (LONG)(i / width)});
    if (on.size() < 2)
        return false;
    POINT lo = on[0], hi = on[0];
    for (const POINT& p : on) {
        if (p.x < lo.x)
            lo = p;
        if (p.x > hi.x)
            hi = p;
    }
    if (hi.x - lo.x < 20)
        return false;
    double sum[2][3] = {};
    for (const POINT& p : on) {
        const int k = abs(p.x - lo.x) + abs(p.y - lo.y) < abs(p.x - hi.x) + abs(p.y - hi.y) ? 0 : 1;
        sum[k][0] += p.x;
        sum[k][1] += p.y;
        sum[k][2] += 1;
    }
    *a = POINT{(LONG)lround(sum[0][0] / sum[0][2]), (LONG)lround(sum[0][1] / sum[0][2])};
    *b = POINT{(LONG)lround(sum[1][0] / sum[1][2]), (LONG)lround(sum[1][1] / sum[1][2])};
    return true;
}

// The number after a label at the start of a line (false when the line has another form).
bool NumberAfter(const std::string& line, const std::string& label, int decimals, double* value)
{
    if (line.compare(0, label.size(), label) != 0)
        return false;
    const std::string number = line.substr(label.size());
    const size_t dot = number.find('.');
    if (number.empty() || dot == std::string::npos || number.size() - dot - 1 != (size_t)decimals)
        return false;
    for (size_t i = 0; i < number.size(); ++i)
        if (i != dot && !(isdigit((unsigned char)number[i]) || (i == 0 && number[i] == '-')))
            return false;
    *value = atof(number.c_str());
    return true;
}
}  // namespace

TEST_F(MapViewOwnSettings, TheCursorReadOutAndTheCrossHairShowAndAreKeptAfterARestart)
{
    // Two points 80 m and 50 m apart in the file's first and second column: where they are
    // drawn gives the plan view's scale, and which column runs across the screen. They lie off
    // the lines of the 10 m grid, which would cover them.
    const double ax = 1003.3, ay = 2004.7, bx = 1083.3, by = 2054.7;
    const std::string file = v.folder + "\\two.txt";
    char text[160];
    snprintf(text, sizeof text, "X,Y,Z,R,G,B\r\n%.3f,%.3f,10.000,255,0,255\r\n%.3f,%.3f,10.000,255,0,255\r\n", ax, ay, bx,
             by);
    WriteText(file, text);
    const int kTextSize = 20, kDecimals = 2;
    const GLYPHS glyphs = MakeGlyphs(kTextSize);
    const COLORREF grid = RGB(112, 112, 112);  // on the black plan view

    POINT pa = {}, pb = {};
    int width = 0, height = 0;
    // Loads the two points and finds them on the screen.
    auto load = [&] {
        ImportPoints(file, "1");
        RECT rc;
        GetClientRect(Window(1), &rc);
        width = rc.right;
        height = rc.bottom;
        // The mouse at the view's corner: the cursor's lines off the points.
        WaitIdle();
        POINT corner = {2, 2};
        ClientToScreen(Window(1), &corner);
        SetCursorPos(corner.x, corner.y);
        PostMessageA(Window(1), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        if (!WaitFor([&] { return TwoBlobCentres(WindowPixels(Window(1)), width, &pa, &pb); })) {
            SaveArtefact("cursor_points");
            FAIL() << "the two points are drawn";
        }
        ASSERT_GT(pa.y, pb.y) << "the second point lies higher";
    };
    // The window's picture once it has stopped changing.
    auto settled = [&] {
        std::vector<COLORREF> last = WindowPixels(Window(1)), now;
        WaitFor([&] {
            Sleep(150);
            now = WindowPixels(Window(1));
            const bool same = now == last;
            last = now;
            return same;
        });
        return last;
    };
    // The mouse over a pixel of the plan view, and the picture once the cursor has moved there
    // (the cursor that was not there before changes the picture).
    auto moveTo = [&](POINT p) {
        WaitIdle();
        const std::vector<COLORREF> prior = WindowPixels(Window(1));
        POINT s = p;
        ClientToScreen(Window(1), &s);
        SetCursorPos(s.x, s.y);
        PostMessageA(Window(1), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        WaitFor([&] { return WindowPixels(Window(1)) != prior; }, 5000);
        return settled();
    };
    // Away from the first point (its lines and read-out clear of the place beside the point),
    // then over it: the text read from what changed beside it.
    auto readOut = [&](std::vector<COLORREF>* over) {
        const POINT away = {(LONG)std::min(width - 5, (int)pa.x + 450), (LONG)std::max(5, (int)pa.y - 250)};
        const std::vector<COLORREF> before = moveTo(away);
        *over = moveTo(pa);
        const RECT beside = {pa.x + 2, (LONG)std::max(0, (int)pa.y - 120), (LONG)std::min(width, (int)pa.x + 400),
                             pa.y - 2};
        return ReadChangedText(before, *over, width, beside, glyphs, 2);
    };
    // The survey coordinates under the first point's pixel are the point's own, to within a
    // pixel: sX the northing (up the screen), sY the easting (across it). The file's columns are
    // told apart by the drawn offset from the first point to the second (80 m and 50 m).
    auto expectCoordinates = [&](const std::vector<std::string>& lines, const char* when) {
        const double across = pb.x - pa.x, up = pa.y - pb.y;
        const bool firstAcross = across > up;
        const double east = firstAcross ? ax : ay, north = firstAcross ? ay : ax;
        const double perPixel = (firstAcross ? bx - ax : by - ay) / across;
        const double tolerance = 1.5 * perPixel + 0.005;
        ASSERT_EQ(2u, lines.size()) << when;
        double x = 0, y = 0;
        EXPECT_TRUE(NumberAfter(lines[0], "sX:", kDecimals, &x)) << when << ": \"" << lines[0] << "\"";
        EXPECT_TRUE(NumberAfter(lines[1], "sY:", kDecimals, &y)) << when << ": \"" << lines[1] << "\"";
        EXPECT_NEAR(north, x, tolerance) << when;
        EXPECT_NEAR(east, y, tolerance) << when;
        EXPECT_NEAR((firstAcross ? by - ay : bx - ax) / up, perPixel, perPixel * 0.05) << "one scale both ways";
    };
    // A pixel well above the point (the cursor's lines and read-out away from the point's row).
    auto Above = [](POINT p) { return POINT{p.x, (LONG)std::max(5, (int)p.y - 250)}; };
    // Pixels of the cursor's row that differ from the picture without the cursor there.
    auto rowChanged = [&](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int row) {
        int n = 0;
        for (int x = 0; x < width; ++x)
            n += a[(size_t)row * width + x] != b[(size_t)row * width + x];
        return n;
    };

    load();
    if (HasFatalFailure())
        return;
    const int gridBefore = CountColour(WindowPixels(Window(1)), grid, 4);
    std::vector<COLORREF> over;
    EXPECT_TRUE(readOut(&over).empty()) << "the read-out is off at first: nothing beside the cursor";
    const std::vector<COLORREF> plain = over;

    // カーソルに座標値表示 with a text size and decimals.
    ClickButton(kSettings);
    HWND dialog = v.WaitDialog("描画条件設定");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_FALSE(IsChecked(dialog, 1939)) << "the plain cursor at first";
    EXPECT_FALSE(IsChecked(dialog, 1626));
    Check(dialog, 1626, true);
    TypeText(dialog, 1940, std::to_string(kTextSize));
    TypeText(dialog, 1059, std::to_string(kDecimals));
    PressButton(dialog, 1941);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "OK ends the dialog";
    EXPECT_TRUE(Idle());
    expectCoordinates(readOut(&over), "read-out on");
    const int plainRow = rowChanged(plain, moveTo(Above(pa)), pa.y);

    // クロスカーソル表示 and a 10 m grid.
    ClickButton(kSettings);
    dialog = v.WaitDialog("描画条件設定");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_TRUE(IsChecked(dialog, 1626)) << "the dialog shows the read-out on";
    Check(dialog, 1939, true);
    Check(dialog, 1627, true);
    TypeText(dialog, 1062, "10");
    TypeText(dialog, 1066, "10");
    PressButton(dialog, 1941);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(Idle());
    expectCoordinates(readOut(&over), "with the cross-hair");
    const std::vector<COLORREF> without = moveTo(Above(pa));
    EXPECT_LT(plainRow, width / 4) << "the plain cursor is a small cross";
    EXPECT_GT(rowChanged(over, without, pa.y), width * 9 / 10) << "the cross-hair runs across the view";
    EXPECT_GT(CountColour(without, grid, 4), gridBefore + 500) << "the grid is drawn";
    const std::vector<unsigned char> saved = ScreenRecord(kOwnScreenValue);
    ASSERT_EQ(71u, saved.size()) << "the settings are in the registry";
    EXPECT_EQ(18, saved[0]) << "the cross-hair cursor kind";
    EXPECT_EQ(1, saved[2]) << "the read-out";
    Exit();

    // The program started again shows the same.
    Restart();
    if (HasFatalFailure())
        return;
    load();
    if (HasFatalFailure())
        return;
    EXPECT_GT(CountColour(WindowPixels(Window(1)), grid, 4), gridBefore + 500) << "the grid after the restart";
    expectCoordinates(readOut(&over), "after the restart");
    EXPECT_GT(rowChanged(over, moveTo(Above(pa)), pa.y), width * 9 / 10)
        << "the cross-hair after the restart";
    ClickButton(kSettings);
    dialog = v.WaitDialog("描画条件設定");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_TRUE(IsChecked(dialog, 1939));
    EXPECT_TRUE(IsChecked(dialog, 1626));
    EXPECT_TRUE(IsChecked(dialog, 1627));
    EXPECT_EQ(std::to_string(kTextSize), ControlText(dialog, 1940));
    EXPECT_EQ(std::to_string(kDecimals), ControlText(dialog, 1059));
    EXPECT_EQ("10", ControlText(dialog, 1062).substr(0, 2));
    PressButton(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(Idle());
    Exit();
}

TEST_F(MapView, WebMapButtonsOpenThePickedPositionInTheChosenMap)
{
    const WORLD all = ViewAll();
    const std::string log = v.folder + "\\shell_open.txt";
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream f(log);
        std::string line;
        while (std::getline(f, line))
            out.push_back(line);
        return out;
    };
    StartCommand(3000);
    PickCentre(1);
    ASSERT_TRUE(WaitFor([&] { return lines().size() == 1; })) << "the web-map button opens one address";
    EXPECT_TRUE(Idle());
    // The view lies around the origin of zone 12 (44 N, 142 15' E) of the start datum JGD2000.
    std::string url = lines()[0];
    const std::string google = "https://www.google.co.jp/maps?hl=ja&q=";
    ASSERT_EQ(0u, url.find(google)) << url;
    double plat, plon, clat, clon, slat, slon;
    ASSERT_EQ(6, sscanf(url.c_str() + google.size(), "%lf,%lf&ll=%lf,%lf&spn=%lf,%lf", &plat, &plon, &clat, &clon,
                        &slat, &slon))
        << url;
    EXPECT_NEAR(44.0, plat, 0.002);
    EXPECT_NEAR(142.25, plon, 0.002);
    EXPECT_NEAR(plat, clat, 1e-6) << "the square is centred on the pick";
    EXPECT_GT(slat, 0);
    // The square is as wide as the picked window; its span is 0.7 of its sides in degrees (one
    // degree of latitude and of longitude at 44 N: 111,112 m and 80,206 m on the ellipsoid).
    EXPECT_NEAR(0.7 * all.Width() / 111112.0, slat, 0.01 * slat) << "the span of the square in latitude";
    EXPECT_NEAR(0.7 * all.Width() / 80206.0, slon, 0.01 * slon) << "the span of the square in longitude";

    ClickButton(3001);
    ASSERT_TRUE(WaitFor([&] { return WindowTitle(Button(3000)) == " BingMap "; }));
    EXPECT_TRUE(Idle());
    StartCommand(3000);
    PickCentre(1);
    ASSERT_TRUE(WaitFor([&] { return lines().size() == 2; }));
    EXPECT_EQ(0u, lines()[1].find("https://www.bing.com/maps/?v=2&cp=")) << lines()[1];
    // Esc ends the question without a link.
    StartCommand(3000);
    Esc();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(2u, lines().size());
    Exit();
}

TEST_F(MapView, PrintScreenAsksForTheWindowAndTheMapStaysWhenThePrinterIsDeclined)
{
    WORLD all = ViewAll();
    StartCommand(2012);
    PickCentre(1);
    // The printer chooser (or the platform's word that there is none) is answered with Cancel.
    HWND box = NULL;
    WaitFor([&] { return (box = v.AnyBox()) != NULL && box != trace; }, 10000);
    if (box && box != trace)
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Idle()) << "印刷 ends";
    StartCommand(kZoomIn);
    PickCentre(1);
    WORLD in = {};
    ASSERT_TRUE(NextWorld(5, &in)) << "the view commands go on working after a print";
    EXPECT_NEAR(all.Width() / 2, in.Width(), kTraced);
    Esc();
    EXPECT_TRUE(Idle());
    Exit();
}

TEST_F(MapView, PointSizeButtonsKeepTheBarUsable)
{
    for (int id : {kBigger, kBigger, kBigger, kBigger, kSmaller, kSmaller}) {
        ClickButton(id);
        EXPECT_TRUE(Idle()) << id;
    }
    Exit();
}

TEST_F(MapView, HeldF1ShowsTheMagnifierAroundTheCursorAndF4HidesIt)
{
    WORLD all = ViewAll();
    RECT rc;
    GetClientRect(Window(1), &rc);
    POINT p = {rc.right / 3, rc.bottom * 2 / 3};
    ClientToScreen(Window(1), &p);
    HWND magnifier = HoldF1ForMagnifier(p);
    WORLD m = {};
    bool shown = NextWorld(9, &m);
    keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(magnifier != NULL) << "F1 opens the magnifier";
    ASSERT_TRUE(shown);
    EXPECT_TRUE(IsWindowVisible(magnifier));
    RECT mr;
    GetClientRect(magnifier, &mr);
    // Twenty times the scale of the plan view, centred on the cursor.
    const double perPixel = all.Width() / rc.right;
    EXPECT_NEAR(perPixel / 20 * mr.right, m.Width(), perPixel / 20 * 2);
    double wx, wy;
    PixelToWorld(1, all, rc.right / 3, rc.bottom * 2 / 3, &wx, &wy);
    EXPECT_NEAR(wx, m.Cx(), perPixel * 2);
    EXPECT_NEAR(wy, m.Cy(), perPixel * 2);
    WaitIdle();
    PostMessageA(main, WM_KEYDOWN, VK_F4, 0);
    PostMessageA(main, WM_KEYUP, VK_F4, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(magnifier); })) << "F4 hides it";
    Exit();
}

TEST_F(MapView, ATypedPositionThatIsNoNumberIsRefusedAndTheViewStays)
{
    WORLD all = ViewAll();
    StartCommand(kMove);
    for (const char* typed : {"abc,12", "BL/x,y"}) {
        for (const char* c = typed; *c; ++c)
            PostMessageA(main, WM_CHAR, (WPARAM)(unsigned char)*c, 0);
        PostMessageA(main, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(main, WM_CHAR, 13, 0);
        HWND box = v.WaitBox("禁止", 8000);
        ASSERT_TRUE(box != NULL) << typed << " is refused with a message";
        EXPECT_NE(std::string::npos, v.BoxText(box).find("数値変換できません")) << v.BoxText(box);
        v.Answer(box, IDOK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        WaitIdle();
    }
    EXPECT_TRUE(NoNewWorld(5)) << "the view is unchanged";
    // The command asks again and still moves by a pick.
    RECT rc;
    GetClientRect(Window(1), &rc);
    Pick(1, rc.right / 2, rc.bottom / 2);
    Pick(1, rc.right / 2, rc.bottom / 4);
    WORLD moved = {};
    ASSERT_TRUE(NextWorld(5, &moved));
    EXPECT_NEAR(all.Width(), moved.Width(), kTraced);
    EXPECT_LT(moved.Cy(), all.Cy()) << "moved down: what lay at the centre lies higher up";
    Esc();
    EXPECT_TRUE(Idle());
    Exit();
}

namespace {
const COLORREF kPointColour = RGB(255, 0, 255);

// A text file of n x n points of one colour, spaced `pitch` apart from (x0, y0), with a header.
void WritePointGrid(const std::string& path, double x0, double y0, double pitch, int n)
{
    std::string text = "X,Y,Z,R,G,B\r\n";
    char line[96];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            snprintf(line, sizeof line, "%.3f,%.3f,%.3f,255,0,255\r\n", x0 + pitch * i, y0 + pitch * j, 10.0 + i);
            text += line;
        }
    WriteText(path, text);
}

// Width in pixels of the blob of the point colour that covers or lies nearest to (cx, cy): its
// bounding box along the row and the column through its pixel nearest the centre.
int BlobWidth(const std::vector<COLORREF>& pixels, int width, int height, int cx, int cy)
{
    if (width <= 0 || (int)pixels.size() < width * height)
        return -1;
    auto on = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && CountColour({pixels[(size_t)y * width + x]}, kPointColour) == 1;
    };
    int bx = -1, by = -1;
    long best = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (on(x, y)) {
                long d = (long)(x - cx) * (x - cx) + (long)(y - cy) * (y - cy);
                if (best < 0 || d < best) {
                    best = d;
                    bx = x;
                    by = y;
                }
            }
    if (bx < 0)
        return 0;
    // The blob's extent: grow a box while its border still holds point pixels.
    int x1 = bx, x2 = bx, y1 = by, y2 = by;
    for (bool grew = true; grew;) {
        grew = false;
        for (int y = y1; y <= y2; ++y) {
            if (on(x1 - 1, y)) { --x1; grew = true; break; }
        }
        for (int y = y1; y <= y2; ++y) {
            if (on(x2 + 1, y)) { ++x2; grew = true; break; }
        }
        for (int x = x1; x <= x2; ++x) {
            if (on(x, y1 - 1)) { --y1; grew = true; break; }
        }
        for (int x = x1; x <= x2; ++x) {
            if (on(x, y2 + 1)) { ++y2; grew = true; break; }
        }
    }
    return x2 - x1 + 1;
}

// The width in pixels of a drawn point mark of the given point size: at size 1 the plan view
// draws a cross three pixels wide; a larger size draws a disc whose half size is that many pixels.
int ExpectedMarkWidth(int pointSize) { return pointSize <= 1 ? 3 : 2 * pointSize + 1; }
}  // namespace

TEST_F(MapView, PointSizeButtonsDoubleAndHalveTheDrawnPointMarks)
{
    const std::string file = v.folder + "\\marks.txt";
    WritePointGrid(file, 1000, 2000, 25, 5);
    ImportPoints(file, "1");
    HWND w = Window(1);
    RECT rc;
    GetClientRect(w, &rc);
    auto width = [&] { return BlobWidth(WindowPixels(w), rc.right, rc.bottom, rc.right / 2, rc.bottom / 2); };
    ASSERT_TRUE(WaitFor([&] { return width() == ExpectedMarkWidth(1); })) << "size 1: " << width();
    const int pixels1 = CountColour(WindowPixels(w), kPointColour);
    EXPECT_GE(pixels1, 25 * 3) << "the 25 points are drawn";
    // "●" doubles the size up to 10, "・" halves it down to 1. The press that caps the size at 10
    // draws nothing, so the marks of size 8 stay until the next redraw.
    const struct {
        int id, size;
    } steps[] = {{kBigger, 2}, {kBigger, 4}, {kBigger, 8}, {kBigger, 8}, {kBigger, 8},
                 {kSmaller, 5}, {kSmaller, 2}, {kSmaller, 1}, {kSmaller, 1}};
    int previousWidth = ExpectedMarkWidth(1);
    for (const auto& step : steps) {
        ClickButton(step.id);
        EXPECT_TRUE(Idle()) << step.id;
        const int want = ExpectedMarkWidth(step.size);
        if (want == previousWidth) {
            // Nothing changes: the width holds once the press has been taken up and the
            // drawing is at rest.
            WaitIdle();
            EXPECT_EQ(want, width()) << "size " << step.size;
        } else {
            EXPECT_TRUE(WaitFor([&] { return width() == want; }))
                << "size " << step.size << ": width " << width() << ", want " << want;
        }
        previousWidth = want;
    }
    EXPECT_TRUE(WaitFor([&] { return CountColour(WindowPixels(w), kPointColour) == pixels1; }))
        << "back at size 1 the picture has the pixels of the start";
    Exit();
}

namespace {
// Data folder of a viewer's scratch folder (for writing the design files before it starts).
std::string g_designData;
void DesignDataPath(const char* name, CString* out)
{
    *out = g_designData.c_str();
    *out += "\\";
    if (name)
        *out += name;
}

// Points scattered without a pattern over a square of `side` around (cx, cy), with a header.
void WriteScatter(const std::string& path, double cx, double cy, double side, int n)
{
    std::string text = "X,Y,Z,R,G,B\r\n";
    char line[96];
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < n; ++i) {
        const double x = cx + (next() - 0.5) * side, y = cy + (next() - 0.5) * side;
        snprintf(line, sizeof line, "%.4f,%.4f,10.000,255,0,255\r\n", x, y);
        text += line;
    }
    // Four corner points give the plan view its extent.
    for (int k = 0; k < 4; ++k) {
        snprintf(line, sizeof line, "%.4f,%.4f,10.000,255,0,255\r\n", cx + (k & 1 ? 50.0 : -50.0),
                 cy + (k & 2 ? 50.0 : -50.0));
        text += line;
    }
    WriteText(path, text);
}

// The point-colour mask of a picture.
std::vector<char> Mask(const std::vector<COLORREF>& pixels)
{
    std::vector<char> m(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        m[i] = CountColour({pixels[i]}, kPointColour, 40) == 1;
    return m;
}

// Share of the point pixels of picture a within columns [ax1, ax2) and rows [y1, y2) that find a
// point pixel in picture b at the column shifted by `shift` (within one pixel either way), and
// the count of those pixels.
double Agreement(const std::vector<char>& a, const std::vector<char>& b, int width, int ax1, int ax2, int y1, int y2,
                 int shift, int* count)
{
    int n = 0, agree = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = ax1; x < ax2; ++x) {
            if (!a[(size_t)y * width + x])
                continue;
            ++n;
            bool found = false;
            for (int d = -1; d <= 1 && !found; ++d) {
                int bx = x + shift + d;
                if (bx >= 0 && bx < width)
                    for (int e = -1; e <= 1 && !found; ++e) {
                        int by = y + e;
                        found = by >= 0 && by < (int)(b.size() / width) && b[(size_t)by * width + bx];
                    }
            }
            agree += found;
        }
    *count = n;
    return n ? (double)agree / n : 0;
}

// Number of dark pixels (the dashes of a split line) in the column x of rows [y1, y2).
int DarkInColumn(const std::vector<COLORREF>& pixels, int width, int x, int y1, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y) {
        COLORREF c = pixels[(size_t)y * width + x];
        n += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
    }
    return n;
}
int DarkestColumn(const std::vector<COLORREF>& pixels, int width, int x1, int x2, int y1, int y2, int* count)
{
    int best = -1;
    *count = -1;
    for (int x = x1; x < x2; ++x) {
        int n = DarkInColumn(pixels, width, x, y1, y2);
        if (n > *count) {
            *count = n;
            best = x;
        }
    }
    return best;
}

// An entry of a drop-down list of the program (the text comes back as UTF-16 across processes).
std::string ComboEntry(HWND combo, int index)
{
    wchar_t w[128] = L"";
    if (SendMessageW(combo, CB_GETLBTEXT, index, (LPARAM)w) == CB_ERR)
        return "";
    char out[256] = "";
    WideCharToMultiByte(932, 0, w, -1, out, sizeof out, NULL, NULL);
    return out;
}

BOOL CALLBACK FirstChild(HWND w, LPARAM lp)
{
    *(HWND*)lp = w;
    return FALSE;
}
}  // namespace

class MagnifierView : public MapView {
protected:
    HWND magnifier = NULL, magnifierBar = NULL;
    WORLD plan = {}, magnified = {};
    std::map<int, RECT> cells;  // bar cells in the bar's client pixels

    // Opens the magnifier with F1 held over the centre of plan window 1 and finds its bar.
    void OpenMagnifier()
    {
        plan = ViewAll();
        RECT rc;
        GetClientRect(Window(1), &rc);
        POINT p = {rc.right / 2, rc.bottom / 2};
        ClientToScreen(Window(1), &p);
        magnifier = HoldF1ForMagnifier(p);
        bool shown = NextWorld(9, &magnified);
        keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
        ASSERT_TRUE(magnifier != NULL) << "F1 opens the magnifier";
        ASSERT_TRUE(shown);
        // The cells of the bar as the program placed them.
        WaitFor([&] {
            for (const std::vector<double>& f : AllTrace("MagnifierCell"))
                if (f.size() == 5)
                    cells[(int)f[0]] = RECT{(int)f[1], (int)f[2], (int)f[3], (int)f[4]};
            return cells.size() == 8;
        }, 5000);
        ASSERT_EQ(8u, cells.size()) << "the factor and the seven pictures";
        EnumChildWindows(magnifier, FirstChild, (LPARAM)&magnifierBar);
        ASSERT_TRUE(magnifierBar != NULL) << "the magnifier's bar";
        EXPECT_TRUE(IsWindowVisible(magnifierBar));
        v.WaitQuiet(magnifier);
    }
    // A click on picture n (1..7) of the magnifier's bar.
    void ClickPicture(int n)
    {
        const RECT& r = cells[1 + n];
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        POINT s = p;
        ClientToScreen(magnifierBar, &s);
        ASSERT_EQ(magnifierBar, WindowFromPoint(s)) << "picture " << n << " lies on the bar on the screen";
        WaitIdle();
        PostMessageA(magnifierBar, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Sleep(150);
        PostMessageA(magnifierBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(magnifierBar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // Rows of the magnifier below its bar.
    int BarBottom()
    {
        RECT b = ScreenRect(magnifierBar);
        POINT p = {0, b.bottom};
        ScreenToClient(magnifier, &p);
        return p.y + 2;
    }
};

class MagnifierWithDesigns : public MagnifierView {
protected:
    void SetUp() override
    {
        // Two designs, the first current and the second the comparison design.
        g_designData = v.folder + "\\DATA";
        void (*saved)(const char*, CString*) = FILE_DataPathFunction;
        FILE_DataPathFunction = DesignDataPath;
        CStringArray names;
        names.Add("現況");
        names.Add("計画");
        ASSERT_EQ(0, DESIGN_WriteManager(0, 1, names));
        CreateDirectoryA((g_designData + "\\Design\\0").c_str(), NULL);
        CreateDirectoryA((g_designData + "\\Design\\1").c_str(), NULL);
        FILE_DataPathFunction = saved;
        MagnifierView::SetUp();
    }
    // The current design stored in Design.man.
    int StoredCurrent()
    {
        void (*saved)(const char*, CString*) = FILE_DataPathFunction;
        FILE_DataPathFunction = DesignDataPath;
        DESIGN_LIST_CLASS list;
        int r = DESIGN_ReadManager(list);
        FILE_DataPathFunction = saved;
        return r == 0 ? list.current : -2;
    }
};

TEST_F(MagnifierView, WithoutAComparisonDesignThePicturesChangeNothing)
{
    EXPECT_TRUE(GetDlgItem(bar, 2000) == NULL) << "no design list: no design chooser on the bar";
    OpenMagnifier();
    for (int picture : {2, 4, 6}) {
        ClickPicture(picture);
        EXPECT_TRUE(TraceHas("MagnifierNoComparison")) << "picture " << picture << " asks for a comparison design";
    }
    EXPECT_FALSE(TraceHas("MagnifierMode", 1500)) << "the magnifier stays a single view";
    EXPECT_TRUE(NoNewWorld(9)) << "and keeps its window";
    Exit();
}

TEST_F(MagnifierView, TheTypedFactorSetsTheMagnificationAndOneOutOfRangeIsRefused)
{
    OpenMagnifier();
    auto typeFactor = [&](const char* typed) {
        const RECT& r = cells[1];
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        WaitIdle();
        PostMessageA(magnifierBar, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Sleep(150);
        PostMessageA(magnifierBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(magnifierBar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        std::vector<double> on = NextTrace("MagnifierFactorInput");
        ASSERT_EQ(1u, on.size()) << "the factor takes the typing";
        EXPECT_EQ(1, (int)on[0]);
        WaitIdle();
        // Typed at a person's pace.
        for (int k = 0; k < 6; ++k) {
            PostMessageA(main, WM_KEYDOWN, VK_BACK, 0);
            PostMessageA(main, WM_CHAR, 8, 0);
            PostMessageA(main, WM_KEYUP, VK_BACK, 0);
            Sleep(60);
        }
        for (const char* c = typed; *c; ++c) {
            PostMessageA(main, WM_CHAR, (WPARAM)(unsigned char)*c, 0);
            Sleep(120);
        }
        PostMessageA(main, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(main, WM_CHAR, 13, 0);
        PostMessageA(main, WM_KEYUP, VK_RETURN, 0);
    };
    // Out of range: refused with the message, and the typing goes on until Esc.
    typeFactor("0");
    EXPECT_TRUE(TraceHas("MagnifierFactorRefused")) << "0 is refused";
    EXPECT_FALSE(TraceHas("MagnifierFactor", 1000)) << "the factor stays";
    Esc();
    std::vector<double> off = NextTrace("MagnifierFactorInput");
    ASSERT_EQ(1u, off.size()) << "Esc ends the typing";
    EXPECT_EQ(0, (int)off[0]);
    // 10: the magnifier shows ten times the scale of the plan view from the next F1 on.
    typeFactor("10");
    std::vector<double> factor = NextTrace("MagnifierFactor");
    ASSERT_EQ(1u, factor.size());
    EXPECT_DOUBLE_EQ(10.0, factor[0]);
    off = NextTrace("MagnifierFactorInput");
    ASSERT_EQ(1u, off.size()) << "Enter ends the typing";
    RECT rc;
    GetClientRect(Window(1), &rc);
    POINT p = {rc.right / 2, rc.bottom / 2};
    ClientToScreen(Window(1), &p);
    SetForegroundWindow(main);
    SetCursorPos(p.x, p.y);
    WaitIdle();
    keybd_event(VK_F1, 0, 0, 0);
    WORLD m = {};
    bool shown = NextWorld(9, &m);
    keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(shown);
    RECT mr;
    GetClientRect(magnifier, &mr);
    const double perPixel = plan.Width() / rc.right;
    EXPECT_NEAR(perPixel / 10 * mr.right, m.Width(), perPixel / 10 * 3) << "ten times the plan view's scale";
    Exit();
}

TEST_F(MagnifierWithDesigns, TheBarChoosesTheDesignAndTheMagnifierShowsTheComparison)
{
    // The design chooser: the designs in order, the current one selected, the view buttons after it.
    HWND combo = GetDlgItem(bar, 2000);
    ASSERT_TRUE(combo != NULL) << "the design chooser";
    ASSERT_EQ(2, (int)SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, (int)SendMessageA(combo, CB_GETCURSEL, 0, 0));
    EXPECT_EQ("1. 現況", ComboEntry(combo, 0));
    EXPECT_EQ("2. 計画", ComboEntry(combo, 1));
    EXPECT_GT(ScreenRect(Button(kViewAll)).left, ScreenRect(GetDlgItem(bar, 2002)).right) << "全体 lies after ▲";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, 2013))) << "保存 with designs";

    // ▲ on the first design selects the last, ▼ on the last the first; the choice is kept in Design.man.
    ClickButton(2002);
    std::vector<double> chosen = NextTrace("DesignSelected");
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ(1, (int)chosen[0]);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(1, (int)SendMessageA(combo, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(1, StoredCurrent());
    ClickButton(2001);
    chosen = NextTrace("DesignSelected");
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ(0, (int)chosen[0]);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(0, (int)SendMessageA(combo, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(0, StoredCurrent());
    // Choosing in the list itself.
    WaitIdle();
    PickEntry(bar, 2000, 1);
    chosen = NextTrace("DesignSelected");
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ(1, (int)chosen[0]);
    EXPECT_EQ(1, (int)chosen[1]) << "the comparison design stays";
    EXPECT_EQ(1, StoredCurrent());
    WaitIdle();
    PickEntry(bar, 2000, 0);
    chosen = NextTrace("DesignSelected");
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ(0, (int)chosen[0]);

    // 保存 asks first; No writes nothing, Yes writes the current design's settings.
    const std::string basis = v.folder + "\\DATA\\Design\\0\\Basis.des";
    ClickButton(2013);
    HWND box = v.WaitBox("確認");
    ASSERT_TRUE(box != NULL) << "保存 asks";
    EXPECT_NE(std::string::npos, v.BoxText(box).find("現在の表示設定をデザインに保存しますか？"));
    v.Answer(box, IDNO);
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(PathExists(basis)) << "No writes nothing";
    ClickButton(2013);
    box = v.WaitBox("確認");
    ASSERT_TRUE(box != NULL);
    v.Answer(box, IDYES);
    std::vector<double> saved = NextTrace("DesignSaved");
    ASSERT_EQ(1u, saved.size());
    EXPECT_EQ(0, (int)saved[0]);
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(PathExists(basis)) << "Yes writes the design's settings";

    // Points without a pattern around the centre, and the magnifier over them.
    const std::string file = v.folder + "\\scatter.txt";
    WriteScatter(file, 1000, 2000, 2.0, 400);
    ImportPoints(file, "1");
    OpenMagnifier();
    RECT mc;
    GetClientRect(magnifier, &mc);
    const int W = mc.right, H = mc.bottom, top = BarBottom(), bottom = H - 2;
    ASSERT_GT(W, 100);
    std::vector<COLORREF> single = WindowPixels(magnifier);
    std::vector<char> singleMask = Mask(single);

    // Picture 2: side by side, each half the same surroundings at the same scale.
    ClickPicture(2);
    std::vector<double> mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size()) << "side by side";
    EXPECT_EQ(1, (int)mode[0]);
    EXPECT_EQ(1, (int)mode[1]);
    EXPECT_NEAR(magnified.Width() / 2, mode[4] - mode[2], magnified.Width() * 1e-6) << "half as wide";
    EXPECT_NEAR(magnified.Height(), mode[5] - mode[3], magnified.Height() * 5e-3) << "as high";
    EXPECT_NEAR(magnified.Cx(), (mode[2] + mode[4]) / 2, magnified.Width() * 1e-6);
    std::vector<COLORREF> sideBySide = ChangedPixels(magnifier, single);
    SaveArtefact("magnifier_side_by_side");
    std::vector<char> sideMask = Mask(sideBySide);
    int n = 0;
    // The left half shows the middle of the single view; the right half the same again.
    double same = Agreement(sideMask, singleMask, W, 4, W / 2 - 4, top, bottom, W / 4, &n);
    EXPECT_GT(n, 20) << "points in the left half";
    EXPECT_GT(same, 0.9) << "the left half is the middle of the single view";
    same = Agreement(sideMask, sideMask, W, 4, W / 2 - 4, top, bottom, W / 2, &n);
    EXPECT_GT(same, 0.9) << "the right half repeats the left half";
    int dark = 0;
    int split = DarkestColumn(sideBySide, W, W / 2 - 3, W / 2 + 4, top, bottom, &dark);
    EXPECT_NEAR(W / 2, split, 2) << "the split line between the halves";
    EXPECT_GT(dark, (bottom - top) / 4) << "the dashes of the split line";
    EXPECT_LT(DarkInColumn(sideBySide, W, W / 4, top, bottom), (bottom - top) / 8) << "no line elsewhere";

    // Picture 4: the vertical split line over the whole window at the first scale.
    ClickPicture(4);
    mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size());
    EXPECT_EQ(3, (int)mode[0]);
    EXPECT_NEAR(magnified.Width(), mode[4] - mode[2], magnified.Width() * 1e-6) << "the whole width again";
    std::vector<COLORREF> swipe = ChangedPixels(magnifier, sideBySide);
    SaveArtefact("magnifier_split");
    split = DarkestColumn(swipe, W, W / 2 - 3, W / 2 + 4, top, bottom, &dark);
    EXPECT_NEAR(W / 2, split, 2) << "the split line in the middle";
    EXPECT_GT(dark, (bottom - top) / 4);
    same = Agreement(Mask(swipe), singleMask, W, 4, W - 4, top, bottom, 0, &n);
    EXPECT_GT(same, 0.9) << "both parts show the surroundings of the single view";

    // Picture 7: the split line follows the cursor to the far left, where it stops at 1 %.
    ClickPicture(7);
    ASSERT_TRUE(TraceHas("MagnifierMoving")) << "moving the split line";
    v.WaitQuiet(magnifier);
    // Moved at a hand's pace.
    for (int x : {W / 3, W / 5, 0}) {
        PostMessageA(magnifier, WM_MOUSEMOVE, 0, MAKELPARAM(x, H / 2));
        Sleep(300);
    }
    std::vector<double> moved;
    WaitFor([&] {
        std::vector<double> f = NextTrace("MagnifierSplit", 500);
        if (!f.empty())
            moved = f;
        return !moved.empty() && std::fabs(moved[1] - 0.01) < 1e-9;
    }, 8000);
    ASSERT_EQ(5u, moved.size());
    EXPECT_DOUBLE_EQ(0.01, moved[1]) << "clamped at 1 % of the width";
    PostMessageA(magnifier, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, H / 2));
    PostMessageA(magnifier, WM_LBUTTONUP, 0, MAKELPARAM(0, H / 2));
    std::vector<double> ended = NextTrace("MagnifierMoving");
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(0, (int)ended[0]) << "the click ends the moving";
    mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size());
    EXPECT_EQ(3, (int)mode[0]) << "still the vertical split";
    std::vector<COLORREF> left = ChangedPixels(magnifier, swipe);
    split = DarkestColumn(left, W, 0, W / 8, top, bottom, &dark);
    EXPECT_NEAR(W * 0.01, split, 2) << "the split line at 1 %";
    EXPECT_GT(dark, (bottom - top) / 4);
    EXPECT_LT(DarkInColumn(left, W, W / 2, top, bottom), (bottom - top) / 8) << "gone from the middle";

    // Picture 6: the comparison inside a lens around the middle, 0.2 of the window each way.
    ClickPicture(6);
    mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size());
    EXPECT_EQ(5, (int)mode[0]);
    std::vector<COLORREF> lens = ChangedPixels(magnifier, left);
    const int lensTop = (int)(H * 0.35), lensBottom = (int)(H * 0.65);
    for (double edge : {0.3, 0.7}) {
        const int x = (int)(W * edge);
        split = DarkestColumn(lens, W, x - 3, x + 4, lensTop, lensBottom, &dark);
        EXPECT_NEAR(x, split, 2) << "the lens's side at " << edge;
        EXPECT_GT(dark, (lensBottom - lensTop) / 4);
    }
    EXPECT_LT(DarkInColumn(lens, W, (int)(W * 0.01), top, bottom), (bottom - top) / 8) << "the split line is gone";

    // Picture 1: the single view again; each further press switches it between the designs.
    ClickPicture(1);
    mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size());
    EXPECT_EQ(0, (int)mode[0]);
    EXPECT_EQ(0, (int)mode[1]) << "after a comparison mode the single view shows the current design";
    EXPECT_NEAR(magnified.Width(), mode[4] - mode[2], magnified.Width() * 1e-6) << "at the same scale";
    ChangedPixels(magnifier, lens);
    ClickPicture(1);
    mode = NextTrace("MagnifierMode");
    ASSERT_EQ(6u, mode.size());
    EXPECT_EQ(0, (int)mode[0]);
    EXPECT_EQ(1, (int)mode[1]) << "and then the comparison design";
    int ignored = 0;
    DarkestColumn(SteadyPixels(magnifier), W, 0, W, top, bottom, &ignored);
    EXPECT_LT(ignored, (bottom - top) / 4) << "no split line";
    Exit();
}

TEST(MapDesigns, ADamagedDesignListIsReportedAndTheProgramStartsWithoutDesigns)
{
    ViewerProcess v;
    g_designData = v.folder + "\\DATA";
    void (*saved)(const char*, CString*) = FILE_DataPathFunction;
    FILE_DataPathFunction = DesignDataPath;
    CStringArray names;
    names.Add("現況");
    names.Add("計画");
    ASSERT_EQ(0, DESIGN_WriteManager(0, 1, names));
    FILE_DataPathFunction = saved;
    // The list cut off in the middle of the second name.
    const std::string path = g_designData + "\\Design\\Design.man";
    std::vector<unsigned char> whole = ReadAll(path);
    ASSERT_GT(whole.size(), 3u);
    whole.resize(whole.size() - 3);
    WriteAll(path, whole);
    ASSERT_TRUE(v.Start());
    HWND box = v.WaitBox("ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ障害");
    ASSERT_TRUE(box != NULL) << "the damaged list is reported";
    EXPECT_NE(std::string::npos, v.BoxText(box).find("Design.man")) << v.BoxText(box);
    v.Answer(box, IDOK);
    HWND main = v.WaitMainWindow();
    ASSERT_TRUE(main != NULL);
    HWND bar = NULL;
    ASSERT_TRUE(WaitFor([&] { return (bar = ButtonBar(main)) != NULL; }));
    EXPECT_TRUE(GetDlgItem(bar, 2000) == NULL) << "no designs: no design chooser";
    EXPECT_TRUE(WaitFor([&] { return PlanWindow(main) != NULL; }))
        << "the plan view is there";
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND exitBox = v.WaitBox("終了確認");
    ASSERT_TRUE(exitBox != NULL);
    v.Answer(exitBox, IDYES);
    EXPECT_EQ(0, v.WaitExit());
    // The damaged file is left as it was.
    EXPECT_EQ(whole, ReadAll(path));
}
