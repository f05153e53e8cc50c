// Device-independent bitmaps: a descriptor (BITMAPINFOHEADER followed by its colour table, one
// memory-layer block) and a separate block of bottom-up pixel rows.
#pragma once
#include <windows.h>

struct GLIB_DIB {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // the colour table (GLIB_DibColorTableSize bytes)
};

// Bytes of a pixel row: ((width x bits + 31) / 32) x 4.
inline long GLIB_DibStride(long width, int bits) { return ((width * bits + 31) / 32) * 4; }
// Bytes of the colour table: 12 for bit fields, 4 x colours used, else 8 / 64 / 1024 for 1 / 4 / 8 bits.
int GLIB_DibColorTableSize(const GLIB_DIB* dib);
// Clears and fills the header; resolution in dots per inch, -1 gives 2834 pixels per metre.
void GLIB_InitDibInfoHeader(int bits, long width, long height, BITMAPINFOHEADER* header, int resolution);
// A new descriptor (bit count rounded up to 1, 4, 8, 16, 24 or 32), 72 dpi; the colour table is
// copied from `table` when one is given. None when memory fails.
GLIB_DIB* GLIB_CreateDibHeader(int bits, long width, long height, const RGBQUAD* table);
// A 1-bit image whose colour 0 is white is inverted so that bit 0 is black and bit 1 white.
void GLIB_NormaliseMonoDib(GLIB_DIB* dib, void* pixels);
void GLIB_InvertDibBits(const GLIB_DIB* dib, void* pixels);
