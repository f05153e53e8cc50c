// The information of a witness point: the nearest shown point to a pick on the plan view, its
// name and coordinates in a small dialog in the view's corner, and the documents of its group.
#include "construct/sec_witness_info.h"

#include <float.h>

#include "construct/pick_helpers.h"
#include "construct/witness.h"
#include "data/registered_data.h"
#include "data/save_file.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_group.h"
#include "map2d/map_view.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

namespace {

const char kPickWord[] = "資料を確認したい立会点付近を";

// The window that view n lies on; the main window's box owner when it has none.
HWND ViewWindow(short n)
{
    int slot = GLIB_GetViewWindowNo(n);
    if (slot >= 0)
        return APP_DeviceSlot[slot].window;
    return APP_BoxOwner();
}

}  // namespace

// ---- the nearest point ------------------------------------------------------------------------

int SEC_FindNearestWitnessPoint(REGISTERED_DATA_CLASS* data, int* group, int* point)
{
    *group = -1;
    *point = -1;
    if (!data || data->witnessGroups.GetSize() == 0) {
        MSG_Box(APP_BoxOwner(), "立会点データは登録されていません", "処理不能",
                MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 1;
    }
    double px = 0, py = 0;  // plan position: x = survey Y, y = survey X
    if (MEAS_PickPoint(&px, &py, kPickWord) != 0)
        return 1;
    double best = DBL_MAX;
    for (INT_PTR g = 0; g < data->witnessGroups.GetSize(); ++g) {
        if (g >= data->witnessEntries.GetSize() || !data->witnessEntries[g].shown)
            continue;
        const WITNESS_GROUP_RECORD& record = data->witnessGroups[g];
        for (INT_PTR i = 0; i < record.points.GetSize(); ++i) {
            const WITNESS_POINT& p = record.points[i];
            double dx = p.y - px, dy = p.x - py;
            double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                *group = (int)g;
                *point = (int)i;
            }
        }
    }
    return 0;
}

// ---- the dialog ---------------------------------------------------------------------------------

void SEC_FormatWitnessInfo(const WITNESS_POINT* point, CString lines[4])
{
    lines[0].Format("点　名： %s", (const char*)point->name);
    lines[1].Format("　X = %.3f", point->x);
    lines[2].Format("　Y = %.3f", point->y);
    lines[3].Format("　Z = %.3f", point->z);
}

SEC_WITNESS_INFO_DIALOG_CLASS::SEC_WITNESS_INFO_DIALOG_CLASS(const WITNESS_POINT* point)
{
    SEC_FormatWitnessInfo(point, lines);
}

SEC_WITNESS_INFO_DIALOG_CLASS::~SEC_WITNESS_INFO_DIALOG_CLASS() {}

int SEC_WITNESS_INFO_DIALOG_CLASS::DescribeRows()
{
    for (const CString& line : lines) {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, line, -1, 0, 0);
    }
    return 0;
}

int SEC_WITNESS_INFO_DIALOG_CLASS::OnControlsBound(int)
{
    // Into the upper right corner of the owner's client area, 2 pixels from its edges.
    if (window && owner) {
        RECT client, r;
        GetClientRect(owner, &client);
        POINT corner = {client.right, client.top};
        ClientToScreen(owner, &corner);
        GetWindowRect(window, &r);
        SetWindowPos(window, NULL, corner.x - 2 - (r.right - r.left), corner.y + 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// ---- the command --------------------------------------------------------------------------------

void SEC_ShowWitnessPointInfo(REGISTERED_DATA_CLASS* data, int group, const WITNESS_POINT* point)
{
    if (!data || !point || group < 0 || group >= data->witnessGroups.GetSize())
        return;
    // The plan view around the point: x is survey Y, y survey X.
    GLIB_CurrentWindow = MEAS_PLAN_VIEW;
    GLIB_SelectView(MEAS_PLAN_VIEW);
    GLIB_ZoomCurrentToRect(point->y - 10, point->x - 10, point->y + 10, point->x + 10);
    MAP_TraceViewWindow(MEAS_PLAN_VIEW);

    HWND owner = ViewWindow(MEAS_PLAN_VIEW);
    SEC_WITNESS_INFO_DIALOG_CLASS* dialog = new SEC_WITNESS_INFO_DIALOG_CLASS(point);
    DLG_SetLayoutDefaults(dialog);
    dialog->layoutStyle = 0x90c808c0;
    dialog->marginLeft = dialog->marginRight = dialog->marginTop = dialog->marginBottom = 2;
    dialog->spacing = 2;
    dialog->rowHeight = 12;
    DLG_CreateLayoutModeless(dialog, "立会点情報", owner, 10);

    const WITNESS_GROUP_RECORD& g = data->witnessGroups[group];
    CString documents;
    documents.Format("%s\\%s", (const char*)g.folder, (const char*)g.documentFolder);
    // A folder kept relative to the root folder (as the save file stores it) is joined to it.
    documents = SAVE_JoinRoot(data, documents);
    DOC_ShowDocuments(documents, owner, "立会点資料");

    if (dialog->window && IsWindow(dialog->window))
        DLG_End(dialog, 0);
    delete dialog;
}

void SEC_WitnessPointInfo()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    int group = -1, point = -1;
    if (SEC_FindNearestWitnessPoint(d, &group, &point) || group < 0 || point < 0)
        return;
    WITNESS_POINT p = d->witnessGroups[group].points[point];
    SEC_ShowWitnessPointInfo(d, group, &p);
}
