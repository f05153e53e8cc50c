// Graphic-window groups, zoom and redraw.
#include "glib/glib_group.h"
#include "glib/glib_hooks.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include "glib/glib_input.h"
#include "glib/device_slots.h"
#include "sys/s_memory.h"
#include "glib/glib_textinput.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>

// Handles graphic windows 5 to 40 as six groups of six, turning zoom requests into a view's window
// bounds followed by a redraw. A zoom sets the view, copies the resulting bounds into the group's
// entry and calls GLIB_RedrawWindow. That call saves the input and cursor state, gives the view a
// group of its own, runs the redraw hook and then puts the state back. The target is passed
// through GLIB_CurrentWindow rather than as an argument, so loops over windows set it before each
// call. Grid drawing, list window placement and drag feedback work beside this path.
GLIB_GROUP GLIB_Groups[GLIB_GROUP_COUNT];
short GLIB_CurrentWindow = -1;
double GLIB_MinExtent = 0.001;
void (*GLIB_RedrawHook)() = GLIB_StandardRedraw;
short GLIB_CoordLabelMode = 0;
void (*GLIB_ScaleWindowHook)(const char* text) = nullptr;
// No computed scale is negative, so -1 makes the next GLIB_ShowScale write its text instead of
// taking it as unchanged.
double GLIB_LastScale = -1;
void (*GLIB_ScaleChangedHook)(int window) = nullptr;

namespace {
const double kIdentity[6] = {1, 0, 0, 0, 1, 0};

// Runs the reset at program start, because zeroed storage would read as valid: slot 0 and segment
// 0 are both usable numbers, and only -1 means none.
struct InitGroups {
    InitGroups() { GLIB_ResetGroups(); }
} g_initGroups;

// Returns null for a window outside 5..40 and then leaves *place untouched, so callers test the
// pointer before they use the place.
GLIB_GROUP* GroupOf(int window, int* place)
{
    int group, p;
    if (GLIB_GetWindowGroup(window, &group, &p) == 255)
        return nullptr;
    if (place)
        *place = p;
    return &GLIB_Groups[group];
}

// A valid GLIB_CurrentWindow wins, then the selected view, then view 0, so the result can index
// GLIB_Views even when nothing is selected.
short TargetView()
{
    if (GLIB_CurrentWindow >= 0 && GLIB_CurrentWindow < GLIB_VIEW_COUNT)
        return GLIB_CurrentWindow;
    return GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
}

// Reads the bounds back from the view instead of taking those asked for, so the entry holds what
// GLIB_SetWindowKeepAspect really left there. Views outside the groups have no entry and are
// skipped.
void CopyWindowToEntry(short n)
{
    int place;
    GLIB_GROUP* g = GroupOf(n, &place);
    if (!g)
        return;
    const GLIB_VIEW& v = GLIB_Views[n];
    double* z = g->windows[place].zoom;
    z[0] = v.wx1;
    z[1] = v.wy1;
    z[2] = v.wx2;
    z[3] = v.wy2;
}

// Corners may come in either order. With a margin, a flat rectangle 0..100 by 0..0 first gets the
// height -10..10 and then 5% on each side, giving -5..105 by -11..11.
void Zoom(double x1, double y1, double x2, double y2, bool margin)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    double w = x2 - x1, h = y2 - y1;
    // A single point has no size to derive a margin from, so it opens to 200 by 200 units around
    // itself.
    if (w == 0 && h == 0) {
        x1 -= 100;
        x2 += 100;
        y1 -= 100;
        y2 += 100;
    } else if (w == 0) {
        x1 -= 0.1 * h;
        x2 += 0.1 * h;
    } else if (h == 0) {
        y1 -= 0.1 * w;
        y2 += 0.1 * w;
    }
    if (margin) {
        double mx = 0.05 * (x2 - x1), my = 0.05 * (y2 - y1);
        x1 -= mx;
        x2 += mx;
        y1 -= my;
        y2 += my;
    }
    short n = TargetView();
    GLIB_SetWindowKeepAspect(n, x1, y1, x2, y2);
    CopyWindowToEntry(n);
    GLIB_RedrawWindow();
}

// Compares bytes, not values, so a -0.0 in place of a zero counts as a transform.
bool IsIdentity(const double t[6]) { return memcmp(t, kIdentity, sizeof kIdentity) == 0; }
}  // namespace

// Window 20 gives (20 - 5) / 6 = group 2, place 3 and first window 17. Either pointer may be null.
int GLIB_GetWindowGroup(int window, int* group, int* place)
{
    if (window < 5 || window > 40) {
        if (group)
            *group = 255;
        if (place)
            *place = -1;
        return 255;
    }
    int g = (window - 5) / 6;
    if (group)
        *group = g;
    if (place)
        *place = window - (5 + 6 * g);
    return 5 + 6 * g;
}

// Also clears the callbacks and the zoom rectangles, so a group stays out of layout and redraw
// until GLIB_SetGroupCallbacks is called again.
void GLIB_ResetGroups()
{
    for (GLIB_GROUP& g : GLIB_Groups) {
        memset(&g, 0, sizeof g);
        for (short& s : g.segments)
            s = -1;
        memcpy(g.transform, kIdentity, sizeof kIdentity);
        for (GLIB_GROUP_WINDOW& w : g.windows)
            w.slot = -1;
    }
    GLIB_CurrentWindow = -1;
    GLIB_LastScale = -1;
}

void GLIB_SetGroupCallbacks(int group, GLIB_REDRAW_CALLBACK redraw, GLIB_EXTENT_CALLBACK extent)
{
    if (group < 0 || group >= GLIB_GROUP_COUNT)
        return;
    GLIB_Groups[group].redraw = redraw;
    GLIB_Groups[group].extent = extent;
}

// Makes each of the six views a group of its own, so that work on one does not reach views linked
// to it. The array is filled only for windows 5..40 and must go back to GLIB_ReattachGroupViews
// with a window of the same group.
void GLIB_DetachGroupViews(int window, short saved[6])
{
    int first = GLIB_GetWindowGroup(window, nullptr, nullptr);
    if (first == 255)
        return;
    for (int k = 0; k < 6; ++k) {
        saved[k] = GLIB_Views[first + k].group;
        GLIB_Views[first + k].group = (short)(first + k);
        GLIB_RebuildDrawList();
    }
}

void GLIB_ReattachGroupViews(int window, const short saved[6])
{
    int first = GLIB_GetWindowGroup(window, nullptr, nullptr);
    if (first == 255)
        return;
    for (int k = 0; k < 6; ++k) {
        GLIB_Views[first + k].group = saved[k];
        GLIB_RebuildDrawList();
    }
}

// Changes only the group's entries and draws nothing; the views follow when GLIB_SetGroupLayout
// applies the entries.
void GLIB_ZoomGroupToExtent(int group)
{
    if (group < 0 || group >= GLIB_GROUP_COUNT)
        return;
    GLIB_GROUP& g = GLIB_Groups[group];
    if (!g.extent)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g.extent(&x1, &y1, &x2, &y2);
    double mx = 0.05 * (x2 - x1), my = 0.05 * (y2 - y1);
    // The floor keeps the rectangle from being empty when the data is a point or a straight line
    // along an axis.
    if (10 * GLIB_MinExtent > mx)
        mx = 10 * GLIB_MinExtent;
    if (10 * GLIB_MinExtent > my)
        my = 10 * GLIB_MinExtent;
    GLIB_CurrentWindow = -1;
    g.zoomed = 0;
    memcpy(g.transform, kIdentity, sizeof kIdentity);
    double* z = g.windows[0].zoom;
    z[0] = x1 - mx;
    z[1] = y1 - my;
    z[2] = x2 + mx;
    z[3] = y2 + my;
    g.windows[0].shown = 1;
    double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The other five windows get a tiny rectangle at the centre and are hidden. For an extent of
    // 0..100 in x, mx is 5, so window 0 gets -5..105 and these get 49.95..50.05.
    for (int k = 1; k < 6; ++k) {
        double* o = g.windows[k].zoom;
        o[0] = cx - 0.01 * mx;
        o[1] = cy - 0.01 * my;
        o[2] = cx + 0.01 * mx;
        o[3] = cy + 0.01 * my;
        g.windows[k].shown = 0;
    }
}

// Adds the 5% margin; GLIB_ZoomCurrentToRect takes the rectangle as given.
void GLIB_ZoomToRect(double xmin, double ymin, double xmax, double ymax) { Zoom(xmin, ymin, xmax, ymax, true); }

void GLIB_ZoomCurrentToRect(double xmin, double ymin, double xmax, double ymax)
{
    Zoom(xmin, ymin, xmax, ymax, false);
}

void GLIB_ZoomToDataExtent()
{
    short n = TargetView();
    GLIB_GROUP* g = GroupOf(n, nullptr);
    if (!g || !g->extent)
        return;
    // The extent callback receives no window number, so the target view is selected while it runs.
    // The earlier view is selected again before the zoom, which does its own selecting.
    short previous = GLIB_SelectView(n);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g->extent(&x1, &y1, &x2, &y2);
    if (previous >= 0 && previous != n)
        GLIB_SelectView(previous);
    GLIB_ZoomToRect(x1, y1, x2, y2);
}

// Refreshes the whole group: the target window is zoomed, which redraws it, and the other shown
// windows are redrawn with their bounds unchanged. Afterwards GLIB_CurrentWindow stays on the
// group's first window, not on its former value.
void GLIB_ZoomToDataExtentRedraw()
{
    short n = TargetView();
    int place;
    GLIB_GROUP* g = GroupOf(n, &place);
    if (!g || !g->extent)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g->extent(&x1, &y1, &x2, &y2);
    int first = GLIB_GetWindowGroup(n, nullptr, nullptr);
    for (int k = 0; k < 6; ++k) {
        const GLIB_GROUP_WINDOW& w = g->windows[k];
        if (w.slot < 0 || !w.shown)
            continue;
        GLIB_CurrentWindow = (short)(first + k);
        if (first + k == n)
            GLIB_ZoomToRect(x1, y1, x2, y2);
        else
            GLIB_RedrawWindow();
    }
    GLIB_CurrentWindow = (short)first;
}

// The steps nest, so what is saved first is restored last. The state is saved before the views are
// detached, because the cursor slot it records depends on the view's group.
void GLIB_RedrawWindow()
{
    short n = TargetView();
    GLIB_REDRAW_STATE state;
    GLIB_SaveRedrawState(&state);
    GLIB_FlushDrawing();
    short segment = GLIB_State.openSegment;
    // The open segment is set aside while the redraw draws, and its number is kept in a local for
    // reopening below.
    if (segment >= 0) {
        GLIB_State.openSegment = -1;
        GLIB_FlushDrawing();
    }
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    short saved[6];
    bool grouped = GLIB_GetWindowGroup(n, nullptr, nullptr) != 255;
    if (grouped)
        GLIB_DetachGroupViews(n, saved);
    GLIB_EraseCursor();
    // Needed for views outside 5..40 too, which GLIB_DetachGroupViews does not handle.
    GLIB_Views[n].group = n;
    GLIB_RebuildDrawList();
    short previous = GLIB_SelectView(n);
    if (GLIB_RedrawHook)
        GLIB_RedrawHook();
    if (grouped)
        GLIB_ReattachGroupViews(n, saved);
    GLIB_FlushDrawing();
    if (previous >= 0 && previous != GLIB_State.currentView)
        GLIB_SelectView(previous);
    GLIB_RestoreAttributes(&attr);
    // The redraw may have released the segment's buffer, so it is reopened only if the buffer
    // still exists, with the position at the end so that further records are appended.
    if (segment >= 0 && GLIB_Segments[segment].buffer) {
        GLIB_State.openSegment = segment;
        GLIB_Segments[segment].buffer->position = GLIB_Segments[segment].length;
    }
    GLIB_RaiseTopWindowsHook();
    GLIB_RestoreRedrawState(&state);
    // Called after the state is restored, so the hook sees the caller's view and attributes and
    // not those of the redraw.
    if (GLIB_ScaleChangedHook && grouped)
        GLIB_ScaleChangedHook(n);
}

// Points GLIB_CurrentWindow at the selected view for one redraw, since GLIB_RedrawWindow would
// otherwise prefer the graphic window.
void GLIB_RedrawCurrentView()
{
    short window = GLIB_CurrentWindow;
    GLIB_CurrentWindow = GLIB_State.currentView;
    GLIB_RedrawWindow();
    GLIB_CurrentWindow = window;
}

void GLIB_RedrawMainGroup()
{
    short window = GLIB_CurrentWindow;
    for (int k = 0; k < 6; ++k) {
        const GLIB_GROUP_WINDOW& w = GLIB_Groups[0].windows[k];
        if (w.slot < 0 || !w.shown)
            continue;
        GLIB_CurrentWindow = (short)(5 + k);
        GLIB_RedrawWindow();
    }
    GLIB_CurrentWindow = window;
}

// Order matters on the screen: frames, the group's own drawing, the grid, then the segments on
// top. It saves the state itself, so it can also run without GLIB_RedrawWindow around it.
void GLIB_StandardRedraw()
{
    GLIB_REDRAW_STATE state;
    short n = GLIB_SaveRedrawState(&state);
    if (n < 0)
        n = 0;
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    GLIB_SetDrawMode(0);
    GLIB_SetLineWidth(0);
    GLIB_DrawViewFrames();
    // A linked view draws with the callback of the group it is linked to; if that number is
    // outside 5..40, its own number decides.
    GLIB_GROUP* g = GroupOf(GLIB_Views[n].group, nullptr);
    if (!g)
        g = GroupOf(n, nullptr);
    if (g && g->redraw)
        g->redraw();
    GLIB_RestoreAttributes(&attr);
    // The grid follows the view's own group, because the transform belongs to that group and not
    // to the linked one.
    int gi;
    if (GLIB_GetWindowGroup(n, &gi, nullptr) != 255)
        GLIB_DrawGroupGrid(gi, GLIB_BackgroundColour);
    if (g)
        for (short s : g->segments)
            if (s >= 0 && s < GLIB_SEGMENT_COUNT)
                GLIB_ReplaySegment(s, 0, 0, LLONG_MAX);
    GLIB_FlushPolylineBatch();
    GLIB_RestoreRedrawState(&state);
}

// World width times 1000 over the viewport width in millimetres: 50 units across 100 mm give 500.
// A negative view means the selected one, and 0 means that there is no scale.
double GLIB_GetViewScale(short view)
{
    short n = view < 0 ? (GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView) : view;
    if (n >= GLIB_VIEW_COUNT)
        return 0;
    double mm = GLIB_GetViewportWidthMm(n);
    if (!(mm > 0))
        return 0;  // a viewport without width has no scale
    const GLIB_VIEW& v = GLIB_Views[n];
    double w = v.wx2 - v.wx1;
    return (w < 0 ? -w : w) * 1000 / mm;
}

// %G keeps six significant digits and would turn 1250000 into 1.25E+06, so large scales are
// printed as whole numbers. 500 gives "S:1/500".
void GLIB_FormatScale(double scale, char* out, int size)
{
    if (scale >= 999999.9)
        snprintf(out, size, "S:1/%-.0f", scale);
    else
        snprintf(out, size, "S:1/%-G", scale);
}

// A group with a transform hides the scale. Otherwise the text is written only when the value
// differs from the last one shown, which saves rewriting it on every redraw.
void GLIB_ShowScale(int window)
{
    short previous = GLIB_State.currentView;
    GLIB_GROUP* g = GroupOf(window, nullptr);
    if (g && !IsIdentity(g->transform)) {
        if (GLIB_ScaleWindowHook)
            GLIB_ScaleWindowHook(nullptr);
    } else if (window >= 0 && window < GLIB_VIEW_COUNT) {
        double scale = GLIB_GetViewScale((short)window);
        if (scale != GLIB_LastScale) {
            char text[64];
            GLIB_FormatScale(scale, text, sizeof text);
            if (GLIB_ScaleWindowHook)
                GLIB_ScaleWindowHook(text);
            GLIB_LastScale = scale;
        }
    }
    if (previous >= 0 && previous != GLIB_State.currentView)
        GLIB_SelectView(previous);
}

// The transform is shared by all six windows of the group, whichever one is passed. If either row
// is null, the identity is restored.
void GLIB_SetGroupTransform(int window, const double row1[3], const double row2[3])
{
    int place;
    GLIB_GROUP* g = GroupOf(window, &place);
    if (!g)
        return;
    if (row1 && row2) {
        memcpy(g->transform, row1, 3 * sizeof(double));
        memcpy(g->transform + 3, row2, 3 * sizeof(double));
    } else {
        memcpy(g->transform, kIdentity, sizeof kIdentity);
    }
    int first = GLIB_GetWindowGroup(window, nullptr, nullptr);
    // The coordinate display of the group's first window reads the linear part and offsets.
    memcpy(GLIB_CursorSlots[first].factors, g->transform, 5 * sizeof(double));
}

void GLIB_ShowCoordLabels(int window, int on)
{
    if (window < 0 || window >= GLIB_VIEW_COUNT)
        return;
    GLIB_EraseCursor();
    GLIB_CURSOR_SLOT& s = GLIB_CursorSlots[window];
    if (on) {
        // Swaps the axes: x' = y and y' = x, so (3, 7) is shown as (7, 3). As this is not the
        // identity, GLIB_ShowScale hides the scale for the group meanwhile.
        const double r1[3] = {0, 1, 0}, r2[3] = {1, 0, 0};
        GLIB_SetGroupTransform(window, r1, r2);
        strcpy(s.xLabel, "sX:");
        strcpy(s.yLabel, "sY:");
    } else {
        GLIB_SetGroupTransform(window, nullptr, nullptr);
        strcpy(s.xLabel, "mX:");
        strcpy(s.yLabel, "mY:");
    }
    GLIB_CoordLabelMode = (short)(on ? 1 : 0);
}

// ---- views of the main group ----

namespace {
// Calls f for the shown windows of group 0 and rebuilds the draw list once at the end, so f may
// change a view's group without rebuilding it.
template <class F>
void ForMainGroupViews(F f)
{
    short previous = GLIB_State.currentView;
    if (!GLIB_Cursor.suspended)
        GLIB_EraseCursor();
    for (int k = 0; k < 6; ++k) {
        const GLIB_GROUP_WINDOW& w = GLIB_Groups[0].windows[k];
        if (w.slot >= 0 && w.shown)
            f((short)(5 + k));
    }
    GLIB_RebuildDrawList();
    if (previous >= 0 && previous != GLIB_State.currentView)
        GLIB_SelectView(previous);
}
}  // namespace

void GLIB_LinkMainGroupViews()
{
    // View 5 is selected before the helper runs, so the helper takes 5 as the view to return to;
    // the caller's view has to be restored here.
    short previous = GLIB_SelectView(5);
    ForMainGroupViews([](short v) { GLIB_Views[v].group = 5; });
    if (previous >= 0 && previous != GLIB_State.currentView)
        GLIB_SelectView(previous);
}

void GLIB_UnlinkMainGroupViews()
{
    ForMainGroupViews([](short v) { GLIB_Views[v].group = v; });
}

// A window outside 5..40 matches no group and changes nothing. Groups without a redraw callback
// are skipped.
void GLIB_SetGroupLayout(int mode, int window)
{
    for (int gi = 0; gi < GLIB_GROUP_COUNT; ++gi) {
        int first = 5 + 6 * gi;
        if (window != -1 && GLIB_GetWindowGroup(window, nullptr, nullptr) != first)
            continue;
        GLIB_GROUP& g = GLIB_Groups[gi];
        if (!g.redraw)
            continue;
        short main = (short)first;
        if (main == 5) {
            for (int k = 0; k < 4; ++k) {
                GLIB_GROUP_WINDOW& w = g.windows[k];
                const double* z = w.zoom;
                // An entry without width or height has not been filled yet, as after a reset, and
                // would give the view an empty window.
                if (z[0] == z[2] || z[1] == z[3])
                    continue;
                // GLIB_ZoomGroupToExtent clears zoomed, so the tiny rectangles it gives the other
                // windows are not applied here.
                if (k > 0 && !g.zoomed)
                    continue;
                short v = (short)(5 + k);
                // Mode 1 takes the shown state from the view and sets its viewport again. In other
                // modes the stored state stands, and hidden windows are left alone.
                if (mode == 1) {
                    w.shown = GLIB_Views[v].active;
                    GLIB_SetViewport(v, GLIB_Views[v].vx1, GLIB_Views[v].vy1, GLIB_Views[v].vx2, GLIB_Views[v].vy2);
                } else if (!w.shown) {
                    continue;
                }
                GLIB_SetWindowKeepAspect(v, z[0], z[1], z[2], z[3]);
            }
        } else {
            const double* z = g.windows[0].zoom;
            if (z[0] != z[2] && z[1] != z[3])
                GLIB_SetWindowKeepAspect(main, z[0], z[1], z[2], z[3]);
        }
        // Flag 2 is read before flag 1 is set and is set again afterwards, so it stays on whatever
        // setting flag 1 does to it.
        bool right = GLIB_EndFlags[main][2] != 0;
        GLIB_SetViewGroupFlag(1, main);
        if (right)
            GLIB_SetViewGroupFlag(2, main);
    }
}

// ---- grid ----

GLIB_GRID GLIB_Grids[2] = {{0, 0, 0}, {0, 0, 0}};
// A point that the grid lines pass through, in transformed coordinates. Only its remainder by the
// pitch matters.
double GLIB_GridOriginX = 0, GLIB_GridOriginY = 0;

int GLIB_GridColour(COLORREF bk)
{
    // Both branches stay within a byte and move well away from the input: 0 gives 112, 111 gives
    // 223, 112 gives 48 and 255 gives 191.
    auto f = [](int c) { return c < 112 ? c + 112 : c - 64; };
    return (int)(0x40000000 | RGB(f(GetRValue(bk)), f(GetGValue(bk)), f(GetBValue(bk))));
}

void GLIB_DrawGroupGrid(int group, int background)
{
    if (group < 0 || group >= GLIB_GROUP_COUNT)
        return;
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    const GLIB_VIEW& v = GLIB_Views[n];
    const double* t = GLIB_Groups[group].transform;
    // 0..15 is a palette index and anything else is a colour value, whose top byte is masked off
    // below.
    COLORREF bk = (background >= 0 && background <= 15) ? APP_PaletteColour[background] : (COLORREF)background;
    int colour = GLIB_GridColour(bk & 0xFFFFFF);
    double px = GLIB_GetWorldPerPixel(n);
    // Bounding box of the view's window in the transformed coordinates.
    double xs[4] = {v.wx1, v.wx2, v.wx2, v.wx1}, ys[4] = {v.wy1, v.wy1, v.wy2, v.wy2};
    double bx1 = 1e300, by1 = 1e300, bx2 = -1e300, by2 = -1e300;
    // All four corners are needed, since a rotation can put any of them at an extreme.
    for (int k = 0; k < 4; ++k) {
        double x = t[0] * xs[k] + t[1] * ys[k] + t[2], y = t[3] * xs[k] + t[4] * ys[k] + t[5];
        bx1 = std::min(bx1, x);
        bx2 = std::max(bx2, x);
        by1 = std::min(by1, y);
        by2 = std::max(by2, y);
    }
    // With a zero determinant the transform cannot be inverted, so the lines would have no place
    // in the world.
    double det = t[0] * t[4] - t[1] * t[3];
    if (det == 0)
        return;
    // Back from the transformed coordinates to the world.
    auto back = [&](double x, double y, double* wx, double* wy) {
        double dx = x - t[2], dy = y - t[5];
        *wx = (t[4] * dx - t[1] * dy) / det;
        *wy = (-t[3] * dx + t[0] * dy) / det;
    };
    for (int gi = 0; gi < 2; ++gi) {
        const GLIB_GRID& grid = GLIB_Grids[gi];
        if (!grid.on || (grid.pitchX <= 1e-10 && grid.pitchY <= 1e-10))
            continue;
        short style = gi == 0 ? 1 : 0;
        // Lines closer than ten pixels would fill the view, so that direction is left out: at 0.5
        // units per pixel the pitch must be at least 5.
        if (grid.pitchX > 1e-10 && grid.pitchX >= 10 * px) {
            double o = fmod(GLIB_GridOriginX, grid.pitchX);
            // Starts at the first line on or after the left edge. With origin 3, pitch 10 and bx1
            // = 12, ceil(0.9) is 1 and the first line is at 13.
            for (double x = o + ceil((bx1 - o) / grid.pitchX) * grid.pitchX; x <= bx2; x += grid.pitchX) {
                double ax, ay, bx, by;
                // Each line is straight in transformed coordinates, so mapping its two ends back
                // is enough, and it comes out slanted if the group is rotated.
                back(x, by1, &ax, &ay);
                back(x, by2, &bx, &by);
                GLIB_DrawLine(ax, ay, bx, by, style, colour);
            }
        }
        if (grid.pitchY > 1e-10 && grid.pitchY >= 10 * px) {
            double o = fmod(GLIB_GridOriginY, grid.pitchY);
            for (double y = o + ceil((by1 - o) / grid.pitchY) * grid.pitchY; y <= by2; y += grid.pitchY) {
                double ax, ay, bx, by;
                back(bx1, y, &ax, &ay);
                back(bx2, y, &bx, &by);
                GLIB_DrawLine(ax, ay, bx, by, style, colour);
            }
        }
    }
}

// ---- list windows on the screen ----

int GLIB_DefaultPlacement = 0x111;

namespace {
// Writes the corner even when it returns false, so callers must use *x and *y only after true.
bool Place(int placement, const RECT& a, int w, int h, int sw, int sh, int* x, int* y)
{
    int px = 0, py = 0;
    if (placement >= 256) {
        // 0x111 gives 1 in both nibbles, the centre: a window 200 wide on a screen of 1000 starts
        // at 400.
        int hz = (placement >> 4) & 15, vt = placement & 15;
        px = hz == 0 ? 0 : hz == 1 ? (sw - w) / 2 : sw - w;
        py = vt == 0 ? sh - h : vt == 1 ? (sh - h) / 2 : 0;
    } else {
        switch (placement) {
        case 1: px = a.right; py = a.top; break;
        case 2: px = a.left; py = a.bottom; break;
        case 3: px = a.left - w; py = a.top; break;
        case 4: px = a.left; py = a.top - h; break;
        default: return false;
        }
        // Near an edge the window slides back onto the screen along that edge.
        if (placement == 1 || placement == 3) {
            if (py + h > sh)
                py = sh - h;
            if (py < 0)
                py = 0;
        } else {
            if (px + w > sw)
                px = sw - w;
            if (px < 0)
                px = 0;
        }
    }
    *x = px;
    *y = py;
    // Only one axis was shifted, so a window to the right of the anchor with too little room there
    // fails. One larger than the screen fails too.
    return px >= 0 && py >= 0 && px + w <= sw && py + h <= sh;
}
}  // namespace

// Without a size function or rows it returns 0 and leaves *x and *y unset. If not even one row
// fits, it also returns 0, but with the corner at 0, 0.
int GLIB_FitListWindow(void* list, GLIB_LIST_SIZE size, int rowCount, int flags, int placement, const RECT* anchor,
                       int* x, int* y)
{
    if (!size || rowCount <= 0)
        return 0;
    // The four sides need an anchor to lie beside, so without one the default placement takes
    // over.
    if (placement == 0 && !anchor)
        placement = GLIB_DefaultPlacement;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT a = anchor ? *anchor : RECT{0, 0, 0, 0};
    int total = rowCount > 2048 ? 2048 : rowCount;
    auto fits = [&](int rows, int* ox, int* oy) {
        int w = 0, h = 0;
        size(list, rows, &w, &h);
        // Compared with the full row count and not the capped one, so a list of 5000 rows gets the
        // scroll bar width even when 2048 fit.
        bool hidden = rows < rowCount;
        if (hidden)
            w += GetSystemMetrics(SM_CXVSCROLL);
        DWORD style = (flags & 1) ? 0x46C00000 : (flags & 32) ? 0x46400000 : (flags & 16) ? 0x46800000 : 0x46000000;
        if (hidden)
            style |= 0x200000;
        RECT r = {0, 0, w, h};
        // The size function gives the inside of the window; the frame is added before the
        // placement is tested.
        AdjustWindowRectEx(&r, style, FALSE, 0);
        w = r.right - r.left;
        h = r.bottom - r.top;
        if (placement == 0) {
            for (int p = 1; p <= 4; ++p)
                if (Place(p, a, w, h, sw, sh, ox, oy))
                    return true;
            return false;
        }
        return Place(placement, a, w, h, sw, sh, ox, oy);
    };
    int fx = 0, fy = 0;
    if (fits(total, &fx, &fy)) {
        *x = fx;
        *y = fy;
        return total;
    }
    // Binary search in which good rows fit and bad rows do not, relying on fewer rows taking no
    // more room. With 100 rows and room for 30 it tries 50, 25, 37, 31, 28, 29 and 30. The corner
    // is kept from the last count that fitted.
    int good = 0, bad = total;
    int gx = 0, gy = 0;
    while (bad - good > 1) {
        int mid = (good + bad) / 2;
        int mx, my;
        if (fits(mid, &mx, &my)) {
            good = mid;
            gx = mx;
            gy = my;
        } else {
            bad = mid;
        }
    }
    *x = gx;
    *y = gy;
    return good;
}

// ---- drag feedback ----

double GLIB_DragRect[4] = {0, 0, 0, 0};
namespace {
double g_dragX = 0, g_dragY = 0;

int DragColour()
{
    // Colour 1 would cancel to zero against its own palette entry below, so it gets a fixed
    // colour.
    if (GLIB_Attr.colour == 1)
        return 4;
    COLORREF c = (GLIB_Attr.colour >= 0 && GLIB_Attr.colour <= 15) ? APP_PaletteColour[GLIB_Attr.colour]
                                                                    : (COLORREF)GLIB_Attr.colour;
    // If this value is combined by XOR with a pixel of palette colour 1, the result is the wanted
    // colour c.
    return (int)(0x40000000 | ((c ^ APP_PaletteColour[1]) & 0xFFFFFF));
}
}  // namespace

void GLIB_SetDragStart(double x, double y)
{
    g_dragX = x;
    g_dragY = y;
}

// Grows a rectangle around the start point in the view's proportions until it reaches the pointer.
// In a view of 200 by 100 the aspect is 0.5; a pointer 10 across and 20 up gives half = 40, so 80
// by 40. The result stays in GLIB_DragRect.
void GLIB_DragZoomRect(double x, double y)
{
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    const GLIB_VIEW& v = GLIB_Views[n];
    double w = v.wx2 - v.wx1, h = v.wy2 - v.wy1;
    // A view without width or height falls back to a square, which also avoids dividing by zero
    // below.
    double aspect = w != 0 ? h / w : 1.0;
    if (aspect == 0)
        aspect = 1.0;
    double dx = x - g_dragX, dy = y - g_dragY;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    double half = dx > dy / aspect ? dx : dy / aspect;
    GLIB_DragRect[0] = g_dragX - half;
    GLIB_DragRect[1] = g_dragY - half * aspect;
    GLIB_DragRect[2] = g_dragX + half;
    GLIB_DragRect[3] = g_dragY + half * aspect;
    GLIB_DrawRectangleStyled(GLIB_DragRect[0], GLIB_DragRect[1], GLIB_DragRect[2], GLIB_DragRect[3], 0, DragColour(),
                             0);
}

void GLIB_DragPanLine(double x, double y)
{
    double width = GLIB_SetLineWidth(0);
    int colour = DragColour();
    GLIB_DrawMark(g_dragX, g_dragY, -1, colour, -1, 3, -1);
    GLIB_DrawLineStyled(g_dragX, g_dragY, x, y, 0, colour, 0.5);
    GLIB_DrawMark(x, y, 96, colour, -1, 3, -1);
    GLIB_SetLineWidth(width);
}

// ---- redraw state ----

short GLIB_SaveRedrawState(GLIB_REDRAW_STATE* r)
{
    // Every save allocates a block, so each needs a matching GLIB_RestoreRedrawState, which frees
    // it.
    memset(r, 0, sizeof *r);
    GLIB_SaveAttributes(&r->attr);
    r->view = GLIB_State.currentView;
    // Noted before the flags are cleared. The copy of the text state below already says inactive,
    // so only this field tells the restore to start the input again.
    r->textActive = GLIB_TextInputOn;
    if (GLIB_TextInputOn || GLIB_TextInput.active) {
        GLIB_InputCaretErase();
        GLIB_TextInput.active = 0;
        GLIB_TextInputOn = 0;
    }
    const int keyBytes = (int)sizeof GLIB_KeyTable, textBytes = (int)sizeof GLIB_TextInput;
    r->block = (BYTE*)MEM_Alloc(keyBytes + textBytes);
    memcpy(r->block, GLIB_KeyTable, keyBytes);
    memcpy(r->block + keyBytes, &GLIB_TextInput, textBytes);
    r->keySize = (short)keyBytes;
    r->keyAddress = GLIB_KeyTable;
    r->textSize = (short)textBytes;
    r->textAddress = &GLIB_TextInput;
    short n = r->view < 0 ? 0 : r->view;
    int first = GLIB_GetWindowGroup(n, nullptr, nullptr);
    r->firstView = (short)(first == 255 ? 5 : first);
    for (int k = 0; k < 6; ++k)
        memcpy(r->endFlags[k], GLIB_EndFlags[r->firstView + k], sizeof r->endFlags[k]);
    for (short& p : r->popupShown)
        p = -1;
    // The cursor hooks lie in the slot of the group the view is linked to, not always in its own.
    // The slot is recorded because the link may differ by the time of the restore.
    short slot = GLIB_Views[n].group >= 0 && GLIB_Views[n].group < GLIB_VIEW_COUNT ? GLIB_Views[n].group : n;
    r->hookSlot = slot;
    GLIB_CURSOR_SLOT& cs = GLIB_CursorSlots[slot];
    // Takes the hooks out so that they do not run during the redraw. A nested save of the same
    // slot finds both null, and its restore then leaves the slot alone.
    if (cs.drawHook || cs.adjustHook) {
        GLIB_EraseCursor();
        r->drawHook = (void*)cs.drawHook;
        r->adjustHook = (void*)cs.adjustHook;
        cs.drawHook = nullptr;
        cs.adjustHook = nullptr;
    }
    return r->view;
}

void GLIB_RestoreRedrawState(GLIB_REDRAW_STATE* r)
{
    // The block pointer is nulled once freed, so a second restore of the same record does nothing.
    if (!r || !r->block)
        return;
    if (r->view >= 0 && r->view != GLIB_State.currentView)
        GLIB_SelectView(r->view);
    if (r->drawHook || r->adjustHook) {
        GLIB_CURSOR_SLOT& cs = GLIB_CursorSlots[r->hookSlot];
        cs.drawHook = (GLIB_CURSOR_DRAW_HOOK)r->drawHook;
        cs.adjustHook = (GLIB_CURSOR_ADJUST_HOOK)r->adjustHook;
    }
    // Both tables must be back before text input is restarted below, as it works on them.
    memcpy(GLIB_KeyTable, r->block, r->keySize);
    memcpy(&GLIB_TextInput, r->block + r->keySize, r->textSize);
    GlobalFree(r->block);
    r->block = nullptr;
    // The caret was erased at the save, so the state must not claim that it is still on the
    // screen.
    GLIB_TextInput.caretShown = 0;
    if (r->textActive) {
        GLIB_StartTextInput();
        GLIB_ShowInputCaret();
    } else {
        GLIB_TextInput.active = 0;
    }
    for (int k = 0; k < 6; ++k)
        for (int f = 0; f < 3; ++f) {
            short v = (short)(r->firstView + k);
            // Only flags that differ are set or cleared, which avoids needless calls when the
            // redraw left them as they were.
            if (GLIB_EndFlags[v][f] == r->endFlags[k][f])
                continue;
            if (r->endFlags[k][f])
                GLIB_SetViewGroupFlag(f, v);
            else
                GLIB_ClearViewGroupFlag(f, v);
        }
    GLIB_RestoreAttributes(&r->attr);
}

// Redraws the current graphics window of each shown window group (after a layer was emptied
// or data were added).
void GLIB_RedrawAllGroups()
{
    // Kept because the loop moves GLIB_CurrentWindow to tell GLIB_RedrawWindow its target.
    short keep = GLIB_CurrentWindow;
    for (int g = 0; g < GLIB_GROUP_COUNT; ++g) {
        if (!GLIB_Groups[g].redraw)
            continue;
        for (int k = 0; k < 6; ++k) {
            const GLIB_GROUP_WINDOW& w = GLIB_Groups[g].windows[k];
            if (w.slot < 0 || !w.shown)
                continue;
            // Group 2, place 3 gives window 20, the reverse of GLIB_GetWindowGroup.
            GLIB_CurrentWindow = (short)(5 + 6 * g + k);
            GLIB_RedrawWindow();
        }
    }
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
}
