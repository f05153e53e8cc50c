// The scale window at the right end of the message line, as a user reads it in the real program:
// its text is read off the screen character by character (each cell matched against the
// characters drawn in the program's cell font) and compared with the scale computed here from the
// plan window's size and the screen's resolution, at the start and after the bar's ＋ has zoomed
// the plan view in.
#include <windows.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "cell_text.h"
#include "journey_fixture.h"

namespace {
const int kZoomIn = 2006;

// Reads the text "S:1/<number>" off a picture of cells drawn 8 pixels apart: the place and font
// weight where "S:1/" agrees best, then cell by cell the character that agrees best, up to the
// first blank cell. Empty when "S:1/" is not found.
std::string ReadScaleText(std::vector<char> picture, int pw, int ph)
{
    // The window's frame lines cross the cells: they count as neither dark nor light.
    MaskFrameLines(&picture, pw, ph);
    POINT at = {0, 0};
    int bweight = 0;
    const double best = FindCells(picture, pw, ph, "S:1/", &at, &bweight);
    const int bx = at.x, by = at.y;
    if (best < 0.7)
        return "";
    std::string text = "S:1/";
    for (int cell = 4; bx + 8 * (cell + 1) <= pw; ++cell) {
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                ink += picture[(size_t)(by + y) * pw + bx + 8 * cell + x] == 1;
        if (ink == 0)
            break;
        char found = '?';
        double agree = 0;
        for (char c : std::string("0123456789.E+")) {
            int w = 0, h = 0;
            std::vector<char> g = RenderedCells(std::string(1, c), bweight, &w, &h);
            const double a = CellAgreement(picture, pw, ph, g, w, h, bx + 8 * cell, by);
            if (a > agree) {
                agree = a;
                found = c;
            }
        }
        text += found;
    }
    return text;
}

std::string ScaleText(double scale)
{
    char text[64];
    if (scale >= 999999.9)
        snprintf(text, sizeof text, "S:1/%-.0f", scale);
    else
        snprintf(text, sizeof text, "S:1/%-G", scale);
    return text;
}

class ScaleWindow : public MenuJourney {
protected:
    ScaleWindow() : MenuJourney(kImportRow, "scale_window_left_open") {}

    // The small window of the program over the right end of the message pane.
    HWND Scale()
    {
        HWND pane = MessagePane(main);
        if (!pane)
            return NULL;
        RECT pr;
        GetWindowRect(pane, &pr);
        for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            if (c == pane || !IsWindowVisible(c) || !GetWindowRect(c, &r))
                continue;
            if (r.right - r.left < 300 && r.left > (pr.left + pr.right) / 2 && r.bottom > pr.top && r.top < pr.bottom)
                return c;
        }
        return NULL;
    }
    // The scale the window shows, read off its pixels (0 when no "S:1/" is found).
    double Shown()
    {
        HWND w = Scale();
        if (!w)
            return 0;
        RECT rc;
        GetClientRect(w, &rc);
        const std::string text = ReadScaleText(DarkPixels(WindowPixels(w)), rc.right, rc.bottom);
        read = text;
        return text.size() > 4 && text.compare(0, 4, "S:1/") == 0 ? atof(text.c_str() + 4) : 0;
    }
    std::string read;
    // The scale of the plan window whose world window is `height` world units high (or wide,
    // when the window is taller than wide), from its pixels and the screen's pixels per inch.
    double Expected(double side)
    {
        RECT rc;
        GetClientRect(Plan(), &rc);
        HDC screen = GetDC(NULL);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(NULL, screen);
        const int shorter = rc.bottom < rc.right ? rc.bottom : rc.right;
        return side * 1000.0 * dpi / (25.4 * shorter);
    }
    HWND Plan() { return PlanWindow(main); }
    // Only until the program waits for input.
    void WaitIdle() override
    {
        HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, v.Pid());
        if (p) {
            WaitForInputIdle(p, 5000);
            CloseHandle(p);
        }
    }
};

}  // namespace

TEST_F(ScaleWindow, ShowsTheScaleOfThePlanViewAndFollowsTheZoom)
{
    HWND bar = NULL;
    ASSERT_TRUE(WaitFor([&] { return (bar = ButtonBar(main)) != NULL && Plan() != NULL; }))
        << "the button bar and the plan view";
    // Without data the plan view shows 0 to 100 both ways with a margin of 5 on each side: its
    // shorter side spans 110.
    // The world window's sides follow from whole pixels: the scale lies within a thousandth of
    // the one of a side of exactly 110.
    const double start = Expected(110);
    double shown = 0;
    EXPECT_TRUE(WaitFor([&] { return (shown = Shown()) != 0; }, 20000)) << "the scale window shows a scale";
    if (shown == 0)
        SaveArtefact("scale_window_start");
    EXPECT_NEAR(start, shown, start * 1e-3) << "read " << read << ", expected about " << ScaleText(start);

    // ＋ and a pick in the plan view: the scale doubles (the denominator halves).
    const std::vector<COLORREF> before = WindowPixels(Scale());
    WaitIdle();
    WaitFor([&] { return IsWindowEnabled(GetDlgItem(bar, kZoomIn)) != FALSE; }, 10000);
    HWND plus = GetDlgItem(bar, kZoomIn);
    const std::vector<COLORREF> idleLine = WindowPixels(MessagePane(main));
    PostMessageA(plus, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(plus, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitFor([&] { return WindowPixels(MessagePane(main)) != idleLine; }, 10000))
        << "＋ asks for the window on the message line";
    RECT rc;
    GetClientRect(Plan(), &rc);
    WaitIdle();
    PostMessageA(Plan(), WM_MOUSEMOVE, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
    PostMessageA(Plan(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right / 2, rc.bottom / 2));
    PostMessageA(Plan(), WM_LBUTTONUP, 0, MAKELPARAM(rc.right / 2, rc.bottom / 2));
    EXPECT_TRUE(WaitFor([&] { return WindowPixels(Scale()) != before; }, 15000)) << "the zoom changes the scale";
    double zoomed = 0;
    EXPECT_TRUE(WaitFor([&] { return (zoomed = Shown()) != 0 && zoomed != shown; }, 10000))
        << "the scale window shows the new scale";
    if (zoomed == 0)
        SaveArtefact("scale_window_zoomed");
    // Six significant digits are shown.
    EXPECT_NEAR(shown / 2, zoomed, shown * 1e-5) << "read " << read << " after " << ScaleText(shown);
    Esc();
    ASSERT_TRUE(CommandEnded()) << "Esc ends ＋";
    Exit();
}
