// The OpenGL view window: camera, settings, framing of the data, projection and lighting, frame
// drawing with interruption, and the mouse and key navigation. GL3D_VIEW_CLASS (gl3d_view.h)
// derives from it with the scene of the registered data.
#pragma once
#include <windows.h>
#include <GL/gl.h>
#include <climits>

#include "afx.h"
#include "survey3d/geo_types.h"
#include "view3d/gl3d_frustum.h"
#include "view3d/win_object.h"

const int GL3D_NO_LIMIT = INT_MAX;

#pragma pack(push, 1)
struct GL3D_SETTINGS {
    unsigned char drawAxes;      // 1
    unsigned char drawBox;       // 1
    short viewAngleDegrees;      // 60; 1 to 120
    unsigned char arrayTransfer; // 1: vertex arrays, 0: immediate calls
    unsigned char fastRenderer;
    int pointsMoving, trianglesMoving, pointsStill, trianglesStill;  // GL3D_NO_LIMIT = none
    int pointsPerCall, trianglesPerCall;                             // 100000 each
    unsigned char smoothShading; // 0
};
#pragma pack(pop)

struct GL3D_MARKER_SEGMENT {
    DXYZ a, b;
};

class GL_VIEW_CLASS : public WIN_OBJECT_CLASS {
public:
    GL_VIEW_CLASS();
    ~GL_VIEW_CLASS() override;

    void OnCreate(CREATESTRUCTA*) override;
    void OnPaint(PAINTSTRUCT*) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnRButtonDown(UINT keys, int x, int y) override;
    void OnRButtonUp(UINT keys, int x, int y) override;
    void OnMouseWheel(UINT keys, short delta, int x, int y) override;
    void OnLButtonDblClk(UINT keys, int x, int y) override;
    void OnRButtonDblClk(UINT keys, int x, int y) override;
    void OnMButtonDblClk(UINT keys, int x, int y) override;
    void OnKeyDown(UINT vk, UINT keyData, UINT lowByte) override;
    void OnChar(UINT code, UINT lowByte, LPARAM keyData) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnUserMessage(UINT message, WPARAM wp, LPARAM lp) override;
    // Keeps the button bar over the top left of the client area.
    void OnAnyMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) override;

    // 1 when interrupted.
    virtual int DrawScene(int mode, int pointSize) { return 0; }
    virtual void AdjustClipRange(double* nearClip, double* farClip) {}
    virtual void OnButtonCommand(int index) {}
    virtual void PrepareDisplayData() {}
    virtual void DrawMarkerPoints();
    virtual void DrawMarkerSegments();

    int open;                        // window, device context and GL context exist
    GL3D_SETTINGS settings;
    GL3D_CAMERA camera;
    GL3D_FRUSTUM frustum;            // of the last frame
    int fixedTarget;
    double fixedTargetXYZ[3];
    double defaultViewAngle, defaultAzimuth, defaultElevation, defaultZScale;
    double origin[3];                // data origin (world)
    double boxMin[3], boxMax[3];     // data box relative to the origin
    int lastX, lastY;                // last mouse position, y from the bottom
    int firstMove;
    int drawnWidth, drawnHeight;     // client size of the last frame
    unsigned char movingLighting;
    int pendingFull;                 // a full redraw is pending
    int lastRedraw;                  // result of the last GL3D_Redraw
    int inputGuard;                  // 1 while input is accepted
    int outputFrame;                 // 1 while an off-screen output frame is drawn (not interrupted)
    int exactDepth;                  // 1 while a frame for a depth pick is drawn: surfaces at their
                                     // own depth, the frame not shown
    int pointSize;                   // 1..20
    double modelView[16], projection[16];
    int viewport[4];
    PIXELFORMATDESCRIPTOR pixelFormat;
    HWND dcWindow;
    HDC dc;
    HGLRC rc;
    HWND buttonBar;
    HFONT glFont;
    HDC glFontDc;
    HGDIOBJ glFontPrevious;
    int leftPressed, leftPressX, leftPressY;
    int rightPressed, rightPressX, rightPressY;
    CArray<DXYZ, const DXYZ&> markerPoints;
    CArray<GL3D_MARKER_SEGMENT, const GL3D_MARKER_SEGMENT&> markerSegments;
};

void GL3D_ConstructView(GL_VIEW_CLASS* view);
void GL3D_ViewCleanup(GL_VIEW_CLASS* view);
void GL3D_SetCameraPoints(GL_VIEW_CLASS* view, double x1, double y1, double z1, double x2, double y2,
                          double z2);
void GL3D_ResetCamera(GL_VIEW_CLASS* view, int keep);
// The contour step of a Z range (kept in the camera record, read by no drawing).
double GL3D_ContourStep(double zMin, double zMax);
int GL3D_FitCamera(GL_VIEW_CLASS* view);
void GL3D_WholeView(GL_VIEW_CLASS* view);
int GL3D_Redraw(GL_VIEW_CLASS* view, int mode);
int GL3D_RedrawIfOpen(GL_VIEW_CLASS* view);
int GL3D_InputPending(GL_VIEW_CLASS* view);
int GL3D_DrawFrame(GL_VIEW_CLASS* view, int mode, double viewAngle, double nearClip, double farClip,
                   int x, int y, int width, int height);
void GL3D_UpdateEyeAndClip(GL_VIEW_CLASS* view);
// The eye and light from the angles and distances.
void GL3D_UpdateEye(GL3D_CAMERA* camera);
void GL3D_SetupProjection(GL_VIEW_CLASS* view, double viewAngle, double nearClip, double farClip,
                          int x, int y, int width, int height);
int GL3D_DrawWithCamera(GL_VIEW_CLASS* view, int mode);
void GL3D_CloseView(GL_VIEW_CLASS* view);
// Creates the window and its button bar (captions: a null-terminated list).
void GL3D_CreateViewWindow(GL_VIEW_CLASS* view, int x, int y, int width, int height,
                           const char* const* captions);
// The budgets and flags for a renderer string (slow: "Intel" or "Generic").
void GL3D_SetBudgetsForRenderer(GL3D_SETTINGS* settings, const char* renderer);
// Part of opening: budgets from the renderer, display data, open flag and input guard.
void GL_CheckRenderer(GL_VIEW_CLASS* view);
// The vertical view angle (radians) of a horizontal one in a client area.
double GL3D_VerticalAngle(double horizontal, int width, int height);
// How far behind the filled faces of surfaces are drawn in depth, as a share of their distance
// from the eye: a few of the view's point sizes in pixels, so that points lying on a surface
// (a few millimetres above or below it) are seen over it. tanHalf: tangent of half the
// vertical field of view; height: the viewport's height in pixels.
double GL3D_SurfaceDepthShare(const GL_VIEW_CLASS* view, double tanHalf, int height);
// Navigation steps on the camera alone (the handlers call them; exposed for tests).
void GL3D_TurnCamera(GL3D_CAMERA* camera, int dx, int dy, int width, int height);
void GL3D_PanCamera(GL3D_CAMERA* camera, int dx, int dy, int height);
void GL3D_ZoomCamera(GL3D_CAMERA* camera, short delta);
// Reads the depth buffer round (x, y from the bottom), up to 3 pixels away; 1 with the world
// point (origin-relative, Z unscaled) when data lie there.
int GL3D_PickDepth(GL_VIEW_CLASS* view, int x, int y, double out[3]);
