// The plan view's picture of the registered data on a memory device (world units are pixels):
// background, point clouds in their colours, witness marks, thinning, and the 3D view's point
// size asked for by the button bar.
#include <float.h>
#include <omp.h>

#include "data/cd_group_fixture.h"
#include "data/neighbour_calls.h"
#include "data/pc_helpers.h"
#include "data/registered_data.h"
#include "glib/glib_fixture.h"
#include "map2d/plan_draw.h"
#include "support/fake_msgbox.h"

namespace {

// The plan view over a memory DC (world = pixels) and a data object as the program's one.
class DrawTest : public MemoryDevice {
protected:
    REGISTERED_DATA_CLASS data;
    FakeMessageBoxes boxes;
    void SetUp() override
    {
        MemoryDevice::SetUp();
        DATA_Registered = &data;
    }
    void TearDown() override
    {
        DATA_Registered = nullptr;
        MemoryDevice::TearDown();
    }
    POINT_LAYER_RECORD& AddLayer(const std::vector<DXYZ>& points, S_PATCH_NORMAL colour)
    {
        INT_PTR i = DATA_AddPointLayer(&data, "layer");
        POINT_LAYER_RECORD& L = data.pointLayers[i];
        IMP_ResizePointArrays(&L, (long)points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            L.P_array[k] = points[k];
            L.fileColours[k] = colour;
        }
        if (!points.empty())
            IMP_FinishRegistration(&L);
        return data.pointLayers[i];
    }
    int CountNot(COLORREF background)
    {
        GLIB_FlushDrawing();
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Raw(x, y) != background;
        return n;
    }
};

}  // namespace

TEST_F(DrawTest, BackgroundIsWhiteOrBlackByTheDarkFlag)
{
    DATA_DrawAll();
    EXPECT_EQ(Pixel(50, 50), RGB(255, 255, 255));
    data.displayDefaults.darkBackground = 1;
    DATA_DrawAll();
    EXPECT_EQ(Pixel(50, 50), RGB(0, 0, 0));
}

TEST_F(DrawTest, PointsAreDrawnInTheirFileColoursAndHiddenLayersAreSkipped)
{
    AddLayer({{10, 10, 0}, {90, 90, 1}, {50, 20, 2}}, {255, 0, 0});
    DATA_DrawAll();
    EXPECT_EQ(Pixel(10, 100 - 10), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(50, 100 - 20), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(30, 30), RGB(255, 255, 255));
    int drawn = CountNot(RGB(255, 255, 255));
    EXPECT_GE(drawn, 3);
    data.pointEntries[0].shown = 0;
    DATA_DrawAll();
    EXPECT_EQ(CountNot(RGB(255, 255, 255)), 0);
    data.pointDisplay.perLayerColour = 0;
    data.pointDisplay.colourKind = 3;
    data.pointDisplay.colour = 0x4000FF00;  // one fixed green for every layer
    DATA_DrawAll();
    EXPECT_EQ(Pixel(10, 90), RGB(0, 255, 0));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DrawTest, SingleColourWithoutAColourIsReportedOnceAndDrawnInTheFallback)
{
    POINT_LAYER_RECORD& L = AddLayer({{10, 10, 0}, {20, 20, 0}}, {255, 0, 0});
    (void)L;
    data.pointEntries[0].colourKind = 3;
    // The drawing points single-colour layers at their entry's colour; a layer without one:
    unsigned char kind = 3;
    data.pointLayers[0].colourKind = &kind;
    data.pointLayers[0].singleColour = nullptr;
    KEP_ThinBlocksForView(&data.pointLayers[0]);
    GLIB_QueuePolyPoints();
    EXPECT_EQ(boxes.Count(), 1u) << "one box for the layer, not one per point";
    EXPECT_EQ(Pixel(10, 90), RGB(0x80, 0x80, 0x80));
}

TEST_F(DrawTest, NoLayerWithPointsDrawsNeitherPointsNorWitnessMarks)
{
    AddLayer({}, {255, 0, 0});
    data.witnessGroups.SetSize(1);
    data.witnessEntries.SetSize(1);
    data.witnessEntries[0].shown = 1;
    data.witnessGroups[0].points.SetSize(1);
    data.witnessGroups[0].points[0].x = 50;
    data.witnessGroups[0].points[0].y = 50;
    DATA_DrawAll();
    EXPECT_EQ(CountNot(RGB(255, 255, 255)), 0);
    AddLayer({{1, 1, 1}, {2, 2, 2}}, {0, 0, 255});
    DATA_DrawAll();
    EXPECT_NE(Pixel(50, 50), RGB(255, 255, 255)) << "witness mark at (Y, X)";
}

TEST_F(DrawTest, LayerOfOneRepeatedPointDrawsWithoutDividingByZero)
{
    std::vector<DXYZ> same(150000, DXYZ{40, 60, 5});
    AddLayer(same, {0, 0, 255});
    EXPECT_EQ(data.pointLayers[0].spacing, 0.0);
    DATA_DrawAll();
    EXPECT_EQ(Pixel(40, 40), RGB(0, 0, 255));
}

TEST_F(DrawTest, BlocksSmallerThanAPixelDrawOnePointPerBlock)
{
    // 400,000 points inside one pixel: several blocks, each far below a pixel.
    std::vector<DXYZ> pts;
    for (int i = 0; i < 400000; ++i)
        pts.push_back({30 + (i % 1000) * 1e-4, 30 + (i / 1000) * 2.5e-4, (double)(i % 7)});
    AddLayer(pts, {255, 0, 0});
    ASSERT_GT(data.pointLayers[0].division.Xd * data.pointLayers[0].division.Yd, 1);
    DATA_DrawAll();
    EXPECT_EQ(Pixel(30, 70), RGB(255, 0, 0));
    EXPECT_LE(CountNot(RGB(255, 255, 255)), 9);
}

TEST_F(DrawTest, EveryPointInViewIsPlottedInItsColourTheLaterOfTwoOnTop)
{
    // Points on every second row and column, each given twice (the second colour must win), and
    // points just outside the view, which must leave the picture alone.
    std::vector<DXYZ> pts;
    std::vector<S_PATCH_NORMAL> colours;
    for (int y = 0; y <= 100; y += 2)
        for (int x = 0; x <= 100; x += 2) {
            pts.push_back({(double)x, (double)y, (double)((x + y) % 9)});
            colours.push_back({(unsigned char)(2 * x), (unsigned char)(2 * y), 10});
            pts.push_back({(double)x, (double)y, 1.0});
            colours.push_back({(unsigned char)(255 - x), (unsigned char)(255 - y), 77});
        }
    for (double o : {-0.4, 100.4}) {
        for (int k = 0; k <= 100; k += 2) {
            pts.push_back({o, (double)k, 0});
            pts.push_back({(double)k, o, 0});
            colours.push_back({1, 2, 3});
            colours.push_back({1, 2, 3});
        }
    }
    POINT_LAYER_RECORD& L = AddLayer(pts, {0, 0, 0});
    for (size_t k = 0; k < colours.size(); ++k)
        L.fileColours[(INT_PTR)k] = colours[k];
    // One point in every 3 pixels on average: no thinning, single pixels.
    L.spacing = 3.0;
    COLORREF expected[101][101];
    for (int y = 0; y <= 100; ++y)
        for (int x = 0; x <= 100; ++x)
            expected[y][x] = x % 2 || y % 2 ? RGB(255, 255, 255) : RGB(255 - x, 255 - y, 77);
    const int threads = omp_get_max_threads();
    for (int t : {1, threads}) {
        omp_set_num_threads(t);
        DATA_DrawAll();
        GLIB_FlushDrawing();
        int wrong = 0;
        for (int y = 0; y <= 100; ++y)
            for (int x = 0; x <= 100; ++x)
                if (Pixel(x, 100 - y) != expected[y][x] && wrong++ < 3)
                    ADD_FAILURE() << "point (" << x << ", " << y << ") on " << t << " threads: " << std::hex
                                  << Pixel(x, 100 - y) << " instead of " << expected[y][x];
        EXPECT_EQ(0, wrong) << t << " threads";
    }
    omp_set_num_threads(threads);
}

TEST_F(DrawTest, PointSizeRequestStaysWithinOneAndTwenty)
{
    HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    data.view3d.window = w;
    struct {
        int size;
        short request;
        int expected;
    } cases[] = {{20, 1, 20}, {1, -1, 1}, {5, 1, 6}, {5, -1, 4}, {7, 0, 7}};
    for (auto& c : cases) {
        data.view3d.pointSize = c.size;
        data.view3d.lastRedraw = 9;
        MAP_PointSizeRequest = c.request;
        DATA_DrawAll();
        EXPECT_EQ(data.view3d.pointSize, c.expected);
        EXPECT_EQ(MAP_PointSizeRequest, 0);
        if (c.request) {
            EXPECT_EQ(data.view3d.lastRedraw, 0);
        }
    }
    data.view3d.window = NULL;
    DestroyWindow(w);
}

TEST_F(DrawTest, ShownSectionLayersDrawTheirAlignmentsOnThePlan)
{
    // Two straights along survey Y (drawing x) at survey X 50 and 20 (drawing rows 50 and 20), in
    // the straight colour of the plan style.
    const COLORREF straight = RGB(0xc8, 0x8c, 0x0a), white = RGB(255, 255, 255);
    cd_fixture::AddGroup(&data, cd_fixture::GroupOfStraights({{50, 10, 50, 90}, {20, 10, 20, 90}}));
    data.sectionDisplay.shown = 1;
    DATA_DrawAll();
    EXPECT_EQ(Pixel(50, 100 - 50), straight);
    EXPECT_EQ(Pixel(50, 100 - 20), straight);
    EXPECT_EQ(Pixel(50, 100 - 35), white) << "nothing between the lines";
    // A hidden layer entry is left out, the other stays.
    data.sectionEntries[1].shown = 0;
    DATA_DrawAll();
    EXPECT_EQ(Pixel(50, 100 - 50), straight);
    EXPECT_EQ(Pixel(50, 100 - 20), white);
    // An entry naming a route the group does not have draws nothing.
    data.sectionEntries[1].shown = 1;
    data.sectionEntries[1].alignmentSet = 3;
    DATA_DrawAll();
    EXPECT_EQ(Pixel(50, 100 - 50), straight);
    EXPECT_EQ(Pixel(50, 100 - 20), white);
    // With the management sections hidden, no alignment.
    data.sectionDisplay.shown = 0;
    DATA_DrawAll();
    EXPECT_EQ(CountNot(white), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}
