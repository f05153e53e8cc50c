#include "data/imp_round.h"

#include <math.h>
#include <string.h>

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
// (1e14 - 0.5) / 10^n, the largest magnitude rounded here (the same quotients as computed at run time).
#define KOVA_LIMIT(p) ((1e14 - 0.5) / p)
const double kLimit[16] = {KOVA_LIMIT(1e0),  KOVA_LIMIT(1e1),  KOVA_LIMIT(1e2),  KOVA_LIMIT(1e3),
                           KOVA_LIMIT(1e4),  KOVA_LIMIT(1e5),  KOVA_LIMIT(1e6),  KOVA_LIMIT(1e7),
                           KOVA_LIMIT(1e8),  KOVA_LIMIT(1e9),  KOVA_LIMIT(1e10), KOVA_LIMIT(1e11),
                           KOVA_LIMIT(1e12), KOVA_LIMIT(1e13), KOVA_LIMIT(1e14), KOVA_LIMIT(1e15)};
#undef KOVA_LIMIT

}  // namespace

double IMP_RoundDecimals(double x, int n)
{
    if (n < 0 || n > 15 || !isfinite(x))
        return GEO_RoundDecimals(x, n);
    double f = kPow10[n];
    if (fabs(x) >= kLimit[n])
        return GEO_RoundDecimals(x, n);
    double v = fabs(x) * f + 0.5;
    // Positive and below 2^63: the truncation is the floor (and no library call).
    double k = (double)(long long)(v * 1.0000000000000011);
    // The quotient k / f rounded upwards: the nearest quotient, or the next double above it
    // when the nearest lies below the exact value.
    double r = k / f;
    if (k != 0.0) {
        // The next double above a positive finite one is its bits plus one; added without a
        // branch, which would be taken for about half of all values.
        unsigned long long bits;
        memcpy(&bits, &r, sizeof bits);
        bits += (unsigned long long)(SignOfProductMinus(r, f, k) < 0);
        memcpy(&r, &bits, sizeof r);
    }
    return x < 0.0 ? -r : r;
}
