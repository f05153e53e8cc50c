// The plan view's own commands: the button bar, the view commands (whole view, zoom range, move,
// zoom in and out, layouts, print screen), the view keys, wheel zoom and middle-button scrolling,
// the magnifier, the view settings, the sheet index and the web-map links.
#pragma once
#include <windows.h>
#include "map2d/map_services.h"
#include "mfc/afx.h"

// ---- what the map view asks of the shell (installed by the shell at start-up) ----
struct MAP_SHELL_CALLS {
    // Sets the layout kind of group 0 (0 one, 1 four, 2 three plus one) and rebuilds its windows.
    void (*applyLayout)(int kind);
    // Non-zero while a menu command runs.
    int (*commandRunning)();
    // Opens a pane of the drawing pane for a view (right half when the flag is set).
    HWND (*openViewPane)(HWND parent, short view, const char* title, int rightHalf);
    // The drawing pane (the parent of the graphics windows).
    HWND (*drawingPane)();
    // Takes a pane off the list of windows kept on top.
    void (*unregisterTopWindow)(HWND window);
};
extern MAP_SHELL_CALLS MAP_Shell;

// ---- button bar ----
const int MAP_ID_SAVE_DESIGN = 2013, MAP_ID_DESIGN_COMBO = 2000, MAP_ID_NEXT_DESIGN = 2001,
          MAP_ID_PREVIOUS_DESIGN = 2002, MAP_ID_VIEW_ALL = 2003, MAP_ID_ZOOM_RANGE = 2004, MAP_ID_MOVE = 2005,
          MAP_ID_ZOOM_IN = 2006, MAP_ID_ZOOM_OUT = 2007, MAP_ID_LAYOUT_1 = 2008, MAP_ID_LAYOUT_4 = 2009,
          MAP_ID_LAYOUT_3_1 = 2010, MAP_ID_SETTINGS = 2011, MAP_ID_PRINT = 2012, MAP_ID_POINT_BIGGER = 2014,
          MAP_ID_POINT_SMALLER = 2015, MAP_ID_CLEAR_ITEM_ROW = 2020, MAP_FIRST_RUNTIME_ID = 3000;
// Design controls on the bar (0 after start: none are made).
extern int MAP_DesignSwitch;
// Point size of the plan drawing (1 .. 10), changed by "●" and "・".
extern short MAP_PointSize;
// The item row that id 2020 empties (-1 none).
extern int MAP_MenuItemRow;
// Adds a run-time button after the last one; its control id. gap INT_MAX means 2 dialog units.
int MAP_AddButtonBarButton(const char* caption, void (*handler)(), int gap, int narrow);
void MAP_ButtonBarCommand(int id);
void MAP_SelectDesign(int n);
// x of a view button in dialog units (design switch off: start 2).
int MAP_BarButtonX(int id);

// ---- view commands ----
// 0 when the rectangle may be shown; 1 with the message on the message line.
int MAP_CheckZoomLimits(double x1, double y1, double x2, double y2);
const double MAP_MAX_WINDOW_SIDE = 1e10;
void MAP_ViewAll();
void MAP_ZoomRange();
void MAP_MoveView();
void MAP_ZoomIn();
void MAP_ZoomOut();
void MAP_SetWindowLayout(int kind);
void MAP_PrintScreen();
void MAP_BeginViewCommand();
void MAP_EndViewCommand();
// Writes the world window of a view to the debug trace ("ViewWindow n x1 y1 x2 y2").
void MAP_TraceViewWindow(short view);

// ---- view keys, wheel and scrolling ----
double MAP_SnapScaleFactor(short view, double tolerance, double factor, int coarse);
// The same on a given scale denominator (the part that needs no view).
double MAP_SnapScale(double scale, double tolerance, double factor, int coarse);
int MAP_PanByPixels(short view, double dx, double dy);
void MAP_ZoomInAtCursor(int code);
void MAP_ZoomOutAtCursor(int code);
void MAP_WheelZoom(WPARAM keys, int delta, int x, int y);
// x, y: screen pixels (the wheel and the middle button alike).
void MAP_MiddleButtonPan(WPARAM keys, int x, int y);
void MAP_RunMagnifier(int code);
void MAP_HideMagnifier();
// Key state seam of the held-key and modifier loops (GetAsyncKeyState by default).
extern SHORT(WINAPI* MAP_KeyState)(int vk);
// Magnifier: window number (-1 closed) and factor.
extern short MAP_MagnifierWindow;
extern double MAP_MagnifierFactor;

// ---- view settings ----
void MAP_ViewSettings();
int MAP_RunViewSettingsDialog();

// ---- sheet index ----
struct MAP_SHEET_LEVEL {
    BYTE mode;             // 1 quarter sheets
    int scale;
    float paperHeight, paperWidth;  // mm
};
struct MAP_SHEET_INDEX {
    char title[16];
    BYTE swap;
    int originX, originY;
    int groundWidth, groundHeight;
    short columns, rows;
    MAP_SHEET_LEVEL levels[3];
};
extern MAP_SHEET_INDEX MAP_SheetIndex;
// Level to draw: 0 none, 1..3 the levels.
extern BYTE MAP_SheetLevel;
extern BYTE MAP_SheetLineStyle, MAP_SheetWidthIndex, MAP_SheetLineColour, MAP_SheetQuarterColour,
    MAP_SheetLabelColour;
// Level index 0..2.
CString MAP_FormatSheetLabel(int level, double x, double y);
void MAP_DrawSheetIndex(int level);

// ---- web maps ----
extern int MAP_WebMapKind;
extern int MAP_WebMapButtonId;
void MAP_WebMapButton();
void MAP_NextWebMapKind();
const char* MAP_WebMapCaption(int kind);
// The URL of a kind (empty when the position cannot be converted); px DBL_MAX: no point.
CString MAP_BuildWebMapUrl(int kind, int datum, double x1, double y1, double x2, double y2, double px, double py);
void MAP_OpenWebMap(int kind, int datum, double x1, double y1, double x2, double y2, double px, double py);
int MAP_OpenWithShell(const char* path);
// Zoom level from a kind's table for the larger side of a rectangle.
int MAP_WebMapZoom(int kind, double side);
// Base address of a kind (registry value "WEBMAP_BASE_<kind>", else the service's address).
CString MAP_WebMapBase(int kind);
