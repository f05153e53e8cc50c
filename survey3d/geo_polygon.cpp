/*
 * Answers point and box questions against one closed polygon by looking just at the edges near the
 * queried height. Build copies the vertices and files the edge numbers under equal horizontal
 * bands, kept as one flat array with start offsets. Where then reads the band of its point, and
 * BoxRelation the bands its box covers. Build and both queries share BandOf, so an edge and a
 * query at the same height meet in the same band. Until Build has run with some vertices, points
 * and boxes count as outside.
 */
#include "survey3d/geo_polygon.h"

#include <float.h>
#include <algorithm>

#include "survey3d/geo_2d.h"

void GEO_PREPARED_POLYGON::Build(const double* X, const double* Y, int n)
{
    x_.assign(X, X + (n > 0 ? n : 0));
    y_.assign(Y, Y + (n > 0 ? n : 0));
    minX = minY = DBL_MAX;
    maxX = maxY = -DBL_MAX;
    for (int k = 0; k < n; ++k) {
        minX = std::min(minX, X[k]), maxX = std::max(maxX, X[k]);
        minY = std::min(minY, Y[k]), maxY = std::max(maxY, Y[k]);
    }
    bands_ = n <= 0 ? 0 : std::max(1, std::min(n, 1 << 16));
    bandStart_.assign(bands_ + 1, 0);
    bandEdges_.clear();
    if (n <= 0)
        return;
    // A polygon without height gets bands of height 1, so BandOf does not divide by zero.
    double span = maxY - minY;
    bandHeight_ = span > 0 ? span / bands_ : 1.0;
    const double tol = GEO_TOLERANCE;
    // Edge k runs to the next vertex, the last one back to vertex 0. Its height range is widened
    // by the tolerance, so a point just across a band border still finds the edge.
    auto range = [&](int k, int* b0, int* b1) {
        int k1 = k + 1 == n ? 0 : k + 1;
        double lo = std::min(Y[k], Y[k1]) - tol, hi = std::max(Y[k], Y[k1]) + tol;
        *b0 = BandOf(lo);
        *b1 = BandOf(hi);
    };
    for (int k = 0; k < n; ++k) {
        int b0, b1;
        range(k, &b0, &b1);
        for (int b = b0; b <= b1; ++b)
            ++bandStart_[b + 1];
    }
    // The counts sit one place further on, so the running sum turns them into starts: counts 2, 0,
    // 3 become 0, 2, 2, 5.
    for (int b = 0; b < bands_; ++b)
        bandStart_[b + 1] += bandStart_[b];
    bandEdges_.resize(bandStart_[bands_]);
    std::vector<int> fill(bandStart_.begin(), bandStart_.end() - 1);
    for (int k = 0; k < n; ++k) {
        int b0, b1;
        range(k, &b0, &b1);
        for (int b = b0; b <= b1; ++b)
            bandEdges_[fill[b]++] = k;
    }
}

int GEO_PREPARED_POLYGON::BandOf(double y) const
{
    double f = (y - minY) / bandHeight_;
    if (!(f > 0)) return 0;
    if (f >= bands_) return bands_ - 1;
    return (int)f;
}

int GEO_PREPARED_POLYGON::Where(double x, double y) const
{
    const int n = (int)x_.size();
    const double tol = GEO_TOLERANCE;
    if (n == 0 || x < minX - tol || x > maxX + tol || y < minY - tol || y > maxY + tol)
        return 1;
    const int b = BandOf(y);
    const double* X = x_.data();
    const double* Y = y_.data();
    bool inside = false;
    for (int q = bandStart_[b]; q < bandStart_[b + 1]; ++q) {
        const int k = bandEdges_[q];
        const int k1 = k + 1 == n ? 0 : k + 1;
        const double x1 = X[k], y1 = Y[k], x2 = X[k1], y2 = Y[k1];
        // On the edge: within the tolerance of the segment.
        const double ex = x2 - x1, ey = y2 - y1;
        const double len2 = ex * ex + ey * ey;
        const double qx = x - x1, qy = y - y1;
        if (len2 > 0) {
            double t = (qx * ex + qy * ey) / len2;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double dx = qx - t * ex, dy = qy - t * ey;
            if (dx * dx + dy * dy <= tol * tol)
                return 2;
        } else if (qx * qx + qy * qy <= tol * tol) {
            return 2;
        }
        // The half-open test counts a vertex at height y for one of two rising edges, not both. It
        // also skips horizontal edges, so ey is not zero in the division.
        if ((y1 > y) != (y2 > y)) {
            const double xc = x1 + (y - y1) * ex / ey;
            if (x < xc)
                inside = !inside;
        }
    }
    return inside ? 0 : 1;
}

int GEO_PREPARED_POLYGON::BoxRelation(double bx0, double by0, double bx1, double by1) const
{
    const int n = (int)x_.size();
    const double tol = GEO_TOLERANCE;
    if (n == 0 || bx0 > maxX + tol || bx1 < minX - tol || by0 > maxY + tol || by1 < minY - tol)
        return 0;
    const double* X = x_.data();
    const double* Y = y_.data();
    int b0 = BandOf(by0 - tol), b1 = BandOf(by1 + tol);
    for (int b = b0; b <= b1; ++b)
        for (int q = bandStart_[b]; q < bandStart_[b + 1]; ++q) {
            const int k = bandEdges_[q];
            const int k1 = k + 1 == n ? 0 : k + 1;
            double x1 = X[k], y1 = Y[k], x2 = X[k1], y2 = Y[k1];
            // Liang-Barsky against the box widened by the tolerance.
            double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
            const double p[4] = {-dx, dx, -dy, dy};
            const double r[4] = {x1 - (bx0 - tol), (bx1 + tol) - x1, y1 - (by0 - tol), (by1 + tol) - y1};
            bool meets = true;
            for (int i = 0; i < 4 && meets; ++i) {
                if (p[i] == 0) {
                    if (r[i] < 0) meets = false;
                } else {
                    // A negative p means the edge enters through this side and raises t0; a
                    // positive p means it leaves and lowers t1.
                    double t = r[i] / p[i];
                    if (p[i] < 0) {
                        if (t > t1) meets = false;
                        else if (t > t0) t0 = t;
                    } else {
                        if (t < t0) meets = false;
                        else if (t < t1) t1 = t;
                    }
                }
            }
            if (meets)
                return 2;
        }
    // No edge meets the widened box, so it lies on one side entirely and its centre decides for
    // the whole.
    return Where(0.5 * (bx0 + bx1), 0.5 * (by0 + by1)) == 0 ? 1 : 0;
}
