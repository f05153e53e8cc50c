// Cells of a TIN that the 3D view's camera may see. The 3D view draws a TIN by cells: for one
// display level it takes the triangle lists of the coarse cells (and of the cells of the
// second, coarser grid) whose boxes may lie in the view pyramid, plus the level's extra list.
// Level 0 lists hold TIN triangles, levels 1 to 4 rough-mesh triangles.
//
// The test is conservative: a box is dropped only when it is certainly outside the view.
#pragma once
#include <cstdint>
#include "survey3d/kep_data.h"
#include "survey3d/camera_geometry.h"

struct KEP_VIEW_VOLUME {
    double eyeX, eyeY, eyeZ;
    double targetX, targetY, targetZ;
    double angle1, angle2;      // radians
    double distance;            // the far rectangle lies at twice this distance from the eye
    double fieldOfView;         // full horizontal angle, radians
    double tanHalfH, tanHalfV;
    int32_t width, height;
    double aspect;
    double pixelFactor;
    GEO_VIEW_AXES axes;
    GEO_PLANE_POLYGON side[4];
    double zScale;
    // 0 when the camera gives no usable pyramid (empty viewport, field of view outside
    // 0 to 180 degrees, values that are not numbers): then nothing is culled.
    int32_t usable;
};

typedef CArray<KEP_TRIANGLE_LIST*, KEP_TRIANGLE_LIST*> KEP_TRIANGLE_LIST_PTRS;

// Fills the out list with the visible lists of the level (0 to 4) and answers the total
// number of triangles in them; 0 and an empty list when the coarse grid is not set up or the
// level has no lists.
long KEP_CollectVisibleTriangleLists(KEP_DATA_CLASS* data, int level,
                                     const KEP_CAMERA_RECORD* camera, KEP_TRIANGLE_LIST_PTRS* out);

// The view volume of a camera record (KEP_CAMERA_RECORD, with its parameters derived by
// KEP_LIB_MANAGER_CLASS::SetViewFromCamera). The record's pass-on pointer, when not null,
// points to the view's Z scale (a double); without it the scale is 1.
void SetupViewVolumeFromCamera(KEP_VIEW_VOLUME* volume, const KEP_CAMERA_RECORD* camera);
void SetupViewVolume(KEP_VIEW_VOLUME* volume, double fieldOfView, int width, int height,
                     double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                     double targetZ, double angle1, double angle2, double distance, double zScale);
void BuildSidePlanes(KEP_VIEW_VOLUME* volume);
// Outcode of a point: 0 in view (with a 1 % margin); bit 1 not in front of the eye, 2 left,
// 4 right, 8 above, 16 below (mirrored behind the eye). u, v are written unless the point
// lies in the eye's plane.
int ProjectPoint(const KEP_VIEW_VOLUME* volume, double x, double y, double z, double* u, double* v,
                 double* depth);
// 0 when the box may be visible, 1 when it certainly is not.
int BoxVisible(const KEP_VIEW_VOLUME* volume, double x0, double x1, double y0, double y1, double z0,
               double z1);
void FreeViewVolume(KEP_VIEW_VOLUME* volume);
