// The BKF paged store: block records, mapping and loading of block files, writing blocks and
// the index, flushing and discarding working copies, and the checks of stored files.
#include "map2d/bkf_store.h"
#include <io.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"
#include "sys/s_folder.h"
#include "sys/s_memory.h"
#include "seams/seams_file.h"

namespace {
// Starts with a backslash, so it is appended straight to a folder path, while block names go
// through Join, which adds the separator itself.
const char kIndexName[] = "\\BKF_DATA.INF";
const char kBlockSuffix[] = ".bkf";
// A file written by a flush waits under its name with this suffix until the flush commits.
const char kNewSuffix[] = ".new";
const char kDamagedCaption[] = "ブロックデータ異常";
const char kWriteCaption[] = "ブロックデータ書き込みエラー";

// format must hold two %s places, filled with path first and detail second.
void ShowProblem(const char* caption, const char* format, const char* path, const char* detail)
{
    CString text;
    text.Format(format, path, detail);
    MSG_Box(APP_BoxOwner(), text, caption, 0x2030);
}

CString Join(const CString& folder, const CString& name) { return folder + "\\" + name; }

bool Writable(const BKF_MAPPING* m) { return m && m->file && m->mapping && m->readWrite; }
bool FileMapped(const BKF_MAPPING* m) { return m && m->file && m->mapping; }
// A working copy is told from a file mapping by its null file, mapping and base together with
// non-null data. A file mapping whose view was dropped by BKF_UnmapBlocks still has its handles,
// so it does not count as loaded.
bool Loaded(const BKF_MAPPING* m) { return m && !m->file && !m->mapping && !m->holder.base && m->holder.data; }

// The layer is made quiet while a store writes or reads its files: a failure is reported by the
// store and fails the operation instead of ending the program.
struct QuietFiles {
    unsigned char saved;
    // The earlier value is saved rather than assumed to be 0, so nested guards work, and the
    // destructor restores it on the early returns as well.
    QuietFiles() : saved(FILE_Layer.quiet) { FILE_Layer.quiet = 1; }
    ~QuietFiles() { FILE_Layer.quiet = saved; }
};

// Closes a file the store wrote: true when the close (with the header of a versioned file)
// succeeded.
bool CloseWritten(FILE_RECORD* f) { return FILE_CloseVersioned(f) == 0; }

// Replaces target by the finished new file.
bool ReplaceFile(const CString& temp, const CString& target)
{
    // The write-through flag makes the call wait until the move has reached the disk. If the move
    // fails, the target keeps its old content and the temporary file is removed.
    if (MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temp);
    return false;
}

// ---- checks of block images ----
struct Image {
    // References are byte offsets from p, and 0 stands for nothing. problem may be null when the
    // caller needs no reason text.
    const BYTE* p;
    uint64_t size;
    CString* problem;
    bool Fail(const char* what)
    {
        if (problem)
            *problem = what;
        return false;
    }
    // A reference to bytes of the image: 0 only when allowed (bytes 0), else inside the image.
    bool Range(int64_t ref, uint64_t bytes, bool mayBeNull)
    {
        // A zero reference passes for an empty part even when mayBeNull is false, which matches
        // the writer: it stores 0 for a part of no bytes.
        if (ref == 0)
            return mayBeNull || bytes == 0;
        if (ref < BKF_HEADER_SIZE || (uint64_t)ref > size)
            return false;
        // The room left is computed by subtraction, because ref + bytes could wrap around. With
        // size 10000 and ref 9900, 100 bytes pass and 101 fail. The test above guarantees that ref
        // does not exceed size.
        return bytes <= size - (uint64_t)ref;
    }
    // A list of count numbers below limit (free positions or free element numbers).
    bool Numbers(int64_t ref, int32_t count, int32_t limit) const
    {
        // Reads without any bounds test of its own, so Range must have accepted the same list
        // first, as both callers do.
        for (int k = 0; k < count; ++k) {
            int32_t v = At<int32_t>(ref + 4ull * k);
            if (v < 0 || v >= limit)
                return false;
        }
        return true;
    }
    template <class T>
    T At(uint64_t offset) const
    {
        // Copied bytewise because offsets need not be aligned: the element info records are 13
        // bytes apart. The offset is not tested here; callers check the range beforehand.
        T v;
        memcpy(&v, p + offset, sizeof v);
        return v;
    }
};
}  // namespace

// Works from the outside in: header, level tables, cells, type slots, then the packed
// variable-length data, and last the links between cells and elements. Each step relies on the
// ranges proven before it. BKF_ReadBlockFile copies by these counts and offsets without testing
// them again, so a new field in the format needs its check here too.
bool BKF_CheckBlockImage(const BYTE* image, uint64_t size, CString* problem)
{
    Image im{image, size, problem};
    if (size < (uint64_t)BKF_HEADER_SIZE)
        return im.Fail("ヘッダーが途中で切れています。");
    BKF_BLOCK_HEADER h;
    memcpy(&h, image, sizeof h);
    const double nums[8] = {h.xmin, h.ymin, h.xmax, h.ymax, h.originX, h.originY, h.cellWidth, h.cellHeight};
    for (double v : nums)
        if (!std::isfinite(v))
            return im.Fail("座標値が不正です。");
    // The product is taken in 64 bits so that large counts cannot overflow. The limit is 4194304
    // cells: 2048 x 2048 passes, 2049 x 2048 does not.
    if (h.cellsX < 1 || h.cellsY < 1 || (int64_t)h.cellsX * h.cellsY > (1 << 22) || !(h.cellWidth > 0) ||
        !(h.cellHeight > 0))
        return im.Fail("セルの数または大きさが不正です。");
    if (h.levelCount < 0 || h.typeSlotCount < 0 || h.typeSlotCount > 256)
        return im.Fail("レベルまたは要素種別の数が不正です。");
    // Each level table has one cell more than the grid. A 4 x 4 grid gives 17 cells, so its table
    // takes 17 * 24 = 408 bytes. Freeing, reading, compacting and writing all use the same count.
    const uint64_t cells = (uint64_t)h.cellsX * h.cellsY + 1;
    if (!im.Range(h.levelTables, 8ull * h.levelCount, h.levelCount == 0))
        return im.Fail("レベル表がファイルの外を指しています。");
    for (int l = 0; l < h.levelCount; ++l) {
        // A level may have no table at all; the reference is then 0 and the level counts as empty.
        int64_t table = im.At<int64_t>(h.levelTables + 8ull * l);
        if (table == 0)
            continue;
        if (!im.Range(table, 24 * cells, false))
            return im.Fail("セル表がファイルの外を指しています。");
        for (uint64_t c = 0; c < cells; ++c) {
            BKF_CELL cell = im.At<BKF_CELL>(table + 24 * c);
            if (cell.entryCount < 0 || cell.freeCount < 0 || cell.freeCount > cell.entryCount)
                return im.Fail("セルの要素数が不正です。");
            if (!im.Range(cell.entries, 8ull * cell.entryCount, cell.entryCount == 0) ||
                !im.Range(cell.freePositions, 4ull * cell.freeCount, cell.freeCount == 0))
                return im.Fail("セルの要素がファイルの外を指しています。");
            if (!im.Numbers(cell.freePositions, cell.freeCount, cell.entryCount))
                return im.Fail("セルの空き位置が不正です。");
        }
    }
    if (!im.Range(h.typeSlots, 32ull * h.typeSlotCount, h.typeSlotCount == 0))
        return im.Fail("要素種別の表がファイルの外を指しています。");
    // view holds a scratch copy of one record, so pointer fields can be filled in for CheckRecord
    // while the image, possibly a read-only mapping, stays untouched.
    std::vector<int32_t> lengths;
    std::vector<BYTE> view;
    for (int t = 0; t < h.typeSlotCount; ++t) {
        BKF_TYPE_SLOT slot = im.At<BKF_TYPE_SLOT>(h.typeSlots + 32ull * t);
        if (slot.recordCount < 0 || slot.freeCount < 0 || slot.freeCount > slot.recordCount)
            return im.Fail("要素の数が不正です。");
        ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
        if (!type)
            continue;  // kept unchanged, without data
        const uint64_t n = (uint64_t)slot.recordCount;
        if (!im.Range(slot.records, n * type->recordSize, n == 0) || !im.Range(slot.info, 13 * n, n == 0) ||
            !im.Range(slot.freeList, 4ull * slot.freeCount, slot.freeCount == 0))
            return im.Fail("要素がファイルの外を指しています。");
        if (!im.Numbers(slot.freeList, slot.freeCount, slot.recordCount))
            return im.Fail("要素の空き番号が不正です。");
        // Types without pointer fields have no packed data, so their records are checked as they
        // stand and null is passed for the lengths. A nonzero result from CheckRecord means a bad
        // record.
        if (type->pointerCount == 0) {
            view.resize(type->recordSize);
            for (uint64_t e = 0; e < n; ++e) {
                memcpy(view.data(), image + slot.records + e * type->recordSize, type->recordSize);
                if (type->CheckRecord(view.data(), nullptr))
                    return im.Fail("要素の値が不正です。");
            }
            continue;
        }
        // The packed pointer data follows the free list, record after record.
        uint64_t cursor = slot.freeCount ? (uint64_t)slot.freeList + 4ull * slot.freeCount
                                         : (n ? (uint64_t)slot.info + 13 * n : 0);
        // The lengths are collected anew for each record below. The cursor starts behind the free
        // list, or behind the info records when nothing is free: with info at 1000 and 3 records
        // it starts at 1000 + 39 = 1039.
        lengths.assign(type->pointerCount, 0);
        view.resize(type->recordSize);
        for (uint64_t e = 0; e < n; ++e) {
            memcpy(view.data(), image + slot.records + e * type->recordSize, type->recordSize);
            for (int f = 0; f < type->pointerCount; ++f) {
                // Room for the 4-byte length word is proven before it is read, which also keeps
                // cursor within size for the subtraction further down.
                if (cursor < BKF_HEADER_SIZE || cursor + 4 > size)
                    return im.Fail("要素の可変長データが途中で切れています。");
                int32_t len = im.At<int32_t>(cursor);
                cursor += 4;
                int64_t field;
                memcpy(&field, view.data() + type->offsets[f], 8);
                // A length of 0 or less marks an absent field. No bytes follow the length word,
                // and the record must then hold 0 in that field.
                if (len <= 0) {
                    if (field != 0)
                        return im.Fail("要素の可変長データの位置が不正です。");
                    lengths[f] = 0;
                    continue;
                }
                // The offset stored in the record must be the very place the cursor has reached,
                // so data cannot overlap, leave gaps or be shared between fields. A length word at
                // 2000 holding 12 requires the field to hold 2004, and the next length word is at
                // 2016.
                if ((uint64_t)len > size - cursor || field != (int64_t)cursor)
                    return im.Fail("要素の可変長データの位置が不正です。");
                lengths[f] = len;
                type->SetField(view.data(), f, image + cursor);
                cursor += (uint64_t)len;
            }
            // Every record (a deleted one is zero-filled) must hold what its data says.
            if (type->CheckRecord(view.data(), lengths.data()))
                return im.Fail("要素の値が不正です。");
        }
    }
    // Every live cell entry names an element that points back at it: a listed element can always
    // be fetched.
    for (int l = 0; l < h.levelCount; ++l) {
        // This runs as a second pass because cells come before the slots in the check: the slot
        // and info ranges used here have been proven by now.
        int64_t table = im.At<int64_t>(h.levelTables + 8ull * l);
        if (table == 0)
            continue;
        for (uint64_t c = 0; c < cells; ++c) {
            BKF_CELL cell = im.At<BKF_CELL>(table + 24 * c);
            for (int32_t k = 0; k < cell.entryCount; ++k) {
                BKF_CELL_ENTRY en = im.At<BKF_CELL_ENTRY>(cell.entries + 8ull * k);
                // Bit 0 of the flags marks a live entry; others hold no element and are passed
                // over.
                if (!(en.flags & 1))
                    continue;
                if (en.typeId >= h.typeSlotCount)
                    return im.Fail("セルの要素の種別が不正です。");
                if (!ELEM_LookupType(en.typeId))
                    continue;  // a kind this program does not know is kept as it is
                BKF_TYPE_SLOT slot = im.At<BKF_TYPE_SLOT>(h.typeSlots + 32ull * en.typeId);
                if (en.element < 0 || en.element >= slot.recordCount)
                    return im.Fail("セルの要素が要素の外を指しています。");
                BKF_ELEMENT_INFO info = im.At<BKF_ELEMENT_INFO>(slot.info + 13ull * en.element);
                // Entry 2 of cell 5 on level 1 must name an element whose info says level 1, cell
                // 5, position 2. Since one element has one info record, two live entries cannot
                // both pass with the same element.
                if (info.level != l || info.cell != (int32_t)c || info.position != k)
                    return im.Fail("セルの要素と要素の位置情報が合いません。");
            }
        }
    }
    return true;
}

// ---- block records ----

BKF_BLOCK* BKF_ConstructBlock() { return new BKF_BLOCK; }

// A slot of the block array can be unused: it then has no file name and a use count of 0. Such
// slots stay in the array so that the indexes of the blocks behind them do not move.
bool BKF_BlockInUse(const BKF_BLOCK* b) { return b && (b->useCount != 0 || !b->fileName.IsEmpty()); }

// Both numbers are padded to four digits, so column 12 and row 345 give 00120345.bkf.
// BKF_ReadIndex accepts a block name only if it equals this result, so a change of the format
// would make existing indexes unreadable.
CString BKF_BlockFileName(int column, int row)
{
    CString name;
    name.Format("%4.4d%4.4d.bkf", column, row);
    return name;
}

// Frees a working copy, in which the reference fields hold real addresses instead of file offsets.
// Parts are released from the inside out, since each outer part holds the addresses and counts
// needed to reach the inner ones.
void BKF_FreeBlockData(BKF_HOLDER* h)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    // With a base set, the data is a view of a file and its references are offsets, so nothing in
    // it may be passed to MEM_Free.
    if (!hd || h->base)
        return;
    auto slots = reinterpret_cast<BKF_TYPE_SLOT*>(hd->typeSlots);
    for (int t = 0; slots && t < hd->typeSlotCount; ++t) {
        BKF_TYPE_SLOT& s = slots[t];
        ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
        // Records with pointer fields own separate memory; ClearRecord has to run on each of them,
        // deleted ones included, before the record array itself goes.
        if (type && type->pointerCount && s.records)
            for (int e = 0; e < s.recordCount; ++e)
                type->ClearRecord(reinterpret_cast<BYTE*>(s.records) + (size_t)e * type->recordSize);
        MEM_Free(reinterpret_cast<void*>(s.records));
        MEM_Free(reinterpret_cast<void*>(s.info));
        MEM_Free(reinterpret_cast<void*>(s.freeList));
    }
    MEM_Free(slots);
    auto tables = reinterpret_cast<int64_t*>(hd->levelTables);
    // Taken from the header while it still exists. The multiplication is done in 64 bits and
    // includes the extra cell of each table.
    const int64_t cells = (int64_t)hd->cellsX * hd->cellsY + 1;
    for (int l = 0; tables && l < hd->levelCount; ++l) {
        auto table = reinterpret_cast<BKF_CELL*>(tables[l]);
        for (int64_t c = 0; table && c < cells; ++c) {
            MEM_Free(reinterpret_cast<void*>(table[c].entries));
            MEM_Free(reinterpret_cast<void*>(table[c].freePositions));
        }
        MEM_Free(table);
    }
    MEM_Free(tables);
    MEM_Free(hd);
    h->data = nullptr;
}

// Handles both kinds of record. One with a file or mapping handle gives back its view and handles;
// one without is a working copy and has its memory parts freed, unsaved changes included.
void BKF_FreeBlock(BKF_MAPPING* m)
{
    if (!m)
        return;
    if (m->file || m->mapping) {
        if (m->holder.base)
            UnmapViewOfFile(m->holder.base);
        if (m->mapping)
            SEAM_CloseHandle(m->mapping);
        if (m->file)
            SEAM_CloseHandle(m->file);
    } else {
        BKF_FreeBlockData(&m->holder);
    }
    GlobalFree(m);
}

// The pointer is cleared so that the next map or load opens the file again. The use count is left
// alone; callers that end the use of a block reset it themselves.
void BKF_ReleaseMapping(BKF_BLOCK* block)
{
    if (!block || !block->mapping)
        return;
    BKF_FreeBlock(block->mapping);
    block->mapping = nullptr;
}

void BKF_DestroyBlock(BKF_BLOCK** block)
{
    if (!block || !*block)
        return;
    BKF_ReleaseMapping(*block);
    delete *block;
    *block = nullptr;
}

void BKF_DeleteBlockOwner(BKF_BLOCK** cell) { BKF_DestroyBlock(cell); }

// Blocks cut off are destroyed before SetSize, which would otherwise drop their pointers, and new
// places get fresh blocks, so no element stays null. Going from 5 to 3 destroys blocks 3 and 4;
// going back to 5 constructs them empty.
void BKF_ResizeBlockArray(CArray<BKF_BLOCK*, BKF_BLOCK*>* blocks, int count)
{
    INT_PTR old = blocks->GetSize();
    for (INT_PTR i = count; i < old; ++i)
        BKF_DestroyBlock(&blocks->ElementAt(i));
    blocks->SetSize(count);
    for (INT_PTR i = old; i < count; ++i)
        (*blocks)[i] = BKF_ConstructBlock();
}

// ---- store ----

void BKF_InitStore(BKF_STORE* s, const char* folder, double cw, double ch, int cx, int cy)
{
    // Must come before the folder is changed: the destroy step deletes waiting new files and
    // builds their paths from the old folder.
    BKF_DestroyStore(s);
    s->folder = folder;
    s->cellWidth = cw;
    s->cellHeight = ch;
    s->cellsPerBlockX = cx;
    s->cellsPerBlockY = cy;
}

// Empties the store but keeps its folder and grid sizes. Unsaved working copies are lost, because
// the blocks are destroyed without being written.
void BKF_DestroyStore(BKF_STORE* s)
{
    // New block files of a flush whose index was never written are not kept.
    for (INT_PTR i = 0; i < s->pendingWrites.GetSize(); ++i)
        DeleteFileA(Join(s->folder, s->pendingWrites[i]) + kNewSuffix);
    s->pendingWrites.RemoveAll();
    BKF_ResizeBlockArray(&s->blocks, 0);
    s->levels.RemoveAll();
    s->levelCount = 0;
    // The planned deletions are forgotten and not carried out, because the index on disk was not
    // rewritten and may still name those files.
    s->pendingDeletes.RemoveAll();
}

namespace {
// Bounded reader of the index body.
struct Reader {
    const BYTE* p;
    // at never exceeds size, so size - at is the number of bytes left and cannot wrap.
    size_t size, at;
    // Turns false at the first read that does not fit and stays so. Later calls of Take then
    // return zero without moving, which lets the caller read several fields and test once.
    bool ok = true;
    template <class T>
    T Take()
    {
        T v{};
        if (!ok || size - at < sizeof v) {
            ok = false;
            return v;
        }
        memcpy(&v, p + at, sizeof v);
        at += sizeof v;
        return v;
    }
    bool Name(CString* out)
    {
        // The stored length counts the closing zero, so 00010002.bkf is stored with length 13. The
        // first zero byte must be the last one, which rejects names with embedded zeros; an empty
        // name has length 1.
        int16_t n = Take<int16_t>();
        if (!ok || n < 1 || n > 260 || size - at < (size_t)n || p[at + n - 1] != 0 ||
            memchr(p + at, 0, n) != p + at + n - 1) {
            ok = false;
            return false;
        }
        *out = reinterpret_cast<const char*>(p + at);
        at += n;
        return true;
    }
};
}  // namespace

namespace {
// Reads the index file at path (the folder's index, or its new index) into the store: 0 read,
// -1 damaged (with the message when show is set; the store is left as it was).
int ReadIndexFile(BKF_STORE* store, const CString& path, const char* folder, bool show)
{
    // Hides the function of the same name inside this one, so that the trial read in
    // FinishOrUndoFlush can run without messages.
    auto ShowProblem = [show](const char* caption, const char* format, const char* file, const char* detail) {
        if (show)
            ::ShowProblem(caption, format, file, detail);
    };
    std::vector<BYTE> body;
    {
        QuietFiles quiet;
        FILE_RECORD* f = FILE_OpenVersioned(path, "rb", BKF_INDEX_VERSION);
        if (!f) {
            ShowProblem(kDamagedCaption, "索引ファイル[ %s ]を読めません。\n%s", path,
                        FILE_Layer.lastError == FILE_ERR_VERSION ? "版数が違います。" : "ファイルの形式が違います。");
            return -1;
        }
        LARGE_INTEGER size;
        if (!GetFileSizeEx(f->handle, &size) || size.QuadPart < FILE_HEADER_AREA || size.QuadPart > (1 << 30)) {
            FILE_CloseVersioned(f);
            ShowProblem(kDamagedCaption, "索引ファイル[ %s ]を読めません。\n%s", path, "大きさが不正です。");
            return -1;
        }
        body.resize((size_t)(size.QuadPart - FILE_HEADER_AREA));
        // An empty body is not treated as a read error. The bounded reader below then fails on its
        // first field and the file is reported as cut short.
        size_t got = body.empty() ? 0 : FILE_Read(body.data(), body.size(), 1, f);
        FILE_CloseVersioned(f);
        if (!body.empty() && got != 1) {
            ShowProblem(kDamagedCaption, "索引ファイル[ %s ]を読めません。\n%s", path, "読み込みに失敗しました。");
            return -1;
        }
    }
    Reader r{body.data(), body.size(), 0};
    // Fields must be taken in the order in which BKF_WriteIndex puts them: two doubles, two 32-bit
    // counts and a 16-bit block count, 26 bytes before the first block.
    double cw = r.Take<double>(), ch = r.Take<double>();
    int32_t cx = r.Take<int32_t>(), cy = r.Take<int32_t>();
    int16_t count = r.Take<int16_t>();
    const char* problem = nullptr;
    if (r.ok && (!std::isfinite(cw) || !std::isfinite(ch) || !(cw > 0) || !(ch > 0) || cx < 1 || cy < 1 ||
                 (int64_t)cx * cy > (1 << 22) || count < 0))
        problem = "格子の大きさまたはブロックの数が不正です。";
    // Blocks are gathered outside the store, so an error found in a later block or level leaves
    // the store unchanged.
    std::vector<BKF_BLOCK*> blocks;
    for (int i = 0; r.ok && !problem && i < count; ++i) {
        BKF_BLOCK* b = BKF_ConstructBlock();
        blocks.push_back(b);
        // The result need not be tested here, as a failure stays recorded in r.ok. The block is
        // already in the list, so it is destroyed with the others when the loop is left early.
        r.Name(&b->fileName);
        b->column = r.Take<int32_t>();
        b->row = r.Take<int32_t>();
        for (double& v : b->extent)
            v = r.Take<double>();
        if (!r.ok)
            break;
        for (double v : b->extent)
            if (!std::isfinite(v))
                problem = "ブロックの範囲が不正です。";
        // A name is exactly the block's own file name: nothing outside the folder is touched.
        if (!b->fileName.IsEmpty() &&
            (b->column < 0 || b->column > BKF_MAX_BLOCK_COORD || b->row < 0 || b->row > BKF_MAX_BLOCK_COORD ||
             b->fileName != BKF_BlockFileName(b->column, b->row)))
            problem = "ブロックファイル名が不正です。";
        // Each name is compared with those of the earlier blocks. Empty names may repeat, because
        // unused slots in the middle of the array are saved that way.
        for (size_t k = 0; !problem && !b->fileName.IsEmpty() && k + 1 < blocks.size(); ++k)
            if (blocks[k]->fileName == b->fileName)
                problem = "同じブロックが二度あります。";
    }
    CArray<BKF_LEVEL, const BKF_LEVEL&> levels;
    int16_t levelCount = r.Take<int16_t>();
    if (r.ok && !problem && levelCount < 0)
        problem = "レベルの数が不正です。";
    for (int i = 0; r.ok && !problem && i < levelCount; ++i) {
        BKF_LEVEL lv;
        r.Name(&lv.name);
        lv.value1 = r.Take<BYTE>();
        lv.value2 = r.Take<int32_t>();
        lv.value3 = r.Take<int32_t>();
        levels.Add(lv);
    }
    // A more exact problem found earlier is kept; the message about a short file is used only when
    // there is none.
    if (!r.ok && !problem)
        problem = "ファイルが途中で切れています。";
    if (problem) {
        // The address passed is that of the loop copy, so the vector still holds the old pointers
        // afterwards. It must not be used past this loop.
        for (BKF_BLOCK* b : blocks)
            BKF_DestroyBlock(&b);
        ShowProblem(kDamagedCaption, "索引ファイル[ %s ]が壊れています。\n%s", path, problem);
        return -1;
    }
    // Nothing can be rejected from here on. The old content goes first, while the store still has
    // its old folder for deleting waiting files; then the store takes ownership of the gathered
    // blocks.
    BKF_DestroyStore(store);
    store->folder = folder;
    store->cellWidth = cw;
    store->cellHeight = ch;
    store->cellsPerBlockX = cx;
    store->cellsPerBlockY = cy;
    for (BKF_BLOCK* b : blocks)
        store->blocks.Add(b);
    store->levels.Copy(levels);
    store->levelCount = levelCount;
    return 0;
}

bool Exists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The block files of the folder that wait under their new name (*.bkf.new).
CStringArray& NewBlockFiles(const CString& folder, CStringArray* out)
{
    out->RemoveAll();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(folder + "\\*" + kBlockSuffix + kNewSuffix, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return *out;
    do {
        CString name = fd.cFileName;
        // For 00010002.bkf.new the length is 16 and n is 12, so the name added is 00010002.bkf.
        // The endings are tested again because the system's wildcard search can also match a file
        // by its short name.
        const int n = name.GetLength() - (int)strlen(kNewSuffix);
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n > 0 &&
            name.Mid(n).CompareNoCase(kNewSuffix) == 0 && name.Left(n).Right(4).CompareNoCase(kBlockSuffix) == 0)
            out->Add(name.Left(n));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return *out;
}

// A flush is committed once its new index stands complete under the new name: then every new
// block file replaces its old one, and the new index the old index, last. Without a new index
// the new block files belong to a flush that stopped before its commit and are deleted. false
// when a committed flush could not be finished (its files stay for the next try). verify: the
// new index is read whole first (a flush of this run wrote it whole and needs no check).
bool FinishOrUndoFlush(const CString& folder, bool verify = true)
{
    // The new index file is the one sign that separates a committed flush from an abandoned one,
    // which is why it is created after the block files and moved last.
    const CString index = folder + kIndexName, newIndex = index + kNewSuffix;
    CStringArray blocks;
    NewBlockFiles(folder, &blocks);
    bool committed = Exists(newIndex);
    if (committed && verify) {
        // A new index that does not read whole is no commit.
        BKF_STORE check;
        // The trial read goes into a scratch store. That store has no waiting writes of its own,
        // so destroying it deletes no files.
        committed = ReadIndexFile(&check, newIndex, folder, false) == 0;
        BKF_DestroyStore(&check);
        if (!committed)
            DeleteFileA(newIndex);
    }
    if (!committed) {
        for (INT_PTR i = 0; i < blocks.GetSize(); ++i)
            DeleteFileA(Join(folder, blocks[i]) + kNewSuffix);
        return true;
    }
    // This can be repeated after a failure. With files A, B and C and a failure at B, A is already
    // in place; the next call finds B and C still waiting, along with the new index, and goes on
    // from there.
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
        const CString target = Join(folder, blocks[i]);
        if (!MoveFileExA(target + kNewSuffix, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
    }
    // Were the index moved before the blocks, a stop in between would leave block files that look
    // like an abandoned flush, and the next call would delete them.
    return MoveFileExA(newIndex, index, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Deletes the new block files of the store's flush that was not committed.
void UndoPendingWrites(BKF_STORE* s)
{
    for (INT_PTR i = 0; i < s->pendingWrites.GetSize(); ++i)
        DeleteFileA(Join(s->folder, s->pendingWrites[i]) + kNewSuffix);
    s->pendingWrites.RemoveAll();
}

void ForgetPendingWrite(BKF_STORE* s, const CString& name)
{
    // Runs backwards so that removing an item does not shift those still to be visited.
    for (INT_PTR k = s->pendingWrites.GetSize() - 1; k >= 0; --k)
        if (s->pendingWrites[k] == name) {
            DeleteFileA(Join(s->folder, name) + kNewSuffix);
            s->pendingWrites.RemoveAt(k);
        }
}
}  // namespace

int BKF_ReadIndex(BKF_STORE* store, const char* folder)
{
    CString path = CString(folder) + kIndexName;
    // A flush that stopped half-way is finished or undone first: the index and the block files
    // read are either all of the previous flush or all of the last one.
    if (!FinishOrUndoFlush(folder)) {
        ShowProblem(kWriteCaption, "索引ファイル[ %s ]の前回の書き込みを終えられません。\n%s", path,
                    "ブロックファイルを置き換えられません。ファイルはそのまま残っています。");
        return -1;
    }
    // A folder without an index gives 1 and leaves the store as it was. A successful read gives 0,
    // and a damaged index or an unfinished flush gives -1.
    if (!Exists(path))
        return 1;
    return ReadIndexFile(store, path, folder, true);
}

// ---- mapping ----

BKF_MAPPING* BKF_MapBlockFile(int rw, const char* path)
{
    HANDLE file;
    // A nonzero result from FILE_RetryAfterApiError means giving up; otherwise the call is tried
    // again. The mapping and view steps below follow the same pattern, and each closes what was
    // opened before it.
    for (;;) {
        file = SEAM_CreateFileA(path, rw ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ, FILE_SHARE_READ, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE)
            break;
        if (FILE_RetryAfterApiError(path))
            return nullptr;
    }
    LARGE_INTEGER size;
    // The file must hold at least a header, and its size must stay below 0xFFFFFFFF, since it is
    // kept in a 32-bit field. The writer refuses images at the same upper limit.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < BKF_HEADER_SIZE || size.QuadPart >= 0xFFFFFFFFll) {
        SEAM_CloseHandle(file);
        ShowProblem(kDamagedCaption, "ブロックファイル[ %s ]が壊れています。\n%s", path, "大きさが不正です。");
        return nullptr;
    }
    HANDLE mapping;
    for (;;) {
        mapping = CreateFileMappingA(file, NULL, rw ? PAGE_READWRITE : PAGE_READONLY, 0, 0, NULL);
        if (mapping)
            break;
        if (FILE_RetryAfterApiError(nullptr)) {
            SEAM_CloseHandle(file);
            return nullptr;
        }
    }
    BYTE* view;
    for (;;) {
        view = static_cast<BYTE*>(MapViewOfFile(mapping, rw ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0, 0));
        if (view)
            break;
        if (FILE_RetryAfterApiError(nullptr)) {
            SEAM_CloseHandle(mapping);
            SEAM_CloseHandle(file);
            return nullptr;
        }
    }
    CString problem;
    // The image is checked in place and its references stay file offsets. The addresses made by
    // BKF_ReadBlockFile exist only in working copies.
    if (!BKF_CheckBlockImage(view, (uint64_t)size.QuadPart, &problem)) {
        UnmapViewOfFile(view);
        SEAM_CloseHandle(mapping);
        SEAM_CloseHandle(file);
        ShowProblem(kDamagedCaption, "ブロックファイル[ %s ]が壊れています。\n%s", path, problem);
        return nullptr;
    }
    auto* m = static_cast<BKF_MAPPING*>(MEM_Alloc(sizeof(BKF_MAPPING)));
    m->file = file;
    m->mapping = mapping;
    // A non-null base tells the other functions that references in data are offsets and that its
    // parts are not separately allocated.
    m->holder.base = view;
    m->holder.data = view;
    m->fileSize = (uint32_t)size.QuadPart;
    m->readWrite = rw ? 1 : 0;
    return m;
}

// Returns the mapping of block n and counts one more use, to be matched by a call of
// BKF_UnmapBlocks. A block that is already loaded as a working copy is returned as that copy,
// whatever rw says. Null means a bad index, an unnamed block without a mapping, or a failure.
BKF_MAPPING* BKF_MapBlock(BKF_STORE* s, int rw, int n)
{
    if (n < 0 || n >= s->blocks.GetSize())
        return nullptr;
    BKF_BLOCK* b = s->blocks[n];
    if (b->fileName.IsEmpty() && !b->mapping)
        return nullptr;
    // A read-only mapping cannot be widened, so it is released and the file is opened again for
    // writing. Addresses taken from the old view are invalid afterwards.
    if (rw && FileMapped(b->mapping) && !b->mapping->readWrite)
        BKF_ReleaseMapping(b);
    if (!b->mapping) {
        BKF_MAPPING* m = BKF_MapBlockFile(rw, Join(s->folder, b->fileName));
        if (!m)
            return nullptr;
        b->mapping = m;
        memcpy(b->extent, m->holder.data, sizeof b->extent);
    } else if (!b->mapping->holder.data) {
        // BKF_UnmapBlocks dropped the view but kept the handles, so a new view is enough. It may
        // lie at a different address than before.
        BKF_MAPPING* m = b->mapping;
        BYTE* view;
        for (;;) {
            view = static_cast<BYTE*>(MapViewOfFile(m->mapping, rw ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0, 0));
            if (view)
                break;
            if (FILE_RetryAfterApiError(nullptr))
                return nullptr;
        }
        m->holder.base = m->holder.data = view;
    }
    // BKF_HELD is a mark rather than a number; counting it up or down would lose it.
    if (b->useCount != BKF_HELD)
        ++b->useCount;
    return b->mapping;
}

// Takes back one use of block n, or of each block when n is negative. Unused and held blocks are
// passed over, so extra calls do not take the count below zero.
void BKF_UnmapBlocks(BKF_STORE* s, int n)
{
    int first = n < 0 ? 0 : n, last = n < 0 ? (int)s->blocks.GetSize() - 1 : n;
    if (n >= s->blocks.GetSize())
        return;
    for (int i = first; i <= last; ++i) {
        BKF_BLOCK* b = s->blocks[i];
        if (b->useCount == 0 || b->useCount == BKF_HELD)
            continue;
        if (--b->useCount != 0)
            continue;
        BKF_MAPPING* m = b->mapping;
        if (!m)
            continue;
        // A read-only mapping keeps its file and mapping handles when its last use ends, which
        // makes the next BKF_MapBlock cheap. The file stays open until the block is released.
        if (FileMapped(m) && !m->readWrite) {
            if (m->holder.base)
                UnmapViewOfFile(m->holder.base);
            m->holder.base = m->holder.data = nullptr;
        } else {
            // Writable mappings are closed fully, and a working copy is freed with its changes. A
            // copy that must outlive its uses therefore has to be marked BKF_HELD.
            BKF_ReleaseMapping(b);
        }
    }
}

namespace {
// Copies count items of size bytes from the image into a new block (null for none).
void* CopyPart(const BYTE* image, int64_t ref, uint64_t bytes)
{
    if (!ref || bytes == 0)
        return nullptr;
    void* block = MEM_Alloc(bytes);
    memcpy(block, image + ref, bytes);
    return block;
}
}  // namespace

// Builds a working copy from a whole file: the image is read and checked, then each part is copied
// into its own allocation and its offset is replaced by the address. Separate parts can grow or be
// freed one by one, which BKF_FreeBlockData and CompactCells depend on.
BKF_MAPPING* BKF_ReadBlockFile(const char* path)
{
    std::vector<BYTE> image;
    {
        QuietFiles quiet;
        FILE_RECORD* f = FILE_OpenVersioned(path, "rb", 0);
        if (!f)
            return nullptr;
        LARGE_INTEGER size;
        bool ok = GetFileSizeEx(f->handle, &size) && size.QuadPart >= BKF_HEADER_SIZE && size.QuadPart < 0xFFFFFFFFll;
        if (ok) {
            // The whole file is the image, because offsets count from its first byte; the index,
            // in contrast, is read without its header area.
            image.resize((size_t)size.QuadPart);
            ok = FILE_Read(image.data(), image.size(), 1, f) == 1;
        }
        FILE_CloseVersioned(f);
        if (!ok) {
            ShowProblem(kDamagedCaption, "ブロックファイル[ %s ]が壊れています。\n%s", path, "大きさが不正です。");
            return nullptr;
        }
    }
    CString problem;
    if (!BKF_CheckBlockImage(image.data(), image.size(), &problem)) {
        ShowProblem(kDamagedCaption, "ブロックファイル[ %s ]が壊れています。\n%s", path, problem);
        return nullptr;
    }
    const BYTE* im = image.data();
    auto* h = static_cast<BKF_BLOCK_HEADER*>(MEM_Alloc(sizeof(BKF_BLOCK_HEADER)));
    memcpy(h, im, sizeof *h);
    const uint64_t cells = (uint64_t)h->cellsX * h->cellsY + 1;
    if (h->levelCount > 0) {
        auto* tables = static_cast<int64_t*>(MEM_Alloc(8ull * h->levelCount));
        memcpy(tables, im + h->levelTables, 8ull * h->levelCount);
        for (int l = 0; l < h->levelCount; ++l) {
            if (!tables[l])
                continue;
            auto* table = static_cast<BKF_CELL*>(CopyPart(im, tables[l], 24 * cells));
            for (uint64_t c = 0; c < cells; ++c) {
                BKF_CELL& cell = table[c];
                // The cell in the copied table still holds the file offset when it is passed to
                // CopyPart, and the result then overwrites it. The source image is not changed.
                cell.entries = (int64_t)CopyPart(im, cell.entries, 8ull * cell.entryCount);
                cell.freePositions = (int64_t)CopyPart(im, cell.freePositions, 4ull * cell.freeCount);
            }
            tables[l] = (int64_t)table;
        }
        h->levelTables = (int64_t)tables;
    } else {
        h->levelTables = 0;
    }
    if (h->typeSlotCount > 0) {
        auto* slots = static_cast<BKF_TYPE_SLOT*>(CopyPart(im, h->typeSlots, 32ull * h->typeSlotCount));
        for (int t = 0; t < h->typeSlotCount; ++t) {
            BKF_TYPE_SLOT& s = slots[t];
            ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
            if (!type) {
                // The offsets mean nothing outside the image, so they are cleared for a type that
                // is not known. The counts stay and are written back unchanged.
                s.records = s.info = s.freeList = 0;
                continue;
            }
            const uint64_t n = (uint64_t)s.recordCount;
            // Must be computed before info and freeList are replaced by addresses. With 4 records,
            // info at 500 and a free list of 2 at 552, the packed data starts at 560; without a
            // free list it starts at 552.
            int64_t cursorRef = s.freeCount ? s.freeList + 4ll * s.freeCount : (n ? s.info + 13 * (int64_t)n : 0);
            s.records = (int64_t)CopyPart(im, s.records, n * type->recordSize);
            s.info = (int64_t)CopyPart(im, s.info, 13 * n);
            s.freeList = (int64_t)CopyPart(im, s.freeList, 4ull * s.freeCount);
            if (type->pointerCount && n) {
                const BYTE* cursor = im + cursorRef;
                // The cursor is passed by address and moves on with each record, so the records
                // have to be taken in ascending order.
                for (uint64_t e = 0; e < n; ++e)
                    type->UnpackPointers(reinterpret_cast<BYTE*>(s.records) + e * type->recordSize, &cursor);
            }
        }
        h->typeSlots = (int64_t)slots;
    } else {
        h->typeSlots = 0;
    }
    auto* m = static_cast<BKF_MAPPING*>(MEM_Alloc(sizeof(BKF_MAPPING)));
    // Leaves file, mapping and base null, which is exactly what Loaded tests and what makes
    // BKF_FreeBlock free the parts.
    memset(m, 0, sizeof *m);
    m->holder.data = reinterpret_cast<BYTE*>(h);
    return m;
}

// Gives block n, or each named block when n is negative, a working copy and counts one use. For a
// range, the returned mapping is that of the last block handled, so it says nothing about the
// earlier ones.
BKF_MAPPING* BKF_LoadBlocks(BKF_STORE* s, int n)
{
    if (n >= s->blocks.GetSize())
        return nullptr;
    int first = n < 0 ? 0 : n, last = n < 0 ? (int)s->blocks.GetSize() - 1 : n;
    BKF_MAPPING* result = nullptr;
    for (int i = first; i <= last; ++i) {
        BKF_BLOCK* b = s->blocks[i];
        // A copy that is already loaded is used again without reading the file, which would
        // discard its changes.
        if (Loaded(b->mapping)) {
            if (b->useCount != BKF_HELD)
                ++b->useCount;
            result = b->mapping;
            continue;
        }
        if (b->fileName.IsEmpty())
            continue;
        // A file mapping gives way to the working copy. Closing its handles also lets a later
        // flush replace the file.
        BKF_ReleaseMapping(b);
        BKF_MAPPING* m = BKF_ReadBlockFile(Join(s->folder, b->fileName));
        result = m;
        if (!m)
            continue;
        b->mapping = m;
        memcpy(b->extent, m->holder.data, sizeof b->extent);
        if (b->useCount != BKF_HELD)
            ++b->useCount;
    }
    return result;
}

// ---- writing ----

namespace {
int64_t LiveElements(const BKF_HOLDER* h)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (!hd || hd->levelCount == 0 || hd->typeSlotCount == 0)
        return 0;
    int64_t n = 0;
    auto slots = reinterpret_cast<BKF_TYPE_SLOT*>(BKF_Resolve(h, hd->typeSlots));
    // Deleted records still occupy their places, so they are subtracted: 10 records with 3 free
    // count as 7. Types that are not known count too, which keeps a block holding nothing else
    // from being treated as empty.
    for (int t = 0; slots && t < hd->typeSlotCount; ++t)
        n += slots[t].recordCount - slots[t].freeCount;
    return n;
}

// Needs a working copy, since it frees parts and changes references as addresses.
void CompactCells(BKF_HOLDER* h)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    auto tables = reinterpret_cast<int64_t*>(hd->levelTables);
    const int64_t cells = (int64_t)hd->cellsX * hd->cellsY + 1;
    for (int l = 0; tables && l < hd->levelCount; ++l) {
        auto table = reinterpret_cast<BKF_CELL*>(tables[l]);
        if (!table)
            continue;
        bool live = false;
        for (int64_t c = 0; c < cells; ++c) {
            BKF_CELL& cell = table[c];
            // True for a cell with no entries and for one whose entries are all free. A cell with
            // even one live entry is kept as it is, free positions included, because each
            // element's info records its position in the cell.
            if (cell.freeCount >= cell.entryCount) {
                cell.entryCount = cell.freeCount = 0;
                MEM_Free(reinterpret_cast<void*>(cell.entries));
                MEM_Free(reinterpret_cast<void*>(cell.freePositions));
                cell.entries = cell.freePositions = 0;
            } else {
                live = true;
            }
        }
        if (!live) {
            MEM_Free(table);
            tables[l] = 0;
        }
    }
    // Levels are cut only from the end. Tables (A, 0, B, 0) become three levels, not two, because
    // elements store their level number and B must keep number 2.
    while (tables && hd->levelCount > 0 && tables[hd->levelCount - 1] == 0)
        --hd->levelCount;
}
}  // namespace

// Writes a working copy as one image and returns 0, or 1 on failure. The layout is header, level
// references, cell tables, cell contents, type slots, then for each type its records, info, free
// list and packed data.
int BKF_WriteBlockFile(const char* path, BKF_HOLDER* h)
{
    BKF_BLOCK_HEADER* hd = BKF_Header(h);
    if (!hd || h->base)
        return 1;
    auto slots = reinterpret_cast<BKF_TYPE_SLOT*>(hd->typeSlots);
    auto tables = reinterpret_cast<int64_t*>(hd->levelTables);
    const uint64_t cells = (uint64_t)hd->cellsX * hd->cellsY + 1;
    // Slots whose records are all deleted are emptied.
    for (int t = 0; slots && t < hd->typeSlotCount; ++t) {
        BKF_TYPE_SLOT& s = slots[t];
        if (s.recordCount != 0 && s.recordCount == s.freeCount) {
            ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
            if (type && type->pointerCount && s.records)
                for (int e = 0; e < s.recordCount; ++e)
                    type->ClearRecord(reinterpret_cast<BYTE*>(s.records) + (size_t)e * type->recordSize);
            s.recordCount = s.freeCount = 0;
            MEM_Free(reinterpret_cast<void*>(s.records));
            MEM_Free(reinterpret_cast<void*>(s.info));
            MEM_Free(reinterpret_cast<void*>(s.freeList));
            s.records = (int64_t)MEM_Alloc(0);
            s.info = (int64_t)MEM_Alloc(0);
            s.freeList = (int64_t)MEM_Alloc(0);
        }
    }
    // Size of the image.
    uint64_t size = BKF_HEADER_SIZE + 8ull * hd->levelCount;
    // This pass must count exactly the bytes that the writing pass below puts down, since put does
    // not test for the end of the image. A part added to one pass has to be added to the other.
    for (int l = 0; tables && l < hd->levelCount; ++l) {
        auto table = reinterpret_cast<BKF_CELL*>(tables[l]);
        if (!table)
            continue;
        size += 24 * cells;
        for (uint64_t c = 0; c < cells; ++c)
            size += 8ull * table[c].entryCount + 4ull * table[c].freeCount;
    }
    size += 32ull * hd->typeSlotCount;
    for (int t = 0; slots && t < hd->typeSlotCount; ++t) {
        ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
        if (!type)
            continue;
        const BKF_TYPE_SLOT& s = slots[t];
        // 100 records of 40 bytes with 5 free ones take 53 * 100 + 20 = 5320 bytes, before any
        // packed pointer data.
        size += (uint64_t)(type->recordSize + 13) * s.recordCount + 4ull * s.freeCount;
        if (type->pointerCount)
            for (int e = 0; e < s.recordCount; ++e)
                size += 4ull * type->pointerCount +
                        type->GetPointerSizes(reinterpret_cast<BYTE*>(s.records) + (size_t)e * type->recordSize,
                                              nullptr);
    }
    // The same limit applies when a block file is mapped or read, so a larger file could not be
    // opened again.
    if (size >= 0xFFFFFFFFull)
        return 1;
    std::vector<BYTE> image(size);
    BYTE* im = image.data();
    uint64_t pos = 0;
    // Appends a part and returns its offset, or 0 when it has no bytes; the check accepts a zero
    // reference for an empty part.
    auto put = [&](const void* from, uint64_t bytes) -> int64_t {
        if (bytes == 0)
            return 0;
        int64_t at = (int64_t)pos;
        memcpy(im + pos, from, bytes);
        pos += bytes;
        return at;
    };
    BKF_BLOCK_HEADER out = *hd;
    pos = BKF_HEADER_SIZE;
    std::vector<int64_t> tableRefs(hd->levelCount, 0);
    out.levelTables = hd->levelCount ? (int64_t)pos : 0;
    pos += 8ull * hd->levelCount;
    // The tables are first copied with their memory addresses still inside. The next loop
    // overwrites each cell with offsets once its contents have a place.
    for (int l = 0; tables && l < hd->levelCount; ++l)
        if (tables[l])
            tableRefs[l] = put(reinterpret_cast<void*>(tables[l]), 24 * cells);
    for (int l = 0; tables && l < hd->levelCount; ++l) {
        if (!tableRefs[l])
            continue;
        auto table = reinterpret_cast<const BKF_CELL*>(tables[l]);
        for (uint64_t c = 0; c < cells; ++c) {
            // Works on a copy of the cell, as is done below for slots and the header, so the
            // working copy keeps its addresses and stays usable after the write.
            BKF_CELL cell = table[c];
            cell.entries = cell.entries ? put(reinterpret_cast<void*>(table[c].entries), 8ull * cell.entryCount) : 0;
            cell.freePositions =
                cell.freePositions ? put(reinterpret_cast<void*>(table[c].freePositions), 4ull * cell.freeCount) : 0;
            memcpy(im + tableRefs[l] + 24 * c, &cell, sizeof cell);
        }
    }
    if (hd->levelCount)
        memcpy(im + out.levelTables, tableRefs.data(), 8ull * hd->levelCount);
    int64_t slotsRef = hd->typeSlotCount ? (int64_t)pos : 0;
    out.typeSlots = slotsRef;
    pos += 32ull * hd->typeSlotCount;
    for (int t = 0; slots && t < hd->typeSlotCount; ++t) {
        BKF_TYPE_SLOT s = slots[t];
        ELEM_RECORD_CLASS* type = ELEM_LookupType(t);
        if (!type) {
            s.records = s.info = s.freeList = 0;
        } else {
            const uint64_t n = (uint64_t)s.recordCount;
            // The order of records, info and free list is fixed, and the packed data must follow
            // directly: its start is not stored, and readers derive it from the end of the free
            // list or of the info.
            int64_t records = put(reinterpret_cast<void*>(s.records), n * type->recordSize);
            s.info = put(reinterpret_cast<void*>(s.info), 13 * n);
            s.freeList = put(reinterpret_cast<void*>(s.freeList), 4ull * s.freeCount);
            s.records = records;
            if (type->pointerCount)
                for (uint64_t e = 0; e < n; ++e) {
                    // rec is the record inside the image. Its pointer fields still hold addresses
                    // when PackPointers copies the data behind pos, so they may be turned into
                    // offsets only after that.
                    BYTE* rec = im + records + e * type->recordSize;
                    pos += type->PackPointers(rec, im + pos);
                    type->MakePointersRelative(rec, im);
                }
        }
        memcpy(im + slotsRef + 32ull * t, &s, sizeof s);
    }
    memcpy(im, &out, sizeof out);

    CString temp = CString(path) + ".tmp";
    bool ok;
    {
        QuietFiles quiet;
        FILE_RECORD* f = FILE_OpenVersioned(temp, "wb", 0);
        if (!f)
            return 1;
        f->quiet = 1;
        ok = FILE_Write(im, image.size(), 1, f) == 1 && !f->writeFailed;
        // The close stands first so that it runs even when the write has failed; otherwise the
        // file would stay open and could not be deleted.
        ok = CloseWritten(f) && ok;
    }
    if (!ok) {
        DeleteFileA(temp);
        return 1;
    }
    return ReplaceFile(temp, path) ? 0 : 1;
}

// Stages the working copies of block n, or of all blocks when n is negative. The current block
// files stay in place until BKF_WriteIndex commits, so that call has to follow. Returns the number
// of blocks handled, 0 for an index past the end, or -1 on failure.
int BKF_FlushBlocks(BKF_STORE* s, int n)
{
    if (n >= s->blocks.GetSize())
        return 0;
    // A flush whose commit could not be finished is finished before new files are written.
    if (!s->folder.IsEmpty() && Exists(s->folder + kIndexName + kNewSuffix) && !FinishOrUndoFlush(s->folder)) {
        ShowProblem(kWriteCaption, "索引ファイル[ %s ]の前回の書き込みを終えられません。\n%s", s->folder + kIndexName,
                    "変更はメモリに残っています。");
        return -1;
    }
    int first = n < 0 ? 0 : n, last = n < 0 ? (int)s->blocks.GetSize() - 1 : n;
    int done = 0;
    for (int i = first; i <= last; ++i) {
        BKF_BLOCK* b = s->blocks[i];
        // File mappings are skipped; only working copies are written by a flush.
        if (!BKF_BlockInUse(b) || !Loaded(b->mapping))
            continue;
        CompactCells(&b->mapping->holder);
        CString path = Join(s->folder, b->fileName);
        if (LiveElements(&b->mapping->holder) > 0) {
            // Written beside the block file: it replaces the file when the index commits.
            if (BKF_WriteBlockFile(path + kNewSuffix, &b->mapping->holder)) {
                // One failed block undoes the whole flush: files staged earlier are deleted too,
                // so that no later index commits half of the changes.
                UndoPendingWrites(s);
                ShowProblem(kWriteCaption,
                            "ブロックファイル[ %s ]を書き込めませんでした。\n%s", path,
                            "変更はメモリに残っています。前回のファイルはそのまま残っています。");
                return -1;
            }
            bool listed = false;
            // A block flushed twice before the index is written has one staged file, overwritten
            // by the second flush, and is listed once.
            for (INT_PTR k = 0; k < s->pendingWrites.GetSize() && !listed; ++k)
                listed = s->pendingWrites[k] == b->fileName;
            if (!listed)
                s->pendingWrites.Add(b->fileName);
            // The name is in use again, so a deletion planned when its block was empty must not
            // remove the new file.
            for (INT_PTR k = s->pendingDeletes.GetSize() - 1; k >= 0; --k)
                if (s->pendingDeletes[k] == b->fileName)
                    s->pendingDeletes.RemoveAt(k);
        } else {
            // The file goes once an index without this block has been written.
            if (!b->fileName.IsEmpty()) {
                ForgetPendingWrite(s, b->fileName);
                s->pendingDeletes.Add(b->fileName);
            }
            // The slot stays in the array, unnamed and unused, so the indexes of later blocks
            // hold. BKF_WriteIndex drops such slots only at the end of the array.
            b->fileName.Empty();
            b->column = b->row = 0;
            memset(b->extent, 0, sizeof b->extent);
            b->useCount = 0;
            BKF_ReleaseMapping(b);
        }
        ++done;
    }
    return done;
}

// Commits what BKF_FlushBlocks has staged: the index is written to a temporary file, renamed to
// the new index, and then the waiting files are moved into place. Returns 0 on success and 1 on
// failure.
int BKF_WriteIndex(BKF_STORE* s)
{
    int count = (int)s->blocks.GetSize();
    // For the names (A, empty, B, empty) the count becomes 3. The unnamed slot in the middle is
    // kept and saved with its empty name.
    while (count > 0 && s->blocks[count - 1]->fileName.IsEmpty())
        --count;
    BKF_ResizeBlockArray(&s->blocks, count);
    if (s->folder.IsEmpty())
        return 0;
    CString path = s->folder + kIndexName;
    if (count == 0) {
        // No block is named: no new block file waits either.
        UndoPendingWrites(s);
        // The new index goes before the old one. If it were left behind alone, the next read of
        // the folder would take it for a committed flush and bring the blocks back.
        DeleteFileA(path + kNewSuffix);
        DeleteFileA(path);
    } else {
        // A half-written index must not appear under the name that means a commit, so it is built
        // under a name that the recovery ignores.
        CString temp = path + ".tmp";
        bool ok = true;
        {
            QuietFiles quiet;
            FILE_RECORD* f = FILE_OpenVersioned(temp, "wb", BKF_INDEX_VERSION);
            if (!f) {
                ok = false;
            } else {
                f->quiet = 1;
                // After the first failure the remaining writes are skipped, and ok carries the
                // result to the end.
                auto put = [&](const void* v, size_t n) {
                    if (ok && FILE_Write(v, n, 1, f) != 1)
                        ok = false;
                };
                auto putName = [&](const CString& name) {
                    if (ok && FILE_WriteString(name, f) == 0)
                        ok = false;
                };
                // The order and sizes of the fields from here on must match what ReadIndexFile
                // takes.
                put(&s->cellWidth, 8);
                put(&s->cellHeight, 8);
                put(&s->cellsPerBlockX, 4);
                put(&s->cellsPerBlockY, 4);
                int16_t blocks = (int16_t)count;
                put(&blocks, 2);
                for (int i = 0; i < count; ++i) {
                    BKF_BLOCK* b = s->blocks[i];
                    putName(b->fileName);
                    put(&b->column, 4);
                    put(&b->row, 4);
                    put(b->extent, 32);
                }
                int16_t levels = s->levelCount;
                put(&levels, 2);
                for (int i = 0; i < s->levelCount && i < s->levels.GetSize(); ++i) {
                    const BKF_LEVEL& lv = s->levels[i];
                    putName(lv.name);
                    put(&lv.value1, 1);
                    put(&lv.value2, 4);
                    put(&lv.value3, 4);
                }
                ok = ok && !f->writeFailed;
                ok = CloseWritten(f) && ok;
            }
        }
        // Every new block file of the flush must still be there before the commit names it.
        for (INT_PTR i = 0; ok && i < s->pendingWrites.GetSize(); ++i)
            ok = Exists(Join(s->folder, s->pendingWrites[i]) + kNewSuffix);
        // The complete new index under its new name is the commit of the flush.
        if (!ok || !MoveFileExA(temp, path + kNewSuffix, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            DeleteFileA(temp);
            UndoPendingWrites(s);
            ShowProblem(kWriteCaption, "索引ファイル[ %s ]を書き込めませんでした。\n%s", path,
                        "変更はメモリに残っています。前回の索引ファイルとブロックファイルはそのまま残っています。");
            return 1;
        }
        // Must come right after the commit. The waiting files now belong to a committed flush, and
        // an entry left in this list would let BKF_DestroyStore or UndoPendingWrites delete them.
        s->pendingWrites.RemoveAll();
        if (!FinishOrUndoFlush(s->folder, false)) {
            ShowProblem(kWriteCaption, "索引ファイル[ %s ]の書き込みを終えられません。\n%s", path,
                        "ブロックファイルを置き換えられません。次に開くときに書き込みを終えます。");
            return 1;
        }
    }
    // Block files of emptied blocks are no longer named by the index.
    for (INT_PTR k = 0; k < s->pendingDeletes.GetSize(); ++k) {
        // A name planned for deletion may have been given to another block since, so the file is
        // kept if any block still carries it.
        bool named = false;
        for (int i = 0; i < count && !named; ++i)
            named = s->blocks[i]->fileName == s->pendingDeletes[k];
        if (!named)
            FILE_DeleteFiles(Join(s->folder, s->pendingDeletes[k]));
    }
    s->pendingDeletes.RemoveAll();
    return 0;
}

// Throws away held blocks without writing them; a later load reads the last stored file again.
// Blocks with an ordinary use count are left alone, since someone may still be using them.
void BKF_DiscardBlocks(BKF_STORE* s, int n)
{
    if (n >= s->blocks.GetSize())
        return;
    int first = n < 0 ? 0 : n, last = n < 0 ? (int)s->blocks.GetSize() - 1 : n;
    for (int i = first; i <= last; ++i) {
        BKF_BLOCK* b = s->blocks[i];
        if (BKF_BlockInUse(b) && b->mapping && b->useCount == BKF_HELD) {
            BKF_ReleaseMapping(b);
            b->useCount = 0;
        }
    }
    // The array is shortened only when all blocks are discarded, so discarding a single block does
    // not change the block count.
    if (n >= 0)
        return;
    int count = (int)s->blocks.GetSize();
    // Drops slots from the end until one is worth keeping: a block whose file exists, or an
    // unnamed one still in use. If slot 0 has a file, slot 1 is unused and slot 2 is named but was
    // never stored, the count goes from 3 to 1.
    while (count > 0) {
        BKF_BLOCK* b = s->blocks[count - 1];
        if (BKF_BlockInUse(b)) {
            if (b->fileName.IsEmpty() || _access(Join(s->folder, b->fileName), 0) == 0)
                break;
        }
        --count;
    }
    BKF_ResizeBlockArray(&s->blocks, count);
}
