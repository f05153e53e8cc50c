// The station and offset of a point on the GUI thread: where no foot lies on the line (before
// its start) the message says so; where one lies, the plain search's answer without a message.
#include <gtest/gtest.h>

#include <cmath>

#include "construct/align_station_offset.h"
#include "support/fake_msgbox.h"
#include "survey3d_geometry/align_chains.h"
#include "survey3d_geometry/element_chain.h"

TEST(Alignment, StationOffsetSaysWhenNoFootLiesBeforeTheStartOfAnIpChain)
{
    FakeMessageBoxes boxes;
    for (const align_chains::Realistic& rc : align_chains::RealisticCases()) {
        SCOPED_TRACE(rc.name);
        align_chains::Chain c;
        ASSERT_EQ(-1, c.Make(rc.ips, 0.0));
        double off, fx, fy, st;
        const ALIGN_ELEMENT& e0 = c.a().elements[0];
        double bx = e0.ipX - 5 * std::cos(e0.outAzimuth), by = e0.ipY - 5 * std::sin(e0.outAzimuth);
        if (ALIGN_FindStationOffset(bx, by, &c.a(), &off, &fx, &fy, &st) == ALIGN_NO_FOOT) {
            size_t before = boxes.Count();
            EXPECT_EQ(ALIGN_NO_FOOT, ALIGN_StationOffset(bx, by, &c.a(), &off, &fx, &fy, &st));
            ASSERT_EQ(before + 1, boxes.Count());
            EXPECT_EQ("中心線への垂線計算失敗\n", boxes.Boxes().back().text);
            EXPECT_EQ("エラー", boxes.Boxes().back().caption);
        }
        // Beside the first straight: the foot 7.5 m to the left at station 10, and no message.
        const double sx = e0.ipX + 10 * std::cos(e0.outAzimuth), sy = e0.ipY + 10 * std::sin(e0.outAzimuth);
        const double px = sx + 7.5 * std::cos(e0.outAzimuth - 1.5707963267948966);
        const double py = sy + 7.5 * std::sin(e0.outAzimuth - 1.5707963267948966);
        const size_t before = boxes.Count();
        EXPECT_EQ(ALIGN_LEFT, ALIGN_StationOffset(px, py, &c.a(), &off, &fx, &fy, &st));
        EXPECT_EQ(before, boxes.Count());
        EXPECT_NEAR(7.5, off, 1e-9);
        EXPECT_NEAR(10.0, st, 1e-9);
        EXPECT_NEAR(sx, fx, 1e-9);
        EXPECT_NEAR(sy, fy, 1e-9);
    }
}

TEST(ClothoidPart, StationOffsetSaysWhenNoFootLiesBeforeTheStartOfAnEggChain)
{
    FakeMessageBoxes boxes;
    for (bool cw : {true, false}) {
        SCOPED_TRACE(cw ? "clockwise" : "counter-clockwise");
        const chain::Alignment r(-35000.25, 12000.5, 0.4, 250.0, chain::RoadChain(cw));
        align_chains::Record rec;
        rec.Make(align_chains::PartsOf(r));
        double x, y, az, off, fx, fy, st;
        ALIGN_PointAtStation(&rec.a(), 0, nullptr, r.start - 5, &x, &y, &az);
        ASSERT_EQ(ALIGN_NO_FOOT, ALIGN_FindStationOffset(x, y, &rec.a(), &off, &fx, &fy, &st));
        const size_t shown = boxes.Count();
        EXPECT_EQ(ALIGN_NO_FOOT, ALIGN_StationOffset(x, y, &rec.a(), &off, &fx, &fy, &st));
        ASSERT_EQ(shown + 1, boxes.Count());
        EXPECT_EQ("中心線への垂線計算失敗\n", boxes.Boxes().back().text);
    }
}
