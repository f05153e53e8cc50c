/*
 * Runs the point import from file to layer: a test writes a small file into a scratch folder,
 * passes it to Register, then compares the layer's arrays and the message boxes that were shown.
 * The layer and the box list live through one test, so a second Register call meets the points of
 * the first. The calls give Register, after kind and path, the format, the mode (1 adds, 2
 * replaces), the separator, the number of records to skip and the whole-folder switch. A positive
 * result is the number of points this call registered; a refused file gives zero or less.
 */
#include <math.h>
#include <algorithm>
#include <stdio.h>
#include <string>
#include <utility>
#include <vector>

#include "data/imp_round.h"
#include "data/text_file.h"
#include "reader_fixture.h"
#include "seams/seams_data.h"
#include "support/seam_override.h"

namespace {

// One file of two records and what its first record must become. The second record counts only
// towards the result of 2, so its values are not compared. In the rows below, separator 0 goes
// with commas, 1 with runs of blanks and 2 with tabs.
struct LayoutCase {
    const char* name;
    const char* format;
    unsigned char separator;
    const char* text;
    double x, y, z;
    short intensity;
    int r, g, b;  // -1: no file colours
};

class TextLayoutTest : public ReaderTest, public ::testing::WithParamInterface<LayoutCase> {};

}  // namespace

TEST_P(TextLayoutTest, ReadsTheColumnsOfTheFormat)
{
    const LayoutCase& c = GetParam();
    std::string p = dir.Path("points.txt");
    WriteAll(p, c.text);
    // An assertion rather than an expectation: with fewer than two points the reads of element 0
    // below would have nothing valid to look at.
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, c.format, 0, c.separator), 2) << c.name << ": " << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    ExpectPoint(0, c.x, c.y, c.z);
    EXPECT_EQ(layer.intensities[0], c.intensity) << c.name;
    // Red alone tells whether a row expects colours; when it is -1 the row's g and b are ignored,
    // and the flag must have stayed 0 because the format has no R, G, B columns.
    if (c.r >= 0) {
        EXPECT_EQ(layer.request.colourFlag, 1);
        EXPECT_EQ(layer.fileColours[0].r, c.r) << c.name;
        EXPECT_EQ(layer.fileColours[0].g, c.g) << c.name;
        EXPECT_EQ(layer.fileColours[0].b, c.b) << c.name;
    } else {
        EXPECT_EQ(layer.request.colourFlag, 0);
    }
    ExpectArraysInStep();
}

// Columns follow the format letters, not a fixed order: "y,x,h" over "2,1,3" gives x 1, y 2, z 3.
// A real intensity is rescaled, so 0.75 arrives as 1024 and is not truncated to 0. Coordinates are
// rounded to three places: 2.0005 becomes 2.001 and -3.0004 becomes -3.0. "1,234.5" is one number
// only because blanks separate the fields there. The mark's literal is closed before the text that
// follows, since a hex escape would swallow a following digit such as the 1 of "1.5".
INSTANTIATE_TEST_SUITE_P(
    Readers, TextLayoutTest,
    ::testing::Values(
        LayoutCase{"comma XYZ", "X,Y,Z", 0, "1.5,2.25,3.125\n4,5,6\n", 1.5, 2.25, 3.125, 0, -1, 0, 0},
        LayoutCase{"blank XYZ with runs of blanks", "X Y Z", 1, "  1.5   2.25 3.125\r\n4 5 6\r\n", 1.5, 2.25, 3.125, 0, -1, 0, 0},
        LayoutCase{"tab XYZI", "X,Y,Z,I", 2, "1\t2\t3\t-100\n4\t5\t6\t7\n", 1, 2, 3, -100, -1, 0, 0},
        LayoutCase{"XYZRGB", "X,Y,Z,R,G,B", 0, "1,2,3,10,20,30\n4,5,6,0,0,0\n", 1, 2, 3, 0, 10, 20, 30},
        LayoutCase{"XYZIRGB with CR LF", "X,Y,Z,I,R,G,B", 0, "1,2,3,5,255,128,0\r\n4,5,6,0,0,0,0\r\n", 1, 2, 3, 5, 255, 128, 0},
        LayoutCase{"N first", "N,X,Y,Z", 0, "p1,7,8,9\np2,1,1,1\n", 7, 8, 9, 0, -1, 0, 0},
        LayoutCase{"height letter and lower case", "y,x,h", 0, "2,1,3\n0,0,0\n", 1, 2, 3, 0, -1, 0, 0},
        LayoutCase{"real intensity", "X,Y,Z,F", 0, "1,2,3,0.75\n1,1,1,0\n", 1, 2, 3, 1024, -1, 0, 0},
        LayoutCase{"I wins over F", "X,Y,Z,I,F", 0, "1,2,3,9,0.5\n1,1,1,0,0\n", 1, 2, 3, 9, -1, 0, 0},
        LayoutCase{"rounded to 3 decimals", "X,Y,Z", 0, "1.23449,2.0005,-3.0004\n0,0,0\n", 1.234, 2.001, -3.0, 0, -1, 0, 0},
        LayoutCase{"thousands comma under blanks", "X Y Z", 1, "1,234.5 2 3\n0 0 0\n", 1234.5, 2, 3, 0, -1, 0, 0},
        LayoutCase{"UTF-8 mark before comma XYZ", "X,Y,Z", 0, "\xEF\xBB\xBF" "1.5,2.25,3.125\r\n4,5,6\r\n", 1.5, 2.25, 3.125, 0, -1, 0, 0},
        LayoutCase{"UTF-8 mark before a name", "N,X,Y,Z", 0, "\xEF\xBB\xBF" "p1,7,8,9\np2,1,1,1\n", 7, 8, 9, 0, -1, 0, 0},
        LayoutCase{"UTF-8 mark before tab XYZIRGB", "X,Y,Z,I,R,G,B", 2, "\xEF\xBB\xBF" "-1\t2\t3\t5\t1\t2\t3\n4\t5\t6\t0\t0\t0\t0\n",
                   -1, 2, 3, 5, 1, 2, 3}));

struct BadFormat {
    const char* format;
};
// The parameter is the format string itself; the file and the expected message are the same for
// every row.
class TextFormatRefusedTest : public ReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextFormatRefusedTest, RefusesWithTheFormatMessage)
{
    std::string p = dir.Path("f.txt");
    // Six readable numbers are more than the longest refused format asks for (five columns), so
    // the refusal comes from the format and not from a short record.
    WriteAll(p, "1,2,3,4,5,6\n");
    EXPECT_EQ(Register(IMP_KIND_TEXT, p, GetParam()), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "書式に誤りがあります。\n");
    EXPECT_EQ(LastCaption(), "発生ｴﾗｰの確認");
    EXPECT_EQ(layer.Count(), 0);
}

// "X,Y,Z,R,G" has an incomplete colour triple, "X,X,Y,Z" and "X,Y,Z,I,I" name a column twice,
// "Y,Z" lacks X and "X,Y" lacks Z.
INSTANTIATE_TEST_SUITE_P(Readers, TextFormatRefusedTest,
                         ::testing::Values("X,Y,Z,R,G", "X,X,Y,Z", "Y,Z", "X,Y", "X,Y,Z,I,I", ""));

TEST_F(ReaderTest, FormatCheckSetsColumnsAndKinds)
{
    // Columns are counted from 0 and N takes a place of its own, so X is 1 and Z is 3. F at place
    // 4 fills the intensity column and sets the kind to 2. Colour letters may come in any order: B
    // at 5, G at 6, R at 7.
    layer.request.format = "N,X,Y,Z,F,B,G,R";
    ASSERT_EQ(IMP_CheckPointFormat(&layer), 0);
    EXPECT_EQ(layer.request.columns[IMP_COL_X], 1);
    EXPECT_EQ(layer.request.columns[IMP_COL_Z], 3);
    EXPECT_EQ(layer.request.columns[IMP_COL_I], 4);
    EXPECT_EQ(layer.request.columns[IMP_COL_R], 7);
    EXPECT_EQ(layer.request.columns[IMP_COL_B], 5);
    EXPECT_EQ(layer.request.intensityKind, 2);
    EXPECT_EQ(layer.request.colourFlag, 1);
}

TEST_F(ReaderTest, RefusedRecordKeepsOnlyTheEarlierPointsAndNamesItsLine)
{
    std::string a = dir.Path("a.txt"), b = dir.Path("b.txt");
    WriteAll(a, "1,1,1\n2,2,2\n");
    WriteAll(b, "5,5,5\n1.0,2.0\n6,6,6\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    EXPECT_LE(Register(IMP_KIND_TEXT, b, "X,Y,Z", 1), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "ファイルから入力したデータに誤りがあります。\n\n行番号: 2\nデータ行: 1.0,2.0");
    EXPECT_EQ(LastCaption(), "入力データエラー");
    EXPECT_EQ(layer.Count(), 2);
    ExpectPoint(1, 2, 2, 2);
    ExpectArraysInStep();
    // The block lists hold points as well, so they must have returned to the two earlier points; a
    // third entry would refer to a point that was dropped.
    EXPECT_EQ(layer.division.blocks[0][0][0].GetSize(), 2);
}

// The text is a std::string so that rows can be put together at run time, such as the field of 300
// digits, or given an explicit byte count.
struct HostileText {
    const char* name;
    std::string text;
    const char* message;  // start of the expected box text
};
class HostileTextTest : public ReaderTest, public ::testing::WithParamInterface<HostileText> {};

TEST_P(HostileTextTest, GivesAMessageAndContributesNothing)
{
    const HostileText& c = GetParam();
    std::string p = dir.Path("h.txt");
    WriteAll(p, c.text);
    EXPECT_LE(Register(IMP_KIND_TEXT, p), 0) << c.name;
    ASSERT_GE(boxes.Count(), 1u) << c.name;
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // rest of the text, such as the quoted record, may vary.
    EXPECT_EQ(LastText().rfind(c.message, 0), 0u) << c.name << ": " << LastText();
    EXPECT_EQ(layer.Count(), 0);
    // A layer that received no points must not even have its block array sized.
    EXPECT_EQ(layer.division.blocks.GetSize(), 0);
}

// Blank lines are passed over, so a file of nothing else gets the message for no points, not the
// one for bad data, and a lone mark counts as empty too. In the over-long record X, Y and Z are
// readable; the 300 digits after them cause the refusal. The marked file quotes its line as
// "x,y,z", without the mark's bytes.
INSTANTIATE_TEST_SUITE_P(
    Readers, HostileTextTest,
    ::testing::Values(
        HostileText{"empty file", "", "ファイルから点群を登録できませんでした。"},
        HostileText{"only blank lines", "\r\n  \r\n\n", "ファイルから点群を登録できませんでした。"},
        HostileText{"letters", "1,2,3\nabc,1,2\n", "ファイルから入力したデータに誤りがあります。\n\n行番号: 2"},
        HostileText{"empty coordinate", "1,,3\n", "ファイルから入力したデータに誤りがあります。"},
        HostileText{"over-long record", "1,2,3\n1,2,3," + std::string(300, '9') + "\n",
                    "ファイルから入力したデータに誤りがあります。\n\n行番号: 2"},
        HostileText{"binary bytes", std::string("\x01\x02\xff\xfe,\x80\n", 7), "ファイルから入力したデータに誤りがあります。"},
        HostileText{"UTF-8 mark then letters", "\xEF\xBB\xBF" "x,y,z\r\n1,2,3\r\n",
                    "ファイルから入力したデータに誤りがあります。\n\n行番号: 1\nデータ行: x,y,z"},
        HostileText{"UTF-8 mark alone", "\xEF\xBB\xBF", "ファイルから点群を登録できませんでした。"}));

// A spreadsheet's "CSV UTF-8" begins with the byte-order mark, and its first line is a header
// that the skip count passes over.
TEST_F(ReaderTest, Utf8MarkBeforeASkippedHeader)
{
    std::string p = dir.Path("sheet.csv");
    WriteAll(p, "\xEF\xBB\xBF" "X,Y,Z\r\n10.5,20.25,30\r\n11,21,31\r\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, "X,Y,Z", 0, 0, 1), 2) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    ExpectPoint(0, 10.5, 20.25, 30);
    ExpectPoint(1, 11, 21, 31);
}

// A damaged file that begins with the mark, added to a layer: its message names the line
// without the mark, and the layer keeps its points.
TEST_F(ReaderTest, Utf8MarkedFileThatFailsLeavesTheLayer)
{
    std::string a = dir.Path("a.txt"), p = dir.Path("bad.csv");
    WriteAll(a, "1,1,1\n2,2,2\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    WriteAll(p, "\xEF\xBB\xBF" "5,6,7\r\n8,x,9\r\n");
    EXPECT_LE(Register(IMP_KIND_TEXT, p, "X,Y,Z", 1), 0);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(Texts()[0], "ファイルから入力したデータに誤りがあります。\n\n行番号: 2\nデータ行: 8,x,9") << Texts()[0];
    ASSERT_EQ(layer.Count(), 2);
    ExpectPoint(0, 1, 1, 1);
    ExpectPoint(1, 2, 2, 2);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, Utf8MarkBeforePtsAndPtx)
{
    std::string pts = dir.Path("m.pts");
    // The first line of a PTS file is its point count, so a mark left in front of the 2 would
    // spoil the count and not a coordinate.
    WriteAll(pts, "\xEF\xBB\xBF" "2\r\n1.5 2.5 3.5 10\r\n4 5 6 20\r\n");
    ASSERT_EQ(Register(IMP_KIND_PTS, pts, "X,Y,Z,I", 0, 1), 2) << LastText();
    ExpectPoint(0, 1.5, 2.5, 3.5);
    ExpectPoint(1, 4, 5, 6);
    std::string ptx = dir.Path("m.ptx");
    // One column and one row, the scanner position, three axes, a four-row matrix and then the
    // single point. The last matrix row is the translation, so the point (1, 2, 3) has to arrive
    // as (101, 202, 303).
    WriteAll(ptx, "\xEF\xBB\xBF" "1\r\n1\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n"
                    "1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n100 200 300 1\r\n1 2 3 0.5\r\n");
    // Mode 1 puts the PTX point behind the two PTS points, at index 2.
    ASSERT_GT(Register(IMP_KIND_PTX, ptx, "X,Y,Z", 1), 0) << LastText();
    EXPECT_EQ(boxes.Count(), 0u) << LastText();
    ASSERT_EQ(layer.Count(), 3);
    ExpectPoint(2, 101, 202, 303);
}

TEST_F(ReaderTest, IntensityOutOfRangeRefusesTheRecord)
{
    std::string p = dir.Path("i.txt");
    // Intensities are stored as short, whose largest value is 32767, so 40000 does not fit. Unlike
    // a bad colour, it costs the whole record and with it the file.
    WriteAll(p, "1,2,3,40000\n");
    EXPECT_EQ(Register(IMP_KIND_TEXT, p, "X,Y,Z,I"), 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(layer.Count(), 0);
}

TEST_F(ReaderTest, BadColourKeepsThePointInRed)
{
    std::string p = dir.Path("c.txt");
    // The first record has a red above 255, the second a blue that is no number, the third is
    // good. The first two keep their coordinates and fall back to pure red, with one box for both;
    // the third shows that the fallback does not carry over to later records.
    WriteAll(p, "1,2,3,300,0,0\n4,5,6,1,2,x\n7,8,9,1,2,3\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, "X,Y,Z,R,G,B"), 3);
    ASSERT_EQ(boxes.Count(), 1u) << "the first bad colour of the file is named";
    EXPECT_EQ(LastText().rfind("色の値が正しくありません", 0), 0u) << LastText();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(layer.fileColours[i].r, 255);
        EXPECT_EQ(layer.fileColours[i].g, 0);
        EXPECT_EQ(layer.fileColours[i].b, 0);
    }
    ExpectPoint(1, 4, 5, 6);
    EXPECT_EQ(layer.fileColours[2].b, 3);
}

TEST_F(ReaderTest, LongFieldIsReportedOnceAndParsedFromItsFirst24Characters)
{
    std::string p = dir.Path("l.txt");
    std::string f30 = "1.00000000000000000000000009";  // 28 characters
    f30 += "99";
    // Both records hold an X of 30 characters. The sizes in the message are one higher than the
    // lengths: 25 for the 24 characters kept, 31 for the 30 found. The cut loses only far
    // decimals, so X still registers as 1.0.
    WriteAll(p, f30 + ",2,3\n" + f30 + ",5,6\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, p), 2);
    ASSERT_EQ(boxes.Count(), 1u) << "one box per file, not per field";
    EXPECT_EQ(LastCaption(), "Buf size error");
    EXPECT_EQ(LastText().rfind("item_size[ 25 ] < Len[ 31 ]\n\n行番号: 1", 0), 0u) << LastText();
    ExpectPoint(0, 1.0, 2, 3);
}

TEST_F(ReaderTest, SkipCountPassesOverTheFirstRecords)
{
    std::string p = dir.Path("s.txt");
    WriteAll(p, "X,Y,Z\nunit,m,m\n1,2,3\n4,5,6\n7,8,9\n");
    // Skipped records are not parsed, so the two lines of letters raise no message; five lines
    // less two leave three points.
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, "X,Y,Z", 0, 0, 2), 3);
    EXPECT_EQ(layer.Count(), 3);
    ExpectPoint(0, 1, 2, 3);
    ExpectPoint(2, 7, 8, 9);
}

TEST_F(ReaderTest, RecordsAcrossTheBlockBoundaryAreParsedOnce)
{
    std::string p = dir.Path("big.txt");
    std::string text;
    long n = 0;
    char line[64];
    // The text is made longer than one read block, so that some record begins in one block and
    // ends in the next. Were it parsed in halves or twice, the total or the values after it would
    // be wrong.
    while (text.size() < IMP_TEXT_BLOCK_BYTES + 200000) {
        snprintf(line, sizeof line, "%ld.125,%ld.5,%ld.25\r\n", n, n + 1, n + 2);
        text += line;
        ++n;
    }
    text += "1,2,3";  // last record without its line end
    ++n;
    WriteAll(p, text);
    ASSERT_EQ(Register(IMP_KIND_TEXT, p), n);
    EXPECT_EQ(boxes.Count(), 0u);
    // Record i holds i + 0.125, i + 1.5 and i + 2.25, so a lost or doubled record shifts all later
    // ones and even a sample of one in 997 reveals it. The last record has other values and is
    // compared separately.
    for (long i = 0; i < n - 1; i += 997)
        ExpectPoint(i, i + 0.125, i + 1.5, i + 2.25);
    // The records around the boundary itself.
    size_t boundaryLine = std::count(text.begin(), text.begin() + IMP_TEXT_BLOCK_BYTES, '\n');
    // The number of line ends before the boundary is also the index, from 0, of the record lying
    // across it; two neighbours on either side are compared as well.
    for (long i = (long)boundaryLine - 2; i <= (long)boundaryLine + 2; ++i)
        ExpectPoint(i, i + 0.125, i + 1.5, i + 2.25);
    ExpectPoint(n - 1, 1, 2, 3);
    ExpectArraysInStep();
}

// ---- messages of a file of many records ----------------------------------------------------

namespace {

// A file of 20000 records "i,i,i,0,0,0" with some of them replaced; line numbers from 1.
struct ManyRecordsCase {
    const char* name;
    std::vector<std::pair<long, std::string>> replaced;  // line, record
    long result;                                         // points registered; 0: the file is refused
    std::vector<std::pair<std::string, long>> boxes;     // start of each box's text, its line
};

// Longer than the 24 characters a field may keep, so a record with it is cut and reported but
// still accepted.
const char kLong[] = "1.0000000000000000000000000099";  // 30 characters
const char kLongBox[] = "item_size[ 25 ] < Len[ 31 ]";
const char kColourBox[] = "色の値が正しくありません";
const char kRefusedBox[] = "ファイルから入力したデータに誤りがあります。";

class ManyRecordsTest : public ReaderTest, public ::testing::WithParamInterface<ManyRecordsCase> {};

}  // namespace

TEST_P(ManyRecordsTest, MessagesComeInTheOrderOfTheRecords)
{
    const ManyRecordsCase& c = GetParam();
    std::vector<std::string> records;
    for (long i = 1; i <= 20000; ++i)
        records.push_back(std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(i) + ",0,0,0");
    // Replacement lines count from 1, the vector from 0.
    for (const auto& r : c.replaced)
        records[(size_t)r.first - 1] = r.second;
    std::string text;
    for (const std::string& r : records)
        text += r + "\n";
    std::string p = dir.Path("many.txt");
    WriteAll(p, text);
    long n = Register(IMP_KIND_TEXT, p, "X,Y,Z,R,G,B");
    if (c.result > 0) {
        EXPECT_EQ(n, c.result) << c.name;
    } else {
        EXPECT_LE(n, 0) << c.name;
        EXPECT_EQ(layer.Count(), 0) << c.name;
    }
    std::vector<std::string> t = Texts();
    // Compared before the loop, since the loop indexes both lists together; it also catches boxes
    // that should not have appeared.
    ASSERT_EQ(t.size(), c.boxes.size()) << c.name;
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].rfind(c.boxes[i].first, 0), 0u) << c.name << " box " << i << ": " << t[i];
        std::string line = "行番号: " + std::to_string(c.boxes[i].second) + "\n";
        EXPECT_NE(t[i].find(line), std::string::npos) << c.name << " box " << i << ": " << t[i];
    }
    if (c.result > 0) {
        ExpectPoint(19999, 20000, 20000, 20000);
        for (const auto& r : c.replaced)
            if (r.second.rfind("1,1,1,300", 0) == 0)
                EXPECT_EQ(layer.fileColours[r.first - 1].r, 255) << c.name;
    }
}

// Messages appear in file order up to the refused record, and complaints from later lines must not
// appear even if those lines have been looked at. A bad colour and a cut field are each named once
// per file. In the last row one record gives two boxes, the cut first, because its long X stands
// before the unreadable "zz".
INSTANTIATE_TEST_SUITE_P(
    Readers, ManyRecordsTest,
    ::testing::Values(
        ManyRecordsCase{"colour, cut field, refusal",
                        {{3000, "1,1,1,300,0,0"}, {5000, std::string(kLong) + ",1,1,0,0,0"}, {8000, "x,1,1,0,0,0"}},
                        0,
                        {{kColourBox, 3000}, {kLongBox, 5000}, {kRefusedBox, 8000}}},
        ManyRecordsCase{"refusal first",
                        {{2000, "x,1,1,0,0,0"}, {5000, std::string(kLong) + ",1,1,0,0,0"}, {6000, "1,1,1,300,0,0"}},
                        0,
                        {{kRefusedBox, 2000}}},
        ManyRecordsCase{"cut field and colour only, later ones not named",
                        {{1500, "1,1,1,300,0,0"}, {7000, std::string(kLong) + ",1,1,0,0,0"},
                         {15000, "1,1,1,300,0,0"}, {16000, std::string(kLong) + ",1,1,0,0,0"}},
                        20000,
                        {{kColourBox, 1500}, {kLongBox, 7000}}},
        ManyRecordsCase{"cut field in the refused record",
                        {{4000, std::string(kLong) + ",zz,1,0,0,0"}},
                        0,
                        {{kLongBox, 4000}, {kRefusedBox, 4000}}}));

TEST_F(ReaderTest, SkipCountReachesFarIntoTheFile)
{
    std::string text;
    for (long i = 1; i <= 20000; ++i)
        text += std::to_string(i) + " " + std::to_string(2 * i) + " 0\n";
    std::string p = dir.Path("skip.txt");
    WriteAll(p, text);
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, "X Y Z", 0, 1, 255), 20000 - 255);
    ExpectPoint(0, 256, 512, 0);
    ExpectPoint(20000 - 256, 20000, 40000, 0);
}

namespace {
// Stands in for the system's memory query and reports 64 free bytes, 32 for each point.
BOOL WINAPI LowMemory(LPMEMORYSTATUSEX s)
{
    s->ullTotalPhys = 1 << 20;
    s->ullAvailPhys = 32 * 2;  // room for two points
    return TRUE;
}
}  // namespace

TEST_F(ReaderTest, CapacityRefusalLeavesTheLayerUnchanged)
{
    std::string p = dir.Path("m.txt");
    WriteAll(p, "1,2,3\n4,5,6\n7,8,9\n");
    // Has to be in place before Register, which asks for the free memory while it decides whether
    // the points fit.
    SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, LowMemory);
    EXPECT_EQ(Register(IMP_KIND_TEXT, p), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastCaption(), "メモリー不足");
    // The file's three points are compared with the room for two before any is stored, so the box
    // can give the full number and the layer is still at 0.
    EXPECT_EQ(LastText(), "データの登録が出来ません\n\n現在までの登録点数 : 0\n追加可能点数[ 2 ] < 追加しようとした点数[ 3 ]\n");
    EXPECT_EQ(layer.Count(), 0);
}

TEST_F(ReaderTest, AddModeKeepsEarlierPointsAndRecomputesTheBlocks)
{
    std::string a = dir.Path("a.txt"), b = dir.Path("b.txt");
    WriteAll(a, "0,0,0\n1,1,1\n");
    WriteAll(b, "10,20,30\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    // The result is the number of points added, 1, and not the layer's new total of 3.
    ASSERT_EQ(Register(IMP_KIND_TEXT, b, "X,Y,Z", 1), 1);
    EXPECT_EQ(layer.Count(), 3);
    // The new point's height of 30 widens the layer's range, and the block list must cover old and
    // new points together.
    EXPECT_EQ(layer.max_z, 30.0);
    EXPECT_EQ(layer.division.blocks[0][0][0].GetSize(), 3);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, ReplaceModeKeepsTheOldLayerWhenTheNewFileFails)
{
    std::string a = dir.Path("a.txt"), bad = dir.Path("bad.txt"), good = dir.Path("good.txt");
    WriteAll(a, "0,0,0\n1,1,1\n2,2,2\n");
    WriteAll(bad, "5,5,5\nnot a point\n");
    WriteAll(good, "7,7,7\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 3);
    EXPECT_LE(Register(IMP_KIND_TEXT, bad, "X,Y,Z", 2), 0);
    EXPECT_EQ(layer.Count(), 3) << "a failed replace keeps the old points";
    EXPECT_EQ(layer.division.blocks[0][0][0].GetSize(), 3);
    EXPECT_EQ(layer.max_x, 2.0);
    EXPECT_LE(Register(IMP_KIND_TEXT, dir.Path("missing.txt"), "X,Y,Z", 2), 0);
    EXPECT_EQ(layer.Count(), 3);
    ASSERT_EQ(Register(IMP_KIND_TEXT, good, "X,Y,Z", 2), 1);
    EXPECT_EQ(layer.Count(), 1);
    ExpectPoint(0, 7, 7, 7);
    EXPECT_EQ(layer.division.blocks[0][0][0].GetSize(), 1);
    // The minimum is 7 and not 0, so the range was taken from the new point alone, with nothing
    // left over from the replaced ones.
    EXPECT_EQ(layer.min_x, 7.0);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, FolderOfThreeFilesWhoseSecondFailsKeepsTheFirstAndReadsNoThird)
{
    ScratchFolder folder;
    WriteAll(folder.Path("a.csv"), "1,1,1\n");
    WriteAll(folder.Path("b.csv"), "2,2\n");
    WriteAll(folder.Path("c.csv"), "3,3,3\n");
    WriteAll(folder.Path("d.txt"), "4,4,4\n");
    // The last argument extends the request to the folder's other files with the same extension.
    // The first file is kept, "2,2" stops the run with one box, and neither c.csv nor d.txt adds a
    // point.
    EXPECT_EQ(Register(IMP_KIND_TEXT, folder.Path("a.csv"), "X,Y,Z", 0, 0, 0, 1), 1);
    EXPECT_EQ(layer.Count(), 1);
    ExpectPoint(0, 1, 1, 1);
    EXPECT_EQ(boxes.Count(), 1u);
    // The mode was passed as 0 and ends as 1, the adding mode.
    EXPECT_EQ(layer.request.mode, 1);
}

TEST_F(ReaderTest, FolderRegistrationReadsEveryFileWithTheExtension)
{
    ScratchFolder folder;
    WriteAll(folder.Path("a.csv"), "1,1,1\n");
    WriteAll(folder.Path("b.CSV"), "2,2,2\n");
    WriteAll(folder.Path("c.txt"), "3,3,3\n");
    // The extension is matched without regard to case, so b.CSV counts and c.txt does not; the
    // result is the sum over the files read.
    EXPECT_EQ(Register(IMP_KIND_TEXT, folder.Path("a.csv"), "X,Y,Z", 0, 0, 0, 1), 2);
    EXPECT_EQ(layer.Count(), 2);
    EXPECT_EQ(layer.request.fileNames.GetSize(), 2);
}

TEST_F(ReaderTest, LineLongerThanAWholeBlockIsRefusedWithoutHarm)
{
    std::string p = dir.Path("huge_line.txt");
    // The second line is 12,000,000 digits long, meant to exceed the read block, so its end is not
    // found within one. It must be refused under its own number, and the good line before it is
    // dropped with the file.
    std::string text = "1,2,3\n" + std::string(12000000, '7') + "\n4,5,6\n";
    WriteAll(p, text);
    EXPECT_EQ(Register(IMP_KIND_TEXT, p), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText().rfind("ファイルから入力したデータに誤りがあります。\n\n行番号: 2\n", 0), 0u);
    EXPECT_EQ(layer.Count(), 0);
}

TEST_F(ReaderTest, NumbersOfEveryFormTakeTheValuesOfTheTextConversion)
{
    // Whole numbers, decimals of up to 12 places, signs, leading zeros and points, exponents,
    // thousands commas under blank separators: each coordinate is the conversion's value rounded.
    unsigned seed = 7;
    // A fixed seed gives the same fields in every run, so a failure can be repeated. The low bits
    // of such a generator repeat after a few steps, hence the shift by 8 before the remainders are
    // taken.
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
    std::vector<std::string> fields;
    for (int i = 0; i < 3000; ++i) {
        char f[64];
        unsigned a = next() % 100000000, b = next() % 1000000, kind = next() % 9;
        int places = (int)(next() % 13);
        const char* sign = next() % 3 == 0 ? "-" : next() % 5 == 0 ? "+" : "";
        // Every form stays below 24 characters, so no field is cut. In case 1 the width pads with
        // zeros: 123456 at 12 places gives ".000000123456". Case 5 has exponents from -3 to 3.
        // Case 7 writes a thousands comma, which is readable only because the file is registered
        // with blank separators.
        switch (kind) {
        case 0: snprintf(f, sizeof f, "%s%u", sign, a); break;
        case 1: snprintf(f, sizeof f, "%s%u.%0*u", sign, a % 100000, places ? places : 1, b % 1000000); break;
        case 2: snprintf(f, sizeof f, "%s0.%06u", sign, b); break;
        case 3: snprintf(f, sizeof f, "%s.%u", sign, b); break;
        case 4: snprintf(f, sizeof f, "%s%u.", sign, a % 1000); break;
        case 5: snprintf(f, sizeof f, "%s%u.%ue%d", sign, a % 100, b % 1000, (int)(next() % 7) - 3); break;
        case 6: snprintf(f, sizeof f, "%s00%u.%03u", sign, a % 1000, b % 1000); break;
        case 7: snprintf(f, sizeof f, "%s%u,%03u.%u", sign, a % 1000, b % 1000, b % 97); break;
        default: snprintf(f, sizeof f, "%s%u%06u.%u", sign, a, b, b % 10); break;
        }
        fields.push_back(f);
    }
    std::string text;
    // Z takes another field than X. As 7 and 3000 share no factor, each field is used exactly once
    // as X and once as Z, so it is read at the start and at the end of a record.
    for (size_t i = 0; i < fields.size(); ++i)
        text += fields[i] + " 1 " + fields[(i * 7) % fields.size()] + "\n";
    std::string p = dir.Path("numbers.txt");
    WriteAll(p, text);
    ASSERT_EQ(Register(IMP_KIND_TEXT, p, "X Y Z", 0, 1), (long)fields.size()) << LastText();
    for (size_t i = 0; i < fields.size(); ++i) {
        int status = 0;
        // The expected value comes from the plain text conversion and the same rounding, so the
        // comparison can be exact: the reader must give the very same double.
        double want = IMP_RoundDecimals(IMP_TextToDouble(fields[i].c_str(), &status), 3);
        ASSERT_EQ(status, 0) << fields[i];
        EXPECT_EQ(layer.P_array[(long)i].x, want) << fields[i];
        double wantZ = IMP_RoundDecimals(IMP_TextToDouble(fields[(i * 7) % fields.size()].c_str(), &status), 3);
        EXPECT_EQ(layer.P_array[(long)i].z, wantZ) << fields[(i * 7) % fields.size()];
    }
}
