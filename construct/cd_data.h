// The building of a management-section group's construction record (data/cd_group.h) from its
// control data: the plan conversion of the reader's alignments, the vertical profile, the
// commands that load and remove control data.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"
#include "construct/sec_data.h"
#include "data/cd_group.h"

class REGISTERED_DATA_CLASS;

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
