// The plan drawing of an alignment on a memory device of the graphics library (world units are
// pixels): the centre line's colours by element kind, its line patterns, and the section lines.
#include <gtest/gtest.h>

#include <cmath>

#include "map2d/align_plan_draw.h"
#include "survey3d_geometry/element_chain.h"
#include "glib/glib_fixture.h"

namespace {

const COLORREF kStraight = RGB(0xc8, 0x8c, 0x0a), kArc = RGB(0xfa, 0x1e, 0xc8), kClothoid = RGB(0x14, 0xdc, 0xdc),
               kSectionRed = RGB(0xff, 0, 0);

class PlanDrawing : public MemoryDevice {
protected:
    ALIGN_SET set;
    void SetUp() override
    {
        Open(401, 201);
        ALIGN_InitSet(&set);
        ALIGN_PlanStyle.patternKind = 0;
    }
    void TearDown() override
    {
        ALIGN_PlanStyle.patternKind = 0;
        ALIGN_FreeSet(&set);
        MemoryDevice::TearDown();
    }
    // Survey (X, Y) points: drawing x = Y, y = X.
    void Make(std::initializer_list<std::initializer_list<double>> ips, unsigned char flags)
    {
        INT_PTR k = ALIGN_AllocRecord(&set);
        ALIGN_ResetRecord(&set, k);
        for (auto ip : ips) {
            auto v = ip.begin();
            ALIGN_AddIP(&set, k, "IP", v[0], v[1], 0, v[2], 0);
        }
        ALIGN_ComputeElements(&set, k);
        ALIGN_ComputeExtent(&set, k);
        set.alignments[k].flags = flags;
    }
    // Share of the columns from..to of row y that hold the colour (within two rows).
    double Painted(int y, int from, int to, COLORREF c)
    {
        GLIB_FlushDrawing();
        int n = 0;
        for (int x = from; x <= to; ++x) {
            bool hit = false;
            for (int d = -2; d <= 2; ++d)
                hit = hit || Raw(x, height - 1 - (y + d)) == c;
            n += hit;
        }
        return (double)n / (to - from + 1);
    }
};

const unsigned char kCentreOnly = ALIGN_IN_USE | ALIGN_SHOWN | ALIGN_DRAW_CENTRE_LINE;

}  // namespace

TEST_F(PlanDrawing, StraightsAndArcsInTheirColours)
{
    // Along drawing y = 100 from x = 0 to 200, then a quarter circle of radius 100 up to x = 300.
    Make({{100, 0, 0}, {100, 300, 100}, {400, 300, 0}}, kCentreOnly);
    ALIGN_DrawPlan(&set);
    EXPECT_GT(Painted(100, 10, 190, kStraight), 0.95);
    EXPECT_EQ(0.0, Painted(100, 210, 290, kStraight)) << "the curve leaves the straight at x = 200";
    // The arc passes 100 (1 - cos 45) below the IP's line... at x = 200 + 100 sin 45.
    int ax = (int)std::lround(200 + 100 * std::sin(M_PI / 4)), ay = (int)std::lround(200 - 100 * std::cos(M_PI / 4));
    EXPECT_GT(Painted(ay, ax - 1, ax + 1, kArc), 0.5) << "a point of the arc";
    EXPECT_GT(CountPixels(kArc), 100);
    // Not in use or hidden: nothing.
    Fill(RGB(0, 0, 0));
    set.alignments[0].flags = ALIGN_IN_USE | ALIGN_DRAW_CENTRE_LINE;
    ALIGN_DrawPlan(&set);
    EXPECT_EQ(0, CountPixels(kStraight));
}

TEST_F(PlanDrawing, LinePatternsLeaveTheirGaps)
{
    Make({{100, 0, 0}, {100, 400, 0}}, kCentreOnly);
    const struct {
        int kind;
        double low, high;  // painted share of the line
    } cases[] = {
        {0, 0.97, 1.0},
        {1, 0.45, 0.55},  // dash 100, gap 100: half
        {2, 0.78, 0.88},  // dash 500 and a dot of 45 in 655: 0.83
        {3, 0.73, 0.83},  // dash 500 and two dots of 45 in 755: 0.78
        {4, 0.55, 0.65},  // dash 150, gap 100: 0.6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fill(RGB(0, 0, 0));
        ALIGN_PlanStyle.patternKind = (unsigned char)c.kind;
        ALIGN_DrawPlan(&set);
        double share = Painted(100, 5, 395, kStraight);
        EXPECT_GE(share, c.low);
        EXPECT_LE(share, c.high);
    }
}

TEST_F(PlanDrawing, SectionLinesRunFromTheLeftEndToTheRightEnd)
{
    Make({{100, 0, 0}, {100, 400, 0}}, ALIGN_IN_USE | ALIGN_SHOWN);
    set.sectionLists.SetSize(1);
    SECTION_RECORD r = {};
    r.x = 100, r.y = 200, r.azimuth = M_PI / 2;  // heading east (drawing +x)
    SEC_SetEnds(&r, 40, 60);                      // left is north (drawing +y)
    set.sectionLists[0].Add(r);
    ALIGN_DrawPlan(&set);
    GLIB_FlushDrawing();
    int red = 0;
    for (int y = 45; y <= 135; ++y)
        red += Raw(200, height - 1 - y) == kSectionRed;
    EXPECT_GE(red, 80) << "from drawing y = 40 to 140 at x = 200";
    EXPECT_NE(kSectionRed, Raw(200, height - 1 - 150));
    EXPECT_NEAR(140, r.leftX, 1e-12);
    EXPECT_NEAR(40, r.rightX, 1e-12);
}

TEST_F(PlanDrawing, PartsAreDrawnOnTheirTrueCurvesInTheirColours)
{
    // Heading east (drawing +x) from drawing (10, 170): a straight, a clothoid onto R 150, an egg
    // clothoid from R 150 to R 400, an arc of R 400, turning clockwise (towards drawing -y).
    const chain::Alignment r(170, 10, M_PI / 2, 0,
                             {{'L', true, 0, 0, 0, 80}, {'S', true, 0, 150, 100, 0}, {'S', true, 150, 400, 120, 0},
                              {'C', true, 400, 0, 0, 60}});
    INT_PTR k = ALIGN_AllocRecord(&set);
    ALIGN_ResetRecord(&set, k);
    std::vector<ALIGN_PART> parts;
    for (const chain::Placed& p : r.parts) {
        ALIGN_PART q = {};
        q.kind = p.e.kind == 'L' ? ALIGN_PART_STRAIGHT : (p.e.kind == 'C' ? ALIGN_PART_ARC : ALIGN_PART_CLOTHOID);
        q.x = p.x0, q.y = p.y0, q.azimuth = p.h0, q.station = p.s0, q.length = p.length, q.k0 = p.k0, q.k1 = p.k1;
        parts.push_back(q);
    }
    ALIGN_SetParts(&set.alignments[k], parts.data(), (INT_PTR)parts.size());
    set.alignments[k].flags = kCentreOnly;
    ALIGN_DrawPlan(&set);
    const struct {
        size_t part;
        COLORREF colour;
    } cases[] = {{0, kStraight}, {1, kClothoid}, {2, kClothoid}, {3, kArc}};
    for (const auto& c : cases)
        for (double f : {0.2, 0.5, 0.8}) {
            const chain::Placed& p = r.parts[c.part];
            double x, y, h;
            r.PointAt(p.s0 + f * p.length, &x, &y, &h);
            const int px = (int)std::lround(y), py = (int)std::lround(x);
            EXPECT_GT(Painted(py, px - 1, px + 1, c.colour), 0.5) << "part " << c.part << " at " << f;
        }
}

TEST(LinePatterns, PeriodsOfTheSixKinds)
{
    ALIGN_InitLinePatterns();
    const int expected[7] = {0, 200, 655, 755, 250, 1015, 1155};
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(expected[k], ALIGN_PatternPeriod(k)) << k;
}
