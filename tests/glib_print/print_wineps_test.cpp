// A print job end to end on Wine's PostScript driver: a printer with the port FILE: is added at
// test time, the job is written to a PostScript file, and Ghostscript renders its pages.
#include <gtest/gtest.h>
#include "support/wine_printer.h"
#include <windows.h>
#include <winspool.h>
#include <objidl.h>
#include <gdiplus.h>
#include <string>
#include <vector>
#include "glib/device_slots.h"
#include "glib/glib_fixture.h"
#include "glib/glib_print.h"
#include "seams/seams_print.h"
#include "support/seam_override.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

const wchar_t kPrinter[] = L"KovaTestPS";
std::string g_output;

std::string TempDir()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return dir;
}


// Adds the PostScript printer (driver file, driver, printer on FILE:); false when Wine refuses.
bool InstallPrinter()
{
    const std::string ppd = TEST_GhostscriptPpd();
    if (ppd.empty())
        return false;
    wchar_t driverDir[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(NULL, NULL, 1, (LPBYTE)driverDir, sizeof driverDir, &needed))
        return false;
    std::wstring target = std::wstring(driverDir) + L"\\ghostpdf.ppd";
    std::wstring source(ppd.begin(), ppd.end());
    CopyFileW(source.c_str(), target.c_str(), FALSE);
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = (LPWSTR)L"Wine PostScript Driver";
    driver.pDriverPath = (LPWSTR)L"wineps.drv";
    driver.pConfigFile = (LPWSTR)L"wineps.drv";
    driver.pDataFile = (LPWSTR)L"ghostpdf.ppd";
    if (!AddPrinterDriverW(NULL, 3, (LPBYTE)&driver) && GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return false;
    PRINTER_INFO_2W info = {};
    info.pPrinterName = (LPWSTR)kPrinter;
    info.pDriverName = (LPWSTR)L"Wine PostScript Driver";
    info.pPortName = (LPWSTR)L"FILE:";
    info.pPrintProcessor = (LPWSTR)L"WinPrint";
    info.pDatatype = (LPWSTR)L"RAW";
    HANDLE printer = AddPrinterW(NULL, 2, (LPBYTE)&info);
    if (printer)
        ClosePrinter(printer);
    else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
        return false;
    HDC dc = CreateDCW(NULL, kPrinter, NULL, NULL);
    if (!dc)
        return false;
    DeleteDC(dc);
    return true;
}

// The print dialog of a person who accepts the test printer.
BOOL WINAPI AcceptTestPrinter(LPPRINTDLGA pd)
{
    if (pd->Flags & PD_RETURNDEFAULT)
        return TRUE;
    pd->hDC = CreateDCW(NULL, kPrinter, NULL, NULL);
    return pd->hDC != NULL;
}

// The spooler writes the port FILE: to the test's file.
int WINAPI StartDocToFile(HDC dc, const DOCINFOA* info)
{
    DOCINFOA copy = *info;
    copy.lpszOutput = g_output.c_str();
    return StartDocA(dc, &copy);
}

// Runs Ghostscript on the PostScript file: page PNGs at 30 dpi; false when gs is missing.
bool Render(const std::string& ps, const std::string& pattern)
{
    if (GetFileAttributesA("Z:\\usr\\bin\\gs") == INVALID_FILE_ATTRIBUTES)
        return false;
    std::string done = ps + ".done";
    DeleteFileA(done.c_str());
    std::string cmd = "Z:\\bin\\sh -c \"/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r30 -sOutputFile='" +
                      TEST_UnixPath(pattern) + "' '" + TEST_UnixPath(ps) + "' > /dev/null 2>&1; touch '" + TEST_UnixPath(done) + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine does not wait for a Unix process: the marker file tells that it ended.
    for (int i = 0; i < 400 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    DeleteFileA(done.c_str());
    return true;
}

// Dark pixels of a rendered page inside a rectangle given in fractions of the page.
int DarkPixels(const std::string& png, double l, double t, double r, double b, int* width = nullptr)
{
    GLIB_GdiplusStartup();
    std::wstring w(png.begin(), png.end());
    GpBitmap* bmp = nullptr;
    if (GdipCreateBitmapFromFile(w.c_str(), &bmp) != Ok)
        return -1;
    UINT W = 0, H = 0;
    GdipGetImageWidth(bmp, &W);
    GdipGetImageHeight(bmp, &H);
    if (width)
        *width = (int)W;
    int n = 0;
    for (UINT y = (UINT)(t * H); y < (UINT)(b * H); ++y)
        for (UINT x = (UINT)(l * W); x < (UINT)(r * W); ++x) {
            ARGB c = 0;
            GdipBitmapGetPixel(bmp, x, y, &c);
            n += ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 300;
        }
    GdipDisposeImage(bmp);
    return n;
}

}  // namespace

class PostScriptPrint : public MemoryDevice {};

TEST_F(PostScriptPrint, TextPagesReachThePrinterFile)
{
    if (!InstallPrinter())
        GTEST_SKIP() << "Wine refused the PostScript printer";
    SeamOverride<decltype(SEAM_PrintDlgA)> dialog(SEAM_PrintDlgA, AcceptTestPrinter);
    SeamOverride<decltype(SEAM_StartDocA)> startDoc(SEAM_StartDocA, StartDocToFile);
    const std::string dir = TempDir();
    g_output = dir + "kova_print.ps";
    DeleteFileA(g_output.c_str());
    GLIB_PrintReset(1);
    // Letter at 300 dpi; margins of 20 mm, 20 lines of 40 characters per page.
    GLIB_PAGE_LAYOUT layout = {0, 0, 0, 0, 200, 200, 200, 200, 1, 20, 40, 1};
    ASSERT_EQ(GLIB_PrintOpen(-1, "LIST", &layout), 0);
    EXPECT_EQ(GLIB_Print.page.linesPerPage, 20);
    for (int i = 0; i < 30; ++i)
        GLIB_PrintTextLines("MMMMMMMMMMMMMMMMMMMM %02d\n", i);
    GLIB_PrintClose();
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(g_output.c_str(), GetFileExInfoStandard, &data)) << "no PostScript file";
    EXPECT_GT(data.nFileSizeLow, 1000u);
    const std::string pattern = dir + "kova_page%d.png";
    for (int p = 1; p <= 3; ++p)
        DeleteFileA((dir + "kova_page" + std::to_string(p) + ".png").c_str());
    if (!Render(g_output, pattern))
        GTEST_SKIP() << "Ghostscript is not installed";
    const std::string page1 = dir + "kova_page1.png", page2 = dir + "kova_page2.png", page3 = dir + "kova_page3.png";
    EXPECT_NE(GetFileAttributesA(page1.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(page2.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(page3.c_str()), INVALID_FILE_ATTRIBUTES) << "30 lines fill two pages";
    // Text inside the margins (20 mm of 216 mm is about 9 % of the width), none in the top margin.
    EXPECT_GT(DarkPixels(page1, 0.09, 0.07, 0.6, 0.5), 50);
    EXPECT_EQ(DarkPixels(page1, 0.0, 0.0, 1.0, 0.05), 0);
    EXPECT_EQ(DarkPixels(page1, 0.0, 0.0, 0.06, 1.0), 0);
    // Page 2 holds 10 lines: its lower half is empty.
    EXPECT_GT(DarkPixels(page2, 0.09, 0.07, 0.6, 0.3), 20);
    EXPECT_EQ(DarkPixels(page2, 0.0, 0.6, 1.0, 1.0), 0);
    DeleteFileA(g_output.c_str());
    DeleteFileA(page1.c_str());
    DeleteFileA(page2.c_str());
}
