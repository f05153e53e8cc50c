// Drawing that other parts of the program add to every frame of the 3D view.
#pragma once

class REGISTERED_DATA_CLASS;

// Called inside each frame, after the registered data are drawn and before the axes and the
// data box, with the view's GL context current and the model-view matrix set to the camera:
// coordinates are relative to the data origin (data->view3d.origin, world X, Y, Z), with
// x = world X and y = world Y as everywhere in the 3D view. A hook leaves the GL state as it
// found it (matrices, enables, colour, line width).
typedef void (*GL3D_EXTRA_DRAW_HOOK)(REGISTERED_DATA_CLASS* data);
// Adds a hook (one hook is added once; they run in the order added).
void GL3D_AddExtraDrawHook(GL3D_EXTRA_DRAW_HOOK hook);
void GL3D_RemoveExtraDrawHook(GL3D_EXTRA_DRAW_HOOK hook);
