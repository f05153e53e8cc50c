// The BKF paged store: the vector elements of one map layer kept in block files
// "%4.4d%4.4d.bkf" (block column, block row) under an index file "\BKF_DATA.INF". A block is
// used in place from a read-only or read-write mapping of its file (every reference inside a
// block file is a byte offset from the block start), or loaded into memory as a working copy
// (references are addresses) for editing, and written back whole when the layer is flushed.
//
// Safety of the user's data: a flush writes every changed block file and then the index under
// new names first ("<name>.new", each through a temporary file); the new index standing whole is
// the commit, after which the new block files replace the old ones and the new index the old
// index, last. A failed write deletes every new file of the flush, so the folder keeps the old
// set; reading the index first finishes a committed flush or undoes one that stopped before its
// commit, so the files read are never a mix of two flushes. A
// block or index file is checked whole before any of it is used: a truncated, damaged or
// hostile file is refused with a message and never read or written outside its bounds.
#pragma once
#include <windows.h>
#include <cstdint>
#include "map2d/elem_record.h"
#include "mfc/afx.h"

const uint32_t BKF_HELD = 0xFFFFFFFFu;   // use count of a block held in memory for editing
const short BKF_INDEX_VERSION = 110;
const double BKF_ORIGIN_SHIFT = 300000.0;
const int BKF_HEADER_SIZE = 94;
const int BKF_MAX_BLOCKS = 32767;         // block numbers are 16-bit
const int BKF_MAX_BLOCK_COORD = 9999;     // four digits of the block file name

#pragma pack(push, 1)
struct BKF_BLOCK_HEADER {
    double xmin, ymin, xmax, ymax;
    double originX, originY;
    double cellWidth, cellHeight;
    int32_t cellsX, cellsY;
    int16_t levelCount;
    int64_t levelTables;   // ref to levelCount refs
    int32_t typeSlotCount;
    int64_t typeSlots;     // ref to typeSlotCount BKF_TYPE_SLOT
};
struct BKF_CELL {
    int32_t entryCount;
    int64_t entries;       // ref to BKF_CELL_ENTRY
    int32_t freeCount;
    int64_t freePositions; // ref to int32
};
struct BKF_CELL_ENTRY {
    BYTE flags;            // bit 0 live, bit 1 left out of listings
    BYTE typeId;
    int32_t element;
    int16_t mask;
};
struct BKF_TYPE_SLOT {
    int32_t recordCount;
    int64_t records;
    int64_t info;          // ref to BKF_ELEMENT_INFO
    int32_t freeCount;
    int64_t freeList;      // ref to int32
};
struct BKF_ELEMENT_INFO {
    BYTE kind;
    int32_t level;
    int32_t cell;
    int32_t position;
};
struct BKF_MAPPING {
    HANDLE file;           // null for a loaded block
    HANDLE mapping;        // null for a loaded block
    BKF_HOLDER holder;     // base (view, or null) and data (block data)
    uint32_t fileSize;
    BYTE readWrite;
};
struct BKF_ELEMENT_REF {
    int16_t block;
    int16_t level;
    int16_t typeId;
    int32_t element;
};
#pragma pack(pop)

static_assert(sizeof(BKF_BLOCK_HEADER) == 94 && offsetof(BKF_BLOCK_HEADER, originX) == 32 &&
                  offsetof(BKF_BLOCK_HEADER, cellsX) == 64 && offsetof(BKF_BLOCK_HEADER, levelCount) == 72 &&
                  offsetof(BKF_BLOCK_HEADER, levelTables) == 74 && offsetof(BKF_BLOCK_HEADER, typeSlotCount) == 82 &&
                  offsetof(BKF_BLOCK_HEADER, typeSlots) == 86,
              "block header");
static_assert(sizeof(BKF_CELL) == 24 && offsetof(BKF_CELL, freeCount) == 12, "cell");
static_assert(sizeof(BKF_CELL_ENTRY) == 8 && offsetof(BKF_CELL_ENTRY, mask) == 6, "cell entry");
static_assert(sizeof(BKF_TYPE_SLOT) == 32 && offsetof(BKF_TYPE_SLOT, freeCount) == 20, "type slot");
static_assert(sizeof(BKF_ELEMENT_INFO) == 13, "element information");
static_assert(sizeof(BKF_MAPPING) == 37 && offsetof(BKF_MAPPING, holder) == 16, "mapping record");
static_assert(sizeof(BKF_ELEMENT_REF) == 10, "element reference");

// A level definition of the layer (kept and written by the store; its owner gives the values).
struct BKF_LEVEL {
    CString name;
    BYTE value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
};

struct BKF_BLOCK {
    int32_t column = 0;
    int32_t row = 0;
    double extent[4] = {0, 0, 0, 0};
    uint32_t useCount = 0;
    CString fileName;            // empty = free block record
    BKF_MAPPING* mapping = nullptr;
};

struct BKF_STORE {
    double cellWidth = 1;
    double cellHeight = 1;
    int32_t cellsPerBlockX = 1;
    int32_t cellsPerBlockY = 1;
    CString folder;
    CArray<BKF_BLOCK*, BKF_BLOCK*> blocks;
    CArray<BKF_LEVEL, const BKF_LEVEL&> levels;
    int16_t levelCount = 0;
    // Block files of emptied blocks, deleted once an index without them has been written.
    CStringArray pendingDeletes;
    // Block files written by a flush under their new name ("<name>.new"), waiting for the index.
    CStringArray pendingWrites;
};

// ---- store set-up (the index reader mirrors the index format) ----
void BKF_InitStore(BKF_STORE* store, const char* folder, double cellWidth, double cellHeight, int cellsPerBlockX,
                   int cellsPerBlockY);
// Reads folder + "\BKF_DATA.INF" into the store: 0 read, 1 no index file (the store is left as
// it was), -1 a damaged index (a message was shown; the store is left as it was). A flush that
// stopped half-way is finished (its new index stood whole) or undone first; -1 also when a
// finished flush cannot replace its files (a message was shown; the files stay for the next try).
int BKF_ReadIndex(BKF_STORE* store, const char* folder);
// Releases every block (working copies are dropped unwritten) and empties the store.
void BKF_DestroyStore(BKF_STORE* store);

// ---- block records ----
BKF_BLOCK* BKF_ConstructBlock();
void BKF_DestroyBlock(BKF_BLOCK** block);
// Deletes the block record a cell of the block array holds and sets the cell to null.
void BKF_DeleteBlockOwner(BKF_BLOCK** cell);
// Closes and frees the block's mapping (view and handles, or the loaded data) and clears the
// block's mapping pointer.
void BKF_ReleaseMapping(BKF_BLOCK* block);
void BKF_ResizeBlockArray(CArray<BKF_BLOCK*, BKF_BLOCK*>* blocks, int count);
bool BKF_BlockInUse(const BKF_BLOCK* block);
// "%4.4d%4.4d.bkf" of a block column and row.
CString BKF_BlockFileName(int column, int row);

// ---- mapping ----
BKF_MAPPING* BKF_MapBlock(BKF_STORE* store, int readWrite, int block);
void BKF_UnmapBlocks(BKF_STORE* store, int block);
BKF_MAPPING* BKF_LoadBlocks(BKF_STORE* store, int block);
// Writes the working copies under new names: the number of blocks written or emptied, or -1
// after the message (no new file is left; the changes stay in memory).
int BKF_FlushBlocks(BKF_STORE* store, int block);
// Commits the flush: 0 written or deleted (or nothing to do), 1 when the index could not be
// written (the previous index and block files stay; the changes stay in memory).
int BKF_WriteIndex(BKF_STORE* store);
void BKF_DiscardBlocks(BKF_STORE* store, int block);
void BKF_FreeBlockData(BKF_HOLDER* holder);
void BKF_FreeBlock(BKF_MAPPING* mapping);

// Opens a block file as a mapping (null when the user cancels the retry or the file is damaged).
BKF_MAPPING* BKF_MapBlockFile(int readWrite, const char* path);
// Reads a block file whole into a loaded block (null on failure).
BKF_MAPPING* BKF_ReadBlockFile(const char* path);
// Writes a loaded block to its file (through a new file that replaces the old one): 0 or 1.
int BKF_WriteBlockFile(const char* path, BKF_HOLDER* holder);
// Checks a block image of size bytes: true when every count and reference fits.
bool BKF_CheckBlockImage(const BYTE* image, uint64_t size, CString* problem);

// ---- block data access ----
inline BYTE* BKF_Resolve(const BKF_HOLDER* h, int64_t ref)
{
    if (!ref)
        return nullptr;
    return h->base ? h->base + ref : reinterpret_cast<BYTE*>(ref);
}
inline BKF_BLOCK_HEADER* BKF_Header(const BKF_HOLDER* h) { return reinterpret_cast<BKF_BLOCK_HEADER*>(h->data); }
ELEM_GRID BKF_BlockGrid(const BKF_HOLDER* h);
// Cell table of a level (null when the level has none).
BKF_CELL* BKF_LevelCells(const BKF_HOLDER* h, int level);
BKF_TYPE_SLOT* BKF_TypeSlot(const BKF_HOLDER* h, int typeId);

// ---- elements in blocks ----
BKF_MAPPING* BKF_NewBlockData(BKF_STORE* store, int column, int row);
void BKF_EnsureLevel(int level, BKF_HOLDER* holder);
BKF_HOLDER* BKF_GetOrCreateBlock(BKF_STORE* store, int level, int column, int row, int* blockNumber);
int BKF_AddToBlock(BKF_HOLDER* holder, int level, ELEM_RECORD_CLASS* object, double xmin, double ymin, double xmax,
                   double ymax);
BKF_ELEMENT_REF BKF_AddElement(BKF_STORE* store, BKF_ELEMENT_REF* out, int level, ELEM_RECORD_CLASS* object,
                               int column, int row, double xmin, double ymin, double xmax, double ymax);
int BKF_FindElementEntry(const BKF_HOLDER* holder, int typeId, int element, int* level, int* cell, int* position);
void BKF_DeleteElementInBlock(BKF_STORE* store, BKF_HOLDER* holder, int block, int typeId, int element);
void BKF_DeleteElement(BKF_STORE* store, int block, int typeId, int element);
int BKF_GetElement(const BKF_HOLDER* holder, int element, ELEM_RECORD_CLASS* object);
BKF_ELEMENT_REF BKF_ReplaceElement(BKF_STORE* store, BKF_ELEMENT_REF* out, int block, int element,
                                   ELEM_RECORD_CLASS* object);
int BKF_CountElements(BKF_STORE* store, int block, int level, int typeId);
int BKF_CountAllElements(BKF_STORE* store, int level, int typeId);
void BKF_ListElements(BKF_STORE* store, int block, int level, int typeId,
                      CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&>* list);
// Block column (or row) of a coordinate: floor((v + 300000) / size).
int BKF_BlockCoordinate(double v, double size);

// ---- cell entry helpers ----
int ELEM_AddCellEntry(BKF_CELL* cell, const BKF_CELL_ENTRY* entry);
int ELEM_CountBlockEntries(const BKF_HOLDER* holder, int level, int typeId);
// The growth rule of the arrays inside a block: a block with room for n + 1 items is kept,
// otherwise it becomes n + n / 3 + 1000 items.
void* BKF_GrowArray(void* block, int64_t count, int itemSize);
