// Management-section records: the control data of one TSFormControlData file (structure type,
// control points, cross sections with build forms and composed points, form-control targets,
// measured points, survey set-ups) with its embedded RoadGM alignment data.
#pragma once
#include "afx.h"
#include "data/roadgm_reader.h"
#include "data/xml_reader.h"

struct CTRL_TEXT_TRIPLE {
    CString createDate, changeDate, note;
};

struct CTRL_TEXT_QUAD {
    CString a, b, c, d;
};

struct CTRL_CONTROL_POINT {
    CString name;
    double x, y;                 // 6 decimals
    double E;                    // 4 decimals
    CString cls;                 // attribute "class"
    CString note;
};

struct CTRL_COMPOSED_PNT {
    CString code;
    unsigned char location;      // 0 Center, 1 Left, 2 Right
    unsigned char componentType; // 0 Roadbed, 1 Slope, 2 Berm, 3 Other
    unsigned char seriesPnt;     // 1 when the attribute is empty or missing
    unsigned char dataType;      // 0 WithHeight, 1 Percent, 2 Rate
    unsigned char existence;     // 0 "true", 1 "false", 2 empty
    // The two numbers of the element's text (4 decimals), by data type: 0 the width and the
    // height difference, 1 the width and the grade in percent, 2 the height difference and the
    // slope ratio 1:n.
    double step, change;
};

struct CTRL_BUILD_FORM {
    CString name, xSectType;
    CArray<CTRL_COMPOSED_PNT, const CTRL_COMPOSED_PNT&> composedPnts;
};

struct CTRL_XSECTION {
    CString name;
    double cumulativeDist;
    unsigned char xSectChg, controlSect;  // 1 when the attribute is not empty
    CString directionAngle, targetPntID;
    CArray<CTRL_BUILD_FORM, const CTRL_BUILD_FORM&> buildForms;
};

struct CTRL_TARGET_PNT {
    double cumulativeDist;
    CString buildFormName, code;
    unsigned char xSectChg;      // 1 when "true"
};

struct CTRL_FORM_CTRL_TARGET {
    unsigned char controlItem;   // 0 SlopeLength ... 7 tArea
    CString targetScope, targetRegio;
    unsigned char targetPntType; // 0 "Shoulder Toe", 2 "Inner Outer", ..., 7 empty
    CArray<CTRL_TARGET_PNT, const CTRL_TARGET_PNT&> targetPnts;
};

struct CTRL_XSECTION_GROUP {
    CString refAlign, refVertical;
    unsigned char alignment;     // 1 when the attribute "alignment" is empty or missing
    CString projectPhase;
    CArray<CTRL_XSECTION, const CTRL_XSECTION&> xSections;
    CArray<CTRL_FORM_CTRL_TARGET, const CTRL_FORM_CTRL_TARGET&> formCtrlTargets;
};

struct CTRL_MEASURE_PNT {
    CString pntName;
    double controlSect;
    unsigned char xSectChg;      // 1 when "true"
    CString targetPnt;
    double cumulativeDist;
    CString buildFormName;
    double cLOffset;
    CString timeStamp;
    unsigned char prism;         // 0 when "prismMethod" is "Prism", else 1
    CString surveySets;
    short satNum;                // -1 when missing
    double rms;
    short epocNum;               // -1 when missing
    CString desc;
    double X, Y, Z;              // from the element's text (6, 6, 4 decimals)
};

struct CTRL_MEASURE_GROUP {
    unsigned char classification;  // 0 FormControl ... 5 Any
    CString operator_name, refAlign, desc;
    CArray<CTRL_MEASURE_PNT, const CTRL_MEASURE_PNT&> measurePnts;
};

struct CTRL_REF_PNT {
    unsigned char refType;       // 0 "2D", 1 "BM", 2 "3D"
    CString pntName;
    double targetHeight;
};

struct CTRL_SURVEY_POSITION {
    CString pntName;
    double setHeight;
    double X, Y, Z;
};

struct CTRL_SURVEY_SET {
    CString name, equipmentType;
    unsigned char setupType;     // 0 既知点設置, 1 後方公会法, 2 ローカライズあり, 3 ローカライズなし
    CString timeStamp, desc;
    CTRL_SURVEY_POSITION position;
    CArray<CTRL_REF_PNT, const CTRL_REF_PNT&> refPnts;
};

struct CTRL_CONTROL_POINT_SET {
    CString refCRS;
    CArray<CTRL_CONTROL_POINT, const CTRL_CONTROL_POINT&> points;
    CArray<CTRL_CONTROL_POINT, const CTRL_CONTROL_POINT&> points2;  // not filled by the reader
};

struct SECTION_GROUP_RECORD {
    TB_XML_CLASS* reader;                              // the file's reader while it is read
    CArray<ROADGM_READER*, ROADGM_READER*> roadGmReaders;  // one per "rgm:CRSs"; owned
    ROADGM_READER* currentRoadGm;                      // the last one created
    CArray<CTRL_TEXT_TRIPLE, const CTRL_TEXT_TRIPLE&> fileInfo;
    CString structureType, jobName, company;
    unsigned char stationType;                         // 0 NO, 1 SP, 2 STA, 3 距離標
    CTRL_CONTROL_POINT_SET controlPoints;
    CArray<CTRL_XSECTION_GROUP, const CTRL_XSECTION_GROUP&> xSectionGroups;
    CArray<CTRL_MEASURE_GROUP, const CTRL_MEASURE_GROUP&> measureGroups;
    CArray<CTRL_SURVEY_SET, const CTRL_SURVEY_SET&> surveySets;
    CArray<CTRL_TEXT_QUAD, const CTRL_TEXT_QUAD&> quads;   // not filled by the reader
    // What the construction-data tools build from the group (alignments, profiles, sections);
    // owned (data/cd_group.h), freed with the group.
    struct CD_GROUP* construction;
};


void CTRL_InitGroup(SECTION_GROUP_RECORD* g);
void CTRL_InitControlData(SECTION_GROUP_RECORD* g);
// Frees every RoadGM reader of the group with its data, then the control data.
void CTRL_FreeGroup(SECTION_GROUP_RECORD* g);
// A group made with new: frees it (CTRL_FreeGroup) and deletes it.
void CTRL_DestroyGroup(SECTION_GROUP_RECORD* g);
void CTRL_FreeControlData(SECTION_GROUP_RECORD* g);
void CTRL_FreeControlPointSet(CTRL_CONTROL_POINT_SET* s);
void CTRL_InitTextTriple(CTRL_TEXT_TRIPLE* t);
void CTRL_FreeTextTriple(CTRL_TEXT_TRIPLE* t);

// Reads the document from the group's reader, whose "tsf:TSFormControlData" start tag has just
// been read, up to its end tag.
void CTRL_ReadControlData(SECTION_GROUP_RECORD* g);
// Appends a RoadGM reader with the prefix "rgm" and makes it the current one.
ROADGM_READER* CTRL_AddRoadGmReader(SECTION_GROUP_RECORD* g);
