// Printing: a print job makes the printer the current output device (a device slot and one
// view on it), prints text lines in a character grid from a page layout, hard copies of window
// bitmaps, and shows a progress window with a cancel button.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <atomic>

// Page layout of a job (lengths in tenths of a millimetre; 0 keeps the printer's value).
struct GLIB_PAGE_LAYOUT {
    short paperSize;
    short paperLength;
    short paperWidth;
    short orientation;
    int marginLeft, marginRight, marginTop, marginBottom;
    short gridMode;  // 0 cell size, 1 lines and characters, 2 characters and height ratio
    int gridA;       // cell height / lines per page / height ratio (tenths of the width)
    int gridB;       // cell width / characters per line
    short copies;
};

// What the page geometry is computed from (printer pixels).
struct GLIB_PRINTER_CAPS {
    int physicalWidth, physicalHeight;
    int offsetX, offsetY;
    int printableWidth, printableHeight;  // HORZRES, VERTRES
    int dpiX, dpiY;
};

struct GLIB_PAGE_GEOMETRY {
    int left, top, right, bottom;
    int cellWidth, cellHeight;
    int charsPerLine, linesPerPage;
};

struct GLIB_PRINT_STATE {
    PRINTDLGA printer;    // kept between jobs
    bool printerKnown;
    bool jobOpen;
    GLIB_PAGE_LAYOUT layout;
    GLIB_PAGE_GEOMETRY page;
    GLIB_PRINTER_CAPS caps;
    int line;
    int x, y;
    short view;
    int slot;
    short previousView;
    int previousSlot;     // the slot the print view lay on before
    int previousCurrentSlot;
    int pages;            // pages ended in this job
};
extern GLIB_PRINT_STATE GLIB_Print;
// The library's default layout and print view.
extern GLIB_PAGE_LAYOUT GLIB_DefaultPageLayout;
const short GLIB_DEFAULT_PRINT_VIEW = 49;

// Set by the cancel button, the abort procedure or a failed drawing on the printer; read by
// the drawing thread.
extern std::atomic<int> GLIB_PrintCancelFlag;

// 0 when the job is open, 1 when cancelled or failed.
int GLIB_PrintOpen(short view, const char* documentName, const GLIB_PAGE_LAYOUT* layout);
void GLIB_PrintClose();
void GLIB_PrintText(const char* text);
void GLIB_PrintTextLines(const char* format, ...);
void GLIB_PrintNewPage();
void GLIB_PrintHardCopy(HBITMAP bitmap, int width, int height);
// The cancel flag while the printer is the current device, else 0.
int GLIB_PrintCancelled();
void GLIB_PrintAbortOnError(DWORD code);
void GLIB_PrintStatus(const char* text);
void GLIB_PrintReset(int forgetPrinter);
// The printer is the current device.
bool GLIB_PrintIsCurrent();
// Drawing thread: a failed drawing on the printer is noted and cancels the job; the GUI thread
// reports it (GLIB_PrintReportPending) after the next flush.
void GLIB_PrintNoteError(DWORD code);
void GLIB_PrintReportPending();

// Page geometry of a layout; 0 when usable, 1 when the layout gives no cell of at least one pixel.
int GLIB_PrintComputeGeometry(const GLIB_PAGE_LAYOUT* layout, const GLIB_PRINTER_CAPS* caps, GLIB_PAGE_GEOMETRY* out);
// Writes the non-zero layout values into a device mode.
void GLIB_PrintApplyLayout(DEVMODEA* mode, const GLIB_PAGE_LAYOUT* layout);
// The progress window of the job (null when none; GLIB_PrintProgressHooks, glib/glib_hooks.h).
HWND GLIB_PrintProgressWindow();

