// The graphics-library and list-window calls that the data model makes: the message line, the
// zoom to the data, the redraw of all window groups and the waiting window.
#pragma once
#include <windows.h>

#include "glib/glib_group.h"
#include "glib/glib_msgline.h"

// The waiting window "[ %s ]\nﾃﾞｰﾀ処理中です.... しばらくお待ちください。" with the name of the
// step (a TEDIT message window, wait_window.cpp); null when none was made. Closing destroys it
// (a null window is left alone).
void* DATA_ShowWaitWindow(const char* step);
void DATA_CloseWaitWindow(void* window);
