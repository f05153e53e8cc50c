// What the data model shares with the layers above it: the management-section groups of the
// control data and the state flags that the 2D map view and the section monitor set. The calls
// it makes of the construction-data tools are DATA_NeighbourHooks (data/data_hooks.h).
#pragma once

struct SECTION_GROUP_RECORD;

// Destroys and frees a management-section group.
void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD* group);

// 2D map view: set to 1 around the repeated redraws of an interactive view change; and the
// point-size request of the button bar (+1 or -1, applied to the 3D view by the drawing).
extern short MAP_InteractiveRedrawFlag;
extern short MAP_PointSizeRequest;
// Point mark size of the plan drawing (1 .. 10): the button bar's "●" and "・" double and halve
// it, and the 2D drawing of point blocks scales its marks by it.
extern short MAP_PointSize;
// Section monitor: non-zero while it waits for a pick.
extern short SEC_MonitorPickMode;
