// CString: Shift-JIS character rules, byte-indexed substrings, formatting and buffers.
// Literals are Shift-JIS: 表 95 5C, ソ 83 5C, 能 94 5C (trail byte '\'), ヂ 83 61 (trail
// 'a'), ア 83 41 (trail 'A'), ＝ 81 81 (trail is a lead byte), 　 81 40 (full-width blank).
#include <gtest/gtest.h>
#include "afx.h"

#include <string>

namespace {

// Takes the length from GetLength instead of stopping at a null, so a comparison also catches a
// wrong stored length or bytes left behind after the text.
std::string Str(const CString& s) { return std::string((LPCTSTR)s, (size_t)s.GetLength()); }

// The byte offsets expected in the tables below hold only if the compiler stores literals as
// Shift-JIS. In UTF-8, 表 would take three bytes and have no '\' as its trail byte, so a failure
// here explains failures further down.
TEST(CStringLiterals, AreShiftJis)
{
    ASSERT_EQ(std::string("表"), std::string("\x95\x5C"));
    ASSERT_EQ(std::string("ヂ"), std::string("\x83\x61"));
    ASSERT_EQ(std::string("＝"), std::string("\x81\x81"));
}

// ---- search ----

struct FindCharCase {
    const char* text;
    char ch;
    // Both start and expected are byte indexes, not character counts. In "C:\\表\\a" 表 fills bytes
    // 3 and 4, so the second separator is at 5.
    int start;
    int expected;
};

const FindCharCase kFindChar[] = {
    {"表示", '\\', 0, -1},            // trail byte of 表
    {"ソフト能力", '\\', 0, -1},      // trail bytes of ソ and 能
    {"C:\\表\\a", '\\', 0, 2},
    {"C:\\表\\a", '\\', 3, 5},        // skips the trail byte at 4
    {"C:\\表\\a", '\\', 4, 5},        // a start on a trail byte
    {"ヂa", 'a', 0, 2},               // not the trail 'a' at 1
    {"abc", 'c', 2, 2},
    {"abc", 'a', 3, -1},              // start at the end
    {"abc", 'a', -1, -1},
    {"", 'a', 0, -1},
};

// A search has to step through the text by whole characters from its beginning: a byte such as 5C
// cannot be told apart as a separator or a trail byte by looking at it alone.
TEST(CStringSearch, FindCharSkipsTrailBytes)
{
    for (const auto& c : kFindChar)
        EXPECT_EQ(CString(c.text).Find(c.ch, c.start), c.expected) << c.text << " " << c.ch << " " << c.start;
}

struct FindSubCase {
    const char* text;
    const char* sub;
    int start;
    int expected;
};

// A match must begin where a character begins. 表示 is 95 5C 8E A6, so a plain byte search for 5C 8E
// would hit at 1. An empty substring is found at the start position itself, even at the end of the
// text (3 in "abc"), while a start past the end gives -1.
const FindSubCase kFindSub[] = {
    {"ソフト\\表", "\\", 0, 6},
    {"表示", "\\\x8E", 0, -1},         // would match bytes 1-2 across the characters
    {"＝＝", "＝", 1, 2},              // byte 1 starts "\x81\x81" too, but is a trail byte
    {"＝＝", "\x81", 0, -1},           // a lead byte alone is no character of the text
    {"abcabc", "bc", 2, 4},
    {"abc", "", 1, 1},
    {"abc", "", 3, 3},
    {"abc", "x", 4, -1},
    {"表ソ能", "ソ能", 0, 2},
};

TEST(CStringSearch, FindSubstringOnlyAtCharacterStarts)
{
    for (const auto& c : kFindSub)
        EXPECT_EQ(CString(c.text).Find(c.sub, c.start), c.expected) << c.text << " / " << c.sub;
}

TEST(CStringSearch, ReverseFindAndFindOneOf)
{
    EXPECT_EQ(CString("表").ReverseFind('\\'), -1);
    EXPECT_EQ(CString("a\\表").ReverseFind('\\'), 1);
    // データ fills bytes 3 to 8, which puts the separator at 9. The last 5C byte of the text is at
    // 11, inside 能, so a scan backwards by bytes would return 11.
    EXPECT_EQ(CString("D:\\データ\\能.txt").ReverseFind('\\'), 9);
    EXPECT_EQ(CString("ヂa").ReverseFind('a'), 2);

    // The set is read by characters as well as the text. The 5C at byte 1 belongs to 表, so the
    // first member found is the '/' at 2.
    EXPECT_EQ(CString("表/").FindOneOf("\\/"), 2);
    EXPECT_EQ(CString("ソ能").FindOneOf("\\"), -1);
    EXPECT_EQ(CString("abソ").FindOneOf("ソ"), 2);    // a double-byte member of the set
    EXPECT_EQ(CString("ab").FindOneOf(""), -1);
}

TEST(CStringSearch, SpanIncludingAndExcluding)
{
    // The span ends at the first character outside the set, here 'b', giving five bytes. In the
    // SpanExcluding case below, the 5C inside ソ does not end the span; the real '\' at byte 2
    // does.
    EXPECT_EQ(Str(CString("表a表b").SpanIncluding("表a")), "表a表");
    EXPECT_EQ(Str(CString("表a").SpanIncluding("\x95")), "");     // a lead byte alone matches nothing
    EXPECT_EQ(Str(CString("ソ\\x").SpanExcluding("\\")), "ソ");
    EXPECT_EQ(Str(CString("123,45").SpanIncluding("0123456789")), "123");
    EXPECT_EQ(Str(CString("abc").SpanExcluding("")), "abc");
}

TEST(CStringSearch, TokenizeWalksCharacters)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    // Runs of delimiters count as one and those at either end are skipped, so no empty tokens
    // appear: "a、b、、c" yields three tokens and ",,," none.
    const Case cases[] = {
        {"表\\ソ,能", "\\,", {"表", "ソ", "能"}},
        {"a、b、、c", "、", {"a", "b", "c"}},       // a double-byte delimiter
        {"  x  y ", " ", {"x", "y"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"表示", "\\", {"表示"}},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        std::vector<std::string> got;
        int pos = 0;
        // The end is signalled by pos turning negative, not by an empty token. After the last real
        // token pos is still 0 or more, so that token is stored before the next call ends the
        // loop.
        for (CString t = text.Tokenize(c.delimiters, pos); pos >= 0; t = text.Tokenize(c.delimiters, pos))
            got.push_back(Str(t));
        EXPECT_EQ(got, c.tokens) << c.text;
    }
    int bad = -1;
    EXPECT_THROW(CString("a").Tokenize(",", bad), CInvalidArgException*);
}

// ---- changes ----

struct EditCase {
    const char* name;
    const char* text;
    // The text is passed by value, so an edit changes its own copy. The lambdas capture nothing,
    // which lets them convert to this plain function pointer.
    CString (*edit)(CString);
    const char* expected;
};

// Trimming, case changes, Replace and Remove work on whole characters, but Left, Mid, Right,
// Delete and Insert count bytes: Left(1) of 表ソ returns the lone lead byte 95. Out-of-range
// positions are clamped instead of throwing. Mid(-1, 2) starts at 0 and keeps its count of 2,
// giving "ab"; Delete(-3) removes one character at 0; Insert at 99 appends. "Insert own text"
// passes a pointer into the string being changed, so the source must survive the move of the tail:
// "ab" becomes a, ab, b.
const EditCase kEdits[] = {
    {"Trim blanks", " \t表 \r\n", [](CString s) { return s.Trim(); }, "表"},
    {"Trim keeps full-width blank", "　a　", [](CString s) { return s.Trim(); }, "　a　"},
    {"Trim full-width blank by set", "　a　 ", [](CString s) { return s.Trim("　 "); }, "a"},
    {"TrimRight '\\' keeps trail", "表", [](CString s) { return s.TrimRight('\\'); }, "表"},
    {"TrimRight '\\' after 表", "表\\\\", [](CString s) { return s.TrimRight('\\'); }, "表"},
    {"TrimRight set keeps ソ", "ソ\\", [](CString s) { return s.TrimRight("\\/"); }, "ソ"},
    {"TrimLeft char", "xx表x", [](CString s) { return s.TrimLeft('x'); }, "表x"},
    {"TrimLeft blanks", "  a ", [](CString s) { return s.TrimLeft(); }, "a "},
    {"TrimRight blanks", "  a ", [](CString s) { return s.TrimRight(); }, "  a"},
    {"Trim all", "   ", [](CString s) { return s.Trim(); }, ""},
    {"Trim double-byte char", "表a表", [](CString s) { return s.Trim("表"); }, "a"},
    {"MakeUpper keeps trail 'a'", "aヂb", [](CString s) { return s.MakeUpper(); }, "AヂB"},
    {"MakeUpper keeps full-width", "ａz", [](CString s) { return s.MakeUpper(); }, "ａZ"},
    {"MakeLower keeps trail 'A'", "AアB", [](CString s) { return s.MakeLower(); }, "aアb"},
    {"MakeReverse keeps pairs", "ab表c", [](CString s) { return s.MakeReverse(); }, "c表ba"},
    {"MakeReverse Japanese", "表ソ能", [](CString s) { return s.MakeReverse(); }, "能ソ表"},
    {"Replace char not in trail", "C:\\表\\x", [](CString s) { s.Replace('\\', '/'); return s; }, "C:/表/x"},
    {"Replace substring", "ソ\\ソ\\", [](CString s) { s.Replace("\\", "￥"); return s; }, "ソ￥ソ￥"},
    {"Replace grows", "a.b.c", [](CString s) { s.Replace(".", "表表"); return s; }, "a表表b表表c"},
    {"Replace to nothing", "a--b--", [](CString s) { s.Replace("--", ""); return s; }, "ab"},
    {"Replace across characters", "表示", [](CString s) { s.Replace("\\\x8E", "x"); return s; }, "表示"},
    {"Remove keeps trail", "表\\能", [](CString s) { s.Remove('\\'); return s; }, "表能"},
    {"Mid", "abcdef", [](CString s) { return s.Mid(2, 3); }, "cde"},
    {"Mid negative start", "abcdef", [](CString s) { return s.Mid(-1, 2); }, "ab"},
    {"Mid past end", "abcdef", [](CString s) { return s.Mid(4, 10); }, "ef"},
    {"Mid beyond", "abcdef", [](CString s) { return s.Mid(7); }, ""},
    {"Mid bytes", "表ソ", [](CString s) { return s.Mid(2); }, "ソ"},
    {"Left bytes", "表ソ", [](CString s) { return s.Left(1); }, "\x95"},
    {"Left negative", "abc", [](CString s) { return s.Left(-1); }, ""},
    {"Left all", "abc", [](CString s) { return s.Left(10); }, "abc"},
    {"Right", "abcdef", [](CString s) { return s.Right(2); }, "ef"},
    {"Right all", "abc", [](CString s) { return s.Right(5); }, "abc"},
    {"Delete", "abcdef", [](CString s) { s.Delete(1, 2); return s; }, "adef"},
    {"Delete past end", "abcdef", [](CString s) { s.Delete(5, 10); return s; }, "abcde"},
    {"Delete negative index", "abcdef", [](CString s) { s.Delete(-3); return s; }, "bcdef"},
    {"Delete beyond", "abc", [](CString s) { s.Delete(4, 1); return s; }, "abc"},
    {"Insert char front", "abc", [](CString s) { s.Insert(-1, 'x'); return s; }, "xabc"},
    {"Insert text past end", "abc", [](CString s) { s.Insert(99, "表"); return s; }, "abc表"},
    {"Insert own text", "ab", [](CString s) { s.Insert(1, (LPCTSTR)s); return s; }, "aabb"},
};

TEST(CStringEdit, CasesKeepDoubleByteCharacters)
{
    for (const auto& c : kEdits) EXPECT_EQ(Str(c.edit(CString(c.text))), c.expected) << c.name;
}

// The steps build on one string, so their order matters. Replace and Remove return how many
// matches they changed, Insert and Delete return the new length in bytes.
TEST(CStringEdit, CountsAndLengths)
{
    CString s("C:\\表\\x\\");
    EXPECT_EQ(s.Replace('\\', '/'), 3);
    // Replacing a character with itself counts as no change, and an empty search text matches
    // nothing.
    EXPECT_EQ(s.Replace('/', '/'), 0);
    EXPECT_EQ(s.Replace("", "x"), 0);
    // Inserted text is not searched again; otherwise "/" to "//" would never finish. Three
    // separators become six, which the Remove below counts.
    EXPECT_EQ(s.Replace("/", "//"), 3);
    EXPECT_EQ(Str(s), "C://表//x//");
    EXPECT_EQ(s.Remove('/'), 6);
    EXPECT_EQ(s.Remove('\\'), 0);
    EXPECT_EQ(Str(s), "C:表x");
    // "C:表x" is 5 bytes, so the insert makes 7. Deleting the first four, "abC:", leaves the 3
    // bytes of 表x.
    EXPECT_EQ(s.Insert(0, "ab"), 7);
    EXPECT_EQ(s.Delete(0, 4), 3);
    EXPECT_EQ(Str(s), "表x");
}

TEST(CStringEdit, SetAtGetAtAndBounds)
{
    CString s("abc");
    s.SetAt(1, 'X');
    EXPECT_EQ(Str(s), "aXc");
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s.GetAt(3), '\0');  // the terminator may be read
    EXPECT_THROW(s.GetAt(4), CInvalidArgException*);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException*);
    // Writing has a tighter range than reading: index 3, the terminator, can be read but not
    // overwritten, since the text would lose its end.
    EXPECT_THROW(s.SetAt(3, 'x'), CInvalidArgException*);
    try {
        s.SetAt(-1, 'x');
        FAIL();
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the handler catches the base class by pointer
        // and releases the object through Delete.
        e->Delete();
    }
}

// ---- operators and comparison ----

TEST(CStringOperators, ConcatenationAndAssignment)
{
    CString a("表"), b("ソ");
    EXPECT_EQ(Str(a + b), "表ソ");
    EXPECT_EQ(Str(a + "x"), "表x");
    EXPECT_EQ(Str("x" + a), "x表");
    EXPECT_EQ(Str(a + 'c'), "表c");
    EXPECT_EQ(Str('c' + a), "c表");
    EXPECT_EQ(Str(CString("1") + "2" + b + '3'), "12ソ3");

    CString s("ab");
    // Source and target share one buffer here. "ab" becomes "abab", then appending from offset 1
    // adds "bab" to give "ababbab". The source has to be read before the old buffer is released or
    // overwritten.
    s += s;
    s += (LPCTSTR)s + 1;  // a text that lies inside s itself
    EXPECT_EQ(Str(s), "ababbab");
    // The source is the tail of the string itself: offset 4 of "ababbab" is "bab".
    s = (LPCTSTR)s + 4;
    EXPECT_EQ(Str(s), "bab");
    s = 'z';
    EXPECT_EQ(Str(s), "z");
    s = (LPCTSTR)NULL;
    EXPECT_TRUE(s.IsEmpty());

    CString big;
    for (int i = 0; i < 10000; ++i) big += "表";
    EXPECT_EQ(big.GetLength(), 20000);
    // Each of the 10000 characters has 5C as its trail byte, so a single slip in the character
    // walk would produce a hit.
    EXPECT_EQ(big.Find('\\'), -1);
    big.Empty();
    EXPECT_EQ(big.GetLength(), 0);
    EXPECT_STREQ((LPCTSTR)big, "");

    CString moved(std::move(a));
    EXPECT_EQ(Str(moved), "表");
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(Str(CString('-', 3)), "---");
    EXPECT_EQ(Str(CString("abc", 2)), "ab");
    // The object is no larger than one pointer. The format cases below pass CString objects
    // directly for %s.
    EXPECT_EQ(sizeof(CString), sizeof(void*));
}

TEST(CStringOperators, CompareByCharacterValue)
{
    struct Case {
        const char* a;
        const char* b;
        // Characters compare by their full value, with the lead byte as the high byte. Byte order
        // would put 0xB1 after 0x82, yet the single-byte kana sorts first because 0xB1 is less
        // than 0x82A0.
        int sign;        // Compare
        int signNoCase;  // CompareNoCase
    };
    const Case cases[] = {
        {"a", "b", -1, -1},
        {"abc", "abc", 0, 0},
        {"ab", "abc", -1, -1},
        {"ABC", "abc", -1, 0},
        {"ｱ", "あ", -1, -1},   // single-byte kana 0xB1 sorts before the character 0x82A0
        {"ア", "ヂ", -1, -1},  // 83 41 and 83 61: trail bytes are not folded
        {"表", "ソ", 1, 1},
        {"a_", "aA", 1, -1},   // folding to lower case puts '_' before 'a'
    };
    // Reduces a result to -1, 0 or 1, so the test relies on the sign and not on the size of the
    // difference.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const auto& c : cases) {
        CString a(c.a);
        EXPECT_EQ(sign(a.Compare(c.b)), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(sign(a.CompareNoCase(c.b)), c.signNoCase) << c.a << " " << c.b;
        EXPECT_EQ(a == c.b, c.sign == 0);
        EXPECT_EQ(a != CString(c.b), c.sign != 0);
        EXPECT_EQ(a < c.b, c.sign < 0);
        // With the literal on the left this uses the operator taking a plain text first; it must
        // agree with a < c.b.
        EXPECT_EQ(c.b > a, c.sign < 0);
        EXPECT_EQ(a >= CString(c.b), c.sign >= 0);
    }
}

// ---- formatting ----

TEST(CStringFormat, RuntimeFormats)
{
    struct Case {
        CString (*make)();
        const char* expected;
    };
    // The lowest __int64 is written as a subtraction because its positive counterpart does not fit
    // the type. The %e case expects a three-digit exponent. In the 名 case the string is both
    // target and argument, so its old text must stay readable until the result is complete.
    const Case cases[] = {
        {[] { CString s; s.Format("%I64d", (__int64)-9223372036854775807LL - 1); return s; }, "-9223372036854775808"},
        {[] { CString s; s.Format("%I64u", (unsigned __int64)18446744073709551615ULL); return s; }, "18446744073709551615"},
        {[] { CString s; s.Format("%I64X", (unsigned __int64)0x1234ABCDEF01ULL); return s; }, "1234ABCDEF01"},
        {[] { CString s; s.Format("%.3f|%8.2f|%e", 1.23456, -2.5, 1500.0); return s; }, "1.235|   -2.50|1.500000e+003"},
        {[] { CString s; s.Format("%d. %s", 3, "設計"); return s; }, "3. 設計"},
        {[] { CString s, n("点群"); s.Format("[%s][%5s]", n, CString("ab")); return s; }, "[点群][   ab]"},
        {[] { CString s("名"); s.Format("%s-%s", s, (LPCTSTR)s); return s; }, "名-名"},
        {[] { CString s("x="); s.AppendFormat("%ld,%c", 42L, 'y'); return s; }, "x=42,y"},
        {[] { CString s; s.Format("%s", ""); return s; }, ""},
        {[] { CString s; s.Format("%016I64X", (unsigned __int64)0xABCULL); return s; }, "0000000000000ABC"},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(c.make()), c.expected);
}

TEST(CStringFormat, LongResults)
{
    std::string part(3000, 'x');
    part += "表";
    CString s;
    // The argument is 3002 bytes, 3000 letters and one double-byte character, so the result is
    // 3004 bytes long.
    s.Format("<%s>", part.c_str());
    EXPECT_EQ(Str(s), "<" + part + ">");

    CString t("head:");
    t.AppendFormat("%s|%d", (LPCTSTR)s, 7);
    EXPECT_EQ(Str(t), "head:<" + part + ">|7");

    // Exactly at and around the size of the first try.
    for (int n : {1022, 1023, 1024, 1025, 5000}) {
        CString u;
        // The width argument pads the number with blanks to exactly n characters, which sets the
        // result length precisely; the terminator needs one byte more.
        u.Format("%*d", n, 1);
        EXPECT_EQ(u.GetLength(), n);
        EXPECT_EQ(u[n - 1], '1');
        EXPECT_EQ(u[0], n > 1 ? ' ' : '1');
    }

    // A long text formatted from itself.
    CString self(part.c_str());
    // Both arguments are the target itself, and the result of 6004 bytes needs a larger buffer, so
    // the old one must outlive the formatting.
    self.Format("%s%s", self, self);
    EXPECT_EQ(Str(self), part + part);
}

// ---- buffers ----

TEST(CStringBuffer, GetBufferAndRelease)
{
    CString s("ab");
    // Asks for room for 64 characters and keeps the present text. Writing through p does not
    // update the stored length, so ReleaseBuffer must follow before other methods are used.
    char* p = s.GetBuffer(64);
    EXPECT_STREQ(p, "ab");
    strcpy(p, "表示されたテキスト");
    // Without an argument the length is measured up to the null that strcpy wrote, here 18 bytes.
    s.ReleaseBuffer();
    EXPECT_EQ(Str(s), "表示されたテキスト");
    EXPECT_EQ(s.Find('\\'), -1);

    p = s.GetBuffer();
    // An explicit length cuts the text at that many bytes: 4 bytes are the two characters 表示.
    s.ReleaseBuffer(4);
    EXPECT_EQ(Str(s), "表示");

    CString e;
    // Sets the length at once, so GetLength is right before any release. The memcpy writes no
    // terminator, and the later ReleaseBuffer still measures 3, which shows that one already
    // stands behind the third byte.
    p = e.GetBufferSetLength(3);
    memcpy(p, "xyz", 3);
    EXPECT_EQ(e.GetLength(), 3);
    EXPECT_EQ(Str(e), "xyz");
    e.ReleaseBuffer();
    EXPECT_EQ(e.GetLength(), 3);

    CString empty;
    // Even a request for no characters on an empty string must return memory of its own with room
    // for the terminator, because the next line writes to it.
    p = empty.GetBuffer(0);
    p[0] = '\0';
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
