// A one-page job recorded in an enhanced metafile (the printer DC), played back into a memory
// DC: margins of the text, the scaled hard copy below it, and a cancelled job's content.
#include "glib_print/print_fixture.h"
#include "support/fake_msgbox.h"
#include "support/dib_section.h"

namespace {

HENHMETAFILE g_emf = NULL;
HDC g_emfDc = NULL;

BOOL WINAPI EmfPrinter(LPPRINTDLGA pd)
{
    if (pd->Flags & PD_RETURNDEFAULT)
        return TRUE;
    HDC screen = GetDC(NULL);
    // The frame (hundredths of a millimetre) of the printable area in the screen's pixels.
    RECT frame = {0, 0, FakePrinter::printableWidth * GetDeviceCaps(screen, HORZSIZE) * 100 / GetDeviceCaps(screen, HORZRES),
                  FakePrinter::printableHeight * GetDeviceCaps(screen, VERTSIZE) * 100 / GetDeviceCaps(screen, VERTRES)};
    g_emfDc = CreateEnhMetaFileA(screen, NULL, &frame, NULL);
    ReleaseDC(NULL, screen);
    FakePrinter::dc = g_emfDc;  // the capabilities of the fake printer answer for it
    pd->hDC = g_emfDc;
    return g_emfDc != NULL;
}
int WINAPI NoPage(HDC) { return 1; }
int WINAPI CloseRecording(HDC dc)
{
    FakePrinter::calls.push_back("close");
    g_emf = CloseEnhMetaFile(dc);
    return 1;
}

// The recorded page played into a white memory DC of the printable size.
struct Played {
    std::vector<unsigned> px;
    int w = FakePrinter::printableWidth, h = FakePrinter::printableHeight;
    explicit Played(HENHMETAFILE emf)
    {
        HDC screen = GetDC(NULL);
        HDC mem = CreateCompatibleDC(screen);
        ReleaseDC(NULL, screen);
        void* bits = nullptr;
        HBITMAP bmp = TEST_CreateDib32(mem, w, h, &bits);
        HGDIOBJ old = SelectObject(mem, bmp);
        RECT all = {0, 0, w, h};
        FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        PlayEnhMetaFile(mem, emf, &all);
        GdiFlush();
        px.assign((unsigned*)bits, (unsigned*)bits + w * h);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    int Count(int l, int t, int r, int b, bool (*test)(unsigned)) const
    {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                n += test(px[(size_t)y * w + x] & 0xFFFFFF);
        return n;
    }
};
bool Dark(unsigned v) { return ((v >> 16 & 255) + (v >> 8 & 255) + (v & 255)) < 300; }
bool Red(unsigned v) { return (v >> 16 & 255) > 200 && (v >> 8 & 255) < 60 && (v & 255) < 60; }

}  // namespace

class EmfPrint : public PrintTest {
protected:
    SeamOverride<decltype(SEAM_PrintDlgA)> emf{SEAM_PrintDlgA, EmfPrinter};
    SeamOverride<decltype(SEAM_StartPage)> sp{SEAM_StartPage, NoPage};
    SeamOverride<decltype(SEAM_EndPage)> ep{SEAM_EndPage, NoPage};
    SeamOverride<decltype(SEAM_EndDoc)> ed{SEAM_EndDoc, CloseRecording};
    SeamOverride<decltype(SEAM_AbortDoc)> ad{SEAM_AbortDoc, CloseRecording};
    void TearDown() override
    {
        PrintTest::TearDown();
        if (g_emf)
            DeleteEnhMetaFile(g_emf);
        g_emf = NULL;
    }
};

TEST_F(EmfPrint, TextInsideMarginsAndHardCopyScaledBelow)
{
    GLIB_PAGE_LAYOUT l = Layout();
    ASSERT_EQ(GLIB_PrintOpen(-1, "EMF", &l), 0);
    GLIB_PrintTextLines("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n");  // a full line of 40 cells
    HDC screen = GetDC(NULL);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 10);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all = {0, 0, 40, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    DeleteObject(red);
    SelectObject(mem, old);
    DeleteDC(mem);
    GLIB_PrintHardCopy(bmp, 40, 10);
    DeleteObject(bmp);
    GLIB_PrintClose();
    ASSERT_TRUE(g_emf);
    Played page(g_emf);
    // The text line: cells from x 80 to 480 in the first 60 rows below the top margin of 80.
    EXPECT_GT(page.Count(80, 80, 479, 139, Dark), 200);
    EXPECT_EQ(page.Count(0, 0, 77, 759, Dark), 0) << "left margin";
    EXPECT_EQ(page.Count(0, 0, 559, 77, Dark), 0) << "top margin";
    EXPECT_EQ(page.Count(483, 0, 559, 759, Dark), 0) << "right margin";
    // The 40 x 10 bitmap fills the width of 400 and keeps its shape: 100 rows from y 140.
    EXPECT_GT(page.Count(82, 142, 477, 237, Red), 390 * 90);
    EXPECT_EQ(page.Count(82, 244, 477, 400, Red), 0);
    EXPECT_EQ(page.Count(0, 142, 76, 237, Red), 0);
}

TEST_F(EmfPrint, CancelledJobIsAbortedWithNothingMoreDrawn)
{
    GLIB_PAGE_LAYOUT l = Layout();
    ASSERT_EQ(GLIB_PrintOpen(-1, "EMF", &l), 0);
    GLIB_PrintTextLines("FIRST\n");
    GLIB_PrintAbortOnError(3003);
    GLIB_DIB* dib = GLIB_CreateDibHeader(24, 4, 4, nullptr);
    std::vector<unsigned char> px(GLIB_DibStride(4, 24) * 4, 0);
    GLIB_RASTER_RECORD r = {0, dib, px.data(), NULL, 40, 0, 0};
    GLIB_DevDrawDib(0, &r, 100, 300, 200, 200, 0, 0, 4, 4, SRCCOPY, nullptr);
    GLIB_PrintClose();
    GlobalFree(dib);
    ASSERT_TRUE(g_emf);
    EXPECT_EQ(FakePrinter::calls.back(), "close");
    Played page(g_emf);
    EXPECT_GT(page.Count(80, 80, 479, 139, Dark), 10) << "what was drawn before the cancel";
    EXPECT_EQ(page.Count(100, 300, 299, 499, Dark), 0) << "the raster after the cancel is not drawn";
}
