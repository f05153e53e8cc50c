// Image files that the writers must not get wrong: new names in the save dialog, failed GDI+
// saves, and 16-, 32- and odd-bit images.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <string>
#include <vector>
#include "glib/glib_dib.h"
#include "glib/glib_rasterfile.h"
#include "glib/xtiff.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"

namespace {

// GetTempPathA ends its result with a backslash, so the name is appended without a separator. The
// name may hold a subfolder, which is how the failed save test gets a folder that does not exist.
std::string Temp(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// FakeSaveDialog leaves what it was given in these two globals, and the test reads them once
// GLIB_SaveRasterDialog has returned.
DWORD g_flags = 0;
std::string g_initial;
BOOL WINAPI FakeSaveDialog(LPOPENFILENAMEA ofn)
{
    g_flags = ofn->Flags;
    // lpstrFile is both input and output, so the proposed name has to be copied before the strcpy
    // below overwrites it.
    g_initial = ofn->lpstrFile;
    strcpy(ofn->lpstrFile, "C:\\new_image.tif");
    return TRUE;
}

// Reads back the first pixel rows of a TIFF as 8-bit RGB.
std::vector<unsigned char> ReadRgbTiff(const std::string& path, uint32_t* w, uint32_t* h)
{
    std::vector<unsigned char> out;
    TIFF* t = XTIFFOpen(path.c_str(), "r");
    if (!t)
        return out;
    uint16_t spp = 0, bps = 0, photometric = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    // Any other layout leaves the result empty, so the size check in the caller also proves that
    // the file is 8-bit RGB.
    if (spp == 3 && bps == 8 && photometric == PHOTOMETRIC_RGB) {
        out.resize((size_t)*w * *h * 3);
        for (uint32_t r = 0; r < *h; ++r)
            TIFFReadScanline(t, out.data() + (size_t)r * *w * 3, r, 0);
    }
    TIFFClose(t);
    return out;
}

}  // namespace

TEST(RasterSaveDialog, AcceptsNameOfNewFile)
{
    // The fake stands in for the real dialog, so no window opens and the chosen name is fixed.
    SeamOverride<decltype(SEAM_GetSaveFileNameA)> seam(SEAM_GetSaveFileNameA, FakeSaveDialog);
    CString path("start.tif");
    ASSERT_EQ(GLIB_SaveRasterDialog(&path), 1);
    EXPECT_EQ(g_initial, "start.tif");
    EXPECT_STREQ((const char*)path, "C:\\new_image.tif");
    EXPECT_EQ(g_flags & OFN_FILEMUSTEXIST, 0u) << "a save dialog must let the user name a new file";
    EXPECT_NE(g_flags & OFN_OVERWRITEPROMPT, 0u);
}

TEST(EncoderWriter, FailedSaveReportsFailure)
{
    GLIB_DIB* dib = GLIB_CreateDibHeader(24, 4, 4, nullptr);
    // Four 24-bit pixels take 12 bytes, already a multiple of four, so the buffer is 48 bytes.
    std::vector<unsigned char> pixels(GLIB_DibStride(4, 24) * 4, 0x80);
    std::string path = Temp("no_such_folder_xyz\\out.png");
    // GLIB_SaveDib returns 0 for success and 1 for failure. The missing folder makes the failure
    // certain, whatever the pixels hold.
    EXPECT_EQ(GLIB_SaveDib(path.c_str(), dib, pixels.data()), 1);
    EXPECT_EQ(GLIB_SaveDibWithEncoder(Temp("no_such_folder_xyz\\out.jpg").c_str(), dib, pixels.data()), 1);
    EXPECT_FALSE(Exists(path));
    GlobalFree(dib);
}

// 16-bit pixels of both layouts and 32-bit pixels come out of the TIFF writer as the colours a
// DIB reader shows, top row first.
TEST(TiffWriter, SixteenAndThirtyTwoBitImagesAreWrittenAsRgb)
{
    struct Case {
        int bits;
        bool bitFields;
    } cases[] = {{16, false}, {16, true}, {32, false}};
    for (const Case& c : cases) {
        // The trace number joins depth and layout: 160 is 5-5-5, 161 is 5-6-5 and 320 is 32-bit.
        SCOPED_TRACE(c.bits * 10 + c.bitFields);
        const long w = 3, h = 2;
        // The 12 bytes after the 40-byte header hold the three DWORD colour masks of a
        // BI_BITFIELDS image. GMEM_FIXED makes GlobalAlloc return a pointer rather than a handle,
        // which is what allows the cast.
        GLIB_DIB* dib = (GLIB_DIB*)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40 + 12);
        GLIB_InitDibInfoHeader(c.bits, w, h, &dib->bmiHeader, -1);
        DWORD* masks = (DWORD*)dib->bmiColors;
        // Without masks a 16-bit DIB is read as 5-5-5. These masks declare 5-6-5, where green has
        // six bits and red starts at bit 11.
        if (c.bitFields) {
            dib->bmiHeader.biCompression = BI_BITFIELDS;
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
            masks[2] = 0x001F;
        }
        // Rows are padded to four bytes: three 16-bit pixels use 6 bytes in a stride of 8, while
        // three 32-bit pixels fill 12 exactly.
        const long stride = GLIB_DibStride(w, c.bits);
        std::vector<unsigned char> pixels(stride * h, 0);
        // Colours: stored row 1 (the top) red, green, blue; stored row 0 white, black, white.
        const unsigned char rgb[2][3][3] = {{{255, 255, 255}, {0, 0, 0}, {255, 255, 255}},
                                            {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const unsigned char* col = rgb[y][x];
                unsigned char* p = &pixels[y * stride + x * (c.bits / 8)];
                if (c.bits == 32) {
                    p[0] = col[2];
                    p[1] = col[1];
                    p[2] = col[0];
                    // The fourth byte is not a colour. A value other than zero would show up in
                    // the comparison if the writer mixed it into a channel.
                    p[3] = 0x55;
                } else {
                    // Pure red becomes 31 << 11 = 0xF800 in 5-6-5 and 31 << 10 = 0x7C00 in 5-5-5,
                    // so reading one layout as the other gives wrong colours. The low byte is
                    // stored first.
                    WORD v = c.bitFields ? (WORD)((col[0] >> 3) << 11 | (col[1] >> 2) << 5 | col[2] >> 3)
                                         : (WORD)((col[0] >> 3) << 10 | (col[1] >> 3) << 5 | col[2] >> 3);
                    p[0] = (unsigned char)v;
                    p[1] = (unsigned char)(v >> 8);
                }
            }
        std::string path = Temp("deep.tif");
        ASSERT_EQ(GLIB_SaveDib(path.c_str(), dib, pixels.data()), 0);
        uint32_t fw = 0, fh = 0;
        std::vector<unsigned char> back = ReadRgbTiff(path, &fw, &fh);
        ASSERT_EQ(back.size(), (size_t)(w * h * 3)) << "written as 8-bit RGB";
        // File row 0 must equal stored row 1, because a DIB is stored bottom row first. The match
        // is exact, so a full 5-bit value of 31 has to widen to 255 and not to 248.
        for (long fy = 0; fy < h; ++fy)
            for (long x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(back[(fy * w + x) * 3 + k], rgb[h - 1 - fy][x][k]) << fy << "," << x << "," << k;
        DeleteFileA(path.c_str());
        GlobalFree(dib);
    }
}

TEST(TiffWriter, DepthWithoutTruthfulTiffIsRefusedWithMessage)
{
    FakeMessageBoxes boxes;
    // The header is built by hand because GLIB_CreateDibHeader rounds 2 bits up to 4. The 16 extra
    // bytes are room for the four palette entries of a 2-bit image.
    GLIB_DIB* dib = (GLIB_DIB*)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40 + 16);
    GLIB_InitDibInfoHeader(2, 8, 2, &dib->bmiHeader, -1);
    std::vector<unsigned char> pixels(GLIB_DibStride(8, 2) * 2, 0x1B);
    std::string path = Temp("two_bit.tif");
    // A file left by an earlier run would make the check that nothing was written fail for the
    // wrong reason.
    DeleteFileA(path.c_str());
    EXPECT_EQ(GLIB_SaveDib(path.c_str(), dib, pixels.data()), 1);
    EXPECT_FALSE(Exists(path));
    ASSERT_EQ(boxes.Count(), 1u);
    GlobalFree(dib);
}

TEST(TiffWriter, MonoInversionNeedsAllThreeChannelsBlack)
{
    GLIB_DIB* dib = GLIB_CreateDibHeader(1, 8, 1, nullptr);
    // RGBQUAD lists blue, green, red, so only the third channel is set here. A test of blue or
    // green alone would take this entry for black and invert the bits.
    dib->bmiColors[0] = RGBQUAD{0, 0, 255, 0};  // pure red is not black
    dib->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    std::vector<unsigned char> pixels(4, 0);
    pixels[0] = 0x0F;
    std::string path = Temp("red_mono.tif");
    ASSERT_EQ(GLIB_WriteTiff(path.c_str(), dib, pixels.data()), 0);
    TIFF* t = XTIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    unsigned char bits = 0;
    TIFFReadEncodedStrip(t, 0, &bits, 1);
    TIFFClose(t);
    // The bits come back as stored. With a truly black entry 0 the same byte would be written as
    // 0xF0.
    EXPECT_EQ(bits, 0x0F);
    DeleteFileA(path.c_str());
    GlobalFree(dib);
}

#include <objidl.h>
#include <gdiplus.h>
#include "glib/device_slots.h"

// 16-bit (5-5-5) and 32-bit images written as BMP and PNG read back with their colours.
TEST(RasterFiles, DeepImagesReadBackWithTheirColours)
{
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    // GDI+ must be running before the Gdip calls below can load the saved file.
    GLIB_GdiplusStartup();
    for (int bits : {16, 32}) {
        for (const char* ext : {".bmp", ".png"}) {
            SCOPED_TRACE(std::to_string(bits) + ext);
            GLIB_DIB* dib = GLIB_CreateDibHeader(bits, 2, 1, nullptr);
            std::vector<unsigned char> px(GLIB_DibStride(2, bits), 0);
            if (bits == 16) {
                // In 5-5-5 red sits in bits 10 to 14, giving 0x7C00, and blue in bits 0 to 4,
                // giving 0x001F.
                WORD red = 0x1F << 10, blue = 0x1F;
                memcpy(&px[0], &red, 2);
                memcpy(&px[2], &blue, 2);
            } else {
                // Bytes run blue, green, red, unused, so index 2 is the red of pixel 0 and index 4
                // the blue of pixel 1.
                px[2] = 255;  // red
                px[4] = 255;  // blue
            }
            std::string path = Temp((std::string("deep") + ext).c_str());
            ASSERT_EQ(GLIB_SaveDib(path.c_str(), dib, px.data()), 0);
            std::wstring wide(path.begin(), path.end());
            GpBitmap* bmp = nullptr;
            ASSERT_EQ(GdipCreateBitmapFromFile(wide.c_str(), &bmp), Ok);
            ARGB a = 0, b = 0;
            GdipBitmapGetPixel(bmp, 0, 0, &a);
            GdipBitmapGetPixel(bmp, 1, 0, &b);
            // GDI+ keeps the file open while the image lives, so it is disposed before
            // DeleteFileA.
            GdipDisposeImage(bmp);
            // The limits leave room for how a reader widens five bits: 31 may become 248 or 255,
            // and both pass.
            EXPECT_GT((a >> 16) & 255, 240u);
            EXPECT_LT(a & 255, 16u);
            EXPECT_GT(b & 255, 240u);
            EXPECT_LT((b >> 16) & 255, 16u);
            DeleteFileA(path.c_str());
            GlobalFree(dib);
        }
    }
}
