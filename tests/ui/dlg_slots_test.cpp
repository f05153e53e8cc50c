// Every notification reaches the virtual operation of its slot.
#include "tests/ui/dlg_fixture.h"

namespace {

// Records the number of each slot that is called, in order, so a test can compare the whole
// sequence. The notification overrides do not call the base class, so what else changes in the
// dialog is done outside them.
class SlotDialog : public DLG_BASE_CLASS {
public:
    std::vector<int> slots;
    int handleActivate = 0;
// Overrides one virtual operation to do nothing but append its slot number.
#define SLOT(n, decl) \
    void decl override { slots.push_back(n); }
    SLOT(18, OnEditSetFocus(int))
    SLOT(19, OnEditKillFocus(int))
    SLOT(20, OnEditChange(int))
    SLOT(21, OnEditUpdate(int))
    SLOT(22, OnEditErrSpace(int))
    SLOT(23, OnEditMaxText(int))
    SLOT(24, OnEditHScroll(int))
    SLOT(25, OnEditVScroll(int))
    SLOT(26, OnButtonClicked(int))
    SLOT(27, OnButtonDisable(int))
    SLOT(28, OnButtonDoubleClicked(int))
    SLOT(29, OnButtonHilite(int))
    SLOT(30, OnButtonPaint(int))
    SLOT(31, OnButtonUnhilite(int))
    SLOT(32, OnButtonSetFocus(int))
    SLOT(33, OnButtonKillFocus(int))
    SLOT(34, OnComboCloseUp(int))
    SLOT(35, OnComboDblClk(int))
    SLOT(36, OnComboDropDown(int))
    SLOT(37, OnComboEditChange(int))
    SLOT(38, OnComboEditUpdate(int))
    SLOT(39, OnComboErrSpace(int))
    SLOT(40, OnComboKillFocus(int))
    SLOT(41, OnComboSelChange(int))
    SLOT(42, OnComboSelEndCancel(int))
    SLOT(43, OnComboSelEndOk(int))
    SLOT(44, OnComboSetFocus(int))
    SLOT(45, OnListDblClk(int))
    SLOT(46, OnListErrSpace(int))
    SLOT(47, OnListKillFocus(int))
    SLOT(48, OnListSelCancel(int))
    SLOT(49, OnListSelChange(int))
    SLOT(50, OnListSetFocus(int))
    SLOT(51, OnStaticClicked(int))
    SLOT(52, OnStaticDblClk(int))
    SLOT(53, OnStaticEnable(int))
    SLOT(54, OnStaticDisable(int))
    SLOT(60, OnDrawCombo(HWND, DRAWITEMSTRUCT*))
    SLOT(61, OnDrawStatic(HWND, DRAWITEMSTRUCT*))
    SLOT(62, OnDrawListView(HWND, DRAWITEMSTRUCT*))
    SLOT(63, OnMeasureCombo(HWND, MEASUREITEMSTRUCT*))
    SLOT(64, OnMeasureListView(HWND, MEASUREITEMSTRUCT*))
#undef SLOT
    void OnCommandDone(int, int, HWND) override { slots.push_back(3); }
    // Returns a stock brush, which is shared by the system and needs no deletion, so the test can
    // compare the handle directly.
    HBRUSH OnCtlColorDefault(int, HWND) override
    {
        slots.push_back(59);
        return (HBRUSH)GetStockObject(GRAY_BRUSH);
    }
    int OnMouseActivate(WPARAM, int, int) override
    {
        slots.push_back(5);
        // 0 leaves the activation to default handling; a test sets 1 to claim it.
        return handleActivate;
    }
    // Creates one control for each class of notification. The ids 10 to 14 are the ones the
    // notification cases refer to, so the two must change together. The static control has
    // SS_NOTIFY, the style under which such a control reports clicks to its parent.
    int OnInitControls() override
    {
        const DWORD child = WS_CHILD;
        DLG_CreateControls(this, 10, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, child, 0, 0, 40, 12);
        DLG_CreateControls(this, 11, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, child, 0, 14, 40, 12);
        DLG_CreateControls(this, 12, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0, child | CBS_DROPDOWNLIST, 0, 28, 40, 12);
        DLG_CreateControls(this, 13, DLG_TYPE_U8, DLG_CLASS_LISTBOX, 0, child, 0, 42, 40, 30);
        DLG_CreateControls(this, 14, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, child | SS_NOTIFY, 50, 0, 40, 12);
        return 0;
    }
};

// One expected route: the notification code from the control with this id must reach this slot.
struct NotifyCase {
    int id;
    int code;
    int slot;
};

class DlgSlots : public ::testing::TestWithParam<NotifyCase> {};

}  // namespace

// The exact sequence is compared, so a second slot, a missing call or slot 3 running too early
// fails the case.
TEST_P(DlgSlots, NotificationCallsItsSlotThenSlotThree)
{
    const NotifyCase c = GetParam();
    SlotDialog dlg;
    BuildTestTemplate(&dlg);
    ASSERT_NE(DLG_CreateModeless(&dlg), (HWND)NULL);
    dlg.slots.clear();  // the creation's own focus notifications
    // Cleared so that a focus change during creation cannot satisfy the check for slot 18 below.
    dlg.focusedEdit = 0;
    Notify(&dlg, c.id, c.code);
    EXPECT_EQ(dlg.slots, (std::vector<int>{c.slot, 3}));
    // The override for slot 18 does not touch focusedEdit, so the value must be set by the
    // dialog's own handling of the notification.
    if (c.slot == 18)
        EXPECT_EQ(dlg.focusedEdit, (UINT)c.id);
    DLG_End(&dlg, 0);
}

// Covers slots 18 to 54, one case each. The same code means different things for different
// classes: BN_PAINT, CBN_SELCHANGE, LBN_SELCHANGE and STN_DBLCLK are all 1 but belong to slots 30,
// 41, 49 and 52, so the code alone cannot choose the slot. The two ERRSPACE codes are negative and
// are cut to a WORD, because a notification code travels in the high 16 bits of wParam; -1 becomes
// 0xFFFF.
INSTANTIATE_TEST_SUITE_P(
    Codes, DlgSlots,
    ::testing::Values(NotifyCase{10, EN_SETFOCUS, 18}, NotifyCase{10, EN_KILLFOCUS, 19}, NotifyCase{10, EN_CHANGE, 20},
                      NotifyCase{10, EN_UPDATE, 21}, NotifyCase{10, EN_ERRSPACE, 22}, NotifyCase{10, EN_MAXTEXT, 23},
                      NotifyCase{10, EN_HSCROLL, 24}, NotifyCase{10, EN_VSCROLL, 25}, NotifyCase{11, BN_CLICKED, 26},
                      NotifyCase{11, BN_DISABLE, 27}, NotifyCase{11, BN_DOUBLECLICKED, 28}, NotifyCase{11, BN_HILITE, 29},
                      NotifyCase{11, BN_PAINT, 30}, NotifyCase{11, BN_UNHILITE, 31}, NotifyCase{11, BN_SETFOCUS, 32},
                      NotifyCase{11, BN_KILLFOCUS, 33}, NotifyCase{12, CBN_CLOSEUP, 34}, NotifyCase{12, CBN_DBLCLK, 35},
                      NotifyCase{12, CBN_DROPDOWN, 36}, NotifyCase{12, CBN_EDITCHANGE, 37},
                      NotifyCase{12, CBN_EDITUPDATE, 38}, NotifyCase{12, (WORD)CBN_ERRSPACE, 39},
                      NotifyCase{12, CBN_KILLFOCUS, 40}, NotifyCase{12, CBN_SELCHANGE, 41},
                      NotifyCase{12, CBN_SELENDCANCEL, 42}, NotifyCase{12, CBN_SELENDOK, 43},
                      NotifyCase{12, CBN_SETFOCUS, 44}, NotifyCase{13, LBN_DBLCLK, 45}, NotifyCase{13, (WORD)LBN_ERRSPACE, 46},
                      NotifyCase{13, LBN_KILLFOCUS, 47}, NotifyCase{13, LBN_SELCANCEL, 48}, NotifyCase{13, LBN_SELCHANGE, 49},
                      NotifyCase{13, LBN_SETFOCUS, 50}, NotifyCase{14, STN_CLICKED, 51}, NotifyCase{14, STN_DBLCLK, 52},
                      NotifyCase{14, STN_ENABLE, 53}, NotifyCase{14, STN_DISABLE, 54}));

// Sends the messages that are not WM_COMMAND notifications. No slot 3 is expected after any of
// them, unlike in the cases above.
TEST(DlgSlotsOther, DrawMeasureColourAndActivationRouting)
{
    SlotDialog dlg;
    BuildTestTemplate(&dlg);
    ASSERT_NE(DLG_CreateModeless(&dlg), (HWND)NULL);
    dlg.slots.clear();
    // Everything but the control type stays zero, so CtlType alone has to decide the slot.
    // ODT_BUTTON here and ODT_LISTBOX below stand for types without one.
    DRAWITEMSTRUCT draw = {};
    for (UINT type : {(UINT)ODT_COMBOBOX, (UINT)ODT_STATIC, (UINT)ODT_LISTVIEW, (UINT)ODT_BUTTON}) {
        draw.CtlType = type;
        SendMessageA(dlg.window, WM_DRAWITEM, 0, (LPARAM)&draw);
    }
    MEASUREITEMSTRUCT measure = {};
    for (UINT type : {(UINT)ODT_COMBOBOX, (UINT)ODT_LISTVIEW, (UINT)ODT_LISTBOX}) {
        measure.CtlType = type;
        SendMessageA(dlg.window, WM_MEASUREITEM, 0, (LPARAM)&measure);
    }
    EXPECT_EQ(dlg.slots, (std::vector<int>{60, 61, 62, 63, 64})) << "other control types reach no slot";
    dlg.slots.clear();
    HDC dc = GetDC(dlg.window);
    // A dialog procedure's answer to a colour message is passed on as the result of SendMessageA,
    // so the brush from the override can be checked here.
    EXPECT_EQ(SendMessageA(dlg.window, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)GetDlgItem(dlg.window, 10)),
              (LRESULT)GetStockObject(GRAY_BRUSH));
    ReleaseDC(dlg.window, dc);
    EXPECT_EQ(dlg.slots, (std::vector<int>{59}));
    dlg.slots.clear();
    // A handled activation is answered 0 by the procedure itself.
    dlg.handleActivate = 1;
    // Called directly, because SendMessageA would go through the dialog manager, which applies its
    // own default handling when the procedure returns 0.
    EXPECT_EQ(DLG_DialogProc(dlg.window, WM_MOUSEACTIVATE, 0, 0), 0);
    EXPECT_EQ(dlg.slots, (std::vector<int>{5}));
    DLG_End(&dlg, 0);
}
