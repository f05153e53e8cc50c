/*
 * Draws stored bitmaps on windows, back buffers and printers. GLIB_DrawImage turns a placement
 * into a source and a target rectangle for each view, GLIB_DevDrawDib makes the needed rows
 * available, and GLIB_PrepareDibDraw usually scales them into a new section and queues command 53.
 * On replay GLIB_DrawDibCommand blits the result, in tiles when it is large or a plain blit fails,
 * and frees the section. Queued commands hold bare pointers to the rows, so the queue is flushed
 * before the rows are released. Source rows count from the bottom, device rows from the top.
 */
#include "glib/glib_raster.h"
#include "sys/sys_gui_thread.h"
#include "glib/device_slots.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_internal.h"
#include "glib/glib_print.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include "seams/seams_print.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Reason for the latest 0 from GLIB_PrepareDibDraw. Callers read it to decide whether smaller
// pieces are worth trying, which is so only after a lack of memory.
int GLIB_RasterLastFailure = GLIB_RASTER_OK;
// Keeps the memory warning to one box, however many images fail after it.
bool GLIB_RasterWarned = false;
int GLIB_RasterLastTileSide = 0;

namespace {

// Transparent colour of the raster drawing (white at the start of every preparation).
COLORREF g_transparent = 0xFFFFFF;

// The stored height can be negative, which marks a top-down bitmap, so the count takes the
// absolute value.
long Rows(const GLIB_DIB* dib) { return std::abs(dib->bmiHeader.biHeight); }
long Stride(const GLIB_DIB* dib) { return GLIB_DibStride(dib->bmiHeader.biWidth, dib->bmiHeader.biBitCount); }
// The 40 bytes are the BITMAPINFOHEADER, and the colour table follows it directly.
int DescriptorLength(const GLIB_DIB* dib) { return 40 + GLIB_DibColorTableSize(dib); }

// A file view may begin only at a multiple of this size. Mapping and unmapping must use the same
// value, so both take it from here.
DWORD Granularity()
{
    static DWORD g = 0;
    if (!g) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        g = info.dwAllocationGranularity ? info.dwAllocationGranularity : 65536;
    }
    return g;
}

// A DIB section of w x h at the given depth with the given colour table; none without memory.
HBITMAP NewSection(int bits, int w, int h, const RGBQUAD* table, GLIB_DIB** out, void** outBits)
{
    // On success the caller owns both the bitmap and its header and has to free both. On failure
    // nothing is left behind and the outputs stay untouched.
    GLIB_DIB* dib = GLIB_CreateDibHeader(bits, w, h, table);
    if (!dib)
        return NULL;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(NULL, reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS, &p, NULL, 0);
    if (!bmp || !p) {
        if (bmp)
            DeleteObject(bmp);
        GlobalFree(dib);
        return NULL;
    }
    *out = dib;
    *outBits = p;
    return bmp;
}

// Column and row maps of a conversion: x_i = sx + trunc(i * sw / W), x_W = sx + sw.
std::vector<int> Map(int s, int sw, int w)
{
    // The extra last entry closes the range of the last pixel. With s = 10, sw = 5 and w = 3 the
    // map is 10, 11, 13, 15, so output pixel 1 stands for source pixels 11 and 12.
    std::vector<int> m(w + 1);
    for (int i = 0; i < w; ++i)
        m[i] = s + (int)((double)i * sw / w);
    m[w] = s + sw;
    return m;
}

// The whole-number ratio is raised by one when it falls more than a tenth short. For w = 30, sw =
// 95 stays at 3 because 30 * 3 * 1.1 = 99 covers it, while sw = 100 gives 4. When enlarging, the
// ratio 0 becomes 1, so a block holds at least one pixel.
int BlockSide(int sw, int w)
{
    int b = sw / w;
    if (w * b * 1.1 < sw)
        ++b;
    return b;
}

// A plain view of the caller's pixels that owns nothing. Row 0 is the first row in memory, which
// is the lowest one of a bottom-up bitmap.
struct Source {
    const unsigned char* p;
    long width, height, stride;
    const unsigned char* Row(long y) const { return p + (size_t)y * stride; }
};

Source SourceOf(const void* pixels, const GLIB_DIB* dib)
{
    return Source{static_cast<const unsigned char*>(pixels), dib->bmiHeader.biWidth, Rows(dib), Stride(dib)};
}

inline WORD Pixel16(const Source& s, long x, long y)
{
    // Put together from single bytes, low byte first. The conversions read it as four-bit fields:
    // alpha lowest, then red, green and blue.
    const unsigned char* r = s.Row(y) + 2 * x;
    return (WORD)(r[0] | r[1] << 8);
}

// The block of bw x bh source pixels from (x, y), cut at the image's edges.
struct Block {
    long x0, y0, x1, y1;
};
Block BlockAt(const Source& s, long x, long y, int bw, int bh)
{
    // The end is computed before the start is clamped, so a block that begins left of the image
    // loses its outer part instead of sliding inwards. A block wholly outside has its end before
    // its start, and the callers' loops do not run.
    Block b{x, y, std::min<long>(x + bw, s.width), std::min<long>(y + bh, s.height)};
    b.x0 = std::max<long>(0, b.x0);
    b.y0 = std::max<long>(0, b.y0);
    return b;
}

bool Valid(const void* pixels, const GLIB_DIB* dib, int w, int h)
{
    return pixels && dib && w > 0 && h > 0 && dib->bmiHeader.biWidth > 0;
}

// A scaled conversion of the source rectangle (sx, sy, sw, sh) into a new w x h section: the
// section and its rows, the source, the column and row maps, and the block of source pixels
// that one output pixel stands for.
struct Scaled {
    HBITMAP bmp = NULL;
    unsigned char* o = nullptr;
    long ostride = 0;
    Source s{};
    std::vector<int> xs, ys;
    int bw = 0, bh = 0;
    // False, with nothing made, for bad arguments or without memory.
    bool Begin(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h, int bitCount,
               const RGBQUAD* table, GLIB_DIB** out)
    {
        // Arguments are checked before the section is made. After success the caller owns the
        // bitmap and the header in *out; the structure has no destructor that would free them.
        if (!Valid(pixels, dib, w, h))
            return false;
        void* bits;
        bmp = NewSection(bitCount, w, h, table, out, &bits);
        if (!bmp)
            return false;
        s = SourceOf(pixels, dib);
        ostride = GLIB_DibStride(w, bitCount);
        o = static_cast<unsigned char*>(bits);
        xs = Map(sx, sw, w);
        ys = Map(sy, sh, h);
        bw = BlockSide(sw, w);
        bh = BlockSide(sh, h);
        return true;
    }
};

}  // namespace

// ---- mapping rows ----

void GLIB_MapRasterRows(const GLIB_RASTER_RECORD* r, long* firstRow, long rowCount, GLIB_DIB** descriptor,
                        int* result, void** pixels)
{
    *pixels = nullptr;
    *result = 0;
    // These kinds have their pixels in memory: the whole image is handed out and *firstRow stays
    // as it is. For the other kinds a file view starts at the wanted row and *firstRow becomes 0,
    // so callers must use the changed value.
    if (r->kind == 0 || r->kind == 1 || r->kind == 4) {
        *pixels = r->pixels;
        if (descriptor)
            *descriptor = r->dib;
        *result = r->pixels ? 1 : 0;
        return;
    }
    const long stride = Stride(r->dib);
    // With a stride of 3000, row 100, a pixel offset of 1078 and a granularity of 65536, the start
    // is 301078, the view begins at 262144, and the pixels lie 38934 bytes into it.
    const long long start = (long long)*firstRow * stride + r->pixelOffset;
    const DWORD granularity = Granularity();
    const long long base = start / granularity * granularity;
    const long long remainder = start - base;
    // Only the rows that exist after the start offset can be mapped.
    long long available = r->pixelBytes - (long long)*firstRow * stride;
    // A band that reaches past the stored pixels is cut, and a start beyond them leaves *result at
    // 0.
    long long wanted = std::min<long long>(available, (long long)rowCount * stride);
    if (wanted <= 0 || rowCount <= 0)
        return;
    const long rows = (long)std::min<long long>(rowCount, (wanted + stride - 1) / stride);
    GLIB_DIB* copy = (GLIB_DIB*)MEM_Alloc(r->dibLength > 40 ? (size_t)r->dibLength : (size_t)DescriptorLength(r->dib));
    memcpy(copy, r->dib, r->dibLength > 40 ? (size_t)r->dibLength : (size_t)DescriptorLength(r->dib));
    // The copied header describes just the band, so that later code can treat the mapped rows as a
    // complete small image. It passes to the caller, and GLIB_UnmapRasterRows frees it.
    copy->bmiHeader.biHeight = rows;
    copy->bmiHeader.biSizeImage = (DWORD)(stride * rows);
    const DWORD access = r->kind == 2 ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS;
    void* view = nullptr;
    for (;;) {
        // The 64-bit file offset is passed in two halves. On failure the user may retry as often
        // as wanted; giving up frees the header copy and leaves *result at 0.
        view = MapViewOfFile(r->mapping, access, (DWORD)(base >> 32), (DWORD)base, (SIZE_T)(wanted + remainder));
        if (view)
            break;
        char text[2048];
        snprintf(text, sizeof text, "%s\n", DIAG_FormatSystemError(GetLastError()));
        if (MSG_Box(APP_BoxOwner(), text, "エラー", MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            GlobalFree(copy);
            return;
        }
    }
    *pixels = static_cast<char*>(view) + remainder;
    *firstRow = 0;
    *result = 1;
    if (descriptor)
        *descriptor = copy;
    else
        GlobalFree(copy);
}

void GLIB_UnmapRasterRows(const GLIB_RASTER_RECORD* r, GLIB_DIB* copy, void* pixels)
{
    if (r->kind != 2 && r->kind != 3)
        return;
    // The header is freed only when it is a copy; the raster's own header stays with the raster.
    if (copy && copy != r->dib)
        GlobalFree(copy);
    if (pixels) {
        // The view begins at the allocation granularity below the pixel pointer.
        UINT_PTR p = (UINT_PTR)pixels;
        // Unmapping needs the exact start of the view. That start is a multiple of the granularity
        // and the pixels begin less than one granularity above it, so rounding the pointer down
        // finds it again.
        UnmapViewOfFile((void*)(p - p % Granularity()));
    }
}

// ---- conversions ----

HBITMAP GLIB_ReduceMonoDib(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out)
{
    // An output pixel becomes 0 as soon as one source pixel in its range is 0, so a thin line in
    // colour 0 survives the reduction. The bits start as ones and are cleared where needed.
    Scaled c;
    if (!c.Begin(pixels, dib, sx, sy, sw, sh, w, h, 1, dib ? dib->bmiColors : nullptr, out))
        return NULL;
    memset(c.o, 0xFF, (size_t)c.ostride * h);
    for (int j = 0; j < h; ++j) {
        // The range covers at least one row, because when enlarging two neighbouring map entries
        // can be equal. It is also cut at the image's edges.
        long y0 = std::max(0, c.ys[j]), y1 = std::min<long>(std::max(c.ys[j + 1], c.ys[j] + 1), c.s.height);
        for (int i = 0; i < w; ++i) {
            long x0 = std::max(0, c.xs[i]), x1 = std::min<long>(std::max(c.xs[i + 1], c.xs[i] + 1), c.s.width);
            bool zero = false;
            for (long y = y0; y < y1 && !zero; ++y) {
                const unsigned char* row = c.s.Row(y);
                // The leftmost pixel is the highest bit of a byte: x = 10 lies in byte 1 under the
                // mask 0x80 >> 2 = 0x20.
                for (long x = x0; x < x1; ++x)
                    if (!(row[x >> 3] & (0x80 >> (x & 7)))) {
                        zero = true;
                        break;
                    }
            }
            if (zero)
                c.o[(size_t)j * c.ostride + (i >> 3)] &= (unsigned char)~(0x80 >> (i & 7));
        }
    }
    return c.bmp;
}

HBITMAP GLIB_ResampleDib8(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                          GLIB_DIB** out)
{
    if (!Valid(pixels, dib, w, h))
        return NULL;
    // An image may store fewer than 256 colours. The local table is zero-filled, so the section
    // gets a complete table without reading past the stored one.
    RGBQUAD table[256] = {};
    memcpy(table, dib->bmiColors, std::min(1024, GLIB_DibColorTableSize(dib)));
    Scaled c;
    if (!c.Begin(pixels, dib, sx, sy, sw, sh, w, h, 8, table, out))
        return NULL;
    for (int j = 0; j < h; ++j) {
        unsigned char* row = c.o + (size_t)j * c.ostride;
        // When enlarging, neighbouring output rows can come from the same source row; the finished
        // row above is then copied instead of being sampled again.
        if (j > 0 && c.ys[j] == c.ys[j - 1]) {
            memcpy(row, row - c.ostride, c.ostride);
            continue;
        }
        long y = std::min<long>(std::max(0, c.ys[j]), c.s.height - 1);
        const unsigned char* src = c.s.Row(y);
        for (int i = 0; i < w; ++i)
            row[i] = src[std::min<long>(std::max(0, c.xs[i]), c.s.width - 1)];
    }
    return c.bmp;
}

HBITMAP GLIB_ConvertDib16To24(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                              GLIB_DIB** out)
{
    // Each output pixel is the average of its block on a white ground, so transparent pixels count
    // as white and a block without an opaque pixel becomes plain white.
    Scaled c;
    if (!c.Begin(pixels, dib, sx, sy, sw, sh, w, h, 24, nullptr, out))
        return NULL;
    const long area = (long)c.bw * c.bh;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            unsigned char* p = c.o + (size_t)j * c.ostride + 3 * i;
            Block b = BlockAt(c.s, c.xs[i], c.ys[j], c.bw, c.bh);
            long sum[3] = {0, 0, 0};  // blue, green, red
            long opaque = 0, clear = 0;
            for (long y = b.y0; y < b.y1; ++y)
                for (long x = b.x0; x < b.x1; ++x) {
                    WORD v = Pixel16(c.s, x, y);
                    int a = v & 15;
                    if (!a) {
                        ++clear;
                        continue;
                    }
                    int red = (v >> 4) & 15, green = (v >> 8) & 15, blue = (v >> 12) & 15;
                    // Blends a four-bit component with white according to alpha: a blue of 0 gives
                    // 255 - 15 * 15 = 30 at alpha 15 and 240 at alpha 1, while a blue of 15 stays
                    // 255.
                    sum[0] += 255 - (15 - blue) * a;
                    sum[1] += 255 - (15 - green) * a;
                    sum[2] += 255 - (15 - red) * a;
                    ++opaque;
                }
            if (!opaque || area <= 0) {
                p[0] = p[1] = p[2] = 255;
                continue;
            }
            // In a 2 x 2 block with one opaque value of 30 and three clear pixels the result is
            // (30 + 255 * 3) / 4 = 198.
            for (int c = 0; c < 3; ++c)
                p[c] = (unsigned char)std::min<long>(255, (sum[c] + 255 * clear) / area);
        }
    return c.bmp;
}

HBITMAP GLIB_PickDib16To32(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out)
{
    // Takes one pixel per block instead of an average, namely the one with the highest alpha;
    // among equals the first one found stays. A block that is clear throughout becomes white.
    Scaled c;
    if (!c.Begin(pixels, dib, sx, sy, sw, sh, w, h, 32, nullptr, out))
        return NULL;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Rows of 32-bit pixels need no padding, so the position follows from w alone, without
            // the stride.
            unsigned char* p = c.o + ((size_t)j * w + i) * 4;
            Block b = BlockAt(c.s, c.xs[i], c.ys[j], c.bw, c.bh);
            int best = 0;
            WORD pick = 0;
            for (long y = b.y0; y < b.y1; ++y)
                for (long x = b.x0; x < b.x1; ++x) {
                    WORD v = Pixel16(c.s, x, y);
                    if ((v & 15) > best) {
                        best = v & 15;
                        pick = v;
                    }
                }
            if (!best) {
                p[0] = p[1] = p[2] = p[3] = 255;
                continue;
            }
            int e = 15 / best;
            p[0] = (unsigned char)(((pick >> 12) & 15) * e * 16);
            p[1] = (unsigned char)(((pick >> 8) & 15) * e * 16);
            p[2] = (unsigned char)(((pick >> 4) & 15) * e * 16);
            p[3] = 255;
        }
    return c.bmp;
}

HBITMAP GLIB_ResampleDib24(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out)
{
    // White counts as background. The nearest pixel is taken, but if it is white the rest of its
    // block is searched for another colour, so thin lines do not vanish when the image shrinks.
    Scaled c;
    if (!c.Begin(pixels, dib, sx, sy, sw, sh, w, h, 24, nullptr, out))
        return NULL;
    auto white = [](const unsigned char* q) { return q[0] == 255 && q[1] == 255 && q[2] == 255; };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            unsigned char* p = c.o + (size_t)j * c.ostride + 3 * i;
            long x = std::min<long>(std::max(0, c.xs[i]), c.s.width - 1);
            long y = std::min<long>(std::max(0, c.ys[j]), c.s.height - 1);
            const unsigned char* q = c.s.Row(y) + 3 * x;
            if (white(q)) {
                // The first non-white pixel of the block, row by row from that pixel.
                Block b = BlockAt(c.s, x, y, c.bw, c.bh);
                const unsigned char* found = nullptr;
                for (long yy = b.y0; yy < b.y1 && !found; ++yy)
                    for (long xx = (yy == b.y0 ? x : b.x0); xx < b.x1; ++xx) {
                        const unsigned char* at = c.s.Row(yy) + 3 * xx;
                        if (!white(at)) {
                            found = at;
                            break;
                        }
                    }
                q = found;
            }
            // No pixel found means that the whole block is white. The fill is explicit so the
            // result does not depend on what the new section contains.
            if (q)
                memcpy(p, q, 3);
            else
                p[0] = p[1] = p[2] = 255;
        }
    return c.bmp;
}

// ---- queueing ----

void GLIB_EncDrawDib(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                     const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int stretchMode, int flags,
                     int opacity, int printing)
{
    // One fixed record of 88 bytes. The replay reads the same offsets, so a field can be moved
    // only in both places. Bytes left unwritten stay 0.
    unsigned char* p = GLIB_QueueAppend(88);
    memset(p, 0, 88);
    p[0] = 53;
    // Fields lie at unaligned offsets such as 10 and 75, so they are copied bytewise instead of
    // through typed pointers.
    auto put = [&](int at, const void* v, int n) { memcpy(p + at, v, n); };
    put(2, &dc, 8);
    int ints[8] = {dx, dy, dw, dh, sx, sy, sw, sh};
    put(10, ints, 32);
    put(42, &prepared, 8);
    put(50, &pixels, 8);
    put(58, &dib, 8);
    put(70, &rop, 4);
    p[74] = (unsigned char)transformFlag;
    put(75, &stretchMode, 4);
    put(79, &flags, 4);
    p[83] = (unsigned char)opacity;
    put(84, &printing, 4);
    // Images appear at once when the drawing thread is idle.
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    if (q && q->back->used.load() == 0 && q->front->used != 0)
        GLIB_QueueSwapBuffers(q);
}

// Returns 1 when the draw was queued and also when an empty rectangle leaves nothing to do. A 0
// comes with its reason in GLIB_RasterLastFailure, and then nothing has been queued.
int GLIB_PrepareDibDraw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                        const GLIB_DIB* dib, DWORD rop, int transformFlag)
{
    GLIB_RasterLastFailure = GLIB_RASTER_OK;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return 1;
    if (GLIB_CurrentDevice->printer && GLIB_PrintCancelled()) {
        GLIB_RasterLastFailure = GLIB_RASTER_CANCELLED;
        return 0;
    }
    g_transparent = 0xFFFFFF;
    const int bits = dib->bmiHeader.biBitCount;
    const bool copy = rop == SRCCOPY;
    HBITMAP prepared = NULL;
    GLIB_DIB* converted = nullptr;
    int mode = COLORONCOLOR;
    bool convert = true;
    HBITMAP (*conversion)(const void*, const GLIB_DIB*, int, int, int, int, int, int, GLIB_DIB**) = nullptr;
    const RGBQUAD& c1 = dib->bmiColors[1];
    const bool oneWhite = c1.rgbRed == 255 && c1.rgbGreen == 255 && c1.rgbBlue == 255;
    switch (bits) {
    case 1:
        // A plain copy of a one-bit image is not converted; GDI stretches it at replay, and
        // BLACKONWHITE keeps black pixels when rows are merged.
        if (copy) {
            convert = false;
            mode = BLACKONWHITE;
        } else {
            conversion = GLIB_ReduceMonoDib;
            // The mode that preserves the drawing depends on the colours: with white as entry 1
            // black must survive, otherwise white.
            mode = oneWhite ? BLACKONWHITE : WHITEONBLACK;
        }
        break;
    case 8: conversion = GLIB_ResampleDib8; break;
    // A plain copy can use averaged colours on white. Other raster operations get one picked
    // source pixel per block, since an average would mix in the white ground.
    case 16: conversion = copy ? GLIB_ConvertDib16To24 : GLIB_PickDib16To32; break;
    case 24: conversion = GLIB_ResampleDib24; break;
    // Depths without a conversion are left to GDI and work only as a plain copy.
    default:
        convert = false;
        if (!copy) {
            GLIB_RasterLastFailure = GLIB_RASTER_UNSUPPORTED;
            return 0;
        }
        break;
    }
    if (convert && conversion) {
        prepared = conversion(pixels, dib, sx, sy, sw, sh, dw, dh, &converted);
        if (!prepared) {
            GLIB_RasterLastFailure = GLIB_RASTER_NO_MEMORY;
            return 0;
        }
        // The new section already has the target size and holds just the wanted part, so the
        // source rectangle becomes the whole section and replay need not scale it.
        sx = sy = 0;
        sw = dw;
        sh = dh;
    }
    // Decided now and stored in the command, because the current device may be a different one by
    // the time the drawing thread replays it.
    const int printing = GLIB_CurrentDevice->printer && GLIB_CurrentDevice->drawDc == dc;
    // Rasters are drawn opaque: nothing in the program changes the raster opacity from 255.
    GLIB_EncDrawDib(dc, dx, dy, dw, dh, sx, sy, sw, sh, prepared, pixels, converted ? converted : dib, rop,
                    transformFlag, mode, 0, 255, printing);
    return 1;
}

int GLIB_QueueDibDraw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                      const GLIB_DIB* dib, DWORD rop, const double* transform)
{
    // The transform is closed even if the preparation fails, otherwise it would stay active for
    // the commands that follow.
    if (transform)
        GLIB_EncBeginTransform(dc, transform);
    int r = GLIB_PrepareDibDraw(dc, dx, dy, dw, dh, sx, sy, sw, sh, pixels, dib, rop, transform ? 1 : 0);
    if (transform)
        GLIB_EncEndTransform(dc);
    return r;
}

namespace {
int SplitQuarters(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                  const GLIB_DIB* dib, DWORD rop, const double* transform, bool* memoryFailed)
{
    HDC dc = GLIB_CurrentDevice->drawDc;
    // The second half takes the odd pixel, so nothing is lost: dw = 5 splits into 2 and 3.
    const int lw = dw / 2, rw = dw - dw / 2, th = dh / 2, bh = dh - dh / 2;
    const int slw = sw / 2, srw = sw - sw / 2, sbh = sh / 2, sth = sh - sh / 2;
    // Target rows count downwards and source rows upwards, so the upper target quarters take the
    // source rows from sy + sh / 2. With sh = 5 these are the upper 3 rows, and the lower quarters
    // take 2.
    struct Q {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } q[4] = {
        {dx, dy, lw, th, sx, sy + sh / 2, slw, sth},
        {dx + lw, dy, rw, th, sx + slw, sy + sh / 2, srw, sth},
        {dx, dy + th, lw, bh, sx, sy, slw, sbh},
        {dx + lw, dy + th, rw, bh, sx + slw, sy, srw, sbh},
    };
    int all = 1;
    for (const Q& k : q) {
        if (GLIB_QueueDibDraw(dc, k.dx, k.dy, k.dw, k.dh, k.sx, k.sy, k.sw, k.sh, pixels, dib, rop, transform))
            continue;
        if (GLIB_RasterLastFailure != GLIB_RASTER_NO_MEMORY) {
            // Not drawable or a cancelled job: smaller quarters would not help.
            all = 0;
            continue;
        }
        // A quarter that still lacks memory is split again while its scaled pixels exceed 1 MiB.
        // Below that a further split is not tried, which also ends the recursion.
        if ((long long)GLIB_DibStride(k.dw, dib->bmiHeader.biBitCount) * k.dh > 1048576) {
            if (!SplitQuarters(k.dx, k.dy, k.dw, k.dh, k.sx, k.sy, k.sw, k.sh, pixels, dib, rop, transform,
                               memoryFailed))
                all = 0;
        } else {
            *memoryFailed = true;
            all = 0;
        }
    }
    return all;
}
}  // namespace

// The fallback after GLIB_PrepareDibDraw ran out of memory: four smaller sections are tried in
// place of one large block. It draws on the current device's drawDc. The result is 1 only if all
// parts were queued.
int GLIB_QueueDibDrawSplit(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                           const GLIB_DIB* dib, DWORD rop, const double* transform)
{
    bool memoryFailed = false;
    int all = SplitQuarters(dx, dy, dw, dh, sx, sy, sw, sh, pixels, dib, rop, transform, &memoryFailed);
    // Only a lack of memory earns the warning; an unsupported draw or a cancelled job does not.
    if (memoryFailed && !GLIB_RasterWarned) {
        GLIB_RasterWarned = true;
        MSG_Box(APP_BoxOwner(),
                "ﾒﾓﾘｰ不足のため処理をｽｷｯﾌﾟします。出力ﾃﾞｰﾀは正常に作成されません。\n\nﾌﾟﾛｸﾞﾗﾑを一度終了し、再起動してください。\n"
                "再起動をしてもこのﾒｯｾｰｼﾞが表示される場合は、ﾃﾞｰﾀのｻｲｽﾞを小さくしてください。",
                "警告", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    }
    return all;
}

// ---- replay ----

HRGN GLIB_ClipToRect(HDC dc, int left, int top, int right, int bottom)
{
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    if (!saved)
        return NULL;
    if (GetClipRgn(dc, saved) != 1) {
        DeleteObject(saved);
        return NULL;
    }
    HRGN rect = NULL;
    XFORM m;
    if (GetGraphicsMode(dc) == GM_ADVANCED && GetWorldTransform(dc, &m)) {
        // The clip is in device units: transform the rectangle's corners.
        POINT pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (POINT& p : pts) {
            double x = p.x, y = p.y;
            // With a world transform the rectangle can be turned or sheared, so all four corners
            // are transformed and a polygon is used in place of a rectangle.
            p.x = (LONG)lround(x * m.eM11 + y * m.eM21 + m.eDx);
            p.y = (LONG)lround(x * m.eM12 + y * m.eM22 + m.eDy);
        }
        rect = CreatePolygonRgn(pts, 4, WINDING);
    } else {
        rect = CreateRectRgn(left, top, right, bottom);
    }
    if (rect) {
        // The DC takes its own copy of the region, so this one can be deleted at once.
        ExtSelectClipRgn(dc, rect, RGN_AND);
        DeleteObject(rect);
    }
    return saved;
}

void GLIB_CopyDibRect(const void* source, const GLIB_DIB* sdib, int sx, int firstRow, void* target,
                      const GLIB_DIB* tdib)
{
    const int bits = sdib->bmiHeader.biBitCount;
    const long tw = tdib->bmiHeader.biWidth, th = Rows(tdib);
    const long tstride = GLIB_DibStride(tw, bits), sstride = Stride(sdib), srows = Rows(sdib);
    unsigned char* t = static_cast<unsigned char*>(target);
    // The target starts with all bits set, so rows or columns that lie outside the source keep
    // that value.
    memset(t, 255, (size_t)tstride * th);
    // Copies begin at a whole byte: for one-bit pixels sx = 10 starts at byte 1, which is pixel 8.
    // SubImage therefore passes an sx that already lies on a byte boundary.
    const long startByte = (long)((long long)sx * bits / 8);
    long n = (tw * bits + 7) / 8;
    // The last byte copied must stay inside the source row, so the length is cut at its stride.
    if (startByte + n > sstride)
        n = sstride - startByte;
    if (n <= 0)
        return;
    const unsigned char* s = static_cast<const unsigned char*>(source);
    for (long i = 0; i < th; ++i) {
        long row = firstRow + i;
        if (row < 0 || row >= srows)
            continue;
        memcpy(t + (size_t)i * tstride, s + (size_t)row * sstride + startByte, n);
    }
}

// Returns 0 on failure with the reason in the thread's last error. Without a prepared bitmap it
// copies the complete image into a temporary section first, which is why large images arrive here
// in pieces.
int GLIB_BlitDib(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                 const void* pixels, const GLIB_DIB* dib, DWORD rop, int printing)
{
    HDC mem = CreateCompatibleDC(NULL);
    if (!mem)
        return 0;
    HBITMAP own = NULL;
    HGDIOBJ old;
    if (prepared) {
        old = SelectObject(mem, prepared);
    } else {
        void* bits = nullptr;
        own = CreateDIBSection(mem, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, &bits, NULL, 0);
        if (!own || !bits) {
            if (own)
                DeleteObject(own);
            DeleteDC(mem);
            return 0;
        }
        memcpy(bits, pixels, (size_t)Stride(dib) * Rows(dib));
        old = SelectObject(mem, own);
    }
    // The memory DC counts rows from the top and sy from the bottom: with 100 rows, sy = 10 and sh
    // = 30 the part begins at row 60.
    const int top = (int)Rows(dib) - sy - sh;
    int r;
    // A printer gets StretchBlt even at equal sizes; BitBlt serves unscaled drawing elsewhere.
    if (sw != dw || sh != dh || printing)
        r = SEAM_StretchBlt(dc, dx, dy, dw, dh, mem, sx, top, sw, sh, rop);
    else
        r = SEAM_BitBlt(dc, dx, dy, dw, dh, mem, sx, top, rop);
    // The error is read right after the blit, before the clean-up calls can change it, and is just
    // noted, because this runs during replay. The GUI thread reports it later.
    if (!r && printing)
        GLIB_PrintNoteError(GetLastError());
    SelectObject(mem, old);
    DeleteDC(mem);
    if (own)
        DeleteObject(own);
    return r;
}

namespace {

bool CancelledPrint(int printing) { return printing && GLIB_PrintCancelFlag.load(); }

// A sub-image of w x h pixels with the rows from firstRow and the bytes from column sx
// (1- and 4-bit copies start at the byte that holds sx); *offset becomes the new source x.
struct SubImage {
    GLIB_DIB* dib = nullptr;
    std::vector<unsigned char> pixels;
    int offset = 0;
    ~SubImage()
    {
        if (dib)
            GlobalFree(dib);
    }
    bool Build(const void* src, const GLIB_DIB* sdib, int sx, int sy, int sw, int sh)
    {
        const int bits = sdib->bmiHeader.biBitCount;
        // One-bit pixels with sx = 13 give an offset of 5, so the copy starts at pixel 8 and a
        // width of 20 grows to 25. Deeper pixels fill whole bytes and need no offset.
        offset = bits == 1 ? sx % 8 : bits == 4 ? sx % 2 : 0;
        const int len = DescriptorLength(sdib);
        dib = (GLIB_DIB*)GlobalAlloc(GMEM_FIXED, len);
        if (!dib)
            return false;
        memcpy(dib, sdib, len);
        dib->bmiHeader.biWidth = sw + offset;
        dib->bmiHeader.biHeight = sh;
        dib->bmiHeader.biSizeImage = (DWORD)(GLIB_DibStride(sw + offset, bits) * sh);
        // A failed allocation becomes a plain false, so that DrawTiles can go on with smaller
        // tiles.
        try {
            pixels.resize(dib->bmiHeader.biSizeImage);
        } catch (...) {
            return false;
        }
        GLIB_CopyDibRect(src, sdib, sx - offset, sy, pixels.data(), dib);
        return true;
    }
};

int DrawTiles(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
              const GLIB_DIB* dib, DWORD rop, int printing, int side)
{
    // A lack of memory restarts the whole drawing with tiles 32 pixels smaller: 1536, 1504 and so
    // on until the side reaches 0. Any other error, or a cancelled print job, gives up at once.
    while (side > 0) {
        GLIB_RasterLastTileSide = side;
        // Rounds up so that the last tile takes the rest: sw = 3000 with side 1536 gives 2999 /
        // 1536 + 1 = 2 columns.
        const int cols = (sw - 1) / side + 1, rows = (sh - 1) / side + 1;
        int sum = 0;
        bool failed = false;
        int rowsDone = 0;
        for (int r = 0; r < rows && !failed; ++r) {
            const int tileH = std::min(side, sh - rowsDone);
            // Tiles run from the top of the target, which is the high end of the source rows. For
            // sh = 2000 and side 1536 the first tile starts at sy + 464 and the second covers the
            // 464 rows from sy.
            const int srcY = sy + (sh - rowsDone) - tileH;  // topmost rows not yet drawn
            // Both edges are rounded from the running total, not from the tile's own size. The
            // bottom of one tile is therefore exactly the top of the next, with no gap or overlap.
            const int top = dy + (int)((double)dh / sh * rowsDone + 0.5);
            const int bottom = dy + (int)((double)dh / sh * (rowsDone + tileH) + 0.5);
            int colsDone = 0;
            for (int c = 0; c < cols; ++c) {
                const int tileW = std::min(side, sw - colsDone);
                const int left = dx + (int)((double)dw / sw * colsDone + 0.5);
                const int right = dx + (int)((double)dw / sw * (colsDone + tileW) + 0.5);
                SubImage tile;
                int b = 0;
                if (tile.Build(pixels, dib, sx + colsDone, srcY, tileW, tileH))
                    b = GLIB_BlitDib(dc, left, top, right - left, bottom - top, tile.offset, 0, tileW, tileH, NULL,
                                     tile.pixels.data(), tile.dib, rop, printing);
                else
                    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                if (!b) {
                    failed = true;
                    break;
                }
                sum += b;
                colsDone += tileW;
            }
            rowsDone += tileH;
        }
        if (!failed)
            return sum;
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY || CancelledPrint(printing))
            return 0;
        side -= 32;
    }
    return 0;
}

}  // namespace

int GLIB_DrawDibTiled(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                      const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int flags, int opacity,
                      int printing)
{
    (void)flags;
    (void)opacity;
    if (CancelledPrint(printing))
        return 0;
    // A source side of 0 counts as one pixel, which also keeps the tile edges from dividing by
    // zero.
    if (sw == 0)
        sw = 1;
    if (sh == 0)
        sh = 1;
    // A prepared bitmap replaces the image: tiles are cut from its own bits.
    if (prepared) {
        // The queued header already describes the prepared section, so pixels and header must
        // change over together. This lets the tiling below treat it like an ordinary image.
        DIBSECTION section;
        if (GetObject(prepared, sizeof section, &section) == sizeof section && section.dsBm.bmBits)
            pixels = section.dsBm.bmBits;
    }
    // From four million source pixels on, for example 2000 x 2000, a single blit is not even
    // tried.
    if ((long long)sw * sh >= 4000000)
        return DrawTiles(dc, dx, dy, dw, dh, sx, sy, sw, sh, pixels, dib, rop, printing, 1536);
    const long imageW = dib->bmiHeader.biWidth, imageH = Rows(dib);
    HRGN saved = GLIB_ClipToRect(dc, dx, dy, dx + dw, dy + dh);
    // Puts back the clip saved by GLIB_ClipToRect and releases it. Clearing the handle makes a
    // second call harmless.
    auto restore = [&]() {
        if (saved) {
            SelectClipRgn(dc, saved);
            DeleteObject(saved);
            saved = NULL;
        }
    };
    int r = 0;
    // When less than half of the width or height is wanted, just that part is cut out, so that
    // GLIB_BlitDib does not copy the whole image into its section.
    if (sw < imageW / 2.0 || sh < imageH / 2.0) {
        SubImage part;
        if (part.Build(pixels, dib, sx, sy, sw, sh)) {
            const int hres = SEAM_GetDeviceCaps(dc, HORZRES), vres = SEAM_GetDeviceCaps(dc, VERTRES);
            // At such a scale one source pixel covers more than the device. A smaller rectangle
            // gives the same visible picture, and the clip set above keeps it inside the real
            // target.
            if (sw <= 2 && sh <= 2 && dw > 3 * hres && dh > 3 * vres) {
                // A tiny source stretched far beyond the device: blit a substitute rectangle around the screen.
                int ux, uw, uy, uh;
                if (sw == 2) {
                    // The border between the two source pixels must stay in place. With dx =
                    // -5000, dw = 10000 and hres = 1920 it lies at 0; the substitute runs from
                    // -3840 with width 7680, so its middle is 0 as well.
                    ux = dx + dw / 2 - 2 * hres;
                    uw = 4 * hres;
                } else {
                    // A single pixel has no inner border, so a rectangle reaching one device width
                    // beyond each side will do.
                    ux = -hres;
                    uw = 3 * hres;
                }
                if (sh == 2) {
                    uy = dy + dh / 2 - 2 * vres;
                    uh = 4 * vres;
                } else {
                    uy = -vres;
                    uh = 3 * vres;
                }
                r = GLIB_BlitDib(dc, ux, uy, uw, uh, part.offset, 0, sw, sh, NULL, part.pixels.data(), part.dib, rop,
                                 printing);
            }
            if (!r)
                r = GLIB_BlitDib(dc, dx, dy, dw, dh, part.offset, 0, sw, sh, NULL, part.pixels.data(), part.dib, rop,
                                 printing);
        } else {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
    } else if (transformFlag) {
        // A transformed image goes out in tiles of 256 from the start. The saved clip is put back
        // first, because this path returns early.
        restore();
        return DrawTiles(dc, dx, dy, dw, dh, sx, sy, sw, sh, pixels, dib, rop, printing, 256);
    } else {
        r = GLIB_BlitDib(dc, dx, dy, dw, dh, sx, sy, sw, sh, prepared, pixels, dib, rop, printing);
    }
    restore();
    if (r)
        return r;
    // A cancelled job must not begin the tiled second attempt, which would send the same image to
    // the printer again.
    if (CancelledPrint(printing))
        return 0;
    return DrawTiles(dc, dx, dy, dw, dh, sx, sy, sw, sh, pixels, dib, rop, printing, 1536);
}

void GLIB_DrawDibCommand(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                         const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int stretchMode,
                         int flags, int opacity, int printing)
{
    SetStretchBltMode(dc, stretchMode);
    SetBrushOrgEx(dc, 0, 0, NULL);
    GLIB_DrawDibTiled(dc, dx, dy, dw, dh, sx, sy, sw, sh, prepared, pixels, dib, rop, transformFlag, flags, opacity,
                      printing);
    // A prepared section and its header were made for this one command and are released here even
    // if the drawing failed. Without a section the header belongs to the raster or its mapped band
    // and must not be freed.
    if (prepared) {
        DeleteObject(prepared);
        GlobalFree((HGLOBAL)dib);
    }
    SetStretchBltMode(dc, COLORONCOLOR);
}

// ---- front ends ----

void GLIB_DevDrawDib(int colourIndex, const GLIB_RASTER_RECORD* raster, int dx, int dy, int dw, int dh, int sx,
                     int sy, int sw, int sh, DWORD rop, const double* transform)
{
    (void)colourIndex;
    if (!raster || !raster->dib || sw <= 0 || sh <= 0)
        return;
    // Scales above 40000 device pixels per source pixel are skipped, so one source pixel drawn
    // 50000 wide does not appear.
    if ((double)std::abs(dw) > 40000.0 * sw || (double)std::abs(dh) > 40000.0 * sh)
        return;
    if (dw <= 0 || dh <= 0)
        return;
    // Lines collected earlier go into the queue first, so that the image is drawn over them and
    // not under them.
    GLIB_FlushPolylineBatch();
    GLIB_ApplyClip();
    long band = sy;
    GLIB_DIB* dib = nullptr;
    void* pixels = nullptr;
    int mapped = 0;
    GLIB_MapRasterRows(raster, &band, sh, &dib, &mapped, &pixels);
    if (!mapped)
        return;
    // A band cut at the end of the file holds fewer rows than asked: draw only those.
    if (dib != raster->dib && Rows(dib) < sh) {
        // The missing rows are the upper ones: the rows that exist fill the lower part.
        const int rows = (int)Rows(dib);
        // If 60 of 100 rows exist and the target is 200 high, 200 * 60 / 100 = 120 pixels are kept
        // and the top edge moves down by 80.
        const int kept = (int)((long long)dh * rows / sh);
        dy += dh - kept;
        dh = kept;
        sh = rows;
        if (sh <= 0 || dh <= 0) {
            GLIB_UnmapRasterRows(raster, dib, pixels);
            return;
        }
    }
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // Without direct drawing the window is only marked invalid, to be repainted later. The back
    // buffer is drawn in either case if it is switched on.
    if (d->windowDc) {
        if (GLIB_DirectDrawing)
            GLIB_QueueDibDraw(d->windowDc, dx, dy, dw, dh, sx, (int)band, sw, sh, pixels, dib, rop, transform);
        else
            GLIB_MarkInvalid();
    }
    if (GLIB_BackBuffer && d->drawDc) {
        // Only the back buffer gets the split attempt, since GLIB_QueueDibDrawSplit draws on
        // drawDc and not on the window.
        if (!GLIB_QueueDibDraw(d->drawDc, dx, dy, dw, dh, sx, (int)band, sw, sh, pixels, dib, rop, transform) &&
            GLIB_RasterLastFailure == GLIB_RASTER_NO_MEMORY)
            GLIB_QueueDibDrawSplit(dx, dy, dw, dh, sx, (int)band, sw, sh, pixels, dib, rop, transform);
    }
    // The queued commands refer to the rows: they are drawn before the rows are released.
    GLIB_FlushDrawing();
    GLIB_UnmapRasterRows(raster, dib, pixels);
}

// The point (x, y) is the upper left corner in world units, and y grows upwards. In a view without
// an affine map only the visible part is drawn; with one the whole image is handed over.
void GLIB_DrawImage(const GLIB_IMAGE_PLACEMENT* image, double x, double y, double width, double height,
                    const double* affine)
{
    using namespace glib_detail;
    if (!image || !image->raster.dib)
        return;
    const GLIB_DIB* dib = image->raster.dib;
    const long W = dib->bmiHeader.biWidth, H = Rows(dib);
    if (W <= 0 || H <= 0)
        return;
    // A missing size is the image's physical size.
    if (width <= 0)
        width = dib->bmiHeader.biXPelsPerMeter > 0 ? (double)W / dib->bmiHeader.biXPelsPerMeter * 1000 : W;
    // Resolution is stored per metre, so the result is in millimetres: 1000 rows at 5000 per metre
    // give 200. Without a resolution one pixel counts as one unit.
    if (height <= 0)
        height = dib->bmiHeader.biYPelsPerMeter > 0 ? (double)H / dib->bmiHeader.biYPelsPerMeter * 1000 : H;
    // Recorded before the check of drawEnabled, so the command is kept even when nothing is drawn
    // now. The sizes recorded are those already filled in.
    if (Recording())
        GLIB_RecordCommand(110, (const void*)image, x, y, width, height, affine);
    SuspendRecording suspend;
    if (!GLIB_Attr.drawEnabled)
        return;
    const DWORD rop = image->rop ? (DWORD)image->rop : SRCCOPY;
    const double kx = width / W, ky = height / H;
    ForEachView([&](short, GLIB_VIEW& v) {
        if (affine) {
            // Image pixels (rows from the top) to device pixels through the affine map.
            const double a = affine[0], b = affine[1], c = affine[2], d = affine[3], e = affine[4], f = affine[5];
            const double d3 = GLIB_State.devRect[3];
            double m[6];
            // The image is passed at its own pixel size, and the matrix does all scaling and
            // turning. World y points up while image rows and device rows run down: b and c cross
            // that flip once and change sign, d crosses it twice and keeps it.
            m[0] = v.sx * a * kx;
            m[1] = -v.sy * b * kx;
            m[2] = -v.sx * c * ky;
            m[3] = v.sy * d * ky;
            m[4] = v.sx * (a * x + c * y + e) + v.ox;
            m[5] = d3 - v.oy - v.sy * (b * x + d * y + f);
            GLIB_DevDrawDib(image->colourIndex, &image->raster, 0, 0, (int)W, (int)H, 0, 0, (int)W, (int)H, rop, m);
            return;
        }
        const double wx1 = std::min(v.wx1, v.wx2), wx2 = std::max(v.wx1, v.wx2);
        const double wy1 = std::min(v.wy1, v.wy2), wy2 = std::max(v.wy1, v.wy2);
        const double bottom = y - height;
        const double ix1 = std::max(x, wx1), ix2 = std::min(x + width, wx2);
        const double iy1 = std::max(bottom, wy1), iy2 = std::min(y, wy2);
        // Edges that merely touch the window also count as no overlap, so the ranges below have a
        // positive size.
        if (ix1 >= ix2 || iy1 >= iy2)
            return;
        // Source rectangle in image pixels (rows from the bottom) covering the visible part.
        int sx = std::max(0, (int)floor((ix1 - x) / kx)), sxe = std::min((int)W, (int)ceil((ix2 - x) / kx));
        // Rounded outwards to whole source pixels: with ky = 0.5 and a visible part from 1.2 to
        // 3.1 above the bottom, rows 2 up to but not including 7 are taken.
        int sy = std::max(0, (int)floor((iy1 - bottom) / ky)), sye = std::min((int)H, (int)ceil((iy2 - bottom) / ky));
        if (sxe <= sx || sye <= sy)
            return;
        // The target follows the rounded source pixels, not the window edge. It may therefore
        // reach slightly past the window, but the scale stays exact and the image does not shift
        // when the view moves.
        const int left = PixX(v, x + sx * kx), right = PixX(v, x + sxe * kx);
        const int top = PixY(v, bottom + sye * ky), low = PixY(v, bottom + sy * ky);
        GLIB_DevDrawDib(image->colourIndex, &image->raster, left, top, right - left, low - top, sx, sy, sxe - sx,
                        sye - sy, rop, nullptr);
    });
}
