// RoadGM alignment data: project information, coordinate reference system and the road with its
// alignments (horizontal element points and geometry elements, verticals with their PVIs), read
// from a "RoadGmxml" file or from the "rgm"-prefixed parts of a control-data file.
//
// Numbers: reals rounded half away from zero to 4 decimals (x and y of an element point to 6);
// an absent real is DBL_MAX, an absent whole number 2147483647 (DesignSpeed -1).
#pragma once
#include "afx.h"
#include "data/xml_reader.h"

struct ROADGM_ELEMENT_PNT {
    CString Name;
    double x, y, E;
    CString Note;
};

// Kinds of a geometry element.
const unsigned char ROADGM_LINE = 0;
const unsigned char ROADGM_CURVE = 1;
const unsigned char ROADGM_CLOTHOID = 2;
const unsigned char ROADGM_UNKNOWN = 255;  // none of the three: consumers skip the element

// Parameters of a geometry element; the fields of its kind are filled, the others stay absent.
struct ROADGM_GM_PARAM {
    CString Name;
    unsigned char direction;   // 0 clockwise ("CW"/"cw"), non-zero otherwise (curve, clothoid)
    double Radius;             // curve
    double StartRadius, EndRadius, A;  // clothoid
    double Length;
};

struct ROADGM_GM_ELEMENT {
    CString Name, StartElementPnt, EndElementPnt;
    unsigned char kind;        // ROADGM_LINE, ROADGM_CURVE, ROADGM_CLOTHOID or ROADGM_UNKNOWN
    ROADGM_GM_PARAM param;
};

struct ROADGM_HORIZONTAL {
    CString Name;
    int StartStationNO;
    double StartAddDist, CumulativeDist;
    int EndStationNO;
    double EndAddDist, Length;
    unsigned char method;      // 1 when "Method" is "要素法"
    CString Note;
    double Main, Sub;          // interval of the station equation
    CArray<ROADGM_ELEMENT_PNT, const ROADGM_ELEMENT_PNT&> elementPnts;
    CArray<ROADGM_GM_ELEMENT, const ROADGM_GM_ELEMENT&> gmElements;
};

struct ROADGM_PVI {
    unsigned char type;        // 0 "始点", 1 "中間点", 2 otherwise
    int StationNO;
    double AddDist, CumulativeDist, E, VCL, VCR;
};

struct ROADGM_VERTICAL {
    CString Name, RefHorizontalName;
    int StartStationNO;
    double StartAddDist, CumulativeDist;
    int EndStationNO;
    double EndAddDist, Length;
    CString Note;
    CArray<ROADGM_PVI, const ROADGM_PVI&> pvis;
};

struct ROADGM_ALIGNMENT {
    CString Name, RefCRS;
    ROADGM_HORIZONTAL horizontal;
    CArray<ROADGM_VERTICAL, const ROADGM_VERTICAL&> verticals;
};

struct ROADGM_PROJECT_INFO {
    CString ProjectName, Company, Person, CreateDate, ProjectPhase, Note;
};

struct ROADGM_CRS {
    CString CRSName, GeodeticDatum, StdName;
    double DifferToTP;
    CString HorizontalCoordinateSystem, VerticalCoordinateSystem, Remark;
};

struct ROADGM_ROAD {
    CString RouteName, Classification;
    short DesignSpeed;         // -1 when absent
    int TrafficVolume;         // 2147483647 when absent
    CArray<ROADGM_ALIGNMENT, const ROADGM_ALIGNMENT&> alignments;
};

struct ROADGM_DATA {
    ROADGM_PROJECT_INFO project;
    ROADGM_CRS crs;
    ROADGM_ROAD road;
};

struct ROADGM_READER {
    CString prefix;            // "" or "rgm"
    TB_XML_CLASS* reader;      // not owned
    ROADGM_DATA* data;         // owned
};

// Builds a reader (new) with an empty data record; ROADGM_FreeReader deletes it with its data.
ROADGM_READER* ROADGM_InitReader(const char* prefix, TB_XML_CLASS* reader);
void ROADGM_FreeReader(ROADGM_READER* r);

void ROADGM_InitProjectInfo(ROADGM_PROJECT_INFO* p);
void ROADGM_InitCrs(ROADGM_CRS* c);
void ROADGM_InitRoad(ROADGM_ROAD* r);
void ROADGM_FreeProjectInfo(ROADGM_PROJECT_INFO* p);
void ROADGM_FreeCrs(ROADGM_CRS* c);
void ROADGM_FreeRoad(ROADGM_ROAD* r);
void ROADGM_InitElementPnt(ROADGM_ELEMENT_PNT* e);
void ROADGM_FreeElementPnt(ROADGM_ELEMENT_PNT* e);

// Reads the children of a "RoadGmxml" root up to its end tag.
void ROADGM_ReadDocument(ROADGM_READER* r);
// One CRSs element (its start tag just read) into the coordinate reference system.
void ROADGM_ReadCrss(ROADGM_READER* r);
// One RoadGm element (its start tag just read) into the road.
void ROADGM_ReadRoadGm(ROADGM_READER* r);

// The element name with the reader's prefix.
CString ROADGM_QualifiedName(const ROADGM_READER* r, const char* name);
// 0 for "CW" or "cw", 1 otherwise.
unsigned char ROADGM_IsNotClockwise(const char* direction);

// Attribute helpers shared with the control-data reader: a real rounded to the decimals
// (DBL_MAX when absent or not a number), a whole number (the absent value when missing or not a
// number), a text (empty when absent).
double XMLV_Real(TB_XML_CLASS* x, const char* name, int decimals);
int XMLV_Int(TB_XML_CLASS* x, const char* name, int absent);
CString XMLV_Text(TB_XML_CLASS* x, const char* name);
double XMLV_TextReal(const char* text, int decimals);
// A value of only blanks (an attribute written empty counts as one that is not there).
bool XMLV_IsBlank(const char* text);
// A number of an element's text (`piece`, not blank); a piece that is no number stops the
// reading with XML_ERR_NUMBER and gives DBL_MAX.
double XMLV_PieceReal(TB_XML_CLASS* x, const char* element, const char* piece, int decimals);
