// Fields of a typed input text ("," or "/" separated) and the text of the single-line input.
#pragma once

// 1 when field n (1-based) exists and is not empty: leading blanks skipped, the field ends at a
// blank, "," or "/"; copied to out (at most 255 characters and a terminator). 0 otherwise.
int GLIB_GetInputField(int n, const char* text, char* out);
// 1 when field n parses as a real number; out is 0.0 on failure.
int GLIB_GetInputNumber(const char* text, int n, double* out);
// The same on the text of the single-line input.
int GLIB_GetTypedNumber(int n, double* out);
// The text last typed in the single-line input.
const char* GLIB_GetTypedText();
void GLIB_SetTypedText(const char* text);
