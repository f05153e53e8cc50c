/*
 * Tests a dialog kit with real windows, from the template in memory through modal, modeless and
 * graphics-loop runs to the end of the dialog. A test fills the callbacks of a TestDialog, builds
 * its template, opens it, sends or posts messages, and then reads the result and the recorded
 * calls. Sent messages act at once, while posted ones wait until a message loop or Pump runs.
 * Hooks, input slots and the open-dialog list are shared by the whole process, so the fixture or
 * the test that changes them puts them back.
 */
#include "tests/ui/dlg_fixture.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "support/seam_override.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "ui/dlg_input_slots.h"
#include "ui/ui_hooks.h"
#include "glib/glib_device.h"
#include <cstring>

namespace {

// Every test leaves the open-dialog list as it found it.
// The kit alone: a dialog run inside the graphics loop waits in a plain message loop unless a
// test joins it to a loop of its own.
class DlgBase : public ::testing::Test {
protected:
    // Copied when the fixture is constructed, which is before SetUp replaces the hooks.
    DLG_GRAPHICS_HOOKS savedHooks = DLG_GraphicsHooks;
    void SetUp() override { DLG_GraphicsHooks = DLG_NullGraphicsHooks; }
    void TearDown() override
    {
        // The count is checked before DLG_CloseAll, which would hide a dialog left open. Closing
        // the rest afterwards keeps one failed test from disturbing the next.
        EXPECT_EQ(DLG_GetOpenCount(), 0) << "dialogs left on the open-dialog list";
        DLG_CloseAll();
        Pump();
        DLG_GraphicsHooks = savedHooks;
    }
};

HWND OkButton(DLG_BASE_CLASS* dlg)
{
    return DLG_CreateControls(dlg, IDOK, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              10, 10, 40, 14);
}

}  // namespace

TEST(DlgTemplate, EmptyTitleAndDefaultFontLaidOutWordByWord)
{
    TestDialog dlg;
    DLG_STYLE_BLOCK block = {0x90C008C0, 0x12345678, 0, -3, 4, 300, 200};
    DLG_BuildTemplate(&dlg, &block, nullptr, nullptr, 0);
    ASSERT_NE(dlg.templateMemory, (HGLOBAL)NULL);
    // The fixed 28 bytes are the 18-byte header and five words: menu, class, title terminator,
    // font size and font terminator. With no title and eight characters of font name the block has
    // 2 * 8 + 28 = 44 bytes.
    EXPECT_EQ(GlobalSize(dlg.templateMemory), 2u * (0 + 8) + 28) << "eight characters of font name";
    const BYTE* p = (const BYTE*)dlg.dlgTemplate;
    EXPECT_EQ(memcmp(p, &block, 18), 0);
    const WORD* w = (const WORD*)(p + 18);
    EXPECT_EQ(w[0], 0) << "no menu";
    EXPECT_EQ(w[1], 0) << "standard class";
    EXPECT_EQ(w[2], 0) << "empty title is one 0 word";
    EXPECT_EQ(w[3], 9) << "size 9 when 0 is given";
    EXPECT_EQ(std::wstring((const wchar_t*)&w[4]), std::wstring(L"ＭＳ Ｐゴシック"));
    EXPECT_EQ(w[4 + 8], 0);
    EXPECT_EQ(dlg.fontSize, 9);
}

TEST(DlgTemplate, TitleAndFontConvertedFromShiftJis)
{
    TestDialog dlg;
    DLG_STYLE_BLOCK block = {0x90CA00C0, 0, 0, 2, 32, 400, 90};
    DLG_BuildTemplate(&dlg, &block, "出力ﾃｽﾄ", "ＭＳ ゴシック", 11);
    EXPECT_EQ(GlobalSize(dlg.templateMemory), 2u * (5 + 7) + 28);
    // Offset 22 skips the 18-byte header and the menu and class words. The title takes words 0 to
    // 4 and its terminator word 5, so the size is at word 6 and the font name starts at word 7.
    const WORD* w = (const WORD*)((const BYTE*)dlg.dlgTemplate + 22);
    EXPECT_EQ(std::wstring((const wchar_t*)w), std::wstring(L"出力ﾃｽﾄ"));
    EXPECT_EQ(w[6], 11);
    EXPECT_EQ(std::wstring((const wchar_t*)&w[7]), std::wstring(L"ＭＳ ゴシック"));
    EXPECT_EQ(dlg.fontSize, 11);
    // A rebuilt template replaces the block.
    DLG_BuildTemplate(&dlg, &block, "", nullptr, 9);
    // An empty title and the eight-character default font give 16 + 28 bytes, so nothing of the
    // longer first template remains.
    EXPECT_EQ(GlobalSize(dlg.templateMemory), 44u);
}

TEST_F(DlgBase, ModalRunEndsWithTheOkResultAndLeavesTheList)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    // Starts at a value no count can have, so an init callback that never ran is noticed.
    int openDuringRun = -1;
    dlg.init = [&](TestDialog* d) {
        openDuringRun = DLG_GetOpenCount();
        EXPECT_EQ(DLG_GetOpenEntry(0)->window, d->window);
        HWND ok = OkButton(d);
        // Posted and not sent: the click is handled only after init has returned and the modal
        // loop has started.
        PostMessageA(d->window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)ok);
        return 0;
    };
    EXPECT_EQ(DLG_RunModal(&dlg), 1);
    EXPECT_EQ(openDuringRun, 1);
    EXPECT_EQ(dlg.okCount, 1);
    EXPECT_EQ(dlg.destroyed, 1);
    EXPECT_GT(dlg.unitX, 0);
    EXPECT_GT(dlg.unitY, 0);
    EXPECT_EQ(dlg.calls.back(), "destroyed");
}

// The init result itself is not passed on: 7 and 1 both end as -1. A modeless creation returns
// NULL in that case, so the reason has to be read from the stored result.
TEST_F(DlgBase, NonzeroInitResultEndsTheDialogWithMinusOne)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    dlg.init = [](TestDialog*) { return 7; };
    EXPECT_EQ(DLG_RunModal(&dlg), -1);

    TestDialog modeless;
    BuildTestTemplate(&modeless);
    modeless.init = [](TestDialog*) { return 1; };
    EXPECT_EQ(DLG_CreateModeless(&modeless), (HWND)NULL);
    EXPECT_EQ(modeless.result, -1);
}

TEST_F(DlgBase, EndMessageFromOutsideEndsAModelessDialogWithItsResult)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    HWND w = DLG_CreateModeless(&dlg);
    ASSERT_NE(w, (HWND)NULL);
    EXPECT_EQ(dlg.window, w);
    EXPECT_EQ(DLG_GetOpenCount(), 1);
    // The first parameter carries the result. The second repeats the message number, so an
    // ordinary user message with the same number does not end the dialog by accident.
    PostMessageA(w, DLG_END_MESSAGE, 5, DLG_END_MESSAGE);
    Pump();
    EXPECT_EQ(dlg.result, 5);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(DLG_GetOpenCount(), 0);

    // Only the pair (0xBFFF, 0xBFFF) ends it; other user messages reach slot 9 alone.
    TestDialog other;
    BuildTestTemplate(&other);
    int seen = 0;
    other.user = [&](TestDialog*, UINT msg, WPARAM, LPARAM) { seen += msg == 0x8001; };
    DLG_CreateModeless(&other);
    // This message has the right second parameter but the wrong number, and the next one the
    // reverse. The window must survive both.
    SendMessageA(other.window, 0x8001, 3, DLG_END_MESSAGE);
    SendMessageA(other.window, DLG_END_MESSAGE, 3, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(IsWindow(other.window));
    DLG_End(&other, 2);
    EXPECT_EQ(other.result, 2);
}

// Windows sends messages to a new dialog before the creating call returns its handle. They have to
// be matched to the dialog under creation although another one is already registered; one init
// call for each dialog shows that none went astray.
TEST_F(DlgBase, CreationMessagesReachTheDialogBeingCreatedNotAnOpenOne)
{
    TestDialog first, second;
    BuildTestTemplate(&first);
    BuildTestTemplate(&second);
    ASSERT_NE(DLG_CreateModeless(&first), (HWND)NULL);
    HWND seenInInit = NULL;
    second.init = [&](TestDialog* d) {
        seenInInit = d->window;
        return 0;
    };
    ASSERT_NE(DLG_CreateModeless(&second), (HWND)NULL);
    EXPECT_EQ(seenInInit, second.window);
    EXPECT_NE(second.window, first.window);
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "init"), 1);
    EXPECT_EQ(std::count(second.calls.begin(), second.calls.end(), "init"), 1);
    EXPECT_NE(second.font, (HFONT)NULL) << "WM_SETFONT, sent before WM_INITDIALOG, reached it too";
    EXPECT_EQ(DLG_FindByWindow(first.window), &first);
    EXPECT_EQ(DLG_FindByWindow(second.window), &second);
    DLG_End(&second, 0);
    DLG_End(&first, 0);
}

TEST_F(DlgBase, MessagesOfAWindowWhoseDialogLeftTheListReachNoOtherDialog)
{
    TestDialog open, leaving;
    BuildTestTemplate(&open);
    BuildTestTemplate(&leaving);
    DLG_CreateModeless(&open);
    HWND w = DLG_CreateModeless(&leaving);
    // As DLG_CloseAll does with a modal dialog: off the list while its window still lives.
    DLG_Unregister(&leaving);
    // The window still exists but has no dialog on the list. Its close and destroy messages must
    // be dropped and not fall to the dialog that is still open.
    SendMessageA(w, WM_CLOSE, 0, 0);
    DestroyWindow(w);
    EXPECT_EQ(open.cancelCount, 0);
    EXPECT_EQ(open.destroyed, 0);
    EXPECT_TRUE(IsWindow(open.window));
    EXPECT_EQ(DLG_FindByWindow(w), nullptr);
    DLG_End(&open, 0);
}

TEST_F(DlgBase, CloseAllEndsModalAndModelessDialogsNewestFirst)
{
    std::vector<std::string> order;
    TestDialog m1, m2, modal;
    BuildTestTemplate(&m1);
    BuildTestTemplate(&m2);
    BuildTestTemplate(&modal);
    m1.onDestroyed = [&](TestDialog*) { order.push_back("m1"); };
    m2.onDestroyed = [&](TestDialog*) { order.push_back("m2"); };
    modal.onDestroyed = [&](TestDialog*) { order.push_back("modal"); };
    DLG_CreateModeless(&m1);
    DLG_CreateModeless(&m2);
    modal.init = [](TestDialog* d) {
        // The message is posted so that DLG_CloseAll runs from inside the modal loop, with all
        // three dialogs open.
        PostMessageA(d->window, 0x8100, 0, 0);
        return 0;
    };
    int listDuringClose = -1;
    modal.user = [&](TestDialog*, UINT msg, WPARAM, LPARAM) {
        if (msg == 0x8100) {
            DLG_CloseAll();
            listDuringClose = DLG_GetOpenCount();
        }
    };
    EXPECT_EQ(DLG_RunModal(&modal), 0);
    // The modal dialog is off the list as soon as DLG_CloseAll returns, although its window is
    // destroyed later.
    EXPECT_EQ(listDuringClose, 0);
    EXPECT_EQ(m1.result, 0);
    EXPECT_EQ(m2.result, 0);
    // The modal window dies when its loop ends, after the modeless ones.
    EXPECT_EQ(order, (std::vector<std::string>{"m2", "m1", "modal"}));
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}

TEST_F(DlgBase, ClickDeliveredWhileTheFirstIsHandledIsIgnored)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    dlg.init = [](TestDialog* d) {
        DLG_CreateControls(d, 300, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | BS_PUSHBUTTON, 0, 0, 40, 14);
        return 0;
    };
    DLG_CreateModeless(&dlg);
    FakeMessageBoxes boxes;
    // The second click arrives while the first handler is still inside its message box, which is
    // how re-entry happens in practice. If it were accepted, the handler would open another box
    // and click again without end.
    boxes.onShow = [&](const BoxRecord&) { Click(&dlg, 300); };
    int clicks = 0;
    dlg.clicked = [&](TestDialog* d, int) {
        ++clicks;
        MSG_Box(d->window, "確認", "確認", MB_OK);
    };
    Click(&dlg, 300);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boxes.Count(), 1u);
    // This click is accepted because the first handler has returned; the click from inside its own
    // box is ignored again, so the count stops at 2.
    Click(&dlg, 300);
    EXPECT_EQ(clicks, 2) << "the guard is released after the handler";
    DLG_End(&dlg, 0);
}

TEST_F(DlgBase, OkAndCancelRolesOfBoundButtonsAndIds)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    unsigned char check = 0;
    dlg.init = [&](TestDialog* d) {
        const DWORD push = WS_CHILD | BS_PUSHBUTTON;
        DLG_CreateControls(d, 400, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, push, 0, 0, 40, 14);
        // BS_NOTIFY makes a button report focus changes through WM_COMMAND as well, so the dialog
        // must look at the notification code and not only at the control id.
        DLG_CreateControls(d, 401, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, push | BS_NOTIFY, 0, 20, 40, 14);
        DLG_CreateControls(d, 402, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | BS_AUTOCHECKBOX, 0, 40, 40, 14);
        // The last argument gives the button's role: 1 acts as OK, 2 as Cancel, and 0 leaves the
        // dialog open.
        DLG_BindButton(d, DLG_TYPE_U8, 400, nullptr, "実行", 1);
        DLG_BindButton(d, DLG_TYPE_U8, 401, nullptr, "中止", 2);
        DLG_BindButton(d, DLG_TYPE_U8, 402, &check, "選択", 0);
        return 0;
    };
    DLG_CreateModeless(&dlg);
    char caption[32];
    GetDlgItemTextA(dlg.window, 400, caption, sizeof caption);
    EXPECT_STREQ(caption, "実行");
    // A focus notification of a BS_NOTIFY button does not cancel.
    Notify(&dlg, 401, BN_SETFOCUS);
    EXPECT_EQ(dlg.cancelCount, 0);
    // BM_SETCHECK sends the dialog no click notification, so the bound byte can follow only when
    // the click is handled.
    SendDlgItemMessageA(dlg.window, 402, BM_SETCHECK, BST_CHECKED, 0);
    Click(&dlg, 402);
    EXPECT_EQ(check, 1) << "a click commits the bound check state";
    EXPECT_EQ(dlg.okCount + dlg.cancelCount, 0);
    Click(&dlg, 401);
    EXPECT_EQ(dlg.cancelCount, 1);
    EXPECT_EQ(dlg.result, 0);
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}

// The position is stored when the dialog ends and used at the next creation of the same object,
// because keepPosition is set. The template is built again before the second run.
TEST_F(DlgBase, ModelessDialogRunAgainOpensAtItsSavedPosition)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    dlg.keepPosition = 1;
    DLG_CreateModeless(&dlg);
    SetWindowPos(dlg.window, NULL, 123, 87, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DLG_End(&dlg, 0);
    EXPECT_EQ(dlg.savedX, 123);
    EXPECT_EQ(dlg.savedY, 87);
    BuildTestTemplate(&dlg);
    DLG_CreateModeless(&dlg);
    RECT r;
    GetWindowRect(dlg.window, &r);
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.top, 87);
    DLG_End(&dlg, 0);
}

// ---- Guarded handlers ----

namespace {
DWORD g_filteredCode;
LONG RecordingFilter(EXCEPTION_POINTERS* ep)
{
    g_filteredCode = ep->ExceptionRecord->ExceptionCode;
    // Abandons the faulting handler and continues in the guard around it, so the rest of the
    // handler never runs.
    return EXCEPTION_EXECUTE_HANDLER;
}
// A filter that leaves the exception to the outer handlers (the real reporter ends the process).
LONG SearchingFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
}  // namespace

TEST_F(DlgBase, FaultInAHandlerIsAbandonedThroughTheFilterAndTheDialogGoesOn)
{
    SeamOverride<LONG (*)(EXCEPTION_POINTERS*)> filter(DLG_HandlerFilter, &RecordingFilter);
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    dlg.init = [](TestDialog* d) {
        DLG_CreateControls(d, 300, DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | BS_PUSHBUTTON, 0, 0, 40, 14);
        return 0;
    };
    DLG_CreateModeless(&dlg);
    bool after = false;
    dlg.clicked = [&](TestDialog*, int) {
        g_filteredCode = 0;
        // Volatile keeps the compiler from dropping the write that causes the access violation.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        after = true;
    };
    Click(&dlg, 300);
    EXPECT_EQ(g_filteredCode, 0xC0000005u);
    EXPECT_FALSE(after);
    // Without the callback the second click cannot fault. It is still recorded in calls, so a
    // count of 2 means the click got past the guard.
    dlg.clicked = nullptr;
    Click(&dlg, 300);
    EXPECT_EQ(std::count(dlg.calls.begin(), dlg.calls.end(), "clicked 300"), 2)
        << "the click guard of the abandoned handler was released";
    DLG_End(&dlg, 0);
}

// When the filter declines, the exception must pass through the dialog's guard to the capture
// around SendMessageA. The dialog itself is not ended by this and has to be closed afterwards.
TEST_F(DlgBase, FatalEndInAHandlerReachesTheOuterGuardWhenTheFilterSearchesOn)
{
    SeamOverride<LONG (*)(EXCEPTION_POINTERS*)> filter(DLG_HandlerFilter, &SearchingFilter);
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    DLG_CreateModeless(&dlg);
    dlg.user = [](TestDialog*, UINT, WPARAM, LPARAM) { DIAG_RaiseFatal("ハンドラー", nullptr); };
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] { SendMessageA(dlg.window, 0x8200, 0, 0); }));
    EXPECT_EQ(fatal.code, DIAG_FATAL_EXCEPTION);
    DLG_End(&dlg, 0);
}

// ---- Scrolling by rows ----

struct ScrollCase {
    // Thumb is used only by the two thumb requests. Position is the row at the top before the
    // request, and expected the one after it.
    int request, thumb, rows, page, position, expected;
};

class DlgScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(DlgScroll, RequestMovesThePositionWithinTheRows)
{
    const ScrollCase c = GetParam();
    TestDialog dlg;
    BuildTestTemplate(&dlg, "", kTestStyle | WS_VSCROLL);
    DLG_CreateModeless(&dlg);
    dlg.rowCount = c.rows;
    dlg.page = c.page;
    dlg.position = c.position;
    dlg.rowStep = 18;
    // WM_VSCROLL carries the request in the low word and the thumb position in the high word.
    SendMessageA(dlg.window, WM_VSCROLL, MAKEWPARAM(c.request, c.thumb), 0);
    EXPECT_EQ(dlg.position, c.expected);
    DLG_End(&dlg, 0);
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}

// With 20 rows and a page of 5, a page up from 12 gives 7, while from 3 it stops at 0 and not at
// -2. A page down from 3 gives 8, and the bottom is 20 - 5 = 15. Three rows on a page of five do
// not scroll, so the bottom is then 0.
INSTANTIATE_TEST_SUITE_P(Requests, DlgScroll,
                         ::testing::Values(ScrollCase{SB_LINEUP, 0, 20, 5, 0, 0}, ScrollCase{SB_LINEUP, 0, 20, 5, 3, 2},
                                           ScrollCase{SB_LINEDOWN, 0, 20, 5, 3, 4},
                                           ScrollCase{SB_LINEDOWN, 0, 20, 5, 19, 19},
                                           ScrollCase{SB_PAGEUP, 0, 20, 5, 3, 0}, ScrollCase{SB_PAGEUP, 0, 20, 5, 12, 7},
                                           ScrollCase{SB_PAGEDOWN, 0, 20, 5, 3, 8},
                                           ScrollCase{SB_PAGEDOWN, 0, 20, 5, 15, 15},
                                           ScrollCase{SB_THUMBTRACK, 9, 20, 5, 3, 9},
                                           ScrollCase{SB_THUMBPOSITION, 1, 20, 5, 3, 1},
                                           ScrollCase{SB_TOP, 0, 20, 5, 12, 0}, ScrollCase{SB_BOTTOM, 0, 20, 5, 2, 15},
                                           ScrollCase{SB_BOTTOM, 0, 3, 5, 0, 0}));

TEST_F(DlgBase, FocusOnAControlOfAHiddenRowScrollsItIntoView)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg, "", kTestStyle | WS_VSCROLL);
    dlg.init = [](TestDialog* d) {
        d->rowCount = 20;
        d->page = 5;
        d->rowStep = 14;
        DLG_CreateControls(d, DLG_PackId(12, 0), DLG_TYPE_I32, DLG_CLASS_EDIT, 0, WS_CHILD | WS_VISIBLE, 0, 0, 40, 12);
        DLG_SetFocusScrolled(d, DLG_PackId(12, 0));
        return 0;
    };
    DLG_CreateModeless(&dlg);
    // Scrolling goes only as far as needed: 12 - 5 + 1 = 8, which shows rows 8 to 12.
    EXPECT_EQ(dlg.position, 8) << "row 12 is the last of the visible five";
    EXPECT_EQ(dlg.focusSetDuringInit, 1);
    EXPECT_EQ(dlg.focusedEdit, DLG_PackId(12, 0));
    DLG_End(&dlg, 0);
}

// ---- Graphics-loop runs ----

namespace {
std::vector<int> g_pushed;
std::vector<int> g_slotsSeen;
TestDialog* g_inner;
void RecordPush(int code) { g_pushed.push_back(code); }
// Stands in for the graphics loop's wait. It notes the slot the dialog holds, opens the second
// dialog from within the first one's wait, and pumps messages until its own dialog is destroyed.
void WaitByPumping(DLG_BASE_CLASS* dlg)
{
    g_slotsSeen.push_back(dlg->inputSlot);
    // The second dialog is waited for through this same function. Comparing with g_inner keeps
    // that nested call from opening it again.
    if (g_inner && dlg != g_inner) {
        // While the first dialog waits, a command opens a second one; it is closed first.
        BuildTestTemplate(g_inner);
        DLG_CreateModeless(g_inner);
        PostMessageA(g_inner->window, DLG_END_MESSAGE, 4, DLG_END_MESSAGE);
        EXPECT_EQ(DLG_RunInGraphicsLoop(g_inner), 4);
        EXPECT_TRUE(IsWindow(dlg->window)) << "closing the second ended only its own wait";
        // Posted only after the second wait has returned, so the first dialog is certain to end
        // last.
        PostMessageA(dlg->window, DLG_END_MESSAGE, 3, DLG_END_MESSAGE);
    }
    MSG msg;
    while (!dlg->destroyed && GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
}  // namespace

TEST_F(DlgBase, DialogsWaitedForInTheGraphicsLoopTakeSlotsAndWakeTheirOwnWait)
{
    DLG_GRAPHICS_HOOKS saved = DLG_GraphicsHooks;
    DLG_GraphicsHooks.pushInputCode = &RecordPush;
    DLG_GraphicsHooks.waitForDialog = &WaitByPumping;
    g_pushed.clear();
    g_slotsSeen.clear();
    TestDialog outer, inner;
    g_inner = &inner;
    BuildTestTemplate(&outer);
    DLG_CreateModeless(&outer);
    EXPECT_EQ(DLG_RunInGraphicsLoop(&outer), 3);
    // The pointer refers to a local object of this test and must not outlast it.
    g_inner = nullptr;
    DLG_GraphicsHooks = saved;
    EXPECT_EQ(g_slotsSeen, (std::vector<int>{0x7000, 0x7001}));
    // The inner dialog ends first, so its pair with slot 0x7001 comes before the outer one's with
    // 0x7000. Each pair names the slot whose wait is to wake.
    EXPECT_EQ(g_pushed, (std::vector<int>{27, 0x7001, 27, 0x7000}));
    EXPECT_EQ(outer.inputSlot, -1);
    EXPECT_EQ(DLG_InputSlotUsed[0] + DLG_InputSlotUsed[1], 0) << "slots are given back";
}

// The fixture's hooks stay in place here. The end message is already queued when the wait starts,
// so the plain loop picks it up and returns its result.
TEST_F(DlgBase, WithoutTheGraphicsLoopAPlainLoopWaitsForTheDialog)
{
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    DLG_CreateModeless(&dlg);
    PostMessageA(dlg.window, DLG_END_MESSAGE, 6, DLG_END_MESSAGE);
    EXPECT_EQ(DLG_RunInGraphicsLoop(&dlg), 6);

    TestDialog failed;
    BuildTestTemplate(&failed);
    failed.init = [](TestDialog*) { return 1; };
    DLG_CreateModeless(&failed);
    // There is no window to wait for, so the call must return at once and not block in a message
    // loop.
    EXPECT_EQ(DLG_RunInGraphicsLoop(&failed), -1) << "a failed creation returns the stored result";
}

namespace {
// A wait that knows nothing about dialogs, as the graphics input loop: plain get and dispatch.
void WaitWithoutDialogManager(DLG_BASE_CLASS* dlg)
{
    MSG msg;
    // The destroyed flag is tested first, because GetMessageA would block on an empty queue once
    // the dialog is gone.
    while (!dlg->destroyed && GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct SEEN_AT_WAIT {
    bool visible, active, focusInside;
    bool otherProgramInFront;  // the display is shared with other test programs
};
TestDialog* g_waited;
SEEN_AT_WAIT g_seen;
UINT g_endWith;  // WM_KEYDOWN (Esc to the focused control) or WM_CLOSE (the close box)
// Runs from the wait's own DispatchMessageA, so it sees the dialog as it is during the wait. The
// timer would repeat, so it is stopped before anything else.
void CALLBACK LookAndEnd(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    HWND w = g_waited->window;
    HWND focus = GetFocus();
    DWORD frontProcess = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &frontProcess);
    g_seen = {IsWindowVisible(w) != 0, GetActiveWindow() == w, focus == w || IsChild(w, focus),
              frontProcess != 0 && frontProcess != GetCurrentProcessId()};
    if (g_endWith == WM_KEYDOWN) {
        // A real key press goes to the control with the focus, so Esc has to work from inside the
        // edit field and not only at the dialog window.
        PostMessageA(focus ? focus : w, WM_KEYDOWN, VK_ESCAPE, 1);
    } else {
        PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}
// Ends a wait that the key or the close box did not end, with a result of its own.
void CALLBACK EndAfterAWhile(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    // The dialog may have ended just before the timer was handled.
    if (IsWindow(g_waited->window))
        PostMessageA(g_waited->window, DLG_END_MESSAGE, 9, DLG_END_MESSAGE);
}
}  // namespace

TEST_F(DlgBase, AHiddenDialogWaitedForIsShownActiveWithTheFocusAndEscOrTheCloseBoxCancelsIt)
{
    DLG_GRAPHICS_HOOKS saved = DLG_GraphicsHooks;
    DLG_GraphicsHooks.waitForDialog = &WaitWithoutDialogManager;
    for (UINT how : {(UINT)WM_KEYDOWN, (UINT)WM_CLOSE}) {
        SCOPED_TRACE(how == WM_KEYDOWN ? "Esc" : "close box");
        TestDialog dlg;
        BuildTestTemplate(&dlg, "待ち", kTestStyle | WS_SYSMENU);  // no WS_VISIBLE
        dlg.init = [](TestDialog* d) {
            DLG_CreateControls(d, 100, DLG_TYPE_I32, DLG_CLASS_EDIT, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10,
                               60, 12);
            return 0;
        };
        ASSERT_NE(DLG_CreateModeless(&dlg), (HWND)NULL);
        EXPECT_FALSE(IsWindowVisible(dlg.window));
        g_waited = &dlg;
        g_seen = {};
        g_endWith = how;
        SetTimer(NULL, 0, 10, LookAndEnd);
        // Keeps a failure from hanging the program: after five seconds the dialog is ended with 9,
        // which the check for 0 reports.
        UINT_PTR guard = SetTimer(NULL, 0, 5000, EndAfterAWhile);
        EXPECT_EQ(DLG_RunInGraphicsLoop(&dlg), 0) << "cancelled";
        // A late call would use g_waited after this dialog has gone out of scope.
        KillTimer(NULL, guard);
        EXPECT_EQ(dlg.cancelCount, 1);
        EXPECT_TRUE(g_seen.visible);
        // Activation and focus are checked only while no other program holds the foreground, since
        // Windows may then refuse to hand them over. Visibility does not depend on that.
        if (!g_seen.otherProgramInFront) {
            EXPECT_TRUE(g_seen.active);
            EXPECT_TRUE(g_seen.focusInside);
        }
    }
    DLG_GraphicsHooks = saved;
}

// Deleting the object must destroy the window and remove the list entry, because later messages
// would otherwise reach freed memory.
TEST_F(DlgBase, DestroyingTheObjectEndsItsDialog)
{
    TestDialog* dlg = new TestDialog;
    BuildTestTemplate(dlg);
    HWND w = DLG_CreateModeless(dlg);
    delete dlg;
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}

TEST_F(DlgBase, MessageBoxLeavesAKeepEnabledDialogUsable)
{
    TestDialog keep, other;
    BuildTestTemplate(&keep);
    BuildTestTemplate(&other);
    DLG_CreateModeless(&keep);
    DLG_CreateModeless(&other);
    keep.keepEnabled = 1;
    // One element for each open dialog, filled with its enabled state before the call. The first
    // dialog reports 1 like the other but stays enabled, because keepEnabled is set.
    int states[2] = {-1, -1};
    DLG_DisableAll(states);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 1);
    EXPECT_TRUE(IsWindowEnabled(keep.window));
    EXPECT_FALSE(IsWindowEnabled(other.window));
    DLG_End(&other, 0);
    DLG_End(&keep, 0);
}

namespace {
int g_flushes;
void CountFlush() { ++g_flushes; }
}  // namespace

TEST_F(DlgBase, ModalRunShowsTheSlashedCursorAndFlushesInputAfterwards)
{
    DLG_GRAPHICS_HOOKS saved = DLG_GraphicsHooks;
    DLG_GraphicsHooks.flushInputAfterModal = &CountFlush;
    g_flushes = 0;
    // Sets a known kind and remembers the earlier one. The modal run must bring back this 1, which
    // the last cursor call reads while restoring the earlier kind.
    const int before = GLIB_SetWaitCursor(1);
    int kindDuringRun = -1;
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    int flushesDuringRun = -1;
    dlg.init = [&](TestDialog* d) {
        // Read during init so that a flush made before the dialog ends can be told from the
        // expected one after it.
        flushesDuringRun = g_flushes;
        kindDuringRun = GLIB_SetWaitCursor(-1);
        PostMessageA(d->window, DLG_END_MESSAGE, 2, DLG_END_MESSAGE);
        return 0;
    };
    EXPECT_EQ(DLG_RunModal(&dlg), 2);
    DLG_GraphicsHooks = saved;
    EXPECT_EQ(kindDuringRun, 3) << "the slashed circle while it runs";
    EXPECT_EQ(GLIB_SetWaitCursor(before), 1) << "then the previous kind";
    EXPECT_EQ(flushesDuringRun, 0);
    EXPECT_EQ(g_flushes, 1);
}

// The exception thrown by the array access must not reach Windows as a C++ exception. It is shown
// as a library error in one box and then raised under the fatal code, which is what the filter
// records.
TEST_F(DlgBase, CppExceptionInAHandlerBecomesTheFatalLibraryError)
{
    SeamOverride<LONG (*)(EXCEPTION_POINTERS*)> filter(DLG_HandlerFilter, &RecordingFilter);
    FakeMessageBoxes boxes;
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    DLG_CreateModeless(&dlg);
    dlg.user = [](TestDialog*, UINT, WPARAM, LPARAM) {
        CStringArray texts;
        texts.GetAt(3);  // outside the array
    };
    g_filteredCode = 0;
    SendMessageA(dlg.window, 0x8300, 0, 0);
    EXPECT_EQ(g_filteredCode, DIAG_FATAL_EXCEPTION);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(" L1000:ライブラリーエラー(ap_windows:", 0), 0u);
    DLG_End(&dlg, 0);
}

TEST_F(DlgBase, WhenEveryInputSlotIsTakenTheWaitStillEndsWithTheDialog)
{
    BYTE saved[DLG_INPUT_SLOT_COUNT];
    memcpy(saved, DLG_InputSlotUsed, sizeof saved);
    // With no free slot the dialog's own stays -1, so its wait cannot be woken through a slot and
    // has to notice the end of the dialog by itself.
    memset(DLG_InputSlotUsed, 1, sizeof DLG_InputSlotUsed);
    TestDialog dlg;
    BuildTestTemplate(&dlg);
    DLG_CreateModeless(&dlg);
    // Zero differs from the expected -1, so the later check also proves that the handler ran.
    short slotDuringWait = 0;
    dlg.user = [&](TestDialog* d, UINT msg, WPARAM, LPARAM) {
        if (msg == 0x8400) {
            slotDuringWait = d->inputSlot;
            DLG_End(d, 9);
        }
    };
    PostMessageA(dlg.window, 0x8400, 0, 0);
    EXPECT_EQ(DLG_RunInGraphicsLoop(&dlg), 9);
    EXPECT_EQ(slotDuringWait, -1);
    // The table belongs to the whole process; left full, it would deny slots to every later wait.
    memcpy(DLG_InputSlotUsed, saved, sizeof saved);
}
