// The single-line text input of the graphics library: one field drawn straight into a graphics
// window in the library's character cell, with caret, horizontal scrolling, Shift-JIS double-byte
// characters, a default text and an optional column counter.
#pragma once
#include <windows.h>
#include "mfc/sjis.h"

const int GLIB_TEXT_INPUT_MAX = 255;

#pragma pack(push, 1)
struct GLIB_TEXT_INPUT {
    short view;            // view current when the input began
    BYTE keepDefault;      // 1: the default text counts as typed text
    BYTE protect;          // 1: the text can't be changed
    BYTE active;
    int x, y;              // pixel position of the first column (y from the bottom)
    short maxLength;       // bytes, at most 255
    short typedLength;
    short defaultLength;
    short caret;           // byte position 0 .. maxLength - 1
    short visibleWidth;    // visible character columns
    short scroll;          // first visible byte
    int defaultColours[2]; // text, background
    int typedColours[2];
    BYTE caretShown;
    BYTE columnCounter;
    int caretColour;
    char typed[257];
    char deflt[257];
    short reserved;
};
#pragma pack(pop)
static_assert(sizeof(GLIB_TEXT_INPUT) == 563, "the text-input state is copied whole");

extern GLIB_TEXT_INPUT GLIB_TextInput;
// The input loop's text-input flag: the loop feeds keys to the field while it is set.
extern short GLIB_TextInputOn;
// Beeps of protected edits and refused keys since start (a counter for tests).
extern long GLIB_TextInputBeeps;

void GLIB_BeginTextInput(int keepDefault, int protect, int x, int y, int maxLength, int visibleWidth);
// Sets the active flag and the loop's flag (what callers do after GLIB_BeginTextInput).
void GLIB_StartTextInput();
void GLIB_PresetInputText(int maxLength, const char* text);
void GLIB_SetInputText(const char* text);
short GLIB_InputHasText();
void GLIB_InputCaretErase();
void GLIB_ShowInputCaret();
void GLIB_EndTextInput();

// Editing operations fed by the input loop; the move gives non-zero when the caret moved.
int GLIB_InputMoveCaret(int n);
void GLIB_InputInsertBlank();
void GLIB_InputDeleteChar();
void GLIB_InputBackspace();
void GLIB_InputTypeChar(int code);
void GLIB_ToggleInputDefault();

// The text the field holds for the caller (typed text, or the default when it counts as typed),
// blanks at the end trimmed.
const char* GLIB_GetInputText();
// Resets the field (start-up): colours, empty buffers, inactive.
void GLIB_InitTextInput();
// True for a byte that begins a Shift-JIS double-byte character.
