// Alignment queries as the section tools ask them: the station and offset of 1 million random
// points beside a 500-IP alignment of straights, arcs and clothoids (all cores and one core), and
// the point at 1 million stations; then the same beside a road given element by element whose
// curves have an egg clothoid between two arcs.
//
//   bench_align [points]
#include <windows.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "survey3d/align_geometry.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;

// A winding road of 500 IPs, legs of 600 to 900 m, deflections of 10 to 40 degrees to either
// side; every curve has clothoids that take a third of its deflection, on radii of 200 to 600 m.
void BuildRoad(ALIGN_SET* set)
{
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> leg(600, 900), turn(10, 40), radius(200, 600);
    INT_PTR k = ALIGN_AllocRecord(set);
    ALIGN_ResetRecord(set, k);
    double x = 0, y = 0, az = 0.3;
    for (int i = 0; i < 500; ++i) {
        double A = 0, R = 0, d = 0;
        if (i > 0 && i < 499) {
            // Clothoids take a third of the deflection.
            d = turn(rng) * M_PI / 180.0 * ((i & 1) ? 1 : -1);
            R = radius(rng);
            A = R * std::sqrt(std::fabs(d) / 3.0);
        }
        char name[16];
        snprintf(name, sizeof name, "IP%d", i);
        ALIGN_AddIP(set, k, name, x, y, A, R, A);
        az += d;
        double l = leg(rng);
        x += l * std::cos(az);
        y += l * std::sin(az);
    }
    int failed = ALIGN_ComputeElements(set, k);
    ALIGN_ComputeExtent(set, k);
    if (failed >= 0)
        printf("element %d could not be computed\n", failed);
}

// A road of 300 curves given element by element: straight, clothoid onto R1, arc, egg clothoid
// from R1 to R2, arc, clothoid into the next straight; curves turn to either side in turn.
void BuildEggRoad(ALIGN_SET* set)
{
    std::mt19937_64 rng(33);
    std::uniform_real_distribution<double> leg(300, 600), radius(200, 600), widen(1.5, 2.5), arc(50, 150);
    INT_PTR k = ALIGN_AllocRecord(set);
    ALIGN_ResetRecord(set, k);
    std::vector<ALIGN_PART> parts;
    ALIGN_PART p = {};
    p.x = 0, p.y = 0, p.azimuth = 0.3;
    auto add = [&](int kind, double length, double k0, double k1) {
        p.kind = kind, p.length = length, p.k0 = k0, p.k1 = k1;
        ALIGN_FinishPart(&p);
        parts.push_back(p);
        p.station += length;
        p.x = p.ex, p.y = p.ey, p.azimuth = p.eazimuth;
    };
    for (int i = 0; i < 300; ++i) {
        const double sign = (i & 1) ? 1.0 : -1.0, R1 = radius(rng), R2 = R1 * widen(rng);
        const double A1 = 0.6 * R1, A = 0.8 * R1, A2 = 0.6 * R2;
        add(ALIGN_PART_STRAIGHT, leg(rng), 0, 0);
        add(ALIGN_PART_CLOTHOID, A1 * A1 / R1, 0, sign / R1);
        add(ALIGN_PART_ARC, arc(rng), sign / R1, sign / R1);
        add(ALIGN_PART_CLOTHOID, A * A * (1 / R1 - 1 / R2), sign / R1, sign / R2);
        add(ALIGN_PART_ARC, arc(rng), sign / R2, sign / R2);
        add(ALIGN_PART_CLOTHOID, A2 * A2 / R2, sign / R2, 0);
    }
    add(ALIGN_PART_STRAIGHT, leg(rng), 0, 0);
    ALIGN_SetParts(&set->alignments[k], parts.data(), (INT_PTR)parts.size());
}

// Station and offset of n points within 50 m of the line at random stations, then the point at
// the stations.
void Measure(const ALIGN_RECORD& a, double start, double end, long long n)
{
    std::vector<double> px(n), py(n), stations(n);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> us(start, end), uw(-50, 50);
    for (long long i = 0; i < n; ++i) {
        double s = us(rng), x, y, az, w = uw(rng);
        stations[i] = s;
        ALIGN_PointAtStation(&a, 0, nullptr, s, &x, &y, &az);
        px[i] = x + w * std::cos(az + M_PI / 2);
        py[i] = y + w * std::sin(az + M_PI / 2);
    }
    std::vector<double> outS(n);
    std::vector<int> sides(n);
    auto run = [&](int threads) {
        double t = Seconds();
#pragma omp parallel for num_threads(threads) schedule(static, 4096)
        for (long long i = 0; i < n; ++i) {
            double off, fx, fy, st;
            sides[i] = ALIGN_FindStationOffset(px[i], py[i], &a, &off, &fx, &fy, &st);
            outS[i] = st;
        }
        return Seconds() - t;
    };
    const int cores = omp_get_max_threads();
    double tAll = run(cores);
    long long found = 0;
    double worst = 0;
    for (long long i = 0; i < n; ++i)
        if (sides[i]) {
            ++found;
            worst = std::fmax(worst, std::fabs(outS[i] - stations[i]));
        }
    double t8 = cores >= 8 ? run(8) : tAll;
    double t1 = run(1);
    printf("station and offset of %lld points: %d threads %.3f s (%.0f per second), 8 threads %.3f s (%.0f per second),"
           " 1 thread %.3f s (%.0f per second)\n",
           n, cores, tAll, n / tAll, t8, n / t8, t1, n / t1);
    printf("  feet found %lld of %lld; the nearest foot lies at the point's own station within %.3g m "
           "(other parts of a winding road may lie nearer)\n",
           found, n, worst);

    double t = Seconds();
    double sum = 0;
    int hint = 1;
    for (long long i = 0; i < n; ++i) {
        double x, y, az;
        ALIGN_PointAtStation(&a, 0, nullptr, stations[i], &x, &y, &az);
        sum += x;
    }
    double tPoint = Seconds() - t;
    std::vector<double> sorted(stations);
    std::sort(sorted.begin(), sorted.end());
    t = Seconds();
    for (long long i = 0; i < n; ++i) {
        double x, y, az;
        ALIGN_PointAtStation(&a, 1, &hint, sorted[i], &x, &y, &az);
        sum += x;
    }
    double tHint = Seconds() - t;
    printf("point at %lld stations (1 thread): random %.3f s (%.0f per second), in order with the hint %.3f s (%.0f per"
           " second)  [%g]\n",
           n, tPoint, n / tPoint, tHint, n / tHint, sum > 0 ? 1.0 : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const long long n = argc > 1 ? atoll(argv[1]) : 1000000;
    ALIGN_SET set;
    ALIGN_InitSet(&set);
    double t0 = Seconds();
    BuildRoad(&set);
    const ALIGN_RECORD& a = set.alignments[0];
    const double start = a.elements[0].s[0], end = a.elements[a.elements.GetSize() - 1].s[0];
    printf("alignment: %d IPs, %.1f km, computed in %.3f ms\n", (int)a.elements.GetSize(), (end - start) / 1000,
           (Seconds() - t0) * 1000);

    Measure(a, start, end, n);

    ALIGN_SET eggs;
    ALIGN_InitSet(&eggs);
    t0 = Seconds();
    BuildEggRoad(&eggs);
    const ALIGN_RECORD& b = eggs.alignments[0];
    const ALIGN_PART& last = b.parts[b.parts.GetSize() - 1];
    printf("alignment by elements with egg clothoids: %d parts, %.1f km, built in %.3f ms\n", (int)b.parts.GetSize(),
           (last.station + last.length) / 1000, (Seconds() - t0) * 1000);
    Measure(b, 0, last.station + last.length, n);
    ALIGN_FreeSet(&eggs);
    ALIGN_FreeSet(&set);
    return 0;
}
