// The extents of the registered data that the zoom commands, the restore and the 3D view start
// from, and the end of the section monitor's pick.
#include "data/data_extent.h"

#include "data/data_hooks.h"
#include "data/neighbour_calls.h"
#include "data/registered_data.h"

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
        DATA_NeighbourHooks.widenGroupExtent(d->sectionGroups[i], xmin, ymin, xmax, ymax);
}

int SEC_EndMonitorPick()
{
    if (!SEC_MonitorPickMode)
        return -1;
    DATA_NeighbourHooks.clearPickMarks(6);
    return 0;
}
