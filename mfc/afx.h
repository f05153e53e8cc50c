// Minimal string class until the full MFC-compatible layer is in place.
#pragma once
#include <windows.h>
#include <string>
#include <cstdarg>
#include <cstdio>

class CString {
public:
    CString() {}
    CString(const char* s) : s_(s ? s : "") {}
    operator const char*() const { return s_.c_str(); }
    CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
    CString& operator+=(const char* s) { s_ += s ? s : ""; return *this; }
    int GetLength() const { return (int)s_.size(); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    void Format(const char* fmt, ...)
    {
        va_list ap;
        va_start(ap, fmt);
        char buf[4096];
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        s_ = buf;
    }
private:
    std::string s_;
};
typedef const char* LPCTSTR_;
