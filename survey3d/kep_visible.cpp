// View volume of the 3D camera and the visible cell lists of a display level.
#include "survey3d/kep_visible.h"
#include "survey3d/kep_manager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// One NaN or infinite value among the three is enough to make this false.
inline bool Finite3(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

// The record gives the field of view in degrees, while SetupViewVolume takes radians from the
// derived setup. A record that fails the checks never reaches the derivation.
void SetupViewVolumeFromCamera(KEP_VIEW_VOLUME* vv, const KEP_CAMERA_RECORD* cam)
{
    const double zScale = cam->passOn ? *static_cast<const double*>(cam->passOn) : 1.0;
    // A camera without a viewport or a field of view gives no pyramid (and would divide by
    // zero in the derivation): nothing is culled then.
    const bool usable = cam->width > 0 && cam->height > 0 && cam->fieldOfView > 0.0 &&
                        cam->fieldOfView < 180.0 && std::isfinite(cam->d1) &&
                        std::isfinite(cam->d2) && std::isfinite(cam->angle1) &&
                        std::isfinite(cam->angle2);
    if (!usable) {
        // Eye and target coincide and the field of view is 0, so no side planes are built, yet the
        // fields still hold defined values.
        SetupViewVolume(vv, 0.0, cam->width, cam->height, cam->x, cam->y, cam->z, cam->x, cam->y,
                        cam->z, 0.0, 0.0, cam->d2, zScale);
        vv->usable = 0;
        return;
    }
    KEP_VIEW_SETUP setup;
    KEP_LIB_MANAGER_CLASS::SetViewFromCamera(cam, &setup);
    SetupViewVolume(vv, setup.fieldOfView, setup.width, setup.height, setup.eye[0], setup.eye[1],
                    setup.eye[2], setup.centre[0], setup.centre[1], setup.centre[2], setup.theta,
                    setup.phi, setup.distance, zScale);
}

void SetupViewVolume(KEP_VIEW_VOLUME* vv, double fov, int width, int height, double ex, double ey,
                     double ez, double tx, double ty, double tz, double a1, double a2,
                     double distance, double zScale)
{
    // Zeroing first leaves the side planes empty when the volume is unusable, because
    // BuildSidePlanes is skipped then.
    std::memset(vv, 0, sizeof *vv);
    vv->eyeX = ex;
    vv->eyeY = ey;
    vv->eyeZ = ez;
    vv->targetX = tx;
    vv->targetY = ty;
    vv->targetZ = tz;
    vv->angle1 = a1;
    vv->angle2 = a2;
    vv->distance = distance;
    vv->fieldOfView = fov;
    vv->width = width;
    vv->height = height;
    vv->zScale = zScale;
    // A NaN field of view fails both comparisons, so it needs no finite test of its own.
    vv->usable = width > 0 && height > 0 && fov > 0.0 && fov < M_PI && Finite3(ex, ey, ez) &&
                 Finite3(tx, ty, tz) && Finite3(a1, a2, distance) && std::isfinite(zScale);
    // These are half sizes of the picture at depth 1. For 800 by 400 pixels and a right angle,
    // aspect is 2, tanHalfH 1 and tanHalfV 0.5. The fallback 1 keeps the divisions below defined.
    vv->aspect = vv->usable ? (double)width / height : 1.0;
    vv->tanHalfH = vv->usable ? std::tan(fov / 2) : 1.0;
    vv->tanHalfV = vv->tanHalfH / vv->aspect;
    // Sideways extent of one pixel at depth 1: 801 pixels with tanHalfH 1 give 1 / 400 = 0.0025.
    // Widths up to 2 divide by 0.5, so width 1 cannot divide by zero.
    vv->pixelFactor = vv->tanHalfH / (width > 2 ? (width - 1) / 2.0 : 0.5);
    GEO_SetViewAxes(&vv->axes, ex, ey, ez, a1 - M_PI / 2, a2);
    if (vv->usable) BuildSidePlanes(vv);
}

// Needs the axes, tangents and aspect already set. Each side is a triangle from the eye to one
// edge of the far rectangle.
void BuildSidePlanes(KEP_VIEW_VOLUME* vv)
{
    double r[3], u[3], f[3];
    GEO_ViewDirections(&vv->axes, r, u, f);
    double dx = vv->targetX - vv->eyeX, dy = vv->targetY - vv->eyeY, dz = vv->targetZ - vv->eyeZ;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > 0.0) {
        dx /= len;
        dy /= len;
        dz /= len;
    } else {
        // With the target on the eye there is no direction to normalise, so the forward axis
        // stands in.
        dx = f[0];
        dy = f[1];
        dz = f[2];
    }
    // With distance 100, tanHalfH 1 and aspect 2 the rectangle lies 200 ahead and has half sizes A
    // = 200 and B = 100.
    const double reach = 2.0 * vv->distance;
    const double Fx = vv->eyeX + dx * reach, Fy = vv->eyeY + dy * reach, Fz = vv->eyeZ + dz * reach;
    const double A = std::fabs(reach) * vv->tanHalfH, B = A / vv->aspect;
    // The corners run round the rectangle from upper left through upper right, so neighbours share
    // an edge and the modulo below closes the ring.
    const double sx[4] = {-A, A, A, -A}, sy[4] = {B, B, -B, -B};
    DXYZ corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = DXYZ{Fx + sx[k] * r[0] + sy[k] * u[0], Fy + sx[k] * r[1] + sy[k] * u[1],
                         Fz + sx[k] * r[2] + sy[k] * u[2]};
    const DXYZ eye{vv->eyeX, vv->eyeY, vv->eyeZ};
    for (int k = 0; k < 4; ++k) GEO_SetPlaneTriangle(&vv->side[k], eye, corner[k], corner[(k + 1) % 4]);
}

// Takes z unscaled and applies zScale itself, while the eye height is compared as it is. Callers
// must not scale z first.
int ProjectPoint(const KEP_VIEW_VOLUME* vv, double x, double y, double z, double* u, double* v,
                 double* depth)
{
    double r[3], up[3], f[3];
    GEO_ViewDirections(&vv->axes, r, up, f);
    const double rx = x - vv->eyeX, ry = y - vv->eyeY, rz = z * vv->zScale - vv->eyeZ;
    const double h = rx * r[0] + ry * r[1] + rz * r[2];
    const double w = rx * up[0] + ry * up[1] + rz * up[2];
    const double d = rx * f[0] + ry * f[1] + rz * f[2];
    if (depth) *depth = d;
    // All five bits are set, so a NaN corner never counts as in view and clears nothing from the
    // shared mask in BoxVisible.
    if (std::isnan(h) || std::isnan(w) || std::isnan(d)) return 1 | 2 | 4 | 8 | 16;
    // Too close to the eye's plane to divide by d, so only the signs decide. A point with h
    // exactly 0 gets both the left and the right bit.
    if (std::fabs(d) < 0.00001) {
        int code = 1;
        if (h <= 0.0) code |= 2;
        if (h >= 0.0) code |= 4;
        if (w <= 0.0) code |= 16;
        if (w >= 0.0) code |= 8;
        return code;
    }
    // The picture's edges lie at -1 and 1. With tanHalfH 1, h = 30 at d = 20 gives pu = 1.5, which
    // is right of the view.
    const double pu = h / d / vv->tanHalfH, pv = w / d / vv->tanHalfV;
    if (u) *u = pu;
    if (v) *v = pv;
    if (d >= 0.00001) {
        int code = 0;
        if (pu < -1.01) code |= 2;
        else if (pu > 1.01) code |= 4;
        if (pv < -1.01) code |= 16;
        else if (pv > 1.01) code |= 8;
        return code;
    }
    // A negative d flips the signs: h = 30 at d = -20 gives pu = -1.5 and the right bit. With h =
    // 10, pu is -0.5 and the point is still outside the left plane extended behind the eye.
    return 1 | (pu <= -1.01 ? 4 : 2) | (pv <= -1.01 ? 8 : 16);
}

// Runs the cheap tests first and cuts faces with side planes only when the corner codes settle
// nothing.
int BoxVisible(const KEP_VIEW_VOLUME* vv, double x0, double x1, double y0, double y1, double z0,
               double z1)
{
    if (!vv->usable) return 0;
    const double s = vv->zScale;
    // The faces and the eye test use scaled heights, put in order again because a negative scale
    // would swap them. ProjectPoint below gets the unscaled ones.
    const double za = std::fmin(z0 * s, z1 * s), zb = std::fmax(z0 * s, z1 * s);
    if (vv->eyeX > x0 && vv->eyeX < x1 && vv->eyeY > y0 && vv->eyeY < y1 && vv->eyeZ > za &&
        vv->eyeZ < zb)
        return 0;
    // Keeps the bits common to all corners: codes 2 and 18 leave 2, so the whole box lies to the
    // left.
    int shared = 1 | 2 | 4 | 8 | 16;
    for (int k = 0; k < 8; ++k) {
        const int c = ProjectPoint(vv, (k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0,
                                   nullptr, nullptr, nullptr);
        if (c == 0) return 0;
        shared &= c;
    }
    if (shared) return 1;
    GEO_PLANE_POLYGON faces[6];
    // A box without height has all its area in the bottom face, so one face is enough.
    int n = 1;
    GEO_SetPlaneQuad(&faces[0], DXYZ{x0, y0, za}, DXYZ{x1, y0, za}, DXYZ{x1, y1, za}, DXYZ{x0, y1, za});
    if (z0 != z1) {
        n = 6;
        GEO_SetPlaneQuad(&faces[1], DXYZ{x0, y0, zb}, DXYZ{x1, y0, zb}, DXYZ{x1, y1, zb}, DXYZ{x0, y1, zb});
        GEO_SetPlaneQuad(&faces[2], DXYZ{x0, y0, za}, DXYZ{x1, y0, za}, DXYZ{x1, y0, zb}, DXYZ{x0, y0, zb});
        GEO_SetPlaneQuad(&faces[3], DXYZ{x1, y0, za}, DXYZ{x1, y1, za}, DXYZ{x1, y1, zb}, DXYZ{x1, y0, zb});
        GEO_SetPlaneQuad(&faces[4], DXYZ{x1, y1, za}, DXYZ{x0, y1, za}, DXYZ{x0, y1, zb}, DXYZ{x1, y1, zb});
        GEO_SetPlaneQuad(&faces[5], DXYZ{x0, y1, za}, DXYZ{x0, y0, za}, DXYZ{x0, y0, zb}, DXYZ{x0, y1, zb});
    }
    for (int k = 0; k < n; ++k)
        for (int p = 0; p < 4; ++p) {
            GEO_LINE_3D seg;
            if (GEO_IntersectPlanes(&faces[k], &vv->side[p], &seg)) return 0;
        }
    return 1;
}

// The volume owns no memory; clearing the flag makes any later BoxVisible call answer 0.
void FreeViewVolume(KEP_VIEW_VOLUME* vv) { vv->usable = 0; }

// The out list receives pointers into the arrays of data, not copies, so they hold only until
// those arrays change.
long KEP_CollectVisibleTriangleLists(KEP_DATA_CLASS* data, int level,
                                     const KEP_CAMERA_RECORD* camera, KEP_TRIANGLE_LIST_PTRS* out)
{
    out->RemoveAll();
    if (!data || !camera || level < 0 || level > 4) return 0;
    KEP_VIEW_VOLUME vv;
    SetupViewVolumeFromCamera(&vv, camera);
    KEP_COARSE_GRID& g = data->coarse;
    KEP_TRIANGLE_LISTS& cells = level == 0 ? g.triangleLists : g.triangleLevels[level - 1];
    KEP_TRIANGLE_LISTS& spans = level == 0 ? g.spanningLists : g.spanningLevels[level - 1];
    const long cellCount = g.columns * g.rows;
    if (!g.setUp || cells.GetSize() == 0) {
        FreeViewVolume(&vv);
        return 0;
    }
    out->SetSize(0, cellCount + 1);
    long total = 0;
    // Without a range for each cell the first grid is passed over; the second grid and the extra
    // list are still handled.
    const bool ranges = (long)g.heightRanges.GetSize() >= cellCount;
    for (long r = 0; r < g.rows && ranges; ++r)
        for (long c = 0; c < g.columns; ++c) {
            const long i = c + r * g.columns;
            if (i >= (long)cells.GetSize()) break;
            KEP_TRIANGLE_LIST& list = cells[i];
            const Z_MIN_MAX& z = g.heightRanges[i];
            if (list.GetSize() == 0 || z.zMin == FLT_MAX) continue;
            const double x0 = g.originX + c * g.cellSize, y0 = g.originY + r * g.cellSize;
            // The 0.001 on both sides gives flat cells a thickness: height 12.5 becomes a box from
            // 12.499 to 12.501.
            if (BoxVisible(&vv, x0, x0 + g.cellSize, y0, y0 + g.cellSize, z.zMin - 0.001,
                           z.zMax + 0.001) == 0) {
                out->Add(&list);
                total += (long)list.GetSize();
            }
        }
    for (long r = 0; r < g.secondRows; ++r)
        for (long c = 0; c < g.secondColumns; ++c) {
            const long i = c + r * g.secondColumns;
            if (i >= (long)spans.GetSize()) break;
            KEP_TRIANGLE_LIST& list = spans[i];
            if (list.GetSize() == 0) continue;
            float lo, hi;
            data->GetSecondCellZRange(c, r, &lo, &hi);
            if (lo == FLT_MAX) continue;
            const double x0 = g.secondOriginX + c * g.secondCellSize;
            const double y0 = g.secondOriginY + r * g.secondCellSize;
            if (BoxVisible(&vv, x0, x0 + g.secondCellSize, y0, y0 + g.secondCellSize, lo - 0.001,
                           hi + 0.001) == 0) {
                out->Add(&list);
                total += (long)list.GetSize();
            }
        }
    // The extra list follows the cells: 4 columns and 3 rows use indexes 0 to 11, and index 12 is
    // the extra one. It has no box, so it is added untested.
    if (cells.GetSize() > cellCount) {
        KEP_TRIANGLE_LIST& extra = cells[cellCount];
        if (extra.GetSize() > 0) {
            out->Add(&extra);
            total += (long)extra.GetSize();
        }
    }
    FreeViewVolume(&vv);
    return total;
}
