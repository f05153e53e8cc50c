// The graphics library's side of the dialog kit: dialogs run inside the graphics input loop,
// the input codes their destruction pushes, and the input flush after a modal run.
#include "glib/glib_message_loop.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_textinput.h"
#include "ui/dlg_base.h"
#include "ui/dlg_hooks.h"

namespace {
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

void GLIB_StartInput()
{
    GLIB_InitInput();
    GLIB_InitTextInput();
    GLIB_InitMessages();
    // The kind line is blanked after the next input.
    GLIB_AfterInputHooks[0] = GLIB_ClearMessageHook;
    DLG_GraphicsHooks.waitForDialog = WaitForDialog;
    DLG_GraphicsHooks.pushInputCode = GLIB_PushKeptInputCode;
    DLG_GraphicsHooks.flushInputAfterModal = FlushAfterModal;
}
