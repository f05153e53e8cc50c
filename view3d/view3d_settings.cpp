// The settings dialog of the 3D view.
#include "view3d/gl3d_view.h"

int GL3D_SettingsDialog(GL_VIEW_CLASS*) { return 0; }
