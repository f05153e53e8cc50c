// The program shell: entry and start-up order, the main window and its window procedure, the
// final shutdown, the window title, the drawing pane with its panes and screen layouts, and the
// main command loop with the menu and command tables.
#pragma once
#include <windows.h>
#include "mfc/afx.h"
#include "ui/menu_table.h"

// ---- start-up state ----
extern HINSTANCE APP_Instance;
extern CString APP_CommandLine;
extern int APP_DebugSwitch, APP_WaitSwitch;
extern char APP_MenuEventName[40];
extern unsigned long APP_GraphicsDebugWord;
// Callback slots of the window procedure.
extern void (*APP_CloseHook)();
extern void (*APP_AnyInputHook)();
// x, y: screen pixels.
extern void (*APP_MiddleButtonCallback)(WPARAM keys, int x, int y);
extern void (*APP_WheelCallback)(WPARAM keys, int delta, int x, int y);
extern long APP_MiddlePressCount;
// Installs the layout callback; a non-null one gives the main window a sizing frame.
void APP_SetLayoutCallback(void (*callback)());
extern void (*APP_LayoutCallback)();
// Gives the main window's device slot the window's current client size.
void APP_SyncMainWindowSlot();

struct DESIGN_BASIS_CLASS;
class DESIGN_LIST_CLASS;
extern DESIGN_LIST_CLASS* APP_DesignList;
// Number of design names in the list (0 without a list).
int APP_DesignListCount();

// The start-up spine of the hook tables (the first step of the entry point's body): the
// installer of each layer, bottom to top, fills the hook tables of the layers below it with its
// answers. SEAM_InstallFromEnvironment, SYS_InstallHooks, GLIB_InstallHooks, UI_InstallHooks,
// GL3D_InstallHooks, DB_InstallHooks, CONSTRUCT_InstallHooks, then APP_InstallHooks.
void APP_InstallAllHooks();
// The shell's own answers: the error reports' folder, what the plan view and the section
// monitor ask of the shell, and the shell's windows kept on top after a redraw.
void APP_InstallHooks();
// True when the path (closing separators ignored) names an existing folder.
bool APP_FolderExists(const char* path);

int WINAPI APP_WinMainBody(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
int APP_StartMainWindow(HINSTANCE instance, HINSTANCE previous, const char* commandLine);
void APP_Run();
void APP_StartGraphics();
short APP_StartUp();
short APP_StartUpSequence();
void APP_DrawCallback();
void APP_ExtentCallback(double* xmin, double* ymin, double* xmax, double* ymax);
void APP_GetDataExtent(double* xmin, double* ymin, double* xmax, double* ymax);
void APP_ConfirmExit();
void APP_ExitCleanup();
[[noreturn]] void APP_Teardown(short code);
// Scans an upper-cased copy of the command line for the switches (anywhere, any case).
void APP_ReadSwitches(const char* commandLine, int* debug, int* wait, int* netDrive);

// ---- main window ----
short APP_CreateMainWindow(HINSTANCE instance, HINSTANCE previous, const char* commandLine, const char* title);
LRESULT CALLBACK APP_MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
[[noreturn]] void APP_Shutdown(int code);
void APP_LoadTitleFromWindow();
void APP_SetTitleDetail(const char* text);
void APP_UpdateMainTitle();
extern CStringArray APP_TitleParts;
void APP_RegisterTopWindow(int level, HWND window);
void APP_UnregisterTopWindow(HWND window);
void APP_RaiseTopWindows();
// Fills the program drive letter into the settings whose value starts with a drive.
void APP_FillSettingDrives(char drive);

// ---- drawing pane and layouts ----
extern HWND APP_DrawingPane;
extern double APP_LayoutRect[4];   // normalised in the drawing pane, y upwards
extern double APP_MenuArea[4];
extern double APP_TopPaneRect[4];
extern BYTE APP_LayoutKind;        // 0 one window, 1 four, 2 three plus one
// Draw and extent callbacks of window group 0.
extern void (*APP_GroupDrawCallback)();
extern void (*APP_GroupExtentCallback)(double*, double*, double*, double*);
struct APP_GROUP_WINDOW {
    short slot;                    // device slot, -1 none
    double rect[4];
    double lastWorld[4];
    HWND window;
};
extern APP_GROUP_WINDOW APP_GroupWindows[6];
void APP_CreateDrawingPane();
void APP_LayoutMainWindow();
void APP_ApplyViewLayout();
// Rectangles (x0, y0, x1, y1) of the layout kind's windows inside the rectangle; their count.
int APP_LayoutRectangles(int kind, const double in[4], double out[4][4]);
// Redraws the windows of group 0 with their current world windows.
void APP_RedrawGroup();
HWND APP_OpenViewPane(HWND parent, short view, const char* title, int rightHalf);
void APP_CloseViewPane();

// ---- command loop ----
struct MENU_COMMAND {
    int id;                // -1 ends
    void (*handler)();
};
struct MENU_SUBMENU {
    int id;                // -1 ends
    const MENU_ITEM* items;
};
extern const MENU_ITEM APP_MainMenuItems[40];
extern const MENU_SUBMENU APP_SubmenuTable[];
extern const MENU_SUBMENU APP_Submenu2Table[];
extern const MENU_COMMAND APP_MenuCommandTable[41];
extern MENU_ITEM* APP_MenuItemBlock;
extern int APP_CommandRunning;
extern int APP_CommandLoopEnd;
extern char APP_HeadingText[51];
// The first table entry with the id and a handler, or null.
void (*APP_FindCommand(int id))();
const MENU_ITEM* APP_FindSubmenu(const MENU_SUBMENU* table, int id);
// The heading "［a］" or "［a］［b］" of captions trimmed at both ends, padded with blanks to 50
// bytes; a text longer than 48 bytes is cut (never inside a double-byte character) so that it
// ends in "...］" within the 50 bytes.
void APP_BuildHeading(const char* first, const char* second, char out[51]);
void APP_MainCommandLoop();

// ---- small window services ----
// Save-file dialog; the title defaults to "ファイル選択"; owner null = the main window.
BOOL APP_GetSaveFileName(HWND owner, char* file, const char* initialFolder, const char* filter, int filterIndex,
                         const char* defaultExtension, const char* title, DWORD flags);
// 0 Windows 9x, 1 Windows NT, 2 Win32s; major and minor when asked.
int SYS_GetWindowsVersion(DWORD* major, DWORD* minor);
// Colour dialog: 1 chosen (RGB | 0x40000000 written back), 0 cancelled.
int APP_ChooseColor(HWND owner, int* colour);
