// The measuring commands of the plan view: the data of the registered point nearest to a pick,
// the differences, distances and slope between two picked points, and the area of a picked
// perimeter with the interactive entry of a polyline of points.
#pragma once
#include <float.h>
#include "afx.h"
#include "glib/glib_input.h"

class REGISTERED_DATA_CLASS;

// An elevation of the largest double means "unknown".
const double MEAS_UNKNOWN_Z = DBL_MAX;
// The most points one entry takes.
const short MEAS_ENTRY_LIMIT = 512;

// ---- point information, distance and slope ----
// Command 41030: the data of the registered point nearest to each pick until Esc or the right
// button.
void MEAS_PointInfo();
// Command 45010: pairs of picks snapped to the nearest shown points, with their differences.
void MEAS_Distance();
// The result message of the distance command (caption "距離・斜度の確認").
void MEAS_ShowDifferences(double sx, double sy, double sz, double ex, double ey, double ez);
// Its text.
CString MEAS_DifferencesText(double sx, double sy, double sz, double ex, double ey, double ez);
// "点%s   X : %s,   Y : %s,   Z : %s\n" with 3 decimals and thousands separators; Z empty
// when unknown.
void MEAS_FormatPointLine(CString* out, const char* word, double X, double Y, double Z);
// "斜　　度 : %s %d° %d′ %d″": the arrow ("↓" falling from the start, "↑" rising) and the
// angle in whole degrees, minutes and seconds; for a negative angle the first non-zero field
// carries the sign.
void MEAS_FormatSlope(double angle, CString* out);
// The message of the point information for point `index` of layer `layer`.
CString MEAS_PointInfoText(REGISTERED_DATA_CLASS* data, int layer, long index);

// ---- interactive point entry and area ----
// Entry of a polyline on the plan view: the first point, then further points with a rubber
// band from the last one; Esc takes the last point back, the right button ends. The arrays
// (allocated here, MEM_Free by the caller, also when no point was entered) hold *count points.
// Non-zero when points were entered.
int MEAS_EnterPoints(double** X, double** Y, short* count, const char* prompt);
// One point of the entry: 0 a click with a button other than the right one (X, Y written), 1 the
// right button, 2 Esc; other keys are ignored. The input record receives the library's input
// result when given.
int MEAS_WaitPointInput(double* X, double* Y, GLIB_INPUT_RESULT* record);
// Adds the point (x, y): records it into the entry's display segment, draws the line from the
// previous point and stores it.
void MEAS_AddEnteredPoint(double* X, double* Y, short* count, double x, double y);
// Ends the entry's display segment, erasing what it drew.
void MEAS_EndEntrySegment();
// Smallest and largest X and Y: extent[0] min X, [1] min Y, [2] max X, [3] max Y.
void MEAS_PolygonExtent(const double* X, const double* Y, int count, double extent[4]);
// Command 45020: the area of picked perimeters until an entry gives no point.
void MEAS_Area();
