// Measuring in the section monitor: two picks in window 11, each taken by the modifier held
// from the band's points, the planned (or surface) profile, the witness point, any position,
// or (second pick) a line of the profile to which the normal, horizontal and vertical
// differences are given; the picked point's coordinates in a modeless window and the result
// in a dialog, until a pick is cancelled.
#include <float.h>
#include <math.h>
#include <cstdio>
#include <vector>

#include "construct/pick_helpers.h"
#include "construct/sec_monitor.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_segment.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_layout.h"
#include "sys/sys_text.h"

namespace {

const DWORD kStatic = WS_CHILD | WS_VISIBLE;
const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
// Indexed by PICKED::kind, so the order must follow the kind numbers that MEAS_PickMonitorPoint
// returns and Snap switches on.
const char* const kKindNames[5] = {"点群", "計画点", "立会点", "任意点", "垂線の足"};

// A dialog of text rows and one closing button.
class TEXT_ROWS_DIALOG : public DLG_LAYOUT_CLASS {
public:
    // A null caption becomes an empty string, and DescribeRows then adds no button row; the
    // coordinate window is made that way.
    TEXT_ROWS_DIALOG(const std::vector<CString>& rows, const char* button) : rows(rows), button(button ? button : "") {}
    int DescribeRows() override
    {
        for (const CString& t : rows) {
            DLG_CONTROL_ROW* row = DLG_StartRow(this);
            DLG_AddStaticText(row, kStatic | SS_LEFT, t, -1, 0, 0);
        }
        if (!button.IsEmpty()) {
            DLG_CONTROL_ROW* row = DLG_StartRow(this);
            // The id handed out here is kept, because OnButtonClicked recognises the closing
            // button by it.
            buttonId = DLG_AddControl(row, &dummy, button, kButton, 40, 0, 0);
        }
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == buttonId)
            DLG_End(this, 1);
    }
    void OnCancel() override { DLG_End(this, 0); }
    // Held by value: the modeless coordinate window outlives the local vector from which
    // ShowCoordinates fills it.
    std::vector<CString> rows;
    CString button;
    unsigned char dummy = 0;
    UINT buttonId = 0;
};

// The one coordinate window, owned here; null while there is none.
TEXT_ROWS_DIALOG* g_coordinates = nullptr;

void CloseCoordinateWindow()
{
    if (!g_coordinates)
        return;
    // The window may already have been closed by the user while the object remains. DLG_End is
    // therefore called just for a living window, but the object is deleted in both cases.
    if (g_coordinates->window && IsWindow(g_coordinates->window))
        DLG_End(g_coordinates, 0);
    delete g_coordinates;
    g_coordinates = nullptr;
}

// Owner of the tool's windows: the monitor's pane.
HWND MonitorWindow()
{
    const int slot = GLIB_GetViewWindowNo(SEC_MONITOR_VIEW);
    // Handle values 0 and 1 do not count as a window; these and a slot out of range fall through
    // to the general message-box owner.
    if (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && (UINT_PTR)APP_DeviceSlot[slot].window > 1)
        return APP_DeviceSlot[slot].window;
    return APP_BoxOwner();
}

// A picked point: its place in the section view and its plan position and height.
struct PICKED {
    int kind;
    double L, Z;      // distance along the line and elevation
    double X, Y;      // survey X (north) and Y (east)
    // Both indices are -1 until Snap finds a line for kind 4.
    int segment;      // kind 4: the profile line (polyline, first vertex)
    int polyline;
};

double Round1(double v) { return GEO_RoundDecimals(v, 1); }

void Distance3(double v, char* out, size_t size)
{
    char plain[64];
    snprintf(plain, sizeof plain, "%.3f", v);
    SYS_InsertThousandsSeparators(plain, out, size);
}

// Plan position of a point at distance L along the section line.
void AlongLine(const SECTION_VIEW* v, double L, double* X, double* Y)
{
    // Steps L along the unit vector from start to end; L may lie outside the section. The view's x
    // is the easting, while the results follow the survey naming, hence the exchange. From start
    // (200, 100) to end (203, 104) the length is 5, so L = 10 gives easting 206 and northing 108.
    // A line of zero length uses the direction (1, 0) instead of dividing by zero.
    const double len = hypot(v->endX - v->startX, v->endY - v->startY);
    const double ux = len > 0 ? (v->endX - v->startX) / len : 1, uy = len > 0 ? (v->endY - v->startY) / len : 0;
    *Y = v->startX + L * ux;  // easting
    *X = v->startY + L * uy;  // northing
}

void ShowCoordinates(const PICKED& p)
{
    // The previous window goes first, otherwise its pointer would be overwritten and lost.
    CloseCoordinateWindow();
    std::vector<CString> rows;
    CString label;
    label.Format("☆ [ %s ] の座標値", kKindNames[p.kind < 0 || p.kind > 4 ? 3 : p.kind]);
    rows.push_back(label);
    char x[64], y[64], z[64];
    snprintf(x, sizeof x, "X=%-*.*lf ", 12, 3, p.X);
    snprintf(y, sizeof y, "Y=%-*.*lf ", 12, 3, p.Y);
    snprintf(z, sizeof z, "Z=%-*.*lf", 9, 3, p.Z);
    CString row;
    row.Format("%s%s", "座標値 ： ", x);
    row += y;
    row += z;
    rows.push_back(row);
    // Stays open while picking goes on; CloseCoordinateWindow ends and deletes it.
    g_coordinates = new TEXT_ROWS_DIALOG(rows, nullptr);
    DLG_SetLayoutDefaults(g_coordinates);
    DLG_CreateLayoutModeless(g_coordinates, "ピック点情報", MonitorWindow(), 9);
}

void ShowResult(const char* title, const std::vector<CString>& rows, const char* button)
{
    TEXT_ROWS_DIALOG* d = new TEXT_ROWS_DIALOG(rows, button);
    DLG_SetLayoutDefaults(d);
    DLG_RunLayoutInGraphicsLoop(d, title, MonitorWindow(), 9);
    delete d;
}

void Missing(const char* what)
{
    char text[128];
    snprintf(text, sizeof text, "%sがありません", what);
    MSG_Box(APP_BoxOwner(), text, "処理不能", MB_ICONHAND | MB_TASKMODAL);
}

void Mark(const PICKED& p)
{
    GLIB_SelectView(SEC_MONITOR_VIEW);
    // Flipping the low byte of the background keeps the mark different from it: 0x000000 gives
    // 0x0000ff and 0xffffff gives 0xffff00.
    const int colour = GLIB_Attr.background ^ 0x0000ff;
    GLIB_DrawMark(p.L, p.Z, 1, colour, -1, 1.0, -1.0);
    GLIB_FlushDrawing();
}

// Snaps a click to its object by the kind; false after the message when there is nothing to
// take from.
bool Snap(REGISTERED_DATA_CLASS* d, const SECTION_VIEW* v, const std::vector<SEC_POLYLINE>& profiles, double cx,
          double cy, PICKED* p)
{
    // Starts from the click itself, which is the final answer for kind 3; kinds 0, 1 and 2 replace
    // it below.
    p->L = cx;
    p->Z = cy;
    p->segment = p->polyline = -1;
    switch (p->kind) {
    case 0: {
        double best = DBL_MAX;
        long found = -1;
        for (long k = 0; k < v->count; ++k) {
            const DXYZ& q = d->pointLayers[v->layers[k]].P_array.GetData()[v->points[k]];
            // Nearness is judged in the section view, by distance along the line and elevation. A
            // point's offset from the line plays no part, and of equally near points the first is
            // kept.
            const double dd = hypot(v->along[k] - cx, q.z - cy);
            if (dd < best) {
                best = dd;
                found = k;
            }
        }
        if (found < 0) {
            Missing("ピック可能な点");
            return false;
        }
        const DXYZ& q = d->pointLayers[v->layers[found]].P_array.GetData()[v->points[found]];
        p->L = v->along[found];
        p->Z = q.z;
        // The point's own plan position is returned, not its projection on the section line, so
        // this case leaves before AlongLine. The layer stores x as easting, hence the exchange.
        p->X = q.y;
        p->Y = q.x;
        return true;
    }
    case 1: {
        double best = DBL_MAX;
        // Looks for the nearest vertex, not the nearest place on a line. best still being DBL_MAX
        // afterwards means that no vertex was found.
        for (const SEC_POLYLINE& line : profiles)
            for (const SEC_LZ& q : line) {
                const double dd = hypot(q.L - cx, q.Z - cy);
                if (dd < best) {
                    best = dd;
                    p->L = q.L;
                    p->Z = q.Z;
                }
            }
        if (best == DBL_MAX) {
            Missing("計画断面情報");
            return false;
        }
        break;
    }
    case 2:
        if (!SEC_Monitor.witness) {
            Missing("立会点情報");
            return false;
        }
        // The click position is not used: there is one witness point and it is taken wherever the
        // click fell.
        p->L = SEC_Monitor.witness->along;
        p->Z = SEC_Monitor.witness->z;
        break;
    case 4: {
        // Outside the management mode the profiles come from TIN surfaces, so the TIN display must
        // be on. The planned profile of mode 0 does not depend on it.
        if (SEC_Monitor.mode != 0 && !d->tinDisplay.shown) {
            Missing("表示指示されているTIN");
            return false;
        }
        double best = DBL_MAX;
        for (size_t l = 0; l < profiles.size(); ++l)
            for (size_t k = 1; k < profiles[l].size(); ++k) {
                const SEC_LZ& a = profiles[l][k - 1];
                const SEC_LZ& b = profiles[l][k];
                const double dx = b.L - a.L, dz = b.Z - a.Z, l2 = dx * dx + dz * dz;
                // t is the click's projection on the segment, 0 at a and 1 at b. It is clamped so
                // that the distance is to the segment and not to its extension. For a = (0, 0), b
                // = (10, 0) and a click at (12, 1), t = 1.2 becomes 1 and the distance is hypot(2,
                // 1), about 2.24. Coinciding ends give t = 0.
                double t = l2 > 0 ? ((cx - a.L) * dx + (cy - a.Z) * dz) / l2 : 0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const double dd = hypot(cx - (a.L + t * dx), cy - (a.Z + t * dz));
                if (dd < best) {
                    best = dd;
                    p->polyline = (int)l;
                    // Just the line is recorded here; L and Z remain the click's until
                    // MEAS_MonitorMeasure, which knows the first point, puts the foot of the
                    // perpendicular there.
                    p->segment = (int)k - 1;
                }
            }
        if (p->segment < 0) {
            MSG_Box(APP_BoxOwner(), "垂線を下すことが出来る計画線が見つかりません", "処理不能", MB_ICONHAND | MB_TASKMODAL);
            return false;
        }
        break;
    }
    default:
        break;
    }
    AlongLine(v, p->L, &p->X, &p->Y);
    return true;
}

}  // namespace

void MEAS_NormalDifferenceTexts(double o0, double z0, double o1, double z1, double d, CString rows[3])
{
    // Metres become centimetres with one decimal, and the other two rows are derived from this
    // rounded value. For the segment (0, 0)-(4, 3) and d = 0.12, n is 12.0 and L is 5, so the
    // horizontal row is 12 * 5 / 3 = 20.0 and the vertical one 12 * 5 / 4 = 15.0.
    const double n = Round1(d * 100.0);
    const double dO = o1 - o0, dZ = z1 - z0, L = sqrt(dO * dO + dZ * dZ);
    auto value = [](double cm) {
        CString t;
        // The sign is written apart from the size, so that a negative zero left by rounding prints
        // as 0.0 and not as -0.0.
        t.Format("%s%.1f cm", cm < 0 ? "-" : "", fabs(cm));
        return t;
    };
    rows[0] = value(n);
    // This test and the next also keep zero divisors away from the general case. A segment whose
    // ends coincide is handled here as vertical.
    if (fabs(dO) < 1e-6) {
        // A vertical line: the horizontal difference is the normal one; there is no vertical one.
        rows[1] = value(n);
        rows[2] = "XXX";
    } else if (fabs(dZ) < 1e-6) {
        rows[1] = "XXX";
        rows[2] = value(n);
    } else {
        const double h = Round1(n * L / fabs(dZ)), v = Round1(n * L / fabs(dO));
        rows[1] = value(h);
        rows[2] = value(v);
        // On a steep line the horizontal value rounds to the normal one, and the vertical value,
        // which grows very large, is left out. A nearly flat line drops the horizontal one
        // likewise. For dO = 0.01, dZ = 1 and n = 10.0, the horizontal value is 10.0 and the
        // vertical one 1000.0, so the last row becomes XXX.
        if (fabs(n - h) < 0.1)
            rows[2] = "XXX";
        else if (fabs(n - v) < 0.1)
            rows[1] = "XXX";
    }
}

int MEAS_PickMonitorPoint(const char* word, double* X, double* Y, int number, int* kind)
{
    // The earlier state of both flags is remembered and put back at the end. The loop is therefore
    // left by break and not by return. X, Y and kind are written just when the result is 0.
    const short previous1 = GLIB_SetViewGroupFlag(1, SEC_MONITOR_VIEW);
    const short previous2 = GLIB_SetViewGroupFlag(2, SEC_MONITOR_VIEW);
    if (!GLIB_IsEscRegistered())
        GLIB_RegisterKey(27);
    char text[512];
    snprintf(text, sizeof text,
             "%sをピックして下さい。[左釦]:点群、[Ctrl+左釦]:計画点、[Shift+左釦]:立会点、[Alt+左釦]:任意点、"
             "[右ﾎﾞﾀﾝ or ESC]:中止",
             word ? word : "");
    GLIB_ShowMessage("%s", text);
    if (number == 1)
        GLIB_ShowMessageBeep(2, "１点目との法線較差を求める線分を指定するときは、[N]キーを押下しながら線分をピック");
    int result = 1;
    for (;;) {
        const short code = GLIB_WaitInput();
        if (code == GLIB_INPUT_KEY) {
            const int key = GLIB_Input.key;
            if (key == 27) {
                result = 2;
                break;
            }
            // The range test relies on CLOSE being the lowest menu code and SMALLER the highest; a
            // new code has to lie between them to be recognised.
            if (key >= SEC_CODE_CLOSE && key <= SEC_CODE_SMALLER) {
                // A button of the monitor's menu ends the measuring; the monitor takes it then.
                GLIB_PushKeptInputCode(key);
                result = 2;
                break;
            }
            continue;
        }
        if (code != GLIB_INPUT_MOUSE)
            continue;
        if (GLIB_Input.endKind == 2) {
            result = 1;
            break;
        }
        // Clicks in other windows are ignored and the wait goes on.
        if (GLIB_Input.endKind != 1 || GLIB_Input.endView != SEC_MONITOR_VIEW)
            continue;
        // A negative key state means that the key is down. The order sets the priority: with Ctrl
        // and Shift both held the pick is a planned point.
        int k = 0;
        if (GetKeyState(VK_CONTROL) < 0)
            k = 1;
        else if (GetKeyState(VK_SHIFT) < 0)
            k = 2;
        else if (GetKeyState(VK_MENU) < 0)
            k = 3;
        else if (GetKeyState('N') < 0 || GetKeyState('n') < 0)
            k = 4;
        // A perpendicular needs a first point to start from, so a line cannot be the first pick.
        if (k == 4 && number == 0)
            continue;
        *X = GLIB_Input.endX;
        *Y = GLIB_Input.endY;
        *kind = k;
        result = 0;
        break;
    }
    GLIB_ShowMessage("");
    if (!previous2)
        GLIB_ClearViewGroupFlag(2, SEC_MONITOR_VIEW);
    if (!previous1)
        GLIB_ClearViewGroupFlag(1, SEC_MONITOR_VIEW);
    return result;
}

void MEAS_MonitorMeasure(REGISTERED_DATA_CLASS* d, SECTION_VIEW* v, const std::vector<SEC_POLYLINE>& profiles)
{
    if (!d || !v)
        return;
    // The width in force before is returned here and restored after the loop, whose one exit is a
    // cancelled pick.
    const double width = GLIB_SetLineWidthMm(0.1);
    for (;;) {
        // Opened before the first mark of a measurement; MEAS_ClearPickMarks is called for the
        // same segment after the result or on cancelling.
        MEAS_StartPickMarks(MEAS_SEGMENT_MONITOR_MEASURE);
        PICKED picked[2];
        bool cancelled = false;
        for (int n = 0; n < 2 && !cancelled; ++n) {
            char word[32];
            snprintf(word, sizeof word, "計測%s点", n == 0 ? "始" : "終");
            // When Snap finds nothing to take, its message has been shown and the same point is
            // asked for again.
            for (;;) {
                double x = 0, y = 0;
                int kind = 0;
                if (MEAS_PickMonitorPoint(word, &x, &y, n, &kind) != 0) {
                    cancelled = true;
                    break;
                }
                // Has to be set before Snap, which chooses its search by it.
                picked[n].kind = kind;
                if (Snap(d, v, profiles, x, y, &picked[n]))
                    break;
            }
            if (cancelled)
                break;
            PICKED& p = picked[n];
            if (p.kind == 4) {
                // The foot of the perpendicular from the first point on the chosen line.
                const SEC_LZ& a = profiles[p.polyline][p.segment];
                const SEC_LZ& b = profiles[p.polyline][p.segment + 1];
                const double dx = b.L - a.L, dz = b.Z - a.Z, l2 = dx * dx + dz * dz;
                // Written as a negation so that a NaN length is refused as well as a zero one.
                if (!(l2 > 0)) {
                    MSG_Box(APP_BoxOwner(), "法線較差を算出出来ません", "処理不能", MB_ICONHAND | MB_TASKMODAL);
                    // Cancels the ++n of the loop, so the second point is asked for again and the
                    // first is kept.
                    --n;
                    continue;
                }
                // The projection is of the first point, not of the click, which merely chose the
                // line. For a = (0, 10), b = (10, 10) and a first point (4, 12), t is 0.4 and the
                // foot (4, 10). A foot beyond the ends is refused, not clamped as in Snap; the
                // small tolerance admits one that rounding pushes just past a vertex.
                const double t = ((picked[0].L - a.L) * dx + (picked[0].Z - a.Z) * dz) / l2;
                if (t < -1e-9 || t > 1 + 1e-9) {
                    MSG_Box(APP_BoxOwner(), "垂線を下すことが出来る計画線が見つかりません", "処理不能",
                            MB_ICONHAND | MB_TASKMODAL);
                    --n;
                    continue;
                }
                p.L = a.L + t * dx;
                p.Z = a.Z + t * dz;
                AlongLine(v, p.L, &p.X, &p.Y);
            }
            // Comes after the foot is settled, so that the mark and the coordinates show the final
            // point and not the click.
            Mark(p);
            ShowCoordinates(p);
        }
        if (cancelled) {
            MEAS_ClearPickMarks(MEAS_SEGMENT_MONITOR_MEASURE);
            CloseCoordinateWindow();
            break;
        }
        GLIB_SelectView(SEC_MONITOR_VIEW);
        GLIB_DrawLine(picked[0].L, picked[0].Z, picked[1].L, picked[1].Z, 0, GLIB_Attr.background ^ 0x0000ff);
        GLIB_FlushDrawing();
        std::vector<CString> rows;
        rows.push_back("-----  結 果 -----");
        if (picked[1].kind == 4) {
            const PICKED& f = picked[1];
            const SEC_LZ& a = profiles[f.polyline][f.segment];
            const SEC_LZ& b = profiles[f.polyline][f.segment + 1];
            // Positive when the first point lies above the line.
            const double dx = b.L - a.L, dz = b.Z - a.Z;
            double dist = hypot(picked[0].L - f.L, picked[0].Z - f.Z);
            // The cross product tells the side of the line, and its sign is turned for a line that
            // runs from right to left. With a = (0, 0), b = (10, 0) and the first point at (4, 2),
            // cross is 20 and the distance stays +2; with a and b exchanged it is -20 and is
            // turned back.
            const double cross = dx * (picked[0].Z - a.Z) - dz * (picked[0].L - a.L);
            if ((dx >= 0 ? cross : -cross) < 0)
                dist = -dist;
            CString values[3];
            MEAS_NormalDifferenceTexts(a.L, a.Z, b.L, b.Z, dist, values);
            const char* labels[3] = {"法線", "水平", "鉛直"};
            std::vector<CString> diff;
            for (int k = 0; k < 3; ++k) {
                CString t;
                t.Format("%s較差 = %s", labels[k], (const char*)values[k]);
                diff.push_back(t);
            }
            ShowResult("較差", diff, " 閉じる ");
        } else {
            char h[64], z[64], s[64];
            // The horizontal distance has no sign, while the height difference is second minus
            // first. From (2, 10) to (5, 6) the rows give 3.000, -4.000 and a slope distance of
            // 5.000.
            const double dh = fabs(picked[1].L - picked[0].L), dz = picked[1].Z - picked[0].Z;
            Distance3(dh, h, sizeof h);
            Distance3(dz, z, sizeof z);
            Distance3(sqrt(dh * dh + dz * dz), s, sizeof s);
            CString t;
            t.Format("水平距離: %s m", h);
            rows.push_back(t);
            t.Format(" 標高差 : %s m", z);
            rows.push_back(t);
            t.Format(" 斜距離 : %s m", s);
            rows.push_back(t);
            ShowResult("計測結果", rows, " 閉じる ");
        }
        // The marks and the coordinate window stay up while the result dialog is open, then go
        // before the next measurement begins.
        MEAS_ClearPickMarks(MEAS_SEGMENT_MONITOR_MEASURE);
        CloseCoordinateWindow();
    }
    GLIB_SetLineWidth(width);
}
