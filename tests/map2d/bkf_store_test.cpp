// The BKF store: golden bytes of a block file and of the index, every stored file read back
// mapped and loaded with identical elements, the mapping states, flush and discard rules.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "bkf_fixture.h"

namespace {
// Copies with memcpy because the format packs its fields without padding: offset 74, for instance,
// holds an 8-byte value. The offset is not checked here, so a test compares the file's size before
// it reads fields.
template <class T>
T At(const std::vector<unsigned char>& b, size_t offset)
{
    T v;
    memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// One level, a point in cell 0, a polyline of 3 vertices in cell 1 and a text in cell 10 of
// block (0, 0); flushed with its index.
void BuildGolden(BKF_STORE* s)
{
    BKF_LEVEL lv;
    lv.name = "L0";
    lv.value1 = 2;
    lv.value2 = 3;
    lv.value3 = 4;
    s->levels.Add(lv);
    // The count is a field of its own beside the array, so it has to be set whenever a level is
    // added by hand.
    s->levelCount = 1;
    // Cells are 10 units wide, 4 to a row, and numbered column + 4 * row. Offsets (5, 5) give 0,
    // (15, 5) gives 1 and (25, 25) gives 2 + 4 * 2 = 10.
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 5, kX0 + 5);
    ELEM_POLYLINE_CLASS* l = MakePolyline(kX0 + 15, kX0 + 5, 3);
    ELEM_TEXT_CLASS* t = MakeText(kX0 + 25, kX0 + 25, "ab");
    AddAt(s, 0, p);
    AddAt(s, 0, l);
    AddAt(s, 0, t);
    // The caller keeps ownership of what it adds. The objects are gone before any flush, yet the
    // tests find their data in the file, so the store must not depend on them after AddAt.
    delete p;
    delete l;
    delete t;
}

struct Fetched {
    ELEM_POINT_CLASS point;
    ELEM_POLYLINE_CLASS line;
    ELEM_TEXT_CLASS text;
};

// Element numbers count separately for each type, so all three calls ask for number 0 and the
// class of the object passed selects the type. A failed ASSERT leaves only this helper; the
// calling test goes on.
void FetchAll(const BKF_HOLDER* h, Fetched* f)
{
    ASSERT_EQ(BKF_GetElement(h, 0, &f->point), 0);
    ASSERT_EQ(BKF_GetElement(h, 0, &f->line), 0);
    ASSERT_EQ(BKF_GetElement(h, 0, &f->text), 0);
}

// Doubles are compared exactly: storing copies their bytes, so no tolerance is allowed. The ASSERT
// lines stop before an array or string that was not fetched would be read.
void ExpectGoldenElements(const Fetched& f)
{
    EXPECT_EQ(f.point.rec.x, kX0 + 5);
    EXPECT_EQ(f.point.rec.colour, 3);
    EXPECT_EQ(f.point.rec.markSize, 0.5);
    ASSERT_EQ(f.line.rec.count, 3);
    EXPECT_EQ(f.line.rec.xs[2], kX0 + 15 + 2 * 0.1);
    EXPECT_EQ(f.line.rec.ys[1], kX0 + 5 + 0.1);
    EXPECT_EQ(f.line.rec.lineKind, 1);
    ASSERT_NE(f.text.rec.text, nullptr);
    EXPECT_STREQ(f.text.rec.text, "ab");
    EXPECT_EQ(f.text.rec.height, 0.5);
}
}  // namespace

TEST_F(BkfTest, BlockFileGoldenBytes)
{
    InitStore(&store);
    BuildGolden(&store);
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    std::vector<unsigned char> b = ReadAll(Path("00000000.bkf"));
    // Parts in the order of the format: header 94, level array 8, cell table 17 * 24, three
    // entries of 8, 9 type slots of 32, then point (34 + 13), polyline (23 + 13 + 4 + 24 + 4 + 24)
    // and text (68 + 13 + 4 + 3).
    const size_t cellTable = 94 + 8, entries = cellTable + 17 * 24, slots = entries + 3 * 8;
    // With the sizes above, the cell table starts at 102, the entries at 510, the slots at 534,
    // the point at 822, the polyline at 869, its data at 905, the text at 961 and its data at
    // 1042. The file ends at 1049.
    const size_t point = slots + 9 * 32, pointInfo = point + 34, line = pointInfo + 13, lineInfo = line + 23,
                 lineData = lineInfo + 13, text = lineData + 4 + 24 + 4 + 24, textInfo = text + 68,
                 textData = textInfo + 13, end = textData + 4 + 3;
    ASSERT_EQ(b.size(), end);
    EXPECT_EQ(At<double>(b, 0), kX0 + 5);
    EXPECT_EQ(At<double>(b, 8), kX0 + 5);
    // The extent is the union over all elements. The point supplies the minimum, while the text,
    // reaching 0.8 to the right and 0.5 up from its position, supplies the maximum.
    EXPECT_EQ(At<double>(b, 16), kX0 + 25 + 0.8);
    EXPECT_EQ(At<double>(b, 24), kX0 + 25 + 0.5);
    EXPECT_EQ(At<double>(b, 32), kX0);
    EXPECT_EQ(At<double>(b, 40), kX0);
    EXPECT_EQ(At<double>(b, 48), 10.0);
    EXPECT_EQ(At<int32_t>(b, 64), 4);
    EXPECT_EQ(At<int32_t>(b, 68), 4);
    EXPECT_EQ(At<int16_t>(b, 72), 1);
    EXPECT_EQ(At<int64_t>(b, 74), 94);
    // Slots are indexed directly by type number, so the highest type used, 8 for text, makes 9
    // slots even though only three types occur.
    EXPECT_EQ(At<int32_t>(b, 82), 9);
    EXPECT_EQ(At<int64_t>(b, 86), (int64_t)slots);
    // The single entry of the level array holds the offset of that level's cell table. The table
    // has 17 cells: 4 * 4 plus the overflow cell 16.
    EXPECT_EQ(At<int64_t>(b, 94), (int64_t)cellTable);
    const size_t cells[3] = {0, 1, 10};
    for (int k = 0; k < 3; ++k) {
        // A cell takes 24 bytes: a count and the offset of its entries, then a second count and
        // offset that stay zero here.
        size_t c = cellTable + 24 * cells[k];
        EXPECT_EQ(At<int32_t>(b, c), 1) << "cell " << cells[k];
        EXPECT_EQ(At<int64_t>(b, c + 4), (int64_t)(entries + 8 * k));
        EXPECT_EQ(At<int32_t>(b, c + 12), 0);
        EXPECT_EQ(At<int64_t>(b, c + 16), 0);
        // An entry takes 8 bytes: the live flag, the type number, the element number within that
        // type at byte 2 and the sub-cell mask at byte 6.
        size_t e = entries + 8 * k;
        EXPECT_EQ(b[e], 1) << "live";
        EXPECT_EQ(b[e + 1], k == 0 ? 0 : (k == 1 ? 2 : 8));
        EXPECT_EQ(At<int32_t>(b, e + 2), 0);
    }
    // Sub-cells are 2.5 wide, so 5 is the border of columns 1 and 2 and of rows 1 and 2. With bit
    // = column + 4 * row, bits 5, 6, 9 and 10 are set, which is 0x0660.
    EXPECT_EQ(At<int16_t>(b, entries + 6), 0x0660) << "point (5, 5): the corner of four sub-cells";
    EXPECT_EQ(At<int32_t>(b, cellTable + 24 * 5), 0) << "an empty cell";
    // Type slots 0, 2 and 8.
    EXPECT_EQ(At<int32_t>(b, slots), 1);
    // Each slot of 32 bytes has a count, then the offset of the records at byte 4 and of their
    // information at byte 12. Type 2 is found at 2 * 32 = 64 and type 8 at 8 * 32 = 256.
    EXPECT_EQ(At<int64_t>(b, slots + 4), (int64_t)point);
    EXPECT_EQ(At<int64_t>(b, slots + 12), (int64_t)pointInfo);
    EXPECT_EQ(At<int32_t>(b, slots + 32), 0);
    EXPECT_EQ(At<int64_t>(b, slots + 64 + 4), (int64_t)line);
    EXPECT_EQ(At<int64_t>(b, slots + 64 + 12), (int64_t)lineInfo);
    EXPECT_EQ(At<int64_t>(b, slots + 256 + 4), (int64_t)text);
    EXPECT_EQ(At<double>(b, point + 1), kX0 + 5);
    // Information: kind, level, cell, position.
    EXPECT_EQ(At<int32_t>(b, textInfo + 5), 10);
    EXPECT_EQ(At<int32_t>(b, lineInfo + 5), 1);
    // Pointer fields hold the offsets of their packed data.
    EXPECT_EQ(At<int32_t>(b, line + 3), 3);
    // The length before the data is in bytes: 3 vertices * 8 = 24. The pointer fields checked next
    // skip these 4 bytes and aim at the data itself.
    EXPECT_EQ(At<int32_t>(b, lineData), 24);
    EXPECT_EQ(At<int64_t>(b, line + 7), (int64_t)(lineData + 4));
    EXPECT_EQ(At<int64_t>(b, line + 15), (int64_t)(lineData + 4 + 24 + 4));
    EXPECT_EQ(At<double>(b, lineData + 4 + 8), kX0 + 15 + 0.1);
    // The terminating zero is stored too, so "ab" has length 3 and can be used in place as a C
    // string.
    EXPECT_EQ(At<int32_t>(b, textData), 3);
    EXPECT_EQ(At<int64_t>(b, text + 60), (int64_t)(textData + 4));
    EXPECT_EQ(memcmp(b.data() + textData + 4, "ab", 3), 0);
}

TEST_F(BkfTest, IndexGoldenBytesAndReadBackMappedAndLoaded)
{
    InitStore(&store);
    BuildGolden(&store);
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    std::vector<unsigned char> x = ReadAll(Path("BKF_DATA.INF"));
    // The sum is 225 bytes: a header of 128, the grid data with the block count, one block record
    // of 55, the level count and one level of 14. Names are stored as a length and their
    // characters, so these records vary in size.
    ASSERT_EQ(x.size(), 128u + 26 + (2 + 13 + 8 + 32) + 2 + (2 + 3 + 9));
    EXPECT_EQ(memcmp(x.data(), "KOVA    ", 8), 0);
    EXPECT_EQ(At<int16_t>(x, 8), 110);
    size_t o = 128;
    EXPECT_EQ(At<double>(x, o), 10.0);
    EXPECT_EQ(At<int32_t>(x, o + 16), 4);
    EXPECT_EQ(At<int16_t>(x, o + 24), 1);
    // Twelve characters and the terminating zero.
    EXPECT_EQ(At<int16_t>(x, o + 26), 13);
    EXPECT_EQ(memcmp(x.data() + o + 28, "00000000.bkf", 13), 0);
    EXPECT_EQ(At<int32_t>(x, o + 41), 0);
    EXPECT_EQ(At<double>(x, o + 49), kX0 + 5);
    EXPECT_EQ(At<double>(x, o + 73), kX0 + 25.5);
    EXPECT_EQ(At<int16_t>(x, o + 81), 1);
    EXPECT_EQ(At<int16_t>(x, o + 83), 3);
    EXPECT_EQ(memcmp(x.data() + o + 85, "L0", 3), 0);
    EXPECT_EQ(x[o + 88], 2);
    EXPECT_EQ(At<int32_t>(x, o + 89), 3);
    EXPECT_EQ(At<int32_t>(x, o + 93), 4);

    BKF_STORE again;
    ASSERT_EQ(BKF_ReadIndex(&again, dir.c_str()), 0);
    ASSERT_EQ(again.blocks.GetSize(), 1);
    EXPECT_EQ(again.cellsPerBlockY, 4);
    EXPECT_EQ(again.levelCount, 1);
    EXPECT_EQ(again.levels[0].value3, 4);
    // Reading the index opens no block file; a block gets its mapping only from the first map or
    // load call.
    EXPECT_EQ(again.blocks[0]->useCount, 0u);
    EXPECT_EQ(again.blocks[0]->mapping, nullptr);
    {
        Fetched mapped;
        BKF_MAPPING* m = BKF_MapBlock(&again, 0, 0);
        ASSERT_NE(m, nullptr);
        // The base address tells the two ways of access apart: a mapped block has its view's
        // address here, a loaded copy has null.
        EXPECT_NE(m->holder.base, nullptr);
        FetchAll(&m->holder, &mapped);
        ExpectGoldenElements(mapped);
        BKF_UnmapBlocks(&again, 0);
    }
    {
        Fetched loaded;
        BKF_MAPPING* m = BKF_LoadBlocks(&again, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->holder.base, nullptr);
        FetchAll(&m->holder, &loaded);
        ExpectGoldenElements(loaded);
        BKF_UnmapBlocks(&again, 0);
    }
    // The value -1 leaves an argument open. In the second call, 2 is the polyline's type number.
    EXPECT_EQ(BKF_CountAllElements(&again, -1, -1), 3);
    EXPECT_EQ(BKF_CountAllElements(&again, 0, 2), 1);
    // A second flush of an unchanged loaded copy writes the same bytes.
    std::vector<unsigned char> before = ReadAll(Path("00000000.bkf"));
    BKF_LoadBlocks(&again, 0);
    // Set by hand so that the loaded copy counts as held while it is flushed.
    again.blocks[0]->useCount = BKF_HELD;
    EXPECT_EQ(BKF_FlushBlocks(&again, -1), 1);
    // Comparing whole files shows that loading and flushing neither reorders the parts nor leaves
    // addresses of memory in the pointer fields.
    EXPECT_EQ(ReadAll(Path("00000000.bkf")), before);
    BKF_DestroyStore(&again);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(BkfTest, MappingStates)
{
    InitStore(&store);
    BuildGolden(&store);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    // Drops what is still in memory, so that the calls below have to open the file.
    BKF_DiscardBlocks(&store, -1);
    BKF_BLOCK* b = store.blocks[0];
    // The store has one block, so -1 and 1 are both out of range and must give null. Here -1 does
    // not mean every block, as it does for a flush or a discard.
    EXPECT_EQ(BKF_MapBlock(&store, 0, -1), nullptr);
    EXPECT_EQ(BKF_MapBlock(&store, 0, 1), nullptr);

    BKF_MAPPING* m = BKF_MapBlock(&store, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->readWrite, 0);
    BKF_UnmapBlocks(&store, 0);
    EXPECT_EQ(b->mapping, m) << "a read-only mapping survives its last use";
    EXPECT_NE(m->file, nullptr);
    EXPECT_EQ(m->holder.base, nullptr) << "only its view is unmapped";
    ASSERT_EQ(BKF_MapBlock(&store, 0, 0), m);
    EXPECT_NE(m->holder.base, nullptr) << "the next use maps the view again";
    BKF_UnmapBlocks(&store, 0);

    BKF_MAPPING* w = BKF_MapBlock(&store, 1, 0);
    // From here on only w is used, because reopening may replace the object that m points to.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->readWrite, 1) << "a read-write request reopens the read-only mapping";
    EXPECT_EQ(BKF_MapBlock(&store, 0, 0), w) << "a read-only request keeps the read-write mapping";
    EXPECT_EQ(b->useCount, 2u);
    // Two successful map calls raised the use count to 2, so two unmaps are needed before the
    // mapping can go.
    BKF_UnmapBlocks(&store, 0);
    BKF_UnmapBlocks(&store, 0);
    EXPECT_EQ(b->mapping, nullptr) << "a read-write mapping is released whole";

    BKF_LoadBlocks(&store, 0);
    b->useCount = BKF_HELD;
    BKF_UnmapBlocks(&store, 0);
    EXPECT_NE(b->mapping, nullptr) << "a held copy is never released by an unmap";
    BKF_DiscardBlocks(&store, 0);
    EXPECT_EQ(b->mapping, nullptr);
    EXPECT_EQ(b->useCount, 0u);

    // Releasing a mapping closes the file: it can be deleted afterwards.
    ASSERT_NE(BKF_MapBlock(&store, 0, 0), nullptr);
    BKF_ReleaseMapping(b);
    EXPECT_EQ(b->mapping, nullptr);
    // BKF_ReleaseMapping was called directly instead of an unmap, so the use raised by
    // BKF_MapBlock is taken back by hand.
    b->useCount = 0;
    // Windows refuses to delete a file that is still mapped, so success shows that the view and
    // the handles are gone.
    EXPECT_TRUE(DeleteFileA(Path("00000000.bkf").c_str()));
    // Takes the address of the array slot, because it sets the slot to null as well as deleting
    // the block. RemoveAll then drops the null slot.
    BKF_DeleteBlockOwner(&store.blocks.ElementAt(0));
    EXPECT_EQ(store.blocks[0], nullptr);
    store.blocks.RemoveAll();
}

TEST_F(BkfTest, EmptiedBlocksAndTheIndex)
{
    InitStore(&store);
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 5, kX0 + 5);
    // A block spans 4 cells * 10 = 40 units, so x offsets 45 and 85 fall into block columns 1 and
    // 2.
    ELEM_POINT_CLASS* q = MakePoint(kX0 + 45, kX0 + 5);  // block (1, 0)
    ELEM_POINT_CLASS* r = MakePoint(kX0 + 85, kX0 + 5);  // block (2, 0)
    BKF_ELEMENT_REF rp = AddAt(&store, 0, p);
    BKF_ELEMENT_REF rq = AddAt(&store, 0, q);
    BKF_ELEMENT_REF rr = AddAt(&store, 0, r);
    EXPECT_EQ(rq.block, 1);
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 3);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    // The file name is made of the block's column and row, four digits each: block (1, 0) gives
    // 00010000.
    ASSERT_TRUE(PathExists(Path("00010000.bkf")));

    // The middle block loses its only element: its record is emptied, the index keeps an empty
    // name of size 1, and its file goes after the index no longer names it.
    BKF_DeleteElement(&store, rq.block, rq.typeId, rq.element);
    // The result is 3 again although one block is now empty: emptied records are counted too. The
    // record also keeps its place in the array, which keeps rr.block valid for the deletion below.
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 3);
    EXPECT_TRUE(store.blocks[1]->fileName.IsEmpty());
    EXPECT_TRUE(PathExists(Path("00010000.bkf"))) << "kept until the index is rewritten";
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    EXPECT_FALSE(PathExists(Path("00010000.bkf")));
    std::vector<unsigned char> x = ReadAll(Path("BKF_DATA.INF"));
    size_t o = 128 + 24;
    EXPECT_EQ(At<int16_t>(x, o), 3);
    // Skips the block count (2 bytes) and the first record: name length 2, name 13 and 40 bytes of
    // position and extent.
    size_t second = o + 2 + (2 + 13 + 40);
    EXPECT_EQ(At<int16_t>(x, second), 1);
    EXPECT_EQ(x[second + 2], 0);

    // The last block emptied: trailing empty records (both) are dropped from the index.
    BKF_DeleteElement(&store, rr.block, rr.typeId, rr.element);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    // The array in memory shrinks together with the index, so block numbers of dropped records
    // must not be used afterwards.
    EXPECT_EQ(store.blocks.GetSize(), 1);
    EXPECT_EQ(At<int16_t>(ReadAll(Path("BKF_DATA.INF")), o), 1);
    EXPECT_FALSE(PathExists(Path("00020000.bkf")));
    // No block record left: the index file is deleted.
    BKF_DeleteElement(&store, rp.block, rp.typeId, rp.element);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    EXPECT_FALSE(PathExists(Path("BKF_DATA.INF")));
    EXPECT_FALSE(PathExists(Path("00000000.bkf")));
    delete p;
    delete q;
    delete r;
}

TEST_F(BkfTest, DiscardDropsUnwrittenBlocks)
{
    InitStore(&store);
    ELEM_POINT_CLASS* p = MakePoint(kX0 + 5, kX0 + 5);
    AddAt(&store, 0, p);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    ELEM_POINT_CLASS* q = MakePoint(kX0 + 45, kX0 + 45);
    AddAt(&store, 0, q);
    // This add goes to block 0, which already has a file, while the one before created block 1,
    // which has none. The discard treats them differently: block 0 falls back to its file, block 1
    // disappears.
    AddAt(&store, 0, p);
    ASSERT_EQ(store.blocks.GetSize(), 2);
    BKF_DiscardBlocks(&store, -1);
    EXPECT_EQ(store.blocks.GetSize(), 1) << "the never-written block is trimmed";
    EXPECT_EQ(BKF_CountAllElements(&store, -1, -1), 1) << "the unwritten add is dropped";
    delete p;
    delete q;
}

TEST_F(BkfTest, PolygonsWithHolesAndSheetFramesAreStored)
{
    InitStore(&store);
    ELEM_POLYGON_CLASS* poly = MakeHoledSquare(kX0 + 20, kX0 + 20, 8);
    BKF_ELEMENT_REF ref = AddAt(&store, 1, poly);
    ELEM_SHEET_FRAME_CLASS frame;
    frame.rec.x = kX0 + 2, frame.rec.y = kX0 + 2, frame.rec.scale = 500, frame.rec.height = 10, frame.rec.width = 10;
    // The buffer goes to the frame, which frees its own pointer data, so it must come from
    // GlobalAlloc. Six bytes hold two double-byte characters, one single-byte character and the
    // terminating zero.
    frame.rec.texts[1] = static_cast<char*>(GlobalAlloc(GMEM_FIXED, 6));
    strcpy(frame.rec.texts[1], "設計1");
    AddAt(&store, 0, &frame);
    BKF_FlushBlocks(&store, -1);
    BKF_WriteIndex(&store);
    // Without this the elements could be served from the copy in memory and the file would not be
    // tested.
    BKF_DiscardBlocks(&store, -1);
    BKF_MAPPING* m = BKF_MapBlock(&store, 0, ref.block);
    ASSERT_NE(m, nullptr);
    ELEM_POLYGON_CLASS back;
    ASSERT_EQ(BKF_GetElement(&m->holder, ref.element, &back), 0);
    EXPECT_EQ(back.rec.id, 77);
    EXPECT_EQ(back.rec.ringCount, 2);
    EXPECT_EQ(back.rec.total, poly->rec.total);
    // Compares every position, including the closing position of each ring and the return run at
    // the end.
    EXPECT_EQ(memcmp(back.rec.xs, poly->rec.xs, 8 * poly->rec.total), 0);
    EXPECT_EQ(back.rec.attrs[0], 5);
    ELEM_SHEET_FRAME_CLASS f2;
    ASSERT_EQ(BKF_GetElement(&m->holder, 0, &f2), 0);
    EXPECT_STREQ(f2.rec.texts[1], "設計1");
    // A text that was never set is stored with length zero and must come back as null, not as an
    // empty string.
    EXPECT_EQ(f2.rec.texts[0], nullptr);
    EXPECT_EQ(f2.rec.scale, 500);
    BKF_UnmapBlocks(&store, ref.block);
    delete poly;
}
