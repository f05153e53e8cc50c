// Loading a control-data file into a new management-section group of the data object (used by
// the restore of a save file until the construction tools install theirs).
#pragma once
#include "data/registered_data.h"

struct SECTION_GROUP_RECORD;

// Reads a control-data or RoadGM file into a new group (made with new, not yet in the data
// object); *kind is the reader's result. The group holds the RoadGM reader of a RoadGM file, and
// no reader points at the file afterwards.
SECTION_GROUP_RECORD* CTRL_ReadControlDataGroup(const char* file, short* kind);
// Index of the new group appended to the data object's groups, or -1 (after the reader's message)
// when the file yields no control data.
int CTRL_LoadControlDataFile(REGISTERED_DATA_CLASS* data, const char* file);
