// Queries on the TIN of one library object in world coordinates (the data origin is removed
// from the caller's coordinates and added back to the answers):
//   - the section (profile) of the TIN along a straight line, as polylines of (distance
//     along the line, height) in order of increasing distance, split where the line leaves
//     the TIN;
//   - the signed normal distance of a 3D point to the TIN (the as-built evaluation asks it for
//     every point of a cloud, from all cores at once: it only reads the library object);
//   - the outside and exclusion frames in world coordinates.
//
// Sign of the normal distance: the distance is measured along the reversed normal of the
// triangle's corners in stored order, (P1 - P0) x (P2 - P0); for a triangle whose corners run
// counter-clockwise in plan a point above it has a negative distance, below it a positive one.
#pragma once
#include <cstdint>
#include "mfc/afx.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_section_index.h"

struct KEP_POINT_LZ {
    double L;   // distance along the section line from its start
    double Z;   // height
};
static_assert(sizeof(KEP_POINT_LZ) == 16, "distance and height");

typedef CArray<KEP_POINT_LZ, const KEP_POINT_LZ&> KEP_SECTION_LINE;
typedef CArray<KEP_SECTION_LINE, const KEP_SECTION_LINE&> KEP_SECTION_LINES;

// Kinds of a normal-distance answer.
enum {
    KEP_NORMAL_INSIDE = 0,    // the foot of the normal lies inside the triangle
    KEP_NORMAL_OUTSIDE = 1,   // it lies outside, within the half size in the plane
    KEP_NORMAL_CORNER = 2,    // at a corner
    KEP_NORMAL_EDGE = 3,      // on an edge
    KEP_NORMAL_NONE = 255,    // no triangle qualified
};

#pragma pack(push, 1)
// Kept while the candidate triangles are rated.
struct KEP_NORMAL_STATE {
    uint8_t kind;
    double normalDistance;      // signed distance of the point from the triangle's plane
    double inclination;         // radians between the triangle's normal and the vertical
    double horizontalDistance;  // kind 1: in the plane, from the foot to the nearest corner/edge
    double limit;               // largest normal and horizontal distance accepted
    double footX, footY, footZ; // on the triangle's plane
};

// The answer handed to the caller.
struct KEP_NORMAL_RESULT {
    uint16_t reserved;          // 0
    int32_t triangle;
    uint8_t kind;               // 255 when no triangle qualified
    double normalDistance;
    double inclination;
};
#pragma pack(pop)
static_assert(sizeof(KEP_NORMAL_STATE) == 57, "packed rating state");
static_assert(sizeof(KEP_NORMAL_RESULT) == 23, "packed result");

// ---- section ---------------------------------------------------------------------------
// World coordinates in and out; the output is emptied first and stays empty when the line
// misses the TIN. Changes the geometry tolerance for its duration: one thread only.
void KEP_GetTinSection(const KEP_LIB_CLASS* library, double x1, double y1, double x2, double y2,
                       KEP_SECTION_LINES* out);
// The same on origin-relative coordinates.
void KEP_BuildTinSection(const KEP_LIB_MANAGER_CLASS* data, double x1, double y1, double x2,
                         double y2, KEP_SECTION_LINES* out);

// ---- normal distance -------------------------------------------------------------------
// Rates the TIN's triangles within the square of half size e around the point (world
// coordinates). The foot is written (world coordinates) only when a triangle qualified.
// Safe for concurrent calls on one library object.
void KEP_GetTinNormalDistance(const KEP_LIB_CLASS* library, double e, double x, double y, double z,
                              double* footX, double* footY, double* footZ,
                              KEP_NORMAL_RESULT* result);
// 1 when the triangle (corner arrays X, Y, Z) became the best so far, else 0. A triangle of
// zero area has no plane and is never taken (except for an exact corner hit at limit 0).
int KEP_RateTriangleForPoint(double px, double py, double pz, const double* X, const double* Y,
                             const double* Z, KEP_NORMAL_STATE* state);
// Foot of P on the line A-B: -1 before A, 1 beyond B, 0 on the segment. For A = B the foot
// is A and the answer 0.
int KEP_ProjectPointOnSegment(double px, double py, double ax, double ay, double bx, double by,
                              double* footX, double* footY);

// ---- frames in world coordinates -------------------------------------------------------
// The frame's X, Y, Z with the origin added; the point count (0 or less unchanged).
long KEP_GetOutsideFrameWorldXYZ(const KEP_LIB_CLASS* library, long frame,
                                 CArray<double, double>* x, CArray<double, double>* y,
                                 CArray<double, double>* z);
long KEP_GetExclusionFrameWorldXYZ(const KEP_LIB_CLASS* library, long frame,
                                   CArray<double, double>* x, CArray<double, double>* y,
                                   CArray<double, double>* z);
