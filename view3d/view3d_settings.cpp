// The settings dialog of the 3D view (" 設定 " of its button bar): axes and data box, the
// horizontal view angle, array transfer and the four point and triangle budgets.
#include "view3d/view3d_settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_layout.h"

namespace {
// Counts in units of 10000, as the label beside each field says, with the entry for no limit at
// the end.
const char* const kBudgetEntries[] = {"1",    "5",    "10",    "25",    "50",     "100", "250", "500",
                                      "1000", "2500", "5000", "10000", "25000", "50000", "100000", "詳細"};
// Must stay identical to the last list entry, because GL3D_ReadBudget recognises the choice by
// comparing the text.
const char kNoLimit[] = "詳細";

// Edits a copy of the settings in work. The update button checks every field before it stores the
// first one, so a rejected entry leaves work as it was.
class GL3D_SETTINGS_DIALOG : public DLG_LAYOUT_CLASS {
public:
    GL3D_SETTINGS work;
    unsigned char managerBytes[2] = {0, 0};
    unsigned char axes = 0, box = 0, arrays = 0, dummy = 0;
    // The four budgets keep one order throughout: points moving, points still, triangles moving,
    // triangles still. The labels, the ids and the values read back all depend on it.
    UINT axesId = 0, boxId = 0, angleId = 0, arraysId = 0, budgetIds[4] = {0, 0, 0, 0}, okId = 0, cancelId = 0;

    int DescribeRows() override
    {
        layoutStyle = 0x90C810C0;
        marginLeft = marginRight = marginTop = marginBottom = 4;
        rowHeight = 14;
        DLG_CONTROL_KIND check = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX};
        DLG_CONTROL_KIND edit = {DLG_TYPE_TEXT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)};
        // CBS_DROPDOWN lets the user type a value that is not in the list.
        DLG_CONTROL_KIND combo = {DLG_TYPE_TEXT, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN)};
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        axesId = DLG_AddCheckBox(DLG_StartRow(this), &axes, DLG_TYPE_U8, "XYZ軸描画", -1, 0, 0);
        boxId = DLG_AddCheckBox(DLG_StartRow(this), &box, DLG_TYPE_U8, "データ範囲ボックス描画", -1, 0, 0);
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "水平視野角 : ", -1, 0, 0);
        angleId = DLG_AddControl(row, &angleText, nullptr, edit, 20, 0, 0);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, " 度", -1, 0, 0);
        arraysId = DLG_AddCheckBox(DLG_StartRow(this), &arrays, DLG_TYPE_U8, "配列転送", -1, 0, 0);
        DLG_STRINGS entries;
        // One list is built and given to all four budget fields.
        for (const char* e : kBudgetEntries)
            entries.Add(e);
        const char* labels[4] = {"移動時の表示点数 : ", "停止時の表示点数 : ", "移動時の表示TIN数 : ",
                                 "停止時の表示TIN数 : "};
        for (int i = 0; i < 4; ++i) {
            row = DLG_StartRow(this);
            DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, labels[i], 80, 0, 0);
            budgetIds[i] = DLG_AddControl(row, &budgetText[i], nullptr, combo, 45, 0, 0);
            DLG_SetControlList(row, budgetIds[i], &entries);
            DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "×10000", -1, 0, 0);
        }
        row = DLG_StartRow(this);
        okId = DLG_AddControl(row, &dummy, " 更 新 ", button, 40, 0, 4);
        cancelId = DLG_AddControl(row, &dummy, " ｷｬﾝｾﾙ ", button, 40, 0, 0);
        return 0;
    }

    int OnControlsBound(int rows) override
    {
        CheckDlgButton(window, axesId, work.drawAxes ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, boxId, work.drawBox ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, arraysId, work.arrayTransfer ? BST_CHECKED : BST_UNCHECKED);
        char t[32];
        snprintf(t, sizeof t, "%d", work.viewAngleDegrees);
        SetDlgItemTextA(window, angleId, t);
        const int* budgets[4] = {&work.pointsMoving, &work.pointsStill, &work.trianglesMoving, &work.trianglesStill};
        // Sets the text instead of selecting an entry, so budgets that are not in the list are
        // shown as well.
        for (int i = 0; i < 4; ++i)
            SetDlgItemTextA(window, budgetIds[i], GL3D_BudgetText(*budgets[i]).c_str());
        return DLG_LAYOUT_CLASS::OnControlsBound(rows);
    }

    void OnButtonClicked(int id) override
    {
        if ((UINT)id == cancelId) {
            DLG_End(this, 0);
            return;
        }
        if ((UINT)id != okId)
            return;
        char t[64] = "";
        GetDlgItemTextA(window, angleId, t, sizeof t);
        // Text that is not a number reads as 0 and is refused with the same message as an angle
        // outside 1 to 120.
        const long angle = strtol(t, nullptr, 10);
        if (angle <= 0 || angle > 120) {
            MSG_Box(APP_BoxOwner(), "水平視野角は1～120度の範囲で指定して下さい。", "警告",
                    MB_ICONEXCLAMATION | MB_TASKMODAL);
            return;
        }
        // Collected here first, since a later field can still turn out to be invalid.
        int values[4];
        for (int i = 0; i < 4; ++i) {
            GetDlgItemTextA(window, budgetIds[i], t, sizeof t);
            if (!GL3D_ReadBudget(t, &values[i]))
                return;  // stays open without a message
        }
        work.drawAxes = IsDlgButtonChecked(window, axesId) == BST_CHECKED;
        work.drawBox = IsDlgButtonChecked(window, boxId) == BST_CHECKED;
        work.arrayTransfer = IsDlgButtonChecked(window, arraysId) == BST_CHECKED;
        // The range check above guarantees that the angle fits a short.
        work.viewAngleDegrees = (short)angle;
        work.pointsMoving = values[0];
        work.pointsStill = values[1];
        work.trianglesMoving = values[2];
        work.trianglesStill = values[3];
        DLG_End(this, 1);
    }

private:
    CString angleText, budgetText[4];
};
}  // namespace

// The counterpart of GL3D_ReadBudget. The division drops the remainder: 250000 is shown as 25, and
// 15000 as 1.
std::string GL3D_BudgetText(int budget)
{
    if (budget == GL3D_NO_LIMIT)
        return kNoLimit;
    char t[32];
    snprintf(t, sizeof t, "%d", budget / 10000);
    return t;
}

// Returns 0 and leaves the budget unwritten for text that is not a number or is 0 or less. Typing
// 5000 gives 50,000,000. The limit is tested before multiplying, so the product always fits an
// int.
int GL3D_ReadBudget(const char* text, int* budget)
{
    if (!strcmp(text, kNoLimit)) {
        *budget = GL3D_NO_LIMIT;
        return 1;
    }
    // Only the leading number counts, so "25abc" reads as 25.
    const long long v = strtoll(text, nullptr, 10);
    if (v <= 0)
        return 0;
    // Beyond the largest budget a 32-bit count holds: no limit.
    *budget = v >= (long long)GL3D_NO_LIMIT / 10000 + 1 ? GL3D_NO_LIMIT : (int)(v * 10000);
    return 1;
}

int GL3D_SettingsDialog(GL_VIEW_CLASS* view)
{
    // The camera holds the angle in force, so the dialog starts from it, rounded to whole degrees:
    // 1.0472 radians become 60. This updates the stored settings even if the dialog is then
    // cancelled.
    view->settings.viewAngleDegrees = (short)std::lround(view->camera.viewAngle * 180.0 / 3.14159265358979323846);
    GL3D_SETTINGS_DIALOG* dialog = new GL3D_SETTINGS_DIALOG;
    dialog->work = view->settings;
    const int result = DLG_RunLayoutModal(dialog, "設定", view->window ? view->window : APP_BoxOwner());
    // Only the settings are stored here. The caller carries the angle over to the camera and
    // redraws when the result is 1.
    if (result == 1)
        view->settings = dialog->work;
    delete dialog;
    return result;
}
