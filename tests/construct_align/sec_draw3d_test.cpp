// Section drawing in 3D on a GL context of the test's own (a hidden window, pixels read back
// with glReadPixels): planned profiles in blue and the centre line in red, at the places an
// orthographic top view puts them.
#include <windows.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "construct/cd_data.h"
#include "construct/sec_draw3d.h"
#include "data/ctrl_data.h"
#include "data/registered_data.h"
#include "view3d/gl3d_view.h"

namespace {

const double kPi = 3.14159265358979323846;
const int kSize = 64;

class GlContext {
public:
    GlContext()
    {
        WNDCLASSA wc = {};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "SEC_DRAW3D_TEST";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, kSize, kSize, NULL, NULL, wc.hInstance, NULL);
        if (!window)
            return;
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 24;
        int format = ChoosePixelFormat(dc, &pfd);
        if (!format || !SetPixelFormat(dc, format, &pfd))
            return;
        context = wglCreateContext(dc);
        if (context && wglMakeCurrent(dc, context))
            ready = true;
    }
    ~GlContext()
    {
        if (context) {
            wglMakeCurrent(NULL, NULL);
            wglDeleteContext(context);
        }
        if (window) {
            ReleaseDC(window, dc);
            DestroyWindow(window);
        }
    }
    // A top view: x right, y up, one pixel per unit, (0, 0) at the centre.
    void Begin()
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kSize / 2.0, kSize / 2.0, -kSize / 2.0, kSize / 2.0, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Pixels as 0xRRGGBB, row 0 at the bottom.
    std::vector<unsigned> Read()
    {
        glFinish();
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned> px(kSize * kSize);
        for (int i = 0; i < kSize * kSize; ++i)
            px[i] = (unsigned)rgba[4 * i] << 16 | (unsigned)rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
        return px;
    }
    HWND window = NULL;
    HDC dc = NULL;
    HGLRC context = NULL;
    bool ready = false;
};

unsigned At(const std::vector<unsigned>& px, int x, int y) { return px[(size_t)y * kSize + x]; }
int Count(const std::vector<unsigned>& px, unsigned colour)
{
    int n = 0;
    for (unsigned c : px)
        n += c == colour;
    return n;
}
const unsigned kBlue = 0x0000FF, kRed = 0xFF0000;

// One group with one set: sections at survey X = 0 and X = 20 on Y = 0, heading north; the
// profiles run 20 to the left and right at the section's height.
struct Scene {
    REGISTERED_DATA_CLASS data;
    CD_SET* set = nullptr;
    Scene()
    {
        SECTION_GROUP_RECORD* g = new SECTION_GROUP_RECORD;
        CTRL_InitGroup(g);
        CD_GROUP* cg = new CD_GROUP;
        CD_ROUTE* route = new CD_ROUTE;
        route->crs = nullptr;
        set = new CD_SET;
        set->source = nullptr;
        ALIGN_InitSet(&set->align);
        route->sets.Add(set);
        cg->routes.Add(route);
        g->construction = cg;
        data.sectionGroups.Add(g);
        data.sectionEntries.SetSize(1);
        data.sectionEntries[0].group = 0;
        data.sectionEntries[0].alignmentSet = 0;
        data.sectionEntries[0].alignment = 0;
        data.sectionEntries[0].shown = 1;
        data.sectionDisplay.shown = 1;
        set->align.sectionLists.SetSize(1);
        set->sections.SetSize(2);
        for (int i = 0; i < 2; ++i) {
            SECTION_RECORD r = {};
            r.x = 20.0 * i;
            r.y = 0;
            r.z = 5;
            r.azimuth = 0;
            r.leftDirection = -kPi / 2;
            r.rightDirection = kPi / 2;
            set->align.sectionLists[0].Add(r);
            Z_LH a = {-20, 0}, b = {0, 0}, c = {20, 0};
            set->sections[i].profile.Add(a);
            set->sections[i].profile.Add(b);
            set->sections[i].profile.Add(c);
        }
    }
    void Draw(double ox, double oy, double oz)
    {
        SEC_DrawSectionProfiles3D(&data, ox, oy, oz);
        SEC_DrawCentreLine3D(&data, ox, oy, oz);
    }
};

}  // namespace

TEST(SectionDrawing3D, ProfilesBlueCentreLineRedAtTheirPlaces)
{
    GlContext gl;
    ASSERT_TRUE(gl.ready) << "no GL context";
    Scene s;
    gl.Begin();
    s.Draw(0, 0, 0);
    std::vector<unsigned> px = gl.Read();
    // Survey Y is x, survey X is y: the profile at X = 0 lies on row 32 from x = 12 to 52.
    EXPECT_EQ(kBlue, At(px, 16, 32));
    EXPECT_EQ(kBlue, At(px, 48, 32));
    EXPECT_EQ(kBlue, At(px, 16, 52)) << "the second section's profile";
    EXPECT_EQ(kRed, At(px, 32, 42)) << "the centre line between the two section points";
    EXPECT_EQ(0u, At(px, 5, 32)) << "the profile ends 20 to the left";
    EXPECT_EQ(0u, At(px, 40, 42));
    // Width 2: the lines cover two rows or columns.
    EXPECT_GE(Count(px, kBlue), 2 * 2 * 36);

    // Vertices are relative to the origin.
    gl.Begin();
    s.Draw(10, 0, 0);
    px = gl.Read();
    EXPECT_EQ(kBlue, At(px, 6, 32));
    EXPECT_EQ(0u, At(px, 48, 32));
    EXPECT_EQ(kRed, At(px, 22, 42));
}

TEST(SectionDrawing3D, NothingWithTheDisplayOffHiddenEntriesOrOnePairProfiles)
{
    GlContext gl;
    ASSERT_TRUE(gl.ready) << "no GL context";
    Scene s;
    s.data.sectionDisplay.shown = 0;
    gl.Begin();
    s.Draw(0, 0, 0);
    EXPECT_EQ(kSize * kSize, Count(gl.Read(), 0u)) << "the management display is off";
    s.data.sectionDisplay.shown = 1;
    s.data.sectionEntries[0].shown = 0;
    gl.Begin();
    s.Draw(0, 0, 0);
    EXPECT_EQ(kSize * kSize, Count(gl.Read(), 0u)) << "the entry is hidden";
    s.data.sectionEntries[0].shown = 1;
    // The first section keeps one pair, the second has no known height.
    s.set->sections[0].profile.SetSize(1);
    s.set->align.sectionLists[0][1].z = SEC_UNKNOWN_HEIGHT;
    gl.Begin();
    s.Draw(0, 0, 0);
    std::vector<unsigned> px = gl.Read();
    EXPECT_EQ(0, Count(px, kBlue));
    EXPECT_EQ(0, Count(px, kRed)) << "no centre line to a section without a height";
}

TEST(SectionDrawing3D, EntriesNamingNoSetAreSkipped)
{
    GlContext gl;
    ASSERT_TRUE(gl.ready) << "no GL context";
    Scene s;
    s.data.sectionEntries.SetSize(3);
    s.data.sectionEntries[1].group = 5;  // no such group
    s.data.sectionEntries[1].shown = 1;
    s.data.sectionEntries[2].group = 0;
    s.data.sectionEntries[2].alignmentSet = 3;  // no such route
    s.data.sectionEntries[2].shown = 1;
    s.data.sectionEntries[0].shown = 0;
    gl.Begin();
    s.Draw(0, 0, 0);
    EXPECT_EQ(kSize * kSize, Count(gl.Read(), 0u));
    s.data.sectionEntries[0].shown = 1;
    gl.Begin();
    s.Draw(0, 0, 0);
    EXPECT_EQ(kBlue, At(gl.Read(), 16, 32));
}

TEST(SectionDrawing3D, TheHookIsRegisteredWithTheView)
{
    // The 3D view runs its drawing hooks inside each frame; the sections' hook is among them once
    // the construction tools are installed (no open view: the origin is 0).
    GlContext gl;
    ASSERT_TRUE(gl.ready) << "no GL context";
    Scene s;
    gl.Begin();
    GL3D_RunExtraDrawHooks(&s.data);
    std::vector<unsigned> px = gl.Read();
    EXPECT_EQ(kBlue, At(px, 16, 32));
    EXPECT_EQ(kRed, At(px, 32, 42));
}
