// The rds reader (a coordinate file with its colour file).
#include <math.h>
#include <stdint.h>

#include <vector>

#include "support/scratch_files.h"
#include "reader_fixture.h"

namespace {
// Builds a coordinate file: a 40-byte header with the version at byte 20, then one record per
// three values. recordSize must be at least 12, the size of the three coordinates; the rest is
// padded with zeros. cut takes bytes off the end, to leave a record incomplete.
std::vector<uint8_t> RdsFile(int major, int minor, int recordSize, const std::vector<uint32_t>& xyz, size_t cut = 0)
{
    ByteBuilder b;
    b.zeros(20).u16(major).u16(minor).zeros(16);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        size_t start = b.size();
        b.u32(xyz[i]).u32(xyz[i + 1]).u32(xyz[i + 2]);
        b.zeros(start + recordSize - b.size());
    }
    b.b.resize(b.b.size() - cut);
    return b.b;
}
// The colour file has the same 40-byte header and four bytes per colour, the fourth being 0.
std::vector<uint8_t> RgbFile(const std::vector<uint8_t>& rgb)
{
    ByteBuilder b;
    b.zeros(20).u16(1).u16(0).zeros(16);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        b.u8(rgb[i]).u8(rgb[i + 1]).u8(rgb[i + 2]).u8(0);
    return b.b;
}
// Coordinates are stored unsigned, with 2^31 standing for zero.
const uint32_t kZero = 2147483648u;
}  // namespace

TEST_F(ReaderTest, RdsPairOfEveryVersionConvertsItsCoordinates)
{
    struct {
        int major, minor, size;
    } versions[] = {{1, 0, 24}, {1, 1, 25}, {2, 0, 28}, {2, 1, 32}, {2, 2, 34}, {3, 0, 33}, {4, 0, 25}, {6, 0, 34}};
    for (auto& v : versions) {
        // Swapping in an empty layer gives each version a fresh start, so the indices checked
        // below begin at 0.
        POINT_LAYER_RECORD fresh;
        IMP_SwapLayerContents(&layer, &fresh);
        std::string p = dir.Path("scan.rds");
        // One step is 0.00025: 4000 steps above zero are 1.0 and 400 below are -0.1. The second
        // point takes the ends of the range, where a stored 0 is -2^31 * 0.00025 = -536870.912.
        WriteAll(p, RdsFile(v.major, v.minor, v.size, {kZero, kZero + 4000, kZero - 400, kZero + 1, 0, 0xFFFFFFFFu}));
        WriteAll(dir.Path("scan-RGB.rds"), RgbFile({1, 2, 3}));
        ASSERT_EQ(Register(IMP_KIND_LMS, p), 2) << v.major << "." << v.minor;
        ExpectPoint(0, 0.0, 1.0, -0.1);
        ExpectPoint(1, 0.00025, -536870.912, 536870.91175);
        EXPECT_EQ(layer.fileColours[0].r, 1);
        EXPECT_EQ(layer.fileColours[0].b, 3);
        EXPECT_EQ(layer.fileColours[1].r, 0) << "fewer colours than points: black";
        ExpectArraysInStep();
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReaderTest, RdsVersionThreeFileSizeAndAddModeAppends)
{
    std::vector<uint32_t> xyz(3000, kZero);
    std::string p = dir.Path("v3.rds");
    std::vector<uint8_t> bytes = RdsFile(3, 0, 33, xyz);
    // 3000 values are 1000 records of 33 bytes behind the header.
    EXPECT_EQ(bytes.size(), 40u + 33000u);
    WriteAll(p, bytes);
    WriteAll(dir.Path("v3-RGB.rds"), RgbFile({}));
    std::string a = dir.Path("a.txt");
    WriteAll(a, "5,5,5\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    // The result counts the 1000 points added, not the 1001 the layer then holds. A colour file
    // with no colours is accepted.
    ASSERT_EQ(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 1000);
    EXPECT_EQ(layer.Count(), 1001) << "added points follow the layer's earlier ones";
    ExpectPoint(0, 5, 5, 5);
    ExpectPoint(1000, 0, 0, 0);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, RdsHostilePairsContributeNothing)
{
    std::string a = dir.Path("a.txt");
    WriteAll(a, "5,5,5\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    std::string p = dir.Path("h.rds");
    WriteAll(p, RdsFile(4, 0, 25, {kZero, kZero, kZero}));
    // No colour file: the whole pair is refused.
    EXPECT_LE(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "File[ " + dir.Path("h-RGB.rds") + " ] Open error");
    EXPECT_EQ(LastCaption(), "error");
    // With the colour file in place, the refusals below must come from the coordinate file itself.
    WriteAll(dir.Path("h-RGB.rds"), RgbFile({1, 1, 1}));
    // Version 5.0 is refused although 4.0 and 6.0 are read. The short header has 30 of 40 bytes,
    // and the last case has 24 of the 25 bytes of its only record.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"version 5.0", RdsFile(5, 0, 25, {kZero, kZero, kZero})},
                 {"short header", std::vector<uint8_t>(30, 0)},
                 {"header only", RdsFile(4, 0, 25, {})},
                 {"shorter than one record", RdsFile(4, 0, 25, {kZero, kZero, kZero}, 1)}};
    for (auto& c : cases) {
        WriteAll(p, c.bytes);
        size_t before = boxes.Count();
        EXPECT_LE(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 0) << c.name;
        // One box for each refusal, so a failure is neither silent nor reported twice.
        EXPECT_EQ(boxes.Count(), before + 1) << c.name;
        EXPECT_EQ(layer.Count(), 1) << c.name;
        ExpectArraysInStep();
    }
}
