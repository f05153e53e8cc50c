// The modeless progress window "印刷" of a print job with its cancel button (the graphics
// library's print-progress hooks).
#pragma once
#include <windows.h>

void DLG_OpenPrintProgress();
void DLG_ClosePrintProgress();
// The window, null when none is open.
HWND DLG_PrintProgressWindow();
// 1 when its cancel button was pressed.
int DLG_PrintCancelled();
