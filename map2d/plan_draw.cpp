/*
 * Paints the plan view from the one registered data set, with later drawing laid over earlier
 * drawing. DATA_DrawAll is the entry: planDrawingMode 0 gives point clouds, TIN frames and section
 * alignments, and mode 1 gives filled triangles followed by the frames. Layers, witness groups and
 * surfaces are paired with their display entries by index, and an entry list may be shorter than
 * its data list, so the index is tested against it before use. When the plan is done, the same
 * call brings a 3D view that has a window up to date.
 */
#include "map2d/plan_draw.h"

#include "data/data_hooks.h"
#include "data/neighbour_calls.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "map2d/align_plan_draw.h"
#include "data/pc_helpers.h"
#include "survey3d/kep_frames.h"
#include "survey3d/kep_lib.h"

#include <cmath>

namespace {
// The object is tested first because a surface entry may hold none; such a surface counts as
// having no triangles.
bool HasTriangles(const DATA_SURFACE_OBJECT& s) { return s.object && s.object->KEP_GetTinCount() > 0; }
}  // namespace

void DATA_DrawAll()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    GLIB_Attr.background = d->displayDefaults.darkBackground ? 0x40000000 : 0x40ffffff;
    // On a printer the page's background is the plan's: white paper where the screen is white,
    // swapped with white only where the screen is dark (the print job keeps the screen's value).
    if (GLIB_PrintJobOpen)
        GLIB_BackgroundColour = GLIB_Attr.background;
    GLIB_DrawViewFrames();
    if (d->planDrawingMode == 0) {
        // The shown switch is tested here because DATA_DrawPointClouds does not look at it.
        if (d->pointDisplay.shown)
            DATA_DrawPointClouds(d);
        // A lone surface gets no frames in this mode; mode 1 asks for them at any number of
        // surfaces.
        if (d->surfaceObjects.GetSize() > 1)
            GL3D_DrawFramesOnMap(d);
        if (d->sectionDisplay.shown)
            for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
                const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
                // The entry stores its group as an index, so with 3 groups only 0 to 2 are drawn
                // and -1 or 3 is skipped.
                if (e.shown && e.group >= 0 && e.group < d->sectionGroups.GetSize())
                    ALIGN_DrawSectionEntry(d->sectionGroups[e.group], e.alignmentSet, e.alignment);
            }
    } else if (d->planDrawingMode == 1) {
        GL3D_DrawTinsOnMap(d, 0, 0);
    }
    if (d->view3d.window) {
        // The request is used once: only its sign counts, and it is set back to 0 so that the next
        // redraw does not change the size again.
        if (MAP_PointSizeRequest != 0) {
            int size = d->view3d.pointSize + (MAP_PointSizeRequest > 0 ? 1 : -1);
            // Kept within 1 to 20: at 20 a request of +1 gives 21 and ends at 20, at 1 a request
            // of -1 gives 0 and ends at 1.
            d->view3d.pointSize = size < 1 ? 1 : size > 20 ? 20 : size;
            DATA_RedrawView3D(&d->view3d, 0);
            d->view3d.lastRedraw = 0;
            MAP_PointSizeRequest = 0;
        } else {
            DATA_RedrawView3DIfOpen(&d->view3d);
        }
    }
}

void DATA_DrawPointClouds(REGISTERED_DATA_CLASS* d)
{
    if (d->TotalPointCount() == 0)
        return;
    INT_PTR n = d->pointLayers.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        POINT_LAYER_RECORD& L = d->pointLayers[i];
        if (d->pointDisplay.perLayerColour) {
            // With colours per layer, a layer that has no entry is left out.
            if (i >= d->pointEntries.GetSize() || !d->pointEntries[i].shown)
                continue;
            DATA_POINT_LAYER_ENTRY& e = d->pointEntries[i];
            // The record receives addresses inside the entry, not copies, so they hold only while
            // the entry stays in place; each drawing sets them afresh.
            L.colourKind = &e.colourKind;
            L.singleColour = e.colourKind == 3 ? &e.colour : nullptr;
        } else {
            L.colourKind = &d->pointDisplay.colourKind;
            L.singleColour = d->pointDisplay.colourKind == 3 ? &d->pointDisplay.colour : nullptr;
        }
        KEP_ThinBlocksForView(&L);
    }
    DATA_DrawWitnessPoints(d);
    if (!d->displayDefaults.pointBatch) {
        GLIB_QueuePolyPoints();
        GLIB_PointBatchOn = false;
    }
}

void DATA_DrawWitnessPoints(REGISTERED_DATA_CLASS* d)
{
    if (!d->witnessDisplay.shown)
        return;
    for (INT_PTR i = 0; i < d->witnessGroups.GetSize(); ++i) {
        // A witness group without an entry is still drawn, in the common colour.
        if (i < d->witnessEntries.GetSize() && !d->witnessEntries[i].shown)
            continue;
        unsigned int colour = d->witnessDisplay.colour;
        if (d->witnessDisplay.perGroupColour && i < d->witnessEntries.GetSize())
            colour = d->witnessEntries[i].colour;
        KEP_DrawPointMarks(d->witnessGroups[i].points, (int)colour, d->witnessDisplay.markSize);
    }
}

// ---- TIN surfaces and their frames ------------------------------------------------------

void GL3D_DrawFramesOnMap(REGISTERED_DATA_CLASS* d)
{
    if (!d->tinDisplay.shown)
        return;
    const bool perItem = d->tinDisplay.style.surfaceFlag != 0;
    // The frame width is in millimetres on the screen.
    double width = d->tinPlan.outlineWidth;
    // The call returns the former width, which is put back after the loop; a return added in
    // between would have to restore it too.
    double previous = GLIB_SetLineWidthMm(width);
    CArray<double, double> X, Y;
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize() && i < d->tinEntries.GetSize(); ++i) {
        const DATA_SURFACE_STYLE& e = d->tinEntries[i].style;
        if (!(perItem ? e.outlineShown : d->tinDisplay.style.outlineShown) || !HasTriangles(d->surfaceObjects[i]))
            continue;
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        const int colour = (int)(perItem ? e.outlineColour : d->tinDisplay.style.outlineColour);
        double ox, oy, oz;
        lib->KEP_GetOrigin(&ox, &oy, &oz);
        KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
        for (int kind = 0; kind < 2; ++kind) {
            long frames = kind == 0 ? lib->KEP_GetOutsideFrameNumber() : lib->KEP_GetExclusionFrameNumber();
            for (long f = 0; f < frames; ++f) {
                long n = kind == 0 ? KEP_GetOutsideFrameXY(m, f, &X, &Y) : KEP_GetExclusionFrameXY(m, f, &X, &Y);
                // The library holds x = easting, y = northing, as the plan view and the points do.
                for (long k = 0; k < n; ++k) {
                    // The last point joins the first, which closes the frame: with n = 4, k = 3
                    // gives j = 0.
                    const long j = (k + 1) % n;
                    GLIB_DrawLineStyled(X[k] + ox, Y[k] + oy, X[j] + ox, Y[j] + oy, 0, colour, width / 4);
                }
            }
        }
    }
    GLIB_SetLineWidth(previous);
}

void GL3D_DrawTinsOnMap(REGISTERED_DATA_CLASS* d, int, int)
{
    const GLIB_VIEW& view = GLIB_Views[GLIB_State.currentView >= 0 ? GLIB_State.currentView : 0];
    CArray<long, long> found;
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize(); ++i) {
        if (!HasTriangles(d->surfaceObjects[i]))
            continue;
        // Only an entry can hide a surface here; one without an entry is drawn in the common
        // colour.
        if (i < d->tinEntries.GetSize() && !d->tinEntries[i].style.surfaceFlag)
            continue;
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        const int colour = (int)(d->tinDisplay.style.surfaceFlag && i < d->tinEntries.GetSize()
                                     ? d->tinEntries[i].style.surfaceColour
                                     : d->tinDisplay.style.surfaceColour);
        double ox, oy, oz;
        lib->KEP_GetOrigin(&ox, &oy, &oz);
        // The TIN line width is in millimetres on the screen.
        const double width = d->tinPlan.tinLineWidth;
        double previous = GLIB_SetLineWidthMm(width);
        // The view's world window and the library share x = easting, y = northing.
        const double wx1 = std::fmin(view.wx1, view.wx2), wx2 = std::fmax(view.wx1, view.wx2);
        const double wy1 = std::fmin(view.wy1, view.wy2), wy2 = std::fmax(view.wy1, view.wy2);
        // The library works relative to its origin, so the window is shifted into its coordinates:
        // a view from x = 1000 to 1200 with ox = 900 asks for 100 to 300.
        lib->KEP_GetTinInArea(wx1 - ox, wy1 - oy, wx2 - ox, wy2 - oy, &found);
        const KEP_TIN_POINT* tri = (const KEP_TIN_POINT*)lib->tinImage->data;
        const DXYZ* p = (const DXYZ*)lib->coordinateImage->data;
        for (INT_PTR k = 0; k < found.GetSize(); ++k) {
            const long t = found[k];
            if (t < 0 || t >= lib->tinImage->count)
                continue;
            double xs[3], ys[3];
            for (int c = 0; c < 3; ++c) {
                const DXYZ& q = p[tri[t].p[c]];
                xs[c] = q.x + ox;
                ys[c] = q.y + oy;
            }
            // The fill comes before the edges, which it would otherwise cover.
            GLIB_DrawPolygon(3, xs, ys, -2, -1, 1, colour, 255);
            for (int c = 0; c < 3; ++c)
                GLIB_DrawLineStyled(xs[c], ys[c], xs[(c + 1) % 3], ys[(c + 1) % 3], 7, (int)d->tinPlan.tinLineColour,
                                    width / 4);
        }
        GLIB_SetLineWidth(previous);
    }
    // Drawn after every surface so that no fill hides a frame.
    GL3D_DrawFramesOnMap(d);
}
