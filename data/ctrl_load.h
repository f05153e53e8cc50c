// Loading a control-data file into a new management-section group of the data object (used by
// the restore of a save file; the control-data import of the construction tools has its own).
#pragma once
#include "data/registered_data.h"

// Index of the new group appended to the data object's groups, or -1 (after the reader's message)
// when the file yields no control data.
int CTRL_LoadControlDataFile(REGISTERED_DATA_CLASS* data, const char* file);
