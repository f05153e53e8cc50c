// What the data model shares with the layers above it: the management-section groups of the
// control data and the state flag that the section monitor sets. The calls
// it makes of the construction-data tools are DATA_NeighbourHooks (data/data_hooks.h).
#pragma once

struct SECTION_GROUP_RECORD;

// Destroys and frees a management-section group.
void CTRL_DeleteSectionGroup(SECTION_GROUP_RECORD* group);

// Section monitor: non-zero while it waits for a pick.
extern short SEC_MonitorPickMode;
