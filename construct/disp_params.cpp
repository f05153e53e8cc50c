// The general display parameters: background, point symbols and sizes, the widths and colours of
// lines, and the TIN lines and outlines of the plan view. The dialog edits copies of both records;
// 更新 keeps them, 中止 drops them, and nothing is redrawn when nothing changed.
#include "construct/construct_services.h"
#include "construct/disp_conditions.h"
#include "data/data_view3d.h"
#include "data/imp_command.h"
#include "data/registered_data.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_items.h"
#include <utility>

namespace {


const DLG_CONTROL_KIND kCombo = {DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
const DLG_CONTROL_KIND kSwatch = {DLG_TYPE_TEXT, DLG_CLASS_STATIC, WS_EX_CLIENTEDGE,
                                  (int)(WS_CHILD | WS_VISIBLE | SS_NOTIFY)};
const DLG_CONTROL_KIND kFloat = {DLG_TYPE_FLOAT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL)};
const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0,
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
const DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_RIGHT;
const DWORD kGroup = WS_CHILD | WS_VISIBLE | SS_LEFT;

// Sizes and widths in display millimetres: a negative one draws nothing sensible.
const float kMinimum = 0.0f, kMaximum = 100.0f;

// Fills the list on the first call only, so the static lists of the three functions below do not
// grow each time the dialog opens. They are static because DLG_SetControlList is handed their
// address.
const DLG_STRINGS& Texts(DLG_STRINGS* s, std::initializer_list<const char*> texts)
{
    if (s->GetSize() == 0)
        for (const char* t : texts)
            s->Add(t);
    return *s;
}
// The combo is bound to a byte, not to the text, so inserting or reordering entries changes what
// values already stored mean.
const DLG_STRINGS& PointKinds()
{
    static DLG_STRINGS s;
    return Texts(&s, {"指定色", "付帯RGB情報", "標高値による", "反射強度による", "属性分類による"});
}
const DLG_STRINGS& Symbols()
{
    static DLG_STRINGS s;
    return Texts(&s, {" ●", " ＋", " ・"});
}
const DLG_STRINGS& InvalidKinds()
{
    static DLG_STRINGS s;
    return Texts(&s, {"表示しない", "指定色で表示"});
}

// Where each width/colour entry of the first record stands: its label, its width (or none).
struct PAIR_PLACE {
    const char* group;
    const char* label;
    int width;   // index into widths, -1 for a single colour
    int colour;  // index into colours
};
// An empty group marks a row that continues the group above it. Widths and colours part ways after
// the two rows with -1: 単曲線部 takes width 6 but colour 8. Each width index from 0 to 7 and each
// colour index from 0 to 9 occurs once, so no value is left without a control and widthIds is
// filled completely.
const PAIR_PLACE kPairs[] = {
    {"ブレークライン", "線", 0, 0},  {"", "折点", 1, 1},     {"断 面 線", "未処理線", 2, 2},
    {"", "処理済線", 3, 3},          {"", "地盤線", 4, 4},   {"中心線", "中心線", 5, 5},
    {"", "IP間", -1, 6},             {"", "直線部", -1, 7},  {"", "単曲線部", 6, 8},
    {"", "緩和区間", 7, 9},
};

}  // namespace

// Takes working copies of both records, so cancelling needs no undo. The index mapping used here
// must stay the mirror of the one in DISP_ApplyParameters and agree with kPairs, or a value would
// be shown under one label and stored under another.
DISP_PARAMS_DIALOG::DISP_PARAMS_DIALOG(REGISTERED_DATA_CLASS* d)
{
    const DATA_DISPLAY_DEFAULTS& x = d->displayDefaults;
    background = x.darkBackground ? 1 : 0;
    pointKind = x.pointColourKind;
    // The swatch form drops the top byte: 0x40FF8000 becomes 0x00FF8000, and DISP_ColourOf puts
    // the 0x40 back on the way out.
    pointColour = DISP_SwatchOf(x.pointColour);
    pointSymbol = x.pointSymbol;
    pointSize = x.pointSize;
    invalidDisplay = x.invalidPointDisplay;
    invalidColour = DISP_SwatchOf(x.invalidPointColour);
    invalidSymbol = x.invalidPointSymbol;
    invalidSize = x.invalidPointSize;
    // Binding order of the first record's pairs: four pairs, the 0.01 pair, the 0.05 pair, two
    // single colours, two pairs.
    for (int i = 0; i < 4; ++i) {
        widths[i] = x.lineWidths[i];
        colours[i] = DISP_SwatchOf(x.lineColours[i]);
    }
    widths[4] = x.groundLineWidth;
    colours[4] = DISP_SwatchOf(x.groundLineColour);
    widths[5] = x.centreLineWidth;
    colours[5] = DISP_SwatchOf(x.centreLineColour);
    colours[6] = DISP_SwatchOf(x.ipLineColour);
    colours[7] = DISP_SwatchOf(x.straightColour);
    // For i = 1 this loads widths[7] and colours[9], the two slots that kPairs gives to 緩和区間.
    for (int i = 0; i < 2; ++i) {
        widths[6 + i] = x.curveWidths[i];
        colours[8 + i] = DISP_SwatchOf(x.curveColours[i]);
    }
    tinLineFlag = d->tinPlan.tinLineFlag ? 1 : 0;
    outlineFlag = d->tinPlan.outlineFlag ? 1 : 0;
    tinLineWidth = d->tinPlan.tinLineWidth;
    outlineWidth = d->tinPlan.outlineWidth;
    tinLineColour = DISP_SwatchOf(d->tinPlan.tinLineColour);
    outlineColour = DISP_SwatchOf(d->tinPlan.outlineColour);
}

namespace {
BYTE g_white = 0;  // the 白 button's state; the 黒 button holds the background flag
}

// Builds the rows from top to bottom and keeps the ids of the size and width edits, which
// OnControlsBound needs to attach their ranges. Variables are passed by address, so the dialog
// object must stay in place as long as its controls exist.
int DISP_PARAMS_DIALOG::DescribeRows()
{
    // The two radio buttons need a byte each, but only background is read back; g_white merely
    // starts as its opposite so that exactly one button is set.
    g_white = background ? 0 : 1;
    DLG_CONTROL_ROW* row = DLG_StartRow(this);
    DLG_AddStaticText(row, kGroup, "背景色", 40, 0, 4);
    // WS_GROUP on the first button alone makes the two one group, in which Windows clears one
    // automatic radio button when the other is chosen.
    const DLG_CONTROL_KIND firstRadio = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0,
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON};
    const DLG_CONTROL_KIND radio = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON};
    whiteId = DLG_AddControl(row, &g_white, "白", firstRadio, 30, 0, 4);
    blackId = DLG_AddControl(row, &background, "黒", radio, 30, 0, 0);

    // Lays out one line of point settings and returns the id of its size edit, the only id of the
    // row kept outside. The kinds list is taken by reference and handed on by address, so it has
    // to outlive the dialog.
    auto pointRow = [&](const char* group, const DLG_STRINGS& kinds, BYTE* kind, COLORREF* colour, BYTE* symbol,
                        float* size) {
        DLG_CONTROL_ROW* r = DLG_StartRow(this);
        DLG_AddStaticText(r, kGroup, group, 50, 0, 4);
        DLG_AddStaticText(r, kLabel, "種別", 20, 0, 2);
        UINT k = DLG_AddControl(r, kind, nullptr, kCombo, 70, 0, 4);
        DLG_SetControlList(r, k, &kinds);
        DLG_AddStaticText(r, kLabel, "指定色", 28, 0, 2);
        DLG_AddControl(r, colour, nullptr, kSwatch, 20, 0, 4);
        DLG_AddStaticText(r, kLabel, "単点記号", 35, 0, 2);
        UINT s = DLG_AddControl(r, symbol, nullptr, kCombo, 30, 0, 4);
        DLG_SetControlList(r, s, &Symbols());
        DLG_AddStaticText(r, kLabel, "サイズ", 25, 0, 2);
        return DLG_AddControl(r, size, nullptr, kFloat, 35, 0, 0);
    };
    pointSizeId = pointRow("有効点", PointKinds(), &pointKind, &pointColour, &pointSymbol, &pointSize);
    invalidSizeId = pointRow("無効とした点", InvalidKinds(), &invalidDisplay, &invalidColour, &invalidSymbol,
                             &invalidSize);

    row = DLG_StartRow(this);
    DLG_AddStaticText(row, kGroup, "", 50, 0, 4);
    DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, "幅", 35, 50, 4);
    DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, "色", 20, 0, 0);
    for (const PAIR_PLACE& p : kPairs) {
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, kGroup, p.group, 50, 0, 4);
        DLG_AddStaticText(row, kLabel, p.label, 46, 0, 4);
        // A colour without a width gets an empty text 35 wide in place of the edit, so its swatch
        // stays in the same column as the others.
        if (p.width >= 0)
            widthIds[p.width] = DLG_AddControl(row, &widths[p.width], nullptr, kFloat, 35, 0, 4);
        else
            DLG_AddStaticText(row, kGroup, "", 35, 0, 4);
        DLG_AddControl(row, &colours[p.colour], nullptr, kSwatch, 20, 0, 0);
    }

    auto tinRow = [&](const char* group, const char* caption, BYTE* flag, float* width, COLORREF* colour, UINT* flagId,
                      UINT* widthId) {
        DLG_CONTROL_ROW* r = DLG_StartRow(this);
        DLG_AddStaticText(r, kGroup, group, 50, 0, 4);
        *flagId = DLG_AddCheckBox(r, flag, DLG_TYPE_U8, caption, 46, 0, 4);
        *widthId = DLG_AddControl(r, width, nullptr, kFloat, 35, 0, 4);
        DLG_AddControl(r, colour, nullptr, kSwatch, 20, 0, 0);
    };
    tinRow("TIN", "TIN線", &tinLineFlag, &tinLineWidth, &tinLineColour, &tinLineFlagId, &tinLineWidthId);
    tinRow("", "外周線", &outlineFlag, &outlineWidth, &outlineColour, &outlineFlagId, &outlineWidthId);

    row = DLG_StartRow(this);
    row->distribute = 1;
    okId = DLG_AddControl(row, &dummy, "更　新", kButton, 50, 0, 0);
    cancelId = DLG_AddControl(row, &dummy, "中　止", kButton, 50, 0, 0);
    return 0;
}

void DISP_PARAMS_DIALOG::OnButtonClicked(int id)
{
    if ((UINT)id == okId) {
        // A refused value keeps the dialog open with the kit's message.
        if (DLG_ValidateAndReport(this))
            return;
        DLG_End(this, 1);
    } else if ((UINT)id == cancelId) {
        DLG_End(this, 0);
    }
}

void DISP_PARAMS_DIALOG::OnCancel() { DLG_End(this, 0); }

// Relies on the ids that DescribeRows has stored. Twelve edits result: four named here and eight
// from widthIds at places 4 to 11. The limits are passed by address, which works because kMinimum
// and kMaximum are file constants that outlive the dialog.
int DISP_PARAMS_DIALOG::OnControlsBound(int)
{
    // The size and width edits carry their range.
    std::pair<UINT, float*> edits[12] = {{pointSizeId, &pointSize}, {invalidSizeId, &invalidSize},
                                         {tinLineWidthId, &tinLineWidth}, {outlineWidthId, &outlineWidth}};
    for (int i = 0; i < 8; ++i)
        edits[4 + i] = {widthIds[i], &widths[i]};
    for (auto& e : edits)
        if (e.first)
            DLG_BindEdit(this, DLG_TYPE_FLOAT, e.first, e.second, -1, &kMinimum, &kMaximum);
    return 0;
}

// Works on the copies x and t, which start as the present records so that fields without a control
// keep their values. The live records are written only at the end, after the comparison.
int DISP_ApplyParameters(const DISP_PARAMS_DIALOG& g, REGISTERED_DATA_CLASS* d, bool* invalidChanged)
{
    DATA_DISPLAY_DEFAULTS x = d->displayDefaults;
    DATA_TIN_PLAN t = d->tinPlan;
    x.darkBackground = g.background ? 1 : 0;
    x.pointColourKind = g.pointKind;
    x.pointColour = DISP_ColourOf(g.pointColour);
    x.pointSymbol = g.pointSymbol;
    x.pointSize = g.pointSize;
    x.invalidPointDisplay = g.invalidDisplay;
    x.invalidPointColour = DISP_ColourOf(g.invalidColour);
    x.invalidPointSymbol = g.invalidSymbol;
    x.invalidPointSize = g.invalidSize;
    for (int i = 0; i < 4; ++i) {
        x.lineWidths[i] = g.widths[i];
        x.lineColours[i] = DISP_ColourOf(g.colours[i]);
    }
    x.groundLineWidth = g.widths[4];
    x.groundLineColour = DISP_ColourOf(g.colours[4]);
    x.centreLineWidth = g.widths[5];
    x.centreLineColour = DISP_ColourOf(g.colours[5]);
    x.ipLineColour = DISP_ColourOf(g.colours[6]);
    x.straightColour = DISP_ColourOf(g.colours[7]);
    for (int i = 0; i < 2; ++i) {
        x.curveWidths[i] = g.widths[6 + i];
        x.curveColours[i] = DISP_ColourOf(g.colours[8 + i]);
    }
    t.tinLineFlag = g.tinLineFlag ? 1 : 0;
    t.outlineFlag = g.outlineFlag ? 1 : 0;
    t.tinLineWidth = g.tinLineWidth;
    t.outlineWidth = g.outlineWidth;
    t.tinLineColour = DISP_ColourOf(g.tinLineColour);
    t.outlineColour = DISP_ColourOf(g.outlineColour);

    // A colour counts as unchanged when the swatch shows what the record held.
    auto same = [](unsigned int a, unsigned int b) { return (a & 0x00FFFFFF) == (b & 0x00FFFFFF); };
    // o and p refer to the live records, so the comparison has to come before the assignment;
    // afterwards each value would be compared with itself.
    const DATA_DISPLAY_DEFAULTS& o = d->displayDefaults;
    const DATA_TIN_PLAN& p = d->tinPlan;
    // Leaving out the top byte matters because DISP_ColourOf always sets 0x40 there: a stored
    // 0x00FF0000 comes back as 0x40FF0000 and still counts as unchanged.
    bool equal = o.darkBackground == x.darkBackground && o.pointColourKind == x.pointColourKind &&
                 same(o.pointColour, x.pointColour) && o.pointSymbol == x.pointSymbol && o.pointSize == x.pointSize &&
                 o.invalidPointDisplay == x.invalidPointDisplay && same(o.invalidPointColour, x.invalidPointColour) &&
                 o.invalidPointSymbol == x.invalidPointSymbol && o.invalidPointSize == x.invalidPointSize &&
                 o.groundLineWidth == x.groundLineWidth && same(o.groundLineColour, x.groundLineColour) &&
                 o.centreLineWidth == x.centreLineWidth && same(o.centreLineColour, x.centreLineColour) &&
                 same(o.ipLineColour, x.ipLineColour) && same(o.straightColour, x.straightColour);
    for (int i = 0; i < 4; ++i)
        equal = equal && o.lineWidths[i] == x.lineWidths[i] && same(o.lineColours[i], x.lineColours[i]);
    for (int i = 0; i < 2; ++i)
        equal = equal && o.curveWidths[i] == x.curveWidths[i] && same(o.curveColours[i], x.curveColours[i]);
    equal = equal && p.tinLineFlag == t.tinLineFlag && p.outlineFlag == t.outlineFlag &&
            p.tinLineWidth == t.tinLineWidth && p.outlineWidth == t.outlineWidth &&
            same(p.tinLineColour, t.tinLineColour) && same(p.outlineColour, t.outlineColour);
    // The flag covers the display choice alone, not the colour, symbol or size of invalidated
    // points, and it is set on both return paths. Callers may pass null.
    if (invalidChanged)
        *invalidChanged = o.invalidPointDisplay != x.invalidPointDisplay;
    if (equal)
        return 0;
    d->displayDefaults = x;
    d->tinPlan = t;
    return 1;
}

void DISP_DisplayParameters()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    DISP_PARAMS_DIALOG* dialog = new DISP_PARAMS_DIALOG(d);
    int result = DLG_RunLayoutInGraphicsLoop(dialog, DISP_PARAMS_TITLE, APP_BoxOwner(), 9);
    bool invalidChanged = false;
    // The 1 from 更新 is replaced by the outcome of the copy, so a cancelled dialog and an unchanged
    // one both leave at the same test below. The dialog has to live until the copy is done.
    if (result == 1)
        result = DISP_ApplyParameters(*dialog, d, &invalidChanged);
    delete dialog;
    if (result != 1)
        return;
    // The 2D background, the views of groups 0 and 1, then the 3D view.
    const bool dark = d->displayDefaults.darkBackground != 0;
    // Set before the redraw so that the views are drawn on the new colour: 0x40000000 is black and
    // 0x40ffffff white in the 0x40BBGGRR form.
    GLIB_Attr.background = dark ? 0x40000000 : 0x40ffffff;
    GLIB_RedrawAllGroups();
    // Reopening happens only when the display choice for invalidated points changed, and before
    // the final redraw; the other changes need just the redraw.
    if (invalidChanged)
        DATA_Reopen3DView(d);
    DATA_RedrawView3DIfOpen(&d->view3d);
}
