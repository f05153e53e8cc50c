// The view frustum of the 3D camera and the tests of points and boxes against it.
#include "view3d/gl3d_frustum.h"

#include <cmath>
#include <cstring>

#include "survey3d/geo_vec3.h"

namespace {

using namespace geo_vec3;

// The eye already lies in scaled space, so it may only be compared with points whose Z has been
// multiplied by the camera's Z scale.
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
    // The caller passes unscaled Z values. They are scaled here so that the faces lie in the same
    // space as the side planes and rays.
    const double s = f->camera.zScale;
    const double za = z0 * s, zb = z1 * s;
    auto quad = [&](GEO_PLANE_POLYGON* q, V3 a, V3 b, V3 c, V3 d) {
        GEO_SetPlaneQuad(q, ToD(a), ToD(b), ToD(c), ToD(d));
    };
    quad(&faces[0], {x0, y0, za}, {x1, y0, za}, {x1, y1, za}, {x0, y1, za});
    // A flat box has one face, and the other five entries stay unset, so callers must loop over
    // the returned count and not over six.
    if (!(z1 > z0)) return 1;
    quad(&faces[1], {x0, y0, zb}, {x1, y0, zb}, {x1, y1, zb}, {x0, y1, zb});
    quad(&faces[2], {x0, y0, za}, {x1, y0, za}, {x1, y0, zb}, {x0, y0, zb});
    quad(&faces[3], {x1, y0, za}, {x1, y1, za}, {x1, y1, zb}, {x1, y0, zb});
    quad(&faces[4], {x1, y1, za}, {x0, y1, za}, {x0, y1, zb}, {x1, y1, zb});
    quad(&faces[5], {x0, y1, za}, {x0, y0, za}, {x0, y0, zb}, {x0, y1, zb});
    return 6;
}

}  // namespace

// The angle, width and height arguments are used instead of the ones in the camera record. The
// planes are built last because they read the copied far clip, the eye and target, the axes, the
// tangent and the aspect.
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
    // Half the distance between the first and last pixel centres: a width of 101 gives 50. A width
    // of 1 would give 0 and a division by zero below, hence the fixed 0.5.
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
    // With the eye on the target there is no direction to normalise, so the forward vector of the
    // view axes stands in.
    V3 unit = L > 0.0 ? Mul(dir, 1.0 / L) : V3{fw[0], fw[1], fw[2]};
    // The pyramid ends at twice the far clip. With a far clip of 100, tanHalfH 0.5 and aspect 2, F
    // lies 200 from the eye, A is 100 and Bh is 50.
    V3 F = Add(eye, Mul(unit, 2.0 * f->camera.farClip));
    const double A = Len(Sub(F, eye)) * f->tanHalfH, Bh = A / f->aspect;
    V3 R{r[0], r[1], r[2]}, U{u[0], u[1], u[2]};
    V3 corner[4] = {
        Add(F, Add(Mul(R, -A), Mul(U, Bh))),   // top left
        Add(F, Add(Mul(R, A), Mul(U, Bh))),    // top right
        Add(F, Add(Mul(R, A), Mul(U, -Bh))),   // bottom right
        Add(F, Add(Mul(R, -A), Mul(U, -Bh))),  // bottom left
    };
    // Side k spans the eye and corners k and k + 1, giving top, right, bottom and left in that
    // order. The modulo closes the ring from bottom left back to top left.
    for (int k = 0; k < 4; ++k) {
        GEO_SetPlaneTriangle(&f->side[k], ToD(eye), ToD(corner[k]), ToD(corner[(k + 1) % 4]));
        f->rays[k] = GEO_LINE_3D{eye.x, eye.y, eye.z, corner[k].x, corner[k].y, corner[k].z, 1};
    }
    f->rays[4] = GEO_LINE_3D{eye.x, eye.y, eye.z, F.x, F.y, F.z, 1};
}

// A result of 0 means only that the point lies in front of the eye, not that it falls inside the
// picture. The side bits are 2 left, 4 right, 8 above and 16 below. Any of the three output
// pointers may be null.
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
        // This close to the eye plane the quotient would explode, so the signs of h and v choose
        // the bits. A zero component sets both bits of its pair and so never prevents a shared
        // side.
        result = 1;
        result += h < 0.0 ? 2 : (h > 0.0 ? 4 : 6);
        result += v > 0.0 ? 8 : (v < 0.0 ? 16 : 24);
    } else {
        // The depth is negative here, which flips the signs: h = 2, d = -1 and tanHalfH = 1 give
        // -2, a point to the right, so bit 4.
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

// The tests run from cheap to costly and lean towards visible: one corner in front of the eye is
// enough, even if it lies far to the side.
int GL3D_BoxHidden(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1, double z0,
                   double z1)
{
    const double s = f->camera.zScale;
    // The two Z values are ordered after scaling, so the test for the eye inside the box holds for
    // either order of z0 and z1. X and Y must come in ascending order.
    const double za = std::fmin(z0 * s, z1 * s), zb = std::fmax(z0 * s, z1 * s);
    if (f->eye[0] > x0 && f->eye[0] < x1 && f->eye[1] > y0 && f->eye[1] < y1 && f->eye[2] > za &&
        f->eye[2] < zb)
        return 0;
    // Every non-zero class carries bit 1; the side bits 2, 4, 8 and 16 are compared.
    unsigned char shared = 2 | 4 | 8 | 16;
    // The bits of k pick the corner: k = 5 is x1, y0, z1. A side bit that survives all eight
    // corners means the whole box lies on that side.
    for (int k = 0; k < 8; ++k) {
        unsigned char c = GL3D_ProjectPoint(f, (k & 1) ? x1 : x0, (k & 2) ? y1 : y0,
                                            (k & 4) ? z1 : z0, nullptr, nullptr, nullptr);
        if (c == 0) return 0;
        shared &= c;
    }
    if (shared) return 1;
    GEO_PLANE_POLYGON faces[6];
    int n = BoxFaces(f, x0, x1, y0, y1, z0, z1, faces);
    // The corners are now spread over different sides, so a face may still pass through the view.
    // One cut with a side of the pyramid proves it.
    for (int k = 0; k < n; ++k)
        for (int p = 0; p < 4; ++p) {
            GEO_LINE_3D seg;
            if (GEO_IntersectPlanes(&faces[k], &f->side[p], &seg)) return 0;
        }
    return 1;
}

// The caller must set both limits before the call. Because they are only widened, one pair can
// collect the range of several boxes.
int GL3D_BoxDepthRange(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1,
                       double z0, double z1, double* minDepth, double* maxDepth)
{
    bool found = false;
    auto take = [&](double d) {
        // A NaN would fail both comparisons yet still set found, reporting a range that was never
        // updated.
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
    // Corners alone miss a face that reaches past the picture. Its depths are also taken where it
    // cuts the pyramid sides and where the corner and axis rays pass through it.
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
