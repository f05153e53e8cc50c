#include "ui/row_edit.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_text.h"
#include "glib/glib.h"
#include "ui/dlg_items.h"
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int RunModal(GRID_ROW_DIALOG_CLASS* dlg) { return DLG_RunModal(dlg); }

struct RowDialogIds {
    UINT current, count, target, direction;
    const char* title;
};

RowDialogIds IdsOf(int kind)
{
    switch (kind) {
    case GRID_DELETE_DIALOG: return {1699, 1697, 0, 0, "行削除"};
    case GRID_MOVE_DIALOG: return {1698, 1694, 1695, 1701, "行移動"};
    default: return {1700, 1696, 0, 1693, "行挿入"};
    }
}

void Label(DLG_BASE_CLASS* dlg, const char* text, int x, int y)
{
    HWND w = DLG_CreateControls(dlg, (UINT)-1, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | WS_VISIBLE, x, y, 40, 10);
    if (w)
        SetWindowTextA(w, text);
}

void FocusAndSelect(HWND dialog, UINT id)
{
    HWND edit = GetDlgItem(dialog, id);
    if (!edit)
        return;
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// Messages of the row dialogs have no caption.
void Say(HWND owner, const char* text) { MSG_Box(owner, text, "", MB_OK | MB_TASKMODAL); }

}  // namespace

int (*GRID_RunRowDialog)(GRID_ROW_DIALOG_CLASS* dlg) = RunModal;

int GRID_RowOfItemId(UINT id) { return (id & 0x10000000u) ? (int)((id >> 9) & 0x7FFFF) + 1 : 0; }

void GRID_BuildRowDialog(GRID_ROW_DIALOG_CLASS* dlg, int kind, HWND owner)
{
    dlg->kind = kind;
    const bool move = kind == GRID_MOVE_DIALOG;
    DLG_STYLE_BLOCK block = {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 150,
                             (short)(move ? 74 : 60)};
    DLG_ConstructTemplated(dlg, &block, IdsOf(kind).title, nullptr);
    dlg->owner = owner;
}

int GRID_ROW_DIALOG_CLASS::OnInitControls()
{
    const RowDialogIds ids = IdsOf(kind);
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD combo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
    int y = 8;
    Label(this, "行番号", 8, y);
    DLG_CreateControls(this, ids.current, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | WS_VISIBLE, 50, y, 40, 10);
    char text[32];
    snprintf(text, sizeof text, "%d", currentRow);
    SetDlgItemTextA(window, ids.current, text);
    y += 14;
    if (kind == GRID_MOVE_DIALOG) {
        Label(this, "移動先", 8, y + 2);
        DLG_CreateControls(this, ids.target, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, edit, 50, y, 40, 12);
        DLG_BindEdit(this, DLG_TYPE_I32, ids.target, &targetRow, 0);
        SetDlgItemTextA(window, ids.target, "");  // the target starts empty
        y += 16;
    }
    if (ids.direction) {
        Label(this, "位置", 8, y + 2);
        DLG_CreateControls(this, ids.direction, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0, combo, 50, y, 40, 60);
        DLG_BindComboBoxArgs(this, DLG_TYPE_U8, ids.direction, &direction, DLG_SplitLines("下\n上\n"));
        y += 16;
    }
    Label(this, "行数", 8, y + 2);
    DLG_CreateControls(this, ids.count, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, edit, 50, y, 40, 12);
    DLG_BindEdit(this, DLG_TYPE_I32, ids.count, &count, 0);
    HWND ok = DLG_CreateControls(this, IDOK, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 8, 42, 14);
    HWND cancel = DLG_CreateControls(this, IDCANCEL, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0,
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 26, 42, 14);
    if (ok)
        SetWindowTextA(ok, "OK");
    if (cancel)
        SetWindowTextA(cancel, "ｷｬﾝｾﾙ");
    return 0;
}

int GRID_CheckMoveTarget(bool given, int target, int direction, int lower, int rowCount, int current, int count)
{
    if (!given || target < 0)
        return 1;
    if ((direction == 0 && target <= lower - 1) || (direction == 1 && target <= lower))
        return 2;
    if (target > rowCount)
        return 3;
    if ((direction == 0 && current - 1 <= target && target < current + count) ||
        (direction == 1 && current <= target && target <= current + count))
        return 4;
    return 0;
}

void GRID_ROW_DIALOG_CLASS::OnOK()
{
    const RowDialogIds ids = IdsOf(kind);
    const UINT skip[1] = {ids.target};
    if (DLG_ValidateAndReport(this, skip, ids.target ? 1 : 0))
        return;
    if (kind == GRID_INSERT_DIALOG && count > 100) {
        Say(window, "1回で挿入できる行は100行以内です。");
        FocusAndSelect(window, ids.count);
        return;
    }
    if (kind == GRID_MOVE_DIALOG) {
        CString t;
        DLG_GetItemText(this, ids.target, &t);
        std::string s = (const char*)t;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.pop_back();
        size_t start = s.find_first_not_of(" \t");
        s = start == std::string::npos ? std::string() : s.substr(start);
        char* end = nullptr;
        long value = s.empty() ? -1 : strtol(s.c_str(), &end, 10);
        const bool given = !s.empty() && end && *end == 0 && value >= INT_MIN && value <= INT_MAX;
        static const char* const kMessages[5] = {nullptr, "移動先の行番号が入力されていません。",
                                                 "移動先の行番号に誤りがあります。", "移動先の行番号が大きすぎます。",
                                                 "移動する行と移動先が重なっています。"};
        int rule = GRID_CheckMoveTarget(given, (int)value, direction, lowerBound, upperBound, currentRow, count);
        if (rule) {
            Say(window, kMessages[rule]);
            FocusAndSelect(window, ids.target);
            return;
        }
        targetRow = (int)value;
    }
    DLG_End(this, 1);
}

void GRID_RefreshAfterRowEdit(GRID_WINDOW_CLASS* grid, int cursorRow)
{
    if (APP_MainWindow && IsWindow(APP_MainWindow))
        BringWindowToTop(APP_MainWindow);
    HWND list = grid->GridListWindow();
    if (list) {
        ShowWindow(list, SW_HIDE);
        if (GetParent(list))
            UpdateWindow(GetParent(list));
    }
    for (int row = grid->GridRowCount() - 1; row >= 0; --row)
        grid->GridReleaseRow(row);
    grid->GridRebuildRows();
    if (cursorRow >= 0)
        grid->GridScrollToRow(cursorRow);
    if (list)
        ShowWindow(list, SW_SHOW);
}

void GRID_InsertRows(GRID_WINDOW_CLASS* grid, int current, int direction, int count)
{
    grid->GridClearItemCache();
    grid->GridInsertRows(current - direction, count);
    GRID_RefreshAfterRowEdit(grid, -1);
}

void GRID_DeleteRows(GRID_WINDOW_CLASS* grid, int current, int count)
{
    const int first = current - 1;
    const int rows = grid->GridRowCount();
    if (first + count > rows)
        count = rows - first;
    const int cursor = grid->GridCursorRow();
    grid->GridDeleteRows(first, count);
    GRID_RefreshAfterRowEdit(grid, cursor >= first && cursor > 0 ? cursor - 1 : -1);
}

void GRID_MoveRows(GRID_WINDOW_CLASS* grid, int current, int count, int target, int direction)
{
    const int first = current - 1;
    const int rows = grid->GridRowCount();
    if (first + count > rows)
        count = rows - first;
    const int g = target - direction;
    grid->GridMoveRows(first, count, g, first < g ? g - count : g);
    GRID_RefreshAfterRowEdit(grid, -1);
}

void GRID_InsertRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId)
{
    GRID_ROW_DIALOG_CLASS dlg;
    GRID_BuildRowDialog(&dlg, GRID_INSERT_DIALOG, APP_BoxOwner());
    dlg.currentRow = GRID_RowOfItemId(itemId);
    dlg.lowerBound = dlg.upperBound = grid->GridRowCount();
    if (GRID_RunRowDialog(&dlg) != 1)
        return;
    GRID_InsertRows(grid, dlg.currentRow, dlg.direction, dlg.count);
}

void GRID_DeleteRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId)
{
    GRID_ROW_DIALOG_CLASS dlg;
    GRID_BuildRowDialog(&dlg, GRID_DELETE_DIALOG, APP_BoxOwner());
    dlg.currentRow = GRID_RowOfItemId(itemId);
    dlg.lowerBound = dlg.upperBound = grid->GridRowCount();
    if (GRID_RunRowDialog(&dlg) != 1)
        return;
    GRID_DeleteRows(grid, dlg.currentRow, dlg.count);
}

void GRID_MoveRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId, int lowerBound)
{
    GRID_ROW_DIALOG_CLASS dlg;
    GRID_BuildRowDialog(&dlg, GRID_MOVE_DIALOG, APP_BoxOwner());
    dlg.currentRow = GRID_RowOfItemId(itemId);
    dlg.lowerBound = lowerBound;
    dlg.upperBound = grid->GridRowCount();
    if (GRID_RunRowDialog(&dlg) != 1)
        return;
    GRID_MoveRows(grid, dlg.currentRow, dlg.count, dlg.targetRow, dlg.direction);
}

// ---- choice dialog ----

void GRID_BuildChoiceDialog(GRID_CHOICE_DIALOG_CLASS* dlg, HWND owner, const char* title,
                            const std::vector<const char*>& texts)
{
    dlg->entries.clear();
    int value = 0;
    for (const char* t : texts) {
        GRID_TEXT_ITEM e;
        e.text = t ? t : "";
        e.value = (t && *t) ? value++ : -1;
        dlg->entries.push_back(e);
    }
    DLG_STYLE_BLOCK block = {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 60, 30};
    DLG_ConstructTemplated(dlg, &block, title ? title : "", nullptr);
    dlg->owner = owner ? owner : APP_MainWindow;
}

int GRID_CHOICE_DIALOG_CLASS::OnInitControls()
{
    HFONT f = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0);
    HDC dc = GetDC(window);
    HGDIOBJ old = f ? SelectObject(dc, f) : NULL;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 12;
    // One column of buttons as wide as the longest line plus 16, at least 50 pixels.
    int width = 50;
    std::vector<int> lines(entries.size(), 0);
    for (size_t k = 0; k < entries.size(); ++k) {
        const char* p = entries[k].text;
        if (!*p)
            continue;
        for (;;) {
            const char* lf = strchr(p, '\n');
            int n = lf ? (int)(lf - p) : (int)strlen(p);
            SIZE s = {};
            GetTextExtentPoint32A(dc, p, n, &s);
            if (s.cx + 16 > width)
                width = s.cx + 16;
            ++lines[k];
            if (!lf)
                break;
            p = lf + 1;
        }
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    const int margin = 8;
    int y = margin;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].value < 0) {
            y += 8;  // a separator
            continue;
        }
        const int h = lines[k] * lineHeight + 10;
        HWND b = CreateWindowExA(0, "BUTTON", entries[k].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE,
                                 margin, y, width, h, window, (HMENU)(INT_PTR)(kFirstButton + (int)k), NULL, NULL);
        if (b && f)
            SendMessageA(b, WM_SETFONT, (WPARAM)f, FALSE);
        y += h + 4;
    }
    HWND back = CreateWindowExA(0, "BUTTON", "戻  る", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, margin,
                                y + 4, 50, lineHeight + 10, window, (HMENU)(INT_PTR)kBackButton, NULL, NULL);
    if (back && f)
        SendMessageA(back, WM_SETFONT, (WPARAM)f, FALSE);
    y += 4 + lineHeight + 10 + margin;
    RECT rc = {0, 0, width + 2 * margin, y};
    AdjustWindowRectEx(&rc, (DWORD)GetWindowLongPtrA(window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE));
    SetWindowPos(window, NULL, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

void GRID_CHOICE_DIALOG_CLASS::OnButtonClicked(int id)
{
    if (id == kBackButton) {
        chosen = -1;
        DLG_End(this, -1);
        return;
    }
    const int k = id - kFirstButton;
    if (k >= 0 && k < (int)entries.size() && entries[k].value >= 0) {
        chosen = entries[k].value;
        DLG_End(this, chosen);
    }
}

void GRID_CHOICE_DIALOG_CLASS::OnCancel()
{
    chosen = -1;
    DLG_End(this, -1);
}

int GRID_ChoiceDialog(HWND owner, const char* title, const char* text, ...)
{
    std::vector<const char*> texts;
    va_list ap;
    va_start(ap, text);
    for (const char* t = text; t; t = va_arg(ap, const char*))
        texts.push_back(t);
    va_end(ap);
    GRID_CHOICE_DIALOG_CLASS dlg;
    GRID_BuildChoiceDialog(&dlg, owner, title, texts);
    return DLG_RunModal(&dlg);
}

void GRID_CopyTextListItems(GRID_TEXT_ITEM* destination, const GRID_TEXT_ITEM* source, int n)
{
    for (int k = 0; k < n; ++k)
        destination[k] = source[k];
}

void GRID_CopyIntArray(CArray<int, int>* destination, const CArray<int, int>& source) { destination->Copy(source); }

// ---- number labels ----

const char* GRID_FormatDistanceAndBearing(char* out, size_t size, double x1, double y1, double x2, double y2,
                                          double* height, double* width, double* bearing, int* alignment)
{
    const double d = sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    if (x1 <= x2) {
        *bearing = atan2(y2 - y1, x2 - x1);
        *alignment = 33;
    } else {
        *bearing = atan2(y1 - y2, x1 - x2);
        *alignment = 36;
    }
    char plain[400];
    if (d >= 1000) {
        snprintf(plain, sizeof plain, "%-*.*lf", 3, 3, d);
        SYS_InsertThousandsSeparators(plain, out, size);
    } else {
        snprintf(out, size, "%.3f", d);
    }
    const int n = (int)strlen(out);
    double h;
    if (n == 5) {
        h = d >= 5 ? 0.6 : d * 0.12;
    } else {
        // Texts of 6 characters and more mean d of 10 and more, so the logarithm is defined.
        const int m = (int)trunc(log10(d)) / 3;
        const double u = m <= 0 ? pow(10.0, n - 5) : pow(10.0, n - (m + 5));
        h = (trunc(d / u) + 1) * u * 0.6 / n;
    }
    *height = h;
    GLIB_SetTextHeight(h);
    *width = GLIB_GetTextWidth(out);
    return out;
}
