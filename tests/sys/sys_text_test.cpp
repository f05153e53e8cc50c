/*
 * Checks the SYS_ text and number helpers: formatting and parsing of numbers, trimming and padding
 * of Shift-JIS text, angle conversion, rounding and character conversion. Most tests walk a table
 * of inputs with expected results and print the input when a row fails. Output variables are
 * preset to values that no row expects, so an output left unwritten shows up. Floating-point code
 * that might hide an exception runs inside Unmasked, which changes the control word for the length
 * of one call and then puts it back.
 */
#include <gtest/gtest.h>
#include <float.h>
#include <cmath>
#include <cstring>
#include <string>
#include "sys/sys_text.h"
#include "support/fake_msgbox.h"

namespace {
const double kPi = 3.141592653589793;
// One arc second in radians: pi covers 180 * 3600 = 648000 seconds.
const double kSecond = kPi / 648000.0;

// Runs f with the GUI thread's control word (only inexact masked), so a hidden division by zero,
// overflow or underflow in the code under test traps instead of passing silently.
template <class F>
void Unmasked(F f)
{
    // A mask of zero changes nothing and just returns the current control word.
    unsigned saved = _controlfp(0, 0);
    // Flags left from earlier calculations must go first, or unmasking them could trap on an
    // operation that f did not perform.
    _clearfp();
    _controlfp(1, 0x8031F);
    f();
    _clearfp();
    _controlfp(saved, 0x8031F);
}
}  // namespace

TEST(IntToText, WidthDecides)
{
    // The result is the text length, or 0 with an empty text when the width is too small: -12345
    // needs six characters, so width 5 fails. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    struct {
        int value, width, result;
        const char* text;
    } cases[] = {
        {-12345, 6, 6, "-12345"}, {-12345, 5, 0, ""}, {2147483647, 10, 10, "2147483647"},
        {0, 1, 1, "0"},           {-2147483647 - 1, 11, 11, "-2147483648"},
    };
    for (auto& c : cases) {
        char out[32] = "";
        EXPECT_EQ(SYS_IntToText(c.value, c.width, out), c.result) << c.value;
        EXPECT_STREQ(out, c.text) << c.value;
    }
    EXPECT_EQ(SYS_CountDigits(0), 1);
    // The minus sign counts as a place, so -1 gives 2.
    EXPECT_EQ(SYS_CountDigits(-1), 2);
}

TEST(RealToText, FixedAndFittedDecimals)
{
    // The decimals act as an upper limit: 3.14159 with 10 decimals in width 8 gives "3.14159", and
    // 10.0 gives "10". A value that rounds to zero loses its sign, as -0.001 does. Rounding can
    // add a digit before the width is checked: 99999.9 without decimals becomes "100000" and just
    // fits six places.
    struct {
        double value;
        int width, decimals, result;
        const char* text;
    } cases[] = {
        {3.14159, 8, 2, 4, "3.14"},     {3.14159, 8, 10, 7, "3.14159"}, {2.675, 8, 2, 4, "2.68"},
        {-0.001, 8, 2, 4, "0.00"},      {123456.0, 5, 0, 0, ""},        {1e300, 20, 30, 0, ""},
        {-3.5, 4, 1, 4, "-3.5"},        {10.0, 8, 10, 2, "10"},         {99999.9, 6, 0, 6, "100000"},
    };
    for (auto& c : cases) {
        // Starts non-empty so that a refused value is seen to clear the buffer.
        char out[64] = "x";
        Unmasked([&] { EXPECT_EQ(SYS_RealToText(c.value, c.width, c.decimals, out), c.result) << c.value; });
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(ParseReal, StrictRules)
{
    // An exponent needs both a decimal point before it and a sign after it: "1.0e+5" passes,
    // "1e+5" and "1.5e3" do not. The separators value is a flag and not a count, being 1 for the
    // two commas of "1,234,567.89". For refused texts the last two columns are not compared.
    struct {
        const char* text;
        int ok;
        double value;
        short decimals, separators;
    } cases[] = {
        {"1,234,567.89", 1, 1234567.89, 2, 1}, {"12,34", 0, 0, 0, 0},     {"1e+5", 0, 0, 0, 0},
        {"1.0e+5", 1, 1e5, 1, 0},             {"1.5e3", 0, 0, 1, 0},      {"  -2.50  ", 1, -2.5, 2, 0},
        {".5", 1, 0.5, 1, 0},                  {"+", 0, 0, 0, 0},          {"-.", 0, 0, 0, 0},
        {"1.0e+", 0, 0, 1, 0},                 {"1.0e+999", 0, 0, 1, 0},   {"1.0e-999", 0, 0, 1, 0},
        {"12a", 0, 0, 0, 0},                   {"", 0, 0, 0, 0},           {"1,000", 1, 1000, 0, 1},
    };
    for (auto& c : cases) {
        double v = -1;
        short d = -1, s = -1;
        int r = 0;
        Unmasked([&] { r = SYS_ParseReal(c.text, &v, &d, &s); });
        EXPECT_EQ(r > 0, c.ok == 1) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_EQ(d, c.decimals) << c.text;
            EXPECT_EQ(s, c.separators) << c.text;
        } else {
            // The value was preset to -1, so zero proves that a refusal overwrites it.
            EXPECT_EQ(v, 0.0) << c.text;
        }
    }
    double v;
    EXPECT_EQ(SYS_ParseReal("  7.5 ", &v), 3) << "length of the trimmed text";
}

TEST(ParseInt, StrictRules)
{
    // Inner blanks, a lone sign, a value beyond int and full-width digits are refused, and the
    // output is then set to 0.
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{" -42 ", true, -42}, {"4 2", false, 0}, {"+7", true, 7}, {"-", false, 0},
                 {"", false, 0},       {"99999999999", false, 0}, {"１２", false, 0}};
    for (auto& c : cases) {
        int v = -1;
        int r = SYS_ParseInt(c.text, &v);
        EXPECT_EQ(r > 0, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    int v;
    // This result counts the blanks as well, five characters in all, while SYS_ParseReal above
    // returns the trimmed length.
    EXPECT_EQ(SYS_ParseInt(" -42 ", &v), 5);
}

TEST(TrimBlanks, FullWidthBlanksAndTrailBytes)
{
    // Mode 0 trims the left end, 1 the right end and 2 both; half-width and full-width blanks may
    // be mixed.
    struct {
        int mode;
        const char* text;
        const char* result;
    } cases[] = {
        {2, "　 測点　 ", "測点"},
        {0, "　 a ", "a "},
        {1, " a　", " a"},
        {2, "   ", ""},
        // ァ is 0x83 0x40: its trail byte must not be taken for a full-width blank.
        {1, "ァ", "ァ"},
        {2, "　ァ　", "ァ"},
        // 表 (0x95 0x5C) followed by a blank.
        {1, "表 ", "表"},
    };
    for (auto& c : cases) {
        char buf[64] = {};
        strcpy(buf, c.text);
        // Trimming works in place, so the old length has to be kept to check the bytes freed
        // behind the new end.
        size_t oldLength = strlen(buf);
        int n = SYS_TrimBlanks(c.mode, buf);
        EXPECT_STREQ(buf, c.result) << c.text;
        EXPECT_EQ(n, (int)strlen(c.result));
        for (size_t i = n; i < oldLength; ++i)
            EXPECT_EQ(buf[i], 0) << "freed bytes are cleared";
    }
}

TEST(CopyPadded, PadsAndNeverSplitsCharacter)
{
    // Widths are in bytes, and a kanji takes two. In "a測点" with n = 4, the first three bytes are
    // used and 点 would need bytes 4 and 5, so a blank fills the last place.
    struct {
        const char* text;
        int n;
        const char* field;
    } cases[] = {{"ab", 4, "ab  "}, {"abcdef", 3, "abc"}, {"a測点", 4, "a測 "}, {"測点", 4, "測点"}, {"", 2, "  "}};
    for (auto& c : cases) {
        char field[32];
        // The filling of 'x' would make a missing terminator visible.
        memset(field, 'x', sizeof field);
        SYS_CopyPadded(field, c.text, c.n);
        EXPECT_STREQ(field, c.field) << c.text;
    }
    char text[16] = "abc";
    SYS_ShiftRight(text, 3);
    EXPECT_STREQ(text, "   abc");
}

TEST(RadToDms, CarriesAndSigns)
{
    // The sign goes to the first part that is not zero: -61 seconds give 0, -1, 1.0 and -30 give
    // 0, 0, -30.0. Rounding carries upwards, so 59.99995 seconds become one full minute.
    struct {
        double seconds;
        short d, m;
        double s;
    } cases[] = {{59.99995, 0, 1, 0.0}, {-30.0, 0, 0, -30.0}, {3600.0 * 35 + 60 * 30 + 30.5, 35, 30, 30.5},
                 {-3600.0 * 2 - 60, -2, 1, 0.0}, {-61.0, 0, -1, 1.0}, {0.00001, 0, 0, 0.0}};
    for (auto& c : cases) {
        short d, m;
        double s;
        SYS_RadToDms(c.seconds * kSecond, &d, &m, &s);
        EXPECT_EQ(d, c.d) << c.seconds;
        EXPECT_EQ(m, c.m) << c.seconds;
        EXPECT_NEAR(s, c.s, 1e-6) << c.seconds;
    }
}

TEST(Rounding, UnitAndSignificant)
{
    // Halves go away from zero: 2.5 gives 3 and -7.5 gives -8. 1e15 + 0.5 is still exact in a
    // double, so the half is really there.
    struct {
        double x, unit;
    } unitCases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {0.0, 0}, {1e15 + 0.5, 1e15 + 1}, {-7.5, -8}};
    for (auto& c : unitCases)
        Unmasked([&] { EXPECT_DOUBLE_EQ(SYS_RoundToUnit(c.x), c.unit) << c.x; });
    // Cuts towards zero, as 2.7 gives 2, unless the value lies within rounding noise of the next
    // integer: 2.9999999999999996 gives 3.
    struct {
        double x, r;
    } sigCases[] = {{2.9999999999999996, 3}, {2.7, 2}, {-2.7, -2}, {0.0, 0}, {1e-300, 0}, {123.0, 123}};
    for (auto& c : sigCases)
        Unmasked([&] { EXPECT_DOUBLE_EQ(SYS_RoundSignificant(c.x), c.r) << c.x; });
}

TEST(ClassifyAngle, PiZeroAndOthers)
{
    // Odd multiples of pi give 1, even ones including zero give 2, other angles 0.
    EXPECT_EQ(SYS_ClassifyAngle(3 * kPi), 1);
    EXPECT_EQ(SYS_ClassifyAngle(-2 * kPi), 2);
    EXPECT_EQ(SYS_ClassifyAngle(0.0), 2);
    // The tolerance lies between half an arc second, which still counts as pi, and two, which do
    // not.
    EXPECT_EQ(SYS_ClassifyAngle(kPi + 0.5 * kSecond), 1);
    EXPECT_EQ(SYS_ClassifyAngle(kPi + 2 * kSecond), 0);
    EXPECT_EQ(SYS_ClassifyAngle(kPi / 2), 0);
}

TEST(Utf8ToAnsi, ConvertsToShiftJis)
{
    CString out;
    EXPECT_EQ(SYS_Utf8ToAnsi("\xE6\xB8\xAC\xE7\x82\xB9", &out), 1);  // 測点 in UTF-8
    EXPECT_STREQ(out, "測点");
}

TEST(ConversionError, ShowsLabelInBox)
{
    FakeMessageBoxes boxes;
    SYS_ShowConversionError("X or Y 座標値");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "X or Y 座標値が数値変換できません？");
    EXPECT_EQ(boxes.Boxes()[0].caption, "禁止");
    EXPECT_EQ(boxes.Boxes()[0].type, 0x2030u);
}

#include "survey3d/crs.h"

TEST(NumberLabels, ThousandsSeparators)
{
    // The sign is not a digit for the grouping, so "-123.45" stays as it is, and digits after the
    // point are not grouped.
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"123", "123"}, {"1234", "1,234"}, {"-123.45", "-123.45"}, {"-1234567.5", "-1,234,567.5"},
                 {"+1000000", "+1,000,000"}, {"999999.999", "999,999.999"}, {"", ""}};
    for (const auto& c : cases) {
        char out[64];
        SYS_InsertThousandsSeparators(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out);
    }
}
