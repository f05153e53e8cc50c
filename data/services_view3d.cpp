#include "data/services_view3d.h"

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
    view->window = NULL;
}

void GL3D_ViewCleanup(GL3D_VIEW* view) { GL3D_CloseView(view); }
