// The message line of the graphics windows (view 3) with one saved text per level, the kind line
// under it, the top line and the message area of view 2, and prompts on the message line.
#pragma once
#include "mfc/afx.h"

// Levels of the message list (the level never passes the last one).
const int GLIB_MESSAGE_LEVELS = 32;
// Longest formatted text.
const int GLIB_MESSAGE_MAX = 511;

extern short GLIB_MessageLevel;
extern char* GLIB_MessageList[GLIB_MESSAGE_LEVELS];
extern short GLIB_MessageAreaLines;
extern double GLIB_MessageNextX;
// System beeps of kind messages since start (a counter for tests).
extern long GLIB_MessageBeeps;
// Bit 0: prompt windows keep flag 2 (the list-window layer gives its meaning).
extern int GLIB_PromptStyle;

// Where prompts meet the list windows: creates the one-cell list window (cell width in
// characters, initial text or null) at the world point (x, y) of view 3 with the width limit
// (0 = default), runs its input and copies cell (0, 0) (at most 511 bytes) to out; gives the code
// the list window's input ended with. Null until the list-window layer installs it.
extern unsigned short (*GLIB_PromptHook)(int cellWidth, const char* initial, double x, double y,
                                         double widthLimit, int flags, char* out);

void GLIB_ShowMessage(const char* format, ...);
int GLIB_PopMessage();
// Opens a new level (the level is raised and its slot emptied); false when all are in use.
bool GLIB_PushMessageLevel();
CString GLIB_GetMessageText();
void GLIB_ShowMessageBeep(int kind, const char* format, ...);
void GLIB_ClearMessageHook();
int GLIB_ShowAreaText(int column, int line, int textColour, int bkColour, const char* format, ...);
void GLIB_ClearMessageArea();
void GLIB_ClearMessageLine();
unsigned short GLIB_Prompt(int cellWidth, const char* initial, const char* format, ...);
// Empties every level (start-up).
void GLIB_InitMessages();
