// The user's side of the display-condition commands: a timer of the test thread fires inside the
// dialog's wait, finds the dialog by its caption once it is visible and answers it through its
// controls, as a person would.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "construct/construct_services.h"
#include "construct/disp_conditions.h"
#include "data/registered_data.h"
#include "support/fake_msgbox.h"
#include "ui/dlg_base.h"
#include "ui/dlg_open_list.h"

inline std::string g_caption;
inline std::function<void(HWND, DLG_BASE_CLASS*)> g_answer;
inline int g_shown = 0;
inline HWND g_answeredWindow = NULL;

inline void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD)
{
    HWND w = FindWindowA(NULL, g_caption.c_str());
    if (!w || w == g_answeredWindow || !IsWindowVisible(w))
        return;
    DLG_BASE_CLASS* d = DLG_FindByWindow(w);
    if (!d)
        return;
    g_answeredWindow = w;
    ++g_shown;
    if (g_answer)
        g_answer(w, d);
    else
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
}

// A press of a button as the button reports it, through the dialog's message queue.
inline void Press(DLG_BASE_CLASS* d, UINT id)
{
    PostMessageA(d->window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d->window, (int)id));
}
// A click on a check box or radio button of a dialog (the control toggles and reports it).
inline void Tick(HWND dialog, UINT id)
{
    HWND b = GetDlgItem(dialog, (int)id);
    ASSERT_TRUE(b != NULL) << id;
    SendMessageA(b, BM_CLICK, 0, 0);
}
// An entry picked in a drop-down list, reported to its dialog.
inline void Pick(HWND dialog, UINT id, int index)
{
    HWND combo = GetDlgItem(dialog, (int)id);
    ASSERT_TRUE(combo != NULL) << id;
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}
inline void Type(HWND dialog, UINT id, const char* text)
{
    HWND e = GetDlgItem(dialog, (int)id);
    ASSERT_TRUE(e != NULL) << id;
    SetWindowTextA(e, text);
}
inline std::string TextOf(HWND control)
{
    char t[512] = "";
    GetWindowTextA(control, t, sizeof t);
    return t;
}

class DispTest : public ::testing::Test {
protected:
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS data;
    UINT_PTR timer = 0;
    void SetUp() override
    {
        DATA_Registered = &data;
        g_shown = 0;
        g_answeredWindow = NULL;
        timer = SetTimer(NULL, 0, 20, AnswerDialog);
    }
    void TearDown() override
    {
        KillTimer(NULL, timer);
        g_answer = nullptr;
        DATA_Registered = nullptr;
        EXPECT_EQ(DLG_GetOpenCount(), 0);
    }
    // Runs a command whose dialog bears the caption; answer gets the dialog.
    void Run(void (*command)(), const char* caption, std::function<void(HWND, DLG_BASE_CLASS*)> answer)
    {
        g_caption = caption;
        g_answer = std::move(answer);
        g_answeredWindow = NULL;
        command();
    }
    // A point-cloud layer of n points along a line, with its entry.
    void AddLayer(const char* name, int n, unsigned char colourFlag = 2, unsigned char intensityKind = 0)
    {
        INT_PTR k = DATA_AddPointLayer(&data, name);
        POINT_LAYER_RECORD& L = data.pointLayers[k];
        for (int i = 0; i < n; ++i)
            L.P_array.Add(DXYZ{(double)i, (double)i, 1.0});
        L.request.colourFlag = colourFlag;
        L.request.intensityKind = intensityKind;
    }
};
