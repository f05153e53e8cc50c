/*
 * Feeds the same numbers to IMP_RoundDecimals and GEO_RoundDecimals and fails when the results
 * differ in a single bit, first on chosen edge values, then on 200000 generated quotients.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "data/imp_round.h"
#include "survey3d/geo_2d.h"

// The readers' rounding must give the geometry rounding's results bit for bit.
TEST(ReaderRounding, MatchesTheGeometryRoundingBitForBit)
{
    const double edges[] = {2.675, 1.0005, -1.0005, 0.0005, -0.0004, 0.0, 1234567.8905, 99999999.9995,
                            1.2345675, 0.1 + 0.2, 1e13, -3.0004, 123456.000499999, 5e-324, 1e300, NAN};
    for (double x : edges)
        for (int n : {0, 1, 2, 3, 4, 6, 9, 15}) {
            double a = IMP_RoundDecimals(x, n), b = GEO_RoundDecimals(x, n);
            // Comparing bytes instead of values lets NaN match itself and tells -0.0 from 0.0.
            EXPECT_EQ(memcmp(&a, &b, 8), 0) << x << " to " << n << ": " << a << " vs " << b;
        }
    unsigned long long s = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        // The unsigned difference wraps and the cast makes it signed: a remainder of 0 gives
        // -1000000000000. The divisor is at least 1.
        double x = (double)(long long)(s % 2000000000000ull - 1000000000000ll) / (double)(1 + s % 100000);
        int n = i % 2 ? 3 : 6;
        double a = IMP_RoundDecimals(x, n), b = GEO_RoundDecimals(x, n);
        ASSERT_EQ(memcmp(&a, &b, 8), 0) << x << " to " << n << ": " << a << " vs " << b;
    }
}
