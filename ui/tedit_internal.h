// Helpers shared by the files of the TEDIT layer.
#pragma once
#include "ui/tedit.h"
#include "glib/glib_drawstate.h"

// Runs a caller's callback under the drawing state the caller had: the present state is saved,
// the state pushed last by the layer re-applied, and the present state restored afterwards.
template <class F>
void TEDIT_UnderCallerState(F f)
{
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    TEDIT_ApplyLastDrawState();
    f();
    GLIB_RestoreDrawState(&s, 0);
    GLIB_FreeDrawState(&s);
}

// True when a row of the set holds a cell the cursor can stop on.
bool TEDIT_SetHasStop(TEDIT_WINDOW* w, TEDIT_ROW_SET* s);
// When the current set has no cursor stop, the last of footer, header and body that has one
// becomes current.
void TEDIT_ChooseSetWithStop(TEDIT_WINDOW* w);
