// The redraw of all window groups.
#include "data/view_calls.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"

// The target window is passed through the global GLIB_CurrentWindow, so its value is saved first
// and put back before the closing invalidate call.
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
            // Window numbers run six per group from 5: group 2, k 3 gives 5 + 12 + 3 = 20.
            GLIB_CurrentWindow = (short)(5 + 6 * g + k);
            GLIB_RedrawWindow();
        }
    }
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
}
