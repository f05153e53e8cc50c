// Input of the graphics windows: the input-code queue, the mouse state written by the window
// procedure, the key table, the per-view end flags, the input result fields and the input loop
// through which every interactive wait of the program ends.
#pragma once
#include <windows.h>
#include "glib/glib.h"

// Input-event codes of the loop.
const short GLIB_INPUT_KEY = 100;      // a registered key ended the wait
const short GLIB_INPUT_ENTER = 110;    // Enter in the single-line text input
const short GLIB_INPUT_MOUSE = 200;    // a mouse event in a flagged view
const short GLIB_INPUT_PICK = 300;     // a clickable item was picked

// Key codes of the named keys (Shift +16, Ctrl +32); F1..F10 385..394, with Shift 395..404.
const int GLIB_KEY_PAGE_DOWN = 336, GLIB_KEY_PAGE_UP = 337, GLIB_KEY_UP = 338, GLIB_KEY_DOWN = 339,
          GLIB_KEY_LEFT = 340, GLIB_KEY_RIGHT = 341, GLIB_KEY_INSERT = 342, GLIB_KEY_DELETE = 343,
          GLIB_KEY_HOME = 344, GLIB_KEY_END = 345, GLIB_KEY_F1 = 385, GLIB_KEY_SHIFT_F1 = 395;

const int GLIB_INPUT_QUEUE_SIZE = 1024;
const int GLIB_KEY_TABLE_SIZE = 100;

typedef void (*GLIB_KEY_HANDLER)(int code);

#pragma pack(push, 1)
struct GLIB_KEY_ENTRY {
    short code;                // -1 free
    GLIB_KEY_HANDLER handler;  // may be null
};
#pragma pack(pop)
static_assert(sizeof(GLIB_KEY_ENTRY) * GLIB_KEY_TABLE_SIZE == 1000, "the key table is copied whole");

struct GLIB_INPUT_QUEUE {
    short count;
    long long codes[GLIB_INPUT_QUEUE_SIZE];  // the code in the low 16 bits
    HWND lastWindow;                         // window of the last queued code
};

struct GLIB_MOUSE_STATE {
    HWND window;           // window of the mouse event, null when none
    int x, y;              // client pixels, y downwards
    short left;            // -1 click, -2 double click, 0 none
    short right;           // -1 released after a press
    short modifierChanged; // Shift or Ctrl went down or up, or the mouse moved
    short leftHeld, rightHeld;
};

struct GLIB_INPUT_RESULT {
    short last;            // code of the last return
    short endKind;         // 200: 0 move, 1 left click or double click, 2 right click
    short endView;
    double endX, endY;     // world point under the mouse (after snapping)
    short key;             // 100: the key code
    int pickedRow;         // 300, -1 when nothing was picked
    short pickedItem;
    int pickedValue;
    short doubleClick;     // 300: a double click picked an item of kind 2
    int hoverRow;          // item highlighted under the mouse, -1 none
    short hoverItem;
};

extern GLIB_INPUT_QUEUE GLIB_InputQueue;
extern GLIB_MOUSE_STATE GLIB_Mouse;
extern GLIB_KEY_ENTRY GLIB_KeyTable[GLIB_KEY_TABLE_SIZE];
extern short GLIB_KeyTableInUse;
// End flags per view, indexed by the click kind (0 move, 1 left, 2 right).
extern short GLIB_EndFlags[GLIB_VIEW_COUNT][3];
extern GLIB_INPUT_RESULT GLIB_Input;
// Run after every return of the loop (except a 200 that ended on a mouse move), each under a
// saved and restored drawing state; slot 0 refreshes the message line.
extern void (*GLIB_AfterInputHooks[4])();
// The library's fixed character cell in pixels (the system character width and height) and the
// text row height of the panes.
extern int GLIB_CharWidth, GLIB_CharHeight;
extern int GLIB_TextRowHeight;

// ---- queue ----
// Appends a code (dropped when 1024 are queued); safe from any thread.
void GLIB_PushInputCode(int code);
// The same for a code that must reach the next wait even when it arises while that wait
// flushes the window messages (the end of a dialog closed by a queued message).
void GLIB_PushKeptInputCode(int code);
// Takes the front code; false when the queue is empty.
bool GLIB_TakeInputCode(int* code);
// Empties the queue.
void GLIB_ClearInputQueue();
short GLIB_InputQueueCount();

// ---- key table ----
void GLIB_RegisterKey(int code);
void GLIB_SetKeyHandler(int code, GLIB_KEY_HANDLER handler);
void GLIB_RemoveKey(int code);
short GLIB_IsEscRegistered();
short GLIB_DispatchKey(int code);
void GLIB_ClearKeyTable();

// ---- end flags ----
short GLIB_SetViewGroupFlag(int kind, int group);
short GLIB_ClearViewGroupFlag(int kind, int group);

// ---- the loop ----
void GLIB_SetPickedItem(int row, int item);
short GLIB_WaitInput();
// Number of GLIB_WaitInput calls running (nested waits).
int GLIB_WaitDepth();
short GLIB_InputLoop();
short GLIB_IsLastInputEsc();
// Resets queue, mouse state, key table, end flags and results.
void GLIB_InitInput();
// Start-up of the input side: the above, the text input and the message line.
void GLIB_StartInput();
