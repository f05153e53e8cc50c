/*
 * Runs one print job at a time by making a printer DC a device slot and moving one view onto it,
 * so that ordinary drawing reaches the paper. Opening a job gets the DC from the print dialog,
 * works out the character grid, starts the document and saves the view, slot and viewport that
 * closing puts back. In between, text and hard copies advance a shared cursor in GLIB_Print, and a
 * page change drains the drawing queue first. Once the cancel flag is set, closing aborts the
 * document instead of ending it.
 */
#include "glib/glib_print.h"
#include "glib/glib_hooks.h"
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/device_slots.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_dib.h"
#include "glib/glib_flush.h"
#include "seams/seams_print.h"
#include <cderr.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void GLIB_RedrawAllGroups();

GLIB_PRINT_STATE GLIB_Print = {};
// The zeros leave paper and orientation to the printer. The rest is 10 mm margins, grid mode 1
// with 60 lines of 80 characters, and one copy.
GLIB_PAGE_LAYOUT GLIB_DefaultPageLayout = {0, 0, 0, 0, 100, 100, 100, 100, 1, 60, 80, 1};
std::atomic<int> GLIB_PrintCancelFlag{0};

namespace {

// Text lines of the progress window (its controls are made by the dialog kit).
const int kProgressLine1 = 1000, kProgressLine2 = 1001;

// First error noted for the job, 0 when there is none. It is filled by GLIB_PrintNoteError and
// taken out by GLIB_PrintReportPending, which may run on different threads, hence the atomic.
std::atomic<unsigned> g_pendingError{0};
// The code of a print job that was cancelled (no message for it).
const DWORD kPrintCancelledCode = 3003;

void OpenProgress()
{
    GLIB_PrintProgressHooks.open();
}

void CloseProgress()
{
    GLIB_PrintProgressHooks.close();
}

// GDI calls this while it prints, and FALSE stops the job. A progress window that no longer exists
// counts as a cancel, so the window has to be open before the procedure is installed.
BOOL CALLBACK AbortProc(HDC, int)
{
    if (APP_MainWindow && IsWindow(APP_MainWindow))
        BringWindowToTop(APP_MainWindow);
    // Without pumping, a click on the cancel button could not arrive while the thread is busy
    // inside a GDI call.
    APP_PumpMessages();
    if (!GLIB_PrintProgressHooks.window())
        return FALSE;
    if (!GLIB_PrintProgressHooks.cancelled())
        return TRUE;
    CloseProgress();
    return FALSE;
}

HDC PrinterDc() { return GLIB_Print.printer.hDC; }

int g_screenBackground = 0;  // the devices' background while a print job has its own

// Clearing the handle makes a second call do nothing, so the failure paths and GLIB_PrintClose can
// call it without checking.
void DeletePrinterDc()
{
    if (GLIB_Print.printer.hDC) {
        DeleteDC(GLIB_Print.printer.hDC);
        GLIB_Print.printer.hDC = NULL;
    }
}

void ShowSystemError(const char* caption, DWORD code)
{
    MSG_Box(APP_BoxOwner(), DIAG_FormatSystemError(code), caption, MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

void ReadCaps(HDC dc, GLIB_PRINTER_CAPS* c)
{
    // PHYSICALWIDTH and PHYSICALHEIGHT measure the whole sheet, HORZRES and VERTRES the printable
    // part, and the offsets say where that part begins on the sheet. All are device pixels.
    c->physicalWidth = SEAM_GetDeviceCaps(dc, PHYSICALWIDTH);
    c->physicalHeight = SEAM_GetDeviceCaps(dc, PHYSICALHEIGHT);
    c->offsetX = SEAM_GetDeviceCaps(dc, PHYSICALOFFSETX);
    c->offsetY = SEAM_GetDeviceCaps(dc, PHYSICALOFFSETY);
    c->printableWidth = SEAM_GetDeviceCaps(dc, HORZRES);
    c->printableHeight = SEAM_GetDeviceCaps(dc, VERTRES);
    c->dpiX = SEAM_GetDeviceCaps(dc, LOGPIXELSX);
    c->dpiY = SEAM_GetDeviceCaps(dc, LOGPIXELSY);
}

// The print view covers the whole page while the job lasts; its own viewport comes back after.
double g_savedViewport[4];

// Must run after the view has been put on the printer slot. The viewport is saved before the reset
// overwrites it, and one global copy is enough because a second job is refused while one is open.
void FitViewToPage(short view)
{
    GLIB_VIEW& v = GLIB_Views[view];
    g_savedViewport[0] = v.vx1;
    g_savedViewport[1] = v.vy1;
    g_savedViewport[2] = v.vx2;
    g_savedViewport[3] = v.vy2;
    GLIB_ResetViewport(view);
    // A window without width or height gives no scale, so it is reset before the transform is
    // computed.
    if (v.wx1 == v.wx2 || v.wy1 == v.wy2)
        GLIB_ResetWindow(view);
    GLIB_UpdateViewTransform(view);
    GLIB_ApplyViewClip(view);
}

void RestoreViewport(short view)
{
    // A saved viewport without extent cannot be set again, so the default one is taken instead.
    const double* s = g_savedViewport;
    if (s[0] == s[2] || s[1] == s[3])
        GLIB_ResetViewport(view);
    else
        GLIB_SetViewport(view, s[0], s[1], s[2], s[3]);
    GLIB_UpdateViewTransform(view);
}

// The printer's own drawing failures are reported here, on the GUI thread.
void Flush()
{
    // The order matters: the collected polyline goes into the queue, the queue is drained, and
    // then errors are reported, so a failure in the drawing just flushed is already noted.
    GLIB_FlushPolylineBatch();
    GLIB_FlushDrawing();
    GLIB_PrintReportPending();
}

}  // namespace

HWND GLIB_PrintProgressWindow() { return GLIB_PrintProgressHooks.window(); }

int GLIB_PrintComputeGeometry(const GLIB_PAGE_LAYOUT* l, const GLIB_PRINTER_CAPS* c, GLIB_PAGE_GEOMETRY* g)
{
    // An inch has 254 tenths of a millimetre, so a margin of 100 at 600 dpi gives 100 * 600 / 254
    // = 236 pixels. The product is 64 bits wide to avoid overflow.
    auto px = [](int m, int dpi) { return (int)((long long)m * dpi / 254); };
    // Pixel 0 of a printer DC is the corner of the printable area, not of the sheet, so the
    // unprintable offset is taken off the margin. A margin narrower than the offset ends up at 0.
    g->left = px(l->marginLeft, c->dpiX) - c->offsetX;
    if (g->left < 0)
        g->left = 0;
    g->top = px(l->marginTop, c->dpiY) - c->offsetY;
    if (g->top < 0)
        g->top = 0;
    g->right = c->physicalWidth;
    const int rightMargin = px(l->marginRight, c->dpiX);
    // The left side of the test is the unprintable strip at the right edge; a wider margin moves
    // the edge inwards. With a sheet of 4960, offset 100, printable width 4760 and margin 236, the
    // strip is 100 and the right edge becomes 4960 - 100 - 236 = 4624.
    if (c->physicalWidth - c->offsetX - c->printableWidth < rightMargin)
        g->right = c->physicalWidth - c->offsetX - rightMargin;
    g->bottom = c->physicalHeight;
    const int bottomMargin = px(l->marginBottom, c->dpiY);
    if (c->physicalHeight - c->offsetY - c->printableHeight < bottomMargin)
        g->bottom = c->physicalHeight - c->offsetY - bottomMargin;
    // A layout that gives no cell of at least one pixel cannot be printed (it would divide by zero).
    g->cellWidth = g->cellHeight = 0;
    switch (l->gridMode) {
    case 0:
        g->cellHeight = px(l->gridA, c->dpiY);
        g->cellWidth = px(l->gridB, c->dpiX);
        break;
    case 1:
        if (l->gridA >= 1 && l->gridB >= 1) {
            g->cellHeight = (g->bottom - g->top) / l->gridA;
            g->cellWidth = (g->right - g->left) / l->gridB;
        }
        break;
    case 2:
        if (l->gridB >= 1) {
            g->cellWidth = (g->right - g->left) / l->gridB;
            // The height ratio is in tenths: a cell 50 wide with gridA = 20 becomes 50 * 20 / 10 =
            // 100 high.
            g->cellHeight = g->cellWidth * l->gridA / 10;
        }
        break;
    default:
        break;
    }
    // This test has to come before the divisions below. It also catches an unknown grid mode and a
    // zero line or character count, which leave the cell size at 0.
    if (g->cellWidth < 1 || g->cellHeight < 1 || g->right <= g->left || g->bottom <= g->top)
        return 1;
    // Counted again from the whole-pixel cell, so it can exceed the requested number: 4700 pixels
    // for 80 characters give cells of 58, and 4700 / 58 = 81.
    g->charsPerLine = (g->right - g->left) / g->cellWidth;
    g->linesPerPage = (g->bottom - g->top) / g->cellHeight;
    if (g->linesPerPage < 1)
        return 1;
    return 0;
}

// A device mode value counts only when its bit in dmFields is set, so value and bit are written
// together. Zero layout values leave the mode as it was.
void GLIB_PrintApplyLayout(DEVMODEA* m, const GLIB_PAGE_LAYOUT* l)
{
    if (l->orientation) {
        m->dmOrientation = l->orientation;
        m->dmFields |= DM_ORIENTATION;
    }
    if (l->paperSize) {
        // A named paper size first drops any custom length and width left in the mode. An explicit
        // length or width in the layout is added after that, so this block must stay ahead of the
        // next two.
        m->dmPaperSize = l->paperSize;
        m->dmPaperLength = 0;
        m->dmPaperWidth = 0;
        m->dmFields |= DM_PAPERSIZE;
        m->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
    if (l->paperLength) {
        m->dmPaperLength = l->paperLength;
        m->dmFields |= DM_PAPERLENGTH;
    }
    if (l->paperWidth) {
        m->dmPaperWidth = l->paperWidth;
        m->dmFields |= DM_PAPERWIDTH;
    }
}

void GLIB_PrintReset(int forgetPrinter)
{
    // Queued commands may still refer to the printer DC, so they are drawn before it can be
    // deleted.
    GLIB_FlushDrawing();
    if (forgetPrinter) {
        // The print dialog allocates these two handles and leaves them to the caller. They are
        // kept between jobs so that the user's printer choice lasts until the printer is
        // forgotten.
        if (GLIB_Print.printer.hDevMode)
            GlobalFree(GLIB_Print.printer.hDevMode);
        if (GLIB_Print.printer.hDevNames)
            GlobalFree(GLIB_Print.printer.hDevNames);
        DeletePrinterDc();
        memset(&GLIB_Print.printer, 0, sizeof GLIB_Print.printer);
        GLIB_Print.printerKnown = false;
    }
    GLIB_Print.jobOpen = false;
    GLIB_PrintJobOpen = false;
}

bool GLIB_PrintIsCurrent()
{
    return GLIB_Print.jobOpen && APP_CurrentSlot == GLIB_Print.slot && GLIB_Print.slot >= 0;
}

int GLIB_PrintCancelled() { return GLIB_PrintIsCurrent() ? GLIB_PrintCancelFlag.load() : 0; }

// Shows no box, because it is meant for the drawing thread. The exchange succeeds only from 0, so
// the first error is kept and later ones are dropped. The code is stored before the flag, so
// whoever sees the flag finds the reason.
void GLIB_PrintNoteError(DWORD code)
{
    if (!code || GLIB_PrintCancelFlag.load())
        return;
    unsigned expected = 0;
    g_pendingError.compare_exchange_strong(expected, (unsigned)code);
    GLIB_PrintCancelFlag = 1;
}

void GLIB_PrintReportPending()
{
    // Taking the code out with an exchange means that one failure is reported once, even though
    // several flushes follow it.
    unsigned code = g_pendingError.exchange(0);
    if (!code || code == kPrintCancelledCode)
        return;
    char text[2048];
    snprintf(text, sizeof text, "ｷｬﾝｾﾙ又はｴﾗｰのため印刷を中止します\n\n%s\n", DIAG_FormatSystemError(code));
    MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

// The immediate counterpart of GLIB_PrintNoteError: the box appears on the calling thread. It does
// nothing unless the printer is the current device, and nothing once the job is cancelled, so a
// run of failing calls gives one message.
void GLIB_PrintAbortOnError(DWORD code)
{
    if (code == 0 || !GLIB_PrintIsCurrent() || GLIB_PrintCancelFlag.load())
        return;
    if (code != kPrintCancelledCode) {
        char text[2048];
        snprintf(text, sizeof text, "ｷｬﾝｾﾙ又はｴﾗｰのため印刷を中止します\n\n%s\n", DIAG_FormatSystemError(code));
        MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    }
    GLIB_PrintCancelFlag = 1;
}

void GLIB_PrintStatus(const char* text)
{
    HWND w = GLIB_PrintProgressWindow();
    if (!w)
        return;
    SetDlgItemTextA(w, kProgressLine1, text);
    SetDlgItemTextA(w, kProgressLine2, "");
}

// Failure paths restore the cursor and, once a DC exists, delete it, so a caller that gets 1 has
// nothing to close. The job counts as open only after the device slot has been set up.
int GLIB_PrintOpen(short view, const char* documentName, const GLIB_PAGE_LAYOUT* layout)
{
    const int cursor = GLIB_SetWaitCursor(-1);
    auto fail = [&]() {
        GLIB_SetWaitCursor(cursor);
        return 1;
    };
    if (GLIB_Print.jobOpen)
        return fail();  // one job at a time
    GLIB_PrintReset(0);
    GLIB_Print.layout = layout ? *layout : GLIB_DefaultPageLayout;
    if (view == -1)
        view = GLIB_DEFAULT_PRINT_VIEW;
    if (view < 0 || view >= GLIB_VIEW_COUNT)
        return fail();
    PRINTDLGA& pd = GLIB_Print.printer;
    // PD_RETURNDEFAULT fetches the default printer's settings without showing a dialog and needs
    // both handles null, hence the cleared structure. It is done once; later jobs start from the
    // settings kept.
    if (!GLIB_Print.printerKnown) {
        memset(&pd, 0, sizeof pd);
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = APP_BoxOwner();
        pd.Flags = PD_RETURNDEFAULT;
        if (!SEAM_PrintDlgA(&pd)) {
            // Without any printer there is nothing to choose from: the user is told so.
            const DWORD why = CommDlgExtendedError();
            if (why == PDERR_NODEFAULTPRN || why == PDERR_NODEVICES)
                MSG_Box(APP_BoxOwner(), "使用できるプリンターがありません。\nプリンターを登録してから印刷して下さい。", "印刷",
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return fail();
        }
        GLIB_Print.printerKnown = true;
    }
    // The layout goes into the device mode before the dialog opens, so the dialog starts from it
    // and the DC is created with what the user confirms.
    if (pd.hDevMode) {
        DEVMODEA* mode = (DEVMODEA*)GlobalLock(pd.hDevMode);
        if (!mode) {
            ShowSystemError("ﾃﾞﾌｫﾙﾄﾌﾟﾘﾝﾀｰｴﾗｰ", GetLastError());
            return fail();
        }
        GLIB_PrintApplyLayout(mode, &GLIB_Print.layout);
        GlobalUnlock(pd.hDevMode);
    }
    DeletePrinterDc();
    pd.hwndOwner = APP_BoxOwner();
    // A DC is returned and the selection choice hidden.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION;
    // The copy count travels in the page range: copies = 3 offers pages 1 to 3.
    if (GLIB_Print.layout.copies >= 2) {
        pd.nFromPage = 1;
        pd.nToPage = (WORD)GLIB_Print.layout.copies;
        pd.nMinPage = 1;
        pd.nMaxPage = (WORD)GLIB_Print.layout.copies;
    }
    // The dialog also returns 0 when the user cancels it, which ends here without a message.
    if (!SEAM_PrintDlgA(&pd) || !pd.hDC) {
        DeletePrinterDc();
        return fail();
    }
    HDC dc = pd.hDC;
    ReadCaps(dc, &GLIB_Print.caps);
    // The grid is checked before anything is sent to the printer.
    if (GLIB_PrintComputeGeometry(&GLIB_Print.layout, &GLIB_Print.caps, &GLIB_Print.page)) {
        DeletePrinterDc();
        return fail();
    }
    const int slot = APP_FindFreeDeviceSlot();
    if (slot >= APP_DEVICE_SLOT_COUNT) {
        DeletePrinterDc();
        return fail();
    }
    GLIB_RedrawAllGroups();
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    if (SEAM_StartDocA(dc, &info) <= 0) {
        DeletePrinterDc();
        return fail();
    }
    // From here on a document exists, so a failure has to abort it before the DC is deleted.
    if (SEAM_StartPage(dc) <= 0) {
        SEAM_AbortDoc(dc);
        DeletePrinterDc();
        return fail();
    }
    // Cleared before any drawing, otherwise a cancel or an error left from the previous job would
    // stop this one.
    GLIB_PrintCancelFlag = 0;
    g_pendingError = 0;
    // The window comes first because AbortProc treats a missing progress window as a cancel.
    OpenProgress();
    SetAbortProc(dc, AbortProc);
    GLIB_Print.line = 0;
    GLIB_Print.x = GLIB_Print.page.left;
    GLIB_Print.y = GLIB_Print.page.top;
    GLIB_Print.pages = 0;
    GLIB_FlushDrawing();
    GLIB_Print.slot = slot;
    GLIB_Print.view = view;
    // The previous view and slots are read before anything is switched; GLIB_PrintClose depends on
    // them.
    GLIB_Print.previousView = GLIB_State.currentView;
    GLIB_Print.previousSlot = GLIB_Views[view].window;
    GLIB_Print.previousCurrentSlot = APP_CurrentSlot;
    APP_OpenDcDeviceSlot(slot, dc, GLIB_Print.caps.printableWidth, GLIB_Print.caps.printableHeight);
    APP_DeviceSlot[slot].printer = 1;
    GLIB_Print.jobOpen = true;
    GLIB_PrintJobOpen = true;
    g_screenBackground = GLIB_BackgroundColour;
    // Pixels in 1000 tenths of a millimetre: 600 dpi gives 600 * 1000 / 254 = 2362.
    GLIB_PrinterPixPer100mm = GLIB_Print.caps.dpiX * 1000 / 254;
    APP_SelectDeviceSlot(slot);
    GLIB_SetViewWindowNo(view, (short)slot);
    GLIB_SelectView(view);
    FitViewToPage(view);
    GLIB_SuspendDirectDrawing();
    GLIB_SetWaitCursor(cursor);
    return 0;
}

void GLIB_PrintText(const char* text)
{
    if (!GLIB_Print.jobOpen || !text)
        return;
    GLIB_DrawTextDevice(GLIB_Print.x, GLIB_Print.y, GLIB_Print.page.cellWidth, GLIB_Print.page.cellHeight, 0, 0.0,
                        0.0, text, 7, 0, 0, 0, 0);
    // The cursor moves by bytes, so a two-byte character takes two cells. Nothing wraps at the
    // right edge.
    GLIB_Print.x += GLIB_Print.page.cellWidth * (int)strlen(text);
}

void GLIB_PrintNewPage()
{
    if (!GLIB_Print.jobOpen)
        return;
    // Drained before the page ends, otherwise drawing still in the queue would land on the next
    // sheet.
    Flush();
    if (GLIB_State.currentView != GLIB_Print.view)
        GLIB_SelectView(GLIB_Print.view);
    // After a cancel no page is ended or started, but the cursor still returns to the top, so a
    // caller's print loop can run on to its end.
    if (!GLIB_PrintCancelFlag.load()) {
        SEAM_EndPage(PrinterDc());
        ++GLIB_Print.pages;
        SEAM_StartPage(PrinterDc());
    }
    GLIB_Print.line = 0;
    GLIB_Print.x = GLIB_Print.page.left;
    GLIB_Print.y = GLIB_Print.page.top;
}

// Each line feed closes a line; text after the last one stays open, and the next call continues
// behind it. "A\nB" prints A, moves down, prints B and leaves the cursor after B.
void GLIB_PrintTextLines(const char* format, ...)
{
    if (!GLIB_Print.jobOpen || !format)
        return;
    char buffer[10240];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buffer, sizeof buffer, format, ap);  // cut, never overrun
    va_end(ap);
    char* p = buffer;
    for (;;) {
        char* lf = strchr(p, '\n');
        if (!lf)
            break;
        *lf = 0;
        GLIB_PrintText(p);
        ++GLIB_Print.line;
        // Lines count from 0, so with 60 lines per page the 60th line feed starts a new page.
        if (GLIB_Print.line < GLIB_Print.page.linesPerPage) {
            GLIB_Print.x = GLIB_Print.page.left;
            GLIB_Print.y += GLIB_Print.page.cellHeight;
        } else {
            GLIB_PrintNewPage();
        }
        p = lf + 1;
    }
    if (*p)
        GLIB_PrintText(p);
}

void GLIB_PrintHardCopy(HBITMAP bitmap, int width, int height)
{
    HDC dc = PrinterDc();
    if (!dc || !GLIB_Print.jobOpen) {
        MSG_Box(APP_BoxOwner(), "プリンターがオープンされていない。", "警告", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Flush();
    if (width <= 0 || height <= 0)
        return;
    const GLIB_PAGE_GEOMETRY& g = GLIB_Print.page;
    int areaW = g.right - g.left, areaH = g.bottom - GLIB_Print.y;
    if (areaW <= 0 || areaH <= 0)
        return;
    // The picture fills the width unless it then becomes too high. An 800 x 600 bitmap in a 4000 x
    // 2000 area would be 3000 high, so the height is cut to 2000 and the width becomes 800 * 2000
    // / 600 = 2666.
    int outW = areaW, outH = (int)((long long)height * areaW / width);
    if (outH > areaH) {
        outH = areaH;
        outW = (int)((long long)width * areaH / height);
    }
    const int caps = SEAM_GetDeviceCaps(dc, RASTERCAPS);
    // The bitmap's DIB header: 1, 4 and 8 bits keep a table, deeper bitmaps go as 24 bits.
    BITMAP bm = {};
    GetObject(bitmap, sizeof bm, &bm);
    int bits = bm.bmBitsPixel * bm.bmPlanes;
    bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
    GLIB_DIB* dib = GLIB_CreateDibHeader(bits, width, height, nullptr);
    bool printed = false;
    if (dib && (caps & (RC_STRETCHBLT | RC_STRETCHDIB))) {
        std::vector<unsigned char> pixels((size_t)GLIB_DibStride(width, bits) * height);
        HDC screen = GetDC(NULL);
        // GetDIBits also fills the header's colour table, so it must run before the section below
        // is created from that header.
        GetDIBits(screen, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS);
        ReleaseDC(NULL, screen);
        // HALFTONE needs the brush origin set again after it. It stays in force for StretchDIBits,
        // while the StretchBlt path switches to COLORONCOLOR.
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, NULL);
        if (caps & RC_STRETCHBLT) {
            void* bitsPtr = nullptr;
            HBITMAP section = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS, &bitsPtr, NULL, 0);
            HDC mem = CreateCompatibleDC(dc);
            if (section && mem && bitsPtr) {
                memcpy(bitsPtr, pixels.data(), pixels.size());
                HGDIOBJ old = SelectObject(mem, section);
                SetStretchBltMode(dc, COLORONCOLOR);
                printed = SEAM_StretchBlt(dc, g.left, GLIB_Print.y, outW, outH, mem, 0, 0, width, height, SRCCOPY) != 0;
                SelectObject(mem, old);
            }
            if (!printed) {
                char text[256];
                snprintf(text, sizeof text, "\nAPI StretchBlt ERROR CODE(%d)\n\nx1=%d y1=%d x2=%d y2=%d\n",
                         (int)GetLastError(), g.left, GLIB_Print.y, g.left + outW, GLIB_Print.y + outH);
                MSG_Box(APP_BoxOwner(), text, "警告", MB_OK | MB_ICONEXCLAMATION);
            }
            if (mem)
                DeleteDC(mem);
            if (section)
                DeleteObject(section);
        } else {
            printed = StretchDIBits(dc, g.left, GLIB_Print.y, outW, outH, 0, 0, width, height, pixels.data(),
                                    reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY) > 0;
        }
    }
    if (dib)
        GlobalFree(dib);
    if (printed) {
        // The cursor goes to the left edge just below the picture, so that following text or
        // another picture does not cover it.
        GLIB_Print.y += outH;
        GLIB_Print.x = g.left;
        return;
    }
    // Last resort for a printer that cannot stretch or whose stretch failed: the bitmap goes out
    // pixel for pixel, without scaling.
    if (caps & RC_BITBLT) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = mem ? SelectObject(mem, bitmap) : NULL;
        BOOL ok = mem && old && SEAM_BitBlt(dc, g.left, GLIB_Print.y, width, height, mem, 0, 0, SRCCOPY);
        if (mem) {
            if (old)
                SelectObject(mem, old);
            DeleteDC(mem);
        }
        if (ok) {
            GLIB_Print.y += height;
            GLIB_Print.x = g.left;
            return;
        }
        char text[128];
        snprintf(text, sizeof text, "\nAPI BitBlt ERROR CODE(%d)\n", (int)GetLastError());
        MSG_Box(APP_BoxOwner(), text, "警告", MB_OK | MB_ICONEXCLAMATION);
    }
    MSG_Box(APP_BoxOwner(), "\nこのプリンターではハードコピーを実行できません。\n", "警告", MB_OK | MB_ICONEXCLAMATION);
}

void GLIB_PrintClose()
{
    if (!GLIB_Print.jobOpen)
        return;
    Flush();
    // The job suspended direct drawing. Unless bit 4 of the setting is on, both drawing switches
    // are turned on again here.
    if (!(GLIB_KeepSwitchesSetting & 4)) {
        GLIB_DirectDrawing = true;
        GLIB_BackBuffer = true;
    }
    HDC dc = PrinterDc();
    const short view = GLIB_Print.view;
    // Back to the screen before the page and the document end.
    GLIB_SetViewWindowNo(view, (short)GLIB_Print.previousSlot);
    // If the print view was current before the job, restoring its viewport and clip is enough.
    // Otherwise the old slot is selected first, then the earlier view, or the earlier slot when
    // there was no current view.
    if (GLIB_Print.previousView == view) {
        RestoreViewport(view);
        GLIB_ApplyViewClip(view);
    } else {
        APP_SelectDeviceSlot(GLIB_Print.previousSlot);
        RestoreViewport(view);
        if (GLIB_Print.previousView >= 0)
            GLIB_SelectView(GLIB_Print.previousView);
        else if (GLIB_Print.previousCurrentSlot >= 0)
            APP_SelectDeviceSlot(GLIB_Print.previousCurrentSlot);
    }
    // The last page is still open at this point, because GLIB_PrintNewPage ends just the pages
    // before it. A cancelled job skips that and drops the document.
    if (GLIB_PrintCancelFlag.load()) {
        GLIB_PrintStatus("[ 印刷中止 ]");
        SEAM_AbortDoc(dc);
    } else {
        GLIB_PrintStatus("[ 印刷中 ]");
        SEAM_EndPage(dc);
        ++GLIB_Print.pages;
        SEAM_EndDoc(dc);
    }
    // The slot still uses the printer DC, so it is closed before the DC is deleted.
    APP_CloseDeviceSlot(GLIB_Print.slot, 1);
    GLIB_Print.slot = -1;
    DeletePrinterDc();
    GLIB_Print.jobOpen = false;
    GLIB_PrintJobOpen = false;
    GLIB_BackgroundColour = g_screenBackground;  // a page's background is the page's only
    CloseProgress();
    GLIB_RedrawAllGroups();
}
