/*
 * Checks how a message box treats its owner and the open dialogs. GuiThreadScope makes the test
 * thread the GUI thread, OpenDialogs registers plain windows as open dialogs, and the fake box
 * runs a callback while it counts as shown. On the GUI thread the dialogs are disabled for that
 * time and get their earlier states back; a box from another thread has no owner and leaves them
 * alone.
 */
#include <gtest/gtest.h>
#include <thread>
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "support/fake_msgbox.h"
#include "ui/dlg_open_list.h"

namespace {

HWND MakeWindow()
{
    HWND w = CreateWindowExA(0, "STATIC", "dlg", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    EXPECT_NE(w, (HWND)NULL);
    return w;
}

// The calling thread plays the GUI thread, with a main window of its own.
struct GuiThreadScope {
    // The saved values are initialised before the constructor body records the new thread and
    // window, so the order matters.
    DWORD savedId = APP_GuiThreadId;
    HWND savedMain = APP_MainWindow;
    HWND main = MakeWindow();
    GuiThreadScope() { APP_RecordGuiThread(main); }
    ~GuiThreadScope()
    {
        DestroyWindow(main);
        APP_GuiThreadId = savedId;
        APP_MainWindow = savedMain;
    }
};

struct OpenDialogs {
    std::vector<HWND> windows;
    HWND Open(bool keep = false)
    {
        HWND w = MakeWindow();
        DLG_RegisterOpen(w, keep);
        windows.push_back(w);
        return w;
    }
    ~OpenDialogs()
    {
        // Unregistered before it is destroyed, so the open list never holds a dead handle. A
        // window the test already unregistered comes through here again.
        for (HWND w : windows) {
            DLG_UnregisterWindow(w);
            DestroyWindow(w);
        }
    }
};

}  // namespace

// closing is registered ahead of c on purpose: if states were kept by position, its removal would
// shift them onto the wrong windows.
TEST(MsgBox, DisablesOpenDialogsWhileUpAndRestoresTheirStates)
{
    GuiThreadScope gui;
    OpenDialogs dialogs;
    HWND a = dialogs.Open();
    HWND b = dialogs.Open();
    HWND trace = dialogs.Open(true);
    HWND closing = dialogs.Open();
    HWND c = dialogs.Open();
    EnableWindow(b, FALSE);
    HWND lateComer = NULL;

    FakeMessageBoxes boxes(IDYES);
    boxes.onShow = [&](const BoxRecord&) {
        EXPECT_FALSE(IsWindowEnabled(a));
        EXPECT_FALSE(IsWindowEnabled(c));
        EXPECT_TRUE(IsWindowEnabled(trace)) << "keep-enabled window stays usable";
        // One dialog closes and another opens while the box is up.
        DLG_UnregisterWindow(closing);
        lateComer = dialogs.Open();
        // Disabled by hand, so that wrongly restoring it would be visible as an enabled window.
        EnableWindow(lateComer, FALSE);
    };
    EXPECT_EQ(MSG_Box(gui.main, "質問", "確認", MB_YESNO), IDYES);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_FALSE(IsWindowEnabled(b)) << "an already disabled dialog stays disabled";
    EXPECT_TRUE(IsWindowEnabled(c)) << "states follow their windows after a dialog closed";
    EXPECT_TRUE(IsWindowEnabled(trace));
    EXPECT_FALSE(IsWindowEnabled(lateComer)) << "a dialog opened meanwhile is left alone";
    auto r = boxes.Boxes();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].owner, gui.main);
    EXPECT_EQ(r[0].text, "質問");
    EXPECT_EQ(r[0].type, (UINT)MB_YESNO);
}

TEST(MsgBox, WorkerThreadHasNoOwnerAndTouchesNoDialog)
{
    GuiThreadScope gui;
    OpenDialogs dialogs;
    HWND a = dialogs.Open();
    FakeMessageBoxes boxes;
    // Starts false, so the test also fails if the box is never shown.
    bool enabledWhileUp = false;
    boxes.onShow = [&](const BoxRecord&) { enabledWhileUp = IsWindowEnabled(a); };
    std::thread worker([] { MSG_ErrorBox("失敗", nullptr); });
    worker.join();
    EXPECT_TRUE(enabledWhileUp);
    auto r = boxes.Boxes();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].owner, (HWND)NULL);
    EXPECT_EQ(r[0].caption, "エラー");
    // 0x2010 is MB_TASKMODAL with MB_ICONERROR; the caption above is the default used for a null
    // one.
    EXPECT_EQ(r[0].type, 0x2010u);
}

TEST(MsgBox, ErrorBoxOnGuiThreadIsOwnedByMainWindow)
{
    GuiThreadScope gui;
    FakeMessageBoxes boxes;
    MSG_ErrorBox("x", "独自");
    auto r = boxes.Boxes();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].owner, gui.main);
    EXPECT_EQ(r[0].caption, "独自");
}
