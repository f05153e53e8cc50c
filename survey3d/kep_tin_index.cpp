#include "survey3d/kep_tin_index.h"

#include <math.h>
#include <float.h>
#include <omp.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "survey3d/kep_manager.h"

namespace {
// fmin as the library's rating takes it (a NaN gives way to the other value), inline.
inline double Fmin(double a, double b)
{
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}
}  // namespace

// The first cell of a box, exactly as the cell range of the build computes it.
long KEP_TIN_INDEX::FirstColumn(const BOX& b) const
{
    return std::max(0L, std::min(nx_ - 1, (long)((b.x0 - gx_) / cell_)));
}

long KEP_TIN_INDEX::FirstRow(const BOX& b) const
{
    return std::max(0L, std::min(ny_ - 1, (long)((b.y0 - gy_) / cell_)));
}

bool KEP_TIN_INDEX::Build(const KEP_LIB_CLASS* library, double halfSize)
{
    data_ = library ? library->KEP_GetManager() : nullptr;
    cellStart_.clear();
    cellTriangles_.clear();
    tri_.reset();
    box_.reset();
    id_.reset();
    count_ = 0;
    e_ = halfSize;
    if (!data_ || data_->triangleCount <= 0 || !data_->triangles || !data_->points)
        return false;
    ox_ = data_->originX, oy_ = data_->originY, oz_ = data_->originZ;
    const long nt = data_->triangleCount, np = data_->pointCount;
    const KEP_TIN_POINT* tri = data_->triangles;
    const DXYZ* pts = data_->points;
    // Plan boxes in the library's order; a triangle with a corner out of range or without a
    // plane can never answer and takes no part.
    std::unique_ptr<BOX[]> lbox(new BOX[nt]);
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    double areaSum = 0;
    long used = 0;
#pragma omp parallel for schedule(static) reduction(min : x0, y0) reduction(max : x1, y1) reduction(+ : areaSum, used)
    for (long t = 0; t < nt; ++t) {
        const KEP_TIN_POINT& tp = tri[t];
        BOX& b = lbox[t];
        b.x0 = b.y0 = 1e30f, b.x1 = b.y1 = -1e30f;
        if ((unsigned long)tp.p[0] >= (unsigned long)np || (unsigned long)tp.p[1] >= (unsigned long)np ||
            (unsigned long)tp.p[2] >= (unsigned long)np)
            continue;
        const DXYZ &a = pts[tp.p[0]], &c = pts[tp.p[1]], &d = pts[tp.p[2]];
        // The plane exactly as the rating computes it.
        const double ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
        const double vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(len > 0.0) || std::isinf(len))
            continue;
        double mnx = std::min(a.x, std::min(c.x, d.x)), mxx = std::max(a.x, std::max(c.x, d.x));
        double mny = std::min(a.y, std::min(c.y, d.y)), mxy = std::max(a.y, std::max(c.y, d.y));
        // Rounded outwards so that the float box never misses the double one.
        b.x0 = nextafterf((float)mnx, -INFINITY), b.y0 = nextafterf((float)mny, -INFINITY);
        b.x1 = nextafterf((float)mxx, INFINITY), b.y1 = nextafterf((float)mxy, INFINITY);
        x0 = std::min(x0, mnx), y0 = std::min(y0, mny), x1 = std::max(x1, mxx), y1 = std::max(y1, mxy);
        areaSum += (mxx - mnx) * (mxy - mny);
        ++used;
    }
    if (!(x1 >= x0) || used == 0)
        return false;
    // Cells a little larger than a typical triangle's box: a box then lies in about three
    // cells (each an entry of 4 bytes), a point's own cell still offers few triangles besides
    // those under it, and a cell side that is not the grid step of a regular TIN keeps boxes
    // (rounded outwards) from reaching into a third row or column; never more than about two
    // cells per triangle.
    double cell = std::max(0.01, 1.3 * sqrt(areaSum / used));
    double w = x1 - x0, h = y1 - y0;
    while ((w / cell + 1) * (h / cell + 1) > 2.0 * used + 16)
        cell *= 1.5;
    cell_ = cell;
    gx_ = x0, gy_ = y0;
    nx_ = (long)(w / cell) + 1, ny_ = (long)(h / cell) + 1;
    const long cells = nx_ * ny_;
    auto cellRange = [&](const BOX& b, long* c0, long* c1, long* r0, long* r1) {
        if (b.x0 > b.x1) return false;
        *c0 = FirstColumn(b);
        *c1 = std::max(0L, std::min(nx_ - 1, (long)((b.x1 - gx_) / cell_)));
        *r0 = FirstRow(b);
        *r1 = std::max(0L, std::min(ny_ - 1, (long)((b.y1 - gy_) / cell_)));
        return true;
    };
    // Own order: by first cell, row by row, the library's order within a cell (a stable
    // counting sort).
    std::unique_ptr<long[]> key(new long[nt]);
#pragma omp parallel for schedule(static)
    for (long t = 0; t < nt; ++t) {
        long c0, c1, r0, r1;
        BOX& b = lbox[t];
        if (!cellRange(b, &c0, &c1, &r0, &r1)) {
            key[t] = -1;
            continue;
        }
        key[t] = r0 * nx_ + c0;
    }
    std::vector<long> first(cells + 1, 0);
    for (long t = 0; t < nt; ++t)
        if (key[t] >= 0) ++first[key[t] + 1];
    for (long c = 0; c < cells; ++c) first[c + 1] += first[c];
    count_ = first[cells];
    id_.reset(new int[count_ > 0 ? count_ : 1]);
    for (long t = 0; t < nt; ++t)
        if (key[t] >= 0)
            id_[first[key[t]]++] = (int)t;
    key.reset();
    tri_.reset(new TRIANGLE[count_ > 0 ? count_ : 1]);
    box_.reset(new BOX[count_ > 0 ? count_ : 1]);
#pragma omp parallel for schedule(static)
    for (long o = 0; o < count_; ++o) {
        const long t = id_[o];
        const KEP_TIN_POINT& tp = tri[t];
        TRIANGLE& T = tri_[o];
        const DXYZ &a = pts[tp.p[0]], &c = pts[tp.p[1]], &d = pts[tp.p[2]];
        const double ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
        const double vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        T.m[0] = -nx / len, T.m[1] = -ny / len, T.m[2] = -nz / len;
        box_[o] = lbox[t];
    }
    lbox.reset();
    // The cell lists: counted, then filled; each list is sorted so that it does not depend on
    // the threads (and is read in memory order).
    std::vector<long> counts(cells + 1, 0);
#pragma omp parallel for schedule(static)
    for (long o = 0; o < count_; ++o) {
        long c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        cellRange(box_[o], &c0, &c1, &r0, &r1);
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c) {
#pragma omp atomic
                ++counts[r * nx_ + c + 1];
            }
    }
    for (long c = 0; c < cells; ++c) counts[c + 1] += counts[c];
    cellStart_ = counts;
    cellTriangles_.resize(counts[cells]);
    std::vector<long> fill(counts.begin(), counts.end() - 1);
#pragma omp parallel for schedule(static)
    for (long o = 0; o < count_; ++o) {
        long c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        cellRange(box_[o], &c0, &c1, &r0, &r1);
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c) {
                long slot;
#pragma omp atomic capture
                slot = fill[r * nx_ + c]++;
                cellTriangles_[slot] = (int)o;
            }
    }
#pragma omp parallel for schedule(dynamic, 1024)
    for (long c = 0; c < cells; ++c)
        std::sort(cellTriangles_.begin() + cellStart_[c], cellTriangles_.begin() + cellStart_[c + 1]);
    return true;
}

int KEP_TIN_INDEX::Search(double px, double py, double pz, unsigned char* kindOut, double* ndOut) const
{
    const double e = e_;
    // The rating's state: kind, normal distance, and for a foot beside the triangle its
    // distance in the plane.
    unsigned char kind = KEP_NORMAL_NONE;
    double nd = 2.0 * e, hd = 0.0;
    int best = -1;
    double reach = e * 1.4142136 + 1e-9;
    const TRIANGLE* tris = tri_.get();
    const BOX* boxes = box_.get();
    const int* ids = id_.get();
    const KEP_TIN_POINT* libTriangles = data_->triangles;
    const DXYZ* pts = data_->points;
    auto holdsFoot = [&] { return kind == KEP_NORMAL_INSIDE || kind == KEP_NORMAL_CORNER || kind == KEP_NORMAL_EDGE; };
    auto take = [&](int t) {
        best = t;
        if (kind == KEP_NORMAL_OUTSIDE)
            reach = sqrt(e * e + hd * hd) + 1e-9;
        else
            reach = fabs(nd) + 1e-9;
    };
    // Rates one triangle as KEP_RateTriangleForPoint does, in the same arithmetic, leaving out
    // what the evaluation does not use (the inclination and the foot). A foot within 1e-9 of
    // an edge line, and a search of half size 0, go to the library's rating itself.
    auto rate = [&](int t, const BOX& b) {
        if (b.x0 - px > reach || px - b.x1 > reach || b.y0 - py > reach || py - b.y1 > reach)
            return;
        const TRIANGLE& T = tris[t];
        const KEP_TIN_POINT& tp = libTriangles[ids[t]];
        const DXYZ &A = pts[tp.p[0]], &B = pts[tp.p[1]], &C = pts[tp.p[2]];
        const double X[3] = {A.x, B.x, C.x};
        const double Y[3] = {A.y, B.y, C.y};
        const double Z[3] = {A.z, B.z, C.z};
        const double mx = T.m[0], my = T.m[1], mz = T.m[2];
        const double d = mx * (px - X[0]) + my * (py - Y[0]) + mz * (pz - Z[0]);
        if (!(std::fabs(d) <= e))
            return;
        const bool holds = holdsFoot();
        if (holds && std::fabs(nd) <= std::fabs(d))
            return;
        auto library = [&] {
            KEP_NORMAL_STATE s;
            s.kind = kind;
            s.normalDistance = nd;
            s.inclination = 0.0;
            s.horizontalDistance = hd;
            s.limit = e;
            s.footX = s.footY = s.footZ = 0.0;
            if (KEP_RateTriangleForPoint(px, py, pz, X, Y, Z, &s) && s.kind != KEP_NORMAL_NONE) {
                kind = s.kind;
                nd = s.normalDistance;
                hd = s.horizontalDistance;
                take(t);
            }
        };
        if (e == 0.0) {
            library();
            return;
        }
        const double fx = px - d * mx, fy = py - d * my, fz = pz - d * mz;
        const double Ex[3] = {X[1] - X[0], X[2] - X[1], X[0] - X[2]};
        const double Ey[3] = {Y[1] - Y[0], Y[2] - Y[1], Y[0] - Y[2]};
        const double Ez[3] = {Z[1] - Z[0], Z[2] - Z[1], Z[0] - Z[2]};
        double side[3], elen[3];
        double lowest = INFINITY;
        for (int k = 0; k < 3; ++k) {
            const double qx = fx - X[k], qy = fy - Y[k], qz = fz - Z[k];
            const double cx = Ey[k] * qz - Ez[k] * qy, cy = Ez[k] * qx - Ex[k] * qz, cz = Ex[k] * qy - Ey[k] * qx;
            elen[k] = std::sqrt(Ex[k] * Ex[k] + Ey[k] * Ey[k] + Ez[k] * Ez[k]);
            side[k] = elen[k] > 0.0 ? -(mx * cx + my * cy + mz * cz) / elen[k] : 0.0;
            lowest = Fmin(lowest, side[k]);
        }
        if (lowest > 1e-9) {
            kind = KEP_NORMAL_INSIDE;
            nd = d;
            take(t);
            return;
        }
        if (!(lowest < -1e-9)) {
            library();
            return;
        }
        if (holds)
            return;
        double hh = INFINITY;
        for (int k = 0; k < 3; ++k) {
            const double qx = fx - X[k], qy = fy - Y[k], qz = fz - Z[k];
            hh = Fmin(hh, std::sqrt(qx * qx + qy * qy + qz * qz));
            if (elen[k] > 0.0) {
                const double u = (qx * Ex[k] + qy * Ey[k] + qz * Ez[k]) / elen[k];
                if (u >= 0.0 && u <= elen[k]) hh = Fmin(hh, std::fabs(side[k]));
            }
        }
        if (!(hh <= e))
            return;
        if (kind == KEP_NORMAL_OUTSIDE) {
            const bool nearer = hh < hd;
            const bool tieButCloser = hh == hd && std::fabs(d) < std::fabs(nd);
            if (!nearer && !tieButCloser)
                return;
        }
        kind = KEP_NORMAL_OUTSIDE;
        nd = d;
        hd = hh;
        take(t);
    };
    // Visits every triangle whose box meets the square of half size h around the point once
    // (in the first cell of the square that holds it); only: those whose box holds the point
    // (1), or the others (2).
    auto visit = [&](double h, int only) {
        const double fx0 = (px - h - gx_) / cell_, fx1 = (px + h - gx_) / cell_;
        const double fy0 = (py - h - gy_) / cell_, fy1 = (py + h - gy_) / cell_;
        if (!(fx1 >= 0) || !(fy1 >= 0) || !(fx0 < nx_) || !(fy0 < ny_))
            return;
        const long c0 = fx0 < 0 ? 0 : (long)fx0, c1 = std::min(nx_ - 1, (long)fx1);
        const long r0 = fy0 < 0 ? 0 : (long)fy0, r1 = std::min(ny_ - 1, (long)fy1);
        const float qx0 = (float)(px - h), qx1 = (float)(px + h), qy0 = (float)(py - h), qy1 = (float)(py + h);
        const float fpx = (float)px, fpy = (float)py;
        const bool single = c0 == c1 && r0 == r1;
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c) {
                const long cell = r * nx_ + c;
                const int* q = cellTriangles_.data() + cellStart_[cell];
                const int* qe = cellTriangles_.data() + cellStart_[cell + 1];
                for (; q < qe; ++q) {
                    const int t = *q;
                    const BOX& b = boxes[t];
                    if (b.x0 > qx1 || b.x1 < qx0 || b.y0 > qy1 || b.y1 < qy0)
                        continue;
                    if (!single && (std::max(c0, FirstColumn(b)) != c || std::max(r0, FirstRow(b)) != r))
                        continue;
                    const bool holdsPoint = b.x0 <= fpx && b.x1 >= fpx && b.y0 <= fpy && b.y1 >= fpy;
                    if (holdsPoint != (only == 1))
                        continue;
                    rate(t, b);
                }
            }
    };
    // The triangles under the point first: one of them nearly always holds the answer. With a
    // foot on a triangle held at normal distance |d|, only a triangle whose box lies within |d|
    // of the point can do better, so the rest of the search shrinks to that square. Otherwise
    // every triangle of the search square is rated.
    visit(0.0, 1);
    if (holdsFoot() && reach <= e)
        visit(reach, 2);
    else
        visit(e, 2);
    *kindOut = kind;
    *ndOut = nd;
    return best;
}

size_t KEP_TIN_INDEX::HeldBytes() const
{
    return (size_t)count_ * (sizeof(TRIANGLE) + sizeof(BOX) + sizeof(int)) + cellStart_.size() * sizeof(long) +
           cellTriangles_.size() * sizeof(int);
}

void KEP_TIN_INDEX::Query(double x, double y, double z, KEP_NORMAL_RESULT* result) const
{
    std::memset(result, 0, sizeof *result);
    result->kind = KEP_NORMAL_NONE;
    if (!data_ || cellStart_.empty() || std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    unsigned char kind;
    double nd;
    const int t = Search(x - ox_, y - oy_, z - oz_, &kind, &nd);
    if (t < 0)
        return;
    const double* m = tri_[t].m;
    result->kind = kind;
    result->normalDistance = nd;
    result->inclination = std::atan2(std::sqrt(m[0] * m[0] + m[1] * m[1]), std::fabs(m[2]));
    result->triangle = id_[t];
}

bool KEP_TIN_INDEX::UpwardDistance(double x, double y, double z, double* distance) const
{
    if (!data_ || cellStart_.empty() || std::isnan(x) || std::isnan(y) || std::isnan(z))
        return false;
    unsigned char kind;
    double nd;
    const int t = Search(x - ox_, y - oy_, z - oz_, &kind, &nd);
    if (t < 0)
        return false;
    // The library measures along the reversed normal of the stored corners: for a triangle
    // whose normal points up that is negative above it.
    *distance = nd * (tri_[t].m[2] < 0 ? -1.0 : 1.0);
    return true;
}
