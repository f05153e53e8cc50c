// Stand-ins for the redraw of all window groups and for the waiting window of the long data
// steps: they show nothing. The waiting window is to become the list-window kit's message window
// (TEDIT_CreateMessageWindow with the text given in view_calls.h, closed with TEDIT_DestroyWindow) once the
// program's start-up makes the list windows available to the readers.
#include "data/view_calls.h"

void GLIB_RedrawAllGroups() {}

void* DATA_ShowWaitWindow(const char*) { return nullptr; }

void DATA_CloseWaitWindow(void*) {}
