// Row editing of table windows: the insert, delete and move dialogs and the refresh after them,
// a choice dialog of one button per text, and two text helpers (thousands separators, the
// distance label of two points).
#pragma once
#include <windows.h>
#include <vector>
#include "mfc/afx.h"
#include "ui/dlg_base.h"
#include "ui/dlg_layout.h"

// What the row dialogs need of a table window. Rows are 0-based here; the dialogs show and take
// 1-based row numbers.
class GRID_WINDOW_CLASS : public DLG_LAYOUT_CLASS {
public:
    virtual int GridRowCount() = 0;
    virtual int GridCursorRow() = 0;      // -1 when none
    virtual HWND GridListWindow() = 0;
    virtual void GridClearItemCache() = 0;  // forgets the per-item cached pointers of its items
    virtual void GridInsertRows(int at, int count) = 0;
    virtual void GridDeleteRows(int first, int count) = 0;
    // first and count of the moved rows, the destination before removal and the index of the
    // first moved row after it.
    virtual void GridMoveRows(int first, int count, int destination, int firstAfterRemoval) = 0;
    virtual void GridReleaseRow(int row) = 0;
    virtual void GridRebuildRows() = 0;
    virtual void GridScrollToRow(int row) = 0;
};

// The dialog numbers of the three row dialogs.
enum { GRID_INSERT_DIALOG = 843, GRID_DELETE_DIALOG = 844, GRID_MOVE_DIALOG = 845 };

// Parameters of a row dialog.
class GRID_ROW_DIALOG_CLASS : public DLG_BASE_CLASS {
public:
    int kind = GRID_INSERT_DIALOG;
    int currentRow = 0;   // 1-based; 0 without a current item
    int lowerBound = 0;   // move: L; otherwise the row count
    int upperBound = 0;   // the grid's row count
    int count = 1;
    int targetRow = -1;
    BYTE direction = 0;   // 0 below, 1 above
    int OnInitControls() override;
    void OnOK() override;
};

// The 1-based current row of a grid item id (0 when the id is not an item of a row).
int GRID_RowOfItemId(UINT itemId);
// Builds the dialog of a kind (for running it, or for tests that drive it).
void GRID_BuildRowDialog(GRID_ROW_DIALOG_CLASS* dlg, int kind, HWND owner);
// The checks of the move dialog: 0 when the move is accepted, else 1 to 4 by the first failing rule.
int GRID_CheckMoveTarget(bool targetGiven, int target, int direction, int lowerBound, int rowCount, int current,
                         int count);
// Runs the dialogs and performs the edit on the grid.
void GRID_InsertRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId);
void GRID_DeleteRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId);
void GRID_MoveRowsDialog(GRID_WINDOW_CLASS* grid, UINT itemId, int lowerBound);
// The edit part alone, with the values a dialog gave.
void GRID_InsertRows(GRID_WINDOW_CLASS* grid, int currentRow, int direction, int count);
void GRID_DeleteRows(GRID_WINDOW_CLASS* grid, int currentRow, int count);
void GRID_MoveRows(GRID_WINDOW_CLASS* grid, int currentRow, int count, int target, int direction);
void GRID_RefreshAfterRowEdit(GRID_WINDOW_CLASS* grid, int cursorRow);
// Runs the dialog modally; 0 when cancelled. Tests may replace it.
extern int (*GRID_RunRowDialog)(GRID_ROW_DIALOG_CLASS* dlg);

// ---- choice dialog ----
struct GRID_TEXT_ITEM {
    int value;     // position among the non-empty texts; -1 for a separator
    CString text;
};
class GRID_CHOICE_DIALOG_CLASS : public DLG_BASE_CLASS {
public:
    std::vector<GRID_TEXT_ITEM> entries;
    int chosen = -1;
    int OnInitControls() override;
    void OnButtonClicked(int id) override;
    void OnCancel() override;
    // Button ids: the first text's button and the back button.
    static const int kFirstButton = 2000, kBackButton = 1999;
};
// Builds the entry list of texts (null-terminated argument list after title).
void GRID_BuildChoiceDialog(GRID_CHOICE_DIALOG_CLASS* dlg, HWND owner, const char* title,
                            const std::vector<const char*>& texts);
// The value of the pressed button, -1 for the back button or a closed dialog. The texts end with
// a null pointer.
int GRID_ChoiceDialog(HWND owner, const char* title, const char* text, ...);
void GRID_CopyTextListItems(GRID_TEXT_ITEM* destination, const GRID_TEXT_ITEM* source, int n);
void GRID_CopyIntArray(CArray<int, int>* destination, const CArray<int, int>& source);

// ---- number labels ----
// Distance text of two points (with separators from 1000 on), its text height and width with the
// library's text parameters, the bearing and the alignment code (33 or 36).
const char* GRID_FormatDistanceAndBearing(char* out, size_t outSize, double x1, double y1, double x2, double y2,
                                          double* height, double* width, double* bearing, int* alignment);
