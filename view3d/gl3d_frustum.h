// The 3D view's camera record and its view frustum: point classification against the eye, box
// visibility and the depth range of a box. Plain double arithmetic on the GUI thread.
//
// The box and depth tests work in the camera's scaled space: every Z is multiplied by the
// camera's Z scale before it is compared with the eye (eye and target are in that space).
#pragma once
#include <cstdint>
#include "survey3d/camera_geometry.h"

// The camera record of the 3D view (500 bytes), cleared on a full reset.
#pragma pack(push, 4)
struct GL3D_CAMERA {
    double zScale;
    double viewAngle;            // horizontal, radians
    int32_t width, height;       // client size in pixels
    double boxMin[3], boxMax[3]; // data box, origin-relative
    double target[3];
    double eye[3];
    double light[3];             // relative to the target
    double eyeDistance, azimuth, elevation;
    double lightDistance, lightAzimuth, lightElevation, lightAzimuthOffset;
    double nearClip, farClip;
    float background[3];
    int16_t lightingMode;        // 2 = lighting off
    int16_t lightFollows;        // 0 = yes
    int32_t keepLighting;        // 1 = yes
    float lightAmbient[4], lightDiffuse[4];
    float materialAmbient[4], materialDiffuse[4], materialEmission[4];
    double contourStep, contourZMin, contourZMax;
    double viewAngleStep;
    double displayParameters[8];
    char reserved[88];
};
#pragma pack(pop)
static_assert(sizeof(GL3D_CAMERA) == 500, "the camera record is 500 bytes");

struct GL3D_FRUSTUM {
    GL3D_CAMERA camera;
    double viewAngle;            // horizontal, radians
    int32_t width, height;
    double aspect;               // width / height
    double tanHalfH, tanHalfV;
    double pixelSize;            // one pixel at unit distance
    double eye[3], target[3];
    GEO_VIEW_AXES axes;
    GEO_PLANE_POLYGON side[4];   // eye and two neighbouring corners of the far rectangle
    GEO_LINE_3D rays[5];         // eye to the four corners and to the axis point
};

void GL3D_SetupFrustum(GL3D_FRUSTUM* f, const GL3D_CAMERA* camera, double viewAngle, int width,
                       int height);
void GL3D_BuildFrustumPlanes(GL3D_FRUSTUM* f);
// 0 in front of the eye; otherwise 1 plus side bits (see the .cpp).
unsigned char GL3D_ProjectPoint(const GL3D_FRUSTUM* f, double x, double y, double z, double* sx,
                                double* sy, double* depth);
// 0 when the box may be seen, 1 when it cannot.
int GL3D_BoxHidden(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1, double z0,
                   double z1);
// 1 when no part of the box is in view; else 0, lowering *minDepth and raising *maxDepth.
int GL3D_BoxDepthRange(const GL3D_FRUSTUM* f, double x0, double x1, double y0, double y1,
                       double z0, double z1, double* minDepth, double* maxDepth);
