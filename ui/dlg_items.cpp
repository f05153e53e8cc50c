/*
 * Ties the controls of a dialog to program variables. The bind functions build a record, file it
 * in the dialog's item table under the control id, and show the variable's value from the filed
 * copy, so binding an id again replaces its record. In the other direction a commit reads a
 * control, checks the input and writes the target; validation runs such commits over the table and
 * reports the first failure. Failures travel as a positive code plus the dialog's errorText and
 * errorItem. Without a window or control, a binding is merely recorded and a commit returns 0.
 */
#include "ui/dlg_items.h"
#include "sys/msg_box.h"
#include "sys/sys_gui_thread.h"
#include "sys/s_memory.h"
#include <oleauto.h>
#include <cfloat>
#include <float.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Two of these texts are format strings: kRangeText and kLengthText each take exactly one string,
// the range or the limit already put into words.
const char* const kEmptyText = "データが入力されていません。";
const char* const kBadText = "入力データに誤りがあります。";
const char* const kRangeText = "入力データが範囲外です。 範囲(%s)";
const char* const kLengthText = "入力文字数が多すぎます。 %s";
const char* const kNoSelection = "項目が選択されていない。";

// Both comparisons rely on the enum numbering the integer types without a gap, I8 = 0 up to U32 =
// 5; a new type placed between them would count as an integer here.
bool IsIntegerType(int t) { return t >= DLG_TYPE_I8 && t <= DLG_TYPE_U32; }
bool IsRealType(int t) { return t == DLG_TYPE_FLOAT || t == DLG_TYPE_DOUBLE; }

// Integer in the width and sign of the type.
long long ReadInteger(int type, const void* p)
{
    // A null pointer reads as 0, so callers need no test of their own before asking for a number.
    if (!p)
        return 0;
    // The load must use the exact type to get the sign right: the byte 0xFF is -1 as I8 but 255 as
    // U8. A 64-bit result holds both the I32 and the U32 range.
    switch (type) {
    case DLG_TYPE_I8: return *(const signed char*)p;
    case DLG_TYPE_U8: return *(const unsigned char*)p;
    case DLG_TYPE_I16: return *(const short*)p;
    case DLG_TYPE_U16: return *(const unsigned short*)p;
    case DLG_TYPE_I32: return *(const int*)p;
    case DLG_TYPE_U32: return *(const unsigned int*)p;
    }
    // Real, text and date types have no integer reading here and give 0.
    return 0;
}

double ReadReal(int type, const void* p)
{
    if (!p)
        return 0;
    if (type == DLG_TYPE_FLOAT)
        return *(const float*)p;
    if (type == DLG_TYPE_DOUBLE)
        return *(const double*)p;
    // Integers of up to 32 bits convert to double without loss.
    return (double)ReadInteger(type, p);
}

// Signed and unsigned types share one store because the low bytes are the same: -1 becomes 0xFF in
// both byte types. Higher bits are dropped without notice, so range checks belong before this
// call. Types other than integers are left unwritten.
void WriteInteger(int type, void* p, long long v)
{
    if (!p)
        return;
    switch (type) {
    case DLG_TYPE_I8:
    case DLG_TYPE_U8: *(unsigned char*)p = (unsigned char)v; break;
    case DLG_TYPE_I16:
    case DLG_TYPE_U16: *(unsigned short*)p = (unsigned short)v; break;
    case DLG_TYPE_I32:
    case DLG_TYPE_U32: *(unsigned int*)p = (unsigned int)v; break;
    }
}

// The value comes in two forms and the type picks one: v for the real types, iv for the integers.
// A caller that already knows the type is real passes 0 for iv.
void WriteNumber(int type, void* p, double v, long long iv)
{
    if (!p)
        return;
    if (type == DLG_TYPE_FLOAT)
        *(float*)p = (float)v;
    else if (type == DLG_TYPE_DOUBLE)
        *(double*)p = v;
    else
        WriteInteger(type, p, iv);
}

// Rounds half away from zero to a number of decimals, as the value was typed: 1.005 becomes
// 1.01 although its binary value lies just below 1.005.
double RoundDecimals(double v, int decimals)
{
    // Negative decimals mean the general format, which has no fixed last digit to round to.
    if (decimals < 0)
        return v;
    const double scale = std::pow(10.0, decimals);
    const double y = std::fabs(v) * scale;
    // The added y * 1e-14 lifts products that fell just short of a half. For 1.005 with 2
    // decimals, y is 100.49999999999999; adding 0.5 alone would floor to 100, while the extra
    // 1e-12 carries it to 101, giving 1.01.
    const double r = std::floor(y + 0.5 + y * 1e-14) / scale;
    // The rounding was done on the magnitude, so the sign goes back on last: -2.5 with 0 decimals
    // gives -3, the mirror of 2.5.
    return v < 0 ? -r : r;
}

void TrimBlanks(std::string& s)
{
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    // Text of blanks alone becomes empty, which the commit reports as missing input and not as a
    // bad number.
    if (b == std::string::npos) {
        s.clear();
        return;
    }
    size_t e = s.find_last_not_of(blanks);
    // e is the position of the last character to keep, hence the + 1: for " 12 " b is 1 and e is
    // 2, so two characters remain.
    s = s.substr(b, e - b + 1);
}

// The run-time conversions run with floating-point exceptions masked: a typed value that
// overflows must give an input error, not a trap on the GUI thread.
struct MaskedFp {
    unsigned saved;
    // The control word is read into saved first, by a call with a zero mask that changes nothing.
    // Setting and restoring use the same mask, so exactly the bits altered here are put back.
    MaskedFp() : saved(_controlfp(0, 0)) { _controlfp(0x8001F, 0x8031F); }
    ~MaskedFp()
    {
        // The status flags must be cleared before the old mask returns. A flag left by an overflow
        // during the conversion could otherwise trap once its exception is unmasked again.
        _clearfp();
        _controlfp(saved, 0x8031F);
    }
};

// Whole-text readers: optional sign and digits only (no hex, no blanks inside).
bool ParseInteger(const std::string& s, long long* out, bool* overflow)
{
    *overflow = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // An empty text or a sign alone is no number.
    if (i == s.size())
        return false;
    // The digits are checked by hand because strtoll would skip leading blanks and stop quietly at
    // the first foreign character, reading "12a" as 12.
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    MaskedFp fp;
    // strtoll sets errno on failure but does not clear it on success, so a value left from an
    // earlier call would look like an overflow.
    errno = 0;
    *out = strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE)
        *overflow = true;
    // An overflow still counts as a well-formed number, with *out held at the end of the 64-bit
    // range. The caller can then report it as out of range and not as a typing error.
    return true;
}

// Checks the spelling by hand before strtod sees it, since strtod would also take "inf", "nan" and
// hexadecimal forms. Accepted is an optional sign, digits with an optional point, and an optional
// exponent.
bool ParseReal(const std::string& s, double* out, bool* overflow)
{
    *overflow = false;
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "+" fail.
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        // An exponent letter needs at least one digit after it: "1e" and "1e+" are refused.
        if (expDigits == 0)
            return false;
    }
    // Whatever is left over makes the whole text invalid, such as the comma in "1,5".
    if (i != n)
        return false;
    MaskedFp fp;
    *out = strtod(s.c_str(), nullptr);
    // A number too large for a double is a number out of any range.
    *overflow = !std::isfinite(*out);
    // "1e999" is spelled correctly and returns true with overflow set; the infinity in *out must
    // then not be used as a value.
    return true;
}

// Counts characters of code page 932, a double-byte character as one: "a" followed by one
// full-width character is 3 bytes but counts 2. The test of p[1] keeps a lone lead byte at the end
// from carrying the pointer past the terminator.
int CharacterCount(const char* s)
{
    int count = 0;
    for (const unsigned char* p = (const unsigned char*)s; *p; ++count) {
        if (IsDBCSLeadByteEx(932, *p) && p[1])
            p += 2;
        else
            p += 1;
    }
    return count;
}

// Every line feed without a carriage return before it becomes CR LF.
std::string WithCrLf(const char* text)
{
    // A multi-line edit control breaks lines at CR LF. Pairs already present stay as they are:
    // "a\nb\r\nc" becomes "a\r\nb\r\nc". DLG_GetItemText takes the carriage returns out again on
    // the way back.
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    return out;
}

std::string FormatNumber(int type, const void* value, int decimals)
{
    // In fixed notation the largest double has 309 digits before the point, which this buffer
    // still holds with room for decimals; snprintf cuts anything longer.
    char buf[512];
    switch (type) {
    case DLG_TYPE_I8:
    case DLG_TYPE_I16:
    case DLG_TYPE_I32: snprintf(buf, sizeof buf, "%d", (int)ReadInteger(type, value)); break;
    case DLG_TYPE_U8:
    case DLG_TYPE_U16:
    case DLG_TYPE_U32: snprintf(buf, sizeof buf, "%u", (unsigned)ReadInteger(type, value)); break;
    case DLG_TYPE_FLOAT:
        // Negative decimals choose the general format, with as many significant digits as the type
        // carries reliably: 6 for a float, 12 for a double. A float 0.1 thus shows as "0.1" and
        // not with its binary remainder.
        if (decimals < 0)
            snprintf(buf, sizeof buf, "%.6g", ReadReal(type, value));
        else
            snprintf(buf, sizeof buf, "%.*f", decimals, ReadReal(type, value));
        break;
    case DLG_TYPE_DOUBLE:
        if (decimals < 0)
            snprintf(buf, sizeof buf, "%.12g", ReadReal(type, value));
        else
            snprintf(buf, sizeof buf, "%.*f", decimals, ReadReal(type, value));
        break;
    default: buf[0] = 0;
    }
    return buf;
}

// Gives NULL both before the window exists and for an unknown id, so callers handle the two cases
// alike.
HWND Control(DLG_BASE_CLASS* dlg, UINT id) { return dlg->window ? GetDlgItem(dlg->window, (int)id) : NULL; }

// The pointer leads into the dialog's item vector and is valid only until an item is added; look
// it up again after a store.
DLG_ITEM* FindItemPtr(DLG_BASE_CLASS* dlg, UINT id)
{
    int i = DLG_FindItem(dlg, id);
    return i < 0 ? nullptr : &dlg->items[i];
}

DLG_ITEM NewItem(UINT id, int controlClass, int valueType, void* variable)
{
    DLG_ITEM item;
    // Zero is a meaningful start for each field: no entries, no brush, no role. It also means
    // decimals 0, so a caller that wants the general number format has to set -1 itself.
    memset(&item, 0, sizeof item);
    item.id = id;
    item.controlClass = (BYTE)controlClass;
    item.valueType = (BYTE)valueType;
    item.variable = variable;
    DLG_DefaultBounds(valueType, item.minimum, item.maximum);
    return item;
}

void Repaint(HWND control)
{
    if (control) {
        InvalidateRect(control, NULL, TRUE);
        // Painting happens at once instead of waiting for the message queue to run empty.
        UpdateWindow(control);
    }
}

COLORREF BrushColor(HBRUSH brush)
{
    LOGBRUSH lb = {};
    // lb starts zeroed, so if the brush cannot be read the answer is 0, which is black.
    GetObjectA(brush, sizeof lb, &lb);
    return lb.lbColor;
}

// Entries go in by position, and selections are later translated to values by that position, so
// the control must keep the order of the list. Resetting the content also drops the selection; a
// caller that wants one must set it after this call.
void FillList(DLG_BASE_CLASS* dlg, HWND control, bool combo, const DLG_ENTRY_LIST* entries)
{
    if (!control)
        return;
    // Drawing is off while the entries go in, to avoid a repaint for each. Turning it on again
    // does not paint by itself, hence the invalidation at the end.
    SendMessageA(control, WM_SETREDRAW, FALSE, 0);
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    int widest = 0;
    if (entries) {
        for (const auto& e : entries->entries) {
            SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, (LPARAM)(const char*)e.text);
            if (!combo) {
                int w = DLG_GetTextWidth(dlg, e.text);
                if (w > widest)
                    widest = w;
            }
        }
    }
    if (!combo) {
        // A zero unitScale is replaced by 0x8000, since it is a divisor. With that scale and a
        // unitX of 0x10000, a text width of 100 gives 200, plus a margin of 8. The product is
        // formed in 64 bits so that a wide text cannot overflow.
        const int scale = dlg->unitScale ? dlg->unitScale : 0x8000;
        SendMessageA(control, LB_SETHORIZONTALEXTENT, (WPARAM)((long long)widest * dlg->unitX / scale + 8), 0);
    }
    SendMessageA(control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control, NULL, TRUE);
}

// The first match wins when a value occurs twice. The result -1, for no match or no list, goes
// straight into the set-selection messages, where it clears the selection.
int EntryIndexOfValue(const DLG_ENTRY_LIST* entries, long long value)
{
    if (!entries)
        return -1;
    for (int i = 0; i < entries->GetSize(); ++i)
        if (entries->entries[i].value == value)
            return i;
    return -1;
}

bool TextToSystemTime(const char* text, bool time, SYSTEMTIME* st)
{
    memset(st, 0, sizeof *st);
    int a = 0, b = 0, c = 0;
    if (time) {
        const bool kanji = strstr(text, "時") != nullptr;
        // Two fields are enough for a time: "9:30" leaves the seconds at 0. A date below needs all
        // three of its fields.
        if (sscanf(text, kanji ? "%d時%d分%d秒" : "%d:%d:%d", &a, &b, &c) < 2)
            return false;
        // A bare time is given a fixed valid date, because the conversion in ShowPicker works on a
        // complete date and time.
        st->wYear = 2000;
        st->wMonth = 1;
        st->wDay = 1;
        st->wHour = (WORD)a;
        st->wMinute = (WORD)b;
        st->wSecond = (WORD)c;
    } else {
        const bool kanji = strstr(text, "年") != nullptr;
        if (sscanf(text, kanji ? "%d年%d月%d日" : "%d/%d/%d", &a, &b, &c) != 3)
            return false;
        // Ranges are not tested while parsing; the conversions in ShowPicker decide whether the
        // fields make a date.
        st->wYear = (WORD)a;
        st->wMonth = (WORD)b;
        st->wDay = (WORD)c;
    }
    return true;
}

// The value is set only when it survives a round trip through a variant time (a valid date).
void ShowPicker(HWND control, const DLG_ITEM* item)
{
    SYSTEMTIME st;
    const bool time = item->controlClass == DLG_CLASS_TIME;
    if (item->valueType == DLG_TYPE_DATETIME) {
        const DLG_DATETIME* r = (const DLG_DATETIME*)item->variable;
        memset(&st, 0, sizeof st);
        st.wYear = r->year;
        st.wMonth = r->month;
        st.wDay = r->day;
        st.wHour = r->hour;
        st.wMinute = r->minute;
        st.wSecond = r->second;
        // The date part of the record is replaced for a time picker, so a record that holds
        // nothing but a time can still be shown.
        if (time) {
            st.wYear = 2000;
            st.wMonth = 1;
            st.wDay = 1;
        }
    } else if (item->valueType == DLG_TYPE_TEXT) {
        // Text that cannot be parsed leaves the picker showing what it showed before.
        if (!TextToSystemTime(*(const CString*)item->variable, time, &st))
            return;
    } else {
        return;
    }
    double variant;
    SYSTEMTIME check;
    if (!SystemTimeToVariantTime(&st, &variant) || !VariantTimeToSystemTime(variant, &check))
        return;
    SendMessageA(control, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&check);
}

// Notes the failure and hands the code back, so a check can end with one return statement. A
// successful commit does not clear these fields; callers must go by the return code before reading
// them.
int Fail(DLG_BASE_CLASS* dlg, UINT id, int code, const char* text)
{
    dlg->errorItem = id;
    dlg->errorText = text;
    return code;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void DLG_DefaultBounds(int valueType, BYTE* minimum, BYTE* maximum)
{
    // The zero fill already supplies the lower bound of the unsigned types, and leaves types
    // without a range at 0. Bounds sit at the start of the 8 bytes in the width of the type.
    memset(minimum, 0, 8);
    memset(maximum, 0, 8);
    switch (valueType) {
    case DLG_TYPE_I8: *(signed char*)minimum = -128; *(signed char*)maximum = 127; break;
    case DLG_TYPE_U8: *(unsigned char*)maximum = 255; break;
    case DLG_TYPE_I16: *(short*)minimum = -32768; *(short*)maximum = 32767; break;
    case DLG_TYPE_U16: *(unsigned short*)maximum = 65535; break;
    case DLG_TYPE_I32: *(int*)minimum = INT_MIN; *(int*)maximum = INT_MAX; break;
    case DLG_TYPE_U32: *(unsigned*)maximum = UINT_MAX; break;
    // The lower bound of a real is the negated maximum; FLT_MIN and DBL_MIN would be the smallest
    // positive normal values, not the lowest ones.
    case DLG_TYPE_FLOAT: *(float*)minimum = -FLT_MAX; *(float*)maximum = FLT_MAX; break;
    case DLG_TYPE_DOUBLE: *(double*)minimum = -DBL_MAX; *(double*)maximum = DBL_MAX; break;
    }
}

static int BoundSize(int type)
{
    switch (type) {
    case DLG_TYPE_I8:
    case DLG_TYPE_U8: return 1;
    case DLG_TYPE_I16:
    case DLG_TYPE_U16: return 2;
    case DLG_TYPE_I32:
    case DLG_TYPE_U32:
    case DLG_TYPE_FLOAT: return 4;
    case DLG_TYPE_DOUBLE: return 8;
    }
    // Size 0 marks a type without bounds, for which DLG_BindEdit copies nothing.
    return 0;
}

CString DLG_RangeText(const DLG_ITEM* item)
{
    char buf[256];
    const int t = item->valueType;
    // The general format has no fixed number of digits, so bounds are then written with 6
    // decimals.
    const int d = item->decimals < 0 ? 6 : item->decimals;
    switch (t) {
    case DLG_TYPE_I8:
    case DLG_TYPE_I16:
        snprintf(buf, sizeof buf, " %d ～ %d ", (int)ReadInteger(t, item->minimum), (int)ReadInteger(t, item->maximum));
        break;
    case DLG_TYPE_U8:
    case DLG_TYPE_U16:
        snprintf(buf, sizeof buf, " %u ～ %u ", (unsigned)ReadInteger(t, item->minimum),
                 (unsigned)ReadInteger(t, item->maximum));
        break;
    case DLG_TYPE_I32: {
        const int lo = (int)ReadInteger(t, item->minimum), hi = (int)ReadInteger(t, item->maximum);
        // An end at the limit of the type is left blank: INT_MIN to 100 reads " ～ 100 " and 1 to
        // INT_MAX reads " 1 ～ ". The lower end is tested first, so with both open the upper number
        // is printed.
        if (lo == INT_MIN)
            snprintf(buf, sizeof buf, " ～ %d ", hi);
        else if (hi == INT_MAX)
            snprintf(buf, sizeof buf, " %d ～ ", lo);
        else
            snprintf(buf, sizeof buf, " %d ～ %d ", lo, hi);
        break;
    }
    case DLG_TYPE_U32: {
        const unsigned lo = (unsigned)ReadInteger(t, item->minimum), hi = (unsigned)ReadInteger(t, item->maximum);
        // An open upper end shows the lower bound alone.
        if (hi == UINT_MAX)
            snprintf(buf, sizeof buf, " %u ～ ", lo);
        else
            snprintf(buf, sizeof buf, " %u ～ %u ", lo, hi);
        break;
    }
    case DLG_TYPE_FLOAT:
    case DLG_TYPE_DOUBLE: {
        const double lo = ReadReal(t, item->minimum), hi = ReadReal(t, item->maximum);
        const double extreme = t == DLG_TYPE_FLOAT ? FLT_MAX : DBL_MAX;
        // The comparisons use the limit of the item's own type. A float item from -1.5 to FLT_MAX
        // with 1 decimal therefore reads " -1.5 ～ ".
        if (hi >= extreme)
            snprintf(buf, sizeof buf, " %.*f ～ ", d, lo);
        else if (lo <= -extreme)
            snprintf(buf, sizeof buf, " ～ %.*f ", d, hi);
        else
            snprintf(buf, sizeof buf, " %.*f ～ %.*f ", d, lo, d, hi);
        break;
    }
    default: buf[0] = 0;
    }
    return CString(buf);
}

// Files the record under its id and takes over its brush and entry list; the caller must not free
// them afterwards. A replaced record keeps its place in the table, and that order decides which
// failure validation reports first.
void DLG_StoreItem(DLG_BASE_CLASS* dlg, const DLG_ITEM& item)
{
    int i = DLG_FindItem(dlg, item.id);
    if (i < 0) {
        dlg->items.push_back(item);
        return;
    }
    DLG_ITEM& old = dlg->items[i];
    // The old brush and list are freed unless the new record carries the same ones; without this
    // test, storing an edited copy of the present record would leave it with freed handles.
    if (old.brush && old.brush != item.brush)
        DeleteObject(old.brush);
    if (old.entries != item.entries)
        delete old.entries;
    old = item;
}

void DLG_ShowItemValue(DLG_BASE_CLASS* dlg, const DLG_ITEM* item)
{
    HWND control = Control(dlg, item->id);
    if (!control)
        return;
    switch (item->controlClass) {
    case DLG_CLASS_EDIT:
        if (!item->variable)
            return;
        if (item->valueType == DLG_TYPE_TEXT)
            SetWindowTextA(control, WithCrLf(*(const CString*)item->variable).c_str());
        else
            SetWindowTextA(control, FormatNumber(item->valueType, item->variable, item->decimals).c_str());
        break;
    case DLG_CLASS_BUTTON:
        // The variable holds the check state itself: 0 clear, 1 checked, 2 undetermined.
        if (item->variable)
            SendMessageA(control, BM_SETCHECK, (WPARAM)ReadInteger(item->valueType, item->variable), 0);
        break;
    case DLG_CLASS_LISTBOX:
        // The variable holds an entry's value, not its position, so it is translated first. With
        // the values 10, 20, 30 a variable of 20 selects position 1.
        if (item->variable)
            SendMessageA(control, LB_SETCURSEL,
                         (WPARAM)EntryIndexOfValue(item->entries, ReadInteger(item->valueType, item->variable)), 0);
        break;
    case DLG_CLASS_COMBOBOX:
        if (!item->variable)
            return;
        if (item->valueType == DLG_TYPE_TEXT) {
            const char* text = *(const CString*)item->variable;
            // The low two style bits tell the kinds of combo box apart. A drop-down list has no
            // text field to write into, so the matching entry is selected instead; the search
            // ignores case, and no match clears the selection.
            if ((GetWindowLongA(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST)
                SendMessageA(control, CB_SETCURSEL, SendMessageA(control, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text), 0);
            else
                SetWindowTextA(control, text);
        } else {
            SendMessageA(control, CB_SETCURSEL,
                         (WPARAM)EntryIndexOfValue(item->entries, ReadInteger(item->valueType, item->variable)), 0);
        }
        break;
    case DLG_CLASS_STATIC:
        // A text variable takes precedence: the colour variable is consulted here just for
        // swatches without one.
        if (item->variable) {
            SetWindowTextA(control, *(const CString*)item->variable);
        } else if (item->colorVariable) {
            // The item passed in is const and may be a copy, so the brush is renewed in the
            // table's own record. That record owns the brush, hence the deletion before the new
            // one is made.
            int i = DLG_FindItem(dlg, item->id);
            if (i >= 0) {
                DLG_ITEM& live = dlg->items[i];
                if (live.brush)
                    DeleteObject(live.brush);
                live.brush = CreateSolidBrush(*item->colorVariable);
            }
            Repaint(control);
        }
        break;
    case DLG_CLASS_TRACKBAR:
        if (item->variable)
            SendMessageA(control, TBM_SETPOS, TRUE, (LPARAM)ReadInteger(item->valueType, item->variable));
        break;
    case DLG_CLASS_DATE:
    case DLG_CLASS_TIME:
        if (item->variable)
            ShowPicker(control, item);
        break;
    }
}

static void StoreAndShow(DLG_BASE_CLASS* dlg, const DLG_ITEM& item)
{
    DLG_StoreItem(dlg, item);
    // The record is fetched back from the table because showing it may renew the brush, which has
    // to happen in the stored copy.
    const DLG_ITEM* stored = FindItemPtr(dlg, item.id);
    if (stored)
        DLG_ShowItemValue(dlg, stored);
}

void DLG_BindEdit(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, int decimals,
                  const void* minimum, const void* maximum)
{
    DLG_ITEM item = NewItem(id, DLG_CLASS_EDIT, valueType, variable);
    item.decimals = (short)decimals;
    // Each bound given must point to a value of exactly valueType, since its bytes are copied
    // unconverted: a DOUBLE item needs a double. A null bound keeps the type's own limit.
    const int size = BoundSize(valueType);
    if (minimum && size)
        memcpy(item.minimum, minimum, size);
    if (maximum && size)
        memcpy(item.maximum, maximum, size);
    StoreAndShow(dlg, item);
}

void DLG_BindTextEdit(DLG_BASE_CLASS* dlg, UINT id, CString* variable, int maxLength)
{
    DLG_ITEM item = NewItem(id, DLG_CLASS_EDIT, DLG_TYPE_TEXT, variable);
    // For text the decimals field carries the length limit: 10 allows ten bytes, or five
    // full-width characters; -10 allows ten characters of either width; 0 sets no limit.
    item.decimals = (short)maxLength;
    StoreAndShow(dlg, item);
}

void DLG_BindButton(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, const char* texts, int role)
{
    DLG_ITEM item = NewItem(id, DLG_CLASS_BUTTON, valueType, variable);
    item.role = role;
    if (texts) {
        // The first line of texts becomes the caption; the item owns the whole list.
        item.entries = DLG_SplitLines(texts);
        HWND control = Control(dlg, id);
        if (control && item.entries->GetSize() > 0)
            SetWindowTextA(control, item.entries->entries[0].text);
    }
    StoreAndShow(dlg, item);
}

static void BindList(DLG_BASE_CLASS* dlg, int cls, int valueType, UINT id, void* variable,
                     const DLG_ENTRY_LIST* entries)
{
    DLG_ITEM item = NewItem(id, cls, valueType, variable);
    // The item gets its own copy, so the caller's list may change or go away after the call.
    if (entries)
        item.entries = new DLG_ENTRY_LIST(*entries);
    // The entries must be in the control before StoreAndShow, which selects one of them by
    // position.
    FillList(dlg, Control(dlg, id), cls == DLG_CLASS_COMBOBOX, item.entries);
    StoreAndShow(dlg, item);
}

void DLG_BindListBox(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, const DLG_ENTRY_LIST* entries)
{
    BindList(dlg, DLG_CLASS_LISTBOX, valueType, id, variable, entries);
}

void DLG_BindListBoxArgs(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, DLG_ENTRY_LIST* entries)
{
    BindList(dlg, DLG_CLASS_LISTBOX, valueType, id, variable, entries);
    // This variant takes over the caller's list; it can be freed here because BindList copied it.
    delete entries;
}

void DLG_BindComboBox(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, const DLG_ENTRY_LIST* entries)
{
    BindList(dlg, DLG_CLASS_COMBOBOX, valueType, id, variable, entries);
}

void DLG_BindComboBoxArgs(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable, DLG_ENTRY_LIST* entries)
{
    BindList(dlg, DLG_CLASS_COMBOBOX, valueType, id, variable, entries);
    delete entries;
}

void DLG_BindColorSwatch(DLG_BASE_CLASS* dlg, UINT id, CString* variable, long long color, int clickToChoose)
{
    DLG_ITEM item = NewItem(id, DLG_CLASS_STATIC, DLG_TYPE_TEXT, variable);
    item.clickToChoose = (BYTE)(clickToChoose != 0);
    // The colour arrives in 64 bits so that -1, meaning no brush, cannot be confused with a
    // COLORREF of 0xFFFFFFFF.
    if (color != -1)
        item.brush = CreateSolidBrush((COLORREF)color);
    StoreAndShow(dlg, item);
}

void DLG_BindColorSwatchVar(DLG_BASE_CLASS* dlg, UINT id, CString* variable, COLORREF* colorVariable)
{
    DLG_ITEM item = NewItem(id, DLG_CLASS_STATIC, DLG_TYPE_TEXT, variable);
    item.clickToChoose = 1;
    item.colorVariable = colorVariable;
    if (colorVariable)
        item.brush = CreateSolidBrush(*colorVariable);
    StoreAndShow(dlg, item);
    // When the swatch has a text variable, showing it sets just the text, so the repaint that
    // brings out the colour is requested here.
    Repaint(Control(dlg, id));
}

void DLG_BindTrackbar(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable)
{
    HWND control = Control(dlg, id);
    if (control) {
        // The range is set before the value is shown, because the control clips a position to its
        // range: with 0 to 255 a variable of 300 would show as 255. The first message leaves the
        // redraw to the second.
        SendMessageA(control, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageA(control, TBM_SETRANGEMAX, TRUE, 255);
        SendMessageA(control, TBM_SETTICFREQ, 64, 0);
    }
    StoreAndShow(dlg, NewItem(id, DLG_CLASS_TRACKBAR, valueType, variable));
}

void DLG_BindDatePicker(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable)
{
    // The variable must be a DLG_DATETIME or a CString, as valueType says; ShowPicker shows
    // nothing for other types.
    StoreAndShow(dlg, NewItem(id, DLG_CLASS_DATE, valueType, variable));
}

void DLG_BindTimePicker(DLG_BASE_CLASS* dlg, int valueType, UINT id, void* variable)
{
    StoreAndShow(dlg, NewItem(id, DLG_CLASS_TIME, valueType, variable));
}

void DLG_SetItemColors(DLG_BASE_CLASS* dlg, UINT id, long long color, int clickToChoose)
{
    DLG_ITEM* item = FindItemPtr(dlg, id);
    if (!item) {
        int cls = DLG_GetControlClassById(dlg, id);
        // A control not bound yet gets a record without a variable, just to carry its colour;
        // validation passes over it. The pointer is taken after push_back, which may move the
        // table.
        dlg->items.push_back(NewItem(id, cls == DLG_CLASS_NONE ? DLG_CLASS_STATIC : cls, DLG_TYPE_TEXT, nullptr));
        item = &dlg->items.back();
    }
    if (item->brush)
        DeleteObject(item->brush);
    // Cleared at once, so that a call with -1 leaves no handle to the deleted brush.
    item->brush = NULL;
    item->clickToChoose = (BYTE)(clickToChoose != 0);
    if (color == -1) {
        if (item->colorVariable)
            *item->colorVariable = 0;
    } else {
        item->brush = CreateSolidBrush((COLORREF)color);
    }
    Repaint(Control(dlg, id));
}

void DLG_GetItemBrushColor(const DLG_BASE_CLASS* dlg, UINT id, COLORREF* color)
{
    int i = DLG_FindItem(dlg, id);
    // Without an item or a brush *color stays untouched, so the caller should preset it.
    if (i >= 0 && dlg->items[i].brush)
        *color = BrushColor(dlg->items[i].brush);
}

void DLG_AddComboBoxEntry(DLG_BASE_CLASS* dlg, UINT id, const char* text)
{
    DLG_ITEM* item = FindItemPtr(dlg, id);
    if (item && item->entries)
        item->entries->Add(item->entries->GetSize(), text);
    HWND control = Control(dlg, id);
    if (control)
        SendMessageA(control, CB_ADDSTRING, 0, (LPARAM)text);
}

void DLG_SetComboBoxEntries(DLG_BASE_CLASS* dlg, UINT id, const DLG_ENTRY_LIST* entries)
{
    DLG_ITEM* item = FindItemPtr(dlg, id);
    if (item && item->entries) {
        if (entries)
            *item->entries = *entries;
        else
            item->entries->entries.clear();
    }
    // Refilling leaves the combo box without a selection; the bound variable is not shown again
    // here.
    FillList(dlg, Control(dlg, id), true, entries);
}

void DLG_SetItemValue(DLG_BASE_CLASS* dlg, int valueType, UINT id, const void* value)
{
    HWND control = Control(dlg, id);
    // The class comes from the live control and may differ from the record's. With no control no
    // case applies, but a number still reaches the bound variable at the end.
    const int cls = DLG_GetControlClass(control);
    DLG_ITEM* item = FindItemPtr(dlg, id);
    const bool text = valueType == DLG_TYPE_TEXT;
    // For text, value points to plain characters and not to a CString, unlike the variable of a
    // text item.
    const char* textValue = text ? (const char*)value : nullptr;
    if (text && !textValue)
        textValue = "";
    // Real types give 0 here, which is why the final step reads them again with ReadReal.
    const long long number = text ? 0 : ReadInteger(valueType, value);
    switch (cls) {
    case DLG_CLASS_EDIT:
        if (text) {
            SetWindowTextA(control, WithCrLf(textValue).c_str());
            if (item && item->valueType == DLG_TYPE_TEXT && item->variable)
                *(CString*)item->variable = textValue;
        } else {
            SetWindowTextA(control, FormatNumber(valueType, value, item ? item->decimals : -1).c_str());
        }
        break;
    case DLG_CLASS_BUTTON: SendMessageA(control, BM_SETCHECK, (WPARAM)number, 0); break;
    // The number counts as a position here, whereas DLG_ShowItemValue looks up an entry by its
    // value.
    case DLG_CLASS_LISTBOX: SendMessageA(control, LB_SETCURSEL, (WPARAM)number, 0); break;
    case DLG_CLASS_COMBOBOX:
        if (text) {
            if ((GetWindowLongA(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
                int found = -1;
                const int n = (int)SendMessageA(control, CB_GETCOUNT, 0, 0);
                for (int i = 0; i < n && found < 0; ++i) {
                    int len = (int)SendMessageA(control, CB_GETLBTEXTLEN, i, 0);
                    if (len < 0)
                        continue;
                    // One byte more than the reported length, because CB_GETLBTEXT also writes the
                    // terminator. The strcmp makes this search case-sensitive, and found stays -1,
                    // clearing the selection, when nothing equals the text.
                    std::string entry(len + 1, '\0');
                    SendMessageA(control, CB_GETLBTEXT, i, (LPARAM)&entry[0]);
                    if (strcmp(entry.c_str(), textValue) == 0)
                        found = i;
                }
                SendMessageA(control, CB_SETCURSEL, (WPARAM)found, 0);
            } else {
                SetWindowTextA(control, textValue);
            }
        } else {
            SendMessageA(control, CB_SETCURSEL, (WPARAM)number, 0);
        }
        break;
    case DLG_CLASS_STATIC:
        if (text)
            SetWindowTextA(control, textValue);
        else
            SetDlgItemInt(dlg->window, (int)id, (UINT)(int)number, TRUE);
        break;
    case DLG_CLASS_TRACKBAR: SendMessageA(control, TBM_SETPOS, TRUE, (LPARAM)number); break;
    case DLG_CLASS_DATE:
    case DLG_CLASS_TIME:
        if (item) {
            // ShowPicker takes its value from a record, so a temporary copy is pointed at the
            // given value. The copy shares the item's brush and list without owning them. textCopy
            // must live until the call is over, since the record refers to it.
            DLG_ITEM temp = *item;
            CString textCopy;
            if (text) {
                textCopy = textValue;
                temp.valueType = DLG_TYPE_TEXT;
                temp.variable = &textCopy;
            } else {
                temp.valueType = (BYTE)valueType;
                temp.variable = (void*)value;
            }
            temp.controlClass = (BYTE)cls;
            ShowPicker(control, &temp);
        }
        break;
    }
    // Numbers also go into the bound variable, in its width.
    if (!text && item && item->variable && value) {
        // The value is converted to the variable's type: a double 2.7 put into an integer item is
        // stored as 2.
        if (IsIntegerType(item->valueType))
            WriteInteger(item->valueType, item->variable, IsRealType(valueType) ? (long long)ReadReal(valueType, value) : number);
        else if (IsRealType(item->valueType))
            WriteNumber(item->valueType, item->variable, IsRealType(valueType) ? ReadReal(valueType, value) : (double)number, 0);
        else if (item->valueType == DLG_TYPE_DATETIME && valueType == DLG_TYPE_DATETIME)
            *(DLG_DATETIME*)item->variable = *(const DLG_DATETIME*)value;
    }
}

void DLG_SetItemText(DLG_BASE_CLASS* dlg, UINT id, const char* text) { DLG_SetItemValue(dlg, DLG_TYPE_TEXT, id, text); }

void DLG_GetItemText(DLG_BASE_CLASS* dlg, UINT id, CString* text)
{
    const int kMax = 0xFFFFF;
    char* work = (char*)MEM_Alloc(kMax + 1);
    // Preset to empty, so a missing control yields an empty text. Texts beyond the buffer of
    // 0x100000 bytes are cut.
    work[0] = 0;
    GetDlgItemTextA(dlg->window, (int)id, work, kMax);
    // The carriage returns are squeezed out in place; out never overtakes p. Double-byte
    // characters stay whole, as their second byte cannot be a carriage return.
    char* out = work;
    for (const char* p = work; *p; ++p)
        if (*p != '\r')
            *out++ = *p;
    *out = 0;
    *text = work;
    MEM_Free(work);
}

// Type, class and target come from the caller and need not match the stored item, which supplies
// limits, entries and colour. Each failure returns before the target is written, so the old value
// survives it. A null target turns the call into a mere check.
int DLG_CommitItem(DLG_BASE_CLASS* dlg, UINT id, int valueType, int controlClass, void* target)
{
    HWND control = Control(dlg, id);
    if (!control)
        return 0;
    const DLG_ITEM* item = FindItemPtr(dlg, id);
    switch (controlClass) {
    case DLG_CLASS_EDIT: {
        CString raw;
        DLG_GetItemText(dlg, id, &raw);
        if (valueType == DLG_TYPE_TEXT) {
            const int limit = item ? item->decimals : 0;
            // A positive limit counts bytes, without carriage returns: with a limit of 10, six
            // full-width characters make 12 and are refused. The negative form below counts
            // characters, so the same text passes a limit of -10.
            if (limit > 0 && limit < raw.GetLength()) {
                CString limitText;
                limitText.Format("最大文字数 %d文字（全角は2文字とする）", limit);
                CString message;
                message.Format(kLengthText, (const char*)limitText);
                return Fail(dlg, id, DLG_COMMIT_TOO_LONG, message);
            }
            if (limit < 0 && -limit < CharacterCount(raw)) {
                CString limitText;
                limitText.Format("最大文字数 %d文字（全角は1文字とする）", -limit);
                CString message;
                message.Format(kLengthText, (const char*)limitText);
                return Fail(dlg, id, DLG_COMMIT_TOO_LONG, message);
            }
            if (target)
                *(CString*)target = raw;
            return 0;
        }
        if (!IsIntegerType(valueType) && !IsRealType(valueType))
            return 0;
        std::string s = (const char*)raw;
        TrimBlanks(s);
        if (s.empty())
            return Fail(dlg, id, DLG_COMMIT_EMPTY, kEmptyText);
        // Bounds of the item when it has this type, else the type's own.
        DLG_ITEM bounds = item && item->valueType == valueType ? *item : NewItem(id, DLG_CLASS_EDIT, valueType, nullptr);
        // A fresh record has decimals 0, which would round the bounds to whole numbers; -1 turns
        // that rounding off.
        if (!(item && item->valueType == valueType))
            bounds.decimals = -1;
        // bounds is captured by reference, so a message made after the float rounding below quotes
        // the rounded bounds, the same ones the value was tested against.
        auto outOfRange = [&]() {
            CString message;
            message.Format(kRangeText, (const char*)DLG_RangeText(&bounds));
            return Fail(dlg, id, DLG_COMMIT_OUT_OF_RANGE, message);
        };
        if (IsIntegerType(valueType)) {
            long long v;
            bool overflow;
            if (!ParseInteger(s, &v, &overflow))
                return Fail(dlg, id, DLG_COMMIT_NOT_A_NUMBER, kBadText);
            // The test runs in 64 bits before narrowing: 300 for a U8 is refused here, whereas
            // storing it would leave 44. After an overflow v is not the typed number, so the flag
            // is asked first.
            if (overflow || v < ReadInteger(valueType, bounds.minimum) || v > ReadInteger(valueType, bounds.maximum))
                return outOfRange();
            WriteInteger(valueType, target, v);
            return 0;
        }
        double v;
        bool overflow;
        if (!ParseReal(s, &v, &overflow))
            return Fail(dlg, id, DLG_COMMIT_NOT_A_NUMBER, kBadText);
        if (overflow)
            return outOfRange();
        double lo = ReadReal(valueType, bounds.minimum), hi = ReadReal(valueType, bounds.maximum);
        const double extreme = valueType == DLG_TYPE_FLOAT ? FLT_MAX : DBL_MAX;
        if (valueType == DLG_TYPE_FLOAT && bounds.decimals >= 0) {
            // The bounds count as shown with the item's decimals; the range text shows them so.
            // A float bound is first taken as the decimal it was written as (7 digits).
            auto asWritten = [](double v) {
                char text[64];
                // A float bound of 0.7 is really 0.699999988, so a typed 0.7 would lie above it as
                // a maximum. Seven digits bring it back to 0.7, and the comparison accepts the
                // limit itself.
                snprintf(text, sizeof text, "%.7g", v);
                return strtod(text, nullptr);
            };
            // An open end is left alone: seven digits of FLT_MAX fall below FLT_MAX, so the range
            // would shrink and its text would no longer show an open end.
            if (lo > -extreme)
                lo = RoundDecimals(asWritten(lo), bounds.decimals);
            if (hi < extreme)
                hi = RoundDecimals(asWritten(hi), bounds.decimals);
            *(float*)bounds.minimum = (float)lo;
            *(float*)bounds.maximum = (float)hi;
        }
        if (v < lo || v > hi)
            return outOfRange();
        WriteNumber(valueType, target, v, 0);
        return 0;
    }
    case DLG_CLASS_BUTTON:
        WriteInteger(valueType, target, (long long)SendMessageA(control, BM_GETCHECK, 0, 0));
        return 0;
    case DLG_CLASS_TRACKBAR:
        WriteInteger(valueType, target, (long long)SendMessageA(control, TBM_GETPOS, 0, 0));
        return 0;
    case DLG_CLASS_LISTBOX:
    case DLG_CLASS_COMBOBOX: {
        // The text is taken as it stands, whether or not it is among the entries, and an empty one
        // is accepted.
        if (controlClass == DLG_CLASS_COMBOBOX && valueType == DLG_TYPE_TEXT) {
            CString text;
            DLG_GetItemText(dlg, id, &text);
            if (target)
                *(CString*)target = text;
            return 0;
        }
        const int index = (int)SendMessageA(control, controlClass == DLG_CLASS_LISTBOX ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        // With nothing selected the index is -1. This failure shares its code with the length
        // check, so errorText is what tells the two apart.
        if (index < 0)
            return Fail(dlg, id, DLG_COMMIT_TOO_LONG, kNoSelection);
        // The position stands in for the value when the item has no list or the control holds more
        // lines than the list.
        long long value = index;
        if (item && item->entries && index < item->entries->GetSize())
            value = item->entries->entries[index].value;
        WriteInteger(valueType, target, value);
        return 0;
    }
    case DLG_CLASS_STATIC: {
        // The target is a COLORREF here whatever valueType says, while a static item's own
        // variable is a CString; the two must not be mixed. The colour variable goes before the
        // brush, and with neither the result is 0.
        COLORREF color = 0;
        if (item && item->colorVariable)
            color = *item->colorVariable;
        else if (item && item->brush)
            color = BrushColor(item->brush);
        if (target)
            *(COLORREF*)target = color;
        return 0;
    }
    case DLG_CLASS_DATE:
    case DLG_CLASS_TIME: {
        SYSTEMTIME st = {};
        // A picker whose check box is off has no valid time; the target then keeps its value and
        // the commit still succeeds.
        if (SendMessageA(control, DTM_GETSYSTEMTIME, 0, (LPARAM)&st) != GDT_VALID || !target)
            return 0;
        if (valueType == DLG_TYPE_DATETIME) {
            DLG_DATETIME* r = (DLG_DATETIME*)target;
            // Just the picker's own half of the record is written, so a date picker and a time
            // picker can share one DLG_DATETIME.
            if (controlClass == DLG_CLASS_DATE) {
                r->year = st.wYear;
                r->month = st.wMonth;
                r->day = st.wDay;
            } else {
                r->hour = st.wHour;
                r->minute = st.wMinute;
                r->second = st.wSecond;
            }
        } else if (valueType == DLG_TYPE_TEXT) {
            CString text;
            // Both forms can be read back by TextToSystemTime, for example "2024/3/5" and
            // "9:05:00".
            if (controlClass == DLG_CLASS_DATE)
                text.Format("%d/%d/%d", st.wYear, st.wMonth, st.wDay);
            else
                text.Format("%d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
            *(CString*)target = text;
        }
        return 0;
    }
    }
    return 0;
}

// Runs on after a failure, so variables with valid input are updated even when the result is an
// error; a caller that needs all or nothing must keep its own copy. skipIds is not read when
// skipCount is 0.
int DLG_ValidateItems(DLG_BASE_CLASS* dlg, const UINT* skipIds, int skipCount)
{
    int first = 0;
    CString firstText;
    UINT firstItem = 0;
    // Commits may rebind nothing, but work on a copy of each item: a handler could grow the table.
    for (size_t i = 0; i < dlg->items.size(); ++i) {
        const DLG_ITEM item = dlg->items[i];
        bool skip = false;
        for (int k = 0; k < skipCount && !skip; ++k)
            skip = skipIds[k] == item.id;
        if (skip || !item.variable)
            continue;
        // Statics have to stay out, since their commit would write a colour over the CString.
        // Trackbars and pickers are not committed here either; the caller commits those itself.
        if (item.controlClass != DLG_CLASS_EDIT && item.controlClass != DLG_CLASS_BUTTON &&
            item.controlClass != DLG_CLASS_LISTBOX && item.controlClass != DLG_CLASS_COMBOBOX)
            continue;
        int r = DLG_CommitItem(dlg, item.id, item.valueType, item.controlClass, item.variable);
        if (r > 0 && first == 0) {
            first = r;
            firstText = dlg->errorText;
            firstItem = dlg->errorItem;
        }
    }
    if (first) {
        // The message and control of the first failure are the ones reported.
        dlg->errorText = firstText;
        // Later failures have overwritten the shared error fields, so the first one is put back.
        dlg->errorItem = firstItem;
    }
    return first;
}

int DLG_ValidateAndReport(DLG_BASE_CLASS* dlg, const UINT* skipIds, int skipCount)
{
    int r = DLG_ValidateItems(dlg, skipIds, skipCount);
    if (r > 0) {
        MSG_Box(dlg->window, dlg->errorText, "エラー", MB_OK | MB_ICONEXCLAMATION);
        // The focus moves after the message box has closed, so the user returns to the field that
        // needs correcting.
        DLG_FocusItem(dlg, dlg->errorItem);
    }
    return r;
}

// The caller owns the result, which is an empty list and not null for null or empty text. Values
// count from 0, and inner empty lines keep their place: "a\n\nb" gives three entries.
DLG_ENTRY_LIST* DLG_SplitLines(const char* text)
{
    DLG_ENTRY_LIST* list = new DLG_ENTRY_LIST;
    if (!text || !*text)
        return list;
    const char* p = text;
    int index = 0;
    while (true) {
        const char* end = strchr(p, '\n');
        std::string line = end ? std::string(p, end - p) : std::string(p);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An entry longer than a list line is cut at a character boundary rather than ending
        // the program.
        if (line.size() > 255) {
            size_t keep = 0;
            for (size_t k = 0; k < line.size();) {
                // keep advances by whole characters. A line of 128 double-byte characters, 256
                // bytes, is cut to 254, because the next pair would end past 255.
                size_t step = (IsDBCSLeadByteEx(932, (BYTE)line[k]) && k + 1 < line.size()) ? 2 : 1;
                if (k + step > 255)
                    break;
                k += step;
                keep = k;
            }
            line.resize(keep);
        }
        list->Add(index++, line.c_str());
        if (!end || !end[1])
            break;  // a final line feed ends the last line, it opens no empty one
        p = end + 1;
    }
    return list;
}

// Values are the positions in the array, as in DLG_SplitLines, and the caller owns the list.
DLG_ENTRY_LIST* DLG_EntriesFromStrings(const DLG_STRINGS& strings)
{
    DLG_ENTRY_LIST* list = new DLG_ENTRY_LIST;
    for (INT_PTR i = 0; i < strings.GetSize(); ++i)
        list->Add((int)i, strings[i]);
    return list;
}
