// The program's 3D view: the OpenGL view over the registered data (point clouds through the
// point display grid, TIN surfaces with their edges and frames, the data box and axes).
#pragma once
#include "view3d/gl_view.h"
#include "view3d/gl_context.h"
#include "view3d/point_grid.h"
#include "view3d/view3d_output.h"
#include "view3d/view3d_settings.h"

class REGISTERED_DATA_CLASS;
struct DATA_SURFACE_OBJECT;
struct DATA_TIN_DISPLAY;
struct GL3D_VIEW;

class GL3D_VIEW_CLASS : public GL_VIEW_CLASS {
public:
    GL3D_VIEW_CLASS();
    ~GL3D_VIEW_CLASS() override;
    int DrawScene(int mode, int pointSize) override;
    void OnButtonCommand(int index) override;
    void PrepareDisplayData() override;
    virtual double Slot30() { return 0.0; }
    virtual double Slot31() { return 0.0; }

    void OnCreate(CREATESTRUCTA* create) override;
    void OnDestroy() override;
    void OnKeyDown(UINT vk, UINT keyData, UINT lowByte) override;
    // Copies the window and the point size into the data object's record of the view.
    void SyncRecord();

    REGISTERED_DATA_CLASS* manager;
    GL3D_VIEW* record;  // the data object's record of the view (its state points here)
    CArray<DATA_SURFACE_OBJECT, const DATA_SURFACE_OBJECT&>* tinItems;
    DATA_TIN_DISPLAY* tinDisplay;

    POINT_DISPLAY_GRID grid;
    unsigned char pointsFullDetail, tinsFullDetail;
    // Work arrays of the frame (kept to avoid reallocation).
    std::vector<GL3D_CELL_REF> selection;
    std::vector<uint32_t> layerIndices;
    std::vector<uint32_t> listOffsets;
};

// Keep-alive timer of a long frame: pumps the messages every 4000 ms.
struct GL3D_KEEP_ALIVE {
    DWORD last;
    GL3D_KEEP_ALIVE();
    void Tick();
};

int GL3D_DrawTins(GL3D_VIEW_CLASS* view, int mode, double ox, double oy, double oz, GL3D_KEEP_ALIVE* timer);
int GL3D_DrawPoints(GL3D_VIEW_CLASS* view, int mode, int pointSize, GL3D_KEEP_ALIVE* timer);
// Draws index lists of points (3 doubles each) with optional 3-byte colours; 1 when interrupted.
// The points are packed for the renderer by all threads, GL3D_GatherGroupPoints at a time
// (rounded to whole chunks of the view's points per call).
extern uint32_t GL3D_GatherGroupPoints;
int GL3D_DrawPointLists(GL_VIEW_CLASS* view, int mode, const DXYZ* points, const unsigned char* colours,
                        const uint32_t* indices, const uint32_t* offsets, int lists, GL3D_KEEP_ALIVE* timer);
int GL3D_DrawTriangleLists(GL_VIEW_CLASS* view, int floats, int mode, int vertexStride, const void* vertices,
                           int colourStride, const void* colours, int normalStride, const void* normals,
                           long indexCount, const uint32_t* indices, GL3D_KEEP_ALIVE* timer);
void GL3D_DrawAxesAndBox(GL_VIEW_CLASS* view);
// The extra drawing hooks, called by DrawScene.
void GL3D_RunExtraDrawHooks(REGISTERED_DATA_CLASS* data);

// ---- the view manager (operations of the data object for its 3D view)
// The data object's view, made on first use and owned by its record (DATA_CleanupView3D).
GL3D_VIEW_CLASS* GL3D_ViewOf(REGISTERED_DATA_CLASS* data);
// Command 56100: opens the 3D view over the registered data, or closes it when it is open.
void GL3D_OpenView(REGISTERED_DATA_CLASS* data);
long GL3D_CheckPointData(REGISTERED_DATA_CLASS* data, int warn);
int GL3D_HasDisplayableData(REGISTERED_DATA_CLASS* data);
void GL3D_GetTinExtent(REGISTERED_DATA_CLASS* data, double* minX, double* minY, double* minZ,
                       double* maxX, double* maxY, double* maxZ);
// The extent and data origin the view opens with; 0 when nothing can be shown.
int GL3D_ViewExtent(REGISTERED_DATA_CLASS* data, double mn[3], double mx[3], double origin[3]);
void GL3D_SetBackgroundColour(REGISTERED_DATA_CLASS* data, GL_VIEW_CLASS* view);
void GL3D_RefreshView(REGISTERED_DATA_CLASS* data);
void GL3D_ResetModelLibrary(REGISTERED_DATA_CLASS* data, int keepCurrentOnly);
void GL3D_BuildMissingFrames(REGISTERED_DATA_CLASS* data);
// Frees the point display grid (the point data changed).
void GL3D_FreeGrid(REGISTERED_DATA_CLASS* data);
