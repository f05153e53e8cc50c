// The main command loop: waits for a picked menu row, opens sub-menus, looks the command up and
// runs it with the close box and the button bar disabled, a heading naming it, and the heaps
// compacted afterwards.
#include "app/app_shell.h"
#include "mfc/sjis.h"
#include "map2d/design_list.h"
#include "sys/sys_gui_thread.h"
#include "sys/s_memory.h"
#include "glib/glib_panes.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "map2d/map_services.h"
#include "ui/tedit.h"
#include <cstring>

// Drives the program from its menus: each round waits for input, works out the level and row that
// were picked, and opens a sub-menu or runs the command found for the row's code. Levels 0 to 2
// are the main menu and two depths of sub-menu; menu slot 7 holds the heading. g_picked and
// g_subItems remember the path taken and outlive the sub-menu windows, so that the round after a
// command can rebuild the menus the user came from.
MENU_ITEM* APP_MenuItemBlock = nullptr;
// 1 just while a handler runs; the plan view reads it through MAP_ShellHooks.commandRunning.
int APP_CommandRunning = 0;
// Tested at the head of each round, so a running command finishes before a non-zero value ends the
// loop.
int APP_CommandLoopEnd = 0;
char APP_HeadingText[51];
extern void (*APP_TitleCallbackSlot)();

namespace {
int g_picked[3] = {-1, -1, -1};
// Tables of the open or remembered sub-menus; index 0 stays null because the main menu's table is
// in its menu slot.
const MENU_ITEM* g_subItems[3];
// 0 for nothing to reopen, otherwise the level (1 or 2) the last command was picked from.
int g_headingKind = 0;
MENU_ITEM g_heading[2];


// Trims ASCII blanks and full-width blanks at both ends.
CString Trimmed(const char* s)
{
    const char* b = s;
    const char* e = s + strlen(s);
    for (;;) {
        if (b < e && *b == ' ')
            ++b;
        else if (e - b >= 2 && (unsigned char)b[0] == 0x81 && (unsigned char)b[1] == 0x40)
            b += 2;
        else
            break;
    }
    for (;;) {
        if (e > b && e[-1] == ' ')
            --e;
        else if (e - b >= 2 && (unsigned char)e[-2] == 0x81 && (unsigned char)e[-1] == 0x40) {
            // Only a real full-width blank: its lead byte must start a character.
            const char* p = b;
            // Walks whole characters from the start to see whether one begins at e - 2. In 83 81
            // 40 (メ followed by @) the last two bytes look like a blank, but the walk goes from 0
            // to 2, past e - 2 = 1, so they are kept.
            while (p < e - 2)
                p += SJIS_IsLeadByte((unsigned char)*p) ? 2 : 1;
            if (p != e - 2)
                break;
            e -= 2;
        } else
            break;
    }
    return CString(b, (int)(e - b));
}

void Highlight(int level, int row, bool on)
{
    TEDIT_WINDOW* w = TEDIT_MenuSlots[level].window;
    if (!w || row < 0)
        return;
    const MENU_ITEM* items = TEDIT_MenuSlots[level].items;
    // Switching off puts back the colours of the row's table entry; without a table the cell is
    // just redrawn.
    if (on)
        TEDIT_SetRowAttrColors(w, row, 7, 8);
    else if (items)
        TEDIT_SetRowAttrColors(w, row, items[row].textColour, items[row].bkColour);
    TEDIT_DrawCell(w, 0, row, 0);
}

HWND LevelWindow(int level)
{
    TEDIT_WINDOW* w = TEDIT_MenuSlots[level].window;
    return w ? w->pane : NULL;
}

void CloseLevel(int level)
{
    // Also forgets the pick and table of a sub-menu, which destroying the slot's window alone does
    // not; level 0 keeps its pick.
    TEDIT_DestroyWindowOfSlot(level);
    if (level >= 1 && level <= 2) {
        g_picked[level] = -1;
        g_subItems[level] = nullptr;
    }
}

// Opens a sub-menu level beside the level to its right (the main menu stands at the right edge).
void OpenLevel(int level, const MENU_ITEM* items)
{
    // Positions are in client widths, with y counted up from the bottom. In a 1000 x 700 client
    // area, with the neighbour's corner at (800, 100), x is 0.8 and y is (700 - 100) / 1000 = 0.6.
    // Without a neighbour the menu goes to the right edge at the top of the menu area.
    double x = 1.0, y = APP_MenuArea[3];
    if (HWND right = LevelWindow(level - 1)) {
        RECT r;
        GetWindowRect(right, &r);
        MapWindowPoints(NULL, APP_MainWindow, (POINT*)&r, 2);
        RECT c;
        GetClientRect(APP_MainWindow, &c);
        double unit = c.right > 1 ? c.right : 1;
        x = r.left / unit;
        y = (c.bottom - r.top) / unit;
    }
    TEDIT_CreateMenuFromTable((int16_t)level, items, 0, 1, x, y, nullptr, nullptr, nullptr);
    g_subItems[level] = items;
}

void EnableClose(bool on)
{
    if (!APP_MainWindow)
        return;
    HMENU m = GetSystemMenu(APP_MainWindow, FALSE);
    if (m)
        EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void BarControls(bool on)
{
    MAP_BUTTON_BAR* bar = MAP_ButtonBar;
    if (!bar)
        return;
    MAP_EnableBarControl(bar, 2000, on);
    MAP_EnableBarControl(bar, 2001, on);
    MAP_EnableBarControl(bar, 2002, on);
    MAP_EnableDesignButton(bar, on);
}

void ShowHeading()
{
    g_heading[0] = MENU_ITEM{1, APP_HeadingText, 255, 255, nullptr};
    g_heading[1] = MENU_ITEM{0, "", 255, 255, nullptr};
    double onePixel = GLIB_GetWorldPerPixel(0);
    TEDIT_CreateMenuFromTable(7, g_heading, 0, 4, 0.0, APP_TopPaneRect[3] - onePixel, nullptr, nullptr, nullptr);
    // The heading's pane carries the heading as its (never shown) window text.
    if (HWND pane = LevelWindow(7))
        SetWindowTextA(pane, APP_HeadingText);
}

// Which level's list the pick came from (-1 none).
int PickedLevel()
{
    for (int level = 0; level < TEDIT_MENU_LEVELS; ++level)
        if (TEDIT_MenuSlots[level].window && TEDIT_MenuSlots[level].itemRow == GLIB_Input.pickedRow)
            return level;
    return -1;
}

// The list row of the picked item (-1 when the pick is no item of a list).
int PickedListRow()
{
    int r = GLIB_Input.pickedRow, i = GLIB_Input.pickedItem;
    if (r < 0 || r >= GLIB_ITEM_ROW_COUNT || !GLIB_ItemRows[r].items || i < 0 || i >= GLIB_ItemRows[r].count)
        return -1;
    return TEDIT_ItemRowIndex(&GLIB_ItemRows[r].items[i]);
}
}  // namespace

// Joins the trimmed captions as one or two bracketed parts and pads with blanks to 50 bytes plus
// the terminator. A null second gives one part, a null first an empty one.
void APP_BuildHeading(const char* first, const char* second, char out[51])
{
    CString text = "［";
    text += Trimmed(first ? first : "");
    if (second) {
        text += "］［";
        text += Trimmed(second);
    }
    const char* s = text;
    int n = (int)strlen(s);
    CString cut;
    // 48 bytes plus the 2 of the closing bracket just fill the row.
    if (n > 48) {
        // Cut so that the text, "..." and "］" still fit the 50 bytes of the heading row.
        const int limit = 50 - 3 - 2;
        int at = 0;
        while (at < limit) {
            // Steps by characters so that a double-byte one is not split: with text made of
            // two-byte characters the cut is at 44, since 46 would pass 45, and 44 + 3 + 2 = 49
            // leaves one padding blank.
            int step = SJIS_IsLeadByte((unsigned char)s[at]) ? 2 : 1;
            if (at + step > limit)
                break;
            at += step;
        }
        cut = CString(s, at);
        cut += "...";
    } else {
        cut = text;
    }
    cut += "］";
    memset(out, ' ', 50);
    int len = cut.GetLength();
    if (len > 50)
        len = 50;
    memcpy(out, (const char*)cut, len);
    out[50] = 0;
}

void APP_MainCommandLoop()
{
    TEDIT_MENU_SLOT saved[4] = {TEDIT_MenuSlots[0], TEDIT_MenuSlots[1], TEDIT_MenuSlots[2], TEDIT_MenuSlots[7]};
    g_picked[0] = g_picked[1] = g_picked[2] = -1;
    const int flag0 = GLIB_Views[5].flags[0], flag1 = GLIB_Views[5].flags[1];
    MEM_CompactHeaps();
    const MENU_ITEM* mainItems = TEDIT_MenuSlots[0].items;
    while (APP_CommandLoopEnd == 0) {
        if (g_headingKind) {
            // The last command came from a sub-menu, so its menus are opened again with their
            // picks marked; level 1 goes first because level 2 is placed beside its window.
            if (g_subItems[1]) {
                OpenLevel(1, g_subItems[1]);
                Highlight(1, g_picked[1], true);
            }
            if (g_headingKind == 2 && g_subItems[2]) {
                OpenLevel(2, g_subItems[2]);
                Highlight(2, g_picked[2], true);
            }
            Highlight(0, g_picked[0], true);
            g_headingKind = 0;
            continue;
        }
        GLIB_ShowMessage("メニューを指定して下さい。");
        short code = GLIB_WaitInput();
        if (APP_TitleCallbackSlot)
            APP_TitleCallbackSlot();
        if (code == 100) {
            g_headingKind = 0;
            Highlight(0, g_picked[0], false);
            CloseLevel(2);
            CloseLevel(1);
            continue;
        }
        if (code != 300)
            continue;
        int level = PickedLevel();
        int row = PickedListRow();
        int id = -1;
        if (level == 7) {
            // A pick on the heading stands for the deepest remembered sub-menu and its last picked
            // row.
            level = g_subItems[2] ? 2 : (g_subItems[1] ? 1 : 0);
            row = g_picked[level];
        } else if (level > 2 || level < 0) {
            // A cell of another list window (the magnifier's bar): its click callback runs.
            if (level < 0)
                TEDIT_OnItemClick(GLIB_Input.pickedRow, GLIB_Input.pickedItem);
            continue;
        }
        g_headingKind = 0;
        const MENU_ITEM* items = TEDIT_MenuSlots[level].items;
        if (!items || row < 0)
            continue;
        id = items[row].code;
        // The old row must be unmarked before g_picked is overwritten, or its number is lost.
        Highlight(level, g_picked[level], false);
        g_picked[level] = row;
        Highlight(level, row, true);
        // Deeper menus close before a new one opens, since CloseLevel also clears the table entry
        // that OpenLevel sets.
        for (int below = 2; below > level; --below)
            CloseLevel(below);
        if (level == 0)
            mainItems = items;
        if (const MENU_ITEM* sub = APP_FindSubmenu(APP_SubmenuTable, id)) {
            if (level == 0) {
                OpenLevel(1, sub);
                continue;
            }
        }
        if (level == 1) {
            if (const MENU_ITEM* sub2 = APP_FindSubmenu(APP_Submenu2Table, id)) {
                OpenLevel(2, sub2);
                continue;
            }
        }
        APP_HeadingText[0] = 0;
        if (level >= 1) {
            g_headingKind = level;
            const char* first = g_picked[1] >= 0 && g_subItems[1] ? g_subItems[1][g_picked[1]].caption : "";
            const char* second = level == 2 && g_subItems[2] ? g_subItems[2][g_picked[2]].caption : nullptr;
            APP_BuildHeading(first, second, APP_HeadingText);
            // The windows go but, unlike with CloseLevel, g_picked and g_subItems stay, as the
            // reopening at the head of the loop needs them.
            TEDIT_DestroyWindowOfSlot(1);
            TEDIT_DestroyWindowOfSlot(2);
        }
        void (*handler)() = APP_FindCommand(id);
        if (!handler) {
            g_headingKind = 0;
            Highlight(0, g_picked[0], false);
            continue;
        }
        if (APP_HeadingText[0])
            ShowHeading();
        BarControls(false);
        EnableClose(false);
        APP_CommandRunning = 1;
        // The menu's prompt is over while the command asks its own questions.
        GLIB_ShowMessage("");
        handler();
        // A command may come back with the menus switched off; they are switched on again here.
        if (TEDIT_SetMenuEnabled(-1) == 0)
            TEDIT_SetMenuEnabled(1);
        APP_CommandRunning = 0;
        EnableClose(true);
        BarControls(APP_DesignList != nullptr && APP_DesignListCount() > 0);
        if (GLIB_Input.last == 100)
            GLIB_Input.last = 0;
        if (!GLIB_IsEscRegistered())
            GLIB_RegisterKey(27);
        for (int k = 0; k < 6; ++k) {
            if (GLIB_Views[5].flags[0] != flag0)
                GLIB_Views[5 + k].flags[0] = flag0;
            if (GLIB_Views[5].flags[1] != flag1)
                GLIB_Views[5 + k].flags[1] = flag1;
        }
        TEDIT_DestroyWindowOfSlot(7);
        HANDLE heaps[100];
        DWORD n = GetProcessHeaps(100, heaps);
        // GetProcessHeaps returns the full number of heaps even when it exceeds the array, so the
        // index needs its own limit of 100.
        for (DWORD i = 0; i < n && i < 100; ++i)
            HeapCompact(heaps[i], 0);
        Highlight(0, g_picked[0], false);
        if (!g_headingKind)
            g_picked[0] = level == 0 ? g_picked[0] : g_picked[0];
    }
    (void)mainItems;
    TEDIT_MenuSlots[0] = saved[0];
    TEDIT_MenuSlots[1] = saved[1];
    TEDIT_MenuSlots[2] = saved[2];
    TEDIT_MenuSlots[7] = saved[3];
}
