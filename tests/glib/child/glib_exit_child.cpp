// Draws into a memory DC and ends with commands still queued and the drawing thread busy:
// the exit must stop the thread before the buffers go, and end cleanly.
#include <windows.h>
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "support/dib_section.h"

int main()
{
    HDC dc = CreateCompatibleDC(NULL);
    void* bits = nullptr;
    HBITMAP bmp = TEST_CreateDib32(dc, 500, 500, &bits);
    SelectObject(dc, bmp);
    APP_OpenDcDeviceSlot(1, dc, 500, 500);
    GLIB_Init();
    GLIB_SetViewWindowNo(0, 1);
    GLIB_SetViewport(0, 0, 0, 1, 1);
    GLIB_SetWindow(0, 0, 0, 499, 499);
    for (int k = 0; k < 200000; ++k)
        GLIB_DrawLine(k % 500, 0, (k * 7) % 500, 499, 0, k & 15);
    return 7;  // no flush: the static teardown finds a busy thread and a filled front buffer
}
