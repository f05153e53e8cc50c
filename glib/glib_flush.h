#pragma once
// Ends an open polyline batch, hands pending drawing commands to the drawing thread and waits
// until they are replayed.
void GLIB_FlushDrawing();
