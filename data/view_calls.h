// The graphics-library and list-window calls that the data model makes: the message line, the
// redraw of all window groups and the waiting window. Declared with their library names; until
// the graphics library and the dialog kit are linked in, view_standin_data.cpp defines them.
#pragma once
#include <windows.h>

void GLIB_ShowMessage(const char* format, ...);
void GLIB_RedrawAllGroups();
// The waiting window: options, printf-style format and arguments; null when none was made.
void* TEDIT_CreateMessageWindow(int options, const char* format, ...);
void TEDIT_DestroyWindow(void* window);
// Zooms the main 2D view to the extent of all data.
void GLIB_ZoomToDataExtent();
