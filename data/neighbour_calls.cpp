#include "data/neighbour_calls.h"

short MAP_InteractiveRedrawFlag = 0;
short MAP_PointSizeRequest = 0;
short MAP_PointSize = 1;
short SEC_MonitorPickMode = 0;

DATA_NEIGHBOUR_CALLS DATA_Neighbours = {};
