// The menu operations of the list-window kit that the command loop uses: menu lists built from
// MENU_ITEM arrays into level slots, row colours, and the lock of the command menus.
#pragma once
#include <windows.h>

struct MENU_ITEM;
// A menu list window (opaque to the command loop).
struct TEDIT_MENU_LIST;

// One level slot: the list window, its item array, the number of its pick row, its width.
struct TEDIT_MENU_LEVEL {
    TEDIT_MENU_LIST* window;
    const MENU_ITEM* items;
    short graphicsWindow;
    BYTE width;
};
const int TEDIT_LEVEL_COUNT = 40;
extern TEDIT_MENU_LEVEL TEDIT_MenuLevels[TEDIT_LEVEL_COUNT];

// Builds a list window with one row per entry (the array ends at id 0) into the level slot.
// Placement 3: the right edge at x, the top at y; 4: the left edge at x, the top at y (x and y
// normalised in the main window, y upwards in units of its width). rect receives the window's
// normalised rectangle (x0, y0, x1, y1) when given.
void TEDIT_CreateMenuFromTable(int level, const MENU_ITEM* items, int zero, int placement, double x, double y,
                               double* rect);
// 0 disables every row of the command menus and remembers the previous states, 1 restores them,
// -1 only reports; returns the previous state (1 enabled, 0 locked).
int TEDIT_SetMenuEnabled(int state);
// Row colours of a level's list (255 keeps the row's own colour) and the redraw of one row.
void TEDIT_SetMenuRowColors(int level, int row, int textColour, int backColour);
void TEDIT_DrawMenuRow(int level, int row);
// Destroys the list window of a level and clears the slot.
void TEDIT_DestroyWindowOfSlot(int level);
void TEDIT_HookMenuCommand29000();
// The window of a level's list (null when none).
HWND TEDIT_LevelWindow(int level);
