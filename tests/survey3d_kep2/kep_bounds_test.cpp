// The plan box of a polyline.
#include <gtest/gtest.h>
#include "survey3d/kep_bounds.h"

// Checks that no points leave an inverted box, minimum above maximum, with null arrays accepted,
// and that the next call replaces it completely.
TEST(PolylineBounds, EmptyListKeepsTheLargestValues)
{
    double xr[2], yr[2];
    KEP_PolylineBounds(xr, yr, nullptr, nullptr, 0);
    EXPECT_EQ(xr[0], 1.7976931348623157e308);
    EXPECT_EQ(yr[1], -1.7976931348623157e308);
    double X[] = {3, -1, 2}, Y[] = {5, 7, -2};
    KEP_PolylineBounds(xr, yr, X, Y, 3);
    EXPECT_EQ(xr[0], -1);
    EXPECT_EQ(xr[1], 3);
    EXPECT_EQ(yr[0], -2);
    EXPECT_EQ(yr[1], 7);
}
