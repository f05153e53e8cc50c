/*
 * Checks the folder chooser and the debug trace window without a person at the screen. The chooser
 * tests replace two shell calls: FakeBrowse takes the next scripted answer and leaves it in
 * pendingPath, and FakePathFromList then hands that path back, so the browse call has to come
 * first. Both reach the script through g_browser, which the DlgFolder fixture sets before a test
 * and clears after it. The callback and trace window tests use real windows and read their state
 * back through Win32 calls.
 */
#include "tests/ui/dlg_fixture.h"
#include "support/seam_override.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "ui/diag_trace.h"
#include "seams/seams_dialogs.h"
#include "ui/dlg_folder.h"
#include <objbase.h>
#include <shlobj.h>
#include <cstring>
#include <string>
#include <vector>

// ---- Folder chooser (the browser is a person's choice: a fake answers) ----

namespace {
// next moves on with every call, cancelled ones too, so openedOn and answers share an index:
// openedOn[2] belongs to answers[2].
struct FakeBrowser {
    std::vector<std::string> openedOn;  // the folder each call preselected ("" none)
    std::vector<std::string> answers;   // "" = cancel
    size_t next = 0;
    UINT flags = 0;
    HWND owner = NULL;
    std::string pendingPath;
};
// The seams take plain function pointers with no room for a context, hence a global to reach the
// fixture's script.
FakeBrowser* g_browser;

PIDLIST_ABSOLUTE WINAPI FakeBrowse(LPBROWSEINFOA info)
{
    // lParam carries the start folder as a string; null is recorded as an empty string, because a
    // std::string must not be built from a null pointer.
    g_browser->openedOn.push_back(info->lParam ? (const char*)info->lParam : "");
    g_browser->flags = info->ulFlags;
    g_browser->owner = info->hwndOwner;
    // A call beyond the end of the script counts as a cancel too.
    std::string answer = g_browser->next < g_browser->answers.size() ? g_browser->answers[g_browser->next] : "";
    ++g_browser->next;
    if (answer.empty())
        return nullptr;
    g_browser->pendingPath = answer;
    // An empty item list from the shell allocator, freed by the chooser.
    USHORT* list = (USHORT*)CoTaskMemAlloc(sizeof(USHORT));
    *list = 0;
    return (PIDLIST_ABSOLUTE)list;
}

BOOL WINAPI FakePathFromList(PCIDLIST_ABSOLUTE, LPSTR path)
{
    strcpy(path, g_browser->pendingPath.c_str());
    return TRUE;
}

class DlgFolder : public ::testing::Test {
protected:
    FakeBrowser browser;
    SeamOverride<PIDLIST_ABSOLUTE(WINAPI*)(LPBROWSEINFOA)> browse{SEAM_SHBrowseForFolderA, &FakeBrowse};
    SeamOverride<BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, LPSTR)> path{SEAM_SHGetPathFromIDListA, &FakePathFromList};
    void SetUp() override { g_browser = &browser; }
    void TearDown() override { g_browser = nullptr; }
};
}  // namespace

TEST_F(DlgFolder, CallsWithoutAStartFolderOpenOnTheLastChoice)
{
    browser.answers = {"C:\\現場\\出力", "D:\\データ", "", "E:\\別"};
    char out[MAX_PATH] = "";
    // The last folder is kept outside this test, so its present value is read first and used as
    // the expectation; it need not be empty.
    const std::string before = DLG_GetLastFolder();
    ASSERT_EQ(DLG_BrowseFolder(NULL, out, nullptr, "出力フォルダー"), 1);
    EXPECT_STREQ(out, "C:\\現場\\出力");
    EXPECT_EQ(browser.openedOn[0], before);
    EXPECT_EQ(browser.flags, (UINT)0x45);

    // A starting folder is used, and neither reads nor changes the last folder.
    ASSERT_EQ(DLG_BrowseFolder(NULL, out, "F:\\開始", "題"), 1);
    EXPECT_EQ(browser.openedOn[1], "F:\\開始");
    EXPECT_STREQ(out, "D:\\データ");
    EXPECT_STREQ(DLG_GetLastFolder(), "C:\\現場\\出力");

    // Cancelling leaves the buffer and the last folder alone.
    strcpy(out, "そのまま");
    EXPECT_EQ(DLG_BrowseFolder(NULL, out, nullptr, "題"), 0);
    EXPECT_EQ(browser.openedOn[2], "C:\\現場\\出力");
    EXPECT_STREQ(out, "そのまま");
    EXPECT_STREQ(DLG_GetLastFolder(), "C:\\現場\\出力");

    // The last folder is still the first answer here, since the second call had a start folder and
    // the third was cancelled; this fourth call replaces it.
    ASSERT_EQ(DLG_BrowseFolder(NULL, out, nullptr, "題"), 1);
    EXPECT_EQ(browser.openedOn[3], "C:\\現場\\出力");
    EXPECT_STREQ(DLG_GetLastFolder(), "E:\\別");
}

TEST_F(DlgFolder, OwnerIsTheMainWindowOnTheGuiThread)
{
    const DWORD savedId = APP_GuiThreadId;
    const HWND savedMain = APP_MainWindow;
    HWND main = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    APP_RecordGuiThread(main);
    browser.answers = {"", ""};
    char out[MAX_PATH] = "";
    DLG_BrowseFolder(NULL, out, "C:\\", "題");
    // A NULL owner becomes the recorded main window; the next call shows that a given owner is
    // passed through.
    EXPECT_EQ(browser.owner, main);
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    DLG_BrowseFolder(other, out, "C:\\", "題");
    EXPECT_EQ(browser.owner, other);
    DestroyWindow(other);
    DestroyWindow(main);
    APP_GuiThreadId = savedId;
    APP_MainWindow = savedMain;
}

TEST(DlgFolderCallback, InitialisedBrowserIsSentTheStartFolder)
{
    // A window that records what the callback sends it.
    static std::string selected;
    static WPARAM isPath = 0;
    // A window procedure has no captures, and a local struct can use only static locals of the
    // function around it, which is why selected and isPath are static.
    struct Proc {
        static LRESULT CALLBACK Run(HWND w, UINT msg, WPARAM wp, LPARAM lp)
        {
            if (msg == BFFM_SETSELECTIONA) {
                isPath = wp;
                selected = (const char*)lp;
                return 0;
            }
            return DefWindowProcA(w, msg, wp, lp);
        }
    };
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Proc::Run;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "FolderCallbackProbe";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "FolderCallbackProbe", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(w, (HWND)NULL);
    const char* start = "C:\\開始";
    // The two calls that must send nothing come first, while selected is still empty; after the
    // last call that check could no longer tell.
    EXPECT_EQ(DLG_BrowseFolderCallback(w, BFFM_SELCHANGED, 0, (LPARAM)start), 0);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(DLG_BrowseFolderCallback(w, BFFM_INITIALIZED, 0, 0), 0);
    EXPECT_TRUE(selected.empty()) << "no start folder, nothing sent";
    EXPECT_EQ(DLG_BrowseFolderCallback(w, BFFM_INITIALIZED, 0, (LPARAM)start), 0);
    EXPECT_EQ(selected, start);
    EXPECT_EQ(isPath, (WPARAM)TRUE);
    DestroyWindow(w);
}

// ---- The debug trace window ----

TEST(TraceWindow, ModelessOutputWindowWithAReadOnlyEditShowsTraceLines)
{
    // reserved starts at 7 so that the 0 expected below has to come from DIAG_CreateTraceWindow.
    DIAG_TRACE_WINDOW record = {nullptr, NULL, 7};
    DIAG_CreateTraceWindow(&record);
    ASSERT_NE(record.window, (HWND)NULL);
    ASSERT_NE(record.dialog, nullptr);
    EXPECT_EQ(record.reserved, 0);
    DLG_BASE_CLASS* dlg = (DLG_BASE_CLASS*)record.dialog;
    EXPECT_EQ(dlg->modeless, 1);
    EXPECT_EQ(DLG_FindByWindow(record.window), dlg);
    char title[64];
    GetWindowTextA(record.window, title, sizeof title);
    EXPECT_STREQ(title, "出力");
    const DWORD windowStyle = (DWORD)GetWindowLongA(record.window, GWL_STYLE);
    EXPECT_EQ(windowStyle & 0x90CA0000u, 0x90CA0000u) << "visible popup, caption, system menu, minimise box";
    HWND edit = GetDlgItem(record.window, 1000);
    ASSERT_NE(edit, (HWND)NULL);
    const DWORD style = (DWORD)GetWindowLongA(edit, GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_GT(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 30000) << "the text limit is lifted";
    MENUITEMINFOA mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STATE;
    // FALSE asks for the window's current menu; TRUE would reset it to the default and lose the
    // greyed Close entry.
    GetMenuItemInfoA(GetSystemMenu(record.window, FALSE), SC_CLOSE, FALSE, &mi);
    EXPECT_TRUE(mi.fState & MFS_GRAYED) << "the user cannot close it";
    // The expected width is 400 dialog units, which MapDialogRect turns into pixels using this
    // dialog's font.
    RECT client, du = {0, 0, 400, 90};
    GetClientRect(record.window, &client);
    MapDialogRect(record.window, &du);
    EXPECT_EQ(client.right, du.right);

    DIAG_TRACE_WINDOW* saved = DIAG_TraceWindow;
    // The local record serves as the global trace window for this one call only, so the global
    // does not keep pointing at it when the test ends.
    DIAG_TraceWindow = &record;
    DIAG_AppendTraceText("一行目\n二行目");
    DIAG_TraceWindow = saved;
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    char text[128];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "一行目\r\n二行目");

    // The start-up sets the keep-enabled flag; message boxes then leave the window usable.
    dlg->keepEnabled = 1;
    DLG_DisableAll(nullptr);
    EXPECT_TRUE(IsWindowEnabled(record.window));
    delete dlg;
    EXPECT_FALSE(IsWindow(record.window));
    EXPECT_EQ(DLG_GetOpenCount(), 0);
}
