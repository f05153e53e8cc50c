// The choice of the geodetic datum and the plane rectangular coordinate zone of all registered
// data: applying a pair (rewriting the parameter file) and the dialog of command 59900.
#pragma once

// Writes the current datum and zone to the parameter file, builds the datum label and applies
// the coordinate system: 0, or 1 when the zone is refused or the file cannot be written.
int CRS_ApplyDatumZone();
// Command 59900: the dialog; " 実 行 " stores and applies the chosen pair.
void CRS_ChangeDatumCommand();
// Texts of the choice lists.
extern const char* const CRS_DatumTexts[4];
