// Two real graphics windows for the monitor's tests: the plan view (view 5) and the pane that
// the monitor opens for window 11 (through the shell's call, which the fixture stands in for),
// each bound to a device slot with an off-screen DIB; a data object with point layers, TIN
// surfaces and control data as a test needs them.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/cd_data.h"
#include "construct/construct_services.h"
#include "construct/pick_helpers.h"
#include "construct/sec_monitor.h"
#include "construct/construct_hooks.h"
#include "ui/tedit.h"
#include "data/data_services.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "glib/glib.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_hooks.h"
#include "glib/glib_input.h"
#include "glib/glib_panes.h"
#include "glib/glib_segment.h"
#include "glib/glib_textinput.h"
#include "survey3d/kep_lib.h"
#include "sys/sys_gui_thread.h"

namespace monitor_test {

// Device slots and views are numbered separately: slot 5 carries views 0 and 5, slot 6 carries the
// view the monitor opens.
const int kPlanSlot = 5, kPaneSlot = 6;
// One more than a round number, so that kWidth - 1 = 300 and kHeight - 1 = 200 world units step
// exactly one pixel each.
const int kWidth = 301, kHeight = 201;

// Shared by the plan and the pane. APP_TranslateInput sees each message first, and only what it
// declines gets the default handling.
inline LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (APP_TranslateInput(w, m, wp, lp))
        return 0;
    return DefWindowProcA(w, m, wp, lp);
}

inline HWND CreateTestWindow(const char* title, int x)
{
    // The class stays registered for the whole process while windows come and go with each test,
    // and registering the same name twice fails.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        // Without CS_DBLCLKS Windows sends no double-click messages. CS_OWNDC gives each window a
        // device context of its own.
        wc.style = CS_DBLCLKS | CS_OWNDC;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "KOVA_MONITOR_TEST";
        RegisterClassA(&wc);
        registered = true;
    }
    RECT r = {0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    HWND w = CreateWindowExA(0, "KOVA_MONITOR_TEST", title, WS_POPUP | WS_VISIBLE, x, 0, r.right - r.left,
                             r.bottom - r.top, NULL, NULL, GetModuleHandleA(NULL), NULL);
    return w;
}

// The view fills its window, world units chosen by the caller.
inline void PlaceView(short view, int slot)
{
    GLIB_SetViewWindowNo(view, (short)slot);
    // The viewport height is a fraction of the width, 200/300 = 0.667. It has the same ratio as
    // the 300 x 200 world window, so both axes get the same scale.
    GLIB_SetViewport(view, 0, 0, 1, (double)(kHeight - 1) / (kWidth - 1));
    GLIB_SetWindow(view, 0, 0, kWidth - 1, kHeight - 1);
    GLIB_ApplyViewClip(view);
}

// NULL means that no pane is open. A static inside an inline function is one object for all
// sources that include this header.
inline HWND& Pane()
{
    static HWND pane = NULL;
    return pane;
}
// Not reset between tests, so a test takes the count beforehand and compares the difference.
inline int& PaneOpens()
{
    static int n = 0;
    return n;
}
inline std::vector<std::string>& TitleParts()
{
    static std::vector<std::string> parts{"main"};
    return parts;
}

// Starts at x = 321, clear of the 301 pixel wide plan window. The slot is opened before PlaceView
// ties the view to it.
inline HWND OpenPane(HWND, short view, const char* title, int)
{
    HWND w = CreateTestWindow(title, kWidth + 20);
    APP_OpenWindowDeviceSlot(kPaneSlot, w, 0);
    PlaceView(view, kPaneSlot);
    GLIB_Groups[1].windows[0].slot = (short)kPaneSlot;
    Pane() = w;
    ++PaneOpens();
    return w;
}

// Undoes OpenPane from the inside out: pending drawing, view, slot, then window. DestroyWindow
// works only on the thread that created the window, so this has to run on the thread that opened
// the pane.
inline void ClosePane()
{
    GLIB_FlushDrawing();
    if (GLIB_Views[11].active)
        GLIB_CloseView(11);
    APP_CloseDeviceSlot(kPaneSlot, 0);
    if (Pane() && IsWindow(Pane()))
        DestroyWindow(Pane());
    GLIB_RebuildDrawList();
    GLIB_GROUP& g = GLIB_Groups[1];
    // Zeroing alone would leave the entries naming segment 0 and slot 0, so the loops below set
    // them to -1.
    memset(&g, 0, sizeof g);
    for (short& s : g.segments)
        s = -1;
    for (GLIB_GROUP_WINDOW& w : g.windows)
        w.slot = -1;
    Pane() = NULL;
}

struct V3 {
    double x, y, z;
};

class Fixture : public ::testing::Test {
protected:
    HWND plan = NULL;
    REGISTERED_DATA_CLASS data;
    REGISTERED_DATA_CLASS* savedData = nullptr;

    void SetUp() override
    {
        // The global points into this fixture during the test. TearDown puts the old pointer back
        // before the fixture is destroyed.
        savedData = DATA_Registered;
        DATA_Registered = &data;
        plan = CreateTestWindow("plan", 0);
        // A failure here leaves SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(plan != NULL);
        APP_RecordGuiThread(plan);
        GLIB_FlushDrawing();
        APP_OpenWindowDeviceSlot(kPlanSlot, plan, 0);
        APP_SelectDeviceSlot(kPlanSlot);
        GLIB_Init();
        GLIB_InitInput();
        GLIB_InitTextInput();
        PlaceView(0, kPlanSlot);
        PlaceView(5, kPlanSlot);
        GLIB_Views[5].group = 5;
        GLIB_Groups[0].windows[0].slot = (short)kPlanSlot;
        for (auto& h : GLIB_AfterInputHooks)
            h = nullptr;
        // The list windows join the input loop, as the dialog kit's installer leaves them.
        GLIB_ListHooks = GLIB_NullListHooks;
        // Has to follow the assignment of the whole table, which would overwrite it.
        GLIB_ListHooks.runListInput = TEDIT_RunListInput;
        GLIB_BeepEnabled = false;
        SEC_ShellHooks.openPane = OpenPane;
        SEC_ShellHooks.closePane = ClosePane;
        SEC_ShellHooks.appendTitlePart = [](const char* t) { TitleParts().push_back(t); };
        // The first part, "main", is never removed, however often the hook is called.
        SEC_ShellHooks.removeLastTitlePart = [] {
            if (TitleParts().size() > 1)
                TitleParts().pop_back();
        };
        // SEC_Monitor outlives a test. A test that presses the size buttons up, up, down, up
        // leaves factor at 3, and the next must start from 1 again.
        SEC_Monitor.factor = 1;
        SEC_Monitor.markState = 0;
        SEC_Monitor.planned.clear();
        SEC_Monitor.witness = nullptr;
        delete SEC_Monitor.view;
        SEC_Monitor.view = nullptr;
        data.displayDefaults.darkBackground = 0;
        data.tinDisplay.shown = 1;
        GLIB_Attr.background = 0x40ffffff;
        // Last, so that messages caused by creating the windows are not taken for input by the
        // first wait.
        Drain();
    }
    void TearDown() override
    {
        GLIB_BlinkOff();
        GLIB_FlushDrawing();
        // Needed when a test ends with the monitor's pane still open.
        if (Pane())
            ClosePane();
        delete SEC_Monitor.view;
        SEC_Monitor.view = nullptr;
        SEC_Monitor.surface0.clear();
        SEC_Monitor.otherSurfaces.clear();
        for (short s : {MEAS_SEGMENT_PLAN, MEAS_SEGMENT_MONITOR, MEAS_SEGMENT_MONITOR_MEASURE})
            GLIB_DeleteSegment(s);
        GLIB_State.openSegment = -1;
        GLIB_Attr.drawMode = 0;
        APP_CloseDeviceSlot(kPlanSlot, 0);
        DestroyWindow(plan);
        Drain();
        GLIB_BeepEnabled = true;
        DATA_Registered = savedData;
    }
    // Takes the messages of all windows of the calling thread. Dispatching runs them through
    // APP_TranslateInput, so GLIB's queue and mouse state are cleared after the loop, not before.
    static void Drain()
    {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        GLIB_ClearInputQueue();
        memset(&GLIB_Mouse, 0, sizeof GLIB_Mouse);
    }

    INT_PTR AddCloud(const std::vector<V3>& points, const char* name = "cloud")
    {
        INT_PTR i = DATA_AddPointLayer(&data, name);
        POINT_LAYER_RECORD& L = data.pointLayers[i];
        for (const V3& p : points)
            L.P_array.Add(DXYZ{p.x, p.y, p.z});
        // Runs once all points are in the layer.
        IMP_FinishRegistration(&L);
        data.pointEntries[i].shown = 1;
        return i;
    }
    // A TIN surface in plan coordinates (east, north), as the LandXML reader registers it, as
    // item n (0 is the current-state surface, which the data object always has).
    void AddSurface(INT_PTR n, const std::vector<V3>& eastNorthZ, const std::vector<std::array<long, 3>>& faces,
                    const char* name)
    {
        if (n < data.surfaceObjects.GetSize()) {
            // An object is deleted only if the item owns it. The pointer is then nulled, so a
            // failed assertion below leaves an empty item, not a dangling one.
            if (!data.surfaceObjects[n].notOwned)
                delete data.surfaceObjects[n].object;
            data.surfaceObjects[n].object = nullptr;
        } else {
            data.surfaceObjects.SetSize(n + 1);
        }
        if (n >= data.tinEntries.GetSize())
            data.tinEntries.SetSize(n + 1);
        KEP_LIB_SUB_CLASS* lib = new KEP_LIB_SUB_CLASS;
        lib->KEP_Open(NULL);
        lib->KEP_DeleteData(1);
        lib->KEP_AddPointStart();
        for (const V3& p : eastNorthZ)
            lib->KEP_AddPoint(p.x, p.y, p.z, nullptr);
        // A fatal assertion returns from AddSurface only; the calling test carries on.
        ASSERT_EQ(0, lib->KEP_AddPointEnd());
        lib->KEP_AddTinStart();
        for (const auto& t : faces)
            lib->KEP_AddTin(t[0], t[1], t[2]);
        ASSERT_EQ(0, lib->KEP_AddTinEnd());
        data.surfaceObjects[n].object = lib;
        // Hands the object over to the item, so a second call with the same n deletes it.
        data.surfaceObjects[n].notOwned = 0;
        data.surfaceObjects[n].value = n;
        data.tinEntries[n].name = name;
        data.tinEntries[n].style = data.tinDisplay.style;
        // Set after the style is assigned, which would otherwise overwrite the flag.
        data.tinEntries[n].style.surfaceFlag = 1;
    }

    // The pane's pixels as a bitmap file (for looking at a failure).
    void SavePane(const char* path)
    {
        GLIB_FlushDrawing();
        BITMAPFILEHEADER f = {};
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof h;
        h.biWidth = kWidth;
        // A positive height means that the bottom row comes first, the order in which PanePixel
        // also reads the DIB.
        h.biHeight = kHeight;
        h.biPlanes = 1;
        h.biBitCount = 32;
        f.bfType = 0x4d42;
        f.bfOffBits = sizeof f + sizeof h;
        // Rows of 32-bit pixels need no padding: 54 + 301 * 201 * 4 = 242058 bytes.
        f.bfSize = f.bfOffBits + kWidth * kHeight * 4;
        FILE* out = fopen(path, "wb");
        // A path that cannot be opened does not fail the test.
        if (!out)
            return;
        fwrite(&f, sizeof f, 1, out);
        fwrite(&h, sizeof h, 1, out);
        fwrite(APP_DeviceSlot[kPaneSlot].dibBits, 4, (size_t)kWidth * kHeight, out);
        fclose(out);
    }
    // Pixels of the monitor's pane.
    COLORREF PanePixel(int x, int row)
    {
        GLIB_FlushDrawing();
        const unsigned* bits = (const unsigned*)APP_DeviceSlot[kPaneSlot].dibBits;
        // Row 0 is the top of the pane but the last row in memory: pixel (0, 0) is at index 200 *
        // 301 = 60200.
        unsigned v = bits[(size_t)(kHeight - 1 - row) * kWidth + x];
        // A DIB pixel holds red in the high byte and a COLORREF in the low one, so 0x00ff0000
        // becomes RGB(255, 0, 0).
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    // Whether a pixel within r of the world point (view 11) satisfies the test.
    template <class F>
    bool Near(double wx, double wy, int r, F test)
    {
        int px = 0, py = 0;
        GLIB_WorldToPixel(11, wx, wy, &px, &py);
        // Searches a square, not a circle: r = 2 tests up to 25 pixels.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int x = px + dx, y = py + dy;
                // Pixels off the pane are skipped, so a point far outside gives false.
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                if (test(PanePixel(x, y)))
                    return true;
            }
        return false;
    }
    bool NearColour(double wx, double wy, COLORREF c, int r = 2)
    {
        // The colour has to match exactly.
        return Near(wx, wy, r, [&](COLORREF p) { return p == c; });
    }
    bool NearNonWhite(double wx, double wy, int r = 2)
    {
        // Anything drawn within r counts, including a neighbouring line, so r should stay small
        // where marks lie close together.
        return Near(wx, wy, r, [&](COLORREF p) { return p != RGB(255, 255, 255); });
    }
};

}  // namespace monitor_test
