// Cell grids: the single-level index table, its bounded form and the multi-level grid.
#include "survey3d/geo_grid.h"

#include "sys/sys_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Marks a cell without a list in slots_. Lists are made when a cell gets its first value or a
// counted block, so an empty cell costs one slot.
const long kNoList = -1;
const int kInitialCapacity = 4;
// Cell numbers are 32-bit: a grid never holds more cells than this.
const double kMaxCells = 2147483647.0;

// (v - origin) / size truncated toward zero and held within [-1, count], so that positions
// far outside the grid never reach an integer conversion that would overflow.
long CellIndex(double v, double origin, double size, long count)
{
    // With origin 100 and size 10, v = 95 gives -0.5 and so cell 0, while v = 89 gives -1.1 and so
    // -1. The results -1 and count both mean outside, and callers must test for them.
    double q = (v - origin) / size;
    if (std::isnan(q) || q < -1.0) return -1;
    if (q > (double)count) return count;
    return (long)q;
}

// Moves each bound outward by 0.001, and by a further 1 for a negative minimum or a non-negative
// maximum. Before rounding, a range of -5.2 to 5.2 becomes -6.201 to 6.201, and 5.2 to 9 becomes
// 5.199 to 10.001.
void PadBounds(double minX, double minY, double maxX, double maxY, double* ox, double* oy,
               double* ex, double* ey)
{
    *ox = SYS_RoundSignificant(minX >= 0.0 ? minX - 0.001 : minX - 1.001);
    *oy = SYS_RoundSignificant(minY >= 0.0 ? minY - 0.001 : minY - 1.001);
    *ex = SYS_RoundSignificant(maxX >= 0.0 ? maxX + 1.001 : maxX + 0.001);
    *ey = SYS_RoundSignificant(maxY >= 0.0 ? maxY + 1.001 : maxY + 0.001);
}

// Columns and rows of a range, or false when the range or size is unusable.
bool GridShape(double minX, double minY, double maxX, double maxY, double size, long* cols,
               long* rows)
{
    // The NaN tests come first, so that size > 0.0 is never evaluated on a NaN.
    if (std::isnan(minX) || std::isnan(minY) || std::isnan(maxX) || std::isnan(maxY) ||
        std::isnan(size) || !(size > 0.0) || std::isinf(size))
        return false;
    // Two infinite bounds of the same sign give NaN here, which the next line rejects; a single
    // infinite bound fails the cell limit instead.
    double c = (maxX - minX) / size, r = (maxY - minY) / size;
    if (std::isnan(c) || std::isnan(r) || c < 0.0 || r < 0.0) return false;
    // The limit is checked in double before the conversion to long, which could otherwise
    // overflow. The extra cell gives the maximum edge a place: a range of 25 with size 10 makes 3
    // columns, and a range of exactly 30 makes 4.
    if (c + 1.0 > kMaxCells || r + 1.0 > kMaxCells || (c + 1.0) * (r + 1.0) > kMaxCells)
        return false;
    *cols = (long)c + 1;
    *rows = (long)r + 1;
    return true;
}

}  // namespace

// ---- MESH_PART_TABLE_CLASS -------------------------------------------------------------

MESH_PART_TABLE_CLASS::MESH_PART_TABLE_CLASS() : columns_(0), rows_(0), cellCount_(0), total_(0) {}

MESH_PART_TABLE_CLASS::~MESH_PART_TABLE_CLASS() = default;

// Discards all lists and counts and starts an empty table. Cells are numbered row by row, cell =
// column + row * columns. Views handed out earlier are invalid afterwards.
void MESH_PART_TABLE_CLASS::SetGridSize(long columns, long rows)
{
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    // Multiplied as doubles because the product of two longs could overflow before the test. Too
    // large a grid becomes an empty one, in which every cell is out of range.
    if ((double)columns * (double)rows > kMaxCells) columns = rows = 0;
    columns_ = columns;
    rows_ = rows;
    cellCount_ = columns * rows;
    // Swapping with a temporary gives the old storage back, which clear() or assign() would keep.
    std::vector<long>(cellCount_, kNoList).swap(slots_);
    std::vector<LIST>().swap(lists_);
    // A starting guess of one used cell in eight; lists_ still grows past it when needed.
    lists_.reserve(cellCount_ / 8);
    std::vector<long>().swap(counts_);
    std::vector<long>().swap(pool_);
    total_ = 0;
}

// Each list is one contiguous block of pool_, described by start, count and capacity. A full block
// doubles, or starts at 4. A block with others behind it moves to the pool's end and leaves a
// hole, which FreeExtraLists reclaims. With A at 0 and B at 4, both of capacity 4, the fifth value
// of A moves it to 8 with capacity 8, and entries 0 to 3 are no longer used.
void MESH_PART_TABLE_CLASS::Append(LIST& list, long value)
{
    if (list.count == list.capacity) {
        int32_t capacity = list.capacity > 0 ? list.capacity * 2 : kInitialCapacity;
        if ((size_t)list.start + list.capacity == pool_.size()) {
            // The list ends the pool: it grows in place.
            pool_.resize((size_t)list.start + capacity);
        } else {
            // The iterators for the copy are taken after the resize, since the resize may
            // reallocate the pool.
            size_t start = pool_.size();
            pool_.resize(start + capacity);
            std::copy(pool_.begin() + list.start, pool_.begin() + list.start + list.count,
                      pool_.begin() + start);
            list.start = (uint32_t)start;
        }
        list.capacity = capacity;
    }
    pool_[(size_t)list.start + list.count++] = value;
}

// Returns the list number, or -1 for a cell outside the table. Values are not compared with those
// already stored, so adding one twice stores it twice.
long MESH_PART_TABLE_CLASS::AddIndex(long value, long cell)
{
    if (cell < 0 || cell >= cellCount_) return -1;
    long slot = slots_[cell];
    if (slot == kNoList) {
        slot = (long)lists_.size();
        // The new list starts at the pool's end with no room, so Append extends it in place to its
        // first four entries.
        lists_.push_back(LIST{(uint32_t)pool_.size(), 0, 0});
        slots_[cell] = slot;
    }
    // The reference is formed after push_back, which may have moved the elements of lists_.
    Append(lists_[slot], value);
    ++total_;
    return slot;
}

// Stores the value in every cell of the rectangle, whose corners may come in either order. Parts
// outside the table are dropped, and a reader of several cells can meet the same value more than
// once.
void MESH_PART_TABLE_CLASS::AddIndexToRect(long value, long c1, long r1, long c2, long r2)
{
    if (c1 == c2 && r1 == r2) {
        // Column and row are tested separately because AddIndex sees just the cell number: with 10
        // columns, column -1 of row 1 would be cell 9, a valid cell of row 0.
        if (c1 >= 0 && c1 < columns_ && r1 >= 0 && r1 < rows_) AddIndex(value, c1 + r1 * columns_);
        return;
    }
    // On an empty table the upper limits become -1, so the loops below do not run.
    long cl = std::max(0L, std::min(c1, c2)), ch = std::min(columns_ - 1, std::max(c1, c2));
    long rl = std::max(0L, std::min(r1, r2)), rh = std::min(rows_ - 1, std::max(r1, r2));
    for (long r = rl; r <= rh; ++r)
        for (long c = cl; c <= ch; ++c) AddIndex(value, c + r * columns_);
}

// The view points into pool_, so it holds until values are added, counted lists are created, the
// table is compacted or the grid is resized. The slot must be a valid list number, not kNoList.
MESH_CELL_LIST MESH_PART_TABLE_CLASS::View(long slot) const
{
    const LIST& list = lists_[slot];
    return MESH_CELL_LIST{pool_.data() + list.start, list.count};
}

// Appends to out without clearing it. The result is the list number, or -1 when the cell is
// outside, has no list, or has a counted list that is still empty.
long MESH_PART_TABLE_CLASS::GetCellList(long column, long row,
                                        std::vector<MESH_CELL_LIST>* out) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return -1;
    long slot = slots_[column + row * columns_];
    if (slot == kNoList || lists_[slot].count < 1) return -1;
    out->push_back(View(slot));
    return slot;
}

// Appends the lists of a rectangle, clipped to the table. A step above 1 thins the result: the
// rectangle is split into step by step blocks, and each block yields at most the first list found
// in it, so values held just in its other cells are missed.
void MESH_PART_TABLE_CLASS::GetCellListsInRect(long c1, long r1, long c2, long r2,
                                               std::vector<MESH_CELL_LIST>* out, long step) const
{
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 == c2 && r1 == r2) {
        GetCellList(c1, r1, out);
        return;
    }
    c1 = std::max(0L, c1);
    r1 = std::max(0L, r1);
    c2 = std::min(columns_ - 1, c2);
    r2 = std::min(rows_ - 1, r2);
    if (c1 > c2 || r1 > r2) return;
    const long nc = c2 - c1 + 1, nr = r2 - r1 + 1;
    if (step <= 1) {
        out->reserve(out->size() + (size_t)nc * nr);
        for (long r = r1; r <= r2; ++r)
            for (long c = c1; c <= c2; ++c) {
                // Tests for a list but not for its count, so a counted list not yet filled is
                // returned as a view of zero values.
                long slot = slots_[c + r * columns_];
                if (slot != kNoList) out->push_back(View(slot));
            }
        return;
    }
    const long d = step;
    // An upper bound on the number of blocks: 10 columns with step 4 need 3, and 8 columns need 2
    // while 3 are reserved.
    out->reserve(out->size() + (size_t)(nc / d + 1) * (nr / d + 1));
    for (long br = r1; br <= r2; br += d)
        for (long bc = c1; bc <= c2; bc += d) {
            long slot = kNoList;
            // The break leaves the column loop, and the slot test in this condition then ends the
            // row loop.
            for (long r = br; r < br + d && r <= r2 && slot == kNoList; ++r)
                for (long c = bc; c < bc + d && c <= c2; ++c) {
                    slot = slots_[c + r * columns_];
                    if (slot != kNoList) break;
                }
            if (slot != kNoList) out->push_back(View(slot));
        }
}

// First step of a counted fill: counts_ gets one zero per cell. The counts must be raised before
// CreateCountedLists turns them into lists.
void MESH_PART_TABLE_CLASS::ClearCounts() { std::vector<long>(cellCount_, 0).swap(counts_); }

// Gives each counted cell without a list a block of exactly the counted size, so that filling it
// moves nothing. A count of 3 with a pool of 10 entries makes a list at 10 with capacity 3 and a
// pool of 13. Adding more than counted still works, through the growth in Append.
void MESH_PART_TABLE_CLASS::CreateCountedLists()
{
    // The sizes differ when ClearCounts has not run since the last SetGridSize or FreeExtraLists;
    // nothing is created then.
    if ((long)counts_.size() != cellCount_) return;
    size_t lists = 0, room = 0;
    for (long c = 0; c < cellCount_; ++c)
        if (counts_[c] > 0) {
            ++lists;
            room += counts_[c];
        }
    // Cells that already hold a list keep it; the counted ones get room at the pool's end.
    lists_.reserve(lists_.size() + lists);
    pool_.reserve(pool_.size() + room);
    for (long c = 0; c < cellCount_; ++c) {
        if (counts_[c] <= 0 || slots_[c] != kNoList) continue;
        size_t start = pool_.size();
        pool_.resize(start + counts_[c]);
        slots_[c] = (long)lists_.size();
        lists_.push_back(LIST{(uint32_t)start, 0, (int32_t)counts_[c]});
    }
}

// Ends the filling phase by dropping the counts and packing the lists without holes or spare room.
// List numbers stay the same, so slots_ remains valid, but earlier views do not. Values can still
// be added, at the price of new growth.
void MESH_PART_TABLE_CLASS::FreeExtraLists()
{
    std::vector<long>().swap(counts_);
    slots_.shrink_to_fit();
    lists_.shrink_to_fit();
    // If every list is full and their counts add up to the pool size, there are no holes and the
    // copy below is unnecessary.
    size_t used = 0;
    bool tight = true;
    for (const LIST& l : lists_) {
        used += l.count;
        if (l.count != l.capacity) tight = false;
    }
    if (tight && used == pool_.size()) {
        pool_.shrink_to_fit();
        return;
    }
    std::vector<long> pool;
    pool.reserve(used);
    for (LIST& l : lists_) {
        size_t start = pool.size();
        pool.insert(pool.end(), pool_.begin() + l.start, pool_.begin() + l.start + l.count);
        l.start = (uint32_t)start;
        l.capacity = l.count;
    }
    // The old pool is released when the local vector goes out of scope; until then both exist, so
    // the peak is higher than the final size.
    pool_.swap(pool);
}

// Counts reserved capacity rather than used entries, and leaves out the object itself.
size_t MESH_PART_TABLE_CLASS::MemoryBytes() const
{
    return slots_.capacity() * sizeof(long) + lists_.capacity() * sizeof(LIST) +
           pool_.capacity() * sizeof(long) + counts_.capacity() * sizeof(long);
}

// ---- bounded form ----------------------------------------------------------------------

MESH_PART_BOUNDED_CLASS::MESH_PART_BOUNDED_CLASS()
    : originX(0), originY(0), endX(0), endY(0), cellWidth(0), cellHeight(0), columns(0), rows(0)
{
}

// Returns 0, or 1 for an unusable range or size. In that case the bounds are still stored, but the
// cell size and the table are set to zero.
int MESH_PART_BOUNDED_CLASS::SetBounds(double minX, double minY, double maxX, double maxY,
                                       double size)
{
    long c = 0, r = 0;
    bool ok = GridShape(minX, minY, maxX, maxY, size, &c, &r);
    originX = minX;
    originY = minY;
    endX = maxX;
    endY = maxY;
    cellWidth = cellHeight = ok ? size : 0.0;
    columns = ok ? c : 0;
    rows = ok ? r : 0;
    SetGridSize(columns, rows);
    return ok ? 0 : 1;
}

int MESH_PART_BOUNDED_CLASS::SetPaddedBounds(double minX, double minY, double maxX, double maxY,
                                             double size, int rounding)
{
    if (rounding == 1) {
        double ox, oy, ex, ey;
        PadBounds(minX, minY, maxX, maxY, &ox, &oy, &ex, &ey);
        return SetBounds(ox, oy, ex, ey, size);
    }
    return SetBounds(minX, minY, maxX, maxY, size);
}

// Returns 0 for a cell inside the grid and 1 otherwise. The outputs are written in both cases,
// with -1 or the cell count for a position beyond an edge.
int MESH_PART_BOUNDED_CLASS::GetCellOfPoint(double x, double y, long* column, long* row) const
{
    // Also keeps the zero cell size of a failed SetBounds out of the division in CellIndex.
    if (columns <= 0 || rows <= 0) {
        *column = *row = -1;
        return 1;
    }
    *column = CellIndex(x, originX, cellWidth, columns);
    *row = CellIndex(y, originY, cellHeight, rows);
    return (*column >= 0 && *column < columns && *row >= 0 && *row < rows) ? 0 : 1;
}

// ---- multi-level grid ------------------------------------------------------------------

MESH_MULTI_LEVEL_CLASS::MESH_MULTI_LEVEL_CLASS()
    : levelsInUse(0), originX(0), originY(0), endX(0), endY(0), cellWidth(0), cellHeight(0),
      columns(0), rows(0)
{
}

MESH_MULTI_LEVEL_CLASS::~MESH_MULTI_LEVEL_CLASS() = default;

// Pads the range, then builds empty levels for it; earlier content is lost. On failure it returns
// 1 and leaves no levels, which the adding and collecting methods test for before they use the
// cell size.
int MESH_MULTI_LEVEL_CLASS::Setup(double minX, double minY, double maxX, double maxY, double size)
{
    double ox = 0, oy = 0, ex = 0, ey = 0;
    long c = 0, r = 0;
    // Tested before PadBounds, whose comparisons are ordered.
    bool ok = !(std::isnan(minX) || std::isnan(minY) || std::isnan(maxX) || std::isnan(maxY));
    if (ok) {
        PadBounds(minX, minY, maxX, maxY, &ox, &oy, &ex, &ey);
        ok = GridShape(ox, oy, ex, ey, size, &c, &r);
    }
    originX = ox;
    originY = oy;
    endX = ex;
    endY = ey;
    cellWidth = cellHeight = ok ? size : 0.0;
    if (!ok) {
        levels.clear();
        factors.clear();
        columns = rows = 0;
        levelsInUse = 0;
        return 1;
    }
    SetLevels(c, r);
    return 0;
}

// Builds up to four levels whose cells are 1, 4, 16 and 64 base cells wide. It stops after the
// first level whose cell is larger than the grid in either direction: 10 by 10 cells give levels
// of 10 by 10, 3 by 3 and 1 by 1.
void MESH_MULTI_LEVEL_CLASS::SetLevels(long cols, long rws)
{
    int n = 4;
    if (cols <= 0 || rws <= 0) {
        n = 1;
    } else {
        for (int j = 1; j <= 3; ++j) {
            long f = 1L << (2 * j);
            if (cols / f == 0 || rws / f == 0) {
                n = 1 + j;
                break;
            }
        }
    }
    columns = cols;
    rows = rws;
    levels.assign(n, MESH_PART_TABLE_CLASS());
    factors.assign(n, 1);
    for (int j = 0; j < n; ++j) {
        factors[j] = 1L << (2 * j);
        // The added cell covers the remainder of the division: with 10 columns and factor 4,
        // column 9 falls into coarse column 2, which needs 3 columns.
        if (j == 0) levels[0].SetGridSize(cols, rws);
        else levels[j].SetGridSize(cols / factors[j] + 1, rws / factors[j] + 1);
    }
    levelsInUse = 0;
}

// Stores the rectangle on the coarsest level whose factor does not exceed its longer span, so
// large items do not fill masses of small cells. Columns 5 to 25 have a span of 20, which selects
// factor 16 and the coarse columns 0 and 1. Spans below 4 stay on level 0.
void MESH_MULTI_LEVEL_CLASS::AddRect(long value, long c1, long r1, long c2, long r2)
{
    if (levels.empty()) return;
    long span = std::max(std::labs(c2 - c1), std::labs(r2 - r1));
    int j = 0;
    for (int k = (int)levels.size() - 1; k >= 1; --k)
        if (factors[k] <= span) {
            j = k;
            break;
        }
    const long f = factors[j];
    levels[j].AddIndexToRect(value, c1 / f, r1 / f, c2 / f, r2 / f);
    // One more than the highest level chosen so far, so the collecting methods can stop there.
    levelsInUse = std::max(levelsInUse, j + 1);
}

// Files the triangle under its bounding box, so a cell may list triangles that do not touch it,
// and readers need their own exact test. The point numbers are not checked. A triangle with a NaN
// in x or y is left out; z is not looked at.
void MESH_MULTI_LEVEL_CLASS::AddTriangle(long triangle, long p0, long p1, long p2,
                                         const DXYZ* points)
{
    if (levels.empty()) return;
    const DXYZ& a = points[p0];
    const DXYZ& b = points[p1];
    const DXYZ& c = points[p2];
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y) ||
        std::isnan(c.x) || std::isnan(c.y))
        return;
    double minX = std::min(a.x, std::min(b.x, c.x)), maxX = std::max(a.x, std::max(b.x, c.x));
    double minY = std::min(a.y, std::min(b.y, c.y)), maxY = std::max(a.y, std::max(b.y, c.y));
    // The margin of 0.001 puts a triangle that ends on a cell border into the cells on both sides.
    long c1 = CellIndex(minX - 0.001, originX, cellWidth, columns);
    long r1 = CellIndex(minY - 0.001, originY, cellHeight, rows);
    long c2 = CellIndex(maxX + 0.001, originX, cellWidth, columns);
    long r2 = CellIndex(maxY + 0.001, originY, cellHeight, rows);
    AddRect(triangle, c1, r1, c2, r2);
}

// Replaces the content of out with the lists from every level in use. The step counts base cells,
// so it is divided by each level's factor: a step of 8 becomes 2 on level 1 and 1 above that.
void MESH_MULTI_LEVEL_CLASS::CollectRect(long c1, long r1, long c2, long r2,
                                         std::vector<MESH_CELL_LIST>* out, long step) const
{
    out->clear();
    // Computed in double so that a huge rectangle cannot overflow, then capped to limit the memory
    // reserved up front.
    double cells = (std::fabs((double)c2 - c1) + 1.0) * (std::fabs((double)r2 - r1) + 1.0);
    out->reserve((size_t)std::min(cells, 10000000.0));
    if (levels.empty()) return;
    if (levels[0].Total() > 0) levels[0].GetCellListsInRect(c1, r1, c2, r2, out, step);
    for (int j = 1; j < levelsInUse; ++j) {
        if (levels[j].Total() <= 0) continue;
        const long f = factors[j];
        levels[j].GetCellListsInRect(c1 / f, r1 / f, c2 / f, r2 / f, out, std::max(1L, step / f));
    }
}

// Appends the list of one base cell and those of the coarse cells around it: (37, 18) also reads
// (9, 4), (2, 1) and (0, 0). The cell should lie inside the grid, because division truncates
// toward zero and column -1 would read coarse column 0.
void MESH_MULTI_LEVEL_CLASS::AppendCellAllLevels(long column, long row,
                                                 std::vector<MESH_CELL_LIST>* out) const
{
    if (levels.empty()) return;
    if (levels[0].Total() > 0) levels[0].GetCellList(column, row, out);
    for (int j = 1; j < levelsInUse; ++j)
        if (levels[j].Total() > 0) levels[j].GetCellList(column / factors[j], row / factors[j], out);
}

void MESH_MULTI_LEVEL_CLASS::CollectCellAllLevels(long column, long row,
                                                  std::vector<MESH_CELL_LIST>* out) const
{
    out->clear();
    out->reserve(1024);
    AppendCellAllLevels(column, row, out);
}

// Clears out on every path, so a NaN, a box beyond the grid or a grid without levels gives an
// empty result.
void MESH_MULTI_LEVEL_CLASS::CollectBox(double minX, double minY, double maxX, double maxY,
                                        std::vector<MESH_CELL_LIST>* out, long step) const
{
    if (levels.empty() || std::isnan(minX) || std::isnan(minY) || std::isnan(maxX) ||
        std::isnan(maxY)) {
        out->clear();
        return;
    }
    long c1 = CellIndex(minX, originX, cellWidth, columns);
    long r1 = CellIndex(minY, originY, cellHeight, rows);
    long c2 = CellIndex(maxX, originX, cellWidth, columns);
    long r2 = CellIndex(maxY, originY, cellHeight, rows);
    if (c1 < columns && c2 >= 0 && r1 < rows && r2 >= 0) {
        // Clipping here keeps the reservation in CollectRect to real cells and its divisions free
        // of negative numbers.
        c1 = std::max(0L, c1);
        r1 = std::max(0L, r1);
        c2 = std::min(columns - 1, c2);
        r2 = std::min(rows - 1, r2);
        CollectRect(c1, r1, c2, r2, out, step);
    } else {
        out->clear();
    }
}

// Collects the lists of the cells along a segment, visiting each base cell once. A coarse list is
// still appended again for each base cell under it, so callers must expect repeated values.
// Segments within one column or row are walked directly; others are followed from one cell border
// to the next.
void MESH_MULTI_LEVEL_CLASS::CollectSegmentCells(double x1, double y1, double x2, double y2,
                                                 std::vector<MESH_CELL_LIST>* out) const
{
    out->clear();
    if (levels.empty() || std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return;
    const double w = cellWidth, h = cellHeight;
    const double m = std::min(0.01 * w, 0.001);
    long c1 = CellIndex(x1, originX, w, columns), r1 = CellIndex(y1, originY, h, rows);
    long c2 = CellIndex(x2, originX, w, columns), r2 = CellIndex(y2, originY, h, rows);
    if (c1 == c2) {
        if (c1 < 0 || c1 >= columns) return;
        if (r1 == r2) {
            if (r1 >= 0 && r1 < rows) AppendCellAllLevels(c1, r1, out);
            return;
        }
        for (long r = std::max(0L, std::min(r1, r2)); r <= std::min(rows - 1, std::max(r1, r2)); ++r)
            AppendCellAllLevels(c1, r, out);
        return;
    }
    if (r1 == r2) {
        if (r1 < 0 || r1 >= rows) return;
        for (long c = std::max(0L, std::min(c1, c2)); c <= std::min(columns - 1, std::max(c1, c2));
             ++c)
            AppendCellAllLevels(c, r1, out);
        return;
    }
    // Both ends lie beyond the same side of the grid, so the segment cannot enter it.
    if (std::max(c1, c2) < 0 || std::min(c1, c2) >= columns || std::max(r1, r2) < 0 ||
        std::min(r1, r2) >= rows)
        return;
    // Byte map of collected cells over the ends' range widened by 2 cells.
    const long mc1 = std::max(0L, std::min(c1, c2) - 2), mc2 = std::min(columns - 1, std::max(c1, c2) + 2);
    const long mr1 = std::max(0L, std::min(r1, r2) - 2), mr2 = std::min(rows - 1, std::max(r1, r2) + 2);
    const long mw = mc2 - mc1 + 1;
    std::vector<unsigned char> marked((size_t)mw * (mr2 - mr1 + 1), 0);
    // Neighbouring steps name the same cell twice, and the mark lets it through once. The cell
    // must lie within the map's range, which the tests before each call ensure.
    auto collect = [&](long c, long r) {
        unsigned char& mark = marked[(size_t)(c - mc1) + (size_t)(r - mr1) * mw];
        if (mark) return;
        mark = 1;
        AppendCellAllLevels(c, r, out);
    };
    // Walking along the longer axis keeps the slope within -1 to 1, so with square cells the row
    // changes by at most one per column. It also keeps the divisor from being zero, since the ends
    // lie in different cells.
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const double slope = (y2 - y1) / (x2 - x1);
        long first = std::max(mc1, CellIndex(x1 - m, originX, w, columns));
        long last = std::min(mc2, CellIndex(x2 + m, originX, w, columns));
        for (long i = first; i <= last; ++i) {
            // The row where the line meets the left border of column i. Both columns sharing that
            // border are collected. With cells of 10 from origin 0, the segment (5, 5) to (35, 20)
            // meets x = 20 at y = 12.5, which gives cells (1, 1) and (2, 1).
            long e = CellIndex((i * w + originX - x1) * slope + y1, originY, h, rows);
            if (e < mr1 || e > mr2) continue;
            if (i != mc1) collect(i - 1, e);
            collect(i, e);
            // The last column has no following step to supply its right border, so that is worked
            // out here. In the same example x = 40 gives y = 22.5 and adds cell (3, 2), which lies
            // past the segment's end.
            if (i == last) {
                long e2 = CellIndex(((i + 1) * w + originX - x1) * slope + y1, originY, h, rows);
                if (e2 >= mr1 && e2 <= mr2 && e2 != e) collect(i, e2);
            }
        }
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The same walk with the axes exchanged: i runs over rows and e is the column at each
        // row's lower border.
        const double slope = (x2 - x1) / (y2 - y1);
        long first = std::max(mr1, CellIndex(y1 - m, originY, h, rows));
        long last = std::min(mr2, CellIndex(y2 + m, originY, h, rows));
        for (long i = first; i <= last; ++i) {
            long e = CellIndex((i * h + originY - y1) * slope + x1, originX, w, columns);
            if (e < mc1 || e > mc2) continue;
            if (i != mr1) collect(e, i - 1);
            collect(e, i);
            if (i == last) {
                long e2 = CellIndex(((i + 1) * h + originY - y1) * slope + x1, originX, w, columns);
                if (e2 >= mc1 && e2 <= mc2 && e2 != e) collect(e2, i);
            }
        }
    }
}
