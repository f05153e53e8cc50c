// Device layer: command encoders and their replay, the current device's GDI state (colours,
// pens, brushes, fonts, drawing mode, clip, output switches) and the primitives in pixels.
#pragma once
#include <windows.h>
#include "glib/device_slots.h"
#include "glib/glib_queue.h"

// ---- command encoders (codes of the command records) ----
void GLIB_EncPolyPolyline(int target, const POINT* points, const int* counts, int pointCount,
                          int polylineCount);
void GLIB_EncPolyline(int target, const POINT* points, int count);
struct GLIB_POLYGON;
void GLIB_EncFillPolygon(int target, const GLIB_POLYGON* polygon, COLORREF colour);
void GLIB_EncLine(int target, int x1, int y1, int x2, int y2);
void GLIB_EncPolyBezier(int target, const POINT* points, int count);
void GLIB_EncFillRect(int target, int left, int top, int right, int bottom, int mode, int opacity,
                      COLORREF colour);
void GLIB_EncText(int target, int x, int y, int cellHeight, int cellWidth, int weight, int box,
                  const char* text, int length);
void GLIB_EncTextPath(int target, int x, int y, int cellWidth, int weight, const char* text,
                      int length);
void GLIB_EncTextEx(int target, int x, int y, int cellHeight, int cellWidth, int weight,
                    int escapement, const char* text, int length, COLORREF textColour,
                    COLORREF bkColour, short face, short opaque, int opacity);
void GLIB_EncSetRop(int target, int rop);
void GLIB_EncSetClip(int target, HRGN region);
void GLIB_EncResetClip(int target);
void GLIB_EncSetFont(int target, int cellHeight, int cellWidth, int weight, int escapement, short face);
void GLIB_EncSetTextColour(int target, COLORREF colour);
void GLIB_EncSetBkColour(int target, COLORREF colour);
void GLIB_EncSetBkMode(int target, int mode);
void GLIB_EncSetBrush(int target, int deletePrevious, int index, COLORREF colour);
void GLIB_EncTransformBox(int target, int flag, int x, int y, int width, int height, double angle,
                          double slant);
void GLIB_EncRotation(int target, int flag, int x, int y, double angle);
void GLIB_EncBitBlt(int target, int x, int y, int width, int height, int sx, int sy);
void GLIB_EncPie(int target, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
void GLIB_EncWideArc(int target, short style, int width, int cx, int cy, int radius, int xs, int ys,
                     int xe, int ye);
void GLIB_EncArc(int target, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
void GLIB_EncEllipse(int target, int l, int t, int r, int b, int mode, short style, int opacity,
                     COLORREF fill);
void GLIB_EncPie2(int target, int l, int t, int r, int b, double start, double end, int mode,
                  short style, int width, int opacity, COLORREF pen, COLORREF fill);
void GLIB_EncArcBand(int target, int l, int t, int r, int b, double start, double end, int mode,
                     short style, int width, short fillKind, int opacity, COLORREF pen, COLORREF fill);
void GLIB_EncPixel(int target, int x, int y, COLORREF colour);
void GLIB_EncPixels(int target, const int* entries, int count);  // count × (x, y, colour)
// Draws a packed DIB (header then top-down bits, from malloc) stretched to the rectangle with
// SRCCOPY; the replay frees it.
void GLIB_EncStretchImage(int target, int x, int y, int width, int height, void* image);
void GLIB_EncPushObject(int target, HGDIOBJ handle);
void GLIB_EncPopObject(int target);
void GLIB_EncDeleteObject(int target, HGDIOBJ handle);
void GLIB_EncBeginTransform(HDC dc, const double m[6]);
void GLIB_EncEndTransform(HDC dc);
void GLIB_EncSelectDelete(int target, HGDIOBJ handle, int deleteFlag);

// Size of the command record that starts at p.
int GLIB_CommandSize(const unsigned char* p);
// Replays a buffer on the current device (drawing thread, or the GUI thread without one).
void GLIB_ReplayCommands(GLIB_DRAW_QUEUE* queue, GLIB_CMD_BUFFER* buffer);
// Creates the font of commands 9 and 14.
HFONT GLIB_CreateFont(int cellHeight, int cellWidth, int weight, int escapement, int face);
extern const char* const GLIB_FaceNames[4];

// ---- translucent fills (drawing thread) ----
void* GLIB_GdipSolidBrush(int opacity, COLORREF colour);
void GLIB_GdipFillPolygon(int target, int count, const POINT* points, int mode, int opacity, COLORREF colour);
void GLIB_GdipFillRect(int target, int l, int t, int r, int b, int mode, int opacity, COLORREF colour);
void GLIB_GdipEllipse(int target, int l, int t, int r, int b, int mode, short style, int opacity, COLORREF colour);
void GLIB_GdipPie(int target, const RECT& box, double start, double end, int mode, short style,
                  int width, int opacity, COLORREF pen, COLORREF fill);
void GLIB_GdipArcBand(int target, const RECT& box, double start, double end, int mode, short style,
                      int width, short fillKind, int opacity, COLORREF pen, COLORREF fill);
void GLIB_GdipText(int target, int x, int y, int length, const char* text, COLORREF colour, int opacity);
void GLIB_GdipResetClip(int target, GLIB_DEVICE* device);
// GDI+ angles (degrees, clockwise, y down) of a counter-clockwise arc from start to end.
void GLIB_GdipAngles(double start, double end, double* startDeg, double* sweepDeg);
// GDI+ brushes created by the cache so far (a counter for tests).
extern std::atomic<long> GLIB_GdipBrushesCreated;

// ---- device state ----
struct GLIB_LINE_STYLE {
    int scaled;
    int count;
    double lengths[12];
};
const int GLIB_LINE_STYLE_COUNT = 32;
extern GLIB_LINE_STYLE GLIB_LineStyles[GLIB_LINE_STYLE_COUNT];
extern int GLIB_BackgroundColour;       // palette index or COLORREF of the graphics windows
extern bool GLIB_DirectDrawing;         // primitives draw into the window DC
extern bool GLIB_BackBuffer;            // primitives draw into the drawing DC
extern int GLIB_KeepSwitchesSetting;    // bit 2: keep the output switches
extern double GLIB_StyleScale;          // current view's scale for scaled line styles
extern bool GLIB_PrintJobOpen;          // a print job is open on the current drawing DC
extern int GLIB_MinPrintedWidth;        // hundredths of a millimetre
extern int GLIB_PrinterPixPer100mm;
extern int GLIB_FillBrightness;         // percent
extern int GLIB_TextOpacity;            // opacity of device text

COLORREF GLIB_ResolveColour(int keep, int colour, int* index);
// The colour rule for fills and backgrounds of rectangles and texts (swap only).
COLORREF GLIB_ResolveFillColour(int colour, int* index);
void GLIB_SetPen(int index, COLORREF colour, int width, short style);
void GLIB_SetBrush(int index, COLORREF colour);
void GLIB_SetFont(int cellHeight, int cellWidth, int weight, int escapement, int face);
void GLIB_SetDeviceDrawMode(int index);
void GLIB_SetTextColourCached(COLORREF colour);
void GLIB_SetBkColourCached(COLORREF colour);
int GLIB_LineStylePattern(short style, int* lengths, int penWidth);
void GLIB_SetClipRect(int left, int top, int right, int bottom);
void GLIB_ApplyClip();
void GLIB_QueueResetClip();
void GLIB_ResetClip();
void GLIB_MarkInvalid();
int GLIB_SuspendDirectDrawing();
int GLIB_PresentBackBuffer(int window);
// Puts what was drawn on the screen before a long step that takes no input: a window system that
// shows drawing only when the program waits (Wine's window surfaces) would otherwise keep the
// window blank until the step ends.
void GLIB_ShowDrawingNow();
void GLIB_InvalidateWindow(int n);
HBITMAP GLIB_CreateDibSection32(int w, int h, void** bits);
void GLIB_QueueBitBlt(int sx, int sy, int width, int height, int dx, int dy);
int GLIB_SetWaitCursor(int kind);
void GLIB_DrawFrameControl(int kind, int inactive, int left, int top, int right, int bottom);
// Target 0 is drawn (window DC and direct drawing on).
bool GLIB_DrawsWindow();
// Table of drawing modes: index → raster operation.
int GLIB_DrawModeRop(int index);

// ---- device primitives ----
struct GLIB_POLYGON {
    short mode;
    COLORREF colour;
    short style;
    int width;
    short fillKind;
    COLORREF fillColour;
    BYTE opacity;
    int count, capacity;
    int minX, minY, maxX, maxY;
    POINT* points;
};
extern bool GLIB_PointBatchOn;

void GLIB_DevPoint(int x, int y, int colour);
void GLIB_BatchPoint(int x, int y, int colour);
void GLIB_QueuePolyPoints();
// Sends the points gathered for a printer as one image (a no-op when none are gathered).
void GLIB_FlushPrinterPoints();
// Resolution of that image, in image pixels per inch at most.
const int GLIB_PRINTER_POINT_DPI = 200;
void GLIB_DevLine(int mode, int x1, int y1, int x2, int y2, int colour, short style, int width);
void GLIB_StyledLine(short style, int width, int x1, int y1, int x2, int y2);
void GLIB_DevSegment(int width, int x1, int y1, int x2, int y2);
void GLIB_BatchSegment(int x1, int y1, int x2, int y2);
void GLIB_FlushPolylineBatch();
// Empties the segment batch without drawing it.
void GLIB_DropPolylineBatch();
void GLIB_DevPolyPolyline(int mode, const POINT* points, const int* counts, int polylines, int colour);
void GLIB_BeginPolyline(int mode, int colour, int width, short style);
void GLIB_PolylinePoint(int x, int y);
void GLIB_EndPolyline();
void GLIB_DevRectangle(int mode, int x1, int y1, int x2, int y2, int colour, short style, int width,
                       int fill, short fillKind, int fillColour, int opacity);
void GLIB_BeginPolygon(int mode, int colour, short style, int width, short fillKind, int fillColour,
                       int opacity);
void GLIB_PolygonPoint(int x, int y);
void GLIB_EndPolygon();
// Outline or arc of an ellipse; start == end (both points equal) is the whole outline.
void GLIB_DevEllipse(int mode, int cx, int cy, int rx, int ry, int xs, int ys, int xe, int ye,
                     double rotation, int colour, short style, int width);
void GLIB_DevCircle(int mode, int cx, int cy, int rx, int ry, double rotation, int colour, short style,
                    int width, short fillKind, int fillColour, int opacity);
// Filled sector by angles (counter-clockwise, y up).
void GLIB_DevPieSector(int mode, int cx, int cy, int rx, int ry, double start, double end,
                       double rotation, int colour, short style, int width, short fillKind,
                       int fillColour, int opacity);
// Filled sector by its end points (opaque GDI Pie).
void GLIB_DevPie(int mode, int cx, int cy, int rx, int ry, int xs, int ys, int xe, int ye,
                 double rotation, int colour, short style, int width, int fillColour);
void GLIB_DevArcSegment(int mode, int cx, int cy, int rx, int ry, double start, double end,
                        double rotation, int colour, short style, int width, short fillKind,
                        int fillColour, int opacity);
void GLIB_DevPolyBezier(int mode, int colour, short style, int width, int count, const POINT* points);
void GLIB_DrawTextDevice(int x, int y, int cellWidth, int cellHeight, int weight, double angle,
                         double slant, const char* text, int colour, int bkColour, int face,
                         int bkMode, int mode);
// Hatch spacing for a fill kind at the given resolution (pixels per 100 mm).
int GLIB_HatchSpacing(int kind, int pixPer100mm);
// Fill brightness applied to one colour.
COLORREF GLIB_ApplyBrightness(COLORREF colour, int percent);

// Names by which other parts of the program call some of these operations.
inline void GLIB_QueueSelectObjects() { GLIB_ApplyClip(); }
inline int GLIB_EndBackBuffer() { return GLIB_SuspendDirectDrawing(); }
