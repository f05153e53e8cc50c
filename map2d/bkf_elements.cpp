// Elements kept in the blocks of a store: add, delete, replace (in place through a read-write
// mapping when nothing moves or changes size), fetch, count and list; the cell entry helpers.
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>
#include "sys/s_memory.h"
#include "map2d/bkf_store.h"

namespace {
BKF_ELEMENT_REF NoRef()
{
    BKF_ELEMENT_REF r;
    r.block = r.level = r.typeId = -1;
    r.element = -1;
    return r;
}

// Valid cell numbers run from 0 to cellsX * cellsY inclusive, one more than the grid has: a 10 x
// 10 block has 101 cells. Table sizes, loops and range checks must all use this count. The cast
// keeps the product in 64 bits.
int64_t CellCount(const BKF_BLOCK_HEADER* h) { return (int64_t)h->cellsX * h->cellsY + 1; }

BKF_ELEMENT_INFO* InfoOf(const BKF_HOLDER* h, const BKF_TYPE_SLOT* s, int e)
{
    auto info = reinterpret_cast<BKF_ELEMENT_INFO*>(BKF_Resolve(h, s->info));
    return info ? info + e : nullptr;
}

BYTE* RecordOf(const BKF_HOLDER* h, const BKF_TYPE_SLOT* s, int e, int size)
{
    BYTE* records = BKF_Resolve(h, s->records);
    return records ? records + (size_t)e * size : nullptr;
}

// The extent only grows. A new block starts with an inverted extent (DBL_MAX to -DBL_MAX), so the
// first box replaces it entirely; deleting an element does not shrink it again.
void UnionExtent(BKF_BLOCK_HEADER* h, double xmin, double ymin, double xmax, double ymax)
{
    if (xmin < h->xmin)
        h->xmin = xmin;
    if (ymin < h->ymin)
        h->ymin = ymin;
    if (xmax > h->xmax)
        h->xmax = xmax;
    if (ymax > h->ymax)
        h->ymax = ymax;
}

// The last freed number of a free list (the list shrinks by one).
int32_t PopFree(int32_t* count, int64_t list)
{
    // The caller must have checked that the count is not 0. The list is taken as a memory address
    // without BKF_Resolve, so this works on loaded blocks and not on mapped ones. With a count of
    // 3 it returns list[2] and leaves 2.
    --*count;
    return reinterpret_cast<int32_t*>(list)[*count];
}

void Append32(int64_t* array, int32_t* count, int32_t value)
{
    // Growing may move the array, so the new address is stored back before the value is written.
    void* block = BKF_GrowArray(reinterpret_cast<void*>(*array), *count, 4);
    *array = (int64_t)block;
    static_cast<int32_t*>(block)[(*count)++] = value;
}

int FirstBlockAt(BKF_STORE* s, int column, int row)
{
    for (INT_PTR i = 0; i < s->blocks.GetSize(); ++i) {
        BKF_BLOCK* b = s->blocks[i];
        if (BKF_BlockInUse(b) && b->column == column && b->row == row)
            return (int)i;
    }
    return -1;
}

int FirstFreeBlock(BKF_STORE* s)
{
    for (INT_PTR i = 0; i < s->blocks.GetSize(); ++i)
        if (!BKF_BlockInUse(s->blocks[i]))
            return (int)i;
    return -1;
}

bool BlockCoordinateOk(int column, int row)
{
    return column >= 0 && column <= BKF_MAX_BLOCK_COORD && row >= 0 && row <= BKF_MAX_BLOCK_COORD;
}
}  // namespace

// Makes room for one item more than the n in use. The capacity is not stored anywhere but asked
// from GlobalSize, so the block must be the start of a global heap allocation. An array that is
// full at n = 3000 grows to 3000 + 1000 + 1000 = 5000 items, which keeps reallocations rare; a
// null block with n = 0 gets 1000.
void* BKF_GrowArray(void* block, int64_t n, int itemSize)
{
    if (block && GlobalSize(block) >= (SIZE_T)((n + 1) * itemSize))
        return block;
    int64_t items = n + n / 3 + 1000;
    return block ? MEM_Realloc(block, items * itemSize) : MEM_Alloc(items * itemSize);
}

ELEM_GRID BKF_BlockGrid(const BKF_HOLDER* h)
{
    const BKF_BLOCK_HEADER* hd = BKF_Header(h);
    ELEM_GRID g = {hd->originX, hd->originY, hd->cellWidth, hd->cellHeight, hd->cellsX, hd->cellsY};
    return g;
}

BKF_CELL* BKF_LevelCells(const BKF_HOLDER* h, int level)
{
    const BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (!hd || level < 0 || level >= hd->levelCount)
        return nullptr;
    auto tables = reinterpret_cast<int64_t*>(BKF_Resolve(h, hd->levelTables));
    if (!tables)
        return nullptr;
    int64_t ref;
    // Copied as bytes, so that the read does not depend on the table being aligned to 8 bytes.
    memcpy(&ref, &tables[level], 8);
    return reinterpret_cast<BKF_CELL*>(BKF_Resolve(h, ref));
}

BKF_TYPE_SLOT* BKF_TypeSlot(const BKF_HOLDER* h, int t)
{
    const BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (!hd || t < 0 || t >= hd->typeSlotCount)
        return nullptr;
    auto slots = reinterpret_cast<BKF_TYPE_SLOT*>(BKF_Resolve(h, hd->typeSlots));
    return slots ? slots + t : nullptr;
}

int BKF_BlockCoordinate(double v, double size)
{
    double q = (v + BKF_ORIGIN_SHIFT) / size;
    // Converting a NaN or a value beyond the int range would be undefined, so these give
    // INT32_MIN, which BlockCoordinateOk rejects as negative. A size of 0 ends here too.
    if (!std::isfinite(q) || q > 2e9 || q < -2e9)
        return INT32_MIN;
    // floor and not a plain cast: a quotient of -0.3 must become -1, which is off the grid,
    // whereas truncation would put it in block 0.
    return (int)std::floor(q);
}

// ---- cell entry helpers ----

int ELEM_AddCellEntry(BKF_CELL* cell, const BKF_CELL_ENTRY* entry)
{
    int position;
    // Freed positions are filled first and the other entries stay where they are, because each
    // element's info record holds the position of its entry. entryCount therefore includes freed
    // positions, and the entries in use are entryCount - freeCount.
    if (cell->freeCount != 0) {
        position = PopFree(&cell->freeCount, cell->freePositions);
    } else {
        position = cell->entryCount;
        cell->entries = (int64_t)BKF_GrowArray(reinterpret_cast<void*>(cell->entries), cell->entryCount, 8);
        ++cell->entryCount;
    }
    reinterpret_cast<BKF_CELL_ENTRY*>(cell->entries)[position] = *entry;
    return position;
}

int ELEM_CountBlockEntries(const BKF_HOLDER* h, int level, int t)
{
    const BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (!hd || hd->levelCount == 0)
        return 0;
    // Without a level the type slots are enough: a slot with 120 records of which 20 are freed
    // counts 100. With a level the cells must be walked, and for a single type the entries
    // themselves, since a cell keeps no count per type.
    if (level < 0) {
        int n = 0;
        for (int k = 0; k < hd->typeSlotCount; ++k)
            if (t < 0 || k == t) {
                const BKF_TYPE_SLOT* s = BKF_TypeSlot(h, k);
                n += s->recordCount - s->freeCount;
            }
        return n;
    }
    const BKF_CELL* cells = BKF_LevelCells(h, level);
    if (!cells)
        return 0;
    int n = 0;
    for (int64_t c = 0; c < CellCount(hd); ++c) {
        if (t < 0) {
            n += cells[c].entryCount - cells[c].freeCount;
            continue;
        }
        auto entries = reinterpret_cast<const BKF_CELL_ENTRY*>(BKF_Resolve(h, cells[c].entries));
        for (int k = 0; entries && k < cells[c].entryCount; ++k)
            if ((entries[k].flags & 1) && entries[k].typeId == t)
                ++n;
    }
    return n;
}

// ---- blocks ----

BKF_MAPPING* BKF_NewBlockData(BKF_STORE* s, int c, int r)
{
    auto* h = static_cast<BKF_BLOCK_HEADER*>(MEM_Alloc(sizeof(BKF_BLOCK_HEADER)));
    memset(h, 0, sizeof *h);
    h->xmin = h->ymin = DBL_MAX;
    h->xmax = h->ymax = -DBL_MAX;
    // The inverse of BKF_BlockCoordinate: with cells 10 wide, 100 per block and column 3, the
    // origin is 3000 - BKF_ORIGIN_SHIFT, which maps back to column 3.
    h->originX = s->cellWidth * s->cellsPerBlockX * c - BKF_ORIGIN_SHIFT;
    h->originY = s->cellHeight * s->cellsPerBlockY * r - BKF_ORIGIN_SHIFT;
    h->cellWidth = s->cellWidth;
    h->cellHeight = s->cellHeight;
    h->cellsX = s->cellsPerBlockX;
    h->cellsY = s->cellsPerBlockY;
    h->levelCount = 1;
    auto* tables = static_cast<int64_t*>(MEM_Alloc(8));
    tables[0] = 0;
    h->levelTables = (int64_t)tables;
    auto* m = static_cast<BKF_MAPPING*>(MEM_Alloc(sizeof(BKF_MAPPING)));
    memset(m, 0, sizeof *m);
    m->holder.data = reinterpret_cast<BYTE*>(h);
    return m;
}

// Extends the level table up to level l but allocates cells for l alone. Going from levelCount 1
// to l = 3 sets tables[1] and tables[2] to 0 and gives tables[3] a zeroed cell table. A level
// below levelCount returns at once even if it has no cells yet; BKF_AddToBlock makes them when
// needed.
void BKF_EnsureLevel(int l, BKF_HOLDER* h)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (l < 0 || l < hd->levelCount)
        return;
    auto* tables = static_cast<int64_t*>(MEM_Realloc(reinterpret_cast<void*>(hd->levelTables), 8ull * (l + 1)));
    for (int k = hd->levelCount; k <= l; ++k)
        tables[k] = 0;
    size_t bytes = (size_t)CellCount(hd) * sizeof(BKF_CELL);
    void* table = MEM_Alloc(bytes);
    memset(table, 0, bytes);
    tables[l] = (int64_t)table;
    hd->levelTables = (int64_t)tables;
    hd->levelCount = (int16_t)(l + 1);
}

// Returns the holder of the block at column c, row r, in memory and ready to be changed, with
// level l present. A block in use is preferred, then a free place in the list, then a new one up
// to BKF_MAX_BLOCKS. On failure the result is null and blockNumber is -1.
BKF_HOLDER* BKF_GetOrCreateBlock(BKF_STORE* s, int l, int c, int r, int* blockNumber)
{
    *blockNumber = -1;
    if (!BlockCoordinateOk(c, r) || l < 0 || l > 32767)
        return nullptr;
    int found = FirstBlockAt(s, c, r);
    if (found >= 0) {
        BKF_BLOCK* b = s->blocks[found];
        BKF_LoadBlocks(s, found);
        if (b->mapping && b->mapping->holder.data && !b->mapping->holder.base) {
            // BKF_HELD makes BKF_ReplaceElement work on the copy in memory instead of writing
            // through a mapping of the file.
            b->useCount = BKF_HELD;
            BKF_EnsureLevel(l, &b->mapping->holder);
            *blockNumber = found;
            return &b->mapping->holder;
        }
        // A block whose file cannot be read is not replaced by a new one of the same name:
        // flushing that would overwrite the file.
        return nullptr;
    }
    int n = -1;
    for (INT_PTR i = 0; i < s->blocks.GetSize(); ++i)
        if (!BKF_BlockInUse(s->blocks[i])) {
            n = (int)i;
            break;
        }
    if (n < 0) {
        if (s->blocks.GetSize() >= BKF_MAX_BLOCKS)
            return nullptr;
        n = (int)s->blocks.Add(BKF_ConstructBlock());
    }
    BKF_BLOCK* b = s->blocks[n];
    // A reused place may still own the mapping of its former block, which must go before the place
    // gets its new name and coordinates.
    BKF_ReleaseMapping(b);
    b->fileName = BKF_BlockFileName(c, r);
    b->column = c;
    b->row = r;
    b->useCount = BKF_HELD;
    b->mapping = BKF_NewBlockData(s, c, r);
    // The block's extent mirrors the first bytes of the header, so the extent fields must stay at
    // the start of BKF_BLOCK_HEADER. Whoever changes the header's extent has to repeat this copy,
    // as BKF_AddElement and BKF_ReplaceElement do.
    memcpy(b->extent, b->mapping->holder.data, sizeof b->extent);
    BKF_EnsureLevel(l, &b->mapping->holder);
    *blockNumber = n;
    return &b->mapping->holder;
}

// Stores a record, its info and a cell entry in a block and returns the record number, or -1 for a
// type outside 0 to 255, the range of the entry's one-byte typeId. References are used as
// addresses, so the block must be loaded in memory and not mapped.
int BKF_AddToBlock(BKF_HOLDER* h, int l, ELEM_RECORD_CLASS* o, double xmin, double ymin, double xmax, double ymax)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    int t = o->typeId;
    if (t < 0 || t > 255)
        return -1;
    BKF_EnsureLevel(l, h);
    if (t >= hd->typeSlotCount) {
        auto* slots = static_cast<BKF_TYPE_SLOT*>(
            MEM_Realloc(reinterpret_cast<void*>(hd->typeSlots), sizeof(BKF_TYPE_SLOT) * (t + 1)));
        // The added slots must be zeroed: their counts start at 0, and their null arrays make
        // BKF_GrowArray allocate on the first record.
        memset(slots + hd->typeSlotCount, 0, sizeof(BKF_TYPE_SLOT) * (t + 1 - hd->typeSlotCount));
        hd->typeSlots = (int64_t)slots;
        hd->typeSlotCount = t + 1;
    }
    BKF_TYPE_SLOT* s = reinterpret_cast<BKF_TYPE_SLOT*>(hd->typeSlots) + t;
    int e;
    // A freed number already has room in both arrays. Otherwise records and info grow together,
    // since one number indexes both.
    if (s->freeCount != 0) {
        e = PopFree(&s->freeCount, s->freeList);
    } else {
        e = s->recordCount;
        s->records = (int64_t)BKF_GrowArray(reinterpret_cast<void*>(s->records), s->recordCount, o->recordSize);
        s->info = (int64_t)BKF_GrowArray(reinterpret_cast<void*>(s->info), s->recordCount, sizeof(BKF_ELEMENT_INFO));
        ++s->recordCount;
    }
    BKF_ELEMENT_INFO* info = reinterpret_cast<BKF_ELEMENT_INFO*>(s->info) + e;
    memset(info, 0, sizeof *info);
    o->CopyOut(reinterpret_cast<BYTE*>(s->records) + (size_t)e * o->recordSize);
    info->kind = o->kind;
    UnionExtent(hd, xmin, ymin, xmax, ymax);
    ELEM_GRID g = BKF_BlockGrid(h);
    int cell = o->CellOfBox(&g, xmin, ymin, xmax, ymax);
    BKF_CELL_ENTRY entry;
    entry.flags = 1;
    entry.typeId = (BYTE)t;
    entry.element = e;
    int16_t mask = 0;
    o->TestOwnCell(&g, cell, &mask);
    entry.mask = mask;
    BKF_CELL* cells = BKF_LevelCells(h, l);
    // Happens for a level that BKF_EnsureLevel skipped over while adding a higher one: it is below
    // levelCount but its table reference is still 0.
    if (!cells) {
        size_t bytes = (size_t)CellCount(hd) * sizeof(BKF_CELL);
        cells = static_cast<BKF_CELL*>(MEM_Alloc(bytes));
        memset(cells, 0, bytes);
        reinterpret_cast<int64_t*>(hd->levelTables)[l] = (int64_t)cells;
    }
    int position = ELEM_AddCellEntry(&cells[cell], &entry);
    // The info record points to the cell entry and the entry names the type and number.
    // BKF_FindElementEntry relies on both directions agreeing.
    info->level = l;
    info->cell = cell;
    info->position = position;
    return e;
}

// Adds the element to the block at column c, row r, creating that block if necessary. The
// reference is returned and also stored in out unless that is null; all its numbers are -1 when
// nothing was added.
BKF_ELEMENT_REF BKF_AddElement(BKF_STORE* s, BKF_ELEMENT_REF* out, int l, ELEM_RECORD_CLASS* o, int c, int r,
                               double xmin, double ymin, double xmax, double ymax)
{
    BKF_ELEMENT_REF ref = NoRef();
    int n;
    BKF_HOLDER* h = BKF_GetOrCreateBlock(s, l, c, r, &n);
    if (h) {
        int e = BKF_AddToBlock(h, l, o, xmin, ymin, xmax, ymax);
        if (e >= 0) {
            memcpy(s->blocks[n]->extent, h->data, sizeof s->blocks[n]->extent);
            ref.block = (int16_t)n;
            ref.level = (int16_t)l;
            ref.typeId = o->typeId;
            ref.element = e;
        }
    }
    if (out)
        *out = ref;
    return ref;
}

// Follows an element's info record to its cell entry and returns 1 only if that entry is in use
// and names the same type and number. Each index is checked against its range on the way. For a
// deleted element the result is 0, and the three outputs stay -1.
int BKF_FindElementEntry(const BKF_HOLDER* h, int t, int e, int* level, int* cell, int* position)
{
    *level = *cell = *position = -1;
    const BKF_BLOCK_HEADER* hd = BKF_Header(h);
    const BKF_TYPE_SLOT* s = BKF_TypeSlot(h, t);
    if (!s || e < 0 || e >= s->recordCount)
        return 0;
    const BKF_ELEMENT_INFO* info = InfoOf(h, s, e);
    if (!info)
        return 0;
    BKF_ELEMENT_INFO in;
    memcpy(&in, info, sizeof in);
    const BKF_CELL* cells = BKF_LevelCells(h, in.level);
    if (!cells || in.cell < 0 || in.cell >= CellCount(hd))
        return 0;
    const BKF_CELL& c = cells[in.cell];
    if (in.position < 0 || in.position >= c.entryCount)
        return 0;
    auto entries = reinterpret_cast<const BKF_CELL_ENTRY*>(BKF_Resolve(h, c.entries));
    if (!entries)
        return 0;
    const BKF_CELL_ENTRY& en = entries[in.position];
    if (!(en.flags & 1) || en.typeId != t || en.element != e)
        return 0;
    *level = in.level;
    *cell = in.cell;
    *position = in.position;
    return 1;
}

void BKF_DeleteElementInBlock(BKF_STORE* s, BKF_HOLDER* h, int block, int t, int e)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    // Blocks with a base are refused, because the free lists below are grown as memory arrays.
    if (!hd || h->base || t < 0 || t >= hd->typeSlotCount || !ELEM_LookupType(t))
        return;
    ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
    BKF_TYPE_SLOT* slot = BKF_TypeSlot(h, t);
    int level, cell, position;
    if (e >= 0 && e < slot->recordCount && BKF_FindElementEntry(h, t, e, &level, &cell, &position)) {
        type->ClearRecord(RecordOf(h, slot, e, type->recordSize));
        // Nothing is moved on deletion; number and position go to free lists for reuse. Deleting
        // element 7 at position 2 of its cell appends 7 to the type's list and 2 to the cell's, so
        // the next element of that type in this block becomes number 7 again.
        Append32(&slot->freeList, &slot->freeCount, e);
        BKF_CELL* c = BKF_LevelCells(h, level) + cell;
        // Clears the two lowest flag bits. The entry stays in the array, and searches pass over it
        // because bit 0 is off.
        reinterpret_cast<BKF_CELL_ENTRY*>(c->entries)[position].flags &= (BYTE)~3;
        InfoOf(h, slot, e)->kind = 0;
        Append32(&c->freePositions, &c->freeCount, position);
    }
    if (block >= 0 && block < s->blocks.GetSize())
        s->blocks[block]->useCount = BKF_HELD;
}

void BKF_DeleteElement(BKF_STORE* s, int block, int t, int e)
{
    if (block < 0 || block >= s->blocks.GetSize())
        return;
    BKF_MAPPING* m = BKF_LoadBlocks(s, block);
    BKF_BLOCK* b = s->blocks[block];
    // The work goes ahead only on the block's own mapping, the one that later calls will find
    // through the block list.
    if (!m || b->mapping != m)
        return;
    BKF_DeleteElementInBlock(s, &m->holder, block, t, e);
    BKF_UnmapBlocks(s, block);
}

// Returns 0 on success and 1 on failure, the reverse of BKF_FindElementEntry. The kind comes from
// the info record, as BKF_AddToBlock stores it there beside the record.
int BKF_GetElement(const BKF_HOLDER* h, int e, ELEM_RECORD_CLASS* o)
{
    o->ResetExtra();
    int t = o->typeId;
    const BKF_TYPE_SLOT* s = BKF_TypeSlot(h, t);
    // A type the block never held has no slot to read.
    if (!s || e < 0 || e >= s->recordCount)
        return 1;
    int level, cell, position;
    if (!BKF_FindElementEntry(h, t, e, &level, &cell, &position))
        return 1;
    BYTE* stored = RecordOf(h, s, e, o->recordSize);
    if (!stored)
        return 1;
    o->CopyInStored(h, stored);
    o->kind = InfoOf(h, s, e)->kind;
    return 0;
}

// Gives element e of block b the contents of o. If it stays in its block and cell, it is rewritten
// where it is; otherwise it is deleted and added anew at its old level. The caller must go on with
// the returned reference, whose numbers are -1 if the element was not replaced.
BKF_ELEMENT_REF BKF_ReplaceElement(BKF_STORE* s, BKF_ELEMENT_REF* out, int b, int e, ELEM_RECORD_CLASS* o)
{
    BKF_ELEMENT_REF ref = NoRef();
    if (out)
        *out = ref;
    int t = o->typeId;
    if (!ELEM_LookupType(t))
        return ref;
    double cx, cy, box[4];
    o->GetOwnExtent(&cx, &cy, &box[0], &box[1], &box[2], &box[3]);
    int column = BKF_BlockCoordinate(cx, s->cellsPerBlockX * s->cellWidth);
    int row = BKF_BlockCoordinate(cy, s->cellsPerBlockY * s->cellHeight);
    // An element that would move outside the block grid is left where it is.
    if (!BlockCoordinateOk(column, row))
        return ref;
    BKF_MAPPING* m = BKF_MapBlock(s, 1, b);
    if (!m)
        return ref;
    BKF_BLOCK* block = s->blocks[b];
    BKF_HOLDER* h = &m->holder;
    int target = FirstBlockAt(s, column, row);
    int oldLevel = -1, oldCell = -1, position = -1;
    BKF_TYPE_SLOT* slot = BKF_TypeSlot(h, t);
    bool found = slot && BKF_FindElementEntry(h, t, e, &oldLevel, &oldCell, &position);
    // If no valid entry was found, the level still comes from the info record, so that the element
    // can be added again at that level.
    if (slot && e >= 0 && e < slot->recordCount && oldLevel < 0)
        oldLevel = InfoOf(h, slot, e)->level;
    ELEM_GRID g = BKF_BlockGrid(h);
    if (target == b && found && o->CellOfBox(&g, box[0], box[1], box[2], box[3]) == oldCell) {
        ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
        BYTE* stored = RecordOf(h, slot, e, type->recordSize);
        const int fields = type->pointerCount;
        std::vector<int32_t> oldSizes(fields + 1), newSizes(fields + 1);
        std::vector<BYTE> scratch(type->recordSize);
        type->CopyStored(h, stored, scratch.data());
        type->GetPointerSizes(scratch.data(), oldSizes.data());
        o->GetPointerSizes(o->GetRecord(), newSizes.data());
        // The data behind the pointer fields can be overwritten in the mapped file only if each
        // field keeps its size, since its place there is fixed.
        bool sameSizes = oldSizes == newSizes;
        if (block->useCount != BKF_HELD && sameSizes && m->file && m->readWrite) {
            // Overwritten in place in the mapped file.
            std::vector<int64_t> saved(fields);
            for (int f = 0; f < fields; ++f)
                memcpy(&saved[f], stored + type->offsets[f], 8);
            // CopyBytes also overwrites the pointer fields with those of o, which mean nothing in
            // the file. The references saved above are therefore used to find the data and are
            // then put back.
            type->CopyBytes(stored, o->GetRecord());
            for (int f = 0; f < fields; ++f) {
                if (newSizes[f] > 0)
                    memcpy(BKF_Resolve(h, saved[f]), o->Field(o->GetRecord(), f), newSizes[f]);
                memcpy(stored + type->offsets[f], &saved[f], 8);
            }
        } else {
            if (block->useCount != BKF_HELD) {
                // The change needs memory that can grow, so the mapping is exchanged for a loaded
                // copy. h, slot and stored pointed into the old mapping and must all be fetched
                // again; the grid g is a copy and stays valid.
                BKF_UnmapBlocks(s, b);
                m = BKF_LoadBlocks(s, b);
                if (!m || block->mapping != m)
                    return ref;
                block->useCount = BKF_HELD;
                h = &m->holder;
                slot = BKF_TypeSlot(h, t);
                stored = RecordOf(h, slot, e, type->recordSize);
            }
            // The old data blocks are remembered before the record is overwritten. Otherwise their
            // addresses would be lost, and they could be neither reused nor freed.
            std::vector<BYTE*> kept(fields);
            for (int f = 0; f < fields; ++f)
                kept[f] = type->Field(stored, f);
            type->CopyBytes(stored, o->GetRecord());
            for (int f = 0; f < fields; ++f) {
                if (newSizes[f] > 0) {
                    BYTE* block = static_cast<BYTE*>(MEM_Reserve(kept[f], newSizes[f]));
                    memcpy(block, o->Field(o->GetRecord(), f), newSizes[f]);
                    // Set again in any case: the block may have moved, and CopyBytes left the
                    // address of o's own data in the field.
                    type->SetField(stored, f, block);
                } else {
                    MEM_Free(kept[f]);
                    type->SetField(stored, f, nullptr);
                }
            }
        }
        BKF_BLOCK_HEADER* hd = BKF_Header(h);
        UnionExtent(hd, box[0], box[1], box[2], box[3]);
        memcpy(block->extent, hd, sizeof block->extent);
        BKF_CELL* cells = BKF_LevelCells(h, oldLevel);
        auto entries = reinterpret_cast<BKF_CELL_ENTRY*>(BKF_Resolve(h, cells[oldCell].entries));
        // The cell is the same, but the shape within it may have changed, so the entry's mask is
        // computed afresh. This has to happen before the unmapping below, as entries and info lie
        // in the block.
        int16_t mask = 0;
        o->TestOwnCell(&g, oldCell, &mask);
        entries[position].mask = mask;
        entries[position].flags |= 1;
        InfoOf(h, slot, e)->kind = o->kind;
        ref.block = (int16_t)b;
        ref.level = (int16_t)oldLevel;
        ref.typeId = (int16_t)t;
        ref.element = e;
        BKF_UnmapBlocks(s, b);
        if (out)
            *out = ref;
        return ref;
    }
    // From here on only plain values are needed (oldLevel, column, row, box), so the block can be
    // let go; the calls below get hold of it themselves.
    BKF_UnmapBlocks(s, b);
    // The element is taken out only when it can be added again.
    if (oldLevel < 0 || (target < 0 && s->blocks.GetSize() >= BKF_MAX_BLOCKS && FirstFreeBlock(s) < 0))
        return ref;
    BKF_DeleteElement(s, b, t, e);
    // If the block stays the same, the number just freed is the last on the type's free list, so
    // the element gets it back. In another block it gets whatever number is free there.
    ref = BKF_AddElement(s, nullptr, oldLevel, o, column, row, box[0], box[1], box[2], box[3]);
    if (out)
        *out = ref;
    return ref;
}

// A negative block, level or type stands for all of them. Blocks that are not in use or cannot be
// mapped add nothing to the sum.
int BKF_CountElements(BKF_STORE* s, int block, int level, int t)
{
    if (block >= s->blocks.GetSize())
        return 0;
    int first = block < 0 ? 0 : block, last = block < 0 ? (int)s->blocks.GetSize() - 1 : block;
    int n = 0;
    for (int i = first; i <= last; ++i) {
        if (!BKF_BlockInUse(s->blocks[i]))
            continue;
        BKF_MAPPING* m = BKF_MapBlock(s, 0, i);
        if (!m)
            continue;
        n += ELEM_CountBlockEntries(&m->holder, level, t);
        BKF_UnmapBlocks(s, i);
    }
    return n;
}

int BKF_CountAllElements(BKF_STORE* s, int level, int t) { return BKF_CountElements(s, -1, level, t); }

void BKF_ListElements(BKF_STORE* s, int block, int level, int t, CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&>* list)
{
    list->RemoveAll();
    if (block >= s->blocks.GetSize())
        return;
    int n = BKF_CountElements(s, block, level, t);
    // The count is a first size for the list. It is enlarged in steps of 1000 if more turn up and
    // cut to the number found at the end.
    list->SetSize(n);
    int found = 0;
    int first = block < 0 ? 0 : block, last = block < 0 ? (int)s->blocks.GetSize() - 1 : block;
    int l0 = level < 0 ? 0 : level, l1 = level < 0 ? s->levelCount - 1 : level;
    // Blocks may hold levels the store does not list: they are listed too.
    if (level < 0)
        for (int i = first; i <= last; ++i) {
            BKF_BLOCK* b = s->blocks[i];
            if (b->mapping && b->mapping->holder.data)
                l1 = std::max(l1, BKF_Header(&b->mapping->holder)->levelCount - 1);
        }
    // The references come out ordered by level, then block, cell and position. l1 may rise during
    // the loop: if the store lists 2 levels and a block mapped at level 0 has 4, l1 goes from 1 to
    // 3 and the loop continues to level 3.
    for (int l = l0; l <= l1; ++l)
        for (int i = first; i <= last; ++i) {
            if (!BKF_BlockInUse(s->blocks[i]))
                continue;
            BKF_MAPPING* m = BKF_MapBlock(s, 0, i);
            if (!m)
                continue;
            const BKF_HOLDER* h = &m->holder;
            const BKF_CELL* cells = BKF_LevelCells(h, l);
            if (level < 0)
                l1 = std::max(l1, BKF_Header(h)->levelCount - 1);
            for (int64_t c = 0; cells && c < CellCount(BKF_Header(h)); ++c) {
                auto entries = reinterpret_cast<const BKF_CELL_ENTRY*>(BKF_Resolve(h, cells[c].entries));
                for (int k = 0; entries && k < cells[c].entryCount; ++k) {
                    const BKF_CELL_ENTRY& en = entries[k];
                    // Bit 0 must be set and bit 1 clear. ELEM_CountBlockEntries does not look at
                    // bit 1, so fewer references may be found than were counted.
                    if ((en.flags & 3) != 1 || (t >= 0 && en.typeId != t))
                        continue;
                    if (found >= list->GetSize())
                        list->SetSize(list->GetSize() + 1000);
                    BKF_ELEMENT_REF r;
                    r.block = (int16_t)i;
                    r.level = (int16_t)l;
                    r.typeId = en.typeId;
                    r.element = en.element;
                    (*list)[found++] = r;
                }
            }
            BKF_UnmapBlocks(s, i);
        }
    list->SetSize(found);
}
