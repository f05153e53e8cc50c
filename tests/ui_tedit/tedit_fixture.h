// A real main window on device slot 0 with view 0 on it (world units = pixels, y upwards); list
// windows are created as its child panes and share its window procedure, which turns keys and
// mouse messages into input codes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <vector>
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
#include "glib/glib_textinput.h"
#include "ui/menu_table.h"
#include "ui/tedit.h"

inline LRESULT CALLBACK TeditTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (APP_TranslateInput(w, m, wp, lp))
        return 0;
    return DefWindowProcA(w, m, wp, lp);
}

class TeditTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    HWND window = NULL;

    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = TeditTestProc;
            wc.hInstance = GetModuleHandleA(NULL);
            wc.lpszClassName = "KOVA_TEDIT_TEST";
            RegisterClassA(&wc);
            registered = true;
        }
        RECT r = {0, 0, kWidth, kHeight};
        AdjustWindowRectEx(&r, WS_POPUP | WS_CLIPCHILDREN, FALSE, 0);
        window = CreateWindowExA(0, "KOVA_TEDIT_TEST", "tedit", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                 r.right - r.left, r.bottom - r.top, NULL, NULL, GetModuleHandleA(NULL), NULL);
        ASSERT_TRUE(window != NULL);
        APP_RecordGuiThread(window);
        GLIB_FlushDrawing();
        APP_OpenWindowDeviceSlot(0, window, 15);
        APP_SelectDeviceSlot(0);
        GLIB_Init();
        GLIB_InitInput();
        GLIB_InitTextInput();
        GLIB_SetViewWindowNo(0, 0);
        GLIB_SetViewport(0, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
        GLIB_SetWindow(0, 0, 0, kWidth - 1, kHeight - 1);
        GLIB_ApplyViewClip(0);
        for (int i = 0; i < GLIB_ITEM_ROW_COUNT; ++i)
            GLIB_ClearItemRow(i);
        for (auto& h : GLIB_AfterInputHooks)
            h = nullptr;
        // The list windows join the input loop, as the dialog kit's installer leaves them.
        GLIB_ListHooks = GLIB_NullListHooks;
        GLIB_ListHooks.runListInput = TEDIT_RunListInput;
        GLIB_BeepEnabled = false;
        TEDIT_ResetMenus();
        Drain();
    }

    void TearDown() override
    {
        GLIB_EndTextInput();
        SetShift(false);
        TEDIT_ResetGlobals();
        TEDIT_ResetMenus();
        GLIB_FlushDrawing();
        APP_CloseDeviceSlot(0, 0);
        DestroyWindow(window);
        Drain();
        GLIB_BeepEnabled = true;
    }

    static void Drain()
    {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        GLIB_ClearInputQueue();
        memset(&GLIB_Mouse, 0, sizeof GLIB_Mouse);
    }

    // Posts a left click on the centre of a cell of a shown window.
    static void ClickCell(TEDIT_WINDOW* w, int set, int row, int cell)
    {
        int r[4];
        ASSERT_TRUE(TEDIT_GetCellRect(w, set, row, cell, r));
        int x = (r[0] + r[2]) / 2, yUp = (r[1] + r[3]) / 2;
        PostMessageA(w->pane, WM_MOUSEMOVE, 0, MAKELPARAM(x, w->clientHeight - 1 - yUp));
        PostMessageA(w->pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, w->clientHeight - 1 - yUp));
    }

    // Posted messages do not change GetKeyState: the keyboard state is set directly.
    static void SetShift(bool shift)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    static void Key(TEDIT_WINDOW* w, UINT vk) { PostMessageA(w->pane, WM_KEYDOWN, vk, 0); }
    static void Char(TEDIT_WINDOW* w, char c) { PostMessageA(w->pane, WM_CHAR, (unsigned char)c, 0); }

    // Pixel of a list window (y upwards) from its off-screen surface.
    static COLORREF Pixel(TEDIT_WINDOW* w, int x, int yUp)
    {
        GLIB_FlushDrawing();
        const GLIB_DEVICE& d = APP_DeviceSlot[w->slot];
        const unsigned* bits = (const unsigned*)d.dibBits;
        unsigned v = bits[(size_t)yUp * d.width + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }

    // The logical row that the last pick names.
    static int PickedRow()
    {
        const GLIB_ITEM_ROW& r = GLIB_ItemRows[GLIB_Input.pickedRow];
        return TEDIT_ItemRowIndex(&r.items[GLIB_Input.pickedItem]);
    }
};

// A menu table of n commands (codes 100 + i) with captions "command i".
struct MenuTable {
    std::vector<std::string> captions;
    std::vector<MENU_ITEM> items;
    explicit MenuTable(int n, int separatorAt = -1)
    {
        captions.resize(n);
        for (int i = 0; i < n; ++i)
            captions[i] = i == separatorAt ? "--------" : "command " + std::to_string(i);
        for (int i = 0; i < n; ++i)
            items.push_back(MENU_ITEM{i == separatorAt ? -1 : 100 + i, captions[i].c_str(), 255, 255, nullptr});
        items.push_back(MENU_ITEM{0, nullptr, 0, 0, nullptr});
    }
};
