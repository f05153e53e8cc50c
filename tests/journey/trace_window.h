// The trace window that /DEBUG opens ("出力"): its text, and the lines the program writes to it,
// among them the world window of a view after 全体 or a zoom (so that a journey can compute
// where the data lie on the screen).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class ViewerProcess;

// A view's world window as the trace gives it ("ViewWindow n x1 y1 x2 y2").
struct WORLD {
    double x1, y1, x2, y2;
    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
    double Cx() const { return (x1 + x2) / 2; }
    double Cy() const { return (y1 + y2) / 2; }
};

// Waits for the trace window of the started program and puts it into the lower right corner of
// the screen, behind the others, off the menu, the bar and the plan view; null when it never
// shows.
HWND PlaceTraceWindow(ViewerProcess& v);
// The whole text of the trace window.
std::string TraceText(HWND trace);
// The lines of the text after its first `from` characters that begin with the word.
std::vector<std::string> TraceLines(const std::string& text, size_t from, const std::string& word);
// The numbers after the tag of every line of the text that starts with the tag.
std::vector<std::vector<double>> TraceFields(const std::string& text, const std::string& tag);
// The first or the last world window of view n written after the first `from` characters of
// the text; false when there is none.
bool FirstWorld(const std::string& text, size_t from, int view, WORLD* w);
bool LastWorld(const std::string& text, size_t from, int view, WORLD* w);
