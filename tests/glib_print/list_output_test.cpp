// List output: line texts with marks, title lines, the text file byte for byte, the save dialog,
// and printed pages with a title on each.
#include "glib_print/print_fixture.h"
#include <cstdio>
#include <string>
#include "seams/seams.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "ui/list_output.h"

namespace {

void WINAPI FixedTime(LPSYSTEMTIME t)
{
    *t = SYSTEMTIME{};
    t->wYear = 2026;
    t->wMonth = 3;
    t->wDay = 7;
    t->wHour = 9;
    t->wMinute = 5;
}

LIST_OUTPUT_ROW Row(const char* text, std::vector<LIST_OUTPUT_CELL> cells = {})
{
    LIST_OUTPUT_ROW r;
    r.text = text;
    r.cells = cells;
    return r;
}

LIST_OUTPUT_SOURCE Source(const char* caption, int width)
{
    LIST_OUTPUT_SOURCE s;
    s.caption = caption;
    s.rowWidth = width;
    return s;
}

std::string ReadFile(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = fgetc(f)) != EOF)
        out += (char)c;
    fclose(f);
    return out;
}

std::string Temp(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

}  // namespace

TEST(ListLines, SeparatorsTrimAndMarks)
{
    LIST_OUTPUT_SOURCE s = Source("T", 12);
    const std::vector<LIST_OUTPUT_CELL> cells = {{LIST_CELL_TOGGLE_BOX, 0, 2},
                                                 {LIST_CELL_TOGGLE_CIRCLE, 3, 2},
                                                 {LIST_CELL_CHOICE, 6, 4}};
    struct Case {
        const char* text;
        const char* printed;
        const char* written;
    } cases[] = {
        {"\n           ", "------------", "------------"},
        {"\r", "------------", "------------"},
        {"abc   ", "abc", "abc"},
        {"1  1  x1   ", "■ ◎ x1▽", "1  1  x1"},
        {"0  0  ab   ", "□ ○ ab▽", "0  0  ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const bool marked = c.text[0] >= '0' && c.text[0] <= '9';
        LIST_OUTPUT_ROW r = Row(c.text, marked ? cells : std::vector<LIST_OUTPUT_CELL>{});
        EXPECT_STREQ((const char*)LIST_LineText(s, r, true), c.printed);
        EXPECT_STREQ((const char*)LIST_LineText(s, r, false), c.written);
    }
    EXPECT_STREQ((const char*)LIST_LineText(s, Row("1", {{LIST_CELL_TOGGLE_BOX, 0, 2}}), true), "1")
        << "a mark that does not fit the row is left out";
    // Rows beyond 256 characters are cut, not overrun.
    LIST_OUTPUT_SOURCE wide = Source("W", 300);
    std::string long_(300, 'x');
    EXPECT_EQ(LIST_LineText(wide, Row(long_.c_str()), false).GetLength(), 256);
}

TEST(ListLines, TitlesRightAlignedOrAppended)
{
    SYSTEMTIME t = {};
    FixedTime(&t);
    LIST_OUTPUT_SOURCE s = Source("一覧", 40);
    EXPECT_EQ(std::string(LIST_PrintTitle(s, t, 3)), "一覧" + std::string(13, ' ') + "2026-03-07 09:05 P:0003");
    EXPECT_EQ(std::string(LIST_FileTitle(s, t)), "一覧" + std::string(20, ' ') + "2026-03-07 09:05");
    // 40 - 23 = 17 columns: a caption of 17 leaves too little room.
    LIST_OUTPUT_SOURCE tight = Source("ABCDEFGHIJKLMNOPQ", 40);
    EXPECT_STREQ((const char*)LIST_PrintTitle(tight, t, 12), "ABCDEFGHIJKLMNOPQ  2026-03-07 09:05 P:0012");
    LIST_OUTPUT_SOURCE file = Source("ABCDEFGHIJKLMNOPQRSTUVWX", 40);
    EXPECT_STREQ((const char*)LIST_FileTitle(file, t), "ABCDEFGHIJKLMNOPQRSTUVWX  2026-03-07 09:05");
    // A caption is never a format.
    LIST_OUTPUT_SOURCE percent = Source("100%s%d", 10);
    EXPECT_STREQ((const char*)LIST_PrintTitle(percent, t, 1), "100%s%d  2026-03-07 09:05 P:0001");
}

TEST(ListText, FileHoldsTitleMinusLinesAndRows)
{
    SeamOverride<decltype(SEAM_GetLocalTime)> time(SEAM_GetLocalTime, FixedTime);
    LIST_OUTPUT_SOURCE s = Source("L", 20);
    s.sets[0] = {Row("No  Name            ")};
    s.sets[1] = {Row("1   A               "), Row("\n"), Row("2   B   ", {{LIST_CELL_TOGGLE_BOX, 8, 2}})};
    EXPECT_EQ(LIST_CountLines(s), 2 + 4);
    std::string path = Temp("list_out.txt");
    ASSERT_EQ(LIST_WriteSource(s, path.c_str()), 0);
    EXPECT_EQ(ReadFile(path), "L   2026-03-07 09:05\r\n"
                              "--------------------\r\n"
                              "No  Name\r\n"
                              "--------------------\r\n"
                              "1   A\r\n"
                              "--------------------\r\n"
                              "2   B\r\n");
    DeleteFileA(path.c_str());
}

namespace {
OPENFILENAMEA g_ofn;
std::string g_name, g_dir, g_title;
std::string g_answer;
BOOL WINAPI Answer(LPOPENFILENAMEA ofn)
{
    g_ofn = *ofn;
    g_name = ofn->lpstrFile;
    g_dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    g_title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    if (g_answer.empty())
        return FALSE;
    strcpy(ofn->lpstrFile, g_answer.c_str());
    return TRUE;
}
}  // namespace

TEST(ListText, SaveDialogNamesANewFileAndFailuresAreReported)
{
    SeamOverride<decltype(SEAM_GetSaveFileNameA)> dialog(SEAM_GetSaveFileNameA, Answer);
    LIST_OUTPUT_SOURCE s = Source("L", 10);
    s.sets[1] = {Row("a")};
    g_answer = Temp("new_list_file.txt");
    DeleteFileA(g_answer.c_str());
    LIST_SaveSource(s);
    EXPECT_EQ(g_name, "list.txt");
    EXPECT_EQ(g_dir, "\\");
    EXPECT_EQ(g_title, "出力ﾌｧｲﾙ");
    EXPECT_EQ(g_ofn.Flags & OFN_FILEMUSTEXIST, 0u);
    EXPECT_NE(GetFileAttributesA(g_answer.c_str()), INVALID_FILE_ATTRIBUTES) << "a new file was created";
    DeleteFileA(g_answer.c_str());
    // Cancelled: nothing.
    g_answer.clear();
    LIST_SaveSource(s);
    // A file that cannot be created is reported.
    FakeMessageBoxes boxes;
    EXPECT_EQ(LIST_WriteSource(s, Temp("no_such_dir_q\\list.txt").c_str()), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "エラー");
}

TEST(ListText, NullWindowIsALibraryError)
{
    FatalCapture fatal;
    FakeMessageBoxes boxes;
    EXPECT_TRUE(fatal.Run([] { TEDIT_PrintList(nullptr); }));
    EXPECT_TRUE(fatal.Run([] { TEDIT_SaveListText(nullptr); }));
}

class ListPrint : public PrintTest {};

// Rows of text per page: cell rows with dark pixels.
int TextRows(size_t page)
{
    int n = 0;
    for (int r = 0; r < 10; ++r)
        n += FakePrinter::Dark(page, 80, 80 + 60 * r, 479, 80 + 60 * r + 59) > 0;
    return n;
}

TEST_F(ListPrint, ConfirmedListPrintsTitleOnEveryPage)
{
    SeamOverride<decltype(SEAM_GetLocalTime)> time(SEAM_GetLocalTime, FixedTime);
    GLIB_PAGE_LAYOUT saved = GLIB_DefaultPageLayout;
    GLIB_DefaultPageLayout = Layout();  // 10 lines of 40 characters
    LIST_OUTPUT_SOURCE s = Source("LIST", 30);
    for (int i = 0; i < 25; ++i)
        s.sets[1].push_back(Row("ROW ROW ROW"));
    FakeMessageBoxes boxes(IDCANCEL);
    LIST_PrintSource(s);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "\n   出力行数 ＝ 26 行  \n");
    EXPECT_EQ(boxes.Boxes()[0].caption, "プリンター出力");
    EXPECT_EQ(boxes.Boxes()[0].type, (UINT)(MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL));
    EXPECT_TRUE(FakePrinter::calls.empty()) << "refused: no job";
    boxes.QueueAnswer(IDOK);
    LIST_PrintSource(s);
    // 27 lines and a title on pages 2 and 3: 10 + 10 + 9 rows of text.
    ASSERT_EQ(FakePrinter::pages.size(), 3u);
    EXPECT_EQ(FakePrinter::calls[2], "StartDoc LIST");
    EXPECT_EQ(TextRows(0), 10);
    EXPECT_EQ(TextRows(1), 10);
    EXPECT_EQ(TextRows(2), 9);
    GLIB_DefaultPageLayout = saved;
}
