// The database layer's answer to the map view's call upward: a design's code table is read when
// the design is read. The shell's start-up calls the installer after GL3D_InstallHooks.
#pragma once

void DB_InstallHooks();
