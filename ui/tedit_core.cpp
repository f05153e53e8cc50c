// TEDIT windows: the window record with its three row sets, row layouts and cell attributes,
// creation on a free view and device slot, rows, placing and destruction.
#include "ui/tedit_internal.h"
#include "mfc/sjis.h"
#include "ui/tedit.h"
#include "sys/sys_gui_thread.h"
#include "glib/device_slots.h"
#include "ui/tedit_error_sites.h"
#include "sys/s_memory.h"
#include "sys/sys_text.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_panes.h"
#include "glib/glib_textinput.h"
#include "survey3d/geo_2d.h"
#include <algorithm>
#include <cstring>

// Builds, fills, places and tears down list windows whose rows fall into three sets: header, body
// and footer. Creation claims a view, a device slot, a pane and, if one is free, an item row, and
// works out where the sets lie. Layouts and cell attributes come next, then rows; placing moves
// the pane, paints it and marks it shown. Appending works on the set that current points to, so
// callers switch it and put it back. Display rows reach their storage through an order table.
// Destruction takes the window out of the shared tables before its memory is freed.
TEDIT_WINDOW* TEDIT_LiveWindows[256];
int TEDIT_LiveCount = 0;
// Index 0 stands for item row 10 and index 29 for item row 39; a null entry is free for the next
// window.
TEDIT_WINDOW* TEDIT_ItemRowOwner[30];
TEDIT_WINDOW* TEDIT_CurrentWindow = nullptr;

namespace {

// Shared defaults of TEDIT_NewWindow (colours written by earlier calls stay).
TEDIT_CELL_ATTR_DESC g_defaultAttr[2];
TEDIT_ROW_LAYOUT g_defaultLayout[2];
int g_defaultSetColour = 15;
bool g_defaultsReady = false;

// Fills the shared defaults once. Later calls return at once, which lets colours stored by an
// earlier TEDIT_NewWindow survive.
void InitDefaults()
{
    if (g_defaultsReady)
        return;
    memset(g_defaultAttr, 0, sizeof g_defaultAttr);
    memset(g_defaultLayout, 0, sizeof g_defaultLayout);
    g_defaultAttr[0].kind = 1;
    g_defaultAttr[0].flags = TEDIT_CELL_PICK;
    // 255 asks TEDIT_SetCellAttr and TEDIT_SetRowLayout to choose the colour; they replace it
    // before storing anything in a window.
    g_defaultAttr[0].textColour = 255;
    g_defaultAttr[0].bkColour = 255;
    g_defaultAttr[0].frame = 1;
    g_defaultAttr[1].kind = 1;
    g_defaultAttr[1].flags = 0;
    g_defaultAttr[1].textColour = 8;
    g_defaultAttr[1].bkColour = 255;
    g_defaultAttr[1].frame = 1;
    for (int i = 0; i < 2; ++i) {
        TEDIT_ROW_LAYOUT& l = g_defaultLayout[i];
        l.textColour = 255;
        l.bkColour = 255;
        l.word = 1;
        for (int k = 0; k < TEDIT_MAX_CELLS; ++k) {
            l.cells[k] = -1;
            l.columns[k] = 0;
        }
        l.cells[0] = (int16_t)i;
    }
    g_defaultSetColour = 15;
    g_defaultsReady = true;
}

// Turns a two-bit kind into extra pixels per row: 0, 1, 5 or 10. The kind is kept as well, because
// drawing picks grid lines and frame growth from it.
int SpacingOfKind(int k) { return k == 1 ? 1 : k == 2 ? 5 : k == 3 ? 10 : 0; }
int MarginOfKind(int k) { return k == 1 ? 2 : k == 2 ? 4 : k == 3 ? 10 : 0; }
int SideOfKind(int k) { return k == 1 ? 2 : k == 2 ? 4 : k == 3 ? 16 : 0; }

struct StyleGeometry {
    int side, hMargin, bMargin, fMargin, hSpacing, bSpacing, fSpacing, hKind, bKind, fKind, hSep, fSep;
};

// Reads two-bit fields: spacing kinds from bits 10, 12 and 14, the side border from bit 16,
// margins from bits 18, 20 and 22. Style 0x2000, for example, has body kind 2, which gives a body
// spacing of 5.
StyleGeometry Decode(int style, int h, int b, int f)
{
    StyleGeometry g;
    g.side = SideOfKind((style >> 16) & 3);
    g.hMargin = MarginOfKind((style >> 18) & 3);
    g.bMargin = MarginOfKind((style >> 20) & 3);
    g.fMargin = MarginOfKind((style >> 22) & 3);
    g.hKind = (style >> 10) & 3;
    g.bKind = (style >> 12) & 3;
    g.fKind = (style >> 14) & 3;
    g.hSpacing = SpacingOfKind(g.hKind);
    g.bSpacing = SpacingOfKind(g.bKind);
    g.fSpacing = SpacingOfKind(g.fKind);
    g.hSep = (style & 0x40) ? 4 : (style & 0x80) ? 6 : 0;
    g.fSep = (style & 0x100) ? 4 : (style & 0x200) ? 6 : 0;
    // A separator needs rows on both sides, so its height drops to zero when either set is empty.
    if (h <= 0 || b <= 0)
        g.hSep = 0;
    if (f <= 0 || b <= 0)
        g.fSep = 0;
    return g;
}

// Sets up one row set with tables for capacity rows. A row's storage is rowWidth bytes of text
// followed by TEDIT_CELL_STATE_BYTES of cell state. With no capacity the table pointers stay null,
// which TEDIT_RowText and TEDIT_RowLayout test for.
void AllocSet(TEDIT_ROW_SET& s, int capacity, int rowWidth, int visible)
{
    memset(&s, 0, sizeof s);
    s.capacity = capacity;
    s.visibleRows = visible;
    s.bkColour = 15;
    if (capacity > 0) {
        s.order = (int32_t*)MEM_Alloc(4ull * capacity);
        s.entries = (TEDIT_ROW_ENTRY*)MEM_Alloc(8ull * capacity);
        s.texts = (char*)MEM_Alloc((unsigned long long)capacity * (rowWidth + TEDIT_CELL_STATE_BYTES));
        memset(s.entries, 0, 8ull * capacity);
        memset(s.texts, 0, (size_t)capacity * (rowWidth + TEDIT_CELL_STATE_BYTES));
        for (int i = 0; i < capacity; ++i)
            s.order[i] = i;
    }
}

void FreeSet(TEDIT_ROW_SET& s)
{
    if (s.extraList) {
        for (int i = 0; i < s.extraCount; ++i) {
            BYTE* rec = s.extraList + 10 * i;
            void* p;
            // Records are 10 bytes long with an owned pointer at byte 2, which is not aligned, so
            // it is copied out instead of being read in place.
            memcpy(&p, rec + 2, sizeof p);
            if (p)
                GlobalFree(p);
        }
        GlobalFree(s.extraList);
    }
    if (s.order)
        GlobalFree(s.order);
    if (s.entries)
        GlobalFree(s.entries);
    if (s.texts)
        GlobalFree(s.texts);
    memset(&s, 0, sizeof s);
}

// Lists the defined views in ascending order. It must run after a view's defined flag changes, or
// the list would still show the old state.
void RebuildDefinedViews()
{
    GLIB_State.definedCount = 0;
    for (short i = 0; i < GLIB_VIEW_COUNT; ++i)
        if (GLIB_Views[i].defined)
            GLIB_State.definedViews[GLIB_State.definedCount++] = i;
}

// Searches from view 50 upwards, so lower numbers are never handed to a list window. Returns -1
// when none is free.
short FindUndefinedView()
{
    for (short i = 50; i < GLIB_VIEW_COUNT; ++i)
        if (!GLIB_Views[i].defined)
            return i;
    return -1;
}

}  // namespace

// ---- small accessors ----

TEDIT_ROW_SET* TEDIT_SetOf(TEDIT_WINDOW* w, int set)
{
    return set == 0 ? &w->header : set == 2 ? &w->footer : &w->body;
}

int TEDIT_RowSetIndex(const TEDIT_WINDOW* w, const TEDIT_ROW_SET* s)
{
    // Inverse of TEDIT_SetOf, by address. The set has to belong to w, since any other pointer
    // comes back as 1, the body.
    return s == &w->header ? 0 : s == &w->footer ? 2 : 1;
}

char* TEDIT_RowText(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row)
{
    // The limit is capacity, not count, so storage past the last row can be reached too.
    // TEDIT_RowLayout is stricter and stops at count.
    if (!s->texts || row < 0 || row >= s->capacity)
        return nullptr;
    return s->texts + (size_t)s->order[row] * (w->rowWidth + TEDIT_CELL_STATE_BYTES);
}

const TEDIT_ROW_LAYOUT* TEDIT_RowLayout(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row)
{
    if (!s->entries || row < 0 || row >= s->count)
        return nullptr;
    int n = s->entries[s->order[row]].layout;
    if (n < 0 || n >= w->layoutCount)
        return nullptr;
    // This points into an array that TEDIT_SetRowLayout may move when it grows, so the pointer
    // must not be kept across such a call.
    return &w->layouts[n];
}

int TEDIT_LayoutCellCount(const TEDIT_ROW_LAYOUT* l)
{
    if (!l)
        return 0;
    int n = 0;
    while (n < TEDIT_MAX_CELLS && l->cells[n] != -1)
        ++n;
    return n;
}

const TEDIT_CELL_ATTR* TEDIT_CellAttr(TEDIT_WINDOW* w, int n)
{
    if (n < 0 || n >= w->attrCount)
        return nullptr;
    return &w->attrs[n];
}

void TEDIT_FormatField(char* out, const char* text, int n)
{
    if (n <= 0) {
        if (out)
            out[0] = 0;
        return;
    }
    // From here on out needs room for n + 1 bytes. With n = 4, "ab" becomes "ab" and two blanks,
    // and "abcdef" becomes "abcd"; a null text gives four blanks.
    int len = text ? (int)strlen(text) : 0;
    if (len > n)
        len = n;
    memcpy(out, text ? text : "", len);
    memset(out + len, ' ', n - len);
    // A double-byte character cut at the end leaves its lead byte: that becomes a blank.
    if (len == n) {
        // The scan starts at the front because a trail byte can have the same value as a lead
        // byte, so the last byte alone cannot show whether a character was cut.
        int i = 0;
        while (i < n) {
            if (SJIS_IsLeadByte((unsigned char)out[i])) {
                if (i + 1 >= n) {
                    out[i] = ' ';
                    break;
                }
                i += 2;
            } else {
                ++i;
            }
        }
    }
    out[n] = 0;
}

// ---- size and creation ----

void TEDIT_CalcWindowSize(int style, int displayWidth, int headerRows, int bodyRows, int footerRows, int charWidth,
                          int charHeight, int* width, int* height)
{
    StyleGeometry g = Decode(style, headerRows, bodyRows, footerRows);
    if (width)
        *width = 2 * g.side + charWidth * displayWidth;
    // Example: 10 body rows of 16 pixels with spacing 5 and margin 4 give 160 + 50 here, and the
    // two margins below add 8, so 218.
    int h = (headerRows + bodyRows + footerRows) * charHeight + headerRows * g.hSpacing + bodyRows * g.bSpacing +
            footerRows * g.fSpacing + g.hSep + g.fSep;
    if (headerRows > 0)
        h += 2 * g.hMargin;
    if (bodyRows > 0)
        h += 2 * g.bMargin;
    if (footerRows > 0)
        h += 2 * g.fMargin;
    if (height)
        *height = h;
}

TEDIT_WINDOW* TEDIT_CreateEx(HWND parent, int style, const char* title, int capacity, int rowWidth, int displayWidth,
                             int visibleRows, int headerRows, int footerRows, int charWidth, int charHeight,
                             int scrollBar)
{
    if (rowWidth < 0)
        rowWidth = 0;
    if (displayWidth < 0)
        displayWidth = 0;
    if (capacity < 0)
        capacity = 0;
    if (headerRows < 0)
        headerRows = 0;
    if (footerRows < 0)
        footerRows = 0;
    // visibleRows is the total for the three sets: 12 with one header and one footer row leaves 10
    // for the body.
    int bodyVisible = visibleRows - headerRows - footerRows;
    if (bodyVisible < 0)
        bodyVisible = 0;
    StyleGeometry g = Decode(style, headerRows, bodyVisible, footerRows);
    int width = 0, height = 0;
    TEDIT_CalcWindowSize(style, displayWidth, headerRows, bodyVisible, footerRows, charWidth, charHeight, &width,
                         &height);
    if (!parent)
        parent = APP_DeviceSlot[0].window;
    // A full view or device-slot table refuses the window instead of running past the tables.
    short view = FindUndefinedView();
    int slot = APP_FindFreeDeviceSlot();
    // These tests come before the pane is made, so a refused window leaves no pane or record
    // behind. A parent handle of 1 is refused like null.
    if (view < 0 || slot >= APP_DEVICE_SLOT_COUNT || !parent || (UINT_PTR)parent == 1) {
        DIAG_Trace("TEDIT_CreateEx: no free view, device slot or parent\n");
        return nullptr;
    }
    HWND pane = GLIB_CreateListPane(parent, (unsigned)style, title, scrollBar, width < 1 ? 1 : width,
                                    height < 1 ? 1 : height);
    APP_OpenWindowDeviceSlot(slot, pane, 15);
    GLIB_ViewReset(view);
    GLIB_SetViewWindowNo(view, (short)slot);
    GLIB_SelectView(view);
    GLIB_ResetWindow(view);
    GLIB_ResetViewport(view);
    GLIB_SelectView(view);
    for (int k = 0; k < 3; ++k)
        GLIB_ClearViewGroupFlag(k, view);

    TEDIT_WINDOW* w = (TEDIT_WINDOW*)MEM_Alloc(sizeof(TEDIT_WINDOW));
    memset(w, 0, sizeof *w);
    w->view = view;
    w->slot = (int16_t)slot;
    w->pane = pane;
    w->style = style;
    w->capacity = capacity;
    w->rowWidth = rowWidth;
    w->displayWidth = displayWidth;
    w->visibleRows = visibleRows;
    w->scrollBar = (int16_t)(scrollBar ? 1 : 0);
    w->charWidth = charWidth;
    w->charHeight = charHeight;
    w->sideBorder = g.side;
    w->headerSeparator = g.hSep;
    w->footerSeparator = g.fSep;
    w->headerMargin = g.hMargin;
    w->bodyMargin = g.bMargin;
    w->footerMargin = g.fMargin;
    w->firstMargin = headerRows > 0 ? g.hMargin : bodyVisible > 0 ? g.bMargin : g.fMargin;
    RECT rc = {};
    GetClientRect(pane, &rc);
    w->clientWidth = rc.right;
    w->clientHeight = rc.bottom;
    // Drawing counts y upwards from the bottom of the pane, so the top pixel line is clientHeight
    // - 1 and row offsets are subtracted from it.
    w->topLine = w->clientHeight - 1;
    AllocSet(w->body, capacity, rowWidth, bodyVisible);
    AllocSet(w->header, headerRows, rowWidth, headerRows);
    AllocSet(w->footer, footerRows, rowWidth, footerRows);
    w->header.spacing = g.hSpacing;
    w->header.spacingKind = g.hKind;
    w->header.margin = g.hMargin;
    w->body.spacing = g.bSpacing;
    w->body.spacingKind = g.bKind;
    w->body.margin = g.bMargin;
    w->footer.spacing = g.fSpacing;
    w->footer.spacingKind = g.fKind;
    w->footer.margin = g.fMargin;
    // Room for 40 clickable cells per visible row and 400 more: 10 body rows and 1 header row give
    // 840. TEDIT_BuildCellItems stops adding at this limit.
    w->itemCapacity = bodyVisible * 40 + headerRows * 40 + footerRows * 40 + 400;
    w->items = (GLIB_ITEM*)MEM_Alloc((unsigned long long)w->itemCapacity * sizeof(GLIB_ITEM));
    memset(w->items, 0, (size_t)w->itemCapacity * sizeof(GLIB_ITEM));
    w->bkColour = 15;
    w->selFirst = w->selLast = -1;
    w->itemRow = -1;
    // Takes the first free entry and keeps its item row number, 10 to 39. If all 30 are taken
    // itemRow stays -1, and TEDIT_PlaceWindow then neither paints the rows nor marks the window
    // shown.
    for (int r = 0; r < 30; ++r)
        if (!TEDIT_ItemRowOwner[r]) {
            TEDIT_ItemRowOwner[r] = w;
            w->itemRow = (int16_t)(r + 10);
            break;
        }
    w->flags = TEDIT_ACTIVE | TEDIT_CURSOR_KEYS | TEDIT_CLICK_CALLBACKS;

    // Offsets of the sets below the top line.
    int hRows = headerRows, bRows = bodyVisible, fRows = footerRows;
    // Example with one header row of 16 pixels, spacing 1, margins of 2 and a separator of 4: the
    // header starts at 2, its row ends at 2 + 17 = 19, and margins and separator add 2 + 4 + 2, so
    // the body starts at 27.
    w->header.yOffset = hRows > 0 ? g.hMargin : 0;
    int bo = w->header.yOffset + hRows * (g.hSpacing + charHeight);
    if (bRows > 0) {
        bo += g.bMargin;
        if (hRows > 0)
            bo += g.hSep + g.hMargin;
    }
    w->body.yOffset = bo;
    int fo = bo + bRows * (charHeight + g.bSpacing);
    if (fRows > 0)
        fo += g.fMargin;
    if (bRows > 0 && fRows > 0)
        fo += g.fSep + g.bMargin;
    else if (hRows > 0 && fRows > 0)
        fo += g.fSep + g.hMargin;
    w->footer.yOffset = fo;
    TEDIT_ROW_SET* sets[3] = {&w->header, &w->body, &w->footer};
    // Rows are painted with half their spacing above and the rest below, so the first row moves
    // down by that half: 2 for spacing 5, and 5 for spacing 10.
    for (TEDIT_ROW_SET* s : sets)
        if (s->spacingKind >= 2)
            s->yOffset += s->spacing / 2;
    w->current = capacity > 0 ? &w->body : headerRows > 0 ? &w->header : &w->footer;
    if (TEDIT_LiveCount < 256)
        TEDIT_LiveWindows[TEDIT_LiveCount++] = w;
    return w;
}

// ---- layouts and attributes ----

void TEDIT_SetRowLayout(TEDIT_WINDOW* w, int n, const TEDIT_ROW_LAYOUT* layout)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_LAYOUT_WINDOW);
    if (n < 0 || n > 0x7FFF || !layout)
        DIAG_LibraryErrorAt(TEDIT_ERR_LAYOUT_NUMBER);
    // Layout numbers may arrive in any order. With two layouts held, setting number 4 grows the
    // array to five and zeroes 2 to 4.
    if (n >= w->layoutCount) {
        unsigned long long bytes = (unsigned long long)(n + 1) * sizeof(TEDIT_ROW_LAYOUT);
        w->layouts = (TEDIT_ROW_LAYOUT*)(w->layouts ? MEM_Realloc(w->layouts, bytes) : MEM_Alloc(bytes));
        memset(w->layouts + w->layoutCount, 0, (size_t)(n + 1 - w->layoutCount) * sizeof(TEDIT_ROW_LAYOUT));
        w->layoutCount = n + 1;
    }
    TEDIT_ROW_LAYOUT l = *layout;
    bool ended = false;
    // Whatever follows the first -1 becomes -1 too: 0, 2, -1, 5 is stored as 0, 2, -1, -1.
    for (int k = 0; k < TEDIT_MAX_CELLS; ++k) {
        if (ended)
            l.cells[k] = -1;
        else if (l.cells[k] == -1)
            ended = true;
    }
    if (l.textColour == 255)
        l.textColour = 0;
    if (l.bkColour == 255)
        l.bkColour = 15;
    w->layouts[n] = l;
    // Templates lie in one block, rowWidth bytes per layout without terminators. At width 20,
    // layout 2 starts at byte 40 and asks for 60 + 1024 bytes.
    unsigned long long need = (unsigned long long)(n + 1) * w->rowWidth + 1024;
    if (!w->templates || w->templateBytes <= need) {
        w->templates = (char*)(w->templates ? MEM_Realloc(w->templates, need) : MEM_Alloc(need));
        w->templateBytes = need;
    }
    char* field = w->templates + (size_t)n * w->rowWidth;
    // TEDIT_FormatField also writes a closing zero, which would land on the first byte of the next
    // layout's template, so it gets a buffer of its own.
    char* tmp = (char*)MEM_Alloc(w->rowWidth + 1);
    TEDIT_FormatField(tmp, layout->templateText, w->rowWidth);
    memcpy(field, tmp, w->rowWidth);
    GlobalFree(tmp);
    if (w->flags & TEDIT_SHOWN)
        TEDIT_BuildCellItems(w);
}

void TEDIT_SetCellAttr(TEDIT_WINDOW* w, int n, const TEDIT_CELL_ATTR_DESC* d)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_ATTR_WINDOW);
    if (n < 0 || n > 0x7FFF || !d)
        DIAG_LibraryErrorAt(TEDIT_ERR_ATTR_NUMBER);
    if (n >= w->attrCount) {
        unsigned long long bytes = (unsigned long long)(n + 1) * sizeof(TEDIT_CELL_ATTR);
        w->attrs = (TEDIT_CELL_ATTR*)(w->attrs ? MEM_Realloc(w->attrs, bytes) : MEM_Alloc(bytes));
        memset(w->attrs + w->attrCount, 0, (size_t)(n + 1 - w->attrCount) * sizeof(TEDIT_CELL_ATTR));
        w->attrCount = n + 1;
    }
    TEDIT_CELL_ATTR& a = w->attrs[n];
    // The choice block belongs to the attribute and must be freed before the memset wipes its
    // pointer.
    if (a.choices)
        GlobalFree(a.choices);
    memset(&a, 0, sizeof a);
    a.kind = d->kind;
    a.width = d->width;
    a.decimals = d->decimals;
    a.textColour = d->textColour == 255 ? 0 : d->textColour;
    unsigned f = d->flags;
    int bk = d->bkColour;
    // 255 normally becomes 15. It becomes 7 when bit 0x01 is set and the kind is not 0, or when
    // bit 0x40 is set without 0x01, 0x10 or 0x20.
    if (bk == 255) {
        bk = 15;
        if (((f & 0x01) && d->kind != 0) || (!(f & (0x01 | 0x10 | 0x20)) && (f & 0x40)))
            bk = 7;
    }
    a.bkColour = bk;
    a.word = d->word;
    a.flags = d->flags;
    int frame = d->frame;
    // Frame 1 means choose by flags. The first test wins, so 0x42 gives frame 3 although 0x02 is
    // set; a lone 0x10 matches neither test and stays 1, which draws no frame.
    if (frame == 1) {
        unsigned low = f & 0xFF;
        if (low == 0 || (f & (0x01 | 0x08 | 0x40)))
            frame = 3;
        else if (low == 0x02 || (f & (0x04 | 0x80)))
            frame = 2;
    }
    a.frame = (int16_t)frame;
    a.drawCallback = d->drawCallback;
    a.kept = d->kept;
    a.callback = d->callback;
    // The limits are raw 8-byte fields whose meaning follows kind: kind 20 keeps a float in the
    // first four bytes, kind 21 a double in all eight.
    memcpy(a.minimum, d->minimum, 8);
    memcpy(a.maximum, d->maximum, 8);
    if (a.kind == 20) {
        float lo, hi;
        memcpy(&lo, a.minimum, 4);
        memcpy(&hi, a.maximum, 4);
        lo = (float)GEO_RoundDecimals(lo, a.decimals);
        hi = (float)GEO_RoundDecimals(hi, a.decimals);
        memcpy(a.minimum, &lo, 4);
        memcpy(a.maximum, &hi, 4);
    } else if (a.kind == 21) {
        double lo, hi;
        memcpy(&lo, a.minimum, 8);
        memcpy(&hi, a.maximum, 8);
        lo = GEO_RoundDecimals(lo, a.decimals);
        hi = GEO_RoundDecimals(hi, a.decimals);
        memcpy(a.minimum, &lo, 8);
        memcpy(a.maximum, &hi, 8);
    }
    if (d->choices) {
        // At most 255 choices: the count is one byte and the choice code two characters.
        int count = 0;
        size_t longest = 0;
        while (count < 255 && d->choices[count]) {
            longest = std::max(longest, strlen(d->choices[count]));
            ++count;
        }
        // One block holds count + 1 pointers and then text fields of equal size, so a single
        // GlobalFree releases it. "on" and "off" take three pointers and 2 * 4 text bytes. The
        // texts are copied, so the caller's list is not needed afterwards.
        size_t bytes = (count + 1) * sizeof(char*) + (size_t)count * (longest + 1);
        char** block = (char**)MEM_Alloc(bytes);
        char* texts = (char*)(block + count + 1);
        for (int i = 0; i < count; ++i) {
            block[i] = texts + (size_t)i * (longest + 1);
            strcpy(block[i], d->choices[i]);
        }
        block[count] = nullptr;
        a.choices = block;
        a.choiceCount = (uint8_t)count;
    }
    if (w->flags & TEDIT_SHOWN)
        TEDIT_BuildCellItems(w);
}

// ---- rows ----

int TEDIT_AppendRow(TEDIT_WINDOW* w, int layout, int tag1, int tag2, const char* text)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_APPEND_ROW);
    TEDIT_ROW_SET* s = w->current;
    // A full set refuses the row rather than writing past its tables.
    if (!s || s->count >= s->capacity)
        return -1;
    int row = s->count;
    int slot = s->order[row];
    s->entries[slot].layout = layout;
    s->entries[slot].tag1 = (int16_t)tag1;
    s->entries[slot].tag2 = (int16_t)tag2;
    const char* t = text;
    // A null text asks for the layout's template; without a valid layout or any template an empty
    // string is stored instead.
    if (!t)
        t = (layout >= 0 && layout < w->layoutCount && w->templates) ? nullptr : "";
    if (t) {
        TEDIT_StoreRowText(w, slot, t);
    } else {
        char* buf = (char*)MEM_Alloc(w->rowWidth + 1);
        memcpy(buf, w->templates + (size_t)layout * w->rowWidth, w->rowWidth);
        buf[w->rowWidth] = 0;
        TEDIT_StoreRowText(w, slot, buf);
        GlobalFree(buf);
    }
    memset(s->texts + (size_t)slot * (w->rowWidth + TEDIT_CELL_STATE_BYTES) + w->rowWidth, 0, TEDIT_CELL_STATE_BYTES);
    // The count must rise before the lines below, because TEDIT_RowLayout returns null for a row
    // at or past it.
    s->count++;
    if (s->cursorRow < 0)
        s->cursorRow = 0;
    const TEDIT_ROW_LAYOUT* l = TEDIT_RowLayout(w, s, row);
    int cells = TEDIT_LayoutCellCount(l);
    for (int c = 0; c < cells; ++c) {
        const TEDIT_CELL_ATTR* a = TEDIT_CellAttr(w, l->cells[c]);
        // Cells with a flag from 0x10 to 0x80 are read and written back, so their first content
        // passes through TEDIT_SetCell like a later edit. Those with 0x10 or 0x20 hand back their
        // text, the others just the value.
        if (!a || !(a->flags & 0xF0))
            continue;
        char cellText[512];
        int value = 0;
        TEDIT_GetCell(w, row, c, cellText, &value);
        TEDIT_SetCell(w, row, c, (a->flags & 0x30) ? cellText : nullptr, value);
    }
    if (w->flags & TEDIT_SHOWN)
        TEDIT_BuildCellItems(w);
    return row;
}

int TEDIT_EnsureBodyRow(TEDIT_WINDOW* w, int layout, const char* text)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_APPEND_ROW);
    if (w->body.count >= w->body.capacity)
        return -1;
    // TEDIT_AppendRow works on current, so the body is put there for the call and the caller's set
    // comes back whatever the result. No search for an existing row takes place; success means a
    // new row.
    TEDIT_ROW_SET* saved = w->current;
    w->current = &w->body;
    int row = TEDIT_AppendRow(w, layout, 0, 0, text);
    w->current = saved;
    return row;
}

// ---- placing ----

void TEDIT_PlaceWindow(TEDIT_WINDOW* w, int firstRow, int x, int y, int width, int height)
{
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_PLACE_WINDOW);
    double savedWidth = GLIB_SetLineWidth(0);
    short previous = GLIB_SelectView(w->view);
    // A minimised main window is brought back so that the list can be seen.
    if (APP_MainWindow && IsIconic(APP_MainWindow))
        ShowWindow(APP_MainWindow, SW_RESTORE);
    HWND parent = GetParent(w->pane);
    RECT pr = {};
    if (parent)
        GetClientRect(parent, &pr);
    RECT wr;
    GetWindowRect(w->pane, &wr);
    bool sized = width > 0 || height > 0;
    if (width <= 0)
        width = wr.right - wr.left;
    if (height <= 0)
        height = wr.bottom - wr.top;
    // y counts up from the parent's bottom, while MoveWindow wants a distance from the top. In a
    // parent 600 high, y = 100 gives top 500; a window 200 high would pass the bottom edge, so top
    // becomes 400.
    int top = pr.bottom - y;
    if (top + height > pr.bottom)
        top = pr.bottom - height;
    if (top < pr.top)
        top = pr.top;
    if (x + width > pr.right)
        x = pr.right - width;
    if (x < pr.left)
        x = pr.left;
    MoveWindow(w->pane, x, top, width, height, FALSE);
    RECT rc;
    GetClientRect(w->pane, &rc);
    if (sized && (rc.right != w->clientWidth || rc.bottom != w->clientHeight)) {
        // The off-screen surface follows the new client size.
        APP_CloseDeviceSlot(w->slot, 0);
        APP_OpenWindowDeviceSlot(w->slot, w->pane, 15);
        GLIB_SetViewWindowNo(w->view, w->slot);
        if (GLIB_State.currentView == w->view)
            APP_SelectDeviceSlot(w->slot);
        else
            GLIB_SelectView(w->view);
    }
    if (sized) {
        w->clientWidth = rc.right;
        w->clientHeight = rc.bottom;
    }
    GLIB_ResetWindow(w->view);
    GLIB_ResetViewport(w->view);
    GLIB_ApplyViewClip(w->view);
    w->topLine = w->clientHeight - 1;
    GLIB_DrawRectanglePixels(0, 0, w->clientWidth - 1, w->topLine, 0, w->bkColour, w->bkColour);
    GLIB_DrawLinePixels(0, w->topLine, w->clientWidth - 1, w->topLine, w->bkColour);
    auto separator = [&](int styleSingle, int styleDouble, const TEDIT_ROW_SET& below, int sep, int margin) {
        if (!(w->style & (styleSingle | styleDouble)))
            return;
        // Finds the line inside the separator by going back up from the lower set's first row.
        // With topLine 499, offset 27, spacing 1, separator 4 and margin 2 it is 499 - 27 + 0 + 2
        // + 2 + 1 = 477.
        int ly = w->topLine - below.yOffset + below.spacing / 2 + sep / 2 + margin + 1;
        if (w->style & styleSingle) {
            GLIB_DrawLinePixels(0, ly, w->clientWidth - 1, ly, 7);
        } else {
            GLIB_DrawLinePixels(0, ly + 1, w->clientWidth - 1, ly + 1, 8);
            GLIB_DrawLinePixels(0, ly, w->clientWidth - 1, ly, 7);
        }
    };
    if (w->header.visibleRows > 0 && w->body.visibleRows > 0)
        separator(0x40, 0x80, w->body, w->headerSeparator, w->bodyMargin);
    if (w->footer.visibleRows > 0 && w->body.visibleRows > 0)
        separator(0x100, 0x200, w->footer, w->footerSeparator, w->footerMargin);
    TEDIT_ROW_SET* sets[3] = {&w->header, &w->body, &w->footer};
    for (TEDIT_ROW_SET* s : sets) {
        s->cursorCell = 0;
        s->hStart = 0;
        s->firstRow = 0;
    }
    // An empty body makes count - 1 equal to -1, which the outer max lifts to 0.
    int first = std::max(0, std::min(firstRow, w->body.count - 1));
    w->body.firstRow = first;
    w->body.cursorRow = first;
    w->hOffset = 0;
    if (w->itemRow >= 0) {
        // TEDIT_PaintRow returns at once without this flag, so it has to be set before the sets
        // are redrawn.
        w->flags |= TEDIT_SHOWN;
        w->itemCount = 0;
        GLIB_SetItemRow(w->itemRow, w->view, w->items, 0);
        GLIB_ITEM_ROW& ir = GLIB_ItemRows[w->itemRow];
        ir.rect[0] = 0;
        ir.rect[1] = 0;
        ir.rect[2] = w->clientWidth - 1;
        ir.rect[3] = w->topLine;
        ir.visible = 1;
        for (int k = 0; k < 3; ++k)
            TEDIT_RedrawSet(w, k);
        TEDIT_BuildCellItems(w);
    }
    TEDIT_ChooseSetWithStop(w);
    TEDIT_SnapCursor(w);
    ShowWindow(w->pane, SW_SHOWNA);
    BringWindowToTop(w->pane);
    GLIB_PresentBackBuffer(w->view);
    TEDIT_CurrentWindow = w;
    if (previous >= 0)
        GLIB_SelectView(previous);
    GLIB_SetLineWidth(savedWidth);
}

// ---- destruction ----

void TEDIT_Destroy(TEDIT_WINDOW** pw)
{
    if (!pw || !*pw)
        return;
    TEDIT_WINDOW* w = *pw;
    if (GLIB_TextInputOn && GLIB_TextInput.view == w->view)
        GLIB_EndTextInput();
    TEDIT_SetCursorWindow(nullptr);
    GLIB_FlushDrawing();
    if (!GLIB_Cursor.tracking)
        GLIB_EraseCursor();
    // The view is about to become undefined, so it must not stay selected; view 0 takes its place.
    if (GLIB_State.currentView == w->view)
        GLIB_SelectView(0);
    APP_CloseDeviceSlot(w->slot, 0);
    GLIB_Views[w->view].defined = 0;
    GLIB_Views[w->view].active = 0;
    RebuildDefinedViews();
    GLIB_RebuildDrawList();
    if (w->itemRow >= 10 && w->itemRow < 40) {
        GLIB_ClearItemRow(w->itemRow);
        if (TEDIT_ItemRowOwner[w->itemRow - 10] == w)
            TEDIT_ItemRowOwner[w->itemRow - 10] = nullptr;
    }
    for (int i = 0; i < TEDIT_LiveCount; ++i)
        if (TEDIT_LiveWindows[i] == w) {
            // Closes the gap: removing entry 1 of 5 moves 3 pointers down.
            memmove(&TEDIT_LiveWindows[i], &TEDIT_LiveWindows[i + 1], sizeof(TEDIT_WINDOW*) * (TEDIT_LiveCount - 1 - i));
            --TEDIT_LiveCount;
            break;
        }
    for (int i = 0; i < TEDIT_SLOT_COUNT; ++i)
        if (TEDIT_WindowTable[i] == w)
            TEDIT_WindowTable[i] = nullptr;
    if (TEDIT_CurrentWindow == w)
        TEDIT_CurrentWindow = nullptr;
    if (w->layouts)
        GlobalFree(w->layouts);
    if (w->attrs) {
        for (int i = 0; i < w->attrCount; ++i)
            if (w->attrs[i].choices)
                GlobalFree(w->attrs[i].choices);
        GlobalFree(w->attrs);
    }
    if (w->templates)
        GlobalFree(w->templates);
    FreeSet(w->body);
    FreeSet(w->header);
    FreeSet(w->footer);
    if (w->copyBuffer)
        GlobalFree(w->copyBuffer);
    if (w->items)
        GlobalFree(w->items);
    // The handle is copied out because the record is wiped and freed next. DestroyWindow sends
    // messages to the pane before it returns, and by then the tables cleared above no longer lead
    // to the freed record.
    HWND pane = w->pane;
    memset(w, 0, sizeof *w);
    GlobalFree(w);
    *pw = nullptr;
    if (pane && IsWindow(pane))
        DestroyWindow(pane);
    GLIB_FlushDrawing();
    GLIB_InvalidateWindow(-1);
}

// ---- ready-made windows ----

TEDIT_WINDOW* TEDIT_NewWindow(int style, const char* title, int capacity, int visibleRows, int columns,
                              int textColour, int bkColour, int charWidth, int charHeight)
{
    InitDefaults();
    TEDIT_WINDOW* w = TEDIT_CreateEx(NULL, style, title, capacity, columns, columns, visibleRows, 0, 0, charWidth,
                                     charHeight, capacity > visibleRows ? 1 : 0);
    // -1 keeps the colour left by earlier calls. A given colour goes into the shared defaults, so
    // later windows that pass -1 get it too, even when this window could not be created.
    if (textColour != -1) {
        g_defaultLayout[0].textColour = g_defaultLayout[1].textColour = textColour;
        g_defaultAttr[0].textColour = g_defaultAttr[1].textColour = textColour;
    }
    if (bkColour != -1) {
        g_defaultLayout[0].bkColour = g_defaultLayout[1].bkColour = bkColour;
        g_defaultAttr[0].bkColour = g_defaultAttr[1].bkColour = bkColour;
        g_defaultSetColour = bkColour;
    }
    if (!w)
        return nullptr;
    w->header.bkColour = w->body.bkColour = w->footer.bkColour = g_defaultSetColour;
    for (int i = 0; i < 2; ++i) {
        g_defaultAttr[i].width = (uint16_t)columns;
        TEDIT_SetCellAttr(w, i, &g_defaultAttr[i]);
    }
    for (int i = 0; i < 2; ++i)
        TEDIT_SetRowLayout(w, i, &g_defaultLayout[i]);
    return w;
}

TEDIT_WINDOW* TEDIT_NewStringList(int style, const char* title, const char* const* texts, int visibleRows,
                                  int width, int textColour, int bkColour)
{
    int count = 0;
    while (texts && texts[count]) {
        width = std::max(width, (int)strlen(texts[count]));
        ++count;
    }
    TEDIT_WINDOW* w = TEDIT_NewWindow(style, title, count, visibleRows, width, textColour, bkColour, GLIB_CharWidth,
                                      GLIB_CharHeight);
    if (!w)
        DIAG_LibraryErrorAt(TEDIT_ERR_APPEND_ROW);
    for (int i = 0; i < count; ++i) {
        int row = TEDIT_EnsureBodyRow(w, 0, nullptr);
        if (row < 0)
            break;
        TEDIT_ROW_SET* saved = w->current;
        w->current = &w->body;
        TEDIT_SetCell(w, row, 0, texts[i], 0);
        w->current = saved;
    }
    return w;
}

int TEDIT_PickFromList(int viewGroup, const char* const* texts, int firstRow, int width, int x, int y)
{
    int count = 0;
    while (texts && texts[count])
        ++count;
    if (count == 0)
        return -1;
    TEDIT_WINDOW* w = TEDIT_NewStringList(16, nullptr, texts, std::min(count, 10), width, 0, 7);
    if (!w)
        return -1;
    TEDIT_PlaceWindow(w, firstRow, x, y, 0, 0);
    if (viewGroup >= 0 && viewGroup < GLIB_VIEW_COUNT) {
        GLIB_SetViewGroupFlag(1, viewGroup);
        GLIB_SetViewGroupFlag(2, viewGroup);
    }
    short code = TEDIT_InputLoop(w);
    int result = -1;
    // Just a pick in this window's own item row counts; leaving the loop any other way returns -1.
    if (code == GLIB_INPUT_PICK && GLIB_Input.pickedRow == w->itemRow) {
        int row = GLIB_Input.pickedRow, item = GLIB_Input.pickedItem;
        if (row < 0 || row >= GLIB_ITEM_ROW_COUNT)
            DIAG_LibraryErrorAt(GLIB_ERR_VALUE_ROW);
        const GLIB_ITEM_ROW& r = GLIB_ItemRows[row];
        if (!r.items || r.count <= 0)
            DIAG_LibraryErrorAt(GLIB_ERR_VALUE_ROW_EMPTY);
        if (item < 0 || item >= r.count)
            DIAG_LibraryErrorAt(GLIB_ERR_VALUE_ITEM);
        // The body holds the texts in their given order, so the row number is also the index into
        // texts. It has to be read before TEDIT_Destroy frees the items.
        result = TEDIT_ItemRowIndex(&r.items[item]);
    }
    TEDIT_Destroy(&w);
    return result;
}
