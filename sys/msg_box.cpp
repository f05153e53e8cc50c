#include "sys/msg_box.h"
#include "sys/sys_gui_thread.h"
#include "sys/sys_hooks.h"
#include "seams/seams.h"
#include <vector>

int MSG_Box(HWND owner, const char* text, const char* caption, UINT type)
{
    MSG_BoxHooks.flushDrawing();
    const bool gui = APP_IsGuiThread();
    // The saved states live on the stack for the usual few dialogs: this box is also how an
    // exhausted memory is reported, so it must not depend on a fresh allocation.
    const int kLocal = 64;
    int localStates[kLocal];
    HWND localWindows[kLocal];
    std::vector<int> heapStates;
    std::vector<HWND> heapWindows;
    int* states = localStates;
    HWND* windows = localWindows;
    int savedCount = 0;
    if (gui) {
        savedCount = MSG_BoxHooks.openCount();
        if (savedCount > kLocal) {
            heapStates.resize(savedCount);
            heapWindows.resize(savedCount);
            states = heapStates.data();
            windows = heapWindows.data();
        }
        for (int i = 0; i < savedCount; ++i)
            windows[i] = MSG_BoxHooks.openWindow(i, NULL);
        MSG_BoxHooks.disableAll(states);
    }
    int answer = SEAM_MessageBoxA(owner, text, caption, type);
    if (gui) {
        // Each saved state goes back to the same window: a dialog that closed while the box was
        // up shifts the list, so positions alone would hand one dialog's state to another.
        // Dialogs opened meanwhile have no saved state and are left alone.
        for (int i = 0; i < MSG_BoxHooks.openCount(); ++i) {
            bool keepEnabled = false;
            HWND window = MSG_BoxHooks.openWindow(i, &keepEnabled);
            if (!window || keepEnabled)
                continue;
            for (int k = 0; k < savedCount; ++k) {
                if (windows[k] == window) {
                    EnableWindow(window, states[k] ? TRUE : FALSE);
                    break;
                }
            }
        }
    }
    return answer;
}

int MSG_ErrorBox(const char* text, const char* caption)
{
    return MSG_Box(APP_BoxOwner(), text, caption ? caption : "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
}
