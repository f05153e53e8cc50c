// TIFF files with the GeoTIFF tags known to libtiff (the small equivalent of libgeotiff's
// XTIFFOpen: the tags are registered once through libtiff's tag extender, then TIFFOpen).
#pragma once
#include <tiffio.h>

enum {
    XTIFF_TAG_MODEL_PIXEL_SCALE = 33550,
    XTIFF_TAG_INTERGRAPH_MATRIX = 33920,
    XTIFF_TAG_MODEL_TIEPOINT = 33922,
    XTIFF_TAG_MODEL_TRANSFORMATION = 34264,
    XTIFF_TAG_GEO_KEY_DIRECTORY = 34735,
    XTIFF_TAG_GEO_DOUBLE_PARAMS = 34736,
    XTIFF_TAG_GEO_ASCII_PARAMS = 34737,
};

TIFF* XTIFFOpen(const char* name, const char* mode);
void XTIFFClose(TIFF* tif);
