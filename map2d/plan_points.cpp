// The plan view's drawing of point layers and witness marks: the layer's points thinned by the
// view's scale, and the marks of a witness-point group.
#include "map2d/plan_draw.h"

#include <omp.h>
#include <utility>
#include <vector>

#include "data/pc_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "sys/diag.h"

short MAP_InteractiveRedrawFlag = 0;
short MAP_PointSizeRequest = 0;
short MAP_PointSize = 1;

void KEP_ThinBlocksForView(const POINT_LAYER_RECORD* layer)
{
    long N = layer->Count();
    const BLOCK_DIVISION& d = layer->division;
    if (N == 0 || d.Xd <= 0 || d.Yd <= 0 || d.Zd <= 0 || d.blocks.GetSize() != d.Zd)
        return;
    DATA_CheckLayerColouring(layer);
    double w = GLIB_GetWorldPerPixel(-1);
    if (!(w > 0.0))
        return;
    // A layer whose points share a coordinate has no spacing or no block size: one pixel each.
    double spacing = layer->spacing > 0.0 ? layer->spacing : w;
    double divx = d.Div_x > 0.0 ? d.Div_x : w;
    double divy = d.Div_y > 0.0 ? d.Div_y : w;
    double scale = w / spacing * 5.0;
    long di = scale >= (double)N ? N : (long)scale;
    if (di < 1)
        di = 1;
    double mesh = divx / w > divy / w ? divx / w : divy / w;
    bool onePerBlock = mesh < 1.0;
    int jn = 1;
    if (onePerBlock) {
        double step = 1.0 / mesh;
        jn = step > 1e6 ? 1000000 : (int)step;
        if (jn < 1)
            jn = 1;
        DIAG_Trace("　--- > ブロック抜き\n");
    }
    if (MAP_InteractiveRedrawFlag)
        di = di > N / 5 ? N : di * 5;
    DIAG_Trace("scale = %f,   di = %ld\n", scale, di);
    DIAG_Trace("mesh_scale = %f,  jn = %d\n", mesh, jn);
    GLIB_FlushPolylineBatch();
    GLIB_PointBatchOn = true;
    // The button bar's point size: above 1 every drawn point is a mark whose half size is that
    // many pixels (also where the view is thinned to single pixels). The size is given to the
    // mark in millimetres of display, a quarter pixel above the whole half size so that the
    // library's rounding keeps it.
    const int pointSize = MAP_PointSize < 1 ? 1 : MAP_PointSize > 10 ? 10 : MAP_PointSize;
    double markSize = GLIB_Attr.markSize * 0.2;
    if (pointSize > 1 && GLIB_State.pixPer100mm > 0)
        markSize = (2.0 * pointSize + 0.5) * 100.0 / GLIB_State.pixPer100mm;
    const bool asMarks = scale <= 1.0 || pointSize > 1;
    const GLIB_VIEW& v = GLIB_Views[GLIB_State.currentView >= 0 ? GLIB_State.currentView : 0];
    double vx0 = v.wx1 < v.wx2 ? v.wx1 : v.wx2, vx1 = v.wx1 < v.wx2 ? v.wx2 : v.wx1;
    double vy0 = v.wy1 < v.wy2 ? v.wy1 : v.wy2, vy1 = v.wy1 < v.wy2 ? v.wy2 : v.wy1;
    const DXYZ* p = layer->P_array.GetData();
    long Xd = d.Xd, Yd = d.Yd, Zd = d.Zd;
    // The points of each block column and row in view are chosen and coloured by the threads,
    // each cell into a list of its own; the lists are then drawn one after the other in the
    // order of the cells, so that the picture is the same at every number of threads (a later
    // point covers an earlier one).
    std::vector<std::pair<long, long>> cells;
    for (long col = 0; col < Xd; col += jn) {
        double cx0 = layer->min_x + col * divx;
        if (cx0 > vx1 || cx0 + divx < vx0)
            continue;
        for (long row = 0; row < Yd; row += jn) {
            double cy0 = layer->min_y + row * divy;
            if (!(cy0 > vy1 || cy0 + divy < vy0))
                cells.push_back({col, row});
        }
    }
    const long C = (long)cells.size();
    std::vector<std::vector<GLIB_WORLD_POINT>> chosen((size_t)C);
#pragma omp parallel for schedule(dynamic, 1)
    for (long c = 0; c < C; ++c) {
        const long col = cells[(size_t)c].first, row = cells[(size_t)c].second;
        std::vector<GLIB_WORLD_POINT>& out = chosen[(size_t)c];
        // The list is sized once for the points the steps can choose: growing it step by step
        // has every thread take the heap's lock again and again.
        size_t most = 0;
        for (long z = 0; z < Zd; z += jn) {
            const INT_PTR count = d.blocks.GetData()[z].GetData()[col].GetData()[row].GetSize();
            most += onePerBlock ? (count ? 1 : 0) : (size_t)((count + di - 1) / di);
        }
        out.reserve(most);
        for (long z = 0; z < Zd; z += jn) {
            const BLOCK_INDEX_LIST& list = d.blocks.GetData()[z].GetData()[col].GetData()[row];
            INT_PTR count = list.GetSize();
            INT_PTR step = onePerBlock ? (count ? count : 1) : di;
            for (INT_PTR k = 0; k < count; k += step) {
                long i = list.GetData()[k];
                const DXYZ& q = p[i];
                if (q.x < vx0 || q.x > vx1 || q.y < vy0 || q.y > vy1)
                    continue;
                out.push_back(GLIB_WORLD_POINT{q.x, q.y, (int)KEP_GetPointColour(layer, i)});
            }
        }
    }
    for (long c = 0; c < C; ++c) {
        std::vector<GLIB_WORLD_POINT>& list = chosen[(size_t)c];
        if (asMarks) {
            for (const GLIB_WORLD_POINT& q : list)
                GLIB_DrawMark(q.x, q.y, -1, q.colour, q.colour, markSize, -1.0);
        } else {
            GLIB_DrawPoints(list.data(), (long)list.size());
        }
        std::vector<GLIB_WORLD_POINT>().swap(list);
    }
    GLIB_QueuePolyPoints();
    GLIB_PointBatchOn = false;
}

void KEP_DrawPointMarks(const CArray<WITNESS_POINT, const WITNESS_POINT&>& points, int colour, double size)
{
    // The mark and the disc are sized in millimetres on the screen, as the mark's size is: the
    // cross reaches `size` mm from the point, the disc half as far (its radius in world units
    // of the current view), so that the point stays marked at every zoom.
    const double radius = 0.5 * size * GLIB_State.pixPer100mm * 0.01 * GLIB_GetWorldPerPixel(-1);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        const WITNESS_POINT& w = points[i];
        GLIB_DrawMark(w.y, w.x, 48, 0x40000000, -1, 2.0 * size, 0.5);
        GLIB_DrawFilledCircle(w.y, w.x, radius, 0, 0x40000000, 1, colour, 128);
    }
}
