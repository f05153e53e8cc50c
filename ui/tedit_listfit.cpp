// Stand-in of the list-window fitting of the window-group layer.
#include "ui/tedit_listfit.h"
#include "glib/device_slots.h"
#include "glib/glib_input.h"
#include "ui/tedit.h"
#include <windows.h>
#include <algorithm>

// Works out how large a list window gets on screen and how many of its rows the main drawing
// window can take. The outer size is the client size plus a scroll bar when rows stay hidden,
// grown by the frame its style asks for. The fitting search calls it for each trial count, then
// once more for the final count to place the window.
void GLIB_ListWindowOuterSize(int style, int columns, int rows, int hiddenRows, int* width, int* height)
{
    int w = 0, h = 0;
    TEDIT_CalcWindowSize(style, columns, 0, rows, 0, GLIB_CharWidth, GLIB_CharHeight, &w, &h);
    DWORD ws = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (style & 0x01)
        ws |= WS_CAPTION;
    else if (style & 0x20)
        ws |= WS_DLGFRAME;
    else if (style & 0x10)
        ws |= WS_BORDER;
    if (hiddenRows) {
        ws |= WS_VSCROLL;
        w += GetSystemMetrics(SM_CXVSCROLL);
    }
    RECT r = {0, 0, w, h};
    AdjustWindowRectEx(&r, ws, FALSE, WS_EX_WINDOWEDGE);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

int GLIB_FitListWindow(int style, int columns, int rows, int placement, int* x, int* y)
{
    rows = std::max(0, std::min(rows, 2048));
    HWND main = GLIB_DeviceSlot[0].window;
    RECT area = {0, 0, 1920, 1080};
    if ((UINT_PTR)main > 1 && IsWindow(main))
        GetClientRect(main, &area);
    int lo = 0, hi = rows;
    // The largest count that fits, by halving.
    while (lo < hi) {
        // Rounding up keeps the search moving: with lo 0 and hi 1, mid is 1, so either lo rises or
        // hi falls.
        int mid = (lo + hi + 1) / 2;
        int w, h;
        GLIB_ListWindowOuterSize(style, columns, mid, mid < rows, &w, &h);
        if (h <= area.bottom && w <= area.right)
            lo = mid;
        else
            hi = mid - 1;
    }
    int w, h;
    GLIB_ListWindowOuterSize(style, columns, lo, lo < rows, &w, &h);
    int px = 0, py = area.bottom;
    if (placement >= 256) {
        int hz = (placement >> 4) & 15, vt = placement & 15;
        px = hz == 1 ? (area.right - w) / 2 : hz == 2 ? area.right - w : 0;
        // The value is the window's top edge measured from the bottom: area 600 and height 200
        // give 400 when centred.
        py = vt == 1 ? (area.bottom + h) / 2 : vt == 2 ? area.bottom : h;
    }
    if (x)
        *x = std::max(0, px);
    if (y)
        *y = std::max(0, py);
    return lo;
}
