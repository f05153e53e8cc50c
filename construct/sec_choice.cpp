// Choosing a centre line or a management section from a list: the radio-button choice dialog,
// the list of centre lines, the table of stations and the pick near a section line.
#include <float.h>
#include <math.h>
#include <cstdio>
#include <vector>
#include "survey3d/align_geometry.h"
#include "construct/cd_data.h"
#include "construct/pick_helpers.h"
#include "construct/sec_select.h"
#include "data/registered_data.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_layout.h"

namespace {

// A modal list of radio buttons, one per text. The position in ids equals the position in texts,
// so the value passed to DLG_End is the index of the chosen text, or -1 when cancelled. The texts
// are not copied and must outlive the dialog.
class CHOICE_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit CHOICE_DIALOG(const CStringArray* t) : texts(t) {}
    int DescribeRows() override
    {
        ids.assign((size_t)texts->GetSize(), (UINT)-1);
        DLG_CONTROL_KIND radio = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON | BS_NOTIFY)};
        for (INT_PTR i = 0; i < texts->GetSize(); ++i) {
            int widest = 0, height = 0;
            DLG_MeasureText(this, (*texts)[i], &widest, &height);
            DLG_CONTROL_ROW* row = DLG_StartRow(this);
            // All controls are bound to the same dummy byte, because the selection is kept in
            // chosen and not read from control data.
            ids[(size_t)i] = DLG_AddControl(row, &dummy, (*texts)[i], radio, widest + 11, 0, 0);
        }
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        runId = DLG_AddControl(row, &dummy, " 実 行 ", button, 30, 0, 4);
        stopId = DLG_AddControl(row, &dummy, " 中 止 ", button, 30, 0, 0);
        return 0;
    }
    int IndexOf(int id) const
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == (UINT)id)
                return (int)i;
        return -1;
    }
    void OnButtonClicked(int id) override
    {
        const int i = IndexOf(id);
        if (i >= 0) {
            chosen = i;
            clicked = 1;
            // BS_RADIOBUTTON buttons do not change their check mark by themselves, so a click has
            // to check its own button and uncheck all the others.
            for (size_t k = 0; k < ids.size(); ++k)
                CheckDlgButton(window, ids[k], (int)k == i ? BST_CHECKED : BST_UNCHECKED);
        } else if ((UINT)id == runId) {
            // Until a radio button has been clicked, the run button does nothing and the dialog
            // stays open.
            if (clicked)
                DLG_End(this, chosen);
        } else if ((UINT)id == stopId) {
            DLG_End(this, -1);
        }
    }
    void OnButtonDoubleClicked(int id) override
    {
        const int i = IndexOf(id);
        // A double click picks the row and ends the dialog in one step, without the run button.
        if (i >= 0)
            DLG_End(this, i);
    }
    void OnCancel() override { DLG_End(this, -1); }

    const CStringArray* texts;
    std::vector<UINT> ids;
    int chosen = -1, clicked = 0;
    unsigned char dummy = 0;
    UINT runId = 0, stopId = 0;
};

HWND ViewWindow()
{
    const int slot = GLIB_GetViewWindowNo(GLIB_State.currentView);
    // Window values 0 and 1 are not taken as real handles; the dialog then gets the general box
    // owner as its parent.
    if (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && (UINT_PTR)APP_DeviceSlot[slot].window > 1)
        return APP_DeviceSlot[slot].window;
    return APP_BoxOwner();
}

// A centre line of the list.
struct LINE_ENTRY {
    // These are the three indexes CD_FindSet takes; set becomes centreLine in a SECTION_SELECTION.
    short group, route, set;
};

// Both outputs grow in step, so texts[i] describes lines[i] and a dialog result can index lines
// directly.
void ShownLines(REGISTERED_DATA_CLASS* d, std::vector<LINE_ENTRY>* lines, CStringArray* texts)
{
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i) {
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        // The CD_FindSet test has to come first: the statements below index the group, route and
        // set arrays with no check of their own.
        if (!e.shown || !CD_FindSet(d, e.group, e.alignmentSet, e.alignment))
            continue;
        CD_GROUP* g = CD_GroupOf(d->sectionGroups[e.group]);
        CD_ROUTE* r = g->routes[e.alignmentSet];
        CString text;
        text.Format("%s %s %s", (const char*)g->dataName, (const char*)r->name,
                    (const char*)r->sets[e.alignment]->name);
        texts->Add(text);
        lines->push_back(LINE_ENTRY{e.group, e.alignmentSet, e.alignment});
    }
}

// Distance from a point to a segment, not to its endless extension. For the segment (0, 0)-(10, 0)
// and the point (13, 4), t is 1.3, is cut to 1, and the result is hypot(3, 4) = 5, where the
// extended line would give 4. The two ends must differ, as l2 is the divisor.
double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
    double t = ((px - x1) * dx + (py - y1) * dy) / l2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

}  // namespace

// Gives the index of the chosen text or -1. An empty list returns -1 without opening a dialog, and
// any result outside the list is also turned into -1, so callers may index with every non-negative
// result.
int SEC_RunChoiceDialog(const char* title, const CStringArray* texts)
{
    if (texts->GetSize() == 0)
        return -1;
    CHOICE_DIALOG* d = new CHOICE_DIALOG(texts);
    DLG_SetLayoutDefaults(d);
    d->layoutStyle = 0x90c008c0;
    d->rowHeight = 10;
    int r = DLG_RunLayoutInGraphicsLoop(d, title, ViewWindow(), 9);
    delete d;
    return r >= 0 && r < texts->GetSize() ? r : -1;
}

// The selection is written only after a choice; on -1 it is left as it was.
int SEC_ChooseCentreLineFromList(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s)
{
    std::vector<LINE_ENTRY> lines;
    CStringArray texts;
    ShownLines(data, &lines, &texts);
    const int r = SEC_RunChoiceDialog("中心線を選択して下さい", &texts);
    if (r < 0)
        return -1;
    s->group = lines[(size_t)r].group;
    s->route = lines[(size_t)r].route;
    s->centreLine = lines[(size_t)r].set;
    s->sectionList = 0;
    return r;
}

int SEC_ChooseSectionFromTable(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, CString* name)
{
    if (!data || !data->sectionDisplay.shown)
        return -1;
    int chosen;
    if (data->sectionGroups.GetSize() > 0) {
        const int answer = MSG_Box(APP_BoxOwner(), "ピックにより中心線を選択しますか？\n[No]:一覧表から選択", "選択法",
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
        // The pick reports success as 0 while the list returns an index, so only the sign of
        // chosen has a meaning from here on.
        if (answer == IDYES)
            chosen = SEC_PickCentreLine(data, "選択する中心線付近", s) == 0 ? 0 : -1;
        else if (answer == IDNO)
            chosen = SEC_ChooseCentreLineFromList(data, s);
        else
            return -1;
    } else {
        chosen = SEC_ChooseCentreLineFromList(data, s);
    }
    if (chosen < 0)
        return -1;
    CD_SET* set = CD_FindSet(data, s->group, s->route, s->centreLine);
    if (!set || set->align.sectionLists.GetSize() == 0)
        return -1;
    // The sections that were placed on the line: their index is that of the section lines.
    const SECTION_LIST& list = set->align.sectionLists[0];
    // The array gets its full size before the parallel loop, so each iteration writes just its own
    // element and the rows keep the order of the sections whichever thread finishes first.
    CStringArray texts;
    texts.SetSize(list.GetSize());
#pragma omp parallel for
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        char text[SEC_NAME_SIZE + 64];
        // Text longer than the buffer is cut by snprintf rather than written past its end.
        snprintf(text, sizeof text, "%.4f  %s", list[i].station, list[i].name);
        texts[i] = text;
    }
    const int r = SEC_RunChoiceDialog("断面を選択して下さい", &texts);
    s->sectionList = 0;
    // On cancel this stores -1, while the centre line chosen earlier remains in the selection.
    // Callers should go by the return value.
    s->section = (short)r;
    s->sectionCount = (short)list.GetSize();
    if (r >= 0 && name)
        *name = list[r].name;
    return r;
}

// Searches the section lines of all shown centre lines for the one nearest to a pick. The result
// is the index inside its own list, so it identifies a section only together with the group,
// route, centre line and list number stored in the selection.
int SEC_PickSectionLine(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, CString* name)
{
    if (!data || data->sectionGroups.GetSize() == 0)
        return -1;
    double px, py;
    if (MEAS_PickPoint(&px, &py, "断面線付近を") != 0)
        return -1;
    // The pick position is stored even when no section line is found afterwards.
    s->pickX = px;
    s->pickY = py;
    double best = DBL_MAX;
    const SECTION_RECORD* found = nullptr;
    for (INT_PTR i = 0; i < data->sectionEntries.GetSize(); ++i) {
        const SECTION_LAYER_ENTRY& e = data->sectionEntries[i];
        CD_SET* set = e.shown ? CD_FindSet(data, e.group, e.alignmentSet, e.alignment) : nullptr;
        if (!set)
            continue;
        for (INT_PTR l = 0; l < set->align.sectionLists.GetSize(); ++l) {
            const SECTION_LIST& list = set->align.sectionLists[l];
            for (INT_PTR k = 0; k < list.GetSize(); ++k) {
                const SECTION_RECORD& r = list[k];
                // A line whose ends coincide has no direction and would make SegmentDistance
                // divide by zero.
                if (fabs(r.leftX - r.rightX) < GEO_TOLERANCE && fabs(r.leftY - r.rightY) < GEO_TOLERANCE)
                    continue;
                // Section lines converge on curves: the distance is to the drawn line itself,
                // so that a far line whose extension passes the point does not win. Records
                // hold X (north) before Y (east).
                const double d = SegmentDistance(px, py, r.leftY, r.leftX, r.rightY, r.rightX);
                // The strict comparison keeps the first of several equally distant lines, in the
                // order of entries, lists and sections.
                if (d < best) {
                    best = d;
                    found = &r;
                    s->group = e.group;
                    s->route = e.alignmentSet;
                    s->centreLine = e.alignment;
                    s->sectionList = (short)l;
                    s->section = (short)k;
                    s->sectionCount = (short)list.GetSize();
                }
            }
        }
    }
    if (!found)
        return -1;
    if (name)
        *name = found->name;
    return s->section;
}
