// The dialog kit's answers to the calls the layers below it make upward: the message boxes of
// the system layer disable the open dialogs, the progress calls and the trace sink reach the
// kit's windows, the graphics input loop runs the list windows, a print job shows its progress
// window; and the kit's own dialogs wait inside the graphics input loop. The shell's start-up calls the installer after
// GLIB_InstallHooks.
#pragma once

void UI_InstallHooks();
