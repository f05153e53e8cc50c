// Command menus built from static tables of menu entries: one list window per menu level, one
// clickable cell per entry, and the lock of the level-0 menu while a command runs.
#pragma once
#include "ui/tedit.h"
#include <cstdint>

#pragma pack(push, 1)
struct MENU_ITEM {
    int32_t code;           // 0 ends the table; -1 a group header or separator
    const char* caption;
    int32_t textColour;     // 255: default
    int32_t bkColour;       // 255: default of the cell kind
    void* extra;
};
struct TEDIT_MENU_SLOT {
    TEDIT_WINDOW* window;
    const MENU_ITEM* items;
    int16_t itemRow;
    uint8_t width;
};
#pragma pack(pop)
static_assert(sizeof(MENU_ITEM) == 28, "menu tables are static data of the application");
static_assert(sizeof(TEDIT_MENU_SLOT) == 19, "menu level slots are read by the main command loop");

const int TEDIT_MENU_LEVELS = 40;
extern TEDIT_MENU_SLOT TEDIT_MenuSlots[TEDIT_MENU_LEVELS];
// The application's redraw-menu callback and its redraw-change menu window (may be null).
extern TEDIT_CELL_CALLBACK TEDIT_RedrawMenuCallback;
extern TEDIT_WINDOW* TEDIT_RedrawChangeMenu;

void TEDIT_CreateMenuFromTable(int16_t level, const MENU_ITEM* items, int unused, int16_t placement, double x,
                               double y, double* outX, double* outY, int16_t* openedFlags);
void TEDIT_DestroyWindowOfSlot(int16_t level);
int16_t TEDIT_SetMenuEnabled(int16_t mode);
int16_t TEDIT_SetMenuRowEnabled(int16_t row, int16_t enable);
void TEDIT_HookMenuCommand29000();
// Puts the lock state back to unlocked with no saved rows (start-up and tests).
void TEDIT_ResetMenus();
