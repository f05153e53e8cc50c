// LandXML surfaces registered into the data object and the 3D library, also through a restore.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "data/ctrl_load.h"
#include "data/landxml_register.h"
#include "data/point_layer.h"
#include "data/save_file.h"
#include "support/fake_msgbox.h"
#include "support/landxml_files.h"
#include "survey3d/kep_lib.h"
#include "xml_fixture.h"

namespace {

// Heights 10 to 13 at the corners of a 10 m square (northing first, as LandXML lists them).
const std::string kSurface = LandXmlSurface("design", {{1000, 2000, 10}, {1000, 2010, 11}, {1010, 2010, 12}, {1010, 2000, 13}},
                                            {{1, 2, 3}, {1, 3, 4}});

TEST(LandXmlData, RegistersSurfacesWithTheirLibraryObjects)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string file = dir.Write("s.xml", kSurface);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    // The result is the number of faces, here 2. A new data object already has entry 0, for the
    // existing ground, so with 1 as second argument the surface is appended at index 1. The entry
    // and its library object sit at the same index in two arrays, which must grow together.
    EXPECT_EQ(2, LANDXML_ReadIntoData(d.get(), 1, file.c_str()));
    ASSERT_EQ(2, d->tinEntries.GetSize());
    ASSERT_EQ(2, d->surfaceObjects.GetSize());
    EXPECT_STREQ("design", d->tinEntries[1].name);
    EXPECT_STREQ(file.c_str(), d->tinEntries[1].file);
    EXPECT_EQ(0x4000B4FFu, d->tinEntries[1].style.surfaceColour);
    ASSERT_NE(nullptr, d->surfaceObjects[1].object);
    EXPECT_EQ(2, d->surfaceObjects[1].object->KEP_GetTinCount());
    EXPECT_EQ(1, d->surfaceObjects[1].value);
    double x0, y0, z0, x1, y1, z1, ox, oy, oz;
    // The library keeps coordinates relative to an origin, so range and origin must be added to
    // get back to survey values. LandXML lists the northing first: 1000 2000 has to end as x 2000
    // and y 1000.
    d->surfaceObjects[1].object->KEP_GetDataRange(&x0, &y0, &z0, &x1, &y1, &z1);
    d->surfaceObjects[1].object->KEP_GetOrigin(&ox, &oy, &oz);
    EXPECT_NEAR(2000.0, x0 + ox, 1e-6);  // easting
    EXPECT_NEAR(1010.0, y1 + oy, 1e-6);  // northing
    EXPECT_EQ(0u, boxes.Count());

    // Replacing: into the existing-ground entry.
    EXPECT_EQ(2, LANDXML_ReadIntoData(d.get(), 0, file.c_str()));
    // Still two entries: replacing fills index 0 and leaves the appended surface alone.
    ASSERT_EQ(2, d->tinEntries.GetSize());
    EXPECT_STREQ("design", d->tinEntries[0].name);
    ASSERT_NE(nullptr, d->surfaceObjects[0].object);
    EXPECT_EQ(2, d->surfaceObjects[0].object->KEP_GetTinCount());
}

TEST(LandXmlData, DamagedFileLeavesTheSurfaces)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string good = dir.Write("s.xml", kSurface);
    // The first 400 characters end before the document is closed, which gives a file that starts
    // well and then stops.
    std::string cut = dir.Write("cut.xml", std::string(kSurface).substr(0, 400));
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(2, LANDXML_ReadIntoData(d.get(), 0, good.c_str()));
    // The address is kept because an equal face count could also come from an object that was
    // thrown away and built again; the same pointer shows that it was left alone.
    KEP_LIB_SUB_CLASS* before = d->surfaceObjects[0].object;
    EXPECT_EQ(0, LANDXML_ReadIntoData(d.get(), 0, cut.c_str()));
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_NE(std::string::npos, boxes.Boxes().back().text.find("XMLファイルが途中で終わっています。"));
    EXPECT_EQ(before, d->surfaceObjects[0].object);
    EXPECT_EQ(2, d->surfaceObjects[0].object->KEP_GetTinCount());
    EXPECT_STREQ(good.c_str(), d->tinEntries[0].file);
}

TEST(LandXmlData, RestoreReadsTheSurfacesAgain)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    // The restore reads the surface from its XML file again, so that file lies in the site's tin
    // folder beside the data folder and must still exist when the saved data is read.
    std::string site = dir.MakeFolders("w\\site");
    dir.MakeFolders("w\\site\\data");
    dir.MakeFolders("w\\site\\tin");
    std::string file = site + "\\tin\\s.xml";
    XmlScratch::WriteFileBytes(file, kSurface);
    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(2, LANDXML_ReadIntoData(a.get(), 1, file.c_str()));
    // The XML still says "design". Finding "renamed" after the restore shows that the saved name
    // wins over the name read again from the file.
    a->tinEntries[1].name = "renamed";
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(a.get(), path.c_str()));
    std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, SAVE_ReadFile(b.get(), path.c_str()));
    ASSERT_EQ(2, b->tinEntries.GetSize());
    ASSERT_EQ(2, b->surfaceObjects.GetSize());
    EXPECT_STREQ("renamed", b->tinEntries[1].name);
    ASSERT_NE(nullptr, b->surfaceObjects[1].object);
    EXPECT_EQ(2, b->surfaceObjects[1].object->KEP_GetTinCount());
    // The second save goes to the same path, so the bytes of the first are taken beforehand. Equal
    // bytes mean that the restore lost and changed nothing that the save file holds.
    std::string first = XmlScratch::ReadFileBytes(path);
    ASSERT_EQ(0, SAVE_WriteFile(b.get(), path.c_str()));
    EXPECT_EQ(first, XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(0u, boxes.Count());
}

// ---- files as other programs write them ---------------------------------------------------

// A LandXML file of one surface with the given declaration, units and name: the points
// (northing, easting) (1000, 2000), (1000, 2010), (1010, 2010), (1010, 2000) in the file's unit.
std::string SurfaceFile(const std::string& declaration, const std::string& units, const std::string& name,
                        bool faces = true)
{
    // The corners span 10 units each way and their heights run from 10 to 13, so every side of the
    // range has its own value. Without faces the points remain but no triangle uses them.
    return "<?xml " + declaration + "?>\n<LandXML version=\"1.2\">\n" + units +
           "\n<Surfaces>\n<Surface name=\"" + name + "\">\n<Definition surfType=\"TIN\">\n<Pnts>\n"
           "<P id=\"1\">1000.0 2000.0 10.0</P>\n<P id=\"2\">1000.0 2010.0 11.0</P>\n"
           "<P id=\"3\">1010.0 2010.0 12.0</P>\n<P id=\"4\">1010.0 2000.0 13.0</P>\n</Pnts>\n" +
           (faces ? "<Faces>\n<F>1 2 3</F>\n<F>1 3 4</F>\n</Faces>\n" : "") +
           "</Definition>\n</Surface>\n</Surfaces>\n</LandXML>\n";
}

const char kUtf8[] = "version=\"1.0\" encoding=\"UTF-8\"";
const char kMetres[] = "<Units><Metric linearUnit=\"meter\"/></Units>";
const char kFeet[] = "<Units><Imperial linearUnit=\"foot\" areaUnit=\"squareFoot\"/></Units>";

// Every double quote of the file written as a single quote, as some writers do.
std::string SingleQuoted(std::string text)
{
    // Swapping every quote keeps the XML well formed only as long as no value contains an
    // apostrophe, which holds for the texts built here.
    for (char& c : text)
        if (c == '"')
            c = '\'';
    return text;
}

// The file with its "Units" after the surfaces, just before the end of the root.
std::string UnitsLast(const std::string& declaration, const std::string& units, const std::string& name)
{
    // The text is first built with no units at all and gets them before the closing root tag. A
    // reader then meets all coordinates before it knows their unit, so it cannot scale them by
    // what it has seen so far.
    std::string text = SurfaceFile(declaration, "", name);
    text.insert(text.find("</LandXML>"), units + "\n");
    return text;
}

// The file without its declaration line.
std::string WithoutDeclaration(const std::string& text) { return text.substr(text.find('\n') + 1); }

// UTF-8 text as UTF-16 with its byte-order mark, little- or big-endian.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    // The first call has no output buffer and returns the length needed, the second fills it. The
    // byte count is passed explicitly, so no terminator is counted and the wide string has the
    // exact size.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    // A wchar_t is one 16-bit unit on Windows, so characters stored as two units pass through as
    // they are. The sign '<' is written as 3C 00 in little-endian order and as 00 3C in big-endian
    // order.
    for (wchar_t c : w) {
        char lo = (char)(c & 0xFF), hi = (char)((c >> 8) & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A whole file as text and what it must register as. The expected coordinates are the file's
// numbers multiplied by metresPerUnit.
struct RealSurfaceCase {
    const char* name;
    std::string text;
    const char* surfaceName;  // as registered (Shift-JIS); null when no surface is registered
    double metresPerUnit;
};

class LandXmlRealFiles : public ::testing::TestWithParam<RealSurfaceCase> {};

TEST_P(LandXmlRealFiles, RegisterTheirSurfacesInMetresWithTheirNames)
{
    const RealSurfaceCase& c = GetParam();
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string file = dir.Write("s.xml", c.text);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    int faces = LANDXML_ReadIntoData(d.get(), 1, file.c_str());
    // Rows without a name expect no surface: no faces, one box, and still just the entry a new
    // data object starts with. The early return is needed because index 1, read further down, does
    // not exist then.
    if (!c.surfaceName) {
        EXPECT_EQ(0, faces) << c.name;
        EXPECT_EQ(1, d->tinEntries.GetSize()) << c.name;
        ASSERT_EQ(1u, boxes.Count()) << c.name;
        EXPECT_EQ("TIN情報がありませんでした", boxes.Boxes()[0].text) << c.name;
        EXPECT_EQ("LandXML入力エラー", boxes.Boxes()[0].caption) << c.name;
        return;
    }
    ASSERT_EQ(2, faces) << c.name;
    EXPECT_EQ(0u, boxes.Count()) << c.name << ": " << (boxes.Count() ? boxes.Boxes()[0].text : "");
    ASSERT_EQ(2, d->tinEntries.GetSize()) << c.name;
    EXPECT_STREQ(c.surfaceName, d->tinEntries[1].name) << c.name;
    double x0, y0, z0, x1, y1, z1, ox, oy, oz;
    d->surfaceObjects[1].object->KEP_GetDataRange(&x0, &y0, &z0, &x1, &y1, &z1);
    d->surfaceObjects[1].object->KEP_GetOrigin(&ox, &oy, &oz);
    // All six sides are compared in metres. In feet the easting 2000 becomes 609.6 and 2010
    // becomes 612.648; heights are scaled by the same factor, so 10 becomes 3.048.
    const double f = c.metresPerUnit;
    EXPECT_NEAR(2000.0 * f, x0 + ox, 1e-6) << c.name << ": easting";
    EXPECT_NEAR(2010.0 * f, x1 + ox, 1e-6) << c.name;
    EXPECT_NEAR(1000.0 * f, y0 + oy, 1e-6) << c.name << ": northing";
    EXPECT_NEAR(1010.0 * f, y1 + oy, 1e-6) << c.name;
    EXPECT_NEAR(10.0 * f, z0 + oz, 1e-6) << c.name;
    EXPECT_NEAR(13.0 * f, z1 + oz, 1e-6) << c.name;
}

// Plain literals hold Shift-JIS and u8 literals UTF-8, so a file's name and the expected one can
// differ in bytes. The US survey foot puts 2000 at about 609.6012 m against 609.6 m for the plain
// foot, far beyond the tolerance of 1e-6. Without units, metres are assumed. A file that declares
// UTF-16 but is written in 8-bit text is read by its actual bytes, and UTF-16 is recognised
// without its mark. A surface that has points but no faces is not registered.
const RealSurfaceCase kRealSurfaces[] = {
    {"registered Shift_JIS name", SurfaceFile("version=\"1.0\" encoding=\"Shift_JIS\"", kMetres, "現況地盤"),
     "現況地盤", 1.0},
    {"lower-case name in single quotes", SurfaceFile("version='1.0' encoding='shift_jis'", kMetres, "計画面"),
     "計画面", 1.0},
    {"UTF-8", SurfaceFile(kUtf8, kMetres, u8"計画面"), "計画面", 1.0},
    {"ISO-8859-1", SurfaceFile("version=\"1.0\" encoding=\"iso-8859-1\"", kMetres, "\xA7 1"), "§ 1", 1.0},
    {"feet", SurfaceFile(kUtf8, "<Units><Imperial linearUnit=\"foot\" areaUnit=\"squareFoot\"/></Units>", "ft"),
     "ft", 0.3048},
    {"US survey feet", SurfaceFile(kUtf8, "<Units>\n<Imperial areaUnit=\"squareFoot\"\n linearUnit=\"USSurveyFoot\"/>\n</Units>", "us"),
     "us", 1200.0 / 3937.0},
    {"millimetres", SurfaceFile(kUtf8, "<Units><Metric linearUnit=\"millimeter\"/></Units>", "mm"), "mm", 0.001},
    {"no units", SurfaceFile(kUtf8, "", "plain"), "plain", 1.0},
    {"single quotes in feet", SingleQuoted(SurfaceFile(kUtf8, kFeet, u8"計画面")), "計画面", 0.3048},
    {"single-quoted feet after the surfaces", SingleQuoted(UnitsLast(kUtf8, kFeet, "late")), "late", 0.3048},
    {"millimetres after the surfaces", UnitsLast(kUtf8, "<Units><Metric linearUnit=\"millimeter\"/></Units>", "mm"), "mm", 0.001},
    {"no declaration", WithoutDeclaration(SurfaceFile(kUtf8, kFeet, u8"現況")), "現況", 0.3048},
    {"UTF-8 mark", "\xEF\xBB\xBF" + SurfaceFile(kUtf8, kMetres, u8"計画面"), "計画面", 1.0},
    {"UTF-8 mark without declaration", "\xEF\xBB\xBF" + WithoutDeclaration(SurfaceFile(kUtf8, kMetres, u8"面")), "面", 1.0},
    {"UTF-16 little-endian", Utf16(SurfaceFile("version=\"1.0\" encoding=\"UTF-16\"", kFeet, u8"計画面"), false), "計画面", 0.3048},
    {"UTF-16 big-endian without declaration", Utf16(WithoutDeclaration(SurfaceFile(kUtf8, kMetres, u8"現況地盤")), true), "現況地盤", 1.0},
    {"UTF-16 without its mark", Utf16(SurfaceFile("version=\"1.0\" encoding=\"UTF-16\"", kMetres, u8"計画面"), false).substr(2),
     "計画面", 1.0},
    {"declared UTF-16, written as UTF-8", SurfaceFile("version=\"1.0\" encoding=\"utf-16\"", kMetres, u8"計画面"), "計画面", 1.0},
    {"EUC-JP", SurfaceFile("version=\"1.0\" encoding=\"EUC-JP\"", kMetres, "\xB8\xBD\xB6\xB7\xC3\xCF\xC8\xD7"), "現況地盤", 1.0},
    {"no surface", std::string("<?xml ") + kUtf8 + "?>\n<LandXML>\n" + kMetres + "\n<CgPoints/>\n</LandXML>\n", nullptr, 1.0},
    {"empty surfaces", std::string("<?xml ") + kUtf8 + "?>\n<LandXML>\n<Surfaces/>\n</LandXML>\n", nullptr, 1.0},
    {"a surface without faces", SurfaceFile(kUtf8, kMetres, "pts", false), nullptr, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Rules, LandXmlRealFiles, ::testing::ValuesIn(kRealSurfaces));

// Damaged files of the shapes other programs write: each gets its message and leaves the
// registered surfaces as they were, appending or replacing.
struct DamagedCase {
    const char* name;
    std::string text;
    const char* message;  // the start of the message
};

class LandXmlDamagedFiles : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(LandXmlDamagedFiles, LeaveTheSurfacesAsTheyWere)
{
    const DamagedCase& c = GetParam();
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string good = dir.Write("s.xml", kSurface);
    std::string bad = dir.Write("bad.xml", c.text);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    // The same good file fills entry 0 and is then appended as entry 1, so replacing and appending
    // both have a surface they could damage.
    ASSERT_EQ(2, LANDXML_ReadIntoData(d.get(), 0, good.c_str()));
    ASSERT_EQ(2, LANDXML_ReadIntoData(d.get(), 1, good.c_str()));
    // A snapshot of one entry. The names are copied, so later changes in the data object cannot
    // alter it, while the object stays a bare pointer to be compared by address. A missing object
    // gives -1, which differs from an object without faces.
    struct Entry {
        std::string name, file;
        KEP_LIB_SUB_CLASS* object;
        int tins;
    };
    // Reads the data object anew at each call, so the same code takes the state before the damage
    // and after each attempt.
    auto state = [&] {
        std::vector<Entry> v;
        for (INT_PTR i = 0; i < d->tinEntries.GetSize(); ++i)
            v.push_back({(const char*)d->tinEntries[i].name, (const char*)d->tinEntries[i].file,
                         d->surfaceObjects[i].object, d->surfaceObjects[i].object ? d->surfaceObjects[i].object->KEP_GetTinCount() : -1});
        return v;
    };
    const std::vector<Entry> before = state();
    ASSERT_EQ(2u, before.size());
    ASSERT_EQ(d->tinEntries.GetSize(), d->surfaceObjects.GetSize());
    // 0 tries to replace entry 0 and 1 tries to append. Both run on the same data object, so the
    // second attempt also shows that the first left it usable.
    for (int append = 0; append < 2; ++append) {
        size_t shown = boxes.Count();
        EXPECT_EQ(0, LANDXML_ReadIntoData(d.get(), append, bad.c_str())) << c.name;
        // The boxes of both attempts pile up in one list, so the count taken just before is what
        // proves that this attempt added exactly one.
        ASSERT_EQ(shown + 1, boxes.Count()) << c.name;
        // Position 0 means that the message stands at the very start of the text.
        EXPECT_EQ(0u, boxes.Boxes().back().text.find(c.message)) << c.name << ": " << boxes.Boxes().back().text;
        EXPECT_EQ("LandXML入力エラー", boxes.Boxes().back().caption);
        const std::vector<Entry> after = state();
        ASSERT_EQ(before.size(), after.size()) << c.name;
        EXPECT_EQ(d->tinEntries.GetSize(), d->surfaceObjects.GetSize());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].name, after[i].name) << c.name;
            EXPECT_EQ(before[i].file, after[i].file) << c.name;
            EXPECT_EQ(before[i].object, after[i].object) << c.name;
            EXPECT_EQ(before[i].tins, after[i].tins) << c.name;
        }
    }
}

// The marker itself is cut away too. One that does not occur leaves the whole text, so a marker
// must match the file's quotes: "<P id='3'" is found only in the single-quoted text.
std::string CutAt(const std::string& text, const char* at) { return text.substr(0, text.find(at)); }

// An unclosed quote swallows everything up to the end of the file, so it gets the message for a
// file that stops midway. The UTF-16 row appends '<' and 'F' as four raw bytes, with an explicit
// length because the zero bytes would otherwise end the literal. A UTF-16 mark before 8-bit text
// joins its bytes in pairs, so no LandXML tag can be found. The last row's message repeats the
// encoding name from the declaration.
const DamagedCase kDamaged[] = {
    {"single-quoted file cut in its points", CutAt(SingleQuoted(SurfaceFile(kUtf8, kFeet, "q")), "<P id='3'"),
     "XMLファイルが途中で終わっています。"},
    {"single quote not closed", CutAt(SingleQuoted(SurfaceFile(kUtf8, kFeet, "q")), "<Surface ") +
                                     "<Surface name='open>\n<Pnts/>\n</Surface>\n</Surfaces>\n</LandXML>\n",
     "XMLファイルが途中で終わっています。"},
    {"cut before the late units", CutAt(UnitsLast(kUtf8, kFeet, "late"), "<Units>"), "XMLファイルが途中で終わっています。"},
    {"no declaration, cut", CutAt(WithoutDeclaration(SurfaceFile(kUtf8, kMetres, "n")), "</Faces>"),
     "XMLファイルが途中で終わっています。"},
    {"UTF-8 mark and no XML", "\xEF\xBB\xBF" "X,Y,Z\r\n1,2,3\r\n", "LandXMLタグが存在しません。"},
    {"UTF-16 cut in a tag", Utf16(CutAt(SurfaceFile(kUtf8, kMetres, u8"計画"), "<F>1 3"), false) + std::string("<\0F\0", 4),
     "XMLファイルが途中で終わっています。"},
    {"UTF-16 mark before 8-bit text", "\xFF\xFE" + SurfaceFile(kUtf8, kMetres, "w"), "LandXMLタグが存在しません。"},
    {"encoding that is not converted", SurfaceFile("version=\"1.0\" encoding=\"ISO-2022-JP\"", kMetres, "j"),
     "encoding 指定[ ISO-2022-JP ]の文字コードには対応していません。"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, LandXmlDamagedFiles, ::testing::ValuesIn(kDamaged));

// The points and the surface of one file lie on each other: x is the easting for both.
TEST(LandXmlRealFiles, CgPointsShareTheAxesOfTheSurface)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string text = SurfaceFile(kUtf8, kMetres, "s");
    // Point a repeats the surface's corner of lowest northing and easting, point b the opposite
    // one, so they can be compared with the two ends of the surface's range.
    text.insert(text.find("</LandXML>"), "<CgPoints>\n<CgPoint name=\"a\">1000.0 2000.0 10.0</CgPoint>\n"
                                         "<CgPoint name=\"b\">1010.0 2010.0 12.0</CgPoint>\n</CgPoints>\n");
    std::string file = dir.Write("both.xml", text);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(2, LANDXML_ReadIntoData(d.get(), 1, file.c_str()));
    double x0, y0, z0, x1, y1, z1, ox, oy, oz;
    d->surfaceObjects[1].object->KEP_GetDataRange(&x0, &y0, &z0, &x1, &y1, &z1);
    d->surfaceObjects[1].object->KEP_GetOrigin(&ox, &oy, &oz);

    // The points go through the ordinary point import into a layer of their own. Two separate
    // paths therefore read the same file, and they must agree on which number is the easting.
    POINT_LAYER_RECORD layer;
    IMPORT_REQUEST q;
    q.kind = IMP_KIND_XML;
    q.format = "X,Y,Z";
    q.filePath = file.c_str();
    ASSERT_EQ(2, IMP_RegisterRequest(&layer, &q));
    EXPECT_NEAR(x0 + ox, layer.P_array[0].x, 1e-6);
    EXPECT_NEAR(y0 + oy, layer.P_array[0].y, 1e-6);
    EXPECT_NEAR(x1 + ox, layer.P_array[1].x, 1e-6);
    EXPECT_NEAR(y1 + oy, layer.P_array[1].y, 1e-6);
    EXPECT_EQ(0u, boxes.Count());
}

}  // namespace

namespace {

TEST(ControlDataLoad, RestoredSectionsGetTheirGroupsFromTheFiles)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string site = dir.MakeFolders("w\\site");
    dir.MakeFolders("w\\site\\data");
    std::string ctrl = site + "\\c.xml";
    // The group's values are to come from this file: "SP" is what stationType 1 is read from, and
    // the one CRS element gives the one road reader.
    XmlScratch::WriteFileBytes(ctrl, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tsf:TSFormControlData>\n"
                                     "<tsf:StructureType type=\"t\" stationType=\"SP\"/>\n"
                                     "<rgm:CRSs><rgm:CRS CRSName=\"C\"/></rgm:CRSs>\n</tsf:TSFormControlData>\n");
    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, CTRL_LoadControlDataFile(a.get(), ctrl.c_str()));
    ASSERT_EQ(1, a->sectionGroups.GetSize());
    // After loading, the group and its road reader keep their data but no reader object, so
    // nothing remains tied to the file.
    EXPECT_EQ(nullptr, a->sectionGroups[0]->reader);
    ASSERT_EQ(1, a->sectionGroups[0]->roadGmReaders.GetSize());
    EXPECT_EQ(nullptr, a->sectionGroups[0]->roadGmReaders[0]->reader);
    // Loading made the group but not the list entry, so the test fills it by hand. Its file name
    // is what leads the restore back to the control data.
    a->sectionEntries.SetSize(1);
    a->sectionEntries[0].file = ctrl.c_str();
    a->sectionEntries[0].name = "s";
    a->sectionEntries[0].shown = 1;
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(a.get(), path.c_str()));

    std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, SAVE_ReadFile(b.get(), path.c_str()));
    ASSERT_EQ(1, b->sectionGroups.GetSize());
    ASSERT_EQ(1, b->sectionEntries.GetSize());
    // The station type is expected from reading the XML file again, while the entry's name "s"
    // comes from the save file, as the XML has no such name.
    EXPECT_EQ(1, b->sectionGroups[0]->stationType);
    EXPECT_STREQ("s", b->sectionEntries[0].name);
    EXPECT_STREQ(ctrl.c_str(), b->sectionEntries[0].file);
    EXPECT_EQ(0u, boxes.Count());

    // A file that is no longer control data: a message, and neither group nor entry.
    XmlScratch::WriteFileBytes(ctrl, "<?xml version=\"1.0\"?><Other/>");
    std::unique_ptr<REGISTERED_DATA_CLASS> c(new REGISTERED_DATA_CLASS);
    // The restore still returns 0: one unusable control file is reported and left out, and does
    // not make the whole save file fail.
    ASSERT_EQ(0, SAVE_ReadFile(c.get(), path.c_str()));
    // Group and entry must vanish together, since an entry without its group would leave the two
    // lists out of step.
    EXPECT_EQ(0, c->sectionGroups.GetSize());
    EXPECT_EQ(0, c->sectionEntries.GetSize());
    // The count runs from the start of the test and was 0 after the first restore, so this one box
    // belongs to the second.
    EXPECT_EQ(1u, boxes.Count());
}

}  // namespace

namespace {

// Damaged control data of the shapes other programs write: each gets its message, and the groups
// already registered stay as they were.
struct DamagedControlCase {
    const char* name;
    std::string text;
    const char* message;  // the start of the message
};

class ControlDataDamaged : public ::testing::TestWithParam<DamagedControlCase> {};

std::string ControlUtf16(const std::string& utf8)
{
    // As in Utf16 above, the length is measured first and then filled; here the result is
    // little-endian with its mark.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    std::string out("\xFF\xFE", 2);
    for (wchar_t c : w) {
        out += (char)(c & 0xFF);
        out += (char)((c >> 8) & 0xFF);
    }
    return out;
}

// Written with single quotes throughout, so the cut markers below have to use them too. The job
// name, the station type and the x of the control point are the values compared after the failed
// load.
const char kGoodControl[] = "<?xml version='1.0' encoding='UTF-8'?>\n<tsf:TSFormControlData>\n"
                            "<tsf:StructureType type='t' jobName='job' stationType='SP'/>\n"
                            "<tsf:ControlPoints><tsf:ControlPoint name='T1' x='1.5' y='2.5' E='3'/></tsf:ControlPoints>\n"
                            "</tsf:TSFormControlData>\n";

TEST_P(ControlDataDamaged, LeavesTheGroupsAsTheyWere)
{
    const DamagedControlCase& c = GetParam();
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string good = dir.Write("good.xml", kGoodControl);
    std::string bad = dir.Write("bad.xml", c.text);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, CTRL_LoadControlDataFile(d.get(), good.c_str()));
    ASSERT_EQ(0u, boxes.Count());
    // Kept as a pointer: the failed load must leave this very record in the list, not an equal one
    // built in its place.
    SECTION_GROUP_RECORD* before = d->sectionGroups[0];
    // Failure is -1 and success 0 here, unlike the LandXML surfaces, where the result is a number
    // of faces and failure is 0.
    EXPECT_EQ(-1, CTRL_LoadControlDataFile(d.get(), bad.c_str())) << c.name;
    ASSERT_EQ(1u, boxes.Count()) << c.name;
    EXPECT_EQ(0u, boxes.Boxes()[0].text.find(c.message)) << c.name << ": " << boxes.Boxes()[0].text;
    EXPECT_EQ("処理不能", boxes.Boxes()[0].caption);
    ASSERT_EQ(1, d->sectionGroups.GetSize()) << c.name;
    EXPECT_EQ(before, d->sectionGroups[0]);
    // An unchanged address is not enough, because a failing load could have written into the
    // record; its name, type and control point are therefore compared as well.
    EXPECT_STREQ("job", before->jobName);
    EXPECT_EQ(1, before->stationType);
    ASSERT_EQ(1, before->controlPoints.points.GetSize());
    EXPECT_DOUBLE_EQ(1.5, before->controlPoints.points[0].x);
}

// A marker that is not found returns the text uncut, and the row would then hold an undamaged
// file.
std::string Cut(const std::string& text, const char* at) { return text.substr(0, text.find(at)); }

// The first row stops inside the ControlPoint tag, between its x and y. In the second the open
// quote of jobName takes in the rest of the text, closing tags included. The UTF-16 row is cut
// between two tags and fails because the root is still open. Text that is no XML at all gets the
// message for an unsupported format, not the one for a file that stops midway.
const DamagedControlCase kDamagedControl[] = {
    {"single-quoted, cut in a tag", Cut(kGoodControl, "y='2.5'"), "XMLファイルが途中で終わっています。"},
    {"single quote not closed", "<tsf:TSFormControlData><tsf:StructureType jobName='x/></tsf:TSFormControlData>\n",
     "XMLファイルが途中で終わっています。"},
    {"UTF-16, cut", ControlUtf16(Cut(kGoodControl, "<tsf:ControlPoints>")), "XMLファイルが途中で終わっています。"},
    {"UTF-8 mark before text that is no XML", "\xEF\xBB\xBF" "name,x,y\r\n", "XMLファイルが処理対象外の書式です"},
    {"encoding that is not converted",
     "<?xml version='1.0' encoding='ISO-2022-JP'?>\n<tsf:TSFormControlData></tsf:TSFormControlData>\n",
     "encoding 指定[ ISO-2022-JP ]の文字コードには対応していません。"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ControlDataDamaged, ::testing::ValuesIn(kDamagedControl));

}  // namespace
