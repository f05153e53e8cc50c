// Translucent fills and text of the replay, drawn with GDI+ on the graphics object that the
// current device keeps for each DC (drawing thread only).
#include "glib/glib_device.h"
#include "glib/glib_queue.h"
#include <gdiplus.h>
#include <cmath>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Counts brushes really created; a request met by the cached brush does not raise it.
std::atomic<long> GLIB_GdipBrushesCreated{0};

namespace {
// A nonzero target selects the drawing surface and zero the window; the DC and status choices
// below follow the same rule, so the three stay paired.
GpGraphics* GraphicsOf(int target, GLIB_DEVICE* d)
{
    return (GpGraphics*)(target ? d->drawGraphics : d->windowGraphics);
}
HDC DcOf(int target, GLIB_DEVICE* d) { return target ? d->drawDc : d->windowDc; }

// Only failures are stored, so a later success does not hide an earlier error; a later failure
// replaces it.
void Keep(int target, GLIB_DEVICE* d, Status st)
{
    if (st != Ok)
        (target ? d->drawGraphicsStatus : d->windowGraphicsStatus) = st;
}

ARGB Argb(int opacity, COLORREF c)
{
    // COLORREF has red in its lowest byte while ARGB has blue there, so the channels are repacked:
    // opacity 128 with RGB(255, 0, 0) gives 0x80FF0000.
    return ((ARGB)(opacity & 255) << 24) | ((ARGB)GetRValue(c) << 16) | ((ARGB)GetGValue(c) << 8) | GetBValue(c);
}

// Transfers the GDI+ clip to the printer DC after translucent drawing.
void RestoreClip(int target, GLIB_DEVICE* d, GpGraphics* g)
{
    GpRegion* region = nullptr;
    if (GdipCreateRegion(&region) != Ok)
        return;
    if (GdipGetClip(g, region) == Ok) {
        HRGN h = NULL;
        // An infinite region yields a null handle, and then the DC's clip is left alone.
        if (GdipGetRegionHRgn(region, g, &h) == Ok && h) {
            Keep(target, d, GdipSetClipHrgn(g, h, CombineModeReplace));
            SelectClipRgn(DcOf(target, d), h);
            // SelectClipRgn works on a copy, so the handle still belongs to this function and must
            // be deleted.
            DeleteObject(h);
        }
    }
    GdipDeleteRegion(region);
}

template <class F>
void Translucent(int target, int opacity, COLORREF colour, F draw)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    GpGraphics* g = GraphicsOf(target, d);
    if (!g)
        return;
    GpBrush* brush = (GpBrush*)GLIB_GdipSolidBrush(opacity, colour);
    if (!brush)
        return;
    Keep(target, d, GdipSetCompositingMode(g, CompositingModeSourceOver));
    Keep(target, d, draw(g, brush));
    // The synchronous flush completes the GDI+ output before plain GDI calls draw on the same DC.
    Keep(target, d, GdipFlush(g, FlushIntentionSync));
    // Source-copy is the mode left between calls; blending lasts for this one drawing only.
    Keep(target, d, GdipSetCompositingMode(g, CompositingModeSourceCopy));
    if (GLIB_PrintJobOpen && target && d->printer)
        RestoreClip(target, d, g);
}

double Normalise(double a)
{
    const double twoPi = 2 * M_PI;
    a = fmod(a, twoPi);
    // fmod keeps the sign of its argument, so a negative remainder is moved up by one turn: -90
    // degrees becomes 270.
    if (a < 0)
        a += twoPi;
    return a;
}
const double kDeg = 57.29577951308232;
}  // namespace

void GLIB_GdipAngles(double start, double end, double* startDeg, double* sweepDeg)
{
    // Counter-clockwise radians become the clockwise degrees of GDI+. Mirroring reverses the
    // direction, so the arc starts at the mirrored end angle: start 0 and end pi/2 give a start of
    // 270 and a sweep of 90. Normalising the difference also handles arcs that cross the zero
    // angle.
    double s = Normalise(2 * M_PI - start);
    double e = Normalise(2 * M_PI - end);
    *startDeg = e * kDeg;
    *sweepDeg = Normalise(s - e) * kDeg;
}

// Keeps one brush in the queue, keyed by opacity and colour together. The queue owns it, and the
// returned pointer is good only until a request with another key replaces it.
void* GLIB_GdipSolidBrush(int opacity, COLORREF colour)
{
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    unsigned key = Argb(opacity, colour);
    if (q->gdipBrush && q->gdipBrushKey == key)
        return q->gdipBrush;
    if (q->gdipBrush) {
        GdipDeleteBrush((GpBrush*)q->gdipBrush);
        // Cleared before the new brush is created, so that a failed creation returns null and not
        // the deleted brush.
        q->gdipBrush = nullptr;
    }
    GpSolidFill* fill = nullptr;
    if (GdipCreateSolidFill(key, &fill) == Ok) {
        q->gdipBrush = fill;
        q->gdipBrushKey = key;
        ++GLIB_GdipBrushesCreated;
    }
    return q->gdipBrush;
}

void GLIB_GdipFillPolygon(int target, int count, const POINT* points, int mode, int opacity, COLORREF colour)
{
    std::vector<Point> pts(count);
    for (int k = 0; k < count; ++k)
        pts[k] = Point(points[k].x, points[k].y);
    Translucent(target, opacity, colour, [&](GpGraphics* g, GpBrush* b) {
        // Alternate filling leaves areas that the outline encloses an even number of times
        // unpainted.
        return GdipFillPolygonI(g, b, pts.data(), count, FillModeAlternate);
    });
}

void GLIB_GdipFillRect(int target, int l, int t, int r, int b, int mode, int opacity, COLORREF colour)
{
    Translucent(target, opacity, colour, [&](GpGraphics* g, GpBrush* br) {
        // GDI+ takes a width and height instead of the far edges: l = 10 and r = 30 give a width
        // of 20.
        return GdipFillRectangleI(g, br, l, t, r - l, b - t);
    });
}

void GLIB_GdipEllipse(int target, int l, int t, int r, int b, int mode, short style, int opacity, COLORREF colour)
{
    if (mode == 0 && opacity != 255) {
        Translucent(target, opacity, colour, [&](GpGraphics* g, GpBrush* br) {
            return GdipFillEllipseI(g, br, l, t, r - l, b - t);
        });
        // A nonzero style ends after the translucent fill. Otherwise GDI draws the ellipse on top,
        // with the pen and brush currently selected into the DC.
        if (style != 0)
            return;
    }
    Ellipse(DcOf(target, GLIB_CurrentDevice), l, t, r, b);
}

void GLIB_GdipPie(int target, const RECT& box, double start, double end, int mode, short style, int width,
                  int opacity, COLORREF pen, COLORREF fill)
{
    double s, w;
    GLIB_GdipAngles(start, end, &s, &w);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    // Only a translucent fill is painted here; in the other cases just the outline below is drawn.
    if (mode == 0 && opacity != 255) {
        Translucent(target, opacity, fill, [&](GpGraphics* g, GpBrush* br) {
            return GdipFillPieI(g, br, box.left, box.top, bw, bh, (REAL)s, (REAL)w);
        });
        if (style != 0)
            return;
    }
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    GpGraphics* g = GraphicsOf(target, d);
    GpPen* p = nullptr;
    // The outline is fully opaque whatever the fill's opacity, and widths below 1 are raised to 1.
    if (!g || GdipCreatePen1(Argb(255, pen), (REAL)(width < 1 ? 1 : width), UnitPixel, &p) != Ok)
        return;
    Keep(target, d, GdipDrawPieI(g, p, box.left, box.top, bw, bh, (REAL)s, (REAL)w));
    GdipDeletePen(p);
}

void GLIB_GdipArcBand(int target, const RECT& box, double start, double end, int mode, short style, int width,
                      short fillKind, int opacity, COLORREF pen, COLORREF fill)
{
    double s, w;
    GLIB_GdipAngles(start, end, &s, &w);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // Unlike the pie, the fill depends on fillKind and not on opacity, so an opaque fill also goes
    // through GDI+.
    if (mode == 0 && fillKind != 0) {
        Translucent(target, opacity, fill, [&](GpGraphics* g, GpBrush* br) {
            GpPath* path = nullptr;
            Status st = GdipCreatePath(FillModeAlternate, &path);
            if (st != Ok)
                return st;
            GdipAddPathArcI(path, box.left, box.top, bw, bh, (REAL)s, (REAL)w);
            // Closing the figure joins the arc's ends with a straight chord, so the shape does not
            // reach the centre as a pie does.
            GdipClosePathFigure(path);
            st = GdipFillPath(g, br, path);
            GdipDeletePath(path);
            return st;
        });
        if (style != 0)
            return;
    }
    GpGraphics* g = GraphicsOf(target, d);
    GpPen* p = nullptr;
    if (!g || GdipCreatePen1(Argb(255, pen), (REAL)(width < 1 ? 1 : width), UnitPixel, &p) != Ok)
        return;
    // The fill's path is deleted inside its callback, so the outline builds the same shape again.
    GpPath* path = nullptr;
    if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
        GdipAddPathArcI(path, box.left, box.top, bw, bh, (REAL)s, (REAL)w);
        GdipClosePathFigure(path);
        Keep(target, d, GdipDrawPath(g, p, path));
        GdipDeletePath(path);
    }
    GdipDeletePen(p);
}

void GLIB_GdipText(int target, int x, int y, int length, const char* text, COLORREF colour, int opacity)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    HDC dc = DcOf(target, d);
    // The first call only measures. The count can differ from length, because a multibyte
    // character may take several bytes.
    int wn = MultiByteToWideChar(CP_ACP, 0, text, length, NULL, 0);
    std::vector<WCHAR> wide(wn + 1);
    MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), wn);
    Translucent(target, opacity, colour, [&](GpGraphics* g, GpBrush* br) {
        GpFont* font = nullptr;
        // The font is the one selected into the DC, so it must be selected before this call. If
        // GDI+ cannot use it, no text is drawn and the status is recorded.
        Status st = GdipCreateFontFromDC(dc, &font);
        if (st != Ok)
            return st;
        // A layout of zero width and height sets only the starting point, without wrapping the
        // text.
        RectF layout((REAL)x, (REAL)y, 0, 0);
        st = GdipDrawString(g, wide.data(), wn, font, &layout, NULL, br);
        GdipDeleteFont(font);
        return st;
    });
}

void GLIB_GdipResetClip(int target, GLIB_DEVICE* d)
{
    GpGraphics* g = GraphicsOf(target, d);
    // The graphics object and the DC each hold a clip of their own, so both are reset; the DC's is
    // reset even without a graphics object.
    if (g)
        Keep(target, d, GdipResetClip(g));
    SelectClipRgn(DcOf(target, d), NULL);
}
