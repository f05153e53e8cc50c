// The settings dialog and the print and raster-file output of the 3D view: their tables, the
// dialogs driven as a person would, files read back by independent readers, a page printed on
// a memory printer.
#include "view3d_fixture.h"

#include <gdiplus.h>
#include <tiffio.h>
#include <climits>

#include "dialog_driver.h"
#include "glib_print/print_fixture.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "view3d/view3d_output.h"
#include "view3d/view3d_settings.h"

using namespace v3d;

namespace {
// Drives the settings and output dialogs of the 3D view from scripts and checks what comes out. A
// test posts message 0x8001 to the view window, with 0 for the settings and 3 for the output, and
// pumps messages; the timer of a DialogDriver then finds the modal dialog and runs the script
// inside it. The driver must therefore exist before the pumping and outlive it. Raster files go to
// the path in g_savePath and are read back by libtiff and GDI+, while printed pages are kept by
// FakePrinter.
const double kPi = 3.14159265358979323846;
std::string g_savePath;
// Takes the place of the system's file dialog: it hands over g_savePath at once, and an empty path
// acts as a cancelled dialog. lstrcpynA cuts the path to the caller's buffer and always terminates
// it.
BOOL WINAPI FakeSave(LPOPENFILENAMEA ofn)
{
    if (g_savePath.empty()) return FALSE;
    lstrcpynA(ofn->lpstrFile, g_savePath.c_str(), ofn->nMaxFile);
    return TRUE;
}
}  // namespace

TEST(View3dSettings, BudgetTextsBothWays)
{
    // Budgets are typed in units of 10000, and 詳細 stands for no limit, kept as INT_MAX. 214748
    // gives 2147480000, which still fits in an int; 214749 would give 2147490000 and is held at
    // INT_MAX instead of overflowing.
    const struct {
        const char* text;
        int ok, budget;
    } cases[] = {{"詳細", 1, INT_MAX}, {"1", 1, 10000}, {"25", 1, 250000}, {"1000", 1, 10000000},
                 {"214748", 1, 2147480000}, {"214749", 1, INT_MAX}, {"100000", 1, 1000000000},
                 {"0", 0, 0}, {"-5", 0, 0}, {"abc", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        int b = -1;
        EXPECT_EQ(c.ok, GL3D_ReadBudget(c.text, &b)) << c.text;
        // The number is compared only after success, so a refused text leaves its value open.
        if (c.ok) {
            EXPECT_EQ(c.budget, b) << c.text;
        }
    }
    EXPECT_EQ("詳細", GL3D_BudgetText(INT_MAX));
    EXPECT_EQ("250", GL3D_BudgetText(2500000));
    EXPECT_EQ("50", GL3D_BudgetText(500000));
}

TEST(View3dOutput, SizeEstimatesAndResolutionLimits)
{
    const double mm300 = 1000 / 300.0 * 25.4;  // 1000 pixels at 300 dpi
    // Sizes are in millimetres. Each row of 24-bit pixels is padded to a multiple of 4 bytes: 10
    // pixels take 30 bytes, stored as 32, so 10 rows make 320. A size that is too large gives an
    // empty text, while an unusable resolution gives the asterisks.
    const struct {
        double w, h;
        const char* dpi;
        const char* text;
    } cases[] = {
        {mm300, mm300, "300", "(ｻｲｽﾞ 約 2.9 MB)"},                 // 3,000,000 bytes
        {mm300 / 100, mm300 / 100, "300", "(ｻｲｽﾞ 約 320 ﾊﾞｲﾄ)"},    // 10 x 10: rows of 32 bytes
        {mm300 / 10, mm300 / 10, "300", "(ｻｲｽﾞ 約 29.3 KB)"},       // 100 x 100: 30,000 bytes
        {mm300 * 0.2, mm300 * 0.2, "300", "(ｻｲｽﾞ 約 117.2 KB)"},    // 200 x 200: 120,000 bytes
        {1000, 1000, "30000", ""},                                 // beyond 2^41 bytes
        {300, 200, "30000", "(ｻｲｽﾞ 約 233.9 GB)"},
        {100, 100, "30000", "(ｻｲｽﾞ 約 39.0 GB)"},
        {100, 100, "abc", "(ｻｲｽﾞ ****)"},
        {100, 100, "0", "(ｻｲｽﾞ ****)"},
        {100, 100, "30001", "(ｻｲｽﾞ ****)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, GL3D_SizeEstimateText(c.w, c.h, c.dpi)) << c.dpi << " " << c.w;
    // 100 mm at 30000 dpi: 118110 x 118110 pixels, rows of 354332 bytes.
    const long long px = llround(100 / 25.4 * 30000), bytes = px * ((px * 24 + 31) / 32 * 4);
    char t[64];
    snprintf(t, sizeof t, "(ｻｲｽﾞ 約 %.1f GB)", bytes / (1024.0 * 1024.0 * 1024.0));
    EXPECT_EQ(t, GL3D_SizeEstimateText(100, 100, "30000"));
    // The results are 1 for a usable value, 2 for one above 30000, 3 for zero or less and 0 for a
    // text that is no number.
    const struct {
        const char* text;
        int result;
    } dpis[] = {{"30000", 1}, {"30001", 2}, {"0", 3}, {"-1", 3}, {"1", 1}, {"abc", 0}, {"", 0}};
    for (const auto& d : dpis) {
        int v = 0;
        EXPECT_EQ(d.result, GL3D_ReadDpi(d.text, &v)) << d.text;
    }
    BITMAPINFOHEADER* h = GL3D_MakeDibHeader(101, 7);
    ASSERT_TRUE(h != nullptr);
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biPlanes, 1);
    // 101 pixels need 303 bytes, padded to 304, for each of the 7 rows.
    EXPECT_EQ(h->biSizeImage, 7u * 304);
    // The header comes from global memory and belongs to the caller.
    GlobalFree(h);
}

TEST_F(Scene, SettingsDialogChecksTheAngleAndTheBudgetsAndTheViewFollows)
{
    FakeMessageBoxes boxes;
    Open();
    std::vector<std::string> shownTexts;
    // The script runs later, from the timer, so it captures by reference variables that live until
    // the end of the test. A failed ASSERT inside it ends only the script; the driver then closes
    // the dialog and records a failure.
    DialogDriver driver("設定", [&](HWND d) {
        std::vector<HWND> edits = Children(d, "Edit");
        std::vector<HWND> combos = Children(d, "ComboBox");
        ASSERT_EQ(1u, edits.size());
        ASSERT_EQ(4u, combos.size());
        EXPECT_EQ("60", TextOf(edits[0])) << "the camera's angle in degrees";
        // The texts are copied here, because the controls are gone by the time they are compared.
        for (HWND c : combos) shownTexts.push_back(TextOf(c));
        EXPECT_EQ(16, (int)SendMessageA(combos[0], CB_GETCOUNT, 0, 0));
        HWND update = ButtonOf(d, " 更 新 ");
        ASSERT_TRUE(update != NULL);
        Type(edits[0], "121");
        Press(update);
        EXPECT_EQ(1u, boxes.Count()) << "121 degrees are refused";
        Type(edits[0], "0");
        Press(update);
        EXPECT_EQ(2u, boxes.Count());
        // 120 is the largest angle allowed, so only the budget can hold the dialog open at this
        // press.
        Type(edits[0], "120");
        Type(combos[1], "abc");
        Press(update);
        EXPECT_EQ(2u, boxes.Count()) << "an unreadable budget keeps the dialog without a message";
        EXPECT_TRUE(IsWindow(d));
        Type(combos[1], "詳細");
        // The boxes come in the order points moving, points at rest, triangles moving, triangles
        // at rest. The 5 typed here is checked below as 50000.
        Type(combos[0], "5");
        // The axes are on by default, so one click switches them off.
        Press(ButtonOf(d, "XYZ軸描画"));
        Press(update);
    });
    // Posted and not sent: a sent message would return only after the modal dialog had closed.
    PostMessageA(view->window, 0x8001, 0, 0);
    Pump(800);
    ASSERT_EQ(1, DialogDriver::runs) << "the dialog showed";
    ASSERT_EQ(4u, shownTexts.size());
    // llvmpipe: the fast budgets, shown in units of 10000.
    EXPECT_EQ("100", shownTexts[0]);
    EXPECT_EQ("1000", shownTexts[1]);
    EXPECT_EQ("50", shownTexts[2]);
    EXPECT_EQ("500", shownTexts[3]);
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_EQ("水平視野角は1～120度の範囲で指定して下さい。", boxes.Boxes()[0].text);
    EXPECT_EQ("警告", boxes.Boxes()[0].caption);
    EXPECT_EQ(view->settings.viewAngleDegrees, 120);
    EXPECT_NEAR(view->camera.viewAngle, 120 * kPi / 180, 1e-12);
    EXPECT_EQ(view->settings.pointsStill, INT_MAX);
    EXPECT_EQ(view->settings.pointsMoving, 50000);
    EXPECT_EQ(view->settings.drawAxes, 0);
    // The view was drawn again with the new angle and without axes.
    Pump(200);
    Image im = Capture(view->window);
    size_t red = 0;
    // The X axis is drawn in pure red, so a single pixel of exactly that colour would show that
    // the axes are still there.
    for (unsigned p : im.px) red += p == 0xFF0000;
    EXPECT_EQ(0u, red) << "no X axis";
    // Cancel keeps everything.
    DialogDriver cancel("設定", [&](HWND d) {
        Type(Children(d, "Edit")[0], "30");
        Press(ButtonOf(d, " ｷｬﾝｾﾙ "));
    });
    PostMessageA(view->window, 0x8001, 0, 0);
    Pump(800);
    // The second driver set the counter back to 0, so this 1 counts the cancelled dialog alone.
    EXPECT_EQ(1, DialogDriver::runs);
    EXPECT_NEAR(view->camera.viewAngle, 120 * kPi / 180, 1e-12);
}

namespace {
// Runs the output command with the raster file chosen at a resolution.
void SaveThroughTheDialog(GL3D_VIEW_CLASS* view, const char* dpi, std::vector<std::string>* estimates)
{
    // The script goes through a refused resolution first and then the wanted one, leaving one
    // estimate text for each in the caller's list.
    DialogDriver driver("印刷", [=](HWND d) {
        HWND file = ButtonOf(d, "ﾗｽﾀﾌｧｲﾙ出力");
        ASSERT_TRUE(file != NULL);
        HWND combo = Children(d, "ComboBox")[0];
        EXPECT_FALSE(IsWindowEnabled(combo)) << "the printer is first; the resolution is for raster files only";
        Press(file);
        EXPECT_TRUE(IsWindowEnabled(combo));
        Type(combo, "30001");
        // The dialog is sent the change notification that typing would raise, so that it works out
        // the estimate before the text is read.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE), (LPARAM)combo);
        std::vector<HWND> statics = Children(d, "Static");
        ASSERT_FALSE(statics.empty());
        // The estimate is the last static control of the dialog, so a static added after it would
        // break this lookup.
        estimates->push_back(TextOf(statics.back()));
        Press(ButtonOf(d, "開  始"));
        EXPECT_TRUE(IsWindow(d)) << "30001 dpi is refused";
        Type(combo, dpi);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE), (LPARAM)combo);
        estimates->push_back(TextOf(statics.back()));
        // This press must end the dialog; if it stays open, the driver reports that.
        Press(ButtonOf(d, "開  始"));
    });
    PostMessageA(view->window, 0x8001, 3, 0);
    Pump(3000);
    EXPECT_EQ(1, DialogDriver::runs) << "the output dialog showed";
}

// The pixels of a TIFF, rows from the top, as 0x00RRGGBB.
std::vector<unsigned> TiffPixels(TIFF* t, uint32_t w, uint32_t h)
{
    // The width is widened before the multiplication, so a large picture does not overflow 32
    // bits. libtiff fills each element with the four channels packed together, which the TIFFGet
    // macros take apart.
    std::vector<uint32_t> abgr((size_t)w * h);
    // A failed read gives an empty list, which the caller notices by its size.
    if (!TIFFReadRGBAImageOriented(t, w, h, abgr.data(), ORIENTATION_TOPLEFT, 0)) return {};
    std::vector<unsigned> out(abgr.size());
    for (size_t i = 0; i < abgr.size(); ++i)
        out[i] = Image::Rgb(TIFFGetR(abgr[i]), TIFFGetG(abgr[i]), TIFFGetB(abgr[i]));
    return out;
}
}  // namespace

TEST_F(Scene, RasterFilesHaveTheSizeAndResolutionAndShowTheView)
{
    FakeMessageBoxes boxes;
    SeamOverride<decltype(SEAM_GetSaveFileNameA)> save(SEAM_GetSaveFileNameA, FakeSave);
    Open();
    HDC screen = GetDC(NULL);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(NULL, screen);
    const int cw = W(), ch = H();
    // The file keeps the physical size of the window: 800 pixels on a 96 ppi screen are 8.33
    // inches, or 1250 pixels at 150 dpi.
    const long expectW = lround(150.0 * cw / ppi), expectH = lround(150.0 * ch / ppi);
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);

    // TIFF, read back by libtiff.
    g_savePath = std::string(dir) + "\\view3d_out.tif";
    // A file left by an earlier run would otherwise pass for the output of this one.
    DeleteFileA(g_savePath.c_str());
    std::vector<std::string> estimates;
    SaveThroughTheDialog(view, "150", &estimates);
    ASSERT_EQ(1u, boxes.Count()) << "the refusal of 30001 dpi";
    EXPECT_EQ("出力品質の値(DPI)が大きすぎます。", boxes.Boxes()[0].text);
    ASSERT_EQ(2u, estimates.size());
    EXPECT_EQ("(ｻｲｽﾞ ****)", estimates[0]);
    const double wmm = cw / (double)ppi * 25.4, hmm = ch / (double)ppi * 25.4;
    EXPECT_EQ(GL3D_SizeEstimateText(wmm, hmm, "150"), estimates[1]);
    TIFF* t = TIFFOpen(g_savePath.c_str(), "r");
    ASSERT_TRUE(t != nullptr) << g_savePath;
    uint32_t tw = 0, th = 0;
    float xres = 0, yres = 0;
    uint16_t unit = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &th);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    EXPECT_EQ((long)tw, expectW);
    EXPECT_EQ((long)th, expectH);
    EXPECT_NEAR(xres, 150.0, 0.5);
    EXPECT_NEAR(yres, 150.0, 0.5);
    EXPECT_EQ(unit, RESUNIT_INCH);
    // The picture: background in the corner, the lit surface below the centre, in its colour
    // order (red first).
    std::vector<unsigned> tp = TiffPixels(t, tw, th);
    ASSERT_EQ(tp.size(), (size_t)tw * th);
    // Rows run from the top, because the picture was read with a top-left orientation.
    auto TiffPixel = [&](TIFF*, int px, int py, int) { return tp[(size_t)py * tw + px]; };
    EXPECT_EQ(TiffPixel(t, 2, th - 3, tw), 0xFFFFFFu);
    int x, y;
    ASSERT_TRUE(Pixel(X0 + 6, Y0 + 2, Z0, &x, &y));  // off the axes
    // The point is found in window pixels and scaled to the file, since both show the same view at
    // different resolutions.
    const int bx = (int)(x * (double)tw / cw), by = (int)(y * (double)th / ch);
    EXPECT_TRUE(Near(TiffPixel(t, bx, by, tw), LitSurface(data->tinEntries[0].style.surfaceColour), 8))
        << Hex(TiffPixel(t, bx, by, tw));
    TIFFClose(t);

    // PNG, read back by GDI+.
    g_savePath = std::string(dir) + "\\view3d_out.png";
    DeleteFileA(g_savePath.c_str());
    SaveThroughTheDialog(view, "300", &estimates);
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
    {
        // The bitmap lives in its own block because GDI+ objects must be destroyed before
        // GdiplusShutdown.
        std::wstring wpath(g_savePath.begin(), g_savePath.end());
        Gdiplus::Bitmap png(wpath.c_str());
        ASSERT_EQ(Gdiplus::Ok, png.GetLastStatus());
        EXPECT_EQ((long)png.GetWidth(), lround(300.0 * cw / ppi));
        EXPECT_EQ((long)png.GetHeight(), lround(300.0 * ch / ppi));
        // PNG stores whole pixels per metre, 11811 for 300 dpi, so the value read back is not
        // exactly 300.
        EXPECT_NEAR(png.GetHorizontalResolution(), 300.0, 1.0);
        Gdiplus::Color c;
        png.GetPixel((int)(x * (double)png.GetWidth() / cw), (int)(y * (double)png.GetHeight() / ch), &c);
        EXPECT_TRUE(Near(Image::Rgb(c.GetR(), c.GetG(), c.GetB()), LitSurface(data->tinEntries[0].style.surfaceColour), 8))
            << Hex(Image::Rgb(c.GetR(), c.GetG(), c.GetB())) << " at " << x << "," << y;
    }
    Gdiplus::GdiplusShutdown(token);

    // The view still draws afterwards.
    view->camera.background[0] = view->camera.background[1] = view->camera.background[2] = 0.0f;
    Pump(100);
    EXPECT_EQ(0, GL3D_Redraw(view, 0));
    Image im = Capture(view->window);
    // The black corner shows that the window was drawn anew after the output and is not an old
    // picture.
    EXPECT_EQ(im.At(im.w - 3, im.h - 3), 0u);
    EXPECT_TRUE(Near(im.At(x, y), LitSurface(data->tinEntries[0].style.surfaceColour), 4));
    // From here on the fake file dialog acts as cancelled again.
    g_savePath.clear();
}

// The printer is a memory DC of a page (FakePrinter): 560 x 760 printable pixels at 100 dpi.
class Print3d : public PrintTest {
protected:
    REGISTERED_DATA_CLASS* data = nullptr;
    void SetUp() override
    {
        PrintTest::SetUp();
        data = new REGISTERED_DATA_CLASS;
        DATA_Registered = data;
        // A flat square of 40 x 40 at height 0. Points are added row by row from the south, so 0
        // and 1 are the southern corners and 2 and 3 the northern ones, and the triangles share
        // the diagonal from 0 to 3.
        KEP_LIB_SUB_CLASS* lib = KEP_RecreateLibrary(&data->surfaceObjects[0]);
        lib->KEP_Open(NULL);
        lib->KEP_DeleteData(1);
        lib->KEP_AddPointStart();
        for (int r = 0; r <= 1; ++r)
            for (int c = 0; c <= 1; ++c) lib->KEP_AddPoint(100 + 40 * c, 200 + 40 * r, 0, nullptr);
        ASSERT_EQ(0, lib->KEP_AddPointEnd());
        lib->KEP_AddTinStart();
        lib->KEP_AddTin(0, 1, 3);
        lib->KEP_AddTin(0, 3, 2);
        ASSERT_EQ(0, lib->KEP_AddTinEnd());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the data is deleted, so nothing can reach the
        // object through it afterwards.
        DATA_Registered = nullptr;
        delete data;
        PrintTest::TearDown();
    }
};

TEST_F(Print3d, ThePagePrintsTheViewInsideTheMarginsAt300Dpi)
{
    FakeMessageBoxes boxes;
    GL3D_OpenView(data);
    GL3D_VIEW_CLASS* view = GL3D_ViewOf(data);
    ASSERT_TRUE(view->open);
    Pump(200);
    DialogDriver driver("印刷", [](HWND d) {
        // The printer is the default destination; its resolution is not the dialog's.
        Type(Children(d, "ComboBox")[0], "1200");
        Press(ButtonOf(d, "開  始"));
    });
    PostMessageA(view->window, 0x8001, 3, 0);
    Pump(3000);
    ASSERT_EQ(1, DialogDriver::runs);
    EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Boxes()[0].text : "");
    ASSERT_EQ(1u, FakePrinter::pages.size());
    bool started = false;
    for (const std::string& c : FakePrinter::calls) started |= c == "StartDoc ZELs-3D-TIN";
    EXPECT_TRUE(started);
    // EndDoc as the last call shows that the job was completed and not aborted.
    EXPECT_EQ("EndDoc", FakePrinter::calls.back());
    // Margins of 10 mm at 100 dpi: 39 pixels; outside them nothing is printed.
    const int W = FakePrinter::printableWidth, H = FakePrinter::printableHeight, m = 39;
    // 10 mm / 25.4 x 100 is 39.4, cut to 39.
    const std::vector<unsigned>& page = FakePrinter::pages[0];
    size_t outside = 0, surface = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            unsigned v = page[(size_t)y * W + x] & 0xFFFFFF;
            bool in = x >= m && x < W - m && y >= m && y < H - m;
            if (!in) outside += v != 0xFFFFFF;
            unsigned r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
            // The bounds describe the orange of the surface with room for the lighting: strong
            // red, middling green and hardly any blue.
            surface += in && r > 200 && g > 90 && g < 140 && b < 30;
        }
    EXPECT_EQ(0u, outside);
    // One twentieth of the area inside the margins, about 16400 pixels on a page of 560 x 760, is
    // enough to rule out a blank page or stray pixels.
    EXPECT_GT(surface, (size_t)((W - 2 * m) * (H - 2 * m) / 20)) << "the orange surface fills part of the page";
    // The view draws again on its window.
    EXPECT_EQ(0, GL3D_Redraw(view, 0));
    // The view is closed while its data still exists; TearDown deletes the data.
    GL3D_CloseView(view);
}
