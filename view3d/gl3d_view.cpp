// The scene of the 3D view: TIN surfaces, point clouds, the extra drawing of other parts, the
// axes and the data box.
#include "view3d/gl3d_view.h"

#include <GL/glu.h>
#include <math.h>
#include <string.h>

#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "ui/progress.h"
#include "data/data_view3d.h"
#include "data/registered_data.h"
#include "survey3d/kep_frames.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_visible.h"
#include "view3d/gl_context.h"
#include "view3d/view3d_hooks.h"

namespace {
const double kPi = 3.14159265358979323846;
// Control id of the button in the view's button bar that DrawScene enables or disables.
const int kDetailButton = 2002;

// The list is built on the first call, so a hook can be registered from a static initialiser in
// another source file whatever the initialisation order.
std::vector<GL3D_EXTRA_DRAW_HOOK>& Hooks()
{
    static std::vector<GL3D_EXTRA_DRAW_HOOK> hooks;
    return hooks;
}

// Red sits in the lowest byte, as in a COLORREF, and the top byte is ignored: 0x40808080 gives
// 128, 128, 128.
void Rgb(unsigned int c, unsigned char* r, unsigned char* g, unsigned char* b)
{
    *r = (unsigned char)(c & 0xFF);
    *g = (unsigned char)((c >> 8) & 0xFF);
    *b = (unsigned char)((c >> 16) & 0xFF);
}

void Colour(unsigned int c)
{
    unsigned char r, g, b;
    Rgb(c, &r, &g, &b);
    glColor3ub(r, g, b);
}

// Lines are drawn in their own colours, without shading.
struct LightingOff {
    // The state found at construction. Lighting is switched on again only if it was on, so the
    // guard also works where lighting is already off.
    GLboolean lighting;
    LightingOff() : lighting(glIsEnabled(GL_LIGHTING)) { glDisable(GL_LIGHTING); }
    ~LightingOff()
    {
        if (lighting)
            glEnable(GL_LIGHTING);
    }
};

// Draws one run of indices. With the multi-draw extension the run is passed as a batch of one, so
// count and p are one-element arrays that need to live only for the call.
void DrawIndexChunk(GLenum primitive, GLsizei count, const uint32_t* indices)
{
    if (GL3D_Ext.multiDrawElements) {
        const void* p = indices;
        GL3D_Ext.multiDrawElements(primitive, &count, GL_UNSIGNED_INT, &p, 1);
    } else {
        glDrawElements(primitive, count, GL_UNSIGNED_INT, indices);
    }
}
}  // namespace

// A hook already in the list is not added again, so it runs once per scene. Hooks run in the order
// of their registration.
void GL3D_AddExtraDrawHook(GL3D_EXTRA_DRAW_HOOK hook)
{
    for (GL3D_EXTRA_DRAW_HOOK h : Hooks())
        if (h == hook)
            return;
    Hooks().push_back(hook);
}

void GL3D_RemoveExtraDrawHook(GL3D_EXTRA_DRAW_HOOK hook)
{
    std::vector<GL3D_EXTRA_DRAW_HOOK>& v = Hooks();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == hook) {
            // The erase shifts the later elements down, so the loop ends here. A hook that is not
            // in the list is ignored.
            v.erase(v.begin() + i);
            return;
        }
}

void GL3D_RunExtraDrawHooks(REGISTERED_DATA_CLASS* data)
{
    // The loop runs over a copy, so a hook may add or remove hooks while it draws. Such a change
    // takes effect at the next run, and a hook removed halfway is still called in this one.
    std::vector<GL3D_EXTRA_DRAW_HOOK> copy = Hooks();
    for (GL3D_EXTRA_DRAW_HOOK h : copy) {
        // The attributes are saved before the matrix mode is changed, so the final pop also gives
        // the caller's matrix mode back.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        h(data);
        // The hook may have left another matrix mode current, and the pop must hit the modelview
        // stack. A hook has to balance its own pushes.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
}

GL3D_KEEP_ALIVE::GL3D_KEEP_ALIVE() : last(GetTickCount()) {}

// Called between pieces of drawing, this lets messages through once four seconds have passed,
// because Windows treats a window that fetches no messages for about five seconds as not
// responding.
void GL3D_KEEP_ALIVE::Tick()
{
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    if (now - last >= 4000) {
        // Dispatched messages may change the cursor, so the current one is put back afterwards.
        HCURSOR c = GetCursor();
        APP_PumpMessages();
        SetCursor(c);
        // The time is read again so that the time spent in the messages does not count towards the
        // next interval.
        last = GetTickCount();
    }
}

GL3D_VIEW_CLASS::GL3D_VIEW_CLASS()
    : manager(nullptr), record(nullptr), tinItems(nullptr), tinDisplay(nullptr), pointsFullDetail(0),
      tinsFullDetail(0)
{
}

// SyncRecord writes through record, so record must be null or still alive when the view is
// destroyed.
GL3D_VIEW_CLASS::~GL3D_VIEW_CLASS()
{
    GL3D_ViewCleanup(this);
    SyncRecord();
}

// Copies the window handle and point size into the attached record. A view without a record is
// allowed and does nothing here.
void GL3D_VIEW_CLASS::SyncRecord()
{
    if (!record)
        return;
    record->window = window;
    record->pointSize = pointSize;
}

void GL3D_VIEW_CLASS::OnCreate(CREATESTRUCTA* create)
{
    // The base handler runs first so that the record receives the values it leaves behind.
    GL_VIEW_CLASS::OnCreate(create);
    SyncRecord();
}

void GL3D_VIEW_CLASS::OnDestroy()
{
    GL_VIEW_CLASS::OnDestroy();
    // The handle is cleared directly instead of through SyncRecord, so the record never keeps a
    // destroyed window, whatever the base handler leaves in the member.
    if (record)
        record->window = NULL;
}

void GL3D_VIEW_CLASS::OnKeyDown(UINT vk, UINT keyData, UINT lowByte)
{
    // The base class handles the key first. A point size it changes then reaches the record at
    // once.
    GL_VIEW_CLASS::OnKeyDown(vk, keyData, lowByte);
    SyncRecord();
}

// ---- primitives ------------------------------------------------------------------------

uint32_t GL3D_GatherGroupPoints = 1u << 20;

// Draws the points named by the index lists. List L covers indices[offsets[L]] up to but not
// including indices[offsets[L + 1]], so offsets holds lists + 1 entries. An index addresses both
// the point and its three colour bytes. Returns 1 when pending input stopped the drawing, which
// mode 1 never checks for.
int GL3D_DrawPointLists(GL_VIEW_CLASS* v, int mode, const DXYZ* points, const unsigned char* colours,
                        const uint32_t* indices, const uint32_t* offsets, int lists, GL3D_KEEP_ALIVE* timer)
{
    // The three states are remembered and restored at the end, so that points show their plain
    // colours and the surfaces drawn later keep their shading.
    GLboolean lighting = glIsEnabled(GL_LIGHTING), light0 = glIsEnabled(GL_LIGHT0),
              material = glIsEnabled(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    int interrupted = 0;
    if (v->settings.arrayTransfer) {
        // The points are gathered into packed single-precision arrays and drawn in their order:
        // an indexed draw from the double array makes the renderer convert the whole index range
        // behind every chunk, and it converts the coordinates to single precision anyway. The
        // gathering reads the points in cell order, scattered over the array, so it waits on
        // memory: the threads gather a group of chunks at once, which the calls then draw.
        static std::vector<float> packed;
        // Both buffers are static to keep their memory from frame to frame. The function therefore
        // must not run twice at the same time.
        static std::vector<unsigned char> packedColours;
        glEnableClientState(GL_VERTEX_ARRAY);
        if (colours)
            glEnableClientState(GL_COLOR_ARRAY);
        // The lists lie one after the other in the index array: they are drawn together in
        // chunks, so that a frame of many small cells is not one call and one flush per cell.
        const uint32_t chunk = v->settings.pointsPerCall > 0 ? (uint32_t)v->settings.pointsPerCall : 100000;
        const uint32_t group = GL3D_GatherGroupPoints > 0 ? GL3D_GatherGroupPoints : 1;
        // A group is a whole number of chunks, so only the last group can end in a short call:
        // with a chunk of 100000 and a group of 1048576 it holds 1000000 points. A chunk as large
        // as the group makes a group of its own. Neither value can be zero here, so the division
        // is defined.
        const uint32_t perGroup = chunk >= group ? chunk : group / chunk * chunk;
        // With no lists the range is empty and offsets is not read at all.
        const uint32_t a = lists > 0 ? offsets[0] : 0, b = lists > 0 ? offsets[lists] : 0;
        for (uint32_t g = a; g < b && !interrupted; g += perGroup) {
            const uint32_t m = b - g < perGroup ? b - g : perGroup;
            packed.resize(3 * (size_t)m);
            float* out = packed.data();
            unsigned char* c = nullptr;
            if (colours) {
                packedColours.resize(3 * (size_t)m);
                c = packedColours.data();
            }
            const uint32_t* at = indices + g;
#pragma omp parallel for schedule(static)
            // Each pass writes only the three slots of its own j, so the threads need no lock. The
            // index is signed because older OpenMP versions accept no unsigned loop variable.
            for (long j = 0; j < (long)m; ++j) {
                const uint32_t i = at[j];
                const DXYZ& q = points[i];
                out[3 * j] = (float)q.x;
                out[3 * j + 1] = (float)q.y;
                out[3 * j + 2] = (float)q.z;
                if (c)
                    memcpy(c + 3 * j, colours + 3 * (size_t)i, 3);
            }
            // The pointers are set again for each group because the resize may have moved the
            // buffers.
            glVertexPointer(3, GL_FLOAT, 0, out);
            if (c)
                glColorPointer(3, GL_UNSIGNED_BYTE, 0, c);
            for (uint32_t s = 0; s < m && !interrupted; s += chunk) {
                const uint32_t n = m - s < chunk ? m - s : chunk;
                // OpenGL has read the client arrays by the time the call returns, so the next
                // group may overwrite them.
                glDrawArrays(GL_POINTS, (GLint)s, (GLsizei)n);
                if (mode != 1) {
                    // An interruption ends both the chunk loop and the group loop, and the
                    // clean-up below still runs.
                    if (GL3D_InputPending(v))
                        interrupted = 1;
                    else if (timer)
                        timer->Tick();
                }
            }
        }
        glFlush();
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        for (int L = 0; L < lists && !interrupted; ++L) {
            const uint32_t a = offsets[L], b = offsets[L + 1];
            glBegin(GL_POINTS);
            for (uint32_t j = a; j < b; ++j) {
                const uint32_t i = indices[j];
                if (colours)
                    glColor3ubv(colours + 3 * (size_t)i);
                // Relies on x, y and z of a point lying one after the other as three doubles.
                glVertex3dv(&points[i].x);
                if (mode != 1) {
                    // The check comes after every 10000 points, counted from the start of the
                    // list. The break leaves only the inner loop, so glEnd still closes the
                    // primitive.
                    if ((j - a) % 10000 == 9999 && GL3D_InputPending(v)) {
                        interrupted = 1;
                        break;
                    }
                    if (timer)
                        timer->Tick();
                }
            }
            glEnd();
        }
        glFlush();
    }
    if (lighting)
        glEnable(GL_LIGHTING);
    if (light0)
        glEnable(GL_LIGHT0);
    if (material)
        glEnable(GL_COLOR_MATERIAL);
    return interrupted;
}

// Draws one index list from arrays of single or double precision. indexCount counts indices, not
// triangles, and the strides are in bytes. Colours and normals may be null. The strides must be
// the real ones even for packed data, since the vertex-by-vertex path multiplies by them.
int GL3D_DrawTriangleLists(GL_VIEW_CLASS* v, int floats, int mode, int vertexStride, const void* vertices,
                           int colourStride, const void* colours, int normalStride, const void* normals,
                           long indexCount, const uint32_t* indices, GL3D_KEEP_ALIVE* timer)
{
    // The size of three floats or three doubles. A stride equal to it is passed to OpenGL as 0,
    // which means tightly packed.
    const int element = floats ? 12 : 24;
    int interrupted = 0;
    if (v->settings.arrayTransfer) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, floats ? GL_FLOAT : GL_DOUBLE, vertexStride == element ? 0 : vertexStride,
                        vertices);
        if (colours) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_UNSIGNED_BYTE, colourStride == 3 ? 0 : colourStride, colours);
        }
        if (normals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_BYTE, normalStride == 3 ? 0 : normalStride, normals);
        }
        // The setting counts triangles. Multiplying by 3 turns it into indices and keeps the cuts
        // between triangles: 100000 triangles make chunks of 300000 indices.
        long chunk = (long)(v->settings.trianglesPerCall > 0 ? v->settings.trianglesPerCall : 100000) * 3;
        for (long s = 0; s < indexCount && !interrupted; s += chunk) {
            long n = indexCount - s < chunk ? indexCount - s : chunk;
            DrawIndexChunk(GL_TRIANGLES, (GLsizei)n, indices + s);
            if (mode != 1) {
                if (GL3D_InputPending(v))
                    interrupted = 1;
                else if (timer)
                    timer->Tick();
            }
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        glBegin(GL_TRIANGLES);
        for (long j = 0; j < indexCount; ++j) {
            const uint32_t i = indices[j];
            if (colours)
                glColor3ubv((const GLubyte*)colours + (size_t)colourStride * i);
            if (normals)
                glNormal3bv((const GLbyte*)normals + (size_t)normalStride * i);
            if (floats)
                glVertex3fv((const GLfloat*)((const char*)vertices + (size_t)vertexStride * i));
            else
                glVertex3dv((const GLdouble*)((const char*)vertices + (size_t)vertexStride * i));
            // The check can fall in the middle of a triangle, and glEnd drops the incomplete one.
            // Nothing is checked after the last index, so a list drawn to its end does not count
            // as interrupted.
            if (mode != 1 && j % 10000 == 9999 && j + 1 < indexCount && GL3D_InputPending(v)) {
                interrupted = 1;
                break;
            }
        }
        glEnd();
    }
    return interrupted;
}

// ---- TIN surfaces ----------------------------------------------------------------------

namespace {
// The colours and switches that apply to one TIN once StyleOf has chosen between its own style and
// the common one.
struct TinStyle {
    unsigned int surface, edge, frame;
    unsigned char edges, frames;
};

TinStyle StyleOf(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    const DATA_SURFACE_STYLE& common = d->tinDisplay.style;
    // In the common style surfaceFlag means that each item uses its own style. In an item's style
    // the same field means that the item is shown, as EntryShown reads it.
    const bool perItem = common.surfaceFlag != 0;
    // The entry list may be shorter than the list of surfaces, and an item without an entry falls
    // back to the common style.
    const DATA_SURFACE_STYLE* e = i < d->tinEntries.GetSize() ? &d->tinEntries[i].style : &common;
    TinStyle s;
    s.surface = perItem ? e->surfaceColour : common.surfaceColour;
    s.edges = perItem ? e->tinLineShown : common.tinLineShown;
    s.edge = perItem ? e->tinLineColour : common.tinLineColour;
    s.frames = perItem ? e->outlineShown : common.outlineShown;
    s.frame = perItem ? e->outlineColour : common.outlineColour;
    return s;
}

bool EntryShown(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    // A surface without an entry counts as shown.
    return i >= d->tinEntries.GetSize() || d->tinEntries[i].style.surfaceFlag != 0;
}

// One item's index lists of a level as one array (the library's lists, or the whole TIN).
long CollectLists(KEP_LIB_SUB_CLASS* lib, int level, const KEP_CAMERA_RECORD* cam,
                  KEP_TRIANGLE_LIST_PTRS* lists)
{
    // The result is compared with the triangle budget for a moving view, and the lists receive the
    // triangles of the chosen level that the camera can see.
    return KEP_CollectVisibleTriangleLists(lib->KEP_GetManager(), level, cam, lists);
}

// One part is the start of an index list and its number of indices, three per triangle.
typedef std::vector<std::pair<const uint32_t*, long>> TRIANGLE_PARTS;

// Skips the input check of a short list drawn between checks.
struct QuietInput {
    GL_VIEW_CLASS* v;
    // The old value is stored even when nothing is changed, so the destructor can write it back in
    // either case, also when the caller returns early.
    int saved;
    bool quiet;
    QuietInput(GL_VIEW_CLASS* view, bool q) : v(view), saved(view->outputFrame), quiet(q)
    {
        if (quiet)
            v->outputFrame = 1;
    }
    ~QuietInput() { v->outputFrame = saved; }
};

// The cell lists of a TIN: with glMultiDrawElements many lists go in one call of at most the
// triangles-per-call budget; otherwise list by list. Input is looked at after each call's worth.
int DrawTriangleBatches(GL3D_VIEW_CLASS* v, int floats, int mode, int vStride, const void* vertices, int nStride,
                        const void* normals, const TRIANGLE_PARTS& parts, GL3D_KEEP_ALIVE* timer)
{
    if (!v->settings.arrayTransfer || !GL3D_Ext.multiDrawElements) {
        // Counts the indices drawn since input was last looked at.
        long sinceCheck = 0;
        const long every = (long)(v->settings.trianglesPerCall > 0 ? v->settings.trianglesPerCall : 100000) * 3;
        for (size_t k = 0; k < parts.size(); ++k) {
            // Input is looked at inside a list's chunks, and between lists every call's worth.
            QuietInput quiet(v, sinceCheck + parts[k].second < every && k + 1 < parts.size());
            // With every at 300000 and lists of 120000 indices, the first two are drawn quietly
            // (120000, then 240000) and the third would reach 360000, so it checks. The last list
            // always checks.
            if (GL3D_DrawTriangleLists(v, floats, mode, vStride, vertices, 0, nullptr, nStride, normals,
                                       parts[k].second, parts[k].first, timer))
                return 1;
            sinceCheck = quiet.quiet ? sinceCheck + parts[k].second : 0;
        }
        return 0;
    }
    const int element = floats ? 12 : 24;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, floats ? GL_FLOAT : GL_DOUBLE, vStride == element ? 0 : vStride, vertices);
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_BYTE, nStride == 3 ? 0 : nStride, normals);
    }
    // As a multiple of 3 the limit never splits a triangle between two entries.
    const long limit = (long)(v->settings.trianglesPerCall > 0 ? v->settings.trianglesPerCall : 100000) * 3;
    std::vector<GLsizei> counts;
    std::vector<const void*> starts;
    int interrupted = 0;
    size_t k = 0;
    while (k < parts.size() && !interrupted) {
        counts.clear();
        starts.clear();
        long batch = 0;
        // A long list is split into chunks of the limit; short ones are gathered up to it.
        while (k < parts.size() && batch < limit) {
            const uint32_t* p = parts[k].first;
            long n = parts[k].second;
            long room = limit - batch;
            // A list that does not fit in the remaining room waits for the next call: with a limit
            // of 300000 and 200000 gathered, a list of 150000 is held back. An empty batch always
            // takes its list, so each pass makes progress.
            if (n > room && batch > 0)
                break;
            while (n > limit) {
                // counts and starts run in parallel, one pair per entry. With a limit of 300000, a
                // list of 700000 indices becomes entries of 300000, 300000 and 100000.
                counts.push_back((GLsizei)limit);
                starts.push_back(p);
                p += limit;
                n -= limit;
            }
            counts.push_back((GLsizei)n);
            starts.push_back(p);
            batch += n;
            ++k;
        }
        GL3D_Ext.multiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, starts.data(), (GLsizei)counts.size());
        if (mode != 1) {
            if (GL3D_InputPending(v))
                interrupted = 1;
            else if (timer)
                timer->Tick();
        }
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return interrupted;
}

// While it lives, what is drawn lies further from the eye in depth only (the picture stays
// where it is): the eye-space depth is scaled by 1 + the surface depth share in the projection,
// so that the filled faces give way to the points lying on them. The far clip of the frame
// leaves room for it.
struct SurfaceBehind {
    // True while the changed projection lies on the stack. It makes End harmless when called
    // again, so the destructor can follow an explicit End.
    bool on = false;
    explicit SurfaceBehind(GL_VIEW_CLASS* v)
    {
        if (v->exactDepth)
            return;
        GLdouble p[16];
        GLint viewport[4];
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // This element is the reciprocal of the tangent of half the vertical angle in a
        // perspective matrix. The negated form also turns away a NaN, and the division below needs
        // a non-zero value.
        if (!(p[5] > 0.0))
            return;
        const double share = GL3D_SurfaceDepthShare(v, 1.0 / p[5], viewport[3]);
        if (!(share > 0.0))
            return;
        // In OpenGL's column order this element scales the eye-space Z in the clip depth. The
        // divisor w comes from another element, so the screen position does not move.
        p[10] *= 1.0 + share;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadMatrixd(p);
        // Modelview is made current again, since the drawing code that follows counts on it.
        glMatrixMode(GL_MODELVIEW);
        on = true;
    }
    void End()
    {
        if (!on)
            return;
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        on = false;
    }
    ~SurfaceBehind() { End(); }
};

// Draws the outside frames and then the exclusion frames as closed loops. The shift is added to
// the vertices here, so the caller must not have it in the modelview matrix as well.
void DrawFrameLoops(KEP_LIB_SUB_CLASS* lib, double tx, double ty, double tz)
{
    KEP_LIB_MANAGER_CLASS* m = lib->KEP_GetManager();
    CArray<double, double> X, Y, Z;
    for (int kind = 0; kind < 2; ++kind) {
        long frames = kind == 0 ? lib->KEP_GetOutsideFrameNumber() : lib->KEP_GetExclusionFrameNumber();
        for (long f = 0; f < frames; ++f) {
            long n = kind == 0 ? KEP_GetOutsideFrameXYZ(m, f, &X, &Y, &Z)
                               : KEP_GetExclusionFrameXYZ(m, f, &X, &Y, &Z);
            // A frame without points, or one that could not be read, is skipped before glBegin.
            if (n <= 0)
                continue;
            glBegin(GL_LINE_LOOP);
            for (long k = 0; k < n; ++k)
                glVertex3d(X[k] + tx, Y[k] + ty, Z[k] + tz);
            glEnd();
        }
    }
}
}  // namespace

// Draws the shown TINs one after the other, filled first, then the edges and the frames. Returns 1
// as soon as input interrupts one of them, and then the remaining surfaces are not drawn.
int GL3D_DrawTins(GL3D_VIEW_CLASS* v, int mode, double ox, double oy, double oz, GL3D_KEEP_ALIVE* timer)
{
    REGISTERED_DATA_CLASS* d = v->manager;
    if (!d)
        return 0;
    unsigned char full = 1;
    GLfloat lineWidth = 1.0f;
    // Kept for the frames, and to undo the edge line width.
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    const GL3D_CAMERA& c = v->camera;
    for (INT_PTR i = 0; i < d->surfaceObjects.GetSize(); ++i) {
        KEP_LIB_SUB_CLASS* lib = d->surfaceObjects[i].object;
        if (!lib || lib->KEP_GetTinCount() <= 0 || !EntryShown(d, i))
            continue;
        double ix, iy, iz;
        lib->KEP_GetOrigin(&ix, &iy, &iz);
        KEP_CAMERA_RECORD cam;
        // The library's camera takes degrees and the vertical angle, while the view stores radians
        // and the horizontal one.
        cam.fieldOfView = GL3D_VerticalAngle(c.viewAngle, c.width, c.height) * 180.0 / kPi;
        cam.d1 = c.nearClip;
        cam.d2 = c.farClip;
        cam.width = c.width;
        cam.height = c.height;
        // Moves the eye from the view's origin to the item's own: an eye at 10 with view origin
        // 1000 and item origin 900 becomes 110.
        cam.x = c.eye[0] + ox - ix;
        cam.y = c.eye[1] + oy - iy;
        // The eye's Z is already scaled, so only the difference of the origins is multiplied: an
        // eye at 50, a difference of 10 and a scale of 2 give 70.
        cam.z = c.eye[2] + (oz - iz) * c.zScale;
        cam.angle1 = c.azimuth * 180.0 / kPi + 90.0;
        cam.angle2 = 360.0 - c.elevation * 180.0 / kPi;
        // A pointer to the view's live Z scale is handed over, not a copy, so the view must
        // outlive the use of this camera record.
        cam.passOn = (void*)&v->camera.zScale;
        KEP_TRIANGLE_LIST_PTRS lists;
        int level = 0;
        long count = CollectLists(lib, 0, &cam, &lists);
        // Only modes from 1 up give up detail. With a budget of 100000 and counts of 500000,
        // 250000 and 90000 for levels 0, 1 and 2, the loop stops at level 2.
        if (mode >= 1 && count > v->settings.trianglesMoving) {
            for (level = 1; level <= 4; ++level) {
                // Collected into a list of its own, so that an empty level leaves the lists of the
                // level before it untouched.
                KEP_TRIANGLE_LIST_PTRS next;
                long n = CollectLists(lib, level, &cam, &next);
                if (n == 0) {
                    --level;  // a level without triangles: the one before it
                    break;
                }
                lists.RemoveAll();
                lists.Append(next);
                count = n;
                if (n <= v->settings.trianglesMoving)
                    break;
            }
            // When even level 4 exceeds the budget the loop ends with 5, and the lists held are
            // those of level 4.
            if (level > 4)
                level = 4;
            if (level > 0)
                full = 0;
            else
                count = CollectLists(lib, 0, &cam, &lists);
        }
        // The vertex and normal arrays of the level.
        const void* vertices;
        const void* normals;
        int vStride, nStride, floats;
        // Level 0 reads the library's double-precision arrays and the coarser levels its
        // single-precision ones, so the pointers, strides and floats flag must change together.
        if (level == 0) {
            vertices = lib->coordinateImage->data;
            vStride = lib->coordinateImage->size;
            normals = lib->normalImage->count > 0 ? lib->normalImage->data : nullptr;
            nStride = lib->normalImage->size;
            floats = 0;
        } else {
            long n, s, nn, ns;
            void *p, *q;
            lib->KEP_GetPointArrayF(&n, &s, &p);
            lib->KEP_GetMeshNormalArray(&nn, &ns, &q);
            vertices = p;
            vStride = (int)s;
            // With fewer normals than points an index could read past the end of the normals, so
            // they are left out.
            normals = nn >= n ? q : nullptr;
            nStride = (int)ns;
            floats = 1;
        }
        // Without the library's cell lists the whole TIN is one list.
        std::vector<std::pair<const uint32_t*, long>> parts;
        // The list sizes count triangles, and the parts need indices. Empty lists are dropped.
        for (INT_PTR k = 0; k < lists.GetSize(); ++k)
            if (lists[k]->GetSize() > 0)
                parts.push_back({(const uint32_t*)lists[k]->GetData(), (long)lists[k]->GetSize() * 3});
        // Once the cell lists are set up, having no parts means that nothing is in view, so the
        // whole TIN must not be drawn in their place.
        if (parts.empty() && level == 0 && !d->surfaceObjects[i].object->KEP_GetManager()->coarse.setUp)
            parts.push_back({(const uint32_t*)lib->tinImage->data, (long)lib->tinImage->count * 3});
        if (!vertices)
            continue;
        const TinStyle style = StyleOf(d, i);
        glShadeModel(v->settings.smoothShading == 1 ? GL_SMOOTH : GL_FLAT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The vertices are relative to the item's origin, and this shift brings them to the view's
        // origin.
        glTranslated(ix - ox, iy - oy, iz - oz);
        glDepthFunc(GL_LEQUAL);
        // The fill is pushed slightly back in depth so that the edges, drawn afterwards without
        // the offset, pass the GL_LESS test against it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.5f, 0.5f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Colour(style.surface);
        SurfaceBehind behind(v);
        int interrupted = DrawTriangleBatches(v, floats, mode, vStride, vertices, nStride, normals, parts, timer);
        // Ended before the edges, which keep their true depth.
        behind.End();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LESS);
        // Edges and frames belong to the full detail only, so a reduced level goes without them.
        if (!interrupted && level == 0 && style.edges) {
            LightingOff off;
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glLineWidth(d->tinPlan.tinLineWidth > 0 ? d->tinPlan.tinLineWidth : 1.0f);
            Colour(style.edge);
            // The same triangles are drawn again as outlines. Lighting is off, so no normals are
            // passed.
            interrupted = DrawTriangleBatches(v, floats, mode, vStride, vertices, nStride, nullptr, parts, timer);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glLineWidth(lineWidth);
        }
        // Removed before the frames, because DrawFrameLoops adds the same shift to its vertices.
        glPopMatrix();
        if (!interrupted && level == 0 && style.frames) {
            LightingOff off;
            glLineWidth(lineWidth);
            Colour(style.frame);
            DrawFrameLoops(lib, ix - ox, iy - oy, iz - oz);
        }
        if (interrupted)
            return 1;
    }
    // Stored only after a complete pass. One surface at a coarser level is enough to make it 0.
    v->tinsFullDetail = full;
    return 0;
}

// ---- points ----------------------------------------------------------------------------

void GL3D_FreeGrid(REGISTERED_DATA_CLASS* d)
{
    GL3D_FreeGrid(&GL3D_ViewOf(d)->grid);
    // Clearing the flag makes the next PrepareDisplayData build the grid again.
    d->display3d.flag = 0;
}

namespace {
void ProgressStep(void* context)
{
    // The context is the counter local to PrepareDisplayData, which lives until the build returns.
    long long* position = (long long*)context;
    APP_StepProgress(APP_ProgressWindow, ++*position);
}
}  // namespace

void GL3D_VIEW_CLASS::PrepareDisplayData()
{
    REGISTERED_DATA_CLASS* d = manager;
    if (!d)
        return;
    // Both must be set for the grid to be reused. Code that changes the points can therefore force
    // a new build by clearing the flag alone.
    if (grid.ready && d->display3d.flag)
        return;
    if (d->pointLayers.GetSize() == 0) {
        GL3D_FreeGrid(&grid);
        return;
    }
    std::vector<GL3D_POINT_SOURCE> sources;
    // The sources point straight into the layers' arrays, which must not change while the grid is
    // built. Their order matches the layer order that DrawPoints expects.
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i)
        sources.push_back(GL3D_POINT_SOURCE{d->pointLayers[i].P_array.GetData(), d->pointLayers[i].Count()});
    const bool progress = APP_ProgressWindow != nullptr;
    if (progress)
        APP_OpenProgress(APP_ProgressWindow, APP_BoxOwner(), "準備中", 0, 5, 1, 0, 1.0);
    pointsFullDetail = 0;
    long long position = 0;
    GL3D_BuildGrid(&grid, sources.data(), (int)sources.size(), progress ? ProgressStep : nullptr, &position);
    // The window is closed only if it is still open after the build.
    if (progress && APP_IsProgressOpen(APP_ProgressWindow))
        APP_CloseProgress(APP_ProgressWindow);
    d->display3d.flag = grid.ready ? 1 : 0;
}

// Draws the selected points layer by layer, building the grid first if needed. Returns 1 when
// input interrupted the drawing, and 0 also when there was nothing to draw.
int GL3D_DrawPoints(GL3D_VIEW_CLASS* v, int mode, int pointSize, GL3D_KEEP_ALIVE* timer)
{
    REGISTERED_DATA_CLASS* d = v->manager;
    if (!d || d->pointLayers.GetSize() == 0 || d->TotalPointCount() == 0)
        return 0;
    if (!v->grid.ready || !d->display3d.flag)
        v->PrepareDisplayData();
    if (!v->grid.ready)
        return 0;
    // Mode 1 draws larger points: sizes 1 and 2 both become 3, and 5 becomes 6.
    glPointSize((GLfloat)(mode == 1 ? (pointSize >= 2 ? pointSize + 1 : 3) : pointSize));
    if (!d->pointDisplay.shown)
        return 0;
    // The culling camera in world coordinates (the point arrays hold world coordinates).
    GL3D_CAMERA cam = v->camera;
    for (int k = 0; k < 3; ++k) {
        // Eye and target are in scaled space and the box is not. With an origin Z of 100 and a Z
        // scale of 2, the eye moves by 200 and the box by 100.
        const double shift = k == 2 ? v->origin[2] * cam.zScale : v->origin[k];
        cam.eye[k] += shift;
        cam.target[k] += shift;
        cam.boxMin[k] += v->origin[k];
        cam.boxMax[k] += v->origin[k];
    }
    // Mode -1 takes level 0 whatever the number of points. The other modes let the point budget
    // choose the level and report whether it is the full one.
    if (mode == -1) {
        GL3D_SelectCells(&v->grid, 0, &cam, cam.width, cam.height, &v->selection);
        v->pointsFullDetail = 1;
    } else {
        v->pointsFullDetail = (unsigned char)GL3D_SelectLevel(&v->grid, &cam, cam.width, cam.height,
                                                              v->settings.pointsStill, &v->selection);
    }
    const POINT_DISPLAY_GRID& g = v->grid;
    const int layers = (int)d->pointLayers.GetSize();
    // A layer added after the grid was built has no range in layerStart and is passed over until
    // the next build.
    for (int L = 0; L < layers && L + 1 < (int)g.layerStart.size(); ++L) {
        if (L < d->pointEntries.GetSize() && !d->pointEntries[L].shown)
            continue;
        POINT_LAYER_RECORD& layer = d->pointLayers[L];
        // The layer's points of the selected lists, as indices into its own array.
        const long long a = g.layerStart[L], b = g.layerStart[L + 1];
        if (b - a != layer.Count())
            continue;  // the layer changed since the grid was built
        v->layerIndices.clear();
        // The leading 0 makes the number of lists one less than the number of offsets.
        v->listOffsets.assign(1, 0);
        for (const GL3D_CELL_REF& ref : v->selection) {
            const size_t before = v->layerIndices.size();
            for (uint32_t j = 0; j < ref.count; ++j) {
                // The grid numbers the points of all layers in one sequence. With layer starts 0,
                // 1000 and 1500, number 1200 belongs to layer 1 and becomes index 200 there.
                const long long gnum = ref.points[j];
                if (gnum >= a && gnum < b)
                    v->layerIndices.push_back((uint32_t)(gnum - a));
            }
            // A cell without points of this layer adds no offset, so no empty list is passed on.
            if (v->layerIndices.size() > before)
                v->listOffsets.push_back((uint32_t)v->layerIndices.size());
        }
        if (v->layerIndices.empty())
            continue;
        // The layer's own colouring needs an entry, and a layer without one uses the common
        // colouring.
        const bool perLayer = d->pointDisplay.perLayerColour != 0 && L < d->pointEntries.GetSize();
        const unsigned char kind = perLayer ? d->pointEntries[L].colourKind : d->pointDisplay.colourKind;
        const unsigned int single = perLayer ? d->pointEntries[L].colour : d->pointDisplay.colour;
        const CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&>* arrays[3] = {
            &layer.fileColours, &layer.elevationColours, &layer.intensityColours};
        // Stays null when the colour array holds fewer entries than the layer has points, since a
        // point index could then read past its end. The cast relies on an entry being three bytes.
        const unsigned char* colours = nullptr;
        if (kind <= 2 && arrays[kind]->GetSize() >= layer.Count())
            colours = (const unsigned char*)arrays[kind]->GetData();
        // One colour for the layer (kind 3, or a colouring the layer does not hold).
        if (!colours)
            Colour(kind == 3 ? single : 0x40808080);
        if (GL3D_DrawPointLists(v, mode, layer.P_array.GetData(), colours, v->layerIndices.data(),
                                v->listOffsets.data(), (int)v->listOffsets.size() - 1, timer))
            return 1;
    }
    return 0;
}

// ---- axes, box and the scene -----------------------------------------------------------

void GL3D_DrawAxesAndBox(GL_VIEW_CLASS* v)
{
    LightingOff off;
    const GL3D_CAMERA& c = v->camera;
    if (v->settings.drawAxes) {
        // The target is in scaled space, while the lines are drawn in unscaled coordinates like
        // the box, so its Z is divided back.
        const double t[3] = {c.target[0], c.target[1], c.target[2] / c.zScale};
        const double L = 2.0 * c.eyeDistance;
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        glColor3ub(255, 0, 0);
        glVertex3d(t[0] - L, t[1], t[2]);
        glVertex3d(t[0] + L, t[1], t[2]);
        glColor3ub(0, 255, 0);
        glVertex3d(t[0], t[1] - L, t[2]);
        glVertex3d(t[0], t[1] + L, t[2]);
        glColor3ub(0, 0, 255);
        // Dividing by the Z scale makes this axis as long as the other two once the view's Z scale
        // is applied.
        glVertex3d(t[0], t[1], t[2] - L / c.zScale);
        glVertex3d(t[0], t[1], t[2] + L / c.zScale);
        glEnd();
    }
    if (v->settings.drawBox) {
        glLineWidth(1.0f);
        glColor3ub(200, 200, 200);
        const double* a = c.boxMin;
        const double* b = c.boxMax;
        glBegin(GL_LINES);
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 4; ++k) {
                double p[3], q[3];
                // For each axis, the two bits of k place the edge at the low or high end of the
                // other two, which gives the twelve edges. Axis 0 with k = 1 runs along X at the
                // high Y and the low Z.
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                p[axis] = a[axis];
                q[axis] = b[axis];
                p[u] = q[u] = (k & 1) ? b[u] : a[u];
                p[w] = q[w] = (k & 2) ? b[w] : a[w];
                glVertex3dv(p);
                glVertex3dv(q);
            }
        glEnd();
    }
    glLineWidth(1.0f);
    glColor3ub(0, 0, 255);
}

// Draws the surfaces, the points, the extra hooks and the axes in that order. Returns 1 as soon as
// input interrupts one of the first two, and the rest of the scene is then left out.
int GL3D_VIEW_CLASS::DrawScene(int mode, int size)
{
    GL3D_KEEP_ALIVE timer;
    REGISTERED_DATA_CLASS* d = manager;
    if (!d)
        return 0;
    // Set beforehand so that a scene without shown surfaces counts as full detail for the button
    // below.
    tinsFullDetail = 1;
    if (d->surfaceObjects.GetSize() > 0 && d->tinDisplay.shown)
        if (GL3D_DrawTins(this, mode, origin[0], origin[1], origin[2], &timer))
            return 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The point arrays hold world coordinates, so the view's origin is taken off here. The
    // surfaces apply their own shift and are drawn before it.
    glTranslated(-origin[0], -origin[1], -origin[2]);
    // The result is tested only after the matrix is popped, so that an interrupted frame leaves
    // the stack balanced.
    int r = GL3D_DrawPoints(this, mode, size, &timer);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (r)
        return 1;
    GL3D_RunExtraDrawHooks(d);
    GL3D_DrawAxesAndBox(this);
    if (buttonBar) {
        HWND detail = GetDlgItem(buttonBar, kDetailButton);
        // The button is enabled while the points or the surfaces are shown in reduced detail, and
        // disabled once both are complete.
        if (detail)
            EnableWindow(detail, !(pointsFullDetail && tinsFullDetail));
    }
    return 0;
}
