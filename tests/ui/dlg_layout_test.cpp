/*
 * Exercises dialogs that describe their controls in rows and are then measured, created and bound
 * to variables. A test supplies the description as a lambda, opens the dialog modeless, modal or
 * in the graphics loop, and compares the measured fields and the real child windows with positions
 * worked out by hand in dialog units. The description must return 0 before controls exist; the
 * after-bind step then runs on the finished controls. The DlgLayout fixture replaces the shared
 * DLG_GraphicsHooks for the length of a test and expects no dialog to be left open, so a test ends
 * what it opened.
 */
#include "tests/ui/dlg_fixture.h"
#include "support/fake_msgbox.h"
#include "ui/ui_hooks.h"
#include "ui/dlg_layout.h"

namespace {

// Forwards two virtual steps to replaceable lambdas, so a test can change the rows or the outcome
// without a class of its own. An unset lambda counts as the result 0.
class TestLayout : public DLG_LAYOUT_CLASS {
public:
    std::function<int(TestLayout*)> describe;
    std::function<int(TestLayout*, int)> bound;
    int describeCount = 0;
    int boundCount = 0;
    int DescribeRows() override
    {
        // Counted before the callback runs, so a description that refuses still counts as a call.
        ++describeCount;
        return describe ? describe(this) : 0;
    }
    int OnControlsBound(int rows) override
    {
        ++boundCount;
        return bound ? bound(this, rows) : 0;
    }
};

const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, (int)(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON)};
const DLG_CONTROL_KIND kIntEdit = {DLG_TYPE_I32, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE, (int)(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL)};

// Gives the pixel rectangle for a position and size in dialog units. MapDialogRect converts edges,
// not sizes, so the far corner is passed as x + w and y + h. It scales by the dialog's own font,
// so the expected values follow the font in use.
RECT DialogUnits(HWND dialog, int x, int y, int w, int h)
{
    RECT r = {x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    return r;
}

// Gives a child's window rectangle in client pixels of the dialog, ready to compare with
// DialogUnits. The RECT is passed as two POINTs, its top left and bottom right corners; NULL as
// the source means screen coordinates.
RECT ChildRect(HWND dialog, UINT id)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, (int)id), &r);
    MapWindowPoints(NULL, dialog, (POINT*)&r, 2);
    return r;
}

// The kit alone: a dialog run inside the graphics loop waits in a plain message loop.
class DlgLayout : public ::testing::Test {
protected:
    // Copied while the fixture is constructed, before SetUp overwrites the shared hooks.
    DLG_GRAPHICS_HOOKS savedHooks = DLG_GraphicsHooks;
    void SetUp() override { DLG_GraphicsHooks = DLG_NullGraphicsHooks; }
    void TearDown() override
    {
        // Checked before DLG_CloseAll, which would hide a dialog the test forgot to end. The hooks
        // go back last, so closing and pumping still run under the null hooks.
        EXPECT_EQ(DLG_GetOpenCount(), 0);
        DLG_CloseAll();
        Pump();
        DLG_GraphicsHooks = savedHooks;
    }
};

}  // namespace

// An id holds the row above nine bits of place, with 0x10000000 marking it as packed: row 3, place
// 5 is 3 * 512 + 5 = 0x605 plus the mark. A plain id such as 1234 lacks the mark and gives -1 for
// both parts. The largest pair, row 0x7FFFF and place 511, fills the 28 bits below the mark
// without touching it.
TEST(DlgPackedId, RowAndPlaceRoundTrip)
{
    EXPECT_EQ(DLG_PackId(3, 5), 0x10000605u);
    EXPECT_EQ(DLG_IdRow(0x10000605u), 3);
    EXPECT_EQ(DLG_IdPlace(0x10000605u), 5);
    EXPECT_EQ(DLG_IdPlace(1234), -1);
    EXPECT_EQ(DLG_IdRow(1234), -1);
    EXPECT_EQ(DLG_IdPlace(DLG_PackId(0x7FFFF, 511)), 511);
    EXPECT_EQ(DLG_IdRow(DLG_PackId(0x7FFFF, 511)), 0x7FFFF);
}

// Follows one dialog from description through measuring and binding to validation. A height of -1
// takes the height of the row: 14 by default, 16 for the row started with 16.
TEST_F(DlgLayout, RowsArePlacedMeasuredAndBound)
{
    TestLayout dlg;
    int count = 42;
    unsigned char flag = 1;
    UINT editId = 0, checkId = 0, okId = 0, cancelId = 0;
    dlg.describe = [&](TestLayout* d) {
        DLG_CONTROL_ROW* row = DLG_StartRow(d);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE, "点数", 30, -1, 4);
        editId = DLG_AddControl(row, &count, nullptr, kIntEdit, 50, -1, -1);
        row = DLG_StartRow(d);
        checkId = DLG_AddCheckBox(row, &flag, DLG_TYPE_U8, "表示", -1, -1, -1);
        row = DLG_StartRow(d, 16);
        okId = DLG_AddControl(row, nullptr, "OK", kButton, 40, -1, 6);
        cancelId = DLG_AddControl(row, nullptr, "ｷｬﾝｾﾙ", kButton, 40, -1, -1);
        return 0;
    };
    HWND w = DLG_CreateLayoutModeless(&dlg, "設定", NULL, 9);
    ASSERT_NE(w, (HWND)NULL);
    EXPECT_EQ(dlg.describeCount, 1) << "described once, in the measuring pass";
    EXPECT_EQ(dlg.boundCount, 1);
    EXPECT_EQ(editId, DLG_PackId(0, 1));
    EXPECT_EQ(checkId, DLG_PackId(1, 0));
    EXPECT_EQ(cancelId, DLG_PackId(2, 1));
    // Content: as wide as the widest row (8 + 40 + 6 + 40 + 8); rows at 8, 26 and 44, the last
    // 16 high, then the margin.
    EXPECT_EQ(dlg.width, 102);
    EXPECT_EQ(dlg.height, 8 + 14 + 4 + 14 + 4 + 16 + 8);
    RECT client;
    GetClientRect(w, &client);
    RECT expected = DialogUnits(w, 0, 0, dlg.width, dlg.height);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    // The edit starts after the margin, the label and its gap: 8 + 30 + 4 = 42.
    RECT edit = ChildRect(w, editId), editDu = DialogUnits(w, 42, 8, 50, 14);
    EXPECT_EQ(edit.left, editDu.left);
    EXPECT_EQ(edit.top, editDu.top);
    RECT cancel = ChildRect(w, cancelId), cancelDu = DialogUnits(w, 8 + 40 + 6, 44, 40, 16);
    EXPECT_EQ(cancel.left, cancelDu.left);
    EXPECT_EQ(cancel.bottom - cancel.top, cancelDu.bottom - cancelDu.top);
    // A check box measured as its caption + 11.
    EXPECT_EQ(dlg.rows[1].controls[0].width, DLG_GetTextWidth(&dlg, "表示") + 11);
    char text[64];
    GetDlgItemTextA(w, editId, text, sizeof text);
    EXPECT_STREQ(text, "42");
    GetDlgItemTextA(w, DLG_PackId(0, 0), text, sizeof text);
    EXPECT_STREQ(text, "点数");
    GetDlgItemTextA(w, okId, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    EXPECT_EQ(SendDlgItemMessageA(w, checkId, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Text that is not a number is refused with 2 and leaves the bound variable as it was. The
    // fake boxes are in place before the report, so that no real message box waits for an answer.
    SetDlgItemTextA(w, editId, "x");
    FakeMessageBoxes boxes;
    EXPECT_EQ(DLG_ValidateAndReport(&dlg), 2);
    EXPECT_EQ(count, 42);
    // Valid input is written back for the edit and the check box in one validation.
    SetDlgItemTextA(w, editId, "-7");
    SendDlgItemMessageA(w, checkId, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(DLG_ValidateItems(&dlg), 0);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(flag, 0);
    DLG_End(&dlg, 0);
}

// The label row sets the content width: 8 + 184 + 8 = 200. The distributed row has 200 - 40 - 60 =
// 100 units left for three gaps, before, between and after its buttons, and integer division makes
// each 33. A starts at 33 and B at 33 + 40 + 33 = 106; the usual margin of 8 is not added.
TEST_F(DlgLayout, DistributedRowSpreadsItsControlsWithEqualGaps)
{
    TestLayout dlg;
    dlg.describe = [](TestLayout* d) {
        DLG_CONTROL_ROW* row = DLG_StartRow(d);
        DLG_AddStaticText(row, WS_CHILD, "幅", 184, -1, -1);
        row = DLG_StartRow(d);
        row->distribute = 1;
        DLG_AddControl(row, nullptr, "A", kButton, 40, -1, -1);
        DLG_AddControl(row, nullptr, "B", kButton, 60, -1, -1);
        return 0;
    };
    ASSERT_NE(DLG_CreateLayoutModeless(&dlg, "", NULL, 9), (HWND)NULL);
    EXPECT_EQ(dlg.width, 200);
    EXPECT_EQ(dlg.rows[1].controls[0].x, 33);
    EXPECT_EQ(dlg.rows[1].controls[1].x, 106);
    // Only the left edge is compared, so the y of 0 has no effect.
    RECT b = ChildRect(dlg.window, DLG_PackId(1, 1)), du = DialogUnits(dlg.window, 106, 0, 60, 14);
    EXPECT_EQ(b.left, du.left);
    DLG_End(&dlg, 0);
}

// A nonzero result from the description stops the dialog before any control exists. The three ways
// of running report it differently: the modal call returns 0, the modeless one NULL and the
// graphics loop -1, so callers cannot share one failure check.
TEST_F(DlgLayout, RefusedDescriptionIsNeverShown)
{
    TestLayout dlg;
    dlg.describe = [](TestLayout* d) {
        DLG_AddControl(DLG_StartRow(d), nullptr, "A", kButton, 40, -1, -1);
        return 1;
    };
    EXPECT_EQ(DLG_RunLayoutModal(&dlg, "拒否", NULL), 0);
    EXPECT_EQ(dlg.describeCount, 1);
    EXPECT_EQ(dlg.boundCount, 0) << "no control was created";
    EXPECT_EQ(DLG_CreateLayoutModeless(&dlg, "拒否", NULL, 9), (HWND)NULL);
    EXPECT_EQ(DLG_RunLayoutInGraphicsLoop(&dlg, "拒否", NULL, 9), -1);
}

// Thirty rows of 14 with gaps of 4 need 8 + 30 * 14 + 29 * 4 + 8 = 552 units, far above the
// maximum of 100, so the height is cut to 100 and a vertical scroll bar appears. Scrolling counts
// in rows: positions run from 0 to 29, and one row is 14 + 4 = 18 units.
TEST_F(DlgLayout, ContentTallerThanTheMaximumScrolls)
{
    TestLayout dlg;
    // The edits are bound to these elements by address, so the array has to outlive the dialog.
    int values[30] = {};
    dlg.describe = [&](TestLayout* d) {
        d->maxHeight = 100;
        for (int i = 0; i < 30; ++i)
            DLG_AddControl(DLG_StartRow(d), &values[i], nullptr, kIntEdit, 60, -1, -1);
        return 0;
    };
    HWND w = DLG_CreateLayoutModeless(&dlg, "多行", NULL, 9);
    ASSERT_NE(w, (HWND)NULL);
    EXPECT_EQ(dlg.height, 100);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    // The system gives the scroll bar's width in pixels; it is converted because the content width
    // grows by it in dialog units.
    const int scrollBarDu = GetSystemMetrics(SM_CXVSCROLL) * dlg.unitScale / dlg.unitX;
    EXPECT_EQ(dlg.width, 8 + 60 + 8 + scrollBarDu);
    EXPECT_EQ(dlg.rowCount, 30);
    EXPECT_EQ(dlg.rowStep, 18);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(dlg.page, (client.bottom + 1) / (18 * dlg.unitY / dlg.unitScale));
    SCROLLINFO si = {sizeof si, SIF_ALL};
    GetScrollInfo(w, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ((int)si.nPage, dlg.page);
    // Row 10 can be found again by its packed id, which stays the same while its window moves.
    const RECT before = ChildRect(w, DLG_PackId(10, 0));
    SendMessageA(w, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(dlg.position, dlg.page);
    const RECT after = ChildRect(w, DLG_PackId(10, 0));
    EXPECT_EQ(before.top - after.top, dlg.page * 18 * dlg.unitY / dlg.unitScale) << "controls moved up by the rows";
    DLG_End(&dlg, 0);
}

// Covers both outcomes of the after-bind step: 0 lets the dialog run until it is ended, and 1 ends
// it with -1.
TEST_F(DlgLayout, AfterBindResultDecidesTheLayoutAndGraphicsLoopRunReturnsTheEnd)
{
    TestLayout dlg;
    dlg.describe = [](TestLayout* d) {
        DLG_AddControl(DLG_StartRow(d), nullptr, "A", kButton, 40, -1, -1);
        return 0;
    };
    dlg.bound = [](TestLayout* d, int rows) {
        EXPECT_EQ(rows, 1);
        // Posted rather than sent, so the message waits in the queue until the loop runs and ends
        // the dialog. The result travels in wParam and comes back as the return value -100.
        PostMessageA(d->window, DLG_END_MESSAGE, (WPARAM)-100, DLG_END_MESSAGE);
        return 0;
    };
    EXPECT_EQ(DLG_RunLayoutInGraphicsLoop(&dlg, "選択", NULL, 9), -100);
    dlg.bound = [](TestLayout*, int) { return 1; };
    EXPECT_EQ(DLG_RunLayoutModal(&dlg, "失敗", NULL), -1) << "a nonzero after-bind result ends the dialog";
}

TEST_F(DlgLayout, ComboAndListEntriesComeFromTheDescription)
{
    TestLayout dlg;
    unsigned char choice = 2;
    DLG_STRINGS kinds;
    kinds.Add("点群");
    kinds.Add("TIN");
    kinds.Add("断面");
    UINT comboId = 0, listId = 0;
    dlg.describe = [&](TestLayout* d) {
        DLG_CONTROL_ROW* row = DLG_StartRow(d);
        comboId = DLG_AddComboBox(row, &choice, &kinds, "種類", 80, -1);
        row = DLG_StartRow(d, 40);
        listId = DLG_AddControl(row, nullptr, nullptr,
                                DLG_CONTROL_KIND{DLG_TYPE_U8, DLG_CLASS_LISTBOX, 0, (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL)},
                                80, 48, -1);
        // The initial text of a list box is split at the line break, so this makes two entries.
        DLG_SetControlInitText(row, listId, "一\n二");
        return 0;
    };
    ASSERT_NE(DLG_CreateLayoutModeless(&dlg, "", NULL, 9), (HWND)NULL);
    EXPECT_EQ(comboId, DLG_PackId(0, 1)) << "the label comes first";
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, comboId, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, comboId, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, listId, LB_GETCOUNT, 0, 0), 2);
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification is delivered by hand; handling
    // it is what stores the new index 0 in choice.
    SendDlgItemMessageA(dlg.window, comboId, CB_SETCURSEL, 0, 0);
    Notify(&dlg, comboId, CBN_SELCHANGE);
    EXPECT_EQ(choice, 0);
    // The string list of a description is replaced through its packed id.
    DLG_STRINGS two;
    two.Add("甲");
    two.Add("乙");
    DLG_SetControlStringList(&dlg, comboId, &two);
    DLG_CONTROL_DESC* d = DLG_FindControlDesc(&dlg, comboId);
    ASSERT_NE(d, nullptr);
    // extraKind tells what extra points to, so it is checked ahead of the cast.
    EXPECT_EQ(d->extraKind, DLG_EXTRA_ENTRIES);
    EXPECT_EQ(((DLG_ENTRY_LIST*)d->extra)->GetSize(), 2);
    // A null list removes the entries. The pointer d fetched earlier sees this, so the description
    // is changed in place.
    DLG_SetControlStringList(&dlg, comboId, nullptr);
    EXPECT_EQ(d->extra, nullptr);
    DLG_End(&dlg, 0);
}

namespace {
// A dialog with a single bound edit, used as a row inside another one. The variable is a member,
// so it lives as long as the panel that binds it.
class ChildPanel : public DLG_LAYOUT_CLASS {
public:
    int value = 5;
    int DescribeRows() override
    {
        DLG_AddControl(DLG_StartRow(this), &value, nullptr, kIntEdit, 50, -1, -1);
        return 0;
    }
};
}  // namespace

// The panel's measured size, 66 by 30 with its own margins, becomes the size of its place in the
// parent. It starts at x 8 and y 8 + 14 + 4 = 26, below the button row.
TEST_F(DlgLayout, ChildDialogRowIsMeasuredAndCreatedInsideTheParent)
{
    ChildPanel panel;
    TestLayout dlg;
    dlg.describe = [&](TestLayout* d) {
        DLG_AddControl(DLG_StartRow(d), nullptr, "上", kButton, 40, -1, -1);
        DLG_AddRow(d, &panel, 0, 0, -1, -1);
        return 0;
    };
    HWND w = DLG_CreateLayoutModeless(&dlg, "親", NULL, 9);
    ASSERT_NE(w, (HWND)NULL);
    // The panel measured 8 + 50 + 8 by 8 + 14 + 8.
    EXPECT_EQ(dlg.rows[1].controls[0].width, 66);
    EXPECT_EQ(dlg.height, 8 + 14 + 4 + 30 + 8);
    ASSERT_NE(panel.window, (HWND)NULL);
    EXPECT_EQ(GetParent(panel.window), w);
    EXPECT_TRUE(GetWindowLongA(panel.window, GWL_STYLE) & WS_CHILD);
    RECT r, du = {8, 26, 0, 0};
    GetWindowRect(panel.window, &r);
    MapWindowPoints(NULL, w, (POINT*)&r, 2);
    MapDialogRect(w, &du);
    EXPECT_EQ(r.left, du.left);
    EXPECT_EQ(r.top, du.top);
    char text[16];
    GetDlgItemTextA(panel.window, DLG_PackId(0, 0), text, sizeof text);
    EXPECT_STREQ(text, "5");
    // Ending the parent takes the child window with it, and the child off the list.
    DLG_End(&dlg, 0);
    EXPECT_FALSE(IsWindow(panel.window));
    EXPECT_EQ(panel.destroyed, 1);
}

TEST_F(DlgLayout, ConstructorsForTemplatesAndResources)
{
    TestLayout dlg;
    DLG_STYLE_BLOCK block = {kTestStyle, 0, 0, 0, 0, 80, 40};
    int data = 0;
    DLG_ConstructTemplated(&dlg, &block, "表題", &data);
    EXPECT_EQ(dlg.fontSize, 9);
    EXPECT_EQ(dlg.reservedPointer, &data);
    ASSERT_NE(dlg.dlgTemplate, nullptr);
    // The template is read as 16-bit words: nine for the fixed header and one each for menu and
    // class, so the title starts at word 11. Two characters and the terminator take three more,
    // which puts the font size at word 14.
    EXPECT_EQ(((const WORD*)dlg.dlgTemplate)[11 + 3], 9) << "font size after the two-character title";

    TestDialog fromResource;
    DLG_ConstructResource(&fromResource, 4321, NULL);
    // MAKEINTRESOURCEA carries the number in the pointer value itself, so this compares pointers
    // and reads no string.
    EXPECT_EQ(fromResource.resourceName, MAKEINTRESOURCEA(4321));
    EXPECT_EQ(fromResource.dlgTemplate, nullptr);
    // This program has no such resource: the run fails and leaves nothing open.
    EXPECT_EQ(DLG_RunModal(&fromResource), -1);
    EXPECT_EQ(DLG_CreateModeless(&fromResource), (HWND)NULL);
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}
