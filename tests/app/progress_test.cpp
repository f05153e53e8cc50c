// The progress window: range and banner, percentage and remaining-time text, bar units,
// pumping, and the abort question.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include "ui/progress.h"
#include "seams/seams.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"

namespace {
// The tests share this clock and never reset it, so they advance it and rely on differences, not
// on absolute values.
DWORD g_now = 100000;
DWORD WINAPI FakeTick() { return g_now; }

class ProgressTest : public ::testing::Test {
protected:
    // Declared before w, so the fake clock is in place before the window object is constructed and
    // outlasts it.
    SeamOverride<DWORD(WINAPI*)(void)> tick{SEAM_GetTickCount, FakeTick};
    PROGRESS_WINDOW_CLASS w;
    // Also runs after the abort test, where the window is already closed, so APP_CloseProgress has
    // to accept that.
    void TearDown() override { APP_CloseProgress(&w); }
    std::string Text(UINT id)
    {
        // Starts empty, so a control that does not exist also reads as "".
        char b[128] = "";
        GetWindowTextA(GetDlgItem(w.window, id), b, sizeof b);
        return b;
    }
    bool Visible(UINT id) { return IsWindowVisible(GetDlgItem(w.window, id)) != 0; }
    int BarPos() { return (int)SendMessageA(GetDlgItem(w.window, 2000), PBM_GETPOS, 0, 0); }
};
}  // namespace

TEST_F(ProgressTest, NoRangeShowsTheBannerAndNoPercentage)
{
    // Minimum and maximum both 0 mean that there is no range: the banner 2001 takes the place of
    // the bar 2000.
    APP_OpenProgress(&w, NULL, "読込", 0, 0, 1, 0, 0);
    ASSERT_TRUE(w.window != NULL);
    EXPECT_TRUE(Visible(2001));
    EXPECT_FALSE(Visible(2000));
    EXPECT_EQ("  処 理 中  ", Text(2001));
    EXPECT_TRUE(APP_StepProgress(&w, 50));
    EXPECT_EQ("", Text(1900));
    char title[64];
    GetWindowTextA(w.window, title, sizeof title);
    EXPECT_STREQ("読込", title);
}

TEST_F(ProgressTest, CountsToTheMaximumAndShowsBarAndText)
{
    APP_OpenProgress(&w, NULL, "t", 0, 1000, 2, 0, 0);
    EXPECT_TRUE(Visible(2000));
    EXPECT_FALSE(Visible(2001));
    EXPECT_EQ("0%", Text(1900));
    UI_SetProgressMessage(&w, 1, "二行目");
    EXPECT_EQ("二行目", Text(1001));
    for (int i = 1; i <= 250; ++i)
        ASSERT_TRUE(APP_StepProgress(&w, i));
    EXPECT_EQ(250, BarPos());
    // Only the start is compared, because a remaining-time text may follow the percentage once
    // past 5 %.
    EXPECT_EQ("25.0%", Text(1900).substr(0, 5));
    ASSERT_TRUE(APP_StepProgress(&w, 1000));
    EXPECT_EQ(1000, BarPos()) << "stepping to the maximum always moves the bar";
    EXPECT_EQ(0u, Text(1900).rfind("100.0%", 0));
}

TEST_F(ProgressTest, LargeRangesMoveTheBarInMillions)
{
    const long long big = 5000000000LL;
    APP_OpenProgress(&w, NULL, "t", 0, big, 1, 0, 0);
    // 5000000000 does not fit the bar's 32-bit position, so values are divided by 1000000: half
    // the range is 2500.
    EXPECT_EQ(1000000, w.divisor);
    APP_StepProgress(&w, big / 2);
    EXPECT_EQ(2500, BarPos());
}

TEST_F(ProgressTest, EstimateStartsAfterFivePercentOrThirtySeconds)
{
    APP_OpenProgress(&w, NULL, "t", 0, 1000, 1, 0, 0);
    // 4 % after 20 s passes neither limit. The next step reaches 10 % after 25 s, so it is the
    // percentage that starts the estimate: 25 s × 90 / 10 = 225 s.
    g_now += 20000;
    APP_StepProgress(&w, 40);
    EXPECT_EQ("4.0%", Text(1900)) << "within 30 s and at most 5 % only the percentage";
    g_now += 5000;
    APP_StepProgress(&w, 100);  // 10 % in 25 s: 225 s left
    EXPECT_EQ("10.0% (残り 3分45秒)", Text(1900));
}

TEST(ProgressText, RoundsTheEstimateToWholeSeconds)
{
    // p is the percentage and r the seconds left, where 0 drops the estimate. Rounding comes
    // before the split into minutes: 59.6 becomes 60 and shows as 1分0秒, not as 60 seconds.
    struct Case { double p, r; const char* text; } cases[] = {
        {12.5, 0, "12.5%"},
        {12.5, 59.4, "12.5% (残り 59秒)"},
        {12.5, 59.6, "12.5% (残り 1分0秒)"},
        {50, 125, "50.0% (残り 2分5秒)"},
    };
    for (const Case& c : cases) {
        char b[64];
        UI_FormatProgressText(b, sizeof b, c.p, c.r);
        EXPECT_STREQ(c.text, b);
    }
}

TEST_F(ProgressTest, PumpsAtMostEveryHundredMillisecondsWithinOneTextStep)
{
    APP_OpenProgress(&w, NULL, "t", 0, 1000000, 1, 0, 0);
    DWORD opened = w.lastPumpTick;
    // Steps 1 and 2 of 1000000 both stay at 0.0 %, so only elapsed time can cause a pump: 50 ms is
    // too early, 110 ms is enough.
    g_now += 50;
    APP_StepProgress(&w, 1);
    EXPECT_EQ(opened, w.lastPumpTick);
    g_now += 60;
    APP_StepProgress(&w, 2);
    EXPECT_EQ(g_now, w.lastPumpTick);
}

TEST_F(ProgressTest, AbortQuestionYesClosesAndTheNextStepReportsIt)
{
    FakeMessageBoxes boxes(IDNO);
    APP_OpenProgress(&w, NULL, "t", 0, 100, 1, 1, 0);
    HWND cancel = GetDlgItem(w.window, IDCANCEL);
    ASSERT_TRUE(cancel != NULL);
    char caption[32];
    GetWindowTextA(cancel, caption, sizeof caption);
    EXPECT_STREQ("中  止", caption);
    // The click is posted, not sent, so it waits in the queue until a step pumps messages.
    // Advancing the clock by 200 ms makes the next step do so.
    PostMessageA(w.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
    g_now += 200;
    EXPECT_TRUE(APP_StepProgress(&w, 1)) << "No leaves the window open";
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("処理を中止しますか？", boxes.Boxes()[0].text);
    EXPECT_EQ("確認", boxes.Boxes()[0].caption);
    boxes.QueueAnswer(IDYES);
    PostMessageA(w.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
    g_now += 200;
    // This step pumps the click and gets the Yes. Its own result is left unchecked; the step after
    // it must return false.
    APP_StepProgress(&w, 2);
    EXPECT_FALSE(APP_StepProgress(&w, 3));
    EXPECT_FALSE(UI_IsProgressOpen(&w));
}

TEST_F(ProgressTest, WidthFactorAndCancelButtonSizeTheWindow)
{
    // A width factor of 2.0 gives 320 and a factor of 0 the plain 160. The client height is read
    // before closing, as the same object is then reopened with the cancel button.
    APP_OpenProgress(&w, NULL, "t", 0, 10, 1, 0, 2.0);
    EXPECT_EQ(320, w.width);
    RECT plain;
    GetClientRect(w.window, &plain);
    APP_CloseProgress(&w);
    APP_OpenProgress(&w, NULL, "t", 0, 10, 1, 1, 0);
    EXPECT_EQ(160, w.width);
    RECT withCancel;
    GetClientRect(w.window, &withCancel);
    EXPECT_GT(withCancel.bottom, plain.bottom);
}
