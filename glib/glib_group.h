// Graphic windows 5..40 in six groups of six: extent and redraw callbacks per group, zooming a
// window to a rectangle or to its group's data extent, redrawing a window under a saved state,
// the scale text and the coordinate labels.
#pragma once
#include <windows.h>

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
extern void (*GLIB_RaiseTopWindowsHook)();  // the shell's windows kept on top
extern short GLIB_CoordLabelMode;
// Where the scale is shown: the list-window layer installs the scale window's cell writer
// (text, or null to hide the window).
extern void (*GLIB_ScaleWindowHook)(const char* text);
extern double GLIB_LastScale;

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
void GLIB_SetGroupTransform(int window, const double row1[3], const double row2[3]);
void GLIB_ShowCoordLabels(int window, int on);
