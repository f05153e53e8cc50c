// The one message-box function of the program.
#pragma once
#include <windows.h>

// Flushes pending drawing, disables the open dialogs (GUI thread only) while the box is up and
// restores their enabled states afterwards (MSG_BoxHooks, sys/sys_hooks.h). Returns the
// platform's answer (IDOK, IDCANCEL, ...).
int MSG_Box(HWND owner, const char* text, const char* caption, UINT type);

// Error text: OK, hand icon, task-modal; a null caption means "エラー"; owner by the program's rule.
int MSG_ErrorBox(const char* text, const char* caption);
