// The plan drawing of alignments: the shared plan style (colours, widths, line patterns), the
// alignments of a set with their section lines, and the set that a section layer entry selects.
// The alignment records and their geometry are survey3d/align_geometry.h.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"

struct SECTION_GROUP_RECORD;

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

// Plan drawing of every alignment of the set and its section lines in the current view.
void ALIGN_DrawPlan(ALIGN_SET* set);
// Plan drawing of the section lines of one list.
void SEC_DrawSectionLines(const SECTION_LIST* list);
// The alignment set that a section layer entry selects (route and set of the group) on the
// current view; nothing when the group has no such set.
void ALIGN_DrawSectionEntry(SECTION_GROUP_RECORD* group, short route, short set);
