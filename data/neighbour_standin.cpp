// Until the map view, the alignment drawing and the section monitor exist.
#include "data/neighbour_calls.h"

short MAP_InteractiveRedrawFlag = 0;
short MAP_PointSizeRequest = 0;
short SEC_MonitorPickMode = 0;

void ALIGN_DrawSectionEntry(SECTION_GROUP_RECORD*, short, short) {}
void ALIGN_WidenGroupExtent(SECTION_GROUP_RECORD*, double*, double*, double*, double*) {}
void MEAS_ClearPickMarks(short) {}
