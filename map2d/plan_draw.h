// The plan view's drawing of the registered data: point clouds, witness marks, TIN surfaces and
// their frames, and the alignments of the management sections.
#pragma once

#include "afx.h"

class REGISTERED_DATA_CLASS;
struct POINT_LAYER_RECORD;
struct WITNESS_POINT;

// Set to 1 around the repeated redraws of an interactive view change (the point drawing thins
// more); the point-size request of the button bar (+1 or -1, applied to the 3D view by the
// drawing); the point mark size of the plan drawing (1 .. 10), doubled and halved by the bar's
// "●" and "・".
extern short MAP_InteractiveRedrawFlag;
extern short MAP_PointSizeRequest;
extern short MAP_PointSize;

// Draws all registered data of DATA_Registered in the current graphics window (the main
// draw callback of the plan view).
void DATA_DrawAll();
void DATA_DrawPointClouds(REGISTERED_DATA_CLASS* data);
void DATA_DrawWitnessPoints(REGISTERED_DATA_CLASS* data);
// The outside and exclusion frames of every surface with triangles, as closed polylines.
void GL3D_DrawFramesOnMap(REGISTERED_DATA_CLASS* data);
// The triangles of every shown surface that touch the current view, filled with their edges,
// then the frames.
void GL3D_DrawTinsOnMap(REGISTERED_DATA_CLASS* data, int a, int b);
// Draws the layer's points on the current view of the 2D graphics window, thinned by scale.
void KEP_ThinBlocksForView(const POINT_LAYER_RECORD* layer);
// Marks of a witness-point group at their plan positions (survey Y, survey X).
void KEP_DrawPointMarks(const CArray<WITNESS_POINT, const WITNESS_POINT&>& points, int colour, double size);
