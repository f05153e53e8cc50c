// The design files: Basis.des and Design.man bytes, reading them back, damaged files, names.
#include <windows.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "map2d/design_list.h"
#include "map2d/layer_table.h"
#include "support/fake_msgbox.h"
#include "support/scratch_files.h"
#include "sys/s_folder.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The path callback is a plain function pointer without a context argument, so the folder has to
// be a global.
std::string g_dataFolder;

// Takes the place of FILE_DataPathFunction during a test. A null name gives the folder with its
// trailing backslash.
void DataPath(const char* name, CString* out)
{
    *out = g_dataFolder.c_str();
    *out += "\\";
    if (name)
        *out += name;
}

typedef ByteBuilder Builder;

class DesignFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_dataFolder = MakeScratchFolder("kova_design");
        // The previous callback is kept and put back in TearDown, since the pointer is shared by
        // the whole test program.
        saved = FILE_DataPathFunction;
        FILE_DataPathFunction = DataPath;
    }
    void TearDown() override
    {
        FILE_DataPathFunction = saved;
        RemoveTree(g_dataFolder);
    }
    void (*saved)(const char*, CString*);
};

// Gives the fields distinct values, so that a swapped or skipped field changes the bytes that
// Expected lists. Both functions must be changed together.
void Fill(DESIGN_BASIS_CLASS& d)
{
    d.rasters = {DESIGN_RASTER_ENTRY{1, 0x11223344, 2, -1, 7}};
    DESIGN_GROUP_ENTRY g;
    g.shown = 1;
    DESIGN_LAYER_ENTRY l;
    l.shown = 1;
    l.attr1 = 9;
    l.attr2 = 1000;
    l.levels = {DESIGN_LEVEL_ENTRY{3, 4, 5}, DESIGN_LEVEL_ENTRY{6, 7, 8}};
    g.layers = {l};
    // The second group is empty and covers a count of zero; it takes three bytes in the file, a
    // shown flag and a short.
    d.groups = {g, DESIGN_GROUP_ENTRY{}};
    // The slots run from -1 to 15, so slots[16] is 15.
    for (int i = 0; i < 17; i++)
        d.slots[i] = (short)(i - 1);
    d.value1 = 42;
    d.list1 = {10, 20};
    d.value2 = 7;
    d.value3 = 3;
    d.value4 = 2;
    d.list2 = {-5};
    d.flag1 = 1;
    d.flag2 = 0;
}

// The body of Basis.des for the record made by Fill, without the 128-byte file header. Each list
// is preceded by its count as a short, the fixed 17 slots included. The entries are packed without
// padding: the raster entry takes 1 + 4 + 1 + 4 + 4 = 14 bytes, a level 9.
Bytes Expected()
{
    Builder b;
    b.put<short>(1).put<unsigned char>(1).put<int>(0x11223344).put<unsigned char>(2).put<int>(-1).put<int>(7);
    b.put<short>(2);
    b.put<unsigned char>(1).put<short>(1);
    b.put<unsigned char>(1).put<unsigned char>(9).put<int>(1000).put<short>(2);
    b.put<unsigned char>(3).put<int>(4).put<int>(5).put<unsigned char>(6).put<int>(7).put<int>(8);
    b.put<unsigned char>(0).put<short>(0);
    b.put<short>(17);
    for (int i = 0; i < 17; i++)
        b.put<short>((short)(i - 1));
    b.put<int>(42).put<short>(2).put<short>(10).put<short>(20);
    b.put<int>(7).put<short>(3).put<unsigned char>(2);
    b.put<short>(1).put<short>(-5);
    b.put<unsigned char>(1).put<unsigned char>(0);
    return b.b;
}

TEST_F(DesignFilesTest, BasisBytesArePinnedAndReadBack)
{
    FakeMessageBoxes boxes;
    DESIGN_BASIS_CLASS d;
    Fill(d);
    CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*> records;
    records.Add(&d);
    ASSERT_EQ(DESIGN_SaveFrom(0, records), 0);
    std::string path = g_dataFolder + "\\Design\\0\\Basis.des";
    Bytes file = ReadAll(path);
    ASSERT_GT(file.size(), 128u);
    // The version is a short at offset 8 of the header.
    short version;
    memcpy(&version, &file[8], 2);
    EXPECT_EQ(version, 103);
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), Expected());

    DESIGN_BASIS_CLASS back;
    CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*> into;
    into.Add(&back);
    // The result is the number of records loaded, whereas DESIGN_SaveFrom returns 0 for success.
    EXPECT_EQ(DESIGN_LoadInto(0, into), 1);
    EXPECT_EQ(back.rasters.size(), 1u);
    EXPECT_EQ(back.rasters[0].v1, 0x11223344);
    ASSERT_EQ(back.groups.size(), 2u);
    ASSERT_EQ(back.groups[0].layers.size(), 1u);
    EXPECT_EQ(back.groups[0].layers[0].levels[1].v2, 8);
    EXPECT_EQ(back.slots[16], 15);
    EXPECT_EQ(back.list2, std::vector<short>{-5});
    EXPECT_EQ(back.value4, 2);
    EXPECT_EQ(back.flag1, 1);
    // A design folder that does not exist loads nothing.
    EXPECT_EQ(DESIGN_LoadInto(5, into), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DesignFilesTest, DamagedBasisFilesAreRefusedAndTheRecordIsKept)
{
    DESIGN_BASIS_CLASS d;
    Fill(d);
    ASSERT_EQ(d.Write(g_dataFolder.c_str()), 0);
    std::string path = g_dataFolder + "\\Basis.des";
    Bytes good = ReadAll(path);
    // The first cut halves the raster count. The second leaves 20 body bytes and halves the first
    // group's layer count, which lies at 19 and 20. The third drops just the last flag.
    const size_t cuts[] = {128 + 1, 128 + 20, good.size() - 1};
    for (size_t cut : cuts) {
        Bytes bad(good.begin(), good.begin() + cut);
        WriteAll(path, bad);
        FakeMessageBoxes boxes;
        DESIGN_BASIS_CLASS kept;
        // The value 99 marks the record. In the last cut the file's own value1 of 42 is intact, so
        // 99 survives only if nothing is stored before the whole file has been read.
        kept.value1 = 99;
        EXPECT_EQ(kept.Read(g_dataFolder.c_str()), 1) << cut;
        EXPECT_EQ(kept.value1, 99);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    // A level count far beyond the file.
    Bytes huge = good;
    // The low byte of the first layer's level count, at body offset 27: raster count 2, raster
    // entry 14, group count 2, shown 1, layer count 2, layer fields 6. It turns 2 levels into 127,
    // which would need 1143 bytes of a body of 109.
    huge[128 + 2 + 14 + 2 + 1 + 2 + 6] = 0x7F;
    WriteAll(path, huge);
    FakeMessageBoxes boxes;
    DESIGN_BASIS_CLASS kept;
    EXPECT_EQ(kept.Read(g_dataFolder.c_str()), 1);
    DeleteFileA(path.c_str());
}

TEST_F(DesignFilesTest, ManagerFileAndNames)
{
    FakeMessageBoxes boxes;
    // The 163 bytes all differ, so a shifted or shortened copy would be noticed.
    for (int i = 0; i < 163; i++)
        DESIGN_ViewState.mapExtent[i] = (unsigned char)i;
    CStringArray none;
    ASSERT_EQ(DESIGN_WriteManager(-1, -1, none), 0);
    std::string path = g_dataFolder + "\\Design\\Design.man";
    Bytes file = ReadAll(path);
    Builder b;
    b.put<short>(-1).put<short>(-1);
    for (int i = 0; i < 163; i++)
        b.put<unsigned char>((unsigned char)i);
    b.put<short>(0);
    EXPECT_EQ(Bytes(file.begin() + 128, file.end()), b.b);

    CStringArray names;
    names.Add("現況");
    names.Add(" 計画 ");
    ASSERT_EQ(DESIGN_WriteManager(1, 0, names), 0);
    file = ReadAll(path);
    // The tail is the name count, then for each name a length and its bytes: 2 + 2 + 5 + 2 + 7 =
    // 18. Lengths include the terminator and assume two bytes per Japanese character, so the
    // narrow literals must be compiled in such a code page. Blanks are stored as given.
    Bytes tail(file.end() - (2 + 2 + 5 + 2 + 7), file.end());
    Builder t;
    t.put<short>(2).put<short>(5);
    for (const char* c = "現況"; *c; c++)
        t.put<char>(*c);
    t.put<char>(0).put<short>(7);
    for (const char* c = " 計画 "; *c; c++)
        t.put<char>(*c);
    t.put<char>(0);
    EXPECT_EQ(tail, t.b);

    DESIGN_LIST_CLASS list;
    ASSERT_EQ(DESIGN_ReadManager(list), 0);
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.second, 0);
    ASSERT_EQ(list.names.GetSize(), 2);
    // The blanks are in the stored name here and in the argument on the next line; both are
    // ignored. A mere beginning of a name does not match.
    EXPECT_EQ(DESIGN_FindByName(list, "計画"), 1);
    EXPECT_EQ(DESIGN_FindByName(list, "　現況 "), 0); // full-width blank in front
    EXPECT_EQ(DESIGN_FindByName(list, "計"), -1);

    // Damaged: a name that runs past the end; the list is left as it was.
    Bytes bad = file;
    // The last name announces 7 bytes and 4 remain.
    bad.resize(bad.size() - 3);
    WriteAll(path, bad);
    EXPECT_EQ(DESIGN_ReadManager(list), 1);
    EXPECT_EQ(list.names.GetSize(), 2);
    EXPECT_EQ(boxes.Count(), 1u);

    CString folder = DESIGN_FolderPath(3);
    EXPECT_STREQ((const char*)folder, (g_dataFolder + "\\Design\\3").c_str());
}

TEST_F(DesignFilesTest, ApplyChangesOnlyTheEntriesBothSidesHave)
{
    LAYER_TABLE table;
    LAYER_Table = &table;
    table.groups.Add(new LAYER_GROUP);
    LAYER_RECORD layer;
    BKF_LEVEL level;
    level.value1 = 1;
    layer.levels.Add(level);
    table.groups[0]->layers.Add(&layer);

    DESIGN_BASIS_CLASS captured;
    layer.shown = 1;
    layer.attribute2 = 55;
    // Capture reads the table through LAYER_Table, so the layer's fields are set before the call.
    captured.Capture();
    ASSERT_EQ(captured.groups.size(), 1u);
    EXPECT_EQ(captured.groups[0].layers[0].attr2, 55);
    EXPECT_EQ(captured.groups[0].layers[0].levels[0].v0, 1);

    // A record with more groups, layers and levels than the table: only the existing ones change.
    DESIGN_BASIS_CLASS d;
    Fill(d);
    d.groups[0].shown = 1;
    // The record now has two groups, two layers in the first and two levels per layer, against one
    // of each in the table.
    d.groups[0].layers.push_back(d.groups[0].layers[0]);
    d.Apply(1);
    EXPECT_EQ(table.groups[0]->shown, 1);
    EXPECT_EQ(layer.attribute1, 9);
    EXPECT_EQ(layer.attribute2, 1000);
    ASSERT_EQ(layer.levels.GetSize(), 1);
    // The first level of the record, 3, 4, 5, lands in the only level; the second, 6, 7, 8, has no
    // counterpart and is dropped.
    EXPECT_EQ(layer.levels[0].value1, 3);
    EXPECT_EQ(layer.levels[0].value3, 5);
    EXPECT_EQ(table.groups.GetSize(), 1);
    EXPECT_EQ(table.groups[0]->layers.GetSize(), 1);
    EXPECT_EQ(DESIGN_ViewState.value1, 42);

    // The layer is a local variable that the group only points to, so it is taken out before the
    // group is deleted. The table is local too, hence the global is cleared last.
    table.groups[0]->layers.RemoveAll();
    delete table.groups[0];
    table.groups.RemoveAll();
    LAYER_Table = nullptr;
}

} // namespace
