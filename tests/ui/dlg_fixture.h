// A dialog for tests: every handler of interest is a replaceable callable, and it records the
// slots that were called.
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include "ui/dlg_open_list.h"

// A handler's callable runs only when it is set, because calling an empty std::function throws; a
// test therefore fills in just the handlers it needs. OnUserMessage passes its message on but
// leaves no entry in calls.
class TestDialog : public DLG_BASE_CLASS {
public:
    std::function<int(TestDialog*)> init;
    std::function<void(TestDialog*, int)> clicked;
    std::function<void(TestDialog*, UINT, WPARAM, LPARAM)> user;
    std::function<void(TestDialog*)> onDestroyed;
    std::vector<std::string> calls;
    int okCount = 0, cancelCount = 0;

    int OnInitControls() override
    {
        calls.push_back("init");
        // Without an init callable the handler returns 0.
        return init ? init(this) : 0;
    }
    void OnButtonClicked(int id) override
    {
        calls.push_back("clicked " + std::to_string(id));
        if (clicked)
            clicked(this, id);
    }
    void OnUserMessage(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (user)
            user(this, msg, wp, lp);
    }
    void OnDestroyed() override
    {
        calls.push_back("destroyed");
        if (onDestroyed)
            onDestroyed(this);
    }
    void OnOK() override
    {
        // The count goes up first and the base handler still runs, so counting does not switch off
        // the base class's own handling.
        ++okCount;
        DLG_BASE_CLASS::OnOK();
    }
    void OnCancel() override
    {
        ++cancelCount;
        DLG_BASE_CLASS::OnCancel();
    }
    void OnEditKillFocus(int id) override { calls.push_back("killfocus " + std::to_string(id)); }
    void OnComboSelChange(int id) override { calls.push_back("selchange " + std::to_string(id)); }
};

// Style of the test dialogs: a captioned popup with the template font, hidden unless asked.
const DWORD kTestStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

inline void BuildTestTemplate(DLG_BASE_CLASS* dlg, const char* title = "テスト", DWORD style = kTestStyle,
                              short width = 200, short height = 120)
{
    DLG_STYLE_BLOCK block = {style, 0, 0, 10, 10, width, height};
    DLG_BuildTemplate(dlg, &block, title, nullptr, 9);
}

// Dispatches what is queued for the calling thread.
inline void Pump()
{
    MSG msg;
    // PeekMessageA returns FALSE on an empty queue, so the loop ends instead of waiting as
    // GetMessageA would.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline void Click(DLG_BASE_CLASS* dlg, int id)
{
    // SendMessageA returns after the dialog has handled the command, so a test can check the
    // outcome on its next line without Pump. The control's handle goes in lParam, as in a real
    // notification.
    SendMessageA(dlg->window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg->window, id));
}

inline void Notify(DLG_BASE_CLASS* dlg, int id, int code)
{
    SendMessageA(dlg->window, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(dlg->window, id));
}
