// TEDIT public operations: the 50-slot window table, descriptions turned into cell attributes
// and row layouts, world placement, the wrappers that keep the caller's drawing state, window
// states, and the ready-made string-list and message windows.
#include "ui/tedit.h"
#include "mfc/sjis.h"
#include "ui/tedit_internal.h"
#include "glib/device_slots.h"
#include "ui/tedit_error_sites.h"
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "ui/tedit_listfit.h"
#include "glib/glib_panes.h"
#include "glib/glib_textinput.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Forms the public face of the TEDIT layer: it turns callers' descriptions into cell attributes,
// row layouts and placed windows, and switches windows and cells on and off. Most operations that
// draw or create hold a guard that pushes the caller's drawing state on a shared stack and pops it
// at the end, so calls may nest. Windows made here are entered in the table, which the switch for
// all windows walks and from which destruction removes them. The message window runs the whole
// chain: wrap the text, fit, create, define, fill, place, show.
TEDIT_WINDOW* TEDIT_WindowTable[TEDIT_SLOT_COUNT];

namespace {

// A static inside the function is built at the first call, so the stack is ready however early it
// is used.
std::vector<GLIB_DRAW_STATE>& States()
{
    static std::vector<GLIB_DRAW_STATE> list;
    return list;
}

// The destructor pops on every way out of a function, early returns included, which keeps pushes
// and pops paired.
struct Wrapped {
    Wrapped() { TEDIT_PushDrawState(); }
    ~Wrapped() { TEDIT_PopDrawState(); }
};

// What a table slot held when all windows were switched off: the window and whether it was active.
struct ActiveRecord {
    TEDIT_WINDOW* window;
    int flag;
};
ActiveRecord g_activeSaved[TEDIT_SLOT_COUNT];

void EnterTable(TEDIT_WINDOW* w)
{
    if (!w)
        return;
    // Slots 0 to 2 are never filled here. When the rest are taken the window still works, but it
    // stays outside the table and TEDIT_SetAllWindowsActive does not reach it.
    for (int i = 3; i < TEDIT_SLOT_COUNT; ++i)
        if (!TEDIT_WindowTable[i]) {
            TEDIT_WindowTable[i] = w;
            return;
        }
}

// Writes the value in the cell type's own binary form at the start of the 8 bytes and leaves the
// rest zero. The integer casts cut off fractions, which is why TEDIT_CellBounds rounds first.
void StoreBound(int type, double v, BYTE out[8])
{
    memset(out, 0, 8);
    switch (type) {
    case 2: { int8_t x = (int8_t)v; memcpy(out, &x, 1); break; }
    case 3: { uint8_t x = (uint8_t)v; memcpy(out, &x, 1); break; }
    case 6: { int16_t x = (int16_t)v; memcpy(out, &x, 2); break; }
    case 7: { uint16_t x = (uint16_t)v; memcpy(out, &x, 2); break; }
    case 4: case 8: { int32_t x = (int32_t)v; memcpy(out, &x, 4); break; }
    case 5: case 9: { uint32_t x = (uint32_t)v; memcpy(out, &x, 4); break; }
    case 20: { float x = (float)v; memcpy(out, &x, 4); break; }
    case 21: memcpy(out, &v, 8); break;
    default: break;
    }
}

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double RoundHalfAway(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }
}  // namespace

// ---- saved drawing states ----

void TEDIT_PushDrawState()
{
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    std::vector<GLIB_DRAW_STATE>& list = States();
    if (list.size() == list.capacity())
        list.reserve(list.size() + 10);
    // The list entry takes over whatever the saved state holds, so s is not freed here;
    // TEDIT_PopDrawState does that.
    list.push_back(s);
    // The state was saved with the caller's segment still open. Closing it now, after a flush,
    // keeps the layer's own drawing out of that segment.
    if (GLIB_State.openSegment >= 0) {
        GLIB_FlushDrawing();
        GLIB_State.openSegment = -1;
    }
}

void TEDIT_PopDrawState()
{
    std::vector<GLIB_DRAW_STATE>& list = States();
    // A pop without a matching push does nothing.
    if (list.empty())
        return;
    GLIB_DRAW_STATE s = list.back();
    list.pop_back();
    GLIB_RestoreDrawState(&s, 0);
    GLIB_FreeDrawState(&s);
}

void TEDIT_ApplyLastDrawState()
{
    std::vector<GLIB_DRAW_STATE>& list = States();
    // The entry stays on the stack, so it can be applied again and is still there for the final
    // pop.
    if (!list.empty())
        GLIB_RestoreDrawState(&list.back(), 0);
}

int TEDIT_DrawStateDepth() { return (int)States().size(); }

// ---- creation and destruction ----

TEDIT_WINDOW* TEDIT_CreateWindow(const TEDIT_WINDOW_DESC* d)
{
    Wrapped guard;
    int total = d->headerRows + d->bodyRows + d->footerRows;
    // The row total counts header and footer, but the last argument compares body rows alone with
    // the capacity: 1 header, 10 body and 1 footer row with capacity 40 give total 12 and flag 1.
    TEDIT_WINDOW* w = TEDIT_CreateEx(d->parent, d->style, d->title, d->capacity, d->columns, d->columns, total,
                                     d->headerRows, d->footerRows, GLIB_CharWidth, GLIB_CharHeight,
                                     d->bodyRows < d->capacity ? 1 : 0);
    if (!w)
        return nullptr;
    EnterTable(w);
    // Clears the three end flags of each defined view that belongs to the new window's view group.
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short v = GLIB_State.definedViews[k];
        if (GLIB_Views[v].group == w->view)
            for (int f = 0; f < 3; ++f)
                GLIB_EndFlags[v][f] = 0;
    }
    return w;
}

TEDIT_WINDOW* TEDIT_CreateListWindow(int style, int capacity, int visibleRows, int columns)
{
    Wrapped guard;
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, style, nullptr, capacity, columns, columns, visibleRows, 0, 0,
                                     GLIB_CharWidth, GLIB_CharHeight, visibleRows < capacity ? 1 : 0);
    // A failed creation gives null, which EnterTable ignores and the caller receives.
    EnterTable(w);
    return w;
}

void TEDIT_DestroyWindow(TEDIT_WINDOW** pw)
{
    Wrapped guard;
    if (!pw || !*pw)
        return;
    // The table lets go of the window before it is destroyed, so no slot is left pointing at it.
    for (int i = 0; i < TEDIT_SLOT_COUNT; ++i)
        if (TEDIT_WindowTable[i] == *pw)
            TEDIT_WindowTable[i] = nullptr;
    TEDIT_Destroy(pw);
}

void TEDIT_DestroyWindowRef(TEDIT_WINDOW** pw)
{
    // Tested here as well, so that with nothing to destroy no drawing state is pushed.
    if (pw && *pw)
        TEDIT_DestroyWindow(pw);
}

// ---- descriptions ----

void TEDIT_CellBounds(int type, int width, int decimals, double lo, double hi, BYTE minimum[8], BYTE maximum[8])
{
    // Narrows the wanted limits to what the type can store or, for types 20 and 21, to what fits
    // the cell's width in characters.
    double tmin = 0, tmax = 0;
    bool integer = true;
    switch (type) {
    case 2: tmin = -128; tmax = 127; break;
    case 3: tmin = 0; tmax = 255; break;
    case 6: tmin = -32768; tmax = 32767; break;
    case 7: tmin = 0; tmax = 65535; break;
    case 4: case 8: tmin = -2147483648.0; tmax = 2147483647.0; break;
    case 5: case 9: tmin = 0; tmax = 4294967295.0; break;
    default: integer = false; break;
    }
    if (integer) {
        // Rounded first, limited second: for type 3, limits of -5 and 300.2 become 0 and 255.
        lo = std::max(RoundHalfAway(lo), tmin);
        hi = std::min(RoundHalfAway(hi), tmax);
    } else if (type == 20 || type == 21) {
        // The decimal point takes one character and, on the negative side, the minus sign another.
        // Width 6 with 2 decimals therefore allows -99.99 to 999.99.
        int p = decimals > 0 ? 1 : 0;
        if (decimals < width) {
            double ulp = std::pow(10.0, -decimals);
            lo = std::max(lo, -(std::pow(10.0, width - decimals - p - 1) - ulp));
            hi = std::min(hi, std::pow(10.0, width - decimals - p) - ulp);
        } else {
            // With no room for the decimals the caller's limits are dropped for whole numbers that
            // fill the width: width 4 gives -999 to 9999.
            lo = -(std::pow(10.0, width - 1) - 1);
            hi = std::pow(10.0, width) - 1;
        }
    } else {
        // Other types have no numeric limits; StoreBound leaves their bytes zero.
        lo = hi = 0;
    }
    StoreBound(type, lo, minimum);
    StoreBound(type, hi, maximum);
}

void TEDIT_DefineCellAttr(TEDIT_WINDOW* w, const TEDIT_CELL_DESC* c)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_ATTR_WINDOW);
    TEDIT_CELL_ATTR_DESC d;
    memset(&d, 0, sizeof d);
    d.kind = c->type;
    d.width = c->width;
    d.decimals = c->decimals;
    d.textColour = c->textColour;
    d.bkColour = c->bkColour;
    d.word = c->alignment;
    d.flags = c->flags;
    d.frame = 1;
    d.choices = c->choices;
    d.drawCallback = c->drawCallback;
    d.kept = c->kept;
    d.callback = c->callback;
    // The limits arrive as doubles and are kept as bytes of the cell's own type, so type, width
    // and decimals must match those stored above.
    TEDIT_CellBounds(c->type, c->width, c->decimals, c->minimum, c->maximum, d.minimum, d.maximum);
    TEDIT_SetCellAttr(w, c->number, &d);
}

void TEDIT_DefineRowLayout(TEDIT_WINDOW* w, const TEDIT_LAYOUT_DESC* d)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_LAYOUT_WINDOW);
    TEDIT_ROW_LAYOUT l;
    memset(&l, 0, sizeof l);
    l.templateText = d->templates ? d->templates[d->templateIndex] : nullptr;
    l.textColour = d->textColour;
    l.bkColour = d->bkColour;
    l.word = d->word;
    memcpy(l.reserved, d->kept, sizeof l.reserved);
    l.rowCallback = d->rowCallback;
    bool ended = false;
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k) {
        // The first attribute 255 ends the list, and all later cells are filled with -1 and column
        // 0 whatever the description holds there: 0, 3, 255 becomes 0, 3, -1, -1 and so on.
        if (!ended && d->cells[k].attr == 255)
            ended = true;
        l.cells[k] = ended ? -1 : d->cells[k].attr;
        l.columns[k] = ended ? 0 : d->cells[k].column;
    }
    TEDIT_SetRowLayout(w, d->number, &l);
}

// ---- placing in world units of view 0 ----

void TEDIT_MoveWindowWorld(TEDIT_WINDOW* w, double x, double y, double width, double height)
{
    Wrapped guard;
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_PLACE_WINDOW);
    short previous = GLIB_SelectView(0);
    double wpp = GLIB_GetWorldPerPixel(0);
    // Pixels per world unit: 0.002 world units per pixel give 500, so x 0.25 lands on pixel 125. A
    // scale of zero or less falls back to 1.
    double s = wpp > 0 ? 1.0 / wpp : 1.0;
    const GLIB_VIEW& v = GLIB_Views[0];
    int px = (int)(s * x + 0.5), py = (int)(s * y + 0.5);
    // DBL_MAX asks for the full extent of view 0; the full height is taken one pixel shorter.
    int pw = width == DBL_MAX ? (int)(s * (v.wx2 - v.wx1) + 0.5) : (int)(s * width + 0.5);
    int ph = height == DBL_MAX ? (int)(s * (v.wy2 - v.wy1) + 0.5 - 1) : (int)(s * height + 0.5);
    // The body's first row is passed on as it stands, so moving the window does not ask for
    // another scroll position.
    TEDIT_PlaceWindow(w, w->body.firstRow, px, py, pw, ph);
    if (previous >= 0)
        GLIB_SelectView(previous);
}

void TEDIT_MoveWindowToWorld(TEDIT_WINDOW* w, double x, double y) { TEDIT_MoveWindowWorld(w, x, y, 0, 0); }

// ---- drawing wrappers ----

void TEDIT_RedrawCurrent()
{
    Wrapped guard;
    TEDIT_WINDOW* w = TEDIT_CurrentWindow;
    if (!w)
        return;
    for (int k = 0; k < 3; ++k)
        TEDIT_RedrawSet(w, k);
}

void TEDIT_DrawCell(TEDIT_WINDOW* w, int, int row, int cell)
{
    Wrapped guard;
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_DRAW_CELL);
    TEDIT_PaintCell(w, 1, row, cell);
    // Flushed before presenting, so that the new cell is already in the back buffer when it is
    // shown.
    GLIB_FlushDrawing();
    GLIB_PresentBackBuffer(w->view);
}

void TEDIT_DrawRow(TEDIT_WINDOW* w, int set, int row)
{
    Wrapped guard;
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_DRAW_ROW);
    // Painting works on the current set, so the wanted one is swapped in and the old one put back
    // afterwards. A set number outside 0 to 2 paints the set that is current.
    TEDIT_ROW_SET* saved = w->current;
    if (set >= 0 && set <= 2)
        w->current = TEDIT_SetOf(w, set);
    TEDIT_PaintRow(w, row, w->current->hStart);
    w->current = saved;
    GLIB_FlushDrawing();
    GLIB_PresentBackBuffer(w->view);
}

short TEDIT_RunInput(TEDIT_WINDOW* w)
{
    // The state pushed here is the one TEDIT_UnderCallerState re-applies for a callback, as long
    // as nothing else has been pushed on top.
    Wrapped guard;
    return TEDIT_InputLoop(w);
}

// ---- states ----

int TEDIT_SetWindowActiveRaw(TEDIT_WINDOW* w, int flag)
{
    // Leaves the drawing state alone, so that TEDIT_SetAllWindowsActive can push it once around
    // its whole loop. A null window gives 0, the same answer as an inactive one.
    if (!w)
        return 0;
    int previous = (w->flags & TEDIT_ACTIVE) ? 1 : 0;
    if (flag)
        w->flags |= TEDIT_ACTIVE;
    else
        w->flags &= ~TEDIT_ACTIVE;
    // A hidden window only has its flag changed. The flag is set before the items are rebuilt
    // because TEDIT_BuildCellItems is given nothing but the window.
    if ((w->flags & TEDIT_SHOWN) && w->itemRow >= 0) {
        GLIB_SetRowItemStates(w->itemRow, (BYTE)(flag ? 1 : 0));
        TEDIT_BuildCellItems(w);
    }
    return previous;
}

int TEDIT_SetWindowActive(TEDIT_WINDOW* w, int flag)
{
    Wrapped guard;
    return TEDIT_SetWindowActiveRaw(w, flag);
}

void TEDIT_SetAllWindowsActive(int flag)
{
    Wrapped guard;
    // Flag 0 records each slot and switches its window off; any other flag brings back the
    // recorded state. Calls go in pairs, since each 0 overwrites the record.
    for (int i = 0; i < TEDIT_SLOT_COUNT; ++i) {
        TEDIT_WINDOW* w = TEDIT_WindowTable[i];
        if (flag == 0) {
            // The window is recorded with its flag, so a slot that has since passed to another
            // window is left alone on the way back.
            g_activeSaved[i].window = w;
            g_activeSaved[i].flag = w ? TEDIT_SetWindowActiveRaw(w, 0) : 0;
        } else if (w && g_activeSaved[i].window == w) {
            TEDIT_SetWindowActiveRaw(w, g_activeSaved[i].flag);
        }
    }
}

int TEDIT_GetBodyRowCount(TEDIT_WINDOW* w)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_BODY_ROW_COUNT);
    return w->body.count;
}

int TEDIT_SetShownState(TEDIT_WINDOW* w, int flag)
{
    // The window's own item row is shown or hidden (not one derived from its table slot).
    if (!w || w->itemRow < 10 || w->itemRow >= 40 || TEDIT_ItemRowOwner[w->itemRow - 10] != w)
        return 0;
    // From here on the item row lies between 10 and 39 and its owner entry, row 10 being entry 0,
    // names this window.
    int previous = (w->flags & TEDIT_SHOWN) ? 1 : 0;
    if (flag)
        w->flags |= TEDIT_SHOWN;
    else
        w->flags &= ~TEDIT_SHOWN;
    GLIB_ShowItemRow(w->itemRow, flag ? 1 : 0);
    // A window being shown is also raised above its siblings.
    if (flag && w->pane)
        BringWindowToTop(w->pane);
    GLIB_FlushDrawing();
    return previous;
}

int TEDIT_ShowWindow(TEDIT_WINDOW* w, int flag)
{
    Wrapped guard;
    return TEDIT_SetShownState(w, flag);
}

int TEDIT_SetCellEnabled(TEDIT_WINDOW* w, int row, int cell, int enable)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_CELL_ENABLED);
    TEDIT_ROW_SET* s = &w->body;
    // The result 0 stands both for a cell that was disabled and for a row or cell out of range.
    if (row < 0 || row >= s->count || cell < 0 || cell >= TEDIT_MAX_CELLS)
        return 0;
    char* t = TEDIT_RowText(w, s, row);
    // The cell states follow the row's text, two bytes per cell, and bit 0 set means disabled:
    // with rowWidth 40, cell 3 has its state in byte 46.
    char& st = t[w->rowWidth + 2 * cell];
    int before = (st & 1) ? 0 : 1;
    if (enable)
        st &= ~1;
    else
        st |= 1;
    if (w->flags & TEDIT_SHOWN)
        TEDIT_BuildCellItems(w);
    return before;
}

void TEDIT_SetRowCallback(TEDIT_WINDOW* w, int attr, TEDIT_CELL_CALLBACK callback)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_ROW_CALLBACK);
    if (attr < 0 || attr >= w->attrCount)
        return;
    // The callback belongs to the attribute, so it applies to every cell that uses this attribute,
    // not to a single row.
    w->attrs[attr].callback = callback;
    if (w->flags & TEDIT_SHOWN)
        TEDIT_BuildCellItems(w);
}

void TEDIT_SetRowAttrColors(TEDIT_WINDOW* w, int attr, int textColour, int bkColour)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_ATTR_COLOURS);
    if (attr < 0 || attr >= w->attrCount)
        return;
    TEDIT_CELL_ATTR& a = w->attrs[attr];
    a.textColour = textColour == 255 ? 0 : textColour;
    // 255 asks for the default ground: 7 when flag 0x01 is set on a kind other than 0 or when a
    // bit of 0xC0 is set, otherwise 15. The colours are only stored; nothing is redrawn here.
    if (bkColour == 255) {
        if (((a.flags & 0x01) && a.kind != 0) || (a.flags & 0xC0))
            bkColour = 7;
        else
            bkColour = 15;
    }
    a.bkColour = bkColour;
}

// ---- ready-made windows ----

TEDIT_WINDOW* TEDIT_CreateStringListWindow(const char* const* texts)
{
    Wrapped guard;
    int count = 0;
    // The list ends at a null pointer, and a null list counts as empty. At most 15 rows are
    // visible.
    while (texts && texts[count])
        ++count;
    TEDIT_WINDOW* w = TEDIT_NewStringList(32, nullptr, texts, std::min(count, 15), 0, -1, -1);
    EnterTable(w);
    return w;
}

// Copies the text into one buffer, cut into terminated lines, and returns the longest line's
// length in bytes. The array has one entry more than outCount, which holds the buffer; the caller
// frees that entry first, then the array.
int TEDIT_WrapLines(const char* text, int maxWidth, char*** outLines, int* outCount)
{
    size_t len = strlen(text);
    // Each source byte adds at most itself and one terminator, so twice the length plus the final
    // zero is enough even at one character per line.
    char* buf = (char*)MEM_Alloc(2 * len + 2);
    std::vector<char*> lines;
    int longest = 0;
    char* out = buf;
    char* start = out;
    int n = 0;
    for (size_t i = 0; i <= len; ++i) {
        unsigned char c = (unsigned char)text[i];
        bool end = c == 0 || c == '\n';
        // The cut waits for the next character, so a text that fits exactly leaves no empty line
        // behind: at width 4, "abcd" is one line and "abcde" becomes "abcd" and "e".
        if (!end && n >= maxWidth) {
            *out++ = 0;
            lines.push_back(start);
            longest = std::max(longest, n);
            start = out;
            n = 0;
        }
        if (end) {
            *out++ = 0;
            // Blank lines inside the text are kept, a newline at the very end adds none, and an
            // empty text still gives one empty line.
            if (c == '\n' || n > 0 || lines.empty())
                lines.push_back(start);
            longest = std::max(longest, n);
            start = out;
            n = 0;
            if (c == 0)
                break;
            continue;
        }
        // A lead byte right before the end is copied as a single character, so the loop cannot
        // step over the terminator.
        if (SJIS_IsLeadByte(c) && text[i + 1]) {
            // A double-byte character that would straddle the wrap column begins the next line.
            if (n + 2 > maxWidth && n > 0) {
                *out++ = 0;
                lines.push_back(start);
                longest = std::max(longest, n);
                start = out;
                n = 0;
            }
            *out++ = (char)c;
            *out++ = text[++i];
            n += 2;
            continue;
        }
        *out++ = (char)c;
        ++n;
    }
    char** arr = (char**)MEM_Alloc((lines.size() + 1) * sizeof(char*) + 8);
    for (size_t i = 0; i < lines.size(); ++i)
        arr[i] = lines[i];
    arr[lines.size()] = buf;  // the owner of the texts, freed with the array
    *outLines = arr;
    *outCount = (int)lines.size();
    return longest;
}

TEDIT_WINDOW* TEDIT_CreateMessageWindow(int textColour, int placement, int maxWidth, const char* title,
                                        const char* format, ...)
{
    Wrapped guard;
    if (!format)
        format = "";
    // Longer results are cut: a format of 20 characters gets 552 bytes, room for 551 characters.
    size_t size = strlen(format) * 2 + 512;
    char* text = (char*)MEM_Alloc(size);
    va_list args;
    va_start(args, format);
    vsnprintf(text, size, format, args);
    va_end(args);
    text[size - 1] = 0;
    int limit = (maxWidth >= 1 && maxWidth <= 100) ? maxWidth : 100;
    char** lines = nullptr;
    int count = 0;
    int longest = TEDIT_WrapLines(text, limit, &lines, &count);
    TEDIT_WINDOW_DESC d;
    memset(&d, 0, sizeof d);
    // Bit 0x01 gives the window a caption, so it is set only when there is a title.
    d.style = 0x56AAA0 | (title ? 1 : 0);
    d.title = title;
    // maxWidth is also the least width: 40 gives 40 columns even if the longest line has 25. With
    // 0 the text alone decides, wrapped at 100.
    d.columns = (int16_t)std::max((int)(uint8_t)maxWidth, longest);
    d.capacity = count;
    int x = 0, y = 0;
    // When fewer rows fit than there are lines, TEDIT_CreateWindow sees bodyRows below capacity
    // and sets its flag for that.
    d.bodyRows = GLIB_FitListWindow(d.style, d.columns, count, placement, &x, &y);
    TEDIT_WINDOW* w = TEDIT_CreateWindow(&d);
    if (w) {
        TEDIT_CELL_DESC cells[2];
        memset(cells, 0, sizeof cells);
        cells[0].number = 0;
        cells[0].type = 1;
        cells[0].width = (uint16_t)d.columns;
        cells[0].textColour = textColour;
        cells[0].bkColour = 255;
        cells[1].number = 255;
        for (int i = 0; cells[i].number != 255; ++i)
            TEDIT_DefineCellAttr(w, &cells[i]);
        TEDIT_LAYOUT_DESC layout;
        memset(&layout, 0, sizeof layout);
        layout.number = 0;
        layout.textColour = 255;
        layout.bkColour = 255;
        layout.cells[0].attr = 0;
        layout.cells[1].attr = 255;
        TEDIT_DefineRowLayout(w, &layout);
        TEDIT_ROW_SET* saved = w->current;
        // The lines belong in the body, so it is made current while they are appended, and the
        // former set comes back afterwards.
        w->current = &w->body;
        for (int k = 0; k < count && w->body.count < w->body.capacity; ++k) {
            int row = TEDIT_AppendRow(w, 0, 0, 0, nullptr);
            if (row >= 0)
                TEDIT_SetCell(w, row, 0, lines[k], 0);
        }
        w->current = saved;
        // The fitting gave pixels while the move takes world units, so the position is scaled here
        // and turned back into pixels there.
        double wpp = GLIB_GetWorldPerPixel(0);
        TEDIT_MoveWindowToWorld(w, x * wpp, y * wpp);
        // A message window stands for a step that follows at once: it must be seen meanwhile.
        GLIB_ShowDrawingNow();
    }
    // This entry is the buffer holding all the lines, so it must be freed while the array can
    // still be read. The three blocks are released even if no window was created.
    GlobalFree(lines[count]);
    GlobalFree(lines);
    GlobalFree(text);
    return w;
}

// ---- start-up ----

void TEDIT_ResetGlobals()
{
    // Ends only because TEDIT_Destroy lowers TEDIT_LiveCount; the last live window goes first.
    while (TEDIT_LiveCount > 0) {
        TEDIT_WINDOW* w = TEDIT_LiveWindows[TEDIT_LiveCount - 1];
        TEDIT_Destroy(&w);
    }
    memset(TEDIT_WindowTable, 0, sizeof TEDIT_WindowTable);
    memset(TEDIT_ItemRowOwner, 0, sizeof TEDIT_ItemRowOwner);
    memset(g_activeSaved, 0, sizeof g_activeSaved);
    // Popped one by one rather than cleared, because each pop also frees what the state holds; the
    // oldest state is the last one restored.
    while (!States().empty())
        TEDIT_PopDrawState();
    TEDIT_CurrentWindow = nullptr;
}
