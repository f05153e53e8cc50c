// The progress window (see progress.h).
#include "ui/progress.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "sys/msg_box.h"
#include "glib/glib_cursor.h"
#include "seams/seams.h"
#include "ui/dlg_items.h"
#include <cstdio>
#include <cstring>

namespace {
PROGRESS_WINDOW_CLASS g_defaultProgress;

const UINT kPercentId = 1900, kBarId = 2000, kBannerId = 2001;
const char kBanner[] = "  処 理 中  ";

DWORD Now() { return SEAM_GetTickCount(); }

HWND Control(PROGRESS_WINDOW_CLASS* w, UINT id) { return w->window ? GetDlgItem(w->window, id) : NULL; }

void SetBar(PROGRESS_WINDOW_CLASS* w, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND bar = Control(w, kBarId);
    if (bar)
        SendMessageA(bar, msg, wp, lp);
}

void SetBarRange(PROGRESS_WINDOW_CLASS* w, long long low, long long high)
{
    SetBar(w, PBM_SETRANGE32, (WPARAM)(int)(low / w->divisor), (LPARAM)(int)(high / w->divisor));
}

void SetPercentText(PROGRESS_WINDOW_CLASS* w, const char* text)
{
    strncpy(w->percentText, text, sizeof w->percentText - 1);
    w->percentText[sizeof w->percentText - 1] = 0;
    if (HWND c = Control(w, kPercentId))
        SetWindowTextA(c, text);
}

// Switches the visual theme off (uxtheme is loaded only when present).
void ThemeOff(HWND control)
{
    typedef HRESULT(WINAPI * SetThemeFn)(HWND, LPCWSTR, LPCWSTR);
    static SetThemeFn set = [] {
        HMODULE m = LoadLibraryA("uxtheme.dll");
        return m ? (SetThemeFn)(void*)GetProcAddress(m, "SetWindowTheme") : (SetThemeFn) nullptr;
    }();
    if (set)
        set(control, L"", L"");
}

bool HasRange(const PROGRESS_WINDOW_CLASS* w) { return w->minimum != 0 || w->maximum != 0; }
}  // namespace

PROGRESS_WINDOW_CLASS* DLG_DefaultProgressWindow() { return &g_defaultProgress; }
bool APP_ProgressPumping = true;

PROGRESS_WINDOW_CLASS::PROGRESS_WINDOW_CLASS()
    : open(false), minimum(0), maximum(0), lastPosition(0), textStep(1), lastTextStep(0), barStep(1),
      lastBarStep(0), divisor(1), cancelButton(0), olderTick(0), newerTick(0), lastPumpTick(0),
      olderPosition(0), newerPosition(0), remaining(0), lastPercent(0), width(160), lineCount(1)
{
    memset(lines, 0, sizeof lines);
    percentText[0] = 0;
}

PROGRESS_WINDOW_CLASS::~PROGRESS_WINDOW_CLASS()
{
    APP_CloseProgress(this);
}

int PROGRESS_WINDOW_CLASS::OnInitControls() { return APP_CreateProgressControls(this); }

void PROGRESS_WINDOW_CLASS::OnCancel() { APP_ConfirmAbort(this); }

void APP_SetProgressRange(PROGRESS_WINDOW_CLASS* w, long long minimum, long long maximum)
{
    w->minimum = minimum;
    w->maximum = maximum;
    long long range = maximum - minimum;
    w->divisor = (maximum > 0x7FFFFFFFLL || (unsigned long long)range > 0x7FFFFFFFULL) ? 1000000 : 1;
    w->lastPosition = w->olderPosition = w->newerPosition = minimum;
    w->lastTextStep = w->lastBarStep = 0;
    w->remaining = 0;
    w->lastPercent = 0;
    w->textStep = range / 1000;
    if (w->textStep < 1)
        w->textStep = 1;
    w->barStep = range / 100;
    if (w->barStep < 1)
        w->barStep = 1;
}

void APP_ShowProgressMode(PROGRESS_WINDOW_CLASS* w)
{
    HWND bar = Control(w, kBarId), banner = Control(w, kBannerId);
    if (HasRange(w)) {
        if (banner)
            ShowWindow(banner, SW_HIDE);
        if (bar)
            ShowWindow(bar, SW_SHOW);
    } else {
        if (bar)
            ShowWindow(bar, SW_HIDE);
        if (banner) {
            ShowWindow(banner, SW_SHOW);
            SetWindowTextA(banner, kBanner);
        }
    }
}

int APP_CreateProgressControls(PROGRESS_WINDOW_CLASS* w)
{
    const int width = w->width, n = w->lineCount;
    for (int i = 0; i < n; ++i) {
        HWND c = DLG_CreateControls(w, 1000 + i, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, 0x5000010C, 8, 8 + 12 * i,
                                    width, 12);
        if (c && i < 4)
            SetWindowTextA(c, w->lines[i]);
    }
    const int a = 8 + 12 * n;
    DLG_CreateControls(w, kPercentId, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, 0x50000102, 8, a, width, 12);
    DWORD barStyle = 0x50000001;
    OSVERSIONINFOA version = {sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&version) && version.dwMajorVersion >= 6)
        barStyle = 0x50800001;
#pragma GCC diagnostic pop
    HWND bar = DLG_CreateControls(w, kBarId, DLG_TYPE_TEXT, DLG_CLASS_PROGRESS, 0, barStyle, 8, a + 12, width, 14);
    if (bar)
        ThemeOff(bar);
    DLG_CreateControls(w, kBannerId, DLG_TYPE_TEXT, DLG_CLASS_STATIC, WS_EX_STATICEDGE, 0x50000301, 8, a + 12,
                       width, 12);
    DLG_SetItemColors(w, kBannerId, RGB(0, 0, 0), 0);
    SetPercentText(w, HasRange(w) ? "0%" : "");
    APP_ShowProgressMode(w);
    const bool flat = w->maximum == w->minimum;
    SetBarRange(w, w->minimum, flat ? w->maximum + 1 : w->maximum);
    SetBar(w, PBM_SETSTEP, (WPARAM)(w->barStep / w->divisor), 0);
    if (flat)
        SetBar(w, PBM_SETPOS, (WPARAM)((w->maximum + 1) / w->divisor), 0);
    if (w->cancelButton) {
        HWND b = DLG_CreateControls(w, IDCANCEL, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                    (width - 50) / 2 + 8, a + 34, 50, 14);
        if (b)
            SetWindowTextA(b, "中  止");
    }
    return 0;
}

void APP_OpenProgress(PROGRESS_WINDOW_CLASS* w, HWND owner, const char* title, long long minimum,
                      long long maximum, int lines, int cancelButton, double widthFactor)
{
    if (!w)
        return;
    if (w->open)
        APP_CloseProgress(w);
    APP_SetProgressRange(w, minimum, maximum);
    w->cancelButton = cancelButton;
    w->lineCount = lines < 0 ? 0 : lines;
    w->width = widthFactor > 0 ? (int)(160 * widthFactor) : 160;
    memset(w->lines, 0, sizeof w->lines);
    w->percentText[0] = 0;
    DLG_ResetItems(w);
    DLG_STYLE_BLOCK block = {0x90C008C0, 0, 0, 0, 0, (short)(w->width + 16),
                             (short)(12 * w->lineCount + (cancelButton ? 64 : 42))};
    DLG_BuildTemplate(w, &block, title ? title : "", nullptr, 9);
    w->owner = owner ? owner : APP_BoxOwner();
    DLG_CreateModeless(w);
    w->olderTick = w->newerTick = Now();
    APP_PumpProgress(w, w->newerTick);
    w->open = true;
}

void APP_RestartProgress(PROGRESS_WINDOW_CLASS* w, long long minimum, long long maximum)
{
    if (!w)
        return;
    APP_SetProgressRange(w, minimum, maximum);
    if (!w->open)
        return;
    APP_ShowProgressMode(w);
    SetBarRange(w, minimum, maximum);
    SetBar(w, PBM_SETSTEP, (WPARAM)(w->barStep / w->divisor), 0);
    SetBar(w, PBM_SETPOS, (WPARAM)(w->lastPosition / w->divisor), 0);
    SetPercentText(w, HasRange(w) ? "0%" : "");
    w->olderTick = w->newerTick = Now();
    APP_PumpProgress(w, w->newerTick);
}

void APP_FormatProgressText(char* out, size_t size, double p, double remaining)
{
    if (remaining == 0) {
        snprintf(out, size, "%.1f%%", p);
        return;
    }
    int r = (int)(remaining + 0.5);
    if (r <= 59)
        snprintf(out, size, "%.1f%% (残り %d秒)", p, r);
    else
        snprintf(out, size, "%.1f%% (残り %d分%d秒)", p, r / 60, r % 60);
}

bool APP_StepProgress(PROGRESS_WINDOW_CLASS* w, long long position)
{
    if (!w || !w->open)
        return false;
    DWORD now = Now();
    if (!HasRange(w)) {
        if (now - w->lastPumpTick > 99)
            APP_PumpProgress(w, now);
        w->olderTick = w->newerTick;
        w->newerTick = now;
    } else if (position / w->textStep != w->lastTextStep || position == w->maximum) {
        w->lastTextStep = position / w->textStep;
        if (position / w->barStep != w->lastBarStep || position == w->maximum) {
            w->lastBarStep = position / w->barStep;
            SetBar(w, PBM_SETPOS, (WPARAM)(position / w->divisor), 0);
        }
        const double range = (double)(w->maximum - w->minimum);
        const double p = (double)(position - w->minimum) * 100.0 / range;
        const double s = (double)(DWORD)(now - w->newerTick) / 1000.0;
        double estimate = w->remaining;
        if (s > 30 || p > 5) {
            const double q = (double)(position - w->olderPosition) * 100.0 / range;
            const DWORD olderBefore = w->olderTick;
            if ((s > 30 && q > 4) || position == w->maximum) {
                w->olderTick = w->newerTick;
                w->newerTick = now;
                w->olderPosition = w->newerPosition;
                w->newerPosition = position;
            }
            if (q > 0 && p <= 100)
                estimate = (double)(DWORD)(now - olderBefore) / 1000.0 / q * (100.0 - p);
        }
        char text[64];
        APP_FormatProgressText(text, sizeof text, p, estimate);
        SetPercentText(w, text);
        APP_PumpProgress(w, now);
        w->remaining = estimate;
        w->lastPercent = p;
    } else if (now - w->lastPumpTick > 99) {
        APP_PumpProgress(w, now);
    }
    // The user may have aborted inside the pump; the position is still recorded.
    w->lastPosition = position;
    return true;
}

void APP_PumpProgress(PROGRESS_WINDOW_CLASS* w, DWORD tick)
{
    if (!w)
        return;
    APP_LetInterfaceBreathe();
    w->lastPumpTick = tick;
}

void APP_LetInterfaceBreathe()
{
    if (!APP_ProgressPumping)
        return;
    short busy = APP_Busy;
    APP_Busy = 1;
    APP_PumpMessages();
    APP_Busy = busy;
    if (!GLIB_Cursor.hidden && !GLIB_Cursor.suspended)
        GLIB_EraseCursor();
}

void APP_CloseProgress(PROGRESS_WINDOW_CLASS* w)
{
    if (!w || !w->open)
        return;
    w->open = false;
    if (!w->modeless && w->window) {
        EndDialog(w->window, 0);
        return;
    }
    w->result = 0;
    HWND window = w->window;
    if (window && IsWindow(window))
        DestroyWindow(window);
    w->window = NULL;
    DLG_Unregister(w);
}

void APP_ConfirmAbort(PROGRESS_WINDOW_CLASS* w)
{
    int answer = MSG_Box(w->window, "処理を中止しますか？", "確認",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
    if (answer == IDYES)
        APP_CloseProgress(w);
}

bool APP_IsProgressOpen(const PROGRESS_WINDOW_CLASS* w) { return w && w->open; }

long long APP_GetProgressPosition(const PROGRESS_WINDOW_CLASS* w) { return w ? w->lastPosition : 0; }

DWORD APP_GetProgressPumpTick(const PROGRESS_WINDOW_CLASS* w) { return w ? w->lastPumpTick : 0; }

void APP_SetProgressMessage(PROGRESS_WINDOW_CLASS* w, int line, const char* text)
{
    if (!w || line < 0 || line >= 4)
        return;
    strncpy(w->lines[line], text ? text : "", sizeof w->lines[line] - 1);
    w->lines[line][sizeof w->lines[line] - 1] = 0;
    if (HWND c = Control(w, 1000 + line))
        SetWindowTextA(c, w->lines[line]);
}
