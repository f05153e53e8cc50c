// The main window's client area: top pane, bottom pane, the menu column and the drawing pane
// "DrawWin", inside which the graphic windows of the main 2D view are laid out as one window,
// four windows or one large and three small ones.
#include "app/app_shell.h"
#include "sys/sys_gui_thread.h"
#include "glib/device_slots.h"
#include "app/app_error_sites.h"
#include "ui/tedit.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_panes.h"
#include "map2d/map_view.h"
#include <climits>
#include "sys/sys_folder_table.h"
#include <cstdio>
#include <cstring>

// Lays out the main window with y pointing up and both axes measured in widths of the window
// concerned. APP_CreateDrawingPane has to run first: it makes the panes and binds views 2, 3 and 1
// to the top, bottom and drawing panes. APP_LayoutMainWindow refits them to a new window size and
// calls APP_ApplyViewLayout, which tears down the graphic windows of views 5 to 8 and makes those
// the layout kind needs, carrying the shown areas over in APP_GroupWindows. APP_OpenViewPane and
// APP_CloseViewPane handle an extra pane above them.
HWND APP_DrawingPane = NULL;
// Left, bottom, right and top of the drawing pane's area: 0, 0, 1 and height / width.
double APP_LayoutRect[4];
double APP_MenuArea[4];
double APP_TopPaneRect[4];
// 1 gives four equal windows, 2 one large and three small; other values give one.
BYTE APP_LayoutKind = 0;
void (*APP_GroupDrawCallback)() = nullptr;
void (*APP_GroupExtentCallback)(double*, double*, double*, double*) = nullptr;
APP_GROUP_WINDOW APP_GroupWindows[6];

namespace {
const char* const kFile = GLIB_SOURCE_PANES;
int g_topSlot = -1, g_bottomSlot = -1, g_paneSlot = -1;
HWND g_viewPane = NULL;
int g_viewPaneSlot = -1;

void ClientSize(HWND w, int* width, int* height)
{
    RECT r = {};
    GetClientRect(w, &r);
    *width = r.right;
    *height = r.bottom;
}

// Binds a slot to a pane's window as the window of view n and makes the view cover it.
int BindPane(HWND window, short view, int background)
{
    int slot = APP_FindFreeDeviceSlot();
    if (slot >= APP_DEVICE_SLOT_COUNT)
        DIAG_LibraryError(0, kFile, __LINE__);
    APP_OpenWindowDeviceSlot(slot, window, background);
    GLIB_SetViewWindowNo(view, (short)slot);
    GLIB_SelectView(view);
    GLIB_ResetViewport(view);
    GLIB_ResetWindow(view);
    return slot;
}

// Leaves the view selected, which Groove counts on, as it selects none itself.
void Fill(short view, int colour)
{
    GLIB_SelectView(view);
    const GLIB_VIEW& v = GLIB_Views[view];
    GLIB_DrawRectangle(v.wx1, v.wy1, v.wx2, v.wy2, 0, colour, 1, colour, 255);
}

// A groove: a line in colour 0 and one in colour 7 a pixel below it, at `below` pixels under
// the top edge of the view's window.
void Groove(short view, int below)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    double px = GLIB_GetWorldPerPixel(view);
    double y = v.wy2 - below * px;
    GLIB_DrawLine(v.wx1, y, v.wx2, y, 0, 0);
    GLIB_DrawLine(v.wx1, y - px, v.wx2, y - px, 0, 7);
}

void PaintPanes()
{
    // With characters 16 pixels high the grooves of the top pane lie 20 and 41 pixels below its
    // top edge.
    int first = 4 + GLIB_CharHeight;
    Fill(2, 15);
    Groove(2, first);
    Groove(2, first + 1 + first);
    GLIB_FlushDrawing();
    Fill(3, 15);
    Groove(3, first);
    Fill(1, 8);
    GLIB_FlushDrawing();
}

// Pane rectangles in main-window pixels.
void PanePixels(RECT* top, RECT* bottom)
{
    GetWindowRect(GLIB_TopPane, top);
    GetWindowRect(GLIB_BottomPane, bottom);
    MapWindowPoints(NULL, APP_MainWindow, (POINT*)top, 2);
    MapWindowPoints(NULL, APP_MainWindow, (POINT*)bottom, 2);
}

void ComputeAreas()
{
    int mw, mh;
    ClientSize(APP_MainWindow, &mw, &mh);
    RECT top, bottom;
    PanePixels(&top, &bottom);
    // The last pixel column counts as 1, hence mw - 1. With a 1001 x 701 client area, a top pane
    // from 30 to 80 and a bottom pane starting at 661, the menu area runs from 0.04 to 0.621 and
    // the top pane from 0.621 to 0.671.
    double unit = mw > 1 ? mw - 1 : 1;
    APP_MenuArea[0] = 0;
    APP_MenuArea[2] = 1;
    APP_MenuArea[1] = (mh - bottom.top) / unit;
    APP_MenuArea[3] = (mh - top.bottom) / unit;
    APP_TopPaneRect[0] = 0;
    APP_TopPaneRect[2] = 1;
    APP_TopPaneRect[1] = (mh - top.bottom) / unit;
    APP_TopPaneRect[3] = (mh - top.top) / unit;
}

// Places the drawing pane between the panes and up to the menu column.
void PlaceDrawingPane()
{
    int mw, mh;
    ClientSize(APP_MainWindow, &mw, &mh);
    RECT top, bottom;
    PanePixels(&top, &bottom);
    int right = mw;
    // The right border is the left edge of the menu's window, so the menu column has to be built
    // first; without one the pane takes the full width.
    if (HWND menu = TEDIT_MenuSlots[0].window ? TEDIT_MenuSlots[0].window->pane : NULL) {
        RECT r;
        GetWindowRect(menu, &r);
        MapWindowPoints(NULL, APP_MainWindow, (POINT*)&r, 2);
        right = r.left;
    }
    MoveWindow(APP_DrawingPane, 0, top.bottom, right, bottom.top - top.bottom, TRUE);
}

void BuildMenuColumn()
{
    GLIB_SelectView(0);
    // Hangs at the right edge from the top of APP_MenuArea, so ComputeAreas must have run.
    TEDIT_CreateMenuFromTable(0, APP_MenuItemBlock ? APP_MenuItemBlock : APP_MainMenuItems, 0, 3, 1.0,
                              APP_MenuArea[3], nullptr, nullptr, nullptr);
}

void StoreLayoutRect()
{
    int w, h;
    ClientSize(APP_DrawingPane, &w, &h);
    APP_LayoutRect[0] = 0;
    APP_LayoutRect[1] = 0;
    APP_LayoutRect[2] = 1;
    APP_LayoutRect[3] = w > 0 ? (double)h / w : 1;
}

bool Inside(const double extent[4], const double world[4])
{
    // False for an empty world rectangle, so an unset area does not count as covering the drawing.
    return world[2] > world[0] && extent[0] >= world[0] && extent[2] <= world[2] && extent[1] >= world[1] &&
           extent[3] <= world[3];
}
}  // namespace

// Splits a rectangle given as left, bottom, right, top and returns how many entries of out are
// filled; the others stay untouched. Kind 2 on {0, 0, 1, 0.75} gives a large window from x 0.25 to
// 1 over the full height and, from the top down, three small ones 0.25 high.
int APP_LayoutRectangles(int kind, const double in[4], double out[4][4])
{
    const double x0 = in[0], y0 = in[1], x1 = in[2], y1 = in[3];
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2, xq = x0 + (x1 - x0) / 4, a = (y1 - y0) / 3;
    auto set = [&](int i, double a0, double b0, double a1, double b1) {
        out[i][0] = a0;
        out[i][1] = b0;
        out[i][2] = a1;
        out[i][3] = b1;
    };
    if (kind == 1) {
        set(0, x0, ym, xm, y1);
        set(1, xm, ym, x1, y1);
        set(2, x0, y0, xm, ym);
        set(3, xm, y0, x1, ym);
        return 4;
    }
    if (kind == 2) {
        set(0, xq, y0, x1, y1);
        set(1, x0, y1 - a, xq, y1);
        set(2, x0, y1 - 2 * a, xq, y1 - a);
        set(3, x0, y0, xq, y1 - 2 * a);
        return 4;
    }
    set(0, x0, y0, x1, y1);
    return 1;
}

void APP_CreateDrawingPane()
{
    GLIB_FlushDrawing();
    APP_SyncMainWindowSlot();
    GLIB_SelectView(0);
    APP_SelectDeviceSlot(0);
    for (short i = 0; i < GLIB_VIEW_COUNT; ++i)
        GLIB_Views[i].window = 0;
    GLIB_ResetViewport(0);
    GLIB_ResetWindow(0);
    Fill(0, 8);
    int below = 0;
    if (MAP_BUTTON_BAR* bar = MAP_ShowButtonBar()) {
        MAP_WebMapButtonId = MAP_AddButtonBarButton(MAP_WebMapCaption(MAP_WebMapKind), MAP_WebMapButton, INT_MAX, 0);
        MAP_AddButtonBarButton(" : ", MAP_NextWebMapKind, 0, 1);
        RECT r;
        GetWindowRect(bar->window, &r);
        // Height of the bar plus one pixel, handed on to the top pane; 0 without a bar.
        below = r.bottom - r.top + 1;
    }
    GLIB_CreateTopPane(APP_MainWindow, below);
    GLIB_CreateBottomPane(APP_MainWindow);
    if (!GLIB_TopPane || !GLIB_BottomPane)
        DIAG_ApiErrorFatal(__LINE__, kFile);
    // The order matters: the menu needs the areas, and the drawing pane needs the menu's left
    // edge.
    ComputeAreas();
    BuildMenuColumn();
    APP_DrawingPane = CreateWindowExA(0, "KOVA_CLASS", "DrawWin", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                      10, 10, APP_MainWindow, NULL, APP_Instance, NULL);
    if (!APP_DrawingPane)
        DIAG_ApiErrorFatalAt(APP_ERR_DRAWING_PANE);
    PlaceDrawingPane();
    ShowWindow(APP_DrawingPane, SW_SHOW);
    // The slots are bound after the panes are placed, so the drawing pane's earlier WM_SIZE finds
    // no slot and no bitmap has to be remade.
    g_topSlot = BindPane(GLIB_TopPane, 2, 15);
    g_bottomSlot = BindPane(GLIB_BottomPane, 3, 15);
    g_paneSlot = BindPane(APP_DrawingPane, 1, 8);
    PaintPanes();
    GLIB_SelectView(5);
    StoreLayoutRect();
    GLIB_SelectView(0);
    GLIB_ClearMessageLine();
    GLIB_ShowMessage("");
    GLIB_ShowMessageBeep(0, "");
    GLIB_ClearMessageArea();
    GLIB_InvalidateWindow(-1);
}

void APP_LayoutMainWindow()
{
    if (!GLIB_TopPane || !APP_DrawingPane)
        return;
    GLIB_FlushDrawing();
    GLIB_SelectView(0);
    GLIB_ResetViewport(0);
    GLIB_ResetWindow(0);
    MAP_ResizeButtonBar();
    int mw, mh;
    ClientSize(APP_MainWindow, &mw, &mh);
    RECT top, bottom;
    PanePixels(&top, &bottom);
    MoveWindow(GLIB_TopPane, 0, top.top, mw, top.bottom - top.top, TRUE);
    MoveWindow(GLIB_BottomPane, 0, mh - (bottom.bottom - bottom.top), mw, bottom.bottom - bottom.top, TRUE);
    ComputeAreas();
    // The menu is made anew from the new areas before the drawing pane takes the menu's left edge
    // as its border.
    TEDIT_DestroyWindowOfSlot(0);
    BuildMenuColumn();
    PlaceDrawingPane();
    // The panes' slots follow their windows' new sizes (WM_SIZE); their views cover them again.
    const short views[3] = {2, 3, 1};
    for (short v : views) {
        GLIB_SelectView(v);
        GLIB_ResetViewport(v);
        GLIB_ResetWindow(v);
    }
    PaintPanes();
    StoreLayoutRect();
    TEDIT_HookMenuCommand29000();
    // Saved because APP_ApplyViewLayout puts its own text on the message line and then empties it;
    // shown again through %s so that a percent sign in it is printed as it is.
    CString kept = GLIB_GetMessageText();
    APP_ApplyViewLayout();
    GLIB_FlushDrawing();
    GLIB_InvalidateWindow(-1);
    // The scale window goes to the new right end of the message line.
    GLIB_UpdateScaleWindows();
    GLIB_CreateScaleWindow();
    if (GLIB_Views[5].active)
        GLIB_ShowScale(5);
    GLIB_ShowMessage("%s", (const char*)kept);
}

void APP_ApplyViewLayout()
{
    if (!APP_DrawingPane)
        return;
    GLIB_EraseCursor();
    GLIB_Cursor.kind = 4;
    // What each window shows now is what it showed last (the view commands change it in place).
    for (int k = 0; k < 4; ++k) {
        const GLIB_VIEW& shown = GLIB_Views[5 + k];
        // A window missing from the current layout is skipped and keeps its older area for the
        // next layout that has it, as when going from four windows to one and back.
        if (APP_GroupWindows[k].slot >= 0 && shown.active && shown.wx2 > shown.wx1) {
            double* last = APP_GroupWindows[k].lastWorld;
            last[0] = shown.wx1;
            last[1] = shown.wy1;
            last[2] = shown.wx2;
            last[3] = shown.wy2;
        }
    }
    double rects[4][4];
    const int count = APP_LayoutRectangles(APP_LayoutKind, APP_LayoutRect, rects);
    GLIB_SelectView(0);
    // Tears down the four windows whatever the new layout is, so that no view or slot is left over
    // from a larger one.
    for (int k = 0; k < 4; ++k) {
        short v = (short)(5 + k);
        if (GLIB_Views[v].active)
            GLIB_CloseView(v);
        GLIB_Views[v].group = v;
        GLIB_GROUP_WINDOW& gw = GLIB_Groups[0].windows[k];
        if (gw.slot >= 0) {
            // The slot is released; its window goes with it.
            HWND w = APP_DeviceSlot[gw.slot].window;
            APP_CloseDeviceSlot(gw.slot, 0);
            if ((UINT_PTR)w > 1 && IsWindow(w))
                DestroyWindow(w);
            gw.slot = -1;
        }
        gw.shown = 0;
        APP_GroupWindows[k].slot = -1;
        APP_GroupWindows[k].window = NULL;
    }
    GLIB_RebuildDrawList();
    int pw, ph;
    ClientSize(APP_DrawingPane, &pw, &ph);
    for (int i = 0; i < count; ++i) {
        // Both axes scale by the pane's width, and y is turned over from the pane's height. In an
        // 800 x 600 pane the rectangle {0, 0.375, 0.5, 0.75} becomes left 0, top 0, right 400,
        // bottom 300.
        RECT r = {(LONG)(rects[i][0] * pw + 0.5), (LONG)(ph - rects[i][3] * pw + 0.5), (LONG)(rects[i][2] * pw + 0.5),
                  (LONG)(ph - rects[i][1] * pw + 0.5)};
        char title[32];
        snprintf(title, sizeof title, "描画 %d", i + 1);
        HWND w = GLIB_CreateToolWindow(APP_DrawingPane, -1, title, 1, &r);
        int slot = APP_FindFreeDeviceSlot();
        if (slot >= APP_DEVICE_SLOT_COUNT)
            DIAG_LibraryError(0, kFile, __LINE__);
        APP_OpenWindowDeviceSlot(slot, w, 0);
        short v = (short)(5 + i);
        GLIB_SetViewWindowNo(v, (short)slot);
        GLIB_SelectView(v);
        GLIB_ResetViewport(v);
        GLIB_Views[v].group = 5;
        GLIB_GROUP_WINDOW& gw = GLIB_Groups[0].windows[i];
        gw.slot = (short)slot;
        gw.shown = 1;
        memcpy(gw.layout, rects[i], sizeof gw.layout);
        APP_GroupWindows[i].slot = (short)slot;
        APP_GroupWindows[i].window = w;
        memcpy(APP_GroupWindows[i].rect, rects[i], sizeof rects[i]);
    }
    GLIB_RebuildDrawList();
    // The group's views take their entries; this also lets the plan windows end a wait with a
    // left click, which every command that asks for a pick on the plan relies on.
    GLIB_SetGroupLayout(0, 5);
    GLIB_SelectView(5);
    double extent[4] = {0, 0, 0, 0};
    if (GLIB_Groups[0].extent)
        GLIB_Groups[0].extent(&extent[0], &extent[1], &extent[2], &extent[3]);
    // A drawing that is empty or a mere point or line is widened to the left and downwards, so
    // that the zoom gets an area with some size.
    if (extent[2] - extent[0] < GLIB_MinExtent)
        extent[0] -= GLIB_MinExtent;
    if (extent[3] - extent[1] < GLIB_MinExtent)
        extent[1] -= GLIB_MinExtent;
    GLIB_ShowMessage("描画中・・・");
    for (int i = 0; i < count; ++i) {
        GLIB_CurrentWindow = (short)(5 + i);
        double* last = APP_GroupWindows[i].lastWorld;
        // A window with no earlier area, or one that already showed the complete drawing, gets the
        // complete extent; the others return to the part they showed.
        if (last[2] <= last[0] || Inside(extent, last))
            GLIB_ZoomToRect(extent[0], extent[1], extent[2], extent[3]);
        else
            GLIB_ZoomCurrentToRect(last[0], last[1], last[2], last[3]);
        const GLIB_VIEW& v = GLIB_Views[5 + i];
        last[0] = v.wx1;
        last[1] = v.wy1;
        last[2] = v.wx2;
        last[3] = v.wy2;
    }
    GLIB_CurrentWindow = 5;
    GLIB_InvalidateWindow(-1);
    GLIB_ShowMessage("");
}

void APP_RedrawGroup()
{
    short keep = GLIB_CurrentWindow;
    GLIB_RedrawMainGroup();
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
}

HWND APP_OpenViewPane(HWND parent, short view, const char* title, int rightHalf)
{
    HWND p = parent ? parent : APP_DrawingPane;
    int w, h;
    ClientSize(p, &w, &h);
    // Takes the upper half in height and the left or right half in width: in an 800 x 600 parent
    // the right one is 400 to 800 by 0 to 300.
    RECT r = {rightHalf ? w / 2 : 0, 0, rightHalf ? w : w / 2, h / 2};
    HWND pane = GLIB_CreateToolWindow(p, -1, title, 1, &r);
    int slot = APP_FindFreeDeviceSlot();
    if (slot >= APP_DEVICE_SLOT_COUNT)
        DIAG_LibraryError(0, kFile, __LINE__);
    APP_OpenWindowDeviceSlot(slot, pane, 0);
    short current = GLIB_State.currentView;
    GLIB_SetViewWindowNo(view, (short)slot);
    GLIB_SelectView(view);
    GLIB_ResetViewport(view);
    if (current >= 0 && current != view)
        GLIB_SelectView(current);
    if (view >= 5 && view <= 40) {
        // Views from 5 up fall into groups of six: view 11 is place 0 of group 1, view 40 is place
        // 5 of group 5.
        int group = (view - 5) / 6, place = (view - 5) % 6;
        GLIB_Groups[group].windows[place].slot = (short)slot;
    }
    g_viewPane = pane;
    g_viewPaneSlot = slot;
    APP_RegisterTopWindow(0, pane);
    return pane;
}

void APP_CloseViewPane()
{
    if (!g_viewPane)
        return;
    APP_UnregisterTopWindow(g_viewPane);
    GLIB_EraseCursor();
    for (int k = 0; k < 6; ++k) {
        // Views 11 to 16 are the six places of group 1, which is reset below.
        short v = (short)(11 + k);
        if (GLIB_Views[v].active)
            GLIB_CloseView(v);
    }
    APP_CloseDeviceSlot(g_viewPaneSlot, 0);
    if (IsWindow(g_viewPane))
        DestroyWindow(g_viewPane);
    GLIB_RebuildDrawList();
    GLIB_GROUP& g = GLIB_Groups[1];
    memset(&g, 0, sizeof g);
    for (short& s : g.segments)
        s = -1;
    // Slot 0 is the main window, so after the memset the unused places have to be marked with -1.
    for (GLIB_GROUP_WINDOW& w : g.windows)
        w.slot = -1;
    g_viewPane = NULL;
    g_viewPaneSlot = -1;
}
