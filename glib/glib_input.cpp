// Input queue, key table, end flags and the input loop of the graphics windows.
#include "glib/glib_input.h"
#include "glib/glib_hooks.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "glib/glib_error_sites.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_flush.h"
#include "glib/glib_panes.h"
#include "glib/glib_textinput.h"
#include "glib/glib_msgline.h"
#include <cstring>
#include <mutex>
#include <vector>

// GLIB_InputQueue holds its codes oldest first in slots 0 to count-1. The queue functions below
// read and change the codes and the count only under QueueLock.
GLIB_INPUT_QUEUE GLIB_InputQueue;
GLIB_MOUSE_STATE GLIB_Mouse;
GLIB_KEY_ENTRY GLIB_KeyTable[GLIB_KEY_TABLE_SIZE];
// While this is 0 FindKey answers -1 without a scan, and the loop skips its key step unless text
// input is on. OpenTable sets it; emptying the table clears it.
short GLIB_KeyTableInUse = 0;
short GLIB_EndFlags[GLIB_VIEW_COUNT][3];
// The -1 entries are endView, pickedRow, hoverRow and hoverItem. GLIB_InitInput repeats this list,
// so a field added to or moved in the struct changes both places.
GLIB_INPUT_RESULT GLIB_Input = {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, -1};
void (*GLIB_AfterInputHooks[4])() = {nullptr, nullptr, nullptr, nullptr};
int GLIB_CharWidth = 8, GLIB_CharHeight = 16;
int GLIB_TextRowHeight = 16;

namespace {
// The queue may be filled from other threads; the GUI thread takes from it.
std::mutex& QueueLock()
{
    // Built on the first call, so the lock exists even for a push made while global objects are
    // still being set up.
    static std::mutex m;
    return m;
}

// Nesting depth of GLIB_WaitInput (the saved states of list-window waits carry it).
int g_waitDepth = 0;

// Codes pushed while a wait flushes the window messages, which the wait must keep.
bool g_flushing = false;
// No lock guards this list: GLIB_PushKeptInputCode adds to it only on the GUI thread, so
// GLIB_WaitInput, which empties and reads it, has to run on that thread too.
std::vector<int>& KeptCodes()
{
    static std::vector<int> codes;
    return codes;
}

int FindKey(int code)
{
    if (!GLIB_KeyTableInUse)
        return -1;
    for (int i = 0; i < GLIB_KEY_TABLE_SIZE; ++i)
        if (GLIB_KeyTable[i].code == (short)code)
            return i;
    return -1;
}

// Before the table is first cleared its entries are all zero, and a search for -1 would find no
// free one. This fill makes every entry free before the first key goes in.
void OpenTable()
{
    if (GLIB_KeyTableInUse)
        return;
    for (GLIB_KEY_ENTRY& e : GLIB_KeyTable) {
        e.code = -1;
        e.handler = nullptr;
    }
    GLIB_KeyTableInUse = 1;
}

// Enters a code; false when the table is full.
bool EnterKey(int code, GLIB_KEY_HANDLER handler)
{
    OpenTable();
    // A code already present keeps its entry and only gets the new handler, so a code never takes
    // two entries. Registering a key that had a handler turns it back into one that ends the wait.
    int i = FindKey(code);
    if (i < 0) {
        for (int k = 0; k < GLIB_KEY_TABLE_SIZE && i < 0; ++k)
            if (GLIB_KeyTable[k].code == -1)
                i = k;
        if (i < 0)
            return false;
        GLIB_KeyTable[i].code = (short)code;
    }
    GLIB_KeyTable[i].handler = handler;
    return true;
}

// Writes the flag of each defined view belonging to the group, but reports the old value of just
// the view whose own number is the group number. With views 3 and 5 both in group 3, both are
// changed and the result is the old flag of view 3; it is 0 if view 3 is not among them.
short ChangeFlag(int kind, int group, short value, const DIAG_SITE& badKind, const DIAG_SITE& badView)
{
    if (kind < 0 || kind >= 3)
        DIAG_LibraryErrorAt(badKind);
    if (group < 0 || group >= GLIB_VIEW_COUNT)
        DIAG_LibraryErrorAt(badView);
    short previous = 0;
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short i = GLIB_State.definedViews[k];
        if (GLIB_Views[i].group != group)
            continue;
        if (i == group)
            previous = GLIB_EndFlags[i][kind];
        GLIB_EndFlags[i][kind] = value;
    }
    return previous;
}

void InputBeep()
{
    if (GLIB_BeepEnabled)
        GLIB_Beep(1);
}

// Runs a callback of the loop between a saved and restored drawing state.
template <class F>
void UnderSavedState(F f)
{
    // The state has to be freed after the restore, which still reads it. f must return normally
    // for the drawing state to come back.
    GLIB_DRAW_STATE s;
    GLIB_SaveDrawState(&s);
    f();
    GLIB_RestoreDrawState(&s, 0);
    GLIB_FreeDrawState(&s);
}

// A view number outside the table, or a view without a valid device slot, counts as not on the
// window, so neither array is indexed out of range.
bool ViewOnWindow(short view, HWND window)
{
    if (view < 0 || view >= GLIB_VIEW_COUNT)
        return false;
    int slot = GLIB_Views[view].window;
    return slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && APP_DeviceSlot[slot].window == window;
}

// The corners may come in either order and the edges do not count. For r = {50, 10, 20, 40} x runs
// from 21 to 49, so two items sharing an edge are never both hit.
bool StrictlyInside(const int r[4], int x, int y)
{
    int x1 = r[0] < r[2] ? r[0] : r[2], x2 = r[0] < r[2] ? r[2] : r[0];
    int y1 = r[1] < r[3] ? r[1] : r[3], y2 = r[1] < r[3] ? r[3] : r[1];
    return x > x1 && x < x2 && y > y1 && y < y2;
}

// The defaults mean that nothing was hit. Kind 0 is also the kind of a real item, so a caller must
// test row, not kind, to know whether there is a hit.
struct Hit {
    int row = -1;
    short item = -1;
    int kind = 0;
    int value = -1;
};

// Rows and items are tried in index order and the first hit wins where they overlap. The row
// rectangle is tested first, so a part of an item lying outside its row cannot be hit.
Hit FindItemAt(HWND window, int x, int y)
{
    Hit h;
    for (int r = 0; r < GLIB_ITEM_ROW_COUNT; ++r) {
        const GLIB_ITEM_ROW& row = GLIB_ItemRows[r];
        if (!row.items || row.count <= 0 || !row.visible || !ViewOnWindow(row.view, window))
            continue;
        if (!StrictlyInside(row.rect, x, y))
            continue;
        for (short i = 0; i < row.count; ++i) {
            const GLIB_ITEM& it = row.items[i];
            if (it.state == 1 && StrictlyInside(it.rect, x, y)) {
                h.row = r;
                h.item = i;
                h.kind = it.kind;
                h.value = it.value;
                return h;
            }
        }
    }
    return h;
}

// Codes above 252 fail here, so named keys such as GLIB_KEY_UP (338) are never typed into the text
// and go on to the key table.
bool Printable(int c)
{
    return (c >= 32 && c <= 126) || (c >= 160 && c <= 223) || (c >= 129 && c <= 159) || (c >= 224 && c <= 252);
}

// Feeds one code to the text input; gives true when the code goes on to the key table.
bool FeedTextInput(int code, short* end)
{
    // With nothing typed, the caret keys, Delete and Backspace have nothing to act on and go to
    // the key table, where the program may have its own use for them.
    const bool canMove = GLIB_TextInput.typedLength > 0;
    switch (code) {
    case GLIB_KEY_LEFT:
    case GLIB_KEY_RIGHT:
    case GLIB_KEY_LEFT + 16:
    case GLIB_KEY_RIGHT + 16: {
        if (!canMove)
            return true;
        // With Shift (+16) the caret is asked to move 999 places instead of one. A move that gives
        // 0 passes the key on to the key table.
        int n = code == GLIB_KEY_LEFT ? -1 : code == GLIB_KEY_RIGHT ? 1 : code == GLIB_KEY_LEFT + 16 ? -999 : 999;
        return GLIB_InputMoveCaret(n) == 0;
    }
    case GLIB_KEY_INSERT:
        GLIB_InputInsertBlank();
        return false;
    case GLIB_KEY_DELETE:
        if (!canMove)
            return true;
        GLIB_InputDeleteChar();
        return false;
    case 8:
        if (!canMove)
            return true;
        GLIB_InputBackspace();
        return false;
    case GLIB_KEY_HOME:
        GLIB_ToggleInputDefault();
        return false;
    case 13:
        *end = GLIB_INPUT_ENTER;
        return false;
    default:
        if (Printable(code)) {
            GLIB_InputTypeChar(code);
            return false;
        }
        return true;
    }
}
}  // namespace

// ---- queue ----

void GLIB_PushInputCode(int code)
{
    bool gui = APP_IsGuiThread();
    {
        // The lock ends with this block, before the wake-up message is posted, so the GUI thread
        // does not wake up only to wait for it.
        std::lock_guard<std::mutex> lock(QueueLock());
        // Only the low 16 bits are kept: 70000 would come out of GLIB_TakeInputCode as 4464.
        if (GLIB_InputQueue.count < GLIB_INPUT_QUEUE_SIZE)
            GLIB_InputQueue.codes[GLIB_InputQueue.count++] = (long long)(code & 0xFFFF);
        // Set even when a full queue dropped the code; a push from another thread leaves it null.
        GLIB_InputQueue.lastWindow = gui ? APP_MainWindow : NULL;
    }
    // A code from another thread wakes the GUI thread's wait.
    if (!gui && APP_GuiThreadId)
        PostThreadMessageA(APP_GuiThreadId, WM_NULL, 0, 0);
}

void GLIB_PushKeptInputCode(int code)
{
    GLIB_PushInputCode(code);
    // GLIB_WaitInput empties the queue after its flush and then pushes this list again, so the
    // second copy is what survives. Outside a flush this is an ordinary push.
    if (g_flushing && APP_IsGuiThread())
        KeptCodes().push_back(code);
}

bool GLIB_TakeInputCode(int* code)
{
    std::lock_guard<std::mutex> lock(QueueLock());
    if (GLIB_InputQueue.count <= 0)
        return false;
    *code = (int)(unsigned short)(GLIB_InputQueue.codes[0] & 0xFFFF);
    // The remaining codes move down one slot to keep the front at index 0. With three queued two
    // are moved; with one queued the size is 0 and nothing moves.
    memmove(&GLIB_InputQueue.codes[0], &GLIB_InputQueue.codes[1], sizeof(long long) * (GLIB_InputQueue.count - 1));
    --GLIB_InputQueue.count;
    return true;
}

void GLIB_ClearInputQueue()
{
    std::lock_guard<std::mutex> lock(QueueLock());
    GLIB_InputQueue.count = 0;
}

short GLIB_InputQueueCount()
{
    // The result is a snapshot: another thread may push as soon as the lock is released.
    std::lock_guard<std::mutex> lock(QueueLock());
    return GLIB_InputQueue.count;
}

// ---- key table ----

void GLIB_RegisterKey(int code)
{
    // The null handler marks a key that ends the wait, because GLIB_DispatchKey then gives the
    // code back to the loop.
    if (!EnterKey(code, nullptr))
        DIAG_LibraryErrorAt(GLIB_ERR_KEY_TABLE_FULL);
}

void GLIB_SetKeyHandler(int code, GLIB_KEY_HANDLER handler) { EnterKey(code, handler); }

void GLIB_RemoveKey(int code)
{
    int i = FindKey(code);
    if (i < 0)
        return;
    // Closing the gap keeps the used entries together from index 0, which is why a free entry 0
    // proves below that the table is empty. Removing entry 2 moves 97 entries down; the last one
    // is then a leftover copy and must be freed.
    memmove(&GLIB_KeyTable[i], &GLIB_KeyTable[i + 1], sizeof(GLIB_KEY_ENTRY) * (GLIB_KEY_TABLE_SIZE - 1 - i));
    GLIB_KeyTable[GLIB_KEY_TABLE_SIZE - 1].code = -1;
    GLIB_KeyTable[GLIB_KEY_TABLE_SIZE - 1].handler = nullptr;
    if (GLIB_KeyTable[0].code == -1)
        GLIB_KeyTableInUse = 0;
}

short GLIB_IsEscRegistered() { return FindKey(27) >= 0 ? 1 : 0; }

// The loop ends the wait on a positive result. An unknown key and a key whose handler has run both
// give 0, so the wait goes on.
short GLIB_DispatchKey(int code)
{
    int i = FindKey(code);
    if (i < 0)
        return 0;
    // Copied out before the call because a handler can itself add or remove keys and so shift the
    // entries.
    GLIB_KEY_HANDLER handler = GLIB_KeyTable[i].handler;
    if (!handler)
        return (short)code;
    GLIB_SetWaitCursor(1);
    UnderSavedState([&] { handler(code); });
    GLIB_SetWaitCursor(0);
    return 0;
}

void GLIB_ClearKeyTable()
{
    for (GLIB_KEY_ENTRY& e : GLIB_KeyTable) {
        e.code = -1;
        e.handler = nullptr;
    }
    GLIB_KeyTableInUse = 0;
}

// ---- end flags ----

short GLIB_SetViewGroupFlag(int kind, int group) { return ChangeFlag(kind, group, 1, GLIB_ERR_SET_FLAG_KIND, GLIB_ERR_SET_FLAG_VIEW); }

short GLIB_ClearViewGroupFlag(int kind, int group) { return ChangeFlag(kind, group, 0, GLIB_ERR_CLEAR_FLAG_KIND, GLIB_ERR_CLEAR_FLAG_VIEW); }

// ---- loop ----

void GLIB_SetPickedItem(int row, int item)
{
    if (row < 0 || row >= GLIB_ITEM_ROW_COUNT)
        DIAG_LibraryErrorAt(GLIB_ERR_PICK_ROW);
    const GLIB_ITEM_ROW& r = GLIB_ItemRows[row];
    if (!r.items || r.count <= 0)
        DIAG_LibraryErrorAt(GLIB_ERR_PICK_ROW_EMPTY);
    if (item < 0 || item >= r.count)
        DIAG_LibraryErrorAt(GLIB_ERR_PICK_ITEM);
    // Cleared before the value test, so an item with a negative value resets the double click but
    // leaves the earlier pick as it was.
    GLIB_Input.doubleClick = 0;
    int value = r.items[item].value;
    if (value < 0)
        return;
    // When an item's callback gets here, step 7 of GLIB_InputLoop sees the row it had set to -1
    // filled in again and can run this item next.
    GLIB_Input.pickedRow = row;
    GLIB_Input.pickedItem = (short)item;
    GLIB_Input.pickedValue = value;
}

short GLIB_WaitInput()
{
    // The depth before counting this wait: 0 for an outermost wait, 1 for one started inside it.
    // It is compared with the saved state's depth at the end.
    int depth = g_waitDepth++;
    short busy = APP_Busy;
    APP_Busy = 1;
    KeptCodes().clear();
    g_flushing = true;
    APP_FlushInput();
    g_flushing = false;
    APP_Busy = busy;
    // This has to follow the flush, since the flushed messages can push codes of their own.
    // Whatever was typed ahead is dropped, and only the kept codes return, in their order.
    GLIB_ClearInputQueue();
    for (int c : KeptCodes())
        GLIB_PushInputCode(c);
    KeptCodes().clear();
    // Earlier clicks are forgotten, but the window stays set, so a pending mouse event still
    // reaches the loop as a move.
    GLIB_Mouse.left = GLIB_Mouse.right = 0;
    short code = 0;
    if (!GLIB_ListHooks.runListInput(&code))
        code = GLIB_InputLoop();
    // The state the list-window layer saved for this very wait (not one of an outer wait).
    GLIB_DRAW_STATE s;
    if (GLIB_SavedStateDepth() == depth && GLIB_PopSavedState(&s)) {
        GLIB_RestoreDrawState(&s, 0);
        GLIB_FreeDrawState(&s);
    }
    --g_waitDepth;
    return code;
}

int GLIB_WaitDepth() { return g_waitDepth; }

// One pass handles at most one mouse event and one queued code. Every way out sets code and leaves
// the while loop, so step 11 always undoes what the entry step changed.
short GLIB_InputLoop()
{
    // 1. Entry.
    short savedSegment = GLIB_State.openSegment;
    // An open segment would record what the loop draws, such as highlights. Setting -1 stops the
    // recording until the exit step opens the segment again.
    if (savedSegment >= 0) {
        GLIB_State.openSegment = -1;
        GLIB_FlushDrawing();
    }
    GLIB_ATTR savedAttr;
    GLIB_SaveAttributes(&savedAttr);
    GLIB_SetLineWidth(0);
    int savedCursorKind = GLIB_SetWaitCursor(-1);
    short entryView = GLIB_State.currentView;
    if (entryView != 0)
        GLIB_SelectView(0);
    GLIB_SetWaitCursor(0);
    GLIB_Input.pickedRow = -1;
    GLIB_Input.hoverRow = -1;
    GLIB_Input.hoverItem = -1;
    if (GLIB_TextInputOn)
        GLIB_ShowInputCaret();
    // Null differs from the window of any event, so the first mouse event runs the hover test.
    // Setting it back to null later forces a new test even though the mouse has not moved.
    HWND lastWindow = NULL;
    int lastX = -1, lastY = -1;
    Hit hover;
    short code = 0;
    bool ended = false;

    // Ends the wait when the view under the mouse has the flag for this kind of click. A double
    // click (3) shares the flag of a single one, as the table has just columns 0 to 2: in view 4
    // it tests GLIB_EndFlags[4][1] and reports endKind 1. A move ends without a beep.
    auto clickEnd = [&](HWND w, int x, int y, int clickKind, double wx, double wy) -> bool {
        short v = GLIB_FindViewAtPixel(w, x, y);
        int k = clickKind == 3 ? 1 : clickKind;
        if (v < 0 || !GLIB_EndFlags[v][k])
            return false;
        GLIB_Input.endX = wx;
        GLIB_Input.endY = wy;
        GLIB_Input.endKind = (short)k;
        GLIB_Input.endView = v;
        if (k != 0)
            InputBeep();
        code = GLIB_INPUT_MOUSE;
        return true;
    };

    while (!ended) {
        // 2. Cursor tracking and the wait.
        GLIB_TrackCursor();
        APP_WaitForInput();
        bool mouseHandled = false;
        int clickKind = 0;
        HWND w = NULL;
        int x = 0, y = 0;
        double wx = 0, wy = 0;
        // The window may have been destroyed since its event was stored. Its button state is
        // dropped with it, so that it cannot attach itself to a later event.
        if (!GLIB_Mouse.window || !IsWindow(GLIB_Mouse.window)) {
            // 3. No mouse event.
            GLIB_Mouse.window = NULL;
            GLIB_Mouse.left = GLIB_Mouse.right = 0;
            GLIB_Mouse.modifierChanged = 0;
            if (GLIB_Blink.on)
                GLIB_BlinkTick();
        } else {
            // 4. Mouse event: y turned upwards, kind, world point, cursor.
            w = GLIB_Mouse.window;
            x = GLIB_Mouse.x;
            RECT rc;
            GetClientRect(w, &rc);
            // In a client area 200 pixels high the top row 0 becomes 199 and the bottom row 199
            // becomes 0.
            y = (rc.bottom - 1) - GLIB_Mouse.y;
            if (GLIB_Mouse.left == -1)
                clickKind = 1;
            else if (GLIB_Mouse.left != 0)
                clickKind = 3;
            else if (GLIB_Mouse.right)
                clickKind = 2;
            // Cleared before the drawing and callbacks below, so an event arriving while they run
            // is kept for the next pass.
            GLIB_Mouse.window = NULL;
            GLIB_Mouse.left = GLIB_Mouse.right = 0;
            GLIB_Mouse.modifierChanged = 0;
            short view = GLIB_PixelToWorld(w, &x, &y, &wx, &wy);
            if (GLIB_Cursor.hidden || GLIB_Cursor.window != w || GLIB_Cursor.x != x || GLIB_Cursor.y != y ||
                GLIB_Cursor.wx != wx || GLIB_Cursor.wy != wy)
                GLIB_MoveCursor(w, view, x, y, wx, wy);
            if (GLIB_Blink.on)
                GLIB_BlinkTick();
            mouseHandled = true;

            // 5. Right click: the context menu of a list window.
            if (clickKind == 2) {
                GLIB_ClearHighlight();
                hover = Hit();
                GLIB_Input.hoverRow = -1;
                GLIB_Input.hoverItem = -1;
                lastWindow = NULL;
                // With the right-click flag set no menu opens, and the click is left for step 8,
                // where it can end the wait.
                if (view >= 0 && !GLIB_EndFlags[view][2])
                    GLIB_ListHooks.contextMenu(w, view, x, y);
            }

            // 6. Hover highlight.
            if (w != lastWindow || x != lastX || y != lastY) {
                Hit h = FindItemAt(w, x, y);
                // The highlight is redrawn only when the item changes, not on each move within it.
                if (h.row != hover.row || h.item != hover.item) {
                    GLIB_ClearHighlight();
                    if (h.row >= 0)
                        GLIB_HighlightItem(h.row, h.item, 7);
                }
                hover = h;
                GLIB_Input.hoverRow = h.row;
                GLIB_Input.hoverItem = h.item;
                lastWindow = w;
                lastX = x;
                lastY = y;
            }

            // 7. Pick.
            if (((hover.kind == 0 || hover.kind == 2) && (clickKind == 1 || clickKind == 3)) ||
                (hover.kind == 1 && clickKind == 3)) {
                // Kinds 0 and 2 react to either left click, kind 1 only to a double click. A click
                // beside all items gets here too, since an empty Hit has kind 0; the test of value
                // and row stops it.
                GLIB_ClearHighlight();
                if (hover.value != -1 && hover.row >= 0) {
                    InputBeep();
                    GLIB_InputCaretErase();
                    int row = hover.row, item = hover.item, value = hover.value, kind = hover.kind;
                    // A callback that returns non-zero ends the wait with its item. One that
                    // returns 0 may have chosen another item through GLIB_SetPickedItem, which
                    // then runs in turn; resetting pickedRow before each call is what makes such a
                    // choice visible.
                    for (;;) {
                        GLIB_Input.pickedRow = -1;
                        GLIB_SetWaitCursor(1);
                        short r = 0;
                        UnderSavedState([&] { r = GLIB_InvokeItem(row, item); });
                        GLIB_SetWaitCursor(0);
                        if (r != 0) {
                            GLIB_Input.pickedRow = row;
                            GLIB_Input.pickedItem = (short)item;
                            GLIB_Input.pickedValue = value;
                            GLIB_Input.doubleClick = (kind == 2 && clickKind == 3) ? 1 : 0;
                            code = GLIB_INPUT_PICK;
                            ended = true;
                            break;
                        }
                        if (GLIB_Input.last == 0 || GLIB_Input.pickedRow < 0)
                            break;
                        row = GLIB_Input.pickedRow;
                        item = GLIB_Input.pickedItem;
                        value = GLIB_Input.pickedValue;
                        const GLIB_ITEM_ROW& pr = GLIB_ItemRows[row];
                        // The callback may have replaced or removed the row's items, so the index
                        // is checked again; without an item the kind becomes 0.
                        kind = (pr.items && item >= 0 && item < pr.count) ? pr.items[item].kind : 0;
                    }
                    // The break inside the chain left only the inner loop; this one leaves the
                    // wait and skips the click and key steps.
                    if (ended)
                        break;
                    lastWindow = NULL;
                    hover = Hit();
                    if (GLIB_TextInputOn)
                        GLIB_ShowInputCaret();
                }
            }

            // 8. Click end in a flagged view.
            if ((GLIB_HighlightRow < 0 || clickKind == 2) && clickEnd(w, x, y, clickKind, wx, wy))
                break;
        }

        // 9. Keys.
        if (GLIB_TextInputOn || GLIB_KeyTableInUse) {
            if (entryView >= 0 && entryView != GLIB_State.currentView)
                GLIB_SelectView(entryView);
            int c = 0;
            bool taken = GLIB_TakeInputCode(&c);
            // The first wait may have ended for a mouse event alone. If there is still no code
            // after this one, the pass goes on to step 10.
            if (!taken) {
                APP_WaitForInput();
                taken = GLIB_TakeInputCode(&c);
            }
            if (GLIB_State.currentView != 0)
                GLIB_SelectView(0);
            if (taken) {
                // While text input is on, the table gets only the codes it refuses: a typed "A"
                // (65) does not reach a handler registered for 65.
                bool toTable = true;
                if (GLIB_TextInputOn) {
                    short end = 0;
                    toTable = FeedTextInput(c, &end);
                    if (end) {
                        code = end;
                        break;
                    }
                }
                if (toTable) {
                    short r = GLIB_DispatchKey(c);
                    if (r > 0) {
                        GLIB_Input.key = r;
                        code = GLIB_INPUT_KEY;
                        break;
                    }
                }
            }
        }

        // 10. A key handler may have set an end flag for the mouse event of this pass.
        if (mouseHandled && (GLIB_HighlightRow < 0 || clickKind == 2) && clickEnd(w, x, y, clickKind, wx, wy))
            break;
    }

    // 11. Exit.
    GLIB_InputCaretErase();
    GLIB_ClearHighlight();
    GLIB_Input.hoverRow = -1;
    GLIB_Input.hoverItem = -1;
    if (entryView >= 0 && entryView != GLIB_State.currentView)
        GLIB_SelectView(entryView);
    // Stored before the hooks run, so they already see how this wait ended.
    GLIB_Input.last = code;
    GLIB_SetWaitCursor(1);
    // endKind is tested only together with the mouse code, because after any other end it still
    // holds the value of an earlier wait.
    if (!(code == GLIB_INPUT_MOUSE && GLIB_Input.endKind == 0)) {
        for (auto hook : GLIB_AfterInputHooks)
            if (hook)
                UnderSavedState(hook);
    }
    // The attributes go back before the segment reopens, so the wait leaves nothing in it.
    GLIB_RestoreAttributes(&savedAttr);
    // The segment may have lost its buffer during the wait and is then left closed. Otherwise the
    // position goes to its end, so that recording continues after what it already holds.
    if (savedSegment >= 0 && GLIB_Segments[savedSegment].buffer) {
        GLIB_State.openSegment = savedSegment;
        GLIB_Segments[savedSegment].buffer->position = GLIB_Segments[savedSegment].length;
    }
    GLIB_SetWaitCursor(savedCursorKind);
    return code;
}

// Both tests are needed: key keeps its old code when a later wait ends in another way.
short GLIB_IsLastInputEsc() { return (GLIB_Input.last == GLIB_INPUT_KEY && GLIB_Input.key == 27) ? 1 : 0; }

void GLIB_InitInput()
{
    GLIB_ClearInputQueue();
    GLIB_InputQueue.lastWindow = NULL;
    memset(&GLIB_Mouse, 0, sizeof GLIB_Mouse);
    GLIB_ClearKeyTable();
    memset(GLIB_EndFlags, 0, sizeof GLIB_EndFlags);
    GLIB_Input = GLIB_INPUT_RESULT{0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, -1};
}

void GLIB_StartInput()
{
    GLIB_InitInput();
    GLIB_InitTextInput();
    GLIB_InitMessages();
}
