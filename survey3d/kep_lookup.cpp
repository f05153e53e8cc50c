// Triangle and height look-ups on the registered TIN. They only read the data object (the
// scratch list of a point look-up is per thread), so many threads may ask at once.
#include "survey3d/kep_manager.h"

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <algorithm>
#include "survey3d/contour.h"
#include "survey3d/thread_scratch.h"

namespace {

// Turns a coordinate into a cell number and leaves the final range check to the caller. Testing q
// before the cast matters because converting a NaN or an out-of-range double to long is undefined.
// With origin 100, size 10 and count 5, v = 127 gives 2, v = 170 gives 5 (one past the last cell)
// and v = 85 gives -1. A value less than one cell below the origin, such as 95, truncates to cell
// 0.
inline long GridCell(double v, double origin, double size, long count)
{
    double q = (v - origin) / size;
    if (std::isnan(q) || q < -1.0) return -1;
    if (q > (double)count) return count;
    return (long)q;
}

// Plane height (and colour) of triangle corners at (x, y).
double PlaneHeight(const DXYZ& p0, const DXYZ& p1, const DXYZ& p2, const unsigned char* c0,
                   const unsigned char* c1, const unsigned char* c2, double x, double y, int* rgb)
{
    // Twice the signed area of the triangle in plan, and the divisor of the plane equation below.
    // Zero means the corners lie on one line in plan, so no single height exists and the first
    // corner's height and colour stand in.
    const double l = (p2.y - p0.y) * (p1.x - p0.x) - (p2.x - p0.x) * (p1.y - p0.y);
    if (l == 0.0) {
        if (rgb)
            for (int k = 0; k < 3; ++k) rgb[k] = c0 ? c0[k] : 0;
        return p0.z;
    }
    // Solves the plane through three corner values, so one routine serves heights and colour
    // channels alike. For corners (0,0), (4,0), (0,4) with values 10, 14, 18: l = 16, a = -16, b =
    // -32, and at (1,1) the result is 10 + 48/16 = 13.
    auto interpolate = [&](double z0, double z1, double z2) {
        const double a = (z2 - z0) * (p1.y - p0.y) - (p2.y - p0.y) * (z1 - z0);
        const double b = (p2.x - p0.x) * (z1 - z0) - (z2 - z0) * (p1.x - p0.x);
        return z0 - (a * (x - p0.x) + b * (y - p0.y)) / l;
    };
    if (rgb) {
        for (int k = 0; k < 3; ++k) {
            if (!c0 || !c1 || !c2) {
                rgb[k] = 0;
                continue;
            }
            // Adding 0.5 makes the cast round to nearest for non-negative values. The comparison
            // after it keeps the cast within int and turns NaN into 0, since NaN fails both tests.
            // Nothing limits the result to 0..255, so a position outside the triangle can
            // extrapolate beyond it.
            const double v = interpolate(c0[k], c1[k], c2[k]) + 0.5;
            rgb[k] = (v > -2147483647.0 && v < 2147483647.0) ? (int)v : 0;
        }
    }
    return interpolate(p0.z, p1.z, p2.z);
}

// Scratch storage of the look-ups, one per thread.
struct LOOKUP_SCRATCH {
    LOOKUP_SCRATCH() { lists.reserve(8); }
    std::vector<MESH_CELL_LIST> lists;
    std::vector<MESH_CELL_LIST> areaLists;
    KEP_INDEX_SET seen;
    std::vector<long> found;
};

}  // namespace

long KEP_LIB_MANAGER_CLASS::GetTriangleCount() const
{
    // The count comes from the contour object, while the look-ups further down check their indices
    // against the member triangleCount.
    return work_->contour ? work_->contour->TriangleCount() : 0;
}

int KEP_LIB_MANAGER_CLASS::GetTriangle(long t, KEP_TIN_POINT* out) const
{
    if (!work_->contour) {
        out->p[0] = out->p[1] = out->p[2] = -1;
        return 1;
    }
    // Preset so that the indices hold -1 if the contour object refuses t without writing them. A
    // nonzero answer means failure, and the two coordinate methods below depend on that before
    // they index points.
    out->p[0] = out->p[1] = out->p[2] = -1;
    return work_->contour->Triangle(t, out);
}

int KEP_LIB_MANAGER_CLASS::GetTriangleXY(long t, KEP_TIN_POINT* index, double* x, double* y) const
{
    if (GetTriangle(t, index)) {
        for (int k = 0; k < 3; ++k) x[k] = y[k] = 0.0;
        return 1;
    }
    for (int k = 0; k < 3; ++k) {
        const DXYZ& p = points[index->p[k]];
        x[k] = p.x;
        y[k] = p.y;
    }
    return 0;
}

int KEP_LIB_MANAGER_CLASS::GetTriangleXYZ(long t, KEP_TIN_POINT* index, double* x, double* y,
                                          double* z) const
{
    if (GetTriangle(t, index)) {
        for (int k = 0; k < 3; ++k) x[k] = y[k] = z[k] = 0.0;
        return 1;
    }
    for (int k = 0; k < 3; ++k) {
        const DXYZ& p = points[index->p[k]];
        x[k] = p.x;
        y[k] = p.y;
        z[k] = p.z;
    }
    return 0;
}

void KEP_LIB_MANAGER_CLASS::GetTrianglesInArea(double x0, double y0, double x1, double y1,
                                               CArray<long, long>* out) const
{
    // Scratch storage per thread, and the result copied into the caller's array at its final
    // size: a caller that reuses its array makes no allocation, so many threads can ask at once
    // without queueing on the heap.
    SCRATCH_REF<LOOKUP_SCRATCH> scratch;
    std::vector<MESH_CELL_LIST>& lists = scratch->areaLists;
    KEP_INDEX_SET& seen = scratch->seen;
    std::vector<long>& found = scratch->found;
    // The scratch keeps its contents between calls on the same thread, so the previous result has
    // to be emptied first.
    found.clear();
    if (triangleGrid && triangleCount > 0) {
        triangleGrid->CollectBox(x0, y0, x1, y1, &lists, 1);
        long long entries = 0;
        for (const MESH_CELL_LIST& l : lists) entries += l.count;
        if (entries > 0) {
            // The entry total is an upper bound on the distinct triangles. A triangle can be
            // listed in several cells, and the set lets only its first occurrence through: lists
            // {4,7}, {7}, {7,9} make 5 entries but give 4, 7, 9. No exact test against the
            // rectangle follows here.
            seen.Init(triangleCount, (long)std::min<long long>(entries, 2147483647LL));
            for (const MESH_CELL_LIST& l : lists)
                for (long k = 0; k < l.count; ++k)
                    if (!seen.TestAndSet(l.data[k])) found.push_back(l.data[k]);
        }
    }
    if (found.empty()) {
        out->RemoveAll();
        return;
    }
    out->SetSize((INT_PTR)found.size());
    memcpy(out->GetData(), found.data(), found.size() * sizeof(long));
}

void KEP_LIB_MANAGER_CLASS::GetCellTriangles(double x, double y,
                                             std::vector<MESH_CELL_LIST>* out) const
{
    // Cleared before any early return, so a missing grid or a position outside it reads as no
    // candidates.
    out->clear();
    if (!triangleGrid || triangleGrid->LevelCount() == 0) return;
    const MESH_MULTI_LEVEL_CLASS& g = *triangleGrid;
    const long c = GridCell(x, g.originX, g.cellWidth, g.columns);
    const long r = GridCell(y, g.originY, g.cellHeight, g.rows);
    // GridCell answers -1 below the grid and the cell count above it; both are refused here before
    // the cell is read.
    if (c < 0 || r < 0 || c >= g.columns || r >= g.rows) return;
    g.AppendCellAllLevels(c, r, out);
}

void KEP_LIB_MANAGER_CLASS::GetTrianglesAtPoint(double x, double y, CArray<long, long>* out) const
{
    out->RemoveAll();
    std::vector<MESH_CELL_LIST> lists;
    GetCellTriangles(x, y, &lists);
    for (const MESH_CELL_LIST& l : lists)
        for (long k = 0; k < l.count; ++k) {
            const long t = l.data[k];
            // Entries outside the current triangle block are skipped before they are used as an
            // index.
            if (t < 0 || t >= triangleCount) continue;
            const KEP_TIN_POINT& tp = triangles[t];
            const DXYZ& a = points[tp.p[0]];
            const DXYZ& b = points[tp.p[1]];
            const DXYZ& c = points[tp.p[2]];
            // An answer of 0 means the point is accepted. Every accepted triangle is added, so
            // overlapping triangles are all reported, in list order and with no height comparison.
            if (KEP_PointInTriangleTol(a.x, a.y, b.x, b.y, c.x, c.y, x, y) == 0) out->Add(t);
        }
}

double KEP_LIB_MANAGER_CLASS::GetTriangleHeight(long t, double x, double y, int* rgb) const
{
    // DBL_MAX is the "no height" answer, and rgb is left untouched with it. Whether (x, y) lies
    // inside the triangle is not tested: outside it, the plane is simply extended.
    if (t < 0 || t >= triangleCount || !triangles) return DBL_MAX;
    const KEP_TIN_POINT& tp = triangles[t];
    const unsigned char* c = colours;
    return PlaneHeight(points[tp.p[0]], points[tp.p[1]], points[tp.p[2]],
                       c ? c + 3 * (size_t)tp.p[0] : nullptr, c ? c + 3 * (size_t)tp.p[1] : nullptr,
                       c ? c + 3 * (size_t)tp.p[2] : nullptr, x, y, rgb);
}

double KEP_LIB_MANAGER_CLASS::GetTopHeight(double x, double y, int* rgb, long* triangle) const
{
    // One scratch list per thread: the look-up itself shares nothing mutable.
    SCRATCH_REF<LOOKUP_SCRATCH> scratch;
    std::vector<MESH_CELL_LIST>& lists = scratch->lists;
    GetCellTriangles(x, y, &lists);
    // The candidates' records and then their corners are asked for before any is used, so
    // that the memory fetches of a look-up overlap instead of following one another.
    for (const MESH_CELL_LIST& l : lists)
        for (long k = 0; k < l.count; ++k)
            if (l.data[k] >= 0 && l.data[k] < triangleCount) __builtin_prefetch(&triangles[l.data[k]]);
    // A second pass, because the corner addresses can only be computed by reading the triangle
    // records requested in the first one.
    for (const MESH_CELL_LIST& l : lists)
        for (long k = 0; k < l.count; ++k) {
            const long t = l.data[k];
            if (t < 0 || t >= triangleCount) continue;
            const KEP_TIN_POINT& tp = triangles[t];
            __builtin_prefetch(&points[tp.p[0]]);
            __builtin_prefetch(&points[tp.p[1]]);
            __builtin_prefetch(&points[tp.p[2]]);
        }
    double best = DBL_MAX;
    long bestTriangle = -1;
    for (const MESH_CELL_LIST& l : lists)
        for (long k = 0; k < l.count; ++k) {
            const long t = l.data[k];
            if (t < 0 || t >= triangleCount) continue;
            const KEP_TIN_POINT& tp = triangles[t];
            const DXYZ& a = points[tp.p[0]];
            const DXYZ& b = points[tp.p[1]];
            const DXYZ& c = points[tp.p[2]];
            if (KEP_PointInTriangleTol(a.x, a.y, b.x, b.y, c.x, c.y, x, y)) continue;
            const double h = PlaneHeight(a, b, c, nullptr, nullptr, nullptr, x, y, nullptr);
            // The first accepted triangle is taken whatever its height; later ones must be
            // strictly higher, so equal heights keep the earlier one. The built-in comparison does
            // not raise the invalid-operation flag on a quiet NaN, as a plain > may.
            if (bestTriangle < 0 || __builtin_isgreater(h, best)) {
                best = h;
                bestTriangle = t;
            }
        }
    if (triangle) *triangle = bestTriangle;
    if (bestTriangle < 0) return DBL_MAX;
    // Colour is worked out for the winner only, which spares the losing candidates that cost. When
    // nothing was hit, rgb keeps its old content and *triangle is -1.
    if (rgb) GetTriangleHeight(bestTriangle, x, y, rgb);
    return best;
}

long KEP_LIB_MANAGER_CLASS::GetTopTriangleAt(double x, double y) const
{
    long t = -1;
    GetTopHeight(x, y, nullptr, &t);
    return t;
}
