// Menu lists for the command loop until the list-window kit's own TEDIT windows are in place:
// a child window per level with one clickable item row per menu (picked through the graphics
// input loop as code 300 with the item's command id), drawn directly into its device slot.
#include "app/tedit_calls.h"
#include "app/app_globals.h"
#include "app/app_shell.h"
#include "app/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_panes.h"
#include <cstring>
#include <vector>

// Shows menu tables as child windows of the main window, one per level, and registers their rows
// as items of a graphics view so that they can be picked. Creating a level opens a window, a
// device slot, a view and an item row in that order; destroying it gives them back and empties the
// level's entry. Rows are painted straight into the slot's device context. One lock flag is shared
// by the three command levels and is applied to a new one as it is created.
struct TEDIT_MENU_LIST {
    HWND window;
    int slot;
    short view;
    int itemRow;
    int rowHeight;
    std::vector<GLIB_ITEM> items;
    std::vector<int> text, back;    // per row, 255 = default
    const MENU_ITEM* menu;
};

TEDIT_MENU_LEVEL TEDIT_MenuLevels[TEDIT_LEVEL_COUNT];

namespace {
int g_locked = 0;
const int kRowHeight = 18, kCharWidth = 8;

// Searches from the highest row down and returns -1 when none is free.
int FreeItemRow()
{
    for (int r = GLIB_ITEM_ROW_COUNT - 1; r >= 0; --r)
        if (!GLIB_ItemRows[r].items && GLIB_ItemRows[r].count == 0)
            return r;
    return -1;
}

// Values below 16 are palette indices, larger ones a COLORREF of 24 bits: 300 is 0x12C, so red 44,
// green 1, blue 0.
COLORREF Colour(int index, COLORREF fallback)
{
    if (index == 255 || index < 0)
        return fallback;
    return index < 16 ? APP_PaletteColour[index] : (COLORREF)(index & 0xFFFFFF);
}

void DrawRow(TEDIT_MENU_LIST* t, int row)
{
    // Pending graphics output goes out first, so that it cannot land on top of the row painted
    // here.
    GLIB_FlushDrawing();
    GLIB_DEVICE& d = APP_DeviceSlot[t->slot];
    if (!d.drawDc)
        return;
    const MENU_ITEM& m = t->menu[row];
    // A colour set for the row wins over the menu table's; if both are 255, Colour falls back to
    // palette entry 0 for text and 15 for the ground.
    int textIndex = t->text[row] != 255 ? t->text[row] : m.textColour;
    int backIndex = t->back[row] != 255 ? t->back[row] : m.backColour;
    COLORREF bk = Colour(backIndex, APP_PaletteColour[15]);
    COLORREF fg = g_locked && m.id > 0 ? APP_PaletteColour[8] : Colour(textIndex, APP_PaletteColour[0]);
    RECT r = {0, row * t->rowHeight, d.width, (row + 1) * t->rowHeight};
    HBRUSH b = CreateSolidBrush(bk);
    FillRect(d.drawDc, &r, b);
    DeleteObject(b);
    SetBkMode(d.drawDc, TRANSPARENT);
    SetTextColor(d.drawDc, fg);
    HGDIOBJ old = SelectObject(d.drawDc, GetStockObject(DEFAULT_GUI_FONT));
    TextOutA(d.drawDc, 4, r.top + 2, m.caption, (int)strlen(m.caption));
    SelectObject(d.drawDc, old);
    InvalidateRect(t->window, &r, FALSE);
}

void DrawAll(TEDIT_MENU_LIST* t)
{
    for (size_t i = 0; i < t->items.size(); ++i)
        DrawRow(t, (int)i);
    UpdateWindow(t->window);
}

// Locking takes three steps: item state 0, a disabled window that gets no mouse input, and a
// repaint in the dimmed text colour.
void ApplyLock(TEDIT_MENU_LIST* t)
{
    for (size_t i = 0; i < t->items.size(); ++i)
        t->items[i].state = g_locked ? 0 : 1;
    EnableWindow(t->window, !g_locked);
    DrawAll(t);
}

bool IsCommandLevel(int level) { return level >= 0 && level <= 2; }
}  // namespace

HWND TEDIT_LevelWindow(int level)
{
    if (level < 0 || level >= TEDIT_LEVEL_COUNT || !TEDIT_MenuLevels[level].window)
        return NULL;
    return TEDIT_MenuLevels[level].window->window;
}

void TEDIT_DestroyWindowOfSlot(int level)
{
    if (level < 0 || level >= TEDIT_LEVEL_COUNT)
        return;
    TEDIT_MENU_LIST* t = TEDIT_MenuLevels[level].window;
    // The entry is emptied before the teardown, so the level already counts as closed while its
    // parts are released.
    TEDIT_MenuLevels[level] = TEDIT_MENU_LEVEL{};
    if (!t)
        return;
    // The item row was given a pointer into t->items, so it is cleared before t is deleted.
    if (t->itemRow >= 0)
        GLIB_ClearItemRow(t->itemRow);
    if (t->view >= 0 && t->view < GLIB_VIEW_COUNT) {
        // View 0 is selected first so that the view being closed is not the current one.
        if (GLIB_State.currentView == t->view)
            GLIB_SelectView(0);
        GLIB_CloseView(t->view);
    }
    APP_CloseDeviceSlot(t->slot, 0);  // destroys the window
    delete t;
}

void TEDIT_CreateMenuFromTable(int level, const MENU_ITEM* items, int, int placement, double x, double y,
                               double* rect)
{
    if (level < 0 || level >= TEDIT_LEVEL_COUNT || !items || !APP_MainWindow)
        return;
    // An old menu of the level goes even when the new table turns out to have no rows.
    TEDIT_DestroyWindowOfSlot(level);
    int count = 0, longest = 0;
    // The table ends at the first entry with id 0.
    while (items[count].id != 0) {
        int n = (int)strlen(items[count].caption);
        if (n > longest)
            longest = n;
        ++count;
    }
    if (count == 0)
        return;
    RECT client;
    GetClientRect(APP_MainWindow, &client);
    const int mw = client.right, mh = client.bottom;
    const int width = longest * kCharWidth + 12, height = count * kRowHeight;
    const int outerWidth = width + 2, outerHeight = height + 2;  // with the border
    // Both coordinates are fractions of the main window's width, y counted from the bottom: in a
    // window of 1000 by 800, y 0.5 gives top 300.
    int left = (int)(x * mw + 0.5), top = (int)(mh - y * mw + 0.5);
    // With placement 3, x is the menu's right edge.
    if (placement == 3)
        left -= outerWidth;
    // Right and bottom are corrected before left and top, so a menu larger than the main window
    // keeps its top left corner visible.
    if (left + outerWidth > mw)
        left = mw - outerWidth;
    if (left < 0)
        left = 0;
    if (top + outerHeight > mh)
        top = mh - outerHeight;
    if (top < 0)
        top = 0;
    HWND w = CreateWindowExA(0, "KOVA_CLASS", level == 7 ? items[0].caption : "",
                             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, left, top, outerWidth, outerHeight,
                             APP_MainWindow, NULL, (HINSTANCE)GetWindowLongPtrA(APP_MainWindow, GWLP_HINSTANCE), NULL);
    if (!w)
        return;
    BringWindowToTop(w);
    TEDIT_MENU_LIST* t = new TEDIT_MENU_LIST();
    t->window = w;
    // Only the pointer is kept and DrawRow reads captions through it, so the table must outlive
    // the menu.
    t->menu = items;
    t->rowHeight = kRowHeight;
    t->slot = APP_FindFreeDeviceSlot();
    if (t->slot >= APP_DEVICE_SLOT_COUNT) {
        DestroyWindow(w);
        delete t;
        return;
    }
    APP_OpenWindowDeviceSlot(t->slot, w, 15);
    t->view = GLIB_FindFreeView();
    int ch = APP_DeviceSlot[t->slot].height;
    if (t->view < GLIB_VIEW_COUNT) {
        GLIB_SetViewWindowNo(t->view, (short)t->slot);
        // The viewport height is relative to a width of 1: 54 pixels high and 101 wide give 0.54.
        GLIB_SetViewport(t->view, 0, 0, 1, (double)ch / (APP_DeviceSlot[t->slot].width > 1 ? APP_DeviceSlot[t->slot].width - 1 : 1));
    } else {
        // Without a view the menu is still drawn, but gets no item row.
        t->view = -1;
    }
    t->items.resize(count);
    t->text.assign(count, 255);
    t->back.assign(count, 255);
    for (int i = 0; i < count; ++i) {
        GLIB_ITEM& it = t->items[i];
        memset(&it, 0, sizeof it);
        it.state = 1;
        it.kind = 0;
        it.rect[0] = 1;
        it.rect[2] = APP_DeviceSlot[t->slot].width - 1;
        // With three rows of 18 and ch 54, row 0 spans 36 to 54 and row 2 spans 0 to 18.
        it.rect[1] = ch - (i + 1) * kRowHeight;  // y from the bottom
        it.rect[3] = ch - i * kRowHeight;
        it.colour = 15;
        it.value = items[i].id;
    }
    t->itemRow = t->view >= 0 ? FreeItemRow() : -1;
    if (t->itemRow >= 0)
        GLIB_SetItemRow(t->itemRow, t->view, t->items.data(), (short)count);
    TEDIT_MENU_LEVEL& slot = TEDIT_MenuLevels[level];
    slot.window = t;
    slot.items = items;
    slot.graphicsWindow = (short)t->itemRow;
    // Comes out as the longest caption plus one: 10 characters make 92 pixels, and 92 / 8 is 11.
    slot.width = (BYTE)(width / kCharWidth);
    if (IsCommandLevel(level) && g_locked)
        ApplyLock(t);
    else
        DrawAll(t);
    // Reports the corrected position as left, bottom, right, top, in the same units as x and y.
    if (rect) {
        rect[0] = (double)left / mw;
        rect[2] = (double)(left + outerWidth) / mw;
        rect[1] = (double)(mh - top - outerHeight) / mw;
        rect[3] = (double)(mh - top) / mw;
    }
}

int TEDIT_SetMenuEnabled(int state)
{
    int previous = g_locked ? 0 : 1;
    // -1 only asks for the state; a request for the state already in force repaints nothing.
    if (state == -1 || (state == 0) == (g_locked != 0))
        return previous;
    g_locked = state == 0;
    for (int level = 0; level <= 2; ++level)
        if (TEDIT_MenuLevels[level].window)
            ApplyLock(TEDIT_MenuLevels[level].window);
    return previous;
}

void TEDIT_SetMenuRowColors(int level, int row, int textColour, int backColour)
{
    TEDIT_MENU_LIST* t = level >= 0 && level < TEDIT_LEVEL_COUNT ? TEDIT_MenuLevels[level].window : nullptr;
    if (!t || row < 0 || row >= (int)t->items.size())
        return;
    // Only stored here; the colours show at the row's next drawing, for example through
    // TEDIT_DrawMenuRow.
    t->text[row] = textColour;
    t->back[row] = backColour;
}

void TEDIT_DrawMenuRow(int level, int row)
{
    TEDIT_MENU_LIST* t = level >= 0 && level < TEDIT_LEVEL_COUNT ? TEDIT_MenuLevels[level].window : nullptr;
    if (!t || row < 0 || row >= (int)t->items.size())
        return;
    DrawRow(t, row);
    UpdateWindow(t->window);
}

// TEDIT_HookMenuCommand29000 is the list-window kit's own (ui/menu_table.cpp); the menus of this
// stand-in carry no row 29000, so it finds nothing to hook here.
