// Stand-ins for the group redraw and the waiting window until the list windows are linked in:
// they show nothing.
#include "data/view_calls.h"

void GLIB_RedrawAllGroups() {}

void* TEDIT_CreateMessageWindow(int, const char*, ...) { return nullptr; }

void TEDIT_DestroyWindow(void*) {}
