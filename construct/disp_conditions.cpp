// The display-condition dialogs of point clouds, surfaces and management sections: common
// conditions on top, a table with one row per layer, 更新 and ｷｬﾝｾﾙ. Every control edits a working
// copy; only 更新 copies it into the data object, so that ｷｬﾝｾﾙ leaves everything as it was.
#include "construct/disp_conditions.h"
#include "map2d/align_plan_draw.h"
#include "construct/construct_services.h"
#include "data/data_view3d.h"
#include "data/registered_data.h"
#include "glib/glib_group.h"
#include "glib/glib_device.h"
#include "survey3d/kep_lib.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_items.h"
#include <algorithm>

namespace {

// A colour of the data object keeps its value when the swatch shows the same colour, so that a
// dialog that did not change a colour leaves it exactly as it was.
bool StoreColour(unsigned int* target, COLORREF swatch)
{
    // Both sides are compared as swatch colours, not as stored values, because the conversion back
    // need not give the same number. The mask drops the top byte of the COLORREF, which holds no
    // colour.
    if (DISP_SwatchOf(*target) == (swatch & 0x00FFFFFF))
        return false;
    *target = DISP_ColourOf(swatch);
    return true;
}
bool StoreColour(int* target, COLORREF swatch)
{
    // The plan style keeps its colours as int. The bits pass through an unsigned copy so that the
    // same rule applies, and an unchanged colour is written back with the value it had.
    unsigned int v = (unsigned int)*target;
    bool changed = StoreColour(&v, swatch);
    *target = (int)v;
    return changed;
}
// Assigns only on a difference and reports it, so that the Apply methods can add up whether
// anything changed.
template <typename T>
bool Store(T* target, T value)
{
    if (*target == value)
        return false;
    *target = value;
    return true;
}
// Brings any non-zero byte to 1, so that check boxes and the two-entry mode list start from 0 or
// 1. A stored 5 is shown as 1, and Apply then writes 1 and counts it as a change.
BYTE Flag(BYTE v) { return v ? 1 : 0; }

const DLG_CONTROL_KIND kCombo = {DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
// SS_NOTIFY is needed for a static control to tell its parent about clicks; without it the swatch
// could not react to the mouse.
const DLG_CONTROL_KIND kSwatch = {DLG_TYPE_TEXT, DLG_CLASS_STATIC, WS_EX_CLIENTEDGE,
                                  (int)(WS_CHILD | WS_VISIBLE | SS_NOTIFY)};
const DLG_CONTROL_KIND kTextEdit = {DLG_TYPE_TEXT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                    (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)};
const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0,
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
const DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_RIGHT;

const DLG_STRINGS& Modes()
{
    static DLG_STRINGS s;
    // Filled on the first call and kept for the life of the program. The size test stops later
    // calls from adding the texts again. The order carries meaning: position 0 is the common
    // condition and position 1 the per-layer one, and Apply stores that position as the mode.
    if (s.GetSize() == 0) {
        s.Add("全レイヤを以下の共通表示条件で表示");
        s.Add("各レイヤの設定条件により表示");
    }
    return s;
}
const DLG_STRINGS& ColourKinds()
{
    static DLG_STRINGS s;
    // The position in this list is the colourKind of the data, 0 to 3. A new kind must go at the
    // end, and the limit of 3 in DISP_POINT_DIALOG's constructor must grow with it.
    if (s.GetSize() == 0)
        for (const char* t : {"RGB", "標高", "反射強度", "指定色"})
            s.Add(t);
    return s;
}

// "表示モード： " with the two mode texts.
UINT ModeRow(DLG_LAYOUT_CLASS* dlg, BYTE* mode)
{
    DLG_CONTROL_ROW* row = DLG_StartRow(dlg);
    DLG_AddStaticText(row, kLabel, "表示モード： ", 40, 0, 2);
    UINT id = DLG_AddControl(row, mode, nullptr, kCombo, 150, 0, 0);
    DLG_SetControlList(row, id, &Modes());
    return id;
}
UINT Swatch(DLG_CONTROL_ROW* row, COLORREF* colour, int width, int gapAfter = 6)
{
    return DLG_AddControl(row, colour, nullptr, kSwatch, width, 0, gapAfter);
}
void Header(DLG_CONTROL_ROW* row, const char* text, int width, int gap = 2)
{
    DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, text, width, 0, gap);
}

// A cell holds the address of the working value, not a copy. The variable must therefore stay
// where it is for as long as the table uses the cell.
DISP_CELL Edit(CString* v, int width) { return DISP_CELL{DISP_CELL::TEXT_EDIT, v, width, nullptr, "", 0}; }
DISP_CELL Check(BYTE* v, int width) { return DISP_CELL{DISP_CELL::CHECK, v, width, nullptr, "", 0}; }
DISP_CELL Combo(BYTE* v, int width, const DLG_STRINGS* list)
{
    return DISP_CELL{DISP_CELL::COMBO, v, width, list, "", 0};
}
DISP_CELL Colour(COLORREF* v, int width) { return DISP_CELL{DISP_CELL::SWATCH, v, width, nullptr, "", 0}; }

// The table's left edge: where the header row starts in the dialog.
const int kTableLeft = 8;

void RedrawAll(REGISTERED_DATA_CLASS* d)
{
    // The drawing groups and the 3D view show the same data, so both are redrawn after a change.
    GLIB_RedrawAllGroups();
    DATA_RedrawView3DIfOpen(&d->view3d);
}

}  // namespace

// ---- the table --------------------------------------------------------------------------------

int DISP_TABLE_CLASS::DescribeRows()
{
    // Rows of 13 units; more than DISP_TABLE_ROWS rows scroll inside the table.
    marginLeft = marginRight = 0;
    marginTop = marginBottom = 1;
    spacing = 1;
    rowHeight = DISP_ROW_UNITS - spacing;
    // One row and its gap make DISP_ROW_UNITS, and the last row needs no gap. With 13 units, three
    // rows would take 3 * 13 - 1 + 2 = 40: three rows of 12, two gaps of 1 and two margins of 1.
    maxHeight = DISP_TABLE_ROWS * DISP_ROW_UNITS - spacing + marginTop + marginBottom;
    // Starts with one empty list per row, so that a repeated call does not append to old ids.
    // Afterwards ids[r][c] belongs to rows[r][c].
    ids.assign(rows.size(), {});
    for (size_t r = 0; r < rows.size(); ++r) {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        for (DISP_CELL& c : rows[r]) {
            UINT id = 0;
            switch (c.kind) {
            case DISP_CELL::TEXT_EDIT: id = DLG_AddControl(row, c.variable, nullptr, kTextEdit, c.width, 0, 2); break;
            case DISP_CELL::CHECK: id = DLG_AddCheckBox(row, c.variable, DLG_TYPE_U8, "", c.width, 0, 2); break;
            case DISP_CELL::COMBO:
                id = DLG_AddControl(row, c.variable, nullptr, kCombo, c.width, 0, 2);
                DLG_SetControlList(row, id, c.list);
                break;
            case DISP_CELL::SWATCH: id = DLG_AddControl(row, c.variable, nullptr, kSwatch, c.width, 0, 2); break;
            case DISP_CELL::STATIC_TEXT:
                id = DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | c.style, c.text, c.width, 0, 2);
                break;
            }
            // Pushed for every cell, with 0 if no case matched, so that the id columns stay in
            // step with the cells.
            ids[r].push_back(id);
        }
    }
    // An empty table still gets one row, so the layout is never without rows.
    if (rows.empty())
        DLG_StartRow(this, 1);
    return 0;
}

// ---- the layer dialogs ------------------------------------------------------------------------

int DISP_LAYER_DIALOG::DescribeRows()
{
    // The derived class supplies the common conditions and the column headers. The calls run in
    // the order of the rows on screen, and the table follows at the same left edge as the headers
    // so that the columns line up.
    DescribeTop();
    DescribeHeaders();
    DLG_AddRow(this, &table, 0, 0, -1, kTableLeft);
    DLG_CONTROL_ROW* row = DLG_StartRow(this);
    row->distribute = 1;
    okId = DLG_AddControl(row, &dummy, "更　新", kButton, 50, 0, 0);
    cancelId = DLG_AddControl(row, &dummy, "ｷｬﾝｾﾙ", kButton, 50, 0, 0);
    return 0;
}

void DISP_LAYER_DIALOG::OnButtonClicked(int id)
{
    // A non-zero result from the check means a refused value. The table is a layout of its own and
    // needs its own check, made only once it has a window. It is skipped when the dialog itself
    // already failed, so a single press does not report both.
    if ((UINT)id == okId) {
        // Every control is read again (the last edit may not have lost the focus); a value the
        // kit refuses keeps the dialog open with its message.
        if (DLG_ValidateAndReport(this) || (table.window && DLG_ValidateAndReport(&table)))
            return;
        // RunLayerDialog applies the working copy on result 1 and on no other.
        DLG_End(this, 1);
    } else if ((UINT)id == cancelId) {
        DLG_End(this, 0);
    }
}

// Ends with the same result as the ｷｬﾝｾﾙ button, so the working copy is dropped.
void DISP_LAYER_DIALOG::OnCancel() { DLG_End(this, 0); }

// ---- point clouds -----------------------------------------------------------------------------

DISP_POINT_DIALOG::DISP_POINT_DIALOG(REGISTERED_DATA_CLASS* d)
{
    mode = Flag(d->pointDisplay.perLayerColour);
    shown = Flag(d->pointDisplay.shown);
    // Limits the kind to the last of the four list entries: a stored 7 is shown as 3, and 更新 then
    // stores 3.
    colourKind = std::min<BYTE>(d->pointDisplay.colourKind, 3);
    colour = DISP_SwatchOf(d->pointDisplay.colour);
    layers.resize((size_t)d->pointEntries.GetSize());
    for (size_t i = 0; i < layers.size(); ++i) {
        const DATA_POINT_LAYER_ENTRY& e = d->pointEntries[(INT_PTR)i];
        layers[i] = DISP_POINT_ROW{e.name, Flag(e.shown), std::min<BYTE>(e.colourKind, 3), DISP_SwatchOf(e.colour)};
    }
    // The cells take addresses inside the layers vector, so this loop must come after the vector
    // has its final size. Adding a layer later could move the elements and leave the cells
    // pointing at freed memory.
    for (DISP_POINT_ROW& r : layers)
        table.rows.push_back({Edit(&r.name, 120), Check(&r.shown, 10), Combo(&r.colourKind, 50, &ColourKinds()),
                              Colour(&r.colour, 20)});
}

void DISP_POINT_DIALOG::DescribeTop()
{
    modeId = ModeRow(this, &mode);
    DLG_CONTROL_ROW* row = DLG_StartRow(this);
    shownId = DLG_AddCheckBox(row, &shown, DLG_TYPE_U8, " 表示", 40, 0, 6);
    DLG_AddStaticText(row, kLabel, "色種別： ", 40, 0, 2);
    kindId = DLG_AddControl(row, &colourKind, nullptr, kCombo, 50, 0, 6);
    DLG_SetControlList(row, kindId, &ColourKinds());
    DLG_AddStaticText(row, kLabel, "指定色: ", 25, 0, 2);
    colourId = Swatch(row, &colour, 20);
}

void DISP_POINT_DIALOG::DescribeHeaders()
{
    // The widths 120, 10, 50 and 20 and the gap of 2 repeat those of the cells built in the
    // constructor and laid out by the table. A column changed in one place must be changed in the
    // other.
    DLG_CONTROL_ROW* row = DLG_StartRow(this, -1, kTableLeft);
    Header(row, "レイヤ名", 120);
    Header(row, "表示", 10);
    Header(row, "色種別", 50);
    Header(row, "", 20);
}

bool DISP_POINT_DIALOG::Apply(REGISTERED_DATA_CLASS* d) const
{
    // The results are joined with |= rather than ||, because || would skip the remaining stores
    // after the first change.
    bool changed = Store(&d->pointDisplay.perLayerColour, mode);
    changed |= Store(&d->pointDisplay.shown, Flag(shown));
    changed |= Store(&d->pointDisplay.colourKind, colourKind);
    changed |= StoreColour(&d->pointDisplay.colour, colour);
    // Rows and entries are matched by position, as the constructor filled them. The second bound
    // keeps the loop inside the entry list should it be shorter than the working copy.
    for (size_t i = 0; i < layers.size() && (INT_PTR)i < d->pointEntries.GetSize(); ++i) {
        DATA_POINT_LAYER_ENTRY& e = d->pointEntries[(INT_PTR)i];
        if (e.name != layers[i].name) {
            e.name = layers[i].name;
            changed = true;
        }
        changed |= Store(&e.shown, Flag(layers[i].shown));
        changed |= Store(&e.colourKind, layers[i].colourKind);
        changed |= StoreColour(&e.colour, layers[i].colour);
    }
    return changed;
}

// ---- surfaces ---------------------------------------------------------------------------------

std::vector<int> DISP_RegisteredSurfaces(REGISTERED_DATA_CLASS* d)
{
    std::vector<int> out;
    // The two arrays run in parallel, and the shorter one sets the limit. An entry without an
    // object or without a TIN is left out, so the result can have gaps: of three entries whose
    // middle one has no object, it is {0, 2}.
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize() && i < d->tinEntries.GetSize(); ++i) {
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        if (lib && lib->KEP_GetTinCount() > 0)
            out.push_back((int)i);
    }
    return out;
}

DISP_SURFACE_DIALOG::DISP_SURFACE_DIALOG(REGISTERED_DATA_CLASS* d)
{
    const DATA_SURFACE_STYLE& s = d->tinDisplay.style;
    // surfaceFlag has two uses. In the common style it holds the display mode; in the style of a
    // layer it tells whether the surface is shown.
    mode = Flag(s.surfaceFlag);
    shown = Flag(d->tinDisplay.shown);
    tinLines = Flag(s.tinLineShown);
    outline = Flag(s.outlineShown);
    colour = DISP_SwatchOf(s.surfaceColour);
    tinLineColour = DISP_SwatchOf(s.tinLineColour);
    outlineColour = DISP_SwatchOf(s.outlineColour);
    // Each row remembers its entry index, since unregistered surfaces are skipped and the row
    // number does not match the entry number.
    for (int i : DISP_RegisteredSurfaces(d)) {
        const DATA_TIN_ENTRY& e = d->tinEntries[i];
        layers.push_back(DISP_SURFACE_ROW{i, e.name, Flag(e.style.surfaceFlag), Flag(e.style.tinLineShown),
                                          Flag(e.style.outlineShown), DISP_SwatchOf(e.style.surfaceColour),
                                          DISP_SwatchOf(e.style.tinLineColour), DISP_SwatchOf(e.style.outlineColour)});
    }
    // A second loop is needed because push_back above may move the rows. The cell addresses are
    // taken once the vector has stopped growing.
    for (DISP_SURFACE_ROW& r : layers)
        table.rows.push_back({Edit(&r.name, 120), Check(&r.shown, 15), Colour(&r.colour, 20), Check(&r.tinLines, 15),
                              Colour(&r.tinLineColour, 20), Check(&r.outline, 15), Colour(&r.outlineColour, 20)});
}

void DISP_SURFACE_DIALOG::DescribeTop()
{
    modeId = ModeRow(this, &mode);
    DLG_CONTROL_ROW* row = DLG_StartRow(this);
    shownId = DLG_AddCheckBox(row, &shown, DLG_TYPE_U8, " 表示する", 70, 0, 6);
    DLG_AddStaticText(row, kLabel, "色: ", 20, 0, 2);
    Swatch(row, &colour, 15);
    row = DLG_StartRow(this);
    tinLinesId = DLG_AddCheckBox(row, &tinLines, DLG_TYPE_U8, "TIN線の表示", 70, 0, 6);
    DLG_AddStaticText(row, kLabel, "色: ", 20, 0, 2);
    Swatch(row, &tinLineColour, 15);
    row = DLG_StartRow(this);
    outlineId = DLG_AddCheckBox(row, &outline, DLG_TYPE_U8, "面外周線の表示", 70, 0, 6);
    DLG_AddStaticText(row, kLabel, "色: ", 20, 0, 2);
    Swatch(row, &outlineColour, 20);
    row = DLG_StartRow(this);
    DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "----- レイヤごとのパラメータ -----", 120, 0, 0);
}

void DISP_SURFACE_DIALOG::DescribeHeaders()
{
    // The group headings start past the name column: its width of 120 plus the gap of 2.
    DLG_CONTROL_ROW* row = DLG_StartRow(this, -1, kTableLeft + 122);
    Header(row, "┌登録面┐", 35, 2);
    Header(row, "┌TIN 線┐", 35, 2);
    Header(row, "┌外周線┐", 35, 2);
    row = DLG_StartRow(this, -1, kTableLeft);
    Header(row, "レイヤ名", 120);
    Header(row, " 表示", 15);
    Header(row, "  色", 20);
    Header(row, "  表示", 15);
    Header(row, " 色", 20);
    // The last two columns have no text of their own, but keep their widths under the outline
    // heading.
    Header(row, "", 15);
    Header(row, "", 20);
}

bool DISP_SURFACE_DIALOG::Apply(REGISTERED_DATA_CLASS* d) const
{
    DATA_SURFACE_STYLE& s = d->tinDisplay.style;
    // The common surfaceFlag takes the mode, while the common visibility goes to tinDisplay.shown.
    bool changed = Store(&s.surfaceFlag, mode);
    changed |= Store(&d->tinDisplay.shown, Flag(shown));
    changed |= Store(&s.tinLineShown, Flag(tinLines));
    changed |= Store(&s.outlineShown, Flag(outline));
    changed |= StoreColour(&s.surfaceColour, colour);
    changed |= StoreColour(&s.tinLineColour, tinLineColour);
    changed |= StoreColour(&s.outlineColour, outlineColour);
    for (const DISP_SURFACE_ROW& r : layers) {
        // The entry is found through the stored index: with the surfaces {0, 2}, the second row
        // writes to entry 2. An index that no longer fits the list is passed over.
        if (r.entry < 0 || r.entry >= d->tinEntries.GetSize())
            continue;
        DATA_TIN_ENTRY& e = d->tinEntries[r.entry];
        if (e.name != r.name) {
            e.name = r.name;
            changed = true;
        }
        changed |= Store(&e.style.surfaceFlag, Flag(r.shown));
        changed |= Store(&e.style.tinLineShown, Flag(r.tinLines));
        changed |= Store(&e.style.outlineShown, Flag(r.outline));
        changed |= StoreColour(&e.style.surfaceColour, r.colour);
        changed |= StoreColour(&e.style.tinLineColour, r.tinLineColour);
        changed |= StoreColour(&e.style.outlineColour, r.outlineColour);
    }
    return changed;
}

// ---- management sections ----------------------------------------------------------------------

DISP_SECTION_DIALOG::DISP_SECTION_DIALOG(REGISTERED_DATA_CLASS* d)
{
    const DATA_SECTION_DISPLAY& s = d->sectionDisplay;
    mode = Flag(s.displayMode);
    information = Flag(s.shown);
    centreLine = Flag(s.centreLineShown);
    sectionLines = Flag(s.sectionLinesShown);
    // These four colours come from the global ALIGN_PlanStyle and not from the data object, so
    // they are shared by everything that uses that style. The section line colour is the data
    // object's own.
    planColours[0] = DISP_SwatchOf((unsigned)ALIGN_PlanStyle.ipPolygonColour);
    planColours[1] = DISP_SwatchOf((unsigned)ALIGN_PlanStyle.straightColour);
    planColours[2] = DISP_SwatchOf((unsigned)ALIGN_PlanStyle.arcColour);
    planColours[3] = DISP_SwatchOf((unsigned)ALIGN_PlanStyle.clothoidColour);
    sectionLineColour = DISP_SwatchOf(s.colours[0]);
    layers.resize((size_t)d->sectionEntries.GetSize());
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = DISP_SECTION_ROW{d->sectionEntries[(INT_PTR)i].name, Flag(d->sectionEntries[(INT_PTR)i].shown)};
    // As in the other dialogs, the addresses are taken after layers has its final size.
    for (DISP_SECTION_ROW& r : layers)
        table.rows.push_back({Edit(&r.name, 180), Check(&r.shown, 20)});
}

void DISP_SECTION_DIALOG::DescribeTop()
{
    modeId = ModeRow(this, &mode);
    DLG_CONTROL_ROW* row = DLG_StartRow(this);
    informationId = DLG_AddCheckBox(row, &information, DLG_TYPE_U8, " 管理情報を表示する", 100, 0, 0);
    row = DLG_StartRow(this);
    centreLineId = DLG_AddCheckBox(row, &centreLine, DLG_TYPE_U8, " 中心線を表示", 60, 0, 4);
    const char* labels[4] = {"IP間", "直線", "単曲線", " ｸﾛｿｲﾄﾞ"};
    // The order of the labels must match planColours as the constructor fills it and Apply stores
    // it: IP lines, straights, arcs, clothoids. A swap here would let the user edit one colour
    // under the name of another.
    for (int k = 0; k < 4; ++k) {
        DLG_AddStaticText(row, kLabel, labels[k], 25, 0, 2);
        Swatch(row, &planColours[k], 25, 4);
    }
    row = DLG_StartRow(this);
    sectionLinesId = DLG_AddCheckBox(row, &sectionLines, DLG_TYPE_U8, " 断面線を表示", 60, 0, 4);
    DLG_AddStaticText(row, kLabel, "色: ", 25, 0, 2);
    Swatch(row, &sectionLineColour, 25);
    row = DLG_StartRow(this);
    DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "----- レイヤごとのパラメータ -----", 120, 0, 0);
}

void DISP_SECTION_DIALOG::DescribeHeaders()
{
    DLG_CONTROL_ROW* row = DLG_StartRow(this, -1, kTableLeft);
    // The widths 180 and 20 are those of the two cells in each table row.
    Header(row, "工事名　路線名　中心線名", 180);
    Header(row, " 表示", 20);
}

bool DISP_SECTION_DIALOG::Apply(REGISTERED_DATA_CLASS* d) const
{
    DATA_SECTION_DISPLAY& s = d->sectionDisplay;
    bool changed = Store(&s.displayMode, mode);
    changed |= Store(&s.shown, Flag(information));
    changed |= Store(&s.centreLineShown, Flag(centreLine));
    changed |= Store(&s.sectionLinesShown, Flag(sectionLines));
    // The plan style fields go through the int form of StoreColour. They change the global style,
    // but like the rest not before 更新.
    changed |= StoreColour(&ALIGN_PlanStyle.ipPolygonColour, planColours[0]);
    changed |= StoreColour(&ALIGN_PlanStyle.straightColour, planColours[1]);
    changed |= StoreColour(&ALIGN_PlanStyle.arcColour, planColours[2]);
    changed |= StoreColour(&ALIGN_PlanStyle.clothoidColour, planColours[3]);
    changed |= StoreColour(&s.colours[0], sectionLineColour);
    // Matched by position, with the same double bound as for the point clouds.
    for (size_t i = 0; i < layers.size() && (INT_PTR)i < d->sectionEntries.GetSize(); ++i) {
        SECTION_LAYER_ENTRY& e = d->sectionEntries[(INT_PTR)i];
        if (e.name != layers[i].name) {
            e.name = layers[i].name;
            changed = true;
        }
        changed |= Store(&e.shown, Flag(layers[i].shown));
    }
    return changed;
}

// ---- the commands -----------------------------------------------------------------------------

namespace {
// Serves the three dialogs alike. DIALOG must be constructible from the data object, which fills
// its working copy, and must have an Apply that writes the copy back. With no registered data, or
// with any false, nothing opens.
template <typename DIALOG>
void RunLayerDialog(const char* title, bool any)
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || !any)
        return;
    DIALOG* dialog = new DIALOG(d);
    int result = DLG_RunLayoutModal(dialog, title, APP_BoxOwner());
    // Must come before the delete, since the edited values live in the dialog object.
    if (result == 1)
        dialog->Apply(d);
    delete dialog;
    // Runs after every 更新, even when Apply found nothing to change, because its result is not used
    // here.
    if (result == 1)
        RedrawAll(d);
}
}  // namespace

void DISP_PointCloudConditions()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    // The test of d comes first, so the entry count is not read through a null pointer.
    RunLayerDialog<DISP_POINT_DIALOG>(DISP_POINT_TITLE, d && d->pointEntries.GetSize() > 0);
}

void DISP_SurfaceConditions()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    // Uses the same list as the dialog's constructor, so a dialog that opens has at least one
    // layer row. Entries without a TIN do not count.
    RunLayerDialog<DISP_SURFACE_DIALOG>(DISP_SURFACE_TITLE, d && !DISP_RegisteredSurfaces(d).empty());
}

void DISP_SectionConditions()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    // Needs at least one section entry, so the plan colours cannot be reached through this dialog
    // while there is none.
    RunLayerDialog<DISP_SECTION_DIALOG>(DISP_SECTION_TITLE, d && d->sectionEntries.GetSize() > 0);
}
