// Child panes of the graphics windows (top, bottom, tool and list panes), the edit popup menu of
// list and text windows, and the 40 rows of clickable items drawn in a graphics view,
// highlighted by XOR drawing and bound to handlers.
#pragma once
#include <windows.h>

const int GLIB_ITEM_ROW_COUNT = 40;

typedef void (*GLIB_ITEM_HANDLER)(int row, int item);

#pragma pack(push, 1)
struct GLIB_ITEM {
    BYTE state;            // 1 enabled, 255 disabled (left alone by GLIB_SetRowItemStates)
    BYTE kind;             // 0 and 2: picked by a click or double click; 1: by a double click only
    int rect[4];           // x1, y1, x2, y2 in pixels of the row's window, y from the bottom
    BYTE data1[8];
    int colour;            // face colour (0..15 palette index, else a direct colour)
    BYTE data2[4];
    int highlight;         // XOR amount last stored
    BYTE data3[4];
    int value;             // e.g. the command id
    GLIB_ITEM_HANDLER handler;
};
#pragma pack(pop)
static_assert(sizeof(GLIB_ITEM) == 54, "item records are read by their creators");

struct GLIB_ITEM_ROW {
    short view;
    short count;           // 0 empty; -1 a row without values
    int rect[4];           // the row's rectangle in pixels, y from the bottom
    BYTE data[16];         // layout data of the row's creator
    BYTE visible;
    GLIB_ITEM* items;
};

extern GLIB_ITEM_ROW GLIB_ItemRows[GLIB_ITEM_ROW_COUNT];
// The current highlight; row -1 none.
extern int GLIB_HighlightRow;
extern short GLIB_HighlightIndex;
extern HWND GLIB_TopPane, GLIB_BottomPane;

// ---- panes ----
HWND GLIB_CreateTopPane(HWND parent, int y);
HWND GLIB_CreateBottomPane(HWND parent);
// Chosen id (1..9) or 0; flags: byte i non-zero greys entry i (a string shorter than nine
// bytes leaves the rest enabled).
unsigned GLIB_ShowPopupMenu(HWND window, const char* flags, int x, int y);
HWND GLIB_CreateToolWindow(HWND parent, int slot, const char* title, int framed, const RECT* rect);
HWND GLIB_CreateListPane(HWND parent, unsigned style, const char* title, int scroll, int width, int height);

// ---- item rows ----
void GLIB_HighlightItem(int row, int item, int colour);
void GLIB_SetItemHandler(int row, int item, GLIB_ITEM_HANDLER handler);
short GLIB_InvokeItem(int row, int item);
unsigned GLIB_SetRowItemStates(int row, BYTE state);
void GLIB_GetItemValue(int row, int item, int* out);
void GLIB_ShowItemRow(int row, int show);
void GLIB_ClearHighlight();
// Installs an item array (count items) on a row of a view (what the row's creator does).
void GLIB_SetItemRow(int row, short view, GLIB_ITEM* items, short count);
void GLIB_ClearItemRow(int row);
