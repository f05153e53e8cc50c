// The construction side of a management-section group: its routes, each with its control-data
// sets; a set holds the alignment built from the reader's horizontal alignment, the vertical
// profile and the sections. The group (data/ctrl_data.h) owns this record through its
// `construction` pointer.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"
#include "construct/sec_data.h"

struct ROADGM_ALIGNMENT;
struct ROADGM_CRS;
struct CTRL_XSECTION;
struct SECTION_GROUP_RECORD;
class REGISTERED_DATA_CLASS;

// One vertical intersection point with the grade to the next in percent.
struct CD_PVI {
    double station, height, heightCopy, grade, curveLength;
};

struct CD_SET {
    CString name;
    double startStation, length;
    const ROADGM_ALIGNMENT* source;                        // the reader's alignment (not owned)
    CArray<const CTRL_XSECTION*, const CTRL_XSECTION*> readerSections;  // the reader's sections
    ALIGN_SET align;
    CArray<CD_PVI, const CD_PVI&> vertical;
    CArray<CD_SECTION, CD_SECTION&> sections;
};

struct CD_ROUTE {
    CString name;
    const ROADGM_CRS* crs;                                 // the route's coordinate reference
    CArray<CD_SET*, CD_SET*> sets;
};

struct CD_GROUP {
    CString dataName;
    CString file;
    CArray<CD_ROUTE*, CD_ROUTE*> routes;
};

// The construction record of a group (null before the input built it).
CD_GROUP* CD_GroupOf(SECTION_GROUP_RECORD* group);
void CD_FreeGroup(SECTION_GROUP_RECORD* group);
// The set that a layer entry names, or null.
CD_SET* CD_FindSet(REGISTERED_DATA_CLASS* data, int group, int route, int set);
CD_SET* CD_FindSetOfGroup(SECTION_GROUP_RECORD* group, int route, int set);

// Working records of the plan conversion.
struct CD_POINT {
    CString name;
    double x, y;
};
struct CD_ELEMENT {
    CString name, startName, endName, further;
    CString rotation;          // "CW" unless the file says otherwise
    double R1, R2, A, length;
    int start, end;            // point indices, -1 when the name is not among the points
    unsigned char ccw;
};
struct CD_IP {
    short nameIndex;           // index into the points, -1 unnamed
    double x, y, A1, R, A2;
};

// Plan conversion of a set: 0 ok, 1 failure (the text says what failed). The IPs are the chain
// shown on the plan; parts (when asked for) receive the exact line, element by element.
int CD_ConvertPlan(const CD_SET* set, CArray<CD_POINT, CD_POINT&>* points, CArray<CD_ELEMENT, CD_ELEMENT&>* elements,
                   CArray<CD_IP, const CD_IP&>* ips, CString* problem = NULL,
                   CArray<ALIGN_PART, const ALIGN_PART&>* parts = NULL);
// IP of a circular curve from its start and end (direction 0 clockwise, 1 counter-clockwise):
// 0 with the IP, 1 failure.
int CD_CurveIP(double sx, double sy, double ex, double ey, double R, int direction, double* ipx, double* ipy);
// Clothoid values with the 4-term series.
void CD_ClothoidBlock(double A, double R, double* L, double* X, double* Y, double* tau, double* XM, double* RdR,
                      double* TL);
void CD_RegisterIPs(ALIGN_SET* set, INT_PTR alignment, const CArray<CD_IP, const CD_IP&>* ips,
                    const CArray<CD_POINT, CD_POINT&>* points);
INT_PTR CD_BuildVertical(CD_SET* set);
// 0 with the design height at the station, 1 without (no profile: after the message, unless
// quiet).
int CD_ProfileHeight(double station, const CArray<CD_PVI, const CD_PVI&>* vertical, double* height, int quiet = 0);

// Commands and the loading of one file.
void ALIGN_RegisterControlData();
void ALIGN_DeleteControlData();
int ALIGN_LoadControlData(REGISTERED_DATA_CLASS* data, const char* file);
// The loader of the save file's restore: the index of the new group, or -1.
int ALIGN_LoadControlDataForRestore(REGISTERED_DATA_CLASS* data, const char* file);
// Removes group i with its layer entries (the later entries move down one group).
void ALIGN_RemoveGroup(REGISTERED_DATA_CLASS* data, INT_PTR index);
void ALIGN_RemoveAllGroups(REGISTERED_DATA_CLASS* data);
// Datum number of a datum text (-1: keep the current one) and the zone of a coordinate-system
// text (0: none given, -1: not a zone).
int CD_DatumOfText(const char* text);
int CD_ZoneOfText(const char* text);
// The plan drawing's calls of a section layer entry: the alignment set it selects (group, route,
// set) on the current view, and a plan extent widened by every alignment of a group.
void ALIGN_DrawSectionEntry(SECTION_GROUP_RECORD* group, short route, short set);
void ALIGN_WidenGroupExtent(SECTION_GROUP_RECORD* group, double* xmin, double* ymin, double* xmax, double* ymax);
