// The station and offset of a point for a command on the GUI thread.
#pragma once
#include "survey3d/align_geometry.h"

// Station and offset of a point (ALIGN_FindStationOffset): no foot shows "中心線への垂線計算失敗".
int ALIGN_StationOffset(double px, double py, const ALIGN_RECORD* a, double* offset, double* footX, double* footY,
                        double* station);
