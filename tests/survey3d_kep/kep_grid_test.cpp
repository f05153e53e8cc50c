// Grids built from registered points and triangles: fine and coarse grids, cell height
// ranges, per-cell lists, display levels, the rough mesh and the normals.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <numeric>
#include <vector>
#include "survey3d/kep_lib.h"
#include "kep_fixture.h"

namespace {

// The seed is fixed, so the same arguments give the same cloud on each run, and a smaller cloud is
// the beginning of a larger one with the same spread.
TestSurface Cloud(int n, double spread)
{
    TestSurface s;
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The shift by 8
        // below drops the low bits, which repeat quickly in this kind of generator, and the
        // remainder scaled by 100000.0 lies in [0, 1).
        state = state * 1103515245u + 12345u;
        double x = (state >> 8) % 100000 / 100000.0 * spread;
        state = state * 1103515245u + 12345u;
        double y = (state >> 8) % 100000 / 100000.0 * spread;
        s.points.push_back({x, y, std::sin(x) + y * 0.1, {0, 0, 0}});
    }
    return s;
}

// Works out the second-grid cell independently of the library, row by row with secondColumns per
// row. The cast truncates towards zero, which equals rounding down because the second grid begins
// to the lower left of the points.
long SecondCellOf(const KEP_LIB_MANAGER_CLASS& m, long i)
{
    const KEP_COARSE_GRID& g = m.coarse;
    const DXYZ& p = m.points[i];
    return (long)((p.x - g.secondOriginX) / g.secondCellSize) +
           g.secondColumns * (long)((p.y - g.secondOriginY) / g.secondCellSize);
}

}  // namespace

TEST(KepDivisions, FewerThanAHundredPointsGiveOneDivision)
{
    auto lib = RegisterSurface(Cloud(99, 50));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    EXPECT_EQ(1, std::max(m->division.columns, m->division.rows));
    // This cloud is the one above plus a single point, so the change in the divisions comes from
    // reaching 100 points.
    auto many = RegisterSurface(Cloud(100, 50));
    EXPECT_GT(std::max(many->KEP_GetManager()->division.columns, many->KEP_GetManager()->division.rows), 1);
}

// A request is raised to at least 10 divisions and limited to 20000, or to 10000 from 200,000,001
// points on; 123 lies inside the limits and passes unchanged. The coarse factor does not go below
// 2, even for a 1 x 1 grid.
TEST(KepDivisions, CapsAndFactors)
{
    EXPECT_EQ(10, KEP_LIB_MANAGER_CLASS::CapDivisions(0, 1000));
    EXPECT_EQ(20000, KEP_LIB_MANAGER_CLASS::CapDivisions(30000, 200000000LL));
    EXPECT_EQ(10000, KEP_LIB_MANAGER_CLASS::CapDivisions(30000, 200000001LL));
    EXPECT_EQ(123, KEP_LIB_MANAGER_CLASS::CapDivisions(123, 200000001LL));
    EXPECT_EQ(2, KEP_LIB_MANAGER_CLASS::CoarseFactor(100, 40));
    EXPECT_EQ(2, KEP_LIB_MANAGER_CLASS::CoarseFactor(1, 1));
    EXPECT_EQ(22, KEP_LIB_MANAGER_CLASS::CoarseFactor(1000, 1000));
}

TEST(KepDivisions, AboutFourPointsPerOccupiedCellAndEveryPointInItsCell)
{
    auto lib = RegisterSurface(Cloud(20000, 1000));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const MESH_PART_BOUNDED_CLASS& g = m->fineGrid;
    long listed = 0, occupied = 0;
    for (long r = 0; r < g.rows; ++r)
        for (long c = 0; c < g.columns; ++c) {
            std::vector<MESH_CELL_LIST> lists;
            // A negative result marks a cell without a list. Such cells must not count as
            // occupied, or the average below would be too low.
            if (g.GetCellList(c, r, &lists) < 0) continue;
            ++occupied;
            for (long k = 0; k < lists[0].count; ++k) {
                const long i = lists[0].data[k];
                long pc, pr;
                ASSERT_EQ(0, g.GetCellOfPoint(m->points[i].x, m->points[i].y, &pc, &pr));
                EXPECT_EQ(c, pc);
                EXPECT_EQ(r, pr);
                // Strictly rising indexes rule out a point listed twice in one cell. As each
                // listed point is also checked to belong to that cell, a total of 20000 means that
                // each point is listed exactly once.
                if (k > 0) {
            EXPECT_LT(lists[0].data[k - 1], i);
        }
                ++listed;
            }
        }
    EXPECT_EQ(20000, listed);
    // The aim is about four points per occupied cell; the band from 2 to 8 allows for the uneven
    // spread of the cloud.
    const double perCell = 20000.0 / occupied;
    EXPECT_GT(perCell, 2.0);
    EXPECT_LT(perCell, 8.0);
}

TEST(KepCoarseGrid, CellsHoldTheirPointsAscendingWithTheirHeightRange)
{
    TestSurface s = Cloud(20000, 1000);
    // A band without points: x in [400, 600).
    TestSurface cut;
    // Leaves a gap 200 wide in a cloud 1000 wide, so that some coarse cells are certain to have no
    // points and the empty branch below is exercised.
    for (const TestPoint& p : s.points)
        if (p.x < 400 || p.x >= 600) cut.points.push_back(p);
    auto lib = RegisterSurface(cut);
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const KEP_COARSE_GRID& g = m->coarse;
    // Integer division plus one covers the remainder: 10 fine columns with a span of 4 give 3
    // coarse columns. An exact multiple gets one more as well, 8 / 4 + 1 = 3.
    EXPECT_EQ(m->fineGrid.columns / m->CoarseCellSpan() + 1, g.columns);
    EXPECT_EQ(m->fineGrid.rows / m->CoarseCellSpan() + 1, g.rows);
    long total = 0, empty = 0;
    for (long cell = 0; cell < g.columns * g.rows; ++cell) {
        const KEP_LONG_LIST& l = g.pointLists[cell];
        const Z_MIN_MAX& z = g.heightRanges[cell];
        if (l.GetSize() == 0) {
            ++empty;
            // An empty cell holds an inverted range. These are the neutral starting values for a
            // minimum and a maximum, so merging such a cell with others changes nothing.
            EXPECT_EQ(FLT_MAX, z.zMin);
            EXPECT_EQ(-FLT_MAX, z.zMax);
            continue;
        }
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (INT_PTR k = 0; k < l.GetSize(); ++k) {
            EXPECT_EQ(cell, m->CoarseCellOfPoint(l[k]));
            if (k > 0) {
            EXPECT_LT(l[k - 1], l[k]);
        }
            lo = std::min(lo, m->points[l[k]].z);
            hi = std::max(hi, m->points[l[k]].z);
        }
        // The ranges are stored as float while points are double. Narrowing keeps the order of
        // values, so the narrowed minimum equals the minimum of the narrowed heights and an exact
        // comparison holds.
        EXPECT_EQ((float)lo, z.zMin);
        EXPECT_EQ((float)hi, z.zMax);
        total += (long)l.GetSize();
    }
    EXPECT_EQ((long)cut.points.size(), total);
    EXPECT_GT(empty, 0);
}

TEST(KepCoarseGrid, SecondCellRangeOnTheLeftEdgeStartsAtColumnZero)
{
    auto lib = RegisterSurface(Cloud(5000, 100));
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    // Second cell (c, r) starts half a coarse cell to the lower left of coarse cell (2c, 2r):
    // on the left edge it covers coarse columns 0 and 1, further in 2c - 1 to 2c + 1.
    struct Case {
        // c2 and r2 name the second cell; the rest are the first and last coarse columns and rows
        // it covers. For (1, 1) that is 2 - 1 = 1 to 2 + 1 = 3 both ways.
        long c2, r2, c0, c1, r0, r1;
    } cases[] = {{0, 0, 0, 1, 0, 1}, {1, 1, 1, 3, 1, 3}, {0, 1, 0, 1, 1, 3}};
    for (const Case& k : cases) {
        float lo, hi;
        // On the left edge 2c - 1 is -1. Used unclamped in c + r * columns it would read the last
        // cell of the row before, so the range has to start at column 0.
        m->GetSecondCellZRange(k.c2, k.r2, &lo, &hi);
        float elo = FLT_MAX, ehi = -FLT_MAX;
        // The upper limits are cut to the grid, because a cell on the far edge may cover fewer
        // coarse cells than the table says.
        for (long r = k.r0; r <= k.r1 && r < m->coarse.rows; ++r)
            for (long c = k.c0; c <= k.c1 && c < m->coarse.columns; ++c) {
                elo = std::min(elo, m->coarse.heightRanges[c + r * m->coarse.columns].zMin);
                ehi = std::max(ehi, m->coarse.heightRanges[c + r * m->coarse.columns].zMax);
            }
        EXPECT_EQ(elo, lo) << k.c2 << "," << k.r2;
        EXPECT_EQ(ehi, hi) << k.c2 << "," << k.r2;
    }
}

TEST(KepDisplayLevels, ThinnerLevelsHoldFewerPointsOfTheirCells)
{
    auto lib = RegisterSurface(Cloud(40000, 300));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const KEP_COARSE_GRID& g = m->coarse;
    // One more than the number of points, so the first level may still hold them all, while each
    // later level must be strictly smaller than the one before.
    long previous = m->pointCount + 1;
    for (int L = 0; L < 4; ++L) {
        ASSERT_EQ(g.columns * g.rows, g.pointLevels[L].GetSize());
        long n = 0;
        for (long cell = 0; cell < g.columns * g.rows; ++cell) {
            const KEP_LONG_LIST& l = g.pointLevels[L][cell];
            for (INT_PTR k = 0; k < l.GetSize(); ++k) {
                EXPECT_EQ(cell, m->CoarseCellOfPoint(l[k]));
                if (k > 0) {
            EXPECT_LT(l[k - 1], l[k]);
        }
            }
            n += (long)l.GetSize();
        }
        EXPECT_GT(n, 0);
        EXPECT_LT(n, previous) << "level " << L;
        previous = n;
    }
}

TEST(KepDisplayLevels, FirstPointOfAVoxelIsSelected)
{
    // Two coincident points and one far away: the earlier coincident point wins.
    TestSurface s;
    // A lattice of 20 x 10 points spaced 10 apart. The pair added below, indexes 200 and 201, lies
    // midway between lattice points, so it competes for a voxel with itself and not with its
    // neighbours.
    for (int i = 0; i < 200; ++i) s.points.push_back({(double)(i % 20) * 10, (double)(i / 20) * 10, 0, {0, 0, 0}});
    s.points.push_back({55.0, 55.0, 3.0, {0, 0, 0}});
    s.points.push_back({55.0, 55.0, 3.0, {0, 0, 0}});
    auto lib = RegisterSurface(s);
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    std::vector<long> selected;
    // Lower parameters mean smaller voxels; -3 keeps the pair apart from the lattice. Within their
    // shared voxel index 200 is met first and 201 is left out.
    m->SelectLevelPoints(-3, &selected);
    bool first = false, second = false;
    for (long i : selected) {
        first |= i == 200;
        second |= i == 201;
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    for (size_t k = 1; k < selected.size(); ++k) EXPECT_LT(selected[k - 1], selected[k]);
}

TEST(KepCellTriangles, EachTriangleIsInTheListThatHoldsItsPoints)
{
    auto lib = RegisterSurface(GridSurface(150, 0, 0, 1.0, [](double x, double y) { return 0.01 * x * y; }));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const KEP_COARSE_GRID& g = m->coarse;
    const long cells = g.columns * g.rows;
    // One list per coarse cell plus a last one, at index cells, for triangles that fit neither
    // grid.
    ASSERT_EQ(cells + 1, g.triangleLists.GetSize());
    long total = 0;
    for (long cell = 0; cell < cells; ++cell)
        for (INT_PTR k = 0; k < g.triangleLists[cell].GetSize(); ++k) {
            const KEP_TIN_POINT& t = g.triangleLists[cell][k];
            for (int j = 0; j < 3; ++j) EXPECT_EQ(cell, m->CoarseCellOfPoint(t.p[j]));
            ++total;
        }
    long spanning = 0;
    for (INT_PTR s = 0; s < g.spanningLists.GetSize(); ++s) {
        for (INT_PTR k = 0; k < g.spanningLists[s].GetSize(); ++k) {
            const KEP_TIN_POINT& t = g.spanningLists[s][k];
            const long c0 = m->CoarseCellOfPoint(t.p[0]);
            // The spanning lists are the second choice: a triangle goes there when its corners lie
            // in different coarse cells but share one cell of the shifted second grid.
            EXPECT_FALSE(c0 == m->CoarseCellOfPoint(t.p[1]) && c0 == m->CoarseCellOfPoint(t.p[2]));
            for (int j = 0; j < 3; ++j) EXPECT_EQ(s, SecondCellOf(*m, t.p[j]));
        }
        spanning += (long)g.spanningLists[s].GetSize();
    }
    // The extra list holds the triangles that no second-grid cell holds whole.
    const KEP_TRIANGLE_LIST& extra = g.triangleLists[cells];
    for (INT_PTR k = 0; k < extra.GetSize(); ++k) {
        const long s0 = SecondCellOf(*m, extra[k].p[0]);
        EXPECT_FALSE(s0 == SecondCellOf(*m, extra[k].p[1]) && s0 == SecondCellOf(*m, extra[k].p[2]));
    }
    // A filled extra list means the loop above did check something; the same holds for the
    // spanning lists at the end.
    EXPECT_GT(extra.GetSize(), 0);
    total += spanning + (long)extra.GetSize();
    // The three kinds of list together add up to the number of triangles, so none is lost and none
    // is filed twice.
    EXPECT_EQ(m->triangleCount, total);
    EXPECT_GT(spanning, 0);
}

TEST(KepCellTriangles, CellWithoutPointsUnderTheTinGetsItsRangeFromTheTin)
{
    // Points only at the corners of a big square: the inner coarse cells have no point.
    TestSurface s;
    // Cycles through the four corners, 30 points at each, with heights from 0 to 0.119. The points
    // are there to pass the limit of 100 below which the grid has one division and no inner cells.
    for (int i = 0; i < 120; ++i) s.points.push_back({(double)(i % 2) * 1000, (double)(i / 2 % 2) * 1000, (double)i * 0.001, {0, 0, 0}});
    s.points.push_back({0, 0, 0, {0, 0, 0}});
    s.points.push_back({1000, 0, 0, {0, 0, 0}});
    s.points.push_back({1000, 1000, 100, {0, 0, 0}});
    s.points.push_back({0, 1000, 100, {0, 0, 0}});
    // The triangles use the four points just added, indexes 120 to 123, so the surface rises from
    // 0 at y = 0 to 100 at y = 1000 across cells that hold no point.
    s.triangles = {{{120, 121, 122}}, {{120, 122, 123}}};
    auto lib = RegisterSurface(s);
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    const KEP_COARSE_GRID& g = m->coarse;
    long widened = 0;
    for (long cell = 0; cell < g.columns * g.rows; ++cell)
        if (g.pointLists[cell].GetSize() == 0 && g.heightRanges[cell].zMin != FLT_MAX) {
            ++widened;
            EXPECT_LE(g.heightRanges[cell].zMin, g.heightRanges[cell].zMax);
        }
    EXPECT_GT(widened, 0);
}

// Normals are three signed bytes per point with 127 standing for 1. The grid's triangles run
// counter-clockwise, so a level surface gives (0, 0, 127) at the edges as well as inside.
TEST(KepNormals, PlaneGivesUpwardNormalsAtEveryCorner)
{
    auto lib = RegisterSurface(GridSurface(10, 0, 0, 1.0, [](double, double) { return 5.0; }));
    ASSERT_EQ(121, lib->normalImage->count);
    const signed char* n = static_cast<const signed char*>(lib->normalImage->data);
    for (int i = 0; i < 121; ++i) {
        EXPECT_EQ(0, n[3 * i]);
        EXPECT_EQ(0, n[3 * i + 1]);
        EXPECT_EQ(127, n[3 * i + 2]);
    }
}

TEST(KepNormals, QuantisedTriangleNormal)
{
    // Points a, b and d lie on one line, so their cross product is zero and has no direction; the
    // upward normal is used instead of dividing by that length.
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {2, 0, 0};
    signed char n[3];
    KEP_DATA_CLASS::QuantiseTriangleNormal(a, b, c, n);
    EXPECT_EQ(0, n[0]);
    EXPECT_EQ(0, n[1]);
    EXPECT_EQ(127, n[2]);
    KEP_DATA_CLASS::QuantiseTriangleNormal(a, b, d, n);  // degenerate
    EXPECT_EQ(127, n[2]);
    const double e[3] = {0, 0, 1};
    // The edges are (1, 0, 0) and (0, 0, 1), whose cross product is (0, -1, 0), hence -127 in the
    // second byte. Swapping two corners would turn the sign.
    KEP_DATA_CLASS::QuantiseTriangleNormal(a, b, e, n);  // vertical wall facing -y
    EXPECT_EQ(0, n[0]);
    EXPECT_EQ(-127, n[1]);
    EXPECT_EQ(0, n[2]);
}

TEST(KepIndexSet, StorageFollowsUniverseAndCount)
{
    // n is the size of the universe, with valid indexes 0 to n - 1, and m is the expected count.
    // The same count of 1000 gives kind 1 or 2 depending on n, and at n = 200000 the change comes
    // between 1000 and 1001.
    struct Case {
        long n, m;
        int kind;
    } cases[] = {{50000, 100, 0}, {50000, 1000, 1}, {200000, 1000, 2}, {200000, 1001, 1}};
    for (const Case& c : cases) {
        KEP_INDEX_SET set;
        set.Init(c.n, c.m);
        EXPECT_EQ(c.kind, set.Kind()) << c.n << "," << c.m;
        // Returns the state before the call: 0 when the index is new, 1 when it was already there.
        // All kinds of storage must behave alike. Indexes outside the universe also answer 1, so a
        // caller that skips known indexes skips them too.
        EXPECT_EQ(0, set.TestAndSet(7));
        EXPECT_EQ(1, set.TestAndSet(7));
        EXPECT_EQ(0, set.TestAndSet(c.n - 1));
        EXPECT_EQ(1, set.TestAndSet(c.n));   // outside the universe: never written
        EXPECT_EQ(1, set.TestAndSet(-1));
    }
}

TEST(KepRoughMesh, BuiltAboveFortyThousandPointsWithHeightsOfTheTin)
{
    // 202 x 202 = 40,804 points, just above the limit. The heights form a plane, so the height and
    // the normal at any node can be worked out directly.
    auto lib = RegisterSurface(GridSurface(201, 0, 0, 0.5, [](double x, double y) { return 0.25 * x + 0.5 * y; }));
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    ASSERT_TRUE(m->mesh.built);
    EXPECT_EQ(0, m->mesh.columns % 4);
    EXPECT_EQ(0, m->mesh.rows % 4);
    long n, size;
    void* data;
    lib->KEP_GetPointArrayF(&n, &size, &data);
    ASSERT_GT(n, 0);
    EXPECT_EQ(12, size);
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    const KEP_POINT_XYZ_F* p = static_cast<const KEP_POINT_XYZ_F*>(data);
    // The step of 97 samples the nodes to keep the test short. Positions are relative to the
    // origin, so it is added back before the plane is evaluated.
    for (long i = 0; i < n; i += 97)
        EXPECT_NEAR(0.25 * (p[i].x + ox) + 0.5 * (p[i].y + oy), p[i].z + oz, 1e-3);
    // Overwrites n, size and data, so the record offsets below use the normal array's own count.
    // Records are 17 bytes long and start with the three normal bytes.
    lib->KEP_GetMeshNormalArray(&n, &size, &data);
    EXPECT_EQ(17, size);
    const signed char* nn = static_cast<const signed char*>(data);
    // The plane's normal (-0.25, -0.5, 1) normalised, quantised.
    const double len = std::sqrt(0.25 * 0.25 + 0.25 + 1);
    EXPECT_NEAR(127 * -0.25 / len, nn[17 * (n / 2)], 2);
    EXPECT_NEAR(127 * 1 / len, nn[17 * (n / 2) + 2], 2);
    // Every level has triangles and each names existing node records.
    for (int L = 0; L < 4; ++L) {
        long count = 0;
        const KEP_TRIANGLE_LISTS& lists = m->coarse.triangleLevels[L];
        for (INT_PTR c = 0; c < lists.GetSize(); ++c)
            for (INT_PTR k = 0; k < lists[c].GetSize(); ++k) {
                for (int j = 0; j < 3; ++j) {
                    EXPECT_GE(lists[c][k].p[j], 0);
                    EXPECT_LT(lists[c][k].p[j], m->mesh.nodes.GetSize());
                }
                ++count;
            }
        // Triangles that cross cells are kept in separate lists, so they are added before the
        // level is judged empty.
        for (INT_PTR c = 0; c < m->coarse.spanningLevels[L].GetSize(); ++c)
            count += (long)m->coarse.spanningLevels[L][c].GetSize();
        EXPECT_GT(count, 0) << "level " << (L + 1);
    }
}

TEST(KepRoughMesh, WallWithoutPlanAreaHasNoMesh)
{
    // More than 40,000 points on a vertical plane: the plan area of the TIN is zero.
    TestSurface s;
    const int n = 201;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) s.points.push_back({c * 0.5, 0.0, r * 0.5, {0, 0, 0}});
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // A row holds n + 1 points, so a + n + 2 is the point one row up and one column on.
            // The three indexes differ, so the triangle is accepted although its plan area is
            // zero.
            int32_t a = c + r * (n + 1);
            s.triangles.push_back({{a, a + 1, a + n + 2}});
        }
    auto lib = RegisterSurface(s);
    EXPECT_FALSE(lib->KEP_GetManager()->mesh.built);
    // The missing mesh does not affect the TIN: all 201 x 201 = 40,401 triangles remain
    // registered.
    EXPECT_EQ(n * n, lib->KEP_GetTinCount());
}

TEST(KepRoughMesh, CellTrianglesByMissingCorners)
{
    KEP_LIB_SUB_CLASS lib;
    KEP_LIB_MANAGER_CLASS* m = lib.KEP_GetManager();
    // The mesh can be set up directly on the manager, without opening the library or registering
    // points.
    m->SetupRoughMesh(16.0, 0, 0, 3, 3, 16);  // spacing 1, 8 x 8 nodes
    ASSERT_EQ(1.0, m->mesh.spacing);
    auto set = [&](long c, long r) {
        // A record number is used instead of a reference, because creating a node can enlarge the
        // array and move its records.
        const long rec = m->GetOrCreateNode(c, r);
        m->mesh.nodes[rec].height = 1.0f;
    };
    set(0, 0);
    set(1, 0);
    set(1, 1);  // (0, 1) missing: one triangle in slot 0
    std::vector<int16_t> sums(3 * 16, 0);
    EXPECT_EQ(0, m->ComputeCellTriangles(0, 0, sums.data()));
    // A reference into the node array, so it is read before the next set call, which may move the
    // array.
    const ROUGH_3D_MESH_DT& n00 = m->mesh.nodes[m->NodeRecord(0, 0)];
    EXPECT_EQ(127, n00.normal0[2]);
    // A zero normal marks the unused slot; 0 as the return value above means that at least one
    // triangle was made.
    EXPECT_EQ(0, n00.normal1[2]);
    // Two corners missing: no triangle.
    set(3, 3);
    // Of this cell's corners only (3, 3) has a node, so there is no triangle and the answer is 1.
    EXPECT_EQ(1, m->ComputeCellTriangles(2, 2, sums.data()));
}

TEST(KepDisplayLevels, LevelWhoseSelectionFitsItsThresholdAnchorsTheOthers)
{
    // Dense: 40,000 points on a 200 x 200 lattice of spacing 0.05 with a fine cell of about
    // 0.1: the fine-cell voxels keep about a quarter, so that selection is a level of its own.
    TestSurface dense;
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 200; ++c) dense.points.push_back({c * 0.05, r * 0.05, 0.0, {0, 0, 0}});
    auto lib = RegisterSurface(dense);
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    std::vector<long> p0;
    m->SelectLevelPoints(0, &p0);
    const long N = m->pointCount;
    // The thresholds are 20000, 5000, 1250 and 312 for 40,000 points.
    const long t[4] = {N / 2, N / 8, N / 32, N / 128};
    int i = -1;
    // Searches from the thinnest level, so the smallest threshold that still fits wins. A
    // selection of about 10,000 exceeds 312, 1250 and 5000 but fits 20000, which gives i = 0.
    for (int L = 3; L >= 0; --L)
        if ((long)p0.size() <= t[L]) {
            i = L;
            break;
        }
    ASSERT_GE(i, 0);
    auto levelPoints = [&](int L) {
        std::vector<long> all;
        for (INT_PTR c = 0; c < m->coarse.pointLevels[L].GetSize(); ++c)
            for (INT_PTR k = 0; k < m->coarse.pointLevels[L][c].GetSize(); ++k) all.push_back(m->coarse.pointLevels[L][c][k]);
        // Points are collected cell by cell, so they have to be sorted before they can be compared
        // with a selection, which is in index order.
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(p0, levelPoints(i));
    for (int L = 0; L < 4; ++L) {
        std::vector<long> sel;
        // The anchor level uses parameter 0 and the others count from it. With i = 1, level 0
        // would use -1 and level 3 would use 2.
        m->SelectLevelPoints(L - i, &sel);
        EXPECT_EQ(sel, levelPoints(L)) << "level " << L;
    }
}

TEST(KepDisplayLevels, SparseCloudUsesParametersOneToFour)
{
    // Every point alone in its voxel: the fine-cell selection keeps them all, more than half.
    TestSurface sparse = Cloud(500, 1000);
    auto lib = RegisterSurface(sparse);
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    std::vector<long> p0;
    m->SelectLevelPoints(0, &p0);
    // Confirms the condition this case depends on: with more than 250 of the 500 points selected,
    // no level's threshold fits and there is no anchor.
    ASSERT_GT((long)p0.size(), m->pointCount / 2);
    for (int L = 0; L < 4; ++L) {
        std::vector<long> sel, level;
        // Without an anchor the parameters start at 1, so even the fullest level is thinner than
        // the fine-cell selection.
        m->SelectLevelPoints(L + 1, &sel);
        for (INT_PTR c = 0; c < m->coarse.pointLevels[L].GetSize(); ++c)
            for (INT_PTR k = 0; k < m->coarse.pointLevels[L][c].GetSize(); ++k) level.push_back(m->coarse.pointLevels[L][c][k]);
        std::sort(level.begin(), level.end());
        EXPECT_EQ(sel, level) << "level " << L;
    }
}

TEST(KepHelpers, AngleBetweenVectors)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, xx[3] = {3, 0, 0}, mx[3] = {-1, 0, 0}, zero[3] = {0, 0, 0};
    const double pi = 3.14159265358979323846;
    EXPECT_NEAR(pi / 2, KEP_AngleBetween(x, y), 1e-15);
    // Rounding can push a cosine slightly above 1, where the arc cosine would be NaN; the clamp
    // makes the angle of parallel vectors exactly 0. A zero vector has no direction and also
    // answers 0.
    EXPECT_EQ(0.0, KEP_AngleBetween(x, xx));   // cosine clamped to 1
    EXPECT_NEAR(pi, KEP_AngleBetween(x, mx), 1e-15);
    EXPECT_EQ(0.0, KEP_AngleBetween(x, zero));
}

TEST(KepHelpers, FrameCoordinatesByPointIndex)
{
    TestSurface s;
    s.points = {{10, 20, 30, {0, 0, 0}}, {11, 21, 31, {0, 0, 0}}, {12, 22, 32, {0, 0, 0}}};
    auto lib = RegisterSurface(s);
    const long index[3] = {2, 0, 7};   // 7 does not exist: zeros, nothing read outside
    CArray<double, double> x, y, z;
    // Writes one entry per index, in the order given, so a bad index keeps its place and later
    // entries do not shift. Results are the stored coordinates relative to the origin, not the
    // values registered.
    KEP_CopyFrameXYZ(lib->KEP_GetManager(), 3, index, &x, &y, &z);
    ASSERT_EQ(3, x.GetSize());
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    EXPECT_EQ(m->points[2].x, x[0]);
    EXPECT_EQ(m->points[0].y, y[1]);
    EXPECT_EQ(m->points[0].z, z[1]);
    EXPECT_EQ(0.0, x[2]);
    EXPECT_EQ(0.0, z[2]);
}
