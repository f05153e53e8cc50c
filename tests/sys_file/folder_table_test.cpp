#include <gtest/gtest.h>
#include <cstring>
#include "sys/sys_folder_table.h"
#include "sys/sys_settings.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"

TEST(SettingsTable, DefaultsAndExactNames)
{
    SYS_ResetSettings();
    EXPECT_STREQ(GLIB_GetSetting("GNX_KEY"), "1");
    EXPECT_STREQ(GLIB_GetSetting("APDAT"), "C:");
    EXPECT_STREQ(GLIB_GetSetting("KFNT1"), "*:\\KOVA_GIS\\SYSTEM\\FONT\\｢KANJI｣.FT1");
    EXPECT_STREQ(GLIB_GetSetting("PPAR"), "*:\\KOVA_GIS\\PRN_PAR");
    EXPECT_EQ(GLIB_GetSetting("apdat"), nullptr);
    EXPECT_EQ(GLIB_GetSetting("NOPE"), nullptr);
    // Start-up puts its drive letters in place through the returned address.
    GLIB_GetSetting("APDAT")[0] = 'Q';
    EXPECT_STREQ(GLIB_GetSetting("APDAT"), "Q:");
    SYS_ResetSettings();
}

class FolderTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        SYS_ResetSettings();
        SYS_BuildFolderTable();
    }
    void TearDown() override
    {
        SYS_ResetSettings();
        SYS_BuildFolderTable();
    }
};

TEST_F(FolderTable, NineEntriesResolve)
{
    EXPECT_EQ(SYS_FolderCount, 9);
    struct {
        const char* name;
        const char* value;
    } rows[] = {{"GNX_PG_DRV", "D:"}, {"GNX_DT_DRV", "C:"}, {"GNX_WK_DRV", "C:"},     {"SYSTEM_DIR", "SYSTEM"},
                {"PROG_DIR", "PROG"}, {"PROG_DT_DIR", "PROG_DT"}, {"WORK_DIR", "WORK"}, {"PLOT_DIR", "PLT"}};
    for (const auto& r : rows) {
        CString value, text = "x";
        short number = 7;
        SYS_LookupFolder(r.name, &value, &number, &text);
        EXPECT_STREQ(value, r.value) << r.name;
        EXPECT_EQ(number, 0);
        EXPECT_STREQ(text, "");
    }
}

struct FolderTextCase {
    const char* program;
    const char* text;
};
class ProgramFolderText : public ::testing::TestWithParam<FolderTextCase> {};

TEST_P(ProgramFolderText, FromProgramPath)
{
    CString out;
    SYS_ProgramFolderText(GetParam().program, &out);
    EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFolderText,
                         ::testing::Values(FolderTextCase{"C:\\A\\B\\PROG\\x.exe", "A\\B\\PROG"},
                                           FolderTextCase{"C:\\x.exe", ""},
                                           FolderTextCase{"C:\\表\\x.exe", "表"},
                                           FolderTextCase{"\\\\srv\\share\\p\\x.exe", "\\\\srv\\share\\p"}));

TEST_F(FolderTable, RootFolderIsTheProgramFolder)
{
    char program[MAX_PATH];
    GetModuleFileNameA(NULL, program, sizeof program);
    CString expected, value;
    SYS_ProgramFolderText(program, &expected);
    SYS_LookupFolder("GNX_ROOT_DIR", &value, nullptr, nullptr);
    EXPECT_STREQ(value, expected);
    EXPECT_GT(value.GetLength(), 0);
}

struct JoinCase {
    const char* name;
    std::vector<const char*> items;
    const char* path;
    char last;
};
class BuildFolderPath : public FolderTable, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(BuildFolderPath, Joins)
{
    const JoinCase& c = GetParam();
    std::vector<const char*> items = c.items;
    while (items.size() < 5)
        items.push_back(nullptr);
    CString out = "old";
    EXPECT_EQ(SYS_BuildFolderPath(&out, items[0], items[1], items[2], items[3], items[4], nullptr), c.last);
    EXPECT_STREQ(out, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Items, BuildFolderPath,
    ::testing::Values(JoinCase{"Literals", {"/A", "/B"}, "A\\B", '\\'},
                      JoinCase{"NoSecondBackslash", {"/A\\", "/B\\"}, "A\\B", '\\'},
                      JoinCase{"FinalSlashRemoved", {"/X", "/Y/"}, "X\\Y", '/'},
                      JoinCase{"EmptyItemsSkipped", {"", "/X", ""}, "X", '\\'},
                      JoinCase{"Nothing", {}, "", 0},
                      JoinCase{"LogicalNames", {"GNX_DT_DRV", "SYSTEM_DIR", "/FONT"}, "C:\\SYSTEM\\FONT", '\\'},
                      JoinCase{"DoubleByteTrail", {"/表", "/x"}, "表\\x", '\\'}),
    [](const ::testing::TestParamInfo<JoinCase>& i) { return std::string(i.param.name); });

TEST_F(FolderTable, UnknownNameEndsWithL0011)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { SYS_LookupFolder("gnx_dt_drv", nullptr, nullptr, nullptr); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, " L0011:環境ファイルに(gnx_dt_drv)が定義されていません。");
}

TEST_F(FolderTable, MissingSettingEndsWithL0001)
{
    strcpy(SYS_FolderTable[1].value, "%NOPE");
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { SYS_LookupFolder("GNX_DT_DRV", nullptr, nullptr, nullptr); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, " L0001:環境変数(NOPE)が定義されていません。");
}

TEST(ScreenSettingsName, UpperCasedProgramName)
{
    CString name;
    EXPECT_TRUE(SYS_ScreenSettingsNameFor("C:\\x\\Viewer.exe", &name));
    EXPECT_STREQ(name, "SCREEN_CREATION_VIEWER");
    EXPECT_TRUE(SYS_ScreenSettingsNameFor("C:\\x\\表示ab.exe", &name));
    EXPECT_STREQ(name, "SCREEN_CREATION_表示AB");
    EXPECT_FALSE(SYS_ScreenSettingsNameFor("C:\\x\\", &name));
    EXPECT_TRUE(SYS_GetScreenSettingsName(&name));
    EXPECT_STREQ(name, "SCREEN_CREATION_TEST_SYS_FILE");
}

class ScreenRecord : public ::testing::Test {
protected:
    void TearDown() override
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KOVA_SYSTEM\\KOVA_GIS", 0, KEY_ALL_ACCESS, &k) == 0) {
            RegDeleteValueA(k, "SCREEN_CREATION_TEST_SYS_FILE");
            RegCloseKey(k);
        }
    }
    static void Fill(unsigned char value) { memset(SYS_ScreenRecord, value, sizeof SYS_ScreenRecord); }
    static void StoreRaw(const std::vector<unsigned char>& bytes)
    {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA_SYSTEM\\KOVA_GIS", 0, NULL, 0, KEY_ALL_ACCESS,
                                  NULL, &k, NULL),
                  0);
        RegSetValueExA(k, "SCREEN_CREATION_TEST_SYS_FILE", 0, REG_BINARY, bytes.data(), (DWORD)bytes.size());
        RegCloseKey(k);
    }
};

TEST_F(ScreenRecord, SavedRecordIsRestored)
{
    for (int i = 0; i < SYS_SCREEN_RECORD_SIZE; ++i)
        SYS_ScreenRecord[i] = (unsigned char)(i * 3 + 1);
    SYS_SaveScreenSettings();
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KOVA_SYSTEM\\KOVA_GIS", 0, KEY_READ, &k), 0);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "SCREEN_CREATION_TEST_SYS_FILE", NULL, &type, NULL, &size), 0);
    RegCloseKey(k);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(size, 71u);
    Fill(0);
    SYS_LoadScreenSettings();
    for (int i = 0; i < SYS_SCREEN_RECORD_SIZE; ++i)
        EXPECT_EQ(SYS_ScreenRecord[i], (unsigned char)(i * 3 + 1)) << i;
}

TEST_F(ScreenRecord, OlderRecordGetsItsLastTwoBytesSetToOne)
{
    StoreRaw(std::vector<unsigned char>(69, 0x5A));
    Fill(0);
    SYS_LoadScreenSettings();
    EXPECT_EQ(SYS_ScreenRecord[0], 0x5A);
    EXPECT_EQ(SYS_ScreenRecord[68], 0x5A);
    EXPECT_EQ(SYS_ScreenRecord[69], 1);
    EXPECT_EQ(SYS_ScreenRecord[70], 1);
}

TEST_F(ScreenRecord, OtherSizesAndMissingValueLeaveTheDefaults)
{
    Fill(7);
    SYS_LoadScreenSettings();
    EXPECT_EQ(SYS_ScreenRecord[70], 7) << "no stored value";
    for (size_t size : {size_t(1), size_t(70), size_t(72), size_t(200)}) {
        StoreRaw(std::vector<unsigned char>(size, 0x11));
        Fill(7);
        SYS_LoadScreenSettings();
        EXPECT_EQ(SYS_ScreenRecord[0], 7) << size;
        EXPECT_EQ(SYS_ScreenRecord[70], 7) << size;
    }
}
