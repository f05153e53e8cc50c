// The graphics library's answers to the calls the system layer makes upward: a message box
// flushes the drawing first, and a fatal error's exit resets the graphics; and the first
// after-input hook of its own input loop, which blanks the kind line. The shell's start-up calls
// the installer after SYS_InstallHooks.
#pragma once

void GLIB_InstallHooks();
