// The whole normal-deviation evaluation as the command runs it after its parameter dialog:
// the points of a cloud inside the outside frame of a TIN, their signed normal deviation in
// millimetres, the nine classes, the colours and the counts, on all cores and on one.
//
//   bench_eval [points] [grid cells per side]
//
// Five rounds on all cores and three on one, each with the time of its stages, then the best,
// median and worst rate of each.
// Defaults: 10,000,000 points in random file order against a TIN of 1000 x 1000 cells
// (2,000,000 triangles) over 1 km square; the cloud spreads 5 m beyond the TIN.
#include <windows.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <algorithm>

#include "bench/bench_clock.h"
#include "construct/eval_core.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_manager.h"
#include "survey3d/kep_tinquery.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;
using bench::XorShift;

const double kX0 = 1000.0, kY0 = 2000.0, kSize = 1000.0;

double Ground(double x, double y)
{
    const double u = (x - kX0) / kSize, v = (y - kY0) / kSize;
    return 30.0 + 8.0 * std::sin(6.0 * u) * std::cos(4.0 * v) + 5.0 * u * v + 0.4 * std::sin(80.0 * u + 3.0 * v);
}

// One whole evaluation and its stages; the rate of the whole (million points per second).
double Run(REGISTERED_DATA_CLASS* data, int threads, long n)
{
    omp_set_num_threads(threads);
    EVAL_PARAMS params = {0, 150, -150};
    EVAL_SURFACE_POINTS list;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    double t0 = Seconds();
    long m = EVAL_Evaluate(data, params, &list, &deviations, &stats);
    double s = Seconds() - t0;
    std::printf("%2d threads: %.3f s for %ld points (%ld extracted, %ld with a deviation, %ld outside the "
                "standard, mean %ld mm, area %.1f m2): %.2f million points/s\n",
                threads, s, n, m, stats.withDeviation, stats.outside, stats.mean, stats.area, n / s / 1e6);
    std::printf("EVAL_SECONDS_%d %.6f\n", threads, s);
    // A digest of every deviation and the counts: equal digests mean an identical report.
    unsigned long long digest = 1469598103934665603ULL;
    for (INT_PTR i = 0; i < deviations.GetSize(); ++i) digest = (digest ^ (unsigned short)deviations[i]) * 1099511628211ULL;
    digest = (digest ^ (unsigned long long)stats.withDeviation) * 1099511628211ULL;
    digest = (digest ^ (unsigned long long)stats.outside) * 1099511628211ULL;
    std::printf("    report digest %016llx, peak resident %.0f MB\n", digest, bench::PeakResidentBytes() / 1048576.0);
    // The stages on their own.
    t0 = Seconds();
    EVAL_SURFACE_POINTS one;
    EVAL_ExtractSurfacePoints(data, 1, &one);
    double t1 = Seconds();
    KEP_TIN_INDEX index;
    index.Build(data->surfaceObjects[1].object, EVAL_SEARCH_HALF_SIZE);
    double t2 = Seconds();
    const long triangles = data->surfaceObjects[1].object->KEP_GetTinCount();
    std::printf("    TIN index: %.1f bytes per triangle (%.0f MB for %ld triangles)\n",
                (double)index.HeldBytes() / triangles, index.HeldBytes() / 1048576.0, triangles);
    EVAL_ComputeDeviations(data, one.points, one.layers, &deviations, one.coords.data());
    double t3 = Seconds();
    EVAL_CountAndColour(data, one.points, one.layers, deviations, params, &stats);
    double t4 = Seconds();
    std::printf("    stages: extraction %.3f s, TIN index %.3f s, deviations (with the index) %.3f s, classes and "
                "colours %.3f s\n",
                t1 - t0, t2 - t1, t3 - t2, t4 - t3);
    return n / s / 1e6;
}

// Several rounds on the same data (the machine may be shared): best, median and worst rate.
void Rounds(REGISTERED_DATA_CLASS* data, int threads, long n, int rounds)
{
    std::vector<double> rates;
    for (int r = 0; r < rounds; ++r) rates.push_back(Run(data, threads, n));
    std::sort(rates.begin(), rates.end());
    const size_t k = rates.size();
    const double median = k % 2 ? rates[k / 2] : 0.5 * (rates[k / 2 - 1] + rates[k / 2]);
    std::printf("%2d threads, %d rounds: best %.2f, median %.2f, worst %.2f million points/s\n", threads, rounds,
                rates.back(), median, rates.front());
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
    const int cells = argc > 2 ? std::atoi(argv[2]) : 1000;
    const double step = kSize / cells;
    REGISTERED_DATA_CLASS data;

    double t0 = Seconds();
    KEP_LIB_SUB_CLASS* lib = new KEP_LIB_SUB_CLASS;
    lib->KEP_Open(NULL);
    lib->KEP_DeleteData(1);
    lib->KEP_AddPointStart();
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const double x = kX0 + c * step, y = kY0 + r * step;
            lib->KEP_AddPoint(x, y, Ground(x, y), nullptr);
        }
    if (lib->KEP_AddPointEnd()) {
        std::printf("point registration failed\n");
        return 1;
    }
    lib->KEP_AddTinStart();
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const long a = c + r * (cells + 1), b = a + 1, d = a + cells + 1, e = d + 1;
            lib->KEP_AddTin(a, b, e);
            lib->KEP_AddTin(a, e, d);
        }
    if (lib->KEP_AddTinEnd()) {
        std::printf("TIN registration failed\n");
        return 1;
    }
    lib->KEP_GetManager()->BuildFrames();
    data.surfaceObjects.SetSize(2);
    data.tinEntries.SetSize(2);
    data.surfaceObjects[1].object = lib;
    data.surfaceObjects[1].notOwned = 0;
    data.surfaceObjects[1].value = 1;
    data.tinEntries[1].name = "design";
    data.tinEntries[1].style = data.tinDisplay.style;
    data.tinEntries[1].style.surfaceFlag = 1;
    const double tinSeconds = Seconds() - t0;

    t0 = Seconds();
    INT_PTR li = DATA_AddPointLayer(&data, "cloud");
    POINT_LAYER_RECORD& L = data.pointLayers[li];
    L.P_array.SetSize(n);
    DXYZ* p = L.P_array.GetData();
    XorShift rng;
    for (long i = 0; i < n; ++i) {
        const double x = kX0 - 5.0 + (kSize + 10.0) * rng.Next();
        const double y = kY0 - 5.0 + (kSize + 10.0) * rng.Next();
        p[i] = DXYZ{x, y, Ground(x, y) + (rng.Next() - 0.5) * 0.4};
    }
    IMP_FinishRegistration(&L);
    L.fileColours.SetSize(n);
    data.pointEntries[li].shown = 1;
    const double cloudSeconds = Seconds() - t0;
    std::printf("TIN: %ld triangles, registered in %.2f s; cloud: %ld points in random order, %ld blocks, "
                "registered in %.2f s\n",
                lib->KEP_GetTinCount(), tinSeconds, n, L.division.Xd * L.division.Yd * L.division.Zd, cloudSeconds);

    if (getenv("EVAL_PROBE")) {
        EVAL_SURFACE_POINTS one;
        EVAL_ExtractSurfacePoints(&data, 1, &one);
        KEP_TIN_INDEX index;
        index.Build(lib, 1.0);
        const long m = 1000000;
        double a = Seconds();
        double sum = 0;
        for (long k = 0; k < m; ++k) {
            const DXYZ& q = one.coords[k];
            KEP_NORMAL_RESULT r;
            index.Query(q.x, q.y, q.z, &r);
            sum += r.normalDistance;
        }
        double b = Seconds();
        for (long k = 0; k < m; ++k) {
            const DXYZ& q = one.coords[k];
            KEP_NORMAL_RESULT r;
            double fx, fy, fz;
            KEP_GetTinNormalDistance(lib, 1.0, q.x, q.y, q.z, &fx, &fy, &fz, &r);
            sum -= r.normalDistance;
        }
        double c = Seconds();
        for (long k = 0; k < m; ++k) {
            const DXYZ& q = one.coords[k];
            double X[3] = {q.x, q.x + 1, q.x}, Y[3] = {q.y, q.y, q.y + 1}, Z[3] = {0, 0.1, 0.2};
            KEP_NORMAL_STATE st = {};
            st.kind = 255;
            st.limit = 1.0;
            st.normalDistance = 2.0;
            KEP_RateTriangleForPoint(q.x + 0.2, q.y + 0.3, 0.1, X, Y, Z, &st);
            sum += st.normalDistance;
        }
        double d = Seconds();
        double acc = 0;
        for (long k = 0; k < m; ++k) acc += std::atan2(one.coords[k].x, one.coords[k].y);
        double e2 = Seconds();
        for (long k = 0; k < m; ++k) acc += std::floor(one.coords[k].x * 0.37);
        double f2 = Seconds();
        std::printf("atan2 %.0f ns, floor %.0f ns (%g)\n", (e2 - d) * 1e3, (f2 - e2) * 1e3, acc);
        std::printf("one thread, 1M points in list order: index %.0f ns, KEP %.0f ns, one rating %.0f ns (%g)\n",
                    (b - a) * 1e3, (c - b) * 1e3, (d - c) * 1e3, sum);
        return 0;
    }
    const int all = omp_get_num_procs();
    Rounds(&data, all, n, 5);
    if (n <= 10000000)
        Rounds(&data, 1, n, 3);
    return 0;
}
