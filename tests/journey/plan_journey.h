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
#include "journey_fixture.h"
#include "trace_window.h"

class PlanJourney : public MenuJourney {
protected:
    static const int kViewAll = kBarViewAll, kZoomRange = 2004;

    explicit PlanJourney(const char* artefact) : MenuJourney(kImportRow, artefact, "/DEBUG") {}
    HWND trace = NULL, bar = NULL;

    void SetUp() override
    {
        MenuJourney::SetUp();
        if (HasFatalFailure())
            return;
        FindPlanView(&trace, &bar);
    }

    std::string Trace() { return TraceText(trace); }
    // The newest world window of window 1 traced after the first `from` characters.
    bool WorldSince(size_t from, WORLD* w, unsigned timeoutMs = 8000)
    {
        return WaitFor([&] { return LastWorld(Trace(), from, 5, w); }, timeoutMs);
    }
    HWND PlanWindow() { return ::PlanWindow(main); }
    // Waits until the program waits for input with nothing queued and the plan is at rest.
    void WaitIdle() { v.WaitQuiet(PlanWindow()); }
    // A left (or right) click at a client pixel of window 1, the pointer moved there first.
    void Pick(int x, int y, bool right = false)
    {
        HWND w = PlanWindow();
        WaitIdle();
        PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Sleep(100);
        PostMessageA(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(w, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // 全体 on the button bar, then a pick of window 1: the whole data extent there; its world
    // window.
    bool ViewAll(WORLD* w)
    {
        const size_t from = Trace().size();
        ClickBarButton(kViewAll);
        HWND button = GetDlgItem(bar, kViewAll);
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
        ClickAtCentre(button);
    }
    // 拡大 from the world window w: the range centred on (x, y) reaching `half` to the east,
    // shown in window 1; its world window.
    bool ZoomRange(const WORLD& w, double x, double y, double half, WORLD* out)
    {
        double cx, cy, ex, ey;
        ToPixel(w, x, y, &cx, &cy);
        ToPixel(w, x + half, y, &ex, &ey);
        const size_t from = Trace().size();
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
    std::vector<COLORREF> Pixels() { return SteadyPixels(PlanWindow(), 2000, 200); }
    int PlanWidth()
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        return rc.right;
    }
    // The client pixel (x right, y down) of a world point of the plan in the world window w.
    void ToPixel(const WORLD& w, double x, double y, double* px, double* py)
    {
        RECT rc;
        GetClientRect(PlanWindow(), &rc);
        *px = (x - w.x1) / (w.x2 - w.x1) * rc.right - 0.5;
        *py = (w.y2 - y) / (w.y2 - w.y1) * rc.bottom - 0.5;
    }
    // 管理断面 登録 with the file.
    void RegisterControlData(const std::string& path)
    {
        HWND chooser = ClickRowForDialog(v, Menu(), kControlRegisterRow, kModelChooser);
        ASSERT_TRUE(chooser != NULL);
        ASSERT_TRUE(ChooseFile(v, kModelChooser, path));
        ASSERT_TRUE(CommandEnded()) << "the control data are registered";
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
