// Decimal rounding shared by the number texts and the geometry.
#include "sys/sys_round.h"
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
const double kPow10[21] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                           1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
}  // namespace

double SYS_Pow10(int n)
{
    if (n >= -10 && n <= 10) return kPow10[n + 10];
    // Beyond the double range the answer is a constant (no overflow or underflow is raised).
    if (n > 307) return HUGE_VAL;
    if (n < -307) return 0.0;
    unsigned m = n < 0 ? (unsigned)(-(long)n) : (unsigned)n;
    double base = 10.0, r = 1.0;
    while (m) {
        if (m & 1u) r *= base;
        m >>= 1;
        if (m) base *= base;
    }
    return n < 0 ? 1.0 / r : r;
}

double GEO_RoundDecimals(double x, int n)
{
    if (!std::isfinite(x)) return x;
    // More decimals than a double holds change nothing; the limits keep |x| * f finite.
    if (n > 30) n = 30;
    if (n < -22) n = -22;
    double f = SYS_Pow10(n);
    if (std::fabs(x) >= (1e14 - 0.5) / f) {  // |x| * f + 0.5 >= 1e14
        if (n < 0) return std::round(x * f) / f;
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", n, x);
        return std::strtod(text, nullptr);
    }
    double v = std::fabs(x) * f + 0.5;
    // The factor 1.0000000000000011 (the double 0x3FF0000000000005) lifts values such as
    // 2.675 * 100 + 0.5 = 267.99999999999997 onto the integer they stand for.
    double k = std::floor(v * 1.0000000000000011);
    int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    volatile double r = k / f;
    double result = r;
    std::fesetround(saved);
    if (x < 0.0) return -result;
    return result;  // x = -0 gives +0
}
