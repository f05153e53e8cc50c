// Message line, kind line, message area and prompts.
#include "glib/glib_msgline.h"
#include "sys/s_memory.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_input_fields.h"
#include "glib/glib_textinput.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Used unchecked as an index into GLIB_MessageList, so it has to stay within 0 to 31.
short GLIB_MessageLevel = 0;
// Each non-null slot owns a MEM_Alloc copy of its text, which has to go back through MEM_Free;
// null means no text has been stored on that level.
char* GLIB_MessageList[GLIB_MESSAGE_LEVELS] = {};
short GLIB_MessageAreaLines = 0;
double GLIB_MessageNextX = 0;
long GLIB_MessageBeeps = 0;
int GLIB_PromptStyle = 0;
unsigned short (*GLIB_PromptHook)(int, const char*, double, double, double, int, char*) = nullptr;

namespace {
struct Geometry {
    double px, cw, ch, pitch, xmin, ymin, xmax, ymax;
};

// Turns pixel sizes into world units of the view. The bounds are sorted, so ymax is the larger y
// even if the view's corners are stored the other way round. With a character height of 16 pixels
// the pitch is 22 pixels.
Geometry Measure(short view)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    Geometry g;
    g.px = GLIB_GetWorldPerPixel(view);
    g.cw = GLIB_CharWidth * g.px;
    g.ch = GLIB_CharHeight * g.px;
    g.pitch = g.ch + 6 * g.px;
    g.xmin = v.wx1 < v.wx2 ? v.wx1 : v.wx2;
    g.xmax = v.wx1 < v.wx2 ? v.wx2 : v.wx1;
    g.ymin = v.wy1 < v.wy2 ? v.wy1 : v.wy2;
    g.ymax = v.wy1 < v.wy2 ? v.wy2 : v.wy1;
    return g;
}

// The buffer needs GLIB_MESSAGE_MAX + 1 bytes. Longer text is cut to 511 bytes, and a null format
// gives an empty text.
void Format(char* out, const char* format, va_list args)
{
    if (!format) {
        out[0] = 0;
        return;
    }
    vsnprintf(out, GLIB_MESSAGE_MAX + 1, format, args);
    out[GLIB_MESSAGE_MAX] = 0;
}

// Runs a drawing of this area on a view: recording closed, copy mode; everything put back.
template <class F>
void OnView(short view, bool zeroWidth, F f)
{
    if (!GLIB_Views[view].active)
        return;
    short segment = GLIB_State.openSegment;
    if (segment >= 0) {
        GLIB_State.openSegment = -1;
        GLIB_FlushDrawing();
    }
    short previous = GLIB_SelectView(view);
    BYTE mode = GLIB_SetDrawMode(0);
    double width = zeroWidth ? GLIB_SetLineWidth(0) : 0;
    f(Measure(view));
    if (zeroWidth)
        GLIB_SetLineWidth(width);
    GLIB_SetDrawMode(mode);
    if (previous >= 0 && previous != view)
        GLIB_SelectView(previous);
    // The segment is reopened only if it still has a buffer. Its position goes back to the
    // recorded length, so later output continues at the segment's end.
    if (segment >= 0 && GLIB_Segments[segment].buffer) {
        GLIB_State.openSegment = segment;
        GLIB_Segments[segment].buffer->position = GLIB_Segments[segment].length;
    }
}

void DrawLine(short view, int line, const char* text, int textColour, int bkColour)
{
    OnView(view, false, [&](const Geometry& g) {
        double left = g.xmin + g.cw;
        double top = g.ymax - 2 * g.px - (line == 1 ? g.pitch : 0);
        // The rectangle reaches the right edge, so a short text leaves nothing of a longer one
        // behind it.
        GLIB_DrawRectangle(left, top, g.xmax, top - g.ch, 0, 15, 1, 15, 255);
        GLIB_DrawTextCell(left, top - g.ch, text, textColour, bkColour);
    });
}

// Replaces the text of the current level. The old copy is freed before the new one is made, so the
// argument must not point into that slot.
void Store(const char* text)
{
    short level = GLIB_MessageLevel;
    MEM_Free(GLIB_MessageList[level]);
    size_t n = strlen(text);
    char* copy = (char*)MEM_Alloc(n + 1);
    memcpy(copy, text, n + 1);
    GLIB_MessageList[level] = copy;
}

int Show(const char* text)
{
    DrawLine(3, 0, text, 0, 15);
    Store(text);
    return 0;
}
}  // namespace

void GLIB_InitMessages()
{
    for (char*& t : GLIB_MessageList) {
        MEM_Free(t);
        t = nullptr;
    }
    GLIB_MessageLevel = 0;
}

void GLIB_ShowMessage(const char* format, ...)
{
    char text[GLIB_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Show(text);
}

bool GLIB_PushMessageLevel()
{
    // Level 31 is the last; a push there changes nothing.
    if (GLIB_MessageLevel >= GLIB_MESSAGE_LEVELS - 1)
        return false;
    ++GLIB_MessageLevel;
    MEM_Free(GLIB_MessageList[GLIB_MessageLevel]);
    GLIB_MessageList[GLIB_MessageLevel] = nullptr;
    return true;
}

// Drops the current text and shows the one below, which Show also stores again on its level.
int GLIB_PopMessage()
{
    short level = GLIB_MessageLevel;
    MEM_Free(GLIB_MessageList[level]);
    GLIB_MessageList[level] = nullptr;
    // At level 0 there is nothing below: the line is just cleared.
    if (level > 0)
        GLIB_MessageLevel = --level;
    // A local copy is needed because Show ends in Store, which frees the slot this text comes
    // from.
    char text[256] = "";
    if (GLIB_MessageList[level]) {
        strncpy(text, GLIB_MessageList[level], 255);
        text[255] = 0;
    }
    return Show(text);
}

CString GLIB_GetMessageText()
{
    const char* t = GLIB_MessageList[GLIB_MessageLevel];
    return CString(t ? t : "");
}

// Draws on the lower line without storing the text, so GLIB_PopMessage never brings it back. Only
// kinds 1 and 2 can beep.
void GLIB_ShowMessageBeep(int kind, const char* format, ...)
{
    char text[GLIB_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    int bk = kind == 1 ? 10 : kind == 2 ? 13 : 8;
    if ((kind == 1 || kind == 2) && GLIB_BeepEnabled) {
        ++GLIB_MessageBeeps;
        MessageBeep(0);
    }
    DrawLine(3, 1, text, 6, bk);
}

void GLIB_ClearMessageHook() { GLIB_ShowMessageBeep(0, ""); }

int GLIB_ShowAreaText(int column, int line, int textColour, int bkColour, const char* format, ...)
{
    char text[GLIB_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    int count = GLIB_MessageAreaLines;
    // With five lines, -4 to 4 are accepted; anything else draws nothing and gives 0.
    if (count <= 0 || (line < 0 ? -line : line) >= count)
        return 0;
    if (!GLIB_Views[2].active)
        return 0;
    OnView(2, false, [&](const Geometry& g) {
        double left = column >= 0 ? g.xmin + column * g.cw : g.xmax + column * g.cw;
        double top = line >= 0 ? g.ymax - 2 * g.px - (line + 1) * g.pitch : g.ymin + 2 * g.px - (line - 1) * g.pitch;
        GLIB_DrawTextCell(left, top - g.ch, text, textColour, bkColour);
    });
    return (int)strlen(text);
}

void GLIB_ClearMessageArea()
{
    char blanks[256];
    memset(blanks, ' ', 255);
    blanks[255] = 0;
    for (int n = 0; n < GLIB_MessageAreaLines; ++n)
        GLIB_ShowAreaText(0, n, 15, 15, "%s", blanks);
}

void GLIB_ClearMessageLine()
{
    OnView(2, true, [&](const Geometry& g) {
        double top = g.ymax - 2 * g.px;
        GLIB_DrawRectangle(g.xmin, top, g.xmax, top - g.ch, 0, 15, 1, 15, 255);
        // The next text starts one cell in from the left. This is set only when view 2 is active,
        // as OnView otherwise skips the whole body.
        GLIB_MessageNextX = g.xmin + g.cw;
    });
}

unsigned short GLIB_Prompt(int cellWidth, const char* initial, const char* format, ...)
{
    char text[GLIB_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not formatted a second
    // time.
    GLIB_ShowMessage("%s", text);
    if (!GLIB_PromptHook)
        return GLIB_INPUT_KEY;  // no list windows: the prompt is cancelled
    // This code and the empty answer stand if view 3 is inactive and the hook is therefore not
    // run.
    unsigned short code = GLIB_INPUT_KEY;
    char answer[GLIB_MESSAGE_MAX + 1] = "";
    OnView(3, false, [&](const Geometry& g) {
        // The input starts right after the prompt: a margin cell plus one cell per byte, so 10
        // bytes put it 11 cells in.
        double x = g.xmin + g.cw + (double)strlen(text) * g.cw;
        double y = g.ymax - 2 * g.px;
        double limit = 0;
        // In a view 80 cells wide, a 70-byte prompt puts x at cell 71. A 20-cell input would pass
        // the edge, so the limit becomes 80 - 71 - 1 = 8 cells.
        if (x + cellWidth * g.cw > g.xmax)
            limit = g.xmax - x - g.cw;
        int flags = 32 | ((GLIB_PromptStyle & 1) ? 2 : 0);
        code = GLIB_PromptHook(cellWidth, initial, x, y, limit, flags, answer);
    });
    answer[GLIB_MESSAGE_MAX] = 0;
    GLIB_SetTypedText(answer);
    // Clears the prompt from the screen and from the current level's slot.
    GLIB_ShowMessage("");
    return code;
}
