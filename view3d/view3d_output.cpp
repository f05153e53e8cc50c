// Printing and raster-file output of the 3D view.
#include "view3d/view3d_output.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "glib/glib_device.h"
#include "glib/glib_print.h"
#include "glib/glib_rasterfile.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "ui/dlg_layout.h"
#include "view3d/gl_context.h"

namespace {
const char kModule[] = "WinOpenGL";
// These are suggestions only. The field can be typed into, and GL3D_ReadDpi decides what is
// accepted.
const char* const kDpiEntries[] = {"150", "300", "600", "1200", "2400"};

// Shown when the bitmap or its pixel copy cannot be allocated, as a smaller resolution or paper
// needs less memory.
void Advice()
{
    MSG_Box(APP_BoxOwner(), "\n  印刷解像度又は用紙サイズを小さくして下さい。 \n", "警告", MB_TASKMODAL);
}

// Edits the copy in work. DescribeRows creates the controls and keeps their ids, OnControlsBound
// fills them from work, and a valid start click writes them back and ends with 1. The millimetre
// size must be set before the dialog runs because the estimate uses it.
class GL3D_OUTPUT_DIALOG : public DLG_LAYOUT_CLASS {
public:
    GL3D_OUTPUT_SETTINGS work = {0, 300};
    double widthMm = 0, heightMm = 0;
    // Storage the layout binds to the buttons. The choice itself is read from the radio buttons
    // with IsDlgButtonChecked.
    unsigned char printer = 0, file = 0, dummy = 0;
    UINT printerId = 0, fileId = 0, dpiId = 0, estimateId = 0, startId = 0, stopId = 0;

    int DescribeRows() override
    {
        layoutStyle = 0x90C808C0;
        DLG_CONTROL_KIND radio = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON};
        DLG_CONTROL_KIND combo = {DLG_TYPE_TEXT, DLG_CLASS_COMBOBOX, 0,
                                  (int)(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN)};
        DLG_CONTROL_KIND button = {DLG_TYPE_U8, DLG_CLASS_BUTTON, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
        DLG_AddStaticText(DLG_StartRow(this), WS_CHILD | WS_VISIBLE | SS_LEFT, "出力先を指定してください。", -1, 0, 0);
        DLG_CONTROL_ROW* row = DLG_StartRow(this);
        // CheckRadioButton works on the id range from printerId to fileId, so these two buttons
        // must stay neighbours in this order.
        printerId = DLG_AddControl(row, &printer, "ﾌﾟﾘﾝﾀｰ出力", radio, 60, 0, 4);
        fileId = DLG_AddControl(row, &file, "ﾗｽﾀﾌｧｲﾙ出力", radio, 60, 0, 0);
        row = DLG_StartRow(this);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "出力品質 : ", -1, 0, 0);
        DLG_STRINGS entries;
        for (const char* e : kDpiEntries)
            entries.Add(e);
        dpiId = DLG_AddControl(row, &dpiText, nullptr, combo, 40, 0, 0);
        DLG_SetControlList(row, dpiId, &entries);
        DLG_AddStaticText(row, WS_CHILD | WS_VISIBLE | SS_LEFT, "dpi", -1, 2, 0);
        estimateId = DLG_AddStaticText(DLG_StartRow(this), WS_CHILD | WS_VISIBLE | SS_LEFT, "", 124, 0, 0);
        row = DLG_StartRow(this);
        startId = DLG_AddControl(row, &dummy, "開  始", button, 40, 0, 4);
        stopId = DLG_AddControl(row, &dummy, "中  止", button, 40, 0, 0);
        return 0;
    }

    int OnControlsBound(int rows) override
    {
        CheckRadioButton(window, printerId, fileId, work.destination == 1 ? fileId : printerId);
        char t[16];
        snprintf(t, sizeof t, "%d", work.dpi);
        HWND combo = GetDlgItem(window, dpiId);
        // The search covers the whole list. A listed value such as 300 is selected, while one such
        // as 450 is put into the edit field as text.
        LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)t);
        if (at != CB_ERR)
            SendMessageA(combo, CB_SETCURSEL, at, 0);
        else
            SetWindowTextA(combo, t);
        // Comes after the resolution field is filled, since the estimate is computed from its
        // text.
        Update();
        return DLG_LAYOUT_CLASS::OnControlsBound(rows);
    }

    // What the resolution field shows (a list choice reaches it after its notification).
    std::string DpiText()
    {
        char t[64] = "";
        GetWindowTextA(GetDlgItem(window, dpiId), t, sizeof t);
        return t;
    }

    // The resolution and the estimate only for a raster file.
    void Update()
    {
        const bool toFile = IsDlgButtonChecked(window, fileId) == BST_CHECKED;
        EnableWindow(GetDlgItem(window, dpiId), toFile);
        SetDlgItemTextA(window, estimateId,
                        toFile ? GL3D_SizeEstimateText(widthMm, heightMm, DpiText().c_str()).c_str() : "");
    }

    void OnComboEditChange(int) override { Update(); }
    void OnComboSelChange(int) override
    {
        // The selection reaches the edit text after this notification.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(0xFFFE, BN_CLICKED), 0);
    }

    void OnButtonClicked(int id) override
    {
        // 0xFFFE belongs to no control. OnComboSelChange posts it so that the update runs once the
        // chosen text has reached the field.
        if ((UINT)id == printerId || (UINT)id == fileId || id == 0xFFFE) {
            Update();
            return;
        }
        if ((UINT)id == stopId) {
            DLG_End(this, 0);
            return;
        }
        if ((UINT)id != startId)
            return;
        int dpi = 0;
        // The text is checked for printer output too. An unreadable value and one of 0 or less
        // share a message, and the dialog stays open for a correction.
        switch (GL3D_ReadDpi(DpiText().c_str(), &dpi)) {
        case 2:
            MSG_Box(APP_BoxOwner(), "出力品質の値(DPI)が大きすぎます。", "エラー", MB_ICONHAND | MB_TASKMODAL);
            return;
        case 0:
        case 3:
            MSG_Box(APP_BoxOwner(), "出力品質の値(DPI)が小さすぎます。", "エラー", MB_ICONHAND | MB_TASKMODAL);
            return;
        }
        work.destination = IsDlgButtonChecked(window, fileId) == BST_CHECKED ? 1 : 0;
        // GL3D_ReadDpi accepts at most 30000, which fits a short.
        work.dpi = (short)dpi;
        DLG_End(this, 1);
    }

private:
    CString dpiText;
};

// Owns its GDI handles but has no destructor, so whoever fills it must call Free. Free resets the
// fields, and a second call then does nothing.
struct Bitmap {
    HDC dc = NULL;
    HBITMAP section = NULL;
    HGDIOBJ previous = NULL;
    void* bits = nullptr;
    void Free()
    {
        // A bitmap cannot be deleted while it is selected in a DC, so the earlier object goes back
        // in first, then the section and the DC are deleted.
        if (dc && previous)
            SelectObject(dc, previous);
        if (section)
            DeleteObject(section);
        if (dc)
            DeleteDC(dc);
        *this = Bitmap();
    }
};

// A memory DC with a 32-bit DIB section selected (the GL rendering through Wine's DIB driver
// gives the right channel order at 32 bits); 0 after the messages when it cannot be made.
int MakeBitmap(HDC like, long width, long height, Bitmap* b)
{
    b->dc = CreateCompatibleDC(like);
    if (!b->dc) {
        GL_ApiErrorBox(2620, kModule);
        Advice();
        return 0;
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up, the same as in the header from
    // GL3D_MakeDibHeader, so rows can be copied in the same order.
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    b->section = CreateDIBSection(b->dc, &bi, DIB_RGB_COLORS, &b->bits, NULL, 0);
    if (!b->section) {
        GL_ApiErrorBox(2633, kModule);
        // The DC is released here because callers do not call Free after a 0.
        DeleteDC(b->dc);
        b->dc = NULL;
        Advice();
        return 0;
    }
    b->previous = SelectObject(b->dc, b->section);
    return 1;
}
}  // namespace

// Only the leading number counts, so "300dpi" reads as 300, "abc" gives 0 and "-5" gives 3. The
// output value is written only when the result is 1.
int GL3D_ReadDpi(const char* text, int* dpi)
{
    char* end = nullptr;
    // Text beyond the 64-bit range is held at the limit by strtoll and so still ends up as too
    // large or too small.
    const long long v = strtoll(text, &end, 10);
    if (end == text)
        return 0;
    if (v >= 30001)
        return 2;
    if (v <= 0)
        return 3;
    *dpi = (int)v;
    return 1;
}

std::string GL3D_SizeEstimateText(double widthMm, double heightMm, const char* dpiText)
{
    int dpi = 0;
    if (GL3D_ReadDpi(dpiText, &dpi) != 1)
        return "(ｻｲｽﾞ ****)";
    // Millimetres become pixels at 25.4 mm to the inch: 254 by 127 mm at 300 dpi is 3000 by 1500.
    const long long w = std::llround(widthMm / 25.4 * dpi), h = std::llround(heightMm / 25.4 * dpi);
    // Each row of 24-bit pixels is padded to a multiple of 4 bytes. With 3000 pixels a row takes
    // 9000 bytes, and 1500 rows make 13,500,000, shown as 12.9 MB. Headers are not counted.
    const long long bytes = h * ((w * 24 + 31) / 32 * 4);
    char t[64] = "";
    if (bytes <= 2047)
        snprintf(t, sizeof t, "(ｻｲｽﾞ 約 %d ﾊﾞｲﾄ)", (int)bytes);
    else if (bytes < 2LL * 1024 * 1024)
        snprintf(t, sizeof t, "(ｻｲｽﾞ 約 %.1f KB)", bytes / 1024.0);
    else if (bytes < (1LL << 31))
        snprintf(t, sizeof t, "(ｻｲｽﾞ 約 %.1f MB)", bytes / (1024.0 * 1024.0));
    else if (bytes < (1LL << 41))
        snprintf(t, sizeof t, "(ｻｲｽﾞ 約 %.1f GB)", bytes / (1024.0 * 1024.0 * 1024.0));
    return t;
}

int GL3D_OutputDialog(GL3D_OUTPUT_SETTINGS* settings, double widthMm, double heightMm)
{
    GL3D_OUTPUT_DIALOG* dialog = new GL3D_OUTPUT_DIALOG;
    dialog->work = *settings;
    dialog->widthMm = widthMm;
    dialog->heightMm = heightMm;
    const int result = DLG_RunLayoutModal(dialog, "印刷", APP_BoxOwner() ? APP_BoxOwner() : GetActiveWindow());
    // The caller's settings change only after a start click; a cancelled dialog leaves them
    // untouched.
    if (result == 1)
        *settings = dialog->work;
    delete dialog;
    return result;
}

BITMAPINFOHEADER* GL3D_MakeDibHeader(long width, long height)
{
    // For a GMEM_FIXED block the handle is the pointer itself, so callers can pass the header
    // straight to GlobalFree.
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER));
    if (!h)
        return nullptr;
    h->biSize = sizeof *h;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 24;
    h->biCompression = BI_RGB;
    // The product is formed in 64 bits so that a wide bitmap does not overflow on the way. A width
    // of 5 needs 15 bytes and is padded to 16 per row.
    h->biSizeImage = (DWORD)(height * (((long long)width * 24 + 31) / 32 * 4));
    return h;
}

// Borrows the view for one off-screen frame: the window's context is released, a context on a
// memory bitmap takes its place, and the window's DC and context are put back at the end. Failures
// inside the loop leave it with break, not return, so that the last step runs.
BITMAPINFOHEADER* GL3D_RenderBitmap(GL_VIEW_CLASS* v, long width, long height, void** pixels)
{
    *pixels = nullptr;
    HWND window = v->window;
    // Kept because the view's DC has to be set back after the bitmap's context has been used.
    HDC windowDc = v->dc;
    const PIXELFORMATDESCRIPTOR windowFormat = GL3D_WindowPixelFormat();
    // The bitmap is rendered at 32 bits (Wine's DIB driver renders a 24-bit bitmap with red and
    // blue exchanged) and handed out as the 24-bit bitmap of the output.
    PIXELFORMATDESCRIPTOR bitmapFormat = GL3D_BitmapPixelFormat();
    bitmapFormat.cColorBits = 32;
    // The window's near and far and its half vertical angle, before the bitmap's frame.
    GL3D_UpdateEyeAndClip(v);
    // At least 1, so that the aspect ratio never divides by zero before the window has a size.
    const int ww = v->camera.width > 0 ? v->camera.width : 1, wh = v->camera.height > 0 ? v->camera.height : 1;
    const double phi = GL3D_VerticalAngle(v->camera.viewAngle, ww, wh) / 2.0;
    GL3D_ReleaseContext(v);
    Bitmap b;
    BITMAPINFOHEADER* result = nullptr;
    // The second pass happens only when the first found the bitmap larger than the viewport limit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!MakeBitmap(windowDc ? windowDc : GetDC(NULL), width, height, &b))
            break;
        if (GL_CreateContext(v, NULL, b.dc, &bitmapFormat) != 0) {
            GL_DeleteContext(v);
            b.Free();
            break;
        }
        // Values left at 0 count as no known limit, and the size is then not reduced.
        GLint limits[2] = {0, 0};
        {
            GL3D_FP_MASK mask;
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits);
        }
        if (attempt == 0 && limits[0] > 0 && limits[1] > 0 && (width > limits[0] || height > limits[1])) {
            // Shrunk with its aspect kept until both sides fit, and made again at that size.
            const double k = std::fmin((double)limits[0] / width, (double)limits[1] / height);
            // With limits of 16384 by 16384, a request for 20000 by 10000 gives a factor of 0.8192
            // and becomes 16384 by 8192. The checks after it catch a side that rounding carried
            // over the limit.
            width = std::lround(width * k);
            height = std::lround(height * k);
            if (width > limits[0])
                width = limits[0];
            if (height > limits[1])
                height = limits[1];
            // The context refers to the bitmap's DC, so it goes first. Both must go before the
            // next pass, as MakeBitmap overwrites the handles.
            GL_DeleteContext(v);
            b.Free();
            continue;
        }
        double angle = v->camera.viewAngle;
        if (!(width / height < ww / wh))
            angle = 2.0 * std::atan2(width / 2.0, (height / 2.0) / std::tan(phi));
        // Set only around the draw, so that later frames in the window are not treated as output.
        v->outputFrame = 1;
        GL3D_DrawFrame(v, 0, angle, v->camera.nearClip, v->camera.farClip, 0, 0, (int)width, (int)height);
        v->outputFrame = 0;
        {
            GL3D_FP_MASK mask;
            // The pixels are read directly from memory below, so OpenGL must have finished
            // drawing.
            glFinish();
        }
        GL3D_ReleaseContext(v);
        // GDI batches its calls, and a DIB section's bits may be accessed directly only after a
        // flush.
        GdiFlush();
        // The 32-bit rendering as the 24-bit bitmap of the output.
        result = GL3D_MakeDibHeader(width, height);
        // Header and pixels are two separate blocks. If the second cannot be had, the first is
        // freed and the caller gets null, never a header without pixels.
        void* out = result ? GlobalAlloc(GMEM_FIXED, result->biSizeImage ? result->biSizeImage : 1) : nullptr;
        if (!out) {
            if (result)
                GlobalFree(result);
            result = nullptr;
            Advice();
        } else {
            // Source rows are exactly 4 bytes per pixel without padding, while output rows are
            // padded, so each side needs its own step.
            const long stride = GLIB_DibStride(width, 24);
            for (long y = 0; y < height; ++y) {
                const unsigned char* s = (const unsigned char*)b.bits + (size_t)y * width * 4;
                unsigned char* d = (unsigned char*)out + (size_t)y * stride;
                for (long x = 0; x < width; ++x) {
                    // Both formats store blue, green and red in that order; the fourth source byte
                    // is dropped.
                    d[3 * x] = s[4 * x];
                    d[3 * x + 1] = s[4 * x + 1];
                    d[3 * x + 2] = s[4 * x + 2];
                }
            }
            *pixels = out;
        }
        b.Free();
        break;
    }
    // The window's own context again, on every path.
    v->dc = windowDc;
    v->dcWindow = window;
    // A view without a window or DC gets no context back.
    if (window && windowDc)
        GL_CreateContext(v, window, windowDc, &windowFormat);
    return result;
}

void GL3D_PrintOrSave(GL_VIEW_CLASS* v, const char* title)
{
    const int guard = v->inputGuard;
    // The guard is lifted while the command runs, and the destructor of Restore puts the old value
    // back on every return.
    v->inputGuard = 0;
    struct Restore {
        GL_VIEW_CLASS* v;
        int guard;
        ~Restore() { v->inputGuard = guard; }
    } restore{v, guard};
    // Without a window the size stays 0, and a raster request then ends at the size check below.
    RECT r = {0, 0, 0, 0};
    if (v->window)
        GetClientRect(v->window, &r);
    HDC screen = GetDC(NULL);
    const int ppiX = GetDeviceCaps(screen, LOGPIXELSX), ppiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    // The client size at the screen's resolution: 960 pixels at 96 per inch are 254 mm.
    const double widthMm = r.right / (double)ppiX * 25.4, heightMm = r.bottom / (double)ppiY * 25.4;
    GL3D_OUTPUT_SETTINGS settings = {0, 300};  // printer, 300 dpi, each time
    if (GL3D_OutputDialog(&settings, widthMm, heightMm) != 1)
        return;
    // Element 0 is the print resolution, with 300 used when it is not positive. Elements 1 to 4
    // are the left, right, top and bottom margins in millimetres.
    const double printDpi = v->camera.displayParameters[0] > 0 ? v->camera.displayParameters[0] : 300;
    const double marginL = v->camera.displayParameters[1], marginR = v->camera.displayParameters[2];
    const double marginT = v->camera.displayParameters[3], marginB = v->camera.displayParameters[4];
    long width, height;
    CString path;
    HDC printer = NULL;
    if (settings.destination == 1) {
        if (!GLIB_SaveRasterDialog(&path))
            return;
        // The pixels are scaled from screen to output resolution: 960 at 96 per inch become 3000
        // at 300 dpi.
        width = std::lround((double)settings.dpi * r.right / ppiX);
        height = std::lround((double)settings.dpi * r.bottom / ppiY);
    } else {
        // Once this has succeeded, every way out has to pass GLIB_PrintClose.
        if (GLIB_PrintOpen(-1, title, nullptr) != 0)
            return;
        printer = GLIB_Print.printer.hDC;
        const GLIB_PRINTER_CAPS& c = GLIB_Print.caps;
        const double pw = c.printableWidth / (double)c.dpiX * 25.4, ph = c.printableHeight / (double)c.dpiY * 25.4;
        // The bitmap fills the printable area less the margins. For 190 mm with 10 mm on each
        // side, 170 mm at 300 dpi give 2008 pixels.
        width = std::lround((pw - marginL - marginR) / 25.4 * printDpi);
        height = std::lround((ph - marginT - marginB) / 25.4 * printDpi);
    }
    // Reached when the margins use up the page or the client area is empty. It also keeps the
    // divisions by widthMm and heightMm below from meeting a zero.
    if (width <= 0 || height <= 0) {
        if (printer)
            GLIB_PrintClose();
        return;
    }
    void* pixels = nullptr;
    BITMAPINFOHEADER* header = GL3D_RenderBitmap(v, width, height, &pixels);
    if (header) {
        if (printer) {
            const GLIB_PRINTER_CAPS& c = GLIB_Print.caps;
            // Positions on the page use the printer's own resolution, not that of the bitmap: 10
            // mm at 600 dpi are 236 dots. StretchDIBits bridges the difference.
            const int left = (int)std::lround(marginL / 25.4 * c.dpiX), top = (int)std::lround(marginT / 25.4 * c.dpiY);
            const int right = (int)std::lround(marginR / 25.4 * c.dpiX), bottom = (int)std::lround(marginB / 25.4 * c.dpiY);
            SetStretchBltMode(printer, HALFTONE);
            // Windows requires the brush origin to be set after HALFTONE is selected, or the brush
            // can be misaligned.
            SetBrushOrgEx(printer, 0, 0, NULL);
            if (StretchDIBits(printer, left, top, c.printableWidth - left - right, c.printableHeight - top - bottom, 0, 0,
                              header->biWidth, header->biHeight, pixels, (BITMAPINFO*)header, DIB_RGB_COLORS,
                              SRCCOPY) == 0)
                GL_ApiErrorBox(3086, kModule);
        } else {
            // Taken from the header's width, not the requested one, because rendering may have
            // reduced it. The image keeps its physical size: 3000 pixels over 254 mm are 11811 per
            // metre.
            header->biXPelsPerMeter = std::lround(header->biWidth * 1000.0 / widthMm);
            header->biYPelsPerMeter = std::lround(header->biHeight * 1000.0 / heightMm);
            GLIB_SaveDib(path, (const GLIB_DIB*)header, pixels);
        }
        // Both blocks belong to this function once GL3D_RenderBitmap has returned a header.
        GlobalFree(pixels);
        GlobalFree(header);
    }
    if (printer)
        GLIB_PrintClose();
    GLIB_PresentBackBuffer(-1);
}
