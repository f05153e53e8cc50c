// The documents of a witness-point information folder: listed in a tree with the shell's icons,
// opened with the shell or copied to a folder the user chooses.
#include "construct/witness.h"
#include "map2d/map_view.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_folder.h"
#include "ui/dlg_folder.h"
#include "ui/dlg_layout.h"
#include <commctrl.h>
#include <shellapi.h>

DOC_ENTRY::~DOC_ENTRY() { DOC_FreeEntries(&children); }

void DOC_FreeEntries(DOC_ENTRY_LIST* entries)
{
    for (INT_PTR i = 0; i < entries->GetSize(); ++i)
        delete (*entries)[i];
    entries->RemoveAll();
}

int DOC_ListFolder(const char* folder, DOC_ENTRY_LIST* entries)
{
    CString pattern;
    pattern.Format("%s\\*.*", folder);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) {
        CString text;
        text.Format("指定のﾌｫﾙﾀﾞｰ[ %s ]がありません。", folder);
        MSG_Box(APP_BoxOwner(), text, "ﾌｫﾙﾀﾞｰ指定誤り", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
            continue;
        const bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && fd.cFileName[0] == '.')
            continue;
        DOC_ENTRY* e = new DOC_ENTRY;
        e->name = fd.cFileName;
        e->folder = isFolder ? 1 : 0;
        e->image = -1;
        entries->Add(e);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return 0;
}

int DOC_FillTree(const char* folder, DOC_ENTRY_LIST* entries, HIMAGELIST images)
{
    if (DOC_ListFolder(folder, entries))
        return -1;
    for (INT_PTR i = 0; i < entries->GetSize(); ++i) {
        DOC_ENTRY* e = (*entries)[i];
        CString path;
        path.Format("%s\\%s", folder, (const char*)e->name);
        if (images) {
            SHFILEINFOA info = {};
            if (SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) && info.hIcon) {
                e->image = (short)ImageList_AddIcon(images, info.hIcon);
                DestroyIcon(info.hIcon);
            } else {
                CString text;
                text.Format("ﾌｧｲﾙ[ %s ]のｱｲｺﾝが発見できません。\nこのﾌｧｲﾙを開くためのｱﾌﾟﾘｹｰｼｮﾝがｲﾝｽﾄｰﾙ\n"
                            "されていないためと思われます。",
                            (const char*)path);
                MSG_Box(APP_BoxOwner(), text, "警告", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            }
        }
        if (e->folder && DOC_FillTree(path, &e->children, images) < 0)
            return -1;
    }
    return 0;
}

namespace {

const char kGuide[] = "資料名をｸﾘｯｸで選択し\n[ 資料の参照 ]又は[ 資料の複写 ]ﾎﾞﾀﾝを押してください。\n"
                      "資料名をﾀﾞﾌﾞﾙｸﾘｯｸしても参照することができます。";

class DOC_LIST_DIALOG : public DLG_LAYOUT_CLASS {
public:
    explicit DOC_LIST_DIALOG(const char* folder) : root(folder) {}
    ~DOC_LIST_DIALOG() override
    {
        DOC_FreeEntries(&entries);
        if (images)
            ImageList_Destroy(images);
    }
    int DescribeRows() override
    {
        DLG_CONTROL_ROW* row = DLG_StartRow(this, 30);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, kGuide, 200, 0, 0);
        row = DLG_StartRow(this, 200);
        DLG_CONTROL_KIND tree = {DLG_TYPE_U8, DLG_CLASS_TREEVIEW, WS_EX_CLIENTEDGE,
                                 (int)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                                       TVS_LINESATROOT | TVS_SHOWSELALWAYS)};
        treeId = DLG_AddControl(row, nullptr, nullptr, tree, 200, 0, 0);
        row = DLG_StartRow(this);
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        copyId = DLG_AddControl(row, &dummy, "資料の複写", button, 50, 30, 4);
        openId = DLG_AddControl(row, &dummy, "資料の参照", button, 50, 0, 4);
        closeId = DLG_AddControl(row, &dummy, "閉じる", button, 40, 0, 0);
        return 0;
    }
    int OnControlsBound(int) override
    {
        treeWindow = GetDlgItem(window, treeId);
        images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 16, 16);
        if (treeWindow && images)
            TreeView_SetImageList(treeWindow, images, TVSIL_NORMAL);
        DOC_FillTree(root, &entries, images);
        Insert(entries, TVI_ROOT);
        HTREEITEM first = treeWindow ? TreeView_GetRoot(treeWindow) : NULL;
        if (first)
            TreeView_EnsureVisible(treeWindow, first);
        SendMessageA(window, DM_SETDEFID, closeId, 0);
        DLG_SetFocusScrolled(this, closeId);
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if ((UINT)id == closeId)
            DLG_End(this, 0);
        else if ((UINT)id == openId)
            OpenSelected();
        else if ((UINT)id == copyId)
            CopySelected();
    }
    void OnNotifyItem(int id, NMHDR* header) override
    {
        if ((UINT)id == treeId && header && header->code == NM_DBLCLK)
            OpenSelected();
    }

private:
    void Insert(const DOC_ENTRY_LIST& list, HTREEITEM parent)
    {
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            const DOC_ENTRY* e = list[i];
            TVINSERTSTRUCTA ins = {};
            ins.hParent = parent;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
            ins.item.pszText = const_cast<char*>((const char*)e->name);
            ins.item.iImage = ins.item.iSelectedImage = e->image;
            ins.item.cChildren = e->folder ? 1 : 0;
            ins.item.lParam = (LPARAM)e;
            HTREEITEM item = (HTREEITEM)SendMessageA(treeWindow, TVM_INSERTITEMA, 0, (LPARAM)&ins);
            if (item && e->folder)
                Insert(e->children, item);
        }
    }
    // The selected entry and its full path, rebuilt from the root down to it; null when none.
    const DOC_ENTRY* Selected(CString* path)
    {
        HTREEITEM item = treeWindow ? TreeView_GetSelection(treeWindow) : NULL;
        if (!item) {
            MSG_Box(window, "資料名をｸﾘｯｸで選択してください。", "警告", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return nullptr;
        }
        CString relative;
        const DOC_ENTRY* chosen = nullptr;
        for (HTREEITEM at = item; at; at = TreeView_GetParent(treeWindow, at)) {
            TVITEMA tv = {};
            tv.mask = TVIF_PARAM;
            tv.hItem = at;
            SendMessageA(treeWindow, TVM_GETITEMA, 0, (LPARAM)&tv);
            const DOC_ENTRY* e = (const DOC_ENTRY*)tv.lParam;
            if (!e)
                break;
            if (!chosen)
                chosen = e;
            relative = relative.IsEmpty() ? e->name : e->name + "\\" + relative;
        }
        path->Format("%s\\%s", (const char*)root, (const char*)relative);
        return chosen;
    }
    void OpenSelected()
    {
        CString path;
        if (!Selected(&path))
            return;
        CString quoted;
        quoted.Format("\"%s\"", (const char*)path);
        MAP_OpenWithShell(quoted);
    }
    void CopySelected()
    {
        CString path;
        const DOC_ENTRY* e = Selected(&path);
        if (!e)
            return;
        char destination[MAX_PATH] = "";
        if (!DLG_BrowseFolder(window, destination, nullptr, "ｺﾋﾟｰ先ﾌｫﾙﾀﾞｰを選択して下さい。"))
            return;
        if (e->folder && MSG_Box(window, "ﾌｫﾙﾀﾞｰが選択されています。\n指定ﾌｫﾙﾀﾞｰ下のﾌｧｲﾙ全てが複写されます。", "確認",
                                 MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return;
        ShowWindow(window, SW_MINIMIZE);
        int copied = FILE_CopyTree(path, destination);
        ShowWindow(window, SW_RESTORE);
        if (copied < 0)
            MSG_Box(window, "ﾌｧｲﾙの複写に失敗しました。\n複写先の使用権等の確認をして下さい。", "警告",
                    MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    }

    CString root;
    DOC_ENTRY_LIST entries;
    HIMAGELIST images = NULL;
    HWND treeWindow = NULL;
    unsigned char dummy = 0;
    UINT treeId = 0, copyId = 0, openId = 0, closeId = 0;
};

}  // namespace

void DOC_ShowDocuments(const char* folder, HWND owner, const char* title)
{
    DOC_LIST_DIALOG* dialog = new DOC_LIST_DIALOG(folder);
    DLG_SetLayoutDefaults(dialog);
    if (!owner)
        owner = APP_BoxOwner();
    DLG_RunLayoutModal(dialog, title && title[0] ? title : "資料一覧", owner);
    delete dialog;
}
