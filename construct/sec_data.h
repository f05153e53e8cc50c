// Cross sections placed on an alignment: the section record (centre point, azimuth, design
// height, left and right ends), the design profile built from the composed points of the control
// data, sections at a typed station and the widest widths.
#pragma once
#include "afx.h"
#include "survey3d/align_geometry.h"
#include "survey3d/geo_types.h"
#include "data/cd_group.h"

struct CTRL_COMPOSED_PNT;
struct SECTION_LAYER_ENTRY;
class REGISTERED_DATA_CLASS;

// Appends the (L, H) pairs of one group of composed points (values rounded to 4 decimals and
// written back); the new length of the profile. A group of fewer than 2 points appends nothing.
INT_PTR SEC_BuildProfile(CTRL_COMPOSED_PNT* points, INT_PTR count, CArray<Z_LH, const Z_LH&>* profile);
// Rebuilds the set's sections from the reader's sections; their number.
INT_PTR SEC_CopySections(CD_SET* set);
// Places a section on alignment `alignment` of the set and appends it to its section list.
void SEC_AddSection(ALIGN_SET* set, INT_PTR alignment, const CD_SECTION* section, double station, double height,
                    double leftOffset, double rightOffset);
// Copies a name into the record's field without cutting a double-byte character in two.
void SEC_SetName(SECTION_RECORD* record, const char* name);

// Prompt for a number on the message line: 0 with the value, 1 cancelled, 2 another key,
// 3 not a number (after the message).
int SEC_PromptNumber(const char* caption, const char* text, double* value);
// Section at a station of alignment `alignment` of the set (*station DBL_MAX: asked for): 0 with
// the record, 1 cancelled or outside the station range.
int SEC_SectionAtTypedStation(ALIGN_SET* set, INT_PTR alignment, double leftOffset, double rightOffset,
                              double* station, SECTION_RECORD* record);
// The typed section on the first alignment of the set with offsets of 100: 0 with the record,
// 1 no alignment (after the message) or cancelled.
int SEC_TypedSection(ALIGN_SET* set, SECTION_RECORD* record);
// Widest left and right distances (centre to end) of the sections that the entry names; 50 each
// when there is none.
void SEC_MaxSectionWidths(REGISTERED_DATA_CLASS* data, const SECTION_LAYER_ENTRY* entry, double* left,
                          double* right);
