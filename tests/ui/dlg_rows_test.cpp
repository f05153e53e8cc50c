/*
 * Checks a dialog whose rows can be inserted and deleted while it is open. The fixture adds two
 * columns, then four rows, and binds each row's edit to an element of values; the check boxes stay
 * unbound. The tests shift rows and then read the windows and run validation, to see that texts,
 * check states and bindings moved together. Cells are addressed by packed row and column ids, so
 * the id of a cell changes when a row above it comes or goes.
 */
#include "tests/ui/dlg_fixture.h"
#include "ui/dlg_rows.h"
#include <string>

namespace {

// The buffer starts empty, so a missing control reads like an empty edit. Use GetDlgItem to tell
// whether the control exists.
std::string CellText(DLG_BASE_CLASS* dlg, int row, int column)
{
    char buf[64] = "";
    GetDlgItemTextA(dlg->window, (int)DLG_PackId(row, column), buf, sizeof buf);
    return buf;
}

LRESULT Check(DLG_BASE_CLASS* dlg, int row)
{
    return SendDlgItemMessageA(dlg->window, (int)DLG_PackId(row, 1), BM_GETCHECK, 0, 0);
}

// A scrolling row dialog with an edit and a check box per row.
struct RowDialog : ::testing::Test {
    TestDialog dlg;
    int values[5] = {10, 11, 12, 13, 14};
    void SetUp() override
    {
        BuildTestTemplate(&dlg, "行", kTestStyle | WS_VSCROLL, 120, 60);
        dlg.init = [this](TestDialog* d) {
            d->rowsLeft = 4;
            // The columns come before the rows, since an inserted row gets its controls from them.
            // The row step is the column's top offset plus its height, 2 + 12 = 14.
            DLG_AddRowColumn(d, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 2, 40, 12);
            DLG_AddRowColumn(d, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 4, 2, 30, 12);
            for (int r = 0; r < 4; ++r) {
                DLG_InsertRow(d, r);
                DLG_BindEdit(d, DLG_TYPE_I32, DLG_PackId(r, 0), &values[r], 0);
            }
            return 0;
        };
        ASSERT_NE(DLG_CreateModeless(&dlg), (HWND)NULL);
    }
    void TearDown() override
    {
        DLG_End(&dlg, 0);
        EXPECT_EQ(DLG_GetOpenCount(), 0);
    }
};

}  // namespace

TEST_F(RowDialog, ColumnsSetTheRowStepAndRowsAreCreatedBelowEachOther)
{
    EXPECT_EQ(dlg.rowStep, 14);
    EXPECT_EQ(dlg.rowCount, 4);
    RECT a, b, du = {0, 0, 8, 14};
    GetWindowRect(GetDlgItem(dlg.window, (int)DLG_PackId(0, 1)), &a);
    GetWindowRect(GetDlgItem(dlg.window, (int)DLG_PackId(1, 1)), &b);
    MapDialogRect(dlg.window, &du);
    EXPECT_EQ(b.top - a.top, du.bottom);
    EXPECT_EQ(CellText(&dlg, 3, 0), "13");
}

// After the insertion at 1, old row 1 is row 2 and old row 3 is row 4, so 21 must reach values[1]
// and 23 values[3].
TEST_F(RowDialog, InsertedRowMovesTheLaterRowsAndTheirBindingsDown)
{
    SendDlgItemMessageA(dlg.window, (int)DLG_PackId(1, 1), BM_SETCHECK, BST_CHECKED, 0);
    DLG_InsertRow(&dlg, 1);
    EXPECT_EQ(dlg.rowCount, 5);
    EXPECT_EQ(CellText(&dlg, 0, 0), "10");
    EXPECT_EQ(CellText(&dlg, 1, 0), "");
    EXPECT_EQ(CellText(&dlg, 2, 0), "11");
    EXPECT_EQ(CellText(&dlg, 4, 0), "13");
    EXPECT_EQ(Check(&dlg, 1), BST_UNCHECKED);
    EXPECT_EQ(Check(&dlg, 2), BST_CHECKED);
    SetDlgItemTextA(dlg.window, (int)DLG_PackId(2, 0), "21");
    SetDlgItemTextA(dlg.window, (int)DLG_PackId(4, 0), "23");
    // The new row is unbound; the moved ones commit into their own variables.
    const UINT skip[] = {DLG_PackId(1, 0)};
    EXPECT_EQ(DLG_ValidateItems(&dlg, skip, 1), 0);
    EXPECT_EQ(values[1], 21);
    EXPECT_EQ(values[3], 23);
    EXPECT_EQ(values[0], 10);
}

TEST_F(RowDialog, DeletedRowTakesItsBindingAndTheLastControlsGo)
{
    // Set by hand to the last row; deleting row 1 makes that row 2.
    dlg.focusedEdit = DLG_PackId(3, 0);
    SendDlgItemMessageA(dlg.window, (int)DLG_PackId(3, 1), BM_SETCHECK, BST_CHECKED, 0);
    DLG_DeleteRow(&dlg, 1);
    EXPECT_EQ(dlg.rowCount, 3);
    EXPECT_EQ(CellText(&dlg, 0, 0), "10");
    EXPECT_EQ(CellText(&dlg, 1, 0), "12");
    EXPECT_EQ(CellText(&dlg, 2, 0), "13");
    EXPECT_EQ(Check(&dlg, 2), BST_CHECKED);
    EXPECT_EQ(GetDlgItem(dlg.window, (int)DLG_PackId(3, 0)), (HWND)NULL);
    EXPECT_EQ(dlg.focusedEdit, DLG_PackId(2, 0)) << "the focused edit follows its row";
    // Row 1 now shows what was row 2, so the text goes to values[2].
    SetDlgItemTextA(dlg.window, (int)DLG_PackId(1, 0), "42");
    EXPECT_EQ(DLG_ValidateItems(&dlg), 0);
    EXPECT_EQ(values[2], 42);
    EXPECT_EQ(values[1], 11) << "the deleted row's variable is no longer bound";
    DLG_DeleteRow(&dlg, 7);  // outside: nothing happens
    EXPECT_EQ(dlg.rowCount, 3);
}
