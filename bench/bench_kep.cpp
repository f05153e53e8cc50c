// Registers 10 million points and a TIN of 2 million triangles in the 3D data library, then
// answers 10 million height and triangle look-ups on all cores. Prints the time of each
// stage, the peak memory against the size of the registered coordinates and triangle
// indices, and the look-ups per second.
#include <windows.h>
#include <psapi.h>
#include <omp.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>
#include <algorithm>
#include "bench/bench_clock.h"
#include "survey3d/kep_lib.h"
#include "app/app_shell.h"

namespace {

double Now()
{
    // The counter frequency is fixed while the system runs, so it is queried on the first call and
    // kept.
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER q;
        QueryPerformanceFrequency(&q);
        return q;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

void PrintMemory(const char* when, double dataBytes)
{
    const double peak = bench::PeakResidentBytes();
    printf("%-28s peak resident %8.1f MB (%.2f x data)\n", when, peak / 1048576.0, peak / dataBytes);
}

// Linear congruential step modulo 2^32, by unsigned wrap-around; s is both state and result. The
// lowest bit merely alternates, so callers shift low bits away before use.
inline unsigned Next(unsigned& s)
{
    s = s * 1664525u + 1013904223u;
    return s;
}

}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const int side = 3163;               // 3163 x 3163 = 10,004,569 points
    const int tinCells = 1000;           // 1000 x 1000 cells of 3 x 3 points: 2,000,000 triangles
    const int stride = 3;
    const double spacing = 0.1, x0 = -12345.678, y0 = 45678.9;
    const long pointCount = (long)side * side;
    const long triangleCount = 2L * tinCells * tinCells;
    // Three doubles per point and three 4-byte indices per triangle: 240,109,656 + 24,000,000
    // bytes, about 251.9 MB. Colours are not counted.
    const double dataBytes = pointCount * 24.0 + triangleCount * 12.0;
    printf("KEP library benchmark: %ld points, %ld triangles, %d threads\n", pointCount, triangleCount,
           omp_get_max_threads());
    printf("registered coordinates and triangle indices: %.1f MB\n", dataBytes / 1048576.0);

    PrintMemory("before registration", dataBytes);
    // Heights and colours of the generated surface, by column and row.
    std::vector<double> zc(side), zr(side);
    // Tabulating the sines by column and row keeps them out of the timed append loop, where a
    // height is then one addition.
    for (int i = 0; i < side; ++i) {
        zc[i] = 3.0 * std::sin(i * 0.01);
        zr[i] = 25.0 + 2.0 * std::cos(i * 0.013);
    }

    KEP_LIB_SUB_CLASS* lib = nullptr;
    KEP_RecreateLibrary(&lib, 0);
    lib->KEP_Open(NULL);
    lib->KEP_DeleteData(1);

    double t = Now();
    lib->KEP_AddPointStart();
    unsigned seed = 7;
    unsigned char rgb[3] = {120, 130, 140};
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // Jitter runs from -0.5 to 0.499, times 0.2 * 0.1, so at most 0.01 to either side.
            // Neighbours 0.1 apart stay at least 0.08 apart and keep their grid order.
            const double jx = ((Next(seed) >> 8) % 1000 / 1000.0 - 0.5) * 0.2 * spacing;
            const double jy = ((Next(seed) >> 8) % 1000 / 1000.0 - 0.5) * 0.2 * spacing;
            const double x = x0 + c * spacing + jx, y = y0 + r * spacing + jy;
            const double z = zc[c] + zr[r];
            rgb[0] = (unsigned char)(c & 255);
            lib->KEP_AddPoint(x, y, z, rgb);
        }
    const double tAppend = Now() - t;
    t = Now();
    // A non-zero result is printed as FAILED and turns up in the exit code, but the run goes on.
    const int pointResult = lib->KEP_AddPointEnd();
    const double tPointEnd = Now() - t;
    printf("points: append %.3f s, end (range, origin, grids, levels) %.3f s  -> %.2f M points/s%s\n",
           tAppend, tPointEnd, pointCount / (tAppend + tPointEnd) / 1e6, pointResult ? "  FAILED" : "");
    PrintMemory("after point registration", dataBytes);

    t = Now();
    lib->KEP_AddTinStart();
    for (int r = 0; r < tinCells; ++r)
        for (int c = 0; c < tinCells; ++c) {
            // Indices follow the append order, row by row with side points each. Cell (0, 0) gives
            // a = 0, b = 3, d = 9489, e = 9492; the two triangles share the diagonal a-e and both
            // run counter-clockwise. The largest index used is 9,492,000, below pointCount.
            const long a = (long)(r * stride) * side + c * stride;
            const long b = a + stride, d = a + (long)stride * side, e = d + stride;
            lib->KEP_AddTin(a, b, e);
            lib->KEP_AddTin(a, e, d);
        }
    const double tTinAppend = Now() - t;
    t = Now();
    const int tinResult = lib->KEP_AddTinEnd();
    const double tTinEnd = Now() - t;
    printf("TIN: append %.3f s, end (triangle grid, rough mesh, normals, cell lists) %.3f s%s\n",
           tTinAppend, tTinEnd, tinResult ? "  FAILED" : "");
    printf("registration total %.3f s -> %.2f M points/s\n", tAppend + tPointEnd + tTinAppend + tTinEnd,
           pointCount / (tAppend + tPointEnd + tTinAppend + tTinEnd) / 1e6);
    PrintMemory("after TIN registration", dataBytes);

    // Look-up positions inside the TIN's extent, origin-relative.
    double ox, oy, oz;
    lib->KEP_GetOrigin(&ox, &oy, &oz);
    const long lookups = 10000000;
    std::vector<double> qx(lookups), qy(lookups);
    const double extent = tinCells * stride * spacing;
    unsigned s2 = 99;
    for (long i = 0; i < lookups; ++i) {
        // The shift leaves 28 bits and 268435456 is 2^28, so the factor lies in [0, 1) and the
        // position within 300 m of the TIN's corner. Subtracting ox first makes it
        // origin-relative.
        qx[i] = x0 - ox + (Next(s2) >> 4) / 268435456.0 * extent;
        qy[i] = y0 - oy + (Next(s2) >> 4) / 268435456.0 * extent;
    }
    const KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    // Captures qx and qy by reference, so the calls after the swap below run over the reordered
    // positions.
    auto lookUp = [&](const char* what, int threads) {
        long hits = 0;
        double sum = 0.0;
        // One thread answers a tenth of them (its rate is the one least moved by other load).
        const long count = threads == 1 ? lookups / 10 : lookups;
        const double start = Now();
#pragma omp parallel for num_threads(threads) schedule(static, 4096) reduction(+ : hits, sum)
        // Chunks of 4096 consecutive look-ups stay on one thread, which preserves the
        // neighbourhood of positions in block order. The reduction gives each thread its own hits
        // and sum and adds them up at the end.
        for (long i = 0; i < count; ++i) {
            long tri = -1;
            const double h = m->GetTopHeight(qx[i], qy[i], nullptr, &tri);
            if (tri >= 0) {
                ++hits;
                sum += h;
            }
        }
        const double elapsed = Now() - start;
        // Heights are origin-relative, so oz is added back to the mean; without hits 0.0 is
        // printed instead of dividing by zero.
        printf("look-ups, %s, %2d threads: %ld height and triangle look-ups in %.3f s -> %.2f M/s (%ld hits, mean height %.3f)\n",
               what, threads, count, elapsed, count / elapsed / 1e6, hits, hits ? sum / hits + oz : 0.0);
        return hits;
    };
    const int all = omp_get_max_threads();
    long hits = lookUp("random order", all);
    lookUp("random order", 8);
    lookUp("random order", 1);
    // As a point cloud is evaluated: block after block, neighbours after each other.
    {
        std::vector<long> order(lookups);
        for (long i = 0; i < lookups; ++i) order[i] = i;
        const double block = 2.0;
        // Block row times 1,000,000 plus block column. The 300 m extent has 150 columns of 2 m, so
        // a column never spills into the next row: 5 m east and 7 m north gives 3,000,002.
        auto key = [&](long i) {
            return (long long)((qy[i] - (y0 - oy)) / block) * 1000000 + (long long)((qx[i] - (x0 - ox)) / block);
        };
        // Sorts indices rather than coordinates, so that x and y can be rearranged by the same
        // order afterwards.
        std::sort(order.begin(), order.end(), [&](long a, long b) { return key(a) < key(b); });
        std::vector<double> sx(lookups), sy(lookups);
        for (long i = 0; i < lookups; ++i) {
            sx[i] = qx[order[i]];
            sy[i] = qy[order[i]];
        }
        qx.swap(sx);
        qy.swap(sy);
    }
    lookUp("block order", all);
    lookUp("block order", 8);
    lookUp("block order", 1);

    const long areaQueries = 1000000;
    for (int threads : {all, 8, 1}) {
        const long queries = threads == 1 ? areaQueries / 10 : areaQueries;
        long found = 0;
        t = Now();
#pragma omp parallel num_threads(threads) reduction(+ : found)
        {
            // One result array per thread, reused from query to query.
            CArray<long, long> area;
#pragma omp for schedule(static, 1024)
            // The positions are still in block order here, and the single-thread run takes the
            // first tenth of the queries.
            for (long i = 0; i < queries; ++i) {
                lib->KEP_GetTinInArea(qx[i] - 0.2, qy[i] - 0.2, qx[i] + 0.2, qy[i] + 0.2, &area);
                found += (long)area.GetSize();
            }
        }
        const double tArea = Now() - t;
        printf("area queries, block order, %2d threads: %ld 0.4 m squares in %.3f s -> %.2f M/s (%.1f candidates each)\n",
               threads, queries, tArea, queries / tArea / 1e6, (double)found / queries);
    }
    PrintMemory("with the query arrays", dataBytes);
    delete lib;
    // Exit code 1 when either registration failed or the first look-up run hit no triangle.
    return (pointResult || tinResult || hits == 0) ? 1 : 0;
}
