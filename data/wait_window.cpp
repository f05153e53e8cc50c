// The waiting window of the long data steps: a list-window message naming the step, shown until
// the step ends.
#include "data/view_calls.h"
#include "glib/device_slots.h"
#include "ui/tedit.h"

void* DATA_ShowWaitWindow(const char* step)
{
    // List windows are panes of the main window: without it (a step run with no interface)
    // there is nothing to show the message in.
    HWND main = GLIB_DeviceSlot[0].window;
    if ((UINT_PTR)main <= 1 || !IsWindow(main))
        return nullptr;
    return TEDIT_CreateMessageWindow(0, 0, 0, nullptr, "[ %s ]\nﾃﾞｰﾀ処理中です.... しばらくお待ちください。",
                                     step ? step : "");
}

void DATA_CloseWaitWindow(void* window)
{
    TEDIT_WINDOW* w = static_cast<TEDIT_WINDOW*>(window);
    if (w)
        TEDIT_DestroyWindow(&w);
}
