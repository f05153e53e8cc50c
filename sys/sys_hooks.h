// The system layer's own answers to the calls its modules make of one another through pointers
// (the error reporter's exit closes the open files of the file layer). The shell's start-up
// calls the installer first of all, before the installers of the layers above.
#pragma once

void SYS_InstallHooks();
