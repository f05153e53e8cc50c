// The debug trace window "出力" (created with the /DEBUG switch).
#pragma once
#include <windows.h>

struct DIAG_TRACE_WINDOW {
    void* dialog;  // the dialog object
    HWND window;   // the created modeless dialog
    int reserved;  // 0
};

// Null unless /DEBUG was given.
extern DIAG_TRACE_WINDOW* DIAG_TraceWindow;

// Appends a trace text to the window's edit control, every "\n" written as "\r\n".
void DIAG_AppendTraceText(const char* text);

class DLG_BASE_CLASS;

// Creates the trace window (a modeless dialog with one read-only edit control, id 1000) and
// fills the record.
void DIAG_CreateTraceWindow(DIAG_TRACE_WINDOW* record);
// Control creation of the trace window.
int DIAG_CreateTraceControls(DLG_BASE_CLASS* dlg);
