// The section monitor over a large cloud: the band of points around one section line (the
// selection through the layer's blocks, the distances along the line and the elevation range)
// and the nearest shown point to a pick, on 10 million registered points.
//
//   bench_monitor [points]
//
// Defaults: 10,000,000 points in random file order over 1 km square; sections 30 m long at
// several angles, picks at random places. Targets: band selection at most 50 ms, nearest-point
// pick at most 10 ms.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "construct/pick_helpers.h"
#include "construct/sec_monitor.h"
#include "data/data_services.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;
using bench::XorShift;

const double kX0 = 2000.0, kY0 = 1000.0, kSize = 1000.0;

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const long n = argc > 1 ? atol(argv[1]) : 10000000L;
    REGISTERED_DATA_CLASS* data = new REGISTERED_DATA_CLASS;
    DATA_Registered = data;
    INT_PTR li = DATA_AddPointLayer(data, "cloud");
    POINT_LAYER_RECORD& L = data->pointLayers[li];
    L.P_array.SetSize(n);
    DXYZ* p = L.P_array.GetData();
    XorShift r;
    for (long i = 0; i < n; ++i) {
        const double x = kX0 + r.Next() * kSize, y = kY0 + r.Next() * kSize;
        p[i] = DXYZ{x, y, 30.0 + 0.01 * (x - kX0) + 2.0 * std::sin((y - kY0) / 50.0)};
    }
    double t0 = Seconds();
    IMP_FinishRegistration(&L);
    data->pointEntries[li].shown = 1;
    printf("points: %ld, registration (blocks) %.2f s, blocks %ld x %ld x %ld\n", n, Seconds() - t0,
           (long)L.division.Xd, (long)L.division.Yd, (long)L.division.Zd);

    // Band selection: sections of 30 m at 0, 30, 45, 60 and 90 degrees and at random places.
    SECTION_VIEW* v = SEC_CreateSectionView(data);
    std::vector<double> times;
    long selected = 0;
    for (int k = 0; k < 40; ++k) {
        const double a = (k % 5) * 3.14159265358979 / 8.0 + (k % 2 ? 0.3 : 0.0);
        const double cx = kX0 + 100 + r.Next() * (kSize - 200), cy = kY0 + 100 + r.Next() * (kSize - 200);
        SEC_SetSectionLine(v, cx - 15 * cos(a), cy - 15 * sin(a), cx + 15 * cos(a), cy + 15 * sin(a));
        const double t = Seconds();
        SEC_SelectBand(data, v);
        times.push_back(Seconds() - t);
        selected += v->count;
    }
    std::sort(times.begin(), times.end());
    printf("band selection of one 30 m section (band 0.12 m): median %.2f ms, worst %.2f ms, %ld points each on "
           "average (target <= 50 ms)\n",
           times[times.size() / 2] * 1e3, times.back() * 1e3, selected / (long)times.size());

    // A section across the whole cloud, corner to corner.
    SEC_SetSectionLine(v, kX0, kY0, kX0 + kSize, kY0 + kSize);
    double t = Seconds();
    SEC_SelectBand(data, v);
    printf("band selection of one 1414 m diagonal section: %.2f ms, %ld points\n", (Seconds() - t) * 1e3, v->count);

    // Nearest shown point to random picks.
    times.clear();
    for (int k = 0; k < 200; ++k) {
        const double x = kX0 + r.Next() * kSize, y = kY0 + r.Next() * kSize;
        int layer = -1;
        long index = -1;
        double X, Y, Z;
        const double t1 = Seconds();
        DATA_FindNearestShownPoint(data, x, y, &layer, &index, &X, &Y, &Z);
        times.push_back(Seconds() - t1);
        if (layer != 0) {
            printf("no nearest point found\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    printf("nearest-point pick: median %.3f ms, worst %.3f ms (target <= 10 ms)\n", times[times.size() / 2] * 1e3,
           times.back() * 1e3);
    return 0;
}
