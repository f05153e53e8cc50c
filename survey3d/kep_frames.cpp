// Outside and exclusion frames from the open edges of the TIN.
#include "survey3d/kep_frames.h"

#include <windows.h>
#include <cstring>
#include <vector>
#include "survey3d/geo_2d.h"

namespace {

// Key of the coordinate map: a point's exact X, Y, Z. Minus zero is stored as zero so that
// equal values always hash alike.
struct FRAME_POINT_KEY {
    double x, y, z;
};

inline double Unsigned0(double v) { return v == 0.0 ? 0.0 : v; }

inline bool operator==(const FRAME_POINT_KEY& a, const FRAME_POINT_KEY& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Open edge not yet walked, and open edge taken into a loop (or not walkable).
const int32_t kOpen = -2;
const int32_t kTaken = -1;

// Serialises the workers' look-up-or-enter steps on the shared coordinate map.
class MAP_LOCK {
public:
    MAP_LOCK() { InitializeCriticalSection(&cs_); }
    ~MAP_LOCK() { DeleteCriticalSection(&cs_); }
    void Enter() { EnterCriticalSection(&cs_); }
    void Leave() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

}  // namespace

template <>
inline UINT HashKey<const FRAME_POINT_KEY&>(const FRAME_POINT_KEY& key)
{
    return GEO_HashDXYZ((int)sizeof key, reinterpret_cast<const unsigned char*>(&key));
}

int KEP_LIB_MANAGER_CLASS::BuildFrames()
{
    outsideFrames.RemoveAll();
    exclusionFrames.RemoveAll();
    const long n = triangleCount;
    if (n <= 0 || !triangles || !points) return 0;

    // 1. Corners at identical coordinates get one index: the first one entered.
    std::vector<int32_t> unified((size_t)n * 3);
    {
        CMap<FRAME_POINT_KEY, const FRAME_POINT_KEY&, long, long> map;
        map.InitHashTable((UINT)(n + 10));
        MAP_LOCK lock;
        const KEP_TIN_POINT* tri = triangles;
        const DXYZ* pts = points;
        const long pointTotal = pointCount;
#pragma omp parallel for schedule(static)
        for (long t = 0; t < n; ++t) {
            for (int k = 0; k < 3; ++k) {
                const long p = tri[t].p[k];
                if (p < 0 || p >= pointTotal) {
                    unified[(size_t)t * 3 + k] = p;
                    continue;
                }
                const FRAME_POINT_KEY key{Unsigned0(pts[p].x), Unsigned0(pts[p].y),
                                          Unsigned0(pts[p].z)};
                long found;
                lock.Enter();
                if (!map.Lookup(key, found)) {
                    map.SetAt(key, p);
                    found = p;
                }
                lock.Leave();
                unified[(size_t)t * 3 + k] = (int32_t)found;
            }
        }
    }

    // 2. Neighbours across each edge (edge k from corner k to corner k + 1).
    std::vector<int32_t> neighbour((size_t)n * 3, kOpen);
    {
        CMap<LONG2, const LONG2&, long, long> edges;
        edges.InitHashTable((UINT)(n + 10));
        for (long t = 0; t < n; ++t)
            for (int e = 0; e < 3; ++e) {
                const long p = unified[(size_t)t * 3 + e], q = unified[(size_t)t * 3 + (e + 1) % 3];
                if (p == q) {
                    // A zero-length edge (duplicate points) bounds nothing.
                    neighbour[(size_t)t * 3 + e] = kTaken;
                    continue;
                }
                const LONG2 key{p < q ? p : q, p < q ? q : p};
                long o;
                if (edges.Lookup(key, o)) {
                    neighbour[(size_t)t * 3 + e] = (int32_t)o;
                    for (int f = 0; f < 3; ++f) {
                        const long a = unified[(size_t)o * 3 + f],
                                   b = unified[(size_t)o * 3 + (f + 1) % 3];
                        if ((a == p && b == q) || (a == q && b == p)) {
                            neighbour[(size_t)o * 3 + f] = (int32_t)t;
                            break;
                        }
                    }
                } else {
                    edges.SetAt(key, t);
                }
            }
    }

    // 3. Walk the loops of open edges. Edges only ever go from open to taken, so the search
    // for the next starting edge resumes where the last one stopped.
    std::vector<std::vector<long>> loops;
    std::vector<MESH_CELL_LIST> lists;
    size_t cursor = 0;
    const size_t edgeTotal = (size_t)n * 3;
    for (;;) {
        while (cursor < edgeTotal && neighbour[cursor] != kOpen) ++cursor;
        if (cursor >= edgeTotal) break;
        long t = (long)(cursor / 3);
        int e = (int)(cursor % 3);
        const long s = unified[(size_t)t * 3 + e];
        long v = unified[(size_t)t * 3 + (e + 1) % 3];
        neighbour[cursor] = kTaken;
        std::vector<long> loop{s, v};
        bool closed = false;
        for (;;) {
            if (v < 0 || v >= pointCount) break;
            GetCellTriangles(points[v].x, points[v].y, &lists);
            long nextT = -1;
            int nextE = -1;
            long w = -1;
            for (const MESH_CELL_LIST& l : lists) {
                for (long i = 0; i < l.count && nextT < 0; ++i) {
                    const long u = l.data[i];
                    if (u < 0 || u >= n) continue;
                    for (int f = 0; f < 3; ++f) {
                        if (u == t && f == e) continue;
                        if (neighbour[(size_t)u * 3 + f] != kOpen) continue;
                        const long a = unified[(size_t)u * 3 + f],
                                   b = unified[(size_t)u * 3 + (f + 1) % 3];
                        if (a != v && b != v) continue;
                        nextT = u;
                        nextE = f;
                        w = a == v ? b : a;
                        break;
                    }
                }
                if (nextT >= 0) break;
            }
            if (nextT < 0) break;
            neighbour[(size_t)nextT * 3 + nextE] = kTaken;
            t = nextT;
            e = nextE;
            if (w == s) {
                closed = true;
                break;
            }
            loop.push_back(w);
            v = w;
        }
        if (closed) loops.push_back(std::move(loop));
    }

    // 4. A loop whose first point off another loop's boundary lies inside it is a hole.
    const size_t L = loops.size();
    std::vector<unsigned char> hole(L, 0);
    std::vector<double> X, Y;
    for (size_t k = 0; k < L; ++k) {
        if (hole[k]) continue;
        const std::vector<long>& K = loops[k];
        X.resize(K.size());
        Y.resize(K.size());
        for (size_t i = 0; i < K.size(); ++i) {
            X[i] = points[K[i]].x;
            Y[i] = points[K[i]].y;
        }
        for (size_t m = 0; m < L; ++m) {
            if (m == k || hole[m]) continue;
            for (long p : loops[m]) {
                const int r = GEO_PointInPolygon(X.data(), Y.data(), (int)X.size(), points[p].x,
                                                 points[p].y);
                if (r == 2) continue;
                if (r == 0) hole[m] = 1;
                break;
            }
        }
    }

    auto append = [](KEP_LONG_LISTS& frames, const std::vector<long>& loop) {
        const INT_PTR i = frames.GetSize();
        frames.SetSize(i + 1);
        KEP_LONG_LIST& f = frames[i];
        f.SetSize((INT_PTR)loop.size());
        if (!loop.empty()) std::memcpy(f.GetData(), loop.data(), loop.size() * sizeof(long));
    };
    for (size_t k = 0; k < L; ++k)
        if (!hole[k]) append(outsideFrames, loops[k]);
    for (size_t k = 0; k < L; ++k)
        if (hole[k]) append(exclusionFrames, loops[k]);
    return 0;
}

long KEP_LIB_MANAGER_CLASS::GetOutsideFrame(long frame, const long** index) const
{
    const KEP_LONG_LIST& f = outsideFrames[frame];
    *index = f.GetData();
    return (long)f.GetSize();
}

long KEP_LIB_MANAGER_CLASS::GetExclusionFrame(long frame, const long** index) const
{
    const KEP_LONG_LIST& f = exclusionFrames[frame];
    *index = f.GetData();
    return (long)f.GetSize();
}

long KEP_GetOutsideFrameXY(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                           CArray<double, double>* x, CArray<double, double>* y)
{
    const long* index;
    const long count = manager->GetOutsideFrame(frame, &index);
    KEP_CopyFrameXY(manager, count, index, x, y);
    return count;
}

long KEP_GetOutsideFrameXYZ(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                            CArray<double, double>* x, CArray<double, double>* y,
                            CArray<double, double>* z)
{
    const long* index;
    const long count = manager->GetOutsideFrame(frame, &index);
    KEP_CopyFrameXYZ(manager, count, index, x, y, z);
    return count;
}

long KEP_GetExclusionFrameXY(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                             CArray<double, double>* x, CArray<double, double>* y)
{
    const long* index;
    const long count = manager->GetExclusionFrame(frame, &index);
    KEP_CopyFrameXY(manager, count, index, x, y);
    return count;
}

long KEP_GetExclusionFrameXYZ(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                              CArray<double, double>* x, CArray<double, double>* y,
                              CArray<double, double>* z)
{
    const long* index;
    const long count = manager->GetExclusionFrame(frame, &index);
    KEP_CopyFrameXYZ(manager, count, index, x, y, z);
    return count;
}
