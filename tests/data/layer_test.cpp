/*
 * Checks the point layer and the object that keeps the registered layers, against numbers written
 * out here or recomputed by a plainer route. The tests that use Fill set only the points, run
 * IMP_FinishRegistration and then look at what it derived: extent, block division, colours and
 * spacing. Block membership is recomputed with IMP_BlockIndex and layer colours with
 * EVAL_HeatMapColour, so both functions are also tested on their own with fixed numbers. The
 * registered-data tests follow the layer arrays, the current-layer pointer and the surface objects
 * as entries come and go.
 */
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <algorithm>
#include <vector>

#include "data/point_layer.h"
#include "data/registered_data.h"
#include "data/data_services.h"
#include "support/fake_msgbox.h"

namespace {

// Puts n repeatable points in the box from the origin to (dx, dy, dz). n must be at least 1, since
// the first and last points are overwritten with the corners. Only P_array is sized; the other
// per-point arrays are left to the test or to IMP_FinishRegistration.
void Fill(POINT_LAYER_RECORD* layer, long n, double dx, double dy, double dz)
{
    layer->P_array.SetSize(n);
    unsigned int seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Dropping the low 8 of 32 bits leaves 24, so dividing by 2^24 gives a value from 0 up to
        // but not including 1, and no random point passes the far corner.
        return (seed >> 8) / 16777216.0;
    };
    for (long i = 0; i < n; ++i)
        layer->P_array[i] = {next() * dx, next() * dy, next() * dz};
    // The corners fix the extent exactly.
    layer->P_array[0] = {0, 0, 0};
    layer->P_array[n - 1] = {dx, dy, dz};
}

// Every index in exactly one block, each block's list ascending and inside its block.
void ExpectBlocksPartitionPoints(const POINT_LAYER_RECORD& L)
{
    const BLOCK_DIVISION& d = L.division;
    ASSERT_EQ(d.blocks.GetSize(), d.Zd);
    // A point missing from all lists ends with a count of 0 and one held by two blocks with 2;
    // both fail in the last loop.
    std::vector<int> seen(L.P_array.GetSize(), 0);
    for (long z = 0; z < d.Zd; ++z) {
        ASSERT_EQ(d.blocks[z].GetSize(), d.Xd);
        for (long x = 0; x < d.Xd; ++x) {
            ASSERT_EQ(d.blocks[z][x].GetSize(), d.Yd);
            for (long y = 0; y < d.Yd; ++y) {
                const BLOCK_INDEX_LIST& list = d.blocks[z][x][y];
                for (INT_PTR k = 0; k < list.GetSize(); ++k) {
                    long i = list[k];
                    ASSERT_GE(i, 0);
                    ASSERT_LT(i, (long)seen.size());
                    ++seen[i];
                    if (k)
                        ASSERT_LT(list[k - 1], i);
                    if (d.Xd > 1 || d.Yd > 1 || d.Zd > 1) {
                        const DXYZ& p = L.P_array[i];
                        EXPECT_EQ(IMP_BlockIndex(p.x, L.min_x, d.Div_x, d.Xd), x);
                        EXPECT_EQ(IMP_BlockIndex(p.y, L.min_y, d.Div_y, d.Yd), y);
                        EXPECT_EQ(IMP_BlockIndex(p.z, L.min_z, d.Div_z, d.Zd), z);
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 1) << "point " << i;
}

}  // namespace

TEST(RegisteredData, FreshObjectHoldsTheDefaults)
{
    REGISTERED_DATA_CLASS* d = new REGISTERED_DATA_CLASS;
    EXPECT_EQ(d->pointLayers.GetSize(), 0);
    EXPECT_EQ(d->currentLayer, nullptr);
    // The TIN list and the surface list start with one entry, not none, and DATA_ClearSurfaces
    // trims back to that same single entry.
    ASSERT_EQ(d->tinEntries.GetSize(), 1);
    EXPECT_STREQ(d->tinEntries[0].name, "現況");
    EXPECT_TRUE(d->tinEntries[0].file.IsEmpty());
    ASSERT_EQ(d->surfaceObjects.GetSize(), 1);
    EXPECT_EQ(d->surfaceObjects[0].object, nullptr);
    EXPECT_EQ(d->sectionGroups.GetSize(), 0);
    EXPECT_EQ(d->witnessGroups.GetSize(), 0);
    for (double e : d->extent)
        EXPECT_EQ(e, 0.0);
    EXPECT_TRUE(d->rootFolder.IsEmpty());
    EXPECT_EQ(d->bytesPerPoint, 32);
    EXPECT_EQ(d->stateWord, 1);
    EXPECT_EQ(d->sectionDisplay.colours[1], 0x400080ffu);
    EXPECT_EQ(d->sectionView.length1, 50.0);
    EXPECT_EQ(d->witnessDisplay.markSize, 3);
    EXPECT_EQ(d->displayDefaults.straightColour, 0x40dcdc14u);
    // The lower bound starts at the largest double and the upper at its negative, so widening by
    // minimum and maximum takes both from the first coordinate.
    EXPECT_EQ(d->designExtent[0], DBL_MAX);
    EXPECT_EQ(d->designExtent[1], -DBL_MAX);
    EXPECT_EQ(d->view3d.pointSize, 1);
    // The view keeps a pointer into the object that contains it, so it has to name this object's
    // own tinDisplay.
    EXPECT_EQ(d->view3d.tinDisplay, &d->tinDisplay);
    EXPECT_EQ(d->view3d.flag, 1);
    ASSERT_EQ(d->colourRamp.GetSize(), 10);
    EXPECT_EQ(d->colourRamp[0].g, 255);
    EXPECT_EQ(d->colourRamp[8].r, 128);
    EXPECT_EQ(d->colourRamp[9].r, d->colourRamp[8].r);
    EXPECT_EQ(d->colourRamp[9].g, d->colourRamp[8].g);
    DATA_Destroy(d);
}

TEST(RegisteredData, LayerArraysStayInStepAndTheCurrentLayerFollowsItsRecord)
{
    REGISTERED_DATA_CLASS d;
    // currentLayer is a plain pointer to an array element. Forty additions make the array grow,
    // and DATA_AddPointLayer has to re-aim the pointer whenever the records move.
    for (int i = 0; i < 40; ++i) {
        CString name;
        name.Format("L%d", i);
        DATA_AddPointLayer(&d, name);
        if (i == 2)
            d.currentLayer = &d.pointLayers[2];
    }
    ASSERT_EQ(d.pointLayers.GetSize(), d.pointEntries.GetSize());
    EXPECT_EQ(d.currentLayer, &d.pointLayers[2]) << "the array moved while it grew";
    // Removing L0 shifts L2 from index 2 to index 1, and the pointer must follow the record.
    DATA_RemovePointLayer(&d, 0);
    EXPECT_EQ(d.currentLayer, &d.pointLayers[1]);
    EXPECT_STREQ(d.pointEntries[1].name, "L2");
    // Index 1 now holds L2, the current layer itself, so there is no record left to follow and L1
    // at index 0 takes over.
    DATA_RemovePointLayer(&d, 1);
    EXPECT_EQ(d.currentLayer, &d.pointLayers[0]) << "the first remaining layer becomes current";
    while (d.pointLayers.GetSize())
        DATA_RemovePointLayer(&d, 0);
    EXPECT_EQ(d.currentLayer, nullptr);
}

TEST(HeatMap, RampEnds)
{
    // Red sits in the lowest byte, then green, blue and an opaque 0xFF on top, so 0xFFFF0000 is
    // blue and 0xFF0000FF is red.
    EXPECT_EQ(EVAL_HeatMapColour(0.0, 0.75f), 0xFFFF0000u);   // blue
    EXPECT_EQ(EVAL_HeatMapColour(0.25, 0.75f), 0xFFFFFF00u);  // cyan
    EXPECT_EQ(EVAL_HeatMapColour(0.5, 0.75f), 0xFF00FF00u);   // green
    EXPECT_EQ(EVAL_HeatMapColour(1.0, 0.75f), 0xFF0000FFu);   // red
    // With 0.5f the ends are flat: 0.2499 is still pure blue and 0.75 is already pure red, so the
    // change of colour happens in between.
    for (double v : {0.0, 0.1, 0.2499})
        EXPECT_EQ(EVAL_HeatMapColour(v, 0.5f), 0xFFFF0000u) << v;
    for (double v : {0.75, 0.9, 1.0})
        EXPECT_EQ(EVAL_HeatMapColour(v, 0.5f), 0xFF0000FFu) << v;
}

struct BlockCase {
    const char* name;
    long n;
    double dx, dy, dz;
    long Xd, Yd, Zd;
};

class BlockCountTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockCountTest, DividesAsDescribed)
{
    const BlockCase& c = GetParam();
    POINT_LAYER_RECORD L;
    Fill(&L, c.n, c.dx, c.dy, c.dz);
    IMP_FinishRegistration(&L);
    EXPECT_EQ(L.division.Xd, c.Xd) << c.name;
    EXPECT_EQ(L.division.Yd, c.Yd) << c.name;
    EXPECT_EQ(L.division.Zd, c.Zd) << c.name;
    // Exact equality holds because Fill stores the corners as 0 and dx with no arithmetic on them.
    EXPECT_EQ(L.max_x - L.min_x, c.dx);
    ExpectBlocksPartitionPoints(L);
    EXPECT_EQ(L.elevationColours.GetSize(), c.n);
    EXPECT_EQ(L.intensityColours.GetSize(), c.n);
    EXPECT_EQ(L.intensities.GetSize(), c.n);
    EXPECT_GE(L.exist_resio, 0.0);
    EXPECT_LE(L.exist_resio, 1.0);
}

// The expected counts are fixed numbers, so a changed division rule fails here even if its blocks
// still partition the points. The repeated point gets two blocks per axis although the extent is
// zero; all its points then belong to block 0, 0, 0 and the other seven lists stay empty.
INSTANTIATE_TEST_SUITE_P(
    Layers, BlockCountTest,
    ::testing::Values(BlockCase{"below one block", 99999, 10, 10, 1, 1, 1, 1},
                      BlockCase{"box of 100x50x10", 1000000, 100, 50, 10, 5, 3, 1},
                      BlockCase{"flat cloud", 200000, 100, 50, 0, 2, 1, 1},
                      BlockCase{"one repeated point", 200000, 0, 0, 0, 2, 2, 2},
                      BlockCase{"tall narrow column", 500000, 1, 1, 100, 2, 2, 5},
                      BlockCase{"tiny extent along one axis", 300000, 1000, 1000, 1e-9, 2, 2, 3}));

TEST(Layers, OneBlockHoldsAllIndicesInOrderAndFullExtents)
{
    POINT_LAYER_RECORD L;
    Fill(&L, 99999, 30, 20, 5);
    IMP_FinishRegistration(&L);
    const BLOCK_INDEX_LIST& list = L.division.blocks[0][0][0];
    ASSERT_EQ(list.GetSize(), 99999);
    for (long i = 0; i < 99999; ++i)
        ASSERT_EQ(list[i], i);
    EXPECT_EQ(L.division.Div_x, 30.0);
    EXPECT_EQ(L.division.Div_y, 20.0);
    EXPECT_EQ(L.division.Div_z, 5.0);
    EXPECT_EQ(L.exist_resio, 1.0);
    // The expected spacing is sqrt(3) times the longest side, 30, over 316, about 0.164; 316 is
    // the whole part of the square root of 99999.
    EXPECT_NEAR(L.spacing, sqrt(3.0) * 30.0 / 316, 1e-12);
}

TEST(Layers, PointOnTheMaximumFallsIntoTheLastBlock)
{
    // 100 / 20 is 5, one past the last of five blocks, so the index is held at 4.
    EXPECT_EQ(IMP_BlockIndex(100.0, 0.0, 20.0, 5), 4);
    EXPECT_EQ(IMP_BlockIndex(-1.0, 0.0, 20.0, 5), 0);
    // A block size or a block count of 0 gives index 0, not a division by zero or a last index of
    // -1.
    EXPECT_EQ(IMP_BlockIndex(5.0, 0.0, 0.0, 5), 0);
    EXPECT_EQ(IMP_BlockIndex(5.0, 0.0, 1.0, 0), 0);
    // This quotient overflows to infinity, so the limit has to be applied before the conversion to
    // an integer, which is undefined for such a value.
    EXPECT_EQ(IMP_BlockIndex(1e300, 0.0, 1e-300, 7), 6);
}

TEST(Layers, ColoursFollowTheIntensityScaleAndAFlatCloudHasNoRange)
{
    POINT_LAYER_RECORD L;
    Fill(&L, 10, 5, 5, 0);
    // Sized before IMP_FinishRegistration, which must keep these values and colour by them; the
    // eight entries not set are 0, the middle of the scale from -2048 to 2048.
    L.intensities.SetSize(10);
    L.intensities[0] = IMP_IntensityFromUnit(1.0);
    L.intensities[1] = IMP_IntensityFromUnit(0.0);
    EXPECT_EQ(L.intensities[0], 2048);
    EXPECT_EQ(L.intensities[1], -2048);
    IMP_FinishRegistration(&L);
    EXPECT_EQ(L.intensityColours[0].r, 255);  // full intensity: red
    EXPECT_EQ(L.intensityColours[1].b, 255);  // none: blue
    EXPECT_EQ(L.intensityColours[2].g, 255);  // the middle (0): green
    for (long i = 0; i < 10; ++i)
        EXPECT_EQ(L.elevationColours[i].b, 255) << "a flat cloud takes the bottom of the ramp";
}

TEST(Layers, CellPassNumbersEveryPointAndAdvancesTheOffset)
{
    POINT_LAYER_RECORD L;
    L.P_array.SetSize(3);
    L.P_array[0] = {0.5, 0.5, 0.5};
    L.P_array[1] = {2.5, 0.5, 0.5};
    L.P_array[2] = {0.5, 1.5, 3.5};
    long long cells[5] = {0};
    short numbers[5] = {0};
    long indices[5] = {0};
    int offset = 2;
    // Point i goes to slot 2 + i. With cells of size 1 and strides 10 for y and 100 for z, the
    // third point (0.5, 1.5, 3.5) lies in cell 0 + 1 * 10 + 3 * 100 = 310. The offset ends at 5,
    // where a next layer would go on, while the stored index 2 counts within this layer.
    IMP_ParallelBlockPass(&L, 7, &offset, 100, 10, 0, 0, 0, 1.0, 1.0, cells, numbers, indices);
    EXPECT_EQ(offset, 5);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[3], 2);
    EXPECT_EQ(cells[4], 10 + 300);
    EXPECT_EQ(numbers[4], 7);
    EXPECT_EQ(indices[4], 2);
}

#include "survey3d/kep_lib.h"

namespace {
// The counter outlives a single test, so the test sets it to 0 before it makes its objects.
int g_surfacesDeleted = 0;
class CountedSurface : public KEP_LIB_SUB_CLASS {
public:
    ~CountedSurface() override { ++g_surfacesDeleted; }
};
}  // namespace

TEST(RegisteredData, OwnedSurfaceObjectsAreDeletedWithTheObjectOthersAreNot)
{
    FakeMessageBoxes boxes;
    g_surfacesDeleted = 0;
    CountedSurface* owned = new CountedSurface;
    CountedSurface* borrowed = new CountedSurface;
    {
        REGISTERED_DATA_CLASS d;
        d.surfaceObjects[0].object = owned;
        d.surfaceObjects.SetSize(2);
        d.surfaceObjects[1].object = borrowed;
        d.surfaceObjects[1].notOwned = 1;
        d.tinEntries.SetSize(2);
        // Entry 1 is dropped but marked as not owned, and entry 0 stays with its object, so
        // nothing may be deleted yet. The owned object goes when d leaves the inner scope; the
        // borrowed one is left for the test to delete.
        DATA_ClearSurfaces(&d);
        EXPECT_EQ(d.surfaceObjects.GetSize(), 1);
        EXPECT_EQ(d.tinEntries.GetSize(), 1);
        EXPECT_EQ(g_surfacesDeleted, 0) << "the borrowed object stays";
    }
    EXPECT_EQ(g_surfacesDeleted, 1);
    delete borrowed;
    for (const BoxRecord& b : boxes.Boxes())
        ADD_FAILURE() << "box: " << b.text;
}

TEST(Layers, IntensityColoursOfALargeLayerEqualTheRampOfEachValue)
{
    POINT_LAYER_RECORD L;
    const long n = 70000;
    IMP_ResizePointArrays(&L, n);
    // i - 35000 runs from -35000 to 34999 and wraps in 16 bits, so entry 0 holds 30536. The array
    // thus covers every short value, and the ramp also gets fractions far outside 0 to 1: 30536
    // gives (30536 + 2048) / 4096, about 7.96.
    for (long i = 0; i < n; ++i)
        L.intensities[i] = (short)(i - 35000);
    IMP_ColourByIntensity(&L);
    for (long i = 0; i < n; i += 7) {
        unsigned int c = EVAL_HeatMapColour((L.intensities[i] + 2048) / 4096.0, 0.5f);
        ASSERT_EQ(L.intensityColours[i].r, c & 0xFF) << i;
        ASSERT_EQ(L.intensityColours[i].g, (c >> 8) & 0xFF) << i;
        ASSERT_EQ(L.intensityColours[i].b, (c >> 16) & 0xFF) << i;
    }
}

TEST(Layers, ElevationColoursOfALargeLayerEqualTheRampOfEachHeight)
{
    // Enough points for the ramp to be looked up, with heights at and between its steps.
    POINT_LAYER_RECORD L;
    const long n = 1500000;
    IMP_ResizePointArrays(&L, n);
    for (long i = 0; i < n; ++i)
        L.P_array[i].z = 100.0 + (i % 7 == 0 ? (i % 1001) * 0.001 : (double)i / n);
    L.P_array[n - 1].z = 101.0;
    L.P_array[n - 2].z = 99.0;  // below the range given
    L.P_array[n - 3].z = 102.0;  // above it
    const double range[2] = {100.0, 101.0};
    IMP_ColourByElevation(&L, range);
    ASSERT_EQ(L.elevationColours.GetSize(), n);
    long checked = 0;
    for (long i = 0; i < n; ++i) {
        // The last three points are always checked because they hold the heights at and beyond the
        // ends of the range. With the 500,000 multiples of three that makes 500,002 checks, just
        // above the n / 3 asked for below.
        if (i % 3 != 0 && i < n - 3)
            continue;
        unsigned int c = EVAL_HeatMapColour((L.P_array[i].z - range[0]) * (1.0 / (range[1] - range[0])), 0.75f);
        ASSERT_EQ(L.elevationColours[i].r, c & 0xFF) << i;
        ASSERT_EQ(L.elevationColours[i].g, (c >> 8) & 0xFF) << i;
        ASSERT_EQ(L.elevationColours[i].b, (c >> 16) & 0xFF) << i;
        ++checked;
    }
    EXPECT_GT(checked, n / 3);
}
