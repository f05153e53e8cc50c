// The construction tools' answers to the calls the layers below them make upward: the data
// model clears the pick marks; the save file reloads control data and witness points; the
// 3D view draws the section lines in every frame. The shell's start-up calls the installer
// after DB_InstallHooks.
#pragma once

void CONSTRUCT_InstallHooks();
