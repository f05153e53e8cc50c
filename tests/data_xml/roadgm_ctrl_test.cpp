// RoadGM alignments and TSFormControlData control data read from whole files, and the control-data
// dispatch by root element.
#include <gtest/gtest.h>
#include <algorithm>

#include <float.h>
#include <ctype.h>
#include <limits.h>

#include <string>

#include "data/roadgm_reader.h"
#include "data/xml_control.h"
#include "support/fake_msgbox.h"
#include "xml_fixture.h"

namespace {

// A RoadGM file as a road design program writes it: UTF-8, two alignments, straight, circular
// curve and clothoid elements, element points, station equation, verticals with PVIs.
const char kRoadGm[] = u8R"(<?xml version="1.0" encoding="UTF-8"?>
<RoadGmxml version="1.0">
  <ProjectInfo>
    <ProjectName>国道改良工事</ProjectName>
    <CreateDate>2024-05-01</CreateDate>
    <ProjectPhase>詳細設計</ProjectPhase>
    <Note></Note>
    <CreatorInfo>
      <Company>測量会社</Company>
      <Person>山田</Person>
    </CreatorInfo>
  </ProjectInfo>
  <CRSs>
    <CRS CRSName="CRS1">
      <GeodeticDatum>JGD2011</GeodeticDatum>
      <HorizontalCoordinateSystem>9</HorizontalCoordinateSystem>
      <VerticalDatum StdName="TP" DifferToTP="0.12345"/>
      <VerticalCoordinateSystem>TP</VerticalCoordinateSystem>
      <Remark>備考</Remark>
    </CRS>
  </CRSs>
  <RoadGm RouteName="本線" Classification="3種2級" DesignSpeed="60" TrafficVolume="12,000">
    <GmPntsGrp><ElementPnt Name="X" x="9" y="9" E="9"/></GmPntsGrp>
    <Alignments>
      <Alignment Name="A1" RefCRS="CRS1">
        <Horizontal Name="H1" StartStationNO="0" StartAddDist="0.0" CumulativeDist="0"
            EndStationNO="12" EndAddDist="15.12345" Length="255.123449" Method="要素法" Note="n">
          <StationEquation><Interval Main="20" Sub="10"/><Brake No="1"/></StationEquation>
          <ElementPnts>
            <ElementPnt Name="BP" x="-12345.1234567" y="23456.0000005" E="10.00005" Note=""/>
            <ElementPnt Name="KA1" x="-12300.5" y="23500.25"/>
            <ElementPnt Name="KE1" x="-12250" y="23550"></ElementPnt>
          </ElementPnts>
          <PIs><PI Name="IP1"/></PIs>
          <GmElement Name="E1" StartElementPnt="BP" EndElementPnt="KA1">
            <Line Name="L1" Length="63.14159"/>
          </GmElement>
          <GmElement Name="E2" StartElementPnt="KA1" EndElementPnt="KE1">
            <Clothoid Name="C1" Direction="CW" StartRadius="0" EndRadius="200.00005" A="100" Length="50"/>
          </GmElement>
          <GmElement Name="E3" StartElementPnt="KE1" EndElementPnt="EP">
            <Curve Name="R1" Direction="CCW" Radius="200.12345" Length="80.5"></Curve>
          </GmElement>
          <GmElement Name="E4"><Spiral Name="?"/></GmElement>
        </Horizontal>
        <Vertical Name="V1" RefHorizontalName="H1" StartStationNO="0" Length="255.1">
          <PVI PVIType="始点"><PVIPnt StationNO="0" AddDist="0" CumulativeDist="0" E="10.5" VCL="0" VCR="0"/></PVI>
          <PVI PVIType="中間点"><PVIPnt StationNO="5" AddDist="3.33333" CumulativeDist="103.33333" E="12.25" VCL="40" VCR="40"/></PVI>
          <PVI PVIType="終点"><PVIPnt StationNO="12" E="11"/></PVI>
        </Vertical>
      </Alignment>
      <Alignment Name="A2" RefCRS="CRS1">
        <Horizontal Name="H2" Method="IP法">
          <GmElement Name="F1" StartElementPnt="P" EndElementPnt="Q"><Curve Name="R2" Direction="cw" Radius="50" Length="10"/></GmElement>
        </Horizontal>
        <Vertical Name="V2a"/>
        <Vertical Name="V2b"><PVI/></Vertical>
      </Alignment>
    </Alignments>
    <ExVerticalSurfaceLines><Alignments><Alignment Name="not an alignment"/></Alignments></ExVerticalSurfaceLines>
  </RoadGm>
</RoadGmxml>
)";

// Runs one whole read in its constructor: the bytes go to a scratch file, the file is opened, and
// the dispatch fills either c->roadGm or group. References a test takes from c or group are valid
// only while this object lives, and a copy of it would hand the same c to the free function twice.
struct ControlFile {
    XmlScratch dir;
    CONTROL_XML_CLASS* c = new CONTROL_XML_CLASS;
    SECTION_GROUP_RECORD group;
    short kind = 0;
    // With open false the scratch file is still written but never opened, which is how the
    // NotOpened case reaches the dispatch with a reader that has no file.
    explicit ControlFile(const std::string& bytes, bool open = true)
    {
        // The group is set up before anything else, because the destructor frees it whatever the
        // read returned, including an error halfway.
        CTRL_InitGroup(&group);
        std::string p = dir.Write("c.xml", bytes);
        // notOpened is cleared only when the open returns 0. After a failed open it keeps the
        // value the constructor of c gave it, and the read below is what reports that.
        if (open && IMP_TextFileOpen(&c->reader, p.c_str()) == 0)
            c->notOpened = 0;
        // Called whether or not the open worked, so kind holds either the root kind or
        // XML_ROOT_ERROR and a test can check both paths in the same way.
        kind = XML_ReadControlDataFile(c, &group);
    }
    ~ControlFile()
    {
        // The group goes first and the reader after it. c comes from new, and
        // XML_FreeControlDataReader is the last to use it, with no delete here.
        CTRL_FreeGroup(&group);
        XML_FreeControlDataReader(c);
    }
};

// Walks the sample from the project block down to the last PVI. The sample's numbers are chosen to
// land on rounding edges, and several attributes are left out so that the marks for missing values
// can be checked too.
TEST(RoadGm, ReadsAWholeFile)
{
    // The recorder has to exist before ControlFile, since the reading, and with it any message
    // box, happens inside that constructor.
    FakeMessageBoxes boxes;
    ControlFile f(kRoadGm);
    ASSERT_EQ(XML_ROOT_ROADGM, f.kind);
    EXPECT_EQ(0u, boxes.Count());
    ASSERT_NE(nullptr, f.c->roadGm);
    // The root element has no namespace prefix, so the prefix kept for matching the child elements
    // is empty. The embedded roads of the control data use rgm: instead.
    EXPECT_STREQ("", f.c->roadGm->prefix);
    const ROADGM_DATA& d = *f.c->roadGm->data;
    // The sample is a u8 literal while the expected strings are ordinary literals, so where the
    // two character sets differ the texts match only because the reader converted them.
    EXPECT_STREQ("国道改良工事", d.project.ProjectName);
    EXPECT_STREQ("2024-05-01", d.project.CreateDate);
    EXPECT_STREQ("詳細設計", d.project.ProjectPhase);
    EXPECT_STREQ("", d.project.Note);
    EXPECT_STREQ("測量会社", d.project.Company);
    EXPECT_STREQ("山田", d.project.Person);
    EXPECT_STREQ("CRS1", d.crs.CRSName);
    EXPECT_STREQ("JGD2011", d.crs.GeodeticDatum);
    EXPECT_STREQ("9", d.crs.HorizontalCoordinateSystem);
    EXPECT_STREQ("TP", d.crs.VerticalCoordinateSystem);
    EXPECT_STREQ("TP", d.crs.StdName);
    // 0.12345 is a tie at four decimals and goes up to 0.1235, not down to 0.1234.
    EXPECT_DOUBLE_EQ(0.1235, d.crs.DifferToTP);
    EXPECT_STREQ("備考", d.crs.Remark);
    EXPECT_STREQ("本線", d.road.RouteName);
    EXPECT_STREQ("3種2級", d.road.Classification);
    EXPECT_EQ(60, d.road.DesignSpeed);
    // The file has "12,000"; the comma is taken as a digit separator, so the number does not end
    // at 12.
    EXPECT_EQ(12000, d.road.TrafficVolume);

    // Two, not three: the Alignment inside ExVerticalSurfaceLines has the same element name but
    // stands under another parent and must not be added to the road.
    ASSERT_EQ(2, d.road.alignments.GetSize());
    const ROADGM_ALIGNMENT& a = d.road.alignments[0];
    EXPECT_STREQ("A1", a.Name);
    EXPECT_STREQ("CRS1", a.RefCRS);
    const ROADGM_HORIZONTAL& h = a.horizontal;
    EXPECT_STREQ("H1", h.Name);
    EXPECT_EQ(0, h.StartStationNO);
    EXPECT_EQ(12, h.EndStationNO);
    EXPECT_DOUBLE_EQ(15.1235, h.EndAddDist);
    // 255.123449 is just below the tie and goes down to 255.1234, while EndAddDist 15.12345 above
    // goes up to 15.1235.
    EXPECT_DOUBLE_EQ(255.1234, h.Length);
    // The text 要素法 gives 1. The second alignment's IP法 gives 0.
    EXPECT_EQ(1, h.method);
    EXPECT_STREQ("n", h.Note);
    // Main and Sub come from the Interval element nested in StationEquation, and are kept flat in
    // the horizontal record.
    EXPECT_DOUBLE_EQ(20.0, h.Main);
    EXPECT_DOUBLE_EQ(10.0, h.Sub);
    ASSERT_EQ(3, h.elementPnts.GetSize());  // the long form of KE1 is one point, not two
    EXPECT_STREQ("BP", h.elementPnts[0].Name);
    EXPECT_DOUBLE_EQ(-12345.123457, h.elementPnts[0].x);  // six decimals, half away from zero
    EXPECT_DOUBLE_EQ(23456.000001, h.elementPnts[0].y);
    EXPECT_DOUBLE_EQ(10.0001, h.elementPnts[0].E);
    // KA1 has no E attribute. A missing real is DBL_MAX, so code that uses an elevation has to
    // test for it before calculating.
    EXPECT_EQ(DBL_MAX, h.elementPnts[1].E);
    // E4 holds a Spiral, which is none of the known shapes. The element still takes its place in
    // the array, so the count is 4, and it is marked ROADGM_UNKNOWN further down.
    ASSERT_EQ(4, h.gmElements.GetSize());
    EXPECT_EQ(ROADGM_LINE, h.gmElements[0].kind);
    EXPECT_STREQ("L1", h.gmElements[0].param.Name);
    EXPECT_DOUBLE_EQ(63.1416, h.gmElements[0].param.Length);
    EXPECT_STREQ("BP", h.gmElements[0].StartElementPnt);
    EXPECT_STREQ("KA1", h.gmElements[0].EndElementPnt);
    const ROADGM_GM_ELEMENT& cl = h.gmElements[1];
    EXPECT_EQ(ROADGM_CLOTHOID, cl.kind);
    // Direction is a "not clockwise" flag: CW gives 0 here, and the CCW of the curve below gives a
    // nonzero value. Compare it with zero, not with 1.
    EXPECT_EQ(0, cl.param.direction);
    // A StartRadius written as "0" is a real value and stays 0, unlike a missing one, which would
    // be DBL_MAX.
    EXPECT_DOUBLE_EQ(0.0, cl.param.StartRadius);
    EXPECT_DOUBLE_EQ(200.0001, cl.param.EndRadius);
    EXPECT_DOUBLE_EQ(100.0, cl.param.A);
    EXPECT_DOUBLE_EQ(50.0, cl.param.Length);
    const ROADGM_GM_ELEMENT& cu = h.gmElements[2];
    EXPECT_EQ(ROADGM_CURVE, cu.kind);
    EXPECT_NE(0, cu.param.direction);
    EXPECT_DOUBLE_EQ(200.1235, cu.param.Radius);  // four decimals
    EXPECT_DOUBLE_EQ(80.5, cu.param.Length);
    EXPECT_EQ(ROADGM_UNKNOWN, h.gmElements[3].kind);

    ASSERT_EQ(1, a.verticals.GetSize());
    const ROADGM_VERTICAL& v = a.verticals[0];
    EXPECT_STREQ("V1", v.Name);
    EXPECT_STREQ("H1", v.RefHorizontalName);
    // V1 has neither an end station nor a cumulative distance. Missing station numbers become
    // INT_MAX and missing reals DBL_MAX.
    EXPECT_EQ(INT_MAX, v.EndStationNO);
    EXPECT_EQ(DBL_MAX, v.CumulativeDist);
    ASSERT_EQ(3, v.pvis.GetSize());
    // The type texts map as 始点 to 0, 中間点 to 1 and 終点 to 2.
    EXPECT_EQ(0, v.pvis[0].type);
    EXPECT_EQ(1, v.pvis[1].type);
    EXPECT_EQ(2, v.pvis[2].type);
    EXPECT_EQ(5, v.pvis[1].StationNO);
    EXPECT_DOUBLE_EQ(3.3333, v.pvis[1].AddDist);
    EXPECT_DOUBLE_EQ(12.25, v.pvis[1].E);
    EXPECT_DOUBLE_EQ(40.0, v.pvis[1].VCR);
    // The last PVIPnt gives only StationNO and E, so its distance keeps the missing mark instead
    // of repeating the value of the PVI before it.
    EXPECT_EQ(DBL_MAX, v.pvis[2].AddDist);

    const ROADGM_ALIGNMENT& b = d.road.alignments[1];
    EXPECT_STREQ("A2", b.Name);
    EXPECT_EQ(0, b.horizontal.method);
    // H2 gives only a name and a method, so its station and length are missing values. Nothing
    // carries over from the first alignment's horizontal.
    EXPECT_EQ(INT_MAX, b.horizontal.StartStationNO);
    EXPECT_EQ(DBL_MAX, b.horizontal.Length);
    ASSERT_EQ(1, b.horizontal.gmElements.GetSize());
    EXPECT_EQ(0, b.horizontal.gmElements[0].param.direction);  // "cw"
    // One alignment may hold several verticals. An empty V2a still makes an entry, with no PVIs in
    // it.
    ASSERT_EQ(2, b.verticals.GetSize());
    EXPECT_EQ(0, b.verticals[0].pvis.GetSize());
    ASSERT_EQ(1, b.verticals[1].pvis.GetSize());
    // A PVI without a PVIType ends up with 2, the same value as 終点, so type alone cannot tell the
    // two apart.
    EXPECT_EQ(2, b.verticals[1].pvis[0].type);
}

// The two integers have different marks for a missing value: DesignSpeed is -1 but TrafficVolume
// is INT_MAX. Code that tests for absence has to use the right one for each field.
TEST(RoadGm, MissingRoadValuesAreAbsent)
{
    ControlFile f("<?xml version=\"1.0\" encoding=\"UTF-8\"?><RoadGmxml><RoadGm><Alignments/></RoadGm></RoadGmxml>");
    ASSERT_EQ(XML_ROOT_ROADGM, f.kind);
    EXPECT_EQ(-1, f.c->roadGm->data->road.DesignSpeed);
    EXPECT_EQ(INT_MAX, f.c->roadGm->data->road.TrafficVolume);
    EXPECT_EQ(0, f.c->roadGm->data->road.alignments.GetSize());
}

// Only the spellings "CW" and "cw" count as clockwise. The mixed "Cw" does not, so this is not a
// comparison that ignores case, and a null text is answered as not clockwise.
TEST(RoadGm, DirectionFlag)
{
    EXPECT_EQ(0, ROADGM_IsNotClockwise("CW"));
    EXPECT_EQ(0, ROADGM_IsNotClockwise("cw"));
    EXPECT_NE(0, ROADGM_IsNotClockwise("Cw"));
    EXPECT_NE(0, ROADGM_IsNotClockwise("CCW"));
    EXPECT_NE(0, ROADGM_IsNotClockwise(NULL));
}

// A control-data file with embedded RoadGM parts.
const char kControl[] = u8R"(<?xml version="1.0" encoding="UTF-8"?>
<tsf:TSFormControlData xmlns:tsf="http://example.org/tsf" xmlns:rgm="http://example.org/rgm">
  <tsf:FileInfo createDate="2024-01-01" changeDate="2024-02-02" note="初版"/>
  <tsf:StructureType type="道路土工" jobName="工事A" company="建設会社" stationType="STA"/>
  <rgm:CRSs>
    <rgm:CRS CRSName="C1"><rgm:GeodeticDatum>JGD2000</rgm:GeodeticDatum></rgm:CRS>
  </rgm:CRSs>
  <tsf:ControlPoints refCRS="C1">
    <tsf:ControlPoint name="T1" x="-1000.1234565" y="2000.5" E="30.12345" class="3級" note=""/>
    <tsf:ControlPoint name="T2" x="1" y="2" E="3"/>
  </tsf:ControlPoints>
  <rgm:CRSs>
    <rgm:CRS CRSName="C2"/>
  </rgm:CRSs>
  <rgm:RoadGm RouteName="R">
    <rgm:Alignments>
      <rgm:Alignment Name="M1">
        <rgm:Horizontal Name="H"><rgm:GmElement Name="G"><rgm:Line Length="10"/></rgm:GmElement></rgm:Horizontal>
      </rgm:Alignment>
      <Alignment Name="unprefixed"/>
    </rgm:Alignments>
  </rgm:RoadGm>
  <tsf:XSections refAlign="M1" refVertical="V" alignment="" projectPhase="施工">
    <tsf:XSection name="No.1" cumulativeDist="20.00005" xSectChg="" controlSect="1" directionAngle="90" targetPntID="t">
      <tsf:BuildForm name="BF1" xSectType="盛土">
        <tsf:ComposedPnt code="CL" location="Center" componentType="Roadbed" seriesPnt="" dataType="WithHeight" existence="true">1.23456 -2.5</tsf:ComposedPnt>
        <tsf:ComposedPnt code="L1" location="Left" componentType="Slope" seriesPnt="1" dataType="Percent" existence="false">1 2 3</tsf:ComposedPnt>
        <tsf:ComposedPnt code="L2" location="Right" componentType="Berm" dataType="Rate">0.5 0.25</tsf:ComposedPnt>
      </tsf:BuildForm>
      <tsf:BuildForm name="BF2" xSectType="切土">
        <tsf:ComposedPnt code="a" location="Up" componentType="Other">1 1</tsf:ComposedPnt>
        <tsf:ComposedPnt code="b">2 2</tsf:ComposedPnt>
        <tsf:ComposedPnt code="c">3 3</tsf:ComposedPnt>
      </tsf:BuildForm>
    </tsf:XSection>
    <tsf:FormCtrlTarget controlItem="Width" targetScope="s" targetRegio="r" targetPntType="Inner Outer">
      <tsf:FormCtrlTargetPnt cumulativeDist="1.11111" buildFormName="BF1" code="CL" xSectChg="true"/>
      <tsf:FormCtrlTargetPnt cumulativeDist="2" xSectChg="1"/>
    </tsf:FormCtrlTarget>
  </tsf:XSections>
  <tsf:XSections alignment="M1"/>
  <tsf:MeasurePnts classification="bySupervisor" operator_name="佐藤" refAlign="M1" desc="d">
    <tsf:MeasurePnt pntName="m1" controlSect="20" xSectChg="true" targetPnt="CL" cumulativeDist="20" buildFormName="BF1"
        cLOffset="-3.21" timeStamp="2024-03-03T10:00:00" prismMethod="Prism" surveySets="S1" satNum="12" rms="0.01234" epocNum="5" desc="">-1000.0000005 2000.1234564 30.00005</tsf:MeasurePnt>
    <tsf:MeasurePnt pntName="m2" prismMethod="NonPrism">1 2</tsf:MeasurePnt>
  </tsf:MeasurePnts>
  <tsf:SurveySets name="S1" equipmentType="TS" setupType="後方公会法" timeStamp="t" desc="">
    <tsf:SurveyPosition pntName="K1" setHeight="1.55555">10 20 30</tsf:SurveyPosition>
    <tsf:SurveyRefPnt refType="BM" pntName="T1" targetHeight="1.5"/>
    <tsf:SurveyRefPnt refType="3D" pntName="T2"/>
  </tsf:SurveySets>
  <tsf:Pnt name="ignored"/>
</tsf:TSFormControlData>
)";

// Covers the parts of a control-data file in one read. Many attributes are kept as small codes, so
// the checks below also serve as the table of which text gives which code.
TEST(ControlData, ReadsAWholeFile)
{
    FakeMessageBoxes boxes;
    ControlFile f(kControl);
    ASSERT_EQ(XML_ROOT_CONTROL, f.kind);
    EXPECT_EQ(0u, boxes.Count());
    const SECTION_GROUP_RECORD& g = f.group;
    ASSERT_EQ(1, g.fileInfo.GetSize());
    EXPECT_STREQ("2024-01-01", g.fileInfo[0].createDate);
    EXPECT_STREQ("初版", g.fileInfo[0].note);
    EXPECT_STREQ("道路土工", g.structureType);
    EXPECT_STREQ("工事A", g.jobName);
    EXPECT_STREQ("建設会社", g.company);
    EXPECT_EQ(2, g.stationType);

    // Two coordinate systems give two RoadGM readers; the road after the second goes into it.
    ASSERT_EQ(2, g.roadGmReaders.GetSize());
    // currentRoadGm is a second pointer to the reader added last, not a reader of its own. The
    // rgm:RoadGm element follows the C2 block, so the road lands in reader 1 and reader 0 keeps
    // only its coordinate system.
    EXPECT_EQ(g.roadGmReaders[1], g.currentRoadGm);
    EXPECT_STREQ("JGD2000", g.roadGmReaders[0]->data->crs.GeodeticDatum);
    EXPECT_STREQ("C2", g.roadGmReaders[1]->data->crs.CRSName);
    EXPECT_EQ(0, g.roadGmReaders[0]->data->road.alignments.GetSize());
    const ROADGM_ROAD& road = g.roadGmReaders[1]->data->road;
    EXPECT_STREQ("R", road.RouteName);
    ASSERT_EQ(1, road.alignments.GetSize());  // the unprefixed Alignment is not read
    EXPECT_STREQ("M1", road.alignments[0].Name);
    ASSERT_EQ(1, road.alignments[0].horizontal.gmElements.GetSize());
    EXPECT_EQ(ROADGM_LINE, road.alignments[0].horizontal.gmElements[0].kind);

    EXPECT_STREQ("C1", g.controlPoints.refCRS);
    ASSERT_EQ(2, g.controlPoints.points.GetSize());
    // Ties go away from zero for negative values as well: -1000.1234565 becomes -1000.123457 at
    // six decimals. The elevation below is kept to four.
    EXPECT_DOUBLE_EQ(-1000.123457, g.controlPoints.points[0].x);
    EXPECT_DOUBLE_EQ(30.1235, g.controlPoints.points[0].E);
    EXPECT_STREQ("3級", g.controlPoints.points[0].cls);
    // The ControlPoint elements all go into points; reading leaves points2 empty.
    EXPECT_EQ(0, g.controlPoints.points2.GetSize());

    ASSERT_EQ(2, g.xSectionGroups.GetSize());
    const CTRL_XSECTION_GROUP& xs = g.xSectionGroups[0];
    // This flag runs against its name: alignment="" gives 1, and the second group's alignment="M1"
    // gives 0. The group written as a single closed tag still counts as a group.
    EXPECT_EQ(1, xs.alignment);
    EXPECT_EQ(0, g.xSectionGroups[1].alignment);
    EXPECT_STREQ("施工", xs.projectPhase);
    ASSERT_EQ(1, xs.xSections.GetSize());
    const CTRL_XSECTION& s = xs.xSections[0];
    EXPECT_STREQ("No.1", s.name);
    EXPECT_DOUBLE_EQ(20.0001, s.cumulativeDist);
    // An empty xSectChg is 0. Of the texts used in this sample only "true" gives 1; the "1" of the
    // second FormCtrlTargetPnt gives 0 as well.
    EXPECT_EQ(0, s.xSectChg);
    EXPECT_EQ(1, s.controlSect);
    ASSERT_EQ(2, s.buildForms.GetSize());
    EXPECT_STREQ("盛土", s.buildForms[0].xSectType);
    // Each form keeps its own points. Three and three shows that the points of BF2 are not
    // appended to those of BF1.
    ASSERT_EQ(3, s.buildForms[0].composedPnts.GetSize());
    ASSERT_EQ(3, s.buildForms[1].composedPnts.GetSize());
    const CTRL_COMPOSED_PNT& c0 = s.buildForms[0].composedPnts[0];
    EXPECT_EQ(0, c0.location);
    EXPECT_EQ(0, c0.componentType);
    // Empty gives 1 here and "1" gives 0 for the next point, the same inverted sense as the
    // alignment flag of the group.
    EXPECT_EQ(1, c0.seriesPnt);
    EXPECT_EQ(0, c0.dataType);
    // existence is coded 0 for "true", 1 for "false" and 2 when the attribute is missing, so it
    // must not be used as a plain boolean.
    EXPECT_EQ(0, c0.existence);
    // The element text holds two numbers split by a blank, step first and change second. "1.23456
    // -2.5" becomes 1.2346 and -2.5.
    EXPECT_DOUBLE_EQ(1.2346, c0.step);
    EXPECT_DOUBLE_EQ(-2.5, c0.change);
    const CTRL_COMPOSED_PNT& c1 = s.buildForms[0].composedPnts[1];
    EXPECT_EQ(1, c1.location);
    EXPECT_EQ(1, c1.componentType);
    EXPECT_EQ(0, c1.seriesPnt);
    EXPECT_EQ(1, c1.dataType);
    EXPECT_EQ(1, c1.existence);
    EXPECT_EQ(DBL_MAX, c1.step);  // three numbers: no values
    const CTRL_COMPOSED_PNT& c2 = s.buildForms[0].composedPnts[2];
    // The location codes follow Center 0, Left 1, Right 2. The component codes follow Roadbed 0,
    // Slope 1, Berm 2, and the data types WithHeight 0, Percent 1, Rate 2.
    EXPECT_EQ(2, c2.location);
    EXPECT_EQ(2, c2.componentType);
    EXPECT_EQ(2, c2.dataType);
    EXPECT_EQ(2, c2.existence);  // missing: empty
    EXPECT_EQ(0, s.buildForms[1].composedPnts[0].location);  // unknown text: initial value
    EXPECT_EQ(3, s.buildForms[1].composedPnts[0].componentType);

    ASSERT_EQ(1, xs.formCtrlTargets.GetSize());
    // "Width" gives 1, and the two-word text "Inner Outer" is one choice with the code 2, not a
    // list of two.
    EXPECT_EQ(1, xs.formCtrlTargets[0].controlItem);
    EXPECT_EQ(2, xs.formCtrlTargets[0].targetPntType);
    ASSERT_EQ(2, xs.formCtrlTargets[0].targetPnts.GetSize());
    EXPECT_DOUBLE_EQ(1.1111, xs.formCtrlTargets[0].targetPnts[0].cumulativeDist);
    EXPECT_EQ(1, xs.formCtrlTargets[0].targetPnts[0].xSectChg);
    EXPECT_EQ(0, xs.formCtrlTargets[0].targetPnts[1].xSectChg);

    ASSERT_EQ(1, g.measureGroups.GetSize());
    const CTRL_MEASURE_GROUP& mg = g.measureGroups[0];
    EXPECT_EQ(2, mg.classification);
    EXPECT_STREQ("佐藤", mg.operator_name);
    ASSERT_EQ(2, mg.measurePnts.GetSize());
    const CTRL_MEASURE_PNT& m = mg.measurePnts[0];
    // prism is 0 for "Prism" and 1 for "NonPrism", again the reverse of what a flag of that name
    // suggests.
    EXPECT_EQ(0, m.prism);
    EXPECT_EQ(12, m.satNum);
    EXPECT_EQ(5, m.epocNum);
    EXPECT_DOUBLE_EQ(0.0123, m.rms);
    EXPECT_DOUBLE_EQ(-3.21, m.cLOffset);
    // The three numbers of the element text are rounded differently: X and Y to six decimals and Z
    // to four. So -1000.0000005 becomes -1000.000001, while 30.00005 becomes 30.0001.
    EXPECT_DOUBLE_EQ(-1000.000001, m.X);
    EXPECT_DOUBLE_EQ(2000.123456, m.Y);
    EXPECT_DOUBLE_EQ(30.0001, m.Z);
    const CTRL_MEASURE_PNT& m2 = mg.measurePnts[1];
    EXPECT_EQ(1, m2.prism);
    // The counts of satellites and epochs use -1 for a missing value, not the INT_MAX of the
    // station numbers.
    EXPECT_EQ(-1, m2.satNum);
    EXPECT_EQ(-1, m2.epocNum);
    EXPECT_EQ(DBL_MAX, m2.X);  // two numbers: coordinates kept

    ASSERT_EQ(1, g.surveySets.GetSize());
    const CTRL_SURVEY_SET& ss = g.surveySets[0];
    EXPECT_EQ(1, ss.setupType);
    EXPECT_STREQ("K1", ss.position.pntName);
    EXPECT_DOUBLE_EQ(1.5556, ss.position.setHeight);
    // The position takes its coordinates from the element text "10 20 30" and its name and height
    // from attributes.
    EXPECT_DOUBLE_EQ(30.0, ss.position.Z);
    ASSERT_EQ(2, ss.refPnts.GetSize());
    // refType is 1 for "BM" and 2 for "3D". The second reference has no targetHeight and keeps
    // DBL_MAX.
    EXPECT_EQ(1, ss.refPnts[0].refType);
    EXPECT_EQ(2, ss.refPnts[1].refType);
    EXPECT_EQ(DBL_MAX, ss.refPnts[1].targetHeight);
}

// Separates two cases that XMLV_TextReal answers alike. A blank value is accepted as missing and
// the rest of the file is read, while a malformed one ends the whole read with a single box.
TEST(ControlData, AValueThatIsNoNumberStopsTheReadingWithItsLineAndABlankOneIsNoValue)
{
    // The line of the first occurrence of `part` in a file (from 1).
    auto lineOf = [](const std::string& file, const std::string& part) {
        size_t at = file.find(part);
        // One more than the line feeds before the match, so a match in the first line gives 1. The
        // result goes straight into the expected message.
        return at == std::string::npos ? -1 : 1 + (int)std::count(file.begin(), file.begin() + (long)at, '\n');
    };
    // A value written empty is no value: the readers' mark for a missing one, never 0.
    for (const char* blank : {"", " "}) {
        SCOPED_TRACE(std::string("[") + blank + "]");
        FakeMessageBoxes boxes;
        EXPECT_EQ(DBL_MAX, XMLV_TextReal(blank, 4));
        // A fresh copy for each blank, because the replace below changes it and the next pass has
        // to find the unedited text again.
        std::string control = kControl;
        const std::string good = "<tsf:ControlPoint name=\"T2\" x=\"1\" y=\"2\" E=\"3\"/>";
        // Guards the replace: with npos as its position it would throw instead of failing with a
        // clear message.
        ASSERT_NE(std::string::npos, control.find(good));
        control.replace(control.find(good), good.size(),
                        std::string("<tsf:ControlPoint name=\"T2\" x=\"") + blank + "\" y=\"2\" E=\"" + blank + "\"/>");
        ControlFile f(control);
        ASSERT_EQ(XML_ROOT_CONTROL, f.kind);
        EXPECT_EQ(0u, boxes.Count());
        ASSERT_EQ(2, f.group.controlPoints.points.GetSize());
        EXPECT_EQ(DBL_MAX, f.group.controlPoints.points[1].x);
        EXPECT_DOUBLE_EQ(2.0, f.group.controlPoints.points[1].y);
        EXPECT_EQ(DBL_MAX, f.group.controlPoints.points[1].E);
    }
    // Any other value that is no number refuses the file, naming the value and its line: in a
    // control point's attribute, in a measured point's text and in an alignment's element point.
    const char* const kBad[] = {"-", "+", ".", "1e400", "nan", "-inf", "１２", "12.5m", "1e", "3,"};
    for (const char* bad : kBad) {
        SCOPED_TRACE(std::string("[") + bad + "]");
        // The return value is the same DBL_MAX as for a blank text, so it cannot by itself tell
        // the two apart. The file reads below show that the reader does.
        EXPECT_EQ(DBL_MAX, XMLV_TextReal(bad, 4));
        // In each edit, from is the text to find, to is what replaces it, and named is how the box
        // should quote the value: attribute with its name, or element tag followed by the one bad
        // number. The table is rebuilt for each bad value because the loop alters file in place.
        struct {
            std::string file, from, to, named;
        } edits[] = {
            {kControl, "<tsf:ControlPoint name=\"T2\" x=\"1\"", std::string("<tsf:ControlPoint name=\"T2\" x=\"") + bad + "\"",
             std::string("x=\"") + bad + "\""},
            {kControl, " 30.00005</tsf:MeasurePnt>", std::string(" ") + bad + "</tsf:MeasurePnt>",
             std::string("<tsf:MeasurePnt> ") + bad},
            {kRoadGm, "<ElementPnt Name=\"KA1\" x=\"-12300.5\"", std::string("<ElementPnt Name=\"KA1\" x=\"") + bad + "\"",
             std::string("x=\"") + bad + "\""},
        };
        for (auto& e : edits) {
            SCOPED_TRACE(e.to);
            size_t at = e.file.find(e.from);
            ASSERT_NE(std::string::npos, at);
            e.file.replace(at, e.from.size(), e.to);
            // A new recorder for each edit, so that the count of one below belongs to this read
            // alone.
            FakeMessageBoxes boxes;
            ControlFile f(e.file);
            EXPECT_EQ(XML_ROOT_ERROR, f.kind);
            ASSERT_EQ(1u, boxes.Count());
            // The line is that of the bad value, not of the element's start. The measured point's
            // tag spans two lines and its text stands on the second, so that is the line the box
            // has to give.
            EXPECT_EQ("XMLの数値が正しくありません。\n[ " + e.named + " ]\n\n行：" + std::to_string(lineOf(e.file, e.to)),
                      boxes.Boxes()[0].text);
            EXPECT_EQ("処理不能", boxes.Boxes()[0].caption);
        }
    }
    // Blanks around a number and zeros at its end do no harm, and a comma between digits is
    // skipped, although the "3," above is refused.
    EXPECT_DOUBLE_EQ(-2.5, XMLV_TextReal(" -2.50 ", 4));
    EXPECT_DOUBLE_EQ(1234.5, XMLV_TextReal("1,234.5", 4));
}

// The match is exact: "STA" gives 2, but "sta" is unknown and falls back to 0, the value that "NO"
// has too.
TEST(ControlData, StationTypeTable)
{
    const struct { const char* text; int value; } cases[] = {
        {"NO", 0}, {"SP", 1}, {"STA", 2}, {"距離標", 3}, {"sta", 0}};
    for (const auto& c : cases) {
        // The text comes from an ordinary literal, not a u8 one, and the file therefore declares
        // Shift-JIS. The prefix tsf is used without an xmlns declaration and is still accepted.
        ControlFile f(std::string("<?xml version=\"1.0\" encoding=\"Shift-JIS\"?><tsf:TSFormControlData>"
                                  "<tsf:StructureType stationType=\"") + c.text + "\"/></tsf:TSFormControlData>");
        ASSERT_EQ(XML_ROOT_CONTROL, f.kind) << c.text;
        EXPECT_EQ(c.value, f.group.stationType) << c.text;
    }
}

// The second way a RoadGM reader comes into being: normally a CRSs element adds one, but a road
// that comes first has none to go into, so one is added for it.
TEST(ControlData, RoadBeforeAnyCoordinateSystemGetsAReader)
{
    ControlFile f("<?xml version=\"1.0\"?><tsf:TSFormControlData><rgm:RoadGm RouteName=\"x\"/>"
                  "</tsf:TSFormControlData>");
    ASSERT_EQ(XML_ROOT_CONTROL, f.kind);
    ASSERT_EQ(1, f.group.roadGmReaders.GetSize());
    EXPECT_STREQ("x", f.group.roadGmReaders[0]->data->road.RouteName);
}

// One file and what the dispatch should make of it. With open false the file exists but is not
// opened before the read.
struct DispatchCase {
    const char* name;
    std::string body;
    bool open;
    short kind;
    const char* box;  // text the box starts with, or null
};

// Empty on purpose; it only gives the parameterised test its own suite.
class ControlDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ControlDispatch, ReturnsTheRootKindOrAnError)
{
    FakeMessageBoxes boxes;
    const DispatchCase& c = GetParam();
    ControlFile f(c.body, c.open);
    EXPECT_EQ(c.kind, f.kind);
    if (c.box) {
        ASSERT_EQ(1u, boxes.Count());
        // find returning 0 means the box starts with the text. The rest may differ, which lets a
        // case leave out the line number.
        EXPECT_EQ(0u, boxes.Boxes()[0].text.find(c.box)) << boxes.Boxes()[0].text;
        EXPECT_EQ("処理不能", boxes.Boxes()[0].caption);
        // The type is masked to the two expected flags before comparing, so both must be set while
        // other bits are ignored.
        EXPECT_EQ((UINT)(MB_ICONHAND | MB_TASKMODAL), boxes.Boxes()[0].type & (MB_ICONHAND | MB_TASKMODAL));
    } else {
        EXPECT_EQ(0u, boxes.Count());
    }
}

// The LandXML entry breaks off after an opening tag and still succeeds, since that root is only
// recognised here. In the unclosed-quote entry the value runs on to the end of the file, so it is
// reported as a file that ends too early. HugeAttribute holds 3 << 20, or 3145728, characters in
// one value.
const DispatchCase kDispatch[] = {
    {"NotOpened", "<?xml version=\"1.0\"?><RoadGmxml/>", false, XML_ROOT_ERROR, "XMLファイルを読むことが出来ません"},
    {"LandXmlReadNoFurther", "<?xml version=\"1.0\"?><LandXML><Surfaces>", true, XML_ROOT_LANDXML, NULL},
    {"NoRoot", "<?xml version=\"1.0\"?><Other/>", true, XML_ROOT_ERROR, "XMLファイルが処理対象外の書式です"},
    {"NoDeclaration", "<tsf:TSFormControlData></tsf:TSFormControlData>", true, XML_ROOT_CONTROL, NULL},
    {"NoDeclarationNoRoot", "\xEF\xBB\xBF<Other/>", true, XML_ROOT_ERROR, "XMLファイルが処理対象外の書式です"},
    {"UnreadableEncoding", "<?xml version='1.0' encoding='ISO-2022-JP'?><RoadGmxml></RoadGmxml>", true, XML_ROOT_ERROR,
     "encoding 指定[ ISO-2022-JP ]の文字コードには対応していません。\n\n行：1"},
    {"SingleQuoteNotClosed", "<?xml version='1.0'?><RoadGmxml><RoadGm RouteName='x/></RoadGmxml>\n", true, XML_ROOT_ERROR,
     "XMLファイルが途中で終わっています。"},
    {"CutControlData", std::string(kControl).substr(0, 1500), true, XML_ROOT_ERROR, "XMLファイルが途中で終わっています。"},
    {"CutRoadGm", std::string(kRoadGm).substr(0, 900), true, XML_ROOT_ERROR, "XMLファイルが途中で終わっています。"},
    {"HugeAttribute", "<?xml version=\"1.0\"?><RoadGmxml><RoadGm RouteName=\"" + std::string(3 << 20, 'a') + "\"/></RoadGmxml>",
     true, XML_ROOT_ERROR, "XMLの属性値が長すぎます。"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ControlDispatch, ::testing::ValuesIn(kDispatch),
                         [](const ::testing::TestParamInfo<DispatchCase>& i) { return std::string(i.param.name); });

// ---- the shapes other programs write ----------------------------------------------------------

// Every double quote written as a single quote.
std::string SingleQuoted(std::string text)
{
    // A blind swap works because neither sample contains an apostrophe, which would otherwise
    // close a value early.
    for (char& c : text)
        if (c == '"')
            c = '\'';
    return text;
}

// Drops everything up to and including the first line feed. In a text without one, npos + 1 wraps
// to 0 and the whole text comes back.
std::string WithoutDeclaration(const std::string& text) { return text.substr(text.find('\n') + 1); }

// UTF-8 text as UTF-16 little-endian with its byte-order mark.
std::string Utf16(const std::string& utf8)
{
    // The first call only asks for the length. Since the byte count is passed rather than -1, no
    // terminating null is counted or written.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    // The length 2 is explicit so that exactly the two mark bytes are taken.
    std::string out("\xFF\xFE", 2);
    for (wchar_t c : w) {
        // Low byte first: 国 is 0x56FD and goes out as FD 56, and an ASCII character is followed by
        // a zero byte.
        out += (char)(c & 0xFF);
        out += (char)((c >> 8) & 0xFF);
    }
    return out;
}

// shape is a plain function pointer, so the lambdas in the table below must not capture anything.
struct ShapeCase {
    const char* name;
    std::string (*shape)(const std::string&);
};

class ControlShapes : public ::testing::TestWithParam<ShapeCase> {};

// The control data and the RoadGM file of the tests above, each in the shape: the same values.
TEST_P(ControlShapes, ReadTheSameValues)
{
    FakeMessageBoxes boxes;
    {
        // The block ends this read, and frees its data, before the RoadGM file is read. In the
        // plain UTF-16 shape the declaration still says UTF-8, so the values come out right only
        // if the byte-order mark outweighs it.
        ControlFile f(GetParam().shape(kControl));
        ASSERT_EQ(XML_ROOT_CONTROL, f.kind) << GetParam().name;
        const SECTION_GROUP_RECORD& g = f.group;
        EXPECT_STREQ("工事A", g.jobName);
        EXPECT_EQ(2, g.stationType);
        ASSERT_EQ(1, g.fileInfo.GetSize());
        EXPECT_STREQ("初版", g.fileInfo[0].note);
        ASSERT_EQ(2, g.controlPoints.points.GetSize());
        EXPECT_DOUBLE_EQ(-1000.123457, g.controlPoints.points[0].x);
        EXPECT_STREQ("3級", g.controlPoints.points[0].cls);
        ASSERT_EQ(1, g.measureGroups.GetSize());
        ASSERT_EQ(2, g.measureGroups[0].measurePnts.GetSize());
        EXPECT_DOUBLE_EQ(2000.123456, g.measureGroups[0].measurePnts[0].Y);
        ASSERT_EQ(1, g.surveySets.GetSize());
        EXPECT_EQ(1, g.surveySets[0].setupType);
    }
    {
        ControlFile f(GetParam().shape(kRoadGm));
        ASSERT_EQ(XML_ROOT_ROADGM, f.kind) << GetParam().name;
        ASSERT_NE(nullptr, f.c->roadGm);
        const ROADGM_DATA& d = *f.c->roadGm->data;
        EXPECT_STREQ("国道改良工事", d.project.ProjectName);
        EXPECT_STREQ("本線", d.road.RouteName);
        ASSERT_EQ(2, d.road.alignments.GetSize());
        const ROADGM_HORIZONTAL& h = d.road.alignments[0].horizontal;
        ASSERT_EQ(3, h.elementPnts.GetSize());
        EXPECT_DOUBLE_EQ(-12345.123457, h.elementPnts[0].x);
        ASSERT_EQ(4, h.gmElements.GetSize());
        EXPECT_EQ(ROADGM_CLOTHOID, h.gmElements[1].kind);
        EXPECT_DOUBLE_EQ(100.0, h.gmElements[1].param.A);
    }
    // One recorder spans both reads. On failure the first box's text is printed, and the count is
    // tested first so that an empty list is not indexed.
    EXPECT_EQ(0u, boxes.Count()) << GetParam().name << ": " << (boxes.Count() ? boxes.Boxes()[0].text : "");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ControlShapes,
    ::testing::Values(ShapeCase{"as written", [](const std::string& t) { return t; }},
                      ShapeCase{"single quotes", [](const std::string& t) { return SingleQuoted(t); }},
                      ShapeCase{"no declaration", [](const std::string& t) { return WithoutDeclaration(t); }},
                      ShapeCase{"UTF-8 mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
                      ShapeCase{"UTF-16", [](const std::string& t) { return Utf16(t); }},
                      ShapeCase{"UTF-16, single quotes, no declaration",
                                [](const std::string& t) { return Utf16(SingleQuoted(WithoutDeclaration(t))); }}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) {
        // Test names may hold only letters, digits and underscores, so each other character
        // becomes one underscore: "UTF-16, single quotes, no declaration" turns into
        // UTF_16__single_quotes__no_declaration. Shape names must stay distinct after that.
        std::string n;
        for (const char* p = i.param.name; *p; ++p)
            n += isalnum((unsigned char)*p) ? *p : '_';
        return n;
    });

}  // namespace
