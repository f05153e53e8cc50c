// TEDIT cells and the cell cursor: cursor stops, seeking, stepping and moving by rows, and the
// reading and writing of cell texts (toggles and choices keep their state in the text).
#include "ui/tedit_internal.h"
#include "ui/tedit.h"
#include "ui/tedit_error_sites.h"
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_textinput.h"
#include <algorithm>
#include <cstring>

namespace {
// The one cell cursor on the screen: an inverted frame just outside the cursor cell.
TEDIT_WINDOW* g_cursorWindow = nullptr;
// The frame is erased with these stored numbers, not with a freshly computed cell rectangle,
// because the cell may have scrolled or moved since the frame was drawn. They mean something only
// while g_cursorWindow is set.
int g_cursorRect[4];

// The same call both draws and removes the frame: inverting the same pixels twice restores them.
// Each draw must therefore be paired with exactly one erase using the same rectangle. The draw
// mode is put back, and so is the view if one was selected before.
void InvertFrame(TEDIT_WINDOW* w, const int r[4])
{
    short previous = GLIB_SelectView(w->view);
    BYTE mode = GLIB_SetDrawMode(12);
    int c = (int)(0x40000000 | 0xFFFFFF);
    GLIB_DrawRectanglePixels(r[0], r[1], r[2], r[3], 0, c, -1);
    GLIB_SetDrawMode(mode);
    GLIB_PresentBackBuffer(w->view);
    if (previous >= 0)
        GLIB_SelectView(previous);
}

int CellCountOfRow(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row) { return TEDIT_LayoutCellCount(TEDIT_RowLayout(w, s, row)); }

// Scans one row from cell `from` in direction dir; gives the first stop or -1.
int ScanRow(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int from, int dir)
{
    // The cell `from` is itself tested. The double bound in the loop serves both directions: with
    // 5 cells, going left from 2 tests 2, 1, 0, and going right tests 2, 3, 4.
    int n = CellCountOfRow(w, s, row);
    for (int c = from; c >= 0 && c < n; c += dir)
        if (TEDIT_IsCursorStop(w, s, row, c))
            return c;
    return -1;
}

// Needs width + 1 bytes in out. Only a text shorter than the field is padded here; for width 10
// and length 5, right alignment puts 5 blanks in front and centring puts 2, so the odd blank ends
// up behind the text. Left-aligned and overlong texts go through TEDIT_FormatField.
void Align(char* out, const char* text, int width, int alignment)
{
    int len = (int)strlen(text);
    if (len >= width || (alignment != 1 && alignment != 2)) {
        TEDIT_FormatField(out, text, width);
        return;
    }
    int pad = alignment == 1 ? width - len : (width - len) / 2;
    memset(out, ' ', width);
    memcpy(out + pad, text, len);
    out[width] = 0;
}

// Writes n bytes into the row text at a column, cut at the row width.
void WriteAt(TEDIT_WINDOW* w, char* rowText, int column, const char* bytes, int n)
{
    if (column < 0 || column >= w->rowWidth)
        return;
    // The cell state bytes follow the row text directly, so a write past the row width would
    // change the disabled bits. With a row width of 80, 10 bytes at column 75 are cut to 5.
    int room = std::min(n, w->rowWidth - column);
    char* tmp = (char*)MEM_Alloc(room + 1);
    memcpy(tmp, bytes, room);
    tmp[room] = 0;
    // Cut so that no double-byte character is split at the end.
    if (room < n) {
        char* fixed = (char*)MEM_Alloc(room + 1);
        TEDIT_FormatField(fixed, tmp, room);
        memcpy(tmp, fixed, room);
        GlobalFree(fixed);
    }
    memcpy(rowText + column, tmp, room);
    GlobalFree(tmp);
}
}  // namespace

bool TEDIT_CellDisabled(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int cell)
{
    char* t = TEDIT_RowText(w, s, row);
    if (!t || cell < 0 || cell >= TEDIT_MAX_CELLS)
        return false;
    // Two state bytes per cell start right after the row text, and bit 0 of the first one means
    // disabled. For a row width of 60, cell 3 is looked up at byte 66; 40 cells fill the 80 state
    // bytes exactly.
    return (t[w->rowWidth + 2 * cell] & 1) != 0;
}

bool TEDIT_IsCursorStop(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int cell)
{
    if (row < 0 || row >= s->count || cell < 0 || cell >= TEDIT_MAX_CELLS)
        return false;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (!l || cell >= TEDIT_LayoutCellCount(l))
        return false;
    int attr = l->cells[cell];
    if (attr == -1)
        return false;
    if (TEDIT_CellDisabled(w, s, row, cell))
        return false;
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, attr);
    // Flags above the low byte, such as TEDIT_CELL_LEFT_VALUE, do not make a cell a stop on their
    // own.
    return a && (a->flags & 0xFF) != 0;
}

// Looks for a stop from the cursor cell towards the target row, both included. Gives 0 when the
// cursor already stands on a stop, 1 when it was moved and -1 when none was found, with the cursor
// unchanged. From row 5 with target 2, it scans row 5 leftwards from the cursor cell, then rows 4,
// 3 and 2 from their last cells.
short TEDIT_SeekStop(TEDIT_WINDOW* w, int target)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || s->count <= 0)
        return -1;
    // The cursor row may lie beyond the rows that exist, so the scan starts from a clamped copy.
    // The test for "already there" uses the unclamped row, so a cursor pulled back into range
    // counts as moved.
    int r = std::max(0, std::min(s->cursorRow, s->count - 1));
    int dir, last;
    if (target < s->cursorRow) {
        dir = -1;
        last = std::max(target, 0);
    } else {
        dir = 1;
        last = std::min(target, s->count - 1);
    }
    for (int row = r; dir > 0 ? row <= last : row >= last; row += dir) {
        int n = CellCountOfRow(w, s, row);
        if (n <= 0)
            continue;
        int from;
        if (row == r)
            from = std::max(0, std::min((int)s->cursorCell, n - 1));
        else
            from = dir > 0 ? 0 : n - 1;
        int c = ScanRow(w, s, row, from, dir);
        if (c >= 0) {
            if (row == s->cursorRow && c == s->cursorCell)
                return 0;
            s->cursorRow = row;
            s->cursorCell = (int16_t)c;
            return 1;
        }
    }
    return -1;
}

short TEDIT_SnapCursor(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || s->count <= 0)
        return -1;
    // Forward first, then back to row 0: a cursor on a stop stays put, and otherwise a later stop
    // wins over an earlier one.
    short r = TEDIT_SeekStop(w, s->count - 1);
    if (r != -1)
        return r;
    return TEDIT_SeekStop(w, 0);
}

// Moves to the next stop in reading order, or the previous one for a negative step, without
// wrapping from the last row to the first. Gives 0 when moved and 1 when there is no further stop,
// leaving the cursor alone; TEDIT_SeekStop uses other codes. The step must not be 0, since the
// scan advances by it.
short TEDIT_StepCell(TEDIT_WINDOW* w, int step)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s)
        return 1;
    int row = s->cursorRow;
    int c = s->cursorCell + step;
    if (c < 0) {
        // Starting at the highest possible cell number is enough: cells beyond the row's layout
        // are never stops and are passed over.
        c = TEDIT_MAX_CELLS - 1;
        --row;
    } else if (c >= TEDIT_MAX_CELLS) {
        c = 0;
        ++row;
    }
    while (row >= 0 && row < s->count) {
        for (int k = c; k >= 0 && k < TEDIT_MAX_CELLS; k += step)
            if (TEDIT_IsCursorStop(w, s, row, k)) {
                s->cursorRow = row;
                s->cursorCell = (int16_t)k;
                return 0;
            }
        if (step < 0) {
            --row;
            c = TEDIT_MAX_CELLS - 1;
        } else {
            ++row;
            c = 0;
        }
    }
    return 1;
}

// Gives 0 when the cursor landed on a stop or there was nothing to do, and 1 when no stop was
// found. In the latter case a set with rows still gets a changed cursor row, possibly not on a
// stop, which TEDIT_MoveRows then repairs.
short TEDIT_MoveRowsRaw(TEDIT_WINDOW* w, int n)
{
    TEDIT_ROW_SET* s = w->current;
    if (n == 0 || !s)
        return 0;
    if (s->count <= 0)
        return 1;
    int b = std::max(0, std::min(s->cursorRow + n, s->count - 1));
    int c = s->cursorCell;
    if (c < 0 || c >= TEDIT_MAX_CELLS)
        c = 0;
    int dir = n > 0 ? 1 : -1;
    int f = s->firstRow, v = s->visibleRows;
    // The search is limited to the visible page and one page on either side: with first row 20, 10
    // visible rows and 100 rows in all, rows 10 to 39.
    int lo = std::max(0, f - v), hi = std::min(2 * v + f - 1, s->count - 1);
    if (b >= lo) {
        for (int row = b; row >= lo && row <= hi; row += dir) {
            // The cursor column and the cells to its left are tried first, nearest first, and only
            // then those to its right.
            for (int k = c; k >= 0; --k)
                if (TEDIT_IsCursorStop(w, s, row, k)) {
                    s->cursorRow = row;
                    s->cursorCell = (int16_t)k;
                    return 0;
                }
            for (int k = c + 1; k < TEDIT_MAX_CELLS; ++k)
                if (TEDIT_IsCursorStop(w, s, row, k)) {
                    s->cursorRow = row;
                    s->cursorCell = (int16_t)k;
                    return 0;
                }
        }
    }
    // Without a stop the cursor row goes n rows past the edge of the visible page: for first row
    // 20 and 10 visible rows, n = 1 gives 30 and n = -1 gives 19.
    if (n < 0)
        s->cursorRow = std::max(0, f + n);
    else
        s->cursorRow = std::min(s->count - 1, f + v - 1 + n);
    return 1;
}

short TEDIT_MoveRows(TEDIT_WINDOW* w, int n)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s)
        return 0;
    int row = s->cursorRow;
    int16_t cell = s->cursorCell;
    short r = TEDIT_MoveRowsRaw(w, n);
    // The retry goes one row the other way, starting from the row the failed move left behind. If
    // that fails too, the old position is restored. The result remains that of the first try, so 1
    // can be returned although the retry moved the cursor to a stop.
    if (r == 1 && TEDIT_MoveRowsRaw(w, n <= 0 ? 1 : -1) == 1) {
        s->cursorRow = row;
        s->cursorCell = cell;
    }
    return r;
}

// Takes a storage slot, not a logical row. The cell state bytes behind the text are left
// untouched, so disabled cells stay disabled; a null text blanks the row.
void TEDIT_StoreRowText(TEDIT_WINDOW* w, int slot, const char* text)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || !s->texts || slot < 0 || slot >= s->capacity)
        return;
    char* dest = s->texts + (size_t)slot * (w->rowWidth + TEDIT_CELL_STATE_BYTES);
    if (w->rowWidth < 1)
        return;
    char* tmp = (char*)MEM_Alloc(w->rowWidth + 1);
    TEDIT_FormatField(tmp, text ? text : "", w->rowWidth);
    memcpy(dest, tmp, w->rowWidth);
    GlobalFree(tmp);
}

int TEDIT_GetCell(TEDIT_WINDOW* w, int row, int cell, char* text, int* value)
{
    if (text)
        text[0] = 0;
    if (value)
        *value = 0;
    if (!w || !w->current)
        return -1;
    TEDIT_ROW_SET* s = w->current;
    if (row < 0 || row >= s->count)
        return -1;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (!l || cell < 0 || cell >= TEDIT_LayoutCellCount(l))
        return -1;
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[cell]);
    if (!a)
        return -1;
    int col = l->columns[cell];
    int width = a->width;
    char* rt = TEDIT_RowText(w, s, row);
    char raw[512];
    // Only bytes inside the row are read; TEDIT_FormatField then pads them to the cell width. A
    // cell of width 10 at column 75 of an 80-byte row yields 5 bytes and 5 blanks.
    int n = std::max(0, std::min(width, std::min(w->rowWidth - col, 510)));
    if (col < 0 || col >= w->rowWidth)
        n = 0;
    char bytes[512];
    memcpy(bytes, n > 0 ? rt + col : "", n);
    bytes[n] = 0;
    TEDIT_FormatField(raw, bytes, std::min(width, 510));
    int v = 0;
    if (a->flags & 0x30) {
        // The first byte is the state, the second a separator, and the label starts at the third.
        // A blank cell reads as off.
        v = (raw[0] == ' ' || raw[0] == '0' || raw[0] == 0) ? 0 : 1;
        if (text)
            strcpy(text, width > 2 ? raw + 2 : "");
    } else if (a->flags & 0xC0) {
        if (width >= 2) {
            // The last two bytes hold the choice index in base 95, offset by 32 to stay printable:
            // "!%" is 1 * 95 + 5 = 100. An index outside the choice list reads as 0.
            int c1 = (unsigned char)raw[width - 2] - 32, c2 = (unsigned char)raw[width - 1] - 32;
            v = c1 * 95 + c2;
            if (c1 < 0 || c2 < 0 || c2 >= 95 || v >= a->choiceCount)
                v = 0;
            raw[width - 2] = 0;
        }
        if (text)
            strcpy(text, raw);
    } else if (text) {
        strcpy(text, raw);
    }
    if (value)
        *value = v;
    return 0;
}

// Writes to the current set, so a caller aiming at another set must switch w->current first. Only
// the stored text changes; painting is up to the caller. A cell number outside the layout is
// ignored, and value matters only for toggles and choices.
void TEDIT_SetCell(TEDIT_WINDOW* w, int row, int cell, const char* text, int value)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_SET_CELL);
    TEDIT_ROW_SET* s = w->current;
    if (!s || row < 0)
        DIAG_LibraryErrorAt(TEDIT_ERR_SET_CELL_ROW_SET);
    if (row >= s->count)
        DIAG_LibraryErrorAt(TEDIT_ERR_SET_CELL_ROW);
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (!l || cell < 0 || cell >= TEDIT_LayoutCellCount(l))
        return;
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[cell]);
    if (!a)
        return;
    int width = std::min((int)a->width, 510);
    if (width <= 0)
        return;
    char field[512];
    if (a->flags & 0x30) {
        char label[512];
        TEDIT_FormatField(label, text ? text : "", std::max(width - 2, 0));
        // Only the value 1 switches the toggle on; any other number stores '0'.
        int state = value == 1 ? 1 : 0;
        char joined[520];
        joined[0] = state ? '1' : '0';
        joined[1] = ' ';
        strcpy(joined + 2, label);
        TEDIT_FormatField(field, joined, width);
    } else if (a->flags & 0xC0) {
        // An index out of range falls back to the first choice, and a null text takes the text of
        // the chosen entry.
        int index = (value >= 0 && value < a->choiceCount) ? value : 0;
        const char* t = text;
        if (!t)
            t = (a->choices && index < a->choiceCount) ? a->choices[index] : "";
        if (width >= 2) {
            TEDIT_FormatField(field, t, width - 2);
            // The inverse of the decoding in TEDIT_GetCell: index 100 is stored as 33 and 37. A
            // cell one byte wide has no room for the index and keeps only text.
            field[width - 2] = (char)(index / 95 + 32);
            field[width - 1] = (char)(index % 95 + 32);
            field[width] = 0;
        } else {
            TEDIT_FormatField(field, t, width);
        }
    } else {
        Align(field, text ? text : "", width, a->word);
    }
    WriteAt(w, TEDIT_RowText(w, s, row), l->columns[cell], field, width);
}

void TEDIT_SetCursorWindow(TEDIT_WINDOW* w)
{
    // The old frame goes first, whatever happens next, so passing null simply hides the cursor.
    if (g_cursorWindow) {
        InvertFrame(g_cursorWindow, g_cursorRect);
        g_cursorWindow = nullptr;
    }
    if (!w || !(w->flags & TEDIT_SHOWN) || !w->current || w->current->count <= 0)
        return;
    TEDIT_ROW_SET* s = w->current;
    // Only the body scrolls; header and footer rows are counted from 0. A cursor row outside the
    // visible rows gets no frame.
    int first = s == &w->body ? s->firstRow : 0;
    if (s->cursorRow < first || s->cursorRow >= first + s->visibleRows)
        return;
    if (!TEDIT_IsCursorStop(w, s, s->cursorRow, s->cursorCell))
        return;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, s->cursorRow);
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[s->cursorCell]);
    // An edited cell shows the caret of the text input instead.
    if (!a || (a->flags & (0x01 | 0x08)))
        return;
    int r[4];
    if (!TEDIT_GetCellRect(w, TEDIT_RowSetIndex(w, s), s->cursorRow, s->cursorCell, r))
        return;
    g_cursorRect[0] = r[0] - 1;
    g_cursorRect[1] = r[1] - 1;
    g_cursorRect[2] = r[2] + 1;
    g_cursorRect[3] = r[3] + 1;
    g_cursorWindow = w;
    InvertFrame(w, g_cursorRect);
}

bool TEDIT_SetHasStop(TEDIT_WINDOW* w, TEDIT_ROW_SET* s)
{
    for (int r = 0; r < s->count; ++r)
        for (int c = 0; c < TEDIT_MAX_CELLS; ++c)
            if (TEDIT_IsCursorStop(w, s, r, c))
                return true;
    return false;
}

// Keeps the current set if it has an enabled stop. The cursor inside a newly chosen set is not
// moved, so it may still need TEDIT_SnapCursor.
void TEDIT_ChooseSetWithStop(TEDIT_WINDOW* w)
{
    if (TEDIT_SetHasStop(w, w->current))
        return;
    TEDIT_ROW_SET* order[3] = {&w->footer, &w->header, &w->body};
    TEDIT_ROW_SET* chosen = nullptr;
    // The last match wins, so the body is preferred to the header and the header to the footer.
    // With no stop anywhere the current set stays.
    for (TEDIT_ROW_SET* s : order)
        if (TEDIT_SetHasStop(w, s))
            chosen = s;
    if (chosen)
        w->current = chosen;
}
