// Trace lines reach the trace window of the dialog kit on the GUI thread only.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "ui/diag_trace.h"

namespace {
// DIAG_TraceWindow and APP_GuiThreadId are process-wide, so the scope sets both and puts them back
// even when a test leaves early.
struct TraceWindowScope {
    DIAG_TRACE_WINDOW record{};
    HWND edit;
    // This initializer runs before the constructor body, so it keeps the ID that the body then
    // overwrites.
    DWORD savedId = APP_GuiThreadId;
    TraceWindowScope()
    {
        record.window = CreateWindowExA(0, "STATIC", "出力", WS_POPUP, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
        // For a child window the menu argument is the control ID, here 1000. The record is given
        // only the parent window.
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, record.window, (HMENU)1000,
                               NULL, NULL);
        DIAG_TraceWindow = &record;
        APP_GuiThreadId = GetCurrentThreadId();
    }
    ~TraceWindowScope()
    {
        // The pointer is cleared before the window and the record behind it go away.
        DIAG_TraceWindow = nullptr;
        APP_GuiThreadId = savedId;
        DestroyWindow(record.window);
    }
    std::string Text()
    {
        char buf[1024] = {};
        GetWindowTextA(edit, buf, sizeof buf);
        return buf;
    }
};
}  // namespace

TEST(Trace, LineFeedsBecomeCrLfInWindowAndWorkersStayOut)
{
    TraceWindowScope scope;
    DIAG_Trace("P_array.GetSize()= %ld,\n p_no= %ld\n", 3L, 4L);
    EXPECT_EQ(scope.Text(), "P_array.GetSize()= 3,\r\n p_no= 4\r\n");
    std::thread worker([] { DIAG_Trace("worker\n"); });
    // Joining first makes the second comparison see whatever the worker did.
    worker.join();
    EXPECT_EQ(scope.Text(), "P_array.GetSize()= 3,\r\n p_no= 4\r\n");
}

TEST(Trace, WithoutWindowStillWorks)
{
    ASSERT_EQ(DIAG_TraceWindow, nullptr);
    DIAG_Trace("no window %d\n", 1);
}

