/*
 * Writes a small palette TIFF with a GeoTIFF pixel scale through XTIFFOpen, reopens it and checks
 * that the tag, the compression and the pixels survive. The handle used for writing is closed
 * before the second open, so the values come from the file and not from memory.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <vector>
#include "glib/xtiff.h"

TEST(XTiff, GeoTagsRoundTripThroughPackBitsPaletteFile)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "xtiff_roundtrip.tif";
    const int w = 64, h = 32;
    {
        TIFF* t = XTIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        std::vector<uint16_t> r(256), g(256), b(256);
        for (int i = 0; i < 256; ++i)
            r[i] = g[i] = b[i] = (uint16_t)(i * 257);
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        double scale[3] = {0.5, 0.25, 0.0};
        // The tag takes a count before the array, and reading it back returns the same pair.
        ASSERT_EQ(TIFFSetField(t, XTIFF_TAG_MODEL_PIXEL_SCALE, 3, scale), 1);
        std::vector<unsigned char> pixels(w * h);
        for (int i = 0; i < w * h; ++i)
            pixels[i] = (unsigned char)(i / w);
        ASSERT_GT(TIFFWriteEncodedStrip(t, 0, pixels.data(), pixels.size()), 0);
        XTIFFClose(t);
    }
    TIFF* t = XTIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint16_t count = 0;
    double* scale = nullptr;
    // The array belongs to the TIFF handle and is used before XTIFFClose.
    ASSERT_EQ(TIFFGetField(t, XTIFF_TAG_MODEL_PIXEL_SCALE, &count, &scale), 1);
    ASSERT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(scale[0], 0.5);
    EXPECT_DOUBLE_EQ(scale[1], 0.25);
    uint16_t compression = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
    std::vector<unsigned char> back(w * h);
    ASSERT_GT(TIFFReadEncodedStrip(t, 0, back.data(), back.size()), 0);
    // Index 64 * 7 + 3 = 451 lies in row 7, so the value must be 7.
    EXPECT_EQ(back[w * 7 + 3], 7);
    XTIFFClose(t);
    DeleteFileA(path.c_str());
}
