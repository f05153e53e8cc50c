// The hook tables of the data model: the calls it makes of the layers above it (the
// construction-data tools, the 3D view, the save file's loaders and the views of the save
// commands), each table with its null default beside it (stubs that do nothing and give the
// neutral answer). The data model has no installer: it fills no table below it.
#pragma once

class REGISTERED_DATA_CLASS;
struct GL3D_VIEW;
struct SECTION_GROUP_RECORD;
struct WITNESS_GROUP_RECORD;

// ---- the construction-data tools (CONSTRUCT_InstallHooks) ----
struct DATA_NEIGHBOUR_HOOKS {
    // Clears the pick marks of a display segment.
    void (*clearPickMarks)(short segment);
};
extern DATA_NEIGHBOUR_HOOKS DATA_NeighbourHooks;
extern const DATA_NEIGHBOUR_HOOKS DATA_NullNeighbourHooks;

// ---- the 3D view (GL3D_InstallHooks) ----
// Its null default keeps the record consistent without any 3D window: nothing opens, a close
// destroys the window when there is one, a redraw invalidates it.
struct DATA_VIEW3D_HOOKS {
    // Opens the 3D view over the data when something is displayable.
    void (*openView)(REGISTERED_DATA_CLASS* data);
    // Closes the window.
    void (*closeView)(GL3D_VIEW* view);
    // Frees what the view owns when the data object goes.
    void (*cleanup)(GL3D_VIEW* view);
    // One frame; with interrupt 1 returns 1 at once when input is pending.
    int (*redraw)(GL3D_VIEW* view, int interrupt);
    // Undoes the GL state and deletes the context.
    void (*releaseContext)(GL3D_VIEW* view);
    // Destroys the window.
    void (*destroyWindow)(GL3D_VIEW* view);
};
extern DATA_VIEW3D_HOOKS DATA_View3DHooks;
extern const DATA_VIEW3D_HOOKS DATA_NullView3DHooks;

// ---- the loaders of the save file's referenced files ----
// At start the data model's own: the TIN surface reader (LandXML into the data object and the 3D
// library) and the control-data loader (the group's records). The construction-data tools
// install the control-data loader that builds the group and the witness-point reader, the 3D
// view the frame build; a loader that reads nothing leaves its references unread.
struct SAVE_LOADER_HOOKS {
    // Reads the surfaces of a LandXML file (append 0: into the existing-ground entry); the faces.
    int (*readSurfaces)(REGISTERED_DATA_CLASS* data, const char* file, int append);
    // Builds the outline frames of every surface that has none.
    void (*buildMissingFrames)(REGISTERED_DATA_CLASS* data);
    // Loads a control-data file into a new management-section group appended to the data object;
    // the index of that group, or -1 when the file yields none.
    int (*loadControlData)(REGISTERED_DATA_CLASS* data, const char* file);
    // Reads the points of a witness-point file into the group; the number of points.
    int (*readWitnessFile)(WITNESS_GROUP_RECORD* group, const char* file);
};
extern SAVE_LOADER_HOOKS SAVE_LoaderHooks;
// Nothing read: no faces, no group, no points.
extern const SAVE_LOADER_HOOKS SAVE_NullLoaderHooks;

// ---- the views the save commands act on ----
// At start the graphics library's message line and zoom and the data object's 3D view; the 3D
// view installs its own camera and reopening after a restore; tests replace them.
struct SAVE_VIEW_HOOKS {
    void (*showMessage)(const char* text);            // message line of the current graphics window
    void (*zoomToDataExtent)();                       // current graphics window, no redraw
    void (*zoomPlanViewRedraw)();                     // plan view to its data extent, redrawn
    void (*setCameraPoints)(REGISTERED_DATA_CLASS* data, const double low[3], const double high[3]);
    int (*is3DOpen)(REGISTERED_DATA_CLASS* data);
    void (*close3D)(REGISTERED_DATA_CLASS* data);
    void (*open3D)(REGISTERED_DATA_CLASS* data);      // opens the 3D view when something is shown
};
extern SAVE_VIEW_HOOKS SAVE_ViewHooks;
// No message, no zoom, no 3D view.
extern const SAVE_VIEW_HOOKS SAVE_NullViewHooks;
