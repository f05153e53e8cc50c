// The plan view as a user sees it: the program started with its trace window (which gives the
// world window of a view after 全体 or a zoom, so that the test can compute where the data lie on
// the screen), point files imported through the import dialog, control data registered through
// the file chooser, the button bar clicked at its place and the pixels of the plan window read
// once the drawing has settled.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "data/imp_command.h"
#include "journey_fixture.h"

struct PLAN_WORLD {
    double x1, y1, x2, y2;
};

class PlanJourney : public MenuJourney {
protected:
    static const int kImportRow = 1, kSurfaceRegisterRow = 8, kSurfaceConditionsRow = 10, kControlRow = 13,
                     kControlDeleteRow = 14, kStationOffsetRow = 15, kView3DRow = 30, kSaveRow = 34,
                     kRestoreRow = 35;
    static const int kViewAll = 2003, kZoomRange = 2004;

    explicit PlanJourney(const char* artefact) : MenuJourney(1, artefact, "/DEBUG") {}
    HWND trace = NULL, bar = NULL;

    void SetUp() override
    {
        MenuJourney::SetUp();
        if (HasFatalFailure())
            return;
        trace = v.WaitBox("出力");
        ASSERT_TRUE(trace != NULL) << "the trace window of /DEBUG";
        // The trace window goes into the lower right corner, off the bar and the plan view.
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(trace, HWND_BOTTOM, sw - 160, sh - 120, 160, 120, SWP_NOACTIVATE);
        EnumChildWindows(main, FindBar, (LPARAM)&bar);
        ASSERT_TRUE(bar != NULL) << "the button bar";
        ASSERT_TRUE(WaitFor([&] { return PlanWindow() != NULL; })) << "the plan view";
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
    // The newest world window of window 1 traced after the first `from` characters.
    bool WorldSince(size_t from, PLAN_WORLD* w, unsigned timeoutMs = 8000)
    {
        return WaitFor(
            [&] {
                bool found = false;
                for (const std::string& line : TraceLines(from, "ViewWindow 5 "))
                    found = sscanf(line.c_str(), "ViewWindow 5 %lf %lf %lf %lf", &w->x1, &w->y1, &w->x2, &w->y2) == 4 ||
                            found;
                return found;
            },
            timeoutMs);
    }
    HWND PlanWindow() { return FindChildByTitlePrefix(DrawingPane(main), "描画 1"); }
    // Waits until the program waits for input with nothing queued.
    void WaitIdle() { v.WaitQuiet(PlanWindow()); }
    void Pick(int x, int y, bool right = false)
    {
        HWND w = PlanWindow();
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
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
    // 全体 on the button bar, then a pick of window 1: the whole data extent there; its world
    // window.
    bool ViewAll(PLAN_WORLD* w)
    {
        const size_t from = TraceText().size();
        WaitIdle();
        HWND button = GetDlgItem(bar, kViewAll);
        WaitFor([&] { return IsWindowEnabled(button) != 0; }, 10000);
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
            found = WorldSince(from, w, 2000);
        }
        Esc();
        return found && WaitFor([&] { return IsWindowEnabled(button) != 0; }) && CommandEnded();
    }
    // A button of the bar clicked at its place once it is enabled.
    void ClickBarButton(int id)
    {
        WaitIdle();
        HWND button = GetDlgItem(bar, id);
        WaitFor([&] { return IsWindowEnabled(button) != 0; }, 10000);
        RECT r;
        GetWindowRect(button, &r);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(button, &p);
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // 拡大 from the world window w: the range centred on (x, y) reaching `half` to the east,
    // shown in window 1; its world window.
    bool ZoomRange(const PLAN_WORLD& w, double x, double y, double half, PLAN_WORLD* out)
    {
        double cx, cy, ex, ey;
        ToPixel(w, x, y, &cx, &cy);
        ToPixel(w, x + half, y, &ex, &ey);
        const size_t from = TraceText().size();
        ClickBarButton(kZoomRange);
        Pick((int)lround(cx), (int)lround(cy));
        Pick((int)lround(ex), (int)lround(ey));
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt) {
            Pick(PlanWidth() / 2, 10);
            found = WorldSince(from, out, 2000);
        }
        Esc();
        return found && WaitFor([&] { return IsWindowEnabled(GetDlgItem(bar, kZoomRange)) != 0; }) && CommandEnded();
    }
    // The pixels of the plan window once two readings a moment apart agree.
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
    int PlanWidth()
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        return rc.right;
    }
    // The client pixel (x right, y down) of a world point of the plan in the world window w.
    void ToPixel(const PLAN_WORLD& w, double x, double y, double* px, double* py)
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        *px = (x - w.x1) / (w.x2 - w.x1) * rc.right - 0.5;
        *py = (w.y2 - y) / (w.y2 - w.y1) * rc.bottom - 0.5;
    }
    // A point file through 点群 登録: the import dialog, its file chooser and 実行.
    void Import(const std::string& path)
    {
        HWND dialog = ClickRowForDialog(v, Menu(), kImportRow, "ランダムデータ入力条件設定");
        ASSERT_TRUE(dialog != NULL);
        PressButton(dialog, IMP_ID_SELECT);
        ASSERT_TRUE(ChooseFile(v, "入力点群ﾌｧｲﾙを選択して下さい", path));
        ASSERT_TRUE(WaitFor([&] { return ControlText(dialog, IMP_ID_FILE) == path; }));
        PressButton(dialog, IMP_ID_RUN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 30000));
        ASSERT_TRUE(CommandEnded()) << "the import ends";
    }
    // 管理断面 登録 with the file.
    void RegisterControlData(const std::string& path)
    {
        HWND chooser = ClickRowForDialog(v, Menu(), kControlRow, "計画モデルの入力");
        ASSERT_TRUE(chooser != NULL);
        ASSERT_TRUE(ChooseFile(v, "計画モデルの入力", path));
        ASSERT_TRUE(CommandEnded()) << "the control data are registered";
    }

private:
    static BOOL CALLBACK FindBar(HWND w, LPARAM lp)
    {
        char cls[32] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0 && GetDlgItem(w, kViewAll)) {
            *(HWND*)lp = w;
            return FALSE;
        }
        return TRUE;
    }
};

// Pixels of the colour (within the tolerance in each of red, green and blue) in the square of
// half side r around the pixel (x, y) of a picture `width` pixels wide.
inline int ColourNear(const std::vector<COLORREF>& pixels, int width, double x, double y, int r, COLORREF c,
                      int tolerance = 40)
{
    const int height = width > 0 ? (int)(pixels.size() / width) : 0;
    int n = 0;
    for (int py = (int)lround(y) - r; py <= (int)lround(y) + r; ++py)
        for (int px = (int)lround(x) - r; px <= (int)lround(x) + r; ++px) {
            if (px < 0 || py < 0 || px >= width || py >= height)
                continue;
            COLORREF p = pixels[(size_t)py * width + px];
            if (abs(GetRValue(p) - GetRValue(c)) <= tolerance && abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
                abs(GetBValue(p) - GetBValue(c)) <= tolerance)
                ++n;
        }
    return n;
}
