// LandXML surfaces: whole LandXML 1.2 files as they are written, registration order, names,
// palette colours, orientation by majority, missing points, damaged and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/landxml_reader.h"
#include "support/fake_msgbox.h"
#include "xml_fixture.h"

namespace {

// Records what the reader registers: the surface entries and per library object its calls.
class RecordingTarget : public LANDXML_TARGET {
public:
    // The calls string logs the library protocol in order, one letter per call: O for Open, P and
    // p around the points, T and t around the TIN. A complete registration therefore reads
    // "OPpTt". Single points and triangles add no letter; they land in points, colours and tins.
    struct Surface {
        std::string file, name;
        unsigned colour = 0;
        int recreated = 0;
        std::vector<DXYZ> points;
        std::vector<std::vector<unsigned char>> colours;
        std::vector<std::vector<int>> tins;
        std::string calls;
    };
    std::vector<Surface> surfaces;
    // Index of the surface that the library calls write to. It stays -1 until the first
    // RecreateLibrary, so Cur() and all calls that use it need a RecreateLibrary before them.
    int current = -1;
    // With the default -1 no registration matches, since the counter starts at 0 and only grows.
    int failTin = -1;  // registration (counted from 1) whose TIN the library refuses
    int registrations = 0;
    bool progressOpen = false;

    // One ground exists before each read. Appended surfaces therefore start at index 1, and a test
    // can tell from entry 0 whether the existing ground was touched.
    RecordingTarget() { surfaces.resize(1); surfaces[0].name = "現況"; }
    int AppendSurface() override
    {
        surfaces.emplace_back();
        return (int)surfaces.size() - 1;
    }
    // Entries behind the removed one move down by one, so an index obtained earlier from
    // AppendSurface no longer fits them.
    void RemoveSurface(int index) override { surfaces.erase(surfaces.begin() + index); }
    // Makes the entry the current one and empties its points, triangles, calls and colour. The
    // file, the name and the recreation count survive, so a test can see how often one entry was
    // filled.
    void RecreateLibrary(int index) override
    {
        current = index;
        ++registrations;
        Surface& s = surfaces[index];
        int n = s.recreated + 1;
        std::string f = s.file, nm = s.name;
        // The assignment wipes the entry through the reference, so the values to keep are copied
        // out before it. A colour set before this point is lost, while file and name are put back.
        s = Surface();
        s.recreated = n;
        s.file = f;
        s.name = nm;
    }
    void SetEntry(int index, const char* file, const char* name, unsigned colour) override
    {
        surfaces[index].file = file;
        surfaces[index].name = name;
        surfaces[index].colour = colour;
    }
    Surface& Cur() { return surfaces[current]; }
    void Open() override { Cur().calls += "O"; }
    void AddPointStart() override { Cur().calls += "P"; }
    // The three colour bytes are copied per point, so the recording does not depend on the
    // caller's array after the call.
    int AddPoint(double x, double y, double z, const unsigned char rgb[3]) override
    {
        Cur().points.push_back({x, y, z});
        Cur().colours.push_back({rgb[0], rgb[1], rgb[2]});
        return 0;
    }
    void AddPointEnd() override { Cur().calls += "p"; }
    void AddTinStart() override { Cur().calls += "T"; }
    void AddTin(int a, int b, int c) override { Cur().tins.push_back({a, b, c}); }
    void AddTinEnd() override { Cur().calls += "t"; }
    // A refusal is played by answering 0 for the chosen registration although the triangles were
    // recorded. Other registrations get the true count.
    int GetTinCount() override { return registrations == failTin ? 0 : (int)Cur().tins.size(); }
    void OpenProgress(const char*, long long) override { progressOpen = true; }
    void CloseProgress() override { progressOpen = false; }
};

// Ends inside the open LandXML element, so whoever uses it has to add the closing tag, as File()
// does. The first "UTF-8" in the text is the one in the declaration, which a later test relies on
// to swap the encoding.
const char kHead[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
 xsi:schemaLocation="http://www.landxml.org/schema/LandXML-1.2 http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd"
 date="2024-04-01" time="10:00:00" version="1.2" language="English" readOnly="false">
  <Units>
    <Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="HPA"/>
  </Units>
  <CoordinateSystem name="JGD2011 / 9" epsgCode="6677"/>
  <Project name="site"/>
  <Application name="designer" manufacturer="m" version="1">
    <Author createdBy="x" createdByEmail="" company=""/>
  </Application>
)";

// Surface with four points (northing easting elevation) and two counter-clockwise faces, an
// invisible one and a face naming a missing point.
std::string Surface(const std::string& name, const std::string& desc, double dz, const std::string& extraFaces = "")
{
    // Elevations are written with three decimals: with dz 5 point 1 gets 10 + 5, written as
    // "15.000". The dz thus tells surfaces apart by their heights while their plan positions are
    // equal.
    auto n = [](double v) { char b[64]; snprintf(b, sizeof b, "%.3f", v); return std::string(b); };
    std::string s = "    <Surface name=\"" + name + "\" desc=\"" + desc + "\">\n"
                    "      <SourceData/>\n"
                    "      <Definition surfType=\"TIN\" area2DSurf=\"2\" elevMax=\"1\" elevMin=\"0\">\n"
                    "        <Pnts>\n"
                    "          <P id=\"1\">100.0 200.0 " + n(10 + dz) + "</P>\n"
                    "          <P id=\"2\">100.0 201.0 " + n(11 + dz) + "</P>\n"
                    "          <P id=\"3\">101.0 201.0 " + n(12 + dz) + "</P>\n"
                    "          <P id=\"4\">101.0 200.0 " + n(13 + dz) + "</P>\n"
                    "        </Pnts>\n"
                    "        <Faces>\n"
                    "          <F>1 2 3</F>\n"
                    "          <F>1 3 4</F>\n"
                    "          <F i=\"1\">2 3 4</F>\n" + extraFaces +
                    "        </Faces>\n"
                    "      </Definition>\n"
                    "    </Surface>\n";
    return s;
}

std::string File(const std::string& surfaces) { return std::string(kHead) + "  <Surfaces>\n" + surfaces + "  </Surfaces>\n</LandXML>\n"; }

// One complete read of a file from a scratch directory. All of it happens in the constructor, so a
// target that needs settings before the read cannot be prepared through this struct.
struct Reading {
    XmlScratch dir;
    RecordingTarget target;
    LANDXML_READER* r = new LANDXML_READER;
    std::string path;
    int faces = 0;
    Reading(const std::string& bytes, int append)
    {
        path = dir.Write("surface.xml", bytes);
        LANDXML_InitReader(r, &target);
        faces = LANDXML_ReadFile(r, append, path.c_str());
    }
    ~Reading()
    {
        // The destructor body runs before the members are destroyed, so the target handed to
        // LANDXML_InitReader is still alive while the reader is freed.
        LANDXML_FreeReader(r);
        delete r;
    }
};

TEST(LandXml, RegistersTheFacesWithTheirOwnPoints)
{
    FakeMessageBoxes boxes;
    Reading f(File(Surface("g1", "", 0)), 1);
    // The surface lists three faces, but the one with i="1" is invisible and not counted.
    EXPECT_EQ(2, f.faces);
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_FALSE(f.target.progressOpen);
    ASSERT_EQ(2u, f.target.surfaces.size());
    const RecordingTarget::Surface& s = f.target.surfaces[1];
    EXPECT_EQ(f.path, s.file);
    EXPECT_EQ("g1", s.name);
    EXPECT_EQ("OPpTt", s.calls);
    // Corners are not shared between faces: two faces with three corners each give 6 points
    // although the file has 4. Face "1 3 4" fills indices 3 to 5, so points[5] is point 4 with
    // elevation 13.
    ASSERT_EQ(6u, s.points.size());
    // x = easting, y = northing.
    EXPECT_DOUBLE_EQ(200.0, s.points[0].x);
    EXPECT_DOUBLE_EQ(100.0, s.points[0].y);
    EXPECT_DOUBLE_EQ(10.0, s.points[0].z);
    EXPECT_DOUBLE_EQ(201.0, s.points[2].x);
    EXPECT_DOUBLE_EQ(101.0, s.points[2].y);
    EXPECT_DOUBLE_EQ(13.0, s.points[5].z);
    ASSERT_EQ(2u, s.tins.size());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), s.tins[0]);
    EXPECT_EQ((std::vector<int>{3, 4, 5}), s.tins[1]);
    // The first appended surface takes palette entry 1 for the entry and its points.
    EXPECT_EQ(0x4000B4FFu, s.colour);
    // The same colour as in the entry: 0x4000B4FF holds red 255 (FF) in its lowest byte, then
    // green 180 (B4) and blue 0. The top byte 40 has no counterpart in the point colour.
    EXPECT_EQ((std::vector<unsigned char>{255, 180, 0}), s.colours[0]);
    // The existing ground is untouched.
    EXPECT_EQ(0, f.target.surfaces[0].recreated);
}

TEST(LandXml, TwoSurfacesAppendedOrReplacingTheExistingGround)
{
    FakeMessageBoxes boxes;
    std::string file = File(Surface("a", "", 0) + Surface("b", "", 5));
    {
        Reading f(file, 1);
        EXPECT_EQ(4, f.faces);
        ASSERT_EQ(3u, f.target.surfaces.size());
        EXPECT_EQ("a", f.target.surfaces[1].name);
        EXPECT_EQ("b", f.target.surfaces[2].name);
        EXPECT_EQ(0x4000B4FFu, f.target.surfaces[1].colour);  // entry 1
        EXPECT_EQ(0x40B400FFu, f.target.surfaces[2].colour);  // entry 2
        EXPECT_EQ((std::vector<unsigned char>{255, 0, 180}), f.target.surfaces[2].colours[0]);
    }
    {
        // Without append both surfaces go into entry 0 one after the other, so the last one in the
        // file remains. Its first point has z 10 + 5 = 15.
        Reading f(file, 0);
        EXPECT_EQ(4, f.faces);
        ASSERT_EQ(1u, f.target.surfaces.size());
        EXPECT_EQ(2, f.target.surfaces[0].recreated);  // the second replaced the first
        EXPECT_EQ("b", f.target.surfaces[0].name);
        EXPECT_DOUBLE_EQ(15.0, f.target.surfaces[0].points[0].z);
        // When replacing, the entry and its points may differ in colour: the entry takes the
        // colour for index 0, the points the one for the surface's position in the file.
        EXPECT_EQ(0x40B4B4B4u, f.target.surfaces[0].colour);  // entry 0
        EXPECT_EQ((std::vector<unsigned char>{255, 180, 0}), f.target.surfaces[0].colours[0]);  // second surface: index 1
    }
}

TEST(LandXml, SurfaceNames)
{
    // The description comes first and is joined to the name by an underscore. If either is empty,
    // the other stands alone without the underscore.
    const struct { const char* name; const char* desc; const char* full; } cases[] = {
        {"n", "d", "d_n"}, {"n", "", "n"}, {"", "d", "d"}};
    for (const auto& c : cases) {
        Reading f(File(Surface(c.name, c.desc, 0)), 1);
        ASSERT_EQ(2u, f.target.surfaces.size());
        EXPECT_EQ(c.full, f.target.surfaces[1].name);
    }
}

TEST(LandXml, UnicodeNamesAreConverted)
{
    // The u8 literals put UTF-8 bytes into the file, matching its declaration. The expected name
    // is a plain literal, so the comparison is made in the encoding the test program uses for
    // plain strings.
    Reading f(File(Surface(u8"設計面", u8"計画", 0)), 1);
    ASSERT_EQ(2u, f.target.surfaces.size());
    EXPECT_EQ("計画_設計面", f.target.surfaces[1].name);
}

TEST(LandXml, ShiftJisNamesStayAsWritten)
{
    // Here the name is a plain literal and the declaration is changed to match, so the bytes must
    // come through unconverted. This needs plain literals to be compiled as Shift-JIS.
    std::string file = File(Surface("設計面", "", 0));
    file.replace(file.find("UTF-8"), 5, "Shift-JIS");
    Reading f(file, 1);
    ASSERT_EQ(2u, f.target.surfaces.size());
    EXPECT_EQ("設計面", f.target.surfaces[1].name);
}

// Builds a surface with Pnts and Faces directly below Surface, without a Definition element, which
// the reader accepts too.
std::string Faces(const std::vector<std::string>& faces)
{
    std::string pts = "<Pnts>"
                      "<P id=\"1\">0 0 0</P><P id=\"2\">0 1 0</P><P id=\"3\">1 1 0</P><P id=\"4\">1 0 0</P>"
                      "<P id=\"5\">0 1 0</P></Pnts><Faces>";
    for (const auto& f : faces) pts += "<F>" + f + "</F>";
    return File("<Surface name=\"s\">" + pts + "</Faces></Surface>");
}

// Points (northing, easting): 1 (0,0), 2 (e=1,n=0), 3 (1,1), 4 (e=0,n=1); 5 equals 2.
struct OrientCase {
    const char* name;
    std::vector<std::string> faces;
    std::vector<std::vector<int>> tins;
};

class LandXmlOrientation : public ::testing::TestWithParam<OrientCase> {};

TEST_P(LandXmlOrientation, MajorityRunsCounterClockwise)
{
    Reading f(Faces(GetParam().faces), 1);
    ASSERT_EQ(2u, f.target.surfaces.size());
    EXPECT_EQ(GetParam().tins, f.target.surfaces[1].tins);
    // Three points are expected for every listed face, also for one that yields no triangle.
    EXPECT_EQ(3 * GetParam().faces.size(), f.target.surfaces[1].points.size());
}

// The surface is turned as a whole, never face by face. With one face each way the tie counts as
// clockwise and both are swapped, even the counter-clockwise "1 2 3". With two against one nothing
// is swapped, and the clockwise "1 4 3" stays as it is. Face "2 5 3" has no area because points 2
// and 5 coincide: its points 3 to 5 are registered, but no triangle uses them.
const OrientCase kOrient[] = {
    {"AllCounterClockwise", {"1 2 3", "1 3 4"}, {{0, 1, 2}, {3, 4, 5}}},
    {"AllClockwise", {"1 3 2", "1 4 3"}, {{0, 2, 1}, {3, 5, 4}}},
    {"HalfClockwiseIsReversed", {"1 2 3", "1 4 3"}, {{0, 2, 1}, {3, 5, 4}}},
    {"TwoOfThree", {"1 2 3", "1 3 4", "1 4 3"}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
    {"DegenerateSkippedPointsKept", {"1 2 3", "2 5 3", "1 3 4"}, {{0, 1, 2}, {6, 7, 8}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LandXmlOrientation, ::testing::ValuesIn(kOrient),
                         [](const ::testing::TestParamInfo<OrientCase>& i) { return std::string(i.param.name); });

TEST(LandXml, MissingPointIsReportedAndOtherFacesKept)
{
    FakeMessageBoxes boxes;
    // Both extra faces name a point that does not exist, 99 and then 98. Only the first is
    // reported, and both are dropped.
    Reading f(File(Surface("s", "", 0, "          <F>1 2 99</F>\n          <F>1 98 2</F>\n")), 1);
    EXPECT_EQ(2, f.faces);
    ASSERT_EQ(1u, boxes.Count());  // one box per file
    EXPECT_EQ("LandXML入力エラー", boxes.Boxes()[0].caption);
    const std::string t = boxes.Boxes()[0].text;
    EXPECT_EQ(0u, t.find("面の構成点番号が存在しません。\n点番号：99\n\n行："));
    // The message quotes the line of the file with its indentation.
    EXPECT_NE(std::string::npos, t.find("[           <F>1 2 99</F> ]"));
    EXPECT_EQ(2u, f.target.surfaces[1].tins.size());
}

TEST(LandXml, PointWithoutThreeNumbersIsLeftOut)
{
    FakeMessageBoxes boxes;
    std::string file = File("<Surface name=\"s\"><Pnts><P id=\"1\">0 0 0</P><P id=\"2\">0 1</P><P id=\"3\">1 1 0</P>"
                            "<P id=\"4\">1 0 0</P><P id=\"5\">1 x 0</P></Pnts>"
                            "<Faces><F>1 2 3</F><F>1 3 4</F><F>1 3 5</F></Faces></Surface>");
    Reading f(file, 1);
    EXPECT_EQ(1, f.faces);
    // Points 2 and 5 are both bad and two faces use them, yet there is one box for the points and
    // one for the faces, each naming the first case found.
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_EQ(0u, boxes.Boxes()[0].text.find("点の座標が正しくありません。\n点番号：2"));
    EXPECT_EQ(0u, boxes.Boxes()[1].text.find("面の構成点番号が存在しません。\n点番号：2"));
}

TEST(LandXml, ACoordinateThatIsNoFiniteNumberLeavesItsPointOutWithItsLine)
{
    // Every form a damaged or foreign file puts where a number belongs.
    const char* const kBad[] = {"-", "+", ".", "1e400", "-1e999", "nan", "-inf", "１２", "1.5m", "1e", "2e3x", "0x10"};
    // The list covers signs and dots without digits, values beyond the range of a double, nan and
    // infinity, full-width digits, trailing characters, incomplete exponents and hexadecimal. A
    // number counts only if the whole token is a finite decimal.
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        // Created anew in each round so that the box count starts at 0 for every bad value.
        FakeMessageBoxes boxes;
        const std::string line = std::string("<P id=\"2\">100.0 ") + bad + " 11.0</P>";
        // The line breaks put the bad point on a line of its own, so the message can be searched
        // for exactly that text.
        std::string file = File("<Surface name=\"s\"><Pnts><P id=\"1\">0 0 0</P>\n" + line +
                                "\n<P id=\"3\">1 1 0</P><P id=\"4\">1 0 0</P></Pnts>"
                                "<Faces><F>1 2 3</F><F>1 3 4</F></Faces></Surface>");
        Reading f(file, 1);
        EXPECT_EQ(1, f.faces) << "only the face of good points";
        // The first box is for point 2, the second for face "1 2 3", which now names a point that
        // was left out.
        ASSERT_EQ(2u, boxes.Count());
        const std::string t = boxes.Boxes()[0].text;
        EXPECT_EQ(0u, t.find("点の座標が正しくありません。\n点番号：2\n\n行：")) << t;
        EXPECT_NE(std::string::npos, t.find(line)) << t;
        ASSERT_EQ(2u, f.target.surfaces.size());
        for (const DXYZ& p : f.target.surfaces[1].points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // The bad token stands in the easting, so a point read as 0 instead of being dropped
            // would show up as x 0 with y 100.
            EXPECT_FALSE(p.x == 0.0 && p.y == 100.0) << "the bad point is not registered at 0";
        }
    }
}

TEST(LandXml, SurfaceWithoutFacesLeavesTheEntries)
{
    FakeMessageBoxes boxes;
    for (int append = 0; append <= 1; ++append) {
        Reading f(File("<Surface name=\"e\"><Pnts><P id=\"1\">0 0 0</P></Pnts><Faces/></Surface>" + Surface("s", "", 0)),
                  append);
        EXPECT_EQ(2, f.faces);
        // The surface without faces gets no entry: appending gives the existing ground plus "s",
        // replacing gives "s" alone.
        ASSERT_EQ(append ? 2u : 1u, f.target.surfaces.size());
        EXPECT_EQ(append ? "s" : "s", f.target.surfaces.back().name);
    }
}

TEST(LandXml, LibraryRefusalIsReportedAndTheEntryRemoved)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    RecordingTarget target;
    // Has to be set before the read, which is why this test sets up the reader by hand instead of
    // using Reading.
    target.failTin = 1;
    LANDXML_READER r;
    LANDXML_InitReader(&r, &target);
    std::string p = dir.Write("s.xml", File(Surface("a", "", 0) + Surface("b", "", 1)));
    EXPECT_EQ(2, LANDXML_ReadFile(&r, 1, p.c_str()));
    // Entry "a" was appended and removed again, so "b" follows the existing ground directly at
    // index 1. Only the two faces of "b" are in the returned count.
    ASSERT_EQ(2u, target.surfaces.size());
    EXPECT_EQ("b", target.surfaces[1].name);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("a"));
    LANDXML_FreeReader(&r);
}

TEST(LandXml, UnopenableFileGivesZeroWithoutMessage)
{
    FakeMessageBoxes boxes;
    RecordingTarget target;
    LANDXML_READER r;
    LANDXML_InitReader(&r, &target);
    // A file that cannot be opened is silent, unlike one that opens but is damaged. The path must
    // not exist on the machine that runs the test.
    EXPECT_EQ(0, LANDXML_ReadFile(&r, 1, "Z:\\no\\such\\file.xml"));
    EXPECT_EQ(0u, boxes.Count());
    LANDXML_FreeReader(&r);
}

// Files that must change nothing: a message, 0 faces, no entry, no library call.
struct BadFileCase {
    const char* name;
    std::string bytes;
    const char* message;
};

class LandXmlBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(LandXmlBadFile, ReportsAndRegistersNothing)
{
    FakeMessageBoxes boxes;
    // Append 0 is the mode that would overwrite entry 0. An unchanged name and a recreation count
    // of 0 thus show that the existing ground outlives a failed read.
    Reading f(GetParam().bytes, 0);
    EXPECT_EQ(0, f.faces);
    ASSERT_EQ(1u, f.target.surfaces.size());
    EXPECT_EQ(0, f.target.surfaces[0].recreated);
    EXPECT_EQ("現況", f.target.surfaces[0].name);
    EXPECT_FALSE(f.target.progressOpen);
    ASSERT_GE(boxes.Count(), 1u);
    // The last box is the one compared, as the count check allows others before it.
    const BoxRecord b = boxes.Boxes().back();
    EXPECT_EQ("LandXML入力エラー", b.caption);
    EXPECT_EQ(0u, b.text.find(GetParam().message)) << b.text;
    EXPECT_NE(std::string::npos, b.text.find("\n\n行："));
    // Only these two flags are compared, so further bits in the box type do not matter.
    EXPECT_EQ((UINT)(MB_ICONHAND | MB_TASKMODAL), b.type & (MB_ICONHAND | MB_TASKMODAL));
}

std::string Big(const std::string& head, size_t n, char c, const std::string& tail) { return head + std::string(n, c) + tail; }

// The cases built with substr cut the generated file at a fixed byte count, which must fall before
// the closing LandXML tag. Shortening kHead or Surface() can move the end of the file in front of
// the 1200 of "Cut", and the case would then hold a whole file. The two huge cases use an
// attribute of 3 MiB and an element text of 20 MiB, both beyond what the reader accepts.
const BadFileCase kBad[] = {
    {"RoadGmRoot", "<?xml version=\"1.0\"?>\n<RoadGmxml>\n</RoadGmxml>\n", "LandXMLタグが存在しません。"},
    {"NoDeclarationCut", "<LandXML><Surfaces><Surface name='a'><Definition><Pnts><P id='1'>1 2 3</P>", "XMLファイルが途中で終わっています。"},
    {"NoDeclarationNoRoot", "\xEF\xBB\xBFname,x,y,z\r\n", "LandXMLタグが存在しません。"},
    {"UnreadableEncoding", std::string("<?xml version='1.0' encoding='ISO-2022-JP'?>\n") + File(Surface("a", "", 0)).substr(40),
     "encoding 指定[ ISO-2022-JP ]の文字コードには対応していません。"},
    {"EndTagFirst", "<?xml version=\"1.0\"?><a></LandXML><LandXML>", "LandXMLタグが存在しません。"},
    {"Cut", File(Surface("a", "", 0)).substr(0, 1200), "XMLファイルが途中で終わっています。"},
    {"CutInsideTag", File(Surface("a", "", 0)).substr(0, 1000) + "<P id=\"", "XMLファイルが途中で終わっています。"},
    {"HugeAttribute", File(Big("<Surface name=\"", 3 << 20, 'n', "\">") + "</Surface>"), "XMLの属性値が長すぎます。"},
    {"HugeText", File(Big("<Surface name=\"s\"><Pnts><P id=\"1\">", 20 << 20, '1', "</P></Pnts></Surface>")),
     "XMLの要素の文字列が長すぎます。"},
    {"UnterminatedComment", File(Surface("a", "", 0)).substr(0, 1000) + "<!-- ", "XMLファイルが途中で終わっています。"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LandXmlBadFile, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadFileCase>& i) { return std::string(i.param.name); });

TEST(LandXml, CommentsDoctypeAndEntitiesDoNotRepeatElements)
{
    FakeMessageBoxes boxes;
    std::string s = Surface("a", "", 0);
    // The comments go directly behind the Pnts start tag and behind a complete face; 6 and 12 are
    // the lengths of the searched texts. A reader that handled the preceding element again after a
    // comment would give more than 2 faces and 6 points.
    s.insert(s.find("<Pnts>") + 6, "<!-- a comment -->");
    s.insert(s.find("<F>1 2 3</F>") + 12, "<!-- x -->");
    std::string file = File(s);
    // The DOCTYPE has to stand between the declaration and the root element. Its entities are
    // declared but not used in the document.
    file.insert(file.find("<LandXML"), "<!DOCTYPE LandXML [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>\n");
    Reading f(file, 1);
    EXPECT_EQ(2, f.faces);
    EXPECT_EQ(0u, boxes.Count());
    ASSERT_EQ(2u, f.target.surfaces.size());
    EXPECT_EQ(6u, f.target.surfaces[1].points.size());
}

TEST(LandXml, DeepNestingIsReadPast)
{
    FakeMessageBoxes boxes;
    std::string deep;
    // The nested elements are unknown to the surfaces and stand before them. A reader that called
    // itself once per level would need 50000 nested calls here, so the depth must not cost stack.
    for (int i = 0; i < 50000; ++i) deep += "<Feature>";
    for (int i = 0; i < 50000; ++i) deep += "</Feature>";
    Reading f(std::string(kHead) + deep + "\n  <Surfaces>\n" + Surface("a", "", 0) + "  </Surfaces>\n</LandXML>\n", 1);
    EXPECT_EQ(2, f.faces);
    EXPECT_EQ(0u, boxes.Count());
}

}  // namespace
