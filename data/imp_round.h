// Rounding to n decimals, half away from zero, with exactly the results of GEO_RoundDecimals but
// without switching the rounding mode per call (which costs microseconds on some run times):
// the readers round every coordinate of millions of points.
#pragma once

double IMP_RoundDecimals(double x, int n);
