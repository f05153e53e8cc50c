// The evaluation command (56081) with its parameter dialog, the legend window and its toggle
// (56082), and the design-model commands (56032 register, 56033 delete).
#include "construct/construct_services.h"
#include "construct/eval_core.h"
#include "construct/eval_command.h"
#include "construct/pick_helpers.h"

#include <stdio.h>
#include <vector>

#include "data/file_chooser.h"
#include "data/landxml_register.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "data/view_calls.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "seams/seams_data.h"
#include "survey3d/kep_lib.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_items.h"
#include "ui/dlg_layout.h"
#include "ui/row_edit.h"
#include "view3d/gl3d_view.h"

namespace {

int Box(const char* text, const char* caption, UINT type) { return MSG_Box(APP_BoxOwner(), text, caption, type); }

// Has static lifetime because the data object keeps a pointer to it after an evaluation, and the
// legend can be opened from that pointer long after the command has returned.
EVAL_STANDARD_VALUES g_standard;

const DLG_CONTROL_KIND kButton = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
const DWORD kStatic = WS_CHILD | WS_VISIBLE;
const DLG_CONTROL_KIND kEdit = {DLG_TYPE_I16, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL};

// ---- the parameter dialog ----------------------------------------------------------------

class STANDARD_DIALOG : public DLG_LAYOUT_CLASS {
public:
    // Edits the caller's parameters through the pointer, so they must outlive the dialog. Its
    // buttons end it with 0 to run and -1 to stop.
    explicit STANDARD_DIALOG(EVAL_PARAMS* p) : params(p) {}
    int DescribeRows() override
    {
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "＜ 評価する法線較差の規格値 ＞", -1, 0, 0);
        row = DLG_StartRow(this, 12);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "最大値（mm）：", 50, 0, 0);
        maximumId = DLG_AddControl(row, &params->maximum, nullptr, kEdit, 35, 0, 0);
        row = DLG_StartRow(this, 12);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "最小値（mm）：", 50, 0, 0);
        minimumId = DLG_AddControl(row, &params->minimum, nullptr, kEdit, 35, 0, 0);
        rowY += 12;
        row = DLG_StartRow(this);
        runId = DLG_AddControl(row, &dummy, "評価実行", kButton, 35, 0, 4);
        stopId = DLG_AddControl(row, &dummy, "  中 止 ", kButton, 35, 0, 0);
        return 0;
    }
    // The edit's number, or a value outside every range when it is not a whole number.
    int Read(UINT id)
    {
        char text[64] = "";
        GetDlgItemTextA(window, id, text, sizeof text);
        char* end = nullptr;
        long v = strtol(text, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // Rejects an edit without digits, anything but blanks behind the number, and what a short
        // cannot hold. "150 " gives 150, while "12.5" stops at the point and "40000" exceeds
        // 32767, so both return 100000, which no short can equal.
        if (!end || end == text || *end || v > 32767 || v < -32768)
            return 100000;
        return (int)v;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == stopId) {
            DLG_End(this, -1);
            return;
        }
        if ((UINT)id != runId)
            return;
        // Both values are read and checked before either is stored, so a refused pair is not
        // written here and the dialog stays open for correction.
        int maximum = Read(maximumId), minimum = Read(minimumId);
        if (maximum == 100000 || minimum == 100000 || EVAL_CheckStandardValues(maximum, minimum)) {
            MSG_Box(window, "規格値が不適当です", "指定の誤り", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return;
        }
        params->maximum = (short)maximum;
        params->minimum = (short)minimum;
        DLG_End(this, 0);
    }

    EVAL_PARAMS* params;
    unsigned char dummy = 0;
    UINT maximumId = 0, minimumId = 0, runId = 0, stopId = 0;
};

// ---- the legend --------------------------------------------------------------------------

class LEGEND_WINDOW : public DLG_LAYOUT_CLASS {
public:
    // Copies the colour table, so the rows stay fixed while the legend is open. swatchIds_ has
    // nine places, one per row, which caps the number of table entries the legend can take.
    LEGEND_WINDOW(short minimum, short maximum) : minimum(minimum), maximum(maximum)
    {
        EVAL_InitColourTable();
        for (INT_PTR i = 0; i < EVAL_COLOUR_TABLE.GetSize(); ++i)
            rows_.push_back(EVAL_COLOUR_TABLE[i]);
    }
    int DescribeRows() override
    {
        char text[64];
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "＜規格値＞", -1, 0, 0);
        row = DLG_StartRow(this);
        snprintf(text, sizeof text, "最小値： %ld mm", (long)minimum);
        DLG_AddStaticText(row, kStatic | SS_LEFT, text, -1, 0, 0);
        row = DLG_StartRow(this);
        snprintf(text, sizeof text, "最大値：%d mm ", (int)maximum);
        DLG_AddStaticText(row, kStatic | SS_LEFT, text, -1, 0, 0);
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_CENTER, "番号", 15, 0, 2);
        DLG_AddStaticText(row, kStatic | SS_CENTER, "色", 20, 0, 2);
        DLG_AddStaticText(row, kStatic | SS_CENTER, "差", 22, 0, 2);
        DLG_AddStaticText(row, kStatic | SS_CENTER, "", 15, 0, 0);
        for (size_t i = 0; i < rows_.size(); ++i) {
            row = DLG_StartRow(this, 10);
            snprintf(text, sizeof text, "%d", (int)i + 1);
            DLG_AddStaticText(row, kStatic | SS_CENTER, text, 15, 0, 2);
            swatchIds_[i] = DLG_AddStaticText(row, kStatic | SS_CENTER | SS_SUNKEN, "", 20, 0, 2);
            snprintf(text, sizeof text, "%g", rows_[i].percentage);
            DLG_AddStaticText(row, kStatic | SS_RIGHT, text, 22, 0, 2);
            DLG_AddStaticText(row, kStatic | SS_LEFT, "%", 15, 0, 0);
        }
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "差は規格値に対する割合", -1, 0, 0);
        row = DLG_StartRow(this);
        closeId = DLG_AddControl(row, &dummy, "閉じる", kButton, 40, 0, 0);
        return 0;
    }
    int OnControlsBound(int rowCount) override
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            DLG_BindColorSwatch(this, swatchIds_[i], nullptr, RGB(rows_[i].r, rows_[i].g, rows_[i].b), 0);
        // Greys the close item of the system menu, leaving the 閉じる button as the way to close.
        // GetSystemMenu with FALSE returns this window's own copy of the menu, so other windows
        // are not affected.
        HMENU menu = GetSystemMenu(window, FALSE);
        if (menu)
            EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return DLG_LAYOUT_CLASS::OnControlsBound(rowCount);
    }
    // Ends the window but leaves the object in g_legend; EVAL_DeletePendingWindow has to free it
    // before another legend can be created.
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == closeId)
            DLG_End(this, 1);
    }

    short minimum, maximum;
    unsigned char dummy = 0;
    UINT closeId = 0;

private:
    std::vector<EVAL_COLOUR_ENTRY> rows_;
    UINT swatchIds_[9] = {0};
};

// Owns the one legend. Non-null means that the object exists, not that its window does;
// EVAL_LegendWindow tests both.
LEGEND_WINDOW* g_legend = nullptr;

// ---- colours saved around the evaluation ----

struct SAVED_COLOURS {
    std::vector<std::vector<S_PATCH_NORMAL>> colours;
    std::vector<unsigned char> kinds;
    unsigned char commonKind = 0;
};

// The outer vector gets its size before the parallel loop; each iteration then writes only its own
// element, so the threads need no lock.
void SaveColours(REGISTERED_DATA_CLASS* d, SAVED_COLOURS* s)
{
    const INT_PTR n = d->pointLayers.GetSize();
    s->colours.assign(n, {});
#pragma omp parallel for schedule(static)
    for (INT_PTR l = 0; l < n; ++l) {
        const POINT_LAYER_RECORD& L = d->pointLayers[l];
        s->colours[l].assign(L.fileColours.GetData(), L.fileColours.GetData() + L.fileColours.GetSize());
    }
    s->kinds.resize(d->pointEntries.GetSize());
    for (INT_PTR e = 0; e < d->pointEntries.GetSize(); ++e)
        s->kinds[e] = d->pointEntries[e].colourKind;
    s->commonKind = d->pointDisplay.colourKind;
}

// Copies only what both sides have, so a layer or entry list that changed length since the
// snapshot is not overrun. SetSize first brings each colour array back to its saved length, and an
// empty one skips the memcpy.
void RestoreColours(REGISTERED_DATA_CLASS* d, const SAVED_COLOURS& s)
{
    const INT_PTR n = std::min<INT_PTR>(d->pointLayers.GetSize(), (INT_PTR)s.colours.size());
#pragma omp parallel for schedule(static)
    for (INT_PTR l = 0; l < n; ++l) {
        POINT_LAYER_RECORD& L = d->pointLayers[l];
        L.fileColours.SetSize((INT_PTR)s.colours[l].size());
        if (!s.colours[l].empty())
            memcpy(L.fileColours.GetData(), s.colours[l].data(), s.colours[l].size() * sizeof(S_PATCH_NORMAL));
    }
    for (INT_PTR e = 0; e < d->pointEntries.GetSize() && e < (INT_PTR)s.kinds.size(); ++e)
        d->pointEntries[e].colourKind = s.kinds[e];
    d->pointDisplay.colourKind = s.commonKind;
}

void RefreshView3D(REGISTERED_DATA_CLASS* d)
{
    GL3D_RefreshView(d);
}

}  // namespace

// ---- legend ------------------------------------------------------------------------------

short EVAL_ShowLegend(REGISTERED_DATA_CLASS* data)
{
    // The function returns 1 when a legend object already exists or there has been no evaluation,
    // and 0 otherwise.
    if (g_legend)
        return 1;
    EVAL_InitColourTable();
    const EVAL_STANDARD_VALUES* v = data ? static_cast<const EVAL_STANDARD_VALUES*>(data->evaluation) : nullptr;
    if (!v) {
        Box("較差の評価が実行されていません", "評価を実行して下さい", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 1;
    }
    g_legend = new LEGEND_WINDOW(v->minimum, v->maximum);
    DLG_SetLayoutDefaults(g_legend);
    g_legend->layoutStyle = 0x90ca08c0;
    HWND owner = GLIB_CurrentViewWindow();
    HWND w = DLG_CreateLayoutModeless(g_legend, "法線較差", owner, 9);
    if (w && owner) {
        // Into the lower right corner of the owner's client area, 2 pixels from its edges.
        RECT client, r;
        // The position needs the window's finished size, hence the move after creation. With the
        // corner at 1000, 700 on screen and a legend of 200 by 300 pixels, the upper left corner
        // goes to 1000 - 2 - 200 = 798 and 700 - 2 - 300 = 398.
        GetClientRect(owner, &client);
        POINT corner = {client.right, client.bottom};
        ClientToScreen(owner, &corner);
        GetWindowRect(w, &r);
        SetWindowPos(w, NULL, corner.x - 2 - (r.right - r.left), corner.y - 2 - (r.bottom - r.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// Ends the window while its object still exists, then frees the object and clears the pointer; a
// pointer left set would make EVAL_ShowLegend return at once. The window may already have been
// closed by its button, hence the IsWindow test.
void EVAL_DeletePendingWindow()
{
    if (!g_legend)
        return;
    if (g_legend->window && IsWindow(g_legend->window))
        DLG_End(g_legend, 0);
    delete g_legend;
    g_legend = nullptr;
}

HWND EVAL_LegendWindow() { return g_legend && g_legend->window && IsWindow(g_legend->window) ? g_legend->window : NULL; }

// ---- the evaluation command ----------------------------------------------------------------

void EVAL_RunEvaluation()
{
    // Once the colours have been saved further down, every early return has to restore them first;
    // before that point, leaving needs no clean-up of colours.
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || MEAS_CheckPointsRegistered(d, 1))
        return;
    // Item 0 is the place of the current-state surface, so a design model exists only from the
    // second item on.
    if (d->surfaceObjects.GetSize() < 2) {
        Box("計画モデルが登録されていません。", "処理中止", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return;
    }
    if (!d->tinDisplay.shown) {
        Box("全ての登録面が非表示です\n処理する登録済面を表示して下さい", "準備して下さい",
            MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    EVAL_PARAMS params = {-1, 150, -150};
    STANDARD_DIALOG* dialog = new STANDARD_DIALOG(&params);
    DLG_SetLayoutDefaults(dialog);
    dialog->layoutStyle = 0x90ca08c0;
    dialog->marginLeft = dialog->marginRight = dialog->marginTop = dialog->marginBottom = 5;
    dialog->spacing = 5;
    dialog->rowHeight = 14;
    params.result = (short)DLG_RunLayoutInGraphicsLoop(dialog, "処理パラメータを設定して下さい", GLIB_CurrentViewWindow(), 9);
    delete dialog;
    if (params.result != 0)
        return;

    SAVED_COLOURS saved;
    SaveColours(d, &saved);

    void* wait = DATA_ShowWaitWindow("処理対象点を抽出");
    EVAL_SURFACE_POINTS list;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    EVAL_ExtractShownSurfaces(d, &list, &stats);
    DATA_CloseWaitWindow(wait);
    // points and layers run in parallel, one entry of each per point. If their lengths differ, the
    // computation is skipped and the size test further down reports it. If both are empty, that
    // test passes with three sizes of 0 and the next one reports that no point was found.
    if (list.points.GetSize() > 0 && list.points.GetSize() == list.layers.GetSize()) {
        wait = DATA_ShowWaitWindow("表示された面との法線較差計算");
        EVAL_ComputeDeviations(d, list.points, list.layers, &deviations, list.coords.data());
        DATA_CloseWaitWindow(wait);
    }
    // The frame messages, on this thread.
    for (INT_PTR k = 0; k < list.texts.GetSize(); ++k)
        Box(list.texts[k], k < list.captions.GetSize() ? (const char*)list.captions[k] : "処理不能",
            MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    if (list.points.GetSize() != list.layers.GetSize() || list.points.GetSize() != deviations.GetSize()) {
        Box("point_are.size != point_ly_ar.size", "処理不能", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        RestoreColours(d, saved);
        return;
    }
    if (list.points.GetSize() == 0) {
        RestoreColours(d, saved);
        Box("全ての点が計画モデル内にありません？\nモデルの指定誤り、又は点群と計画モデルの\n座標系の違いが考えられます",
            "処理不能", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    // The colouring: the standard values of this evaluation, the legend, the class colours.
    wait = DATA_ShowWaitWindow("ヒートマップを作成");
    // The limits are stored and the pointer is set before EVAL_ShowLegend, which refuses to open
    // while evaluation is null and takes its limits from there.
    g_standard.maximum = params.maximum;
    g_standard.minimum = params.minimum;
    d->evaluation = &g_standard;
    EVAL_ShowLegend(d);
    EVAL_CountAndColour(d, list.points, list.layers, deviations, params, &stats);
    DATA_CloseWaitWindow(wait);
    for (INT_PTR e = 0; e < d->pointEntries.GetSize(); ++e)
        d->pointEntries[e].colourKind = 0;
    d->pointDisplay.colourKind = 0;
    GLIB_RedrawAllGroups();
    CString report = EVAL_FormatReport(params, stats);
    Box(report, "法線較差の算出結果", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    // The evaluated colours are already in place when the question is asked; No takes them back,
    // removes the legend and redraws. The stored limits stay, so the legend can still be opened
    // afterwards.
    if (Box("点群の色を評価色で置き換えますか？", "確認", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES) {
        EVAL_DeletePendingWindow();
        RestoreColours(d, saved);
        GLIB_RedrawAllGroups();
    }
    RefreshView3D(d);
}

// ---- design models -------------------------------------------------------------------------

namespace {

// Returns 0 when a file was chosen and 1 when not, the reverse of the chooser's own result.
int ChooseModelFile(CString* out)
{
    GLIB_EraseCursor();
    // STL files are not read: only LandXML is offered.
    DATA_OPEN_FILE what = {"計画モデルの入力", "xml\0*.xml\0すべてのﾌｧｲﾙ(*.*)\0*.*\0", nullptr, "xml", APP_BoxOwner()};
    return DATA_ChooseOpenFile(what, out) ? 0 : 1;
}

// Covers an index past the end, an item without an object and an object without triangles alike.
// Negative indices are not tested, so callers pass 0 or more.
bool HasTin(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    return i < d->surfaceObjects.GetSize() && d->surfaceObjects[i].object &&
           d->surfaceObjects[i].object->KEP_GetTinCount() > 0;
}

// Opens a view even when none was open; only the closing depends on an existing window.
void ReopenView3D(REGISTERED_DATA_CLASS* d)
{
    if (d->view3d.window)
        DATA_CloseView3D(&d->view3d);
    GL3D_OpenView(d);
}

class DELETE_MODEL_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit DELETE_MODEL_DIALOG(REGISTERED_DATA_CLASS* d) : data(d) {}
    int DescribeRows() override
    {
        DLG_STRINGS names;
        // Labels count from 1 but the combo position is the index from 0: "[2]" is item 1 of
        // tinEntries and, as the delete command uses it, of surfaceObjects.
        for (INT_PTR i = 0; i < data->tinEntries.GetSize(); ++i) {
            CString t;
            t.Format("[%d] %s", (int)i + 1, (const char*)data->tinEntries[i].name);
            names.Add(t);
        }
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, kStatic | SS_LEFT, "レイヤ：", -1, 0, 2);
        DLG_CONTROL_KIND combo = {DLG_TYPE_I16, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
        comboId = DLG_AddControl(row, &chosen, nullptr, combo, 100, 0, 0);
        DLG_SetControlList(row, comboId, &names);
        rowY += 12;
        row = DLG_StartRow(this);
        chooseId = DLG_AddControl(row, &dummy, "指 定", kButton, 35, 0, 4);
        stopId = DLG_AddControl(row, &dummy, "中 止", kButton, 35, 0, 0);
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == stopId) {
            DLG_End(this, 0);
        } else if ((UINT)id == chooseId) {
            int i = (int)SendMessageA(GetDlgItem(window, comboId), CB_GETCURSEL, 0, 0);
            if (i < 0)
                return;
            chosen = (short)i;
            DLG_End(this, 1);
        }
    }
    REGISTERED_DATA_CLASS* data;
    short chosen = 0;
    unsigned char dummy = 0;
    UINT comboId = 0, chooseId = 0, stopId = 0;
};

}  // namespace

int EVAL_ChooseModelRole(REGISTERED_DATA_CLASS* d)
{
    // Yields 0 for the current-state model, 1 for the design model and -1 for any other end of the
    // choice.
    int r = GRID_ChoiceDialog(APP_BoxOwner(), "処理対象モデル選択", " 現況 ", " 計画 ", (const char*)nullptr);
    return r == 0 || r == 1 ? r : -1;
}

int EVAL_ReadSurfaceModel(REGISTERED_DATA_CLASS* d, int role, const char* path)
{
    // The file is read into new entries first: a file that gives no surface leaves the
    // registered models as they were.
    const INT_PTR before = d->surfaceObjects.GetSize();
    LANDXML_ReadIntoData(d, 1, path);
    const INT_PTR after = d->surfaceObjects.GetSize();
    bool any = false;
    for (INT_PTR i = before; i < after; ++i)
        any = any || HasTin(d, i);
    if (!any) {
        // Removal runs from the end so that the surfaces registered earlier keep their indices.
        // The entry list is cut back separately to keep it in step.
        while (d->surfaceObjects.GetSize() > before)
            DATA_RemoveSurfaceObject(d, d->surfaceObjects.GetSize() - 1);
        if (d->tinEntries.GetSize() > before)
            d->tinEntries.SetSize(before);
        return 2;
    }
    if (role == 0) {
        // The current-state surface: the last surface of the file takes item 0's place.
        INT_PTR last = after - 1;
        DATA_SURFACE_OBJECT& target = d->surfaceObjects[0];
        DATA_SURFACE_OBJECT& source = d->surfaceObjects[last];
        // notOwned is swapped along with object, so the ownership mark stays with the object it
        // describes. With 2 surfaces registered and 3 read, last is 4: items 4 and 0 trade places,
        // then 4, 3 and 2 are removed, the old current-state object among them.
        std::swap(target.object, source.object);
        std::swap(target.notOwned, source.notOwned);
        d->tinEntries[0].file = d->tinEntries[last].file;
        while (d->surfaceObjects.GetSize() > before)
            DATA_RemoveSurfaceObject(d, d->surfaceObjects.GetSize() - 1);
        d->tinEntries.SetSize(before);
    }
    GL3D_BuildMissingFrames(d);
    return 0;
}

void EVAL_RegisterSurfaceModel()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    int role = EVAL_ChooseModelRole(d);
    if (role < 0)
        return;
    // The question comes up only if item 0 really has triangles; a design model is appended and
    // replaces nothing.
    if (role == 0 && HasTin(d, 0) &&
        Box("モデルが既に登録されています\n旧モデルを削除しますか？", "確認", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) !=
            IDYES)
        return;  // No keeps the current model
    CString path;
    // r is 1 without a chosen file and 2 when the file gave no triangles; in both cases the
    // registered models are unchanged.
    int r = ChooseModelFile(&path) ? 1 : EVAL_ReadSurfaceModel(d, role, path);
    if (r != 0) {
        Box("TIN情報がありませんでした", "処理中止", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    // EVAL_RunEvaluation refuses to work while the surfaces are hidden, and the new one would stay
    // unseen too.
    if (!d->tinDisplay.shown)
        d->tinDisplay.shown = 1;
    ReopenView3D(d);
    GLIB_RedrawAllGroups();
}

void EVAL_DeleteSurfaceModel()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d || d->surfaceObjects.GetSize() == 0 || d->tinEntries.GetSize() == 0)
        return;
    DELETE_MODEL_DIALOG* dialog = new DELETE_MODEL_DIALOG(d);
    // Preselects the first design model when there is one, and not the current-state surface at 0.
    dialog->chosen = d->tinEntries.GetSize() >= 2 ? 1 : 0;
    DLG_SetLayoutDefaults(dialog);
    dialog->layoutStyle = 0x90ca08c0;
    int result = DLG_RunLayoutInGraphicsLoop(dialog, "削除するレイヤを選択して下さい", APP_BoxOwner(), 9);
    int chosen = dialog->chosen;
    delete dialog;
    if (result != 1 || chosen < 0 || chosen >= d->surfaceObjects.GetSize())
        return;
    // Item 0 is emptied and not removed: it gets a new library, the name 現況 and no file. Removing
    // it would move a design model into the place that EVAL_ReadSurfaceModel and this command
    // treat as the current state.
    if (chosen == 0) {
        KEP_LIB_SUB_CLASS* lib = KEP_RecreateLibrary(&d->surfaceObjects[0]);
        if (lib)
            lib->KEP_Open(NULL);
        d->tinEntries[0].name = "現況";
        d->tinEntries[0].file.Empty();
    } else {
        // Both lists lose the same index, so they stay paired; later items move down by one, item
        // 3 becoming item 2 when 2 is deleted.
        DATA_RemoveSurfaceObject(d, chosen);
        if (chosen < d->tinEntries.GetSize())
            d->tinEntries.RemoveAt(chosen);
        d->surfaceObjects.FreeExtra();
        d->tinEntries.FreeExtra();
    }
    ReopenView3D(d);
    GLIB_RedrawAllGroups();
}
