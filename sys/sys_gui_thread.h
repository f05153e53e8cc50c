// Process-wide facts of the shell that every subsystem consults: the GUI thread and the main
// window (recorded when the main window is created).
#pragma once
#include <windows.h>

extern DWORD APP_GuiThreadId;
extern HWND APP_MainWindow;

// Records the calling thread as the GUI thread and the window as the main window.
void APP_RecordGuiThread(HWND mainWindow);

inline bool APP_IsGuiThread() { return APP_GuiThreadId != 0 && GetCurrentThreadId() == APP_GuiThreadId; }

// Owner of a message box by the program's rule: the main window on the GUI thread, none elsewhere.
inline HWND APP_BoxOwner() { return APP_IsGuiThread() ? APP_MainWindow : NULL; }
