// The graphics-library and list-window calls that the data model makes: the message line, the
// redraw of all window groups and the waiting window.
#pragma once
#include <windows.h>
#include "glib/glib_group.h"
#include "glib/glib_msgline.h"

void GLIB_RedrawAllGroups();
// The waiting window: options, printf-style format and arguments; null when none was made.
void* TEDIT_CreateMessageWindow(int options, const char* format, ...);
void TEDIT_DestroyWindow(void* window);
