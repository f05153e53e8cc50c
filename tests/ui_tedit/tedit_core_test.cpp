// List windows: size and offsets by style, cursor stops and movement, cell encoding, bounds of
// cell descriptions, message wrapping, the window table and the library errors of bad calls.
#include "tedit_fixture.h"
#include "tests/support/fake_msgbox.h"
#include "tests/support/fatal_capture.h"
#include <cfloat>

// Checks list windows mostly through return codes and the fields a call leaves behind, not through
// painted pixels. Tables of cases drive the pure calculations, while the cursor and cell tests
// build small windows on the shared fixture and call the movement or cell functions directly,
// without running an input loop. MakeList supplies the cursor tests with rows that either have one
// pick cell or none, so a test decides where the cursor may stop by choosing a layout per row.
// Tests of bad calls put a message box fake and a fatal capture around the call, then look for the
// reported source position in the box text.
struct SizeCase {
    int style, columns, header, body, footer, width, height;
};

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, FollowsTheStyleBits)
{
    const SizeCase& c = GetParam();
    int w = 0, h = 0;
    // The character cell is fixed at 8 by 16 here, so each expected size is columns times 8 and
    // rows times 16 plus what the style adds.
    TEDIT_CalcWindowSize(c.style, c.columns, c.header, c.body, c.footer, 8, 16, &w, &h);
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
}

// In the fifth case three rows give 48, the two separators 6 each, and a margin of 10 above and
// below each of the three sets 60, so 120 in all. The width stays 4 * 8 = 32 because no side
// border bit is set.
INSTANTIATE_TEST_SUITE_P(Styles, WindowSize,
                         ::testing::Values(SizeCase{0, 10, 0, 5, 0, 80, 80},
                                           // the side border is not added to the height
                                           SizeCase{0x30000, 10, 0, 5, 0, 112, 80},
                                           SizeCase{0x10000, 3, 0, 1, 0, 28, 16},
                                           // header separator and the margins of both sets
                                           SizeCase{0x40 | 0x40000 | 0x100000, 4, 2, 3, 0, 32, 80 + 4 + 4 + 4},
                                           SizeCase{0x80 | 0x200 | 0xC0000 | 0x300000 | 0xC00000, 4, 1, 1, 1, 32,
                                                    48 + 6 + 6 + 60},
                                           // no separator without header rows
                                           SizeCase{0x80, 4, 0, 3, 0, 32, 48},
                                           SizeCase{0x2000, 4, 0, 4, 0, 32, 64 + 20},
                                           SizeCase{0x400 | 0x3000 | 0xC000, 4, 1, 2, 1, 32, 64 + 1 + 20 + 10}));

namespace {
// Only its signature matters: it gives the row callback call with a null window a real function,
// so the window is the only bad argument.
short Accept(TEDIT_WINDOW*, int, int, int, char*) { return 0; }

// A window of `rows` body rows; layout 0 has a display cell at 0 and a pick cell at 5, layout 1
// only a display cell.
TEDIT_WINDOW* MakeList(int capacity, int visible, int rows, int layoutOf(int))
{
    // Body capacity and filled rows are separate arguments, so a test can leave room for more rows
    // or fill the set exactly.
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, 0, nullptr, capacity, 20, 20, visible, 0, 0, 8, 16, 0);
    TEDIT_CELL_ATTR_DESC a = {};
    a.kind = 1;
    a.width = 5;
    a.textColour = a.bkColour = 255;
    a.frame = 1;
    TEDIT_SetCellAttr(w, 0, &a);
    // The descriptor is reused with the flag added: attribute 1 has the width and colours of
    // attribute 0 and differs only in being a cursor stop.
    a.flags = TEDIT_CELL_PICK;
    TEDIT_SetCellAttr(w, 1, &a);
    TEDIT_ROW_LAYOUT l = {};
    // Zero is a valid attribute number, so a zeroed layout would put attribute 0 in each cell; -1
    // marks a cell as unused.
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k)
        l.cells[k] = -1;
    l.textColour = l.bkColour = 255;
    l.cells[0] = 0;
    // Layout 1 is set while the struct still has one cell. The pick cell is added afterwards for
    // layout 0, so swapping the two calls would give both layouts a stop.
    TEDIT_SetRowLayout(w, 1, &l);
    l.cells[1] = 1;
    l.columns[1] = 5;
    TEDIT_SetRowLayout(w, 0, &l);
    for (int r = 0; r < rows; ++r)
        TEDIT_AppendRow(w, layoutOf(r), 0, 0, "row");
    return w;
}
}  // namespace

using CursorTest = TeditTest;

TEST_F(CursorTest, NoStopsLeaveTheCursor)
{
    TEDIT_WINDOW* w = MakeList(10, 5, 4, [](int) { return 1; });
    w->body.cursorRow = 2;
    // The results tell three cases apart: -1 when there is no stop at all, 1 when the cursor had
    // to move and 0 when it was already on a stop. Stepping returns 0 when it reached a stop and 1
    // when it did not.
    EXPECT_EQ(-1, TEDIT_SnapCursor(w));
    EXPECT_EQ(1, TEDIT_StepCell(w, 1));
    EXPECT_EQ(1, TEDIT_StepCell(w, -1));
    EXPECT_EQ(2, w->body.cursorRow);
    EXPECT_EQ(0, w->body.cursorCell);
}

TEST_F(CursorTest, SnapAndStepFindTheStops)
{
    // Only rows 2 and 3 get the pick cell, so the snap from row 0 must skip two rows, and the stop
    // is cell 1, not cell 0.
    TEDIT_WINDOW* w = MakeList(10, 5, 4, [](int r) { return r == 2 || r == 3 ? 0 : 1; });
    EXPECT_EQ(1, TEDIT_SnapCursor(w));
    EXPECT_EQ(2, w->body.cursorRow);
    EXPECT_EQ(1, w->body.cursorCell);
    EXPECT_EQ(0, TEDIT_SnapCursor(w));
    // Forward past the last cell continues on the next row, backward likewise.
    EXPECT_EQ(0, TEDIT_StepCell(w, 1));
    EXPECT_EQ(3, w->body.cursorRow);
    // Row 3 holds the last stop and stepping does not wrap round. The failed step leaves the
    // cursor there, which the step back to row 2 relies on.
    EXPECT_EQ(1, TEDIT_StepCell(w, 1));
    EXPECT_EQ(0, TEDIT_StepCell(w, -1));
    EXPECT_EQ(2, w->body.cursorRow);
    w->body.cursorRow = 3;
    // Cell 0 is no stop, so this starts the backward step from a place the cursor would not
    // normally rest on; it must leave the row and not settle on cell 1 of row 3.
    w->body.cursorCell = 0;
    EXPECT_EQ(0, TEDIT_StepCell(w, -1));
    EXPECT_EQ(2, w->body.cursorRow);
}

TEST_F(CursorTest, DisabledCellIsNeverAStop)
{
    TEDIT_WINDOW* w = MakeList(10, 5, 2, [](int) { return 0; });
    // Both rows share one layout, yet only row 0 loses its stop: the enabled state belongs to the
    // row's cell, not to the attribute. The snap therefore passes on to row 1.
    TEDIT_SetCellEnabled(w, 0, 1, 0);
    w->body.cursorRow = 0;
    EXPECT_EQ(1, TEDIT_SnapCursor(w));
    EXPECT_EQ(1, w->body.cursorRow);
    EXPECT_FALSE(TEDIT_IsCursorStop(w, &w->body, 0, 1));
    EXPECT_EQ(0, TEDIT_SetCellEnabled(w, 0, 1, 1));
    EXPECT_TRUE(TEDIT_IsCursorStop(w, &w->body, 0, 1));
}

TEST_F(CursorTest, PageWithoutStopsMovesPastTheShownRowsAndMoveRowsUndoes)
{
    TEDIT_WINDOW* w = MakeList(40, 5, 40, [](int) { return 1; });
    w->body.cursorRow = 0;
    // With no stop to land on, a move by 5 ends on row 9, the last row of the second page of five,
    // and the result 1 reports that no stop was found. The raw call leaves the cursor there, so
    // the row is set back to 0 before each further move.
    EXPECT_EQ(1, TEDIT_MoveRowsRaw(w, 5));
    EXPECT_EQ(9, w->body.cursorRow);
    w->body.cursorRow = 0;
    // A move of 100 is held at the last row, 39.
    EXPECT_EQ(1, TEDIT_MoveRowsRaw(w, 100));
    EXPECT_EQ(39, w->body.cursorRow);
    w->body.cursorRow = 0;
    // Same move as the first one, but this call puts the cursor back when no stop is found: the
    // result is still 1 and the row stays 0.
    EXPECT_EQ(1, TEDIT_MoveRows(w, 5));
    EXPECT_EQ(0, w->body.cursorRow);
    EXPECT_EQ(0, TEDIT_MoveRowsRaw(w, 0));
}

TEST_F(CursorTest, RowMoveLandsOnTheNearestStop)
{
    TEDIT_WINDOW* w = MakeList(40, 5, 20, [](int r) { return r == 7 ? 0 : 1; });
    w->body.cursorRow = 0;
    // Row 5 is the target and has no stop, so the search goes on to row 7, and the cell moves to
    // the stop as well.
    EXPECT_EQ(0, TEDIT_MoveRowsRaw(w, 5));
    EXPECT_EQ(7, w->body.cursorRow);
    EXPECT_EQ(1, w->body.cursorCell);
}

TEST_F(CursorTest, FullSetRefusesAnotherRow)
{
    // Capacity equals the number of rows added, so the set is full before the first call under
    // test. A refused row returns -1 and must not change the count.
    TEDIT_WINDOW* w = MakeList(3, 3, 3, [](int) { return 0; });
    EXPECT_EQ(-1, TEDIT_AppendRow(w, 0, 0, 0, "x"));
    EXPECT_EQ(3, TEDIT_GetBodyRowCount(w));
    EXPECT_EQ(-1, TEDIT_EnsureBodyRow(w, 0, "x"));
}

using CellTest = TeditTest;

TEST_F(CellTest, ChoiceAndToggleCellsKeepTheirStateInTheText)
{
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, 0, nullptr, 4, 20, 20, 4, 0, 0, 8, 16, 0);
    // The list has no separate count; the null entry ends it.
    const char* choices[] = {"aa", "bb", "cc", nullptr};
    TEDIT_CELL_ATTR_DESC a = {};
    a.kind = 1;
    a.width = 6;
    a.textColour = a.bkColour = 255;
    a.frame = 1;
    a.flags = TEDIT_CELL_DROPDOWN;
    a.choices = choices;
    TEDIT_SetCellAttr(w, 0, &a);
    a.flags = TEDIT_CELL_CHECK;
    a.choices = nullptr;
    TEDIT_SetCellAttr(w, 1, &a);
    TEDIT_ROW_LAYOUT l = {};
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k)
        l.cells[k] = -1;
    l.cells[0] = 0;
    l.cells[1] = 1;
    l.columns[1] = 6;
    TEDIT_SetRowLayout(w, 0, &l);
    ASSERT_EQ(0, TEDIT_AppendRow(w, 0, 0, 0, nullptr));
    TEDIT_SetCell(w, 0, 0, nullptr, 2);
    const char* text = TEDIT_RowText(w, &w->body, 0);
    // The choice cell is 6 wide, but its text has only 4 columns: the last two bytes hold the
    // state. Choice 2 is stored as 0x20 + 2 = 0x22 in the last byte, and GetCell returns the text
    // without these two bytes.
    EXPECT_EQ(0, memcmp(text, "cc  \x20\x22", 6));
    char out[64];
    int v = -1;
    TEDIT_GetCell(w, 0, 0, out, &v);
    EXPECT_EQ(2, v);
    EXPECT_STREQ("cc  ", out);
    TEDIT_SetCell(w, 0, 0, nullptr, 200);  // beyond the choices: the first
    TEDIT_GetCell(w, 0, 0, out, &v);
    EXPECT_EQ(0, v);
    EXPECT_STREQ("aa  ", out);
    TEDIT_SetCell(w, 0, 1, "on", 1);
    // The toggle cell starts at column 6 and keeps its state as a leading digit, followed by a
    // blank and the text. The row pointer fetched earlier is read again here, so the test also
    // depends on SetCell writing into the same buffer.
    EXPECT_EQ(0, memcmp(text + 6, "1 on  ", 6));
    TEDIT_SetCell(w, 0, 1, "on", 2);  // larger values count as off
    EXPECT_EQ(0, memcmp(text + 6, "0 on  ", 6));
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // Row 1 lies within the capacity of 4 but was never appended, and that already makes the call
    // a fatal error.
    EXPECT_TRUE(fatal.Run([&] { TEDIT_SetCell(w, 1, 0, "x", 0); }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("TEDIT.cpp:4505"));
}

TEST_F(CellTest, TemplateEndingInALeadByteEndsInABlank)
{
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, 0, nullptr, 2, 5, 5, 2, 0, 0, 8, 16, 0);
    // The row is 5 columns wide, so the cut falls between 0x82 at index 4 and its second byte at
    // index 5. Half a character must not stay in the row, hence the blank in the last column.
    const char* templates[] = {"abcd\x82\xa0xyz", nullptr};
    TEDIT_LAYOUT_DESC d = {};
    d.number = 0;
    d.templates = templates;
    d.textColour = d.bkColour = 255;
    d.cells[0].attr = 255;
    TEDIT_DefineRowLayout(w, &d);
    ASSERT_EQ(0, TEDIT_AppendRow(w, 0, 0, 0, nullptr));
    EXPECT_EQ(0, memcmp(TEDIT_RowText(w, &w->body, 0), "abcd ", 5));
    // Colour 255 in the description asks for the default, and the stored layout holds the resolved
    // colours 0 and 15 in its place.
    EXPECT_EQ(0, w->layouts[0].textColour);
    EXPECT_EQ(15, w->layouts[0].bkColour);
}

struct BoundCase {
    int type, width, decimals;
    double lo, hi, wantLo, wantHi;
};

class CellBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(CellBounds, AreLimitedByTheValueType)
{
    const BoundCase& c = GetParam();
    // Eight bytes hold the largest value type, a double; shorter types fill only the first bytes.
    BYTE mn[8], mx[8];
    TEDIT_CellBounds(c.type, c.width, c.decimals, c.lo, c.hi, mn, mx);
    double lo = 0, hi = 0;
    // The type number decides how the raw bytes are read back. A new type whose bounds are not
    // doubles needs its own case, or the default would read them as a double.
    switch (c.type) {
    case 2: lo = (int8_t)mn[0]; hi = (int8_t)mx[0]; break;
    case 3: lo = mn[0]; hi = mx[0]; break;
    case 6: { int16_t a, b; memcpy(&a, mn, 2); memcpy(&b, mx, 2); lo = a; hi = b; break; }
    case 20: { float a, b; memcpy(&a, mn, 4); memcpy(&b, mx, 4); lo = a; hi = b; break; }
    case 21: memcpy(&lo, mn, 8); memcpy(&hi, mx, 8); break;
    default: memcpy(&lo, mn, 8); memcpy(&hi, mx, 8); break;
    }
    // A float cannot hold 9999.999 exactly; its steps there are just under 0.001, so the tolerance
    // covers the rounding.
    EXPECT_NEAR(c.wantLo, lo, 1e-3);
    EXPECT_NEAR(c.wantHi, hi, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Types, CellBounds,
                         ::testing::Values(BoundCase{2, 4, 0, -1000, 1000, -128, 127},
                                           BoundCase{3, 4, 0, -5, 300.4, 0, 255},
                                           BoundCase{6, 6, 0, -1.5, 2.5, -2, 3},
                                           BoundCase{20, 8, 3, -1e9, 1e9, -999.999, 9999.999},
                                           BoundCase{21, 3, 5, -1e9, 1e9, -99, 999},
                                           BoundCase{1, 3, 0, -5, 5, 0, 0}));

struct WrapCase {
    const char* text;
    int width;
    int lines;
    int longest;
};

class MessageWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MessageWrap, CutsAtLineFeedsAndTheWidth)
{
    const WrapCase& c = GetParam();
    char** lines = nullptr;
    int count = 0;
    EXPECT_EQ(c.longest, TEDIT_WrapLines(c.text, c.width, &lines, &count));
    EXPECT_EQ(c.lines, count);
    // The entry after the last line holds a block of its own. It must be freed first, because it
    // is read from the array that the next call frees.
    GlobalFree(lines[count]);
    GlobalFree(lines);
}

// A line feed at the end opens no empty third line. The double-byte case gives "ab" and then the
// character with "c", 3 bytes long; its literal is split because "\xa0c" would be read as a single
// escape.
INSTANTIATE_TEST_SUITE_P(Texts, MessageWrap,
                         ::testing::Values(WrapCase{"abc", 100, 1, 3}, WrapCase{"ab\ncd\n", 100, 2, 2},
                                           WrapCase{"abcdefg", 3, 3, 3},
                                           // a double-byte character never straddles the column
                                           WrapCase{"ab\x82\xa0" "c", 3, 2, 3}));

TEST_F(CellTest, MessageWindowWrapsAtOneHundredAndKeepsTheGivenWidth)
{
    std::string text(250, 'x');
    TEDIT_WINDOW* w = TEDIT_CreateMessageWindow(0, 0, 0, nullptr, "%s", text.c_str());
    ASSERT_TRUE(w != nullptr);
    // Width 0 leaves the width to the text: 250 characters become lines of 100, 100 and 50.
    EXPECT_EQ(3, TEDIT_GetBodyRowCount(w));
    EXPECT_EQ(100, w->rowWidth);
    TEDIT_WINDOW* s = TEDIT_CreateMessageWindow(0, 0, 20, "title", "abc");
    ASSERT_TRUE(s != nullptr);
    EXPECT_EQ(1, TEDIT_GetBodyRowCount(s));
    EXPECT_EQ(20, s->rowWidth);
    EXPECT_EQ(0, memcmp(TEDIT_RowText(s, &s->body, 0), "abc ", 4));
    EXPECT_TRUE(IsWindowVisible(s->pane));
    TEDIT_DestroyWindowRef(&s);
    EXPECT_TRUE(s == nullptr);
    // The first call cleared the pointer, so this one gets a null window and has to return without
    // an error.
    TEDIT_DestroyWindowRef(&s);
}

TEST_F(CellTest, NewWindowWithoutColoursKeepsEarlierDefaults)
{
    TEDIT_WINDOW* a = TEDIT_NewWindow(0, nullptr, 2, 2, 5, 4, 2, 8, 16);
    // Colours of -1 mean "as before": the window takes 4 and 2 from the previous creation for its
    // attributes and its body alike.
    TEDIT_WINDOW* b = TEDIT_NewWindow(0, nullptr, 2, 2, 5, -1, -1, 8, 16);
    EXPECT_EQ(4, b->attrs[0].textColour);
    EXPECT_EQ(2, b->attrs[1].bkColour);
    EXPECT_EQ(2, b->body.bkColour);
    EXPECT_EQ(5, b->attrs[0].width);
    TEDIT_Destroy(&a);
    TEDIT_Destroy(&b);
    // Explicit colours replace the remembered ones, so 0 and 15 take over from 4 and 2.
    TEDIT_WINDOW* c = TEDIT_NewWindow(0, nullptr, 2, 2, 5, 0, 15, 8, 16);
    TEDIT_Destroy(&c);
}

TEST_F(CellTest, FullWindowTableLeavesTheWindowUnregistered)
{
    std::vector<TEDIT_WINDOW*> made;
    // Entries below 3 are not handed out to these windows, so window i - 3 is expected in entry i.
    for (int i = 3; i < TEDIT_SLOT_COUNT; ++i)
        made.push_back(TEDIT_CreateListWindow(0, 1, 1, 2));
    for (int i = 3; i < TEDIT_SLOT_COUNT; ++i)
        EXPECT_TRUE(TEDIT_WindowTable[i] == made[i - 3]);
    TEDIT_WINDOW* extra = TEDIT_CreateListWindow(0, 1, 1, 2);
    ASSERT_TRUE(extra != nullptr);
    for (int i = 0; i < TEDIT_SLOT_COUNT; ++i)
        EXPECT_TRUE(TEDIT_WindowTable[i] != extra);
    EXPECT_EQ(-1, extra->itemRow);  // the 30 item rows are taken as well
    // Destroying a window that has no table entry must not clear an entry of another window, which
    // the loop after it checks.
    TEDIT_DestroyWindow(&extra);
    for (int i = 3; i < TEDIT_SLOT_COUNT; ++i)
        EXPECT_TRUE(TEDIT_WindowTable[i] == made[i - 3]);
}

struct ErrorCase {
    int which;
    const char* where;
};

// The parameter interface is added to the fixture because these calls need the real main window as
// well as a case to run.
class NullWindowErrors : public TeditTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(NullWindowErrors, AreLibraryErrors)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // Run must report that the call ended fatally; a call that merely returned would fail here.
    // The fakes are declared first so that they are in place when the box appears.
    EXPECT_TRUE(fatal.Run([&] {
        TEDIT_LAYOUT_DESC d = {};
        switch (GetParam().which) {
        case 0: TEDIT_DefineRowLayout(nullptr, &d); break;
        case 1: TEDIT_GetBodyRowCount(nullptr); break;
        case 2: TEDIT_SetCellEnabled(nullptr, 0, 0, 1); break;
        case 3: TEDIT_SetRowCallback(nullptr, 0, Accept); break;
        case 4: TEDIT_SetRowAttrColors(nullptr, 0, 1, 1); break;
        case 5: TEDIT_InputLoop(nullptr); break;
        case 6: TEDIT_SetCursorCell(nullptr, 0, 0); break;
        case 7: TEDIT_EnsureBodyRow(nullptr, 0, "x"); break;
        case 8: TEDIT_PlaceWindow(nullptr, 0, 0, 0, 0, 0); break;
        }
    }));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(GetParam().where));
}

// The positions are plain text searched for in the message, so they change only together with what
// the library reports.
INSTANTIATE_TEST_SUITE_P(Calls, NullWindowErrors,
                         ::testing::Values(ErrorCase{0, "TEDIT.cpp:1009"}, ErrorCase{1, "TEDIT.cpp:6305"},
                                           ErrorCase{2, "TEDIT.cpp:9348"}, ErrorCase{3, "TEDIT.cpp:7541"},
                                           ErrorCase{4, "TEDIT.cpp:7429"}, ErrorCase{5, "TEDIT.cpp:2330"},
                                           ErrorCase{6, "TEDIT.cpp:2177"}, ErrorCase{7, "TEDIT.cpp:1267"},
                                           ErrorCase{8, "TEDIT.cpp:1387"}));

TEST_F(CellTest, MoreThan255ChoicesAreCutToWhatTheCountCanHold)
{
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, 0, nullptr, 1, 8, 8, 1, 0, 0, 8, 16, 0);
    // The strings are allocated in one go: growing the vector would move them and leave the
    // pointers collected from c_str() dangling.
    std::vector<std::string> texts(300);
    std::vector<const char*> ptrs;
    for (int i = 0; i < 300; ++i) {
        texts[i] = "c" + std::to_string(i);
        ptrs.push_back(texts[i].c_str());
    }
    ptrs.push_back(nullptr);
    TEDIT_CELL_ATTR_DESC a = {};
    a.kind = 1;
    a.width = 8;
    a.flags = TEDIT_CELL_DROPDOWN;
    a.textColour = a.bkColour = 255;
    a.frame = 1;
    a.choices = ptrs.data();
    TEDIT_SetCellAttr(w, 0, &a);
    const TEDIT_CELL_ATTR* s = TEDIT_CellAttr(w, 0);
    EXPECT_EQ(255, s->choiceCount);
    // With 255 choices kept the last index is 254, and the null end mark follows directly at 255.
    EXPECT_STREQ("c254", s->choices[254]);
    EXPECT_TRUE(s->choices[255] == nullptr);
    EXPECT_EQ(7, s->bkColour);  // a choice cell without input gets background 7
    EXPECT_EQ(3, s->frame);
}
