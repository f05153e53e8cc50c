// Output of a TEDIT list window: printed page by page with a title line, or written to a text
// file the user chooses. Both write the title, then each non-empty row set (header, body,
// footer) as a line of minus signs followed by its rows in display order.
#pragma once
#include <windows.h>
#include <vector>
#include "mfc/afx.h"

struct TEDIT_WINDOW;

// Marks of cells in printed rows.
enum { LIST_CELL_TOGGLE_BOX = 0x10, LIST_CELL_TOGGLE_CIRCLE = 0x20, LIST_CELL_CHOICE = 0x40 };
struct LIST_OUTPUT_CELL {
    int kind;   // one of the marks above, other kinds are written as they are
    int start;  // first column of the cell in the row text
    int width;  // characters
};
struct LIST_OUTPUT_ROW {
    CString text;
    std::vector<LIST_OUTPUT_CELL> cells;
};
// What the output reads of a window.
struct LIST_OUTPUT_SOURCE {
    CString caption;
    int rowWidth = 0;
    std::vector<LIST_OUTPUT_ROW> sets[3];  // 0 header, 1 body, 2 footer
};
// Rows wider than this are cut for output.
const int LIST_MAX_ROW_WIDTH = 256;

// Lines the confirmation counts: rows + 1 for each non-empty set.
int LIST_CountLines(const LIST_OUTPUT_SOURCE& source);
// A list line: separator rows (starting with LF or CR) become minus signs of the row width,
// others lose their trailing blanks; marks puts the printed cell marks into the row.
CString LIST_LineText(const LIST_OUTPUT_SOURCE& source, const LIST_OUTPUT_ROW& row, bool marks);
// The title lines: printed (the page number appended) and written to the file.
CString LIST_PrintTitle(const LIST_OUTPUT_SOURCE& source, const SYSTEMTIME& time, int page);
CString LIST_FileTitle(const LIST_OUTPUT_SOURCE& source, const SYSTEMTIME& time);
// Asks, opens the job "LIST" and prints; nothing when refused or the job cannot start.
void LIST_PrintSource(const LIST_OUTPUT_SOURCE& source);
// Writes the text file; 0 written, 1 when it could not be created (reported).
int LIST_WriteSource(const LIST_OUTPUT_SOURCE& source, const char* fileName);
// Asks for the file name ("list.txt" at first) and writes it.
void LIST_SaveSource(const LIST_OUTPUT_SOURCE& source);

// The operations of a list window's context menu.
void TEDIT_PrintList(TEDIT_WINDOW* window);
void TEDIT_SaveListText(TEDIT_WINDOW* window);
// Reads a window into an output source: its pane caption (at most 256 characters), row width
// and the rows of its three sets in display order; the window's current set is kept.
void LIST_ReadWindow(TEDIT_WINDOW* window, LIST_OUTPUT_SOURCE* source);
