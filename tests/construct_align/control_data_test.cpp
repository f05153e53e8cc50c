// Control-data input: documents made here from a reference alignment are read into
// management-section groups; the alignment, sections, heights, datum and zone are checked
// against the reference; hostile files give a message and change nothing already loaded; the
// deletion, the plan extent and the save file's round trip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "construct_align/control_file.h"
#include "survey3d_geometry/element_chain.h"
#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/crs_choice.h"
#include "data/ctrl_data.h"
#include "data/data_extent.h"
#include "data/registered_data.h"
#include "data/save_file.h"
#include "data/roadgm_reader.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "support/fake_msgbox.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"
#include "data_xml/xml_fixture.h"

namespace {

const double kPi = 3.14159265358979323846;

// Each test gets an empty registered state and its own scratch folder. Loading a document changes
// process-wide state as well as the passed object: DATA_Registered is the global the program's
// functions read, and CRS_Current takes over the datum and zone of the file. Both are swapped in
// SetUp and put back in TearDown, so tests do not depend on their order.
class ControlData : public ::testing::Test {
protected:
    XmlScratch scratch;
    REGISTERED_DATA_CLASS data;
    REGISTERED_DATA_CLASS* savedData = nullptr;
    CRS_STATE savedCrs;
    // The old values are saved before they are replaced. Datum 1 and zone 5 differ from what the
    // documents carry (2 and 9, or 0 and 12), so a load that failed to apply them would show. The
    // parameter folder is redirected first because a successful load writes the parameter file.
    void SetUp() override
    {
        savedData = DATA_Registered;
        DATA_Registered = &data;
        savedCrs = CRS_Current;
        CRS_SetParameterFolder(scratch.Folder().c_str());
        CRS_Current.datum = 1;
        CRS_Current.zone = 5;
    }
    // The global pointer has to leave data before the fixture is destroyed, otherwise it would
    // point at a dead member. This also covers a test that moved the pointer elsewhere and
    // returned early from an ASSERT.
    void TearDown() override
    {
        DATA_Registered = savedData;
        CRS_Current = savedCrs;
        CRS_SetParameterFolder("");
    }
    std::string Write(const char* name, const std::string& text) { return scratch.Write(name, text); }
    // Gives 0 when the document was registered and 1 when it was refused. A successful load
    // appends a group, so after several loads the newest one has the index GetSize() - 1.
    int Load(const std::string& path) { return ALIGN_LoadControlData(&data, path.c_str()); }
    // The defaults pick the first set of the first route in the first group. The pointer should be
    // fetched again after a load or a removal, since the group indices shift when an earlier group
    // goes.
    CD_SET* Set(int group = 0, int route = 0, int set = 0) { return CD_FindSet(&data, group, route, set); }
    std::string ReadAll(const std::string& path)
    {
        // Binary mode keeps line ends untranslated, which the byte comparison of two save files
        // relies on. A file that cannot be opened gives an empty string, so callers check the
        // writer's return value first.
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(ControlData, FileBecomesAGroupWhoseAlignmentFollowsTheReference)
{
    FakeMessageBoxes boxes;
    ASSERT_EQ(0, Load(Write("site.xml", ctrl::ControlDocument())));
    EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Boxes()[0].text + " / " + boxes.Boxes()[0].caption : "");
    ASSERT_EQ(1, data.sectionGroups.GetSize());
    ASSERT_EQ(1, data.sectionEntries.GetSize());
    const SECTION_LAYER_ENTRY& e = data.sectionEntries[0];
    EXPECT_EQ(0, e.group);
    EXPECT_EQ(0, e.alignmentSet);
    EXPECT_EQ(0, e.alignment);
    EXPECT_EQ(1, e.shown);
    // The name begins with the file name less its extension, which is how entries of equal content
    // are told apart: the same document loaded as three.xml is listed as "three  R1  CL1".
    EXPECT_STREQ("site  R1  CL1", e.name);
    EXPECT_EQ(1, data.sectionDisplay.shown);
    // sectionWork holds the address of the current group as an integer, not its index. Hence
    // removing an earlier group leaves it valid, and it has to be changed when the current group
    // itself is removed.
    EXPECT_EQ((long long)(INT_PTR)data.sectionGroups[0], data.sectionWork) << "the new group is the current one";

    CD_SET* set = Set();
    ASSERT_TRUE(set != nullptr);
    const ALIGN_RECORD& a = set->align.alignments[0];
    // IPs: BP, KA1, the clothoid IP, KE1, the curve IP, KE2, the clothoid IP, KA2, BC, the IP, EC, EP.
    ASSERT_EQ(12, a.elements.GetSize());
    EXPECT_STREQ("BP", a.elements[0].name);
    EXPECT_STREQ("newIP1", a.elements[2].name);
    EXPECT_STREQ("newIP4", a.elements[9].name);
    EXPECT_STREQ("EP", a.elements[11].name);
    // An IP made from a clothoid fills one of the two parameters: A1 when the clothoid leads into
    // the curve (80 and 0 at element 2), A2 when it leads out (0 and 80 at element 6).
    EXPECT_EQ(80.0, a.elements[2].A1);
    EXPECT_EQ(0.0, a.elements[2].A2);
    EXPECT_EQ(0.0, a.elements[6].A1);
    EXPECT_EQ(80.0, a.elements[6].A2);
    EXPECT_EQ(400.0, a.elements[9].R);
    EXPECT_GT(a.elements[9].kind, 0) << "the second curve turns counter-clockwise";
    EXPECT_LT(a.elements[2].kind, 0) << "the first turns clockwise";

    // The reference is built from the same chain of elements as the document but computes its
    // points independently of the loader, so agreement checks the conversion and not merely the
    // reading.
    ref::Alignment r = ref::Build(ctrl::Chain(), ctrl::kStart);
    EXPECT_DOUBLE_EQ(ctrl::kStart, a.lowStation);
    EXPECT_NEAR(r.EndStation(), a.highStation, 1e-4) << "the file's length, read with four decimals";
    EXPECT_NEAR(r.EndStation(), a.elements[11].s[0], 1e-3);
    // Positions are compared along the whole line, so an element with the wrong turn or a wrong
    // joint shows even where its IP is right. The directions az and rh are fetched but not
    // compared here.
    for (double s = ctrl::kStart; s <= r.EndStation(); s += 7.77) {
        double x, y, az, rx, ry, rh;
        ALIGN_PointAtStation(&a, 0, nullptr, s, &x, &y, &az);
        r.PointAt(s, &rx, &ry, &rh);
        EXPECT_NEAR(rx, x, 1e-3) << s;
        EXPECT_NEAR(ry, y, 1e-3) << s;
    }

    // Sections: at their stations, ends across the line, design heights from the profile.
    ASSERT_EQ(1, set->align.sectionLists.GetSize());
    const SECTION_LIST& list = set->align.sectionLists[0];
    ASSERT_EQ((INT_PTR)ctrl::Sections().size(), list.GetSize());
    for (size_t i = 0; i < ctrl::Sections().size(); ++i) {
        const SECTION_RECORD& sr = list[(INT_PTR)i];
        const double st = ctrl::Sections()[i].station;
        EXPECT_STREQ(ctrl::Sections()[i].name.c_str(), sr.name);
        EXPECT_EQ(st, sr.station);
        double rx, ry, rh;
        r.PointAt(st, &rx, &ry, &rh);
        EXPECT_NEAR(rx, sr.x, 1e-3);
        EXPECT_NEAR(ry, sr.y, 1e-3);
        // x runs north and y east, and headings grow clockwise, so left is the heading less a
        // right angle. With heading 0 the left end is (x, y - 5.5) and the right end (x, y + 1.5).
        // The widths are the outermost points of the section's profile, checked below.
        EXPECT_NEAR(rx + 5.5 * std::cos(rh - kPi / 2), sr.leftX, 1e-3);
        EXPECT_NEAR(ry + 5.5 * std::sin(rh - kPi / 2), sr.leftY, 1e-3);
        EXPECT_NEAR(rx + 1.5 * std::cos(rh + kPi / 2), sr.rightX, 1e-3);
        EXPECT_NEAR(ry + 1.5 * std::sin(rh + kPi / 2), sr.rightY, 1e-3);
        // The profile ends at station 900. A section beyond it does not make the load fail and
        // gives no message; it carries the marker value, which is compared exactly because it is
        // assigned and not computed.
        if (st <= 900)
            EXPECT_NEAR(ctrl::Height(st), sr.z, 1e-9) << st;
        else
            EXPECT_EQ(SEC_UNKNOWN_HEIGHT, sr.z) << "beyond the profile the height is unknown";
    }
    ASSERT_EQ(5, set->sections.GetSize());
    const CD_SECTION& cs = set->sections[0];
    // Offsets from the centre line, left negative, ordered from left to right. The file gives each
    // point relative to the one nearer the centre: 3.5 out and 0.07 down, then 2.0 further at -2
    // percent, which is 0.04 more, so the outer left point is at -5.5 and -0.11.
    const Z_LH expected[4] = {{-5.5, -0.11}, {-3.5, -0.07}, {0, 0}, {1.5, -1.0}};
    ASSERT_EQ(4, cs.profile.GetSize());
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(expected[k].L, cs.profile[k].L);
        EXPECT_DOUBLE_EQ(expected[k].H, cs.profile[k].H);
    }
    // The section extent: the ends in plan, the heights of the profiles with known heights.
    EXPECT_NEAR(ctrl::Height(150) - 1.0, data.designExtent[4], 1e-9);
    EXPECT_NEAR(ctrl::Height(450), data.designExtent[5], 1e-9);

    // The datum and zone of the file are applied and written.
    EXPECT_EQ(2, CRS_Current.datum);
    EXPECT_EQ(9, CRS_Current.zone);
    std::string dat = ReadAll(CRS_GetParameterFilePath());
    // rfind with position 0 can match at the very start alone, so this asks whether the file
    // begins with the datum number. The zone number is looked for at the start of a later line.
    EXPECT_EQ(0u, dat.rfind("2\t", 0)) << dat;
    EXPECT_NE(std::string::npos, dat.find("\n9\t")) << dat;
}

TEST_F(ControlData, RoadGmFileRegistersItsAlignmentsWithoutSections)
{
    FakeMessageBoxes boxes;
    ASSERT_EQ(0, Load(Write("design.XML", ctrl::RoadGmDocument()))) << "the extension in capitals is accepted";
    ASSERT_EQ(1, data.sectionGroups.GetSize());
    ASSERT_EQ(1, data.sectionEntries.GetSize()) << "so that it is drawn, deleted and saved like the others";
    CD_SET* set = Set();
    ASSERT_TRUE(set != nullptr);
    EXPECT_STREQ("G1", set->name);
    EXPECT_EQ(12, set->align.alignments[0].elements.GetSize());
    EXPECT_EQ(0, set->sections.GetSize());
    // A grade is held in percent on the PVI where it begins, so three PVIs have two grades between
    // them: 2.0 from the first to the second and -1.0 from the second to the third.
    EXPECT_EQ(3, set->vertical.GetSize());
    EXPECT_DOUBLE_EQ(2.0, set->vertical[0].grade);
    EXPECT_DOUBLE_EQ(-1.0, set->vertical[1].grade);
    EXPECT_EQ(0, CRS_Current.datum) << "TD";
    EXPECT_EQ(12, CRS_Current.zone) << "two-digit zones are read whole";
}

// A good document is loaded first and a snapshot taken; then each case spoils one thing and must
// be refused with a message while the snapshot still holds. This demands that a document be
// checked completely before anything is registered, including the datum and zone, which live
// outside the data object.
TEST_F(ControlData, HostileFilesGiveAMessageAndLeaveWhatIsLoaded)
{
    FakeMessageBoxes boxes;
    ASSERT_EQ(0, Load(Write("good.xml", ctrl::ControlDocument())));
    const ALIGN_RECORD& kept = Set()->align.alignments[0];
    std::vector<double> before;
    // One number per element stands for its station and two of its points. It is later compared
    // exactly, since a refused load should not even recompute what is already there.
    for (INT_PTR i = 0; i < kept.elements.GetSize(); ++i)
        before.push_back(kept.elements[i].s[0] + kept.elements[i].px[1] + kept.elements[i].py[2]);
    const double extent[6] = {data.designExtent[0], data.designExtent[1], data.designExtent[2],
                              data.designExtent[3], data.designExtent[4], data.designExtent[5]};
    const long long current = data.sectionWork;
    const uint8_t datum = CRS_Current.datum, zone = CRS_Current.zone;

    const std::string good = ctrl::ControlDocument();
    // Works on a fresh copy of the good document, so the edits of different cases do not add up
    // and a refusal can be put down to the one change made.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string d = good;
        ctrl::Replace(d, from, to);
        return d;
    };
    // The text is the input and the file is the name it is written under. The case m.txt holds the
    // unchanged good document, so the extension alone must cause its refusal; the cut file ends in
    // the middle, which tests that nothing is registered from its readable first half.
    const struct {
        const char* name;
        std::string text;
        const char* file;
    } cases[] = {
        {"missing element point", with("<rgm:ElementPnt Name=\"KE2\"", "<rgm:ElementPnt Name=\"XX\""), "a.xml"},
        {"clothoid parameter not a number", with("A=\"80\"", "A=\"abc\""), "b.xml"},
        {"negative radius", with("Radius=\"400\"", "Radius=\"-400\""), "c.xml"},
        {"curve shorter than its chord", with("Radius=\"400\"", "Radius=\"20\""), "d.xml"},
        {"impossible zone", ctrl::ControlDocument("JGD2011", "25"), "e.xml"},
        {"zone that is no number", ctrl::ControlDocument("JGD2011", "zone"), "f.xml"},
        {"composed point without values", with(">3.5 -0.07<", "><"), "g.xml"},
        {"section without a station", with("cumulativeDist=\"450.000000\"", "cumulativeDist=\"x\""), "h.xml"},
        {"a LandXML file", "<?xml version=\"1.0\"?><LandXML><Surfaces/></LandXML>", "i.xml"},
        {"an empty file", "", "j.xml"},
        {"a cut file", good.substr(0, good.size() / 2), "k.xml"},
        {"no alignments", "<?xml version=\"1.0\"?><tsf:TSFormControlData></tsf:TSFormControlData>", "l.xml"},
        {"not an xml name", good, "m.txt"},
        {"PVIs out of order", with("CumulativeDist=\"400.000000\"", "CumulativeDist=\"50.000000\""), "n.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t shown = boxes.Count();
        EXPECT_EQ(1, Load(Write(c.file, c.text)));
        EXPECT_GT(boxes.Count(), shown) << "a message says why";
        if (boxes.Count() > shown) {
            EXPECT_EQ("処理不能", boxes.Boxes().back().caption);
        }
        // These are ASSERTs because the comparisons below reach into group 0, which must exist.
        ASSERT_EQ(1, data.sectionGroups.GetSize());
        ASSERT_EQ(1, data.sectionEntries.GetSize());
        EXPECT_EQ(current, data.sectionWork);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(extent[k], data.designExtent[k]);
        EXPECT_EQ(datum, CRS_Current.datum);
        EXPECT_EQ(zone, CRS_Current.zone);
        const ALIGN_RECORD& a = Set()->align.alignments[0];
        ASSERT_EQ((INT_PTR)before.size(), a.elements.GetSize());
        for (INT_PTR i = 0; i < a.elements.GetSize(); ++i)
            EXPECT_EQ(before[(size_t)i], a.elements[i].s[0] + a.elements[i].px[1] + a.elements[i].py[2]);
    }
    // A missing file.
    size_t shown = boxes.Count();
    // The path is formed without writing a file there, so the failure comes from opening it and
    // not from its content.
    EXPECT_EQ(1, Load(scratch.Path("missing.xml")));
    EXPECT_GT(boxes.Count(), shown);
    EXPECT_EQ(1, data.sectionGroups.GetSize());
}

TEST_F(ControlData, WithoutAVerticalProfileTheHeightsAreUnknownAndSaidOnce)
{
    FakeMessageBoxes boxes;
    std::string d = ctrl::ControlDocument();
    // The search text has no closing bracket, so it finds the tag with or without attributes. The
    // length runs from the opening tag to the end of the closing one. If the opening tag were
    // absent, erase would throw, so the test cannot go on with an unchanged document.
    size_t a = d.find("<rgm:Vertical"), b = d.find("</rgm:Vertical>");
    d.erase(a, b + strlen("</rgm:Vertical>") - a);
    ASSERT_EQ(0, Load(Write("flat.xml", d)));
    // One message for five sections: the lack of a profile is reported per document, not per
    // section. It is a notice and not a refusal, as the load still returns 0 and the sections keep
    // their plan positions.
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("縦断線形計画が登録されていません\n", boxes.Boxes()[0].text);
    const SECTION_LIST& list = Set()->align.sectionLists[0];
    ASSERT_EQ(5, list.GetSize());
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        EXPECT_EQ(SEC_UNKNOWN_HEIGHT, list[i].z);
    EXPECT_EQ(DBL_MAX, data.designExtent[4]) << "unknown heights do not widen the z range";
}

// Entries refer to groups by index, so a removal has to lower the later ones. Here the entries
// start as 0, 1, 2; removing group 0 leaves 0 and 1 for the second and third file. The current
// group is followed by address: it survives that removal, falls back to the first group when it is
// itself removed, and becomes 0 when none is left.
TEST_F(ControlData, DeletingGroupsRenumbersTheLaterEntries)
{
    FakeMessageBoxes boxes;
    ASSERT_EQ(0, Load(Write("one.xml", ctrl::ControlDocument())));
    ASSERT_EQ(0, Load(Write("two.xml", ctrl::RoadGmDocument())));
    ASSERT_EQ(0, Load(Write("three.xml", ctrl::ControlDocument())));
    ASSERT_EQ(3, data.sectionEntries.GetSize());
    SECTION_GROUP_RECORD* third = data.sectionGroups[2];
    EXPECT_EQ((long long)(INT_PTR)third, data.sectionWork);
    ALIGN_RemoveGroup(&data, 0);
    ASSERT_EQ(2, data.sectionGroups.GetSize());
    ASSERT_EQ(2, data.sectionEntries.GetSize());
    EXPECT_EQ(0, data.sectionEntries[0].group);
    EXPECT_EQ(1, data.sectionEntries[1].group);
    EXPECT_STREQ("three  R1  CL1", data.sectionEntries[1].name);
    EXPECT_EQ((long long)(INT_PTR)third, data.sectionWork) << "another group stays current";
    ALIGN_RemoveGroup(&data, 1);
    EXPECT_EQ((long long)(INT_PTR)data.sectionGroups[0], data.sectionWork) << "the first group becomes current";
    ALIGN_RemoveGroup(&data, 0);
    EXPECT_EQ(0, data.sectionGroups.GetSize());
    EXPECT_EQ(0, data.sectionEntries.GetSize());
    EXPECT_EQ(0, data.sectionWork) << "no current group is left";
    // A load after the list was emptied by single removals must work as on a new state, and
    // removing everything at once must clear the current group just as the single removals do.
    ASSERT_EQ(0, Load(Write("four.xml", ctrl::ControlDocument())));
    ALIGN_RemoveAllGroups(&data);
    EXPECT_EQ(0, data.sectionGroups.GetSize());
    EXPECT_EQ(0, data.sectionWork);
}

// DATA_GetPlanExtent takes no data argument; it works on DATA_Registered, which the fixture points
// at data. The rectangle is both input and output, and the call can only widen it.
TEST_F(ControlData, PlanExtentUnitesPointsAndAlignmentsAndNeverNarrows)
{
    FakeMessageBoxes boxes;
    // An inverted rectangle is the neutral start for a union: the first real coordinate is below
    // 1e300 and above -1e300, so it replaces both bounds. The data's own extent uses DBL_MAX and
    // -DBL_MAX in the same way.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    DATA_GetPlanExtent(&x0, &y0, &x1, &y1);
    EXPECT_EQ(1e300, x0) << "no data: the caller's rectangle stays";
    EXPECT_EQ(DBL_MAX, data.extent[0]);
    EXPECT_EQ(-DBL_MAX, data.extent[1]);
    EXPECT_EQ(DBL_MAX, data.extent[4]);
    ASSERT_EQ(0, Load(Write("ext.xml", ctrl::ControlDocument())));
    DATA_GetPlanExtent(&x0, &y0, &x1, &y1);
    // Drawing x is the survey Y: the IPs span Y 2000..2900 and X 1000..2000.
    EXPECT_EQ(2000.0, x0);
    EXPECT_EQ(2900.0, x1);
    EXPECT_EQ(1000.0, y0);
    EXPECT_EQ(2000.0, y1);
    INT_PTR k = DATA_AddPointLayer(&data, "p");
    POINT_LAYER_RECORD& L = data.pointLayers[k];
    (void)L;
    // The caller's rectangle of 0 to 5000 already holds the alignment's 2000..2900 by 1000..2000,
    // and the new layer has had no points added. Neither may pull the bounds inwards.
    double a = 0, b = 0, c = 5000, e = 5000;
    DATA_GetPlanExtent(&a, &b, &c, &e);
    EXPECT_EQ(0.0, a);
    EXPECT_EQ(5000.0, c);
}

// Two documents, one with sections and one without, are loaded, saved, read into a second object
// and saved again. Equal bytes show that nothing the save file holds was lost or altered; the
// comparisons after that check the objects rebuilt in memory, field by field.
TEST_F(ControlData, SaveAndRestoreRebuildTheGroupsAndSaveTheSameBytes)
{
    FakeMessageBoxes boxes;
    std::string site = scratch.MakeFolders("site\\data");
    scratch.MakeFolders("site\\ctrl");
    std::string one = scratch.Write("site\\ctrl\\one.xml", ctrl::ControlDocument());
    std::string two = scratch.Write("site\\ctrl\\two.xml", ctrl::RoadGmDocument());
    ASSERT_EQ(0, Load(one));
    ASSERT_EQ(0, Load(two));
    // The flag is turned away from the value a load gives it, so a restore that merely loaded the
    // documents again would be noticed.
    data.sectionEntries[1].shown = 0;
    std::string first = site + "\\save_data.rvd", second = site + "\\again.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&data, first.c_str()));
    REGISTERED_DATA_CLASS b;
    // The object being read into is made the registered one for the reading, as it would be in the
    // program. The pointer goes back to data at the end, because b is local to this test.
    DATA_Registered = &b;
    ASSERT_EQ(0, SAVE_ReadFile(&b, first.c_str()));
    ASSERT_EQ(2, b.sectionGroups.GetSize());
    ASSERT_EQ(2, b.sectionEntries.GetSize());
    EXPECT_EQ(0, b.sectionEntries[1].shown);
    ASSERT_EQ(0, SAVE_WriteFile(&b, second.c_str()));
    EXPECT_EQ(ReadAll(first), ReadAll(second)) << "the restored state saves to the same bytes";
    for (int g = 0; g < 2; ++g) {
        const ALIGN_RECORD& x = CD_FindSet(&data, g, 0, 0)->align.alignments[0];
        const ALIGN_RECORD& y = CD_FindSet(&b, g, 0, 0)->align.alignments[0];
        ASSERT_EQ(x.elements.GetSize(), y.elements.GetSize());
        for (INT_PTR i = 0; i < x.elements.GetSize(); ++i) {
            const ALIGN_ELEMENT& p = x.elements[i];
            const ALIGN_ELEMENT& q = y.elements[i];
            // Compares the bytes from ipX up to and including clothoidPair, so it depends on the
            // order in which ALIGN_ELEMENT declares its fields: one added outside that span is not
            // covered. The name is compared as a string, since bytes behind its terminator carry
            // no meaning.
            EXPECT_EQ(0, memcmp(&p.ipX, &q.ipX, (const char*)(&p.clothoidPair + 1) - (const char*)&p.ipX)) << i;
            EXPECT_STREQ(p.name, q.name);
        }
        const ALIGN_SET& sx = CD_FindSet(&data, g, 0, 0)->align;
        const ALIGN_SET& sy = CD_FindSet(&b, g, 0, 0)->align;
        ASSERT_EQ(sx.sectionLists.GetSize(), sy.sectionLists.GetSize());
        for (INT_PTR l = 0; l < sx.sectionLists.GetSize(); ++l) {
            ASSERT_EQ(sx.sectionLists[l].GetSize(), sy.sectionLists[l].GetSize());
            // Whole records are compared as bytes, including the name buffers and any padding, so
            // a restored section has to be identical to the saved one and not just equal in its
            // values.
            for (INT_PTR i = 0; i < sx.sectionLists[l].GetSize(); ++i)
                EXPECT_EQ(0, memcmp(&sx.sectionLists[l][i], &sy.sectionLists[l][i], sizeof(SECTION_RECORD)));
        }
    }
    DATA_Registered = &data;
}

TEST(ControlConversion, CurveIpFromItsEnds)
{
    // A quarter circle of radius 100 from (0, 0) to (100, 100), clockwise: centre (0, 100), IP (100, 0).
    double x, y;
    // The IP is where the end tangents meet. With the centre at (0, 100) the start tangent runs
    // along x from (0, 0) and the end tangent along y through (100, 100), which gives (100, 0).
    // The sixth argument is the direction, 0 for clockwise and 1 for counter-clockwise.
    ASSERT_EQ(0, CD_CurveIP(0, 0, 100, 100, 100, 0, &x, &y));
    EXPECT_NEAR(100, x, 1e-9);
    EXPECT_NEAR(0, y, 1e-9);
    // Counter-clockwise: centre (100, 0), IP (0, 100).
    ASSERT_EQ(0, CD_CurveIP(0, 0, 100, 100, 100, 1, &x, &y));
    EXPECT_NEAR(0, x, 1e-9);
    EXPECT_NEAR(100, y, 1e-9);
    // Input without a solution gives 1. For R = 100 the ends can be at most 200 apart, and 300 is
    // asked here; coinciding ends leave no chord to take a direction from.
    EXPECT_EQ(1, CD_CurveIP(0, 0, 300, 0, 100, 0, &x, &y)) << "ends further apart than 2R";
    EXPECT_EQ(1, CD_CurveIP(0, 0, 0, 0, 100, 0, &x, &y)) << "one point";
    EXPECT_EQ(1, CD_CurveIP(0, 0, 10, 0, 0, 0, &x, &y)) << "no radius";
    EXPECT_EQ(1, CD_CurveIP(0, 0, 10, 0, 100, 2, &x, &y)) << "no direction";
}

TEST(ControlConversion, FourTermClothoidAgreesWithTheSeriesForSmallRatios)
{
    for (double q : {0.05, 0.2, 0.5}) {
        // q is L / R and A squared is L times R. For q = 0.5 that is L = 150, A = 212.13 and an
        // end angle tau = L / 2R = 0.25 rad. The series in X and Y is cut after four terms, so it
        // is compared for small ratios, where the dropped terms are negligible.
        const double R = 300, L = q * R, A = std::sqrt(L * R);
        double l, X, Y, tau, XM, RdR, TL;
        CD_ClothoidBlock(A, R, &l, &X, &Y, &tau, &XM, &RdR, &TL);
        double c, s;
        ref::Fresnel(L / A, &c, &s);
        EXPECT_NEAR(A * c, X, 1e-9 * L) << q;
        EXPECT_NEAR(A * s, Y, 1e-8 * L) << q;
        // The long tangent: from the end point, Y / tan(tau) is the distance along x back to where
        // the end tangent cuts the start tangent, and subtracting it from X leaves the distance
        // from the start to the IP.
        EXPECT_NEAR(X - Y / std::tan(tau), TL, 1e-9);
    }
}

TEST(ControlConversion, ZoneAndDatumTexts)
{
    // These numbers are the ones CRS_Current.datum holds and the parameter file begins with, so
    // they cannot be renumbered freely. An unknown text gives -1, because 0 is a valid datum.
    EXPECT_EQ(1, CD_DatumOfText("JGD2000"));
    EXPECT_EQ(2, CD_DatumOfText("JGD2011"));
    EXPECT_EQ(0, CD_DatumOfText("TD"));
    EXPECT_EQ(3, CD_DatumOfText("WGS84"));
    EXPECT_EQ(-1, CD_DatumOfText("Tokyo"));
    // The number may have text before or after it. Zones 1 to 19 are accepted, and a longer number
    // is refused as a whole: "123" is not cut to 12, nor is "20" read as 2.
    EXPECT_EQ(9, CD_ZoneOfText("9"));
    EXPECT_EQ(12, CD_ZoneOfText("12"));
    EXPECT_EQ(9, CD_ZoneOfText("9(X,Y)"));
    EXPECT_EQ(19, CD_ZoneOfText("平面直角座標系19系"));
    EXPECT_EQ(7, CD_ZoneOfText("ｹｲ7"));  // half-width kana are single bytes
    EXPECT_EQ(0, CD_ZoneOfText(""));
    EXPECT_EQ(-1, CD_ZoneOfText("20"));
    EXPECT_EQ(-1, CD_ZoneOfText("0"));
    EXPECT_EQ(-1, CD_ZoneOfText("abc"));
    EXPECT_EQ(-1, CD_ZoneOfText("123"));
}

TEST(SectionProfile, ComposedPointsChainAndOrderFromLeftToRight)
{
    // location is 0 for the centre, 1 for left and 2 for right. dataType says how the two values
    // are read: 0 is a distance and a height difference, 1 a distance and a grade in percent, 2 a
    // height difference and the distance per unit of height.
    auto pnt = [](int location, int type, double v1, double v2) {
        CTRL_COMPOSED_PNT p = {};
        p.location = (unsigned char)location;
        p.dataType = (unsigned char)type;
        p.step = v1;
        p.change = v2;
        return p;
    };
    {
        // Points come from the centre outward, the left side first, and the result runs from left
        // to right, so the left side is reversed. On the right a height of -1.0 at a ratio of 1.5
        // gives a distance of 1.5. The left distances 3.5 and 2.0 add up to -5.5.
        CTRL_COMPOSED_PNT pts[4] = {pnt(0, 0, 0, 0), pnt(1, 0, 3.5, -0.07), pnt(1, 1, 2.0, -2.0), pnt(2, 2, -1.0, 1.5)};
        CArray<Z_LH, const Z_LH&> prof;
        EXPECT_EQ(4, SEC_BuildProfile(pts, 4, &prof));
        const double L[4] = {-5.5, -3.5, 0, 1.5}, H[4] = {-0.11, -0.07, 0, -1.0};
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(L[k], prof[k].L);
            EXPECT_DOUBLE_EQ(H[k], prof[k].H);
        }
    }
    {
        // Centre and right points only: the profile starts with the centre; values are rounded.
        CTRL_COMPOSED_PNT pts[3] = {pnt(0, 0, 0, 0), pnt(2, 0, 3.123449, 0.5), pnt(2, 2, -2.0, 2.0)};
        CArray<Z_LH, const Z_LH&> prof;
        EXPECT_EQ(3, SEC_BuildProfile(pts, 3, &prof));
        EXPECT_DOUBLE_EQ(0.0, prof[0].L);
        // Values are rounded to four decimals before they are chained, so later points build on
        // the rounded ones: 3.1234 + 2.0 x 2.0 = 7.1234, and the height is 0.5 - 2.0 = -1.5.
        EXPECT_DOUBLE_EQ(3.1234, prof[1].L);
        EXPECT_DOUBLE_EQ(3.1234, pts[1].step) << "written back rounded";
        EXPECT_DOUBLE_EQ(7.1234, prof[2].L) << "a falling rate still moves outward";
        EXPECT_DOUBLE_EQ(-1.5, prof[2].H);
    }
    {
        CTRL_COMPOSED_PNT pts[1] = {pnt(1, 0, 1, 1)};
        CArray<Z_LH, const Z_LH&> prof;
        EXPECT_EQ(0, SEC_BuildProfile(pts, 1, &prof)) << "one point appends nothing";
    }
}

TEST(SectionProfile, VerticalHeightsOnGradesAndCurves)
{
    CArray<CD_PVI, const CD_PVI&> v;
    // The fields used are the station, the height, the grade in percent towards the next PVI and
    // the length of the vertical curve. From a to b the grade is 2 m in 100 m, from b to c -2 m in
    // 200 m, and the curve at b reaches 20 m to either side, from 80 to 120.
    CD_PVI a = {0, 10, 10, 2.0, 0}, b = {100, 12, 12, -1.0, 40}, c = {300, 10, 10, 0, 0};
    v.Add(a), v.Add(b), v.Add(c);
    double h = 0;
    EXPECT_EQ(0, CD_ProfileHeight(50, &v, &h, 1));
    EXPECT_DOUBLE_EQ(11.0, h);
    EXPECT_EQ(0, CD_ProfileHeight(100, &v, &h, 1));
    // (-0.01 - 0.02) x 40 / 8 is -0.15, so the road passes the PVI at 11.85 and not at 12. The
    // value just before station 100 is checked further down too, so the PVI's own height must not
    // appear as a step there.
    EXPECT_NEAR(12.0 + (-0.01 - 0.02) * 40 / 8, h, 1e-12) << "at a PVI with a curve: on the parabola";
    EXPECT_EQ(0, CD_ProfileHeight(0, &v, &h, 1));
    EXPECT_EQ(10.0, h) << "at a PVI without a curve: its own height";
    EXPECT_EQ(0, CD_ProfileHeight(300, &v, &h, 1));
    EXPECT_EQ(10.0, h);
    // The vertical curve meets both grade lines at its ends and lies (g2 - g1) L / 8 off the PVI.
    EXPECT_EQ(0, CD_ProfileHeight(80, &v, &h, 1));
    EXPECT_NEAR(11.6, h, 1e-12);
    EXPECT_EQ(0, CD_ProfileHeight(120, &v, &h, 1));
    EXPECT_NEAR(11.8, h, 1e-12);
    EXPECT_EQ(0, CD_ProfileHeight(100 - 1e-9, &v, &h, 1));
    EXPECT_NEAR(12.0 + (-0.01 - 0.02) * 40 / 8, h, 1e-9);
    // The range is closed: 0 and 300 were answered above, while -1 and 301 are refused and not
    // extrapolated.
    EXPECT_EQ(1, CD_ProfileHeight(-1, &v, &h, 1));
    EXPECT_EQ(1, CD_ProfileHeight(301, &v, &h, 1));
    FakeMessageBoxes boxes;
    CArray<CD_PVI, const CD_PVI&> none;
    // This call leaves out the last argument and expects a message, so the fake boxes are put in
    // place just before it. The calls above pass 1 and run without them.
    EXPECT_EQ(1, CD_ProfileHeight(5, &none, &h));
    EXPECT_EQ(1u, boxes.Count());
}

TEST(SectionTyped, StationRangeIsInclusiveAndNoAlignmentIsSaid)
{
    FakeMessageBoxes boxes;
    ALIGN_SET set;
    ALIGN_InitSet(&set);
    SECTION_RECORD r;
    EXPECT_EQ(1, SEC_TypedSection(&set, &r));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("中心線が登録されていません\n先に登録して下さい", boxes.Boxes()[0].text);
    INT_PTR k = ALIGN_AllocRecord(&set);
    ALIGN_ResetRecord(&set, k);
    ALIGN_AddIP(&set, k, "A", 0, 0, 0, 0, 0);
    // Two IPs make a straight line along x of 100 m. As the stations start at 10, station 110 is
    // the point x = 100. The start station is set before ALIGN_ComputeElements, which works out
    // the elements from the IPs and that station.
    ALIGN_AddIP(&set, k, "B", 100, 0, 0, 0, 0);
    set.alignments[0].startStation = 10;
    set.alignments[0].lowStation = 10;
    set.alignments[0].highStation = 110;
    ALIGN_ComputeElements(&set, k);
    double st = 110;
    // The line's heading is 0, so a left width of 5 puts that end at y = -5 and a right width of 7
    // puts the other at y = 7. Station 110 is the last one allowed, and the section is named after
    // it with six decimals.
    ASSERT_EQ(0, SEC_SectionAtTypedStation(&set, 0, 5, 7, &st, &r));
    EXPECT_STREQ("110.000000", r.name);
    EXPECT_EQ(SEC_UNKNOWN_HEIGHT, r.z);
    EXPECT_NEAR(100, r.x, 1e-12);
    EXPECT_NEAR(-5, r.leftY, 1e-12);
    EXPECT_NEAR(7, r.rightY, 1e-12);
    st = 111;
    EXPECT_EQ(1, SEC_SectionAtTypedStation(&set, 0, 5, 7, &st, &r));
    // Names longer than the field are cut before a double-byte character, never inside one.
    std::string longName(126, 'a');
    // The first double-byte character begins right after the 126 letters. A result of 126 bytes
    // means that neither of its halves was kept, whereas a plain cut by size could leave a lone
    // lead byte.
    longName += "断面";
    SEC_SetName(&r, longName.c_str());
    EXPECT_EQ(126u, strlen(r.name));
    ALIGN_FreeSet(&set);
}


TEST_F(ControlData, WidestSectionsOfTheEntrysSetOrFiftyWithoutSections)
{
    FakeMessageBoxes boxes;
    ASSERT_EQ(0, Load(Write("w.xml", ctrl::ControlDocument())));
    ASSERT_EQ(0, Load(Write("r.xml", ctrl::RoadGmDocument())));
    double left = 0, right = 0;
    // Widths come back as positive distances for either side, although the profile stores the left
    // one as -5.5. The second entry has no sections to measure, so it gets 50 on both sides.
    SEC_MaxSectionWidths(&data, &data.sectionEntries[0], &left, &right);
    EXPECT_NEAR(5.5, left, 1e-9);
    EXPECT_NEAR(1.5, right, 1e-9);
    SEC_MaxSectionWidths(&data, &data.sectionEntries[1], &left, &right);
    EXPECT_EQ(50.0, left) << "a RoadGM group has no sections";
    EXPECT_EQ(50.0, right);
}

namespace {
// The answers waiting for FakePrompt, first one first. The list is shared between the tests and
// the hook because a plain function pointer cannot carry state, so a test fills or clears it
// before each question.
std::vector<std::string> g_answers;
// Stands in for typing on the message line: each call takes one answer off the list and reports it
// as entered. An empty list counts as a cancel, which also ends the asking loop if the code under
// test wants more answers than the test supplied.
unsigned short FakePrompt(int, const char*, double, double, double, int, char* out)
{
    if (g_answers.empty())
        return GLIB_INPUT_PICK;  // cancelled
    std::string a = g_answers.front();
    g_answers.erase(g_answers.begin());
    strcpy(out, a.c_str());
    return GLIB_INPUT_ENTER;
}
}  // namespace

TEST(SectionTyped, TheStationIsAskedUntilItFitsOrTheUserCancels)
{
    FakeMessageBoxes boxes;
    ALIGN_SET set;
    ALIGN_InitSet(&set);
    INT_PTR k = ALIGN_AllocRecord(&set);
    ALIGN_ResetRecord(&set, k);
    ALIGN_AddIP(&set, k, "A", 0, 0, 0, 0, 0);
    ALIGN_AddIP(&set, k, "B", 100, 0, 0, 0, 0);
    set.alignments[0].highStation = 100;
    ALIGN_ComputeElements(&set, k);
    SECTION_RECORD r;
    // Without the message line's input the question is a cancel, not an endless wait.
    auto savedHook = GLIB_PromptHook;
    GLIB_PromptHook = nullptr;
    EXPECT_EQ(1, SEC_TypedSection(&set, &r));
    GLIB_PromptHook = FakePrompt;
    short savedActive = GLIB_Views[3].active;
    GLIB_Views[3].active = 1;
    // Three questions are asked. "abc" is no number and is asked again without a message, "150"
    // lies beyond the end at 100 and brings the one message box, and "60" is accepted.
    g_answers = {"abc", "150", "60"};
    EXPECT_EQ(0, SEC_TypedSection(&set, &r));
    EXPECT_EQ(60.0, r.station);
    // The end lies 100 m to the left although none of the answers gives a width, so that distance
    // comes from SEC_TypedSection itself.
    EXPECT_NEAR(-100, r.leftY, 1e-12);
    ASSERT_EQ(1u, boxes.Count()) << "the station beyond the range is refused";
    EXPECT_EQ("距離が不適当です\n再度入力して下さい", boxes.Boxes()[0].text);
    EXPECT_EQ("警告", boxes.Boxes()[0].caption);
    g_answers.clear();
    EXPECT_EQ(1, SEC_TypedSection(&set, &r)) << "cancelled";
    // The view flag and the hook are globals, so both go back to their saved values for the tests
    // that follow.
    GLIB_Views[3].active = savedActive;
    GLIB_PromptHook = savedHook;
    ALIGN_FreeSet(&set);
}

TEST(ControlConversion, ClothoidsFromAStraightIntoAStraightAndBetweenRadii)
{
    // Elements from P0 along X: a clothoid of A = 100 from the straight onto R = 200, then one
    // between radii 200 and 400 (an egg), then one from 400 back to the straight; the element
    // points where the heading integrated here puts them.
    const chain::Alignment r(0, 0, 0, 0,
                             {{'S', true, 0, 200, 100, 0}, {'S', true, 200, 400, 100, 0}, {'S', true, 400, 0, 100, 0}});
    ROADGM_ALIGNMENT al;
    al.horizontal.elementPnts.SetSize(4);
    double px[4], py[4], heading[4];
    // Element i starts at point i and ends at point i + 1, so three elements need four points; the
    // last one is the end of the whole line. The names P0 to P3 are what the elements refer to
    // below.
    for (int i = 0; i < 4; ++i) {
        r.PointAt(i < 3 ? r.parts[i].s0 : r.End(), &px[i], &py[i], &heading[i]);
        al.horizontal.elementPnts[i].Name.Format("P%d", i);
        al.horizontal.elementPnts[i].x = px[i];
        al.horizontal.elementPnts[i].y = py[i];
    }
    al.horizontal.gmElements.SetSize(3);
    // A radius of 0 stands for a straight. The lengths follow from A squared times the change of
    // curvature: 10000 x 1/200 = 50, then 10000 x (1/200 - 1/400) = 25, then 10000 x 1/400 = 25.
    const double radii[3][2] = {{0, 200}, {200, 400}, {400, 0}};
    for (int i = 0; i < 3; ++i) {
        ROADGM_GM_ELEMENT& g = al.horizontal.gmElements[i];
        g.Name.Format("C%d", i);
        g.StartElementPnt.Format("P%d", i);
        g.EndElementPnt.Format("P%d", i + 1);
        g.kind = ROADGM_CLOTHOID;
        g.param.direction = 0;
        g.param.StartRadius = radii[i][0];
        g.param.EndRadius = radii[i][1];
        g.param.A = 100;
        g.param.Length = r.parts[i].length;
    }
    CD_SET set;
    // The set just refers to the alignment, a local declared before it, so al outlives the set and
    // is still there for the second conversion below.
    set.source = &al;
    CArray<CD_POINT, CD_POINT&> points;
    CArray<CD_ELEMENT, CD_ELEMENT&> elements;
    CArray<CD_IP, const CD_IP&> ips;
    CArray<ALIGN_PART, const ALIGN_PART&> parts;
    CString problem;
    ASSERT_EQ(0, CD_ConvertPlan(&set, &points, &elements, &ips, &problem, &parts)) << (const char*)problem;
    // P0, IP, P1, IP, P2, IP, P3.
    ASSERT_EQ(7, ips.GetSize());
    // nameIndex leads back to the element point an IP was named from; -1 marks one that was
    // computed as a tangent intersection and has no point in the file.
    EXPECT_EQ(0, ips[0].nameIndex);
    EXPECT_EQ(-1, ips[1].nameIndex);
    EXPECT_EQ(100.0, ips[1].A1) << "from the straight: the entering clothoid";
    EXPECT_EQ(200.0, ips[1].R);
    EXPECT_EQ(0.0, ips[1].A2);
    // Between radii: the IP where the tangents at P1 and P2 meet, without curve numbers of its own
    // (the curve is the true one, below).
    EXPECT_EQ(0.0, ips[3].A1);
    EXPECT_EQ(0.0, ips[3].R);
    EXPECT_EQ(0.0, ips[3].A2);
    // Solves P1 + t1 u1 = P2 + t2 u2 for t1. Taking the cross product with u2 removes t2, and the
    // cross product of the two directions is the sine of the angle between them, which is not zero
    // because the egg turns.
    const double d = std::sin(heading[2] - heading[1]);
    const double t1 = ((px[2] - px[1]) * std::sin(heading[2]) - (py[2] - py[1]) * std::cos(heading[2])) / d;
    EXPECT_NEAR(px[1] + t1 * std::cos(heading[1]), ips[3].x, 1e-8);
    EXPECT_NEAR(py[1] + t1 * std::sin(heading[1]), ips[3].y, 1e-8);
    EXPECT_EQ(0.0, ips[5].A1);
    EXPECT_EQ(100.0, ips[5].A2) << "into the straight: the leaving clothoid";
    EXPECT_EQ(400.0, ips[5].R);
    // The entering clothoid's IP lies on its start tangent, T_L from the start: the tangent of a
    // clockwise clothoid is the chord direction less its polar angle.
    double L, X, Y, tau, XM, RdR, TL;
    CD_ClothoidBlock(100, 200, &L, &X, &Y, &tau, &XM, &RdR, &TL);
    // v is the direction of the chord and sigma the angle between the chord and the start tangent.
    // The line starts with heading 0, so the two cancel and the IP falls on the x axis at T_L,
    // about 33.4 m from the start.
    const double v = std::atan2(py[1], px[1]), sigma = std::asin(Y / std::hypot(X, Y));
    EXPECT_NEAR(TL * std::cos(v - sigma), ips[1].x, 1e-9);
    EXPECT_NEAR(TL * std::sin(v - sigma), ips[1].y, 1e-9);
    // The parts: curvature 0 -> 1/200 over 50 m, 1/200 -> 1/400 over 25 m, 1/400 -> 0 over 25 m,
    // each from its element point in the direction of travel there.
    ASSERT_EQ(3, parts.GetSize());
    const double k[3][2] = {{0, 1 / 200.0}, {1 / 200.0, 1 / 400.0}, {1 / 400.0, 0}}, lengths[3] = {50, 25, 25};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ALIGN_PART_CLOTHOID, parts[i].kind);
        EXPECT_DOUBLE_EQ(k[i][0], parts[i].k0);
        EXPECT_DOUBLE_EQ(k[i][1], parts[i].k1);
        EXPECT_NEAR(lengths[i], parts[i].length, 1e-12);
        // The start point is compared exactly because it is taken over from the file, while the
        // end point is computed by following the curve and so has a tolerance.
        EXPECT_EQ(px[i], parts[i].x);
        EXPECT_NEAR(heading[i], parts[i].azimuth, 1e-10);
        EXPECT_NEAR(px[i + 1], parts[i].ex, 1e-8);
        EXPECT_NEAR(py[i + 1], parts[i].ey, 1e-8);
    }
    // An element point that is not there fails the conversion with its name.
    al.horizontal.gmElements[1].EndElementPnt = "P9";
    EXPECT_EQ(1, CD_ConvertPlan(&set, &points, &elements, &ips, &problem));
    EXPECT_NE(-1, problem.Find("P9"));
}

namespace {

// The parts of an alignment and its sections as numbers, to compare whole states.
std::vector<double> StateOf(const CD_SET* set)
{
    // Everything goes into one vector in a fixed order, so two states can be compared with a
    // single ==. The comparison is exact, and an added or lost part or section shows too, because
    // it changes the length.
    std::vector<double> v;
    const ALIGN_RECORD& a = set->align.alignments[0];
    for (INT_PTR j = 0; j < a.parts.GetSize(); ++j) {
        const ALIGN_PART& p = a.parts[j];
        v.insert(v.end(), {(double)p.kind, p.x, p.y, p.azimuth, p.station, p.length, p.k0, p.k1});
    }
    for (INT_PTR i = 0; i < a.elements.GetSize(); ++i)
        v.insert(v.end(), {a.elements[i].ipX, a.elements[i].ipY, a.elements[i].s[0]});
    v.insert(v.end(), {a.lowStation, a.highStation, a.extent[0], a.extent[1], a.extent[2], a.extent[3]});
    for (INT_PTR l = 0; l < set->align.sectionLists.GetSize(); ++l)
        for (INT_PTR i = 0; i < set->align.sectionLists[l].GetSize(); ++i) {
            const SECTION_RECORD& r = set->align.sectionLists[l][i];
            v.insert(v.end(), {r.station, r.x, r.y, r.z, r.leftX, r.leftY, r.rightX, r.rightY});
        }
    return v;
}

}  // namespace

TEST_F(ControlData, EggClothoidsBetweenArcsFollowTheIntegratedLineToATenthOfAMillimetre)
{
    FakeMessageBoxes boxes;
    // Element points to a micrometre (the line to a tenth of a millimetre) and, as many design
    // tools write them, to a millimetre (the line to a few millimetres).
    const struct {
        int decimals;
        bool cw;
    } runs[] = {{6, true}, {6, false}, {3, true}, {3, false}};
    for (const auto& run : runs) {
        const int decimals = run.decimals;
        const bool cw = run.cw;
        SCOPED_TRACE(std::string(cw ? "clockwise, the egg widening" : "counter-clockwise, the egg tightening") + ", " +
                     std::to_string(decimals) + " decimals");
        // The file's rounding sets the limit: coordinates written to a millimetre cannot define
        // the line better than that, and the error grows along the elements that are fitted to
        // them.
        const double tol = decimals == 6 ? 1e-4 : 5e-3;
        const chain::Alignment r(-41250.125, 18760.5, 1.1, 1250.0, chain::RoadChain(cw));
        // Sections at the element points that start and end the egg, one in it, and one at the
        // PVI with a vertical curve of 60 m.
        const chain::Placed& egg = r.parts[3];
        // (Stations as a file writes them, to a tenth of a millimetre.)
        const double pvi = std::round((egg.s0 + 0.4 * egg.length) * 1e4) / 1e4, last = 1900;
        const std::vector<chain::Pvi> pvis = {{r.start, 40.0, 0}, {pvi, 43.0, 60}, {last, 38.5, 0}};
        // The sections are not in order of station: BC lies before the egg but comes last. The
        // loop below pairs list[i] with cuts[i], so the loaded list has to keep the order of the
        // file.
        const std::vector<chain::Cut> cuts = {{"KE", egg.s0}, {"PVI", pvi}, {"EGG", egg.s0 + 0.8 * egg.length},
                                              {"KA", egg.s0 + egg.length}, {"BC", r.parts[1].s0}};
        const size_t shown = boxes.Count();
        ASSERT_EQ(0, Load(Write((std::string(cw ? "egg_cw" : "egg_ccw") + std::to_string(decimals) + ".xml").c_str(),
                                chain::Document(r, pvis, cuts, true, decimals))));
        ASSERT_EQ(shown, boxes.Count()) << boxes.Boxes().back().text;
        // The data is not cleared between the four runs, so the groups pile up and the newest is
        // the last one. The message count is taken relative to shown for the same reason.
        CD_SET* set = Set((int)data.sectionGroups.GetSize() - 1);
        ASSERT_TRUE(set != nullptr);
        const ALIGN_RECORD& a = set->align.alignments[0];
        // Stations run on without a gap to the end of the line.
        ASSERT_EQ((INT_PTR)r.parts.size(), a.parts.GetSize());
        for (INT_PTR j = 0; j < a.parts.GetSize(); ++j) {
            EXPECT_NEAR(r.parts[(size_t)j].s0, a.parts[j].station, decimals == 6 ? 1e-6 : 1e-2) << j;
            EXPECT_NEAR(r.parts[(size_t)j].length, a.parts[j].length, decimals == 6 ? 1e-6 : 5e-3) << j;
            if (j > 0) {
                // Exact on purpose: a part has to start at the very number where the one before it
                // ends, otherwise a station in the gap would belong to no part.
                EXPECT_EQ(a.parts[j - 1].station + a.parts[j - 1].length, a.parts[j].station) << j;
            }
        }
        EXPECT_NEAR(r.End(), a.highStation, 1e-4);
        // Every 2.5 m, and at the element points: the point of the integrated line, the
        // direction of travel.
        std::vector<double> stations;
        for (double s = r.start; s < r.End(); s += 2.5)
            stations.push_back(s);
        for (const chain::Placed& p : r.parts)
            stations.push_back(p.s0);
        stations.push_back(r.End());
        for (double s : stations) {
            double x, y, az, rx, ry, rh;
            ALIGN_PointAtStation(&a, 0, nullptr, s, &x, &y, &az);
            r.PointAt(s, &rx, &ry, &rh);
            EXPECT_LT(std::hypot(x - rx, y - ry), tol) << "station " << s;
            // remainder folds the difference into -pi..pi, so directions on either side of a full
            // turn compare as close: 0.01 and 2 pi - 0.01 differ by 0.02, not by almost 2 pi.
            EXPECT_LT(std::fabs(std::remainder(az - rh, 2 * kPi)), tol / 10) << "station " << s;
        }
        // Station and offset beside the egg and its arcs.
        for (size_t j = 2; j <= 4; ++j)
            for (double f : {0.0, 0.3, 0.7, 1.0})
                for (double w : {-12.0, -1.5, 1.5, 12.0}) {
                    // Parts 2 to 4 are the egg and its neighbours. With f at 0 or 1 the foot lies
                    // exactly on a joint, where two elements could each claim or miss it. A
                    // negative w is to the left, as the expected side below shows.
                    const double s = r.parts[j].s0 + f * r.parts[j].length;
                    double px, py;
                    r.Beside(s, w, &px, &py);
                    double off, fx, fy, st;
                    const int side = ALIGN_FindStationOffset(px, py, &a, &off, &fx, &fy, &st);
                    ASSERT_NE(ALIGN_NO_FOOT, side) << s << " " << w;
                    EXPECT_NEAR(s, st, 2 * tol) << s << " " << w;
                    EXPECT_NEAR(std::fabs(w), off, tol) << s << " " << w;
                    EXPECT_EQ(w > 0 ? ALIGN_RIGHT : ALIGN_LEFT, side) << s << " " << w;
                }
        // Sections: the left end 5.5 m to the left of the direction of travel, the right end 1.5 m
        // to the right, also at the element points; the design height on the profile, at the
        // PVI on its parabola (the PVI's height corrected by the middle ordinate).
        const SECTION_LIST& list = set->align.sectionLists[0];
        ASSERT_EQ((INT_PTR)cuts.size(), list.GetSize());
        // Grades as plain ratios, in metres per metre, computed from the PVIs themselves and not
        // read from the loaded data.
        const double g1 = (43.0 - 40.0) / (pvi - r.start), g2 = (38.5 - 43.0) / (last - pvi);
        // Inside the curve the height is the entering grade line plus a parabola with the
        // coefficient (g2 - g1) / (2 x 60), hence 120. At the PVI, 30 m in, that adds (g2 - g1) x
        // 900 / 120 = (g2 - g1) x 7.5, the same as the 60 / 8 used below.
        auto height = [&](double s) {
            const double begin = pvi - 30, endCurve = pvi + 30;
            if (s > begin && s < endCurve)
                return 43.0 - g1 * 30 + g1 * (s - begin) + (g2 - g1) / 120.0 * (s - begin) * (s - begin);
            return s <= pvi ? 40.0 + g1 * (s - r.start) : 43.0 + g2 * (s - pvi);
        };
        for (size_t i = 0; i < cuts.size(); ++i) {
            SCOPED_TRACE(cuts[i].name);
            const SECTION_RECORD& sr = list[(INT_PTR)i];
            double lx, ly, rx, ry;
            r.Beside(cuts[i].station, -5.5, &lx, &ly);
            r.Beside(cuts[i].station, 1.5, &rx, &ry);
            EXPECT_LT(std::hypot(sr.leftX - lx, sr.leftY - ly), 2 * tol);
            EXPECT_LT(std::hypot(sr.rightX - rx, sr.rightY - ry), 2 * tol);
            EXPECT_NEAR(cuts[i].station, sr.station, 5e-5) << "read to four decimals";
            // The expected height is taken at the station as loaded, not at the one asked for: the
            // two may differ by the rounding in the file, and at this tolerance the grade would
            // turn that into an error.
            EXPECT_NEAR(height(sr.station), sr.z, 1e-9);
        }
        EXPECT_NEAR(43.0 + (g2 - g1) * 60 / 8, list[1].z, 1e-9) << "the middle ordinate at the PVI";
    }
}

TEST_F(ControlData, ArcsOfMoreThanHalfATurnAreTheArcsTheFileDescribes)
{
    FakeMessageBoxes boxes;
    int n = 0;
    // Points to a micrometre (lengths and positions to a hundredth of a millimetre) and, as many
    // design tools write them, to a millimetre (then to a few millimetres).
    for (int decimals : {6, 3})
        for (double degrees : {170.0, 179.0, 180.0, 181.0, 270.0})
            for (bool lengths : {true, false}) {
                // The same chord belongs to two arcs of one radius: turns of 179 and 181 degrees
                // both span 2R sin 89.5. The choice must come from the stated length or, where the
                // document has none, from the directions of the neighbouring straights, so both
                // ways are run on either side of 180.
                SCOPED_TRACE(std::to_string(degrees) + (lengths ? " with lengths" : " from the tangents") + ", " +
                             std::to_string(decimals) + " decimals");
                const double R = 100, turn = degrees * kPi / 180, tol = decimals == 6 ? 1e-5 : 4e-3;
                const chain::Alignment r(500, 700, 0.3, 0,
                                         {{'L', false, 0, 0, 0, 60}, {'C', false, R, 0, 0, R * turn}, {'L', false, 0, 0, 0, 60}});
                const size_t shown = boxes.Count();
                ASSERT_EQ(0, Load(Write(("arc" + std::to_string(n++) + ".xml").c_str(),
                                        chain::Document(r, {}, {}, lengths, decimals))));
                ASSERT_EQ(shown, boxes.Count()) << boxes.Boxes().back().text;
                const ALIGN_RECORD& a = Set((int)data.sectionGroups.GetSize() - 1)->align.alignments[0];
                // Two straights of 60 m and the arc, so 434.16 m for the half circle. Had the
                // shorter arc been taken for 270 degrees, the line would be 314 m too short.
                EXPECT_NEAR(120 + R * turn, a.parts[2].station + a.parts[2].length, tol);
                for (double s = 0; s <= r.End(); s += 5) {
                    double x, y, az, rx, ry, rh;
                    ALIGN_PointAtStation(&a, 0, nullptr, s, &x, &y, &az);
                    r.PointAt(s, &rx, &ry, &rh);
                    ASSERT_LT(std::hypot(x - rx, y - ry), decimals == 6 ? 1e-4 : 5e-3) << s;
                }
            }
    // Near half a circle a length 0.5 m off hardly moves the chord, but the tangents tell.
    {
        // Adding 0.5 m to the arc turns it by 0.29 degrees more but lengthens the chord of nearly
        // 200 m by about 4 mm. Comparing chords alone would hardly show it; the straights on both
        // sides fix the turn much more sharply.
        const chain::Alignment r(500, 700, 0.3, 0,
                                 {{'L', false, 0, 0, 0, 60}, {'C', false, 100, 0, 0, 100 * kPi * 179 / 180}, {'L', false, 0, 0, 0, 60}});
        std::string d = chain::Document(r, {}, {});
        ctrl::Replace(d, "Length=\"" + chain::F(r.parts[1].length) + "\"", "Length=\"" + chain::F(r.parts[1].length + 0.5) + "\"");
        const size_t shown = boxes.Count();
        EXPECT_EQ(1, Load(Write("arc_long.xml", d)));
        ASSERT_EQ(shown + 1, boxes.Count());
        // The curve is the second element, and the message has to name it so that the user can
        // find the wrong number in the file.
        EXPECT_NE(std::string::npos, boxes.Boxes().back().text.find("[ E2 ]")) << boxes.Boxes().back().text;
    }
    // Without lengths and without a tangent of a neighbour the file cannot say which arc.
    const chain::Alignment lone(500, 700, 0.3, 0, {{'C', true, 100, 0, 0, 100 * 4.0}});
    const size_t shown = boxes.Count();
    // The arc is 400 m at a radius of 100, a turn of 4 rad; the other arc over the same chord
    // turns 2.28 rad. With one element there is no neighbour to decide, so the load has to refuse
    // it and name the route and the element instead of picking one.
    EXPECT_EQ(1, Load(Write("lone.xml", chain::Document(lone, {}, {}, false))));
    ASSERT_EQ(shown + 1, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes().back().text.find("R1")) << boxes.Boxes().back().text;
    EXPECT_NE(std::string::npos, boxes.Boxes().back().text.find("E1")) << boxes.Boxes().back().text;
}

TEST_F(ControlData, ElementsWhoseNumbersCannotMakeTheirCurveAreRefusedByName)
{
    FakeMessageBoxes boxes;
    const chain::Alignment r(-41250.125, 18760.5, 1.1, 1250.0, chain::RoadChain(true));
    const std::vector<chain::Pvi> pvis = {{r.start, 40.0, 0}, {r.End(), 38.5, 0}};
    const std::vector<chain::Cut> cuts = {{"No.1", r.start + 100}, {"No.2", r.parts[3].s0}};
    const std::string good = chain::Document(r, pvis, cuts);
    ASSERT_EQ(0, Load(Write("good.xml", good)));
    // The state after the good load, against which each refused one is compared. It includes the
    // parts, so a change to the true curves would be noticed and not just one to the IPs.
    const std::vector<double> before = StateOf(Set());
    const double extent[6] = {data.designExtent[0], data.designExtent[1], data.designExtent[2],
                              data.designExtent[3], data.designExtent[4], data.designExtent[5]};
    const long long current = data.sectionWork;
    // Reports an edit whose search text is not in the document at the place where it is made,
    // which matters when the format of the generated numbers changes.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string d = good;
        EXPECT_NE(std::string::npos, d.find(from)) << from;
        ctrl::Replace(d, from, to);
        return d;
    };
    const double eggLength = r.parts[3].length;
    // The numbers are well-formed but contradict the geometry. The egg from 300 to 800 with A =
    // 200 is 40000 x (1/300 - 1/800) = 83.33 m long; A = 205 would need 87.55 m. The leading space
    // in " Radius" keeps that edit off StartRadius and EndRadius.
    const struct {
        const char* name;
        std::string text;
        const char* element;
    } cases[] = {
        {"clothoid parameter zero", with("A=\"200.000000\"", "A=\"0\""), "E4"},
        {"clothoid parameter negative", with("A=\"150.000000\"", "A=\"-150\""), "E2"},
        {"egg with a negative radius", with("StartRadius=\"300.000000\" EndRadius=\"800.000000\"",
                                            "StartRadius=\"-300\" EndRadius=\"800.000000\""), "E4"},
        {"egg whose radii are equal", with("StartRadius=\"300.000000\" EndRadius=\"800.000000\"",
                                           "StartRadius=\"800.000000\" EndRadius=\"800.000000\""), "E4"},
        {"curve of radius zero", with(" Radius=\"300.000000\"", " Radius=\"0\""), "E3"},
        {"egg longer than its ends", with("Length=\"" + chain::F(eggLength) + "\"", "Length=\"" + chain::F(eggLength + 0.5) + "\""), "E4"},
        {"egg parameter disagreeing with its ends", with("A=\"200.000000\"", "A=\"205.000000\""), "E4"},
        {"line shorter than its ends", with("Length=\"120.000000\"", "Length=\"119.000000\""), "E1"},
        {"curve longer than its ends", with("Length=\"80.000000\"", "Length=\"81.000000\""), "E3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = boxes.Count();
        EXPECT_EQ(1, Load(Write("bad.xml", c.text)));
        // Exactly one message per refused file: checking ends with the first bad element and does
        // not go on to report what follows from it.
        ASSERT_EQ(shown + 1, boxes.Count()) << "a message says why";
        const std::string text = boxes.Boxes().back().text;
        EXPECT_EQ("処理不能", boxes.Boxes().back().caption);
        EXPECT_NE(std::string::npos, text.find("路線： R1")) << text;
        EXPECT_NE(std::string::npos, text.find(std::string("[ ") + c.element + " ]")) << text;
        // What was loaded stays as it was.
        ASSERT_EQ(1, data.sectionGroups.GetSize());
        ASSERT_EQ(1, data.sectionEntries.GetSize());
        EXPECT_EQ(current, data.sectionWork);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(extent[k], data.designExtent[k]);
        EXPECT_EQ(before, StateOf(Set()));
    }
}
