// Decimal rounding shared by the number texts and the geometry.
#pragma once

// 10^n: a table for -10..10, else repeated squaring; beyond the double range a constant
// (HUGE_VAL or 0) without raising overflow or underflow.
double SYS_Pow10(int n);
// x rounded half away from zero to n decimals (negative n: to tens, hundreds, ...).
double GEO_RoundDecimals(double x, int n);
