/*
 * Records the caller's thread id and window, so the GUI thread must call it.
 */
#include "sys/app_globals.h"

DWORD APP_GuiThreadId = 0;
HWND APP_MainWindow = NULL;

void APP_RecordGuiThread(HWND mainWindow)
{
    APP_GuiThreadId = GetCurrentThreadId();
    APP_MainWindow = mainWindow;
}
