// Naming a management section: the nearest centre line to a picked point, the station and
// offset of a picked point (SP/W), and the check that management sections can be chosen.
#pragma once
#include "afx.h"

class REGISTERED_DATA_CLASS;

// What the section commands have chosen so far. A centre line is named by group, route and
// set (the control-data set of the route); a section by the section list of that set and its
// index in it. Plan coordinates: x = easting, y = northing.
struct SECTION_SELECTION {
    short group, route, centreLine, sectionList, section, sectionCount;
    double pickX, pickY;
    double footX, footY;
    double distance;  // DBL_MAX while no foot was found
    double station;
};
void SEC_InitSelection(SECTION_SELECTION* s);

// The number of management-section groups when management sections can be chosen; 0 after
// the message when none is registered or the management information is hidden.
int SEC_CheckSectionsShown(REGISTERED_DATA_CLASS* data);
// The nearest centre line of the shown sets to the selection's picked point: 0 found, 1 not.
// Equal distances keep the one met first.
int SEC_FindNearestCentreLine(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s);
// Asks for a point on the plan, then finds the nearest centre line: 0 found, 1 cancelled
// (right button or Esc), 2 no centre line has a perpendicular foot.
int SEC_PickCentreLine(REGISTERED_DATA_CLASS* data, const char* word, SECTION_SELECTION* s);

// The SP/W label of a point: "SP=%.3f, W=%s" with the station and the distance to the foot.
void SEC_StationOffsetLabel(const SECTION_SELECTION* s, char* out, size_t size);

// The radio-button choice dialog over the texts: the chosen index, -1 for " 中 止 ".
int SEC_RunChoiceDialog(const char* title, const CStringArray* texts);
// A centre line of the shown sets from a list ("%s %s %s": group, route, set): the list index
// or -1 (the selection unchanged).
int SEC_ChooseCentreLineFromList(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s);
// A centre line (picked or from the list), then one of its sections from the table of
// stations ("%.4f  %s"): the section index or -1.
int SEC_ChooseSectionFromTable(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, CString* name);
// The section line nearest to a picked point: the section index or -1.
int SEC_PickSectionLine(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, CString* name);

// The SP/W command's loop: picks near a centre line, each marked with its foot, the line
// between them and the SP/W label on the plan, until the right button or Esc.
void SEC_RunStationOffset();
