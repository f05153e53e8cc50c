// The magnifier's picture cells on a memory device: every choice of a comparison mode first makes
// each view of the main group its own again, then arranges views 9 and 10 on the magnifier window
// at the scale it had (windows and viewports against values worked out here); without a
// comparison design nothing changes.
#include <gtest/gtest.h>
#include "glib/glib_cursor.h"
#include "glib/glib_fixture.h"
#include "glib/glib_group.h"
#include "glib/glib_msgline.h"
#include "map2d/design_list.h"
#include "map2d/map_view.h"

namespace {
int g_redraws;
void CountRedraw() { ++g_redraws; }
void NoExtent(double* x1, double* y1, double* x2, double* y2)
{
    *x1 = *y1 = 0;
    *x2 = *y2 = 1;
}

// A device about twice as wide as high; views 5 and 6 are the plan's windows and view 9 the magnifier,
// all in group 0 and linked to view 5 as the plan's marks and cursor keep them.
class ComparisonMode : public MemoryDevice {
protected:
    DESIGN_LIST_CLASS designs;
    // Height / width of the magnifier's device, the viewport's top.
    const double h = 101.0 / 201.0;

    void SetUp() override
    {
        Open(201, 101);
        GLIB_Cursor.off = 1;
        GLIB_ResetGroups();
        GLIB_SetGroupCallbacks(0, CountRedraw, NoExtent);
        for (short view : {5, 6, 9}) {
            GLIB_SetViewWindowNo(view, kSlot);
            GLIB_SetViewport(view, 0, 0, 1, h);
            GLIB_Groups[0].windows[view - 5].slot = kSlot;
            GLIB_Groups[0].windows[view - 5].shown = 1;
        }
        GLIB_SetWindow(5, 0, 0, 1000, 500);
        GLIB_SetWindow(6, 0, 0, 1000, 500);
        // The magnifier: 200 world units wide around (300, 250).
        GLIB_SetWindow(9, 200, 200, 400, 300);
        GLIB_LinkMainGroupViews();
        designs.current = 0;
        designs.second = 1;
        MAP_DesignList = &designs;
        MAP_MagnifierWindow = 9;
        g_redraws = 0;
    }
    void TearDown() override
    {
        MAP_DesignList = nullptr;
        MAP_MagnifierWindow = -1;
        if (GLIB_Views[10].active)
            GLIB_CloseView(10);
        GLIB_ResetGroups();
        MemoryDevice::TearDown();
    }
    static void ExpectWindow(short view, double x1, double y1, double x2, double y2, const char* what)
    {
        const GLIB_VIEW& v = GLIB_Views[view];
        EXPECT_NEAR(x1, v.wx1, 1e-9) << what << ": view " << view;
        EXPECT_NEAR(y1, v.wy1, 1e-9) << what << ": view " << view;
        EXPECT_NEAR(x2, v.wx2, 1e-9) << what << ": view " << view;
        EXPECT_NEAR(y2, v.wy2, 1e-9) << what << ": view " << view;
    }
    static void ExpectViewport(short view, double x1, double y1, double x2, double y2, const char* what)
    {
        const GLIB_VIEW& v = GLIB_Views[view];
        EXPECT_DOUBLE_EQ(x1, v.vx1) << what << ": view " << view;
        EXPECT_DOUBLE_EQ(y1, v.vy1) << what << ": view " << view;
        EXPECT_DOUBLE_EQ(x2, v.vx2) << what << ": view " << view;
        EXPECT_DOUBLE_EQ(y2, v.vy2) << what << ": view " << view;
    }
};
}  // namespace

TEST_F(ComparisonMode, WithoutAComparisonDesignTheViewsStayAsTheyAre)
{
    designs.second = -1;
    const long beeps = GLIB_MessageBeeps;
    GLIB_BeepEnabled = 1;
    MAP_SetComparisonMode(1);
    EXPECT_EQ(beeps + 1, GLIB_MessageBeeps) << "the message comes with a beep";
    EXPECT_EQ(5, GLIB_Views[6].group) << "the plan's views stay linked";
    EXPECT_EQ(5, GLIB_Views[9].group);
    ExpectWindow(9, 200, 200, 400, 300, "no comparison design");
    ExpectViewport(9, 0, 0, 1, h, "no comparison design");
    EXPECT_FALSE(GLIB_Views[10].active) << "no second view";
    EXPECT_EQ(0, g_redraws);
}

TEST_F(ComparisonMode, TheSingleViewUnlinksTheMainGroupAndKeepsTheScale)
{
    MAP_SetComparisonMode(0);
    // The frame-all at the start made every shown view of the main group its own again; the
    // single view joins nothing afterwards.
    EXPECT_EQ(6, GLIB_Views[6].group);
    EXPECT_EQ(9, GLIB_Views[9].group);
    // 200 units per viewport width, centred at (300, 250): ± (100, h * 200 / 2).
    ExpectWindow(9, 200, 250 - h * 100, 400, 250 + h * 100, "single view");
    ExpectViewport(9, 0, 0, 1, h, "single view");
    EXPECT_FALSE(GLIB_Views[10].active) << "the second view is closed";
    EXPECT_EQ(-1, GLIB_Groups[0].windows[5].slot);
    EXPECT_GE(g_redraws, 1) << "the magnifier is redrawn";
}

TEST_F(ComparisonMode, EachModeFirstUnlinksThenArrangesBothHalvesAtTheSameScale)
{
    // centre (300, 250), 200 world units per unit of viewport width.
    const double cx = 300, cy = 250, v = 200;
    const struct {
        int n;
        bool second;         // view 10 on the magnifier window
        double vp9[4], vp10[4];
        double halfX, halfY;  // half sizes of both windows
        bool joined;          // the shown views joined into view group 5 afterwards
        const char* what;
    } cases[] = {
        {1, true, {0, 0, 0.5, h}, {0.5, 0, 1, h}, v / 4, h * v / 2, true, "side by side"},
        {0, false, {0, 0, 1, h}, {}, v / 2, h * v / 2, false, "back to the single view"},
        {2, true, {0, h / 2, 1, h}, {0, 0, 1, h / 2}, v / 2, h * v / 4, true, "one above the other"},
        {0, false, {0, 0, 1, h}, {}, v / 2, h * v / 2, false, "single again"},
        {3, false, {0, 0, 1, h}, {}, v / 2, h * v / 2, true, "vertical split"},
        {5, false, {0, 0, 1, h}, {}, v / 2, h * v / 2, true, "lens"},
        {0, false, {0, 0, 1, h}, {}, v / 2, h * v / 2, false, "single once more"},
    };
    for (const auto& c : cases) {
        MAP_SetComparisonMode(c.n);
        ExpectViewport(9, c.vp9[0], c.vp9[1], c.vp9[2], c.vp9[3], c.what);
        ExpectWindow(9, cx - c.halfX, cy - c.halfY, cx + c.halfX, cy + c.halfY, c.what);
        EXPECT_EQ(c.second, GLIB_Views[10].active != 0) << c.what;
        EXPECT_EQ(c.second ? kSlot : -1, GLIB_Groups[0].windows[5].slot) << c.what << ": its place in group 0";
        if (c.second) {
            ExpectViewport(10, c.vp10[0], c.vp10[1], c.vp10[2], c.vp10[3], c.what);
            ExpectWindow(10, cx - c.halfX, cy - c.halfY, cx + c.halfX, cy + c.halfY, c.what);
            EXPECT_EQ(c.joined ? 5 : 10, GLIB_Views[10].group) << c.what;
        }
        EXPECT_EQ(c.joined ? 5 : 6, GLIB_Views[6].group) << c.what;
        EXPECT_EQ(c.joined ? 5 : 9, GLIB_Views[9].group) << c.what;
    }
}
