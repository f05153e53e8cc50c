// The store against damaged and hostile files and failing writes, and the element operations
// inside blocks: cells, reuse of numbers and positions, in-place replace, moves, listings.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "bkf_fixture.h"
#include "seams/seams_file.h"
#include "support/seam_override.h"

namespace {
// Writes the bytes of v at a byte offset. The type is named at the call because it sets how many
// bytes change: Put<int16_t> changes two, Put<int32_t> four. The caller keeps offset + sizeof(T)
// within the buffer, as nothing here checks it.
template <class T>
void Put(std::vector<unsigned char>& b, size_t offset, T v)
{
    // memcpy because the file's fields are packed: an int64_t at offset 74 or 94 is not aligned,
    // so a store through a cast pointer would be undefined.
    memcpy(b.data() + offset, &v, sizeof v);
}

// The golden block of the store tests: point, polyline of 3 vertices, text "ab".
void BuildThree(BKF_STORE* s)
{
    // The three elements are of different types, and numbers are counted per type, so each becomes
    // element 0 of its own type. Tests that replace or fetch "element 0" rely on this.
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 5, kX0 + 5);
    ELEM_POLYLINE_CLASS* l = MakePolyline(kX0 + 15, kX0 + 5, 3);
    ELEM_TEXT_CLASS* t = MakeText(kX0 + 25, kX0 + 25, "ab");
    AddAt(s, 0, p);
    AddAt(s, 0, l);
    AddAt(s, 0, t);
    // The elements are deleted straight after the adds, so what the store later flushes and counts
    // has to be its own copy.
    delete p;
    delete l;
    delete t;
}

// Offsets of that block file (see the golden-bytes test).
const size_t kCellTable = 102, kEntries = 510, kSlots = 534, kPoint = 822, kLine = 869, kLineData = 905,
             kTextData = 1042, kSize = 1049;

// One way to spoil a good file. The entries are lambdas without captures, which convert to plain
// function pointers; apply edits the bytes in place and may also resize them.
struct Damage {
    const char* what;
    void (*apply)(std::vector<unsigned char>& b);
};
const Damage kDamages[] = {
    {"truncated header", [](std::vector<unsigned char>& b) { b.resize(50); }},
    {"truncated text data", [](std::vector<unsigned char>& b) { b.resize(kSize - 2); }},
    {"empty file", [](std::vector<unsigned char>& b) { b.clear(); }},
    {"level array past the end", [](std::vector<unsigned char>& b) { Put<int64_t>(b, 74, 0x7FFFFFFF); }},
    {"level count too large", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 72, 30000); }},
    {"cell table past the end", [](std::vector<unsigned char>& b) { Put<int64_t>(b, 94, kSize - 100); }},
    {"cell table before the header's end", [](std::vector<unsigned char>& b) { Put<int64_t>(b, 94, 10); }},
    {"entry count that does not fit", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kCellTable, 0x10000000); }},
    {"negative entry count", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kCellTable, -5); }},
    {"free position out of range",
     [](std::vector<unsigned char>& b) {
         // Claims one free position and points its list at the cell entries, so that the bytes of
         // the first entry are read as the position number.
         Put<int32_t>(b, kCellTable + 12, 1);
         Put<int64_t>(b, kCellTable + 16, kEntries);
     }},
    {"type-slot count too large", [](std::vector<unsigned char>& b) { Put<int32_t>(b, 82, 200); }},
    {"negative type-slot count", [](std::vector<unsigned char>& b) { Put<int32_t>(b, 82, -1); }},
    {"record count that does not fit", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kSlots + 64, 5000); }},
    {"pointer length past the end", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kTextData, 0x7FFFFFFF); }},
    {"text without its terminator", [](std::vector<unsigned char>& b) { b[kTextData + 4 + 2] = 'c'; }},
    {"pointer field elsewhere", [](std::vector<unsigned char>& b) { Put<int64_t>(b, kLine + 7, 200); }},
    {"vertex count beyond its data", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kLine + 3, 1000000); }},
    {"not-a-number coordinate", [](std::vector<unsigned char>& b) { Put<double>(b, kPoint + 1, NAN); }},
    {"zero cells", [](std::vector<unsigned char>& b) { Put<int32_t>(b, 64, 0); }},
    {"huge cell grid", [](std::vector<unsigned char>& b) { Put<int32_t>(b, 64, 0x40000000); }},
    {"infinite extent", [](std::vector<unsigned char>& b) { Put<double>(b, 0, INFINITY); }},
    {"vertex data length mismatch", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kLineData, 16); }},
    // Sound counts and references, but a listed element that cannot be fetched.
    {"cell entry beyond its kind's elements", [](std::vector<unsigned char>& b) { Put<int32_t>(b, kEntries + 2, 99); }},
    {"cell entry of a kind without elements", [](std::vector<unsigned char>& b) { b[kEntries + 1] = 5; }},
    {"element placed at another position",
     [](std::vector<unsigned char>& b) {
         // The element information is found through the offset stored in the type slot, not
         // through a constant. Within it the level lies at +1 and the position at +9.
         int64_t info;
         memcpy(&info, b.data() + kSlots + 12, sizeof info);  // the points' element information
         // The cell holds a single entry, at position 0, so position 7 contradicts the cell table
         // although both parts are well formed by themselves.
         Put<int32_t>(b, (size_t)info + 9, 7);
     }},
    {"element placed at another level",
     [](std::vector<unsigned char>& b) {
         // Same path as above, but the level is changed to 1 while the element is listed in a cell
         // of level 0.
         int64_t info;
         memcpy(&info, b.data() + kSlots + 12, sizeof info);
         Put<int32_t>(b, (size_t)info + 1, 1);
     }},
};

// The fixture is built anew for each table entry, so a refused file in one case leaves no state in
// the store of the next.
class BkfDamaged : public BkfTest, public ::testing::WithParamInterface<Damage> {};

// Counts and, from a chosen call on, fails the writes of the file layer.
struct WriteFailure {
    // The state is static because the replacement must have the plain signature of WriteFile and
    // has no object to carry it. failAt counts from 1; 0 lets the calls through and just counts
    // them.
    static int calls, failAt;
    static BOOL WINAPI Write(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED ov)
    {
        ++calls;
        // The test is for equality, so one call fails and the later ones reach the disk again.
        // That shows whether the code carries on after a failure that does not repeat.
        if (failAt > 0 && calls == failAt) {
            // A failed write reports zero bytes done, so a caller that looks at the count instead
            // of the result sees the failure too.
            if (done)
                *done = 0;
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return WriteFile(file, buffer, bytes, done, ov);
    }
};
int WriteFailure::calls = 0;
int WriteFailure::failAt = 0;

// True when no name in the folder matches the pattern. The search handle is closed on the path
// where a match was found; the other path has none to close.
bool NoFilesLike(const std::string& dir, const char* pattern)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    FindClose(h);
    return false;
}
// No temporary file and no new file of a flush is left in the folder.
bool NoTempFiles(const std::string& dir) { return NoFilesLike(dir, "*.tmp") && NoFilesLike(dir, "*.new"); }
}  // namespace

TEST_P(BkfDamaged, RefusedMappedAndLoadedWithAMessage)
{
    InitStore(&store);
    BuildThree(&store);
    // A flush returns the number of blocks it wrote, and writing the index returns 0 on success.
    // The new block file gets its final name with the index, so both steps come before the file is
    // read below.
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    // Drops the blocks from memory; otherwise the map below could be answered from there and the
    // damaged file would not be read.
    BKF_DiscardBlocks(&store, -1);
    std::vector<unsigned char> good = ReadAll(Path("00000000.bkf"));
    // Ties the offset constants to the real layout. The text data ends the file: 1042 + 4 length
    // bytes + 3 bytes of "ab" with its terminator = 1049. If the format changes, this stops the
    // test before damage lands on the wrong field.
    ASSERT_EQ(good.size(), kSize);
    std::vector<unsigned char> bad = good;
    GetParam().apply(bad);
    WriteAll(Path("00000000.bkf"), bad);

    EXPECT_EQ(BKF_MapBlock(&store, 0, 0), nullptr) << GetParam().what;
    // A refusal has to release what was opened for the check: a mapping or use count left behind
    // would keep the file in use and block the rewrite further down.
    EXPECT_EQ(store.blocks[0]->mapping, nullptr);
    EXPECT_EQ(store.blocks[0]->useCount, 0u);
    EXPECT_EQ(BKF_LoadBlocks(&store, 0), nullptr);
    EXPECT_EQ(BKF_CountAllElements(&store, -1, -1), 0);
    CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&> list;
    BKF_ListElements(&store, -1, -1, -1, &list);
    EXPECT_EQ(list.GetSize(), 0);
    std::vector<BoxRecord> shown = boxes->Boxes();
    // Mapping and loading were both tried on the same file, hence at least two messages.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "ブロックデータ異常");
    EXPECT_NE(shown[0].text.find("00000000.bkf"), std::string::npos);
    // An add into that block is refused rather than starting the block anew over the file.
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 6, kX0 + 6);
    EXPECT_EQ(AddAt(&store, 0, p).block, -1);
    delete p;
    // The refused add left nothing to write, so the flush count is 0, and no second record for the
    // same block was appended to the store.
    EXPECT_EQ(BKF_FlushBlocks(&store, -1), 0);
    EXPECT_EQ(store.blocks.GetSize(), 1);
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), bad) << "a refused file is left as it is";

    // The good file works again in the same store.
    WriteAll(Path("00000000.bkf"), good);
    // The refusal is not remembered: the file is checked again at the next use, and the same store
    // object then counts the three elements.
    EXPECT_EQ(BKF_CountAllElements(&store, -1, -1), 3);
}

INSTANTIATE_TEST_SUITE_P(Files, BkfDamaged, ::testing::ValuesIn(kDamages));

// Damage to the index file. It has a 128-byte header, then cell sizes and cells per block, the
// block count at +24 and the block record from +26. The record is 55 bytes long and starts with
// the name size and the 13 bytes of "00000000.bkf" with its terminator, which puts the level count
// at +81.
struct IndexDamage {
    const char* what;
    void (*apply)(std::vector<unsigned char>& b);
};
const IndexDamage kIndexDamages[] = {
    {"truncated body", [](std::vector<unsigned char>& b) { b.resize(128 + 30); }},
    {"header only", [](std::vector<unsigned char>& b) { b.resize(128); }},
    {"short header", [](std::vector<unsigned char>& b) { b.resize(60); }},
    {"negative block count", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 128 + 24, -3); }},
    {"block count past the end", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 128 + 24, 400); }},
    {"name size zero", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 128 + 26, 0); }},
    {"name size past the end", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 128 + 26, 30000); }},
    {"name leaving the folder", [](std::vector<unsigned char>& b) { memcpy(b.data() + 128 + 28, "..\\..\\xy.bkf", 13); }},
    {"name of another block", [](std::vector<unsigned char>& b) { b[128 + 28 + 3] = '7'; }},
    {"name without terminator", [](std::vector<unsigned char>& b) { b[128 + 28 + 12] = 'x'; }},
    {"zero cell width", [](std::vector<unsigned char>& b) { Put<double>(b, 128, 0.0); }},
    {"negative cells per block", [](std::vector<unsigned char>& b) { Put<int32_t>(b, 128 + 16, -4); }},
    {"level count past the end", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 128 + 81, 9); }},
    {"the same block twice",
     [](std::vector<unsigned char>& b) {
         // The block record repeated in place of the level count and what follows.
         std::vector<unsigned char> rec(b.begin() + 128 + 26, b.begin() + 128 + 26 + 55);
         // Cuts the file to 128 + 26 + 55 = 209 bytes, just after the one block record, before the
         // copy is appended.
         b.resize(128 + 26 + 55);
         b.insert(b.end(), rec.begin(), rec.end());
         b.push_back(0);
         b.push_back(0);
         // Sets the low byte of the block count to 2, and the two zero bytes before it are a level
         // count of 0. Counts and lengths therefore agree with the file, and the repeated block is
         // what remains to be refused.
         b[128 + 24] = 2;
     }},
    {"other format version", [](std::vector<unsigned char>& b) { Put<int16_t>(b, 8, 109); }},
    {"not a versioned file", [](std::vector<unsigned char>& b) { memcpy(b.data(), "XXXX", 4); }},
};

class BkfDamagedIndex : public BkfTest, public ::testing::WithParamInterface<IndexDamage> {};

TEST_P(BkfDamagedIndex, RefusedAndTheStoreIsKept)
{
    InitStore(&store);
    BuildThree(&store);
    // One level is added so that the index has a level part after its block record. The array and
    // levelCount are set together by hand.
    BKF_LEVEL lv;
    lv.name = "L0";
    store.levels.Add(lv);
    store.levelCount = 1;
    BKF_FlushBlocks(&store, -1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    std::vector<unsigned char> x = ReadAll(Path("BKF_DATA.INF"));
    GetParam().apply(x);
    WriteAll(Path("BKF_DATA.INF"), x);

    BKF_STORE other;
    // The target store gets values that differ from those in the file, and a block of its own, so
    // a reader that fills in fields before it has checked the whole index shows up below.
    BKF_InitStore(&other, "keep", 2, 3, 5, 6);
    other.blocks.Add(BKF_ConstructBlock());
    // Three results are told apart: 0 for an index that was read, 1 for no index file, and -1 for
    // a refused one.
    EXPECT_EQ(BKF_ReadIndex(&other, dir.c_str()), -1) << GetParam().what;
    EXPECT_EQ(other.folder, CString("keep"));
    EXPECT_EQ(other.cellsPerBlockX, 5);
    EXPECT_EQ(other.blocks.GetSize(), 1);
    ASSERT_GE(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "ブロックデータ異常");
    BKF_DestroyStore(&other);
}

INSTANTIATE_TEST_SUITE_P(Files, BkfDamagedIndex, ::testing::ValuesIn(kIndexDamages));

TEST_F(BkfTest, MissingIndexIsNoStoreYet)
{
    BKF_STORE other;
    // A missing index gives 1 without a message, unlike a damaged one, so a folder without a store
    // can be told from a broken store.
    EXPECT_EQ(BKF_ReadIndex(&other, dir.c_str()), 1);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(BkfTest, MissingBlockFileAsksAndCancelGivesNoBlock)
{
    InitStore(&store);
    BuildThree(&store);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    // The block has to leave memory before its file is deleted, or the map would not need the
    // file. The store still lists the block, so the missing file is an error here and not a new
    // block.
    BKF_DiscardBlocks(&store, -1);
    DeleteFileA(Path("00000000.bkf").c_str());
    EXPECT_EQ(BKF_MapBlock(&store, 0, 0), nullptr);
    ASSERT_EQ(boxes->Count(), 1u) << "the retry question, answered with cancel";
    EXPECT_NE(boxes->Boxes()[0].text.find("00000000.bkf"), std::string::npos);
}

// Counts and, at a chosen call, fails the closes of files (the handle is closed all the same,
// as when the platform reports a failure of the last write at close).
struct CloseFailure {
    // Works as WriteFailure does: failAt counts from 1, and 0 means that closes are counted and
    // none fails.
    static int calls, failAt;
    static BOOL WINAPI Close(HANDLE handle)
    {
        ++calls;
        BOOL ok = CloseHandle(handle);
        if (failAt > 0 && calls == failAt) {
            // Set after the real close, which could itself change the last error; the caller then
            // sees the simulated code.
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return ok;
    }
};
int CloseFailure::calls = 0;
int CloseFailure::failAt = 0;

// Every write (or close) of a flush and of the index fails once in turn: the previous files
// stay readable, the edit stays in memory, and a later flush writes it.
template <class SEAM, class FAILURE>
void FailEachCallInTurn(BkfTest* t, BKF_STORE* store, const std::string& dir, SEAM& seamSlot, SEAM fake,
                        int* calls, int* failAt)
{
    auto path = [&](const char* name) { return dir + "\\" + name; };
    // Cells of 10 by 10 and 4 by 4 cells per block make a block 40 units wide, which the offsets
    // in the edit below depend on.
    BKF_InitStore(store, dir.c_str(), 10, 10, 4, 4);
    BuildThree(store);
    ASSERT_EQ(BKF_FlushBlocks(store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(store), 0);
    BKF_DiscardBlocks(store, -1);
    const std::vector<unsigned char> oldBlock = ReadAll(path("00000000.bkf"));
    const std::vector<unsigned char> oldIndex = ReadAll(path("BKF_DATA.INF"));

    // Adds one point to the existing block and one at +46, past the 40-unit width, which opens the
    // block of file 00010000.bkf. The store then holds 3 + 2 = 5 elements in two blocks.
    auto edit = [&]() {
        ELEM_POINT_CLASS* p = MakePoint(kX0 + 6, kX0 + 6);
        AddAt(store, 0, p);
        ELEM_POINT_CLASS* q = MakePoint(kX0 + 46, kX0 + 6);  // a new block
        AddAt(store, 0, q);
        delete p;
        delete q;
    };
    // How many calls a flush and an index write make.
    edit();
    *calls = 0;
    *failAt = 0;
    {
        // The replacement is in force for this inner scope alone, so reads and comparisons outside
        // it neither count nor fail.
        SeamOverride<SEAM> seam(seamSlot, fake);
        ASSERT_EQ(BKF_FlushBlocks(store, -1), 2);
        ASSERT_EQ(BKF_WriteIndex(store), 0);
    }
    // The trial run makes the same edit as the loop, so its number of calls is the number of
    // places where a failure can be put.
    const int total = *calls;
    // Two block files and the index need at least one call each. A smaller total would mean that
    // some file does not go through the replaced function, and its failures would go untested.
    ASSERT_GE(total, 3);

    for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        // The store goes first, so that nothing it holds is open when its files are put back. The
        // second block's file is deleted because the trial run, and the final flush of the round
        // before, committed it.
        BKF_DestroyStore(store);
        DeleteFileA(path("00010000.bkf").c_str());
        WriteAll(path("00000000.bkf"), oldBlock);
        WriteAll(path("BKF_DATA.INF"), oldIndex);
        ASSERT_EQ(BKF_ReadIndex(store, dir.c_str()), 0);
        edit();
        *calls = 0;
        *failAt = k;
        // -9 marks that the index was not attempted. The flush reports failure as -1 and the index
        // write as 1, so the check after the scope accepts a report from either step.
        int flushed, indexed = -9;
        {
            SeamOverride<SEAM> seam(seamSlot, fake);
            flushed = BKF_FlushBlocks(store, -1);
            // The index is written only after a flush that succeeded, as a caller would do; an
            // index over half-written blocks would commit them.
            if (flushed > 0)
                indexed = BKF_WriteIndex(store);
        }
        EXPECT_TRUE(flushed == -1 || indexed == 1) << "the failure is reported";
        EXPECT_TRUE(NoTempFiles(dir));
        // Every file is the previous one: no block of the failed flush under the old index.
        EXPECT_EQ(ReadAll(path("BKF_DATA.INF")), oldIndex) << "the previous index stays";
        // Holds even when the flush itself succeeded and the index failed: a flush writes under
        // *.new names, and the index write puts them in place.
        EXPECT_EQ(ReadAll(path("00000000.bkf")), oldBlock) << "the previous block file stays";
        EXPECT_FALSE(PathExists(path("00010000.bkf"))) << "the new block is not there";
        // The previous files read back, mapped and loaded.
        BKF_STORE reread;
        // A second store reads from the disk alone, so the edit still held in the first one cannot
        // hide a damaged file. The count is taken once through mapping and once after loading.
        ASSERT_EQ(BKF_ReadIndex(&reread, dir.c_str()), 0);
        int mapped = BKF_CountAllElements(&reread, -1, -1);
        EXPECT_EQ(mapped, 3);
        BKF_LoadBlocks(&reread, 0);
        EXPECT_EQ(BKF_CountElements(&reread, 0, -1, -1), mapped);
        BKF_DestroyStore(&reread);
        // The edit was kept: a flush without failure writes it.
        EXPECT_EQ(BKF_CountAllElements(store, -1, -1), 5);
        // The replacement is gone by now, so this flush runs on the real functions and shows that
        // the failed attempt did not mark the blocks as written.
        ASSERT_GT(BKF_FlushBlocks(store, -1), 0);
        ASSERT_EQ(BKF_WriteIndex(store), 0);
        BKF_STORE after;
        ASSERT_EQ(BKF_ReadIndex(&after, dir.c_str()), 0);
        EXPECT_EQ(BKF_CountAllElements(&after, -1, -1), 5);
        BKF_DestroyStore(&after);
    }
    (void)t;
}

TEST_F(BkfTest, FailureAtEachWriteKeepsThePreviousFiles)
{
    // decltype gives the type of the function pointer behind the seam, so the same template serves
    // writes and closes with their different signatures.
    FailEachCallInTurn<decltype(SEAM_WriteFile), WriteFailure>(this, &store, dir, SEAM_WriteFile, &WriteFailure::Write,
                                                               &WriteFailure::calls, &WriteFailure::failAt);
    for (const BoxRecord& b : boxes->Boxes())
        EXPECT_EQ(b.caption, "ブロックデータ書き込みエラー");
}

TEST_F(BkfTest, FailureAtEachCloseKeepsThePreviousFiles)
{
    FailEachCallInTurn<decltype(SEAM_CloseHandle), CloseFailure>(this, &store, dir, SEAM_CloseHandle,
                                                                 &CloseFailure::Close, &CloseFailure::calls,
                                                                 &CloseFailure::failAt);
}

// A flush stopped half-way (the program ended between two of its steps) is finished when its
// new index stood whole, and undone otherwise: the folder then holds either every previous file
// or every new one.
TEST_F(BkfTest, OpeningFinishesOrUndoesAFlushThatStoppedHalfWay)
{
    InitStore(&store);
    BuildThree(&store);
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    BKF_DiscardBlocks(&store, -1);
    const std::vector<unsigned char> oldBlock = ReadAll(Path("00000000.bkf"));
    const std::vector<unsigned char> oldIndex = ReadAll(Path("BKF_DATA.INF"));
    // Same edit as in the failure tests: one point in the old block and one in a new block, which
    // gives an old set of 3 elements and a new set of 5.
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 6, kX0 + 6);
    AddAt(&store, 0, p);
    ELEM_POINT_CLASS* q = MakePoint(kX0 + 46, kX0 + 6);  // a new block
    AddAt(&store, 0, q);
    delete p;
    delete q;
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 2);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    BKF_DestroyStore(&store);
    const std::vector<unsigned char> newBlock = ReadAll(Path("00000000.bkf"));
    const std::vector<unsigned char> newBlock1 = ReadAll(Path("00010000.bkf"));
    const std::vector<unsigned char> newIndex = ReadAll(Path("BKF_DATA.INF"));
    // An empty vector stands for "no such file" in the table below, so a new block that read back
    // empty would turn its cases into different ones.
    ASSERT_FALSE(newBlock1.empty());
    ASSERT_NE(newIndex, oldIndex);
    // Nine bytes short, like an index whose writing was interrupted; it must not count as whole.
    std::vector<unsigned char> cutIndex(newIndex.begin(), newIndex.end() - 9);

    const std::vector<unsigned char> none;
    // The rows follow the steps of a commit: new block files, then the new index, then the blocks
    // replaced one by one, with the index last. A whole BKF_DATA.INF.new decides the outcome: with
    // it the remaining replacements are carried out, without it the new files are dropped.
    const struct {
        const char* what;
        // References, not copies: the vectors above, none and cutIndex included, have to outlive
        // the table.
        const std::vector<unsigned char>&index, &block0, &block1;           // the files as they stand
        const std::vector<unsigned char>&newIndexFile, &new0, &new1;        // the files under their new names
        bool newSet;
    } cases[] = {
        {"new blocks written, no new index", oldIndex, oldBlock, none, none, newBlock, newBlock1, false},
        {"one new block written", oldIndex, oldBlock, none, none, newBlock, none, false},
        {"new index cut short", oldIndex, oldBlock, none, cutIndex, newBlock, newBlock1, false},
        {"new index whole, nothing replaced", oldIndex, oldBlock, none, newIndex, newBlock, newBlock1, true},
        {"first block replaced", oldIndex, newBlock, none, newIndex, none, newBlock1, true},
        {"every block replaced", oldIndex, newBlock, newBlock1, newIndex, none, none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto place = [&](const char* name, const std::vector<unsigned char>& bytes) {
            // Deletes first, so that a file left by the previous case does not survive where this
            // one wants none.
            DeleteFileA(Path(name).c_str());
            if (!bytes.empty())
                WriteAll(Path(name), bytes);
        };
        place("BKF_DATA.INF", c.index);
        place("00000000.bkf", c.block0);
        place("00010000.bkf", c.block1);
        place("BKF_DATA.INF.new", c.newIndexFile);
        place("00000000.bkf.new", c.new0);
        place("00010000.bkf.new", c.new1);
        size_t shown = boxes->Count();
        BKF_STORE reread;
        // Reading the index is what finishes or undoes the stopped flush. It does so without a
        // message, as the unchanged box count confirms.
        ASSERT_EQ(BKF_ReadIndex(&reread, dir.c_str()), 0);
        EXPECT_EQ(boxes->Count(), shown);
        EXPECT_TRUE(NoTempFiles(dir));
        if (c.newSet) {
            EXPECT_EQ(ReadAll(Path("BKF_DATA.INF")), newIndex);
            EXPECT_EQ(ReadAll(Path("00000000.bkf")), newBlock);
            EXPECT_EQ(ReadAll(Path("00010000.bkf")), newBlock1);
            EXPECT_EQ(BKF_CountAllElements(&reread, -1, -1), 5);
        } else {
            EXPECT_EQ(ReadAll(Path("BKF_DATA.INF")), oldIndex);
            EXPECT_EQ(ReadAll(Path("00000000.bkf")), oldBlock);
            EXPECT_FALSE(PathExists(Path("00010000.bkf")));
            EXPECT_EQ(BKF_CountAllElements(&reread, -1, -1), 3);
        }
        // Lets go of the files before the next case deletes and rewrites them.
        BKF_DestroyStore(&reread);
    }
}

// A flush whose index is never written leaves no new file behind once its store is gone.
TEST_F(BkfTest, StoreGoneBeforeItsIndexLeavesThePreviousFiles)
{
    InitStore(&store);
    BuildThree(&store);
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    BKF_DiscardBlocks(&store, -1);
    const std::vector<unsigned char> oldBlock = ReadAll(Path("00000000.bkf"));
    const std::vector<unsigned char> oldIndex = ReadAll(Path("BKF_DATA.INF"));
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 6, kX0 + 6);
    AddAt(&store, 0, p);
    delete p;
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), oldBlock) << "a flush replaces nothing before its index";
    // Destroying the store removes the *.new file of the uncommitted flush, so a later opening
    // finds nothing to finish or undo.
    BKF_DestroyStore(&store);
    EXPECT_TRUE(NoTempFiles(dir));
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), oldBlock);
    EXPECT_EQ(ReadAll(Path("BKF_DATA.INF")), oldIndex);

    // A new block file that went missing before the index (another program removed it) is not
    // committed: the index and the blocks stay the previous ones and the change stays in memory.
    ASSERT_EQ(BKF_ReadIndex(&store, dir.c_str()), 0);
    p = MakePoint(kX0 + 7, kX0 + 6);
    AddAt(&store, 0, p);
    delete p;
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    // The delete has to succeed, which also proves that the flush wrote under exactly this name.
    ASSERT_TRUE(DeleteFileA(Path("00000000.bkf.new").c_str()));
    size_t shown = boxes->Count();
    EXPECT_EQ(BKF_WriteIndex(&store), 1);
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(boxes->Boxes().back().caption, "ブロックデータ書き込みエラー");
    EXPECT_TRUE(NoTempFiles(dir));
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), oldBlock);
    EXPECT_EQ(ReadAll(Path("BKF_DATA.INF")), oldIndex);
    // 3 elements from the file and the one added since; the failed index write did not drop the
    // point from memory.
    EXPECT_EQ(BKF_CountAllElements(&store, -1, -1), 4);
    // Returns 1 again: the block still counts as changed after the failed commit, so its new file
    // is written once more.
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    BKF_STORE reread;
    ASSERT_EQ(BKF_ReadIndex(&reread, dir.c_str()), 0);
    EXPECT_EQ(BKF_CountAllElements(&reread, -1, -1), 4);
    BKF_DestroyStore(&reread);
}

// ---- element operations ----

TEST_F(BkfTest, CellsReuseAndListings)
{
    InitStore(&store);
    ELEM_POINT_CLASS* a = MakePoint(kX0 + 5, kX0 + 5);
    ELEM_POINT_CLASS* b = MakePoint(kX0 + 6, kX0 + 5);
    ELEM_POINT_CLASS* c = MakePoint(kX0 + 7, kX0 + 5);
    ELEM_SEGMENT_CLASS across;
    // The segment runs from x = 8 to x = 12 and so crosses the border between the 10-unit cells at
    // x = 10.
    across.rec.x1 = kX0 + 8, across.rec.y1 = kX0 + 8, across.rec.x2 = kX0 + 12, across.rec.y2 = kX0 + 9;
    BKF_ELEMENT_REF ra = AddAt(&store, 0, a), rb = AddAt(&store, 0, b), rc = AddAt(&store, 0, c);
    BKF_ELEMENT_REF rs = AddAt(&store, 2, &across);
    EXPECT_EQ(rb.element, 1);
    BKF_HOLDER* h = &store.blocks[0]->mapping->holder;
    int level, cell, position;
    ASSERT_EQ(BKF_FindElementEntry(h, 1, rs.element, &level, &cell, &position), 1);
    EXPECT_EQ(level, 2);
    // The 4 by 4 cells have numbers 0 to 15, so 16 is the extra cell for elements that fit in none
    // of them.
    EXPECT_EQ(cell, 16) << "a box across a cell border goes to the overflow cell";
    ASSERT_EQ(BKF_FindElementEntry(h, 0, rb.element, &level, &cell, &position), 1);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(position, 1);

    // Deleted numbers and positions come back last freed first.
    BKF_DeleteElement(&store, 0, 0, ra.element);
    // Frees number 0 and then number 1, so the next add gets number and position 1 and the one
    // after it number 0.
    BKF_DeleteElement(&store, 0, 0, rb.element);
    EXPECT_EQ(BKF_FindElementEntry(h, 0, rb.element, &level, &cell, &position), 0);
    ELEM_POINT_CLASS fetched;
    // The two lookups report in opposite ways: BKF_GetElement returns 0 for success and 1 for
    // failure, BKF_FindElementEntry 1 for found and 0 for not found.
    EXPECT_EQ(BKF_GetElement(h, rb.element, &fetched), 1) << "a deleted element is not fetched";
    EXPECT_EQ(BKF_GetElement(h, 99, &fetched), 1);
    ELEM_CIRCLE_CLASS circle;
    EXPECT_EQ(BKF_GetElement(h, 0, &circle), 1) << "a type the block never held";
    BKF_ELEMENT_REF again = AddAt(&store, 0, a);
    EXPECT_EQ(again.element, rb.element);
    ASSERT_EQ(BKF_FindElementEntry(h, 0, again.element, &level, &cell, &position), 1);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(AddAt(&store, 0, a).element, ra.element);

    EXPECT_EQ(BKF_CountAllElements(&store, -1, -1), 4);
    EXPECT_EQ(BKF_CountAllElements(&store, 0, 0), 3);
    EXPECT_EQ(BKF_CountAllElements(&store, 2, -1), 1);
    EXPECT_EQ(BKF_CountAllElements(&store, 7, -1), 0) << "a level beyond the count";
    // An entry left out of listings is still counted.
    BKF_CELL* cells = BKF_LevelCells(h, 0);
    // Entry 2 of the cell is point c, whose position was not touched by the deletes. Bit 2 hides
    // it from listings, so the list has 4 - 1 = 3 elements while the counts stay as they were.
    reinterpret_cast<BKF_CELL_ENTRY*>(cells[0].entries)[2].flags |= 2;
    CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&> list;
    BKF_ListElements(&store, -1, -1, -1, &list);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[2].level, 2);
    EXPECT_EQ(list[2].typeId, 1);
    // The arguments select block, level and type, with -1 for no restriction. The result of 2, not
    // 3 + 2, shows that the list is emptied before it is filled.
    BKF_ListElements(&store, -1, 0, 0, &list);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(BKF_CountAllElements(&store, 0, 0), 3);
    BKF_ListElements(&store, 5, -1, -1, &list);
    EXPECT_EQ(list.GetSize(), 0) << "a block beyond the store";
    delete a;
    delete b;
    delete c;
    (void)rc;
}

TEST_F(BkfTest, BlockColumnsAndRefusedPositions)
{
    InitStore(&store);
    // Half a block left of the origin gives -0.5, which has to round down to -1. Cutting off the
    // fraction would give 0 and put the point into the first column.
    EXPECT_EQ(BKF_BlockCoordinate(-300000 - 0.5 * 40, 40), -1);
    EXPECT_EQ(BKF_BlockCoordinate(-300000, 40), 0);
    EXPECT_EQ(BKF_BlockCoordinate(-300000 + 40 * 3 + 1, 40), 3);
    ELEM_POINT_CLASS* p = MakePoint(-300000 - 20, 0);
    BKF_ELEMENT_REF r = AddAt(&store, 0, p);
    EXPECT_EQ(r.block, -1) << "a block name has four digits: column -1 has none";
    EXPECT_EQ(r.element, -1);
    // The refusal comes before a block is made, so no empty block is left in the store.
    EXPECT_EQ(store.blocks.GetSize(), 0);
    BKF_ELEMENT_REF big;
    // 10000 is the first column number with five digits and would not fit the name, which is four
    // digits for each of the two numbers: 3 and 12 give 00030012.
    BKF_AddElement(&store, &big, 0, p, 10000, 0, 0, 0, 0, 0);
    EXPECT_EQ(big.block, -1);
    EXPECT_EQ(BKF_BlockFileName(3, 12), CString("00030012.bkf"));
    delete p;
}

TEST_F(BkfTest, GrowthOfCellEntries)
{
    BKF_CELL cell = {};
    BKF_CELL_ENTRY e = {1, 0, 0, 0};
    ELEM_AddCellEntry(&cell, &e);
    void* first = reinterpret_cast<void*>(cell.entries);
    // The expected point of growth is worked out from the real size of the memory block, as
    // GlobalAlloc may give more than was asked for. An entry takes 8 bytes, so 8000 bytes hold
    // 1000.
    SIZE_T size = GlobalSize(first);
    EXPECT_GE(size, 8000u);
    int grownAt = -1;
    for (int i = 1; i < 3000 && grownAt < 0; ++i) {
        e.element = i;
        ELEM_AddCellEntry(&cell, &e);
        if (GlobalSize(reinterpret_cast<void*>(cell.entries)) != size)
            grownAt = i;
    }
    // The block grows when it has no room for one more: to n + n / 3 + 1000 entries.
    ASSERT_EQ(grownAt, (int)(size / 8));
    EXPECT_GE(GlobalSize(reinterpret_cast<void*>(cell.entries)), (SIZE_T)8 * (grownAt + grownAt / 3 + 1000));
    EXPECT_EQ(reinterpret_cast<BKF_CELL_ENTRY*>(cell.entries)[grownAt].element, grownAt);
    // The cell belongs to no store, so the test frees the entries itself. The field keeps their
    // address as an integer, hence the casts.
    GlobalFree(reinterpret_cast<void*>(cell.entries));
}

TEST_F(BkfTest, ReplaceInPlaceSizeChangesAndMoves)
{
    InitStore(&store);
    BuildThree(&store);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    BKF_DiscardBlocks(&store, -1);
    std::vector<unsigned char> before = ReadAll(Path("00000000.bkf"));

    // Same cell, same sizes, block not held: written through the read-write mapping.
    ELEM_TEXT_CLASS* t = MakeText(kX0 + 25.1, kX0 + 25, "xy");
    t->rec.colour = 9;
    BKF_ELEMENT_REF r;
    BKF_ReplaceElement(&store, &r, 0, 0, t);
    EXPECT_EQ(r.block, 0);
    EXPECT_EQ(r.element, 0);
    EXPECT_EQ(r.typeId, 8);
    EXPECT_NE(store.blocks[0]->useCount, BKF_HELD);
    EXPECT_EQ(store.blocks[0]->mapping, nullptr) << "the read-write mapping is released after its use";
    std::vector<unsigned char> after = ReadAll(Path("00000000.bkf"));
    ASSERT_EQ(after.size(), before.size());
    // Skips the 4 length bytes and compares 3, so the terminator is checked as well.
    EXPECT_EQ(memcmp(after.data() + kTextData + 4, "xy", 3), 0) << "changed without a flush";
    EXPECT_EQ(after[961], 9) << "the record's colour byte";
    {
        BKF_STORE reread;
        BKF_ReadIndex(&reread, dir.c_str());
        BKF_MAPPING* m = BKF_LoadBlocks(&reread, 0);
        ASSERT_NE(m, nullptr);
        ELEM_TEXT_CLASS back;
        ASSERT_EQ(BKF_GetElement(&m->holder, 0, &back), 0);
        EXPECT_STREQ(back.rec.text, "xy");
        EXPECT_EQ(back.rec.x, kX0 + 25.1);
        BKF_DestroyStore(&reread);
    }

    // A longer text: the block is loaded and held, the file unchanged until the flush.
    ELEM_TEXT_CLASS* longer = MakeText(kX0 + 25, kX0 + 25, "xyz");
    BKF_ReplaceElement(&store, &r, 0, 0, longer);
    EXPECT_EQ(r.element, 0);
    EXPECT_EQ(store.blocks[0]->useCount, BKF_HELD);
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), after);
    ELEM_TEXT_CLASS back;
    ASSERT_EQ(BKF_GetElement(&store.blocks[0]->mapping->holder, 0, &back), 0);
    EXPECT_STREQ(back.rec.text, "xyz");

    // A move into another block: deleted there and added here, keeping its level.
    ELEM_POINT_CLASS moved;
    ASSERT_EQ(BKF_GetElement(&store.blocks[0]->mapping->holder, 0, &moved), 0);
    // From x = +5 to +105, which is block column 2 (105 / 40 = 2.6). The result is block 1 all the
    // same, because r.block is the index in the store's list and not the column.
    moved.rec.x += 100;
    BKF_ReplaceElement(&store, &r, 0, 0, &moved);
    EXPECT_EQ(r.block, 1);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(BKF_CountElements(&store, 0, -1, 0), 0);
    EXPECT_EQ(BKF_CountElements(&store, 1, -1, 0), 1);
    // Outside the block grid: refused, nothing changes.
    moved.rec.x = -400000;
    BKF_ReplaceElement(&store, &r, 1, 0, &moved);
    EXPECT_EQ(r.block, -1);
    EXPECT_EQ(BKF_CountElements(&store, 1, -1, 0), 1);
    // Both blocks changed, one by losing the point and the other by gaining it. Read back, the two
    // files together still hold three elements.
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 2);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    BKF_STORE reread;
    ASSERT_EQ(BKF_ReadIndex(&reread, dir.c_str()), 0);
    EXPECT_EQ(BKF_CountAllElements(&reread, -1, -1), 3);
    BKF_DestroyStore(&reread);
    delete t;
    delete longer;
}
