// Runs the real program in a scratch folder of its own and drives it from outside: its windows,
// message boxes, menu rows and exit code.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class ViewerProcess {
public:
    // A scratch folder with a copy of kova_viewer.exe; withData creates its data folder.
    explicit ViewerProcess(bool withData = true);
    ~ViewerProcess();
    bool Start(const std::string& arguments = "");
    // The process's top-level window of the program's class whose title starts with the
    // product title (null after the time-out).
    HWND WaitMainWindow(unsigned timeoutMs = 30000);
    // A message box of the process whose caption is the given one.
    HWND WaitBox(const std::string& caption, unsigned timeoutMs = 20000);
    std::string BoxText(HWND box);
    void Answer(HWND box, int id);
    // -1 while still running after the time-out.
    int WaitExit(unsigned timeoutMs = 30000);
    DWORD Pid() const { return pi_.dwProcessId; }
    std::string folder;

private:
    PROCESS_INFORMATION pi_ = {};
};

std::string WindowTitle(HWND w);
// Child windows of the program's class under the parent (direct children).
std::vector<HWND> ChildrenOfClass(HWND parent, const char* className);
// The menu list windows (no title) under the main window, right-most first.
std::vector<HWND> MenuWindows(HWND main);
HWND FindChildByTitlePrefix(HWND parent, const std::string& prefix);
// Posts a move, press and release at the centre of menu row `row`.
void ClickRow(HWND menu, int row);
// Clicks the row until a box of the caption shows (input posted before the program waits is
// thrown away by its input flush); the box or null.
HWND ClickRowForBox(ViewerProcess& v, HWND menu, int row, const std::string& caption);
// The screen pixels of a menu row (unscrolled list), as one text for comparison.
std::string RowPixels(HWND menu, int row);
// Saves the screen as a 24-bit BMP.
bool SaveScreen(const std::string& path);
// Waits until the predicate holds (polling); false after the time-out.
template <class F>
bool WaitFor(F f, unsigned timeoutMs = 15000)
{
    DWORD end = GetTickCount() + timeoutMs;
    while (!f()) {
        if ((int)(GetTickCount() - end) > 0)
            return false;
        Sleep(50);
    }
    return true;
}
