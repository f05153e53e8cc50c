/*
 * Checks how the coordinate-system settings are read from, written to and defaulted in a small
 * text file of four lines: datum, zone, map scale and control-point scale. The settings and hooks
 * are globals, so the fixture saves them before a test and restores them after it. Tests put exact
 * bytes into a scratch folder, call the load, read or write function and compare its return code
 * with the global record. A replaced message box counts the messages, so no test waits for a user.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/crs_file.h"
#include "seams/seams.h"
#include "support/seam_override.h"
#include "survey3d/crs.h"

namespace {

// Keeps and restores the coordinate-system record and the hooks; keeps the last title label.
class CrsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = CRS_Current;
        savedHooks_ = CRS_Hooks;
        // The hook can be a lambda without captures because lastTitle is static. The text
        // therefore outlives a test and is cleared on the next line.
        CRS_Hooks.setTitleDetail = [](const char* text) { lastTitle() = text; };
        lastTitle().clear();
    }
    void TearDown() override
    {
        CRS_Current = saved_;
        CRS_Hooks = savedHooks_;
    }
    static std::string& lastTitle() { static std::string s; return s; }

private:
    CRS_STATE saved_;
    CRS_HOOKS savedHooks_;
};

}  // namespace

// ---- the parameter file ----------------------------------------------------------------

namespace {

// The folder name depends on the process id alone, so two objects alive at once in one process
// would share a folder.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        path_ = std::string(tmp) + "kova_crs_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScratchFolder()
    {
        DeleteFileA(File().c_str());
        // Handles a folder that bears the parameter file's name. Windows removes empty folders
        // only, so the content has to go before the outer folder.
        RemoveDirectoryA(File().c_str());
        RemoveDirectoryA(path_.c_str());
    }
    std::string File() const { return path_ + "\\sokuchi.dat"; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Binary mode keeps the carriage returns, so line ends can be compared exactly.
std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// The replacement for the message box is a plain function and can keep its count only in globals.
// A test sets the count to zero before the call it measures.
int g_boxes = 0;
UINT g_boxType = 0;
int WINAPI CountingBox(HWND, LPCSTR, LPCSTR, UINT type)
{
    ++g_boxes;
    g_boxType = type;
    return IDOK;
}

}  // namespace

TEST_F(CrsTest, ParameterFilePathUsesTheSetFolder)
{
    CRS_SetParameterFolder("C:\\data");
    EXPECT_EQ(CRS_GetParameterFilePath(), "C:\\data\\sokuchi.dat");
    CRS_SetParameterFolder("");
    std::string def = CRS_GetParameterFilePath();
    // The separator and the file name make 12 characters. An empty folder selects a default one,
    // of which only this ending is checked.
    EXPECT_EQ(def.substr(def.size() - 12), "\\sokuchi.dat");
}

TEST_F(CrsTest, FirstStartWritesUsableScales)
{
    ScratchFolder dir;
    SeamOverride<decltype(SEAM_MessageBoxA)> box(SEAM_MessageBoxA, CountingBox);
    g_boxes = 0;
    // Return code 1 stands for a missing file: the defaults are set, the file is written and one
    // message appears.
    EXPECT_EQ(CRS_LoadAtStartup(dir.File().c_str()), 1);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(CRS_Current.datum, 1);
    EXPECT_EQ(CRS_Current.zone, 12);
    EXPECT_EQ(CRS_Current.mapScale, 0.5f);
    EXPECT_EQ(CRS_Current.landScale, 0.5f);
    EXPECT_EQ(CRS_Current.controlScale, 1.0f);
    EXPECT_EQ(lastTitle(), "  [ JGD2000 12 系 ]");
    // The file holds denominators and the record holds them divided by 1000, so 500 is 0.5 and
    // 1000 is 1.0. The third line serves both the map and the land scale.
    EXPECT_EQ(ReadBytes(dir.File()),
              "1\t =0:TKY  =1:JGD2000  =2:JGD2011  =3:WGS84\r\n"
              "12\t 座標系番号\r\n"
              "500\t 図郭・用地の縮尺\r\n"
              "1000\t 基準点の縮尺\r\n");
    // The second start reads the same values and says nothing.
    CRS_Current.mapScale = CRS_Current.landScale = CRS_Current.controlScale = 0;
    g_boxes = 0;
    // The scales were set to zero above, so the values checked below must come from the file.
    EXPECT_EQ(CRS_LoadAtStartup(dir.File().c_str()), 0);
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(CRS_Current.mapScale, 0.5f);
    EXPECT_EQ(CRS_Current.controlScale, 1.0f);
    EXPECT_EQ(CRS_InitDefaults(), 0);
}

TEST_F(CrsTest, ReadingLinesAndScales)
{
    ScratchFolder dir;
    struct { const char* text; int datum, zone; float map, land, control; } cases[] = {
        {"2\n9\n500\n", 2, 9, 0.5f, 0.5f, 1.0f},          // no line 4
        {"2\n9\n500", 2, 9, 0.5f, 0.5f, 0.25f},           // line 3 ends the file: unchanged
        {"2\n9\n500\n\n", 2, 9, 0.5f, 0.5f, 1.0f},        // empty line 4
        {"2\n9\n500\n250\n", 2, 9, 0.5f, 0.5f, 0.25f},
        {"2\n9\n500\n-5\n", 2, 9, 0.5f, 0.5f, 1.0f},
        {"0\t TKY\r\n3\t zone\r\n2500\t x\r\n1000\t y\r\n", 0, 3, 2.5f, 2.5f, 1.0f},
        {"7\n9\n1000\n1000\n", 7, 9, 1.0f, 1.0f, 1.0f},   // unknown datum is kept
    };
    for (auto& c : cases) {
        WriteBytes(dir.File(), c.text);
        CRS_Current.controlScale = 0.25f;
        EXPECT_EQ(CRS_ReadParameterFile(dir.File().c_str()), 0) << c.text;
        EXPECT_EQ(CRS_Current.datum, c.datum) << c.text;
        EXPECT_EQ(CRS_Current.zone, c.zone) << c.text;
        EXPECT_EQ(CRS_Current.mapScale, c.map) << c.text;
        EXPECT_EQ(CRS_Current.landScale, c.land) << c.text;
        EXPECT_EQ(CRS_Current.controlScale, c.control) << c.text;
    }
}

TEST_F(CrsTest, DamagedOrShortFileGivesDefaultsAndAMessage)
{
    ScratchFolder dir;
    SeamOverride<decltype(SEAM_MessageBoxA)> box(SEAM_MessageBoxA, CountingBox);
    // Covers too few lines, text in place of a number, zones outside the valid range and a zero
    // scale. Zone 268 is 256 + 12, so it would pass as 12 if it were cut to one byte before the
    // range check.
    const char* damaged[] = {
        "", "1\n", "1\n12\n", "abc\n12\n500\n1000\n", "1\n0\n500\n1000\n", "1\n25\n500\n1000\n",
        "1\n268\n500\n1000\n", "1\n12\n0\n1000\n", "1\n12\nxyz\n1000\n", "1\n\n500\n",
    };
    for (const char* text : damaged) {
        WriteBytes(dir.File(), text);
        g_boxes = 0;
        // Code 2 tells a damaged file from a missing one, which gives 1.
        EXPECT_EQ(CRS_LoadAtStartup(dir.File().c_str()), 2) << text;
        EXPECT_EQ(g_boxes, 1) << text;
        EXPECT_EQ(g_boxType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        EXPECT_EQ(CRS_Current.datum, 1);
        EXPECT_EQ(CRS_Current.zone, 12);
        EXPECT_EQ(CRS_Current.landScale, 0.5f);
        // The start can proceed, and the file has been written anew.
        EXPECT_EQ(CRS_InitDefaults(), 0) << text;
        EXPECT_EQ(CRS_ReadParameterFile(dir.File().c_str()), 0) << text;
    }
}

TEST_F(CrsTest, UnreadableOrUnwritableFile)
{
    ScratchFolder dir;
    WriteBytes(dir.File(), "2\n9\n500\n1000\n");
    // Opened by someone else without sharing: the values stay as they are.
    HANDLE h = CreateFileA(dir.File().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // These differ from the file's 2 and 9, so even a partial read would show.
    CRS_Current.datum = 3;
    CRS_Current.zone = 5;
    EXPECT_EQ(CRS_ReadParameterFile(dir.File().c_str()), 1);
    EXPECT_EQ(CRS_Current.datum, 3);
    EXPECT_EQ(CRS_Current.zone, 5);
    EXPECT_EQ(CRS_WriteParameterFile(dir.File().c_str()), 1);
    // The handle shares nothing, so it must be closed before the scratch folder deletes the file.
    CloseHandle(h);
    EXPECT_EQ(CRS_WriteParameterFile((dir.Path() + "\\no\\such\\folder\\sokuchi.dat").c_str()), 1);
}
