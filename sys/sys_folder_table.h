// The logical folder table (drive names that refer to the graphics library's settings, the
// program folder and fixed subfolder words) and the one registry value of the program: the
// screen-layout record under HKEY_CURRENT_USER\Software\KOVA_SYSTEM\KOVA_GIS.
#pragma once
#include <windows.h>
#include "mfc/afx.h"

struct SYS_FOLDER_ENTRY {
    char name[13];
    char value[13];       // a text, "%" + a setting name, or empty
    short extraNumber;
    char extraText[51];
};
const int SYS_FOLDER_TABLE_ROOM = 10;

extern SYS_FOLDER_ENTRY* SYS_FolderTable;
extern short SYS_FolderCount;

// Builds the table of the nine logical names (once at start-up); returns the table block.
SYS_FOLDER_ENTRY* SYS_BuildFolderTable();
// Resolves one logical name; an unknown name or a missing setting ends the program (L0011, L0001).
void SYS_LookupFolder(const char* name, CString* value, short* extraNumber, CString* extraText);
// Joins the items (logical names, or "/" + a literal word) with backslashes, up to the null that
// ends the list; removes one trailing separator and returns the character that stood last
// before that (0 for an empty result).
char SYS_BuildFolderPath(CString* out, ...);
// The program folder text of a program file path: its folder without drive, leading and
// trailing separators ("C:\A\B\PROG\x.exe" gives "A\B\PROG").
void SYS_ProgramFolderText(const char* programPath, CString* out);

// The screen-layout record: 71 bytes (an older form of 69 bytes lacks the last two).
const int SYS_SCREEN_RECORD_SIZE = 71;
extern unsigned char SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE];

// "SCREEN_CREATION_" + the upper-cased program file name; false when there is no name.
bool SYS_GetScreenSettingsName(CString* name);
bool SYS_ScreenSettingsNameFor(const char* programPath, CString* name);
void SYS_LoadScreenSettings();
void SYS_SaveScreenSettings();
// Reads the value below key\KOVA_SYSTEM\KOVA_GIS; always closes key. 0 on success.
LONG SYS_ReadRegistryValue(const char* valueName, void* buffer, DWORD* size, HKEY key);
// Writes the record as 71 binary bytes; 0 on success, 1 on failure.
int SYS_WriteRegistryValue(const char* valueName, const unsigned char* record);
