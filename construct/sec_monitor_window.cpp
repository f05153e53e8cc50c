// The section monitor's window 11 and its menu dialog: opening and closing, the management
// section shown with its planned profile and the section line blinking on the plan, the loops
// of the management and the arbitrary monitor, the command of the management sections and the
// direction reversal.
#include <float.h>
#include <math.h>
#include <cstdio>

#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "construct/sec_monitor.h"
#include "construct/construct_hooks.h"
#include "construct/sec_select.h"
#include "construct/sec_witness_info.h"
#include "data/data_services.h"
#include "data/data_extent.h"
#include "data/registered_data.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "glib/glib_segment.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_layout.h"

namespace {

// Runs the monitor as a loop in which a modeless menu feeds input codes to GLIB_WaitInput and the
// loop acts on them until the close code arrives. SEC_ShowManagementSection selects a section and
// enters SEC_RunManagementMonitor, which can step to neighbouring sections;
// SEC_RunArbitrarySectionMonitor serves a line that its caller has already put in the view. Both
// open the pane, build and zoom the section, blink its line on the plan, and end in
// SEC_CloseMonitor. The pane and menu handles are shared by the whole file, while the section's
// data passes through SEC_Monitor.
const UINT kBoxType = MB_ICONEXCLAMATION | MB_TASKMODAL;
const DWORD kStatic = WS_CHILD | WS_VISIBLE;
const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
const DLG_CONTROL_KIND kNameEdit = {DLG_TYPE_TEXT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL};

// The monitor's pane. Its window can disappear independently of this variable, so users test it
// with IsWindow first.
HWND g_pane = NULL;

// The monitor's menu: every button pushes its input code for the monitor's loop.
class SEC_MONITOR_MENU_CLASS : public DLG_LAYOUT_CLASS {
public:
    // Mode 0 is the management monitor; other values belong to the arbitrary monitor, where 2 also
    // allows the witness point button.
    explicit SEC_MONITOR_MENU_CLASS(int mode) : mode(mode) {}
    int DescribeRows() override
    {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "断面名：", -1, 0, 2);
        nameId = DLG_AddControl(row, &name, nullptr, kNameEdit, 115, 0, 0);
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "表示する断面指定 :", -1, 0, 2);
        // The place in ids decides the input code, not the place on the dialog: ids[k] sends
        // SEC_CODE_CLOSE + k. The close button is therefore ids[0] although it stands last.
        ids[1] = DLG_AddControl(row, &dummy, "前の断面", kButton, 35, 0, 2);
        ids[2] = DLG_AddControl(row, &dummy, "次の断面", kButton, 35, 0, 0);
        row = DLG_StartRow(this);
        ids[3] = DLG_AddControl(row, &dummy, "  計  測  ", kButton, 60, 0, 2);
        ids[4] = DLG_AddControl(row, &dummy, "立会点情報を参照", kButton, 75, 0, 0);
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "点の大きさ :", -1, 0, 2);
        ids[5] = DLG_AddControl(row, &dummy, "●", kButton, 20, 0, 2);
        ids[6] = DLG_AddControl(row, &dummy, "・", kButton, 20, 0, 0);
        row = DLG_StartRow(this);
        ids[0] = DLG_AddControl(row, &dummy, "閉じる", kButton, 35, 0, 0);
        return 0;
    }
    int OnControlsBound(int rowCount) override
    {
        // Stepping to a neighbour needs a list of sections, which only mode 0 has.
        if (mode != 0) {
            EnableWindow(GetDlgItem(window, ids[1]), FALSE);
            EnableWindow(GetDlgItem(window, ids[2]), FALSE);
        }
        if (mode != 2)
            EnableWindow(GetDlgItem(window, ids[4]), FALSE);
        // Into the lower left corner of the graphics window that holds the monitor, 2 pixels
        // from its edges (below the monitor's pane, which takes the upper left part).
        HWND host = g_pane && IsWindow(g_pane) ? GetParent(g_pane) : NULL;
        // With the host's lower left corner at (100, 900) on the screen and a dialog 200 high, the
        // dialog goes to (102, 698). The zero sizes are ignored because of SWP_NOSIZE.
        if (host) {
            RECT client, r;
            GetClientRect(host, &client);
            POINT corner = {client.left, client.bottom};
            ClientToScreen(host, &corner);
            GetWindowRect(window, &r);
            SetWindowPos(window, HWND_TOP, corner.x + 2, corner.y - 2 - (r.bottom - r.top), 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return DLG_LAYOUT_CLASS::OnControlsBound(rowCount);
    }
    void OnButtonClicked(int id) override
    {
        for (int k = 0; k < 7; ++k)
            if (ids[k] && (UINT)id == ids[k]) {
                // Kept for the monitor's next wait also when the click arrives while that wait
                // begins (it throws away the input queued before it).
                GLIB_PushKeptInputCode(SEC_CODE_CLOSE + k);
                return;
            }
    }
    // The close box and Esc in the dialog close the monitor as "閉じる" does.
    void OnCancel() override { GLIB_PushKeptInputCode(SEC_CODE_CLOSE); }
    // Enter must not end the dialog, as the monitor's loop decides when it closes.
    void OnOK() override {}
    // Shows the section's name, or a dashed placeholder in a disabled field when there is none.
    // The text is stored even before the window exists.
    void ShowName(const char* text)
    {
        const bool empty = !text || !*text;
        name = empty ? "   ------------------------" : text;
        if (window) {
            SetDlgItemTextA(window, nameId, name);
            EnableWindow(GetDlgItem(window, nameId), empty ? FALSE : TRUE);
        }
    }

    int mode;
    CString name;
    // The buttons carry no value but are bound to a variable like the other controls, so they
    // share this one.
    unsigned char dummy = 0;
    UINT nameId = 0;
    UINT ids[7] = {0, 0, 0, 0, 0, 0, 0};
};

// Owned by this file: OpenMenu allocates it, CloseMenu deletes it and sets it back to null, which
// marks the menu as closed.
SEC_MONITOR_MENU_CLASS* g_menu = nullptr;

void OpenMenu(int mode)
{
    g_menu = new SEC_MONITOR_MENU_CLASS(mode);
    DLG_SetLayoutDefaults(g_menu);
    // Set after the defaults and before the window is created from the layout.
    g_menu->layoutStyle = 0x90c000c0;
    HWND owner = g_pane && IsWindow(g_pane) ? g_pane : APP_BoxOwner();
    DLG_CreateLayoutModeless(g_menu, "断面線（横断線）モニターメニュー", owner, 10);
}

// May be called without an open menu. The window is ended before the object is deleted, since its
// messages are handled by that object.
void CloseMenu()
{
    if (!g_menu)
        return;
    if (g_menu->window && IsWindow(g_menu->window))
        DLG_End(g_menu, 0);
    delete g_menu;
    g_menu = nullptr;
}

// Makes the menu's codes known as keys, so that GLIB_WaitInput can deliver them as key input. The
// codes from close to smaller must be consecutive; RemoveCodes runs over the same range.
void RegisterCodes()
{
    for (int c = SEC_CODE_CLOSE; c <= SEC_CODE_SMALLER; ++c)
        GLIB_RegisterKey(c);
}

void RemoveCodes()
{
    for (int c = SEC_CODE_CLOSE; c <= SEC_CODE_SMALLER; ++c)
        GLIB_RemoveKey(c);
}

// Ends the open display segment (its marks stay on the screen).
void EndSegment()
{
    // A negative number means that no segment is open, so it is tested before it is used as an
    // index.
    if (GLIB_State.openSegment >= 0 && GLIB_Segments[GLIB_State.openSegment].buffer)
        GLIB_RecordCommand(90, 0);
    GLIB_State.openSegment = -1;
    GLIB_SetDrawMode(0);
    GLIB_FlushDrawing();
}

// The section line drawn on the plan into segment 2, blinking.
void BlinkOnPlan(double x1, double y1, double x2, double y2)
{
    // Any earlier blinking stops before the segment is started again with the new line.
    GLIB_BlinkOff();
    GLIB_SelectView(MEAS_PLAN_VIEW);
    MEAS_StartPickMarks(MEAS_SEGMENT_PLAN);
    double width = GLIB_SetLineWidthMm(0.5);
    // The exclusive or derives a colour that stands out from either background: 0x40000000 becomes
    // 0x40ff0000 and 0x40ffffff becomes 0x4000ffff.
    GLIB_DrawLine(x1, y1, x2, y2, 0, GLIB_Attr.background ^ 0xff0000);
    GLIB_SetLineWidth(width);
    EndSegment();
    GLIB_SetBlink(MEAS_PLAN_VIEW, MEAS_SEGMENT_PLAN, 200, 200);
}

// Blinking ends and the drawing is flushed before the segment that it uses is deleted.
void StopBlink()
{
    GLIB_BlinkOff();
    GLIB_FlushDrawing();
    GLIB_DeleteSegment(MEAS_SEGMENT_PLAN);
}

// The section record, its control-data section and the set that the selection names; false
// when an index lies outside its array.
bool NamedSection(REGISTERED_DATA_CLASS* d, const SECTION_SELECTION* s, const SECTION_RECORD** record,
                  const CD_SECTION** section, INT_PTR* listSize)
{
    CD_SET* set = CD_FindSet(d, s->group, s->route, s->centreLine);
    if (!set || s->sectionList < 0 || s->sectionList >= set->align.sectionLists.GetSize())
        return false;
    const SECTION_LIST& list = set->align.sectionLists[s->sectionList];
    if (s->section < 0 || s->section >= list.GetSize())
        return false;
    *record = &list[s->section];
    *listSize = list.GetSize();
    // Only sections with a profile were placed: the k-th section line is the k-th control-data
    // section that has one.
    *section = nullptr;
    INT_PTR k = 0;
    for (INT_PTR c = 0; c < set->sections.GetSize(); ++c) {
        if (set->sections[c].profile.GetSize() == 0)
            continue;
        if (k++ == s->section) {
            *section = &set->sections[c];
            break;
        }
    }
    return true;
}

}  // namespace

// Returns the existing pane when the monitor is already open, and NULL when the shell provides
// none. The callers give up on NULL before registering codes or opening the menu.
HWND SEC_OpenMonitorWindow(REGISTERED_DATA_CLASS* data)
{
    if (SEC_Monitor.open && g_pane && IsWindow(g_pane))
        return g_pane;
    g_pane = SEC_ShellHooks.openPane(NULL, SEC_MONITOR_VIEW, "", 0);
    if (!g_pane)
        return NULL;
    SetWindowTextA(g_pane, "管理断面図表示");
    SEC_Monitor.open = 1;
    // The callbacks come before the zoom, which needs the extent that SEC_GetMonitorExtent
    // supplies.
    GLIB_SetGroupCallbacks(SEC_MONITOR_GROUP, SEC_DrawMonitor, SEC_GetMonitorExtent);
    GLIB_GROUP& g = GLIB_Groups[SEC_MONITOR_GROUP];
    // Two segments keep the section's own marks apart from the measuring marks, so that measuring
    // can be cleared without losing the planned profile.
    g.segments[0] = MEAS_SEGMENT_MONITOR;
    g.segments[1] = MEAS_SEGMENT_MONITOR_MEASURE;
    GLIB_Views[SEC_MONITOR_VIEW].group = SEC_MONITOR_VIEW;
    GLIB_ZoomGroupToExtent(SEC_MONITOR_GROUP);
    GLIB_ShowCoordLabels(SEC_MONITOR_VIEW, 0);
    GLIB_Attr.background = data && data->displayDefaults.darkBackground ? 0x40000000 : 0x40ffffff;
    GLIB_SelectView(SEC_MONITOR_VIEW);
    return g_pane;
}

// Fits the monitor to its contents. It makes the monitor the current window for the zoom and
// restores the former one, but leaves the monitor's view selected.
void SEC_ZoomMonitor()
{
    short keep = GLIB_CurrentWindow;
    GLIB_CurrentWindow = SEC_MONITOR_VIEW;
    GLIB_SelectView(SEC_MONITOR_VIEW);
    GLIB_ZoomToDataExtent();
    GLIB_CurrentWindow = keep;
    GLIB_SetLineWidth(0);
}

// Ends a pick in progress and clears its marks, if that segment holds any.
void SEC_EndMonitorMeasuring()
{
    SEC_EndMonitorPick();
    if (GLIB_Segments[MEAS_SEGMENT_MONITOR_MEASURE].buffer)
        MEAS_ClearPickMarks(MEAS_SEGMENT_MONITOR_MEASURE);
}

// Undoes what both loops set up: blinking, segments, codes, menu and pane. The view and its points
// stay in memory for the next opening.
void SEC_CloseMonitor()
{
    StopBlink();
    if (GLIB_Segments[MEAS_SEGMENT_MONITOR].buffer)
        GLIB_DeleteSegment(MEAS_SEGMENT_MONITOR);
    if (GLIB_Segments[MEAS_SEGMENT_MONITOR_MEASURE].buffer)
        GLIB_DeleteSegment(MEAS_SEGMENT_MONITOR_MEASURE);
    RemoveCodes();
    // The menu goes before the pane, because the pane is normally its owner window.
    CloseMenu();
    if (SEC_Monitor.open)
        SEC_ShellHooks.closePane();
    g_pane = NULL;
    SEC_Monitor.open = 0;
    SEC_Monitor.planned.clear();
    if (APP_MainWindow && IsWindow(APP_MainWindow)) {
        SetForegroundWindow(APP_MainWindow);
        SetFocus(APP_MainWindow);
    }
    // Lets the messages from closing the windows be handled before the plan is selected and
    // redrawn.
    APP_PumpMessages();
    GLIB_SelectView(MEAS_PLAN_VIEW);
    GLIB_SetLineWidth(0);
    GLIB_RedrawAllGroups();
}

// Replaces the displayed section by the one that s names and returns 0. If the selection does not
// lead to a section record it returns 1, with the view unchanged but the old blinking already
// stopped.
int SEC_ShowManagementSectionView(REGISTERED_DATA_CLASS* data, const SECTION_SELECTION* s, SECTION_VIEW* view,
                                  CString* name)
{
    StopBlink();
    const SECTION_RECORD* r = nullptr;
    const CD_SECTION* cs = nullptr;
    INT_PTR listSize = 0;
    if (!NamedSection(data, s, &r, &cs, &listSize))
        return 1;
    if (name)
        name->Format("%s( %.3f )", r->name, r->station);
    // Records hold survey X (north) before Y (east).
    SEC_SetSectionLine(view, r->leftY, r->leftX, r->rightY, r->rightX);
    // Follows directly on storing the line, since the build may swap the ends. The 0 leaves the
    // surface profiles out of a management section.
    SEC_BuildSectionView(data, view, 0);

    // The section point along the (possibly reversed) line, and the planned profile.
    double o = 0;
    // o is the distance of the section point from the start of the line as the view now holds it,
    // which ties the planned profile to the same axis as the points.
    GEO_PointLineOffset(view->startX, view->startY, view->endX, view->endY, r->y, r->x, nullptr, nullptr, nullptr, &o,
                        nullptr);
    // Without a height for the section point the planned profile cannot be placed, so it and the
    // vertical centre line are left out.
    const bool known = r->z != SEC_UNKNOWN_HEIGHT && isfinite(r->z);
    const bool reversed = data->sectionView.direction != 0;
    // Refilled before the zoom below, because the planned profile counts towards the extent.
    SEC_Monitor.planned.clear();
    if (known && cs)
        for (INT_PTR k = 0; k < cs->profile.GetSize(); ++k) {
            const Z_LH& p = cs->profile[k];
            // Profile values are relative to the section point. With o = 10, height 50, L = -3 and
            // H = 1.5 the point lies at 7 and 51.5, or at 13 and 51.5 when reversed.
            SEC_Monitor.planned.push_back(SEC_LZ{reversed ? o - p.L : o + p.L, r->z + p.H});
        }

    GLIB_DeleteSegment(MEAS_SEGMENT_MONITOR);
    SEC_ZoomMonitor();
    GLIB_SelectView(SEC_MONITOR_VIEW);
    MEAS_StartPickMarks(MEAS_SEGMENT_MONITOR);
    GLIB_SetLineWidth(0);
    const int colour = GLIB_Attr.background ^ 0x0000ff;
    if (known)
        GLIB_DrawLine(o, r->z + 1, o, r->z - 2, 2, colour);
    // Starts at 1 and looks back, so a profile with no point or a single one draws nothing.
    for (size_t k = 1; k < SEC_Monitor.planned.size(); ++k)
        GLIB_DrawLine(SEC_Monitor.planned[k - 1].L, SEC_Monitor.planned[k - 1].Z, SEC_Monitor.planned[k].L,
                      SEC_Monitor.planned[k].Z, 0, colour);
    EndSegment();

    BlinkOnPlan(r->leftY, r->leftX, r->rightY, r->rightX);
    if (g_menu)
        g_menu->ShowName(name ? (const char*)*name : "");
    return 0;
}

// Runs until the close code or Esc. Stepping changes the caller's selection s, which afterwards
// names the section shown last.
void SEC_RunManagementMonitor(REGISTERED_DATA_CLASS* data, SECTION_SELECTION* s, const char* /*name*/)
{
    SECTION_VIEW* view = SEC_CreateSectionView(data);
    if (!SEC_OpenMonitorWindow(data))
        return;
    SEC_Monitor.mode = 0;
    RegisterCodes();
    if (!GLIB_IsEscRegistered())
        GLIB_RegisterKey(27);
    OpenMenu(0);
    CString name;
    SEC_ShowManagementSectionView(data, s, view, &name);
    // Comes after the section was zoomed, as the unit depends on that scale.
    SEC_UpdatePointSizeUnit();
    for (;;) {
        GLIB_ShowMessage("処理メニューを選択して下さい。[ESC]：中止");
        const short code = GLIB_WaitInput();
        GLIB_ShowMessage("");
        if (code != GLIB_INPUT_KEY)
            continue;
        const int key = GLIB_Input.key;
        if (key == SEC_CODE_CLOSE || key == 27)
            break;
        if (key == SEC_CODE_PREVIOUS || key == SEC_CODE_NEXT) {
            // The measuring marks belong to the section being left, so they are removed before
            // another is looked up.
            SEC_EndMonitorMeasuring();
            const SECTION_RECORD* r = nullptr;
            const CD_SECTION* cs = nullptr;
            INT_PTR size = 0;
            const bool named = NamedSection(data, s, &r, &cs, &size);
            const int next = s->section + (key == SEC_CODE_NEXT ? 1 : -1);
            // In a list of 5 sections, going on from section 4 would give 5: the message appears
            // and the selection stays at 4.
            if (!named || next < 0 || next >= size) {
                CString text;
                text.Format("このレイヤの現在の断面より%sに管理断面は登録されていません\n\n"
                            "一度「断面編集メニュー」を閉じて,次に確認したい\n"
                            "隣接レイヤの断面を明示的にピック指定して下さい",
                            key == SEC_CODE_NEXT ? "後" : "前");
                MSG_Box(APP_BoxOwner(), text, "断面を再選択して下さい", kBoxType);
                continue;
            }
            s->section = (short)next;
            SEC_ShowManagementSectionView(data, s, view, &name);
        } else if (key == SEC_CODE_MEASURE) {
            // A management section offers its planned profile for measuring, or an empty list when
            // there is none.
            std::vector<SEC_POLYLINE> profiles;
            if (!SEC_Monitor.planned.empty())
                profiles.push_back(SEC_Monitor.planned);
            MEAS_MonitorMeasure(data, view, profiles);
        } else if (key == SEC_CODE_BIGGER || key == SEC_CODE_SMALLER) {
            SEC_ChangePointSize(key == SEC_CODE_BIGGER);
        }
    }
    SEC_CloseMonitor();
}

// Expects the line already stored in view, and the build may swap its ends there. Unlike the
// management monitor it includes the surface profiles and keeps one section throughout.
void SEC_RunArbitrarySectionMonitor(REGISTERED_DATA_CLASS* data, SECTION_VIEW* view, const char* name, int mode)
{
    if (!SEC_OpenMonitorWindow(data))
        return;
    SEC_Monitor.mode = mode;
    // Removes the planned profile of an earlier section, which would otherwise widen the extent.
    SEC_Monitor.planned.clear();
    GLIB_DeleteSegment(MEAS_SEGMENT_MONITOR);
    SEC_BuildSectionView(data, view, 1);
    SEC_ZoomMonitor();
    BlinkOnPlan(view->startX, view->startY, view->endX, view->endY);
    SEC_UpdatePointSizeUnit();
    // Gathered once before the loop, as the section does not change while the monitor is open.
    std::vector<SEC_POLYLINE> profiles = SEC_Monitor.surface0;
    for (const SEC_SURFACE_PROFILE& p : SEC_Monitor.otherSurfaces)
        profiles.insert(profiles.end(), p.lines.begin(), p.lines.end());
    RegisterCodes();
    OpenMenu(mode);
    if (g_menu)
        g_menu->ShowName(name);
    for (;;) {
        GLIB_ShowMessage("処理メニューを選択して下さい");
        const short code = GLIB_WaitInput();
        GLIB_ShowMessage("");
        if (code != GLIB_INPUT_KEY)
            continue;
        const int key = GLIB_Input.key;
        // Esc is not tested here; in the menu dialog it arrives as the close code through
        // OnCancel.
        if (key == SEC_CODE_CLOSE)
            break;
        if (key == SEC_CODE_MEASURE) {
            MEAS_MonitorMeasure(data, view, profiles);
        } else if (key == SEC_CODE_WITNESS) {
            const WITNESS_MARK* w = SEC_Monitor.witness;
            // The mark stores group and point numbers, so both are checked against the present
            // arrays before the point's address is taken.
            if (w && w->group >= 0 && w->group < data->witnessGroups.GetSize() && w->point >= 0 &&
                w->point < data->witnessGroups[w->group].points.GetSize())
                SEC_ShowWitnessPointInfo(data, w->group, &data->witnessGroups[w->group].points[w->point]);
        } else if (key == SEC_CODE_BIGGER || key == SEC_CODE_SMALLER) {
            SEC_ChangePointSize(key == SEC_CODE_BIGGER);
        }
    }
    SEC_CloseMonitor();
}

void SEC_ShowManagementSection(int mode)
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    // Marks left from an earlier section are not drawn on the new one.
    SEC_Monitor.markState = 0;
    if (!d || !SEC_CheckSectionsShown(d))
        return;
    SECTION_SELECTION s;
    SEC_InitSelection(&s);
    CString name;
    // Stays -1 for a mode other than 0 or 1, which then ends like a selection that was given up.
    int r = -1;
    if (mode == 0)
        r = SEC_PickSectionLine(d, &s, &name);
    else if (mode == 1)
        r = SEC_ChooseSectionFromTable(d, &s, &name);
    if (r < 0) {
        MSG_Box(APP_BoxOwner(), "断面が選択されませんでした", "処理中止", kBoxType);
        return;
    }
    SEC_RunManagementMonitor(d, &s, name);
}

// Changes the flag and the title only. An open section keeps its direction until
// SEC_BuildSectionView runs again.
void SEC_ReverseDirection()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    d->sectionView.direction = d->sectionView.direction ? 0 : 1;
    // The part is appended when reversal starts and the last part is removed when it ends, so
    // other title parts must be added and removed in nested order.
    if (d->sectionView.direction)
        SEC_ShellHooks.appendTitlePart(" [ --- 断面方向反転 --- ]");
    else
        SEC_ShellHooks.removeLastTitlePart();
}
