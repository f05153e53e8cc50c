/*
 * Finds the lowest and highest X and Y in one pass; a NaN coordinate fails the comparisons and
 * changes nothing.
 */
#include "survey3d/kep_bounds.h"

void KEP_PolylineBounds(double xr[2], double yr[2], const double* X, const double* Y, int n)
{
    xr[0] = yr[0] = 1.7976931348623157e308;
    xr[1] = yr[1] = -1.7976931348623157e308;
    for (int i = 0; i < n; ++i) {
        if (X[i] < xr[0]) xr[0] = X[i];
        if (X[i] > xr[1]) xr[1] = X[i];
        if (Y[i] < yr[0]) yr[0] = Y[i];
        if (Y[i] > yr[1]) yr[1] = Y[i];
    }
}
