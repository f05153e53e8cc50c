/*
 * Scores how well a given text matches what a picture shows by drawing the text and sliding it
 * over the picture. TextAgreement starts from raw pixels: it reduces them to dark or light, has
 * the frame lines overwritten with 2 and hands the result to FindCells. FindCells draws the text
 * at two weights and keeps the best CellAgreement. The pictures are flat arrays, row after row, so
 * the width must travel with them.
 */
#include "cell_text.h"
#include "memory_picture.h"

std::vector<char> DarkPixels(const std::vector<COLORREF>& p)
{
    std::vector<char> out(p.size());
    // The factors 3, 6 and 1 add up to 10, so the limit means a brightness below 128: grey 127
    // gives 1270 and is dark, grey 128 gives 1280 and is light.
    for (size_t i = 0; i < p.size(); ++i)
        out[i] = (GetRValue(p[i]) * 3 + GetGValue(p[i]) * 6 + GetBValue(p[i])) < 1280;
    return out;
}

std::vector<char> RenderedCells(const std::string& text, int weight, int* w, int* h)
{
    *w = 8 * (int)text.size();
    *h = 16;
    MemoryPicture picture(*w, *h);
    HDC mem = picture.Dc();
    RECT rc = {0, 0, *w, *h};
    HFONT font = CreateFontA(-16, 8, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    std::vector<INT> dx(text.size(), 8);
    ExtTextOutA(mem, 0, 0, ETO_CLIPPED, &rc, text.c_str(), (UINT)text.size(), weight ? dx.data() : NULL);
    SelectObject(mem, oldFont);
    DeleteObject(font);
    return DarkPixels(picture.Pixels());
}

double CellAgreement(const std::vector<char>& picture, int pw, int ph, const std::vector<char>& t, int w, int h, int ox,
                     int oy)
{
    int both = 0, either = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = ox + x, py = oy + y;
            // A masked pixel enters neither count, so a frame line running through the text does
            // not change its score.
            if (px < pw && py < ph && picture[(size_t)py * pw + px] == 2)
                continue;  // a frame line
            // Places beyond the right or bottom edge count as light; ox and oy must not be
            // negative.
            const bool b = px < pw && py < ph && picture[(size_t)py * pw + px] == 1;
            const bool a = t[(size_t)y * w + x] != 0;
            both += a && b;
            either += a || b;
        }
    // With 30 pixels dark in both and 40 dark in either, the score is 0.75.
    return either ? (double)both / either : 1.0;
}

void MaskFrameLines(std::vector<char>* picture, int pw, int ph)
{
    std::vector<char>& p = *picture;
    for (int y = 0; y < ph; ++y) {
        int n = 0;
        for (int x = 0; x < pw; ++x)
            n += p[(size_t)y * pw + x] == 1;
        // Nine tenths is enough: in a row of 200 pixels, 180 dark ones mask it.
        if (n * 10 >= pw * 9)
            for (int x = 0; x < pw; ++x)
                p[(size_t)y * pw + x] = 2;
    }
    for (int x = 0; x < pw; ++x) {
        int n = 0;
        // Counts the 2s of the row pass too, so a column keeps its crossings with masked rows.
        for (int y = 0; y < ph; ++y)
            n += p[(size_t)y * pw + x] != 0;
        if (n * 10 >= ph * 9)
            for (int y = 0; y < ph; ++y)
                p[(size_t)y * pw + x] = 2;
    }
}

double FindCells(const std::vector<char>& picture, int pw, int ph, const std::string& text, POINT* at, int* weight)
{
    double best = 0;
    for (int wt : {0, 100}) {
        int w = 0, h = 0;
        const std::vector<char> t = RenderedCells(text, wt, &w, &h);
        for (int oy = 0; oy + h <= ph; ++oy)
            for (int ox = 0; ox + w <= pw; ++ox) {
                const double a = CellAgreement(picture, pw, ph, t, w, h, ox, oy);
                // Ties keep the earlier place, and *at and *weight stay untouched when nothing
                // scores above 0 or the text is larger than the picture.
                if (a > best) {
                    best = a;
                    if (at)
                        *at = POINT{ox, oy};
                    if (weight)
                        *weight = wt;
                }
            }
    }
    return best;
}

double TextAgreement(const std::vector<COLORREF>& pixels, int pw, int ph, const std::string& text)
{
    if (pw <= 0 || ph <= 0 || pixels.size() < (size_t)pw * ph)
        return 0;
    std::vector<char> picture = DarkPixels(pixels);
    MaskFrameLines(&picture, pw, ph);
    return FindCells(picture, pw, ph, text);
}
