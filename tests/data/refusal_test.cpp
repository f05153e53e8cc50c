// Every refusal of every point reader, into a layer that holds points, in add and replace mode:
// the reader's message, and the whole layer exactly as it was before.
#include <float.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "las_files.h"
#include "reader_fixture.h"
#include "sys/diag.h"

namespace {

// Everything a registration may touch in a layer, copied.
struct LayerState {
    // Everything is held by value, so a captured state stays as it was while the layer goes on
    // changing.
    std::vector<DXYZ> points;
    std::vector<S_PATCH_NORMAL> fileColours, elevationColours, intensityColours;
    std::vector<short> intensities;
    double extent[6];
    double spacing, existRatio;
    BLOCK_DIVISION_HEADER division;
    // One list per block, laid end to end in the order z, x, y. The shape of the division is
    // compared through the header, since it cannot be told from this flat list.
    std::vector<std::vector<long>> blocks;
    unsigned char kind, intensityKind, colourFlag, separator, skipCount, folderFlag;
    unsigned char columns[7];
    std::string format, filePath;
    bool hasOrigin;
    double origin[3];
};

template <class A, class T>
std::vector<T> Copy(const A& a)
{
    // An empty array gives an empty vector. T appears only in the return type and cannot be
    // deduced, so callers name both template arguments.
    return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}

LayerState Capture(const POINT_LAYER_RECORD& L)
{
    LayerState s;
    s.points = Copy<CArray<DXYZ, const DXYZ&>, DXYZ>(L.P_array);
    s.fileColours = Copy<CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&>, S_PATCH_NORMAL>(L.fileColours);
    s.elevationColours = Copy<CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&>, S_PATCH_NORMAL>(L.elevationColours);
    s.intensityColours = Copy<CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&>, S_PATCH_NORMAL>(L.intensityColours);
    s.intensities = Copy<CArray<short, short>, short>(L.intensities);
    double e[6] = {L.min_x, L.max_x, L.min_y, L.max_y, L.min_z, L.max_z};
    memcpy(s.extent, e, sizeof e);
    s.spacing = L.spacing;
    s.existRatio = L.exist_resio;
    // This assignment takes only the header part of the division; the index lists are copied in
    // the loops below.
    s.division = L.division;
    const BLOCK_DIVISION& d = L.division;
    // The loops go by the real sizes of the nested arrays and not by Zd, Xd and Yd, so lists that
    // no longer match the header are captured as they are.
    for (INT_PTR z = 0; z < d.blocks.GetSize(); ++z)
        for (INT_PTR x = 0; x < d.blocks[z].GetSize(); ++x)
            for (INT_PTR y = 0; y < d.blocks[z][x].GetSize(); ++y)
                s.blocks.push_back(Copy<BLOCK_INDEX_LIST, long>(d.blocks[z][x][y]));
    const IMPORT_REQUEST& q = L.request;
    s.kind = q.kind, s.intensityKind = q.intensityKind, s.colourFlag = q.colourFlag;
    s.separator = q.separator, s.skipCount = q.skipCount, s.folderFlag = q.folderFlag;
    memcpy(s.columns, q.columns, sizeof s.columns);
    s.format = (const char*)q.format;
    s.filePath = (const char*)q.filePath;
    s.hasOrigin = L.scannerOrigin != nullptr;
    // Without an origin the three values are set to 0, so they can be compared byte by byte;
    // hasOrigin then tells a missing origin from one at 0, 0, 0.
    for (int i = 0; i < 3; ++i)
        s.origin[i] = s.hasOrigin ? L.scannerOrigin[i] : 0.0;
    return s;
}

bool SameColours(const std::vector<S_PATCH_NORMAL>& a, const std::vector<S_PATCH_NORMAL>& b)
{
    // Compares 3 bytes per entry, so S_PATCH_NORMAL has to stay three bytes for this to cover it
    // whole. The test for empty keeps memcmp from being given the null pointer of an empty vector.
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * 3) == 0);
}

// The first difference between two states, or "" when they agree in every byte.
std::string Difference(const LayerState& a, const LayerState& b)
{
    // The sizes come first because the loop below indexes both lists with the positions of the
    // first.
    if (a.points.size() != b.points.size())
        return "the number of points " + std::to_string(a.points.size()) + " -> " + std::to_string(b.points.size());
    // Comparing bytes is stricter than comparing doubles: 0.0 and -0.0 count as different, and a
    // NaN equals itself if its bits are the same.
    for (size_t i = 0; i < a.points.size(); ++i)
        if (memcmp(&a.points[i], &b.points[i], sizeof(DXYZ)) != 0)
            return "point " + std::to_string(i) + " moved";
    if (!SameColours(a.fileColours, b.fileColours))
        return "the file colours";
    if (!SameColours(a.elevationColours, b.elevationColours))
        return "the elevation colours";
    if (!SameColours(a.intensityColours, b.intensityColours))
        return "the intensity colours";
    if (a.intensities != b.intensities)
        return "the intensities";
    if (memcmp(a.extent, b.extent, sizeof a.extent) != 0)
        return "the extent";
    if (a.spacing != b.spacing || a.existRatio != b.existRatio)
        return "the spacing";
    if (memcmp(&a.division, &b.division, sizeof a.division) != 0)
        return "the block division";
    if (a.blocks != b.blocks)
        return "the block lists";
    // The request's mode is not among these: it is not captured in the state, so a change of mode
    // alone would not be reported.
    if (a.kind != b.kind || a.intensityKind != b.intensityKind || a.colourFlag != b.colourFlag ||
        a.separator != b.separator || a.skipCount != b.skipCount || a.folderFlag != b.folderFlag ||
        memcmp(a.columns, b.columns, sizeof a.columns) != 0 || a.format != b.format || a.filePath != b.filePath)
        return "the layer's file description (kind, intensity and colour flags, columns, file)";
    if (a.hasOrigin != b.hasOrigin || memcmp(a.origin, b.origin, sizeof a.origin) != 0)
        return "the scanner origin";
    return "";
}

// ---- the damaged inputs --------------------------------------------------------------------

std::vector<uint8_t> Raw(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LandXML>\r\n";

std::vector<uint8_t> CgPoints(const std::string& points)
{
    return Raw(std::string(kXmlHead) + "<CgPoints>\r\n" + points + "</CgPoints>\r\n</LandXML>\r\n");
}

// Only the x offset can be chosen; y and z keep what LasShape sets by itself.
LasShape Scaled(double sx, double sy, double sz, double ox = 1000.0)
{
    LasShape s;
    s.format = 2;
    s.scale[0] = sx, s.scale[1] = sy, s.scale[2] = sz;
    s.offset[0] = ox;
    return s;
}

// Three records: the first at the origin, so that a scale alone names the second.
const std::vector<LasPoint> kRecords = {{0, 0, 0, 100, 0, 0, 0}, {150, -20, 7, 200, 0, 0, 0}, {1, 2, 3, 300, 0, 0, 0}};

// Two points follow the header, the first with x = 1 and the second with x0, so a bad value is met
// only after a good point has been read.
std::vector<uint8_t> Cl3(double x0)
{
    ByteBuilder b;
    b.zeros(32 + 32 + 46).u32(1).u8(1);
    b.u32(2).u8(0);
    for (double x : {1.0, x0})
        b.f64(x).f64(2).f64(3).f32(0.5f).u8(1).u8(2).u8(3);
    return b.b;
}

std::vector<uint8_t> RdsWrongVersion()
{
    ByteBuilder b;
    // A full 40-byte header and one 25-byte record (12 for the coordinates, 13 of padding), so the
    // length gives no reason to refuse the file.
    b.zeros(20).u16(5).u16(0).zeros(16).u32(1u << 31).u32(1u << 31).u32(1u << 31).zeros(13);
    return b.b;
}

std::string Ptx(const std::string& points)
{
    return "1\r\n2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n5 6 7 1\r\n" + points;
}

// One damaged file with the way it is registered and the answer expected. An empty message means
// that a box must appear but its text is not compared.
struct Damaged {
    const char* label;
    unsigned char kind;
    const char* name;  // the file's name in the scratch folder
    std::vector<uint8_t> bytes;
    const char* format;
    unsigned char separator;
    // The first box the user sees; "%s" stands for the file's path.
    std::string message;
};

// Builds the whole table anew on each call. Apart from the mark for the path, the messages are
// compared in full, so the line or record number in them is checked as well.
std::vector<Damaged> Cases()
{
    // The expected text goes on with the line number, counted from 1, and the line itself as it
    // stands in the file.
    const char* kData = "ファイルから入力したデータに誤りがあります。\n\n行番号: ";
    // Used for files that yield no point and have no single bad line to show: an empty file, a
    // lone count line, XML without a point list or cut inside its first point.
    const std::string kNothing = "ファイルから点群を登録できませんでした。\n\n%s";
    // The record number is counted from 1. The first record of kRecords is all zeros, so a huge
    // scale still gives it a finite coordinate and record 2 is named; a huge offset already spoils
    // record 1. The limit lies below overflow: a y scale of 0.01 * 2^1000 makes -20 about -2e300,
    // still a finite double, and it is refused.
    const std::string kRange = "点レコードの座標が数値の範囲を超えています。\n\n点レコード番号: ";
    // Not every case has damaged bytes. c.laz is a plain LAS file and pts.txt holds sound XML,
    // both refused for their names, and f.txt is refused for a format that lacks Z.
    return {
        // Delimited text.
        {"text: empty", IMP_KIND_TEXT, "e.txt", {}, "X,Y,Z", 0, kNothing},
        {"text: a lone minus as Y", IMP_KIND_TEXT, "s.txt", Raw("1000.5,-,50\n"), "X,Y,Z", 0,
         std::string(kData) + "1\nデータ行: 1000.5,-,50"},
        {"text: a lone plus as Z", IMP_KIND_TEXT, "p.txt", Raw("1,2,3\n4,5,+\n"), "X,Y,Z", 0,
         std::string(kData) + "2\nデータ行: 4,5,+"},
        {"text: trailing junk after a blank", IMP_KIND_TEXT, "j.txt", Raw("1,2,3\n4,5 m,6\n"), "X,Y,Z", 0,
         std::string(kData) + "2\nデータ行: 4,5 m,6"},
        {"text: junk after the exponent", IMP_KIND_TEXT, "x.txt", Raw("1e2x,2,3\n"), "X,Y,Z", 0,
         std::string(kData) + "1\nデータ行: 1e2x,2,3"},
        {"text: an exponent without digits", IMP_KIND_TEXT, "x2.txt", Raw("1,2e,3\n"), "X,Y,Z", 0,
         std::string(kData) + "1\nデータ行: 1,2e,3"},
        {"text: beyond the double range", IMP_KIND_TEXT, "r.txt", Raw("1e400,2,3\n"), "X,Y,Z", 0,
         std::string(kData) + "1\nデータ行: 1e400,2,3"},
        {"text: nan", IMP_KIND_TEXT, "n.txt", Raw("1,2,3\nnan,2,3\n"), "X,Y,Z", 0,
         std::string(kData) + "2\nデータ行: nan,2,3"},
        {"text: full-width digits", IMP_KIND_TEXT, "w.txt", Raw("１,2,3\n"), "X,Y,Z", 0,
         std::string(kData) + "1\nデータ行: １,2,3"},
        {"text: a lone point", IMP_KIND_TEXT, "d.txt", Raw(". 1 2\n"), "X Y Z", 1,
         std::string(kData) + "1\nデータ行: . 1 2"},
        {"text: a format without Z", IMP_KIND_TEXT, "f.txt", Raw("1,2,3\n"), "X,Y", 0, "書式に誤りがあります。\n"},
        {"text: no such file", IMP_KIND_TEXT, "missing.txt", {}, "X,Y,Z", 0, "ﾌｧｲﾙをｵｰﾌﾟﾝできません"},
        // PTS.
        {"pts: a point of two numbers", IMP_KIND_PTS, "t.pts", Raw("2\n1 2 3\n1 2\n"), "X,Y,Z", 1,
         std::string(kData) + "3\nデータ行: 1 2"},
        {"pts: a lone minus", IMP_KIND_PTS, "m.pts", Raw("1\n1 - 3\n"), "X,Y,Z", 1,
         std::string(kData) + "2\nデータ行: 1 - 3"},
        {"pts: only the count line", IMP_KIND_PTS, "c.pts", Raw("5\n"), "X,Y,Z", 1, kNothing},
        // PTX.
        {"ptx: a letter in a coordinate", IMP_KIND_PTX, "l.ptx", Raw(Ptx("1 2 3 0.5\r\n1 2 z 0.5\r\n")), "X,Y,Z", 0,
         std::string(kData) + "12\nデータ行: 1 2 z 0.5"},
        {"ptx: lines missing", IMP_KIND_PTX, "m.ptx", Raw(Ptx("1 2 3 0.5\r\n")), "X,Y,Z", 0, "data read error"},
        {"ptx: a lone sign", IMP_KIND_PTX, "s.ptx", Raw(Ptx("1 2 3 0.5\r\n1 - 3 0.5\r\n")), "X,Y,Z", 0,
         std::string(kData) + "12\nデータ行: 1 - 3 0.5"},
        {"ptx: a lone sign as the intensity", IMP_KIND_PTX, "i.ptx", Raw(Ptx("1 2 3 -\r\n1 2 3 0.5\r\n")), "X,Y,Z", 0,
         std::string(kData) + "11\nデータ行: 1 2 3 -"},
        {"ptx: an intensity beyond the double range", IMP_KIND_PTX, "b.ptx", Raw(Ptx("1 2 3 0.5\r\n1 2 3 1e999\r\n")),
         "X,Y,Z", 0, std::string(kData) + "12\nデータ行: 1 2 3 1e999"},
        // LAS.
        {"las: scale 1e308", IMP_KIND_LAS, "h.las", MakeLas(Scaled(1e308, 0.01, 0.01), kRecords), "X,Y,Z", 0,
         kRange + "2\n\n%s"},
        {"las: scale -1e308 on Z", IMP_KIND_LAS, "hz.las", MakeLas(Scaled(0.01, 0.01, -1e308), kRecords), "X,Y,Z", 0,
         kRange + "2\n\n%s"},
        {"las: a damaged exponent of the scale", IMP_KIND_LAS, "de.las",
         MakeLas(Scaled(0.01, ldexp(0.01, 1000), 0.01), kRecords), "X,Y,Z", 0, kRange + "2\n\n%s"},
        {"las: an offset beyond any measure", IMP_KIND_LAS, "o.las", MakeLas(Scaled(0.01, 0.01, 0.01, 1.5e307), kRecords),
         "X,Y,Z", 0, kRange + "1\n\n%s"},
        {"las: a subnormal scale", IMP_KIND_LAS, "sub.las", MakeLas(Scaled(1e-310, 0.01, 0.01), kRecords), "X,Y,Z", 0,
         "ヘッダー部の尺度または原点が数値ではありません"},
        {"las: a scale that is not a number", IMP_KIND_LAS, "nan.las", MakeLas(Scaled(NAN, 0.01, 0.01), kRecords), "X,Y,Z",
         0, "ヘッダー部の尺度または原点が数値ではありません"},
        {"las: the header cut", IMP_KIND_LAS, "cut.las",
         [] { auto b = MakeLas(Scaled(0.01, 0.01, 0.01), kRecords); b.resize(100); return b; }(), "X,Y,Z", 0,
         "ヘッダー部を入力できません"},
        {"las: compressed", IMP_KIND_LAS, "c.laz", MakeLas(Scaled(0.01, 0.01, 0.01), kRecords), "X,Y,Z", 0,
         "圧縮されたLASファイル（LAZ）は入力できません。\n圧縮を解いたLASファイルを指定して下さい。"},
        // CL3.
        {"cl3: a coordinate that is not a number", IMP_KIND_CL3, "n.cl3", Cl3(NAN), "X,Y,Z", 0, "Point Data を入力できません"},
        {"cl3: an infinite coordinate", IMP_KIND_CL3, "i.cl3", Cl3(INFINITY), "X,Y,Z", 0, "Point Data を入力できません"},
        {"cl3: the header cut", IMP_KIND_CL3, "h.cl3", std::vector<uint8_t>(40, 0), "X,Y,Z", 0,
         "Hardware Information を入力できません"},
        // rds.
        {"rds: version 5", IMP_KIND_LMS, "v.rds", RdsWrongVersion(), "X,Y,Z", 0, ""},
        // LandXML CgPoints.
        {"xml: no point list (a cut or wrong file)", IMP_KIND_XML, "none.xml",
         Raw(std::string(kXmlHead) + "<Surfaces/>\r\n</LandXML>\r\n"), "X,Y,Z", 0, kNothing},
        {"xml: cut inside the first point", IMP_KIND_XML, "cut.xml",
         Raw(std::string(kXmlHead) + "<CgPoints>\r\n<CgPoint>1 2"), "X,Y,Z", 0, kNothing},
        {"xml: 1e400", IMP_KIND_XML, "big.xml", CgPoints("<CgPoint>1 2 3</CgPoint>\r\n<CgPoint>1e400 2 3</CgPoint>\r\n"),
         "X,Y,Z", 0, std::string(kData) + "5\nデータ行: <CgPoint>1e400 2 3</CgPoint>"},
        {"xml: nan", IMP_KIND_XML, "nan.xml", CgPoints("<CgPoint>nan 2 3</CgPoint>\r\n"), "X,Y,Z", 0,
         std::string(kData) + "4\nデータ行: <CgPoint>nan 2 3</CgPoint>"},
        {"xml: -inf", IMP_KIND_XML, "inf.xml", CgPoints("<CgPoint>1 -inf 3</CgPoint>\r\n"), "X,Y,Z", 0,
         std::string(kData) + "4\nデータ行: <CgPoint>1 -inf 3</CgPoint>"},
        {"xml: letters", IMP_KIND_XML, "abc.xml", CgPoints("<CgPoint name=\"a\">1 2 abc</CgPoint>\r\n"), "X,Y,Z", 0,
         std::string(kData) + "4\nデータ行: <CgPoint name=\"a\">1 2 abc</CgPoint>"},
        {"xml: full-width digits", IMP_KIND_XML, "fw.xml", CgPoints("<CgPoint>１２ 2 3</CgPoint>\r\n"), "X,Y,Z", 0,
         std::string(kData) + "4\nデータ行: <CgPoint>１２ 2 3</CgPoint>"},
        {"xml: a lone sign over two lines", IMP_KIND_XML, "sign.xml", CgPoints("<CgPoint>1 2\r\n-</CgPoint>\r\n"), "X,Y,Z",
         0, std::string(kData) + "5\nデータ行: -</CgPoint>"},
        {"xml: not an xml name", IMP_KIND_XML, "pts.txt", CgPoints("<CgPoint>1 2 3</CgPoint>\r\n"), "X,Y,Z", 0,
         "入力不能な種別ファイルです"},
    };
}

std::string WithPath(std::string text, const std::string& path)
{
    // Only the first mark is replaced, and a message without one comes back unchanged.
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

class RefusalTest : public ReaderTest {
protected:
    // A layer of 250,000 points in several blocks, with file colours and intensities, read from
    // a LAS file of point format 2.
    void LoadLasLayer()
    {
        std::vector<LasPoint> points;
        unsigned seed = 99;
        // Yields the upper 24 bits of the state. The remainders below keep the stored coordinates
        // within fixed ranges, and the casts to 16 bits cut the intensity and the colours to their
        // field size.
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int i = 0; i < 250000; ++i)
            points.push_back({(int32_t)(next() % 100000), (int32_t)(next() % 80000), (int32_t)(next() % 5000),
                              (uint16_t)next(), (uint16_t)next(), (uint16_t)next(), (uint16_t)next()});
        LasShape s;
        s.format = 2;
        std::string path = dir.Path("base.las");
        WriteAll(path, MakeLas(s, points));
        // A failed ASSERT leaves only this function and not the test that called it, so the caller
        // checks the loaded layer again before it goes on.
        ASSERT_EQ(Register(IMP_KIND_LAS, path), 250000) << LastText();
    }
    // Tries every damaged input in add and in replace mode against the loaded layer.
    void TryEveryDamagedInput(const char* base)
    {
        // Captured once, before the first input. Each refusal is compared with this state and not
        // with the one after the previous refusal, so small changes cannot add up unseen.
        const LayerState before = Capture(layer);
        ASSERT_GT(before.points.size(), 0u);
        for (const Damaged& c : Cases()) {
            // Mode 1 adds to the layer and mode 2 replaces it. Replacing is the harder case,
            // because the old points may be given up only once the new file has proved readable.
            for (unsigned char mode : {1, 2}) {
                SCOPED_TRACE(std::string(base) + ", " + c.label + (mode == 1 ? ", added" : ", replacing"));
                const std::string path = dir.Path(c.name);
                // This one case needs the file to be absent, so nothing is written for it.
                if (strcmp(c.name, "missing.txt") != 0)
                    WriteAll(path, c.bytes);
                // The boxes of earlier cases stay recorded, so this count is the index of the
                // first box the coming attempt shows.
                size_t shown = boxes.Count();
                // The GUI thread runs with the floating-point traps on: no damaged number may trip one.
                DIAG_SetupGuiFp();
                long n = Register(c.kind, path, c.format, mode, c.separator);
                // The traps are masked again before the checks, so that only the registration runs
                // with them on.
                DIAG_SetupMaskedFp();
                EXPECT_LE(n, 0);
                std::vector<std::string> texts = Texts();
                // This must stop the function on failure, because texts[shown] is read next and
                // would lie past the end if no box had appeared.
                ASSERT_GT(texts.size(), shown) << "a refusal says why";
                if (!c.message.empty())
                    EXPECT_EQ(WithPath(c.message, path), texts[shown]);
                // Difference names the first part that changed, so a failure says more than that
                // the states differ.
                EXPECT_EQ("", Difference(before, Capture(layer)));
            }
        }
    }
};

}  // namespace

TEST_F(RefusalTest, EveryRefusalOfEveryReaderLeavesALayerOfManyBlocksAsItWas)
{
    // A layer with many blocks, file colours and varied intensities, so that damage to any of
    // them, or a changed order of the points, shows up.
    LoadLasLayer();
    // Also fails if loading went wrong, since a failed check inside LoadLasLayer does not stop
    // this test.
    ASSERT_GT(layer.division.Xd * layer.division.Yd * layer.division.Zd, 1) << "the layer has several blocks";
    ASSERT_EQ(layer.request.colourFlag, 1);
    TryEveryDamagedInput("a LAS layer");
}

TEST_F(RefusalTest, EveryRefusalOfEveryReaderLeavesAScanWithItsOriginAsItWas)
{
    std::string base = dir.Path("base.ptx");
    // Both points are given, so the scan is complete. The shift makes the second one (4 + 5, 5 +
    // 6, 6 + 7) = (9, 11, 13).
    WriteAll(base, Ptx("1 2 3 0.25 10 20 30\r\n4 5 6 0.75 40 50 60\r\n"));
    ASSERT_EQ(Register(IMP_KIND_PTX, base), 2) << LastText();
    // Without an origin here, the comparison of origins in Difference would have nothing to lose.
    ASSERT_NE(layer.scannerOrigin, nullptr);
    ASSERT_EQ(layer.scannerOrigin[0], 5.0);
    ExpectPoint(1, 9, 11, 13);
    TryEveryDamagedInput("a PTX scan");
}

TEST_F(RefusalTest, AFileWithoutPointsAddedToAnEmptyLayerLeavesItEmpty)
{
    std::string p = dir.Path("none.xml");
    WriteAll(p, std::string(kXmlHead) + "<Surfaces/>\r\n</LandXML>\r\n");
    // Mode 1 on a layer that never held a point: there is no earlier state to fall back on, and
    // the arrays must still agree at zero entries.
    EXPECT_LE(Register(IMP_KIND_XML, p, "X,Y,Z", 1), 0);
    EXPECT_EQ(layer.Count(), 0);
    ExpectArraysInStep();
    EXPECT_EQ(layer.request.kind, IMP_KIND_NONE) << "the layer keeps its own description";
}

// ---- what is read is read right ----------------------------------------------------------

TEST_F(ReaderTest, CgPointsAddedBehindALayerKeepItsPointsAndTheirUnits)
{
    std::string a = dir.Path("a.txt"), p = dir.Path("p.xml");
    WriteAll(a, "1,1,1\n2,2,2\n");
    ASSERT_EQ(Register(IMP_KIND_TEXT, a), 2);
    // The values come with padding blanks, a leading plus and both forms of the exponent letter,
    // all of which have to be read as numbers.
    WriteAll(p, std::string(kXmlHead) +
                      "<Units><Metric linearUnit=\"millimeter\"/></Units>\r\n<CgPoints>\r\n"
                      "<CgPoint> 1500 -2500.5  +30 </CgPoint>\r\n<CgPoint>1e3 2E3 0</CgPoint>\r\n</CgPoints>\r\n</LandXML>\r\n");
    // The result is the number of points added, 2, while the layer then holds 4.
    ASSERT_EQ(Register(IMP_KIND_XML, p, "X,Y,Z", 1), 2) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    // The factor 0.001 for millimetres applies only to the points from the XML file; the two
    // already in the layer must not be scaled with them.
    ExpectPoint(0, 1, 1, 1);
    ExpectPoint(1, 2, 2, 2);
    // Northing, easting, elevation in millimetres: x is the easting.
    ExpectPoint(2, -2500.5 * 0.001, 1500 * 0.001, 30 * 0.001);
    // 1e3 and 2E3 millimetres are 1 and 2 metres, and the second value is x.
    ExpectPoint(3, 2.0, 1.0, 0.0);
    ExpectArraysInStep();
}

TEST_F(ReaderTest, LasOfAScaleJustWithinRangeIsRead)
{
    // A scale of 1e290 leaves a stored 1 at 1e290: beyond any site, yet a finite number that the
    // reader takes as the file says.
    LasShape s;
    // Only the x scale changes. Together with the refused cases above, this puts the largest
    // accepted coordinate somewhere between 1e290 and about 2e300.
    s.scale[0] = 1e290;
    std::string p = dir.Path("wide.las");
    WriteAll(p, MakeLas(s, {{1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}));
    ASSERT_EQ(Register(IMP_KIND_LAS, p), 2) << LastText();
    // The x offset of 1000 is far below the precision of a double at 1e290, so the sum equals
    // 1e290; it is written out to follow the reader's own arithmetic.
    EXPECT_EQ(layer.P_array[0].x, 1e290 + 1000.0);
    EXPECT_EQ(layer.P_array[1].x, 1000.0);
}

TEST_F(ReaderTest, PtsShorterThanItsCountLineKeepsItsPointsAndSaysHowManyAreMissing)
{
    // missing is the sum of all count lines less the points read: 5 - 3 = 2 for one scan and 2 + 3
    // - 3 = 2 for two. A read of 0 marks the case that must be refused.
    struct {
        const char* label;
        std::string text;
        long read, missing;
        DXYZ last;
    } cases[] = {
        {"one scan cut", "5\n1 2 3\n4 5 6\n7 8 9\n", 3, 2, {7, 8, 9}},
        {"two scans, the second cut", "2\n1 1 1\n2 2 2\n3\n3 3 3\n", 3, 2, {3, 3, 3}},
        {"cut inside the last line", "4\n1 2 3\n4 5 6\n7 8 9\n10 11", 0, 0, {0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty layer, so that c.read - 1 is the index of the last point.
        POINT_LAYER_RECORD fresh;
        IMP_SwapLayerContents(&layer, &fresh);
        std::string p = dir.Path("cut.pts");
        WriteAll(p, c.text);
        size_t shown = boxes.Count();
        long n = Register(IMP_KIND_PTS, p, "X,Y,Z", 0, 1);
        if (c.read == 0) {
            // A record cut inside itself is refused with its line, as any record of too few fields.
            EXPECT_LE(n, 0);
            ASSERT_EQ(boxes.Count(), shown + 1);
            EXPECT_EQ(0u, Texts()[shown].rfind("ファイルから入力したデータに誤りがあります。\n\n行番号: 5", 0));
            continue;
        }
        ASSERT_EQ(n, c.read);
        // The points are kept and the result is their number, yet one box has to warn the user
        // that the file ended early.
        ASSERT_EQ(boxes.Count(), shown + 1);
        EXPECT_EQ("点群ファイルの終わりが欠けています。\n\n完全な点レコード " + std::to_string(c.read) +
                      " 点を入力しました。\n不足している点レコード : " + std::to_string(c.missing) + " 点\n\n" + p,
                  Texts()[shown]);
        EXPECT_EQ(LastCaption(), "警告");
        ExpectPoint(c.read - 1, c.last.x, c.last.y, c.last.z);
        ExpectArraysInStep();
    }
}

TEST_F(ReaderTest, PtsOfAsManyPointsAsItsCountLinesSaysNothing)
{
    std::string p = dir.Path("full.pts");
    // The two count lines announce 2 + 1 = 3 points and three follow, so the reader must add up
    // the scans before it decides that any are missing.
    WriteAll(p, "2\r\n1 2 3\r\n4 5 6\r\n1\r\n7 8 9\r\n");
    ASSERT_EQ(Register(IMP_KIND_PTS, p, "X,Y,Z", 0, 1), 3);
    EXPECT_EQ(boxes.Count(), 0u);
}
