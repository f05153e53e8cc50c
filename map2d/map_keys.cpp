// Navigation of the plan view without a command: the view keys F1 (magnifier while held), F2 and
// F3 (zoom at the cursor), F4 (hide the magnifier), the mouse wheel (zoom about the cursor,
// snapped to preferred scales) and the middle button (scrolling toward the cursor; with Shift the
// whole extent). Also the pixel-exact pan the scrolling uses.
#include "map2d/map_view.h"
#include "map2d/map_hooks.h"
#include "glib/glib_message_loop.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "seams/seams_glib.h"
#include "sys/sys_gui_thread.h"
#include <cmath>
#include <cstring>
#include <vector>

// Converts cursor, wheel and key input into zooms, scrolling and a magnifier. Under maps a screen
// point to view and world point, MAP_SnapScale adjusts zoom factors, and ZoomAbout or
// MAP_PanByPixels changes the window. Scrolling and the magnifier run their own loops and pump
// messages inside them, so handlers can be entered again while a loop is active; g_panning and
// g_stopPan cover this for scrolling. The magnifier is view 9: it is opened on first use, may be
// hidden and shown again, and keeps its state until MAP_CloseMagnifier resets it.
SHORT(WINAPI* MAP_KeyState)(int vk) = GetAsyncKeyState;
// -1 until the magnifier is first opened, then 9. Hiding leaves it at 9; only closing brings back
// -1.
short MAP_MagnifierWindow = -1;
// How many times larger the magnifier draws than the view under the cursor.
double MAP_MagnifierFactor = 20.0;

namespace {
// Values in the measure of MAP_SnapScaleFactor: world width times 1000 over millimetres.
// MAP_SnapScale repeats the lengths 18 and 13 as plain numbers, so a changed table needs a changed
// count there.
const double kFine[18] = {100,    200,    250,    500,    1000,   2000,   2500,    5000,    10000,
                          20000,  25000,  50000,  100000, 200000, 250000, 500000, 1000000, 2000000};
const double kCoarse[13] = {100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 250000, 500000, 1000000};
short g_magnifierOpened = 0;
// True while the scrolling loop runs. A middle press delivered by its message pump enters
// MAP_MiddleButtonPan again and then only sets g_stopPan, which NewInput reports to the loop.
bool g_panning = false;
bool g_stopPan = false;

// The window, client pixel (y from the bottom), view and world point under a screen point.
struct UNDER {
    HWND window;
    int x, y;
    short view;
    double wx, wy;
};

UNDER Under(int sx, int sy)
{
    UNDER u = {NULL, 0, 0, -1, 0, 0};
    POINT p = {sx, sy};
    u.window = WindowFromPoint(p);
    if (!u.window)
        return u;
    ScreenToClient(u.window, &p);
    RECT rc;
    GetClientRect(u.window, &rc);
    u.x = p.x;
    // Client rows count from the top, device rows from the bottom: in a pane 600 high, row 10
    // becomes 589.
    u.y = (rc.bottom - 1) - p.y;
    u.view = GLIB_FindViewAtPixel(u.window, u.x, u.y);
    if (u.view >= 0) {
        // GLIB_PixelToWorld takes the pixel by address, so it gets copies and u.x, u.y stay as
        // measured.
        int x = u.x, y = u.y;
        GLIB_PixelToWorld(u.window, &x, &y, &u.wx, &u.wy);
    }
    return u;
}

bool HasDrawCallback(short view)
{
    // The range test comes before the division and the array access, so the -1 from Under is
    // answered with false.
    if (view < 5 || view > 40)
        return false;
    return GLIB_Groups[(view - 5) / 6].redraw != nullptr;
}

void EraseCursor()
{
    if (!GLIB_Cursor.hidden)
        GLIB_EraseCursor();
}

// Scales the view's window by g about (px, py) and redraws it when the limits allow.
bool ZoomAbout(short view, double g, double px, double py)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    // The point keeps its relative place. For a window from 0 to 100, px = 25 and g = 2, the
    // result is -25 to 175, and 25 is still a quarter of the way across. A g below 1 enlarges the
    // picture.
    const double x1 = px - (px - v.wx1) * g, x2 = px + (v.wx2 - px) * g;
    const double y1 = py - (py - v.wy1) * g, y2 = py + (v.wy2 - py) * g;
    if (MAP_CheckZoomLimits(x1, y1, x2, y2))
        return false;
    EraseCursor();
    const int cursor = GLIB_SetWaitCursor(1);
    GLIB_ShowMessage("描画中・・・");
    // The zoom works on the current window, so the caller's choice is set aside and put back.
    short keep = GLIB_CurrentWindow;
    GLIB_CurrentWindow = view;
    GLIB_ZoomCurrentToRect(x1, y1, x2, y2);
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
    GLIB_ShowMessage("");
    GLIB_SetWaitCursor(cursor);
    MAP_TraceViewWindow(view);
    return true;
}

void F4Handler(int)
{
    if (MAP_MagnifierWindow >= 0)
        MAP_HideMagnifier();
}

double Counter()
{
    LARGE_INTEGER f, c;
    SEAM_QueryPerformanceFrequency(&f);
    SEAM_QueryPerformanceCounter(&c);
    // Milliseconds in both cases. The two sources have different origins, so only differences
    // between calls mean something.
    return f.QuadPart ? (double)c.QuadPart * 1000.0 / (double)f.QuadPart : GetTickCount();
}

void SleepRest(double start, double ms)
{
    // Fills a step up to its full length: after 18 ms of work in a 50 ms step it sleeps 32 ms, and
    // after longer work not at all.
    double rest = ms - (Counter() - start);
    if (rest > 1)
        Sleep((DWORD)(rest + 0.5));
}

// A new mouse-button or key input (a mouse move does not end the scrolling).
bool NewInput()
{
    return g_stopPan || GLIB_InputQueueCount() > 0 || GLIB_Mouse.left != 0 || GLIB_Mouse.right != 0;
}
}  // namespace

void MAP_RegisterViewKeys()
{
    GLIB_SetKeyHandler(GLIB_KEY_F1, MAP_RunMagnifier);
    GLIB_SetKeyHandler(GLIB_KEY_F1 + 1, MAP_ZoomInAtCursor);
    GLIB_SetKeyHandler(GLIB_KEY_F1 + 2, MAP_ZoomOutAtCursor);
    GLIB_SetKeyHandler(GLIB_KEY_F1 + 3, F4Handler);
    GLIB_KeyTableInUse = 1;
}

double MAP_SnapScale(double s, double c, double d, int coarse)
{
    // s is the present scale, d the wanted factor and t the scale it would lead to. The return
    // value is again a factor, adjusted so that s times it hits the chosen scale.
    double t = s * d;
    const double k = t * c;
    // The negated comparison also catches NaN. Targets beyond the 32-bit range or rounding to 1 or
    // less, and a scale that is not positive, leave d as it is.
    if (!(k + 0.5 <= 2147483647.0) || (long long)(k + 0.5) <= 1 || s <= 0)
        return d;
    // A table value must lie closer to the target than half the step, so snapping cannot undo the
    // zoom. From s = 1200 with d = 0.8, t is 960 and the bound 120; 1000 is 40 away and wins, and
    // the factor becomes 0.8333.
    double best = fabs(s - t) / 2;
    int index = -1;
    const double* table = coarse ? kCoarse : kFine;
    const int n = coarse ? 13 : 18;
    for (int i = 0; i < n; ++i) {
        double diff = fabs(t - table[i]);
        if (diff < best) {
            index = i;
            best = diff;
            // Near enough, the search stops. With c = 0.25 this is 5 percent of the target: 48 for
            // a target of 960.
            if (diff < 0.2 * k)
                break;
        }
    }
    // Without a table hit, targets from 100 up are rounded to a whole number: 777 * 0.8 = 621.6
    // becomes 622. Smaller ones stay unrounded.
    if (index >= 0)
        t = table[index];
    else if (t >= 100)
        t = floor(t + 0.5);
    return t / s;
}

double MAP_SnapScaleFactor(short view, double c, double d, int coarse)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    const double mm = GLIB_GetViewportWidthMm(view);
    if (mm <= 0)
        return d;
    // A world width of 500 on 250 mm gives a scale of 2000.
    return MAP_SnapScale((v.wx2 - v.wx1) * 1000.0 / mm, c, d, coarse);
}

namespace {
void ZoomAtCursor(double factor)
{
    POINT p;
    GetCursorPos(&p);
    UNDER u = Under(p.x, p.y);
    // Narrower than the wheel's test: only views 5 to 9 answer the keys, and no draw callback is
    // asked for.
    if (u.view < 5 || u.view > 9)
        return;
    double g = MAP_SnapScaleFactor(u.view, 0.1, factor, 0);
    ZoomAbout(u.view, g, u.wx, u.wy);
    APP_PumpMessages();
}
}  // namespace

void MAP_ZoomInAtCursor(int) { ZoomAtCursor(1 / 1.1); }

void MAP_ZoomOutAtCursor(int) { ZoomAtCursor(1.1); }

void MAP_WheelZoom(WPARAM keys, int delta, int x, int y)
{
    if (abs(delta) < 10)
        return;
    UNDER u = Under(x, y);
    if (!HasDrawCallback(u.view))
        return;
    const int n = abs(delta) / 120;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    // The base scales the world window, so turning forward (positive delta) uses a value below 1
    // and enlarges. Ctrl takes steps of two and the coarse table.
    const double base = ctrl ? (delta <= 0 ? 2.0 : 0.5) : (delta <= 0 ? 1.25 : 0.8);
    // A delta of -240 makes two notches: 1.25 squared is 1.5625, which is then snapped.
    const double g = MAP_SnapScaleFactor(u.view, ctrl ? 1.0 : 0.25, pow(base, n), ctrl ? 1 : 0);
    if (ZoomAbout(u.view, g, u.wx, u.wy))
        GLIB_ShowScale(u.view);
}

namespace {
// Redraws the part of the view between the pixel columns a..b and rows c..d (device pixels, rows
// from the bottom) with the matching part of the world window w; the view's own transform stays
// because the part starts at whole pixels from the view's corner.
void RedrawPart(short view, const double w[4], const double vp[4], double l, double b, double p, double rx, double ry,
                int a, int bx, int c, int d)
{
    const double vx1 = vp[0], vy1 = vp[1];
    // Viewport and window are cut by the same pixel counts, so the world length per pixel stays.
    // With l = 100, a = 100, bx = 112 and rx = 0.5, the part starts at w[0] and is 6 wide. Both
    // remain narrowed on return; the caller has to restore them.
    GLIB_SetViewport(view, vx1 + (a - l) * p, vy1 + (c - b) * p, vx1 + (bx - l) * p, vy1 + (d - b) * p);
    GLIB_SetWindow(view, w[0] + (a - l) * rx, w[1] + (c - b) * ry, w[0] + (bx - l) * rx, w[1] + (d - b) * ry);
    short keep = GLIB_CurrentWindow;
    GLIB_CurrentWindow = view;
    GLIB_RedrawWindow();
    GLIB_CurrentWindow = keep;
}
}  // namespace

int MAP_PanByPixels(short view, double dx, double dy)
{
    const double r = GLIB_GetWorldPerPixel(view);
    if (!(r > 0))
        return 1;
    // The shift is rounded to whole pixels because the picture is copied by pixels. With r = 0.5,
    // dx = 3.2 becomes 6 pixels and the window moves by -3.0.
    const double u = floor(fabs(dx) / r + 0.5), v = floor(fabs(dy) / r + 0.5);
    GLIB_VIEW& w = GLIB_Views[view];
    const double mx = -(dx < 0 ? -1 : 1) * u * r, my = -(dy < 0 ? -1 : 1) * v * r;
    const double nw[4] = {w.wx1 + mx, w.wy1 + my, w.wx2 + mx, w.wy2 + my};
    // Returns 1 with the view unchanged when the shift rounds to nothing or the size is refused; 0
    // means the view has moved.
    if ((u == 0 && v == 0) || MAP_CheckZoomLimits(nw[0], nw[1], nw[2], nw[3]))
        return 1;
    short previous = GLIB_SelectView(view);
    // Pending drawing must reach the pixels before they are copied, or it would be missing from
    // the moved picture.
    GLIB_FlushDrawing();
    const double p = GLIB_GetPixelSize(view);
    // Copied because w refers to the live view, whose viewport and window RedrawPart overwrites;
    // the values derived from them below are likewise taken beforehand.
    const double vp[4] = {w.vx1, w.vy1, w.vx2, w.vy2};
    const double l = vp[0] / p, b = vp[1] / p;
    const int L = (int)floor(l + 0.5), B = (int)floor(b + 0.5);
    const int width = (int)floor((vp[2] - vp[0]) / p + 0.5), height = (int)floor((vp[3] - vp[1]) / p + 0.5);
    const int cu = (int)u, cv = (int)v;
    const double rx = (w.wx2 - w.wx1) / ((vp[2] - vp[0]) / p), ry = (w.wy2 - w.wy1) / ((vp[3] - vp[1]) / p);
    if (cu >= width - 2 || cv >= height - 2 || width <= 0 || height <= 0) {
        // Nothing of the old picture stays: the whole view is drawn.
        GLIB_SetWindow(view, nw[0], nw[1], nw[2], nw[3]);
        short keep = GLIB_CurrentWindow;
        GLIB_CurrentWindow = view;
        GLIB_RedrawWindow();
        GLIB_CurrentWindow = keep;
    } else {
        // The picture moves right when the window moves left (dx > 0), up when it moves down.
        const int sx = dx > 0 ? L : L + cu, tx = dx > 0 ? L + cu : L;
        const int sy = dy > 0 ? B : B + cv, ty = dy > 0 ? B + cv : B;
        // The view's pixels run from L to L + width inclusive.
        GLIB_CopyPixels(sx, sy, width + 1 - cu, height + 1 - cv, tx, ty);
        if (cu > 0) {
            // The strip reaches two pixels into the copied picture to cover the seam: for L = 100
            // and cu = 12 it is 100 to 114. In a diagonal move both strips also cover the corner.
            const int a = dx > 0 ? L : L + width - cu - 2, e = dx > 0 ? L + cu + 2 : L + width;
            RedrawPart(view, nw, vp, l, b, p, rx, ry, a, e, B, B + height);
        }
        if (cv > 0) {
            const int c = dy > 0 ? B : B + height - cv - 2, d = dy > 0 ? B + cv + 2 : B + height;
            RedrawPart(view, nw, vp, l, b, p, rx, ry, L, L + width, c, d);
        }
        // Undoes the narrowing by RedrawPart and gives the view its full new window.
        GLIB_SetViewport(view, vp[0], vp[1], vp[2], vp[3]);
        GLIB_SetWindow(view, nw[0], nw[1], nw[2], nw[3]);
    }
    int group = -1, place = -1;
    // The group keeps its own copy of the window, which has to follow the view; views without a
    // group have none.
    if (GLIB_GetWindowGroup(view, &group, &place) != 255 && group >= 0 && place >= 0) {
        double* z = GLIB_Groups[group].windows[place].zoom;
        memcpy(z, nw, sizeof nw);
    }
    if (previous >= 0)
        GLIB_SelectView(previous);
    GLIB_FlushPolylineBatch();
    GLIB_FlushDrawing();
    GLIB_InvalidateWindow(GLIB_Views[view].window);
    return 0;
}

void MAP_MiddleButtonPan(WPARAM keys, int x, int y)
{
    if (g_panning) {
        // A second press ends the scrolling that runs.
        g_stopPan = true;
        return;
    }
    UNDER start = Under(x, y);
    if (keys & MK_SHIFT) {
        if (!HasDrawCallback(start.view))
            return;
        const int cursor = GLIB_SetWaitCursor(1);
        GLIB_CurrentWindow = start.view;
        GLIB_ZoomToDataExtent();
        MAP_TraceViewWindow(start.view);
        GLIB_CurrentWindow = 5;
        GLIB_InvalidateWindow(-1);
        GLIB_SetWaitCursor(cursor);
        return;
    }
    g_panning = true;
    g_stopPan = false;
    const int cursor = GLIB_SetWaitCursor(4);
    // Cleared so that a button state from before the scrolling does not end it at the first
    // NewInput.
    GLIB_Mouse.left = GLIB_Mouse.right = 0;
    std::vector<short> scrolled;
    short previous = -1;
    for (;;) {
        const double t0 = Counter();
        POINT p;
        GetCursorPos(&p);
        UNDER u = Under(p.x, p.y);
        // Off the drawable views, the last scrolled view is kept; if there is none yet, the loop
        // ends and the cleanup below still runs.
        short view = HasDrawCallback(u.view) ? u.view : previous;
        if (view < 0)
            break;
        const GLIB_VIEW& v = GLIB_Views[view];
        double cx = (v.wx1 + v.wx2) / 2, cy = (v.wy1 + v.wy2) / 2;
        double wx = u.wx, wy = u.wy;
        // The cursor is outside the kept view, so the centre stands in for it: the shift becomes
        // zero and scrolling rests until the cursor returns.
        if (u.view != view) {
            wx = cx;
            wy = cy;
        }
        EraseCursor();
        // Each step covers a tenth of the distance from the centre. A cursor 40 to the right gives
        // dx = -4, which moves the window 4 to the right.
        int moved = MAP_MagnifierView->IsComparisonView(view)
                        ? MAP_MagnifierView->Pan(view, (cx - wx) * 0.1, (cy - wy) * 0.1)
                        : MAP_PanByPixels(view, (cx - wx) * 0.1, (cy - wy) * 0.1);
        if (moved == 0) {
            bool known = false;
            for (short s : scrolled)
                known = known || s == view;
            if (!known)
                scrolled.push_back(view);
            const double r = GLIB_GetWorldPerPixel(view);
            const GLIB_VIEW& nv = GLIB_Views[view];
            cx = (nv.wx1 + nv.wx2) / 2;
            cy = (nv.wy1 + nv.wy2) / 2;
            short keepView = GLIB_SelectView(view);
            // The cross goes to the screen only: the picture kept for repainting and for the
            // next step's pixel copy never holds it, so the next step's repaint takes it away
            // instead of moving it along with the picture.
            const bool backBuffer = GLIB_BackBuffer;
            GLIB_BackBuffer = false;
            // A wide cross in colour 7 is drawn first and a thin one in colour 0 over it, so it
            // stands out on different backgrounds. Its arms are 10 pixels long at any zoom, since
            // r is world length per pixel.
            double width = GLIB_SetLineWidthMm(1.0);
            GLIB_DrawLine(cx - 10 * r, cy, cx + 10 * r, cy, 0, 7);
            GLIB_DrawLine(cx, cy - 10 * r, cx, cy + 10 * r, 0, 7);
            GLIB_SetLineWidth(0);
            GLIB_DrawLine(cx - 10 * r, cy, cx + 10 * r, cy, 0, 0);
            GLIB_DrawLine(cx, cy - 10 * r, cx, cy + 10 * r, 0, 0);
            GLIB_SetLineWidth(width);
            GLIB_FlushDrawing();
            GLIB_BackBuffer = backBuffer;
            if (keepView >= 0)
                GLIB_SelectView(keepView);
            GLIB_ShowScale(view);
        }
        previous = view;
        // GetAsyncKeyState sets the top bit while a key is down, which makes the SHORT negative.
        // Holding Ctrl therefore skips the pause and scrolls faster.
        if (MAP_KeyState(VK_CONTROL) >= 0)
            SleepRest(t0, 50);
        APP_PumpMessages();
        if (NewInput())
            break;
    }
    // Each view that was scrolled gets one complete redraw at its final window, replacing the
    // picture pieced together from copies and strips.
    for (short s : scrolled) {
        GLIB_CurrentWindow = s;
        const GLIB_VIEW& v = GLIB_Views[s];
        GLIB_ZoomCurrentToRect(v.wx1, v.wy1, v.wx2, v.wy2);
        MAP_TraceViewWindow(s);
    }
    GLIB_CurrentWindow = 5;
    GLIB_InvalidateWindow(-1);
    GLIB_SetWaitCursor(cursor);
    g_panning = false;
    g_stopPan = false;
}

void MAP_HideMagnifier()
{
    if (MAP_MagnifierWindow < 0)
        return;
    EraseCursor();
    // The pane is hidden, not destroyed: view 9 and the opened flag stay, so the next F1 shows it
    // again without opening it anew.
    int slot = GLIB_Views[9].window;
    if (slot > 0 && slot < APP_DEVICE_SLOT_COUNT && APP_DeviceSlot[slot].window)
        ShowWindow(APP_DeviceSlot[slot].window, SW_HIDE);
    APP_PumpMessages();
}

namespace {
HWND g_magnifierPane = NULL;

bool OpenMagnifier()
{
    if (g_magnifierOpened)
        return true;
    // The null shell has no pane to give, so this fails and MAP_RunMagnifier leaves its loop.
    g_magnifierPane = MAP_ShellHooks.openViewPane(NULL, 9, "拡大ウインドウ", 1);
    if (!g_magnifierPane)
        return false;
    g_magnifierOpened = 1;
    MAP_MagnifierWindow = 9;
    // Place 4 of group 0 is window 5 + 4 = 9. The view is entered here before the draw list is
    // rebuilt and the magnifier view is installed.
    GLIB_Groups[0].windows[4].shown = 1;
    GLIB_Views[9].group = 5;
    GLIB_RebuildDrawList();
    MAP_RegisterViewKeys();
    APP_PumpMessages();
    MAP_InstallMagnifierView(g_magnifierPane);
    return true;
}
}  // namespace

void MAP_RunMagnifier(int)
{
    const int cursor = GLIB_SetWaitCursor(0);
    // NaN equals nothing, so the first position always counts as new.
    double lastX = NAN, lastY = NAN;
    bool first = true;
    // The first pass runs even if F1 is already released, so a short press still shows the
    // magnifier.
    while (first || MAP_KeyState(VK_F1) < 0) {
        first = false;
        const double t0 = Counter();
        POINT p;
        GetCursorPos(&p);
        UNDER u = Under(p.x, p.y);
        HWND pane = MAP_ShellHooks.drawingPane();
        if (!u.window || !pane || GetParent(u.window) != pane || u.view < 5 || u.view > 10) {
            APP_PumpMessages();
            Sleep(10);
            continue;
        }
        // A resting cursor over a normal view causes no redraw. Inside the magnifier each scroll
        // step changes the world point under it, so scrolling goes on.
        if (u.wx == lastX && u.wy == lastY) {
            APP_PumpMessages();
            Sleep(10);
            continue;
        }
        if (!OpenMagnifier())
            break;
        const GLIB_VIEW& m = GLIB_Views[9];
        double x1, y1, x2, y2;
        const bool inside = u.view == 9 || u.view == 10;
        if (inside) {
            const double cx = (m.wx1 + m.wx2) / 2, cy = (m.wy1 + m.wy2) / 2;
            // Inside the magnifier the window moves a fifth of the way toward the cursor: 50 to
            // the right of the centre gives dx = -10, and both edges grow by 10.
            const double dx = (cx - u.wx) * 0.2, dy = (cy - u.wy) * 0.2;
            x1 = m.wx1 - dx;
            x2 = m.wx2 - dx;
            y1 = m.wy1 - dy;
            y2 = m.wy2 - dy;
        } else {
            const GLIB_VIEW& v = GLIB_Views[u.view];
            const double mm = GLIB_GetViewportWidthMm(u.view), mm9 = GLIB_GetViewportWidthMm(9);
            const double scale = mm > 0 ? (v.wx2 - v.wx1) * 1000.0 / mm : 1;
            // With scale 2000, factor 20 and a magnifier 120 mm wide, hw is 2000 / 20 * 120 / 1000
            // / 2 = 6, so it shows a width of 12 around the cursor.
            const double hw = scale / MAP_MagnifierFactor * mm9 / 1000.0 / 2;
            const double aspect = m.vx2 > m.vx1 ? (m.vy2 - m.vy1) / (m.vx2 - m.vx1) : 1;
            const double hh = hw * aspect;
            x1 = u.wx - hw;
            x2 = u.wx + hw;
            y1 = u.wy - hh;
            y2 = u.wy + hh;
            // If the magnified size is refused, the magnifier takes over the window of the view
            // under the cursor.
            if (MAP_CheckZoomLimits(x1, y1, x2, y2)) {
                x1 = v.wx1;
                y1 = v.wy1;
                x2 = v.wx2;
                y2 = v.wy2;
            }
        }
        EraseCursor();
        short keep = GLIB_CurrentWindow;
        GLIB_CurrentWindow = 9;
        GLIB_ZoomCurrentToRect(x1, y1, x2, y2);
        GLIB_CurrentWindow = keep;
        MAP_TraceViewWindow(9);
        ShowWindow(g_magnifierPane, SW_SHOWNORMAL);
        GLIB_InvalidateWindow(-1);
        if (inside)
            SleepRest(t0, 50);
        APP_PumpMessages();
        lastX = u.wx;
        lastY = u.wy;
        Sleep(10);
    }
    GLIB_SetWaitCursor(cursor);
}

void MAP_CloseMagnifier()
{
    if (MAP_MagnifierWindow < 0 || !g_magnifierOpened)
        return;
    EraseCursor();
    if (g_magnifierPane)
        MAP_ShellHooks.unregisterTopWindow(g_magnifierPane);
    MAP_RemoveMagnifierView();
    // Read before GLIB_CloseView(9), while the view still names its device slot.
    int slot = GLIB_Views[9].window;
    if (slot > 0 && slot < APP_DEVICE_SLOT_COUNT)
        APP_CloseDeviceSlot(slot, 0);
    GLIB_CloseView(9);
    // Closing the slot may already have destroyed the pane, so the handle is tested before it is
    // used again.
    if (g_magnifierPane && IsWindow(g_magnifierPane))
        DestroyWindow(g_magnifierPane);
    g_magnifierPane = NULL;
    GLIB_Groups[0].windows[4].slot = -1;
    GLIB_Groups[0].windows[4].shown = 0;
    MAP_MagnifierWindow = -1;
    g_magnifierOpened = 0;
}
