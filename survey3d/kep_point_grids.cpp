// Point structures built at the end of every point registration: the fine cell grid (about
// four points per occupied cell), the coarse display grid over it, per coarse cell its height
// range and point list, and four thinned display levels (one point per voxel).
#include "survey3d/kep_manager.h"

#include <omp.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include "sys/sys_text.h"

namespace {

// The voxel side in plan is cellWidth * g / f, and in each row of the table at least one of f and
// g is 1. The block side d is a multiple of g, so a block holds a whole number of voxels per side
// and no voxel crosses a block edge.
struct SELECTION_PARAMETERS {
    long d;   // block side in fine cells
    long f;   // voxels per cell side
    long g;   // cells per voxel side
};

// Each step of p doubles the voxel side: -3 gives an eighth of a cell, 0 one cell, 1 two cells, 5
// thirty-two cells. BuildDisplayLevels passes values from -3 to 4. A value outside the table gets
// the voxel of one cell, like 0, but with blocks of 8 cells.
SELECTION_PARAMETERS SelectionParameters(int p)
{
    switch (p) {
    case -3: return {8, 8, 1};
    case -2: return {8, 4, 1};
    case -1: return {8, 2, 1};
    case 0: return {16, 1, 1};
    case 1: return {32, 1, 2};
    case 2: return {32, 1, 4};
    case 3: return {32, 1, 8};
    case 4: return {64, 1, 16};
    case 5: return {128, 1, 32};
    default: return {8, 1, 1};
    }
}

// Truncation toward zero held within what the voxel key can take.
inline long long TruncKey(double q)
{
    // Written as a negated test so that NaN takes the lower limit too, because converting NaN or
    // an out-of-range double to an integer is undefined. The limit also keeps the key within 64
    // bits: the largest l in SelectLevelPoints is 64, so the z term stays near 4.1e18.
    if (!(q > -1e15)) return -1000000000000000LL;
    if (q > 1e15) return 1000000000000000LL;
    return (long long)q;
}

// First-come set of voxel keys of one block, emptied by a new generation.
class VOXEL_SET {
public:
    // Must run before the first Insert, with at least the number of distinct keys to come. The
    // table is then at most half full, so a probe always meets a free slot and ends. For 100
    // expected keys the size goes 16, 32, 64, 128, 256.
    void Reset(size_t expected)
    {
        size_t size = 16;
        while (size < expected * 2) size <<= 1;
        // The table only grows. A smaller block works in the front part of it through mask_, and
        // the old stamps there belong to earlier generations.
        if (size > keys_.size()) {
            keys_.assign(size, 0);
            stamps_.assign(size, 0);
            generation_ = 0;
        }
        mask_ = size - 1;
        // After the unsigned counter wraps to 0, old stamps could equal a new generation, so they
        // are all cleared and counting restarts at 1. Generation 0 is reserved for slots that were
        // never used.
        if (++generation_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0);
            generation_ = 1;
        }
    }
    // true when the key was not in the set (it is added).
    bool Insert(long long key)
    {
        // The multiplication spreads neighbouring voxel keys over the table, and the shift takes
        // the index from the better mixed upper bits. The mask works as a remainder because the
        // size is a power of two.
        size_t h = (size_t)(((unsigned long long)key * 0x9E3779B97F4A7C15ULL) >> 17) & mask_;
        for (;;) {
            // A stamp of another generation means the slot is free now. Keys are never removed
            // singly, so the first free slot proves that the key is not further along the probe.
            if (stamps_[h] != generation_) {
                stamps_[h] = generation_;
                keys_[h] = key;
                return true;
            }
            if (keys_[h] == key) return false;
            h = (h + 1) & mask_;
        }
    }

private:
    std::vector<long long> keys_;
    std::vector<unsigned> stamps_;
    unsigned generation_ = 0;
    size_t mask_ = 0;
};

}  // namespace

// ---- fine grid -------------------------------------------------------------------------

int KEP_LIB_MANAGER_CLASS::DivideDataRange(long n)
{
    // Cleared first, so every failing return leaves an all-zero division. The longer side of the
    // range gets n square cells and the shorter side as many of the same size as it needs.
    memset(&division, 0, sizeof division);
    if (n < 1) return 1;
    // The margins depend on the sign. Before rounding, a minimum of 5 becomes 4.999 and -5 becomes
    // -6.001, while a maximum of 10 becomes 11.001 and -10 becomes -9.999, so the data lies at
    // least 0.001 inside on each side.
    const double ox = SYS_RoundSignificant(minX >= 0.0 ? minX - 0.001 : minX - 1.001);
    const double oy = SYS_RoundSignificant(minY >= 0.0 ? minY - 0.001 : minY - 1.001);
    const double ex = SYS_RoundSignificant(maxX >= 0.0 ? maxX + 1.001 : maxX + 0.001);
    const double ey = SYS_RoundSignificant(maxY >= 0.0 ? maxY + 1.001 : maxY + 0.001);
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(ex) || !std::isfinite(ey))
        return 1;
    long columns, rows;
    double size;
    if (ex - ox > ey - oy) {
        columns = n;
        size = (ex - ox) / n;
        rows = 0;
        // Counts the cell starts up to the upper edge: a height of 6 with cells of 2.5 gives
        // starts 0, 2.5 and 5, so 3 rows. The bound on rows ends the loop even when the size is 0.
        for (double sum = oy; sum < ey + 0.00001 && rows <= n; sum += size) ++rows;
    } else {
        rows = n;
        size = (ey - oy) / n;
        columns = 0;
        for (double sum = ox; sum < ex + 0.00001 && columns <= n; sum += size) ++columns;
    }
    if (!(size > 0.0)) return 1;
    division.originX = ox;
    division.originY = oy;
    // The counting loop can reach n + 1, hence the limit. The fields are 16 bits wide, so n must
    // not exceed 65535; CapDivisions keeps it at 20000 or less.
    division.columns = (unsigned short)std::min(columns, n);
    division.rows = (unsigned short)std::min(rows, n);
    division.cellSize = size;
    return 0;
}

// A count of zero or less becomes 10. Exactly 200 million points still get the higher cap; the
// lower one starts above that.
long KEP_LIB_MANAGER_CLASS::CapDivisions(long n, long long count)
{
    if (n <= 0) return 10;
    const long cap = count > 200000000LL ? 10000 : 20000;
    return std::min(n, cap);
}

// Measures the density on a trial grid of 64 divisions, then scales the divisions so that an
// occupied cell holds about four points. It leaves the trial values in division and fineGrid,
// which BuildPointGrids then sets again. When no density can be measured the answer is 10.
long KEP_LIB_MANAGER_CLASS::ChooseDivisions()
{
    if (DivideDataRange(64)) return 10;
    if (fineGrid.SetPaddedBounds(minX, minY, maxX, maxY, division.cellSize, 1)) return 10;
    const long cells = fineGrid.CellCount();
    std::vector<long> counts((size_t)cells, 0);
    for (long i = 0; i < pointCount; ++i) {
        long c, r;
        if (fineGrid.GetCellOfPoint(points[i].x, points[i].y, &c, &r) == 0)
            ++counts[(size_t)c + (size_t)r * fineGrid.columns];
    }
    long m = 0;
    // Only occupied cells enter the mean, so empty ground around a narrow or scattered cloud does
    // not make the cells too large.
    for (long c : counts) m += c > 0;
    if (m == 0) return 10;
    // Cell area falls with the square of the divisions, hence the root. With 1,000,000 points in
    // 2,500 occupied cells q is 400, the factor is sqrt(100) = 10, and a trial grid 66 cells wide
    // leads to 660 divisions. An occupancy of 1 halves them.
    const long long q = (long long)pointCount / m;
    const double n = std::sqrt(q * 0.25) * std::max(fineGrid.columns, fineGrid.rows) + 0.5;
    return CapDivisions(n > 2e9 ? 2000000000L : (long)n, pointCount);
}

// Aims at about 2000 coarse cells. A fine grid of 1000 x 800 gives 800000 / 2000 = 400 and a
// factor of 20, so 50 x 40 coarse cells before the extra column and row. The factor is at least 2.
long KEP_LIB_MANAGER_CLASS::CoarseFactor(long fineColumns, long fineRows)
{
    long long product = (long long)fineColumns * fineRows / 2000;
    long k = (long)std::sqrt((double)product);
    return std::max(2L, k);
}

// The order matters: the fine grid fixes the cell size, the coarse grid is laid over it from the
// same origin, and only then are points sorted in. The answer is 1 when the range cannot be
// divided. The point bounds must be current on entry.
int KEP_LIB_MANAGER_CLASS::BuildPointGrids()
{
    const long n = pointCount < 100 ? 1 : ChooseDivisions();
    if (DivideDataRange(n)) return 1;
    if (fineGrid.SetPaddedBounds(minX, minY, maxX, maxY, division.cellSize, 1)) return 1;
    const long fc = fineGrid.columns, fr = fineGrid.rows;

    const long k = CoarseFactor(fc, fr);
    const double coarseSize = k * fineGrid.cellWidth;
    // The extra column and row take the remainder: 1005 fine columns with a factor of 20 give 51
    // coarse columns, the last covering 1000 to 1004. With exactly 1000 the last one covers no
    // fine cell, which the later loops must tolerate.
    SetupCoarseGrid(fineGrid.originX, fineGrid.originY, coarseSize, fc / k + 1, fr / k + 1);
    // Rounded to nearest, because a quotient just below the whole factor, such as 19.999999, would
    // be cut to 19 and shift every coarse cell.
    coarseSpan_ = (long)(coarseSize / fineGrid.cellWidth + 0.5);
    if (coarseSpan_ < 1) coarseSpan_ = 1;

    // Two-pass fill: every cell list gets its final room at once. The cell of every point is
    // kept for the passes that follow.
    fineGrid.ClearCounts();
    std::vector<long>& counts = fineGrid.Counts();
    pointCells_.resize((size_t)pointCount);
    for (long i = 0; i < pointCount; ++i) {
        long c, r;
        if (fineGrid.GetCellOfPoint(points[i].x, points[i].y, &c, &r) == 0) {
            const long cell = c + r * fc;
            pointCells_[i] = (int32_t)cell;
            ++counts[cell];
        } else {
            pointCells_[i] = -1;
        }
    }
    fineGrid.CreateCountedLists();
    for (long i = 0; i < pointCount; ++i)
        if (pointCells_[i] >= 0) fineGrid.AddIndex(i, pointCells_[i]);
    fineGrid.FreeExtraLists();
    return 0;
}

void KEP_LIB_MANAGER_CLASS::ResetPointGrids()
{
    fineGrid.SetBounds(0, 0, 0, 0, 0);
    memset(&division, 0, sizeof division);
    ClearCoarseGrid();
    // With a span of 0 CoarseCellOfPoint answers -1, so nothing divides by it after a reset.
    coarseSpan_ = 0;
}

// Splits the fine cell number into column and row and divides both by the span. With 1000 fine
// columns, a span of 20 and 51 coarse columns, fine cell 45067 is column 67, row 45, so coarse
// column 3, row 2, number 105. The answer is -1 for a bad index or a point outside the grids.
long KEP_LIB_MANAGER_CLASS::CoarseCellOfPoint(long i) const
{
    if (i < 0 || i >= pointCount || coarseSpan_ < 1) return -1;
    long c, r;
    // The stored cells count only while there is one for each point; otherwise the cell is worked
    // out again from the coordinates.
    if ((long)pointCells_.size() == pointCount) {
        const long cell = pointCells_[i];
        if (cell < 0) return -1;
        c = cell % fineGrid.columns;
        r = cell / fineGrid.columns;
    } else if (fineGrid.GetCellOfPoint(points[i].x, points[i].y, &c, &r)) {
        return -1;
    }
    c /= coarseSpan_;
    r /= coarseSpan_;
    if (c >= coarse.columns || r >= coarse.rows) return -1;
    return c + r * coarse.columns;
}

// ---- coarse cells ----------------------------------------------------------------------

int KEP_LIB_MANAGER_CLASS::ComputeCellHeightRanges()
{
    const long span = coarseSpan_;
    std::vector<MESH_CELL_LIST> lists;
    for (long w = 0; w < coarse.rows; ++w)
        for (long c = 0; c < coarse.columns; ++c) {
            // A cell without points keeps this inverted range. Any height compared with it later
            // replaces both bounds, which BuildCellTriangleLists relies on.
            float lo = FLT_MAX, hi = -FLT_MAX;
            bool any = false;
            double dlo = DBL_MAX, dhi = -DBL_MAX;
            // Clipped to the fine grid. For a coarse column beyond the last fine column the end
            // lies below the start, so the inner loop does not run.
            const long c2 = std::min(fineGrid.columns - 1, c * span + span - 1);
            const long r2 = std::min(fineGrid.rows - 1, w * span + span - 1);
            for (long fr = w * span; fr <= r2; ++fr)
                for (long fc = c * span; fc <= c2; ++fc) {
                    lists.clear();
                    if (fineGrid.GetCellList(fc, fr, &lists) < 0) continue;
                    const MESH_CELL_LIST& l = lists[0];
                    for (long j = 0; j < l.count; ++j) {
                        const double z = points[l.data[j]].z;
                        if (z < dlo) dlo = z;
                        if (z > dhi) dhi = z;
                        any = true;
                    }
                }
            if (any) {
                lo = (float)dlo;
                hi = (float)dhi;
            }
            coarse.heightRanges[c + w * coarse.columns] = Z_MIN_MAX{lo, hi};
        }
    return 0;
}

// Sizes each list from the fine cell counts first, then adds the points. Because points are taken
// in ascending order, every list is ascending too. A cancel answers 1 and leaves the lists
// incomplete.
int KEP_LIB_MANAGER_CLASS::BuildCellPointLists()
{
    const long cells = coarse.columns * coarse.rows;
    coarse.pointLists.RemoveAll();
    coarse.pointLists.SetSize(cells);
    const long span = coarseSpan_;
    std::vector<MESH_CELL_LIST> lists;
    // Room per coarse cell from the fine cells it covers.
    for (long w = 0; w < coarse.rows; ++w) {
        if (CancelQuery(w)) return 1;
        for (long c = 0; c < coarse.columns; ++c) {
            long count = 0;
            const long c2 = std::min(fineGrid.columns - 1, c * span + span - 1);
            const long r2 = std::min(fineGrid.rows - 1, w * span + span - 1);
            for (long fr = w * span; fr <= r2; ++fr)
                for (long fc = c * span; fc <= c2; ++fc) {
                    lists.clear();
                    if (fineGrid.GetCellList(fc, fr, &lists) >= 0) count += lists[0].count;
                }
            coarse.pointLists[c + w * coarse.columns].SetSize(0, std::max(1L, count));
        }
    }
    KEP_LONG_LIST* out = coarse.pointLists.GetData();
    for (long i = 0; i < pointCount; ++i) {
        if (i % 10000 == 0 && i > 0 && CancelQuery(i / 10000 * 10000)) return 1;
        const long cell = CoarseCellOfPoint(i);
        if (cell >= 0) out[cell].Add(i);
    }
    return 0;
}

// ---- display levels --------------------------------------------------------------------

int KEP_LIB_MANAGER_CLASS::SelectLevelPoints(int parameter, std::vector<long>* selected)
{
    // Bands of d fine rows are shared out among threads, and each block of d x d cells picks the
    // first point met in each of its voxels. Blocks share no voxels, so the selection does not
    // depend on the number of threads.
    selected->clear();
    const SELECTION_PARAMETERS sp = SelectionParameters(parameter);
    const long d = sp.d;
    const double w = fineGrid.cellWidth;
    const double h = w * sp.g / sp.f;
    // Voxels along one block side. With x and y voxel numbers below l, the key x + l*y + l*l*z is
    // unique within a block: for l = 16, voxel (3, 2, 5) gives 3 + 32 + 1280 = 1315.
    const long long l = sp.f * (d / sp.g);
    const long fc = fineGrid.columns, fr = fineGrid.rows;
    if (fc <= 0 || fr <= 0 || !(h > 0.0)) return 0;
    const long bands = (fr + d - 1) / d;
    const double zBase = minZ;
    const long n = pointCount;
    std::vector<uint64_t> bits(((size_t)n + 63) / 64, 0);

#pragma omp parallel
    {
        VOXEL_SET voxels;
        std::vector<MESH_CELL_LIST> lists;
        // Collected per block first, so the critical section is entered once per block. It is
        // needed because points of different blocks can share one 64-bit word of the bit set.
        std::vector<long> chosen;
        const bool first = omp_get_thread_num() == 0;
#pragma omp for schedule(static, 1)
        for (long b = 0; b < bands; ++b) {
            if (first) KeepAlive();
            const long r0 = b * d, r1 = std::min(fr, r0 + d);
            for (long c0 = 0; c0 < fc; c0 += d) {
                const long c1 = std::min(fc, c0 + d);
                lists.clear();
                size_t inBlock = 0;
                for (long r = r0; r < r1; ++r)
                    for (long c = c0; c < c1; ++c)
                        if (fineGrid.GetCellList(c, r, &lists) >= 0) inBlock += lists.back().count;
                if (lists.empty()) continue;
                voxels.Reset(inBlock);
                chosen.clear();
                const double bx = fineGrid.originX + c0 * w;
                const double by = fineGrid.originY + r0 * w;
                for (const MESH_CELL_LIST& cell : lists)
                    for (long j = 0; j < cell.count; ++j) {
                        const long i = cell.data[j];
                        const DXYZ& p = points[i];
                        const long long key = TruncKey((p.x - bx) / h) + l * TruncKey((p.y - by) / h) +
                                              l * l * TruncKey((p.z - zBase) / h);
                        if (voxels.Insert(key)) chosen.push_back(i);
                    }
                if (chosen.empty()) continue;
                // The shared bit set of selected points.
#pragma omp critical(kep_display_level_bits)
                for (long i : chosen) bits[(size_t)i >> 6] |= (uint64_t)1 << (i & 63);
            }
        }
    }
    size_t count = 0;
    for (uint64_t v : bits) count += (size_t)__builtin_popcountll(v);
    selected->reserve(count);
    // Reading the words from low to high gives ascending indices without a sort: bit 5 of word 2
    // is point 133. v &= v - 1 clears the bit just read.
    for (size_t wIdx = 0; wIdx < bits.size(); ++wIdx) {
        uint64_t v = bits[wIdx];
        while (v) {
            const int bit = __builtin_ctzll(v);
            selected->push_back((long)(wIdx * 64 + bit));
            v &= v - 1;
        }
    }
    return 0;
}

// Spreads one selection over the coarse cells, replacing the level's former lists. The cell of
// each point is kept from the counting pass so that it is looked up once. Points without a coarse
// cell are left out, and a level outside 0 to 3 is ignored.
void KEP_LIB_MANAGER_CLASS::StoreLevel(int level, const std::vector<long>& selected)
{
    if (level < 0 || level > 3) return;
    KEP_LONG_LISTS& lists = coarse.pointLevels[level];
    const long cells = coarse.columns * coarse.rows;
    lists.RemoveAll();
    lists.SetSize(cells);
    std::vector<long> cellOf(selected.size());
    std::vector<long> counts((size_t)cells, 0);
    for (size_t k = 0; k < selected.size(); ++k) {
        cellOf[k] = CoarseCellOfPoint(selected[k]);
        if (cellOf[k] >= 0) ++counts[cellOf[k]];
    }
    KEP_LONG_LIST* out = lists.GetData();
    for (long c = 0; c < cells; ++c) out[c].SetSize(0, std::max(1L, counts[c]));
    for (size_t k = 0; k < selected.size(); ++k)
        if (cellOf[k] >= 0) out[cellOf[k]].Add(selected[k]);
}

// Tries voxels of one cell, finds the coarsest level whose limit that selection meets, and derives
// the other levels from there by doubling or halving the voxel side. For 1,000,000 points the
// limits are 500000, 125000, 31250 and 7812; a selection of 100,000 becomes level 1, level 0 uses
// parameter -1, and levels 2 and 3 use 1 and 2.
int KEP_LIB_MANAGER_CLASS::BuildDisplayLevels()
{
    const long N = pointCount;
    long t[4];
    t[0] = N / 2;
    t[1] = t[0] / 4;
    t[2] = t[1] / 4;
    t[3] = t[2] / 4;
    std::vector<long> selection;
    SelectLevelPoints(0, &selection);
    if (CancelQuery(0)) return 1;
    const long s = (long)selection.size();
    // Stays -1 when the selection exceeds half the points. The first loop below is then skipped
    // and levels 0 to 3 use parameters 1 to 4.
    int i = -1;
    for (int L = 3; L >= 0; --L)
        if (s <= t[L]) {
            i = L;
            break;
        }
    if (i >= 0) {
        // Stored before the next call, which empties and refills the same vector.
        StoreLevel(i, selection);
        for (int L = i - 1; L >= 0; --L) {
            if (CancelQuery(0)) return 1;
            SelectLevelPoints(L - i, &selection);
            StoreLevel(L, selection);
        }
    }
    for (int L = i + 1; L <= 3; ++L) {
        if (CancelQuery(0)) return 1;
        SelectLevelPoints(L - i, &selection);
        StoreLevel(L, selection);
    }
    return 0;
}
