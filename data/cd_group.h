// The construction record of a management-section group: its routes, each with its control-data
// sets; a set holds the alignment built from the reader's horizontal alignment, the vertical
// profile and the sections. The group (data/ctrl_data.h) owns this record through its
// `construction` pointer; construct/cd_input builds it, the plan drawing and the extents read it.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"
#include "survey3d/geo_types.h"

struct ROADGM_ALIGNMENT;
struct ROADGM_CRS;
struct CTRL_XSECTION;
struct SECTION_GROUP_RECORD;
class REGISTERED_DATA_CLASS;

// One vertical intersection point with the grade to the next in percent.
struct CD_PVI {
    double station, height, heightCopy, grade, curveLength;
};

// One section of a control-data set: its profile runs from the left end to the right end as
// (L offset, negative to the left; H height relative to the centre's design height).
struct CD_SECTION {
    CString name;
    double station;            // "cumulativeDist"
    unsigned char flags;       // bit 0: "xSectChg" given, bit 1: "controlSect" given
    CArray<Z_LH, const Z_LH&> profile;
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
// Frees the group's construction record (its routes, sets and alignments) and clears the pointer.
void CD_FreeGroup(SECTION_GROUP_RECORD* group);
// The set that a layer entry names, or null.
CD_SET* CD_FindSet(REGISTERED_DATA_CLASS* data, int group, int route, int set);
CD_SET* CD_FindSetOfGroup(SECTION_GROUP_RECORD* group, int route, int set);
