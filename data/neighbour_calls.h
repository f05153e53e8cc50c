// Operations and globals of other areas that the data model uses: the management-section groups
// of the control data, the 2D map view's flags and the section monitor. neighbour_standin.cpp
// stands in for the map view, alignment drawing and section monitor until they are linked in.
#pragma once

struct SECTION_GROUP_RECORD;

// Destroys and frees a management-section group.
void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD* group);

// 2D map view: set to 1 around the repeated redraws of an interactive view change; and the
// point-size request of the button bar (+1 or -1, applied to the 3D view by the drawing).
extern short MAP_InteractiveRedrawFlag;
extern short MAP_PointSizeRequest;

// Construction-data tools: draws the alignment that a section layer entry selects (group,
// alignment set in the group, alignment in the set) on the current 2D view, and widens a plan
// extent by every alignment of a group.
void ALIGN_DrawSectionEntry(SECTION_GROUP_RECORD* group, short alignmentSet, short alignment);
void ALIGN_WidenGroupExtent(SECTION_GROUP_RECORD* group, double* xmin, double* ymin, double* xmax, double* ymax);
// Section monitor: non-zero while it waits for a pick; the pick marks of a display segment.
extern short SEC_MonitorPickMode;
void MEAS_ClearPickMarks(short segment);
