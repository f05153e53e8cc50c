// Stand-ins for the message line, the group redraw and the waiting window: they only keep the
// last message-line text (for the trace and the tests) and show nothing.
#include "data/view_calls.h"

#include <stdarg.h>
#include <stdio.h>

char DATA_LastMessageLine[512];

void GLIB_ShowMessage(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vsnprintf(DATA_LastMessageLine, sizeof DATA_LastMessageLine, format, ap);
    va_end(ap);
}

void GLIB_RedrawAllGroups() {}

void* TEDIT_CreateMessageWindow(int, const char*, ...) { return nullptr; }

void TEDIT_DestroyWindow(void*) {}

void GLIB_ZoomToDataExtent() {}
