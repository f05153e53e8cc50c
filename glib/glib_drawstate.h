// Save and restore of the library's drawing state around every callback that runs inside the
// input loop (key and item handlers, list windows, dialogs), the last-in first-out list of saved
// states of the list-window waits, and the kinds of drives.
#pragma once
#include <windows.h>
#include "glib/glib.h"

const int GLIB_DRAW_STATE_BLOCK = 3763;

struct GLIB_DRAW_STATE {
    short view;
    GLIB_ATTR attr;
    short segment;
    short keyInUse;
    short textActive;
    short keySize;          // 1000
    void* keyAddress;
    short textSize;         // 563
    void* textAddress;
    BYTE* block;            // MEM_Alloc; the owner frees it with GlobalFree after the restore
    BYTE* keyCopy;          // block + 0
    BYTE* textCopy;         // block + 1000
    short* endFlagCopy;     // block + 1563: 100 views x 3 flags
    void** hookCopy;        // block + 2163: 100 x {drawing hook, adjust hook}
};

void GLIB_SaveDrawState(GLIB_DRAW_STATE* record);
// partial = 0: full restore; else the view, attributes and key table only (the text input is
// left stopped).
void GLIB_RestoreDrawState(GLIB_DRAW_STATE* record, int partial);
// Frees the block of a restored record.
void GLIB_FreeDrawState(GLIB_DRAW_STATE* record);
void GLIB_RestoreKeyTable(const void* copy);

// The saved states of the list-window waits: pushed before a wait, taken by GLIB_WaitInput.
void GLIB_PushSavedState();
// Takes the newest saved state off (false when the list is empty); the caller restores and
// frees it.
bool GLIB_PopSavedState(GLIB_DRAW_STATE* out);
int GLIB_SavedStateCount();
// Wait depth (GLIB_WaitDepth) at which the newest saved state was pushed; -1 when none.
int GLIB_SavedStateDepth();

// Kind of the root folder of a drive letter: -1 no root, 1 removable, 2 fixed, 3 remote,
// 4 CD-ROM, 5 RAM disk, 0 unknown.
short GLIB_GetDriveKind(char letter);
// Start-up: the GUI thread's floating-point control and the performance-counter frequency.
void GLIB_InitTimer();
extern long long GLIB_CounterFrequency;
