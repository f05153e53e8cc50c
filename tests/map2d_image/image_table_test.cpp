// Raster image tables: the index file's bytes, the upgrade from version 100, block files of
// BMP tiles, damaged files, and the Image_ entry points.
#include <windows.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "map2d/image_table.h"
#include "support/fake_msgbox.h"
#include "support/scratch_files.h"
#include "sys/s_file.h"

namespace {

typedef std::vector<unsigned char> Bytes;

typedef ByteBuilder Builder;

// A BMP file image of w x h pixels at the given bit count, with a palette for up to 8 bits.
Bytes Bmp(int w, int h, int bits, int xppm, unsigned char fill, bool whiteFirst = false)
{
    int colours = bits <= 8 ? (1 << bits) : 0;
    // Rows are padded to four bytes: 33 pixels at 1 bit need (33 + 31) / 32 = 2 words, so 8 bytes,
    // and 5 pixels at 24 bits need 16.
    int rowBytes = ((bits * w + 31) / 32) * 4;
    int offBits = 14 + 40 + 4 * colours;
    Builder b;
    b.put<char>('B').put<char>('M').put<DWORD>(offBits + rowBytes * h).put<WORD>(0).put<WORD>(0).put<DWORD>(offBits);
    b.put<DWORD>(40).put<LONG>(w).put<LONG>(h).put<WORD>(1).put<WORD>((WORD)bits).put<DWORD>(0).put<DWORD>(12345);
    b.put<LONG>(xppm).put<LONG>(xppm).put<DWORD>(0).put<DWORD>(0);
    for (int i = 0; i < colours; i++) {
        // A grey ramp from 0 to 255 across the palette, or the reverse; at 4 bits the steps are
        // 17.
        unsigned char v = (unsigned char)(whiteFirst ? 255 - i * 255 / (colours - 1) : i * 255 / (colours - 1));
        b.put<unsigned char>(v).put<unsigned char>(v).put<unsigned char>(v).put<unsigned char>(0);
    }
    b.b.insert(b.b.end(), (size_t)rowBytes * h, fill);
    return b.b;
}

// A block file: row count, the tile sizes per row, then the tiles.
Bytes BlockFile(const std::vector<std::pair<Bytes, Bytes>>& rows)
{
    Builder b;
    b.put<unsigned>((unsigned)rows.size());
    for (auto& r : rows)
        b.put<unsigned>((unsigned)r.first.size()).put<unsigned>((unsigned)r.second.size());
    for (auto& r : rows) {
        b.raw(r.first.data(), r.first.size());
        b.raw(r.second.data(), r.second.size());
    }
    return b.b;
}

IMAGE_POINT Pt(double a, double b, double c, double d) { return IMAGE_POINT{{a, b, c, d}}; }

class ImageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchFolder("kova_img");
        // The library is global; without a reset, slots left by one test would change the slot
        // numbers and counts of the next.
        KOVA_GIS_Lib_Reset();
    }
    void TearDown() override
    {
        KOVA_GIS_Lib_Reset();
        RemoveTree(dir);
    }
    std::string Table() const { return dir + "\\image_table.dat"; }
    std::string dir;
};

// A slot with every field set, and the bytes it must give, built field by field.
RASTER_SLOT SampleSlot()
{
    RASTER_SLOT s;
    s.version = 101;
    for (int i = 0; i < 8; i++)
        s.data1[i] = (unsigned char)(i + 1);
    s.value2 = 0x1234;
    s.value3 = -2;
    s.record.name = "航空写真";
    s.record.flags = 0;
    double d4[4] = {1.5, -2.5, 1e6, 7};
    // The parameters are packed without alignment, doubles at 0, an int at 32 and a short at 36,
    // hence the memcpy calls. Together they take 38 bytes.
    memcpy(s.record.params, d4, 32);
    int i32 = 0x01020304;
    short i16 = 0x0506;
    memcpy(s.record.params + 32, &i32, 4);
    memcpy(s.record.params + 36, &i16, 2);
    s.record.transform = {Pt(1, 2, 3, 4)};
    s.record.area = {Pt(5, 6, 7, 8), Pt(9, 10, 11, 12)};
    IMAGE_TABLE a;
    a.name = "A1";
    a.flags = 3;
    a.SetBitCount(24);
    a.SetCorners(100, 200, 300, 400);
    a.area = {Pt(0, 0, 100, 400)};
    // The second image keeps its bit count, corners and point lists at their defaults, to pin how
    // an almost empty record is written.
    IMAGE_TABLE b;
    b.name = "";
    b.flags = 0;
    s.images = {a, b};
    return s;
}

// The body has 12 bytes of slot data, a fixed record of 7216 bytes, the image count as an int,
// then image records of varying length.
Bytes SampleBody()
{
    Builder b;
    for (int i = 0; i < 8; i++)
        b.put<unsigned char>((unsigned char)(i + 1));
    b.put<short>(0x1234).put<short>(-2);
    // The record reserves room for its lists whatever their length: 16 transformation points of 32
    // bytes from 302 to 813, and 200 area points from 816 to 7215. Unused room is zero.
    Bytes fixed(7216, 0);
    const char* name = "航空写真";
    memcpy(&fixed[0], name, strlen(name));
    // flags 0 at 260; four doubles at 262..293, an int32 at 294, an int16 at 298
    double d4[4] = {1.5, -2.5, 1e6, 7};
    memcpy(&fixed[262], d4, 32);
    int i32 = 0x01020304;
    memcpy(&fixed[294], &i32, 4);
    short i16 = 0x0506;
    memcpy(&fixed[298], &i16, 2);
    short one = 1, two = 2;
    memcpy(&fixed[300], &one, 2);
    double t[4] = {1, 2, 3, 4};
    memcpy(&fixed[302], t, 32);
    memcpy(&fixed[814], &two, 2);
    double a[8] = {5, 6, 7, 8, 9, 10, 11, 12};
    memcpy(&fixed[816], a, 64);
    b.raw(fixed.data(), fixed.size());
    b.put<int>(2);
    // image 0: "A1"
    b.put<short>(3).raw("A1", 3).put<short>(3);
    // Bit count, four zero bytes and four corners make 38 bytes, the same length that is all zero
    // for image 1.
    b.put<short>(24).zeros(4).put<double>(100).put<double>(200).put<double>(300).put<double>(400);
    b.put<short>(0).put<short>(1).put<double>(0).put<double>(0).put<double>(100).put<double>(400);
    // image 1: empty name, nothing else
    b.put<short>(1).put<char>(0).put<short>(0).zeros(38).put<short>(0).put<short>(0);
    return b.b;
}

TEST_F(ImageTableTest, IndexBytesArePinnedAndReadBack)
{
    FakeMessageBoxes boxes;
    RASTER_SLOT s = SampleSlot();
    ASSERT_EQ(Image_WriteTable(dir.c_str(), s), 0);
    Bytes file = ReadAll(Table());
    ASSERT_GT(file.size(), 128u);
    // The product name in the header is filled up to eight characters with blanks.
    EXPECT_EQ(std::string((const char*)file.data(), 8), "KOVA    ");
    short version;
    memcpy(&version, &file[8], 2);
    EXPECT_EQ(version, 101);
    Bytes body(file.begin() + 128, file.end());
    EXPECT_EQ(body, SampleBody());

    RASTER_SLOT back;
    ASSERT_EQ(Image_ReadTable(dir.c_str(), back), 0);
    EXPECT_EQ(back.version, 101);
    EXPECT_EQ(back.value2, 0x1234);
    EXPECT_STREQ((const char*)back.record.name, "航空写真");
    ASSERT_EQ(back.record.area.size(), 2u);
    EXPECT_EQ(back.record.area[1].v[3], 12);
    ASSERT_EQ(back.images.size(), 2u);
    EXPECT_STREQ((const char*)back.images[0].name, "A1");
    EXPECT_EQ(back.images[0].BitCount(), 24);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageTableTest, DamagedIndexFilesAreRefusedAndNothingIsLost)
{
    RASTER_SLOT s = SampleSlot();
    ASSERT_EQ(Image_WriteTable(dir.c_str(), s), 0);
    Bytes good = ReadAll(Table());
    struct Damage {
        const char* what;
        size_t cut;          // file cut to this length (0: not cut)
        size_t at;           // byte changed (0: none)
        unsigned char value;
    };
    // Offsets are file header 128, slot data 12, record 7216. The byte 201 makes the area count
    // one more than the 200 that fit. The image count gets its high byte set and becomes
    // 0x7F000002, and the name size of 3 becomes 0x7F03, or 32515. The cut of 10 bytes falls in
    // the 47-byte record of image 1.
    const Damage damages[] = {
        {"cut in the slot data", 128 + 5, 0, 0},
        {"cut in the fixed record", 128 + 12 + 3000, 0, 0},
        {"cut before the image count", 128 + 12 + 7216 + 2, 0, 0},
        {"cut in an image record", good.size() - 10, 0, 0},
        {"area count 201", 0, 128 + 12 + 814, 201},
        {"image count huge", 0, 128 + 12 + 7216 + 3, 0x7F},
        {"name size beyond the file", 0, 128 + 12 + 7216 + 4 + 1, 0x7F},
    };
    for (const Damage& d : damages) {
        Bytes bad = good;
        if (d.cut)
            bad.resize(d.cut);
        if (d.at)
            bad[d.at] = d.value;
        WriteAll(Table(), bad);
        FakeMessageBoxes boxes;
        RASTER_SLOT kept = SampleSlot();
        // The 77 differs from the sample's 0x1234 in the file, so a slot filled before the check
        // is complete would show.
        kept.value2 = 77;
        EXPECT_EQ(Image_ReadTable(dir.c_str(), kept), 1) << d.what;
        EXPECT_EQ(kept.value2, 77) << d.what;
        EXPECT_EQ(kept.images.size(), 2u) << d.what;
        EXPECT_EQ(boxes.Count(), 1u) << d.what;
        // The start is tried after the message count was checked, so a message of its own does not
        // disturb it. On failure it must leave the handle null.
        KOVA_GIS_RASTER* h = nullptr;
        EXPECT_EQ(KOVA_GIS_Lib_Start(&h, dir.c_str()), 1) << d.what;
        EXPECT_EQ(h, nullptr);
    }
}

TEST_F(ImageTableTest, AFailedWriteKeepsThePreviousFileAndOversizedRecordsAreRefused)
{
    FakeMessageBoxes boxes;
    RASTER_SLOT s = SampleSlot();
    ASSERT_EQ(Image_WriteTable(dir.c_str(), s), 0);
    Bytes before = ReadAll(Table());
    // The temporary file cannot be made: a folder stands in its place.
    ASSERT_TRUE(CreateDirectoryA((Table() + ".tmp").c_str(), nullptr));
    // The changed value makes the new bytes differ from the old ones, so the comparison would
    // notice an overwritten file.
    s.value2 = 1;
    EXPECT_EQ(Image_WriteTable(dir.c_str(), s), 1);
    EXPECT_EQ(ReadAll(Table()), before);
    EXPECT_EQ(boxes.Count(), 1u);
    // The obstacle is removed so that the next refusal can come only from the number of points.
    RemoveDirectoryA((Table() + ".tmp").c_str());

    // 17 transformation points do not fit the fixed record: refused, not cut.
    s.record.transform.assign(17, Pt(1, 1, 1, 1));
    EXPECT_EQ(Image_WriteTable(dir.c_str(), s), 1);
    EXPECT_EQ(ReadAll(Table()), before);
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(ImageTableTest, BlockFileTilesAreSetUpFromViewsAtTheirOffsets)
{
    FakeMessageBoxes boxes;
    Bytes t8 = Bmp(10, 3, 8, 0, 7);      // zero resolution, palette of 256
    Bytes t1 = Bmp(33, 2, 1, 2834, 0xAA);
    Bytes t24 = Bmp(5, 4, 24, 100, 0x11);
    std::string path = dir + "\\IE0000.RBK";
    WriteAll(path, BlockFile({{t8, {}}, {t1, t24}}));
    // The array is left uninitialised on purpose of the checks below: the call has to set all 16
    // entries, two for each of up to eight rows.
    IMAGE_TILE* tiles[16];
    ASSERT_EQ(Image_MapBlockFile(2, path.c_str(), tiles), 0);
    ASSERT_NE(tiles[0], nullptr);
    EXPECT_EQ(tiles[1], nullptr); // no tile of size 0
    ASSERT_NE(tiles[2], nullptr);
    ASSERT_NE(tiles[3], nullptr);
    for (int i = 4; i < 16; i++)
        EXPECT_EQ(tiles[i], nullptr);
    // The size table ends at 4 + 16 = 20. The first tile has 1078 + 36 = 1114 bytes, so the next
    // starts at 1134, and the 78 bytes of t1 put the last at 1212. The missing tile takes no room.
    long long e0 = 4 + 8 * 2;
    long long e2 = e0 + (long long)t8.size(); // the next tile follows the previous present one
    long long e3 = e2 + (long long)t1.size();
    EXPECT_EQ(tiles[0]->pixelOffset, e0 + 14 + 40 + 1024);
    EXPECT_EQ(tiles[0]->headerSize, 40 + 1024);
    EXPECT_EQ(tiles[0]->tileSize, (long long)t8.size());
    EXPECT_EQ(tiles[0]->pixelSize, (long long)t8.size() - (14 + 40 + 1024));
    EXPECT_EQ(tiles[0]->header->biXPelsPerMeter, 10); // width and height stand in for zero resolution
    EXPECT_EQ(tiles[0]->header->biYPelsPerMeter, 3);
    // Row size times height, 36, and not the 12345 that the file holds.
    EXPECT_EQ(tiles[0]->header->biSizeImage, 12u * 3);
    EXPECT_EQ(tiles[2]->pixelOffset, e2 + 14 + 40 + 8);
    EXPECT_EQ(tiles[2]->header->biSizeImage, 8u * 2);
    EXPECT_EQ(tiles[2]->header->biXPelsPerMeter, 2834);
    EXPECT_EQ(tiles[3]->pixelOffset, e3 + 14 + 40);
    EXPECT_EQ(tiles[3]->header->biSizeImage, 16u * 4);
    // The 2 passed as first argument to Image_MapBlockFile comes back as the mode.
    EXPECT_EQ(tiles[3]->mode, 2);
    Image_FreeImageData(tiles);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(tiles[i], nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    // The file is free again: it can be deleted.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(ImageTableTest, DamagedBlockFilesAreRefused)
{
    Bytes t8 = Bmp(10, 3, 8, 0, 7);
    Bytes good = BlockFile({{t8, t8}});
    // Nine rows would need 18 entries where the caller's array has 16.
    Bytes nine = BlockFile(std::vector<std::pair<Bytes, Bytes>>(9, {t8, {}}));
    Bytes cut = good;
    cut.resize(good.size() - 5);
    Bytes badOff = good;
    DWORD small = 20;
    // The first tile starts at 4 + 8 = 12, and bfOffBits is 10 bytes into it. An offset of 20
    // would lie inside the 54 bytes of the two headers.
    memcpy(&badOff[12 + 10], &small, 4); // bfOffBits of the first tile below the headers
    Bytes notBmp = good;
    notBmp[12] = 'X';
    // The file announces two rows, whose sizes need 16 bytes, and has two bytes after the count.
    Bytes shortTable = {2, 0, 0, 0, 1, 0};
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {{"nine rows", nine}, {"cut", cut}, {"offset of the bits", badOff}, {"not a bitmap", notBmp},
                          {"size table cut", shortTable}};
    for (const Case& c : cases) {
        std::string path = dir + "\\IE0001.RBK";
        WriteAll(path, c.bytes);
        FakeMessageBoxes boxes;
        IMAGE_TILE* tiles[16];
        EXPECT_EQ(Image_MapBlockFile(2, path.c_str(), tiles), 1) << c.what;
        // In the cut file the first tile is complete and the second is not, so a failure must also
        // give back the tiles already set up.
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(tiles[i], nullptr) << c.what;
        EXPECT_EQ(boxes.Count(), 1u) << c.what;
        EXPECT_TRUE(DeleteFileA(path.c_str())) << c.what << ": a handle was left open";
    }
}

TEST_F(ImageTableTest, ViewsStartAtTheAllocationGranularity)
{
    std::string path = dir + "\\view.bin";
    // The file is longer than 65537 + 100 bytes, so the requested range lies wholly inside it.
    Bytes data(200000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (unsigned char)(i * 7);
    WriteAll(path, data);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    void* start = nullptr;
    // Windows maps views only from multiples of the allocation granularity, so the view starts
    // lower and the returned pointer is moved up. With the usual 65536 the pointer is one byte
    // past start.
    const unsigned char* p = (const unsigned char*)Image_MapView(f, m, FILE_MAP_READ, 65537, 100, &start);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((size_t)(p - (const unsigned char*)start), (size_t)(65537 % info.dwAllocationGranularity));
    // The pattern gives 7 here; a pointer without the adjustment would read the 0 at offset 65536.
    EXPECT_EQ(p[0], (unsigned char)(65537 * 7));
    EXPECT_EQ(p[99], (unsigned char)((65537 + 99) * 7));
    // UnmapViewOfFile needs the address where the view begins, which is start and not p.
    UnmapViewOfFile(start);
    CloseHandle(m);
    CloseHandle(f);
}

TEST_F(ImageTableTest, VersionHundredIsWrittenAsVersion101WithTheBitCounts)
{
    FakeMessageBoxes boxes;
    // A version-100 table: image 0 has a block file of 8-bit tiles, image 1 is flagged but has
    // none, image 2 has one but is not flagged for it.
    RASTER_SLOT s = SampleSlot();
    // The resize adds a third image with default fields, which gets its name and flags below.
    s.images.resize(3);
    s.images[0].flags = 3;
    s.images[0].SetBitCount(0);
    s.images[1].flags = 3;
    s.images[1].SetBitCount(0);
    s.images[2].name = "C";
    s.images[2].flags = 1;
    std::string body;
    // The body comes from the same builder as for version 101; just the header written below says
    // 100, and the bit counts are 0.
    ASSERT_TRUE(Image_BuildTableBody(s, body, nullptr));
    {
        FILE_RECORD* f = FILE_OpenVersioned(Table().c_str(), "wb", 100);
        ASSERT_NE(f, nullptr);
        FILE_Write(body.data(), body.size(), 1, f);
        FILE_CloseVersioned(f);
    }
    WriteAll(dir + "\\IE0000.RBK", BlockFile({{Bmp(4, 4, 8, 0, 1), {}}}));
    // If the flags were ignored, image 2 would get the bit count 4 from this file.
    WriteAll(dir + "\\IE0002.RBK", BlockFile({{Bmp(4, 4, 4, 0, 1), {}}}));
    KOVA_GIS_RASTER* h = nullptr;
    ASSERT_EQ(KOVA_GIS_Lib_Start(&h, dir.c_str()), 0);
    // Starting does not upgrade the table; the slot keeps the version it was read with until the
    // table is next written.
    EXPECT_EQ(IMAGE_Library.slots[h->slot].version, 100);
    // Setting coordinates writes the table, and with it the upgrade. Image 0 is used because its
    // flags mark it as registered.
    ASSERT_EQ(Image_Coordinate_Set(&h, 0, 0, 0, 10, 5), 0);
    Bytes file = ReadAll(Table());
    short version;
    memcpy(&version, &file[8], 2);
    EXPECT_EQ(version, 101);
    RASTER_SLOT back;
    ASSERT_EQ(Image_ReadTable(dir.c_str(), back), 0);
    // The count comes from the tiles in IE0000.RBK, whose digits are the image number.
    EXPECT_EQ(back.images[0].BitCount(), 8);
    EXPECT_EQ(back.images[1].BitCount(), 0);
    EXPECT_EQ(back.images[2].BitCount(), 0);
    EXPECT_EQ(IMAGE_Library.slots[h->slot].version, 101);
    h->End();
    delete h;
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageTableTest, EntryPoints)
{
    KOVA_GIS_RASTER* none = nullptr;
    {
        // Before the start: a warning naming the function, and the failure values.
        FakeMessageBoxes boxes;
        // Before the start the result is 65535, while a started but empty table gives -1 below, so
        // the two cases can be told apart.
        EXPECT_EQ(Image_Max_No_Get(&none), 0xFFFF);
        EXPECT_EQ(Image_Entry_Check(&none, 0), 0);
        double x;
        EXPECT_EQ(Image_Coordinate_Set(&none, 0, 0, 0, 1, 1), 1);
        EXPECT_EQ(Image_Coordinate_Get(&none, 0, &x, &x, &x, &x), 1);
        KOVA_GIS_RASTER idle;
        EXPECT_EQ(idle.End(), 1);
        // One warning for each of the five calls, in call order, so entry 4 belongs to End.
        ASSERT_EQ(boxes.Count(), 5u);
        EXPECT_EQ(boxes.Boxes()[0].text, "関数：Image_Max_No_Get\n\nKOVA_GIS_Lib_Startが実行されていません");
        EXPECT_EQ(boxes.Boxes()[4].text, "関数：End\n\nKOVA_GIS_Lib_Startが実行されていません");
        EXPECT_EQ(boxes.Boxes()[0].caption, "警告 KOVA_GIS_LIB");
    }
    FakeMessageBoxes boxes;
    KOVA_GIS_RASTER* h = nullptr;
    // The folder has no table file yet; the start succeeds with no images.
    ASSERT_EQ(KOVA_GIS_Lib_Start(&h, dir.c_str()), 0);
    EXPECT_EQ(Image_Max_No_Get(&h), -1);
    // The last argument decides whether the entry is registered. The highest number counts loose
    // entries too, so it is 1 after these two calls.
    int registered = Image_AddEntry(h->slot, "P", 1);
    int loose = Image_AddEntry(h->slot, "Q", 0);
    EXPECT_EQ(Image_Max_No_Get(&h), 1);
    EXPECT_EQ(Image_Entry_Check(&h, registered), 1);
    EXPECT_EQ(Image_Entry_Check(&h, loose), 0);
    // A number outside the array is simply not registered here, while Image_Coordinate_Get throws
    // for it.
    EXPECT_EQ(Image_Entry_Check(&h, 5), 0);
    ASSERT_EQ(Image_Coordinate_Set(&h, registered, 0, 0, 10, 5), 0);
    // This refers into the images vector, so no entry may be added while it is in use.
    const IMAGE_TABLE& im = IMAGE_Library.slots[h->slot].images[registered];
    ASSERT_EQ(im.area.size(), 4u);
    // The corners (0, 0) and (10, 5) are turned into four points, from (left, top) round by the
    // right side to (left, bottom), with 5 as the top. Both lists get the same points in these two
    // places.
    const double expect[4][2] = {{0, 5}, {10, 5}, {10, 0}, {0, 0}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(im.area[k].v[2], expect[k][0]);
        EXPECT_EQ(im.area[k].v[3], expect[k][1]);
        EXPECT_EQ(im.transform[k].v[2], expect[k][0]);
        EXPECT_EQ(im.transform[k].v[3], expect[k][1]);
    }
    double ax, ay, bx, by;
    EXPECT_EQ(Image_Coordinate_Get(&h, registered, &ax, &ay, &bx, &by), 0);
    EXPECT_EQ(bx, 10);
    EXPECT_EQ(by, 5);
    EXPECT_EQ(boxes.Count(), 0u);
    // An image that is not registered: a warning with its number, and nothing changes.
    EXPECT_EQ(Image_Coordinate_Set(&h, loose, 1, 1, 2, 2), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "関数：Image_Coordinate_Set\n\n指定ｲﾒｰｼﾞ番号が登録されていません。 (ｲﾒｰｼﾞ番号:1)");
    EXPECT_TRUE(IMAGE_Library.slots[h->slot].images[loose].area.empty());
    // Numbers outside the array are argument errors.
    EXPECT_THROW(Image_Coordinate_Get(&h, 9, &ax, &ay, &bx, &by), CInvalidArgException*);

    // Ending the highest slot cuts the tables to the highest slot still in use.
    KOVA_GIS_RASTER* h2 = nullptr;
    KOVA_GIS_RASTER* h3 = nullptr;
    ASSERT_EQ(KOVA_GIS_Lib_Start(&h2, dir.c_str()), 0);
    ASSERT_EQ(KOVA_GIS_Lib_Start(&h3, dir.c_str()), 0);
    EXPECT_EQ(IMAGE_Library.slotCount, 3);
    // This frees slot 1 in the middle. Slot 2 is still in use, so the count stays 3 and the slot
    // numbers held by the other handles remain valid.
    h2->End();
    EXPECT_EQ(IMAGE_Library.slotCount, 3);
    // Now slots 1 and 2 are both free, and the tables shrink past them in one go to slot 0.
    h3->End();
    EXPECT_EQ(IMAGE_Library.slotCount, 1);
    EXPECT_EQ(IMAGE_Library.folders.size(), 1u);
    EXPECT_EQ(IMAGE_Library.slotInUse.size(), 1u);
    delete h2;
    delete h3;
    delete h;
}

TEST_F(ImageTableTest, AWorkFileThatIsNotReadOnlyIsDeletedWithoutAQuestion)
{
    // A question would be answered with Cancel and also be counted, so asking could not pass
    // unnoticed.
    FakeMessageBoxes boxes(IDCANCEL);
    KOVA_GIS_RASTER* h = nullptr;
    ASSERT_EQ(KOVA_GIS_Lib_Start(&h, dir.c_str()), 0);
    std::string work = dir + "\\IE$$$$.RBK";
    WriteAll(work, Bytes(10, 1));
    IMAGE_Library.slots[h->slot].record.flags = 3;
    // Here 1 reports that the file was removed, unlike the table calls above, where 1 means
    // failure.
    EXPECT_EQ(Image_RemoveWorkFile(h->slot), 1);
    EXPECT_EQ(GetFileAttributesA(work.c_str()), INVALID_FILE_ATTRIBUTES);
    // The two low flag bits are cleared along with the file, so the record no longer claims it.
    EXPECT_EQ(IMAGE_Library.slots[h->slot].record.flags & 3, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    delete h;
}

} // namespace
