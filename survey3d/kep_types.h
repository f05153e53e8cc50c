// Records of the 3D data library shared with its callers (3D view, sections, evaluation).
#pragma once
#include <cstdint>
#include "survey3d/contour.h"
#include "survey3d/geo_types.h"

// KEP_TIN_POINT (three 32-bit point indices of a triangle, or node records of the rough mesh)
// comes with the contour classes.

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

// The 3D view's camera as the library's visibility test receives it.
struct KEP_CAMERA_RECORD {
    double fieldOfView;          // vertical, degrees
    double d1, d2;               // two distances along the view
    int32_t width, height;       // viewport in pixels
    double x, y, z;              // reference point, origin-relative
    double angle1, angle2;       // degrees
    void* passOn;                // handed on unchanged
};

// What the view volume is set up from, derived from a camera record.
struct KEP_VIEW_SETUP {
    double fieldOfView;          // full horizontal angle, radians
    int32_t width, height;
    double eye[3];               // the reference point
    double centre[3];            // half-way between the two distances, towards the view
    double theta, phi;           // radians in [0, 2 pi)
    double distance;             // d2
    void* passOn;
};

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
