// The table of point-cloud layers: name, point count, and whether each layer carries RGB colours
// and reflection intensities, with the number of layers and the total of points above it.
#include "construct/construct_services.h"
#include "construct/disp_conditions.h"
#include "data/data_view3d.h"
#include "data/registered_data.h"
#include "glib/glib_group.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_items.h"
#include "sys/sys_text.h"
#include <cstdio>

namespace {

// Index 0 reads as present and index 1 as absent, the reverse of a usual flag, so the rows store
// indices into this table and not booleans.
const char* const kHave[2] = {"付き", "無し"};

class LAYER_INFO_DIALOG : public DISP_LAYER_DIALOG {
public:
    // The name cells hold pointers into the dialog's own rows vector, which is why the vector is
    // moved in first and the loop runs over the member. Adding or removing rows afterwards, or
    // copying the dialog, would leave those cells pointing at the wrong strings.
    explicit LAYER_INFO_DIALOG(std::vector<POINT_LAYER_INFO_ROW> r) : rows(std::move(r))
    {
        for (POINT_LAYER_INFO_ROW& row : rows) {
            char count[32];
            snprintf(count, sizeof count, "%ld", row.count);
            table.rows.push_back({DISP_CELL{DISP_CELL::TEXT_EDIT, &row.name, 120, nullptr, "", 0},
                                  DISP_CELL{DISP_CELL::STATIC_TEXT, nullptr, 50, nullptr, count, SS_RIGHT},
                                  DISP_CELL{DISP_CELL::STATIC_TEXT, nullptr, 30, nullptr, kHave[row.rgbIndex & 1],
                                            SS_CENTER},
                                  DISP_CELL{DISP_CELL::STATIC_TEXT, nullptr, 40, nullptr,
                                            kHave[row.intensityIndex & 1], SS_CENTER}});
        }
    }
    // Calls the two describing methods itself, since it replaces the base layout to end in a
    // single 確認 button. No control gets cancelId, and OnButtonClicked looks at okId alone.
    int DescribeRows() override
    {
        DescribeTop();
        DescribeHeaders();
        DLG_AddRow(this, &table, 0, 0, -1, 8);
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        row->distribute = 1;
        const DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0,
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        okId = DLG_AddControl(row, &dummy, "確　認", button, 50, 0, 0);
        cancelId = 0;
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == okId)
            DLG_End(this, 1);
    }
    std::vector<POINT_LAYER_INFO_ROW> rows;

protected:
    void DescribeTop() override
    {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        CString layers;
        layers.Format("全レイヤ数 ： %d", (int)rows.size());
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, layers, 50, 0, 6);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, DISP_TotalPointsText(rows), 100, 0, 0);
    }
    void DescribeHeaders() override
    {
        // The widths 120, 50, 30 and 40 repeat those of the cells built in the constructor; change
        // both together or the headings drift off their columns.
        DLG_CONTROL_ROW* row = DLG_StartRow(this, -1, 8);
        const DWORD centred = WS_CHILD | WS_VISIBLE | SS_CENTER;
        DLG_AddStaticText(row, centred, "レイヤ名", 120, 0, 2);
        DLG_AddStaticText(row, centred, "点数", 50, 0, 2);
        DLG_AddStaticText(row, centred, "RGB", 30, 0, 2);
        DLG_AddStaticText(row, centred, "反射強度", 40, 0, 2);
    }
};

}  // namespace

// Layers and entries are paired by index. A layer without an entry still gets a row, with an empty
// name, so the layer count and the total cover every layer.
std::vector<POINT_LAYER_INFO_ROW> DISP_BuildLayerInfoRows(REGISTERED_DATA_CLASS* d)
{
    std::vector<POINT_LAYER_INFO_ROW> rows;
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i) {
        const POINT_LAYER_RECORD& L = d->pointLayers[i];
        POINT_LAYER_INFO_ROW r;
        r.name = i < d->pointEntries.GetSize() ? d->pointEntries[i].name : CString();
        r.count = L.Count();
        // A colourFlag of 1 gives index 0, shown as 付き; any other value gives 1, 無し.
        r.rgbIndex = L.request.colourFlag == 1 ? 0 : 1;
        r.intensityIndex = L.request.intensityKind == 1 ? 0 : 1;
        rows.push_back(r);
    }
    return rows;
}

CString DISP_TotalPointsText(const std::vector<POINT_LAYER_INFO_ROW>& rows)
{
    // The total is summed wide: layers of a few billion points together must not wrap.
    long long total = 0;
    // Two layers of 1,500,000,000 points give 3,000,000,000, above the 2,147,483,647 that a
    // Windows long holds. Each count alone still fits, so only the sum is wide.
    for (const POINT_LAYER_INFO_ROW& r : rows)
        total += r.count;
    char plain[32], grouped[48];
    snprintf(plain, sizeof plain, "%-lld", total);
    SYS_InsertThousandsSeparators(plain, grouped, sizeof grouped);
    CString text;
    text.Format("全登録点数 ： %s 点", grouped);
    return text;
}

void DISP_PointCloudLayerInfo()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    LAYER_INFO_DIALOG* dialog = new LAYER_INFO_DIALOG(DISP_BuildLayerInfoRows(d));
    int result = DLG_RunLayoutModal(dialog, DISP_LAYER_INFO_TITLE, APP_BoxOwner());
    delete dialog;
    if (result == 1) {
        GLIB_RedrawAllGroups();
        DATA_RedrawView3DIfOpen(&d->view3d);
    }
}
