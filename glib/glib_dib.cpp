/*
 * Builds descriptors for device-independent bitmaps and adjusts 1-bit images in memory. Creating
 * one rounds the bit depth, fills a header on the stack and sizes the colour table from it, so
 * that descriptor and table can share one allocation. Normalising inverts the separate pixel block
 * first and then rewrites both table entries. No state is kept between calls.
 */
#include "glib/glib_dib.h"
#include <cmath>
#include <cstring>

int GLIB_DibColorTableSize(const GLIB_DIB* dib)
{
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    // A 40-byte header keeps its three 4-byte channel masks after it, where the colour table would
    // start.
    if (h.biSize == 40 && (h.biBitCount == 16 || h.biBitCount == 32) && h.biCompression == BI_BITFIELDS)
        return 12;
    if (h.biClrUsed & 0xFFFF)
        return 4 * (int)(h.biClrUsed & 0xFFFF);
    switch (h.biBitCount) {
    case 1:
        return 8;
    case 4:
        return 64;
    case 8:
        return 1024;
    default:
        return 0;
    }
}

void GLIB_InitDibInfoHeader(int bits, long width, long height, BITMAPINFOHEADER* header, int resolution)
{
    memset(header, 0, sizeof *header);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = (WORD)bits;
    header->biCompression = BI_RGB;
    // A negative height marks top-down rows, so the size uses its magnitude: 10 x 3 at 24 bits has
    // a 32-byte stride and needs 96 bytes.
    header->biSizeImage = (DWORD)(GLIB_DibStride(width, bits) * (height < 0 ? -height : height));
    // Passing 72 rounds to 2835, so it is not quite the same as -1; 300 gives 11811.
    long ppm = resolution == -1 ? 2834 : (long)lround(resolution * 1000.0 / 25.4);
    header->biXPelsPerMeter = ppm;
    header->biYPelsPerMeter = ppm;
}

GLIB_DIB* GLIB_CreateDibHeader(int bits, long width, long height, const RGBQUAD* table)
{
    static const int kDepths[] = {1, 4, 8, 16, 24, 32};
    for (int d : kDepths) {
        // The first depth that fits wins, so 5 becomes 8; a count above 32 stays as it is.
        if (bits <= d) {
            bits = d;
            break;
        }
    }
    BITMAPINFOHEADER header;
    GLIB_InitDibInfoHeader(bits, width, height, &header, -1);
    // The cast is enough because the size function reads header fields only, never the table.
    int tableSize = GLIB_DibColorTableSize(reinterpret_cast<const GLIB_DIB*>(&header));
    GLIB_DIB* dib = (GLIB_DIB*)GlobalAlloc(GMEM_FIXED, 40 + tableSize);
    if (!dib)
        return nullptr;
    dib->bmiHeader = header;
    if (tableSize) {
        // A given table must hold the full size: at 8 bits, 256 entries are read.
        if (table)
            memcpy(dib->bmiColors, table, tableSize);
        else
            memset(dib->bmiColors, 0, tableSize);
    }
    return dib;
}

void GLIB_InvertDibBits(const GLIB_DIB* dib, void* pixels)
{
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    long rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    size_t bytes = (size_t)GLIB_DibStride(h.biWidth, h.biBitCount) * rows;
    unsigned char* p = static_cast<unsigned char*>(pixels);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = (unsigned char)~p[i];
}

void GLIB_NormaliseMonoDib(GLIB_DIB* dib, void* pixels)
{
    if (dib->bmiHeader.biBitCount != 1)
        return;
    RGBQUAD& c0 = dib->bmiColors[0];
    // The reserved byte is left out of the test for white.
    if (c0.rgbBlue != 255 || c0.rgbGreen != 255 || c0.rgbRed != 255)
        return;
    GLIB_InvertDibBits(dib, pixels);
    dib->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    dib->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
}
