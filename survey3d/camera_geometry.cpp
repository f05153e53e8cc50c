// Planes, frames and the frustum tests of the 3D camera.
#include "survey3d/camera_geometry.h"

#include <cmath>
#include <cstring>

#include "survey3d/geo_2d.h"

namespace {

const double kHitTolerance = 1e-4;

struct V3 {
    double x, y, z;
};
inline V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Mul(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Vtx(const GEO_PLANE_POLYGON* r, int k) { return {r->x[k], r->y[k], r->z[k]}; }
inline V3 Normal(const GEO_PLANE_POLYGON* r) { return {r->a, r->b, r->c}; }
inline DXYZ ToD(V3 a) { return DXYZ{a.x, a.y, a.z}; }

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
    double s = t * L;
    if (s < -kHitTolerance || s > L + kHitTolerance) return false;
    *hit = Add(p, Mul(d, t));
    return true;
}

bool InsidePolygon(const GEO_PLANE_POLYGON* rec, V3 p)
{
    if (rec->count == 0) return true;
    double u, v, w;
    GEO_ToLocal(rec, p.x, p.y, p.z, &u, &v, &w);
    return GEO_PointInPolygon(rec->u, rec->v, rec->count, u, v) != 1;
}

bool Finite(V3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

V3 Eye(const GL3D_FRUSTUM* f) { return {f->eye[0], f->eye[1], f->eye[2]}; }

// Position relative to the eye, Z scaled, in right, up and forward components.
void ViewComponents(const GL3D_FRUSTUM* f, V3 scaled, double* h, double* v, double* depth)
{
    double r[3], u[3], fw[3];
    GEO_ViewDirections(&f->axes, r, u, fw);
    V3 rel = Sub(scaled, Eye(f));
    *h = rel.x * r[0] + rel.y * r[1] + rel.z * r[2];
    *v = rel.x * u[0] + rel.y * u[1] + rel.z * u[2];
    *depth = rel.x * fw[0] + rel.y * fw[1] + rel.z * fw[2];
}

double DepthOf(const GL3D_FRUSTUM* f, V3 scaled)
{
    double h, v, d;
    ViewComponents(f, scaled, &h, &v, &d);
    return d;
}

// The faces of a box in scaled space: the bottom, and with a Z extent the top and four sides.
int BoxFaces(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1, double z0, double z1,
             GEO_PLANE_POLYGON faces[6])
{
    const double s = f->camera.zScale;
    const double za = z0 * s, zb = z1 * s;
    auto quad = [&](GEO_PLANE_POLYGON* q, V3 a, V3 b, V3 c, V3 d) {
        GEO_SetPlaneQuad(q, ToD(a), ToD(b), ToD(c), ToD(d));
    };
    quad(&faces[0], {x0, y0, za}, {x1, y0, za}, {x1, y1, za}, {x0, y1, za});
    if (!(z1 > z0)) return 1;
    quad(&faces[1], {x0, y0, zb}, {x1, y0, zb}, {x1, y1, zb}, {x0, y1, zb});
    quad(&faces[2], {x0, y0, za}, {x1, y0, za}, {x1, y0, zb}, {x0, y0, zb});
    quad(&faces[3], {x1, y0, za}, {x1, y1, za}, {x1, y1, zb}, {x1, y0, zb});
    quad(&faces[4], {x1, y1, za}, {x0, y1, za}, {x0, y1, zb}, {x1, y1, zb});
    quad(&faces[5], {x0, y1, za}, {x0, y0, za}, {x0, y0, zb}, {x0, y1, zb});
    return 6;
}

}  // namespace

// ---- planes ----------------------------------------------------------------------------

void GEO_PlaneCoefficients(GEO_PLANE_POLYGON* rec)
{
    V3 p1 = Vtx(rec, 0);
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
    std::memset(&rec->frame, 0, sizeof rec->frame);
}

void GEO_SetPlane4(GEO_PLANE_POLYGON* rec, const DXYZ& p1, const DXYZ& p2, const DXYZ& p3,
                   const DXYZ& p4)
{
    const DXYZ* p[4] = {&p1, &p2, &p3, &p4};
    SetVertices(rec, 4, p);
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
    if (!Finite(p) || !Finite(d) || !Finite(n) || !std::isfinite(rec->d)) return 0;
    double L = Len(d);
    if (L == 0.0) return 0;
    double den = Dot(n, d);
    if (den == 0.0) return 0;
    double t = -(Dot(n, p) + rec->d) / den;
    V3 hit = Add(p, Mul(d, t));
    *point = ToD(hit);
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
    if (!(uu > 1e-24 * Dot(na, na) * Dot(nb, nb))) return 0;  // parallel (or a zero normal)
    if (A->count == 0 && B->count == 0) {
        // Point on both planes: (h1 (n2 x u) + h2 (u x n1)) / |u|^2 with h = -d.
        V3 p = Mul(Add(Mul(Cross(nb, u), -A->d), Mul(Cross(u, na), -B->d)), 1.0 / uu);
        V3 dir = Mul(u, 1.0 / std::sqrt(uu));
        *out = GEO_LINE_3D{p.x, p.y, p.z, dir.x, dir.y, dir.z, 0};
        return 1;
    }
    V3 first{0, 0, 0};
    bool haveFirst = false;
    auto visit = [&](const GEO_PLANE_POLYGON* edges, const GEO_PLANE_POLYGON* other) {
        for (int k = 0; k < edges->count; ++k) {
            V3 hit;
            if (!CutEdge(Vtx(edges, k), Vtx(edges, (k + 1) % edges->count), other, &hit)) continue;
            if (!InsidePolygon(other, hit)) continue;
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
    if (visit(A, B) || visit(B, A)) return 1;
    return 0;
}

// ---- view ------------------------------------------------------------------------------

void GEO_SetViewAxes(GEO_VIEW_AXES* ax, double ex, double ey, double ez, double a, double b)
{
    ax->ex = ex;
    ax->ey = ey;
    ax->ez = ez;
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

void GL3D_SetupFrustum(GL3D_FRUSTUM* f, const GL3D_CAMERA* camera, double viewAngle, int width,
                       int height)
{
    std::memcpy(&f->camera, camera, sizeof *camera);
    f->viewAngle = viewAngle;
    f->width = width;
    f->height = height;
    // An empty client area must not divide by zero: it is taken as square, one pixel wide.
    f->aspect = (width > 0 && height > 0) ? (double)width / height : 1.0;
    f->tanHalfH = std::tan(viewAngle / 2);
    f->tanHalfV = f->tanHalfH / f->aspect;
    const double halfPixels = width > 2 ? (width - 1) / 2.0 : 0.5;
    f->pixelSize = f->tanHalfH / halfPixels;
    for (int k = 0; k < 3; ++k) {
        f->eye[k] = camera->eye[k];
        f->target[k] = camera->target[k];
    }
    GEO_SetViewAxes(&f->axes, camera->eye[0], camera->eye[1], camera->eye[2],
                    camera->azimuth - M_PI / 2, camera->elevation);
    GL3D_BuildFrustumPlanes(f);
}

void GL3D_BuildFrustumPlanes(GL3D_FRUSTUM* f)
{
    double r[3], u[3], fw[3];
    GEO_ViewDirections(&f->axes, r, u, fw);
    V3 eye = Eye(f);
    V3 dir = Sub(V3{f->target[0], f->target[1], f->target[2]}, eye);
    double L = Len(dir);
    V3 unit = L > 0.0 ? Mul(dir, 1.0 / L) : V3{fw[0], fw[1], fw[2]};
    V3 F = Add(eye, Mul(unit, 2.0 * f->camera.farClip));
    const double A = Len(Sub(F, eye)) * f->tanHalfH, Bh = A / f->aspect;
    V3 R{r[0], r[1], r[2]}, U{u[0], u[1], u[2]};
    V3 corner[4] = {
        Add(F, Add(Mul(R, -A), Mul(U, Bh))),   // top left
        Add(F, Add(Mul(R, A), Mul(U, Bh))),    // top right
        Add(F, Add(Mul(R, A), Mul(U, -Bh))),   // bottom right
        Add(F, Add(Mul(R, -A), Mul(U, -Bh))),  // bottom left
    };
    for (int k = 0; k < 4; ++k) {
        GEO_SetPlaneTriangle(&f->side[k], ToD(eye), ToD(corner[k]), ToD(corner[(k + 1) % 4]));
        f->rays[k] = GEO_LINE_3D{eye.x, eye.y, eye.z, corner[k].x, corner[k].y, corner[k].z, 1};
    }
    f->rays[4] = GEO_LINE_3D{eye.x, eye.y, eye.z, F.x, F.y, F.z, 1};
}

unsigned char GL3D_ProjectPoint(const GL3D_FRUSTUM* f, double x, double y, double z, double* sx,
                                double* sy, double* depth)
{
    double h, v, d;
    ViewComponents(f, V3{x, y, z * f->camera.zScale}, &h, &v, &d);
    double outX = 0.0, outY = 0.0;
    unsigned char result;
    if (std::isnan(h) || std::isnan(v) || std::isnan(d)) {
        result = 1 | 2 | 4 | 8 | 16;  // no place at all: shares every side bit
    } else if (d >= 1e-5) {
        result = 0;
    } else if (d > -1e-5) {
        result = 1;
        result += h < 0.0 ? 2 : (h > 0.0 ? 4 : 6);
        result += v > 0.0 ? 8 : (v < 0.0 ? 16 : 24);
    } else {
        outX = h / d / f->tanHalfH;
        outY = v / d / f->tanHalfV;
        result = 1;
        result += outX > -1.01 ? 2 : 4;
        result += outY > -1.01 ? 16 : 8;
    }
    if (sx) *sx = outX;
    if (sy) *sy = outY;
    if (depth) *depth = d;
    return result;
}

int GL3D_BoxHidden(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1, double z0,
                   double z1)
{
    const double s = f->camera.zScale;
    const double za = std::fmin(z0 * s, z1 * s), zb = std::fmax(z0 * s, z1 * s);
    if (f->eye[0] > x0 && f->eye[0] < x1 && f->eye[1] > y0 && f->eye[1] < y1 && f->eye[2] > za &&
        f->eye[2] < zb)
        return 0;
    // Every non-zero class carries bit 1; the side bits 2, 4, 8 and 16 are compared.
    unsigned char shared = 2 | 4 | 8 | 16;
    for (int k = 0; k < 8; ++k) {
        unsigned char c = GL3D_ProjectPoint(f, (k & 1) ? x1 : x0, (k & 2) ? y1 : y0,
                                            (k & 4) ? z1 : z0, nullptr, nullptr, nullptr);
        if (c == 0) return 0;
        shared &= c;
    }
    if (shared) return 1;
    GEO_PLANE_POLYGON faces[6];
    int n = BoxFaces(f, x0, x1, y0, y1, z0, z1, faces);
    for (int k = 0; k < n; ++k)
        for (int p = 0; p < 4; ++p) {
            GEO_LINE_3D seg;
            if (GEO_IntersectPlanes(&faces[k], &f->side[p], &seg)) return 0;
        }
    return 1;
}

int GL3D_BoxDepthRange(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1,
                       double z0, double z1, double* minDepth, double* maxDepth)
{
    bool found = false;
    auto take = [&](double d) {
        if (std::isnan(d)) return;
        if (d < *minDepth) *minDepth = d;
        if (d > *maxDepth) *maxDepth = d;
        found = true;
    };
    for (int k = 0; k < 8; ++k) {
        double d;
        if (GL3D_ProjectPoint(f, (k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0, nullptr,
                              nullptr, &d) == 0)
            take(d);
    }
    GEO_PLANE_POLYGON faces[6];
    int n = BoxFaces(f, x0, x1, y0, y1, z0, z1, faces);
    for (int k = 0; k < n; ++k) {
        for (int p = 0; p < 4; ++p) {
            GEO_LINE_3D seg;
            if (GEO_IntersectPlanes(&faces[k], &f->side[p], &seg) && seg.segment) {
                take(DepthOf(f, V3{seg.x1, seg.y1, seg.z1}));
                take(DepthOf(f, V3{seg.x2, seg.y2, seg.z2}));
            }
        }
        for (int r = 0; r < 5; ++r) {
            DXYZ hit;
            if (GEO_IntersectLinePlane(&faces[k], &f->rays[r], &hit) == 2)
                take(DepthOf(f, V3{hit.x, hit.y, hit.z}));
        }
    }
    return found ? 0 : 1;
}
