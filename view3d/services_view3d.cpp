/*
 * Serves calls on the 3D view through its window handle: opening only counts the call, redrawing
 * invalidates the window, and closing, which clean-up and destruction share, destroys it.
 */
#include "view3d/services_view3d.h"

#include <string.h>

void GL3D_ConstructView(GL3D_VIEW* view)
{
    memset(view, 0, sizeof *view);
    view->pointSize = 1;
}

void GL3D_CloseView(GL3D_VIEW* view)
{
    if (view->window && IsWindow(view->window))
        DestroyWindow(view->window);
    // With the handle cleared, a second close does nothing and GL3D_RedrawIfOpen returns 0 early.
    view->window = NULL;
}

void GL3D_ViewCleanup(GL3D_VIEW* view) { GL3D_CloseView(view); }

// Until the 3D view exists there are no frames or TINs to draw and no window to redraw.
void GL3D_DrawFramesOnMap(REGISTERED_DATA_CLASS*) {}
void GL3D_DrawTinsOnMap(REGISTERED_DATA_CLASS*, int, int) {}

int GL3D_Redraw(GL3D_VIEW* view, int)
{
    if (view->window)
        InvalidateRect(view->window, NULL, FALSE);
    return 0;
}

int GL3D_RedrawIfOpen(GL3D_VIEW* view)
{
    if (!view->window)
        return 0;
    view->lastRedraw = GL3D_Redraw(view, 1);
    return view->lastRedraw;
}

int GL3D_OpenCount = 0;

void GL3D_OpenView(REGISTERED_DATA_CLASS*) { ++GL3D_OpenCount; }

void GL3D_ReleaseContext(GL3D_VIEW*) {}

void GL3D_DestroyWindow(GL3D_VIEW* view) { GL3D_CloseView(view); }
