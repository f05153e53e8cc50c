// The PTX reader.
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {
// One scan of rows x cols, scanner lines, a matrix given by its four lines, then the points.
std::string PtxScan(int rows, int cols, const char* matrix, const std::vector<std::string>& points)
{
    std::string s = std::to_string(rows) + "\r\n" + std::to_string(cols) + "\r\n";
    s += "0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n";
    s += matrix;
    for (const std::string& p : points)
        s += p + "\r\n";
    return s;
}
const char* kIdentityShifted = "1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n100 200 300 1\r\n";
// A quarter turn about z (x' = -y, y' = x), then shifted by (10, 20, 0).
const char* kTurned = "0 1 0 0\r\n-1 0 0 0\r\n0 0 1 0\r\n10 20 0 1\r\n";
}  // namespace

TEST_F(ReaderTest, PtxAppliesTheMatrixAndSkipsEmptyCells)
{
    std::string p = dir.Path("scan.ptx");
    // The cell with coordinates 0 0 0 holds no point, whereas 7 8 9 with intensity 0 is kept, so
    // the first scan gives three points and the second one.
    std::string text = PtxScan(2, 2, kIdentityShifted, {"1 2 3 0.5 10 20 30", "0 0 0 0.5", "4 5 6 1.0", "7 8 9 0"});
    text += PtxScan(1, 1, kTurned, {"1 2 3 0.25 1 2 3"});
    WriteAll(p, text);
    ASSERT_EQ(Register(IMP_KIND_PTX, p), 4) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    ExpectPoint(0, 101, 202, 303);
    ExpectPoint(1, 104, 205, 306);
    ExpectPoint(2, 107, 208, 309);
    // The turn takes (1, 2, 3) to (-2, 1, 3), and the shift by (10, 20, 0) makes it (8, 21, 3).
    ExpectPoint(3, 8, 21, 3);
    // An intensity from 0 to 1 is stored as value * 4096 - 2048: 0.5 gives 0, 1.0 gives 2048 and
    // 0.25 gives -1024.
    EXPECT_EQ(layer.intensities[0], 0);
    EXPECT_EQ(layer.intensities[1], 2048);
    EXPECT_EQ(layer.intensities[3], -1024);
    EXPECT_EQ(layer.fileColours[0].g, 20);
    EXPECT_EQ(layer.fileColours[1].r, 0) << "a line without colour values is black";
    EXPECT_EQ(layer.request.intensityKind, 1);
    ASSERT_NE(layer.scannerOrigin, nullptr);
    // The scanner lines say 0 0 0, so the origin after the second scan's matrix is that matrix's
    // shift, 10, 20.
    EXPECT_EQ(layer.scannerOrigin[0], 10.0) << "the last scan's origin";
    EXPECT_EQ(layer.scannerOrigin[1], 20.0);
}

// The file colour of a PTX point line by the values it carries.
TEST_F(ReaderTest, PtxColoursOfLinesWithAndWithoutColourValues)
{
    // A colour that is not a number only turns the point black; unlike a bad coordinate it does
    // not refuse the file.
    const struct {
        const char* line;
        unsigned char r, g, b;
    } cases[] = {
        {"1 2 3 0.5 10 20 30", 10, 20, 30},
        {"1 2 3 0.5", 0, 0, 0},          // no colours: black, as uncoloured text and LAS points
        {"1 2 3", 0, 0, 0},              // not even an intensity
        {"1 2 3 0.5 10", 10, 255, 255},  // colour values left out of a coloured line count as 255
        {"1 2 3 0.5 10 20", 10, 20, 255},
        {"1 2 3 0.5 x 20 30", 0, 0, 0},  // a colour that is not a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string p = dir.Path("colours.ptx");
        WriteAll(p, PtxScan(1, 1, kIdentityShifted, {c.line}));
        ASSERT_GT(Register(IMP_KIND_PTX, p), 0) << LastText();
        ASSERT_GT(layer.Count(), 0);
        // The last entry is the point just read, whether or not the layer still holds points from
        // the case before.
        const S_PATCH_NORMAL& got = layer.fileColours[layer.Count() - 1];
        EXPECT_EQ(c.r, got.r);
        EXPECT_EQ(c.g, got.g);
        EXPECT_EQ(c.b, got.b);
    }
}

struct HostilePtx {
    const char* name;
    std::string text;
    const char* message;
};
// ReaderTest already derives from the gtest base class, so the parameter comes in through the
// separate interface class.
class HostilePtxTest : public ReaderTest, public ::testing::WithParamInterface<HostilePtx> {};

TEST_P(HostilePtxTest, GivesItsMessageAndContributesNothing)
{
    const HostilePtx& c = GetParam();
    std::string a = dir.Path("a.txt"), p = dir.Path("h.ptx");
    WriteAll(a, "1,1,1\n");
    // One point from a text file is put in first, so that a refused file in add mode has something
    // it could damage.
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    WriteAll(p, c.text);
    EXPECT_LE(Register(IMP_KIND_PTX, p, "X,Y,Z", 1), 0) << c.name;
    ASSERT_GE(boxes.Count(), 1u) << c.name;
    // rfind from position 0 can match only at the start, so c.message needs to be just the
    // beginning of the box text.
    EXPECT_EQ(Texts()[0].rfind(c.message, 0), 0u) << c.name << ": " << Texts()[0];
    EXPECT_EQ(layer.Count(), 1) << c.name;
    ExpectPoint(0, 1, 1, 1);
    ExpectArraysInStep();
}

INSTANTIATE_TEST_SUITE_P(
    Readers, HostilePtxTest,
    ::testing::Values(
        HostilePtx{"rows not a number", "x\r\n2\r\n", "row data read error"},
        HostilePtx{"no column line", "2\r\n", "column data read error 1"},
        HostilePtx{"columns not a number", "2\r\ny\r\n", "column data read error 2"},
        HostilePtx{"scanner lines missing", "2\r\n2\r\n0 0 0\r\n", "scanner info read error"},
        HostilePtx{"point lines missing", PtxScan(3, 3, kIdentityShifted, {"1 2 3 0.5"}), "data read error"},
        HostilePtx{"huge grid with few lines", PtxScan(100000, 100000, kIdentityShifted, {"1 2 3 0.5"}), "data read error"},
        HostilePtx{"letter in a coordinate", PtxScan(1, 2, kIdentityShifted, {"1 2 3 0.5", "1 2 z 0.5"}),
                   "ファイルから入力したデータに誤りがあります。\n\n行番号: 12\nデータ行: 1 2 z 0.5"},
        HostilePtx{"empty file", "", "ファイルから点群を登録できませんでした。\n\n"}));
