// The one window class "KOVA_CLASS", the main window with the refusal of a second instance, the
// window procedure shared by every window of the class, the final shutdown and the title parts.
#include "app/app_shell.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "app/app_error_sites.h"
#include "sys/msg_box.h"
#include "sys/sys_identity.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "sys/sys_settings.h"
#include "glib/glib_textinput.h"
#include "ui/tedit.h"
#include <shellapi.h>
#include <cstdio>
#include <cstring>

namespace {
// Creates the main window and handles the messages of the windows of its class. A window with a
// device slot is drawn on that slot's off-screen bitmap, slot 0 being the main window: WM_SIZE
// exchanges the bitmap and WM_PAINT copies it to the screen. Keys and mouse go to
// APP_TranslateInput, while closing, wheel, middle button and layout go out through callbacks that
// may be null. APP_CreateMainWindow makes the pens, brushes and slot 0 the rest relies on;
// APP_Shutdown takes the window down and ends the process. The name here serves as both class and
// mutex name.
const char kClass[] = "KOVA_CLASS";
// Stays NULL when the program was started with /MULTI; otherwise kept until APP_Shutdown.
HANDLE g_mutex = NULL;

// A window to be kept in front; higher levels come to lie above lower ones.
struct TOP_ENTRY {
    BYTE level;
    HWND window;
};
CArray<TOP_ENTRY, const TOP_ENTRY&> g_topWindows;

int SlotOf(HWND window)
{
    // A slot whose window is gone holds NULL, so NULL must not be looked up.
    if (!window)
        return -1;
    for (int i = 0; i < APP_DEVICE_SLOT_COUNT; ++i)
        if (APP_DeviceSlot[i].window == window)
            return i;
    return -1;
}

void EraseCursor()
{
    if (!GLIB_Cursor.hidden)
        GLIB_EraseCursor();
}

void AnyInput()
{
    if (APP_AnyInputHook)
        APP_AnyInputHook();
}

// Gives slot n a new off-screen bitmap of the window's new size, keeping the old picture.
void ResizeSlot(int n, int width, int height)
{
    GLIB_DEVICE& d = APP_DeviceSlot[n];
    void* bits = nullptr;
    HBITMAP bitmap = GLIB_CreateDibSection32(width, height, &bits);
    HDC scratch = CreateCompatibleDC(d.windowDc);
    HGDIOBJ old = SelectObject(scratch, bitmap);
    RECT all = {0, 0, width, height};
    // Colour 8 shows where the new size is larger than the old picture, which is copied to the top
    // left corner.
    FillRect(scratch, &all, APP_PaletteBrush[8] ? APP_PaletteBrush[8] : (HBRUSH)GetStockObject(GRAY_BRUSH));
    BitBlt(scratch, 0, 0, d.width, d.height, d.drawDc, 0, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it leaves the scratch DC before drawDc
    // takes it.
    SelectObject(scratch, old);
    DeleteDC(scratch);
    if (!SelectObject(d.drawDc, bitmap))
        DIAG_ApiErrorFatalAt(APP_ERR_RESIZE_BITMAP);
    if (d.bitmap)
        DeleteObject(d.bitmap);
    d.bitmap = bitmap;
    d.dibBits = bits;
    d.width = width;
    d.height = height;
    if (APP_CurrentSlot == n) {
        // The current slot is selected afresh, with its number cleared first, because its bitmap,
        // bits and size have changed.
        APP_CurrentSlot = -1;
        APP_SelectDeviceSlot(n);
    }
}

void OnSize(HWND window, int w, int h)
{
    // A minimised window has no size; the bitmap is kept as it is.
    if (w == 0 || h == 0) {
        BringWindowToTop(window);
        return;
    }
    EraseCursor();
    int n = SlotOf(window);
    if (n < 0 || APP_DeviceSlot[n].width == 0)
        return;
    // Without a layout callback the main window keeps its old bitmap; APP_SyncMainWindowSlot
    // catches up later.
    if (n == 0 && !APP_LayoutCallback)
        return;
    if (APP_DeviceSlot[n].width == w && APP_DeviceSlot[n].height == h)
        return;
    // Pending drawing has to reach the old bitmap before that is copied.
    GLIB_FlushDrawing();
    ResizeSlot(n, w, h);
    if (n == 0 && APP_LayoutCallback)
        APP_LayoutCallback();
}

void OnPaint(HWND window)
{
    GLIB_FlushDrawing();
    int n = SlotOf(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (n >= 0 && APP_DeviceSlot[n].drawDc) {
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, APP_DeviceSlot[n].drawDc, r.left, r.top,
               SRCCOPY);
        APP_DeviceSlot[n].invalidated = 0;
    } else {
        FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    }
    EndPaint(window, &ps);
}

LRESULT SetCursorFor(HWND window, LPARAM lParam)
{
    LPCSTR shape = NULL;
    if (GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME) {
        switch (LOWORD(lParam)) {
        case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
        }
    }
    if (!shape && LOWORD(lParam) != HTCLIENT)
        shape = IDC_ARROW;
    if (shape)
        SetCursor(LoadCursorA(NULL, shape));
    else
        GLIB_SetWaitCursor(GLIB_SetWaitCursor(-1));
    return 0;
}

LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    AnyInput();
    // Windows uses the low four bits of the command itself, so they are masked off before
    // comparing.
    UINT command = (UINT)(wParam & 0xFFF0);
    if (window == APP_MainWindow && command == SC_CLOSE) {
        // Shift and Ctrl held while closing, or no close hook yet, lead to the forced exit, with
        // Cancel as the default button; otherwise the hook decides.
        bool forced = GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0;
        if (forced || !APP_CloseHook) {
            int a = MSG_Box(APP_MainWindow, "プログラムを強制終了します。\n\n変更されたデータは更新されないことがあります。",
                            "強制終了", MB_OKCANCEL | MB_ICONHAND | MB_DEFBUTTON2 | MB_TASKMODAL);
            if (a != IDOK)
                return 0;
            APP_ForcedExit = 1;
            // Nothing is saved or written: the window goes and the waits end the program.
            return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
        }
        APP_CloseHook();
        return 0;
    }
    if (window == APP_MainWindow && command == SC_RESTORE) {
        // Until a layout callback is set the main window may come back from an icon but not leave
        // its maximised size, as nothing would refit the contents.
        if (!IsIconic(window) && !APP_LayoutCallback)
            return 0;
    }
    if (window != APP_MainWindow && command == SC_CLOSE)
        return 0;
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}
}  // namespace

void (*APP_CloseHook)() = nullptr;
void (*APP_AnyInputHook)() = nullptr;
void (*APP_MiddleButtonCallback)(WPARAM, int, int) = nullptr;
void (*APP_WheelCallback)(WPARAM, int, int, int) = nullptr;
void (*APP_LayoutCallback)() = nullptr;
long APP_MiddlePressCount = 0;
unsigned long APP_GraphicsDebugWord = 0;
char APP_MenuEventName[40];
// Part 0 is the window's own title, part 1 the detail text; the section monitor adds its parts
// behind them.
CStringArray APP_TitleParts;

// Catches up with sizes that OnSize passed over for want of a layout callback; does nothing until
// slot 0 belongs to the main window, or while that is minimised.
void APP_SyncMainWindowSlot()
{
    if (!APP_MainWindow || APP_DeviceSlot[0].window != APP_MainWindow)
        return;
    RECT r;
    GetClientRect(APP_MainWindow, &r);
    if (r.right > 0 && r.bottom > 0 && (r.right != APP_DeviceSlot[0].width || r.bottom != APP_DeviceSlot[0].height)) {
        GLIB_FlushDrawing();
        ResizeSlot(0, r.right, r.bottom);
    }
}

void APP_SetLayoutCallback(void (*callback)())
{
    APP_LayoutCallback = callback;
    if (!APP_MainWindow)
        return;
    LONG style = GetWindowLongA(APP_MainWindow, GWL_STYLE);
    // With a callback the window can be sized by its border, without one it cannot.
    style = callback ? (style | WS_THICKFRAME) : (style & ~WS_THICKFRAME);
    SetWindowLongA(APP_MainWindow, GWL_STYLE, style);
    // SWP_FRAMECHANGED makes Windows take over the changed frame style, which it does not do by
    // itself.
    SetWindowPos(APP_MainWindow, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    APP_SyncMainWindowSlot();
}

void APP_FillSettingDrives(char drive)
{
    static const char* const names[] = {"GNX_DRV", "MO_DRV", "KOVA_TMP", "YDATA", "SHW_DRV", "APENV",
                                        "APDAT",   "SPLT",   "KFNT1",    "KFNT2", "AFNT",    "PPAR"};
    for (const char* name : names) {
        // The setting is changed in place: with drive D, C:\DATA becomes D:\DATA. Missing or empty
        // settings are left alone.
        char* value = GLIB_GetSetting(name);
        if (value && value[0])
            value[0] = drive;
    }
}

// Returns 1 when another instance is running and 0 once the window and its drawing tools stand;
// failures of the window calls go to the fatal error reports.
short APP_CreateMainWindow(HINSTANCE instance, HINSTANCE previous, const char* commandLine, const char* title)
{
    DIAG_SetupGuiFp();
    APP_GuiThreadId = GetCurrentThreadId();
    CString upper = commandLine ? commandLine : "";
    upper.MakeUpper();
    if (upper.Find("/MULTI") < 0) {
        HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kClass);
        // The mutex is not waited for: its mere existence shows a running instance.
        if (existing) {
            CloseHandle(existing);
            char text[512];
            snprintf(text, sizeof text, "プログラムが既に起動されています。\n\n[ %s ]\n", title ? title : "");
            MSG_Box(NULL, text, "多重起動ｴﾗｰ", MB_ICONHAND | MB_SYSTEMMODAL);
            return 1;
        }
        g_mutex = CreateMutexA(NULL, FALSE, kClass);
    }
    memset(APP_MenuEventName, 0, sizeof APP_MenuEventName);
    APP_GraphicsDebugWord = 0;
    int at = upper.Find("/D:");
    // Read as hexadecimal, so /D:1F gives 31; without valid digits the word stays 0.
    if (at >= 0)
        sscanf((const char*)upper + at + 3, "%lx", &APP_GraphicsDebugWord);
    if (!previous) {
        WNDCLASSA wc = {};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
        wc.lpfnWndProc = APP_MainWindowProc;
        wc.cbWndExtra = 30;
        wc.hInstance = instance;
        char path[MAX_PATH] = "";
        GetModuleFileNameA(NULL, path, sizeof path);
        HICON icon = ExtractIconA(instance, path, 0);
        // ExtractIconA answers 1 for a file of a kind that holds no icons and NULL when none is
        // found.
        wc.hIcon = (icon && icon != (HICON)1) ? icon : LoadIconA(NULL, IDI_APPLICATION);
        wc.lpszClassName = kClass;
        if (!RegisterClassA(&wc))
            DIAG_ApiErrorFatalAt(APP_ERR_REGISTER_CLASS);
    }
    HWND main = CreateWindowExA(0, kClass, title,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                    WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, instance, NULL);
    if (!main)
        DIAG_ApiErrorFatalAt(APP_ERR_CREATE_MAIN);
    APP_RecordGuiThread(main);
    if (!MoveWindow(main, 0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), TRUE))
        DIAG_ApiErrorFatalAt(APP_ERR_MOVE_MAIN);
    ShowWindow(main, SW_SHOWMAXIMIZED);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, sizeof path);
    // A program path without a drive letter, such as a network path, falls back to C.
    APP_FillSettingDrives(path[1] == ':' ? path[0] : 'C');
    APP_SystemDriveLetter = path[1] == ':' ? path[0] : 'C';
    APP_MeasureSystemFont();
    APP_GetCharSize(&GLIB_CharWidth, &GLIB_CharHeight);
    APP_CreatePalettePens();
    APP_CreatePaletteBrushes();
    APP_OpenWindowDeviceSlot(0, main, 8);
    APP_SelectDeviceSlot(0);
    GLIB_SetWaitCursor(1);
    InvalidateRect(main, NULL, FALSE);
    return 0;
}

LRESULT CALLBACK APP_MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY: {
        AnyInput();
        int n = SlotOf(window);
        if (window == APP_MainWindow) {
            PostQuitMessage(0);
            return 0;
        }
        if (n >= 1) {
            // The window is going already: only its device objects are released here.
            GLIB_DEVICE& d = APP_DeviceSlot[n];
            // Stops SlotOf from matching this slot to a window that is gone.
            d.window = NULL;
            (void)d;
        }
        break;
    }
    case WM_SIZE:
        OnSize(window, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(window);
        break;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased, since WM_PAINT covers the area itself and erasing first would
        // flicker.
        return 1;
    case WM_SETCURSOR:
        return SetCursorFor(window, lParam);
    case WM_GETMINMAXINFO:
        if (window == APP_MainWindow) {
            MINMAXINFO* info = (MINMAXINFO*)lParam;
            info->ptMinTrackSize.x = 400;
            info->ptMinTrackSize.y = 400;
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        AnyInput();
        BringWindowToTop(window);
        UpdateWindow(window);
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        AnyInput();
        APP_TranslateInput(window, message, wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        APP_TranslateInput(window, message, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(window, wParam, lParam);
    case WM_VSCROLL:
        if (TEDIT_OnListScroll(window, wParam))
            return 0;
        break;
    case WM_MBUTTONDOWN:
        AnyInput();
        if (APP_MiddleButtonCallback) {
            // The hook takes screen pixels, as the wheel's.
            POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
            ClientToScreen(window, &p);
            APP_MiddleButtonCallback(wParam, p.x, p.y);
        }
        ++APP_MiddlePressCount;
        return 0;
    case WM_MBUTTONUP:
        AnyInput();
        return 0;
    case WM_MOUSEWHEEL:
        AnyInput();
        if (APP_WheelCallback) {
            // While APP_Busy is set a wheel turn is swallowed. The wheel's position is in screen
            // pixels already and needs no conversion.
            if (APP_Busy)
                return 1;
            APP_WheelCallback(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), (short)LOWORD(lParam),
                              (short)HIWORD(lParam));
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void APP_Shutdown(int code)
{
    // Closed first, so that a new instance is not refused while this one winds down.
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = NULL;
    }
    if (APP_MenuEventName[0]) {
        // An event by the stored name is signalled if it exists, with 200 ms allowed before the
        // window goes.
        HANDLE e = OpenEventA(EVENT_ALL_ACCESS, TRUE, APP_MenuEventName);
        if (e) {
            SetEvent(e);
            CloseHandle(e);
            Sleep(200);
        }
    }
    if (APP_MainWindow && IsWindow(APP_MainWindow)) {
        HWND main = APP_MainWindow;
        // A hook that does nothing is set, so that whatever reaches it while the window is
        // destroyed cannot start another shutdown.
        APP_ShutdownHook = [](int) {};
        DestroyWindow(main);
        MSG m;
        // Works off the remaining messages without waiting, up to the WM_QUIT that WM_DESTROY
        // posted.
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    APP_MainWindow = NULL;
    // Deleted after the window, which may use them until it is gone.
    for (int i = 0; i < 16; ++i) {
        if (APP_PalettePen[i])
            DeleteObject(APP_PalettePen[i]);
        if (APP_PaletteBrush[i])
            DeleteObject(APP_PaletteBrush[i]);
        APP_PalettePen[i] = NULL;
        APP_PaletteBrush[i] = NULL;
    }
    // ExitProcess does not come back and does not go through the C runtime's exit, so the streams
    // are flushed here.
    fflush(NULL);
    ExitProcess((UINT)code);
}

void APP_LoadTitleFromWindow()
{
    if (APP_TitleParts.GetSize() < 1)
        APP_TitleParts.SetSize(1);
    char text[512] = "";
    if (APP_MainWindow)
        GetWindowTextA(APP_MainWindow, text, sizeof text);
    APP_TitleParts[0] = text;
}

void APP_SetTitleDetail(const char* text)
{
    if (APP_TitleParts.GetSize() < 2)
        APP_TitleParts.SetSize(2);
    APP_TitleParts[1] = text ? text : "";
    APP_UpdateMainTitle();
}

void APP_UpdateMainTitle()
{
    CString all;
    // Joined without separators, so each part has to bring its own.
    for (INT_PTR i = 0; i < APP_TitleParts.GetSize(); ++i)
        all += APP_TitleParts[i];
    if (APP_MainWindow)
        SetWindowTextA(APP_MainWindow, all);
}

void APP_RegisterTopWindow(int level, HWND window)
{
    TOP_ENTRY e = {(BYTE)level, window};
    g_topWindows.Add(e);
    APP_RaiseTopWindows();
}

void APP_UnregisterTopWindow(HWND window)
{
    // Takes out one entry; a window registered twice has to be unregistered twice.
    for (INT_PTR i = 0; i < g_topWindows.GetSize(); ++i)
        if (g_topWindows[i].window == window) {
            g_topWindows.RemoveAt(i);
            return;
        }
}

void APP_RaiseTopWindows()
{
    // Raised from level 0 up, so the highest level ends on top, and within a level the latest
    // registered. Entries whose window is gone are passed over.
    for (int level = 0; level <= 9; ++level)
        for (INT_PTR i = 0; i < g_topWindows.GetSize(); ++i)
            if (g_topWindows[i].level == level && IsWindow(g_topWindows[i].window))
                BringWindowToTop(g_topWindows[i].window);
}
