// Cell grids over 10 million points: the fine point grid by the two-pass fill (count, lists with
// their final room, fill) and the multi-level triangle grid, with time and memory.
#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "survey3d/geo_grid.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;

double WorkingSetMB()
{
    return bench::PeakResidentBytes() / 1048576.0;
}

// A deterministic cloud over 2 km x 1 km (xorshift).
std::vector<DXYZ> Cloud(long n)
{
    std::vector<DXYZ> p(n);
    unsigned long long s = 88172645463325252ULL;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (double)(s >> 11) / 9007199254740992.0;
    };
    for (long i = 0; i < n; ++i) p[i] = DXYZ{2000.0 * next(), 1000.0 * next(), 50.0 * next()};
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
    std::vector<DXYZ> pts = Cloud(n);
    const double before = WorkingSetMB();
    std::printf("points: %ld (%.0f MB of coordinates)\n", n, n * sizeof(DXYZ) / 1048576.0);

    for (double perCell : {4.0, 16.0}) {
        // Cell size for about perCell points per cell.
        const double size = std::sqrt(2000.0 * 1000.0 * perCell / n);
        double t0 = Seconds();
        MESH_PART_BOUNDED_CLASS grid;
        grid.SetBounds(0, 0, 2000, 1000, size);
        grid.ClearCounts();
        std::vector<long>& counts = grid.Counts();
        std::vector<long> cellOf(n);
        for (long i = 0; i < n; ++i) {
            long c, r;
            grid.GetCellOfPoint(pts[i].x, pts[i].y, &c, &r);
            cellOf[i] = c + r * grid.columns;
            counts[cellOf[i]]++;
        }
        grid.CreateCountedLists();
        for (long i = 0; i < n; ++i) grid.AddIndex(i, cellOf[i]);
        grid.FreeExtraLists();
        double t1 = Seconds();
        std::printf("fine grid, %.0f points per cell: %ld x %ld cells, %.3f s, index %.1f MB = %.2f bytes per point\n",
                    perCell, grid.columns, grid.rows, t1 - t0, grid.MemoryBytes() / 1048576.0,
                    (double)grid.MemoryBytes() / n);
    }

    // Multi-level grid of 10 million small triangles made of neighbouring points.
    {
        double t0 = Seconds();
        MESH_MULTI_LEVEL_CLASS grid;
        grid.Setup(0, 0, 2000, 1000, 1.0);
        const long tris = n - 2;
        for (long i = 0; i < tris; ++i) {
            // Keep triangles local: corners within a few metres of the first one.
            DXYZ tri[3] = {pts[i], {pts[i].x + 0.7, pts[i].y + 0.2, 0}, {pts[i].x + 0.1, pts[i].y + 0.9, 0}};
            grid.AddTriangle(i, 0, 1, 2, tri);
        }
        double t1 = Seconds();
        size_t grown = 0, bytes = 0;
        for (const MESH_PART_TABLE_CLASS& level : grid.levels) grown += level.MemoryBytes();
        for (MESH_PART_TABLE_CLASS& level : grid.levels) level.FreeExtraLists();
        for (const MESH_PART_TABLE_CLASS& level : grid.levels) bytes += level.MemoryBytes();
        double trimmed = Seconds() - t1;
        t1 = Seconds();
        std::vector<MESH_CELL_LIST> out;
        long found = 0;
        const int queries = 100000;
        for (int q = 0; q < queries; ++q) {
            double x = (double)(q * 7919LL % 1998), y = (double)(q * 104729LL % 998);
            grid.CollectBox(x, y, x + 2, y + 2, &out, 1);
            for (const MESH_CELL_LIST& l : out) found += l.count;
        }
        double t2 = Seconds();
        std::printf("triangle grid: %ld triangles, %.3f s to add (lists grown one by one: %.1f MB), trimmed in %.3f s to %.1f MB = %.2f bytes per triangle; "
                    "%d box queries of 2 m x 2 m %.3f s (%ld entries)\n",
                    tris, t1 - t0 - trimmed, grown / 1048576.0, trimmed, bytes / 1048576.0, (double)bytes / tris, queries, t2 - t1, found);
    }
    std::printf("peak working set %.0f MB (%.0f MB before the grids)\n", WorkingSetMB(), before);
    return 0;
}
