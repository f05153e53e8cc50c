// Planes, plane polygons, local frames and the view basis of the 3D camera.
#include "survey3d/camera_geometry.h"

#include <cmath>
#include <cstring>

#include "survey3d/geo_2d.h"
#include "survey3d/geo_vec3.h"

namespace {

// Turns three or four points into a plane record, intersects it with lines and other planes, and
// separately builds a view basis from two angles. The coefficients come from the first three
// vertices, the local frame from the reversed normal, and the vertices' u, v from that frame, so
// the steps must run in this order. The intersection functions find a point from the coefficients
// and use the frame only to test it against the polygon's border. Results and state live in the
// caller's records.
const double kHitTolerance = 1e-4;

using namespace geo_vec3;

inline V3 Vtx(const GEO_PLANE_POLYGON* r, int k) { return {r->x[k], r->y[k], r->z[k]}; }
inline V3 Normal(const GEO_PLANE_POLYGON* r) { return {r->a, r->b, r->c}; }

// Unused slots and u, v are zeroed, so a reused record keeps nothing of its former vertices.
void SetVertices(GEO_PLANE_POLYGON* rec, int count, const DXYZ* const* p)
{
    rec->count = count;
    for (int k = 0; k < 4; ++k) {
        rec->x[k] = k < count ? p[k]->x : 0.0;
        rec->y[k] = k < count ? p[k]->y : 0.0;
        rec->z[k] = k < count ? p[k]->z : 0.0;
        rec->u[k] = rec->v[k] = 0.0;
    }
}

// Needs a, b, c already set. The first vertex is the origin and lands at u = v = 0; w is dropped,
// so a fourth vertex off the plane is projected onto it.
void SetFrameAndLocals(GEO_PLANE_POLYGON* rec)
{
    GEO_SetLocalFrame(&rec->frame, DXYZ{rec->x[0], rec->y[0], rec->z[0]}, -rec->a, -rec->b, -rec->c);
    for (int k = 0; k < rec->count; ++k) {
        double w;
        GEO_ToLocal(rec, rec->x[k], rec->y[k], rec->z[k], &rec->u[k], &rec->v[k], &w);
    }
}

// Where the segment P -> Q meets the plane; false when parallel or beyond its ends (1e-4).
bool CutEdge(V3 p, V3 q, const GEO_PLANE_POLYGON* plane, V3* hit)
{
    V3 d = Sub(q, p);
    double L = Len(d);
    double den = Dot(Normal(plane), d);
    if (L == 0.0 || den == 0.0) return false;
    double t = -(Dot(Normal(plane), p) + plane->d) / den;
    // t is a fraction of the edge and s the same position as a length, so the tolerance is a
    // distance whatever the edge's size. With L = 10 and t = 1.000005, s = 10.00005 still counts,
    // and the hit is not pulled back to the end.
    double s = t * L;
    if (s < -kHitTolerance || s > L + kHitTolerance) return false;
    *hit = Add(p, Mul(d, t));
    return true;
}

// A bare plane has no border and accepts every point. A polygon needs its frame and u, v filled,
// as GEO_SetPlaneTriangle and GEO_SetPlaneQuad do.
bool InsidePolygon(const GEO_PLANE_POLYGON* rec, V3 p)
{
    if (rec->count == 0) return true;
    double u, v, w;
    GEO_ToLocal(rec, p.x, p.y, p.z, &u, &v, &w);
    return GEO_PointInPolygon(rec->u, rec->v, rec->count, u, v) != 1;
}

bool Finite(V3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace

// ---- planes ----------------------------------------------------------------------------

void GEO_PlaneCoefficients(GEO_PLANE_POLYGON* rec)
{
    V3 p1 = Vtx(rec, 0);
    // The normal is not normalised. Points (0,0,5), (1,0,5), (0,1,5) give (0,0,1) and d = -5.
    // Coinciding points give a zero normal, which the intersection functions answer with 0.
    V3 n = Cross(Sub(Vtx(rec, 1), p1), Sub(Vtx(rec, 2), p1));
    rec->a = n.x;
    rec->b = n.y;
    rec->c = n.z;
    rec->d = -Dot(n, p1);
}

void GEO_SetPlane(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3)
{
    const DXYZ* p[3] = {&p1, &p2, &p3};
    SetVertices(rec, 3, p);
    GEO_PlaneCoefficients(rec);
    // A zero frame maps every finite point to u = v = w = 0, so this form serves the coefficients
    // only; inside tests need the frame.
    std::memset(&rec->frame, 0, sizeof rec->frame);
}

void GEO_SetPlane4(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3,
                   const DXYZ& p4)
{
    const DXYZ* p[4] = {&p1, &p2, &p3, &p4};
    SetVertices(rec, 4, p);
    // The fourth point has no influence on the coefficients.
    GEO_PlaneCoefficients(rec);
    std::memset(&rec->frame, 0, sizeof rec->frame);
}

void GEO_SetPlaneTriangle(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3)
{
    GEO_SetPlane(rec, p1, p2, p3);
    SetFrameAndLocals(rec);
}

void GEO_SetPlaneQuad(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3,
                      const DXYZ& p4)
{
    GEO_SetPlane4(rec, p1, p2, p3, p4);
    SetFrameAndLocals(rec);
}

void GEO_SetLocalFrame(GEO_LOCAL_FRAME* fr, const DXYZ& origin, double dx, double dy, double dz)
{
    fr->ox = origin.x;
    fr->oy = origin.y;
    fr->oz = origin.z;
    double g = std::sqrt(dx * dx + dy * dy);
    // The minus signs cancel in s2s1 and s2c1, which makes w the dot product with the unit
    // direction. A vertical direction has no horizontal part to divide by, so a fixed pair is
    // used: (0, 0, -1) gives u = dy, v = dx, w = -dz.
    if (g > 0.0) {
        fr->c1 = -dy / g;
        fr->s1 = -dx / g;
    } else {
        fr->c1 = 0.0;
        fr->s1 = -1.0;
    }
    double h = std::sqrt(g * g + dz * dz);
    if (h > 0.0) {
        fr->c2 = dz / h;
        fr->s2 = -g / h;
    } else {
        fr->c2 = 0.0;
        fr->s2 = -1.0;
    }
    fr->c2s1 = fr->c2 * fr->s1;
    fr->c2c1 = fr->c2 * fr->c1;
    fr->s2s1 = fr->s2 * fr->s1;
    fr->s2c1 = fr->s2 * fr->c1;
}

void GEO_ToLocal(const GEO_PLANE_POLYGON* rec, double x, double y, double z, double* u, double* v,
                 double* w)
{
    const GEO_LOCAL_FRAME& f = rec->frame;
    double dx = x - f.ox, dy = y - f.oy, dz = z - f.oz;
    *u = f.c1 * dx - f.s1 * dy;
    *v = f.c2s1 * dx + f.c2c1 * dy - f.s2 * dz;
    *w = f.s2s1 * dx + f.s2c1 * dy + f.c2 * dz;
}

int GEO_IntersectLinePlane(const GEO_PLANE_POLYGON* rec, const GEO_LINE_3D* line, DXYZ* point)
{
    V3 p{line->x1, line->y1, line->z1};
    V3 d = line->segment ? Sub(V3{line->x2, line->y2, line->z2}, p) : V3{line->x2, line->y2, line->z2};
    V3 n = Normal(rec);
    // NaN would pass the zero tests below, because comparing it with 0.0 is false.
    if (!Finite(p) || !Finite(d) || !Finite(n) || !std::isfinite(rec->d)) return 0;
    double L = Len(d);
    if (L == 0.0) return 0;
    double den = Dot(n, d);
    if (den == 0.0) return 0;
    double t = -(Dot(n, p) + rec->d) / den;
    V3 hit = Add(p, Mul(d, t));
    *point = ToD(hit);
    // The point is already stored, so answer 1 delivers it too. The bare plane is answered before
    // the segment's ends are checked.
    if (rec->count == 0) return 2;
    if (line->segment && (t * L < -kHitTolerance || t * L > L + kHitTolerance)) return 1;
    return InsidePolygon(rec, hit) ? 2 : 1;
}

int GEO_IntersectPlanes(const GEO_PLANE_POLYGON* A, const GEO_PLANE_POLYGON* B, GEO_LINE_3D* out)
{
    V3 na = Normal(A), nb = Normal(B);
    if (!Finite(na) || !Finite(nb) || !std::isfinite(A->d) || !std::isfinite(B->d)) return 0;
    V3 u = Cross(na, nb);
    double uu = Dot(u, u);
    // uu is the product of the squared normal lengths times the squared sine of their angle, so
    // the bound is a sine of 1e-12 at any scale. The negated form also rejects NaN.
    if (!(uu > 1e-24 * Dot(na, na) * Dot(nb, nb))) return 0;  // parallel (or a zero normal)
    if (A->count == 0 && B->count == 0) {
        // Point on both planes: (h1 (n2 x u) + h2 (u x n1)) / |u|^2 with h = -d.
        V3 p = Mul(Add(Mul(Cross(nb, u), -A->d), Mul(Cross(u, na), -B->d)), 1.0 / uu);
        V3 dir = Mul(u, 1.0 / std::sqrt(uu));
        *out = GEO_LINE_3D{p.x, p.y, p.z, dir.x, dir.y, dir.z, 0};
        return 1;
    }
    // Shared by both visits, so a hit on an edge of A can pair with one on an edge of B.
    V3 first{0, 0, 0};
    bool haveFirst = false;
    auto visit = [&](const GEO_PLANE_POLYGON* edges, const GEO_PLANE_POLYGON* other) {
        for (int k = 0; k < edges->count; ++k) {
            V3 hit;
            if (!CutEdge(Vtx(edges, k), Vtx(edges, (k + 1) % edges->count), other, &hit)) continue;
            if (!InsidePolygon(other, hit)) continue;
            // A line through a corner hits two edges at the same point; the distance test skips
            // that duplicate and waits for a distinct second end.
            if (!haveFirst) {
                first = hit;
                haveFirst = true;
            } else if (Len(Sub(hit, first)) > kHitTolerance) {
                *out = GEO_LINE_3D{first.x, first.y, first.z, hit.x, hit.y, hit.z, 1};
                return true;
            }
        }
        return false;
    };
    // With one bare plane, its own visit has no edges, but it accepts every hit of the polygon's
    // edges. Contact in a single point ends here with 0.
    if (visit(A, B) || visit(B, A)) return 1;
    return 0;
}

// ---- view ------------------------------------------------------------------------------

void GEO_SetViewAxes(GEO_VIEW_AXES* ax, double ex, double ey, double ez, double a, double b)
{
    ax->ex = ex;
    ax->ey = ey;
    ax->ez = ez;
    // With a = b = 0, c and e are both -pi/2, and GEO_ViewDirections gives right (0,1,0), up
    // (0,0,1), forward (-1,0,0). Raising b to pi/2 turns forward to (0,0,-1).
    const double c = -a - M_PI / 2, e = b - M_PI / 2;
    ax->cosC = std::cos(c);
    ax->sinC = std::sin(c);
    ax->cosE = std::cos(e);
    ax->sinE = std::sin(e);
    ax->cEcC = ax->cosE * ax->cosC;
    ax->cEsC = ax->cosE * ax->sinC;
    ax->sEcC = ax->sinE * ax->cosC;
    ax->sEsC = ax->sinE * ax->sinC;
}

void GEO_ViewDirections(const GEO_VIEW_AXES* ax, double r[3], double u[3], double f[3])
{
    r[0] = ax->cosC;
    r[1] = -ax->sinC;
    r[2] = 0.0;
    u[0] = ax->cEsC;
    u[1] = ax->cEcC;
    u[2] = -ax->sinE;
    f[0] = -ax->sEsC;
    f[1] = -ax->sEcC;
    f[2] = -ax->cosE;
}
