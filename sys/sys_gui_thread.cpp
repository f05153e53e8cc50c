#include "sys/sys_gui_thread.h"

DWORD APP_GuiThreadId = 0;
HWND APP_MainWindow = NULL;

void APP_RecordGuiThread(HWND mainWindow)
{
    APP_GuiThreadId = GetCurrentThreadId();
    APP_MainWindow = mainWindow;
}
