// Coordinate records shared by the geometry, the KEP library and the data model.
#pragma once

struct DXYZ {
    double x, y, z;
};

struct DXY {
    double x, y;
};

static_assert(sizeof(DXYZ) == 24, "DXYZ is three doubles");
static_assert(sizeof(DXY) == 16, "DXY is two doubles");

// A pair of doubles: an offset and a height of a cross-section profile (L, H), or a low and a
// high value.
struct Z_LH {
    double L, H;
};
