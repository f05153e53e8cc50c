// Fitting of a list window to the drawing area (the least the list windows need until the
// graphics library's window-group layer provides it).
#pragma once

// Rows (at most min(rows, 2048)) of a list window of this style and width that fit the height of
// the main drawing window; x, y (pixels, y from the bottom to the window's top) place it by the
// placement code: 0 and below 256 the top left corner, else horizontal nibble 0 left, 1 centre,
// 2 right and vertical nibble 0 bottom, 1 centre, 2 top.
int GLIB_FitListWindow(int style, int columns, int rows, int placement, int* x, int* y);
// Outer pixel size of a list window of this style, width and rows.
void GLIB_ListWindowOuterSize(int style, int columns, int rows, int hiddenRows, int* width, int* height);
