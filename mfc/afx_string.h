// CString: the program's text type, a narrow string in the ANSI code page (Shift-JIS).
//
// Representation: one pointer to the characters (sizeof(CString) == sizeof(void*)); the
// length and the capacity sit in a header before them. Copies are independent (plain
// value semantics, no sharing), so strings may be used from several threads as long as
// one string is not changed by two at once. The empty string points to a shared,
// read-only terminator and owns no memory. A CString may be moved in memory by a plain
// byte copy, which CArray relies on.
//
// Indexes and lengths are byte counts, as in MFC's multi-byte build: GetLength, GetAt,
// SetAt, operator[], Mid, Left, Right, Insert and Delete take and give byte positions and
// never look at characters (Mid or Left may therefore cut a double-byte character when the
// caller asks them to).
//
// Character rules (Shift-JIS): a character is two bytes when its first byte is a lead
// byte, 0x81-0x9F or 0xE0-0xFC, and a byte follows it inside the string; every other byte
// is a single-byte character. Everything that scans characters walks the text from its
// start character by character:
//   - Find (a character or a substring), ReverseFind, FindOneOf, Replace, Remove,
//     SpanIncluding, SpanExcluding and Tokenize match only at character starts, so a
//     trail byte (for example the 0x5C '\' of 表, ソ or 能) is never found as a character,
//     and a double-byte character is never split;
//   - Find(char), ReverseFind(char), Replace(char, char) and Remove(char) deal with
//     single-byte characters only;
//   - character sets (FindOneOf, Span*, Tokenize, Trim*) may hold single-byte and
//     double-byte characters; a character is in the set when the set holds the same bytes;
//   - Trim/TrimLeft/TrimRight() remove single-byte blanks (space, \t, \n, \v, \f, \r); the
//     full-width blank 0x81 0x40 is a character like any other;
//   - MakeUpper, MakeLower and CompareNoCase change or fold only the single-byte letters
//     a-z and A-Z; double-byte characters stay as they are;
//   - MakeReverse reverses the order of characters and keeps the two bytes of each
//     double-byte character in order;
//   - Compare and the comparison operators order by character value as the multi-byte C
//     runtime does (a double-byte character counts as lead * 256 + trail).
//
// Format and AppendFormat use the C runtime's printf rules (msvcrt: %I64d, %I64u, %I64x
// work). A CString argument may be passed as it is: it is handed on as its LPCTSTR.
//
// Errors: GetAt and operator[] with an index outside 0..GetLength(), SetAt with an index
// outside 0..GetLength()-1, and a negative Tokenize start throw CInvalidArgException*.
#ifndef KOVA_MFC_AFX_STRING_H
#define KOVA_MFC_AFX_STRING_H

#include "afx_base.h"
#include <stdarg.h>
#include <utility>

class CString {
public:
    CString() noexcept;
    CString(const CString& src);
    CString(CString&& src) noexcept;
    CString(LPCTSTR psz);                 // NULL gives the empty string
    CString(LPCTSTR pch, int nLength);    // nLength bytes, which may hold zero bytes
    explicit CString(char ch, int nRepeat = 1);
    ~CString();

    CString& operator=(const CString& src);
    CString& operator=(CString&& src) noexcept;
    CString& operator=(LPCTSTR psz);
    CString& operator=(char ch);

    CString& operator+=(const CString& src);
    CString& operator+=(LPCTSTR psz);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);
    friend CString operator+(CString&& a, const CString& b);
    friend CString operator+(CString&& a, LPCTSTR b);
    friend CString operator+(CString&& a, char b);

    // Size and characters (byte positions).
    int GetLength() const { return Header()->nDataLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);
    operator LPCTSTR() const { return m_pszData; }
    LPCTSTR GetString() const { return m_pszData; }

    // Comparison: < 0, 0 or > 0 (see the character rules above).
    int Compare(LPCTSTR psz) const;
    int CompareNoCase(LPCTSTR psz) const;

    // printf-style formatting; Format replaces the text, AppendFormat appends to it.
    template <typename... Args>
    void Format(LPCTSTR pszFormat, const Args&... args)
    {
        FormatRaw(pszFormat, FormatArg(args)...);
    }
    template <typename... Args>
    void AppendFormat(LPCTSTR pszFormat, const Args&... args)
    {
        AppendFormatRaw(pszFormat, FormatArg(args)...);
    }
    void FormatV(LPCTSTR pszFormat, va_list args);
    void AppendFormatV(LPCTSTR pszFormat, va_list args);

    // Substrings (byte positions, clamped to the string as MFC does).
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCTSTR pszCharSet) const;
    CString SpanExcluding(LPCTSTR pszCharSet) const;
    // The next token after nStart: leading delimiters are skipped, the token runs up to
    // the next delimiter, nStart moves past that delimiter. With no token left the result
    // is empty and nStart becomes -1. With an empty delimiter set the rest of the text is
    // the token.
    CString Tokenize(LPCTSTR pszTokens, int& nStart) const;

    // Search; -1 when not found.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCTSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR pszCharSet) const;

    // Changes; Replace and Remove give the number of characters or substrings replaced or
    // removed, Insert and Delete the new length.
    int Replace(char chOld, char chNew);
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCTSTR psz);
    int Delete(int nIndex, int nCount = 1);

    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCTSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCTSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCTSTR pszTargets);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Direct access to the characters. GetBuffer gives room for at least nMinBufLength
    // bytes plus the terminator and keeps the text; ReleaseBuffer sets the length
    // (-1: up to the first zero byte). GetBufferSetLength sets the length at once.
    LPTSTR GetBuffer();
    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPTSTR GetBufferSetLength(int nNewLength);

private:
    struct Data {
        int nDataLength;   // bytes of text, without the terminator
        int nAllocLength;  // bytes of room for text, without the terminator
    };

    Data* Header() const { return reinterpret_cast<Data*>(m_pszData) - 1; }
    bool Owns() const;
    // Room for nLength bytes, text kept; gives the characters.
    char* Reserve(int nLength);
    void SetLength(int nLength);
    void Assign(const char* pch, int nLength);
    void Append(const char* pch, int nLength);
    void FormatRaw(LPCTSTR pszFormat, ...);
    void AppendFormatRaw(LPCTSTR pszFormat, ...);

    template <typename T>
    static const T& FormatArg(const T& value) { return value; }
    static LPCTSTR FormatArg(const CString& value) { return value.m_pszData; }

    char* m_pszData;
};

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

#endif
