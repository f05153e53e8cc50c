// Shift-JIS (code page 932): the one test for the first byte of a double-byte character.
#pragma once

inline bool SJIS_IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
