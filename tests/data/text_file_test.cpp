/*
 * Writes small and large files byte by byte into scratch folders, reads them back through a
 * TEXT_FILE_CLASS reader and compares the lines, fields and counters with what the bytes should
 * give. A reader first gets its source, by opening a path or attaching a stream; then each line is
 * fetched, and the field and token calls work on the current line. Many cases repeat a read with
 * different chunk sizes, since the result must not depend on where a chunk ends. The number tests
 * need no reader and check a value together with its status.
 */
#include <gtest/gtest.h>
#include <ctype.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <string>
#include <vector>

#include "data/text_file.h"
#include "support/scratch_files.h"

namespace {

// Reads every line of a file through a threaded reader with the given chunk size.
std::vector<std::string> ReadLines(const std::string& path, DWORD chunk = 0, short* eol = nullptr)
{
    TEXT_FILE_CLASS reader;
    // With 0 the reader keeps its own chunk size; a size given here has to be in place before the
    // open below.
    if (chunk)
        reader.chunkBytes = chunk;
    std::vector<std::string> lines;
    // A failed open returns one marker line, so it cannot pass for an empty file, which gives an
    // empty vector.
    if (IMP_TextFileOpen(&reader, path.c_str()) != 0)
        return {"<cannot open>"};
    if (eol)
        *eol = reader.eolMode;
    // Each line is copied into a std::string, so the result does not depend on the reader's buffer
    // after the next call.
    while (char* l = IMP_TextFileNextLine(&reader))
        lines.push_back(l);
    EXPECT_EQ(reader.lineCount, (int)lines.size());
    return lines;
}

class TextFileTest : public ::testing::Test {
protected:
    ScratchFolder dir;
};

}  // namespace

TEST_F(TextFileTest, CrLfFileKeepsALoneLfInsideTheLine)
{
    std::string p = dir.Path("crlf.txt");
    // The CR LF pair sets the mode for the whole file, reported as eolMode 0, so the LF between c
    // and d is ordinary text and the file has three lines, not four.
    WriteAll(p, "a,b\r\nc\nd\r\nlast");
    short eol = -1;
    auto lines = ReadLines(p, 0, &eol);
    EXPECT_EQ(eol, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"a,b", "c\nd", "last"}));
}

TEST_F(TextFileTest, LfOnlyFileKeepsACrAtTheLineEnd)
{
    // No CR LF within the first MiB: LF mode, and a later CR stays in the text.
    std::string body(1100000, 'x');
    // Rows are 50 characters and an LF. The last LF falls at index 1099967, which leaves 32 x's in
    // front of "tail\r"; that is why the check below looks only at the last five characters of
    // that line.
    for (size_t i = 50; i < body.size(); i += 51)
        body[i] = '\n';
    std::string p = dir.Path("lf.txt");
    WriteAll(p, body + "tail\r\nend");
    short eol = -1;
    auto lines = ReadLines(p, 0, &eol);
    EXPECT_EQ(eol, 1);
    // Stops the test here when there are fewer than two lines, since size() - 2 would wrap round
    // and index outside the vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].size() - 5), "tail\r");
    EXPECT_EQ(lines.back(), "end");
}

TEST_F(TextFileTest, EmptyFileYieldsNothingAndMissingFileCannotBeOpened)
{
    std::string p = dir.Path("empty.txt");
    WriteAll(p, "");
    EXPECT_TRUE(ReadLines(p).empty());
    TEXT_FILE_CLASS reader;
    // After a failed open the reader can still be called: it gives no line, and -1 for the size.
    EXPECT_EQ(IMP_TextFileOpen(&reader, dir.Path("none.txt").c_str()), 1);
    EXPECT_EQ(IMP_TextFileNextLine(&reader), nullptr);
    EXPECT_EQ(IMP_TextFileGetSize(&reader), -1);
}

// Chunk boundaries: every split position of a small file must give the same lines.
TEST_F(TextFileTest, LinesAndCrLfPairsAcrossChunkBoundariesStayWhole)
{
    std::string text = "first line\r\nsecond\r\n\r\nfourth, with more text\r\nx\r\nlast without end";
    std::string p = dir.Path("chunks.txt");
    WriteAll(p, text);
    auto whole = ReadLines(p);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(whole[2], "");
    // The read with the default chunk size is the reference. The sizes run from one byte, where
    // each CR LF pair is split, to one byte more than the file, where a single chunk takes it all.
    for (DWORD chunk = 1; chunk <= text.size() + 1; ++chunk)
        EXPECT_EQ(ReadLines(p, chunk), whole) << "chunk " << chunk;
}

TEST_F(TextFileTest, LongLinesGrowTheLineBufferAlsoFromALineEndTable)
{
    std::string a(300, 'a'), b(5000, 'b'), c(70000, 'c');
    std::string p = dir.Path("long.txt");
    WriteAll(p, a + "\r\n" + b + "\r\n" + c + "\r\nz\r\n");
    // The line of 70000 characters is longer than each of the nonzero chunk sizes, so it has to be
    // put together from several chunks. The CR LF that ends the file must not add a fifth, empty
    // line.
    for (DWORD chunk : {0u, 7u, 4096u, 60000u}) {
        auto lines = ReadLines(p, chunk);
        ASSERT_EQ(lines.size(), 4u) << chunk;
        EXPECT_EQ(lines[0], a);
        EXPECT_EQ(lines[1], b);
        EXPECT_EQ(lines[2], c);
        EXPECT_EQ(lines[3], "z");
    }
}

TEST_F(TextFileTest, RealChunkBoundaryOf64MegabytesWithCrLfStraddling)
{
    // The CR of a pair is the last byte of the first 64 MB chunk.
    const size_t firstChunk = TEXT_FILE_CHUNK_BYTES;
    std::string body;
    body.reserve(firstChunk + 64);
    std::string row(98, '7');
    while (body.size() + 100 <= firstChunk - 1)
        body += row + "\r\n";
    // The rows stop less than 100 bytes short of the target, and the q's fill the rest up to
    // firstChunk - 1 bytes. The CR then has index firstChunk - 1 and its LF index firstChunk, the
    // first byte of the second chunk.
    body += std::string(firstChunk - 1 - body.size(), 'q');  // a long line up to the CR
    body += "\r\nafter\r\nlast";
    std::string p = dir.Path("big.txt");
    WriteAll(p, body);
    TEXT_FILE_CLASS reader;
    ASSERT_EQ(IMP_TextFileOpen(&reader, p.c_str()), 0);
    EXPECT_EQ(IMP_TextFileGetSize(&reader), (long long)body.size());
    std::vector<std::string> tail;
    size_t n = 0;
    while (char* l = IMP_TextFileNextLine(&reader)) {
        ++n;
        tail.push_back(l);
        // Only the last three lines are kept, so the test does not hold a second copy of the whole
        // file as separate strings.
        if (tail.size() > 3)
            tail.erase(tail.begin());
    }
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(tail[0].back(), 'q');
    // A CR found here would mean that the pair was not recognised across the two chunks.
    EXPECT_EQ(tail[0].find('\r'), std::string::npos);
    EXPECT_EQ(tail[1], "after");
    EXPECT_EQ(tail[2], "last");
    // The progress position has reached the start of the unterminated last line.
    EXPECT_GE(IMP_TextFileGetPosition(&reader), (long long)body.size() - 4);
    EXPECT_LE(IMP_TextFileGetPosition(&reader), (long long)body.size());
}

TEST_F(TextFileTest, ReopeningReadsTheNewFileFromItsStart)
{
    std::string p1 = dir.Path("one.txt"), p2 = dir.Path("two.txt");
    WriteAll(p1, "1\r\n2\r\n3\r\n");
    WriteAll(p2, "x\r\ny\r\n");
    TEXT_FILE_CLASS reader;
    ASSERT_EQ(IMP_TextFileOpen(&reader, p1.c_str()), 0);
    EXPECT_STREQ(IMP_TextFileNextLine(&reader), "1");
    // Opened again without a close in between and with two lines of the first file unread. Neither
    // "2" nor "3" may turn up, and lineCount starts afresh, ending at 2 instead of 3.
    ASSERT_EQ(IMP_TextFileOpen(&reader, p2.c_str()), 0);
    EXPECT_STREQ(IMP_TextFileNextLine(&reader), "x");
    EXPECT_STREQ(IMP_TextFileNextLine(&reader), "y");
    EXPECT_EQ(IMP_TextFileNextLine(&reader), nullptr);
    EXPECT_EQ(reader.lineCount, 2);
}

TEST_F(TextFileTest, StreamModeInTextAndBinaryMode)
{
    std::string p = dir.Path("stream.txt");
    WriteAll(p, "a b\r\nc\r\n");
    // In text mode the C runtime turns CR LF into LF before the reader sees it; in binary mode the
    // CR arrives too. Both must give the same lines, and rawFlag tells the modes apart.
    for (const char* mode : {"rt", "rb"}) {
        FILE* f = fopen(p.c_str(), mode);
        ASSERT_NE(f, nullptr);
        TEXT_FILE_CLASS* reader = IMP_TextFileAttachStream(f);
        EXPECT_EQ(reader->rawFlag, mode[1] == 'b' ? 1 : 0) << mode;
        EXPECT_EQ(IMP_TextFileGetSize(reader), -1);
        EXPECT_STREQ(IMP_TextFileNextLine(reader), "a b") << mode;
        EXPECT_STREQ(IMP_TextFileNextLine(reader), "c") << mode;
        EXPECT_EQ(IMP_TextFileNextLine(reader), nullptr);
        IMP_TextFileDestroy(reader);
        EXPECT_EQ(fclose(f), 0) << "the stream stays the caller's";
    }
}

// ---- fields ------------------------------------------------------------------------------

namespace {
// Splits one line with the given separators (null: the default set).
std::vector<std::string> Split(const std::string& line, const char* separators = nullptr)
{
    ScratchFolder d;
    std::string p = d.Path("line.txt");
    WriteAll(p, line + "\r\n");
    TEXT_FILE_CLASS reader;
    IMP_TextFileOpen(&reader, p.c_str());
    if (separators)
        IMP_TextFileSetSeparators(&reader, separators);
    // The returned pointer is not needed: this call makes the line current, and
    // IMP_TextFileSplitLine then works on the reader's current line.
    IMP_TextFileNextLine(&reader);
    CStringArray fields;
    IMP_TextFileSplitLine(&reader, &fields);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i)
        out.push_back((const char*)fields[i]);
    return out;
}
struct SplitCase {
    const char* line;
    // Null leaves the reader's default separators in force.
    const char* separators;
    std::vector<std::string> fields;
};
}  // namespace

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAsExpected)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(Split(c.line, c.separators), c.fields) << c.line;
}

// With the default set, comma, tab and blank all separate, and a run of blanks counts once. With
// "," alone, "a,,b" has an empty middle field, "a,b," has no third field, but "a,b, " has an empty
// one, because a blank follows the comma. Inside quotes a separator is text and a doubled quote
// stands for one; an unclosed quote runs to the line end. The byte 0x7C is also the code of '|',
// hence the double-byte cases.
INSTANTIATE_TEST_SUITE_P(
    Fields, SplitTest,
    ::testing::Values(
        SplitCase{"1,2\t3 4", nullptr, {"1", "2", "3", "4"}},
        SplitCase{"1   2    3", nullptr, {"1", "2", "3"}},
        SplitCase{"a,,b", ",", {"a", "", "b"}},
        SplitCase{"a,b,", ",", {"a", "b"}},
        SplitCase{"a,b, ", ",", {"a", "b", ""}},
        SplitCase{" a b , c ", ",", {"a b", "c"}},
        SplitCase{"\"x,\"\"y\"\"\",z", ",", {"x,\"y\"", "z"}},
        SplitCase{"\"open, to the end", ",", {"open, to the end"}},
        SplitCase{"a,   ,b", ",", {"a", "", "b"}},
        // Full-width blanks are trimmed; a separator byte inside a double-byte character is not one.
        SplitCase{"\x81\x40" "abc" "\x81\x40,\x83\x7C", ",|", {"abc", "\x83\x7C"}},
        SplitCase{"\x95\x7C|b", "|", {"\x95\x7C", "b"}}));

TEST(TextFileFields, RunOfSeparatorsGivesNullWithTheFlagThenTheNextField)
{
    ScratchFolder d;
    std::string p = d.Path("f.txt");
    WriteAll(p, "a,,b\r\n");
    TEXT_FILE_CLASS reader;
    IMP_TextFileOpen(&reader, p.c_str());
    IMP_TextFileSetSeparators(&reader, ",");
    IMP_TextFileNextLine(&reader);
    EXPECT_STREQ(IMP_TextFileNextField(&reader), "a");
    // The empty field between the commas comes back as null with endOfFields 1, just like the real
    // end of the line further down. A null alone therefore does not prove that the line is
    // finished, and fieldCount counts only the two fields that had text.
    EXPECT_EQ(IMP_TextFileNextField(&reader), nullptr);
    EXPECT_EQ(reader.endOfFields, 1);
    EXPECT_STREQ(IMP_TextFileNextField(&reader), "b");
    EXPECT_EQ(reader.endOfFields, 0);
    EXPECT_EQ(reader.fieldCount, 2);
    EXPECT_EQ(IMP_TextFileNextField(&reader), nullptr);
    EXPECT_EQ(reader.endOfFields, 1);
}

TEST(TextFileFields, TokenScanningCrossesLines)
{
    ScratchFolder d;
    std::string p = d.Path("t.xml");
    WriteAll(p, "<a\r\n   \r\n  x=\"1\" >\r\n<b/>\r\n");
    TEXT_FILE_CLASS reader;
    IMP_TextFileOpen(&reader, p.c_str());
    IMP_TextFileNextLine(&reader);
    // Position 2 is the end of "<a", so skipping blanks must leave this line, pass the blank
    // second one and stop at the x in the third, which makes lineCount 3.
    reader.scanPosition = 2;
    char* s = IMP_TextFileSkipBlanks(&reader);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, 'x');
    EXPECT_EQ(reader.lineCount, 3);
    char* q = IMP_TextFileNextQuote(&reader);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(*q, '1');
    // The search goes on into the fourth line and returns the place just after the match, hence
    // '/' and not '<'. Text that does not occur up to the end of the file gives null.
    char* b = IMP_TextFileFindText(&reader, "<b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b, '/');
    EXPECT_EQ(IMP_TextFileFindText(&reader, "<c"), nullptr);
}

// ---- numbers -----------------------------------------------------------------------------

struct NumberCase {
    const char* text;
    double value;
    // 0 means converted, 2 means refused; for a refused text the value column is not looked at.
    int status;
};

class TextToDoubleTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToDoubleTest, Converts)
{
    const NumberCase& c = GetParam();
    int status = -1;
    double v = IMP_TextToDouble(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
    // The tolerance is relative, about 1.2e-11 for 1234.5; the added 1e-300 keeps it above zero
    // when the expected value is 0. A refused text must give exactly DBL_MAX.
    if (c.status == 0)
        EXPECT_NEAR(v, c.value, fabs(c.value) * 1e-14 + 1e-300) << c.text;
    else
        EXPECT_EQ(v, DBL_MAX) << c.text;
}

// Commas are accepted between digits of the whole part, so "12,345,678" converts, but not at
// either end, doubled or after the point. One side of the point may be empty, not both. Blanks and
// line ends around the number are ignored, while other text after it refuses the whole. Too large
// a value, as in "1e400", is refused, but "1e-400" becomes 0 with status 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TextToDoubleTest,
    ::testing::Values(NumberCase{"1,234.5", 1234.5, 0}, NumberCase{".5", 0.5, 0},
                      NumberCase{"-.5", -0.5, 0}, NumberCase{"+2", 2.0, 0},
                      NumberCase{"-1.5e-3", -0.0015, 0}, NumberCase{"1.5E+3", 1500.0, 0},
                      NumberCase{"2e3", 2000.0, 0}, NumberCase{"  7.25 junk", 0, 2},
                      NumberCase{"", 0, 2}, NumberCase{"   ", 0, 2}, NumberCase{"+", 0, 2},
                      NumberCase{"-", 0, 2}, NumberCase{" - ", 0, 2}, NumberCase{".", 0, 2},
                      NumberCase{"-.", 0, 2}, NumberCase{"1e", 0, 2}, NumberCase{"1e+", 0, 2},
                      NumberCase{"1e5x", 0, 2}, NumberCase{"1.5 2", 0, 2}, NumberCase{",5", 0, 2}, NumberCase{"3,", 0, 2},
                      NumberCase{"1,,2", 0, 2}, NumberCase{"12,345,678", 12345678.0, 0},
                      NumberCase{"nan", 0, 2}, NumberCase{"inf", 0, 2}, NumberCase{"-infinity", 0, 2},
                      NumberCase{"１２", 0, 2}, NumberCase{"1e-400", 0.0, 0}, NumberCase{" 7.25 \r\n", 7.25, 0},
                      NumberCase{"\t-3\t", -3.0, 0}, NumberCase{"5.", 5.0, 0}, NumberCase{"2.5E-2", 0.025, 0},
                      NumberCase{"12a", 0, 2}, NumberCase{"1.2,3", 0, 2}, NumberCase{"x1", 0, 2},
                      NumberCase{"1e2147483647", 0, 2}, NumberCase{"1e400", 0, 2},
                      NumberCase{"0.12345678901234567890123", 0.12345678901234568, 0},
                      NumberCase{"-23456.0001", -23456.0001, 0},
                      NumberCase{"123456789012.125", 123456789012.125, 0}));

struct IntCase {
    const char* text;
    // A refused text gives INT_MAX, which is also the valid result for "2147483647", so only the
    // status separates the two.
    int value;
    int status;
};
class TextToIntTest : public ::testing::TestWithParam<IntCase> {};
TEST_P(TextToIntTest, Converts)
{
    int status = -1;
    EXPECT_EQ(IMP_TextToInt(GetParam().text, &status), GetParam().value) << GetParam().text;
    EXPECT_EQ(status, GetParam().status) << GetParam().text;
}
// Stricter than the conversion to double: blanks may come before the number, but "12 " with one
// after it is refused.
INSTANTIATE_TEST_SUITE_P(Numbers, TextToIntTest,
                         ::testing::Values(IntCase{"-1,234", -1234, 0}, IntCase{"+17", 17, 0},
                                           IntCase{"  42", 42, 0}, IntCase{"", INT_MAX, 2},
                                           IntCase{"+", INT_MAX, 2}, IntCase{"-", INT_MAX, 2},
                                           IntCase{",", INT_MAX, 2},
                                           IntCase{"12 ", INT_MAX, 2}, IntCase{"1x", INT_MAX, 2},
                                           IntCase{"2147483647", 2147483647, 0},
                                           IntCase{"-2147483648", INT_MIN, 0},
                                           IntCase{"99999999999999999999", INT_MAX, 2}));

TEST(TextFileSource, ReaderWithoutSourceYieldsNothing)
{
    TEXT_FILE_CLASS reader;
    IMP_TextFileConstruct(&reader);
    // 255 stands for a reader that has neither a file nor a stream.
    EXPECT_EQ(reader.sourceMode, 255);
    EXPECT_EQ(IMP_TextFileNextLine(&reader), nullptr);
    EXPECT_EQ(IMP_TextFileNextField(&reader), nullptr);
    EXPECT_EQ(IMP_TextFileGetPosition(&reader), -1);
    EXPECT_EQ(reader.bufferA, nullptr) << "the read buffers come with the first open";
}

// ---- byte-order marks and UTF-16 -----------------------------------------------------------

namespace {

// The UTF-16 bytes of a text, little- or big-endian, after the mark FEFF.
std::string Utf16File(const std::u16string& text, bool bigEndian)
{
    std::string out;
    auto unit = [&](char16_t c) {
        char lo = (char)(c & 0xFF), hi = (char)(c >> 8);
        // For FEFF the low byte is FF and the high byte FE, so the file starts FF FE in
        // little-endian order and FE FF in big-endian order.
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    unit(0xFEFF);
    // The loop goes over 16-bit units, so a character outside the basic plane comes as two
    // surrogates and takes four bytes.
    for (char16_t c : text)
        unit(c);
    return out;
}

struct MarkCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // as the reader gives them (UTF-8 for a UTF-16 file)
};

class TextFileMarks : public ::testing::TestWithParam<MarkCase> {};

}  // namespace

// Every chunk size from 4 bytes up, so that marks, surrogate pairs and CR LF pairs meet chunk
// boundaries at every place.
TEST_P(TextFileMarks, GiveTheLinesWithoutTheMark)
{
    const MarkCase& c = GetParam();
    ScratchFolder dir;
    std::string p = dir.Path("marked.txt");
    WriteAll(p, c.bytes);
    EXPECT_EQ(ReadLines(p), c.lines) << c.name;
    for (DWORD chunk = 4; chunk <= c.bytes.size() + 2; ++chunk)
        EXPECT_EQ(ReadLines(p, chunk), c.lines) << c.name << ", chunk " << chunk;
}

// A mark is dropped only at the start of the file and only when complete. A file with nothing but
// the mark gives one empty line, unlike an empty file, which gives none. The two UTF-16 cases
// without a mark cut it off with substr(2) and begin with '<'. A single byte left over at the end
// is ignored. String literals are split after a hex escape where the next letter could be read as
// another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Files, TextFileMarks,
    ::testing::Values(
        MarkCase{"UTF-8 mark", "\xEF\xBB\xBF" "X,Y,Z\r\n1,2,3\r\n", {"X,Y,Z", "1,2,3"}},
        MarkCase{"UTF-8 mark and LF only", "\xEF\xBB\xBF" "1 2 3\n4 5 6", {"1 2 3", "4 5 6"}},
        MarkCase{"UTF-8 mark alone", "\xEF\xBB\xBF", {""}},
        MarkCase{"a mark later in the file stays", "a\r\n\xEF\xBB\xBF" "b\r\n", {"a", "\xEF\xBB\xBF" "b"}},
        MarkCase{"no mark, bytes as they stand", "\xEF\xBB" "x\r\n", {"\xEF\xBB" "x"}},
        MarkCase{"UTF-16 little-endian", Utf16File(u"<a n=\"日本\"/>\r\n1 2\r\n", false),
                 {u8"<a n=\"日本\"/>", "1 2"}},
        MarkCase{"UTF-16 big-endian with LF only", Utf16File(u"\u00e9t\u00e9\n\u8a08\u753b", true),
                 {u8"\u00e9t\u00e9", u8"\u8a08\u753b"}},
        MarkCase{"UTF-16 surrogate pair", Utf16File(u"\U00020B9F\U00020B9F\r\n\U00020B9Fz", false),
                 {u8"\U00020B9F\U00020B9F", u8"\U00020B9Fz"}},
        MarkCase{"UTF-16 little-endian XML without a mark", Utf16File(u"<a/>\r\n<b/>", false).substr(2), {"<a/>", "<b/>"}},
        MarkCase{"UTF-16 big-endian XML without a mark", Utf16File(u"<a n='計'/>", true).substr(2), {u8"<a n='計'/>"}},
        MarkCase{"UTF-16 with an odd byte at the end", Utf16File(u"ab\r\ncd", false) + "x", {"ab", "cd"}}),
    [](const ::testing::TestParamInfo<MarkCase>& i) {
        // GoogleTest allows only letters, digits and underscores here, so "UTF-8 mark" becomes
        // "UTF_8_mark". Names must stay different after this change. The cast keeps isalnum from
        // getting a negative value.
        std::string n;
        for (const char* p = i.param.name; *p; ++p)
            n += isalnum((unsigned char)*p) ? *p : '_';
        return n;
    });

TEST_F(TextFileTest, StreamModeLeavesOutTheUtf8Mark)
{
    std::string p = dir.Path("marked_stream.txt");
    WriteAll(p, "\xEF\xBB\xBF" "1,2,3\r\n4,5,6\r\n");
    for (const char* mode : {"rt", "rb"}) {
        FILE* f = fopen(p.c_str(), mode);
        ASSERT_NE(f, nullptr);
        TEXT_FILE_CLASS* reader = IMP_TextFileAttachStream(f);
        EXPECT_STREQ(IMP_TextFileNextLine(reader), "1,2,3") << mode;
        // The first field must be free of the mark as well. The next line call then moves on
        // although two fields of this line are unread.
        EXPECT_STREQ(IMP_TextFileNextField(reader), "1") << mode;
        EXPECT_STREQ(IMP_TextFileNextLine(reader), "4,5,6") << mode;
        IMP_TextFileDestroy(reader);
        fclose(f);
    }
}
