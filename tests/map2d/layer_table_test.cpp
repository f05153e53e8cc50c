// Layer-level operations: ids of one layer, a group and all layers; the selected block; flush
// and unload of every layer; the renaming of design names held by sheet frames.
#include <cstring>

#include "bkf_fixture.h"
#include "map2d/layer_table.h"

namespace {
class LayerTest : public BkfTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because AddLayer builds the store folders under dir, which
        // this class takes from its base.
        BkfTest::SetUp();
        table = new LAYER_TABLE;
        // The LAYER_ calls take ids and no table, so the global pointer is how they reach this
        // one.
        LAYER_Table = table;
        // Group 1 gets no layers, which gives the counting test an existing but empty group.
        for (int g = 0; g < 3; ++g)
            table->groups.Add(new LAYER_GROUP);
        AddLayer(0, "A");
        AddLayer(0, "");     // an unused slot that still has a store
        AddLayer(2, "B");
        AddLayer(2, "枠");   // layer id 0x00010002: the sheet frames
    }
    void TearDown() override
    {
        // Releasing lowers the use count of a block inside one of the stores below, so it has to
        // happen while they still exist.
        LAYER_ReleaseSelectedBlock();
        for (INT_PTR g = 0; g < table->groups.GetSize(); ++g) {
            for (INT_PTR l = 0; l < table->groups[g]->layers.GetSize(); ++l) {
                LAYER_RECORD* r = table->groups[g]->layers[l];
                BKF_DestroyStore(r->store);
                delete r->store;
                delete r;
            }
            delete table->groups[g];
        }
        delete table;
        // The next test must not find a pointer to the deleted table here.
        LAYER_Table = nullptr;
        BkfTest::TearDown();
    }
    void AddLayer(int g, const char* name)
    {
        auto* r = new LAYER_RECORD;
        r->name = name;
        r->store = new BKF_STORE;
        // The layer number is the group's size before the new record is added, so the second layer
        // of group 2 gets the folder L2_1. Adding the record earlier would shift the numbers.
        std::string folder = dir + "\\L" + std::to_string(g) + "_" + std::to_string(table->groups[g]->layers.GetSize());
        CreateDirectoryA(folder.c_str(), NULL);
        BKF_InitStore(r->store, folder.c_str(), 10, 10, 4, 4);
        table->groups[g]->layers.Add(r);
    }
    BKF_STORE* StoreAt(int g, int l) { return table->groups[g]->layers[l]->store; }
    // Puts n points at x0, x0 + 1 and so on, at one height. The points are deleted right after
    // AddAt and still counted later, so the caller keeps ownership of what it passes in.
    void AddPoints(int g, int l, int n, double x0)
    {
        for (int i = 0; i < n; ++i) {
            ELEM_POINT_CLASS* p = MakePoint(x0 + i, kX0 + 5);
            AddAt(StoreAt(g, l), 0, p);
            delete p;
        }
    }
    ELEM_SHEET_FRAME_CLASS* Frame(double x, const char* design)
    {
        auto* f = new ELEM_SHEET_FRAME_CLASS;
        f->rec.x = x, f->rec.y = kX0 + 1, f->rec.scale = 1000, f->rec.height = 2, f->rec.width = 3;
        // Three bytes hold "S1" and its terminator; the design name below is sized the same way.
        f->rec.texts[0] = static_cast<char*>(GlobalAlloc(GMEM_FIXED, 3));
        strcpy(f->rec.texts[0], "S1");
        f->rec.texts[1] = static_cast<char*>(GlobalAlloc(GMEM_FIXED, strlen(design) + 1));
        strcpy(f->rec.texts[1], design);
        return f;
    }
    LAYER_TABLE* table = nullptr;
};
}  // namespace

TEST_F(LayerTest, IdsOfOneLayerAGroupAndAll)
{
    AddPoints(0, 0, 3, kX0 + 1);
    AddPoints(0, 1, 1, kX0 + 1);
    AddPoints(2, 0, 2, kX0 + 41);  // block (1, 0)
    // An id carries the group in the low word and the layer in the high word: (0, 1) is
    // 0x00010000, and a plain 2 is layer 0 of group 2.
    EXPECT_EQ(LAYER_CountElements(LAYER_MakeId(0, 0), -1, -1), 3);
    // Layer 0xFFFF stands for the whole group. The unnamed layer counts too: 3 + 1 = 4.
    EXPECT_EQ(LAYER_CountElements(LAYER_MakeId(0, 0xFFFF), -1, -1), 4);
    EXPECT_EQ(LAYER_CountElements(LAYER_ALL, -1, 0), 6);
    EXPECT_EQ(LAYER_CountElements(LAYER_MakeId(1, 0), -1, -1), 0) << "a group without layers";
    EXPECT_EQ(LAYER_CountElements(LAYER_MakeId(7, 0), -1, -1), 0) << "no such group";
    CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&> list;
    LAYER_ListElements(LAYER_ALL, -1, -1, &list);
    ASSERT_EQ(list.GetSize(), 6);
    // The list runs group by group and layer by layer: entries 0 to 2 come from (0, 0), entry 3
    // from (0, 1), entries 4 and 5 from (2, 0).
    EXPECT_EQ(list[0].layer, 0);
    EXPECT_EQ(list[3].layer, (int32_t)LAYER_MakeId(0, 1));
    EXPECT_EQ(list[4].layer, 2);
    EXPECT_EQ(list[5].element, 1);
    // These points lie at kX0 + 41 yet have block number 0, as theirs is the first block of that
    // store. In the next test the same position gets number 1, after a point at kX0 + 1.
    EXPECT_EQ(list[5].block, 0);
}

TEST_F(LayerTest, SelectedBlock)
{
    AddPoints(0, 0, 1, kX0 + 1);
    AddPoints(0, 0, 1, kX0 + 41);
    // Flushing comes before unloading so that the blocks have a file to be read from and start
    // with a use count of 0.
    LAYER_FlushAll(LAYER_ALL);
    LAYER_UnloadAll(LAYER_ALL);
    BKF_STORE* s = StoreAt(0, 0);
    LAYER_SelectBlock(0, 1);
    EXPECT_EQ(LAYER_SelectedBlock, 1);
    EXPECT_EQ(s->blocks[1]->useCount, 1u);
    LAYER_SelectBlock(0, 1);
    EXPECT_EQ(s->blocks[1]->useCount, 1u) << "selecting the selected block does nothing";
    // A block already open elsewhere leaves the selection empty.
    BKF_MapBlock(s, 0, 0);
    LAYER_SelectBlock(0, 0);
    EXPECT_EQ(LAYER_SelectedBlock, -1);
    EXPECT_EQ(LAYER_SelectedLayer, LAYER_ALL);
    EXPECT_EQ(s->blocks[1]->useCount, 0u) << "the previous selection was released";
    // The count of 1 belongs to the BKF_MapBlock call; the refused selection added nothing to it.
    EXPECT_EQ(s->blocks[0]->useCount, 1u);
    BKF_UnmapBlocks(s, 0);
    LAYER_SelectBlock(0, 0);
    EXPECT_EQ(LAYER_SelectedBlock, 0);
    LAYER_ReleaseSelectedBlock();
    EXPECT_EQ(s->blocks[0]->useCount, 0u);
    EXPECT_EQ(LAYER_SelectedBlock, -1);
}

TEST_F(LayerTest, FlushSkipsUnnamedLayersAndUnloadDropsCopies)
{
    AddPoints(0, 0, 2, kX0 + 1);
    AddPoints(0, 1, 2, kX0 + 1);
    EXPECT_EQ(LAYER_FlushAll(LAYER_MakeId(0, 0xFFFF)), 0) << "a group id flushes everything";
    EXPECT_TRUE(PathExists(dir + "\\L0_0\\BKF_DATA.INF"));
    EXPECT_FALSE(PathExists(dir + "\\L0_1\\BKF_DATA.INF")) << "an unnamed layer is not written";
    LAYER_UnloadAll(LAYER_ALL);
    EXPECT_EQ(StoreAt(0, 0)->blocks[0]->mapping, nullptr);
    EXPECT_EQ(StoreAt(0, 0)->blocks[0]->useCount, 0u);
    EXPECT_EQ(LAYER_CountElements(LAYER_MakeId(0, 0), -1, -1), 2) << "read back from its file";
    // These points were not written to a file, so the copy in memory is the only one and unloading
    // must leave it.
    EXPECT_EQ(StoreAt(0, 1)->blocks[0]->useCount, BKF_HELD) << "an unnamed layer keeps its copy";
}

TEST_F(LayerTest, RenamePassRewritesOnlyMatchingFrames)
{
    BKF_STORE* s = StoreAt(2, 1);
    ELEM_SHEET_FRAME_CLASS* a = Frame(kX0 + 1, " 設計A　");  // blanks, the full-width one included
    ELEM_SHEET_FRAME_CLASS* b = Frame(kX0 + 11, "other");
    ELEM_SHEET_FRAME_CLASS* c = Frame(kX0 + 21, "新B");
    AddAt(s, 0, a);
    AddAt(s, 0, b);
    AddAt(s, 0, c);
    // With the blocks written and unloaded, the rename has to fetch the frames from the files.
    LAYER_FlushAll(LAYER_ALL);
    LAYER_UnloadAll(LAYER_ALL);
    CStringArray current, renamed;
    current.Add("設計A");
    // This name is in both lists unchanged, so frame c matches but needs no rewriting. With b
    // unlisted, only a is counted.
    current.Add("新B");
    renamed.Add("新しい設計A");
    renamed.Add("新B");
    EXPECT_EQ(DESIGN_RenameInSheetFrames(current, renamed), 1);
    EXPECT_EQ(s->blocks[0]->useCount, 0u) << "flushed and unloaded";
    // A second store reads the folder afresh, so the checks see what is on disk and not what s
    // holds in memory.
    BKF_STORE again;
    ASSERT_EQ(BKF_ReadIndex(&again, s->folder), 0);
    BKF_MAPPING* m = BKF_MapBlock(&again, 0, 0);
    ASSERT_NE(m, nullptr);
    ELEM_SHEET_FRAME_CLASS f;
    ASSERT_EQ(BKF_GetElement(&m->holder, 0, &f), 0);
    // The whole text is replaced, so the blanks around the old name are gone.
    EXPECT_STREQ(f.rec.texts[1], "新しい設計A");
    EXPECT_STREQ(f.rec.texts[0], "S1");
    ASSERT_EQ(BKF_GetElement(&m->holder, 1, &f), 0);
    EXPECT_STREQ(f.rec.texts[1], "other");
    ASSERT_EQ(BKF_GetElement(&m->holder, 2, &f), 0);
    EXPECT_STREQ(f.rec.texts[1], "新B");
    BKF_UnmapBlocks(&again, 0);
    BKF_DestroyStore(&again);

    // Nothing to change: nothing is flushed.
    const std::string index = std::string((const char*)s->folder) + "\\BKF_DATA.INF";
    // With the index deleted, a flush would show itself by creating the file again.
    DeleteFileA(index.c_str());
    EXPECT_EQ(DESIGN_RenameInSheetFrames(renamed, renamed), 0);
    EXPECT_FALSE(PathExists(index));
    delete a;
    delete b;
    delete c;
}
