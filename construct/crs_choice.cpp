// Datum and zone choice.
#include "construct/crs_choice.h"

#include <stdio.h>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "survey3d/crs.h"
#include "data/crs_file.h"
#include "ui/dlg_layout.h"

// Lets the user pick a geodetic datum and a zone, and applies the pair. The command seeds a dialog
// from CRS_Current, takes back the list positions and stores a valid pair in CRS_Current before it
// calls CRS_ApplyDatumZone, which has no arguments and works on that shared state. The position in
// this list is the datum number, 0 to 3, so its order must stay.
const char* const CRS_DatumTexts[4] = {"日本測地系　TKY", "世界測地系　JGD2000", "世界測地系　JGD2011", "世界測地系　WGS84"};

int CRS_ApplyDatumZone()
{
    std::string path = CRS_GetParameterFilePath();
    int failed = 0;
    if (CRS_WriteParameterFile(path.c_str()) != 0) {
        char text[600];
        snprintf(text, sizeof text, "座標系パラメータファイル [ %s ] を書き込めません", path.c_str());
        MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        failed = 1;
    }
    // A file that could not be written does not end the work: the label and the coordinate system
    // still follow the new pair, and either failure gives 1.
    CRS_FormatDatumLabel();
    if (CRS_SetCoordinateSystem() != 0)
        failed = 1;
    return failed;
}

namespace {

class DATUM_DIALOG : public DLG_LAYOUT_CLASS {
public:
    int DescribeRows() override
    {
        DLG_STRINGS datums, zones;
        for (const char* t : CRS_DatumTexts)
            datums.Add(t);
        // Position 0 holds zone 1, so list position and zone number differ by one.
        for (int z = 1; z <= 19; ++z) {
            char t[16];
            snprintf(t, sizeof t, "%d(X,Y)", z);
            zones.Add(t);
        }
        DLG_CONTROL_KIND combo = {DLG_TYPE_I32, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        datumId = DLG_AddControl(row, &datum, nullptr, combo, 80, 0, 4);
        DLG_SetControlList(row, datumId, &datums);
        zoneId = DLG_AddControl(row, &zoneIndex, nullptr, combo, 50, 0, 0);
        DLG_SetControlList(row, zoneId, &zones);
        row = DLG_StartRow(this);
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        runId = DLG_AddControl(row, &dummy, " 実 行 ", button, 35, 0, 4);
        stopId = DLG_AddControl(row, &dummy, " 中 止 ", button, 35, 0, 0);
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == runId) {
            // CB_GETCURSEL gives -1 when nothing is selected. The command then sees datum -1 or
            // zone 0 and leaves CRS_Current alone.
            datum = (int)SendMessageA(GetDlgItem(window, datumId), CB_GETCURSEL, 0, 0);
            zoneIndex = (int)SendMessageA(GetDlgItem(window, zoneId), CB_GETCURSEL, 0, 0);
            DLG_End(this, 1);
        } else if ((UINT)id == stopId) {
            DLG_End(this, 0);
        }
    }

    int datum = 0, zoneIndex = 0;
    unsigned char dummy = 0;
    UINT datumId = 0, zoneId = 0, runId = 0, stopId = 0;
};

}  // namespace

void CRS_ChangeDatumCommand()
{
    DATUM_DIALOG* dialog = new DATUM_DIALOG;
    // Values outside the lists start at the first entry: zone 9 gives position 8, zone 0 or 20
    // gives position 0.
    dialog->datum = CRS_Current.datum <= 3 ? CRS_Current.datum : 0;
    dialog->zoneIndex = CRS_Current.zone >= 1 && CRS_Current.zone <= 19 ? CRS_Current.zone - 1 : 0;
    DLG_SetLayoutDefaults(dialog);
    int result = DLG_RunLayoutInGraphicsLoop(dialog, "＜\t測地系と座標系を選択し、変更 ＞", APP_BoxOwner(), 9);
    int datum = dialog->datum, zone = dialog->zoneIndex + 1;
    delete dialog;
    if (result != 1 || datum < 0 || datum > 3 || zone < 1 || zone > 19)
        return;
    CRS_Current.datum = (uint8_t)datum;
    CRS_Current.zone = (uint8_t)zone;
    CRS_ApplyDatumZone();
}
