// The start-up spine of the hook tables: every layer's installer in layer order, and the
// shell's own answers to the calls the layers below it make upward.
#include "app/app_shell.h"
#include "construct/construct_hooks.h"
#include "db/db_hooks.h"
#include "glib/glib_hooks.h"
#include "map2d/map_hooks.h"
#include "seams/seams_file.h"
#include "sys/diag_report.h"
#include "sys/s_folder.h"
#include "survey3d/crs.h"
#include "sys/sys_hooks.h"
#include "ui/ui_hooks.h"
#include "view3d/view3d_hooks.h"
#include <cstring>

namespace {
// Error reports go into the data folder when it exists, else beside the program file.
void ReportFolder(char* folder)
{
    CString data;
    FILE_MakeDataPath(nullptr, &data);
    if (!data.IsEmpty() && APP_FolderExists(data)) {
        strncpy(folder, data, 259);
        folder[259] = 0;
        return;
    }
    DIAG_ReportFolderBesideProgram(folder);
}
}  // namespace

bool APP_FolderExists(const char* path)
{
    CString p = path;
    while (p.GetLength() > 3 && (p[p.GetLength() - 1] == '\\' || p[p.GetLength() - 1] == '/'))
        p = p.Left(p.GetLength() - 1);
    DWORD a = GetFileAttributesA(p);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void APP_InstallAllHooks()
{
    SEAM_InstallFromEnvironment();
    SYS_InstallHooks();
    GLIB_InstallHooks();
    UI_InstallHooks();
    GL3D_InstallHooks();
    DB_InstallHooks();
    CONSTRUCT_InstallHooks();
    APP_InstallHooks();
}

void APP_InstallHooks()
{
    // System layer: where error reports are kept.
    DIAG_ReportFolderCallback = ReportFolder;
    // Geodesy: the datum label is the second part of the main window's title.
    CRS_Hooks.setTitleDetail = APP_SetTitleDetail;
    // Graphics library: the shell's windows stay on top after a redraw.
    GLIB_RaiseTopWindowsHook = APP_RaiseTopWindows;
    // Plan view: layouts, the running command, panes of the drawing pane.
    MAP_ShellHooks.applyLayout = [](int kind) {
        APP_LayoutKind = (BYTE)kind;
        APP_ApplyViewLayout();
    };
    MAP_ShellHooks.commandRunning = [] { return APP_CommandRunning; };
    MAP_ShellHooks.openViewPane = APP_OpenViewPane;
    MAP_ShellHooks.drawingPane = [] { return APP_DrawingPane; };
    MAP_ShellHooks.unregisterTopWindow = APP_UnregisterTopWindow;
    // Section monitor: its pane and its part of the main window's title.
    SEC_ShellHooks.openPane = APP_OpenViewPane;
    SEC_ShellHooks.closePane = APP_CloseViewPane;
    SEC_ShellHooks.appendTitlePart = [](const char* text) {
        APP_TitleParts.Add(text);
        APP_UpdateMainTitle();
    };
    SEC_ShellHooks.removeLastTitlePart = [] {
        if (APP_TitleParts.GetSize() > 1)
            APP_TitleParts.RemoveAt(APP_TitleParts.GetSize() - 1);
        APP_UpdateMainTitle();
    };
}
