// Acts as the person in front of a modal dialog: once a visible window of the thread with the
// caption shows, the script runs on it (from a timer inside the dialog's own message loop).
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace v3d {

struct DialogDriver {
    static inline std::string caption;
    static inline std::function<void(HWND)> script;
    static inline int runs = 0;
    static inline UINT_PTR timer = 0;

    static BOOL CALLBACK Find(HWND w, LPARAM p)
    {
        char t[128] = "";
        GetWindowTextA(w, t, sizeof t);
        if (GetWindowThreadProcessId(w, NULL) != GetCurrentThreadId())
            return TRUE;
        if (caption == t && IsWindowVisible(w)) {
            *(HWND*)p = w;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND found = NULL;
        EnumWindows(Find, (LPARAM)&found);
        if (!found || !script)
            return;
        std::function<void(HWND)> s = script;
        script = nullptr;
        ++runs;
        s(found);
        // A script that stopped early leaves no dialog waiting for ever.
        if (IsWindow(found) && IsWindowVisible(found)) {
            ADD_FAILURE() << caption << " is still open after the script";
            SendMessageA(found, WM_CLOSE, 0, 0);
        }
    }
    DialogDriver(const char* c, std::function<void(HWND)> f)
    {
        caption = c;
        script = f;
        runs = 0;
        timer = SetTimer(NULL, 0, 40, Tick);
    }
    ~DialogDriver()
    {
        KillTimer(NULL, timer);
        script = nullptr;
    }
};

// Direct children of a dialog of a window class, in creation order.
inline std::vector<HWND> Children(HWND dialog, const char* cls)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char n[64] = "";
        GetClassNameA(c, n, sizeof n);
        if (!lstrcmpiA(n, cls))
            out.push_back(c);
    }
    return out;
}

inline HWND ButtonOf(HWND dialog, const char* text)
{
    for (HWND b : Children(dialog, "Button")) {
        char t[64] = "";
        GetWindowTextA(b, t, sizeof t);
        if (std::string(t) == text)
            return b;
    }
    return NULL;
}

inline std::string TextOf(HWND w)
{
    char t[256] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

// Types into a control as a person does: the text, then the change notification the control sends.
inline void Type(HWND control, const char* text) { SetWindowTextA(control, text); }

inline void Press(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

}  // namespace v3d
