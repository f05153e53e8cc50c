// The plan box of a polyline, for the 3D data library's block and band tests.
#pragma once

// Ranges start from +/- the largest double; an empty list leaves them.
void KEP_PolylineBounds(double xRange[2], double yRange[2], const double* X, const double* Y, int count);
