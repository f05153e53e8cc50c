// The hook tables of the system layer: the calls its modules make of the layers above them, each
// table with its null default beside it (stubs that do nothing and give the neutral answer),
// which it holds until the layers above install their answers. The shell's start-up calls
// SYS_InstallHooks first of all, before the installers of the layers above.
#pragma once
#include <windows.h>

// ---- message boxes (MSG_Box) ----
// The graphics library flushes its drawing first, so the screen under a box is whole, and the
// dialog kit's open dialogs are disabled while the box is up and restored afterwards.
struct MSG_BOX_HOOKS {
    void (*flushDrawing)();
    int (*openCount)();
    // Window of the open dialog at a position (null when none); keepEnabled: the dialog stays
    // enabled under a box.
    HWND (*openWindow)(int index, bool* keepEnabled);
    // Disables the open dialogs, saving each enabled state in order.
    void (*disableAll)(int* savedStates);
};
extern MSG_BOX_HOOKS MSG_BoxHooks;
// No drawing to flush and no open dialog.
extern const MSG_BOX_HOOKS MSG_NullBoxHooks;

// ---- the progress window as the layers below the dialog kit see it ----
class PROGRESS_WINDOW_CLASS;
// The dialog kit's progress window, given by UI_InstallHooks at start-up and kept until the
// teardown (null before and after).
extern PROGRESS_WINDOW_CLASS* APP_ProgressWindow;
struct SYS_PROGRESS_HOOKS {
    void (*setMessage)(PROGRESS_WINDOW_CLASS* window, int line, const char* text);
    void (*restart)(PROGRESS_WINDOW_CLASS* window, long long minimum, long long maximum);
    bool (*step)(PROGRESS_WINDOW_CLASS* window, long long position);
    long long (*position)(const PROGRESS_WINDOW_CLASS* window);
    bool (*isOpen)(const PROGRESS_WINDOW_CLASS* window);
    DWORD (*pumpTick)(const PROGRESS_WINDOW_CLASS* window);
    void (*pump)(PROGRESS_WINDOW_CLASS* window, DWORD tick);
};
extern SYS_PROGRESS_HOOKS SYS_ProgressHooks;
// No window: nothing is shown, the position stays 0 and nothing is ever cancelled.
extern const SYS_PROGRESS_HOOKS SYS_NullProgressHooks;

// ---- the error reporter ----
struct DIAG_HOOKS {
    // Where trace lines also go on the GUI thread (the dialog kit's trace window).
    void (*traceSink)(const char* text);
    // Steps of a fatal exit: the file layer closes its open files without rewriting their
    // headers, and the graphics library flushes its drawing and resets the clip.
    void (*exitCloseFiles)();
    void (*exitResetGraphics)();
};
extern DIAG_HOOKS DIAG_Hooks;
// No trace window, no file and no graphics to look after.
extern const DIAG_HOOKS DIAG_NullHooks;

// The layer's own answers: a fatal exit closes the file layer's open files.
void SYS_InstallHooks();
