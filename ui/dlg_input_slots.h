// The input slots that the dialog kit shares with the graphics input loop: a dialog run inside
// the loop takes a slot, whose code wakes the loop's wait when the dialog ends.
#pragma once
#include <windows.h>

// In-use flags of the input slots; slot n has the code DLG_INPUT_SLOT_BASE + n.
const int DLG_INPUT_SLOT_COUNT = 256;
const int DLG_INPUT_SLOT_BASE = 0x7000;
extern BYTE DLG_InputSlotUsed[DLG_INPUT_SLOT_COUNT];
