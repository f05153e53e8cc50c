// The title text and the title picture: "Title.txt" beside the program file replaces the built-in
// title words with its first line; "Title.bmp" is shown centred in a borderless window while the
// program starts, until the first input removes it.
#include "app/app_shell.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include <cstdio>
#include <cstring>

// Set when the picture is shown and cleared when it is released, so a null slot tells
// RemoveOnInput that there is nothing to take down.
void (*APP_TitleCallbackSlot)() = nullptr;
void APP_TitleCallback();

namespace {
// Cuts the program's full path after its last backslash and appends the name: C:\Kit\run.exe and
// Title.txt give C:\Kit\Title.txt. A path without a backslash leaves the bare name, which then
// resolves against the current directory.
CString ProgramFolderFile(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    else
        path[0] = 0;
    CString p = path;
    p += name;
    return p;
}

bool FileExists(const char* path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

class TITLE_WINDOW_CLASS : public DLG_BASE_CLASS {
public:
    int widthUnits = 0, heightUnits = 0;
    HBITMAP bitmap = NULL;
    ~TITLE_WINDOW_CLASS() override
    {
        ReleasePicture();
        Close();
    }
    int OnInitControls() override
    {
        HWND c = DLG_CreateControls(this, 1000, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, 0x5000020E, 0, 0, widthUnits,
                                    heightUnits);
        // The control only shows the bitmap. The handle stays with this object, and ReleasePicture
        // deletes it.
        if (c)
            SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
        return 0;
    }
    void ReleasePicture()
    {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = NULL;
        APP_TitleCallbackSlot = nullptr;
    }
    void Close()
    {
        if (!window)
            return;
        // A modeless window is destroyed and unregistered here, while a modal one is only told to
        // end. IsWindow covers a window that has already been destroyed.
        if (modeless) {
            if (IsWindow(window))
                DestroyWindow(window);
            window = NULL;
            DLG_Unregister(this);
        } else {
            EndDialog(window, 0);
        }
    }
};

TITLE_WINDOW_CLASS* g_title = nullptr;

// The picture goes at the first input of the main window's message handling.
void RemoveOnInput()
{
    if (APP_TitleCallbackSlot)
        APP_TitleCallbackSlot();
}
}  // namespace

void APP_ReadTitleText(CString* out, int* found)
{
    *found = 0;
    // Both results are reset before the early returns, so a missing or unreadable file gives an
    // empty text and 0.
    out->Empty();
    CString path = ProgramFolderFile("Title.txt");
    if (!FileExists(path))
        return;
    FILE* f = fopen(path, "rt");
    if (!f)
        return;
    char line[1024] = "";
    if (fgets(line, sizeof line, f)) {
        CString t = line;
        // Trim also drops the newline that fgets keeps, so a first line of blanks counts as not
        // found.
        t.Trim();
        *out = t;
    }
    fclose(f);
    *found = out->IsEmpty() ? 0 : 1;
}

void APP_ShowTitlePicture()
{
    CString path = ProgramFolderFile("Title.bmp");
    if (!FileExists(path))
        return;
    HBITMAP bitmap = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!bitmap)
        return;
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(units), by = HIWORD(units);
    TITLE_WINDOW_CLASS* t = new TITLE_WINDOW_CLASS;
    // Pixels become dialog units: a base unit is 4 units wide and 8 high, so 640 pixels at bx 8
    // give 320 units. A base of 0 would divide by zero, hence the fallback to pixels.
    t->widthUnits = bx ? info.bmWidth * 4 / bx : info.bmWidth;
    t->heightUnits = by ? info.bmHeight * 8 / by : info.bmHeight;
    t->bitmap = bitmap;
    g_title = t;
    DLG_ResetItems(t);
    DLG_STYLE_BLOCK block = {0xD0000800, 0, 0, 0, 0, (short)t->widthUnits, (short)t->heightUnits};
    DLG_BuildTemplate(t, &block, "", nullptr, 9);
    t->owner = APP_BoxOwner();
    DLG_CreateModeless(t);
    APP_TitleCallbackSlot = APP_TitleCallback;
    APP_AnyInputHook = RemoveOnInput;
}

void APP_TitleCallback()
{
    if (g_title) {
        TITLE_WINDOW_CLASS* t = g_title;
        // Cleared before the delete, so a nested call finds no window to delete twice.
        g_title = nullptr;
        delete t;
    }
    APP_TitleCallbackSlot = nullptr;
    // A hook that someone else has installed in the meantime stays in place.
    if (APP_AnyInputHook == RemoveOnInput)
        APP_AnyInputHook = nullptr;
}
