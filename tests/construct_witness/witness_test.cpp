// Witness-point groups: the point-file reader on the shapes such files take, the information
// folder's checks, registration through the choosers, save and restore, and the document tree.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>
#include "construct/layer_delete.h"
#include "construct/witness.h"
#include "data/registered_data.h"
#include "data/save_file.h"
#include "seams/seams_data.h"
#include "seams/seams_dialogs.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "witness_files.h"

namespace {

// An information folder with its two sub-folders and a point file in "点群".
std::string MakeInfoFolder(const Scratch& s, const char* name, const std::string& points, bool documents = true)
{
    // The parent has to exist before its sub-folders, because CreateDirectoryA makes one level at
    // a time. With documents false, 資料 alone is left out, which gives the registration tests a
    // folder whose point file is good but whose layout is not.
    std::string folder = s.Path(name);
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\点群").c_str(), NULL);
    if (documents)
        CreateDirectoryA((folder + "\\資料").c_str(), NULL);
    // The point file has the same name in every such folder, so the tests can rebuild its path
    // from the returned folder.
    WriteText(folder + "\\点群\\points.txt", points);
    return folder;
}

struct Expected {
    const char* name;
    double x, y, z;
};

struct FileCase {
    const char* label;
    // A std::string holds the bytes so that a case may contain NULs. The binary case passes its
    // length of 14, since the literal alone would end at its first byte, which is zero.
    std::string bytes;
    // Points and a message can go together: when the third line is bad, A and B from the lines
    // before it are still expected.
    std::vector<Expected> points;
    std::string message;  // the box shown ("" for none); "%s" stands for the file's path
};

}  // namespace

TEST(WitnessPointFile, ReadsTheShapesSuchFilesTake)
{
    const std::string kBadLine = "ファイルから入力したデータに誤りがあります。\n\n行番号: ";
    const std::string kNoPoint = "ファイルから立会点を登録できませんでした。\n\n%s";
    // In code page 932 the characters 表, ソ and 能 end in the byte 0x5C, the same value as a
    // backslash, so a reader that looks at single bytes could take such names apart. The value
    // 1e400 lies beyond the largest double, about 1.8e308, and has to end the reading as a bad
    // line, not become infinity.
    const FileCase cases[] = {
        {"commas", "W1,100.5,200.25,10\r\nW2,101,201,11\r\n", {{"W1", 100.5, 200.25, 10}, {"W2", 101, 201, 11}}},
        {"tabs", "W1\t-3.5\t4\t5.125\n", {{"W1", -3.5, 4, 5.125}}},
        {"blanks read as commas", "W1   100.5  200.25 10\n", {{"W1", 100.5, 200.25, 10}}},
        {"quoted names with a doubled quote", "\"No.1 \"\"A\"\"\",1,2,3\n\"測点,2\",4,5,6\n",
         {{"No.1 \"A\"", 1, 2, 3}, {"測点,2", 4, 5, 6}}},
        {"Japanese names with 0x5C trail bytes", "表示,1,2,3\nソ能,4,5,6\n", {{"表示", 1, 2, 3}, {"ソ能", 4, 5, 6}}},
        {"a non-numeric Z on the third line ends the reading", "A,1,1,1\nB,2,2,2\nC,3,3,x\nD,4,4,4\n",
         {{"A", 1, 1, 1}, {"B", 2, 2, 2}}, kBadLine + "3\nデータ行: C,3,3,x\n\n%s"},
        {"a header line yields nothing", "name,X,Y,Z\nA,1,1,1\n", {}, kBadLine + "1\nデータ行: name,X,Y,Z\n\n%s"},
        {"a line with too few numbers ends it", "A,1,2\nB,1,2,3\n", {}, kBadLine + "1\nデータ行: A,1,2\n\n%s"},
        {"no line end at the end", "A,7,8,9", {{"A", 7, 8, 9}}},
        {"binary data", std::string("\x00\x01\xff\xfe\x80garbage\x00\x00", 14), {}, "*"},
        {"an empty file", "", {}, kNoPoint},
        {"only blank lines", "\r\n  \r\n\t\n", {}, kNoPoint},
        {"blank lines between points are passed over", "A,1,2,3\n\nB,4,5,6\n", {{"A", 1, 2, 3}, {"B", 4, 5, 6}}},
        {"a lone minus as X", "A,1,2,3\nB,-,5,6\n", {{"A", 1, 2, 3}}, kBadLine + "2\nデータ行: B,-,5,6\n\n%s"},
        {"a lone plus as Z", "A,1,2,+\n", {}, kBadLine + "1\nデータ行: A,1,2,+\n\n%s"},
        {"beyond the double range", "A,1e400,2,3\n", {}, kBadLine + "1\nデータ行: A,1e400,2,3\n\n%s"},
        {"nan and inf", "A,nan,2,3\nB,1,inf,3\n", {}, kBadLine + "1\nデータ行: A,nan,2,3\n\n%s"},
        {"junk after a number", "A,1,2m,3\n", {}, kBadLine + "1\nデータ行: A,1,2m,3\n\n%s"},
        {"full-width digits", "A,１,2,3\n", {}, kBadLine + "1\nデータ行: A,１,2,3\n\n%s"},
        {"a UTF-8 byte-order mark before the first name", "\xEF\xBB\xBF" "W1,100.5,200.25,10\r\nW2,1,2,3\r\n",
         {{"W1", 100.5, 200.25, 10}, {"W2", 1, 2, 3}}},
        {"a UTF-8 byte-order mark before a quoted name", "\xEF\xBB\xBF\"W 1\",1,2,3\n", {{"W 1", 1, 2, 3}}},
    };
    Scratch s;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so the box counts below start from zero.
        FakeMessageBoxes boxes;
        const std::string path = s.Path("points.txt");
        WriteText(path, c.bytes);
        WITNESS_GROUP_RECORD g;
        // The result is the number of points read, even when a bad line ended the reading: 2 for
        // the case whose third Z is x, not 0 or an error code.
        EXPECT_EQ((int)c.points.size(), IMP_ReadWitnessPointFile(path.c_str(), &g));
        // Stops the test on a wrong size, since the loop below indexes g.points by the expected
        // count.
        ASSERT_EQ((INT_PTR)c.points.size(), g.points.GetSize());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_STREQ(c.points[i].name, (const char*)g.points[(INT_PTR)i].name);
            // Exact comparison works because the expected coordinates, such as 100.5 and 5.125,
            // are exact in binary, so parsing them leaves no rounding. A new case with 0.1 would
            // need the same literal to round the same way.
            EXPECT_EQ(c.points[i].x, g.points[(INT_PTR)i].x);
            EXPECT_EQ(c.points[i].y, g.points[(INT_PTR)i].y);
            EXPECT_EQ(c.points[i].z, g.points[(INT_PTR)i].z);
        }
        if (c.message.empty()) {
            EXPECT_EQ(0u, boxes.Count());
            continue;
        }
        // One clear box: the line that ends the reading, or that the file holds no point.
        ASSERT_EQ(1u, boxes.Count());
        // The case is const, so the path is put into a copy. It can't be part of the table, which
        // is shared by all cases and built before the scratch folder exists.
        std::string want = c.message;
        if (want.find("%s") != std::string::npos)
            want.replace(want.find("%s"), 2, path);
        // A lone * accepts whatever text the box shows, as for the binary data. The number of
        // boxes and the caption are checked all the same.
        if (want != "*")
            EXPECT_EQ(want, boxes.Boxes()[0].text);
        EXPECT_EQ("入力データエラー", boxes.Boxes()[0].caption);
    }
}

TEST(WitnessPointFile, AnOverLongLineIsReadWhole)
{
    Scratch s;
    // A reader with a fixed line buffer shorter than 5000 characters would cut this name, or take
    // the rest of the line for a line of its own. The count of 2 together with the full name
    // length rules out both.
    std::string name(5000, 'N');
    WriteText(s.Path("long.txt"), name + ",1,2,3\nB,4,5,6\n");
    WITNESS_GROUP_RECORD g;
    EXPECT_EQ(2, IMP_ReadWitnessPointFile(s.Path("long.txt").c_str(), &g));
    EXPECT_EQ(5000, g.points[0].name.GetLength());
}

TEST(WitnessPointFile, AFileThatCannotBeOpenedSaysSoAndYieldsNothing)
{
    Scratch s;
    FakeMessageBoxes boxes;
    WITNESS_GROUP_RECORD g;
    // Nothing was written at this path, so the open itself fails. The box then has its own text
    // and the caption エラー, not the caption used for bad data.
    EXPECT_EQ(0, IMP_ReadWitnessPointFile(s.Path("missing.txt").c_str(), &g));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("ﾌｧｲﾙをｵｰﾌﾟﾝできません", boxes.Boxes()[0].text);
    EXPECT_EQ("エラー", boxes.Boxes()[0].caption);
}

// ---- registration through the choosers ------------------------------------------------------

namespace {

// The choosers are replaced by plain function pointers, which can't reach the fixture's members,
// so answers and observations pass through these globals.
std::string g_folderAnswer;  // empty: the folder chooser is cancelled
std::string g_fileAnswer;    // empty: the file chooser is cancelled
std::string g_fileStart;     // where the file chooser opened
std::string g_fileTitle;

PIDLIST_ABSOLUTE WINAPI FakeBrowse(LPBROWSEINFOA)
{
    return g_folderAnswer.empty() ? nullptr : (PIDLIST_ABSOLUTE)CoTaskMemAlloc(16);
}
BOOL WINAPI FakePath(PCIDLIST_ABSOLUTE, LPSTR path)
{
    lstrcpynA(path, g_folderAnswer.c_str(), MAX_PATH);
    return TRUE;
}
BOOL WINAPI FakeOpen(LPOPENFILENAMEA ofn)
{
    // Recorded before the answer is looked at, so the start folder and title are known even when
    // the chooser is cancelled.
    g_fileStart = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    g_fileTitle = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    if (g_fileAnswer.empty())
        return FALSE;
    // nMaxFile is the size of the caller's buffer, and lstrcpynA keeps the terminator within it,
    // cutting a longer path.
    lstrcpynA(ofn->lpstrFile, g_fileAnswer.c_str(), ofn->nMaxFile);
    return TRUE;
}

// The overrides are members, so they stand for the whole test and not just for one call. The boxes
// are shared in the same way, which is why a test with several steps compares counts with an
// earlier count.
class Registration : public ::testing::Test {
protected:
    Scratch s;
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS data;
    SeamOverride<PIDLIST_ABSOLUTE(WINAPI*)(LPBROWSEINFOA)> browse{SEAM_SHBrowseForFolderA, FakeBrowse};
    SeamOverride<BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, LPSTR)> path{SEAM_SHGetPathFromIDListA, FakePath};
    SeamOverride<BOOL(WINAPI*)(LPOPENFILENAMEA)> open{SEAM_GetOpenFileNameA, FakeOpen};
    // The ALIGN_ functions take no arguments and find the data through this global pointer.
    void SetUp() override { DATA_Registered = &data; }
    void TearDown() override
    {
        // Cleared while data still exists, so the global is not left pointing at a destroyed
        // member. Emptying both answers makes the choosers cancel by default in the next test.
        DATA_Registered = nullptr;
        g_folderAnswer.clear();
        g_fileAnswer.clear();
    }
    void Answer(const std::string& folder, const std::string& file)
    {
        g_folderAnswer = folder;
        g_fileAnswer = file;
    }
};

}  // namespace

TEST_F(Registration, AGroupGetsItsPointsItsLayerNameAndTheDisplayOn)
{
    std::string folder = MakeInfoFolder(s, "工区表A", "W1,10,20,1\nW2,11,21,2\n");
    // Switched off first, so that the 1 expected below can only come from the registration.
    data.witnessDisplay.shown = 0;
    Answer(folder, folder + "\\点群\\points.txt");
    ALIGN_RegisterWitnessPoints();
    ASSERT_EQ(1, data.witnessGroups.GetSize());
    ASSERT_EQ(1, data.witnessEntries.GetSize());
    EXPECT_EQ(folder + "\\点群", g_fileStart) << "the file chooser starts in the sub-folder 点群";
    EXPECT_EQ("入力点群ﾌｧｲﾙを選択して下さい", g_fileTitle);
    const WITNESS_GROUP_RECORD& g = data.witnessGroups[0];
    EXPECT_EQ(2, g.points.GetSize());
    EXPECT_STREQ("工区表A", (const char*)g.label);
    EXPECT_STREQ("工区表A", (const char*)data.witnessEntries[0].name);
    EXPECT_EQ(1, data.witnessEntries[0].shown);
    EXPECT_EQ(0x400000ffu, data.witnessEntries[0].colour);
    EXPECT_EQ(1, data.witnessDisplay.shown);
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(Registration, CancelsAndFailuresLeaveTheGroupsAsTheyWere)
{
    std::string good = MakeInfoFolder(s, "first", "A,1,2,3\n");
    Answer(good, good + "\\点群\\points.txt");
    ALIGN_RegisterWitnessPoints();
    ASSERT_EQ(1, data.witnessGroups.GetSize());

    struct Step {
        const char* label;
        std::string folder, file;
        std::string message;  // "" for none
        const char* caption;
    };
    // This folder's point file is good, so the refusal is due to the absent 資料 alone.
    std::string noDocuments = MakeInfoFolder(s, "nodocs", "A,1,2,3\n", false);
    // The header line ends the reading at once with no points. One box is expected, the reader's
    // own, so registration must not add a second.
    std::string empty = MakeInfoFolder(s, "empty", "name,X,Y,Z\n");
    const Step steps[] = {
        {"folder chooser cancelled", "", "", "", nullptr},
        {"file chooser cancelled", good, "", "", nullptr},
        {"no 資料 sub-folder", noDocuments, noDocuments + "\\点群\\points.txt",
         "立会点情報登録フォルダー内に規定フォルダー[ 資料 ]がありません\nフォルダーを作成し、そのフォルダー下に登録すべきデータ"
         "ファイルを置いて下さい\n", "エラー"},
        {"a file without points", empty, empty + "\\点群\\points.txt",
         "ファイルから入力したデータに誤りがあります。\n\n行番号: 1\nデータ行: name,X,Y,Z\n\n" + empty + "\\点群\\points.txt",
         "入力データエラー"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.label);
        // The boxes pile up over the steps, so each step checks for one more than before, or for
        // no change.
        size_t before = boxes.Count();
        Answer(st.folder, st.file);
        ALIGN_RegisterWitnessPoints();
        EXPECT_EQ(1, data.witnessGroups.GetSize());
        EXPECT_EQ(1, data.witnessEntries.GetSize());
        EXPECT_STREQ("first", (const char*)data.witnessGroups[0].label);
        if (!st.message.empty()) {
            ASSERT_EQ(before + 1, boxes.Count());
            EXPECT_EQ(st.message, boxes.Boxes().back().text);
            EXPECT_EQ(st.caption, boxes.Boxes().back().caption);
        } else {
            EXPECT_EQ(before, boxes.Count());
        }
    }
}

TEST_F(Registration, RemovingOneOrAllKeepsGroupsAndEntriesInStep)
{
    // WIT_AddGroup returns the index of the new group, so zero or more means success. The path in
    // the second argument is built from the name alone and doesn't depend on which argument is
    // evaluated first.
    for (const char* name : {"a", "b", "c"})
        ASSERT_GE(WIT_AddGroup(&data, MakeInfoFolder(s, name, "P,1,2,3\n").c_str(),
                               (s.Path(name) + "\\点群\\points.txt").c_str()),
                  0);
    // Groups and entries are paired by index. Removing index 1 from a, b, c must move c down to
    // index 1 in both arrays, or a name would stand beside another group's points.
    WIT_RemoveGroups(&data, 1);
    ASSERT_EQ(2, data.witnessGroups.GetSize());
    ASSERT_EQ(2, data.witnessEntries.GetSize());
    EXPECT_STREQ("a", (const char*)data.witnessEntries[0].name);
    EXPECT_STREQ("c", (const char*)data.witnessEntries[1].name);
    EXPECT_STREQ("c", (const char*)data.witnessGroups[1].label);
    WIT_RemoveGroups(&data, CONSTRUCT_DELETE_ALL);
    EXPECT_EQ(0, data.witnessGroups.GetSize());
    EXPECT_EQ(0, data.witnessEntries.GetSize());
}

TEST_F(Registration, DeletingWithoutAnyGroupSaysSo)
{
    ALIGN_DeleteWitnessPointGroups();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("立会点グループは登録されていません", boxes.Boxes()[0].text);
    EXPECT_EQ("処理不能", boxes.Boxes()[0].caption);
}

TEST_F(Registration, GroupsSurviveSaveAndRestoreWithTheirSettings)
{
    data.rootFolder = s.folder.c_str();
    std::string a = MakeInfoFolder(s, "群A", "A1,1,2,3\nA2,4,5,6\n");
    std::string b = MakeInfoFolder(s, "群B", "B1,7,8,9\n");
    ASSERT_EQ(0, WIT_AddGroup(&data, a.c_str(), (a + "\\点群\\points.txt").c_str()));
    ASSERT_EQ(1, WIT_AddGroup(&data, b.c_str(), (b + "\\点群\\points.txt").c_str()));
    // The second entry and the mark size get values of their own, unlike the shown flag of 1 and
    // the colour 0x400000ff that registration gives, so a restore that only filled in defaults
    // would be noticed.
    data.witnessEntries[1].shown = 0;
    data.witnessEntries[1].colour = 0x4000ff00;
    data.witnessDisplay.markSize = 7;
    const std::string file = s.Path("save_data.rvd");
    ASSERT_EQ(0, SAVE_WriteFile(&data, file.c_str()));

    // A separate object, so what is checked below can only have come through the file.
    REGISTERED_DATA_CLASS restored;
    restored.rootFolder = s.folder.c_str();
    ASSERT_EQ(0, SAVE_ReadFile(&restored, file.c_str()));
    ASSERT_EQ(2, restored.witnessGroups.GetSize());
    ASSERT_EQ(2, restored.witnessEntries.GetSize());
    EXPECT_EQ(2, restored.witnessGroups[0].points.GetSize());
    EXPECT_EQ(6.0, restored.witnessGroups[0].points[1].z);
    EXPECT_STREQ("B1", (const char*)restored.witnessGroups[1].points[0].name);
    EXPECT_STREQ("群B", (const char*)restored.witnessEntries[1].name);
    EXPECT_EQ(0, restored.witnessEntries[1].shown);
    EXPECT_EQ(0x4000ff00u, restored.witnessEntries[1].colour);
    EXPECT_EQ(7, restored.witnessDisplay.markSize);
    EXPECT_EQ(0u, boxes.Count());
}

