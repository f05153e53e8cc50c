// The element kinds: extents, drawing, hit tests, cell tests and transformation of each
// record layout; the type registry built before WinMain.
#include "map2d/elem_kinds.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_palette_cube.h"
#include "glib/glib_segment.h"
#include "glib/device_slots.h"
#include "survey3d/geo_2d.h"
#include "mfc/sjis.h"

namespace {
bool Finite(double v) { return std::isfinite(v); }
// Stops at the first NaN or infinity. An n of zero or less passes, so an empty coordinate array
// counts as valid.
bool FiniteArray(const double* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

// Maps one point in place: forward through the transform when direction is set, through its
// inverse when it is zero. Without a descriptor, or with one that has no transform object, the
// point keeps its value, so callers need no test of their own.
void MovePoint(const ELEM_TRANSFORM* t, double* x, double* y)
{
    if (!t || !t->transform)
        return;
    double ox, oy;
    if (t->direction)
        t->transform->GEO_Transform2D(*x, *y, &ox, &oy);
    else
        t->transform->GEO_InverseTransform2D(*x, *y, &ox, &oy);
    *x = ox, *y = oy;
}
// Forward mapping subtracts the rotation and the inverse adds it back, so a forward and an inverse
// pass cancel. Unlike MovePoint this reads only rotation and direction, so it takes effect even
// when the transform object is null.
double TurnAngle(const ELEM_TRANSFORM* t, double a)
{
    if (!t)
        return a;
    return t->direction ? a - t->rotation : a + t->rotation;
}
// Forward mapping divides by the scale and the inverse multiplies. With scale 1000 a length of 500
// becomes 0.5 going forward, and 0.5 becomes 500 again on the way back.
double ScaleLength(const ELEM_TRANSFORM* t, double v)
{
    if (!t)
        return v;
    // A zero scale leaves the length as it is in the forward direction instead of dividing by
    // zero.
    if (t->direction)
        return t->scale != 0 ? v / t->scale : v;
    return v * t->scale;
}
void MoveArrays(const ELEM_TRANSFORM* t, double* X, double* Y, int n)
{
    // The pointer tests sit in the loop condition, so a missing X or Y array, or a count of zero
    // or less, means no point is touched at all.
    for (int i = 0; X && Y && i < n; ++i)
        MovePoint(t, &X[i], &Y[i]);
}

// Common last step of the GetExtent methods. The array b holds xmin, ymin, xmax, ymax in that
// order. The centre pointers may be null when the caller wants only the box, but the four box
// pointers are written without a test and must be valid.
void Extent(double* cx, double* cy, double* xmin, double* ymin, double* xmax, double* ymax, double mx, double my,
            const double* b)
{
    if (cx)
        *cx = mx;
    if (cy)
        *cy = my;
    *xmin = b[0], *ymin = b[1], *xmax = b[2], *ymax = b[3];
}

// Sets the element's line width for one drawing call and restores the previous one.
struct Width {
    // Holds what GLIB_SetLineWidth returned on construction, which the destructor sets again. The
    // guard has to be a named local: an unnamed temporary would put the old width back before
    // anything is drawn.
    double previous;
    explicit Width(double w) : previous(GLIB_SetLineWidth(w)) {}
    ~Width() { GLIB_SetLineWidth(previous); }
};

// Shifts a record's line kind by 8 to get the style number for the drawing calls, so kind 0
// becomes style 8. Helper lines such as those of the marks pass style 0 directly and do not go
// through here.
short LineStyle(BYTE lineKind) { return (short)(lineKind + 8); }

// Stores the cell mask for callers that asked for it and also returns it. The stored copy is cut
// to 16 bits, the returned one is the full int.
int SetMask(int16_t* mask, int m)
{
    if (mask)
        *mask = (int16_t)m;
    return m;
}

// While segment 9 is open, points and areas record extra 250 commands instead of taking their
// normal drawing path. The other kinds do not look at this.
bool Recording9() { return GLIB_State.openSegment == 9; }

// Byte size of an array of count doubles. The limit keeps the product inside an int: INT32_MAX / 8
// is 268435455, and times 8 that gives 2147483640, which still fits. A missing array or a count
// outside the range gives 0.
int ArraySize(int32_t count, const void* p) { return (p && count > 0 && count <= INT32_MAX / 8) ? count * 8 : 0; }
// Counts the terminating zero, so "AB" gives 3 and an empty string gives 1. Only a null pointer
// gives 0, which keeps the two cases apart for TextFits.
int TextSize(const char* t) { return t ? (int)strlen(t) + 1 : 0; }
// Checks a text against its stored byte length, terminator included. The first zero byte must be
// exactly the last one: "AB" fits length 3 only, and a text with a zero in the middle is refused.
// The caller must guarantee that length bytes can be read at t.
bool TextFits(const char* t, int32_t length)
{
    // Length 0 stands for no text at all, so a non-null pointer with it is an inconsistent record.
    if (length == 0)
        return t == nullptr;
    return t && length >= 1 && memchr(t, 0, length) == t + length - 1;
}
// Checks a coordinate array against its stored length in bytes, then each value for NaN and
// infinity. A count of 3 needs a length of exactly 24.
bool ArrayFits(int32_t count, const double* p, int32_t length)
{
    if (count < 0)
        return false;
    // A record whose arrays are missing counts as having no points.
    if (length == 0)
        return count == 0 || p == nullptr;
    // The product is formed in 64 bits because a large count times 8 would overflow a 32-bit int
    // and could then match a small length by accident. The values are read only after the size has
    // matched.
    return p && (long long)count * 8 == length && FiniteArray(p, count);
}

// Resolves a drawing colour of 15 or less through the basic colours.
int DirectColour(int colour)
{
    // Only 0 to 15 are looked up. Negative values such as -1 and -2, which the drawing code treats
    // specially, and larger values pass through unchanged.
    if (colour >= 0 && colour <= 15) {
        COLORREF c = GLIB_PaletteColour[colour];
        // Bit 0x40000000 marks the value as a direct RGB colour, with the COLORREF in the low 24
        // bits: red lowest, then green, then blue.
        return 0x40000000 | (int)c;
    }
    return colour;
}

// In the exclusive drawing mode area-like outlines and fills are drawn against the background.
int XorColour(int colour)
{
    // In the other drawing modes the colour is handed back untouched, not even converted to RGB.
    if (GLIB_Attr.drawMode != 12)
        return colour;
    // Mixing the background in beforehand cancels it when the pixel is combined with the screen.
    // For 0x0000FF on white 0xFFFFFF the result is 0x40FFFF00, and XOR of its colour bits with
    // white gives 0x0000FF again.
    int c = DirectColour(colour) & 0xFFFFFF, bk = DirectColour(GLIB_Attr.background) & 0xFFFFFF;
    return 0x40000000 | (c ^ bk);
}

// Lines drawn for a mark.
void MarkLines(double x, double y, int kind, double markSize, int colour)
{
    // Reach of a mark from its centre, used by all shapes but 3 and 6. A markSize of 2 gives 2.5,
    // so the circle of kind 2 has radius 2.5 and the cross of kind 4 is 5 across.
    double s = markSize * 1.25;
    switch (kind) {
    case 2: GLIB_DrawCircle(x, y, s, 0, colour); break;
    // This shape goes to GLIB_DrawMark with fixed arguments, so the record's markSize has no
    // influence on it.
    case 3: GLIB_DrawMark(x, y, 48, colour, -1, 1.0, -1.0); break;
    case 4:
        GLIB_DrawLine(x - s, y, x + s, y, 0, colour);
        GLIB_DrawLine(x, y - s, x, y + s, 0, colour);
        break;
    case 5: {
        // Five points, the first repeated at the end, because a polyline does not close itself.
        double X[5] = {x - s, x + s, x + s, x - s, x - s}, Y[5] = {y - s, y - s, y + s, y + s, y - s};
        // The special values are resolved here before the polyline call: -2 becomes the background
        // colour and -1 the current drawing colour. The other shapes pass the colour on as it
        // came.
        GLIB_DrawPolyline(5, X, Y, 0, colour == -2 ? GLIB_Attr.background : (colour == -1 ? GLIB_Attr.colour : colour));
        break;
    }
    case 6: {
        // Equilateral triangle of height c whose centroid is the marked point. With h = c / tan 60
        // and d = h * tan 30, d comes to a third of c. For markSize 2, c is 5, h about 2.89 and d
        // about 1.67, so the base lies 1.67 below the point and the tip 3.33 above it.
        double c = 2.5 * markSize, h = c / std::tan(3.14159265358979323846 / 3),
               d = h * std::tan(3.14159265358979323846 / 6);
        GLIB_DrawLine(x - h, y - d, x, y + c - d, 0, colour);
        GLIB_DrawLine(x, y + c - d, x + h, y - d, 0, colour);
        GLIB_DrawLine(x + h, y - d, x - h, y - d, 0, colour);
        break;
    }
    case 7: {
        // Scaling by the square root of a half gives the diagonal arms the same length s as the
        // arms of the upright cross. With s = 2.5, q is about 1.77.
        double q = s * std::sqrt(0.5);
        GLIB_DrawLine(x - q, y - q, x + q, y + q, 0, colour);
        GLIB_DrawLine(x - q, y + q, x + q, y - q, 0, colour);
        break;
    }
    default: {
        // Every other kind becomes a six-armed star: one vertical line and two at 30 degrees to
        // the horizontal, all of half length s. With s = 2.5 the slanted ends lie about 2.17
        // sideways and 1.25 up or down.
        GLIB_DrawLine(x, y - s, x, y + s, 0, colour);
        double c = s * std::cos(3.14159265358979323846 / 6), d = s * std::sin(3.14159265358979323846 / 6);
        GLIB_DrawLine(x - c, y - d, x + c, y + d, 0, colour);
        GLIB_DrawLine(x - c, y + d, x + c, y - d, 0, colour);
        break;
    }
    }
}

// Byte offsets of the pointer fields inside each record, handed to InitBase with their number.
// Neighbours are 8 apart, the size of a 64-bit pointer, and values such as 7 and 15 rely on packed
// records. A change to a record's layout has to be carried over here.
const int kPolylineFields[2] = {7, 15};
const int kAreaFields[2] = {9, 17};
const int kTextFields[1] = {60};
const int kCurveFields[2] = {8, 16};
const int kFrameFields[4] = {24, 32, 40, 48};
}  // namespace

// Views raw record bytes as a record struct. The cast checks nothing, so p must point to a record
// of exactly that kind. MREC_OF is the writable form used by the Transform methods.
#define REC_OF(TYPE, p) (reinterpret_cast<const TYPE*>(p))
#define MREC_OF(TYPE, p) (reinterpret_cast<TYPE*>(p))

// ---- point (0) ----
ELEM_POINT_CLASS::ELEM_POINT_CLASS() { InitBase(ELEM_TYPE_POINT, sizeof(ELEM_POINT_REC), 0, nullptr); }
// Creates a fresh object of the same class and lets CopyIn take over the current record. The
// caller owns the result. The other kinds clone themselves in the same way.
ELEM_RECORD_CLASS* ELEM_POINT_CLASS::Clone()
{
    auto* o = new ELEM_POINT_CLASS;
    o->CopyIn(GetRecord());
    return o;
}
void ELEM_POINT_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                 double* y1)
{
    auto r = REC_OF(ELEM_POINT_REC, p);
    // A point has no size, so its box collapses to the point itself and the mark's size is not
    // included.
    double b[4] = {r->x, r->y, r->x, r->y};
    Extent(cx, cy, x0, y0, x1, y1, r->x, r->y, b);
}
void ELEM_POINT_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_POINT_REC, p);
    // Style -2 asks for fills without outlines, as ELEM_AREA_CLASS::Draw shows. A point has no
    // fill, so nothing is drawn.
    if (style == -2)
        return;
    if (Recording9()) {
        // The override colour goes into a copy, because the stored record must not change by being
        // drawn.
        ELEM_POINT_REC copy = *r;
        if (colour != -1) {
            int c = DirectColour(colour);
            // The record keeps its colour in a single byte, so an RGB override has to be turned
            // into a palette index. The shifts take red, green and blue from the low byte upwards.
            // With colour -1 the record's own index stays.
            copy.colour = (BYTE)GLIB_RgbToPaletteIndex(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
        // The whole record is stored as the data of the command, not the lines of the mark.
        GLIB_RecordCommand(250, 1, (int)sizeof copy, &copy);
        return;
    }
    Width w(0);
    MarkLines(r->x, r->y, r->markKind, r->markSize, ELEM_ResolveColour(colour, r->colour));
}
int ELEM_POINT_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_POINT_REC, p);
    return ELEM_HitTestPoint(r->x, r->y, x, y, mode, pick);
}
void ELEM_POINT_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    auto r = MREC_OF(ELEM_POINT_REC, p);
    MovePoint(t, &r->x, &r->y);
    // The mark size is a length in drawing coordinates, so it is scaled along with the position.
    r->markSize = ScaleLength(t, r->markSize);
}
int ELEM_POINT_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_POINT_REC, p);
    // ELEM_PointMask receives only the point, so the grid and cell have to be made current first.
    // Without this call the mask would refer to whichever cell was set before.
    ELEM_SetCurrentCell(cell, g);
    int m = ELEM_PointMask(r->x, r->y);
    if (mask)
        *mask = (int16_t)m;
    return m;
}
int ELEM_POINT_CLASS::GetPointerSizes(const BYTE* p, int32_t* s) { return ELEM_RECORD_CLASS::GetPointerSizes(p, s); }
// Returns 0 for a usable record and 1 for one to refuse, as do the CheckRecord methods of the
// other kinds here. Only NaN and infinity are looked for; the size of the values is not limited.
int ELEM_POINT_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_POINT_REC, p);
    return Finite(r->x) && Finite(r->y) && Finite(r->markSize) ? 0 : 1;
}

// ---- segment (1) ----
ELEM_SEGMENT_CLASS::ELEM_SEGMENT_CLASS() { InitBase(ELEM_TYPE_SEGMENT, sizeof(ELEM_SEGMENT_REC), 0, nullptr); }
ELEM_RECORD_CLASS* ELEM_SEGMENT_CLASS::Clone()
{
    auto* o = new ELEM_SEGMENT_CLASS;
    o->CopyIn(GetRecord());
    return o;
}
void ELEM_SEGMENT_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                   double* y1)
{
    auto r = REC_OF(ELEM_SEGMENT_REC, p);
    double b[4], mx, my;
    ELEM_SegmentExtent(r->x1, r->y1, r->x2, r->y2, &mx, &my, b);
    Extent(cx, cy, x0, y0, x1, y1, mx, my, b);
}
void ELEM_SEGMENT_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_SEGMENT_REC, p);
    if (style == -2)
        return;
    // The record holds a width code, not a width. ELEM_WidthOfCode turns it into the value for the
    // pen, and the guard puts the old width back when Draw returns.
    Width w(ELEM_WidthOfCode(r->width));
    GLIB_DrawLine(r->x1, r->y1, r->x2, r->y2, LineStyle(r->lineKind), ELEM_ResolveColour(colour, r->colour));
}
int ELEM_SEGMENT_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_SEGMENT_REC, p);
    return ELEM_HitTestSegment(r->x1, r->y1, r->x2, r->y2, x, y, mode, pick);
}
// Only the two end points change. The line width is a code and not a length, so it is not scaled.
void ELEM_SEGMENT_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    auto r = MREC_OF(ELEM_SEGMENT_REC, p);
    MovePoint(t, &r->x1, &r->y1);
    MovePoint(t, &r->x2, &r->y2);
}
int ELEM_SEGMENT_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_SEGMENT_REC, p);
    int m = ELEM_TestSegmentCell(g, cell, r->x1, r->y1, r->x2, r->y2);
    if (mask)
        *mask = (int16_t)m;
    return m;
}
int ELEM_SEGMENT_CLASS::GetPointerSizes(const BYTE* p, int32_t* s) { return ELEM_RECORD_CLASS::GetPointerSizes(p, s); }
int ELEM_SEGMENT_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_SEGMENT_REC, p);
    return Finite(r->x1) && Finite(r->y1) && Finite(r->x2) && Finite(r->y2) ? 0 : 1;
}

// ---- polyline (2), area (3) and curve (9): a count and two coordinate arrays ----
namespace {
// Point count that is fit for use with the arrays. ArrayFits accepts a record with a positive
// count and no arrays, so the geometry code must not rely on r->count alone; here such a record
// gives 0 points.
int Count(int32_t n, const double* xs, const double* ys) { return (xs && ys && n > 0) ? n : 0; }
}

// Writes out all methods except Draw for a kind that has a count and arrays xs and ys. EXTENT, HIT
// and CELL name the geometry functions and are given the count from Count. Transform passes the
// raw count, as MoveArrays tests the pointers itself. In GetPointerSizes s may be null when only
// the total is wanted. In CheckRecord len[0] is the byte length of xs and len[1] that of ys, the
// order in which GetPointerSizes reports them.
#define ARRAY_KIND_COMMON(CLASS, REC, TYPE, FIELDS, EXTENT, HIT, CELL)                                    \
    void CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,      \
                          double* y1)                                                                     \
    {                                                                                                     \
        auto r = REC_OF(REC, p);                                                                          \
        double b[4], mx, my;                                                                              \
        EXTENT(r->xs, r->ys, Count(r->count, r->xs, r->ys), &mx, &my, b);                                 \
        Extent(cx, cy, x0, y0, x1, y1, mx, my, b);                                                        \
    }                                                                                                     \
    int CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)                     \
    {                                                                                                     \
        auto r = REC_OF(REC, p);                                                                          \
        return HIT(r->xs, r->ys, Count(r->count, r->xs, r->ys), x, y, mode, pick);                        \
    }                                                                                                     \
    int CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)                       \
    {                                                                                                     \
        auto r = REC_OF(REC, p);                                                                          \
        return SetMask(mask, CELL(g, cell, r->xs, r->ys, Count(r->count, r->xs, r->ys)));                 \
    }                                                                                                     \
    CLASS::CLASS() { InitBase(TYPE, sizeof(REC), 2, FIELDS); }                                            \
    ELEM_RECORD_CLASS* CLASS::Clone()                                                                     \
    {                                                                                                     \
        auto* o = new CLASS;                                                                              \
        o->CopyIn(GetRecord());                                                                           \
        return o;                                                                                         \
    }                                                                                                     \
    void CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)                                          \
    {                                                                                                     \
        auto r = MREC_OF(REC, p);                                                                         \
        MoveArrays(t, r->xs, r->ys, r->count);                                                            \
    }                                                                                                     \
    int CLASS::GetPointerSizes(const BYTE* p, int32_t* s)                                                 \
    {                                                                                                     \
        auto r = REC_OF(REC, p);                                                                          \
        int a = ArraySize(r->count, r->xs), b = ArraySize(r->count, r->ys);                               \
        if (s)                                                                                            \
            s[0] = a, s[1] = b;                                                                           \
        return a + b;                                                                                     \
    }                                                                                                     \
    int CLASS::CheckRecord(const BYTE* p, const int32_t* len)                                             \
    {                                                                                                     \
        auto r = REC_OF(REC, p);                                                                          \
        return ArrayFits(r->count, r->xs, len[0]) && ArrayFits(r->count, r->ys, len[1]) ? 0 : 1;          \
    }

// The polyline has its own line functions for hit and cell tests. The area and the curve share
// ELEM_HitTestCoords and ELEM_TestPolygonCell, so a curve is tested by its stored points as a
// polygon, while its extent comes from ELEM_CurveExtent.
ARRAY_KIND_COMMON(ELEM_POLYLINE_CLASS, ELEM_POLYLINE_REC, ELEM_TYPE_POLYLINE, kPolylineFields, ELEM_PolylineExtent,
                  ELEM_HitTestPolyline, ELEM_TestPolylineCell)
ARRAY_KIND_COMMON(ELEM_AREA_CLASS, ELEM_AREA_REC, ELEM_TYPE_AREA, kAreaFields, ELEM_AreaExtent, ELEM_HitTestCoords,
                  ELEM_TestPolygonCell)
ARRAY_KIND_COMMON(ELEM_CURVE_CLASS, ELEM_CURVE_REC, ELEM_TYPE_CURVE, kCurveFields, ELEM_CurveExtent, ELEM_HitTestCoords,
                  ELEM_TestPolygonCell)


void ELEM_POLYLINE_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_POLYLINE_REC, p);
    int n = Count(r->count, r->xs, r->ys);
    // A record without usable points ends here, before the line width is touched.
    if (style == -2 || n == 0)
        return;
    Width w(ELEM_WidthOfCode(r->width));
    GLIB_DrawPolyline(n, r->xs, r->ys, LineStyle(r->lineKind), ELEM_ResolveColour(colour, r->colour));
}

// The style selects the parts: -2 draws only the fill, -3 only the outline, other values up to 0
// draw both, and positive values give a thin outline without fill. A fillKind of 0 also means no
// fill on the normal path.
void ELEM_AREA_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_AREA_REC, p);
    int n = Count(r->count, r->xs, r->ys);
    if (n == 0)
        return;
    int outline = XorColour(ELEM_ResolveColour(colour, r->colour));
    int fill = XorColour(ELEM_ResolveColour(colour == -1 ? -1 : colour, r->fillColour));
    // When recording, outline and fill go out as one polygon between two 250 commands carrying 1
    // and 0. The pair must stay balanced, which is why the style -2 return comes before the first
    // of them.
    if (Recording9()) {
        if (style == -2)
            return;
        BYTE on = 1, off = 0;
        GLIB_RecordCommand(250, 0, 1, &on);
        Width w(ELEM_WidthOfCode(r->width));
        GLIB_DrawPolygon(n, r->xs, r->ys, LineStyle(r->lineKind), outline, r->fillKind, fill, 255);
        GLIB_RecordCommand(250, 0, 1, &off);
        return;
    }
    // Positive styles ignore the record's width, line kind and fill and show the bare shape in
    // width 0. Style 2 adds a mark at each stored point.
    if (style > 0) {
        Width w(0);
        GLIB_DrawPolygon(n, r->xs, r->ys, 0, outline, 0, 0, 255);
        if (style == 2)
            GLIB_DrawMarks(n, r->xs, r->ys, 2, outline, 2.0);
        return;
    }
    // The fill is drawn first, without an outline, so that the outline lies on top of it over its
    // full width. It uses the current alpha from the text attributes, whereas the outline is
    // passed 255.
    if (r->fillKind != 0 && style != -3)
        GLIB_DrawPolygon(n, r->xs, r->ys, -2, -1, r->fillKind, fill, GLIB_Attr.text.alpha);
    if (style != -2) {
        Width w(ELEM_WidthOfCode(r->width));
        GLIB_DrawPolygon(n, r->xs, r->ys, LineStyle(r->lineKind), outline, 0, 0, 255);
    }
}

void ELEM_CURVE_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_CURVE_REC, p);
    int n = Count(r->count, r->xs, r->ys);
    if (style == -2 || n == 0)
        return;
    // Set only after the empty test, so the guard lives exactly as long as the one drawing call
    // that needs it.
    Width w(ELEM_WidthOfCode(r->width));
    GLIB_DrawCurve(n, r->xs, r->ys, LineStyle(r->lineKind), ELEM_ResolveColour(colour, r->colour));
}

// ---- kinds without pointer fields: circle (4), arc (5), ellipse (6), elliptic arc (7), sector (65) ----
#define PLAIN_KIND_COMMON(CLASS, REC, TYPE)                                                                \
    CLASS::CLASS() { InitBase(TYPE, sizeof(REC), 0, nullptr); }                                           \
    ELEM_RECORD_CLASS* CLASS::Clone()                                                                     \
    {                                                                                                     \
        auto* o = new CLASS;                                                                              \
        o->CopyIn(GetRecord());                                                                           \
        return o;                                                                                         \
    }                                                                                                     \
    int CLASS::GetPointerSizes(const BYTE* p, int32_t* s) { return ELEM_RECORD_CLASS::GetPointerSizes(p, s); }

// These records hold no pointers, so InitBase gets a field count of 0 and the pointer sizes are
// left to the base class. The macro supplies only construction, cloning and that call; geometry,
// drawing and checks follow separately for each kind.
PLAIN_KIND_COMMON(ELEM_CIRCLE_CLASS, ELEM_CIRCLE_REC, ELEM_TYPE_CIRCLE)
PLAIN_KIND_COMMON(ELEM_ARC_CLASS, ELEM_ARC_REC, ELEM_TYPE_ARC)
PLAIN_KIND_COMMON(ELEM_ELLIPSE_CLASS, ELEM_ELLIPSE_REC, ELEM_TYPE_ELLIPSE)
PLAIN_KIND_COMMON(ELEM_ELLIPSE_ARC_CLASS, ELEM_ELLIPSE_ARC_REC, ELEM_TYPE_ELLIPSE_ARC)
PLAIN_KIND_COMMON(ELEM_SECTOR_CLASS, ELEM_SECTOR_REC, ELEM_TYPE_SECTOR)

namespace {
// Turns the record's direction byte into the code the arc functions take: any nonzero byte gives
// 1, zero gives 2. Drawing, extent and hit test must all go through it, or they would follow
// different sides of the same arc.
int Direction(BYTE d) { return d ? 1 : 2; }

// The circle, the arc and the sector share their centre and radius.
template <class REC>
void TransformCircle(BYTE* p, const ELEM_TRANSFORM* t)
{
    // The centre is mapped as a point and the radius as a length. Going forward with scale 1000, a
    // radius of 500 becomes 0.5. Start and end angles are not handled here; the arc turns its own
    // afterwards.
    auto r = MREC_OF(REC, p);
    MovePoint(t, &r->cx, &r->cy);
    r->r = ScaleLength(t, r->r);
}
// Takes the record type as a parameter because the layouts differ even though the field names cx,
// cy and r are the same.
template <class REC>
int HitTestCircle(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(REC, p);
    return ELEM_HitTestCircle(r->cx, r->cy, r->r, x, y, mode, pick);
}
}  // namespace

void ELEM_CIRCLE_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                  double* y1)
{
    auto r = REC_OF(ELEM_CIRCLE_REC, p);
    // Exact box of the full circle: centre (10, 10) with radius 3 gives 7 to 13 on both axes. The
    // line width is not added.
    double b[4] = {r->cx - r->r, r->cy - r->r, r->cx + r->r, r->cy + r->r};
    Extent(cx, cy, x0, y0, x1, y1, r->cx, r->cy, b);
}
void ELEM_CIRCLE_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_CIRCLE_REC, p);
    if (style == -2)
        return;
    // Closed shapes pass their colours through XorColour, while lines, arcs and curves use the
    // resolved colour directly.
    int c = XorColour(ELEM_ResolveColour(colour, r->colour));
    Width w(ELEM_WidthOfCode(r->width));
    // Fill kind 0 takes the plain outline call. Otherwise a single call draws both fill and
    // outline, so unlike the area this kind offers no way to draw just one of them by style.
    if (r->fillKind == 0)
        GLIB_DrawCircle(r->cx, r->cy, r->r, LineStyle(r->lineKind), c);
    else
        GLIB_DrawFilledCircle(r->cx, r->cy, r->r, LineStyle(r->lineKind), c, r->fillKind,
                              XorColour(ELEM_ResolveColour(colour, r->fillColour)), 255);
}
int ELEM_CIRCLE_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    return HitTestCircle<ELEM_CIRCLE_REC>(p, x, y, mode, pick);
}
void ELEM_CIRCLE_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int) { TransformCircle<ELEM_CIRCLE_REC>(p, t); }
int ELEM_CIRCLE_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_CIRCLE_REC, p);
    // The test uses the square around the circle, so a cell that meets only a corner of that
    // square can be reported although the circle itself does not reach it.
    return SetMask(mask, ELEM_TestBoxCell(g, cell, r->cx - r->r, r->cy - r->r, r->cx + r->r, r->cy + r->r));
}
int ELEM_CIRCLE_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_CIRCLE_REC, p);
    return Finite(r->cx) && Finite(r->cy) && Finite(r->r) ? 0 : 1;
}

void ELEM_ARC_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                               double* y1)
{
    auto r = REC_OF(ELEM_ARC_REC, p);
    double b[4], mx, my;
    // The box comes from the arc between its two angles in the given direction, not from the whole
    // circle, so the direction matters here as much as in drawing.
    ELEM_ArcExtent(r->cx, r->cy, r->r, r->start, r->end, Direction(r->direction), &mx, &my, b);
    Extent(cx, cy, x0, y0, x1, y1, mx, my, b);
}
void ELEM_ARC_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_ARC_REC, p);
    if (style == -2)
        return;
    Width w(ELEM_WidthOfCode(r->width));
    GLIB_DrawArc(r->cx, r->cy, r->r, r->start, r->end, (short)Direction(r->direction), LineStyle(r->lineKind),
                 ELEM_ResolveColour(colour, r->colour));
}
int ELEM_ARC_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_ARC_REC, p);
    return ELEM_HitTestArc(r->cx, r->cy, r->r, r->start, r->end, Direction(r->direction), x, y, mode, pick);
}
void ELEM_ARC_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    // The shared step maps centre and radius; both angles are then turned by the same amount,
    // which keeps the sweep of the arc unchanged.
    TransformCircle<ELEM_ARC_REC>(p, t);
    auto r = MREC_OF(ELEM_ARC_REC, p);
    r->start = TurnAngle(t, r->start);
    r->end = TurnAngle(t, r->end);
}
int ELEM_ARC_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_ARC_REC, p);
    double qx[4], qy[4];
    // The cell test works on four corner points that ELEM_ArcQuad derives from the arc, so the
    // general polygon test can be used.
    ELEM_ArcQuad(r->cx, r->cy, r->r, r->start, r->end, Direction(r->direction), qx, qy);
    return SetMask(mask, ELEM_TestPolygonCell(g, cell, qx, qy, 4));
}
int ELEM_ARC_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_ARC_REC, p);
    return Finite(r->cx) && Finite(r->cy) && Finite(r->r) && Finite(r->start) && Finite(r->end) ? 0 : 1;
}

namespace {
// Ellipses are boxed by their larger radius.
void EllipseBox(double cx, double cy, double rx, double ry, double* b)
{
    // With the larger radius the box holds the ellipse at any rotation, so the angle is not
    // needed. The price is a box that can be too large: centre (10, 10) with radii 5 and 2 gives 5
    // to 15 on both axes, although an unrotated ellipse only spans 8 to 12 in y.
    double m = std::max(rx, ry);
    b[0] = cx - m, b[1] = cy - m, b[2] = cx + m, b[3] = cy + m;
}

// The ellipse and the elliptic arc share their centre, radii and rotation, and with them their
// extent, transformation and cell test.
template <class REC>
void EllipseExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1, double* y1)
{
    auto r = REC_OF(REC, p);
    double b[4];
    // For an elliptic arc this is the box of the whole ellipse, since start and end are not looked
    // at.
    EllipseBox(r->cx, r->cy, r->rx, r->ry, b);
    Extent(cx, cy, x0, y0, x1, y1, r->cx, r->cy, b);
}
template <class REC>
void TransformEllipse(BYTE* p, const ELEM_TRANSFORM* t)
{
    auto r = MREC_OF(REC, p);
    MovePoint(t, &r->cx, &r->cy);
    // Both radii get the same factor, so the proportions of the ellipse are kept.
    r->rx = ScaleLength(t, r->rx);
    r->ry = ScaleLength(t, r->ry);
    r->rotation = TurnAngle(t, r->rotation);
}
template <class REC>
int EllipseCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(REC, p);
    double b[4];
    // Uses the same box as EllipseExtent, so a cell is judged by the very rectangle that is
    // reported as the extent.
    EllipseBox(r->cx, r->cy, r->rx, r->ry, b);
    return SetMask(mask, ELEM_TestBoxCell(g, cell, b[0], b[1], b[2], b[3]));
}
}  // namespace

void ELEM_ELLIPSE_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                   double* y1)
{
    EllipseExtent<ELEM_ELLIPSE_REC>(p, cx, cy, x0, y0, x1, y1);
}
void ELEM_ELLIPSE_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_ELLIPSE_REC, p);
    if (style == -2)
        return;
    // Outline and fill both go through XorColour, as for the circle, and the fill kind again
    // decides between the two calls.
    int c = XorColour(ELEM_ResolveColour(colour, r->colour));
    Width w(ELEM_WidthOfCode(r->width));
    if (r->fillKind == 0)
        GLIB_DrawEllipse(r->cx, r->cy, r->rx, r->ry, r->rotation, LineStyle(r->lineKind), c);
    else
        GLIB_DrawFilledEllipse(r->cx, r->cy, r->rx, r->ry, r->rotation, LineStyle(r->lineKind), c, r->fillKind,
                               XorColour(ELEM_ResolveColour(colour, r->fillColour)), 255);
}
int ELEM_ELLIPSE_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_ELLIPSE_REC, p);
    return ELEM_HitTestEllipse(r->cx, r->cy, r->rx, r->ry, r->rotation, x, y, mode, pick);
}
void ELEM_ELLIPSE_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int) { TransformEllipse<ELEM_ELLIPSE_REC>(p, t); }
int ELEM_ELLIPSE_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    return EllipseCell<ELEM_ELLIPSE_REC>(p, g, cell, mask);
}
int ELEM_ELLIPSE_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_ELLIPSE_REC, p);
    return Finite(r->cx) && Finite(r->cy) && Finite(r->rx) && Finite(r->ry) && Finite(r->rotation) ? 0 : 1;
}

void ELEM_ELLIPSE_ARC_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                       double* y1)
{
    EllipseExtent<ELEM_ELLIPSE_ARC_REC>(p, cx, cy, x0, y0, x1, y1);
}
void ELEM_ELLIPSE_ARC_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_ELLIPSE_ARC_REC, p);
    if (style == -2)
        return;
    Width w(ELEM_WidthOfCode(r->width));
    // Takes the sweep in addition to the ellipse data. The direction must be converted by
    // Direction first, since the raw byte uses other codes.
    GLIB_DrawEllipseArc(r->cx, r->cy, r->rx, r->ry, r->rotation, r->start, r->end, (short)Direction(r->direction),
                        LineStyle(r->lineKind), ELEM_ResolveColour(colour, r->colour));
}
int ELEM_ELLIPSE_ARC_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_ELLIPSE_ARC_REC, p);
    return ELEM_HitTestEllipseArc(r->cx, r->cy, r->rx, r->ry, r->rotation, r->start, r->end,
                                  Direction(r->direction), x, y, mode, pick);
}
void ELEM_ELLIPSE_ARC_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int) { TransformEllipse<ELEM_ELLIPSE_ARC_REC>(p, t); }
int ELEM_ELLIPSE_ARC_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    return EllipseCell<ELEM_ELLIPSE_ARC_REC>(p, g, cell, mask);
}
int ELEM_ELLIPSE_ARC_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_ELLIPSE_ARC_REC, p);
    return Finite(r->cx) && Finite(r->cy) && Finite(r->rx) && Finite(r->ry) && Finite(r->rotation) &&
                   Finite(r->start) && Finite(r->end)
               ? 0
               : 1;
}

void ELEM_SECTOR_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                  double* y1)
{
    auto r = REC_OF(ELEM_SECTOR_REC, p);
    double b[4], mx, my;
    ELEM_SectorExtent(r->cx, r->cy, r->r, r->start, r->end, Direction(r->direction), &mx, &my, b);
    Extent(cx, cy, x0, y0, x1, y1, mx, my, b);
}
void ELEM_SECTOR_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_SECTOR_REC, p);
    if (style == -2)
        return;
    int c = XorColour(ELEM_ResolveColour(colour, r->colour));
    Width w(ELEM_WidthOfCode(r->width));
    // There is no separate outline call here: the fill kind is passed on even when it is 0.
    GLIB_DrawFilledSector(r->cx, r->cy, r->r, r->start, r->end, (short)Direction(r->direction),
                          LineStyle(r->lineKind), c, r->fillKind, XorColour(ELEM_ResolveColour(colour, r->fillColour)),
                          255);
}
int ELEM_SECTOR_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    return HitTestCircle<ELEM_SECTOR_REC>(p, x, y, mode, pick);
}
void ELEM_SECTOR_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int) { TransformCircle<ELEM_SECTOR_REC>(p, t); }
int ELEM_SECTOR_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_SECTOR_REC, p);
    double b[4];
    // Only the box is wanted, so the two centre pointers are passed as null.
    ELEM_SectorExtent(r->cx, r->cy, r->r, r->start, r->end, Direction(r->direction), nullptr, nullptr, b);
    // Lists the corners of the box round its edge, starting at xmin, ymin. Listed in a crossing
    // order they would describe a bow tie instead of a rectangle.
    double qx[4] = {b[0], b[2], b[2], b[0]}, qy[4] = {b[1], b[1], b[3], b[3]};
    return SetMask(mask, ELEM_TestPolygonCell(g, cell, qx, qy, 4));
}
int ELEM_SECTOR_CLASS::CheckRecord(const BYTE* p, const int32_t*)
{
    auto r = REC_OF(ELEM_SECTOR_REC, p);
    return Finite(r->cx) && Finite(r->cy) && Finite(r->r) && Finite(r->start) && Finite(r->end) ? 0 : 1;
}

// ---- text (8) ----
ELEM_TEXT_CLASS::ELEM_TEXT_CLASS() { InitBase(ELEM_TYPE_TEXT, sizeof(ELEM_TEXT_REC), 1, kTextFields); }
ELEM_RECORD_CLASS* ELEM_TEXT_CLASS::Clone()
{
    auto* o = new ELEM_TEXT_CLASS;
    o->CopyIn(GetRecord());
    return o;
}
void ELEM_TEXT_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                double* y1)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    double b[4], mx, my;
    // The box follows from anchor, angle, stored length, height and alignment. The characters
    // themselves are not read, so the result does not depend on any font.
    ELEM_GetTextBoxExtent(r->x, r->y, r->angle, r->length, r->height, r->alignment, &mx, &my, b);
    Extent(cx, cy, x0, y0, x1, y1, mx, my, b);
}
// Works out how wide the characters must be set for the text to fill r->length. A narrow character
// takes one byte and a wide one two. Draw hands the results to the text attributes.
void ELEM_TextPitches(const ELEM_TEXT_REC* r, double* narrow, double* wide)
{
    int bytes = 0, characters = 0;
    for (const unsigned char* q = reinterpret_cast<const unsigned char*>(r->text); q && *q; ++characters) {
        // A lead byte counts as a pair only if another byte follows. If the text ends right after
        // a lead byte it counts as one, which keeps q from stepping over the terminating zero.
        int n = SJIS_IsLeadByte(*q) && q[1] ? 2 : 1;
        q += n;
        bytes += n;
    }
    *narrow = *wide = 0;
    // An empty or missing text leaves both pitches at 0 and avoids dividing by zero below.
    if (characters == 0)
        return;
    // In mode 0 a wide character is twice a narrow one, so the length without its gaps is shared
    // out by bytes. Three characters in 4 bytes with length 22 and spacing 1 give (22 - 2) / 4 = 5
    // and 10, and 5 + 1 + 10 + 1 + 5 is 22. In the other modes each character gets the same pitch:
    // (22 + 1) / 3 - 1, about 6.67.
    if (r->fontMode == 0) {
        *narrow = (r->length - (characters - 1) * r->spacing) / bytes;
        *wide = 2 * *narrow;
    } else {
        *narrow = *wide = (r->length + r->spacing) / characters - r->spacing;
    }
}

void ELEM_TEXT_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    // Texts without length, height or characters are dropped before the attributes are saved, so
    // this return needs no restore.
    if (style == -2 || r->length == 0 || r->height == 0 || !r->text || !r->text[0])
        return;
    GLIB_ATTR saved;
    // Everything set below changes the shared GLIB_Attr. Any new return between here and the
    // restore would leak this text's settings into later drawing.
    GLIB_SaveAttributes(&saved);
    GLIB_Attr.colour = ELEM_ResolveColour(colour, r->colour);
    GLIB_Attr.text.alignment = r->alignment;
    // Keeps the height from falling below 0.0001, which also catches negative values that the zero
    // test above lets through.
    GLIB_SetTextHeight(std::max(r->height, 0.0001));
    GLIB_SetTextAngle(r->angle);
    // The pitches make the drawn text as long as the record says.
    GLIB_Attr.text.spacing = r->spacing;
    ELEM_TextPitches(r, &GLIB_Attr.text.narrowPitch, &GLIB_Attr.text.widePitch);
    GLIB_DrawText(r->x, r->y, r->text);
    GLIB_RestoreAttributes(&saved);
}
int ELEM_TEXT_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    double qx[4], qy[4];
    // Uses the same box data as GetExtent but keeps the four rotated corners, so picking follows
    // the slanted text and not its upright box.
    ELEM_GetTextBoxCorners(r->x, r->y, r->angle, r->length, r->height, r->alignment, qx, qy);
    return ELEM_HitTestCoords(qx, qy, 4, x, y, mode, pick);
}
void ELEM_TEXT_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    auto r = MREC_OF(ELEM_TEXT_REC, p);
    MovePoint(t, &r->x, &r->y);
    // Height, length and spacing must be scaled together. ELEM_TextPitches derives the pitches
    // from length and spacing, so with a common factor the pitches change by that factor too.
    r->height = ScaleLength(t, r->height);
    r->length = ScaleLength(t, r->length);
    r->spacing = ScaleLength(t, r->spacing);
    r->angle = TurnAngle(t, r->angle);
}
int ELEM_TEXT_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    double qx[4], qy[4];
    ELEM_GetTextBoxCorners(r->x, r->y, r->angle, r->length, r->height, r->alignment, qx, qy);
    return SetMask(mask, ELEM_TestPolygonCell(g, cell, qx, qy, 4));
}
// Reports the text with its terminator, the very length that TextFits expects in CheckRecord. An
// empty but present text is 1 byte, a missing one 0.
int ELEM_TEXT_CLASS::GetPointerSizes(const BYTE* p, int32_t* s)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    int n = TextSize(r->text);
    if (s)
        s[0] = n;
    return n;
}
int ELEM_TEXT_CLASS::CheckRecord(const BYTE* p, const int32_t* len)
{
    auto r = REC_OF(ELEM_TEXT_REC, p);
    bool ok = Finite(r->x) && Finite(r->y) && Finite(r->height) && Finite(r->length) && Finite(r->spacing) &&
              Finite(r->angle) && Finite(r->param) && TextFits(r->text, len[0]);
    return ok ? 0 : 1;
}

// ---- sheet frame (37) ----
namespace {
// Computes the four corners in the order origin, end of the height, opposite corner, end of the
// width. Extent, drawing, hit test and cell test all start from these points, and Draw depends on
// the order for its edges and its text size.
void FrameCorners(const ELEM_SHEET_FRAME_REC* r, double* qx, double* qy)
{
    // Stored sizes are multiplied by a thousandth of the scale. A frame of height 297 and width
    // 420 with scale 500 gives f = 0.5, thus 148.5 by 210.
    double f = r->scale * 0.001;
    double h = r->height * f, w = r->width * f;
    // Transform leaves height, width and scale in the record alone, so the size is adapted here
    // with the transform active at the moment of the call. The corners therefore depend on the
    // global ELEM_ActiveTransform and not only on the record.
    if (ELEM_ActiveTransform)
        h = ScaleLength(ELEM_ActiveTransform, h), w = ScaleLength(ELEM_ActiveTransform, w);
    double c = std::cos(r->angle), s = std::sin(r->angle);
    // Turns a position given along the width (u) and along the height (v) by the frame's angle and
    // adds the anchor. At an angle of 90 degrees the width direction points along positive y.
    auto at = [&](double u, double v, double* x, double* y) {
        *x = r->x + u * c - v * s;
        *y = r->y + u * s + v * c;
    };
    at(0, 0, &qx[0], &qy[0]);
    at(0, h, &qx[1], &qy[1]);
    at(w, h, &qx[2], &qy[2]);
    at(w, 0, &qx[3], &qy[3]);
}
}  // namespace

ELEM_SHEET_FRAME_CLASS::ELEM_SHEET_FRAME_CLASS()
{
    InitBase(ELEM_TYPE_SHEET_FRAME, sizeof(ELEM_SHEET_FRAME_REC), 4, kFrameFields);
}
ELEM_RECORD_CLASS* ELEM_SHEET_FRAME_CLASS::Clone()
{
    auto* o = new ELEM_SHEET_FRAME_CLASS;
    o->CopyIn(GetRecord());
    return o;
}
void ELEM_SHEET_FRAME_CLASS::GetExtent(const BYTE* p, double* cx, double* cy, double* x0, double* y0, double* x1,
                                       double* y1)
{
    double qx[4], qy[4], b[4], mx, my;
    FrameCorners(REC_OF(ELEM_SHEET_FRAME_REC, p), qx, qy);
    ELEM_AreaExtent(qx, qy, 4, &mx, &my, b);
    Extent(cx, cy, x0, y0, x1, y1, mx, my, b);
}
void ELEM_SHEET_FRAME_CLASS::Draw(const BYTE* p, int colour, int style)
{
    auto r = REC_OF(ELEM_SHEET_FRAME_REC, p);
    if (style == -2)
        return;
    double qx[4], qy[4];
    FrameCorners(r, qx, qy);
    // With colour -1 the frame uses fixed colour numbers looked up in the palette. Table values
    // above 215 fall back to entry 0. Any other colour replaces both the edge colour and the
    // closing colour.
    int edge = colour == -1 ? ELEM_PALETTE[ELEM_ColourToPalette[188] > 215 ? 0 : ELEM_ColourToPalette[188]] : colour;
    int closing = colour == -1 ? ELEM_PALETTE[ELEM_ColourToPalette[2] > 215 ? 0 : ELEM_ColourToPalette[2]] : colour;
    // The modulo joins the last corner to the first, so the loop draws the full outline.
    for (int i = 0; i < 4; ++i)
        GLIB_DrawLineStyled(qx[i], qy[i], qx[(i + 1) % 4], qy[(i + 1) % 4], 0, edge, 0.5);
    // Goes over the edge from the end of the width back to the origin once more. It has to follow
    // the loop, which has just drawn that edge in the ordinary colour.
    GLIB_DrawLineStyled(qx[3], qy[3], qx[0], qy[0], 0, closing, 1.0);
    if (r->texts[0] && r->texts[0][0]) {
        GLIB_ATTR saved;
        GLIB_SaveAttributes(&saved);
        // Side lengths are measured between the computed corners, so scale and active transform
        // are already included.
        double h = std::hypot(qx[1] - qx[0], qy[1] - qy[0]), w = std::hypot(qx[3] - qx[0], qy[3] - qy[0]);
        GLIB_SetTextAngle(0);
        GLIB_Attr.text.alignment = 0x22;
        // The text height is a tenth of the shorter side: a frame of 148.5 by 210 gets 14.85. The
        // lower bound keeps the height above zero for a frame without size.
        GLIB_SetTextHeight(std::max(std::min(h, w) * 0.1, 0.000001));
        // The midpoint between two opposite corners is the centre of the frame at any angle. The
        // text itself stays horizontal because the text angle was set to 0.
        GLIB_DrawText((qx[0] + qx[2]) / 2, (qy[0] + qy[2]) / 2, r->texts[0]);
        GLIB_RestoreAttributes(&saved);
    }
}
int ELEM_SHEET_FRAME_CLASS::HitTest(const BYTE* p, double x, double y, int mode, ELEM_PICK* pick)
{
    double qx[4], qy[4];
    FrameCorners(REC_OF(ELEM_SHEET_FRAME_REC, p), qx, qy);
    if (!ELEM_HitTestCoords(qx, qy, 4, x, y, mode, pick))
        return 0;
    // Mode 3 accepts the frame only if flag 0x40 is set in the pick result. The flags are read
    // after ELEM_HitTestCoords has been given pick, so this test cannot move ahead of that call,
    // and in this mode pick must not be null.
    if (mode == 3 && !(pick->flags & 0x40))
        return 0;
    return 1;
}
// Only the anchor and the angle are changed. Scaling the sizes here as well would apply the scale
// twice, as FrameCorners already does it.
void ELEM_SHEET_FRAME_CLASS::Transform(BYTE* p, const ELEM_TRANSFORM* t, int)
{
    auto r = MREC_OF(ELEM_SHEET_FRAME_REC, p);
    MovePoint(t, &r->x, &r->y);
    r->angle = TurnAngle(t, r->angle);
}
int ELEM_SHEET_FRAME_CLASS::TestCell(const BYTE* p, const ELEM_GRID* g, int cell, int16_t* mask)
{
    double qx[4], qy[4];
    FrameCorners(REC_OF(ELEM_SHEET_FRAME_REC, p), qx, qy);
    return SetMask(mask, ELEM_TestPolygonCell(g, cell, qx, qy, 4));
}
// Writes one size per text in the order of the pointer fields and returns their sum. A null s asks
// for the sum only, and missing texts count as 0.
int ELEM_SHEET_FRAME_CLASS::GetPointerSizes(const BYTE* p, int32_t* s)
{
    auto r = REC_OF(ELEM_SHEET_FRAME_REC, p);
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        int n = TextSize(r->texts[i]);
        if (s)
            s[i] = n;
        total += n;
    }
    return total;
}
int ELEM_SHEET_FRAME_CLASS::CheckRecord(const BYTE* p, const int32_t* len)
{
    auto r = REC_OF(ELEM_SHEET_FRAME_REC, p);
    if (!Finite(r->x) || !Finite(r->y) || !Finite(r->angle) || !std::isfinite(r->height) || !std::isfinite(r->width))
        return 1;
    // Each text is checked against the length at the same index, so len must hold four entries in
    // the order GetPointerSizes writes them.
    for (int i = 0; i < 4; ++i)
        if (!TextFits(r->texts[i], len[i]))
            return 1;
    return 0;
}

// ---- registry ----

CArray<ELEM_RECORD_CLASS*, ELEM_RECORD_CLASS*> ELEM_TYPE_REGISTRY;

// Puts an object into the slot whose index is its typeId. The registry then owns it and deletes it
// on replacement or in ELEM_DestroyRegistry. The object must not be null, as its typeId is read at
// once. A negative id is ignored, and the object stays with the caller.
void ELEM_RegisterType(ELEM_RECORD_CLASS* object)
{
    int t = object->typeId;
    if (t < 0)
        return;
    if (t < ELEM_TYPE_REGISTRY.GetSize()) {
        // An earlier object for the same type is deleted, so pointers obtained from
        // ELEM_LookupType for that type become invalid. Deleting an empty slot does nothing.
        delete ELEM_TYPE_REGISTRY[t];
    } else {
        INT_PTR old = ELEM_TYPE_REGISTRY.GetSize();
        ELEM_TYPE_REGISTRY.SetSize(t + 1);
        // Ids have gaps, and lookups must find null there. If 65 is registered while the size is
        // 10, the array grows to 66 and slots 10 to 65 are cleared before the last one is filled.
        for (INT_PTR i = old; i <= t; ++i)
            ELEM_TYPE_REGISTRY[i] = nullptr;
    }
    ELEM_TYPE_REGISTRY[t] = object;
}

// Returns the shared object of a type, which stays the property of the registry and must not be
// deleted by the caller. Unknown ids, negative ones and gaps all give null.
ELEM_RECORD_CLASS* ELEM_LookupType(int typeId)
{
    if (typeId < 0 || typeId >= ELEM_TYPE_REGISTRY.GetSize())
        return nullptr;
    return ELEM_TYPE_REGISTRY[typeId];
}

// Makes a new object on each call and hands it to the caller, in contrast to ELEM_LookupType. Id
// -1 yields the coordinate record object, which the registry does not hold because
// ELEM_RegisterType skips negative ids. Unknown ids give null.
ELEM_RECORD_CLASS* ELEM_CreateObject(int typeId)
{
    switch (typeId) {
    case -1: return new ELEM_COORD_RECORD_CLASS;
    case ELEM_TYPE_POINT: return new ELEM_POINT_CLASS;
    case ELEM_TYPE_SEGMENT: return new ELEM_SEGMENT_CLASS;
    case ELEM_TYPE_POLYLINE: return new ELEM_POLYLINE_CLASS;
    case ELEM_TYPE_AREA: return new ELEM_AREA_CLASS;
    case ELEM_TYPE_CIRCLE: return new ELEM_CIRCLE_CLASS;
    case ELEM_TYPE_ARC: return new ELEM_ARC_CLASS;
    case ELEM_TYPE_ELLIPSE: return new ELEM_ELLIPSE_CLASS;
    case ELEM_TYPE_ELLIPSE_ARC: return new ELEM_ELLIPSE_ARC_CLASS;
    case ELEM_TYPE_TEXT: return new ELEM_TEXT_CLASS;
    case ELEM_TYPE_CURVE: return new ELEM_CURVE_CLASS;
    case ELEM_TYPE_POLYGON: return new ELEM_POLYGON_CLASS;
    case ELEM_TYPE_SHEET_FRAME: return new ELEM_SHEET_FRAME_CLASS;
    case ELEM_TYPE_SECTOR: return new ELEM_SECTOR_CLASS;
    default: return nullptr;
    }
}

void ELEM_InitRegistry()
{
    ELEM_BuildDrawingTables();
    ELEM_TYPE_REGISTRY.RemoveAll();
    // Each id listed here needs a case in ELEM_CreateObject, since a null result would be
    // dereferenced by ELEM_RegisterType. The order is not critical: 65 enlarges the array first,
    // and 10 and 37 then fill slots that are already there.
    static const int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 65, 10, 37};
    // The polygon with holes and the sheet frame are registered too: a store that holds them
    // writes their records only through a registered type object.
    for (int t : kOrder)
        ELEM_RegisterType(ELEM_CreateObject(t));
}

void ELEM_DestroyRegistry()
{
    // Each slot is cleared right after its object is deleted, so a lookup during the loop finds
    // null and not a dangling pointer. A second call finds an empty array and does nothing.
    for (INT_PTR i = 0; i < ELEM_TYPE_REGISTRY.GetSize(); ++i) {
        delete ELEM_TYPE_REGISTRY[i];
        ELEM_TYPE_REGISTRY[i] = nullptr;
    }
    ELEM_TYPE_REGISTRY.RemoveAll();
}

namespace {
// Ties the registry to the life of the program through a static object. It has to be defined after
// ELEM_TYPE_REGISTRY: within one source file statics are constructed in order and destroyed in
// reverse, so the array exists before it is filled and still exists when it is emptied. Static
// objects in other source files have no such guarantee and should not look up types while they are
// being constructed.
struct RegistryLifetime {
    RegistryLifetime() { ELEM_InitRegistry(); }
    ~RegistryLifetime() { ELEM_DestroyRegistry(); }
} g_registry;
}  // namespace
