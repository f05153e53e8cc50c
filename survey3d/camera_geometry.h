// Geometry under the 3D view's culling and clipping: planes and plane polygons, local frames and
// the view basis. Plain double arithmetic on the GUI thread; the view frustum built from them is
// the 3D view's (view3d/gl3d_frustum.h).
#pragma once
#include <cstdint>
#include "survey3d/geo_types.h"

// Local frame: origin and the two direction pairs (horizontal c1, s1; vertical c2, s2) with
// their four products. A point p maps to
//   u = c1 dx - s1 dy,  v = c2 (s1 dx + c1 dy) - s2 dz,  w = s2 (s1 dx + c1 dy) + c2 dz,
// d = p - origin; w is the height along the frame's direction.
struct GEO_LOCAL_FRAME {
    double ox, oy, oz;
    double c1, s1, c2, s2;
    double c2s1, c2c1, s2s1, s2c1;
};

struct GEO_PLANE_POLYGON {
    double a, b, c, d;      // a x + b y + c z + d = 0; (a, b, c) = (P2 - P1) x (P3 - P1)
    int32_t count;          // 3 or 4 vertices; 0 for a bare plane
    double x[4], y[4], z[4];
    GEO_LOCAL_FRAME frame;  // at the first vertex, direction the reversed normal
    double u[4], v[4];      // each vertex in the frame
};

// A line: the segment P1 -> P2 (segment 1), or the point P1 with the direction P2 (segment 0).
struct GEO_LINE_3D {
    double x1, y1, z1;
    double x2, y2, z2;
    int32_t segment;
};

struct GEO_VIEW_AXES {
    double ex, ey, ez;           // eye
    double cosC, sinC;           // c = -a - pi/2
    double cosE, sinE;           // e = b - pi/2
    double cEcC, cEsC, sEcC, sEsC;
};

// ---- planes ----------------------------------------------------------------------------
void GEO_PlaneCoefficients(GEO_PLANE_POLYGON* rec);
void GEO_SetPlane(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3);
void GEO_SetPlane4(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3,
                   const DXYZ& p4);
void GEO_SetPlaneTriangle(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3);
void GEO_SetPlaneQuad(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3,
                      const DXYZ& p4);
void GEO_SetLocalFrame(GEO_LOCAL_FRAME* frame, const DXYZ& origin, double dx, double dy, double dz);
// In-plane coordinates u, v and the height w over the plane (along the reversed normal).
void GEO_ToLocal(const GEO_PLANE_POLYGON* rec, double x, double y, double z, double* u, double* v,
                 double* w);
// 0 parallel (or a zero direction or plane); else the point, and for a polygon: 1 beyond the
// segment's ends (1e-4) or outside the polygon, 2 inside. A bare plane answers 2.
int GEO_IntersectLinePlane(const GEO_PLANE_POLYGON* rec, const GEO_LINE_3D* line, DXYZ* point);
// 1 with the segment in which two polygons meet (the first two hits 1e-4 apart); for two bare
// planes 1 with a point and the unit direction of their line (segment 0); 0 parallel or apart.
int GEO_IntersectPlanes(const GEO_PLANE_POLYGON* a, const GEO_PLANE_POLYGON* b, GEO_LINE_3D* out);

// ---- view ------------------------------------------------------------------------------
void GEO_SetViewAxes(GEO_VIEW_AXES* axes, double ex, double ey, double ez, double a, double b);
// Right, up and forward unit vectors of the axes.
void GEO_ViewDirections(const GEO_VIEW_AXES* axes, double right[3], double up[3], double forward[3]);
