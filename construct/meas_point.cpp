// Point information, distance and slope on the plan view.
#include "construct/meas_tools.h"

#include <math.h>
#include <cstdio>
#include <cstdlib>

#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_round.h"
#include "sys/sys_text.h"

namespace {
const UINT kInfoBox = MB_ICONINFORMATION | MB_TASKMODAL;
// The size of the marks at the snapped points, in millimetres of the screen.
const double kMarkSize = 2.0;

// A number "%-*.*lf" with thousands separators.
CString Number(int width, int decimals, double v)
{
    char raw[400], out[512];
    // The width is a minimum and the text is left-aligned, so longer numbers are not cut. With 3
    // decimals, 1234567.8912 is first written as 1234567.891 and then given its separators.
    snprintf(raw, sizeof raw, "%-*.*lf", width, decimals, v);
    SYS_InsertThousandsSeparators(raw, out, sizeof out);
    return CString(out);
}

// The mark at a snapped point, in the marks' colour, on the plan view.
void MarkPoint(double x, double y)
{
    short previous = GLIB_SelectView(MEAS_PLAN_VIEW);
    int colour = MEAS_MarkColour();
    GLIB_DrawMark(x, y, 64, colour, colour, kMarkSize, -1.0);
    GLIB_FlushDrawing();
    if (previous != MEAS_PLAN_VIEW && previous >= 0)
        GLIB_SelectView(previous);
}
}  // namespace

void MEAS_FormatPointLine(CString* out, const char* word, double X, double Y, double Z)
{
    // An unknown height leaves the Z field empty; the sentinel value itself must not reach the
    // text.
    CString z = Z == MEAS_UNKNOWN_Z ? CString("") : Number(3, 3, Z);
    out->Format("点%s   X : %s,   Y : %s,   Z : %s\n", word, (const char*)Number(3, 3, X),
                (const char*)Number(3, 3, Y), (const char*)z);
}

// Takes the angle in radians and writes it as degrees, minutes and seconds. An angle that is not
// finite is shown as 0.
void MEAS_FormatSlope(double a, CString* out)
{
    if (!isfinite(a))
        a = 0;
    // The factor is the number of arc seconds in a radian, and the 0.1 keeps the truncating cast
    // from losing a second. For a = -0.01 the 2062.65 seconds round to 2063, which splits into 0
    // degrees, 34 minutes and 23 seconds. The minus then goes to the first part that is not zero,
    // here the minutes, giving -34.
    long long s = (long long)(SYS_RoundToUnit(fabs(a) * 206264.80624709636) + 0.1);
    long long d = s / 3600, m = (s - 3600 * d) / 60, r = s - 60 * (60 * d + m);
    if (a < 0) {
        if (d != 0)
            d = -d;
        else if (m != 0)
            m = -m;
        else
            r = -r;
    }
    // The arrow follows the sign of the angle itself: under one degree the sign sits on the
    // minutes or seconds, and a falling line must still show the falling arrow.
    const char* arrow = a < 0 ? "↑" : "↓";
    out->Format("斜　　度 : %s %d° %d′ %d″", arrow, (int)llabs(d), (int)m, (int)r);
}

// Builds the text from two points in metres. If either height is MEAS_UNKNOWN_Z, the height
// difference, slant distance and slope all read 不明, while the horizontal values are still given.
CString MEAS_DifferencesText(double sx, double sy, double sz, double ex, double ey, double ez)
{
    CString start, end, lines;
    MEAS_FormatPointLine(&start, "始", sx, sy, sz);
    MEAS_FormatPointLine(&end, "終", ex, ey, ez);
    lines.Format("%s%s\n", (const char*)start, (const char*)end);
    const bool zKnown = sz != MEAS_UNKNOWN_Z && ez != MEAS_UNKNOWN_Z;
    double dx = fabs(sx - ex), dy = fabs(sy - ey), dz = zKnown ? fabs(sz - ez) : 0;
    CString tdz = zKnown ? Number(3, 3, dz) : CString("不明");
    // The slope is taken from this rounded distance, but the slant distance from the unrounded
    // differences. For dx = 3, dy = 4 and heights 10 and 12, h is 5, the slant distance 5.385 and
    // the slope atan2(-2, 5), shown as ↑ 21° 48′ 5″. atan2 also copes with h = 0, where two points
    // one above the other give 90 degrees.
    double h = GEO_RoundDecimals(sqrt(dx * dx + dy * dy), 3);
    CString slant = zKnown ? Number(3, 3, sqrt(dx * dx + dy * dy + dz * dz)) : CString("不明");
    CString slope;
    if (zKnown)
        MEAS_FormatSlope(atan2(sz - ez, h), &slope);
    else
        slope = CString("斜度 : ") + "不明";
    CString text;
    text.Format("ΔX = %s m,     ΔY = %s m,     ΔZ = %s m\n\n距離:  水平 = %s m,     斜め = %s m\n%s",
                (const char*)Number(3, 3, dx), (const char*)Number(3, 3, dy), (const char*)tdz,
                (const char*)Number(3, 3, h), (const char*)slant, (const char*)slope);
    return lines + text;
}

void MEAS_ShowDifferences(double sx, double sy, double sz, double ex, double ey, double ez)
{
    CString text = MEAS_DifferencesText(sx, sy, sz, ex, ey, ez);
    MSG_Box(APP_BoxOwner(), text, "距離・斜度の確認", kInfoBox);
}

// Needs a valid layer and point index, as neither is checked before the arrays are read. The layer
// name is the exception and stays empty when there is no entry for the layer.
CString MEAS_PointInfoText(REGISTERED_DATA_CLASS* d, int layer, long index)
{
    const POINT_LAYER_RECORD& L = d->pointLayers[layer];
    const DXYZ& p = L.P_array[index];
    char raw[64], number[96];
    snprintf(raw, sizeof raw, "%-ld", index);
    SYS_InsertThousandsSeparators(raw, number, sizeof number);
    CString name = layer < d->pointEntries.GetSize() ? d->pointEntries[layer].name : CString("");
    CString text;
    text.Format("レイヤ名：%s\n点番号 = %s\n\nX座標値 = %s\nY座標値 = %s\n標高値   = %s\n\n", (const char*)name, number,
                (const char*)Number(6, 6, p.x), (const char*)Number(6, 6, p.y),
                (const char*)Number(6, 6, p.z));
    CString colour;
    // The flag alone is not enough: the colour array may be shorter than the point array, so the
    // index is tested as well. Intensities are handled the same way below.
    if (L.request.colourFlag == 1 && index < L.fileColours.GetSize()) {
        const S_PATCH_NORMAL& c = L.fileColours[index];
        colour.Format("R=%d, G=%d, B=%d\n", c.r, c.g, c.b);
    } else {
        colour = "RGB情報　無し\n";
    }
    CString intensity = "反射強度";
    if (L.request.intensityKind != 0 && index < L.intensities.GetSize()) {
        CString v;
        v.Format(" = %d", (int)L.intensities[index]);
        intensity += v;
    } else {
        intensity += "無し";
    }
    return text + colour + intensity;
}

void MEAS_PointInfo()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || MEAS_CheckPointsRegistered(d, 1))
        return;
    if (!d->pointDisplay.shown) {
        MSG_Box(APP_BoxOwner(), "点群が表示されていません\n表示属性をONにして下さい", "処理不能", kInfoBox);
        return;
    }
    double x, y;
    while (MEAS_PickPoint(&x, &y, "情報を表示する点を") == 0) {
        int layer;
        long index;
        double X, Y, Z;
        DATA_FindNearestShownPoint(d, x, y, &layer, &index, &X, &Y, &Z);
        // A negative layer means that no shown point was found near the pick. The outputs are then
        // not used and the user is asked to pick again.
        if (layer < 0) {
            MSG_Box(APP_BoxOwner(), "ピック点が特定出来ませんでした\n点の近くをピックしてみて下さい", "再操作依頼",
                    kInfoBox);
            continue;
        }
        MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
        MarkPoint(X, Y);
        MSG_Box(APP_BoxOwner(), MEAS_PointInfoText(d, layer, index), "単点情報", kInfoBox);
        MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
    }
}

// Measures between pairs of shown points until a pick is ended or one of the two picks finds no
// point; unlike the point information, a miss here ends the command without a message. The
// distance uses the coordinates of the points found, not the picked positions.
void MEAS_Distance()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || MEAS_CheckPointsRegistered(d, 1))
        return;
    double savedWidth = GLIB_SetLineWidthMm(0.1);
    for (;;) {
        MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
        double px[2], py[2];
        if (MEAS_PickTwoPoints(px, py) != 0)
            break;
        int layer[2];
        double X[2], Y[2], Z[2];
        for (int k = 0; k < 2; ++k)
            DATA_FindNearestShownPoint(d, px[k], py[k], &layer[k], nullptr, &X[k], &Y[k], &Z[k]);
        if (layer[0] < 0 || layer[1] < 0)
            break;
        MarkPoint(X[0], Y[0]);
        MarkPoint(X[1], Y[1]);
        short previous = GLIB_SelectView(MEAS_PLAN_VIEW);
        GLIB_DrawLine(X[0], Y[0], X[1], Y[1], 0, GLIB_Attr.colour ^ 0xFF0000);
        GLIB_FlushDrawing();
        if (previous != MEAS_PLAN_VIEW && previous >= 0)
            GLIB_SelectView(previous);
        // The message comes before the clearing so that both marks and the line stay on the plan
        // view while the values are read.
        MEAS_ShowDifferences(X[0], Y[0], Z[0], X[1], Y[1], Z[1]);
        MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
    }
    // The loop is left with the marks segment of the current pass already started, so it has to be
    // cleared once more here before the line width is put back.
    MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
    GLIB_SetLineWidth(savedWidth);
}
