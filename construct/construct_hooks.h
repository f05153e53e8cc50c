// The construction tools' answers to the calls the layers below them make upward: the data
// model frees a group's construction data, draws and measures the alignments of its section
// layers and clears the pick marks; the save file reloads control data and witness points; the
// 3D view draws the section lines in every frame. The shell's start-up calls the installer
// after DB_InstallHooks.
#pragma once

void CONSTRUCT_InstallHooks();
