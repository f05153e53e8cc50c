// The system font cell, the colour depth and the client size of the device slots.
#include <windows.h>
#include <gtest/gtest.h>
#include "glib/device_slots.h"

TEST(SystemFont, BaseHeightFollowsTheScreenResolution)
{
    // The result is not simply proportional: 144 is 1.5 times 96 but gives 22, not 24. The inputs
    // 40 and 2000 cover the extremes.
    struct Case { int dpi, height; } cases[] = {{96, 16}, {144, 22}, {40, 10}, {2000, 255}, {120, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(c.height, GLIB_BaseFontHeightFor(c.dpi)) << c.dpi;
}

TEST(SystemFont, NarrowWindowsGetASmallerCell)
{
    EXPECT_EQ(16, GLIB_SystemFontHeightFor(16, 1280));
    EXPECT_EQ(16, GLIB_SystemFontHeightFor(16, 800)) << "800 / 8 = 100 half-heights";
    EXPECT_EQ(14, GLIB_SystemFontHeightFor(16, 700));
    // Whole-number division matters here: 450 / 100 is 4, doubled to 8. A width of 700 gives 7 and
    // so 14.
    EXPECT_EQ(8, GLIB_SystemFontHeightFor(16, 450)) << "width / 100 × 2";
    EXPECT_EQ(16, GLIB_SystemFontHeightFor(15, 1280)) << "an odd height is raised by one";
}

TEST(SystemFont, CellIsMeasured)
{
    int w = 0, h = 0;
    APP_GetCharSize(&w, &h);
    EXPECT_GT(h, 0);
    EXPECT_GT(w, 0);
}

TEST(DeviceSlots, ColourDepthAndClientSize)
{
    HDC screen = GetDC(NULL);
    int depth = APP_GetColorDepth(screen);
    ReleaseDC(NULL, screen);
    EXPECT_TRUE(depth == 24 || depth == 32 || depth == 16) << depth;
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 120, 80, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(w != NULL);
    int cw = 0, ch = 0;
    APP_GetClientSize(w, &cw, &ch);
    // A WS_POPUP window without a border has a 120 x 80 client area; the function is expected to
    // report one more each way.
    EXPECT_EQ(121, cw);
    EXPECT_EQ(81, ch);
    DestroyWindow(w);
}

TEST(DeviceSlots, AllSlotsInUseLeaveNoneFree)
{
    GLIB_DEVICE saved[GLIB_DEVICE_SLOT_COUNT];
    memcpy(saved, GLIB_DeviceSlot, sizeof saved);
    // Only free slots get the non-null dummy handle. The slots are global, so the saved bytes are
    // put back for later tests.
    for (GLIB_DEVICE& d : GLIB_DeviceSlot)
        if (!d.window)
            d.window = (HWND)1;
    EXPECT_EQ(50, APP_FindFreeDeviceSlot());
    memcpy(GLIB_DeviceSlot, saved, sizeof saved);
}
