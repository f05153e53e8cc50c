/*
 * Exercises a spatial index that maps cells to lists of point or triangle numbers, first as one
 * table, then with coordinate bounds, then as a stack of ever coarser tables, and finally a
 * contour object that reads its triangles from a data object. Queries hand back lists with a
 * pointer and a count, which the tests flatten before comparing contents. Grid code must be given
 * its size before adds or queries find any cell, and unusable sizes, NaN and huge coordinates have
 * to end in a return code or an empty result. The contour tests also cover ownership of the object
 * and the removal of its work files.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "fp_trap.h"
#include "survey3d/contour.h"
#include "survey3d/geo_grid.h"

namespace {

// Flattens the lists so that results compare without regard to list order. A multiset keeps
// duplicates, so a number collected twice stays visible; lists with a count of 0 add nothing.
std::multiset<long> Values(const std::vector<MESH_CELL_LIST>& lists)
{
    std::multiset<long> v;
    for (const MESH_CELL_LIST& l : lists) v.insert(l.data, l.data + l.count);
    return v;
}

}  // namespace

// ---- single-level table ----------------------------------------------------------------

TEST(MeshTable, AddIndexCreatesOneListPerCell)
{
    MESH_PART_TABLE_CLASS t;
    t.SetGridSize(4, 3);
    EXPECT_EQ(t.CellCount(), 12);
    // The add returns the slot of the cell's list, and slots are handed out in order of first use:
    // cell 5 gets 0 and keeps it, cell 0 comes later and gets 1.
    EXPECT_EQ(t.AddIndex(7, 5), 0);
    EXPECT_EQ(t.AddIndex(8, 5), 0);
    EXPECT_EQ(t.AddIndex(9, 0), 1);
    EXPECT_EQ(t.Total(), 3);
    EXPECT_EQ(t.ListCount(), 2);
    std::vector<MESH_CELL_LIST> out;
    // Cells are numbered column + row * columns, so column 1, row 1 of this four-column grid is
    // cell 5.
    EXPECT_EQ(t.GetCellList(1, 1, &out), 0);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].count, 2);
    EXPECT_EQ(out[0].data[0], 7);
    EXPECT_EQ(out[0].data[1], 8);
    // A cell without a list answers -1 and leaves the output vector as it was, with the one entry
    // of the call before.
    EXPECT_EQ(t.GetCellList(2, 2, &out), -1);
    EXPECT_EQ(out.size(), 1u);
    // Cells outside the grid are ignored by the adds and answer nothing.
    EXPECT_EQ(t.AddIndex(1, 12), -1);
    EXPECT_EQ(t.AddIndex(1, -1), -1);
    EXPECT_EQ(t.GetCellList(4, 0, &out), -1);
    EXPECT_EQ(t.Total(), 3);
    // Resizing drops every list.
    t.SetGridSize(2, 2);
    EXPECT_EQ(t.Total(), 0);
    EXPECT_EQ(t.ListCount(), 0);
    EXPECT_EQ(t.Slot(3), -1);
}

TEST(MeshTable, ManyAddsKeepEveryListIntact)
{
    MESH_PART_TABLE_CLASS t;
    t.SetGridSize(7, 5);
    // 13 and 35 share no factor, so each run of 35 values visits every cell once. All lists grow
    // in turn, to 142 or 143 entries, which would expose one list overwriting another as it gets
    // more room.
    for (long v = 0; v < 5000; ++v) t.AddIndex(v, (v * 13) % 35);
    std::vector<MESH_CELL_LIST> out;
    for (long cell = 0; cell < 35; ++cell) {
        out.clear();
        t.GetCellList(cell % 7, cell / 7, &out);
        ASSERT_EQ(out.size(), 1u);
        // Replays the values that belong to this cell in ascending order, so the order of adding
        // is checked as well as the content. Cell 13, for example, must hold 1, 36, 71 and so on.
        long expect = 0;
        for (long q = 0; q < out[0].count; ++q) {
            while ((expect * 13) % 35 != cell) ++expect;
            EXPECT_EQ(out[0].data[q], expect);
            ++expect;
        }
    }
    const size_t before = t.MemoryBytes();
    t.FreeExtraLists();
    EXPECT_LT(t.MemoryBytes(), before);
    // Trimming must give back memory without losing entries, hence the second count of all 5000
    // after it.
    out.clear();
    t.GetCellListsInRect(0, 0, 6, 4, &out, 1);
    EXPECT_EQ(Values(out).size(), 5000u);
}

TEST(MeshTable, RectanglesAndSteps)
{
    MESH_PART_TABLE_CLASS t;
    t.SetGridSize(4, 4);
    t.AddIndexToRect(1, 3, 3, 0, 0);  // corners in any order
    EXPECT_EQ(t.Total(), 16);
    t.AddIndexToRect(2, 2, 1, 2, 1);  // one cell
    EXPECT_EQ(t.Total(), 17);
    // Only columns 0 to 1 of row 0 lie inside, so the total grows by 2, from 17 to 19.
    t.AddIndexToRect(3, -5, -5, 1, 0);  // the part outside the grid is cut
    EXPECT_EQ(t.Total(), 19);
    std::vector<MESH_CELL_LIST> out;
    t.GetCellListsInRect(0, 0, 3, 3, &out, 1);
    EXPECT_EQ(out.size(), 16u);
    out.clear();
    // A step of 2 splits the 4 x 4 cells into four 2 x 2 blocks, and one list comes back for each
    // block instead of all 16.
    t.GetCellListsInRect(3, 3, 0, 0, &out, 2);
    EXPECT_LE(out.size(), 4u);
    EXPECT_EQ(out.size(), 4u);
    out.clear();
    t.GetCellListsInRect(0, 0, 3, 3, &out, 3);  // blocks 3 x 3, 3 x 1, 1 x 3, 1 x 1
    EXPECT_EQ(out.size(), 4u);
}

TEST(MeshTable, TwoPassFillGivesExactRoomAndEmptyListsShowInRectangles)
{
    MESH_PART_TABLE_CLASS t;
    t.SetGridSize(3, 2);
    // The order matters: clear the counts, tally the entries of each cell, create the lists from
    // the tallies, and only then add. Cells with a count of 0 get no slot.
    t.ClearCounts();
    t.Counts()[1] = 2;
    t.Counts()[4] = 1;
    t.CreateCountedLists();
    EXPECT_EQ(t.Slot(1), 0);  // slots numbered in cell order
    EXPECT_EQ(t.Slot(4), 1);
    EXPECT_EQ(t.Slot(0), -1);
    std::vector<MESH_CELL_LIST> out;
    EXPECT_EQ(t.GetCellList(1, 0, &out), -1);  // an empty list is not handed out ...
    t.GetCellListsInRect(0, 0, 2, 1, &out, 1);
    EXPECT_EQ(out.size(), 2u);  // ... except by the rectangle walk
    t.AddIndex(10, 1);
    t.AddIndex(11, 4);
    t.AddIndex(12, 1);
    const size_t filled = t.MemoryBytes();
    t.FreeExtraLists();
    EXPECT_LE(t.MemoryBytes(), filled);
    out.clear();
    t.GetCellListsInRect(0, 0, 2, 1, &out, 1);
    EXPECT_EQ(Values(out), (std::multiset<long>{10, 11, 12}));
}

TEST(MeshTable, IndexCostsAtMostEightBytesPerPointAtFourPointsPerCell)
{
    // 100,000 points over 25,000 cells allow 800,000 bytes in total, or 32 bytes per cell for its
    // four entries and all bookkeeping.
    const long cols = 250, rows = 100, points = cols * rows * 4;
    MESH_PART_TABLE_CLASS t;
    t.SetGridSize(cols, rows);
    t.ClearCounts();
    for (long p = 0; p < points; ++p) t.Counts()[p % (cols * rows)]++;
    t.CreateCountedLists();
    for (long p = 0; p < points; ++p) t.AddIndex(p, p % (cols * rows));
    t.FreeExtraLists();
    EXPECT_LE((double)t.MemoryBytes() / points, 8.0);
}

// ---- bounded form ----------------------------------------------------------------------

TEST(MeshBounded, BoundsAndCells)
{
    MESH_PART_BOUNDED_CLASS g;
    // Columns are int(10 / 2) + 1 = 6 and rows int(4.5 / 2) + 1 = 3. The extra one gives a point
    // exactly on the upper bound a cell: y = 4.5 falls in row 2.
    ASSERT_EQ(g.SetBounds(0, 0, 10, 4.5, 2), 0);
    EXPECT_EQ(g.columns, 6);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.Columns(), 6);
    long c, r;
    EXPECT_EQ(g.GetCellOfPoint(3.9, 4.5, &c, &r), 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g.GetCellOfPoint(-0.5, 1, &c, &r), 0);  // truncation toward zero
    EXPECT_EQ(c, 0);
    // -2.5 / 2 truncates to column -1, which is outside, whereas -0.5 / 2 above still truncates to
    // 0.
    EXPECT_EQ(g.GetCellOfPoint(-2.5, 1, &c, &r), 1);
    EXPECT_EQ(g.GetCellOfPoint(1e300, 1, &c, &r), 1);
    // Minima move down to 10 and -4 and maxima up to 21 and 8, even though 7.0 is already whole.
    // Columns are then (21 - 10) / 1 + 1 = 12.
    ASSERT_EQ(g.SetPaddedBounds(10.4, -3.2, 20.5, 7.0, 1.0, 1), 0);
    EXPECT_EQ(g.originX, 10);
    EXPECT_EQ(g.originY, -4);
    EXPECT_EQ(g.endX, 21);
    EXPECT_EQ(g.endY, 8);
    EXPECT_EQ(g.columns, 12);
    // Unusable sizes give an empty grid instead of a division by zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DWORD code = fptrap::RunTrapping([&] {
        EXPECT_EQ(g.SetBounds(0, 0, 10, 10, 0), 1);
        EXPECT_EQ(g.CellCount(), 0);
        EXPECT_EQ(g.GetCellOfPoint(1, 1, &c, &r), 1);
        EXPECT_EQ(g.SetBounds(0, 0, 10, 10, -1), 1);
        EXPECT_EQ(g.SetBounds(0, nan, 10, 10, 1), 1);
        EXPECT_EQ(g.SetBounds(0, 0, 1e12, 1e12, 1), 1);  // more cells than 32-bit numbers hold
        // A usable grid is restored first, so that the next call fails because of the NaN and not
        // because the grid is empty.
        EXPECT_EQ(g.SetBounds(0, 0, 10, 10, 1), 0);
        EXPECT_EQ(g.GetCellOfPoint(nan, 1, &c, &r), 1);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}

// ---- multi-level grid ------------------------------------------------------------------

TEST(MeshMultiLevel, LevelCounts)
{
    // The smaller side decides the level count: another level follows while that side divided by
    // the last factor is not zero, up to four. For 10 the quotients are 10, 2 and 0, giving three
    // levels; 100 would allow more but stops at four.
    struct { long cols, rows; int levels; } cases[] = {
        {3, 100, 2}, {10, 10, 3}, {20, 20, 4}, {100, 100, 4}, {0, 5, 1}, {100, 2, 2}, {15, 64, 3}, {63, 64, 4},
    };
    for (auto& c : cases) {
        MESH_MULTI_LEVEL_CLASS g;
        g.SetLevels(c.cols, c.rows);
        EXPECT_EQ(g.LevelCount(), c.levels) << c.cols << "x" << c.rows;
        for (int j = 1; j < g.LevelCount(); ++j) {
            EXPECT_EQ(g.factors[j], 1L << (2 * j));
            EXPECT_EQ(g.levels[j].Columns(), c.cols / g.factors[j] + 1);
        }
        EXPECT_EQ(g.levelsInUse, 0);
    }
}

TEST(MeshMultiLevel, AddRectChoosesTheLevelBySpan)
{
    // The larger cell difference picks the level: below 4 level 0, below 16 level 1, below 64
    // level 2, otherwise level 3. At levels 0 to 2 a rectangle therefore spans at most five cells
    // per side, so the cost of an add stays small.
    struct { long span; int level; } cases[] = {{0, 0}, {3, 0}, {4, 1}, {15, 1}, {16, 2}, {63, 2}, {64, 3}, {70, 3}};
    for (auto& c : cases) {
        MESH_MULTI_LEVEL_CLASS g;
        g.SetLevels(100, 100);
        g.AddRect(1, 10, 10, 10 + c.span, 12);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(g.levels[j].Total() > 0, j == c.level) << c.span << " level " << j;
        // This is the highest level used plus one, not a count of filled levels: a lone rectangle
        // on level 2 gives 3.
        EXPECT_EQ(g.levelsInUse, c.level + 1);
    }
    MESH_MULTI_LEVEL_CLASS small;
    small.SetLevels(3, 100);  // two levels only
    // A span of 70 would call for level 3, but the choice is capped at the last level present.
    small.AddRect(1, 0, 0, 2, 70);
    EXPECT_GT(small.levels[1].Total(), 0);
}

TEST(MeshMultiLevel, SetupCollectBoxAndTriangles)
{
    MESH_MULTI_LEVEL_CLASS g;
    ASSERT_EQ(g.Setup(0, 0, 99, 99, 1), 0);
    EXPECT_EQ(g.originX, 0);  // int part of -0.001 + tolerance
    EXPECT_EQ(g.endX, 100);
    EXPECT_EQ(g.columns, 101);
    const DXYZ pts[] = {{10.2, 10.2, 0}, {11.5, 10.2, 0}, {10.2, 11.5, 0}, {5, 5, 0}, {60, 5, 0}, {5, 60, 0}};
    g.AddTriangle(0, 0, 1, 2, pts);  // small: level 0
    g.AddTriangle(1, 3, 4, 5, pts);  // large: a coarse level
    EXPECT_GT(g.levels[0].Total(), 0);
    EXPECT_EQ(g.levelsInUse, 3);  // the large triangle spans 56 cells: level 2
    std::vector<MESH_CELL_LIST> out;
    // The answer is a set of candidates by cell, not an exact hit test. Triangle 0 ends at x + y =
    // 21.7 while the box starts at 21.8, yet it is returned because they share a cell.
    g.CollectBox(10.9, 10.9, 11.1, 11.1, &out, 1);
    std::multiset<long> v = Values(out);
    EXPECT_TRUE(v.count(0));
    EXPECT_TRUE(v.count(1));
    g.CollectBox(90, 90, 95, 95, &out, 1);
    EXPECT_TRUE(Values(out).empty());
    // Clamping both ends to column 0 would wrongly find triangle 1, whose coarse cells begin
    // there, so a box beyond the edge has to be rejected before it is cut.
    g.CollectBox(-50, 10, -20, 20, &out, 1);  // wholly left of the grid
    EXPECT_TRUE(out.empty());
    // Takes a level-0 cell and scales it for the coarser levels: 10 / 16 gives cell 0, 0 on level
    // 2, where triangle 1 is stored.
    g.CollectCellAllLevels(10, 10, &out);
    EXPECT_TRUE(Values(out).count(0));
    EXPECT_TRUE(Values(out).count(1));
}

TEST(MeshMultiLevel, SegmentCells)
{
    // Every level-0 cell holds its own number; the segment must collect each cell it passes
    // through, and none farther than one cell from it.
    MESH_MULTI_LEVEL_CLASS g;
    ASSERT_EQ(g.Setup(0, 0, 18, 18, 1), 0);
    for (long r = 0; r < g.rows; ++r)
        for (long c = 0; c < g.columns; ++c) g.AddRect(c + r * 1000, c, r, c, r);
    struct { double x1, y1, x2, y2; } cases[] = {
        {0.5, 0.5, 17.5, 9.3}, {17.2, 16.9, 2.1, 0.4}, {3.3, 1.1, 5.7, 16.2}, {12.5, 0.5, 1.2, 15.7},
        {2.5, 4.5, 2.5, 15.5}, {1.5, 7.5, 16.5, 7.5}, {-5, -3, 30, 25},
    };
    for (auto& c : cases) {
        std::vector<MESH_CELL_LIST> out;
        g.CollectSegmentCells(c.x1, c.y1, c.x2, c.y2, &out);
        std::multiset<long> got = Values(out);
        for (long v : got) EXPECT_EQ(got.count(v), 1u) << "cell collected twice";
        // Samples 2001 points along the segment and requires the cell under each one. Samples off
        // the grid are skipped, which the last case needs as it starts and ends outside.
        for (int k = 0; k <= 2000; ++k) {
            double x = c.x1 + (c.x2 - c.x1) * k / 2000.0, y = c.y1 + (c.y2 - c.y1) * k / 2000.0;
            long col = (long)std::floor(x - g.originX), row = (long)std::floor(y - g.originY);
            if (col < 0 || row < 0 || col >= g.columns || row >= g.rows) continue;
            EXPECT_TRUE(got.count(col + row * 1000)) << c.x1 << "," << c.y1 << " misses cell " << col << "," << row;
        }
        const double dx = c.x2 - c.x1, dy = c.y2 - c.y1, L = std::hypot(dx, dy);
        for (long v : got) {
            double cx = v % 1000 + 0.5 + g.originX, cy = v / 1000 + 0.5 + g.originY;
            // The cross product divided by the length is the distance of the cell centre from the
            // line. A cell touching the line has its centre within 0.71, and one diagonal
            // neighbour adds 1.41, hence the limit of about 2.12.
            double dist = std::fabs(dx * (cy - c.y1) - dy * (cx - c.x1)) / L;
            EXPECT_LT(dist, 1.5 * std::sqrt(2.0)) << "cell " << v % 1000 << "," << v / 1000;
        }
    }
    // A segment inside one cell: that cell's lists of every level, once each.
    MESH_MULTI_LEVEL_CLASS m;
    m.SetLevels(100, 100);
    // SetLevels receives only cell counts, so the cell size has to be set by hand before
    // coordinates can be turned into cells.
    m.cellWidth = m.cellHeight = 1;
    m.AddRect(1, 5, 5, 5, 5);
    // Spans of 0, 4 and 20 put the three rectangles on levels 0, 1 and 2. Cell 5, 5 becomes 1, 1
    // and then 0, 0 on the coarser levels, so each level supplies one list.
    m.AddRect(2, 4, 4, 8, 8);
    m.AddRect(3, 0, 0, 20, 20);
    std::vector<MESH_CELL_LIST> out;
    m.CollectSegmentCells(5.2, 5.3, 5.8, 5.1, &out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(Values(out), (std::multiset<long>{1, 2, 3}));
}

TEST(MeshMultiLevel, UnusableInputNeverTraps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DWORD code = fptrap::RunTrapping([&] {
        MESH_MULTI_LEVEL_CLASS g;
        EXPECT_EQ(g.Setup(0, 0, 10, 10, 0), 1);
        EXPECT_EQ(g.Setup(nan, 0, 10, 10, 1), 1);
        std::vector<MESH_CELL_LIST> out;
        g.CollectBox(0, 0, 1, 1, &out, 1);  // no levels
        g.CollectSegmentCells(0, 0, 1, 1, &out);
        g.AddRect(1, 0, 0, 1, 1);
        // Inside the lambda a failed ASSERT leaves only the lambda, so the check of the code after
        // it still runs.
        ASSERT_EQ(g.Setup(0, 0, 10, 10, 1), 0);
        const DXYZ pts[] = {{nan, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1e300, -1e300, 0}};
        g.AddTriangle(0, 0, 1, 2, pts);
        g.AddTriangle(1, 1, 2, 3, pts);  // far outside: cut to the grid
        g.CollectBox(nan, 0, 1, 1, &out, 1);
        EXPECT_TRUE(out.empty());
        g.CollectBox(-1e300, -1e300, 1e300, 1e300, &out, 1);
        EXPECT_FALSE(out.empty());
        g.CollectSegmentCells(-1e300, 3, 1e300, 4, &out);
        g.CollectSegmentCells(-1e300, -1e299, 1e300, 1e299, &out);
        // The output must be emptied even when the input is rejected; otherwise lists from the
        // earlier calls would remain.
        g.CollectSegmentCells(nan, 0, 1, 1, &out);
        EXPECT_TRUE(out.empty());
        // Start and end coincide, so any division by the segment's length or extent would trap
        // here.
        g.CollectSegmentCells(5, 5, 5, 5, &out);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
}

// ---- contour classes -------------------------------------------------------------------

namespace {

// Holds the data in public vectors that a test can change between calls. The pointers it returns
// are valid only until a vector reallocates, and the constant 1 for cancellation shows that the
// contour object passes the answer on.
class FakeData : public KEP_CONTOUR_DATA {
public:
    std::vector<DXYZ> points;
    std::vector<KEP_TIN_POINT> triangles;
    int advances = 0;
    long ContourPointCount() const override { return (long)points.size(); }
    const DXYZ* ContourPoints() const override { return points.data(); }
    long ContourTriangleCount() const override { return (long)triangles.size(); }
    const KEP_TIN_POINT* ContourTriangles() const override { return triangles.data(); }
    void NotifyAdvance() override { ++advances; }
    int NotifyIsCancelled() override { return 1; }
};

}  // namespace

TEST(Contour, TriangleSourceFollowsItsDataObject)
{
    FakeData data;
    // Must start as null, because the recreate call deletes whatever object the pointer already
    // holds.
    CREATE_CONTOUR_LINE_BASE_CLASS* c = nullptr;
    KEP_RecreateContourObject(&c, &data);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TriangleCount(), 0);
    EXPECT_EQ(c->parameters[0], 1000.0);
    EXPECT_EQ(c->parameters[1], -1000000.0);
    EXPECT_EQ(c->parameters[2], 1000000.0);
    data.points = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
    data.triangles = {{{0, 1, 2}}, {{-1, 1, 2}}};
    EXPECT_EQ(c->TriangleCount(), 2);  // counts as they are at the moment of the call
    EXPECT_EQ(c->PointCount(), 3);
    // The corners are preset to 9 so that a call which reports success without writing would be
    // noticed.
    KEP_TIN_POINT t{{9, 9, 9}};
    EXPECT_EQ(c->Triangle(0, &t), 0);
    EXPECT_EQ(t.p[2], 2);
    EXPECT_EQ(c->Triangle(2, &t), 1);
    // Fails although Triangle(0) succeeds, so the two calls do not read the same source.
    EXPECT_EQ(c->OwnTriangle(0, &t), 1);
    EXPECT_EQ(c->TriangleValid(0), 1);
    EXPECT_EQ(c->TriangleValid(1), 0);
    EXPECT_EQ(c->QueryStep(), 1);
    EXPECT_DOUBLE_EQ(c->PointZ(2), 3);
    double x, y, z;
    EXPECT_EQ(c->PointXYZ(1, &x, &y, &z), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(c->PointXY(5, &x, &y), 1);
    EXPECT_EQ(c->WriteContourLine(0), 1);
    c->Advance();
    EXPECT_EQ(data.advances, 1);
    EXPECT_EQ(c->IsCancelled(), 1);
    // The addresses are not compared, since the allocator may place the new object where the old
    // one was. After the next call this copy dangles and must not be dereferenced.
    CREATE_CONTOUR_LINE_BASE_CLASS* first = c;
    KEP_RecreateContourObject(&c, &data);  // the old object is deleted, a new one made
    EXPECT_NE(c, nullptr);
    (void)first;
    delete c;
}

TEST(Contour, ClearContourWorkDeletesOnlyItsOwnPlainFiles)
{
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    // The process id keeps test runs that overlap in time out of each other's folder.
    std::string dir = std::string(tmp) + "kova_contour_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    DELAUNAY_TRIANGLES_CONTOUR c(nullptr);
    c.lineCount = 3;
    c.contourLines.resize(3);
    // The return value counts deleted files. The line data in memory is reset even when that count
    // is 0.
    EXPECT_EQ(KEP_ClearContourWork(&c, dir.c_str()), 0);  // nothing there: nothing deleted
    EXPECT_EQ(c.lineCount, 0);
    EXPECT_TRUE(c.contourLines.empty());
    const std::string f9 = dir + "\\KEP_DATA09.tmp", f8 = dir + "\\KEP_DATA08.tmp", other = dir + "\\keep.txt";
    for (const std::string& p : {f9, other}) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // The file was opened without sharing, so it could not be deleted while this handle stayed
        // open.
        CloseHandle(h);
    }
    CreateDirectoryA(f8.c_str(), nullptr);  // a folder of that name is left alone
    EXPECT_EQ(KEP_ClearContourWork(&c, dir.c_str()), 1);
    EXPECT_EQ(GetFileAttributesA(f9.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(f8.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
    // RemoveDirectoryA works only on an empty folder, so the file and the inner folder go first.
    DeleteFileA(other.c_str());
    RemoveDirectoryA(f8.c_str());
    RemoveDirectoryA(dir.c_str());
}
