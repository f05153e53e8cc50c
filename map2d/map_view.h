// The plan view's own commands: the button bar, the view commands (whole view, zoom range, move,
// zoom in and out, layouts, print screen), the view keys, wheel zoom and middle-button scrolling,
// the magnifier, the view settings, the sheet index and the web-map links.
#pragma once
#include <windows.h>
#include "map2d/map_services.h"
#include "data/neighbour_calls.h"
#include "mfc/afx.h"

// What the map view asks of the shell: MAP_ShellHooks (map2d/map_hooks.h).

// ---- button bar ----
const int MAP_ID_SAVE_DESIGN = 2013, MAP_ID_DESIGN_COMBO = 2000, MAP_ID_NEXT_DESIGN = 2001,
          MAP_ID_PREVIOUS_DESIGN = 2002, MAP_ID_VIEW_ALL = 2003, MAP_ID_ZOOM_RANGE = 2004, MAP_ID_MOVE = 2005,
          MAP_ID_ZOOM_IN = 2006, MAP_ID_ZOOM_OUT = 2007, MAP_ID_LAYOUT_1 = 2008, MAP_ID_LAYOUT_4 = 2009,
          MAP_ID_LAYOUT_3_1 = 2010, MAP_ID_SETTINGS = 2011, MAP_ID_PRINT = 2012, MAP_ID_POINT_BIGGER = 2014,
          MAP_ID_POINT_SMALLER = 2015, MAP_ID_CLEAR_ITEM_ROW = 2020, MAP_FIRST_RUNTIME_ID = 3000;
// Design controls on the bar (0 after start: none are made).
extern int MAP_DesignSwitch;
// The point size of the plan drawing (MAP_PointSize, 1 .. 10) lives with the drawing
// (map2d/plan_draw.h).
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

// ---- magnifier view object and design comparison ----
class DESIGN_LIST_CLASS;
// The design list of the shell (designs of Design.man, current and comparison design numbers).
extern DESIGN_LIST_CLASS* MAP_DesignList;
struct TEDIT_WINDOW;
class MAGNIFIER_VIEW_CLASS {
public:
    virtual ~MAGNIFIER_VIEW_CLASS();
    // The magnifier's control bar on its window: "倍率：", the factor and seven pictures.
    virtual void CreateBar(HWND window, short view);
    // The mode; the view's world window (in modes 1 and 2 widened over both halves).
    virtual short GetViewWindow(short view, double* x1, double* y1, double* x2, double* y2);
    // The redraw hook of the library while the magnifier is open.
    virtual void Redraw();
    // Draws the comparison into the current (printer) view.
    virtual void DrawInto();
    virtual int IsComparisonView(short view);
    // 1 when nothing moved.
    virtual int Pan(short view, double dx, double dy);
    virtual void DrawViews(short view, short a, short b);
    // Back to the single view when a design number is -1 in a comparison mode.
    void FallBackIfNoDesign();

    double factor = 20.0;
    TEDIT_WINDOW* bar = nullptr;
    void (*fullRedraw)() = nullptr;
    // 0 single, 1 side by side, 2 one above the other, 3 vertical split, 4 horizontal split, 5 lens.
    short mode = 0;
    short comparison = 0;  // mode 0: the single view shows the comparison design
    short moving = 0;
    double splitX = 0.5, splitY = 0.5, lensX = 0.5, lensY = 0.5, lensHalfX = 0.2, lensHalfY = 0.2;
    short cursorToggle = 0;
    short windowNo = 5;
    short currentView = 9, comparisonView = 10;
    short currentPlace = 4, comparisonPlace = 5;
};
extern MAGNIFIER_VIEW_CLASS* MAP_MagnifierView;
// Picture cell n + 1 of the bar: 0 single view (toggles the design shown), 1 .. 5 the
// comparison modes, 6 moves the split line or the lens until the next input.
void MAP_SetComparisonMode(int n);
void MAP_SetMagnification(double factor);
void MAP_UseComparisonDesign();
void MAP_UseCurrentDesign();
void MAP_DrawSideBySide(short view, short a, short b);
void MAP_DrawSwipe(short view);
// Installs the view object's redraw hook and bar on the opened magnifier pane; removes them.
void MAP_InstallMagnifierView(HWND pane);
void MAP_RemoveMagnifierView();
// The bar's list pane (null while there is none).
HWND MAP_MagnifierBarPane();
// Reads the design list (Design.man) at start-up, turns the bar's design switch on when it holds
// designs and applies the current and the comparison design.
void MAP_LoadDesigns(DESIGN_LIST_CLASS* list);
// Turns on the bar's design controls (the view buttons move right to make room).
void MAP_EnableDesignControls();

// ---- view settings ----
void MAP_ViewSettings();
int MAP_RunViewSettingsDialog();
// Puts the settings of the screen-layout record (cursor kind, coordinate read-out, base point,
// snap pitch, grids) into the graphics library: at start-up and after the dialog's OK.
void MAP_ApplyViewSettings();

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
