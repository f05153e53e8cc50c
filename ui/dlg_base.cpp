#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include "ui/dlg_input_slots.h"
#include "ui/ui_hooks.h"
#include "ui/dlg_open_list.h"
#include "ui/dlg_exception_filter.h"
#include "sys/seh_guard.h"
#include "glib/glib_error_sites.h"
#include "seams/seams_dialogs.h"
#include <algorithm>

LONG (*DLG_HandlerFilter)(EXCEPTION_POINTERS*) = DIAG_ExceptionFilter;

// ---------------------------------------------------------------------------------------------
// Construction, defaults of the virtual operations

DLG_BASE_CLASS::DLG_BASE_CLASS()
{
    keepPosition = 0;
    savedX = savedY = 0;
    windowRect = RECT{0, 0, 0, 0};
    // Fields that the reset leaves alone start defined too.
    errorItem = 0;
    reserved1 = 0x20000000;
    templateMemory = NULL;
    dlgTemplate = nullptr;
    anchor = nullptr;
    DLG_ResetItems(this);
}

DLG_BASE_CLASS::~DLG_BASE_CLASS()
{
    // A window that is already gone is left alone: its handle may have been given to another.
    if (window && !destroyed && IsWindow(window)) {
        if (modeless) {
            result = -1;
            DestroyWindow(window);
        } else {
            EndDialog(window, -1);
        }
    }
    DLG_Unregister(this);
    if (inputSlot >= DLG_INPUT_SLOT_BASE && inputSlot < DLG_INPUT_SLOT_BASE + DLG_INPUT_SLOT_COUNT)
        DLG_InputSlotUsed[inputSlot - DLG_INPUT_SLOT_BASE] = 0;
    if (templateMemory) {
        GlobalUnlock(templateMemory);
        GlobalFree(templateMemory);
    }
    templateMemory = NULL;
    dlgTemplate = nullptr;
    delete anchor;
    anchor = nullptr;
    DLG_ResetItems(this);
}

int DLG_BASE_CLASS::OnInitControls() { return 0; }
void DLG_BASE_CLASS::OnFontSet(HFONT*) {}
void DLG_BASE_CLASS::OnCommandDone(int, int, HWND) {}
void DLG_BASE_CLASS::OnDestroyed() {}
int DLG_BASE_CLASS::OnMouseActivate(WPARAM, int, int) { return 0; }
int DLG_BASE_CLASS::OnActivate(int, LPARAM, int) { return 0; }
int DLG_BASE_CLASS::OnNcActivate(WPARAM) { return 0; }
void DLG_BASE_CLASS::OnNotifyItem(int, NMHDR*) {}
void DLG_BASE_CLASS::OnUserMessage(UINT, WPARAM, LPARAM) {}
int DLG_BASE_CLASS::OnOtherMessage(UINT, WPARAM, LPARAM) { return 0; }
void DLG_BASE_CLASS::OnMoved(int, int) {}
void DLG_BASE_CLASS::OnSized(int type, int width, int height)
{
    if (anchor)
        DLG_AnchorResize(window, type, width, height, anchor);
}
void DLG_BASE_CLASS::OnSizing(WPARAM, LPARAM) {}
void DLG_BASE_CLASS::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (anchor && info) {
        info->ptMinTrackSize.x = anchor->minTrackWidth;
        info->ptMinTrackSize.y = anchor->minTrackHeight;
    }
}
void DLG_BASE_CLASS::OnPaint(PAINTSTRUCT*) {}
LRESULT DLG_BASE_CLASS::CallPreviousProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    return previousProc ? CallWindowProcA(previousProc, w, msg, wp, lp) : 0;
}
void DLG_BASE_CLASS::OnTimer(UINT_PTR) {}
void DLG_BASE_CLASS::OnEditSetFocus(int) {}
void DLG_BASE_CLASS::OnEditKillFocus(int) {}
void DLG_BASE_CLASS::OnEditChange(int) {}
void DLG_BASE_CLASS::OnEditUpdate(int) {}
void DLG_BASE_CLASS::OnEditErrSpace(int) {}
void DLG_BASE_CLASS::OnEditMaxText(int) {}
void DLG_BASE_CLASS::OnEditHScroll(int) {}
void DLG_BASE_CLASS::OnEditVScroll(int) {}
void DLG_BASE_CLASS::OnButtonClicked(int) {}
void DLG_BASE_CLASS::OnButtonDisable(int) {}
void DLG_BASE_CLASS::OnButtonDoubleClicked(int) {}
void DLG_BASE_CLASS::OnButtonHilite(int) {}
void DLG_BASE_CLASS::OnButtonPaint(int) {}
void DLG_BASE_CLASS::OnButtonUnhilite(int) {}
void DLG_BASE_CLASS::OnButtonSetFocus(int) {}
void DLG_BASE_CLASS::OnButtonKillFocus(int) {}
void DLG_BASE_CLASS::OnComboCloseUp(int) {}
void DLG_BASE_CLASS::OnComboDblClk(int) {}
void DLG_BASE_CLASS::OnComboDropDown(int) {}
void DLG_BASE_CLASS::OnComboEditChange(int) {}
void DLG_BASE_CLASS::OnComboEditUpdate(int) {}
void DLG_BASE_CLASS::OnComboErrSpace(int) {}
void DLG_BASE_CLASS::OnComboKillFocus(int) {}
void DLG_BASE_CLASS::OnComboSelChange(int) {}
void DLG_BASE_CLASS::OnComboSelEndCancel(int) {}
void DLG_BASE_CLASS::OnComboSelEndOk(int) {}
void DLG_BASE_CLASS::OnComboSetFocus(int) {}
void DLG_BASE_CLASS::OnListDblClk(int) {}
void DLG_BASE_CLASS::OnListErrSpace(int) {}
void DLG_BASE_CLASS::OnListKillFocus(int) {}
void DLG_BASE_CLASS::OnListSelCancel(int) {}
void DLG_BASE_CLASS::OnListSelChange(int) {}
void DLG_BASE_CLASS::OnListSetFocus(int) {}
void DLG_BASE_CLASS::OnStaticClicked(int) {}
void DLG_BASE_CLASS::OnStaticDblClk(int) {}
void DLG_BASE_CLASS::OnStaticEnable(int) {}
void DLG_BASE_CLASS::OnStaticDisable(int) {}
void DLG_BASE_CLASS::OnTrackbarMoved(int) {}

int DLG_BASE_CLASS::OnChooseColor(HWND ownerWindow, COLORREF* color)
{
    static COLORREF custom[16];
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = ownerWindow;
    cc.rgbResult = color ? *color : 0;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!SEAM_ChooseColorA(&cc))
        return 0;
    if (color)
        *color = cc.rgbResult;
    return 1;
}

void DLG_BASE_CLASS::OnOK() { DLG_End(this, 1); }
void DLG_BASE_CLASS::OnCancel() { DLG_End(this, 0); }
HBRUSH DLG_BASE_CLASS::OnCtlColorDefault(int, HWND) { return NULL; }
void DLG_BASE_CLASS::OnDrawCombo(HWND, DRAWITEMSTRUCT*) {}
void DLG_BASE_CLASS::OnDrawStatic(HWND, DRAWITEMSTRUCT*) {}
void DLG_BASE_CLASS::OnDrawListView(HWND, DRAWITEMSTRUCT*) {}
void DLG_BASE_CLASS::OnMeasureCombo(HWND, MEASUREITEMSTRUCT*) {}
void DLG_BASE_CLASS::OnMeasureListView(HWND, MEASUREITEMSTRUCT*) {}

// ---------------------------------------------------------------------------------------------

static void ReleaseItem(DLG_ITEM& item)
{
    if (item.brush)
        DeleteObject(item.brush);
    item.brush = NULL;
    delete item.entries;
    item.entries = nullptr;
}

void DLG_ResetItems(DLG_BASE_CLASS* dlg)
{
    for (auto& item : dlg->items)
        ReleaseItem(item);
    dlg->items.clear();
    dlg->rowTemplate.clear();
    dlg->errorText.Empty();
    dlg->modeless = 0;
    dlg->resourceName = nullptr;
    // The template block is the dialog's own: a reset gives it back rather than losing it.
    if (dlg->templateMemory) {
        GlobalUnlock(dlg->templateMemory);
        GlobalFree(dlg->templateMemory);
    }
    dlg->templateMemory = NULL;
    dlg->dlgTemplate = nullptr;
    dlg->owner = NULL;
    dlg->window = NULL;
    dlg->font = NULL;
    dlg->windowStyle = 0;
    dlg->rowCount = dlg->rowStep = dlg->page = dlg->position = 0;
    dlg->focusedEdit = 0;
    dlg->rowsLeft = dlg->rowsTop = 0;
    dlg->focusSetDuringInit = 0;
    dlg->inputSlot = -1;
    dlg->result = -1;
    dlg->inClick = 0;
    dlg->keepEnabled = 0;
    dlg->comboItemHeight = 13;
    dlg->previousProc = nullptr;
    dlg->reservedPointer = nullptr;
    dlg->reservedInt = -1;
    dlg->fontSize = 9;
    dlg->unitX = dlg->unitY = 0;
    dlg->unitScale = 0x8000;
    delete dlg->anchor;  // owned
    dlg->anchor = nullptr;
    dlg->destroyed = 0;
    dlg->reserved1 = 0x20000000;
}

void DLG_End(DLG_BASE_CLASS* dlg, int result)
{
    if (!dlg->modeless) {
        EndDialog(dlg->window, result);
        return;
    }
    dlg->result = result;
    if (dlg->window && !dlg->destroyed)
        DestroyWindow(dlg->window);
    DLG_Unregister(dlg);
}

int DLG_FindItem(const DLG_BASE_CLASS* dlg, UINT id)
{
    for (size_t i = 0; i < dlg->items.size(); ++i)
        if (dlg->items[i].id == id)
            return (int)i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Open-dialog list

void DLG_Register(DLG_BASE_CLASS* dlg)
{
    // A dialog run again while still listed keeps one entry, the newest.
    const int old = DLG_FindOpenDialog(dlg);
    if (old >= 0)
        DLG_RemoveOpenEntry(old);
    DLG_RegisterOpen(dlg->window, dlg->keepEnabled != 0, dlg);
}

int DLG_Unregister(DLG_BASE_CLASS* dlg)
{
    if (DLG_GetOpenCount() == 0)
        return 0;
    int index = DLG_FindOpenDialog(dlg);
    if (index < 0)
        return -1;
    for (auto& item : dlg->items) {
        delete item.entries;
        item.entries = nullptr;
    }
    DLG_RemoveOpenEntry(index);
    return index;
}

namespace {
// Modal dialogs whose loop is running; one that was taken off the list (DLG_CloseAll) still
// gets the last messages of its own window.
std::vector<DLG_BASE_CLASS*>& RunningModal()
{
    static std::vector<DLG_BASE_CLASS*> list;
    return list;
}
}  // namespace

void DLG_EnterModalRun(DLG_BASE_CLASS* dlg) { RunningModal().push_back(dlg); }
void DLG_LeaveModalRun(DLG_BASE_CLASS* dlg)
{
    auto& list = RunningModal();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == dlg) {
            list.erase(list.begin() + i);
            break;
        }
}

DLG_BASE_CLASS* DLG_FindByWindow(HWND window)
{
    const int n = DLG_GetOpenCount();
    for (int i = 0; i < n; ++i) {
        const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(i);
        if (e->dialog && e->dialog->window == window && window)
            return e->dialog;
    }
    if (window)
        for (DLG_BASE_CLASS* running : RunningModal())
            if (running->window == window)
                return running;
    // A window not yet known belongs to a dialog whose creation is under way: the newest
    // registered dialog that has no window yet. Messages of a window whose dialog has left the
    // list (ended, its window still dying) go nowhere rather than to another open dialog.
    for (int i = n - 1; i >= 0; --i) {
        const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(i);
        if (e->dialog && e->dialog->window == NULL)
            return e->dialog;
    }
    return nullptr;
}

void DLG_CloseAll()
{
    for (int i = DLG_GetOpenCount() - 1; i >= 0; --i) {
        if (i >= DLG_GetOpenCount())
            continue;  // closing one dialog closed others
        const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(i);
        DLG_BASE_CLASS* dlg = e->dialog;
        if (!dlg) {
            DLG_RemoveOpenEntry(i);
            continue;
        }
        const bool live = dlg->window && !dlg->destroyed && IsWindow(dlg->window);
        if (dlg->modeless) {
            dlg->result = 0;
            if (live)
                DestroyWindow(dlg->window);
        } else if (live) {
            EndDialog(dlg->window, 0);
        }
        DLG_Unregister(dlg);
    }
}

// ---------------------------------------------------------------------------------------------
// Scrolling and anchors

void DLG_UpdateScrollBar(DLG_BASE_CLASS* dlg)
{
    if (!(dlg->windowStyle & WS_VSCROLL))
        return;
    if (dlg->position != 0 || dlg->page < dlg->rowCount)
        EnableScrollBar(dlg->window, SB_VERT, ESB_ENABLE_BOTH);
    else
        EnableScrollBar(dlg->window, SB_VERT, ESB_DISABLE_BOTH);
}

static int RowsToPixels(const DLG_BASE_CLASS* dlg, int rows)
{
    return (int)((long long)rows * dlg->rowStep * dlg->unitY / (dlg->unitScale ? dlg->unitScale : 0x8000));
}

void DLG_ScrollBy(DLG_BASE_CLASS* dlg, int delta)
{
    if (delta == 0)
        return;
    const int oldPixels = RowsToPixels(dlg, dlg->position);
    const int newPixels = RowsToPixels(dlg, dlg->position - delta);
    ScrollWindowEx(dlg->window, 0, oldPixels - newPixels, NULL, NULL, NULL, NULL,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    dlg->position -= delta;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = dlg->position;
    SetScrollInfo(dlg->window, SB_VERT, &si, TRUE);
    DLG_UpdateScrollBar(dlg);
}

static int ScrollDelta(const DLG_BASE_CLASS* dlg, int request, int thumb)
{
    const int pos = dlg->position;
    switch (request) {
    case SB_LINEUP: return pos >= 1 ? 1 : 0;
    case SB_LINEDOWN: return pos + 1 < dlg->rowCount ? -1 : 0;
    case SB_PAGEUP: return pos < dlg->page ? pos : dlg->page;
    case SB_PAGEDOWN: return pos + dlg->page < dlg->rowCount ? -dlg->page : 0;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return pos - thumb;
    case SB_TOP: return pos;
    case SB_BOTTOM: return pos - std::max(dlg->rowCount - dlg->page, 0);
    }
    return 0;
}

void DLG_AnchorResize(HWND window, int sizeType, int width, int height, DLG_ANCHOR* anchor)
{
    if (sizeType == SIZE_MINIMIZED || !anchor)
        return;
    const int dx = width - anchor->lastWidth;
    const int dy = height - anchor->lastHeight;
    const int n = (int)anchor->weights.size();
    anchor->deltas.assign(n, 0);
    anchor->sums.assign(n, 0);
    if (n > 0 && dy != 0) {
        const int step = dy > 0 ? 1 : -1;
        int left = dy;
        const int lo = *std::min_element(anchor->weights.begin(), anchor->weights.end());
        const int hi = *std::max_element(anchor->weights.begin(), anchor->weights.end());
        // First the columns that are out of line with the others, then all in turn.
        for (int i = 0; i < n && left != 0; ++i) {
            int& w = anchor->weights[i];
            if ((step < 0 && w > lo) || (step > 0 && w < hi)) {
                w += step;
                anchor->deltas[i] += step;
                left -= step;
            }
        }
        for (int i = 0; left != 0; i = (i + 1) % n) {
            anchor->weights[i] += step;
            anchor->deltas[i] += step;
            left -= step;
        }
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            sum += anchor->deltas[i];
            anchor->sums[i] = sum;
        }
    }
    for (const auto& c : anchor->controls) {
        if (!c.flags || !c.window)
            continue;
        RECT r;
        GetWindowRect(c.window, &r);
        MapWindowPoints(NULL, window, (POINT*)&r, 2);
        int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
        if (c.flags & 1) {
            w += dx;
            if (c.index[0] >= 0 && c.index[0] < n)
                h += anchor->deltas[c.index[0]];
        }
        if ((c.flags & 2) && c.index[1] != -1)
            x += dx;
        if ((c.flags & 4) && c.index[2] >= 0 && c.index[2] < n)
            y += anchor->sums[c.index[2]];
        MoveWindow(c.window, x, y, w, h, FALSE);
    }
    anchor->lastWidth = width;
    anchor->lastHeight = height;
    InvalidateRect(window, NULL, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Message handling

static int OnInitDialog(DLG_BASE_CLASS* dlg, HWND window)
{
    dlg->window = window;
    dlg->windowStyle = (DWORD)GetWindowLongA(window, GWL_STYLE);
    DLG_UpdateScrollBar(dlg);
    RECT r = {0, 0, 0x8000, 0x8000};
    MapDialogRect(window, &r);
    dlg->unitX = r.right;
    dlg->unitY = r.bottom;
    dlg->unitScale = 0x8000;
    int result = dlg->OnInitControls();
    if (result == 0 && dlg->keepPosition)
        SetWindowPos(window, NULL, dlg->savedX, dlg->savedY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return result;
}

static void OnDestroy(DLG_BASE_CLASS* dlg, HWND window)
{
    GetWindowRect(window, &dlg->windowRect);
    dlg->savedX = dlg->windowRect.left;
    dlg->savedY = dlg->windowRect.top;
    dlg->destroyed = 1;
    dlg->OnDestroyed();
    if (dlg->modeless && dlg->inputSlot != -1) {
        DLG_GraphicsHooks.pushInputCode(27);
        DLG_GraphicsHooks.pushInputCode(dlg->inputSlot);
    }
    if (dlg->owner)
        UpdateWindow(dlg->owner);
    // A modeless dialog whose window goes by other means than DLG_End (its parent is destroyed,
    // for a child dialog) is no longer open.
    if (dlg->modeless)
        DLG_Unregister(dlg);
}

static void DispatchNotification(DLG_BASE_CLASS* dlg, int controlClass, int code, int id)
{
    switch (controlClass) {
    case DLG_CLASS_EDIT:
        switch (code) {
        case EN_SETFOCUS: dlg->focusedEdit = id; dlg->OnEditSetFocus(id); break;
        case EN_KILLFOCUS: dlg->OnEditKillFocus(id); break;
        case EN_CHANGE: dlg->OnEditChange(id); break;
        case EN_UPDATE: dlg->OnEditUpdate(id); break;
        case EN_ERRSPACE: dlg->OnEditErrSpace(id); break;
        case EN_MAXTEXT: dlg->OnEditMaxText(id); break;
        case EN_HSCROLL: dlg->OnEditHScroll(id); break;
        case EN_VSCROLL: dlg->OnEditVScroll(id); break;
        }
        break;
    case DLG_CLASS_BUTTON:
        switch (code) {
        case BN_DISABLE: dlg->OnButtonDisable(id); break;
        case BN_DOUBLECLICKED: dlg->OnButtonDoubleClicked(id); break;
        case BN_HILITE: dlg->OnButtonHilite(id); break;
        case BN_PAINT: dlg->OnButtonPaint(id); break;
        case BN_UNHILITE: dlg->OnButtonUnhilite(id); break;
        case BN_SETFOCUS: dlg->OnButtonSetFocus(id); break;
        case BN_KILLFOCUS: dlg->OnButtonKillFocus(id); break;
        }
        break;
    case DLG_CLASS_COMBOBOX:
        switch (code) {
        case CBN_CLOSEUP: dlg->OnComboCloseUp(id); break;
        case CBN_DBLCLK: dlg->OnComboDblClk(id); break;
        case CBN_DROPDOWN: dlg->OnComboDropDown(id); break;
        case CBN_EDITCHANGE: dlg->OnComboEditChange(id); break;
        case CBN_EDITUPDATE: dlg->OnComboEditUpdate(id); break;
        case (WORD)CBN_ERRSPACE: dlg->OnComboErrSpace(id); break;
        case CBN_KILLFOCUS: dlg->OnComboKillFocus(id); break;
        case CBN_SELCHANGE: dlg->OnComboSelChange(id); break;
        case CBN_SELENDCANCEL: dlg->OnComboSelEndCancel(id); break;
        case CBN_SELENDOK: dlg->OnComboSelEndOk(id); break;
        case CBN_SETFOCUS: dlg->OnComboSetFocus(id); break;
        }
        break;
    case DLG_CLASS_LISTBOX:
        switch (code) {
        case LBN_DBLCLK: dlg->OnListDblClk(id); break;
        case (WORD)LBN_ERRSPACE: dlg->OnListErrSpace(id); break;
        case LBN_KILLFOCUS: dlg->OnListKillFocus(id); break;
        case LBN_SELCANCEL: dlg->OnListSelCancel(id); break;
        case LBN_SELCHANGE: dlg->OnListSelChange(id); break;
        case LBN_SETFOCUS: dlg->OnListSetFocus(id); break;
        }
        break;
    case DLG_CLASS_STATIC:
        switch (code) {
        case STN_CLICKED: dlg->OnStaticClicked(id); break;
        case STN_DBLCLK: dlg->OnStaticDblClk(id); break;
        case STN_ENABLE: dlg->OnStaticEnable(id); break;
        case STN_DISABLE: dlg->OnStaticDisable(id); break;
        }
        break;
    }
}

static COLORREF BrushColor(HBRUSH brush)
{
    LOGBRUSH lb = {};
    GetObjectA(brush, sizeof lb, &lb);
    return lb.lbColor;
}

static void OnCommand(DLG_BASE_CLASS* dlg, WPARAM wp, HWND control)
{
    // Esc through the dialog manager: IDCANCEL from no control (the dialog has none of that id).
    if (!control && LOWORD(wp) == IDCANCEL && HIWORD(wp) == 0) {
        if (!dlg->inClick)
            dlg->OnCancel();
        return;
    }
    const int id = control ? GetDlgCtrlID(control) : 0;
    const int code = HIWORD(wp);
    const bool exists = control && IsWindow(control);
    // Read before any handler runs: OK or Cancel may destroy a modeless dialog's controls.
    const int controlClass = exists ? DLG_GetControlClass(control) : DLG_CLASS_NONE;
    const bool clicked = code == BN_CLICKED && controlClass == DLG_CLASS_BUTTON;
    // A click that arrives while an earlier one is still being handled (from a message box or a
    // nested loop inside the handler) is dropped.
    const bool clickIgnored = clicked && dlg->inClick;

    const int index = DLG_FindItem(dlg, (UINT)id);
    bool okCancelDone = false;
    if (index >= 0 && !clickIgnored) {
        DLG_ITEM item = dlg->items[index];
        switch (item.controlClass) {
        case DLG_CLASS_EDIT:
            if (code == EN_KILLFOCUS && item.variable)
                DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
            break;
        case DLG_CLASS_BUTTON:
            // Only a click confirms or cancels: focus notifications of a BS_NOTIFY button must
            // not end the dialog.
            if (clicked) {
                dlg->inClick = 1;
                if (item.variable)
                    DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
                if (id == IDOK || item.role == 1) {
                    okCancelDone = true;
                    dlg->OnOK();
                } else if (id == IDCANCEL || item.role == 2) {
                    okCancelDone = true;
                    dlg->OnCancel();
                }
                dlg->inClick = 0;
            }
            break;
        case DLG_CLASS_LISTBOX:
            if (code == LBN_SELCHANGE && item.variable)
                DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
            break;
        case DLG_CLASS_COMBOBOX:
            if ((code == CBN_SELCHANGE || code == CBN_KILLFOCUS) && item.variable)
                DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
            break;
        case DLG_CLASS_STATIC:
            if (code == STN_CLICKED && item.clickToChoose && item.brush) {
                COLORREF color = item.colorVariable ? *item.colorVariable : BrushColor(item.brush);
                if (dlg->OnChooseColor(dlg->window, &color)) {
                    int k = DLG_FindItem(dlg, (UINT)id);
                    if (k >= 0) {
                        DLG_ITEM& live = dlg->items[k];
                        if (live.brush)
                            DeleteObject(live.brush);
                        live.brush = CreateSolidBrush(color);
                        if (live.colorVariable)
                            *live.colorVariable = color;
                    }
                    SendMessageA(control, WM_SETFONT, (WPARAM)dlg->font, TRUE);
                    InvalidateRect(control, NULL, TRUE);
                }
            }
            break;
        }
    }

    if (exists) {
        if (clicked) {
            if (!clickIgnored) {
                dlg->inClick = 1;
                if (index < 0 && !okCancelDone) {
                    if (id == IDOK)
                        dlg->OnOK();
                    else if (id == IDCANCEL)
                        dlg->OnCancel();
                }
                dlg->OnButtonClicked(id);
                dlg->inClick = 0;
            }
        } else {
            DispatchNotification(dlg, controlClass, code, id);
        }
        dlg->OnCommandDone(code, id, control);
    }
}

static void OnNotify(DLG_BASE_CLASS* dlg, int id, NMHDR* header)
{
    const int index = DLG_FindItem(dlg, (UINT)id);
    if (index >= 0 && header && header->code == (UINT)DTN_DATETIMECHANGE) {
        const DLG_ITEM item = dlg->items[index];
        if ((item.controlClass == DLG_CLASS_DATE || item.controlClass == DLG_CLASS_TIME) && item.variable)
            DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
    }
    dlg->OnNotifyItem(id, header);
}

static void OnHScroll(DLG_BASE_CLASS* dlg, int request, HWND control)
{
    if (!control)
        return;
    const int id = GetDlgCtrlID(control);
    const int index = DLG_FindItem(dlg, (UINT)id);
    if (index < 0)
        return;
    const DLG_ITEM item = dlg->items[index];
    if (item.controlClass == DLG_CLASS_TRACKBAR && (request == TB_THUMBTRACK || request == TB_ENDTRACK)) {
        if (item.variable)
            DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
        dlg->OnTrackbarMoved(id);
    }
}

static INT_PTR OnCtlColor(DLG_BASE_CLASS* dlg, HDC dc, HWND control)
{
    const int id = GetDlgCtrlID(control);
    const int index = DLG_FindItem(dlg, (UINT)id);
    if (index >= 0 && dlg->items[index].brush) {
        SetBkColor(dc, BrushColor(dlg->items[index].brush));
        return (INT_PTR)dlg->items[index].brush;
    }
    return (INT_PTR)dlg->OnCtlColorDefault(id, control);
}

static INT_PTR Dispatch(DLG_BASE_CLASS* dlg, HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    dlg->window = window;
    switch (msg) {
    case WM_INITDIALOG:
        dlg->focusSetDuringInit = 0;
        if (OnInitDialog(dlg, window) != 0) {
            DLG_End(dlg, -1);
            return 1;
        }
        return dlg->focusSetDuringInit ? 0 : 1;
    case WM_DESTROY:
        OnDestroy(dlg, window);
        return 1;
    case WM_MOVE:
        dlg->OnMoved((short)LOWORD(lp), (short)HIWORD(lp));
        return 0;
    case WM_SIZE:
        dlg->OnSized((int)wp, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_SIZING:
        dlg->OnSizing(wp, lp);
        return 0;
    case WM_GETMINMAXINFO:
        dlg->OnGetMinMaxInfo((MINMAXINFO*)lp);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        dlg->OnPaint(&ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
    case WM_NCPAINT:
    case WM_SYNCPAINT:
        return 0;
    case WM_SETFONT:
        dlg->font = (HFONT)wp;
        dlg->OnFontSet(&dlg->font);
        return 1;
    case WM_CLOSE:
        dlg->OnCancel();
        return 1;
    case WM_DRAWITEM: {
        DRAWITEMSTRUCT* d = (DRAWITEMSTRUCT*)lp;
        if (d->CtlType == ODT_COMBOBOX)
            dlg->OnDrawCombo(window, d);
        else if (d->CtlType == ODT_STATIC)
            dlg->OnDrawStatic(window, d);
        else if (d->CtlType == ODT_LISTVIEW)
            dlg->OnDrawListView(window, d);
        return 1;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT* m = (MEASUREITEMSTRUCT*)lp;
        if (m->CtlType == ODT_COMBOBOX)
            dlg->OnMeasureCombo(window, m);
        else if (m->CtlType == ODT_LISTVIEW)
            dlg->OnMeasureListView(window, m);
        return 1;
    }
    case WM_NOTIFY:
        OnNotify(dlg, (int)wp, (NMHDR*)lp);
        return 1;
    case WM_COMMAND: {
        HCURSOR previous = SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
        OnCommand(dlg, wp, (HWND)lp);
        SetCursor(previous);
        return 1;
    }
    case WM_TIMER:
        dlg->OnTimer(wp);
        return 1;
    case WM_HSCROLL:
        OnHScroll(dlg, LOWORD(wp), (HWND)lp);
        return 1;
    case WM_VSCROLL:
        DLG_ScrollBy(dlg, ScrollDelta(dlg, LOWORD(wp), (short)HIWORD(wp)));
        return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(dlg, (HDC)wp, (HWND)lp);
    case WM_MOUSEACTIVATE:
        if (dlg->OnMouseActivate(wp, LOWORD(lp), HIWORD(lp)))
            return 0;
        break;
    case WM_ACTIVATE:
        if (dlg->OnActivate(LOWORD(wp), lp, HIWORD(wp)))
            return 0;
        break;
    case WM_NCACTIVATE:
        if (dlg->OnNcActivate(wp))
            return 0;
        break;
    }
    if (msg >= 0x8000 && msg <= 0xBFFF) {
        dlg->OnUserMessage(msg, wp, lp);
        if (msg == DLG_END_MESSAGE && lp == (LPARAM)DLG_END_MESSAGE)
            DLG_End(dlg, (int)wp);
        return 0;
    }
    return dlg->OnOtherMessage(msg, wp, lp) == 1 ? 1 : 0;
}

static LONG GuardFilter(EXCEPTION_POINTERS* pointers, void*)
{
    return DLG_HandlerFilter ? DLG_HandlerFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

INT_PTR CALLBACK DLG_DialogProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    DLG_BASE_CLASS* dlg = DLG_FindByWindow(window);
    if (!dlg)
        return 0;
    // The last messages of a window that is going are never those of a window being created.
    if ((msg == WM_DESTROY || msg == WM_NCDESTROY) && dlg->window != window)
        return 0;
    INT_PTR answer = 0;
    const int inClick = dlg->inClick;
    // A handler that faults is abandoned when the filter says so; the message then counts as
    // not handled, and the click guard is as it was before this message (an abandoned click
    // handler must not leave the dialog deaf to clicks).
    auto guarded = [&] {
        // A C++ exception (an index outside a string or an array) never crosses the window
        // manager: it becomes the program's fatal library error, inside the guard.
        bool thrown = false;
        try {
            answer = Dispatch(dlg, window, msg, wp, lp);
        } catch (...) {
            thrown = true;
        }
        if (thrown)
            DIAG_LibraryError(0, GLIB_MODULE_PANES, __LINE__);
    };
    if (!SEH_Guard(guarded, &GuardFilter, nullptr)) {
        dlg->inClick = inClick;
        answer = 0;
    }
    return answer;
}

INT_PTR CALLBACK DLG_DialogProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    return DLG_DialogProc(window, msg, wp, lp);
}
