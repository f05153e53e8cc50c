// Where the dialog kit meets the graphics library's input loop. UI_InstallHooks fills these
// pointers at start-up; without them the kit runs alone (a plain message loop waits for a dialog
// run inside the graphics loop).
#pragma once
#include <windows.h>

class DLG_BASE_CLASS;

struct DLG_GRAPHICS_HOOKS {
    // Waits inside the graphics input loop until the dialog (already created modelessly, its input
    // slot code registered in dlg->inputSlot) is destroyed. Null: a plain message loop.
    void (*waitForDialog)(DLG_BASE_CLASS* dlg);
    // Pushes an input code into the graphics input queue (wakes the wait above).
    void (*pushInputCode)(int code);
    // After a modal run: dispatches what was queued, throws away further queued input and clears
    // the pending key state.
    void (*flushInputAfterModal)();
};

extern DLG_GRAPHICS_HOOKS DLG_GraphicsHooks;

// In-use flags of the input slots shared with the graphics input loop; slot n has the code
// DLG_INPUT_SLOT_BASE + n.
const int DLG_INPUT_SLOT_COUNT = 256;
const int DLG_INPUT_SLOT_BASE = 0x7000;
extern BYTE DLG_InputSlotUsed[DLG_INPUT_SLOT_COUNT];
