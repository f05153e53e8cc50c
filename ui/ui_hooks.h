// The hook table of the dialog kit and the kit's installer. The table is where the kit meets
// the graphics input loop; its null default is the kit alone (a plain message loop waits for a
// dialog run inside the graphics loop, and nothing is pushed or flushed). The installer fills
// it, and answers the calls the layers below make upward: the message boxes of the system
// layer disable the open dialogs, the progress calls and the trace sink reach the kit's
// windows, the graphics input loop runs the list windows, and a print job shows its progress
// window. The shell's start-up calls UI_InstallHooks after GLIB_InstallHooks.
#pragma once

class DLG_BASE_CLASS;

struct DLG_GRAPHICS_HOOKS {
    // Waits inside the graphics input loop until the dialog (already created modelessly, its
    // input slot code registered in dlg->inputSlot) is destroyed.
    void (*waitForDialog)(DLG_BASE_CLASS* dlg);
    // Pushes an input code into the graphics input queue (wakes the wait above).
    void (*pushInputCode)(int code);
    // After a modal run: dispatches what was queued, throws away further queued input and clears
    // the pending key state.
    void (*flushInputAfterModal)();
};
extern DLG_GRAPHICS_HOOKS DLG_GraphicsHooks;
extern const DLG_GRAPHICS_HOOKS DLG_NullGraphicsHooks;

void UI_InstallHooks();
