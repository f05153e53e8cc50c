// Chaining of the pieces of a TIN section: the pieces (one per cut triangle, in distance along
// the line and height) are put into buckets by distance, so that the chain finds among the
// pieces not yet used the one whose end is nearest to its current end, and the first piece
// of a new chain. Also the plane through three points with which the section takes heights.
#pragma once
#include <cstdint>
#include "mfc/afx.h"

#pragma pack(push, 1)
// One end of a section piece: plan position, height, distance along the line, and the
// height and distance rounded to 6 decimals (the rounded ones are the ones compared).
struct LINE_XYZ_END {
    double x, y, z, l;
    double zRound, lRound;
};

// A section piece: the cut triangle and its two ends, the end of smaller distance first.
struct LINE_XYZ {
    int32_t triangle;
    LINE_XYZ_END a, b;
};
#pragma pack(pop)
static_assert(sizeof(LINE_XYZ) == 100, "a section piece is 100 bytes");

typedef CArray<LINE_XYZ, const LINE_XYZ&> LINE_XYZ_LIST;
typedef CArray<BYTE, BYTE> SECTION_USED_FLAGS;
typedef CArray<long, long> SECTION_BUCKET;

struct SECTION_SEGMENT_INDEX {
    double start;       // -0.002
    double end;         // section length + 0.002
    double width;       // bucket width
    double tolerance;   // 0.001
    CArray<SECTION_BUCKET, const SECTION_BUCKET&> buckets;
    int32_t count;
    const LINE_XYZ_LIST* segments;
    SECTION_USED_FLAGS* used;
};

// Fills the buckets and marks degenerate and duplicate pieces used. used must hold one 0 byte
// per piece; both lists stay the caller's and must outlive the index.
void BuildSectionIndex(SECTION_SEGMENT_INDEX* index, double length, const LINE_XYZ_LIST* segments,
                       SECTION_USED_FLAGS* used);
// The free piece with the end nearest to (d, h) among the buckets covering d - 0.001 to
// d + 0.001 (which end in *end: 0 end A, 1 end B), or -1. It is not marked used.
long FindNearestSegmentEnd(const SECTION_SEGMENT_INDEX* index, double d, double h, int* end);
// The free piece of smallest end-A distance, or -1.
long FindFirstFreeSegment(const SECTION_SEGMENT_INDEX* index);
// The bucket of a distance, kept within the buckets.
long SectionBucketOf(const SECTION_SEGMENT_INDEX* index, double d);

// The plane A x + B y + C z + D = 0 through three points; (A, B, C) = (P1 - P0) x (P2 - P0),
// not normalised (collinear points give A = B = C = 0).
void PlaneFromPoints(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                     double y2, double z2, double* A, double* B, double* C, double* D);
