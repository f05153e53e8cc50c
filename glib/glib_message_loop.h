// The message loops that keep the interface alive and the input side of the graphics windows'
// window procedure: keys and mouse messages become input codes and mouse state of the graphics
// library's input loop.
#pragma once
#include <windows.h>

// Program-wide flags: busy (set while the interface is kept alive from inside work) and
// inside-a-dialog (set while input after a modal dialog is flushed).
extern short APP_Busy;
extern short APP_InsideDialog;
// Set by the forced exit of the close box; the wait ends the program when it sees it.
extern short APP_ForcedExit;
// Ends the program when the message queue ends (WM_QUIT) or a forced exit was asked for.
// The shell installs its shutdown; the default ends the process with the code.
extern void (*APP_ShutdownHook)(int code);

// Keys and mouse messages of a graphics window: WM_KEYDOWN/UP, WM_CHAR, mouse move and left/right
// button messages. Returns true when the message was one of them.
bool APP_TranslateInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The key code of a named key (VK_*) with Shift / Ctrl, or 0.
int APP_KeyCode(UINT vk, bool shift, bool ctrl);
// Whether the input loop has something to handle (forgets a vanished mouse window first).
short APP_InputPending();
// Dispatches every pending message, restoring the cursor kind after each; 0.
int APP_PumpMessages();
// Dispatches the messages queued before the call, then throws away at most 100 further ones.
void APP_FlushInput();
// The idle wait of the graphics input loop (blinking time-outs, cursor tracking).
void APP_WaitForInput();
