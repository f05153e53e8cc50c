// Print jobs: page geometry, the device mode, text lines with page breaks, margins, hard-copy
// scaling, cancel and error reporting, on a page-keeping fake printer.
#include "glib_print/print_fixture.h"
#include <algorithm>
#include "glib/glib_raster.h"
#include "support/fake_msgbox.h"

// Each case passes a layout and printer metrics straight to the geometry function, so no printer
// is needed. Coordinates count from the corner of the printable area, which is why the unprintable
// offset comes off a margin: 100 tenths of a millimetre at 600 dpi is 236 pixels, less 100 gives
// left 136, and the right edge is 4900 - 136 = 4764. That leaves 4628 pixels, so 78 whole cells of
// 59; the remainder is dropped.
TEST(PrintGeometry, LayoutGivesPrintableAreaAndCells)
{
    // The ninth layout value selects how the next two are read: 1 takes lines and characters per
    // page, 0 takes cell height and width in tenths of a millimetre, 2 takes height in tenths of
    // the width and characters per line. With 2, 12 and 100 on 1000 pixels, the cell is 10 wide
    // and 12 high, and 2000 / 12 gives 166 lines.
    struct Case {
        const char* name;
        GLIB_PAGE_LAYOUT layout;
        GLIB_PRINTER_CAPS caps;
        int result;
        GLIB_PAGE_GEOMETRY expected;
    } cases[] = {
        // 60 lines of 80 characters on a printable area of 4800 x 6600 pixels: cells of 60 x 110.
        {"lines and characters", {0, 0, 0, 0, 0, 0, 0, 0, 1, 60, 80, 1}, {4800, 6600, 0, 0, 4800, 6600, 600, 600}, 0,
         {0, 0, 4800, 6600, 60, 110, 80, 60}},
        // 600 dpi: a cell of 2.5 mm wide and 5 mm high is 59 x 118 pixels; margins of 10 mm (236) less offsets of 100.
        {"cell size", {0, 0, 0, 0, 100, 100, 100, 100, 0, 50, 25, 1}, {5100, 6600, 100, 100, 4900, 6400, 600, 600}, 0,
         {136, 136, 4764, 6264, 59, 118, 78, 51}},
        // Height = width x 12 / 10.
        {"height ratio", {0, 0, 0, 0, 0, 0, 0, 0, 2, 12, 100, 1}, {1000, 2000, 0, 0, 1000, 2000, 100, 100}, 0,
         {0, 0, 1000, 2000, 10, 12, 100, 166}},
        // Margins inside the printer's own border keep the physical edge.
        {"small margins", {0, 0, 0, 0, 10, 10, 10, 10, 1, 10, 10, 1}, {1000, 1000, 50, 50, 900, 900, 254, 254}, 0,
         {0, 0, 1000, 1000, 100, 100, 10, 10}},
        {"no lines", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80, 1}, {4800, 6600, 0, 0, 4800, 6600, 600, 600}, 1, {}},
        {"no characters", {0, 0, 0, 0, 0, 0, 0, 0, 2, 12, 0, 1}, {4800, 6600, 0, 0, 4800, 6600, 600, 600}, 1, {}},
        {"cell under a pixel", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, {4800, 6600, 0, 0, 4800, 6600, 100, 100}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLIB_PAGE_GEOMETRY g = {};
        ASSERT_EQ(GLIB_PrintComputeGeometry(&c.layout, &c.caps, &g), c.result);
        // A refused layout returns 1 and its expected geometry is left empty, so there is nothing
        // to compare.
        if (c.result)
            continue;
        EXPECT_EQ(g.left, c.expected.left);
        EXPECT_EQ(g.top, c.expected.top);
        EXPECT_EQ(g.right, c.expected.right);
        EXPECT_EQ(g.bottom, c.expected.bottom);
        EXPECT_EQ(g.cellWidth, c.expected.cellWidth);
        EXPECT_EQ(g.cellHeight, c.expected.cellHeight);
        EXPECT_EQ(g.charsPerLine, c.expected.charsPerLine);
        EXPECT_EQ(g.linesPerPage, c.expected.linesPerPage);
    }
}

TEST(PrintGeometry, DeviceModeTakesOnlyNonZeroValues)
{
    // The mode starts as complete Letter paper, 215.9 x 279.4 mm in tenths, so a value overwritten
    // by an all-zero layout would show.
    DEVMODEA m = {};
    m.dmPaperSize = DMPAPER_LETTER;
    m.dmPaperLength = 2794;
    m.dmPaperWidth = 2159;
    m.dmOrientation = DMORIENT_PORTRAIT;
    GLIB_PAGE_LAYOUT none = {};
    GLIB_PrintApplyLayout(&m, &none);
    EXPECT_EQ(m.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(m.dmPaperLength, 2794);
    EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
    GLIB_PAGE_LAYOUT a4 = {};
    a4.paperSize = DMPAPER_A4;
    a4.orientation = DMORIENT_LANDSCAPE;
    GLIB_PrintApplyLayout(&m, &a4);
    EXPECT_EQ(m.dmPaperSize, DMPAPER_A4);
    // In a DEVMODE, explicit length and width override the paper size. Had 2794 and 2159 stayed,
    // the A4 request would still describe a Letter sheet.
    EXPECT_EQ(m.dmPaperLength, 0) << "a paper size clears length and width";
    EXPECT_EQ(m.dmPaperWidth, 0);
    EXPECT_EQ(m.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrintTest, NoDefaultPrinterFailsAndRestoresCursor)
{
    FakePrinter::haveDefault = false;
    // The wait cursor is switched on first, so the test can tell restoring the caller's state from
    // simply switching it off.
    GLIB_SetWaitCursor(1);
    GLIB_PAGE_LAYOUT l = Layout();
    EXPECT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 1);
    EXPECT_EQ(GLIB_SetWaitCursor(-1), 1);
    // The failure comes before the print dialog: the default printer query is the single call
    // made.
    EXPECT_EQ(FakePrinter::calls, std::vector<std::string>{"default"});
    GLIB_SetWaitCursor(0);
}

TEST_F(PrintTest, UnusableLayoutFailsBeforeTheDocumentStarts)
{
    GLIB_PAGE_LAYOUT l = Layout();
    // With no line count there is no cell height, so the open must fail. The dialog may already
    // have run by then; the loop rules out a started document, which would need ending or
    // aborting.
    l.gridA = 0;
    EXPECT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 1);
    for (const std::string& c : FakePrinter::calls)
        EXPECT_EQ(c.find("StartDoc"), std::string::npos);
}

TEST_F(PrintTest, TextLinesBreakPagesInsideTheMargins)
{
    GLIB_PAGE_LAYOUT l = Layout();
    l.paperSize = DMPAPER_A4;
    ASSERT_EQ(GLIB_PrintOpen(-1, "LIST", &l), 0);
    EXPECT_EQ(FakePrinter::lastMode.dmPaperSize, DMPAPER_A4) << "the layout reached the device mode";
    EXPECT_EQ(GLIB_Print.page.left, 80);
    EXPECT_EQ(GLIB_Print.page.top, 80);
    EXPECT_EQ(GLIB_Print.page.cellWidth, 10);
    EXPECT_EQ(GLIB_Print.page.cellHeight, 60);
    EXPECT_EQ(GLIB_Print.page.linesPerPage, 10);
    for (int i = 0; i < 25; ++i)
        GLIB_PrintTextLines("%s%02d\n", "WWWWWWWWWW", i);
    // The text has no newline, so this checks that an unfinished line still reaches the page when
    // the job closes.
    GLIB_PrintTextLines("tail");
    GLIB_PrintClose();
    // Every StartPage is paired with an EndPage before the next page starts, and the close ends
    // the last, partly filled page before EndDoc.
    const std::vector<std::string> expected = {"default", "dialog", "StartDoc LIST", "StartPage", "EndPage",
                                               "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"};
    EXPECT_EQ(FakePrinter::calls, expected);
    ASSERT_EQ(FakePrinter::pages.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const int W = FakePrinter::printableWidth, H = FakePrinter::printableHeight;
        // Rectangles include their last pixel: a row of 60 pixels from 80 ends at 139.
        EXPECT_GT(FakePrinter::Dark(p, 80, 80, 479, 139), 50) << "first line at the top-left margin";
        EXPECT_EQ(FakePrinter::Dark(p, 0, 0, W - 1, 79), 0) << "nothing above the top margin";
        EXPECT_EQ(FakePrinter::Dark(p, 0, 0, 79, H - 1), 0) << "nothing left of the left margin";
        EXPECT_EQ(FakePrinter::Dark(p, 481, 0, W - 1, H - 1), 0) << "twelve cells end well inside";
    }
    // Page 3 holds lines 20 to 24 and the tail: six rows of text, nothing below.
    EXPECT_GT(FakePrinter::Dark(2, 80, 80 + 5 * 60, 479, 80 + 6 * 60 - 1), 10);
    EXPECT_EQ(FakePrinter::Dark(2, 0, 80 + 6 * 60, 559, 759), 0);
    EXPECT_GT(FakePrinter::Dark(1, 80, 80 + 9 * 60, 479, 80 + 10 * 60 - 1), 10) << "page 2 is full";
}

TEST_F(PrintTest, HardCopyFitsWidthKeepingAspect)
{
    GLIB_PAGE_LAYOUT l = Layout();
    ASSERT_EQ(GLIB_PrintOpen(-1, "COPY", &l), 0);
    HDC screen = GetDC(NULL);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with that would lose the red.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 50);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all = {0, 0, 100, 50};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    DeleteObject(red);
    // A bitmap can be selected into one DC at a time, so it is released here before the hard copy
    // receives it.
    SelectObject(mem, old);
    DeleteDC(mem);
    // A line of text first moves y off the top margin, which shows that the copy starts at the
    // current position.
    GLIB_PrintTextLines("X\n");
    const int y = GLIB_Print.y;
    GLIB_PrintHardCopy(bmp, 100, 50);
    // The bitmap is deleted while the job is still open, so the hard copy must be finished with it
    // when it returns.
    DeleteObject(bmp);
    // The text area runs from x 80 to 480. 100 pixels become 400, a factor of 4, so the height of
    // 50 becomes 200.
    EXPECT_EQ(GLIB_Print.y, y + 200) << "400 wide keeps 2:1";
    EXPECT_EQ(GLIB_Print.x, 80);
    GLIB_PrintClose();
    ASSERT_EQ(FakePrinter::pages.size(), 1u);
    // The tolerance of 800 pixels equals two rows of the 400-pixel-wide copy.
    EXPECT_NEAR(FakePrinter::Count(0, 0xFF0000), 400 * 200, 400 * 2);
    const std::vector<unsigned>& page = FakePrinter::pages[0];
    // Page pixels hold red in the high colour byte, unlike a COLORREF, where RGB(255, 0, 0) is
    // 0x0000FF. The top byte is masked off. Row y + 100 is the middle of the copy and column 80
    // its left edge.
    EXPECT_EQ(page[(size_t)(y + 100) * FakePrinter::printableWidth + 80] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(page[(size_t)(y + 100) * FakePrinter::printableWidth + 481] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PrintTest, CancelButtonAbortsTheDocument)
{
    GLIB_PAGE_LAYOUT l = Layout();
    ASSERT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 0);
    HWND progress = GLIB_PrintProgressWindow();
    ASSERT_TRUE(progress);
    char title[64] = {};
    GetWindowTextA(progress, title, sizeof title);
    EXPECT_STREQ(title, "印刷");
    char line[64] = {};
    GetDlgItemTextA(progress, 1000, line, sizeof line);
    EXPECT_STREQ(line, "[ 印刷ﾃﾞｰﾀ作成中 ]");
    // SendMessage returns after the window has handled the click, so the cancelled state can be
    // checked on the next line.
    SendMessageA(progress, WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), (LPARAM)GetDlgItem(progress, 1010));
    EXPECT_EQ(GLIB_PrintCancelled(), 1);
    // 15 lines are more than the 10 of one page, so a job that still printed would record an
    // EndPage.
    for (int i = 0; i < 15; ++i)
        GLIB_PrintTextLines("line\n");
    // A raster drawn in a cancelled job is not even prepared.
    GLIB_DIB* dib = GLIB_CreateDibHeader(24, 4, 4, nullptr);
    std::vector<unsigned char> px(GLIB_DibStride(4, 24) * 4);
    EXPECT_EQ(GLIB_QueueDibDraw(GLIB_CurrentDevice->drawDc, 0, 0, 8, 8, 0, 0, 4, 4, px.data(), dib, SRCCOPY, nullptr), 0);
    // The draw returns 0 for other failures too; the failure code is what tells a cancelled job
    // from an unsupported or failed draw.
    EXPECT_EQ(GLIB_RasterLastFailure, GLIB_RASTER_CANCELLED);
    GlobalFree(dib);
    GLIB_PrintClose();
    EXPECT_EQ(std::count(FakePrinter::calls.begin(), FakePrinter::calls.end(), "EndPage"), 0);
    EXPECT_EQ(FakePrinter::calls.back(), "AbortDoc");
    EXPECT_EQ(GLIB_PrintProgressWindow(), (HWND)NULL);
    EXPECT_EQ(GLIB_PrintCancelled(), 0) << "no printer is current after the close";
}

TEST_F(PrintTest, ErrorsCancelTheJobWithAMessageExceptPrintingCancelled)
{
    FakeMessageBoxes boxes;
    GLIB_PAGE_LAYOUT l = Layout();
    GLIB_PrintAbortOnError(5);
    EXPECT_EQ(boxes.Count(), 0u) << "nothing without a job";
    ASSERT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 0);
    // This code cancels the job like any other error but shows no message.
    GLIB_PrintAbortOnError(3003);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(GLIB_PrintCancelled(), 1);
    GLIB_PrintClose();
    // Closing and reopening clears the cancelled state. Without that, the next error would be
    // silent, as the repeated one below is.
    ASSERT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 0);
    GLIB_PrintAbortOnError(ERROR_ACCESS_DENIED);
    ASSERT_EQ(boxes.Count(), 1u);
    // A find result of 0 means the message begins with this text; whatever follows the blank line
    // is not compared.
    EXPECT_EQ(boxes.Boxes()[0].text.find("ｷｬﾝｾﾙ又はｴﾗｰのため印刷を中止します\n\n"), 0u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "エラー");
    GLIB_PrintAbortOnError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(boxes.Count(), 1u) << "an already cancelled job shows nothing more";
    GLIB_PrintClose();
}

namespace {
BOOL WINAPI FailingStretch(HDC, int, int, int, int, HDC, int, int, int, int, DWORD)
{
    // The blit has to leave an error code as well as return FALSE, since the code is what the job
    // reports.
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
}  // namespace

// A blit that fails on the drawing thread cancels the job there; the message comes on the GUI
// thread after the flush.
TEST_F(PrintTest, FailedRasterBlitOnPrinterIsReportedOnceByTheGuiThread)
{
    SeamOverride<decltype(SEAM_StretchBlt)> fail(SEAM_StretchBlt, FailingStretch);
    FakeMessageBoxes boxes;
    GLIB_PAGE_LAYOUT l = Layout();
    ASSERT_EQ(GLIB_PrintOpen(-1, "DOC", &l), 0);
    GLIB_DIB* dib = GLIB_CreateDibHeader(32, 4, 4, nullptr);
    std::vector<unsigned char> px(GLIB_DibStride(4, 32) * 4);
    GLIB_RASTER_RECORD r = {0, dib, px.data(), NULL, 40, 0, 0};
    // Drawing 4 x 4 pixels into 8 x 8 needs scaling, which leads to the replaced StretchBlt. The
    // second draw fails or is skipped in the same job and must not add a message.
    GLIB_DevDrawDib(0, &r, 0, 0, 8, 8, 0, 0, 4, 4, SRCCOPY, nullptr);
    GLIB_DevDrawDib(0, &r, 0, 0, 8, 8, 0, 0, 4, 4, SRCCOPY, nullptr);
    EXPECT_EQ(GLIB_PrintCancelled(), 1);
    // Starting a new page flushes the queued work, and the GUI thread then shows the pending
    // error.
    GLIB_PrintNewPage();
    EXPECT_EQ(boxes.Count(), 1u);
    GLIB_PrintClose();
    EXPECT_EQ(FakePrinter::calls.back(), "AbortDoc");
    GlobalFree(dib);
}

// Printers that cannot stretch get an unscaled copy; printers that cannot copy bitmaps are told so.
TEST_F(PrintTest, HardCopyFollowsThePrinterCapabilities)
{
    // With RC_BITBLT alone the copy keeps its own height, so y grows by 50 instead of the scaled
    // 200. With no capability y stays put and one message appears.
    struct Case {
        int caps;
        int advance;  // y growth, -1 none
        size_t boxes;
    } cases[] = {{RC_BITBLT, 50, 0}, {0, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        FakePrinter::Reset();
        // The capabilities are set after the reset and before the open, so each case starts from a
        // fresh printer.
        FakePrinter::rasterCaps = c.caps;
        FakeMessageBoxes boxes;
        GLIB_PAGE_LAYOUT l = Layout();
        ASSERT_EQ(GLIB_PrintOpen(-1, "COPY", &l), 0);
        HDC screen = GetDC(NULL);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 50);
        ReleaseDC(NULL, screen);
        const int y = GLIB_Print.y;
        GLIB_PrintHardCopy(bmp, 100, 50);
        DeleteObject(bmp);
        EXPECT_EQ(GLIB_Print.y, c.advance < 0 ? y : y + c.advance);
        // The count is asserted, not just expected, because the text check below reads the first
        // box.
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].text, "\nこのプリンターではハードコピーを実行できません。\n");
        }
        GLIB_PrintClose();
    }
    // No job is open here, and the missing printer is reported even though the bitmap handle is
    // NULL.
    FakeMessageBoxes boxes;
    GLIB_PrintHardCopy(NULL, 10, 10);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "プリンターがオープンされていない。");
}
