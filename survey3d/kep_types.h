// Records of the 3D data library shared with its callers (3D view, sections, evaluation).
#pragma once
#include <cstdint>
#include "survey3d/geo_types.h"

// Three 32-bit point indices of a triangle (or node records of the rough mesh).
struct KEP_TIN_POINT {
    int32_t p[3];
};

// Lowest and highest Z of a grid cell; an empty cell holds +FLT_MAX, -FLT_MAX.
struct Z_MIN_MAX {
    float zMin;
    float zMax;
};

struct KEP_POINT_XYZ_F {
    float x, y, z;
};

#pragma pack(push, 1)
// A node of the rough display mesh.
struct ROUGH_3D_MESH_DT {
    float height;
    signed char normal0[3];      // normal of the node's cell's first triangle
    signed char normal1[3];      // of its second triangle
    signed char nodeNormal[3];   // averaged normal of the node
    unsigned char colour[3];     // R, G, B
    unsigned char diagonal;      // 0 not chosen, 1 (c,r)-(c+1,r+1), 2 (c+1,r)-(c,r+1)
};
#pragma pack(pop)

// A view of one of the library's arrays: count, element size in bytes, first element.
struct KEP_IMAGE_VIEW {
    int32_t count;
    int32_t size;
    void* data;
};

static_assert(sizeof(KEP_TIN_POINT) == 12, "three 32-bit indices");
static_assert(sizeof(Z_MIN_MAX) == 8, "two floats");
static_assert(sizeof(KEP_POINT_XYZ_F) == 12, "three floats");
static_assert(sizeof(ROUGH_3D_MESH_DT) == 17, "packed mesh node");
static_assert(sizeof(KEP_IMAGE_VIEW) == 16, "16-byte view record");
