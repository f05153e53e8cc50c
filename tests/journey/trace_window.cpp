/*
 * Fetches the trace window's text as one string and picks entries and numbers out of it. The
 * parsing functions never touch the window: they work on a text that TraceText has returned, and
 * `from` is a byte offset into it. A caller notes the text's length before an action and passes it
 * afterwards, to see only what that action wrote.
 */
#include "trace_window.h"
#include <cstdio>
#include <cstring>
#include <sstream>
#include "viewer_process.h"

HWND PlaceTraceWindow(ViewerProcess& v)
{
    HWND trace = v.WaitBox("出力");
    if (trace) {
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // On a 1920 x 1080 screen the window lands at (1760, 960); it is not activated, so the
        // focus stays where it was.
        SetWindowPos(trace, HWND_BOTTOM, sw - 160, sh - 120, 160, 120, SWP_NOACTIVATE);
    }
    return trace;
}

std::string TraceText(HWND trace)
{
    HWND edit = GetDlgItem(trace, 1000);
    int n = (int)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
    std::string s(n + 1, '\0');
    SendMessageA(edit, WM_GETTEXT, n + 1, (LPARAM)&s[0]);
    // Cuts the string at its terminator, as the reported length may exceed what was copied.
    s.resize(strlen(s.c_str()));
    return s;
}

std::vector<std::string> TraceLines(const std::string& text, size_t from, const std::string& word)
{
    std::vector<std::string> out;
    size_t at = from;
    while ((at = text.find(word, at)) != std::string::npos) {
        size_t end = text.find_first_of("\r\n", at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at += word.size();
    }
    return out;
}

std::vector<std::vector<double>> TraceFields(const std::string& text, const std::string& tag)
{
    std::vector<std::vector<double>> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed only, so the carriage return of a CR LF pair is still
        // there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The tag must be the whole line or be followed by a space: the tag "AB" takes "AB 1 2"
        // but not "ABC 1".
        if (line != tag && line.compare(0, tag.size() + 1, tag + " ") != 0)
            continue;
        std::istringstream fields(line.substr(tag.size()));
        std::vector<double> f;
        double d;
        // Reading stops at the first field that is no number; a bare tag still adds an empty
        // entry.
        while (fields >> d)
            f.push_back(d);
        out.push_back(f);
    }
    return out;
}

namespace {
// Every world window of the view after `from`, in the order written.
std::vector<WORLD> Worlds(const std::string& text, size_t from, int view)
{
    std::vector<WORLD> out;
    for (size_t at = text.find("ViewWindow", from); at != std::string::npos; at = text.find("ViewWindow", at + 10)) {
        int n;
        WORLD r;
        // An entry with fewer than five readable numbers is skipped, as is one of another view.
        if (sscanf(text.c_str() + at, "ViewWindow %d %lf %lf %lf %lf", &n, &r.x1, &r.y1, &r.x2, &r.y2) == 5 && n == view)
            out.push_back(r);
    }
    return out;
}
}  // namespace

bool FirstWorld(const std::string& text, size_t from, int view, WORLD* w)
{
    std::vector<WORLD> all = Worlds(text, from, view);
    // *w is left as it was when no entry is found.
    if (!all.empty())
        *w = all.front();
    return !all.empty();
}

bool LastWorld(const std::string& text, size_t from, int view, WORLD* w)
{
    std::vector<WORLD> all = Worlds(text, from, view);
    if (!all.empty())
        *w = all.back();
    return !all.empty();
}
