// The registered management sections in the 3D view: the planned profiles (blue) and the centre
// line through the section points (red), as line batches relative to the view's data origin.
#pragma once

class REGISTERED_DATA_CLASS;

// Both draw nothing without a group or with the management display off; they use the shown layer
// entries, each of which names one control-data set. Vertices are (survey Y, survey X, Z) minus
// the origin. Sections whose design height is unknown are left out.
void SEC_DrawSectionProfiles3D(REGISTERED_DATA_CLASS* data, double ox, double oy, double oz);
void SEC_DrawCentreLine3D(REGISTERED_DATA_CLASS* data, double ox, double oy, double oz);
// The drawing hook of the 3D view: both of the above with the view's origin.
void SEC_Draw3DHook(REGISTERED_DATA_CLASS* data);
