// Shared helpers of the world-coordinate and text primitives.
#pragma once
#include "glib/glib.h"
#include "glib/glib_device.h"
#include <algorithm>
#include <cstring>

namespace glib_detail {

// Closes recording for the rest of a primitive so that what it calls records nothing.
struct SuspendRecording {
    short saved;
    SuspendRecording() : saved(GLIB_State.openSegment) { GLIB_State.openSegment = -1; }
    // Puts back the value seen by its own constructor, so nested objects work as long as they end
    // in reverse order, as locals do.
    ~SuspendRecording() { GLIB_State.openSegment = saved; }
};

inline bool Recording() { return GLIB_State.openSegment >= 0; }

inline short ResolveStyle(short style) { return style == -1 ? GLIB_Attr.lineStyle : style; }
inline int ResolveColour(int colour)
{
    if (colour == -1)
        return GLIB_Attr.colour;
    if (colour == -2)
        return GLIB_Attr.background;
    return colour;
}
// Unlike ResolveColour, this lets -1 through unchanged, so the caller has to deal with it.
inline int ResolveFill(int fill) { return fill == -2 ? GLIB_Attr.background : fill; }

inline int PixX(const GLIB_VIEW& v, double x) { return GLIB_Round(x * v.sx + v.ox); }
// Device y runs downwards, so the rounded value is taken from the bottom edge: with devRect[3] =
// 479 a value of 100 becomes 379.
inline int PixY(const GLIB_VIEW& v, double y) { return GLIB_State.devRect[3] - GLIB_Round(y * v.sy + v.oy); }

// A negative line width is in millimetres on the device (GLIB_SetLineWidthMm).
inline double DevicePixelsPerMm() { return GLIB_State.pixPer100mm * 0.01; }

// A width of -0.5 at 400 pixels per 100 mm gives 0.5 * 4 = 2 pixels in every view, while a
// positive width grows with the view's x scale.
inline int PixelWidth(const GLIB_VIEW& v, short style)
{
    if (style == -2)
        return 0;
    if (GLIB_Attr.lineWidth < 0)
        return GLIB_Round(-GLIB_Attr.lineWidth * DevicePixelsPerMm());
    return GLIB_Round(GLIB_Attr.lineWidth * v.sx);
}

inline double WorldPerPixel(short n) { return GLIB_State.pixelSize * GLIB_Views[n].fx; }

// The current line width in world units of view n.
inline double WorldLineWidth(short n)
{
    if (GLIB_Attr.lineWidth < 0)
        return -GLIB_Attr.lineWidth * DevicePixelsPerMm() * WorldPerPixel(n);
    return GLIB_Attr.lineWidth;
}

// The margin keeps a line whose centre lies just outside the window but whose thickness reaches
// into it. The window corners may be in either order; the box comes out lowest first, as Inside
// expects.
inline void WidenedBox(short n, double extra, double box[4])
{
    const GLIB_VIEW& v = GLIB_Views[n];
    double m = WorldPerPixel(n) + WorldLineWidth(n) + extra;
    box[0] = std::min(v.wx1, v.wx2) - m;
    box[1] = std::min(v.wy1, v.wy2) - m;
    box[2] = std::max(v.wx1, v.wx2) + m;
    box[3] = std::max(v.wy1, v.wy2) + m;
}

inline double PolygonMargin(short n) { return 0.01 * (GLIB_Views[n].wx2 - GLIB_Views[n].wx1); }

// Touching counts: with a window from 0 to 10, a centre at 12 and r = 2 still pass in x.
inline bool SquareTouchesWindow(const GLIB_VIEW& v, double cx, double cy, double r)
{
    double x1 = std::min(v.wx1, v.wx2), x2 = std::max(v.wx1, v.wx2);
    double y1 = std::min(v.wy1, v.wy2), y2 = std::max(v.wy1, v.wy2);
    return cx + r >= x1 && cx - r <= x2 && cy + r >= y1 && cy - r <= y2;
}

inline bool Inside(const double b[4], double x, double y) { return x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]; }

// Runs f for every active view of the draw list, selecting and clipping each.
template <class F>
void ForEachView(F f)
{
    short first = GLIB_State.currentView;
    short count = GLIB_State.drawCount;
    short list[GLIB_VIEW_COUNT];
    // The walk uses a copy, so f may change the draw list without disturbing it.
    memcpy(list, GLIB_State.drawList, sizeof(short) * count);
    bool otherClip = false;
    for (short k = 0; k < count; ++k) {
        short i = list[k];
        if (!GLIB_Views[i].active)
            continue;
        if (i != GLIB_State.currentView)
            GLIB_SelectView(i);
        if (GLIB_State.clipView != i) {
            GLIB_ApplyViewClip(i);
            otherClip |= i != first;
        }
        if (GLIB_EraseCursorHook)
            GLIB_EraseCursorHook();
        f(i, GLIB_Views[i]);
    }
    if (first >= 0 && GLIB_State.currentView != first)
        GLIB_SelectView(first);
    // The first view's clip is applied again if another view's clip was set on the way or f left a
    // different one. With no view current at the start there is nothing to go back to.
    if (first >= 0 && (otherClip || GLIB_State.clipView != first))
        GLIB_ApplyViewClip(first);
}

// Inactive views in the draw list are moved too.
inline void SetCurrentPoints(double x, double y)
{
    for (short k = 0; k < GLIB_State.drawCount; ++k) {
        GLIB_VIEW& v = GLIB_Views[GLIB_State.drawList[k]];
        v.curX = x;
        v.curY = y;
    }
}

void LineInView(short n, const GLIB_VIEW& v, double x1, double y1, double x2, double y2, int colour, short style,
                int width);
}  // namespace glib_detail
