/*
 * Registers LAS files built in memory and checks what reaches the layer: coordinates, intensities,
 * colours, the count and the boxes shown. A LasShape describes the header, MakeLas turns it into
 * bytes, and Register returns the number of points, or zero or less when the file is refused. The
 * refusal cases first register two points from a text file, because a refused file must leave the
 * layer as it was. The memory test swaps the system's memory query for one that reports figures
 * held in globals, so these have to be set before each call.
 */
#include <math.h>

#include "las_files.h"
#include "reader_fixture.h"
#include "support/reported_memory.h"
#include "seams/seams_data.h"
#include "support/seam_override.h"

// ---- LAS ---------------------------------------------------------------------------------

namespace {

// The intensities cover both ends and the middle of 16 bits. The colours go above 255, so files
// that carry them are read as 16-bit ones.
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
    WriteAll(p, MakeLas(s, kLasPoints));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    // Raw 100 times 0.01 plus the offset 1000 gives 1001.0; raw Z 300 times 0.001 gives 0.3.
    ExpectPoint(0, 1001.0, 2002.0, 0.3);
    ExpectPoint(1, 999.0, 2000.0, 0.005);
    // The 16-bit intensity is mapped onto -2048 to 2048 with its middle, 32768, at 0.
    EXPECT_EQ(layer.intensities[0], 2048);
    EXPECT_EQ(layer.intensities[1], -2048);
    EXPECT_EQ(layer.intensities[2], 0);
    EXPECT_EQ(layer.request.intensityKind, 1);
    // The layer says whether it carries the file's colours.
    EXPECT_EQ(layer.request.colourFlag == 1, ColourAt(s.format) >= 0);
    if (ColourAt(s.format) >= 0) {
        EXPECT_EQ(layer.fileColours[0].r, 255);
        EXPECT_EQ(layer.fileColours[0].g, 0);
        // 32768 / 257 is 127.5, and the fraction is dropped.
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

// Formats 0, 1 and 6 carry no colour, the others do. The old formats 1 and 3 also appear under a
// 1.4 header, where the legacy count is 0 and the extended one has to be used.
INSTANTIATE_TEST_SUITE_P(Readers, LasFormatTest,
                         ::testing::Values(LasCase{0, 0}, LasCase{0, 1}, LasCase{1, 1}, LasCase{1, 0},
                                           LasCase{2, 2}, LasCase{2, 3}, LasCase{3, 3}, LasCase{3, 2},
                                           LasCase{4, 6}, LasCase{4, 7}, LasCase{4, 8}, LasCase{4, 1},
                                           LasCase{4, 3}));

// Format 3 uses 34 of the 40 bytes. The step from record to record must be the length given in the
// header: with a step of 34 the third record would be read 12 bytes too early.
TEST_F(ReaderTest, LasLongerRecordsAreReadDroppingTheirTail)
{
    LasShape s;
    s.format = 3;
    s.recordLength = 40;
    std::string p = dir.Path("long.las");
    WriteAll(p, MakeLas(s, kLasPoints));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3) << LastText();
    ExpectPoint(2, 1000.0, 2000.0, 0.0);
    // The raw blue of 3 is below 257 and so scales to 0.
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
    WriteAll(p, MakeLas(s, kLasPoints));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 3);
}

// The x grows by 0.01 with each index, so a point that a chunk or thread puts into the wrong slot
// shows up in the samples.
TEST_F(ReaderTest, LasManyPointsConvertInParallelAcrossChunks)
{
    std::vector<LasPoint> many(1200000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {(int32_t)i, (int32_t)(i % 1000), (int32_t)(i % 77), (uint16_t)(i % 65536), 0, 0, 0};
    LasShape s;
    s.minor = 4;
    s.format = 7;
    std::string p = dir.Path("many.las");
    WriteAll(p, MakeLas(s, many));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 1200000);
    for (size_t i = 0; i < many.size(); i += 65537)
        ExpectPoint((long)i, 1000.0 + i * 0.01, 2000.0 + (i % 1000) * 0.01, (i % 77) * 0.001);
    // This many points must be divided into more than one cell.
    EXPECT_GT(layer.division.Xd * layer.division.Yd * layer.division.Zd, 1);
}

struct HostileLas {
    const char* name;
    LasShape shape;
    const char* message;  // prefix of the box text
    // Counted from the start of the file, unlike the shape's cut, so it can end inside the header.
    size_t keepBytes;     // when not 0, the file is cut to this many bytes
};

class HostileLasTest : public ReaderTest, public ::testing::WithParamInterface<HostileLas> {};

TEST_P(HostileLasTest, GivesAMessageAndLeavesTheLayer)
{
    const HostileLas& c = GetParam();
    std::string a = dir.Path("a.txt"), p = dir.Path("h.las");
    WriteAll(a, "1,1,1\n2,2,2\n");
    // Two points that must survive the refused file.
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    std::vector<uint8_t> bytes = MakeLas(c.shape, kLasPoints);
    if (c.keepBytes)
        bytes.resize(c.keepBytes);
    WriteAll(p, bytes);
    EXPECT_LE(Register(IMP_KIND_LAS, p, "X,Y,Z", 1), 0) << c.name;
    ASSERT_GE(boxes.Count(), 1u) << c.name;
    // Only the start of the first box is compared, as more text or further boxes may follow.
    EXPECT_EQ(Texts()[0].rfind(c.message, 0), 0u) << c.name << ": " << Texts()[0];
    EXPECT_EQ(layer.Count(), 2) << c.name;
    ExpectArraysInStep();
}

namespace {
LasShape Shape(int minor, int format)
{
    LasShape s;
    s.minor = minor;
    s.format = format;
    return s;
}
// Each of these takes the shape by value and returns the changed copy, so they can be nested:
// Extended(Count(Shape(4, 6), 3), 0) is a 1.4 header with a legacy count of 3 and an extended
// count of 0.
LasShape Cut(LasShape s, size_t n) { s.cut = n; return s; }
LasShape Count(LasShape s, uint32_t legacy) { s.legacyCount = legacy; return s; }
LasShape Extended(LasShape s, uint64_t n) { s.extendedCount = n; return s; }
LasShape Length(LasShape s, int n) { s.recordLength = n; return s; }
LasShape Offset(LasShape s, uint32_t n) { s.pointOffset = n; return s; }
LasShape NanScale(LasShape s) { s.scale[1] = NAN; return s; }
}  // namespace

// The sizes aim at one check each. 100 bytes end inside the basic header of 227, while 300 contain
// it but end inside the 1.4 extension, which reaches to 375. Cutting 3 * 34 - 1 bytes leaves a
// single byte of records. The count 0x100000003 has 3 in its lower 32 bits, the true number of
// points, so a reader that shortened it to 32 bits would load the file without a word.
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
    EXPECT_EQ(Register(IMP_KIND_LAS, dir.Path("none.las")), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "ﾌｧｲﾙをｵｰﾌﾟﾝできません");
    EXPECT_EQ(LastCaption(), "Error");
}

// ---- LAS memory check ----------------------------------------------------------------------

TEST_F(ReaderTest, LasImportNeedsFreeMemoryAndFreeAddressSpace)
{
    std::string p = dir.Path("m.las");
    WriteAll(p, MakeLas(LasShape(), kLasPoints));
    // The check reckons 32 bytes a point, so 64 free bytes have room for two of the three points.
    const unsigned long long plenty = 1ull << 40, twoPoints = 32 * 2;
    const struct {
        const char* what;
        unsigned long long physical, addressSpace;
    } cases[] = {
        {"address space for two points", plenty, twoPoints},
        {"physical memory for two points", twoPoints, plenty},
    };
    // One figure is low while the other is plentiful, so a check that looked at only one of them
    // would let one case through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_freePhysical = c.physical;
        g_freeAddressSpace = c.addressSpace;
        // The boxes add up over the loop, so each case counts from here.
        size_t before = boxes.Count();
        {
            // The block limits the override to this one call.
            SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, ReportedMemory);
            EXPECT_EQ(Register(IMP_KIND_LAS, p), 0);
        }
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_EQ(LastCaption(), "メモリー不足");
        EXPECT_NE(LastText().find("追加可能点数[ 2 ] < 追加しようとした点数[ 3 ]"), std::string::npos) << LastText();
        EXPECT_EQ(layer.Count(), 0);
        // Neither the count nor the array behind it may be left enlarged after the refusal.
        EXPECT_EQ(layer.P_array.GetSize(), 0);
    }
    g_freePhysical = g_freeAddressSpace = plenty;
    SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, ReportedMemory);
    // The same file under the same override now loads, which shows that the refusals came from the
    // figures.
    EXPECT_EQ(Register(IMP_KIND_LAS, p), 3) << "with room for the points they are read";
    ExpectPoint(0, 1001.0, 2002.0, 0.3);
}
