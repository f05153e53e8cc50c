// Device state of the current output device: colour rule, pen, brush, font and drawing-mode
// caches (a cache hit queues nothing), clip, output switches and small window services.
#include "glib/glib_device.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_error_sites.h"
#include "sys/msg_box.h"
#include "sys/sys_gui_thread.h"
#include <gdiplus.h>
#include <cmath>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Turns colour, pen, brush, font, drawing-mode and clip requests into queued GDI commands for the
// current device, where target 0 is the window DC and target 1 the drawing DC. The setters compare
// a request with the values kept in GLIB_CurrentDevice, queue a command on a difference and then
// store the new values, so those fields must keep matching what was last queued. A clip rectangle
// is only stored when set and reaches the queue when GLIB_ApplyClip runs ahead of drawing.
// Functions that touch a DC or window directly flush the queue first, so that earlier drawing
// lands before theirs.
GLIB_LINE_STYLE GLIB_LineStyles[GLIB_LINE_STYLE_COUNT] = {
    {0, 0, {0}},
    {0, 2, {4, 4}},
    {0, 4, {12, 4, 4, 4}},
    {0, 6, {12, 4, 4, 4, 4, 4}},
    {0, 2, {8, 8}},
    {0, 4, {24, 8, 8, 8}},
    {0, 6, {24, 8, 8, 8, 8, 8}},
    {0, 2, {2, 2}},
};
int GLIB_BackgroundColour = 0;
bool GLIB_DirectDrawing = true;
bool GLIB_BackBuffer = true;
// Bit value 2 pins GLIB_DirectDrawing: the suspend and present functions still flush and return
// the old value, but leave the switch as it is.
int GLIB_KeepSwitchesSetting = 0;
double GLIB_StyleScale = 1.0;
bool GLIB_PrintJobOpen = false;
// In hundredths of a millimetre, as the conversion in GLIB_SetPen shows.
int GLIB_MinPrintedWidth = 0;
int GLIB_PrinterPixPer100mm = 0;
int GLIB_FillBrightness = 0;
int GLIB_TextOpacity = 255;

namespace {
const int kRop[13] = {R2_COPYPEN,     R2_NOTCOPYPEN, R2_NOP,         R2_NOT,         R2_MERGEPEN,
                      R2_MERGENOTPEN, R2_MERGEPENNOT, R2_NOTMERGEPEN, R2_MASKPEN,     R2_MASKNOTPEN,
                      R2_MASKPENNOT,  R2_NOTMASKPEN, R2_XORPEN};
const COLORREF kWhite = RGB(255, 255, 255);
int g_cursorKind = 0;

// Values 0 to 15 pick a palette entry; anything else is a literal colour cut to its low 24 bits.
// In that case the index is the raw value, so a result outside 0 to 15 tells GLIB_SetPen that no
// palette pen fits.
COLORREF Plain(int colour, int* index)
{
    if (colour >= 0 && colour <= 15) {
        *index = colour;
        return APP_PaletteColour[colour];
    }
    *index = colour;
    return (COLORREF)colour & 0xFFFFFF;
}

// The printer and monochrome swap of background and white.
COLORREF Swap(COLORREF c, int* index)
{
    // The swap compares resolved colours, so a literal equal to the background's palette colour is
    // swapped too.
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (!d->printer && d->colourMode != 1)
        return c;
    int bkIndex;
    COLORREF bk = Plain(GLIB_BackgroundColour, &bkIndex);
    if (bk == kWhite)
        return c;
    if (c == bk) {
        *index = 7;
        return kWhite;
    }
    if (c == kWhite) {
        *index = bkIndex;
        return bk;
    }
    return c;
}

// State commands go to both DCs of a window slot in one record.
int BothTargets() { return GLIB_CurrentDevice->windowDc ? 2 : 1; }
}  // namespace

int GLIB_DrawModeRop(int index) { return (index >= 0 && index <= 12) ? kRop[index] : R2_COPYPEN; }

// Governs drawing only. State commands go to the window DC whenever there is one, even with direct
// drawing off, so the single set of cached values stays true for both DCs when the switch comes
// back on.
bool GLIB_DrawsWindow() { return GLIB_CurrentDevice->windowDc && GLIB_DirectDrawing; }

COLORREF GLIB_ResolveColour(int keep, int colour, int* index)
{
    int idx;
    COLORREF c = Swap(Plain(colour, &idx), &idx);
    // Runs after the swap, so the background colour has already become white and survives. On a
    // monochrome device with a blue background, blue comes out white, while white becomes blue and
    // then black. A nonzero keep skips this step.
    if (!keep && GLIB_CurrentDevice->colourMode == 1 && c != kWhite) {
        c = 0;
        idx = 0;
    }
    if (index)
        *index = idx;
    return c;
}

// Same rule as GLIB_ResolveColour but without the forced black, so fills keep their colour on a
// monochrome device.
COLORREF GLIB_ResolveFillColour(int colour, int* index)
{
    int idx;
    COLORREF c = Swap(Plain(colour, &idx), &idx);
    if (index)
        *index = idx;
    return c;
}

// Returns the number of dash and gap lengths written, or 0 for a solid line or an unknown style.
// The caller's array needs room for 12 entries.
int GLIB_LineStylePattern(short style, int* lengths, int penWidth)
{
    if (style <= 0 || style >= GLIB_LINE_STYLE_COUNT)
        return 0;
    const GLIB_LINE_STYLE& e = GLIB_LineStyles[style];
    int n = e.count > 12 ? 12 : e.count;
    for (int k = 0; k < n; ++k) {
        double v = e.lengths[k];
        if (e.scaled)
            v *= GLIB_StyleScale;
        int len = (int)floor(v + 0.5);
        // A zero length after scaling would make the dash or gap vanish: 4 scaled by 0.1 rounds to
        // 0 and is raised to 1.
        if (len <= 0)
            len = 1;
        // Odd entries are gaps. The pen's round caps reach half a pen width into a gap from either
        // side, so the gap grows by one pen width: style 1 with width 3 gives 4, 7.
        if (k % 2 == 1)
            len += penWidth > 0 ? penWidth : 0;
        lengths[k] = len;
    }
    return n;
}

void GLIB_SetPen(int index, COLORREF colour, int width, short style)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // Width -1 asks for the null pen and must not be raised to the minimum. Otherwise 25
    // hundredths of a millimetre at 2362 pixels per 100 mm gives (59050 + 5000) / 10000 = 6
    // pixels. This comes before the cache test because the cache holds the raised width.
    if (GLIB_PrintJobOpen && d->printer && width != -1) {
        int minimum = (GLIB_MinPrintedWidth * GLIB_PrinterPixPer100mm + 5000) / 10000;
        if (width < minimum)
            width = minimum;
    }
    if (colour == d->penColour && width == d->penWidth && style == d->penStyle)
        return;
    // Gathered segments were meant for the old pen, so they go out before it is replaced.
    GLIB_FlushPolylineBatch();
    HPEN pen;
    BYTE owned = 1;
    // Only a solid, zero-width line in a palette colour can use a shared palette pen. Stock and
    // palette pens are marked as not owned, so they are not deleted when the next pen replaces
    // them.
    if (index > 15 || index < 0 || width != 0) {
        if (width == -1) {
            pen = (HPEN)GetStockObject(NULL_PEN);
            owned = 0;
        } else {
            pen = NULL;
        }
    } else if (style != 0) {
        pen = NULL;
    } else {
        APP_CreatePalettePens();
        pen = APP_PalettePen[index];
        owned = 0;
    }
    if (!pen) {
        if (style == 0) {
            pen = CreatePen(PS_SOLID, width, colour);
        } else if (style == -2) {
            pen = CreatePen(PS_NULL, 0, colour);
        } else {
            int lengths[12];
            int n = GLIB_LineStylePattern(style, lengths, width);
            if (n > 0) {
                LOGBRUSH lb = {BS_SOLID, colour, 0};
                DWORD dash[12];
                for (int k = 0; k < n; ++k)
                    dash[k] = lengths[k];
                // A geometric pen takes its dash lengths in the line's own units and needs a real
                // width, hence at least 1.
                pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                   width < 1 ? 1 : width, &lb, n, dash);
            } else {
                pen = CreatePen(PS_SOLID, width, colour);
            }
        }
    }
    // The delete flag concerns the pen being replaced, so it must be read before penOwned is
    // overwritten.
    int del = d->penOwned;
    if (d->windowDc)
        GLIB_EncSelectDelete(0, pen, del);
    GLIB_EncSelectDelete(1, pen, del);
    d->penOwned = owned;
    d->penIndex = index;
    d->penColour = colour;
    d->penWidth = width;
    d->penStyle = style;
}

void GLIB_SetBrush(int index, COLORREF colour)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (colour == d->brushColour)
        return;
    APP_CreatePaletteBrushes();
    // Judged by the outgoing brush's index: from 16 up it was made for one colour and is deleted,
    // below that it is a shared palette brush.
    int del = (d->brushIndex >= 16) ? 1 : 0;
    GLIB_EncSetBrush(BothTargets(), del, index, colour);
    d->brushIndex = index;
    d->brushColour = colour;
}

void GLIB_SetFont(int ch, int cw, int weight, int esc, int face)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->fontHeight == ch && d->fontWidth == cw && d->fontWeight == weight && d->fontEscapement == esc &&
        d->fontFace == face)
        return;
    GLIB_EncSetFont(BothTargets(), ch, cw, weight, esc, (short)face);
    d->fontHeight = ch;
    d->fontWidth = cw;
    d->fontWeight = weight;
    d->fontEscapement = esc;
    d->fontFace = face;
}

void GLIB_SetTextColourCached(COLORREF c)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->textColour == c)
        return;
    GLIB_EncSetTextColour(BothTargets(), c);
    d->textColour = c;
}

void GLIB_SetBkColourCached(COLORREF c)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->bkColour == c)
        return;
    GLIB_EncSetBkColour(BothTargets(), c);
    d->bkColour = c;
}

void GLIB_SetDeviceDrawMode(int index)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // An invalid mode becomes 0, plain copy, before the cache test, so repeated invalid requests
    // also count as hits.
    if (index < 0 || index > 12)
        index = 0;
    if (d->drawMode == index)
        return;
    GLIB_FlushPolylineBatch();
    if (d->windowDc)
        GLIB_EncSetRop(0, kRop[index]);
    GLIB_EncSetRop(1, kRop[index]);
    d->drawMode = (short)index;
}

void GLIB_SetClipRect(int l, int t, int r, int b)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->clipRegion && d->clip[0] == l && d->clip[1] == t && d->clip[2] == r && d->clip[3] == b)
        return;
    // Gathered segments and points belong to the old clip.
    GLIB_FlushPolylineBatch();
    GLIB_QueuePolyPoints();
    // GDI regions leave out their right and bottom edges, while r and b here are inclusive: 0 to
    // 99 needs a region from 0 to 100.
    HRGN region = CreateRectRgn(l, t, r + 1, b + 1);
    // The old region is deleted through the queue, since clip commands already queued may still
    // refer to it.
    if (d->clipRegion)
        GLIB_EncDeleteObject(1, d->clipRegion);
    d->clip[0] = l;
    d->clip[1] = t;
    d->clip[2] = r;
    d->clip[3] = b;
    d->clipRegion = region;
    d->clipApplied = 0;
}

// Call before queueing any drawing. The printer flush runs even when the clip is already in place.
void GLIB_ApplyClip()
{
    GLIB_FlushPrinterPoints();  // points gathered for a printer go before what follows
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->clipApplied || !d->clipRegion)
        return;
    if (d->windowDc)
        GLIB_EncSetClip(0, d->clipRegion);
    GLIB_EncSetClip(1, d->clipRegion);
    d->clipApplied = 1;
}

// Lifts the clip in queue order but keeps the stored region, so the next GLIB_ApplyClip puts it
// back.
void GLIB_QueueResetClip()
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->windowDc)
        GLIB_EncResetClip(0);
    GLIB_EncResetClip(1);
    d->clipApplied = 0;
}

// Immediate counterpart of GLIB_QueueResetClip: it flushes first, so queued drawing is still
// clipped.
void GLIB_ResetClip()
{
    GLIB_FlushDrawing();
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    if (d->windowDc)
        GLIB_GdipResetClip(0, d);
    if (d->drawDc)
        GLIB_GdipResetClip(1, d);
    d->clipApplied = 0;
}

void GLIB_MarkInvalid()
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    // Handle values 0 and 1 stand for no real window. The flag limits this to one request until
    // GLIB_InvalidateWindow clears it.
    if (d->invalidated || (UINT_PTR)d->window <= 1)
        return;
    InvalidateRect(d->window, NULL, FALSE);
    d->invalidated = 1;
}

int GLIB_SuspendDirectDrawing()
{
    int previous = GLIB_DirectDrawing;
    GLIB_FlushDrawing();
    if (!(GLIB_KeepSwitchesSetting & 2)) {
        GLIB_DirectDrawing = false;
        GLIB_DropPolylineBatch();
    }
    return previous;
}

int GLIB_PresentBackBuffer(int window)
{
    int previous = GLIB_DirectDrawing;
    GLIB_FlushPolylineBatch();
    // Must come before the invalidation, because UpdateWindow there has the window painted at once
    // and queued drawing would miss that paint.
    GLIB_FlushDrawing();
    if (!(GLIB_KeepSwitchesSetting & 2))
        GLIB_DirectDrawing = true;
    GLIB_InvalidateWindow(window);
    return previous;
}

void GLIB_ShowDrawingNow()
{
    GLIB_FlushDrawing();
    GdiFlush();
    // A wait of no time for nothing: the window system counts it as a wait and sends out the
    // drawing of every window; no message is taken from the queue.
    MsgWaitForMultipleObjectsEx(0, NULL, 0, 0, 0);
}

// Takes a view number, which is mapped to its device slot, or -1 for every slot that has a window.
// Nothing is erased, and painting happens before the call returns.
void GLIB_InvalidateWindow(int n)
{
    if (n == -1) {
        for (int i = 0; i < APP_DEVICE_SLOT_COUNT; ++i) {
            HWND w = APP_DeviceSlot[i].window;
            if ((UINT_PTR)w <= 1)
                continue;
            InvalidateRect(w, NULL, FALSE);
            if (!UpdateWindow(w))
                DIAG_ApiWarning(__LINE__);
            APP_DeviceSlot[i].invalidated = 0;
        }
        return;
    }
    if (n < 0 || n >= GLIB_VIEW_COUNT)
        DIAG_LibraryError(0, GLIB_SOURCE_Z, __LINE__);
    int slot = GLIB_Views[n].window;
    if (slot < 0 || slot >= APP_DEVICE_SLOT_COUNT)
        return;
    HWND w = APP_DeviceSlot[slot].window;
    if ((UINT_PTR)w <= 1)
        return;
    InvalidateRect(w, NULL, FALSE);
    if (!UpdateWindow(w))
        DIAG_ApiWarning(__LINE__);
    APP_DeviceSlot[slot].invalidated = 0;
}

// Returns only with a bitmap, asking the user to retry after each failure. The positive height
// makes the rows run bottom-up. The pixel memory belongs to the bitmap and goes when it is
// deleted.
HBITMAP GLIB_CreateDibSection32(int w, int h, void** bits)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    for (;;) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        HDC dc = d->windowDc ? d->windowDc : d->drawDc;
        void* p = nullptr;
        HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, NULL, 0);
        if (bmp) {
            if (bits)
                *bits = p;
            return bmp;
        }
        if (MSG_Box(APP_BoxOwner(), "メモリ割り当てエラー", "エラー", 8197) != IDRETRY)
            DIAG_RaiseFatal("メモリ割り当てエラー", nullptr);
    }
}

// The source position comes first here but last in the queued command.
void GLIB_QueueBitBlt(int sx, int sy, int width, int height, int dx, int dy)
{
    GLIB_ApplyClip();
    if (GLIB_DrawsWindow())
        GLIB_EncBitBlt(0, dx, dy, width, height, sx, sy);
    GLIB_EncBitBlt(1, dx, dy, width, height, sx, sy);
}

// Returns the previous kind, which can be passed back to restore it. A kind outside 0 to 4 changes
// nothing and so just reads the current one.
int GLIB_SetWaitCursor(int kind)
{
    static const int kCursor[5] = {32512, 32514, 32515, 32648, 32646};
    int previous = g_cursorKind;
    if (kind < 0 || kind > 4)
        return previous;
    SetCursor(LoadCursorA(NULL, MAKEINTRESOURCEA(kCursor[kind])));
    g_cursorKind = kind;
    return previous;
}

void GLIB_DrawFrameControl(int kind, int inactive, int left, int top, int right, int bottom)
{
    GLIB_DEVICE* d = GLIB_CurrentDevice;
    int h = d->height;
    // Callers count y upwards from the bottom, GDI downwards from the top. With height 480, top
    // 300 and bottom 280 become 180 and 200.
    RECT rc = {left, h - top, right, h - bottom};
    if (rc.top > rc.bottom)
        std::swap(rc.top, rc.bottom);
    if (rc.left > rc.right)
        std::swap(rc.left, rc.right);
    // Check boxes and radio buttons are drawn in a centred square. From 10 to 50 across and 180 to
    // 200 down, the side is 20 and the box runs from 20 to 40 across.
    if (kind >= 0 && kind <= 3) {
        int side = std::min(rc.right - rc.left, rc.bottom - rc.top);
        int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
        rc = {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    }
    UINT type = DFC_BUTTON, state = 0;
    switch (kind) {
    case 0: state = DFCS_BUTTONCHECK; break;
    case 1: state = DFCS_BUTTONCHECK | DFCS_CHECKED; break;
    case 2: state = DFCS_BUTTONRADIO; break;
    case 3: state = DFCS_BUTTONRADIO | DFCS_CHECKED; break;
    default: type = DFC_SCROLL; state = DFCS_SCROLLDOWN; break;
    }
    if (inactive)
        state |= DFCS_INACTIVE;
    // The control is drawn straight to the DCs, so gathered and queued drawing has to get there
    // first or it would end up on top.
    GLIB_FlushPolylineBatch();
    GLIB_FlushDrawing();
    if (d->windowDc)
        DrawFrameControl(d->windowDc, &rc, type, state);
    if (GLIB_BackBuffer && d->drawDc)
        DrawFrameControl(d->drawDc, &rc, type, state);
}
