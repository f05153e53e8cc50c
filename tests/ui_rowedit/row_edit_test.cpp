// Row editing of table windows: the three row dialogs driven as a person would, the edits they
// pass to the grid, the choice dialog and the number labels.
#include <gtest/gtest.h>
#include <windows.h>
#include <cmath>
#include <string>
#include <vector>
#include "glib/glib.h"
#include "support/fake_msgbox.h"
#include "ui/dlg_items.h"
#include "ui/row_edit.h"

namespace {

// A grid that records what the row operations ask of it.
class RecordingGrid : public GRID_WINDOW_CLASS {
public:
    // Insertions and deletions change this count, so code that asks GridRowCount afterwards sees
    // the new size, as a real grid would show it.
    int rows = 10;
    int cursor = -1;
    std::vector<std::string> calls;
    int DescribeRows() override { return 0; }
    int GridRowCount() override { return rows; }
    int GridCursorRow() override { return cursor; }
    HWND GridListWindow() override { return NULL; }
    void GridClearItemCache() override { calls.push_back("clear"); }
    void GridInsertRows(int at, int n) override
    {
        calls.push_back("insert " + std::to_string(at) + " " + std::to_string(n));
        rows += n;
    }
    void GridDeleteRows(int first, int n) override
    {
        calls.push_back("delete " + std::to_string(first) + " " + std::to_string(n));
        rows -= n;
    }
    void GridMoveRows(int first, int n, int g, int after) override
    {
        calls.push_back("move " + std::to_string(first) + " " + std::to_string(n) + " " + std::to_string(g) + " " +
                        std::to_string(after));
    }
    void GridReleaseRow(int row) override { released.push_back(row); }
    void GridRebuildRows() override { calls.push_back("rebuild"); }
    void GridScrollToRow(int row) override { calls.push_back("scroll " + std::to_string(row)); }
    // Kept apart from calls, because one entry per released row would bury the short operation
    // sequences that the tests compare.
    std::vector<int> released;
};

// Builds an item ID from a 1-based row: the row index, counted from zero, starts at bit 9 and the
// low bits hold 3. Row 4 gives 3 << 9 = 0x600, so the ID is 0x10000603. row1 must be at least 1,
// or the index wraps to a huge unsigned value.
UINT ItemOfRow(int row1) { return 0x10000000u | ((UINT)(row1 - 1) << 9) | 3; }

// A person's answers to a row dialog: texts typed into controls, then OK, repeated.
struct Answer {
    std::vector<std::pair<UINT, std::string>> texts;
};
// Each test fills this before it opens a dialog; DriveDialog plays the answers from first to last.
std::vector<Answer> g_answers;
std::vector<bool> g_stillOpen;  // after each answer

// Takes the place of GRID_RunRowDialog while a DriverScope lives. It returns -1 when the window
// can't be created, 0 when the answers run out with the dialog still open, and the dialog's own
// result once an OK has closed it.
int DriveDialog(GRID_ROW_DIALOG_CLASS* dlg)
{
    HWND w = DLG_CreateModeless(dlg);
    if (!w)
        return -1;
    g_stillOpen.clear();
    for (const Answer& a : g_answers) {
        // Only the listed controls are written, so a text typed by an earlier answer stays in the
        // dialog for the later ones.
        for (const auto& t : a.texts)
            SetDlgItemTextA(w, t.first, t.second.c_str());
        // SendMessageA returns only after the dialog has handled OK, so the IsWindow checks that
        // follow see the outcome of this answer.
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(w, IDOK));
        g_stillOpen.push_back(IsWindow(w) != 0);
        if (!IsWindow(w))
            break;
    }
    if (IsWindow(w)) {
        // Running out of answers counts as a cancel. The window is ended here so that none is left
        // over for the next test.
        DLG_End(dlg, 0);
        return 0;
    }
    // The result is read from the dialog object, which the caller owns and which outlives the
    // window.
    return dlg->result;
}

struct DriverScope {
    // The runner in force before the scope. The destructor restores it, also after a failed ASSERT
    // returns from the test body.
    int (*saved)(GRID_ROW_DIALOG_CLASS*);
    DriverScope() : saved(GRID_RunRowDialog) { GRID_RunRowDialog = DriveDialog; }
    ~DriverScope() { GRID_RunRowDialog = saved; }
};

}  // namespace

TEST(RowDialogs, InsertAcceptsHundredRowsAndRefusesMore)
{
    DriverScope driver;
    FakeMessageBoxes boxes;
    RecordingGrid grid;
    // 101 is one over the limit and must be refused; 100 is the largest count that passes.
    g_answers = {{{{1696, "101"}}}, {{{1696, "100"}}}};
    GRID_InsertRowsDialog(&grid, ItemOfRow(4));
    ASSERT_EQ(g_stillOpen.size(), 2u);
    EXPECT_TRUE(g_stillOpen[0]) << "101 keeps the dialog open";
    EXPECT_FALSE(g_stillOpen[1]);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "1回で挿入できる行は100行以内です。");
    EXPECT_NE(boxes.Boxes()[0].type & MB_TASKMODAL, 0u);
    // Below row 4: the new rows begin at index 4, after row 4.
    const std::vector<std::string> expected = {"clear", "insert 4 100", "rebuild"};
    EXPECT_EQ(grid.calls, expected);
    // The grid had 10 rows and the insertion made it 110, so the release covers the enlarged grid
    // and begins at index 109.
    EXPECT_EQ(grid.released.size(), 110u);
    EXPECT_EQ(grid.released.front(), 109) << "rows are released from the last";
}

TEST(RowDialogs, DeleteClampsCountAtTheLastRow)
{
    DriverScope driver;
    RecordingGrid grid;
    grid.cursor = 9;
    // Row 9 with a count of 5 would reach row 13, but the grid ends at row 10. Only rows 9 and 10
    // go, which is index 8 and a count of 2.
    g_answers = {{{{1697, "5"}}}};
    GRID_DeleteRowsDialog(&grid, ItemOfRow(9));
    const std::vector<std::string> expected = {"delete 8 2", "rebuild", "scroll 8"};
    EXPECT_EQ(grid.calls, expected);
}

TEST(RowDialogs, MoveChecksInOrderThenMoves)
{
    DriverScope driver;
    FakeMessageBoxes boxes;
    RecordingGrid grid;
    // The count of 2 is typed once and stays in its control; each later answer replaces only the
    // target row.
    g_answers = {{{{1694, "2"}, {1695, ""}}},  // no target
                 {{{1695, "3"}}},              // rows 3-4 below row 3 overlap
                 {{{1695, "11"}}},             // beyond the 10 rows
                 {{{1695, "6"}}}};             // below row 6
    GRID_MoveRowsDialog(&grid, ItemOfRow(3), 1);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, "移動先の行番号が入力されていません。");
    EXPECT_EQ(boxes.Boxes()[1].text, "移動する行と移動先が重なっています。");
    EXPECT_EQ(boxes.Boxes()[2].text, "移動先の行番号が大きすぎます。");
    // Rows 3 and 4 are indexes 2 and 3. With them taken out, row 6 sits at index 3, so the moved
    // block starts at index 4, the last number.
    const std::vector<std::string> expected = {"move 2 2 6 4", "rebuild"};
    EXPECT_EQ(grid.calls, expected);
}

TEST(RowDialogs, MoveRulesTable)
{
    // Direction 0 means below the target row and 1 above it, so "above 5" names the same gap as
    // "below 4". Rule 0 accepts the move, 1 is a missing or negative target, 2 a gap before the
    // lower limit, 3 a target beyond the rows, and 4 a gap that touches the moving block. For rows
    // 3 and 4, the gaps below rows 2, 3 and 4 would all leave the block where it is or split it.
    struct Case {
        bool given;
        int target, direction, lower, rows, current, count, rule;
    } cases[] = {
        {false, 0, 0, 1, 10, 3, 2, 1}, {true, -1, 0, 1, 10, 3, 2, 1},
        {true, 0, 0, 1, 10, 3, 2, 2},  {true, 1, 1, 1, 10, 3, 2, 2},  {true, 1, 0, 1, 10, 5, 1, 0},
        {true, 11, 0, 1, 10, 3, 2, 3}, {true, 2, 0, 1, 10, 3, 2, 4},  {true, 4, 0, 1, 10, 3, 2, 4},
        {true, 5, 0, 1, 10, 3, 2, 0},  {true, 5, 1, 1, 10, 3, 2, 4},  {true, 6, 1, 1, 10, 3, 2, 0},
        {true, 2, 1, 1, 10, 3, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GRID_CheckMoveTarget(c.given, c.target, c.direction, c.lower, c.rows, c.current, c.count), c.rule)
            << c.target << " dir " << c.direction;
}

TEST(RowDialogs, CancelledDialogEditsNothing)
{
    DriverScope driver;
    RecordingGrid grid;
    // With no answers DriveDialog opens the dialog and ends it with 0, without ever pressing OK.
    g_answers.clear();
    GRID_DeleteRowsDialog(&grid, ItemOfRow(2));
    // Item ID 0 stands for no row, which GRID_RowOfItemId reports as 0.
    GRID_InsertRowsDialog(&grid, 0);
    EXPECT_TRUE(grid.calls.empty());
    EXPECT_EQ(GRID_RowOfItemId(0), 0);
    EXPECT_EQ(GRID_RowOfItemId(ItemOfRow(7)), 7);
}

TEST(ChoiceDialog, ButtonsGiveValuesSkippingSeparators)
{
    GRID_CHOICE_DIALOG_CLASS dlg;
    GRID_BuildChoiceDialog(&dlg, NULL, "選択", {"A", "", "長い選択肢の説明\n二行目"});
    // Separators take a place in entries but no value: they hold -1, and the choices around them
    // are numbered 0 and 1 without a gap.
    ASSERT_EQ(dlg.entries.size(), 3u);
    EXPECT_EQ(dlg.entries[0].value, 0);
    EXPECT_EQ(dlg.entries[1].value, -1);
    EXPECT_EQ(dlg.entries[2].value, 1);
    HWND w = DLG_CreateModeless(&dlg);
    ASSERT_TRUE(w);
    HWND a = GetDlgItem(w, GRID_CHOICE_DIALOG_CLASS::kFirstButton);
    // Button IDs follow the entry index, not the value. The second choice therefore has ID
    // kFirstButton + 2 although its value is 1.
    HWND b = GetDlgItem(w, GRID_CHOICE_DIALOG_CLASS::kFirstButton + 2);
    HWND back = GetDlgItem(w, GRID_CHOICE_DIALOG_CLASS::kBackButton);
    ASSERT_TRUE(a && b && back);
    EXPECT_EQ(GetDlgItem(w, GRID_CHOICE_DIALOG_CLASS::kFirstButton + 1), (HWND)NULL) << "a separator has no button";
    RECT ra, rb, rk;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    GetWindowRect(back, &rk);
    // Even a caption of one letter gets a button at least 50 pixels wide.
    EXPECT_GE(ra.right - ra.left, 50);
    EXPECT_GT(rb.bottom - rb.top, ra.bottom - ra.top) << "two lines make a taller button";
    EXPECT_GE(rb.top - ra.bottom, 8) << "the separator leaves space";
    EXPECT_EQ(rk.right - rk.left, 50);
    char text[32] = {};
    GetWindowTextA(back, text, sizeof text);
    EXPECT_STREQ(text, "戻  る");
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(GRID_CHOICE_DIALOG_CLASS::kFirstButton + 2, BN_CLICKED), (LPARAM)b);
    EXPECT_FALSE(IsWindow(w)) << "a modeless choice ends by itself";
    // The click came from entry 2, but the dialog must report the value of that entry, which is 1.
    EXPECT_EQ(dlg.chosen, 1);
    EXPECT_EQ(dlg.result, 1);
}

TEST(NumberLabels, DistanceTextHeightAndDirection)
{
    GLIB_Init();
    // In the first and fourth cases the divisors 9 and 6 are the lengths of the texts, so a longer
    // number gets lower characters: 2 * 10 * 0.6 / 6 = 2 for "12.500". The alignment is 36 only
    // where the second point lies to the left of the first; vertical and coinciding points keep
    // 33.
    struct Case {
        double x1, y1, x2, y2;
        const char* text;
        double height;
        int alignment;
    } cases[] = {
        {0, 0, 1234.5, 0, "1,234.500", (1 + 1) * 1000 * 0.6 / 9, 33},
        {0, 0, 3, 0, "3.000", 3 * 0.12, 33},
        {7, 0, 0, 0, "7.000", 0.6, 36},
        {0, 0, 0, 12.5, "12.500", (1 + 1) * 10 * 0.6 / 6, 33},
        {5, 5, 5, 5, "0.000", 0.0, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[64];
        // The starting values are ones that the checks reject, so a height, width or alignment
        // left unwritten makes the case fail.
        double h = -1, w = -1, bearing = 9;
        int alignment = 0;
        GRID_FormatDistanceAndBearing(out, sizeof out, c.x1, c.y1, c.x2, c.y2, &h, &w, &bearing, &alignment);
        EXPECT_STREQ(out, c.text);
        EXPECT_NEAR(h, c.height, 1e-9);
        EXPECT_EQ(alignment, c.alignment);
        EXPECT_GE(w, 0.0);
    }
    char out[64];
    double h, w, bearing;
    int alignment;
    GRID_FormatDistanceAndBearing(out, sizeof out, 10, 0, 0, 10, &h, &w, &bearing, &alignment);
    // The second point lies up and to the left. Measured from there to the first point, the step
    // is (10, -10), which gives minus 45 degrees, so the label doesn't stand upside down.
    EXPECT_NEAR(bearing, atan2(-10.0, 10.0), 1e-12) << "leftwards: measured from the second point";
    EXPECT_GT(w, 0.0);
}
