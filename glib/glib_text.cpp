// Text in world coordinates (box layout of single- and double-byte characters, device-font or
// stroke glyphs), attribute save and restore, vertical text mode and pixel helpers.
#include "glib/glib_internal.h"
#include "mfc/sjis.h"
#include "glib/glib_segment.h"
#include "glib/glib_flush.h"
#include <cmath>
#include <cstring>
#include <vector>

using namespace glib_detail;

// Lays out strings that mix single- and double-byte characters as a box in world units and draws
// them in the views of the draw list. Count and Width give the box size, Corners aligns and turns
// it, and DrawTextInViews places the characters one by one, handing them to the device or stroke
// drawing. The public calls record the text first and then suspend recording, so the drawing
// beneath adds no second record. The layout reads GLIB_Attr.text, which can be saved and restored
// as a whole with the other attributes.
bool GLIB_BeepEnabled = true;
bool GLIB_BlankGlyph = false;

namespace {
// The device's standard character cell.
const int kCellWidth = 8, kCellHeight = 16;


void Count(const char* text, int* d, int* s)
{
    *d = *s = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p;) {
        // A lead byte directly before the terminator counts as a single character, so the scan
        // cannot step over the end. The drawing loop uses the same test, which keeps layout and
        // output in step.
        if (SJIS_IsLeadByte(*p) && p[1]) {
            ++*d;
            p += 2;
        } else {
            ++*s;
            p += 1;
        }
    }
}

double Width(int d, int s)
{
    const GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    if (d + s == 0)
        return 0;
    // Spacing lies only between characters: three narrow ones with pitch 1 and spacing 0.2 are 3.4
    // wide.
    return s * t.narrowPitch + d * t.widePitch + (d + s - 1) * t.spacing;
}

// Corners of the text box: start, end, top-end, top-start.
void Corners(double W, double x, double y, double xs[4], double ys[4])
{
    const GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    double u = 0, v = 0, H = t.height;
    // The bits are tested in this order and the first match wins: start, centre or end at the
    // anchor. Alignment 0x22 with W = 4 and H = 2 gives u = -2 and v = -1, a box centred on the
    // anchor.
    if (t.alignment & 0x10)
        u = 0;
    else if (t.alignment & 0x20)
        u = -W / 2;
    else if (t.alignment & 0x40)
        u = -W;
    if (t.alignment & 0x04)
        v = -H;
    else if (t.alignment & 0x02)
        v = -H / 2;
    // Added before the rotation, so the offsets run along and across the writing direction and not
    // along the world axes.
    u += t.offsetX;
    v += t.offsetY;
    double px[4] = {u, u + W, u + W, u}, py[4] = {v, v, v + H, v + H};
    for (int k = 0; k < 4; ++k) {
        double p = px[k], q = py[k];
        if (t.angle != 0) {
            double c = t.cosAngle, s = t.sinAngle;
            double r = c * p - s * q;
            q = s * p + c * q;
            p = r;
        }
        xs[k] = p + x;
        ys[k] = q + y;
    }
}

// Stroke glyph of a character: the space is blank (or empty), printable characters have
// empty glyphs, every other character the missing-character square with a diagonal.
const unsigned short kMissingGlyph[] = {0, (1 << 14) | 127, (1 << 14) | (127 << 7) | 127,
                                        (1 << 14) | (127 << 7), (1 << 14) | 0,
                                        (1 << 15) | (1 << 14) | (127 << 7) | 127};

const unsigned short* StrokeGlyph(unsigned char c, int* count)
{
    *count = 0;
    // A null result means that nothing is drawn, and count is then 0; callers test the pointer.
    if (c == ' ')
        return nullptr;
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF))
        return nullptr;
    *count = 6;
    return kMissingGlyph;
}

// A single-byte character that has no stroke glyph of its own and is drawn with the device
// face under the stroke kind: the printable ones but the space.
bool HasDeviceFallback(unsigned char c) { return (c > 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

void DeviceGlyph(short n, const GLIB_VIEW& v, double ox, double oy, double gw, double gh, double cellW,
                 const char* ch, int len)
{
    const GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    // A generous reach around the cell origin, so that a turned character is not rejected while
    // part of it is still visible.
    double half = gh + cellW;
    if (!SquareTouchesWindow(v, ox, oy, half))
        return;
    double angle = t.angle;
    double c = t.cosAngle, s = t.sinAngle;
    // The range test comes first because fontKind can be 255, which must not index the face names.
    // On Windows a leading @ marks a face whose glyphs are already turned for vertical writing.
    bool verticalFace = t.fontKind < 4 && GLIB_FaceNames[t.fontKind][0] == '@';
    if (t.flag2 && !verticalFace) {
        // Vertical mode with a horizontal face: the character is turned by +90 degrees about
        // its cell, moved along the writing direction.
        ox += c * gw;
        oy += s * gw;
        angle += M_PI / 2;
        c = cos(angle);
        s = sin(angle);
    }
    // The device text is placed by the top-left corner of its cell.
    double tx = ox - s * gh, ty = oy + c * gh;
    int px = PixX(v, tx), py = PixY(v, ty);
    // Both sizes use the horizontal scale, so characters keep their proportions when the vertical
    // scale differs.
    int cw = GLIB_Round(cellW * v.sx), chh = GLIB_Round(gh * v.sx);
    // Room for one or two bytes and the terminator, as only a single character is drawn per call.
    char buf[3] = {ch[0], (char)(len > 1 ? ch[1] : 0), 0};
    GLIB_DrawTextDevice(px, py, cw, chh, t.flag1, angle, t.extra, buf, GLIB_Attr.colour, GLIB_Attr.background,
                        t.fontKind, 0, GLIB_Attr.drawMode);
}

void StrokeGlyphDraw(short n, const GLIB_VIEW& v, double ox, double oy, double gw, double gh, unsigned char ch)
{
    const GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    int count;
    const unsigned short* g = StrokeGlyph(ch, &count);
    if (!g)
        return;  // blank and printable characters have empty glyphs
    if (!SquareTouchesWindow(v, ox, oy, gh + gw))
        return;
    double c = t.cosAngle, s = t.sinAngle;
    // Vertical mode turns the glyph by a quarter, so its width and height change places and the
    // cached sine and cosine no longer fit.
    if (t.flag2) {
        std::swap(gw, gh);
        double a = t.angle + M_PI / 2;
        c = cos(a);
        s = sin(a);
    }
    if (t.flag1) {
        // Writing direction snapped to the nearest multiple of 45 degrees.
        const double c22 = 0.923879532, s22 = 0.382683432;
        // The limits are the cosine and sine of 22.5 degrees. At 30 degrees, 0.866 and 0.5 both
        // lie between them and become 0.707, hence 45 degrees; at 20 degrees they become 1 and 0.
        double sc = c >= c22 ? 1 : c <= -c22 ? -1 : fabs(c) <= s22 ? 0 : (c > 0 ? M_SQRT1_2 : -M_SQRT1_2);
        double ss = s >= c22 ? 1 : s <= -c22 ? -1 : fabs(s) <= s22 ? 0 : (s > 0 ? M_SQRT1_2 : -M_SQRT1_2);
        c = sc;
        s = ss;
    }
    double lx = ox, ly = oy;
    bool open = false;
    int px0 = 0, py0 = 0;
    int width = PixelWidth(v, 0);
    for (int k = 0; k < count; ++k) {
        unsigned short w = g[k];
        // Bits 0 to 6 hold x and bits 7 to 13 hold y on a grid of 0 to 127, scaled to the glyph
        // size. Bit 14 draws a line from the previous point, otherwise the pen only moves; bit 15
        // marks the last point.
        double gx = (w & 127) * gw / 127.0, gy = ((w >> 7) & 127) * gh / 127.0;
        double wx = ox + c * gx - s * gy, wy = oy + s * gx + c * gy;
        if (w & (1 << 14)) {
            int ax = PixX(v, lx), ay = PixY(v, ly), bx = PixX(v, wx), by = PixY(v, wy);
            // A stroke that shrinks to one pixel is set as a point and leaves the open polyline
            // untouched.
            if (ax == bx && ay == by) {
                GLIB_DevPoint(ax, ay, GLIB_Attr.colour);
            } else {
                // A stroke that starts where the last one ended continues the open polyline; any
                // other start closes it and opens a new one.
                if (!open || ax != px0 || ay != py0) {
                    if (open)
                        GLIB_EndPolyline();
                    GLIB_BeginPolyline(GLIB_Attr.drawMode, GLIB_Attr.colour, width, 0);
                    GLIB_PolylinePoint(ax, ay);
                    open = true;
                }
                GLIB_PolylinePoint(bx, by);
                px0 = bx;
                py0 = by;
            }
        }
        lx = wx;
        ly = wy;
        if (w & (1 << 15))
            break;
    }
    if (open)
        GLIB_EndPolyline();
}

void DrawTextInViews(double x, double y, const char* text, int d, int s)
{
    const GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    double W = Width(d, s);
    double xs[4], ys[4];
    Corners(W, x, y, xs, ys);
    // The box may be turned, so its upright bounds come from all four corners.
    double rx1 = std::min({xs[0], xs[1], xs[2], xs[3]}), rx2 = std::max({xs[0], xs[1], xs[2], xs[3]});
    double ry1 = std::min({ys[0], ys[1], ys[2], ys[3]}), ry2 = std::max({ys[0], ys[1], ys[2], ys[3]});
    ForEachView([&](short n, GLIB_VIEW& v) {
        HWND w = GLIB_CurrentDevice->window;
        if ((UINT_PTR)w > 1 && !IsWindowVisible(w))
            return;  // a view whose window is not shown
        // Window corners may be given in reverse, so they are ordered before the overlap test.
        double wx1 = std::min(v.wx1, v.wx2), wx2 = std::max(v.wx1, v.wx2);
        double wy1 = std::min(v.wy1, v.wy2), wy2 = std::max(v.wy1, v.wy2);
        if (!(rx1 <= wx2 && rx2 >= wx1 && ry1 <= wy2 && ry2 >= wy1))
            return;
        int h = GLIB_Round(t.height * v.sx);
        int pitch = GLIB_Round((s > 0 ? t.narrowPitch : t.widePitch) * v.sx);
        // Text too small to read is replaced by the outline of its box: height 0.05 at a scale of
        // 100 pixels per unit gives 5 pixels and takes this path.
        if (h <= 5 || pitch <= 1) {
            bool inside = rx1 > wx1 && rx2 < wx2 && ry1 > wy1 && ry2 < wy2;
            int colour = GLIB_Attr.colour;
            if (inside && h > 0) {
                GLIB_BeginPolyline(GLIB_Attr.drawMode, colour, PixelWidth(v, 0), 0);
                // Five points with the index taken modulo 4 return to the first corner and close
                // the outline.
                for (int k = 0; k <= 4; ++k)
                    GLIB_PolylinePoint(PixX(v, xs[k % 4]), PixY(v, ys[k % 4]));
                GLIB_EndPolyline();
                return;
            }
            BYTE noClip = GLIB_Attr.noClip;
            // Clipping is skipped only when the box lies wholly inside the window; the old flag is
            // put back before returning, because GLIB_Attr is shared.
            GLIB_Attr.noClip = inside ? 1 : noClip;
            LineInView(n, v, xs[0], ys[0], xs[1], ys[1], colour, 0, PixelWidth(v, 0));
            // At a pixel height of 0 the base edge drawn above stands for the whole text.
            if (h > 0)
                for (int k = 1; k < 4; ++k)
                    LineInView(n, v, xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], colour, 0, PixelWidth(v, 0));
            GLIB_Attr.noClip = noClip;
            return;
        }
        double c = t.cosAngle, sn = t.sinAngle;
        double px = xs[0], py = ys[0];
        for (const unsigned char* p = (const unsigned char*)text; *p;) {
            bool wide = SJIS_IsLeadByte(*p) && p[1];
            double P = wide ? t.widePitch : t.narrowPitch;
            const double* f = wide ? t.wideFrac : t.narrowFrac;
            // The four fractions are the margins before, after, below and above the glyph; a pitch
            // of 1 with 0.1 on both sides leaves a glyph width of 0.8.
            double gw = P * (1 - f[0] - f[1]), gh = t.height * (1 - f[2] - f[3]);
            double offU = f[0] * P, offV = f[2] * t.height;
            // The margins are turned with the text, so they are applied along the writing
            // direction.
            double ox = px + c * offU - sn * offV, oy = py + sn * offU + c * offV;
            // The library carries no stroke glyphs for printable characters: with the stroke
            // kind they are drawn in the cell with the first device face instead, so that they
            // can be read; other characters keep their stroke glyph.
            if (wide) {
                if (t.fontKind != 255)
                    DeviceGlyph(n, v, ox, oy, gw, gh, gw / 2, (const char*)p, 2);
            } else if (t.fontKind == 255 && !HasDeviceFallback(*p)) {
                // The spaces 0x20 and 0xA0 come here as well and draw nothing, since their stroke
                // glyphs are empty.
                StrokeGlyphDraw(n, v, ox, oy, gw, gh, *p);
            } else {
                DeviceGlyph(n, v, ox, oy, gw, gh, gw, (const char*)p, 1);
            }
            double adv = gw + f[1] * P + t.spacing;
            px += c * adv;
            py += sn * adv;
            p += wide ? 2 : 1;
        }
    });
}

// Window procedures run inside this call, so state held by a caller may have changed when it
// returns.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Saved text set of the vertical mode.
GLIB_TEXT_ATTR g_verticalSaved;
}  // namespace

double GLIB_GetTextWidth(const char* text)
{
    int d, s;
    Count(text, &d, &s);
    return Width(d, s);
}

// Gives the same box that GLIB_DrawText uses, in world units and without drawing. The order is
// start, end, top-end, top-start.
int GLIB_GetTextCorners(const char* text, double x, double y, double xs[4], double ys[4])
{
    int d, s;
    Count(text, &d, &s);
    Corners(Width(d, s), x, y, xs, ys);
    return 4;
}

void GLIB_DrawText(double x, double y, const char* text)
{
    int d, s;
    Count(text, &d, &s);
    if (d + s == 0)
        return;
    // Recorded even when drawing is disabled. The text attributes go into the record, which is why
    // their setters record nothing themselves.
    if (Recording())
        GLIB_RecordCommand(70, x, y, text, &GLIB_Attr.text);
    // Takes effect after the record is written, so that one call leaves one record and not also
    // its lower-level parts.
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        DrawTextInViews(x, y, text, d, s);
}

// Draws text whose height is fixed in millimetres, so the world height is worked out anew for each
// view; views beyond the scale limit are left out. Returns the open segment, or -1 if there is
// none.
short GLIB_DrawTextMm(double x, double y, double heightMm, double limit, const char* text)
{
    int d, s;
    Count(text, &d, &s);
    if (d + s == 0)
        return GLIB_State.openSegment;
    if (Recording())
        GLIB_RecordCommand(71, x, y, heightMm, limit, text, &GLIB_Attr.text);
    {
        SuspendRecording suspend;
        if (GLIB_Attr.drawEnabled) {
            double entryHeight = GLIB_Attr.text.height;
            double entrySpacing = GLIB_Attr.text.spacing;
            short first = GLIB_State.currentView;
            short count = GLIB_State.drawCount;
            short list[GLIB_VIEW_COUNT];
            // GLIB_SelectView rebuilds the shared list, so the loop walks a copy.
            memcpy(list, GLIB_State.drawList, sizeof(short) * count);
            for (short k = 0; k < count; ++k) {
                short i = list[k];
                // Comes before the scale test, which looks at the current view.
                GLIB_SelectView(i);
                if (!GLIB_IsScaleWithin(limit))
                    continue;
                // Millimetres to pixels, then to viewport units, then to world. For 5 mm at 377
                // pixels per 100 mm this is 18.85 pixels; with pixel size 0.001 and fx 10 the
                // height is 0.1885.
                double h = heightMm * GLIB_State.pixPer100mm * 0.01 * GLIB_Views[i].fx * GLIB_State.pixelSize;
                GLIB_SetTextHeight(h);
                // GLIB_SetTextHeight leaves the spacing alone. The ratio uses the stored height,
                // which may have been raised to the minimum, and starts from the entry value so
                // that views do not add up.
                GLIB_Attr.text.spacing = entrySpacing * GLIB_Attr.text.height / entryHeight;
                // Only this view: its group members are drawn when their own turn comes.
                short savedCount = GLIB_State.drawCount;
                short savedList[GLIB_VIEW_COUNT];
                memcpy(savedList, GLIB_State.drawList, sizeof(short) * savedCount);
                GLIB_State.drawList[0] = i;
                GLIB_State.drawCount = 1;
                DrawTextInViews(x, y, text, d, s);
                memcpy(GLIB_State.drawList, savedList, sizeof(short) * savedCount);
                GLIB_State.drawCount = savedCount;
            }
            if (first >= 0)
                GLIB_SelectView(first);
            // Setting the entry height also scales the pitches back; the spacing has to be
            // restored separately.
            GLIB_SetTextHeight(entryHeight < 1e-6 ? 1e-6 : entryHeight);
            GLIB_Attr.text.spacing = entrySpacing;
        }
    }
    return GLIB_State.openSegment;
}

void GLIB_DrawTextCell(double x, double y, const char* text, int textColour, int bkColour)
{
    if (!text || !*text)
        return;
    ForEachView([&](short, GLIB_VIEW& v) {
        // The cell has a fixed pixel size whatever the scale of the view. Text is placed by its
        // top edge, so going up by one cell height makes y the bottom of the text.
        GLIB_DrawTextDevice(PixX(v, x), PixY(v, y) - kCellHeight, kCellWidth, kCellHeight, 1, 0, 0, text,
                            ResolveColour(textColour), ResolveColour(bkColour), 0, 1, GLIB_Attr.drawMode);
    });
    SetCurrentPoints(x, y);
    PumpMessages();
    // While a print job is open the output stays queued here.
    if (!GLIB_PrintJobOpen)
        GLIB_FlushDrawing();
}

void GLIB_DrawTextPixels(int x, int y, const char* text, int textColour, int bkColour)
{
    if (!text || !*text)
        return;
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    // Here y counts upwards from the bottom edge: with devRect[3] = 600, y = 0 puts the top of the
    // cell at row 584.
    int row = GLIB_State.devRect[3] - y - kCellHeight;
    GLIB_DrawTextDevice(x, row, kCellWidth, kCellHeight, 1, 0, 0, text, ResolveColour(textColour),
                        ResolveColour(bkColour), 0, 1, GLIB_Attr.drawMode);
}

void GLIB_SaveAttributes(GLIB_ATTR* record)
{
    *record = GLIB_Attr;
    // The current point lives in the view and not in GLIB_Attr, so it is copied into the record
    // separately.
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    record->curX = GLIB_Views[n].curX;
    record->curY = GLIB_Views[n].curY;
}

void GLIB_RestoreAttributes(const GLIB_ATTR* record)
{
    // Has to precede the assignment below, since it compares the record with the attributes still
    // in force. Only real changes are recorded.
    if (Recording()) {
        if (record->drawMode != GLIB_Attr.drawMode)
            GLIB_RecordCommand(90, (int)record->drawMode);
        if (record->fillEnable != GLIB_Attr.fillEnable)
            GLIB_RecordCommand(91, (int)record->fillEnable);
    }
    // GLIB_SetLineWidth writes its own record while a segment is open. The live width comes from
    // the assignment below in any case, even when drawing is disabled.
    if (record->lineWidth != GLIB_Attr.lineWidth)
        GLIB_SetLineWidth(record->lineWidth);
    // Replaces the text attributes too, including the cached sine and cosine, which therefore stay
    // consistent with the angle.
    GLIB_Attr = *record;
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    GLIB_Views[n].curX = record->curX;
    GLIB_Views[n].curY = record->curY;
}

void GLIB_SetTextSizeMode(short mode)
{
    GLIB_TEXT_ATTR& t = GLIB_Attr.text;
    t.flag2 = (BYTE)(mode != 0);
    if (mode) {
        // Keeps the horizontal set, because the lines below overwrite margins and pitches that
        // cannot be worked back from the result.
        g_verticalSaved = t;
        double a = (1 - t.narrowFrac[0] - t.narrowFrac[1]) * t.narrowPitch;
        double b = (1 - t.wideFrac[0] - t.wideFrac[1]) * t.widePitch;
        double before = t.height;
        // Characters now advance by their former height, and the wider glyph width becomes the new
        // height. With height 1, both side margins 0.1, narrow pitch 0.5 and wide pitch 1, the
        // widths are 0.4 and 0.8: the height becomes 0.8, the pitches 1, and the narrow glyph gets
        // margins of 0.25 that centre its 0.4.
        if (a > b) {
            t.height = a;
            t.narrowFrac[2] = t.narrowFrac[3] = 0;
            t.wideFrac[2] = t.wideFrac[3] = (a - b) / a * 0.5;
        } else {
            t.height = b;
            t.wideFrac[2] = t.wideFrac[3] = 0;
            // If both widths are 0 there is nothing to divide by, and the margins stay 0.
            t.narrowFrac[2] = t.narrowFrac[3] = b > 0 ? (b - a) / b * 0.5 : 0;
        }
        t.narrowFrac[0] = t.narrowFrac[1] = t.wideFrac[0] = t.wideFrac[1] = 0;
        t.narrowPitch = t.widePitch = before;
    } else {
        const GLIB_TEXT_ATTR& s = g_verticalSaved;
        memcpy(t.narrowFrac, s.narrowFrac, sizeof t.narrowFrac);
        memcpy(t.wideFrac, s.wideFrac, sizeof t.wideFrac);
        double ratio = s.height != 0 ? t.height / s.height : 1.0;
        t.narrowPitch = s.narrowPitch * ratio;
        t.widePitch = s.widePitch * ratio;
    }
}

void GLIB_CopyPixels(int x, int y, int width, int height, int tx, int ty)
{
    // The cursor is erased first so that its pixels are not copied along with the picture.
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    int bottom = GLIB_State.devRect[3];
    // Rows count upwards for the caller, while the copy starts at the top row. With devRect[3] =
    // 599, y = 0 and height 10 cover rows 590 to 599.
    GLIB_QueueBitBlt(x, bottom - (y + height - 1), width, height, tx, bottom - (ty + height - 1));
}

void GLIB_WorldToPixel(short view, double x, double y, int* px, int* py)
{
    view = GLIB_CheckView(view, true, GLIB_SOURCE_C, __LINE__);
    // Selecting the view flushes pending output and may switch the device, so the call is not a
    // mere calculation. If no view was current before, this one stays selected.
    short previous = GLIB_SelectView(view);
    const GLIB_VIEW& v = GLIB_Views[view];
    *px = PixX(v, x);
    *py = PixY(v, y);
    if (previous >= 0)
        GLIB_SelectView(previous);
}

void GLIB_Beep(int n)
{
    if (!GLIB_BeepEnabled)
        return;
    for (int k = 0; k < n; ++k)
        MessageBeep(MB_OK);
}
