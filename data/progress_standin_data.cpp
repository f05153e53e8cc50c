// Stand-in for the progress window until the shell's progress window is linked in: records
// nothing, shows nothing and never reports an abort.
#include "data/progress_calls.h"

PROGRESS_WINDOW_CLASS* APP_ProgressWindow = nullptr;

void APP_OpenProgress(PROGRESS_WINDOW_CLASS*, HWND, const char*, long long, long long, int, int, double) {}
bool APP_StepProgress(PROGRESS_WINDOW_CLASS*, long long) { return true; }
void APP_CloseProgress(PROGRESS_WINDOW_CLASS*) {}
