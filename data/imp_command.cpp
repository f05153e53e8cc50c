// Point-cloud import and deletion commands.
#include "glib/glib_cursor.h"
#include "data/imp_command.h"

#include <float.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "data/data_extent.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "data/data_services.h"
#include "data/file_chooser.h"
#include "data/readers/imp_registry.h"
#include "data/text_file.h"
#include "data/view_calls.h"
#include "seams/seams_data.h"
#include "ui/dlg_items.h"

namespace {

// Gives 0 for a kind without a reader entry, which IMP_UncheckKind takes as no button to clear.
int ControlOfKind(unsigned char kind)
{
    const IMP_READER_ENTRY* e = IMP_ReaderOfKind(kind);
    return e ? e->control : 0;
}

int Box(const char* text, const char* caption, UINT type) { return MSG_Box(APP_BoxOwner(), text, caption, type | MB_TASKMODAL); }

// Counts other than 3 and 6 fall to the seven-column layout, so a record not yet previewed (count
// 0) gets X,Y,Z,I,R,G,B.
const char* FormatForColumns(int columns)
{
    return columns == 3 ? "X,Y,Z" : columns == 6 ? "X,Y,Z,R,G,B" : "X,Y,Z,I,R,G,B";
}

// Copies from the record to the controls only. Kind, mode and skip count are not refreshed here.
void ShowRecord(IMP_IMPORT_DIALOG* d)
{
    DLG_SetItemText(d, IMP_ID_FILE, d->record->fileName);
    DLG_SetItemText(d, IMP_ID_PREVIEW, d->record->preview);
    DLG_SetItemText(d, IMP_ID_FORMAT, d->record->format);
    DLG_SetItemText(d, IMP_ID_LAYER_NAME, d->record->layerName);
    DLG_SetItemValue(d, DLG_TYPE_U8, IMP_ID_SEPARATOR, &d->record->separator);
}

HWND Create(IMP_IMPORT_DIALOG* d, UINT id, int cls, DWORD style, int x, int y, int w, int h, const char* text = nullptr)
{
    HWND c = DLG_CreateControls(d, id, DLG_TYPE_U8, cls, 0, WS_CHILD | WS_VISIBLE | style, x, y, w, h);
    if (c && text)
        SetWindowTextA(c, text);
    return c;
}

}  // namespace

// Both pointers are borrowed: the dialog frees neither, so the record and the data must outlive
// it.
IMP_IMPORT_DIALOG::IMP_IMPORT_DIALOG(IMP_DIALOG_RECORD* r, REGISTERED_DATA_CLASS* d) : record(r), data(d)
{
    DLG_STYLE_BLOCK block = {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                             0, 0, 0, 0, 336, 300};
    DLG_ConstructTemplated(this, &block, "ランダムデータ入力条件設定", nullptr);
}

IMP_IMPORT_DIALOG::~IMP_IMPORT_DIALOG() {}

// Creates the controls first, since the binding calls below look them up by id. It then resets
// most of the record, so values a caller put there beforehand are lost; layerName and columnCount
// are kept.
int IMP_IMPORT_DIALOG::OnInitControls()
{
    const DWORD radio = BS_RADIOBUTTON, label = SS_LEFT;
    Create(this, 0xFFFF, DLG_CLASS_BUTTON, BS_GROUPBOX, 4, 2, 328, 26, "ファイル種別");
    // One button per reader, 45 units apart: the third (i = 2) starts at x = 100.
    for (int i = 0; i < IMP_READER_COUNT; ++i)
        Create(this, IMP_READERS[i].control, DLG_CLASS_BUTTON, radio | WS_TABSTOP, 10 + 45 * i, 12, 42, 12,
               IMP_READERS[i].caption);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 34, 60, 10, "入力ファイル名");
    Create(this, IMP_ID_FILE, DLG_CLASS_EDIT, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 66, 32, 200, 13);
    Create(this, IMP_ID_SELECT, DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 272, 31, 58, 14, "ファイル選択");
    Create(this, IMP_ID_FOLDER, DLG_CLASS_BUTTON, BS_CHECKBOX | WS_TABSTOP, 66, 48, 200, 12,
           " 同一フォルダー内のファイルを全て登録");
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 66, 40, 10, "書式　：　");
    Create(this, IMP_ID_FORMAT, DLG_CLASS_EDIT, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 66, 64, 110, 13);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 186, 66, 44, 10, "区切り文字");
    Create(this, IMP_ID_SEPARATOR, DLG_CLASS_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, 232, 64, 60, 13);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 84, 80, 10, "呼び飛ばす先頭行数");
    Create(this, IMP_ID_SKIP, DLG_CLASS_EDIT, WS_BORDER | WS_TABSTOP, 90, 82, 30, 13);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 102, 50, 10, "入力モード");
    Create(this, IMP_ID_MODE, DLG_CLASS_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, 66, 100, 100, 13);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 120, 100, 10, "レイヤーの名称指定・選択");
    Create(this, IMP_ID_LAYER_NAME, DLG_CLASS_EDIT, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 110, 118, 100, 13);
    Create(this, IMP_ID_LAYER_LIST, DLG_CLASS_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, 216, 118, 114, 13);
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 138, 320, 10, "入力書式指定に使用するの文字の説明");
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 12, 150, 318, 10,
           "Ｘ座標値：Ｘ,　Ｙ座標値：Ｙ,　標高値：Ｚ,　赤：R,　緑：G,　青：B");
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 12, 162, 318, 10, "整数反射強度：I,　実数反射強度：F,　その他（無視）：Ｎ");
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 12, 174, 318, 10, "書式指定の例　：　Ｎ，Ｘ，Ｙ，Ｚ");
    Create(this, 0xFFFF, DLG_CLASS_STATIC, label, 6, 188, 80, 10, "ファイルの内容");
    Create(this, IMP_ID_PREVIEW, DLG_CLASS_EDIT,
           WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, 6, 198,
           324, 76);
    Create(this, IMP_ID_RUN, DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 90, 280, 60, 15, "入力実行");
    Create(this, IMP_ID_STOP, DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 186, 280, 60, 15, "中　止");

    IMP_DIALOG_RECORD& r = *record;
    // 255 means that no kind was chosen yet, although TEXT is shown checked. The first choice
    // therefore counts as a change and runs IMP_SetFileKind, even for TEXT.
    r.kind = 255;
    CheckDlgButton(window, IMP_ID_TEXT, BST_CHECKED);
    for (int i = 0; i < IMP_READER_COUNT; ++i)
        if (IMP_READERS[i].control != IMP_ID_TEXT)
            CheckDlgButton(window, IMP_READERS[i].control, BST_UNCHECKED);
    r.folderFlag = 0;
    CheckDlgButton(window, IMP_ID_FOLDER, BST_UNCHECKED);
    // The limits are the full range of the unsigned char skipCount.
    unsigned char lo = 0, hi = 255;
    DLG_BindEdit(this, DLG_TYPE_U8, IMP_ID_SKIP, &r.skipCount, 0, &lo, &hi);
    r.fileName.Empty();
    DLG_BindTextEdit(this, IMP_ID_FILE, &r.fileName, 0);
    r.format = "X,Y,Z,I,R,G,B";
    DLG_BindTextEdit(this, IMP_ID_FORMAT, &r.format, 0);
    // The value is the line's position in the list: 0 comma, 1 space, 2 tab. IMP_PreviewFile
    // stores the same numbers, so the order of the lines must not change.
    r.separator = 0;
    DLG_BindComboBoxArgs(this, DLG_TYPE_U8, IMP_ID_SEPARATOR, &r.separator, DLG_SplitLines("カンマ\nスペース\nTAB\n"));
    // Also a list position: 0 makes a new layer, 1 appends to an existing one, 2 replaces one. The
    // import command tests for 0.
    r.mode = 0;
    DLG_BindComboBoxArgs(this, DLG_TYPE_U8, IMP_ID_MODE, &r.mode,
                         DLG_SplitLines("新規ﾚｲﾔｰに 登録\n既存ﾚｲﾔｰに 追加\n既存ﾚｲﾔｰを 置換\n"));
    DLG_BindTextEdit(this, IMP_ID_LAYER_NAME, &r.layerName, 0);
    EnableWindow(GetDlgItem(window, IMP_ID_LAYER_NAME), TRUE);
    EnableWindow(GetDlgItem(window, IMP_ID_LAYER_LIST), TRUE);
    // Lines follow the order of pointEntries, so the chosen position can serve as a layer index.
    // Without entries the list stays unbound and layerIndex keeps its value.
    if (data && data->pointEntries.GetSize() > 0) {
        CString names;
        for (INT_PTR i = 0; i < data->pointEntries.GetSize(); ++i) {
            CString line;
            line.Format("%s\n", (const char*)data->pointEntries[i].name);
            names += line;
        }
        DLG_BindComboBoxArgs(this, DLG_TYPE_I16, IMP_ID_LAYER_LIST, &r.layerIndex, DLG_SplitLines(names));
    }
    // The mode starts at 0, where the layer is named and not picked. OnComboSelChange enables the
    // list for the other modes.
    EnableWindow(GetDlgItem(window, IMP_ID_LAYER_LIST), FALSE);
    r.preview.Empty();
    DLG_SetItemText(this, IMP_ID_PREVIEW, "");
    return 0;
}

// Finds the button from the kind still in the record, so it has to run before a new kind is
// stored.
void IMP_UncheckKind(IMP_IMPORT_DIALOG* d)
{
    int id = ControlOfKind(d->record->kind);
    if (id)
        CheckDlgButton(d->window, id, BST_UNCHECKED);
}

// The buttons are plain BS_RADIOBUTTON controls, which Windows does not clear by itself, so this
// keeps just one checked. It also empties the preview and replaces the format; a caller that wants
// either from the file must fill it in afterwards.
void IMP_SetFileKind(IMP_IMPORT_DIALOG* d, unsigned char kind, const char* format)
{
    IMP_UncheckKind(d);
    // The TEXT button shows checked before any kind was chosen.
    CheckDlgButton(d->window, IMP_ID_TEXT, BST_UNCHECKED);
    d->record->kind = kind;
    CheckDlgButton(d->window, ControlOfKind(kind), BST_CHECKED);
    d->record->preview.Empty();
    DLG_SetItemText(d, IMP_ID_PREVIEW, "");
    d->record->format = format;
    DLG_SetItemText(d, IMP_ID_FORMAT, format);
}

// Needs the column count that IMP_PreviewFile leaves in the record. With 6 columns the format
// becomes X,Y,Z,R,G,B.
void IMP_SetTextKind(IMP_IMPORT_DIALOG* d)
{
    d->record->format = FormatForColumns(d->record->columnCount);
    DLG_SetItemText(d, IMP_ID_FORMAT, d->record->format);
}

int IMP_KindControlFromExtension(const char* fileName) { return IMP_ReaderOfFileName(fileName)->control; }

// Looks at the record, not at the controls, so edits must have been committed before the call.
int IMP_CheckImportDialog(IMP_IMPORT_DIALOG* d)
{
    IMP_DIALOG_RECORD& r = *d->record;
    if (r.fileName.IsEmpty()) {
        Box("ﾌｧｲﾙが選択されていません", "警告", MB_ICONEXCLAMATION);
        return 1;
    }
    const IMP_READER_ENTRY* reader = IMP_ReaderOfKind(r.kind);
    // A reader with a fixed layout passes even with an empty format. A kind without a reader entry
    // goes on to the format test.
    if (reader && !reader->needsLayout)
        return 0;
    if (r.format.IsEmpty()) {
        Box("書式が指定されていません", "警告", MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}

bool IMP_PreviewFile(IMP_DIALOG_RECORD* r, const char* fileName)
{
    FILE* f = fopen(fileName, "rt");
    if (!f)
        return false;
    TEXT_FILE_CLASS* reader = IMP_TextFileAttachStream(f);
    IMP_TextFileSetSeparators(reader, ", \t");
    r->preview.Empty();
    CStringArray fields;
    // Each line overwrites columnCount, and separator too if it holds one, so the last line
    // previewed decides. An empty file leaves both as they were.
    for (int i = 0; i < 25; ++i) {
        char* line = IMP_TextFileNextLine(reader);
        if (!line)
            break;
        CString shown;
        // A multiline edit control breaks lines only at a carriage return plus line feed.
        shown.Format("%s\r\n", line);
        r->preview += shown;
        bool comma = strchr(line, ',') != NULL, tab = strchr(line, '\t') != NULL, blank = strchr(line, ' ') != NULL;
        IMP_TextFileSplitLine(reader, &fields);
        r->columnCount = (short)fields.GetSize();
        // A comma wins over a tab and a tab over a blank: "10, 20, 30" holds commas and blanks and
        // gives 0.
        if (comma)
            r->separator = 0;
        else if (tab)
            r->separator = 2;
        else if (blank)
            r->separator = 1;
    }
    // The reader works on f, so it goes first and the stream is closed after it.
    IMP_TextFileDestroy(reader);
    fclose(f);
    return true;
}

// The kind is set first, because that clears the preview and the format; only then is the file
// previewed and the format fitted to its columns. A file that cannot be opened stays selected
// after the message.
void IMP_SelectPointFile(IMP_IMPORT_DIALOG* d)
{
    IMP_DIALOG_RECORD& r = *d->record;
    // DATA_ChooseOpenFile leaves the name alone on cancel, so emptying it here makes a cancelled
    // choice mean no file, which IMP_CheckImportDialog refuses.
    r.fileName.Empty();
    GLIB_EraseCursor();
    // Held in a local because the structure below keeps only the pointer from c_str(), which must
    // stay valid during the dialog.
    const std::string filter = IMP_ReaderChooserFilter();
    DATA_OPEN_FILE what = {"入力点群ﾌｧｲﾙを選択して下さい", filter.c_str(), "", "txt", APP_BoxOwner()};
    if (!DATA_ChooseOpenFile(what, &r.fileName)) {
        DLG_SetItemText(d, IMP_ID_FILE, "");
        return;
    }
    int n = r.fileName.GetLength();
    d->extension = n >= 3 ? r.fileName.Right(3) : r.fileName;
    int control = IMP_KindControlFromExtension(r.fileName);
    // Acts as if the user had pressed the reader's button, so both ways of choosing a kind share
    // one path.
    d->OnButtonClicked(control);
    if (!IMP_PreviewFile(&r, r.fileName)) {
        Box("ﾌｧｲﾙをｵｰﾌﾟﾝできません", "警告", MB_ICONEXCLAMATION);
        DLG_SetItemText(d, IMP_ID_FILE, r.fileName);
        return;
    }
    // The button step above could use only the column count from before this preview, so the text
    // format is set again now.
    if (r.kind == IMP_KIND_TEXT)
        IMP_SetTextKind(d);
    // A name already in the record is kept, also when another file is selected.
    if (r.layerName.IsEmpty())
        IMP_GetFileTitle(r.fileName, &r.layerName);
    ShowRecord(d);
}

void IMP_IMPORT_DIALOG::OnButtonClicked(int id)
{
    if (const IMP_READER_ENTRY* k = IMP_ReaderOfControl(id)) {
        // Pressing the button of the current kind does nothing, so the format and the preview are
        // not reset.
        if (record->kind != k->kind)
            IMP_SetFileKind(this, k->kind, k->layout ? k->layout : FormatForColumns(record->columnCount));
        return;
    }
    switch (id) {
    case IMP_ID_SELECT:
        IMP_SelectPointFile(this);
        break;
    case IMP_ID_RUN:
        // Validation comes before the check of the record, and a failure in either keeps the
        // dialog open. Only the answer 1 lets IMP_ImportPointFiles go on.
        if (DLG_ValidateAndReport(this) != 0)
            break;
        if (IMP_CheckImportDialog(this) == 0)
            DLG_End(this, 1);
        break;
    case IMP_ID_STOP:
        DLG_End(this, 0);
        break;
    case IMP_ID_FOLDER:
        // A BS_CHECKBOX control does not toggle by itself, so the flag and the check mark are
        // changed together.
        record->folderFlag = record->folderFlag ? 0 : 1;
        CheckDlgButton(window, IMP_ID_FOLDER, record->folderFlag ? BST_CHECKED : BST_UNCHECKED);
        break;
    default:
        break;
    }
}

void IMP_IMPORT_DIALOG::OnComboSelChange(int id)
{
    if (id != IMP_ID_MODE)
        return;
    // Brings the new choice into the record, since the tests below read record->mode.
    DLG_CommitItem(this, IMP_ID_MODE, DLG_TYPE_U8, DLG_CLASS_COMBOBOX, &record->mode);
    HWND name = GetDlgItem(window, IMP_ID_LAYER_NAME), list = GetDlgItem(window, IMP_ID_LAYER_LIST);
    if (record->mode == 0) {
        EnableWindow(list, FALSE);
        EnableWindow(name, TRUE);
        // Going back to a new layer replaces the layer name with the title of the selected file,
        // if there is one.
        if (!record->fileName.IsEmpty()) {
            IMP_GetFileTitle(record->fileName, &record->layerName);
            DLG_SetItemText(this, IMP_ID_LAYER_NAME, record->layerName);
        }
        return;
    }
    if (data && data->pointLayers.GetSize() > 0) {
        EnableWindow(name, FALSE);
        if (!IsWindowEnabled(list))
            EnableWindow(list, TRUE);
        return;
    }
    Box("点群レイヤは登録されていません\n新規登録モードを指定して下さい", "処理不能", MB_ICONEXCLAMATION);
    // Appending and replacing need a layer to work on. Without one the mode returns to 0, in the
    // record and in the control.
    record->mode = 0;
    DLG_SetItemValue(this, DLG_TYPE_U8, IMP_ID_MODE, &record->mode);
}

// ---- the commands ------------------------------------------------------------------------

void IMP_FillRequest(const IMP_DIALOG_RECORD* r, REGISTERED_DATA_CLASS* data, IMPORT_REQUEST* q)
{
    q->kind = r->kind;
    q->format = r->format;
    q->filePath = r->fileName;
    q->intensityKind = r->format.Find('I') >= 0 ? 1 : r->format.Find('F') >= 0 ? 2 : 0;
    bool colours = r->format.Find('R') >= 0;
    q->colourFlag = colours ? 1 : 2;
    // Changes the display defaults shared by the layers, not just the request, so the import
    // command saves the old value beforehand.
    if (data)
        data->displayDefaults.pointBatch = colours ? 0 : 1;
    q->separator = r->separator;
    q->mode = r->mode;
    q->folderFlag = r->folderFlag;
    q->skipCount = r->skipCount;
}

// The extent holds minimum and maximum in pairs: x at 0 and 1, y at 2 and 3, z at 4 and 5. The
// call below takes the three minima first, then the three maxima.
void DATA_RecomputeExtent(REGISTERED_DATA_CLASS* d)
{
    double* e = d->extent;
    // Starts inside out, so that the first coordinate found replaces both ends of its axis.
    e[0] = e[2] = e[4] = DBL_MAX;
    e[1] = e[3] = e[5] = -DBL_MAX;
    DATA_GetPointExtent(d, &e[0], &e[2], &e[4], &e[1], &e[3], &e[5]);
    for (int axis = 0; axis < 3; ++axis)
        if (e[2 * axis] == DBL_MAX) {  // no data along this axis
            e[2 * axis] = 0.0;
            e[2 * axis + 1] = 0.0;
        }
}

void IMP_RemovePointLayer(REGISTERED_DATA_CLASS* d, INT_PTR index) { DATA_RemovePointLayer(d, index); }

// The current layer points into pointLayers, so it is cleared before the array is emptied. Entries
// and layers share their indices and must be emptied together.
void IMP_RemoveAllPointLayers(REGISTERED_DATA_CLASS* d)
{
    d->currentLayer = nullptr;
    d->pointLayers.RemoveAll();
    d->pointEntries.RemoveAll();
}

// Zooms to the stored extent, so DATA_RecomputeExtent has to run first. The flag is reset even
// when no 3D window is open.
void DATA_Reopen3DView(REGISTERED_DATA_CLASS* d)
{
    GLIB_ZoomToDataExtent();
    d->display3d.flag = 0;
    if (d->view3d.window) {
        // The context is given up while its window still exists.
        DATA_ReleaseView3DContext(&d->view3d);
        DATA_DestroyView3DWindow(&d->view3d);
        DATA_OpenView3D(d);
    }
}

namespace {
// Compares addresses and returns -1 for a null pointer or one outside the array.
INT_PTR IndexOf(REGISTERED_DATA_CLASS* d, POINT_LAYER_RECORD* layer)
{
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i)
        if (&d->pointLayers[i] == layer)
            return i;
    return -1;
}
}  // namespace

// Runs the dialog, picks or adds the target layer, reads the file into it, then refreshes the
// extent, the colours and the views. If nothing was read, the earlier current layer and point
// batch setting are put back, and an added layer is removed.
void IMP_ImportPointFiles()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    // Also stops when a current layer is set while the layer array is empty.
    if (!d || (d->pointLayers.GetSize() == 0 && d->currentLayer))
        return;
    IMP_DIALOG_RECORD record;
    IMP_IMPORT_DIALOG* dialog = new IMP_IMPORT_DIALOG(&record, d);
    dialog->owner = APP_BoxOwner();
    // Stays 0 if the dialog cannot be created, which then counts as cancelled.
    int result = 0;
    if (DLG_CreateModeless(dialog))
        result = DLG_RunInGraphicsLoop(dialog);
    delete dialog;
    if (result != 1)
        return;
    const IMP_READER_ENTRY* reader = IMP_ReaderOfKind(record.kind);
    // Tested before a layer is added, so refusing needs no undoing. A kind without a reader entry
    // is refused too when lines are to be skipped.
    if (record.skipCount != 0 && !(reader && reader->skipsLines)) {
        Box("指定書式のファイルでは「先頭行を無視する機能」は使用できません", "エラー", MB_ICONSTOP);
        return;
    }
    // Kept as an index and not as a pointer, because adding or removing a layer may move the
    // array's elements.
    INT_PTR previous = IndexOf(d, d->currentLayer);
    INT_PTR index;
    if (record.mode == 0) {
        // Added without a name; the name from the dialog is set only once points have been read.
        index = DATA_AddPointLayer(d, "");
    } else {
        index = record.layerIndex;
        if (index < 0 || index >= d->pointLayers.GetSize()) {
            Box("点群レイヤは登録されていません\n新規登録モードを指定して下さい", "処理不能", MB_ICONEXCLAMATION);
            return;
        }
    }
    // A replaced layer keeps its points until the new file has been read (the registration
    // swaps them in only on success).
    POINT_LAYER_RECORD* layer = &d->pointLayers[index];
    d->currentLayer = layer;
    layer->displayDefaults = &d->displayDefaults;
    IMPORT_REQUEST request;
    // IMP_FillRequest overwrites this setting, so it is saved first for the failure path.
    const unsigned char pointBatch = d->displayDefaults.pointBatch;
    IMP_FillRequest(&record, d, &request);
    long n = IMP_RegisterRequest(layer, &request);
    if (n <= 0) {
        // Nothing was read: the points are drawn as before, and the current layer stays.
        d->displayDefaults.pointBatch = pointBatch;
        if (record.mode != 0)
            d->currentLayer = previous >= 0 && previous < d->pointLayers.GetSize() ? &d->pointLayers[previous] : nullptr;
    }
    if (record.mode == 0) {
        if (n <= 0) {
            IMP_RemovePointLayer(d, index);
            // Looked up again after the removal, because the array has changed. An index of -1
            // gives null.
            d->currentLayer = previous >= 0 && previous < d->pointLayers.GetSize() ? &d->pointLayers[previous] : nullptr;
            return;
        }
        d->pointEntries[index].name = record.layerName;
    }
    if (n <= 0)
        return;
    // The new extent must be known before the elevation colours and the zoom below use it.
    DATA_RecomputeExtent(d);
    // With several layers, each is coloured over the common height range, so that equal heights
    // look alike across layers.
    if (d->pointLayers.GetSize() > 1) {
        double z[2] = {d->extent[4], d->extent[5]};
        for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i)
            IMP_ColourByElevation(&d->pointLayers[i], z);
    }
    if (!d->pointDisplay.shown)
        d->pointDisplay.shown = 1;
    GLIB_ZoomToDataExtent();
    GLIB_RedrawAllGroups();
    d->display3d.flag = 0;
    if (d->view3d.window) {
        DATA_CloseView3D(&d->view3d);
        DATA_OpenView3D(d);
    }
}

// ---- deletion ----------------------------------------------------------------------------

namespace {

// Ends with -1 for stop, -100 for all layers, or the index of the selected layer (0 and up).
class DELETE_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit DELETE_DIALOG(REGISTERED_DATA_CLASS* d) : data(d) {}
    int DescribeRows() override
    {
        DLG_STRINGS names;
        // Added in array order, so a line's position in the list box is the layer's index.
        for (INT_PTR i = 0; i < data->pointEntries.GetSize(); ++i)
            names.Add(data->pointEntries[i].name);
        DLG_CONTROL_ROW* row = DLG_StartRow(this, 80);
        DLG_CONTROL_KIND list = {DLG_TYPE_I32, DLG_CLASS_LISTBOX, WS_EX_CLIENTEDGE,
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY};
        // The layout code hands out the control ids, so they are kept for OnButtonClicked to
        // compare with.
        listId = DLG_AddControl(row, &selected, "", list, 180, 0, 0);
        DLG_SetControlList(row, listId, &names);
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
        bool all = (UINT)id == allId;
        // Other controls, such as the list box, must not start a deletion.
        if (!all && (UINT)id != selectedId)
            return;
        int chosen = -1;
        if (!all) {
            HWND box = GetDlgItem(window, listId);
            // LB_GETCURSEL answers LB_ERR (-1) when no line is selected.
            chosen = (int)SendMessageA(box, LB_GETCURSEL, 0, 0);
            if (chosen < 0)
                return;  // nothing selected: nothing to delete
        }
        CString text;
        text.Format("%s点群レイヤを削除します", all ? "全ての" : "選択された");
        // Any answer but Yes leaves the dialog open, so another layer can be picked.
        if (Box(text, "確認", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        DLG_End(this, all ? -100 : chosen);
    }

    REGISTERED_DATA_CLASS* data;
    int selected = 0;
    unsigned char dummy = 0;
    UINT listId = 0, selectedId = 0, allId = 0, stopId = 0;
};

}  // namespace

// Deletes what the dialog's result names, then updates the extent and the 3D view. Stopping
// returns before either, so nothing is redrawn.
void IMP_DeletePointLayers()
{
    REGISTERED_DATA_CLASS* d = DATA_Registered;
    if (!d)
        return;
    if (d->pointEntries.GetSize() == 0) {
        Box("点群レイヤは登録されていません", "処理不能", MB_ICONEXCLAMATION);
        return;
    }
    DELETE_DIALOG* dialog = new DELETE_DIALOG(d);
    DLG_SetLayoutDefaults(dialog);
    // If the dialog cannot be created, this value has the same effect as the stop button.
    int result = -1;
    if (DLG_CreateLayoutModeless(dialog, "＜ 削除する点群レイヤを選択 ＞", APP_BoxOwner(), 9))
        result = DLG_RunInGraphicsLoop(dialog);
    delete dialog;
    if (result == -100) {
        IMP_RemoveAllPointLayers(d);
    } else if (result >= 0 && result < d->pointLayers.GetSize()) {
        // Both arrays lose their element in the one call, which keeps entry and layer indices in
        // step.
        IMP_RemovePointLayer(d, result);
    } else {
        return;
    }
    // Comes first because DATA_Reopen3DView zooms to this extent.
    DATA_RecomputeExtent(d);
    DATA_Reopen3DView(d);
}
