// Every element kind stored in a block file and read back mapped and loaded: the fixed bytes
// and the pointer data are identical to what was added.
#include <cstring>
#include <functional>

#include "bkf_fixture.h"

namespace {
// Copies the bytes into a fresh GlobalAlloc block, so each record gets its own data and nothing
// points at a literal or a local variable.
void* Block(const void* data, size_t n)
{
    void* p = GlobalAlloc(GMEM_FIXED, n);
    memcpy(p, data, n);
    return p;
}
// The terminator is copied too, so an empty string becomes a one-byte block rather than a null
// pointer.
char* Text(const char* t) { return static_cast<char*>(Block(t, strlen(t) + 1)); }
double* Coords(std::initializer_list<double> v)
{
    std::vector<double> a(v);
    return static_cast<double*>(Block(a.data(), a.size() * 8));
}

// Pairs a type number for ELEM_CreateObject with the code that fills its record. The two must
// agree, since fill casts the raw bytes to one record layout without checking.
struct Kind {
    int type;
    std::function<void(BYTE*)> fill;  // fills an owned record at kX0 + (5, 5)
};

// One entry per element kind under test. The lambdas capture x and y by value because they run
// after this function has returned. Positions lie about 5 units inside block (0, 0), which is 40
// units wide, so the elements all land in the same block.
std::vector<Kind> Kinds()
{
    const double x = kX0 + 5, y = kX0 + 5;
    return {
        {0, [=](BYTE* p) { auto r = (ELEM_POINT_REC*)p; r->colour = 9, r->x = x, r->y = y, r->markKind = 6,
                           r->reserved[3] = 0x5A, r->markSize = 0.75; }},
        {1, [=](BYTE* p) { auto r = (ELEM_SEGMENT_REC*)p; r->colour = 1, r->lineKind = 2, r->width = 3,
                           r->x1 = x, r->y1 = y, r->x2 = x + 1, r->y2 = y + 0.5; }},
        {2, [=](BYTE* p) { auto r = (ELEM_POLYLINE_REC*)p; r->colour = 4, r->count = 3;
                           // The count must equal the length of both lists; it is set by hand.
                           r->xs = Coords({x, x + 1, x + 2}), r->ys = Coords({y, y + 1, y}); }},
        {3, [=](BYTE* p) { auto r = (ELEM_AREA_REC*)p; r->colour = 4, r->fillColour = 8, r->fillKind = 2, r->count = 3;
                           r->xs = Coords({x, x + 1, x}), r->ys = Coords({y, y, y + 1}); }},
        {4, [=](BYTE* p) { auto r = (ELEM_CIRCLE_REC*)p; r->cx = x, r->cy = y, r->r = 1.5, r->fillKind = 1; }},
        {5, [=](BYTE* p) { auto r = (ELEM_ARC_REC*)p; r->cx = x, r->cy = y, r->r = 1, r->direction = 1,
                           r->start = 0.5, r->end = 2.5; }},
        {6, [=](BYTE* p) { auto r = (ELEM_ELLIPSE_REC*)p; r->cx = x, r->cy = y, r->rx = 2, r->ry = 1,
                           r->rotation = 0.3; }},
        {7, [=](BYTE* p) { auto r = (ELEM_ELLIPSE_ARC_REC*)p; r->cx = x, r->cy = y, r->rx = 2, r->ry = 1,
                           r->direction = 0, r->rotation = 0.2, r->start = 1, r->end = 4; }},
        {8, [=](BYTE* p) { auto r = (ELEM_TEXT_REC*)p; r->colour = 2, r->textMode = 1, r->alignment = 0x22,
                           r->fontMode = 1, r->x = x, r->y = y, r->height = 0.5, r->length = 2, r->spacing = 0.1,
                           r->angle = 0.4, r->param = 7, r->text = Text("測点No.1"); }},
        {9, [=](BYTE* p) { auto r = (ELEM_CURVE_REC*)p; r->unused = 3, r->count = 4;
                           r->xs = Coords({x, x + 1, x + 2, x + 3}), r->ys = Coords({y, y + 1, y, y + 1}); }},
        {10, [=](BYTE* p) { auto r = (ELEM_COORD_REC*)p; r->id = 5, r->attrLength = 5;
                            r->attrs = (BYTE*)Block("\x01\x02\x03\x04\x05", 5), r->ringCount = 1, r->total = 4;
                            ELEM_RING ring = {0, 0};
                            r->rings = (ELEM_RING*)Block(&ring, 5);
                            // Four points match total, and the last repeats the first to close the
                            // triangle.
                            r->xs = Coords({x, x, x + 1, x}), r->ys = Coords({y, y + 1, y, y}); }},
        {37, [=](BYTE* p) { auto r = (ELEM_SHEET_FRAME_REC*)p; r->x = x, r->y = y, r->angle = 0.1,
                            r->texts[0] = Text("1"), r->texts[2] = Text(""), r->texts[3] = Text("図面"),
                            r->scale = 250, r->height = 4, r->width = 6, r->rest[120] = 0x77; }},
        {65, [=](BYTE* p) { auto r = (ELEM_SECTOR_REC*)p; r->cx = x, r->cy = y, r->r = 1, r->direction = 1,
                            r->start = 1, r->end = 2, r->fillKind = 3, r->fillColour = 100; }},
    };
}

// The fixed bytes (pointer fields cleared) and the pointer data of an object's record.
struct Image {
    // A full copy of the record, in which the pointer fields are zeroed because addresses differ
    // between the stored and the read object.
    std::vector<BYTE> fixed;
    std::vector<std::vector<BYTE>> data;
};
// Makes a deep copy, so the image stays valid after the object is deleted. The object's own
// pointers are left alone; only the copy is cleared.
Image Take(ELEM_RECORD_CLASS* o)
{
    Image im;
    BYTE* r = o->GetRecord();
    im.fixed.assign(r, r + o->recordSize);
    // The extra entry keeps the array non-empty for kinds without pointer fields.
    std::vector<int32_t> sizes(o->pointerCount + 1);
    o->GetPointerSizes(r, sizes.data());
    for (int f = 0; f < o->pointerCount; ++f) {
        const BYTE* p = o->Field(r, f);
        // A null pointer gives an empty entry and its size is ignored, so the entries stay in step
        // with the field numbers.
        im.data.emplace_back(p, p + (p ? sizes[f] : 0));
        memset(im.fixed.data() + o->offsets[f], 0, 8);
    }
    return im;
}
}  // namespace

// Adds one element of each kind, writes the store out, then compares images taken before and
// after. The vectors kinds, refs and added run in parallel, so index i means the same element in
// all three.
TEST_F(BkfTest, EveryKindReadsBackMappedAndLoaded)
{
    InitStore(&store);
    std::vector<Kind> kinds = Kinds();
    std::vector<Image> added;
    std::vector<BKF_ELEMENT_REF> refs;
    for (const Kind& k : kinds) {
        ELEM_RECORD_CLASS* o = ELEM_CreateObject(k.type);
        ASSERT_NE(o, nullptr);
        k.fill(o->GetRecord());
        // The kind byte is the type plus one: type 0 gives 1 and type 65 gives 66.
        o->kind = (BYTE)(k.type + 1);
        refs.push_back(AddAt(&store, 0, o));
        // The read passes open only block 0, so an element placed elsewhere would be looked up in
        // the wrong block.
        ASSERT_EQ(refs.back().block, 0) << k.type;
        added.push_back(Take(o));
        delete o;
    }
    ASSERT_EQ(BKF_FlushBlocks(&store, -1), 1);
    ASSERT_EQ(BKF_WriteIndex(&store), 0);
    // This has to follow both writes; the passes below are meant to read what was stored, not
    // blocks left over from adding.
    BKF_DiscardBlocks(&store, -1);
    for (int loaded = 0; loaded < 2; ++loaded) {
        SCOPED_TRACE(loaded ? "loaded" : "mapped");
        BKF_MAPPING* m = loaded ? BKF_LoadBlocks(&store, 0) : BKF_MapBlock(&store, 0, 0);
        ASSERT_NE(m, nullptr);
        // Only the mapped pass has a base address; in the loaded pass it must be null.
        EXPECT_EQ(m->holder.base == nullptr, loaded == 1);
        for (size_t i = 0; i < kinds.size(); ++i) {
            ELEM_RECORD_CLASS* o = ELEM_CreateObject(kinds[i].type);
            ASSERT_EQ(BKF_GetElement(&m->holder, refs[i].element, o), 0) << kinds[i].type;
            EXPECT_EQ(o->kind, kinds[i].type + 1) << "the kind byte comes from the element information";
            // The image is taken and the object deleted before BKF_UnmapBlocks, so no record data
            // is touched once the block is released.
            Image back = Take(o);
            // This compares every byte of the record outside the pointer fields, including members
            // that fill never set.
            EXPECT_EQ(back.fixed, added[i].fixed) << kinds[i].type;
            EXPECT_EQ(back.data, added[i].data) << kinds[i].type;
            delete o;
        }
        BKF_UnmapBlocks(&store, 0);
    }
    // Reading twice must leave the number of elements unchanged, here 13.
    EXPECT_EQ(BKF_CountAllElements(&store, 0, -1), (int)kinds.size());
    EXPECT_EQ(boxes->Count(), 0u);
}
