// The outside and exclusion frames of a large TIN: 2 million and 8 million triangles of a grid
// with scattered holes, built on 1, 2, 4, 8 and all threads, three rounds each, with the
// minimum, median and maximum time (goal on 8 threads: at most 1.0 s for 2 million triangles and
// 4 s for 8 million, and never slower with more threads).
#include <windows.h>
#include <omp.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "bench/bench_clock.h"
#include "survey3d/kep_lib.h"
#include "app/app_shell.h"

namespace {

bool Hole(int c, int r) { return (c * 7919 + r * 104729) % 211 == 0; }

KEP_LIB_SUB_CLASS* Register(int cells)
{
    KEP_LIB_SUB_CLASS* lib = new KEP_LIB_SUB_CLASS;
    lib->KEP_Open(NULL);
    lib->KEP_DeleteData(1);
    lib->KEP_AddPointStart();
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const double x = -5000.0 + c * 0.5, y = 12000.0 + r * 0.5;
            lib->KEP_AddPoint(x, y, 20.0 + 0.01 * x + 0.003 * y + 0.2 * std::sin(0.1 * x), nullptr);
        }
    if (lib->KEP_AddPointEnd()) return nullptr;
    lib->KEP_AddTinStart();
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            if (Hole(c, r)) continue;
            const long a = c + r * (cells + 1), b = a + 1, d = a + cells + 1, e = d + 1;
            lib->KEP_AddTin(a, b, e);
            lib->KEP_AddTin(a, e, d);
        }
    if (lib->KEP_AddTinEnd()) return nullptr;
    return lib;
}

void Measure(KEP_LIB_SUB_CLASS* lib, int threads, int rounds)
{
    omp_set_num_threads(threads);
    std::vector<double> t;
    for (int k = 0; k < rounds; ++k) {
        const double t0 = bench::Seconds();
        lib->KEP_GetManager()->BuildFrames();
        t.push_back(bench::Seconds() - t0);
    }
    std::sort(t.begin(), t.end());
    std::printf("  %2d threads: min %.3f s, median %.3f s, max %.3f s  (%ld outside, %ld exclusion frames)\n", threads,
                t.front(), t[t.size() / 2], t.back(), lib->KEP_GetOutsideFrameNumber(),
                lib->KEP_GetExclusionFrameNumber());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    const int all = std::max(omp_get_max_threads(), omp_get_num_procs());
    for (int cells : {1000, 2000}) {
        const double t0 = bench::Seconds();
        KEP_LIB_SUB_CLASS* lib = Register(cells);
        if (!lib) {
            std::printf("registration of %d x %d cells failed\n", cells, cells);
            return 1;
        }
        std::printf("TIN of %ld triangles (%d x %d cells, holes left out), registered in %.1f s\n",
                    lib->KEP_GetManager()->triangleCount, cells, cells, bench::Seconds() - t0);
        for (int threads : {1, 2, 4, 8, all})
            if (threads < all || (threads == all && threads != 8)) Measure(lib, threads, rounds);
        std::printf("  peak resident memory %.0f MB\n", bench::PeakResidentBytes() / 1048576.0);
        omp_set_num_threads(all);
        delete lib;
    }
    return 0;
}
