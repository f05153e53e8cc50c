// Buckets of section pieces by distance along the section line.
#include "survey3d/kep_section_index.h"

#include <cmath>

namespace {

inline bool SameRounded(const LINE_XYZ_END& p, const LINE_XYZ_END& q)
{
    return p.lRound == q.lRound && p.zRound == q.zRound;
}

}  // namespace

// For a length of 10 and 25 pieces there are 5 buckets of width 2.0008, and a distance of 5 gives
// 5.002 / 2.0008, so bucket 2. An index without buckets also answers 0, so a caller must check for
// that before using the number.
long SectionBucketOf(const SECTION_SEGMENT_INDEX* index, double d)
{
    const long k = (long)index->buckets.GetSize();
    if (k <= 0) return 0;
    const double q = (d - index->start) / index->width;
    // A distance outside the section (or NaN) is held at the nearest bucket.
    if (!(q >= 0.0)) return 0;
    // Compared as double before the conversion, so that a huge or infinite distance never reaches
    // the cast.
    if (q >= (double)k) return k - 1;
    return (long)q;
}

void BuildSectionIndex(SECTION_SEGMENT_INDEX* index, double length, const LINE_XYZ_LIST* segments,
                       SECTION_USED_FLAGS* used)
{
    const long n = (long)segments->GetSize();
    index->start = -0.002;
    index->end = length + 0.002;
    index->tolerance = 0.001;
    index->count = n;
    index->segments = segments;
    index->used = used;
    // About five pieces per bucket, held within 1 and 1000: 23 pieces give 4 buckets, 12,000 give
    // 1000.
    long k = n / 5;
    if (k < 1) k = 1;
    if (k > 1000) k = 1000;
    index->width = (index->end - index->start) / k;
    if (!(index->width > 0.0)) index->width = 0.004;  // a length below zero: one small bucket
    index->buckets.RemoveAll();
    index->buckets.SetSize(k);
    if (used->GetSize() < n) used->SetSize(n);

    for (long s = 0; s < n; ++s) {
        const LINE_XYZ& seg = segments->GetData()[s];
        // A piece goes into every bucket it crosses, so it can be found from either end. The swap
        // covers a piece whose ends come in falling order.
        long b1 = SectionBucketOf(index, seg.a.l), b2 = SectionBucketOf(index, seg.b.l);
        if (b2 < b1) std::swap(b1, b2);
        for (long b = b1; b <= b2; ++b) index->buckets[b].Add(s);
    }

    BYTE* flag = used->GetData();
    for (long s = 0; s < n; ++s) {
        const LINE_XYZ& seg = segments->GetData()[s];
        if (SameRounded(seg.a, seg.b)) flag[s] = 1;
    }

    for (long b = 0; b < k; ++b) {
        const SECTION_BUCKET& list = index->buckets[b];
        const long m = (long)list.GetSize();
        for (long i = 0; i < m; ++i) {
            const long p = list[i];
            // Flags already set are respected, so a piece marked beforehand or as degenerate takes
            // no part in the comparison.
            if (flag[p]) continue;
            const LINE_XYZ& P = segments->GetData()[p];
            const bool vertical = P.a.lRound == P.b.lRound;
            for (long j = i + 1; j < m && !flag[p]; ++j) {
                const long q = list[j];
                if (flag[q] || q == p) continue;
                const LINE_XYZ& Q = segments->GetData()[q];
                // Of two equal sloping pieces the first stays free. Their ends can be compared in
                // order because end A has the smaller distance.
                if (!vertical) {
                    if (SameRounded(Q.a, P.a) && SameRounded(Q.b, P.b)) flag[q] = 1;
                } else if (Q.a.lRound == P.a.lRound && Q.b.lRound == P.b.lRound) {
                    const bool same = Q.a.zRound == P.a.zRound && Q.b.zRound == P.b.zRound;
                    const bool cross = Q.a.zRound == P.b.zRound && Q.b.zRound == P.a.zRound;
                    // At one distance the order of the ends says nothing, so both directions are
                    // compared. Here both pieces are marked: heights 1 to 4 and 4 to 1 at the same
                    // distance leave neither free.
                    if (same || cross) flag[p] = flag[q] = 1;
                }
            }
        }
    }
}

// Compares squared distances in the plane of line distance and height; on a tie the first one
// found stays. There is no upper limit on the distance, so the caller must judge whether the end
// is near enough. On -1 *end is left as it was.
long FindNearestSegmentEnd(const SECTION_SEGMENT_INDEX* index, double d, double h, int* end)
{
    if (index->buckets.GetSize() == 0 || std::isnan(d) || std::isnan(h)) return -1;
    const long b1 = SectionBucketOf(index, d - index->tolerance);
    const long b2 = SectionBucketOf(index, d + index->tolerance);
    const LINE_XYZ* seg = index->segments->GetData();
    const BYTE* flag = index->used->GetData();
    long best = -1;
    int bestEnd = 0;
    double bestDistance = 0.0;
    for (long b = b1; b <= b2; ++b) {
        const SECTION_BUCKET& list = index->buckets[b];
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            const long s = list[i];
            if (flag[s]) continue;
            const LINE_XYZ_END* ends[2] = {&seg[s].a, &seg[s].b};
            for (int e = 0; e < 2; ++e) {
                const double dl = d - ends[e]->l, dz = h - ends[e]->z;
                const double q = dl * dl + dz * dz;
                if (best < 0 || q < bestDistance) {
                    best = s;
                    bestEnd = e;
                    bestDistance = q;
                }
            }
        }
    }
    if (best >= 0 && end) *end = bestEnd;
    return best;
}

// The buckets ascend in distance and a piece is entered from the bucket of its end A on, so the
// first bucket with a free piece holds the answer and the search can stop there.
long FindFirstFreeSegment(const SECTION_SEGMENT_INDEX* index)
{
    const LINE_XYZ* seg = index->segments->GetData();
    const BYTE* flag = index->used->GetData();
    for (INT_PTR b = 0; b < index->buckets.GetSize(); ++b) {
        const SECTION_BUCKET& list = index->buckets[b];
        long best = -1;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            const long s = list[i];
            if (flag[s]) continue;
            if (best < 0 || seg[s].a.l < seg[best].a.l) best = s;
        }
        if (best >= 0) return best;
    }
    return -1;
}

// Points (0,0,5), (1,0,5) and (0,1,5) give A = B = 0, C = 1, D = -5, so the height -(A x + B y +
// D) / C is 5. A vertical plane has C = 0, which must be tested before such a division.
void PlaneFromPoints(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                     double y2, double z2, double* A, double* B, double* C, double* D)
{
    *A = (y1 - y0) * (z2 - z0) - (y2 - y0) * (z1 - z0);
    *B = (x2 - x0) * (z1 - z0) - (z2 - z0) * (x1 - x0);
    *C = (y2 - y0) * (x1 - x0) - (x2 - x0) * (y1 - y0);
    *D = -(*A * x1 + *B * y1 + *C * z1);
}
