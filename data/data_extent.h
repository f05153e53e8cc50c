// The extents of the registered data and the end of the section monitor's pick.
#pragma once

class REGISTERED_DATA_CLASS;

// Widen the given values (in and out) by the bounding boxes of the point-cloud layers.
void DATA_GetPointExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* zmin, double* xmax,
                         double* ymax, double* zmax);
void DATA_GetSectionExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* xmax, double* ymax);
// -1 when the section monitor is not waiting for a pick; else its pick marks end and 0.
int SEC_EndMonitorPick();
