/*
 * Runs the program in a process of its own and works its windows from outside: it finds them by
 * process, class and title, posts input to them and reads the answer back from control texts or
 * screen pixels. ViewerProcess owns the scratch folder and the process handles, while the free
 * functions work on window handles the caller has found. Input is mostly posted, so a step returns
 * before the program has reacted and the caller has to wait for the effect. Pixels are read from
 * the screen itself, so a window lying on top shows up in them.
 */
#include "viewer_process.h"
#include <shlobj.h>
#include <commctrl.h>
#include "glib/device_slots.h"
#include "memory_picture.h"
#include "menu_rows.h"
#include "mfc/sjis.h"
#include "support/scratch_files.h"
#include <cstdio>
#include <cstring>

namespace {
const char kTitle[] = "蒼穹整備省  施工３Ｄデータ閲覧器";
// Rows of the menu lists: the system font cell plus 5 pixels, below a margin of 2 pixels.
int RowPitch()
{
    // ClickRow and RowPixels both build on this pitch. With a font height of 16 it is 21, and row
    // 3 begins at 2 + 3 * 21 = 65.
    return GLIB_SystemFontHeightFor(APP_GetBaseFontHeight(), GetSystemMetrics(SM_CXFULLSCREEN)) + 5;
}
const int kMenuMargin = 2;

std::string ModuleFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, sizeof path);
    char* slash = strrchr(path, '\\');
    // Cuts after the last backslash and keeps it, so callers append a file name directly.
    if (slash)
        slash[1] = 0;
    return path;
}

// What to look for and the window found, in one record because EnumWindows hands its callback a
// single value.
struct Search {
    DWORD pid;
    const char* className;
    std::string caption;
    bool prefix;
    HWND found;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lp)
{
    Search* s = (Search*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // TRUE goes on to the next window and FALSE ends the enumeration, so the first match is the
    // one kept.
    if (pid != s->pid || !IsWindowVisible(w))
        return TRUE;
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (strcmp(cls, s->className) != 0)
        return TRUE;
    std::string t = WindowTitle(w);
    // rfind from position 0 can match only at the start, which makes it a test for a prefix.
    if (s->prefix ? t.rfind(s->caption, 0) == 0 : t == s->caption) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::string WindowTitle(HWND w)
{
    // Titles longer than 511 bytes are cut.
    char t[512] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

ViewerProcess::ViewerProcess(bool withData)
{
    // The program is copied from the folder of the test binary; StartSingle also makes the scratch
    // folder its working directory.
    folder = MakeScratchFolder("kova_e2e");
    CopyFileA((ModuleFolder() + "kova_viewer.exe").c_str(), (folder + "\\kova_viewer.exe").c_str(), FALSE);
    if (withData)
        CreateDirectoryA((folder + "\\DATA").c_str(), NULL);
}

ViewerProcess::~ViewerProcess()
{
    if (pi_.hProcess) {
        // The process has to be gone before RemoveTree, because Windows does not delete the file
        // of a running program. TerminateProcess only starts the ending, hence the second wait.
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(pi_.hProcess, 99);
            WaitForSingleObject(pi_.hProcess, 5000);
        }
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    RemoveTree(folder);
}

void ViewerProcess::UseProgramName(const std::string& name)
{
    // Takes effect at the next start, as StartSingle builds its command line from program_.
    program_ = name + ".exe";
    CopyFileA((ModuleFolder() + "kova_viewer.exe").c_str(), (folder + "\\" + program_).c_str(), FALSE);
}

bool ViewerProcess::Start(const std::string& arguments)
{
    // Adds /MULTI to whatever is asked for: "/DEBUG" becomes "/DEBUG /MULTI". StartSingle leaves
    // it out.
    return StartSingle(arguments.empty() ? "/MULTI" : arguments + " /MULTI");
}

bool ViewerProcess::StartSingle(const std::string& arguments)
{
    // A second start replaces the first process. pi_ is cleared after its handles are closed, so
    // that the destructor does not close them again if the new start fails.
    if (pi_.hProcess) {
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
        pi_ = {};
    }
    // The quotes keep a path with spaces together as the program name.
    std::string cmd = "\"" + folder + "\\" + program_ + "\"";
    if (!arguments.empty())
        cmd += " " + arguments;
    // CreateProcessA takes the command line as a writable buffer, so it is copied with its
    // terminator.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si, &pi_) != 0;
}

HWND ViewerProcess::WaitMainWindow(unsigned timeoutMs)
{
    // Only the start of the title is compared, so the program may add to it.
    Search s = {pi_.dwProcessId, "KOVA_CLASS", kTitle, true, NULL};
    bool standing = WaitFor([&] {
        EnumWindows(FindTop, (LPARAM)&s);
        // The main window counts once its menu column stands.
        return s.found && !MenuWindows(s.found).empty();
    }, timeoutMs);
    if (!standing)
        return NULL;
    // The first layouts (a maximise arriving late) rebuild the menu column: the window counts once
    // its picture has come to rest with the column standing.
    WaitQuiet(s.found);
    if (!WaitFor([&] { return !MenuWindows(s.found).empty(); }, 5000))
        return NULL;
    return s.found;
}

HWND ViewerProcess::WaitBox(const std::string& caption, unsigned timeoutMs)
{
    Search s = {pi_.dwProcessId, "#32770", caption, false, NULL};
    WaitFor([&] {
        // Cleared before each look, so the result describes the latest one and not a box that has
        // closed since.
        s.found = NULL;
        EnumWindows(FindTop, (LPARAM)&s);
        return s.found != NULL;
    }, timeoutMs);
    return s.found;
}

bool ViewerProcess::HasFocus(HWND dialog)
{
    HWND front = GetForegroundWindow();
    DWORD frontProcess = 0;
    GetWindowThreadProcessId(front, &frontProcess);
    // Other test programs share the display and may take the front meanwhile: only a window of
    // this program in front of the dialog is a fault.
    if (front && frontProcess != pi_.dwProcessId)
        return true;
    // Without any foreground window front is null, which ends here as false for a real dialog.
    if (front != dialog)
        return false;
    // GetFocus knows only the caller's own thread; the focus of another process has to be asked
    // for by thread.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info))
        return false;
    // Usually a control inside the dialog holds the focus, not the dialog itself.
    return info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus);
}

bool IsViewButtonBar(HWND w)
{
    // The 3D view keeps its buttons in a borderless dialog it owns; it is no message box.
    HWND owner = GetWindow(w, GW_OWNER);
    char cls[64] = "";
    return owner && GetClassNameA(owner, cls, sizeof cls) && strcmp(cls, "TB_OPENGL") == 0;
}

HWND ViewerProcess::AnyBox(const char* except)
{
    // The callback is a plain function pointer and cannot capture, so the process id, the
    // exception and the result travel in this record.
    struct Any {
        DWORD pid;
        const char* except;
        HWND found;
    } a = {pi_.dwProcessId, except, NULL};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            Any* a = (Any*)lp;
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            char cls[64] = "";
            GetClassNameA(w, cls, sizeof cls);
            const std::string title = WindowTitle(w);
            // The trace window is a dialog that stays open, and would otherwise count as a box
            // left over at every check.
            if (pid == a->pid && IsWindowVisible(w) && strcmp(cls, "#32770") == 0 && title != "出力" &&
                !(a->except && title == a->except) && !IsViewButtonBar(w)) {
                a->found = w;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&a);
    return a.found;
}

std::string ViewerProcess::BoxText(HWND box)
{
    // A box that has no control with this id gives an empty text.
    HWND text = GetDlgItem(box, 0xFFFF);
    if (!text)
        return "";
    // Long reports do not fit a window title's buffer.
    std::vector<char> t(8192, '\0');
    GetWindowTextA(text, t.data(), (int)t.size());
    return t.data();
}

// Posted, because a sent message would hold the caller until the handler returns, and the handler
// may open a further modal box.
void ViewerProcess::Answer(HWND box, int id) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void ViewerProcess::WaitQuiet(HWND window, unsigned timeoutMs)
{
    // Waits first for the program to take input, then for the window's picture to rest. With a
    // null window only the first part is done.
    if (pi_.hProcess)
        WaitForInputIdle(pi_.hProcess, timeoutMs);
    if (!window)
        return;
    // A window that never comes to rest (a caret blinking in a dialog over it) holds the step
    // back a few seconds at most.
    SteadyPixels(window, timeoutMs < 5000 ? timeoutMs : 5000, 200);
}

int ViewerProcess::WaitExit(unsigned timeoutMs)
{
    // -1 means that no process was started or that it has not ended in time; a process still
    // running then is left to the destructor.
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return (int)code;
}

std::string TextW(HWND w)
{
    // Read as UTF-16 and converted to code page 932 by name, so the result does not depend on the
    // system's code page. At most 511 characters arrive, which at two bytes each fit into 1024
    // with the terminator.
    wchar_t wide[512] = L"";
    SendMessageW(w, WM_GETTEXT, 512, (LPARAM)wide);
    char text[1024] = "";
    WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, NULL, NULL);
    return text;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className)
{
    std::vector<HWND> out;
    // Walks the direct children only, topmost first; windows nested deeper are not seen.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (strcmp(cls, className) == 0)
            out.push_back(c);
    }
    return out;
}

std::vector<HWND> MenuWindows(HWND main)
{
    std::vector<HWND> menus;
    // Menu columns share the class with the main window, so the empty title, the visibility and
    // the frame style tell them from other children.
    for (HWND c : ChildrenOfClass(main, "KOVA_CLASS"))
        if (WindowTitle(c).empty() && IsWindowVisible(c) && (GetWindowLongA(c, GWL_STYLE) & WS_DLGFRAME))
            menus.push_back(c);
    // Right-most first: the main menu stands at the right edge, sub-menus open to its left.
    for (size_t i = 0; i < menus.size(); ++i)
        for (size_t j = i + 1; j < menus.size(); ++j) {
            RECT a, b;
            GetWindowRect(menus[i], &a);
            GetWindowRect(menus[j], &b);
            if (b.left > a.left)
                std::swap(menus[i], menus[j]);
        }
    // Callers rely on this order: entry 0 is the main menu, and entry 1, if there is one, the
    // sub-menu beside it.
    return menus;
}

HWND FindChildByTitlePrefix(HWND parent, const std::string& prefix)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (WindowTitle(c).rfind(prefix, 0) == 0)
            return c;
    return NULL;
}

void ClickRow(HWND menu, int row)
{
    int top = 0;
    if (GetWindowLongA(menu, GWL_STYLE) & WS_VSCROLL) {
        // A scrolled list: bring the row into view from the top or the bottom.
        RECT rc;
        GetClientRect(menu, &rc);
        // With a pitch of 21 and a client height of 634, (634 - 4) / 21 = 30 rows are visible. Row
        // 38 then needs the bottom position, where the first visible row is 39 - 30 = 9, and it
        // lies at place 29. This counts on the list having kMainRowCount rows.
        int visible = (rc.bottom - 2 * kMenuMargin) / RowPitch();
        if (row >= visible) {
            // Sent and not posted, so the list has scrolled before the click is queued.
            SendMessageA(menu, WM_VSCROLL, SB_BOTTOM, 0);
            top = kMainRowCount - visible;
        } else {
            SendMessageA(menu, WM_VSCROLL, SB_TOP, 0);
        }
    }
    const int pitch = RowPitch();
    // Aims at the middle of the row: with a pitch of 21 and no scrolling, row 3 is pressed at y =
    // 2 + 63 + 10 = 75.
    LPARAM at = MAKELPARAM(20, kMenuMargin + (row - top) * pitch + pitch / 2);
    PostMessageA(menu, WM_MOUSEMOVE, 0, at);
    // The pauses give the program time to handle the pointer's move before the button goes down.
    Sleep(150);
    PostMessageA(menu, WM_MOUSEMOVE, 0, at);
    Sleep(150);
    PostMessageA(menu, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(menu, WM_LBUTTONUP, 0, at);
}

HWND ClickRowForBox(ViewerProcess& v, HWND menu, int row, const std::string& caption)
{
    // A press made while the program is busy can be lost, so it is repeated up to six times. The
    // caption must match in full, or every attempt runs out its 2.5 seconds.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ClickRow(menu, row);
        if (HWND box = v.WaitBox(caption, 2500))
            return box;
    }
    return NULL;
}

std::string RowPixels(HWND menu, int row)
{
    RECT rc = {};
    GetClientRect(menu, &rc);
    POINT origin = {0, kMenuMargin + row * RowPitch()};
    ClientToScreen(menu, &origin);
    HDC screen = GetDC(NULL);
    std::string out;
    for (int y = 0; y < RowPitch(); ++y)
        for (int x = 0; x < rc.right; x += 1) {
            COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
            // The low three bytes of a COLORREF are red, green and blue; the unused fourth is
            // dropped. Callers compare the strings for equality only.
            out.append((const char*)&c, 3);
        }
    ReleaseDC(NULL, screen);
    return out;
}

bool SaveScreen(const std::string& path)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    MemoryPicture picture(w, h);
    picture.CopyScreen(0, 0);
    const std::vector<COLORREF> pixels = picture.Pixels();
    // A 24-bit BMP: rows of blue, green, red bottom up, each padded to 4 bytes.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPINFOHEADER bh = {};
    bh.biSize = sizeof bh;
    bh.biWidth = w;
    // A positive height declares the rows as bottom up, so the copy below has to turn the picture
    // over.
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    // There is no palette at 24 bits, so the pixels follow the two headers directly, at 14 + 40 =
    // 54 bytes.
    fh.bfOffBits = sizeof fh + sizeof bh;
    fh.bfSize = fh.bfOffBits + stride * h;
    // Filled with zeros so that the padding is defined: 1366 pixels take 4098 bytes, and each row
    // is 4100 long.
    std::vector<unsigned char> rows((size_t)stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pixels[(size_t)(h - 1 - y) * w + x];
            unsigned char* p = &rows[(size_t)y * stride + 3 * x];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&bh, sizeof bh, 1, f);
    fwrite(rows.data(), 1, rows.size(), f);
    fclose(f);
    return true;
}

bool SaveArtefact(const std::string& name)
{
    // The path is relative to the test's own working directory; the call merely fails when the
    // folder is there already.
    CreateDirectoryA("..\\artefacts", NULL);
    return SaveScreen("..\\artefacts\\" + name + ".bmp");
}

void PressButton(HWND dialog, int id)
{
    // Posted, so that a button that opens a modal dialog does not hold the test up.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void TypeText(HWND dialog, int id, const std::string& text)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
    // Setting the text does not move the focus, so the notification of leaving the field is sent
    // by hand. Being sent, it has been handled when this returns.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)edit);
}

void PickEntry(HWND dialog, int id, int index)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    // CB_SETCURSEL does not notify the dialog by itself, so without this the dialog would not
    // learn of the new choice.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}

std::string ControlText(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return "";
    // WM_GETTEXT is used because GetWindowText does not read an edit field of another process. A
    // missing control and an empty one both give "".
    int n = (int)SendMessageA(c, WM_GETTEXTLENGTH, 0, 0);
    std::string text(n + 1, '\0');
    SendMessageA(c, WM_GETTEXT, (WPARAM)(n + 1), (LPARAM)&text[0]);
    text.resize(strlen(text.c_str()));
    return text;
}

HWND ControlByText(HWND dialog, const std::string& text)
{
    // Looks at direct children only, whereas ChildWithText also searches the windows nested in
    // them.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (WindowTitle(c) == text)
            return c;
    return NULL;
}

HWND ControlOfClass(HWND dialog, const char* className)
{
    std::vector<HWND> found = ChildrenOfClass(dialog, className);
    return found.empty() ? NULL : found[0];
}

void PressKey(HWND dialog, UINT vk)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info);
    // Keys go to the control with the focus, as real ones would, and to the dialog itself when
    // nothing has it.
    HWND target = info.hwndFocus ? info.hwndFocus : dialog;
    const UINT scan = MapVirtualKeyA(vk, 0);
    // The low word is the repeat count and the scan code starts at bit 16. The release also sets
    // bits 30 and 31: scan code 0x1C gives 0x001C0001 for the press and 0xC01C0001 for the
    // release.
    PostMessageA(target, WM_KEYDOWN, vk, 1 | scan << 16);
    PostMessageA(target, WM_KEYUP, vk, 1 | scan << 16 | 3u << 30);
}

std::vector<std::string> ListEntries(HWND list)
{
    std::vector<std::string> out;
    int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        // Asked in UTF-16: the text comes back across processes without a code page in between.
        wchar_t wide[512] = L"";
        int len = (int)SendMessageW(list, LB_GETTEXTLEN, i, 0);
        // LB_GETTEXT is not told the size of the buffer, so the length is checked first. An entry
        // of 512 characters or more comes back empty but keeps its place in the list.
        if (len >= 0 && len < 512)
            SendMessageW(list, LB_GETTEXT, i, (LPARAM)wide);
        char text[1024] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
        out.push_back(text);
    }
    return out;
}

bool IsChecked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool ChooseFile(ViewerProcess& v, const std::string& caption, const std::string& path)
{
    HWND chooser = v.WaitDialog(caption);
    if (!chooser)
        return false;
    // The file name box of the chooser: an edit, or a combo box with an edit.
    HWND name = NULL;
    // Takes the first of the two that exists and is visible.
    for (int id : {0x480 /* edt1 */, 0x47C /* cmb13 */})
        if ((name = GetDlgItem(chooser, id)) != NULL && IsWindowVisible(name))
            break;
    if (!name)
        return false;
    SendMessageA(name, WM_SETTEXT, 0, (LPARAM)path.c_str());
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(chooser, IDOK));
    // A chooser that is merely hidden counts as closed; false means it was still showing when the
    // wait ran out, for instance because it refused the path.
    return WaitFor([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); });
}

HWND DrawingPane(HWND main)
{
    HWND best = NULL;
    long bestArea = 0;
    for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (WindowTitle(c) != "DrawWin" || !IsWindowVisible(c))
            continue;
        RECT r;
        GetClientRect(c, &r);
        long area = (long)r.right * r.bottom;
        // Starting from 0, a pane without area is never chosen; of equal ones the topmost stays.
        if (area > bestArea) {
            bestArea = area;
            best = c;
        }
    }
    return best;
}

HWND MessagePane(HWND main)
{
    RECT client;
    GetClientRect(main, &client);
    // Probes a point 2 pixels above the lower edge of the client area, halfway across.
    POINT bottom = {client.right / 2, client.bottom - 2};
    ClientToScreen(main, &bottom);
    // The topmost child that lies there.
    for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        // Children narrower than 200 pixels are passed over even when they cover the point.
        if (!IsWindowVisible(c) || !GetWindowRect(c, &r) || r.right - r.left < 200)
            continue;
        if (bottom.y >= r.top && bottom.y < r.bottom && bottom.x >= r.left && bottom.x < r.right)
            return c;
    }
    return NULL;
}

std::vector<COLORREF> ScreenPixels(const RECT& r)
{
    // MemoryPicture raises an empty size to 1 x 1, so without this an empty area would return one
    // pixel.
    if (r.right <= r.left || r.bottom <= r.top)
        return std::vector<COLORREF>();
    MemoryPicture picture(r.right - r.left, r.bottom - r.top);
    picture.CopyScreen(r.left, r.top);
    return picture.Pixels();
}

std::vector<COLORREF> WindowPixels(HWND window)
{
    // Stays empty when the window is gone and the call fails, so the result is then an empty
    // vector.
    RECT rc = {};
    GetClientRect(window, &rc);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const RECT onScreen = {origin.x, origin.y, origin.x + rc.right, origin.y + rc.bottom};
    return ScreenPixels(onScreen);
}

std::vector<COLORREF> SteadyPixels(HWND window, unsigned timeoutMs, unsigned quietMs)
{
    std::vector<COLORREF> last = WindowPixels(window);
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        Sleep(quietMs);
        std::vector<COLORREF> now = WindowPixels(window);
        // Two equal readings in a row mean rest. After the time limit the newest reading is
        // returned all the same, so the caller cannot tell the two cases apart. The difference is
        // taken as a signed number so that it still holds when the tick count wraps round to 0.
        if (now == last || (int)(GetTickCount() - end) > 0)
            return now;
        last.swap(now);
    }
}

std::vector<COLORREF> ChangedPixels(HWND window, const std::vector<COLORREF>& before, unsigned timeoutMs)
{
    std::vector<COLORREF> now;
    // Without a change the last reading is returned, equal to `before`. After a change the
    // settling gets the time limit anew, so the call can take about twice timeoutMs.
    if (!WaitFor([&] { return (now = WindowPixels(window)) != before; }, timeoutMs))
        return now;
    return SteadyPixels(window, timeoutMs);
}

int CountColour(const std::vector<COLORREF>& pixels, COLORREF colour, int tolerance)
{
    int n = 0;
    // Each channel is judged alone: with a tolerance of 40, a wanted 255 accepts 215 but not 214.
    for (COLORREF c : pixels)
        if (abs(GetRValue(c) - GetRValue(colour)) <= tolerance && abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
            abs(GetBValue(c) - GetBValue(colour)) <= tolerance)
            ++n;
    return n;
}

HWND ChildWithText(HWND parent, const std::string& text)
{
    struct Search {
        std::string text;
        HWND found;
    } s = {text, NULL};
    // Visits all descendants and stops at the first whose text is exactly equal.
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            Search* s = (Search*)lp;
            if (WindowTitle(w) == s->text) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&s);
    return s.found;
}

HWND ButtonBar(HWND main)
{
    HWND bar = NULL;
    EnumChildWindows(
        main,
        [](HWND w, LPARAM lp) -> BOOL {
            char cls[32] = "";
            GetClassNameA(w, cls, sizeof cls);
            // The bar is known by being a dialog that holds the button kBarViewAll.
            if (strcmp(cls, "#32770") == 0 && GetDlgItem(w, kBarViewAll)) {
                *(HWND*)lp = w;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&bar);
    return bar;
}

HWND PlanWindow(HWND main, int k)
{
    HWND pane = DrawingPane(main);
    // The windows of the drawing pane are told apart by the number in their title: k = 5 looks for
    // "描画 5" at its start.
    return pane ? FindChildByTitlePrefix(pane, "描画 " + std::to_string(k)) : NULL;
}

void ClickAtCentre(HWND button)
{
    RECT r;
    GetWindowRect(button, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Mouse messages carry client coordinates: a button from 100 to 140 on the screen is pressed
    // at x = 20. The real pointer does not move.
    ScreenToClient(button, &p);
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

namespace {
// The text of the item selected in a tree of another process (read through memory of that
// process: the message's record and buffer must lie there).
std::string SelectedTreeText(HANDLE process, HWND tree)
{
    const HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (!item)
        return "";
    const size_t room = MAX_PATH;
    // One block holds the record and, right behind it, the room for the text, so one release frees
    // both.
    char* remote = (char*)VirtualAllocEx(process, NULL, sizeof(TVITEMA) + room, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return "";
    TVITEMA record = {};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    // An address in the other process: it can be computed here but must not be read through
    // directly.
    record.pszText = remote + sizeof(TVITEMA);
    record.cchTextMax = (int)room;
    // One byte longer than what is read and zeroed, so the text is terminated even when the room
    // is full.
    char text[MAX_PATH + 1] = "";
    if (WriteProcessMemory(process, remote, &record, sizeof record, NULL) &&
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)remote))
        ReadProcessMemory(process, remote + sizeof(TVITEMA), text, room, NULL);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}
}  // namespace

bool ChooseFolder(ViewerProcess& v, HWND chooser, const std::string& path)
{
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, v.Pid());
    if (!process)
        return false;
    // The chooser reads the path through a pointer, which must be valid in its own process; the
    // extra byte is the terminator.
    void* remote = VirtualAllocEx(process, NULL, path.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, NULL);
    if (ok) {
        HWND tree = FindWindowExA(chooser, NULL, "SysTreeView32", NULL);
        // Selecting makes sense only once the tree has entries. The outcome is not checked here,
        // as the attempts below decide.
        WaitFor([&] { return tree && SendMessageA(tree, TVM_GETCOUNT, 0, 0) > 0; }, 10000);
        // The chooser selects its own start folder once it has set itself up, which may come
        // after a selection sent too early: the folder is selected until the tree shows it.
        // The last name of the path (a trailing byte of a double-byte character may equal '\\').
        size_t start = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            // 表 is the bytes 0x95 0x5C, and 0x5C is the backslash: for C:\data\表 the skip yields
            // the name 表 and not an empty one. The path must not end in a backslash, or the name
            // would be empty.
            if (SJIS_IsLeadByte((unsigned char)path[i]) && i + 1 < path.size())
                ++i;
            else if (path[i] == '\\')
                start = i + 1;
        }
        const std::string name = path.substr(start);
        // From here on ok means that the tree shows the wanted folder.
        ok = false;
        for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
            v.WaitQuiet(NULL, 5000);
            // TRUE says that the parameter is a path and not an item list. The message is sent, so
            // the chooser has handled it before the tree is read.
            SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, (LPARAM)remote);
            ok = WaitFor([&] { return SelectedTreeText(process, tree) == name; }, 2000);
        }
        // OK is pressed only with the right folder selected; otherwise the chooser stays open and
        // false is returned.
        if (ok) {
            PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(chooser, IDOK));
            ok = WaitFor([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); });
        }
    }
    // Freed only now, because each attempt hands the same block to the chooser again.
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}
