#include "glib/glib_hooks.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "survey3d/crs.h"
#include "sys/sys_hooks.h"

namespace {
int NoListInput(short*) { return 0; }
void NoContextMenu(HWND, short, int, int) {}

void NoProgressWindowToOpen() {}
void NoProgressWindowToClose() {}
HWND NoProgressWindow() { return NULL; }
int NotCancelled() { return 0; }

void NoTopWindows() {}
}  // namespace

constexpr GLIB_LIST_HOOKS GLIB_NullListHooks = {NoListInput, NoContextMenu};
GLIB_LIST_HOOKS GLIB_ListHooks = GLIB_NullListHooks;

constexpr GLIB_PRINT_PROGRESS_HOOKS GLIB_NullPrintProgressHooks = {NoProgressWindowToOpen, NoProgressWindowToClose,
                                                                   NoProgressWindow, NotCancelled};
GLIB_PRINT_PROGRESS_HOOKS GLIB_PrintProgressHooks = GLIB_NullPrintProgressHooks;

void (*GLIB_RaiseTopWindowsHook)() = NoTopWindows;

void GLIB_InstallHooks()
{
    // System layer: the screen under a message box is whole, and a fatal error's exit resets
    // the graphics.
    MSG_BoxHooks.flushDrawing = GLIB_FlushDrawing;
    DIAG_Hooks.exitResetGraphics = GLIB_ExitResetGraphics;
    // The library's own input loop: the kind line is blanked after the next input.
    GLIB_AfterInputHooks[0] = GLIB_ClearMessageHook;
    // Geodesy: an impossible zone is said on the message line with a warning beep.
    CRS_Hooks.showMessageBeep = [](const char* text, int kind) { GLIB_ShowMessageBeep(kind, "%s", text); };
}
