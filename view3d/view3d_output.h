// Printing and raster-file output of the 3D view: the view rendered off screen into a 24-bit
// bitmap at a chosen resolution, then stretched onto the printer's page or written as an image.
#pragma once
#include <windows.h>
#include <string>

#include "glib/glib_dib.h"
#include "view3d/gl_view.h"

struct GL3D_OUTPUT_SETTINGS {
    short destination;  // 0 printer, 1 raster file
    short dpi;          // output quality of raster files
};

// The output dialog ("印刷"); 1 after "開  始" with the settings stored, 0 after "中  止".
int GL3D_OutputDialog(GL3D_OUTPUT_SETTINGS* settings, double widthMm, double heightMm);
// The dialog's estimate of a raster file of the client size at the typed resolution.
std::string GL3D_SizeEstimateText(double widthMm, double heightMm, const char* dpiText);
// The typed resolution: 1 read (in *dpi), 0 when it is not a number, 2 too large (30001 and
// more), 3 too small (0 or less).
int GL3D_ReadDpi(const char* text, int* dpi);
// A zeroed 40-byte header of a 24-bit bitmap of that size in a global block (null on failure).
BITMAPINFOHEADER* GL3D_MakeDibHeader(long width, long height);
// The output command of the button bar.
void GL3D_PrintOrSave(GL_VIEW_CLASS* view, const char* title);
// Renders the view into a 24-bit bitmap of that size; the window's context is released before
// and made again afterwards. Null when the bitmap or its context cannot be made (after the
// messages); otherwise the caller frees the header and the pixels with GlobalFree.
BITMAPINFOHEADER* GL3D_RenderBitmap(GL_VIEW_CLASS* view, long width, long height, void** pixels);
