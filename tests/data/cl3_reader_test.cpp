// The CL3 reader.
#include <math.h>
#include <stdint.h>

#include <vector>

#include "support/scratch_files.h"
#include "reader_fixture.h"

namespace {
struct Cl3Point {
    double x, y, z;
    unsigned char r, g, b;
};
// The fixed start of a file takes 115 bytes: 110 zero bytes, the four-byte block count and the
// format byte. The count is written as given, so a test can promise more blocks than it appends.
ByteBuilder Cl3Header(uint32_t blocks, int format)
{
    ByteBuilder b;
    b.zeros(32 + 32 + 46).u32(blocks).u8(format);
    return b;
}
// A block is a 5-byte header followed by 31 bytes for each point: three doubles, a float and three
// colour bytes. `claimed` replaces the real point count in the header. UINT32_MAX means no claim,
// so the largest false count a test can write is 0xFFFFFFFE.
void Cl3Block(ByteBuilder& b, const std::vector<Cl3Point>& pts, uint32_t claimed = UINT32_MAX)
{
    b.u32(claimed == UINT32_MAX ? (uint32_t)pts.size() : claimed).u8(0);
    for (const Cl3Point& p : pts)
        b.f64(p.x).f64(p.y).f64(p.z).f32(0.5f).u8(p.r).u8(p.g).u8(p.b);
}
}  // namespace

TEST_F(ReaderTest, Cl3ReadsBlocksWithRecordColoursAndFormatDecidesTheFlag)
{
    for (int format : {0, 1}) {
        // Swapping in a new record empties the layer between the two formats, so the fixed indices
        // below refer to this pass's points.
        POINT_LAYER_RECORD fresh;
        IMP_SwapLayerContents(&layer, &fresh);
        ByteBuilder b = Cl3Header(2, format);
        Cl3Block(b, {{1, 2, 3, 10, 20, 30}});
        Cl3Block(b, {{4, 5, 6, 1, 2, 3}, {7, 8, 9, 4, 5, 6}});
        std::string p = dir.Path("s.cl3");
        WriteAll(p, b.b);
        ASSERT_EQ(Register(IMP_KIND_CL3, p), 3) << format;
        EXPECT_EQ(boxes.Count(), 0u);
        ExpectPoint(2, 7, 8, 9);
        EXPECT_EQ(layer.fileColours[0].g, 20);
        EXPECT_EQ(layer.intensities[1], 0);
        EXPECT_EQ(layer.request.colourFlag, format == 1 ? 1 : 0);
        EXPECT_EQ(layer.intensityColours[0].g, 255) << "intensity 0: the middle colour";
        ExpectArraysInStep();
    }
}

TEST_F(ReaderTest, Cl3CutInsideItsSecondBlockKeepsTheFirst)
{
    ByteBuilder b = Cl3Header(3, 1);
    Cl3Block(b, {{1, 2, 3, 0, 0, 0}, {2, 2, 2, 0, 0, 0}});
    Cl3Block(b, {{4, 5, 6, 0, 0, 0}, {5, 5, 5, 0, 0, 0}});
    Cl3Block(b, {{7, 8, 9, 0, 0, 0}});
    // Keeps 227 bytes: the file header, the whole first block (5 + 62), the second block's header
    // and 40 of its 62 point bytes. Those 40 hold one complete record and 9 bytes more, yet the
    // complete point 4,5,6 is dropped too: a block counts whole or not at all.
    b.b.resize(32 + 32 + 46 + 5 + 5 + 62 + 5 + 40);
    std::string p = dir.Path("cut.cl3");
    WriteAll(p, b.b);
    ASSERT_EQ(Register(IMP_KIND_CL3, p), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Point Data を入力できません", "Block Header を入力できません"}));
    EXPECT_EQ(layer.Count(), 2);
}

TEST_F(ReaderTest, Cl3HostileFilesContributeNothing)
{
    std::string a = dir.Path("a.txt");
    WriteAll(a, "1,1,1\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* first;
    } cases[] = {
        {"short header", ByteBuilder().zeros(50).b, "Hardware Information を入力できません"},
        {"huge block count, no blocks", Cl3Header(0xFFFFFFFF, 1).b, "Block Header を入力できません"},
        {"block claims 2^32-2 points", [] { ByteBuilder b = Cl3Header(1, 1); Cl3Block(b, {{1, 1, 1, 0, 0, 0}}, 0xFFFFFFFE); return b.b; }(),
         "Point Data を入力できません"},
        {"coordinates not numbers", [] { ByteBuilder b = Cl3Header(1, 1); Cl3Block(b, {{NAN, 1, 1, 0, 0, 0}}); return b.b; }(),
         "Point Data を入力できません"},
        {"empty file", {}, "File Version を入力できません"},
    };
    for (auto& c : cases) {
        std::string p = dir.Path("h.cl3");
        WriteAll(p, c.bytes);
        // The boxes pile up over the cases, so the count taken before the import is the index of
        // this case's first message. The assertion on the count must come before that index is
        // used.
        size_t before = boxes.Count();
        EXPECT_LE(Register(IMP_KIND_CL3, p, "X,Y,Z", 1), 0) << c.name;
        ASSERT_GT(boxes.Count(), before) << c.name;
        EXPECT_EQ(Texts()[before], c.first) << c.name;
        EXPECT_EQ(layer.Count(), 1) << c.name;
        ExpectArraysInStep();
    }
}

TEST_F(ReaderTest, Cl3AlgMatrixMovesOnlyThisFilesPointsAndSetsTheOrigin)
{
    std::string first = dir.Path("first.cl3"), second = dir.Path("second.cl3");
    ByteBuilder b1 = Cl3Header(1, 0);
    Cl3Block(b1, {{1, 1, 1, 0, 0, 0}});
    WriteAll(first, b1.b);
    WriteAll(dir.Path("first.alg"), "scan1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n10 20 30 1\n0.5\n1.5\n7\n");
    ByteBuilder b2 = Cl3Header(1, 0);
    Cl3Block(b2, {{2, 3, 4, 0, 0, 0}});
    WriteAll(second, b2.b);
    // Points are row vectors and the fourth row is the shift: 2,3,4 gives x = 3 * -1 + 100 = 97, y
    // = 2 * 1 = 2 and z = 4.
    WriteAll(dir.Path("second.alg"), "scan2\n0 1 0 0\n-1 0 0 0\n0 0 1 0\n100 0 0 1\n");
    ASSERT_EQ(Register(IMP_KIND_CL3, first), 1);
    ExpectPoint(0, 11, 21, 31);
    ASSERT_GT(Register(IMP_KIND_CL3, second, "X,Y,Z", 1), 0);
    ExpectPoint(0, 11, 21, 31);  // not moved a second time
    ExpectPoint(1, 97, 2, 4);
    ASSERT_NE(layer.scannerOrigin, nullptr);
    EXPECT_EQ(layer.scannerOrigin[0], 100.0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReaderTest, Cl3IncompleteAlgMatrixIsReportedAndNotApplied)
{
    std::string p = dir.Path("m.cl3");
    ByteBuilder b = Cl3Header(1, 0);
    Cl3Block(b, {{1, 2, 3, 0, 0, 0}});
    WriteAll(p, b.b);
    // The first matrix row has three numbers instead of four. The point is still imported, with
    // its coordinates as read.
    WriteAll(dir.Path("m.alg"), "name\n1 0 0\n0 1 0 0\n0 0 1 0\n5 5 5 1\n");
    WriteAll(dir.Path("m.ij"), ByteBuilder().zeros(32).u32(5).zeros(12).u32(0).u32(0).u32(3).u32(1).u32(0).b);
    ASSERT_EQ(Register(IMP_KIND_CL3, p), 1);
    ExpectPoint(0, 1, 2, 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ij Index を入力できません",
                                                  "ALGファイルの変換行列を入力できません"}));
}
