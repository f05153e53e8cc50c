// The section monitor's display parameters: the colours of the points and the section lines
// and the width of the band of points around the section line ("断面モニター表示パラメータ設定").
#include <float.h>
#include "construct/construct_services.h"
#include "construct/sec_monitor.h"
#include "data/data_services.h"
#include "data/registered_data.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"

namespace {

// The bindings and OnButtonClicked find controls by these ids, so they must stay distinct. The
// captions share 0xFFFF because nothing looks them up.
enum {
    kGroup = 1172,
    kPointKind = 1167,
    kPointColour = 1166,
    kSectionKind = 1169,
    kSectionColour = 1173,
    kWidth = 1170,
    kCancel = 1171,
    kOk = IDOK,
};

// The window of the current view, or the main window when the view has none.
HWND GraphicsWindow()
{
    const int slot = GLIB_GetViewWindowNo(GLIB_State.currentView);
    if (slot >= 0 && slot < APP_DEVICE_SLOT_COUNT && (UINT_PTR)APP_DeviceSlot[slot].window > 1)
        return APP_DeviceSlot[slot].window;
    return APP_BoxOwner();
}

// The bound controls work directly on the caller's record, so cancelling means writing back the
// copy taken at construction. The record is not owned and must outlive the dialog.
class MONITOR_PARAMS_DIALOG : public DLG_BASE_CLASS {
public:
    explicit MONITOR_PARAMS_DIALOG(SEC_MONITOR_PARAMS* p) : params(p)
    {
        DLG_STYLE_BLOCK block = {0x10c800c0 | DS_SETFONT, 0, 0, 0, 0, 157, 118};
        DLG_ConstructTemplated(this, &block, "断面モニター表示パラメータ設定", nullptr);
        // The copy is initialised as a whole, then takes the five fields edited here. A field
        // added to the dialog has to be added both here and in Restore, or cancelling would not
        // bring it back.
        SEC_InitMonitorParams(&undo);
        undo.colourKind1 = p->colourKind1;
        undo.colour1 = p->colour1;
        undo.colourKind2 = p->colourKind2;
        undo.colour2 = p->colour2;
        undo.step = p->step;
        modeless = 1;
    }
    int OnInitControls() override;
    void OnButtonClicked(int id) override;
    void OnCancel() override { Cancel(); }
    // May run twice for one dialog, from Cancel and again after the loop; the second run writes
    // the same values.
    void Restore()
    {
        params->colourKind1 = undo.colourKind1;
        params->colour1 = undo.colour1;
        params->colourKind2 = undo.colourKind2;
        params->colour2 = undo.colour2;
        params->step = undo.step;
    }
    void Cancel()
    {
        Restore();
        DLG_End(this, 0);
    }
    SEC_MONITOR_PARAMS* params;
    SEC_MONITOR_PARAMS undo;
};

// Adds the styles common to the controls. The text is optional, and a control that could not be
// created is returned as null without setting it.
HWND Make(DLG_BASE_CLASS* d, UINT id, int cls, DWORD style, int x, int y, int w, int h, const char* text = nullptr)
{
    HWND c = DLG_CreateControls(d, id, DLG_TYPE_U8, cls, 0, WS_CHILD | WS_VISIBLE | style, x, y, w, h);
    if (c && text)
        SetWindowTextA(c, text);
    return c;
}

int MONITOR_PARAMS_DIALOG::OnInitControls()
{
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, swatch = SS_SUNKEN | SS_NOTIFY;
    // Controls are created before they are bound, since binding goes by id. The order of creation
    // is also the Tab order.
    Make(this, kGroup, DLG_CLASS_BUTTON, BS_GROUPBOX, 8, 7, 139, 58, "表示色の指定");
    Make(this, 0xFFFF, DLG_CLASS_STATIC, SS_LEFT, 14, 30, 25, 8, "点  群");
    // The height of a drop-down combo box includes its opened list, so 30 is not the height of the
    // closed field.
    Make(this, kPointKind, DLG_CLASS_COMBOBOX, list, 42, 26, 68, 30);
    Make(this, 0xFFFF, DLG_CLASS_STATIC, SS_LEFT, 116, 14, 21, 8, "指定色");
    Make(this, kPointColour, DLG_CLASS_STATIC, swatch, 115, 26, 24, 12);
    Make(this, 0xFFFF, DLG_CLASS_STATIC, SS_LEFT, 14, 46, 25, 8, "断面線");
    Make(this, kSectionKind, DLG_CLASS_COMBOBOX, list, 42, 43, 68, 30);
    Make(this, kSectionColour, DLG_CLASS_STATIC, swatch, 115, 44, 24, 12);
    Make(this, 0xFFFF, DLG_CLASS_STATIC, SS_LEFT, 18, 76, 49, 8, "点群検索幅（ｍ）");
    Make(this, kWidth, DLG_CLASS_EDIT, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 73, 71, 40, 14);
    Make(this, kCancel, DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 18, 94, 42, 14, "中 止");
    Make(this, kOk, DLG_CLASS_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 103, 94, 42, 14, "登 録");

    DLG_BindComboBoxArgs(this, DLG_TYPE_U8, kPointKind, &params->colourKind1, DLG_SplitLines("点群に付帯のRGB\n指定色"));
    DLG_BindComboBoxArgs(this, DLG_TYPE_U8, kSectionKind, &params->colourKind2, DLG_SplitLines("モデル面の色\n指定色"));
    // The swatches are bound to no variable, unlike the combo boxes and the edit field;
    // OnButtonClicked reads their colours back. The mask keeps the three colour bytes.
    DLG_BindColorSwatch(this, kPointColour, nullptr, (long long)(params->colour1 & 0xFFFFFF), 1);
    DLG_BindColorSwatch(this, kSectionColour, nullptr, (long long)(params->colour2 & 0xFFFFFF), 1);
    const double lo = -DBL_MAX, hi = DBL_MAX;
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kWidth, &params->step, -1, &lo, &hi);

    // Lower-left corner of the graphics window's client area, 2 pixels in.
    HWND graphics = GraphicsWindow();
    RECT client, self;
    if (graphics && GetClientRect(graphics, &client) && GetWindowRect(window, &self)) {
        POINT corner = {client.left + 2, client.bottom - 2};
        ClientToScreen(graphics, &corner);
        // The position is that of the top edge, so the dialog's own height is subtracted to put
        // its bottom edge at the corner. With the corner at y = 800 and a height of 200 the top
        // goes to 600.
        SetWindowPos(window, NULL, corner.x, corner.y - (self.bottom - self.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

void MONITOR_PARAMS_DIALOG::OnButtonClicked(int id)
{
    if (id == kOk) {
        // A failed check leaves the dialog open and the colours in the record untouched.
        if (DLG_ValidateAndReport(this) != 0)
            return;
        // Preset with the current colour, which is what gets stored if the call below sets
        // nothing.
        COLORREF c = params->colour1 & 0xFFFFFF;
        DLG_GetItemBrushColor(this, kPointColour, &c);
        params->colour1 = c;
        c = params->colour2 & 0xFFFFFF;
        DLG_GetItemBrushColor(this, kSectionColour, &c);
        params->colour2 = c;
        // The result 1 is what makes SEC_RunMonitorParameters keep the record; any other result
        // restores it.
        DLG_End(this, 1);
    } else if (id == kCancel) {
        Cancel();
    }
}

}  // namespace

int SEC_RunMonitorParameters(SEC_MONITOR_PARAMS* params)
{
    MONITOR_PARAMS_DIALOG* d = new MONITOR_PARAMS_DIALOG(params);
    d->owner = GraphicsWindow();
    // A dialog that could not be created gives -1 and takes the same restoring path as a cancelled
    // one.
    int r = DLG_CreateModeless(d) ? DLG_RunInGraphicsLoop(d) : -1;
    // Controls that lose the focus while the window goes away commit once more: whatever did
    // not end with "登 録" leaves the record as it was.
    if (r != 1)
        d->Restore();
    // Deleted last, because Restore reads the copy held in the dialog object.
    delete d;
    return r;
}

void SEC_MonitorParameters()
{
    // Does nothing without registered data. The result is not needed, as the record is edited in
    // place.
    if (DATA_Registered)
        SEC_RunMonitorParameters(&DATA_Registered->monitor);
}
