// Shift-JIS (code page 932): the one test for the first byte of a double-byte character, and
// the test that no first byte stands alone.
#pragma once
#include <cstddef>

inline bool SJIS_IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Index of the first lead byte that no trail byte (0x40-0x7E, 0x80-0xFC) follows, or -1 when
// every double-byte character of the text is whole.
inline long SJIS_FindLoneLeadByte(const char* text, size_t length)
{
    const unsigned char* p = (const unsigned char*)text;
    for (size_t i = 0; i < length; ++i) {
        if (!SJIS_IsLeadByte(p[i]))
            continue;
        if (i + 1 >= length || p[i + 1] < 0x40 || p[i + 1] == 0x7F || p[i + 1] > 0xFC)
            return (long)i;
        ++i;
    }
    return -1;
}
