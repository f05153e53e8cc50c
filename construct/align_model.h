// The construction side of the alignments: the plan style of their drawing (colours, widths,
// line patterns), the plan drawing itself and the station and offset of a point on the GUI
// thread. The alignment records and their geometry are survey3d/align_geometry.h.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"

// The shared plan style of the alignment drawing (the defaults until a dialog changes it).
struct ALIGN_PLAN_STYLE {
    short excludedAlignment;   // drawn without its curves
    int ipPolygonColour;
    int ipMarkColour;
    int straightColour;
    int arcColour;
    int clothoidColour;
    int checkColour;
    int furtherColour;
    unsigned char ipPolygonStyle;
    unsigned char patternKind;  // 0 solid, 1 to 6
    double ipPolygonWidth;
    double centreLineWidth;
    double ipMarkSize;
    double ipNameHeight;
    double checkMarkSize;
};
extern ALIGN_PLAN_STYLE ALIGN_PlanStyle;

// Line patterns 1 to 6 (index 0 unused): dash, gap, dot in hundredths of a display millimetre.
struct ALIGN_LINE_PATTERN {
    short dash, gap, dot;
};
extern ALIGN_LINE_PATTERN ALIGN_LinePatterns[7];
void ALIGN_InitLinePatterns();
// Period of a pattern kind in hundredths of a display millimetre (0 for solid).
int ALIGN_PatternPeriod(int kind);

void ALIGN_InitPlanStyle();

// Station and offset of a point on the GUI thread (ALIGN_FindStationOffset): no foot shows
// "中心線への垂線計算失敗".
int ALIGN_StationOffset(double px, double py, const ALIGN_RECORD* a, double* offset, double* footX, double* footY,
                        double* station);

// Plan drawing of every alignment of the set and its section lines in the current view.
void ALIGN_DrawPlan(ALIGN_SET* set);
