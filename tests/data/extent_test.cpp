#include <float.h>

#include <gtest/gtest.h>

#include "data/data_extent.h"
#include "data/registered_data.h"
#include "data/pc_helpers.h"

TEST(DataExtent, WidensByLayersAndAnEmptyLayerPullsOnlyZ)
{
    REGISTERED_DATA_CLASS d;
    double e[6] = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    DATA_GetPointExtent(&d, &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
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
    EXPECT_EQ(e[2], 0) << "the empty layer's z of 0.0";
    EXPECT_EQ(e[3], 8);
    EXPECT_EQ(e[4], 9);
    EXPECT_EQ(e[5], 10);
    EXPECT_EQ(SEC_EndMonitorPick(), -1);
}
