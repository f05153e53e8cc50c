// List output from a real list window: the caption, the three sets in display order, separator
// rows, toggle and choice cells, and the window's current set kept.
#include "tedit_fixture.h"
#include <cstdio>
#include <string>
#include "seams/seams.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "ui/list_output.h"

namespace {

// Replaces the clock, so that the heading of the saved list has a date and time the test can spell
// out.
void WINAPI FixedTime(LPSYSTEMTIME t)
{
    *t = SYSTEMTIME{};
    t->wYear = 2026;
    t->wMonth = 3;
    t->wDay = 7;
    t->wHour = 9;
    t->wMinute = 5;
}

std::string g_answer;
// Plays a user who accepts the save dialog: it puts the path into the caller's buffer and returns
// TRUE.
BOOL WINAPI Answer(LPOPENFILENAMEA ofn)
{
    strcpy(ofn->lpstrFile, g_answer.c_str());
    return TRUE;
}

// Opens the file in binary mode, so CR LF pairs arrive unchanged and can be compared. A file that
// can't be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    // An int, because a char could not tell the byte 0xFF from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        out += (char)c;
    fclose(f);
    return out;
}

// Attributes: 0 text of 8, 1 check box of 4, 2 radio button of 4, 3 drop-down of 6 (choices
// "a", "b"; the stored index picks the text shown).
// Layouts: 0 one text cell of 24; 1 text at 0, check box at 8, radio at 12, drop-down at 16.
TEDIT_WINDOW* MakeList(const char* title)
{
    TEDIT_WINDOW_DESC d = {};
    d.style = 0x01;  // captioned pane
    d.title = title;
    d.columns = 24;
    d.headerRows = 1;
    d.bodyRows = 3;
    d.footerRows = 1;
    d.capacity = 10;
    TEDIT_WINDOW* w = TEDIT_CreateWindow(&d);
    // Static, so the table stays valid after this function returns, however long the window uses
    // it.
    static const char* const choices[] = {"a", "b", nullptr};
    struct {
        int width;
        unsigned flags;
    } attrs[] = {{8, TEDIT_CELL_PICK}, {4, TEDIT_CELL_CHECK}, {4, TEDIT_CELL_RADIO}, {6, TEDIT_CELL_DROPDOWN}};
    for (int n = 0; n < 4; ++n) {
        TEDIT_CELL_DESC c = {};
        c.number = n;
        c.type = 1;
        c.width = attrs[n].width;
        c.textColour = c.bkColour = 255;
        c.flags = attrs[n].flags;
        if (attrs[n].flags == TEDIT_CELL_DROPDOWN) {
            c.choiceCount = 2;
            c.choices = choices;
        }
        TEDIT_DefineCellAttr(w, &c);
    }
    TEDIT_LAYOUT_DESC plain = {};
    plain.number = 0;
    plain.textColour = plain.bkColour = 255;
    plain.cells[0] = {0, 0};
    plain.cells[1].attr = 255;
    TEDIT_DefineRowLayout(w, &plain);
    TEDIT_LAYOUT_DESC marked = {};
    marked.number = 1;
    marked.textColour = marked.bkColour = 255;
    // Each pair is an attribute and its column. The cells fill columns 0 to 21 of the 24, and the
    // attribute 255 ends the list.
    marked.cells[0] = {0, 0};
    marked.cells[1] = {1, 8};
    marked.cells[2] = {2, 12};
    marked.cells[3] = {3, 16};
    marked.cells[4].attr = 255;
    TEDIT_DefineRowLayout(w, &marked);
    return w;
}

void Append(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int layout, const char* text)
{
    // TEDIT_AppendRow works on the current set, so the set is chosen first; it stays current after
    // the call.
    w->current = s;
    ASSERT_GE(TEDIT_AppendRow(w, layout, 0, 0, text), 0);
}

}  // namespace

class ListRead : public TeditTest {};

TEST_F(ListRead, WindowOfThreeSetsIsWrittenInDisplayOrder)
{
    TEDIT_WINDOW* w = MakeList("測点一覧");
    ASSERT_TRUE(w != nullptr);
    Append(w, &w->header, 0, "No      Name");
    // The characters stand at the cell columns: the name at 0, the check box state at 8, the radio
    // state at 12 and the choice at 16.
    Append(w, &w->body, 1, "P1      1   0   a     ");
    Append(w, &w->body, 0, "\n");
    Append(w, &w->body, 1, "P2      0   1   a     ");
    Append(w, &w->footer, 0, "計 2");
    // The first and last body rows shown the other way round.
    std::swap(w->body.order[0], w->body.order[2]);
    // The footer is made current so that a reader which steps through the sets and forgets to
    // restore it is noticed.
    w->current = &w->footer;

    LIST_OUTPUT_SOURCE s;
    LIST_ReadWindow(w, &s);
    EXPECT_EQ(w->current, &w->footer) << "the current set is kept";
    EXPECT_STREQ((const char*)s.caption, "測点一覧");
    EXPECT_EQ(s.rowWidth, 24);
    ASSERT_EQ(s.sets[0].size(), 1u);
    ASSERT_EQ(s.sets[1].size(), 3u);
    ASSERT_EQ(s.sets[2].size(), 1u);
    // The appended text is only 22 characters long; the two missing columns are filled up to the
    // row width.
    EXPECT_EQ(s.sets[1][0].text.GetLength(), 24) << "the whole stored row";
    ASSERT_EQ(s.sets[1][0].cells.size(), 4u);
    // A plain pick cell keeps its own flag as kind, while the toggles and the drop-down are
    // translated into list output kinds.
    const int kinds[4] = {TEDIT_CELL_PICK, LIST_CELL_TOGGLE_BOX, LIST_CELL_TOGGLE_CIRCLE, LIST_CELL_CHOICE};
    const int starts[4] = {0, 8, 12, 16}, widths[4] = {8, 4, 4, 6};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(s.sets[1][0].cells[c].kind, kinds[c]) << c;
        EXPECT_EQ(s.sets[1][0].cells[c].start, starts[c]) << c;
        EXPECT_EQ(s.sets[1][0].cells[c].width, widths[c]) << c;
    }
    // Printed rows carry the marks of their cells.
    EXPECT_STREQ((const char*)LIST_LineText(s, s.sets[1][0], true), "P2      □  ◎  a   ▽");
    EXPECT_STREQ((const char*)LIST_LineText(s, s.sets[1][2], true), "P1      ■  ○  a   ▽");

    SeamOverride<decltype(SEAM_GetLocalTime)> time(SEAM_GetLocalTime, FixedTime);
    SeamOverride<decltype(SEAM_GetSaveFileNameA)> dialog(SEAM_GetSaveFileNameA, Answer);
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    g_answer = std::string(dir) + "list_read_test.txt";
    // A file left by an earlier run must not pass for the output of this one.
    DeleteFileA(g_answer.c_str());
    TEDIT_SaveListText(w);
    EXPECT_EQ(w->current, &w->footer);
    // The rule is as long as the row is wide, 24 columns.
    const std::string minus = "------------------------\r\n";
    // Unlike the printed rows, the saved text keeps the raw 0 and 1 of the toggles and has no
    // arrow on the choice. Trailing blanks are cut. The rule between P2 and P1 is the separator
    // row of the body; the others divide the heading and the three sets.
    EXPECT_EQ(ReadFile(g_answer), "測点一覧  2026-03-07 09:05\r\n" + minus + "No      Name\r\n" + minus +
                                      "P2      0   1   a\r\n" + minus + "P1      1   0   a\r\n" + minus + "計 2\r\n");
    DeleteFileA(g_answer.c_str());

    // The confirmation counts each set's rows + 1.
    FakeMessageBoxes boxes(IDCANCEL);
    TEDIT_PrintList(w);
    ASSERT_EQ(boxes.Count(), 1u);
    // One header, three body and one footer row give 2 + 4 + 2 = 8.
    EXPECT_EQ(boxes.Boxes()[0].text, "\n   出力行数 ＝ 8 行  \n");
    TEDIT_DestroyWindow(&w);
}

TEST_F(ListRead, BodyOnlyWindowWithoutCaption)
{
    TEDIT_WINDOW* w = TEDIT_CreateListWindow(0, 5, 3, 12);
    ASSERT_TRUE(w != nullptr);
    TEDIT_CELL_DESC c = {};
    c.type = 1;
    c.width = 12;
    c.textColour = c.bkColour = 255;
    TEDIT_DefineCellAttr(w, &c);
    // The zeroed first cell already means attribute 0 at column 0, so only the end mark has to be
    // set.
    TEDIT_LAYOUT_DESC l = {};
    l.textColour = l.bkColour = 255;
    l.cells[1].attr = 255;
    TEDIT_DefineRowLayout(w, &l);
    w->current = &w->body;
    TEDIT_AppendRow(w, 0, 0, 0, "one");
    TEDIT_AppendRow(w, 0, 0, 0, "two");
    LIST_OUTPUT_SOURCE s;
    // Old content is planted in the source to show that reading replaces it instead of adding to
    // it.
    s.caption = "old";
    s.sets[0].push_back(LIST_OUTPUT_ROW{});
    LIST_ReadWindow(w, &s);
    EXPECT_STREQ((const char*)s.caption, "");
    EXPECT_TRUE(s.sets[0].empty()) << "a source is read afresh";
    EXPECT_TRUE(s.sets[2].empty());
    ASSERT_EQ(s.sets[1].size(), 2u);
    // The two body rows count as 2 + 1; the empty header and footer sets add nothing.
    EXPECT_EQ(LIST_CountLines(s), 3);
    EXPECT_STREQ((const char*)LIST_LineText(s, s.sets[1][1], false), "two");
    TEDIT_DestroyWindow(&w);
}
