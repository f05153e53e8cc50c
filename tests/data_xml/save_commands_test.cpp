// Output-file dialog and the save, restore and clear-all commands with the dialogs answered
// through their seams.
#include <gtest/gtest.h>

#include <float.h>
#include <string.h>

#include <string>

#include "data/data_hooks.h"
#include "data/save_commands.h"
#include "seams/seams_file.h"
#include "seams/seams_save.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "xml_fixture.h"

namespace {

// What the dialog was shown with, and the person's answer.
struct DialogRecord {
    std::string title, file, defExt;
    std::vector<std::string> filter;
    DWORD flags = 0;
    std::string answer;  // empty: cancel
    int shown = 0;
};
DialogRecord g_dialog;

// Stands in for both dialogs. It copies what the caller passed into g_dialog, because the pointers
// in ofn belong to the caller, and then acts as the person: FALSE for cancel, or a path written
// into the caller's buffer.
BOOL Answer(LPOPENFILENAMEA ofn)
{
    g_dialog.shown++;
    g_dialog.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    g_dialog.file = ofn->lpstrFile;
    g_dialog.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    g_dialog.flags = ofn->Flags;
    g_dialog.filter.clear();
    // The filter is a run of null-terminated strings closed by an empty one. Each step jumps over
    // one string and its null, so a description and its pattern become two entries.
    for (const char* p = ofn->lpstrFilter; p && *p; p += strlen(p) + 1) g_dialog.filter.push_back(p);
    if (g_dialog.answer.empty())
        return FALSE;
    // Cuts the answer to the caller's buffer size and ends it with a null, as the real dialog
    // must.
    lstrcpynA(ofn->lpstrFile, g_dialog.answer.c_str(), ofn->nMaxFile);
    return TRUE;
}
BOOL WINAPI FakeSave(LPOPENFILENAMEA ofn) { return Answer(ofn); }
BOOL WINAPI FakeOpen(LPOPENFILENAMEA ofn) { return Answer(ofn); }
// After a dialog returns FALSE, zero from this call means the person cancelled; any other value
// would mean that the dialog failed.
DWORD WINAPI NoError() { return 0; }

// The counters are cleared for each test, but g_open3D is not: it stays 1, so the 3D view counts
// as open.
int g_zoomed = 0, g_planRedrawn = 0, g_closed = 0, g_opened = 0, g_open3D = 1;
std::string g_messages;
// The bar ends each message, which makes an empty message visible as a second bar.
void Message(const char* t) { g_messages += std::string(t) + "|"; }

class SaveCommands : public ::testing::Test {
protected:
    SaveCommands()
        : save_(SEAM_GetSaveFileNameA, FakeSave), open_(SEAM_GetOpenFileNameA, FakeOpen),
          error_(SEAM_CommDlgExtendedError, NoError)
    {
        g_dialog = DialogRecord();
        g_zoomed = g_planRedrawn = g_closed = g_opened = 0;
        g_messages.clear();
        hooks_ = SAVE_ViewHooks;
        SAVE_ViewHooks.showMessage = Message;
        SAVE_ViewHooks.zoomToDataExtent = [] { ++g_zoomed; };
        SAVE_ViewHooks.zoomPlanViewRedraw = [] { ++g_planRedrawn; };
        SAVE_ViewHooks.is3DOpen = [](REGISTERED_DATA_CLASS*) { return g_open3D; };
        SAVE_ViewHooks.close3D = [](REGISTERED_DATA_CLASS*) { ++g_closed; };
        SAVE_ViewHooks.open3D = [](REGISTERED_DATA_CLASS*) { ++g_opened; };
        loaders_ = SAVE_LoaderHooks;
        // The loaders are replaced as a whole, so a restore in these tests runs with the null set.
        SAVE_LoaderHooks = SAVE_NullLoaderHooks;
    }
    ~SaveCommands() override
    {
        SAVE_ViewHooks = hooks_;
        SAVE_LoaderHooks = loaders_;
    }
    SeamOverride<BOOL(WINAPI*)(LPOPENFILENAMEA)> save_, open_;
    SeamOverride<DWORD(WINAPI*)()> error_;
    SAVE_VIEW_HOOKS hooks_;
    SAVE_LOADER_HOOKS loaders_;
    XmlScratch dir;
};

// A cancelled dialog returns 1. An "rvd" request has no filter of its own, so only the pair for
// all files is offered.
TEST_F(SaveCommands, SaveDialogOffersAllFilesAndTheDefaultName)
{
    CString out;
    g_dialog.answer = "";
    EXPECT_EQ(1, EXP_AskOutputFileName(&out, "save_data.rvd", "出力", "rvd"));
    EXPECT_STREQ("save_data.rvd", out);  // cancel leaves the default name
    EXPECT_EQ("出力ファイル選択", g_dialog.title);
    EXPECT_EQ("save_data.rvd", g_dialog.file);
    EXPECT_EQ((std::vector<std::string>{"すべてのｲﾒｰｼﾞﾌｧｲﾙ", "*.*"}), g_dialog.filter);
    EXPECT_EQ("rvd", g_dialog.defExt);
    EXPECT_EQ((DWORD)(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST), g_dialog.flags);
}

TEST_F(SaveCommands, KnownKindGetsItsFilterAndExtension)
{
    // The kind is found without regard to case, and the result's extension is set from it:
    // plan.txt becomes plan.dxf. The dot in the folder a.b is not taken for an extension, and
    // p.PAR stays as typed because it already matches.
    const struct { const char* ext; const char* answer; const char* desc; const char* result; } cases[] = {
        {"DXF", "C:\\a\\plan.txt", "DXFファイル(dxf)", "C:\\a\\plan.dxf"},
        {"txt", "C:\\a\\data.rv", "テキストファイル(txt)", "C:\\a\\data.txt"},
        {"sim", "C:\\a.b\\noext", "SIMAファイル(sim)", "C:\\a.b\\noext.sim"},
        {"par", "C:\\a\\p.PAR", "座標変換パラメータファイル(par)", "C:\\a\\p.PAR"},
    };
    for (const auto& c : cases) {
        g_dialog.answer = c.answer;
        CString out;
        EXPECT_EQ(0, EXP_AskOutputFileName(&out, "x", "出力", c.ext));
        // Four strings are two pairs: the kind's own filter first, then the one for all files.
        ASSERT_EQ(4u, g_dialog.filter.size());
        EXPECT_EQ(c.desc, g_dialog.filter[0]);
        EXPECT_EQ("すべてのｲﾒｰｼﾞﾌｧｲﾙ", g_dialog.filter[2]);
        EXPECT_STREQ(c.result, out);
    }
}

TEST_F(SaveCommands, SaveWritesTheChosenFileWithTheRvdExtension)
{
    std::string site = dir.MakeFolders("work\\site");
    dir.MakeFolders("work\\site\\data");
    g_dialog.answer = site + "\\data\\result.txt";
    REGISTERED_DATA_CLASS d;
    SAVE_Save(&d);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((site + "\\data\\result.rvd").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((site + "\\data\\result.txt").c_str()));
    // The root folder is the parent of the folder holding the file: saving to site\data\result.rvd
    // sets it to site.
    EXPECT_STREQ(site.c_str(), d.rootFolder);
    // One message for each of the four stages, then an empty one that clears the display, hence
    // the double bar at the end.
    EXPECT_EQ("点群 ---- 保存中\n|面(TIN)データ ---- 保存中\n|管理断面（TsFormedData) ---- 保存中\n|立会点 ---- 保存中\n||",
              g_messages);
}

TEST_F(SaveCommands, CancelledSaveWritesNothing)
{
    // The fixture leaves answer empty, so the dialog is cancelled without further setup.
    REGISTERED_DATA_CLASS d;
    d.rootFolder = "keep";
    SAVE_Save(&d);
    EXPECT_EQ(1, g_dialog.shown);
    EXPECT_STREQ("keep", d.rootFolder);
    EXPECT_EQ("", g_messages);
}

TEST_F(SaveCommands, RestoreAsksForASaveFileAndReopensTheViews)
{
    std::string site = dir.MakeFolders("w\\site");
    dir.MakeFolders("w\\site\\data");
    std::string path = site + "\\data\\save_data.rvd";
    REGISTERED_DATA_CLASS a;
    a.pointLayers.SetSize(1);
    a.pointLayers[0].P_array.SetSize(2);
    a.pointLayers[0].P_array[1] = {5, 6, 7};
    // Both colour arrays are given the same length as P_array, one entry for each point.
    a.pointLayers[0].elevationColours.SetSize(2);
    a.pointLayers[0].intensityColours.SetSize(2);
    // The layer's limits are set by hand. Its max_z of 7 is what extent[5] must show after the
    // restore.
    a.pointLayers[0].max_x = 5; a.pointLayers[0].max_y = 6; a.pointLayers[0].max_z = 7;
    a.pointEntries.SetSize(1);
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));

    REGISTERED_DATA_CLASS b;
    g_dialog.answer = site + "\\data\\save_data";  // typed without extension
    SAVE_Restore(&b);
    EXPECT_EQ("登録する保存ファイルの選択", g_dialog.title);
    EXPECT_EQ("save_data.rvd", g_dialog.file);
    EXPECT_EQ((std::vector<std::string>{"保存ﾌｧｲﾙ(*.rvd)", "*.rvd"}), g_dialog.filter);
    EXPECT_EQ((DWORD)0x1804, g_dialog.flags);
    ASSERT_EQ(1, b.pointLayers.GetSize());
    EXPECT_EQ(7.0, b.extent[5]);
    // Compared from the first restore message on, so whatever was shown before it does not matter.
    EXPECT_EQ("点群 ---- 登録中\n|面(TIN)データ ---- 登録中\n|管理断面（TsFormedData) ---- 登録中\n|立会点 ---- 登録中\n||",
              g_messages.substr(g_messages.find("点群 ---- 登録中")));
    EXPECT_EQ(1, g_zoomed);
    EXPECT_EQ(1, g_closed);
    EXPECT_EQ(1, g_opened);
}

TEST_F(SaveCommands, CancelledRestoreChangesNothing)
{
    REGISTERED_DATA_CLASS b;
    b.pointLayers.SetSize(1);
    SAVE_Restore(&b);
    EXPECT_EQ(1, b.pointLayers.GetSize());
    EXPECT_EQ(0, g_zoomed);
}

// Asks twice on the same data: the recorder answers No by default, and a queued Yes then lets the
// clearing go through.
TEST_F(SaveCommands, ClearAllAsksFirst)
{
    FakeMessageBoxes boxes(IDNO);
    REGISTERED_DATA_CLASS d;
    d.pointLayers.SetSize(2);
    d.pointEntries.SetSize(2);
    d.tinEntries.SetSize(3);
    d.surfaceObjects.SetSize(3);
    // Allocated with new because the array holds pointers, and initialised before it is added so
    // that clearing finds a valid group.
    SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
    CTRL_InitGroup(g);
    d.sectionGroups.Add(g);
    d.sectionEntries.SetSize(1);
    d.witnessGroups.SetSize(1);
    d.witnessEntries.SetSize(1);
    d.rootFolder = "root";
    d.pointDisplay.colourKind = 3;
    SAVE_ClearAll(&d);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("登録されている全てのデータを完全に消去します\n実行してよろしいですか？", boxes.Boxes()[0].text);
    EXPECT_EQ("確認", boxes.Boxes()[0].caption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL), boxes.Boxes()[0].type & (MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
    EXPECT_EQ(2, d.pointLayers.GetSize());  // No: nothing happens
    EXPECT_EQ(0, g_planRedrawn);

    boxes.QueueAnswer(IDYES);
    SAVE_ClearAll(&d);
    EXPECT_EQ(0, d.pointLayers.GetSize());
    EXPECT_EQ(0, d.pointEntries.GetSize());
    // Two of the arrays are not emptied: tinEntries and surfaceObjects go from three entries to
    // one.
    EXPECT_EQ(1, d.tinEntries.GetSize());
    EXPECT_EQ(1, d.surfaceObjects.GetSize());
    EXPECT_EQ(0, d.sectionGroups.GetSize());
    EXPECT_EQ(0, d.sectionEntries.GetSize());
    EXPECT_EQ(0, d.witnessGroups.GetSize());
    EXPECT_EQ(0, d.witnessEntries.GetSize());
    EXPECT_EQ(nullptr, d.currentLayer);
    // The empty extent is inside out, with the lower limit at DBL_MAX and the upper at -DBL_MAX,
    // so the first point compared with it replaces both.
    EXPECT_EQ(DBL_MAX, d.extent[0]);
    EXPECT_EQ(-DBL_MAX, d.extent[5]);
    EXPECT_STREQ("root", d.rootFolder);  // display blocks and the root folder stay
    EXPECT_EQ(3, d.pointDisplay.colourKind);
    EXPECT_EQ(1, g_closed);
    EXPECT_EQ(1, g_planRedrawn);
}

}  // namespace
