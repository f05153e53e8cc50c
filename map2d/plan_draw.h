// The plan view's drawing of the registered data: point clouds, witness marks, TIN surfaces and
// their frames, and the alignments of the management sections.
#pragma once

class REGISTERED_DATA_CLASS;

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
