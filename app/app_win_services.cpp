// Save-file dialog, colour dialog and the Windows version for the rest of the program.
#include "app/app_shell.h"
#include "sys/sys_gui_thread.h"
#include "glib/device_slots.h"
#include "sys/diag.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "seams/seams_dialogs.h"
#include "seams/seams_file.h"
#include <commdlg.h>

BOOL APP_GetSaveFileName(HWND owner, char* file, const char* initialFolder, const char* filter, int filterIndex,
                         const char* defaultExtension, const char* title, DWORD flags)
{
    GLIB_EraseCursor();
    int cursor = GLIB_SetWaitCursor(-1);
    OPENFILENAMEA o = {};
    o.lStructSize = sizeof o;
    o.hwndOwner = owner ? owner : APP_BoxOwner();
    o.lpstrFilter = filter;
    // filterIndex counts from 0 but the dialog counts from 1, so 0 selects the first filter pair.
    o.nFilterIndex = (DWORD)filterIndex + 1;
    o.lpstrFile = file;
    // The caller's buffer must hold at least 256 bytes and be initialised, because its content is
    // offered as the first file name.
    o.nMaxFile = 256;
    o.lpstrInitialDir = initialFolder;
    o.lpstrDefExt = defaultExtension;
    o.lpstrTitle = title ? title : "ファイル選択";
    o.Flags = flags;
    BOOL result = SEAM_GetSaveFileNameA(&o);
    if (!result) {
        // The extended error is 0 when the user merely cancels, so only real failures are traced.
        DWORD error = CommDlgExtendedError();
        if (error)
            DIAG_Trace("GetSaveFileName  ERROR %d\n", (int)error);
    }
    GLIB_SetWaitCursor(cursor);
    return result;
}

int SYS_GetWindowsVersion(DWORD* major, DWORD* minor)
{
    OSVERSIONINFOA v = {sizeof v};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&v);
#pragma GCC diagnostic pop
    if (major)
        *major = v.dwMajorVersion;
    if (minor)
        *minor = v.dwMinorVersion;
    // The return value is 0 for the Windows 95 family, 2 for Win32s and 1 for NT and anything
    // else.
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return 2;
    case VER_PLATFORM_WIN32_WINDOWS: return 0;
    default: return 1;
    }
}

int APP_ChooseColor(HWND owner, int* colour)
{
    // Static, so the custom colours the user mixes last until the program ends. The palette fills
    // them on the first call only.
    static COLORREF custom[16];
    static bool filled = false;
    GLIB_EraseCursor();
    int cursor = GLIB_SetWaitCursor(-1);
    if (!filled) {
        for (int i = 0; i < 16; ++i)
            custom[i] = APP_PaletteColour[i] & 0xFFFFFF;
        filled = true;
    }
    int c = *colour;
    // Bit 0x40000000 marks a direct RGB value: 0x40000005 is the colour 5, while a plain 5 is
    // palette entry 5. An unmarked value outside 0 to 15 is also read as RGB.
    COLORREF rgb = (c & 0x40000000) ? (COLORREF)(c & 0xFFFFFF)
                                    : (c >= 0 && c < 16 ? APP_PaletteColour[c] : (COLORREF)(c & 0xFFFFFF));
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner ? owner : APP_BoxOwner();
    cc.rgbResult = rgb;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    int chosen = SEAM_ChooseColorA(&cc) ? 1 : 0;
    // The choice is returned with the RGB mark even if it equals a palette entry. Cancelling
    // leaves the caller's value as it was.
    if (chosen)
        *colour = (int)((cc.rgbResult & 0xFFFFFF) | 0x40000000);
    GLIB_SetWaitCursor(cursor);
    return chosen;
}
