// Facts about the running program that the file layer and the folder utilities need: the
// program file's identity, the kind of a path's drive, the /NETDRIVE switch and the drive of the
// system folders (set at start-up by the shell).
#pragma once
#include <windows.h>

// The program file's identity as the graphics library's start-up records it.
struct SYS_IDENTITY_RECORD {
    char name[9];          // name without folder and extension, cut to 8 characters, zero-filled
    long long modTime;     // modification time, seconds since 1970
    int size;              // size in bytes
};
extern SYS_IDENTITY_RECORD GLIB_PROGRAM_IDENTITY;

// Kind of the drive of a path: 3 network ("\\\\" prefix or remote drive), 1 removable, 2 fixed,
// 4 CD-ROM, 5 RAM disk, 0xFFFF no root, 0 unknown or no full path.
unsigned short GLIB_GetPathDriveKind(const char* path);

// The start-up switch /NETDRIVE (files on network drives may be updated).
extern bool APP_NetDriveSwitch;
// Drive letter of the system folders, set at start-up by the main window.
extern char APP_SystemDriveLetter;
