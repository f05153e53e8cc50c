// The section through a witness point: the point picked on the plan, the cross section of the
// nearest centre line at the point's station with the widths of that line's sections, and the
// monitor with the witness mark and the point's information behind its button.
#include <float.h>
#include <math.h>

#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/sec_data.h"
#include "construct/sec_monitor.h"
#include "construct/sec_select.h"
#include "construct/sec_witness_info.h"
#include "data/data_services.h"
#include "data/registered_data.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

namespace {

const UINT kBoxType = MB_ICONEXCLAMATION | MB_TASKMODAL;

}  // namespace

void SEC_ShowWitnessSection()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || !SEC_CheckSectionsShown(d))
        return;
    if (!d->witnessDisplay.shown) {
        MSG_Box(APP_BoxOwner(), "立会点が非表示になっています\n表示して下さい", "ｴﾗｰ", kBoxType);
        return;
    }
    SEC_Monitor.markState = 0;
    int group = -1, point = -1;
    if (SEC_FindNearestWitnessPoint(d, &group, &point) != 0 || group < 0 || point < 0)
        return;
    if (group >= d->witnessGroups.GetSize() || point >= d->witnessGroups[group].points.GetSize())
        return;
    const WITNESS_POINT& w = d->witnessGroups[group].points[point];
    SECTION_VIEW* view = SEC_CreateSectionView(d);
    SECTION_SELECTION s;
    SEC_InitSelection(&s);
    // Witness points hold survey X (north) before Y (east).
    s.pickX = w.y;
    s.pickY = w.x;
    if (SEC_FindNearestCentreLine(d, &s) != 0) {
        MSG_Box(APP_BoxOwner(), "中心線が特定できません", "処理不能", kBoxType);
        return;
    }
    CD_SET* set = CD_FindSet(d, s.group, s.route, s.centreLine);
    const SECTION_LAYER_ENTRY* entry = nullptr;
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize() && !entry; ++i) {
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        if (e.group == s.group && e.alignmentSet == s.route && e.alignment == s.centreLine)
            entry = &e;
    }
    double left = 50.0, right = 50.0;
    SEC_MaxSectionWidths(d, entry, &left, &right);
    d->sectionView.length1 = left;
    d->sectionView.length2 = right;
    double station = s.station;
    SECTION_RECORD r;
    if (!set || set->align.alignments.GetSize() == 0 ||
        SEC_SectionAtTypedStation(&set->align, 0, left, right, &station, &r) != 0) {
        MSG_Box(APP_BoxOwner(), "断面を特定できませんでした\n累加距離を確認してください", "処理不能", kBoxType);
        d->sectionView.length1 = d->sectionView.length2 = 100.0;
        return;
    }
    SEC_SetSectionLine(view, r.leftY, r.leftX, r.rightY, r.rightX);
    WITNESS_MARK* mark = new WITNESS_MARK();
    mark->group = (short)group;
    mark->point = (short)point;
    mark->name = w.name;
    double along = 0;
    GEO_PointLineOffset(view->startX, view->startY, view->endX, view->endY, w.y, w.x, nullptr, nullptr, nullptr,
                        &along, nullptr);
    // The monitor reads a reversed line from its right end.
    if (d->sectionView.direction)
        along = view->length - along;
    mark->along = mark->along2 = along;
    mark->z = w.z;
    SEC_Monitor.witness = mark;
    SEC_RunArbitrarySectionMonitor(d, view, "", 2);
    SEC_Monitor.witness = nullptr;
    delete mark;
}
