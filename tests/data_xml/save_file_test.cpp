// Save file: byte layout, round trip field by field, byte-identical second save, relative
// references, safe replacement of the previous save, damaged and hostile save files.
#include <gtest/gtest.h>
#include "support/reported_memory.h"

#include <float.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "data/data_hooks.h"
#include "data/save_file.h"
#include "survey3d/kep_lib.h"
#include "seams/seams_data.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"
#include "xml_fixture.h"

namespace {

// Paths handed to the fake loaders, in call order. Each fake records its path before it looks at
// the disk, so a reference whose file is missing is counted as well.
struct Calls {
    std::vector<std::string> surfaces, sections, witness;
};
// Global because the loader hooks are plain function pointers and cannot reach the fixture. SetUp
// replaces it with an empty record, so counts start at zero in every test of the fixture.
Calls g_calls;

// Stands in for the surface reader: the content of the file is ignored, only its existence
// matters. Returns 0 when it is missing and 2 otherwise. A nonzero append is recorded as a
// trailing "+", which lets a test check path and mode with one string.
int FakeReadSurfaces(REGISTERED_DATA_CLASS* d, const char* file, int append)
{
    g_calls.surfaces.push_back(std::string(file) + (append ? "+" : ""));
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return 0;
    INT_PTR i = 0;
    // Appending grows tinEntries and surfaceObjects together, because the two arrays are paired by
    // index. With one entry present, i becomes 1 and both end at size 2; without append, entry 0
    // is overwritten.
    if (append) {
        i = d->tinEntries.GetSize();
        d->tinEntries.SetSize(i + 1);
        d->surfaceObjects.SetSize(i + 1);
    }
    d->tinEntries[i].file = file;
    // A marker name. The round trip expects the saved name afterwards, so a restore that left the
    // reader's name in place would show up as "read".
    d->tinEntries[i].name = "read";
    return 2;
}

// Returns the index of the new group, 0 for the first one, or -1 when the file is missing. The
// group is allocated here and its pointer stays in sectionGroups; nothing in this function deletes
// it.
int FakeLoadControl(REGISTERED_DATA_CLASS* d, const char* file)
{
    g_calls.sections.push_back(file);
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return -1;
    SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
    CTRL_InitGroup(g);
    return (int)d->sectionGroups.Add(g);
}

// Returns the number of points read. The 0 for a missing file is what makes a restore drop the
// group together with its entry.
int FakeReadWitness(WITNESS_GROUP_RECORD* g, const char* file)
{
    g_calls.witness.push_back(file);
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return 0;
    WITNESS_POINT p;
    p.name = "w1";
    p.x = 1;
    p.y = 2;
    p.z = 3;
    g->points.Add(p);
    return 1;
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The installed hooks must be copied before the next lines overwrite them, since TearDown
        // puts this copy back. Otherwise the fakes would stay active for tests that run later in
        // the same process.
        saved_ = SAVE_LoaderHooks;
        SAVE_LoaderHooks.readSurfaces = FakeReadSurfaces;
        SAVE_LoaderHooks.loadControlData = FakeLoadControl;
        SAVE_LoaderHooks.readWitnessFile = FakeReadWitness;
        // The four hooks are replaced one by one; this one takes the entry of
        // SAVE_NullLoaderHooks, as no test here looks at frames.
        SAVE_LoaderHooks.buildMissingFrames = SAVE_NullLoaderHooks.buildMissingFrames;
        g_calls = Calls();
    }
    void TearDown() override { SAVE_LoaderHooks = saved_; }

    // A site tree: <scratch>\<top>\site\{data,tin,ctrl,wit\点群}.
    std::string Site(const std::string& top)
    {
        // Returns the site folder, which is the root that the save code derives from a path in
        // site\data. The top name keeps the trees of one test apart, as with "work" and "copy".
        std::string site = dir.MakeFolders(top + "\\site");
        dir.MakeFolders(top + "\\site\\data");
        dir.MakeFolders(top + "\\site\\tin");
        dir.MakeFolders(top + "\\site\\ctrl");
        dir.MakeFolders(top + "\\site\\wit\\点群");
        // One byte is enough content, because the fake loaders check that the file exists and do
        // not parse it.
        XmlScratch::WriteFileBytes(site + "\\tin\\ground.xml", "x");
        XmlScratch::WriteFileBytes(site + "\\ctrl\\c1.xml", "x");
        XmlScratch::WriteFileBytes(site + "\\wit\\点群\\w.txt", "x");
        return site;
    }

public:
    // Public door to the protected FillLayer for the free function FillExpectedTarget, which is
    // not a member of the fixture.
    static void FillLayerForTests(POINT_LAYER_RECORD* l, int n) { FillLayer(l, n, false); }

protected:
    // Fills a layer with n points whose values depend on the index, so that a swapped, shifted or
    // lost element changes the comparison. Without fileColours that array stays empty, which is
    // the state of a layer with no colours of its own.
    static void FillLayer(POINT_LAYER_RECORD* l, int n, bool fileColours)
    {
        l->fileColours.RemoveAll();
        l->P_array.SetSize(n);
        l->elevationColours.SetSize(n);
        l->intensityColours.SetSize(n);
        if (fileColours) l->fileColours.SetSize(n);
        l->intensities.SetSize(n);
        for (int i = 0; i < n; ++i) {
            l->P_array[i] = {i * 1.5, -i * 0.25, 100.0 + i};
            l->elevationColours[i] = {(unsigned char)i, 2, 3};
            l->intensityColours[i] = {4, (unsigned char)i, 6};
            if (fileColours) l->fileColours[i] = {7, 8, (unsigned char)i};
            // Starts at -2048 and rises by 100, so the first values are negative and a reader that
            // lost the sign of the 16-bit value would be noticed.
            l->intensities[i] = (short)(i * 100 - 2048);
        }
        BLOCK_DIVISION& d = l->division;
        // Two columns, one row and two levels give four blocks. The lists are indexed [z][x][y],
        // not in x, y, z order.
        d.Xd = 2; d.Yd = 1; d.Zd = 2;
        d.Div_x = 10; d.Div_y = 20; d.Div_z = 5;
        // Emptied first because SetSize keeps existing elements; index lists of an earlier fill
        // would otherwise receive their points a second time.
        d.blocks.RemoveAll();
        d.blocks.SetSize(2);
        for (int z = 0; z < 2; ++z) {
            d.blocks[z].SetSize(2);
            for (int x = 0; x < 2; ++x) d.blocks[z][x].SetSize(1);
        }
        // Spreads the points over the blocks, level first. With n = 5, points 0 and 4 go to
        // [0][0], 1 to [1][0], 2 to [0][1] and 3 to [1][1]. With n = 3, block [1][1] stays empty,
        // so an empty list is saved too.
        for (int i = 0; i < n; ++i) d.blocks[i % 2][(i / 2) % 2][0].Add(i);
        l->spacing = 0.75;
        // Bounds of the formula above: n = 5 gives x 0 to 6, y -1 to 0 and z 100 to 104, the same
        // numbers FillState puts into the extent.
        l->min_x = 0; l->max_x = (n - 1) * 1.5; l->min_y = -(n - 1) * 0.25; l->max_y = 0;
        l->min_z = 100; l->max_z = 100 + n - 1;
        l->exist_resio = 0.5;
    }

    // Builds a state with two unlike layers, one surface without a file and one with, one section
    // group and one witness group. The source paths are absolute and lie below the site, as a save
    // requires; the files exist because Site created them.
    void FillState(REGISTERED_DATA_CLASS* d, const std::string& site)
    {
        d->pointLayers.SetSize(2);
        FillLayer(&d->pointLayers[0], 5, true);
        FillLayer(&d->pointLayers[1], 3, false);
        // Gives the second layer neither file colours nor intensities, so the optional arrays are
        // saved once filled and once empty.
        d->pointLayers[1].intensities.RemoveAll();
        d->pointEntries.SetSize(2);
        d->pointEntries[0].name = "点群1";
        d->pointEntries[0].shown = 1; d->pointEntries[0].colourKind = 2; d->pointEntries[0].colour = 0x40112233;
        d->pointEntries[1].name = "b";
        d->pointEntries[1].shown = 0; d->pointEntries[1].colourKind = 3; d->pointEntries[1].colour = 0x40445566;
        d->pointDisplay.colourKind = 1;
        // Distinct values 1 to 8, so that a change in the order of these bytes is seen.
        for (int i = 0; i < 8; ++i) d->savedBlock[i] = (unsigned char)(i + 1);
        // The order is min x, max x, min y, max y, min z, max z.
        double e[6] = {0, 6, -1, 0, 100, 104};
        memcpy(d->extent, e, sizeof e);
        // Entry 0 keeps its constructed name and has no file, so a restore has no surface to read
        // for it. Entry 1 is the one that refers to a file.
        d->tinEntries.SetSize(2);
        d->surfaceObjects.SetSize(2);
        d->tinEntries[1].file = (site + "\\tin\\ground.xml").c_str();
        d->tinEntries[1].name = "設計面";
        // Starts from the common display style and changes one colour, so the entry's own style
        // can be told from the common one after a restore.
        d->tinEntries[1].style = d->tinDisplay.style;
        d->tinEntries[1].style.tinLineColour = 0x40abcdef;
        SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
        CTRL_InitGroup(g);
        // sectionGroups and sectionEntries run in step; the entry below refers to this group by
        // its index 0.
        d->sectionGroups.Add(g);
        d->sectionEntries.SetSize(1);
        d->sectionEntries[0].group = 0;
        d->sectionEntries[0].file = (site + "\\ctrl\\c1.xml").c_str();
        d->sectionEntries[0].name = "管理1";
        d->sectionEntries[0].alignmentSet = 0; d->sectionEntries[0].alignment = 1; d->sectionEntries[0].shown = 0;
        d->witnessGroups.SetSize(1);
        d->witnessGroups[0].folder = (site + "\\wit").c_str();
        d->witnessGroups[0].pointFolder = "点群";
        d->witnessGroups[0].file = (site + "\\wit\\点群\\w.txt").c_str();
        d->witnessEntries.SetSize(1);
        d->witnessEntries[0].name = "wit"; d->witnessEntries[0].shown = 1; d->witnessEntries[0].colour = 0x40010203;
    }

    XmlScratch dir;
    SAVE_LOADER_HOOKS saved_;
};

// Compares bit by bit, with no tolerance for doubles, because a save must reproduce the values
// exactly. The ASSERT on each size comes before the memory is compared, so that a shorter array is
// not read past its end; a failed one leaves this helper but not the calling test.
void ExpectSameLayer(const POINT_LAYER_RECORD& a, const POINT_LAYER_RECORD& b)
{
    ASSERT_EQ(a.P_array.GetSize(), b.P_array.GetSize());
    EXPECT_EQ(0, memcmp(a.P_array.GetData(), b.P_array.GetData(), a.P_array.GetSize() * sizeof(DXYZ)));
    ASSERT_EQ(a.fileColours.GetSize(), b.fileColours.GetSize());
    // A colour takes three bytes, hence the factor 3; an intensity takes two.
    EXPECT_EQ(0, memcmp(a.fileColours.GetData(), b.fileColours.GetData(), a.fileColours.GetSize() * 3));
    ASSERT_EQ(a.elevationColours.GetSize(), b.elevationColours.GetSize());
    EXPECT_EQ(0, memcmp(a.elevationColours.GetData(), b.elevationColours.GetData(), a.elevationColours.GetSize() * 3));
    EXPECT_EQ(0, memcmp(a.intensityColours.GetData(), b.intensityColours.GetData(), a.intensityColours.GetSize() * 3));
    ASSERT_EQ(a.intensities.GetSize(), b.intensities.GetSize());
    EXPECT_EQ(0, memcmp(a.intensities.GetData(), b.intensities.GetData(), a.intensities.GetSize() * 2));
    EXPECT_EQ(a.division.Xd, b.division.Xd);
    EXPECT_EQ(a.division.Yd, b.division.Yd);
    EXPECT_EQ(a.division.Zd, b.division.Zd);
    EXPECT_EQ(a.division.Div_x, b.division.Div_x);
    EXPECT_EQ(a.division.Div_z, b.division.Div_z);
    for (int z = 0; z < a.division.Zd; ++z)
        for (int x = 0; x < a.division.Xd; ++x)
            for (int y = 0; y < a.division.Yd; ++y) {
                // The index lists must agree in order as well as in content, since they are
                // compared position by position.
                const BLOCK_INDEX_LIST& la = a.division.blocks[z][x][y];
                const BLOCK_INDEX_LIST& lb = b.division.blocks[z][x][y];
                ASSERT_EQ(la.GetSize(), lb.GetSize());
                for (INT_PTR i = 0; i < la.GetSize(); ++i) EXPECT_EQ(la[i], lb[i]);
            }
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.min_x, b.min_x);
    EXPECT_EQ(a.max_z, b.max_z);
    EXPECT_EQ(a.exist_resio, b.exist_resio);
}

TEST_F(SaveFileTest, RoundTripFieldByFieldAndByteIdenticalSecondSave)
{
    FakeMessageBoxes boxes;
    std::string site = Site("A");
    std::string path = site + "\\data\\save_data.rvd";
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
    EXPECT_EQ(0u, boxes.Count());
    // Writing sets the root folder itself: the file name and its folder "data" are cut from the
    // path, which leaves the site.
    EXPECT_STREQ(site.c_str(), a.rootFolder);
    // The save is written to a ".tmp" file beside the target; a leftover here would mean it was
    // not moved into place or not removed.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
    // Saving does not change the state: the witness file keeps its full path.
    EXPECT_STREQ((site + "\\wit\\点群\\w.txt").c_str(), a.witnessGroups[0].file);
    std::string first = XmlScratch::ReadFileBytes(path);

    REGISTERED_DATA_CLASS b;
    ASSERT_EQ(0, SAVE_ReadFile(&b, path.c_str()));
    EXPECT_EQ(0u, boxes.Count());
    ASSERT_EQ(2, b.pointLayers.GetSize());
    ExpectSameLayer(a.pointLayers[0], b.pointLayers[0]);
    ExpectSameLayer(a.pointLayers[1], b.pointLayers[1]);
    EXPECT_EQ(0, b.pointLayers[1].fileColours.GetSize());
    // The restored layers say what they carry (they were not imported: no request of their own).
    EXPECT_EQ(1, b.pointLayers[0].request.colourFlag);
    // Both values are derived from the arrays: layer 0 has file colours and intensities and gets 1
    // and 1, layer 1 has neither and gets 0 and 0.
    EXPECT_EQ(1, b.pointLayers[0].request.intensityKind);
    EXPECT_EQ(0, b.pointLayers[1].request.colourFlag);
    EXPECT_EQ(0, b.pointLayers[1].request.intensityKind);
    ASSERT_EQ(2, b.pointEntries.GetSize());
    EXPECT_STREQ("点群1", b.pointEntries[0].name);
    EXPECT_EQ(2, b.pointEntries[0].colourKind);
    EXPECT_EQ(0x40445566u, b.pointEntries[1].colour);
    EXPECT_EQ(0, b.pointEntries[1].shown);
    EXPECT_EQ(1, b.pointDisplay.colourKind);
    EXPECT_EQ(0, memcmp(a.savedBlock, b.savedBlock, 8));
    // x and y as saved, widened by the layers; z from the layers.
    EXPECT_EQ(0.0, b.extent[0]);
    EXPECT_EQ(6.0, b.extent[1]);
    EXPECT_EQ(100.0, b.extent[4]);
    EXPECT_EQ(104.0, b.extent[5]);
    EXPECT_STREQ(site.c_str(), b.rootFolder);
    ASSERT_EQ(2, b.tinEntries.GetSize());
    EXPECT_EQ(2, b.surfaceObjects.GetSize());
    EXPECT_STREQ("現況", b.tinEntries[0].name);
    // The fake reader had set this name to "read", so the saved name must be applied after the
    // surface has been loaded.
    EXPECT_STREQ("設計面", b.tinEntries[1].name);
    EXPECT_EQ(0x40abcdefu, b.tinEntries[1].style.tinLineColour);
    // Two entries but a single call, because entry 0 has no file. The "+" shows that the surface
    // was appended behind entry 0 instead of replacing it.
    ASSERT_EQ(1u, g_calls.surfaces.size());
    EXPECT_EQ(site + "\\tin\\ground.xml+", g_calls.surfaces[0]);
    ASSERT_EQ(1, b.sectionGroups.GetSize());
    ASSERT_EQ(1, b.sectionEntries.GetSize());
    EXPECT_STREQ("管理1", b.sectionEntries[0].name);
    EXPECT_EQ(1, b.sectionEntries[0].alignment);
    EXPECT_EQ(0, b.sectionEntries[0].shown);
    ASSERT_EQ(1, b.witnessGroups.GetSize());
    ASSERT_EQ(1, b.witnessEntries.GetSize());
    // The file holds the reference relative to the root; the restore joins it with the root again,
    // which gives back the full path.
    EXPECT_STREQ((site + "\\wit\\点群\\w.txt").c_str(), b.witnessGroups[0].file);
    EXPECT_EQ(0x40010203u, b.witnessEntries[0].colour);

    // Saves the restored state over the first file. Equal bytes show that the restore lost nothing
    // that the writer puts into the file, including values not compared one by one above.
    ASSERT_EQ(0, SAVE_WriteFile(&b, path.c_str()));
    EXPECT_EQ(first, XmlScratch::ReadFileBytes(path));
}

// The layout of a small state, byte by byte.
TEST_F(SaveFileTest, ByteLayout)
{
    // Uses a state with one point and almost no content, so that the expected bytes can be written
    // out by hand. A failure here means that the file format changed, which a round trip alone
    // would not notice if reader and writer changed together.
    std::string site = Site("L");
    REGISTERED_DATA_CLASS d;
    // The arrays not sized here stay empty: file colours, intensities and block lists. They appear
    // below as a zero flag or a zero count.
    d.pointLayers.SetSize(1);
    d.pointLayers[0].P_array.SetSize(1);
    d.pointLayers[0].P_array[0] = {1, 2, 3};
    d.pointLayers[0].elevationColours.SetSize(1);
    d.pointLayers[0].intensityColours.SetSize(1);
    d.pointLayers[0].elevationColours[0] = {9, 8, 7};
    d.pointEntries.SetSize(1);
    d.pointEntries[0].name = "p";
    d.pointEntries[0].shown = 1;
    d.pointEntries[0].colourKind = 0;
    d.pointEntries[0].colour = 0x40000001;
    // A newly constructed state already has one surface entry, so index 0 is valid without a
    // SetSize.
    d.tinEntries[0].name = "g";
    std::string path = site + "\\data\\s.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&d, path.c_str()));

    std::string e;
    auto u8 = [&](unsigned v) { e += (char)v; };
    // Integers are stored low byte first, so the version 1000, which is 0x03E8, becomes E8 03.
    auto u16 = [&](unsigned v) { u8(v & 255); u8(v >> 8); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    // Doubles go in as their eight bytes in memory, without any conversion to text.
    auto f64 = [&](double v) { char b[8]; memcpy(b, &v, 8); e.append(b, 8); };
    u16(1000);
    u16(1);                      // one layer
    u32(1);                      // N
    f64(1); f64(2); f64(3);
    u8(0);                       // no file colours
    u8(9); u8(8); u8(7);         // elevation colours
    u8(0); u8(0); u8(0);         // intensity colours
    u32(0);                      // M
    // The header is three pairs of a 4-byte count and an 8-byte block size, 36 bytes in all. With
    // zero counts no index list follows.
    u32(0); f64(0); u32(0); f64(0); u32(0); f64(0);  // block header, no lists
    for (int i = 0; i < 8; ++i) f64(0);              // statistics
    u8(1); u8(1); u8(1); u8(0); u32(0);              // display block
    // A string is a 16-bit byte length followed by the bytes, without a terminating zero.
    u16(1); e += "p"; u8(1); u8(0); u32(0x40000001);  // layer entry
    for (int i = 0; i < 8; ++i) u8(0);               // saved 8 bytes
    for (int i = 0; i < 6; ++i) f64(0);              // extent
    u16(1);                                          // one TIN entry
    u8(1); u8(1); u32(0x400080ff); u8(0); u32(0x40000000); u8(0); u32(0x400000ff);  // display block
    // An empty path is stored as a string of length 0; the field itself is not left out, so the
    // name always follows it.
    u16(0);                                          // no file
    u16(1); e += "g";
    u8(1); u32(0x400080ff); u8(0); u32(0x40000000); u8(0); u32(0x400000ff);
    u16(0);                                          // no sections
    u16(0);                                          // no witness points
    EXPECT_EQ(e, XmlScratch::ReadFileBytes(path));
}

// Without layers the count 0 is followed at once by the 8 saved bytes and the extent. The display
// block and the layer entries that a file with layers has are absent.
TEST_F(SaveFileTest, NoLayersWritesASingleZero)
{
    std::string site = Site("Z");
    REGISTERED_DATA_CLASS d;
    std::string path = site + "\\data\\s.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&d, path.c_str()));
    std::string bytes = XmlScratch::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    // The length 4 is passed explicitly, since the literal holds zero bytes and a string built
    // from it alone would end after two characters.
    EXPECT_EQ(std::string("\xE8\x03\x00\x00", 4), bytes.substr(0, 4));
    // 4 bytes of version and layer count, then 8 saved bytes and 6 doubles of 8 bytes: 4 + 56 =
    // 60. The search starts there, so it returns 60 only when the count 1 stands exactly at that
    // place.
    EXPECT_EQ(4u + 56u, bytes.find(std::string("\x01\x00", 2), 60));  // the surface count follows the extent
}

// The first tree still exists during the restore, so absolute paths in the file would load without
// an error. The recorded paths are what shows that the sources of the copy were used.
TEST_F(SaveFileTest, RestoreFromACopiedTreeFindsTheSourcesThere)
{
    FakeMessageBoxes boxes;
    std::string siteA = Site("work");
    REGISTERED_DATA_CLASS a;
    FillState(&a, siteA);
    ASSERT_EQ(0, SAVE_WriteFile(&a, (siteA + "\\data\\save_data.rvd").c_str()));
    std::string siteB = Site("copy");
    XmlScratch::WriteFileBytes(siteB + "\\data\\save_data.rvd", XmlScratch::ReadFileBytes(siteA + "\\data\\save_data.rvd"));
    REGISTERED_DATA_CLASS b;
    ASSERT_EQ(0, SAVE_ReadFile(&b, (siteB + "\\data\\save_data.rvd").c_str()));
    ASSERT_EQ(1u, g_calls.surfaces.size());
    EXPECT_EQ(siteB + "\\tin\\ground.xml+", g_calls.surfaces[0]);
    ASSERT_EQ(1u, g_calls.sections.size());
    EXPECT_EQ(siteB + "\\ctrl\\c1.xml", g_calls.sections[0]);
    EXPECT_EQ(siteB + "\\wit\\点群\\w.txt", g_calls.witness.at(0));
    // The root comes from the location of the file being read, not from the folder it was saved
    // in.
    EXPECT_STREQ(siteB.c_str(), b.rootFolder);
}

// A restore replaces the state and does not add to it. If old groups were kept, two restores on
// top of the first fill would end with three section groups instead of one.
TEST_F(SaveFileTest, RestoreOverExistingDataKeepsThePairsInStep)
{
    FakeMessageBoxes boxes;
    std::string site = Site("P");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
    // Restore into the same, non-empty state twice.
    ASSERT_EQ(0, SAVE_ReadFile(&a, path.c_str()));
    ASSERT_EQ(0, SAVE_ReadFile(&a, path.c_str()));
    EXPECT_EQ(a.pointLayers.GetSize(), a.pointEntries.GetSize());
    EXPECT_EQ(a.sectionGroups.GetSize(), a.sectionEntries.GetSize());
    EXPECT_EQ(1, a.sectionGroups.GetSize());
    EXPECT_EQ(a.witnessGroups.GetSize(), a.witnessEntries.GetSize());
    EXPECT_EQ(a.tinEntries.GetSize(), a.surfaceObjects.GetSize());
    EXPECT_EQ(2, a.tinEntries.GetSize());
    EXPECT_EQ(nullptr, a.currentLayer);
}

// The save accepts a reference whose file does not exist, as long as it lies below the root; its
// absence matters at the restore.
TEST_F(SaveFileTest, MissingWitnessFileDropsGroupAndEntryTogether)
{
    std::string site = Site("W");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    a.witnessGroups.SetSize(2);
    a.witnessGroups[1].folder = (site + "\\gone").c_str();
    a.witnessGroups[1].file = (site + "\\gone\\点群\\x.txt").c_str();
    a.witnessEntries.SetSize(2);
    a.witnessEntries[1].name = "gone";
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
    REGISTERED_DATA_CLASS b;
    ASSERT_EQ(0, SAVE_ReadFile(&b, path.c_str()));
    // Both files were tried, so the missing one does not end the reading of the others.
    EXPECT_EQ(2u, g_calls.witness.size());
    ASSERT_EQ(1, b.witnessGroups.GetSize());
    ASSERT_EQ(1, b.witnessEntries.GetSize());
    // The remaining entry must be the one of the remaining group. Removing from only one array, or
    // at different positions, would attach a name to the wrong points.
    EXPECT_STREQ("wit", b.witnessEntries[0].name);
}

// A file outside the root has no relative form, so a copied tree could not find it again. The save
// is refused as a whole and no partial file replaces the old one.
TEST_F(SaveFileTest, SourceOutsideTheRootStopsTheSaveAndKeepsThePreviousFile)
{
    FakeMessageBoxes boxes;
    std::string site = Site("O");
    std::string path = site + "\\data\\save_data.rvd";
    // Any recognisable bytes will do, because a save does not read the file it replaces.
    XmlScratch::WriteFileBytes(path, "previous good save");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    a.tinEntries[1].file = "E:\\other\\b.xml";
    EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("復元出来なくなります", boxes.Boxes()[0].caption);
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("E:\\other\\b.xml"));
    EXPECT_EQ("previous good save", XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
}

TEST_F(SaveFileTest, UnwritableFolderEndsOnlyTheCommand)
{
    FakeMessageBoxes boxes;
    // An empty state has no reference that could be refused, so the failure comes from creating
    // the file in a folder that does not exist.
    REGISTERED_DATA_CLASS a;
    std::string path = dir.Path("no\\such\\folder\\save_data.rvd");
    EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("保存できません", boxes.Boxes()[0].caption);
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("作成できません"));
}

TEST_F(SaveFileTest, LockedSaveFileEndsOnlyTheRestore)
{
    FakeMessageBoxes boxes;
    std::string site = Site("K");
    std::string path = site + "\\data\\save_data.rvd";
    REGISTERED_DATA_CLASS a;
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
    // Share mode 0 keeps others from opening the file while this handle is open, so the restore
    // fails at its open call.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    REGISTERED_DATA_CLASS b;
    // One layer of its own serves as the mark that a failed restore leaves the state unchanged;
    // the saved file has none.
    b.pointLayers.SetSize(1);
    EXPECT_EQ(1, SAVE_ReadFile(&b, path.c_str()));
    CloseHandle(lock);
    EXPECT_EQ(1u, boxes.Count());
    EXPECT_EQ("復元できません", boxes.Boxes()[0].caption);
    EXPECT_EQ(1, b.pointLayers.GetSize());
}

// Number of calls to FailingWrite so far. It keeps counting across saves, so a test sets it to 0
// before it installs the function.
int g_writes = 0;
BOOL WINAPI FailingWrite(HANDLE h, LPCVOID p, DWORD n, LPDWORD done, LPOVERLAPPED ov)
{
    // The version and the first layer go through; then the device fails.
    if (++g_writes > 3) {
        *done = 0;
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return WriteFile(h, p, n, done, ov);
}

TEST_F(SaveFileTest, FailedWriteKeepsThePreviousSaveAndTheProgram)
{
    FakeMessageBoxes boxes;
    std::string site = Site("F");
    std::string path = site + "\\data\\save_data.rvd";
    XmlScratch::WriteFileBytes(path, "previous good save");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    {
        g_writes = 0;
        // The override is limited to this block, so the checks below look at the files with the
        // real write function back in place.
        SeamOverride<BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)> fail(SEAM_WriteFile, FailingWrite);
        EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    }
    ASSERT_EQ(1u, boxes.Count());
    // A device fault is reported at once with a single box. It is told from a full disk by the
    // error code; the full disk first asks whether to retry.
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("書き込めませんでした"));
    EXPECT_EQ("previous good save", XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
}

BOOL WINAPI FailingClose(HANDLE h)
{
    // The system reports the buffered data lost when the new save file is closed.
    CloseHandle(h);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

TEST_F(SaveFileTest, FailedCloseKeepsThePreviousSave)
{
    FakeMessageBoxes boxes;
    std::string site = Site("G");
    std::string path = site + "\\data\\save_data.rvd";
    XmlScratch::WriteFileBytes(path, "previous good save");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    {
        // All writes succeed here. The loss shows only in the result of the close, so that result
        // must be checked before the new file takes the place of the old one.
        SeamOverride<BOOL(WINAPI*)(HANDLE)> fail(SEAM_CloseHandle, FailingClose);
        EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    }
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("書き込めませんでした"));
    EXPECT_EQ("previous good save", XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
}

// The registered state field by field: what a save must never change.
void ExpectSameState(const REGISTERED_DATA_CLASS& a, const REGISTERED_DATA_CLASS& b)
{
    // Sizes are asserted before the elements are walked, so the loops do not index past the end of
    // the second state. A failed ASSERT ends this helper only.
    ASSERT_EQ(a.pointLayers.GetSize(), b.pointLayers.GetSize());
    for (INT_PTR i = 0; i < a.pointLayers.GetSize(); ++i)
        ExpectSameLayer(a.pointLayers[i], b.pointLayers[i]);
    ASSERT_EQ(a.pointEntries.GetSize(), b.pointEntries.GetSize());
    for (INT_PTR i = 0; i < a.pointEntries.GetSize(); ++i) {
        EXPECT_STREQ(a.pointEntries[i].name, b.pointEntries[i].name);
        EXPECT_EQ(a.pointEntries[i].colour, b.pointEntries[i].colour);
    }
    // Compares the bytes of all six doubles, so even a change in the last bit counts as a change
    // of the state.
    EXPECT_EQ(0, memcmp(a.extent, b.extent, sizeof a.extent));
    ASSERT_EQ(a.tinEntries.GetSize(), b.tinEntries.GetSize());
    for (INT_PTR i = 0; i < a.tinEntries.GetSize(); ++i) {
        EXPECT_STREQ(a.tinEntries[i].file, b.tinEntries[i].file);
        EXPECT_STREQ(a.tinEntries[i].name, b.tinEntries[i].name);
    }
    EXPECT_EQ(a.sectionGroups.GetSize(), b.sectionGroups.GetSize());
    ASSERT_EQ(a.sectionEntries.GetSize(), b.sectionEntries.GetSize());
    for (INT_PTR i = 0; i < a.sectionEntries.GetSize(); ++i)
        EXPECT_STREQ(a.sectionEntries[i].file, b.sectionEntries[i].file);
    ASSERT_EQ(a.witnessGroups.GetSize(), b.witnessGroups.GetSize());
    for (INT_PTR i = 0; i < a.witnessGroups.GetSize(); ++i)
        EXPECT_STREQ(a.witnessGroups[i].file, b.witnessGroups[i].file);
}

// Counts the writes of the file layer; from call `fullFrom` on the disk is full (until `roomAt`,
// where space was freed: 0 never).
struct FullDisk {
    // Static members, because the seam takes a plain function pointer and no object could be
    // passed along with it.
    static int calls, fullFrom, roomAt;
    static BOOL WINAPI Write(HANDLE h, LPCVOID p, DWORD n, LPDWORD done, LPOVERLAPPED ov)
    {
        ++calls;
        // A call fails when its number is in the range from fullFrom up to, but not including,
        // roomAt. Reset(3, 4) fails call 3 alone, Reset(3, 0) fails call 3 and all later ones, and
        // Reset(0, 0) fails none and just counts.
        if (fullFrom > 0 && calls >= fullFrom && (roomAt == 0 || calls < roomAt)) {
            *done = 0;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return WriteFile(h, p, n, done, ov);
    }
    // Needed before each save, as the counter would otherwise go on from the previous one and the
    // failure would hit a different write.
    static void Reset(int from, int room)
    {
        calls = 0;
        fullFrom = from;
        roomAt = room;
    }
};
int FullDisk::calls = 0, FullDisk::fullFrom = 0, FullDisk::roomAt = 0;
typedef BOOL(WINAPI* WriteSeam)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

TEST_F(SaveFileTest, FullDiskAtEveryWriteAsksOnceAndKeepsThePreviousSave)
{
    std::string site = Site("Q");
    std::string path = site + "\\data\\save_data.rvd";
    // Both states are filled the same way. The second is not saved and so stays as the measure for
    // what the first must still contain.
    REGISTERED_DATA_CLASS a, reference;
    FillState(&a, site);
    FillState(&reference, site);
    // A save with room: how many writes it takes, and its bytes.
    int total = 0;
    {
        FakeMessageBoxes boxes;
        SeamOverride<WriteSeam> seam(SEAM_WriteFile, FullDisk::Write);
        // A run without failures gives the number of writes and the correct bytes; the loop below
        // relies on both.
        FullDisk::Reset(0, 0);
        ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
        total = FullDisk::calls;
        ASSERT_EQ(0u, boxes.Count());
    }
    // Guards the loop: with a total of 0 it would not run at all and the test would pass without
    // checking anything.
    ASSERT_GE(total, 3);
    const std::string clean = XmlScratch::ReadFileBytes(path);
    reference.rootFolder = a.rootFolder;

    // Every write of the save takes its turn as the one that meets the full disk, from the first
    // to the last.
    for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        // The disk stays full; the user gives up at the question.
        XmlScratch::WriteFileBytes(path, "previous good save");
        {
            FakeMessageBoxes boxes;
            boxes.QueueAnswer(IDCANCEL);
            {
                SeamOverride<WriteSeam> seam(SEAM_WriteFile, FullDisk::Write);
                FullDisk::Reset(k, 0);
                EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
                // Call k is the one that failed, so a count of exactly k means no retry and no
                // further write after the cancel.
                EXPECT_EQ(k, FullDisk::calls) << "nothing is written after the answer";
            }
            std::vector<BoxRecord> shown = boxes.Boxes();
            // First the question, then the message that the save was given up. Only the question
            // was given a queued answer.
            ASSERT_EQ(2u, shown.size());
            EXPECT_EQ("ディスク空きエラー", shown[0].caption);
            EXPECT_NE(std::string::npos, shown[0].text.find(path + ".tmp"));
            EXPECT_EQ("保存できません", shown[1].caption);
            EXPECT_NE(std::string::npos, shown[1].text.find("前回の保存ファイルはそのまま残っています")) << shown[1].text;
        }
        EXPECT_EQ("previous good save", XmlScratch::ReadFileBytes(path));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
        // A cancelled save must leave the registered data as it was, so the same state can be
        // saved again in the second half of this pass.
        ExpectSameState(a, reference);

        // Space is freed and the user retries: the whole file is written, as with room.
        {
            FakeMessageBoxes boxes;
            boxes.QueueAnswer(IDRETRY);
            SeamOverride<WriteSeam> seam(SEAM_WriteFile, FullDisk::Write);
            // Only call k fails. With k = 3, calls 1 and 2 go through, call 3 meets the full disk,
            // and call 4 after the retry finds room.
            FullDisk::Reset(k, k + 1);
            EXPECT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
            EXPECT_EQ(1u, boxes.Count());
        }
        // Equality with the undisturbed save shows that the retry neither skipped the failed block
        // nor wrote part of it twice.
        EXPECT_EQ(clean, XmlScratch::ReadFileBytes(path));
    }
}

// Closes the handle for real and then reports a full disk, the case where buffered data finds no
// room until the end.
BOOL WINAPI CloseOnFullDisk(HANDLE h)
{
    CloseHandle(h);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_F(SaveFileTest, FullDiskAtTheCloseAsksOnceAndKeepsThePreviousSave)
{
    std::string site = Site("R");
    std::string path = site + "\\data\\save_data.rvd";
    XmlScratch::WriteFileBytes(path, "previous good save");
    REGISTERED_DATA_CLASS a, reference;
    FillState(&a, site);
    FillState(&reference, site);
    FakeMessageBoxes boxes;
    // The answer is queued before the save starts, since the question is asked inside the call.
    boxes.QueueAnswer(IDCANCEL);
    {
        SeamOverride<BOOL(WINAPI*)(HANDLE)> fail(SEAM_CloseHandle, CloseOnFullDisk);
        EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    }
    std::vector<BoxRecord> shown = boxes.Boxes();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("ディスク空きエラー", shown[0].caption);
    EXPECT_EQ("保存できません", shown[1].caption);
    EXPECT_EQ("previous good save", XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
    reference.rootFolder = a.rootFolder;
    ExpectSameState(a, reference);
}

// A string of 600 bytes is refused when saving, just as the restore refuses a stored length of
// 600. A file that could not be read back is therefore not produced.
TEST_F(SaveFileTest, OverlongStringIsRefusedOnSave)
{
    FakeMessageBoxes boxes;
    std::string site = Site("S");
    std::string path = site + "\\data\\save_data.rvd";
    REGISTERED_DATA_CLASS a;
    a.tinEntries[0].name = std::string(600, 'n').c_str();
    EXPECT_EQ(1, SAVE_WriteFile(&a, path.c_str()));
    EXPECT_EQ(1u, boxes.Count());
    // No save existed before, so a refused one must leave nothing under the final name either.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

TEST_F(SaveFileTest, SameFileTwiceIsReadOnceAndEmptySectionEntriesAreDropped)
{
    FakeMessageBoxes boxes;
    std::string site = Site("T");
    REGISTERED_DATA_CLASS a;
    FillState(&a, site);
    a.tinEntries.SetSize(3);
    a.surfaceObjects.SetSize(3);
    // Entries 1 and 2 name the same file. One recorded call in the end shows that it was loaded
    // once for both.
    a.tinEntries[2].file = a.tinEntries[1].file;
    a.tinEntries[2].name = "second";
    SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
    CTRL_InitGroup(g);
    a.sectionGroups.Add(g);
    // Keeps the entries in step with the two groups. The new entry has no file from which its
    // group could be loaded again, so after the restore both the entry and the group are gone.
    a.sectionEntries.SetSize(2);  // the second group's entry has no file
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
    REGISTERED_DATA_CLASS b;
    ASSERT_EQ(0, SAVE_ReadFile(&b, path.c_str()));
    EXPECT_EQ(1u, g_calls.surfaces.size());
    EXPECT_EQ(1u, g_calls.sections.size());
    EXPECT_EQ(1, b.sectionGroups.GetSize());
    EXPECT_EQ(1, b.sectionEntries.GetSize());
}

// ---- relative references -----------------------------------------------------------------

struct RelCase {
    const char* root;
    const char* path;
    // 0 when the path is below the root or no root is set, 1 when it has no relative form.
    int result;
    // For result 1 this is the unchanged input path, so the caller still has a usable path.
    const char* out;
};

class SaveRelative : public ::testing::TestWithParam<RelCase> {};

TEST_P(SaveRelative, ComparesWholeFolders)
{
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS d;
    d.rootFolder = GetParam().root;
    CString out;
    // The last argument 0 turns the message off, so even the cases with result 1 must show no box.
    EXPECT_EQ(GetParam().result, SAVE_MakeRelativePath(&d, GetParam().path, &out, 0));
    EXPECT_STREQ(GetParam().out, out);
    EXPECT_EQ(0u, boxes.Count());
}

// The comparison goes by whole folder names and ignores case: "website" and "campsite" end in
// "site" but are different folders. ".." is resolved first, and the root itself does not count as
// below the root. In Shift-JIS the second byte of ソ and 表 is 0x5C, the backslash, so a search byte
// by byte would split these characters and accept "D:\ソ" as the root of "D:\ソフト".
const RelCase kRel[] = {
    {"", "D:\\any\\file.las", 0, "D:\\any\\file.las"},
    {"D:\\work\\site", "D:\\work\\site\\pc\\a.las", 0, "pc\\a.las"},
    {"D:\\work\\site", "d:\\WORK\\Site\\b.xml", 0, "b.xml"},
    {"D:\\work\\site", "D:\\work\\site\\x\\..\\c.xml", 0, "c.xml"},
    {"D:\\work\\site", "D:\\work\\website\\a.xml", 1, "D:\\work\\website\\a.xml"},
    {"D:\\work\\site", "D:\\work\\campsite\\a.xml", 1, "D:\\work\\campsite\\a.xml"},
    {"D:\\work\\site", "D:\\other\\site\\a.xml", 1, "D:\\other\\site\\a.xml"},
    {"D:\\work\\site", "E:\\other\\b.xml", 1, "E:\\other\\b.xml"},
    {"D:\\work\\site", "D:\\work\\site", 1, "D:\\work\\site"},
    {"D:\\ソフト", "D:\\ソフト\\表\\a.xml", 0, "表\\a.xml"},
    {"D:\\ソ", "D:\\ソフト\\a.xml", 1, "D:\\ソフト\\a.xml"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveRelative, ::testing::ValuesIn(kRel));

TEST(SaveRelativeMessage, ShownWithTheFlag)
{
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS d;
    d.rootFolder = "D:\\work\\site";
    CString out;
    EXPECT_EQ(1, SAVE_MakeRelativePath(&d, "E:\\other\\b.xml", &out, 1));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("ファイル [ E:\\other\\b.xml ]  が\nルートフォルダー[  D:\\work\\site  ]の下に存在しません\n"
              "このまま保存すると復元出来ません\n\n全ての登録データを同じフォルダー下においてから登録し直してから保存して下さい\n",
              boxes.Boxes()[0].text);
    // The mask checks that both flags are set and leaves room for others in the type.
    EXPECT_EQ((UINT)(MB_ICONHAND | MB_TASKMODAL), boxes.Boxes()[0].type & (MB_ICONHAND | MB_TASKMODAL));
}

TEST(SaveRoot, FolderAboveTheSaveFolder)
{
    EXPECT_STREQ("D:\\work\\site", SAVE_RootOfSavePath("D:\\work\\site\\data\\save_data.rvd"));
    // Two parts are cut off, the file name and its folder. A drive may remain as the root, but a
    // file directly on the drive has no folder above its own and gives an empty string.
    EXPECT_STREQ("D:", SAVE_RootOfSavePath("D:\\data\\save_data.rvd"));
    EXPECT_STREQ("", SAVE_RootOfSavePath("D:\\save_data.rvd"));
    EXPECT_STREQ("\\\\srv\\share\\site", SAVE_RootOfSavePath("\\\\srv\\share\\site\\data\\s.rvd"));
    // On a network path the server and share belong together and are not a root by themselves, so
    // cutting "data" leaves nothing.
    EXPECT_STREQ("", SAVE_RootOfSavePath("\\\\srv\\share\\data\\s.rvd"));
    REGISTERED_DATA_CLASS d;
    d.rootFolder = "E:\\copy\\site";
    EXPECT_STREQ("E:\\copy\\site\\pc\\a.las", SAVE_JoinRoot(&d, "pc\\a.las"));
    // A path that is already absolute is returned as it is, which lets the same call serve both
    // kinds of reference.
    EXPECT_STREQ("F:\\abs.xml", SAVE_JoinRoot(&d, "F:\\abs.xml"));
    CStringArray parts;
    // Both kinds of slash separate, and the one at the end adds no empty part: the parts are "D:",
    // "ソフト" and "表".
    EXPECT_EQ(3, SAVE_SplitPath("D:\\ソフト/表\\", &parts));
    EXPECT_STREQ("ソフト", parts[1]);
}

// ---- damaged and hostile save files ------------------------------------------------------

class SaveDamaged : public SaveFileTest {
protected:
    // A good save of the full state and a state to restore into that holds data of its own.
    void SetUp() override
    {
        // Must come first, as it installs the fake loaders and empties the call record that the
        // rest of the setup works with.
        SaveFileTest::SetUp();
        site = Site("D");
        path = site + "\\data\\save_data.rvd";
        REGISTERED_DATA_CLASS a;
        FillState(&a, site);
        ASSERT_EQ(0, SAVE_WriteFile(&a, path.c_str()));
        good = XmlScratch::ReadFileBytes(path);
        ResetTarget();
    }
    void ResetTarget()
    {
        // Cleared before the refill, so that nothing a successful restore left behind stays in the
        // target.
        SAVE_ClearState(&target);
        target.pointLayers.SetSize(1);
        // Four points, while the layers in the good save have five and three, so foreign data can
        // be recognised by the size alone.
        FillLayer(&target.pointLayers[0], 4, false);
        target.pointEntries.SetSize(1);
        target.pointEntries[0].name = "mine";
        // ExpectUntouched requires an empty record, so calls from an earlier successful restore
        // must be forgotten here.
        g_calls = Calls();
    }
    void ExpectUntouched()
    {
        ASSERT_EQ(1, target.pointLayers.GetSize());
        EXPECT_EQ(4, target.pointLayers[0].P_array.GetSize());
        ASSERT_EQ(1, target.pointEntries.GetSize());
        EXPECT_STREQ("mine", target.pointEntries[0].name);
        EXPECT_EQ(1, target.tinEntries.GetSize());
        // No surface loader may have run: the save file has to be checked completely before the
        // first referenced file is read.
        EXPECT_TRUE(g_calls.surfaces.empty());
    }
    // Overwrites the save file at path with the given bytes, so it stays damaged until the next
    // call or an explicit rewrite of the good bytes.
    int Restore(const std::string& bytes)
    {
        XmlScratch::WriteFileBytes(path, bytes);
        return SAVE_ReadFile(&target, path.c_str());
    }
    // Copies the bytes instead of writing through a pointer, since the fields of the format are
    // not aligned. The offset plus four must lie within the string.
    static void Put32(std::string& s, size_t at, uint32_t v) { memcpy(&s[at], &v, 4); }
    static void Put16(std::string& s, size_t at, uint16_t v) { memcpy(&s[at], &v, 2); }

    std::string site, path, good;
    REGISTERED_DATA_CLASS target;
};

TEST_F(SaveDamaged, EveryCutInsideASectionIsReported)
{
    // Cuts at section boundaries (after the extent, after the surfaces, after the sections) are
    // files of an earlier stopped save; every other cut is a damaged file.
    std::vector<size_t> accepted;
    // Every length is tried up to 400, which covers the first layer, bytes 4 to 323, completely
    // and part of the second. Beyond that steps of 7 keep the number of restores down. Length 0,
    // an empty file, is included and must fail.
    for (size_t len = 0; len < good.size(); len += (len < 400 ? 1 : 7)) {
        FakeMessageBoxes boxes;
        int r = Restore(good.substr(0, len));
        if (r == 0) {
            accepted.push_back(len);
            EXPECT_EQ(2, target.pointLayers.GetSize());
            // This cut was accepted and replaced the target, so it has to be rebuilt before the
            // next length is tried.
            ResetTarget();
            continue;
        }
        EXPECT_EQ(1u, boxes.Count()) << len;
        ExpectUntouched();
    }
    // Only whole-section prefixes are read: after the extent, the surfaces and the sections.
    EXPECT_LE(accepted.size(), 3u);
}

struct Patch {
    const char* name;
    size_t offset;   // into the good file
    int width;       // 2 or 4
    uint32_t value;
    const char* problem;
};

TEST_F(SaveDamaged, DamagedCountsAreCaughtBeforeAllocation)
{
    // Offsets in the good file: version 0, layer count 2, first N at 4, points of 5 at 8.
    const size_t pointsEnd = 8 + 5 * 24;
    // 8 + 5 * 24 = 128: five points of three doubles end here, and the colour flag is the next
    // byte.
    const size_t flag = pointsEnd;
    // The flag is followed by three colour tables of 5 points with 3 bytes each, 45 bytes, so the
    // intensity count stands at 174. The first table is there because layer 0 has file colours.
    const size_t mAt = flag + 1 + 3 * 5 * 3;
    // 174 + 4 for the count + 5 intensities of 2 bytes = 188.
    const size_t blocksAt = mAt + 4 + 5 * 2;
    // The block header takes 36 bytes, so the length of the first index list is at 224 and its
    // first index at 228.
    const size_t firstCount = blocksAt + 36;
    // Each row damages one field and names the words the message must contain. 0x8000 and
    // 0xFFFFFFFF are negative when read as signed values. 0x40000000 intensities of 2 bytes make
    // 0x80000000 bytes, which overflows a signed 32-bit size. Index 5 is the first one outside
    // five points, whose indices are 0 to 4.
    const Patch patches[] = {
        {"Version", 0, 2, 999, "版数"},
        {"NegativeLayers", 2, 2, 0x8000, "点群レイヤ数"},
        {"HugeLayers", 2, 2, 30000, "点群レイヤ数"},
        {"HugePointCount", 4, 4, 0x7FFFFFFF, "点群の点数"},
        {"NegativePointCount", 4, 4, 0xFFFFFFFF, "点数"},
        {"ColourFlag", flag, 1, 7, "色の区分"},
        {"HugeIntensities", mAt, 4, 0x40000000, "反射強度"},
        {"HugeColumns", blocksAt, 4, 0x10000, "ブロック分割"},
        {"NegativeRows", blocksAt + 12, 4, 0xFFFFFFFF, "ブロック分割"},
        {"HugeBlockCount", firstCount, 4, 1000000, "ブロック"},
        {"IndexOutsideThePoints", firstCount + 4, 4, 5, "ブロックの点番号"},
    };
    for (const Patch& p : patches) {
        FakeMessageBoxes boxes;
        // A fresh copy for each patch, so that a message can come only from the field damaged in
        // this pass.
        std::string bad = good;
        // The colour flag is a single byte; a wider write would also change the colours behind it.
        if (p.width == 1) bad[p.offset] = (char)p.value;
        else if (p.width == 2) Put16(bad, p.offset, (uint16_t)p.value);
        else Put32(bad, p.offset, p.value);
        EXPECT_EQ(1, Restore(bad)) << p.name;
        ASSERT_EQ(1u, boxes.Count()) << p.name;
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(p.problem)) << p.name << ": " << boxes.Boxes()[0].text;
        EXPECT_EQ("復元できません", boxes.Boxes()[0].caption);
        ExpectUntouched();
    }
}

TEST_F(SaveDamaged, StringLengthOutsideTheFormat)
{
    // The first layer entry's name comes after both layers and the display block.
    std::string bad = good;
    // The length 5 counts bytes, not characters: two double-byte characters and the "1". The
    // prefix needs its explicit length because it contains a zero byte.
    size_t at = bad.find(std::string("\x05\x00", 2) + "点群1");
    ASSERT_NE(std::string::npos, at);
    Put16(bad, at, 600);
    FakeMessageBoxes boxes;
    EXPECT_EQ(1, Restore(bad));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("文字列の長さ"));
    ExpectUntouched();
}


// The target as ResetTarget leaves it, built apart for the comparison.
void FillExpectedTarget(REGISTERED_DATA_CLASS* e)
{
    SAVE_ClearState(e);
    e->pointLayers.SetSize(1);
    // Same point count and no file colours, as in ResetTarget; a change there has to be made here
    // too.
    SaveFileTest::FillLayerForTests(&e->pointLayers[0], 4);
    e->pointEntries.SetSize(1);
    e->pointEntries[0].name = "mine";
}

TEST_F(SaveDamaged, FileLargerThanTheFreeMemoryIsRefusedBeforeItIsRead)
{
    REGISTERED_DATA_CLASS expected;
    FillExpectedTarget(&expected);
    // Sizes are taken from the good file, so the limits move along when the format grows. The
    // other value is 2 to the power of 40 bytes, far above any need here.
    const unsigned long long size = good.size(), plenty = 1ull << 40;
    // Too little of either kind of memory is enough to refuse. The limit itself is allowed: with
    // exactly size bytes free in both, the file is restored.
    const struct {
        const char* what;
        unsigned long long physical, addressSpace;
        int result;
    } cases[] = {
        {"physical memory one byte short", size - 1, plenty, 1},
        {"address space one byte short", plenty, size - 1, 1},
        {"no memory at all", 0, plenty, 1},
        {"just enough", size, size, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlScratch::WriteFileBytes(path, good);
        // These values must be set before the restore starts, because it asks for the free memory
        // through the replaced system call.
        g_freePhysical = c.physical;
        g_freeAddressSpace = c.addressSpace;
        FakeMessageBoxes boxes;
        int r;
        {
            SeamOverride<BOOL(WINAPI*)(LPMEMORYSTATUSEX)> seam(SEAM_GlobalMemoryStatusEx, ReportedMemory);
            r = SAVE_ReadFile(&target, path.c_str());
        }
        EXPECT_EQ(c.result, r);
        if (c.result == 0) {
            EXPECT_EQ(0u, boxes.Count());
            EXPECT_EQ(2, target.pointLayers.GetSize()) << "the file is restored";
            // The successful case replaced the target; the following pass would otherwise compare
            // against restored data.
            ResetTarget();
            continue;
        }
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("メモリー不足", boxes.Boxes()[0].caption);
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(path)) << boxes.Boxes()[0].text;
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("登録されているデータはそのままです"));
        ExpectUntouched();
        ExpectSameState(target, expected);
        EXPECT_EQ(good, XmlScratch::ReadFileBytes(path)) << "the save file is only read";
    }
}

int g_allocations = 0, g_failAt = 0;
void FailingAllocation()
{
    // Counts first and then compares, so the first allocation is number 1 and a g_failAt of 0
    // never matches. Exactly one allocation fails; those after it would succeed.
    if (++g_allocations == g_failAt)
        throw std::bad_alloc();
}

TEST_F(SaveDamaged, FailedAllocationAtEveryPointLeavesTheStateAsBefore)
{
    REGISTERED_DATA_CLASS expected;
    FillExpectedTarget(&expected);
    int total = 0;
    {
        FakeMessageBoxes boxes;
        SeamOverride<void (*)()> seam(SEAM_RestoreAllocation, FailingAllocation);
        g_allocations = 0;
        g_failAt = 0;
        // A complete restore without failure, which gives the number of allocation points the loop
        // has to visit.
        ASSERT_EQ(0, Restore(good));
        total = g_allocations;
    }
    ASSERT_GE(total, 8) << "the state, the layers, their arrays and blocks, the references";
    ResetTarget();
    // The restore above set the extent to that of the saved state, and the clear in ResetTarget
    // leaves it there. Without this copy the comparison would fail on a difference that no failed
    // allocation caused.
    memcpy(expected.extent, target.extent, sizeof expected.extent);  // the extent a clear keeps
    // The target is not rebuilt between the passes, so it must come through every failure
    // unchanged, and any trace of one would also show in the next.
    for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        FakeMessageBoxes boxes;
        int r;
        {
            SeamOverride<void (*)()> seam(SEAM_RestoreAllocation, FailingAllocation);
            g_allocations = 0;
            g_failAt = k;
            r = Restore(good);
        }
        EXPECT_EQ(1, r);
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("メモリー不足", boxes.Boxes()[0].caption);
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("登録されているデータはそのままです"));
        ExpectUntouched();
        ExpectSameState(target, expected);
    }
}

// Records the path before it throws, so the test can look for that path in the message.
int ReadSurfacesWithoutMemory(REGISTERED_DATA_CLASS*, const char* file, int)
{
    g_calls.surfaces.push_back(file);
    throw std::bad_alloc();
}

TEST_F(SaveDamaged, ReferencedFileWithoutMemoryIsLeftOutWithAMessage)
{
    // Set after SetUp has installed the other fakes; TearDown removes it along with them by
    // restoring the saved hooks.
    SAVE_LoaderHooks.readSurfaces = ReadSurfacesWithoutMemory;
    FakeMessageBoxes boxes;
    // Lack of memory for a referenced file does not fail the restore. This differs from a failed
    // allocation while the save file itself is read, which refuses everything.
    EXPECT_EQ(0, Restore(good));
    ASSERT_EQ(1u, g_calls.surfaces.size());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("メモリー不足", boxes.Boxes()[0].caption);
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find(g_calls.surfaces[0])) << boxes.Boxes()[0].text;
    EXPECT_EQ(2, target.pointLayers.GetSize()) << "the points of the save file are restored";
    EXPECT_EQ(1, target.sectionGroups.GetSize()) << "and the other references read";
    EXPECT_EQ(1, target.witnessGroups.GetSize());
}

TEST_F(SaveDamaged, MissingFileIsReported)
{
    FakeMessageBoxes boxes;
    // The folder exists and only the file is missing. The result is the same as for a damaged
    // file: 1, one message and an unchanged target.
    EXPECT_EQ(1, SAVE_ReadFile(&target, (site + "\\none.rvd").c_str()));
    EXPECT_EQ(1u, boxes.Count());
    ExpectUntouched();
}

}  // namespace
