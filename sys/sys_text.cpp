#include "sys/sys_text.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_round.h"
#include <float.h>
#include <windows.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The program's rounding unit (whole units).
const double kUnit = 1.0;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The C run-time conversions run with floating-point exceptions masked: a typed value that
// overflows or underflows must give an input error, not a trap on the GUI thread.
struct MaskedFp {
    unsigned saved;
    MaskedFp() : saved(_controlfp(0, 0))
    {
        _controlfp(0x8001F, 0x8031F);
    }
    ~MaskedFp()
    {
        _clearfp();
        _controlfp(saved, 0x8031F);
    }
};

double PowerOfTen(int e)
{
    static const double table[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                   1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
    if (e >= -10 && e <= 10)
        return table[e + 10];
    double base = e < 0 ? 0.1 : 10.0;
    unsigned n = (unsigned)(e < 0 ? -e : e);
    double r = 1.0;
    while (n) {
        if (n & 1)
            r *= base;
        base *= base;
        n >>= 1;
    }
    return r;
}
}  // namespace

int SYS_CountDigits(int value)
{
    long long v = value;
    int n = v < 0 ? 1 : 0;
    if (v < 0)
        v = -v;
    int d = 1;
    while (v >= 10) {
        v /= 10;
        ++d;
    }
    return n + d;
}

int SYS_IntToText(int value, int width, char* out)
{
    int n = SYS_CountDigits(value);
    if (width < n)
        return 0;
    sprintf(out, "%d", value);
    return n;
}

int SYS_RealTextLength(double x, int decimals)
{
    double a = fabs(x);
    int c;
    if (a < 1.0)
        c = 1;
    else if (a >= 1e10)
        c = (int)log10(a + 1e-12) + 1;
    else
        c = SYS_CountDigits((int)(a + 1e-12));
    if (x < 0)
        ++c;
    if (decimals > 0)
        c += decimals + 1;
    return c;
}

int SYS_RealToText(double x, int width, int decimals, char* out)
{
    out[0] = 0;
    if (!std::isfinite(x) || width <= 0)
        return 0;
    int d = decimals < 0 ? 0 : decimals;
    if (d < width) {
        x = GEO_RoundDecimals(x, d);
        if (x == 0)
            x = 0.0;  // no "-0.00"
        if (SYS_RealTextLength(x, d) > width)
            return 0;
    } else {
        int length = SYS_RealTextLength(x, d);
        if (length > width) {
            d = d + width - length;
            if (d < 0)
                d = 0;
        }
        // Large enough for any double printed with up to 340 decimals.
        char scratch[720];
        snprintf(scratch, sizeof scratch, "%-.*f", d > 340 ? 340 : d, x);
        if (d > 0) {
            size_t n = strlen(scratch);
            while (n > 0 && scratch[n - 1] == '0' && d > 0) {
                scratch[--n] = 0;
                --d;
            }
            if (n > 0 && scratch[n - 1] == '.')
                scratch[--n] = 0;
        }
        if ((int)strlen(scratch) > width)
            return 0;
    }
    snprintf(out, (size_t)width + 1, "%.*f", d, x);
    return (int)strlen(out);
}

int SYS_ParseInt(const char* text, int* value)
{
    *value = 0;
    char copy[256];
    strncpy(copy, text ? text : "", 255);
    copy[255] = 0;
    int length = (int)strlen(copy);
    SYS_TrimBlanks(2, copy);
    if (!copy[0])
        return 0;
    if (!(IsDigit(copy[0]) || copy[0] == '+' || copy[0] == '-'))
        return 0;
    bool digits = IsDigit(copy[0]);
    for (int i = 1; copy[i]; ++i) {
        if (!IsDigit(copy[i]))
            return 0;
        digits = true;
    }
    if (!digits)
        return 0;  // a sign alone is no number
    MaskedFp fp;
    errno = 0;
    long v = strtol(copy, nullptr, 10);
    if (errno == ERANGE)
        return 0;
    *value = (int)v;
    return length;
}

int SYS_ParseReal(const char* text, double* value, short* decimals, short* separators)
{
    *value = 0;
    if (!text || !text[0])
        return 0;
    std::string s(text);
    size_t first = 0;
    while (first < s.size() && IsWhite(s[first]))
        ++first;
    size_t last = s.size();
    while (last > first && IsWhite(s[last - 1]))
        --last;
    s = s.substr(first, last - first);
    const int length = (int)s.size();
    if (s.empty())
        return 0;
    if (decimals) {
        *decimals = 0;
        size_t p = s.find('.');
        if (p != std::string::npos)
            for (size_t i = p + 1; i < s.size() && IsDigit(s[i]); ++i)
                ++*decimals;
    }
    if (separators)
        *separators = 0;
    size_t pos = s.find(',');
    if (pos != std::string::npos) {
        s.erase(pos, 1);
        size_t prev = pos;
        for (;;) {
            size_t next = s.find(',', prev);
            if (next == std::string::npos)
                break;
            if (next - prev != 3)
                return 0;
            s.erase(next, 1);
            prev = next;
        }
        size_t end = s.find('.', prev);
        if (end == std::string::npos)
            end = s.size();
        if (end - prev != 3)
            return 0;
        if (separators)
            *separators = 1;
    }
    char c0 = s[0];
    if (!(IsDigit(c0) || c0 == '+' || c0 == '-' || c0 == '.'))
        return 0;
    int state = c0 == '.' ? 1 : 0;
    bool mantissaDigit = IsDigit(c0);
    bool exponentDigit = false;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            if (state == 2)
                exponentDigit = true;
            else
                mantissaDigit = true;
            continue;
        }
        if (state == 0 && c == '.') {
            state = 1;
        } else if (state == 1 && (c == 'e' || c == 'E') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            state = 2;
            ++i;
        } else {
            return 0;
        }
    }
    // A sign, a point or an exponent without digits is no number.
    if (!mantissaDigit || (state == 2 && !exponentDigit))
        return 0;
    MaskedFp fp;
    errno = 0;
    double v = strtod(s.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v))
        return 0;
    *value = v;
    return length;
}

int SYS_TrimBlanks(int mode, char* text)
{
    size_t oldLength = strlen(text);
    size_t length = oldLength;
    if (mode == 0 || mode == 2) {
        size_t i = 0;
        for (;;) {
            if (text[i] == ' ')
                i += 1;
            else if ((unsigned char)text[i] == 0x81 && (unsigned char)text[i + 1] == 0x40)
                i += 2;
            else
                break;
        }
        if (i > 0) {
            memmove(text, text + i, length - i + 1);
            length -= i;
        }
    }
    if (mode == 1 || mode == 2) {
        // End of the last character that is not a blank, scanning from the start so that a
        // trail byte is never taken for the start of a blank.
        size_t keep = 0;
        size_t i = 0;
        while (i < length) {
            unsigned char c = (unsigned char)text[i];
            size_t step = (SJIS_IsLeadByte(c) && i + 1 < length) ? 2 : 1;
            bool blank = (c == ' ' && step == 1) || (c == 0x81 && step == 2 && (unsigned char)text[i + 1] == 0x40);
            i += step;
            if (!blank)
                keep = i;
        }
        length = keep;
    }
    for (size_t i = length; i < oldLength; ++i)
        text[i] = 0;
    return (int)length;
}

void SYS_CopyPadded(char* field, const char* text, int n)
{
    int length = (int)strlen(text);
    if (length <= n) {
        memcpy(field, text, length);
        memset(field + length, ' ', n - length);
    } else {
        int i = 0;
        while (i < n) {
            int step = (SJIS_IsLeadByte((unsigned char)text[i]) && i + 1 < length) ? 2 : 1;
            if (i + step > n)
                break;
            i += step;
        }
        memcpy(field, text, i);
        memset(field + i, ' ', n - i);
    }
    field[n] = 0;
}

void SYS_ShiftRight(char* text, int n)
{
    memmove(text + n, text, strlen(text) + 1);
    memset(text, ' ', n);
}

void SYS_RadToDms(double x, short* degrees, short* minutes, double* seconds)
{
    double s = fabs(x) * 206264.80624709636;
    short d = (short)(int)(s / 3600.0);
    short m = (short)(int)((s - d * 3600.0) / 60.0);
    double sec = s - d * 3600.0 - m * 60.0;
    if (sec < 1e-4) {
        sec = 0;
    } else if (sec > 59) {
        double r = fmod(sec, 60.0);
        if (r < 1e-4 || fabs(r - 60.0) < 1e-4)
            sec = 60;
    }
    if (sec >= 60) {
        sec -= 60;
        m += 1;
    }
    if (m > 59) {
        m -= 60;
        d += 1;
    }
    if (x < 0) {
        if (d != 0)
            d = -d;
        else if (m != 0)
            m = -m;
        else
            sec = -sec;
    }
    *degrees = d;
    *minutes = m;
    *seconds = sec;
}

double SYS_RoundToUnit(double x)
{
    if (!std::isfinite(x))
        return x;
    double b = fabs(x) * kUnit + 0.5;
    if (b >= 1e14)
        return round(x);  // half away from zero, whatever the run time's printf rounding

    double whole = (double)(long long)(b * 1.000000000000001);
    unsigned saved = _controlfp(0, 0);
    _controlfp(_RC_UP, _MCW_RC);
    double r = whole / kUnit;
    _controlfp(saved, _MCW_RC);
    return x < 0 ? -r : r;
}

double SYS_RoundSignificant(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    double b = fabs(x) * kUnit;
    int k = (int)log10(b) + 1;
    // Below 1e-300 the tolerance cannot change the result (and would underflow).
    double tolerance = (k - 15 < -300) ? 0.0 : PowerOfTen(k - 15);
    double r = trunc(b + tolerance) * kUnit;
    return x < 0 ? -r : r;
}

int SYS_ClassifyAngle(double x)
{
    const double kTwoPi = 6.283185307179586;
    const double kPi = 3.141592653589793;
    const double kArcSecond = 4.84813681109536e-6;
    if (!std::isfinite(x))
        return 0;
    double a = fmod(x, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    double d = fabs(a - kPi);
    if (d < kArcSecond)
        return 1;
    if (fabs(d - kPi) < kArcSecond)
        return 2;
    return 0;
}

int SYS_Utf8ToAnsi(const char* utf8, CString* out)
{
    int wn = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    if (wn <= 0) {
        out->Empty();
        return 1;
    }
    std::vector<wchar_t> wide(wn);
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), wn);
    int an = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, NULL, 0, NULL, NULL);
    std::vector<char> ansi(an > 0 ? an : 1, 0);
    if (an > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, ansi.data(), an, NULL, NULL);
    *out = ansi.data();
    return 1;
}

void SYS_ShowConversionError(const char* label)
{
    char text[1024];
    snprintf(text, sizeof text, "%sが数値変換できません？", label);
    MSG_Box(APP_BoxOwner(), text, "禁止", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void SYS_InsertThousandsSeparators(const char* text, char* out, size_t size)
{
    if (!size)
        return;
    std::string r;
    const char* p = text;
    if (*p == '+' || *p == '-')
        r += *p++;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    const int n = (int)(p - digits);
    for (int k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0)
            r += ',';
        r += digits[k];
    }
    r += p;  // the point and the decimals as they are
    snprintf(out, size, "%s", r.c_str());
}
