// The section monitor: its display parameters.
#pragma once

struct SEC_MONITOR_PARAMS;

// Runs the display-parameter dialog over the record (modeless, inside the graphics-window
// input loop): 1 after "登 録", 0 after "中 止" (the record as it was), -1 when it could not open.
int SEC_RunMonitorParameters(SEC_MONITOR_PARAMS* params);
