#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include "ui/dlg_input_slots.h"
#include "ui/ui_hooks.h"
#include "ui/dlg_open_list.h"
#include "glib/glib_flush.h"
#include "glib/glib_device.h"
#include "glib/glib_error_sites.h"
#include <cstring>

BYTE DLG_InputSlotUsed[DLG_INPUT_SLOT_COUNT];

namespace {
const char* const kDefaultFont = "ＭＳ Ｐゴシック";

void InitCommonControlsOnce()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES |
                ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);
    done = true;
}

int WideLength(const char* text)
{
    if (!text || !*text)
        return 0;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    return n > 0 ? n - 1 : 0;
}

// Writes text as UTF-16 with its terminating 0; returns the words written.
int PutWide(WORD* out, const char* text, int length)
{
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, (LPWSTR)out, length + 1);
    out[length] = 0;
    return length + 1;
}

const char* ClassName(int code)
{
    switch (code) {
    case DLG_CLASS_EDIT: return "EDIT";
    case DLG_CLASS_BUTTON: return "BUTTON";
    case DLG_CLASS_LISTBOX: return "LISTBOX";
    case DLG_CLASS_COMBOBOX: return "COMBOBOX";
    case DLG_CLASS_STATIC: return "STATIC";
    case DLG_CLASS_SCROLLBAR: return "SCROLLBAR";
    case DLG_CLASS_TRACKBAR: return "msctls_trackbar32";
    case DLG_CLASS_PROGRESS: return "msctls_progress32";
    case DLG_CLASS_DATE:
    case DLG_CLASS_TIME: return "SysDateTimePick32";
    case DLG_CLASS_LISTVIEW: return "SysListView32";
    case DLG_CLASS_TREEVIEW: return "SysTreeView32";
    }
    return nullptr;
}

int ScaleOf(const DLG_BASE_CLASS* dlg) { return dlg->unitScale ? dlg->unitScale : 0x8000; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Templates

void DLG_BuildTemplate(DLG_BASE_CLASS* dlg, const DLG_STYLE_BLOCK* block, const char* title,
                       const char* fontName, int fontSize)
{
    if (!title)
        title = "";
    if (!fontName)
        fontName = kDefaultFont;
    if (fontSize == 0)
        fontSize = 9;
    const int titleLength = WideLength(title);
    const int fontLength = WideLength(fontName);
    const SIZE_T bytes = 2 * (SIZE_T)(titleLength + fontLength) + 28;
    // A rebuilt template replaces the dialog's previous block.
    if (dlg->templateMemory) {
        GlobalUnlock(dlg->templateMemory);
        GlobalFree(dlg->templateMemory);
        dlg->templateMemory = NULL;
        dlg->dlgTemplate = nullptr;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!memory)
        DIAG_ApiErrorFatal(__LINE__, GLIB_MODULE_PANES);
    BYTE* p = (BYTE*)GlobalLock(memory);
    memcpy(p, block, sizeof(DLG_STYLE_BLOCK));
    WORD* w = (WORD*)(p + sizeof(DLG_STYLE_BLOCK));
    *w++ = 0;  // no menu
    *w++ = 0;  // standard dialog class
    w += PutWide(w, title, titleLength);
    *w++ = (WORD)fontSize;
    PutWide(w, fontName, fontLength);
    dlg->templateMemory = memory;
    dlg->dlgTemplate = p;
    dlg->fontSize = fontSize;
}

void DLG_ConstructTemplated(DLG_BASE_CLASS* dlg, const DLG_STYLE_BLOCK* block, const char* title, void* userData)
{
    DLG_ResetItems(dlg);
    DLG_BuildTemplate(dlg, block, title, nullptr, 9);
    dlg->reservedPointer = userData;
}

void DLG_ConstructResource(DLG_BASE_CLASS* dlg, int resourceId, HWND owner)
{
    DLG_ResetItems(dlg);
    dlg->resourceName = MAKEINTRESOURCEA(resourceId);
    dlg->owner = owner;
}

// ---------------------------------------------------------------------------------------------
// Running

int DLG_RunModal(DLG_BASE_CLASS* dlg)
{
    GLIB_FlushDrawing();
    const int previousCursor = GLIB_SetWaitCursor(3);  // the slashed circle
    InitCommonControlsOnce();
    dlg->modeless = 0;
    dlg->window = NULL;  // a dialog run again must be found anew while its window is created
    dlg->destroyed = 0;
    DLG_Register(dlg);
    DLG_EnterModalRun(dlg);
    INT_PTR result;
    if (dlg->resourceName)
        result = DialogBoxParamA(GetModuleHandleA(NULL), dlg->resourceName, dlg->owner, DLG_DialogProc, 0);
    else
        result = DialogBoxIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)dlg->dlgTemplate,
                                         dlg->owner, DLG_DialogProc, 0);
    DLG_LeaveModalRun(dlg);
    DLG_Unregister(dlg);
    GLIB_SetWaitCursor(previousCursor);
    DLG_GraphicsHooks.flushInputAfterModal();
    return (int)result;
}

namespace {
// Keyboard input of the program's modeless dialogs goes through the dialog manager first, whatever
// message loop retrieves it (the graphics input loop does not know about dialogs): Tab moves
// between the controls, Enter presses the default button and Esc cancels.
LRESULT CALLBACK DialogKeys(int code, WPARAM removal, LPARAM lp)
{
    MSG* m = (MSG*)lp;
    if (code == HC_ACTION && removal == PM_REMOVE && m && m->hwnd && m->message >= WM_KEYFIRST &&
        m->message <= WM_KEYLAST) {
        for (int i = DLG_GetOpenCount() - 1; i >= 0; --i) {
            const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(i);
            if (!e || !e->dialog || !e->dialog->modeless || !e->window || !IsWindowVisible(e->window))
                continue;
            if (m->hwnd != e->window && !IsChild(e->window, m->hwnd))
                continue;
            if (IsDialogMessageA(e->window, m)) {
                m->message = WM_NULL;
                m->wParam = 0;
                m->lParam = 0;
            }
            break;
        }
    }
    return CallNextHookEx(NULL, code, removal, lp);
}

void HookDialogKeys()
{
    static thread_local HHOOK hook = NULL;
    if (!hook)
        hook = SetWindowsHookExA(WH_GETMESSAGE, DialogKeys, NULL, GetCurrentThreadId());
}
}  // namespace

HWND DLG_CreateModeless(DLG_BASE_CLASS* dlg)
{
    InitCommonControlsOnce();
    HookDialogKeys();
    dlg->modeless = 1;
    dlg->window = NULL;
    dlg->destroyed = 0;
    dlg->result = -1;
    DLG_Register(dlg);
    HWND window;
    if (dlg->resourceName)
        window = CreateDialogParamA(GetModuleHandleA(NULL), dlg->resourceName, dlg->owner, DLG_DialogProc, 0);
    else
        window = CreateDialogIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)dlg->dlgTemplate,
                                            dlg->owner, DLG_DialogProc, 0);
    // A dialog that ended during its initialisation has no window to give. One whose creation
    // failed is not open: left on the list without a window it would take the creation messages
    // of the next dialog.
    if (window && (dlg->destroyed || !IsWindow(window)))
        window = NULL;
    if (!window)
        DLG_Unregister(dlg);
    if (dlg->owner)
        UpdateWindow(dlg->owner);
    return window;
}

void DLG_BringToUser(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    HWND focus = GetFocus();
    if (focus != window && !IsChild(window, focus)) {
        HWND first = GetNextDlgTabItem(window, NULL, FALSE);
        SetFocus(first ? first : window);
    }
}

namespace {
// Without the graphics input loop: dispatch messages until the dialog is gone.
void PlainWait(DLG_BASE_CLASS* dlg)
{
    MSG msg;
    while (!dlg->destroyed && dlg->window && IsWindow(dlg->window)) {
        BOOL got = GetMessageA(&msg, NULL, 0, 0);
        if (got == 0) {
            PostQuitMessage((int)msg.wParam);  // leave the quit for the outer loop
            break;
        }
        if (got < 0)
            break;
        if (dlg->window && IsDialogMessageA(dlg->window, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void NoInputCode(int) {}
void NoInputToFlush() {}
}  // namespace

constexpr DLG_GRAPHICS_HOOKS DLG_NullGraphicsHooks = {PlainWait, NoInputCode, NoInputToFlush};
DLG_GRAPHICS_HOOKS DLG_GraphicsHooks = DLG_NullGraphicsHooks;

int DLG_RunInGraphicsLoop(DLG_BASE_CLASS* dlg)
{
    int slot = -1;
    for (int i = 0; i < DLG_INPUT_SLOT_COUNT; ++i) {
        if (!DLG_InputSlotUsed[i]) {
            slot = i;
            DLG_InputSlotUsed[i] = 1;
            break;
        }
    }
    dlg->inputSlot = (short)(slot < 0 ? -1 : DLG_INPUT_SLOT_BASE + slot);
    if (dlg->window && !dlg->destroyed) {
        DLG_BringToUser(dlg->window);
        DLG_GraphicsHooks.waitForDialog(dlg);
    }
    if (slot >= 0)
        DLG_InputSlotUsed[slot] = 0;
    dlg->inputSlot = -1;
    return dlg->result;
}

// ---------------------------------------------------------------------------------------------
// Controls

int DLG_GetControlClass(HWND control)
{
    if (!control || !IsWindow(control))
        return DLG_CLASS_NONE;
    char name[64] = "";
    GetClassNameA(control, name, sizeof name);
    static const char* const kPlain[] = {"EDIT", "BUTTON", "LISTBOX", "COMBOBOX", "STATIC", "SCROLLBAR"};
    for (int i = 0; i < 6; ++i)
        if (lstrcmpiA(name, kPlain[i]) == 0)
            return i;
    if (strcmp(name, "msctls_trackbar32") == 0)
        return DLG_CLASS_TRACKBAR;
    if (strcmp(name, "msctls_progress32") == 0)
        return DLG_CLASS_PROGRESS;
    if (strcmp(name, "SysDateTimePick32") == 0)
        return (GetWindowLongA(control, GWL_STYLE) & 9) ? DLG_CLASS_TIME : DLG_CLASS_DATE;
    if (strcmp(name, "SysListView32") == 0)
        return DLG_CLASS_LISTVIEW;
    if (strcmp(name, "SysTreeView32") == 0)
        return DLG_CLASS_TREEVIEW;
    return DLG_CLASS_OTHER;
}

int DLG_GetControlClassById(const DLG_BASE_CLASS* dlg, UINT id)
{
    return dlg->window ? DLG_GetControlClass(GetDlgItem(dlg->window, (int)id)) : DLG_CLASS_NONE;
}

HWND DLG_CreateControls(DLG_BASE_CLASS* dlg, UINT id, int valueType, int classCode, DWORD exStyle,
                        DWORD style, int x, int y, int width, int height)
{
    const char* className = ClassName(classCode);
    if (!className)
        return NULL;
    InitCommonControlsOnce();
    int closedHeight = 0;
    if (classCode == DLG_CLASS_COMBOBOX) {
        if (height <= 23) {
            closedHeight = height;
            height *= 20;  // room for the drop-down list
        } else {
            closedHeight = dlg->comboItemHeight;
        }
    }
    RECT r = {x, y, x + width, y + height};
    MapDialogRect(dlg->window, &r);
    HWND control = CreateWindowExA(exStyle, className, "", style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dlg->window, (HMENU)(UINT_PTR)id,
                                   GetModuleHandleA(NULL), NULL);
    if (!control)
        return NULL;
    if (classCode == DLG_CLASS_COMBOBOX) {
        const int pixels = (int)((long long)closedHeight * dlg->unitY / ScaleOf(dlg));
        // The selection field grows by what the closed window lacks; a second step catches a
        // control whose frame does not grow one for one with the field.
        for (int step = 0; step < 2; ++step) {
            RECT wr;
            GetWindowRect(control, &wr);
            const int current = (int)SendMessageA(control, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
            const int wanted = current + pixels - (wr.bottom - wr.top);
            if (wanted == current || wanted <= 0)
                break;
            SendMessageA(control, CB_SETITEMHEIGHT, (WPARAM)-1, wanted);
        }
    }
    switch (classCode) {
    case DLG_CLASS_EDIT:
        DLG_BindEdit(dlg, valueType, id, nullptr, 0);
        break;
    case DLG_CLASS_BUTTON:
        DLG_BindButton(dlg, valueType, id, nullptr, nullptr, 0);
        break;
    case DLG_CLASS_LISTBOX:
        DLG_BindListBox(dlg, valueType, id, nullptr, nullptr);
        break;
    case DLG_CLASS_COMBOBOX:
        if ((style & 3) == CBS_DROPDOWNLIST)
            DLG_BindComboBox(dlg, valueType, id, nullptr, nullptr);
        break;
    case DLG_CLASS_STATIC:
        DLG_BindColorSwatch(dlg, id, nullptr, -1, 0);
        break;
    }
    SendMessageA(control, WM_SETFONT, (WPARAM)dlg->font, FALSE);
    return control;
}

static bool TextExtent(DLG_BASE_CLASS* dlg, const char* text, SIZE* size)
{
    size->cx = size->cy = 0;
    HDC dc = GetDC(dlg->window);
    if (!dc)
        return false;
    HGDIOBJ old = dlg->font ? SelectObject(dc, dlg->font) : NULL;
    GetTextExtentPoint32A(dc, text, (int)strlen(text), size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(dlg->window, dc);
    return true;
}

int DLG_GetTextWidth(DLG_BASE_CLASS* dlg, const char* text)
{
    SIZE size;
    if (!text || !TextExtent(dlg, text, &size) || dlg->unitX == 0)
        return 0;
    return (int)((long long)size.cx * ScaleOf(dlg) / dlg->unitX);
}

int DLG_GetLineHeight(DLG_BASE_CLASS* dlg)
{
    SIZE size;
    if (!TextExtent(dlg, "A", &size) || dlg->unitY == 0)
        return 0;
    return (int)((long long)size.cy * ScaleOf(dlg) / dlg->unitY);
}

void DLG_SetFocusScrolled(DLG_BASE_CLASS* dlg, UINT id)
{
    HWND control = GetDlgItem(dlg->window, (int)id);
    if ((dlg->windowStyle & WS_VSCROLL) && DLG_IdRow(id) >= 0 && dlg->page > 0) {
        const int row = DLG_IdRow(id);
        if (row < dlg->position)
            DLG_ScrollBy(dlg, dlg->position - row);
        else if (row >= dlg->position + dlg->page)
            DLG_ScrollBy(dlg, -(row - dlg->page + 1 - dlg->position));
    }
    if (control)
        SetFocus(control);
    dlg->focusedEdit = id;
    dlg->focusSetDuringInit = 1;
}

void DLG_FocusItem(DLG_BASE_CLASS* dlg, UINT id)
{
    HWND control = GetDlgItem(dlg->window, (int)id);
    if (!control)
        return;
    DLG_SetFocusScrolled(dlg, id);
    if (DLG_GetControlClass(control) == DLG_CLASS_EDIT)
        SendMessageA(control, EM_SETSEL, 0, -1);
}
