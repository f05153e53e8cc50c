// The datum parameter file "sokuchi.dat", kept across runs.
#pragma once
#include <string>

// Folder of "sokuchi.dat". Empty (the default): the data folder as FILE_DataPathFunction builds
// it, or the program file's folder when that gives nothing.
void CRS_SetParameterFolder(const char* folder);
std::string CRS_GetParameterFilePath();

// Reading result: 0 read, 1 could not be opened, 2 short or damaged (fewer than three lines,
// a line 1, 2 or 3 that does not start with a number, a zone outside 1 ... 19 or a scale of 0
// or less); with 2 the values read so far are in the record.
int CRS_ReadParameterFile(const char* path);
// Writes the file anew (text mode); 0, or 1 when it cannot be created (no message).
int CRS_WriteParameterFile(const char* path);
// Start-up: datum 0, zone 0, map-frame scale 1.0; then reads the file. A missing file, or one
// that is short or damaged, gives the defaults (JGD2000, zone 12, map-frame and land scale 0.5,
// control-point scale 1.0), a message box, and the file is written anew. Then the title label.
// Returns the reading result (0, 1 missing, 2 damaged).
int CRS_LoadAtStartup(const char* path);
