/*
 * Checks how extents are accumulated over point layers and over section groups. Both tests hand in
 * bounds that start inverted, minimum at DBL_MAX and maximum at -DBL_MAX, because the calls widen
 * what they are given instead of resetting it. The plan extent reads its object through the global
 * DATA_Registered, so that pointer is set before the call and cleared again before the local
 * object goes out of scope.
 */
#include <float.h>

#include <gtest/gtest.h>

#include "data/cd_group_fixture.h"
#include "data/data_extent.h"
#include "data/registered_data.h"
#include "data/pc_helpers.h"

TEST(DataExtent, WidensByLayersAndAnEmptyLayerPullsOnlyZ)
{
    REGISTERED_DATA_CLASS d;
    double e[6] = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    DATA_GetPointExtent(&d, &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
    // With no layer registered the inverted bounds come back untouched.
    EXPECT_EQ(e[0], DBL_MAX);
    EXPECT_EQ(e[5], -DBL_MAX);
    INT_PTR a = DATA_AddPointLayer(&d, "a");
    DATA_AddPointLayer(&d, "empty");
    POINT_LAYER_RECORD& L = d.pointLayers[a];
    IMP_ResizePointArrays(&L, 2);
    L.P_array[0] = {5, 6, 7};
    L.P_array[1] = {8, 9, 10};
    IMP_FinishRegistration(&L);
    DATA_GetPointExtent(&d, &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
    EXPECT_EQ(e[0], 5);
    EXPECT_EQ(e[1], 6);
    // The lowest stored z is 7; the layer without points pulls it to 0 but leaves x at 5 and y at
    // 6.
    EXPECT_EQ(e[2], 0) << "the empty layer's z of 0.0";
    EXPECT_EQ(e[3], 8);
    EXPECT_EQ(e[4], 9);
    EXPECT_EQ(e[5], 10);
    EXPECT_EQ(SEC_EndMonitorPick(), -1);
}

TEST(DataExtent, SectionGroupsWidenByEveryAlignmentOfEverySet)
{
    REGISTERED_DATA_CLASS d;
    // Drawing coordinates: x = survey Y, y = survey X.
    cd_fixture::AddGroup(&d, cd_fixture::GroupOfStraights({{100, 50, 300, 60}, {-20, 500, 40, 450}}));
    SECTION_GROUP_RECORD* bare = new SECTION_GROUP_RECORD;  // read but not built: no alignments
    CTRL_InitGroup(bare);
    d.sectionGroups.Add(bare);
    cd_fixture::AddGroup(&d, cd_fixture::GroupOfStraights({{0, 70, 10, 80}}));
    double xmin = DBL_MAX, ymin = DBL_MAX, xmax = -DBL_MAX, ymax = -DBL_MAX;
    DATA_GetSectionExtent(&d, &xmin, &ymin, &xmax, &ymax);
    // Over the three straights survey Y runs from 50 to 500 and survey X from -20 to 300.
    EXPECT_EQ(50.0, xmin);
    EXPECT_EQ(-20.0, ymin);
    EXPECT_EQ(500.0, xmax);
    EXPECT_EQ(300.0, ymax);
    // Values already wider stay.
    xmin = -1000, ymax = 1000;
    DATA_GetSectionExtent(&d, &xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(-1000.0, xmin);
    EXPECT_EQ(1000.0, ymax);
    // The plan extent of the data object: the same without points, kept in the object.
    DATA_Registered = &d;
    xmin = ymin = DBL_MAX, xmax = ymax = -DBL_MAX;
    DATA_GetPlanExtent(&xmin, &ymin, &xmax, &ymax);
    DATA_Registered = nullptr;
    EXPECT_EQ(50.0, xmin);
    EXPECT_EQ(-20.0, ymin);
    EXPECT_EQ(500.0, xmax);
    EXPECT_EQ(300.0, ymax);
    // The object keeps xmin, xmax, ymin, ymax, another order than the arguments have.
    EXPECT_EQ(50.0, d.extent[0]);
    EXPECT_EQ(500.0, d.extent[1]);
    EXPECT_EQ(-20.0, d.extent[2]);
    EXPECT_EQ(300.0, d.extent[3]);
}
