// Drawing of elements into a memory device: palette colours, style -2, fills and outlines,
// stored records drawn from a block, and the display-list records of points and polygons.
#include <cstring>

#include "glib/glib_fixture.h"
#include "map2d/elem_kinds.h"

namespace {
class ElemDraw : public MemoryDevice {
protected:
    void SetUp() override
    {
        // The base class has to create the device before it can be filled. The white ground lets a
        // test recognise an untouched pixel.
        MemoryDevice::SetUp();
        Fill(kWhite);
    }
};

// An entry keeps red in its lowest byte and blue in the third; the top byte 0x40 is a marker and
// is dropped. Entry 1, 0x406F0000, becomes RGB(0, 0, 111).
COLORREF PaletteRgb(int entry)
{
    int c = ELEM_PALETTE[entry];
    return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}  // namespace

TEST_F(ElemDraw, SegmentInItsPaletteColourAndStyleMinus2DrawsNothing)
{
    ELEM_SEGMENT_CLASS seg;
    seg.rec.colour = 5;  // blue 255
    seg.rec.x1 = 10, seg.rec.y1 = 50, seg.rec.x2 = 90, seg.rec.y2 = 50;
    // Drawn first, while the device is still blank: after a visible line, a stray one at the same
    // place would go unnoticed.
    seg.DrawOwn(-1, -2);
    EXPECT_EQ(Pixel(50, 50), kWhite);
    seg.DrawOwn(-1, 0);
    EXPECT_EQ(Pixel(50, 50), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(50, 40), kWhite);
    // An explicit colour is used unchanged; a colour byte beyond the palette draws entry 0.
    seg.rec.y1 = seg.rec.y2 = 30;
    seg.DrawOwn(0x400000FF, 0);
    // Pixel rows run downwards on a device 100 high, so y = 30 is looked up in row 70.
    EXPECT_EQ(Pixel(50, 70), kRed);
    seg.rec.y1 = seg.rec.y2 = 20;
    seg.rec.colour = 250;
    seg.DrawOwn(-1, 0);
    EXPECT_EQ(Pixel(50, 80), PaletteRgb(0));
}

TEST_F(ElemDraw, AreaFillAndOutline)
{
    ELEM_AREA_CLASS area;
    area.rec.count = 4;
    area.rec.xs = static_cast<double*>(GlobalAlloc(GMEM_FIXED, 32));
    area.rec.ys = static_cast<double*>(GlobalAlloc(GMEM_FIXED, 32));
    double X[4] = {20, 80, 80, 20}, Y[4] = {20, 20, 80, 80};
    memcpy(area.rec.xs, X, 32);
    memcpy(area.rec.ys, Y, 32);
    // Here the number equals the palette index 36 * red + 6 * green + blue with levels 0 to 5: 180
    // = 36 * 5 is full red and 30 = 6 * 5 full green.
    area.rec.colour = 180;      // red 255
    area.rec.fillColour = 30;   // green 255
    area.rec.fillKind = 1;
    area.DrawOwn(-1, 0);
    EXPECT_EQ(Pixel(50, 50), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(50, 100 - 20), kRed) << "the outline";
    Fill(kWhite);
    area.DrawOwn(-1, -3);
    EXPECT_EQ(Pixel(50, 50), kWhite) << "style -3 skips the fill";
    EXPECT_EQ(Pixel(20, 50), kRed);
    Fill(kWhite);
    area.DrawOwn(-1, -2);
    EXPECT_EQ(Pixel(50, 50), RGB(0, 255, 0)) << "style -2 fills without the outline";
    // Only the outline colour is ruled out; whether the fill covers its own border row is left
    // open.
    EXPECT_NE(Pixel(50, 80), kRed);
}

TEST_F(ElemDraw, StoredRecordDrawnThroughItsBlock)
{
    // A polyline in stored form: its arrays as offsets from a block base.
    std::vector<BYTE> block(256, 0);
    ELEM_POLYLINE_REC r = {};
    r.colour = 180;
    r.count = 2;
    double xs[2] = {10, 90}, ys[2] = {60, 60};
    memcpy(block.data() + 100, xs, 16);
    memcpy(block.data() + 120, ys, 16);
    // These are offsets dressed as pointers. They must be added to the block's base before use and
    // never followed directly.
    r.xs = reinterpret_cast<double*>(100);
    r.ys = reinterpret_cast<double*>(120);
    memcpy(block.data() + 8, &r, sizeof r);
    BKF_HOLDER h = {block.data(), block.data()};
    ELEM_LookupType(ELEM_TYPE_POLYLINE)->DrawStored(&h, block.data() + 8, -1, 0);
    EXPECT_EQ(Pixel(50, 40), kRed);
    // Offsets have to be resolved in a copy, since a block may be mapped read-only, where writing
    // to the record would fault.
    EXPECT_EQ(memcmp(block.data() + 8, &r, sizeof r), 0) << "the stored record is not changed";
}

TEST_F(ElemDraw, PointAndPolygonRecordsInSegment9)
{
    OpenSegment(9);
    ELEM_POINT_CLASS point;
    point.rec.x = 12.5;
    point.rec.colour = 7;
    point.Draw(point.GetRecord(), 0x400000FF, 0);
    const unsigned char* d = (const unsigned char*)GLIB_Segments[9].buffer->data;
    // A display-list record has an opcode byte, a 2-byte kind, a 4-byte length and the payload,
    // here the 34-byte point: 41 bytes in all.
    ASSERT_EQ(GLIB_Segments[9].length, 1 + 2 + 4 + 34);
    EXPECT_EQ(d[0], 250);
    short kind;
    int length;
    memcpy(&kind, d + 1, 2);
    memcpy(&length, d + 3, 4);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(length, 34);
    EXPECT_EQ(d[7], 180) << "the colour byte holds the palette entry nearest to red";
    double x;
    memcpy(&x, d + 8, 8);
    EXPECT_EQ(x, 12.5);
    // The replaced colour goes into the recorded copy only.
    EXPECT_EQ(point.rec.colour, 7);

    OpenSegment(9);
    ELEM_POLYGON_CLASS poly;
    double X[4] = {0, 10, 10, 0}, Y[4] = {0, 0, 10, 10};
    poly.ELEM_AddRing(X, Y, 4);
    poly.ELEM_RecordPolygon(nullptr, 8, 0x40000000, 0.25, 1, 0x4000FF00, 128);
    // Fetched again because the buffer may have moved while recording.
    d = (const unsigned char*)GLIB_Segments[9].buffer->data;
    // The ring of 4 vertices is stored with its closing position, so 5 positions of 16 bytes. The
    // payload is 27 + 5 + 80 = 112 bytes, and with the two 8-byte markers and the 7-byte head the
    // segment holds 135.
    const int payload = 27 + 5 * 1 + 16 * 5;
    ASSERT_EQ(GLIB_Segments[9].length, (1 + 2 + 4 + 1) * 2 + (1 + 2 + 4 + payload));
    EXPECT_EQ(d[7], 1) << "the opening marker";
    memcpy(&kind, d + 9, 2);
    memcpy(&length, d + 11, 4);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(length, payload);
    const unsigned char* p = d + 15;
    double width;
    memcpy(&width, p + 6, 8);
    EXPECT_EQ(width, 0.25);
    EXPECT_EQ(p[20], 128) << "alpha";
    int total;
    memcpy(&total, p + 23, 4);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(d[GLIB_Segments[9].length - 1], 0) << "the closing marker";
    // This state is global, so a segment left open would capture the drawing of later tests.
    GLIB_State.openSegment = -1;
}

TEST(ElemText, PitchesFillTheRecordLength)
{
    ELEM_TEXT_REC r = {};
    char text[] = "A測点B";  // 2 single-byte and 2 double-byte characters, 6 bytes
    r.text = text;
    r.length = 10;
    r.spacing = 0.5;
    double narrow, wide;
    ELEM_TextPitches(&r, &narrow, &wide);
    // A double-byte character counts as two units, which gives 6 units and 3 gaps between 4
    // characters: narrow is 8.5 / 6, about 1.417.
    EXPECT_DOUBLE_EQ(narrow, (10 - 3 * 0.5) / 6);
    EXPECT_DOUBLE_EQ(wide, 2 * narrow);
    EXPECT_DOUBLE_EQ(2 * narrow + 2 * wide + 3 * r.spacing, r.length);
    r.fontMode = 1;
    ELEM_TextPitches(&r, &narrow, &wide);
    // In this mode all 4 characters get the same pitch: 10.5 / 4 - 0.5 = 2.125, and 4 * 2.125 +
    // 1.5 = 10.
    EXPECT_DOUBLE_EQ(narrow, (10 + 0.5) / 4 - 0.5);
    EXPECT_DOUBLE_EQ(wide, narrow);
    EXPECT_DOUBLE_EQ(4 * narrow + 3 * r.spacing, r.length);
}
