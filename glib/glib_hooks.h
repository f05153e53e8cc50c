// The hook tables of the graphics library: the calls it makes of the layers above it, each table
// with its null default beside it (stubs that do nothing and give the neutral answer), and the
// library's installer of its answers to the system layer. The shell's start-up calls
// GLIB_InstallHooks after SYS_InstallHooks.
#pragma once
#include <windows.h>

// ---- the list windows in the input loop ----
struct GLIB_LIST_HOOKS {
    // Runs the input loop of the newest list window in input mode; 1 when one ran (its end
    // code in *code), 0 when no list window is in input mode.
    int (*runListInput)(short* code);
    // Opens the context menu of the list window whose view lies on the window (right click).
    void (*contextMenu)(HWND window, short view, int x, int y);
};
extern GLIB_LIST_HOOKS GLIB_ListHooks;
// No list window: the wait runs the library's own loop, and a right click opens no menu.
extern const GLIB_LIST_HOOKS GLIB_NullListHooks;

// ---- the print job's progress window ----
// The modeless window "印刷" with its cancel button, made by the dialog kit.
struct GLIB_PRINT_PROGRESS_HOOKS {
    void (*open)();
    void (*close)();
    HWND (*window)();
    int (*cancelled)();
};
extern GLIB_PRINT_PROGRESS_HOOKS GLIB_PrintProgressHooks;
// No window: the abort procedure ends the job.
extern const GLIB_PRINT_PROGRESS_HOOKS GLIB_NullPrintProgressHooks;

// ---- the redraw ----
// After a redraw the shell raises the windows it keeps on top (default: nothing).
extern void (*GLIB_RaiseTopWindowsHook)();

// The library's answers to the system layer: a message box flushes the drawing first, and a
// fatal error's exit resets the graphics; and the first after-input hook of its own input
// loop, which blanks the kind line.
void GLIB_InstallHooks();
