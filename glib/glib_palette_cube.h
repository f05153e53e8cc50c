// The 216-colour cube of the element palette: six levels per channel (0, 111, 153, 191, 225,
// 255); entry 36 * red level + 6 * green level + blue level.
#pragma once

// Nearest cube entry of an RGB colour (thresholds at the midpoints between the levels).
int GLIB_RgbToPaletteIndex(unsigned char red, unsigned char green, unsigned char blue);
