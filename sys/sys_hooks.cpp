#include "sys/sys_hooks.h"
#include "sys/s_file.h"

namespace {
void NoFlush() {}
int NoDialogCount() { return 0; }
HWND NoDialogWindow(int, bool*) { return NULL; }
void NoDialogsToDisable(int*) {}

void NoMessage(PROGRESS_WINDOW_CLASS*, int, const char*) {}
void NoRestart(PROGRESS_WINDOW_CLASS*, long long, long long) {}
bool NoStep(PROGRESS_WINDOW_CLASS*, long long) { return false; }
long long NoPosition(const PROGRESS_WINDOW_CLASS*) { return 0; }
bool NotOpen(const PROGRESS_WINDOW_CLASS*) { return false; }
DWORD NoPumpTick(const PROGRESS_WINDOW_CLASS*) { return 0; }
void NoPump(PROGRESS_WINDOW_CLASS*, DWORD) {}

void NoTrace(const char*) {}
void NoExitStep() {}
}  // namespace

constexpr MSG_BOX_HOOKS MSG_NullBoxHooks = {NoFlush, NoDialogCount, NoDialogWindow, NoDialogsToDisable};
MSG_BOX_HOOKS MSG_BoxHooks = MSG_NullBoxHooks;

PROGRESS_WINDOW_CLASS* APP_ProgressWindow = nullptr;
constexpr SYS_PROGRESS_HOOKS SYS_NullProgressHooks = {NoMessage, NoRestart, NoStep,    NoPosition,
                                                      NotOpen,   NoPumpTick, NoPump};
SYS_PROGRESS_HOOKS SYS_ProgressHooks = SYS_NullProgressHooks;

constexpr DIAG_HOOKS DIAG_NullHooks = {NoTrace, NoExitStep, NoExitStep};
DIAG_HOOKS DIAG_Hooks = DIAG_NullHooks;

void SYS_InstallHooks()
{
    // A fatal error closes the files still open, without rewriting their headers.
    DIAG_Hooks.exitCloseFiles = FILE_ExitCloseFiles;
}
