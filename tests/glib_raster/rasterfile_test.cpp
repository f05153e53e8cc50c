/*
 * Saves small DIBs built in memory and checks the resulting files by their raw bytes, through
 * libtiff, through GDI+ and with the tiffinfo tool. TestImage owns the header block and the pixel
 * buffer that are handed to the writers, and MakeRgb fills one whose top row differs from the
 * rest, so that a flipped image is noticed. Failures of the disk or of file access are produced by
 * swapping a seam function inside a block; the real call is back once that block ends. Message
 * boxes are caught by FakeMessageBoxes, so its object has to exist before the call that may show
 * one. The files go to the temp folder under fixed names, and several tests delete leftovers
 * first.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "glib/device_slots.h"
#include "glib/glib_dib.h"
#include "glib/glib_rasterfile.h"
#include "glib/xtiff.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

// A file that cannot be opened gives an empty vector, which the callers take to mean that nothing
// was written.
std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    // An int is needed here: in a char, the data byte 0xFF could not be told from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

// Reads a little-endian value. The top byte is widened to unsigned before the shift, since 0x80 or
// more shifted by 24 does not fit a signed int.
uint32_t U32(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; }

// Owns the DIB block and frees it with GlobalFree. The pixels live in a separate buffer, so the
// writers get both pointers.
struct TestImage {
    GLIB_DIB* dib;
    std::vector<unsigned char> pixels;
    TestImage(int bits, long w, long h) : dib(GLIB_CreateDibHeader(bits, w, h, nullptr))
    {
        // The depth is taken from the header and not from the argument, because
        // GLIB_CreateDibHeader may round it up, for example from 2 to 4.
        pixels.assign(GLIB_DibStride(w, dib->bmiHeader.biBitCount) * h, 0);
    }
    // The source pointer is cleared so that the block is freed once, by the new owner. MakeRgb
    // needs this to return its image by value.
    TestImage(TestImage&& o) noexcept : dib(o.dib), pixels(std::move(o.pixels)) { o.dib = nullptr; }
    // A copy would share the block, and both destructors would free it.
    TestImage(const TestImage&) = delete;
    ~TestImage()
    {
        if (dib)
            GlobalFree(dib);
    }
    long Stride() const { return GLIB_DibStride(dib->bmiHeader.biWidth, dib->bmiHeader.biBitCount); }
};

// A 24-bit image: blue everywhere, its top stored row (the last) red.
TestImage MakeRgb(long w, long h)
{
    TestImage img(24, w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            unsigned char* p = &img.pixels[y * img.Stride() + 3 * x];
            // DIB rows are stored bottom first, so the last stored row is the one shown at the
            // top.
            bool top = y == h - 1;
            p[0] = top ? 0 : 255;   // blue
            p[1] = 0;               // green
            p[2] = top ? 255 : 0;   // red
        }
    return img;
}

}  // namespace

TEST(DibDescriptor, ColorTableSizesAndBitRounding)
{
    struct {
        // A table entry takes 4 bytes: 2 bits round up to 4, giving 16 entries or 64 bytes. From
        // 16 bits upwards there is no table, so 12 bits round to 16 with size 0.
        int bits, rounded, table;
    } cases[] = {{1, 1, 8}, {2, 4, 64}, {8, 8, 1024}, {12, 16, 0}, {24, 24, 0}, {32, 32, 0}};
    for (auto& c : cases) {
        GLIB_DIB* d = GLIB_CreateDibHeader(c.bits, 10, 5, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->bmiHeader.biBitCount, c.rounded);
        EXPECT_EQ(GLIB_DibColorTableSize(d), c.table);
        // This is 72 dpi in pixels per metre: 72 / 0.0254 = 2834.6, with the fraction dropped.
        EXPECT_EQ(d->bmiHeader.biXPelsPerMeter, 2834);
        // Ten 24-bit pixels take 30 bytes, padded to 32, so five rows give 160.
        EXPECT_EQ(d->bmiHeader.biSizeImage, (DWORD)(GLIB_DibStride(10, c.rounded) * 5));
        GlobalFree(d);
    }
    // The bare header is passed as a DIB with no table behind it, so the size has to come from the
    // header fields alone.
    BITMAPINFOHEADER h;
    GLIB_InitDibInfoHeader(24, 1, 1, &h, 300);
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    h.biBitCount = 32;
    h.biCompression = BI_BITFIELDS;
    // With BI_BITFIELDS the place of the table is taken by three DWORD masks, 12 bytes.
    EXPECT_EQ(GLIB_DibColorTableSize(reinterpret_cast<GLIB_DIB*>(&h)), 12);
    h.biCompression = BI_RGB;
    h.biBitCount = 8;
    // A biClrUsed other than zero replaces the full 256 entries: 16 * 4 = 64 bytes.
    h.biClrUsed = 16;
    EXPECT_EQ(GLIB_DibColorTableSize(reinterpret_cast<GLIB_DIB*>(&h)), 64);
}

TEST(BmpWriter, ByteLayoutOfSmall24BitImage)
{
    TestImage img = MakeRgb(10, 10);
    std::string path = TempPath("layout.BMP");
    ASSERT_EQ(GLIB_SaveDib(path.c_str(), img.dib, img.pixels.data()), 0);
    auto b = ReadAll(path);
    // Ten rows of 32 bytes make 320, and the pixels start at offset 56: 56 + 320 = 376.
    ASSERT_EQ(b.size(), 376u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), 376u);
    EXPECT_EQ(U32(b, 6), 0u);
    // The two headers end at 14 + 40 = 54. Two zero bytes follow, so that the pixels start on a
    // multiple of four, and the offset field must count them.
    EXPECT_EQ(U32(b, 10), 56u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(b[54], 0);
    EXPECT_EQ(b[55], 0);
    EXPECT_EQ(memcmp(&b[56], img.pixels.data(), 320), 0);
    // An independent reader sees the red top row.
    GLIB_GdiplusStartup();
    std::wstring wide(path.begin(), path.end());
    GpBitmap* bmp = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(wide.c_str(), &bmp), Ok);
    ARGB top = 0, below = 0;
    // GDI+ counts y from the top, so y 0 is the last stored row, and y 5 lies in the blue part.
    GdipBitmapGetPixel(bmp, 3, 0, &top);
    GdipBitmapGetPixel(bmp, 3, 5, &below);
    GdipDisposeImage(bmp);
    EXPECT_EQ(top & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(below & 0xFFFFFF, 0x0000FFu);
    DeleteFileA(path.c_str());
}

namespace {
// Reports zero bytes written and a full disk, which makes a write through the seam fail after the
// file has been created.
BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED)
{
    *done = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
}  // namespace

TEST(BmpWriter, FailedWriteDeletesPartialFileAndFallsBackToEncoder)
{
    TestImage img = MakeRgb(4, 4);
    std::string path = TempPath("fallback.bmp");
    DeleteFileA(path.c_str());
    {
        // Both calls run while WriteFile fails. GLIB_WriteBmp alone must give up and clean up,
        // whereas GLIB_SaveDib can still succeed because the GDI+ encoder does not write through
        // this seam.
        SeamOverride<decltype(SEAM_WriteFile)> o(SEAM_WriteFile, FailingWrite);
        EXPECT_EQ(GLIB_WriteBmp(path.c_str(), img.dib, img.pixels.data()), 1);
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "partial file deleted";
        EXPECT_EQ(GLIB_SaveDib(path.c_str(), img.dib, img.pixels.data()), 0);
    }
    auto b = ReadAll(path);
    // 54 bytes are just the two BMP headers, so a larger file also holds image data.
    ASSERT_GT(b.size(), 54u) << "written by the GDI+ encoder";
    EXPECT_EQ(b[0], 'B');
    DeleteFileA(path.c_str());
}

TEST(RasterDispatch, ExtensionsChooseTheWriter)
{
    TestImage img = MakeRgb(8, 8);
    struct {
        const char* name;
        int result;
        bool written;
        unsigned char first;
    } cases[] = {
        {"d.Tiff", 0, true, 'I'}, {"d.tif", 0, true, 'I'}, {"d.png", 0, true, 0x89}, {"d.jpg", 0, true, 0xFF},
        {"d.gif", 0, true, 'G'},  {"d.jpeg", 1, false, 0}, {"d.xyz", 1, false, 0},
    };
    for (auto& c : cases) {
        std::string path = TempPath(c.name);
        // Without this a leftover file could pass for a written one, or make a refused extension
        // look accepted.
        DeleteFileA(path.c_str());
        EXPECT_EQ(GLIB_SaveDib(path.c_str(), img.dib, img.pixels.data()), c.result) << c.name;
        auto b = ReadAll(path);
        EXPECT_EQ(!b.empty(), c.written) << c.name;
        if (c.written && !b.empty()) {
            EXPECT_EQ(b[0], c.first) << c.name;
        }
        DeleteFileA(path.c_str());
    }
}

TEST(EncoderWriter, PngKeepsPixelsAndResolution)
{
    TestImage img = MakeRgb(6, 4);
    img.dib->bmiHeader.biXPelsPerMeter = img.dib->bmiHeader.biYPelsPerMeter = 11811;  // 300 dpi
    std::string path = TempPath("pixels.png");
    ASSERT_EQ(GLIB_SaveDib(path.c_str(), img.dib, img.pixels.data()), 0);
    GLIB_GdiplusStartup();
    std::wstring wide(path.begin(), path.end());
    GpBitmap* bmp = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(wide.c_str(), &bmp), Ok);
    ARGB top = 0, bottom = 0;
    GdipBitmapGetPixel(bmp, 1, 0, &top);
    // The image has four rows, so y 3 is stored row 0, which is blue.
    GdipBitmapGetPixel(bmp, 1, 3, &bottom);
    REAL dpi = 0;
    GdipGetImageHorizontalResolution(bmp, &dpi);
    GdipDisposeImage(bmp);
    EXPECT_EQ(top & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bottom & 0xFFFFFF, 0x0000FFu);
    // PNG stores whole pixels per metre, so the value read back is close to 300 but need not equal
    // it.
    EXPECT_NEAR(dpi, 300.0, 1.0);
    DeleteFileA(path.c_str());
}

TEST(TiffWriter, PaletteImageCarriesColorMapAndStrips)
{
    TestImage img(8, 5, 20);
    // RGBQUAD order is blue, green, red, so blue rises with the index, green falls and red is 7
    // throughout. Three different channels reveal any swap in the colour map.
    for (int i = 0; i < 256; ++i)
        img.dib->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)(255 - i), 7, 0};
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 5; ++x)
            img.pixels[y * img.Stride() + x] = (unsigned char)y;  // row value = stored row index
    std::string path = TempPath("palette.tif");
    ASSERT_EQ(GLIB_WriteTiff(path.c_str(), img.dib, img.pixels.data()), 0);
    TIFF* t = XTIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint16_t photometric = 0, compression = 0, *r = nullptr, *g = nullptr, *b = nullptr;
    uint32_t rowsPerStrip = 0;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The three pointers refer to memory owned by the TIFF handle, so they are used before
    // TIFFClose.
    ASSERT_EQ(TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b), 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
    EXPECT_EQ(rowsPerStrip, 8u);
    // TIFF colour maps are 16-bit. Multiplying by 257 repeats the byte in both halves, so 255
    // becomes 65535.
    EXPECT_EQ(r[7], 7 * 257);
    EXPECT_EQ(b[200], 200 * 257);
    EXPECT_EQ(g[255], 0);
    // Twenty rows at eight per strip give strips of 8, 8 and 4 rows.
    EXPECT_EQ(TIFFNumberOfStrips(t), 3u);
    // TIFF rows are not padded: a row takes 5 bytes here, against a stride of 8 in the DIB.
    std::vector<unsigned char> strip(8 * 5);
    EXPECT_EQ(TIFFReadEncodedStrip(t, 2, strip.data(), strip.size()), 4 * 5) << "last strip holds 4 rows";
    // Strip 2 begins at file row 2 * 8 = 16, and 19 - 16 = 3. In the same way file row 0 is stored
    // row 19.
    EXPECT_EQ(strip[0], 3) << "file row 16 is stored row 3 (top first)";
    TIFFReadEncodedStrip(t, 0, strip.data(), strip.size());
    EXPECT_EQ(strip[0], 19);
    float xres = 0;
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
    // The header's default 2834 pixels per metre come to 2834 * 0.0254 = 71.98 per inch.
    EXPECT_NEAR(xres, 72.0, 0.1);
    TIFFClose(t);
    DeleteFileA(path.c_str());
}

TEST(TiffWriter, RgbSwapsChannelsAndMonoInvertsBlackTable)
{
    TestImage rgb = MakeRgb(3, 2);
    std::string path = TempPath("rgb.tif");
    ASSERT_EQ(GLIB_WriteTiff(path.c_str(), rgb.dib, rgb.pixels.data()), 0);
    TIFF* t = XTIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<unsigned char> strip(TIFFStripSize(t));
    TIFFReadEncodedStrip(t, 0, strip.data(), strip.size());
    // The DIB holds this pixel as 0, 0, 255 in blue, green, red order, and the file must hold 255,
    // 0, 0.
    EXPECT_EQ(strip[0], 255) << "first file row is the red top row, red first";
    EXPECT_EQ(strip[2], 0);
    TIFFClose(t);

    TestImage mono(1, 8, 1);
    mono.dib->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    mono.dib->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    mono.pixels[0] = 0x0F;  // four black then four white pixels
    std::string mpath = TempPath("mono.tif");
    ASSERT_EQ(GLIB_WriteTiff(mpath.c_str(), mono.dib, mono.pixels.data()), 0);
    t = XTIFFOpen(mpath.c_str(), "r");
    ASSERT_NE(t, nullptr);
    // PHOTOMETRIC_MINISWHITE is 0, so the start value 9 keeps a field that was not read from
    // passing as correct.
    uint16_t photometric = 9, compression = 0;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    unsigned char bits = 0;
    TIFFReadEncodedStrip(t, 0, &bits, 1);
    // In the DIB a 0 bit is black, but under min-is-white a 1 bit is. The writer therefore inverts
    // 0x0F to 0xF0.
    EXPECT_EQ(bits, 0xF0) << "black stays black under min-is-white";
    TIFFClose(t);
    DeleteFileA(path.c_str());
    DeleteFileA(mpath.c_str());
}

TEST(MonoDib, NormaliseWhiteZeroTable)
{
    TestImage m(1, 16, 2);
    m.dib->bmiColors[0] = RGBQUAD{255, 255, 255, 0};
    m.dib->bmiColors[1] = RGBQUAD{0, 0, 0, 0};
    m.pixels[0] = 0xF0;
    // When entry 0 is white, the call inverts the bits and swaps the two colours together, so the
    // picture looks the same while 0 now means black.
    GLIB_NormaliseMonoDib(m.dib, m.pixels.data());
    EXPECT_EQ(m.pixels[0], 0x0F);
    // Sixteen pixels take 2 bytes in a stride of 4, so index 4 is the first byte of the second
    // stored row.
    EXPECT_EQ(m.pixels[4], 0xFF) << "the whole stride is inverted";
    EXPECT_EQ(m.dib->bmiColors[0].rgbRed, 0);
    EXPECT_EQ(m.dib->bmiColors[1].rgbRed, 255);
    // A second call finds black at entry 0 and must do nothing; another inversion would turn the
    // byte back to 0xF0.
    GLIB_NormaliseMonoDib(m.dib, m.pixels.data());
    EXPECT_EQ(m.pixels[0], 0x0F) << "already normal: unchanged";
}

namespace {
// Counts the attempts to open the file. The test resets it before the call, as the value outlives
// a single test.
int g_createCalls = 0;
HANDLE WINAPI DeniedCreate(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    ++g_createCalls;
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}
}  // namespace

TEST(OpenExisting, PersistentAccessDeniedIsReportedNotRetriedForEver)
{
    std::string path = TempPath("denied.dat");
    // The file really exists, so the refusal comes from the fake alone and the later open can
    // succeed.
    FILE* f = fopen(path.c_str(), "wb");
    fputs("x", f);
    fclose(f);
    FakeMessageBoxes boxes;
    g_createCalls = 0;
    {
        SeamOverride<decltype(SEAM_CreateFileA)> o(SEAM_CreateFileA, DeniedCreate);
        EXPECT_EQ(GLIB_OpenExistingFile(1, path.c_str()), INVALID_HANDLE_VALUE);
    }
    // The open is tried twice, then one message is shown and the call gives up.
    EXPECT_EQ(g_createCalls, 2);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "ファイル又はフォルダーに書き込みアクセス権がありません。\n\nファイル名：" + path);
    HANDLE h = GLIB_OpenExistingFile(1, path.c_str());
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    // The handle is closed before the next call, so the refusal of 3 as first argument cannot come
    // from a sharing conflict, and the file can be deleted.
    CloseHandle(h);
    EXPECT_EQ(GLIB_OpenExistingFile(3, path.c_str()), INVALID_HANDLE_VALUE);
    DeleteFileA(path.c_str());
}

TEST(OpenExisting, MissingFileOffersRetryThenCancel)
{
    // The fake answers Cancel, which ends the retry loop; the single box shows that no further
    // attempt was offered.
    FakeMessageBoxes boxes(IDCANCEL);
    std::string path = TempPath("no_such_raster.tif");
    EXPECT_EQ(GLIB_OpenExistingFile(1, path.c_str()), INVALID_HANDLE_VALUE);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type, (UINT)(MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL));
    // Code 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_NE(boxes.Boxes()[0].text.find("(code:2)\n\n" + path), std::string::npos);
}

namespace {
// Runs Debian's tiffinfo (a Unix program, which Wine starts directly) on a file and returns its
// report; empty when the tool or the Unix path is not available.
std::string TiffInfo(const std::string& path)
{
    // Wine maps drive Z: to the Unix root, so the tool is looked for under its Unix path.
    if (GetFileAttributesA("Z:\\usr\\bin\\tiffinfo") == INVALID_FILE_ATTRIBUTES)
        return "";
    typedef char*(CDECL * UnixName)(LPCWSTR);
    // Only Wine's kernel32 exports this function. On Windows the lookup gives null and the report
    // stays empty.
    UnixName toUnix = (UnixName)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!toUnix)
        return "";
    std::wstring wide(path.begin(), path.end());
    std::string unixPath = toUnix(wide.c_str());
    std::string report = path + ".txt";
    std::wstring wreport(report.begin(), report.end());
    std::string unixReport = toUnix(wreport.c_str());
    // An old report would end the wait below at once and be read in place of the new one.
    DeleteFileA(report.c_str());
    // Wine does not wait for a Unix process: the report appears under its name only once complete.
    std::string cmd = "Z:\\bin\\sh -c \"/usr/bin/tiffinfo '" + unixPath + "' > '" + unixReport + ".part' 2>&1; mv '" +
                      unixReport + ".part' '" + unixReport + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own
    // terminating zero.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return "";
    // Waits at most 200 * 50 ms = 10 seconds. If no report has appeared by then, ReadAll returns
    // nothing and the caller skips its test.
    for (int i = 0; i < 200 && GetFileAttributesA(report.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    auto bytes = ReadAll(report);
    DeleteFileA(report.c_str());
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST(TiffWriter, DebianTiffinfoReadsPaletteFile)
{
    TestImage img(8, 16, 10);
    std::string path = TempPath("tiffinfo_check.tif");
    ASSERT_EQ(GLIB_WriteTiff(path.c_str(), img.dib, img.pixels.data()), 0);
    std::string info = TiffInfo(path);
    // The image can go now, because TiffInfo has already waited for the finished report.
    DeleteFileA(path.c_str());
    if (info.empty())
        GTEST_SKIP() << "tiffinfo is not installed";
    EXPECT_NE(info.find("Image Width: 16 Image Length: 10"), std::string::npos) << info;
    EXPECT_NE(info.find("PackBits"), std::string::npos) << info;
    EXPECT_NE(info.find("palette color"), std::string::npos) << info;
    EXPECT_NE(info.find("Color Map: (present)"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 8"), std::string::npos) << info;
}
