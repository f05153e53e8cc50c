// The TEDIT input loop: keys and clicks of one list window, in-place editing of input cells with
// validation, toggles and choices, cursor movement, paging, row sets, and the callbacks.
#include "ui/tedit.h"
#include "ui/tedit_internal.h"
#include "ui/tedit_error_sites.h"
#include "sys/s_memory.h"
#include "sys/sys_text.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_panes.h"
#include "glib/glib_textinput.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
bool g_running = false;

bool Alive(TEDIT_WINDOW* w)
{
    for (int i = 0; i < TEDIT_LiveCount; ++i)
        if (TEDIT_LiveWindows[i] == w)
            return true;
    return false;
}

void MoveToEnd(TEDIT_WINDOW* w)
{
    for (int i = 0; i < TEDIT_LiveCount; ++i)
        if (TEDIT_LiveWindows[i] == w) {
            memmove(&TEDIT_LiveWindows[i], &TEDIT_LiveWindows[i + 1], sizeof(TEDIT_WINDOW*) * (TEDIT_LiveCount - 1 - i));
            TEDIT_LiveWindows[TEDIT_LiveCount - 1] = w;
            return;
        }
}

void CursorCallback(TEDIT_WINDOW* w)
{
    if (!w->cursorCallback || !w->current)
        return;
    TEDIT_ROW_SET* s = w->current;
    TEDIT_UnderCallerState([&] { w->cursorCallback(w, TEDIT_RowSetIndex(w, s), s->cursorRow, s->cursorCell); });
}

struct CellInfo {
    const TEDIT_ROW_LAYOUT* layout = nullptr;
    const TEDIT_CELL_ATTR* attr = nullptr;
    int set = 1, row = -1, cell = -1, column = 0;
    bool disabled = false;
    char text[512] = "";
};

CellInfo LoadCell(TEDIT_WINDOW* w)
{
    CellInfo c;
    TEDIT_ROW_SET* s = w->current;
    if (!s || s->count <= 0)
        return c;
    c.set = TEDIT_RowSetIndex(w, s);
    c.row = s->cursorRow;
    c.cell = s->cursorCell;
    c.layout = TEDIT_RowLayout(w, s, c.row);
    if (!c.layout || c.cell < 0 || c.cell >= TEDIT_LayoutCellCount(c.layout))
        return c;
    c.attr = TEDIT_CellAttr(w, c.layout->cells[c.cell]);
    c.column = c.layout->columns[c.cell];
    c.disabled = TEDIT_CellDisabled(w, s, c.row, c.cell);
    if (c.attr) {
        const char* rt = TEDIT_RowText(w, s, c.row);
        int n = std::max(0, std::min((int)c.attr->width, std::min(w->rowWidth - c.column, 510)));
        char bytes[512];
        memcpy(bytes, n > 0 ? rt + c.column : "", n);
        bytes[n] = 0;
        TEDIT_FormatField(c.text, bytes, std::min((int)c.attr->width, 510));
    }
    return c;
}

// The window whose input loop runs now (the innermost loop); in-place editing starts only there,
// so that scrolling a list never takes the keys of another loop.
TEDIT_WINDOW* g_loopWindow = nullptr;

// A cell edit that a scroll interrupted: the typed text and caret come back when the same cell
// is edited again, so that scrolling never loses what was typed.
struct SuspendedEdit {
    TEDIT_WINDOW* window = nullptr;
    int set = -1, row = -1, cell = -1;
    int caret = 0;
    char text[GLIB_TEXT_INPUT_MAX + 2] = "";
} g_suspended;

bool CursorRowVisible(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (s != &w->body)
        return true;
    return s->cursorRow >= s->firstRow && s->cursorRow < s->firstRow + std::max(1, s->visibleRows);
}

bool StartEdit(TEDIT_WINDOW* w)
{
    CellInfo c = LoadCell(w);
    const bool resume = g_suspended.window == w && g_suspended.set == c.set && g_suspended.row == c.row &&
                        g_suspended.cell == c.cell;
    if (g_suspended.window == w && !resume)
        g_suspended = SuspendedEdit{};  // the cursor went elsewhere: the interrupted text is dropped
    if (!c.attr || c.disabled || !(c.attr->flags & (0x01 | 0x08)) || c.attr->width < 1 || !CursorRowVisible(w)) {
        if (GLIB_TextInputOn)
            GLIB_EndTextInput();
        return false;
    }
    int r[4];
    if (!TEDIT_GetCellRect(w, c.set, c.row, c.cell, r))
        return false;
    short previous = GLIB_SelectView(w->view);
    int width = std::min((int)c.attr->width, GLIB_TEXT_INPUT_MAX);
    GLIB_BeginTextInput(1, 0, r[0], r[1] - 1, width, width);
    char initial[512];
    strcpy(initial, resume ? g_suspended.text : c.text);
    if (!resume)
        SYS_TrimBlanks(1, initial);
    GLIB_PresetInputText(width, "");
    GLIB_SetInputText(initial);
    if (resume && g_suspended.caret > 0)
        GLIB_InputMoveCaret(g_suspended.caret);
    GLIB_StartTextInput();
    if (previous >= 0)
        GLIB_SelectView(previous);
    g_suspended = SuspendedEdit{};
    return true;
}

void Trim(char* t, bool leading)
{
    SYS_TrimBlanks(leading ? 2 : 1, t);
}

// Formats and checks a typed value; false when the value is refused.
bool FormatValue(const TEDIT_CELL_ATTR* a, const char* typed, char* out)
{
    char t[512];
    strncpy(t, typed, 510);
    t[510] = 0;
    SYS_TrimBlanks(2, t);
    if (a->kind <= 1 || !t[0]) {
        strcpy(out, a->kind <= 1 ? typed : "");
        return true;
    }
    double v = 0;
    if (SYS_ParseReal(t, &v) == 0)
        return false;
    double lo = 0, hi = 0;
    bool integer = a->kind != 20 && a->kind != 21;
    switch (a->kind) {
    case 2: lo = (int8_t)a->minimum[0]; hi = (int8_t)a->maximum[0]; break;
    case 3: lo = a->minimum[0]; hi = a->maximum[0]; break;
    case 6: { int16_t x, y; memcpy(&x, a->minimum, 2); memcpy(&y, a->maximum, 2); lo = x; hi = y; break; }
    case 7: { uint16_t x, y; memcpy(&x, a->minimum, 2); memcpy(&y, a->maximum, 2); lo = x; hi = y; break; }
    case 4: case 8: { int32_t x, y; memcpy(&x, a->minimum, 4); memcpy(&y, a->maximum, 4); lo = x; hi = y; break; }
    case 5: case 9: { uint32_t x, y; memcpy(&x, a->minimum, 4); memcpy(&y, a->maximum, 4); lo = x; hi = y; break; }
    case 20: { float x, y; memcpy(&x, a->minimum, 4); memcpy(&y, a->maximum, 4); lo = x; hi = y; break; }
    case 21: memcpy(&lo, a->minimum, 8); memcpy(&hi, a->maximum, 8); break;
    default: break;
    }
    if (integer && v != std::floor(v))
        return false;
    if ((lo != 0 || hi != 0) && (v < lo || v > hi))
        return false;
    if (integer)
        snprintf(out, 511, "%.0f", v);
    else
        snprintf(out, 511, "%.*f", (int)a->decimals, v);
    if ((int)strlen(out) > a->width)
        return false;
    return true;
}

void PaintCurrent(TEDIT_WINDOW* w, const CellInfo& c)
{
    TEDIT_PaintCell(w, c.set, c.row, c.cell);
    GLIB_FlushDrawing();
    GLIB_PresentBackBuffer(w->view);
}

void SetNeighbour(TEDIT_WINDOW* w, const CellInfo& c, int value)
{
    if (!c.attr)
        return;
    int targets[2] = {(c.attr->flags & 0x100) ? c.cell - 1 : -1, (c.attr->flags & 0x200) ? c.cell + 1 : -1};
    for (int t : targets) {
        if (t < 0 || t >= TEDIT_LayoutCellCount(c.layout))
            continue;
        char text[512];
        int old = 0;
        TEDIT_GetCell(w, c.row, t, text, &old);
        TEDIT_SetCell(w, c.row, t, text, value);
        TEDIT_PaintCell(w, c.set, c.row, t);
    }
}

// 0 stored or nothing to do, 1 refused (keep editing), 2 forgotten.
int Commit(TEDIT_WINDOW* w, const CellInfo& c, bool editing, bool asItStands)
{
    if (!c.attr || !(c.attr->flags & 0x01) || c.disabled)
        return 0;
    if (g_suspended.window == w)
        g_suspended = SuspendedEdit{};
    char typed[512];
    if (asItStands) {
        strcpy(typed, c.text);
    } else {
        strcpy(typed, GLIB_GetInputText());
        char a[512], b[512];
        strcpy(a, typed);
        strcpy(b, c.text);
        Trim(a, c.attr->kind != 1);
        Trim(b, c.attr->kind != 1);
        if (!editing || strcmp(a, b) == 0) {
            PaintCurrent(w, c);
            return 0;
        }
    }
    char value[512];
    if (!FormatValue(c.attr, typed, value)) {
        if (GLIB_BeepEnabled)
            GLIB_Beep(2);
        return 1;
    }
    if (c.attr->callback) {
        short r = 0;
        char cbText[512];
        strcpy(cbText, value);
        TEDIT_CELL_CALLBACK cb = c.attr->callback;
        TEDIT_UnderCallerState([&] { r = cb(w, c.set, c.row, c.cell, cbText); });
        if (!Alive(w))
            return 2;
        if (r == 1)
            return 2;
        if (r == 2)
            strcpy(value, cbText);
    }
    TEDIT_SetCell(w, c.row, c.cell, value, 0);
    PaintCurrent(w, c);
    if (c.attr->flags & 0x300) {
        int n = atoi(typed);
        SetNeighbour(w, c, n);
    }
    return 0;
}

int FindItem(TEDIT_WINDOW* w, int set, int row, int cell)
{
    int tag = set == 0 ? TEDIT_ITEM_HEADER : set == 2 ? TEDIT_ITEM_FOOTER : TEDIT_ITEM_BODY;
    for (int i = 0; i < w->itemCount; ++i)
        if (w->items[i].value == (tag | cell) && TEDIT_ItemRowIndex(&w->items[i]) == row)
            return i;
    return -1;
}

void Toggle(TEDIT_WINDOW* w, const CellInfo& c, int newValue)
{
    char label[512];
    int old = 0;
    TEDIT_GetCell(w, c.row, c.cell, label, &old);
    if (newValue < 0)
        newValue = old ? 0 : 1;
    if (c.attr->callback) {
        short r = 0;
        char state[4] = {(char)(newValue ? '1' : '0'), 0};
        TEDIT_CELL_CALLBACK cb = c.attr->callback;
        TEDIT_UnderCallerState([&] { r = cb(w, c.set, c.row, c.cell, state); });
        if (r != 0 || !Alive(w))
            return;
    }
    TEDIT_SetCell(w, c.row, c.cell, label, newValue);
    PaintCurrent(w, c);
    SetNeighbour(w, c, newValue);
}

void SetChoice(TEDIT_WINDOW* w, const CellInfo& c, int index)
{
    TEDIT_SetCell(w, c.row, c.cell, nullptr, index);
    PaintCurrent(w, c);
}

// Built-in row insert: a blank row of the layout at `row`; gives its storage slot or -1 when the
// set is full.
int InsertAt(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int layout)
{
    if (!s->order || s->count >= s->capacity)
        return -1;
    row = std::max(0, std::min(row, s->count));
    int slot = s->order[s->count];
    memmove(&s->order[row + 1], &s->order[row], sizeof(int32_t) * (s->count - row));
    s->order[row] = slot;
    s->entries[slot].layout = layout;
    s->entries[slot].tag1 = s->entries[slot].tag2 = 0;
    char* t = s->texts + (size_t)slot * (w->rowWidth + TEDIT_CELL_STATE_BYTES);
    memset(t, ' ', w->rowWidth);
    memset(t + w->rowWidth, 0, TEDIT_CELL_STATE_BYTES);
    ++s->count;
    return slot;
}

void DeleteAt(TEDIT_ROW_SET* s, int row)
{
    if (row < 0 || row >= s->count)
        return;
    int slot = s->order[row];
    memmove(&s->order[row], &s->order[row + 1], sizeof(int32_t) * (s->count - 1 - row));
    s->order[s->count - 1] = slot;
    --s->count;
    if (s->cursorRow >= s->count)
        s->cursorRow = std::max(0, s->count - 1);
}

// Insert (or delete) at the cursor row through the window's callback or the built-in operation;
// false when the callback destroyed the window.
bool InsertOrDelete(TEDIT_WINDOW* w, bool remove, int row)
{
    TEDIT_ROW_SET* s = w->current;
    TEDIT_ROW_CALLBACK cb = remove ? w->deleteCallback : w->insertCallback;
    if (row >= 0 && row < s->count && s->entries[s->order[row]].tag1 == -1)
        cb = nullptr;
    if (cb) {
        int set = TEDIT_RowSetIndex(w, s);
        TEDIT_UnderCallerState([&] { cb(w, set, row); });
        return Alive(w);
    }
    if (remove) {
        DeleteAt(s, row);
    } else if (s->count > 0) {
        int layout = s->entries[s->order[std::max(0, std::min(row, s->count - 1))]].layout;
        InsertAt(w, s, row, layout);
    }
    return true;
}

void Refresh(TEDIT_WINDOW* w)
{
    TEDIT_BuildCellItems(w);
    TEDIT_RedrawSet(w, TEDIT_RowSetIndex(w, w->current));
    TEDIT_ShowCursorRow(w);
}

void InsertRow(TEDIT_WINDOW* w, bool remove)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || !s->order)
        return;
    if (!InsertOrDelete(w, remove, s->cursorRow))
        return;
    Refresh(w);
}

// F6: the selected rows (or the cursor row) go into the window's copy buffer and are deleted.
void CutRows(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || s->count <= 0)
        return;
    int a = s->cursorRow, b = s->cursorRow;
    if (s == &w->body && w->selFirst >= 0 && w->selLast >= 0) {
        a = std::min(w->selFirst, w->selLast);
        b = std::max(w->selFirst, w->selLast);
    }
    a = std::max(0, a);
    b = std::min(b, s->count - 1);
    if (a > b)
        return;
    int bytes = w->rowWidth + TEDIT_CELL_STATE_BYTES;
    if (w->copyBuffer)
        GlobalFree(w->copyBuffer);
    w->copyBuffer = (char*)MEM_Alloc((unsigned long long)(b - a + 1) * bytes);
    for (int r = a; r <= b; ++r)
        memcpy(w->copyBuffer + (size_t)(r - a) * bytes, TEDIT_RowText(w, s, r), bytes);
    w->copyCount = b - a + 1;
    w->copyLayout = s->entries[s->order[a]].layout;
    for (int r = b; r >= a; --r)
        if (!InsertOrDelete(w, true, r))
            return;
    w->selFirst = w->selLast = -1;
    s->cursorRow = std::min(a, std::max(0, s->count - 1));
    Refresh(w);
}

// F7: the copied rows come back at the cursor row when its layout is theirs.
void PasteRows(TEDIT_WINDOW* w)
{
    TEDIT_ROW_SET* s = w->current;
    if (!s || w->copyCount <= 0 || !w->copyBuffer)
        return;
    int at = std::max(0, std::min(s->cursorRow, s->count));
    if (s->count > 0 && at < s->count && s->entries[s->order[at]].layout != w->copyLayout)
        return;
    int bytes = w->rowWidth + TEDIT_CELL_STATE_BYTES;
    bool stop = false;
    for (int k = 0; k < w->copyCount && !stop; ++k) {
        int slot = InsertAt(w, s, at + k, w->copyLayout);
        if (slot < 0)
            break;
        memcpy(s->texts + (size_t)slot * bytes, w->copyBuffer + (size_t)k * bytes, bytes);
        const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, at + k);
        for (int c = 0; c < TEDIT_LayoutCellCount(l) && !stop; ++c) {
            const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[c]);
            if (!a || !(a->flags & 0x01) || !a->callback)
                continue;
            char text[512];
            TEDIT_GetCell(w, at + k, c, text, nullptr);
            short r = 0;
            int set = TEDIT_RowSetIndex(w, s), row = at + k;
            TEDIT_CELL_CALLBACK cb = a->callback;
            TEDIT_UnderCallerState([&] { r = cb(w, set, row, c, text); });
            if (!Alive(w))
                return;
            stop = r == 1;
        }
    }
    Refresh(w);
}


void WriteContents(TEDIT_WINDOW* w)
{
    char name[32];
    for (int i = 0; i < 1000; ++i) {
        snprintf(name, sizeof name, "win.%3.3d", i);
        if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES)
            continue;
        FILE* f = fopen(name, "wt");
        if (!f)
            return;
        TEDIT_ROW_SET* sets[3] = {&w->header, &w->body, &w->footer};
        for (TEDIT_ROW_SET* s : sets)
            for (int r = 0; r < s->count; ++r) {
                const char* t = TEDIT_RowText(w, s, r);
                fprintf(f, "%.*s\n", w->rowWidth, t);
            }
        fclose(f);
        return;
    }
}

const int kKeys[] = {13, 32, 338, 339, 336, 337, 352, 353, 340, 341, 358, 359, 9, 360, 24, 3, 22,
                     49, 50, 51, 52, 53, 54, 55, 56, 57, 23};
}  // namespace

short TEDIT_InputLoop(TEDIT_WINDOW* w)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_INPUT_LOOP);
    GLIB_ATTR savedAttr;
    GLIB_SaveAttributes(&savedAttr);
    short savedSegment = GLIB_State.openSegment;
    if (savedSegment >= 0) {
        GLIB_FlushDrawing();
        GLIB_State.openSegment = -1;
    }
    short previousView = GLIB_SelectView(w->view);
    GLIB_KEY_ENTRY savedKeys[GLIB_KEY_TABLE_SIZE];
    memcpy(savedKeys, GLIB_KeyTable, sizeof savedKeys);
    short savedInUse = GLIB_KeyTableInUse;
    for (int k : kKeys)
        GLIB_RegisterKey(k);
    if (w->flags & TEDIT_ROW_KEYS) {
        GLIB_RegisterKey(390);
        GLIB_RegisterKey(391);
    }
    bool wasRunning = g_running;
    TEDIT_WINDOW* outerLoopWindow = g_loopWindow;
    g_running = true;
    TEDIT_CurrentWindow = w;
    TEDIT_ChooseSetWithStop(w);
    TEDIT_SnapCursor(w);
    CursorCallback(w);
    TEDIT_SetCursorWindow(w);
    TEDIT_WINDOW* first = w;
    short code = 0;
    bool repeat = false;
    short pending = 0;
    for (;;) {
        if (!Alive(w))
            break;
        g_loopWindow = w;
        bool editing = StartEdit(w);
        TEDIT_UpdateScrollBar(w);
        short ev;
        if (repeat) {
            ev = pending;
            repeat = false;
        } else {
            if (GLIB_State.currentView != w->view)
                GLIB_SelectView(w->view);
            ev = GLIB_InputLoop();
        }
        // The cell cursor is taken away while the event changes the window and shown again after.
        TEDIT_SetCursorWindow(nullptr);
        // A click on another live list window moves the loop there.
        if (ev == GLIB_INPUT_PICK) {
            TEDIT_WINDOW* other = TEDIT_OwnerOfItemRow(GLIB_Input.pickedRow);
            if (other && other != w && Alive(other)) {
                int v = GLIB_Input.pickedValue;
                if (GLIB_TextInputOn)
                    GLIB_EndTextInput();
                w = other;
                w->current = (v & TEDIT_ITEM_HEADER) ? &w->header : (v & TEDIT_ITEM_FOOTER) ? &w->footer : &w->body;
                editing = false;
            }
        }
        MoveToEnd(w);
        if (Alive(first) && first != w)
            TEDIT_DrawCurrentCell(first);
        TEDIT_DrawCurrentCell(w);
        CellInfo c = LoadCell(w);
        bool committed = false;
        int key = ev == GLIB_INPUT_KEY ? GLIB_Input.key : 0;
        if (ev == GLIB_INPUT_ENTER || (ev == GLIB_INPUT_KEY && ((key >= 338 && key <= 341) || key == 360))) {
            int r = Commit(w, c, editing, key == 360);
            if (!Alive(w))
                break;
            if (r == 1 || r == 2)
                continue;
            committed = c.attr && (c.attr->flags & 0x01);
            c = LoadCell(w);
        }
        TEDIT_ROW_SET* s = w->current;
        bool cursorKeys = (w->flags & TEDIT_CURSOR_KEYS) != 0;
        unsigned flags = c.attr ? c.attr->flags : 0;
        bool end = false;
        if (ev == GLIB_INPUT_ENTER) {
            if (cursorKeys) {
                TEDIT_StepCell(w, 1);
                TEDIT_ShowCursorRow(w);
            }
        } else if (ev == GLIB_INPUT_KEY) {
            bool body = s == &w->body;
            int vis = s->visibleRows;
            switch (key) {
            case 13:
            case 32:
                if (flags & (0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80)) {
                    int item = FindItem(w, c.set, c.row, c.cell);
                    if (item >= 0) {
                        GLIB_SetPickedItem(w->itemRow, item);
                        pending = GLIB_INPUT_PICK;
                        repeat = true;
                    }
                } else if (key == 13 && (w->flags & (TEDIT_END_ON_COMMIT | TEDIT_END_ON_ENTER))) {
                    code = GLIB_INPUT_KEY;
                    end = true;
                }
                break;
            case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
                if (c.attr && (flags & 0x30) && !c.disabled) {
                    if (key <= 50)
                        Toggle(w, c, key == 49 ? 0 : 1);
                } else if (c.attr && (flags & 0xC0) && !c.disabled) {
                    int n = key - 48;
                    if (n <= c.attr->choiceCount)
                        SetChoice(w, c, n - 1);
                } else {
                    code = GLIB_INPUT_KEY;
                    end = true;
                }
                break;
            case 338:
            case 339:
                if (cursorKeys) {
                    int dir = key == 338 ? -1 : 1;
                    if (TEDIT_MoveRows(w, dir) == 1 && body && s->visibleRows < s->count) {
                        int f = std::max(0, std::min(s->firstRow + dir, s->count - s->visibleRows));
                        TEDIT_ScrollToRow(w, f, s->hStart);
                    } else {
                        TEDIT_ShowCursorRow(w);
                    }
                }
                break;
            case 336:
            case 337:
                if (cursorKeys) {
                    short landed = TEDIT_MoveRows(w, key == 336 ? vis : -vis);
                    if (body) {
                        int f = key == 336 ? s->firstRow + vis : s->firstRow - vis;
                        f = std::max(0, std::min(f, std::max(0, s->count - vis)));
                        TEDIT_ScrollToRow(w, f, s->hStart);
                    }
                    if (landed == 0)
                        TEDIT_ShowCursorRow(w);
                }
                break;
            case 352:
                if (cursorKeys && s->count > 0) {
                    s->cursorRow = s->count - 1;
                    s->cursorCell = 0;
                    TEDIT_SeekStop(w, 0);
                    TEDIT_ShowCursorRow(w);
                }
                break;
            case 353:
                if (cursorKeys && s->count > 0) {
                    s->cursorRow = 0;
                    s->cursorCell = 0;
                    if (body)
                        TEDIT_ScrollToRow(w, 0, s->hStart);
                    TEDIT_SnapCursor(w);
                }
                break;
            case 340:
            case 341:
                if (cursorKeys && s->cursorRow >= (body ? s->firstRow : 0) &&
                    s->cursorRow < (body ? s->firstRow : 0) + s->visibleRows) {
                    TEDIT_StepCell(w, key == 340 ? -1 : 1);
                    TEDIT_ShowCursorRow(w);
                }
                break;
            case 358:
                InsertRow(w, false);
                break;
            case 359:
                InsertRow(w, true);
                break;
            case 9: {
                TEDIT_ROW_SET* order[3] = {&w->body, &w->footer, &w->header};
                int at = s == &w->body ? 0 : s == &w->footer ? 1 : 2;
                for (int k = 1; k <= 3; ++k) {
                    TEDIT_ROW_SET* n = order[(at + k) % 3];
                    if (n->count > 0 && TEDIT_SetHasStop(w, n)) {
                        w->current = n;
                        TEDIT_SnapCursor(w);
                        break;
                    }
                }
                break;
            }
            case 360:
                break;
            case 390:
            case 391:
                if (w->flags & TEDIT_ROW_KEYS) {
                    if (key == 390)
                        CutRows(w);
                    else
                        PasteRows(w);
                } else {
                    code = GLIB_INPUT_KEY;
                    end = true;
                }
                break;
            case 3:
            case 24:
            case 22:
                // The clipboard operations of the list windows are not provided here.
                break;
            case 23:
                WriteContents(w);
                break;
            default:
                code = GLIB_INPUT_KEY;
                end = true;
                break;
            }
        } else if (ev == GLIB_INPUT_PICK && TEDIT_OwnerOfItemRow(GLIB_Input.pickedRow) == w &&
                   (w->flags & TEDIT_CURSOR_KEYS)) {
            int v = GLIB_Input.pickedValue;
            if (GLIB_TextInputOn)
                GLIB_EndTextInput();
            if (v == TEDIT_ITEM_PAGE_UP || v == TEDIT_ITEM_PAGE_DOWN) {
                TEDIT_OnItemClick(GLIB_Input.pickedRow, GLIB_Input.pickedItem);
            } else {
                const GLIB_ITEM& it = GLIB_ItemRows[GLIB_Input.pickedRow].items[GLIB_Input.pickedItem];
                int set = (v & TEDIT_ITEM_HEADER) ? 0 : (v & TEDIT_ITEM_FOOTER) ? 2 : 1;
                w->current = TEDIT_SetOf(w, set);
                w->current->cursorRow = TEDIT_ItemRowIndex(&it);
                w->current->cursorCell = (int16_t)(v & 0xFFFF);
                c = LoadCell(w);
                flags = c.attr ? c.attr->flags : 0;
                if (flags & 0x30) {
                    Toggle(w, c, -1);
                } else if (flags & 0x40) {
                    int r[4];
                    if (c.attr->choices && TEDIT_GetCellRect(w, set, c.row, c.cell, r)) {
                        POINT p = {r[0], w->clientHeight - 1 - (r[1] - w->current->spacing / 2)};
                        ClientToScreen(w->pane, &p);
                        HWND parent = GetParent(w->pane);
                        ScreenToClient(parent, &p);
                        RECT pr;
                        GetClientRect(parent, &pr);
                        int prevActive = TEDIT_SetWindowActiveRaw(w, 0);
                        short flag1 = GLIB_EndFlags[w->view][1], flag2 = GLIB_EndFlags[w->view][2];
                        int value = 0;
                        char text[512];
                        TEDIT_GetCell(w, c.row, c.cell, text, &value);
                        int picked = TEDIT_PickFromList(w->view, c.attr->choices, value, c.attr->width - 2, p.x,
                                                        pr.bottom - p.y);
                        if (Alive(w)) {
                            if (!flag1)
                                GLIB_ClearViewGroupFlag(1, w->view);
                            if (!flag2)
                                GLIB_ClearViewGroupFlag(2, w->view);
                            TEDIT_SetWindowActiveRaw(w, prevActive);
                            if (picked >= 0) {
                                w->current = TEDIT_SetOf(w, set);
                                SetChoice(w, c, picked);
                            }
                        }
                    }
                } else if (flags & 0x80) {
                    int value = 0;
                    char text[512];
                    TEDIT_GetCell(w, c.row, c.cell, text, &value);
                    int n = c.attr->choiceCount;
                    SetChoice(w, c, n > 0 ? (value + 1) % n : 0);
                }
                if (!Alive(w))
                    break;
                if (flags & 0x02) {
                    if (TEDIT_OnItemClick(GLIB_Input.pickedRow, GLIB_Input.pickedItem)) {
                        if (!Alive(w))
                            break;
                    } else if (!(flags & 0x04)) {
                        code = GLIB_INPUT_PICK;
                        end = true;
                    }
                }
            }
        } else {
            code = ev;
            end = true;
        }
        if (!Alive(w))
            break;
        CursorCallback(w);
        if (end)
            break;
        TEDIT_SetCursorWindow(w);
        if ((w->flags & TEDIT_END_ON_COMMIT) && committed) {
            code = GLIB_INPUT_ENTER;
            break;
        }
        if ((w->flags & TEDIT_END_ON_ENTER) && ev == GLIB_INPUT_ENTER) {
            code = GLIB_INPUT_ENTER;
            break;
        }
    }
    if (GLIB_TextInputOn)
        GLIB_EndTextInput();
    if (g_suspended.window == w || g_suspended.window == first)
        g_suspended = SuspendedEdit{};
    g_running = wasRunning;
    g_loopWindow = outerLoopWindow;
    memcpy(GLIB_KeyTable, savedKeys, sizeof savedKeys);
    GLIB_KeyTableInUse = savedInUse;
    if (previousView >= 0 && previousView < GLIB_VIEW_COUNT && GLIB_Views[previousView].defined)
        GLIB_SelectView(previousView);
    else
        GLIB_SelectView(0);
    GLIB_RestoreAttributes(&savedAttr);
    if (savedSegment >= 0 && GLIB_Segments[savedSegment].buffer) {
        GLIB_State.openSegment = savedSegment;
        GLIB_Segments[savedSegment].buffer->position = GLIB_Segments[savedSegment].length;
    }
    TEDIT_SetCursorWindow(nullptr);
    return code;
}

int TEDIT_EditCellInPlace(TEDIT_WINDOW* w)
{
    if (!w || w != g_loopWindow || !Alive(w))
        return 0;
    return StartEdit(w) ? 1 : 0;
}

void TEDIT_SuspendCellEdit(TEDIT_WINDOW* w)
{
    if (!GLIB_TextInputOn)
        return;
    if (w && w == g_loopWindow && w->current) {
        TEDIT_ROW_SET* s = w->current;
        g_suspended.window = w;
        g_suspended.set = TEDIT_RowSetIndex(w, s);
        g_suspended.row = s->cursorRow;
        g_suspended.cell = s->cursorCell;
        g_suspended.caret = GLIB_TextInput.caret;
        snprintf(g_suspended.text, sizeof g_suspended.text, "%s", GLIB_GetInputText());
    }
    GLIB_EndTextInput();
}

bool TEDIT_OnListScroll(HWND pane, WPARAM wParam)
{
    TEDIT_WINDOW* w = nullptr;
    for (int i = 0; i < TEDIT_LiveCount; ++i)
        if (TEDIT_LiveWindows[i] && TEDIT_LiveWindows[i]->pane == pane)
            w = TEDIT_LiveWindows[i];
    if (!w)
        return false;
    const bool loopWindow = w == g_loopWindow;
    TEDIT_SuspendCellEdit(w);
    if (loopWindow)
        TEDIT_DrawCurrentCell(w);
    TEDIT_PushDrawState();
    TEDIT_SetCursorWindow(nullptr);
    short previous = GLIB_SelectView(w->view);
    const TEDIT_ROW_SET& b = w->body;
    const int rows = b.count, top = b.firstRow, visible = b.visibleRows > 0 ? b.visibleRows : 1;
    const bool scrollable = rows > visible;
    int row = top;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: if (scrollable) row = top - 1; break;
    case SB_LINEDOWN: if (scrollable) row = top + 1; break;
    case SB_PAGEUP: if (scrollable) row = top - visible; break;
    case SB_PAGEDOWN: if (scrollable) row = top + visible; break;
    case SB_TOP: if (scrollable) row = 0; break;
    case SB_BOTTOM: if (scrollable) row = rows - visible; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = (rows - 1) * (int)(short)HIWORD(wParam) / 1000; break;
    }
    if (row > rows - visible)
        row = rows - visible;
    if (row < 0)
        row = 0;
    TEDIT_ScrollToRow(w, row, b.hStart);
    SetScrollPos(pane, SB_VERT, rows < 2 ? 0 : row * 1000 / (rows - 1), TRUE);
    if (previous >= 0 && GLIB_Views[previous].defined)
        GLIB_SelectView(previous);
    TEDIT_PopDrawState();
    // The loop goes on waiting: its cell cursor and the cell's edit come back where the rows now are.
    if (loopWindow && Alive(w)) {
        TEDIT_SetCursorWindow(w);
        TEDIT_EditCellInPlace(w);
    }
    return true;
}

int TEDIT_SetInputMode(TEDIT_WINDOW* w, int on)
{
    if (!w)
        return 0;
    int previous = (w->flags & TEDIT_INPUT_MODE) ? 1 : 0;
    if (on)
        w->flags |= TEDIT_INPUT_MODE;
    else
        w->flags &= ~TEDIT_INPUT_MODE;
    return previous;
}

int TEDIT_RunListInput(short* code)
{
    for (int i = TEDIT_LiveCount - 1; i >= 0; --i) {
        TEDIT_WINDOW* w = TEDIT_LiveWindows[i];
        if ((w->flags & TEDIT_INPUT_MODE) && (w->flags & TEDIT_SHOWN)) {
            *code = TEDIT_InputLoop(w);
            return 1;
        }
    }
    return 0;
}
