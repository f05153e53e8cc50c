// Outline of a registered TIN: the closed loops of its open edges (edges of one triangle
// only). Loops inside another loop are exclusion frames (holes), the others outside frames.
// The loops are built on demand (KEP_LIB_MANAGER_CLASS::BuildFrames) and emptied whenever the
// TIN changes. A frame lists point indices in walking order; the first is not repeated.
//
// The accessors below size the arrays to the frame's point count, copy the origin-relative
// coordinates in loop order and answer the count; the frame number must be below the count.
#pragma once
#include "survey3d/kep_manager.h"

long KEP_GetOutsideFrameXY(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                           CArray<double, double>* x, CArray<double, double>* y);
long KEP_GetOutsideFrameXYZ(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                            CArray<double, double>* x, CArray<double, double>* y,
                            CArray<double, double>* z);
long KEP_GetExclusionFrameXY(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                             CArray<double, double>* x, CArray<double, double>* y);
long KEP_GetExclusionFrameXYZ(const KEP_LIB_MANAGER_CLASS* manager, long frame,
                              CArray<double, double>* x, CArray<double, double>* y,
                              CArray<double, double>* z);
