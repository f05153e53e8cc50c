// The measuring tools' own work: snapping a pick to the nearest shown point among 10 million
// points in 3 layers (picks inside the data, at its edge and far outside it), and the crossing
// test and area of a perimeter of 512 points (the most one entry takes).
//
//   bench_measure [points]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "construct/pick_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "survey3d/geo_2d.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;
using bench::XorShift;

const double kX0 = 10000.0, kY0 = -5000.0, kSize = 1000.0;

// Times n picks from the generator; prints the mean and the slowest in milliseconds.
template <class F>
void TimePicks(REGISTERED_DATA_CLASS* data, const char* what, int n, F pick)
{
    std::vector<double> times;
    long found = 0;
    for (int k = 0; k < n; ++k) {
        double x, y;
        pick(&x, &y);
        int layer;
        long index;
        double X, Y, Z;
        double t0 = Seconds();
        DATA_FindNearestShownPoint(data, x, y, &layer, &index, &X, &Y, &Z);
        times.push_back(Seconds() - t0);
        found += layer >= 0;
    }
    double sum = 0, worst = 0;
    for (double t : times) {
        sum += t;
        worst = std::max(worst, t);
    }
    std::printf("  %-34s %6d picks: mean %8.3f ms, slowest %8.3f ms (%ld snapped)\n", what, n, 1e3 * sum / n,
                1e3 * worst, found);
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    long total = argc > 1 ? std::atol(argv[1]) : 10000000L;
    std::printf("bench_measure: %ld points in 3 layers over %.0f m square\n", total, kSize);
    REGISTERED_DATA_CLASS* data = new REGISTERED_DATA_CLASS();
    XorShift rng;
    double t0 = Seconds();
    for (int L = 0; L < 3; ++L) {
        char name[16];
        std::snprintf(name, sizeof name, "layer%d", L);
        INT_PTR i = DATA_AddPointLayer(data, name);
        POINT_LAYER_RECORD& layer = data->pointLayers[i];
        long n = total / 3 + (L < total % 3 ? 1 : 0);
        IMP_ResizePointArrays(&layer, n);
        DXYZ* p = layer.P_array.GetData();
        for (long k = 0; k < n; ++k)
            p[k] = DXYZ{kX0 + kSize * rng.Next(), kY0 + kSize * rng.Next(), 30.0 + 5.0 * rng.Next()};
        IMP_FinishRegistration(&layer);
        data->pointEntries[i].shown = 1;
    }
    std::printf("  registration (3 layers)            %8.3f s\n", Seconds() - t0);

    const int picks = 1000;
    TimePicks(data, "inside the data", picks, [&](double* x, double* y) {
        *x = kX0 + kSize * rng.Next();
        *y = kY0 + kSize * rng.Next();
    });
    TimePicks(data, "at the edge of the data", picks, [&](double* x, double* y) {
        *x = kX0 - 0.5;
        *y = kY0 + kSize * rng.Next();
    });
    TimePicks(data, "5 km outside the data", 50, [&](double* x, double* y) {
        *x = kX0 - 5000.0;
        *y = kY0 - 5000.0 * rng.Next();
    });

    // A star-shaped perimeter of 512 points (no crossing): the test and the area.
    const int n = 512;
    std::vector<double> X(n), Y(n);
    for (int k = 0; k < n; ++k) {
        double a = 2 * M_PI * k / n, r = 100.0 + 30.0 * ((k % 2) ? 1 : 0);
        X[k] = kX0 + r * std::cos(a);
        Y[k] = kY0 + r * std::sin(a);
    }
    const int rounds = 200;
    double t1 = Seconds();
    int crossings = 0;
    double area = 0;
    for (int r = 0; r < rounds; ++r) {
        int i, j;
        crossings += GEO_FindSelfCrossings(X.data(), Y.data(), n, &i, &j);
        area += std::fabs(GEO_PolygonArea(X.data(), Y.data(), n));
    }
    std::printf("  512-point perimeter: crossing test and area %8.3f ms each (%d crossings, area %.1f)\n",
                1e3 * (Seconds() - t1) / rounds, crossings, area / rounds);
    delete data;
    return 0;
}
