// The 3D view's arithmetic without a window: camera reset and fit, contour step, budgets by
// renderer, navigation steps, palette entries, the data origin and extent of the manager.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

#include "data/registered_data.h"
#include "survey3d/kep_lib.h"
#include "tests/support/fake_msgbox.h"
#include "view3d/gl3d_view.h"
#include "tests/survey3d_geometry/fp_trap.h"

namespace {
// Checks camera, navigation, budget, palette and extent arithmetic by calling the GL3D functions
// directly and comparing their results with values worked out by hand. The view tests follow one
// path: GL3D_SetCameraPoints stores the box and places the eye, then GL3D_FitCamera moves the
// camera, so the points must be set before the fit. The fit is judged by Project, a separate
// projection that shares no code with the view. The manager tests build small TINs through AddTin
// and read back the extent and origin. Angles are in radians except where a field name says
// degrees.
const double kPi = 3.14159265358979323846;

// Projects a point (camera space) by a look-at camera built here from the eye and target.
bool Project(const GL3D_CAMERA& c, int w, int h, const double p[3], double* sx, double* sy)
{
    // Builds an orthonormal basis from eye to target: f forward, r to the right, u up. The right
    // vector comes from f x (0, 0, 1), so its length is zero when the camera looks straight up or
    // down; callers must pass a tilted camera.
    double f[3] = {c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= fl;
    double r[3] = {f[1], -f[0], 0};  // f x (0, 0, 1)
    double rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    r[0] /= rl;
    r[1] /= rl;
    double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    double d[3] = {p[0] - c.eye[0], p[1] - c.eye[1], p[2] - c.eye[2]};
    double x = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    double y = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    double z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    // A point at or behind the eye plane has no image, and dividing by z would mirror it, so the
    // outputs stay unset.
    if (z <= 0) return false;
    // viewAngle spans the width of the window and the vertical half tangent follows from the
    // aspect: at 800 x 600, tv is 0.75 th. The results run from -1 to 1 across the window,
    // whatever its size in pixels.
    double th = std::tan(c.viewAngle / 2), tv = th * h / w;
    *sx = x / (z * th);
    *sy = y / (z * tv);
    return true;
}

// One box to fit: its two corners, the client size in pixels and the starting elevation in
// radians.
struct BoxCase {
    double mn[3], mx[3];
    int w, h;
    double elevation;
};
}  // namespace

TEST(View3dCamera, ResetPlacesTheEyeAtFourHalfDiagonalsAndWidensFlatAxes)
{
    GL_VIEW_CLASS v;
    GL3D_SetCameraPoints(&v, 0, 0, 0, 10, 10, 0);  // flat in Z: widened to -1..1
    const GL3D_CAMERA& c = v.camera;
    EXPECT_EQ(c.boxMin[2], -1.0);
    EXPECT_EQ(c.boxMax[2], 1.0);
    // Half the diagonal of the widened box with half sides 5, 5 and 1: sqrt(51), about 7.14. The
    // eye distance is then about 28.57, and the clip planes at 3r and 5r lie one half diagonal
    // before and behind the target, so they enclose the box.
    const double r = std::sqrt(25.0 + 25.0 + 1.0);
    EXPECT_NEAR(c.eyeDistance, 4 * r, 1e-12);
    EXPECT_NEAR(c.target[0], 5, 1e-12);
    EXPECT_NEAR(c.target[1], 5, 1e-12);
    EXPECT_NEAR(c.target[2], 0, 1e-12);
    // Azimuth 0, elevation 45 degrees: the eye lies south of the target and above it.
    EXPECT_NEAR(c.eye[0], 5, 1e-9);
    EXPECT_NEAR(c.eye[1], 5 - 4 * r * std::cos(kPi / 4), 1e-9);
    EXPECT_NEAR(c.eye[2], 4 * r * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(c.nearClip, 3 * r, 1e-9);
    EXPECT_NEAR(c.farClip, 5 * r, 1e-9);
    EXPECT_NEAR(c.lightDistance, 10 * r, 1e-9);
    EXPECT_NEAR(c.lightElevation, kPi / 3, 1e-15);
    EXPECT_NEAR(c.lightAzimuthOffset, kPi / 4, 1e-15);
    EXPECT_EQ(c.background[0], 1.0f);
    EXPECT_EQ(c.lightingMode, 1);
    EXPECT_EQ(c.displayParameters[0], 300.0) << "print resolution";
    EXPECT_EQ(c.displayParameters[1], 10.0) << "print margin";
    // A tiny box keeps the near plane at 1.
    GL3D_SetCameraPoints(&v, 0, 0, 0, 0.1, 0.1, 0.1);
    // Half the diagonal is about 0.087 here, so three of them would put the plane at 0.26, below
    // the floor of 1.
    EXPECT_EQ(v.camera.nearClip, 1.0);
}

TEST(View3dCamera, ContourStepTable)
{
    // The steps are 1, 2 or 5 times a power of ten, picked from the leading digit of the range: 48
    // leads with 4 and gives 2, 55 gives 5, 150 gives 10. The last rule is a floor of 0.1, seen in
    // the ranges 0.5 and 0. The comparison is exact, so the result must be the same double as the
    // literal.
    const struct {
        double zMin, zMax, step;
    } cases[] = {{0, 37, 2}, {0, 10, 1}, {0, 48, 2}, {0, 55, 5}, {0, 25, 2}, {0, 70, 5}, {0, 100, 10},
                 {0, 0.5, 0.1}, {0, 0, 0.1}, {0, 1000, 100}, {0, 150, 10}, {0, 200, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(GL3D_ContourStep(c.zMin, c.zMax), c.step) << c.zMax;
}

TEST(View3dCamera, FitKeepsEveryCornerInTheWindowAndFillsIt)
{
    const BoxCase cases[] = {{{0, 0, 0}, {100, 100, 10}, 800, 600, kPi / 4},
                             {{0, 0, 0}, {100, 20, 5}, 800, 600, kPi / 4},
                             {{-5, -50, 0}, {5, 50, 30}, 400, 600, kPi / 4},
                             {{0, 0, 0}, {30, 30, 30}, 1000, 300, kPi / 4},
                             {{0, 0, 0}, {100, 100, 10}, 800, 600, kPi / 3}};
    for (const BoxCase& b : cases) {
        GL_VIEW_CLASS v;
        // A popup without a frame has a client area of exactly b.w x b.h, which is the size
        // Project is given below. The window is never shown.
        v.window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, b.w, b.h, NULL, NULL, NULL, NULL);
        // Set before the camera is placed, so the last case starts from 60 degrees instead of the
        // default 45.
        v.defaultElevation = b.elevation;
        GL3D_SetCameraPoints(&v, b.mn[0], b.mn[1], b.mn[2], b.mx[0], b.mx[1], b.mx[2]);
        ASSERT_EQ(0, GL3D_FitCamera(&v));
        double most = 0;
        // The bits of k pick the corner: k = 5 takes the maximum in x and z and the minimum in y.
        for (int k = 0; k < 8; ++k) {
            const double p[3] = {(k & 1) ? v.camera.boxMax[0] : v.camera.boxMin[0],
                                 (k & 2) ? v.camera.boxMax[1] : v.camera.boxMin[1],
                                 (k & 4) ? v.camera.boxMax[2] : v.camera.boxMin[2]};
            double sx, sy;
            ASSERT_TRUE(Project(v.camera, b.w, b.h, p, &sx, &sy));
            EXPECT_LE(std::fabs(sx), 1.0);
            EXPECT_LE(std::fabs(sy), 1.0);
            most = std::max(most, std::max(std::fabs(sx), std::fabs(sy)));
        }
        // The largest coordinate of the eight corners tells how full the window is. The upper
        // bound above alone would also accept a camera placed far too far away.
        EXPECT_GE(most, 0.85) << "the box fills the window with 5 % to spare";
        DestroyWindow(v.window);
        // The handle is dead after DestroyWindow, so the view must not carry it into its
        // destructor.
        v.window = NULL;
    }
    GL_VIEW_CLASS empty;
    EXPECT_EQ(1, GL3D_FitCamera(&empty)) << "no client area";
}

TEST(View3dCamera, BudgetsFollowTheRenderer)
{
    // The columns after the name are the speed flag, then points and triangles while moving, then
    // points and triangles at rest. Matching goes by the renderer string, and llvmpipe counts as
    // fast although it draws in software; the settings dialog test expects these same fast
    // budgets.
    const struct {
        const char* renderer;
        int fast, pm, tm, ps, ts;
    } cases[] = {{"Intel(R) HD Graphics", 0, 500000, 250000, 2500000, 500000},
                 {"GDI Generic", 0, 500000, 250000, 2500000, 500000},
                 {"llvmpipe (LLVM 15.0.6, 256 bits)", 1, 1000000, 500000, 10000000, 5000000},
                 {"NVIDIA GeForce", 1, 1000000, 500000, 10000000, 5000000}};
    for (const auto& c : cases) {
        GL3D_SETTINGS s = {};
        GL3D_SetBudgetsForRenderer(&s, c.renderer);
        EXPECT_EQ(s.arrayTransfer, c.fast) << c.renderer;
        EXPECT_EQ(s.fastRenderer, c.fast);
        EXPECT_EQ(s.pointsMoving, c.pm);
        EXPECT_EQ(s.trianglesMoving, c.tm);
        EXPECT_EQ(s.pointsStill, c.ps);
        EXPECT_EQ(s.trianglesStill, c.ts);
    }
}

TEST(View3dCamera, DefaultsOfANewView)
{
    GL_VIEW_CLASS v;
    EXPECT_STREQ(v.className, "TB_OPENGL");
    EXPECT_EQ(v.open, 0);
    EXPECT_EQ(v.inputGuard, 0);
    EXPECT_EQ(v.pointSize, 1);
    EXPECT_EQ(v.settings.drawAxes, 1);
    EXPECT_EQ(v.settings.drawBox, 1);
    // The same angle is kept twice, in degrees in the settings and in radians in the camera, and a
    // new view must start with both in agreement.
    EXPECT_EQ(v.settings.viewAngleDegrees, 60);
    EXPECT_EQ(v.settings.pointsPerCall, 100000);
    EXPECT_EQ(v.settings.trianglesPerCall, 100000);
    EXPECT_EQ(v.settings.smoothShading, 0);
    EXPECT_NEAR(v.defaultElevation, kPi / 4, 1e-15);
    EXPECT_NEAR(v.camera.viewAngle, kPi / 3, 1e-15);
}

TEST(View3dNavigation, TurningKeepsTheAnglesInRangeAndTheLightFollows)
{
    GL3D_CAMERA c = {};
    c.azimuth = 0.1;
    c.elevation = 0.2;
    c.lightAzimuthOffset = kPi / 4;
    GL3D_TurnCamera(&c, 100, 0, 800, 600);
    // A drag across the full width turns half a circle. 100 of 800 pixels is 0.393, so 0.1 falls
    // to -0.293 and is wrapped to 5.990.
    EXPECT_NEAR(c.azimuth, 0.1 - kPi * 100 / 800 + 2 * kPi, 1e-12);
    EXPECT_NEAR(c.lightAzimuth, std::fmod(kPi / 4 + c.azimuth, 2 * kPi), 1e-12);
    GL3D_TurnCamera(&c, 0, 120, 800, 600);
    // A drag over the full height turns a quarter circle. The elevation is wrapped like the
    // azimuth and not clamped: 0.2 - 0.314 becomes 6.169.
    EXPECT_NEAR(c.elevation, 0.2 - (kPi / 2) * 120 / 600 + 2 * kPi, 1e-12);
    srand(7);
    for (int i = 0; i < 1000; ++i) {
        // Window sizes start at 1 to keep the division valid. A drag of 2000 pixels in a window
        // one pixel wide is 1000 full turns, so adding or subtracting 2 pi once would not bring
        // the angle back into range.
        GL3D_TurnCamera(&c, rand() % 4001 - 2000, rand() % 4001 - 2000, 1 + rand() % 900, 1 + rand() % 900);
        ASSERT_GE(c.azimuth, 0.0);
        ASSERT_LT(c.azimuth, 2 * kPi);
        ASSERT_GE(c.elevation, 0.0);
        ASSERT_LT(c.elevation, 2 * kPi);
    }
    // A light that does not follow keeps its azimuth.
    c.lightFollows = 1;
    // With lightFollows at 0, as in the zeroed camera above, the light turned with the azimuth; at
    // 1 it stays where it is put.
    c.lightAzimuth = 1.0;
    GL3D_TurnCamera(&c, 50, 0, 800, 600);
    EXPECT_EQ(c.lightAzimuth, 1.0);
}

TEST(View3dNavigation, PanMovesTheTargetInTheViewPlane)
{
    GL3D_CAMERA c = {};
    c.viewAngle = kPi / 3;
    c.eyeDistance = 100;
    c.azimuth = 0;
    c.elevation = kPi / 2;  // looking straight down, north up
    GL3D_PanCamera(&c, 10, 0, 500);
    // Length covered by one pixel at the target's distance: 2 tan(30 degrees) x 100 / 500, about
    // 0.231. Ten pixels therefore move the target by about 2.31.
    const double s = 2 * std::tan(kPi / 6) * 100 / 500;
    EXPECT_NEAR(c.target[0], -10 * s, 1e-12) << "dragging right moves the target west";
    EXPECT_NEAR(c.target[1], 0, 1e-12);
    GL3D_PanCamera(&c, 0, 20, 500);
    EXPECT_NEAR(c.target[1], -20 * s, 1e-12);
    // Looking straight down, the view plane is horizontal, so panning must leave the height alone.
    EXPECT_NEAR(c.target[2], 0, 1e-12);
}

TEST(View3dNavigation, WheelZoomStopsAtDistanceOneAndMovesTheTargetForward)
{
    GL3D_CAMERA c = {};
    c.eyeDistance = 10;
    c.elevation = kPi / 2;  // looking down
    // The distance is multiplied by 1 - delta / 1000, so -120 gives 1.12 and 0 changes nothing.
    GL3D_ZoomCamera(&c, -120);
    EXPECT_NEAR(c.eyeDistance, 10 * 1.12, 1e-12);
    GL3D_ZoomCamera(&c, 0);
    EXPECT_NEAR(c.eyeDistance, 11.2, 1e-12);
    c.eyeDistance = 2;
    GL3D_ZoomCamera(&c, 900);  // factor 0.1: distance 0.2, short of 1 by 0.8
    EXPECT_EQ(c.eyeDistance, 1.0);
    EXPECT_NEAR(c.target[2], -0.8, 1e-12) << "the target moved forward (down)";
    // The eye is recomputed from the moved target: -0.8 + 1 = 0.2, the same height it would have
    // had at distance 0.2 from the old target.
    EXPECT_NEAR(c.eye[2], c.target[2] + 1.0, 1e-12);
}

TEST(View3dContext, PaletteOfThe332Format)
{
    PIXELFORMATDESCRIPTOR p = {};
    p.cColorBits = 8;
    p.cRedBits = 3;
    p.cRedShift = 0;
    p.cGreenBits = 3;
    p.cGreenShift = 3;
    p.cBlueBits = 2;
    p.cBlueShift = 6;
    BYTE r, g, b;
    // Entry 173 holds red 5, green 5 and blue 2, which would scale to 182, 182 and 170. In this
    // layout it is a fixed entry with its own colour, as is 236 below.
    GL3D_PaletteEntry(&p, 173, &r, &g, &b);
    EXPECT_EQ(r, 192);
    EXPECT_EQ(g, 192);
    EXPECT_EQ(b, 192);
    GL3D_PaletteEntry(&p, 236, &r, &g, &b);
    EXPECT_EQ(r, 166);
    EXPECT_EQ(g, 202);
    EXPECT_EQ(b, 240);
    // An ordinary entry: 3-bit red 5, green 2, blue 1.
    GL3D_PaletteEntry(&p, 5 | 2 << 3 | 1 << 6, &r, &g, &b);
    // Each field is scaled to 0..255 and rounded: 5 x 255 / 7 is 182, 2 x 255 / 7 is 73, and 1 x
    // 255 / 3 is 85.
    EXPECT_EQ(r, 0xB6);
    EXPECT_EQ(g, 0x49);
    EXPECT_EQ(b, 0x55);
    PIXELFORMATDESCRIPTOR q = p;
    q.cRedShift = 5;  // another layout keeps the computed entries
    GL3D_PaletteEntry(&q, 173, &r, &g, &b);
    EXPECT_EQ(r, 0xB6);  // 173 >> 5 = 5
}

// ---- the manager: what opens, and where the origin lies ----

namespace {
// Replaces the TIN of an item with a square of two triangles that rises by 1 from its south edge
// to its north edge.
void AddTin(REGISTERED_DATA_CLASS* d, INT_PTR item, double x0, double y0, double z, double size)
{
    // Only the entry of this item is filled in after growing, with the style copied from entry 0,
    // so items are to be added without gaps.
    if (d->surfaceObjects.GetSize() <= item) {
        d->surfaceObjects.SetSize(item + 1);
        d->tinEntries.SetSize(item + 1);
        d->surfaceObjects[item].object = nullptr;
        d->surfaceObjects[item].notOwned = 0;
        d->tinEntries[item].style = d->tinEntries[0].style;
    }
    KEP_LIB_SUB_CLASS* lib = KEP_RecreateLibrary(&d->surfaceObjects[item]);
    lib->KEP_Open(NULL);
    lib->KEP_DeleteData(1);
    lib->KEP_AddPointStart();
    lib->KEP_AddPoint(x0, y0, z, nullptr);
    lib->KEP_AddPoint(x0 + size, y0, z, nullptr);
    lib->KEP_AddPoint(x0 + size, y0 + size, z + 1, nullptr);
    lib->KEP_AddPoint(x0, y0 + size, z + 1, nullptr);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on with an
    // incomplete TIN.
    ASSERT_EQ(0, lib->KEP_AddPointEnd());
    lib->KEP_AddTinStart();
    // Triangles name points by the order in which they were added, from 0. The two share the
    // diagonal from 0 to 2 and both run counter-clockwise seen from above.
    lib->KEP_AddTin(0, 1, 2);
    lib->KEP_AddTin(0, 2, 3);
    ASSERT_EQ(0, lib->KEP_AddTinEnd());
}
}  // namespace

TEST(View3dManager, OriginIsTheRoundedCentreOfTheExtent)
{
    REGISTERED_DATA_CLASS d;
    // A TIN from (1230, -10.5, 5.2) to (1239, 9.5, 15.2): centre (1234.5, -0.5, 10.2).
    AddTin(&d, 0, 1230, -10.5, 5.2, 9);
    double mn[3], mx[3], o[3];
    ASSERT_EQ(1, GL3D_ViewExtent(&d, mn, mx, o));
    EXPECT_NEAR(mn[0], 1230, 1e-9);
    EXPECT_NEAR(mx[1], -1.5, 1e-9);
    EXPECT_NEAR(mx[2], 6.2, 1e-9);
    // The extent of this TIN: centre (1234.5, -6, 5.7).
    EXPECT_EQ(o[0], 1235.0);
    EXPECT_EQ(o[1], -6.0);
    EXPECT_EQ(o[2], 6.0);
    AddTin(&d, 0, 1230, -10.5, 5.2, 9);
    // The library object stays registered but holds no data, so the extent must now come from the
    // points.
    d.surfaceObjects[0].object->KEP_DeleteData(1);
    // Points alone: the point extent, half away from zero.
    d.extent[0] = 1230;
    d.extent[1] = 1239;
    d.extent[2] = -10.5;
    d.extent[3] = 9.5;
    d.extent[4] = 5.2;
    d.extent[5] = 15.2;
    DATA_AddPointLayer(&d, "p");
    d.pointLayers[0].P_array.Add(DXYZ{1231, 0, 6});
    ASSERT_EQ(1, GL3D_ViewExtent(&d, mn, mx, o));
    EXPECT_EQ(o[0], 1235.0);
    // The centre is -0.5. Rounding half upwards would give 0; half away from zero gives -1.
    EXPECT_EQ(o[1], -1.0);
    EXPECT_EQ(o[2], 10.0);
}

TEST(View3dManager, TinsGiveTheExtentAndPointsDoNotWidenIt)
{
    REGISTERED_DATA_CLASS d;
    AddTin(&d, 1, 100, 200, 0, 10);  // a design surface
    DATA_AddPointLayer(&d, "p");
    d.pointLayers[0].P_array.Add(DXYZ{0, 0, 0});
    d.extent[0] = -500;
    d.extent[1] = 500;
    d.extent[2] = -500;
    d.extent[3] = 500;
    d.extent[4] = -50;
    d.extent[5] = 50;
    EXPECT_EQ(1, GL3D_HasDisplayableData(&d));
    double mn[3], mx[3], o[3];
    ASSERT_EQ(1, GL3D_ViewExtent(&d, mn, mx, o));
    // The stored extent of the points reaches 500 in each direction, yet the result is the 10 x 10
    // square of the TIN alone.
    EXPECT_NEAR(mn[0], 100, 1e-9);
    EXPECT_NEAR(mx[0], 110, 1e-9);
    EXPECT_NEAR(mn[1], 200, 1e-9);
    EXPECT_NEAR(mx[1], 210, 1e-9);
}

TEST(View3dManager, NothingDisplayableWarnsAndOpensNothing)
{
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS d;
    GL3D_OpenView(&d);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(boxes.Boxes()[0].text, "表示可能なモデル・断面・点群データが登録されていません\n");
    EXPECT_EQ(boxes.Boxes()[0].caption, "警告");
    // Only the icon and modality bits are compared; the choice of buttons is left open.
    EXPECT_EQ(boxes.Boxes()[0].type & (MB_ICONEXCLAMATION | MB_TASKMODAL), (UINT)(MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_EQ(d.view3d.window, (HWND)NULL);
    EXPECT_EQ(0, GL3D_CheckPointData(&d, 0));
    EXPECT_EQ(1u, boxes.Count()) << "no warning asked";
}

TEST(View3dCamera, AnEmptyAxisOfTheExtentLiesAtTheOrigin)
{
    // A restore of management sections alone gives an extent whose z range is empty
    // (+largest, -largest): the camera is set without an overflow trap.
    GL_VIEW_CLASS v;
    // DBL_MAX - (-DBL_MAX) exceeds the range of a double, so taking the size of the empty axis
    // would raise the overflow that RunTrapping reports.
    DWORD trap = fptrap::RunTrapping([&] {
        GL3D_SetCameraPoints(&v, 0, 0, DBL_MAX, 100, 50, -DBL_MAX);
    });
    EXPECT_EQ(0u, trap);
    // The empty axis is treated as lying at 0 and is then widened to -1..1 like any flat one.
    EXPECT_EQ(-1.0, v.boxMin[2]);
    EXPECT_EQ(1.0, v.boxMax[2]);
    EXPECT_EQ(100.0, v.boxMax[0] - v.boxMin[0]);
}
