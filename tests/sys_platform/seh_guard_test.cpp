/*
 * Checks that SEH_Guard returns true when its callable finishes and false when an exception makes
 * it abandon the call. RecordingFilter writes what it sees into the Seen object passed as context
 * and answers with that object's verdict, so a test chooses the outcome by setting the verdict
 * beforehand.
 */
#include <gtest/gtest.h>
#include <float.h>
#include "sys/seh_guard.h"

namespace {

struct Seen {
    DWORD code = 0;
    // By default the guarded call is abandoned.
    LONG verdict = EXCEPTION_EXECUTE_HANDLER;
    int calls = 0;
};

LONG RecordingFilter(EXCEPTION_POINTERS* ep, void* ctx)
{
    Seen* s = static_cast<Seen*>(ctx);
    s->code = ep->ExceptionRecord->ExceptionCode;
    s->calls++;
    return s->verdict;
}

volatile int* g_null = nullptr;
volatile double g_zero = 0.0;

void AccessViolation() { *g_null = 1; }
void RaiseProgramException() { RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr); }
void FloatDivideByZero()
{
    // With a mask of 0 this only reads the control word.
    unsigned int old = _controlfp(0, 0);
    // Old status flags are cleared first, so that unmasking cannot trap on an earlier operation.
    _clearfp();
    // _EM_ZERODIVIDE is missing from the masked set, so division by zero is the one that traps.
    _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_OVERFLOW | _EM_INVALID | _EM_DENORMAL, _MCW_EM);
    volatile double r = 1.0 / g_zero;
    (void)r;
    _controlfp(old, _MCW_EM);
}

struct Case {
    // Used only in the failure message: it holds spaces, which a test name may not, so the tests
    // are named by index.
    const char* name;
    void (*body)();
    DWORD code;
};

class GuardAbandons : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(GuardAbandons, FilterSeesCodeAndCallIsAbandoned)
{
    const Case& c = GetParam();
    Seen seen;
    bool completed = SEH_Guard([&] { c.body(); }, RecordingFilter, &seen);
    // The trapping body leaves the FP control word unmasked; restore the default for the rest.
    _clearfp();
    _controlfp(_CW_DEFAULT, _MCW_EM);
    EXPECT_FALSE(completed);
    EXPECT_EQ(seen.code, c.code) << c.name;
    EXPECT_EQ(seen.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, GuardAbandons,
                         ::testing::Values(Case{"access violation", AccessViolation, 0xC0000005},
                                           Case{"program exception", RaiseProgramException, 0xE0000001},
                                           Case{"float zero divide", FloatDivideByZero, 0xC000008E}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::to_string(i.index); });

TEST(SehGuard, NormalReturnCompletes)
{
    Seen seen;
    int ran = 0;
    EXPECT_TRUE(SEH_Guard([&] { ran = 1; }, RecordingFilter, &seen));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(seen.calls, 0);
}

TEST(SehGuard, ContinueExecutionResumesAfterContinuableException)
{
    Seen seen;
    seen.verdict = EXCEPTION_CONTINUE_EXECUTION;
    int after = 0;
    EXPECT_TRUE(SEH_Guard(
        [&] {
            // Flags of 0 make the exception continuable, so execution resumes after this call.
            RaiseException(0xE0000002, 0, 0, nullptr);
            after = 1;
        },
        RecordingFilter, &seen));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(seen.code, 0xE0000002u);
}

TEST(SehGuard, ContinueSearchReachesOuterGuard)
{
    Seen inner, outer;
    inner.verdict = EXCEPTION_CONTINUE_SEARCH;
    bool innerDone = true;
    // The inner filter passes the exception on and the outer one abandons everything, including
    // the assignment to innerDone.
    bool outerDone = SEH_Guard([&] { innerDone = SEH_Guard([] { AccessViolation(); }, RecordingFilter, &inner); },
                               RecordingFilter, &outer);
    EXPECT_FALSE(outerDone);
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(outer.calls, 1);
    EXPECT_EQ(outer.code, 0xC0000005u);
}

TEST(SehGuard, GuardIsReusableAfterAbandon)
{
    for (int i = 0; i < 3; ++i) {
        Seen seen;
        EXPECT_FALSE(SEH_Guard([] { AccessViolation(); }, RecordingFilter, &seen));
    }
    // C++ exceptions still work around and inside guards.
    bool caught = false;
    // The context is null and RecordingFilter writes through it, so the filter must not run for an
    // exception caught inside.
    EXPECT_TRUE(SEH_Guard(
        [&] {
            try {
                throw 42;
            } catch (int) {
                caught = true;
            }
        },
        RecordingFilter, nullptr));
    EXPECT_TRUE(caught);
}
