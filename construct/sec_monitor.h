// The section monitor: the cross section of the shown point clouds in a band around a section
// line, with the TIN profiles, the planned profile, marker lines and the witness mark, shown in
// graphics window 11 and driven by a small menu dialog; its display parameters; and the
// measuring in it.
#pragma once
#include <windows.h>
#include <vector>
#include "afx.h"

struct SEC_MONITOR_PARAMS;
struct SECTION_SELECTION;
class REGISTERED_DATA_CLASS;

// Runs the display-parameter dialog over the record (modeless, inside the graphics-window
// input loop): 1 after "登 録", 0 after "中 止" (the record as it was), -1 when it could not open.
int SEC_RunMonitorParameters(SEC_MONITOR_PARAMS* params);

// The current cross section. Plan coordinates (x = easting, y = northing); the start is the
// left end of the section (the right end while the direction is reversed).
struct SECTION_VIEW {
    double startX, endX, startY, endY;
    double length;
    CArray<short, short> layers;  // layer of each selected point
    CArray<long, long> points;    // its index in the layer
    long count;
    double zmin, zmax;            // elevation range of what is shown
    CArray<double, double> along;   // distance along the line from the start
    CArray<double, double> offset;  // signed distance from the line, positive on the left
};

// The witness point shown in a witness section.
struct WITNESS_MARK {
    short group, point;
    CString name;
    double along, along2;  // distance along the line (stored twice)
    double z;
};

// A point of a profile in the monitor: distance along the line and elevation.
struct SEC_LZ {
    double L, Z;
};
typedef std::vector<SEC_LZ> SEC_POLYLINE;
struct SEC_SURFACE_PROFILE {
    int surface;  // index of the TIN surface item
    std::vector<SEC_POLYLINE> lines;
};

// The monitor's state, kept between uses.
struct SEC_MONITOR_STATE {
    SECTION_VIEW* view;             // null until first use
    float unit;                     // world units of one point-size step
    short factor;                   // point-size factor, 1..11
    short markState;                // 0 none, 1 one marker line, 2 two
    double marks[2];                // marker positions along the line
    std::vector<SEC_POLYLINE> surface0;               // profile of TIN surface 0
    std::vector<SEC_SURFACE_PROFILE> otherSurfaces;   // profiles of the further surfaces
    WITNESS_MARK* witness;          // present while a witness section is shown
    SEC_POLYLINE planned;           // the planned profile of the management section shown
    int mode;                       // 0 management, 1 arbitrary, 2 witness section
    int open;                       // window 11 is open
};
extern SEC_MONITOR_STATE SEC_Monitor;

// What the monitor asks of the shell: SEC_ShellHooks (construct/construct_hooks.h).

// Input codes of the monitor's menu.
const int SEC_CODE_CLOSE = 0x200, SEC_CODE_PREVIOUS = 0x201, SEC_CODE_NEXT = 0x202, SEC_CODE_MEASURE = 0x203,
          SEC_CODE_WITNESS = 0x204, SEC_CODE_BIGGER = 0x205, SEC_CODE_SMALLER = 0x206;
const short SEC_MONITOR_VIEW = 11;
const int SEC_MONITOR_GROUP = 1;

// Makes the section view when there is none (both elevations 0, the length the width of the
// extent of all data).
SECTION_VIEW* SEC_CreateSectionView(REGISTERED_DATA_CLASS* data);
// Sets the section line (plan coordinates, left end first).
void SEC_SetSectionLine(SECTION_VIEW* view, double x1, double y1, double x2, double y2);
// Selects the points of the band around the line (swapping its ends first when the direction
// is reversed), their distances and elevations, and the TIN profiles (surface 0 always, the
// others when surfaces is non-zero).
void SEC_BuildSectionView(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, int surfaces);
// Just the band selection and the per-point distances and elevation range.
void SEC_SelectBand(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view);
// The profile of one TIN surface along the line (distance from the start, elevation).
void SEC_SurfaceProfile(REGISTERED_DATA_CLASS* data, int surface, const SECTION_VIEW* view,
                        std::vector<SEC_POLYLINE>* out);
// Draw and extent callbacks of the monitor's window group.
void SEC_DrawMonitor();
void SEC_GetMonitorExtent(double* xmin, double* ymin, double* xmax, double* ymax);
// The point-size unit from the scale of view 11; redraws it.
void SEC_UpdatePointSizeUnit();
// Point size up ("●") or down ("・"): non-zero when the factor changed.
int SEC_ChangePointSize(int up);

// Opens window 11 with its callbacks; its window.
HWND SEC_OpenMonitorWindow(REGISTERED_DATA_CLASS* data);
void SEC_CloseMonitor();
// View 11 zoomed to the monitor's extent and redrawn.
void SEC_ZoomMonitor();
// Shows the management section that the selection names: 0 shown, 1 the selection names none.
int SEC_ShowManagementSectionView(REGISTERED_DATA_CLASS* data, const SECTION_SELECTION* s, SECTION_VIEW* view,
                                  CString* name);
// The monitor of an arbitrary (mode 1) or witness (mode 2) section, until "閉じる".
void SEC_RunArbitrarySectionMonitor(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, const char* name, int mode);
// The monitor of the management section that the selection names, until "閉じる" or Esc.
void SEC_RunManagementMonitor(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, const char* name);
// Ends a pending measuring pick of the monitor and removes the measuring marks.
void SEC_EndMonitorMeasuring();

// The measuring tool of the monitor: the profiles are the planned profile of a management
// section, or the TIN profiles of an arbitrary or witness section; it runs until a pick is
// cancelled.
void MEAS_MonitorMeasure(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, const std::vector<SEC_POLYLINE>& profiles);
// One pick in the monitor: 0 picked (the world point and its kind: 0 point cloud, 1 planned
// point, 2 witness point, 3 any point, 4 a line of the profile), 1 right button, 2 Esc or a
// code of the monitor's menu (which is kept for the monitor).
int MEAS_PickMonitorPoint(const char* word, double* X, double* Y, int number, int* kind);
// The three rows of the normal difference of a distance d (m) to the segment (o0,z0)-(o1,z1):
// each row's text after its label ("法線較差 = ", "水平較差 = ", "鉛直較差 = ").
void MEAS_NormalDifferenceTexts(double o0, double z0, double o1, double z1, double d, CString rows[3]);

// Command 80100 and the section commands.
void SEC_ReverseDirection();
void SEC_ShowManagementSection(int mode);
void SEC_ShowArbitrarySection(int mode);
void SEC_ShowWitnessSection();
// The section line of an arbitrary section at a station (mode 0 picked point, 1 typed
// station): 0 with the line in the view and the name, 1 failed or cancelled.
int SEC_ArbitraryStationSection(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, CString* name, int mode);
