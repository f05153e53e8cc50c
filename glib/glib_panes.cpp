// Child panes, the edit popup menu and the rows of clickable items.
#include "glib/glib_panes.h"
#include "glib/device_slots.h"
#include "glib/glib_error_sites.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include <cstring>

// Rows only point at item arrays. Nothing here frees them, so an array has to live until its row
// is cleared or given another one.
GLIB_ITEM_ROW GLIB_ItemRows[GLIB_ITEM_ROW_COUNT];
// Row and index are set and reset as a pair.
int GLIB_HighlightRow = -1;
short GLIB_HighlightIndex = -1;
HWND GLIB_TopPane = NULL, GLIB_BottomPane = NULL;

namespace {
// The position gives the menu id: entry i returns i + 1. Separators use up a number too, so ids 4
// and 6 are never returned. The grey flags are indexed by the same positions, and moving an entry
// changes both.
const char* const kPopupEntries[9] = {
    " 切り取り\tCtrl+X", " ｺﾋﾟｰ    \tCtrl+C", " 貼り付け\tCtrl+V", "\n", " 文字列検索", "\n",
    " ﾃｷｽﾄ印刷",         " ｲﾒｰｼﾞ印刷",        " ﾌｧｲﾙ出力",
};

// Drops the top byte, so two results can be XORed as plain 24-bit colours.
COLORREF Rgb(int colour)
{
    if (colour >= 0 && colour <= 15)
        return APP_PaletteColour[colour] & 0xFFFFFF;
    return (COLORREF)colour & 0xFFFFFF;
}

// The row is used as an index right after the test, so the error call must not return for a bad
// row. Each caller passes its own site for the report.
GLIB_ITEM_ROW& CheckRow(int row, const DIAG_SITE& badRow)
{
    if (row < 0 || row >= GLIB_ITEM_ROW_COUNT)
        DIAG_LibraryErrorAt(badRow);
    return GLIB_ItemRows[row];
}

// The order of the tests matters: the row has to be valid before its array is looked at, and the
// array before the item number.
GLIB_ITEM& CheckItem(int row, int item, const DIAG_SITE& badRow, const DIAG_SITE& emptyRow,
                     const DIAG_SITE& badItem)
{
    GLIB_ITEM_ROW& r = CheckRow(row, badRow);
    if (!r.items || r.count <= 0)
        DIAG_LibraryErrorAt(emptyRow);
    if (item < 0 || item >= r.count)
        DIAG_LibraryErrorAt(badItem);
    return r.items[item];
}

// Sets the XOR amount of an item on the screen (0 shows its plain face).
void SetAmount(int row, int item, COLORREF amount)
{
    GLIB_ITEM_ROW& r = GLIB_ItemRows[row];
    if (!r.items || item < 0 || item >= r.count)
        return;
    GLIB_ITEM& it = r.items[item];
    amount &= 0xFFFFFF;
    if (r.visible && r.view >= 0 && r.view < GLIB_VIEW_COUNT) {
        // Only the difference from the amount already on the screen is drawn. Going from 0x0000FF
        // to 0x00FFFF draws 0x00FF00; an equal amount draws nothing, since a second XOR would undo
        // the first.
        COLORREF change = ((COLORREF)it.highlight ^ amount) & 0xFFFFFF;
        if (change) {
            short previous = GLIB_SelectView(r.view);
            BYTE mode = GLIB_SetDrawMode(12);
            int c = (int)(change | 0x40000000);
            GLIB_DrawRectanglePixels(it.rect[0], it.rect[1], it.rect[2], it.rect[3], 0, c, c);
            GLIB_SetDrawMode(mode);
            if (previous >= 0 && previous != r.view)
                GLIB_SelectView(previous);
        }
        // Stored only for a visible row with a valid view, together with the drawing, because the
        // next change is worked out from it.
        it.highlight = (int)amount;
    }
    // A non-zero amount makes this item the current highlight. Zero resets the pair only if it
    // names this very item, so clearing another item leaves the current one alone.
    if (amount) {
        GLIB_HighlightRow = row;
        GLIB_HighlightIndex = (short)item;
    } else if (GLIB_HighlightRow == row && GLIB_HighlightIndex == item) {
        GLIB_HighlightRow = -1;
        GLIB_HighlightIndex = -1;
    }
}

// The child takes the parent's window class and instance, and so the same class window procedure.
// Failure goes to the fatal error call, which is why the callers use the handle without a test.
HWND CreateChild(DWORD exStyle, HWND parent, const char* title, DWORD style, int x, int y, int w, int h,
                 const DIAG_SITE& site)
{
    char className[128] = "";
    if (!parent || !GetClassNameA(parent, className, sizeof className))
        DIAG_ApiErrorFatalAt(site);
    HWND w0 = CreateWindowExA(exStyle, className, title, style, x, y, w, h, parent, NULL,
                              (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE), NULL);
    if (!w0)
        DIAG_ApiErrorFatalAt(site);
    return w0;
}

void DisableClose(HWND window)
{
    // With FALSE the call gives the window's own copy of the system menu, so other windows keep
    // their close entry.
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu)
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}
}  // namespace

// ---- panes ----

HWND GLIB_CreateTopPane(HWND parent, int y)
{
    RECT rc = {};
    GetClientRect(parent, &rc);
    HWND w = CreateChild(0, parent, "DrawWin", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 0, y, rc.right,
                         GLIB_TextRowHeight + 4, GLIB_ERR_TOP_PANE);
    GLIB_TopPane = w;
    return w;
}

HWND GLIB_CreateBottomPane(HWND parent)
{
    RECT rc = {};
    GetClientRect(parent, &rc);
    // Two text rows plus 10 pixels: a row height of 16 gives 42, set flush with the lower edge of
    // the parent's client area.
    int h = 2 * GLIB_TextRowHeight + 10;
    HWND w = CreateChild(0, parent, "DrawWin", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                         rc.bottom - h, rc.right, h, GLIB_ERR_BOTTOM_PANE);
    GLIB_BottomPane = w;
    return w;
}

unsigned GLIB_ShowPopupMenu(HWND window, const char* flags, int x, int y)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    for (int i = 0; i < 9; ++i) {
        if (strcmp(kPopupEntries[i], "\n") == 0) {
            AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
            continue;
        }
        // Null flags leave every entry enabled.
        UINT state = (flags && flags[i]) ? MF_GRAYED : MF_ENABLED;
        AppendMenuA(menu, MF_STRING | state, (UINT_PTR)(i + 1), kPopupEntries[i]);
    }
    RECT rc = {};
    GetClientRect(window, &rc);
    // The caller's y counts from the bottom, while Windows counts from the top. In a client area
    // 400 high, y 0 becomes 399.
    POINT p = {x, (rc.bottom - 1) - y};
    ClientToScreen(window, &p);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command; 0 means
    // nothing was chosen.
    unsigned id = (unsigned)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, p.x,
                                           p.y, 0, window, NULL);
    // The menu belongs to no window, so nothing else would destroy it.
    DestroyMenu(menu);
    return id;
}

HWND GLIB_CreateToolWindow(HWND parent, int slot, const char* title, int framed, const RECT* r)
{
    RECT rect = r ? *r : RECT{0, 0, 200, 200};
    HWND w;
    if (framed) {
        DWORD style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                      WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        w = CreateChild(0, parent, title, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        GLIB_ERR_TOOL_WINDOW);
        DisableClose(w);
    } else {
        // Without a frame the window is one pixel smaller on each side: the default 200 x 200
        // rectangle gives 198 x 198 at (1, 1).
        w = CreateChild(0, parent, title, WS_CHILD, rect.left + 1, rect.top + 1, rect.right - rect.left - 2,
                        rect.bottom - rect.top - 2, GLIB_ERR_TOOL_WINDOW);
    }
    // A slot out of range just leaves the window unregistered. GLIB_ShowItemRow finds a view's
    // window through these slots.
    if (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT)
        APP_DeviceSlot[slot].window = w;
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    return w;
}

HWND GLIB_CreateListPane(HWND parent, unsigned bits, const char* title, int scroll, int width, int height)
{
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    bool systemMenu = false;
    // Bits 0x08 and 0x04 count only together with the caption bit, and 0x08 wins. Without a
    // caption, 0x20 wins over 0x10. The pane is created hidden, so showing it is left to the
    // caller.
    if (bits & 0x01) {
        style |= WS_CAPTION;
        if (bits & 0x08) {
            style |= WS_SYSMENU | WS_MINIMIZEBOX;
            systemMenu = true;
        } else if (bits & 0x04) {
            style |= WS_SYSMENU;
            systemMenu = true;
        }
    } else if (bits & 0x20) {
        style |= WS_DLGFRAME;
    } else if (bits & 0x10) {
        style |= WS_BORDER;
    }
    if (scroll)
        style |= WS_VSCROLL;
    DWORD ex = (bits & 0x2000000) ? (WS_EX_TOPMOST | WS_EX_TOOLWINDOW) : WS_EX_WINDOWEDGE;
    HWND w = CreateChild(ex, parent, (bits & 0x01) ? title : "", style, 0, 0, 200, 200, GLIB_ERR_LIST_PANE);
    if (scroll)
        SetScrollRange(w, SB_VERT, 0, 1000, FALSE);
    // Grow or shrink the frame until the client area is exactly width x height.
    for (int pass = 0; pass < 3; ++pass) {
        // If the client area is 183 x 170 and 300 x 100 is wanted, the window grows by 117 and
        // shrinks by 70. The next pass measures again, and three passes are the limit in case the
        // size cannot be reached.
        RECT wr, cr;
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        int dw = width - cr.right, dh = height - cr.bottom;
        if (dw == 0 && dh == 0)
            break;
        SetWindowPos(w, NULL, 0, 0, (wr.right - wr.left) + dw, (wr.bottom - wr.top) + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (systemMenu)
        DisableClose(w);
    return w;
}

// ---- item rows ----

void GLIB_HighlightItem(int row, int item, int colour)
{
    // A bad or empty row is an error, but an item number out of range is ignored. The amount is
    // face XOR wanted colour: face 0xFFFFFF and wanted 0x0000FF give 0xFFFF00, which turns the
    // face into the wanted colour when XORed onto it.
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_ROW);
    if (!r.items || r.count <= 0)
        DIAG_LibraryErrorAt(GLIB_ERR_ROW_EMPTY);
    if (item < 0 || item >= r.count)
        return;
    // Colour 0 takes the highlight away (callers remove a highlight with it).
    SetAmount(row, item, colour == 0 ? 0 : Rgb(r.items[item].colour) ^ Rgb(colour));
}

void GLIB_SetItemHandler(int row, int item, GLIB_ITEM_HANDLER handler)
{
    CheckItem(row, item, GLIB_ERR_HANDLER_ROW, GLIB_ERR_HANDLER_ROW_EMPTY, GLIB_ERR_HANDLER_ITEM).handler = handler;
}

short GLIB_InvokeItem(int row, int item)
{
    // Gives 1 if the item has no handler and 0 once the handler has run.
    GLIB_ITEM* it = &CheckItem(row, item, GLIB_ERR_INVOKE_ROW, GLIB_ERR_INVOKE_ROW_EMPTY, GLIB_ERR_INVOKE_ITEM);
    GLIB_ITEM_HANDLER handler = it->handler;
    if (!handler)
        return 1;
    // Done before the call, while the row still holds the items the highlight was drawn for.
    GLIB_ClearHighlight();
    GLIB_ITEM* items = GLIB_ItemRows[row].items;
    // With the handler taken out, invoking the same item again from inside the handler returns 1
    // instead of running it twice.
    it->handler = nullptr;
    handler(row, item);
    // The handler may have rebuilt the row; the handler goes back only to the same item.
    GLIB_ITEM_ROW& r = GLIB_ItemRows[row];
    // A handler that was set on the item during the call is kept.
    if (r.items == items && item < r.count && !r.items[item].handler)
        r.items[item].handler = handler;
    return 0;
}

unsigned GLIB_SetRowItemStates(int row, BYTE state)
{
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_ROW_STATES);
    // The all-ones result marks an empty row; 0 means that every item was disabled. Setting state
    // 255 makes later calls pass over those items.
    if (!r.items || r.count <= 0)
        return 0xFFFFFFFFu;
    unsigned n = 0;
    for (int i = 0; i < r.count; ++i) {
        if (r.items[i].state == 255)
            continue;
        r.items[i].state = state;
        ++n;
    }
    return n;
}

void GLIB_GetItemValue(int row, int item, int* out)
{
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_VALUE_ROW);
    // Has to come before CheckItem, which would report a count of -1 as an empty row.
    if (r.count == -1) {
        *out = -1;
        return;
    }
    *out = CheckItem(row, item, GLIB_ERR_VALUE_ROW, GLIB_ERR_VALUE_ROW_EMPTY, GLIB_ERR_VALUE_ITEM).value;
}

void GLIB_ShowItemRow(int row, int show)
{
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_VALUE_ROW);
    if (r.items && r.view >= 0 && r.view < GLIB_VIEW_COUNT) {
        int slot = GLIB_Views[r.view].window;
        HWND w = (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT) ? APP_DeviceSlot[slot].window : NULL;
        if ((UINT_PTR)w > 1 && IsWindow(w)) {
            // The window is touched only when the visible flag really changes.
            if (show && !r.visible)
                ShowWindow(w, SW_SHOW);
            else if (!show && r.visible)
                ShowWindow(w, SW_HIDE);
        }
    }
    // Kept up to date even if no window was found, since SetAmount draws only on visible rows.
    r.visible = show ? 1 : 0;
}

void GLIB_ClearHighlight()
{
    if (GLIB_HighlightRow < 0)
        return;
    int row = GLIB_HighlightRow, item = GLIB_HighlightIndex;
    // Reset before SetAmount, which returns early if the item no longer exists and would then
    // leave the pair set.
    GLIB_HighlightRow = -1;
    GLIB_HighlightIndex = -1;
    SetAmount(row, item, 0);
}

void GLIB_SetItemRow(int row, short view, GLIB_ITEM* items, short count)
{
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_ROW);
    // The old highlight is taken off while the old items are still installed, because SetAmount
    // needs their rectangle and stored amount.
    if (GLIB_HighlightRow == row)
        GLIB_ClearHighlight();
    r.view = view;
    r.items = items;
    r.count = count;
    r.visible = 1;
    // The row's rectangle covers its items.
    bool first = true;
    // With a count of 0 or -1 the loop does not run and the row's rectangle keeps its former
    // values.
    for (short i = 0; i < count; ++i) {
        const int* q = items[i].rect;
        // The corners may come in either order. One pixel is added on each side: items spanning x
        // 10 to 50 and 60 to 90 give a row from 9 to 91.
        int x1 = q[0] < q[2] ? q[0] : q[2], x2 = q[0] < q[2] ? q[2] : q[0];
        int y1 = q[1] < q[3] ? q[1] : q[3], y2 = q[1] < q[3] ? q[3] : q[1];
        if (first) {
            r.rect[0] = x1 - 1;
            r.rect[1] = y1 - 1;
            r.rect[2] = x2 + 1;
            r.rect[3] = y2 + 1;
            first = false;
        } else {
            r.rect[0] = x1 - 1 < r.rect[0] ? x1 - 1 : r.rect[0];
            r.rect[1] = y1 - 1 < r.rect[1] ? y1 - 1 : r.rect[1];
            r.rect[2] = x2 + 1 > r.rect[2] ? x2 + 1 : r.rect[2];
            r.rect[3] = y2 + 1 > r.rect[3] ? y2 + 1 : r.rect[3];
        }
    }
}

void GLIB_ClearItemRow(int row)
{
    GLIB_ITEM_ROW& r = CheckRow(row, GLIB_ERR_ROW);
    // The highlight is only forgotten here, not drawn away, unlike in GLIB_SetItemRow.
    if (GLIB_HighlightRow == row) {
        GLIB_HighlightRow = -1;
        GLIB_HighlightIndex = -1;
    }
    // Leaves the row with null items, count 0 and not visible. The item array itself is not freed.
    memset(&r, 0, sizeof r);
}
