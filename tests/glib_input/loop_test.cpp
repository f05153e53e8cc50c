// The input queue, the key table, the translation of window messages into input codes and the
// input loop's endings (keys, mouse events in flagged views, picked items, Enter).
#include "input_fixture.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include <vector>

namespace {
int g_handlerCalls = 0;
std::vector<int> g_handlerCodes;
void CountingHandler(int code)
{
    ++g_handlerCalls;
    g_handlerCodes.push_back(code);
}
int g_hookCalls = 0;
void CountingHook() { ++g_hookCalls; }
}  // namespace

using InputLoop = InputWindow;

TEST_F(InputLoop, QueueKeepsTheFirst1024CodesInOrderAndDropsTheRest)
{
    for (int k = 0; k < 1025; ++k)
        GLIB_PushInputCode(1000 + k);
    EXPECT_EQ(1024, GLIB_InputQueueCount());
    EXPECT_EQ(window, GLIB_InputQueue.lastWindow);  // the main window on the GUI thread
    int c = 0;
    for (int k = 0; k < 1024; ++k) {
        ASSERT_TRUE(GLIB_TakeInputCode(&c));
        ASSERT_EQ(1000 + k, c);
    }
    EXPECT_FALSE(GLIB_TakeInputCode(&c));
}

TEST_F(InputLoop, CodeFromAnotherThreadIsQueuedWithoutWindowAndWakesTheWait)
{
    GLIB_RegisterKey(77);
    HANDLE t = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            Sleep(50);
            GLIB_PushInputCode(77);
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(77, GLIB_Input.key);
    EXPECT_EQ(NULL, GLIB_InputQueue.lastWindow);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

TEST_F(InputLoop, RegisteredKeyWithoutHandlerEndsWithItsCode)
{
    GLIB_RegisterKey(27);
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    GLIB_PushInputCode(27);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(27, GLIB_Input.key);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_Input.last);
    EXPECT_EQ(1, GLIB_IsLastInputEsc());
}

TEST_F(InputLoop, KeyWithHandlerRunsItButNeverEndsTheLoop)
{
    g_handlerCalls = 0;
    g_handlerCodes.clear();
    GLIB_SetKeyHandler(400, CountingHandler);
    GLIB_RegisterKey(27);
    GLIB_PushInputCode(400);
    GLIB_PushInputCode(55);  // not in the table: ignored
    GLIB_PushInputCode(400);
    GLIB_PushInputCode(27);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(27, GLIB_Input.key);
    EXPECT_EQ(2, g_handlerCalls);
    EXPECT_EQ((std::vector<int>{400, 400}), g_handlerCodes);
}

TEST_F(InputLoop, RegisteringAgainDropsTheHandler)
{
    GLIB_SetKeyHandler(401, CountingHandler);
    GLIB_RegisterKey(401);
    EXPECT_EQ(401, GLIB_DispatchKey(401));
    EXPECT_EQ(0, GLIB_DispatchKey(402));
}

TEST_F(InputLoop, RemovingFromAFullTableLeaves99KeysAndOneFreeEntry)
{
    for (int k = 0; k < GLIB_KEY_TABLE_SIZE; ++k)
        GLIB_RegisterKey(500 + k);
    GLIB_SetKeyHandler(999, CountingHandler);  // full: ignored
    EXPECT_EQ(0, GLIB_DispatchKey(999));
    GLIB_RemoveKey(510);
    EXPECT_EQ(511, GLIB_KeyTable[10].code);
    EXPECT_EQ(599, GLIB_KeyTable[98].code);
    EXPECT_EQ(-1, GLIB_KeyTable[99].code);
    EXPECT_EQ(0, GLIB_DispatchKey(510));
    GLIB_RemoveKey(12345);  // not there: nothing
    EXPECT_EQ(-1, GLIB_KeyTable[99].code);
}

TEST_F(InputLoop, RemovingTheLastKeyClearsTheInUseFlag)
{
    GLIB_RegisterKey(27);
    EXPECT_EQ(1, GLIB_KeyTableInUse);
    GLIB_RemoveKey(27);
    EXPECT_EQ(0, GLIB_KeyTableInUse);
    EXPECT_EQ(0, GLIB_IsEscRegistered());
}

TEST_F(InputLoop, FullTableIsALibraryErrorOfGlibD121)
{
    for (int k = 0; k < GLIB_KEY_TABLE_SIZE; ++k)
        GLIB_RegisterKey(500 + k);
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { GLIB_RegisterKey(27); }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("GLIB_D.cpp:121"));
}

struct FlagErrorCase {
    int kind, group;
    bool set;
    const char* where;
};
class EndFlagErrors : public InputWindow, public ::testing::WithParamInterface<FlagErrorCase> {};

TEST_P(EndFlagErrors, AreLibraryErrors)
{
    const FlagErrorCase& c = GetParam();
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] {
        if (c.set)
            GLIB_SetViewGroupFlag(c.kind, c.group);
        else
            GLIB_ClearViewGroupFlag(c.kind, c.group);
    }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(c.where)) << boxes.Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(Input, EndFlagErrors,
                         ::testing::Values(FlagErrorCase{3, 0, true, "GLIB_D.cpp:209"},
                                           FlagErrorCase{-1, 0, true, "GLIB_D.cpp:209"},
                                           FlagErrorCase{0, 100, true, "GLIB_D.cpp:213"},
                                           FlagErrorCase{0, -1, true, "GLIB_D.cpp:213"},
                                           FlagErrorCase{3, 0, false, "GLIB_D.cpp:348"},
                                           FlagErrorCase{1, 100, false, "GLIB_D.cpp:352"}));

TEST_F(InputLoop, EndFlagsFollowTheViewsGroupAndGiveThePreviousFlag)
{
    GLIB_SetViewport(7, 0, 0, 0.5, 0.5);
    GLIB_Views[7].group = 0;
    EXPECT_EQ(0, GLIB_SetViewGroupFlag(1, 0));
    EXPECT_EQ(1, GLIB_EndFlags[0][1]);
    EXPECT_EQ(1, GLIB_EndFlags[7][1]);
    EXPECT_EQ(1, GLIB_SetViewGroupFlag(1, 0));
    EXPECT_EQ(1, GLIB_ClearViewGroupFlag(1, 0));
    EXPECT_EQ(0, GLIB_EndFlags[7][1]);
}

// ---- window messages ----

struct KeyCase {
    UINT vk;
    bool shift, ctrl;
    int code;
};
class KeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, MapNamedKeysShiftBeforeCtrl)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(c.code, APP_KeyCode(c.vk, c.shift, c.ctrl));
}

INSTANTIATE_TEST_SUITE_P(Input, KeyCodes,
                         ::testing::Values(KeyCase{VK_PRIOR, false, false, 337}, KeyCase{VK_NEXT, false, true, 368},
                                           KeyCase{VK_END, true, false, 361}, KeyCase{VK_HOME, false, true, 376},
                                           KeyCase{VK_HOME, true, true, 360}, KeyCase{VK_LEFT, false, false, 340},
                                           KeyCase{VK_UP, true, false, 354}, KeyCase{VK_RIGHT, false, true, 373},
                                           KeyCase{VK_DOWN, false, false, 339}, KeyCase{VK_INSERT, true, false, 358},
                                           KeyCase{VK_DELETE, false, true, 375}, KeyCase{VK_F1, false, false, 385},
                                           KeyCase{VK_F5, true, false, 399}, KeyCase{VK_F10, true, false, 404},
                                           KeyCase{VK_F10, false, true, 394}, KeyCase{'A', false, false, 0},
                                           KeyCase{VK_F11, false, false, 0}));

TEST_F(InputLoop, PostedKeysReachTheLoopThroughTheWindowProcedure)
{
    GLIB_RegisterKey(360);
    GLIB_RegisterKey('x');
    SetModifiers(true, true);
    PostMessageA(window, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(360, GLIB_Input.key);
    SetModifiers(false, false);
    PostMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);  // only the modifier mark
    PostMessageA(window, WM_CHAR, 'x', 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ('x', GLIB_Input.key);
}

TEST_F(InputLoop, WaitInputThrowsAwayWhatWasQueuedBefore)
{
    GLIB_RegisterKey(27);
    GLIB_RegisterKey('a');
    GLIB_PushInputCode('a');
    PostMessageA(window, WM_CHAR, 'a', 0);
    HANDLE t = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            Sleep(80);
            GLIB_PushInputCode(27);
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_WaitInput());
    EXPECT_EQ(27, GLIB_Input.key);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

// ---- mouse ----

TEST_F(InputLoop, LeftClickInAFlaggedViewEndsWithTheWorldPoint)
{
    g_hookCalls = 0;
    GLIB_AfterInputHooks[0] = CountingHook;
    GLIB_SetViewGroupFlag(1, 0);
    Click(WM_LBUTTONDOWN, 30, 40);
    EXPECT_EQ(GLIB_INPUT_MOUSE, GLIB_InputLoop());
    EXPECT_EQ(1, GLIB_Input.endKind);
    EXPECT_EQ(0, GLIB_Input.endView);
    EXPECT_DOUBLE_EQ(30.0, GLIB_Input.endX);
    EXPECT_DOUBLE_EQ(40.0, GLIB_Input.endY);
    EXPECT_EQ(1, g_hookCalls);
}

TEST_F(InputLoop, DoubleClickCountsAsALeftClickAndRightClickHasItsOwnFlag)
{
    GLIB_SetViewGroupFlag(1, 0);
    GLIB_SetViewGroupFlag(2, 0);
    Click(WM_LBUTTONDBLCLK, 10, 20);
    EXPECT_EQ(GLIB_INPUT_MOUSE, GLIB_InputLoop());
    EXPECT_EQ(1, GLIB_Input.endKind);
    Click(WM_RBUTTONDOWN, 11, 21);
    Click(WM_RBUTTONUP, 12, 22);
    EXPECT_EQ(GLIB_INPUT_MOUSE, GLIB_InputLoop());
    EXPECT_EQ(2, GLIB_Input.endKind);
    EXPECT_DOUBLE_EQ(12.0, GLIB_Input.endX);
}

TEST_F(InputLoop, MouseMoveEndsOnlyWhereTheMoveFlagIsSetAndSkipsTheHooks)
{
    g_hookCalls = 0;
    GLIB_AfterInputHooks[1] = CountingHook;
    GLIB_RegisterKey(27);
    // Without the move flag a move does not end the wait.
    Click(WM_MOUSEMOVE, 50, 50);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(1, g_hookCalls);
    GLIB_SetViewGroupFlag(0, 0);
    Click(WM_MOUSEMOVE, 60, 70);
    EXPECT_EQ(GLIB_INPUT_MOUSE, GLIB_InputLoop());
    EXPECT_EQ(0, GLIB_Input.endKind);
    EXPECT_DOUBLE_EQ(60.0, GLIB_Input.endX);
    EXPECT_DOUBLE_EQ(70.0, GLIB_Input.endY);
    EXPECT_EQ(1, g_hookCalls);
}

TEST_F(InputLoop, ClickOutsideEveryViewDoesNotEnd)
{
    GLIB_SetViewport(0, 0, 0, 0.5, 0.25);  // the left-bottom part of the window only
    GLIB_SetWindow(0, 0, 0, 100, 37.5);
    GLIB_SetViewGroupFlag(1, 0);
    GLIB_RegisterKey(27);
    Click(WM_LBUTTONDOWN, 150, 100);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
}

TEST_F(InputLoop, DestroyedMouseWindowIsDropped)
{
    HWND other = Create(50, 50);
    GLIB_Mouse.window = other;
    GLIB_Mouse.left = -1;
    DestroyWindow(other);
    EXPECT_EQ(0, APP_InputPending());
    EXPECT_EQ(NULL, GLIB_Mouse.window);
    EXPECT_EQ(0, GLIB_Mouse.left);
}

TEST_F(InputLoop, LoopRestoresViewSegmentAndAttributes)
{
    GLIB_SetViewport(3, 0, 0, 0.5, 0.5);
    GLIB_SelectView(3);
    GLIB_Attr.lineWidth = 2.5;
    GLIB_Attr.colour = 4;
    GLIB_Segments[2].buffer = MEM_CreateBuffer();
    GLIB_State.openSegment = 2;
    GLIB_SetWaitCursor(2);
    GLIB_RegisterKey(27);
    GLIB_PushInputCode(27);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(3, GLIB_State.currentView);
    EXPECT_EQ(2, GLIB_State.openSegment);
    EXPECT_EQ(0, GLIB_Segments[2].length);  // nothing of the wait was recorded
    EXPECT_EQ(2.5, GLIB_Attr.lineWidth);
    EXPECT_EQ(4, GLIB_Attr.colour);
    EXPECT_EQ(2, GLIB_SetWaitCursor(0));
    GLIB_DeleteSegment(2);
}

// ---- dialogs run inside the graphics loop ----

#include "ui/dlg_base.h"
#include "ui/dlg_input_slots.h"
#include "ui/ui_hooks.h"

namespace {
class PlainDialog : public DLG_BASE_CLASS {};

void BuildPlain(DLG_BASE_CLASS* dlg)
{
    DLG_STYLE_BLOCK block = {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 10, 10, 100, 60};
    DLG_BuildTemplate(dlg, &block, "待機", nullptr, 9);
}
}  // namespace

class DialogWait : public InputWindow {
protected:
    DLG_GRAPHICS_HOOKS saved = DLG_GraphicsHooks;
    void SetUp() override
    {
        InputWindow::SetUp();
        GLIB_StartInput();
    }
    void TearDown() override
    {
        DLG_GraphicsHooks = saved;
        InputWindow::TearDown();
    }
};

TEST_F(DialogWait, DialogClosedByAQueuedMessageEndsItsWaitWithItsResult)
{
    PlainDialog dlg;
    BuildPlain(&dlg);
    ASSERT_TRUE(DLG_CreateModeless(&dlg) != NULL);
    GLIB_RegisterKey('k');
    // The end message is already queued when the wait flushes the window messages.
    PostMessageA(dlg.window, DLG_END_MESSAGE, 7, DLG_END_MESSAGE);
    EXPECT_EQ(7, DLG_RunInGraphicsLoop(&dlg));
    EXPECT_EQ(0, GLIB_DispatchKey(DLG_INPUT_SLOT_BASE));  // the slot key went with the wait
    EXPECT_EQ('k', GLIB_DispatchKey('k'));
}

TEST_F(DialogWait, KeysOfTheGraphicsWindowsWorkWhileTheDialogIsOpen)
{
    static volatile LONG calls;
    calls = 0;
    static PlainDialog* open;
    PlainDialog dlg;
    open = &dlg;
    BuildPlain(&dlg);
    ASSERT_TRUE(DLG_CreateModeless(&dlg) != NULL);
    GLIB_SetKeyHandler('h', [](int) {
        if (InterlockedIncrement(&calls) == 1)
            PostMessageA(open->window, DLG_END_MESSAGE, 3, DLG_END_MESSAGE);
    });
    // The key is pressed again until it is handled: a wait throws away the input that came
    // before it began listening, and a loaded machine may take a while to begin.
    HANDLE t = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            for (int k = 0; k < 200 && calls == 0; ++k) {
                Sleep(50);
                GLIB_PushInputCode('h');
            }
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(3, DLG_RunInGraphicsLoop(&dlg));
    EXPECT_GE(calls, 1);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

// ---- the list windows' joins ----

namespace {
int g_menuCalls = 0;
short g_menuView = -1;
void ContextMenu(HWND, short view, int, int)
{
    ++g_menuCalls;
    g_menuView = view;
}
int ListInput(short* code)
{
    *code = 300;
    return 1;
}
}  // namespace

TEST_F(InputLoop, RightClickOpensTheListWindowsMenuUnlessTheViewEndsOnIt)
{
    g_menuCalls = 0;
    GLIB_ListHooks.contextMenu = ContextMenu;
    GLIB_RegisterKey(27);
    Click(WM_RBUTTONUP, 20, 20);
    PostMessageA(window, WM_CHAR, 27, 0);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(1, g_menuCalls);
    EXPECT_EQ(0, g_menuView);
    GLIB_SetViewGroupFlag(2, 0);
    Click(WM_RBUTTONUP, 20, 20);
    EXPECT_EQ(GLIB_INPUT_MOUSE, GLIB_InputLoop());
    EXPECT_EQ(1, g_menuCalls);
}

TEST_F(InputLoop, WaitRunsTheListWindowsLoopWhenOneIsInInputMode)
{
    GLIB_ListHooks.runListInput = ListInput;
    EXPECT_EQ(GLIB_INPUT_PICK, GLIB_WaitInput());
}

TEST_F(InputLoop, BlinkRunsOnTheWaitsTimeOuts)
{
    GLIB_DeleteSegment(1);
    GLIB_Segments[1].buffer = MEM_CreateBuffer();
    GLIB_State.openSegment = 1;
    GLIB_DrawRectangle(20, 20, 40, 40, 0, 12, 1, 12, 255);
    GLIB_State.openSegment = -1;
    GLIB_SetBlink(0, 1, 20, 20);
    DWORD start = GLIB_Blink.lastTick;
    GLIB_RegisterKey(27);
    HANDLE t = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            Sleep(200);
            GLIB_PushInputCode(27);
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_GE(GLIB_Blink.lastTick - start, 100u);
    GLIB_BlinkOff();
    GLIB_DeleteSegment(1);
}

#include "support/child_process.h"

TEST(MessageQueueEnd, EndsTheProgramWithZero) { EXPECT_EQ(0, RunChild("quitwait_child.exe")); }
