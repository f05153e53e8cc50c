// The button bar along the top of the main window's drawing area: flat buttons of the view
// commands, the layouts, the settings, print and point size, the optional design chooser, and
// buttons added at run time (the web-map buttons).
#include "map2d/map_view.h"
#include "map2d/map_hooks.h"
#include "map2d/design_list.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "glib/glib_panes.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include "ui/menu_table.h"
#include "data/neighbour_calls.h"
#include "map2d/plan_draw.h"
#include "sys/diag.h"
#include <climits>
#include <cstdio>
#include <vector>

namespace {
void NoLayout(int) {}
// Zero means that no command is running, so with the null hooks MAP_ButtonBarCommand turns the
// menu on again after each command.
int NoCommandRunning() { return 0; }
HWND NoPane(HWND, short, const char*, int) { return NULL; }
HWND NoDrawingPane() { return NULL; }
void NoTopWindow(HWND) {}
}  // namespace

constexpr MAP_SHELL_HOOKS MAP_NullShellHooks = {NoLayout, NoCommandRunning, NoPane, NoDrawingPane, NoTopWindow};
// Starts with the do-nothing functions, so the hooks can be called without a null check before a
// shell installs its own.
MAP_SHELL_HOOKS MAP_ShellHooks = MAP_NullShellHooks;
// Read when the bar is built. MAP_EnableDesignControls also sets it when there is no bar yet, so
// that a bar made later gets the design controls from the start.
int MAP_DesignSwitch = 0;
int MAP_MenuItemRow = -1;
// Null until MAP_ShowButtonBar succeeds, then the address of g_handle.
MAP_BUTTON_BAR* MAP_ButtonBar = nullptr;

namespace {
const DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_FLAT | BS_CENTER | BS_VCENTER;

struct RUNTIME_BUTTON {
    int id;
    void (*handler)();
};

// The bar's dialog. Clicks go to MAP_ButtonBarCommand, for the fixed buttons and the run-time ones
// alike, and a choice in the combo goes to MAP_SelectDesign. Positions are kept in dialog units,
// which MapDialogRect turns into pixels where a window is created or moved directly.
class BUTTON_BAR : public DLG_BASE_CLASS {
public:
    BUTTON_BAR()
    {
        DLG_STYLE_BLOCK block = {WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 0, 706, 15};
        DLG_ConstructTemplated(this, &block, "", nullptr);
        owner = APP_MainWindow;
    }
    int OnInitControls() override;
    int OnOtherMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnButtonClicked(int id) override { MAP_ButtonBarCommand(id); }
    // The focus goes back to the main window when the list closes, so that keys do not keep
    // changing the combo's choice.
    void OnComboCloseUp(int) override { SetFocus(APP_MainWindow); }
    void OnComboSelChange(int id) override;

    // The ids of the controls added to the bar, used to disable or shift them together. An id is
    // entered even when its window could not be created, so users of the list must expect
    // GetDlgItem to give null.
    std::vector<int> ids;
    std::vector<int> savedEnabled;
    // Tells whether this bar has its design controls. It can lag behind MAP_DesignSwitch until
    // MAP_EnableDesignControls adds them.
    int designSwitch = 0;
    int nextId = MAP_FIRST_RUNTIME_ID;
    std::vector<RUNTIME_BUTTON> runtime;
    // Left edge, in dialog units, for the next run-time button before its gap is added.
    int nextX = 0;
};

BUTTON_BAR* g_bar = nullptr;
MAP_BUTTON_BAR g_handle = {NULL};

int DesignCount() { return MAP_DesignList ? (int)MAP_DesignList->names.GetSize() : 0; }

// The design controls end at 296 + 10 = 306, so the view buttons start 2 units further on.
int StartX(int designSwitch) { return designSwitch ? 308 : 2; }

// Saving needs at least one design. Without the design controls there is no save button to set.
void SetSaveRule(BUTTON_BAR* bar)
{
    if (bar && bar->window && bar->designSwitch)
        EnableWindow(GetDlgItem(bar->window, MAP_ID_SAVE_DESIGN), DesignCount() > 0);
}

HWND AddButton(BUTTON_BAR* bar, int id, const char* caption, int x, int y, int w, int h)
{
    HWND c = DLG_CreateControls(bar, (UINT)id, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, kButtonStyle, x, y, w, h);
    if (c)
        SetWindowTextA(c, caption);
    bar->ids.push_back(id);
    return c;
}

void AddDesignControls(BUTTON_BAR* bar)
{
    AddButton(bar, MAP_ID_SAVE_DESIGN, "保存", 2, 0, 18, 14);
    // For a drop-down combo the height of 391 includes the opened list, not just the closed field.
    HWND combo = DLG_CreateControls(bar, MAP_ID_DESIGN_COMBO, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, WS_EX_CLIENTEDGE,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 22, 0, 260, 391);
    if (combo) {
        // The entries as high as the bar's font.
        HFONT font = (HFONT)SendMessageA(bar->window, WM_GETFONT, 0, 0);
        HDC dc = GetDC(combo);
        // The metrics are those of the font selected into the DC, so the bar's font goes in first
        // and the old one is put back before the DC is released.
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm;
        if (GetTextMetricsA(dc, &tm))
            SendMessageA(combo, CB_SETITEMHEIGHT, 0, tm.tmHeight);
        SelectObject(dc, old);
        ReleaseDC(combo, dc);
    }
    bar->ids.push_back(MAP_ID_DESIGN_COMBO);
    AddButton(bar, MAP_ID_NEXT_DESIGN, "▼", 284, 0, 10, 14);
    AddButton(bar, MAP_ID_PREVIOUS_DESIGN, "▲", 296, 0, 10, 14);
}

int BUTTON_BAR::OnInitControls()
{
    designSwitch = MAP_DesignSwitch;
    if (designSwitch)
        AddDesignControls(this);
    static const char* const captions[10] = {"全体", "拡大", "移動", "＋", "－", "１", "４", "３+１", "設定", "印刷"};
    const int s = StartX(designSwitch);
    // The ids must run on from MAP_ID_VIEW_ALL in the order of the captions, and MAP_BarButtonX
    // repeats this formula. With s = 2 the tenth button spans 188 to 206, the point size buttons
    // follow at 206 and 224, and nextX becomes 242.
    for (int i = 0; i < 10; ++i)
        AddButton(this, MAP_ID_VIEW_ALL + i, captions[i], s + 20 * i + 6, 1, 18, 13);
    AddButton(this, MAP_ID_POINT_BIGGER, "●", s + 204, 1, 18, 13);
    AddButton(this, MAP_ID_POINT_SMALLER, "・", s + 222, 1, 18, 13);
    nextX = s + 240;
    if (designSwitch) {
        MAP_FillDesignCombo(&g_handle);
        SendMessageA(window, DM_SETDEFID, MAP_ID_DESIGN_COMBO, 0);
        DLG_SetFocusScrolled(this, MAP_ID_DESIGN_COMBO);
    }
    return 0;
}

int BUTTON_BAR::OnOtherMessage(UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_NCMOUSELEAVE) {
        POINT p;
        GetCursorPos(&p);
        if (HWND under = WindowFromPoint(p))
            if (GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId())
                SetFocus(under);
        return 1;
    }
    return 0;
}

void BUTTON_BAR::OnComboSelChange(int id)
{
    if (id != MAP_ID_DESIGN_COMBO)
        return;
    int index = (int)SendMessageA(GetDlgItem(window, id), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is chosen. Otherwise the row is the design
    // index, because MAP_FillDesignCombo adds the names in order and the combo does not sort.
    if (index >= 0) {
        MAP_SelectDesign(index);
        SetFocus(APP_MainWindow);
    }
}

// Disables a window and notes it only if it was enabled and visible, so the caller enables again
// exactly what was changed here.
BOOL CALLBACK CollectEnabled(HWND w, LPARAM lp)
{
    if (IsWindowEnabled(w) && IsWindowVisible(w)) {
        ((std::vector<HWND>*)lp)->push_back(w);
        EnableWindow(w, FALSE);
    }
    return TRUE;
}
}  // namespace

// Gives the left edge in dialog units from the same layout as OnInitControls, following the
// existing bar or, without one, MAP_DesignSwitch. The eighth view button with design controls is
// at 308 + 140 + 6 = 454. Design controls and run-time buttons give -1.
int MAP_BarButtonX(int id)
{
    const int s = StartX(g_bar ? g_bar->designSwitch : MAP_DesignSwitch);
    if (id >= MAP_ID_VIEW_ALL && id <= MAP_ID_PRINT)
        return s + 20 * (id - MAP_ID_VIEW_ALL) + 6;
    if (id == MAP_ID_POINT_BIGGER)
        return s + 204;
    if (id == MAP_ID_POINT_SMALLER)
        return s + 222;
    return -1;
}

MAP_BUTTON_BAR* MAP_ShowButtonBar()
{
    // There is one bar at most; a further call gives the existing handle.
    if (g_bar)
        return MAP_ButtonBar;
    g_bar = new BUTTON_BAR;
    HWND w = DLG_CreateModeless(g_bar);
    if (!w) {
        delete g_bar;
        // Cleared again so that a later call can make a new attempt.
        g_bar = nullptr;
        return nullptr;
    }
    g_handle.window = w;
    RECT client, bar;
    GetClientRect(APP_MainWindow, &client);
    GetWindowRect(w, &bar);
    // GetWindowRect gives screen coordinates while MoveWindow on a child needs the parent's client
    // coordinates. Only the width changes, to that of the main window; position and height stay.
    MapWindowPoints(NULL, APP_MainWindow, (POINT*)&bar, 2);
    MoveWindow(w, bar.left, bar.top, client.right, bar.bottom - bar.top, TRUE);
    ShowWindow(w, SW_SHOW);
    SetFocus(APP_MainWindow);
    MAP_ButtonBar = &g_handle;
    return MAP_ButtonBar;
}

void MAP_ResizeButtonBar()
{
    if (!g_bar || !g_bar->window)
        return;
    RECT client, bar;
    GetClientRect(APP_MainWindow, &client);
    GetWindowRect(g_bar->window, &bar);
    MapWindowPoints(NULL, APP_MainWindow, (POINT*)&bar, 2);
    MoveWindow(g_bar->window, bar.left, bar.top, client.right, bar.bottom - bar.top, TRUE);
}

int MAP_AddButtonBarButton(const char* caption, void (*handler)(), int gap, int narrow)
{
    if (!g_bar || !g_bar->window)
        return -1;
    // Ids count up and are not reused, and one is used up even if the window cannot be created.
    const int id = g_bar->nextId++;
    int extent = DLG_GetTextWidth(g_bar, caption);
    // A normal button is at least 18 units wide: a text of 10 gives 18, one of 20 gives 24. A
    // narrow one has no minimum and gives 12 and 22.
    int width = narrow ? extent + 2 : (extent + 4 < 18 ? 18 : extent + 4);
    // INT_MAX asks for the usual gap of 2; any other value is taken as it is, so 0 puts the button
    // directly against the previous one.
    int x = g_bar->nextX + (gap == INT_MAX ? 2 : gap);
    RECT r = {x, 1, x + width, 14};
    // CreateWindowExA takes pixels. Only r is converted; x and width stay in dialog units for
    // nextX.
    MapDialogRect(g_bar->window, &r);
    HWND c = CreateWindowExA(0, "BUTTON", caption, kButtonStyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             g_bar->window, (HMENU)(INT_PTR)id, GetModuleHandleA(NULL), NULL);
    // A window created directly uses the system font until it is given another, so it gets the
    // bar's font.
    if (c)
        SendMessageA(c, WM_SETFONT, (WPARAM)SendMessageA(g_bar->window, WM_GETFONT, 0, 0), TRUE);
    g_bar->ids.push_back(id);
    g_bar->runtime.push_back({id, handler});
    g_bar->nextX = x + width;
    return id;
}

void MAP_FillDesignCombo(MAP_BUTTON_BAR* bar)
{
    if (!bar || !bar->window || !g_bar || !g_bar->designSwitch)
        return;
    HWND combo = GetDlgItem(bar->window, MAP_ID_DESIGN_COMBO);
    // Drawing is off while the list is rebuilt, to avoid flicker, and the combo is repainted once
    // at the end.
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < DesignCount(); ++i) {
        CString entry;
        // The shown number starts at 1 while the row and design index start at 0.
        entry.Format("%d. %s", i + 1, (const char*)MAP_DesignList->names[i]);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)(const char*)entry);
    }
    // After the reset no row is chosen, and it stays so when there is no current design.
    if (MAP_DesignList && MAP_DesignList->current >= 0)
        SendMessageA(combo, CB_SETCURSEL, MAP_DesignList->current, 0);
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, NULL, TRUE);
    const BOOL any = DesignCount() > 0;
    EnableWindow(combo, any);
    EnableWindow(GetDlgItem(bar->window, MAP_ID_NEXT_DESIGN), any);
    EnableWindow(GetDlgItem(bar->window, MAP_ID_PREVIOUS_DESIGN), any);
    SetSaveRule(g_bar);
}

void MAP_EnableDesignButton(MAP_BUTTON_BAR* bar, int enable)
{
    if (!bar || !bar->window)
        return;
    EnableWindow(GetDlgItem(bar->window, MAP_ID_SAVE_DESIGN), enable && DesignCount() > 0);
}

void MAP_EnableBarControl(MAP_BUTTON_BAR* bar, int id, int enable)
{
    if (bar && bar->window)
        EnableWindow(GetDlgItem(bar->window, id), enable);
}

// Makes design n the current one. An index out of range changes nothing but the cursor, which is
// put back at the end.
void MAP_SelectDesign(int n)
{
    int previous = GLIB_SetWaitCursor(1);
    DESIGN_LIST_CLASS* list = MAP_DesignList;
    if (list && n >= 0 && n < DesignCount()) {
        // What is shown now is taken over before the chosen design's settings are applied.
        for (INT_PTR i = 0; i < list->firstArray.GetSize(); ++i)
            list->firstArray[i]->Capture();
        list->current = (short)n;
        SetSaveRule(g_bar);
        // The records are applied only when they could be loaded. The second design is loaded and
        // the manager written in either case, after current has its new value.
        if (DESIGN_LoadInto(n, list->firstArray))
            DESIGN_ApplyRecords(*list);
        DESIGN_LoadSecond(*list, list->second);
        DESIGN_WriteManager(list->current, list->second, list->names);
        DIAG_Trace("DesignSelected %d %d\n", (int)list->current, (int)list->second);
        GLIB_RedrawAllGroups();
    }
    GLIB_SetWaitCursor(previous);
}

void MAP_EnableDesignControls()
{
    // Set before the bar is looked at, so that it takes effect even without a bar.
    MAP_DesignSwitch = 1;
    BUTTON_BAR* bar = g_bar;
    if (!bar || !bar->window || bar->designSwitch)
        return;
    // The view buttons and the run-time buttons move right by the width of the design controls.
    const int shift = StartX(1) - StartX(0);
    RECT unit = {0, 0, shift, 0};
    // The shift of 306 dialog units becomes pixels here, because the controls are moved by their
    // window rectangles.
    MapDialogRect(bar->window, &unit);
    // The move comes before AddDesignControls, which enters its own ids in the same list; those
    // controls are placed at the left and must not be shifted.
    for (int id : bar->ids) {
        HWND c = GetDlgItem(bar->window, id);
        if (!c)
            continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(NULL, bar->window, (POINT*)&r, 2);
        MoveWindow(c, r.left + unit.right, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    bar->nextX += shift;
    // MAP_FillDesignCombo returns without filling while this is 0, so it is set first.
    bar->designSwitch = 1;
    AddDesignControls(bar);
    MAP_FillDesignCombo(&g_handle);
    SendMessageA(bar->window, DM_SETDEFID, MAP_ID_DESIGN_COMBO, 0);
}

void MAP_LoadDesigns(DESIGN_LIST_CLASS* list)
{
    // The list becomes the current one even when its manager cannot be read or holds no names; the
    // design controls are then not added. Null leaves the bar without designs.
    MAP_DesignList = list;
    if (!list)
        return;
    if (DESIGN_ReadManager(*list) != 0 || list->names.GetSize() == 0)
        return;
    MAP_EnableDesignControls();
    if (list->current >= 0 && DESIGN_LoadInto(list->current, list->firstArray))
        DESIGN_ApplyRecords(*list);
    DESIGN_LoadSecond(*list, list->second);
    DIAG_Trace("DesignsLoaded %d %d %d\n", (int)list->names.GetSize(), (int)list->current, (int)list->second);
}

// Runs one command with the bar and the menu switched off, then restores them. A command may run
// its own message loop, and a second click during it would otherwise start another command inside
// the first.
void MAP_ButtonBarCommand(int id)
{
    BUTTON_BAR* bar = g_bar;
    if (!bar || !bar->window)
        return;
    const int previousCursor = GLIB_SetWaitCursor(1);
    const int16_t menuState = TEDIT_SetMenuEnabled(0);
    std::vector<int> enabled;
    for (int c : bar->ids) {
        HWND w = GetDlgItem(bar->window, c);
        if (w && IsWindowEnabled(w)) {
            // Only controls that were enabled are noted, so those disabled before stay disabled
            // afterwards.
            enabled.push_back(c);
            EnableWindow(w, FALSE);
        }
    }
    SetFocus(APP_MainWindow);

    switch (id) {
    case MAP_ID_NEXT_DESIGN:
    case MAP_ID_PREVIOUS_DESIGN: {
        // Next and previous need a current design and at least two designs.
        const int n = DesignCount();
        if (n < 2 || !MAP_DesignList || MAP_DesignList->current < 0)
            break;
        // The step wraps round: with 3 designs, next from index 2 goes to 0 and previous from 0
        // goes to 2.
        int c = MAP_DesignList->current;
        if (id == MAP_ID_NEXT_DESIGN)
            c = c + 1 >= n ? 0 : c + 1;
        else
            c = c - 1 < 0 ? n - 1 : c - 1;
        // CB_SETCURSEL sends no selection change notice, so the design is selected by the call
        // that follows.
        SendMessageA(GetDlgItem(bar->window, MAP_ID_DESIGN_COMBO), CB_SETCURSEL, c, 0);
        MAP_SelectDesign(c);
        break;
    }
    case MAP_ID_VIEW_ALL:
    case MAP_ID_ZOOM_RANGE:
    case MAP_ID_MOVE:
    case MAP_ID_ZOOM_IN:
    case MAP_ID_ZOOM_OUT:
    case MAP_ID_PRINT: {
        // Indexed by the distance from MAP_ID_VIEW_ALL, so the order must match the ids. Print is
        // not in the table and is tested first.
        static void (*const commands[])() = {MAP_ViewAll, MAP_ZoomRange, MAP_MoveView, MAP_ZoomIn, MAP_ZoomOut};
        MAP_BeginViewCommand();
        if (id == MAP_ID_PRINT)
            MAP_PrintScreen();
        else
            commands[id - MAP_ID_VIEW_ALL]();
        MAP_EndViewCommand();
        break;
    }
    case MAP_ID_LAYOUT_1:
    case MAP_ID_LAYOUT_4:
    case MAP_ID_LAYOUT_3_1:
        MAP_SetWindowLayout(id - MAP_ID_LAYOUT_1);
        break;
    case MAP_ID_SETTINGS: {
        std::vector<HWND> disabled;
        // The thread's top-level windows are disabled while the settings run, which includes the
        // main window.
        EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, (LPARAM)&disabled);
        MAP_ViewSettings();
        for (HWND w : disabled)
            if (IsWindow(w))
                EnableWindow(w, TRUE);
        break;
    }
    case MAP_ID_SAVE_DESIGN: {
        DESIGN_LIST_CLASS* list = MAP_DesignList;
        if (!list)
            break;
        if (MSG_Box(APP_BoxOwner(), "現在の表示設定をデザインに保存しますか？", "確認",
                    MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            break;
        // The records take over what is shown now; without this the save would write their earlier
        // contents.
        for (INT_PTR i = 0; i < list->firstArray.GetSize(); ++i)
            list->firstArray[i]->Capture();
        if (list->current >= 0 && list->current < DesignCount())
            DESIGN_SaveFrom(list->current, list->firstArray);
        // When the second design is the one just saved, it is loaded again so that it matches the
        // stored settings.
        if (list->second == list->current)
            DESIGN_LoadSecond(*list, list->second);
        DIAG_Trace("DesignSaved %d\n", (int)list->current);
        break;
    }
    case MAP_ID_POINT_BIGGER:
        MAP_PointSize = (short)(MAP_PointSize * 2);
        if (MAP_PointSize > 10) {
            MAP_PointSize = 10;
        } else {
            MAP_PointSizeRequest = 1;
            GLIB_RedrawAllGroups();
        }
        break;
    case MAP_ID_POINT_SMALLER:
        // Halving drops the remainder, so 5 becomes 2, and a size of 1 stays as it is.
        if (MAP_PointSize >= 2) {
            MAP_PointSize = (short)(MAP_PointSize / 2);
            MAP_PointSizeRequest = -1;
            GLIB_RedrawAllGroups();
        }
        break;
    case MAP_ID_CLEAR_ITEM_ROW:
        if (MAP_MenuItemRow >= 0 && MAP_MenuItemRow < GLIB_ITEM_ROW_COUNT)
            GLIB_ItemRows[MAP_MenuItemRow].count = 0;
        break;
    default:
        for (const RUNTIME_BUTTON& b : bar->runtime)
            if (b.id == id) {
                if (b.handler)
                    b.handler();
                // The loop must end right after the handler: a handler that adds a button may move
                // the vector, leaving b and the loop's position invalid.
                break;
            }
        break;
    }

    if (g_bar == bar && bar->window) {
        for (int c : enabled)
            EnableWindow(GetDlgItem(bar->window, c), TRUE);
        // This comes after the enabling, because the number of designs, not the earlier state,
        // decides about the save button.
        SetSaveRule(bar);
    }
    SetFocus(APP_MainWindow);
    GLIB_SetWaitCursor(previousCursor);
    // With no command running the menu is switched on whatever its state was. While one is
    // running, only a state that was on before is put back, so a menu that the command had
    // switched off stays off.
    const int running = MAP_ShellHooks.commandRunning();
    if (!running)
        TEDIT_SetMenuEnabled(1);
    else if (menuState != 0)
        TEDIT_SetMenuEnabled(menuState);
}
