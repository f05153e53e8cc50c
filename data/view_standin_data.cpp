// Stand-ins for the group redraw and the waiting window (the message line and the zoom are the
// graphics library's own now): they show nothing.
#include "data/view_calls.h"

#include <stdarg.h>
#include <stdio.h>

char DATA_LastMessageLine[512];

void GLIB_RedrawAllGroups() {}

void* TEDIT_CreateMessageWindow(int, const char*, ...) { return nullptr; }

void TEDIT_DestroyWindow(void*) {}

