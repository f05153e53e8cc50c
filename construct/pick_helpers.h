// Small shared operations of the measuring, section and evaluation tools: one pick in a
// graphics window, two picks with a rubber band, the pick-mode display segments that hold their
// temporary marks, the check that any point is registered, the band polygon around a segment,
// the registered points inside a polygon and the nearest shown point.
#pragma once
#include "afx.h"

class REGISTERED_DATA_CLASS;

// Display segments of the temporary marks.
const short MEAS_SEGMENT_PLAN = 2;       // plan-view marks of the measuring and section commands
const short MEAS_SEGMENT_ENTRY = 5;      // the interactive point entry
const short MEAS_SEGMENT_MONITOR = 6;    // the section monitor
const short MEAS_SEGMENT_MONITOR_MEASURE = 7;
// The view group of the plan-view windows, and the plan view itself.
const int MEAS_PLAN_GROUP = 5;
const short MEAS_PLAN_VIEW = 5;

// Asks for one pick: the word is followed by "ピックして下さい(中止：右ボタン）" on the message
// line. 0 when a position was picked with the left button (X and Y written when given);
// 1 for the right button, another key or any other input; -1 for Esc (27) or the code 0x201.
int MEAS_PickPoint(double* X, double* Y, const char* word);
// Start and end point ("始", "終"), with a rubber band from the first to the cursor. The result
// is that of the pick that ended it; when the second pick is cancelled the marks of segment 2
// are erased and its buffer emptied.
int MEAS_PickTwoPoints(double X[2], double Y[2]);

// Opens display segment n afresh for temporary marks (exclusive drawing mode 12).
void MEAS_StartPickMarks(short n);
// Closes the segment, erases its marks from the screen by replaying it and frees it.
void MEAS_ClearPickMarks(short n);

// 0 when the point-cloud layers hold at least one point; otherwise 1, after the warning when
// message is non-zero.
int MEAS_CheckPointsRegistered(REGISTERED_DATA_CLASS* data, int message);

// The four corners of the band around the segment P0-P1: P0 and P1 moved left by the left
// half-width, then P1 and P0 moved right by the right half-width.
void MEAS_BandAroundSegment(const double X[2], const double Y[2], double left, double right, double outX[4],
                            double outY[4]);

// The points of the shown, non-empty layers inside the polygon or on its boundary, layer by
// layer in layer order and inside a layer in the order of its blocks; both outputs are emptied
// first. Gives the number of points.
long MEAS_PointsInPolygon(REGISTERED_DATA_CLASS* data, const double* X, const double* Y, int count,
                          CArray<long, long>* points, CArray<short, short>* layers);
// The nearest point of the shown point-cloud layers to (x, y) in plan; *layer is -1 when
// there is none. Equal distances keep the lower layer number.
void DATA_FindNearestShownPoint(REGISTERED_DATA_CLASS* data, double x, double y, int* layer, long* index,
                                double* X, double* Y, double* Z);

// The rubber band of the picks and the point entry: a styled line from the anchor to the
// cursor (kind 0, colour 0x40000080, pitch 1.5).
void MEAS_RubberBandLine(double x, double y);
// Installs the rubber band on the plan-view group with its anchor, or removes it.
void MEAS_StartRubberBand(double anchorX, double anchorY);
void MEAS_EndRubberBand();

// The colour of the temporary marks: the current drawing colour with its low byte inverted.
int MEAS_MarkColour();
