// The places the graphics library's error reports name. A report shows a source name and a line
// number ("ライブラリーエラー(GLIB_D.cpp:121)"); users read and quote them, so the names and the
// fixed lines below keep their values whatever becomes of this program's own files. A report
// without a fixed line gives the source name with the line of this program's source (__LINE__).
#pragma once
#include "sys/diag.h"

// ---- source names ----
inline constexpr char GLIB_SOURCE_B[] = "GLIB_B.cpp";          // item rows, view states
inline constexpr char GLIB_SOURCE_C[] = "GLIB_C.cpp";          // segments, text, text input
inline constexpr char GLIB_SOURCE_D[] = "GLIB_D.cpp";          // input loop, keys, end flags
inline constexpr char GLIB_SOURCE_Z[] = "GLIB_Z.cpp";          // device state
inline constexpr char GLIB_MODULE_Z[] = "GLIB_Z";              // API errors of the drawing replay
inline constexpr char GLIB_SOURCE_SLOTS[] = "WIN32_LB.cpp";    // device slots, the main window
inline constexpr char GLIB_MODULE_SLOTS[] = "WIN32_LB";        // API errors of opening a slot
inline constexpr char GLIB_SOURCE_PANES[] = "ap_windows.cpp";  // panes and window layouts
inline constexpr char GLIB_MODULE_PANES[] = "ap_windows";      // the dialog windows

// ---- input loop, keys and end flags ----
inline constexpr DIAG_SITE GLIB_ERR_KEY_TABLE_FULL{GLIB_SOURCE_D, 121};
inline constexpr DIAG_SITE GLIB_ERR_SET_FLAG_KIND{GLIB_SOURCE_D, 209};
inline constexpr DIAG_SITE GLIB_ERR_SET_FLAG_VIEW{GLIB_SOURCE_D, 213};
inline constexpr DIAG_SITE GLIB_ERR_CLEAR_FLAG_KIND{GLIB_SOURCE_D, 348};
inline constexpr DIAG_SITE GLIB_ERR_CLEAR_FLAG_VIEW{GLIB_SOURCE_D, 352};
inline constexpr DIAG_SITE GLIB_ERR_SAVED_FLAG_VIEW{GLIB_SOURCE_D, 422};  // saving or restoring end flags

// ---- item rows: a row outside 0..39, a row without items, an item outside the row ----
inline constexpr DIAG_SITE GLIB_ERR_ROW{GLIB_SOURCE_B, 497};
inline constexpr DIAG_SITE GLIB_ERR_ROW_EMPTY{GLIB_SOURCE_B, 501};
inline constexpr DIAG_SITE GLIB_ERR_HANDLER_ROW{GLIB_SOURCE_B, 587};
inline constexpr DIAG_SITE GLIB_ERR_HANDLER_ROW_EMPTY{GLIB_SOURCE_B, 591};
inline constexpr DIAG_SITE GLIB_ERR_HANDLER_ITEM{GLIB_SOURCE_B, 595};
inline constexpr DIAG_SITE GLIB_ERR_INVOKE_ROW{GLIB_SOURCE_B, 620};
inline constexpr DIAG_SITE GLIB_ERR_INVOKE_ROW_EMPTY{GLIB_SOURCE_B, 624};
inline constexpr DIAG_SITE GLIB_ERR_INVOKE_ITEM{GLIB_SOURCE_B, 628};
inline constexpr DIAG_SITE GLIB_ERR_ROW_STATES{GLIB_SOURCE_B, 662};
inline constexpr DIAG_SITE GLIB_ERR_PICK_ROW{GLIB_SOURCE_B, 765};
inline constexpr DIAG_SITE GLIB_ERR_PICK_ROW_EMPTY{GLIB_SOURCE_B, 770};
inline constexpr DIAG_SITE GLIB_ERR_PICK_ITEM{GLIB_SOURCE_B, 774};
inline constexpr DIAG_SITE GLIB_ERR_VALUE_ROW{GLIB_SOURCE_B, 801};
inline constexpr DIAG_SITE GLIB_ERR_VALUE_ROW_EMPTY{GLIB_SOURCE_B, 806};
inline constexpr DIAG_SITE GLIB_ERR_VALUE_ITEM{GLIB_SOURCE_B, 810};

// ---- single-line text input: a maximum length too large ----
inline constexpr DIAG_SITE GLIB_ERR_INPUT_LENGTH{GLIB_SOURCE_C, 76};
inline constexpr DIAG_SITE GLIB_ERR_PRESET_LENGTH{GLIB_SOURCE_C, 130};

// ---- device slots: a slot number outside the table; failing platform calls of opening one ----
inline constexpr DIAG_SITE GLIB_ERR_SELECT_SLOT{GLIB_SOURCE_SLOTS, 200};
inline constexpr DIAG_SITE GLIB_ERR_OPEN_WINDOW_SLOT{GLIB_SOURCE_SLOTS, 300};
inline constexpr DIAG_SITE GLIB_ERR_OPEN_DC_SLOT{GLIB_SOURCE_SLOTS, 400};
inline constexpr DIAG_SITE GLIB_ERR_CLOSE_SLOT{GLIB_SOURCE_SLOTS, 500};
inline constexpr DIAG_SITE GLIB_ERR_SLOT_WINDOW_DC{GLIB_MODULE_SLOTS, 383};
inline constexpr DIAG_SITE GLIB_ERR_SLOT_MEMORY_DC{GLIB_MODULE_SLOTS, 401};
inline constexpr DIAG_SITE GLIB_ERR_SLOT_BITMAP{GLIB_MODULE_SLOTS, 457};

// ---- panes: a failing window creation ----
inline constexpr DIAG_SITE GLIB_ERR_TOP_PANE{GLIB_SOURCE_PANES, 161};
inline constexpr DIAG_SITE GLIB_ERR_BOTTOM_PANE{GLIB_SOURCE_PANES, 213};
inline constexpr DIAG_SITE GLIB_ERR_TOOL_WINDOW{GLIB_SOURCE_PANES, 529};
inline constexpr DIAG_SITE GLIB_ERR_LIST_PANE{GLIB_SOURCE_PANES, 670};
