// Drawing of the registered data on the plan view and the extents of the data.
#pragma once

class REGISTERED_DATA_CLASS;

// Draws all registered data of DATA_Registered in the current graphics window (the main
// draw callback of the plan view).
void DATA_DrawAll();
void DATA_DrawPointClouds(REGISTERED_DATA_CLASS* data);
void DATA_DrawWitnessPoints(REGISTERED_DATA_CLASS* data);
// Widen the given values (in and out) by the bounding boxes of the point-cloud layers.
void DATA_GetPointExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* zmin, double* xmax,
                         double* ymax, double* zmax);
void DATA_GetSectionExtent(REGISTERED_DATA_CLASS* data, double* xmin, double* ymin, double* xmax, double* ymax);
// -1 when the section monitor is not waiting for a pick; else its pick marks end and 0.
int SEC_EndMonitorPick();
