// Conversions between numbers and the texts the user types or sees (Shift-JIS aware).
#pragma once
#include "mfc/afx.h"

int SYS_CountDigits(int value);
// Writes the decimal text; returns its length, 0 (nothing written) when it does not fit.
int SYS_IntToText(int value, int width, char* out);
int SYS_RealTextLength(double value, int decimals);
// Fixed decimals when decimals < width, else as many decimals as fit (trailing zeros cut).
// out must hold width + 1 bytes. Returns the length written, 0 when the value does not fit.
int SYS_RealToText(double value, int width, int decimals, char* out);
// Strict parsers: the text length on success, 0 when the text is not a number (value 0).
int SYS_ParseInt(const char* text, int* value);
int SYS_ParseReal(const char* text, double* value, short* decimals = nullptr, short* separators = nullptr);
// mode 0 leading, 1 trailing, 2 both; ASCII and full-width blanks; returns the new length.
int SYS_TrimBlanks(int mode, char* text);
// field holds exactly n characters and a terminator (blank-padded, never a split character).
void SYS_CopyPadded(char* field, const char* text, int n);
// Moves the text n places to the right (text needs n spare bytes) and fills them with blanks.
void SYS_ShiftRight(char* text, int n);
void SYS_RadToDms(double radians, short* degrees, short* minutes, double* seconds);
double SYS_RoundToUnit(double value);
double SYS_RoundSignificant(double value);
// 1 when the angle is pi, 2 when it is 0 (within one arc-second, modulo 2 pi), else 0.
int SYS_ClassifyAngle(double radians);
// Commas between the thousands of the leading sign and digits; the point and the decimals as
// they are ("-1234567.5" gives "-1,234,567.5").
void SYS_InsertThousandsSeparators(const char* text, char* out, size_t outSize);
int SYS_Utf8ToAnsi(const char* utf8, CString* out);
void SYS_ShowConversionError(const char* label);
