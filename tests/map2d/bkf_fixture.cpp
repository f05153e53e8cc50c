/*
 * Builds map elements with fixed, predictable contents and gives each store test a scratch folder
 * that is removed afterwards. Variable-length data such as coordinates, text and attributes goes
 * into separate GlobalAlloc blocks that the record points to, with the matching count or length
 * set beside them. AddAt then files an element under the block that its own extent's centre falls
 * in.
 */
#include "bkf_fixture.h"
#include <cstdio>
#include <cstring>
#include "sys/s_file.h"

namespace {
double* Array(int n)
{
    // At least one element is requested, so n = 0 never asks for zero bytes.
    return static_cast<double*>(GlobalAlloc(GMEM_FIXED, 8 * (size_t)(n > 0 ? n : 1)));
}
}  // namespace

ELEM_POINT_CLASS* MakePoint(double x, double y, BYTE colour)
{
    auto* p = new ELEM_POINT_CLASS;
    p->rec.x = x;
    p->rec.y = y;
    p->rec.colour = colour;
    p->rec.markKind = 4;
    p->rec.markSize = 0.5;
    return p;
}

ELEM_POLYLINE_CLASS* MakePolyline(double x, double y, int n, double step)
{
    auto* p = new ELEM_POLYLINE_CLASS;
    p->rec.count = n;
    p->rec.xs = Array(n);
    p->rec.ys = Array(n);
    for (int i = 0; i < n; ++i) {
        p->rec.xs[i] = x + i * step;
        // The points zigzag: step 0.1 and n = 3 give y, y + 0.1, y.
        p->rec.ys[i] = y + (i % 2) * step;
    }
    p->rec.colour = 7;
    p->rec.lineKind = 1;
    return p;
}

ELEM_TEXT_CLASS* MakeText(double x, double y, const char* text)
{
    auto* t = new ELEM_TEXT_CLASS;
    t->rec.x = x;
    t->rec.y = y;
    t->rec.height = 0.5;
    // Length grows by bytes, not characters: "ab" gives 0.8.
    t->rec.length = 0.4 * strlen(text);
    t->rec.alignment = 0x11;
    t->rec.text = static_cast<char*>(GlobalAlloc(GMEM_FIXED, strlen(text) + 1));
    strcpy(t->rec.text, text);
    return t;
}

ELEM_POLYGON_CLASS* MakeHoledSquare(double x, double y, double half)
{
    auto* p = new ELEM_POLYGON_CLASS;
    double X[4] = {x - half, x + half, x + half, x - half}, Y[4] = {y - half, y - half, y + half, y + half};
    p->ELEM_AddRing(X, Y, 4);
    // Each corner moves halfway to the centre, so half = 2 leaves a hole reaching 1 each way.
    for (double& v : X)
        v = x + (v - x) / 2;
    for (double& v : Y)
        v = y + (v - y) / 2;
    p->ELEM_AddRing(X, Y, 4);
    p->rec.attrs = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 4));
    p->rec.attrLength = 4;
    memcpy(p->rec.attrs, "\x05\x01\x02\x00", 4);
    p->rec.id = 77;
    return p;
}

BKF_ELEMENT_REF AddAt(BKF_STORE* s, int level, ELEM_RECORD_CLASS* o)
{
    double cx, cy, b[4];
    o->GetOwnExtent(&cx, &cy, &b[0], &b[1], &b[2], &b[3]);
    // Block size is cells times cell size, 4 * 10 = 40 units with InitStore's values.
    int c = BKF_BlockCoordinate(cx, s->cellsPerBlockX * s->cellWidth);
    int r = BKF_BlockCoordinate(cy, s->cellsPerBlockY * s->cellHeight);
    BKF_ELEMENT_REF ref;
    BKF_AddElement(s, &ref, level, o, c, r, b[0], b[1], b[2], b[3]);
    return ref;
}

void BkfTest::SetUp()
{
    dir = MakeScratchFolder("kova_bkf");
    boxes = new FakeMessageBoxes(IDCANCEL);
}

void BkfTest::TearDown()
{
    // The store goes before its folder, because Windows refuses to delete a file that is still
    // mapped.
    BKF_DestroyStore(&store);
    delete boxes;
    RemoveTree(dir);
    FILE_Layer.quiet = 0;
}
