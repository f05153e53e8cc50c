#include "construct/sec_select.h"
#include <float.h>
#include <math.h>
#include <cstdio>
#include "survey3d/align_geometry.h"
#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_segment.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "ui/row_edit.h"

namespace {

const UINT kBoxType = MB_ICONEXCLAMATION | MB_TASKMODAL;

// Calls f(entry, set) for every control-data set that a shown layer entry names, in the order
// of the entries (group, route, set).
template <class F>
void ForShownSets(REGISTERED_DATA_CLASS* d, F f)
{
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        if (!e.shown)
            continue;
        if (CD_SET* set = CD_FindSet(d, e.group, e.alignmentSet, e.alignment))
            f(e, set);
    }
}

}  // namespace

void SEC_InitSelection(SECTION_SELECTION* s)
{
    s->group = s->route = s->centreLine = s->sectionList = s->section = -1;
    s->sectionCount = 0;
    s->pickX = s->pickY = s->footX = s->footY = 0;
    s->distance = DBL_MAX;
    s->station = 0;
}

int SEC_CheckSectionsShown(REGISTERED_DATA_CLASS* data)
{
    const INT_PTR groups = data ? data->sectionGroups.GetSize() : 0;
    // One message is enough: without any group the hidden display is not mentioned as well.
    if (groups == 0) {
        MSG_Box(APP_BoxOwner(), "中心線が登録されていません\n先に登録して下さい", "ｴﾗｰ", kBoxType);
        return 0;
    }
    if (!data->sectionDisplay.shown) {
        MSG_Box(APP_BoxOwner(), "管理情報が非表示になっています\n表示して下さい", "ｴﾗｰ", kBoxType);
        return 0;
    }
    return groups > 0x7fff ? 0x7fff : (int)groups;
}

int SEC_FindNearestCentreLine(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s)
{
    s->section = -1;
    s->sectionCount = 0;
    s->distance = DBL_MAX;
    bool failed = false;
    ForShownSets(data, [&](const SECTION_LAYER_ENTRY& e, CD_SET* set) {
        if (set->align.alignments.GetSize() == 0)
            return;
        double offset, fx, fy, station;
        // Alignment records hold survey X (north) before Y (east).
        if (ALIGN_FindStationOffset(s->pickY, s->pickX, &set->align.alignments[0], &offset, &fx, &fy, &station) ==
            ALIGN_NO_FOOT) {
            failed = true;
            return;
        }
        const double d = hypot(s->pickX - fy, s->pickY - fx);
        if (d < s->distance) {
            s->group = e.group;
            s->route = e.alignmentSet;
            s->centreLine = e.alignment;
            s->sectionList = 0;
            s->footX = fy;
            s->footY = fx;
            s->distance = d;
            s->station = station;
        }
    });
    // One message for the whole search rather than one per centre line.
    if (failed)
        GLIB_ShowMessageBeep(1, "指定点から路線に垂線を下すことができません。");
    return s->distance != DBL_MAX ? 0 : 1;
}

int SEC_PickCentreLine(REGISTERED_DATA_CLASS* data, const char* word, SECTION_SELECTION* s)
{
    // The plan views take both buttons for the pick; Esc cancels.
    short previousLeft = GLIB_SetViewGroupFlag(1, MEAS_PLAN_GROUP);
    short previous = GLIB_SetViewGroupFlag(2, MEAS_PLAN_GROUP);
    GLIB_RegisterKey(27);
    GLIB_ShowMessage("%sの点をﾋﾟｯｸして下さい。[右]:終了 [ESC]:中止 ", word ? word : "");
    short code = GLIB_WaitInput();
    GLIB_ShowMessage("");
    if (!previous)
        GLIB_ClearViewGroupFlag(2, MEAS_PLAN_GROUP);
    if (!previousLeft)
        GLIB_ClearViewGroupFlag(1, MEAS_PLAN_GROUP);
    if (code != GLIB_INPUT_MOUSE || GLIB_Input.endKind == 2 || GLIB_Input.endKind == 0)
        return 1;
    s->pickX = GLIB_Input.endX;
    s->pickY = GLIB_Input.endY;
    return SEC_FindNearestCentreLine(data, s) == 0 ? 0 : 2;
}

void SEC_StationOffsetLabel(const SECTION_SELECTION* s, char* out, size_t size)
{
    char w[64];
    double h, width, bearing;
    int alignment;
    GRID_FormatDistanceAndBearing(w, sizeof w, s->pickX, s->pickY, s->footX, s->footY, &h, &width, &bearing,
                                  &alignment);
    snprintf(out, size, "SP=%.3f, W=%s", s->station, w);
}

void SEC_ComputeStationOffset()
{
    REGISTERED_DATA_CLASS* data = DATA_Registered;
    if (!SEC_CheckSectionsShown(data))
        return;
    MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
    bool marked = false;
    for (;;) {
        SECTION_SELECTION s;
        SEC_InitSelection(&s);
        const int r = SEC_PickCentreLine(data, "SP・W計算する点", &s);
        if (marked) {
            // The marks of the previous point stay on the plan until the next pick is answered,
            // so that they can be read (and the view zoomed or moved) meanwhile.
            MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
            MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
            marked = false;
        }
        if (r == 1)
            break;
        if (r != 0) {
            // No foot on any centre line: said as the station and offset query says it; the
            // user picks again.
            MSG_Box(APP_BoxOwner(), "中心線への垂線計算失敗\n", "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
            continue;
        }
        GLIB_ATTR saved;
        GLIB_SaveAttributes(&saved);
        // Drawn exclusive-or over the plan, the background colour with its red byte inverted
        // shows red on any background (the attribute itself may still hold a palette index).
        const int background = data->displayDefaults.darkBackground ? 0x000000 : 0xffffff;
        const int colour = 0x40000000 | (background ^ 0x0000ff);
        GLIB_DrawMark(s.pickX, s.pickY, 1, colour, -1, 1.0, -1.0);
        GLIB_DrawMark(s.footX, s.footY, 1, colour, -1, 1.0, -1.0);
        GLIB_SetLineWidthMm(0.05);
        GLIB_DrawLine(s.pickX, s.pickY, s.footX, s.footY, 0, colour);
        GLIB_SetLineWidth(0);

        char w[64], label[160];
        double h, width, bearing;
        int alignment;
        GRID_FormatDistanceAndBearing(w, sizeof w, s.pickX, s.pickY, s.footX, s.footY, &h, &width, &bearing,
                                      &alignment);
        snprintf(label, sizeof label, "SP=%.3f, W=%s", s.station, w);
        DIAG_Trace("StationOffset %.6f %.6f %s\n", s.pickX, s.pickY, label);
        GLIB_SetTextHeight(h);
        while (GLIB_GetTextWidth(label) >= s.distance && h * 0.9 >= 1e-5) {
            h *= 0.9;
            GLIB_SetTextHeight(h);
        }
        GLIB_Attr.colour = colour;
        GLIB_Attr.text.alignment = (BYTE)alignment;
        GLIB_SetTextAngle(bearing);
        GLIB_DrawText((s.pickX + s.footX) / 2, (s.pickY + s.footY) / 2, label);
        GLIB_RestoreAttributes(&saved);
        GLIB_FlushDrawing();
        marked = true;
        GLIB_ShowMessage("マウス左右いずれかのボタンを押下するまで拡大・縮小・移動可能です");
    }
    MEAS_ClearPickMarks(MEAS_SEGMENT_PLAN);
    GLIB_ShowMessage("");
}
