// CString: storage, Shift-JIS character walking and the string operations.
#include "afx.h"
#include "sjis.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <new>

namespace {

// The empty string: a header with no room and a terminator, never written.
struct EmptyString {
    // The two counts mirror CString::Data, so chNil sits exactly where the text of an allocated
    // block would start. Header() can then step back from &chNil and read length 0 and room 0
    // without a special case.
    int nDataLength;
    int nAllocLength;
    char chNil;
};
const EmptyString g_empty = {0, 0, '\0'};

// The cast only makes the pointer fit m_pszData. The object is const, so code that writes through
// m_pszData must first know that the string owns its block or that it holds at least one
// character.
inline char* EmptyChars() { return const_cast<char*>(&g_empty.chNil); }


// Bytes of the character at p, which lies before end.
inline int CharBytes(const char* p, const char* end)
{
    // A lead byte with nothing after it counts as one byte, so a walk by this step lands exactly
    // on end and does not jump past it.
    return (SJIS_IsLeadByte((unsigned char)*p) && p + 1 < end) ? 2 : 1;
}

// Bytes of the character at p in a zero-terminated text.
inline int CharBytesZ(const char* p)
{
    return (SJIS_IsLeadByte((unsigned char)p[0]) && p[1] != '\0') ? 2 : 1;
}

// Whether the zero-terminated set holds the character of n bytes at ch.
bool SetHolds(const char* set, const char* ch, int n)
{
    // A NULL set holds nothing: SpanIncluding then gives an empty string, SpanExcluding the whole
    // text and FindOneOf -1.
    if (set == NULL) return false;
    for (const char* p = set; *p != '\0';) {
        int k = CharBytesZ(p);
        // Sizes must agree as well as bytes. The single byte 0x5C in the text does not match the
        // trail byte of 0x95 0x5C in the set, because the set too is walked character by
        // character.
        if (k == n && p[0] == ch[0] && (n == 1 || p[1] == ch[1])) return true;
        p += k;
    }
    return false;
}

// Whether the n bytes of sub stand at p and end on a character boundary (p is one).
bool MatchAt(const char* p, const char* end, const char* sub, int n)
{
    if (end - p < n || memcmp(p, sub, (size_t)n) != 0) return false;
    const char* q = p;
    while (q < p + n) q += CharBytes(q, end);
    // Equal bytes are not enough. Searching for the lone byte 0x95 in the text 0x95 0x5C passes
    // memcmp, but q advances by two and ends beyond p + 1, so half a character is not reported as
    // a match. With n == 0 the test succeeds at once.
    return q == p + n;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Next character value of a zero-terminated text as the multi-byte C runtime reads it.
inline unsigned NextCharValue(const unsigned char*& p)
{
    // Reading the terminator yields 0 and leaves p behind it, so a caller has to stop at the first
    // 0 it gets.
    unsigned c = *p++;
    // Bytes 0x95 0x5C become 0x955C. A lead byte directly before the terminator stays a value of
    // its own, which keeps the terminator from being swallowed.
    if (SJIS_IsLeadByte((unsigned char)c) && *p != '\0') c = (c << 8) | *p++;
    return c;
}

// Values of double-byte characters start at 0x8100, so they cannot fall into the A-Z range and
// pass unchanged.
inline unsigned FoldLower(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Bytes of the leading run of characters that are in the set (inSet) or not in it.
int SpanLength(const char* s, const char* end, const char* set, bool inSet)
{
    const char* p = s;
    while (p < end) {
        int n = CharBytes(p, end);
        if (SetHolds(set, p, n) != inSet) break;
        p += n;
    }
    return (int)(p - s);
}

} // namespace

// ---- storage ----

bool CString::Owns() const { return m_pszData != EmptyChars(); }

// Changes the room but not the length. Pointers taken earlier, including those from GetBuffer, are
// invalid once a new block is made. A string without a block gets one even for nLength 0, so the
// result can be written to.
char* CString::Reserve(int nLength)
{
    if (nLength < 0) AfxThrowInvalidArgException();
    if (Owns() && Header()->nAllocLength >= nLength) return m_pszData;
    int nOld = GetLength();
    int nRoom = nLength;
    if (Owns()) {
        // Appending grows the room by half again, so repeated += stays linear.
        long long nGrown = (long long)Header()->nAllocLength + Header()->nAllocLength / 2;
        if (nGrown > nRoom) nRoom = nGrown > 0x7FFFFFF0 ? 0x7FFFFFF0 : (int)nGrown;
    }
    Data* pNew = static_cast<Data*>(malloc(sizeof(Data) + (size_t)nRoom + 1));
    if (pNew == NULL) throw std::bad_alloc();
    pNew->nDataLength = nOld;
    pNew->nAllocLength = nRoom;
    char* pChars = reinterpret_cast<char*>(pNew + 1);
    // The extra byte brings the terminator along. This also works for the empty string, whose
    // shared terminator is the single byte copied.
    memcpy(pChars, m_pszData, (size_t)nOld + 1);
    // The old block goes only after the copy, and a failed malloc throws before anything has
    // changed, leaving the string as it was.
    if (Owns()) free(Header());
    m_pszData = pChars;
    return m_pszData;
}

// The caller must have made room for nLength bytes beforehand; nothing is checked here. The
// terminator is written at the same time as the length, so the two agree after each change.
void CString::SetLength(int nLength)
{
    if (!Owns()) return;  // only the empty string has no room, and its length is 0
    Header()->nDataLength = nLength;
    m_pszData[nLength] = '\0';
}

void CString::Assign(const char* pch, int nLength)
{
    if (nLength <= 0) {
        // The block is kept for reuse, while Empty() gives it back. A NULL pch is harmless here
        // because it is not read.
        if (Owns()) SetLength(0);
        return;
    }
    if (Owns() && Header()->nAllocLength >= nLength) {
        memmove(m_pszData, pch, (size_t)nLength);  // pch may lie inside this string
    } else {
        Data* pNew = static_cast<Data*>(malloc(sizeof(Data) + (size_t)nLength + 1));
        if (pNew == NULL) throw std::bad_alloc();
        pNew->nAllocLength = nLength;
        // The new block is filled before the old one is freed and takes exactly nLength bytes of
        // room; spare room comes only from Reserve.
        memcpy(pNew + 1, pch, (size_t)nLength);
        if (Owns()) free(Header());
        m_pszData = reinterpret_cast<char*>(pNew + 1);
    }
    SetLength(nLength);
}

void CString::Append(const char* pch, int nLength)
{
    if (nLength <= 0) return;
    int nOld = GetLength();
    // Checked in 64 bits before the sum is used as an int in the lines below.
    if ((long long)nOld + nLength > 0x7FFFFFF0) throw std::bad_alloc();
    if (Owns() && Header()->nAllocLength >= nOld + nLength) {
        // For s += s the source is this very block. Its length was taken by the caller beforehand,
        // so overwriting the terminator here does no damage.
        memmove(m_pszData + nOld, pch, (size_t)nLength);
    } else {
        // pch may lie inside this string: copy it before the old block goes.
        CString keep;
        keep.Assign(m_pszData, nOld);
        // keep has room for just nOld bytes at this point, so Reserve grows from the text length:
        // 100 bytes plus 1 give room for 150. The move at the end frees the old block, after pch
        // has been read for the last time.
        keep.Reserve(nOld + nLength);
        memcpy(keep.m_pszData + nOld, pch, (size_t)nLength);
        keep.SetLength(nOld + nLength);
        *this = std::move(keep);
        return;
    }
    SetLength(nOld + nLength);
}

// ---- construction and assignment ----

CString::CString() noexcept : m_pszData(EmptyChars()) {}

// m_pszData has to be valid before Assign runs, because Assign asks Owns() and would otherwise
// free a random address. The other constructors that fill a string start the same way.
CString::CString(const CString& src) : m_pszData(EmptyChars()) { Assign(src.m_pszData, src.GetLength()); }

// Takes over the block without allocating. The source is set to the shared terminator so that its
// destructor does not free the same block, and it remains usable as an empty string.
CString::CString(CString&& src) noexcept : m_pszData(src.m_pszData) { src.m_pszData = EmptyChars(); }

CString::CString(LPCTSTR psz) : m_pszData(EmptyChars())
{
    if (psz != NULL) Assign(psz, (int)strlen(psz));
}

CString::CString(LPCTSTR pch, int nLength) : m_pszData(EmptyChars())
{
    if (pch != NULL && nLength > 0) Assign(pch, nLength);
}

CString::CString(char ch, int nRepeat) : m_pszData(EmptyChars())
{
    if (nRepeat > 0) {
        memset(Reserve(nRepeat), ch, (size_t)nRepeat);
        // The length comes from the count, not from a search for zero, so a ch of '\0' gives a
        // string of nRepeat zero bytes.
        SetLength(nRepeat);
    }
}

CString::~CString()
{
    // The shared terminator is static memory and must not reach free.
    if (Owns()) free(Header());
}

CString& CString::operator=(const CString& src)
{
    if (this != &src) Assign(src.m_pszData, src.GetLength());
    return *this;
}

CString& CString::operator=(CString&& src) noexcept
{
    // Without this test a self-move would free the block and then keep pointing to it.
    if (this != &src) {
        if (Owns()) free(Header());
        m_pszData = src.m_pszData;
        src.m_pszData = EmptyChars();
    }
    return *this;
}

CString& CString::operator=(LPCTSTR psz)
{
    // NULL becomes length 0, which empties the string. A psz inside this string also works, since
    // Assign moves overlapping bytes with memmove.
    Assign(psz, psz != NULL ? (int)strlen(psz) : 0);
    return *this;
}

CString& CString::operator=(char ch)
{
    Assign(&ch, 1);
    return *this;
}

CString& CString::operator+=(const CString& src)
{
    Append(src.m_pszData, src.GetLength());
    return *this;
}

CString& CString::operator+=(LPCTSTR psz)
{
    if (psz != NULL) Append(psz, (int)strlen(psz));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

// Joins two byte runs with a single allocation. Lengths are passed in instead of being measured
// here, so zero bytes inside a CString operand survive.
static CString Concat(const char* a, int na, const char* b, int nb)
{
    CString r;
    if (na + nb == 0) return r;
    char* p = r.GetBuffer(na + nb);
    memcpy(p, a, (size_t)na);
    memcpy(p + na, b, (size_t)nb);
    r.ReleaseBuffer(na + nb);
    return r;
}

CString operator+(const CString& a, const CString& b)
{
    return Concat(a.m_pszData, a.GetLength(), b.m_pszData, b.GetLength());
}
CString operator+(const CString& a, LPCTSTR b)
{
    return Concat(a.m_pszData, a.GetLength(), b ? b : "", b ? (int)strlen(b) : 0);
}
CString operator+(LPCTSTR a, const CString& b)
{
    return Concat(a ? a : "", a ? (int)strlen(a) : 0, b.m_pszData, b.GetLength());
}
CString operator+(const CString& a, char b) { return Concat(a.m_pszData, a.GetLength(), &b, 1); }
CString operator+(char a, const CString& b) { return Concat(&a, 1, b.m_pszData, b.GetLength()); }
// A temporary on the left is extended in place and its block moved into the result, so a chain
// such as a + b + c does not copy the growing text into a fresh string at each step.
CString operator+(CString&& a, const CString& b) { return std::move(a += b); }
CString operator+(CString&& a, LPCTSTR b) { return std::move(a += b); }
CString operator+(CString&& a, char b) { return std::move(a += b); }

// ---- size and characters ----

void CString::Empty()
{
    if (Owns()) free(Header());
    m_pszData = EmptyChars();
}

char CString::GetAt(int nIndex) const
{
    // An index equal to the length is allowed and reads the terminator.
    if (nIndex < 0 || nIndex > GetLength()) AfxThrowInvalidArgException();
    return m_pszData[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    // Here the length itself is refused, which protects the terminator. For an empty string every
    // index is refused, so the shared read-only byte is not written.
    if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
    m_pszData[nIndex] = ch;
}

// ---- comparison ----

int CString::Compare(LPCTSTR psz) const
{
    const unsigned char* a = (const unsigned char*)m_pszData;
    const unsigned char* b = (const unsigned char*)(psz ? psz : "");
    for (;;) {
        unsigned ca = NextCharValue(a), cb = NextCharValue(b);
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both values are equal at this point, so 0 means that both texts ended together. A zero
        // byte stored inside a string therefore ends the comparison too.
        if (ca == 0) return 0;
    }
}

int CString::CompareNoCase(LPCTSTR psz) const
{
    const unsigned char* a = (const unsigned char*)m_pszData;
    const unsigned char* b = (const unsigned char*)(psz ? psz : "");
    for (;;) {
        unsigned ca = FoldLower(NextCharValue(a)), cb = FoldLower(NextCharValue(b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// ---- formatting ----

void CString::AppendFormatV(LPCTSTR pszFormat, va_list args)
{
    if (pszFormat == NULL) return;
    // Most results fit a local buffer; longer ones are measured first. The result is
    // built apart from this string, since an argument may point into it.
    char local[1024];
    va_list work;
    // Formatting uses up a va_list, so each pass works on its own copy and args stays fresh for
    // the next one.
    va_copy(work, args);
    int n = _vsnprintf(local, sizeof local, pszFormat, work);
    va_end(work);
    // A negative result means the text did not fit or formatting failed. A result equal to the
    // buffer size left no place for the terminator. Thus at most 1023 bytes are taken from the
    // local buffer.
    if (n >= 0 && n < (int)sizeof local) {
        Append(local, n);
        return;
    }
    va_copy(work, args);
    n = _vscprintf(pszFormat, work);
    va_end(work);
    // If the text cannot be measured, this string keeps its old contents.
    if (n <= 0) return;
    CString formatted;
    va_copy(work, args);
    _vsnprintf(formatted.GetBuffer(n), (size_t)n + 1, pszFormat, work);
    va_end(work);
    formatted.ReleaseBuffer(n);
    Append(formatted.m_pszData, n);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
    CString result;
    // Formatting into a separate string keeps s.Format("%s!", s) working: the old text is still
    // there while the arguments are read, and is replaced only afterwards. A NULL format leaves
    // result empty, so the string becomes empty.
    result.AppendFormatV(pszFormat, args);
    *this = std::move(result);
}

// Arguments arrive here through FormatArg, which has already turned each CString into a plain
// pointer, so no class object passes through the ellipsis.
void CString::FormatRaw(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormatRaw(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

// ---- substrings ----

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const
{
    int nLength = GetLength();
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    // The sum is 64-bit so that a huge nCount cannot wrap. With length 5, Mid(3, 10) is cut to 2
    // bytes.
    if ((long long)nFirst + nCount > nLength) nCount = nLength - nFirst;
    // A start beyond the end made nCount negative just above: with length 5, Mid(8, 2) gives -3,
    // which is set to 0 here. A negative start was moved to 0 without shortening the count, so
    // Mid(-2, 3) gives the first three bytes.
    if (nFirst > nLength) nCount = 0;
    if (nFirst == 0 && nCount == nLength) return *this;
    return CString(m_pszData + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    if (nCount < 0) nCount = 0;
    if (nCount >= GetLength()) return *this;
    return CString(m_pszData, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0) nCount = 0;
    int nLength = GetLength();
    if (nCount >= nLength) return *this;
    return CString(m_pszData + nLength - nCount, nCount);
}

CString CString::SpanIncluding(LPCTSTR pszCharSet) const
{
    // SpanLength returns a byte count that ends on a character boundary, so this use of Left does
    // not split a character.
    return Left(SpanLength(m_pszData, m_pszData + GetLength(), pszCharSet, true));
}

CString CString::SpanExcluding(LPCTSTR pszCharSet) const
{
    return Left(SpanLength(m_pszData, m_pszData + GetLength(), pszCharSet, false));
}

// Call it repeatedly with the same nStart variable until that becomes -1. For "a,b" and "," the
// calls give "a" with nStart 2, "b" with nStart 4, then an empty string with -1. Test nStart and
// not the returned text to see the end.
CString CString::Tokenize(LPCTSTR pszTokens, int& nStart) const
{
    if (nStart < 0) AfxThrowInvalidArgException();
    const char* end = m_pszData + GetLength();
    if (nStart < GetLength()) {
        if (pszTokens == NULL || *pszTokens == '\0') {
            CString rest(m_pszData + nStart, GetLength() - nStart);
            nStart = GetLength();
            return rest;
        }
        const char* p = m_pszData + nStart;
        // A whole run of delimiters is skipped, so "a,,b" yields no empty token between the
        // commas.
        p += SpanLength(p, end, pszTokens, true);
        if (p < end) {
            int nToken = SpanLength(p, end, pszTokens, false);
            const char* after = p + nToken;
            // The step covers the full delimiter, which may be two bytes long. A token that
            // reaches the end of the text sets nStart one past the length; the next call then
            // fails the range test and reports the end.
            nStart = after < end ? (int)(after + CharBytes(after, end) - m_pszData) : GetLength() + 1;
            return CString(p, nToken);
        }
    }
    nStart = -1;
    return CString();
}

// ---- search ----

int CString::Find(char ch, int nStart) const
{
    int nLength = GetLength();
    if (nStart < 0 || nStart >= nLength) return -1;
    const char* end = m_pszData + nLength;
    // The walk starts at the beginning even when nStart is larger, because the bytes before nStart
    // decide whether it is a character start. If nStart points at a trail byte, the search
    // effectively begins at the next character.
    for (const char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        if (n == 1 && *p == ch && p - m_pszData >= nStart) return (int)(p - m_pszData);
        p += n;
    }
    return -1;
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    int nLength = GetLength();
    // nStart may equal the length here, unlike in the character search: an empty pszSub is found
    // at the first character start at or after nStart, including the very end.
    if (pszSub == NULL || nStart < 0 || nStart > nLength) return -1;
    int nSub = (int)strlen(pszSub);
    const char* end = m_pszData + nLength;
    for (const char* p = m_pszData;;) {
        int i = (int)(p - m_pszData);
        if (i >= nStart) {
            // Once too few bytes remain for pszSub no later position can match, so the walk ends
            // early.
            if (nLength - i < nSub) return -1;
            if (MatchAt(p, end, pszSub, nSub)) return i;
        }
        if (p >= end) return -1;
        p += CharBytes(p, end);
    }
}

int CString::ReverseFind(char ch) const
{
    int nFound = -1;
    const char* end = m_pszData + GetLength();
    // Walks forward and remembers the last hit. Going backwards, a byte such as 0x5C could not be
    // told apart from the trail byte of a double-byte character.
    for (const char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        if (n == 1 && *p == ch) nFound = (int)(p - m_pszData);
        p += n;
    }
    return nFound;
}

int CString::FindOneOf(LPCTSTR pszCharSet) const
{
    const char* end = m_pszData + GetLength();
    // Everything outside the set is skipped; if that reaches the end, no character of the set
    // occurs.
    int nSkip = SpanLength(m_pszData, end, pszCharSet, false);
    return m_pszData + nSkip < end ? nSkip : -1;
}

// ---- changes ----

int CString::Replace(char chOld, char chNew)
{
    if (chOld == chNew) return 0;
    int nCount = 0;
    const char* end = m_pszData + GetLength();
    for (char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        if (n == 1 && *p == chOld) {
            *p = chNew;  // the string owns its memory: it holds at least this character
            ++nCount;
        }
        p += n;
    }
    return nCount;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
    int nOld = pszOld ? (int)strlen(pszOld) : 0;
    // An empty pszOld would match everywhere without moving p, and the loop below would not end.
    if (nOld == 0) return 0;
    int nNew = pszNew ? (int)strlen(pszNew) : 0;
    const char* end = m_pszData + GetLength();
    CString result;
    int nCount = 0;
    // Start of the text not yet carried over to result. Unmatched stretches are copied in one
    // piece when the next match, or the end, is reached.
    const char* copied = m_pszData;
    for (const char* p = m_pszData; p < end;) {
        if (MatchAt(p, end, pszOld, nOld)) {
            result.Append(copied, (int)(p - copied));
            result.Append(pszNew, nNew);
            // The search goes on behind the match in the old text, so inserted text is not
            // searched again. Replacing "aa" by "b" in "aaa" gives "ba" and a count of 1.
            p += nOld;
            copied = p;
            ++nCount;
        } else {
            p += CharBytes(p, end);
        }
    }
    // Without a match the string and its block are left alone. With one, the move comes last, so
    // pszOld and pszNew may point into this string.
    if (nCount > 0) {
        result.Append(copied, (int)(end - copied));
        *this = std::move(result);
    }
    return nCount;
}

int CString::Remove(char ch)
{
    int nLength = GetLength();
    const char* end = m_pszData + nLength;
    // Compacts in place. out does not overtake p, so CharBytes still sees the old bytes at p. In
    // an empty string the loop does not run and nothing is written.
    char* out = m_pszData;
    for (const char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        if (n == 1 && *p == ch) {
            ++p;
            continue;
        }
        while (n-- > 0) *out++ = *p++;
    }
    // Only single-byte characters are dropped, so the number of bytes saved is also the number of
    // characters removed.
    int nRemoved = (int)(end - out);
    if (nRemoved > 0) SetLength(nLength - nRemoved);
    return nRemoved;
}

// The temporary lives until the inner call returns. That call measures with strlen, so a ch of
// '\0' inserts nothing.
int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch).m_pszData); }

int CString::Insert(int nIndex, LPCTSTR psz)
{
    int nLength = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nIndex > nLength) nIndex = nLength;
    int nInsert = psz ? (int)strlen(psz) : 0;
    if (nInsert > 0) {
        CString inserted(psz, nInsert);  // psz may point into this string
        // May move the text to a new block, which is why psz was copied before and why p is taken
        // from the result.
        char* p = Reserve(nLength + nInsert);
        // Opens the gap first: inserting "XY" at 2 in "abcd" moves "cd" from offset 2 to 4, then
        // fills 2 and 3. The old terminator is not moved, since SetLength writes a new one.
        memmove(p + nIndex + nInsert, p + nIndex, (size_t)(nLength - nIndex));
        memcpy(p + nIndex, inserted.m_pszData, (size_t)nInsert);
        SetLength(nLength + nInsert);
    }
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int nLength = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount < 0) nCount = 0;
    // A start beyond the end makes nCount negative, and the test below then leaves the string
    // unchanged.
    if ((long long)nIndex + nCount > nLength) nCount = nLength - nIndex;
    if (nCount > 0) {
        // Deleting 2 bytes at 1 from "abcdef" moves the last 3 bytes from offset 3 to 1 and leaves
        // "adef".
        memmove(m_pszData + nIndex, m_pszData + nIndex + nCount, (size_t)(nLength - nIndex - nCount));
        SetLength(nLength - nCount);
    }
    return GetLength();
}

// Trimming. The right end is found by walking from the start, so a trail byte that
// equals a target is never taken for a character.
namespace {

// A target test: blanks, one single-byte character, or a set.
struct TrimTarget {
    int kind;  // 0 blanks, 1 one character, 2 set
    char ch;
    // Borrowed, not copied: it has to stay valid until TrimEnds has measured both ends.
    LPCTSTR set;
    bool Holds(const char* p, int n) const
    {
        if (kind == 0) return n == 1 && IsBlank(*p);
        if (kind == 1) return n == 1 && *p == ch;
        return SetHolds(set, p, n);
    }
};

// Bytes of the leading run of targets.
int LeadingTargets(const char* s, const char* end, const TrimTarget& t)
{
    const char* p = s;
    while (p < end) {
        int n = CharBytes(p, end);
        if (!t.Holds(p, n)) break;
        p += n;
    }
    return (int)(p - s);
}

// Offset at which the trailing run of targets starts.
int TrailingTargets(const char* s, const char* end, const TrimTarget& t)
{
    const char* keepEnd = s;
    for (const char* p = s; p < end;) {
        int n = CharBytes(p, end);
        // Moves behind each character that must stay, so targets in the middle are kept and a text
        // made only of targets gives 0. For "a b  " the result is 3.
        if (!t.Holds(p, n)) keepEnd = p + n;
        p += n;
    }
    return (int)(keepEnd - s);
}

} // namespace

namespace {

// Cuts the leading and/or trailing run of targets off s.
CString& TrimEnds(CString& s, const TrimTarget& t, bool left, bool right)
{
    const char* p = s;
    int nLength = s.GetLength();
    // Both ends are measured before anything is cut, so a target set that points into s is still
    // intact when it is read.
    int nKeep = right ? TrailingTargets(p, p + nLength, t) : nLength;
    // The leading run is searched only within the part that stays. In a string of three blanks
    // nKeep is 0 and nLead is 0, so the same bytes are not counted twice.
    int nLead = left ? LeadingTargets(p, p + nKeep, t) : 0;
    // The tail goes first because cutting the front would shift the offset nKeep. A side that is
    // not trimmed results in a Delete of 0 bytes, which does nothing.
    s.Delete(nKeep, nLength - nKeep);
    s.Delete(0, nLead);
    return s;
}

const TrimTarget kBlanks = {0, 0, NULL};
inline TrimTarget OneChar(char ch) { return TrimTarget{1, ch, NULL}; }
inline TrimTarget CharSet(LPCTSTR set) { return TrimTarget{2, 0, set}; }

} // namespace

CString& CString::Trim() { return TrimEnds(*this, kBlanks, true, true); }
CString& CString::Trim(char chTarget) { return TrimEnds(*this, OneChar(chTarget), true, true); }
CString& CString::Trim(LPCTSTR pszTargets) { return TrimEnds(*this, CharSet(pszTargets), true, true); }
CString& CString::TrimLeft() { return TrimEnds(*this, kBlanks, true, false); }
CString& CString::TrimLeft(char chTarget) { return TrimEnds(*this, OneChar(chTarget), true, false); }
CString& CString::TrimLeft(LPCTSTR pszTargets) { return TrimEnds(*this, CharSet(pszTargets), true, false); }
CString& CString::TrimRight() { return TrimEnds(*this, kBlanks, false, true); }
CString& CString::TrimRight(char chTarget) { return TrimEnds(*this, OneChar(chTarget), false, true); }
CString& CString::TrimRight(LPCTSTR pszTargets) { return TrimEnds(*this, CharSet(pszTargets), false, true); }

CString& CString::MakeUpper()
{
    const char* end = m_pszData + GetLength();
    for (char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        // The size test matters: trail bytes can have the values of letters, and changing one
        // would turn the double-byte character into another.
        if (n == 1 && *p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        p += n;
    }
    return *this;
}

CString& CString::MakeLower()
{
    const char* end = m_pszData + GetLength();
    for (char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        if (n == 1 && *p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
        p += n;
    }
    return *this;
}

CString& CString::MakeReverse()
{
    int nLength = GetLength();
    if (nLength < 2) return *this;
    CString reversed;
    char* out = reversed.GetBuffer(nLength) + nLength;
    const char* end = m_pszData + nLength;
    for (const char* p = m_pszData; p < end;) {
        int n = CharBytes(p, end);
        // Fills the new buffer from its end while reading forward. Bytes 0x41 0x95 0x5C put 0x41
        // at offset 2, then the pair as a unit at offset 0, giving 0x95 0x5C 0x41.
        out -= n;
        memcpy(out, p, (size_t)n);
        p += n;
    }
    reversed.ReleaseBuffer(nLength);
    *this = std::move(reversed);
    return *this;
}

// ---- direct access ----

LPTSTR CString::GetBuffer() { return Reserve(GetLength()); }

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    int nLength = GetLength();
    // A request below the current length, even a negative one, is raised to it, so the text is
    // kept and Reserve does not throw.
    return Reserve(nMinBufLength > nLength ? nMinBufLength : nLength);
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (!Owns()) return;
    // The search for the zero byte is limited to the room, so a buffer filled to the brim without
    // a terminator gets the full room as its length.
    if (nNewLength < 0) nNewLength = (int)strnlen(m_pszData, (size_t)Header()->nAllocLength);
    // Must come before SetLength, which would otherwise write the terminator outside the block.
    if (nNewLength > Header()->nAllocLength) AfxThrowInvalidArgException();
    SetLength(nNewLength);
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    // Has to be tested here, since GetBuffer accepts negative values.
    if (nNewLength < 0) AfxThrowInvalidArgException();
    char* p = GetBuffer(nNewLength);
    // Bytes between the old and the new length hold no defined contents until the caller fills
    // them through p. No ReleaseBuffer is needed if the length stays as set.
    SetLength(nNewLength);
    return p;
}
