// The section monitor's display-parameter dialog driven through its controls' messages: the
// defaults, "登 録" with a new search width, colour kinds and a chosen colour, "中 止" after
// changes, and a search width of 0.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "construct/sec_monitor.h"
#include "data/data_services.h"
#include "seams/seams_dialogs.h"
#include "support/seam_override.h"
#include "ui/dlg_base.h"

namespace {

const char kCaption[] = "断面モニター表示パラメータ設定";
// Control ids of the dialog. The cancel button has its own id, 1171, rather than IDCANCEL, while
// the register button is IDOK.
const int kPointKind = 1167, kPointColour = 1166, kSectionKind = 1169, kWidth = 1170, kCancel = 1171;

// Global because the replacement below is a plain callback with no room for test data.
COLORREF g_chosen = 0;
// Stands in for the system colour dialog and answers as if the user had chosen g_chosen and
// pressed OK.
BOOL WINAPI ChooseGiven(LPCHOOSECOLORA cc)
{
    cc->rgbResult = g_chosen;
    return TRUE;
}

// Polls for up to 5 seconds (200 times 25 ms). A window can be found before it is shown, so
// visibility is awaited too.
HWND WaitDialog()
{
    for (int i = 0; i < 200; ++i) {
        HWND w = FindWindowA(NULL, kCaption);
        if (w && IsWindowVisible(w))
            return w;
        Sleep(25);
    }
    return NULL;
}

// Sends the notification a control would send to its parent. SendMessage returns only when the
// dialog has handled it, so the steps of a test run strictly in order.
void Command(HWND dialog, int id, int code)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(dialog, id));
}
void Pick(HWND dialog, int id, int index)
{
    // CB_SETCURSEL does not notify the parent, so the selection change has to be sent by hand.
    SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, index, 0);
    Command(dialog, id, CBN_SELCHANGE);
}
// Follows the new text with the change and the loss of focus, as when a user types and then leaves
// the field.
void Type(HWND dialog, int id, const char* text)
{
    SetWindowTextA(GetDlgItem(dialog, id), text);
    Command(dialog, id, EN_CHANGE);
    Command(dialog, id, EN_KILLFOCUS);
}

// Runs the dialog over the record while a second thread plays the user.
int RunDialog(SEC_MONITOR_PARAMS* p, std::function<void(HWND)> user)
{
    // Written by the user thread and checked on the test's thread, where EXPECT_TRUE reports it
    // after the join.
    std::atomic<bool> found{false};
    std::thread t([&] {
        HWND w = WaitDialog();
        found = w != NULL;
        if (w)
            user(w);
        // Never leave the test waiting on a dialog that a failed step left open.
        for (int i = 0; i < 100 && w && IsWindow(w); ++i)
            Sleep(20);
        // Reached when the dialog is still open 2 seconds after the last step. Without it
        // SEC_RunMonitorParameters would not return and the join would never be reached.
        if (w && IsWindow(w))
            PostMessageA(w, DLG_END_MESSAGE, (WPARAM)-2, DLG_END_MESSAGE);
    });
    int r = SEC_RunMonitorParameters(p);
    t.join();
    EXPECT_TRUE(found) << "the dialog is shown";
    return r;
}

}  // namespace

TEST(MonitorParams, DefaultsAreOwnColoursRedAndATenthOfAMetre)
{
    SEC_MONITOR_PARAMS p;
    SEC_InitMonitorParams(&p);
    EXPECT_EQ(0, p.colourKind1);
    // 255 is RGB(255, 0, 0): a COLORREF keeps red in its lowest byte.
    EXPECT_EQ(255u, p.colour1);
    EXPECT_EQ(0, p.colourKind2);
    EXPECT_EQ(255u, p.colour2);
    EXPECT_DOUBLE_EQ(0.1, p.step);
}

TEST(MonitorParams, RegisterKeepsTheNewValuesAndCancelRestoresThem)
{
    // The real colour dialog would wait for a person, so the click on the swatch is led to
    // ChooseGiven.
    SeamOverride<decltype(SEAM_ChooseColorA)> chooser(SEAM_ChooseColorA, &ChooseGiven);
    g_chosen = RGB(0, 200, 40);
    struct Case {
        const char* name;
        int button;
        int expected;
    };
    // Both buttons follow exactly the same edits, so any difference in the record comes from the
    // button alone.
    const Case cases[] = {{"登 録", IDOK, 1}, {"中 止", kCancel, 0}};
    for (const Case& c : cases) {
        SEC_MONITOR_PARAMS p;
        SEC_InitMonitorParams(&p);
        std::string shownWidth, shownKind;
        int r = RunDialog(&p, [&](HWND w) {
            char text[64];
            GetWindowTextA(GetDlgItem(w, kWidth), text, sizeof text);
            shownWidth = text;
            // Read before the first change, to show that the dialog starts from the record it was
            // given.
            shownKind = std::to_string(SendMessageA(GetDlgItem(w, kPointKind), CB_GETCURSEL, 0, 0));
            Pick(w, kPointKind, 1);
            Pick(w, kSectionKind, 1);
            Type(w, kWidth, "0.25");
            Command(w, kPointColour, STN_CLICKED);
            // Posted and not sent, as this command ends the dialog; the user thread goes on to its
            // closing wait at once.
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), (LPARAM)GetDlgItem(w, c.button));
        });
        EXPECT_EQ(c.expected, r) << c.name;
        EXPECT_EQ("0.1", shownWidth) << "the dialog shows the current width";
        EXPECT_EQ("0", shownKind);
        if (c.expected == 1) {
            EXPECT_EQ(1, p.colourKind1);
            EXPECT_EQ(1, p.colourKind2);
            EXPECT_DOUBLE_EQ(0.25, p.step);
            EXPECT_EQ((unsigned)RGB(0, 200, 40), p.colour1) << "the chosen colour is read back";
            // Only the point swatch was clicked, so the section colour must still be the default
            // red.
            EXPECT_EQ(255u, p.colour2) << "the other swatch kept its colour";
        } else {
            EXPECT_EQ(0, p.colourKind1) << "中 止 restores every value";
            EXPECT_EQ(0, p.colourKind2);
            EXPECT_DOUBLE_EQ(0.1, p.step);
            EXPECT_EQ(255u, p.colour1);
            EXPECT_EQ(255u, p.colour2);
        }
    }
}

TEST(MonitorParams, AWidthOfZeroIsAValueLikeAnyOther)
{
    SEC_MONITOR_PARAMS p;
    SEC_InitMonitorParams(&p);
    int r = RunDialog(&p, [&](HWND w) {
        // Zero must reach the record as 0.0, neither refused nor replaced by the default 0.1.
        Type(w, kWidth, "0");
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(w, IDOK));
    });
    EXPECT_EQ(1, r);
    EXPECT_DOUBLE_EQ(0.0, p.step);
}
