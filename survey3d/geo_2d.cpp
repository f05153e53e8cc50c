// Plane geometry primitives with the one global tolerance.
#include "survey3d/geo_2d.h"
#include "survey3d/geo_grid.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

double GEO_TOLERANCE = 7.071068e-11;
double GEO_TOLERANCE2 = 7.071068e-11 * 7.071068e-11;
short GEO_TOLERANCE_DECIMALS = 10;

namespace {


inline bool Nan(double a) { return std::isnan(a); }
inline bool Nan(double a, double b) { return std::isnan(a) || std::isnan(b); }
inline bool Nan(double a, double b, double c) { return Nan(a, b) || std::isnan(c); }
inline bool Nan(double a, double b, double c, double d) { return Nan(a, b) || Nan(c, d); }

inline bool Coincide(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) < GEO_TOLERANCE && std::fabs(y1 - y2) < GEO_TOLERANCE;
}

bool AnyNan(const double* X, const double* Y, int n)
{
    for (int k = 0; k < n; ++k)
        if (Nan(X[k], Y[k])) return true;
    return false;
}

}  // namespace

short GEO_SetTolerancePrecision(short n)
{
    short previous = GEO_TOLERANCE_DECIMALS;
    if (n == previous) return previous;
    GEO_TOLERANCE = 0.7071068 * SYS_Pow10(-n);
    GEO_TOLERANCE2 = GEO_TOLERANCE * GEO_TOLERANCE;
    GEO_TOLERANCE_DECIMALS = n;
    return previous;
}

// ---- points and lines ------------------------------------------------------------------

double GEO_PolarPoint(double x, double y, double angle, double distance, double* xo, double* yo)
{
    *xo = x + distance * std::cos(angle);
    *yo = y + distance * std::sin(angle);
    return *yo;
}

double GEO_Azimuth(double x1, double y1, double x2, double y2)
{
    if (Nan(x1, y1, x2, y2) || Coincide(x1, y1, x2, y2)) return 0.0;
    double a = std::atan2(y2 - y1, x2 - x1);
    if (a < 0.0) a += 2.0 * M_PI;
    return a;
}

int GEO_ProjectPointOnLine(double x1, double y1, double x2, double y2, double px, double py,
                           double* fx, double* fy)
{
    if (Nan(x1, y1, x2, y2) || Nan(px, py)) return -1;
    double dx = x2 - x1, dy = y2 - y1;
    double L = std::sqrt(dx * dx + dy * dy);
    if (L < GEO_TOLERANCE) return -1;
    double t = ((px - x1) * dx + (py - y1) * dy) / L;
    *fx = x1 + t * dx / L;
    *fy = y1 + t * dy / L;
    if (t < -GEO_TOLERANCE) return 2;
    if (t > L + GEO_TOLERANCE) return 3;
    return 1;
}

int GEO_PointLineOffset(double x1, double y1, double x2, double y2, double px, double py,
                        double* fx, double* fy, double* length, double* along, double* offset)
{
    if (Nan(x1, y1, x2, y2) || Nan(px, py)) return -1;
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) < GEO_TOLERANCE && std::fabs(dy) < GEO_TOLERANCE) return -1;
    double L = std::sqrt(dx * dx + dy * dy);
    double ux = dx / L, uy = dy / L;
    double t = ux * (px - x1) + uy * (py - y1);
    double off = ux * (py - y1) - uy * (px - x1);
    if (fx) *fx = x1 + t * ux;
    if (fy) *fy = y1 + t * uy;
    if (length) *length = L;
    if (along) *along = t;
    if (offset) *offset = off;
    if (t < -GEO_TOLERANCE) return 2;
    if (t > L + GEO_TOLERANCE) return 3;
    return 1;
}

int GEO_PointOnSegment(double x1, double y1, double x2, double y2, double px, double py)
{
    if (Nan(x1, y1, x2, y2) || Nan(px, py)) return 0;
    if (Coincide(x1, y1, x2, y2)) return 0;
    if (Coincide(px, py, x1, y1)) return 1;
    if (Coincide(px, py, x2, y2)) return 2;
    double dx = x2 - x1, dy = y2 - y1;
    double L = std::sqrt(dx * dx + dy * dy);
    double ux = dx / L, uy = dy / L;
    double dist = std::fabs(ux * (py - y1) - uy * (px - x1));
    double t = ux * (px - x1) + uy * (py - y1);
    if (dist < GEO_TOLERANCE && t >= 0.0 && t <= L) return 3;
    return 0;
}

int GEO_IntersectLinesByAngle(double x1, double y1, double a1, double x2, double y2, double a2,
                              double* x, double* y)
{
    if (Nan(x1, y1, a1) || Nan(x2, y2, a2)) return 0;
    double det = std::sin(a2 - a1);
    if (std::fabs(det) < GEO_TOLERANCE) return 0;
    // sin a * x - cos a * y = c for each line, solved by Cramer's rule.
    double s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2);
    double k1 = s1 * x1 - c1 * y1, k2 = s2 * x2 - c2 * y2;
    // | s1 -c1 | determinant = -s1*c2 + c1*s2 = sin(a2 - a1)
    *x = (k1 * (-c2) - (-c1) * k2) / det;
    *y = (s1 * k2 - s2 * k1) / det;
    return 1;
}

// ---- segments --------------------------------------------------------------------------

int GEO_BoxesOverlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4)
{
    if (Nan(x1, y1, x2, y2) || Nan(x3, y3, x4, y4)) return 0;
    const double t = GEO_TOLERANCE;
    if (std::fmin(x1, x2) <= std::fmax(x3, x4) + t && std::fmax(x1, x2) >= std::fmin(x3, x4) - t &&
        std::fmin(y1, y2) <= std::fmax(y3, y4) + t && std::fmax(y1, y2) >= std::fmin(y3, y4) - t)
        return 1;
    return 0;
}

int GEO_LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double* x, double* y)
{
    if (Nan(x1, y1, x2, y2) || Nan(x3, y3, x4, y4)) return 0;
    if (Coincide(x1, y1, x2, y2) || Coincide(x3, y3, x4, y4)) return 0;
    if (Coincide(x1, y1, x3, y3) || Coincide(x1, y1, x4, y4)) {
        *x = x1;
        *y = y1;
        return 1;
    }
    if (Coincide(x2, y2, x3, y3) || Coincide(x2, y2, x4, y4)) {
        *x = x2;
        *y = y2;
        return 1;
    }
    double L1 = std::hypot(x2 - x1, y2 - y1), L2 = std::hypot(x4 - x3, y4 - y3);
    double d1x = (x2 - x1) / L1, d1y = (y2 - y1) / L1;
    double d2x = (x4 - x3) / L2, d2y = (y4 - y3) / L2;
    double w = d1x * d2y - d1y * d2x;
    if (std::fabs(w) < GEO_TOLERANCE) return 0;
    double s = (d2y * (x3 - x1) - d2x * (y3 - y1)) / w;
    double px = x1 + s * d1x, py = y1 + s * d1y;
    double u = (px - x3) * d2x + (py - y3) * d2y;
    *x = px;
    *y = py;
    const double t = GEO_TOLERANCE;
    bool onFirst = s >= -t && s <= L1 + t;
    bool onSecond = u >= -t && u <= L2 + t;
    if (onFirst && onSecond) return 1;
    if (onFirst) return 3;
    if (onSecond) return 2;
    return 4;
}

int GEO_IntersectSegments(const double* s1, const double* s2, double* x, double* y)
{
    if (!GEO_BoxesOverlap(s1[0], s1[1], s1[2], s1[3], s2[0], s2[1], s2[2], s2[3])) return 0;
    double px, py;
    if (GEO_LineIntersection(s1[0], s1[1], s1[2], s1[3], s2[0], s2[1], s2[2], s2[3], &px, &py) != 1)
        return 0;
    *x = px;
    *y = py;
    return 1;
}

int GEO_SegmentsOverlap(const double* s1, const double* s2)
{
    if (Nan(s1[0], s1[1], s1[2], s1[3]) || Nan(s2[0], s2[1], s2[2], s2[3])) return 0;
    if (Coincide(s1[0], s1[1], s1[2], s1[3])) return 0;
    double dx = s1[2] - s1[0], dy = s1[3] - s1[1];
    double L = std::sqrt(dx * dx + dy * dy);
    double ux = dx / L, uy = dy / L;
    const double t = GEO_TOLERANCE;
    bool onLine[2], onSeg[2];
    for (int e = 0; e < 2; ++e) {
        double px = s2[2 * e] - s1[0], py = s2[2 * e + 1] - s1[1];
        double dist = std::fabs(ux * py - uy * px);
        double along = ux * px + uy * py;
        onLine[e] = dist < t;
        onSeg[e] = onLine[e] && along >= -t && along <= L + t;
    }
    return (onLine[0] && onLine[1] && (onSeg[0] || onSeg[1])) ? 1 : 0;
}

int GEO_ClipSegmentToBox(double* x1, double* y1, double* x2, double* y2, double xmin, double ymin,
                         double xmax, double ymax)
{
    double ax = *x1, ay = *y1, bx = *x2, by = *y2;
    if (Nan(ax, ay, bx, by) || Nan(xmin, ymin, xmax, ymax)) return 0;
    if ((ax < xmin && bx < xmin) || (ax > xmax && bx > xmax) || (ay < ymin && by < ymin) ||
        (ay > ymax && by > ymax))
        return 0;
    auto inside = [&](double x, double y) { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; };
    if (inside(ax, ay) && inside(bx, by)) return 1;
    // All four corners on one side of the line: the line misses the box.
    double dx = bx - ax, dy = by - ay;
    const double cx[4] = {xmin, xmax, xmax, xmin}, cy[4] = {ymin, ymin, ymax, ymax};
    int positive = 0;
    for (int k = 0; k < 4; ++k)
        if (dx * (cy[k] - ay) - dy * (cx[k] - ax) >= 0.0) ++positive;
    if (positive == 0 || positive == 4) return 0;
    bool moved1 = false, moved2 = false;
    // Edges x = xmin, y = ymax, x = xmax, y = ymin in this order. An end beyond an edge has the
    // other end on the inner side (both beyond was refused above), so no denominator is zero.
    if (ax < xmin) { ay += (xmin - ax) * (by - ay) / (bx - ax); ax = xmin; moved1 = true; }
    else if (bx < xmin) { by += (xmin - bx) * (ay - by) / (ax - bx); bx = xmin; moved2 = true; }
    if (ay > ymax) { ax += (ymax - ay) * (bx - ax) / (by - ay); ay = ymax; moved1 = true; }
    else if (by > ymax) { bx += (ymax - by) * (ax - bx) / (ay - by); by = ymax; moved2 = true; }
    if (ax > xmax) { ay += (xmax - ax) * (by - ay) / (bx - ax); ax = xmax; moved1 = true; }
    else if (bx > xmax) { by += (xmax - bx) * (ay - by) / (ax - bx); bx = xmax; moved2 = true; }
    if (ay < ymin) { ax += (ymin - ay) * (bx - ax) / (by - ay); ay = ymin; moved1 = true; }
    else if (by < ymin) { bx += (ymin - by) * (ax - bx) / (ay - by); by = ymin; moved2 = true; }
    *x1 = ax; *y1 = ay; *x2 = bx; *y2 = by;
    if (moved1 && moved2) return 4;
    if (moved1) return 2;
    if (moved2) return 3;
    return 1;
}

int GEO_PrepareSegment(GEO_SEGMENT* seg, double x1, double y1, double x2, double y2)
{
    seg->tolerance = GEO_TOLERANCE;
    if (Nan(x1, y1, x2, y2) || Coincide(x1, y1, x2, y2)) return 1;
    const double t = GEO_TOLERANCE;
    double dx = x2 - x1, dy = y2 - y1;
    double L = std::sqrt(dx * dx + dy * dy);
    seg->x1 = x1; seg->y1 = y1; seg->x2 = x2; seg->y2 = y2;
    seg->uy = dy / L;
    seg->ux = dx / L;
    seg->length = L;
    seg->minX = std::fmin(x1, x2) - t;
    seg->minY = std::fmin(y1, y2) - t;
    seg->maxX = std::fmax(x1, x2) + t;
    seg->maxY = std::fmax(y1, y2) + t;
    seg->lengthTol = L + t;
    return 0;
}

int GEO_CrossPreparedSegment(const GEO_SEGMENT* seg, double x3, double y3, double x4, double y4,
                             double* x, double* y)
{
    if (Nan(x3, y3, x4, y4)) return 0;
    const double t = seg->tolerance;
    const double ux = seg->ux, uy = seg->uy, L = seg->length;
    double m = ux * (y3 - seg->y1) - uy * (x3 - seg->x1);
    double n = ux * (y4 - seg->y1) - uy * (x4 - seg->x1);
    if ((m < -t && n < -t) || (m > t && n > t)) return 0;
    double h = ux * (x3 - seg->x1) + uy * (y3 - seg->y1);
    double r = ux * (x4 - seg->x1) + uy * (y4 - seg->y1);
    if ((h < -t && r < -t) || (h > L + t && r > L + t)) return 0;
    double s;
    if (std::fabs(n - m) >= t) {
        s = h - (r - h) / (n - m) * m;
        if (s < -t || s > L + t) return 0;
    } else {
        if (std::fabs(m) >= t) return 0;  // parallel, apart
        // Collinear: the answer is one of the four ends.
        double lo = std::fmin(h, r), hi = std::fmax(h, r);
        double px, py;
        if (-t < h && h < L + t) { px = x3; py = y3; }
        else if (-t < r && r < L + t) { px = x4; py = y4; }
        else if (lo - t < 0.0 && 0.0 < hi + t) { px = seg->x1; py = seg->y1; }
        else if (lo - t < L && L < hi + t) { px = seg->x2; py = seg->y2; }
        else return 0;
        if (x) *x = px;
        if (y) *y = py;
        return 1;
    }
    if (x) *x = seg->x1 + s * ux;
    if (y) *y = seg->y1 + s * uy;
    return 1;
}

// ---- circles ---------------------------------------------------------------------------

int GEO_IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2,
                         double* xa, double* ya, double* xb, double* yb)
{
    if (Nan(x1, y1, r1) || Nan(x2, y2, r2)) return -1;
    if (r2 < GEO_TOLERANCE) return -1;
    if (Coincide(x1, y1, x2, y2)) return 0;
    double dx = x2 - x1, dy = y2 - y1;
    double D2 = dx * dx + dy * dy;
    double q = r2 * r2 - r1 * r1;
    double disc = 2.0 * (r2 * r2 + r1 * r1) * D2 - D2 * D2 - q * q;
    if (std::fabs(disc) < GEO_TOLERANCE) {
        double th = std::atan2(dy, dx);
        *xa = x1 + r1 * std::cos(th);
        *ya = y1 + r1 * std::sin(th);
        return 1;
    }
    if (disc < 0.0) return 0;
    double s = 0.5 - 0.5 * q / D2;
    double h = std::sqrt(disc) * 0.5 / D2;
    *xa = x1 + s * dx - h * dy;
    *ya = y1 + s * dy + h * dx;
    *xb = x1 + s * dx + h * dy;
    *yb = y1 + s * dy - h * dx;
    return 2;
}

int GEO_IntersectRayCircle(double cx, double cy, double r, double x0, double y0, double dx,
                           double dy, double* xa, double* ya, double* xb, double* yb)
{
    if (Nan(cx, cy, r) || Nan(x0, y0, dx, dy)) return -1;
    if (r < GEO_TOLERANCE || (dx == 0.0 && dy == 0.0)) return -1;
    double q = dx * dx + dy * dy;
    double ex = x0 - cx, ey = y0 - cy;
    double c = ex * dy - ey * dx;
    double disc = r * r * q - c * c;
    if (disc < -GEO_TOLERANCE) return 0;
    double p = -(ex * dx + ey * dy);
    if (disc >= GEO_TOLERANCE) {
        double root = std::sqrt(disc);
        double s1 = (p - root) / q, s2 = (p + root) / q;
        *xa = x0 + s1 * dx;
        *ya = y0 + s1 * dy;
        *xb = x0 + s2 * dx;
        *yb = y0 + s2 * dy;
        return 2;
    }
    double s = p / q;
    *xa = x0 + s * dx;
    *ya = y0 + s * dy;
    return 1;
}

int GEO_IntersectLineCircle(double cx, double cy, double r, double x1, double y1, double x2,
                            double y2, double* xa, double* ya, double* xb, double* yb)
{
    if (Nan(x1, y1, x2, y2) || Coincide(x1, y1, x2, y2)) return -1;
    double L = std::hypot(x2 - x1, y2 - y1);
    return GEO_IntersectRayCircle(cx, cy, r, x1, y1, (x2 - x1) / L, (y2 - y1) / L, xa, ya, xb, yb);
}

// ---- polygons --------------------------------------------------------------------------

double GEO_PolygonArea(const double* X, const double* Y, int n)
{
    if (n < 3 || AnyNan(X, Y, n)) return 0.0;
    double s = 0.0;
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1 == n) ? 0 : k + 1;
        s += X[k] * Y[k1] - X[k1] * Y[k];
    }
    return 0.5 * s;
}

int GEO_PolygonCentroid(const double* X, const double* Y, int n, double* x, double* y)
{
    if (n <= 0) {
        *x = 0.0;
        *y = 0.0;
        return 0;
    }
    if (n == 1) {
        *x = X[0];
        *y = Y[0];
        return 0;
    }
    if (n == 2) {
        *x = 0.5 * (X[0] + X[1]);
        *y = 0.5 * (Y[0] + Y[1]);
        return 0;
    }
    if (AnyNan(X, Y, n)) return 0;
    double ax = X[n - 1], ay = Y[n - 1];
    double W = 0.0, Sx = 0.0, Sy = 0.0;
    for (int k = 0; k <= n - 2; ++k) {
        double w = (ax - X[k + 1]) * (Y[k] - ay) + (Y[k + 1] - ay) * (X[k] - ax);
        W += w;
        Sx += w * (X[k] + X[k + 1]);
        Sy += w * (Y[k] + Y[k + 1]);
    }
    if (!(std::fabs(W) > GEO_TOLERANCE)) return 0;
    *x = (Sx / W + ax) / 3.0;
    *y = (Sy / W + ay) / 3.0;
    return 1;
}

void GEO_BoundingBox(const double* X, const double* Y, int n, double* xmin, double* ymin,
                     double* xmax, double* ymax)
{
    double a = 1.7976931348623157e308, b = 1.7976931348623157e308;
    double c = -1.7976931348623157e308, d = -1.7976931348623157e308;
    for (int k = 0; k < n; ++k) {
        if (Nan(X[k], Y[k])) continue;  // a NaN vertex has no place in the box
        if (X[k] < a) a = X[k];
        if (X[k] > c) c = X[k];
        if (Y[k] < b) b = Y[k];
        if (Y[k] > d) d = Y[k];
    }
    *xmin = a;
    *ymin = b;
    *xmax = c;
    *ymax = d;
}

int GEO_PointInPolygon(const double* X, const double* Y, int n, double x, double y)
{
    if (n <= 0 || Nan(x, y)) return 1;
    const double t = GEO_TOLERANCE;
    // Start at the highest-index vertex off the vertical line through the point.
    int s = -1;
    for (int k = n - 1; k >= 0; --k) {
        double u = X[k] - x;
        if (Nan(u, Y[k])) return 1;
        if (std::fabs(u) >= t) {
            s = k;
            break;
        }
    }
    if (s < 0) return 2;
    double up = X[s] - x, vp = Y[s] - y;
    int f = up < 0.0 ? -1 : 1;  // side of the previous vertex, 0 on the line
    int m = f;                  // side from which the boundary last reached the line
    double h = 0.0, l = 0.0;    // first and latest v of the current run
    bool runSeen = false;
    int count = 0;
    for (int step = 1; step <= n; ++step) {
        int k = (s + step) % n;
        double uc = X[k] - x, vc = Y[k] - y;
        if (Nan(uc, vc)) return 1;
        bool runAbove = runSeen && h > 0.0 && l > 0.0;
        auto onEdge = [&] { return GEO_PointOnSegment(up, vp, uc, vc, 0.0, 0.0) != 0; };
        auto passesAbove = [&] { return vc + (vp - vc) / (up - uc) * (-uc) > 0.0; };
        if (uc < -t) {
            if (f == 1) {
                if (onEdge()) return 2;
                if (passesAbove()) ++count;
            } else if (f == 0) {
                if (onEdge()) return 2;
                if (runAbove && m == 1) ++count;
            }
            m = -1;
            f = -1;
        } else if (uc <= t) {
            if (std::fabs(vc) < t) return 2;
            if (f != 0) {
                if (onEdge()) return 2;
                h = vc;
                runSeen = true;
            } else if ((h > 0.0 && vc < 0.0) || (h < 0.0 && vc > 0.0)) {
                return 2;
            }
            l = vc;
            f = 0;
        } else {
            if (f == -1) {
                if (onEdge()) return 2;
                if (passesAbove()) ++count;
            } else if (f == 0) {
                if (onEdge()) return 2;
                if (runAbove && m == -1) ++count;
            }
            m = 1;
            f = 1;
        }
        up = uc;
        vp = vc;
    }
    return (count & 1) ? 0 : 1;
}

int GEO_PreparedPolygonTest(const GEO_POLYGON* poly, double x, double y)
{
    if (Nan(x, y)) return 1;
    if (x > poly->maxX || y < poly->minY || y > poly->maxY) return 1;
    return GEO_PointInPolygon(poly->x, poly->y, poly->count, x, y);
}

int GEO_PolygonVersusBox(const GEO_BOX* box, int n, const double* X, const double* Y)
{
    if (n <= 0 || Nan(box->minX, box->minY, box->maxX, box->maxY) || AnyNan(X, Y, n)) return 0;
    auto inside = [&](int k) {
        return X[k] >= box->minX && X[k] <= box->maxX && Y[k] >= box->minY && Y[k] <= box->maxY;
    };
    bool first = inside(0);
    for (int k = 1; k < n; ++k)
        if (inside(k) != first) return 1;
    if (first) return 2;
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1 == n) ? 0 : k + 1;
        double x1 = X[k], y1 = Y[k], x2 = X[k1], y2 = Y[k1];
        if (GEO_ClipSegmentToBox(&x1, &y1, &x2, &y2, box->minX, box->minY, box->maxX, box->maxY))
            return 1;
    }
    double cx = 0.5 * (box->minX + box->maxX), cy = 0.5 * (box->minY + box->maxY);
    return GEO_PointInPolygon(X, Y, n, cx, cy) == 0 ? 1 : 0;
}

// ---- self-crossings --------------------------------------------------------------------

namespace {

struct Edges {
    const double* X;
    const double* Y;
    bool Co(int a, int b) const { return Coincide(X[a], Y[a], X[b], Y[b]); }
    void Seg(int a, int b, double* s) const { s[0] = X[a]; s[1] = Y[a]; s[2] = X[b]; s[3] = Y[b]; }
    bool AtEnd(double px, double py, int a, int b, int c, int d) const
    {
        return Coincide(px, py, X[a], Y[a]) || Coincide(px, py, X[b], Y[b]) ||
               Coincide(px, py, X[c], Y[c]) || Coincide(px, py, X[d], Y[d]);
    }
    bool Boxes(int a, int b, int c, int d) const
    {
        return GEO_BoxesOverlap(X[a], Y[a], X[b], Y[b], X[c], Y[c], X[d], Y[d]) != 0;
    }
    int Meet(int a, int b, int c, int d, double* px, double* py) const
    {
        return GEO_LineIntersection(X[a], Y[a], X[b], Y[b], X[c], Y[c], X[d], Y[d], px, py);
    }
    bool Overlap(int a, int b, int c, int d) const
    {
        double s1[4], s2[4];
        Seg(a, b, s1);
        Seg(c, d, s2);
        return GEO_SegmentsOverlap(s1, s2) != 0;
    }
};

}  // namespace

int GEO_FindSelfCrossingsPairwise(const double* X, const double* Y, int n, int* oi, int* oj)
{
    if (n <= 2 || AnyNan(X, Y, n)) return 0;
    Edges E{X, Y};
    if (n == 3) {
        int a, b, c;
        if (!E.Co(0, 1)) { a = 0; b = 1; c = 2; }
        else if (!E.Co(1, 2)) { a = 1; b = 2; c = 0; }
        else return 0;
        double dx = X[b] - X[a], dy = Y[b] - Y[a];
        double L = std::sqrt(dx * dx + dy * dy);
        double dist = std::fabs(dx * (Y[c] - Y[a]) - dy * (X[c] - X[a])) / L;
        if (dist < GEO_TOLERANCE) {
            *oi = a;
            *oj = a + 1;
            return 1;
        }
        return 0;
    }
    const int last = n - 1;
    int e = -1;
    for (int k = n - 2; k >= 0; --k)
        if (!E.Co(k, last)) {
            e = k;
            break;
        }
    if (e < 2) return 0;
    double px, py;
    const bool closed = E.Co(0, e + 1);
    if (!E.Co(0, last)) {
        // Open polygon: its closing edge (last, 0) against the edges that do not touch P0.
        int d = 1;
        while (d < n && E.Co(d, 0)) ++d;
        for (int k = d; k <= e - 1; ++k) {
            if (!E.Boxes(last, 0, k, k + 1)) continue;
            int code = E.Meet(last, 0, k, k + 1, &px, &py);
            if (code == 1) {
                if (E.AtEnd(px, py, last, 0, k, k + 1)) continue;
                *oi = last;
                *oj = k;
                return 1;
            }
            if (E.Overlap(last, 0, k, k + 1)) {
                *oi = last;
                *oj = k;
                return 1;
            }
        }
    }
    for (int i = 0; i <= e - 2; ++i) {
        if (E.Co(i, i + 1)) continue;
        int k = i + 2;
        while (k <= e && E.Co(k, i + 1)) ++k;
        // Edge i touches the closing edge through P0 when it starts at P0.
        const bool adjacentAtStart = closed && E.Co(i, 0);
        for (; k <= e; ++k) {
            if (!E.Boxes(i, i + 1, k, k + 1)) continue;
            int code = E.Meet(i, i + 1, k, k + 1, &px, &py);
            bool crossing;
            if (code == 1) {
                if (E.AtEnd(px, py, i, i + 1, k, k + 1)) crossing = false;
                else if (k == e && adjacentAtStart) crossing = E.Overlap(i, i + 1, k, k + 1);
                else crossing = true;
            } else {
                crossing = E.Overlap(i, i + 1, k, k + 1);
            }
            if (crossing) {
                *oi = i;
                *oj = k;
                return 1;
            }
        }
    }
    return 0;
}

int GEO_FindSelfCrossingsGrid(const double* X, const double* Y, int n, int* oi, int* oj)
{
    if (n <= 2 || AnyNan(X, Y, n)) return 0;
    double xmin, ymin, xmax, ymax;
    GEO_BoundingBox(X, Y, n, &xmin, &ymin, &xmax, &ymax);
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1 == n) ? 0 : k + 1;
        sum += std::fmax(std::fabs(X[k] - X[k1]), std::fabs(Y[k] - Y[k1]));
    }
    double width = xmax - xmin, height = ymax - ymin;
    double w = 10.0 * sum / n;
    double F = std::fmax(width, height) + 0.001;
    if (w > F) w = F * 0.5;
    // Written without dividing by w: all vertices in one place give w = 0.
    if (F > 2000.0 * w) w = F * 0.0005;
    MESH_PART_TABLE_CLASS grid;
    const long cols = 1 + (long)(width / w), rows = 1 + (long)(height / w);
    grid.SetGridSize(cols, rows);
    auto cellOf = [&](int k, long* c, long* r) {
        *c = (long)((X[k] - xmin) / w);
        *r = (long)((Y[k] - ymin) / w);
        if (*c >= cols) *c = cols - 1;
        if (*r >= rows) *r = rows - 1;
    };
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1 == n) ? 0 : k + 1;
        long c1, r1, c2, r2;
        cellOf(k, &c1, &r1);
        cellOf(k1, &c2, &r2);
        grid.AddIndexToRect(k, c1, r1, c2, r2);
    }
    std::vector<MESH_CELL_LIST> lists;
    for (int j = 0; j < n; ++j) {
        int j1 = (j + 1 == n) ? 0 : j + 1;
        GEO_SEGMENT seg;
        if (GEO_PrepareSegment(&seg, X[j], Y[j], X[j1], Y[j1])) continue;
        long c1, r1, c2, r2;
        cellOf(j, &c1, &r1);
        cellOf(j1, &c2, &r2);
        lists.clear();
        grid.GetCellListsInRect(c1, r1, c2, r2, &lists, 1);
        const int before = (j == 0) ? n - 1 : j - 1;
        for (const MESH_CELL_LIST& list : lists) {
            for (long q = 0; q < list.count; ++q) {
                int k = (int)list.data[q];
                if (k == j || k == before || k == j1) continue;
                int k1 = (k + 1 == n) ? 0 : k + 1;
                if (std::fmax(X[k], X[k1]) < seg.minX || std::fmin(X[k], X[k1]) > seg.maxX ||
                    std::fmax(Y[k], Y[k1]) < seg.minY || std::fmin(Y[k], Y[k1]) > seg.maxY)
                    continue;
                double px, py;
                if (!GEO_CrossPreparedSegment(&seg, X[k], Y[k], X[k1], Y[k1], &px, &py)) continue;
                bool atEndJ = Coincide(px, py, X[j], Y[j]) || Coincide(px, py, X[j1], Y[j1]);
                bool atEndK = Coincide(px, py, X[k], Y[k]) || Coincide(px, py, X[k1], Y[k1]);
                if (atEndJ && atEndK) continue;
                *oi = j;
                *oj = k;
                return 1;
            }
        }
    }
    return 0;
}

int GEO_FindSelfCrossings(const double* X, const double* Y, int n, int* i, int* j)
{
    if (n <= 100) return GEO_FindSelfCrossingsPairwise(X, Y, n, i, j);
    return GEO_FindSelfCrossingsGrid(X, Y, n, i, j);
}

// ---- numbers ---------------------------------------------------------------------------


double GEO_DmsToDegrees(double v)
{
    if (!std::isfinite(v)) return v;
    double a = std::fabs(v);
    double D = std::floor(a);
    double f = a - D;
    double result;
    if (1.0 - f < 1e-10) {
        result = D + 1.0;
    } else {
        double M = std::floor(100.0 * f);
        double r = 100.0 * f - M;
        double S;
        if (1.0 - r < 1e-10) {
            M += 1.0;
            S = 0.0;
        } else {
            S = 100.0 * r;
        }
        result = D + M * 0.016666666666666666 + S * 0.0002777777777777778;
    }
    return v < 0.0 ? -result : result;
}

// ---- 2D transformation -----------------------------------------------------------------

int GEO_TRANSFORM_2D::GEO_Transform2D(double x, double y, double* xo, double* yo) const
{
    if (kind == 4) {
        *xo = a[0] * x + a[1] * y + a[2] * x * y + a[3];
        *yo = b[0] * x + b[1] * y + b[2] * x * y + b[3];
    } else {
        *xo = a[0] * x + a[1] * y + a[3];
        *yo = b[0] * x + b[1] * y + b[3];
    }
    return 0;
}

namespace {

// Inverse of the bilinear form; false when it has no real solution.
bool GEO_InverseBilinear(const GEO_TRANSFORM_2D& T, double xt, double yt, double* xo, double* yo)
{
    const double* a = T.a;
    const double* b = T.b;
    double X = xt - a[3], Y = yt - b[3];
    double x, y;
    double d = a[0] * b[2] - b[0] * a[2];
    double e = a[0] * b[1] - a[1] * b[0] - X * b[2] + Y * a[2];
    double k = Y * a[1] - X * b[1];
    if (std::fabs(d) >= 1e-50) {
        double disc = e * e - 4.0 * d * k;
        if (disc < 0.0) return false;
        x = (a[4] * std::sqrt(disc) - e) / (2.0 * d);
    } else {
        if (std::fabs(e) < 1e-50) return false;
        x = -k / e;
    }
    double h = b[1] * a[2] - b[2] * a[1];
    double l = a[0] * b[1] - b[0] * a[1] - Y * a[2] + X * b[2];
    double g = X * b[0] - Y * a[0];
    if (std::fabs(h) >= 1e-50) {
        double disc = l * l - 4.0 * h * g;
        if (disc < 0.0) return false;
        y = (b[4] * std::sqrt(disc) - l) / (2.0 * h);
    } else {
        if (std::fabs(l) < 1e-50) return false;
        y = -g / l;
    }
    *xo = x;
    *yo = y;
    return true;
}

}  // namespace

int GEO_TRANSFORM_2D::GEO_InverseTransform2D(double xt, double yt, double* xo, double* yo) const
{
    double x = xt, y = yt;
    bool ok = false;
    if (!Nan(xt, yt)) {
        if (kind == 4) {
            ok = GEO_InverseBilinear(*this, xt, yt, &x, &y);
        } else {
            double det = a[0] * b[1] - a[1] * b[0];
            if (std::fabs(det) >= 1e-50) {
                x = (b[1] * (xt - a[3]) - a[1] * (yt - b[3])) / det;
                y = (a[0] * (yt - b[3]) - b[0] * (xt - a[3])) / det;
                ok = true;
            }
        }
    }
    if (!ok) {
        x = xt;
        y = yt;
    }
    if (xo) *xo = x;
    if (yo) *yo = y;
    return ok ? 0 : 1;
}

// ---- hashes ----------------------------------------------------------------------------

uint32_t GEO_HashDXYZ(int byteCount, const unsigned char* bytes)
{
    uint32_t words = 0, sum = 0;
    for (int i = 0; i < byteCount; ++i) sum += bytes[i];
    for (int k = 0; k < byteCount / 2; ++k) {
        uint32_t w = (uint32_t)bytes[2 * k] | ((uint32_t)bytes[2 * k + 1] << 8);
        words += w << (k % 3);
    }
    return 256u * words + sum;
}

uint32_t GEO_HashDXY(const DXY& key)
{
    unsigned char b[16];
    std::memcpy(b, &key, 16);
    uint32_t words = 0, sum = 0;
    for (int i = 0; i < 16; ++i) sum += b[i];
    for (int k = 0; k < 8; ++k) {
        uint32_t w = (uint32_t)b[2 * k] | ((uint32_t)b[2 * k + 1] << 8);
        words += w << k;
    }
    return 256u * words + sum;
}
