#include "glib/glib_message_loop.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_input.h"

short APP_Busy = 0;
short APP_InsideDialog = 0;
short APP_ForcedExit = 0;

namespace {
void DefaultShutdown(int code) { ExitProcess((UINT)code); }

// A thread message that marks the end of what was queued when a flush began.
const UINT kFlushMarker = WM_APP + 0x3F01;

int CurrentCursorKind() { return GLIB_SetWaitCursor(-1); }

// Dispatches one message and puts the cursor kind of before the dispatch back.
void DispatchKeepingCursor(MSG& m)
{
    int kind = CurrentCursorKind();
    TranslateMessage(&m);
    DispatchMessageA(&m);
    if (CurrentCursorKind() != kind)
        GLIB_SetWaitCursor(kind);
}

// The end of the message queue (or a failed GetMessage) ends the program with 0.
void EndOnQuit(const MSG&) { APP_ShutdownHook(0); }

bool Pending() { return GLIB_InputQueueCount() > 0 || APP_InputPending(); }

void RecordMouse(HWND window, LPARAM lParam)
{
    GLIB_Mouse.window = window;
    GLIB_Mouse.x = (short)LOWORD(lParam);
    GLIB_Mouse.y = (short)HIWORD(lParam);
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

// What a button message records besides the mouse position: the click it leaves (the left
// button's press -1 and double click -2, the right button's release -1; none for the others)
// and the button's held state.
struct BUTTON_MESSAGE {
    UINT message;
    short GLIB_MOUSE_STATE::*click;
    short clickValue;
    short GLIB_MOUSE_STATE::*held;
    short heldValue;
};
const BUTTON_MESSAGE kButtonMessages[] = {
    {WM_LBUTTONDOWN, &GLIB_MOUSE_STATE::left, -1, &GLIB_MOUSE_STATE::leftHeld, 1},
    {WM_LBUTTONUP, nullptr, 0, &GLIB_MOUSE_STATE::leftHeld, 0},
    {WM_LBUTTONDBLCLK, &GLIB_MOUSE_STATE::left, -2, &GLIB_MOUSE_STATE::leftHeld, 0},
    {WM_RBUTTONDOWN, nullptr, 0, &GLIB_MOUSE_STATE::rightHeld, 1},
    {WM_RBUTTONUP, &GLIB_MOUSE_STATE::right, -1, &GLIB_MOUSE_STATE::rightHeld, 0},
};
}  // namespace

void (*APP_ShutdownHook)(int code) = DefaultShutdown;

int APP_KeyCode(UINT vk, bool shift, bool ctrl)
{
    int base;
    switch (vk) {
    case VK_NEXT: base = 336; break;
    case VK_PRIOR: base = 337; break;
    case VK_UP: base = 338; break;
    case VK_DOWN: base = 339; break;
    case VK_LEFT: base = 340; break;
    case VK_RIGHT: base = 341; break;
    case VK_INSERT: base = 342; break;
    case VK_DELETE: base = 343; break;
    case VK_HOME: base = 344; break;
    case VK_END: base = 345; break;
    default:
        if (vk >= VK_F1 && vk <= VK_F10)
            return (int)(vk - VK_F1) + (shift ? 395 : 385);
        return 0;
    }
    if (shift)
        return base + 16;
    if (ctrl)
        return base + 32;
    return base;
}

bool APP_TranslateInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN: {
        if (wParam == VK_SHIFT || wParam == VK_CONTROL) {
            GLIB_Mouse.modifierChanged = -1;
            return true;
        }
        int code = APP_KeyCode((UINT)wParam, Down(VK_SHIFT), Down(VK_CONTROL));
        if (code)
            GLIB_PushInputCode(code);
        return true;
    }
    case WM_KEYUP:
        if (wParam == VK_SHIFT || wParam == VK_CONTROL)
            GLIB_Mouse.modifierChanged = -1;
        return true;
    case WM_CHAR:
        // A double-byte character delivered in one message goes in as lead and trail byte.
        if (wParam > 0xFF && wParam <= 0xFFFF)
            GLIB_PushInputCode((int)((wParam >> 8) & 0xFF));
        GLIB_PushInputCode((int)(wParam & 0xFF));
        return true;
    case WM_MOUSEMOVE:
        RecordMouse(window, lParam);
        GLIB_Mouse.leftHeld = (wParam & MK_LBUTTON) ? 1 : 0;
        GLIB_Mouse.rightHeld = (wParam & MK_RBUTTON) ? 1 : 0;
        GLIB_Mouse.modifierChanged = -1;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        for (const BUTTON_MESSAGE& b : kButtonMessages)
            if (b.message == message) {
                RecordMouse(window, lParam);
                if (b.click)
                    GLIB_Mouse.*b.click = b.clickValue;
                GLIB_Mouse.*b.held = b.heldValue;
            }
        return true;
    default:
        return false;
    }
}

short APP_InputPending()
{
    if (GLIB_Mouse.window && !IsWindow(GLIB_Mouse.window)) {
        GLIB_Mouse.window = NULL;
        GLIB_Mouse.left = GLIB_Mouse.right = 0;
        GLIB_Mouse.leftHeld = GLIB_Mouse.rightHeld = 0;
        return 0;
    }
    return (GLIB_Mouse.modifierChanged || GLIB_Mouse.left || GLIB_Mouse.right) ? 1 : 0;
}

int APP_PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            EndOnQuit(m);
            return 0;
        }
        DispatchKeepingCursor(m);
    }
    return 0;
}

void APP_FlushInput()
{
    DWORD tick = GetTickCount();
    DWORD self = GetCurrentThreadId();
    bool marked = PostThreadMessageA(self, kFlushMarker, 0, 0) != 0;
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE)) {
        if (m.message == kFlushMarker && m.hwnd == NULL) {
            PeekMessageA(&m, NULL, kFlushMarker, kFlushMarker, PM_REMOVE);
            marked = false;
            break;
        }
        if ((LONG)(m.time - tick) > 0)
            break;
        if (!PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            break;
        if (m.message == WM_QUIT) {
            EndOnQuit(m);
            return;
        }
        DispatchKeepingCursor(m);
    }
    // Only keyboard and mouse input is thrown away: quit, paint and the program's own posted
    // messages are left for the next loop.
    for (int k = 0; k < 100; ++k) {
        if (!PeekMessageA(&m, NULL, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) &&
            !PeekMessageA(&m, NULL, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            break;
    }
    if (marked) {
        // The marker was left behind a later message: take it out of the queue.
        while (PeekMessageA(&m, NULL, kFlushMarker, kFlushMarker, PM_REMOVE))
            ;
    }
}

void APP_WaitForInput()
{
    if (Pending())
        return;
    MSG m;
    if (!GLIB_Blink.on) {
        for (;;) {
            BOOL r = GetMessageA(&m, NULL, 0, 0);
            if (r <= 0) {
                EndOnQuit(m);
                return;
            }
            DispatchKeepingCursor(m);
            if (APP_ForcedExit) {
                APP_ShutdownHook(0);
                return;
            }
            if (Pending())
                return;
            if (!PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE))
                GLIB_TrackCursor();
        }
    }
    for (;;) {
        MsgWaitForMultipleObjectsEx(0, NULL, GLIB_BlinkRemaining(), 0x4BF, MWMO_INPUTAVAILABLE);
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                EndOnQuit(m);
                return;
            }
            DispatchKeepingCursor(m);
            if (APP_ForcedExit) {
                APP_ShutdownHook(0);
                return;
            }
        }
        if (Pending())
            return;
        GLIB_BlinkTick();
        GLIB_TrackCursor();
        if (!GLIB_Blink.on) {
            // Blinking was switched off meanwhile: wait without a time-out.
            APP_WaitForInput();
            return;
        }
    }
}
