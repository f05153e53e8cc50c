// The output-file dialog and the three commands on the whole registered state: save, restore
// and clear-all.
#pragma once
#include "afx.h"
#include "data/save_file.h"

// Command ids of the main menu.
const int SAVE_CMD_SAVE = 59910;     // " ﾃﾞｰﾀの保存 "
const int SAVE_CMD_RESTORE = 59920;  // " ﾃﾞｰﾀの復元 "
const int SAVE_CMD_CLEAR = 59990;    // " 完全初期化 "

// The views the commands act on are SAVE_ViewHooks (data/data_hooks.h).

// Save-file dialog: 0 when a file was chosen (its path in out), 1 when cancelled or failed.
int EXP_AskOutputFileName(CString* out, const char* defaultName, const char* titleWord, const char* extension);
// The path with the extension: a different extension after the last dot of the file name is
// replaced, a missing one appended.
CString SAVE_WithExtension(const char* path, const char* extension);

int SAVE_AskSavePath(REGISTERED_DATA_CLASS* data, CString* out);
void SAVE_SetRootFromSavePath(REGISTERED_DATA_CLASS* data, const char* path);
void SAVE_ShowProgress(const char* section, int saving);

void SAVE_Save(REGISTERED_DATA_CLASS* data);
void SAVE_Restore(REGISTERED_DATA_CLASS* data);
void SAVE_ClearAll(REGISTERED_DATA_CLASS* data);
