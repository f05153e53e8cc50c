// A printer for print tests: the print dialog, the spooler calls and the device capabilities
// are answered by a memory DC of page size whose pixels are kept page by page at each EndPage.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <string>
#include <vector>
#include "glib/glib_fixture.h"
#include "glib/glib_print.h"
#include "glib/glib_raster.h"
#include "seams/seams_print.h"
#include "support/seam_override.h"
#include "support/dib_section.h"

struct FakePrinter {
    // Letter-like page at 100 dpi: 600 x 800 pixels, offsets 20, printable 560 x 760.
    static inline int physicalWidth, physicalHeight, offset, printableWidth, printableHeight, dpi, rasterCaps;
    static inline bool haveDefault;
    static inline std::vector<std::string> calls;
    static inline std::vector<std::vector<unsigned>> pages;
    static inline HDC dc;
    static inline unsigned* bits;
    static inline HBITMAP bitmap;
    static inline DEVMODEA lastMode;

    static void Reset()
    {
        calls.clear();
        pages.clear();
        haveDefault = true;
        physicalWidth = 600;
        physicalHeight = 800;
        offset = 20;
        printableWidth = 560;
        printableHeight = 760;
        dpi = 100;
        rasterCaps = RC_STRETCHBLT | RC_BITBLT;
    }
    static void Clear()
    {
        for (int k = 0; k < printableWidth * printableHeight; ++k)
            bits[k] = 0xFFFFFF;
    }
    static BOOL WINAPI PrintDlg(LPPRINTDLGA pd)
    {
        if (pd->Flags & PD_RETURNDEFAULT) {
            calls.push_back("default");
            if (!haveDefault)
                return FALSE;
            pd->hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
            DEVMODEA* m = (DEVMODEA*)GlobalLock(pd->hDevMode);
            m->dmSize = sizeof *m;
            m->dmPaperSize = DMPAPER_LETTER;
            m->dmOrientation = DMORIENT_PORTRAIT;
            m->dmPaperLength = 2794;
            m->dmPaperWidth = 2159;
            GlobalUnlock(pd->hDevMode);
            return TRUE;
        }
        calls.push_back("dialog");
        if (pd->hDevMode) {
            lastMode = *(DEVMODEA*)GlobalLock(pd->hDevMode);
            GlobalUnlock(pd->hDevMode);
        }
        HDC screen = GetDC(NULL);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(NULL, screen);
        void* p = nullptr;
        bitmap = TEST_CreateDib32(dc, printableWidth, printableHeight, &p);
        bits = (unsigned*)p;
        SelectObject(dc, bitmap);
        Clear();
        pd->hDC = dc;
        return TRUE;
    }
    static int WINAPI Caps(HDC h, int index)
    {
        if (h != dc)
            return GetDeviceCaps(h, index);
        switch (index) {
        case PHYSICALWIDTH: return physicalWidth;
        case PHYSICALHEIGHT: return physicalHeight;
        case PHYSICALOFFSETX: case PHYSICALOFFSETY: return offset;
        case HORZRES: return printableWidth;
        case VERTRES: return printableHeight;
        case LOGPIXELSX: case LOGPIXELSY: return dpi;
        case RASTERCAPS: return rasterCaps;
        }
        return GetDeviceCaps(h, index);
    }
    static int WINAPI StartDoc(HDC, const DOCINFOA* info)
    {
        calls.push_back(std::string("StartDoc ") + (info->lpszDocName ? info->lpszDocName : ""));
        return 1;
    }
    static int WINAPI StartPage(HDC) { calls.push_back("StartPage"); return 1; }
    static int WINAPI EndPage(HDC)
    {
        calls.push_back("EndPage");
        GdiFlush();
        pages.emplace_back(bits, bits + printableWidth * printableHeight);
        Clear();
        return 1;
    }
    static int WINAPI EndDoc(HDC) { calls.push_back("EndDoc"); return 1; }
    static int WINAPI AbortDoc(HDC) { calls.push_back("AbortDoc"); return 1; }

    // Dark pixels of a kept page inside the inclusive rectangle.
    static int Dark(size_t page, int l, int t, int r, int b)
    {
        int n = 0;
        const std::vector<unsigned>& p = pages[page];
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                unsigned v = p[(size_t)y * printableWidth + x];
                n += ((v >> 16 & 255) + (v >> 8 & 255) + (v & 255)) < 300;
            }
        return n;
    }
    static int Count(size_t page, unsigned rgb)
    {
        int n = 0;
        for (unsigned v : pages[page])
            n += (v & 0xFFFFFF) == rgb;
        return n;
    }
};

// The graphics library on a memory device with the printer seams pointed at FakePrinter.
class PrintTest : public MemoryDevice {
protected:
    SeamOverride<decltype(SEAM_PrintDlgA)> s1{SEAM_PrintDlgA, FakePrinter::PrintDlg};
    SeamOverride<decltype(SEAM_GetDeviceCaps)> s2{SEAM_GetDeviceCaps, FakePrinter::Caps};
    SeamOverride<decltype(SEAM_StartDocA)> s3{SEAM_StartDocA, FakePrinter::StartDoc};
    SeamOverride<decltype(SEAM_StartPage)> s4{SEAM_StartPage, FakePrinter::StartPage};
    SeamOverride<decltype(SEAM_EndPage)> s5{SEAM_EndPage, FakePrinter::EndPage};
    SeamOverride<decltype(SEAM_EndDoc)> s6{SEAM_EndDoc, FakePrinter::EndDoc};
    SeamOverride<decltype(SEAM_AbortDoc)> s7{SEAM_AbortDoc, FakePrinter::AbortDoc};

    void SetUp() override
    {
        MemoryDevice::SetUp();
        FakePrinter::Reset();
        GLIB_PrintReset(1);
    }
    void TearDown() override
    {
        GLIB_PrintClose();
        GLIB_PrintReset(1);
        MemoryDevice::TearDown();
    }
    // Margins of 1 inch, 10 lines of 40 characters: cells 10 x 60 from (80, 80) to (480, 680).
    static GLIB_PAGE_LAYOUT Layout()
    {
        GLIB_PAGE_LAYOUT l = {0, 0, 0, 0, 254, 254, 254, 254, 1, 10, 40, 1};
        return l;
    }
};
