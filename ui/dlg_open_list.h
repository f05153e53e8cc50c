// The list of the program's open dialogs, in the order they were opened. Message boxes disable
// them while a box is up; a dialog with the keep-enabled flag (the debug trace window) stays usable.
// Kit dialogs (DLG_BASE_CLASS) register themselves when they are run; their entries follow the
// dialog object's window handle and keep-enabled flag.
#pragma once
#include <windows.h>

class DLG_BASE_CLASS;

struct DLG_OPEN_ENTRY {
    HWND window;
    bool keepEnabled;
    DLG_BASE_CLASS* dialog;  // the dialog object, when the dialog kit opened it
};

// Appends a window that is not a kit dialog; returns its position.
int DLG_RegisterOpen(HWND window, bool keepEnabled, DLG_BASE_CLASS* dialog = nullptr);
// Removes the entry with this window; returns its former position or -1.
int DLG_UnregisterWindow(HWND window);
void DLG_SetKeepEnabled(HWND window, bool keepEnabled);

int DLG_GetOpenCount();
const DLG_OPEN_ENTRY* DLG_GetOpenEntry(int index);

// Saves each open dialog's enabled state (in list order) into savedStates when given, then
// disables every open dialog that lacks the keep-enabled flag.
void DLG_DisableAll(int* savedStates);

// Entry access for the dialog kit (the positions are those of DLG_GetOpenEntry).
int DLG_FindOpenDialog(const DLG_BASE_CLASS* dialog);
void DLG_RemoveOpenEntry(int index);
