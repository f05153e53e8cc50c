// The data object's side of the 3D view: opening and closing it over the registered data,
// refreshing it after changes and the button bar's commands.
#include "view3d/gl3d_view.h"
#include "view3d/view3d_hooks.h"

#include <float.h>
#include <math.h>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "data/data_extent.h"
#include "data/data_hooks.h"
#include "data/data_view3d.h"
#include "data/registered_data.h"
#include "data/save_commands.h"
#include "data/save_file.h"
#include "data/view_calls.h"
#include "glib/glib.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_frames.h"
#include "survey3d/kep_lib.h"
#include "view3d/gl_context.h"

namespace {
// The position of a caption is the index OnButtonCommand receives, so the order here must match
// its cases 0 to 3. The null entry ends the list, which is passed on without a count.
const char* const kCaptions[] = {"設定", "全体", "詳細", "印刷", nullptr};
const double kPi = 3.14159265358979323846;

// An entry without a library object counts as having no triangles.
bool HasTriangles(const DATA_SURFACE_OBJECT& s) { return s.object && s.object->KEP_GetTinCount() > 0; }

// The data origin: the centre of the extent rounded to a whole unit, half away from zero.
double Centre(double a, double b) { return GEO_RoundDecimals((a + b) * 0.5, 0); }

// Set by HookClose and consumed by HookOpen. There is one flag for the whole program, so the two
// hooks must run as a pair for the same data object.
int g_reopenAfterRestore = 0;

GL3D_VIEW_CLASS* Object(GL3D_VIEW* record) { return (GL3D_VIEW_CLASS*)record->state; }

// Goes through GL3D_ViewOf, which creates the view object on demand, so the points can be set
// while no window is open.
void HookSetCameraPoints(REGISTERED_DATA_CLASS* d, const double low[3], const double high[3])
{
    GL3D_SetCameraPoints(GL3D_ViewOf(d), low[0], low[1], low[2], high[0], high[1], high[2]);
}
int HookIsOpen(REGISTERED_DATA_CLASS* d) { return d->view3d.window != NULL; }
// A restore closes an open view and opens it again over the restored data; a view that was
// closed stays closed.
void HookClose(REGISTERED_DATA_CLASS* d)
{
    // Read before the close, because CloseRecord sets the window field to NULL.
    g_reopenAfterRestore = d->view3d.window != NULL;
    DATA_CloseView3D(&d->view3d);
}
void HookOpen(REGISTERED_DATA_CLASS* d)
{
    // GL3D_OpenView works as a toggle and would close a window that is already open, hence the
    // second test.
    if (g_reopenAfterRestore && !d->view3d.window)
        GL3D_OpenView(d);
    g_reopenAfterRestore = 0;
}

// The data model's calls on its record of the view.
void CloseRecord(GL3D_VIEW* record)
{
    // With a view object the close goes through the view. A record that holds only a window handle
    // has that window destroyed, provided the handle is still valid.
    if (GL3D_VIEW_CLASS* v = Object(record))
        GL3D_CloseView(v);
    else if (record->window && IsWindow(record->window))
        DestroyWindow(record->window);
    // Cleared on both branches, since HookIsOpen judges by this field alone.
    record->window = NULL;
}
void CleanupRecord(GL3D_VIEW* record)
{
    // The close needs the view object, so it comes before the delete. The null state afterwards
    // lets GL3D_ViewOf create a fresh object.
    CloseRecord(record);
    delete Object(record);
    record->state = nullptr;
    record->window = NULL;
}
int RedrawRecord(GL3D_VIEW* record, int interrupt)
{
    GL3D_VIEW_CLASS* v = Object(record);
    if (!v || !v->open)
        return 0;
    // The point size is limited to 1 to 20 on its way into the view: 0 becomes 1 and 35 becomes
    // 20. The record keeps its own value.
    v->pointSize = record->pointSize < 1 ? 1 : record->pointSize > 20 ? 20 : record->pointSize;
    return interrupt ? GL3D_RedrawIfOpen(v) : GL3D_Redraw(v, 0);
}
void ReleaseRecordContext(GL3D_VIEW* record)
{
    if (GL3D_VIEW_CLASS* v = Object(record))
        GL3D_ReleaseContext(v);
}
}  // namespace

// Creates the view object on first use and returns the same one until CleanupRecord deletes it.
// The view keeps pointers into the data object, so that object must outlive it and stay at its
// address.
GL3D_VIEW_CLASS* GL3D_ViewOf(REGISTERED_DATA_CLASS* d)
{
    if (!d->view3d.state) {
        GL3D_VIEW_CLASS* v = new GL3D_VIEW_CLASS;
        v->record = &d->view3d;
        v->manager = d;
        v->tinItems = &d->surfaceObjects;
        v->tinDisplay = &d->tinDisplay;
        // Only the lower limit is applied here; RedrawRecord applies both before it draws.
        v->pointSize = d->view3d.pointSize < 1 ? 1 : d->view3d.pointSize;
        d->view3d.state = v;
    }
    return Object(&d->view3d);
}

void GL3D_InstallHooks()
{
    SAVE_ViewHooks.setCameraPoints = HookSetCameraPoints;
    SAVE_ViewHooks.is3DOpen = HookIsOpen;
    SAVE_ViewHooks.close3D = HookClose;
    SAVE_ViewHooks.open3D = HookOpen;
    SAVE_LoaderHooks.buildMissingFrames = GL3D_BuildMissingFrames;
    DATA_View3DHooks.openView = GL3D_OpenView;
    DATA_View3DHooks.closeView = CloseRecord;
    DATA_View3DHooks.cleanup = CleanupRecord;
    DATA_View3DHooks.redraw = RedrawRecord;
    DATA_View3DHooks.releaseContext = ReleaseRecordContext;
    // The context is released already; the rest of the view closes with the window.
    DATA_View3DHooks.destroyWindow = CloseRecord;
}

// Returns the point count itself, not just a yes or no. The warning also names models and sections
// because GL3D_OpenView asks here last, after finding no triangles.
long GL3D_CheckPointData(REGISTERED_DATA_CLASS* d, int warn)
{
    long n = d->TotalPointCount();
    if (n > 0)
        return n;
    if (warn)
        MSG_Box(APP_BoxOwner(), "表示可能なモデル・断面・点群データが登録されていません\n", "警告",
                MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 0;
}

// Starts at entry 1. Entry 0 is the caller's to test, as GL3D_OpenView does with tin0.
int GL3D_HasDisplayableData(REGISTERED_DATA_CLASS* d)
{
    for (INT_PTR i = 1; i < d->surfaceObjects.GetSize(); ++i)
        if (HasTriangles(d->surfaceObjects[i]))
            return 1;
    return 0;
}

void GL3D_GetTinExtent(REGISTERED_DATA_CLASS* d, double* minX, double* minY, double* minZ, double* maxX,
                       double* maxY, double* maxZ)
{
    *minX = *minY = *minZ = DBL_MAX;
    *maxX = *maxY = *maxZ = -DBL_MAX;
    // The limits start inverted, so if no entry has triangles the minimum stays above the maximum.
    // GL3D_ViewExtent relies on that to recognise an empty result.
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize(); ++i) {
        if (!HasTriangles(d->surfaceObjects[i]))
            continue;
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        double a[3], b[3], o[3];
        lib->KEP_GetDataRange(&a[0], &a[1], &a[2], &b[0], &b[1], &b[2]);
        // The range is relative to the library's origin, so the origin is added back before
        // entries are compared: a minimum of 5 with an origin of 1000 counts as 1005.
        lib->KEP_GetOrigin(&o[0], &o[1], &o[2]);
        *minX = fmin(*minX, a[0] + o[0]);
        *minY = fmin(*minY, a[1] + o[1]);
        *minZ = fmin(*minZ, a[2] + o[2]);
        *maxX = fmax(*maxX, b[0] + o[0]);
        *maxY = fmax(*maxY, b[1] + o[1]);
        *maxZ = fmax(*maxZ, b[2] + o[2]);
    }
}

// Merges triangles and sections, and falls back to the points only when neither gave an extent.
// Returns 0 when there is nothing to frame, in which case origin is not written.
int GL3D_ViewExtent(REGISTERED_DATA_CLASS* d, double mn[3], double mx[3], double origin[3])
{
    GL3D_GetTinExtent(d, &mn[0], &mn[1], &mn[2], &mx[0], &mx[1], &mx[2]);
    if (d->sectionGroups.GetSize() > 0) {
        double sx0 = DBL_MAX, sy0 = DBL_MAX, sx1 = -DBL_MAX, sy1 = -DBL_MAX;
        DATA_GetSectionExtent(d, &sx0, &sy0, &sx1, &sy1);
        // Cut down to the plan extent of the cross-section end points.
        const double* e = d->designExtent;
        // The order is min x, max x, min y, max y. An inverted design extent is ignored; otherwise
        // sections from 0 to 500 with a design range of 100 to 300 count as 100 to 300.
        if (e[0] <= e[1] && e[2] <= e[3]) {
            sx0 = fmax(sx0, e[0]);
            sx1 = fmin(sx1, e[1]);
            sy0 = fmax(sy0, e[2]);
            sy1 = fmin(sy1, e[3]);
        }
        // The cut can leave nothing, and an inverted range must not be merged into the limits.
        if (sx0 <= sx1 && sy0 <= sy1) {
            mn[0] = fmin(mn[0], sx0);
            mx[0] = fmax(mx[0], sx1);
            mn[1] = fmin(mn[1], sy0);
            mx[1] = fmax(mx[1], sy1);
        }
    }
    // Still inverted in x means that neither triangles nor sections contributed.
    if (mn[0] > mx[0]) {
        if (d->TotalPointCount() <= 0)
            return 0;
        const double* e = d->extent;
        mn[0] = fmin(mn[0], e[0]);
        mx[0] = fmax(mx[0], e[1]);
        mn[1] = fmin(mn[1], e[2]);
        mx[1] = fmax(mx[1], e[3]);
        mn[2] = fmin(mn[2], e[4]);
        mx[2] = fmax(mx[2], e[5]);
    }
    if (mn[0] > mx[0] || mn[1] > mx[1])
        return 0;
    if (mn[2] > mx[2])
        mn[2] = mx[2] = 0.0;  // sections alone give no heights
    // For limits of 100 and 205 the middle is 152.5 and the origin becomes 153.
    for (int i = 0; i < 3; ++i)
        origin[i] = Centre(mn[i], mx[i]);
    return 1;
}

void GL3D_SetBackgroundColour(REGISTERED_DATA_CLASS* d, GL_VIEW_CLASS* v)
{
    const float c = d->displayDefaults.darkBackground ? 0.0f : 1.0f;
    v->camera.background[0] = v->camera.background[1] = v->camera.background[2] = c;
}

void GL3D_OpenView(REGISTERED_DATA_CLASS* d)
{
    if (!d)
        return;
    GL3D_VIEW_CLASS* v = GL3D_ViewOf(d);
    if (v->window) {
        // The record has its own window field, which HookIsOpen and HookClose read, so it is
        // synchronised after closing here and after creating the window below.
        GL3D_CloseView(v);
        v->SyncRecord();
        return;
    }
    // A view whose window went another way keeps no stale handles.
    v->open = 0;
    v->dc = NULL;
    v->rc = NULL;
    const bool tin0 = d->surfaceObjects.GetSize() > 0 && HasTriangles(d->surfaceObjects[0]);
    // The tests run from left to right, so the warning box appears only when no entry has
    // triangles and there are no points either.
    if (!tin0 && !GL3D_HasDisplayableData(d) && !GL3D_CheckPointData(d, 1))
        return;
    v->manager = d;
    v->tinItems = &d->surfaceObjects;
    v->tinDisplay = &d->tinDisplay;
    double mn[3], mx[3], origin[3];
    if (!GL3D_ViewExtent(d, mn, mx, origin))
        return;
    for (int i = 0; i < 3; ++i)
        v->origin[i] = origin[i];
    GL3D_SetCameraPoints(v, mn[0], mn[1], mn[2], mx[0], mx[1], mx[2]);
    GL3D_SetBackgroundColour(d, v);
    // This size remains in use if the work area cannot be read.
    RECT r = {0, 0, 1024, 768};
    if (APP_MainWindow && IsWindow(APP_MainWindow))
        GetWindowRect(APP_MainWindow, &r);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The window takes half the width and height of the reference rectangle and shares its centre.
    // For 1920 by 1080 at 0,0 the centre is 960,540, so it opens at 480,270 with a size of 960 by
    // 540.
    GL3D_CreateViewWindow(v, cx - w / 4, cy - h / 4, w / 2, h / 2, kCaptions);
    v->SyncRecord();
    GL_CheckRenderer(v);
    GL3D_WholeView(v);
}

void GL3D_RefreshView(REGISTERED_DATA_CLASS* d)
{
    // Tested before GL3D_ViewOf, which would otherwise create a view object just to refresh it.
    if (!d->view3d.state)
        return;
    GL3D_VIEW_CLASS* v = GL3D_ViewOf(d);
    if (!v->open)
        return;
    v->PrepareDisplayData();
    // The display data is rebuilt first. Waiting input selects redraw mode 1 instead of 0, and the
    // result is kept in pendingFull.
    v->pendingFull = GL3D_Redraw(v, GL3D_InputPending(v) ? 1 : 0);
}

// With keepCurrentOnly set, entry 0 survives and all later ones go. Otherwise the library of entry
// 0 is made anew and opened without a name, and the later entries stay.
void GL3D_ResetModelLibrary(REGISTERED_DATA_CLASS* d, int keepCurrentOnly)
{
    if (d->surfaceObjects.GetSize() == 0)
        return;
    if (keepCurrentOnly) {
        // Removing from the end keeps entry 0 in place and the remaining indices valid.
        while (d->surfaceObjects.GetSize() > 1)
            DATA_RemoveSurfaceObject(d, d->surfaceObjects.GetSize() - 1);
        if (d->tinEntries.GetSize() > 1)
            d->tinEntries.SetSize(1);
    } else {
        KEP_LIB_SUB_CLASS* lib = KEP_RecreateLibrary(&d->surfaceObjects[0]);
        if (lib)
            lib->KEP_Open(NULL);
    }
    // Creates the view object if there is none yet, then ties it to this data and its surface
    // list.
    GL3D_VIEW_CLASS* v = GL3D_ViewOf(d);
    v->manager = d;
    v->tinItems = &d->surfaceObjects;
}

void GL3D_BuildMissingFrames(REGISTERED_DATA_CLASS* d)
{
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize(); ++i) {
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        // Libraries that already have an outside frame are left as they are, as are those without
        // triangles.
        if (lib && lib->KEP_GetTinCount() > 0 && lib->KEP_GetOutsideFrameNumber() == 0)
            lib->KEP_GetManager()->BuildFrames();
    }
}

void GL3D_VIEW_CLASS::OnButtonCommand(int index)
{
    switch (index) {
    case 0:
        if (GL3D_SettingsDialog(this) == 1) {
            // The dialog works in whole degrees and the camera in radians, so 60 becomes about
            // 1.0472. The camera must be updated before the redraw to show the new angle.
            camera.viewAngle = settings.viewAngleDegrees * kPi / 180.0;
            pendingFull = GL3D_RedrawIfOpen(this);
            GLIB_RedrawAllGroups();
        }
        break;
    case 1:
        GL3D_WholeView(this);
        GL3D_RedrawIfOpen(this);
        break;
    case 2:
        GL3D_Redraw(this, -1);
        break;
    case 3:
        GL3D_PrintOrSave(this, "ZELs-3D-TIN");
        break;
    }
    // The commands can open dialogs, so the keyboard focus is handed back to the view.
    if (window)
        SetFocus(window);
}
