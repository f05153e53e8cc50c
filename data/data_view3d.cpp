#include "data/data_view3d.h"
#include <cstring>

DATA_VIEW3D_CALLS DATA_View3D = {};

void DATA_ConstructView3D(GL3D_VIEW* view)
{
    memset(view, 0, sizeof *view);
    view->pointSize = 1;
}

void DATA_OpenView3D(REGISTERED_DATA_CLASS* data)
{
    if (DATA_View3D.openView)
        DATA_View3D.openView(data);
}

void DATA_CloseView3D(GL3D_VIEW* view)
{
    if (DATA_View3D.closeView) {
        DATA_View3D.closeView(view);
        return;
    }
    if (view->window && IsWindow(view->window))
        DestroyWindow(view->window);
    view->window = NULL;
}

void DATA_CleanupView3D(GL3D_VIEW* view)
{
    if (DATA_View3D.cleanup)
        DATA_View3D.cleanup(view);
    else
        DATA_CloseView3D(view);
}

int DATA_RedrawView3D(GL3D_VIEW* view, int interrupt)
{
    if (DATA_View3D.redraw)
        return DATA_View3D.redraw(view, interrupt);
    if (view->window)
        InvalidateRect(view->window, NULL, FALSE);
    return 0;
}

int DATA_RedrawView3DIfOpen(GL3D_VIEW* view)
{
    if (!view->window)
        return 0;
    view->lastRedraw = DATA_RedrawView3D(view, 1);
    return view->lastRedraw;
}

void DATA_ReleaseView3DContext(GL3D_VIEW* view)
{
    if (DATA_View3D.releaseContext)
        DATA_View3D.releaseContext(view);
}

void DATA_DestroyView3DWindow(GL3D_VIEW* view)
{
    if (DATA_View3D.destroyWindow)
        DATA_View3D.destroyWindow(view);
    else
        DATA_CloseView3D(view);
}
