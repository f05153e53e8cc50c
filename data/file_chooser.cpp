/*
 * Runs the common open-file dialog with the caller's texts and restores the wait cursor state
 * before looking at the answer.
 */
#include "data/file_chooser.h"
#include <string.h>
#include "glib/glib_device.h"
#include "seams/seams_data.h"

bool DATA_ChooseOpenFile(const DATA_OPEN_FILE& what, CString* path)
{
    int kind = GLIB_SetWaitCursor(-1);
    // Must start as an empty string, because the dialog takes the buffer's contents as the initial
    // file name.
    char file[260] = "";
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = what.owner;
    ofn.lpstrFilter = what.filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = what.folder;
    ofn.lpstrTitle = what.title;
    ofn.lpstrDefExt = what.defExt;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    BOOL ok = SEAM_GetOpenFileNameA(&ofn);
    GLIB_SetWaitCursor(kind);
    if (!ok)
        return false;
    *path = file;
    return true;
}
