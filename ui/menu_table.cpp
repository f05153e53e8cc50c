// Command menus from tables of menu entries, and the lock of the level-0 menu.
#include "ui/menu_table.h"
#include "ui/tedit_error_sites.h"
#include "sys/s_memory.h"
#include "sys/sys_text.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "ui/tedit_listfit.h"
#include <algorithm>
#include <cstring>

// A null window marks a closed level. The items pointer refers to the caller's table, which must
// stay valid while the menu is open because locking and hooking read it again.
TEDIT_MENU_SLOT TEDIT_MenuSlots[TEDIT_MENU_LEVELS];
TEDIT_CELL_CALLBACK TEDIT_RedrawMenuCallback = nullptr;
TEDIT_WINDOW* TEDIT_RedrawChangeMenu = nullptr;

namespace {
// 1 is unlocked, 0 locked. The saved rows below belong to the locked state: they are allocated on
// locking and freed on unlocking or reset.
int16_t g_lockState = 1;
int16_t* g_savedRows = nullptr;
int g_savedCount = 0;

// Decides which entries can be clicked: the code must be positive, which rules out group headers
// (-1), and the caption must contain more than blanks. Trimming is done on a copy because the
// table is constant.
bool Selectable(const MENU_ITEM& e)
{
    if (e.code < 1 || !e.caption)
        return false;
    char buf[1024];
    // strncpy adds no zero when the caption fills the buffer, so the last byte is set separately.
    strncpy(buf, e.caption, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    SYS_TrimBlanks(0, buf);
    return buf[0] != 0;
}
}  // namespace

// Builds the window completely before entering it in the slot. Entry j becomes cell attribute j,
// row layout j and body row j; the lock and the command hook depend on this equality. The
// placement bits are 1 for x as the right edge, 2 for passing the height of view 0, and 4 for
// style 0.
void TEDIT_CreateMenuFromTable(int16_t level, const MENU_ITEM* items, int, int16_t placement, double x, double y,
                               double* outX, double* outY, int16_t* openedFlags)
{
    if (level < 0 || level >= TEDIT_MENU_LEVELS)
        DIAG_LibraryErrorAt(TEDIT_ERR_MENU_LEVEL);
    short previous = GLIB_SelectView(0);
    int count = 0;
    size_t longest = 0;
    // Group headers are counted as well, since they occupy a row. A null table gives a count of 0.
    while (items && items[count].code != 0) {
        if (items[count].caption)
            longest = std::max(longest, strlen(items[count].caption));
        ++count;
    }
    // A caption longer than 255 bytes gives the widest menu instead of a width taken modulo 256.
    int width = (int)std::min<size_t>(longest, 255);
    int style = (placement & 4) ? 0 : 0x56AAA0;
    int visible = GLIB_FitListWindow(style, width, count, 0, nullptr, nullptr);
    // Opening a level again releases the window it held.
    if (TEDIT_MenuSlots[level].window)
        TEDIT_DestroyWindowOfSlot(level);
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(style, count, visible, width);
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_APPEND_ROW);
    for (int j = 0; j < count; ++j) {
        TEDIT_CELL_DESC c;
        memset(&c, 0, sizeof c);
        c.number = (uint16_t)j;
        c.type = 1;
        c.width = (uint16_t)width;
        c.textColour = items[j].textColour;
        c.bkColour = items[j].bkColour;
        c.flags = Selectable(items[j]) ? 2 : 0;
        TEDIT_DefineCellAttr(w, &c);
        TEDIT_LAYOUT_DESC l;
        memset(&l, 0, sizeof l);
        l.number = (uint16_t)j;
        l.textColour = 255;
        l.bkColour = 255;
        l.cells[0].attr = (int16_t)j;
        l.cells[0].column = 0;
        l.cells[1].attr = 255;
        TEDIT_DefineRowLayout(w, &l);
    }
    for (int v = 0; v < count; ++v) {
        // If a row cannot be made, filling stops, so the body may have fewer rows than the table
        // has entries. Code that goes from table index to row has to check body.count.
        int row = TEDIT_EnsureBodyRow(w, v, nullptr);
        if (row < 0)
            break;
        // The body is made the current set just for this call, then the former set is put back.
        TEDIT_ROW_SET* saved = w->current;
        w->current = &w->body;
        TEDIT_SetCell(w, row, 0, items[v].caption ? items[v].caption : "", 0);
        w->current = saved;
    }
    double wpp = GLIB_GetWorldPerPixel(0);
    // Moves the window left by its outer width less one pixel. With an outer width of 201 pixels
    // and 0.5 world units per pixel, x decreases by 100. The shifted x is what outX reports.
    if (placement & 1) {
        int ow = 0, oh = 0;
        GLIB_ListWindowOuterSize(style, width, visible, visible < count, &ow, &oh);
        x -= (ow - 1) * wpp;
    }
    const GLIB_VIEW& v0 = GLIB_Views[0];
    double height = ((placement & 2) || visible < count) ? (v0.wy2 - v0.wy1) : 0;
    TEDIT_MoveWindowWorld(w, x, y, 0, height);
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
    if (openedFlags)
        openedFlags[level] = 1;
    TEDIT_MENU_SLOT& slot = TEDIT_MenuSlots[level];
    slot.window = w;
    slot.items = items;
    slot.itemRow = w->itemRow;
    slot.width = (uint8_t)width;
    if (w->view >= 100)
        DIAG_LibraryErrorAt(GLIB_ERR_SET_FLAG_VIEW);
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short vw = GLIB_State.definedViews[k];
        if (GLIB_Views[vw].group == w->view)
            GLIB_EndFlags[vw][2] = 1;
    }
    // The former view may have disappeared with the window released above, so it is selected again
    // only if still defined.
    if (previous >= 0 && GLIB_Views[previous].defined)
        GLIB_SelectView(previous);
}

void TEDIT_DestroyWindowOfSlot(int16_t level)
{
    if (level < 0 || level >= TEDIT_MENU_LEVELS)
        return;
    TEDIT_MENU_SLOT& slot = TEDIT_MenuSlots[level];
    if (!slot.window)
        return;
    TEDIT_WINDOW* w = slot.window;
    TEDIT_DestroyWindow(&w);
    // Clearing the slot makes a second call for this level do nothing and leaves no pointer to the
    // destroyed window.
    memset(&slot, 0, sizeof slot);
}

// Returns the previous enabled value, which the lock stores. 0 also comes back when there is no
// level-0 menu or the row is out of range.
int16_t TEDIT_SetMenuRowEnabled(int16_t row, int16_t enable)
{
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    if (!w || row < 0 || row >= w->body.count)
        return 0;
    int before = TEDIT_SetCellEnabled(w, row, 0, enable);
    TEDIT_DrawCell(w, 0, row, 0);
    return (int16_t)before;
}

// Acts only on a change of state. Locking twice therefore cannot overwrite the saved rows with the
// disabled values, and a caller can tell from the returned 0 that the menu was already locked.
int16_t TEDIT_SetMenuEnabled(int16_t mode)
{
    int16_t previous = g_lockState;
    if (mode == 0 && g_lockState == 1) {
        // Everything is deactivated first; the redraw-change window and the menu are then
        // activated again, so this order matters.
        TEDIT_SetAllWindowsActive(0);
        if (TEDIT_RedrawChangeMenu)
            TEDIT_SetWindowActive(TEDIT_RedrawChangeMenu, 1);
        TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
        if (!w)
            DIAG_LibraryErrorAt(TEDIT_ERR_MENU_WINDOW);
        TEDIT_SetWindowActive(w, 1);
        int rows = w->body.count;
        g_savedRows = (int16_t*)MEM_Alloc(2ull * (rows > 0 ? rows : 1));
        g_savedCount = rows;
        const MENU_ITEM* items = TEDIT_MenuSlots[0].items;
        for (int i = 0; i < rows; ++i) {
            const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, i);
            // Rows with a callback stay enabled and are saved as 1; group headers are left alone
            // and saved as 0. For a header, an enabled row, a disabled row and a callback row the
            // saved values are 0, 1, 0, 1, so unlocking leaves the third row disabled.
            if (a && a->callback)
                g_savedRows[i] = 1;
            else if (items && items[i].code == -1)
                g_savedRows[i] = 0;
            else
                g_savedRows[i] = TEDIT_SetMenuRowEnabled((int16_t)i, 0);
        }
        g_lockState = 0;
    } else if (mode == 1 && g_lockState == 0) {
        TEDIT_SetAllWindowsActive(1);
        TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
        if (w && g_savedRows) {
            // The menu may have been rebuilt while locked. With 10 saved rows and 6 present, rows
            // 0 to 5 are handled.
            int rows = std::min(g_savedCount, w->body.count);
            for (int i = 0; i < rows; ++i)
                if (g_savedRows[i])
                    TEDIT_SetMenuRowEnabled((int16_t)i, g_savedRows[i]);
        }
        // Freed even if the menu window no longer exists, so the next lock starts without old
        // values.
        if (g_savedRows)
            GlobalFree(g_savedRows);
        g_savedRows = nullptr;
        g_savedCount = 0;
        g_lockState = 1;
    }
    return previous;
}

// Attaches the callback to the first entry with this code. It needs an open level-0 menu and must
// be called again after that menu is rebuilt, because new cells start without a callback.
void TEDIT_HookMenuCommand29000()
{
    TEDIT_WINDOW* w = TEDIT_MenuSlots[0].window;
    const MENU_ITEM* items = TEDIT_MenuSlots[0].items;
    if (!w || !items)
        return;
    for (int i = 0; items[i].code != 0; ++i)
        if (items[i].code == 29000) {
            if (i < w->body.count)
                TEDIT_SetRowCallback(w, i, TEDIT_RedrawMenuCallback);
            return;
        }
}

void TEDIT_ResetMenus()
{
    if (g_savedRows)
        GlobalFree(g_savedRows);
    g_savedRows = nullptr;
    g_savedCount = 0;
    g_lockState = 1;
    // Forgets the windows without destroying them; one that is still open has to be released
    // through TEDIT_DestroyWindowOfSlot beforehand.
    memset(TEDIT_MenuSlots, 0, sizeof TEDIT_MenuSlots);
    TEDIT_RedrawChangeMenu = nullptr;
}
