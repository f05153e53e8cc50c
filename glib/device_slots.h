// Device slots: the 50 output surfaces the graphics library draws on (a window with its DC,
// an off-screen memory DC with a 32-bit DIB section and a GDI+ graphics object over each, or a
// foreign printer or memory DC), and the 16 palette colours with their pens and brushes.
// The least the graphics library needs; the shell's window layer completes it.
#pragma once
#include <windows.h>

typedef void GLIB_GP_GRAPHICS;  // a GDI+ flat-API graphics object

// The current-device record; the drawing thread reads it during replay, the GUI thread
// changes the current slot only after GLIB_FlushDrawing.
struct GLIB_DEVICE {
    HWND window;              // 0 free, 1 foreign DC, else the window
    HDC windowDc;             // target 0 (none for DC slots)
    HBITMAP bitmap;           // off-screen DIB section of a window slot
    HDC drawDc;               // target 1: memory DC behind the window, or the foreign DC
    GLIB_GP_GRAPHICS* windowGraphics;
    GLIB_GP_GRAPHICS* drawGraphics;
    BYTE printer;
    int width, height;
    int brushIndex;
    COLORREF brushColour;
    COLORREF textColour, bkColour;
    short drawMode;
    BYTE penOwned;
    int penIndex;
    COLORREF penColour;
    int penWidth;
    short penStyle;
    short colourMode;          // 1 = monochrome
    int fontHeight, fontWidth, fontEscapement, fontFace, fontWeight;
    int clip[4];               // left, top, right, bottom (inclusive pixels)
    HRGN clipRegion;
    short clipApplied;
    short invalidated;
    // Beyond the shared record: colour depth and the last GDI+ status of each graphics object.
    short colourDepth;
    int windowGraphicsStatus, drawGraphicsStatus;
    void* dibBits;             // pixels of the off-screen bitmap (window slots)
};

const int GLIB_DEVICE_SLOT_COUNT = 50;
extern GLIB_DEVICE GLIB_DeviceSlot[GLIB_DEVICE_SLOT_COUNT];
extern int GLIB_CurrentSlot;                  // -1: none
extern GLIB_DEVICE* volatile GLIB_CurrentDevice;  // never null (an empty record when no slot is current)

extern COLORREF GLIB_PaletteColour[16];
extern HPEN GLIB_PalettePen[16];
extern HBRUSH GLIB_PaletteBrush[16];

// Starts GDI+ once per process.
void GLIB_GdiplusStartup();
void APP_CreatePalettePens();
void APP_CreatePaletteBrushes();

// Makes the slot current (flushing first when it changes); returns the previous slot.
int APP_SelectDeviceSlot(int slot);
// First slot that holds no window; 50 when all are used.
int APP_FindFreeDeviceSlot();
// Binds the slot to a window: window DC, off-screen memory DC with a DIB section of the client
// size filled with the background colour (palette index or RGB), GDI+ graphics over both.
int APP_OpenWindowDeviceSlot(int slot, HWND window, int background);
// Binds the slot to an existing printer or memory DC of the given size.
void APP_OpenDcDeviceSlot(int slot, HDC dc, int width, int height);
// Releases the slot (views on it fall back to slot 49); keep leaves a foreign DC undeleted.
void APP_CloseDeviceSlot(int slot, int keep);

// Bits per pixel of a device context.
int APP_GetColorDepth(HDC dc);
// Client width and height of a window, each counted as right - left + 1.
void APP_GetClientSize(HWND window, int* width, int* height);
// Compositing quality, pixel offset, interpolation and smoothing at their high-speed value 1.
void APP_SetGraphicsHighSpeed(GLIB_GP_GRAPHICS* graphics);
// The base character height from the screen's vertical resolution (15 at 96 dpi), plus 1 when
// odd, within 10 ... 255.
int GLIB_BaseFontHeightFor(int logPixelsY);
int APP_GetBaseFontHeight();
// Measures the cell of the fixed-pitch system font ("ＭＳ ゴシック") in the main window.
void APP_MeasureSystemFont();
void APP_GetCharSize(int* width, int* height);
// The system font cell for a client width: the base height, or width / 100 × 2 when the window
// is narrower than 100 half-heights; odd heights are raised by one.
int GLIB_SystemFontHeightFor(int baseHeight, int clientWidth);
