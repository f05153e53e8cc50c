// The places the shell's API errors name: the source name and the line number the user reads in
// the report ("WinAPIエラー(WIN32_LB.cpp:1145)"), fixed whatever becomes of this program's own
// files.
#pragma once
#include "glib/glib_error_sites.h"

// ---- the main window ----
inline constexpr DIAG_SITE APP_ERR_RESIZE_BITMAP{GLIB_SOURCE_SLOTS, 1376};    // the resized off-screen picture
inline constexpr DIAG_SITE APP_ERR_REGISTER_CLASS{GLIB_SOURCE_SLOTS, 1086};
inline constexpr DIAG_SITE APP_ERR_CREATE_MAIN{GLIB_SOURCE_SLOTS, 1145};
inline constexpr DIAG_SITE APP_ERR_MOVE_MAIN{GLIB_SOURCE_SLOTS, 1152};

// ---- the window layout ----
inline constexpr DIAG_SITE APP_ERR_DRAWING_PANE{GLIB_SOURCE_PANES, 446};
