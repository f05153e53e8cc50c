// Polygons with holes: coordinate records holding every ring of one polygon in two arrays laid
// out so that the whole array, read as one closed polygon, fills the polygon with its holes.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_segment.h"
#include "map2d/elem_kinds.h"
#include "survey3d/geo_2d.h"

CArray<BYTE, BYTE> ELEM_PolygonAttrTable;
uint32_t ELEM_PolygonDisplaySetting = 0x80000000u;

namespace {
const int kCoordFields[4] = {6, 20, 28, 36};

const ELEM_COORD_REC* Rec(const BYTE* p) { return reinterpret_cast<const ELEM_COORD_REC*>(p); }

// Drops trailing points equal to the first one.
int TrimClosing(const double* X, const double* Y, int n)
{
    while (n > 1 && X[n - 1] == X[0] && Y[n - 1] == Y[0])
        --n;
    return n;
}

double AreaOfRing(const ELEM_COORD_REC* r, int j)
{
    int s, e;
    if (!ELEM_COORD_RECORD_CLASS::RingRange(r, j, &s, &e) || e - s < 3)
        return 0;
    return GEO_PolygonArea(r->xs + s, r->ys + s, e - s);
}

// Writes n points at position s in the stored orientation of the ring kind.
void WritePoints(ELEM_COORD_REC* r, int s, int hole, const double* X, const double* Y, int n)
{
    double a = GEO_PolygonArea(X, Y, n);
    bool reverse = (hole && a < 0) || (!hole && a > 0);
    for (int i = 0; i < n; ++i) {
        int k = reverse ? n - 1 - i : i;
        r->xs[s + i] = X[k];
        r->ys[s + i] = Y[k];
    }
}

// 1 inside, -1 outside, 0 undecided: ring (X, Y, n) against polygon (PX, PY, pn).
int Classify(const double* X, const double* Y, int n, const double* PX, const double* PY, int pn)
{
    for (int i = 0; i < n; ++i) {
        int k = GEO_PointInPolygon(PX, PY, pn, X[i], Y[i]);
        if (k != 2)
            return k == 0 ? 1 : -1;
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int k = GEO_PointInPolygon(PX, PY, pn, (X[i] + X[j]) / 2, (Y[i] + Y[j]) / 2);
        if (k != 2)
            return k == 0 ? 1 : -1;
    }
    double b[4], lx, ly;
    ELEM_AreaExtent(X, Y, n, &lx, &ly, b);
    int k = GEO_PointInPolygon(PX, PY, pn, lx, ly);
    return k == 2 ? 0 : (k == 0 ? 1 : -1);
}

void LabelOf(const double* X, const double* Y, int n, double* x, double* y)
{
    double b[4];
    ELEM_AreaExtent(X, Y, n, x, y, b);
}
}  // namespace

bool ELEM_COORD_RECORD_CLASS::RingRange(const ELEM_COORD_REC* r, int j, int* start, int* end)
{
    int n = r->ringCount;
    if (!r->rings || j < 0 || j >= n)
        return false;
    int s = r->rings[j].start;
    int e = j < n - 1 ? r->rings[j + 1].start - 1 : r->total - n;
    if (s < 0 || e < s || e >= r->total)
        return false;
    *start = s;
    *end = e;
    return true;
}

ELEM_COORD_RECORD_CLASS::ELEM_COORD_RECORD_CLASS() : ELEM_COORD_RECORD_CLASS(-1) {}

ELEM_COORD_RECORD_CLASS::ELEM_COORD_RECORD_CLASS(int16_t type)
{
    InitBase(type, sizeof(ELEM_COORD_REC), 4, kCoordFields);
    rec.id = -1;
}

ELEM_RECORD_CLASS* ELEM_COORD_RECORD_CLASS::Clone()
{
    auto* o = new ELEM_COORD_RECORD_CLASS;
    o->CopyIn(GetRecord());
    return o;
}

void ELEM_COORD_RECORD_CLASS::ResetExtra() { areas.RemoveAll(); }

int ELEM_COORD_RECORD_CLASS::GetPointerSizes(const BYTE* p, int32_t* s)
{
    auto r = Rec(p);
    int a = r->attrs ? (r->attrLength > 0 ? r->attrLength : 3) : 0;
    int g = r->rings && r->ringCount > 0 ? r->ringCount * 5 : 0;
    int x = r->xs && r->total > 0 ? r->total * 8 : 0;
    int y = r->ys && r->total > 0 ? r->total * 8 : 0;
    if (s)
        s[0] = a, s[1] = g, s[2] = x, s[3] = y;
    return a + g + x + y;
}

int ELEM_COORD_RECORD_CLASS::CheckRecord(const BYTE* p, const int32_t* len)
{
    auto r = Rec(p);
    if (r->ringCount < 0 || r->total < 0 || r->total > INT32_MAX / 8 || r->attrLength < 0)
        return 1;
    int a = r->attrs ? (r->attrLength > 0 ? r->attrLength : 3) : 0;
    if (len[0] != a || len[1] != (r->rings ? r->ringCount * 5 : 0) || len[2] != (r->xs ? r->total * 8 : 0) ||
        len[3] != (r->ys ? r->total * 8 : 0))
        return 1;
    if (r->ringCount > 0 && (!r->rings || !r->xs || !r->ys))
        return 1;
    for (int j = 0; j < r->ringCount; ++j) {
        int s, e;
        if (!RingRange(r, j, &s, &e))
            return 1;
        if (j == 0 && s != 0)
            return 1;
    }
    for (int i = 0; r->xs && r->ys && i < r->total; ++i)
        if (!std::isfinite(r->xs[i]) || !std::isfinite(r->ys[i]))
            return 1;
    return 0;
}

// ---- ring operations ----

int ELEM_COORD_RECORD_CLASS::ELEM_AppendRing(int hole, const double* X, const double* Y, int n)
{
    n = TrimClosing(X, Y, n);
    if (n < 3)
        return -1;
    // Copies first: the input may be a ring of this very record.
    std::vector<double> px(X, X + n), py(Y, Y + n);
    int N = rec.ringCount;
    rec.rings = static_cast<ELEM_RING*>(MEM_Realloc(rec.rings, sizeof(ELEM_RING) * (N + 1)));
    int start;
    if (N == 0 || rec.total <= 0) {
        start = 0;
        rec.total = n + 1;
    } else {
        start = rec.total - N + 1;
        rec.total += n + 2;
    }
    rec.rings[N].start = start;
    rec.rings[N].hole = hole ? 1 : 0;
    rec.xs = static_cast<double*>(MEM_Realloc(rec.xs, sizeof(double) * rec.total));
    rec.ys = static_cast<double*>(MEM_Realloc(rec.ys, sizeof(double) * rec.total));
    WritePoints(&rec, start, hole, px.data(), py.data(), n);
    rec.ringCount = (int16_t)(N + 1);
    for (int k = 0; k <= N; ++k) {
        int first = rec.rings[N - k].start;
        rec.xs[start + n + k] = rec.xs[first];
        rec.ys[start + n + k] = rec.ys[first];
    }
    if (areas.GetSize() == N)
        areas.Add(AreaOfRing(&rec, N));
    else
        areas.RemoveAll();
    return N;
}

int ELEM_COORD_RECORD_CLASS::ELEM_AddRing(const double* X, const double* Y, int n)
{
    n = TrimClosing(X, Y, n);
    if (n < 3)
        return -1;
    std::vector<double> px(X, X + n), py(Y, Y + n);
    double A = std::fabs(GEO_PolygonArea(px.data(), py.data(), n));
    int N = rec.ringCount;
    std::vector<double> absArea(N);
    for (int j = 0; j < N; ++j)
        absArea[j] = std::fabs(ELEM_RingArea(j));
    int containing = 0;
    for (int j = 0; j < N; ++j) {
        int s, e;
        if (!RingRange(&rec, j, &s, &e))
            continue;
        if (A < absArea[j] &&
            Classify(px.data(), py.data(), n, rec.xs + s, rec.ys + s, e - s) > 0)
            ++containing;
    }
    for (int j = 0; j < N; ++j) {
        int s, e;
        if (A < absArea[j] || !RingRange(&rec, j, &s, &e))
            continue;
        if (Classify(rec.xs + s, rec.ys + s, e - s, px.data(), py.data(), n) > 0) {
            std::vector<double> rx(rec.xs + s, rec.xs + e), ry(rec.ys + s, rec.ys + e);
            ELEM_ReplaceRing(j, !rec.rings[j].hole, rx.data(), ry.data(), e - s);
        }
    }
    return ELEM_AppendRing(containing % 2 == 1, px.data(), py.data(), n);
}

void ELEM_COORD_RECORD_CLASS::ELEM_ReplaceRing(int j, int hole, const double* X, const double* Y, int n)
{
    n = TrimClosing(X, Y, n);
    int s, e;
    if (n < 3 || !RingRange(&rec, j, &s, &e))
        return;
    std::vector<double> px(X, X + n), py(Y, Y + n);
    int diff = n - (e - s);
    if (diff != 0) {
        int newTotal = rec.total + diff;
        int tail = rec.total - e;  // closing position, later rings and the return run
        if (diff > 0) {
            rec.xs = static_cast<double*>(MEM_Realloc(rec.xs, sizeof(double) * newTotal));
            rec.ys = static_cast<double*>(MEM_Realloc(rec.ys, sizeof(double) * newTotal));
        }
        memmove(rec.xs + e + diff, rec.xs + e, sizeof(double) * tail);
        memmove(rec.ys + e + diff, rec.ys + e, sizeof(double) * tail);
        if (diff < 0) {
            rec.xs = static_cast<double*>(MEM_Realloc(rec.xs, sizeof(double) * newTotal));
            rec.ys = static_cast<double*>(MEM_Realloc(rec.ys, sizeof(double) * newTotal));
        }
        for (int k = j + 1; k < rec.ringCount; ++k)
            rec.rings[k].start += diff;
        rec.total = newTotal;
    }
    rec.rings[j].hole = hole ? 1 : 0;
    WritePoints(&rec, s, hole, px.data(), py.data(), n);
    rec.xs[s + n] = rec.xs[s];
    rec.ys[s + n] = rec.ys[s];
    rec.xs[rec.total - 1 - j] = rec.xs[s];
    rec.ys[rec.total - 1 - j] = rec.ys[s];
    if (areas.GetSize() == rec.ringCount)
        areas[j] = AreaOfRing(&rec, j);
}

double ELEM_COORD_RECORD_CLASS::ELEM_RingArea(int ring)
{
    if (areas.GetSize() != rec.ringCount) {
        areas.SetSize(rec.ringCount);
        for (int j = 0; j < rec.ringCount; ++j)
            areas[j] = AreaOfRing(&rec, j);
    }
    return areas[ring];
}

int ELEM_COORD_RECORD_CLASS::ELEM_ListOuterRings(CArray<int16_t, int16_t>* list, int sorted)
{
    list->RemoveAll();
    if (rec.ringCount == 1) {
        list->Add(0);
        return 1;
    }
    for (int j = 0; j < rec.ringCount; ++j) {
        if (rec.rings[j].hole)
            continue;
        if (!sorted) {
            list->Add((int16_t)j);
            continue;
        }
        double a = std::fabs(ELEM_RingArea(j));
        INT_PTR at = list->GetSize();
        for (INT_PTR k = 0; k < list->GetSize(); ++k)
            if (std::fabs(ELEM_RingArea((*list)[k])) < a) {
                at = k;
                break;
            }
        list->InsertAt(at, (int16_t)j);
    }
    return (int)list->GetSize();
}

void ELEM_COORD_RECORD_CLASS::ELEM_ExtractOuterRing(int r, ELEM_COORD_RECORD_CLASS* target)
{
    target->rec.ringCount = 0;
    target->rec.total = 0;
    target->ResetExtra();
    int s, e;
    if (!RingRange(&rec, r, &s, &e))
        return;
    target->ELEM_AddRing(rec.xs + s, rec.ys + s, e - s);
    double ar = std::fabs(ELEM_RingArea(r));
    std::vector<int> candidates;
    for (int j = 0; j < rec.ringCount; ++j) {
        int cs, ce;
        if (!rec.rings[j].hole || !RingRange(&rec, j, &cs, &ce) || !(std::fabs(ELEM_RingArea(j)) < ar))
            continue;
        double lx, ly;
        LabelOf(rec.xs + cs, rec.ys + cs, ce - cs, &lx, &ly);
        if (GEO_PointInPolygon(rec.xs + s, rec.ys + s, e - s, lx, ly) != 1)
            candidates.push_back(j);
    }
    for (int k = (int)candidates.size() - 1; k >= 0; --k) {
        int c = candidates[k], cs, ce;
        RingRange(&rec, c, &cs, &ce);
        double lx, ly;
        LabelOf(rec.xs + cs, rec.ys + cs, ce - cs, &lx, &ly);
        for (int m = 0; m < k; ++m) {
            int o = candidates[m], os, oe;
            RingRange(&rec, o, &os, &oe);
            if (std::fabs(ELEM_RingArea(o)) >= std::fabs(ELEM_RingArea(c)) &&
                GEO_PointInPolygon(rec.xs + os, rec.ys + os, oe - os, lx, ly) != 1) {
                candidates.erase(candidates.begin() + k);
                break;
            }
        }
    }
    for (int c : candidates) {
        int cs, ce;
        RingRange(&rec, c, &cs, &ce);
        target->ELEM_AddRing(rec.xs + cs, rec.ys + cs, ce - cs);
    }
}

void ELEM_COORD_RECORD_CLASS::ELEM_LabelPoint(double* x, double* y)
{
    double b[4];
    GetExtent(GetRecord(), x, y, &b[0], &b[1], &b[2], &b[3]);
}

// ---- element operations ----

void ELEM_COORD_RECORD_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* xmin, double* ymin,
                                        double* xmax, double* ymax)
{
    auto r = Rec(p);
    int total = (r->xs && r->ys && r->total > 0) ? r->total : 0;
    double b[4], lx, ly;
    ELEM_AreaExtent(r->xs, r->ys, total, &lx, &ly, b);
    if (r->ringCount > 1 && total > 0) {
        // Work on an owned copy so that a record of another block is never changed.
        ELEM_COORD_RECORD_CLASS work;
        work.CopyIn(p);
        CArray<int16_t, int16_t> outer;
        if (work.ELEM_ListOuterRings(&outer, 1) > 1) {
            ELEM_COORD_RECORD_CLASS part;
            work.ELEM_ExtractOuterRing(outer[0], &part);
            double pb[4];
            ELEM_AreaExtent(part.rec.xs, part.rec.ys, part.rec.total, &lx, &ly, pb);
        }
    }
    if (cx)
        *cx = lx;
    if (cy)
        *cy = ly;
    *xmin = b[0], *ymin = b[1], *xmax = b[2], *ymax = b[3];
}

int ELEM_COORD_RECORD_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = Rec(p);
    memset(pick, 0, sizeof *pick);
    pick->distance = DBL_MAX;
    pick->index = -1;
    bool hit = false;
    for (int j = 0; j < r->ringCount; ++j) {
        int s, e;
        if (!RingRange(r, j, &s, &e) || e - s < 1)
            continue;
        ELEM_PICK one;
        if (ELEM_HitTestCoords(r->xs + s, r->ys + s, e - s, x, y, mode, &one) && one.distance < pick->distance) {
            *pick = one;
            pick->index = s + one.index;
            hit = true;
        }
    }
    if (!hit)
        return 0;
    if (GEO_PointInPolygon(r->xs, r->ys, r->total, x, y) == 1) {
        pick->flags &= (BYTE)~0x40;
        if (mode == 3)
            return 0;
    } else {
        pick->flags |= 0x40;
    }
    return 1;
}

void ELEM_COORD_RECORD_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    auto r = reinterpret_cast<ELEM_COORD_REC*>(p);
    if (!t || !t->transform || !r->xs || !r->ys)
        return;
    for (int i = 0; i < r->total; ++i) {
        double ox, oy;
        if (t->direction)
            t->transform->GEO_Transform2D(r->xs[i], r->ys[i], &ox, &oy);
        else
            t->transform->GEO_InverseTransform2D(r->xs[i], r->ys[i], &ox, &oy);
        r->xs[i] = ox, r->ys[i] = oy;
    }
    if (p == GetRecord())
        ResetExtra();
}

int ELEM_COORD_RECORD_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = Rec(p);
    int total = (r->xs && r->ys && r->total > 0) ? r->total : 0;
    int m = ELEM_TestPolygonCell(g, cell, r->xs, r->ys, total);
    if (mask)
        *mask = (int16_t)m;
    return m;
}

void ELEM_COORD_RECORD_CLASS::Draw(const BYTE* p, int, int style)
{
    if (style != -2)
        DrawRings(p, 0, 0, 0, 1, 2, 255);
}

void ELEM_COORD_RECORD_CLASS::DrawRings(const BYTE* p, int lineStyle, int colour, double width, int fillKind,
                                        int fillColour, int alpha)
{
    auto r = Rec(p ? p : GetRecord());
    if (!r->xs || !r->ys || r->total < 3)
        return;
    if (fillKind != 0)
        GLIB_DrawPolygon(r->total, r->xs, r->ys, -2, 0, (short)fillKind, fillColour, alpha);
    if (lineStyle == -2)
        return;
    double previous = GLIB_SetLineWidth(width);
    for (int j = 0; j < r->ringCount; ++j) {
        int s, e;
        if (RingRange(r, j, &s, &e) && e > s)
            GLIB_DrawPolygon(e - s, r->xs + s, r->ys + s, (short)lineStyle, colour, 0, 0, 255);
    }
    GLIB_SetLineWidth(previous);
}

void ELEM_COORD_RECORD_CLASS::DrawVertexMarks(const BYTE* p, int kind, int colour)
{
    auto r = Rec(p ? p : GetRecord());
    for (int j = 0; j < r->ringCount; ++j) {
        int s, e;
        if (RingRange(r, j, &s, &e) && e > s)
            GLIB_DrawMarks(e - s, r->xs + s, r->ys + s, (short)kind, colour, -1.0);
    }
}

void ELEM_COORD_RECORD_CLASS::ELEM_RecordPolygon(const BYTE* p, int lineStyle, int colour, double width,
                                                 int fillKind, int fillColour, int alpha)
{
    auto r = Rec(p ? p : GetRecord());
    if (r->total <= 0 || !r->xs || !r->ys || (r->ringCount > 0 && !r->rings))
        return;
    size_t size = 27 + 5 * (size_t)r->ringCount + 16 * (size_t)r->total;
    std::vector<BYTE> payload(size);
    BYTE* q = payload.data();
    auto put = [&q](const void* v, size_t n) {
        memcpy(q, v, n);
        q += n;
    };
    uint16_t style = (uint16_t)lineStyle, fill = (uint16_t)fillKind;
    int32_t c = colour, fc = fillColour;
    BYTE a = (BYTE)alpha;
    put(&style, 2);
    put(&c, 4);
    put(&width, 8);
    put(&fill, 2);
    put(&fc, 4);
    put(&a, 1);
    put(&r->ringCount, 2);
    put(&r->total, 4);
    put(r->rings, 5 * (size_t)r->ringCount);
    put(r->xs, 8 * (size_t)r->total);
    put(r->ys, 8 * (size_t)r->total);
    bool nine = GLIB_State.openSegment == 9;
    BYTE on = 1, off = 0;
    if (nine)
        GLIB_RecordCommand(250, 0, 1, &on);
    if (GLIB_State.openSegment >= 0)
        GLIB_RecordCommand(250, 4, (int)size, payload.data());
    if (nine)
        GLIB_RecordCommand(250, 0, 1, &off);
}

// ---- polygon with holes (10) ----

ELEM_POLYGON_CLASS::ELEM_POLYGON_CLASS() : ELEM_COORD_RECORD_CLASS(ELEM_TYPE_POLYGON) {}

ELEM_RECORD_CLASS* ELEM_POLYGON_CLASS::Clone()
{
    auto* o = new ELEM_POLYGON_CLASS;
    o->CopyIn(GetRecord());
    return o;
}

void ELEM_POLYGON_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = Rec(p);
    int attrLength = r->attrs ? (r->attrLength > 0 ? r->attrLength : 3) : 0;
    auto attr = [&](int i) -> int { return i < attrLength ? r->attrs[i] : 0; };
    int outline;
    double width;
    if (colour == -1) {
        outline = ELEM_ResolveColour(-1, (BYTE)attr(0));
        width = ELEM_WidthOfCode((BYTE)attr(2));
    } else {
        outline = colour;
        width = 0;
    }
    int k = (int)(ELEM_PolygonDisplaySetting & 0xFFFF);
    int value = attr(3 + k);
    int fillKind = 0, fillEntry = 0;
    if (2 * value + 1 < ELEM_PolygonAttrTable.GetSize()) {
        fillKind = ELEM_PolygonAttrTable[2 * value];
        fillEntry = ELEM_PolygonAttrTable[2 * value + 1];
    }
    int fillColour = ELEM_PALETTE[fillEntry > 215 ? 0 : fillEntry];
    int alpha = (int)(ELEM_PolygonDisplaySetting >> 24);
    int lineKind = attr(1);
    int lineStyle = lineKind >= 32 ? 8 : lineKind + 8;
    if (GLIB_State.openSegment == 9) {
        if (style != -2)
            ELEM_RecordPolygon(p, lineStyle, outline, width, fillKind, fillColour, alpha);
        return;
    }
    double previous = GLIB_SetLineWidth(width);
    if (style != -3 && r->total > 2 && fillKind != 0)
        DrawRings(p, -2, outline, width, fillKind, fillColour, alpha);
    if (style != -2) {
        if (r->total > 2)
            DrawRings(p, lineStyle, outline, width, 0, 0, 255);
        else if (r->total == 1 && r->xs && r->ys)
            GLIB_DrawCircle(r->xs[0], r->ys[0], 0.2, 0, colour);
    }
    GLIB_SetLineWidth(previous);
}
