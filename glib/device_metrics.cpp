// Colour depth, client size, the GDI+ speed settings and the system font cell of the device slots.
#include "glib/device_slots.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include <gdiplus.h>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {
// Cached font cell: a height of 0 means not measured yet, so APP_GetCharSize measures on first
// use. A later change of window width reaches the cache only through another APP_MeasureSystemFont
// call.
int g_charHeight = 0, g_charWidth = 0;
BYTE g_baseHeight = 0;
}  // namespace

int APP_GetColorDepth(HDC dc)
{
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)
        return GetDeviceCaps(dc, COLORRES);
    int r = GetDeviceCaps(dc, COLORRES);
    int c = GetDeviceCaps(dc, NUMCOLORS);
    // NUMCOLORS is -1 on devices with more than 8 bits per pixel, so COLORRES decides: 32 stays
    // 32, while a value below 9 becomes 24.
    if (c < 0 || c == 20)
        return (c < 0 && r < 9) ? 24 : r;
    int bits = 0;
    // Whole part of the base-2 logarithm: 256 colours give 8 bits, 0 or 1 give 0.
    while (c > 1) {
        c /= 2;
        ++bits;
    }
    return bits;
}

void APP_GetClientSize(HWND window, int* width, int* height)
{
    RECT r = {};
    GetClientRect(window, &r);
    if (width)
        *width = r.right - r.left + 1;
    if (height)
        *height = r.bottom - r.top + 1;
}

void APP_SetGraphicsHighSpeed(GLIB_GP_GRAPHICS* graphics)
{
    GpGraphics* g = (GpGraphics*)graphics;
    if (!g)
        return;
    GdipSetCompositingQuality(g, CompositingQualityHighSpeed);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHighSpeed);
    GdipSetInterpolationMode(g, InterpolationModeLowQuality);
    GdipSetSmoothingMode(g, SmoothingModeHighSpeed);
}

int APP_BaseFontHeightFor(int logPixelsY)
{
    int h = logPixelsY * 15 / 96;
    g_baseHeight = (BYTE)(h > 255 ? 255 : h);
    if (h % 2)
        ++h;
    if (h < 10)
        h = 10;
    // Rounding up can pass the limit: 255 becomes 256 and is cut back to the odd 255.
    if (h > 255)
        h = 255;
    return h;
}

int APP_GetBaseFontHeight()
{
    HDC screen = GetDC(NULL);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(NULL, screen);
    return APP_BaseFontHeightFor(dpi);
}

int APP_SystemFontHeightFor(int base, int clientWidth)
{
    int h = base;
    // h / 2 is taken as the character width; with fewer than 100 columns the height shrinks. Base
    // 16 in 640 pixels gives 80 columns, so the height becomes 640 / 100 * 2 = 12.
    if (h / 2 > 0 && clientWidth / (h / 2) < 100)
        h = clientWidth / 100 * 2;
    if (h % 2)
        ++h;
    return h;
}

void APP_MeasureSystemFont()
{
    GLIB_FlushDrawing();
    HDC dc = APP_MainWindow ? GetDC(APP_MainWindow) : NULL;
    if (!dc) {
        g_charHeight = 16;
        g_charWidth = 8;
        return;
    }
    RECT r;
    GetClientRect(APP_MainWindow, &r);
    g_charHeight = APP_SystemFontHeightFor(APP_GetBaseFontHeight(), r.right);
    // A client width below 100 gives height 0, which would ask CreateFontA for its default size
    // and leave the cache marked as unmeasured.
    if (g_charHeight < 2)
        g_charHeight = 2;
    HFONT font = CreateFontA(-g_charHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                             "ＭＳ ゴシック");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s = {};
    GetTextExtentPoint32A(dc, "A", 1, &s);
    g_charWidth = s.cx;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(APP_MainWindow, dc);
}

void APP_GetCharSize(int* width, int* height)
{
    if (g_charHeight == 0)
        APP_MeasureSystemFont();
    // The width is 0 when the text measurement failed; half the height then serves instead.
    if (g_charWidth == 0)
        g_charWidth = g_charHeight / 2;
    if (width)
        *width = g_charWidth;
    if (height)
        *height = g_charHeight;
}
