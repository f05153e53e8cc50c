// The section monitor's cross section: the band of points (offsets and distances computed here
// from the line's geometry), the direction reversal, the TIN profile against the plane it was
// built from, the extent, the drawing on the pane's pixels, and the planned profile of a
// management section mirrored about its section point when reversed.
#include <array>
#include <set>
#include <string>

#include "construct_align/control_file.h"
#include "construct/sec_select.h"
#include "data_xml/xml_fixture.h"
#include "monitor_fixture.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"

using namespace monitor_test;

namespace {

// The line of the tests: from (100, 200) in the direction (0.8, 0.6), 10 long.
const double kX0 = 100, kY0 = 200, kUx = 0.8, kUy = 0.6, kLength = 10;

// Turns a position on the section into ground coordinates. At(5, 1, z) gives (100 + 4 - 0.6, 200 +
// 3 + 0.8) = (103.4, 203.8). The tests invert this with the dot and cross products against (kUx,
// kUy).
V3 At(double along, double offset, double z)
{
    // Left of the direction is (-uy, ux).
    return V3{kX0 + along * kUx - offset * kUy, kY0 + along * kUy + offset * kUx, z};
}

class View : public Fixture {
protected:
    // Makes a new view on each call and sets only its line, (100, 200) to (108, 206). The band
    // stays to be chosen by SEC_SelectBand or SEC_BuildSectionView afterwards.
    SECTION_VIEW* Line()
    {
        SECTION_VIEW* v = SEC_CreateSectionView(&data);
        SEC_SetSectionLine(v, kX0, kY0, kX0 + kLength * kUx, kY0 + kLength * kUy);
        return v;
    }
};

TEST_F(View, BandHoldsThePointsWithinHalfTheSearchWidthAndACentimetre)
{
    // The values lie just inside and just outside each half width tested below: 0.05 and 0.062
    // around 0.06, 0.0085 and 0.012 around 0.01, 0.49 and 0.52 around 0.51. Both signs occur, so a
    // one-sided band would miscount.
    const double offsets[] = {-0.6, -0.3, -0.059, -0.02, 0.0, 0.004, 0.0085, 0.012, 0.05, 0.062, 0.2, 0.49, 0.52};
    std::vector<V3> points;
    // Eleven stations from 0.3 to 9.3 lie inside the line. The height contains the offset as well,
    // so a point wrongly taken or left out can also shift zmin or zmax.
    for (int a = 0; a <= 10; ++a)
        for (double o : offsets)
            points.push_back(At(0.3 + a * 0.9, o, 3.0 + a * 0.1 + o));
    // Both end points have offset 0, so only their distance along the line can exclude them. Their
    // height 1.0 is below the rest and would show up in zmin.
    points.push_back(At(-0.5, 0.0, 1.0));  // before the start
    points.push_back(At(10.5, 0.0, 1.0));  // beyond the end
    AddCloud(points);
    struct Case {
        double search, half;
    };
    // The half width is search / 2 + 0.01, which gives 0.05 + 0.01 = 0.06 for a width of 0.1. A
    // width of 0 still leaves a centimetre on each side. The cases take 7, 3 and 11 of the 13
    // offsets, so 77, 33 and 121 points.
    const Case cases[] = {{0.1, 0.06}, {0.0, 0.01}, {1.0, 0.51}};
    for (const Case& c : cases) {
        // The width is read from the data and not from the view, so it has to be set before
        // SEC_SelectBand.
        data.monitor.step = c.search;
        SECTION_VIEW* v = Line();
        SEC_SelectBand(&data, v);
        std::set<long> expected;
        double lo = 1e300, hi = -1e300;
        for (size_t i = 0; i < points.size(); ++i) {
            const double dx = points[i].x - kX0, dy = points[i].y - kY0;
            // The dot product with the unit direction is the distance along the line, and the
            // cross product is the offset, positive on the left. This is worked out from the
            // coordinates and not from the loop values, so the points beyond the ends need no
            // special case.
            const double along = dx * kUx + dy * kUy, off = -dx * kUy + dy * kUx;
            if (fabs(off) <= c.half && along >= 0 && along <= kLength) {
                expected.insert((long)i);
                lo = std::min(lo, points[i].z);
                hi = std::max(hi, points[i].z);
            }
        }
        EXPECT_EQ((long)expected.size(), v->count) << "search width " << c.search;
        // The arrays points, layers, along and offset run in parallel over k. The loop looks each
        // point up by its index, so the order of the band is left open.
        for (long k = 0; k < v->count; ++k) {
            const long i = v->points[k];
            EXPECT_EQ(1u, expected.count(i)) << "point " << i << " is not in the band of " << c.search;
            EXPECT_EQ(0, v->layers[k]);
            const double dx = points[i].x - kX0, dy = points[i].y - kY0;
            EXPECT_NEAR(dx * kUx + dy * kUy, v->along[k], 1e-9);
            EXPECT_NEAR(-dx * kUy + dy * kUx, v->offset[k], 1e-9) << "positive on the left";
        }
        EXPECT_DOUBLE_EQ(lo, v->zmin);
        EXPECT_DOUBLE_EQ(hi, v->zmax);
        EXPECT_NEAR(kLength, v->length, 1e-12);
    }
}

TEST_F(View, HiddenLayersAreNotInTheBand)
{
    AddCloud({At(1, 0, 1), At(2, 0, 2)}, "shown");
    INT_PTR hidden = AddCloud({At(3, 0, 3)}, "hidden");
    // The hidden point lies exactly on the line, so nothing but this flag can keep it out of the
    // count.
    data.pointEntries[hidden].shown = 0;
    SECTION_VIEW* v = Line();
    SEC_SelectBand(&data, v);
    EXPECT_EQ(2, v->count);
}

TEST_F(View, ReversedLineIsReadFromTheRightEnd)
{
    const std::vector<V3> points = {At(1, 0.03, 1), At(4, -0.03, 2), At(7.5, 0.0, 3)};
    AddCloud(points);
    // Set before the line and the build. The point at 1 with offset 0.03 must then read as 9 with
    // offset -0.03, as the start has moved to (108, 206).
    data.sectionView.direction = 1;
    SECTION_VIEW* v = Line();
    SEC_BuildSectionView(&data, v, 0);
    EXPECT_DOUBLE_EQ(kX0 + kLength * kUx, v->startX) << "the ends are swapped";
    EXPECT_DOUBLE_EQ(kX0, v->endX);
    ASSERT_EQ(3, v->count);
    for (long k = 0; k < v->count; ++k) {
        const V3& p = points[v->points[k]];
        const double dx = p.x - kX0, dy = p.y - kY0;
        EXPECT_NEAR(kLength - (dx * kUx + dy * kUy), v->along[k], 1e-9);
        EXPECT_NEAR(dx * kUy - dy * kUx, v->offset[k], 1e-9) << "left and right change places";
    }
}

// A plane z = 5 + 0.1 north + 0.2 east over a square around the line, in two triangles.
double Plane(double east, double north) { return 5 + 0.1 * (north - 190) + 0.2 * (east - 90); }

TEST_F(View, SurfaceProfileFollowsThePlaneAlongTheLine)
{
    // The heights come from Plane, so the exact profile is known at every distance: 8.0 at the
    // start (100, 200) and 10.2 at the end (108, 206).
    const std::vector<V3> corners = {{90, 190, Plane(90, 190)},
                                     {120, 190, Plane(120, 190)},
                                     {120, 220, Plane(120, 220)},
                                     {90, 220, Plane(90, 220)}};
    AddSurface(0, corners, {{{0, 1, 2}}, {{0, 2, 3}}}, "現況");
    SECTION_VIEW* v = Line();
    SEC_BuildSectionView(&data, v, 1);
    ASSERT_EQ(1u, SEC_Monitor.surface0.size()) << "one polyline across the two triangles";
    const SEC_POLYLINE& line = SEC_Monitor.surface0[0];
    ASSERT_GE(line.size(), 2u);
    EXPECT_NEAR(0.0, line.front().L, 1e-6);
    EXPECT_NEAR(kLength, line.back().L, 1e-6);
    // The heights are compared at whatever vertices the profile has, so the test does not depend
    // on where the triangle edges cut the line.
    for (const SEC_LZ& p : line) {
        const double east = kX0 + p.L * kUx, north = kY0 + p.L * kUy;
        EXPECT_NEAR(Plane(east, north), p.Z, 1e-6) << "at " << p.L;
    }
    EXPECT_TRUE(SEC_Monitor.otherSurfaces.empty());

    // SEC_Monitor keeps its state between builds, so this also checks that a build with 0 clears
    // the profile left by the build before it.
    SEC_BuildSectionView(&data, Line(), 0);
    EXPECT_TRUE(SEC_Monitor.surface0.empty()) << "a management section shows no surface";
}

TEST_F(View, ExtentHasFivePercentAcrossAndTenPercentOfTheHeights)
{
    AddCloud({At(2, 0, 4.0), At(6, 0, 9.0)});
    SECTION_VIEW* v = Line();
    SEC_BuildSectionView(&data, v, 0);
    double x1, y1, x2, y2;
    // Across, 5% of 10 gives -0.5 to 10.5. The heights 4 to 9 span 5, and a tenth of that on each
    // side gives 3.5 to 9.5.
    SEC_GetMonitorExtent(&x1, &y1, &x2, &y2);
    EXPECT_NEAR(-0.5, x1, 1e-12);
    EXPECT_NEAR(10.5, x2, 1e-12);
    EXPECT_NEAR(3.5, y1, 1e-12);
    EXPECT_NEAR(9.5, y2, 1e-12);

    // Without a point the heights of the last section do not stay.
    SECTION_VIEW* other = Line();
    // This line is far from both points, so its band is empty. The heights fall back to -0.5 to
    // 0.5, and the tenth makes them -0.6 to 0.6.
    SEC_SetSectionLine(other, 500, 500, 510, 500);
    SEC_BuildSectionView(&data, other, 0);
    EXPECT_EQ(0, other->count);
    SEC_GetMonitorExtent(&x1, &y1, &x2, &y2);
    EXPECT_NEAR(-0.6, y1, 1e-12) << "a metre around nothing, and its tenth";
    EXPECT_NEAR(0.6, y2, 1e-12);

    // A level band is a metre high, not flat.
    SECTION_VIEW* level = Line();
    // Lowers the second point from 9 to 4, so both heights are equal. The metre around 4 is 3.5 to
    // 4.5, and its tenth gives 3.4 to 4.6.
    data.pointLayers[0].P_array[1].z = 4.0;
    SEC_BuildSectionView(&data, level, 0);
    SEC_GetMonitorExtent(&x1, &y1, &x2, &y2);
    EXPECT_NEAR(3.4, y1, 1e-12);
    EXPECT_NEAR(4.6, y2, 1e-12);
}

TEST_F(View, PointsProfilesAndMarkersAreDrawnWhereTheyBelong)
{
    std::vector<V3> points;
    for (int a = 1; a <= 9; a += 2)
        points.push_back(At(a, 0.0, 6.0 + 0.25 * a));
    INT_PTR L = AddCloud(points);
    POINT_LAYER_RECORD& layer = data.pointLayers[L];
    // One colour per point, at the same index as in P_array.
    layer.fileColours.SetSize(layer.P_array.GetSize());
    for (INT_PTR i = 0; i < layer.fileColours.GetSize(); ++i)
        layer.fileColours[i] = S_PATCH_NORMAL{0, 160, 0};
    // The layer keeps only the address. A static variable outlives the test body, so the pointer
    // still holds while the fixture is torn down.
    static unsigned char fileKind = 0;
    layer.colourKind = &fileKind;
    data.displayDefaults.pointSymbol = 0;
    const std::vector<V3> corners = {{90, 190, 6}, {120, 190, 6}, {120, 220, 6}, {90, 220, 6}};
    AddSurface(0, corners, {{{0, 1, 2}}, {{0, 2, 3}}}, "現況");
    data.tinDisplay.style.surfaceFlag = 0;
    data.tinDisplay.style.surfaceColour = 0x40ff0000;  // blue
    // The marker positions are distances along the section. They are checked at height 7, away
    // from the surface at 6 and from the points at 3 and 7.
    SEC_Monitor.markState = 2;
    SEC_Monitor.marks[0] = 2.0;
    SEC_Monitor.marks[1] = 8.0;

    ASSERT_TRUE(SEC_OpenMonitorWindow(&data) != NULL);
    SECTION_VIEW* v = Line();
    SEC_BuildSectionView(&data, v, 1);
    SEC_ZoomMonitor();
    SEC_UpdatePointSizeUnit();
    // Starting at 11, one step down must give 10. The points are then drawn large enough to be
    // found by their colour.
    SEC_Monitor.factor = 11;
    SEC_ChangePointSize(0);
    EXPECT_EQ(10, SEC_Monitor.factor);

    const COLORREF green = RGB(0, 160, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    for (int a = 1; a <= 9; a += 2)
        EXPECT_TRUE(NearColour(a, 6.0 + 0.25 * a, green)) << "point at " << a;
    // Halfway between the points at 3 (6.75) and 5 (7.25), where a line joining them would pass.
    EXPECT_FALSE(NearColour(4, 7.0, green, 1)) << "no point between them";
    // These distances keep away from the markers at 2 and 8. The second marker is blue like the
    // surface and would otherwise pass for the profile.
    for (double a : {0.5, 3.0, 5.5, 9.5})
        EXPECT_TRUE(NearColour(a, 6.0, blue)) << "surface profile at " << a;
    EXPECT_TRUE(NearColour(2.0, 7.0, red)) << "first marker line";
    EXPECT_TRUE(NearColour(8.0, 7.0, RGB(0, 0, 255))) << "second marker line";
    EXPECT_FALSE(NearColour(5.0, 7.0, red, 1));

    // Hidden surface: no profile.
    data.tinEntries[0].style.surfaceFlag = 0;
    // Changing the size draws the pane again without a new build, so the surface's flag has to be
    // respected when drawing.
    SEC_ChangePointSize(1);
    EXPECT_FALSE(NearColour(5.5, 6.0, blue, 1)) << "the hidden surface's profile is not drawn";
    SEC_CloseMonitor();
    EXPECT_TRUE(Pane() == NULL) << "the pane is closed";
}

TEST_F(View, WitnessMarkIsADiscAtItsPlaceUnlessItsGroupIsHidden)
{
    AddCloud({At(1, 0, 5.0), At(9, 0, 8.0)});
    data.witnessDisplay.shown = 1;
    data.witnessDisplay.perGroupColour = 0;
    data.witnessDisplay.colour = 0x40000000;
    data.witnessDisplay.markSize = 10;  // a disc of radius 1
    data.witnessEntries.SetSize(1);
    data.witnessEntries[0].shown = 1;
    data.witnessEntries[0].colour = 0x40ff0000;
    WITNESS_MARK mark;
    mark.group = 0;
    mark.point = 0;
    mark.along = mark.along2 = 4.0;
    mark.z = 6.0;
    // The monitor holds the address of a local variable. It must be set back to null before the
    // test returns, or the global state would point at a mark that is gone.
    SEC_Monitor.witness = &mark;
    ASSERT_TRUE(SEC_OpenMonitorWindow(&data) != NULL);
    SECTION_VIEW* v = Line();
    SEC_BuildSectionView(&data, v, 0);
    SEC_ZoomMonitor();
    // Half-transparent red over white inside the disc, white well outside it.
    auto pinkish = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 60 && GetGValue(c) < 200 && GetBValue(c) < 200; };
    EXPECT_TRUE(Near(4.5, 6.0, 1, pinkish)) << "inside the disc, half a metre from its centre";
    EXPECT_FALSE(Near(6.5, 6.0, 2, pinkish)) << "outside the disc";

    // Per-group colours with the group hidden: no mark.
    data.witnessDisplay.perGroupColour = 1;
    data.witnessEntries[0].shown = 0;
    SEC_ZoomMonitor();
    EXPECT_FALSE(Near(4.5, 6.0, 2, pinkish)) << "the hidden group's mark is not drawn";
    // The display flag off: no mark either.
    data.witnessEntries[0].shown = 1;
    data.witnessDisplay.shown = 0;
    SEC_ZoomMonitor();
    EXPECT_FALSE(Near(4.5, 6.0, 2, pinkish));
    SEC_Monitor.witness = nullptr;
    SEC_CloseMonitor();
}

TEST_F(View, PointSizeStaysWithinOneAndEleven)
{
    ASSERT_TRUE(SEC_OpenMonitorWindow(&data) != NULL);
    SEC_Monitor.factor = 1;
    EXPECT_EQ(0, SEC_ChangePointSize(0)) << "・ at 1 changes nothing";
    EXPECT_EQ(1, SEC_Monitor.factor);
    // Ten steps lead from 1 to 11. The return value is 1 when the size changed and 0 at either
    // limit.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(1, SEC_ChangePointSize(1));
    EXPECT_EQ(11, SEC_Monitor.factor);
    EXPECT_EQ(0, SEC_ChangePointSize(1)) << "● at 11 changes nothing";
    EXPECT_EQ(11, SEC_Monitor.factor);
    SEC_CloseMonitor();
}

class Planned : public Fixture {
protected:
    XmlScratch scratch;
    // The coordinate system is global to the process, so it is copied before the load and put back
    // in TearDown. The copy is taken before the first ASSERT here, since TearDown also runs when
    // SetUp fails.
    CRS_STATE savedCrs;
    void SetUp() override
    {
        Fixture::SetUp();
        savedCrs = CRS_Current;
        CRS_SetParameterFolder(scratch.Folder().c_str());
        std::string path = scratch.Write("road.xml", ctrl::ControlDocument());
        ASSERT_LE(0, ALIGN_LoadControlData(&data, path.c_str()));
        data.sectionDisplay.shown = 1;
    }
    void TearDown() override
    {
        Fixture::TearDown();
        CRS_Current = savedCrs;
        CRS_SetParameterFolder("");
    }
};

// Section No.1 at station 150 on the first straight, design height 11; its profile from the
// composed points: (-5.5, -0.11), (-3.5, -0.07), (0, 0), (1.5, -1.0).
TEST_F(Planned, ProfileStandsOnTheSectionPointAndIsMirroredWhenReversed)
{
    // Distances and heights relative to the section point, negative to the left and below. With
    // the design height 11, the planned line runs from 10.89 at the left to 10.0 at the right.
    const double L[4] = {-5.5, -3.5, 0.0, 1.5}, H[4] = {-0.11, -0.07, 0.0, -1.0};
    const double z = ctrl::Height(150);
    for (int reversed = 0; reversed < 2; ++reversed) {
        data.sectionView.direction = (short)reversed;
        SECTION_SELECTION s;
        SEC_InitSelection(&s);
        s.group = s.route = s.centreLine = s.sectionList = s.section = 0;
        ASSERT_TRUE(SEC_OpenMonitorWindow(&data) != NULL);
        SECTION_VIEW* v = SEC_CreateSectionView(&data);
        CString name;
        ASSERT_EQ(0, SEC_ShowManagementSectionView(&data, &s, v, &name));
        EXPECT_STREQ("No.1( 150.000 )", name);
        EXPECT_NEAR(7.0, v->length, 1e-6) << "5.5 to the left and 1.5 to the right";
        // Distance of the section point from the left end of the view. The planned distances are
        // 0, 2, 5.5 and 7, or 7, 5, 1.5 and 0 when reversed: the vertices keep their order and
        // only L is mirrored.
        const double o = reversed ? 1.5 : 5.5;
        ASSERT_EQ(4u, SEC_Monitor.planned.size());
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(reversed ? o - L[k] : o + L[k], SEC_Monitor.planned[k].L, 1e-6) << k;
            EXPECT_NEAR(z + H[k], SEC_Monitor.planned[k].Z, 1e-6) << k;
        }
        // The planned line shows on the pane: the long slope down to the right end (or to the
        // left end when reversed), and nothing where the mirrored one would be.
        const double a = reversed ? 0.75 : 6.25;  // halfway along the slope of 1.5
        EXPECT_TRUE(NearNonWhite(a, z - 0.5, 2)) << "planned profile, reversed " << reversed;
        // At the mirrored place the profile lies on the gentle side, about 0.1 below the design
        // height, so half a metre down must be blank.
        EXPECT_FALSE(NearNonWhite(7.0 - a, z - 0.5, 1)) << "not mirrored, reversed " << reversed;
        SEC_CloseMonitor();
    }
    data.sectionView.direction = 0;
}

TEST_F(Planned, SelectionOutsideItsListShowsNothing)
{
    SECTION_SELECTION s;
    SEC_InitSelection(&s);
    s.group = s.route = s.centreLine = s.sectionList = 0;
    s.section = 5;
    SECTION_VIEW* v = SEC_CreateSectionView(&data);
    EXPECT_EQ(1, SEC_ShowManagementSectionView(&data, &s, v, nullptr));
    // The section is valid again, so the second refusal can come only from the section list.
    s.section = 0;
    s.sectionList = 3;
    EXPECT_EQ(1, SEC_ShowManagementSectionView(&data, &s, v, nullptr));
}

TEST(MonitorReverse, TitlePartComesAndGoes)
{
    REGISTERED_DATA_CLASS d;
    REGISTERED_DATA_CLASS* saved = DATA_Registered;
    // SEC_ReverseDirection takes no argument and works on the registered data, so a local object
    // is put in its place and the saved pointer restored at the end.
    DATA_Registered = &d;
    SEC_ShellHooks.appendTitlePart = [](const char* t) { TitleParts().push_back(t); };
    SEC_ShellHooks.removeLastTitlePart = [] {
        // The first entry is the main title and is never removed, however often the hook is
        // called.
        if (TitleParts().size() > 1)
            TitleParts().pop_back();
    };
    TitleParts() = {"main"};
    EXPECT_EQ(0, d.sectionView.direction);
    SEC_ReverseDirection();
    EXPECT_EQ(1, d.sectionView.direction);
    ASSERT_EQ(2u, TitleParts().size());
    EXPECT_EQ(" [ --- 断面方向反転 --- ]", TitleParts()[1]);
    SEC_ReverseDirection();
    EXPECT_EQ(0, d.sectionView.direction);
    EXPECT_EQ(1u, TitleParts().size());
    DATA_Registered = saved;
}

TEST(MonitorNormalDifference, RowsByTheSlopeOfTheLine)
{
    // The line runs from (o0, z0) to (o1, z1), and d is the signed distance normal to it. The sign
    // of the texts follows d, and XXX stands in the row of a direction along which the line runs,
    // or nearly runs.
    struct Case {
        double o0, z0, o1, z1, d;
        const char* normal;
        const char* horizontal;
        const char* vertical;
    };
    // Slope 3:4 (L 5): h = n 5/3, v = n 5/4; steep and flat lines; vertical and horizontal.
    const Case cases[] = {
        {0, 0, 4, 3, 0.12, "12.0 cm", "20.0 cm", "15.0 cm"},
        {0, 0, 4, 3, -0.12, "-12.0 cm", "-20.0 cm", "-15.0 cm"},
        {0, 0, 0, 2, 0.05, "5.0 cm", "5.0 cm", "XXX"},
        {0, 1, 3, 1, 0.0734, "7.3 cm", "XXX", "7.3 cm"},
        {0, 0, 1000, 1, 0.1, "10.0 cm", "XXX", "10.0 cm"},     // nearly flat: v equals n
        {0, 0, 1, 1000, 0.1, "10.0 cm", "10.0 cm", "XXX"},     // nearly vertical: h equals n
    };
    for (const Case& c : cases) {
        CString rows[3];
        // The rows are normal, horizontal and vertical. For 0.12 on the 4 by 3 line they are 12,
        // 12 x 5/3 = 20 and 12 x 5/4 = 15 cm. One decimal is kept, so 0.0734 reads 7.3 cm.
        MEAS_NormalDifferenceTexts(c.o0, c.z0, c.o1, c.z1, c.d, rows);
        EXPECT_STREQ(c.normal, rows[0]) << c.d;
        EXPECT_STREQ(c.horizontal, rows[1]) << c.o1 << "," << c.z1;
        EXPECT_STREQ(c.vertical, rows[2]) << c.o1 << "," << c.z1;
    }
}

}  // namespace
