/*
 * Draws the registered data into the current graphics window and widens extents supplied by the
 * caller. DATA_DrawAll is the entry: it sets the background, draws the view frames, picks the plan
 * content by planDrawingMode and then refreshes the 3D view if its window exists. Point clouds and
 * witness marks take colours either from common display settings or from entry arrays matched to
 * layers and groups by index, which can be shorter than these. Section drawing and section extents
 * go through DATA_Neighbours, where a null pointer means the step is skipped.
 */
#include "data/data_draw.h"

#include "data/neighbour_calls.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "data/pc_helpers.h"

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
        if (d->pointDisplay.shown)
            DATA_DrawPointClouds(d);
        // DATA_ClearSurfaces keeps object 0, so frames are drawn only once a second surface object
        // exists.
        if (d->surfaceObjects.GetSize() > 1)
            DATA_DrawFramesOnMap(d);
        if (d->sectionDisplay.shown)
            for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
                const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
                // An entry names its group by index, so an index outside the current groups is
                // passed over.
                if (e.shown && e.group >= 0 && e.group < d->sectionGroups.GetSize())
                    if (DATA_Neighbours.drawSectionEntry)
                        DATA_Neighbours.drawSectionEntry(d->sectionGroups[e.group], e.alignmentSet, e.alignment);
            }
    } else if (d->planDrawingMode == 1) {
        DATA_DrawTinsOnMap(d, 0, 0);
    }
    if (d->view3d.window) {
        // Only the sign of the request counts: one step up or down, held within 1 to 20, so 20
        // with a positive request stays 20. It is cleared once applied, or the size would step
        // again at the next draw; without a window it stays pending.
        if (MAP_PointSizeRequest != 0) {
            int size = d->view3d.pointSize + (MAP_PointSizeRequest > 0 ? 1 : -1);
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
            // With per-layer colours, a layer without an entry is skipped like a hidden one.
            if (i >= d->pointEntries.GetSize() || !d->pointEntries[i].shown)
                continue;
            DATA_POINT_LAYER_ENTRY& e = d->pointEntries[i];
            // The layer receives addresses, not copies, so they hold only until pointEntries is
            // resized; each draw sets them again for the layers it shows. Kind 3 is the single
            // colour; other kinds get a null colour pointer.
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
        // Unlike a cloud layer, a group without an entry is still drawn, in the common colour:
        // with three groups and two entries, group 2 takes witnessDisplay.colour.
        if (i < d->witnessEntries.GetSize() && !d->witnessEntries[i].shown)
            continue;
        unsigned int colour = d->witnessDisplay.colour;
        if (d->witnessDisplay.perGroupColour && i < d->witnessEntries.GetSize())
            colour = d->witnessEntries[i].colour;
        KEP_DrawPointMarks(d->witnessGroups[i].points, (int)colour, d->witnessDisplay.markSize);
    }
}

void DATA_GetPointExtent(REGISTERED_DATA_CLASS* d, double* xmin, double* ymin, double* zmin, double* xmax,
                         double* ymax, double* zmax)
{
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i) {
        const POINT_LAYER_RECORD& L = d->pointLayers[i];
        if (L.Count() > 0) {
            if (L.min_x < *xmin) *xmin = L.min_x;
            if (L.max_x > *xmax) *xmax = L.max_x;
            if (L.min_y < *ymin) *ymin = L.min_y;
            if (L.max_y > *ymax) *ymax = L.max_y;
        }
        if (L.min_z < *zmin) *zmin = L.min_z;
        if (L.max_z > *zmax) *zmax = L.max_z;
    }
}

void DATA_GetSectionExtent(REGISTERED_DATA_CLASS* d, double* xmin, double* ymin, double* xmax, double* ymax)
{
    for (INT_PTR i = 0; i < d->sectionGroups.GetSize(); ++i)
        if (DATA_Neighbours.widenGroupExtent)
            DATA_Neighbours.widenGroupExtent(d->sectionGroups[i], xmin, ymin, xmax, ymax);
}

int SEC_EndMonitorPick()
{
    if (!SEC_MonitorPickMode)
        return -1;
    if (DATA_Neighbours.clearPickMarks)
        DATA_Neighbours.clearPickMarks(6);
    return 0;
}
