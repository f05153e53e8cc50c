// The hook tables of the plan view: the calls it makes of the layers above it, each table with
// its null default beside it (stubs that do nothing and give the neutral answer). The plan view
// has no installer: it fills no table below it.
#pragma once
#include <windows.h>

// ---- what the plan view asks of the shell (APP_InstallHooks) ----
struct MAP_SHELL_HOOKS {
    // Sets the layout kind of group 0 (0 one, 1 four, 2 three plus one) and rebuilds its windows.
    void (*applyLayout)(int kind);
    // Non-zero while a menu command runs.
    int (*commandRunning)();
    // Opens a pane of the drawing pane for a view (right half when the flag is set).
    HWND (*openViewPane)(HWND parent, short view, const char* title, int rightHalf);
    // The drawing pane (the parent of the graphics windows).
    HWND (*drawingPane)();
    // Takes a pane off the list of windows kept on top.
    void (*unregisterTopWindow)(HWND window);
};
extern MAP_SHELL_HOOKS MAP_ShellHooks;
// No shell: no layout, no command running, no pane.
extern const MAP_SHELL_HOOKS MAP_NullShellHooks;

// ---- the database layer (DB_InstallHooks) ----
// Called after a design's settings are read, with the code-table kind (value 2), value 3 and
// value 4: the database layer reads the code table of that kind (default: nothing).
extern void (*DESIGN_CodeTableHook)(int kind, int value3, int value4);
