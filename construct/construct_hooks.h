// The hook table of the construction tools and their installer. The table is what the section
// monitor asks of the shell, with its null default beside it (stubs that do nothing and give
// the neutral answer). The installer answers the calls the layers below make upward: the data
// model clears the pick marks; the save file reloads control data and witness points; the
// 3D view draws the section lines in every frame. The shell's start-up calls
// CONSTRUCT_InstallHooks after DB_InstallHooks.
#pragma once
#include <windows.h>

// ---- what the section monitor asks of the shell (APP_InstallHooks) ----
struct SEC_SHELL_HOOKS {
    // Opens a pane over the left (or right) half of the drawing pane for the view.
    HWND (*openPane)(HWND parent, short view, const char* title, int rightHalf);
    void (*closePane)();
    // Appends a part to the main window's title, or removes its last part (when it has more
    // than one), and rebuilds the title.
    void (*appendTitlePart)(const char* text);
    void (*removeLastTitlePart)();
};
extern SEC_SHELL_HOOKS SEC_ShellHooks;
// No shell: no pane opens and the title stays.
extern const SEC_SHELL_HOOKS SEC_NullShellHooks;

void CONSTRUCT_InstallHooks();
