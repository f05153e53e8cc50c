// The scale window: one list cell of 17 characters at the right end of the message line that
// shows the scale of the graphic window redrawn last ("S:1/..."). It stays hidden until a scale
// is shown, and hides while a window shows transformed coordinates.
#include <cstring>
#include "glib/glib.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_panes.h"
#include "sys/sys_gui_thread.h"
#include "ui/tedit.h"

namespace {
const int kColumns = 17;
TEDIT_WINDOW* g_scale = nullptr;

void ShowScaleText(const char* text)
{
    if (!g_scale)
        return;
    if (!text) {
        TEDIT_ShowWindow(g_scale, 0);
        return;
    }
    TEDIT_ROW_SET* saved = g_scale->current;
    g_scale->current = &g_scale->body;
    TEDIT_SetCell(g_scale, 0, 0, text, 0);
    g_scale->current = saved;
    TEDIT_ShowWindow(g_scale, 1);
    TEDIT_RedrawSet(g_scale, 1);
}
}  // namespace

void GLIB_CreateScaleWindow()
{
    if (g_scale || !APP_MainWindow)
        return;
    TEDIT_WINDOW_DESC d = {};
    d.parent = APP_MainWindow;
    d.columns = (int16_t)kColumns;
    d.bodyRows = 1;
    d.capacity = 1;
    TEDIT_WINDOW* w = TEDIT_CreateWindow(&d);
    if (!w)
        return;
    TEDIT_CELL_DESC cells[2];
    memset(cells, 0, sizeof cells);
    cells[0].number = 0;
    cells[0].type = 1;
    cells[0].width = (uint16_t)kColumns;
    cells[0].textColour = 0;
    cells[0].bkColour = 15;
    cells[1].number = 255;
    TEDIT_DefineCellAttr(w, &cells[0]);
    TEDIT_LAYOUT_DESC layout;
    memset(&layout, 0, sizeof layout);
    layout.number = 0;
    layout.textColour = 0;
    layout.bkColour = 15;
    layout.cells[0] = {0, 0};
    layout.cells[1].attr = 255;
    TEDIT_DefineRowLayout(w, &layout);
    char blank[kColumns + 1];
    memset(blank, ' ', kColumns);
    blank[kColumns] = 0;
    TEDIT_ROW_SET* saved = w->current;
    w->current = &w->body;
    TEDIT_AppendRow(w, 0, 0, 0, blank);
    w->current = saved;
    TEDIT_ShowWindow(w, 0);
    // At the right end of the message pane, its top 3 pixels and one character above the
    // pane's bottom (distances from the bottom of the main window's client area).
    RECT main, pane;
    GetClientRect(APP_MainWindow, &main);
    pane = main;
    if (GLIB_BottomPane && IsWindow(GLIB_BottomPane)) {
        GetWindowRect(GLIB_BottomPane, &pane);
        MapWindowPoints(NULL, APP_MainWindow, (POINT*)&pane, 2);
    }
    const int x = pane.right - kColumns * GLIB_CharWidth - 2;
    const int up = (main.bottom - pane.bottom) + 3 + GLIB_CharHeight;
    TEDIT_PlaceWindow(w, 0, x, up, 0, 0);
    g_scale = w;
    GLIB_ScaleWindowHook = ShowScaleText;
    GLIB_ScaleChangedHook = GLIB_ShowScale;
    GLIB_LastScale = -1;  // the new window shows the next scale whatever the last one was
}

void GLIB_DestroyScaleWindow()
{
    GLIB_ScaleChangedHook = nullptr;
    GLIB_ScaleWindowHook = nullptr;
    if (!g_scale)
        return;
    TEDIT_PushDrawState();
    TEDIT_DestroyWindow(&g_scale);
    TEDIT_PopDrawState();
    g_scale = nullptr;
}

void GLIB_UpdateScaleWindows() { GLIB_DestroyScaleWindow(); }
