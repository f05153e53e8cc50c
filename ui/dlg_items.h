// Controls bound to typed variables: showing, committing and validating their values.
#pragma once
#include "ui/dlg_base.h"

// Commit results.
enum {
    DLG_COMMIT_OK = 0,
    DLG_COMMIT_EMPTY = 1,
    DLG_COMMIT_NOT_A_NUMBER = 2,
    DLG_COMMIT_OUT_OF_RANGE = 3,
    DLG_COMMIT_TOO_LONG = 4,  // also: a list without a selection
};

// Appends the item, or replaces the item of the same id (deleting its brush and entry list).
void DLG_StoreItem(DLG_BASE_CLASS* dlg, const DLG_ITEM& item);
void DLG_ShowItemValue(DLG_BASE_CLASS* dlg, const DLG_ITEM* item);

// minimum and maximum point at values in the width of the type; null keeps the type's default.
void DLG_BindEdit(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, int decimals,
                  const void* minimum = nullptr, const void* maximum = nullptr);
// maxLength > 0: bytes (full-width counts 2); < 0: characters; 0: no limit.
void DLG_BindTextEdit(DLG_BASE_CLASS* dlg, UINT id, CString* variable, int maxLength);
// texts: line-feed separated; the first becomes the caption. role 1 acts as OK, 2 as Cancel.
void DLG_BindButton(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, const char* texts,
                    int role);
void DLG_BindListBox(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable,
                     const DLG_ENTRY_LIST* entries);
// Takes the list, uses it and releases it.
void DLG_BindListBoxArgs(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable,
                         DLG_ENTRY_LIST* entries);
void DLG_BindComboBox(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable,
                      const DLG_ENTRY_LIST* entries);
void DLG_BindComboBoxArgs(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable,
                          DLG_ENTRY_LIST* entries);
// color (COLORREF) or -1 for none.
void DLG_BindColorSwatch(DLG_BASE_CLASS* dlg, UINT id, CString* variable, long long color,
                         int clickToChoose);
// A static registered with the kit without a text variable and without click-to-choose.
inline void DLG_BindColorSwatch(DLG_BASE_CLASS* dlg, UINT id, long long color)
{
    DLG_BindColorSwatch(dlg, id, nullptr, color, 0);
}
void DLG_BindColorSwatchVar(DLG_BASE_CLASS* dlg, UINT id, CString* variable, COLORREF* colorVariable);
inline void DLG_BindColorSwatchPtr(DLG_BASE_CLASS* dlg, UINT id, CString* variable, COLORREF* colorVariable)
{
    DLG_BindColorSwatchVar(dlg, id, variable, colorVariable);
}
void DLG_BindTrackbar(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable);
// valueType: DLG_TYPE_TEXT (CString) or DLG_TYPE_DATETIME (DLG_DATETIME).
void DLG_BindDatePicker(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable);
void DLG_BindTimePicker(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable);

void DLG_SetItemColors(DLG_BASE_CLASS* dlg, UINT id, long long color, int clickToChoose);
void DLG_GetItemBrushColor(const DLG_BASE_CLASS* dlg, UINT id, COLORREF* color);
void DLG_AddComboBoxEntry(DLG_BASE_CLASS* dlg, UINT id, const char* text);
void DLG_SetComboBoxEntries(DLG_BASE_CLASS* dlg, UINT id, const DLG_ENTRY_LIST* entries);

// value points at a value in the width of valueType; for DLG_TYPE_TEXT it is a const char*.
void DLG_SetItemValue(DLG_BASE_CLASS* dlg, int valueType, UINT id, const void* value);
void DLG_SetItemText(DLG_BASE_CLASS* dlg, UINT id, const char* text);
// The control's text without carriage returns.
void DLG_GetItemText(DLG_BASE_CLASS* dlg, UINT id, CString* text);

// Reads, checks and stores the control's value into target; 0 or a commit error (the error text
// and item are left in the dialog). The target keeps its value on any failure.
int DLG_CommitItem(DLG_BASE_CLASS* dlg, UINT id, int valueType, int controlClass, void* target);
// Commits every bound edit, button, list and combo box in table order, except the ids given;
// returns the first failure (its text and item stay in the dialog), else 0.
int DLG_ValidateItems(DLG_BASE_CLASS* dlg, const UINT* skipIds = nullptr, int skipCount = 0);
// Confirmation: validates, and on a failure shows the error text and focuses the failing control.
int DLG_ValidateAndReport(DLG_BASE_CLASS* dlg, const UINT* skipIds = nullptr, int skipCount = 0);

// A new entry list, one entry per line (line feeds separate), numbered 0, 1, 2 ...
DLG_ENTRY_LIST* DLG_SplitLines(const char* text);
DLG_ENTRY_LIST* DLG_EntriesFromStrings(const DLG_STRINGS& strings);
// Range text of an item (" %d ～ %d " and its variants).
CString DLG_RangeText(const DLG_ITEM* item);
// The type's default bounds, in its width.
void DLG_DefaultBounds(int valueType, BYTE* minimum, BYTE* maximum);
