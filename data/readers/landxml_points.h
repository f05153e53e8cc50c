// LandXML point-list reader: the CgPoints of a LandXML file as a point cloud, read line by line
// (no XML tree), which suits files of millions of one-line points. A point's text is northing,
// easting, elevation; it is stored with x = easting and y = northing, as the surface reader does.
#pragma once
#include "afx.h"
#include "data/text_file.h"
#include "survey3d/geo_types.h"

class LANDXML_POINT_READER : public TEXT_FILE_CLASS {
public:
    LANDXML_POINT_READER() : unitFactor(1.0), badLine(0) {}
    double unitFactor;  // metres per unit of the file's linear unit
    int badLine;        // line of the first coordinate that is not a finite number, 0 for none
    CString badText;    // that line as it stands
};

// Number of points in the array after the last list read, 0 without CgPoints, -1 when the file
// cannot be opened, -2 at a coordinate that is not a finite number (badLine and badText say
// where; the points read before it stay in the array).
long LANDXML_ReadCgPointFile(LANDXML_POINT_READER* reader, const char* fileName, CArray<DXYZ, const DXYZ&>* points);
void LANDXML_FreeCgPointReader(LANDXML_POINT_READER* reader);
// Metres per unit of a LandXML linear unit name; 1.0 for "meter" and for names it does not know.
double LANDXML_FindLinearUnit(const char* unit);
