// Grids of square cells over an X, Y range that find points and triangles by their cells.
//
// MESH_PART_TABLE_CLASS keeps for each cell a list of 32-bit indices. All lists live in one
// index pool (a list is a start, a count and a capacity in it), so a grid costs 4 bytes per
// index, 4 per cell and 12 per non-empty cell. The two-pass fill (ClearCounts, count per cell,
// CreateCountedLists, AddIndex) gives every list its final room at once.
//
// Queries hand out MESH_CELL_LIST views into the pool; they stay valid until the next add,
// resize or trim of the table.
#pragma once
#include <cstdint>
#include <vector>
#include "survey3d/geo_types.h"

struct MESH_CELL_LIST {
    const long* data;
    long count;
};

class MESH_PART_TABLE_CLASS {
public:
    MESH_PART_TABLE_CLASS();
    ~MESH_PART_TABLE_CLASS();

    // Sets the size; every cell loses its list, the counts are emptied and the total is 0.
    void SetGridSize(long columns, long rows);
    // Appends value to the cell's list (created on first use). A cell number outside the grid
    // is ignored and answers -1; otherwise the answer is the cell's slot.
    long AddIndex(long value, long cell);
    // AddIndex into every cell of the rectangle (row-major); the part outside the grid is cut.
    void AddIndexToRect(long value, long column1, long row1, long column2, long row2);
    // Appends the cell's list when it has entries and answers its slot; otherwise -1.
    long GetCellList(long column, long row, std::vector<MESH_CELL_LIST>* out) const;
    // The lists of a rectangle, one per d x d block for step d > 1 (see the .cpp).
    void GetCellListsInRect(long column1, long row1, long column2, long row2,
                            std::vector<MESH_CELL_LIST>* out, long step) const;
    // Two-pass fill: the caller counts into Counts() after ClearCounts.
    void ClearCounts();
    void CreateCountedLists();
    // Drops the counts and trims slots, lists and the pool to their sizes.
    void FreeExtraLists();

    long Columns() const { return columns_; }
    long Rows() const { return rows_; }
    long CellCount() const { return cellCount_; }
    int64_t Total() const { return total_; }
    long Slot(long cell) const { return slots_[cell]; }
    long ListCount() const { return (long)lists_.size(); }
    std::vector<long>& Counts() { return counts_; }
    // Bytes held by the slots, the list records, the pool and the counts.
    size_t MemoryBytes() const;

private:
    struct LIST {
        uint32_t start;
        int32_t count;
        int32_t capacity;
    };
    MESH_CELL_LIST View(long slot) const;
    void Append(LIST& list, long value);

    long columns_;
    long rows_;
    long cellCount_;
    std::vector<long> slots_;  // per cell the number of its list, or -1
    std::vector<LIST> lists_;  // in order of creation
    std::vector<long> counts_;
    std::vector<long> pool_;
    int64_t total_;
};

// Bounded form: the table with its origin and cell size (the fine cell grid of the points).
class MESH_PART_BOUNDED_CLASS : public MESH_PART_TABLE_CLASS {
public:
    MESH_PART_BOUNDED_CLASS();
    // columns = int((maxX - minX) / size) + 1, rows likewise. 0, or 1 (and an empty 0 x 0 grid)
    // for a size that is not positive, a NaN bound or more cells than 32-bit numbers hold.
    int SetBounds(double minX, double minY, double maxX, double maxY, double size);
    // rounding 1 widens and rounds the bounds as the multi-level grid's Setup does.
    int SetPaddedBounds(double minX, double minY, double maxX, double maxY, double size,
                        int rounding);
    // The cell of a point (truncation toward zero); 0 inside the grid, 1 outside.
    int GetCellOfPoint(double x, double y, long* column, long* row) const;

    double originX, originY, endX, endY, cellWidth, cellHeight;
    long columns, rows;
};

// Up to four tables with cell factors 1, 4, 16 and 64: an item spanning many fine cells is
// registered once in a coarse cell.
class MESH_MULTI_LEVEL_CLASS {
public:
    MESH_MULTI_LEVEL_CLASS();
    ~MESH_MULTI_LEVEL_CLASS();

    // Pads and rounds the bounds, then SetLevels. 1 (no levels) for a size that is not
    // positive, a NaN bound or a grid too large for 32-bit cell numbers.
    int Setup(double minX, double minY, double maxX, double maxY, double size);
    void SetLevels(long columns, long rows);
    void AddRect(long value, long column1, long row1, long column2, long row2);
    void AddTriangle(long triangle, long p0, long p1, long p2, const DXYZ* points);
    void CollectRect(long column1, long row1, long column2, long row2,
                     std::vector<MESH_CELL_LIST>* out, long step) const;
    void AppendCellAllLevels(long column, long row, std::vector<MESH_CELL_LIST>* out) const;
    void CollectCellAllLevels(long column, long row, std::vector<MESH_CELL_LIST>* out) const;
    void CollectBox(double minX, double minY, double maxX, double maxY,
                    std::vector<MESH_CELL_LIST>* out, long step) const;
    void CollectSegmentCells(double x1, double y1, double x2, double y2,
                             std::vector<MESH_CELL_LIST>* out) const;

    int LevelCount() const { return (int)levels.size(); }

    std::vector<MESH_PART_TABLE_CLASS> levels;
    std::vector<long> factors;
    int levelsInUse;
    double originX, originY, endX, endY, cellWidth, cellHeight;
    long columns, rows;
};
