// The list of the program's open dialogs, in the order they were opened. Message boxes disable
// them while a box is up; a dialog with the keep-enabled flag (the debug trace window) stays usable.
#pragma once
#include <windows.h>

struct DLG_OPEN_ENTRY {
    HWND window;
    bool keepEnabled;
    void* dialog;  // the dialog object, when the dialog kit opened it
};

// Appends a dialog to the list; returns its position.
int DLG_RegisterOpen(HWND window, bool keepEnabled, void* dialog = nullptr);
// Removes the dialog with this window; returns its former position or -1.
int DLG_UnregisterWindow(HWND window);
void DLG_SetKeepEnabled(HWND window, bool keepEnabled);

int DLG_GetOpenCount();
const DLG_OPEN_ENTRY* DLG_GetOpenEntry(int index);

// Saves each open dialog's enabled state (in list order) into savedStates when given, then
// disables every open dialog that lacks the keep-enabled flag.
void DLG_DisableAll(int* savedStates);
