/*
 * Forwards the data model's 3D view requests to the entries of DATA_View3DHooks, which starts as a
 * copy of a null table. With that table, opening does nothing and closing destroys the window, so
 * callers need no test for a missing 3D view.
 */
#include "data/data_view3d.h"
#include "data/data_hooks.h"
#include <cstring>

namespace {
void NoView(REGISTERED_DATA_CLASS*) {}
void DestroyTheWindow(GL3D_VIEW* view)
{
    if (view->window && IsWindow(view->window))
        DestroyWindow(view->window);
    // Cleared even if the window was already gone, because a null handle marks the view as closed.
    view->window = NULL;
}
// Goes back through the live table, so a replaced closeView entry is also reached from here.
void CloseThroughTheTable(GL3D_VIEW* view) { DATA_CloseView3D(view); }
int InvalidateTheWindow(GL3D_VIEW* view, int)
{
    if (view->window)
        InvalidateRect(view->window, NULL, FALSE);
    return 0;
}
void NoContext(GL3D_VIEW*) {}
}  // namespace

constexpr DATA_VIEW3D_HOOKS DATA_NullView3DHooks = {NoView,    DestroyTheWindow, CloseThroughTheTable, InvalidateTheWindow,
                                                    NoContext, CloseThroughTheTable};
DATA_VIEW3D_HOOKS DATA_View3DHooks = DATA_NullView3DHooks;

void DATA_ConstructView3D(GL3D_VIEW* view)
{
    memset(view, 0, sizeof *view);
    view->pointSize = 1;
}

void DATA_OpenView3D(REGISTERED_DATA_CLASS* data) { DATA_View3DHooks.openView(data); }

void DATA_CloseView3D(GL3D_VIEW* view) { DATA_View3DHooks.closeView(view); }

void DATA_CleanupView3D(GL3D_VIEW* view) { DATA_View3DHooks.cleanup(view); }

int DATA_RedrawView3D(GL3D_VIEW* view, int interrupt) { return DATA_View3DHooks.redraw(view, interrupt); }

int DATA_RedrawView3DIfOpen(GL3D_VIEW* view)
{
    if (!view->window)
        return 0;
    view->lastRedraw = DATA_RedrawView3D(view, 1);
    return view->lastRedraw;
}

void DATA_ReleaseView3DContext(GL3D_VIEW* view) { DATA_View3DHooks.releaseContext(view); }

void DATA_DestroyView3DWindow(GL3D_VIEW* view) { DATA_View3DHooks.destroyWindow(view); }
