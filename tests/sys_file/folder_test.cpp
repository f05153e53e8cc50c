/*
 * Runs the FILE_ functions on real files and folders and checks both the return value and what is
 * on disk afterwards. The Folders tests build their input below the fixture's folder, with Path()
 * turning a relative name into a full one. Where a function may tell the user something, a
 * FakeMessageBoxes object is created before the call and its records are compared afterwards. Path
 * splitting and the builders of data, system and work paths are tested by their output text alone,
 * the latter after the settings and the folder table have been set up.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "sys/s_file.h"
#include "sys/s_folder.h"
#include "sys/sys_identity.h"
#include "sys/sys_folder_table.h"
#include "sys/sys_settings.h"
#include "support/fake_msgbox.h"
#include "file_fixture.h"

namespace {
// The file system decides in which order a folder's entries are found, so listings are compared in
// sorted order.
std::vector<std::string> Sorted(const FILE_STRING_LIST& list)
{
    std::vector<std::string> v;
    for (const CString& s : list)
        v.push_back((const char*)s);
    std::sort(v.begin(), v.end());
    return v;
}

// INVALID_FILE_ATTRIBUTES has all bits set, so without the first comparison a missing path would
// pass the directory test.
bool IsFolder(const std::string& p)
{
    DWORD a = GetFileAttributesA(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes the length from the byte vector, so a zero byte in the file does not cut the text short.
std::string Text(const std::string& path)
{
    std::vector<unsigned char> b = ReadAll(path);
    return std::string(b.begin(), b.end());
}
}  // namespace

// The four expected parts join back to the path with nothing lost: the drive keeps its colon, the
// folder its outer separators and the extension its dot. The last dot starts the extension, so
// a.b.c gives a.b and .c. A server and share belong to the folder and leave the drive empty.
// Forward slashes separate too: D:/x/y gives D:, /x/ and y.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* ext;
};
class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, Parts)
{
    const SplitCase& c = GetParam();
    CString d, f, n, e;
    FILE_SplitPath(c.path, &d, &f, &n, &e);
    EXPECT_STREQ(d, c.drive);
    EXPECT_STREQ(f, c.folder);
    EXPECT_STREQ(n, c.name);
    EXPECT_STREQ(e, c.ext);
}

// 表 and ソ end in the byte 0x5C, which is no separator inside a double-byte character.
INSTANTIATE_TEST_SUITE_P(Paths, SplitPath,
                         ::testing::Values(SplitCase{"C:\\a\\b\\name.ext", "C:", "\\a\\b\\", "name", ".ext"},
                                           SplitCase{"C:\\表\\ソ.txt", "C:", "\\表\\", "ソ", ".txt"},
                                           SplitCase{"C:\\dir\\表", "C:", "\\dir\\", "表", ""},
                                           SplitCase{"表示.dat", "", "", "表示", ".dat"},
                                           SplitCase{"\\\\srv\\share\\f.dat", "", "\\\\srv\\share\\", "f", ".dat"},
                                           SplitCase{"a.b.c", "", "", "a.b", ".c"},
                                           SplitCase{"D:/x/y", "D:", "/x/", "y", ""}));

TEST(SplitPathOutputs, OnlyGivenOutputsAreSet)
{
    CString name;
    // A caller may pass null for the parts it does not want.
    FILE_SplitPath("C:\\x\\y.z", nullptr, nullptr, &name, nullptr);
    EXPECT_STREQ(name, "y");
}

class Folders : public TempFolderTest {};

TEST_F(Folders, CreateFoldersWithAndWithoutTrailingSeparator)
{
    EXPECT_EQ(FILE_CreateFolders(Path("a\\b").c_str()), 0);
    EXPECT_TRUE(IsFolder(Path("a")));
    EXPECT_TRUE(IsFolder(Path("a\\b")));
    // A doubled separator counts as one, and a trailing one adds no further folder.
    EXPECT_EQ(FILE_CreateFolders(Path("c\\\\d\\").c_str()), 0);
    EXPECT_TRUE(IsFolder(Path("c")));
    EXPECT_TRUE(IsFolder(Path("c\\d")));
    // A path without any backslash is reported as success and creates nothing. The check for
    // nobackslash looks in the current directory, since the name is relative and not made with
    // Path().
    EXPECT_EQ(FILE_CreateFolders(""), 0);
    EXPECT_EQ(FILE_CreateFolders("nobackslash"), 0);
    EXPECT_FALSE(PathExists("nobackslash"));
}

TEST_F(Folders, CreateFoldersRefusesLongPathsAndReportsFailure)
{
    // 260 characters are one too many for a MAX_PATH buffer, which holds 259 and the terminating
    // zero. The unsigned subtraction needs a temporary path short enough that Path("x\\") does not
    // exceed 260.
    std::string longPath = Path("x\\");
    longPath += std::string(260 - longPath.size(), 'y');
    ASSERT_EQ(longPath.size(), 260u);
    EXPECT_EQ(FILE_CreateFolders(longPath.c_str()), 0xFFFF);
    // The length is refused before the first folder is made, so no half-built chain stays behind.
    EXPECT_FALSE(PathExists(Path("x")));
    WriteText(Path("file"), "");
    EXPECT_EQ(FILE_CreateFolders(Path("file\\sub").c_str()), 0xFFFF) << "a file stands in the way";
}

TEST_F(Folders, CreateFoldersKeepsDoubleByteNamesWhole)
{
    EXPECT_EQ(FILE_CreateFolders(Path("表\\ソ").c_str()), 0);
    EXPECT_TRUE(IsFolder(Path("表")));
    EXPECT_TRUE(IsFolder(Path("表\\ソ")));
    // Listing the whole tree also shows stray folders, which a split in the middle of a character
    // would leave beside the right ones.
    FILE_STRING_LIST all;
    FILE_CollectSubfolders(all, (dir + "\\*.*").c_str());
    EXPECT_EQ(Sorted(all), (std::vector<std::string>{Path("表"), Path("表\\ソ")}));
}

TEST_F(Folders, CopyFilesByPatternIntoNewFolder)
{
    WriteText(Path("a.txt"), "A");
    WriteText(Path("b.txt"), "B");
    WriteText(Path("c.dat"), "C");
    // This folder matches the pattern *.txt, yet it must be neither copied nor counted.
    CreateDirectoryA(Path("sub.txt").c_str(), NULL);
    // Neither out nor out\new exists yet: the trailing separator marks the target as a folder, and
    // both levels are created by the call. The result is the number of files copied.
    EXPECT_EQ(FILE_CopyFiles(Path("*.txt").c_str(), Path("out\\new\\").c_str()), 2);
    EXPECT_EQ(Text(Path("out\\new\\a.txt")), "A");
    EXPECT_EQ(Text(Path("out\\new\\b.txt")), "B");
    EXPECT_FALSE(PathExists(Path("out\\new\\c.dat")));
    EXPECT_FALSE(PathExists(Path("out\\new\\sub.txt")));
    // A source that matches nothing is a count of 0, not an error code.
    EXPECT_EQ(FILE_CopyFiles(Path("missing.txt").c_str(), Path("out").c_str()), 0);
    // With no trailing separator and no folder of that name, the target is taken as the new file
    // name. In the next test dst is an existing folder, so there the file keeps its own name
    // inside it.
    EXPECT_EQ(FILE_CopyFiles(Path("c.dat").c_str(), Path("renamed.dat").c_str()), 1);
    EXPECT_EQ(Text(Path("renamed.dat")), "C");
}

TEST_F(Folders, CopyFilesOverwritesReadOnlyTargetAndKeepsTimes)
{
    WriteText(Path("src.txt"), "new");
    // A fixed time lets the last check tell a kept time from one stamped while copying.
    FILETIME old = {0x12345678, 0x01D00000};
    HANDLE h = CreateFileA(Path("src.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    SetFileTime(h, &old, &old, &old);
    CloseHandle(h);
    CreateDirectoryA(Path("dst").c_str(), NULL);
    WriteText(Path("dst\\src.txt"), "old");
    // Windows refuses to write over a read-only file, so the count of 1 below is reached only if
    // the copy deals with the attribute.
    SetFileAttributesA(Path("dst\\src.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FILE_CopyFiles(Path("src.txt").c_str(), Path("dst").c_str()), 1);
    EXPECT_EQ(Text(Path("dst\\src.txt")), "new");
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA(Path("dst\\src.txt").c_str(), GetFileExInfoStandard, &a));
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &old), 0);
}

TEST_F(Folders, CopyTreeCopiesSubfolders)
{
    FILE_CreateFolders(Path("src\\x\\y").c_str());
    WriteText(Path("src\\top.txt"), "1");
    WriteText(Path("src\\x\\mid.txt"), "2");
    WriteText(Path("src\\x\\y\\deep.txt"), "3");
    // Files are counted, not folders: one on each of three levels gives 3. The source may end in a
    // separator and the target need not exist.
    EXPECT_EQ(FILE_CopyTree(Path("src\\").c_str(), Path("dst").c_str()), 3);
    EXPECT_EQ(Text(Path("dst\\top.txt")), "1");
    EXPECT_EQ(Text(Path("dst\\x\\mid.txt")), "2");
    EXPECT_EQ(Text(Path("dst\\x\\y\\deep.txt")), "3");
    // A missing source folder gives -1, which keeps it apart from an empty one; FILE_CopyFiles
    // answers 0 when it finds nothing.
    EXPECT_EQ(FILE_CopyTree(Path("nothing").c_str(), Path("dst2").c_str()), -1);
}

TEST_F(Folders, CollectSubfoldersBreadthFirst)
{
    FILE_CreateFolders(Path("p\\q\\r").c_str());
    FILE_CreateFolders(Path("s").c_str());
    FILE_STRING_LIST list;
    EXPECT_EQ(FILE_CollectSubfolders(list, (dir + "\\*.*").c_str()), 4);
    ASSERT_EQ(list.size(), 4u);
    // p and s share the first level, where their order is up to the file system, so these two are
    // sorted first. The deeper levels hold one folder each, so their places are fixed: p\q before
    // p\q\r.
    std::vector<std::string> top = {(const char*)list[0], (const char*)list[1]};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{Path("p"), Path("s")}));
    EXPECT_STREQ(list[2], Path("p\\q").c_str());
    EXPECT_STREQ(list[3], Path("p\\q\\r").c_str());
}

TEST_F(Folders, DeleteFilesLeavesSubfolders)
{
    WriteText(Path("a.tmp"), "");
    WriteText(Path("b.tmp"), "");
    WriteText(Path("keep.dat"), "");
    // The folder's own name matches *.tmp and it holds a matching file. Neither may be touched, so
    // the count stays at the two files on top.
    FILE_CreateFolders(Path("sub.tmp\\inner").c_str());
    WriteText(Path("sub.tmp\\inner\\x.tmp"), "");
    EXPECT_EQ(FILE_DeleteFiles(Path("*.tmp").c_str()), 2);
    EXPECT_TRUE(PathExists(Path("keep.dat")));
    EXPECT_TRUE(IsFolder(Path("sub.tmp")));
    EXPECT_EQ(FILE_DeleteFiles(Path("missing.tmp").c_str()), 0);
    // Beside the subfolder inner this is the only file directly in sub.tmp, hence the count of 1
    // below.
    WriteText(Path("sub.tmp\\one"), "");
    EXPECT_EQ(FILE_DeleteFiles(Path("sub.tmp\\").c_str()), 1) << "a folder stands for its files";
    EXPECT_TRUE(PathExists(Path("sub.tmp\\inner\\x.tmp")));
}

TEST_F(Folders, DeleteFilesNeverSweepsADriveRoot)
{
    // The probe has to lie in the real root of drive C. The process id keeps runs at the same time
    // apart.
    const std::string probe = "C:\\kova_root_probe_" + std::to_string(GetCurrentProcessId()) + ".tmp";
    WriteText(probe, "x");
    // Without an existing probe, the 0 below could also mean that nothing matched.
    ASSERT_TRUE(PathExists(probe));
    EXPECT_EQ(FILE_DeleteFiles(("C:\\kova_root_probe_" + std::to_string(GetCurrentProcessId()) + ".*").c_str()), 0);
    // A root without a drive letter, which means the root of the current drive, is refused as
    // well.
    EXPECT_EQ(FILE_DeleteFiles("\\*.*"), 0);
    EXPECT_TRUE(PathExists(probe));
    // Removed with the Windows call, because FILE_DeleteFiles refuses this place.
    DeleteFileA(probe.c_str());
}

TEST_F(Folders, ListFilesByExtensionIgnoresCase)
{
    WriteText(Path("A.DXF"), "");
    WriteText(Path("b.dxf"), "");
    WriteText(Path("c.dxf.bak"), "");
    CreateDirectoryA(Path("d.dxf").c_str(), NULL);
    FILE_STRING_LIST names;
    // An entry left from before must be gone afterwards: the list is replaced, not extended.
    names.push_back("stale");
    // The result here is a status, 0 for success and 1 for a missing folder, not the number of
    // names.
    EXPECT_EQ(FILE_ListFilesByExtension(dir.c_str(), names, ".dxf"), 0);
    // The names come without their folder and in the case they have on disk. c.dxf.bak is left out
    // because .dxf is not its end, and d.dxf because it is a folder.
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"A.DXF", "b.dxf"}));
}

TEST_F(Folders, ListFilesByExtensionOfMissingFolderShowsBox)
{
    FakeMessageBoxes boxes;
    FILE_STRING_LIST names;
    const std::string missing = Path("none");
    EXPECT_EQ(FILE_ListFilesByExtension(missing.c_str(), names, ".dxf"), 1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "指定のﾌｫﾙﾀﾞｰ[ " + missing + " ]がありません。");
    EXPECT_EQ(b[0].caption, "ﾌｫﾙﾀﾞｰ指定誤り");
    EXPECT_EQ(b[0].type, 0x2030u);
}

TEST_F(Folders, TestFolderWritableCases)
{
    EXPECT_EQ(FILE_TestFolderWritable(Path("none\\file.dat").c_str()), 0) << "a missing folder counts as writable";
    // The argument may be the folder itself or a file in it, and that file need not exist.
    EXPECT_EQ(FILE_TestFolderWritable(dir.c_str()), 0);
    EXPECT_EQ(FILE_TestFolderWritable(Path("file.dat").c_str()), 0);
    EXPECT_FALSE(PathExists(Path("TMP$$$$.$$$"))) << "the probe deletes itself";
    // A folder where the probe cannot be created (a folder of the probe's name stands there).
    FILE_CreateFolders(Path("blocked\\TMP$$$$.$$$").c_str());
    EXPECT_EQ(FILE_TestFolderWritable(Path("blocked").c_str()), 1);
}

// Result 0 means the file may be updated, 1 that it is read-only or its folder cannot be written,
// and 2 that it lies on a network path. A missing file in a writable folder gives 0 without a box.
TEST_F(Folders, CheckUpdatableCases)
{
    FakeMessageBoxes boxes;
    EXPECT_EQ(FILE_CheckUpdatable(Path("missing.des").c_str(), "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ"), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(FILE_CheckUpdatable("\\\\server\\share\\a.des", "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ"), 2);
    // Without a description the result is the same but no box appears, which is why only three
    // boxes are counted below for four refusals.
    EXPECT_EQ(FILE_CheckUpdatable("\\\\server\\share\\a.des", nullptr), 2);
    WriteText(Path("ro.des"), "");
    SetFileAttributesA(Path("ro.des").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FILE_CheckUpdatable(Path("ro.des").c_str(), "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ"), 1);
    // The same file passes once the attribute is gone, so the refusal before came from the
    // attribute alone.
    SetFileAttributesA(Path("ro.des").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FILE_CheckUpdatable(Path("ro.des").c_str(), "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ"), 0);
    FILE_CreateFolders(Path("blocked\\TMP$$$$.$$$").c_str());
    WriteText(Path("blocked\\x.des"), "");
    EXPECT_EQ(FILE_CheckUpdatable(Path("blocked\\x.des").c_str(), "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ"), 1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].text, "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙがﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞのためﾌｧｲﾙの更新を行うことができません。\n\n\\\\server\\share\\a.des");
    EXPECT_EQ(b[1].text, "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙが読み込み専用のためﾌｧｲﾙの更新を行うことができません。\n\n" + Path("ro.des"));
    EXPECT_EQ(b[2].text, "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙの作成,変更を行うことができません。\n\n" + Path("blocked\\x.des") +
                             "\n\nﾄﾞﾗｲﾌﾞ,ﾌｫﾙﾀﾞ,ﾌｧｲﾙのｱｸｾｽ許可に問題が無いか確認してください。");
    for (const BoxRecord& r : b) {
        EXPECT_EQ(r.caption, "警告");
        EXPECT_EQ(r.type, 0x2030u);
    }
    APP_NetDriveSwitch = true;
    EXPECT_EQ(FILE_CheckUpdatable("\\\\server\\share\\a.des", "x"), 0) << "/NETDRIVE allows network files";
    // The switch is global to the process; left on, it would let network paths pass in later
    // tests.
    APP_NetDriveSwitch = false;
}

TEST_F(Folders, VersionNewerThanTheProgramIsRefusedWithoutEndingIt)
{
    FILE_RECORD* r = FILE_OpenVersioned(Path("Basis.des").c_str(), "wb", 104);
    ASSERT_NE(r, nullptr);
    FILE_CloseVersioned(r);
    FakeMessageBoxes boxes;
    // The file carries version 104 and the program supports 103 at most. The box names the file's
    // version first and the program's in brackets.
    EXPECT_EQ(FILE_CheckVersionSupported(Path("Basis.des").c_str(), 103), -1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "次のファイルはこのプログラムでは使用できません。\n\nファイル： " + Path("Basis.des") +
                             "\n\nバージョン： 104 (103)\n\n最新のプログラムを使用してください。");
    EXPECT_EQ(b[0].caption, "警告");
    EXPECT_EQ(b[0].type, 0x2010u);
    {
        // Passing -1, the answer for a refused file, as the version must not open the file. The
        // inner scope ends the QuietLayer before the checks that follow.
        QuietLayer quiet;
        EXPECT_EQ(FILE_OpenVersioned(Path("Basis.des").c_str(), "rb", -1), nullptr)
            << "the refusal is no version to open with";
        EXPECT_EQ(FILE_Layer.lastError, 0x1012);
    }
    // An equal version is accepted and returned, and a missing file gives 0. Neither adds a box,
    // so the count stays at 1.
    EXPECT_EQ(FILE_CheckVersionSupported(Path("Basis.des").c_str(), 104), 104);
    EXPECT_EQ(FILE_CheckVersionSupported(Path("missing.des").c_str(), 103), 0);
    EXPECT_EQ(boxes.Count(), 1u);
}

// The expected result is 1 unless a CR LF pair lies completely within the first 0x100000 bytes; a
// lone CR or an empty file also gives 1. With 0xFFFFF letters in front, CR is the last byte inside
// and LF falls outside, so the result is 1. With one letter less, both bytes fit and it is 0. The
// name becomes part of the test name, so it may hold only letters, digits and underscores.
struct LfCase {
    const char* name;
    std::string content;
    int expected;
};
class LfOnlyText : public TempFolderTest, public ::testing::WithParamInterface<LfCase> {};

TEST_P(LfOnlyText, Probe)
{
    WriteText(Path("t.txt"), GetParam().content);
    EXPECT_EQ(FILE_IsLfOnlyText(Path("t.txt").c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LfOnlyText,
                         ::testing::Values(LfCase{"Empty", "", 1}, LfCase{"LfOnly", "a\nb\n", 1},
                                           LfCase{"CrLf", "a\r\nb", 0}, LfCase{"CrAlone", "a\rb\n", 1},
                                           LfCase{"CrLfBeyondFirstMiB", std::string(0x100000, 'x') + "\r\n", 1},
                                           LfCase{"PairAcrossTheLimit", std::string(0xFFFFF, 'x') + "\r\n", 1},
                                           LfCase{"PairJustInside", std::string(0xFFFFE, 'x') + "\r\n", 0}),
                         [](const ::testing::TestParamInfo<LfCase>& i) { return std::string(i.param.name); });

TEST_F(Folders, LfOnlyTextOfMissingFileIsMinusOne)
{
    EXPECT_EQ(FILE_IsLfOnlyText(Path("none.txt").c_str()), -1);
}

TEST(DataPaths, DataAndSystemPathsThroughTheirPointers)
{
    // The settings come first and the folder table second, both before any path is asked for.
    SYS_ResetSettings();
    SYS_BuildFolderTable();
    char program[MAX_PATH];
    GetModuleFileNameA(NULL, program, sizeof program);
    CString root;
    // The folder name depends on where the test program lies, so the expected paths are derived
    // from its own file name instead of being written out.
    SYS_ProgramFolderText(program, &root);
    const std::string folder = std::string(GLIB_GetSetting("APDAT")) + "\\" + (const char*)root + "\\DATA";
    CString out;
    FILE_DataPathFunction("sokuchi.dat", &out);
    EXPECT_EQ(std::string(out), folder + "\\sokuchi.dat");
    // A null name asks for the folder itself, with a trailing separator.
    FILE_DataPathFunction(nullptr, &out);
    EXPECT_EQ(std::string(out), folder + "\\");
    FILE_DataPathFunction("Design\\Basis.des", &out);
    EXPECT_EQ(std::string(out), folder + "\\Design\\Basis.des");
    FILE_SystemPathFunction("PRN_PAR", &out);
    EXPECT_STREQ(out, "C:\\KOVA_GIS\\PRN_PAR");
    FILE_SystemPathFunction(nullptr, &out);
    EXPECT_STREQ(out, "C:\\KOVA_GIS\\");
    FILE_MakeWorkPath("KEP_DATA08.tmp", &out);
    EXPECT_EQ(std::string(out), std::string(GLIB_GetSetting("KOVA_TMP")) + "\\" + (const char*)root +
                                    "\\WORK\\KEP_DATA08.tmp");
}

TEST(DataPaths, NamesFromOutsideCannotLeaveTheFolder)
{
    // The list covers parent steps at the start, in the middle and alone, a drive, a leading
    // separator, and steps written with forward slashes.
    const char* refused[] = {"..\\x.dat", "a\\..\\..\\x.dat", "..", "C:\\x.dat", "\\x.dat", "a/../../b"};
    for (const char* name : refused) {
        // The old text shows that a refusal empties the output, so a caller cannot go on with a
        // path from an earlier call.
        CString out = "previous";
        FILE_MakeDataPath(name, &out);
        EXPECT_STREQ(out, "") << name;
        FILE_MakeSystemPath(name, &out);
        EXPECT_STREQ(out, "") << name;
        FILE_MakeWorkPath(name, &out);
        EXPECT_STREQ(out, "") << name;
    }
    CString out;
    // Only a part that consists of the two dots alone is a step upwards.
    FILE_MakeDataPath("..x.dat", &out);
    EXPECT_STRNE(out, "") << "dots inside a name are fine";
    FILE_MakeDataPath("表\\ソ.dat", &out);
    EXPECT_STRNE(out, "");
}
