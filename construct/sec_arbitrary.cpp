// Sections besides the registered management sections: at the station of a picked point or at
// a typed station of a centre line, and along a line between two picked points; each is shown
// in the section monitor.
#include <float.h>
#include <math.h>
#include <cstdio>

#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "construct/sec_data.h"
#include "construct/sec_monitor.h"
#include "construct/sec_select.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_input.h"
#include "glib/glib_input_fields.h"
#include "glib/glib_msgline.h"
#include "glib/glib_panes.h"
#include "glib/glib_textinput.h"
#include <cstring>
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

namespace {

const UINT kBoxType = MB_ICONEXCLAMATION | MB_TASKMODAL;

const SECTION_LAYER_ENTRY* EntryOf(REGISTERED_DATA_CLASS* d, const SECTION_SELECTION& s)
{
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        if (e.group == s.group && e.alignmentSet == s.route && e.alignment == s.centreLine)
            return &e;
    }
    return nullptr;
}

// Marker positions are measured on the line as picked; the monitor shows a reversed line from
// its other end.
void MirrorMarksWhenReversed(REGISTERED_DATA_CLASS* d, double length)
{
    if (!d->sectionView.direction)
        return;
    for (double& m : SEC_Monitor.marks)
        m = length - m;
}

// A station typed on the message line: 0 with the value, 1 cancelled (Esc, a pick, the right
// button) or not a number (after the message). Through the message line's prompt when the
// list-window layer provides it, else through the typed-input line after the prompt text.
int PromptStation(double* value)
{
    const char* text = "断面の累加距離を入力して下さい";
    if (GLIB_PromptHook || !GLIB_Views[3].active)
        return SEC_PromptNumber("", text, value) == 0 ? 0 : 1;
    if (!GLIB_IsEscRegistered())
        GLIB_RegisterKey(27);
    char prompt[128];
    snprintf(prompt, sizeof prompt, "%s（[ESC]:中止）", text);
    GLIB_ShowMessage("%s", prompt);
    short previous = GLIB_SelectView(3);
    RECT rc = {};
    if (GLIB_BottomPane)
        GetClientRect(GLIB_BottomPane, &rc);
    // On the message line right behind the prompt (rows counted from the pane's bottom; the line's
    // top lies 2 pixels below the pane's top), where clearing the line erases it again.
    int x = (int)(strlen(prompt) + 1) * GLIB_CharWidth;
    int y = rc.bottom - 3 - GLIB_CharHeight;
    GLIB_BeginTextInput(0, 0, x, y < 2 ? 2 : y, 30, 20);
    GLIB_StartTextInput();
    if (previous >= 0)
        GLIB_SelectView(previous);
    const short code = GLIB_WaitInput();
    int result = 1;
    if (code == GLIB_INPUT_ENTER) {
        GLIB_SetTypedText(GLIB_GetInputText());
        double v = 0;
        if (GLIB_GetTypedNumber(1, &v)) {
            *value = v;
            result = 0;
        } else {
            GLIB_ShowMessageBeep(1, "数値入力に誤りがあります。");
        }
    }
    GLIB_EndTextInput();
    // The question is over: the field and the prompt go, an error stays on the kind line.
    previous = GLIB_SelectView(3);
    GLIB_DrawRectanglePixels(x, y < 2 ? 2 : y, x + 32 * GLIB_CharWidth, (y < 2 ? 2 : y) + GLIB_CharHeight, 0, 15, 15);
    if (previous >= 0)
        GLIB_SelectView(previous);
    GLIB_ShowMessage("");
    return result;
}

}  // namespace

int SEC_ArbitraryStationSection(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, CString* name, int mode)
{
    SECTION_SELECTION s;
    SEC_InitSelection(&s);
    const int picked = SEC_PickCentreLine(data, mode == 0 ? "表示する断面上と思われる任意" : "距離指定する中心線付近", &s);
    if (picked == 1)
        return 1;  // cancelled: no message
    if (picked != 0) {
        MSG_Box(APP_BoxOwner(), "中心線が特定できません", "処理不能", kBoxType);
        return 1;
    }
    double left = 50.0, right = 50.0;
    SEC_MaxSectionWidths(data, EntryOf(data, s), &left, &right);
    data->sectionView.length1 = left;
    data->sectionView.length2 = right;

    double station = s.station;
    if (mode == 1) {
        double typed = 0.0;
        if (PromptStation(&typed) != 0)
            return 1;
        station = typed;
    }
    CD_SET* set = CD_FindSet(data, s.group, s.route, s.centreLine);
    SECTION_RECORD r;
    if (!set || set->align.alignments.GetSize() == 0 ||
        SEC_SectionAtTypedStation(&set->align, 0, left, right, &station, &r) != 0) {
        MSG_Box(APP_BoxOwner(), "断面を特定できませんでした\n累加距離を確認してください", "処理不能", kBoxType);
        data->sectionView.length1 = data->sectionView.length2 = 100.0;
        return 1;
    }
    // Records hold survey X (north) before Y (east).
    SEC_SetSectionLine(view, r.leftY, r.leftX, r.rightY, r.rightX);
    if (mode == 0) {
        double along = 0;
        GEO_PointLineOffset(view->startX, view->startY, view->endX, view->endY, s.pickX, s.pickY, nullptr, nullptr,
                            nullptr, &along, nullptr);
        SEC_Monitor.marks[0] = along;
        MirrorMarksWhenReversed(data, view->length);
    }
    if (name)
        name->Format("SP %.3f", station);
    return 0;
}

void SEC_ShowArbitrarySection(int mode)
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    SEC_Monitor.markState = (short)(mode == 0 ? 1 : 0);
    if (MEAS_CheckPointsRegistered(d, 0))
        return;
    if ((mode == 0 || mode == 1) && !SEC_CheckSectionsShown(d))
        return;
    SECTION_VIEW* view = SEC_CreateSectionView(d);
    CString name;
    if (mode == 0 || mode == 1) {
        if (SEC_ArbitraryStationSection(d, view, &name, mode) != 0)
            return;
    } else if (mode == 2) {
        double X[2], Y[2];
        if (MEAS_PickTwoPoints(X, Y) != 0)
            return;
        const double L = hypot(X[1] - X[0], Y[1] - Y[0]);
        if (!(L > GEO_TOLERANCE))
            return;  // one point twice gives no line
        const double hx = (X[1] - X[0]) / L, hy = (Y[1] - Y[0]) / L;
        const double sx = X[0] - 0.1 * L * hx, sy = Y[0] - 0.1 * L * hy;
        SEC_SetSectionLine(view, sx, sy, sx + 1.2 * L * hx, sy + 1.2 * L * hy);
        SEC_Monitor.marks[0] = 0.1 * L;
        SEC_Monitor.marks[1] = 1.1 * L;
        SEC_Monitor.markState = 2;
        MirrorMarksWhenReversed(d, view->length);
    } else {
        return;
    }
    SEC_RunArbitrarySectionMonitor(d, view, name, 1);
}
