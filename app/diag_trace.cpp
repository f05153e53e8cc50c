/*
 * Appends trace text at the end of the trace window's edit control, and drops it while there is no
 * such window or control.
 */
#include "app/diag_trace.h"
#include "app/s_memory.h"
#include <cstring>

DIAG_TRACE_WINDOW* DIAG_TraceWindow = nullptr;

void DIAG_AppendTraceText(const char* text)
{
    if (!DIAG_TraceWindow || !DIAG_TraceWindow->window)
        return;
    HWND edit = GetDlgItem(DIAG_TraceWindow->window, 1000);
    if (!edit)
        return;
    size_t n = strlen(text);
    // Worst case: every character is a newline and doubles to CR LF.
    char* copy = (char*)MEM_Alloc(2 * n + 1);
    char* p = copy;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\n')
            *p++ = '\r';
        *p++ = text[i];
    }
    *p = 0;
    SendMessageA(edit, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    SendMessageA(edit, EM_REPLACESEL, FALSE, (LPARAM)copy);
    MEM_Free(copy);
}
