/*
 * Checks how the DIAG functions report failures and handle the floating-point state. Fatal paths
 * run inside FatalCapture and message boxes go to FakeMessageBoxes, so a test can look at the
 * exception, the stored text and the box afterwards. The floating-point tests change the control
 * word, status flags or hooks of the running process, and put the control word and hooks back
 * before they end. Results gathered under a changed control word are mostly kept in locals and
 * checked once it is restored.
 */
#include <gtest/gtest.h>
#include <float.h>
#include <cmath>
#include <cstring>
#include <thread>
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/sys_hooks.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"

namespace {
// Being volatile, these are read at run time, so the compiler can't fold the divisions and
// products away and the status flags really get set.
volatile double g_zero = 0.0;
volatile double g_big = 1e308;
volatile double g_minusOne = -1.0;

// Runs f with every floating-point exception masked and restores the control word.
template <class F>
void Masked(F f)
{
    // A mask of 0 changes nothing and only reads the current control word.
    unsigned saved = _controlfp(0, 0);
    _controlfp(DIAG_FP_MASKED, DIAG_FP_MASK);
    f();
    _controlfp(saved, DIAG_FP_MASK);
}
}  // namespace

// The stored text is text1, a blank line, then text2. The separator belongs to text1: it stays
// when text2 is null and disappears when text1 is null.
struct FatalTextCase {
    const char* text1;
    const char* text2;
    const char* stored;
};

class RaiseFatalText : public ::testing::TestWithParam<FatalTextCase> {};

TEST_P(RaiseFatalText, StoresTextAndRaisesNonContinuableProgramException)
{
    const FatalTextCase& c = GetParam();
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] { DIAG_RaiseFatal(c.text1, c.text2); }));
    EXPECT_EQ(fatal.code, 0xE0000001u);
    // With this flag set, a handler can't resume after the raise, so code following
    // DIAG_RaiseFatal may rely on never being reached.
    EXPECT_TRUE(fatal.flags & EXCEPTION_NONCONTINUABLE);
    EXPECT_STREQ(DIAG_FatalMessage, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Texts, RaiseFatalText,
                         ::testing::Values(FatalTextCase{nullptr, "二番目", "二番目"},
                                           FatalTextCase{"一番目", nullptr, "一番目\n\n"},
                                           FatalTextCase{nullptr, nullptr, ""},
                                           FatalTextCase{"見出し", "本文", "見出し\n\n本文"}));

TEST(LibraryError, ShowsFormattedMessageThenEndsInOrder)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { DIAG_LibraryError(0, "TEDIT", 1267); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, " L1000:ライブラリーエラー(TEDIT:1267)");
    EXPECT_EQ(b[0].caption, "エラー");
    EXPECT_EQ(b[0].type, 0x2010u);
    // The stored text ends in the separator because the message was passed on as the first text
    // with no second one; the box shows it without that ending.
    EXPECT_STREQ(DIAG_FatalMessage, " L1000:ライブラリーエラー(TEDIT:1267)\n\n");
}

TEST(LibraryError, IndexOutsideTableStillEndsInOrder)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // An index the message table lacks falls back to the L1001 text, which carries the index
    // itself, and the program still ends through the fatal path.
    EXPECT_TRUE(fatal.Run([] { DIAG_LibraryError(42); }));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, " L1001:ライブラリーエラー(DIAG:42)");
}

TEST(ApiErrors, FatalNamesSourceLineAndSystemText)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] {
        // Set right before the call, since other API calls in between could replace the thread's
        // last error code.
        SetLastError(ERROR_FILE_NOT_FOUND);
        DIAG_ApiErrorFatal(1086, "WIN32_LB.cpp");
    }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "APIエラー");
    EXPECT_EQ(b[0].type, 0x2010u);
    const std::string prefix = " L0013:WinAPIエラー(WIN32_LB.cpp:1086)\n ";
    EXPECT_EQ(b[0].text.substr(0, prefix.size()), prefix);
    EXPECT_NE(b[0].text.find("\n (code:2)"), std::string::npos);
    // Being longer than the prefix and the code line together proves that something stands between
    // them. The system's wording itself isn't compared.
    EXPECT_GT(b[0].text.size(), prefix.size() + strlen("\n (code:2)")) << "system text present";
}

TEST(ApiErrors, WarningReturnsAnswerAndGoesOn)
{
    FakeMessageBoxes boxes(IDOK);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(DIAG_ApiWarning(55), IDOK);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "警告");
    EXPECT_EQ(b[0].type, 0x2030u);
    // rfind from position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(b[0].text.rfind(" L0013:WinAPIエラー(GLIB_Z:55)\n ", 0), 0u);
}

TEST(ApiErrors, CodeWithoutSystemTextGivesOnlyTheCode)
{
    EXPECT_STREQ(DIAG_FormatSystemError(0x3FFFFFF1), "\n (code:1073741809)");
}

TEST(FpStatus, ReportsFirstFlagInTableOrder)
{
    CString text;
    // Each start value differs from the expected result, so a check that never ran would fail the
    // test.
    int zero = 0, both = 0, inexact = 1, none = 1;
    Masked([&] {
        // Status flags are sticky: any left by earlier code would be reported as if raised here.
        _clearfp();
        volatile double r = 1.0 / g_zero;
        (void)r;
        zero = DIAG_CheckFpStatus(&text);
        volatile double o = g_big * g_big;       // overflow
        volatile double i = std::sqrt(g_minusOne);  // invalid
        (void)o;
        (void)i;
        // Two flags are pending but one code comes back, that of the earlier table entry. The zero
        // divide from before no longer shows, as the previous check cleared it.
        both = DIAG_CheckFpStatus(nullptr);
        volatile double x = 1.0 / 3.0 + g_zero;  // inexact only
        (void)x;
        inexact = DIAG_CheckFpStatus(nullptr);
        // _clearfp returns the flags as they were before clearing, so 0 shows that the check had
        // removed the inexact flag even though it reported nothing.
        none = _clearfp() & 0x1F;
    });
    EXPECT_EQ(zero, 6103);
    EXPECT_STREQ(text, "実数演算でゼロによる割り算が実行された。");
    EXPECT_EQ(both, 6104);
    EXPECT_EQ(inexact, 0);
    EXPECT_EQ(none, 0) << "inexact flag cleared";
}

TEST(FpStatus, GuiSetupUnmasksAndTrapsZeroDivide)
{
    unsigned saved = _controlfp(0, 0);
    _controlfp(DIAG_FP_MASKED, DIAG_FP_MASK);
    DIAG_SetupGuiFp();
    // x64 keeps the denormal exception masked whatever is asked; the others follow the request.
    EXPECT_EQ(_controlfp(0, 0) & 0x31F, DIAG_FP_GUI);
    DWORD code = 0;
    struct Ctx {
        DWORD* code;
    } ctx{&code};
    // The filter lambda captures nothing; it reaches code through the context pointer. Returning
    // EXCEPTION_EXECUTE_HANDLER ends the guarded call, which then yields false.
    bool completed = SEH_Guard([] { volatile double r = 1.0 / g_zero; (void)r; },
                               [](EXCEPTION_POINTERS* ep, void* c) -> LONG {
                                   *static_cast<Ctx*>(c)->code = ep->ExceptionRecord->ExceptionCode;
                                   return EXCEPTION_EXECUTE_HANDLER;
                               },
                               &ctx);
    // Drops flags left by the trapped division, so later tests don't find them.
    _clearfp();
    _controlfp(saved, DIAG_FP_MASK);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(code == 0xC000008E || code == 0xC00002B5) << std::hex << code;
}

TEST(FpThreadTable, OneRecordPerThreadWithLatestValue)
{
    DWORD id = 0;
    std::thread t([&] {
        id = GetCurrentThreadId();
        DIAG_RecordThreadFpControl(DIAG_FP_GUI);
        // Records a second value for the same thread; it must replace the first rather than add a
        // record.
        DIAG_SetupMaskedFp();
    });
    t.join();
    DIAG_FP_THREAD_RECORD records[256];
    int n = DIAG_GetFpThreadRecords(records, 256);
    int found = 0;
    // Bounded by the array as well as by n, and searched by thread id because other threads may
    // have records too.
    for (int i = 0; i < n && i < 256; ++i) {
        if (records[i].threadId == id) {
            ++found;
            EXPECT_EQ(records[i].control, DIAG_FP_MASKED);
            EXPECT_EQ(records[i].mask, DIAG_FP_MASK);
        }
    }
    EXPECT_EQ(found, 1);
}

TEST(ExitFpCheck, PendingFlagClosesFilesAndShowsText)
{
    // Static, so the hook lambdas can count without captures. They outlive one run of the test and
    // are therefore set to 0 each time.
    static int closed = 0, reset = 0;
    closed = reset = 0;
    const DIAG_HOOKS saved = DIAG_Hooks;
    DIAG_Hooks.exitCloseFiles = [] { ++closed; };
    DIAG_Hooks.exitResetGraphics = [] { ++reset; };
    FakeMessageBoxes boxes;
    Masked([] {
        _clearfp();
        volatile double r = g_big * g_big;
        (void)r;
        // The first call finds the overflow, runs both hooks, shows the box and clears the flag.
        // The second finds nothing, which is why every count below is 1.
        DIAG_ExitFpCheck();
        DIAG_ExitFpCheck();  // nothing pending any more
    });
    DIAG_Hooks = saved;
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reset, 1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "実数演算でオーバーフローが発生した。");
    EXPECT_EQ(b[0].type, 0x2010u);
}
