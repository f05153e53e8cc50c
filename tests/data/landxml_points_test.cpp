/*
 * Feeds small LandXML files to the point reader, first directly and then through the registration
 * into a layer. The direct tests share a helper that creates a reader, reads one file into an
 * array and frees the reader again. The files give the northing first, so x and y are expected
 * swapped against the text. The last test registers two points and then shows that a wrong
 * extension, a missing file and a file without points each leave them in place.
 */
#include "data/readers/landxml_points.h"
#include "reader_fixture.h"

namespace {
// The root element stays open here, so each use has to append the closing tag after its own body.
const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LandXML>\r\n";

// Every file gets a new reader, so units or a half-read point cannot carry over from one to the
// next. The points go into the caller's array and outlive the reader. The result is passed on as
// it is, including -1.
long ReadPoints(const std::string& path, CArray<DXYZ, const DXYZ&>* points)
{
    LANDXML_POINT_READER* r = new LANDXML_POINT_READER;
    long n = LANDXML_ReadCgPointFile(r, path.c_str(), points);
    LANDXML_FreeCgPointReader(r);
    return n;
}

struct CgCase {
    const char* name;
    std::string body;
    std::vector<DXYZ> points;  // the numbers as they stand in the file: northing, easting, elevation
};
class CgPointTest : public ReaderTest, public ::testing::WithParamInterface<CgCase> {};
}  // namespace

TEST_P(CgPointTest, ReadsThePointsOfTheLists)
{
    const CgCase& c = GetParam();
    std::string p = dir.Path("p.xml");
    WriteAll(p, std::string(kHead) + c.body + "</LandXML>\r\n");
    CArray<DXYZ, const DXYZ&> points;
    EXPECT_EQ(ReadPoints(p, &points), (long)c.points.size()) << c.name;
    // The returned count and the array are checked apart, since either could be wrong alone; this
    // one also guards the indexing below.
    ASSERT_EQ(points.GetSize(), (INT_PTR)c.points.size()) << c.name;
    for (size_t i = 0; i < c.points.size(); ++i) {
        // x is the easting and y the northing, as for surfaces.
        EXPECT_DOUBLE_EQ(points[i].x, c.points[i].y) << c.name << " " << i;
        EXPECT_DOUBLE_EQ(points[i].y, c.points[i].x) << c.name << " " << i;
        EXPECT_DOUBLE_EQ(points[i].z, c.points[i].z) << c.name << " " << i;
    }
}

// Three numbers make a point: 1 2 is dropped, and 1 2 3 4 loses its fourth. The unit holds for the
// whole file wherever it stands, so feet declared after the list still turn 10 into 3.048, and
// millimetres turn 2500 into 2.5. In the last case the test still appends the root's closing tag,
// but 4 5 has only two numbers and gives no point.
INSTANTIATE_TEST_SUITE_P(
    Readers, CgPointTest,
    ::testing::Values(
        CgCase{"one a line with attributes",
               "<CgPoints>\r\n<CgPoint name=\"1\" code=\"a\">100.5 200.25 3.0</CgPoint>\r\n"
               "<CgPoint name=\"2\">1 2 3</CgPoint>\r\n</CgPoints>\r\n",
               {{100.5, 200.25, 3.0}, {1, 2, 3}}},
        CgCase{"numbers over two lines", "<CgPoints>\r\n<CgPoint>10 20\r\n30</CgPoint>\r\n</CgPoints>\r\n", {{10, 20, 30}}},
        CgCase{"start tag alone", "<CgPoints>\r\n<CgPoint>\r\n\r\n4 5 6\r\n</CgPoint>\r\n</CgPoints>\r\n", {{4, 5, 6}}},
        CgCase{"two numbers dropped, four cut",
               "<CgPoints>\r\n<CgPoint>1 2</CgPoint>\r\n<CgPoint>1 2 3 4</CgPoint>\r\n</CgPoints>\r\n", {{1, 2, 3}}},
        CgCase{"two lists append", "<CgPoints>\r\n<CgPoint>1 1 1</CgPoint>\r\n</CgPoints>\r\n<CgPoints name=\"b\">\r\n"
               "<CgPoint>2 2 2</CgPoint>\r\n</CgPoints>\r\n", {{1, 1, 1}, {2, 2, 2}}},
        CgCase{"several points on one line",
               "<CgPoints><CgPoint>1 2 3</CgPoint><CgPoint>4 5 6</CgPoint><CgPoint>7 8 9</CgPoint></CgPoints>\r\n",
               {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        CgCase{"attributes over two lines", "<CgPoints>\r\n<CgPoint name=\"1\"\r\n  code=\"x\">7 8 9</CgPoint>\r\n</CgPoints>\r\n", {{7, 8, 9}}},
        CgCase{"self-closing point", "<CgPoints>\r\n<CgPoint name=\"x\"/>\r\n<CgPoint>1 2 3</CgPoint>\r\n</CgPoints>\r\n", {{1, 2, 3}}},
        CgCase{"millimetres become metres",
               "<Units>\r\n<Metric linearUnit=\"millimeter\" areaUnit=\"squareMeter\"/>\r\n</Units>\r\n"
               "<CgPoints>\r\n<CgPoint>1000 2500 -500</CgPoint>\r\n</CgPoints>\r\n", {{1, 2.5, -0.5}}},
        CgCase{"metres stay", "<Units><Metric linearUnit=\"meter\"/></Units>\r\n<CgPoints>\r\n<CgPoint>1 2 3</CgPoint>\r\n</CgPoints>\r\n", {{1, 2, 3}}},
        CgCase{"single-quoted feet after the list",
               "<CgPoints>\r\n<CgPoint name='a'>10 20 30</CgPoint>\r\n</CgPoints>\r\n"
               "<Units><Imperial linearUnit='foot' areaUnit='squareFoot'/></Units>\r\n",
               {{10 * 0.3048, 20 * 0.3048, 30 * 0.3048}}},
        CgCase{"no list", "<Surfaces/>\r\n", {}},
        CgCase{"cut inside a point", "<CgPoints>\r\n<CgPoint>1 2 3</CgPoint>\r\n<CgPoint>4 5", {{1, 2, 3}}}));

// The whole file as other programs write it: a byte-order mark without a declaration, UTF-16.
TEST_F(ReaderTest, CgPointFilesWithMarksAndInUtf16)
{
    const std::string body = "<LandXML>\r\n<CgPoints>\r\n<CgPoint name='a'>100.5 200.25 3</CgPoint>\r\n"
                             "<CgPoint>1 2 3</CgPoint>\r\n</CgPoints>\r\n</LandXML>\r\n";
    std::string wide("\xFF\xFE", 2);
    // The body is plain ASCII, so a zero byte after each character makes it little-endian UTF-16.
    for (char c : body)
        wide += std::string(1, c) + std::string(1, '\0');
    // The last form is the UTF-16 text without its two mark bytes, so the encoding has to be
    // recognised from the content.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + body, wide, wide.substr(2)}) {
        std::string p = dir.Path("marked.xml");
        WriteAll(p, bytes);
        CArray<DXYZ, const DXYZ&> points;
        ASSERT_EQ(ReadPoints(p, &points), 2) << bytes.size();
        EXPECT_DOUBLE_EQ(points[0].x, 200.25);
        EXPECT_DOUBLE_EQ(points[0].y, 100.5);
        EXPECT_DOUBLE_EQ(points[1].z, 3);
    }
}

// The -1 keeps an unreadable file apart from one without points, which gives 0.
TEST_F(ReaderTest, CgPointFileThatCannotBeOpenedGivesMinusOne)
{
    CArray<DXYZ, const DXYZ&> points;
    EXPECT_EQ(ReadPoints(dir.Path("none.xml"), &points), -1);
}

TEST_F(ReaderTest, XmlKindRegistersCgPointsAndRefusesOtherNames)
{
    std::string p = dir.Path("pts.xml"), q = dir.Path("pts.txt"), none = dir.Path("none.xml");
    std::string text = std::string(kHead) + "<CgPoints>\r\n<CgPoint>1 2 3</CgPoint>\r\n<CgPoint>4 5 6</CgPoint>\r\n</CgPoints>\r\n</LandXML>\r\n";
    WriteAll(p, text);
    WriteAll(q, text);
    ASSERT_EQ(Register(IMP_KIND_XML, p), 2);
    // The second point stands as 4 5 6 in the file; its easting 5 becomes x.
    ExpectPoint(1, 5, 4, 6);
    ExpectArraysInStep();
    EXPECT_EQ(boxes.Count(), 0u);
    // The content is the same as in the file just accepted, so the refusal rests on the extension.
    EXPECT_EQ(Register(IMP_KIND_XML, q, "X,Y,Z", 1), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "入力不能な種別ファイルです");
    EXPECT_EQ(LastCaption(), "警告");
    EXPECT_LE(Register(IMP_KIND_XML, none, "X,Y,Z", 1), 0);
    EXPECT_EQ(LastText(), "ﾌｧｲﾙをｵｰﾌﾟﾝできません");
    WriteAll(q, std::string(kHead) + "</LandXML>\r\n");
    std::string empty = dir.Path("empty.xml");
    WriteAll(empty, std::string(kHead) + "</LandXML>\r\n");
    EXPECT_LE(Register(IMP_KIND_XML, empty, "X,Y,Z", 1), 0);
    EXPECT_EQ(LastText().rfind("ファイルから点群を登録できませんでした。", 0), 0u);
    // After three refused files the layer still has the two points of the first.
    EXPECT_EQ(layer.Count(), 2);
    ExpectArraysInStep();
}
