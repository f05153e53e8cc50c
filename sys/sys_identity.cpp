#include "sys/sys_identity.h"
#include <cstring>
#include <cstdlib>

namespace {
SYS_IDENTITY_RECORD RecordIdentity()
{
    SYS_IDENTITY_RECORD r = {};
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return r;
    char name[_MAX_FNAME];
    _splitpath(path, NULL, NULL, name, NULL);
    // Cut to 8 characters; the record is zero-filled already.
    memcpy(r.name, name, strnlen(name, 8));
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &a)) {
        ULARGE_INTEGER t;
        t.LowPart = a.ftLastWriteTime.dwLowDateTime;
        t.HighPart = a.ftLastWriteTime.dwHighDateTime;
        r.modTime = (long long)(t.QuadPart / 10000000ULL) - 11644473600LL;
        r.size = (int)a.nFileSizeLow;
    }
    return r;
}
}  // namespace

SYS_IDENTITY_RECORD GLIB_PROGRAM_IDENTITY = RecordIdentity();
bool APP_NetDriveSwitch = false;
char APP_SystemDriveLetter = 'C';

unsigned short GLIB_GetPathDriveKind(const char* path)
{
    if (!path)
        return 0;
    if (path[0] == '\\' && path[1] == '\\')
        return 3;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof full, full, NULL);
    if (n == 0 || n >= sizeof full)
        return 0;
    if (full[0] == '\\' && full[1] == '\\')
        return 3;
    char root[4] = {full[0], ':', '\\', 0};
    switch (GetDriveTypeA(root)) {
    case DRIVE_REMOTE: return 3;
    case DRIVE_REMOVABLE: return 1;
    case DRIVE_FIXED: return 2;
    case DRIVE_CDROM: return 4;
    case DRIVE_RAMDISK: return 5;
    case DRIVE_NO_ROOT_DIR: return 0xFFFF;
    default: return 0;
    }
}
