// The single-line text input (Shift-JIS bytes, limits, protection), the drawing-state save and
// restore with nested waits, the message line and the window groups.
#include "input_fixture.h"
#include "mfc/sjis.h"
#include "glib/glib_group.h"
#include "glib/glib_input_fields.h"
#include "glib/glib_msgline.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include <imm.h>
#include <string>
#include <vector>

namespace {
std::string Typed() { return std::string(GLIB_TextInput.typed, GLIB_TextInput.maxLength); }
}  // namespace

class TextInput : public InputWindow {
protected:
    void Begin(int max, int visible, int protect = 0)
    {
        GLIB_BeginTextInput(0, protect, 10, 10, max, visible);
        GLIB_StartTextInput();
    }
    void Type(const char* bytes)
    {
        for (const unsigned char* p = (const unsigned char*)bytes; *p; ++p) {
            if (SJIS_IsLeadByte(*p) && p[1]) {
                GLIB_PushInputCode(p[1]);
                GLIB_InputTypeChar(*p);
                ++p;
            } else {
                GLIB_InputTypeChar(*p);
            }
        }
    }
};

TEST_F(TextInput, TypedCharactersAdvanceTheCaret)
{
    Begin(5, 5);
    Type("AB");
    EXPECT_EQ("AB   ", Typed());
    EXPECT_EQ(2, GLIB_TextInput.typedLength);
    EXPECT_EQ(2, GLIB_TextInput.caret);
    EXPECT_STREQ("AB", GLIB_GetTypedText());
}

TEST_F(TextInput, DoubleByteCharacterInTheLastPositionIsDropped)
{
    Begin(4, 4);
    Type("ABC");
    Type("あ");
    EXPECT_EQ("ABC ", Typed());
    EXPECT_EQ(0, GLIB_InputQueueCount());  // its trail byte went with it
}

TEST_F(TextInput, TypingOverALeadByteBlanksItsTrailByte)
{
    Begin(5, 5);
    Type("あB");
    GLIB_InputMoveCaret(-999);
    EXPECT_EQ(0, GLIB_TextInput.caret);
    Type("X");
    EXPECT_EQ("X B  ", Typed());
}

TEST_F(TextInput, LoneLeadByteNeitherHangsNorEntersTheText)
{
    Begin(5, 5);
    GLIB_InputTypeChar(0x82);  // nothing queued behind it
    EXPECT_EQ("     ", Typed());
    GLIB_PushInputCode(13);    // not a trail byte: stays for the loop
    GLIB_InputTypeChar(0x82);
    EXPECT_EQ("     ", Typed());
    EXPECT_EQ(1, GLIB_InputQueueCount());
}

TEST_F(TextInput, CaretStopsAtTheTypedEndAndBeforeTheLastPosition)
{
    Begin(5, 3);
    Type("AB");
    EXPECT_EQ(1, GLIB_InputMoveCaret(-1));
    EXPECT_EQ(1, GLIB_InputMoveCaret(999));
    EXPECT_EQ(2, GLIB_TextInput.caret);
    EXPECT_EQ(0, GLIB_InputMoveCaret(1));
    Type("CDE");
    EXPECT_EQ(4, GLIB_TextInput.caret);  // maximum length - 1
    EXPECT_EQ(0, GLIB_InputMoveCaret(1));
    EXPECT_EQ(2, GLIB_TextInput.scroll);  // kept visible in 3 columns
}

TEST_F(TextInput, InsertInAFullFieldLosesTheLastByteAndBlanksAHalfCharacter)
{
    Begin(5, 5);
    Type("ABCD");
    GLIB_InputMoveCaret(-999);
    GLIB_InputInsertBlank();
    EXPECT_EQ(" ABCD", Typed());
    Begin(5, 5);
    Type("ABCあ");
    GLIB_InputMoveCaret(-999);
    GLIB_InputInsertBlank();
    EXPECT_EQ(" ABC ", Typed());
}

TEST_F(TextInput, DeleteAndBackspaceTakeWholeCharacters)
{
    Begin(6, 6);
    Type("AあB");
    GLIB_InputMoveCaret(-999);
    GLIB_InputMoveCaret(1);
    GLIB_InputDeleteChar();
    EXPECT_EQ("AB    ", Typed());
    EXPECT_EQ(2, GLIB_TextInput.typedLength);
    GLIB_InputMoveCaret(999);
    GLIB_InputBackspace();
    EXPECT_EQ("A     ", Typed());
}

TEST_F(TextInput, ProtectedFieldOnlyBeeps)
{
    Begin(5, 5, 1);
    long beeps = GLIB_TextInputBeeps;
    GLIB_InputTypeChar('A');
    GLIB_InputInsertBlank();
    GLIB_InputDeleteChar();
    GLIB_ToggleInputDefault();
    EXPECT_EQ(beeps + 4, GLIB_TextInputBeeps);
    EXPECT_EQ("     ", Typed());
}

TEST_F(TextInput, OverLongTextsAreCutWithoutSplittingACharacter)
{
    GLIB_BeginTextInput(1, 0, 10, 10, 4, 4);
    GLIB_SetInputText("ABCあい");
    EXPECT_EQ(3, GLIB_TextInput.typedLength);
    GLIB_PresetInputText(4, "ABCあ");
    EXPECT_EQ(3, GLIB_TextInput.typedLength);
    EXPECT_EQ(3, GLIB_TextInput.defaultLength);
    std::string longText(600, 'x');
    GLIB_SetTypedText(longText.c_str());
    EXPECT_EQ(255u, strlen(GLIB_GetTypedText()));
}

TEST_F(TextInput, DefaultTextCountsAsTypedAfterToggle)
{
    GLIB_BeginTextInput(0, 0, 10, 10, 8, 8);
    GLIB_StartTextInput();
    GLIB_SetInputText("12.5");
    EXPECT_EQ(0, GLIB_InputHasText());
    GLIB_ToggleInputDefault();
    EXPECT_EQ(1, GLIB_InputHasText());
    double v = 0;
    EXPECT_EQ(1, GLIB_GetTypedNumber(1, &v));
    EXPECT_EQ(12.5, v);
}

TEST_F(TextInput, MaximaAboveTheFieldAreLibraryErrors)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { GLIB_BeginTextInput(0, 0, 0, 0, 256, 10); }));
    EXPECT_TRUE(fatal.Run([] { GLIB_PresetInputText(256, "x"); }));
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("GLIB_C.cpp:76"));
    EXPECT_NE(std::string::npos, boxes.Boxes()[1].text.find("GLIB_C.cpp:130"));
}

TEST_F(TextInput, LoopFeedsTheFieldAndEndsOnEnter)
{
    Begin(10, 10);
    GLIB_RegisterKey(GLIB_KEY_LEFT);
    // Left with no typed text goes to the key table.
    GLIB_PushInputCode(GLIB_KEY_LEFT);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(GLIB_KEY_LEFT, GLIB_Input.key);
    PostMessageA(window, WM_CHAR, '4', 0);
    PostMessageA(window, WM_CHAR, 0x82, 0);
    PostMessageA(window, WM_CHAR, 0xA0, 0);
    PostMessageA(window, WM_CHAR, ',', 0);
    PostMessageA(window, WM_CHAR, '7', 0);
    PostMessageA(window, WM_KEYDOWN, VK_LEFT, 0);  // where the caret can move: stays in the field
    PostMessageA(window, WM_CHAR, 13, 0);
    EXPECT_EQ(GLIB_INPUT_ENTER, GLIB_InputLoop());
    EXPECT_STREQ("4あ,7", GLIB_GetTypedText());
    EXPECT_EQ(4, GLIB_TextInput.caret);
    GLIB_EndTextInput();
    EXPECT_EQ(0, GLIB_TextInputOn);
}

// ---- drawing state ----

using SavedDrawState = InputWindow;

TEST_F(SavedDrawState, FullRestoreBringsBackKeysFlagsAndTextInput)
{
    GLIB_RegisterKey(27);
    GLIB_SetViewGroupFlag(1, 0);
    GLIB_BeginTextInput(0, 0, 10, 10, 6, 6);
    GLIB_StartTextInput();
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    GLIB_RemoveKey(27);
    GLIB_RegisterKey('q');
    GLIB_ClearViewGroupFlag(1, 0);
    GLIB_SetViewGroupFlag(0, 0);
    GLIB_EndTextInput();
    GLIB_RestoreDrawState(&s, 0);
    GLIB_FreeDrawState(&s);
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    EXPECT_EQ(0, GLIB_DispatchKey('q'));
    EXPECT_EQ(1, GLIB_EndFlags[0][1]);
    EXPECT_EQ(0, GLIB_EndFlags[0][0]);
    EXPECT_EQ(1, GLIB_TextInputOn);
    EXPECT_EQ(nullptr, s.block);
}

TEST_F(SavedDrawState, PartialRestoreGivesBackKeysOnlyAndLeavesTheInputStopped)
{
    GLIB_RegisterKey(27);
    GLIB_BeginTextInput(0, 0, 10, 10, 6, 6);
    GLIB_StartTextInput();
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    GLIB_RemoveKey(27);
    GLIB_SetViewGroupFlag(2, 0);
    GLIB_RestoreDrawState(&s, 1);
    GLIB_FreeDrawState(&s);
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    EXPECT_EQ(1, GLIB_EndFlags[0][2]);
    EXPECT_EQ(0, GLIB_TextInputOn);
}

TEST_F(SavedDrawState, CursorHooksOfANestedCommandDoNotOutliveIt)
{
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    GLIB_SetCursorCallback(0, [](short, double, double) {}, nullptr);
    GLIB_RestoreDrawState(&s, 0);
    GLIB_FreeDrawState(&s);
    EXPECT_EQ(nullptr, GLIB_CursorSlots[0].drawHook);
}

namespace {
short g_innerCode = 0;
void NestedCommand(int)
{
    GLIB_RegisterKey('q');
    GLIB_SetViewGroupFlag(1, 0);
    GLIB_SelectView(0);
    GLIB_Attr.colour = 3;
    GLIB_PushInputCode('q');
    g_innerCode = GLIB_InputLoop();
    GLIB_PushInputCode(27);  // for the outer wait, after this command's state is gone
}
}  // namespace

TEST_F(SavedDrawState, NestedWaitInsideAKeyHandlerRestoresTheOuterStateExactly)
{
    GLIB_SetViewport(4, 0, 0, 0.5, 0.5);
    GLIB_SelectView(4);
    GLIB_Attr.colour = 9;
    GLIB_RegisterKey(27);
    GLIB_SetKeyHandler(400, NestedCommand);
    g_innerCode = 0;
    GLIB_PushInputCode(400);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_InputLoop());
    EXPECT_EQ(27, GLIB_Input.key);
    EXPECT_EQ(GLIB_INPUT_KEY, g_innerCode);
    EXPECT_EQ(0, GLIB_DispatchKey('q'));
    EXPECT_EQ(0, GLIB_EndFlags[0][1]);
    EXPECT_EQ(4, GLIB_State.currentView);
    EXPECT_EQ(9, GLIB_Attr.colour);
}

TEST_F(SavedDrawState, WaitTakesOnlyTheStateSavedForItself)
{
    GLIB_RegisterKey(27);
    GLIB_PushSavedState();  // saved for the next wait
    GLIB_RegisterKey('z');
    HANDLE t = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            Sleep(50);
            GLIB_PushInputCode(27);
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_WaitInput());
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(0, GLIB_SavedStateCount());
    EXPECT_EQ(0, GLIB_DispatchKey('z'));  // the saved key table came back
    // A state saved for an outer wait is left for it by a wait nested inside.
    GLIB_PushSavedState();
    static int left;
    left = -1;
    GLIB_SetKeyHandler(401, [](int) {
        HANDLE t2 = CreateThread(
            NULL, 0,
            [](void*) -> DWORD {
                Sleep(50);
                GLIB_PushInputCode(27);
                return 0;
            },
            NULL, 0, NULL);
        GLIB_WaitInput();
        left = GLIB_SavedStateCount();
        WaitForSingleObject(t2, INFINITE);
        CloseHandle(t2);
        GLIB_PushInputCode(27);  // ends the outer wait
    });
    HANDLE t3 = CreateThread(
        NULL, 0,
        [](void*) -> DWORD {
            Sleep(50);
            GLIB_PushInputCode(401);
            return 0;
        },
        NULL, 0, NULL);
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_WaitInput());
    WaitForSingleObject(t3, INFINITE);
    CloseHandle(t3);
    EXPECT_EQ(1, left);
    EXPECT_EQ(0, GLIB_SavedStateCount());
}

// ---- message line ----

class MessageLine : public InputWindow {
protected:
    void SetUp() override
    {
        InputWindow::SetUp();
        GLIB_Cursor.off = 1;
        double top = (double)(kHeight - 1) / (kWidth - 1);
        GLIB_SetViewWindowNo(3, kSlot);
        GLIB_SetViewWindowNo(2, kSlot);
        GLIB_SetViewport(3, 0, 0, 1, top);
        GLIB_SetWindow(3, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_SetViewport(2, 0, 0, 1, top);
        GLIB_SetWindow(2, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_SelectView(0);
        GLIB_InitMessages();
        GLIB_MessageAreaLines = 0;
    }
};

TEST_F(MessageLine, LevelsGiveTheOuterMessageBackUnchanged)
{
    GLIB_ShowMessage("%s", "100%d done");
    ASSERT_TRUE(GLIB_PushMessageLevel());
    GLIB_ShowMessage("inner %d", 5);
    EXPECT_STREQ("inner 5", GLIB_GetMessageText());
    GLIB_PopMessage();
    EXPECT_EQ(0, GLIB_MessageLevel);
    EXPECT_STREQ("100%d done", GLIB_GetMessageText());
    GLIB_PopMessage();  // nothing below level 0: an empty line
    EXPECT_EQ(0, GLIB_MessageLevel);
    EXPECT_STREQ("", GLIB_GetMessageText());
}

TEST_F(MessageLine, PopOntoAnEmptySlotShowsAnEmptyLine)
{
    ASSERT_TRUE(GLIB_PushMessageLevel());
    GLIB_ShowMessage("x");
    GLIB_PopMessage();
    EXPECT_STREQ("", GLIB_GetMessageText());
}

TEST_F(MessageLine, LevelsStopAtTheEndOfTheList)
{
    for (int k = 1; k < GLIB_MESSAGE_LEVELS; ++k)
        ASSERT_TRUE(GLIB_PushMessageLevel());
    EXPECT_FALSE(GLIB_PushMessageLevel());
    EXPECT_EQ(GLIB_MESSAGE_LEVELS - 1, GLIB_MessageLevel);
}

TEST_F(MessageLine, OverLongTextsAreCut)
{
    std::string longText(3000, 'y');
    GLIB_ShowMessage("%s%s", longText.c_str(), longText.c_str());
    EXPECT_EQ(GLIB_MESSAGE_MAX, GLIB_GetMessageText().GetLength());
}

TEST_F(MessageLine, BoxIsClearedInColourFifteenAtTheTopOfViewThree)
{
    GLIB_ShowMessage("");
    COLORREF c15 = APP_PaletteColour[15] & 0xFFFFFF;
    // left = cw (8 px), top = ymax - 2 px, 16 px high.
    EXPECT_EQ(c15, Pixel(20, 148 - 8));
    EXPECT_EQ(c15, Pixel(200, 148 - 15));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(4, 148 - 8));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(20, 148 - 17));
}

TEST_F(MessageLine, MessagesDoNotEnterARecordedSegment)
{
    GLIB_DeleteSegment(3);
    GLIB_Segments[3].buffer = MEM_CreateBuffer();
    GLIB_State.openSegment = 3;
    GLIB_ShowMessage("recording");
    GLIB_ShowMessageBeep(2, "warn");
    EXPECT_EQ(3, GLIB_State.openSegment);
    EXPECT_EQ(0, GLIB_Segments[3].length);
    GLIB_DeleteSegment(3);
}

TEST_F(MessageLine, KindLineBeepsOnlyForKindsOneAndTwoWithBeepOn)
{
    long beeps = GLIB_MessageBeeps;
    GLIB_ShowMessageBeep(2, "off");
    EXPECT_EQ(beeps, GLIB_MessageBeeps);
    GLIB_BeepEnabled = true;
    GLIB_ShowMessageBeep(1, "on");
    GLIB_ShowMessageBeep(5, "other");
    EXPECT_EQ(beeps + 1, GLIB_MessageBeeps);
    GLIB_BeepEnabled = false;
    EXPECT_EQ(APP_PaletteColour[8] & 0xFFFFFF, Pixel(9, 148 - 22));  // kind 5 on background 8 (top row of its cell)
}

TEST_F(MessageLine, AreaTextOnlyInsideTheArea)
{
    EXPECT_EQ(0, GLIB_ShowAreaText(0, 0, 0, 15, "x"));
    GLIB_MessageAreaLines = 3;
    EXPECT_EQ(0, GLIB_ShowAreaText(0, 3, 0, 15, "x"));
    EXPECT_EQ(0, GLIB_ShowAreaText(0, -3, 0, 15, "x"));
    EXPECT_EQ(4, GLIB_ShowAreaText(2, 1, 0, 15, "%d", 1234));
    EXPECT_EQ(2, GLIB_ShowAreaText(-4, -1, 0, 15, "ab"));
}

TEST_F(MessageLine, PromptWithoutListWindowsIsCancelledAndKeepsItsText)
{
    EXPECT_EQ(GLIB_INPUT_KEY, GLIB_Prompt(10, "5", "高さ"));
    static double limit;
    GLIB_PromptHook = [](int, const char* initial, double, double, double widthLimit, int, char* out) {
        limit = widthLimit;
        strcpy(out, initial);
        strcat(out, "0");
        return (unsigned short)GLIB_INPUT_ENTER;
    };
    EXPECT_EQ(GLIB_INPUT_ENTER, GLIB_Prompt(5, "1.", "%s", "x"));
    EXPECT_STREQ("1.0", GLIB_GetTypedText());
    EXPECT_EQ(0.0, limit);
    // A text that leaves too little room narrows the window to the rest less one character.
    std::string wide(20, 'w');
    GLIB_Prompt(10, "", "%s", wide.c_str());
    EXPECT_DOUBLE_EQ(200.0 - (8 + 20 * 8) - 8, limit);
    GLIB_PromptHook = nullptr;
}

// ---- groups ----

struct GroupCase {
    int window, first, group, place;
};
class WindowGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(WindowGroups, MapWindowsToGroupsOfSix)
{
    const GroupCase& c = GetParam();
    int g = -9, p = -9;
    EXPECT_EQ(c.first, GLIB_GetWindowGroup(c.window, &g, &p));
    EXPECT_EQ(c.group, g);
    EXPECT_EQ(c.place, p);
}

INSTANTIATE_TEST_SUITE_P(Input, WindowGroups,
                         ::testing::Values(GroupCase{5, 5, 0, 0}, GroupCase{10, 5, 0, 5}, GroupCase{11, 11, 1, 0},
                                           GroupCase{40, 35, 5, 5}, GroupCase{41, 255, 255, -1},
                                           GroupCase{4, 255, 255, -1}));

struct ScaleCase {
    double scale;
    const char* text;
};
class ScaleText : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleText, UsesTheWholeNumberFormFromTheMillionOn)
{
    char text[64];
    GLIB_FormatScale(GetParam().scale, text, sizeof text);
    EXPECT_STREQ(GetParam().text, text);
}

INSTANTIATE_TEST_SUITE_P(Input, ScaleText,
                         ::testing::Values(ScaleCase{999999.9, "S:1/1000000"}, ScaleCase{2500000, "S:1/2500000"},
                                           ScaleCase{500, "S:1/500"}, ScaleCase{1234.5, "S:1/1234.5"}));

namespace {
double g_extent[4];
void Extent(double* a, double* b, double* c, double* d)
{
    *a = g_extent[0];
    *b = g_extent[1];
    *c = g_extent[2];
    *d = g_extent[3];
}
int g_redraws = 0;
void Redraw() { ++g_redraws; }
}  // namespace

class Groups : public InputWindow {
protected:
    void SetUp() override
    {
        InputWindow::SetUp();
        GLIB_Cursor.off = 1;
        GLIB_ResetGroups();
        double top = (double)(kHeight - 1) / (kWidth - 1);
        GLIB_SetViewWindowNo(5, kSlot);
        GLIB_SetViewport(5, 0, 0, 1, top);
        GLIB_SetWindow(5, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_SetGroupCallbacks(0, Redraw, Extent);
        GLIB_Groups[0].windows[0].slot = kSlot;
        GLIB_Groups[0].windows[0].shown = 1;
        g_redraws = 0;
    }
    void TearDown() override
    {
        GLIB_ResetGroups();
        InputWindow::TearDown();
    }
};

TEST_F(Groups, ZeroWidthExtentGetsTenMinimumExtentsOfMargin)
{
    g_extent[0] = 10;
    g_extent[1] = 0;
    g_extent[2] = 10;
    g_extent[3] = 100;
    GLIB_ZoomGroupToExtent(0);
    const double* z = GLIB_Groups[0].windows[0].zoom;
    EXPECT_DOUBLE_EQ(10 - 10 * GLIB_MinExtent, z[0]);
    EXPECT_DOUBLE_EQ(-5, z[1]);
    EXPECT_DOUBLE_EQ(105, z[3]);
    EXPECT_EQ(0, GLIB_Groups[1 - 1].windows[1].shown);
    EXPECT_EQ(-1, GLIB_CurrentWindow);
}

TEST_F(Groups, ZoomToAPointWidensItByHundredThenAddsTheMargin)
{
    GLIB_CurrentWindow = 5;
    GLIB_ZoomToRect(50, 50, 50, 50);
    const GLIB_VIEW& v = GLIB_Views[5];
    EXPECT_DOUBLE_EQ(-60, v.wy1);  // 200 high + 5 % on each side, the x range follows the aspect
    EXPECT_DOUBLE_EQ(160, v.wy2);
    EXPECT_NEAR(50, (v.wx1 + v.wx2) / 2, 1e-9);
    EXPECT_EQ(1, g_redraws);
    EXPECT_DOUBLE_EQ(v.wy1, GLIB_Groups[0].windows[0].zoom[1]);
}

TEST_F(Groups, ZoomToDataExtentRedrawsTheWindowUnderItsStateAndKeepsTheCurrentView)
{
    g_extent[0] = 0;
    g_extent[1] = 0;
    g_extent[2] = 1000;
    g_extent[3] = 750;
    GLIB_CurrentWindow = 5;
    GLIB_SelectView(0);
    GLIB_RegisterKey(27);
    GLIB_ZoomToDataExtent();
    EXPECT_EQ(1, g_redraws);
    EXPECT_EQ(0, GLIB_State.currentView);
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    EXPECT_GT(GLIB_GetViewScale(5), 0.0);
}

TEST_F(Groups, TransformedWindowHidesTheScale)
{
    static std::string shown;
    static int hidden;
    shown.clear();
    hidden = 0;
    GLIB_ScaleWindowHook = [](const char* t) {
        if (t)
            shown = t;
        else
            ++hidden;
    };
    GLIB_ShowScale(5);
    EXPECT_EQ(0u, shown.find("S:1/"));
    GLIB_ShowCoordLabels(5, 1);
    EXPECT_STREQ("sX:", GLIB_CursorSlots[5].xLabel);
    GLIB_ShowScale(5);
    EXPECT_EQ(1, hidden);
    GLIB_ShowCoordLabels(5, 0);
    EXPECT_STREQ("mY:", GLIB_CursorSlots[5].yLabel);
    GLIB_ScaleWindowHook = nullptr;
}

// ---- what the field draws ----

namespace {
std::vector<std::string>& Texts()
{
    static std::vector<std::string> t;
    return t;
}
void CollectTexts(const unsigned char* data, int length) { Texts().emplace_back((const char*)data, length); }
bool Drawn(const std::string& bytes)
{
    for (const std::string& b : Texts())
        if (b.find(bytes) != std::string::npos)
            return true;
    return false;
}
}  // namespace

TEST_F(TextInput, AFieldThatCutsADoubleByteCharacterShowsAQuestionMark)
{
    GLIB_FlushDrawing();
    Texts().clear();
    GLIB_ReplayObserver = CollectTexts;
    GLIB_BeginTextInput(1, 0, 10, 10, 6, 3);
    GLIB_SetInputText("ABあC");
    GLIB_FlushDrawing();
    GLIB_ReplayObserver = nullptr;
    EXPECT_TRUE(Drawn("AB?"));
    EXPECT_FALSE(Drawn("AB\x82"));
}

TEST_F(TextInput, CaretPlacesTheImeWindowAtItsColumn)
{
    typedef HIMC(WINAPI * GetFn)(HWND);
    typedef BOOL(WINAPI * GetWinFn)(HIMC, LPCOMPOSITIONFORM);
    typedef BOOL(WINAPI * RelFn)(HWND, HIMC);
    HMODULE imm = LoadLibraryA("imm32.dll");
    ASSERT_TRUE(imm != NULL);
    GetFn get = (GetFn)GetProcAddress(imm, "ImmGetContext");
    GetWinFn getWindow = (GetWinFn)GetProcAddress(imm, "ImmGetCompositionWindow");
    RelFn release = (RelFn)GetProcAddress(imm, "ImmReleaseContext");
    HIMC context = get(window);
    if (!context)
        GTEST_SKIP() << "no input context under this display";
    release(window, context);
    Begin(10, 10);
    Type("AB");
    GLIB_InputCaretErase();
    GLIB_ShowInputCaret();
    context = get(window);
    COMPOSITIONFORM form = {};
    ASSERT_TRUE(getWindow(context, &form));
    release(window, context);
    EXPECT_EQ((DWORD)CFS_FORCE_POSITION, form.dwStyle);
    EXPECT_EQ(10 + 2 * GLIB_CharWidth, form.ptCurrentPos.x);
    EXPECT_EQ(kHeight - 1 - 10, form.ptCurrentPos.y);
}

struct GridColourCase {
    COLORREF background, grid;
};
class GridColours : public ::testing::TestWithParam<GridColourCase> {};

TEST_P(GridColours, LiftDarkBytesAndLowerBrightOnes)
{
    EXPECT_EQ((int)(0x40000000 | GetParam().grid), GLIB_GridColour(GetParam().background));
}

INSTANTIATE_TEST_SUITE_P(Input, GridColours,
                         ::testing::Values(GridColourCase{RGB(0, 0, 0), RGB(112, 112, 112)},
                                           GridColourCase{RGB(200, 50, 120), RGB(136, 162, 56)},
                                           GridColourCase{RGB(111, 112, 255), RGB(223, 48, 191)}));

TEST_F(Groups, RedrawDrawsTheGridOfTheGroup)
{
    GLIB_Grids[1] = GLIB_GRID{1, 50, 0};
    GLIB_CurrentWindow = 5;
    GLIB_RedrawWindow();
    GLIB_Grids[1] = GLIB_GRID{0, 0, 0};
    EXPECT_EQ(RGB(112, 112, 112), Pixel(50, 75));
    EXPECT_EQ(RGB(112, 112, 112), Pixel(100, 10));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(75, 75));
    // A pitch under 10 pixels draws nothing.
    GLIB_Grids[1] = GLIB_GRID{1, 5, 0};
    GLIB_DrawRectangle(0, 0, 200, 150, 0, 0, 1, 0, 255);
    GLIB_RedrawWindow();
    GLIB_Grids[1] = GLIB_GRID{0, 0, 0};
    EXPECT_EQ(RGB(0, 0, 0), Pixel(50, 75));
}

namespace {
int g_largestTried = 0;
void RowsOf20(void*, int rows, int* w, int* h)
{
    if (rows > g_largestTried)
        g_largestTried = rows;
    *w = 200;
    *h = rows * 20;
}
}  // namespace

TEST_F(Groups, ListWindowsAreFittedOnTheScreenByHalving)
{
    int x = -1, y = -1;
    int sh = GetSystemMetrics(SM_CYSCREEN);
    RECT anchor = {100, 100, 300, 120};
    g_largestTried = 0;
    EXPECT_EQ(10, GLIB_FitListWindow(nullptr, RowsOf20, 10, 0, 2, &anchor, &x, &y));
    EXPECT_EQ(100, x);
    EXPECT_EQ(120, y);
    g_largestTried = 0;
    int rows = GLIB_FitListWindow(nullptr, RowsOf20, 5000, 0, 0x111, nullptr, &x, &y);
    EXPECT_EQ(2048, g_largestTried);
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows * 20, sh);
    int frame = 0;
    RowsOf20(nullptr, 0, &frame, &frame);
    EXPECT_GT((rows + 1) * 20, sh - 100);  // about as many as the screen holds
    EXPECT_GE(y, 0);
}

TEST_F(Groups, LayoutFlagsTheMainViewForClicksAndKeepsItsRightClick)
{
    GLIB_Groups[0].windows[0].zoom[0] = 0;
    GLIB_Groups[0].windows[0].zoom[1] = 0;
    GLIB_Groups[0].windows[0].zoom[2] = 400;
    GLIB_Groups[0].windows[0].zoom[3] = 300;
    GLIB_SetViewGroupFlag(2, 5);
    GLIB_SetGroupLayout(0, -1);
    EXPECT_EQ(1, GLIB_EndFlags[5][1]);
    EXPECT_EQ(1, GLIB_EndFlags[5][2]);
    EXPECT_DOUBLE_EQ(300, GLIB_Views[5].wy2);
}

TEST_F(Groups, MainGroupViewsAreLinkedToViewFiveAndBack)
{
    GLIB_SetViewWindowNo(6, kSlot);
    GLIB_SetViewport(6, 0, 0, 0.5, 0.5);
    GLIB_Groups[0].windows[1].slot = kSlot;
    GLIB_Groups[0].windows[1].shown = 1;
    GLIB_SelectView(0);
    GLIB_LinkMainGroupViews();
    EXPECT_EQ(5, GLIB_Views[6].group);
    EXPECT_EQ(0, GLIB_State.currentView);
    GLIB_UnlinkMainGroupViews();
    EXPECT_EQ(6, GLIB_Views[6].group);
}

TEST_F(Groups, ZoomDragRectangleKeepsTheViewsAspect)
{
    GLIB_SelectView(5);
    GLIB_SetDragStart(100, 75);
    GLIB_DragZoomRect(120, 76);
    EXPECT_DOUBLE_EQ(80, GLIB_DragRect[0]);
    EXPECT_DOUBLE_EQ(120, GLIB_DragRect[2]);
    EXPECT_DOUBLE_EQ(75 - 15, GLIB_DragRect[1]);
    GLIB_DragZoomRect(101, 105);
    EXPECT_DOUBLE_EQ(45, GLIB_DragRect[1]);
    EXPECT_DOUBLE_EQ(140, GLIB_DragRect[2]);  // the height decides: 30 / 0.75
}

TEST_F(Groups, RedrawRunsWithoutTheCursorHooksAndGivesEverythingBack)
{
    static int hooksSeen;
    hooksSeen = -1;
    GLIB_SetGroupCallbacks(0, [] { hooksSeen = GLIB_CursorSlots[5].drawHook != nullptr; }, Extent);
    GLIB_CursorSlots[5].drawHook = [](short, double, double) {};
    GLIB_BeginTextInput(0, 0, 10, 10, 6, 6);
    GLIB_StartTextInput();
    GLIB_RegisterKey(27);
    GLIB_SetViewGroupFlag(1, 5);
    GLIB_SelectView(5);
    GLIB_RedrawCurrentView();
    EXPECT_EQ(0, hooksSeen);
    EXPECT_NE(nullptr, GLIB_CursorSlots[5].drawHook);
    EXPECT_EQ(1, GLIB_TextInputOn);
    EXPECT_EQ(1, GLIB_IsEscRegistered());
    EXPECT_EQ(1, GLIB_EndFlags[5][1]);
    EXPECT_EQ(5, GLIB_State.currentView);
    GLIB_CursorSlots[5].drawHook = nullptr;
}

TEST_F(Groups, MainGroupRedrawVisitsTheShownWindowsAndKeepsTheCurrentWindow)
{
    GLIB_SetViewWindowNo(7, kSlot);
    GLIB_SetViewport(7, 0, 0, 0.5, 0.5);
    GLIB_Groups[0].windows[2].slot = kSlot;
    GLIB_Groups[0].windows[2].shown = 1;
    GLIB_Groups[0].windows[1].slot = kSlot;  // exists but hidden
    GLIB_CurrentWindow = 11;
    GLIB_RedrawMainGroup();
    EXPECT_EQ(2, g_redraws);
    EXPECT_EQ(11, GLIB_CurrentWindow);
}

TEST(DriveKinds, FixedDriveAndMissingRoot)
{
    EXPECT_EQ(2, GLIB_GetDriveKind('C'));
    char letter = 0;
    for (char c = 'Q'; c <= 'Y' && !letter; ++c) {
        char root[4] = {c, ':', '\\', 0};
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            letter = c;
    }
    if (letter)
        EXPECT_EQ(-1, GLIB_GetDriveKind(letter));
}
