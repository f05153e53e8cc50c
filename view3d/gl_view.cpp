// The OpenGL view window: camera reset and fit, projection, frames with interruption, the
// button bar and the navigation handlers.
#include <cmath>
#include "view3d/gl_view.h"

#include <GL/glu.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include <vector>

#include "glib/glib_message_loop.h"
#include "view3d/gl_context.h"

namespace {
const double kPi = 3.14159265358979323846;
// Posted by the button bar to its owner with the index of the pressed button in wParam;
// OnUserMessage answers it.
const UINT kButtonMessage = 0x8001;
// Button i of the bar has the id 2000 + i, and ButtonBarProc subtracts this base again before
// posting.
const int kFirstButtonId = 2000;

// Reduces an angle to the range from 0 up to but not including 2 pi. fmod keeps the sign of its
// argument, so -0.1 comes back as -0.1 and needs a full turn added.
double Wrap(double a)
{
    double r = fmod(a, 2.0 * kPi);
    if (r < 0.0)
        r += 2.0 * kPi;
    // A tiny negative remainder such as -1e-20 plus 2 pi rounds to exactly 2 pi, which lies
    // outside the range.
    if (r >= 2.0 * kPi)
        r = 0.0;
    return r;
}

// The messages that interrupt a frame, in the order they are looked for.
const UINT kInterruptMessages[] = {WM_PAINT,       WM_SIZE,       WM_CLOSE,
                                   WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                                   WM_LBUTTONUP,   WM_RBUTTONUP,  WM_MBUTTONUP};

// A handler runs with the input guard down; a close or a button release that arrives meanwhile
// (from the message pumping of a long frame) is posted again once the handler ends, so that
// neither the close box nor the full redraw after a release is lost.
struct DeferredMessage {
    UINT message;
    WPARAM wp;
    LPARAM lp;
};
// A single slot holding the latest deferred message; message 0 means that nothing waits.
DeferredMessage g_deferred = {0, 0, 0};

// Lowers inputGuard for the length of a handler. The view must outlive the guard, because the
// destructor writes to it.
class InputGuard {
public:
    explicit InputGuard(GL_VIEW_CLASS* v) : view_(v) { view_->inputGuard = 0; }
    ~InputGuard()
    {
        view_->inputGuard = 1;
        if (g_deferred.message && view_->window) {
            // The slot is emptied before posting. The message goes through the queue instead of
            // being handled here, so it is met after this handler has ended and with the guard up
            // again.
            DeferredMessage d = g_deferred;
            g_deferred.message = 0;
            PostMessageA(view_->window, d.message, d.wp, d.lp);
        }
    }

private:
    GL_VIEW_CLASS* view_;
};

// Both tests are needed: when the window is destroyed in the middle of a handler, the InputGuard
// destructor still raises inputGuard to 1, and only open == 0 then keeps further input out.
bool Accepts(GL_VIEW_CLASS* v) { return v->open && v->inputGuard == 1; }

void Defer(UINT message, WPARAM wp, LPARAM lp) { g_deferred = {message, wp, lp}; }

// Frame mode for a moving camera: 1 is the quick preview, which GL3D_Redraw starts even with input
// waiting; Ctrl asks for 0, the full frame, which can be given up.
int MovingMode(UINT keys) { return (keys & MK_CONTROL) ? 0 : 1; }

// Gives 0 by 0 without a window, which the callers treat as nothing to draw.
void ClientSize(GL_VIEW_CLASS* v, int* w, int* h)
{
    RECT r = {0, 0, 0, 0};
    if (v->window)
        GetClientRect(v->window, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

// Lighting mode 2 is the one for which GL3D_SetupProjection switches lighting off, so without
// keepLighting the moving frames are unlit.
void MovingLighting(GL_VIEW_CLASS* v)
{
    v->camera.lightingMode = v->camera.keepLighting ? v->movingLighting : 2;
}

// OpenGL applies these calls to a vertex in reverse order: stretch z, bring the target to the
// origin, tilt, turn, then push back by the eye distance. An elevation of 90 degrees gives no tilt
// and looks straight down; 0 tilts by -90 degrees and looks horizontally. The angles must agree
// with GL3D_UpdateEye.
void ApplyCameraTransform(const GL3D_CAMERA& c)
{
    glTranslated(0.0, 0.0, -c.eyeDistance);
    glRotated(-c.azimuth * 180.0 / kPi, 0.0, 0.0, 1.0);
    glRotated(c.elevation * 180.0 / kPi - 90.0, cos(c.azimuth), sin(c.azimuth), 0.0);
    glTranslated(-c.target[0], -c.target[1], -c.target[2]);
    // Being last in the code, the stretch reaches the vertices first, so the target and the eye
    // are kept in stretched z units while the box stays in data units.
    glScaled(1.0, 1.0, c.zScale);
}

INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wp, LPARAM)
{
    // FALSE keeps the dialog manager from moving the keyboard focus to a button.
    if (message == WM_INITDIALOG)
        return FALSE;
    if (message == WM_COMMAND && HIWORD(wp) == BN_CLICKED && LOWORD(wp) >= kFirstButtonId) {
        // Posted, not sent, so the click handling of the bar is over before the command runs.
        // Button id 2003 arrives as 3.
        PostMessageA(GetWindow(bar, GW_OWNER), kButtonMessage, LOWORD(wp) - kFirstButtonId, 0);
        return TRUE;
    }
    return FALSE;
}

// Appends a wide string to a template buffer.
void PutWide(std::vector<WORD>& t, const char* text)
{
    // With a length of -1 the count includes the terminating zero, which the template needs after
    // each string. If the conversion fails, a single zero goes in, an empty string.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    std::vector<wchar_t> w(n > 0 ? n : 1, 0);
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, w.data(), n);
    for (wchar_t c : w)
        t.push_back((WORD)c);
}

HWND CreateButtonBar(HWND parent, const char* const* captions)
{
    std::vector<WORD> t;
    int n = 0;
    // The captions end with a null pointer; a null list gives a bar without buttons.
    while (captions && captions[n])
        ++n;
    // DLGTEMPLATE. The bar is a borderless popup owned by the 3D window and kept over the top
    // left of its client area: a child window would lie under the GL surface where the platform
    // draws it on a surface of its own (Wine), and its buttons would not be seen.
    DWORD style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    // The template is a run of 16-bit words, so each 32-bit value goes in low word first. The
    // order of the pushes is the layout Windows expects and must not change.
    t.push_back(LOWORD(style));
    t.push_back(HIWORD(style));
    t.push_back(0);
    t.push_back(0);  // extended style
    t.push_back((WORD)n);
    t.push_back(0);
    t.push_back(0);
    // Provisional width and height in dialog units; the real size is set in pixels once the
    // buttons exist.
    t.push_back(10);
    t.push_back(13);
    t.push_back(0);  // menu
    t.push_back(0);  // class
    t.push_back(0);  // title
    t.push_back(9);  // font size
    PutWide(t, "ＭＳ Ｐゴシック");
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // Each item must start on a DWORD boundary. The vector counts words, so an odd count needs
        // one word of padding.
        if (t.size() % 2)
            t.push_back(0);  // DWORD alignment
        DWORD bs = 0x50008F00;
        // Dialog units: four per byte of the caption and five spare. A caption of 4 bytes gives
        // 21, and the next button starts 22 further on.
        int width = (int)strlen(captions[i]) * 4 + 5;
        t.push_back(LOWORD(bs));
        t.push_back(HIWORD(bs));
        t.push_back(0);
        t.push_back(0);
        t.push_back((WORD)x);
        t.push_back(0);
        t.push_back((WORD)width);
        t.push_back(13);
        t.push_back((WORD)(kFirstButtonId + i));
        // 0xFFFF says that a predefined class number follows in place of a class name.
        t.push_back(0xFFFF);
        t.push_back(0x0080);  // button
        PutWide(t, captions[i]);
        t.push_back(0);  // no creation data
        x += width + 1;
    }
    HWND bar = CreateDialogIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)t.data(), parent,
                                          ButtonBarProc, 0);
    if (!bar)
        return NULL;
    // The bar takes the size of its row of buttons.
    RECT all = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        RECT r;
        HWND b = GetDlgItem(bar, kFirstButtonId + i);
        if (b && GetWindowRect(b, &r)) {
            // GetWindowRect answers in screen coordinates; relative to the bar, the first button
            // starts at 0,0, so the right and bottom of the union serve as the width and height.
            MapWindowPoints(NULL, bar, (POINT*)&r, 2);
            UnionRect(&all, &all, &r);
        }
    }
    // A popup is placed in screen coordinates, hence the conversion of the client corner of the 3D
    // window.
    POINT at = {0, 0};
    ClientToScreen(parent, &at);
    // SWP_NOACTIVATE here and SW_SHOWNA below leave the activation where it is, so showing the bar
    // does not take the keyboard away.
    SetWindowPos(bar, NULL, at.x, at.y, all.right, all.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(bar, SW_SHOWNA);
    return bar;
}
}  // namespace

// ---- construction ----------------------------------------------------------------------

GL_VIEW_CLASS::GL_VIEW_CLASS() : WIN_OBJECT_CLASS("TB_OPENGL")
{
    // GL3D_ConstructView does not touch these handles. They must be null before any cleanup, which
    // tests them to decide what to release.
    buttonBar = NULL;
    glFont = NULL;
    glFontDc = NULL;
    glFontPrevious = NULL;
    dcWindow = NULL;
    dc = NULL;
    rc = NULL;
    GL3D_ConstructView(this);
}

GL_VIEW_CLASS::~GL_VIEW_CLASS() { GL3D_ViewCleanup(this); }

// Puts the settings, camera and input state at their defaults without releasing anything. open and
// inputGuard stay 0, so the handlers that ask Accepts refuse input until GL_CheckRenderer opens
// the view.
void GL3D_ConstructView(GL_VIEW_CLASS* v)
{
    v->className = "TB_OPENGL";
    v->open = 0;
    // Filled by position, so a change in the field order of GL3D_SETTINGS must be carried over
    // here. GL_CheckRenderer later replaces the budgets by those for the renderer.
    GL3D_SETTINGS s = {1, 1, 60, 1, 0, 500000, 250000, 2500000, 500000, 100000, 100000, 0};
    v->settings = s;
    memset(&v->camera, 0, sizeof v->camera);
    memset(&v->frustum, 0, sizeof v->frustum);
    v->fixedTarget = 0;
    v->fixedTargetXYZ[0] = v->fixedTargetXYZ[1] = v->fixedTargetXYZ[2] = 0.0;
    v->defaultViewAngle = kPi / 3;
    v->defaultAzimuth = 0.0;
    v->defaultElevation = kPi / 4;
    v->defaultZScale = 1.0;
    v->camera.zScale = 1.0;
    v->camera.viewAngle = kPi / 3;
    for (int i = 0; i < 3; ++i)
        v->origin[i] = v->boxMin[i] = v->boxMax[i] = 0.0;
    v->lastX = v->lastY = 0;
    // Tells OnMouseMove that lastX and lastY hold no real position yet.
    v->firstMove = 1;
    // No window with an area has this size, so its first paint counts as a resize: a preview with
    // a full frame still owed.
    v->drawnWidth = v->drawnHeight = 0;
    v->movingLighting = 0;
    v->pendingFull = 0;
    v->lastRedraw = 0;
    v->inputGuard = 0;
    v->pointSize = 1;
    memset(v->modelView, 0, sizeof v->modelView);
    memset(v->projection, 0, sizeof v->projection);
    memset(v->viewport, 0, sizeof v->viewport);
    v->pixelFormat = GL3D_WindowPixelFormat();
    v->outputFrame = 0;
    v->exactDepth = 0;
    v->leftPressed = v->leftPressX = v->leftPressY = 0;
    v->rightPressed = v->rightPressX = v->rightPressY = 0;
    v->markerPoints.RemoveAll();
    v->markerSegments.RemoveAll();
}

// Runs from the destructor. After GL3D_CloseView the handles are null and the rest finds little to
// do; without it, a font left behind by OnDestroy is deleted here.
void GL3D_ViewCleanup(GL_VIEW_CLASS* v)
{
    if (v->open || v->window)
        GL3D_CloseView(v);
    if (v->buttonBar && IsWindow(v->buttonBar))
        DestroyWindow(v->buttonBar);
    v->buttonBar = NULL;
    if (v->glFont) {
        if (v->glFontDc && v->glFontPrevious)
            SelectObject(v->glFontDc, v->glFontPrevious);
        DeleteObject(v->glFont);
        v->glFont = NULL;
    }
    v->markerPoints.RemoveAll();
    v->markerSegments.RemoveAll();
}

void GL3D_CloseView(GL_VIEW_CLASS* v)
{
    // The context and the device context go first, while the window that owns them exists.
    GL3D_ReleaseContext(v);
    if (v->glFont) {
        // A font still selected in a device context cannot be deleted, so the one that was there
        // before goes back first.
        if (v->glFontDc && v->glFontPrevious)
            SelectObject(v->glFontDc, v->glFontPrevious);
        DeleteObject(v->glFont);
        v->glFont = NULL;
        v->glFontDc = NULL;
        v->glFontPrevious = NULL;
    }
    if (v->dc && v->dcWindow)
        ReleaseDC(v->dcWindow, v->dc);
    v->dc = NULL;
    // With rc already null, OnDestroy does not delete the context a second time if it runs while
    // the window is being destroyed.
    v->rc = NULL;
    if (v->buttonBar && IsWindow(v->buttonBar))
        DestroyWindow(v->buttonBar);
    v->buttonBar = NULL;
    GL3D_DestroyWindow(v);
    v->open = 0;
    v->inputGuard = 0;
}

// ---- camera ----------------------------------------------------------------------------

void GL3D_UpdateEye(GL3D_CAMERA* c)
{
    // Spherical coordinates around the target. The quarter turn puts azimuth 0 on the negative y
    // side: with the target at the origin and a distance of 10, elevation 0 gives an eye at (0,
    // -10, 0) and elevation pi/2 one at (0, 0, 10).
    const double a = c->azimuth, e = c->elevation, d = c->eyeDistance;
    c->eye[0] = c->target[0] + d * cos(e) * cos(a - kPi / 2);
    c->eye[1] = c->target[1] + d * cos(e) * sin(a - kPi / 2);
    c->eye[2] = c->target[2] + d * sin(e);
    // The light is not offset by the target, because it is handed to OpenGL as a direction; its
    // distance changes only the length of the vector.
    const double la = c->lightAzimuth, le = c->lightElevation, ld = c->lightDistance;
    c->light[0] = ld * cos(le) * cos(la - kPi / 2);
    c->light[1] = ld * cos(le) * sin(la - kPi / 2);
    c->light[2] = ld * sin(le);
}

// Takes a tenth of the height range and rounds it down to 1, 2 or 5 times a power of ten. A range
// of 370 gives 37, so k = 10, m = 3 becomes 2 and the step is 20; a range of 80 gives 8 and a step
// of 5.
double GL3D_ContourStep(double zMin, double zMax)
{
    double s = (zMax - zMin) * 0.1;
    // Written as a negation so that a NaN range also ends here, before the logarithm.
    if (!(s > 0.0))
        return 0.1;
    double k = pow(10.0, (double)(long)floor(log10(s)));
    int m = (int)(s / k);
    // Rounding in log10 and pow can leave the quotient just below 1; a zero multiple would lose
    // the step.
    if (m == 0)
        m = 1;
    else if (m == 3 || m == 4)
        m = 2;
    else if (m >= 6 && m <= 9)
        m = 5;
    // Steps are whole numbers or 0.1. A range of 4 gives 0.2, which rounds to 0 and is raised to
    // 0.1; a range of 6 gives 0.5, which rounds to 1.
    double step = floor(m * k + 0.5);
    return step < 0.1 ? 0.1 : step;
}

// Sets the data box, stored relative to the view origin, and starts the camera afresh from it,
// dropping earlier camera changes.
void GL3D_SetCameraPoints(GL_VIEW_CLASS* v, double x1, double y1, double z1, double x2, double y2,
                          double z2)
{
    // An axis without data (an empty extent, minimum above maximum) lies at the origin, so that
    // the camera arithmetic never meets the largest doubles of an empty extent.
    double lo[3] = {x1, y1, z1}, hi[3] = {x2, y2, z2};
    for (int i = 0; i < 3; ++i) {
        // The negated comparison also catches NaN. A replaced axis becomes 0 to 0 in the stored
        // box, which GL3D_ResetCamera then widens to -1 to 1.
        if (!(lo[i] <= hi[i]) || !std::isfinite(lo[i]) || !std::isfinite(hi[i]) || hi[i] - lo[i] > 1e300)
            lo[i] = hi[i] = v->origin[i];
        v->boxMin[i] = lo[i] - v->origin[i];
        v->boxMax[i] = hi[i] - v->origin[i];
    }
    GL3D_ResetCamera(v, 0);
}

// Returns the camera to the default direction and computes distance, light and clipping from the
// box. A nonzero keep preserves the view angle and the background, as GL3D_WholeView wants; zero
// clears the whole camera first.
void GL3D_ResetCamera(GL_VIEW_CLASS* v, int keep)
{
    GL3D_CAMERA& c = v->camera;
    if (!keep) {
        memset(&c, 0, sizeof c);
        c.viewAngle = v->defaultViewAngle;
    }
    for (int i = 0; i < 3; ++i)
        if (v->boxMin[i] == v->boxMax[i]) {
            // A flat axis gets one unit on each side, so 5 to 5 becomes 4 to 6. The box of the
            // view itself is widened, so a second reset does not widen it again.
            v->boxMin[i] -= 1.0;
            v->boxMax[i] += 1.0;
        }
    c.zScale = v->defaultZScale;
    for (int i = 0; i < 3; ++i) {
        c.boxMin[i] = v->boxMin[i];
        c.boxMax[i] = v->boxMax[i];
    }
    if (v->fixedTarget) {
        for (int i = 0; i < 3; ++i)
            c.target[i] = v->fixedTargetXYZ[i];
    } else {
        c.target[0] = (c.boxMin[0] + c.boxMax[0]) * 0.5;
        c.target[1] = (c.boxMin[1] + c.boxMax[1]) * 0.5;
        // The target is in stretched units, see ApplyCameraTransform, so the middle height is
        // multiplied by zScale.
        c.target[2] = (c.boxMin[2] + c.boxMax[2]) * 0.5 * c.zScale;
    }
    c.azimuth = v->defaultAzimuth;
    c.elevation = v->defaultElevation;
    const double dx = c.boxMax[0] - c.boxMin[0], dy = c.boxMax[1] - c.boxMin[1];
    const double dz = (c.boxMax[2] - c.boxMin[2]) * c.zScale;
    // Half the diagonal, the radius of the sphere around the box. Stretched sides of 2, 2 and 1
    // give 1.5, an eye distance of 6 and clip planes at 4.5 and 7.5.
    const double r = 0.5 * sqrt(dx * dx + dy * dy + dz * dz);
    c.eyeDistance = 4.0 * r;
    c.lightAzimuth = c.azimuth + kPi / 4;
    c.lightElevation = kPi / 3;
    c.lightDistance = 10.0 * r;
    c.lightAzimuthOffset = kPi / 4;
    GL3D_UpdateEye(&c);
    // Starting values only; GL3D_DrawFrame works both planes out again for every frame.
    c.nearClip = c.eyeDistance - r < 1.0 ? 1.0 : c.eyeDistance - r;
    c.farClip = c.eyeDistance + r;
    if (!keep)
        c.background[0] = c.background[1] = c.background[2] = 1.0f;
    c.lightingMode = 1;
    // The value 0 is the one that makes GL3D_TurnCamera carry the light round with the camera, at
    // lightAzimuthOffset from it.
    c.lightFollows = 0;
    c.keepLighting = 1;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const float one[4] = {1, 1, 1, 1}, emission[4] = {0, 0, 0, 1};
    memcpy(c.lightAmbient, ambient, sizeof ambient);
    memcpy(c.lightDiffuse, diffuse, sizeof diffuse);
    memcpy(c.materialAmbient, one, sizeof one);
    memcpy(c.materialDiffuse, one, sizeof one);
    memcpy(c.materialEmission, emission, sizeof emission);
    c.contourStep = GL3D_ContourStep(c.boxMin[2], c.boxMax[2]);
    c.contourZMin = c.boxMin[2];
    c.contourZMax = c.boxMax[2];
    c.viewAngleStep = kPi / 18;
    // Print resolution (dpi) and the four print margins (mm), then further display values.
    const double params[8] = {300, 10, 10, 10, 10, 100, 270, 180};
    memcpy(c.displayParameters, params, sizeof params);
}

// Converts the horizontal view angle into the vertical one that gluPerspective takes, through the
// distance of the image plane in pixels. At 90 degrees and 800 by 600 that distance is 400, and
// the result is 2 atan(300 / 400), about 73.7 degrees.
double GL3D_VerticalAngle(double horizontal, int width, int height)
{
    return 2.0 * atan2(height / 2.0, (width / 2.0) / tan(horizontal / 2.0));
}

// Depth allowance as a fraction of the distance: 2 * tanHalf / height is the size of one pixel at
// distance 1, taken for the point size plus three pixels. Point size 1, tanHalf 0.5 and a height
// of 400 give 0.01. Without a usable height or angle the share is 0.
double GL3D_SurfaceDepthShare(const GL_VIEW_CLASS* v, double tanHalf, int height)
{
    if (height <= 0 || !(tanHalf > 0.0))
        return 0.0;
    const int size = v->pointSize > 0 ? v->pointSize : 1;
    return (size + 3) * 2.0 * tanHalf / height;
}

// Chooses the eye distance at which the box fills the window. Returns 1 and leaves the camera
// alone when there is no client area. The azimuth does not enter: hx is taken as the half width
// and hy as the half depth, as seen from azimuth 0. GL3D_WholeView resets the camera first, so the
// default elevation applies.
int GL3D_FitCamera(GL_VIEW_CLASS* v)
{
    int w, h;
    ClientSize(v, &w, &h);
    if (w <= 0 || h <= 0)
        return 1;
    GL3D_CAMERA& c = v->camera;
    const double hx = (c.boxMax[0] - c.boxMin[0]) * 0.5, hy = (c.boxMax[1] - c.boxMin[1]) * 0.5;
    const double hz = (c.boxMax[2] - c.boxMin[2]) * 0.5 * c.zScale;
    const double T = tan(c.viewAngle / 2.0);
    // Half the vertical view angle, from the same relation as GL3D_VerticalAngle.
    const double phi = atan2(h / 2.0, (w / 2.0) / T);
    const double e = c.elevation;
    const double t = hz / tan(e + phi) + hy;
    const double B = (hy - hz / cos(e)) * cos(e) + hz / sin(e) + hx / T;
    const double H = sin(e) * t / tan(phi) + cos(e) * t;
    // B is the distance the width asks for and H the one the height asks for; the greater fits
    // both, with 5 percent to spare.
    c.eyeDistance = 1.05 * (B > H ? B : H);
    GL3D_UpdateEye(&c);
    return 0;
}

void GL3D_WholeView(GL_VIEW_CLASS* v)
{
    GL3D_ResetCamera(v, 1);
    if (GL3D_FitCamera(v))
        return;
    GL3D_Redraw(v, 0);
    // Recording the size lets the next paint at this size draw a full frame instead of a resize
    // preview.
    ClientSize(v, &v->drawnWidth, &v->drawnHeight);
    v->pendingFull = 0;
}

// ---- frames ----------------------------------------------------------------------------

int GL3D_InputPending(GL_VIEW_CLASS* v)
{
    // An output frame must come out complete, so it never counts as interrupted.
    if (!v->window || v->outputFrame)
        return 0;
    // Nothing of those kinds in the queue at all: no need to look for each.
    if (!(HIWORD(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_MOUSEBUTTON)) & (QS_PAINT | QS_POSTMESSAGE | QS_MOUSEBUTTON)))
        return 0;
    // PM_NOREMOVE leaves the message for the message loop. Mouse moves, keys and the bar's own
    // message are not in the list, so they do not stop a frame.
    MSG m;
    for (UINT message : kInterruptMessages)
        if (PeekMessageA(&m, v->window, message, message, PM_NOREMOVE | PM_NOYIELD))
            return 1;
    return 0;
}

// Draws the whole client area in the given mode and keeps the result in lastRedraw: 0 for a
// finished frame or an empty window, nonzero for one given up or failed. Modes 0 and -1 are
// dropped before any drawing when input waits; mode 1 is not, so a drag keeps showing something.
int GL3D_Redraw(GL_VIEW_CLASS* v, int mode)
{
    if ((mode == 0 || mode == -1) && GL3D_InputPending(v)) {
        v->lastRedraw = 1;
        return 1;
    }
    int w, h;
    ClientSize(v, &w, &h);
    if (w <= 0 || h <= 0) {
        v->lastRedraw = 0;
        return 0;
    }
    int r = GL3D_DrawFrame(v, mode, v->camera.viewAngle, v->camera.nearClip, v->camera.farClip, 0, 0,
                           w, h);
    v->lastRedraw = r;
    return r;
}

int GL3D_RedrawIfOpen(GL_VIEW_CLASS* v)
{
    if (!v->open)
        return 0;
    // With input waiting, a mode 0 frame would be given up before it began; mode 1 still gets a
    // picture onto the screen.
    v->pendingFull = GL3D_Redraw(v, GL3D_InputPending(v) ? 1 : 0);
    return v->pendingFull;
}

// Finds the clip planes from the depth of the eight box corners along the line of sight. The eye
// comes first, since every depth is measured from it.
void GL3D_UpdateEyeAndClip(GL_VIEW_CLASS* v)
{
    GL3D_CAMERA& c = v->camera;
    GL3D_UpdateEye(&c);
    double ax = c.target[0] - c.eye[0], ay = c.target[1] - c.eye[1], az = c.target[2] - c.eye[2];
    double al = sqrt(ax * ax + ay * ay + az * az);
    if (al > 0) {
        ax /= al;
        ay /= al;
        az /= al;
    }
    const double dx = c.boxMax[0] - c.boxMin[0], dy = c.boxMax[1] - c.boxMin[1];
    const double dz = (c.boxMax[2] - c.boxMin[2]) * c.zScale;
    double nearClip = 100.0 * sqrt(dx * dx + dy * dy + dz * dz), farClip = 1.0;
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: k = 5 is maximum x, minimum y, maximum z.
        double px = (k & 1) ? c.boxMax[0] : c.boxMin[0];
        double py = (k & 2) ? c.boxMax[1] : c.boxMin[1];
        double pz = ((k & 4) ? c.boxMax[2] : c.boxMin[2]) * c.zScale;
        double vx = px - c.eye[0], vy = py - c.eye[1], vz = pz - c.eye[2];
        double depth = vx * ax + vy * ay + vz * az;  // distance times the cosine of the angle
        // A corner at or behind the eye has no usable depth: the near plane falls back to 1 and
        // the corner does not count for the far plane.
        if (depth <= 0.0) {
            nearClip = 1.0;
            continue;
        }
        if (depth < nearClip)
            nearClip = depth;
        if (depth > farClip)
            farClip = depth;
    }
    c.nearClip = nearClip;
    c.farClip = farClip;
}

// Sets clip planes, matrices, light and material for a frame. The clip arguments are fallbacks,
// used where GL3D_BoxDepthRange yields no depth. The planes finally used are written back to the
// camera.
void GL3D_SetupProjection(GL_VIEW_CLASS* v, double viewAngle, double nearClip, double farClip, int x,
                          int y, int width, int height)
{
    GL3D_CAMERA& c = v->camera;
    GL3D_SetupFrustum(&v->frustum, &c, viewAngle, width, height);
    // DBL_MAX and DBL_MIN mark a bound that was not found; the tests below look for exactly these
    // values.
    double lo = DBL_MAX, hi = DBL_MIN;
    if (GL3D_BoxDepthRange(&v->frustum, c.boxMin[0], c.boxMax[0], c.boxMin[1], c.boxMax[1],
                           c.boxMin[2], c.boxMax[2], &lo, &hi) == 0) {
        double far2 = hi > DBL_MIN ? hi : farClip;
        double range = (lo < DBL_MAX && hi > DBL_MIN) ? hi - lo : 0.0;
        // A thousandth of the depth range on each side keeps the outermost data from being
        // clipped. Depths 100 to 300 give a margin of 0.2 and planes at 99.8 and 300.2. Close to
        // the eye, the margin itself or 0.1 is used, because a perspective near plane must stay
        // above zero.
        double margin = 0.001 * (range > 0.0 ? range : 1.0);
        farClip = far2 + margin;
        if (lo >= DBL_MAX)
            lo = nearClip;
        if (lo == 0.0)
            nearClip = 0.1;
        else if (lo >= 2.0 * margin)
            nearClip = lo - margin;
        else
            nearClip = margin;
    }
    // Equal planes would make the projection divide by zero.
    if (nearClip == farClip)
        farClip += 1.0;
    // Room behind the data for the surfaces drawn a little behind in depth.
    const double verticalAngle = GL3D_VerticalAngle(viewAngle, width, height);
    farClip *= 1.0 + GL3D_SurfaceDepthShare(v, tan(verticalAngle / 2.0), height);
    // Runs after the planes are computed and before they are stored and used, so its changes apply
    // to both the camera and the projection.
    v->AdjustClipRange(&nearClip, &farClip);
    c.nearClip = nearClip;
    c.farClip = farClip;
    glDepthFunc(GL_LEQUAL);
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(verticalAngle * 180.0 / kPi,
                   (double)width / (double)height, nearClip, farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL transforms a light position by the modelview matrix current at the glLightfv call, so
    // the camera transform must be in force there. The pop takes it off again, since
    // GL3D_DrawWithCamera applies its own.
    glPushMatrix();
    ApplyCameraTransform(c);
    glMaterialfv(GL_FRONT, GL_AMBIENT, c.materialAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, c.materialDiffuse);
    glMaterialfv(GL_FRONT, GL_EMISSION, c.materialEmission);
    glLightfv(GL_LIGHT0, GL_AMBIENT, c.lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, c.lightDiffuse);
    // The fourth component 0 makes this a directional light, the same at every point of the scene.
    const float position[4] = {(float)c.light[0], (float)c.light[1], (float)c.light[2], 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glPopMatrix();
    if (c.lightingMode != 2) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Lets the vertex colours drive the material, so that lit data keeps its own colours.
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
    }
}

// Draws the scene under the camera transform and returns the result of DrawScene. The matrix is
// popped whatever that result is, which keeps the matrix stack level across interrupted frames.
int GL3D_DrawWithCamera(GL_VIEW_CLASS* v, int mode)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyCameraTransform(v->camera);
    // Saved before drawing, so that GL3D_PickDepth can turn a pixel of this very frame back into a
    // point. The matrix includes the z stretch, so such points come out in data units.
    glGetIntegerv(GL_VIEWPORT, v->viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, v->modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, v->projection);
    int r = v->DrawScene(mode, v->pointSize);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return r;
}

// Draws one frame into the given rectangle. Returns 0 when done or when there is no area or device
// context, and nonzero when the context cannot be made current, memory runs out or DrawScene stops
// early.
int GL3D_DrawFrame(GL_VIEW_CLASS* v, int mode, double viewAngle, double nearClip, double farClip,
                   int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || !v->dc)
        return 0;
    v->camera.width = width;
    v->camera.height = height;
    // Declared before the first call into OpenGL and alive until the return, so it covers the
    // whole frame.
    GL3D_FP_MASK mask;
    if (!v->rc || !wglMakeCurrent(v->dc, v->rc))
        return 1;
    // Set only after the early returns, so each path from here on reaches the arrow cursor at the
    // end.
    HCURSOR previous = SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    (void)previous;
    // Uses the camera as it stands now. The navigation functions may therefore change the angles
    // or the target without updating the eye themselves.
    GL3D_UpdateEyeAndClip(v);
    GL3D_SetupProjection(v, viewAngle, v->camera.nearClip, v->camera.farClip, x, y, width, height);
    HFONT font = CreateFontA(24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             FIXED_PITCH | FF_MODERN, "ＭＳゴシック");
    if (font) {
        // Selecting the new font first frees the old one for deletion. Only the font found on the
        // first frame is remembered in glFontPrevious, to be put back when the view closes.
        HGDIOBJ old = SelectObject(v->dc, font);
        if (v->glFont) {
            DeleteObject(v->glFont);
        } else {
            v->glFontPrevious = old;
        }
        v->glFont = font;
        v->glFontDc = v->dc;
    }
    glShadeModel(v->settings.smoothShading == 1 ? GL_SMOOTH : GL_FLAT);
    int r = 0;
    if (glGetError() == GL_OUT_OF_MEMORY)
        r = 1;
    if (!r) {
        glClearColor(v->camera.background[0], v->camera.background[1], v->camera.background[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (glGetError() == GL_OUT_OF_MEMORY)
            r = 1;
    }
    if (!r) {
        glEnable(GL_DEPTH_TEST);
        r = GL3D_DrawWithCamera(v, mode);
        // A frame drawn for picking is completed but not swapped, so the screen keeps its picture
        // and the depth can be read afterwards.
        if (r == 0 && v->exactDepth) {
            glFinish();
        } else if (r == 0) {
            // Only a completed frame is shown. With double buffering, an interrupted one leaves
            // the previous picture on the screen; a single-buffered format has nothing to swap.
            if (v->pixelFormat.dwFlags & PFD_DOUBLEBUFFER)
                SwapBuffers(v->dc);
            else
                glFinish();
        }
    }
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
    return r;
}

// Uses whatever colour, point size and lighting are current; the caller sets them beforehand.
void GL_VIEW_CLASS::DrawMarkerPoints()
{
    if (markerPoints.GetSize() == 0)
        return;
    glBegin(GL_POINTS);
    for (INT_PTR i = 0; i < markerPoints.GetSize(); ++i)
        glVertex3d(markerPoints[i].x, markerPoints[i].y, markerPoints[i].z);
    glEnd();
}

// Colour and line width are likewise up to the caller; only the shading model is set here.
void GL_VIEW_CLASS::DrawMarkerSegments()
{
    if (markerSegments.GetSize() == 0)
        return;
    glShadeModel(settings.smoothShading == 1 ? GL_SMOOTH : GL_FLAT);
    glBegin(GL_LINES);
    for (INT_PTR i = 0; i < markerSegments.GetSize(); ++i) {
        glVertex3d(markerSegments[i].a.x, markerSegments[i].a.y, markerSegments[i].a.z);
        glVertex3d(markerSegments[i].b.x, markerSegments[i].b.y, markerSegments[i].b.z);
    }
    glEnd();
}

// ---- window and renderer ---------------------------------------------------------------

void GL3D_CreateViewWindow(GL_VIEW_CLASS* v, int x, int y, int width, int height,
                           const char* const* captions)
{
    // The window must exist before the bar, which needs it as owner and takes its position from
    // it.
    WIN_CreateObjectWindow(v, x, y, width, height);
    if (v->buttonBar && IsWindow(v->buttonBar))
        DestroyWindow(v->buttonBar);
    v->buttonBar = CreateButtonBar(v->window, captions);
}

// Chooses the drawing budgets by a case-sensitive search in the renderer string: "GDI Generic"
// counts as slow. A null string matches nothing and gets the larger budgets.
void GL3D_SetBudgetsForRenderer(GL3D_SETTINGS* s, const char* renderer)
{
    const bool slow = renderer && (strstr(renderer, "Intel") || strstr(renderer, "Generic"));
    if (slow) {
        s->arrayTransfer = s->fastRenderer = 0;
        s->pointsMoving = 500000;
        s->trianglesMoving = 250000;
        s->pointsStill = 2500000;
        s->trianglesStill = 500000;
    } else {
        s->arrayTransfer = s->fastRenderer = 1;
        s->pointsMoving = 1000000;
        s->trianglesMoving = 500000;
        s->pointsStill = 10000000;
        s->trianglesStill = 5000000;
    }
}

void GL_CheckRenderer(GL_VIEW_CLASS* v)
{
    // open is still 0 on the first opening, so the handlers that ask Accepts ignore what is pumped
    // here.
    APP_PumpMessages();
    SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT));
    {
        GL3D_FP_MASK mask;
        if (v->rc)
            wglMakeCurrent(v->dc, v->rc);
        GL3D_SetBudgetsForRenderer(&v->settings, GL3D_RendererHook());
    }
    v->PrepareDisplayData();
    // Without a context the view stays closed and the handlers keep refusing input. Both fields
    // are set before the pump below, so that a waiting paint is accepted.
    v->open = v->rc != NULL;
    v->inputGuard = 1;
    APP_PumpMessages();
}

// ---- navigation ------------------------------------------------------------------------

void GL3D_TurnCamera(GL3D_CAMERA* c, int dx, int dy, int width, int height)
{
    // A drag across the whole width makes half a turn, one over the whole height a quarter: 80
    // pixels of 800 turn the azimuth by 18 degrees. A zero size skips its axis instead of dividing
    // by it.
    if (width > 0)
        c->azimuth = Wrap(c->azimuth - kPi * dx / width);
    if (height > 0)
        c->elevation = Wrap(c->elevation - (kPi / 2) * dy / height);
    if (c->lightFollows == 0)
        c->lightAzimuth = Wrap(c->lightAzimuthOffset + c->azimuth);
}

// Moves the target against the drag, so the scene follows the pointer; dy counts upwards. The eye
// follows when the next frame recomputes it.
void GL3D_PanCamera(GL3D_CAMERA* c, int dx, int dy, int height)
{
    if (height <= 0)
        return;
    // World length per pixel, in proportion to the eye distance: a view angle of 90 degrees,
    // distance 100 and height 500 give 0.4. At azimuth and elevation 0, dragging 10 pixels to the
    // right moves the target by -4 in x.
    const double s = 2.0 * tan(c->viewAngle / 2.0) * c->eyeDistance / height;
    const double u = dx * s, w = -dy * s, a = c->azimuth, e = c->elevation;
    c->target[0] += cos(a + kPi) * u - cos(a + 3 * kPi / 2) * sin(e) * w;
    c->target[1] += sin(a + kPi) * u - sin(a + 3 * kPi / 2) * sin(e) * w;
    c->target[2] += cos(e) * w;
}

void GL3D_ZoomCamera(GL3D_CAMERA* c, short delta)
{
    // A wheel step of 120 gives -0.12, so a distance of 100 becomes 88; a negative delta moves the
    // eye away.
    const double f = -delta * 0.001;
    if (f == 0.0)
        return;
    c->eyeDistance *= 1.0 + f;
    // The distance never stays below 1. What is missing moves the target ahead instead: at 0.88
    // the target advances by 0.12 and the distance returns to 1, so the eye keeps its advance and
    // zooming in can go on.
    if (c->eyeDistance < 1.0) {
        GL3D_UpdateEye(c);
        double dx = c->target[0] - c->eye[0], dy = c->target[1] - c->eye[1],
               dz = c->target[2] - c->eye[2];
        double l = sqrt(dx * dx + dy * dy + dz * dz);
        const double shortfall = 1.0 - c->eyeDistance;
        if (l > 0) {
            c->target[0] += dx / l * shortfall;
            c->target[1] += dy / l * shortfall;
            c->target[2] += dz / l * shortfall;
        }
        c->eyeDistance = 1.0;
    }
    GL3D_UpdateEye(c);
}

// The bar is a popup, which Windows does not move along with its owner, so it is put back over the
// client corner whenever the window changes position.
void GL_VIEW_CLASS::OnAnyMessage(HWND w, UINT message, WPARAM, LPARAM)
{
    if (message != WM_WINDOWPOSCHANGED || !buttonBar || !IsWindow(buttonBar))
        return;
    POINT at = {0, 0};
    ClientToScreen(w, &at);
    SetWindowPos(buttonBar, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GL_VIEW_CLASS::OnCreate(CREATESTRUCTA*)
{
    HDC wdc = GetDC(window);
    PIXELFORMATDESCRIPTOR p = GL3D_WindowPixelFormat();
    GL_CreateContext(this, window, wdc, &p);
}

void GL_VIEW_CLASS::OnPaint(PAINTSTRUCT*)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    int w, h;
    ClientSize(this, &w, &h);
    // At an unchanged size a full frame is drawn. After a resize comes a quick preview, with the
    // full frame left owed in pendingFull, so that dragging the border stays responsive.
    if (w == drawnWidth && h == drawnHeight) {
        pendingFull = GL3D_Redraw(this, 0);
    } else {
        GL3D_Redraw(this, 1);
        pendingFull = 1;
    }
    drawnWidth = w;
    drawnHeight = h;
}

void GL_VIEW_CLASS::OnMouseMove(UINT keys, int x, int y)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    int w, h;
    ClientSize(this, &w, &h);
    // Turned to count upwards from the bottom, as ButtonUp also stores lastY; the two must agree
    // or the next drag would start with a jump.
    y = h - y;
    const int dx = firstMove ? 0 : x - lastX, dy = firstMove ? 0 : y - lastY;
    const bool changed = firstMove || dx != 0 || dy != 0;
    firstMove = 0;
    // Dragging waits until a paint has taken note of a new window size. With both buttons down,
    // turning wins over panning.
    if (w == drawnWidth && h == drawnHeight && changed && (keys & (MK_LBUTTON | MK_RBUTTON))) {
        if (keys & MK_RBUTTON)
            GL3D_TurnCamera(&camera, dx, dy, w, h);
        else
            GL3D_PanCamera(&camera, dx, dy, h);
        MovingLighting(this);
        const int mode = MovingMode(keys);
        int r = GL3D_Redraw(this, mode);
        // A finished preview leaves the full frame owed. One that was given up is remembered in
        // lastRedraw, which ButtonUp tests as well.
        pendingFull = (mode == 1 && r == 0) ? 1 : 0;
        drawnWidth = w;
        drawnHeight = h;
    } else if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && pendingFull) {
        // The pointer moves with no button held while a full frame is owed, so it is drawn now.
        GL3D_Redraw(this, 0);
        pendingFull = 0;
    }
    // Updated on every accepted move, drawn or not, so a drag measures only from the previous
    // position.
    lastX = x;
    lastY = y;
}

// Not subject to Accepts, so a press during a long frame is still recorded. The position stays in
// top-down coordinates for the comparison in ButtonUp, and the focus lets the view receive its
// keys.
void GL_VIEW_CLASS::OnLButtonDown(UINT, int x, int y)
{
    leftPressed = 1;
    leftPressX = x;
    leftPressY = y;
    SetFocus(window);
}

void GL_VIEW_CLASS::OnRButtonDown(UINT, int x, int y)
{
    rightPressed = 1;
    rightPressX = x;
    rightPressY = y;
    SetFocus(window);
}

namespace {
// Ends a drag for either button with the full frame that the previews left owed. A release that
// comes while a handler runs is deferred, coordinates repacked, and arrives again later.
void ButtonUp(GL_VIEW_CLASS* v, UINT message, UINT keys, int x, int y, bool left)
{
    if (v->open && v->inputGuard == 0) {
        Defer(message, keys, MAKELPARAM(x, y));
        return;
    }
    if (!Accepts(v))
        return;
    InputGuard guard(v);
    // A left release exactly where the button went down is a click and draws nothing here; an owed
    // frame stays owed. The right button has no such case.
    const bool click = left ? (v->leftPressed && x == v->leftPressX && y == v->leftPressY) : false;
    if (left)
        v->leftPressed = 0;
    else
        v->rightPressed = 0;
    if (click)
        return;
    if (v->lastRedraw || v->pendingFull) {
        v->pendingFull = GL3D_Redraw(v, 0);
        ClientSize(v, &v->drawnWidth, &v->drawnHeight);
    }
    int h = v->drawnHeight;
    v->lastX = x;
    v->lastY = h - y;
}
}  // namespace

void GL_VIEW_CLASS::OnLButtonUp(UINT keys, int x, int y) { ButtonUp(this, WM_LBUTTONUP, keys, x, y, true); }

void GL_VIEW_CLASS::OnRButtonUp(UINT keys, int x, int y) { ButtonUp(this, WM_RBUTTONUP, keys, x, y, false); }

void GL_VIEW_CLASS::OnMouseWheel(UINT keys, short delta, int, int)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    GL3D_ZoomCamera(&camera, delta);
    MovingLighting(this);
    const int mode = MovingMode(keys);
    int r = GL3D_Redraw(this, mode);
    if (keys & MK_CONTROL) {
        pendingFull = 0;
        return;
    }
    // Waits up to 200 ms for more mouse input. If none comes, the full frame follows the preview;
    // otherwise it stays owed, so a run of wheel steps does not pay for one each time.
    if (MsgWaitForMultipleObjects(0, NULL, FALSE, 200, QS_MOUSE) == WAIT_TIMEOUT)
        pendingFull = GL3D_Redraw(this, 0);
    else
        pendingFull = r == 0 ? 1 : pendingFull;
}

// Finds the data point under a pixel, with y counted from the bottom. Returns 0 without a context
// or when nothing is drawn nearby; out is then untouched. On success out is in data units, without
// the z stretch.
int GL3D_PickDepth(GL_VIEW_CLASS* v, int x, int y, double out[3])
{
    if (!v->dc || !v->rc)
        return 0;
    GL3D_FP_MASK mask;
    if (!wglMakeCurrent(v->dc, v->rc))
        return 0;
    // The frame on the screen has its surfaces a little behind in depth: the same frame is drawn
    // again, not shown and not interrupted, with them at their own depth.
    {
        int cw, ch;
        ClientSize(v, &cw, &ch);
        const int saved = v->outputFrame;
        // Keeps GL3D_InputPending from reporting an interruption, since a half-drawn frame would
        // give wrong depths. The earlier value is restored afterwards.
        v->outputFrame = 1;
        v->exactDepth = 1;
        GL3D_DrawFrame(v, 0, v->camera.viewAngle, v->camera.nearClip, v->camera.farClip, 0, 0, cw, ch);
        v->exactDepth = 0;
        v->outputFrame = saved;
    }
    const int w = v->viewport[2], h = v->viewport[3];
    float depth = 1.0f;
    int px = x, py = y;
    bool found = false;
    // Searches square rings of growing size, from the pixel itself out to 3 pixels, so thin lines
    // and small points can be hit without exact aim. Ring 1 reads the 8 pixels around the centre.
    for (int ring = 0; ring <= 3 && !found; ++ring)
        for (int j = -ring; j <= ring && !found; ++j)
            for (int i = -ring; i <= ring && !found; ++i) {
                if (ring > 0 && i != -ring && i != ring && j != -ring && j != ring)
                    continue;  // only the ring itself
                int qx = x + i, qy = y + j;
                if (qx < 0 || qy < 0 || qx >= w || qy >= h)
                    continue;
                float d = 1.0f;
                glReadPixels(qx, qy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
                // 1.0 is the depth left by clearing, so anything less was drawn.
                if (d < 1.0f) {
                    depth = d;
                    px = qx;
                    py = qy;
                    found = true;
                }
            }
    if (!found)
        return 0;
    double wx, wy, wz;
    // Half a pixel is added to aim at the centre of the pixel.
    if (!gluUnProject(px + 0.5, py + 0.5, depth, v->modelView, v->projection, v->viewport, &wx, &wy, &wz))
        return 0;
    out[0] = wx;
    out[1] = wy;
    out[2] = wz;
    return 1;
}

void GL_VIEW_CLASS::OnLButtonDblClk(UINT keys, int x, int y)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    int w, h;
    ClientSize(this, &w, &h);
    double p[3];
    // Turns the top-down row into a bottom-up one: in a window 600 high, row 0 becomes 599.
    if (!GL3D_PickDepth(this, x, h - 1 - y, p)) {
        if (lastRedraw) {
            GL3D_Redraw(this, 0);
            pendingFull = 0;
        }
        return;
    }
    camera.target[0] = p[0];
    camera.target[1] = p[1];
    // The picked height is in data units, while the target is kept in stretched ones.
    camera.target[2] = p[2] * camera.zScale;
    const double dx = camera.target[0] - camera.eye[0], dy = camera.target[1] - camera.eye[1],
                 dz = camera.target[2] - camera.eye[2];
    // The distance from the present eye to the new target is kept together with the angles. The
    // next frame derives the eye anew, which slides the view until the point is in the centre.
    camera.eyeDistance = sqrt(dx * dx + dy * dy + dz * dz);
    const int mode = MovingMode(keys);
    int r = GL3D_Redraw(this, mode);
    // An unfinished frame or a preview (mode 1) leaves a full frame owed; a finished mode 0 frame
    // does not.
    pendingFull = r ? 1 : mode;
}

void GL_VIEW_CLASS::OnRButtonDblClk(UINT, int, int)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    MsgWaitForMultipleObjects(0, NULL, FALSE, 200, QS_MOUSE);
    // Raised for the flush only; the previous value goes back, so a caller that had already set it
    // is not disturbed.
    short previous = APP_InsideDialog;
    APP_InsideDialog = 1;
    APP_FlushInput();
    APP_InsideDialog = previous;
    GL3D_Redraw(this, -1);
    pendingFull = 0;
}

void GL_VIEW_CLASS::OnMButtonDblClk(UINT, int, int)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    GL3D_WholeView(this);
}

void GL_VIEW_CLASS::OnKeyDown(UINT vk, UINT, UINT)
{
    if (!Accepts(this))
        return;
    // Other keys leave before the guard is taken.
    if (vk != VK_PRIOR && vk != VK_NEXT)
        return;
    InputGuard guard(this);
    if (vk == VK_PRIOR)
        pointSize = pointSize < 20 ? pointSize + 1 : 20;
    else
        pointSize = pointSize > 1 ? pointSize - 1 : 1;
    GL3D_Redraw(this, 0);
    pendingFull = 0;
}

void GL_VIEW_CLASS::OnChar(UINT code, UINT, LPARAM)
{
    if (!Accepts(this))
        return;
    InputGuard guard(this);
    // 0 returns to the whole view with the default direction; 1 draws the present view again in
    // full.
    if (code == '0') {
        GL3D_WholeView(this);
    } else if (code == '1') {
        GL3D_Redraw(this, 0);
        pendingFull = 0;
    }
}

void GL_VIEW_CLASS::OnDestroy()
{
    // The window goes without the view closing it (its owner went first): the context follows.
    if (rc) {
        GL3D_FP_MASK mask;
        // The context is released from the thread before it is deleted, and rc is cleared so that
        // no later cleanup deletes it again.
        wglMakeCurrent(NULL, NULL);
        wglDeleteContext(rc);
        rc = NULL;
    }
    dc = NULL;
    // Windows destroys an owned popup together with its owner, so only the handle is dropped.
    buttonBar = NULL;
    open = 0;
    inputGuard = 0;
}

void GL_VIEW_CLASS::OnClose()
{
    // A running handler still uses the window and the context. Closing now would take them away
    // beneath it, so the request waits for the InputGuard destructor. A view that is not open
    // closes at once.
    if (open && inputGuard == 0) {
        Defer(WM_CLOSE, 0, 0);
        return;
    }
    GL3D_CloseView(this);
}

void GL_VIEW_CLASS::OnUserMessage(UINT message, WPARAM wp, LPARAM)
{
    if (message != kButtonMessage || !Accepts(this))
        return;
    InputGuard guard(this);
    APP_PumpMessages();
    OnButtonCommand((int)wp);
    // Tested again, because the command may have brought the window down.
    if (window)
        SetFocus(window);
}
