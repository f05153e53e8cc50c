// The few services of the construction-data tools that the data model needs before those tools
// exist: the heat-map colour ramp, the display defaults, the section-monitor parameters, the
// witness-point group record and the import-request helpers. Kept apart so that the tools'
// own versions replace this file.
#pragma once
#include "afx.h"

class REGISTERED_DATA_CLASS;
struct IMPORT_REQUEST;

// Colour 0xFF000000 | B << 16 | G << 8 | R for a value v with contrast c (0.75 elevation,
// 0.5 intensity): blue, cyan, green, yellow, red.
unsigned int EVAL_HeatMapColour(double v, float c);

void DATA_ResetDisplayDefaults(REGISTERED_DATA_CLASS* data);
void DATA_ClearSurfaces(REGISTERED_DATA_CLASS* data);

// Section-monitor display parameters.
struct SEC_MONITOR_PARAMS {
    CString name;
    unsigned char colourKind1, colourKind2;  // points, section lines: 0 their own colour, 1 the colour below
    unsigned int colour1, colour2;           // specified colours of the points and the section lines
    double step;                             // width in metres of the band of points around the section
    double width, height;
    int selected;
};
void SEC_InitMonitorParams(SEC_MONITOR_PARAMS* params);

// Working data of the cross-section commands (built and used by them).
struct SEC_CUT_WORK {
    void* data;
};

struct WITNESS_POINT {
    CString name;
    double x, y, z;  // survey X (north), survey Y (east), Z
};
struct WITNESS_GROUP_RECORD {
    CString label;
    CArray<WITNESS_POINT, const WITNESS_POINT&> points;
    CString folder;
    CString file;
    CString pointFolder;     // "点群"
    CString documentFolder;  // "資料"
};
void DATA_FreeWitnessGroup(WITNESS_GROUP_RECORD* group);

void IMP_InitSourceFiles(IMPORT_REQUEST* request);
void IMP_FreeSourceFiles(IMPORT_REQUEST* request);
// The part of the path after its last "\" without its extension.
void IMP_GetFileTitle(const char* path, CString* title);
