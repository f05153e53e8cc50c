// The places the TEDIT windows' library errors name: the source name and the line number the
// user reads in the report ("ライブラリーエラー(TEDIT.cpp:6305)"), fixed whatever becomes of this
// program's own files. Most are a null window handed to the function named.
#pragma once
#include "glib/glib_error_sites.h"

inline constexpr char TEDIT_SOURCE[] = "TEDIT.cpp";

inline constexpr DIAG_SITE TEDIT_ERR_LAYOUT_WINDOW{TEDIT_SOURCE, 1009};     // setting a row layout
inline constexpr DIAG_SITE TEDIT_ERR_LAYOUT_NUMBER{TEDIT_SOURCE, 1010};     // its number or record
inline constexpr DIAG_SITE TEDIT_ERR_ATTR_WINDOW{TEDIT_SOURCE, 1057};       // setting a cell attribute
inline constexpr DIAG_SITE TEDIT_ERR_ATTR_NUMBER{TEDIT_SOURCE, 1058};       // its number or record
inline constexpr DIAG_SITE TEDIT_ERR_APPEND_ROW{TEDIT_SOURCE, 1267};        // appending rows
inline constexpr DIAG_SITE TEDIT_ERR_PLACE_WINDOW{TEDIT_SOURCE, 1387};      // placing or moving
inline constexpr DIAG_SITE TEDIT_ERR_CURSOR_CELL{TEDIT_SOURCE, 2177};
inline constexpr DIAG_SITE TEDIT_ERR_INPUT_LOOP{TEDIT_SOURCE, 2330};
inline constexpr DIAG_SITE TEDIT_ERR_DRAW_ROW{TEDIT_SOURCE, 3580};
inline constexpr DIAG_SITE TEDIT_ERR_DRAW_CELL{TEDIT_SOURCE, 3606};
inline constexpr DIAG_SITE TEDIT_ERR_SET_CELL{TEDIT_SOURCE, 4490};
inline constexpr DIAG_SITE TEDIT_ERR_SET_CELL_ROW_SET{TEDIT_SOURCE, 4498};  // no row set, or a negative row
inline constexpr DIAG_SITE TEDIT_ERR_SET_CELL_ROW{TEDIT_SOURCE, 4505};      // a row past the last
inline constexpr DIAG_SITE TEDIT_ERR_BODY_ROW_COUNT{TEDIT_SOURCE, 6305};    // counting, printing or writing the rows
inline constexpr DIAG_SITE TEDIT_ERR_ATTR_COLOURS{TEDIT_SOURCE, 7429};
inline constexpr DIAG_SITE TEDIT_ERR_MENU_LEVEL{TEDIT_SOURCE, 7470};        // a menu level outside the slots
inline constexpr DIAG_SITE TEDIT_ERR_ROW_CALLBACK{TEDIT_SOURCE, 7541};
inline constexpr DIAG_SITE TEDIT_ERR_MENU_WINDOW{TEDIT_SOURCE, 7560};       // the top menu's window is gone
inline constexpr DIAG_SITE TEDIT_ERR_CELL_ENABLED{TEDIT_SOURCE, 9348};
