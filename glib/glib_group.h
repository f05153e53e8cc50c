// Graphic windows 5..40 in six groups of six: extent and redraw callbacks per group, zooming a
// window to a rectangle or to its group's data extent, redrawing a window under a saved state,
// the scale text and the coordinate labels.
#pragma once
#include <windows.h>
#include "glib/glib.h"

const int GLIB_GROUP_COUNT = 6;

typedef void (*GLIB_REDRAW_CALLBACK)();
typedef void (*GLIB_EXTENT_CALLBACK)(double* xmin, double* ymin, double* xmax, double* ymax);

struct GLIB_GROUP_WINDOW {
    short slot;            // device slot, >= 0 when the window exists
    double layout[4];
    short shown;
    double zoom[4];        // xmin, ymin, xmax, ymax
};

struct GLIB_GROUP {
    BYTE zoomed;
    GLIB_REDRAW_CALLBACK redraw;   // null: group not in use
    GLIB_EXTENT_CALLBACK extent;
    short segments[4];             // replayed after every redraw, -1 none
    double transform[6];           // x' = a x + b y + c, y' = d x + e y + f
    GLIB_GROUP_WINDOW windows[6];
};

extern GLIB_GROUP GLIB_Groups[GLIB_GROUP_COUNT];
extern short GLIB_CurrentWindow;         // current graphic window, -1 none
extern double GLIB_MinExtent;            // the library's minimum extent
extern void (*GLIB_RedrawHook)();        // the global redraw (GLIB_StandardRedraw by default)
extern short GLIB_CoordLabelMode;
// Where the scale is shown: the list-window layer installs the scale window's cell writer
// (text, or null to hide the window).
extern void (*GLIB_ScaleWindowHook)(const char* text);
extern double GLIB_LastScale;
// Called with the graphic window whose view was redrawn (its scale may have changed); the
// scale window installs GLIB_ShowScale here.
extern void (*GLIB_ScaleChangedHook)(int window);

// First window of the group (5, 11, ... 35) or 255; group 255 and place -1 outside 5..40.
int GLIB_GetWindowGroup(int window, int* group, int* place);
void GLIB_SetGroupCallbacks(int group, GLIB_REDRAW_CALLBACK redraw, GLIB_EXTENT_CALLBACK extent);
void GLIB_ResetGroups();
void GLIB_DetachGroupViews(int window, short saved[6]);
void GLIB_ReattachGroupViews(int window, const short saved[6]);
void GLIB_ZoomGroupToExtent(int group);
void GLIB_ZoomToRect(double xmin, double ymin, double xmax, double ymax);
void GLIB_ZoomCurrentToRect(double xmin, double ymin, double xmax, double ymax);
void GLIB_ZoomToDataExtent();
void GLIB_ZoomToDataExtentRedraw();
void GLIB_RedrawWindow();
void GLIB_RedrawCurrentView();
void GLIB_RedrawMainGroup();
void GLIB_StandardRedraw();
double GLIB_GetViewScale(short view);
// "S:1/%-.0f" from 999999.9 on, else "S:1/%-G".
void GLIB_FormatScale(double scale, char* out, int size);
void GLIB_ShowScale(int window);
// The scale window (the list-window layer builds it): a cell of 17 characters at the right end
// of the message line, hidden until a scale is shown. GLIB_UpdateScaleWindows drops it (the
// layout builds it again after).
void GLIB_CreateScaleWindow();
void GLIB_DestroyScaleWindow();
void GLIB_UpdateScaleWindows();
void GLIB_SetGroupTransform(int window, const double row1[3], const double row2[3]);
void GLIB_ShowCoordLabels(int window, int on);

// ---- views of the main group ----
void GLIB_LinkMainGroupViews();
void GLIB_UnlinkMainGroupViews();
// Applies the groups' window entries to their views (window -1: all groups).
void GLIB_SetGroupLayout(int mode, int window);

// ---- grid ----
struct GLIB_GRID {
    short on;
    double pitchX, pitchY;
};
extern GLIB_GRID GLIB_Grids[2];
extern double GLIB_GridOriginX, GLIB_GridOriginY;
// Colour of the grid lines on a background: each RGB byte below 112 gets 112 added, else 64
// taken away; marked as an RGB colour.
int GLIB_GridColour(COLORREF background);
void GLIB_DrawGroupGrid(int group, int background);

// ---- list windows on the screen ----
// Size in pixels of a list window that shows rows rows (the list-window layer computes it).
typedef void (*GLIB_LIST_SIZE)(void* list, int rows, int* width, int* height);
// Fits a list of rowCount rows (at most 2048 tried) beside the anchor (screen pixels) by the
// placement (1 right, 2 below, 3 left, 4 above, 0 the four in turn, 256 or more nibbles
// horizontal 0 left 1 centre 2 right and vertical 0 bottom 1 centre 2 top within the screen);
// flags pick the frame (1 title bar, 32 dialog frame, 16 border). Gives the rows shown and the
// window's outer top-left corner.
int GLIB_FitListWindow(void* list, GLIB_LIST_SIZE size, int rowCount, int flags, int placement,
                       const RECT* anchor, int* x, int* y);
// The library's default placement (used when 0 is passed for the default).
extern int GLIB_DefaultPlacement;

// ---- drag feedback ----
void GLIB_SetDragStart(double x, double y);
void GLIB_DragZoomRect(double x, double y);
void GLIB_DragPanLine(double x, double y);
extern double GLIB_DragRect[4];

// ---- redraw state ----
struct GLIB_REDRAW_STATE {
    GLIB_ATTR attr;
    short textActive;
    BYTE* block;              // 1563 bytes: key table, then the text-input state
    short firstView;          // first of the six views whose end flags are kept
    short endFlags[6][3];
    short popupShown[4];      // -1 none
    short hookSlot;
    void* drawHook;
    void* adjustHook;
    short keySize;
    void* keyAddress;
    short textSize;
    void* textAddress;
    short view;
};
short GLIB_SaveRedrawState(GLIB_REDRAW_STATE* record);
void GLIB_RestoreRedrawState(GLIB_REDRAW_STATE* record);

// Redraws the current graphics window of each shown window group (after a layer was emptied
// or data were added).
void GLIB_RedrawAllGroups();
