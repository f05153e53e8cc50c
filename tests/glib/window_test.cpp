// A graphics window under X: a window slot with its window DC and the memory DC behind it.
#include "glib_fixture.h"

namespace {
// Leaves each message to the default procedure. The class has no background brush either, so the
// window's pixels come from the library's drawing.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class WindowDevice : public ::testing::Test {
protected:
    static const int kSlot = 4;
    HWND window = NULL;

    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "GLIB_TEST_WINDOW";
        // Runs for each test. From the second test on the registration fails because the class
        // already exists, which does no harm: the class stays usable.
        RegisterClassA(&wc);
        // A popup without a frame has a client area of exactly 120 × 80, which the first test
        // relies on.
        window = CreateWindowExA(0, "GLIB_TEST_WINDOW", "glib", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, NULL, NULL,
                                 wc.hInstance, NULL);
        ASSERT_NE((HWND)NULL, window);
        APP_OpenWindowDeviceSlot(kSlot, window, 0);
        GLIB_DirectDrawing = true;
        GLIB_BackBuffer = true;
        GLIB_Init();
        GLIB_SetViewWindowNo(0, kSlot);
        int w = GLIB_DeviceSlot[kSlot].width, h = GLIB_DeviceSlot[kSlot].height;
        // The viewport's height is 79 / 119 of its width, so together with the window set next one
        // world unit is one pixel in both directions.
        GLIB_SetViewport(0, 0, 0, 1, (double)(h - 1) / (w - 1));
        GLIB_SetWindow(0, 0, 0, w - 1, h - 1);
        // What the set-up queued is flushed before the log is cleared and the observer installed
        // last. Otherwise its commands would be counted in the tests.
        GLIB_FlushDrawing();
        CommandLog::Commands().clear();
        GLIB_ReplayObserver = &CommandLog::Observe;
    }
    void TearDown() override
    {
        GLIB_FlushDrawing();
        GLIB_ReplayObserver = nullptr;
        // The slot is closed while the window still exists, since it holds that window's DC.
        APP_CloseDeviceSlot(kSlot, 0);
        DestroyWindow(window);
        // One test suspends direct drawing, and the flag is global.
        GLIB_DirectDrawing = true;
    }
    COLORREF Back(int x, int y)
    {
        // Drawing is queued, so the pixel is current only after a flush. The row counts from the
        // top.
        GLIB_FlushDrawing();
        return GetPixel(GLIB_DeviceSlot[kSlot].drawDc, x, y);
    }
};
}  // namespace

TEST_F(WindowDevice, DirectDrawingGoesToBothDcs)
{
    EXPECT_EQ(120, GLIB_DeviceSlot[kSlot].width);
    GLIB_DrawLine(10, 40, 100, 40, 0, 2);
    GLIB_FlushDrawing();
    auto lines = CommandLog::Commands();
    // Counts the line commands per target: 0 is the window, 1 the memory DC. One call to draw must
    // give one command for each.
    int targets[2] = {0, 0};
    for (const Cmd& c : lines)
        if (c.code == 4)
            targets[c.target]++;
    EXPECT_EQ(1, targets[0]);
    EXPECT_EQ(1, targets[1]);
    // World y 40 is row 79 - 40 = 39.
    int row = GLIB_DeviceSlot[kSlot].height - 1 - 40;
    EXPECT_EQ(RGB(255, 0, 0), Back(50, row));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(GLIB_DeviceSlot[kSlot].windowDc, 50, row));
}

TEST_F(WindowDevice, WithoutDirectDrawingTheWindowIsOnlyInvalidated)
{
    GLIB_SuspendDirectDrawing();
    GLIB_DrawLine(10, 20, 100, 20, 0, 7);
    GLIB_FlushDrawing();
    for (const Cmd& c : CommandLog::Commands())
        if (c.code >= 1 && c.code <= 9) {
            EXPECT_NE(0, c.target) << c.code;  // state commands still reach both DCs
        }
    // The slot notes that the window is out of date, while the line already stands in the memory
    // DC at row 79 - 20 = 59.
    EXPECT_EQ(1, GLIB_DeviceSlot[kSlot].invalidated);
    EXPECT_EQ(RGB(255, 255, 255), Back(50, GLIB_DeviceSlot[kSlot].height - 1 - 20));
    // Presenting ends the suspended state too: direct drawing is on again and the mark is cleared.
    GLIB_PresentBackBuffer(-1);
    EXPECT_TRUE(GLIB_DirectDrawing);
    EXPECT_EQ(0, GLIB_DeviceSlot[kSlot].invalidated);
}

TEST_F(WindowDevice, FontForBothTargetsReplacesTheFontsOfBothDcs)
{
    GLIB_SetFont(16, 8, 0, 0, 0);
    GLIB_FlushDrawing();
    HGDIOBJ a = GetCurrentObject(GLIB_DeviceSlot[kSlot].windowDc, OBJ_FONT);
    HGDIOBJ b = GetCurrentObject(GLIB_DeviceSlot[kSlot].drawDc, OBJ_FONT);
    // Both DCs hold the same font handle, so it can be deleted only when neither has it selected
    // any more.
    EXPECT_EQ(a, b);
    GLIB_SetFont(20, 10, 0, 0, 1);
    GLIB_FlushDrawing();
    EXPECT_NE(a, GetCurrentObject(GLIB_DeviceSlot[kSlot].drawDc, OBJ_FONT));
    // GetObjectType gives 0 for a handle that no longer exists.
    EXPECT_EQ(0u, GetObjectType(a));  // the old font is deleted
    std::vector<Cmd> fonts;
    for (const Cmd& c : CommandLog::Commands())
        if (c.code == 14)
            fonts.push_back(c);
    // One command per call, not one per DC; target 2 addresses both at once.
    ASSERT_EQ(2u, fonts.size());
    EXPECT_EQ(2, fonts[0].target);
}

TEST_F(WindowDevice, WaitCursorKinds)
{
    const int ids[5] = {32512, 32514, 32515, 32648, 32646};
    // Counts down so that kind 0 is the last one set. System cursors are shared, so loading one
    // again gives the same handle and the comparison holds.
    for (int k = 4; k >= 0; --k) {
        GLIB_SetWaitCursor(k);
        EXPECT_EQ(LoadCursorA(NULL, MAKEINTRESOURCEA(ids[k])), GetCursor());
    }
    // 9 lies outside the kinds 0 to 4. The result equals the kind that the loop set last.
    EXPECT_EQ(0, GLIB_SetWaitCursor(9));
}
