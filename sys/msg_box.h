// The one message-box function of the program.
#pragma once
#include <windows.h>

// Flushes pending drawing, disables the open dialogs (GUI thread only) while the box is up and
// restores their enabled states afterwards. Returns the platform's answer (IDOK, IDCANCEL, ...).
// What the box needs of the layers above: the graphics library flushes its drawing first, and
// the dialog kit's open dialogs are disabled while the box is up and restored afterwards. Each
// layer fills its part when it is linked in; an empty entry is skipped.
struct MSG_BOX_HOOKS {
    void (*flushDrawing)();
    int (*openCount)();
    // Window of the open dialog at a position (null when none); keepEnabled: the dialog stays
    // enabled under a box.
    HWND (*openWindow)(int index, bool* keepEnabled);
    // Disables the open dialogs, saving each enabled state in order.
    void (*disableAll)(int* savedStates);
};
extern MSG_BOX_HOOKS MSG_BoxHooks;

int MSG_Box(HWND owner, const char* text, const char* caption, UINT type);

// Error text: OK, hand icon, task-modal; a null caption means "エラー"; owner by the program's rule.
int MSG_ErrorBox(const char* text, const char* caption);
