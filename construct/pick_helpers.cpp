/*
 * Wraps the graphics library's input, segment and cursor-callback state for short interactive
 * picks, and runs plan queries against the registered point layers. A two-point pick runs the
 * single pick twice, and the band between them takes its anchor from file-level variables.
 * Temporary marks live in a numbered display segment that has to be opened before drawing and
 * cleared with the same number afterwards. The polygon and nearest-point queries skip hidden
 * layers, while the check for registered points counts them too.
 */
#include "construct/pick_helpers.h"

#include <math.h>
#include <float.h>
#include <cstdio>

#include "data/pc_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_segment.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/w_lib32.h"

namespace {
// The cursor callback receives just the cursor position, so the fixed end of the band is kept
// here. There is one anchor, hence one band at a time.
double g_anchorX = 0, g_anchorY = 0;

void RubberBandHook(short, double x, double y) { MEAS_RubberBandLine(x, y); }
}  // namespace

int MEAS_MarkColour() { return GLIB_Attr.colour ^ 0xFF; }

int MEAS_PickPoint(double* X, double* Y, const char* word)
{
    // The plan views take the left button for the pick and the right one to cancel.
    short previousLeft = GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
    short previous = GLIB_SetViewGroupFlag(2, MEAS_PLAN_GROUP);
    GLIB_ShowMessageBeep(0, "%sピックして下さい(中止：右ボタン）", word ? word : "");
    short code = GLIB_WaitInput();
    GLIB_ShowMessageBeep(0, "");
    // A flag is cleared only when it was not set before the pick, so a caller that already had it
    // on keeps it.
    if (!previous)
        GLIB_ClearViewGroupFlag(2, MEAS_PLAN_GROUP);
    if (!previousLeft)
        GLIB_ClearViewGroupFlag(1, MEAS_PLAN_GROUP);
    if (code == GLIB_INPUT_KEY) {
        if (GLIB_Input.key == 27 || GLIB_Input.key == 0x201)
            return -1;
        return 1;
    }
    // End kinds 0 and 2 count as no pick. X and Y are written only on the way to result 0, so
    // callers must test the result before using them.
    if (code != GLIB_INPUT_MOUSE || GLIB_Input.endKind == 2 || GLIB_Input.endKind == 0)
        return 1;
    if (X)
        *X = GLIB_Input.endX;
    if (Y)
        *Y = GLIB_Input.endY;
    return 0;
}

int MEAS_PickTwoPoints(double X[2], double Y[2])
{
    char word[32];
    snprintf(word, sizeof word, "%s点を", "始");
    int r = MEAS_PickPoint(&X[0], &Y[0], word);
    if (r != 0)
        return r;
    snprintf(word, sizeof word, "%s点を", "終");
    MEAS_StartRubberBand(X[0], Y[0]);
    r = MEAS_PickPoint(&X[1], &Y[1], word);
    // The band goes before the result is examined, so a cancelled second pick does not leave the
    // callback installed. X[0] and Y[0] keep the first pick even then.
    MEAS_EndRubberBand();
    if (r != 0)
        MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
    return r;
}

void MEAS_StartPickMarks(short n)
{
    if (n < 0 || n >= GLIB_SEGMENT_COUNT)
        return;
    // A buffer left from an earlier use is deleted first, as the next assignment overwrites its
    // pointer.
    if (GLIB_Segments[n].buffer)
        GLIB_DeleteSegment(n);
    GLIB_Segments[n].buffer = MEM_CreateBuffer();
    GLIB_Segments[n].length = 0;
    GLIB_Segments[n].offsetX = GLIB_Segments[n].offsetY = 0;
    GLIB_State.openSegment = n;
    GLIB_SetDrawMode(12);
}

void MEAS_ClearPickMarks(short n)
{
    if (n < 0 || n >= GLIB_SEGMENT_COUNT)
        return;
    // Whichever segment is open gets closed here, even when it is not n. Closing comes before the
    // replay, which therefore runs with no segment open.
    if (GLIB_State.openSegment >= 0 && GLIB_Segments[GLIB_State.openSegment].buffer)
        GLIB_RecordCommand(90, 0);
    GLIB_Attr.drawMode = 0;
    GLIB_State.openSegment = -1;
    GLIB_FlushDrawing();
    if (GLIB_Segments[n].buffer) {
        // The marks were drawn in exclusive mode, so drawing them a second time takes them off the
        // screen. This must happen before the segment is deleted, since the buffer is the only
        // record of what was drawn.
        GLIB_ReplaySegment(n, 0, 0, GLIB_Segments[n].length);
        GLIB_Attr.drawMode = 0;
        GLIB_FlushDrawing();
    }
    GLIB_DeleteSegment(n);
}

// Hidden layers count as well, so a result of 0 does not promise that the nearest-point search or
// the polygon query finds anything.
int MEAS_CheckPointsRegistered(REGISTERED_DATA_CLASS* data, int message)
{
    long total = 0;
    if (data)
        for (INT_PTR i = 0; i < data->pointLayers.GetSize(); ++i)
            total += data->pointLayers[i].Count();
    if (total > 0)
        return 0;
    if (message)
        MSG_Box(APP_BoxOwner(), "単点は登録されていません\nこの機能は使用できません\n", "警告",
                MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 1;
}

// The corners run round the band in order, so they can be used directly as a polygon. For P0 (0,
// 0), P1 (10, 0), left 2 and right 3 they are (0, 2), (10, 2), (10, -3), (0, -3).
void MEAS_BandAroundSegment(const double X[2], const double Y[2], double left, double right, double outX[4],
                            double outY[4])
{
    double dx = X[1] - X[0], dy = Y[1] - Y[0];
    double a = 0;
    // When both differences are below the tolerance, the direction stays 0, and the band is laid
    // out as for a segment along +X.
    if (fabs(dx) >= GEO_TOLERANCE || fabs(dy) >= GEO_TOLERANCE) {
        a = atan2(dy, dx);
        if (a < 0)
            a += 2 * M_PI;
    }
    double l = a + M_PI / 2, r = a - M_PI / 2;
    outX[0] = X[0] + left * cos(l), outY[0] = Y[0] + left * sin(l);
    outX[1] = X[1] + left * cos(l), outY[1] = Y[1] + left * sin(l);
    outX[2] = X[1] + right * cos(r), outY[2] = Y[1] + right * sin(r);
    outX[3] = X[0] + right * cos(r), outY[3] = Y[0] + right * sin(r);
}

long MEAS_PointsInPolygon(REGISTERED_DATA_CLASS* data, const double* X, const double* Y, int count,
                          CArray<long, long>* points, CArray<short, short>* layers)
{
    points->RemoveAll();
    layers->RemoveAll();
    if (!data)
        return 0;
    for (INT_PTR L = 0; L < data->pointLayers.GetSize(); ++L) {
        // A layer without a matching entry is treated as hidden.
        if (L >= data->pointEntries.GetSize() || !data->pointEntries[L].shown)
            continue;
        if (data->pointLayers[L].Count() == 0)
            continue;
        INT_PTR before = points->GetSize();
        long n = DATA_AppendLayerPointsInPolygon(&data->pointLayers[L], X, Y, count, points);
        // Both arrays stay parallel: points[k] is an index inside layer layers[k]. This relies on
        // the append call returning exactly the number of points it added.
        layers->SetSize(before + n);
        for (INT_PTR k = before; k < before + n; ++k)
            layers->GetData()[k] = (short)L;
    }
    return (long)points->GetSize();
}

void DATA_FindNearestShownPoint(REGISTERED_DATA_CLASS* data, double x, double y, int* layer, long* index,
                                double* X, double* Y, double* Z)
{
    *layer = -1;
    if (index)
        *index = -1;
    if (!data)
        return;
    double best = DBL_MAX, bestD = DBL_MAX;
    for (INT_PTR L = 0; L < data->pointLayers.GetSize(); ++L) {
        if (L >= data->pointEntries.GetSize() || !data->pointEntries[L].shown)
            continue;
        const POINT_LAYER_RECORD& layerRecord = data->pointLayers[L];
        DXYZ found;
        // Each layer's search is given the distance of the best point so far. That is a plain
        // distance, whereas bestD holds its square: a point 3 and 4 away gives d = 25 and best =
        // 5.
        long i = KEP_FindPointsNearXY(&layerRecord, x, y, &found, best);
        if (i < 0)
            continue;
        const DXYZ& p = layerRecord.P_array[i];
        double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        if (d < bestD) {
            bestD = d;
            best = sqrt(d);
            *layer = (int)L;
            if (index)
                *index = i;
            if (X) *X = p.x;
            if (Y) *Y = p.y;
            if (Z) *Z = p.z;
        }
    }
}

void MEAS_RubberBandLine(double x, double y)
{
    GLIB_DrawLineStyled(g_anchorX, g_anchorY, x, y, 0, 0x40000080, 1.5);
}

void MEAS_StartRubberBand(double anchorX, double anchorY)
{
    GLIB_EraseCursor();
    // The anchor is set before the callback goes in, so the first band cannot start from the
    // previous anchor.
    g_anchorX = anchorX;
    g_anchorY = anchorY;
    GLIB_SetCursorCallback(MEAS_PLAN_GROUP, RubberBandHook, nullptr);
}

// The band is erased with the cursor before its callback goes: erased afterwards, the cursor
// would leave the last band line on the screen.
void MEAS_EndRubberBand()
{
    GLIB_EraseCursor();
    GLIB_ClearCursorCallback(MEAS_PLAN_GROUP);
}
