// Text of the program's list cells read off the screen as a person reads it: the pixels of a
// window compared with the characters drawn here in the program's cell font (8 x 16 pixels per
// single-byte character, "ＭＳ ゴシック").
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Per pixel 1 when dark, 0 when light (top row first).
std::vector<char> DarkPixels(const std::vector<COLORREF>& pixels);
// The dark pixels of a Shift-JIS text drawn black on white in the cell font, at the font weight
// (0 natural advance, else 8 pixels per byte); *w and *h receive its size.
std::vector<char> RenderedCells(const std::string& text, int weight, int* w, int* h);
// Share of agreeing dark pixels (dark in both, over dark in either) of a rendered text of width
// w placed at (ox, oy) in a picture of width pw and height ph (1 dark, 0 light, 2 not known);
// 1 for two blank areas.
double CellAgreement(const std::vector<char>& picture, int pw, int ph, const std::vector<char>& text, int w, int h,
                     int ox, int oy);
// Marks the rows and columns that are dark from end to end (a window's frame lines) as not known.
void MaskFrameLines(std::vector<char>* picture, int pw, int ph);
// The best agreement of the text anywhere in a picture of dark pixels (frame lines masked), in
// either font weight; *at and *weight receive the place and the weight (may be null).
double FindCells(const std::vector<char>& picture, int pw, int ph, const std::string& text, POINT* at = nullptr,
                 int* weight = nullptr);
// The same on the pixels of a window's client area (pw x ph).
double TextAgreement(const std::vector<COLORREF>& pixels, int pw, int ph, const std::string& text);
