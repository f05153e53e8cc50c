// Plane geometry shared by every part of the program: one global tolerance, points, lines,
// segments, circles and polygons as plain doubles or parallel coordinate arrays.
//
// Angles are radians from the first coordinate axis toward the second. Two points coincide
// when both coordinate differences are below GEO_TOLERANCE. Polygons are closed implicitly
// (the last vertex joins the first); a repeated first vertex at the end is accepted too.
//
// NaN input never reaches an ordered comparison (which would trap on the GUI thread, where the
// invalid-operation exception is unmasked): every function checks it first and answers with
// its degenerate result.
#pragma once
#include <cstdint>
#include "survey3d/geo_types.h"
#include "sys/sys_round.h"

// ---- tolerance -------------------------------------------------------------------------
extern double GEO_TOLERANCE;           // 0.7071068 x 10^-n
extern double GEO_TOLERANCE2;          // its square
extern short GEO_TOLERANCE_DECIMALS;   // n, 10 at start

// Sets n (previous n returned). The KEP library switches decimals around its section
// computations and restores them; not to be called while other threads use the primitives.
short GEO_SetTolerancePrecision(short n);

// ---- prepared records ------------------------------------------------------------------
struct GEO_SEGMENT {
    double x1, y1, x2, y2;
    double uy, ux;          // unit direction: dy / length, dx / length
    double length;
    double minX, minY;      // box widened by the tolerance
    double maxX, maxY;
    double tolerance;       // tolerance at preparation
    double lengthTol;       // length + tolerance
};

struct GEO_POLYGON {
    int count;
    const double* x;
    const double* y;
    double minX, minY, maxX, maxY;  // the caller's (widened) box
    double tolerance;
};

struct GEO_BOX {
    double minX, minY, maxX, maxY;
};

// Affine (any kind but 4) or bilinear (kind 4) transformation of the map layers:
//   x' = a0*x + a1*y + a2*x*y + a3,  y' = b0*x + b1*y + b2*x*y + b3  (x*y terms for kind 4 only);
// a4 and b4 (+1 or -1) pick the root when the bilinear form is inverted.
struct GEO_TRANSFORM_2D {
    int32_t kind;
    double a[5];
    double b[5];

    int GEO_Transform2D(double x, double y, double* xo, double* yo) const;
    // 0 with the untransformed point; 1 when it cannot be inverted (outputs get x', y').
    int GEO_InverseTransform2D(double xt, double yt, double* xo, double* yo) const;
};

// ---- points and lines ------------------------------------------------------------------
double GEO_PolarPoint(double x, double y, double angle, double distance, double* xo, double* yo);
double GEO_Azimuth(double x1, double y1, double x2, double y2);
// 1 foot within the segment, 2 before its start, 3 beyond its end, -1 degenerate line.
int GEO_ProjectPointOnLine(double x1, double y1, double x2, double y2, double px, double py,
                           double* fx, double* fy);
// As above, with length, distance along and signed offset (left positive); outputs may be null.
int GEO_PointLineOffset(double x1, double y1, double x2, double y2, double px, double py,
                        double* fx, double* fy, double* length, double* along, double* offset);
// 0 not on it (or degenerate), 1 at P1, 2 at P2, 3 inside.
int GEO_PointOnSegment(double x1, double y1, double x2, double y2, double px, double py);
int GEO_IntersectLinesByAngle(double x1, double y1, double a1, double x2, double y2, double a2,
                              double* x, double* y);

// ---- segments --------------------------------------------------------------------------
int GEO_BoxesOverlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
// 0 degenerate or parallel; 1 on both segments; 3 on the first only; 2 on the second only;
// 4 on neither (the point of the two lines is written for 1 to 4).
int GEO_LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double* x, double* y);
// Segments as {x1, y1, x2, y2}.
int GEO_IntersectSegments(const double* seg1, const double* seg2, double* x, double* y);
int GEO_SegmentsOverlap(const double* seg1, const double* seg2);
// 0 outside, 1 wholly inside, 2/3/4 clipped (first end, second end, both moved).
int GEO_ClipSegmentToBox(double* x1, double* y1, double* x2, double* y2, double xmin, double ymin,
                         double xmax, double ymax);
int GEO_PrepareSegment(GEO_SEGMENT* seg, double x1, double y1, double x2, double y2);
int GEO_CrossPreparedSegment(const GEO_SEGMENT* seg, double x3, double y3, double x4, double y4,
                             double* x, double* y);

// ---- circles ---------------------------------------------------------------------------
int GEO_IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2,
                         double* xa, double* ya, double* xb, double* yb);
int GEO_IntersectLineCircle(double cx, double cy, double r, double x1, double y1, double x2,
                            double y2, double* xa, double* ya, double* xb, double* yb);
int GEO_IntersectRayCircle(double cx, double cy, double r, double x0, double y0, double dx,
                           double dy, double* xa, double* ya, double* xb, double* yb);

// ---- polygons --------------------------------------------------------------------------
double GEO_PolygonArea(const double* X, const double* Y, int n);
int GEO_PolygonCentroid(const double* X, const double* Y, int n, double* x, double* y);
void GEO_BoundingBox(const double* X, const double* Y, int n, double* xmin, double* ymin,
                     double* xmax, double* ymax);
// 0 inside, 1 outside, 2 on the boundary.
int GEO_PointInPolygon(const double* X, const double* Y, int n, double x, double y);
int GEO_PreparedPolygonTest(const GEO_POLYGON* poly, double x, double y);
// 0 apart, 1 crossing or containing the box, 2 polygon wholly inside the box.
int GEO_PolygonVersusBox(const GEO_BOX* box, int n, const double* X, const double* Y);
int GEO_FindSelfCrossings(const double* X, const double* Y, int n, int* i, int* j);
int GEO_FindSelfCrossingsPairwise(const double* X, const double* Y, int n, int* i, int* j);
int GEO_FindSelfCrossingsGrid(const double* X, const double* Y, int n, int* i, int* j);

// ---- numbers ---------------------------------------------------------------------------
double GEO_DmsToDegrees(double v);

// ---- hashes of the coordinate map keys -------------------------------------------------
uint32_t GEO_HashDXYZ(int byteCount, const unsigned char* bytes);
uint32_t GEO_HashDXY(const DXY& key);
