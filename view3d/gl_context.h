// OpenGL rendering contexts of the 3D view: pixel format, logical palette, context creation and
// activation, the driver report, the extension functions, and the release. Also the mask of the
// floating-point exceptions that every block of GL calls runs under.
#pragma once
#include <windows.h>
#include <GL/gl.h>

class GL_VIEW_CLASS;

// Masks every floating-point exception for its lifetime (control word 0x8001F under 0x8031F),
// after checking and clearing the pending status; restores and records the previous word.
class GL3D_FP_MASK {
public:
    GL3D_FP_MASK();
    ~GL3D_FP_MASK();
    GL3D_FP_MASK(const GL3D_FP_MASK&) = delete;
    GL3D_FP_MASK& operator=(const GL3D_FP_MASK&) = delete;

private:
    unsigned saved_;
};

// The extension functions (process-wide, filled on every successful context creation).
typedef void(APIENTRY* GL3D_PFN_MULTIDRAWELEMENTS)(GLenum mode, const GLsizei* count, GLenum type,
                                                   const void* const* indices, GLsizei drawcount);
typedef BOOL(APIENTRY* GL3D_PFN_SWAPINTERVAL)(int interval);
struct GL3D_EXTENSIONS {
    PROC genBuffers, bufferData, bufferSubData, bindBuffer, deleteBuffers, multiDrawArrays;
    GL3D_PFN_MULTIDRAWELEMENTS multiDrawElements;
    PROC useProgram, enableVertexAttribArray, vertexAttribPointer;
    GL3D_PFN_SWAPINTERVAL swapInterval;
};
extern GL3D_EXTENSIONS GL3D_Ext;
// Names of the table's functions, in its order.
extern const char* const GL3D_ExtensionNames[11];
// Replaces wglGetProcAddress for the look-up (tests give a driver without some functions).
extern PROC (*GL3D_GetProcAddressHook)(const char* name);

// The window pixel format (draw to window, OpenGL, double buffer, 24-bit RGBA, 32-bit depth)
// and the bitmap pixel format of the off-screen output.
PIXELFORMATDESCRIPTOR GL3D_WindowPixelFormat();
PIXELFORMATDESCRIPTOR GL3D_BitmapPixelFormat();

// 0 on success, 1 on failure (after an API error box naming the step's line).
int GL_CreateContext(GL_VIEW_CLASS* view, HWND window, HDC dc, const PIXELFORMATDESCRIPTOR* format);
int GL_MakeCurrent(GL_VIEW_CLASS* view);
void GL_DeleteContext(GL_VIEW_CLASS* view);
void GL3D_ReleaseContext(GL_VIEW_CLASS* view);
void GL_SetupPalette(GL_VIEW_CLASS* view, HDC dc);
// Entry i of the logical palette of a pixel format (red, green, blue), as GL_SetupPalette
// builds it.
void GL3D_PaletteEntry(const PIXELFORMATDESCRIPTOR* format, int i, BYTE* r, BYTE* g, BYTE* b);
void GL_ApiErrorBox(int line, const char* module);
// The renderer string the budgets are chosen by (tests replace it).
extern const char* (*GL3D_RendererHook)();
