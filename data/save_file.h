// The save file "save_data.rvd": the whole registered state in one little-endian binary file.
// Point clouds are stored whole; TIN surfaces, management sections and witness points as file
// references relative to the root folder, read again from their source files on restore.
//
// Safety: a save is written to a new file beside the target and replaces the previous save only
// when the whole write succeeded. A restore reads and checks the whole file (version, every count
// and length against the bytes left in the file, every block index against the point count)
// before it changes the registered state; a damaged file is reported and changes nothing.
#pragma once
#include "afx.h"
#include "sys/s_file.h"
#include "data/ctrl_data.h"
#include "data/registered_data.h"

const short SAVE_VERSION = 1000;
const int SAVE_MAX_STRING = 511;

// The loaders of the referenced files are SAVE_LoaderHooks (data/data_hooks.h).

// A save file being read: every read is checked against the bytes left in the file.
struct SAVE_INPUT {
    FILE_RECORD* file;
    long long size;        // bytes of the file
    long long position;    // bytes read so far
    int failed;            // a check failed: the file is damaged
    CString problem;       // what was wrong
};

// Relative path of a source file below the root folder (0), or 1 after the message (with the show
// flag) when the file is not below it. With an empty root folder the path is kept as it is.
int SAVE_MakeRelativePath(REGISTERED_DATA_CLASS* data, const char* path, CString* out, int show);
// The stored reference joined to the root folder; a stored absolute path is kept.
CString SAVE_JoinRoot(const REGISTERED_DATA_CLASS* data, const char* stored);
// Full path of the folder that holds the save file's folder ("D:\work\site\data\x.rvd" gives
// "D:\work\site"); empty when there is none.
CString SAVE_RootOfSavePath(const char* savePath);
// Path components, split at "\" and "/" without splitting a double-byte character.
int SAVE_SplitPath(const char* path, CStringArray* parts);

// Writers: 0 on success, 1 when the section cannot be written (a message was shown).
int SAVE_WriteString(FILE_RECORD* f, const char* text);
int SAVE_WritePointClouds(REGISTERED_DATA_CLASS* data, FILE_RECORD* f);
int SAVE_WriteLayer(POINT_LAYER_RECORD* layer, FILE_RECORD* f);
int SAVE_WriteExtent(REGISTERED_DATA_CLASS* data, FILE_RECORD* f);
int SAVE_WriteSurfaces(REGISTERED_DATA_CLASS* data, FILE_RECORD* f);
int SAVE_WriteSections(REGISTERED_DATA_CLASS* data, FILE_RECORD* f);
int SAVE_WriteWitnessPoints(REGISTERED_DATA_CLASS* data, FILE_RECORD* f);

// Readers into a data object; false when the file is damaged (the input tells what).
bool SAVE_ReadString(SAVE_INPUT* in, CString* text);
bool SAVE_ReadLayer(POINT_LAYER_RECORD* layer, SAVE_INPUT* in);

// Writes the whole state to the path: a new file beside it, which then replaces the path. 0 on
// success; 1 when the save was stopped (a message was shown) and the previous file is untouched.
int SAVE_WriteFile(REGISTERED_DATA_CLASS* data, const char* path);
// Reads the save file and, when the whole file is sound, replaces the registered state by it and
// reloads the referenced files. 0 on success; 1 after a message, with the state unchanged.
int SAVE_ReadFile(REGISTERED_DATA_CLASS* data, const char* path);

// Empties every layer of the state (point clouds, surfaces, sections, witness points); the
// display blocks, the root folder and the extent stay.
void SAVE_ClearState(REGISTERED_DATA_CLASS* data);
