// Graphic-window groups, zoom and redraw.
#include "glib/glib_group.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include <climits>
#include <utility>
#include <cstdio>
#include <cstring>

GLIB_GROUP GLIB_Groups[GLIB_GROUP_COUNT];
short GLIB_CurrentWindow = -1;
double GLIB_MinExtent = 0.001;
void (*GLIB_RedrawHook)() = GLIB_StandardRedraw;
void (*GLIB_RaiseTopWindowsHook)() = nullptr;
short GLIB_CoordLabelMode = 0;
void (*GLIB_ScaleWindowHook)(const char* text) = nullptr;
double GLIB_LastScale = -1;

namespace {
const double kIdentity[6] = {1, 0, 0, 0, 1, 0};

struct InitGroups {
    InitGroups() { GLIB_ResetGroups(); }
} g_initGroups;

GLIB_GROUP* GroupOf(int window, int* place)
{
    int group, p;
    if (GLIB_GetWindowGroup(window, &group, &p) == 255)
        return nullptr;
    if (place)
        *place = p;
    return &GLIB_Groups[group];
}

short TargetView()
{
    if (GLIB_CurrentWindow >= 0 && GLIB_CurrentWindow < GLIB_VIEW_COUNT)
        return GLIB_CurrentWindow;
    return GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
}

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

void Zoom(double x1, double y1, double x2, double y2, bool margin)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    double w = x2 - x1, h = y2 - y1;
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

bool IsIdentity(const double t[6]) { return memcmp(t, kIdentity, sizeof kIdentity) == 0; }
}  // namespace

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
    for (int k = 1; k < 6; ++k) {
        double* o = g.windows[k].zoom;
        o[0] = cx - 0.01 * mx;
        o[1] = cy - 0.01 * my;
        o[2] = cx + 0.01 * mx;
        o[3] = cy + 0.01 * my;
        g.windows[k].shown = 0;
    }
}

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
    short previous = GLIB_SelectView(n);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g->extent(&x1, &y1, &x2, &y2);
    if (previous >= 0 && previous != n)
        GLIB_SelectView(previous);
    GLIB_ZoomToRect(x1, y1, x2, y2);
}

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

void GLIB_RedrawWindow()
{
    short n = TargetView();
    GLIB_DRAW_STATE state;
    GLIB_SaveDrawState(&state);
    GLIB_FlushDrawing();
    short segment = GLIB_State.openSegment;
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
    if (segment >= 0 && GLIB_Segments[segment].buffer) {
        GLIB_State.openSegment = segment;
        GLIB_Segments[segment].buffer->position = GLIB_Segments[segment].length;
    }
    if (GLIB_RaiseTopWindowsHook)
        GLIB_RaiseTopWindowsHook();
    GLIB_RestoreDrawState(&state, 0);
    GLIB_FreeDrawState(&state);
}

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

void GLIB_StandardRedraw()
{
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    GLIB_SetDrawMode(0);
    GLIB_SetLineWidth(0);
    GLIB_DrawViewFrames();
    GLIB_GROUP* g = GroupOf(GLIB_Views[n].group, nullptr);
    if (!g)
        g = GroupOf(n, nullptr);
    if (g && g->redraw)
        g->redraw();
    GLIB_RestoreAttributes(&attr);
    if (g)
        for (short s : g->segments)
            if (s >= 0 && s < GLIB_SEGMENT_COUNT)
                GLIB_ReplaySegment(s, 0, 0, LLONG_MAX);
    GLIB_FlushPolylineBatch();
}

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

void GLIB_FormatScale(double scale, char* out, int size)
{
    if (scale >= 999999.9)
        snprintf(out, size, "S:1/%-.0f", scale);
    else
        snprintf(out, size, "S:1/%-G", scale);
}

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
