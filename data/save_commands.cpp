// Output-file dialog and the save, restore and clear-all commands.
#include "data/save_commands.h"
#include "data/data_hooks.h"
#include "mfc/sjis.h"

#include <float.h>
#include <string.h>

#include <string>

#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "seams/seams_file.h"
#include "data/data_view3d.h"
#include "data/view_calls.h"
#include "glib/glib_group.h"
#include "seams/seams_save.h"

namespace {

// The text is passed as the argument of "%s", so a percent sign in it, such as one in a file name,
// is printed and not read as a format.
void DefaultMessage(const char* text) { GLIB_ShowMessage("%s", text); }
// The main plan view (graphic window 5) to its data extent, redrawn; the current window stays.
void DefaultPlanRedraw()
{
    short saved = GLIB_CurrentWindow;
    GLIB_CurrentWindow = 5;
    GLIB_ZoomToDataExtentRedraw();
    GLIB_CurrentWindow = saved;
}
int DefaultIs3DOpen(REGISTERED_DATA_CLASS* d) { return d->view3d.window != NULL; }
void DefaultClose3D(REGISTERED_DATA_CLASS* d) { DATA_CloseView3D(&d->view3d); }
void DefaultOpen3D(REGISTERED_DATA_CLASS* d) { DATA_OpenView3D(d); }

void NoMessage(const char*) {}
void NoZoom() {}
void NoCamera(REGISTERED_DATA_CLASS*, const double[3], const double[3]) {}
int No3DView(REGISTERED_DATA_CLASS*) { return 0; }
void No3DViewToChange(REGISTERED_DATA_CLASS*) {}
}  // namespace

// Each entry is a real function, so the commands call the hooks without a null test. No3DView
// answers 0, which makes them skip close3D.
constexpr SAVE_VIEW_HOOKS SAVE_NullViewHooks = {NoMessage, NoZoom,           NoZoom, NoCamera,
                                                No3DView,  No3DViewToChange, No3DViewToChange};
SAVE_VIEW_HOOKS SAVE_ViewHooks = {DefaultMessage,  GLIB_ZoomToDataExtent, DefaultPlanRedraw, NoCamera,
                                  DefaultIs3DOpen, DefaultClose3D,        DefaultOpen3D};

namespace {

struct OUTPUT_KIND {
    const char* extension;
    const char* description;
    const char* pattern;
};

// The index of an entry is its kind. The count 7 is repeated in EXP_AskOutputFileName, as the loop
// bound and as the value for "no kind", so a new entry means changing it there too.
const OUTPUT_KIND kKinds[7] = {
    {"txt", "テキストファイル(txt)", "*.txt"},
    {"xml", "XMLファイル(xml)", "*.xml"},
    {"itb", "QTV転送ファイル(itb)", "*.itb"},
    {"tps", "ﾄﾝﾈﾙ計画情報(tps)", "*.tps"},
    {"sim", "SIMAファイル(sim)", "*.sim"},
    {"dxf", "DXFファイル(dxf)", "*.dxf"},
    {"par", "座標変換パラメータファイル(par)", "*.par"},
};

const char kAllDescription[] = "すべてのｲﾒｰｼﾞﾌｧｲﾙ";
const char kAllPattern[] = "*.*";


// Position of the dot that starts the extension of the file name, or -1.
int ExtensionDot(const char* path)
{
    int dot = -1;
    for (int i = 0; path[i];) {
        unsigned char c = (unsigned char)path[i];
        // The second byte of a Shift-JIS character can equal a backslash (0x5C), as in "表" (0x95
        // 0x5C), so both bytes are stepped over together.
        if (SJIS_IsLeadByte(c) && path[i + 1]) {
            i += 2;
            continue;
        }
        // A separator ends a folder name, so a dot found before it does not count: "v1.2\plan"
        // gives -1, "v1.2\plan.txt" gives 9.
        if (c == '\\' || c == '/' || c == ':')
            dot = -1;
        else if (c == '.')
            dot = i;
        ++i;
    }
    return dot;
}

void ShowMessage(const char* text)
{
    SAVE_ViewHooks.showMessage(text);
}

void EraseCursor()
{
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
}

}  // namespace

// "plan.txt" with "rvd" has its dot at 4, so Left(5) gives "plan." and the result is "plan.rvd";
// "plan" gets ".rvd" appended, and "plan.RVD" is returned unchanged because case is ignored.
CString SAVE_WithExtension(const char* path, const char* extension)
{
    CString p(path);
    int dot = ExtensionDot(path);
    if (dot < 0)
        return p + "." + extension;
    if (lstrcmpiA(path + dot + 1, extension) == 0)
        return p;
    return p.Left(dot + 1) + extension;
}

int EXP_AskOutputFileName(CString* out, const char* defaultName, const char* titleWord, const char* extension)
{
    *out = defaultName;
    CString title;
    title.Format("%sファイル選択", titleWord);
    // 7 stands for an extension that is not in kKinds, such as "rvd": the filter then offers only
    // "*.*", and the chosen name is returned without a forced extension.
    int kind = 7;
    for (int i = 0; i < 7; ++i)
        if (lstrcmpiA(extension, kKinds[i].extension) == 0) {
            kind = i;
            break;
        }
    // Filter list: pairs of NUL-terminated texts, ended by a second NUL.
    CString filter;
    // Byte 1 holds the place of the NUL while the list is built as a CString; it is turned into
    // NUL in the std::string, which keeps its length with NULs inside.
    auto addPair = [&filter](const char* d, const char* p) {
        filter += d;
        filter += '\x01';
        filter += p;
        filter += '\x01';
    };
    if (kind < 7)
        addPair(kKinds[kind].description, kKinds[kind].pattern);
    addPair(kAllDescription, kAllPattern);
    std::string filterBytes(filter.GetString(), filter.GetLength());
    for (char& c : filterBytes)
        if (c == '\x01')
            c = 0;
    filterBytes += '\0';

    EraseCursor();
    int cursor = GLIB_SetWaitCursor(-1);
    char file[256];
    lstrcpynA(file, *out, sizeof file);
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = APP_BoxOwner();
    ofn.lpstrFilter = filterBytes.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.nMaxFileTitle = 256;
    ofn.nMaxCustFilter = 128;
    ofn.lpstrTitle = title;
    // Overwrite prompt, hide read-only, path must exist; a new file name must be allowed.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = extension;
    BOOL chosen = SEAM_GetSaveFileNameA(&ofn);
    if (!chosen) {
        // The extended error is 0 when the user simply cancelled, so only a real failure of the
        // dialog is traced; the caller gets 1 in both cases.
        DWORD code = SEAM_CommDlgExtendedError();
        if (code)
            DIAG_Trace("GetSaveFileName  ERROR %d\n", (int)code);
    }
    GLIB_SetWaitCursor(cursor);
    if (!chosen)
        return 1;
    *out = file;
    if (kind < 7)
        *out = SAVE_WithExtension(file, kKinds[kind].extension);
    return 0;
}

void SAVE_SetRootFromSavePath(REGISTERED_DATA_CLASS* data, const char* path)
{
    data->rootFolder = SAVE_RootOfSavePath(path);
}

// The extension is forced here because EXP_AskOutputFileName does not do it for "rvd". On a cancel
// the root folder of the data stays as it was.
int SAVE_AskSavePath(REGISTERED_DATA_CLASS* data, CString* out)
{
    if (EXP_AskOutputFileName(out, "save_data.rvd", "出力", "rvd"))
        return 1;
    *out = SAVE_WithExtension(*out, "rvd");
    SAVE_SetRootFromSavePath(data, *out);
    return 0;
}

void SAVE_ShowProgress(const char* section, int saving)
{
    CString t;
    t.Format("%s ---- %s中\n", section, saving ? "保存" : "登録");
    ShowMessage(t);
}

void SAVE_Save(REGISTERED_DATA_CLASS* data)
{
    CString path;
    if (SAVE_AskSavePath(data, &path))
        return;
    SAVE_WriteFile(data, path);
    ShowMessage("");
}

void SAVE_Restore(REGISTERED_DATA_CLASS* data)
{
    EraseCursor();
    int cursor = GLIB_SetWaitCursor(-1);
    char file[260];
    lstrcpynA(file, "save_data.rvd", sizeof file);
    // The explicit NUL at the end and the one the literal adds itself form the double NUL that
    // ends a filter list.
    static const char kFilter[] = "保存ﾌｧｲﾙ(*.rvd)\0*.rvd\0";
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = APP_BoxOwner();
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "登録する保存ファイルの選択";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "rvd";
    BOOL chosen = SEAM_GetOpenFileNameA(&ofn);
    GLIB_SetWaitCursor(cursor);
    if (!chosen)
        return;
    CString path = SAVE_WithExtension(file, "rvd");
    int failed = SAVE_ReadFile(data, path);
    ShowMessage("");
    // SAVE_ReadFile returns non-zero only while the registered state is still unchanged, so the
    // views need no refresh.
    if (failed)
        return;
    SAVE_ViewHooks.zoomToDataExtent();
    // The extent holds minimum and maximum in turn for x, y and z, so the even indices give the
    // low corner and the odd ones the high corner.
    const double low[3] = {data->extent[0], data->extent[2], data->extent[4]};
    const double high[3] = {data->extent[1], data->extent[3], data->extent[5]};
    SAVE_ViewHooks.setCameraPoints(data, low, high);
    if (SAVE_ViewHooks.is3DOpen(data))
        SAVE_ViewHooks.close3D(data);
    SAVE_ViewHooks.open3D(data);
}

void SAVE_ClearAll(REGISTERED_DATA_CLASS* data)
{
    if (MSG_Box(APP_BoxOwner(), "登録されている全てのデータを完全に消去します\n実行してよろしいですか？", "確認",
                MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return;
    SAVE_ClearState(data);
    if (SAVE_ViewHooks.is3DOpen(data))
        SAVE_ViewHooks.close3D(data);
    // An inverted range means "empty": the first coordinate compared with it is below DBL_MAX and
    // above -DBL_MAX and so becomes both bounds.
    data->extent[0] = data->extent[2] = data->extent[4] = DBL_MAX;
    data->extent[1] = data->extent[3] = data->extent[5] = -DBL_MAX;
    SAVE_ViewHooks.zoomPlanViewRedraw();
}
