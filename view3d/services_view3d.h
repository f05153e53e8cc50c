// The 3D view object as the data object holds it.
#pragma once
#include "view3d/gl3d_view.h"

typedef GL3D_VIEW_CLASS GL3D_VIEW;

// Installs what the save file and the restore command call of the 3D view (camera points,
// closing and reopening the view, the frames of surfaces read again). Called at start-up.
void GL3D_InstallHooks();
