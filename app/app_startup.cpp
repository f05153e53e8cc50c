// The spine of the process: the entry point's body, the start-up order, the checks that may end
// the start, the callbacks of the main 2D view, the exit confirmation and the teardown.
#include "app/app_shell.h"
#include "map2d/design_list.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "sys/sys_version.h"
#include "glib/device_slots.h"
#include "sys/diag.h"
#include "sys/diag_report.h"
#include "ui/diag_trace.h"
#include "sys/msg_box.h"
#include "ui/progress.h"
#include "sys/s_file.h"
#include "sys/s_folder.h"
#include "sys/s_memory.h"
#include "sys/seh_guard.h"
#include "sys/sys_identity.h"
#include "sys/sys_folder_table.h"
#include "ui/tedit.h"
#include "map2d/plan_draw.h"
#include "data/data_extent.h"
#include "data/registered_data.h"
#include "data/save_commands.h"
#include "construct/construct_services.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_drawstate.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "map2d/map_view.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"
#include "ui/dlg_base.h"
#include <cfloat>
#include <cstdio>
#include <cstring>

HINSTANCE APP_Instance = NULL;
CString APP_CommandLine;
int APP_DebugSwitch = 0, APP_WaitSwitch = 0;
// Owned here: created in APP_StartUpSequence, deleted in APP_ExitCleanup, and null outside that
// span.
DESIGN_LIST_CLASS* APP_DesignList = nullptr;

void APP_DumpToolKey(int code);
void APP_ReadTitleText(CString* out, int* found);
void APP_ShowTitlePicture();

namespace {
// Has static storage. DIAG_TraceWindow points at it in a /DEBUG run, so teardown destroys the
// window but must not free the object.
DIAG_TRACE_WINDOW g_trace;

}  // namespace

int APP_DesignListCount() { return APP_DesignList ? (int)APP_DesignList->names.GetSize() : 0; }

// ---- commands of the save file ----
void APP_SaveCommand() { SAVE_Save(DATA_Registered); }
void APP_RestoreCommand() { SAVE_Restore(DATA_Registered); }
void APP_ClearAllCommand() { SAVE_ClearAll(DATA_Registered); }

namespace {
int Box(const char* text, const char* caption, UINT type) { return MSG_Box(APP_BoxOwner(), text, caption, type); }

// Greying SC_CLOSE also disables the close button in the title bar. APP_Run uses this so that the
// window cannot be closed that way while APP_StartUp is still loading.
void EnableCloseEntry(bool on)
{
    HMENU m = GetSystemMenu(APP_MainWindow, FALSE);
    if (m)
        EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Must run before SYS_LoadScreenSettings, or it would overwrite what was loaded. Bytes between the
// doubles and the last two are left as they are.
void ScreenDefaults()
{
    unsigned char* r = SYS_ScreenRecord;
    const unsigned char head[5] = {17, 0, 0, 14, 3};
    memcpy(r, head, 5);
    const double d[8] = {0, 0, 0.001, 0.001, 0, 0, 0, 0};
    // The eight doubles occupy bytes 5 to 68. They are not aligned there, hence memcpy instead of
    // a cast to double*.
    memcpy(r + 5, d, sizeof d);
    r[SYS_SCREEN_RECORD_SIZE - 2] = 1;
    r[SYS_SCREEN_RECORD_SIZE - 1] = 1;
}

void DatumAtStart()
{
    std::string path = CRS_GetParameterFilePath();
    DWORD a = GetFileAttributesA(path.c_str());
    // A directory with the file's name counts as no file and leads to the defaults.
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        CRS_LoadAtStartup(path.c_str());
    } else {
        // The defaults are written out at once, so the next start finds a file and takes the load
        // branch.
        CRS_Current.datum = 1;
        CRS_Current.zone = 12;
        CRS_Current.mapScale = 0.5f;
        CRS_Current.landScale = 0.5f;
        CRS_Current.controlScale = 1.0f;
        CRS_WriteParameterFile(path.c_str());
    }
    CRS_FormatDatumLabel();
}
}  // namespace

// A null command line counts as empty. Matching is by substring: "/debug" sets debug, and
// "/waiting" would set wait as well.
void APP_ReadSwitches(const char* commandLine, int* debug, int* wait, int* netDrive)
{
    CString up = commandLine ? commandLine : "";
    up.MakeUpper();
    *debug = up.Find("/DEBUG") >= 0;
    *wait = up.Find("/WAIT") >= 0;
    *netDrive = up.Find("/NETDRIVE") >= 0;
}

int WINAPI APP_WinMainBody(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int)
{
    APP_Instance = instance;
    DIAG_SetupGuiFp();
    APP_InstallAllHooks();
    // Under a debugger the guard is skipped, so an exception reaches the debugger instead of
    // DIAG_ExceptionFilter.
    if (IsDebuggerPresent())
        return APP_StartMainWindow(instance, previous, commandLine);
    int result = 0;
    DWORD code = 0;
    // The filter lambda captures nothing, so it receives the address of code through ctx and
    // stores the exception code there before the report is made.
    bool ran = SEH_Guard([&] { result = APP_StartMainWindow(instance, previous, commandLine); },
                         [](EXCEPTION_POINTERS* p, void* ctx) -> LONG {
                             *(DWORD*)ctx = p->ExceptionRecord->ExceptionCode;
                             return DIAG_ExceptionFilter(p);
                         },
                         &code);
    // After an exception its code becomes the exit value: an access violation, 0xC0000005, gives
    // -1073741819.
    return ran ? result : (int)code;
}

int APP_StartMainWindow(HINSTANCE instance, HINSTANCE previous, const char* commandLine)
{
    CString title;
    int found = 0;
    APP_ReadTitleText(&title, &found);
    if (!found)
        title = "蒼穹整備省  施工３Ｄデータ閲覧器";
    CString version = APP_GetProductVersion();
    if (!version.IsEmpty()) {
        title += "    Ver ";
        title += version;
    }
    APP_CommandLine = commandLine ? commandLine : "";
    // A non-zero result means that there is no main window; nothing after this can work, so the
    // start ends here.
    if (APP_CreateMainWindow(instance, previous, APP_CommandLine, title) != 0)
        return 0;
    title.Empty();
    APP_ShowTitlePicture();
    memset(APP_MenuEventName, 0, sizeof APP_MenuEventName);
    // Copying at most 39 bytes into the zeroed 40 keeps the terminator whatever the length of the
    // name.
    strncpy(APP_MenuEventName, "KOVA_GIS_MENU_EVENT", sizeof APP_MenuEventName - 1);
    APP_Run();
    return 0;
}

// Returns only with a working graphics library, since APP_Shutdown does not return. The steps
// after GLIB_Init rely on that.
void APP_StartGraphics()
{
    if (GLIB_Init() != 0) {
        Box("グラフィックが使用できません。", "エラー", MB_ICONHAND | MB_TASKMODAL);
        FILE_CloseAll();
        APP_Shutdown(1);
    }
    GLIB_InitMessages();
    APP_CreateDrawingPane();
    GLIB_Cursor.tracking = 1;
    // The cursor, read-out, snap and grid settings kept in the screen-layout record.
    MAP_ApplyViewSettings();
    GLIB_CreateScaleWindow();
    TEDIT_HookMenuCommand29000();
    GLIB_RegisterKey(27);
}

// Does not return to its caller: every path ends in APP_Shutdown or APP_Teardown, including a
// normal end of the command loop.
void APP_Run()
{
    int netDrive = 0;
    // Comes first because the key handler, the trace window and the wait below depend on the
    // switches.
    APP_ReadSwitches(APP_CommandLine, &APP_DebugSwitch, &APP_WaitSwitch, &netDrive);
    APP_NetDriveSwitch = netDrive != 0;
    // The input loop; the dialog kit waits inside it (UI_InstallHooks).
    GLIB_StartInput();
    GLIB_ResetGroups();
    if (APP_DebugSwitch)
        GLIB_SetKeyHandler(399, APP_DumpToolKey);
    ScreenDefaults();
    SYS_LoadScreenSettings();
    GLIB_InitTimer();
    SYS_BuildFolderTable();
    // A writable copy of the constant menu, released in APP_Teardown. Both sizes must match the 40
    // items of APP_MainMenuItems.
    APP_MenuItemBlock = (MENU_ITEM*)MEM_Alloc(sizeof(MENU_ITEM) * 40);
    memcpy(APP_MenuItemBlock, APP_MainMenuItems, sizeof(MENU_ITEM) * 40);
    APP_SetLayoutCallback(APP_LayoutMainWindow);
    APP_StartGraphics();
    GLIB_SetTextHeight(1.0);
    // Data drive check.
    CString drive, root, joined;
    SYS_LookupFolder("GNX_DT_DRV", &drive, nullptr, nullptr);
    SYS_LookupFolder("GNX_ROOT_DIR", &root, nullptr, nullptr);
    // A backslash is put in only when neither part supplies one: "D:" with "DATA" and "D:" with
    // "\DATA" both give "D:\DATA".
    joined = drive;
    if (!joined.IsEmpty() && joined[joined.GetLength() - 1] != '\\' && !root.IsEmpty() && root[0] != '\\')
        joined += "\\";
    joined += root;
    // Only a path with a drive letter gets the drive test; a network path goes straight to the
    // folder test below.
    if (joined.GetLength() >= 2 && joined[1] == ':') {
        short kind = GLIB_GetDriveKind(joined[0]);
        if (kind == 0 || kind == -1) {
            char text[256];
            // %1.1s prints just the first character of the path, the drive letter.
            snprintf(text, sizeof text, "データドライブは無効なドライブです。\n\nドライブ：%1.1s", (const char*)joined);
            MSG_Box(APP_MainWindow, text, "データ　ドライブ　エラー", MB_ICONHAND | MB_TASKMODAL);
            APP_Shutdown(1);
        }
    }
    if (!APP_FolderExists(joined)) {
        char text[600];
        snprintf(text, sizeof text, "データドライブに次のディレクトリが存在しません。\n\n %s ", (const char*)joined);
        MSG_Box(APP_MainWindow, text, "データ　ドライブ　エラー", MB_ICONHAND | MB_TASKMODAL);
        APP_Shutdown(1);
    }
    if (APP_DebugSwitch) {
        DIAG_CreateTraceWindow(&g_trace);
        DIAG_TraceWindow = &g_trace;
        MEM_TraceFreeMemory();
    }
    MEM_CompactHeaps();
    SetFocus(APP_MainWindow);
    if (APP_WaitSwitch)
        GLIB_WaitInput();
    GLIB_SetGroupCallbacks(0, APP_DrawCallback, APP_ExtentCallback);
    APP_GroupDrawCallback = APP_DrawCallback;
    APP_GroupExtentCallback = APP_ExtentCallback;
    // The main window passes the wheel and the middle button to the plan view from now on.
    APP_WheelCallback = MAP_WheelZoom;
    APP_MiddleButtonCallback = MAP_MiddleButtonPan;
    MAP_RegisterViewKeys();
    GLIB_SelectView(5);
    MAP_RegisterViewKeys();
    EnableCloseEntry(false);
    // A failed start goes straight to APP_Teardown without APP_ExitCleanup, so the datum parameter
    // file is not rewritten on that path.
    if (APP_StartUp() != 0) {
        Box("エラーのため処理を終了します。エラーメッセージを確認して下さい。", "エラー", MB_ICONHAND | MB_TASKMODAL);
        APP_Teardown(1);
    }
    SetFocus(APP_MainWindow);
    EnableCloseEntry(true);
    APP_ApplyViewLayout();
    GLIB_SelectView(5);
    APP_MainCommandLoop();
    errno = 0;
    APP_Shutdown(0);
}

short APP_StartUp()
{
    APP_CloseHook = APP_ConfirmExit;
    if (APP_StartUpSequence() != 0)
        return 1;
    if (!GLIB_Cursor.hidden)
        GLIB_EraseCursor();
    // GLIB_SelectView returns the view selected before, negative when there was none. It is put
    // back after the zoom only if it was valid.
    short previous = GLIB_SelectView(5);
    GLIB_ZoomGroupToExtent(0);
    if (previous >= 0)
        GLIB_SelectView(previous);
    return 0;
}

// A non-zero result ends the program through APP_Run. A missing folder that is not created, or
// failing CRS defaults, causes that; a folder without write access only brings a warning.
short APP_StartUpSequence()
{
    APP_LoadTitleFromWindow();
    CString folder;
    FILE_MakeDataPath(nullptr, &folder);
    // The empty test must come first, because the index would otherwise be -1.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\')
        folder += "\\";
    if (!APP_FolderExists(folder)) {
        char text[600];
        snprintf(text, sizeof text, "データフォルダーが存在しません。\n\nフォルダー名：%s\n\nフォルダーを作成しますか？",
                 (const char*)folder);
        // "No" is the default button, and any answer other than Yes abandons the start.
        if (Box(text, "フォルダー作成確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) != IDYES)
            return 1;
        if (FILE_CreateFolders(folder) != 0) {
            Box("フォルダーの作成に失敗しました。", "エラー", MB_ICONHAND | MB_TASKMODAL);
            return 1;
        }
    }
    if (FILE_TestFolderWritable(folder) != 0) {
        char text[600];
        snprintf(text, sizeof text,
                 "管理フォルダーに書き込みアクセス権がありません。\n\nフォルダー名：%s\n\n処理中にエラーが発生する可能性があります。",
                 (const char*)folder);
        Box(text, "エラー", MB_ICONHAND | MB_TASKMODAL);
    }
    // These values last only where CRS_LoadAtStartup leaves a field alone; without a parameter
    // file DatumAtStart replaces all three.
    CRS_Current.datum = 0;
    CRS_Current.zone = 0;
    CRS_Current.mapScale = 1.0f;
    DatumAtStart();
    // The list must exist before MAP_LoadDesigns is given it, and the design combo is filled only
    // after that.
    APP_DesignList = new DESIGN_LIST_CLASS;
    MAP_LoadDesigns(APP_DesignList);
    if (CRS_InitDefaults() != 0)
        return 1;
    CRS_FormatDatumLabel();
    if (!DATA_Registered)
        DATA_Registered = new REGISTERED_DATA_CLASS;
    GLIB_ShowCoordLabels(5, 1);
    if (MAP_ButtonBar)
        MAP_FillDesignCombo(MAP_ButtonBar);
    return 0;
}

// Saves the drawing attributes and restores them at the end, so that what is drawn here does not
// change the caller's settings.
void APP_DrawCallback()
{
    GLIB_ATTR attr;
    GLIB_SaveAttributes(&attr);
    // Queried once and kept, because the counter frequency is fixed while the system runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    QueryPerformanceCounter(&t1);
    DIAG_Trace("Raster Draw time %f\n", (t1.QuadPart - t0.QuadPart) * 1000.0 / (double)frequency.QuadPart);
    // Levels 1 to 3 become indexes 0 to 2; any other level draws no sheet index. It is drawn
    // before the data, which therefore lies on top.
    if (MAP_SheetLevel >= 1 && MAP_SheetLevel <= 3)
        MAP_DrawSheetIndex(MAP_SheetLevel - 1);
    if (DATA_Registered)
        DATA_DrawAll();
    QueryPerformanceCounter(&t2);
    // Ticks to milliseconds: 50,000 ticks at 10,000,000 per second give 5.0.
    DIAG_Trace("Vector Draw time %f\n", (t2.QuadPart - t1.QuadPart) * 1000.0 / (double)frequency.QuadPart);
    GLIB_RestoreAttributes(&attr);
}

void APP_GetDataExtent(double* xmin, double* ymin, double* xmax, double* ymax)
{
    DATA_GetPlanExtent(xmin, ymin, xmax, ymax);
}

// Starts from an inverted extent, minimum above maximum, so that any real coordinate replaces it.
void APP_ExtentCallback(double* xmin, double* ymin, double* xmax, double* ymax)
{
    *xmin = *ymin = DBL_MAX;
    *xmax = *ymax = -DBL_MAX;
    APP_GetDataExtent(xmin, ymin, xmax, ymax);
    // xmin still at its start value means no data was found; a square from 0 to 100 is returned so
    // that zooming has an area to show.
    if (*xmin == DBL_MAX) {
        *xmin = *ymin = 0;
        *xmax = *ymax = 100;
        return;
    }
    // A single point or a vertical line has no width. It is widened by 100 on both sides: x = 50
    // becomes -50 to 150.
    if (*xmin == *xmax) {
        *xmin -= 100;
        *xmax += 100;
    }
    if (*ymin == *ymax) {
        *ymin -= 100;
        *ymax += 100;
    }
}

// Serves both as the handler of command 30000 and as APP_CloseHook. It locks the menu rows itself,
// as it returns only when the user declines.
void APP_ConfirmExit()
{
    GLIB_PushMessageLevel();
    GLIB_ShowMessage("プログラムを終了してよろしいですか？");
    TEDIT_SetMenuEnabled(0);
    int a = MSG_Box(APP_BoxOwner(), "プログラムを終了してよろしいですか？", "終了確認",
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
    // Anything but Yes, including a box that could not be shown, keeps the program running and
    // undoes the lock and the message level.
    if (a != IDYES) {
        TEDIT_SetMenuEnabled(1);
        GLIB_PopMessage();
        return;
    }
    GLIB_ShowMessage("");
    // Must precede APP_Teardown, which ends the process: the parameter file is written and the
    // data released here.
    APP_ExitCleanup();
    TEDIT_SetMenuEnabled(1);
    APP_Teardown(0);
}

void APP_ExitCleanup()
{
    std::string path = CRS_GetParameterFilePath();
    CRS_WriteParameterFile(path.c_str());
    if (DATA_Registered) {
        REGISTERED_DATA_CLASS* d = DATA_Registered;
        // Cleared before the object is destroyed, so that a redraw in the meantime finds null in
        // APP_DrawCallback and skips the data.
        DATA_Registered = nullptr;
        DATA_Destroy(d);
    }
    // Cleared ahead of the delete so that the map code is not left holding a pointer to a deleted
    // list.
    MAP_DesignList = nullptr;
    delete APP_DesignList;
    APP_DesignList = nullptr;
}

// Does not return. Code 0 is the confirmed exit, 1 a failed start, so each step has to cope with
// things that were not yet created.
void APP_Teardown(short code)
{
    if (APP_ProgressWindow) {
        PROGRESS_WINDOW_CLASS* p = APP_ProgressWindow;
        // The global is cleared before closing, so nothing reached from APP_CloseProgress can use
        // the window through it.
        APP_ProgressWindow = nullptr;
        APP_CloseProgress(p);
    }
    MAP_CloseMagnifier();
    GLIB_DestroyScaleWindow();
    const int levels[4] = {7, 2, 1, 0};
    for (int level : levels)
        TEDIT_DestroyWindowOfSlot(level);
    MEM_Free(APP_MenuItemBlock);
    APP_MenuItemBlock = nullptr;
    short previous = GLIB_SelectView(0);
    GLIB_DrawViewFrames();
    if (previous >= 0)
        GLIB_SelectView(previous);
    GLIB_FlushDrawing();
    FILE_CloseAll();
    if (APP_DebugSwitch && DIAG_TraceWindow) {
        // The user may already have closed the trace window, so the handle is checked before it is
        // destroyed.
        if (DIAG_TraceWindow->window && IsWindow(DIAG_TraceWindow->window))
            DestroyWindow(DIAG_TraceWindow->window);
        DIAG_TraceWindow = nullptr;
    }
    DLG_CloseAll();
    errno = 0;
    APP_Shutdown(code);
}
