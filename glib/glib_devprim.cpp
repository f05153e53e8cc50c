// Primitives in device pixels: they bring the device state up to date through the caches and
// encode commands for the window DC (direct drawing on) and the drawing DC (back buffer on).
#include "glib/glib_device.h"
#include "mfc/sjis.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "sys/s_memory.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Turns points, lines, polygons, arcs and texts into commands for target 0, the window, and target
// 1, the drawing DC. A primitive typically sets pen or brush, drawing mode and clip first and then
// encodes through Emit, because the commands are drawn with the state in force at that moment.
// Thin off-screen segments, points and printer points wait in shared batches until a flush, so the
// flushes decide their place in the drawing order. Polylines and polygons are built by begin,
// point and end calls on one shared record each, so two of a kind cannot be under construction at
// once.
bool GLIB_PointBatchOn = false;

namespace {
// Segment batch of thin lines drawn only off-screen.
const int kBatchLimit = 490;
POINT g_batchPts[kBatchLimit + 8];
// Number of points of each polyline in the batch. The counts add up to g_batchN, and the last
// batched point is the end of the last polyline.
int g_batchCounts[kBatchLimit + 8];
int g_batchN = 0, g_batchLines = 0;
// The batch ends in a segment of zero length, which would draw nothing as it stands. It is either
// stretched by one pixel or replaced by the segment that continues from it.
bool g_batchLastDot = false;

// Point batch.
int g_pointBatch[500 * 3];
int g_pointCount = 0;

// Styled polyline under construction.
struct PolylineRecord {
    int mode;
    int colour;
    int width;
    short style;
    POINT pts[500];
    int n;
} g_polyline;

// Its point buffer is allocated by the first GLIB_BeginPolygon and kept for the polygons after it.
GLIB_POLYGON g_polygon;

// Points on a printer are gathered into an image of the page at a moderate resolution and sent
// as one picture of their bounding box on the page's background: a spooled rectangle per point
// made a large cloud's page hundreds of megabytes. The cloud is drawn right after the view's
// background, so the box hides nothing drawn before it.
struct PrinterPoints {
    // The DC, the image size and the factor say which page the pixels belong to; when one of them
    // changes, the image is rebuilt.
    HDC dc = NULL;
    int width = 0, height = 0, factor = 1;  // image pixels; device pixels per image pixel
    COLORREF background = 0;
    std::vector<unsigned char> rgb;  // top-down rows of blue, green, red
    int l = 0, t = 0, r = -1, b = -1;  // gathered box in image pixels (inclusive; empty when r < l)
} g_printerPoints;

// Fills a box whose four edges are inclusive. The caller keeps it inside the image, as nothing is
// checked here. With width 100, row 2 and l = 5 the first byte is (200 + 5) * 3 = 615.
void FillBox(PrinterPoints& pp, int l, int t, int r, int b, COLORREF colour)
{
    for (int y = t; y <= b; ++y) {
        unsigned char* row = &pp.rgb[((size_t)y * pp.width + l) * 3];
        for (int x = l; x <= r; ++x, row += 3) {
            row[0] = GetBValue(colour);
            row[1] = GetGValue(colour);
            row[2] = GetRValue(colour);
        }
    }
}

void PrinterPoint(GLIB_DEVICE* d, int x, int y, int colour)
{
    PrinterPoints& pp = g_printerPoints;
    // Pixels per 100 mm become dots per inch: 2362 gives 599, and the factor is (599 + 199) / 200
    // = 3. Without a known resolution 300 is taken, which gives factor 2.
    const int dpi = GLIB_PrinterPixPer100mm > 0 ? GLIB_PrinterPixPer100mm * 254 / 1000 : 300;
    const int factor = std::max(1, (dpi + GLIB_PRINTER_POINT_DPI - 1) / GLIB_PRINTER_POINT_DPI);
    // Rounded up, so that the last columns and rows of the page have an image pixel too: 4961
    // device pixels at factor 3 need 1654.
    const int w = (d->width + factor - 1) / factor, h = (d->height + factor - 1) / factor;
    if (w <= 0 || h <= 0)
        return;
    const COLORREF background = GLIB_ResolveFillColour(GLIB_Attr.background, nullptr);
    if (pp.dc != d->drawDc || pp.width != w || pp.height != h || pp.factor != factor) {
        // Must come before the fields change, since the flush reads the old width and factor.
        // Points gathered for another DC are dropped there, not drawn on this one.
        GLIB_FlushPrinterPoints();
        pp.dc = d->drawDc;
        pp.width = w;
        pp.height = h;
        pp.factor = factor;
        pp.background = background;
        pp.rgb.assign((size_t)w * h * 3, 0);
        FillBox(pp, 0, 0, w - 1, h - 1, pp.background);
    } else if (pp.r < pp.l && background != pp.background) {
        // A new background is taken over only while no points wait; gathered points keep the
        // background they were started with.
        pp.background = background;
        FillBox(pp, 0, 0, w - 1, h - 1, pp.background);
    }
    // The 3 x 3 device pixels of a printed point, within the clip.
    int l = x - 1, t = y - 1, r = x + 1, b = y + 1;
    if (d->clipRegion) {
        l = std::max(l, d->clip[0]);
        t = std::max(t, d->clip[1]);
        r = std::min(r, d->clip[2]);
        b = std::min(b, d->clip[3]);
    }
    l = std::max(l, 0) / factor;
    t = std::max(t, 0) / factor;
    r = std::min(r, d->width - 1);
    b = std::min(b, d->height - 1);
    // Tested before the division, because integer division rounds towards zero: -1 / 3 is 0 and
    // would put a point from outside the page into its first column.
    if (r < 0 || b < 0)
        return;
    // At factor 3 a point at x = 100 covers device pixels 99 to 101 and so image pixel 33 alone;
    // at x = 101 it covers 100 to 102 and so 33 and 34.
    r /= factor;
    b /= factor;
    if (r < l || b < t)
        return;
    FillBox(pp, l, t, r, b, GLIB_ResolveFillColour(colour, nullptr));
    if (pp.r < pp.l) {
        pp.l = l;
        pp.t = t;
        pp.r = r;
        pp.b = b;
    } else {
        pp.l = std::min(pp.l, l);
        pp.t = std::min(pp.t, t);
        pp.r = std::max(pp.r, r);
        pp.b = std::max(pp.b, b);
    }
}

// Calls f with 0 for the window and with 1 for the drawing DC. It may run twice, once or not at
// all, so f must not use up or change what a second call needs. Without direct drawing the window
// is just marked for painting.
template <class F>
void Emit(F f)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->windowDc) {
        if (GLIB_DirectDrawing)
            f(0);
        else
            GLIB_MarkInvalid();
    }
    if (GLIB_BackBuffer)
        f(1);
}

void SetLinePen(int colour, int width, short style)
{
    int idx;
    COLORREF c = GLIB_ResolveColour(0, colour, &idx);
    GLIB_SetPen(idx, c, width, style);
}

bool SamePoint(const POINT& p, int x, int y) { return p.x == x && p.y == y; }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return (int)(v < 0 ? v - 0.5 : v + 0.5); }

int PixPer100mm() { return GLIB_PrintJobOpen ? GLIB_PrinterPixPer100mm : (int)GLIB_State.pixPer100mm; }

// Hatch lines over a bounding box, clipped by a region queued as the clip.
void HatchRegion(HRGN shape, int mode, short kind, int fillColour, int minX, int minY, int maxX, int maxY)
{
    // Takes over the region: it is cut with the current clip, used as the clip for the hatch lines
    // and deleted by a command queued at the end. The caller must not use or delete it afterwards.
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    int step = GLIB_HatchSpacing(kind, PixPer100mm());
    // Segments already in the batch belong under the old clip, so they go out before the new one
    // is set.
    GLIB_FlushPolylineBatch();
    if (d->clipRegion)
        CombineRgn(shape, shape, d->clipRegion, RGN_AND);
    if (d->windowDc)
        GLIB_EncSetClip(0, shape);
    GLIB_EncSetClip(1, shape);
    // Marks the view's clip as no longer in force, so that a later GLIB_ApplyClip sets it again.
    d->clipApplied = 0;
    // Lines lie on multiples of step, not at the figure's edge, so hatches of neighbouring figures
    // meet. One step is added on both sides: minX 25 and maxX 57 with step 10 give 10 and 60.
    int x0 = (minX / step - 1) * step, x1 = (maxX / step + 1) * step;
    int y0 = (minY / step - 1) * step, y1 = (maxY / step + 1) * step;
    // The clip set by the hatch is already in force: draw without re-applying the view clip.
    auto line = [&](int ax, int ay, int bx, int by) {
        SetLinePen(fillColour, 0, 0);
        GLIB_SetDeviceDrawMode(mode);
        GLIB_DevSegment(1, ax, ay, bx, by);
    };
    // Kind 2 draws horizontal lines, 3 vertical ones and 4 both. Kind 5 rises to the right, 6
    // falls to the right and 7 draws both diagonals.
    if (kind == 2 || kind == 4)
        for (int y = y0; y <= y1; y += step) line(x0, y, x1, y);
    if (kind == 3 || kind == 4)
        for (int x = x0; x <= x1; x += step) line(x, y0, x, y1);
    // A 45-degree line moves sideways by the height of the box, so the starting points run past
    // the box on both sides to reach its corners. The clip cuts off the rest.
    int span = (x1 - x0) + (y1 - y0);
    if (kind == 5 || kind == 7)
        for (int s = -span; s <= span; s += step) line(x0 + s, y1, x0 + s + (y1 - y0), y0);
    if (kind == 6 || kind == 7)
        for (int s = -span; s <= span; s += step) line(x0 + s, y0, x0 + s + (y1 - y0), y1);
    // The hatch lines may still be in the batch and have to go out before their clip is taken
    // away.
    GLIB_FlushPolylineBatch();
    GLIB_QueueResetClip();
    GLIB_EncDeleteObject(1, shape);
}
}  // namespace

int GLIB_HatchSpacing(int kind, int pixPer100mm)
{
    // About 0.8 mm, but at least 4 pixels: 2362 pixels per 100 mm give 2412 / 125 = 19, while 378
    // give 3 and so 4.
    int s = (pixPer100mm + 50) / 125;
    if (s < 4)
        s = 4;
    // Diagonals are counted along an axis, so the step grows by about the square root of 2 to keep
    // the distance between the lines: 19 becomes 26.
    if (kind >= 5 && kind <= 7)
        s = s * 141 / 100;
    return s;
}

COLORREF GLIB_ApplyBrightness(COLORREF c, int m)
{
    if (m == 0)
        return c;
    int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int& v : ch) {
        // A positive percentage moves the channel towards 255, a negative one towards 0: 100
        // becomes 162 at 40 and 60 at -40. The limits below catch percentages beyond 100.
        double r = m > 0 ? v + m * (255.0 - v) / 100.0 : v - (-m) * v / 100.0;
        v = (int)floor(r + 0.5);
        v = std::max(0, std::min(255, v));
    }
    return RGB(ch[0], ch[1], ch[2]);
}

// ---- points ----

void GLIB_DevPoint(int x, int y, int colour)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // Printer points go into the page image, whatever the batch switch says, and the drawing mode
    // is not applied to them.
    if (d->printer) {
        PrinterPoint(d, x, y, colour);
        return;
    }
    if (GLIB_PointBatchOn) {
        GLIB_BatchPoint(x, y, colour);
        return;
    }
    GLIB_DevLine(GLIB_Attr.drawMode, x, y, x, y, colour, 0, 1);
}

void GLIB_BatchPoint(int x, int y, int colour)
{
    COLORREF c = GLIB_ResolveColour(0, colour, nullptr);
    if (g_pointCount > 0) {
        int* last = &g_pointBatch[3 * (g_pointCount - 1)];
        // A point on the same pixel as the one just before it replaces that one's colour, so the
        // later colour wins without a second entry.
        if (last[0] == x && last[1] == y) {
            last[2] = (int)c;
            return;
        }
    }
    // The array holds 500 entries of three ints, so a full batch is sent before the next entry is
    // written.
    if (g_pointCount == 500)
        GLIB_QueuePolyPoints();
    int* e = &g_pointBatch[3 * g_pointCount++];
    e[0] = x;
    e[1] = y;
    e[2] = (int)c;
}

void GLIB_FlushPrinterPoints()
{
    PrinterPoints& pp = g_printerPoints;
    if (pp.r < pp.l)
        return;
    const int l = pp.l, t = pp.t, r = pp.r, b = pp.b;
    // Marks the box as empty before anything is encoded, so a flush reached from inside finds
    // nothing to send. The bounds were copied above for the work that follows.
    pp.r = pp.l - 1;
    const int bw = r - l + 1, bh = b - t + 1;
    // Rows of a DIB are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of
    // 16.
    const size_t stride = ((size_t)bw * 3 + 3) & ~(size_t)3;
    // Built only while the back buffer is on and its DC is the one the points were gathered for.
    // Otherwise, or when the allocation fails, the points are dropped.
    void* image = GLIB_BackBuffer && GLIB_CurrentDevice->drawDc == pp.dc
                      ? malloc(sizeof(BITMAPINFOHEADER) + stride * bh)
                      : nullptr;
    if (image) {
        BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)image;
        memset(h, 0, sizeof *h);
        h->biSize = sizeof *h;
        h->biWidth = bw;
        // A negative height makes the DIB top-down, the row order of the page image.
        h->biHeight = -bh;
        h->biPlanes = 1;
        h->biBitCount = 24;
        h->biCompression = BI_RGB;
        unsigned char* bits = (unsigned char*)(h + 1);
        for (int y = 0; y < bh; ++y)
            memcpy(bits + stride * y, &pp.rgb[((size_t)(t + y) * pp.width + l) * 3], (size_t)bw * 3);
        const int f = pp.factor;
        // Back to device pixels: image columns 33 to 34 at factor 3 become x = 99 and width 6. The
        // image belongs to the command from here on and is not freed here.
        GLIB_EncStretchImage(1, l * f, t * f, bw * f, bh * f, image);
    }
    // Restoring just the used box leaves the whole image in the background colour for the next
    // batch without refilling the page.
    FillBox(pp, l, t, r, b, pp.background);
}

void GLIB_QueuePolyPoints()
{
    GLIB_FlushPrinterPoints();
    if (g_pointCount == 0)
        return;
    GLIB_ApplyClip();
    GLIB_EncPixels(1, g_pointBatch, g_pointCount);
    g_pointCount = 0;
    // Points go to the drawing DC alone (one pass of pixels): the window shows them when it is
    // painted from it, so it is marked for painting even while the rest is drawn straight to it.
    if (GLIB_CurrentDevice->windowDc)
        GLIB_MarkInvalid();
}

// ---- lines ----

void GLIB_DevSegment(int width, int x1, int y1, int x2, int y2)
{
    // The batch keeps points alone, without pen, drawing mode or clip, so it has to be flushed
    // before one of these changes.
    if (!GLIB_DirectDrawing && GLIB_BackBuffer && width <= 1) {
        if (GLIB_CurrentDevice->windowDc)
            GLIB_MarkInvalid();
        GLIB_BatchSegment(x1, y1, x2, y2);
        return;
    }
    // A GDI line without length draws no pixel, so a dot is made one pixel long.
    if (x1 == x2 && y1 == y2)
        x2 = x1 + 1;
    Emit([&](int t) { GLIB_EncLine(t, x1, y1, x2, y2); });
}

void GLIB_BatchSegment(int x1, int y1, int x2, int y2)
{
    bool dot = x1 == x2 && y1 == y2;
    // A segment that starts where the last one ended extends that polyline: (0,0)-(5,0) followed
    // by (5,0)-(5,5) is stored as one polyline of 3 points, not as two of 2.
    if (g_batchN > 0 && g_batchN < kBatchLimit && SamePoint(g_batchPts[g_batchN - 1], x1, y1)) {
        if (dot)
            return;
        if (g_batchLastDot) {
            // The dot is absorbed: its second point becomes the end of the new segment, and the
            // count stays as it is.
            g_batchPts[g_batchN - 1] = {x2, y2};
        } else {
            g_batchPts[g_batchN++] = {x2, y2};
            g_batchCounts[g_batchLines - 1]++;
        }
        g_batchLastDot = false;
        return;
    }
    // The dot lies on the start of the last segment, which already covers that pixel.
    if (dot && g_batchN >= 2 && SamePoint(g_batchPts[g_batchN - 2], x1, y1))
        return;
    // A new polyline begins, so the dot before it can no longer be extended and gets its one pixel
    // of length now.
    if (g_batchLines > 0 && g_batchLastDot && g_batchCounts[g_batchLines - 1] == 2)
        g_batchPts[g_batchN - 1].x += 1;
    g_batchPts[g_batchN++] = {x1, y1};
    g_batchPts[g_batchN++] = {x2, y2};
    g_batchCounts[g_batchLines++] = 2;
    g_batchLastDot = dot;
    // Extending a polyline can bring the batch to 490 points without this test; the next segment
    // then makes 492 and is flushed here. The 8 spare places in the arrays cover that.
    if (g_batchN > kBatchLimit - 1)
        GLIB_FlushPolylineBatch();
}

void GLIB_FlushPolylineBatch()
{
    GLIB_FlushPrinterPoints();
    if (g_batchN == 0)
        return;
    if (g_batchLastDot)
        g_batchPts[g_batchN - 1].x += 1;
    int n = g_batchN, m = g_batchLines;
    // Emptied before the clip and the encoder are called, so a flush reached from there finds
    // nothing. The arrays still hold the points for the encoder.
    g_batchN = g_batchLines = 0;
    g_batchLastDot = false;
    GLIB_ApplyClip();
    GLIB_EncPolyPolyline(1, g_batchPts, g_batchCounts, n, m);
}

void GLIB_DropPolylineBatch()
{
    g_batchN = g_batchLines = 0;
    g_batchLastDot = false;
}

void GLIB_StyledLine(short style, int width, int x1, int y1, int x2, int y2)
{
    // Starts at the left end, or at the top of a vertical line, so the same line drawn in either
    // direction has its dashes in the same places.
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int lengths[12];
    int n = style == 0 ? 0 : GLIB_LineStylePattern(style, lengths, width);
    int sum = 0;
    for (int k = 0; k < n; ++k)
        sum += lengths[k];
    int dx = x2 - x1, dy = y2 - y1;
    // The pattern is measured along the longer axis, and the other coordinate follows in
    // proportion.
    bool alongX = abs(dx) >= abs(dy);
    int ext = alongX ? abs(dx) : abs(dy);
    int other = alongX ? abs(dy) : abs(dx);
    // Solid, or too short for a pattern. A pattern whose lengths add up to 0 must end here as
    // well, since the loop below would not advance.
    if (n == 0 || sum == 0 || ext == 0) {
        GLIB_DevSegment(width, x1, y1, x2, y2);
        return;
    }
    int sl = alongX ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
    int so = alongX ? (dy < 0 ? -1 : 1) : (dx < 0 ? -1 : 1);
    int px = x1, py = y1;
    long long t = 0;
    for (int k = 0;; k = (k + 1) % n) {
        // Even entries are dashes, odd ones gaps. From (0,0) to (20,10) with lengths 6 and 4,
        // dashes run (0,0)-(6,3) and (10,5)-(16,8); the gap up to 20 ends the loop.
        t += lengths[k];
        bool dash = (k % 2) == 0;
        if (t >= ext) {
            if (dash)
                GLIB_DevSegment(width, px, py, x2, y2);
            break;
        }
        int a = (int)t * sl, b = (int)(t * other / ext) * so;
        int x = alongX ? x1 + a : x1 + b, y = alongX ? y1 + b : y1 + a;
        if (dash)
            GLIB_DevSegment(width, px, py, x, y);
        px = x;
        py = y;
    }
}

void GLIB_DevLine(int mode, int x1, int y1, int x2, int y2, int colour, short style, int width)
{
    if (style == -2)
        return;
    // The pen is solid whatever the style, because GLIB_StyledLine cuts the dashes itself.
    SetLinePen(colour, width, 0);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    GLIB_StyledLine(style, width, x1, y1, x2, y2);
}

void GLIB_DevPolyPolyline(int mode, const POINT* pts, const int* counts, int m, int colour)
{
    // Without direct drawing the polylines are taken apart, so that their segments can join the
    // batch; otherwise they go out as one command. A polyline of fewer than 2 points draws nothing
    // here.
    if (!GLIB_DirectDrawing) {
        int base = 0;
        for (int k = 0; k < m; ++k) {
            for (int i = 1; i < counts[k]; ++i)
                GLIB_DevLine(mode, pts[base + i - 1].x, pts[base + i - 1].y, pts[base + i].x, pts[base + i].y,
                             colour, 0, 0);
            base += counts[k];
        }
        return;
    }
    int n = 0;
    for (int k = 0; k < m; ++k)
        n += counts[k];
    SetLinePen(colour, 0, 0);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    Emit([&](int t) { GLIB_EncPolyPolyline(t, pts, counts, n, m); });
}

void GLIB_BeginPolyline(int mode, int colour, int width, short style)
{
    g_polyline.mode = mode;
    g_polyline.colour = colour;
    g_polyline.width = width;
    g_polyline.style = style;
    g_polyline.n = 0;
}

void GLIB_PolylinePoint(int x, int y)
{
    PolylineRecord& r = g_polyline;
    if (r.n > 0 && SamePoint(r.pts[r.n - 1], x, y))
        return;
    r.pts[r.n++] = {x, y};
    if (r.n == 500) {
        // A full record is sent, and its last point starts the next piece, so the line stays
        // joined. It is copied first because ending the polyline empties the record.
        POINT last = r.pts[499];
        GLIB_EndPolyline();
        r.pts[0] = last;
        r.n = 1;
    }
}

void GLIB_EndPolyline()
{
    PolylineRecord& r = g_polyline;
    if (r.n == 0 || r.style == -2) {
        r.n = 0;
        return;
    }
    // A single point gets a neighbour to its right, since a polyline needs two points to show a
    // pixel.
    if (r.n == 1)
        r.pts[r.n++] = {r.pts[0].x + 1, r.pts[0].y};
    SetLinePen(r.colour, r.width, r.style);
    GLIB_SetDeviceDrawMode(r.mode);
    GLIB_ApplyClip();
    int n = r.n;
    r.n = 0;
    Emit([&](int t) { GLIB_EncPolyline(t, r.pts, n); });
}

// ---- rectangles and polygons ----

void GLIB_DevRectangle(int mode, int x1, int y1, int x2, int y2, int colour, short style, int width, int fill,
                       short fillKind, int fillColour, int opacity)
{
    int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    int cidx, fidx = 0;
    COLORREF c = GLIB_ResolveColour(0, colour, &cidx);
    COLORREF fc = 0;
    if (fill) {
        fc = GLIB_ResolveFillColour(fillColour, &fidx);
        GLIB_SetPen(fidx, fc, 0, 0);
        GLIB_SetBrush(fidx, fc);
        GLIB_SetDeviceDrawMode(mode);
        GLIB_ApplyClip();
        // The corners are inclusive while the fill ends before its right and bottom edge, hence
        // the + 1: corners 10 and 20 fill 11 pixels.
        Emit([&](int tg) { GLIB_EncFillRect(tg, l, t, r + 1, b + 1, mode, opacity, fc); });
        // An opaque fill in the outline's colour stands for the solid outline too, so none is
        // drawn.
        if (style == 0 && fc == c && opacity == 255)
            return;
    }
    if (style == -2)
        return;
    if (style == 0) {
        SetLinePen(colour, width, 0);
        GLIB_SetDeviceDrawMode(mode);
        GLIB_ApplyClip();
        POINT pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
        Emit([&](int tg) { GLIB_EncPolyline(tg, pts, 5); });
        return;
    }
    // With a line style the edges are separate lines, and the pattern starts anew at the left or
    // top end of each.
    GLIB_DevLine(mode, l, t, r, t, colour, style, width);
    GLIB_DevLine(mode, r, t, r, b, colour, style, width);
    GLIB_DevLine(mode, r, b, l, b, colour, style, width);
    GLIB_DevLine(mode, l, b, l, t, colour, style, width);
}

void GLIB_BeginPolygon(int mode, int colour, short style, int width, short fillKind, int fillColour, int opacity)
{
    GLIB_POLYGON& p = g_polygon;
    p.mode = (short)mode;
    p.colour = (COLORREF)colour;
    p.style = style;
    // Without an outline the width is -1; the places that draw with it raise it to 0.
    p.width = style == -2 ? -1 : width;
    p.fillKind = fillKind;
    p.fillColour = (COLORREF)fillColour;
    p.opacity = (BYTE)opacity;
    p.count = 0;
    // The box starts inside out, so the first point sets all four limits.
    p.minX = p.minY = 0x7FFFFFFF;
    p.maxX = p.maxY = (int)0x80000000;
    if (!p.points) {
        p.points = (POINT*)MEM_Alloc(400 * sizeof(POINT));
        p.capacity = 400;
    }
}

void GLIB_PolygonPoint(int x, int y)
{
    GLIB_POLYGON& p = g_polygon;
    if (p.count == p.capacity) {
        p.capacity += 400;
        p.points = (POINT*)MEM_Realloc(p.points, p.capacity * sizeof(POINT));
    }
    p.points[p.count++] = {x, y};
    p.minX = std::min(p.minX, x);
    p.maxX = std::max(p.maxX, x);
    p.minY = std::min(p.minY, y);
    p.maxY = std::max(p.maxY, y);
}

void GLIB_EndPolygon()
{
    GLIB_POLYGON& p = g_polygon;
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    int n = p.count;
    p.count = 0;
    if (n == 0)
        return;
    // The box decides before anything is set up: a polygon entirely beyond one side of the clip
    // costs no command.
    if (d->clipRegion && (p.maxX < d->clip[0] || p.minX > d->clip[2] || p.maxY < d->clip[1] || p.minY > d->clip[3]))
        return;
    int colour = (int)p.colour, fillColour = (int)p.fillColour;
    short kind = p.fillKind;
    if (fillColour == -1 || (kind == 1 && p.opacity == 0))
        kind = 0;
    if (n == 1) {
        GLIB_DevPoint(p.points[0].x, p.points[0].y, colour);
        return;
    }
    // Two points enclose no area, so they are drawn as a line even when the outline is switched
    // off; otherwise the figure would vanish.
    if (n == 2) {
        GLIB_DevLine(p.mode, p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y, colour,
                     p.style == -2 ? 0 : p.style, std::max(p.width, 0));
        return;
    }
    if (kind >= 2 && kind <= 7) {
        HRGN shape = CreatePolygonRgn(p.points, n, WINDING);
        HatchRegion(shape, p.mode, kind, fillColour, p.minX, p.minY, p.maxX, p.maxY);
    } else if (kind == 1) {
        int idx;
        COLORREF fc = GLIB_ResolveColour(0, fillColour, &idx);
        // When the brightness changes the colour, the index found for the fill colour no longer
        // describes it, so another index goes with it.
        COLORREF bright = GLIB_ApplyBrightness(fc, GLIB_FillBrightness);
        if (bright != fc)
            idx = 16;
        GLIB_SetPen(idx, bright, 0, 0);
        GLIB_SetBrush(idx, bright);
        GLIB_SetDeviceDrawMode(p.mode);
        GLIB_ApplyClip();
        // The encoder receives the record itself, so the count cleared above is put back for the
        // call.
        p.count = n;
        Emit([&](int t) { GLIB_EncFillPolygon(t, &p, bright); });
        p.count = 0;
    }
    if (p.style == -2)
        return;
    bool allInside = !d->clipRegion || (p.minX >= d->clip[0] && p.maxX <= d->clip[2] && p.minY >= d->clip[1] &&
                                        p.maxY <= d->clip[3]);
    // Fewer than 499 points leaves room in the array of 500 for the repeated first point.
    if (p.style == 0 && allInside && n < 499) {
        // A solid outline wholly inside the clip: one closed polyline covers the same pixels as
        // its edges drawn one by one.
        SetLinePen(colour, std::max(p.width, 0), 0);
        GLIB_SetDeviceDrawMode(p.mode);
        GLIB_ApplyClip();
        POINT closed[500];
        memcpy(closed, p.points, sizeof(POINT) * n);
        closed[n] = closed[0];
        Emit([&](int t) { GLIB_EncPolyline(t, closed, n + 1); });
        return;
    }
    for (int k = 0; k < n; ++k) {
        const POINT& a = p.points[k];
        const POINT& b = p.points[(k + 1) % n];
        // An edge with both ends beyond the same side of the clip cannot show. The others are
        // drawn and cut by the clip.
        if (d->clipRegion && ((a.x < d->clip[0] && b.x < d->clip[0]) || (a.x > d->clip[2] && b.x > d->clip[2]) ||
                              (a.y < d->clip[1] && b.y < d->clip[1]) || (a.y > d->clip[3] && b.y > d->clip[3])))
            continue;
        GLIB_DevLine(p.mode, a.x, a.y, b.x, b.y, colour, p.style, std::max(p.width, 0));
    }
}

// ---- circles, ellipses and arcs ----

namespace {
// Draws radii too small for a proper curve with lines and returns true when it has done so. Radius
// 0 is a point and radius 1 a plus sign, for arcs as well; radii 2 and 3 are handled for whole
// circles only, so their arcs go back to the caller.
bool SmallFigure(int mode, int cx, int cy, int r, int colour, int width, bool full)
{
    if (r == 0) {
        GLIB_DevPoint(cx, cy, colour);
        return true;
    }
    if (r == 1) {
        GLIB_DevLine(mode, cx - 1, cy, cx + 1, cy, colour, 0, width);
        GLIB_DevLine(mode, cx, cy - 1, cx, cy + 1, colour, 0, width);
        return true;
    }
    if (full && (r == 2 || r == 3)) {
        // A diamond of 4 lines for radius 2, an octagon of 8 lines for radius 3.
        static const int d2[5][2] = {{2, 0}, {0, -2}, {-2, 0}, {0, 2}, {2, 0}};
        static const int d3[9][2] = {{3, -1}, {1, -3}, {-1, -3}, {-3, -1}, {-3, 1}, {-1, 3}, {1, 3}, {3, 1}, {3, -1}};
        int n = r == 2 ? 4 : 8;
        for (int k = 0; k < n; ++k) {
            const int* a = r == 2 ? d2[k] : d3[k];
            const int* b = r == 2 ? d2[k + 1] : d3[k + 1];
            GLIB_DevLine(mode, cx + a[0], cy + a[1], cx + b[0], cy + b[1], colour, 0, width);
        }
        return true;
    }
    return false;
}

// Brackets what f encodes between the start and the end of a rotation on the same targets. Without
// the closing command later figures would be rotated too.
template <class F>
void Rotated(int cx, int cy, double rotation, F f)
{
    if (rotation == 0) {
        f();
        return;
    }
    Emit([&](int t) { GLIB_EncRotation(t, 1, cx, cy, rotation); });
    f();
    Emit([&](int t) { GLIB_EncRotation(t, 0, cx, cy, rotation); });
}

// Angles are in radians, counter-clockwise, and device y grows downwards, hence the minus for y:
// centre (100,100), radius 50 and angle pi/2 give (100,50).
void EndPoints(int cx, int cy, int rx, int ry, double start, double end, int* xs, int* ys, int* xe, int* ye)
{
    *xs = Round(cx + rx * cos(start));
    *ys = Round(cy - ry * sin(start));
    *xe = Round(cx + rx * cos(end));
    *ye = Round(cy - ry * sin(end));
}
}  // namespace

void GLIB_DevEllipse(int mode, int cx, int cy, int rx, int ry, int xs, int ys, int xe, int ye, double rotation,
                     int colour, short style, int width)
{
    if (style == -2)
        return;
    bool full = xs == xe && ys == ye;
    if (rx == ry && SmallFigure(mode, cx, cy, rx, colour, width, full))
        return;
    // Up to radius 5 the outline is too short to show a pattern and is drawn solid.
    if (std::max(rx, ry) <= 5)
        style = 0;
    // Unrotated circles with a line style, or with a radius of 100000 and more, go to the wide-arc
    // command; the rest relies on the pen for its style.
    if ((style != 0 || rx >= 100000) && rx == ry && rotation == 0) {
        SetLinePen(colour, width, 0);
        GLIB_SetDeviceDrawMode(mode);
        GLIB_ApplyClip();
        Emit([&](int t) { GLIB_EncWideArc(t, style, width, cx, cy, rx, xs, ys, xe, ye); });
        return;
    }
    SetLinePen(colour, width, style);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    // GDI leaves out the right and bottom edge of the bounding box, so 1 is added: cx = 10 and rx
    // = 3 give 7 to 14 and cover 7 to 13.
    Rotated(cx, cy, rotation, [&] {
        Emit([&](int t) { GLIB_EncArc(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, xs, ys, xe, ye); });
    });
}

void GLIB_DevCircle(int mode, int cx, int cy, int rx, int ry, double rotation, int colour, short style, int width,
                    short fillKind, int fillColour, int opacity)
{
    if (fillColour == -1 || fillKind == 0 || (fillKind == 1 && opacity == 0)) {
        GLIB_DevEllipse(mode, cx, cy, rx, ry, cx + rx, cy, cx + rx, cy, rotation, colour, style, width);
        return;
    }
    if (rx <= 1 && ry <= 1) {
        GLIB_DevPoint(cx, cy, fillColour);
        return;
    }
    if (fillKind >= 2) {
        HRGN shape = CreateEllipticRgn(cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
        HatchRegion(shape, mode, fillKind, fillColour, cx - rx, cy - ry, cx + rx, cy + ry);
        GLIB_DevEllipse(mode, cx, cy, rx, ry, cx + rx, cy, cx + rx, cy, rotation, colour, style, width);
        return;
    }
    int fidx;
    COLORREF fc = GLIB_ResolveColour(0, fillColour, &fidx);
    GLIB_SetBrush(fidx, fc);
    // A solid outline is drawn by the ellipse command with its pen. For other styles the pen takes
    // the fill colour, and the outline follows at the end.
    bool gdiOutline = style == 0;
    if (gdiOutline)
        SetLinePen(colour, width, 0);
    else
        GLIB_SetPen(fidx, fc, -1, 0);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    bool translucent = opacity < 255 && mode == 0;
    Rotated(cx, cy, rotation, [&] {
        Emit([&](int t) {
            if (translucent && gdiOutline) {
                // GDI+ fills; GDI draws the outline only, with the null brush selected.
                GLIB_EncPushObject(t, GetStockObject(NULL_BRUSH));
                GLIB_EncEllipse(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, mode, 0, opacity, fc);
                GLIB_EncPopObject(t);
            } else {
                GLIB_EncEllipse(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, mode, gdiOutline ? 0 : style,
                                translucent ? opacity : 255, fc);
            }
        });
    });
    // Comes after the fill, which would otherwise cover the inner half of the outline.
    if (!gdiOutline && style != -2)
        GLIB_DevEllipse(mode, cx, cy, rx, ry, cx + rx, cy, cx + rx, cy, rotation, colour, style, width);
}

void GLIB_DevPie(int mode, int cx, int cy, int rx, int ry, int xs, int ys, int xe, int ye, double rotation,
                 int colour, short style, int width, int fillColour)
{
    int fidx;
    COLORREF fc = GLIB_ResolveColour(0, fillColour, &fidx);
    GLIB_SetBrush(fidx, fc);
    if (style == 0)
        SetLinePen(colour, width, 0);
    else
        GLIB_SetPen(fidx, fc, -1, 0);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    Rotated(cx, cy, rotation, [&] {
        Emit([&](int t) { GLIB_EncPie(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, xs, ys, xe, ye); });
    });
}

void GLIB_DevPieSector(int mode, int cx, int cy, int rx, int ry, double start, double end, double rotation,
                       int colour, short style, int width, short fillKind, int fillColour, int opacity)
{
    int xs, ys, xe, ye;
    EndPoints(cx, cy, rx, ry, start, end, &xs, &ys, &xe, &ye);
    // Without a fill the sector is its arc and the two radii from the centre.
    if (fillColour == -1 || fillKind == 0) {
        GLIB_DevEllipse(mode, cx, cy, rx, ry, xs, ys, xe, ye, rotation, colour, style, width);
        GLIB_DevLine(mode, cx, cy, xs, ys, colour, style, width);
        GLIB_DevLine(mode, cx, cy, xe, ye, colour, style, width);
        return;
    }
    // A translucent sector is passed by its angles, with both colours in the command, so neither
    // pen nor brush is set here.
    if (opacity < 255 && mode == 0) {
        COLORREF pc = GLIB_ResolveColour(0, colour, nullptr);
        COLORREF fc = GLIB_ResolveColour(0, fillColour, nullptr);
        GLIB_ApplyClip();
        Rotated(cx, cy, rotation, [&] {
            Emit([&](int t) {
                GLIB_EncPie2(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, start, end, mode, style, width,
                             opacity, pc, fc);
            });
        });
        return;
    }
    GLIB_DevPie(mode, cx, cy, rx, ry, xs, ys, xe, ye, rotation, colour, style, width, fillColour);
}

void GLIB_DevArcSegment(int mode, int cx, int cy, int rx, int ry, double start, double end, double rotation,
                        int colour, short style, int width, short fillKind, int fillColour, int opacity)
{
    COLORREF pc = GLIB_ResolveColour(0, colour, nullptr);
    // A fill colour of -1 means no fill and must not be resolved as a colour; kind 0 then tells
    // the command to leave the fill out.
    COLORREF fc = fillColour == -1 ? 0 : GLIB_ResolveColour(0, fillColour, nullptr);
    short kind = fillColour == -1 ? 0 : fillKind;
    GLIB_ApplyClip();
    Rotated(cx, cy, rotation, [&] {
        Emit([&](int t) {
            GLIB_EncArcBand(t, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1, start, end, mode, style, width, kind,
                            opacity, pc, fc);
        });
    });
}

void GLIB_DevPolyBezier(int mode, int colour, short style, int width, int count, const POINT* points)
{
    if (count < 2 || style == -2)
        return;
    SetLinePen(colour, width, style);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    Emit([&](int t) { GLIB_EncPolyBezier(t, points, count); });
}

// ---- text ----

void GLIB_DrawTextDevice(int x, int y, int cw, int ch, int weight, double angle, double slant, const char* text,
                         int colour, int bkColour, int face, int bkMode, int mode)
{
    if (cw == 0 || ch == 0 || !text)
        return;
    // In mode 12 the limit is the area of a character cell: 5000 x 2500 is refused. Multiplying as
    // double keeps the product from overflowing.
    if (mode == 12) {
        if ((double)cw * ch > 10000000.0)
            return;
    } else if (abs(cw) > 40000 || abs(ch) > 40000) {
        return;
    }
    int len = (int)strlen(text);
    if (len == 0)
        return;
    if (len > 1024) {
        // The replay's advance table holds 1024 entries: cut without splitting a character.
        int k = 0;
        while (k < len) {
            unsigned char c = (unsigned char)text[k];
            int step = SJIS_IsLeadByte(c) ? 2 : 1;
            // A two-byte character that starts at byte 1023 would end at 1025, so the text is cut
            // to 1023 bytes.
            if (k + step > 1024)
                break;
            k += step;
        }
        len = k;
    }
    COLORREF tc = GLIB_ResolveColour(0, colour, nullptr);
    COLORREF bc = GLIB_ResolveFillColour(bkColour, nullptr);
    if (face > 254 || face < 0)
        face = 0;
    // Radians become tenths of a degree, cut to a whole number: 0.5 gives 286.
    int esc = (int)(angle * 57.29577951308232 * 10);
    GLIB_SetFont(ch, cw, weight, esc, face);
    GLIB_SetTextColourCached(tc);
    GLIB_SetBkColourCached(bc);
    GLIB_SetDeviceDrawMode(mode);
    GLIB_ApplyClip();
    int box = 0;
    // The opaque background mode is switched on for this text alone and set back at the end. The
    // box is used for unrotated text only.
    if (bkMode == 1) {
        Emit([&](int t) { GLIB_EncSetBkMode(t, OPAQUE); });
        box = esc == 0 ? 1 : 0;
    }
    bool xorMode = mode == 12;
    // Rotated text in mode 12 is sent as a path, whose command carries no colour, so the brush has
    // to hold the text colour.
    if (xorMode && esc != 0)
        GLIB_SetBrush(16, tc);
    Emit([&](int t) {
        if (slant != 0)
            GLIB_EncTransformBox(t, 1, x, y, cw * len, ch, angle, slant);
        // Opaque text outside mode 12 takes the plain command. Unrotated text in mode 12 and
        // translucent text take the extended one, which carries its colours; what remains is
        // rotated text in mode 12, drawn as a path.
        if (!xorMode && GLIB_TextOpacity >= 255)
            GLIB_EncText(t, x, y, ch, cw, weight, box, text, len);
        else if ((xorMode && esc == 0) || GLIB_TextOpacity < 255)
            GLIB_EncTextEx(t, x, y, ch, cw, weight, esc, text, len, tc, bc, (short)face, (short)(bkMode == 1),
                           GLIB_TextOpacity < 255 ? GLIB_TextOpacity : 255);
        else
            GLIB_EncTextPath(t, x, y, cw, weight, text, len);
        // Ends the slant on the same target, so that it does not reach later drawing.
        if (slant != 0)
            GLIB_EncTransformBox(t, 0, x, y, cw * len, ch, angle, slant);
    });
    if (bkMode == 1)
        Emit([&](int t) { GLIB_EncSetBkMode(t, TRANSPARENT); });
}
