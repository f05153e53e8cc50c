// What the shell calls of the 2D map view: the button bar, the view keys and the magnifier.
#pragma once
#include <windows.h>

struct MAP_BUTTON_BAR {
    HWND window;
};
// The button bar of the main window, null while there is none.
extern MAP_BUTTON_BAR* MAP_ButtonBar;
MAP_BUTTON_BAR* MAP_ShowButtonBar();
void MAP_ResizeButtonBar();
void MAP_RegisterViewKeys();
void MAP_CloseMagnifier();
void MAP_FillDesignCombo(MAP_BUTTON_BAR* bar);
void MAP_EnableDesignButton(MAP_BUTTON_BAR* bar, int enable);
// Enables or disables one control of the bar.
void MAP_EnableBarControl(MAP_BUTTON_BAR* bar, int id, int enable);
