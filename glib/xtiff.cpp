/*
 * Makes libtiff accept the GeoTIFF tags and opens and closes TIFF files that may carry them. The
 * first XTIFFOpen installs the extender before it calls TIFFOpen, because libtiff runs the
 * extender while it sets up a file's directory.
 */
#include "glib/xtiff.h"

namespace {
TIFFExtendProc g_parentExtender = nullptr;

char kPixelScale[] = "ModelPixelScaleTag";
char kIntergraph[] = "IntergraphMatrixTag";
char kTiepoint[] = "ModelTiepointTag";
char kTransformation[] = "ModelTransformationTag";
char kKeyDirectory[] = "GeoKeyDirectoryTag";
char kDoubleParams[] = "GeoDoubleParamsTag";
char kAsciiParams[] = "GeoAsciiParamsTag";

const TIFFFieldInfo kGeoFields[] = {
    {XTIFF_TAG_MODEL_PIXEL_SCALE, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kPixelScale},
    {XTIFF_TAG_INTERGRAPH_MATRIX, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kIntergraph},
    {XTIFF_TAG_MODEL_TIEPOINT, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kTiepoint},
    {XTIFF_TAG_MODEL_TRANSFORMATION, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kTransformation},
    {XTIFF_TAG_GEO_KEY_DIRECTORY, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, kKeyDirectory},
    {XTIFF_TAG_GEO_DOUBLE_PARAMS, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kDoubleParams},
    {XTIFF_TAG_GEO_ASCII_PARAMS, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, kAsciiParams},
};

void GeoTagExtender(TIFF* tif)
{
    TIFFMergeFieldInfo(tif, kGeoFields, sizeof kGeoFields / sizeof kGeoFields[0]);
    if (g_parentExtender)
        g_parentExtender(tif);
}

void RegisterGeoTagsOnce()
{
    // Installing the extender twice would make libtiff return GeoTagExtender itself as the
    // previous one, and it would then call itself without end. The true previous extender is kept
    // so that its tags are still added.
    static bool done = false;
    if (done)
        return;
    done = true;
    g_parentExtender = TIFFSetTagExtender(GeoTagExtender);
}
}  // namespace

TIFF* XTIFFOpen(const char* name, const char* mode)
{
    RegisterGeoTagsOnce();
    return TIFFOpen(name, mode);
}

void XTIFFClose(TIFF* tif)
{
    if (tif)
        TIFFClose(tif);
}
