// Graphics cursor, cursor slots, pixel-to-world conversion and blinking.
#include "glib/glib_cursor.h"
#include "glib/device_slots.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_segment.h"
#include "seams/seams.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// Shows the graphics cursor by drawing it in a mode where a second identical drawing removes the
// first. A mouse pixel becomes a view and a world point in GLIB_PixelToWorld; GLIB_MoveCursor then
// erases the old shape, copies the live values into the shown fields and draws from those, and
// GLIB_EraseCursor repeats that drawing. Whatever the drawing reads must therefore stay the same
// between the two, or traces remain. Blinking replays one segment on the same principle, with
// phase telling whether it is on the screen.
GLIB_CURSOR_STATE GLIB_Cursor;
GLIB_CURSOR_SLOT GLIB_CursorSlots[GLIB_VIEW_COUNT];
GLIB_BLINK GLIB_Blink;
int GLIB_CursorSize = 8;

namespace {
// Set while DrawShape runs, so that an erase call arriving from inside its own drawing does not
// start a second DrawShape.
bool g_drawing = false;

bool ViewOnWindow(short v, HWND window)
{
    const GLIB_VIEW& view = GLIB_Views[v];
    int slot = view.window;
    return slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && APP_DeviceSlot[slot].window == window;
}

bool Contains(const GLIB_VIEW& v, int x, int y)
{
    return x >= v.pleft && x <= v.pright && y >= v.pbottom && y <= v.ptop;
}

void ToPixel(const GLIB_VIEW& v, double wx, double wy, int* x, int* y)
{
    *x = GLIB_Round(wx * v.sx + v.ox);
    *y = GLIB_Round(wy * v.sy + v.oy);
}

// Nearest line of the grid origin + k * pitch; pitch must not be zero. Halves go away from the
// reduced origin o. For c = 7.3, pitch 2 and origin 5: o = 1, d = 6.3, floor(3.15 + 0.5) = 3,
// which gives 7.
double Snap(double c, double pitch, double origin)
{
    double o = fmod(origin, pitch);
    double d = c - o;
    double s = d < 0 ? -1.0 : 1.0;
    return o + pitch * s * floor(fabs(d) / pitch + 0.5);
}

// The coordinate read-out beside the cursor: the slot's labels with the world point through
// the slot's display factors (x' = a x + b y + c, y' = d x + e y), one line each, above and to
// the right of the cursor, or on the other side where the view's edge would cut it. Drawn in
// the reversible mode like the cursor itself, so that drawing it again removes it.
void DrawReadOut(const GLIB_VIEW& view, const GLIB_CURSOR_SLOT& slot, int colour)
{
    const GLIB_CURSOR_STATE& c = GLIB_Cursor;
    const double* f = slot.factors;
    const double X = f[0] * c.shownWx + f[1] * c.shownWy + f[2];
    const double Y = f[3] * c.shownWx + f[4] * c.shownWy;
    char lines[2][64];
    snprintf(lines[0], sizeof lines[0], "%.8s%.*f", slot.xLabel, (int)c.shownDecimals, X);
    snprintf(lines[1], sizeof lines[1], "%.8s%.*f", slot.yLabel, (int)c.shownDecimals, Y);
    const int h = c.shownTextSize > 0 ? c.shownTextSize : 1;
    const int w = h / 2 > 0 ? h / 2 : 1;
    const int width = w * (int)(strlen(lines[0]) > strlen(lines[1]) ? strlen(lines[0]) : strlen(lines[1]));
    const int gap = GLIB_CursorSize + 4;
    // Pixels with y from the bottom: the left edge and the bottom of the lower line.
    int left = c.shownX + gap, bottom = c.shownY + gap;
    // Changes sides only when the other side has room. With gap 12, width 70, shownX 100 and a
    // view from 0 to 150, 112 + 70 passes 150 while 100 - 82 = 18 fits, so left becomes 18.
    if (left + width > view.pright && c.shownX - gap - width >= view.pleft)
        left = c.shownX - gap - width;
    if (bottom + 2 * h > view.ptop && c.shownY - gap - 2 * h >= view.pbottom)
        bottom = c.shownY - gap - 2 * h;
    const int deviceBottom = GLIB_State.devRect[3];
    for (int k = 0; k < 2; ++k) {
        // Turns y from the bottom into y from the top: with deviceBottom 600, bottom 100 and h 14
        // the two tops are 472 and 486.
        const int top = deviceBottom - (bottom + (2 - k) * h);
        GLIB_DrawTextDevice(left, top, w, h, 4, 0, 0, lines[k], colour, -1, 0, 0, 12);
    }
}

// Draws (or, drawn again, removes) the cursor shape shown in the cursor state.
void DrawShape()
{
    // The anchor, the colour, GLIB_CursorSize and the slot's labels, factors and hook are read
    // live, not from shown copies, so the cursor must be erased before one of them changes.
    GLIB_CURSOR_STATE& c = GLIB_Cursor;
    short v = c.shownView;
    if (v < 0 || v >= GLIB_VIEW_COUNT)
        return;
    g_drawing = true;
    short saved = GLIB_State.openSegment;
    if (saved >= 0) {
        GLIB_State.openSegment = -1;
        GLIB_FlushDrawing();
    }
    short previous = GLIB_SelectView(v);
    // Drawn and removed with the view's own clip, whatever clip the caller has set meanwhile.
    GLIB_DEVICE* device = GLIB_CurrentDevice;
    int clip[4] = {device->clip[0], device->clip[1], device->clip[2], device->clip[3]};
    bool hadClip = device->clipRegion != NULL;
    short clipView = GLIB_State.clipView;
    GLIB_ApplyViewClip(v);
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    GLIB_Attr.drawMode = 12;
    GLIB_Attr.lineWidth = 0;
    GLIB_Attr.drawEnabled = 1;
    const GLIB_VIEW& view = GLIB_Views[v];
    int colour = c.colour;
    int x = c.shownX, y = c.shownY, s = GLIB_CursorSize;
    int kind = c.shownKind;
    // The stored kinds 17 and 18 become 1 and 4. A kind without a shape, such as 0, still lets the
    // band, the read-out and the hook draw.
    if (kind == GLIB_CURSOR_PLAIN)
        kind = 1;
    else if (kind == GLIB_CURSOR_CROSS_HAIR)
        kind = 4;
    if (kind == 1 || kind == 3) {
        // A GDI line leaves out its end pixel, hence the + 1: at x = 100 and s = 8 the line runs
        // from 92 to 109 and covers 92 to 108.
        GLIB_DrawLinePixels(x - s, y, x + s + 1, y, colour);
        GLIB_DrawLinePixels(x, y - s, x, y + s + 1, colour);
    }
    if (kind == 4) {
        GLIB_DrawLinePixels(view.pleft, y, view.pright + 1, y, colour);
        GLIB_DrawLinePixels(x, view.pbottom, x, view.ptop + 1, colour);
    }
    if (kind == 2 || kind == 3)
        GLIB_DrawRectanglePixels(x - s, y - s, x + s, y + s, 0, colour, -1);
    if (c.shownBand == 1 || c.shownBand == 2) {
        int ax, ay;
        ToPixel(view, c.anchorX, c.anchorY, &ax, &ay);
        if (c.shownBand == 1)
            GLIB_DrawLinePixels(ax, ay, x, y, colour);
        else
            GLIB_DrawRectanglePixels(ax, ay, x, y, 0, colour, -1);
    }
    // The slot is that of the view's group, or of the view itself when the group is out of range;
    // GLIB_MoveCursor must choose the same way.
    GLIB_CURSOR_SLOT& slot = GLIB_CursorSlots[view.group >= 0 && view.group < GLIB_VIEW_COUNT ? view.group : v];
    if (c.shownCoords)
        DrawReadOut(view, slot, colour);
    // The hook runs for the drawing and again for the removal with the same point, so it must draw
    // the same thing both times.
    if (slot.drawHook)
        slot.drawHook(v, c.shownWx, c.shownWy);
    GLIB_RestoreAttributes(&attr);
    if (hadClip)
        GLIB_SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    GLIB_State.clipView = clipView;
    GLIB_FlushDrawing();
    if (previous >= 0 && previous != v)
        GLIB_SelectView(previous);
    if (saved >= 0 && GLIB_Segments[saved].buffer) {
        GLIB_State.openSegment = saved;
        GLIB_Segments[saved].buffer->position = GLIB_Segments[saved].length;
    }
    g_drawing = false;
}

void EraseHook()
{
    if (!g_drawing)
        GLIB_EraseCursor();
}

void ResetSlot(GLIB_CURSOR_SLOT& s)
{
    memset(&s, 0, sizeof s);
    s.mode = 1;
    s.kind = 4;
    s.factors[0] = 1.0;
    s.factors[4] = 1.0;
    strcpy(s.xLabel, "mX:");
    strcpy(s.yLabel, "mY:");
}
}  // namespace

void GLIB_InitCursors()
{
    GLIB_CURSOR_STATE& c = GLIB_Cursor;
    memset(&c, 0, sizeof c);
    // Hidden from the start, so the first GLIB_EraseCursor draws nothing.
    c.hidden = 1;
    c.colour = 7;
    c.kind = 4;
    c.textSize = 14;
    c.decimals = 3;
    c.pitchX = c.pitchY = 0.001;
    c.shownView = -1;
    for (GLIB_CURSOR_SLOT& s : GLIB_CursorSlots)
        ResetSlot(s);
    memset(&GLIB_Blink, 0, sizeof GLIB_Blink);
    GLIB_Blink.view = 0;
    GLIB_Blink.segment = -1;
    GLIB_Blink.segment2 = -1;
    GLIB_EraseCursorHook = EraseHook;
}

namespace {
struct InitCursorState {
    // Runs during static initialisation, so the slots have their defaults and the erase hook is
    // installed before main starts.
    InitCursorState() { GLIB_InitCursors(); }
} g_initCursors;
}  // namespace

short GLIB_FindViewForPixel(HWND window, int x, int y, short* group)
{
    auto test = [&](short v) -> bool {
        const GLIB_VIEW& view = GLIB_Views[v];
        if (!view.active || !ViewOnWindow(v, window) || !Contains(view, x, y))
            return false;
        short g = view.group;
        return g >= 0 && g < GLIB_VIEW_COUNT && GLIB_Views[g].active;
    };
    // Views 49 down to 0 are tried before 99 down to 50, and the higher number wins within each
    // range: a pixel inside views 3, 12 and 60 gives 12.
    for (short v = 49; v >= 0; --v)
        if (test(v)) {
            if (group)
                *group = GLIB_Views[v].group;
            return v;
        }
    for (short v = 99; v >= 50; --v)
        if (test(v)) {
            if (group)
                *group = GLIB_Views[v].group;
            return v;
        }
    if (group)
        *group = -1;
    return -1;
}

short GLIB_PixelToWorld(HWND window, int* x, int* y, double* wx, double* wy)
{
    short group = -1;
    short v = GLIB_FindViewForPixel(window, *x, *y, &group);
    if (v < 0) {
        *wx = *wy = 0;
        return -1;
    }
    const GLIB_VIEW& view = GLIB_Views[v];
    *wx = (*x - view.ox) / view.sx;
    *wy = (*y - view.oy) / view.sy;
    const GLIB_CURSOR_SLOT& slot = GLIB_CursorSlots[group];
    const GLIB_CURSOR_STATE& c = GLIB_Cursor;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // An axis with a pitch of 1e-10 or less is not snapped. Pixel 137 with ox 100 and sx 10 is
    // 3.7; pitch 1 from origin 0 makes it 4, and the pixel moves to 140.
    if (slot.mode >= 16 && (c.pitchX > 1e-10 || c.pitchY > 1e-10) && shift && !ctrl) {
        if (c.pitchX > 1e-10)
            *wx = Snap(*wx, c.pitchX, c.originX);
        if (c.pitchY > 1e-10)
            *wy = Snap(*wy, c.pitchY, c.originY);
        ToPixel(view, *wx, *wy, x, y);
    } else if (slot.adjustHook && slot.adjustHook(v, wx, wy) == 1) {
        ToPixel(view, *wx, *wy, x, y);
    }
    return v;
}

void GLIB_MoveCursor(HWND window, short view, int x, int y, double wx, double wy)
{
    GLIB_CURSOR_STATE& c = GLIB_Cursor;
    // Comes first, since the removal needs the shown fields of the old position.
    GLIB_EraseCursor();
    c.window = window;
    c.x = x;
    c.y = y;
    c.wx = wx;
    c.wy = wy;
    if (c.off || c.suspended || view < 0)
        return;
    const GLIB_VIEW& v = GLIB_Views[view];
    short group = v.group >= 0 && v.group < GLIB_VIEW_COUNT ? v.group : view;
    c.shownView = view;
    c.shownX = x;
    c.shownY = y;
    c.shownWx = wx;
    c.shownWy = wy;
    c.shownKind = (BYTE)GLIB_CursorSlots[group].kind;
    c.shownBand = c.band;
    c.shownCoords = c.showCoords;
    c.shownTextSize = c.textSize;
    c.shownDecimals = c.decimals;
    if (c.shownKind == 0 && c.shownBand == 0 && !c.shownCoords && !GLIB_CursorSlots[group].drawHook)
        return;
    DrawShape();
    c.hidden = 0;
}

void GLIB_TrackCursor()
{
    GLIB_CURSOR_STATE& c = GLIB_Cursor;
    if (c.off || c.tracking != 1 || c.hidden || !c.window || !IsWindow(c.window))
        return;
    int x = c.x, y = c.y;
    double wx, wy;
    // Converts the same pixel again, so a changed view scale or a pressed Shift key moves the
    // cursor without mouse movement.
    short v = GLIB_PixelToWorld(c.window, &x, &y, &wx, &wy);
    if (v != c.shownView || x != c.shownX || y != c.shownY || wx != c.shownWx || wy != c.shownWy)
        GLIB_MoveCursor(c.window, v, x, y, wx, wy);
}

void GLIB_EraseCursor()
{
    GLIB_CURSOR_STATE& c = GLIB_Cursor;
    if (c.hidden || g_drawing) {
        c.hidden = 1;
        return;
    }
    if (!c.off)
        DrawShape();
    c.hidden = 1;
}

void GLIB_SetCursorCallback(int slot, GLIB_CURSOR_DRAW_HOOK draw, GLIB_CURSOR_ADJUST_HOOK adjust)
{
    if (slot < 0 || slot >= GLIB_VIEW_COUNT)
        return;
    // The old hook has to remove what it drew before it is replaced.
    if (!GLIB_Cursor.off && !GLIB_Cursor.hidden)
        GLIB_EraseCursor();
    GLIB_CursorSlots[slot].drawHook = draw;
    GLIB_CursorSlots[slot].adjustHook = adjust;
}

void GLIB_ClearCursorCallback(int slot) { GLIB_SetCursorCallback(slot, nullptr, nullptr); }

void GLIB_SetRubberBand(int kind, double x, double y)
{
    // Erased with the old band and anchor; the new band appears with the next GLIB_MoveCursor.
    GLIB_EraseCursor();
    GLIB_Cursor.band = (short)kind;
    GLIB_Cursor.anchorX = x;
    GLIB_Cursor.anchorY = y;
}

// ---- blinking ----

void GLIB_SetBlink(short view, short segment, unsigned onMs, unsigned offMs)
{
    // Removes a visible segment of the previous blink while its view and number are still stored.
    GLIB_BlinkOff();
    GLIB_Blink.view = view;
    GLIB_Blink.segment = segment;
    GLIB_Blink.onInterval = onMs;
    GLIB_Blink.offInterval = offMs;
    GLIB_Blink.phase = 0;
    GLIB_Blink.busy = 0;
    GLIB_Blink.lastTick = SEAM_GetTickCount();
    GLIB_Blink.on = segment >= 0 && segment < GLIB_SEGMENT_COUNT ? 1 : 0;
}

void GLIB_BlinkToggle()
{
    GLIB_BLINK& b = GLIB_Blink;
    // The busy flag keeps a tick that arrives during the replay from toggling again.
    if (!b.on || b.busy || b.segment < 0 || b.segment >= GLIB_SEGMENT_COUNT)
        return;
    b.busy = 1;
    short saved = GLIB_State.openSegment;
    if (saved >= 0) {
        GLIB_State.openSegment = -1;
        GLIB_FlushDrawing();
    }
    short previous = GLIB_SelectView(b.view);
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    if (!GLIB_Cursor.hidden)
        GLIB_EraseCursor();
    // Replayed in the reversible mode, so that the second replay removes the first.
    GLIB_Attr.drawMode = 12;
    GLIB_ReplaySegment(b.segment, 0, 0, LLONG_MAX);
    b.phase = b.phase == 0 ? 1 : 0;
    GLIB_FlushDrawing();
    GLIB_RestoreAttributes(&attr);
    if (previous >= 0 && previous != b.view)
        GLIB_SelectView(previous);
    if (saved >= 0 && GLIB_Segments[saved].buffer) {
        GLIB_State.openSegment = saved;
        GLIB_Segments[saved].buffer->position = GLIB_Segments[saved].length;
    }
    b.busy = 0;
    b.lastTick = SEAM_GetTickCount();
}

unsigned GLIB_BlinkRemaining()
{
    const GLIB_BLINK& b = GLIB_Blink;
    if (!b.on || b.busy)
        return 0;
    unsigned interval = b.phase == 0 ? b.offInterval : b.onInterval;
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    unsigned elapsed = SEAM_GetTickCount() - b.lastTick;
    return elapsed >= interval ? 0 : interval - elapsed;
}

void GLIB_BlinkTick()
{
    const GLIB_BLINK& b = GLIB_Blink;
    // GLIB_BlinkRemaining also returns 0 when blinking is off or held, hence the separate test.
    if (!b.on || b.busy)
        return;
    if (GLIB_BlinkRemaining() == 0)
        GLIB_BlinkToggle();
}

void GLIB_BlinkOff()
{
    GLIB_BLINK& b = GLIB_Blink;
    // Phase 1 means the segment is visible. Toggling needs the on flag still set, so this precedes
    // the reset.
    if (b.on && b.phase == 1)
        GLIB_BlinkToggle();
    b.phase = 0;
    b.on = 0;
}
