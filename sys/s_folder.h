// Folder and file-tree utilities: path splitting (Shift-JIS aware), folder creation, copying
// files and trees, deleting by pattern, listing by extension, write probes, the update check,
// the version check of versioned files, the line-end probe and the data and system paths.
#pragma once
#include <windows.h>
#include "mfc/sjis.h"
#include <vector>
#include "mfc/afx.h"

typedef std::vector<CString> FILE_STRING_LIST;

// Find entry filled from the platform's find data after every find-first and find-next call.
struct FILE_FIND_ENTRY {
    unsigned char attributes;   // read-only 0x01, hidden 0x02, system 0x04, folder 0x10, archive 0x20
    WORD dosTime;
    WORD dosDate;
    DWORD size;                 // low 32 bits
    char name[260];
};
void FILE_FillFindEntry(const WIN32_FIND_DATAA& data, FILE_FIND_ENTRY* entry);

// True when the byte at s[i] starts a double-byte Shift-JIS character.
// True when the last character of the text (not a trail byte) is "\" or "/".
bool FILE_EndsWithSeparator(const char* text);

// Each given output receives its part: the drive with its colon, the folder with its leading and
// trailing separators, the name, the extension with its dot.
void FILE_SplitPath(const char* path, CString* drive, CString* folder, CString* name, CString* extension);
// 0, or 0xFFFF when a folder level cannot be created (or the path is 260 characters or more).
WORD FILE_CreateFolders(const char* path);
// Number of files copied, 0 when the source does not exist, -1 on a copy failure.
int FILE_CopyFiles(const char* source, const char* destination);
int FILE_CopyTree(const char* source, const char* destinationFolder);
// Breadth-first: appends every folder below the pattern's folder; returns the array size.
int FILE_CollectSubfolders(FILE_STRING_LIST& folders, const char* pattern);
// Number of files deleted; subfolders are never touched.
int FILE_DeleteFiles(const char* pattern);
// 0, or 1 (after a box) when the folder cannot be searched.
int FILE_ListFilesByExtension(const char* folder, FILE_STRING_LIST& names, const char* extension);
// 0 writable (or the folder does not exist), 1 not writable.
int FILE_TestFolderWritable(const char* path);
// 0 may be updated, 1 read-only or not writable, 2 on a network drive; a label shows the reason.
int FILE_CheckUpdatable(const char* path, const char* label);
// The stored format version, or -1 (after the "警告" box) when the file is newer than the
// program reads: such a file is refused, the program goes on.
int FILE_CheckVersionSupported(const char* path, short highest);
// 0 the file holds a CR LF pair within its first MiB, 1 it holds none, -1 it cannot be opened.
int FILE_IsLfOnlyText(const char* path);
// Data folder + "\" + name (a null name gives the folder with "\"). A name that is absolute or
// climbs with ".." gives an empty result.
void FILE_MakeDataPath(const char* name, CString* out);
void FILE_MakeSystemPath(const char* name, CString* out);
// The program's own work folder (work drive, program folder, "WORK") + "\" + name, for work
// files that are deleted again; names that leave the folder give an empty result.
void FILE_MakeWorkPath(const char* name, CString* out);
// Every user builds these paths through the pointers.
extern void (*FILE_DataPathFunction)(const char* name, CString* out);
extern void (*FILE_SystemPathFunction)(const char* name, CString* out);
