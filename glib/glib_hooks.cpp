#include "glib/glib_hooks.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "sys/diag.h"
#include "sys/msg_box.h"

void GLIB_InstallHooks()
{
    // System layer: the screen under a message box is whole, and a fatal error's exit resets
    // the graphics.
    MSG_BoxHooks.flushDrawing = GLIB_FlushDrawing;
    DIAG_ExitResetGraphics = GLIB_ExitResetGraphics;
    // The library's own input loop: the kind line is blanked after the next input.
    GLIB_AfterInputHooks[0] = GLIB_ClearMessageHook;
}
