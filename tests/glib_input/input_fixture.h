// A real graphics window for the input tests: its window procedure turns keys and mouse
// messages into input codes, it is bound to a device slot with an off-screen DIB, and view 0
// lies on it with world units = pixels (y upwards, pixel row h - 1 - y).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_flush.h"
#include "glib/glib_hooks.h"
#include "glib/glib_input.h"
#include "glib/glib_panes.h"
#include "glib/glib_segment.h"
#include "sys/s_memory.h"
#include "glib/glib_textinput.h"

inline LRESULT CALLBACK InputTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (APP_TranslateInput(w, m, wp, lp))
        return 0;
    return DefWindowProcA(w, m, wp, lp);
}

class InputWindow : public ::testing::Test {
protected:
    static constexpr int kSlot = 5;
    static constexpr int kWidth = 201, kHeight = 151;
    HWND window = NULL;

    static HWND Create(int w, int h)
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.style = CS_DBLCLKS | CS_OWNDC;
            wc.lpfnWndProc = InputTestProc;
            wc.hInstance = GetModuleHandleA(NULL);
            wc.lpszClassName = "KOVA_INPUT_TEST";
            RegisterClassA(&wc);
            registered = true;
        }
        RECT r = {0, 0, w, h};
        AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
        return CreateWindowExA(0, "KOVA_INPUT_TEST", "input", WS_POPUP, 0, 0, r.right - r.left, r.bottom - r.top, NULL,
                               NULL, GetModuleHandleA(NULL), NULL);
    }

    void SetUp() override
    {
        window = Create(kWidth, kHeight);
        ASSERT_TRUE(window != NULL);
        APP_RecordGuiThread(window);
        GLIB_FlushDrawing();
        APP_OpenWindowDeviceSlot(kSlot, window, 0);
        APP_SelectDeviceSlot(kSlot);
        GLIB_Init();
        GLIB_InitInput();
        GLIB_InitTextInput();
        GLIB_SetViewWindowNo(0, kSlot);
        double top = (double)(kHeight - 1) / (kWidth - 1);
        GLIB_SetViewport(0, 0, 0, 1, top);
        GLIB_SetWindow(0, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_ApplyViewClip(0);
        for (int r = 0; r < GLIB_ITEM_ROW_COUNT; ++r)
            GLIB_ClearItemRow(r);
        for (auto& h : GLIB_AfterInputHooks)
            h = nullptr;
        GLIB_ListHooks = GLIB_NullListHooks;
        GLIB_BeepEnabled = false;
        SetModifiers(false, false);
        DrainMessages();
        GLIB_FlushDrawing();
    }

    void TearDown() override
    {
        GLIB_EndTextInput();
        GLIB_BlinkOff();
        GLIB_FlushDrawing();
        SetModifiers(false, false);
        APP_CloseDeviceSlot(kSlot, 0);
        DestroyWindow(window);
        DrainMessages();
        GLIB_BeepEnabled = true;
    }

    static void DrainMessages()
    {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        GLIB_ClearInputQueue();
        memset(&GLIB_Mouse, 0, sizeof GLIB_Mouse);
    }

    // Posted messages do not change GetKeyState: the keyboard state is set directly.
    static void SetModifiers(bool shift, bool ctrl)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_LSHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // Client pixel (x, row) of a point given with y upwards.
    void Click(UINT message, int x, int yUp, WPARAM flags = 0)
    {
        PostMessageA(window, message, flags, MAKELPARAM(x, kHeight - 1 - yUp));
    }

    COLORREF Pixel(int x, int yUp)
    {
        GLIB_FlushDrawing();
        const unsigned* bits = (const unsigned*)APP_DeviceSlot[kSlot].dibBits;
        // The off-screen DIB is bottom-up: memory row = pixel row counted from the bottom.
        unsigned v = bits[(size_t)yUp * kWidth + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }

    std::vector<unsigned> Snapshot()
    {
        GLIB_FlushDrawing();
        const unsigned* bits = (const unsigned*)APP_DeviceSlot[kSlot].dibBits;
        return std::vector<unsigned>(bits, bits + kWidth * kHeight);
    }
};
