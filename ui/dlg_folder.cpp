#include "ui/dlg_folder.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "sys/sys_gui_thread.h"
#include "seams/seams_dialogs.h"
#include <shlobj.h>
#include <cstring>

namespace {
char g_lastFolder[MAX_PATH];
}

const char* DLG_GetLastFolder() { return g_lastFolder; }

int CALLBACK DLG_BrowseFolderCallback(HWND window, UINT msg, LPARAM, LPARAM data)
{
    if (msg == BFFM_INITIALIZED && data)
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

int DLG_BrowseFolder(HWND owner, char* path, const char* startFolder, const char* title)
{
    const int previousCursor = GLIB_SetWaitCursor(-1);  // reads the kind without changing it
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();

    // The browser works on its own copy: the last folder may be replaced by this very call.
    char start[MAX_PATH] = "";
    const bool useLast = startFolder == nullptr;
    lstrcpynA(start, useLast ? g_lastFolder : startFolder, MAX_PATH);

    char displayName[MAX_PATH] = "";
    BROWSEINFOA info;
    memset(&info, 0, sizeof info);
    info.hwndOwner = owner ? owner : (APP_IsGuiThread() ? APP_MainWindow : NULL);
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
    info.lpfn = DLG_BrowseFolderCallback;
    info.lParam = start[0] ? (LPARAM)start : 0;

    PIDLIST_ABSOLUTE list = SEAM_SHBrowseForFolderA(&info);
    if (!list) {
        GLIB_SetWaitCursor(previousCursor);
        return 0;
    }
    char chosen[MAX_PATH] = "";
    const BOOL ok = SEAM_SHGetPathFromIDListA(list, chosen);
    IMalloc* shellMalloc = nullptr;
    if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
        shellMalloc->Free(list);
        shellMalloc->Release();
    }
    GLIB_SetWaitCursor(previousCursor);
    // A choice without a file-system path (a virtual folder) is no folder for the caller.
    if (!ok || !chosen[0])
        return 0;
    lstrcpynA(path, chosen, MAX_PATH);
    if (useLast)
        lstrcpynA(g_lastFolder, chosen, MAX_PATH);
    return 1;
}
