// The point-cloud import and deletion commands of the menu, with their dialogs.
#pragma once
#include "afx.h"
#include "ui/dlg_base.h"
#include "ui/dlg_layout.h"

class REGISTERED_DATA_CLASS;

// Control ids of the import dialog "ランダムデータ入力条件設定".
enum {
    IMP_ID_TEXT = 1039, IMP_ID_PTX = 1040, IMP_ID_PTS = 1041, IMP_ID_LAS = 1042, IMP_ID_LMS = 1047,
    IMP_ID_XML = 1055, IMP_ID_CL3 = 1056,
    IMP_ID_FILE = 1058, IMP_ID_SELECT = 1081, IMP_ID_FORMAT = 1082, IMP_ID_RUN = 1083, IMP_ID_STOP = 1084,
    IMP_ID_PREVIEW = 1085, IMP_ID_LAYER_NAME = 1086, IMP_ID_LAYER_LIST = 1087, IMP_ID_SEPARATOR = 1096,
    IMP_ID_MODE = 1080, IMP_ID_FOLDER = 1100, IMP_ID_SKIP = 1102
};

// What the import dialog edits.
struct IMP_DIALOG_RECORD {
    unsigned char kind = 255;
    CString fileName;
    CString format = "X,Y,Z,I,R,G,B";
    unsigned char separator = 0;
    unsigned char mode = 0;
    unsigned char folderFlag = 0;
    unsigned char skipCount = 0;
    short columnCount = 0;
    short layerIndex = 0;
    CString layerName;
    CString preview;
};

class IMP_IMPORT_DIALOG : public DLG_BASE_CLASS {
public:
    IMP_IMPORT_DIALOG(IMP_DIALOG_RECORD* record, REGISTERED_DATA_CLASS* data);
    ~IMP_IMPORT_DIALOG() override;
    int OnInitControls() override;
    void OnButtonClicked(int id) override;
    void OnComboSelChange(int id) override;

    IMP_DIALOG_RECORD* record;
    REGISTERED_DATA_CLASS* data;
    CString extension;  // last three characters of the chosen file
};

void IMP_ImportPointFiles();
void IMP_DeletePointLayers();
void DATA_Reopen3DView(REGISTERED_DATA_CLASS* data);

// Dialog steps.
void IMP_SelectPointFile(IMP_IMPORT_DIALOG* dialog);
int IMP_KindControlFromExtension(const char* fileName);
void IMP_SetFileKind(IMP_IMPORT_DIALOG* dialog, unsigned char kind, const char* format);
void IMP_UncheckKind(IMP_IMPORT_DIALOG* dialog);
void IMP_SetTextKind(IMP_IMPORT_DIALOG* dialog);
// 0 when the dialog's values may be used, 1 after the message.
int IMP_CheckImportDialog(IMP_IMPORT_DIALOG* dialog);
struct IMPORT_REQUEST;
void IMP_FillRequest(const IMP_DIALOG_RECORD* record, REGISTERED_DATA_CLASS* data, IMPORT_REQUEST* request);
// Previews up to 25 lines of a file into the record; false when the file cannot be opened.
bool IMP_PreviewFile(IMP_DIALOG_RECORD* record, const char* fileName);
void IMP_RemovePointLayer(REGISTERED_DATA_CLASS* data, INT_PTR index);
void IMP_RemoveAllPointLayers(REGISTERED_DATA_CLASS* data);
// Resets the extent of all data and widens it by every layer (axes without data become 0.0).
void DATA_RecomputeExtent(REGISTERED_DATA_CLASS* data);
