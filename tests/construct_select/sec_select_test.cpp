// Naming a management section: the check that sections can be chosen, the nearest centre line
// of the shown sets (ties, hidden entries, points off the line) and the SP/W label.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "construct_align/control_file.h"
#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/sec_select.h"
#include "data/registered_data.h"
#include "support/fake_msgbox.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"
#include "data_xml/xml_fixture.h"

namespace {

class Select : public ::testing::Test {
protected:
    XmlScratch scratch;
    REGISTERED_DATA_CLASS data;
    REGISTERED_DATA_CLASS* savedData = nullptr;
    CRS_STATE savedCrs;
    void SetUp() override
    {
        // The registered data and the coordinate system are global to the program, so both are
        // kept here and put back in TearDown for the tests that follow.
        savedData = DATA_Registered;
        DATA_Registered = &data;
        savedCrs = CRS_Current;
        CRS_SetParameterFolder(scratch.Folder().c_str());
    }
    void TearDown() override
    {
        // The data member dies with the test object, so the global pointer must not go on pointing
        // to it.
        DATA_Registered = savedData;
        CRS_Current = savedCrs;
        CRS_SetParameterFolder("");
    }
    // Loads the same file n times, which gives n identical groups lying exactly on each other; the
    // tie test relies on that. A failed ASSERT here leaves only this function, not the test that
    // called it.
    void LoadGroups(int n)
    {
        std::string path = scratch.Write("road.xml", ctrl::ControlDocument());
        for (int i = 0; i < n; ++i)
            ASSERT_LE(0, ALIGN_LoadControlData(&data, path.c_str()));
        ASSERT_EQ(n, (int)data.sectionGroups.GetSize());
    }
    // The plan point at distance t along the first straight of the reference chain (from its
    // first IP) and w off it, to one side or (negative) the other.
    static void OnFirstStraight(double t, double w, double* east, double* north)
    {
        const auto chain = ctrl::Chain();
        const double dx = chain[1].x - chain[0].x, dy = chain[1].y - chain[0].y, l = hypot(dx, dy);
        const double ux = dx / l, uy = dy / l;
        // Survey x is north and y is east. (ux, uy) points along the line and (uy, -ux) across it.
        // On a line due north, t = 50 and w = 5 give X = x0 + 50 and Y = y0 - 5, so a positive w
        // lies to the west there. The results are handed out swapped, as easting and northing.
        const double X = chain[0].x + t * ux + w * uy, Y = chain[0].y + t * uy - w * ux;
        *east = Y;
        *north = X;
    }
};

TEST_F(Select, CheckSaysWhatIsMissingOnce)
{
    FakeMessageBoxes boxes;
    EXPECT_EQ(0, SEC_CheckSectionsShown(&data));
    ASSERT_EQ(1u, boxes.Count()) << "one box, not two, when nothing is registered";
    EXPECT_EQ("中心線が登録されていません\n先に登録して下さい", boxes.Boxes()[0].text);
    EXPECT_EQ("ｴﾗｰ", boxes.Boxes()[0].caption);

    LoadGroups(2);
    // Boxes are counted from here on, so one shown while loading would not disturb the check.
    const size_t before = boxes.Count();
    // One switch for all section information, apart from the shown flag that each entry of
    // sectionEntries has.
    data.sectionDisplay.shown = 0;
    EXPECT_EQ(0, SEC_CheckSectionsShown(&data));
    ASSERT_EQ(before + 1, boxes.Count());
    EXPECT_EQ("管理情報が非表示になっています\n表示して下さい", boxes.Boxes().back().text);
    data.sectionDisplay.shown = 1;
    // With the sections visible the answer is the number of groups, 2 here, and no box appears.
    EXPECT_EQ(2, SEC_CheckSectionsShown(&data));
    EXPECT_EQ(before + 1, boxes.Count());
}

TEST_F(Select, NearestCentreLineGivesStationAndAnUnsignedOffset)
{
    LoadGroups(1);
    struct Case {
        double t, w;
    };
    // Pairs on both sides of the line at the same distance, then a point on the line itself, where
    // the offset is 0.
    const Case cases[] = {{50, 5}, {50, -5}, {120.25, 12.5}, {120.25, -12.5}, {10, 0}};
    for (const Case& c : cases) {
        SECTION_SELECTION s;
        SEC_InitSelection(&s);
        OnFirstStraight(c.t, c.w, &s.pickX, &s.pickY);
        ASSERT_EQ(0, SEC_FindNearestCentreLine(&data, &s)) << c.t << " " << c.w;
        EXPECT_EQ(0, s.group);
        EXPECT_EQ(0, s.route);
        EXPECT_EQ(0, s.centreLine);
        // The station counts from the line's own start value and not from zero: t = 50 gives
        // kStart + 50.
        EXPECT_NEAR(ctrl::kStart + c.t, s.station, 1e-6) << "station along the line from its start";
        EXPECT_NEAR(fabs(c.w), s.distance, 1e-6) << "W is the same on either side";
        double fe, fn;
        // With w = 0 the helper gives the point on the line itself, which is the foot expected for
        // either side.
        OnFirstStraight(c.t, 0, &fe, &fn);
        EXPECT_NEAR(fe, s.footX, 1e-6) << "foot in plan coordinates (easting)";
        EXPECT_NEAR(fn, s.footY, 1e-6);
    }
}

TEST_F(Select, EqualDistancesKeepTheFirstShownSetAndHiddenSetsAreSkipped)
{
    LoadGroups(2);
    SECTION_SELECTION s;
    SEC_InitSelection(&s);
    // Both groups are 3 away from this pick.
    OnFirstStraight(80, 3, &s.pickX, &s.pickY);
    ASSERT_EQ(0, SEC_FindNearestCentreLine(&data, &s));
    EXPECT_EQ(0, s.group) << "the tie goes to the lower group";

    ASSERT_EQ(2, (int)data.sectionEntries.GetSize());
    data.sectionEntries[0].shown = 0;
    // s still holds group 0 and distance 3 from the call before. Group 1 is no nearer than that,
    // so it can win only because each search starts afresh.
    ASSERT_EQ(0, SEC_FindNearestCentreLine(&data, &s));
    EXPECT_EQ(1, s.group) << "the hidden group is not searched";

    data.sectionEntries[1].shown = 0;
    EXPECT_EQ(1, SEC_FindNearestCentreLine(&data, &s)) << "nothing shown, nothing found";
    // A search without a result also clears the old distance, so 3 does not survive from the last
    // hit.
    EXPECT_EQ(DBL_MAX, s.distance);
}

TEST_F(Select, LabelHasTheStationAndTheOffsetWithSeparators)
{
    struct Case {
        double station, w;
        const char* label;
    };
    // 0.0004 rounds to 0.000, and the thousands separator appears in 1,234.500.
    const Case cases[] = {{200, 5, "SP=200.000, W=5.000"}, {0.0004, 1234.5, "SP=0.000, W=1,234.500"}};
    for (const Case& c : cases) {
        SECTION_SELECTION s;
        SEC_InitSelection(&s);
        s.pickX = 10, s.pickY = 20;
        // Places the foot at exactly w from the pick with a 3-4-5 triangle: w = 5 moves it by (3,
        // -4). s.distance is not set here, so W has to come from the two points.
        s.footX = 10 + c.w * 0.6, s.footY = 20 - c.w * 0.8;
        s.station = c.station;
        char label[128];
        SEC_StationOffsetLabel(&s, label, sizeof label);
        EXPECT_STREQ(c.label, label);
    }
}

}  // namespace
