// The shell's tables and pure rules: menu rows and command entries, the heading text, the
// screen layouts, the switches, the data extent, the title text and the dump tool's analysis.
#include <windows.h>
#include <gtest/gtest.h>
#include <cfloat>
#include <cstdio>
#include <string>
#include "app/app_shell.h"
#include "sys/call_trace.h"
#include "app/dump_tool.h"

void APP_ReadTitleText(CString* out, int* found);

TEST(MenuTables, MainMenuHasItsFortyRowsInOrder)
{
    // Ten sampled rows stand for the table. Those with id -1 are headers and separators, and index
    // 39, with id 0 and an empty caption, is the fortieth row.
    struct Row { int index, id; const char* caption; } rows[] = {
        {0, -1, " [ 点  群 ]"}, {1, 41000, " 登   録"}, {6, -1, "――――――"}, {15, 48600, " SPW計算"},
        {26, 80110, " 管理断面"}, {30, 56100, " 三次元描画"}, {32, 45000, " 計    測"}, {34, 59910, " ﾃﾞｰﾀの保存 "},
        {38, 30000, " 終    了 "}, {39, 0, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.id, APP_MainMenuItems[r.index].code) << r.index;
        EXPECT_STREQ(r.caption, APP_MainMenuItems[r.index].caption) << r.index;
    }
    EXPECT_EQ(6, APP_MainMenuItems[0].textColour) << "headers are yellow on blue";
    EXPECT_EQ(1, APP_MainMenuItems[0].bkColour);
    EXPECT_EQ(1, APP_MainMenuItems[6].textColour) << "separators";
    EXPECT_EQ(255, APP_MainMenuItems[1].textColour) << "command rows take the list's colours";
}

TEST(MenuTables, CommandTableIsSearchedFromTheTop)
{
    // The count stops at the entry whose id is -1 and leaves it out. A search for -1 must still
    // give null, so this end mark may not count as a match.
    int count = 0;
    while (APP_MenuCommandTable[count].id != -1)
        ++count;
    EXPECT_EQ(40, count);
    // The first match wins: 56210 gives the handler at index 13, and the one at index 31 has to
    // differ. Reordering the table can therefore change which command runs.
    EXPECT_EQ(APP_MenuCommandTable[13].handler, APP_FindCommand(56210)) << "entry 14 wins over entry 32";
    EXPECT_NE(APP_MenuCommandTable[31].handler, APP_FindCommand(56210));
    EXPECT_EQ(APP_ConfirmExit, APP_FindCommand(30000));
    EXPECT_TRUE(APP_FindCommand(-1) == nullptr) << "headers and separators run nothing";
    EXPECT_TRUE(APP_FindCommand(45000) == nullptr) << "a sub-menu id is no command";
}

TEST(MenuTables, SubmenusOpenByTheirIds)
{
    const MENU_ITEM* measure = APP_FindSubmenu(APP_SubmenuTable, 45000);
    ASSERT_TRUE(measure != nullptr);
    EXPECT_EQ(45010, measure[0].code);
    EXPECT_STREQ(" 距 離", measure[0].caption);
    EXPECT_EQ(45020, measure[1].code);
    // A code of 0 ends a sub-menu, so this one has exactly two rows.
    EXPECT_EQ(0, measure[2].code);
    const MENU_ITEM* arbitrary = APP_FindSubmenu(APP_SubmenuTable, 80120);
    ASSERT_TRUE(arbitrary != nullptr);
    EXPECT_STREQ("任意２点ﾋﾟｯｸ", arbitrary[2].caption);
    EXPECT_TRUE(APP_FindSubmenu(APP_SubmenuTable, 41000) == nullptr);
    EXPECT_TRUE(APP_FindSubmenu(APP_Submenu2Table, 45000) == nullptr) << "the second level is empty";
}

TEST(Heading, TrimsCutsAndPads)
{
    // The brackets take two bytes each. With 46 letters the heading is 2 + 46 + 2 = 50 bytes and
    // fits; with 47 it becomes 2 + 43 + 3 + 2 = 50 after the cut.
    struct Case { std::string first; const char* second; std::string expected; } cases[] = {
        {" 距 離", nullptr, "［距 離"},
        {"断面線ピック", nullptr, "［断面線ピック"},
        {" a ", " b ", "［a］［b"},
        // Exactly 48 bytes: no cut.
        {std::string(46, 'a').c_str(), nullptr, "［" + std::string(46, 'a')},
        // Longer: cut so that "...］" ends within the 50 bytes.
        {std::string(47, 'a').c_str(), nullptr, "［" + std::string(43, 'a') + "..."},
        // The cut would split a double-byte character: one byte earlier.
        {(std::string(42, 'a') + "距距距").c_str(), nullptr, "［" + std::string(42, 'a') + "..."},
    };
    for (const Case& c : cases) {
        // The heading has a fixed width of 50 bytes, and the last byte is for the terminator.
        char out[51];
        APP_BuildHeading(c.first.c_str(), c.second, out);
        std::string s = out;
        ASSERT_EQ(50u, s.size()) << c.first;
        // An uncut heading is followed by blanks only, up to the full width. The expected texts
        // leave out the last closing bracket, which is added here.
        if (c.expected.find("...") == std::string::npos) {
            std::string whole = c.expected + "］";
            EXPECT_EQ(whole, s.substr(0, whole.size())) << c.first;
            EXPECT_EQ(std::string(50 - whole.size(), ' '), s.substr(whole.size()));
        } else {
            std::string whole = c.expected + "］";
            EXPECT_EQ(whole, s.substr(0, whole.size())) << c.first;
            // A cut heading has at most one byte of padding. In the double-byte case 2 + 42 + 3 +
            // 2 = 49 leaves one. The difference is unsigned, so an expected text over 50 bytes
            // would wrap to a huge number and fail too.
            EXPECT_LE(50 - whole.size(), 1u);
        }
    }
}

TEST(Layout, RectanglesOfTheThreeScreenLayouts)
{
    // Rectangles are left, bottom, right, top, with y growing upwards. The 0.75 height shows that
    // the splits follow the given area and not a unit square.
    const double in[4] = {0, 0, 1, 0.75};
    double out[4][4];
    ASSERT_EQ(1, APP_LayoutRectangles(0, in, out));
    EXPECT_DOUBLE_EQ(1, out[0][2]);
    EXPECT_DOUBLE_EQ(0.75, out[0][3]);
    ASSERT_EQ(4, APP_LayoutRectangles(1, in, out));
    // Order of the quarters: top left, top right, bottom left, bottom right. Each is 0.5 wide and
    // 0.75 / 2 = 0.375 high.
    const double four[4][4] = {{0, 0.375, 0.5, 0.75}, {0.5, 0.375, 1, 0.75}, {0, 0, 0.5, 0.375}, {0.5, 0, 1, 0.375}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(four[i][j], out[i][j]) << i << "," << j;
    ASSERT_EQ(4, APP_LayoutRectangles(2, in, out));
    EXPECT_DOUBLE_EQ(0.25, out[0][0]) << "window 5 takes the right three quarters";
    EXPECT_DOUBLE_EQ(0.75, out[0][3] - out[0][1]) << "at full height";
    for (int i = 1; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(0.25, out[i][2] - out[i][0]);
        // 0.75 / 3 = 0.25. The tolerance allows for rounding when the thirds are computed.
        EXPECT_NEAR(0.25, out[i][3] - out[i][1], 1e-12) << "a third of the height each";
    }
    EXPECT_DOUBLE_EQ(0.75, out[1][3]) << "stacked top to bottom";
    EXPECT_DOUBLE_EQ(0, out[3][1]);
}

TEST(Switches, AreFoundAnywhereInAnyCase)
{
    // A switch needs no blank before or after it: "/WaitX" counts as wait, and two switches may
    // touch. The start of a name is not enough, so "/d:1f" does not turn debug on.
    struct Case { const char* line; int debug, wait, net; } cases[] = {
        {"", 0, 0, 0},
        {"/debug", 1, 0, 0},
        {"x /WaitX", 0, 1, 0},
        {"/NETDRIVE/DEBUG", 1, 0, 1},
        {"/multi /d:1f", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows whether the call writes a 0 for each switch that is absent.
        int d = -1, w = -1, n = -1;
        APP_ReadSwitches(c.line, &d, &w, &n);
        EXPECT_EQ(c.debug, d) << c.line;
        EXPECT_EQ(c.wait, w) << c.line;
        EXPECT_EQ(c.net, n) << c.line;
    }
}

TEST(Extent, WithoutDataIsTheDefaultSquare)
{
    double x0, y0, x1, y1;
    // The outputs are the lower corner, then the upper one. The result depends on no data being
    // loaded in the test process.
    APP_ExtentCallback(&x0, &y0, &x1, &y1);
    EXPECT_EQ(0, x0);
    EXPECT_EQ(0, y0);
    EXPECT_EQ(100, x1);
    EXPECT_EQ(100, y1);
}

namespace {
// The folder of the running test program, without a closing backslash; callers add "\\" and the
// file name.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    *strrchr(path, '\\') = 0;
    return path;
}
}  // namespace

TEST(Title, FirstLineOfTitleTextOrNone)
{
    std::string path = ProgramFolder() + "\\Title.txt";
    // Blanks around the title are trimmed. A first line of blanks only counts as no title, and the
    // second line is not taken in its place.
    struct Case { const char* content; int found; const char* title; } cases[] = {
        {"  現場事務所ビューア  \nsecond\n", 1, "現場事務所ビューア"},
        {"   \t \nsecond\n", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // Binary mode keeps the line ends as the plain "\n" of the cases.
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f != nullptr);
        fputs(c.content, f);
        fclose(f);
        CString title;
        int found = -1;
        APP_ReadTitleText(&title, &found);
        EXPECT_EQ(c.found, found) << c.content;
        EXPECT_STREQ(c.title, title) << c.content;
    }
    DeleteFileA(path.c_str());
    // The file is gone by now, so this call covers the missing file, which reports 0 just as an
    // empty one does.
    CString title;
    int found = -1;
    APP_ReadTitleText(&title, &found);
    EXPECT_EQ(0, found) << "no file";
}

TEST(DumpTool, BytesAsText)
{
    // 0x82 0xA0 is one double-byte character and passes through whole, while 0x00 and 0x7F each
    // become "?". The length of 5 leaves out the last byte, 0x81, which only the second call sees.
    const unsigned char bytes[] = {'A', 0x82, 0xA0, 0x00, 0x7F, 0x81};
    EXPECT_STREQ("A\x82\xA0??", DUMP_BytesToText(5, bytes));
    EXPECT_STREQ("A\x82\xA0???", DUMP_BytesToText(6, bytes)) << "a lead byte at the end stands alone";
}

TEST(DumpTool, AddressesParseAsHexadecimal)
{
    EXPECT_EQ(0x1234abcdULL, DUMP_ParseAddress("1234ABCD"));
    EXPECT_EQ(0ULL, DUMP_ParseAddress("0"));
    // Text that is not hexadecimal gives 0, the same as a real "0", so a caller can't tell them
    // apart.
    EXPECT_EQ(0ULL, DUMP_ParseAddress("xyz"));
    // This value needs more than 32 bits.
    EXPECT_EQ(0x140001000ULL, DUMP_ParseAddress("140001000"));
}

namespace {
// Runs the analysis on a temporary file with the given content and returns the report. The walker
// is set up for the test's own process, and its text is copied out before it is destroyed.
std::string Analyse(const char* content)
{
    char temp[MAX_PATH], file[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // With 0 as its number the call picks a unique name and creates the file, which is why it is
    // deleted below.
    GetTempFileNameA(temp, "dmp", 0, file);
    FILE* f = fopen(file, "wt");
    fputs(content, f);
    fclose(f);
    CALL_TRACE_TEXT_CLASS walker(GetCurrentProcessId(), GetCurrentProcess());
    EXPECT_TRUE(DUMP_AnalyseFile(file, &walker));
    DeleteFileA(file);
    return (const char*)walker.text;
}
}  // namespace

TEST(DumpTool, ReportWithoutMarkerGivesLineLinesAndTheBanner)
{
    std::string out = Analyse("Report\n\nsecond 12\n");
    EXPECT_EQ("Line:1 Report\nLine:3 second 12\n\n\n<< KOVA DUMP >> --------------------------------------------\n", out);
}

TEST(DumpTool, RawDumpLinesAreAnalysed)
{
    std::string out = Analyse("Report\n>D\n00000041 41 42 43 44 00 00 80 3F\n0000000a\n");
    size_t banner = out.find("<< KOVA DUMP >>");
    ASSERT_NE(std::string::npos, banner);
    // The lines after the ">D" marker are analysed below the banner, so only that part is
    // searched.
    std::string dump = out.substr(banner);
    EXPECT_NE(std::string::npos, dump.find("Line:2 >D\n"));
    EXPECT_NE(std::string::npos, dump.find("Line:3 00000041 41 42 43 44 00 00 80 3F\n    =>S 65 0 65 "));
    // The value 0x41 seen as eight bytes, lowest first: "A", then seven zero bytes shown as "?".
    EXPECT_NE(std::string::npos, dump.find(" [A???????]\n"));
    // The code bytes read as floats at offsets 0 and 4: 41 42 43 44 is 0x44434241, about 781.0352,
    // and 00 00 80 3F is 0x3F800000, which is 1.
    EXPECT_NE(std::string::npos, dump.find("    =>P  0:781.0352 4:1\n")) << dump;
    // The same eight bytes as one double, 0x3F80000044434241, just above 2 to the power -7 =
    // 0.0078125.
    EXPECT_NE(std::string::npos, dump.find("    =>P  0:0.0078125")) << dump;
    EXPECT_NE(std::string::npos, dump.find("    =>P [ABCD????]\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("Line:4 0000000a\n    =>S 10 0 10 ")) << "a line of 9 characters has no code bytes";
    // If "Line:4" were missing, this search would start at npos and pass without testing anything;
    // the expectation above rules that out.
    EXPECT_EQ(std::string::npos, dump.find("=>P", dump.find("Line:4")));
}

TEST(DumpTool, NineDigitValuesKeepTheirByteColumns)
{
    // After nine digits the code bytes start at column 10 instead of 9, so a fixed column would
    // misread them.
    std::string out = Analyse(">D\n123456789 41 42 43 44\n");
    EXPECT_NE(std::string::npos, out.find("    =>P [ABCD]\n")) << out;
}

TEST(WindowServices, WindowsVersionIsNt)
{
    DWORD major = 0, minor = 99;
    EXPECT_EQ(1, SYS_GetWindowsVersion(&major, &minor));
    EXPECT_GE(major, 5u);
    // Both outputs are optional.
    EXPECT_EQ(1, SYS_GetWindowsVersion(nullptr, nullptr));
}

void APP_ShowTitlePicture();
void APP_TitleCallback();
// Set while the title picture is up and null otherwise; calling through it removes the picture and
// clears it.
extern void (*APP_TitleCallbackSlot)();

namespace {
// A 4 x 2 24-bit bitmap file.
void WriteBitmap(const std::string& path)
{
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = 4;
    ih.biHeight = 2;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    // 4 pixels of 3 bytes make 12, already a multiple of four, so the rows need no padding.
    const int stride = 12, size = stride * 2;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + size;
    unsigned char pixels[size] = {};
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(pixels, size, 1, f);
    fclose(f);
}

// Counts the visible top-level windows of this process with exactly this class; windows of other
// programs do not disturb the result.
int TopWindowsNamed(const char* className)
{
    int n = 0;
    for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (pid == GetCurrentProcessId() && strcmp(cls, className) == 0 && IsWindowVisible(w))
            ++n;
    }
    return n;
}
}  // namespace

TEST(Title, PictureShowsUntilTheCallbackRemovesIt)
{
    std::string path = ProgramFolder() + "\\Title.bmp";
    // A picture left over from an earlier run would spoil the first half, which needs the file to
    // be absent.
    DeleteFileA(path.c_str());
    // "#32770" is the system's dialog class. Counting from a baseline tolerates dialogs that are
    // already open.
    int before = TopWindowsNamed("#32770");
    APP_ShowTitlePicture();
    EXPECT_TRUE(APP_TitleCallbackSlot == nullptr) << "no picture, no callback";
    EXPECT_EQ(before, TopWindowsNamed("#32770"));
    WriteBitmap(path);
    APP_ShowTitlePicture();
    DeleteFileA(path.c_str());
    // Has to stop the test on failure, as the slot is called below.
    ASSERT_TRUE(APP_TitleCallbackSlot != nullptr);
    EXPECT_EQ(before + 1, TopWindowsNamed("#32770"));
    APP_TitleCallbackSlot();
    EXPECT_TRUE(APP_TitleCallbackSlot == nullptr);
    EXPECT_EQ(before, TopWindowsNamed("#32770"));
}

#include "support/child_process.h"

namespace {
// Runs the forced exit in a child process, so that the test program itself survives it. The child
// gets a file name and the answer to give; the result is up to 1024 bytes of that file, or an
// empty text if it can't be opened.
std::string RunForcedExit(const char* answer, int* code)
{
    char temp[MAX_PATH], file[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    GetTempFileNameA(temp, "fx", 0, file);
    *code = RunChild(std::string("forced_exit_child.exe \"") + file + "\" " + answer);
    std::string text;
    if (FILE* f = fopen(file, "rb")) {
        char buf[1024];
        size_t n = fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        fclose(f);
    }
    DeleteFileA(file);
    return text;
}
}  // namespace

TEST(MainWindow, ShiftCtrlCloseAsksAndEndsWithoutTheCloseHook)
{
    int code = -1;
    std::string out = RunForcedExit("ok", &code);
    EXPECT_EQ(0, code);
    // Caption and message of the question, joined by "|". Comparing the whole text also proves
    // that the child wrote nothing else, such as a line from the close hook.
    EXPECT_EQ("強制終了|プログラムを強制終了します。\n\n変更されたデータは更新されないことがあります。\n", out);
    out = RunForcedExit("cancel", &code);
    EXPECT_EQ(0, code);
    EXPECT_NE(std::string::npos, out.find("still here 1")) << "Cancel keeps the window";
    EXPECT_EQ(std::string::npos, out.find("close hook"));
}
