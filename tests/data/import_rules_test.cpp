// Point files as other programs write them, each imported through the import command: LAS colour
// depth, compressed LAS, LAS files cut short, and the column counts of PTS and text files.
#include "command_fixture.h"
#include "las_files.h"

namespace {

// Plain ints, so that a row of a table can give the expected colour in braces.
struct Rgb {
    int r, g, b;
};

// Runs the import of one file; `format` (when given) is typed into the format edit.
class ImportRulesTest : public CommandTest {
protected:
    // An expectedKind of 255 means that the caller has no expectation, so the kind is compared
    // only when one is passed. The kind is looked at before the format is typed, which shows what
    // the dialog chose from the file itself. A null format leaves the dialog's own proposal in
    // place.
    void Import(const std::string& path, const char* format = nullptr, unsigned char expectedKind = 255)
    {
        RunImport(path, [&](IMP_IMPORT_DIALOG* d) {
            if (expectedKind != 255) {
                EXPECT_EQ(d->record->kind, expectedKind) << path;
            }
            if (format)
                SetDlgItemTextA(d->window, IMP_ID_FORMAT, format);
        });
    }
    // Gives the first layer, or null when nothing was registered. Tests assert on the null first,
    // so a failed import reports the last box text instead of indexing an empty array.
    POINT_LAYER_RECORD* Layer() { return data.pointLayers.GetSize() ? &data.pointLayers[0] : nullptr; }
    // Texts in the order the boxes appeared, for cases where the first box matters and others may
    // follow it.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> t;
        for (const BoxRecord& b : boxes.Boxes())
            t.push_back(b.text);
        return t;
    }
};

// A 16-bit colour value scaled to 8 bits: 65535 is 255, and 257 per step.
int Scaled(int v) { return v / 257; }

// ---- LAS colour depth ----------------------------------------------------------------------

struct ColourDepthCase {
    const char* name;
    int format;
    std::vector<LasPoint> points;
    bool eightBit;  // the file's values are taken as 8-bit ones
};

// Each row runs with a fixture object of its own, as googletest creates one per test.
class LasColourDepth : public ImportRulesTest, public ::testing::WithParamInterface<ColourDepthCase> {};

// The flag holds for all points of a file alike. With eightBit the stored values are expected
// unchanged; otherwise each is divided by 257 with the fraction dropped, so 32768 becomes 127 and
// 257 becomes 1.
TEST_P(LasColourDepth, IsDecidedForTheWholeFile)
{
    const ColourDepthCase& c = GetParam();
    LasShape s;
    // Formats from 6 on go under a 1.4 header, the others under 1.2. For 1.4 MakeLas leaves the
    // legacy count at 0, so the reader has to find the number of points in the extended field.
    s.minor = c.format >= 6 ? 4 : 2;
    s.format = c.format;
    std::string p = dir.Path("c.las");
    WriteAll(p, MakeLas(s, c.points));
    Import(p, nullptr, IMP_KIND_LAS);
    ASSERT_NE(Layer(), nullptr) << c.name << ": " << LastText();
    // This has to stop the test on a mismatch, because the loop below indexes the layer by the
    // number of points written.
    ASSERT_EQ(Layer()->Count(), (long)c.points.size()) << c.name;
    EXPECT_EQ(boxes.Count(), 0u) << c.name;
    for (size_t i = 0; i < c.points.size(); ++i) {
        const LasPoint& q = c.points[i];
        Rgb want = c.eightBit ? Rgb{q.r, q.g, q.b} : Rgb{Scaled(q.r), Scaled(q.g), Scaled(q.b)};
        const S_PATCH_NORMAL& got = Layer()->fileColours[(long)i];
        EXPECT_EQ(got.r, want.r) << c.name << " point " << i;
        EXPECT_EQ(got.g, want.g) << c.name << " point " << i;
        EXPECT_EQ(got.b, want.b) << c.name << " point " << i;
    }
}

// A point is X, Y, Z, intensity, red, green, blue. The largest channel value of the file decides:
// up to 255 it is 8-bit, and 256 already makes it 16-bit. In the fourth row every channel then
// shrinks to 0, since 255 / 257 and 256 / 257 are both below 1. For the black row both readings
// give 0.
const ColourDepthCase kColourDepths[] = {
    {"8-bit values in 16-bit fields", 2, {{1, 2, 3, 0, 255, 128, 7}, {4, 5, 6, 0, 0, 1, 254}}, true},
    {"8-bit values of format 7", 7, {{1, 2, 3, 0, 200, 100, 50}, {4, 5, 6, 0, 255, 255, 255}}, true},
    {"16-bit values", 3, {{1, 2, 3, 0, 65535, 32768, 257}, {4, 5, 6, 0, 0, 514, 65280}}, false},
    // One value above 255 makes the whole file 16-bit, also its small values.
    {"one value above 255", 8, {{1, 2, 3, 0, 255, 128, 7}, {4, 5, 6, 0, 0, 256, 0}}, false},
    {"all black", 2, {{1, 2, 3, 0, 0, 0, 0}}, true},
};

INSTANTIATE_TEST_SUITE_P(Rules, LasColourDepth, ::testing::ValuesIn(kColourDepths));

TEST_F(ImportRulesTest, LasColourDepthCountsValuesBeyondTheFirstReadChunk)
{
    // More records than one read of the reader holds: the only value above 255 is in the last one.
    std::vector<LasPoint> many(1400000);
    // Before the last record no channel exceeds 255: red cycles through 0 to 255 and green stays
    // at 255. A depth settled on the first chunk would keep green at 255, while the loop below
    // expects 255 / 257 = 0.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {(int32_t)i, (int32_t)(i % 1000), 0, 0, (uint16_t)(i % 256), 255, 0};
    many.back().b = 300;
    LasShape s;
    s.format = 2;
    std::string p = dir.Path("many.las");
    WriteAll(p, MakeLas(s, many));
    Import(p);
    ASSERT_NE(Layer(), nullptr) << LastText();
    ASSERT_EQ(Layer()->Count(), (long)many.size());
    // Samples 15 points from index 0 to 1399874, enough to reach from the first chunk to close to
    // the end.
    for (size_t i = 0; i < many.size(); i += 99991) {
        EXPECT_EQ(Layer()->fileColours[(long)i].r, Scaled((int)(i % 256))) << i;
        EXPECT_EQ(Layer()->fileColours[(long)i].g, 0) << i;
    }
    // 300 / 257 is 1 after dropping the fraction.
    EXPECT_EQ(Layer()->fileColours[(long)many.size() - 1].b, 1);
}

// ---- compressed LAS ------------------------------------------------------------------------

struct CompressedCase {
    // Upper and lower case of the extension both occur, since the name takes part in the decision.
    const char* file;
    // The bit 0x80 on top of the format number marks the records as compressed.
    int format;
};

class CompressedLas : public ImportRulesTest, public ::testing::WithParamInterface<CompressedCase> {};

TEST_P(CompressedLas, IsRefusedAsCompressed)
{
    const CompressedCase& c = GetParam();
    // A layer from before must stay as it is.
    std::string before = dir.Path("before.txt");
    WriteAll(before, "1,1,1\n");
    Import(before);
    ASSERT_EQ(data.pointLayers.GetSize(), 1);
    LasShape s;
    s.format = c.format;
    std::string p = dir.Path(c.file);
    WriteAll(p, MakeLas(s, {{1, 2, 3, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0}}));
    Import(p, nullptr, IMP_KIND_LAS);
    ASSERT_EQ(boxes.Count(), 1u) << c.file;
    EXPECT_EQ(LastText(), "圧縮されたLASファイル（LAZ）は入力できません。\n圧縮を解いたLASファイルを指定して下さい。") << c.file;
    // Two things could go wrong here: a second layer could be added, or points could be appended
    // to the one from before. Hence both the number of layers and the count of the first are
    // checked.
    EXPECT_EQ(data.pointLayers.GetSize(), 1) << c.file;
    EXPECT_EQ(data.pointLayers[0].Count(), 1) << c.file;
}

// The p.las rows have the name of a plain file, so there the refusal rests on the format number in
// the header alone.
INSTANTIATE_TEST_SUITE_P(Rules, CompressedLas,
                         ::testing::Values(CompressedCase{"p.laz", 3 | 0x80}, CompressedCase{"p.LAZ", 1 | 0x80},
                                           CompressedCase{"p.las", 3 | 0x80}, CompressedCase{"p.las", 7 | 0x80},
                                           // the name alone says so, whatever the header holds
                                           CompressedCase{"q.laz", 3}));

// ---- LAS point block cut short -------------------------------------------------------------

struct CutCase {
    const char* name;
    int format;
    int recordLength;     // 0: the format's size
    uint32_t count;       // records the header announces
    size_t records;       // records written
    size_t cut;           // bytes cut from the end
    long loaded;          // points registered
    long missing;         // records reported missing; -1: refused, 0: no message
};

class CutLas : public ImportRulesTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutLas, LoadsTheCompleteRecordsAndSaysHowManyAreMissing)
{
    const CutCase& c = GetParam();
    std::vector<LasPoint> points;
    // With the default scale of 0.01 and offsets 1000 and 2000, the third record holds X 300 and Y
    // 20 and must come out as 1003.0 and 2000.2. Each index has its own x, so a shifted record
    // shows.
    for (size_t i = 0; i < c.records; ++i)
        points.push_back({(int32_t)(100 * (i + 1)), (int32_t)(10 * i), (int32_t)i, 0, 0, 0, 0});
    LasShape s;
    s.format = c.format;
    s.recordLength = c.recordLength;
    // Set apart from the number of records written, so that a header can announce 10 while 3 are
    // there.
    s.legacyCount = c.count;
    s.cut = c.cut;
    std::string p = dir.Path("cut.las");
    WriteAll(p, MakeLas(s, points));
    Import(p);
    // Refusal leaves no layer. The reason must be in the first box; further boxes are allowed, so
    // neither the exact number nor the last text is checked.
    if (c.missing < 0) {
        EXPECT_EQ(data.pointLayers.GetSize(), 0) << c.name;
        ASSERT_GE(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(Texts()[0], "点レコード数とファイルの大きさが合わない為入力できません") << c.name;
        return;
    }
    ASSERT_NE(Layer(), nullptr) << c.name << ": " << LastText();
    ASSERT_EQ(Layer()->Count(), c.loaded) << c.name;
    for (long i = 0; i < c.loaded; ++i) {
        EXPECT_DOUBLE_EQ(Layer()->P_array[i].x, 1000.0 + (i + 1) * 1.0) << c.name << " " << i;
        EXPECT_DOUBLE_EQ(Layer()->P_array[i].y, 2000.0 + i * 0.1) << c.name << " " << i;
    }
    // Nothing that the reader uses was lost, so the import has to stay silent although the file is
    // short.
    if (c.missing == 0) {
        EXPECT_EQ(boxes.Count(), 0u) << c.name << ": " << LastText();
        return;
    }
    ASSERT_EQ(boxes.Count(), 1u) << c.name;
    char want[256];
    // The message ends with the full path of the file, which differs from run to run, so the
    // expected text is put together here.
    snprintf(want, sizeof want, "点群ファイルの終わりが欠けています。\n\n完全な点レコード %ld 点を入力しました。\n"
                                "不足している点レコード : %ld 点\n\n%s", c.loaded, c.missing, p.c_str());
    EXPECT_EQ(LastText(), want) << c.name;
    EXPECT_EQ(boxes.Boxes().back().caption, "警告") << c.name;
}

// A record of format 3 uses 34 bytes, so cutting 5 of 102 leaves two whole records and 29 bytes of
// the third. In records of 40 bytes the last 6 are unused: a cut of 4 leaves 36 bytes of the last
// record and it still loads, a cut of 7 leaves 33 and it counts as missing. In the last row 25 of
// the 26 bytes of format 2 remain, so nothing can be loaded.
INSTANTIATE_TEST_SUITE_P(
    Rules, CutLas,
    ::testing::Values(CutCase{"last record a few bytes short", 3, 0, 3, 3, 5, 2, 1},
                      CutCase{"last record only one byte there", 1, 0, 4, 4, 27, 3, 1},
                      CutCase{"header counts more than the file holds", 0, 0, 10, 3, 0, 3, 7},
                      CutCase{"unused tail of a longer record cut", 3, 40, 3, 3, 4, 3, 0},
                      CutCase{"used part of a longer record cut", 3, 40, 3, 3, 7, 2, 1},
                      CutCase{"no complete record", 2, 0, 2, 1, 1, 0, -1}));

// ---- column counts of PTS and text files ---------------------------------------------------

struct ColumnCase {
    const char* name;
    const char* file;    // the extension chooses the kind
    std::string text;
    const char* format;  // typed into the dialog; null: as the dialog proposes
    long points;
    double x, y, z;      // of the first point
    short intensity;     // of the first point, on the program's scale (0 without intensity)
    Rgb colour;          // file colour of the first point (black without colours)
    const char* box;     // start of the one box expected, or null
};

class ColumnCount : public ImportRulesTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnCount, DecidesIntensityAndColour)
{
    const ColumnCase& c = GetParam();
    std::string p = dir.Path(c.file);
    WriteAll(p, c.text);
    Import(p, c.format);
    ASSERT_NE(Layer(), nullptr) << c.name << ": " << LastText();
    // Only the first point is compared value by value; the count stands for the others.
    ASSERT_EQ(Layer()->Count(), c.points) << c.name;
    EXPECT_DOUBLE_EQ(Layer()->P_array[0].x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(Layer()->P_array[0].y, c.y) << c.name;
    EXPECT_DOUBLE_EQ(Layer()->P_array[0].z, c.z) << c.name;
    EXPECT_EQ(Layer()->intensities[0], c.intensity) << c.name;
    EXPECT_EQ(Layer()->fileColours[0].r, c.colour.r) << c.name;
    EXPECT_EQ(Layer()->fileColours[0].g, c.colour.g) << c.name;
    EXPECT_EQ(Layer()->fileColours[0].b, c.colour.b) << c.name;
    // A null box demands silence, so a column count that the reader accepts must not raise even a
    // warning.
    if (!c.box) {
        EXPECT_EQ(boxes.Count(), 0u) << c.name << ": " << LastText();
        return;
    }
    ASSERT_EQ(boxes.Count(), 1u) << c.name;
    // Searching backwards from position 0 can match only at the start, so the record that the
    // message goes on to name is left open.
    EXPECT_EQ(LastText().rfind(c.box, 0), 0u) << c.name << ": " << LastText();
}

// Ends just before the record number, so it serves as a prefix and can also be completed by a
// test.
const char kBadColour[] = "色の値が正しくありません（0から255までの数値ではありません）。\nこの点は赤色で登録します。\n\n行番号: ";

// The number of values in a record decides what they mean. Four are a position and an intensity,
// six a position and a colour: 1,2,3,7,8,9 under X,Y,Z,I,R,G,B gives intensity 0 and colour 7, 8,
// 9. An own layout drops the columns that the data lacks, so p,1,2,3,9 under N,X,Y,Z,I,R,G,B keeps
// intensity 9 and stays black. A PTS count line may come again further down and is not a point. A
// colour of 300 or x turns the point red but keeps it.
const ColumnCase kColumns[] = {
    {"PTS X Y Z", "a.pts", "2\n1.5 2.5 3.5\n4 5 6\n", nullptr, 2, 1.5, 2.5, 3.5, 0, {0, 0, 0}, nullptr},
    {"PTS X Y Z I", "b.pts", "2\n1 2 3 -100\n4 5 6 7\n", nullptr, 2, 1, 2, 3, -100, {0, 0, 0}, nullptr},
    {"PTS X Y Z R G B", "c.pts", "1\n1 2 3 10 20 30\n", nullptr, 1, 1, 2, 3, 0, {10, 20, 30}, nullptr},
    {"PTS X Y Z I R G B", "d.pts", "1\n1 2 3 -5 10 20 30\n", nullptr, 1, 1, 2, 3, -5, {10, 20, 30}, nullptr},
    {"PTS of two scans", "e.pts", "1\n1 2 3 10 20 30\n1\n4 5 6 1 2 3\n", nullptr, 2, 1, 2, 3, 0, {10, 20, 30}, nullptr},
    {"text of three columns under the full format", "f.txt", "1,2,3\n4,5,6\n", "X,Y,Z,I,R,G,B", 2, 1, 2, 3, 0,
     {0, 0, 0}, nullptr},
    {"text of four columns", "g.txt", "1,2,3,9\n4,5,6,1\n", nullptr, 2, 1, 2, 3, 9, {0, 0, 0}, nullptr},
    {"text of six columns under the full format", "h.csv", "1,2,3,7,8,9\n", "X,Y,Z,I,R,G,B", 1, 1, 2, 3, 0,
     {7, 8, 9}, nullptr},
    {"own layout without its colour columns", "i.txt", "p,1,2,3,9\n", "N,X,Y,Z,I,R,G,B", 1, 1, 2, 3, 9, {0, 0, 0},
     nullptr},
    {"own layout without its intensity column", "j.txt", "4,5,6\n", "Z,Y,X,F", 1, 6, 5, 4, 0, {0, 0, 0}, nullptr},
    {"bad colour of a file with colours", "k.txt", "1,2,3,300,0,0\n4,5,6,1,2,3\n", nullptr, 2, 1, 2, 3, 0,
     {255, 0, 0}, kBadColour},
    {"bad colour of a PTS file", "l.pts", "2\n1 2 3 0 10 20 x\n4 5 6 0 1 2 3\n", nullptr, 2, 1, 2, 3, 0,
     {255, 0, 0}, kBadColour},
};

INSTANTIATE_TEST_SUITE_P(Rules, ColumnCount, ::testing::ValuesIn(kColumns));

// Two of the three records have a bad colour, x in the second and 256 in the third. Both points
// turn red, but the box appears once, for the second.
TEST_F(ImportRulesTest, BadColourMessageNamesTheFirstRecordOnly)
{
    std::string p = dir.Path("c.txt");
    WriteAll(p, "1,2,3,0,0,0\n4,5,6,1,2,x\n7,8,9,256,0,0\n");
    Import(p);
    ASSERT_NE(Layer(), nullptr) << LastText();
    ASSERT_EQ(boxes.Count(), 1u);
    // Records are counted from 1, and the record follows as it stands in the file.
    EXPECT_EQ(LastText(), std::string(kBadColour) + "2\nデータ行: 4,5,6,1,2,x");
    EXPECT_EQ(boxes.Boxes()[0].caption, "入力データエラー");
    // The black of the first point is its real colour from the file, which must not be mistaken
    // for a bad one.
    const Rgb want[] = {{0, 0, 0}, {255, 0, 0}, {255, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Layer()->fileColours[i].r, want[i].r) << i;
        EXPECT_EQ(Layer()->fileColours[i].g, want[i].g) << i;
        EXPECT_EQ(Layer()->fileColours[i].b, want[i].b) << i;
    }
}

}  // namespace
