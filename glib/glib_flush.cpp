// Drawing-queue flush used before message boxes and device changes. Drawing is not deferred
// yet, so there is nothing to hand over.
#include "glib/glib_flush.h"

void GLIB_FlushDrawing() {}
