// The kit against the platform as the program runs it: floating-point traps enabled on the GUI
// thread, the real shell folder browser, resizing with anchors.
#include "tests/ui/dlg_fixture.h"
#include "support/fatal_capture.h"
#include "sys/diag.h"
#include "ui/dlg_folder.h"
#include "ui/dlg_layout.h"
#include <float.h>
#include <objbase.h>

namespace {

// Puts many kinds of control on one dialog, so that creating, painting and validating them happens
// under the floating-point traps. The list view, tree view and progress bar are given no variable
// to write back to.
class AllControls : public DLG_LAYOUT_CLASS {
public:
    int number = 3;
    double real = 1.5;
    unsigned char check = 1, choice = 1, level = 50;
    CString date = "2025/6/30";
    int DescribeRows() override
    {
        const DWORD child = WS_CHILD | WS_VISIBLE;
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddControl(row, &number, nullptr, DLG_CONTROL_KIND{DLG_TYPE_I32, DLG_CLASS_EDIT, 0, (int)child}, 40, -1, 4);
        DLG_AddControl(row, &real, nullptr, DLG_CONTROL_KIND{DLG_TYPE_DOUBLE, DLG_CLASS_EDIT, 0, (int)child}, 40, -1, 4);
        DLG_AddCheckBox(row, &check, DLG_TYPE_U8, "確認", -1, -1, -1);
        row = DLG_StartRow(this);
        CStringArray items;
        items.Add("一");
        items.Add("二");
        DLG_AddComboBox(row, &choice, &items, "選択", 60, 4);
        DLG_AddControl(row, &level, nullptr, DLG_CONTROL_KIND{DLG_TYPE_U8, DLG_CLASS_TRACKBAR, 0, (int)child}, 60, -1, -1);
        row = DLG_StartRow(this, 60);
        DLG_AddControl(row, &date, nullptr, DLG_CONTROL_KIND{DLG_TYPE_TEXT, DLG_CLASS_DATE, 0, (int)child}, 70, -1, 4);
        DLG_AddControl(row, nullptr, nullptr, DLG_CONTROL_KIND{0, DLG_CLASS_LISTVIEW, 0, (int)(child | LVS_REPORT)}, 60, -1, 4);
        DLG_AddControl(row, nullptr, nullptr, DLG_CONTROL_KIND{0, DLG_CLASS_TREEVIEW, 0, (int)child}, 40, -1, 4);
        DLG_AddControl(row, nullptr, nullptr, DLG_CONTROL_KIND{0, DLG_CLASS_PROGRESS, 0, (int)child}, 40, -1, -1);
        return 0;
    }
};

}  // namespace

// Runs the whole life of a dialog inside a capture, so a trap shows up as a failed expectation. A
// failed creation shows too, because number would then still be 3 instead of 8.
TEST(DlgPlatform, EveryControlKindRunsWithTheGuiThreadsFloatingPointTraps)
{
    // A mask of 0 changes nothing and just reads the control word, so it can be put back below.
    const unsigned saved = _controlfp(0, 0);
    DIAG_SetupGuiFp();
    FatalCapture trap;
    AllControls dlg;
    const bool trapped = trap.Run([&] {
        HWND w = DLG_CreateLayoutModeless(&dlg, "全種類", NULL, 9);
        if (w) {
            // Shown, painted and pumped inside the capture, so that the controls' drawing code
            // also runs with the traps on.
            ShowWindow(w, SW_SHOW);
            UpdateWindow(w);
            Pump();
            SendDlgItemMessageA(w, DLG_PackId(0, 0), WM_SETTEXT, 0, (LPARAM)"8");
            // 1e400 lies above the largest double, about 1.8e308, so it cannot be converted.
            // Validation must answer 3 for it, and 0 once the text is 2.25.
            SendDlgItemMessageA(w, DLG_PackId(0, 1), WM_SETTEXT, 0, (LPARAM)"1e400");
            EXPECT_EQ(DLG_ValidateItems(&dlg), 3) << "a huge number is out of range, not a trap";
            SendDlgItemMessageA(w, DLG_PackId(0, 1), WM_SETTEXT, 0, (LPARAM)"2.25");
            EXPECT_EQ(DLG_ValidateItems(&dlg), 0);
            DLG_End(&dlg, 1);
        }
    });
    // The status flags are cleared before the old control word returns, so an exception recorded
    // here cannot carry over into later code. Both steps come before the expectations, which then
    // run with the saved settings.
    _clearfp();
    _controlfp(saved, DIAG_FP_MASK);
    EXPECT_FALSE(trapped) << "exception " << std::hex << trap.code;
    EXPECT_EQ(dlg.number, 8);
    EXPECT_EQ(dlg.real, 2.25);
    EXPECT_EQ(dlg.result, 1);
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}

// Creates a list box that stretches and a button that moves, and describes both to the dialog
// through an anchor.
class Resizable : public DLG_BASE_CLASS {
public:
    HWND list = NULL, button = NULL;
    int OnInitControls() override
    {
        list = DLG_CreateControls(this, 100, 0, DLG_CLASS_LISTBOX, 0, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 4, 4, 100, 60);
        button = DLG_CreateControls(this, 101, 0, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE, 110, 4, 40, 14);
        anchor = new DLG_ANCHOR;
        anchor->weights = {10};
        // Flag 1 goes with the first of the three indices, flags 2 and 4 with the second and
        // third. Where a flag is set the index is 0, the single weight; the other places hold -1.
        anchor->controls.push_back(DLG_ANCHOR_ENTRY{list, 1, {0, -1, -1}});
        anchor->controls.push_back(DLG_ANCHOR_ENTRY{button, 2 | 4, {-1, 0, 0}});
        anchor->minTrackWidth = 150;
        anchor->minTrackHeight = 120;
        RECT client;
        GetClientRect(window, &client);
        // The client size at initialisation is the base for the first resize, so the growth is
        // counted from here.
        anchor->lastWidth = client.right;
        anchor->lastHeight = client.bottom;
        return 0;
    }
};

TEST(DlgPlatform, AnchoredControlsStretchAndMoveWithTheDialog)
{
    Resizable dlg;
    BuildTestTemplate(&dlg, "伸縮", kTestStyle | WS_THICKFRAME, 160, 80);
    HWND w = DLG_CreateModeless(&dlg);
    ASSERT_NE(w, (HWND)NULL);
    RECT list0, button0;
    GetWindowRect(dlg.list, &list0);
    GetWindowRect(dlg.button, &button0);
    RECT client;
    GetClientRect(w, &client);
    // The message is sent without resizing the window itself, so the new size has to be taken from
    // lParam. The growth is 30 by 20 pixels.
    SendMessageA(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right + 30, client.bottom + 20));
    RECT list1, button1;
    GetWindowRect(dlg.list, &list1);
    GetWindowRect(dlg.button, &button1);
    EXPECT_EQ(list1.right - list1.left, list0.right - list0.left + 30);
    EXPECT_EQ(list1.bottom - list1.top, list0.bottom - list0.top + 20);
    EXPECT_EQ(button1.left - button0.left, 30);
    EXPECT_EQ(button1.top - button0.top, 20);
    EXPECT_EQ(button1.right - button1.left, button0.right - button0.left);
    EXPECT_EQ(dlg.anchor->weights[0], 30);
    // Taken as a real size, 1 by 1 would pull the controls far inwards, so a minimised dialog must
    // leave them alone.
    SendMessageA(w, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(1, 1));
    GetWindowRect(dlg.button, &button0);
    EXPECT_EQ(button0.left, button1.left) << "minimising moves nothing";
    // Starts zeroed, so the limits read back below come from handling the message.
    MINMAXINFO info = {};
    SendMessageA(w, WM_GETMINMAXINFO, 0, (LPARAM)&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 150);
    EXPECT_EQ(info.ptMinTrackSize.y, 120);
    DLG_End(&dlg, 0);
}

namespace {
HHOOK g_hook;
// May pass 1, since a dialog can be activated more than once; the test asks for at least one.
int g_browserSeen;
// Looks for a window of the dialog class #32770 being activated and presses its OK button. The
// command is posted, so it is handled from the queue and not in the middle of the activation. The
// next hook's result is returned because a nonzero value from a CBT hook would prevent the
// activation.
LRESULT CALLBACK PressOkOnTheBrowser(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE) {
        char cls[32] = "";
        GetClassNameA((HWND)wp, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0) {
            ++g_browserSeen;
            // After the browser has selected its start folder.
            PostMessageA((HWND)wp, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}
}  // namespace

// Accepts the shell's browser without choosing anything, so the path that comes back has to be the
// start folder. The Windows directory serves because it is sure to exist.
TEST(DlgPlatform, RealFolderBrowserOpensOnTheStartFolder)
{
    OleInitialize(NULL);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    g_browserSeen = 0;
    // Has to be in place before DLG_BrowseFolder, which waits until the dialog is answered. The
    // hook is limited to this thread and its procedure is in this program, so no module handle is
    // needed.
    g_hook = SetWindowsHookExA(WH_CBT, &PressOkOnTheBrowser, NULL, GetCurrentThreadId());
    char out[MAX_PATH] = "";
    const int chosen = DLG_BrowseFolder(NULL, out, windows, "フォルダーの選択");
    UnhookWindowsHookEx(g_hook);
    OleUninitialize();
    EXPECT_GE(g_browserSeen, 1);
    ASSERT_EQ(chosen, 1);
    EXPECT_STREQ(out, windows);
}
