// Outside and exclusion frames from the open edges of the TIN.
#include "survey3d/kep_frames.h"

#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include "survey3d/geo_2d.h"

namespace {

// Open edge not yet walked, and open edge taken into a loop (or not walkable).
const int32_t kOpen = -2;
const int32_t kTaken = -1;

inline double Unsigned0(double v) { return v == 0.0 ? 0.0 : v; }

inline uint64_t Mix64(uint64_t v)
{
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ULL;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}

// Hash of a point's exact X, Y, Z; minus zero hashes as zero so that equal values hash alike.
inline uint64_t HashXYZ(const DXYZ& p)
{
    const double c[3] = {Unsigned0(p.x), Unsigned0(p.y), Unsigned0(p.z)};
    uint64_t b[3];
    std::memcpy(b, c, sizeof b);
    return Mix64(b[0] ^ Mix64(b[1] ^ Mix64(b[2])));
}

inline bool SameXYZ(const DXYZ& a, const DXYZ& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// One entry of a corner's list of edges: the edge's other corner and the half-edge (3 t + e).
struct EDGE_ENTRY {
    int32_t other;
    int32_t half;
};

inline bool operator<(const EDGE_ENTRY& a, const EDGE_ENTRY& b)
{
    return a.other != b.other ? a.other < b.other : a.half < b.half;
}

// Pairs the half-edges of one key, given in the order the triangles list them: the first one
// faces the last, every later one faces the first (three or more on one edge: the first and the
// last are neighbours, as a walk of the triangles in order pairs them).
template <class It>
void PairEdgeGroup(It first, It last, std::vector<int32_t>& neighbour)
{
    if (last - first < 2) return;
    const int32_t h0 = first->half;
    for (It i = first + 1; i != last; ++i) neighbour[(size_t)i->half] = h0 / 3;
    neighbour[(size_t)h0] = (last - 1)->half / 3;
}

}  // namespace

// 1. Corners at identical coordinates get one index: the corner met first in triangle order.
// Each point records its first use; a lock-free open-addressing table keeps, for every set of
// equal coordinates, the point used first (a compare-and-swap towards the earlier use), so the
// result does not depend on the number of threads or their timing.
static void UnifyCorners(const KEP_TIN_POINT* tri, long n, const DXYZ* pts, long pointTotal,
                         std::vector<int32_t>& unified)
{
    const int32_t kUnused = INT32_MAX;
    std::vector<int32_t> firstUse((size_t)pointTotal, kUnused);
    int32_t* use = firstUse.data();
#pragma omp parallel for schedule(static)
    for (long t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const long p = tri[t].p[k];
            if (p < 0 || p >= pointTotal) continue;
            const int32_t h = (int32_t)(t * 3 + k);
            int32_t cur = __atomic_load_n(&use[p], __ATOMIC_RELAXED);
            while (h < cur && !__atomic_compare_exchange_n(&use[p], &cur, h, true, __ATOMIC_RELAXED,
                                                           __ATOMIC_RELAXED)) {
            }
        }

    size_t size = 16;
    while (size < (size_t)pointTotal * 2) size <<= 1;
    const size_t mask = size - 1;
    std::vector<int32_t> table(size, -1);
    int32_t* slot = table.data();
#pragma omp parallel for schedule(static)
    for (long p = 0; p < pointTotal; ++p) {
        if (use[p] == kUnused) continue;
        size_t i = (size_t)HashXYZ(pts[p]) & mask;
        for (;;) {
            int32_t cur = __atomic_load_n(&slot[i], __ATOMIC_ACQUIRE);
            if (cur < 0) {
                if (__atomic_compare_exchange_n(&slot[i], &cur, (int32_t)p, false, __ATOMIC_ACQ_REL,
                                                __ATOMIC_ACQUIRE))
                    break;
                if (cur < 0) continue;
            }
            if (SameXYZ(pts[cur], pts[p])) {
                // Only points of these coordinates ever enter this slot.
                while (use[p] < use[cur] && !__atomic_compare_exchange_n(&slot[i], &cur, (int32_t)p, true,
                                                                         __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
                }
                break;
            }
            i = (i + 1) & mask;
        }
    }

#pragma omp parallel for schedule(static)
    for (long t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const long p = tri[t].p[k];
            int32_t found = (int32_t)p;
            if (p >= 0 && p < pointTotal) {
                // A point whose coordinates equal no other (NaN among them) keeps its own index.
                for (size_t i = (size_t)HashXYZ(pts[p]) & mask; slot[i] >= 0; i = (i + 1) & mask)
                    if (SameXYZ(pts[slot[i]], pts[p])) {
                        found = slot[i];
                        break;
                    }
            }
            unified[(size_t)t * 3 + k] = found;
        }
}

// 2. Neighbours across each edge (edge k from corner k to corner k + 1). Every edge is listed
// under its lower corner; each corner's short list is sorted, and the half-edges of one edge
// are paired in triangle order.
static void FindNeighbours(long n, long pointTotal, const std::vector<int32_t>& unified,
                           std::vector<int32_t>& neighbour)
{
    std::vector<int32_t> start((size_t)pointTotal + 1, 0);
    int32_t* count = start.data();
    // Edges with a corner outside the point list (damaged input) pair among themselves.
    std::vector<std::pair<std::pair<long, long>, int32_t>> stray;
#pragma omp parallel
    {
        std::vector<std::pair<std::pair<long, long>, int32_t>> mine;
#pragma omp for schedule(static) nowait
        for (long t = 0; t < n; ++t)
            for (int e = 0; e < 3; ++e) {
                const long p = unified[(size_t)t * 3 + e], q = unified[(size_t)t * 3 + (e + 1) % 3];
                if (p == q) {
                    // A zero-length edge (duplicate points) bounds nothing.
                    neighbour[(size_t)t * 3 + e] = kTaken;
                    continue;
                }
                const long a = p < q ? p : q, b = p < q ? q : p;
                if (a < 0 || b >= pointTotal)
                    mine.push_back({{a, b}, (int32_t)(t * 3 + e)});
                else
                    __atomic_fetch_add(&count[a + 1], 1, __ATOMIC_RELAXED);
            }
#pragma omp critical
        stray.insert(stray.end(), mine.begin(), mine.end());
    }
    for (long v = 0; v < pointTotal; ++v) start[(size_t)v + 1] += start[(size_t)v];
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    std::vector<EDGE_ENTRY> entries((size_t)start[(size_t)pointTotal]);
    int32_t* cursor = fill.data();
#pragma omp parallel for schedule(static)
    for (long t = 0; t < n; ++t)
        for (int e = 0; e < 3; ++e) {
            const long p = unified[(size_t)t * 3 + e], q = unified[(size_t)t * 3 + (e + 1) % 3];
            if (p == q) continue;
            const long a = p < q ? p : q, b = p < q ? q : p;
            if (a < 0 || b >= pointTotal) continue;
            const int32_t at = __atomic_fetch_add(&cursor[a], 1, __ATOMIC_RELAXED);
            entries[(size_t)at] = EDGE_ENTRY{(int32_t)b, (int32_t)(t * 3 + e)};
        }
#pragma omp parallel for schedule(dynamic, 4096)
    for (long v = 0; v < pointTotal; ++v) {
        EDGE_ENTRY* first = entries.data() + start[(size_t)v];
        EDGE_ENTRY* last = entries.data() + start[(size_t)v + 1];
        if (last - first < 2) continue;
        std::sort(first, last);
        for (EDGE_ENTRY* g = first; g != last;) {
            EDGE_ENTRY* h = g + 1;
            while (h != last && h->other == g->other) ++h;
            PairEdgeGroup(g, h, neighbour);
            g = h;
        }
    }
    std::sort(stray.begin(), stray.end());
    for (size_t g = 0; g < stray.size();) {
        size_t h = g + 1;
        while (h < stray.size() && stray[h].first == stray[g].first) ++h;
        std::vector<EDGE_ENTRY> group;
        for (size_t i = g; i < h; ++i) group.push_back(EDGE_ENTRY{0, stray[i].second});
        PairEdgeGroup(group.begin(), group.end(), neighbour);
        g = h;
    }
}

int KEP_LIB_MANAGER_CLASS::BuildFrames()
{
    outsideFrames.RemoveAll();
    exclusionFrames.RemoveAll();
    const long n = triangleCount;
    if (n <= 0 || !triangles || !points) return 0;

    std::vector<int32_t> unified((size_t)n * 3);
    UnifyCorners(triangles, n, points, pointCount, unified);
    std::vector<int32_t> neighbour((size_t)n * 3, kOpen);
    FindNeighbours(n, pointCount, unified, neighbour);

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
        // Each loop m is tested on its own; only its own mark is written.
        const long loopTotal = (long)L;
#pragma omp parallel for schedule(dynamic, 64) if (loopTotal > 256)
        for (long m = 0; m < loopTotal; ++m) {
            if (m == (long)k || hole[(size_t)m]) continue;
            for (long p : loops[(size_t)m]) {
                const int r = GEO_PointInPolygon(X.data(), Y.data(), (int)X.size(), points[p].x,
                                                 points[p].y);
                if (r == 2) continue;
                if (r == 0) hole[(size_t)m] = 1;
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
