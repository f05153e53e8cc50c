// The section monitor's cross section: the points of the shown point clouds in a band around
// the section line with their distances along it and their elevations, the TIN profiles along
// the line, the drawing of window 11 and its extent, and the point size.
#include <float.h>
#include <math.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "construct/pick_helpers.h"
#include "construct/sec_monitor.h"
#include "construct/construct_hooks.h"
#include "data/data_services.h"
#include "data/pc_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_bounds.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_tinquery.h"

// Cuts a vertical section through the loaded point layers and surfaces and paints it with the
// distance along the line as x and the elevation as y. SEC_SetSectionLine stores the two ends;
// SEC_BuildSectionView then turns them round if the direction is reversed, collects the points
// through SEC_SelectBand and the surface lines through SEC_SurfaceProfile, and SEC_DrawMonitor
// paints what was stored. SEC_Monitor carries the view, the profiles, the marks and the point size
// between these steps. The view keeps layer and point numbers, not copies of the elevations, so it
// must be built again when the layers change.
SEC_MONITOR_STATE SEC_Monitor = {nullptr, 0.0f, 1, 0, {0, 0}, {}, {}, nullptr, {}, 0, 0};
namespace {
HWND NoPane(HWND, short, const char*, int) { return NULL; }
void NoPaneToClose() {}
void NoTitlePart(const char*) {}
void NoTitlePartToRemove() {}
}  // namespace

constexpr SEC_SHELL_HOOKS SEC_NullShellHooks = {NoPane, NoPaneToClose, NoTitlePart, NoTitlePartToRemove};
SEC_SHELL_HOOKS SEC_ShellHooks = SEC_NullShellHooks;

namespace {

bool HasTriangles(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    // The index is checked here because callers pass surface 0 without knowing whether a surface
    // is registered at all.
    if (i < 0 || i >= d->surfaceObjects.GetSize())
        return false;
    KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
    return lib && lib->KEP_GetTinCount() > 0;
}

// A surface layer is shown unless its entry says otherwise.
bool SurfaceShown(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    // A surface may have no entry yet; an index past the end of tinEntries therefore counts as
    // shown.
    return i >= d->tinEntries.GetSize() || d->tinEntries[i].style.surfaceFlag != 0;
}

// Colour of a surface's profile: its own in the per-layer mode, else the common one; -1 when
// the surface is hidden.
int SurfaceColour(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    // -1 shares the int with the colours, so callers must compare with -1 and not test for a
    // negative value.
    if (!SurfaceShown(d, i))
        return -1;
    const bool perLayer = d->tinDisplay.style.surfaceFlag != 0;
    // In the per-layer mode a surface without an entry falls through to the common colour.
    if (perLayer && i < d->tinEntries.GetSize())
        return (int)d->tinEntries[i].style.surfaceColour;
    return (int)d->tinDisplay.style.surfaceColour;
}

void DrawProfile(const std::vector<SEC_POLYLINE>& lines, int colour)
{
    // Declared outside the loop so that their memory is reused from one polyline to the next.
    std::vector<double> xs, ys;
    for (const SEC_POLYLINE& line : lines) {
        // A single point makes no line.
        if (line.size() < 2)
            continue;
        xs.resize(line.size());
        ys.resize(line.size());
        for (size_t k = 0; k < line.size(); ++k) {
            xs[k] = line[k].L;
            ys[k] = line[k].Z;
        }
        GLIB_DrawPolyline((int)line.size(), xs.data(), ys.data(), 0, colour);
    }
}

// Extends a range that the caller has already initialised. Empty profiles leave it untouched, so a
// start of DBL_MAX and -DBL_MAX still has lo above hi when nothing was found.
void WidenByProfiles(const std::vector<SEC_POLYLINE>& lines, double* lo, double* hi)
{
    for (const SEC_POLYLINE& line : lines)
        for (const SEC_LZ& p : line) {
            *lo = std::min(*lo, p.Z);
            *hi = std::max(*hi, p.Z);
        }
}

}  // namespace

// There is one view for the whole monitor: the first call allocates it and later calls return the
// same object without looking at data.
SECTION_VIEW* SEC_CreateSectionView(REGISTERED_DATA_CLASS* data)
{
    if (SEC_Monitor.view)
        return SEC_Monitor.view;
    SECTION_VIEW* v = new SECTION_VIEW();
    v->startX = v->endX = v->startY = v->endY = 0;
    v->count = 0;
    v->zmin = v->zmax = 0;
    // Until a section line is set, the width of the data in x serves as the length, so that the
    // extent has a width to zoom to.
    v->length = data && data->extent[1] >= data->extent[0] ? data->extent[1] - data->extent[0] : 0;
    SEC_Monitor.view = v;
    return v;
}

// Stores the line and its length only. The points and profiles still belong to the previous line
// until SEC_BuildSectionView runs.
void SEC_SetSectionLine(SECTION_VIEW* v, double x1, double y1, double x2, double y2)
{
    v->startX = x1;
    v->startY = y1;
    v->endX = x2;
    v->endY = y2;
    v->length = hypot(x2 - x1, y2 - y1);
}

// Fills four parallel arrays, in which entry k of layers, points, along and offset describes the
// same point. Blocks of each shown layer are first sifted against the band, then their points are
// tested in parallel and the hits joined in a fixed order.
void SEC_SelectBand(REGISTERED_DATA_CLASS* data, SECTION_VIEW* v)
{
    v->layers.RemoveAll();
    v->points.RemoveAll();
    v->along.RemoveAll();
    v->offset.RemoveAll();
    v->count = 0;
    v->length = hypot(v->endX - v->startX, v->endY - v->startY);
    // Half the step plus a centimetre on either side: a step of 1.0 gives 0.51, so points on the
    // nominal edge are kept.
    const double half = data->monitor.step * 0.5 + 0.01;
    const double X[2] = {v->startX, v->endX}, Y[2] = {v->startY, v->endY};
    double bx[4], by[4];
    MEAS_BandAroundSegment(X, Y, half, half, bx, by);
    const double len = v->length;
    // Unit vector of the line (the band's angle is 0 for a line without length).
    const bool degenerate = fabs(X[1] - X[0]) < GEO_TOLERANCE && fabs(Y[1] - Y[0]) < GEO_TOLERANCE;
    // A line without length gets the direction (1, 0), which avoids dividing by zero. With a band
    // length of 0 it then takes points within the tolerance of the start in x and within the
    // half-width in y.
    const double ux = degenerate ? 1.0 : (X[1] - X[0]) / len, uy = degenerate ? 0.0 : (Y[1] - Y[0]) / len;
    // The band is a rectangle: a point lies in it (boundary included, within the geometry
    // tolerance) when its distance along the line is within the line and its distance from it
    // within the half-width. Both come out of the test, so the points are taken with them.
    const double tol = GEO_TOLERANCE;
    const double bandLength = degenerate ? 0.0 : len;
    double xr[2], yr[2];
    KEP_PolylineBounds(xr, yr, bx, by, 4);
    // The hits of one piece. Each piece writes to its own record, so the threads need no lock.
    struct FOUND {
        std::vector<long> index;
        std::vector<double> along, offset;
    };
    for (INT_PTR Li = 0; Li < data->pointLayers.GetSize(); ++Li) {
        if (Li >= data->pointEntries.GetSize() || !data->pointEntries[Li].shown)
            continue;
        const POINT_LAYER_RECORD& layer = data->pointLayers[Li];
        const BLOCK_DIVISION& d = layer.division;
        // A layer whose block division is missing or incomplete is passed over, because the block
        // lookup below relies on it.
        if (layer.P_array.GetSize() == 0 || d.Xd <= 0 || d.Yd <= 0 || d.blocks.GetSize() != d.Zd)
            continue;
        // Layers whose bounds lie wholly outside the band's bounding box are dropped early;
        // touching bounds go on.
        if (xr[0] > layer.max_x || yr[0] > layer.max_y || xr[1] < layer.min_x || yr[1] < layer.min_y)
            continue;
        // The bounding box of the band gives the columns c0 to c1 and rows r0 to r1 to visit. For
        // a slanting line this includes blocks that the band misses, which the polygon test
        // removes later.
        const long c0 = IMP_BlockIndex(xr[0], layer.min_x, d.Div_x, d.Xd), c1 = IMP_BlockIndex(xr[1], layer.min_x, d.Div_x, d.Xd);
        const long r0 = IMP_BlockIndex(yr[0], layer.min_y, d.Div_y, d.Yd), r1 = IMP_BlockIndex(yr[1], layer.min_y, d.Div_y, d.Yd);
        const long nc = c1 - c0 + 1, nr = r1 - r0 + 1, blocks = d.Zd * nc * nr;
        const DXYZ* p = layer.P_array.GetData();
        // Blocks in the order of the layer's blocks (level, column, row); a large block is cut
        // into pieces so that all cores share it.
        const long kPiece = 16384;
        struct PIECE {
            long block;
            INT_PTR first, last;
        };
        std::vector<PIECE> pieces;
        for (long b = 0; b < blocks; ++b) {
            // Splits the running number into level, column and row, with the row running fastest.
            // With nc = 2, nr = 3 and b = 10, z is 1 and rest is 4, hence column c0 + 1 and row r0
            // + 1.
            const long z = b / (nc * nr), rest = b % (nc * nr);
            const long col = c0 + rest / nr, row = r0 + rest % nr;
            const BLOCK_INDEX_LIST& list = d.blocks[z].GetData()[col].GetData()[row];
            if (list.GetSize() == 0)
                continue;
            GEO_BOX box = {col * d.Div_x + layer.min_x, row * d.Div_y + layer.min_y, (col + 1) * d.Div_x + layer.min_x,
                           (row + 1) * d.Div_y + layer.min_y};
            // The outer blocks take the layer's own limits, since an edge calculated from the
            // block size need not coincide with them and points at the border could otherwise be
            // missed.
            if (col == d.Xd - 1) box.maxX = layer.max_x;
            if (row == d.Yd - 1) box.maxY = layer.max_y;
            if (col == 0) box.minX = layer.min_x;
            if (row == 0) box.minY = layer.min_y;
            if (GEO_PolygonVersusBox(&box, 4, bx, by) == 0)
                continue;
            // A list of 40000 points gives the pieces 0 to 16384, 16384 to 32768 and 32768 to
            // 40000, the end being exclusive.
            for (INT_PTR f = 0; f < list.GetSize(); f += kPiece)
                pieces.push_back(PIECE{b, f, std::min<INT_PTR>(list.GetSize(), f + kPiece)});
        }
        std::vector<FOUND> found(pieces.size());
#pragma omp parallel for schedule(dynamic, 1)
        // Scheduled dynamically because pieces differ in length and in the number of hits. The
        // layer data is only read here.
        for (long k = 0; k < (long)pieces.size(); ++k) {
            const PIECE& piece = pieces[k];
            // Must split the block number exactly as the loop that made the pieces does.
            const long z = piece.block / (nc * nr), rest = piece.block % (nc * nr);
            const BLOCK_INDEX_LIST& list = d.blocks[z].GetData()[c0 + rest / nr].GetData()[r0 + rest % nr];
            const long* idx = list.GetData();
            FOUND& out = found[k];
            for (INT_PTR j = piece.first; j < piece.last; ++j) {
                const DXYZ& q = p[idx[j]];
                const double dx = q.x - X[0], dy = q.y - Y[0];
                // a is the distance along the line and o the distance across it, positive to the
                // left. For a line from (0, 0) to (10, 0) the point (3, 0.4) gives a = 3 and o =
                // 0.4.
                const double a = dx * ux + dy * uy, o = dy * ux - dx * uy;
                if (a >= -tol && a <= bandLength + tol && o >= -half - tol && o <= half + tol) {
                    out.index.push_back(idx[j]);
                    out.along.push_back(a);
                    out.offset.push_back(o);
                }
            }
        }
        // The arrays grow once per layer by the exact number of hits. Copying in piece order makes
        // the result independent of which thread finished first.
        INT_PTR total = 0;
        for (const FOUND& f : found)
            total += (INT_PTR)f.index.size();
        const INT_PTR start = v->points.GetSize();
        v->points.SetSize(start + total);
        v->layers.SetSize(start + total);
        v->along.SetSize(start + total);
        v->offset.SetSize(start + total);
        INT_PTR at = start;
        for (const FOUND& f : found) {
            const size_t m = f.index.size();
            // An empty vector may have a null data pointer, which must not reach memcpy.
            if (!m)
                continue;
            memcpy(v->points.GetData() + at, f.index.data(), m * sizeof(long));
            memcpy(v->along.GetData() + at, f.along.data(), m * sizeof(double));
            memcpy(v->offset.GetData() + at, f.offset.data(), m * sizeof(double));
            for (size_t i = 0; i < m; ++i)
                v->layers.GetData()[at + (INT_PTR)i] = (short)Li;
            at += (INT_PTR)m;
        }
    }
    v->count = (long)v->points.GetSize();
    // The elevation range is left as it was here; SEC_BuildSectionView replaces it from the
    // profiles.
    if (v->count <= 0) {
        v->count = 0;
        return;
    }
    const long n = v->count;
    const short* layers = v->layers.GetData();
    const long* points = v->points.GetData();
    // Start values that the first elevation replaces. At least one point exists at this stage, so
    // they do not survive.
    double lo = DBL_MAX, hi = -DBL_MAX;
#pragma omp parallel for reduction(min : lo) reduction(max : hi)
    for (long k = 0; k < n; ++k) {
        const double z = data->pointLayers[layers[k]].P_array.GetData()[points[k]].z;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    v->zmin = lo;
    v->zmax = hi;
}

// Leaves out empty when the surface does not exist, has no triangles or is not cut by the line.
void SEC_SurfaceProfile(REGISTERED_DATA_CLASS* data, int surface, const SECTION_VIEW* v,
                        std::vector<SEC_POLYLINE>* out)
{
    out->clear();
    if (!HasTriangles(data, surface))
        return;
    // The surfaces are registered in plan coordinates, as the section line is.
    KEP_SECTION_LINES lines;
    // The ends go in as the view holds them, after any reversal, so the profile runs in the same
    // direction as the points.
    KEP_GetTinSection(data->surfaceObjects[surface].object, v->startX, v->startY, v->endX, v->endY, &lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const KEP_SECTION_LINE& line = lines[i];
        if (line.GetSize() == 0)
            continue;
        SEC_POLYLINE p((size_t)line.GetSize());
        for (INT_PTR k = 0; k < line.GetSize(); ++k)
            p[(size_t)k] = SEC_LZ{line[k].L, line[k].Z};
        out->push_back(std::move(p));
    }
}

// Reversal swaps the ends inside the view itself. A second call without setting the line again
// would therefore swap them back, so callers must store the line afresh before each build.
void SEC_BuildSectionView(REGISTERED_DATA_CLASS* data, SECTION_VIEW* v, int surfaces)
{
    if (data->sectionView.direction) {
        std::swap(v->startX, v->endX);
        std::swap(v->startY, v->endY);
    }
    SEC_SelectBand(data, v);
    SEC_SurfaceProfile(data, 0, v, &SEC_Monitor.surface0);
    SEC_Monitor.otherSurfaces.clear();
    // Surface 0 has a list of its own, hence the start at 1. Other surfaces are kept with their
    // number, which the drawing needs for their colour, and only when the line cuts them.
    if (surfaces) {
        for (INT_PTR i = 1; i < data->surfaceObjects.GetSize(); ++i) {
            SEC_SURFACE_PROFILE p;
            p.surface = (int)i;
            SEC_SurfaceProfile(data, (int)i, v, &p.lines);
            if (!p.lines.empty())
                SEC_Monitor.otherSurfaces.push_back(std::move(p));
        }
    } else {
        SEC_Monitor.surface0.clear();
    }
    // Without any point the elevation range comes from the profiles, so that the previous
    // section's range does not stay.
    if (v->count == 0) {
        double lo = DBL_MAX, hi = -DBL_MAX;
        WidenByProfiles(SEC_Monitor.surface0, &lo, &hi);
        for (const SEC_SURFACE_PROFILE& p : SEC_Monitor.otherSurfaces)
            WidenByProfiles(p.lines, &lo, &hi);
        // Neither points nor profiles were found. The range becomes 0 to 0, which
        // SEC_GetMonitorExtent widens to a visible height.
        if (lo > hi)
            lo = hi = 0;
        v->zmin = lo;
        v->zmax = hi;
    }
}

// Called back by the graphics group when it needs the limits of the picture. Without a view it
// returns a unit square, so the zoom has a size to work with.
void SEC_GetMonitorExtent(double* xmin, double* ymin, double* xmax, double* ymax)
{
    const SECTION_VIEW* v = SEC_Monitor.view;
    if (!v) {
        *xmin = *ymin = 0;
        *xmax = *ymax = 1;
        return;
    }
    double lo = v->zmin, hi = v->zmax;
    // The planned profile and the witness mark are part of the picture as well.
    for (const SEC_LZ& p : SEC_Monitor.planned) {
        lo = std::min(lo, p.Z);
        hi = std::max(hi, p.Z);
    }
    if (SEC_Monitor.witness) {
        lo = std::min(lo, SEC_Monitor.witness->z);
        hi = std::max(hi, SEC_Monitor.witness->z);
    }
    // A flat picture (one point, a level band) still gets a height of a metre.
    if (!(hi - lo > 1e-6)) {
        lo -= 0.5;
        hi += 0.5;
    }
    // Adds 5 percent of the length at each side and 10 percent of the height above and below. A
    // length of 20 with elevations 10 to 14 gives x from -1 to 21 and y from 9.6 to 14.4.
    const double L = v->length;
    *xmin = -0.05 * L;
    *xmax = 1.05 * L;
    *ymin = lo - 0.1 * (hi - lo);
    *ymax = hi + 0.1 * (hi - lo);
}

// Drawing callback of the monitor's group. It paints points first, then the marks, the surface
// profiles and finally the witness mark, so that later items lie on top.
void SEC_DrawMonitor()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    SECTION_VIEW* v = SEC_CreateSectionView(d);
    GLIB_Attr.background = d->displayDefaults.darkBackground ? 0x40000000 : 0x40ffffff;
    if (v->count > 0) {
        const double wpp = GLIB_GetWorldPerPixel(-1);
        double s = SEC_Monitor.factor * SEC_Monitor.unit * 0.5;
        // A point is never drawn smaller than a pixel.
        if (!(s >= wpp))
            s = wpp;
        const unsigned char symbol = d->displayDefaults.pointSymbol;
        const short* layers = v->layers.GetData();
        const long* points = v->points.GetData();
        for (long k = 0; k < v->count; ++k) {
            const short L = layers[k];
            // The view holds numbers from the last build, so both are checked against the arrays
            // as they stand now, and entries that no longer fit are skipped.
            if (L < 0 || L >= d->pointLayers.GetSize())
                continue;
            const POINT_LAYER_RECORD& layer = d->pointLayers[L];
            if (points[k] < 0 || points[k] >= layer.P_array.GetSize())
                continue;
            const double z = layer.P_array.GetData()[points[k]].z;
            const int colour = (int)KEP_GetPointColour(&layer, points[k]);
            const double x = v->along[k];
            if (symbol == 0)
                GLIB_DrawFilledCircle(x, z, s, 0, colour, 1, colour, 255);
            else if (symbol == 1)
                GLIB_DrawMark(x, z, 48, colour, colour, s, -1.0);
            else
                GLIB_DrawPoint(x, z, colour);
        }
        GLIB_QueuePolyPoints();
        // From the highest to the lowest point; a flat band gets the monitor's own heights so
        // that the line does not shrink to nothing.
        double top = v->zmax, bottom = v->zmin;
        if (!(top - bottom > 1e-6)) {
            double x1, x2;
            SEC_GetMonitorExtent(&x1, &bottom, &x2, &top);
        }
        // markState tells how many of the two marks are set: 1 draws the first, 2 draws both.
        if (SEC_Monitor.markState >= 1)
            GLIB_DrawLine(SEC_Monitor.marks[0], top, SEC_Monitor.marks[0], bottom, 7, 0x400000ff);
        if (SEC_Monitor.markState >= 2)
            GLIB_DrawLine(SEC_Monitor.marks[1], top, SEC_Monitor.marks[1], bottom, 7, 0x40ff0000);
    }
    if (d->tinDisplay.shown) {
        GLIB_SetLineWidth(0);
        const int c0 = SurfaceColour(d, 0);
        if (c0 != -1)
            DrawProfile(SEC_Monitor.surface0, c0);
        for (const SEC_SURFACE_PROFILE& p : SEC_Monitor.otherSurfaces) {
            const int c = SurfaceColour(d, p.surface);
            if (c != -1)
                DrawProfile(p.lines, c);
        }
    }
    const WITNESS_MARK* w = SEC_Monitor.witness;
    if (w && d->witnessDisplay.shown) {
        int colour = (int)d->witnessDisplay.colour;
        bool shown = true;
        if (d->witnessDisplay.perGroupColour) {
            // A group without an entry keeps the common colour and stays shown.
            if (w->group >= 0 && w->group < d->witnessEntries.GetSize()) {
                shown = d->witnessEntries[w->group].shown != 0;
                colour = (int)d->witnessEntries[w->group].colour;
            }
        }
        if (shown) {
            GLIB_DrawMark(w->along, w->z, 48, colour, -1, 2.0, 0.5);
            GLIB_DrawFilledCircle(w->along, w->z, d->witnessDisplay.markSize * 0.1, 0, colour, 1, 0x400000ff, 128);
        }
    }
}

// Fixes the point size unit from the present scale of the monitor, so it must run after the zoom
// to a new section. It redraws the monitor and leaves the plan selected.
void SEC_UpdatePointSizeUnit()
{
    short previous = GLIB_SelectView(SEC_MONITOR_VIEW);
    // The scale is read after the monitor's view was selected. The unit is a world length, so
    // points grow on the screen with later zooming in.
    SEC_Monitor.unit = (float)(GLIB_GetWorldPerPixel(SEC_MONITOR_VIEW) * 0.2);
    short keep = GLIB_CurrentWindow;
    GLIB_CurrentWindow = SEC_MONITOR_VIEW;
    GLIB_RedrawWindow();
    GLIB_CurrentWindow = keep;
    (void)previous;
    GLIB_SelectView(MEAS_PLAN_VIEW);
}

int SEC_ChangePointSize(int up)
{
    // The factor moves in steps of 1 between 1 and 11. At either limit nothing is redrawn and 0 is
    // returned.
    if (up ? SEC_Monitor.factor > 10 : SEC_Monitor.factor <= 1)
        return 0;
    SEC_Monitor.factor = (short)(SEC_Monitor.factor + (up ? 1 : -1));
    short keep = GLIB_CurrentWindow;
    // The redraw works on the current window, so the monitor takes that place for a moment and the
    // former window is put back.
    GLIB_CurrentWindow = SEC_MONITOR_VIEW;
    GLIB_RedrawWindow();
    GLIB_CurrentWindow = keep;
    GLIB_SelectView(MEAS_PLAN_VIEW);
    return 1;
}
