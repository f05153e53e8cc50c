// The single-line text input.
#include "glib/glib_textinput.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "glib/glib_error_sites.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "glib/glib_input_fields.h"
#include <imm.h>
#include <cstdio>
#include <cstring>

// Keeps one text field in a global state and draws it cell by cell into a graphics view. The
// editing functions share an order: refuse if protected, erase the caret, change the typed buffer
// and its length, redraw the touched columns, show the caret again. A column is a byte position
// less the scroll, so a double-byte character takes two columns and no edit may leave half of one
// behind. Bytes before the typed length come from the typed buffer, the rest up to the maximum
// length from the default buffer.
GLIB_TEXT_INPUT GLIB_TextInput;
short GLIB_TextInputOn = 0;
long GLIB_TextInputBeeps = 0;

namespace {
GLIB_TEXT_INPUT& T = GLIB_TextInput;

// Lead/trail classification of a buffer position by scanning from 0.
// 0 single, 1 lead, 2 trail.
int ByteKind(const char* buffer, int pos)
{
    // The scan has to start at 0 because a trail byte can have the value of a letter or of a lead
    // byte. With a double-byte character at 0 and 1, asking for 1 jumps from 0 to 2, past the
    // position, which gives 2.
    int i = 0;
    while (i < pos) {
        if (SJIS_IsLeadByte((unsigned char)buffer[i]))
            i += 2;
        else
            i += 1;
    }
    if (i > pos)
        return 2;
    return SJIS_IsLeadByte((unsigned char)buffer[pos]) ? 1 : 0;
}

// Length of a text cut to max bytes without leaving a lead byte last.
int CutLength(const char* text, int max)
{
    int n = (int)strlen(text);
    if (n <= max)
        return n;
    // last holds the start of the latest character. For a single byte followed by a double-byte
    // character and max 2, i goes 0, 1, 3; 3 is past the limit, so the cut falls at 1.
    int i = 0, last = 0;
    while (i < max) {
        last = i;
        i += SJIS_IsLeadByte((unsigned char)text[i]) ? 2 : 1;
    }
    return i > max ? last : max;
}

void BlankFill(char* buffer)
{
    // Reads T.maxLength, so the new length must be stored before this is called. The blanks let
    // edits shift and draw positions that were never typed.
    memset(buffer, ' ', 257);
    int max = T.maxLength < 0 ? 0 : T.maxLength;
    buffer[max] = 0;
    buffer[256] = 0;
}

bool Protected()
{
    if (!T.protect)
        return false;
    // Counted even when the beep itself is switched off.
    ++GLIB_TextInputBeeps;
    if (GLIB_BeepEnabled)
        MessageBeep(0);
    return true;
}

// Runs drawing on the input's view and selects the previous view again.
template <class F>
void OnInputView(F f)
{
    // Without a valid view or length f isn't run at all, so callers may ask for drawing before a
    // field has been begun.
    if (T.view < 0 || T.view >= GLIB_VIEW_COUNT || T.maxLength <= 0)
        return;
    short previous = GLIB_SelectView(T.view);
    BYTE mode = GLIB_SetDrawMode(0);
    f();
    GLIB_SetDrawMode(mode);
    if (previous >= 0 && previous != T.view)
        GLIB_SelectView(previous);
}

void DrawPiece(int column, const char* bytes, int n, const int colours[2])
{
    if (n <= 0)
        return;
    // The copy gives the bytes their own terminator; n must stay below 260.
    char piece[260];
    memcpy(piece, bytes, n);
    piece[n] = 0;
    GLIB_DrawTextPixels(T.x + column * GLIB_CharWidth, T.y, piece, colours[0], colours[1]);
}

// Redraws visible columns c .. c + k - 1.
void RedrawColumns(int c, int k)
{
    // Columns left of the field are cut off: c = -2 with k = 5 becomes c = 0 with k = 3.
    if (c < 0) {
        k += c;
        c = 0;
    }
    if (c + k > T.visibleWidth)
        k = T.visibleWidth - c;
    if (k <= 0)
        return;
    OnInputView([&] {
        int start = T.scroll + c, end = start + k;
        if (end > T.maxLength)
            end = T.maxLength;
        // Pieces: typed part, then default part; each keeps its double-byte characters whole.
        for (int part = 0; part < 2; ++part) {
            // With 3 typed bytes, a maximum length of 5 and no scroll, part 0 draws bytes 0 to 2
            // and part 1 bytes 3 and 4. Either part may be empty.
            int from = part == 0 ? start : (start > T.typedLength ? start : T.typedLength);
            int to = part == 0 ? (end < T.typedLength ? end : T.typedLength) : end;
            if (from >= to)
                continue;
            const char* buffer = part == 0 ? T.typed : T.deflt;
            char piece[260];
            int n = 0;
            for (int i = from; i < to; ++i) {
                int kind = ByteKind(buffer, i);
                char b = buffer[i];
                // Half a character is replaced by a single-byte one, as a stray trail or lead byte
                // would pair wrongly with its neighbours when the piece is drawn.
                if (i == from && kind == 2)
                    b = ' ';  // the trail byte of a character whose lead byte is not drawn
                else if (i == to - 1 && kind == 1)
                    b = '?';  // a character cut by the end of the piece
                piece[n++] = b;
            }
            DrawPiece(from - T.scroll, piece, n, part == 0 ? T.typedColours : T.defaultColours);
        }
    });
}

void RedrawField() { RedrawColumns(0, T.visibleWidth); }

void ScrollBy(int n)
{
    // Scroll stays within 0 and maxLength - visibleWidth, so the last page is always full.
    int limit = T.maxLength - T.visibleWidth;
    if (limit < 0)
        limit = 0;
    int s = T.scroll + n;
    if (s < 0)
        s = 0;
    if (s > limit)
        s = limit;
    // n becomes the distance really moved. With limit 10, scroll 8 and a request for 5, s is 10
    // and n is 2.
    n = s - T.scroll;
    if (n == 0)
        return;
    T.scroll = (short)s;
    int a = n < 0 ? -n : n;
    // A shift smaller than the field moves the columns that stay visible as pixels and redraws
    // only the uncovered ones. For 10 columns and a shift of 3, 7 are copied and columns 7 to 9
    // redrawn.
    if (a < T.visibleWidth) {
        OnInputView([&] {
            int cw = GLIB_CharWidth, width = (T.visibleWidth - a) * cw;
            if (n > 0)
                GLIB_CopyPixels(T.x + a * cw, T.y + 1, width, GLIB_CharHeight, T.x, T.y + 1);
            else
                GLIB_CopyPixels(T.x, T.y + 1, width, GLIB_CharHeight, T.x + a * cw, T.y + 1);
        });
        if (n > 0)
            RedrawColumns(T.visibleWidth - a, a);
        else
            RedrawColumns(0, a);
    } else {
        RedrawField();
    }
}

void KeepCaretVisible()
{
    // lead is 1 when the caret stands on a double-byte character, which needs one more column.
    // With 10 columns, scroll 0 and caret 12 the field scrolls by 3, or by 4 for such a character.
    int lead = ByteKind(T.typed, T.caret) == 1 && T.caret < T.typedLength;
    if (T.caret < T.scroll)
        ScrollBy(T.caret - T.scroll);
    else if (T.caret - T.scroll >= T.visibleWidth)
        ScrollBy(T.caret - T.scroll - T.visibleWidth + 1 + lead);
    else if (T.caret - T.scroll == T.visibleWidth - 1 && lead)
        ScrollBy(1);
}

void DrawCounter()
{
    OnInputView([&] {
        char text[16];
        // The position is shown from 1. The fixed width of three places lets a shorter number
        // cover a longer one.
        snprintf(text, sizeof text, "%3d", T.caret + 1);
        GLIB_DrawTextPixels(T.x + T.visibleWidth * GLIB_CharWidth + GLIB_CharWidth / 4, T.y, text,
                            T.typedColours[1], T.typedColours[0]);
    });
}

typedef HIMC(WINAPI* GetContextFn)(HWND);
typedef BOOL(WINAPI* SetWindowFn)(HIMC, LPCOMPOSITIONFORM);
typedef BOOL(WINAPI* ReleaseFn)(HWND, HIMC);

void PlaceImeWindow(int column)
{
    // The library and its three functions are looked up once, on first use. If one is missing, the
    // composition window is left where it is.
    static HMODULE imm = LoadLibraryA("imm32.dll");
    if (!imm || !APP_MainWindow || T.view < 0)
        return;
    static GetContextFn getContext = (GetContextFn)GetProcAddress(imm, "ImmGetContext");
    static SetWindowFn setWindow = (SetWindowFn)GetProcAddress(imm, "ImmSetCompositionWindow");
    static ReleaseFn release = (ReleaseFn)GetProcAddress(imm, "ImmReleaseContext");
    if (!getContext || !setWindow || !release)
        return;
    int slot = GLIB_Views[T.view].window;
    HWND window = (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT) ? APP_DeviceSlot[slot].window : NULL;
    if ((UINT_PTR)window <= 1 || !IsWindow(window))
        return;
    RECT rc;
    GetClientRect(window, &rc);
    // The field measures y from the bottom, the client area from the top: with a height of 400 and
    // y = 30 the point lies at 369.
    POINT p = {T.x + column * GLIB_CharWidth, (rc.bottom - 1) - T.y};
    // The input context belongs to the main window, so the point must be in that window's
    // coordinates.
    MapWindowPoints(window, APP_MainWindow, &p, 1);
    HIMC context = getContext(APP_MainWindow);
    if (!context)
        return;
    COMPOSITIONFORM form = {};
    form.dwStyle = CFS_FORCE_POSITION;
    form.ptCurrentPos = p;
    setWindow(context, &form);
    release(APP_MainWindow, context);
}

// Takes the trail byte of a lead byte from the queue; when none is there yet the pending window
// messages are run once (the trail byte's character message may still be waiting). False when
// no valid trail byte follows: the lead byte is then dropped.
bool TakeTrailByte(int* trail)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (GLIB_InputQueueCount() > 0) {
            // The code is only looked at here. One that can't be a trail byte stays in the queue
            // and is handled as a key of its own.
            int next = (int)(GLIB_InputQueue.codes[0] & 0xFFFF);
            if ((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC)) {
                GLIB_TakeInputCode(trail);
                return true;
            }
            return false;
        }
        if (attempt == 0)
            APP_PumpMessages();
    }
    return false;
}
}  // namespace

void GLIB_InitTextInput()
{
    memset(&T, 0, sizeof T);
    // View -1 keeps the drawing functions idle until a field is begun.
    T.view = -1;
    T.defaultColours[0] = 15;
    T.defaultColours[1] = 9;
    T.typedColours[0] = 7;
    T.typedColours[1] = 9;
    T.caretColour = 2;
    BlankFill(T.typed);
    BlankFill(T.deflt);
    GLIB_TextInputOn = 0;
}

// The field starts with its colours and empty buffers.
namespace {
struct InitField {
    // Runs during static initialisation, so the state is set before main starts.
    InitField() { GLIB_InitTextInput(); }
} g_initField;
}  // namespace

void GLIB_BeginTextInput(int keepDefault, int protect, int x, int y, int maxLength, int visibleWidth)
{
    if (maxLength > GLIB_TEXT_INPUT_MAX)
        DIAG_LibraryErrorAt(GLIB_ERR_INPUT_LENGTH);
    if (maxLength < 1)
        maxLength = 1;
    if (visibleWidth < 1)
        visibleWidth = 1;
    if (visibleWidth > maxLength)
        visibleWidth = maxLength;
    // Must come before the state is overwritten: the erase redraws the old field at its old place.
    GLIB_InputCaretErase();
    T.view = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    T.keepDefault = keepDefault ? 1 : 0;
    T.protect = protect ? 1 : 0;
    T.x = x;
    T.y = y;
    T.maxLength = (short)maxLength;
    T.visibleWidth = (short)visibleWidth;
    // The counter is used only when the field can scroll.
    T.columnCounter = visibleWidth < maxLength ? 1 : 0;
    T.typedLength = T.defaultLength = T.caret = T.scroll = 0;
    T.caretShown = 0;
    BlankFill(T.typed);
    BlankFill(T.deflt);
    if (!T.protect) {
        RedrawField();
        // Does nothing while the active flag is clear, so in a new field the caret first appears
        // with a later call that shows it.
        GLIB_ShowInputCaret();
    }
}

void GLIB_StartTextInput()
{
    T.active = 1;
    GLIB_TextInputOn = 1;
}

void GLIB_PresetInputText(int maxLength, const char* text)
{
    if (maxLength >= 256)
        DIAG_LibraryErrorAt(GLIB_ERR_PRESET_LENGTH);
    if (!text)
        text = "";
    if (maxLength < 0)
        maxLength = 0;
    // Stored first, since the cut and the blank fill depend on it.
    T.maxLength = (short)maxLength;
    int n = CutLength(text, maxLength);
    // The preset counts as typed whatever keepDefault says. Nothing is drawn here.
    T.typedLength = T.defaultLength = (short)n;
    BlankFill(T.typed);
    BlankFill(T.deflt);
    memcpy(T.typed, text, n);
    memcpy(T.deflt, text, n);
    // A caret at 9 moves to 4 when the length shrinks to 5.
    if (T.caret >= T.maxLength)
        T.caret = (short)(T.maxLength > 0 ? T.maxLength - 1 : 0);
}

void GLIB_SetInputText(const char* text)
{
    if (!text)
        text = "";
    GLIB_InputCaretErase();
    int n = CutLength(text, T.maxLength);
    // text must not point into the field's own buffers, which are blanked before the copy.
    BlankFill(T.typed);
    BlankFill(T.deflt);
    memcpy(T.deflt, text, n);
    memcpy(T.typed, text, n);
    T.defaultLength = (short)n;
    // Both buffers hold the text; this length alone decides whether it shows and counts as typed
    // or as default.
    T.typedLength = T.keepDefault ? (short)n : 0;
    T.caret = T.scroll = 0;
    RedrawField();
    GLIB_ShowInputCaret();
}

// Inserted blanks count as text here, although GLIB_GetInputText trims them.
short GLIB_InputHasText() { return T.typedLength > 0 ? 1 : 0; }

void GLIB_InputCaretErase()
{
    if (!T.caretShown)
        return;
    int pos = T.caret;
    const char* buffer = pos < T.typedLength ? T.typed : T.deflt;
    // A caret on a trail byte steps back to the lead byte, so that the whole character is redrawn.
    if (pos > 0 && ByteKind(buffer, pos) == 2)
        --pos;
    int n = ByteKind(buffer, pos) == 1 ? 2 : 1;
    T.caretShown = 0;
    RedrawColumns(pos - T.scroll, n);
}

void GLIB_ShowInputCaret()
{
    if (!T.active || T.caretShown || T.view < 0 || T.maxLength <= 0)
        return;
    int pos = T.caret;
    char cell[3] = {' ', 0, 0};
    int colours[2];
    if (pos < T.typedLength) {
        if (pos > 0 && ByteKind(T.typed, pos) == 2)
            --pos;
        cell[0] = T.typed[pos];
        if (ByteKind(T.typed, pos) == 1)
            cell[1] = T.typed[pos + 1];
        colours[0] = T.typedColours[0];
    } else {
        if (pos > 0 && ByteKind(T.deflt, pos) == 2)
            --pos;
        cell[0] = T.deflt[pos];
        if (ByteKind(T.deflt, pos) == 1) {
            // A default character whose second half would lie beyond the right edge is shown as a
            // blank.
            if (pos - T.scroll + 1 < T.visibleWidth)
                cell[1] = T.deflt[pos + 1];
            else
                cell[0] = ' ';
        }
        colours[0] = T.defaultColours[0];
    }
    colours[1] = T.caretColour;
    int column = pos - T.scroll;
    if (column >= 0 && column < T.visibleWidth)
        OnInputView([&] { DrawPiece(column, cell, (int)strlen(cell), colours); });
    PlaceImeWindow(column);
    // Set even when the caret's column is out of view, so the next erase still runs.
    T.caretShown = 1;
    if (T.columnCounter)
        DrawCounter();
}

void GLIB_EndTextInput()
{
    if (!T.active && !GLIB_TextInputOn)
        return;
    // Cleared before the erase, and the buffers stay as they are, so the text can still be read
    // afterwards.
    T.active = 0;
    GLIB_TextInputOn = 0;
    GLIB_InputCaretErase();
    T.caretShown = 0;
}

int GLIB_InputMoveCaret(int n)
{
    if (Protected())
        return 0;
    GLIB_InputCaretErase();
    int old = T.caret;
    int c = T.caret;
    if (n < 0) {
        for (int k = 0; k < -n && c > 0; ++k) {
            c -= 1;
            // Landing on a trail byte takes one more step: with a double-byte character at 1 and
            // 2, moving left from 3 ends at 1.
            if (c > 0 && ByteKind(T.typed, c) == 2)
                c -= 1;
        }
    } else {
        for (int k = 0; k < n && c < T.typedLength && c < T.maxLength - 1; ++k)
            c += ByteKind(T.typed, c) == 1 ? 2 : 1;
        if (c > T.maxLength - 1)
            c = T.maxLength - 1;
    }
    T.caret = (short)c;
    KeepCaretVisible();
    GLIB_ShowInputCaret();
    return c != old ? 1 : 0;
}

void GLIB_InputInsertBlank()
{
    if (Protected())
        return;
    GLIB_InputCaretErase();
    int max = T.maxLength, c = T.caret;
    if (c < max) {
        // Stops one byte short of the end: the last byte drops out and the terminator at max stays
        // in place.
        memmove(T.typed + c + 1, T.typed + c, max - 1 - c);
        if (ByteKind(T.typed, max - 1) == 1)
            T.typed[max - 1] = ' ';
        T.typed[c] = ' ';
        if (T.typedLength < max)
            ++T.typedLength;
    }
    RedrawColumns(c - T.scroll, T.visibleWidth);
    GLIB_ShowInputCaret();
}

void GLIB_InputDeleteChar()
{
    if (Protected())
        return;
    if (T.caret >= T.typedLength)
        return;
    GLIB_InputCaretErase();
    int c = T.caret, max = T.maxLength;
    int n = ByteKind(T.typed, c) == 1 ? 2 : 1;
    if (c + n > max)
        n = max - c;
    // With max 10, caret 3 and a double-byte character, bytes 5 to 9 move to 3 and positions 8 and
    // 9 become blank.
    memmove(T.typed + c, T.typed + c + n, max - c - n);
    memset(T.typed + max - n, ' ', n);
    T.typedLength = (short)(T.typedLength - n < c ? c : T.typedLength - n);
    RedrawColumns(c - T.scroll, T.visibleWidth);
    GLIB_ShowInputCaret();
}

void GLIB_InputBackspace()
{
    if (Protected())
        return;
    if (T.caret <= 0)
        return;
    // The move steps over a whole character, which the delete then finds at the caret.
    GLIB_InputMoveCaret(-1);
    GLIB_InputDeleteChar();
}

void GLIB_InputTypeChar(int code)
{
    if (Protected()) {
        int trail;
        // The trail byte is taken even though nothing is typed, or it would arrive as a separate
        // key.
        if (SJIS_IsLeadByte((unsigned char)code))
            TakeTrailByte(&trail);
        return;
    }
    unsigned char bytes[2] = {(unsigned char)code, 0};
    int n = 1;
    if (SJIS_IsLeadByte(bytes[0])) {
        int trail;
        if (!TakeTrailByte(&trail))
            return;  // a lone lead byte is dropped
        bytes[1] = (unsigned char)trail;
        n = 2;
        if (T.caret >= T.maxLength - 1)
            return;  // no room for a double-byte character in the last position
    }
    int c = T.caret, max = T.maxLength;
    if (c + n > max)
        return;
    GLIB_InputCaretErase();
    // Overwriting a lead byte orphans its trail byte, so that one is blanked below and one more
    // column redrawn.
    bool lastWasLead = ByteKind(T.typed, c + n - 1) == 1;
    memcpy(T.typed + c, bytes, n);
    if (lastWasLead && c + n < max)
        T.typed[c + n] = ' ';
    if (T.typedLength < c + n)
        T.typedLength = (short)(c + n);
    if (c + n < max) {
        // Scrolls before the redraw, because the column passed to it depends on the scroll.
        if (c + n - T.scroll >= T.visibleWidth)
            ScrollBy(n);
        RedrawColumns(c - T.scroll, 2 + (lastWasLead ? 1 : 0));
        T.caret = (short)(c + n > max - 1 ? max - 1 : c + n);
    } else {
        // When the last position is filled the caret stays, and the next character overwrites this
        // one.
        RedrawColumns(c - T.scroll, 2);
    }
    GLIB_ShowInputCaret();
}

void GLIB_ToggleInputDefault()
{
    if (Protected())
        return;
    GLIB_InputCaretErase();
    T.keepDefault = T.keepDefault ? 0 : 1;
    // Switching throws away what was typed; turning the default on starts again from the default
    // text.
    BlankFill(T.typed);
    if (T.keepDefault) {
        memcpy(T.typed, T.deflt, T.defaultLength);
        T.typedLength = T.defaultLength;
    } else {
        T.typedLength = 0;
    }
    T.caret = T.scroll = 0;
    RedrawField();
    GLIB_ShowInputCaret();
}

const char* GLIB_GetInputText()
{
    // One static buffer serves all calls, so a result lasts only until the next call.
    static char text[257];
    int n = T.typedLength;
    if (n < 0)
        n = 0;
    if (n > 256)
        n = 256;
    memcpy(text, T.typed, n);
    // A trail byte is at least 0x40, so trimming blanks can't split a double-byte character.
    while (n > 0 && text[n - 1] == ' ')
        --n;
    text[n] = 0;
    return text;
}

// The typed text that callers read, on the field's own buffers.
int GLIB_GetTypedNumber(int n, double* out) { return GLIB_GetInputNumber(GLIB_GetInputText(), n, out); }

const char* GLIB_GetTypedText() { return GLIB_GetInputText(); }

// Also raises the maximum length to 255, without a redraw.
void GLIB_SetTypedText(const char* text) { GLIB_PresetInputText(GLIB_TEXT_INPUT_MAX, text); }
