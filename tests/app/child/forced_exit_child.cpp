// The main window closed with Shift and Ctrl held: the forced-exit box is answered with OK (or
// Cancel with the argument "cancel"), its caption and text are written to the file named by the
// first argument, and the program ends through the message wait without any clean-up.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "app/app_shell.h"
#include "seams/seams.h"

// The hook installers of the program's layers, bottom to top (made by the build).
void TEST_InstallHooks();

namespace {
FILE* g_out = nullptr;
int g_answer = IDOK;
int WINAPI Box(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    fprintf(g_out, "%s|%s\n", caption, text);
    fflush(g_out);
    return g_answer;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    g_out = fopen(argv[1], "wb");
    if (!g_out)
        return 3;
    g_answer = (argc > 2 && strcmp(argv[2], "cancel") == 0) ? IDCANCEL : IDOK;
    TEST_InstallHooks();
    SEAM_MessageBoxA = Box;
    if (APP_CreateMainWindow(GetModuleHandleA(NULL), NULL, "/MULTI", "forced") != 0)
        return 4;
    // A close hook that must not run: the forced exit bypasses it.
    APP_CloseHook = [] { fprintf(g_out, "close hook\n"); };
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(APP_MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (g_answer == IDCANCEL) {
        fprintf(g_out, "still here %d\n", IsWindow(APP_MainWindow) ? 1 : 0);
        fclose(g_out);
        return 0;
    }
    fclose(g_out);
    APP_ShutdownHook = APP_Shutdown;
    for (;;)
        APP_WaitForInput();
}
