#include "sys/sys_progress.h"

PROGRESS_WINDOW_CLASS* APP_ProgressWindow = nullptr;
SYS_PROGRESS_CALLS SYS_Progress = {};
