// Horizontal alignments (centre lines): a chain of intersection points (IP) with their curves
// (circular arcs, clothoid transitions), the derived key points and stations, and the queries on
// them: point and azimuth at a station, station and offset of a plan point.
//
// Plan points are (X, Y) with X north and Y east; the 2D view draws x = Y, y = X. An azimuth is
// atan2(dY, dX) in [0, 2*pi), clockwise on the map. The derived fields of an element are
// computed once (ALIGN_ComputeElements) and only read afterwards; the queries are then safe to
// call from several threads at once. Plain computation: no window, message or registered data.
#pragma once
#include "afx.h"


// One clothoid of a curve (entering or leaving), in the clothoid's own frame.
struct ALIGN_CLOTHOID_BLOCK {
    double L;       // length A^2 / R
    double T;       // tangent length from the IP to the clothoid start
    double E;       // external distance from the IP to the curve
    double dR;      // shift of the circle
    double TK;      // short tangent
    double XM;      // abscissa of the shifted circle centre
    double RdR;     // R + shift
    double X, Y;    // clothoid end in its frame
    double sigma;   // polar angle of the clothoid end
    double S0;      // chord from the clothoid start to its end
    double W;       // (R + shift) * tan(IA / 2)
};

// Kinds of an element (absolute value of the kind code; the sign gives the turn: negative when
// the azimuth grows along the curve, i.e. clockwise on the map).
enum { ALIGN_END_POINT = 0, ALIGN_ANGLE_POINT = 1, ALIGN_CIRCLE = 2, ALIGN_CLOTHOID = 3 };

struct ALIGN_ELEMENT {
    CString name;
    double ipX, ipY;
    double A1, R, A2;          // 0 means absent
    short kind;                // signed kind code
    double IA;                 // deflection angle, [0, pi]
    double outAzimuth;         // from this IP to the next (0 for the end point)
    double outLength;          // distance to the next IP
    double tau1, tau2;         // tangent angles of the clothoids
    double arcLength;          // length of the circular part
    double TL1, TL2;           // long tangents of the clothoids
    double s[4];               // stations of the key points 1 to 4
    double px[4], py[4];       // key points (X, Y): kind 2 uses 2 (BC) and 3 (EC); kind 3 uses
                               // 1 KA1, 2 KE1, 3 KE2, 4 KA2; kinds 0 and 1 use 1 (the IP)
    double az[4];              // azimuths at the key points
    ALIGN_CLOTHOID_BLOCK cl[2];  // entering, leaving
    unsigned char clothoidPair;  // two clothoids meeting without an arc
};

// One part of an alignment given element by element (control data): a straight, a circular arc
// or a clothoid, from its start point and direction of travel. The curvature changes linearly
// from k0 at the start to k1 at the end (1/m, positive where the azimuth grows, i.e. turning
// clockwise on the map); k0 == k1 is an arc (a straight when both are 0). A clothoid between two
// radii (an egg) and one through an inflection (curvatures of opposite signs) are the same form.
enum { ALIGN_PART_STRAIGHT = 0, ALIGN_PART_ARC = 1, ALIGN_PART_CLOTHOID = 2 };
struct ALIGN_PART {
    int kind;
    int element;               // index of the element it comes from
    double x, y, azimuth;      // start
    double station, length;
    double k0, k1;
    double ex, ey, eazimuth;   // end (derived: ALIGN_FinishPart)
};

// Bounding box of one part of the line (a straight, an arc or a clothoid), used to skip parts
// that cannot hold a nearer foot.
struct ALIGN_PART_BOX {
    double minX, minY, maxX, maxY;
    int element;
};

// Flags of an alignment.
enum {
    ALIGN_IN_USE = 0x01,
    ALIGN_SHOWN = 0x02,
    ALIGN_DRAW_IP_POLYGON = 0x04,
    ALIGN_DRAW_IP_MARKS = 0x08,
    ALIGN_DRAW_CENTRE_LINE = 0x10,
    ALIGN_MARK_OVERLAPS = 0x20,
};

struct ALIGN_RECORD {
    CString name;
    short ipCount;
    double startStation;       // station of the first IP
    double lowStation, highStation;  // valid station range
    double reserved[4];
    CArray<ALIGN_ELEMENT, ALIGN_ELEMENT&> elements;
    double extent[4];          // drawing coordinates: Y min, X min, Y max, X max
    unsigned char flags;
    // Boxes of the parts (built with the extent); empty when the elements changed since.
    CArray<ALIGN_PART_BOX, const ALIGN_PART_BOX&> partBoxes;
    INT_PTR boxedElements;
    // A grid over the boxes: cell (i, j) lists the boxes that overlap it.
    double gridX0, gridY0, gridCell;
    int gridNX, gridNY;
    CArray<int, int> gridStart;  // nx * ny + 1 offsets into gridItems
    CArray<int, int> gridItems;
    // The exact parts of an alignment given element by element; when there are any, the queries
    // and the drawing follow them (the IP chain above is then shown only).
    CArray<ALIGN_PART, const ALIGN_PART&> parts;
};

struct ALIGN_SEGMENT {
    double x1, y1, x2, y2;
};

// One cross section placed on an alignment (a management section or a typed one).
const int SEC_NAME_SIZE = 128;
struct SECTION_RECORD {
    unsigned char flag;        // 0 for sections built here; set: the plan mark is kind 2
    char name[SEC_NAME_SIZE];  // the name from the control data, or the station as "%.6f"
    double station;
    double placedAzimuth;      // azimuth at the station as placed at input
    double x, y;               // centre point
    double azimuth;            // azimuth of the centre line at the station
    double z;                  // design height, 99999.999 when unknown
    double leftX, leftY, leftDirection;    // left end, azimuth - pi/2
    double rightX, rightY, rightDirection; // right end, azimuth + pi/2
};
const double SEC_UNKNOWN_HEIGHT = 99999.999;

typedef CArray<SECTION_RECORD, SECTION_RECORD&> SECTION_LIST;
// The ends of a section from its centre and azimuth: the left end leftOffset away at azimuth
// - pi/2, the right end rightOffset away at azimuth + pi/2 (the offsets taken as distances).
void SEC_SetEnds(SECTION_RECORD* record, double leftOffset, double rightOffset);

// The alignment set of one control-data set.
struct ALIGN_SET {
    CArray<SECTION_LIST, SECTION_LIST&> sectionLists;  // one per alignment
    CArray<void*, void*> further;                      // created and freed only
    CArray<ALIGN_RECORD, ALIGN_RECORD&> alignments;
    CArray<ALIGN_SEGMENT, const ALIGN_SEGMENT&> auxSegments;
    double lowValue, highValue;                        // -DBL_MAX, +DBL_MAX
};

void ALIGN_InitSet(ALIGN_SET* set);
void ALIGN_FreeSet(ALIGN_SET* set);

// Construction.
INT_PTR ALIGN_AllocRecord(ALIGN_SET* set);
void ALIGN_ResetRecord(ALIGN_SET* set, INT_PTR index);
void ALIGN_AddIP(ALIGN_SET* set, INT_PTR index, const char* name, double x, double y, double A1, double R, double A2);
// Index of the first element whose computation failed, or -1.
int ALIGN_ComputeElements(ALIGN_SET* set, INT_PTR index);
// Result codes of an element.
enum { ALIGN_OK = 0, ALIGN_COLLINEAR = 1, ALIGN_NO_DEFLECTION = 2, ALIGN_CURVE_TOO_LARGE = 3 };
int ALIGN_ComputeElement(ALIGN_SET* set, INT_PTR alignment, INT_PTR element);
int ALIGN_ComputeElementOf(ALIGN_RECORD* a, INT_PTR element);
void ALIGN_ComputeExtent(ALIGN_SET* set, INT_PTR index);
void ALIGN_ComputeExtentOf(ALIGN_RECORD* a);

// Curve check: 0 when the curve parameters fit the deflection.
int ALIGN_CheckCurve(double A1, double R, double A2, double IA);
// Clothoid block of one clothoid of parameter A on radius R at deflection IA.
void ALIGN_ClothoidBlock(double A, double R, double IA, ALIGN_CLOTHOID_BLOCK* block, double* tau, double* TL);
// Deflection angle between two azimuths, in [0, pi].
double ALIGN_Deflection(double azimuthIn, double azimuthOut);
double ALIGN_NormaliseAzimuth(double a);
double ALIGN_Azimuth(double x1, double y1, double x2, double y2);
// Start station of element i and its end point and station (the point where the line leaves it).
double ALIGN_StartStation(const ALIGN_RECORD* a, INT_PTR i);
void ALIGN_ElementStart(const ALIGN_ELEMENT& e, double* x, double* y, double* azimuth, double* station);
void ALIGN_ElementEnd(const ALIGN_ELEMENT& e, double* x, double* y, double* azimuth, double* station);
// Absolute kind with values above 3 taken as 3.
int ALIGN_Kind(const ALIGN_ELEMENT& e);

// Unit clothoid (A = 1) at arc length l >= 0.
void ALIGN_UnitClothoid(double l, double* x, double* y);
// Number of series terms used at l.
int ALIGN_ClothoidTerms(double l);

// Point and azimuth at a station. With useHint the search starts at *hint (when that element's
// straight does not begin after the station); *hint receives the element reached. 0 on success,
// 1 for an alignment without elements.
int ALIGN_PointAtStation(const ALIGN_RECORD* a, int useHint, int* hint, double station, double* x, double* y,
                         double* azimuth);

// Side codes of a foot.
enum { ALIGN_NO_FOOT = 0, ALIGN_RIGHT = -1, ALIGN_LEFT = -2 };
// Station and offset of a point: the nearest foot on any part of the line. Returns the side code
// (0 when no foot lies on the line); no message (safe on any thread).
int ALIGN_FindStationOffset(double px, double py, const ALIGN_RECORD* a, double* offset, double* footX,
                            double* footY, double* station);

// Parts: the end point and direction of a part from its start, kind, length and curvatures.
void ALIGN_FinishPart(ALIGN_PART* part);
// Point and azimuth at distance t (0 to length) from the start of a part.
void ALIGN_PartPoint(const ALIGN_PART& part, double t, double* x, double* y, double* azimuth);
// Replaces the parts of an alignment (stations as given) and renews its extent and boxes.
void ALIGN_SetParts(ALIGN_RECORD* a, const ALIGN_PART* parts, INT_PTR count);

// Widens a drawing-coordinate extent by every alignment of the set.
void ALIGN_GetExtent(const ALIGN_SET* set, double* xmin, double* ymin, double* xmax, double* ymax);
