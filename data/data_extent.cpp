// The extents of the registered data that the zoom commands, the restore and the 3D view start
// from, and the end of the section monitor's pick.
#include "data/data_extent.h"

#include <float.h>

#include "data/cd_group.h"
#include "data/data_hooks.h"
#include "data/neighbour_calls.h"
#include "data/registered_data.h"

// Only widens, so the caller must seed the minima high and the maxima low, as DATA_GetPlanExtent
// does.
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
    for (INT_PTR i = 0; i < d->sectionGroups.GetSize(); ++i) {
        CD_GROUP* cg = CD_GroupOf(d->sectionGroups[i]);
        // A group without construction data has no alignments to measure and adds nothing.
        if (!cg)
            continue;
        for (INT_PTR r = 0; r < cg->routes.GetSize(); ++r)
            for (INT_PTR s = 0; s < cg->routes[r]->sets.GetSize(); ++s)
                ALIGN_GetExtent(&cg->routes[r]->sets[s]->align, xmin, ymin, xmax, ymax);
    }
}

void DATA_GetPlanExtent(double* xmin, double* ymin, double* xmax, double* ymax)
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    // Holds a minimum and maximum pair for x, y and z in turn, each starting inverted so that the
    // first real value replaces both. If nothing is found, e[0] is still DBL_MAX and e[1]
    // -DBL_MAX, and the comparisons at the end leave the caller's values alone.
    double e[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    if (d->TotalPointCount() > 0)
        DATA_GetPointExtent(d, &e[0], &e[2], &e[4], &e[1], &e[3], &e[5]);
    if (d->sectionGroups.GetSize() > 0)
        DATA_GetSectionExtent(d, &e[0], &e[2], &e[1], &e[3]);
    // The data object's copy is overwritten on each call, not merged with the previous one. Only
    // point clouds supply z, so with sections alone the last pair stays inverted.
    for (int i = 0; i < 6; ++i)
        d->extent[i] = e[i];
    if (e[0] < *xmin) *xmin = e[0];
    if (e[2] < *ymin) *ymin = e[2];
    if (e[1] > *xmax) *xmax = e[1];
    if (e[3] > *ymax) *ymax = e[3];
}

int SEC_EndMonitorPick()
{
    if (!SEC_MonitorPickMode)
        return -1;
    // Called without a null check: the table must hold a function here, if only the stub of its
    // null default.
    DATA_NeighbourHooks.clearPickMarks(6);
    return 0;
}
