// Global state of the graphics library, drawing attributes, views and world-to-device
// transforms.
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include "glib/glib_cursor.h"
#include "glib/glib_error_sites.h"
#include "glib/device_slots.h"
#include "sys/sys_gui_thread.h"
#include <cmath>
#include <cstring>

// Keeps the state shared by the drawing code and turns view settings into the factors that map
// world coordinates to pixels. A view pairs a world window with a viewport on one device slot, and
// setting either one ends in GLIB_UpdateViewTransform, which caches the factors. One view is
// current: GLIB_SelectView flushes pending output, then switches device slot, clip and draw list.
// GLIB_Init comes first, because it gives the views usable spans and selects view 0. The attribute
// setters change GLIB_Attr and return the old value, so a caller can put it back.
GLIB_STATE GLIB_State = {-1, -1, {0}, 0, {0}, 0, 0, -1, {0, 0, 1, 1}, {2, 2}, 1.0, 96, 377};
GLIB_ATTR GLIB_Attr;
GLIB_VIEW GLIB_Views[GLIB_VIEW_COUNT];
GLIB_SEGMENT GLIB_Segments[GLIB_SEGMENT_COUNT];
void (*GLIB_EraseCursorHook)() = nullptr;

namespace {
const char* const kFile = GLIB_SOURCE_B;

void EraseCursor()
{
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
}

// A world or viewport span of 0 would divide by zero: it is widened to a tiny extent.
double Span(double a, double b)
{
    // The sign is kept, so a reversed window or viewport gives a negative scale. Span(3, 3) gives
    // 1e-12.
    double d = b - a;
    if (d == 0)
        d = 1e-12;
    return d;
}

void SetDefaults()
{
    GLIB_ATTR& a = GLIB_Attr;
    // Whatever is not set below stays 0, among it the line width, the character spacing and the
    // upper and lower glyph margins.
    memset(&a, 0, sizeof a);
    a.drawEnabled = 1;
    a.fillEnable = 1;
    a.colour = 7;
    a.background = 0;
    a.markKind = 1;
    a.markSize = 1.0;
    a.spare1 = -1.0;
    a.rasterFlag = 255;
    GLIB_TEXT_ATTR& t = a.text;
    t.fontKind = 255;
    // The high digit starts the text at the anchor; the low digit matches neither vertical shift
    // tested in Corners, so the box stands on the anchor.
    t.alignment = 0x11;
    t.alpha = 255;
    t.angle = 0;
    t.sinAngle = 0;
    t.cosAngle = 1.0;
    // Must not be 0: GLIB_SetTextHeight divides by the previous height to rescale the pitches.
    t.height = 1.0;
    t.narrowPitch = 1.0;
    // A margin of 0.1 on each side leaves 0.8 of the pitch for the glyph.
    t.narrowFrac[0] = t.narrowFrac[1] = 0.1;
    t.widePitch = 1.0;
    t.wideFrac[0] = t.wideFrac[1] = 0.1;
}

bool g_initialised = false;

double VerticalExtent() { return (GLIB_State.devRect[3] - GLIB_State.devRect[1]) * GLIB_State.pixelSize; }

// Refreshes the resolution from the selected device, so it has to run after the device slot is
// switched. Without a device context, or with a useless answer, 96 is assumed.
void ReadLogPixels()
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    HDC dc = d->drawDc ? d->drawDc : d->windowDc;
    int lpx = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (lpx <= 0)
        lpx = 96;
    GLIB_State.logPixelsX = lpx;
    // Whole pixels per 100 mm, rounded down: 96 * 1000 / 254 gives 377.
    GLIB_State.pixPer100mm = (unsigned)(lpx * 1000 / 254);
}
}  // namespace

short GLIB_CheckView(short n, bool allowCurrent, const char* file, int line)
{
    // -1 stands for the current view, or for view 0 while none is selected, so callers index
    // GLIB_Views with the returned number and not with their argument.
    if (n == -1 && allowCurrent)
        return GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    if (n < 0 || n >= GLIB_VIEW_COUNT)
        DIAG_LibraryError(0, file, line);
    return n;
}

// Rounds halves away from zero, because the cast cuts towards zero: 2.5 becomes 3 and -2.5 becomes
// -3.
int GLIB_Round(double v) { return (int)(v < 0 ? v - 0.5 : v + 0.5); }

short GLIB_Init()
{
    // With no current view, the GLIB_SelectView(0) below cannot take its early return and really
    // sets up device, clip and draw list.
    GLIB_State.currentView = -1;
    GLIB_State.clipView = -1;
    // Without a device the views still need a valid size: 2 pixels across give a pixel size of 1 /
    // (2 - 1) = 1. This has to precede the resets, which read these values.
    if (APP_CurrentSlot < 0) {
        GLIB_State.devRect[0] = GLIB_State.devRect[1] = 0;
        GLIB_State.devRect[2] = GLIB_State.devRect[3] = 1;
        GLIB_State.devSize[0] = GLIB_State.devSize[1] = 2;
        GLIB_State.pixelSize = 1.0;
    }
    for (short i = 0; i < GLIB_VIEW_COUNT; ++i)
        GLIB_ViewReset(i);
    GLIB_Views[0].defined = 1;
    GLIB_Views[0].active = 1;
    GLIB_State.definedViews[0] = 0;
    GLIB_State.definedCount = 1;
    GLIB_State.viewportStamp = 0;
    SetDefaults();
    GLIB_SelectView(0);
    GLIB_State.openSegment = -1;
    for (short i = 0; i < GLIB_SEGMENT_COUNT; ++i) {
        // Buffers left from an earlier initialisation are released here before their pointers are
        // overwritten.
        if (GLIB_Segments[i].buffer)
            MEM_FreeBuffer(GLIB_Segments[i].buffer);
        GLIB_Segments[i] = GLIB_SEGMENT{0, nullptr, 0, 0};
    }
    GLIB_InitCursors();
    g_initialised = true;
    return 0;
}

void GLIB_ExitResetGraphics()
{
    if (!g_initialised)
        return;
    GLIB_FlushDrawing();
    GLIB_ResetClip();
}

BYTE GLIB_SetFillEnable(short flag)
{
    BYTE previous = GLIB_Attr.fillEnable;
    // Recorded only while a segment is open, so that a replay makes the same change at the same
    // point in the sequence.
    if (GLIB_State.openSegment >= 0)
        GLIB_RecordCommand(91, (int)flag);
    GLIB_Attr.fillEnable = (BYTE)flag;
    return previous;
}

BYTE GLIB_SetDrawMode(int mode)
{
    BYTE previous = GLIB_Attr.drawMode;
    if (GLIB_State.openSegment >= 0)
        GLIB_RecordCommand(90, mode);
    GLIB_Attr.drawMode = (BYTE)mode;
    return previous;
}

double GLIB_SetLineWidth(double width)
{
    double previous = GLIB_Attr.lineWidth;
    // The change is recorded even when drawing is disabled, although the live attribute then keeps
    // its old width.
    if (GLIB_State.openSegment >= 0)
        GLIB_RecordCommand(100, width);
    if (GLIB_Attr.drawEnabled)
        GLIB_Attr.lineWidth = width;
    return previous;
}

// Millimetre widths share the field with the others and are told apart by a negative sign: 0.5 mm
// is stored as -0.5. Zero or less becomes 0.
double GLIB_SetLineWidthMm(double mm) { return GLIB_SetLineWidth(mm > 0 ? -mm : 0.0); }

double GLIB_SetTextHeight(double height)
{
    GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    double previous = t.height;
    if (height == previous)
        return previous;
    // The lower limit keeps the height usable as a divisor for the next change.
    double h = height < 1e-6 ? 1e-6 : height;
    double ratio = h / previous;
    t.height = h;
    // Pitches follow the height so that the character shape is kept: going from height 1 to 2
    // doubles a pitch of 1 to 2. The spacing is not scaled; GLIB_DrawTextMm does that itself.
    t.narrowPitch *= ratio;
    t.widePitch *= ratio;
    return previous;
}

double GLIB_SetTextAngle(double angle)
{
    GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    double previous = t.angle;
    t.angle = angle;
    // Sine and cosine are cached for the glyph loops, so the angle, in radians, must be changed
    // through this function. Angle 0 gets exact values.
    t.sinAngle = angle == 0 ? 0 : sin(angle);
    t.cosAngle = angle == 0 ? 1.0 : cos(angle);
    return previous;
}

int GLIB_WorldToDevice(short view, double length)
{
    view = GLIB_CheckView(view, true, kFile, __LINE__);
    // Only the scale is applied, without the offset, because this converts a length and not a
    // position. The horizontal scale is used.
    return GLIB_Round(length * GLIB_Views[view].sx);
}

// ---- views ----

void GLIB_ViewReset(short n)
{
    n = GLIB_CheckView(n, false, kFile, __LINE__);
    GLIB_VIEW& v = GLIB_Views[n];
    memset(&v, 0, sizeof v);
    v.window = 49;
    // Each view starts in a group of its own, so it is drawn only when it is itself current.
    v.group = n;
    double top = VerticalExtent();
    v.wx1 = v.wy1 = 0;
    v.wx2 = 1;
    // The width is 1 and the height uses the same unit: with a pixel size of 1/800 and device rows
    // 0 to 600, the top is 0.75.
    v.wy2 = top;
    v.vx1 = v.vy1 = 0;
    v.vx2 = 1;
    v.vy2 = top;
    v.pleft = GLIB_State.devRect[0];
    v.pbottom = GLIB_State.devRect[1];
    v.pright = GLIB_State.devRect[2];
    v.ptop = GLIB_State.devRect[3];
    v.clip[0] = GLIB_State.devRect[0];
    v.clip[1] = GLIB_State.devRect[1];
    v.clip[2] = GLIB_State.devRect[2];
    v.clip[3] = GLIB_State.devRect[3];
    v.yxFactor = 1.0;
    GLIB_UpdateViewTransform(n);
}

// Must run after every change of window, viewport or pixel size. Pixels are sx * x + ox; the way
// back from viewport units to world is fx * u + gx. With window x 0 to 10, viewport x 0 to 1 and
// pixel size 0.001, sx is 100, ox is 0 and fx is 10.
double GLIB_UpdateViewTransform(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    GLIB_VIEW& v = GLIB_Views[n];
    double p = GLIB_GetPixelSize(n);
    double vw = Span(v.vx1, v.vx2), vh = Span(v.vy1, v.vy2);
    double ww = Span(v.wx1, v.wx2), wh = Span(v.wy1, v.wy2);
    v.sx = (vw / ww) / p;
    v.ox = (v.vx1 - v.wx1 * vw / ww) / p;
    v.sy = (vh / wh) / p;
    v.oy = (v.vy1 - v.wy1 * vh / wh) / p;
    v.fx = ww / vw;
    v.gx = v.wx1 - v.fx * v.vx1;
    v.fy = wh / vh;
    v.gy = v.wy1 - v.fy * v.vy1;
    return v.sx;
}

void GLIB_SetWindow(short n, double x1, double y1, double x2, double y2)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    EraseCursor();
    GLIB_VIEW& v = GLIB_Views[n];
    v.wx1 = x1;
    v.wy1 = y1;
    v.wx2 = x2;
    v.wy2 = y2;
    GLIB_UpdateViewTransform(n);
}

void GLIB_SetWindowKeepAspect(short n, double x1, double y1, double x2, double y2)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    EraseCursor();
    GLIB_VIEW& v = GLIB_Views[n];
    // Height to width ratio of the viewport, which the window must match once y is multiplied by
    // yxFactor. A factor of 0 counts as 1.
    double a = Span(v.vy1, v.vy2) / Span(v.vx1, v.vx2);
    double f = v.yxFactor == 0 ? 1.0 : v.yxFactor;
    double h = (x2 - x1) * a, t = y2 * f, b = y1 * f, d = t - b;
    // The requested area stays fully visible; one axis only grows about its middle. In a 1 by 0.5
    // viewport with factor 1, a window 10 wide and y 0 to 2 needs height 5, so y becomes -1.5 to
    // 3.5. With y 0 to 8, x 0 to 10 becomes -3 to 13.
    if (h > d) {
        double m = (b + t) / 2;
        v.wx1 = x1;
        v.wx2 = x2;
        v.wy1 = (m - h / 2) / f;
        v.wy2 = (m + h / 2) / f;
    } else {
        double m = (x1 + x2) / 2;
        v.wy1 = b / f;
        v.wy2 = t / f;
        v.wx1 = m - d / a / 2;
        v.wx2 = m + d / a / 2;
    }
    GLIB_UpdateViewTransform(n);
}

void GLIB_ResetWindow(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    GLIB_SetWindow(n, 0, 0, 1, (GLIB_State.devRect[3] - GLIB_State.devRect[1]) * GLIB_GetPixelSize(n));
}

void GLIB_SetViewport(short n, double x1, double y1, double x2, double y2)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    if (x1 == x2 || y1 == y2) {
        // A viewport without area has no transform: the view keeps its old one.
        DIAG_Trace("GLIB_SetViewport: empty viewport of view %d ignored\n", (int)n);
        return;
    }
    EraseCursor();
    // Selected first because GLIB_State.pixelSize, read below, belongs to the selected device.
    short previous = GLIB_SelectView(n);
    GLIB_VIEW& v = GLIB_Views[n];
    v.active = 1;
    if (!v.defined) {
        v.defined = 1;
        // Rebuilding from scratch keeps definedViews in ascending order without duplicates.
        GLIB_State.definedCount = 0;
        for (short i = 0; i < GLIB_VIEW_COUNT; ++i)
            if (GLIB_Views[i].defined)
                GLIB_State.definedViews[GLIB_State.definedCount++] = i;
    }
    v.vx1 = x1;
    v.vy1 = y1;
    v.vx2 = x2;
    v.vy2 = y2;
    // A window without width takes over the viewport coordinates, so world and viewport units
    // coincide.
    if (v.wx1 == v.wx2) {
        v.wx1 = x1;
        v.wy1 = y1;
        v.wx2 = x2;
        v.wy2 = y2;
    }
    GLIB_UpdateViewTransform(n);
    double p = GLIB_State.pixelSize;
    int y1dev = GLIB_State.devRect[3];
    v.pleft = GLIB_Round(x1 / p);
    v.pbottom = GLIB_Round(y1 / p);
    v.pright = GLIB_Round(x2 / p);
    v.ptop = GLIB_Round(y2 / p);
    v.clip[0] = v.pleft;
    // Viewport y runs upwards and device rows run downwards, so top and bottom swap. With
    // devRect[3] = 600, a viewport reaching from pixel 0 to 200 clips to rows 400 to 600.
    v.clip[1] = y1dev - v.ptop;
    v.clip[2] = v.pright;
    v.clip[3] = y1dev - v.pbottom;
    if (GLIB_State.clipView == n)
        GLIB_ApplyViewClip(n);
    // A later stamp marks the view as lying on top for GLIB_FindViewAtPixel.
    v.stamp = ++GLIB_State.viewportStamp;
    GLIB_SelectView(previous < 0 ? n : previous);
    // Needed even after the selection, which returns early when the view is unchanged and so would
    // miss a newly active one.
    GLIB_RebuildDrawList();
}

void GLIB_ResetViewport(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    GLIB_SetViewport(n, 0, 0, 1, (GLIB_State.devRect[3] - GLIB_State.devRect[1]) * GLIB_GetPixelSize(n));
}

HWND GLIB_CurrentViewWindow()
{
    // Other threads get NULL and do not read the view state.
    if (!APP_IsGuiThread())
        return NULL;
    const short n = GLIB_State.currentView;
    if (n >= 0 && n < GLIB_VIEW_COUNT) {
        const int slot = GLIB_Views[n].window;
        // Values 0 and 1 in the slot are not window handles, hence the comparison with 1.
        if (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && (UINT_PTR)APP_DeviceSlot[slot].window > 1 &&
            IsWindow(APP_DeviceSlot[slot].window))
            return APP_DeviceSlot[slot].window;
    }
    return APP_BoxOwner();
}

int GLIB_GetViewWindowNo(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    int slot = GLIB_Views[n].window;
    if (slot < 0 || slot >= APP_DEVICE_SLOT_COUNT)
        return -1;
    return (UINT_PTR)APP_DeviceSlot[slot].window > 1 ? slot : -1;
}

void GLIB_SetViewWindowNo(short n, short slot)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    if (slot < 0 || slot >= APP_DEVICE_SLOT_COUNT)
        DIAG_LibraryError(0, kFile, __LINE__);
    GLIB_Views[n].window = slot;
    // For a view that is not current the new slot takes effect when it is next selected. For the
    // current one, pending output is flushed first so that it still reaches the old device.
    if (n == GLIB_State.currentView) {
        GLIB_FlushPolylineBatch();
        GLIB_FlushDrawing();
        APP_SelectDeviceSlot(slot);
        ReadLogPixels();
        GLIB_State.clipView = -1;
        GLIB_ApplyViewClip(n);
    }
}

// Returns the previously current view, -1 if there was none, or n itself if it was current
// already. Passing a non-negative result back therefore undoes the selection.
short GLIB_SelectView(short n)
{
    n = GLIB_CheckView(n, false, kFile, __LINE__);
    short previous = GLIB_State.currentView;
    if (n == previous)
        return n;
    // Output collected so far belongs to the old device and clip, so it goes out before the slot
    // changes.
    GLIB_FlushPolylineBatch();
    GLIB_QueuePolyPoints();
    GLIB_FlushDrawing();
    APP_SelectDeviceSlot(GLIB_Views[n].window);
    // Set before the draw list is rebuilt, since that picks the views by comparing with
    // currentView.
    GLIB_State.currentView = n;
    GLIB_ApplyViewClip(n);
    GLIB_RebuildDrawList();
    ReadLogPixels();
    GLIB_StyleScale = GLIB_Views[n].sx;
    return previous;
}

void GLIB_ApplyViewClip(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    GLIB_State.clipView = n;
    const int* c = GLIB_Views[n].clip;
    GLIB_SetClipRect(c[0], c[1], c[2], c[3]);
}

void GLIB_SetViewClipArea(short n, double x1, double y1, double x2, double y2)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    GLIB_VIEW& v = GLIB_Views[n];
    if (x1 < v.wx1 || x1 > v.wx2) x1 = v.wx1;
    if (x2 < v.wx1 || x2 > v.wx2) x2 = v.wx2;
    if (y1 < v.wy1 || y1 > v.wy2) y1 = v.wy1;
    if (y2 < v.wy1 || y2 > v.wy2) y2 = v.wy2;
    double p = GLIB_GetPixelSize(n);
    int y1dev = GLIB_State.devRect[3];
    int c[4] = {GLIB_Round(x1 / p), y1dev - GLIB_Round(y2 / p), GLIB_Round(x2 / p), y1dev - GLIB_Round(y1 / p)};
    // An unchanged rectangle needs no flush and no new clip.
    if (memcmp(c, v.clip, sizeof c) == 0)
        return;
    memcpy(v.clip, c, sizeof c);
    if (GLIB_State.clipView == n) {
        // Queued polyline points were meant for the old clip, so they go out before it changes.
        GLIB_FlushPolylineBatch();
        GLIB_SetClipRect(c[0], c[1], c[2], c[3]);
    }
}

// Here y counts upwards from the bottom, like pbottom and ptop, and the edges belong to the view.
// Where views overlap, the one whose viewport was set last wins; the result is -1 if none matches.
short GLIB_FindViewAtPixel(HWND window, int x, int y)
{
    short best = -1;
    int bestStamp = 0;
    for (short i = GLIB_VIEW_COUNT - 1; i >= 0; --i) {
        const GLIB_VIEW& v = GLIB_Views[i];
        if (!v.active || v.stamp <= 0 || v.window < 0 || v.window >= APP_DEVICE_SLOT_COUNT)
            continue;
        if (APP_DeviceSlot[v.window].window != window)
            continue;
        if (x < v.pleft || x > v.pright || y < v.pbottom || y > v.ptop)
            continue;
        if (v.stamp > bestStamp) {
            best = i;
            bestStamp = v.stamp;
        }
    }
    return best;
}

void GLIB_CloseView(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    // The view stays defined, so a later GLIB_SetViewport can revive it. View 0 is the fallback
    // when the current view closes.
    GLIB_Views[n].active = 0;
    GLIB_RebuildDrawList();
    if (n == GLIB_State.currentView && n != 0)
        GLIB_SelectView(0);
}

// Nothing is reserved: the same number comes back until the view becomes active. GLIB_VIEW_COUNT,
// which is no valid view, means that all are taken.
short GLIB_FindFreeView()
{
    for (short i = 50; i < GLIB_VIEW_COUNT; ++i)
        if (!GLIB_Views[i].active)
            return i;
    return GLIB_VIEW_COUNT;
}

double GLIB_GetViewportWidthMm(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    const GLIB_VIEW& v = GLIB_Views[n];
    int slot = v.window;
    int width = (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT) ? APP_DeviceSlot[slot].width : 0;
    if (slot == APP_CurrentSlot || width <= 0)
        width = GLIB_State.devSize[0];
    // Viewport units are fractions of the device width: 0.5 of 960 pixels at 96 per inch is 5
    // inches, or 127 mm.
    return (v.vx2 - v.vx1) * width * 25.4 / GLIB_State.logPixelsX;
}

double GLIB_GetPixelSize(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    int slot = GLIB_Views[n].window;
    if (slot == APP_CurrentSlot || slot < 0 || slot >= APP_DEVICE_SLOT_COUNT || APP_DeviceSlot[slot].width < 2)
        return GLIB_State.pixelSize;
    // Dividing by width - 1 puts x = 1 on the last pixel: 801 pixels give 1/800, and 1 lands on
    // pixel 800. Widths under 2 were sent to the shared value above, as they would divide by zero
    // or less.
    return 1.0 / (APP_DeviceSlot[slot].width - 1);
}

double GLIB_GetWorldPerPixel(short n)
{
    n = GLIB_CheckView(n, true, kFile, __LINE__);
    return GLIB_GetPixelSize(n) * GLIB_Views[n].fx;
}

bool GLIB_IsScaleWithin(double x)
{
    // A negative limit means no limit.
    if (x < 0)
        return true;
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    // Compares world units per pixel with millimetres per pixel times x, so x is the largest
    // allowed number of world units per millimetre. At 377 pixels per 100 mm and x = 2, the limit
    // is about 0.53 world units per pixel.
    return GLIB_State.pixelSize * GLIB_Views[n].fx <= (100.0 / GLIB_State.pixPer100mm) * x;
}

void GLIB_RebuildDrawList()
{
    GLIB_State.drawCount = 0;
    short cur = GLIB_State.currentView;
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short i = GLIB_State.definedViews[k];
        const GLIB_VIEW& v = GLIB_Views[i];
        // A view is drawn along with the current one when its group names the current view: with
        // view 0 current, an active view 3 of group 0 is listed too.
        if (v.active && (v.group == cur || i == cur))
            GLIB_State.drawList[GLIB_State.drawCount++] = i;
    }
}

void GLIB_DrawViewFrames()
{
    short first = GLIB_State.currentView;
    short list[GLIB_VIEW_COUNT];
    short count = GLIB_State.drawCount;
    // Worked from a copy, because each GLIB_SelectView in the loop rebuilds the shared draw list.
    memcpy(list, GLIB_State.drawList, sizeof list);
    int bg = GLIB_Attr.background;
    for (short k = 0; k < count; ++k) {
        short i = list[k];
        if (!GLIB_Views[i].active)
            continue;
        GLIB_SelectView(i);
        GLIB_ApplyViewClip(i);
        const GLIB_VIEW& v = GLIB_Views[i];
        GLIB_DrawRectangle(v.wx1, v.wy1, v.wx2, v.wy2, 0, bg, 1, bg, 255);
    }
    GLIB_SelectView(first);
    GLIB_ApplyViewClip(first);
}

void GLIB_MoveTo(double x, double y)
{
    // Every listed view keeps its own current point, so each one in the draw list has to be moved.
    for (short k = 0; k < GLIB_State.drawCount; ++k) {
        GLIB_VIEW& v = GLIB_Views[GLIB_State.drawList[k]];
        v.curX = x;
        v.curY = y;
    }
}
