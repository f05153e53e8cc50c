// Rendering contexts of the 3D view (window and off-screen bitmap).
#include "view3d/gl_context.h"

#include <float.h>
#include <stdio.h>
#include <string.h>

#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "view3d/gl_view.h"

// Sets up and tears down the OpenGL rendering context of a view, along with what it depends on: a
// pixel format, a palette for displays of 8 bits or fewer, the floating point state and the
// extension entry points. GL_CreateContext stores the window, device context and actual format in
// the view, then makes the context current and fills this table through GL3D_GetProcAddressHook.
// GL3D_ReleaseContext switches lighting off and hands over to GL_DeleteContext, which undoes the
// rest. The extension table and the two palette handles are shared by every view, not kept per
// view.
GL3D_EXTENSIONS GL3D_Ext;
// Entry i is loaded into slots[i] of GL_CreateContext, so the two lists must keep the same order
// and length.
const char* const GL3D_ExtensionNames[11] = {
    "glGenBuffers",    "glBufferData",     "glBufferSubData",          "glBindBuffer",
    "glDeleteBuffers", "glMultiDrawArrays", "glMultiDrawElements",     "glUseProgram",
    "glEnableVertexAttribArray", "glVertexAttribPointer", "wglSwapIntervalEXT"};

namespace {
PROC DefaultGetProc(const char* name) { return wglGetProcAddress(name); }
// Yields an empty string when glGetString returns null, as it does with no current context, so the
// result can be used as text directly.
const char* DefaultRenderer()
{
    const char* r = (const char*)glGetString(GL_RENDERER);
    return r ? r : "";
}
const char kModule[] = "opengl_f";

HPALETTE g_palette = NULL;
HPALETTE g_previousPalette = NULL;

const BYTE kScale1[2] = {0, 255};
const BYTE kScale2[4] = {0, 0x55, 0xAA, 0xFF};
const BYTE kScale3[8] = {0, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};

// Takes the bit field of one colour out of palette index i and stretches it to 0..255. Widths of 1
// to 3 bits use the tables; others scale linearly, so 5 in a 4-bit field gives 5 * 255 / 15 = 85.
// A width of 0 gives 0 and avoids dividing by zero.
BYTE Component(int i, int shift, int bits)
{
    int v = (i >> shift) & ((1 << bits) - 1);
    switch (bits) {
    case 1: return kScale1[v];
    case 2: return kScale2[v];
    case 3: return kScale3[v];
    default: return (BYTE)(bits > 0 ? v * 255 / ((1 << bits) - 1) : 0);
    }
}

struct SystemColour {
    int entry;
    BYTE r, g, b;
};
const SystemColour kSystemColours[12] = {
    {3, 128, 0, 0},     {24, 0, 128, 0},     {27, 128, 128, 0},   {64, 0, 0, 128},
    {67, 128, 0, 128},  {88, 0, 128, 128},   {173, 192, 192, 192}, {181, 192, 220, 192},
    {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128}};
}  // namespace

PROC (*GL3D_GetProcAddressHook)(const char* name) = DefaultGetProc;
const char* (*GL3D_RendererHook)() = DefaultRenderer;

// Masks floating point exceptions and selects rounding to nearest for the life of the object, so
// that driver code can't trap in the program's own floating point setup.
GL3D_FP_MASK::GL3D_FP_MASK()
{
    DIAG_CheckFpStatus(nullptr);
    saved_ = _controlfp(0, 0);
    unsigned now = _controlfp(0x8001F, 0x8031F);
    DIAG_RecordThreadFpControl(now);
}

GL3D_FP_MASK::~GL3D_FP_MASK()
{
    DIAG_CheckFpStatus(nullptr);
    if (_controlfp(0, 0) != saved_) {
        // Status flags raised meanwhile are cleared before the exceptions are unmasked again; a
        // flag left pending could trap at a later floating point instruction.
        _clearfp();
        _controlfp(saved_, 0xFFFFFFFF);
        DIAG_RecordThreadFpControl(saved_);
    }
}

PIXELFORMATDESCRIPTOR GL3D_WindowPixelFormat()
{
    PIXELFORMATDESCRIPTOR p;
    memset(&p, 0, sizeof p);
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;  // 0x25
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = 24;
    p.cDepthBits = 32;
    p.iLayerType = PFD_MAIN_PLANE;
    return p;
}

PIXELFORMATDESCRIPTOR GL3D_BitmapPixelFormat()
{
    PIXELFORMATDESCRIPTOR p = GL3D_WindowPixelFormat();
    // The flags are replaced, not added to, because a bitmap format can't be combined with double
    // buffering.
    p.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;  // 0x28
    return p;
}

// Reads GetLastError itself, so call it straight after the failed function, before any other API
// call can change the code.
void GL_ApiErrorBox(int line, const char* module)
{
    char text[256];
    snprintf(text, sizeof text, "APIエラー(CODE:%d)(%s:%d)", (int)GetLastError(), module, line);
    MSG_Box(APP_BoxOwner(), text, NULL, MB_TASKMODAL);
}

void GL3D_PaletteEntry(const PIXELFORMATDESCRIPTOR* p, int i, BYTE* r, BYTE* g, BYTE* b)
{
    *r = Component(i, p->cRedShift, p->cRedBits);
    *g = Component(i, p->cGreenShift, p->cGreenBits);
    *b = Component(i, p->cBlueShift, p->cBlueBits);
    // Only the 3-3-2 layout gets the fixed system colours, as the table's entry numbers assume it.
    // Entry 3 would scale to (109, 0, 0) and becomes (128, 0, 0); entry 209 isn't listed and stays
    // (0x24, 0x49, 0xFF).
    if (p->cColorBits == 8 && p->cRedBits == 3 && p->cRedShift == 0 && p->cGreenBits == 3 &&
        p->cGreenShift == 3 && p->cBlueBits == 2 && p->cBlueShift == 6)
        for (const SystemColour& s : kSystemColours)
            if (s.entry == i) {
                *r = s.r;
                *g = s.g;
                *b = s.b;
            }
}

void GL_SetupPalette(GL_VIEW_CLASS* view, HDC dc)
{
    const PIXELFORMATDESCRIPTOR& p = view->pixelFormat;
    // Leaves g_palette untouched when the format needs no palette, and GL_DeleteContext then has
    // none to remove.
    if (!(p.dwFlags & PFD_NEED_PALETTE) || p.cColorBits > 8)
        return;
    const int n = 1 << p.cColorBits;
    LOGPALETTE* lp = (LOGPALETTE*)calloc(1, sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    if (!lp)
        return;
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    for (int i = 0; i < n; ++i) {
        GL3D_PaletteEntry(&p, i, &lp->palPalEntry[i].peRed, &lp->palPalEntry[i].peGreen,
                          &lp->palPalEntry[i].peBlue);
        lp->palPalEntry[i].peFlags = 0;
    }
    g_palette = CreatePalette(lp);
    free(lp);
    if (g_palette) {
        // The palette selected before is kept because ours must be out of the device context
        // before it can be deleted.
        g_previousPalette = SelectPalette(dc, g_palette, FALSE);
        RealizePalette(dc);
    }
}

// Returns 0 on success and 1 on failure. After a failure view->rc is NULL, so the context has to
// be created again.
int GL_MakeCurrent(GL_VIEW_CLASS* view)
{
    if (wglMakeCurrent(view->dc, view->rc))
        return 0;
    GL_ApiErrorBox(238, kModule);
    // The failed context goes, and its handle with it, so that no later release deletes it again.
    wglDeleteContext(view->rc);
    view->rc = NULL;
    return 1;
}

// Returns 0 when the context is current and ready, or 1 after showing an error box. The steps
// depend on each other: the pixel format must be set before wglCreateContext, and the context must
// be current before glGetString and the entry point lookup.
int GL_CreateContext(GL_VIEW_CLASS* view, HWND window, HDC dc, const PIXELFORMATDESCRIPTOR* format)
{
    view->dcWindow = window;
    view->dc = dc;
    view->pixelFormat = *format;
    GL3D_FP_MASK mask;
    int pf = ChoosePixelFormat(dc, format);
    if (!pf) {
        GL_ApiErrorBox(135, kModule);
        return 1;
    }
    // Overwrites the requested format with the one the system chose, whose flags, colour widths
    // and shifts GL_SetupPalette relies on.
    if (!DescribePixelFormat(dc, pf, sizeof view->pixelFormat, &view->pixelFormat)) {
        GL_ApiErrorBox(145, kModule);
        return 1;
    }
    // A window keeps its pixel format once set: a context made again on it needs no new one.
    if (GetPixelFormat(dc) != pf && !SetPixelFormat(dc, pf, &view->pixelFormat)) {
        GL_ApiErrorBox(153, kModule);
        return 1;
    }
    GL_SetupPalette(view, dc);
    view->rc = wglCreateContext(dc);
    if (!view->rc) {
        GL_ApiErrorBox(164, kModule);
        return 1;
    }
    if (GL_MakeCurrent(view))
        return 1;
    const char* vendor = (const char*)glGetString(GL_VENDOR);
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    DIAG_Trace("Vendor : %s\nGPU : %s\nOpenGL ver.%s\n【拡張機能一覧】\n%s\n", vendor ? vendor : "",
               renderer ? renderer : "", version ? version : "", extensions ? extensions : "");
    PROC* slots[11] = {&GL3D_Ext.genBuffers,
                       &GL3D_Ext.bufferData,
                       &GL3D_Ext.bufferSubData,
                       &GL3D_Ext.bindBuffer,
                       &GL3D_Ext.deleteBuffers,
                       &GL3D_Ext.multiDrawArrays,
                       (PROC*)&GL3D_Ext.multiDrawElements,
                       &GL3D_Ext.useProgram,
                       &GL3D_Ext.enableVertexAttribArray,
                       &GL3D_Ext.vertexAttribPointer,
                       (PROC*)&GL3D_Ext.swapInterval};
    for (int i = 0; i < 11; ++i) {
        *slots[i] = GL3D_GetProcAddressHook(GL3D_ExtensionNames[i]);
        // A missing function is traced but doesn't fail the creation. Its slot stays null, so test
        // a pointer before calling through it.
        if (!*slots[i])
            DIAG_Trace("%s functions is not found!!\n", GL3D_ExtensionNames[i]);
    }
    // Interval 0 lets buffer swaps go ahead without waiting for the vertical retrace.
    if (GL3D_Ext.swapInterval)
        GL3D_Ext.swapInterval(0);
    return 0;
}

// Can be called on a view whose context is already gone: rc and the palette handles are tested
// first and nulled afterwards. The device context itself isn't released here.
void GL_DeleteContext(GL_VIEW_CLASS* view)
{
    if (view->dc)
        wglMakeCurrent(view->dc, NULL);
    else
        wglMakeCurrent(NULL, NULL);
    if (view->rc) {
        wglDeleteContext(view->rc);
        view->rc = NULL;
    }
    if (g_palette) {
        if (view->dc && g_previousPalette)
            SelectPalette(view->dc, g_previousPalette, FALSE);
        DeleteObject(g_palette);
        g_palette = g_previousPalette = NULL;
    }
}

void GL3D_ReleaseContext(GL_VIEW_CLASS* view)
{
    // The GL state calls below act on the current context, so this one is made current first. If
    // that fails, only the lighting reset is skipped and the context is still deleted.
    if (view->rc && view->camera.lightingMode != 2 && wglMakeCurrent(view->dc, view->rc)) {
        GL3D_FP_MASK mask;
        if (glIsEnabled(GL_LIGHTING))
            glDisable(GL_LIGHTING);
        if (glIsEnabled(GL_LIGHT0))
            glDisable(GL_LIGHT0);
        if (glIsEnabled(GL_COLOR_MATERIAL))
            glDisable(GL_COLOR_MATERIAL);
    }
    GL_DeleteContext(view);
}
