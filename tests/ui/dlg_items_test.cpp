/*
 * Checks how dialog items move values between controls and bound variables. The DlgItems fixture
 * opens a modeless dialog with one edit control; a test binds a variable, which shows its value,
 * then changes the control and commits through a notification or DLG_ValidateItems. A refused
 * validation leaves the variable as it was and fills errorText and errorItem. Number cases run
 * from tables, with Store and Load converting between double and the type under test. The tests of
 * list splitting and control classes need no dialog.
 */
#include "tests/ui/dlg_fixture.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "seams/seams_dialogs.h"
#include <cfloat>
#include <climits>
#include <cstring>

namespace {

const UINT kEdit = 500;

// One modeless dialog with an edit control that each case binds anew.
class DlgItems : public ::testing::Test {
protected:
    TestDialog dlg;
    void SetUp() override
    {
        BuildTestTemplate(&dlg);
        // Set before DLG_CreateModeless, since the handler runs while the dialog is being created;
        // the edit control therefore exists by the time a test body starts.
        dlg.init = [](TestDialog* d) {
            DLG_CreateControls(d, kEdit, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                               0, 80, 12);
            return 0;
        };
        ASSERT_NE(DLG_CreateModeless(&dlg), (HWND)NULL);
    }
    void TearDown() override
    {
        // Ended while dlg is still alive; the count then shows that no dialog is left open for the
        // next test.
        DLG_End(&dlg, 0);
        EXPECT_EQ(DLG_GetOpenCount(), 0);
    }
    std::string Text(UINT id)
    {
        char buf[512] = "";
        GetDlgItemTextA(dlg.window, (int)id, buf, sizeof buf);
        return buf;
    }
};

// One buffer for all the numeric types. Its members start at the same address, so &var or raw can
// be passed as a pointer to whichever type is being bound.
union Value {
    signed char i8;
    unsigned char u8;
    short i16;
    unsigned short u16;
    int i32;
    unsigned u32;
    float f;
    double d;
    BYTE raw[8];
};

struct CommitCase {
    const char* name;
    int type;
    // With -1 a DOUBLE bound of 0.5 is printed as 0.500000; with 2 a FLOAT bound of 0 is printed
    // as 0.00.
    int decimals;
    // When false, null bounds are passed and the type's own range applies: 128 for I8 is refused
    // with -128 to 127 in the message.
    bool bounds;  // use the min/max below (given as doubles, stored in the type's width)
    // A bound equal to the type's limit counts as open, and the message leaves that side blank:
    // INT_MIN to 10 is printed with just the 10.
    double minimum, maximum;
    const char* typed;
    // 0 means stored, 1 empty or blank input, 2 not a number and 3 out of range. A long row of
    // nines for an I32 gives 3 and not 2, because the text is a number, only too large.
    int result;
    // For FLOAT this is the value after rounding to float: (double)1.01f, which is not the same
    // double as 1.01.
    double stored;  // when result is 0
    const char* error;  // when result is not 0
};

// v must lie within the range of the type, since converting an out-of-range double is undefined in
// C++.
void Store(int type, double v, Value* out)
{
    memset(out, 0, sizeof *out);
    switch (type) {
    case DLG_TYPE_I8: out->i8 = (signed char)v; break;
    case DLG_TYPE_U8: out->u8 = (unsigned char)v; break;
    case DLG_TYPE_I16: out->i16 = (short)v; break;
    case DLG_TYPE_U16: out->u16 = (unsigned short)v; break;
    case DLG_TYPE_I32: out->i32 = (int)v; break;
    case DLG_TYPE_U32: out->u32 = (unsigned)v; break;
    case DLG_TYPE_FLOAT: out->f = (float)v; break;
    case DLG_TYPE_DOUBLE: out->d = v; break;
    }
}

double Load(int type, const Value& v)
{
    switch (type) {
    case DLG_TYPE_I8: return v.i8;
    case DLG_TYPE_U8: return v.u8;
    case DLG_TYPE_I16: return v.i16;
    case DLG_TYPE_U16: return v.u16;
    case DLG_TYPE_I32: return v.i32;
    case DLG_TYPE_U32: return v.u32;
    case DLG_TYPE_FLOAT: return v.f;
    case DLG_TYPE_DOUBLE: return v.d;
    }
    return 0;
}

class DlgCommit : public DlgItems, public ::testing::WithParamInterface<CommitCase> {};

}  // namespace

TEST_P(DlgCommit, TypedTextIsCheckedAndStoredOrRefusedKeepingTheOldValue)
{
    const CommitCase c = GetParam();
    Value var, lo, hi;
    // 77 fits every type in the table and no accepted case stores it, so a changed variable can be
    // told from an unchanged one.
    Store(c.type, 77, &var);
    Store(c.type, c.minimum, &lo);
    Store(c.type, c.maximum, &hi);
    DLG_BindEdit(&dlg, c.type, kEdit, &var, c.decimals, c.bounds ? lo.raw : nullptr, c.bounds ? hi.raw : nullptr);
    SetDlgItemTextA(dlg.window, kEdit, c.typed);
    dlg.errorText.Empty();
    const int r = DLG_ValidateItems(&dlg);
    EXPECT_EQ(r, c.result);
    if (c.result == 0) {
        EXPECT_DOUBLE_EQ(Load(c.type, var), c.stored);
        EXPECT_STREQ((const char*)dlg.errorText, "");
    } else {
        EXPECT_DOUBLE_EQ(Load(c.type, var), 77) << "the variable keeps its old value";
        EXPECT_STREQ((const char*)dlg.errorText, c.error);
        EXPECT_EQ(dlg.errorItem, kEdit);
    }
}

// In the two FLOAT cases the upper bound is 1.005 with 2 decimals. As a float it lies slightly
// under 1.005, and rounding to nearest would give 1.00, yet the message prints 1.01: the upper
// bound is rounded up. So 1.01 is accepted although it exceeds 1.005, and 1.02 is refused. Text
// that C library number parsing can take, 0x10 and inf, still counts as no number here and gives
// 2.
INSTANTIATE_TEST_SUITE_P(
    Values, DlgCommit,
    ::testing::Values(
        CommitCase{"I8TooLarge", DLG_TYPE_I8, 0, false, 0, 0, "128", 3, 0, "入力データが範囲外です。 範囲( -128 ～ 127 )"},
        CommitCase{"I8Lowest", DLG_TYPE_I8, 0, false, 0, 0, "-128", 0, -128, ""},
        CommitCase{"BlanksAround", DLG_TYPE_I32, 0, false, 0, 0, "  12 ", 0, 12, ""},
        CommitCase{"TrailingLetter", DLG_TYPE_I32, 0, false, 0, 0, "12a", 2, 0, "入力データに誤りがあります。"},
        CommitCase{"Empty", DLG_TYPE_I32, 0, false, 0, 0, "", 1, 0, "データが入力されていません。"},
        CommitCase{"OnlyBlanks", DLG_TYPE_U16, 0, false, 0, 0, "   ", 1, 0, "データが入力されていません。"},
        CommitCase{"HexIsNoNumber", DLG_TYPE_I32, 0, false, 0, 0, "0x10", 2, 0, "入力データに誤りがあります。"},
        CommitCase{"U8Negative", DLG_TYPE_U8, 0, false, 0, 0, "-1", 3, 0, "入力データが範囲外です。 範囲( 0 ～ 255 )"},
        CommitCase{"I32Overflow", DLG_TYPE_I32, 0, true, 1, 10, "99999999999999999999", 3, 0,
                   "入力データが範囲外です。 範囲( 1 ～ 10 )"},
        CommitCase{"I32OpenBelow", DLG_TYPE_I32, 0, true, INT_MIN, 10, "11", 3, 0,
                   "入力データが範囲外です。 範囲( ～ 10 )"},
        CommitCase{"I32OpenAbove", DLG_TYPE_I32, 0, true, -5, INT_MAX, "-6", 3, 0,
                   "入力データが範囲外です。 範囲( -5 ～ )"},
        CommitCase{"U32OpenAbove", DLG_TYPE_U32, 0, true, 3, 4294967295.0, "2", 3, 0,
                   "入力データが範囲外です。 範囲( 3 ～ )"},
        CommitCase{"U32Largest", DLG_TYPE_U32, 0, false, 0, 0, "4294967295", 0, 4294967295.0, ""},
        CommitCase{"FloatBoundRoundedUp", DLG_TYPE_FLOAT, 2, true, 0, 1.005, "1.01", 0, (double)1.01f, ""},
        CommitCase{"FloatAboveRoundedBound", DLG_TYPE_FLOAT, 2, true, 0, 1.005, "1.02", 3, 0,
                   "入力データが範囲外です。 範囲( 0.00 ～ 1.01 )"},
        CommitCase{"DoubleExponent", DLG_TYPE_DOUBLE, -1, false, 0, 0, "-2.5e3", 0, -2500, ""},
        CommitCase{"DoubleInfinityRefused", DLG_TYPE_DOUBLE, -1, false, 0, 0, "inf", 2, 0, "入力データに誤りがあります。"},
        CommitCase{"DoubleOpenAboveSixDecimals", DLG_TYPE_DOUBLE, -1, true, 0.5, DBL_MAX, "0.25", 3, 0,
                   "入力データが範囲外です。 範囲( 0.500000 ～ )"},
        CommitCase{"DoubleOpenBelow", DLG_TYPE_DOUBLE, 1, true, -DBL_MAX, 2, "2.05", 3, 0,
                   "入力データが範囲外です。 範囲( ～ 2.0 )"},
        CommitCase{"DoubleNotAtAll", DLG_TYPE_DOUBLE, 2, false, 0, 0, "1..2", 2, 0, "入力データに誤りがあります。"}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

TEST_F(DlgItems, TextLimitsCountBytesOrCharacters)
{
    CString text = "元";
    DLG_BindTextEdit(&dlg, kEdit, &text, 4);
    EXPECT_EQ(Text(kEdit), "元");
    SetDlgItemTextA(dlg.window, kEdit, "全角字");
    // A positive limit counts bytes: three double-byte characters are 6 bytes, more than 4, so the
    // text is refused with 4 and the variable is untouched.
    EXPECT_EQ(DLG_ValidateItems(&dlg), 4);
    EXPECT_STREQ((const char*)dlg.errorText, "入力文字数が多すぎます。 最大文字数 4文字（全角は2文字とする）");
    EXPECT_STREQ((const char*)text, "元");
    // A negative limit counts characters: the same text is 3 of 4 and is stored, while the 5
    // characters typed next are refused.
    DLG_BindTextEdit(&dlg, kEdit, &text, -4);
    SetDlgItemTextA(dlg.window, kEdit, "全角字");
    EXPECT_EQ(DLG_ValidateItems(&dlg), 0);
    EXPECT_STREQ((const char*)text, "全角字");
    SetDlgItemTextA(dlg.window, kEdit, "全角字５個");
    EXPECT_EQ(DLG_ValidateItems(&dlg), 4);
    EXPECT_STREQ((const char*)dlg.errorText, "入力文字数が多すぎます。 最大文字数 4文字（全角は1文字とする）");
}

TEST_F(DlgItems, TextShownWithCrLfAndReadBackWithoutCarriageReturns)
{
    HWND multi = DLG_CreateControls(&dlg, 501, DLG_TYPE_TEXT, DLG_CLASS_EDIT, 0,
                                    WS_CHILD | ES_MULTILINE | ES_WANTRETURN, 0, 20, 80, 40);
    ASSERT_NE(multi, (HWND)NULL);
    CString text = "一行目\n二行目\r\n三行目";
    DLG_BindTextEdit(&dlg, 501, &text, 0);
    // The lone line feed gains a carriage return, since the edit control breaks lines at the pair,
    // and the existing pair is not doubled.
    EXPECT_EQ(Text(501), "一行目\r\n二行目\r\n三行目");
    CString back;
    DLG_GetItemText(&dlg, 501, &back);
    EXPECT_STREQ((const char*)back, "一行目\n二行目\n三行目");
}

struct ShowCase {
    int type;
    // -1 picks the type's default precision: one third is shown with 6 digits for FLOAT and 12 for
    // DOUBLE.
    int decimals;
    double value;
    const char* shown;
};

class DlgShow : public DlgItems, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(DlgShow, NumbersAreShownInTheFormatOfTheirType)
{
    const ShowCase c = GetParam();
    Value v;
    Store(c.type, c.value, &v);
    DLG_BindEdit(&dlg, c.type, kEdit, &v, c.decimals);
    EXPECT_EQ(Text(kEdit), c.shown);
}

// 4000000000 is above INT_MAX, so it would come out negative if formatted as signed. 2.5 lies
// exactly halfway between 2 and 3 and is shown as 2 at no decimals, the even neighbour.
INSTANTIATE_TEST_SUITE_P(Formats, DlgShow,
                         ::testing::Values(ShowCase{DLG_TYPE_I8, 0, -5, "-5"}, ShowCase{DLG_TYPE_U32, 0, 4000000000.0, "4000000000"},
                                           ShowCase{DLG_TYPE_FLOAT, -1, 1.0 / 3, "0.333333"},
                                           ShowCase{DLG_TYPE_DOUBLE, -1, 1.0 / 3, "0.333333333333"},
                                           ShowCase{DLG_TYPE_DOUBLE, 3, 2.5, "2.500"},
                                           ShowCase{DLG_TYPE_FLOAT, 0, 2.5f, "2"}));

TEST_F(DlgItems, KillFocusCommitsSilentlyAndConfirmationReportsTheFailure)
{
    int value = 5;
    int lo = 0, hi = 9;
    DLG_BindEdit(&dlg, DLG_TYPE_I32, kEdit, &value, 0, &lo, &hi);
    SetDlgItemTextA(dlg.window, kEdit, "7");
    Notify(&dlg, kEdit, EN_KILLFOCUS);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(dlg.calls.back(), "killfocus 500");
    // Made before the out-of-range input, so that Count covers the silent commit as well as the
    // report.
    FakeMessageBoxes boxes;
    SetDlgItemTextA(dlg.window, kEdit, "10");
    Notify(&dlg, kEdit, EN_KILLFOCUS);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(boxes.Count(), 0u) << "a commit on its trigger reports nothing";
    EXPECT_EQ(DLG_ValidateAndReport(&dlg), 3);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "入力データが範囲外です。 範囲( 0 ～ 9 )");
    EXPECT_EQ(value, 7);
    EXPECT_EQ(dlg.focusedEdit, kEdit) << "the failing control gets the focus";
}

TEST_F(DlgItems, FirstFailureInTableOrderIsTheOneReported)
{
    int a = 1, b = 2;
    DLG_CreateControls(&dlg, 502, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, WS_CHILD, 0, 20, 80, 12);
    DLG_BindEdit(&dlg, DLG_TYPE_I32, kEdit, &a, 0);
    DLG_BindEdit(&dlg, DLG_TYPE_I32, 502, &b, 0);
    // Both controls are wrong in different ways, empty giving 1 and x giving 2, so the result
    // tells which one was reported.
    SetDlgItemTextA(dlg.window, kEdit, "");
    SetDlgItemTextA(dlg.window, 502, "x");
    EXPECT_EQ(DLG_ValidateItems(&dlg), 1);
    EXPECT_EQ(dlg.errorItem, kEdit);
    EXPECT_STREQ((const char*)dlg.errorText, "データが入力されていません。");
    const UINT skip[] = {kEdit};
    EXPECT_EQ(DLG_ValidateItems(&dlg, skip, 1), 2);
    EXPECT_EQ(dlg.errorItem, 502u);
}

TEST_F(DlgItems, ComboAndListStoreTheValueOfTheChosenEntry)
{
    DLG_CreateControls(&dlg, 600, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0, WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 20,
                       80, 12);
    DLG_CreateControls(&dlg, 601, DLG_TYPE_I16, DLG_CLASS_LISTBOX, 0, WS_CHILD | LBS_NOTIFY, 0, 40, 80, 40);
    DLG_ENTRY_LIST list;
    // The values differ from the positions 0, 1 and 2, so a stored value can be told from a stored
    // index.
    list.Add(10, "十");
    list.Add(20, "二十");
    list.Add(30, "三十");
    unsigned char choice = 20;
    short listChoice = 99;
    DLG_BindComboBox(&dlg, DLG_TYPE_U8, 600, &choice, &list);
    DLG_BindListBox(&dlg, DLG_TYPE_I16, 601, &listChoice, &list);
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, 600, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, 601, LB_GETCURSEL, 0, 0), -1) << "no entry has the value 99";
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Position 2
    // has the value 30.
    SendDlgItemMessageA(dlg.window, 600, CB_SETCURSEL, 2, 0);
    Notify(&dlg, 600, CBN_SELCHANGE);
    EXPECT_EQ(choice, 30);
    EXPECT_EQ(dlg.calls.back(), "selchange 600");
    // The combo box passes, but the list box still has no selection because 99 matched nothing;
    // that is an error, and 99 stays.
    EXPECT_EQ(DLG_ValidateItems(&dlg), 4);
    EXPECT_STREQ((const char*)dlg.errorText, "項目が選択されていない。");
    EXPECT_EQ(dlg.errorItem, 601u);
    EXPECT_EQ(listChoice, 99);
    SendDlgItemMessageA(dlg.window, 601, LB_SETCURSEL, 0, 0);
    Notify(&dlg, 601, LBN_SELCHANGE);
    EXPECT_EQ(listChoice, 10);
    DLG_AddComboBoxEntry(&dlg, 600, "四十");
    // The new entry is at position 3 of a list that had three entries, so position and value are
    // both 3.
    SendDlgItemMessageA(dlg.window, 600, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(DLG_ValidateItems(&dlg), 0);
    EXPECT_EQ(choice, 3) << "an added entry takes the list length as its value";
    const char* text = "二十";
    DLG_SetItemValue(&dlg, DLG_TYPE_TEXT, 600, text);
    EXPECT_EQ(SendDlgItemMessageA(dlg.window, 600, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(DlgItems, ComboCreatedTwelveHighDropsTwentyTimesAndShowsTwelveClosed)
{
    HWND combo = DLG_CreateControls(&dlg, 610, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 20, 80, 12);
    ASSERT_NE(combo, (HWND)NULL);
    RECT twelve = {0, 0, 10, 12}, dropped = {0, 0, 10, 240};
    MapDialogRect(dlg.window, &twelve);
    MapDialogRect(dlg.window, &dropped);
    RECT closed;
    GetWindowRect(combo, &closed);
    // Wine keeps the selection field of a combo box that draws itself at the font's height, so the
    // closed window may stay a pixel taller than asked.
    EXPECT_NEAR(closed.bottom - closed.top, twelve.bottom, 1);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // The list is a window of its own and not part of the combo box's rectangle; GetComboBoxInfo
    // yields its handle, and needs cbSize set first.
    GetComboBoxInfo(combo, &info);
    RECT list;
    GetWindowRect(info.hwndList, &list);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_GT(list.bottom - list.top, twelve.bottom) << "the drop-down has the room of the 240-unit window";
}

TEST_F(DlgItems, RebindingAnIdReplacesTheItemAndDeletesItsBrush)
{
    HWND swatch = DLG_CreateControls(&dlg, 700, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | SS_NOTIFY, 0, 20, 20, 10);
    ASSERT_NE(swatch, (HWND)NULL);
    // Taken after the control is created and before either binding. The equal size afterwards
    // shows that a binding reuses the row for 700 and adds none.
    const size_t count = dlg.items.size();
    DLG_BindColorSwatch(&dlg, 700, nullptr, RGB(255, 0, 0), 0);
    HBRUSH first = dlg.items[DLG_FindItem(&dlg, 700)].brush;
    ASSERT_NE(first, (HBRUSH)NULL);
    DLG_BindColorSwatch(&dlg, 700, nullptr, RGB(0, 0, 255), 0);
    EXPECT_EQ(dlg.items.size(), count);
    EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is deleted";
    COLORREF color = 0;
    DLG_GetItemBrushColor(&dlg, 700, &color);
    EXPECT_EQ(color, RGB(0, 0, 255));
    // The control is drawn with the item's brush.
    HDC dc = GetDC(dlg.window);
    // Windows paints the control's background with the brush this message returns, so it must be
    // the item's current one and not the deleted first.
    EXPECT_EQ((HBRUSH)SendMessageA(dlg.window, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)swatch),
              dlg.items[DLG_FindItem(&dlg, 700)].brush);
    ReleaseDC(dlg.window, dc);
    DLG_SetItemColors(&dlg, 700, -1, 0);
    EXPECT_EQ(dlg.items[DLG_FindItem(&dlg, 700)].brush, (HBRUSH)NULL);
}

namespace {
COLORREF g_offered;
// rgbResult is the initial colour on entry and the chosen one on return, so the offer is saved
// before it is overwritten.
BOOL WINAPI ChooseGreen(LPCHOOSECOLORA cc)
{
    g_offered = cc->rgbResult;
    cc->rgbResult = RGB(0, 200, 0);
    return TRUE;
}
BOOL WINAPI ChooseNothing(LPCHOOSECOLORA) { return FALSE; }
}  // namespace

TEST_F(DlgItems, ClickOnASwatchOffersItsColourAndKeepsTheChoice)
{
    DLG_CreateControls(&dlg, 701, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | SS_NOTIFY, 0, 20, 20, 10);
    COLORREF color = RGB(10, 20, 30);
    DLG_BindColorSwatchVar(&dlg, 701, nullptr, &color);
    {
        SeamOverride<BOOL(WINAPI*)(LPCHOOSECOLORA)> seam(SEAM_ChooseColorA, &ChooseNothing);
        Notify(&dlg, 701, STN_CLICKED);
        EXPECT_EQ(color, RGB(10, 20, 30));
    }
    SeamOverride<BOOL(WINAPI*)(LPCHOOSECOLORA)> seam(SEAM_ChooseColorA, &ChooseGreen);
    Notify(&dlg, 701, STN_CLICKED);
    EXPECT_EQ(g_offered, RGB(10, 20, 30));
    EXPECT_EQ(color, RGB(0, 200, 0));
    COLORREF brush = 0;
    DLG_GetItemBrushColor(&dlg, 701, &brush);
    EXPECT_EQ(brush, RGB(0, 200, 0));
    COLORREF committed = 0;
    // For a static control the commit yields the colour and not its text; variable, brush and
    // commit have to agree.
    EXPECT_EQ(DLG_CommitItem(&dlg, 701, DLG_TYPE_TEXT, DLG_CLASS_STATIC, &committed), 0);
    EXPECT_EQ(committed, RGB(0, 200, 0));
}

TEST_F(DlgItems, TrackbarShowsAndCommitsItsPosition)
{
    DLG_CreateControls(&dlg, 800, DLG_TYPE_U8, DLG_CLASS_TRACKBAR, 0, WS_CHILD | WS_VISIBLE, 0, 20, 100, 16);
    unsigned char level = 100;
    DLG_BindTrackbar(&dlg, DLG_TYPE_U8, 800, &level);
    HWND bar = GetDlgItem(dlg.window, 800);
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 255);
    // TBM_SETPOS only moves the thumb. WM_HSCROLL with TB_ENDTRACK is what the control sends when
    // a movement ends, and it triggers the commit.
    SendMessageA(bar, TBM_SETPOS, TRUE, 200);
    SendMessageA(dlg.window, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)bar);
    EXPECT_EQ(level, 200);
}

TEST_F(DlgItems, DatePickerReadsKanjiAndSlashDatesAndCommitsThem)
{
    DLG_CreateControls(&dlg, 900, DLG_TYPE_TEXT, DLG_CLASS_DATE, 0, WS_CHILD | WS_VISIBLE, 0, 20, 100, 14);
    // DTS_TIMEFORMAT includes the DTS_UPDOWN bit, by which DLG_GetControlClass tells a time picker
    // from a date picker.
    DLG_CreateControls(&dlg, 901, DLG_TYPE_TEXT, DLG_CLASS_TIME, 0, WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, 0, 40, 100,
                       14);
    EXPECT_EQ(DLG_GetControlClassById(&dlg, 900), DLG_CLASS_DATE);
    EXPECT_EQ(DLG_GetControlClassById(&dlg, 901), DLG_CLASS_TIME);
    CString date = "2024年3月5日";
    DLG_BindDatePicker(&dlg, DLG_TYPE_TEXT, 900, &date);
    SYSTEMTIME st = {};
    SendDlgItemMessageA(dlg.window, 900, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    st.wDay = 9;
    SendDlgItemMessageA(dlg.window, 900, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
    NMHDR header = {GetDlgItem(dlg.window, 900), 900, (UINT)DTN_DATETIMECHANGE};
    SendMessageA(dlg.window, WM_NOTIFY, 900, (LPARAM)&header);
    // The commit writes slashes and no leading zeros even though the variable began in the kanji
    // form.
    EXPECT_STREQ((const char*)date, "2024/3/9");

    DLG_DATETIME record = {2000, 1, 1, 13, 45, 30};
    DLG_BindTimePicker(&dlg, DLG_TYPE_DATETIME, 901, &record);
    SendDlgItemMessageA(dlg.window, 901, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    // Zeroed so that the 13 expected below has to come from the control.
    record.hour = 0;
    EXPECT_EQ(DLG_CommitItem(&dlg, 901, DLG_TYPE_DATETIME, DLG_CLASS_TIME, &record), 0);
    EXPECT_EQ(record.hour, 13);
    EXPECT_EQ(record.second, 30);

    // An impossible date is not set.
    CString bad = "2024/2/31";
    SendDlgItemMessageA(dlg.window, 900, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
    DLG_BindDatePicker(&dlg, DLG_TYPE_TEXT, 900, &bad);
    SYSTEMTIME after = {};
    SendDlgItemMessageA(dlg.window, 900, DTM_GETSYSTEMTIME, 0, (LPARAM)&after);
    EXPECT_NE(after.wMonth * 100 + after.wDay, 231);
}

TEST(DlgEntries, SplitLinesNumbersTheLinesAndCutsOverlongOnesAtACharacter)
{
    // The caller owns the returned list and deletes it. The final line break adds no fourth, empty
    // entry.
    DLG_ENTRY_LIST* list = DLG_SplitLines("甲\n乙\r\n丙\n");
    ASSERT_EQ(list->GetSize(), 3);
    EXPECT_EQ(list->entries[1].value, 1);
    EXPECT_STREQ((const char*)list->entries[1].text, "乙");
    EXPECT_STREQ((const char*)list->entries[2].text, "丙");
    delete list;
    // The text is 1 + 150 * 2 = 301 bytes. The leading single byte makes each double-byte
    // character start at an odd offset, and the cut at 1 + 127 * 2 = 255 falls between two of
    // them.
    std::string longLine = "a";
    for (int i = 0; i < 150; ++i)
        longLine += "漢";
    list = DLG_SplitLines(longLine.c_str());
    ASSERT_EQ(list->GetSize(), 1);
    EXPECT_EQ(list->entries[0].text.GetLength(), 255) << "a + 127 double-byte characters";
    delete list;
    list = DLG_SplitLines("");
    // Empty text gives an empty list, not a null pointer and not one blank entry.
    EXPECT_EQ(list->GetSize(), 0);
    delete list;
}

TEST(DlgEntries, ControlClassesByWindowClassName)
{
    EXPECT_EQ(DLG_GetControlClass(NULL), DLG_CLASS_NONE);
    struct {
        const char* name;
        DWORD style;
        int code;
    } cases[] = {{"edit", 0, 0},         {"Button", 0, 1},    {"ListBox", 0, 2},
                 {"COMBOBOX", 0, 3},     {"static", 0, 4},    {"ScrollBar", 0, 5},
                 {"msctls_trackbar32", 0, 6}, {"msctls_progress32", 0, 7}, {"SysDateTimePick32", 0, 8},
                 {"SysDateTimePick32", DTS_UPDOWN, 9}, {"SysListView32", 0, 10}, {"SysTreeView32", 0, 11},
                 {"SysHeader32", 0, 12}};
    // The common control classes must be registered first, or CreateWindowExA returns NULL for
    // them. Date pickers need ICC_DATE_CLASSES.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    for (const auto& c : cases) {
        // WS_POPUP lets each control exist without a parent. Codes 8 and 9 share one class name
        // and differ only in DTS_UPDOWN, so the style has to reach the window.
        HWND w = CreateWindowExA(0, c.name, "", WS_POPUP | c.style, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        ASSERT_NE(w, (HWND)NULL) << c.name;
        EXPECT_EQ(DLG_GetControlClass(w), c.code) << c.name;
        DestroyWindow(w);
    }
}
