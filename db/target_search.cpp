// The target-feature search dialog.
#include "db/target_search.h"
#include <math.h>
#include <vector>
#include "db/db_records.h"
#include "db/db_table.h"
#include "db/db_target_table.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "glib/glib_msgline.h"
#include "map2d/elem_kinds.h"
#include "map2d/layer_table.h"
#include "sys/sys_gui_thread.h"

// Centre reads the label text of a feature from this layer and the outline of its building from
// the next one.
uint32_t TARGET_FeatureLayer = LAYER_MakeId(0, 1);
uint32_t TARGET_BuildingLayer = LAYER_MakeId(0, 2);
short TARGET_PlanView = 5;

namespace {

const char* const kNotConnected = "正常に図形と接続されていません。";
// Both field lists are read by position: Value(0) is the ID and Value(1) the text shown in the
// list box.
const DB_COLUMN_ITEM kKindFields[] = {{"ID", SQL_C_SSHORT, 0}, {"kind", SQL_C_CHAR, 0}};
const DB_COLUMN_ITEM kResultFields[] = {{"ID", SQL_C_SLONG, 0}, {"Name", SQL_C_CHAR, 0}};

// Reads element e of block b of a layer's store into the object; false when it is not there.
bool FetchElement(uint32_t layer, int block, int element, ELEM_RECORD_CLASS* object)
{
    BKF_STORE* store = LAYER_StoreOf(layer);
    if (!store || block < 0)
        return false;
    BKF_MAPPING* m = BKF_MapBlock(store, 0, block);
    // Once mapped, the block has to be unmapped on success and failure alike, so the result is
    // kept until that is done.
    if (!m)
        return false;
    bool ok = BKF_GetElement(&m->holder, element, object) == 0;
    BKF_UnmapBlocks(store, block);
    return ok;
}

} // namespace

// Builds the WHERE condition and fills params with the pattern for its marker. Kind 3 with the
// text abc gives "(Name LIKE ? AND (kind=3))" on the Access-like dialect, with the pattern %abc%.
// Kinds below 2 add no filter, so without a text they give an empty condition, which Search takes
// as nothing to look for.
CString TARGET_SearchCondition(int kind, const CString& text, DB_DIALECT dialect, CStringArray& params)
{
    params.RemoveAll();
    if (kind == 1 && text.IsEmpty())
        return CString();
    if (text.IsEmpty() && kind == -1)
        return CString();
    CString condition;
    if (!text.IsEmpty()) {
        condition = "Name LIKE ?" + DB_LikeEscapeClause(dialect);
        params.Add(DB_LikeContains(text, dialect));
    }
    if (kind >= 2) {
        CString part;
        part.Format("%s=%d", "kind", kind);
        condition = condition.IsEmpty() ? part : condition + " AND (" + part + ")";
    }
    if (condition.IsEmpty())
        return condition;
    CString whole;
    whole.Format("(%s)", (const char*)condition);
    return whole;
}

// The condition must not be empty, as WHERE is written in any case. The order by Name is also the
// order of the result list, whose positions Centre turns back into records.
CString TARGET_SearchSql(const CString& condition, DB_DIALECT dialect)
{
    CString sql;
    sql.Format("SELECT %s FROM %s WHERE %s", (const char*)DB_QuoteName("ID,Name", FALSE, dialect),
               (const char*)DB_QuoteName(CString("targ_Info") + "1", FALSE, dialect), (const char*)condition);
    return sql + " ORDER BY Name";
}

// Values 0 to 15 are palette numbers and are resolved to RGB first; others are taken as RGB
// directly. The colour is then combined by exclusive or: 0xFF0000 gives 0x6996FF, and with the
// added bit 0x406996FF.
int TARGET_HighlightColour(int colour)
{
    int rgb = colour & 0xFFFFFF;
    if (colour >= 0 && colour < 16) {
        int index = 0;
        rgb = (int)GLIB_ResolveColour(1, colour, &index) & 0xFFFFFF;
    }
    return ((rgb ^ 0x9696FF) & 0xFFFFFF) | 0x40000000;
}

TARGET_SEARCH_DIALOG_CLASS::TARGET_SEARCH_DIALOG_CLASS() {}

// The dialog owns both record sets; they are closed before they are deleted.
TARGET_SEARCH_DIALOG_CLASS::~TARGET_SEARCH_DIALOG_CLASS()
{
    CloseSets();
    delete kinds;
    delete results;
}

void TARGET_SEARCH_DIALOG_CLASS::CloseSets()
{
    if (kinds && kinds->IsOpen())
        kinds->Close();
    if (results && results->IsOpen())
        results->Close();
}

int TARGET_SEARCH_DIALOG_CLASS::OnInitControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    auto label = [&](const char* text, int x, int y, int w, int h) {
        HWND s = DLG_CreateControls(this, 0xFFFF, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, child | SS_LEFT, x, y, w, h);
        SetWindowTextA(s, text);
    };
    auto button = [&](UINT id, const char* text, int x, int y) {
        HWND b = DLG_CreateControls(this, id, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0, child | WS_TABSTOP | BS_PUSHBUTTON, x, y, 50, 14);
        SetWindowTextA(b, text);
    };
    label("目標地物の種別", 8, 7, 48, 11);
    // The list box has no sorting style, so entries keep the order in which they are added, and
    // entry i stays record i + 1 of the set.
    DLG_CreateControls(this, TARGET_ID_KINDS, DLG_TYPE_TEXT, DLG_CLASS_LISTBOX, 0,
                       child | WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 62, 6, 99, 64);
    label("検索対象文字列", 7, 77, 50, 12);
    DLG_CreateControls(this, TARGET_ID_TEXT, DLG_TYPE_TEXT, DLG_CLASS_EDIT, 0, child | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER,
                       62, 75, 102, 14);
    button(TARGET_ID_SEARCH, "検　索", 115, 97);
    label("検索されている目標地物", 8, 103, 91, 8);
    DLG_CreateControls(this, TARGET_ID_RESULTS, DLG_TYPE_TEXT, DLG_CLASS_LISTBOX, 0,
                       child | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 6, 116, 159, 77);
    button(TARGET_ID_CENTRE, "中心描画", 14, 200);
    button(IDCANCEL, "中　止", 114, 200);

    // The kinds, in the order of their IDs.
    delete kinds;
    // Sets from an earlier call are released before new ones are made.
    delete results;
    kinds = new DB_RECORDSET_CLASS(&DB_TargetDatabase, 2, kKindFields);
    results = new DB_RECORDSET_CLASS(&DB_TargetDatabase, 2, kResultFields);
    CString sql;
    sql.Format("select * from %s ORDER BY ID", (const char*)DB_QuoteName("targ_kind", FALSE, DB_GetDialect(&DB_TargetDatabase)));
    // When the kinds cannot be read, the list stays empty and the dialog still opens; Search then
    // works by text alone.
    if (kinds->DB_RecordsetOpen(CRecordset::dynaset, sql, CRecordset::readOnly, TRUE)) {
        kinds->DB_CountRecords();
        for (kinds->MoveFirst(); !kinds->IsEOF(); kinds->MoveNext())
            SendDlgItemMessageA(window, TARGET_ID_KINDS, LB_ADDSTRING, 0, (LPARAM)(const char*)kinds->Value(1).s);
    }
    return 0;
}

void TARGET_SEARCH_DIALOG_CLASS::OnButtonClicked(int id)
{
    if (id == TARGET_ID_SEARCH)
        Search();
    else if (id == TARGET_ID_CENTRE)
        Centre();
    else if (id == IDCANCEL)
        OnCancel();
}

// A double click on a kind or a result does the same as the search or centre button.
void TARGET_SEARCH_DIALOG_CLASS::OnListDblClk(int id)
{
    if (id == TARGET_ID_KINDS)
        Search();
    else if (id == TARGET_ID_RESULTS)
        Centre();
}

void TARGET_SEARCH_DIALOG_CLASS::OnCancel()
{
    // The sets are closed before the dialog ends, so none stays open on the database after a
    // cancel.
    CloseSets();
    DLG_End(this, 0);
}

void TARGET_SEARCH_DIALOG_CLASS::Search()
{
    GLIB_ShowMessageBeep(0, "");
    int kind = -1;
    LRESULT s = SendDlgItemMessageA(window, TARGET_ID_KINDS, LB_GETCURSEL, 0, 0);
    if (s != LB_ERR && kinds && kinds->IsOpen()) {
        // The list position leads to the record and the record to its ID, so the IDs need not be
        // consecutive. Without a selection kind stays -1.
        kinds->SetAbsolutePosition((long)s + 1);
        if (!kinds->IsEOF())
            kind = kinds->Value(0).l;
    }
    // The previous result has to be closed before the same set can be opened with a new statement.
    if (results->IsOpen())
        results->Close();
    char buffer[1024] = {0};
    GetDlgItemTextA(window, TARGET_ID_TEXT, buffer, sizeof buffer);
    CString text = buffer;
    // The list is emptied before the condition is tested. A search without criteria thus leaves an
    // empty list that matches the closed result set.
    SendDlgItemMessageA(window, TARGET_ID_RESULTS, LB_RESETCONTENT, 0, 0);
    DB_DIALECT dialect = DB_GetDialect(&DB_TargetDatabase);
    CStringArray params;
    CString condition = TARGET_SearchCondition(kind, text, dialect, params);
    if (condition.IsEmpty())
        return;
    // The pattern has to be handed over before the open, which runs the statement with its marker.
    results->DB_SetTextParams(params);
    if (!results->DB_RecordsetOpen(CRecordset::dynaset, TARGET_SearchSql(condition, dialect), CRecordset::readOnly, TRUE))
        return;
    results->DB_CountRecords();
    for (results->MoveFirst(); !results->IsEOF(); results->MoveNext())
        SendDlgItemMessageA(window, TARGET_ID_RESULTS, LB_ADDSTRING, 0, (LPARAM)(const char*)results->Value(1).s);
}

// Follows the chosen result from its target record to its figures, measures the label, then zooms
// the plan view to it and highlights the building outline or, for other features, the text box of
// the label. Nothing is drawn until all lookups have succeeded.
void TARGET_SEARCH_DIALOG_CLASS::Centre()
{
    GLIB_ShowMessageBeep(0, "");
    LRESULT s = SendDlgItemMessageA(window, TARGET_ID_RESULTS, LB_GETCURSEL, 0, 0);
    if (s == LB_ERR || !results || !results->IsOpen())
        return;
    // List positions start at 0 and record positions at 1.
    results->SetAbsolutePosition((long)s + 1);
    if (results->IsEOF())
        return;
    long id = results->Value(0).l;
    long bId = 0, kind = 0, feKind = 0;
    CArray<DB_FIGURE_REF> figures;
    bool building = false;
    long buildingBlock = 0, buildingElement = 0;
    // At least one figure is required, which makes figures[0] below valid.
    bool ok = DB_ReadTargetInfo1(id, &bId, &kind, &feKind) && DB_ReadTargetInfo2(id, figures) > 0;
    // For feKind 1, bId is the key of a row in the building table, which gives the block and
    // element of the outline. Anything but exactly one matching row counts as a broken connection.
    if (ok && feKind == 1) {
        DB_TARGET_TABLE_CLASS table;
        table.Init(DB_TARGET_TABLE_NAME, &DB_TargetDatabase);
        if (table.SelectById(bId) == 0) {
            building = true;
            // The values are copied out because the table object deletes its record set at the end
            // of this block.
            buildingBlock = table.Current()->ValueOf("file_no")->l;
            buildingElement = table.Current()->ValueOf("fe_no")->l;
        } else {
            ok = false;
        }
    }
    ELEM_TEXT_CLASS label;
    if (ok)
        ok = FetchElement(TARGET_FeatureLayer, figures[0].fileNo, figures[0].feNo, &label);
    ELEM_POLYGON_CLASS outline;
    // An outline without points is refused, as there would be nothing to frame or draw.
    if (ok && building)
        ok = FetchElement(TARGET_BuildingLayer, (int)buildingBlock, (int)buildingElement, &outline) && outline.rec.total > 0;
    if (!ok) {
        GLIB_ShowMessageBeep(1, "%s", kNotConnected);
        return;
    }
    // The text box of the feature's label.
    GLIB_ATTR saved;
    // The corners are measured with the current text attributes, so the label's height and angle
    // are set for the measurement and the former attributes restored after it. A height of 0 or
    // below leaves the current height in use.
    GLIB_SaveAttributes(&saved);
    if (label.rec.height > 0)
        GLIB_SetTextHeight(label.rec.height);
    GLIB_SetTextAngle(label.rec.angle);
    double cxs[4], cys[4];
    GLIB_GetTextCorners(label.rec.text ? label.rec.text : "", label.rec.x, label.rec.y, cxs, cys);
    GLIB_RestoreAttributes(&saved);
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the box even
    // when the text is rotated.
    double cx = (cxs[0] + cxs[2]) / 2, cy = (cys[0] + cys[2]) / 2;

    std::vector<double> xs, ys;
    if (building) {
        xs.assign(outline.rec.xs, outline.rec.xs + outline.rec.total);
        ys.assign(outline.rec.ys, outline.rec.ys + outline.rec.total);
    } else {
        xs.assign(cxs, cxs + 4);
        ys.assign(cys, cys + 4);
    }
    // Half width and half height of the view, at least 50, with a margin of 20 percent around the
    // farthest point. A point 100 away gives 120; one 30 away gives 36, so 50 stays. The view is
    // centred on the label, even when the outline lies to one side.
    double hx = 50, hy = 50;
    for (size_t i = 0; i < xs.size(); i++) {
        hx = fabs(xs[i] - cx) * 1.2 > hx ? fabs(xs[i] - cx) * 1.2 : hx;
        hy = fabs(ys[i] - cy) * 1.2 > hy ? fabs(ys[i] - cy) * 1.2 : hy;
    }
    // Zoom and drawing act on the selected view, so the plan view is selected first and the former
    // one is put back at the end.
    short previous = GLIB_SelectView(TARGET_PlanView);
    lastRect[0] = cx - hx;
    lastRect[1] = cy - hy;
    lastRect[2] = cx + hx;
    lastRect[3] = cy + hy;
    GLIB_ZoomCurrentToRect(lastRect[0], lastRect[1], lastRect[2], lastRect[3]);
    int colour = TARGET_HighlightColour(GLIB_Attr.colour);
    GLIB_SetDrawMode(12);
    // The call returns the former width, which is set again after drawing.
    double width = GLIB_SetLineWidth(1);
    GLIB_DrawPolygon((int)xs.size(), xs.data(), ys.data(), 0, colour, 1, colour, 255);
    GLIB_SetLineWidth(width);
    GLIB_SetDrawMode(0);
    if (previous >= 0 && previous != TARGET_PlanView)
        GLIB_SelectView(previous);
}

// Returns null and leaves out unwritten when the target database is not open. Otherwise the dialog
// is modeless: the call returns while it is still showing, and out, which may be null, receives
// the object.
HWND TARGET_OpenSearchDialog(HWND owner, TARGET_SEARCH_DIALOG_CLASS** out)
{
    if (!DB_TargetDatabase.IsOpen()) {
        DB_ShowAccessError("目標地物のデータベースに接続されていません。");
        return nullptr;
    }
    TARGET_SEARCH_DIALOG_CLASS* dlg = new TARGET_SEARCH_DIALOG_CLASS;
    DLG_ResetItems(dlg);
    DLG_STYLE_BLOCK block = {0x90C800C0, 0, 0, 100, 100, 175, 223};
    DLG_BuildTemplate(dlg, &block, "目標地物検索", "ＭＳ Ｐゴシック", 9);
    dlg->owner = owner;
    HWND window = DLG_CreateModeless(dlg);
    if (out)
        *out = dlg;
    return window;
}
