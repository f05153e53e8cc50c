// Runs the real program in a scratch folder of its own and drives it from outside: its windows,
// message boxes, menu rows and exit code.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Whether the window is the 3D view's button bar (a borderless dialog the view owns).
bool IsViewButtonBar(HWND w);

class ViewerProcess {
public:
    // A scratch folder with a copy of kova_viewer.exe; withData creates its data folder.
    explicit ViewerProcess(bool withData = true);
    ~ViewerProcess();
    // Runs the program under another file name (before Start): the program keeps its screen
    // settings in the registry under its own name, so that a journey that changes them shares
    // them with no other.
    void UseProgramName(const std::string& name);
    // Starts the program with /MULTI added, so that it runs beside instances of other test
    // programs on the machine (again after it ended: same folder, same name).
    bool Start(const std::string& arguments = "");
    // Starts it with exactly the arguments (without /MULTI it refuses a second instance).
    bool StartSingle(const std::string& arguments = "");
    // The process's top-level window of the program's class whose title starts with the
    // product title (null after the time-out).
    HWND WaitMainWindow(unsigned timeoutMs = 30000);
    // A visible message box or dialog of the process whose caption is the given one.
    HWND WaitBox(const std::string& caption, unsigned timeoutMs = 20000);
    // The same for a dialog a command opens: null unless it becomes visible within the time-out.
    HWND WaitDialog(const std::string& caption, unsigned timeoutMs = 20000) { return WaitBox(caption, timeoutMs); }
    // Whether the dialog is the foreground window and the keyboard focus lies inside it (also
    // true while another program's window is in front: the test programs share the display).
    bool HasFocus(HWND dialog);
    // Any visible dialog or message box of the process (null when none); with `except`, one of
    // another caption than that (a window the command leaves open beside the menu).
    HWND AnyBox(const char* except = nullptr);
    std::string BoxText(HWND box);
    void Answer(HWND box, int id);
    // -1 while still running after the time-out.
    int WaitExit(unsigned timeoutMs = 30000);
    // Waits as a person does before the next step: until the program waits for input with
    // nothing queued and the window's pixels have come to rest.
    void WaitQuiet(HWND window, unsigned timeoutMs = 15000);
    DWORD Pid() const { return pi_.dwProcessId; }
    std::string folder;

private:
    PROCESS_INFORMATION pi_ = {};
    std::string program_ = "kova_viewer.exe";
};

std::string WindowTitle(HWND w);
// A window's text read as UTF-16 (an ANSI read of another process's window gives only its first
// byte under Wine), in the program's code page.
std::string TextW(HWND w);
// Child windows of the program's class under the parent (direct children).
std::vector<HWND> ChildrenOfClass(HWND parent, const char* className);
// The menu list windows (no title) under the main window, right-most first.
std::vector<HWND> MenuWindows(HWND main);
HWND FindChildByTitlePrefix(HWND parent, const std::string& prefix);
// A child window (at any depth) whose text is the given one; null when none.
HWND ChildWithText(HWND parent, const std::string& text);
// Posts a move, press and release at the centre of menu row `row`.
void ClickRow(HWND menu, int row);
// Clicks the row until a box of the caption shows (input posted before the program waits is
// thrown away by its input flush); the box or null.
HWND ClickRowForBox(ViewerProcess& v, HWND menu, int row, const std::string& caption);
// The screen pixels of a menu row (unscrolled list), as one text for comparison.
std::string RowPixels(HWND menu, int row);
// Clicks the row until a visible dialog or box of the caption shows; the window or null.
inline HWND ClickRowForDialog(ViewerProcess& v, HWND menu, int row, const std::string& caption)
{
    return ClickRowForBox(v, menu, row, caption);
}

// Controls of a dialog, driven through the messages that the controls themselves send.
// A button press (BN_CLICKED from the button), posted: the handler may open a nested dialog.
void PressButton(HWND dialog, int id);
// Types a text into an edit control and leaves it (EN_KILLFOCUS).
void TypeText(HWND dialog, int id, const std::string& text);
// Picks an entry of a drop-down list (CBN_SELCHANGE).
void PickEntry(HWND dialog, int id, int index);
std::string ControlText(HWND dialog, int id);
// A control of the dialog by its text, or the first of a window class; null when none.
HWND ControlByText(HWND dialog, const std::string& text);
HWND ControlOfClass(HWND dialog, const char* className);
// Posts the key to the window that has the keyboard focus in the dialog's thread.
void PressKey(HWND dialog, UINT vk);
// The entries of a list box.
std::vector<std::string> ListEntries(HWND list);
bool IsChecked(HWND dialog, int id);
// Answers an open-file or save-file chooser of the caption with a path; false when it never shows
// or does not close.
bool ChooseFile(ViewerProcess& v, const std::string& caption, const std::string& path);

// Answers the shell's folder chooser: the path is written into the program's memory and the
// chooser is told to select it, as a click in its tree would, then OK is pressed.
bool ChooseFolder(ViewerProcess& v, HWND chooser, const std::string& path);

// The plan view's button bar (the dialog under the main window that holds 全体), null when
// none; its button 全体.
HWND ButtonBar(HWND main);
const int kBarViewAll = 2003;
// A press and release posted at the centre of a button.
void ClickAtCentre(HWND button);
// Plan window k of the drawing pane (titled "描画 k"), null when none.
HWND PlanWindow(HWND main, int k = 1);

// The drawing pane of the main window (the widest "DrawWin" child).
HWND DrawingPane(HWND main);
// The message pane along the bottom of the main window's client area (its two message lines).
HWND MessagePane(HWND main);
// Screen pixels of a window's client area, top row first, as COLORREF values.
std::vector<COLORREF> WindowPixels(HWND window);
// The same of a rectangle of the screen.
std::vector<COLORREF> ScreenPixels(const RECT& onScreen);
// The client pixels once the drawing has come to rest: two reads `quietMs` apart agree (after
// `timeoutMs` the last read).
std::vector<COLORREF> SteadyPixels(HWND window, unsigned timeoutMs = 15000, unsigned quietMs = 300);
// Waits until the client pixels differ from `before` and have come to rest; the pixels (still
// equal to `before` after the time-out).
std::vector<COLORREF> ChangedPixels(HWND window, const std::vector<COLORREF>& before, unsigned timeoutMs = 15000);
// Number of pixels of the client area whose colour lies within `tolerance` of the colour in
// each of red, green and blue.
int CountColour(const std::vector<COLORREF>& pixels, COLORREF colour, int tolerance = 8);

// Saves the screen as a 24-bit BMP.
bool SaveScreen(const std::string& path);
// Saves the screen as ..\artefacts\NAME.bmp, beside the test's working folder, for a person to
// look at after a failure.
bool SaveArtefact(const std::string& name);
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
