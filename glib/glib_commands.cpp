// Device command records: their encoders (GUI thread) and the replay interpreter (drawing
// thread). Records are packed little-endian: byte 0 the code, byte 1 the target, then the
// parameters of the code.
#include "glib/glib_device.h"
#include "glib/glib.h"
#include "sys/diag.h"
#include "glib/glib_raster.h"
#include <gdiplus.h>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The position in this table is the face number that records carry; GLIB_CreateFont turns anything
// outside 0 to 3 into 0 before indexing. The names starting with "@" select the Windows variant of
// the face for vertical writing.
const char* const GLIB_FaceNames[4] = {"ＭＳ ゴシック", "ＭＳ 明朝", "@ＭＳ ゴシック", "@ＭＳ 明朝"};

namespace {
// Cursor over the bytes reserved for one record. It has no end pointer and checks nothing, so the
// size given to Begin must equal the sum of the writes that follow. Values go in by memcpy because
// the packed fields sit at odd offsets, for example the colour of code 3 at byte 5.
struct Writer {
    unsigned char* p;
    void b(int v) { *p++ = (unsigned char)v; }
    void s(int v) { short x = (short)v; memcpy(p, &x, 2); p += 2; }
    void i(int v) { memcpy(p, &v, 4); p += 4; }
    void u(unsigned v) { memcpy(p, &v, 4); p += 4; }
    void d(double v) { memcpy(p, &v, 8); p += 8; }
    // Handles and pointers take 8 bytes whatever they point to. Only the address is queued, so the
    // object behind it must still exist when the record is replayed.
    void h(const void* v) { memcpy(p, &v, 8); p += 8; }
    void bytes(const void* v, int n) { if (n > 0) memcpy(p, v, n); p += n; }
};

// Reserves the whole record at once and writes the two header bytes, which the size includes. The
// same size has to come out of GLIB_CommandSize for this code, since replay finds the next record
// by it alone.
Writer Begin(int code, int target, int size)
{
    Writer w{GLIB_QueueAppend(size)};
    w.b(code);
    w.b(target);
    return w;
}

// These readers mirror the Writer: memcpy again, because a field may start at any byte and a
// direct cast would be an unaligned access.
inline int I32(const unsigned char* p) { int v; memcpy(&v, p, 4); return v; }
inline short I16(const unsigned char* p) { short v; memcpy(&v, p, 2); return v; }
inline double F64(const unsigned char* p) { double v; memcpy(&v, p, 8); return v; }
inline void* PTR(const unsigned char* p) { void* v; memcpy(&v, p, 8); return v; }

// Text of codes 7, 8 and 9 is cut to the 1024 entries of the advance table.
const int kMaxTextBytes = 1024;
}  // namespace

// ---- encoders ----

void GLIB_EncPolyPolyline(int target, const POINT* pts, const int* counts, int n, int m)
{
    // n is the total number of points and m the number of lines, so counts must add up to n. Five
    // points in two lines take 10 + 40 + 8 = 58 bytes, with the counts starting at byte 50.
    Writer w = Begin(1, target, 10 + 8 * n + 4 * m);
    w.i(n);
    w.i(m);
    for (int k = 0; k < n; ++k) { w.i(pts[k].x); w.i(pts[k].y); }
    for (int k = 0; k < m; ++k) w.i(counts[k]);
}

void GLIB_EncPolyline(int target, const POINT* pts, int n)
{
    Writer w = Begin(2, target, 6 + 8 * n);
    w.i(n);
    // Each point is written as two 4-byte integers, the layout of POINT on Windows, which lets
    // replay hand the record's own bytes to GDI without copying them.
    for (int k = 0; k < n; ++k) { w.i(pts[k].x); w.i(pts[k].y); }
}

void GLIB_EncFillPolygon(int target, const GLIB_POLYGON* pg, COLORREF colour)
{
    Writer w = Begin(3, target, 13 + 8 * pg->count);
    w.s(pg->mode);
    // Opacity is kept in one byte, so its range is 0 to 255. Replay treats 255 as opaque and draws
    // with plain GDI; smaller values can lead to the GDI+ routines.
    w.b(pg->opacity);
    w.u(colour);
    w.i(pg->count);
    for (int k = 0; k < pg->count; ++k) { w.i(pg->points[k].x); w.i(pg->points[k].y); }
}

void GLIB_EncLine(int target, int x1, int y1, int x2, int y2)
{
    Writer w = Begin(4, target, 18);
    w.i(x1); w.i(y1); w.i(x2); w.i(y2);
}

void GLIB_EncPolyBezier(int target, const POINT* pts, int n)
{
    Writer w = Begin(5, target, 6 + 8 * n);
    w.i(n);
    for (int k = 0; k < n; ++k) { w.i(pts[k].x); w.i(pts[k].y); }
}

void GLIB_EncFillRect(int target, int l, int t, int r, int b, int mode, int opacity, COLORREF colour)
{
    Writer w = Begin(6, target, 27);
    w.i(l); w.i(t); w.i(r); w.i(b); w.i(mode); w.b(opacity); w.u(colour);
}

void GLIB_EncText(int target, int x, int y, int ch, int cw, int weight, int box, const char* text, int len)
{
    // The cut has to come before Begin, because len sets the record size as well as the stored
    // count and the number of bytes copied. A text of 5 bytes gives a record of 32 bytes, one of
    // 3000 bytes gives 27 + 1024 = 1051.
    if (len > kMaxTextBytes)
        len = kMaxTextBytes;
    Writer w = Begin(7, target, 27 + len);
    w.i(x); w.i(y); w.i(ch); w.i(cw); w.i(weight); w.b(box); w.i(len); w.bytes(text, len);
}

void GLIB_EncTextPath(int target, int x, int y, int cw, int weight, const char* text, int len)
{
    if (len > kMaxTextBytes)
        len = kMaxTextBytes;
    Writer w = Begin(8, target, 22 + len);
    w.i(x); w.i(y); w.i(cw); w.i(weight); w.i(len); w.bytes(text, len);
}

void GLIB_EncTextEx(int target, int x, int y, int ch, int cw, int weight, int esc, const char* text,
                    int len, COLORREF tc, COLORREF bc, short face, short opaque, int opacity)
{
    if (len > kMaxTextBytes)
        len = kMaxTextBytes;
    Writer w = Begin(9, target, 43 + len);
    w.i(x); w.i(y); w.i(ch); w.i(cw); w.i(weight); w.i(esc); w.i(len); w.u(tc); w.u(bc);
    w.s(face); w.s(opaque); w.b(opacity); w.bytes(text, len);
}

void GLIB_EncSetRop(int target, int rop) { Writer w = Begin(10, target, 4); w.s(rop); }
// Queues the handle, not the region's contents. The region must outlive the replay of this record;
// a code 52 record queued after it can then delete it.
void GLIB_EncSetClip(int target, HRGN region) { Writer w = Begin(12, target, 10); w.h(region); }
void GLIB_EncResetClip(int target) { Begin(13, target, 2); }

void GLIB_EncSetFont(int target, int ch, int cw, int weight, int esc, short face)
{
    Writer w = Begin(14, target, 20);
    w.i(ch); w.i(cw); w.i(weight); w.i(esc); w.s(face);
}

void GLIB_EncSetTextColour(int target, COLORREF c) { Writer w = Begin(15, target, 6); w.u(c); }
void GLIB_EncSetBkColour(int target, COLORREF c) { Writer w = Begin(16, target, 6); w.u(c); }
void GLIB_EncSetBkMode(int target, int mode) { Writer w = Begin(17, target, 6); w.i(mode); }

// del speaks of the brush being replaced, not of the new one. Pass it nonzero only if the brush
// now selected was created for this use; a palette brush is shared and must survive. An index of 0
// to 15 picks a palette brush, any other value makes a solid brush of the given colour.
void GLIB_EncSetBrush(int target, int del, int index, COLORREF colour)
{
    Writer w = Begin(18, target, 11);
    w.b(del); w.i(index); w.u(colour);
}

void GLIB_EncTransformBox(int target, int flag, int x, int y, int width, int height, double angle, double slant)
{
    Writer w = Begin(19, target, 35);
    w.b(flag); w.i(x); w.i(y); w.i(width); w.i(height); w.d(angle); w.d(slant);
}

void GLIB_EncRotation(int target, int flag, int x, int y, double angle)
{
    Writer w = Begin(20, target, 19);
    w.b(flag); w.i(x); w.i(y); w.d(angle);
}

void GLIB_EncBitBlt(int target, int x, int y, int width, int height, int sx, int sy)
{
    Writer w = Begin(21, target, 26);
    w.i(x); w.i(y); w.i(width); w.i(height); w.i(sx); w.i(sy);
    // The test looks at byte counts, which replay sets to 0 when it has finished a buffer. The
    // buffers are swapped here only if back is empty while front holds something; otherwise the
    // copy just stays queued.
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    if (q->back->used == 0 && q->front->used != 0)
        GLIB_QueueSwapBuffers(q);
}

static void EncBoxPoints(int code, int target, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    Writer w = Begin(code, target, 34);
    w.i(l); w.i(t); w.i(r); w.i(b); w.i(xs); w.i(ys); w.i(xe); w.i(ye);
}

void GLIB_EncPie(int target, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    EncBoxPoints(22, target, l, t, r, b, xs, ys, xe, ye);
}

void GLIB_EncArc(int target, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    EncBoxPoints(24, target, l, t, r, b, xs, ys, xe, ye);
}

// Equal start and end points mean a whole circle, not an empty arc. Replay goes clockwise on the
// screen from the start point to the end point, measuring the dash pattern along the way.
void GLIB_EncWideArc(int target, short style, int width, int cx, int cy, int radius, int xs, int ys, int xe, int ye)
{
    Writer w = Begin(23, target, 36);
    w.s(style); w.i(width); w.i(cx); w.i(cy); w.i(radius); w.i(xs); w.i(ys); w.i(xe); w.i(ye);
}

void GLIB_EncEllipse(int target, int l, int t, int r, int b, int mode, short style, int opacity, COLORREF fill)
{
    Writer w = Begin(25, target, 29);
    w.i(l); w.i(t); w.i(r); w.i(b); w.i(mode); w.s(style); w.b(opacity); w.u(fill);
}

void GLIB_EncPie2(int target, int l, int t, int r, int b, double start, double end, int mode, short style,
                  int width, int opacity, COLORREF pen, COLORREF fill)
{
    Writer w = Begin(26, target, 53);
    w.i(l); w.i(t); w.i(r); w.i(b); w.d(start); w.d(end); w.i(mode); w.s(style); w.i(width);
    w.b(opacity); w.u(pen); w.u(fill);
}

void GLIB_EncArcBand(int target, int l, int t, int r, int b, double start, double end, int mode, short style,
                     int width, short fillKind, int opacity, COLORREF pen, COLORREF fill)
{
    Writer w = Begin(27, target, 55);
    w.i(l); w.i(t); w.i(r); w.i(b); w.d(start); w.d(end); w.i(mode); w.s(style); w.i(width);
    w.s(fillKind); w.b(opacity); w.u(pen); w.u(fill);
}

void GLIB_EncPixel(int target, int x, int y, COLORREF c)
{
    Writer w = Begin(28, target, 14);
    w.i(x); w.i(y); w.u(c);
}

// e holds n records of three integers: x, y and colour. They are copied as one block, so three
// pixels make 6 + 36 = 42 bytes.
void GLIB_EncPixels(int target, const int* e, int n)
{
    Writer w = Begin(29, target, 6 + 12 * n);
    w.i(n);
    w.bytes(e, 12 * n);
}

// Ownership of image passes to the queue: replay releases it with free, so it must be a malloc
// block and the caller must not use it afterwards. It has to hold a bitmap header followed
// directly by the pixels.
void GLIB_EncStretchImage(int target, int x, int y, int width, int height, void* image)
{
    Writer w = Begin(57, target, 26);
    w.i(x); w.i(y); w.i(width); w.i(height); w.h(image);
}

// Push and pop records work on a stack kept for the target. An object that was pushed should be
// popped before a code 52 record deletes it, as GDI objects must not be deleted while selected in
// a DC.
void GLIB_EncPushObject(int target, HGDIOBJ h) { Writer w = Begin(50, target, 10); w.h(h); }
void GLIB_EncPopObject(int target) { Begin(51, target, 2); }
void GLIB_EncDeleteObject(int target, HGDIOBJ h) { Writer w = Begin(52, target, 10); w.h(h); }

// The target byte is written as 0 but plays no part: replay takes the DC from the record. The six
// numbers are stored in the order eM11, eM12, eM21, eM22, eDx, eDy.
void GLIB_EncBeginTransform(HDC dc, const double m[6])
{
    Writer w = Begin(54, 0, 58);
    w.h(dc);
    for (int k = 0; k < 6; ++k) w.d(m[k]);
}

void GLIB_EncEndTransform(HDC dc) { Writer w = Begin(55, 0, 10); w.h(dc); }

void GLIB_EncSelectDelete(int target, HGDIOBJ h, int del)
{
    Writer w = Begin(56, target, 11);
    w.h(h); w.b(del);
}

// ---- replay ----

int GLIB_CommandSize(const unsigned char* p)
{
    // For variable records the element count is read back from the record itself, at the offset
    // where the encoder put it. Code 2 with 3 points gives 6 + 8 * 3 = 30. A wrong size here would
    // make replay take parameter bytes for the next record's code, so a change to an encoder needs
    // the same change here.
    switch (p[0]) {
    case 1: return 10 + 8 * I32(p + 2) + 4 * I32(p + 6);
    case 2: return 6 + 8 * I32(p + 2);
    case 3: return 13 + 8 * I32(p + 9);
    case 4: return 18;
    case 5: return 6 + 8 * I32(p + 2);
    case 6: return 27;
    case 7: return 27 + I32(p + 23);
    case 8: return 22 + I32(p + 18);
    case 9: return 43 + I32(p + 26);
    case 10: return 4;
    case 12: return 10;
    case 13: return 2;
    case 14: return 20;
    case 15: case 16: case 17: return 6;
    case 18: return 11;
    case 19: return 35;
    case 20: return 19;
    case 21: return 26;
    case 22: case 24: return 34;
    case 23: return 36;
    case 25: return 29;
    case 26: return 53;
    case 27: return 55;
    case 28: return 14;
    case 29: return 6 + 12 * I32(p + 2);
    case 50: case 52: case 55: return 10;
    case 51: return 2;
    case 53: return 88;
    case 54: return 58;
    case 56: return 11;
    case 57: return 26;
    }
    // An unknown code counts as a bare header, which at least keeps the replay loop moving
    // forward.
    return 2;
}

// The negative height asks GDI for a character height rather than a cell height. Weights 1 to 9
// become 100 to 900, so 4 is 400, the normal weight; any other value becomes 0, which leaves the
// choice to GDI. esc is in tenths of a degree, 900 being a quarter turn. The caller owns the font
// returned.
HFONT GLIB_CreateFont(int ch, int cw, int weight, int esc, int face)
{
    if (face < 0 || face > 3)
        face = 0;
    int w = (weight >= 1 && weight <= 9) ? 100 * weight : 0;
    return CreateFontA(-ch, cw, esc, esc, w, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, GLIB_FaceNames[face]);
}

namespace {
// One table shared by all text drawing of the replay. Its contents hold only until the next call
// of Advances, so the pointer is to be used at once and not kept.
int g_advances[kMaxTextBytes];

// Gives every byte of the text the same advance, which holds the text to a fixed cell grid
// whatever widths the font has. With weight 0 it returns null, and ExtTextOutA then uses the
// font's own widths.
const int* Advances(int weight, int cellWidth, int len)
{
    if (weight == 0)
        return nullptr;
    for (int k = 0; k < len && k < kMaxTextBytes; ++k)
        g_advances[k] = cellWidth;
    return g_advances;
}

// Keeps the first error only: the line is stored if it is still 0, and later failures leave both
// values alone. The error code is fetched before anything else so that no other call can replace
// it.
void NoteError(int line)
{
    int expected = 0;
    unsigned code = GetLastError();
    if (GLIB_ReplayErrorLine.compare_exchange_strong(expected, line))
        GLIB_ReplayErrorCode = code;
}

// Draws the text into a temporary bitmap and then XORs that bitmap onto the DC. Black leaves the
// destination unchanged under XOR and a new DIB section is all zero, so only text pixels, and the
// background cells if opaque is set, alter the picture. Drawing the same text twice at one place
// restores what was there.
void XorText(HDC dc, const unsigned char* p)
{
    int x = I32(p + 2), y = I32(p + 6), ch = I32(p + 10), cw = I32(p + 14), weight = I32(p + 18);
    int esc = I32(p + 22), len = I32(p + 26);
    COLORREF tc = (COLORREF)I32(p + 30), bc = (COLORREF)I32(p + 34);
    short face = I16(p + 38), opaque = I16(p + 40);
    const char* text = (const char*)p + 43;
    if (cw == 0 || ch == 0 || !dc)
        return;
    int bw = cw * len, bh = ch, ox = 0, oy = 0;
    // Rotated text may run in any direction from its origin, so the bitmap becomes a square with
    // the origin at its centre. With ch 16, cw 8 and 10 bytes, the flat bitmap is 80 by 16, while
    // the rotated one is 2 * (16 + 80) = 192 on each side with the origin at 96, 96.
    if (esc != 0) {
        bw = bh = 2 * (ch + cw * len);
        ox = oy = bw / 2;
    }
    // Empty text and negative sizes end here, as do bitmaps over 5000 pixels on a side; nothing is
    // drawn and no error is noted.
    if (bw > 5000 || bh > 5000 || bw <= 0 || bh <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) { NoteError(__LINE__); return; }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bw;
    // A negative height makes row 0 the top row.
    bi.bmiHeader.biHeight = -bh;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bmp) { NoteError(__LINE__); DeleteDC(mem); return; }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    SetMapMode(mem, MM_TEXT);
    SetBkMode(mem, opaque ? OPAQUE : TRANSPARENT);
    HFONT font = GLIB_CreateFont(ch, cw, weight, esc, face);
    if (!font) { NoteError(__LINE__); }
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, tc);
    SetBkColor(mem, bc);
    RECT rc = {0, 0, bw, bh};
    if (esc == 0)
        ExtTextOutA(mem, 0, 0, ETO_CLIPPED, &rc, text, len, Advances(weight, cw, len));
    else
        ExtTextOutA(mem, ox, oy, 0, NULL, text, len, Advances(weight, cw, len));
    // Subtracting ox and oy puts the bitmap's origin point, not its corner, at x, y.
    if (!BitBlt(dc, x - ox, y - oy, bw, bh, mem, 0, 0, SRCINVERT))
        NoteError(__LINE__);
    // The old objects go back first because GDI does not delete a bitmap that is still selected.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// Applies m after the transform already in force, and saves that one for EndXform. Advanced mode
// must come first, since world transforms can be set only there. The caller's slot holds one
// state, so a second begin on the same slot before its end would overwrite it.
void BeginXform(HDC dc, XFORM& saved, int& savedMode, const XFORM& m)
{
    savedMode = SetGraphicsMode(dc, GM_ADVANCED);
    GetWorldTransform(dc, &saved);
    XFORM combined;
    CombineTransform(&combined, &saved, &m);
    SetWorldTransform(dc, &combined);
}

// The transform is restored before the mode: GDI refuses to return to compatible mode while the
// world transform is not the identity. A saved mode of 0 means the earlier SetGraphicsMode failed,
// so compatible mode is used.
void EndXform(HDC dc, const XFORM& saved, int savedMode)
{
    SetWorldTransform(dc, &saved);
    SetGraphicsMode(dc, savedMode ? savedMode : GM_COMPATIBLE);
}

// Rotation by a radians that leaves the point x, y in place; positive angles turn
// counter-clockwise on a screen whose rows grow downwards. With a quarter turn about 10, 10 the
// point 20, 10 goes to 10, 0: eDx is 0 and eDy is 20, so x becomes 10 and y becomes -20 + 20.
XFORM RotationAbout(double x, double y, double a)
{
    double c = cos(a), s = sin(a);
    XFORM m;
    m.eM11 = (FLOAT)c;
    m.eM12 = (FLOAT)-s;
    m.eM21 = (FLOAT)s;
    m.eM22 = (FLOAT)c;
    m.eDx = (FLOAT)(x - x * c - y * s);
    m.eDy = (FLOAT)(y + x * s - y * c);
    return m;
}

// Shears first, moving each row sideways by tan(s) times its distance from the anchor, then
// rotates by a. With a = 0 and tan(s) = 1, a point 10 rows below the anchor moves 10 to the right.
// The offsets are solved so that x, y itself stays put.
XFORM SlantBox(double x, double y, double a, double s)
{
    double c = cos(a), sn = sin(a), t = tan(s);
    XFORM m;
    m.eM11 = (FLOAT)c;
    m.eM12 = (FLOAT)-sn;
    m.eM21 = (FLOAT)(sn + t * c);
    m.eM22 = (FLOAT)(c - t * sn);
    m.eDx = (FLOAT)(x - x * m.eM11 - y * m.eM21);
    m.eDy = (FLOAT)(y - x * m.eM12 - y * m.eM22);
    return m;
}

// The cast cuts towards zero, so the half must carry the sign of v: 2.5 gives 3 and -2.5 gives -3.
int RoundHalf(double v) { return (int)(v < 0 ? v - 0.5 : v + 0.5); }

// Draws one dash from angle a0 down to a1, so a0 must not be below a1. The end points come ready
// rounded from StyledArc, which keeps neighbouring dashes on the same pixels. width and height
// serve only to skip pieces off the device.
void ArcStretch(HDC dc, int cx, int cy, int r, int x0, int y0, int x1, int y1, double a0, double a1,
              int width, int height)
{
    // A short stretch is a line; a whole circle has a zero chord but is not short.
    if (abs(x1 - x0) <= 2 && abs(y1 - y0) <= 2 && a0 - a1 < M_PI) {
        MoveToEx(dc, x0, y0, NULL);
        LineTo(dc, x1, y1);
        return;
    }
    if (r < 10000) {
        // Arc runs counter-clockwise on the screen from its start point; the pattern walks
        // downwards in angle (y up), which is clockwise on the screen: draw from the end.
        Arc(dc, cx - r, cy - r, cx + r + 1, cy + r + 1, x1, y1, x0, y0);
        return;
    }
    // From radius 10000 up the arc is drawn as chords of about 8 pixels. At that radius a chord
    // strays less than a thousandth of a pixel from the curve.
    double step = 8.0 / r;
    double a = a0;
    int px = x0, py = y0;
    while (a > a1) {
        double na = a - step;
        // The last step is shortened so that the stretch ends exactly at a1 and the loop stops.
        if (na < a1)
            na = a1;
        int nx = RoundHalf(cx + r * cos(na)), ny = RoundHalf(cy - r * sin(na));
        bool in0 = px >= 0 && px <= width && py >= 0 && py <= height;
        bool in1 = nx >= 0 && nx <= width && ny >= 0 && ny <= height;
        // A huge circle is mostly off the device; chords with both ends outside are not sent to
        // GDI, though the walk still goes over them.
        if (in0 || in1) {
            MoveToEx(dc, px, py, NULL);
            LineTo(dc, nx, ny);
        }
        px = nx;
        py = ny;
        a = na;
    }
}

void StyledArc(HDC dc, const unsigned char* p, GLIB_DEVICE* d)
{
    short style = I16(p + 2);
    int width = I32(p + 4), cx = I32(p + 8), cy = I32(p + 12), r = I32(p + 16);
    int xs = I32(p + 20), ys = I32(p + 24), xe = I32(p + 28), ye = I32(p + 32);
    if (style == -2 || r <= 0)
        return;
    int lengths[12];
    int n = GLIB_LineStylePattern(style, lengths, width);
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += lengths[k];
    bool full = xs == xe && ys == ye;
    // Without a usable pattern the arc is solid. The single huge length covers it in one dash; an
    // all-zero pattern left as it is would never advance the loop below.
    if (n == 0 || sum == 0) {
        if (full && r < 10000) {
            Arc(dc, cx - r, cy - r, cx + r + 1, cy + r + 1, xs, ys, xe, ye);
            return;
        }
        n = 1;
        lengths[0] = 0x7FFFFFFF;
    }
    double s, e;
    if (full) {
        s = M_PI;
        e = -M_PI;
    } else {
        // Device rows grow downwards: angles are taken with y up.
        s = atan2((double)(cy - ys), (double)(xs - cx));
        e = atan2((double)(cy - ye), (double)(xe - cx));
        // Keeps the start angle above the end angle, as the walk goes downwards. A start at 0 and
        // an end at 1.571 give s = 6.283, a sweep of 4.712, which is three quarters of the circle.
        if (e > s)
            s += 2 * M_PI;
    }
    double arcLength = (s - e) * r;
    double total = 0;
    int px = RoundHalf(cx + r * cos(s)), py = RoundHalf(cy - r * sin(s));
    double pa = s;
    for (int k = 0;; k = (k + 1) % n) {
        total += lengths[k];
        bool dash = (k % 2) == 0;
        if (total >= arcLength) {
            if (dash) {
                // The last dash ends on the point given in the record instead of one computed from
                // the angle, so it meets whatever the caller joins to it there.
                int ex = full ? px : xe, ey = full ? py : ye;
                if (full) { ex = RoundHalf(cx + r * cos(e)); ey = RoundHalf(cy - r * sin(e)); }
                ArcStretch(dc, cx, cy, r, px, py, ex, ey, pa, e, d->width, d->height);
            }
            break;
        }
        // The angle is taken from the total length each time, not from the rounded pixel, so
        // rounding errors do not add up along the arc.
        double a = s - total / r;
        int x = RoundHalf(cx + r * cos(a)), y = RoundHalf(cy - r * sin(a));
        if (dash)
            ArcStretch(dc, cx, cy, r, px, py, x, y, pa, a, d->width, d->height);
        px = x;
        py = y;
        pa = a;
    }
}

// A run of pixels (x, y, colour records of 12 bytes) as SetPixelV sets them one by one. On a
// 32-bit DIB section in plain device coordinates (no transform, mapping or origin) whose clip is
// a few rectangles, the plain RGB colours are stored straight into its bits: a call per pixel
// costs far more than the pixel.
void SetPixelRun(HDC dc, const unsigned char* e, int n)
{
    auto oneByOne = [&]() {
        for (int k = 0; k < n; ++k)
            SetPixelV(dc, I32(e + 12 * k), I32(e + 12 * k + 4), (COLORREF)I32(e + 12 * k + 8));
    };
    DIBSECTION ds;
    HGDIOBJ bmp = GetCurrentObject(dc, OBJ_BITMAP);
    // GetObjectA fills a whole DIBSECTION only for a DIB section, so a different return size marks
    // another kind of bitmap. Runs below 16 pixels do not go through the set-up either. Each
    // condition that fails falls back to GDI, with the same pixels drawn more slowly.
    if (n < 16 || !bmp || GetObjectA(bmp, sizeof ds, &ds) != (int)sizeof ds || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB || GetMapMode(dc) != MM_TEXT ||
        GetGraphicsMode(dc) != GM_COMPATIBLE || GetROP2(dc) != R2_COPYPEN)
        return oneByOne();
    POINT vo = {0, 0}, wo = {0, 0};
    GetViewportOrgEx(dc, &vo);
    GetWindowOrgEx(dc, &wo);
    if (vo.x != 0 || vo.y != 0 || wo.x != 0 || wo.y != 0)
        return oneByOne();
    const int W = ds.dsBm.bmWidth, H = ds.dsBm.bmHeight;
    RECT rects[8];
    int count = 0;
    // This region is only a container for the queries to fill. rects[0] serves as scratch for the
    // box and is overwritten later, as count is still 0.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // (A meta region would clip too: that case is left to GDI.)
    int has = clip ? (GetMetaRgn(dc, clip) != 0 && GetRgnBox(clip, &rects[0]) != NULLREGION ? -1 : GetClipRgn(dc, clip)) : -1;
    // Below zero means a failed query or a meta region that is not empty; 0 means no clip region,
    // and 1 means clip now holds a copy of it.
    if (has < 0) {
        if (clip)
            DeleteObject(clip);
        return oneByOne();
    }
    if (has == 0) {
        rects[count++] = {0, 0, W, H};
    } else {
        DWORD bytes = GetRegionData(clip, 0, NULL);
        unsigned char data[sizeof(RGNDATAHEADER) + sizeof rects];
        // The buffer has room for 8 rectangles. A clip region made of more does not fit and is
        // left to GDI.
        if (bytes == 0 || bytes > sizeof data || GetRegionData(clip, bytes, (RGNDATA*)data) == 0) {
            DeleteObject(clip);
            return oneByOne();
        }
        const RGNDATA* r = (const RGNDATA*)data;
        const RECT* list = (const RECT*)r->Buffer;
        for (DWORD k = 0; k < r->rdh.nCount && count < 8; ++k) {
            RECT c = list[k];
            // Cutting the rectangles to the bitmap is what keeps the direct writes inside its
            // memory: a pixel is stored only if it lies in one of them. If none is left, plain
            // pixels are all dropped.
            c.left = c.left < 0 ? 0 : c.left;
            c.top = c.top < 0 ? 0 : c.top;
            c.right = c.right > W ? W : c.right;
            c.bottom = c.bottom > H ? H : c.bottom;
            if (c.left < c.right && c.top < c.bottom)
                rects[count++] = c;
        }
    }
    DeleteObject(clip);
    // GDI may still hold batched drawing for this bitmap; it has to land before the bits are
    // touched, or it would cover the new pixels.
    GdiFlush();
    unsigned char* bits = (unsigned char*)ds.dsBm.bmBits;
    const long stride = ds.dsBm.bmWidthBytes;
    // Whether the first row in memory is the top one: the header's sign is not reported alike
    // everywhere, so the first word is marked and read back through GDI.
    uint32_t* first = (uint32_t*)bits;
    const uint32_t saved = *first;
    *first = saved ^ 0x00FFFFFF;
    const COLORREF seen = GetPixel(dc, 0, 0);
    *first = saved;
    const uint32_t m = saved ^ 0x00FFFFFF;
    const bool topDown = H == 1 || seen == RGB(m >> 16 & 0xFF, m >> 8 & 0xFF, m & 0xFF);
    for (int k = 0; k < n; ++k) {
        const unsigned char* q = e + 12 * k;
        const int x = I32(q), y = I32(q + 4);
        const unsigned c = (unsigned)I32(q + 8);
        if (c >> 24) {
            // A palette or DIB index: GDI resolves it.
            SetPixelV(dc, x, y, (COLORREF)c);
            // Flushed at once so that this pixel cannot land after a later direct write to the
            // same place; in a run the last record for a position wins.
            GdiFlush();
            continue;
        }
        int j = 0;
        while (j < count && !(x >= rects[j].left && x < rects[j].right && y >= rects[j].top && y < rects[j].bottom))
            ++j;
        if (j == count)
            continue;
        uint32_t* row = (uint32_t*)(bits + stride * (topDown ? y : H - 1 - y));
        // COLORREF has red in the low byte, while the bitmap word has blue there, so the two are
        // exchanged: 0x000000FF, pure red, is stored as 0x00FF0000.
        row[x] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
}
}  // namespace

// Runs the records of one buffer in the order they were queued and then marks it empty. State set
// by one record, such as a font, clip or transform, stays in the DCs for the records after it, so
// the order matters.
void GLIB_ReplayCommands(GLIB_DRAW_QUEUE* q, GLIB_CMD_BUFFER* buffer)
{
    const unsigned char* base = buffer->data;
    int used = buffer->used;
    int off = 0;
    while (off < used) {
        const unsigned char* p = base + off;
        int code = p[0], target = p[1];
        int size = GLIB_CommandSize(p);
        GLIB_DEVICE* d = GLIB_CurrentDevice;
        // Calls that need a single DC take the window for target 0 and the drawing DC for any
        // other value. Only the font, colour, background mode and brush records use the array
        // both, where target 2 reaches the two DCs.
        int t = target ? 1 : 0;
        HDC dc = t ? d->drawDc : d->windowDc;
        GpGraphics* g = (GpGraphics*)(t ? d->drawGraphics : d->windowGraphics);
        HDC both[2] = {(target == 0 || target == 2) ? d->windowDc : NULL,
                       (target == 1 || target == 2) ? d->drawDc : NULL};
        switch (code) {
        case 1: {
            int n = I32(p + 2), m = I32(p + 6);
            PolyPolyline(dc, (const POINT*)(p + 10), (const DWORD*)(p + 10 + 8 * n), m);
            break;
        }
        case 2: Polyline(dc, (const POINT*)(p + 6), I32(p + 2)); break;
        case 3: {
            int mode = I16(p + 2), opacity = p[4];
            COLORREF c = (COLORREF)I32(p + 5);
            int n = I32(p + 9);
            // An outline mode or full opacity uses GDI with the pen and brush now selected, and
            // the colour in the record is ignored. Only a translucent fill without outline takes
            // the GDI+ way and the recorded colour.
            if (mode != 0 || opacity == 255)
                Polygon(dc, (const POINT*)(p + 13), n);
            else
                GLIB_GdipFillPolygon(t, n, (const POINT*)(p + 13), mode, opacity, c);
            break;
        }
        case 4:
            MoveToEx(dc, I32(p + 2), I32(p + 6), NULL);
            LineTo(dc, I32(p + 10), I32(p + 14));
            break;
        case 5: PolyBezier(dc, (const POINT*)(p + 6), I32(p + 2)); break;
        case 6: {
            int l = I32(p + 2), tp = I32(p + 6), r = I32(p + 10), b = I32(p + 14), mode = I32(p + 18);
            int opacity = p[22];
            if (mode != 0) {
                Rectangle(dc, l, tp, r, b);
            } else if (opacity == 255) {
                RECT rc = {l, tp, r, b};
                FillRect(dc, &rc, (HBRUSH)GetCurrentObject(dc, OBJ_BRUSH));
            } else {
                GLIB_GdipFillRect(t, l, tp, r, b, mode, opacity, (COLORREF)I32(p + 23));
            }
            break;
        }
        case 7: {
            int x = I32(p + 2), y = I32(p + 6), ch = I32(p + 10), cw = I32(p + 14), weight = I32(p + 18);
            int box = p[22], len = I32(p + 23);
            const char* text = (const char*)p + 27;
            if (box) {
                // The background rectangle is computed from the cell grid, not from the font: 10
                // bytes with cw 8 fill 80 pixels.
                RECT rc = {x, y, x + cw * len, y + ch};
                ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rc, text, len, Advances(weight, cw, len));
            } else {
                ExtTextOutA(dc, x, y, 0, NULL, text, len, Advances(weight, cw, len));
            }
            break;
        }
        case 8: {
            int x = I32(p + 2), y = I32(p + 6), cw = I32(p + 10), weight = I32(p + 14), len = I32(p + 18);
            // The text becomes a path and FillPath paints it with the selected brush, so the text
            // colour has no effect here.
            BeginPath(dc);
            ExtTextOutA(dc, x, y, 0, NULL, (const char*)p + 22, len, Advances(weight, cw, len));
            EndPath(dc);
            FillPath(dc);
            break;
        }
        case 9: {
            int opacity = p[42];
            if (opacity == 255)
                XorText(dc, p);
            else
                GLIB_GdipText(t, I32(p + 2), I32(p + 6), I32(p + 26), (const char*)p + 43,
                              (COLORREF)I32(p + 30), opacity);
            break;
        }
        case 10: SetROP2(dc, I16(p + 2)); break;
        case 12: {
            HRGN rgn = (HRGN)PTR(p + 2);
            // The GDI+ graphics object keeps a clip apart from that of the DC, so both are set.
            // The status is written only on failure, which leaves an earlier error visible.
            if (g) {
                Status st = GdipSetClipHrgn(g, rgn, CombineModeReplace);
                if (st != Ok) (t ? d->drawGraphicsStatus : d->windowGraphicsStatus) = st;
            }
            SelectClipRgn(dc, rgn);
            break;
        }
        case 13: GLIB_GdipResetClip(t, d); break;
        case 14: {
            HFONT font = GLIB_CreateFont(I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), I16(p + 18));
            HGDIOBJ old[2] = {NULL, NULL};
            for (int k = 0; k < 2; ++k)
                if (both[k])
                    old[k] = SelectObject(both[k], font);
            // The fonts just replaced are released here. If both DCs held the same font it is
            // deleted once, and the stock system font, which a new DC starts with, is left alone.
            for (int k = 0; k < 2; ++k)
                if (old[k] && (k == 0 || old[k] != old[0]) && old[k] != GetStockObject(SYSTEM_FONT))
                    DeleteObject(old[k]);
            break;
        }
        case 15: for (HDC h : both) if (h) SetTextColor(h, (COLORREF)I32(p + 2)); break;
        case 16: for (HDC h : both) if (h) SetBkColor(h, (COLORREF)I32(p + 2)); break;
        case 17: for (HDC h : both) if (h) SetBkMode(h, I32(p + 2)); break;
        case 18: {
            int del = p[2], index = I32(p + 3);
            HBRUSH brush = (index >= 0 && index < 16) ? GLIB_PaletteBrush[index]
                                                      : CreateSolidBrush((COLORREF)I32(p + 7));
            HGDIOBJ old[2] = {NULL, NULL};
            for (int k = 0; k < 2; ++k)
                if (both[k])
                    old[k] = SelectObject(both[k], brush);
            // Deletion waits until the new brush is in place, and a brush shared by both DCs is
            // deleted only once.
            if (del)
                for (int k = 0; k < 2; ++k)
                    if (old[k] && (k == 0 || old[k] != old[0]))
                        DeleteObject(old[k]);
            break;
        }
        case 19:
            // Codes 19 and 20 save into separate slots, so a rotation can lie inside a slant box
            // and the reverse, but neither can lie inside another of its own kind.
            if (p[2])
                BeginXform(dc, q->savedXform19, q->savedMode19,
                           SlantBox(I32(p + 3), I32(p + 7), F64(p + 19), F64(p + 27)));
            else
                EndXform(dc, q->savedXform19, q->savedMode19);
            break;
        case 20:
            if (p[2])
                BeginXform(dc, q->savedXform20, q->savedMode20, RotationAbout(I32(p + 3), I32(p + 7), F64(p + 11)));
            else
                EndXform(dc, q->savedXform20, q->savedMode20);
            break;
        case 21:
            // The source is the drawing DC whatever the target; target 0 therefore brings the
            // finished picture to the window.
            BitBlt(dc, I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), d->drawDc, I32(p + 18), I32(p + 22), SRCCOPY);
            break;
        case 22:
            Pie(dc, I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), I32(p + 18), I32(p + 22), I32(p + 26), I32(p + 30));
            break;
        case 23: StyledArc(dc, p, d); break;
        case 24:
            Arc(dc, I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), I32(p + 18), I32(p + 22), I32(p + 26), I32(p + 30));
            break;
        case 25:
            GLIB_GdipEllipse(t, I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), I32(p + 18), I16(p + 22), p[24],
                             (COLORREF)I32(p + 25));
            break;
        case 26: {
            RECT box = {I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14)};
            GLIB_GdipPie(t, box, F64(p + 18), F64(p + 26), I32(p + 34), I16(p + 38), I32(p + 40), p[44],
                         (COLORREF)I32(p + 45), (COLORREF)I32(p + 49));
            break;
        }
        case 27: {
            RECT box = {I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14)};
            GLIB_GdipArcBand(t, box, F64(p + 18), F64(p + 26), I32(p + 34), I16(p + 38), I32(p + 40), I16(p + 44),
                             p[46], (COLORREF)I32(p + 47), (COLORREF)I32(p + 51));
            break;
        }
        case 28: SetPixelV(dc, I32(p + 2), I32(p + 6), (COLORREF)I32(p + 10)); break;
        case 29: SetPixelRun(dc, p + 6, I32(p + 2)); break;
        case 50: q->saved[t].push_back(SelectObject(dc, (HGDIOBJ)PTR(p + 2))); break;
        case 51:
            // A pop on an empty stack does nothing, so the DC keeps its current object.
            if (!q->saved[t].empty()) {
                SelectObject(dc, q->saved[t].back());
                q->saved[t].pop_back();
            }
            break;
        case 52: DeleteObject((HGDIOBJ)PTR(p + 2)); break;
        // The handles and pointers in this record are used now, not when it was queued, so what
        // they refer to must last until this point.
        case 53:  // raster image: the raster engine draws it on the record's own DC
            GLIB_DrawDibCommand((HDC)PTR(p + 2), I32(p + 10), I32(p + 14), I32(p + 18), I32(p + 22), I32(p + 26),
                                I32(p + 30), I32(p + 34), I32(p + 38), (HBITMAP)PTR(p + 42), PTR(p + 50),
                                (const GLIB_DIB*)PTR(p + 58), (DWORD)I32(p + 70), p[74], I32(p + 75), I32(p + 79),
                                p[83], I32(p + 84));
            break;
        case 54: {
            HDC h = (HDC)PTR(p + 2);
            XFORM m;
            m.eM11 = (FLOAT)F64(p + 10); m.eM12 = (FLOAT)F64(p + 18);
            m.eM21 = (FLOAT)F64(p + 26); m.eM22 = (FLOAT)F64(p + 34);
            m.eDx = (FLOAT)F64(p + 42); m.eDy = (FLOAT)F64(p + 50);
            q->savedGraphicsMode = SetGraphicsMode(h, GM_ADVANCED);
            GetWorldTransform(h, &q->savedXform);
            XFORM c;
            // The operands are the other way round from BeginXform: the record's matrix acts first
            // and the transform already on the DC after it.
            CombineTransform(&c, &m, &q->savedXform);
            SetWorldTransform(h, &c);
            q->savedBkMode = SetBkMode(h, OPAQUE);
            break;
        }
        case 55: {
            HDC h = (HDC)PTR(p + 2);
            SetBkMode(h, q->savedBkMode ? q->savedBkMode : TRANSPARENT);
            // Undoes code 54 from its single saved state, so these pairs cannot nest. The
            // transform goes back while the DC is still in advanced mode.
            SetWorldTransform(h, &q->savedXform);
            SetGraphicsMode(h, q->savedGraphicsMode ? q->savedGraphicsMode : GM_COMPATIBLE);
            break;
        }
        case 56: {
            HGDIOBJ old = SelectObject(dc, (HGDIOBJ)PTR(p + 2));
            // A pen still selected in the drawing DC is deleted by that DC's own command.
            if (p[10] && old && !(t == 0 && d->drawDc && GetCurrentObject(d->drawDc, OBJ_PEN) == old))
                DeleteObject(old);
            break;
        }
        case 57: {  // an image of its own, freed once drawn
            BITMAPINFO* info = (BITMAPINFO*)PTR(p + 18);
            const BITMAPINFOHEADER& h = info->bmiHeader;
            // The pixels are taken from right after the header, biSize bytes in, which leaves no
            // place for a colour table. A negative biHeight marks rows stored from the top; the
            // source height must be positive, so -200 is passed as 200.
            StretchDIBits(dc, I32(p + 2), I32(p + 6), I32(p + 10), I32(p + 14), 0, 0, h.biWidth,
                          h.biHeight < 0 ? -h.biHeight : h.biHeight, (const unsigned char*)info + h.biSize, info,
                          DIB_RGB_COLORS, SRCCOPY);
            free(info);
            break;
        }
        default: break;
        }
        off += size;
    }
    // Batched GDI calls are completed before the buffer is given up.
    GdiFlush();
    buffer->count = 0;
    // This store comes last because a used count of 0 is what tells others that the buffer is
    // empty; set any earlier, the records could be overwritten while still being read.
    buffer->used.store(0);
}
