// The document tree of a witness-point information folder and its dialog.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include "construct/witness.h"
#include "seams/seams_dialogs.h"
#include "seams/seams_shell.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "witness_files.h"

// ---- documents --------------------------------------------------------------------------------

TEST(WitnessDocuments, TheTreeLeavesOutHiddenEntriesAndKeepsFolders)
{
    Scratch s;
    const std::string docs = s.Path("資料");
    CreateDirectoryA(docs.c_str(), NULL);
    WriteText(docs + "\\report.txt", "r");
    WriteText(docs + "\\hidden.txt", "h");
    // Left out because of its attribute.
    SetFileAttributesA((docs + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryA((docs + "\\写真表").c_str(), NULL);
    WriteText(docs + "\\写真表\\p1.jpg", "j");
    // Has no hidden attribute, so it is the leading dot of its name that keeps it out of the list.
    CreateDirectoryA((docs + "\\.git").c_str(), NULL);

    FakeMessageBoxes boxes;
    DOC_ENTRY_LIST entries;
    ASSERT_EQ(0, DOC_FillTree(docs.c_str(), &entries, NULL));
    std::vector<std::string> names;
    const DOC_ENTRY* photos = nullptr;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        names.push_back((const char*)entries[i]->name);
        // Points into the list, so photos may be used only until DOC_FreeEntries below.
        if (entries[i]->folder)
            photos = entries[i];
    }
    // The order in which a folder is listed depends on the file system, so the names are compared
    // sorted.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"report.txt", "写真表"}), names);
    ASSERT_TRUE(photos != nullptr);
    ASSERT_EQ(1, photos->children.GetSize());
    EXPECT_STREQ("p1.jpg", (const char*)photos->children[0]->name);
    EXPECT_EQ(0u, boxes.Count());
    // The entries are reached through pointers and have to be released explicitly. The same list
    // is used again for the empty folder.
    DOC_FreeEntries(&entries);

    // An empty folder: an empty list and no message.
    CreateDirectoryA(s.Path("empty").c_str(), NULL);
    ASSERT_EQ(0, DOC_ListFolder(s.Path("empty").c_str(), &entries));
    EXPECT_EQ(0, entries.GetSize());
    EXPECT_EQ(0u, boxes.Count());
}

TEST(WitnessDocuments, AMissingFolderSaysSo)
{
    Scratch s;
    FakeMessageBoxes boxes;
    DOC_ENTRY_LIST entries;
    const std::string missing = s.Path("none");
    // The two functions report the same failure differently, 1 here and -1 from DOC_FillTree, and
    // each shows its own box, hence the two boxes below.
    EXPECT_EQ(1, DOC_ListFolder(missing.c_str(), &entries));
    EXPECT_EQ(-1, DOC_FillTree(missing.c_str(), &entries, NULL));
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_EQ("指定のﾌｫﾙﾀﾞｰ[ " + missing + " ]がありません。", boxes.Boxes()[0].text);
    EXPECT_EQ("ﾌｫﾙﾀﾞｰ指定誤り", boxes.Boxes()[0].caption);
}

// ---- the document dialog ----------------------------------------------------------------------

namespace {

// Global, since the replaced shell functions take no test data.
std::string g_copyTarget;
// Allocated the way the shell does it, because the receiver of an item list frees it with
// CoTaskMemFree. Its content does not matter: FakeCopyPath ignores the list and gives
// g_copyTarget.
PIDLIST_ABSOLUTE WINAPI FakeBrowseCopy(LPBROWSEINFOA) { return (PIDLIST_ABSOLUTE)CoTaskMemAlloc(16); }
BOOL WINAPI FakeCopyPath(PCIDLIST_ABSOLUTE, LPSTR path)
{
    // SHGetPathFromIDList requires a buffer of MAX_PATH characters, so the copy is bounded by
    // that.
    lstrcpynA(path, g_copyTarget.c_str(), MAX_PATH);
    return TRUE;
}

std::vector<std::string> g_opened;
HINSTANCE WINAPI FakeShell(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    g_opened.push_back(file ? file : "");
    // ShellExecute reports success with a value above 32.
    return (HINSTANCE)(INT_PTR)42;
}

// True for a folder as well as for a file.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The tree item whose text is the name, searched depth first below the item (null: the roots).
HTREEITEM FindItem(HWND tree, HTREEITEM first, const std::string& name)
{
    // The second argument is the first item of a level and not its parent: the loop walks the
    // siblings and goes down into each one's children before moving on.
    for (HTREEITEM at = first; at; at = TreeView_GetNextSibling(tree, at)) {
        char text[MAX_PATH] = "";
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT;
        tv.hItem = at;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        // The ANSI message is sent directly, so the text comes back in bytes that can be compared
        // with a std::string.
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&tv);
        if (name == text)
            return at;
        if (HTREEITEM below = FindItem(tree, TreeView_GetChild(tree, at), name))
            return below;
    }
    return NULL;
}

}  // namespace

TEST(WitnessDocuments, TheDialogAsksForASelectionCopiesFilesAndFoldersAndCloses)
{
    Scratch s;
    const std::string docs = s.Path("資料");
    CreateDirectoryA(docs.c_str(), NULL);
    WriteText(docs + "\\report.txt", "report");
    CreateDirectoryA((docs + "\\写真").c_str(), NULL);
    WriteText(docs + "\\写真\\p1.jpg", "jpeg");
    WriteText(docs + "\\写真\\p2.jpg", "jpeg");
    const std::string target = s.Path("copy");
    CreateDirectoryA(target.c_str(), NULL);
    g_copyTarget = target;
    SeamOverride<PIDLIST_ABSOLUTE(WINAPI*)(LPBROWSEINFOA)> browse{SEAM_SHBrowseForFolderA, FakeBrowseCopy};
    SeamOverride<BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, LPSTR)> path{SEAM_SHGetPathFromIDListA, FakeCopyPath};
    // The answer to every box, so the question about copying a whole folder is answered with yes.
    FakeMessageBoxes boxes(IDYES);
    g_opened.clear();
    SeamOverride<HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)> shell{SEAM_ShellExecuteA, FakeShell};

    // DOC_ShowDocuments does not return until the dialog is closed, so the user's steps have to
    // come from a second thread.
    std::thread user([&] {
        HWND dialog = NULL;
        for (int i = 0; i < 200 && !dialog; ++i, Sleep(25))
            dialog = FindWindowA("#32770", "資料一覧");
        // An ASSERT inside a lambda leaves only that lambda.
        ASSERT_TRUE(dialog != NULL);
        HWND tree = FindWindowExA(dialog, NULL, "SysTreeView32", NULL);
        ASSERT_TRUE(tree != NULL);
        // Finds a button by its caption and sends its command. The call returns when the dialog
        // has finished the work, including boxes and copying, so the next selection cannot
        // overtake it.
        auto press = [&](const char* caption) {
            HWND button = FindWindowExA(dialog, NULL, "Button", caption);
            ASSERT_TRUE(button != NULL) << caption;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
        };
        // Nothing selected: the dialog asks for a selection.
        TreeView_SelectItem(tree, NULL);
        press("資料の複写");
        // A file: copied without a question.
        TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "report.txt"));
        press("資料の複写");
        // A folder: the question first, then every file below it.
        TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "写真"));
        // The files below the folder are copied one by one, after the second and last box.
        press("資料の複写");
        // A document in a sub-folder opened with the shell: its whole path, in quotes.
        TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), "p2.jpg"));
        // The same selection rule serves a document in a sub-folder, which needs its folder added
        // to the path.
        press("資料の参照");
        press("閉じる");
    });
    DOC_ShowDocuments(docs.c_str(), NULL, nullptr);
    user.join();

    std::vector<BoxRecord> shown = boxes.Boxes();
    // Exactly two: the missing selection and the folder question. Copying the single file and
    // opening the document add none.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("資料名をｸﾘｯｸで選択してください。", shown[0].text);
    EXPECT_EQ("警告", shown[0].caption);
    EXPECT_EQ("ﾌｫﾙﾀﾞｰが選択されています。\n指定ﾌｫﾙﾀﾞｰ下のﾌｧｲﾙ全てが複写されます。", shown[1].text);
    EXPECT_EQ("確認", shown[1].caption);
    EXPECT_TRUE(Exists(target + "\\report.txt"));
    // The folder's files land directly in the target, without a sub-folder 写真.
    EXPECT_TRUE(Exists(target + "\\p1.jpg"));
    EXPECT_TRUE(Exists(target + "\\p2.jpg"));
    // One call only, with quotes that keep a path containing spaces in one piece.
    EXPECT_EQ((std::vector<std::string>{"\"" + docs + "\\写真\\p2.jpg\""}), g_opened);
}
