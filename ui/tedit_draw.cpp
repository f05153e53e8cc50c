// TEDIT drawing: rows and cells painted with the pixel primitives (y upwards from the pane's
// bottom), scrolling of the body by pixel copies, the scroll bar, and the clickable cell items.
#include "ui/tedit.h"
#include "ui/tedit_internal.h"
#include "glib/device_slots.h"
#include "ui/tedit_error_sites.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_panes.h"
#include <algorithm>
#include <cstring>

namespace {

// Paints the rows and cells of a list window, scrolls its body and keeps the clickable cells in
// line with the screen. A row's place follows from the top line, the set's offset and the first
// visible row; background and text come first, frames last. Scrolling moves the pixels that stay,
// paints the rows uncovered, then renews the items and the scroll bar. A click runs the other way:
// item row to window, item value to set and cell, then the cell's callback. Row painting works on
// the set in current and does nothing until the window is flagged as shown.
int FirstOf(TEDIT_WINDOW* w, TEDIT_ROW_SET* s) { return s == &w->body ? s->firstRow : 0; }

// Tests the visible range and not the row count, so an empty line below the last row passes.
// Callers that need a real row also compare with count.
bool RowVisible(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row)
{
    int f = FirstOf(w, s);
    return row >= f && row < f + s->visibleRows;
}

int Grow(const TEDIT_ROW_SET* s) { return s->spacingKind == 3 ? 5 : s->spacingKind == 2 ? 3 : s->spacingKind == 1 ? 1 : 0; }

// The selection exists in the body alone, and its ends may come in either order: selFirst 7 with
// selLast 3 covers rows 3 to 7.
bool Selected(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row)
{
    if (s != &w->body || w->selFirst < 0 || w->selLast < 0)
        return false;
    int a = std::min(w->selFirst, w->selLast), b = std::max(w->selFirst, w->selLast);
    return row >= a && row <= b;
}

// Draws bytes of a row from column `from` (count columns) at their pixel place, cut at the
// display width that starts at hStart.
void DrawColumns(TEDIT_WINDOW* w, const char* text, int from, int count, int hStart, int y, int tc, int bc)
{
    // Example: columns 10 to 29 with hStart 15 and a display width of 10 leave columns 15 to 24.
    // The text pointer skips 5 bytes, and x starts at the left edge.
    int end = std::min(from + count, hStart + w->displayWidth);
    int start = std::max(from, hStart);
    if (end <= start)
        return;
    char buf[1024];
    int n = std::min(end - start, 1023);
    memcpy(buf, text + (start - from), n);
    buf[n] = 0;
    // A zero byte inside the row would end the string early and hide the columns after it.
    for (int i = 0; i < n; ++i)
        if (buf[i] == 0)
            buf[i] = ' ';
    int x = w->sideBorder + w->hOffset + (start - hStart) * w->charWidth;
    GLIB_DrawTextPixels(x, y - 1, buf, tc, bc);
}

void Frame(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int r[4], const TEDIT_CELL_ATTR* a, bool disabled)
{
    int g = s->spacingKind == 3 ? 2 : s->spacingKind ? 1 : 0;
    int x1 = r[0] - g, y1 = r[1] - g, x2 = r[2] + g, y2 = r[3] + g;
    // Frame 3 puts colours 0 and 8 on the top and left edges and 15 and 7 on the bottom and right.
    // Frame 2 has the set's background and 7 on top and left, 8 and 0 opposite. Frame 4 is one
    // plain rectangle; other numbers draw nothing.
    switch (a->frame) {
    case 3:
        GLIB_DrawLinePixels(x1, y2, x2, y2, 0);
        GLIB_DrawLinePixels(x1, y1, x1, y2, 0);
        GLIB_DrawLinePixels(x1 + 1, y2 - 1, x2 - 1, y2 - 1, 8);
        GLIB_DrawLinePixels(x1 + 1, y1 + 1, x1 + 1, y2 - 1, 8);
        GLIB_DrawLinePixels(x1, y1, x2, y1, 15);
        GLIB_DrawLinePixels(x2, y1, x2, y2, 15);
        GLIB_DrawLinePixels(x1 + 1, y1 + 1, x2 - 1, y1 + 1, 7);
        GLIB_DrawLinePixels(x2 - 1, y1 + 1, x2 - 1, y2 - 1, 7);
        break;
    case 2:
        GLIB_DrawLinePixels(x1, y2, x2, y2, s->bkColour);
        GLIB_DrawLinePixels(x1, y1, x1, y2, s->bkColour);
        GLIB_DrawLinePixels(x1 + 1, y2 - 1, x2 - 1, y2 - 1, 7);
        GLIB_DrawLinePixels(x1 + 1, y1 + 1, x1 + 1, y2 - 1, 7);
        GLIB_DrawLinePixels(x1, y1, x2, y1, 8);
        GLIB_DrawLinePixels(x2, y1, x2, y2, 8);
        GLIB_DrawLinePixels(x1 + 1, y1 + 1, x2 - 1, y1 + 1, 0);
        GLIB_DrawLinePixels(x2 - 1, y1 + 1, x2 - 1, y2 - 1, 0);
        break;
    case 4:
        GLIB_DrawRectanglePixels(x1, y1, x2, y2, 0, s->spacingKind == 1 ? 8 : 0, -1);
        break;
    default:
        break;
    }
    (void)w;
    (void)disabled;
}
}  // namespace

void TEDIT_GetRowRect(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int r[4])
{
    // Example: topLine 199, offset 2, spacing 1 and character height 16 put the third visible row
    // at top 199 - 2 * 17 - 2 = 163. r[3] is that top line and r[1] = 148 the bottom one, both
    // inside the row.
    int top = w->topLine - (row - FirstOf(w, s)) * (s->spacing + w->charHeight) - s->yOffset;
    r[0] = w->sideBorder + w->hOffset;
    r[1] = top - w->charHeight + 1;
    r[2] = r[0] + w->displayWidth * w->charWidth - 1;
    r[3] = top;
}

int TEDIT_GetCellRect(TEDIT_WINDOW* w, int set, int row, int cell, int r[4])
{
    TEDIT_ROW_SET* s = TEDIT_SetOf(w, set);
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (!l || cell < 0 || cell >= TEDIT_LayoutCellCount(l))
        return 0;
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[cell]);
    if (!a)
        return 0;
    int rr[4];
    TEDIT_GetRowRect(w, s, row, rr);
    // Example: column 12 with hStart 10, character width 8 and side border 2 starts at x = 18. A
    // cell scrolled off to the left gets a negative column; the rectangle is not clipped here.
    int col = l->columns[cell] - s->hStart;
    r[0] = w->sideBorder + w->hOffset + col * w->charWidth;
    r[2] = r[0] + a->width * w->charWidth - 1;
    r[1] = rr[1];
    r[3] = rr[3];
    return 1;
}

namespace {
void CellFrameAndControl(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int cell, bool disabled)
{
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    const TEDIT_CELL_ATTR* a = l ? TEDIT_CellAttr(w, l->cells[cell]) : nullptr;
    int r[4];
    if (!a || a->frame < 0 || !TEDIT_GetCellRect(w, TEDIT_RowSetIndex(w, s), row, cell, r))
        return;
    Frame(w, s, r, a, disabled);
    int box = 2 * w->charWidth;
    if (a->flags & (0x10 | 0x20)) {
        const char* t = TEDIT_RowText(w, s, row) + l->columns[cell];
        // The mark is read from the cell's first character: a blank, "0" or a zero byte means
        // unchecked, anything else checked.
        bool checked = !(t[0] == ' ' || t[0] == '0' || t[0] == 0);
        if (a->flags & 0x10) {
            GLIB_DrawFrameControl(checked ? 1 : 0, disabled, r[0], r[3], r[0] + box - 1, r[1]);
        } else {
            GLIB_DrawRectanglePixels(r[0], r[1], r[0] + box - 1, r[3], 0, a->bkColour, a->bkColour);
            GLIB_DrawFrameControl(checked ? 3 : 2, disabled, r[0], r[3], r[0] + box - 1, r[1]);
        }
    }
    // This control covers the last two columns of the cell, which the text painting leaves out.
    if (a->flags & 0x40)
        GLIB_DrawFrameControl(4, disabled, r[2] - box + 1, r[3], r[2], r[1]);
}

void RunDrawCallback(TEDIT_WINDOW* w, int set, int row, int cell, const TEDIT_CELL_ATTR* a)
{
    if (a && a->drawCallback)
        TEDIT_UnderCallerState([&] { a->drawCallback(w, set, row, cell); });
}
}  // namespace

void TEDIT_PaintCellText(TEDIT_WINDOW* w, int set, int row, int cell)
{
    TEDIT_ROW_SET* s = TEDIT_SetOf(w, set);
    if (!(w->flags & TEDIT_SHOWN) || !RowVisible(w, s, row) || row >= s->count)
        return;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    const TEDIT_CELL_ATTR* a = l ? TEDIT_CellAttr(w, l->cells[cell]) : nullptr;
    if (!a || a->frame < 0)
        return;
    bool disabled = TEDIT_CellDisabled(w, s, row, cell);
    int tc = a->textColour, bc = a->bkColour;
    if (disabled) {
        // Bit 0x40000000 marks the value as an RGB colour and not a palette number;
        // TEDIT_BuildCellItems tags its palette colours the same way. Selection is tested
        // afterwards and so overrides the disabled colours.
        tc = (int)(GetSysColor(COLOR_GRAYTEXT) | 0x40000000);
        bc = 15;
    }
    if (Selected(w, s, row)) {
        tc = 7;
        bc = 0;
    }
    int rr[4];
    TEDIT_GetRowRect(w, s, row, rr);
    int width = a->width;
    if (a->flags & 0xC0)
        width = std::max(0, width - 2);
    const char* text = TEDIT_RowText(w, s, row);
    int col = l->columns[cell];
    // The text is cut at rowWidth because the bytes behind it are the row's cell state, which must
    // not show up as characters.
    if (col < w->rowWidth)
        DrawColumns(w, text + col, col, std::min(width, w->rowWidth - col), s->hStart, rr[1], tc, bc);
    CellFrameAndControl(w, s, row, cell, disabled);
}

void TEDIT_PaintRow(TEDIT_WINDOW* w, int row, int hStart)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || !(w->flags & TEDIT_SHOWN) || !RowVisible(w, s, row))
        return;
    double savedWidth = GLIB_SetLineWidth(0);
    short previous = GLIB_SelectView(w->view);
    int set = TEDIT_RowSetIndex(w, s);
    bool sel = Selected(w, s, row);
    int r[4];
    TEDIT_GetRowRect(w, s, row, r);
    int g = Grow(s);
    // Spacing 5 splits into 2 above and 3 below, so the background of one row ends exactly where
    // the next begins and no strip stays unpainted.
    int above = s->spacing / 2, below = s->spacing - s->spacing / 2;
    int fx1 = r[0] - g, fx2 = r[2] + g, fy1 = r[1] - below, fy2 = r[3] + above;
    s->hStart = (uint16_t)hStart;
    // Lines past the last row are still painted, in plain background, so that old pixels do not
    // stay visible there.
    if (row >= s->count) {
        int c = sel ? 7 : s->bkColour;
        int shrink = s->spacingKind ? 1 : 0;
        GLIB_DrawRectanglePixels(fx1, fy1 + shrink, fx2, fy2 - shrink, 0, c, c);
    } else {
        const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
        int lbk = l ? l->bkColour : s->bkColour;
        int ltc = l ? l->textColour : 0;
        GLIB_DrawRectanglePixels(fx1, fy1, fx2, fy2, 0, lbk, lbk);
        if (s->spacingKind == 3)
            GLIB_DrawLinePixels(fx1, r[1] - 2, fx2, r[1] - 2, s->bkColour);
        else if (s->spacingKind == 2)
            GLIB_DrawLinePixels(fx1, r[1] - 1, fx2, r[1] - 1, s->bkColour);
        else if (s->spacingKind == 1)
            GLIB_DrawLinePixels(fx1, r[3] + 1, fx2, r[3] + 1, s->bkColour);
        const char* text = TEDIT_RowText(w, s, row);
        int ptc = sel ? 7 : ltc, pbc = sel ? 0 : lbk;
        // A row whose text starts with a line break is drawn as a two-pixel dividing line instead
        // of cells.
        if (text[0] == '\n' || text[0] == '\r') {
            int mid = (r[1] + r[3]) / 2;
            GLIB_DrawLinePixels(r[0], mid + 1, r[2], mid + 1, 8);
            GLIB_DrawLinePixels(r[0], mid, r[2], mid, 7);
        } else {
            int cells = TEDIT_LayoutCellCount(l);
            // pos is the first column not yet drawn. With cells at column 4, width 6, and column
            // 12, width 5, in a row of 20, columns 0 to 3, 10 to 11 and 17 to 19 are filled in the
            // row's own colours.
            int pos = 0;
            for (int c = 0; c < cells; ++c) {
                const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[c]);
                int col = l->columns[c];
                if (col > pos && pos < w->rowWidth)
                    DrawColumns(w, text + pos, pos, std::min(col, w->rowWidth) - pos, hStart, r[1], ptc, pbc);
                if (a && a->frame >= 0) {
                    bool disabled = TEDIT_CellDisabled(w, s, row, c);
                    int tc = a->textColour, bc = a->bkColour;
                    if (disabled) {
                        tc = (int)(GetSysColor(COLOR_GRAYTEXT) | 0x40000000);
                        bc = 15;
                    }
                    if (sel) {
                        tc = 7;
                        bc = 0;
                    }
                    int width = (a->flags & 0xC0) ? std::max(0, a->width - 2) : a->width;
                    if (col < w->rowWidth)
                        DrawColumns(w, text + col, col, std::min(width, w->rowWidth - col), hStart, r[1], tc, bc);
                }
                RunDrawCallback(w, set, row, c, a);
                // The max keeps pos from moving back when a cell lies inside one already passed.
                if (a)
                    pos = std::max(pos, col + a->width);
            }
            if (pos < w->rowWidth)
                DrawColumns(w, text + pos, pos, w->rowWidth - pos, hStart, r[1], ptc, pbc);
        }
        if (l && l->rowCallback)
            TEDIT_UnderCallerState([&] { l->rowCallback(w, set, row); });
        // Frames reach one or two pixels outside their cells when the set has spacing, so they are
        // drawn after all the text and the row callback; otherwise a neighbour's background could
        // paint over them.
        if (!(text[0] == '\n' || text[0] == '\r')) {
            int cells = TEDIT_LayoutCellCount(l);
            for (int c = 0; c < cells; ++c)
                CellFrameAndControl(w, s, row, c, TEDIT_CellDisabled(w, s, row, c));
        }
    }
    if (previous >= 0)
        GLIB_SelectView(previous);
    GLIB_SetLineWidth(savedWidth);
}

void TEDIT_PaintCell(TEDIT_WINDOW* w, int set, int row, int cell)
{
    TEDIT_ROW_SET* s = TEDIT_SetOf(w, set);
    if (!RowVisible(w, s, row) || row >= s->count)
        return;
    short previous = GLIB_SelectView(w->view);
    TEDIT_PaintCellText(w, set, row, cell);
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (l && cell >= 0 && cell < TEDIT_LayoutCellCount(l))
        RunDrawCallback(w, set, row, cell, TEDIT_CellAttr(w, l->cells[cell]));
    if (previous >= 0)
        GLIB_SelectView(previous);
}

void TEDIT_DrawCurrentCell(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || s->count <= 0)
        return;
    int row = s->cursorRow, cell = s->cursorCell;
    if (!RowVisible(w, s, row))
        return;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    if (!l || cell < 0 || cell >= TEDIT_LayoutCellCount(l))
        return;
    const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[cell]);
    short previous = GLIB_SelectView(w->view);
    int set = TEDIT_RowSetIndex(w, s);
    // Text is painted again just for cells with flag 0x01 or 0x08, while a draw callback runs
    // whatever the flags are.
    if (a && (a->flags & (0x01 | 0x08)))
        TEDIT_PaintCellText(w, set, row, cell);
    RunDrawCallback(w, set, row, cell, a);
    if (previous >= 0)
        GLIB_SelectView(previous);
}

void TEDIT_RedrawSet(TEDIT_WINDOW* w, int set)
{
    TEDIT_ROW_SET* s = TEDIT_SetOf(w, set);
    TEDIT_ROW_SET* saved = w->current;
    // TEDIT_PaintRow takes its set from current, so the set is switched for the loop and put back
    // afterwards.
    w->current = s;
    int f = FirstOf(w, s);
    for (int r = f; r < f + s->visibleRows; ++r)
        TEDIT_PaintRow(w, r, s->hStart);
    w->current = saved;
    GLIB_FlushDrawing();
    GLIB_PresentBackBuffer(w->view);
}

void TEDIT_ScrollBodyPixels(TEDIT_WINDOW* w, int n, int fromRow)
{
    TEDIT_ROW_SET& b = w->body;
    int v = b.visibleRows;
    // A move of a full page or more leaves no pixels worth keeping; TEDIT_ScrollToRow repaints the
    // whole page in that case.
    if (n == 0 || std::abs(n) >= v)
        return;
    short previous = GLIB_SelectView(w->view);
    int pitch = w->charHeight + b.spacing;
    int top = w->topLine - b.yOffset + b.spacing / 2;
    int height = v * pitch;
    int bottom = top - height + 1;
    int shift = std::abs(n) * pitch;
    // Moving on in the list shifts the picture up, which is towards larger y. With 10 rows at a
    // pitch of 17 and n = 3, 119 pixel lines are kept and the lowest 51 are cleared.
    if (n > 0) {
        GLIB_CopyPixels(0, bottom, w->clientWidth, height - shift, 0, bottom + shift);
        GLIB_DrawRectanglePixels(0, bottom, w->clientWidth - 1, bottom + shift - 1, 0, b.bkColour, b.bkColour);
    } else {
        GLIB_CopyPixels(0, bottom + shift, w->clientWidth, height - shift, 0, bottom);
        GLIB_DrawRectanglePixels(0, top - shift + 1, w->clientWidth - 1, top, 0, b.bkColour, b.bkColour);
    }
    TEDIT_ROW_SET* saved = w->current;
    w->current = &b;
    for (int r = std::max(fromRow, b.firstRow); r < b.firstRow + v && r < b.count; ++r) {
        const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, &b, r);
        if (l && l->rowCallback)
            TEDIT_UnderCallerState([&] { l->rowCallback(w, 1, r); });
    }
    w->current = saved;
    if (previous >= 0)
        GLIB_SelectView(previous);
}

void TEDIT_ScrollToRow(TEDIT_WINDOW* w, int row, int hStart)
{
    TEDIT_ROW_SET& b = w->body;
    if (row > b.count - 1)
        row = b.count - 1;
    if (row < 0)
        row = 0;
    int d = row - b.firstRow;
    TEDIT_ROW_SET* saved = w->current;
    w->current = &b;
    // A sideways change alters the text in each visible row, so copying pixels would not help and
    // the page is repainted.
    bool sameStart = hStart == b.hStart;
    if (d != 0 || !sameStart) {
        if (std::abs(d) >= b.visibleRows || !sameStart) {
            b.firstRow = row;
            for (int r = row; r < row + b.visibleRows; ++r)
                TEDIT_PaintRow(w, r, hStart);
        } else {
            // The pixels move; only the rows uncovered are painted.
            TEDIT_ScrollBodyPixels(w, d, row);
            // firstRow has to change before the painting, since TEDIT_PaintRow uses it for both
            // the visibility test and the position. Going from 5 to 8 with 10 rows visible paints
            // rows 15 to 17; going from 5 to 3 paints rows 3 and 4.
            b.firstRow = row;
            if (d > 0)
                for (int r = row + b.visibleRows - d; r < row + b.visibleRows; ++r)
                    TEDIT_PaintRow(w, r, hStart);
            else
                for (int r = row; r < row - d; ++r)
                    TEDIT_PaintRow(w, r, hStart);
        }
        GLIB_FlushDrawing();
        GLIB_PresentBackBuffer(w->view);
    }
    w->current = saved;
    b.firstRow = row;
    b.hStart = (uint16_t)hStart;
    // The cell rectangles belong to the old position, so clicks would hit the wrong rows without
    // this.
    TEDIT_BuildCellItems(w);
    TEDIT_UpdateScrollBar(w);
}

void TEDIT_UpdateScrollBar(TEDIT_WINDOW* w)
{
    if (!w->scrollBar || w->body.visibleRows >= w->body.capacity || !w->pane)
        return;
    int rows = w->body.count;
    // Scales the first row to 0 to 1000: row 50 of 101 gives 500. The product is taken in 64 bits
    // so that long lists do not overflow, and fewer than two rows avoid a division by zero.
    int pos = rows < 2 ? 0 : (int)((long long)w->body.firstRow * 1000 / (rows - 1));
    SetScrollPos(w->pane, SB_VERT, pos, TRUE);
}

void TEDIT_ShowCursorRow(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s)
        return;
    // Snapping may move the cursor, so it comes before the scroll test. The body then scrolls just
    // far enough: cursor row 14 with 10 visible rows makes row 5 the first.
    TEDIT_SnapCursor(w);
    if (s != &w->body)
        return;
    if (s->cursorRow < s->firstRow)
        TEDIT_ScrollToRow(w, s->cursorRow, s->hStart);
    else if (s->cursorRow >= s->firstRow + s->visibleRows)
        TEDIT_ScrollToRow(w, s->cursorRow - s->visibleRows + 1, s->hStart);
}

int TEDIT_SetCursorCell(TEDIT_WINDOW* w, int row, int cell)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_CURSOR_CELL);
    TEDIT_ROW_SET* s = w->current;
    if (!s || row < 0 || row >= s->count)
        return 0;
    if (s == &w->body) {
        if (row < s->firstRow)
            TEDIT_ScrollToRow(w, row, s->hStart);
        else if (row >= s->firstRow + s->visibleRows)
            TEDIT_ScrollToRow(w, row - s->visibleRows + 1, s->hStart);
    }
    s->cursorRow = row;
    // The cell is limited by the size of the cell table, not by how many cells the row's layout
    // has.
    s->cursorCell = (int16_t)std::max(0, std::min(cell, TEDIT_MAX_CELLS - 1));
    TEDIT_UpdateScrollBar(w);
    return 1;
}

// ---- cell items ----

TEDIT_WINDOW* TEDIT_OwnerOfItemRow(int itemRow)
{
    if (itemRow < 10 || itemRow >= 40)
        return nullptr;
    return TEDIT_ItemRowOwner[itemRow - 10];
}

int TEDIT_ItemRowIndex(const GLIB_ITEM* item)
{
    int row;
    memcpy(&row, item->data1, 4);
    return row;
}

void TEDIT_BuildCellItems(TEDIT_WINDOW* w)
{
    if (w->itemRow < 10 || w->itemRow >= 40)
        return;
    int n = 0;
    // The body comes last, so when the item table is full it is body cells that go without an
    // item, not those of the header or footer.
    TEDIT_ROW_SET* order[3] = {&w->header, &w->footer, &w->body};
    const int tags[3] = {TEDIT_ITEM_HEADER, TEDIT_ITEM_FOOTER, TEDIT_ITEM_BODY};
    for (int k = 0; k < 3; ++k) {
        TEDIT_ROW_SET* s = order[k];
        int set = TEDIT_RowSetIndex(w, s);
        int f = FirstOf(w, s);
        for (int row = f; row < f + s->visibleRows && row < s->count; ++row) {
            const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
            int cells = TEDIT_LayoutCellCount(l);
            for (int c = 0; c < cells; ++c) {
                const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[c]);
                if (!a || !(a->flags & 0xFF) || TEDIT_CellDisabled(w, s, row, c) || n >= w->itemCapacity)
                    continue;
                GLIB_ITEM& it = w->items[n++];
                memset(&it, 0, sizeof it);
                int r[4];
                TEDIT_GetCellRect(w, set, row, c, r);
                memcpy(it.rect, r, sizeof r);
                it.state = (w->flags & TEDIT_ACTIVE) ? 1 : 0;
                it.kind = 0;
                int bk = a->bkColour, tc = a->textColour;
                it.colour = (bk >= 0 && bk <= 15) ? (int)(APP_PaletteColour[bk] & 0xFFFFFF) | 0x40000000 : bk;
                int tcRgb = (tc >= 0 && tc <= 15) ? (int)(APP_PaletteColour[tc] & 0xFFFFFF) | 0x40000000 : tc;
                memcpy(it.data1, &row, 4);
                memcpy(it.data1 + 4, &tcRgb, 4);
                it.data2[0] = (w->flags & TEDIT_ACTIVE) ? 1 : 0;
                // The low 16 bits carry the cell number and the tag tells the set;
                // TEDIT_OnItemClick takes them apart again. The row travels separately in the
                // first four bytes of data1.
                it.value = c | tags[k];
                it.handler = nullptr;
            }
        }
    }
    w->itemCount = n;
    GLIB_ITEM_ROW& ir = GLIB_ItemRows[w->itemRow];
    // The highlight refers to this item row, whose items have just been rebuilt, so it is dropped
    // before the new list goes in.
    if (GLIB_HighlightRow == w->itemRow)
        GLIB_ClearHighlight();
    ir.view = w->view;
    ir.rect[0] = 0;
    ir.rect[1] = 0;
    ir.rect[2] = w->clientWidth - 1;
    ir.rect[3] = w->topLine;
    ir.items = w->items;
    ir.count = (short)n;
    ir.visible = (w->flags & TEDIT_SHOWN) ? 1 : 0;
}

short TEDIT_OnItemClick(int itemRow, int item)
{
    TEDIT_WINDOW* w = TEDIT_OwnerOfItemRow(itemRow);
    if (!w)
        return 0;
    const GLIB_ITEM_ROW& ir = GLIB_ItemRows[itemRow];
    if (!ir.items || item < 0 || item >= ir.count)
        return 0;
    const GLIB_ITEM& it = ir.items[item];
    int value = it.value;
    TEDIT_ROW_SET& b = w->body;
    if (value == TEDIT_ITEM_PAGE_UP || value == TEDIT_ITEM_PAGE_DOWN) {
        if (!(w->flags & TEDIT_CURSOR_KEYS))
            return 0;
        TEDIT_ROW_SET* saved = w->current;
        w->current = &b;
        if (value == TEDIT_ITEM_PAGE_UP) {
            TEDIT_MoveRows(w, -b.visibleRows);
            TEDIT_ScrollToRow(w, std::max(b.firstRow - b.visibleRows, 0), b.hStart);
        } else {
            TEDIT_MoveRows(w, b.visibleRows);
            if (b.firstRow + b.visibleRows < b.count)
                TEDIT_ScrollToRow(w, b.firstRow + b.visibleRows, b.hStart);
        }
        w->current = saved;
        return 1;
    }
    int set = (value & TEDIT_ITEM_HEADER) ? 0 : (value & TEDIT_ITEM_FOOTER) ? 2 : 1;
    int cell = value & 0xFFFF;
    int row = TEDIT_ItemRowIndex(&it);
    TEDIT_ROW_SET* s = TEDIT_SetOf(w, set);
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    const TEDIT_CELL_ATTR* a = (l && cell < TEDIT_LayoutCellCount(l)) ? TEDIT_CellAttr(w, l->cells[cell]) : nullptr;
    if (!a || !a->callback || !(w->flags & TEDIT_CLICK_CALLBACKS))
        return 0;
    // The clicked cell becomes the cursor cell before the callback runs, so the callback finds the
    // window's state already pointing at it.
    w->current = s;
    s->cursorRow = row;
    s->cursorCell = (int16_t)cell;
    w->flags |= TEDIT_IN_CALLBACK;
    // The pointer is copied first because the callback may change attributes or destroy the
    // window, and a then no longer points to valid memory.
    TEDIT_CELL_CALLBACK cb = a->callback;
    TEDIT_UnderCallerState([&] { cb(w, set, row, cell, nullptr); });
    // The callback may have destroyed the window.
    bool alive = false;
    // This compares addresses without reading through w, which may already be freed. If the window
    // is gone nothing more is touched, and the click still counts as handled.
    for (int i = 0; i < TEDIT_LiveCount; ++i)
        alive |= TEDIT_LiveWindows[i] == w;
    if (alive) {
        TEDIT_BuildCellItems(w);
        TEDIT_SnapCursor(w);
        w->flags &= ~TEDIT_IN_CALLBACK;
    }
    return 1;
}
