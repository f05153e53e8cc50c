// Device slots and palette (see device_slots.h).
#include "glib/device_slots.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/glib_error_sites.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include <gdiplus.h>
#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Static storage starts zeroed, so every slot begins free. Opening fills a record, selecting makes
// it current, and closing zeroes it again.
GLIB_DEVICE APP_DeviceSlot[APP_DEVICE_SLOT_COUNT];
// Changes together with GLIB_CurrentDevice: -1 here goes with the empty record g_noDevice there.
int APP_CurrentSlot = -1;
namespace {
GLIB_DEVICE g_noDevice;
ULONG_PTR g_gdiplusToken = 0;

// Must follow the memset of a record: zero is a real palette index and a real colour (black),
// whereas -1 and 0xFFFFFFFF are neither. APP_CloseDeviceSlot also relies on fontHeight -1 meaning
// that no font was selected.
void ResetCaches(GLIB_DEVICE& d)
{
    d.brushIndex = -1;
    d.brushColour = 0xFFFFFFFF;
    d.textColour = 0xFFFFFFFF;
    d.bkColour = 0xFFFFFFFF;
    d.drawMode = 0;
    d.penOwned = 0;
    d.penIndex = -1;
    d.penColour = 0xFFFFFFFF;
    d.penWidth = -3;
    d.penStyle = 0;
    d.fontHeight = d.fontWidth = d.fontEscapement = d.fontFace = d.fontWeight = -1;
    d.clipRegion = NULL;
    d.clipApplied = 0;
    d.invalidated = 0;
    d.clip[0] = d.clip[1] = d.clip[2] = d.clip[3] = 0;
}

// Returns null when GDI+ cannot wrap the DC; APP_CloseDeviceSlot therefore tests each graphics
// object before deleting it.
GLIB_GP_GRAPHICS* MakeGraphics(HDC dc)
{
    APP_GdiplusStartup();
    GpGraphics* g = nullptr;
    if (GdipCreateFromHDC(dc, &g) != Ok)
        return nullptr;
    GdipSetPageUnit(g, UnitPixel);
    // Source copy overwrites the destination pixels instead of blending them by alpha.
    GdipSetCompositingMode(g, CompositingModeSourceCopy);
    GdipSetCompositingQuality(g, CompositingQualityHighSpeed);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHighSpeed);
    GdipSetInterpolationMode(g, InterpolationModeLowQuality);
    GdipSetSmoothingMode(g, SmoothingModeHighSpeed);
    return g;
}

void LoadCurrentValues(const GLIB_DEVICE& d)
{
    // A slot of 0 or 1 pixels width still gives a finite pixel size.
    int w = d.width < 2 ? 2 : d.width;
    int h = d.height < 2 ? 2 : d.height;
    GLIB_State.devSize[0] = w;
    GLIB_State.devSize[1] = h;
    GLIB_State.devRect[0] = 0;
    GLIB_State.devRect[1] = 0;
    GLIB_State.devRect[2] = w - 1;
    GLIB_State.devRect[3] = h - 1;
    // Taken from the width alone: 1001 pixels give 0.001. The lower limit of 2 keeps the divisor
    // at 1 or more.
    GLIB_State.pixelSize = 1.0 / (w - 1);
}

void CheckSlot(int slot, const DIAG_SITE& site)
{
    if (slot < 0 || slot >= APP_DEVICE_SLOT_COUNT)
        DIAG_LibraryErrorAt(site);
}
}  // namespace

GLIB_DEVICE* volatile GLIB_CurrentDevice = &g_noDevice;
COLORREF APP_PaletteColour[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),   RGB(255, 0, 0),   RGB(255, 0, 255), RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 255, 0),   RGB(255, 255, 255), RGB(112, 112, 112), RGB(0, 0, 168), RGB(168, 0, 0),   RGB(168, 0, 168),
    RGB(0, 168, 0),     RGB(0, 168, 168), RGB(168, 168, 0), RGB(212, 208, 200)};
HPEN APP_PalettePen[16];
HBRUSH APP_PaletteBrush[16];

void APP_GdiplusStartup()
{
    // The token is non-zero once GDI+ runs, so it doubles as the "already started" flag.
    if (g_gdiplusToken)
        return;
    GdiplusStartupInput input;
    GdiplusStartup(&g_gdiplusToken, &input, NULL);
}

// Each palette colour is the nearest colour of the main window's device context.
void MapPaletteColours()
{
    // Kept apart from APP_PaletteColour so that mapping starts from the exact colours, not from
    // ones already mapped to a device.
    static const COLORREF base[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 255),     RGB(255, 0, 0),     RGB(255, 0, 255), RGB(0, 255, 0),   RGB(0, 255, 255),
        RGB(255, 255, 0), RGB(255, 255, 255), RGB(112, 112, 112), RGB(0, 0, 168),   RGB(168, 0, 0),   RGB(168, 0, 168),
        RGB(0, 168, 0),   RGB(0, 168, 168),   RGB(168, 168, 0),   RGB(212, 208, 200)};
    HWND main = APP_MainWindow;
    HDC dc = main ? GetDC(main) : NULL;
    for (int i = 0; i < 16; ++i) {
        COLORREF c = dc ? GetNearestColor(dc, base[i]) : base[i];
        APP_PaletteColour[i] = c == CLR_INVALID ? base[i] : c;
    }
    if (dc)
        ReleaseDC(main, dc);
}

void APP_CreatePalettePens()
{
    // A missing first pen means the palette has not been mapped yet. Mapping has to come before
    // any pen or brush is created, because each takes its colour at creation; the open functions
    // therefore create pens before brushes.
    if (!APP_PalettePen[0])
        MapPaletteColours();
    for (int i = 0; i < 16; ++i) {
        if (!APP_PalettePen[i])
            APP_PalettePen[i] = CreatePen(PS_SOLID, 0, APP_PaletteColour[i]);
    }
}

void APP_CreatePaletteBrushes()
{
    for (int i = 0; i < 16; ++i) {
        if (!APP_PaletteBrush[i])
            APP_PaletteBrush[i] = CreateSolidBrush(APP_PaletteColour[i]);
    }
}

// The result lets a caller restore the earlier slot, but it is -1 when none was current, and
// CheckSlot reports -1 as an error if it is passed back.
int APP_SelectDeviceSlot(int slot)
{
    CheckSlot(slot, GLIB_ERR_SELECT_SLOT);
    if (slot == APP_CurrentSlot)
        return slot;
    // Queued drawing is replayed against GLIB_CurrentDevice, so it must finish before the pointer
    // moves to another slot.
    GLIB_FlushDrawing();
    int previous = APP_CurrentSlot;
    APP_CurrentSlot = slot;
    GLIB_CurrentDevice = &APP_DeviceSlot[slot];
    LoadCurrentValues(APP_DeviceSlot[slot]);
    return previous;
}

int APP_FindFreeDeviceSlot()
{
    for (int i = 0; i < APP_DEVICE_SLOT_COUNT; ++i)
        if (!APP_DeviceSlot[i].window)
            return i;
    // This value is one past the last slot; callers must test for it before opening or selecting.
    return APP_DEVICE_SLOT_COUNT;
}

// The slot must be free: the memset drops old handles without releasing them. The window DC and
// the off-screen DC get the same map mode and background mode, but only the off-screen bitmap is
// filled.
int APP_OpenWindowDeviceSlot(int slot, HWND window, int background)
{
    CheckSlot(slot, GLIB_ERR_OPEN_WINDOW_SLOT);
    GLIB_FlushDrawing();
    APP_CreatePalettePens();
    APP_CreatePaletteBrushes();
    GLIB_DEVICE& d = APP_DeviceSlot[slot];
    memset(&d, 0, sizeof d);
    d.window = window;
    d.windowDc = GetDC(window);
    if (!d.windowDc)
        DIAG_ApiErrorFatalAt(GLIB_ERR_SLOT_WINDOW_DC);
    d.windowGraphics = MakeGraphics(d.windowDc);
    d.drawDc = CreateCompatibleDC(d.windowDc);
    if (!d.drawDc)
        DIAG_ApiErrorFatalAt(GLIB_ERR_SLOT_MEMORY_DC);
    d.colourDepth = (short)GetDeviceCaps(d.windowDc, BITSPIXEL);
    ResetCaches(d);
    RECT rc;
    GetClientRect(window, &rc);
    d.width = rc.right - rc.left;
    d.height = rc.bottom - rc.top;
    // A minimised window has an empty client area, and a bitmap needs at least one pixel each way.
    if (d.width < 1)
        d.width = 1;
    if (d.height < 1)
        d.height = 1;
    d.bitmap = GLIB_CreateDibSection32(d.width, d.height, &d.dibBits);
    // The bitmap goes in before the GDI+ graphics is made, since a new memory DC holds only a 1 by
    // 1 monochrome bitmap.
    if (!SelectObject(d.drawDc, d.bitmap))
        DIAG_ApiErrorFatalAt(GLIB_ERR_SLOT_BITMAP);
    d.drawGraphics = MakeGraphics(d.drawDc);
    SetMapMode(d.windowDc, MM_TEXT);
    SetMapMode(d.drawDc, MM_TEXT);
    SetBkMode(d.windowDc, TRANSPARENT);
    SetBkMode(d.drawDc, TRANSPARENT);
    // Values 0 to 15 are palette indices, others use their low 24 bits: 255 gives RGB(255, 0, 0),
    // while 15 gives palette entry 15, not a very dark red.
    COLORREF bk = (background >= 0 && background <= 15) ? APP_PaletteColour[background]
                                                         : (COLORREF)(background & 0xFFFFFF);
    HBRUSH brush = CreateSolidBrush(bk);
    RECT all = {0, 0, d.width, d.height};
    FillRect(d.drawDc, &all, brush);
    DeleteObject(brush);
    // APP_SelectDeviceSlot returns early for the slot that is already current, so the new size has
    // to be loaded here.
    if (slot == APP_CurrentSlot)
        LoadCurrentValues(d);
    UpdateWindow(window);
    return 1;
}

void APP_OpenDcDeviceSlot(int slot, HDC dc, int width, int height)
{
    CheckSlot(slot, GLIB_ERR_OPEN_DC_SLOT);
    GLIB_FlushDrawing();
    APP_CreatePalettePens();
    APP_CreatePaletteBrushes();
    GLIB_DEVICE& d = APP_DeviceSlot[slot];
    memset(&d, 0, sizeof d);
    // A non-zero marker keeps APP_FindFreeDeviceSlot from handing the slot out and tells
    // APP_CloseDeviceSlot that there is no window DC to release.
    d.window = (HWND)1;
    d.drawDc = dc;
    d.colourDepth = (short)GetDeviceCaps(dc, BITSPIXEL);
    d.printer = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER ? 1 : 0;
    ResetCaches(d);
    d.width = width;
    d.height = height;
    SetMapMode(dc, MM_TEXT);
    SetBkMode(dc, TRANSPARENT);
    if (slot == APP_CurrentSlot)
        LoadCurrentValues(d);
    d.drawGraphics = MakeGraphics(dc);
}

// The order matters: finish queued drawing, delete the GDI+ objects while their DCs exist, take
// the GDI objects out of the DCs, then delete those objects and the DCs.
void APP_CloseDeviceSlot(int slot, int keep)
{
    CheckSlot(slot, GLIB_ERR_CLOSE_SLOT);
    GLIB_FlushDrawing();
    for (int i = 0; i < GLIB_VIEW_COUNT; ++i)
        if (GLIB_Views[i].window == slot)
            GLIB_Views[i].window = 49;
    GLIB_DEVICE& d = APP_DeviceSlot[slot];
    bool windowSlot = d.window && d.window != (HWND)1;
    if (d.windowGraphics)
        GdipDeleteGraphics((GpGraphics*)d.windowGraphics);
    if (d.drawGraphics)
        GdipDeleteGraphics((GpGraphics*)d.drawGraphics);
    HDC dcs[2] = {d.windowDc, d.drawDc};
    for (HDC dc : dcs) {
        if (!dc)
            continue;
        // GDI objects must not be deleted while selected, so stock objects replace them first.
        HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SelectClipRgn(dc, NULL);
        if (d.penOwned && pen) {
            DeleteObject(pen);
        }
        bool paletteBrush = false;
        for (int i = 0; i < 16; ++i)
            paletteBrush |= brush == APP_PaletteBrush[i];
        // Palette brushes are shared by the slots and must survive; they are recognised by handle
        // as well as by index.
        if (!paletteBrush && brush && d.brushIndex >= 16)
            DeleteObject(brush);
        if (font && d.fontHeight != -1)
            DeleteObject(font);
    }
    if (d.clipRegion)
        DeleteObject(d.clipRegion);
    if (windowSlot) {
        // The memory DC goes first, which frees its bitmap for deletion. The window DC came from
        // GetDC, so it is released, not deleted.
        DeleteDC(d.drawDc);
        if (d.bitmap)
            DeleteObject(d.bitmap);
        ReleaseDC(d.window, d.windowDc);
    } else if (d.drawDc && !keep) {
        // With keep set, the caller still owns the DC and gets it back with stock objects and no
        // clip region.
        DeleteDC(d.drawDc);
    }
    memset(&d, 0, sizeof d);
    // Without this the pointer would stay on a zeroed slot. Reopening the slot does not make it
    // current again; it has to be selected.
    if (APP_CurrentSlot == slot) {
        APP_CurrentSlot = -1;
        GLIB_CurrentDevice = &g_noDevice;
    }
}
