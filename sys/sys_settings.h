// The graphics library's settings table (here, below the folder table that reads it): 13 named
// texts with built-in defaults. Start-up replaces the drive letters of the values in place
// through the returned address.
#pragma once

struct SYS_SETTING {
    char name[18];
    char value[82];
};
const int SYS_SETTING_COUNT = 13;

// The value text of a setting (writable, 82 bytes), or null when the name is not in the table.
// Names are compared exactly.
char* GLIB_GetSetting(const char* name);
// Puts every setting back to its built-in default.
void SYS_ResetSettings();
