// Printing and raster-file output of the 3D view.
#include "view3d/gl3d_view.h"

void GL3D_PrintOrSave(GL_VIEW_CLASS*, const char*) {}
