// Witness-point groups: registration from an information folder and a point file, deletion,
// display conditions, and the point-file reader the save file uses on restore.
#include "construct/witness.h"
#include "construct/layer_delete.h"
#include "data/data_view3d.h"
#include "data/file_chooser.h"
#include "data/registered_data.h"
#include "data/text_file.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "seams/seams_data.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_folder.h"
#include "ui/dlg_items.h"
#include "ui/dlg_layout.h"
#include "mfc/sjis.h"
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Index 0 is the point-file folder and index 1 the document folder. AppendGroup copies both names
// into a new group, and WIT_CheckSubFolder falls back on them when a group's own name is empty.
const char* const kSubFolders[2] = {"点群", "資料"};
// Pure red in the 0x40BBGGRR layout: blue 00, green 00, red ff.
const unsigned int kNewEntryColour = 0x400000ff;

int Box(const char* text, const char* caption, UINT type) { return MSG_Box(APP_BoxOwner(), text, caption, type); }

bool IsFolder(const char* path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out first or a missing path would pass as a folder.
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The text after the last "\" (Shift-JIS aware: a trail byte 0x5C is no separator).
CString AfterLastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p) {
        // Both bytes of a double-byte character are stepped over together: 表 is 0x95 0x5C, and its
        // second byte would otherwise count as a "\". The test of p[1] keeps a lone lead byte at
        // the end from carrying p past the terminator.
        if (SJIS_IsLeadByte((unsigned char)*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\')
            last = p;
    }
    return CString(last ? last + 1 : path);
}

// The next field as a number; false when there is none or it is not a number.
bool NextNumber(TEXT_FILE_CLASS* reader, double* value)
{
    // A missing field leaves *value as it was; a field that fails to convert still overwrites it,
    // so callers must go by the result and not by the value.
    char* f = IMP_TextFileNextField(reader);
    if (!f)
        return false;
    int status = 0;
    *value = IMP_TextToDouble(f, &status);
    return status == 0;
}

void RedrawEverything(REGISTERED_DATA_CLASS* d)
{
    GLIB_RedrawWindow();
    GLIB_RedrawAllGroups();
    DATA_RedrawView3DIfOpen(&d->view3d);
}

}  // namespace

// ---- the point file ---------------------------------------------------------------------------

int IMP_ReadWitnessPointFile(const char* path, WITNESS_GROUP_RECORD* group)
{
    // Points are appended to those the group already holds, and the result is the group's total
    // afterwards, not the number read. A file that can't be opened gives 0 whatever the group
    // holds.
    FILE* stream = fopen(path, "rt");
    if (!stream) {
        Box("ﾌｧｲﾙをｵｰﾌﾟﾝできません", "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 0;
    }
    TEXT_FILE_CLASS* reader = IMP_TextFileAttachStream(stream);
    // With these separators the line "P1,10,20,5" gives the name P1, x = 10, y = 20 and z = 5;
    // further fields on the line are ignored.
    IMP_TextFileSetSeparators(reader, ",\t ");
    INT_PTR before = group->points.GetSize();
    bool refused = false;
    int lineNumber = 0;
    while (char* line = IMP_TextFileNextLine(reader)) {
        ++lineNumber;
        // The line is copied before its fields are taken, so that the error message can quote it
        // whole. The blank test needs a second copy because Trim changes the string it is called
        // on.
        CString text = line;
        CString blank = text;
        if (blank.Trim().IsEmpty())
            continue;  // a blank line holds no point
        char* name = IMP_TextFileNextField(reader);
        WITNESS_POINT p;
        p.name = name ? name : "";
        // The fields are consumed strictly in the order x, y, z, and the first failure stops the
        // reading of the rest.
        if (!NextNumber(reader, &p.x) || !NextNumber(reader, &p.y) || !NextNumber(reader, &p.z)) {
            // The reading ends at a line without three numbers, and says which line it was; the
            // points before it stay.
            text.TrimRight();
            if (text.GetLength() > 255)
                text = text.Left(255);
            CString message;
            message.Format("ファイルから入力したデータに誤りがあります。\n\n行番号: %d\nデータ行: %s\n\n%s",
                           lineNumber, (const char*)text, path);
            Box(message, "入力データエラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
            // Keeps the "no points" message below from following this one when the very first data
            // line is bad.
            refused = true;
            break;
        }
        group->points.Add(p);
    }
    IMP_TextFileDestroy(reader);
    fclose(stream);
    // Compared with the count at the start, not with zero, so a file that adds nothing is reported
    // even if the group already had points.
    if (group->points.GetSize() == before && !refused) {
        CString message;
        message.Format("ファイルから立会点を登録できませんでした。\n\n%s", path);
        Box(message, "入力データエラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    }
    return (int)group->points.GetSize();
}

// ---- folders and files ------------------------------------------------------------------------

int WIT_CheckSubFolder(WITNESS_GROUP_RECORD* group, int index, const char* path)
{
    // Index 0 checks the point folder, any other index the document folder. Returns 0 when the
    // folder exists and 1 after the message.
    const char* name = index == 0 ? (const char*)group->pointFolder : (const char*)group->documentFolder;
    if (!name || !name[0])
        name = kSubFolders[index & 1];
    CString sub;
    sub.Format("%s\\%s", path, name);
    if (IsFolder(sub))
        return 0;
    CString text;
    text.Format("立会点情報登録フォルダー内に規定フォルダー[ %s ]がありません\nフォルダーを作成し、そのフォルダー下に"
                "登録すべきデータファイルを置いて下さい\n",
                name);
    Box(text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    return 1;
}

// Returns 1 when the user cancels or a subfolder is missing, stopping at the first missing one so
// that a single message appears. The folder is stored before the checks, so after a failure the
// group is half filled and the caller has to remove it.
int WIT_ChooseInfoFolder(WITNESS_GROUP_RECORD* group)
{
    char path[MAX_PATH] = "";
    if (!DLG_BrowseFolder(APP_BoxOwner(), path, nullptr, "立会点情報フォルダー選択"))
        return 1;
    group->folder = path;
    for (int i = 0; i < 2; ++i)
        if (WIT_CheckSubFolder(group, i, path))
            return 1;
    return 0;
}

int WIT_ChoosePointFile(const char* folder, CString* path)
{
    // The filter is a list of label and pattern pairs divided by NUL characters; the written last
    // \0 and the literal's own terminator together form the double NUL that ends it.
    DATA_OPEN_FILE what = {"入力点群ﾌｧｲﾙを選択して下さい", "立会点ﾌｧｲﾙ\0*.txt;*.csv;*.xml\0すべてのﾌｧｲﾙ(*.*)\0*.*\0",
                           folder, "txt", APP_BoxOwner()};
    return DATA_ChooseOpenFile(what, path) ? 0 : 1;
}

// ---- groups -----------------------------------------------------------------------------------

namespace {

// Appends an empty group with its layer entry; its index.
INT_PTR AppendGroup(REGISTERED_DATA_CLASS* d)
{
    // Entry k describes group k, so both arrays are set to the same length. Each reference is
    // taken after its array has grown, since SetSize may move the elements.
    INT_PTR k = d->witnessGroups.GetSize();
    d->witnessGroups.SetSize(k + 1);
    WITNESS_GROUP_RECORD& g = d->witnessGroups[k];
    g.pointFolder = kSubFolders[0];
    g.documentFolder = kSubFolders[1];
    d->witnessEntries.SetSize(k + 1);
    DATA_WITNESS_ENTRY& e = d->witnessEntries[k];
    e.shown = 1;
    e.colour = kNewEntryColour;
    return k;
}

// The group's contents are freed while the record is still in the array. Later groups and entries
// move down by one, so indexes above k held elsewhere no longer match.
void RemoveGroup(REGISTERED_DATA_CLASS* d, INT_PTR k)
{
    DATA_FreeWitnessGroup(&d->witnessGroups[k]);
    d->witnessGroups.RemoveAt(k);
    if (k < d->witnessEntries.GetSize())
        d->witnessEntries.RemoveAt(k);
}

// The last steps of a registration: the points, the layer name and the display switched on.
int FinishGroup(REGISTERED_DATA_CLASS* d, INT_PTR k, const char* pointFile)
{
    // Takes over a group that AppendGroup made and whose folder is set. On failure it removes that
    // group itself, so the caller must not remove it again.
    WITNESS_GROUP_RECORD& g = d->witnessGroups[k];
    g.file = pointFile;
    // A bad line does not by itself refuse the file: with two good lines before it the count is 2,
    // and the group is registered with those two points.
    if (IMP_ReadWitnessPointFile(pointFile, &g) <= 0) {
        RemoveGroup(d, k);
        return -1;
    }
    g.label = AfterLastSeparator(g.folder);
    d->witnessEntries[k].name = g.label;
    if (!d->witnessDisplay.shown)
        d->witnessDisplay.shown = 1;
    return (int)k;
}

}  // namespace

// Registers without asking for folders or checking them, and redraws nothing. The result is the
// new group's index, or -1 when no point could be read.
int WIT_AddGroup(REGISTERED_DATA_CLASS* d, const char* folder, const char* pointFile)
{
    INT_PTR k = AppendGroup(d);
    d->witnessGroups[k].folder = folder;
    return FinishGroup(d, k, pointFile);
}

void WIT_RemoveGroups(REGISTERED_DATA_CLASS* d, int index)
{
    if (index == CONSTRUCT_DELETE_ALL) {
        // Removing from the end avoids shifting the remaining groups at each step.
        while (d->witnessGroups.GetSize() > 0)
            RemoveGroup(d, d->witnessGroups.GetSize() - 1);
        // Clears entries left over if there were more entries than groups.
        d->witnessEntries.RemoveAll();
        return;
    }
    if (index >= 0 && index < d->witnessGroups.GetSize())
        RemoveGroup(d, index);
}

void ALIGN_RegisterWitnessPoints()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    // The group is added before the questions because the choosers fill it in directly; each way
    // out before FinishGroup must therefore remove it again.
    INT_PTR k = AppendGroup(d);
    if (WIT_ChooseInfoFolder(&d->witnessGroups[k])) {
        RemoveGroup(d, k);
        return;
    }
    CString start;
    // The file chooser opens in the point subfolder, which WIT_ChooseInfoFolder has just found to
    // exist.
    start.Format("%s\\%s", (const char*)d->witnessGroups[k].folder, (const char*)d->witnessGroups[k].pointFolder);
    CString file;
    if (WIT_ChoosePointFile(start, &file)) {
        RemoveGroup(d, k);
        return;
    }
    if (FinishGroup(d, k, file) < 0)
        return;
    RedrawEverything(d);
}

void ALIGN_DeleteWitnessPointGroups()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    if (d->witnessGroups.GetSize() == 0) {
        Box("立会点グループは登録されていません", "処理不能", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    DLG_STRINGS names;
    // The names are listed in group order, which lets the chosen position serve as the group
    // index. A group without an entry is listed by its own label.
    for (INT_PTR i = 0; i < d->witnessGroups.GetSize(); ++i)
        names.Add(i < d->witnessEntries.GetSize() ? d->witnessEntries[i].name : d->witnessGroups[i].label);
    int chosen = CONSTRUCT_ChooseLayerToDelete(names);
    if (chosen == -1)
        return;
    WIT_RemoveGroups(d, chosen);
    RedrawEverything(d);
}

// ---- display conditions -----------------------------------------------------------------------

namespace {

// Colours of the data object are 0x40BBGGRR; the swatches hold plain COLORREFs.
COLORREF SwatchOf(unsigned int colour) { return (COLORREF)(colour & 0x00FFFFFF); }
// Puts back the 0x40 high byte that SwatchOf strips: swatch 0x000080FF (red 255, green 128)
// becomes 0x400080FF.
unsigned int ColourOf(COLORREF swatch) { return 0x40000000u | (unsigned int)(swatch & 0x00FFFFFF); }

struct LAYER_ROW {
    CString name;
    unsigned char shown;
    COLORREF colour;
};

// Edits copies of the display settings. The controls are bound to the members' addresses, and the
// data object stays untouched until Apply, so cancelling needs no undo.
class WITNESS_CONDITIONS_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit WITNESS_CONDITIONS_DIALOG(REGISTERED_DATA_CLASS* d) : data(d)
    {
        mode = d->witnessDisplay.perGroupColour;
        shown = d->witnessDisplay.shown;
        colour = SwatchOf(d->witnessDisplay.colour);
        size = d->witnessDisplay.markSize;
        rows.resize(d->witnessEntries.GetSize());
        for (INT_PTR i = 0; i < d->witnessEntries.GetSize(); ++i) {
            rows[i].name = d->witnessEntries[i].name;
            rows[i].shown = d->witnessEntries[i].shown;
            rows[i].colour = SwatchOf(d->witnessEntries[i].colour);
        }
    }
    int DescribeRows() override
    {
        DLG_STRINGS modes;
        modes.Add("全レイヤを以下の共通表示条件で表示");
        modes.Add("各レイヤの設定条件により表示");
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_RIGHT, "表示モード： ", 50, 0, 2);
        DLG_CONTROL_KIND combo = {DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)};
        modeId = DLG_AddControl(row, &mode, nullptr, combo, 150, 0, 0);
        DLG_SetControlList(row, modeId, &modes);

        row = DLG_StartRow(this);
        shownId = DLG_AddCheckBox(row, &shown, DLG_TYPE_U8, " 表示", 35, 0, 6);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_RIGHT, "指定色: ", 35, 0, 2);
        DLG_CONTROL_KIND swatch = {DLG_TYPE_TEXT, DLG_CLASS_STATIC, WS_EX_CLIENTEDGE,
                                   (int)(WS_CHILD | WS_VISIBLE | SS_NOTIFY)};
        colourId = DLG_AddControl(row, &colour, nullptr, swatch, 25, 0, 6);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_RIGHT, "大きさ", 25, 0, 2);
        DLG_CONTROL_KIND edit = {DLG_TYPE_U8, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL)};
        // The size is bound as an unsigned byte, so it can hold 0 to 255 at most.
        sizeId = DLG_AddControl(row, &size, nullptr, edit, 25, 0, 0);

        row = DLG_StartRow(this);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, "レイヤ名", 120, 0, 2);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, "表示", 25, 0, 2);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_CENTER, "指定色", 30, 0, 0);
        // The controls keep the addresses of these elements, so rows must not be resized once they
        // are described; the constructor gives it its final length.
        for (LAYER_ROW& r : rows) {
            row = DLG_StartRow(this);
            DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_SUNKEN, r.name, 120, 0, 2);
            DLG_AddCheckBox(row, &r.shown, DLG_TYPE_U8, "", 25, 0, 2);
            DLG_AddControl(row, &r.colour, nullptr, swatch, 30, 0, 0);
        }

        row = DLG_StartRow(this);
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        // The push buttons have no value of their own and share dummy as the variable they are
        // bound to.
        okId = DLG_AddControl(row, &dummy, " 更 新 ", button, 40, 60, 6);
        cancelId = DLG_AddControl(row, &dummy, " 中 止 ", button, 40, 0, 0);
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == okId) {
            // Every control is read again: a press may come without the last edit losing the
            // focus. A value the kit refuses keeps the dialog open with its message.
            if (DLG_ValidateAndReport(this))
                return;
            DLG_End(this, 1);
        } else if ((UINT)id == cancelId) {
            DLG_End(this, 0);
        }
    }
    // Copies the edited values back; true when anything changed.
    bool Apply()
    {
        DATA_WITNESS_DISPLAY& b = data->witnessDisplay;
        // Compared before anything is overwritten. Stored colours go through SwatchOf, because
        // 0x400000FF and the swatch 0x000000FF are the same colour but unequal as numbers.
        bool changed = b.perGroupColour != mode || b.shown != shown || SwatchOf(b.colour) != colour ||
                       b.markSize != size;
        b.perGroupColour = mode;
        b.shown = shown ? 1 : 0;
        b.colour = ColourOf(colour);
        b.markSize = size;
        for (size_t i = 0; i < rows.size() && (INT_PTR)i < data->witnessEntries.GetSize(); ++i) {
            DATA_WITNESS_ENTRY& e = data->witnessEntries[(INT_PTR)i];
            unsigned char s = rows[i].shown ? 1 : 0;
            // An unchanged entry is not written at all, so its stored colour keeps its high byte
            // as it was.
            if (e.shown != s || SwatchOf(e.colour) != rows[i].colour) {
                e.shown = s;
                e.colour = ColourOf(rows[i].colour);
                changed = true;
            }
        }
        return changed;
    }

    // Borrowed from the caller and not freed here; it must outlive the dialog.
    REGISTERED_DATA_CLASS* data;
    unsigned char mode = 1, shown = 1, size = 3, dummy = 0;
    COLORREF colour = 0;
    std::vector<LAYER_ROW> rows;
    UINT modeId = 0, shownId = 0, colourId = 0, sizeId = 0, okId = 0, cancelId = 0;
};

}  // namespace

void DISP_WitnessPointConditions()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    WITNESS_CONDITIONS_DIALOG* dialog = new WITNESS_CONDITIONS_DIALOG(d);
    DLG_SetLayoutDefaults(dialog);
    int result = DLG_RunLayoutModal(dialog, "立会点の表示条件設定", APP_BoxOwner());
    // Apply runs just for the update button's result of 1, and before the delete, since the edited
    // values live in the dialog.
    bool changed = result == 1 && dialog->Apply();
    delete dialog;
    if (changed)
        RedrawEverything(d);
}
