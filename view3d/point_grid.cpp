// Building the point display grid and choosing its level per frame.
#include "view3d/point_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
// Up to and including 10000 points the whole cloud is one cell, so culling shows or hides it as a
// whole.
const long long kSmallCloud = 10000;
// A level with fewer points than this is not thinned again; a cloud of 10001 to 19999 points is
// gridded but has level 0 alone.
const long long kLevelFloor = 20000;

void Step(GL3D_GRID_STEP step, void* context)
{
    if (step)
        step(context);
}
}  // namespace

// Also lays out a plan grid of double cell size, shifted half a cell down and left: x0 = 10, cell
// = 2, nx = 5 give halfX0 = 9, halfCell = 4, halfNx = 3, so 9 to 21 covers 10 to 20. It empties
// the levels, so it must run before they are filled.
void GL3D_SetupGrid(POINT_DISPLAY_GRID* g, double x0, double y0, double cell, int nx, int ny)
{
    g->x0 = x0;
    g->y0 = y0;
    g->cell = cell;
    g->halfX0 = x0 - cell / 2;
    g->halfY0 = y0 - cell / 2;
    g->halfCell = 2 * cell;
    g->nx = nx;
    g->ny = ny;
    g->halfNx = nx / 2 + 1;
    g->halfNy = ny / 2 + 1;
    g->levels.clear();
    g->ready = 1;
}

// Swapping with an empty temporary gives the memory back, which clear() need not do. The cell
// geometry and layerStart stay as they were.
void GL3D_FreeGrid(POINT_DISPLAY_GRID* g)
{
    std::vector<Z_MIN_MAX>().swap(g->zRange);
    std::vector<GL3D_GRID_LEVEL>().swap(g->levels);
    g->ready = 0;
}

int GL3D_BuildGrid(POINT_DISPLAY_GRID* g, const GL3D_POINT_SOURCE* layers, int layerCount,
                   GL3D_GRID_STEP step, void* context)
{
    GL3D_FreeGrid(g);
    // Running totals with a leading 0: layer counts 3, 0, 5 give 0, 3, 3, 8. GL3D_LayerOf takes
    // the last start not above a number, so global 3 falls in the third layer and the empty one is
    // passed over.
    g->layerStart.assign(1, 0);
    long long n = 0;
    for (int k = 0; k < layerCount; ++k) {
        n += layers[k].count > 0 ? layers[k].count : 0;
        g->layerStart.push_back(n);
    }
    // Global numbers are stored as 32-bit values, so a larger total is refused. The grid is then
    // left freed and not ready.
    if (n == 0 || n > 0xFFFFFFFFLL)
        return 0;

    // The extent of the points themselves, enlarged by 0.1 % on each side.
    double mn[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, mx[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int k = 0; k < layerCount; ++k) {
        const DXYZ* p = layers[k].points;
        // An empty layer leaves these at their start values, which change nothing when folded into
        // mn and mx below.
        double a0 = DBL_MAX, a1 = DBL_MAX, a2 = DBL_MAX, b0 = -DBL_MAX, b1 = -DBL_MAX, b2 = -DBL_MAX;
#pragma omp parallel for reduction(min : a0, a1, a2) reduction(max : b0, b1, b2)
        for (long i = 0; i < layers[k].count; ++i) {
            a0 = std::min(a0, p[i].x);
            a1 = std::min(a1, p[i].y);
            a2 = std::min(a2, p[i].z);
            b0 = std::max(b0, p[i].x);
            b1 = std::max(b1, p[i].y);
            b2 = std::max(b2, p[i].z);
        }
        mn[0] = std::min(mn[0], a0);
        mn[1] = std::min(mn[1], a1);
        mn[2] = std::min(mn[2], a2);
        mx[0] = std::max(mx[0], b0);
        mx[1] = std::max(mx[1], b1);
        mx[2] = std::max(mx[2], b2);
    }
    const double dx = mx[0] - mn[0], dy = mx[1] - mn[1], dz = mx[2] - mn[2];
    const double X0 = mn[0] - 0.001 * dx, W = dx * 1.002;
    const double Y0 = mn[1] - 0.001 * dy, H = dy * 1.002;
    const double Z0 = mn[2] - 0.001 * dz, D = dz * 1.002;
    double cell, zCell;
    int nx, ny, nz;
    if (n > kSmallCloud) {
        // One hundredth of the longer side, so cells are square: sides of 100 and 45.5 give W =
        // 100.2, cell = 1.002 and ny = 46. The + 1 covers the part cell at the far edge.
        cell = std::max(W * 0.01, H * 0.01);
        zCell = D * 0.05;
        nz = zCell > 0 ? (int)(D / zCell) + 1 : 1;
        nx = cell > 0 ? (int)(W / cell) + 1 : 1;
        ny = cell > 0 ? (int)(H / cell) + 1 : 1;
    } else {
        cell = std::max(W, H);
        nx = ny = nz = 1;
        zCell = D;
    }
    // The negated test also catches NaN. A cell size of 0 would make the divisions below
    // meaningless; a flat cloud likewise gets zCell = 1 with a single Z layer.
    if (!(cell > 0))
        cell = 1.0;  // every point at one place
    if (!(zCell > 0))
        zCell = 1.0;
    GL3D_SetupGrid(g, X0, Y0, cell, nx, ny);
    const long long plan = (long long)nx * ny, cells3 = plan * nz;

    // 3D cell of every point (clamped: a point outside the extent goes to the border cell).
    std::vector<uint32_t> cellOf((size_t)n);
    for (int k = 0; k < layerCount; ++k) {
        const DXYZ* p = layers[k].points;
        const long long base = g->layerStart[k];
#pragma omp parallel for schedule(static)
        for (long i = 0; i < layers[k].count; ++i) {
            long long cx = (long long)((p[i].x - X0) / cell), cy = (long long)((p[i].y - Y0) / cell);
            long long cz = (long long)((p[i].z - Z0) / zCell);
            cx = cx < 0 ? 0 : cx >= nx ? nx - 1 : cx;
            cy = cy < 0 ? 0 : cy >= ny ? ny - 1 : cy;
            cz = cz < 0 ? 0 : cz >= nz ? nz - 1 : cz;
            // Plan cell first, Z layer last: the layers of one plan cell lie exactly plan entries
            // apart, which the joining step relies on.
            cellOf[(size_t)(base + i)] = (uint32_t)(cx + cy * nx + cz * plan);
        }
    }
    // Counts per 3D cell.
    std::vector<uint32_t> start3((size_t)cells3 + 1, 0);
    // Each count goes one slot up, so the running sum turns it into start offsets: counts 2, 0, 3
    // become 0, 2, 2, 5.
    for (long long i = 0; i < n; ++i)
        ++start3[cellOf[(size_t)i] + 1];
    for (long long c = 0; c < cells3; ++c)
        start3[c + 1] += start3[c];
    Step(step, context);

    // Level 0: the global numbers in their cells, in increasing order, filled by two sections
    // that own the lower and the upper half of the cells.
    GL3D_GRID_LEVEL level0;
    level0.points.resize((size_t)n);
    {
        // A write cursor per cell, separate from start3, which must stay intact as the level's
        // offsets. The two sections touch different cursors and different output slots, so they
        // need no lock.
        std::vector<uint32_t> fill(start3.begin(), start3.end() - 1);
        const uint32_t half = (uint32_t)(cells3 / 2);
#pragma omp parallel sections
        {
#pragma omp section
            for (long long i = 0; i < n; ++i) {
                uint32_t c = cellOf[(size_t)i];
                if (c < half)
                    level0.points[fill[c]++] = (uint32_t)i;
            }
#pragma omp section
            for (long long i = 0; i < n; ++i) {
                uint32_t c = cellOf[(size_t)i];
                if (c >= half)
                    level0.points[fill[c]++] = (uint32_t)i;
            }
        }
    }
    std::vector<uint32_t>().swap(cellOf);
    level0.start = start3;
    Step(step, context);

    // Further levels: a cell with at least half the average count of the non-empty cells keeps
    // every second point, a smaller one all of its points.
    std::vector<GL3D_GRID_LEVEL> levels3;
    levels3.push_back(std::move(level0));
    while (levels3.back().Count() >= kLevelFloor) {
        // This reference holds until the push_back at the end of the pass, which may move the
        // vector's elements; each pass takes it anew.
        const GL3D_GRID_LEVEL& prev = levels3.back();
        long long nonEmpty = 0;
        for (long long c = 0; c < cells3; ++c)
            nonEmpty += prev.start[c + 1] > prev.start[c];
        if (nonEmpty == 0)
            break;
        // With 100000 points in 2000 non-empty cells the average is 50 and t = 25: a cell of 25
        // keeps 13, a cell of 24 keeps all. No occupied cell is ever emptied.
        const long long t = (prev.Count() / nonEmpty) / 2;
        GL3D_GRID_LEVEL next;
        next.start.assign((size_t)cells3 + 1, 0);
        for (long long c = 0; c < cells3; ++c) {
            long long cnt = prev.start[c + 1] - prev.start[c];
            // This count must equal what the copy loop below writes, since the cells are filled in
            // parallel into ranges fixed here.
            next.start[c + 1] = next.start[c] + (uint32_t)(cnt >= t && cnt > 0 ? (cnt - 1) / 2 + 1 : cnt);
        }
        if ((long long)next.start[cells3] >= prev.Count())
            break;  // no longer fewer points
        next.points.resize(next.start[cells3]);
#pragma omp parallel for schedule(dynamic, 64)
        for (long long c = 0; c < cells3; ++c) {
            const uint32_t a = prev.start[c], b = prev.start[c + 1];
            uint32_t o = next.start[c];
            const bool thin = (long long)(b - a) >= t;
            for (uint32_t j = a; j < b; j += thin ? 2 : 1)
                next.points[o++] = prev.points[j];
        }
        levels3.push_back(std::move(next));
    }
    Step(step, context);

    // Plan-only levels: the Z layers of each plan cell joined in Z order.
    g->levels.resize(levels3.size());
    for (size_t L = 0; L < levels3.size(); ++L) {
        GL3D_GRID_LEVEL& src = levels3[L];
        GL3D_GRID_LEVEL& dst = g->levels[L];
        dst.start.assign((size_t)plan + 1, 0);
        for (long long c = 0; c < plan; ++c) {
            uint32_t cnt = 0;
            for (int z = 0; z < nz; ++z)
                cnt += src.start[c + z * plan + 1] - src.start[c + z * plan];
            dst.start[c + 1] = dst.start[c] + cnt;
        }
        dst.points.resize(src.points.size());
#pragma omp parallel for schedule(dynamic, 64)
        for (long long c = 0; c < plan; ++c) {
            uint32_t o = dst.start[c];
            for (int z = 0; z < nz; ++z) {
                const long long k = c + z * plan;
                std::copy(src.points.begin() + src.start[k], src.points.begin() + src.start[k + 1],
                          dst.points.begin() + o);
                o += src.start[k + 1] - src.start[k];
            }
        }
        // Each source level is released once joined, so the 3D and plan lists are not all held
        // together.
        std::vector<uint32_t>().swap(src.points);
        std::vector<uint32_t>().swap(src.start);
    }

    // Z range of every plan cell from the level-0 points.
    g->zRange.assign((size_t)plan, Z_MIN_MAX{FLT_MAX, -FLT_MAX});
    const GL3D_GRID_LEVEL& l0 = g->levels[0];
#pragma omp parallel for schedule(dynamic, 64)
    for (long long c = 0; c < plan; ++c) {
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (uint32_t j = l0.start[c]; j < l0.start[c + 1]; ++j) {
            long index;
            int L = GL3D_LayerOf(g, l0.points[j], &index);
            float z = (float)layers[L].points[index].z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        g->zRange[c] = Z_MIN_MAX{lo, hi};
    }
    Step(step, context);
    // A successful build makes five step calls in all; the early return of 0 makes none.
    Step(step, context);
    return 1;
}

long long GL3D_SelectCells(const POINT_DISPLAY_GRID* g, int level, const GL3D_CAMERA* camera,
                           int width, int height, std::vector<GL3D_CELL_REF>* out)
{
    out->clear();
    if (!g->ready || level < 0 || level >= (int)g->levels.size())
        return 0;
    GL3D_FRUSTUM f;
    GL3D_SetupFrustum(&f, camera, camera->viewAngle, width, height);
    const GL3D_GRID_LEVEL& L = g->levels[level];
    long long total = 0;
    for (int r = 0; r < g->ny; ++r)
        for (int c = 0; c < g->nx; ++c) {
            const size_t i = (size_t)c + (size_t)r * g->nx;
            const uint32_t cnt = L.start[i + 1] - L.start[i];
            const Z_MIN_MAX& z = g->zRange[i];
            if (cnt == 0 || z.zMin > z.zMax)
                continue;
            const double x0 = g->x0 + c * g->cell, y0 = g->y0 + r * g->cell;
            if (GL3D_BoxHidden(&f, x0, x0 + g->cell, y0, y0 + g->cell, z.zMin - 0.001,
                               z.zMax + 0.001))
                continue;
            // The reference points into the level's own array, so a selection is valid only until
            // the grid is rebuilt or freed.
            out->push_back(GL3D_CELL_REF{L.points.data() + L.start[i], cnt});
            total += cnt;
        }
    return total;
}

int GL3D_SelectLevel(const POINT_DISPLAY_GRID* g, const GL3D_CAMERA* camera, int width, int height,
                     long long budget, std::vector<GL3D_CELL_REF>* out, int* levelOut)
{
    const int levels = (int)g->levels.size();
    for (int L = 0; L < levels; ++L) {
        long long total = GL3D_SelectCells(g, L, camera, width, height, out);
        // The total must be strictly below the budget. With visible totals 900000, 460000 and
        // 240000 and a budget of 500000, level 1 is taken and the result is 0, as points were left
        // out.
        if (total < budget || L == levels - 1) {
            if (levelOut)
                *levelOut = L;
            return total < budget && L == 0 ? 1 : 0;
        }
    }
    // Reached only when the grid has no levels.
    out->clear();
    if (levelOut)
        *levelOut = -1;
    return 0;
}
