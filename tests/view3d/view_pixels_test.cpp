// The 3D view over a registered cloud and TIN under Xvfb: what the window shows, the camera
// driven by posted mouse messages, an interrupted frame, a resize, the close box.
#include "view3d_fixture.h"

#include <cfloat>
#include "survey3d_geometry/fp_trap.h"
#include "view3d/gl_context.h"

using namespace v3d;

namespace {
const double kPi = 3.14159265358979323846;
const unsigned kWhite = 0xFFFFFF, kBlack = 0, kMagenta = 0xFF00FF, kRed = 0xFF0000;

std::string ClassOf(HWND w)
{
    char b[64] = "";
    GetClassNameA(w, b, sizeof b);
    return b;
}
std::string TitleOf(HWND w)
{
    char b[128] = "";
    GetWindowTextA(w, b, sizeof b);
    return b;
}
}  // namespace

TEST_F(Scene, OpensBesideTheDataAndShowsTheTinTheCloudTheAxesAndTheBackground)
{
    Open();
    EXPECT_EQ(ClassOf(view->window), "TB_OPENGL");
    EXPECT_EQ(TitleOf(view->window), "３次元描画");
    EXPECT_TRUE(IsWindowVisible(view->window));
    EXPECT_EQ(view->open, 1);
    EXPECT_EQ(view->inputGuard, 1);
    EXPECT_EQ(view->origin[0], 5010.0);
    EXPECT_EQ(view->origin[1], 3010.0);
    EXPECT_EQ(view->origin[2], 50.0);
    // The button bar: four flat buttons, ids 2000 to 2003.
    ASSERT_TRUE(view->buttonBar != NULL);
    const char* captions[] = {"設定", "全体", "詳細", "印刷"};
    for (int i = 0; i < 4; ++i) {
        HWND b = GetDlgItem(view->buttonBar, 2000 + i);
        ASSERT_TRUE(b != NULL) << i;
        EXPECT_EQ(TitleOf(b), captions[i]);
    }
    RECT bar;
    GetWindowRect(view->buttonBar, &bar);
    const int barBottom = bar.bottom - bar.top;

    Image im = Capture(view->window);
    CreateDirectoryA("..\\artefacts", NULL);
    EXPECT_TRUE(SaveBmp(im, "..\\artefacts\\view3d_cloud_tin.bmp"));
    // The surface between the points, lit from the light's elevation.
    const unsigned surface = LitSurface(data->tinEntries[0].style.surfaceColour);
    int x, y;
    const double inside[][2] = {{0.5, 0.5}, {19.5, 0.5}, {10, 2}, {7, 7}, {13, 13}, {19, 9}};
    for (const auto& q : inside) {
        ASSERT_TRUE(Pixel(X0 + q[0], Y0 + q[1], Z0, &x, &y));
        EXPECT_TRUE(Near(im.At(x, y), surface, 4)) << q[0] << "," << q[1] << ": " << Hex(im.At(x, y)) << " not " << Hex(surface);
    }
    // Each point of the cloud in its colour, drawn 9 pixels wide.
    for (const DXYZ& p : cloud) {
        ASSERT_TRUE(Pixel(p.x, p.y, p.z, &x, &y));
        EXPECT_TRUE(Around(im, x, y, 1, kMagenta)) << p.x << "," << p.y << ": " << Hex(im.At(x, y));
    }
    // The X axis runs in red through the target, past the surface.
    const double tx = view->camera.target[0] + view->origin[0], ty = view->camera.target[1] + view->origin[1],
                 tz = view->camera.target[2] + view->origin[2];
    ASSERT_TRUE(Pixel(tx + 14, ty, tz, &x, &y));
    EXPECT_TRUE(Around(im, x, y, 2, kRed)) << Hex(im.At(x, y));
    // The background elsewhere.
    EXPECT_EQ(im.At(im.w - 3, im.h - 3), kWhite);
    EXPECT_EQ(im.At(3, im.h - 3), kWhite);
    EXPECT_EQ(im.At(im.w - 3, barBottom + 3), kWhite);

    // The same command closes it.
    GL3D_OpenView(data);
    EXPECT_EQ(view->window, (HWND)NULL);
    EXPECT_EQ(view->open, 0);
    EXPECT_EQ(FindWindowA("TB_OPENGL", NULL), (HWND)NULL);
    // And opens it again (the class is registered anew).
    Open();
    EXPECT_EQ(view->open, 1);
}

TEST_F(Scene, DarkPlanViewGivesABlackBackgroundAndHiddenLayersAreNotDrawn)
{
    data->displayDefaults.darkBackground = 1;
    data->pointEntries[0].shown = 0;
    Open();
    Image im = Capture(view->window);
    EXPECT_EQ(im.At(im.w - 3, im.h - 3), kBlack);
    int x, y;
    ASSERT_TRUE(Pixel(cloud[4].x, cloud[4].y, cloud[4].z, &x, &y));
    EXPECT_FALSE(Around(im, x, y, 1, kMagenta));
    // Per-layer colour kind 3: one colour for the layer.
    GL3D_CloseView(view);
    data->displayDefaults.darkBackground = 0;
    data->pointEntries[0].shown = 1;
    data->pointEntries[0].colourKind = 3;
    data->pointEntries[0].colour = 0x4000FF00;  // green
    Open();
    im = Capture(view->window);
    ASSERT_TRUE(Pixel(cloud[4].x, cloud[4].y, cloud[4].z, &x, &y));
    EXPECT_TRUE(Around(im, x, y, 1, 0x00FF00)) << Hex(im.At(x, y));
    // A colouring the layer does not hold (no intensity colours) is drawn in one colour, not
    // read past the end of the empty array.
    GL3D_CloseView(view);
    data->pointEntries[0].colourKind = 2;
    Open();
    im = Capture(view->window);
    EXPECT_TRUE(Around(im, x, y, 1, 0x808080)) << Hex(im.At(x, y));
}

// Points evaluated against a surface lie up to a few centimetres above or below it: each is seen
// over the opaque surface at the pixel it projects to, and the surface between them stays drawn.
TEST_F(Scene, PointsJustAboveOrBelowTheSurfaceAreSeenOverIt)
{
    const double offsets[9] = {-0.05, -0.03, -0.012, -0.003, 0.0, 0.003, 0.012, 0.03, 0.05};
    // Moved 1.5 m off the rows through the centre, where the axes are drawn over them.
    POINT_LAYER_RECORD& L = data->pointLayers[0];
    for (int i = 0; i < 9; ++i) {
        cloud[i] = DXYZ{cloud[i].x + 1.5, cloud[i].y + 1.5, Z0 + offsets[i]};
        L.P_array[i] = cloud[i];
    }
    for (int k = 0; k < 4; ++k)
        data->extent[k] += 1.5;
    data->extent[4] = Z0 + offsets[0];
    data->extent[5] = Z0 + offsets[8];
    for (int size : {1, 3, 9}) {
        Open();
        view->pointSize = size;
        GL3D_Redraw(view, 0);
        Pump(100);
        Image im = Capture(view->window);
        const unsigned surface = LitSurface(data->tinEntries[0].style.surfaceColour);
        int x, y;
        for (int i = 0; i < 9; ++i) {
            ASSERT_TRUE(Pixel(cloud[i].x, cloud[i].y, cloud[i].z, &x, &y));
            EXPECT_TRUE(Around(im, x, y, 1, kMagenta))
                << "size " << size << ", " << offsets[i] * 1000 << " mm: " << Hex(im.At(x, y));
        }
        for (const auto& q : {std::pair<double, double>{7, 7}, {13, 1}, {1, 13}}) {
            ASSERT_TRUE(Pixel(X0 + q.first, Y0 + q.second, Z0, &x, &y));
            EXPECT_TRUE(Near(im.At(x, y), surface, 4)) << "size " << size << ": " << Hex(im.At(x, y));
        }
        GL3D_CloseView(view);
    }
}

TEST_F(Scene, PointsPackedInGroupsOfAFewCallsKeepTheirColoursAndThePicture)
{
    // Each of the nine points in a colour of its own.
    POINT_LAYER_RECORD& L = data->pointLayers[0];
    unsigned expected[9];
    for (int i = 0; i < 9; ++i) {
        const unsigned char r = (unsigned char)(40 + 20 * i), g = (unsigned char)(200 - 15 * i), b = (unsigned char)(25 * i);
        L.fileColours[i] = S_PATCH_NORMAL{r, g, b};
        expected[i] = Image::Rgb(r, g, b);
    }
    Open();
    Image whole = Capture(view->window);
    int x, y;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(Pixel(cloud[i].x, cloud[i].y, cloud[i].z, &x, &y));
        EXPECT_TRUE(Around(whole, x, y, 1, expected[i])) << i << ": " << Hex(whole.At(x, y)) << " not " << Hex(expected[i]);
    }
    // Groups of two calls of two points, and groups smaller than a call: the same picture.
    const uint32_t group = GL3D_GatherGroupPoints;
    const struct {
        uint32_t group;
        int perCall;
    } cases[] = {{4, 2}, {1, 3}, {5, 5}};
    for (const auto& c : cases) {
        GL3D_GatherGroupPoints = c.group;
        view->settings.pointsPerCall = c.perCall;
        EXPECT_EQ(0, GL3D_Redraw(view, 0));
        Pump(100);
        Image im = Capture(view->window);
        EXPECT_TRUE(im.px == whole.px) << "groups of " << c.group << ", calls of " << c.perCall;
    }
    GL3D_GatherGroupPoints = group;
}

TEST_F(Scene, FramesRunWithTheGuiThreadsFloatingPointTraps)
{
    DWORD code = fptrap::RunTrapping([&] {
        GL3D_OpenView(data);
        view->pointSize = 9;
        Pump(200);
        GL3D_Redraw(view, 0);
        GL3D_Redraw(view, 1);
        GL3D_Redraw(view, -1);
    });
    EXPECT_EQ(code, 0u) << std::hex << code;
    EXPECT_EQ(view->open, 1);
}

TEST_F(Scene, InputPendingLooksForPaintSizeCloseAndButtons)
{
    Open();
    Pump(100);
    const struct {
        UINT message;
        int pending;
    } cases[] = {{WM_PAINT, 1},       {WM_SIZE, 1},        {WM_CLOSE, 1},       {WM_LBUTTONDOWN, 1},
                 {WM_RBUTTONDOWN, 1}, {WM_MBUTTONDOWN, 1}, {WM_LBUTTONUP, 1},   {WM_RBUTTONUP, 1},
                 {WM_MBUTTONUP, 1},   {WM_MOUSEMOVE, 0},   {WM_KEYDOWN, 0},     {WM_MOUSEWHEEL, 0},
                 {WM_CHAR, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(0, GL3D_InputPending(view));
        PostMessageA(view->window, c.message, 0, 0);
        EXPECT_EQ(c.pending, GL3D_InputPending(view)) << std::hex << c.message;
        MSG m;
        while (PeekMessageA(&m, view->window, c.message, c.message, PM_REMOVE)) {
        }
    }
}

TEST_F(Scene, AFrameInterruptedByAButtonIsNeverSwapped)
{
    Open();
    Pump(100);
    Image before = Capture(view->window);
    ASSERT_EQ(before.At(before.w - 3, before.h - 3), kWhite);
    view->camera.background[0] = view->camera.background[1] = view->camera.background[2] = 0.0f;
    // Queued before the redraw: nothing is drawn.
    PostMessageA(view->window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, GL3D_Redraw(view, 0));
    EXPECT_EQ(1, view->lastRedraw);
    // Queued while a frame runs: the frame stops after its first chunk and is not swapped.
    view->settings.trianglesPerCall = 1;
    view->settings.pointsPerCall = 1;
    EXPECT_EQ(1, GL3D_DrawFrame(view, 0, view->camera.viewAngle, view->camera.nearClip, view->camera.farClip, 0,
                                0, W(), H()));
    Image still = Capture(view->window);
    EXPECT_EQ(still.At(still.w - 3, still.h - 3), kWhite) << "the previous image stays";
    EXPECT_EQ(still.px, before.px);
    // A fast frame is not interruptible.
    EXPECT_EQ(0, GL3D_Redraw(view, 1));
    MSG m;
    while (PeekMessageA(&m, view->window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
    }
    EXPECT_EQ(0, GL3D_Redraw(view, 0));
    Image after = Capture(view->window);
    EXPECT_EQ(after.At(after.w - 3, after.h - 3), kBlack);
}

TEST_F(Scene, AResizeDrawsACompleteFrameAndLeavesAFullRedrawPending)
{
    Open();
    Pump(100);
    RECT r;
    GetWindowRect(view->window, &r);
    view->pendingFull = 0;
    SetWindowPos(view->window, NULL, r.left, r.top, r.right - r.left + 120, r.bottom - r.top + 40,
                 SWP_NOZORDER | SWP_NOMOVE);
    UpdateWindow(view->window);  // the paint of the new size
    EXPECT_EQ(view->drawnWidth, W());
    EXPECT_EQ(view->drawnHeight, H());
    EXPECT_EQ(view->pendingFull, 1);
    EXPECT_EQ(view->lastRedraw, 0) << "a complete (fast) frame";
    Pump(300);
    Image im = Capture(view->window);
    int x, y;
    ASSERT_TRUE(Pixel(X0 + 10, Y0 + 1, Z0, &x, &y));
    EXPECT_TRUE(Near(im.At(x, y), LitSurface(data->tinEntries[0].style.surfaceColour), 4)) << Hex(im.At(x, y));
    EXPECT_EQ(im.At(im.w - 3, im.h - 3), kWhite);
}

TEST_F(Scene, MouseTurnsPansZoomsAndPicksANewCentre)
{
    Open();
    Pump(100);
    HWND w = view->window;
    const int cw = W(), ch = H();
    const int x0 = cw / 2, y0 = ch / 2;
    PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
    Pump(100);
    Image start = Capture(w);

    // Right drag: turn.
    const double az = view->camera.azimuth, el = view->camera.elevation;
    PostMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x0, y0));
    PostMessageA(w, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x0 + 64, y0 - 30));
    PostMessageA(w, WM_RBUTTONUP, 0, MAKELPARAM(x0 + 64, y0 - 30));
    Pump(200);
    double expectAz = std::fmod(az - kPi * 64 / cw + 4 * kPi, 2 * kPi);
    double expectEl = std::fmod(el - (kPi / 2) * 30 / ch + 4 * kPi, 2 * kPi);
    EXPECT_NEAR(view->camera.azimuth, expectAz, 1e-9);
    EXPECT_NEAR(view->camera.elevation, expectEl, 1e-9);
    EXPECT_EQ(view->pendingFull, 0) << "the release drew the full frame";
    Image turned = Capture(w);
    size_t changed = 0;
    for (size_t i = 0; i < start.px.size(); ++i) changed += start.px[i] != turned.px[i];
    EXPECT_GT(changed, start.px.size() / 50);

    // Left drag: pan; the target moves in the view plane.
    const GL3D_CAMERA before = view->camera;
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0 + 64, y0 - 30));
    PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + 64 + 20, y0 - 30));
    PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x0 + 84, y0 - 30));
    Pump(200);
    const double s = 2 * std::tan(before.viewAngle / 2) * before.eyeDistance / ch;
    EXPECT_NEAR(view->camera.target[0], before.target[0] + std::cos(before.azimuth + kPi) * 20 * s, 1e-9);
    EXPECT_NEAR(view->camera.target[1], before.target[1] + std::sin(before.azimuth + kPi) * 20 * s, 1e-9);
    EXPECT_NEAR(view->camera.target[2], before.target[2], 1e-9);

    // Wheel: towards the target; a full frame follows after 200 ms without input.
    const double d0 = view->camera.eyeDistance;
    PostMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(x0, y0));
    Pump(400);
    EXPECT_NEAR(view->camera.eyeDistance, d0 * 0.88, 1e-9);
    EXPECT_EQ(view->pendingFull, 0);

    // Whole view ('0'), then a double click on the background changes nothing.
    PostMessageA(w, WM_CHAR, '0', 0);
    Pump(200);
    EXPECT_NEAR(view->camera.azimuth, 0.0, 1e-12);
    const GL3D_CAMERA whole = view->camera;
    Image im = Capture(w);
    ASSERT_EQ(im.At(cw - 4, ch - 4), kWhite);
    PostMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cw - 4, ch - 4));
    Pump(200);
    EXPECT_EQ(0, memcmp(whole.target, view->camera.target, sizeof whole.target));
    EXPECT_EQ(whole.eyeDistance, view->camera.eyeDistance);

    // A double click on the surface makes the clicked point the centre.
    int x, y;
    ASSERT_TRUE(Pixel(X0 + 2.5, Y0 + 12.5, Z0, &x, &y));
    PostMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    Pump(200);
    EXPECT_NEAR(view->camera.target[0], X0 + 2.5 - view->origin[0], 0.3);
    EXPECT_NEAR(view->camera.target[1], Y0 + 12.5 - view->origin[1], 0.3);
    EXPECT_NEAR(view->camera.target[2], Z0 - view->origin[2], 0.05);
    const double* e = view->camera.eye;
    const double* t = view->camera.target;
    GL3D_UpdateEye(&view->camera);
    double dist = std::sqrt((e[0] - t[0]) * (e[0] - t[0]) + (e[1] - t[1]) * (e[1] - t[1]) + (e[2] - t[2]) * (e[2] - t[2]));
    EXPECT_NEAR(dist, view->camera.eyeDistance, 1e-6);

    // Page Up and Page Down stop at 20 and 1.
    view->pointSize = 19;
    for (int i = 0; i < 3; ++i) PostMessageA(w, WM_KEYDOWN, VK_PRIOR, 0);
    Pump(200);
    EXPECT_EQ(view->pointSize, 20);
    view->pointSize = 2;
    for (int i = 0; i < 3; ++i) PostMessageA(w, WM_KEYDOWN, VK_NEXT, 0);
    Pump(200);
    EXPECT_EQ(view->pointSize, 1);
}

TEST_F(Scene, InputArrivingWhileAHandlerRunsIsIgnoredButACloseIsKept)
{
    Open();
    Pump(100);
    view->inputGuard = 0;  // as inside a handler
    const double az = view->camera.azimuth;
    SendMessageA(view->window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    SendMessageA(view->window, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(90, 10));
    EXPECT_EQ(view->camera.azimuth, az);
    SendMessageA(view->window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(view->window)) << "not while a handler runs";
    // When the handler ends (here: the next handler), the close comes through.
    view->inputGuard = 1;
    SendMessageA(view->window, WM_CHAR, '1', 0);
    Pump(200);
    EXPECT_EQ(view->window, (HWND)NULL);
    EXPECT_EQ(view->open, 0);
}

TEST_F(Scene, TheCloseBoxReleasesTheContextAndDestroysTheWindowOnce)
{
    Open();
    HWND w = view->window;
    EXPECT_EQ(0, SendMessageA(w, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(view->window, (HWND)NULL);
    EXPECT_EQ(view->rc, (HGLRC)NULL);
    EXPECT_EQ(view->dc, (HDC)NULL);
    EXPECT_EQ(view->open, 0);
    EXPECT_EQ(0, WIN_ObjectCount());
    Open();
    EXPECT_EQ(view->open, 1);
}

TEST_F(Scene, DetailButtonIsEnabledOnlyWhileSomethingIsCoarse)
{
    Open();
    HWND detail = GetDlgItem(view->buttonBar, 2002);
    ASSERT_TRUE(detail != NULL);
    EXPECT_FALSE(IsWindowEnabled(detail)) << "nine points and 32 triangles are all drawn";
    view->settings.pointsStill = 5;  // fewer than the cloud: the coarsest level and no full detail
    ASSERT_EQ(0, GL3D_Redraw(view, 0));
    EXPECT_EQ(view->pointsFullDetail, 0);
    EXPECT_TRUE(IsWindowEnabled(detail));
    // "詳細" draws level 0 in full.
    PostMessageA(view->window, 0x8001, 2, 0);
    Pump(200);
    EXPECT_EQ(view->pointsFullDetail, 1);
    EXPECT_FALSE(IsWindowEnabled(detail));
}

// ---- the window object layer ----

namespace {
struct Counting : WIN_OBJECT_CLASS {
    Counting() : WIN_OBJECT_CLASS("TB_TEST_OBJECT") {}
    int creates = 0, closes = 0, destroys = 0, users = 0, any = 0;
    void OnCreate(CREATESTRUCTA*) override { ++creates; }
    void OnClose() override
    {
        ++closes;
        WIN_OBJECT_CLASS::OnClose();
    }
    void OnDestroy() override { ++destroys; }
    void OnUserMessage(UINT m, WPARAM, LPARAM) override { users += m == 0x8123; }
    void OnAnyMessage(HWND, UINT, WPARAM, LPARAM) override { ++any; }
};
}  // namespace

TEST(View3dWindows, ObjectsAreFoundByTheirWindowOrElseTheNewest)
{
    EXPECT_EQ(WIN_FindObject(NULL), nullptr) << "empty table";
    Counting a, b;
    WIN_CreateObjectWindow(&a, 10, 10, 200, 100);
    ASSERT_TRUE(a.window != NULL);
    EXPECT_EQ(a.creates, 1) << "the creation messages reach the object being created";
    EXPECT_EQ(a.createdWord, 0);
    WIN_CreateObjectWindow(&b, 20, 20, 200, 100);
    EXPECT_EQ(WIN_FindObject(a.window), &a);
    EXPECT_EQ(WIN_FindObject(b.window), &b);
    EXPECT_EQ(WIN_FindObject((HWND)0x1234), &b);
    RECT r;
    GetWindowRect(a.window, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 200);
    SendMessageA(a.window, 0x8123, 0, 0);
    EXPECT_EQ(a.users, 1);
    EXPECT_GT(a.any, 0);
    // The close box: OnClose, 0, and the default destroys the window.
    EXPECT_EQ(0, SendMessageA(a.window, WM_CLOSE, 0, 0));
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(a.destroys, 1);
    EXPECT_EQ(a.createdWord, 1);
    EXPECT_EQ(a.window, (HWND)NULL);
    EXPECT_EQ(WIN_ObjectCount(), 1);
    GL3D_DestroyWindow(&b);
    GL3D_DestroyWindow(&b);  // twice is harmless
    EXPECT_EQ(WIN_ObjectCount(), 0);
    // The class registers again for a new window.
    WIN_CreateObjectWindow(&a, 10, 10, 200, 100);
    EXPECT_TRUE(IsWindow(a.window));
    GL3D_DestroyWindow(&a);
    EXPECT_THROW(WIN_RemoveObject(0), CInvalidArgException*);
}

TEST(View3dContext, AMissingExtensionIsOnlyTracedAndDrawingFallsBack)
{
    static PROC (*saved)(const char*) = GL3D_GetProcAddressHook;
    GL3D_GetProcAddressHook = [](const char* name) -> PROC {
        if (!strcmp(name, "glMultiDrawElements") || !strcmp(name, "wglSwapIntervalEXT")) return nullptr;
        return saved(name);
    };
    struct Restore {
        ~Restore() { GL3D_GetProcAddressHook = saved; }
    } restore;
    REGISTERED_DATA_CLASS* d = new REGISTERED_DATA_CLASS;
    DATA_Registered = d;
    DATA_AddPointLayer(d, "c");
    for (int i = 0; i < 100; ++i) {
        d->pointLayers[0].P_array.Add(DXYZ{(double)(i % 10), (double)(i / 10), 0});
        d->pointLayers[0].fileColours.Add(S_PATCH_NORMAL{0, 0, 255});
    }
    d->extent[0] = d->extent[2] = d->extent[4] = 0;
    d->extent[1] = d->extent[3] = 9;
    d->extent[5] = 0;
    GL3D_VIEW_CLASS* v = GL3D_ViewOf(d);
    GL3D_OpenView(d);
    ASSERT_TRUE(v->open);
    EXPECT_EQ(GL3D_Ext.multiDrawElements, nullptr);
    EXPECT_EQ(GL3D_Ext.swapInterval, nullptr);
    EXPECT_EQ(0, GL3D_Redraw(v, 1));
    Pump(100);
    Image im = Capture(v->window);
    size_t blue = 0;
    for (unsigned p : im.px) blue += p == 0x0000FF;
    EXPECT_GE(blue, 100u) << "the points are drawn with glDrawElements";
    GL3D_CloseView(v);
    DATA_Registered = nullptr;
    delete d;
}
