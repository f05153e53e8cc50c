// The extents of the registered data and the end of the section monitor's pick.
#pragma once

class REGISTERED_DATA_CLASS;

// Widen the given values (in and out) by the bounding boxes of the point-cloud layers.
void DATA_GetPointExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* zmin, double* xmax,
                         double* ymax, double* zmax);
// Widen the given values by the plan extent of every alignment of every management-section group.
void DATA_GetSectionExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* xmax, double* ymax);
// Unions the plan extents of the registered point clouds and management sections of
// DATA_Registered into the four values (which the caller starts at +/- the largest double);
// unchanged when nothing is there. The data object keeps the extent it found.
void DATA_GetPlanExtent(double* xmin, double* ymin, double* xmax, double* ymax);
// -1 when the section monitor is not waiting for a pick; else its pick marks end and 0.
int SEC_EndMonitorPick();
