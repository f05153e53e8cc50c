// The progress window as the layers below the dialog kit see it: the window object is opaque
// here, and the dialog kit fills the calls when it is linked in (an empty table means no window:
// nothing is shown and nothing is ever cancelled).
#pragma once
#include <windows.h>

class PROGRESS_WINDOW_CLASS;

// The dialog kit's progress window, given by UI_InstallHooks at start-up and kept until the
// teardown (null before and after).
extern PROGRESS_WINDOW_CLASS* APP_ProgressWindow;

struct SYS_PROGRESS_CALLS {
    void (*setMessage)(PROGRESS_WINDOW_CLASS* window, int line, const char* text);
    void (*restart)(PROGRESS_WINDOW_CLASS* window, long long minimum, long long maximum);
    bool (*step)(PROGRESS_WINDOW_CLASS* window, long long position);
    long long (*position)(const PROGRESS_WINDOW_CLASS* window);
    bool (*isOpen)(const PROGRESS_WINDOW_CLASS* window);
    DWORD (*pumpTick)(const PROGRESS_WINDOW_CLASS* window);
    void (*pump)(PROGRESS_WINDOW_CLASS* window, DWORD tick);
};
extern SYS_PROGRESS_CALLS SYS_Progress;
