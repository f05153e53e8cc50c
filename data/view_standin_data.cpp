// The redraw of all window groups, and stand-ins for the waiting window of the long data steps
// (they show nothing). The waiting window is to become the list-window kit's message window
// (TEDIT_CreateMessageWindow with the text given in view_calls.h, closed with TEDIT_DestroyWindow).
#include "data/view_calls.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"

void GLIB_RedrawAllGroups()
{
    short keep = GLIB_CurrentWindow;
    for (int g = 0; g < GLIB_GROUP_COUNT; ++g) {
        if (!GLIB_Groups[g].redraw)
            continue;
        for (int k = 0; k < 6; ++k) {
            const GLIB_GROUP_WINDOW& w = GLIB_Groups[g].windows[k];
            if (w.slot < 0 || !w.shown)
                continue;
            GLIB_CurrentWindow = (short)(5 + 6 * g + k);
            GLIB_RedrawWindow();
        }
    }
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
}

void* DATA_ShowWaitWindow(const char*) { return nullptr; }

void DATA_CloseWaitWindow(void*) {}
