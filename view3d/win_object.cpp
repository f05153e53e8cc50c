// The window object layer: one window procedure for every object window, a table of the
// objects in the order their windows were created.
#include "view3d/win_object.h"

#include "afx.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"

namespace {
CArray<WIN_OBJECT_CLASS*, WIN_OBJECT_CLASS*> g_objects;
const char kModule[] = "WinClass";
const char kTitle[] = "３次元描画";

void RemoveFirst(WIN_OBJECT_CLASS* object)
{
    for (INT_PTR i = 0; i < g_objects.GetSize(); ++i)
        if (g_objects[i] == object) {
            g_objects.RemoveAt(i);
            return;
        }
}

HICON MainIcon()
{
    HICON icon = NULL;
    if (APP_MainWindow && IsWindow(APP_MainWindow))
        icon = (HICON)GetClassLongPtrA(APP_MainWindow, GCLP_HICON);
    return icon ? icon : LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
}
}  // namespace

WIN_OBJECT_CLASS::WIN_OBJECT_CLASS(const char* name)
    : window(NULL), className(name), destroyWord(0), createdWord(0)
{
}

WIN_OBJECT_CLASS::~WIN_OBJECT_CLASS()
{
    RemoveFirst(this);
    if (className)
        UnregisterClassA(className, GetModuleHandleA(NULL));
}

void WIN_OBJECT_CLASS::OnClose()
{
    if (window)
        DestroyWindow(window);
}

INT_PTR WIN_ObjectCount() { return g_objects.GetSize(); }

void WIN_RemoveObject(INT_PTR index)
{
    if (index < 0 || index >= g_objects.GetSize())
        AfxThrowInvalidArgException();
    g_objects.RemoveAt(index);
}

WIN_OBJECT_CLASS* WIN_FindObject(HWND window)
{
    INT_PTR n = g_objects.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        if (g_objects[i]->window == window)
            return g_objects[i];
    return n > 0 ? g_objects[n - 1] : nullptr;
}

void WIN_RegisterAndCreate(WIN_OBJECT_CLASS* object, int x, int y, int width, int height)
{
    HINSTANCE instance = GetModuleHandleA(NULL);
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;  // 0x2B
    wc.lpfnWndProc = WIN_ObjectWndProc;
    wc.cbWndExtra = 30;
    wc.hInstance = instance;
    wc.hIcon = MainIcon();
    wc.lpszClassName = object->className;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        DIAG_ApiErrorFatal(359, kModule);
    HWND owner = APP_IsGuiThread() ? APP_MainWindow : NULL;
    // Created at its place and size: the OpenGL drawing surface is made in WM_CREATE at the
    // window's size of that moment, and under Wine a surface made at the default size and sized
    // afterwards keeps drawing the first frames at the old size (the scene off-centre).
    HWND w = CreateWindowExA(0, object->className, kTitle, 0x2CF0000, x, y, width, height, owner, NULL, instance,
                             NULL);
    if (!w)
        DIAG_ApiErrorFatal(409, kModule);
    object->window = w;
    if (!SetWindowPos(w, NULL, x, y, width, height, SWP_NOZORDER))
        DIAG_ApiErrorFatal(417, kModule);
    ShowWindow(w, SW_SHOW);
}

void WIN_CreateObjectWindow(WIN_OBJECT_CLASS* object, int x, int y, int width, int height)
{
    g_objects.Add(object);
    WIN_RegisterAndCreate(object, x, y, width, height);
    object->createdWord = 0;
}

void WIN_OnDestroyMessage(WIN_OBJECT_CLASS* object)
{
    object->OnDestroy();
    RemoveFirst(object);
    object->window = NULL;
    // The class stays registered while another window of it exists; the platform refuses then.
    UnregisterClassA(object->className, GetModuleHandleA(NULL));
    object->createdWord = 1;
}

void GL3D_DestroyWindow(WIN_OBJECT_CLASS* object)
{
    object->destroyWord = 0;
    HWND w = object->window;
    if (w && IsWindow(w))
        DestroyWindow(w);  // the destruction message takes it out of the table
    object->window = NULL;
    RemoveFirst(object);
    UnregisterClassA(object->className, GetModuleHandleA(NULL));
}

LRESULT CALLBACK WIN_ObjectWndProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    WIN_OBJECT_CLASS* o = WIN_FindObject(window);
    if (!o)
        return DefWindowProcA(window, message, wp, lp);
    o->OnAnyMessage(window, message, wp, lp);
    const int x = (short)LOWORD(lp), y = (short)HIWORD(lp);
    switch (message) {
    case WM_CREATE:
        o->window = window;
        o->OnCreate((CREATESTRUCTA*)lp);
        break;
    case WM_DESTROY:
        WIN_OnDestroyMessage(o);
        break;
    case WM_SIZE:
        o->OnSize((unsigned short)wp, LOWORD(lp), HIWORD(lp));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        o->OnPaint(&ps);
        EndPaint(window, &ps);
        break;
    }
    case WM_CLOSE:
        o->OnClose();
        return 0;
    case WM_SHOWWINDOW:
        o->OnShowWindow((BOOL)wp, (int)lp);
        break;
    case WM_NCHITTEST: {
        LRESULT r = DefWindowProcA(window, message, wp, lp);
        if (r == HTCLIENT)
            SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
        return r;
    }
    case WM_KEYDOWN:
        o->OnKeyDown((UINT)wp, (UINT)(lp >> 16), (UINT)(lp & 0xFF));
        break;
    case WM_KEYUP:
        o->OnKeyUp((UINT)wp, (UINT)(lp >> 16), (UINT)(lp & 0xFF));
        break;
    case WM_CHAR:
        o->OnChar((UINT)wp, (UINT)(lp & 0xFF), lp);
        break;
    case WM_MOUSEMOVE: o->OnMouseMove((UINT)wp, x, y); break;
    case WM_LBUTTONDOWN: o->OnLButtonDown((UINT)wp, x, y); break;
    case WM_LBUTTONUP: o->OnLButtonUp((UINT)wp, x, y); break;
    case WM_RBUTTONDOWN: o->OnRButtonDown((UINT)wp, x, y); break;
    case WM_RBUTTONUP: o->OnRButtonUp((UINT)wp, x, y); break;
    case WM_MBUTTONDOWN: o->OnMButtonDown((UINT)wp, x, y); break;
    case WM_MBUTTONUP: o->OnMButtonUp((UINT)wp, x, y); break;
    case WM_LBUTTONDBLCLK: o->OnLButtonDblClk((UINT)wp, x, y); break;
    case WM_RBUTTONDBLCLK: o->OnRButtonDblClk((UINT)wp, x, y); break;
    case WM_MBUTTONDBLCLK: o->OnMButtonDblClk((UINT)wp, x, y); break;
    case WM_MOUSEWHEEL:
        o->OnMouseWheel(LOWORD(wp), (short)HIWORD(wp), x, y);
        break;
    default:
        if (message >= 0x8000 && message <= 0xBFFF)
            o->OnUserMessage(message, wp, lp);
        break;
    }
    return DefWindowProcA(window, message, wp, lp);
}
