/*
 * Cuts each channel to one of six levels and joins the three as base-6 digits, giving 0 to 215.
 */
#include "glib/glib_palette_cube.h"

namespace {
int Level(unsigned char v)
{
    if (v < 91)
        return 0;
    if (v < 132)
        return 1;
    if (v < 172)
        return 2;
    if (v < 208)
        return 3;
    if (v < 240)
        return 4;
    return 5;
}
}  // namespace

int GLIB_RgbToPaletteIndex(unsigned char red, unsigned char green, unsigned char blue)
{
    // Red 255, green 0 and blue 120 give levels 5, 0 and 1, so 181.
    return 36 * Level(red) + 6 * Level(green) + Level(blue);
}
