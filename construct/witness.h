// Witness-point groups (立会点): one group per information folder, read from a point file in the
// folder's sub-folder "点群", each with its own layer entry; and the documents of a folder.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "afx.h"
#include "data/data_services.h"

class REGISTERED_DATA_CLASS;

// Reads "name, X, Y, Z" lines (",", tab or blanks between fields; quoted fields with doubled
// quotes) into the group's points; the first line whose X, Y or Z is not a number ends the
// reading, the points before it stay. The number of points in the group; 0 with the message
// "ﾌｧｲﾙをｵｰﾌﾟﾝできません" when the file cannot be opened.
int IMP_ReadWitnessPointFile(const char* path, WITNESS_GROUP_RECORD* group);

// Folder chooser "立会点情報フォルダー選択"; the chosen folder becomes the group's, and its
// sub-folders "点群" and "資料" must exist. 0 ok, 1 cancelled or incomplete.
int WIT_ChooseInfoFolder(WITNESS_GROUP_RECORD* group);
// 0 when the sub-folder of that index (0 "点群", 1 "資料") exists below the path, else 1 after
// the message naming it.
int WIT_CheckSubFolder(WITNESS_GROUP_RECORD* group, int index, const char* path);
// Open-file chooser "入力点群ﾌｧｲﾙを選択して下さい" in the folder; 0 chosen (path set), 1 cancelled.
int WIT_ChoosePointFile(const char* folder, CString* path);

// Menu 立会点: 登録 (56200), 削除 (56210), 表示条件 (56240).
void ALIGN_RegisterWitnessPoints();
void ALIGN_DeleteWitnessPointGroups();
void DISP_WitnessPointConditions();

// Registers a group from a folder and a point file without the choosers (the registration
// after its two choices); the group's index, or -1 when the file yields no point.
int WIT_AddGroup(REGISTERED_DATA_CLASS* data, const char* folder, const char* pointFile);
// Removes one group with its layer entry, or every group with index CONSTRUCT_DELETE_ALL.
void WIT_RemoveGroups(REGISTERED_DATA_CLASS* data, int index);

// ---- documents ----------------------------------------------------------------------------

struct DOC_ENTRY {
    CString name;
    unsigned char folder;      // 1 for a folder
    short image;               // index in the dialog's image list, -1 none
    CArray<DOC_ENTRY*, DOC_ENTRY*> children;
    ~DOC_ENTRY();
};
typedef CArray<DOC_ENTRY*, DOC_ENTRY*> DOC_ENTRY_LIST;

// Entries of "%s\*.*" in the order the file system gives them, without hidden entries and
// without folders whose name begins with "."; 0 ok, 1 when the folder cannot be listed (after
// the message "指定のﾌｫﾙﾀﾞｰ[ %s ]がありません。"). The entries are the caller's to delete.
int DOC_ListFolder(const char* folder, DOC_ENTRY_LIST* entries);
// Lists the folder into the entries, recursively, with each entry's small shell icon added to the
// image list (null: no icons). 0 ok, -1 when the folder cannot be listed.
int DOC_FillTree(const char* folder, DOC_ENTRY_LIST* entries, HIMAGELIST images);
// The document dialog "資料一覧" (or the title) over the folder, modal; owner null: the main
// window on the GUI thread.
void DOC_ShowDocuments(const char* folder, HWND owner, const char* title);
void DOC_FreeEntries(DOC_ENTRY_LIST* entries);
