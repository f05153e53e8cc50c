// The program's one progress window: a small modeless window with message lines, a percentage
// with the remaining time, a smooth bar (or a "処 理 中" banner without a range) and optionally a
// cancel button. Long operations report through it and learn whether the user has aborted;
// every update that changes the text, and at least every 100 ms, drains the message queue.
#pragma once
#include <windows.h>
#include "ui/dlg_base.h"
#include "sys/sys_hooks.h"

class PROGRESS_WINDOW_CLASS : public DLG_BASE_CLASS {
public:
    PROGRESS_WINDOW_CLASS();
    ~PROGRESS_WINDOW_CLASS() override;
    int OnInitControls() override;
    // Cancel (the button or Esc) asks whether to abort.
    void OnCancel() override;

    bool open;                // between APP_OpenProgress and APP_CloseProgress
    long long minimum;
    long long maximum;
    long long lastPosition;   // position of the last APP_StepProgress
    long long textStep, lastTextStep;
    long long barStep, lastBarStep;
    long long divisor;        // 1, or 1000000 for ranges beyond 32 bits
    int cancelButton;
    DWORD olderTick, newerTick;
    DWORD lastPumpTick;       // tick of the last message pump
    long long olderPosition, newerPosition;
    double remaining;         // seconds, 0 = no estimate yet
    double lastPercent;
    int width;                // dialog units
    int lineCount;
    char lines[4][128];       // message lines
    char percentText[64];     // text of the percentage line as last set
};

// Process-wide switch: the progress window pumps messages only while it is on (default on).
extern bool APP_ProgressPumping;

void APP_OpenProgress(PROGRESS_WINDOW_CLASS* window, HWND owner, const char* title,
                      long long minimum, long long maximum, int lines, int cancelButton,
                      double widthFactor);
// false when the window is not open (never opened, closed, or aborted by the user).
bool APP_StepProgress(PROGRESS_WINDOW_CLASS* window, long long position);
void APP_RestartProgress(PROGRESS_WINDOW_CLASS* window, long long minimum, long long maximum);
void APP_SetProgressRange(PROGRESS_WINDOW_CLASS* window, long long minimum, long long maximum);
void APP_ShowProgressMode(PROGRESS_WINDOW_CLASS* window);
int APP_CreateProgressControls(PROGRESS_WINDOW_CLASS* window);
// Lets the interface breathe and records the tick as the last pump.
void APP_PumpProgress(PROGRESS_WINDOW_CLASS* window, DWORD tick);
void APP_CloseProgress(PROGRESS_WINDOW_CLASS* window);
// The cancel operation: asks "処理を中止しますか？"; Yes closes the window.
void APP_ConfirmAbort(PROGRESS_WINDOW_CLASS* window);
bool APP_IsProgressOpen(const PROGRESS_WINDOW_CLASS* window);
long long APP_GetProgressPosition(const PROGRESS_WINDOW_CLASS* window);
DWORD APP_GetProgressPumpTick(const PROGRESS_WINDOW_CLASS* window);
// The program's one progress window, the object the layers below report to (UI_InstallHooks).
PROGRESS_WINDOW_CLASS* DLG_DefaultProgressWindow();
// Text of message line `line` (out-of-range lines are ignored).
void APP_SetProgressMessage(PROGRESS_WINDOW_CLASS* window, int line, const char* text);
// Formats the percentage line: "%.1f%%", with the estimate "(残り %d秒)" or "(残り %d分%d秒)".
void APP_FormatProgressText(char* out, size_t size, double percent, double remaining);

// While message pumping is on: drains the message queue with the busy flag set and takes the
// graphics cursor off the screen. Long work and the trace window call it to keep the interface alive.
void APP_LetInterfaceBreathe();
