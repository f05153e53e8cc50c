#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>

// The program runs with the Japanese ANSI code page and Shift-JIS literals.
TEST(Platform, AnsiCodePageAndLiterals)
{
    EXPECT_EQ(GetACP(), 932u);
    const char* s = "表";
    ASSERT_EQ(strlen(s), 2u);
    EXPECT_EQ((unsigned char)s[0], 0x95);
    EXPECT_EQ((unsigned char)s[1], 0x5C);
}
