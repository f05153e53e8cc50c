#include "data/imp_round.h"

#include <math.h>

#include "survey3d/geo_2d.h"

namespace {

// a = hi + lo with hi holding the upper 26 bits (Veltkamp).
inline void Split(double a, double* hi, double* lo)
{
    double c = 134217729.0 * a;  // 2^27 + 1
    *hi = c - (c - a);
    *lo = a - *hi;
}

// Sign of a * b - k computed exactly (a * b = p + e without error, Dekker).
inline int SignOfProductMinus(double a, double b, double k)
{
    double p = a * b;
    double ah, al, bh, bl;
    Split(a, &ah, &al);
    Split(b, &bh, &bl);
    double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    double d = (p - k) + e;  // p and k lie within a factor of two: p - k is exact
    return d < 0.0 ? -1 : d > 0.0 ? 1 : 0;
}

const double kPow10[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

double IMP_RoundDecimals(double x, int n)
{
    if (n < 0 || n > 15 || !isfinite(x))
        return GEO_RoundDecimals(x, n);
    double f = kPow10[n];
    if (fabs(x) >= (1e14 - 0.5) / f)
        return GEO_RoundDecimals(x, n);
    double v = fabs(x) * f + 0.5;
    // Positive and below 2^63: the truncation is the floor (and no library call).
    double k = (double)(long long)(v * 1.0000000000000011);
    // The quotient k / f rounded upwards: the nearest quotient, or the next double above it
    // when the nearest lies below the exact value.
    double r = k / f;
    if (k != 0.0 && SignOfProductMinus(r, f, k) < 0)
        r = nextafter(r, INFINITY);
    return x < 0.0 ? -r : r;
}
