// Entry point of the program.
#include <windows.h>
#include "app/app_globals.h"
#include "app/app_version.h"
#include "app/diag.h"

namespace {
const char kClassName[] = "KOVA_CLASS";

LRESULT CALLBACK MainWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    DIAG_SetupGuiFp();
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(NULL, IDI_APPLICATION);
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc))
        DIAG_ApiErrorFatal(__LINE__, "WIN32_LB.cpp");
    CString title = "蒼穹整備省  施工３Ｄデータ閲覧器";
    title += "    Ver ";
    title += APP_GetProductVersion();
    HWND main = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768,
                                NULL, NULL, instance, NULL);
    if (!main)
        DIAG_ApiErrorFatal(__LINE__, "WIN32_LB.cpp");
    APP_RecordGuiThread(main);
    ShowWindow(main, show);
    UpdateWindow(main);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
