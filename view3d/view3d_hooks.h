// Drawing that other parts of the program add to every frame of the 3D view, and the 3D view's
// answers to the calls the layers below it make upward.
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

// Fills the calls the data model and the save file make of the 3D view: open, close, redraw and
// clean-up of the view, its frames and surfaces on the plan, the camera and the reopening after
// a restore, and the frame build of restored surfaces. The shell's start-up calls it after
// UI_InstallHooks.
void GL3D_InstallHooks();
