// Graphics window library: global state, drawing attributes, views and world-to-device
// transforms, world-coordinate primitives, display-list segments and text.
#pragma once
#include <windows.h>
#include "glib/glib_error_sites.h"
#include "sys/w_lib32.h"

const int GLIB_VIEW_COUNT = 100;
const int GLIB_SEGMENT_COUNT = 10;

#pragma pack(push, 1)
// The text part of the attributes, copied whole into text commands of a display list.
struct GLIB_TEXT_ATTR {
    BYTE fontKind;        // 255 stroke glyphs, else a face index
    BYTE alignment;       // 0x10 left, 0x20 centre, 0x40 right; 2 middle, 4 top
    BYTE alpha;
    double angle, sinAngle, cosAngle;
    double height;
    double narrowPitch;
    double narrowFrac[4];  // left, right, bottom, top
    double widePitch;
    double wideFrac[4];
    double spacing;
    double offsetX, offsetY;
    double extra;
    BYTE flag1;            // passed to the device text; snaps stroke directions to 45 degrees
    BYTE flag2;            // vertical text mode
};
#pragma pack(pop)
static_assert(sizeof(GLIB_TEXT_ATTR) == 149, "text block of a display-list text command");

typedef void (*GLIB_SYMBOL_CALLBACK)(double x, double y, int kind, int style, int colour,
                                     long long p1, long long p2, long long p3);
typedef void (*GLIB_AREA_CALLBACK)(double x1, double y1, double x2, double y2, int kind, void* data);

struct GLIB_ATTR {
    BYTE drawEnabled;
    BYTE fillEnable;
    BYTE deviceFlag;
    BYTE spare0;
    BYTE drawMode;
    int colour;
    int background;
    BYTE lineStyle;
    double lineWidth;
    BYTE markKind;
    double markSize;
    double spare1;
    BYTE noClip;
    BYTE rasterFlag;
    GLIB_TEXT_ATTR text;
    double curX, curY;     // only meaningful in saved copies
    GLIB_SYMBOL_CALLBACK symbolCallback;
    GLIB_AREA_CALLBACK areaCallback;
};

struct GLIB_VIEW {
    short window;          // device slot
    short defined;
    short active;
    int stamp;
    short group;
    double wx1, wy1, wx2, wy2;
    double vx1, vy1, vx2, vy2;
    int pleft, pbottom, pright, ptop;
    double sx, sy, ox, oy;
    double fx, fy, gx, gy;
    double curX, curY;
    int clip[4];           // left, top, right, bottom (device rows from the top)
    double yxFactor;
    int flags[3];
};

struct GLIB_STATE {
    short currentView;
    short clipView;
    short drawList[GLIB_VIEW_COUNT];
    short drawCount;
    short definedViews[GLIB_VIEW_COUNT];
    unsigned short definedCount;
    int viewportStamp;
    short openSegment;
    int devRect[4];
    int devSize[2];
    double pixelSize;
    int logPixelsX;
    unsigned pixPer100mm;
};

struct GLIB_SEGMENT {
    long long length;
    BYTE_BUFFER* buffer;
    double offsetX, offsetY;
};

extern GLIB_STATE GLIB_State;
extern GLIB_ATTR GLIB_Attr;
extern GLIB_VIEW GLIB_Views[GLIB_VIEW_COUNT];
extern GLIB_SEGMENT GLIB_Segments[GLIB_SEGMENT_COUNT];

// ---- state and start-up ----
short GLIB_Init();
// The exit step of a fatal error: flushes the drawing and resets the clip (nothing before
// GLIB_Init).
void GLIB_ExitResetGraphics();
BYTE GLIB_SetFillEnable(short flag);
BYTE GLIB_SetDrawMode(int mode);
// The line width in world units (0: the thinnest line); returns the previous width as stored.
double GLIB_SetLineWidth(double width);
// The line width in millimetres on the screen (or paper), the same in every view whatever its
// scale; stored as the negative of the millimetres. Returns the previous width as stored.
double GLIB_SetLineWidthMm(double mm);
double GLIB_SetTextHeight(double height);
double GLIB_SetTextAngle(double angle);
// Rounds half away from zero to an integer.
int GLIB_Round(double v);
int GLIB_WorldToDevice(short view, double length);

// ---- views ----
void GLIB_ViewReset(short n);
void GLIB_SetWindow(short n, double x1, double y1, double x2, double y2);
void GLIB_SetWindowKeepAspect(short n, double x1, double y1, double x2, double y2);
void GLIB_ResetWindow(short n);
void GLIB_SetViewport(short n, double x1, double y1, double x2, double y2);
void GLIB_ResetViewport(short n);
double GLIB_UpdateViewTransform(short n);
int GLIB_GetViewWindowNo(short n);
// The window of the current view (the owner of a command's dialogs and legends): the main window
// when the view has none, none off the GUI thread.
HWND GLIB_CurrentViewWindow();
short GLIB_SelectView(short n);
void GLIB_ApplyViewClip(short n);
void GLIB_SetViewClipArea(short n, double x1, double y1, double x2, double y2);
short GLIB_FindViewAtPixel(HWND window, int x, int y);
void GLIB_CloseView(short n);
short GLIB_FindFreeView();
double GLIB_GetViewportWidthMm(short n);
double GLIB_GetPixelSize(short n);
double GLIB_GetWorldPerPixel(short n);
bool GLIB_IsScaleWithin(double x);
void GLIB_RebuildDrawList();
void GLIB_DrawViewFrames();
void GLIB_MoveTo(double x, double y);
// Sets the device slot a view lies on (the shell's pane layout does this).
void GLIB_SetViewWindowNo(short n, short slot);
// Checks a view number (0..99; -1 allowed when allowCurrent) and gives the view index.
short GLIB_CheckView(short n, bool allowCurrent, const char* file, int line);
// Graphics cursor removal before geometry changes (the input layer installs it).
extern void (*GLIB_EraseCursorHook)();

// ---- world primitives ----
int GLIB_ClipLineToView(double box[4], double* x1, double* y1, double* x2, double* y2);
void GLIB_DrawLine(double x1, double y1, double x2, double y2, short style, int colour);
void GLIB_DrawPolyline(int n, const double* xs, const double* ys, short style, int colour);
void GLIB_DrawPolygon(int n, const double* xs, const double* ys, short style, int colour,
                      short fillKind, int fillColour, int alpha);
void GLIB_DrawCurve(int n, const double* xs, const double* ys, short style, int colour);
void GLIB_DrawRectangle(double x1, double y1, double x2, double y2, short style, int colour,
                        short fillKind, int fillColour, int alpha);
void GLIB_DrawCircle(double cx, double cy, double r, short style, int colour);
void GLIB_DrawFilledCircle(double cx, double cy, double r, short style, int colour, short fillKind,
                           int fillColour, int alpha);
void GLIB_DrawArc(double cx, double cy, double r, double start, double end, short direction,
                  short style, int colour);
void GLIB_DrawFilledSector(double cx, double cy, double r, double start, double end,
                           short direction, short style, int colour, short fillKind,
                           int fillColour, int alpha);
void GLIB_DrawEllipse(double cx, double cy, double rx, double ry, double rotation, short style,
                      int colour);
void GLIB_DrawFilledEllipse(double cx, double cy, double rx, double ry, double rotation,
                            short style, int colour, short fillKind, int fillColour, int alpha);
void GLIB_DrawPoint(double x, double y, int colour);
// One world point of GLIB_DrawPoints.
struct GLIB_WORLD_POINT {
    double x, y;
    int colour;
};
// The same as GLIB_DrawPoint for each of the n points in their order.
void GLIB_DrawPoints(const GLIB_WORLD_POINT* points, long n);
void GLIB_DrawMark(double x, double y, short kind, int colour, int fillColour, double size,
                   double scaleLimit);
void GLIB_DrawMarks(int n, const double* xs, const double* ys, short kind, int colour, double size);
void GLIB_DrawUserSymbol(double x, double y, short kind, short style, int colour, long long p1,
                         long long p2, long long p3);
void GLIB_DrawByCallback(double x1, double y1, double x2, double y2, short kind, void* data,
                         short dataLength);
void GLIB_DrawLineStyled(double x1, double y1, double x2, double y2, short style, int colour,
                         double widthMm);
void GLIB_DrawRectangleStyled(double x1, double y1, double x2, double y2, short style, int colour,
                              double widthMm);
void GLIB_DrawLinePixels(int x1, int y1, int x2, int y2, int colour);
void GLIB_DrawRectanglePixels(int x1, int y1, int x2, int y2, short style, int colour, int fillColour);
void GLIB_AffineFromPoints(const double src[6], const double dst[6], double out[6]);
// Polygon reduction to a box (exposed for tests): returns the vertex count written to ox/oy.
int GLIB_ReducePolygonToView(const double box[4], int n, const double* xs, const double* ys,
                             double* ox, double* oy);
// Heap blocks taken by the polygon reduction since start (a counter for tests).
extern long GLIB_PolygonHeapBlocks;

// ---- text ----
void GLIB_DrawText(double x, double y, const char* text);
short GLIB_DrawTextMm(double x, double y, double heightMm, double limit, const char* text);
void GLIB_DrawTextCell(double x, double y, const char* text, int textColour, int bkColour);
void GLIB_DrawTextPixels(int x, int y, const char* text, int textColour, int bkColour);
double GLIB_GetTextWidth(const char* text);
int GLIB_GetTextCorners(const char* text, double x, double y, double xs[4], double ys[4]);
void GLIB_SaveAttributes(GLIB_ATTR* record);
void GLIB_RestoreAttributes(const GLIB_ATTR* record);
void GLIB_SetTextSizeMode(short mode);
void GLIB_CopyPixels(int x, int y, int width, int height, int tx, int ty);
void GLIB_WorldToPixel(short view, double x, double y, int* px, int* py);
void GLIB_Beep(int n);
extern bool GLIB_BeepEnabled;
extern bool GLIB_BlankGlyph;

// Elliptic arcs, sectors and chords of a rotated ellipse.
void GLIB_DrawEllipseArc(double cx, double cy, double rx, double ry, double rotation, double start,
                         double end, short direction, short style, int colour);
void GLIB_DrawFilledEllipseSector(double cx, double cy, double rx, double ry, double rotation,
                                  double start, double end, short direction, short style, int colour,
                                  short fillKind, int fillColour, int alpha);
void GLIB_DrawEllipseChord(double cx, double cy, double rx, double ry, double rotation, double start,
                           double end, short direction, short style, int colour, short fillKind,
                           int fillColour, int alpha);

// Names by which other parts of the program call some of these operations. The circular arc
// and sector, and the rotated ellipse and its fill, are told apart by their argument counts.
inline void GLIB_DrawEllipse(double cx, double cy, double r, double start, double end, short direction,
                             short style, int colour)
{
    GLIB_DrawArc(cx, cy, r, start, end, direction, style, colour);
}
inline void GLIB_DrawFilledEllipse(double cx, double cy, double r, double start, double end, short direction,
                                   short style, int colour, short fillKind, int fillColour, int alpha)
{
    GLIB_DrawFilledSector(cx, cy, r, start, end, direction, style, colour, fillKind, fillColour, alpha);
}
inline void GLIB_DrawArc(double cx, double cy, double rx, double ry, double rotation, short style, int colour)
{
    GLIB_DrawEllipse(cx, cy, rx, ry, rotation, style, colour);
}
inline void GLIB_DrawFilledSector(double cx, double cy, double rx, double ry, double rotation, short style,
                                  int colour, short fillKind, int fillColour, int alpha)
{
    GLIB_DrawFilledEllipse(cx, cy, rx, ry, rotation, style, colour, fillKind, fillColour, alpha);
}
inline short GLIB_DrawTextInBox(double x, double y, double heightMm, double limit, const char* text)
{
    return GLIB_DrawTextMm(x, y, heightMm, limit, text);
}
