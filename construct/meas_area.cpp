// Interactive entry of a polyline of points on the plan view, and the area of a picked
// perimeter.
#include "construct/meas_tools.h"

#include <math.h>
#include <cstdio>
#include <vector>

#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "data/registered_data.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_msgline.h"
#include "glib/glib_segment.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_memory.h"

namespace {
// Where each entered point's commands begin in the entry's segment, so that the last point can
// be taken back; the first entry is the end of the opening command.
std::vector<long long> g_pointStarts;

// The entry's line colour: the current drawing colour as a colour value, bit 7 flipped.
int EntryLineColour()
{
    // Values 0 to 15 are palette indexes, anything else is taken as a 24-bit colour. A colour
    // value of 0x00FF00, for example, becomes 0x00FF80 and is returned as 0x4000FF80.
    int c = GLIB_Attr.colour;
    COLORREF rgb = (c >= 0 && c <= 15) ? APP_PaletteColour[c] : (COLORREF)c & 0xFFFFFF;
    return (int)((rgb ^ 0x80) | 0x40000000);
}

// Replays the segment's commands from `from` (erasing what they drew) and removes them.
void TakeBackFrom(long long from)
{
    GLIB_SEGMENT& s = GLIB_Segments[MEAS_SEGMENT_ENTRY];
    if (!s.buffer || from >= s.length)
        return;
    // The replay must come before the cut, since it needs the commands that the shorter length
    // drops. Length, position and end are then set to the same value so that they agree on where
    // the segment stops.
    GLIB_ReplaySegment(MEAS_SEGMENT_ENTRY, 0, from, s.length);
    GLIB_FlushDrawing();
    GLIB_State.openSegment = MEAS_SEGMENT_ENTRY;
    s.length = from;
    s.buffer->position = from;
    s.buffer->end = from;
}
}  // namespace

// Blocks until the input is decisive: 0 for a point, 1 for a mouse input with endKind 2, 2 for
// Esc. Mouse input with endKind 0 and other keys are passed over. X and Y, either of which may be
// null, are written only when the result is 0, so callers must test the result before using them.
int MEAS_WaitPointInput(double* X, double* Y, GLIB_INPUT_RESULT* record)
{
    const bool addedEsc = !GLIB_IsEscRegistered();
    if (addedEsc)
        GLIB_RegisterKey(27);
    int result = -1;
    while (result < 0) {
        short code = GLIB_WaitInput();
        if (code == GLIB_INPUT_MOUSE) {
            if (GLIB_Input.endKind == 2) {
                result = 1;
            } else if (GLIB_Input.endKind != 0) {
                if (X)
                    *X = GLIB_Input.endX;
                if (Y)
                    *Y = GLIB_Input.endY;
                result = 0;
            }
        } else if (code == GLIB_INPUT_KEY && GLIB_Input.key == 27) {
            result = 2;
        }
    }
    if (record)
        *record = GLIB_Input;
    // Esc is unregistered only if it was registered here; a caller that had already registered it
    // keeps it.
    if (addedEsc)
        GLIB_RemoveKey(27);
    return result;
}

// Appends a point to arrays the caller has allocated, with no check of their capacity, so the
// caller must stop at the limit. The start offset is noted before anything is recorded, which puts
// the point's command and its line to the previous point behind that offset; taking the point back
// removes both. The first point draws no line.
void MEAS_AddEnteredPoint(double* X, double* Y, short* count, double x, double y)
{
    GLIB_SEGMENT& s = GLIB_Segments[MEAS_SEGMENT_ENTRY];
    g_pointStarts.push_back(s.buffer ? s.length : 0);
    if (s.buffer)
        GLIB_RecordCommand(200, (int)*count);
    if (*count > 0)
        GLIB_DrawLineStyled(X[*count - 1], Y[*count - 1], x, y, 0, EntryLineColour(), 1.5);
    GLIB_FlushDrawing();
    X[*count] = x;
    Y[*count] = y;
    ++*count;
}

// Closes the entry's segment, replays it from its beginning to erase the whole drawn polyline, and
// only then deletes it, because the replay needs the recorded commands. The offsets in
// g_pointStarts refer to that segment and are dropped with it.
void MEAS_EndEntrySegment()
{
    GLIB_SEGMENT& s = GLIB_Segments[MEAS_SEGMENT_ENTRY];
    if (GLIB_State.openSegment >= 0 && GLIB_Segments[GLIB_State.openSegment].buffer)
        GLIB_RecordCommand(90, 0);
    GLIB_Attr.drawMode = 0;
    GLIB_State.openSegment = -1;
    GLIB_FlushDrawing();
    if (s.buffer) {
        GLIB_ReplaySegment(MEAS_SEGMENT_ENTRY, 0, 0, s.length);
        GLIB_Attr.drawMode = 0;
        GLIB_FlushDrawing();
    }
    GLIB_DeleteSegment(MEAS_SEGMENT_ENTRY);
    g_pointStarts.clear();
}

// Fills extent as minimum X, minimum Y, maximum X, maximum Y. With a count of 0 the minima stay at
// DBL_MAX and the maxima at -DBL_MAX, an inverted extent that callers can't use as a range.
void MEAS_PolygonExtent(const double* X, const double* Y, int count, double extent[4])
{
    extent[0] = extent[1] = DBL_MAX;
    extent[2] = extent[3] = -DBL_MAX;
    for (int k = 0; k < count; ++k) {
        if (X[k] < extent[0]) extent[0] = X[k];
        if (Y[k] < extent[1]) extent[1] = Y[k];
        if (X[k] > extent[2]) extent[2] = X[k];
        if (Y[k] > extent[3]) extent[3] = Y[k];
    }
}

// Collects points until the right button or the limit ends the entry, and returns 1 if there is at
// least one. The caller owns both arrays and must release them with MEM_Free even when the result
// is 0, since they are handed over in that case too.
int MEAS_EnterPoints(double** outX, double** outY, short* outCount, const char* prompt)
{
    short previousView = GLIB_SelectView(MEAS_PLAN_VIEW);
    const int capacity = MEAS_ENTRY_LIMIT;
    double* X = (double*)MEM_Alloc(sizeof(double) * capacity);
    double* Y = (double*)MEM_Alloc(sizeof(double) * capacity);
    // The previous state of both flags is kept so that only flags that were off before are cleared
    // at the end.
    short hadLeft = GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
    short hadRight = GLIB_SetViewGroupFlag(2, MEAS_PLAN_GROUP);
    MEAS_StartPickMarks(MEAS_SEGMENT_ENTRY);
    g_pointStarts.clear();
    const long long opening = GLIB_Segments[MEAS_SEGMENT_ENTRY].length;
    GLIB_ShowMessageBeep(0, "%s  [ESC]：戻る  右ﾎﾞﾀﾝ：終了", prompt ? prompt : "");

    short count = 0;
    bool done = false;
    while (!done) {
        double x, y;
        if (count == 0) {
            // With no point entered, the right button and Esc both leave the entry with a count of
            // 0.
            if (MEAS_WaitPointInput(&x, &y, nullptr) != 0)
                break;
            GLIB_SelectView(MEAS_PLAN_VIEW);
            MEAS_AddEnteredPoint(X, Y, &count, x, y);
            continue;
        }
        // The rubber band runs from the last accepted point and is ended before the input is
        // handled, so it is gone when the fixed line is drawn or a point is taken back.
        MEAS_StartRubberBand(X[count - 1], Y[count - 1]);
        int r = MEAS_WaitPointInput(&x, &y, nullptr);
        MEAS_EndRubberBand();
        GLIB_SelectView(MEAS_PLAN_VIEW);
        switch (r) {
        case 0:
            MEAS_AddEnteredPoint(X, Y, &count, x, y);
            // The arrays hold exactly MEAS_ENTRY_LIMIT values, so the entry has to end here; one
            // more point would be written past their end.
            if (count >= MEAS_ENTRY_LIMIT) {
                GLIB_ShowMessageBeep(0, "点数が制限値に達しましたので自動終了しました");
                done = true;
            }
            break;
        case 1:
            done = true;
            break;
        default:
            // Esc: back one point; the only point taken back starts the entry again.
            if (count == 1) {
                TakeBackFrom(opening);
                g_pointStarts.clear();
                count = 0;
            } else {
                // The last offset is where the newest point's commands begin. With offsets 40, 90
                // and 150 and three points, Esc cuts the segment at 150 and leaves the first two
                // points and their line.
                TakeBackFrom(g_pointStarts.back());
                g_pointStarts.pop_back();
                --count;
            }
            break;
        }
    }

    // At the limit the message about the automatic end is left standing instead of being blanked.
    if (count < MEAS_ENTRY_LIMIT)
        GLIB_ShowMessageBeep(0, "");
    MEAS_EndEntrySegment();
    // At least one element is kept, so an empty entry never asks for a reallocation to size 0.
    size_t kept = sizeof(double) * (count > 0 ? count : 1);
    X = (double*)MEM_Realloc(X, kept);
    Y = (double*)MEM_Realloc(Y, kept);
    if (!hadLeft)
        GLIB_ClearViewGroupFlag(1, MEAS_PLAN_GROUP);
    if (!hadRight)
        GLIB_ClearViewGroupFlag(2, MEAS_PLAN_GROUP);
    if (previousView >= 0 && previousView != MEAS_PLAN_VIEW)
        GLIB_SelectView(previousView);
    *outX = X;
    *outY = Y;
    *outCount = count;
    return count > 0;
}

// Repeats entry, check and result until an entry comes back empty or has too few points. Each way
// out of a pass frees the two arrays that MEAS_EnterPoints handed over.
void MEAS_Area()
{
    for (;;) {
        double* X = nullptr;
        double* Y = nullptr;
        short n = 0;
        char prompt[128];
        snprintf(prompt, sizeof prompt, "%s周囲点を順次ﾋﾟｯｸして下さい。", "求積範囲");
        short previousView = GLIB_SelectView(MEAS_PLAN_VIEW);
        int entered = MEAS_EnterPoints(&X, &Y, &n, prompt);
        if (!entered) {
            MEM_Free(X);
            MEM_Free(Y);
            if (previousView >= 0 && previousView != MEAS_PLAN_VIEW)
                GLIB_SelectView(previousView);
            if (APP_MainWindow)
                InvalidateRect(APP_MainWindow, NULL, FALSE);
            return;
        }
        if (n < 3) {
            MEM_Free(X);
            MEM_Free(Y);
            MSG_Box(APP_BoxOwner(), "周囲点数が不足です", "警告", MB_ICONEXCLAMATION | MB_TASKMODAL);
            if (previousView >= 0 && previousView != MEAS_PLAN_VIEW)
                GLIB_SelectView(previousView);
            return;
        }
        int i, j;
        // A perimeter that crosses itself is thrown away and entered again from the start, whereas
        // fewer than three points end the command.
        if (GEO_FindSelfCrossings(X, Y, n, &i, &j)) {
            MEM_Free(X);
            MEM_Free(Y);
            MSG_Box(APP_BoxOwner(), "周囲が交差します\nもう一度入力して下さい", "エラー",
                    MB_ICONEXCLAMATION | MB_TASKMODAL);
            continue;
        }
        MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
        double savedWidth = GLIB_SetLineWidthMm(0.1);
        GLIB_SelectView(MEAS_PLAN_VIEW);
        const int colour = MEAS_MarkColour();
        for (int k = 0; k < n; ++k) {
            // The modulo closes the perimeter: with four points, k = 3 gives next = 0, the edge
            // from the last point back to the first.
            int next = (k + 1) % n;
            GLIB_DrawLine(X[k], Y[k], X[next], Y[next], 0, colour);
        }
        GLIB_FlushDrawing();
        char text[128];
        // The polygon area is signed, so the absolute value makes the result independent of the
        // direction in which the points were entered.
        snprintf(text, sizeof text, "面積 = %.3f\n", fabs(GEO_PolygonArea(X, Y, n)));
        MEM_Free(X);
        MEM_Free(Y);
        MSG_Box(APP_BoxOwner(), text, "求積結果", MB_ICONINFORMATION | MB_TASKMODAL);
        // The marks are cleared only after the message box is closed, so the perimeter stays
        // visible while the area is read.
        MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
        GLIB_SetLineWidth(savedWidth);
    }
}
