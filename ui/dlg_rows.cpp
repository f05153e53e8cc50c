#include "ui/dlg_rows.h"
#include "ui/dlg_items.h"
#include "ui/dlg_layout.h"
#include <algorithm>
#include <string>

namespace {
int ClosedHeight(const DLG_BASE_CLASS* dlg, const DLG_ROW_COLUMN& c)
{
    return (c.controlClass == DLG_CLASS_COMBOBOX && c.height > 23) ? dlg->comboItemHeight : c.height;
}

HWND Cell(DLG_BASE_CLASS* dlg, int row, int column) { return GetDlgItem(dlg->window, (int)DLG_PackId(row, column)); }

// Moves what a person sees in one control into another: text, check state, selection, enabling.
void CopyCell(HWND from, HWND to)
{
    if (!from || !to)
        return;
    switch (DLG_GetControlClass(from)) {
    case DLG_CLASS_BUTTON:
        SendMessageA(to, BM_SETCHECK, SendMessageA(from, BM_GETCHECK, 0, 0), 0);
        break;
    case DLG_CLASS_COMBOBOX:
        SendMessageA(to, CB_SETCURSEL, SendMessageA(from, CB_GETCURSEL, 0, 0), 0);
        if ((GetWindowLongA(from, GWL_STYLE) & 3) != CBS_DROPDOWNLIST) {
            const int n = GetWindowTextLengthA(from);
            std::string text(n + 1, '\0');
            GetWindowTextA(from, &text[0], n + 1);
            SetWindowTextA(to, text.c_str());
        }
        break;
    case DLG_CLASS_LISTBOX:
        SendMessageA(to, LB_SETCURSEL, SendMessageA(from, LB_GETCURSEL, 0, 0), 0);
        break;
    default: {
        const int n = GetWindowTextLengthA(from);
        std::string text(n + 1, '\0');
        GetWindowTextA(from, &text[0], n + 1);
        SetWindowTextA(to, text.c_str());
        break;
    }
    }
    EnableWindow(to, IsWindowEnabled(from));
}

void ClearCell(HWND cell)
{
    if (!cell)
        return;
    switch (DLG_GetControlClass(cell)) {
    case DLG_CLASS_BUTTON: SendMessageA(cell, BM_SETCHECK, BST_UNCHECKED, 0); break;
    case DLG_CLASS_COMBOBOX:
        SendMessageA(cell, CB_SETCURSEL, (WPARAM)-1, 0);
        if ((GetWindowLongA(cell, GWL_STYLE) & 3) != CBS_DROPDOWNLIST)
            SetWindowTextA(cell, "");
        break;
    case DLG_CLASS_LISTBOX: SendMessageA(cell, LB_SETCURSEL, (WPARAM)-1, 0); break;
    default: SetWindowTextA(cell, ""); break;
    }
    EnableWindow(cell, TRUE);
}

void UpdateRange(DLG_BASE_CLASS* dlg)
{
    if (dlg->windowStyle & WS_VSCROLL)
        DLG_SetRowCount(dlg, dlg->rowCount);
}

void RefocusEdit(DLG_BASE_CLASS* dlg)
{
    if (!dlg->focusedEdit)
        return;
    HWND control = GetDlgItem(dlg->window, (int)dlg->focusedEdit);
    if (control)
        SetFocus(control);
}
}  // namespace

void DLG_AddRowColumn(DLG_BASE_CLASS* dlg, int valueType, int controlClass, DWORD exStyle, DWORD style, int gapBefore,
                      int yOffset, int width, int height)
{
    DLG_ROW_COLUMN c;
    c.valueType = (BYTE)valueType;
    c.controlClass = controlClass;
    c.exStyle = (int)exStyle;
    c.style = (int)style;
    c.gapBefore = gapBefore;
    c.yOffset = yOffset;
    c.width = width;
    c.height = height;
    dlg->rowTemplate.push_back(c);
    dlg->rowStep = std::max(dlg->rowStep, yOffset + ClosedHeight(dlg, c));
}

void DLG_InsertRow(DLG_BASE_CLASS* dlg, int rowIndex)
{
    const int last = dlg->rowCount;  // the row whose controls are created
    rowIndex = std::max(0, std::min(rowIndex, last));
    const int columns = (int)dlg->rowTemplate.size();
    int x = dlg->rowsLeft;
    const int top = (last - dlg->position) * dlg->rowStep + dlg->rowsTop;
    for (int c = 0; c < columns; ++c) {
        const DLG_ROW_COLUMN& col = dlg->rowTemplate[c];
        x += col.gapBefore;
        DLG_CreateControls(dlg, DLG_PackId(last, c), col.valueType, col.controlClass, (DWORD)col.exStyle,
                           (DWORD)col.style, x, top + col.yOffset, col.width, col.height);
        x += col.width;
    }
    if (rowIndex < last) {
        // The bindings of the moving rows follow their contents down; the new last row takes the
        // bindings of the row that moves into it, so its own variable-less items go.
        for (size_t i = dlg->items.size(); i-- > 0;) {
            DLG_ITEM& item = dlg->items[i];
            if (DLG_IdRow(item.id) == last && item.variable == nullptr && item.colorVariable == nullptr) {
                if (item.brush)
                    DeleteObject(item.brush);
                delete item.entries;
                dlg->items.erase(dlg->items.begin() + i);
            }
        }
        for (auto& item : dlg->items) {
            const int row = DLG_IdRow(item.id);
            if (row >= rowIndex && row < last)
                item.id = DLG_PackId(row + 1, DLG_IdPlace(item.id));
        }
        for (int r = last - 1; r >= rowIndex; --r)
            for (int c = 0; c < columns; ++c)
                CopyCell(Cell(dlg, r, c), Cell(dlg, r + 1, c));
        for (int c = 0; c < columns; ++c)
            ClearCell(Cell(dlg, rowIndex, c));
        const int focusRow = DLG_IdRow(dlg->focusedEdit);
        if (focusRow >= rowIndex)
            dlg->focusedEdit = DLG_PackId(focusRow + 1, DLG_IdPlace(dlg->focusedEdit));
    }
    dlg->rowCount = last + 1;
    UpdateRange(dlg);
    RefocusEdit(dlg);
}

void DLG_DeleteRow(DLG_BASE_CLASS* dlg, int rowIndex)
{
    const int count = dlg->rowCount;
    if (rowIndex < 0 || rowIndex >= count)
        return;
    const int columns = (int)dlg->rowTemplate.size();
    for (size_t i = dlg->items.size(); i-- > 0;) {
        DLG_ITEM& item = dlg->items[i];
        if (DLG_IdRow(item.id) == rowIndex) {
            if (item.brush)
                DeleteObject(item.brush);
            delete item.entries;
            dlg->items.erase(dlg->items.begin() + i);
        }
    }
    for (auto& item : dlg->items) {
        const int row = DLG_IdRow(item.id);
        if (row > rowIndex)
            item.id = DLG_PackId(row - 1, DLG_IdPlace(item.id));
    }
    for (int r = rowIndex + 1; r < count; ++r)
        for (int c = 0; c < columns; ++c)
            CopyCell(Cell(dlg, r, c), Cell(dlg, r - 1, c));
    for (int c = 0; c < columns; ++c) {
        HWND cell = Cell(dlg, count - 1, c);
        if (cell)
            DestroyWindow(cell);
    }
    dlg->rowCount = count - 1;
    const int lastStart = std::max(dlg->rowCount - dlg->page, 0);
    if (dlg->position > lastStart)
        DLG_ScrollBy(dlg, dlg->position - lastStart);
    UpdateRange(dlg);
    const int focusRow = DLG_IdRow(dlg->focusedEdit);
    if (focusRow > rowIndex || (focusRow == rowIndex && focusRow >= dlg->rowCount && focusRow > 0))
        dlg->focusedEdit = DLG_PackId(focusRow - 1, DLG_IdPlace(dlg->focusedEdit));
    RefocusEdit(dlg);
}
