// Raster drawing engine: mapping the rows of file-backed rasters, conversions of a source
// rectangle to the destination size, the queued draw (commands 53 to 55) and its replay on the
// drawing thread with tiling and the fallback to smaller tiles.
#pragma once
#include <windows.h>
#include <atomic>
#include "glib/glib_dib.h"

#pragma pack(push, 1)
// The fields of a raster-table record that the drawing reads.
struct GLIB_RASTER_RECORD {
    BYTE kind;               // 0, 1, 4 pixels in memory; 2 read-only mapping; 3 read-write mapping
    GLIB_DIB* dib;
    void* pixels;
    HANDLE mapping;
    long long dibLength;     // bytes of the descriptor
    long long pixelOffset;   // file offset of the first pixel row
    long long pixelBytes;    // bytes of pixel rows in the file
};
// What a display list keeps of an image drawn in world coordinates (copied byte for byte).
struct GLIB_IMAGE_PLACEMENT {
    GLIB_RASTER_RECORD raster;
    int colourIndex;
    int rop;                 // 0 means SRCCOPY
    BYTE reserved[24];
};
#pragma pack(pop)
static_assert(sizeof(GLIB_RASTER_RECORD) == 49, "raster record fields");
static_assert(sizeof(GLIB_IMAGE_PLACEMENT) == 81, "image placement block of a display list");

// ---- mapping rows ----
// Gives access to rowCount rows from *firstRow (from the bottom). Memory kinds give the
// record's own pointers; mapped kinds a descriptor copy of that many rows and *firstRow = 0.
// *result is 1 when the rows are available, 0 when the user cancelled or nothing could be mapped.
void GLIB_MapRasterRows(const GLIB_RASTER_RECORD* raster, long* firstRow, long rowCount, GLIB_DIB** descriptor,
                        int* result, void** pixels);
void GLIB_UnmapRasterRows(const GLIB_RASTER_RECORD* raster, GLIB_DIB* descriptorCopy, void* pixels);

// ---- conversions: a DIB section of exactly w x h from a source rectangle ----
HBITMAP GLIB_ReduceMonoDib(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out);
HBITMAP GLIB_ResampleDib8(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                          GLIB_DIB** out);
HBITMAP GLIB_ConvertDib16To24(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                              GLIB_DIB** out);
HBITMAP GLIB_PickDib16To32(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out);
HBITMAP GLIB_ResampleDib24(const void* pixels, const GLIB_DIB* dib, int sx, int sy, int sw, int sh, int w, int h,
                           GLIB_DIB** out);

// ---- queueing (GUI thread) ----
// Why the last preparation gave 0.
enum GLIB_RASTER_FAILURE { GLIB_RASTER_OK = 0, GLIB_RASTER_NO_MEMORY = 1, GLIB_RASTER_UNSUPPORTED = 2,
                           GLIB_RASTER_CANCELLED = 3 };
extern int GLIB_RasterLastFailure;
int GLIB_PrepareDibDraw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                        const GLIB_DIB* dib, DWORD rop, int transformFlag);
int GLIB_QueueDibDraw(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                      const GLIB_DIB* dib, DWORD rop, const double* transform);
int GLIB_QueueDibDrawSplit(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* pixels,
                           const GLIB_DIB* dib, DWORD rop, const double* transform);
void GLIB_EncDrawDib(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                     const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int stretchMode,
                     int flags, int opacity, int printing);
// The one-time memory warning has been shown in this run.
extern bool GLIB_RasterWarned;

// ---- replay (drawing thread) ----
void GLIB_DrawDibCommand(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                         const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int stretchMode,
                         int flags, int opacity, int printing);
int GLIB_DrawDibTiled(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                      const void* pixels, const GLIB_DIB* dib, DWORD rop, int transformFlag, int flags, int opacity,
                      int printing);
HRGN GLIB_ClipToRect(HDC dc, int left, int top, int right, int bottom);
void GLIB_CopyDibRect(const void* source, const GLIB_DIB* sourceDib, int sx, int firstRow, void* target,
                      const GLIB_DIB* targetDib);
int GLIB_BlitDib(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, HBITMAP prepared,
                 const void* pixels, const GLIB_DIB* dib, DWORD rop, int printing);
// Tile sides of the passes of the last tiled draw (tests read them).
extern int GLIB_RasterLastTileSide;

// ---- front ends ----
// Device raster primitive: draws a rectangle of a raster into a destination rectangle of the
// current device (window DC when direct drawing is on, drawing DC when the back buffer is on).
// The colour-table index is carried for callers; the engine does not use it.
void GLIB_DevDrawDib(int colourIndex, const GLIB_RASTER_RECORD* raster, int dx, int dy, int dw, int dh, int sx,
                     int sy, int sw, int sh, DWORD rop, const double* transform);
// World primitive: the image with its top-left corner at (x, y); width or height of 0 or less
// comes from the image's physical size; affine (six coefficients a, b, c, d, e, f) or none.
void GLIB_DrawImage(const GLIB_IMAGE_PLACEMENT* image, double x, double y, double width, double height,
                    const double* affine);
