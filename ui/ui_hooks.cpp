#include "ui/ui_hooks.h"
#include "glib/glib_message_loop.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_input.h"
#include "glib/glib_hooks.h"
#include "sys/sys_hooks.h"
#include "ui/diag_trace.h"
#include "ui/dlg_base.h"
#include "ui/dlg_open_list.h"
#include "ui/print_progress.h"
#include "ui/progress.h"
#include "ui/tedit.h"

namespace {
HWND OpenWindowForBox(int index, bool* keepEnabled)
{
    const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(index);
    if (keepEnabled)
        *keepEnabled = e && e->keepEnabled;
    return e ? e->window : NULL;
}

void AppendTraceWhenOpen(const char* text)
{
    if (DIAG_TraceWindow)
        DIAG_AppendTraceText(text);
}

// A dialog run inside the graphics input loop: the loop waits until the dialog is destroyed.
void WaitForDialog(DLG_BASE_CLASS* dlg)
{
    GLIB_DRAW_STATE outer;
    GLIB_SaveDrawState(&outer);
    // Without a slot code of its own the wait ends on the Esc its destruction pushes.
    const int code = dlg->inputSlot != -1 ? dlg->inputSlot : 27;
    GLIB_RegisterKey(code);
    // A dialog destroyed while the wait was not listening (its codes thrown away with the
    // queue) ends the wait too, whatever ended the last pass.
    while (!dlg->destroyed) {
        GLIB_DRAW_STATE s;
        GLIB_SaveDrawState(&s);
        GLIB_RegisterKey(code);
        GLIB_WaitInput();
        GLIB_RestoreDrawState(&s, 0);
        GLIB_FreeDrawState(&s);
    }
    GLIB_RestoreDrawState(&outer, 0);
    GLIB_FreeDrawState(&outer);
}

void FlushAfterModal()
{
    short inside = APP_InsideDialog;
    APP_InsideDialog = 1;
    APP_FlushInput();
    APP_InsideDialog = inside;
    GLIB_ClearInputQueue();
    GLIB_Mouse.left = GLIB_Mouse.right = 0;
    GLIB_Mouse.modifierChanged = 0;
}
}  // namespace

void UI_InstallHooks()
{
    // System layer: the open dialogs are disabled under a message box; progress reports and
    // trace lines reach the kit's windows.
    MSG_BoxHooks.openCount = DLG_GetOpenCount;
    MSG_BoxHooks.openWindow = OpenWindowForBox;
    MSG_BoxHooks.disableAll = DLG_DisableAll;
    APP_ProgressWindow = DLG_DefaultProgressWindow();
    SYS_ProgressHooks.setMessage = APP_SetProgressMessage;
    SYS_ProgressHooks.restart = APP_RestartProgress;
    SYS_ProgressHooks.step = APP_StepProgress;
    SYS_ProgressHooks.position = APP_GetProgressPosition;
    SYS_ProgressHooks.isOpen = APP_IsProgressOpen;
    SYS_ProgressHooks.pumpTick = APP_GetProgressPumpTick;
    SYS_ProgressHooks.pump = APP_PumpProgress;
    DIAG_Hooks.traceSink = AppendTraceWhenOpen;
    // Graphics library: the list windows join the input loop, and a print job shows its
    // progress window.
    GLIB_ListHooks.runListInput = TEDIT_RunListInput;
    GLIB_PrintProgressHooks.open = DLG_OpenPrintProgress;
    GLIB_PrintProgressHooks.close = DLG_ClosePrintProgress;
    GLIB_PrintProgressHooks.window = DLG_PrintProgressWindow;
    GLIB_PrintProgressHooks.cancelled = DLG_PrintCancelled;
    // The kit's dialogs wait inside the graphics input loop, their input codes reach it, and a
    // modal run flushes the input after it.
    DLG_GraphicsHooks.waitForDialog = WaitForDialog;
    DLG_GraphicsHooks.pushInputCode = GLIB_PushKeptInputCode;
    DLG_GraphicsHooks.flushInputAfterModal = FlushAfterModal;
}
