/*
 * Builds LAS, CL3 and rds files byte by byte, registers them into a layer and checks the points,
 * colours, intensities and message boxes that result. Tests write into the fixture's folder, call
 * Register, then look at the layer. Where a refusal is tested, the layer often holds a text point
 * or two first, so that a loss shows; a final argument of 1 makes Register add to them. Layer and
 * boxes last for the whole test, so loops either swap in an empty layer or compare box counts with
 * an earlier one.
 */
#include <math.h>

#include "las_files.h"
#include "reader_fixture.h"
#include "seams/seams_data.h"
#include "support/seam_override.h"

// ---- LAS ---------------------------------------------------------------------------------

namespace {

// Each row is x, y, z, intensity, red, green, blue as raw file values. The extremes 0 and 65535
// and the middle 32768 pin down both ends and the centre of the intensity and colour conversions.
const std::vector<LasPoint> kLasPoints = {{100, 200, 300, 65535, 65535, 0, 32768},
                                          {-100, 0, 5, 0, 0, 65535, 257},
                                          {0, 0, 0, 32768, 1, 2, 3}};

struct LasCase {
    int minor;
    int format;
};

class LasFormatTest : public ReaderTest, public ::testing::WithParamInterface<LasCase> {};

}  // namespace

TEST_P(LasFormatTest, ReadsScaledCoordinatesIntensitiesAndColours)
{
    LasShape s;
    s.minor = GetParam().minor;
    s.format = GetParam().format;
    std::string p = dir.Path("p.las");
    WriteBytes(p, MakeLas(s, kLasPoints));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    // With a scale of 0.01 and an offset of 1000, raw x 100 gives 100 * 0.01 + 1000 = 1001. Raw z
    // 300 has a scale of 0.001 and no offset, which gives 0.3.
    ExpectPoint(0, 1001.0, 2002.0, 0.3);
    ExpectPoint(1, 999.0, 2000.0, 0.005);
    // The 16-bit intensities 0 to 65535 are spread over -2048 to 2048, with 32768 landing on 0.
    EXPECT_EQ(layer.intensities[0], 2048);
    EXPECT_EQ(layer.intensities[1], -2048);
    EXPECT_EQ(layer.intensities[2], 0);
    EXPECT_EQ(layer.request.intensityKind, 1);
    // The layer says whether it carries the file's colours.
    EXPECT_EQ(layer.request.colourFlag == 1, ColourAt(s.format) >= 0);
    if (ColourAt(s.format) >= 0) {
        EXPECT_EQ(layer.fileColours[0].r, 255);
        EXPECT_EQ(layer.fileColours[0].g, 0);
        // The raw blue 32768 becomes 32768 * 255 / 65535 = 127.5, cut to 127. Taking just the high
        // byte would give 128.
        EXPECT_EQ(layer.fileColours[0].b, 127);
        EXPECT_EQ(layer.fileColours[1].g, 255);
        EXPECT_EQ(layer.fileColours[1].b, 1);
    } else {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layer.fileColours[i].r + layer.fileColours[i].g + layer.fileColours[i].b, 0)
                << "black without colours";
    }
    ExpectArraysInStep();
}

INSTANTIATE_TEST_SUITE_P(Readers, LasFormatTest,
                         ::testing::Values(LasCase{0, 0}, LasCase{0, 1}, LasCase{1, 1}, LasCase{1, 0},
                                           LasCase{2, 2}, LasCase{2, 3}, LasCase{3, 3}, LasCase{3, 2},
                                           LasCase{4, 6}, LasCase{4, 7}, LasCase{4, 8}, LasCase{4, 1},
                                           LasCase{4, 3}));

TEST_F(ReaderTest, LasLongerRecordsAreReadDroppingTheirTail)
{
    LasShape s;
    s.format = 3;
    // A format 3 record has 34 bytes, so 6 extra bytes follow each one. The third point is checked
    // because a reader stepping by 34 would be 12 bytes off by then.
    s.recordLength = 40;
    std::string p = dir.Path("long.las");
    WriteBytes(p, MakeLas(s, kLasPoints));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3) << LastText();
    ExpectPoint(2, 1000.0, 2000.0, 0.0);
    EXPECT_EQ(layer.fileColours[2].b, 0);
    EXPECT_EQ(layer.fileColours[0].r, 255);
}

TEST_F(ReaderTest, Las14TakesItsCountFromTheExtension)
{
    LasShape s;
    s.minor = 4;
    s.format = 6;
    s.legacyCount = 1;  // the legacy field disagrees and is not used
    std::string p = dir.Path("v14.las");
    WriteBytes(p, MakeLas(s, kLasPoints));
    // Using the legacy count would give 1 here. The reverse case, an extended count of 0 beside a
    // legacy count of 3, is among the refused files below, so the reader doesn't fall back on the
    // old field.
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3);
}

TEST_F(ReaderTest, LasManyPointsConvertInParallelAcrossChunks)
{
    std::vector<LasPoint> many(1200000);
    // Each point is derived from its index, so one that ends up in the wrong place shows in its
    // coordinates. The remainders keep y and z in small ranges while x grows.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {(int32_t)i, (int32_t)(i % 1000), (int32_t)(i % 77), (uint16_t)(i % 65536), 0, 0, 0};
    LasShape s;
    s.minor = 4;
    s.format = 7;
    std::string p = dir.Path("many.las");
    WriteBytes(p, MakeLas(s, many));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 1200000);
    // The odd step visits 19 points spread over the whole file. Index 65537, for example, must
    // give x 1655.37, y 2005.37 and z 0.01, from the remainders 537 and 10.
    for (size_t i = 0; i < many.size(); i += 65537)
        ExpectPoint((long)i, 1000.0 + i * 0.01, 2000.0 + (i % 1000) * 0.01, (i % 77) * 0.001);
    // More than one cell in the division shows that the large layer was split up.
    EXPECT_GT(layer.division.Xd * layer.division.Yd * layer.division.Zd, 1);
}

struct HostileLas {
    const char* name;
    LasShape shape;
    const char* message;  // prefix of the box text
    size_t keepBytes;     // when not 0, the file is cut to this many bytes
};

class HostileLasTest : public ReaderTest, public ::testing::WithParamInterface<HostileLas> {};

TEST_P(HostileLasTest, GivesAMessageAndLeavesTheLayer)
{
    const HostileLas& c = GetParam();
    std::string a = dir.Path("a.txt"), p = dir.Path("h.las");
    WriteBytes(a, "1,1,1\n2,2,2\n");
    // Two text points go in first. The refused file is then added to them, and both must still be
    // there afterwards.
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    std::vector<uint8_t> bytes = MakeLas(c.shape, kLasPoints);
    if (c.keepBytes)
        bytes.resize(c.keepBytes);
    WriteBytes(p, bytes);
    EXPECT_LE(Register(IMP_KIND_LAS, p, "X,Y,Z", 1), 0) << c.name;
    ASSERT_GE(boxes.Count(), 1u) << c.name;
    // rfind with position 0 can match only at the start, so this is a prefix test. The box may go
    // on with details that the table leaves out.
    EXPECT_EQ(Texts()[0].rfind(c.message, 0), 0u) << c.name << ": " << Texts()[0];
    EXPECT_EQ(layer.Count(), 2) << c.name;
    ExpectArraysInStep();
}

namespace {
// These helpers take a shape by value and return the changed copy, so they can be nested to spoil
// one field after another within a table row.
LasShape Shape(int minor, int format)
{
    LasShape s;
    s.minor = minor;
    s.format = format;
    return s;
}
LasShape Cut(LasShape s, size_t n) { s.cut = n; return s; }
LasShape Count(LasShape s, uint32_t legacy) { s.legacyCount = legacy; return s; }
LasShape Extended(LasShape s, uint64_t n) { s.extendedCount = n; return s; }
LasShape Length(LasShape s, int n) { s.recordLength = n; return s; }
LasShape Offset(LasShape s, uint32_t n) { s.pointOffset = n; return s; }
// The comparison of NaN with anything is false, so a plain range check on the scale could let it
// pass; the reader has to test for it expressly.
LasShape NanScale(LasShape s) { s.scale[1] = NAN; return s; }
}  // namespace

// Several rows sit just past a limit. Three 34-byte records make 102 bytes and the cut takes 101.
// The count 0x100000003 has 3 in its low 32 bits, so narrowing it would yield a believable number.
// The offset 0x7FFFFFF0 plus three 20-byte records exceeds the signed 32-bit range. Keeping 300
// bytes leaves the basic header whole but ends inside the 375 bytes of a 1.4 header.
INSTANTIATE_TEST_SUITE_P(
    Readers, HostileLasTest,
    ::testing::Values(
        HostileLas{"format 5", Shape(2, 5), "動作確認出来ていないフォーマットIDの為入力できません", 0},
        HostileLas{"format 4", Shape(3, 4), "動作確認出来ていないフォーマットIDの為入力できません", 0},
        HostileLas{"format 10", Shape(4, 10), "動作確認出来ていないフォーマットIDの為入力できません", 0},
        HostileLas{"compressed format", Shape(2, 131), "圧縮されたLASファイル（LAZ）は入力できません。", 0},
        HostileLas{"private format", Shape(2, 100), "ファイルから点群を登録できませんでした。", 0},
        HostileLas{"truncated header", Shape(2, 0), "ヘッダー部を入力できません", 100},
        HostileLas{"truncated 1.4 extension", Shape(4, 6), "ヘッダー拡張部を入力できません", 300},
        HostileLas{"records cut to nothing", Cut(Shape(2, 3), 3 * 34 - 1), "点レコード数とファイルの大きさが合わない為入力できません", 0},
        HostileLas{"1.4 with only the legacy count", Extended(Count(Shape(4, 6), 3), 0),
                   "LAS 1.4 ヘッダーの点レコード数が食い違っています。\n\n点レコード数（64ビット、247バイト目）: 0\n"
                   "旧形式の点レコード数（32ビット、107バイト目）: 3\n", 0},
        HostileLas{"64-bit count beyond 32 bits", Extended(Shape(4, 6), 0x100000003ull), "点レコード数が多すぎて入力できません", 0},
        HostileLas{"record shorter than the format", Length(Shape(2, 3), 20), "点レコード長がフォーマットIDの大きさより短い為入力できません", 0},
        HostileLas{"offset beyond the file", Offset(Shape(2, 0), 0x7FFFFFF0), "点レコード数とファイルの大きさが合わない為入力できません", 0},
        HostileLas{"offset inside the header", Offset(Shape(2, 0), 100), "点レコード数とファイルの大きさが合わない為入力できません", 0},
        HostileLas{"scale not a number", NanScale(Shape(2, 0)), "ヘッダー部の尺度または原点が数値ではありません", 0},
        HostileLas{"no points", Count(Shape(2, 0), 0), "ファイルから点群を登録できませんでした。", 0},
        HostileLas{"not a LAS file", Shape(2, 0), "ヘッダー部を入力できません", 3}));

TEST_F(ReaderTest, LasMissingFileIsReported)
{
    // The return value is 0 and exactly one box appears, so a failed open is not followed by a
    // second, general message.
    EXPECT_EQ(Register(IMP_KIND_LAS, dir.Path("none.las")), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "ﾌｧｲﾙをｵｰﾌﾟﾝできません");
    EXPECT_EQ(LastCaption(), "Error");
}

// ---- CL3 ---------------------------------------------------------------------------------

namespace {
struct Cl3Point {
    double x, y, z;
    unsigned char r, g, b;
};
// The header comes to 115 bytes: 110 of zeros, four for the block count and one for the format.
Bytes Cl3Header(uint32_t blocks, int format)
{
    Bytes b;
    b.zeros(32 + 32 + 46).u32(blocks).u8(format);
    return b;
}
// UINT32_MAX stands for "use the real number of points", so 0xFFFFFFFE is the largest false count
// a caller can claim. A block is 5 bytes of header and then 31 bytes a point: three doubles, a
// float and three colour bytes.
void Cl3Block(Bytes& b, const std::vector<Cl3Point>& pts, uint32_t claimed = UINT32_MAX)
{
    b.u32(claimed == UINT32_MAX ? (uint32_t)pts.size() : claimed).u8(0);
    for (const Cl3Point& p : pts)
        b.f64(p.x).f64(p.y).f64(p.z).f32(0.5f).u8(p.r).u8(p.g).u8(p.b);
}
}  // namespace

TEST_F(ReaderTest, Cl3ReadsBlocksWithRecordColoursAndFormatDecidesTheFlag)
{
    for (int format : {0, 1}) {
        POINT_LAYER_RECORD fresh;
        // Swaps the layer with an empty one, so the second format starts without the first one's
        // points. The old contents go away with fresh at the end of the pass.
        IMP_SwapLayerContents(&layer, &fresh);
        Bytes b = Cl3Header(2, format);
        Cl3Block(b, {{1, 2, 3, 10, 20, 30}});
        Cl3Block(b, {{4, 5, 6, 1, 2, 3}, {7, 8, 9, 4, 5, 6}});
        std::string p = dir.Path("s.cl3");
        WriteBytes(p, b.b);
        ASSERT_EQ(Register(IMP_KIND_CL3, p), 3) << format;
        EXPECT_EQ(boxes.Count(), 0u);
        ExpectPoint(2, 7, 8, 9);
        EXPECT_EQ(layer.fileColours[0].g, 20);
        // The records do carry a value, 0.5, after the coordinates, but the layer's intensity
        // stays 0.
        EXPECT_EQ(layer.intensities[1], 0);
        EXPECT_EQ(layer.request.colourFlag, format == 1 ? 1 : 0);
        EXPECT_EQ(layer.intensityColours[0].g, 255) << "intensity 0: the middle colour";
        ExpectArraysInStep();
    }
}

TEST_F(ReaderTest, Cl3CutInsideItsSecondBlockKeepsTheFirst)
{
    Bytes b = Cl3Header(3, 1);
    Cl3Block(b, {{1, 2, 3, 0, 0, 0}, {2, 2, 2, 0, 0, 0}});
    Cl3Block(b, {{4, 5, 6, 0, 0, 0}, {5, 5, 5, 0, 0, 0}});
    Cl3Block(b, {{7, 8, 9, 0, 0, 0}});
    // The length is the 115-byte header, the first block with 5 + 62 bytes, then 5 + 40 of the
    // second. One whole 31-byte point of the second block is present, yet the block is dropped as
    // a whole.
    b.b.resize(32 + 32 + 46 + 5 + 5 + 62 + 5 + 40);
    std::string p = dir.Path("cut.cl3");
    WriteBytes(p, b.b);
    ASSERT_EQ(Register(IMP_KIND_CL3, p), 2);
    // Two boxes, in this order: after the failed block the reading goes on to the third block's
    // header, which isn't there either.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Point Data を入力できません", "Block Header を入力できません"}));
    EXPECT_EQ(layer.Count(), 2);
}

TEST_F(ReaderTest, Cl3HostileFilesContributeNothing)
{
    std::string a = dir.Path("a.txt");
    WriteBytes(a, "1,1,1\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    // The claimed 4294967294 points at 31 bytes each come to far more than 32 bits can hold, so
    // the size must be checked against the file before memory is taken. The block count 0xFFFFFFFF
    // must likewise stop at the first header that can't be read.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* first;
    } cases[] = {
        {"short header", Bytes().zeros(50).b, "Hardware Information を入力できません"},
        {"huge block count, no blocks", Cl3Header(0xFFFFFFFF, 1).b, "Block Header を入力できません"},
        {"block claims 2^32-2 points", [] { Bytes b = Cl3Header(1, 1); Cl3Block(b, {{1, 1, 1, 0, 0, 0}}, 0xFFFFFFFE); return b.b; }(),
         "Point Data を入力できません"},
        {"coordinates not numbers", [] { Bytes b = Cl3Header(1, 1); Cl3Block(b, {{NAN, 1, 1, 0, 0, 0}}); return b.b; }(),
         "Point Data を入力できません"},
        {"empty file", {}, "File Version を入力できません"},
    };
    for (auto& c : cases) {
        std::string p = dir.Path("h.cl3");
        WriteBytes(p, c.bytes);
        size_t before = boxes.Count();
        EXPECT_LE(Register(IMP_KIND_CL3, p, "X,Y,Z", 1), 0) << c.name;
        ASSERT_GT(boxes.Count(), before) << c.name;
        // Only the first new box is compared, since a refusal may be followed by others.
        EXPECT_EQ(Texts()[before], c.first) << c.name;
        EXPECT_EQ(layer.Count(), 1) << c.name;
        ExpectArraysInStep();
    }
}

TEST_F(ReaderTest, Cl3AlgMatrixMovesOnlyThisFilesPointsAndSetsTheOrigin)
{
    std::string first = dir.Path("first.cl3"), second = dir.Path("second.cl3");
    Bytes b1 = Cl3Header(1, 0);
    Cl3Block(b1, {{1, 1, 1, 0, 0, 0}});
    WriteBytes(first, b1.b);
    // The ALG file is found by the CL3 file's name with another ending. Its matrix has the shift
    // in the last row, so a point is multiplied as a row: (1, 1, 1) becomes (11, 21, 31).
    WriteBytes(dir.Path("first.alg"), "scan1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n10 20 30 1\n0.5\n1.5\n7\n");
    Bytes b2 = Cl3Header(1, 0);
    Cl3Block(b2, {{2, 3, 4, 0, 0, 0}});
    WriteBytes(second, b2.b);
    WriteBytes(dir.Path("second.alg"), "scan2\n0 1 0 0\n-1 0 0 0\n0 0 1 0\n100 0 0 1\n");
    ASSERT_EQ(Register(IMP_KIND_CL3, first), 1);
    ExpectPoint(0, 11, 21, 31);
    ASSERT_GT(Register(IMP_KIND_CL3, second, "X,Y,Z", 1), 0);
    ExpectPoint(0, 11, 21, 31);  // not moved a second time
    // The rows turn (2, 3, 4) into x = -3 + 100 = 97, y = 2 and z = 4. Multiplying the other way
    // round would give x 3 instead.
    ExpectPoint(1, 97, 2, 4);
    ASSERT_NE(layer.scannerOrigin, nullptr);
    EXPECT_EQ(layer.scannerOrigin[0], 100.0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReaderTest, Cl3IncompleteAlgMatrixIsReportedAndNotApplied)
{
    std::string p = dir.Path("m.cl3");
    Bytes b = Cl3Header(1, 0);
    Cl3Block(b, {{1, 2, 3, 0, 0, 0}});
    WriteBytes(p, b.b);
    // The first row has three numbers, so 15 are found where the matrix needs 16. The point must
    // stay at its own coordinates, not be moved by a partly filled matrix.
    WriteBytes(dir.Path("m.alg"), "name\n1 0 0\n0 1 0 0\n0 0 1 0\n5 5 5 1\n");
    WriteBytes(dir.Path("m.ij"), Bytes().zeros(32).u32(5).zeros(12).u32(0).u32(0).u32(3).u32(1).u32(0).b);
    ASSERT_EQ(Register(IMP_KIND_CL3, p), 1);
    ExpectPoint(0, 1, 2, 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ij Index を入力できません",
                                                  "ALGファイルの変換行列を入力できません"}));
}

// ---- rds ---------------------------------------------------------------------------------

namespace {
// A 40-byte header, then records with three 32-bit coordinates padded with zeros to recordSize,
// which must be at least 12. The cut takes bytes off the end to leave a record incomplete.
std::vector<uint8_t> RdsFile(int major, int minor, int recordSize, const std::vector<uint32_t>& xyz, size_t cut = 0)
{
    Bytes b;
    b.zeros(20).u16(major).u16(minor).zeros(16);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        size_t start = b.size();
        b.u32(xyz[i]).u32(xyz[i + 1]).u32(xyz[i + 2]);
        b.zeros(start + recordSize - b.size());
    }
    b.b.resize(b.b.size() - cut);
    return b.b;
}
std::vector<uint8_t> RgbFile(const std::vector<uint8_t>& rgb)
{
    Bytes b;
    b.zeros(20).u16(1).u16(0).zeros(16);
    // Colours take four bytes each, the fourth unused here. An empty list yields a header alone,
    // which still counts as a colour file.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        b.u8(rgb[i]).u8(rgb[i + 1]).u8(rgb[i + 2]).u8(0);
    return b.b;
}
const uint32_t kZero = 2147483648u;
}  // namespace

TEST_F(ReaderTest, RdsPairOfEveryVersionConvertsItsCoordinates)
{
    struct {
        int major, minor, size;
    } versions[] = {{1, 0, 24}, {1, 1, 25}, {2, 0, 28}, {2, 1, 32}, {2, 2, 34}, {3, 0, 33}, {4, 0, 25}, {6, 0, 34}};
    for (auto& v : versions) {
        POINT_LAYER_RECORD fresh;
        IMP_SwapLayerContents(&layer, &fresh);
        std::string p = dir.Path("scan.rds");
        WriteBytes(p, RdsFile(v.major, v.minor, v.size, {kZero, kZero + 4000, kZero - 400, kZero + 1, 0, 0xFFFFFFFFu}));
        WriteBytes(dir.Path("scan-RGB.rds"), RgbFile({1, 2, 3}));
        ASSERT_EQ(Register(IMP_KIND_LMS, p), 2) << v.major << "." << v.minor;
        ExpectPoint(0, 0.0, 1.0, -0.1);
        // The raw values 0 and 0xFFFFFFFF are the two ends of the range. A conversion through
        // signed 32 bits or through float would miss them.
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
    // 3000 values make 1000 points, and 1000 * 33 bytes follow the 40-byte header.
    EXPECT_EQ(bytes.size(), 40u + 33000u);
    WriteBytes(p, bytes);
    WriteBytes(dir.Path("v3-RGB.rds"), RgbFile({}));
    std::string a = dir.Path("a.txt");
    WriteBytes(a, "5,5,5\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    ASSERT_EQ(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 1000);
    EXPECT_EQ(layer.Count(), 1001) << "added points follow the layer's earlier ones";
    ExpectPoint(0, 5, 5, 5);
    ExpectPoint(1000, 0, 0, 0);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, RdsHostilePairsContributeNothing)
{
    std::string a = dir.Path("a.txt");
    WriteBytes(a, "5,5,5\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 1);
    std::string p = dir.Path("h.rds");
    WriteBytes(p, RdsFile(4, 0, 25, {kZero, kZero, kZero}));
    // No colour file: the whole pair is refused.
    EXPECT_LE(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "File[ " + dir.Path("h-RGB.rds") + " ] Open error");
    EXPECT_EQ(LastCaption(), "error");
    // From here on the colour file is good, so each case below fails because of its point file.
    WriteBytes(dir.Path("h-RGB.rds"), RgbFile({1, 1, 1}));
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"version 5.0", RdsFile(5, 0, 25, {kZero, kZero, kZero})},
                 {"short header", std::vector<uint8_t>(30, 0)},
                 {"header only", RdsFile(4, 0, 25, {})},
                 {"shorter than one record", RdsFile(4, 0, 25, {kZero, kZero, kZero}, 1)}};
    for (auto& c : cases) {
        WriteBytes(p, c.bytes);
        size_t before = boxes.Count();
        EXPECT_LE(Register(IMP_KIND_LMS, p, "X,Y,Z", 1), 0) << c.name;
        // Exactly one box each: a bad pair must be neither silent nor reported twice.
        EXPECT_EQ(boxes.Count(), before + 1) << c.name;
        EXPECT_EQ(layer.Count(), 1) << c.name;
        ExpectArraysInStep();
    }
}

// ---- LAS memory check ----------------------------------------------------------------------

namespace {
// The memory the system reports free: physical memory and address space.
unsigned long long g_freePhysical = 0, g_freeAddressSpace = 0;
// Physical memory and address space are reported separately, so a test can make either one the
// limit while the totals stay large.
BOOL WINAPI ReportedMemory(LPMEMORYSTATUSEX s)
{
    s->ullTotalPhys = 1ull << 34;
    s->ullAvailPhys = g_freePhysical;
    s->ullTotalVirtual = 1ull << 47;
    s->ullAvailVirtual = g_freeAddressSpace;
    return TRUE;
}
}  // namespace

TEST_F(ReaderTest, LasImportNeedsFreeMemoryAndFreeAddressSpace)
{
    std::string p = dir.Path("m.las");
    WriteBytes(p, MakeLas(LasShape(), kLasPoints));
    // At 32 bytes a point, 64 bytes have room for two points, one fewer than the file's three.
    const unsigned long long plenty = 1ull << 40, twoPoints = 32 * 2;
    const struct {
        const char* what;
        unsigned long long physical, addressSpace;
    } cases[] = {
        {"address space for two points", plenty, twoPoints},
        {"physical memory for two points", twoPoints, plenty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_freePhysical = c.physical;
        g_freeAddressSpace = c.addressSpace;
        size_t before = boxes.Count();
        {
            // The override lasts for this one call, and the figures it reports must be set before
            // it.
            SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, ReportedMemory);
            EXPECT_EQ(Register(IMP_KIND_LAS, p), 0);
        }
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_EQ(LastCaption(), "メモリー不足");
        // The box names both numbers, 2 possible and 3 wanted, whichever of the two limits was
        // reached.
        EXPECT_NE(LastText().find("追加可能点数[ 2 ] < 追加しようとした点数[ 3 ]"), std::string::npos) << LastText();
        EXPECT_EQ(layer.Count(), 0);
        // The refusal must come before any points are stored, so even a partial array of two would
        // be wrong.
        EXPECT_EQ(layer.P_array.GetSize(), 0);
    }
    // The same file is now read with ample figures, which shows that the memory check alone
    // stopped it before.
    g_freePhysical = g_freeAddressSpace = plenty;
    SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, ReportedMemory);
    EXPECT_EQ(Register(IMP_KIND_LAS, p), 3) << "with room for the points they are read";
    ExpectPoint(0, 1001.0, 2002.0, 0.3);
}
