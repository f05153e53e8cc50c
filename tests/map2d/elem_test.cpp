// Vector elements: palette and width tables, pack/unpack and relocation of pointer data, the
// registry, cells and sub-cell masks, extents and label points, hit tests, polygons with holes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "glib/glib_palette_cube.h"
#include "map2d/elem_kinds.h"
#include "survey3d/geo_2d.h"

namespace {
const double kPi = 3.14159265358979323846;

// The memory comes from GlobalAlloc because the element that receives it frees its own pointer
// data; an array from new or the stack must not be handed over this way.
double* Doubles(std::initializer_list<double> v)
{
    auto* p = static_cast<double*>(GlobalAlloc(GMEM_FIXED, v.size() * 8));
    int i = 0;
    for (double d : v)
        p[i++] = d;
    return p;
}

// Origin (0, 0), cells of 10 by 10, 4 columns and 4 rows. Cells are 0 to 15, and 16 is the
// overflow cell for whatever does not fit into a single one.
ELEM_GRID Grid4x4() { return ELEM_GRID{0, 0, 10, 10, 4, 4}; }
}  // namespace

TEST(ElemTables, RgbToPaletteIndexThresholds)
{
    // The values sit on both sides of each threshold. Levels begin at 91, 132, 172, 208 and 240,
    // so 90 is still level 0 and 91 already level 1. The index is 36 * red + 6 * green + blue.
    struct Row {
        int r, g, b, expected;
    } rows[] = {
        {90, 91, 255, 11},                 // 0*36 + 1*6 + 5
        {0, 0, 0, 0},       {255, 255, 255, 215},
        {131, 132, 171, 36 + 12 + 2},      // levels 1, 2, 2
        {172, 207, 208, 108 + 18 + 4},     // levels 3, 3, 4
        {239, 240, 91, 144 + 30 + 1},      // levels 4, 5, 1
    };
    for (const Row& r : rows)
        EXPECT_EQ(GLIB_RgbToPaletteIndex(r.r, r.g, r.b), r.expected) << r.r << "," << r.g << "," << r.b;
}

TEST(ElemTables, PaletteWidthsAndStyles)
{
    EXPECT_EQ(ELEM_PALETTE[0], 0x40000000);
    EXPECT_EQ(ELEM_PALETTE[215], 0x40FFFFFF);
    EXPECT_EQ(ELEM_PALETTE[1], 0x406F0000);   // blue 111
    EXPECT_EQ(ELEM_PALETTE[6], 0x40006F00);   // green 111
    EXPECT_EQ(ELEM_PALETTE[36], 0x4000006F);  // red 111
    // Entry 134 has red level 3 (0xBF), green level 4 (0xE1) and blue level 2 (0x99). Red is the
    // lowest byte, so the hexadecimal number reads blue, green, red.
    EXPECT_EQ(ELEM_PALETTE[36 * 3 + 6 * 4 + 2], 0x4099E1BF);
    // Colour numbers: every palette entry has exactly one number.
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 216; ++i) {
        // The value 255 marks an entry without a number. The round trip below would fail if two
        // entries shared a number.
        ASSERT_NE(ELEM_PaletteToColour[i], 255) << i;
        EXPECT_EQ(ELEM_ColourToPalette[ELEM_PaletteToColour[i]], i);
    }
    EXPECT_DOUBLE_EQ(ELEM_WidthOfCode(4), 0.5);
    EXPECT_DOUBLE_EQ(ELEM_WidthOfCode(15), 0.01);
    EXPECT_EQ(ELEM_WidthOfCode(9), 0.0) << "the open-ended width draws as a thin line";
    EXPECT_EQ(ELEM_WidthOfCode(16), 0.0);
    // The value -1 asks for the colour of the number given, and 216 is the first index beyond the
    // palette, which falls back to entry 0.
    EXPECT_EQ(ELEM_ResolveColour(-1, 216), ELEM_PALETTE[0]);
    EXPECT_EQ(ELEM_ResolveColour(0x400000FF, 5), 0x400000FF);
    EXPECT_EQ(ELEM_LINE_STYLES[14].count, 10);
    EXPECT_DOUBLE_EQ(ELEM_LINE_STYLES[28].dashes[5], 1.95);
    EXPECT_EQ(ELEM_LINE_STYLES[15].count, 0);
}

TEST(ElemRecords, PackUnpackIsExactAndZeroLengthIsNull)
{
    ELEM_POLYLINE_CLASS line;
    // The count has to be right before packing, because the byte length of both arrays is computed
    // from it.
    line.rec.count = 2;
    line.rec.xs = Doubles({1.5, 2.5});
    line.rec.ys = Doubles({-3, 4});
    BYTE rec[sizeof(ELEM_POLYLINE_REC)];
    // Packing redirects the pointer fields of the record it is given. It therefore works on a
    // copy, and the object keeps the addresses it must free.
    memcpy(rec, &line.rec, sizeof rec);
    std::vector<BYTE> buf(64, 0xCC);
    // Each array is written as a 4-byte length and its data, so the second length is found at byte
    // 20.
    ASSERT_EQ(line.PackPointers(rec, buf.data()), 4 + 16 + 4 + 16);
    int32_t len;
    memcpy(&len, buf.data(), 4);
    EXPECT_EQ(len, 16);
    double v;
    memcpy(&v, buf.data() + 4 + 8, 8);
    EXPECT_EQ(v, 2.5);
    memcpy(&len, buf.data() + 20, 4);
    EXPECT_EQ(len, 16);
    ELEM_POLYLINE_REC packed;
    memcpy(&packed, rec, sizeof packed);
    EXPECT_EQ((BYTE*)packed.xs, buf.data() + 4) << "the field points at its copy";

    ELEM_POLYLINE_REC back = {};
    back.count = 2;
    const BYTE* cursor = buf.data();
    // Unpacking allocates new arrays for the record and moves the cursor past what it has read, so
    // that consecutive records can be unpacked with one cursor.
    line.UnpackPointers(reinterpret_cast<BYTE*>(&back), &cursor);
    EXPECT_EQ(cursor, buf.data() + 40);
    EXPECT_EQ(back.xs[0], 1.5);
    EXPECT_EQ(back.ys[1], 4);
    // This plain record has no destructor, so its arrays are freed by hand.
    line.FreePointers(reinterpret_cast<BYTE*>(&back));

    // Zero length: four zero bytes, unpacked as null.
    ELEM_TEXT_CLASS text;
    ELEM_TEXT_REC t = {};
    BYTE out[8];
    EXPECT_EQ(text.PackPointers(reinterpret_cast<BYTE*>(&t), out), 4);
    memcpy(&len, out, 4);
    EXPECT_EQ(len, 0);
    // A made-up address: unpacking has to overwrite the field without reading or freeing the old
    // value.
    t.text = reinterpret_cast<char*>(0x1234);
    cursor = out;
    text.UnpackPointers(reinterpret_cast<BYTE*>(&t), &cursor);
    EXPECT_EQ(t.text, nullptr);

    ELEM_CIRCLE_CLASS circle;
    // A kind without pointer fields adds no bytes, not even a length.
    EXPECT_EQ(circle.PackPointers(circle.GetRecord(), out), 0);
}

TEST(ElemRecords, RelativeAndStoredFormsRestoreAddresses)
{
    std::vector<BYTE> block(256, 0);
    ELEM_TEXT_CLASS text;
    BYTE* rec = block.data() + 16;
    ELEM_TEXT_REC t = {};
    t.x = 7;
    memcpy(rec, &t, sizeof t);
    memcpy(block.data() + 100, "abc", 4);
    text.SetField(rec, 0, block.data() + 100);
    // The field must hold an absolute address before this call, which subtracts the base: the text
    // lies 100 bytes into the block, so 100 remains.
    text.MakePointersRelative(rec, block.data());
    int64_t off;
    memcpy(&off, rec + 60, 8);
    EXPECT_EQ(off, 100);
    BKF_HOLDER h = {block.data(), block.data()};
    ELEM_TEXT_REC view;
    // The copy's pointer leads into the block itself. It is valid only as long as the block is and
    // must not be freed.
    text.CopyStored(&h, rec, reinterpret_cast<BYTE*>(&view));
    EXPECT_EQ((BYTE*)view.text, block.data() + 100);
    // Unlike CopyStored, this allocates data for the object, which can therefore outlive the
    // block.
    text.CopyInStored(&h, rec);
    EXPECT_STREQ(text.rec.text, "abc");
    EXPECT_NE((BYTE*)text.rec.text, block.data() + 100) << "the object owns its copy";
    EXPECT_EQ(text.rec.x, 7);
}

TEST(ElemRecords, DeepCopiesAndNotOwnedData)
{
    ELEM_POLYLINE_CLASS a;
    a.rec.count = 3;
    a.rec.xs = Doubles({0, 1, 2});
    a.rec.ys = Doubles({5, 6, 7});
    ELEM_RECORD_CLASS* b = a.Clone();
    auto* br = reinterpret_cast<ELEM_POLYLINE_REC*>(b->GetRecord());
    // The clone must have arrays of its own; with shared ones, the change below would show in both
    // and they would be freed twice.
    ASSERT_NE(br->xs, a.rec.xs);
    EXPECT_EQ(br->ys[2], 7);
    a.rec.ys[2] = 99;
    EXPECT_EQ(br->ys[2], 7);
    delete b;

    double shared[3] = {1, 2, 3};
    ELEM_POLYLINE_CLASS view;
    view.rec.count = 3;
    // Both fields point to one array on the stack, so freeing either would be an error that the
    // flag has to prevent.
    view.rec.xs = shared;
    view.rec.ys = shared;
    view.notOwner = 1;
    view.FreeOwnPointers();
    // The flag is cleared together with the pointers, so data assigned next is owned again unless
    // the caller sets the flag anew.
    EXPECT_EQ(view.notOwner, 0);
    EXPECT_EQ(view.rec.xs, nullptr);
    EXPECT_EQ(shared[2], 3) << "data it does not own stays";
}

namespace {
int g_destroyed = 0;
// Counts destructor calls, which shows whether the registry deletes the objects it was given.
class CountedPoint : public ELEM_POINT_CLASS {
public:
    ~CountedPoint() override { ++g_destroyed; }
};
}  // namespace

TEST(ElemRegistry, KindsAndReplacement)
{
    for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 37, 65})
        ASSERT_NE(ELEM_LookupType(t), nullptr) << t;
    // A gap in the numbering, a negative number and one far too large all give null, so callers
    // have to test the result before using it.
    EXPECT_EQ(ELEM_LookupType(11), nullptr);
    EXPECT_EQ(ELEM_LookupType(-1), nullptr);
    EXPECT_EQ(ELEM_LookupType(1000), nullptr);
    // These are packed sizes without padding and part of the stored format. The polyline's 23
    // bytes are 3 leading bytes, a 4-byte count and two 8-byte pointers.
    struct Size {
        int type, bytes, pointers;
    } sizes[] = {{0, 34, 0},  {1, 35, 0}, {2, 23, 2}, {3, 25, 2},  {4, 29, 0},   {5, 44, 0}, {6, 45, 0},
                 {7, 60, 0},  {8, 68, 1}, {9, 24, 2}, {10, 44, 4}, {37, 190, 4}, {65, 46, 0}};
    for (const Size& s : sizes) {
        EXPECT_EQ(ELEM_LookupType(s.type)->recordSize, s.bytes) << s.type;
        EXPECT_EQ(ELEM_LookupType(s.type)->pointerCount, s.pointers) << s.type;
    }
    EXPECT_EQ(ELEM_LookupType(37)->offsets[1], 32);
    EXPECT_EQ(ELEM_LookupType(10)->offsets[0], 6);

    g_destroyed = 0;
    // Registering hands the object over to the registry. This first call replaces the standard
    // point object, which is not counted; the second one destroys the first counted object.
    ELEM_RegisterType(new CountedPoint);
    ELEM_RegisterType(new CountedPoint);
    EXPECT_EQ(g_destroyed, 1) << "the first object is destroyed";
    // Puts the ordinary point class back, because the registry is shared by all tests of the
    // program.
    ELEM_RegisterType(new ELEM_POINT_CLASS);
    EXPECT_EQ(g_destroyed, 2);
}

TEST(ElemCells, CellIndexAndCellOfBox)
{
    ELEM_GRID g = Grid4x4();
    // Column 15 / 10 = 1 and row 25 / 10 = 2, both rounded down, give cell 9.
    EXPECT_EQ(ELEM_CellIndex(0, 0, 10, 10, 4, 4, 15, 25), 1 + 4 * 2);
    EXPECT_EQ(ELEM_CellIndex(0, 0, 10, 10, 4, 4, -1, 5), -1);
    EXPECT_EQ(ELEM_CellIndex(0, 0, 10, 10, 4, 4, 40, 5), -1) << "the far border has no cell";
    EXPECT_EQ(ELEM_CellOfBox(&g, 11, 11, 19, 19), 5);
    EXPECT_EQ(ELEM_CellOfBox(&g, 9, 11, 11, 19), 16) << "a box across a border goes to the overflow cell";
    EXPECT_EQ(ELEM_CellOfBox(&g, 35, 35, 45, 45), 16);
}

TEST(ElemCells, PointMasks)
{
    ELEM_GRID g = Grid4x4();
    // ELEM_PointMask takes neither cell nor grid and works on the one set here, so this call has
    // to come first.
    ELEM_SetCurrentCell(0, &g);  // sub-cells of 2.5
    struct Row {
        double x, y;
        uint16_t mask;
    } rows[] = {
        {1, 1, 0x0001},
        {2.5, 1, 0x0003},        // on the border of sub-columns 0 and 1
        {2.5, 2.5, 0x0033},      // at a corner of four sub-cells
        {10, 10, 0x8000},        // the far corner
        {0.0005, 6, 0x0100},     // near the cell's left border: sub-column 0
        {11, 5, 0},              // outside the cell
    };
    // Bit = column + 4 * row. A point on a border belongs to both sides: (2.5, 2.5) sets bits 0,
    // 1, 4 and 5, which is 0x0033, and (10, 10) still counts for the last sub-cell, bit 15.
    for (const Row& r : rows)
        EXPECT_EQ(ELEM_PointMask(r.x, r.y), r.mask) << r.x << "," << r.y;
}

TEST(ElemCells, BoxSegmentAndPolygonMasks)
{
    ELEM_GRID g = Grid4x4();
    // From x = 1 to 3 the box covers sub-columns 0 and 1, and its height stays within row 0.
    EXPECT_EQ(ELEM_TestBoxCell(&g, 0, 1, 1, 3, 1.5), 0x0003);
    EXPECT_EQ(ELEM_TestBoxCell(&g, 0, 8, 8, 12, 9), 0) << "crosses the cell border";
    EXPECT_NE(ELEM_TestBoxCell(&g, 16, 8, 8, 12, 9), 0) << "the overflow cell is the whole grid";
    EXPECT_EQ(ELEM_TestSegmentCell(&g, 0, 1, 1, 9, 1), 0x000F);
    // The line x = 6 runs in sub-column 2 (5 to 7.5) through all four rows, so bits 2, 6, 10 and
    // 14 are set.
    EXPECT_EQ(ELEM_TestSegmentCell(&g, 0, 6, 1, 6, 9), 0x4444);
    EXPECT_EQ(ELEM_TestSegmentCell(&g, 0, 6, 6, 6, 6), 0x0400) << "a zero-length segment is a point";
    double X[4] = {1, 9, 9, 1}, Y[4] = {1, 1, 9, 9};
    // The interior counts, not only the edges, so the four inner sub-cells are set as well.
    EXPECT_EQ(ELEM_TestPolygonCell(&g, 0, X, Y, 4), 0xFFFF);
    double TX[3] = {0.5, 2, 0.5}, TY[3] = {0.5, 0.5, 2};
    EXPECT_EQ(ELEM_TestPolygonCell(&g, 0, TX, TY, 3), 0x0001);
}

TEST(ElemExtents, PolylineAreaArcAndTextBoxes)
{
    double b[4], cx, cy;
    double LX[3] = {0, 10, 10}, LY[3] = {0, 0, 10};
    // The label point is the middle of the line by length: half of 20 is 10, which falls on the
    // corner (10, 0).
    ELEM_PolylineExtent(LX, LY, 3, &cx, &cy, b);
    EXPECT_DOUBLE_EQ(cx, 10);
    EXPECT_DOUBLE_EQ(cy, 0);
    double LX4[4] = {0, 4, 4, 10}, LY4[4] = {0, 0, 3, 3};  // total 13, half 6.5 at (4, 2.5)
    ELEM_PolylineExtent(LX4, LY4, 4, &cx, &cy, b);
    EXPECT_DOUBLE_EQ(cx, 4);
    EXPECT_DOUBLE_EQ(cy, 2.5);
    EXPECT_EQ(b[2], 10);

    // A ring shaped like the letter C: its centroid lies in the opening.
    double CX[8] = {0, 10, 10, 2, 2, 10, 10, 0}, CY[8] = {0, 0, 2, 2, 8, 8, 10, 10};
    double gx, gy;
    ASSERT_EQ(GEO_PolygonCentroid(CX, CY, 8, &gx, &gy), 1);
    // GEO_PointInPolygon returns 1 for a point outside and 0 for one inside. The centroid, about
    // (4.08, 5), lies outside the ring, so the label point has to be moved to a place where the
    // function returns 0.
    ASSERT_EQ(GEO_PointInPolygon(CX, CY, 8, gx, gy), 1);
    ELEM_AreaExtent(CX, CY, 8, &cx, &cy, b);
    EXPECT_EQ(GEO_PointInPolygon(CX, CY, 8, cx, cy), 0) << cx << "," << cy;

    double qx[4], qy[4];
    // The end angle is smaller than the start angle, so a full turn has to be added: 10 + 360 -
    // 350 = 20 degrees. The plain difference would be -340.
    ELEM_ArcQuad(0, 0, 1, 350 * kPi / 180, 10 * kPi / 180, 2, qx, qy);
    double lo = 1e9, hi = -1e9, ylo = 1e9, yhi = -1e9;
    // Only the minimum and maximum are compared, so the order of the corners is left open.
    for (int i = 0; i < 4; ++i)
        lo = std::min(lo, qx[i]), hi = std::max(hi, qx[i]), ylo = std::min(ylo, qy[i]), yhi = std::max(yhi, qy[i]);
    EXPECT_NEAR(lo, std::cos(10 * kPi / 180), 1e-12) << "a sweep of 20 degrees across 0";
    EXPECT_NEAR(hi, 1.0, 1e-12);
    EXPECT_NEAR(yhi, std::sin(10 * kPi / 180), 1e-12);
    EXPECT_NEAR(ylo, -std::sin(10 * kPi / 180), 1e-12);

    // The code 0x22 centres the box on the position: a width of 4 gives -2 to 2 and a height of 2
    // gives -1 to 1. With 0x99 below, the box starts at the position's x.
    ELEM_GetTextBoxExtent(0, 0, 0, 4, 2, 0x22, &cx, &cy, b);
    EXPECT_EQ(b[0], -2);
    EXPECT_EQ(b[1], -1);
    EXPECT_EQ(b[3], 1);
    ELEM_GetTextBoxExtent(0, 0, 0, 4, 2, 0x99, &cx, &cy, b);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 4);
    ELEM_GetTextBoxCorners(0, 0, kPi / 2, 4, 2, 0x11, qx, qy);
    // Turned by 90 degrees, the width runs along the y axis: the corner at (4, 0) moves to (0, 4).
    EXPECT_NEAR(qx[3], 0, 1e-12);
    EXPECT_NEAR(qy[3], 4, 1e-12);
}

TEST(ElemHits, SnappingRules)
{
    ELEM_PICK p;
    EXPECT_EQ(ELEM_HitTestPoint(1, 1, 0, 0, 1, &p), 0) << "edges only never hits a point";
    ASSERT_EQ(ELEM_HitTestPoint(3, 4, 0, 0, 7, &p), 1);
    EXPECT_DOUBLE_EQ(p.distance, 5);
    EXPECT_EQ(p.index, -1);

    double X[3] = {0, 10, 10}, Y[3] = {0, 0, 10};
    // The nearest edge point (4, 0) is at distance 1 and the nearest vertex (0, 0) at about 4.12.
    // For a hit on an edge, the index is that of the edge's first vertex.
    ASSERT_EQ(ELEM_HitTestPolyline(X, Y, 3, 4, 1, 2, &p), 1);
    EXPECT_EQ(p.flags & 7, 1) << "an edge point nearer than any vertex";
    EXPECT_EQ(p.index, 0);
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.distance, 1);
    // Mode 0 considers vertices only: (10, 0) wins at distance 1.41 although the edges are nearer.
    ASSERT_EQ(ELEM_HitTestPolyline(X, Y, 3, 9, 1, 0, &p), 1);
    EXPECT_EQ(p.index, 1);
    EXPECT_EQ((p.flags >> 3) & 7, 2) << "a middle vertex";
    EXPECT_EQ(p.geometry, 2);
    // Equal distances to two vertices keep the first.
    ASSERT_EQ(ELEM_HitTestPolyline(X, Y, 3, 5, 0, 0, &p), 1);
    // Vertices 0 and 1 are both 5 away. A later vertex must be strictly nearer to replace an
    // earlier one.
    EXPECT_EQ(p.index, 0);

    ASSERT_EQ(ELEM_HitTestCoords(X, Y, 3, 8, 2, 2, &p), 1);
    EXPECT_TRUE(p.flags & 0x80);
    EXPECT_TRUE(p.flags & 0x40) << "inside";
    EXPECT_EQ(p.geometry, 4);
    EXPECT_EQ(ELEM_HitTestCoords(X, Y, 3, 8, 2, 5, &p), 0) << "an unknown mode finds nothing";

    ASSERT_EQ(ELEM_HitTestCircle(0, 0, 5, 3, 0, 2, &p), 1);
    EXPECT_DOUBLE_EQ(p.distance, 2);
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_TRUE(p.flags & 0x40);
    // The point (0, -5) lies on the full circle but at an angle outside 0 to 90 degrees.
    ASSERT_EQ(ELEM_HitTestArc(0, 0, 5, 0, kPi / 2, 2, 0, -5, 1, &p), 0) << "outside the sweep";
    ASSERT_EQ(ELEM_HitTestArc(0, 0, 5, 0, kPi / 2, 2, 3, 3, 1, &p), 1);
    // The point is sqrt(18), about 4.243, from the centre, so the distance to the arc is about
    // 0.757.
    EXPECT_NEAR(p.distance, 5 - std::sqrt(18.0), 1e-12);
    ASSERT_EQ(ELEM_HitTestEllipse(0, 0, 4, 2, 0, 0, 1, 1, &p), 1);
    // The nearest point is (0, 2), the end of the short half axis.
    EXPECT_NEAR(p.y, 2, 1e-12);
    EXPECT_NEAR(p.distance, 1, 1e-12);
}

namespace {
// Writes the vertices counter-clockwise, so an outer ring is turned round when it is added, while
// a hole keeps this direction.
void Square(double c, double half, double* X, double* Y)
{
    double xs[4] = {c - half, c + half, c + half, c - half}, ys[4] = {c - half, c - half, c + half, c + half};
    memcpy(X, xs, sizeof xs);
    memcpy(Y, ys, sizeof ys);
}
// Signed area of the stored vertices of ring j.
double StoredArea(ELEM_COORD_RECORD_CLASS& p, int j)
{
    // The range is half open: s is the first vertex and e the closing position, which is left out
    // of the area.
    int s, e;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(ELEM_COORD_RECORD_CLASS::RingRange(&p.rec, j, &s, &e));
    return GEO_PolygonArea(p.rec.xs + s, p.rec.ys + s, e - s);
}
}  // namespace

TEST(ElemPolygon, NestingChangesRolesAndKeepsTheLayout)
{
    ELEM_POLYGON_CLASS poly;
    double X[4], Y[4];
    Square(0, 10, X, Y);
    EXPECT_EQ(poly.ELEM_AddRing(X, Y, 4), 0);
    Square(0, 5, X, Y);
    EXPECT_EQ(poly.ELEM_AddRing(X, Y, 4), 1);
    EXPECT_EQ(poly.rec.rings[1].hole, 1);
    EXPECT_GT(StoredArea(poly, 1), 0) << "a hole is stored counter-clockwise";
    EXPECT_LT(StoredArea(poly, 0), 0);
    // A ring is a hole when an odd number of other rings contains it. The new outer square adds
    // one to the depth of both older rings, so their roles are exchanged and their vertices turned
    // round, while their indices stay as they were.
    Square(0, 20, X, Y);
    EXPECT_EQ(poly.ELEM_AddRing(X, Y, 4), 2);
    EXPECT_EQ(poly.rec.rings[2].hole, 0);
    EXPECT_EQ(poly.rec.rings[0].hole, 1);
    EXPECT_EQ(poly.rec.rings[1].hole, 0);
    EXPECT_GT(StoredArea(poly, 0), 0);
    EXPECT_LT(StoredArea(poly, 1), 0);
    // total = sum of (vertices + 1) + rings - 1, return run: first vertices of rings 1, 0.
    ASSERT_EQ(poly.rec.total, 3 * 5 + 2);
    // The total of 17 breaks down into rings at 0 to 4, 5 to 9 and 10 to 14, then the first vertex
    // of ring 1 at 15 and of ring 0 at 16. For the last ring, position 17 - 1 - 2 = 14 is its own
    // closing position.
    for (int j = 0; j < 3; ++j) {
        int s, e;
        ASSERT_TRUE(ELEM_COORD_RECORD_CLASS::RingRange(&poly.rec, j, &s, &e));
        EXPECT_EQ(e - s, 4);
        EXPECT_EQ(poly.rec.xs[e], poly.rec.xs[s]) << "closing position of ring " << j;
        EXPECT_EQ(poly.rec.xs[poly.rec.total - 1 - j], poly.rec.xs[s]);
        EXPECT_EQ(poly.rec.ys[poly.rec.total - 1 - j], poly.rec.ys[s]);
    }
    // The whole array, filled even-odd, is the polygon with its holes.
    EXPECT_EQ(GEO_PointInPolygon(poly.rec.xs, poly.rec.ys, poly.rec.total, 15, 0), 0);
    // A result of 1 means outside: (7, 0) lies in the hole between the squares of half width 5 and
    // 10. The return run passes the connecting lines a second time, so they cancel in the even-odd
    // count.
    EXPECT_EQ(GEO_PointInPolygon(poly.rec.xs, poly.rec.ys, poly.rec.total, 7, 0), 1);
    EXPECT_EQ(GEO_PointInPolygon(poly.rec.xs, poly.rec.ys, poly.rec.total, 1, 0), 0);
}

TEST(ElemPolygon, ClosingPointsAndRefusedRings)
{
    ELEM_COORD_RECORD_CLASS poly;
    // The last three points all repeat the first. They are removed before the ring is stored,
    // leaving 3 vertices and one closing position.
    double X[6] = {0, 4, 0, 0, 0, 0}, Y[6] = {0, 0, 3, 0, 0, 0};
    EXPECT_EQ(poly.ELEM_AddRing(X, Y, 6), 0);
    EXPECT_EQ(poly.rec.total, 4) << "a triangle repeated at the end stays a triangle";
    // Without its closing point this ring has only two vertices. It is refused with -1, and the
    // polygon must stay exactly as it was.
    double BX[3] = {1, 2, 1}, BY[3] = {1, 1, 1};
    EXPECT_EQ(poly.ELEM_AddRing(BX, BY, 3), -1);
    EXPECT_EQ(poly.rec.ringCount, 1);
    EXPECT_EQ(poly.rec.total, 4);
    EXPECT_EQ(poly.rec.id, -1);
    EXPECT_EQ(poly.typeId, -1);
}

TEST(ElemPolygon, LabelFromLargerOuterRingAndHitsInHoles)
{
    ELEM_POLYGON_CLASS poly;
    double X[4], Y[4];
    Square(0, 1, X, Y);
    poly.ELEM_AddRing(X, Y, 4);
    // The larger square is added second, so taking simply the first outer ring would put the label
    // at (0, 0).
    Square(100, 10, X, Y);
    poly.ELEM_AddRing(X, Y, 4);
    double lx, ly;
    poly.ELEM_LabelPoint(&lx, &ly);
    EXPECT_NEAR(lx, 100, 1e-9);
    EXPECT_NEAR(ly, 100, 1e-9);

    ELEM_POLYGON_CLASS holed;
    Square(0, 10, X, Y);
    holed.ELEM_AddRing(X, Y, 4);
    Square(0, 5, X, Y);
    holed.ELEM_AddRing(X, Y, 4);
    ELEM_PICK p;
    // Mode 3 requires the point to be inside the filled part. In mode 2 the same point does hit
    // the hole's edge at x = 5.
    EXPECT_EQ(holed.HitTest(holed.GetRecord(), 4.5, 0, 3, &p), 0) << "inside the hole";
    ASSERT_EQ(holed.HitTest(holed.GetRecord(), 4.5, 0, 2, &p), 1);
    EXPECT_DOUBLE_EQ(p.distance, 0.5);
    EXPECT_FALSE(p.flags & 0x40);
    ASSERT_EQ(holed.HitTest(holed.GetRecord(), 7, 0, 3, &p), 1);
    EXPECT_TRUE(p.flags & 0x40);
    // The hole's edge at x = 5 is 2 away and the outer edge at x = 10 is 3 away. Ring 0 takes
    // positions 0 to 4, so the hole begins at 5.
    EXPECT_GE(p.index, 5) << "index is a position of the whole array (the hole's ring)";

    CArray<int16_t, int16_t> outer;
    EXPECT_EQ(poly.ELEM_ListOuterRings(&outer, 1), 2);
    // The list begins with ring 1, the larger square, and not with the ring added first.
    EXPECT_EQ(outer[0], 1);
    ELEM_COORD_RECORD_CLASS part;
    // The extracted part takes along the holes of the outer ring, with their role kept.
    holed.ELEM_ExtractOuterRing(0, &part);
    EXPECT_EQ(part.rec.ringCount, 2);
    EXPECT_EQ(part.rec.rings[1].hole, 1);
}

TEST(ElemKinds, ExtentsTransformAndCellsOfRecords)
{
    ELEM_ARC_CLASS arc;
    arc.rec.cx = 10, arc.rec.cy = 10, arc.rec.r = 2, arc.rec.start = 0, arc.rec.end = kPi / 2;
    double cx, cy, b[4];
    arc.GetOwnExtent(&cx, &cy, &b[0], &b[1], &b[2], &b[3]);
    // The quadrilateral of a quarter arc: the chord and its copy moved to the arc's middle.
    EXPECT_NEAR(b[0], 10, 1e-12);
    // The chord from (12, 10) to (10, 12) is moved out by sqrt(2) - 1 in x and y, so the box
    // reaches 12.41 although the arc itself ends at 12. The extent may exceed the arc.
    EXPECT_NEAR(b[2], 11 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(cx, (b[0] + b[2]) / 2, 1e-12);
    arc.rec.direction = 1;  // from the end angle counter-clockwise to the start angle
    arc.GetOwnExtent(&cx, &cy, &b[0], &b[1], &b[2], &b[3]);
    // Three quarters: a rectangle of width 2r along the chord reaching to the arc's middle.
    EXPECT_NEAR(b[0], 10 - 2 * std::sqrt(2.0), 1e-12);
    // The arc's middle is now at 10 - sqrt(2) on both axes, and half the width, 2 along the
    // diagonal, takes off another sqrt(2).
    EXPECT_NEAR(b[1], 10 - 2 * std::sqrt(2.0), 1e-12);

    // Cleared first, because only the coefficients that are not zero are set below: x becomes 1 *
    // x + 100 and y becomes 1 * y - 50.
    GEO_TRANSFORM_2D shift = {};
    shift.kind = 0;
    shift.a[0] = 1, shift.a[3] = 100;
    shift.b[1] = 1, shift.b[3] = -50;
    ELEM_TRANSFORM t = {1, 0.5, 2.0, &shift};
    ELEM_TEXT_CLASS text;
    text.rec.x = 1, text.rec.y = 2, text.rec.height = 4, text.rec.angle = 1.0;
    text.TransformOwn(&t);
    EXPECT_DOUBLE_EQ(text.rec.x, 101);
    EXPECT_DOUBLE_EQ(text.rec.y, -48);
    EXPECT_DOUBLE_EQ(text.rec.height, 2);
    EXPECT_DOUBLE_EQ(text.rec.angle, 0.5);

    ELEM_GRID g = Grid4x4();
    ELEM_CIRCLE_CLASS circle;
    // The box from 4 to 6 lies within cell 0 but crosses the middle sub-cell border at 5 both
    // ways, so columns 1 and 2 in rows 1 and 2 are set.
    circle.rec.cx = 5, circle.rec.cy = 5, circle.rec.r = 1;
    EXPECT_EQ(circle.CellOfOwnExtent(&g), 0);
    int16_t mask = 0;
    EXPECT_EQ(circle.TestOwnCell(&g, 0, &mask), 0x0660);
    EXPECT_EQ(mask, 0x0660);
    circle.rec.r = 6;
    // With radius 6 the box runs from -1 to 11 and leaves cell 0, so the circle belongs to the
    // overflow cell.
    EXPECT_EQ(circle.CellOfOwnExtent(&g), 16);
}
