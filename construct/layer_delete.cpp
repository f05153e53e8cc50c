/*
 * Lets the user pick one layer from a drop-down list, or all layers at once, and returns the
 * choice without deleting anything itself. The rows are built first, and the control ids kept
 * there let the click handler tell the buttons apart. A removal is confirmed before the dialog
 * ends with its result, which the entry function then checks against the number of names.
 */
#include "construct/layer_delete.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

namespace {

class DELETE_LAYER_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit DELETE_LAYER_DIALOG(const DLG_STRINGS& layerNames) { names.Copy(layerNames); }
    int DescribeRows() override
    {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_CONTROL_KIND combo = {DLG_TYPE_I32, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
        comboId = DLG_AddControl(row, &chosen, nullptr, combo, 180, 0, 0);
        DLG_SetControlList(row, comboId, &names);
        row = DLG_StartRow(this);
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        selectedId = DLG_AddControl(row, &dummy, "選択レイヤのみ削除", button, 70, 0, 4);
        allId = DLG_AddControl(row, &dummy, "全レイヤを削除", button, 60, 0, 4);
        stopId = DLG_AddControl(row, &dummy, " 中 止 ", button, 35, 0, 0);
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == stopId) {
            DLG_End(this, -1);
            return;
        }
        const bool all = (UINT)id == allId;
        if (!all && (UINT)id != selectedId)
            return;
        int index = -1;
        if (!all) {
            // The selection is read from the control itself, not from `chosen`. CB_GETCURSEL gives
            // -1 when nothing is selected, as with an empty list, and the click is then ignored.
            index = (int)SendMessageA(GetDlgItem(window, comboId), CB_GETCURSEL, 0, 0);
            if (index < 0)
                return;
        }
        CString text;
        text.Format("%s計画レイヤを削除します", all ? "全ての" : "選択された");
        // Any answer but Yes goes back to the open dialog, so another layer can still be chosen.
        if (MSG_Box(window, text, "確認", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return;
        DLG_End(this, all ? CONSTRUCT_DELETE_ALL : index);
    }

    DLG_STRINGS names;
    int chosen = 0;
    unsigned char dummy = 0;
    UINT comboId = 0, selectedId = 0, allId = 0, stopId = 0;
};

}  // namespace

int CONSTRUCT_ChooseLayerToDelete(const DLG_STRINGS& names)
{
    DELETE_LAYER_DIALOG* dialog = new DELETE_LAYER_DIALOG(names);
    DLG_SetLayoutDefaults(dialog);
    int result = DLG_RunLayoutInGraphicsLoop(dialog, "＜ 削除する計画Dataレイヤを選択 ＞", APP_BoxOwner(), 9);
    delete dialog;
    if (result == CONSTRUCT_DELETE_ALL || (result >= 0 && result < (int)names.GetSize()))
        return result;
    return -1;
}
