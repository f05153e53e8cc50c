// The multi-resolution plan grid of the 3D view over all registered points: level 0 holds every
// point, each further level about half of the one before; a frame takes the finest level whose
// visible cells fit the point budget. Points are global numbers (the layers' points one layer
// after the other), kept as index lists into the layers' own arrays.
#pragma once
#include <cstdint>
#include <vector>

#include "survey3d/geo_types.h"
#include "survey3d/kep_types.h"
#include "view3d/gl3d_frustum.h"

// The lists of one level: plan cell c holds points[start[c]] .. points[start[c + 1] - 1].
struct GL3D_GRID_LEVEL {
    std::vector<uint32_t> start;
    std::vector<uint32_t> points;
    long long Count() const { return (long long)points.size(); }
};

struct POINT_DISPLAY_GRID {
    int ready;
    double x0, y0, cell;
    double halfX0, halfY0, halfCell;
    int nx, ny, halfNx, halfNy;
    std::vector<Z_MIN_MAX> zRange;       // nx * ny plan cells
    std::vector<GL3D_GRID_LEVEL> levels;
    std::vector<long long> layerStart;   // first global number of each layer, then the total
    POINT_DISPLAY_GRID() : ready(0), x0(0), y0(0), cell(0), halfX0(0), halfY0(0), halfCell(0),
                           nx(0), ny(0), halfNx(0), halfNy(0) {}
};

struct GL3D_POINT_SOURCE {
    const DXYZ* points;
    long count;
};

// One visible cell list of a selection.
struct GL3D_CELL_REF {
    const uint32_t* points;
    uint32_t count;
};

// Step callback of the build (the progress window); may be null.
typedef void (*GL3D_GRID_STEP)(void* context);

void GL3D_SetupGrid(POINT_DISPLAY_GRID* grid, double x0, double y0, double cell, int nx, int ny);
// Builds the grid over the layers; 0 when there is no point (the grid stays not ready).
int GL3D_BuildGrid(POINT_DISPLAY_GRID* grid, const GL3D_POINT_SOURCE* layers, int layerCount,
                   GL3D_GRID_STEP step = nullptr, void* context = nullptr);
void GL3D_FreeGrid(POINT_DISPLAY_GRID* grid);
// The visible cells of one level for a camera whose eye and target are in world coordinates
// (Z scaled); the number of points in them.
long long GL3D_SelectCells(const POINT_DISPLAY_GRID* grid, int level, const GL3D_CAMERA* camera,
                           int width, int height, std::vector<GL3D_CELL_REF>* out);
// The finest level whose visible points stay below the budget; 1 when that is level 0. When
// every level exceeds it, the last level's selection and 0.
int GL3D_SelectLevel(const POINT_DISPLAY_GRID* grid, const GL3D_CAMERA* camera, int width,
                     int height, long long budget, std::vector<GL3D_CELL_REF>* out,
                     int* levelOut = nullptr);
// The layer of a global number and its index in the layer.
inline int GL3D_LayerOf(const POINT_DISPLAY_GRID* g, uint32_t global, long* index)
{
    int lo = 0, hi = (int)g->layerStart.size() - 2;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if ((long long)global >= g->layerStart[mid])
            lo = mid;
        else
            hi = mid - 1;
    }
    *index = (long)(global - g->layerStart[lo]);
    return lo;
}
