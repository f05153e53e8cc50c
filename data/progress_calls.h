// The progress window calls that the readers make (declarations only).
#pragma once
#include <windows.h>

class PROGRESS_WINDOW_CLASS;
// The program's one progress window object, made at start-up.
extern PROGRESS_WINDOW_CLASS* APP_ProgressWindow;

void APP_OpenProgress(PROGRESS_WINDOW_CLASS* window, HWND owner, const char* title, long long minimum,
                      long long maximum, int messageLines, int cancelButton, double widthFactor);
// False when the window is not open (never opened, closed, or aborted by the user).
bool APP_StepProgress(PROGRESS_WINDOW_CLASS* window, long long position);
void APP_CloseProgress(PROGRESS_WINDOW_CLASS* window);
