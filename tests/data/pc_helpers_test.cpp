/*
 * Tests the helpers that work on a finished point layer or a matrix file: selection by a fence,
 * search for the nearest point, the colour of a point and the reading of a transform matrix. Grid
 * builds a layer whose points have whole-number coordinates, so counts and nearest points can be
 * worked out by hand. Large grids are used where the search has to cross blocks, and the fence
 * tests assert that the layer really is divided. InOrOnFence gives a second, independent answer
 * for each point, with which the fence selection must agree.
 */
#include <float.h>
#include <math.h>
#include <omp.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/text_file.h"
#include "reader_fixture.h"
#include "data/pc_helpers.h"

namespace {
// A layer of a regular grid of points (spacing 1) with its blocks.
void Grid(POINT_LAYER_RECORD* L, int nx, int ny, int nz = 1)
{
    // Sizes the layer for every grid point before the loops write by index. y runs fastest, then
    // x, then z, so point (x, y, z) has index z * nx * ny + x * ny + y; in a 3 x 3 grid index 4 is
    // (1, 1, 0). IMP_FinishRegistration comes last because the blocks are built from the points.
    IMP_ResizePointArrays(L, nx * ny * nz);
    long k = 0;
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x)
            for (int y = 0; y < ny; ++y)
                L->P_array[k++] = {(double)x, (double)y, (double)z};
    IMP_FinishRegistration(L);
}

// The fence selection into an emptied list.
long Fence(const POINT_LAYER_RECORD* L, const double* X, const double* Y, int n, CArray<long, long>* sel)
{
    // DATA_AppendLayerPointsInPolygon adds to what the list holds, so a list that is used again
    // has to be emptied first.
    sel->RemoveAll();
    return DATA_AppendLayerPointsInPolygon(L, X, Y, n, sel);
}

// Inside or on the boundary, by the crossing number and the distance to each edge, written
// here on its own.
bool InOrOnFence(const std::vector<double>& X, const std::vector<double>& Y, double x, double y)
{
    const size_t n = X.size();
    bool in = false;
    for (size_t k = 0; k < n; ++k) {
        // The last vertex joins back to the first, so the fence needs no repeated closing point.
        const size_t j = (k + 1) % n;
        const double ex = X[j] - X[k], ey = Y[j] - Y[k], qx = x - X[k], qy = y - Y[k];
        const double len2 = ex * ex + ey * ey;
        // The position along the edge is clamped to 0 to 1 to measure to the segment and not to
        // its endless line; an edge of no length counts as its vertex.
        double t = len2 > 0 ? (qx * ex + qy * ey) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        if (std::hypot(qx - t * ex, qy - t * ey) < 1e-6)
            return true;
        // The test on y is half open, so a vertex shared by an upper and a lower edge is counted
        // once. A horizontal edge fails it, which keeps ey away from zero in the division.
        if ((Y[k] > y) != (Y[j] > y) && x < X[k] + (y - Y[k]) * ex / ey)
            in = !in;
    }
    return in;
}
}  // namespace

// Fences of several shapes over a layer of two levels and many blocks: the points chosen are
// exactly those inside or on the fence (brute force over every point), each once, appended
// after what the list held, and in the same order on one thread as on all.
TEST_F(ReaderTest, FenceSelectionOfEveryShapeMatchesATestOfEveryPoint)
{
    Grid(&layer, 600, 400, 2);
    ASSERT_GT(layer.division.Xd * layer.division.Yd, 1);
    // The fences include both turning directions, a concave outline, edges beyond the layer and
    // one with only two vertices, which must select nothing. The first square holds 11 x 6 points
    // on each of the two levels, 132 in all.
    struct CASE {
        const char* name;
        std::vector<double> X, Y;
    } cases[] = {
        {"square", {10, 20, 20, 10}, {10, 10, 15, 15}},
        {"clockwise square", {10, 10, 20, 20}, {10, 15, 15, 10}},
        {"triangle", {5.5, 350.2, 40.7}, {3.3, 20.1, 380.9}},
        {"concave L", {0, 420, 420, 40, 40, 0}, {0, 0, 30, 30, 350, 350}},
        {"across every block", {-5, 610, 610, -5}, {-5, -5, 410, 410}},
        {"max corner", {598.5, 600, 600, 598.5}, {398.5, 398.5, 400, 400}},
        {"thin diagonal", {0, 599, 599.5, 0.5}, {0, 399, 399, 0}},
        {"beside the layer", {700, 800, 800}, {0, 0, 50}},
        {"two vertices", {1, 5}, {1, 5}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = (int)c.X.size();
        std::vector<long> want;
        if (n >= 3)
            for (long i = 0; i < (long)layer.P_array.GetSize(); ++i)
                if (InOrOnFence(c.X, c.Y, layer.P_array[i].x, layer.P_array[i].y))
                    want.push_back(i);
        CArray<long, long> sel;
        sel.Add(-7);  // kept in front
        const long got = DATA_AppendLayerPointsInPolygon(&layer, c.X.data(), c.Y.data(), n, &sel);
        // The returned count covers only the points appended by this call, so the list is longer
        // by the -7 it already held.
        ASSERT_EQ((long)want.size(), got);
        ASSERT_EQ(got + 1, sel.GetSize());
        EXPECT_EQ(-7, sel[0]);
        std::vector<long> s(sel.GetData() + 1, sel.GetData() + sel.GetSize());
        // The selection need not come in ascending order, while the brute-force list does, so a
        // sorted copy is compared. A point chosen twice would show up as a difference too.
        std::vector<long> sorted = s;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(want, sorted);
        // The thread count applies to later tests as well, so it is put back after the run on one
        // thread. The unsorted lists are then compared, since the order itself must not depend on
        // the number of threads.
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        CArray<long, long> one;
        DATA_AppendLayerPointsInPolygon(&layer, c.X.data(), c.Y.data(), n, &one);
        omp_set_num_threads(threads);
        EXPECT_EQ(s, std::vector<long>(one.GetData(), one.GetData() + one.GetSize()));
    }
}

TEST_F(ReaderTest, FenceSelectsThePointsInsideAndOnItsEdge)
{
    Grid(&layer, 600, 400);
    ASSERT_GT(layer.division.Xd * layer.division.Yd, 1);
    double X[] = {10, 20, 20, 10}, Y[] = {10, 10, 15, 15};
    CArray<long, long> sel;
    // Both edges count: x from 10 to 20 gives 11 columns and y from 10 to 15 gives 6 rows.
    EXPECT_EQ(Fence(&layer, X, Y, 4, &sel), 11 * 6);
    std::vector<long> s(sel.GetData(), sel.GetData() + sel.GetSize());
    std::sort(s.begin(), s.end());
    EXPECT_EQ(std::unique(s.begin(), s.end()), s.end());
    for (long i : s) {
        const DXYZ& p = layer.P_array[i];
        EXPECT_TRUE(p.x >= 10 && p.x <= 20 && p.y >= 10 && p.y <= 15);
    }
    double MX[] = {1000, 1100, 1100}, MY[] = {0, 0, 50};
    EXPECT_EQ(Fence(&layer, MX, MY, 3, &sel), 0);
    EXPECT_EQ(sel.GetSize(), 0);
    // A fence around the far corner reaches the points on the maximum edges.
    double CX[] = {598.5, 600, 600, 598.5}, CY[] = {398.5, 398.5, 400, 400};
    EXPECT_EQ(Fence(&layer, CX, CY, 4, &sel), 1);
}

TEST_F(ReaderTest, NearestPointSearchesTheNeighbouringBlocks)
{
    Grid(&layer, 600, 400);
    DXYZ found;
    // The nearest grid point is (123, 46), about 0.36 away.
    long i = KEP_FindPointsNearXY(&layer, 123.2, 45.7, &found, 5.0);
    ASSERT_GE(i, 0);
    EXPECT_EQ(found.x, 123.0);
    EXPECT_EQ(found.y, 46.0);
    // On a block border the nearest point may lie in the next block.
    double bx = layer.min_x + layer.division.Div_x * 2;
    i = KEP_FindPointsNearXY(&layer, bx + 0.01, 10.0, &found, 3.0);
    ASSERT_GE(i, 0);
    EXPECT_NEAR(found.x, floor(bx + 0.51), 1e-9);
    // A miss returns -1 and still fills the result: the x and y asked for, with the largest double
    // as z.
    EXPECT_EQ(KEP_FindPointsNearXY(&layer, -50, -50, &found, 1.0), -1);
    EXPECT_EQ(found.x, -50);
    EXPECT_EQ(found.y, -50);
    EXPECT_EQ(found.z, DBL_MAX);
    POINT_LAYER_RECORD empty;
    EXPECT_EQ(KEP_FindPointsNearXY(&empty, 0, 0, &found, 1.0), -1);
}

TEST_F(ReaderTest, PointColourFollowsTheLayersColouringMode)
{
    Grid(&layer, 3, 3);
    layer.fileColours[4] = {1, 2, 3};
    unsigned char mode = 0;
    unsigned int single = 0x40123456;
    // The layer holds a pointer to the mode, so the assignments to mode below change its colouring
    // without touching the layer again.
    layer.colourKind = &mode;
    EXPECT_EQ(KEP_GetPointColour(&layer, 4), 0x40030201u);
    mode = 1;
    EXPECT_EQ(KEP_GetPointColour(&layer, 4) & 0x40000000u, 0x40000000u);
    mode = 2;
    EXPECT_EQ(KEP_GetPointColour(&layer, 4), 0x4000FF00u) << "intensity 0: green";
    // Mode 3 needs singleColour, which is not set yet. DATA_CheckLayerColouring reports that with
    // a box, while KEP_GetPointColour quietly returns the fallback; the box count is still 1 at
    // the end.
    mode = 3;
    EXPECT_TRUE(DATA_CheckLayerColouring(&layer) == false);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(LastText(), "おかしいわ");
    EXPECT_EQ(boxes.Boxes()[0].type, 0x2040u);
    EXPECT_EQ(KEP_GetPointColour(&layer, 4), DATA_FALLBACK_POINT_COLOUR);
    layer.singleColour = &single;
    EXPECT_TRUE(DATA_CheckLayerColouring(&layer));
    EXPECT_EQ(KEP_GetPointColour(&layer, 0), single);
    mode = 9;
    EXPECT_EQ(KEP_GetPointColour(&layer, 0), DATA_FALLBACK_POINT_COLOUR);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(ReaderTest, TransformMatrixFileCases)
{
    // The results are 0 for a complete matrix, 1 when a line is missing and -1 for a value that is
    // not a number.
    struct {
        const char* text;
        int result;
    } cases[] = {{"1 0 0 0\n0 1 0 0\n0 0 1 0\n1.5 2.5 3.5 1\n", 0},
                 {"1 0 0 0\n0 1 0 0\n0 0 1 0\n", 1},
                 {"1 0 0 0\n0 1 x 0\n0 0 1 0\n0 0 0 1\n", -1}};
    for (auto& c : cases) {
        std::string p = dir.Path("m.txt");
        WriteAll(p, c.text);
        TEXT_FILE_CLASS f;
        IMP_TextFileOpen(&f, p.c_str());
        IMP_TextFileSetSeparators(&f, " ");
        GEO_MATRIX m;
        EXPECT_EQ(GEO_ReadTransformMatrix(&f, &m), c.result) << c.text;
        if (c.result == 0) {
            // 1.0000004 + 1.5 is 2.5000004 and the result is exactly 2.5, so the transformed
            // coordinate is rounded, here to six decimals.
            double x = 1.0000004, y = 2, z = 3;
            GEO_TransformPoint3D(m, &x, &y, &z);
            EXPECT_EQ(x, 2.5);
            EXPECT_EQ(y, 4.5);
            EXPECT_EQ(z, 6.5);
            EXPECT_EQ(m[0][3], 1.5) << "line 4 holds the translation";
        }
    }
    // A line with fewer values leaves the largest double in place.
    std::string p = dir.Path("short.txt");
    WriteAll(p, "1 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n");
    TEXT_FILE_CLASS f;
    IMP_TextFileOpen(&f, p.c_str());
    IMP_TextFileSetSeparators(&f, " ");
    GEO_MATRIX m;
    EXPECT_EQ(GEO_ReadTransformMatrix(&f, &m), 0);
    EXPECT_EQ(m[2][0], 1.7976931348623157e308);
}
