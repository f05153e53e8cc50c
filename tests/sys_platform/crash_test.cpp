#include <gtest/gtest.h>
#include "support/child_process.h"

// A crashing program must end with a failure code instead of waiting in a crash dialog.
TEST(Platform, CrashEndsWithFailureCode)
{
    int code = RunChild("crash_child.exe");
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "did not end in time";
}
