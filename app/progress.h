// The program's one progress window: the calls through which long operations report their
// progress and learn whether the user has aborted.
#pragma once
#include <windows.h>

class PROGRESS_WINDOW_CLASS {
public:
    PROGRESS_WINDOW_CLASS();
    bool open;                // between APP_OpenProgress and APP_CloseProgress
    long long minimum;
    long long maximum;
    long long lastPosition;   // position of the last APP_StepProgress
    DWORD lastPumpTick;       // tick of the last message pump
    char lines[4][128];       // message lines
};

// The object made at start-up and kept for the whole run.
extern PROGRESS_WINDOW_CLASS* APP_ProgressWindow;

void APP_OpenProgress(PROGRESS_WINDOW_CLASS* window, HWND owner, const char* title,
                      long long minimum, long long maximum, int lines, int cancelButton,
                      double widthFactor);
// false when the window is not open (never opened, closed, or aborted by the user).
bool APP_StepProgress(PROGRESS_WINDOW_CLASS* window, long long position);
void APP_RestartProgress(PROGRESS_WINDOW_CLASS* window, long long minimum, long long maximum);
// Lets the interface breathe and records the tick as the last pump.
void APP_PumpProgress(PROGRESS_WINDOW_CLASS* window, DWORD tick);
void APP_CloseProgress(PROGRESS_WINDOW_CLASS* window);
bool APP_IsProgressOpen(const PROGRESS_WINDOW_CLASS* window);
long long APP_GetProgressPosition(const PROGRESS_WINDOW_CLASS* window);
DWORD APP_GetProgressPumpTick(const PROGRESS_WINDOW_CLASS* window);
// Text of message line `line` (out-of-range lines are ignored).
void APP_SetProgressMessage(PROGRESS_WINDOW_CLASS* window, int line, const char* text);
