// The raster drawing engine: conversions, the queued draw and its replay into a memory DC,
// the substitute and tiled blits, mapped rows, and images in world coordinates.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "glib/glib_fixture.h"
#include "glib/glib_raster.h"
#include "seams/seams_print.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"

namespace {

struct Image {
    GLIB_DIB* dib;
    std::vector<unsigned char> px;
    Image(int bits, long w, long h) : dib(GLIB_CreateDibHeader(bits, w, h, nullptr))
    {
        px.assign((size_t)GLIB_DibStride(w, bits) * h, 0);
    }
    ~Image() { GlobalFree(dib); }
    long Stride() const { return GLIB_DibStride(dib->bmiHeader.biWidth, dib->bmiHeader.biBitCount); }
    unsigned char* Row(long y) { return px.data() + (size_t)y * Stride(); }
    GLIB_RASTER_RECORD Record()
    {
        GLIB_RASTER_RECORD r = {};
        r.kind = 0;
        r.dib = dib;
        r.pixels = px.data();
        r.dibLength = 40 + GLIB_DibColorTableSize(dib);
        return r;
    }
};

// Bits of a DIB section made by a conversion.
const unsigned char* SectionBits(HBITMAP bmp)
{
    DIBSECTION s;
    if (GetObject(bmp, sizeof s, &s) != sizeof s)
        return nullptr;
    return (const unsigned char*)s.dsBm.bmBits;
}

struct Converted {
    HBITMAP bmp = NULL;
    GLIB_DIB* dib = nullptr;
    ~Converted()
    {
        if (bmp)
            DeleteObject(bmp);
        if (dib)
            GlobalFree(dib);
    }
};

}  // namespace

TEST(RasterConversion, MonoReductionKeepsSinglePixelBlackLines)
{
    Image img(1, 64, 64);
    img.dib->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    img.dib->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    std::fill(img.px.begin(), img.px.end(), 0xFF);
    for (long y = 0; y < 64; ++y)
        img.Row(y)[37 / 8] &= (unsigned char)~(0x80 >> (37 % 8));  // a vertical line in column 37
    memset(img.Row(50), 0, 8);                                      // a horizontal line in row 50
    Converted c;
    c.bmp = GLIB_ReduceMonoDib(img.px.data(), img.dib, 0, 0, 64, 64, 8, 8, &c.dib);
    ASSERT_TRUE(c.bmp);
    const unsigned char* o = SectionBits(c.bmp);
    const long stride = GLIB_DibStride(8, 1);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(o[j * stride] & (0x80 >> 4), 0) << "column 37 falls into output column 4, row " << j;
        if (j != 6) {
            EXPECT_EQ(o[j * stride] | (0x80 >> 4), 0xFF) << "row " << j << " holds only the line";
        }
    }
    EXPECT_EQ(o[6 * stride], 0) << "row 50 falls into output row 6";
}

TEST(RasterConversion, SixteenBitCompositeAndPick)
{
    // Fields from the low bits: opacity, red, green, blue.
    struct Case {
        WORD pixel;
        unsigned char composite[3];  // blue, green, red
        unsigned char pick[4];
    } cases[] = {
        {0x000F, {30, 30, 30}, {0, 0, 0, 255}},              // opaque black composites to 30, not 0
        {0x00FF, {30, 30, 255}, {0, 0, 240, 255}},           // opaque red
        {0x0000, {255, 255, 255}, {255, 255, 255, 255}},     // transparent: white
        {0xF005, {255, 180, 180}, {208, 0, 0, 255}},         // blue at opacity 5: 15 x 3 x 16 cut to 8 bits
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pixel);
        Image img(16, 2, 2);
        for (int i = 0; i < 4; ++i) {
            img.px[(i / 2) * img.Stride() + 2 * (i % 2)] = (unsigned char)k.pixel;
            img.px[(i / 2) * img.Stride() + 2 * (i % 2) + 1] = (unsigned char)(k.pixel >> 8);
        }
        Converted a, b;
        a.bmp = GLIB_ConvertDib16To24(img.px.data(), img.dib, 0, 0, 2, 2, 1, 1, &a.dib);
        b.bmp = GLIB_PickDib16To32(img.px.data(), img.dib, 0, 0, 2, 2, 1, 1, &b.dib);
        ASSERT_TRUE(a.bmp && b.bmp);
        const unsigned char* p = SectionBits(a.bmp);
        const unsigned char* q = SectionBits(b.bmp);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(p[c], k.composite[c]) << "channel " << c;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(q[c], k.pick[c]) << "channel " << c;
    }
}

TEST(RasterConversion, NearestResamplingIsExactAtIntegerRatiosAndSkipsWhite)
{
    Image img(8, 4, 4);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            img.Row(y)[x] = (unsigned char)(10 * y + x);
    Converted c;
    c.bmp = GLIB_ResampleDib8(img.px.data(), img.dib, 0, 0, 4, 4, 8, 8, &c.dib);
    ASSERT_TRUE(c.bmp);
    const unsigned char* o = SectionBits(c.bmp);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(o[j * 8 + i], 10 * (j / 2) + i / 2);

    // 24 bits: a white sample takes the first non-white pixel of its block.
    Image rgb(24, 4, 2);
    std::fill(rgb.px.begin(), rgb.px.end(), 255);
    rgb.Row(1)[3 * 1 + 2] = 0;  // pixel (1, 1) cyan-ish: red 0
    Converted d;
    d.bmp = GLIB_ResampleDib24(rgb.px.data(), rgb.dib, 0, 0, 4, 2, 2, 1, &d.dib);
    ASSERT_TRUE(d.bmp);
    const unsigned char* q = SectionBits(d.bmp);
    EXPECT_EQ(q[2], 0) << "output pixel 0 found the non-white pixel of its 2 x 2 block";
    EXPECT_EQ(q[5], 255) << "output pixel 1 has only white";
}

class RasterDraw : public MemoryDevice {};

// A 24-bit image with a red top row and blue below, scaled by 3 onto the device.
TEST_F(RasterDraw, ScaledImageLandsInDestination)
{
    Fill(kBlack);
    Image img(24, 4, 4);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) {
            unsigned char* p = img.Row(y) + 3 * x;
            p[0] = y == 3 ? 0 : 255;
            p[2] = y == 3 ? 255 : 0;
        }
    GLIB_RASTER_RECORD r = img.Record();
    GLIB_DevDrawDib(0, &r, 10, 20, 12, 12, 0, 0, 4, 4, SRCCOPY, nullptr);
    EXPECT_EQ(Pixel(10, 20), kRed);
    EXPECT_EQ(Pixel(21, 22), kRed);
    EXPECT_EQ(Pixel(10, 23), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(21, 31), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(22, 31), kBlack);
    EXPECT_EQ(Pixel(10, 32), kBlack);
    EXPECT_EQ(CountPixels(kRed), 36);
}

// An unscaled part of an image takes the same rows through BitBlt and through StretchBlt.
TEST_F(RasterDraw, UnscaledPartTakesSameRowsWithEitherBlit)
{
    Image img(32, 8, 8);
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x) {
            unsigned v = (unsigned)(y * 16 + x);
            memcpy(img.Row(y) + 4 * x, &v, 4);
        }
    for (int printing = 0; printing < 2; ++printing) {
        Fill(kBlack);
        ASSERT_NE(GLIB_BlitDib(dc, 0, 0, 4, 4, 4, 3, 4, 4, NULL, img.px.data(), img.dib, SRCCOPY, printing), 0);
        GdiFlush();
        // Device row 0 is the top source row of the rectangle: stored row 3 + 4 - 1 = 6.
        EXPECT_EQ(bits[0] & 0xFFFFFF, 6u * 16 + 4) << printing;
        EXPECT_EQ(bits[3 * width + 3] & 0xFFFFFF, 3u * 16 + 7) << printing;
    }
}

TEST_F(RasterDraw, CommandFiftyThreeCarriesDrawAndTransformBracketsIt)
{
    Image img(32, 2, 2);
    double m[6] = {1, 0, 0, 1, 5, 5};
    ASSERT_EQ(GLIB_QueueDibDraw(dc, 1, 2, 3, 4, 0, 0, 2, 2, img.px.data(), img.dib, SRCCOPY, m), 1);
    std::vector<Cmd> cmds = Take();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].code, 54);
    EXPECT_EQ(cmds[1].code, 53);
    EXPECT_EQ(cmds[2].code, 55);
    EXPECT_EQ(cmds[1].bytes.size(), 88u);
    EXPECT_EQ(cmds[1].I32(10), 1);
    EXPECT_EQ(cmds[1].I32(22), 4);
    EXPECT_EQ(cmds[1].bytes[74], 1) << "transform flag";
    EXPECT_EQ(cmds[1].I32(70), (int)SRCCOPY);
    // A side of 0 is nothing to draw and succeeds; a 32-bit image with another operation is refused
    // as unsupported, which is not a lack of memory.
    EXPECT_EQ(GLIB_QueueDibDraw(dc, 0, 0, 0, 4, 0, 0, 2, 2, img.px.data(), img.dib, SRCCOPY, nullptr), 1);
    EXPECT_EQ(GLIB_QueueDibDraw(dc, 0, 0, 4, 4, 0, 0, 2, 2, img.px.data(), img.dib, SRCAND, nullptr), 0);
    EXPECT_EQ(GLIB_RasterLastFailure, GLIB_RASTER_UNSUPPORTED);
    FakeMessageBoxes boxes;
    EXPECT_EQ(GLIB_QueueDibDrawSplit(0, 0, 4, 4, 0, 0, 2, 2, img.px.data(), img.dib, SRCAND, nullptr), 0);
    EXPECT_EQ(boxes.Count(), 0u) << "no memory warning for an unsupported draw";
}

namespace {
struct BlitCall {
    int x, y, w, h, sx, sy, sw, sh;
};
std::vector<BlitCall> g_blits;
int g_failuresLeft = 0;
DWORD g_failureCode = 0;
BOOL WINAPI RecordingStretch(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop)
{
    g_blits.push_back(BlitCall{x, y, w, h, sx, sy, sw, sh});
    if (g_failuresLeft > 0) {
        --g_failuresLeft;
        SetLastError(g_failureCode);
        return FALSE;
    }
    return TRUE;
}
BOOL WINAPI RecordingBit(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    return RecordingStretch(dc, x, y, w, h, src, sx, sy, w, h, rop);
}
int WINAPI FullHdScreen(HDC dc, int index)
{
    if (index == HORZRES)
        return 1920;
    if (index == VERTRES)
        return 1080;
    return GetDeviceCaps(dc, index);
}
}  // namespace

TEST_F(RasterDraw, TinySourceStretchedFarIsBlittedIntoSubstituteRectangle)
{
    SeamOverride<decltype(SEAM_StretchBlt)> s1(SEAM_StretchBlt, RecordingStretch);
    SeamOverride<decltype(SEAM_GetDeviceCaps)> s2(SEAM_GetDeviceCaps, FullHdScreen);
    g_blits.clear();
    g_failuresLeft = 0;
    Image img(24, 100, 100);
    EXPECT_NE(GLIB_DrawDibTiled(dc, 0, 0, 10000, 10000, 40, 40, 1, 1, NULL, img.px.data(), img.dib, SRCCOPY, 0, 0,
                                255, 0),
              0);
    ASSERT_EQ(g_blits.size(), 1u);
    EXPECT_EQ(g_blits[0].x, -1920);
    EXPECT_EQ(g_blits[0].y, -1080);
    EXPECT_EQ(g_blits[0].w, 5760);
    EXPECT_EQ(g_blits[0].h, 3240);
}

TEST_F(RasterDraw, TileFailureRetriesSmallerOnlyForLackOfMemory)
{
    SeamOverride<decltype(SEAM_StretchBlt)> s1(SEAM_StretchBlt, RecordingStretch);
    SeamOverride<decltype(SEAM_BitBlt)> s2(SEAM_BitBlt, RecordingBit);
    Image img(24, 40, 40);
    struct Case {
        DWORD code;
        int failures;
        int result;
        int lastSide;
        size_t calls;
    } cases[] = {
        {ERROR_NOT_ENOUGH_MEMORY, 3, 1, 1472, 4},  // whole, 1536, 1504 fail; 1472 draws
        {ERROR_INVALID_PARAMETER, 2, 0, 1536, 2},  // other errors end at the first tile
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        g_blits.clear();
        g_failuresLeft = k.failures;
        g_failureCode = k.code;
        GLIB_RasterLastTileSide = 0;
        int r = GLIB_DrawDibTiled(dc, 0, 0, 80, 80, 0, 0, 40, 40, NULL, img.px.data(), img.dib, SRCCOPY, 0, 0, 255, 0);
        EXPECT_EQ(r != 0, k.result != 0);
        EXPECT_EQ(GLIB_RasterLastTileSide, k.lastSide);
        EXPECT_EQ(g_blits.size(), k.calls);
    }
}

// Tiles meet without gaps: a large source drawn with a transform is cut into 256-pixel tiles.
TEST_F(RasterDraw, TransformedDrawIsTiledWithoutGaps)
{
    Fill(kBlack);
    Image img(24, 600, 300);
    std::fill(img.px.begin(), img.px.end(), 255);
    EXPECT_NE(GLIB_DrawDibTiled(dc, 0, 0, 100, 50, 0, 0, 600, 300, NULL, img.px.data(), img.dib, SRCCOPY, 1, 0, 255,
                                0),
              0);
    EXPECT_EQ(GLIB_RasterLastTileSide, 256);
    GdiFlush();
    EXPECT_EQ(CountIn(kWhite, 0, 0, 99, 49), 100 * 50);
    EXPECT_EQ(CountIn(kWhite, 100, 0, 100, 50), 0);
}

TEST(RasterMapping, MappedBandsAndTheEndOfTheFile)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "mapped_rows.raw";
    const long w = 16, h = 10, stride = GLIB_DibStride(w, 8), offset = 1078;
    std::vector<unsigned char> file(offset + stride * h);
    for (long y = 0; y < h; ++y)
        memset(&file[offset + y * stride], (int)(100 + y), stride);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    HANDLE fh = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(fh, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(fh, NULL, PAGE_READONLY, 0, 0, NULL);
    ASSERT_TRUE(mapping);
    GLIB_DIB* dib = GLIB_CreateDibHeader(8, w, h, nullptr);
    GLIB_RASTER_RECORD r = {2, dib, nullptr, mapping, 40 + 1024, offset, stride * h};
    FakeMessageBoxes boxes(IDCANCEL);
    long band = 6;
    GLIB_DIB* copy = nullptr;
    void* pixels = nullptr;
    int ok = 0;
    GLIB_MapRasterRows(&r, &band, 3, &copy, &ok, &pixels);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(band, 0);
    EXPECT_EQ(copy->bmiHeader.biHeight, 3);
    EXPECT_EQ(((unsigned char*)pixels)[0], 106);
    EXPECT_EQ(((unsigned char*)pixels)[2 * stride], 108);
    GLIB_UnmapRasterRows(&r, copy, pixels);
    // A band that reaches past the last row maps only the rows that exist, without a retry box.
    band = 8;
    GLIB_MapRasterRows(&r, &band, 5, &copy, &ok, &pixels);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(copy->bmiHeader.biHeight, 2);
    EXPECT_EQ(((unsigned char*)pixels)[stride], 109);
    GLIB_UnmapRasterRows(&r, copy, pixels);
    EXPECT_EQ(boxes.Count(), 0u);
    // A band beyond the file maps nothing.
    band = 12;
    GLIB_MapRasterRows(&r, &band, 2, &copy, &ok, &pixels);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    GlobalFree(dib);
    CloseHandle(mapping);
    CloseHandle(fh);
    DeleteFileA(path.c_str());
}

// An image placed in world coordinates is drawn per view and recorded in a display list.
TEST_F(RasterDraw, WorldImageDrawsAndReplaysFromDisplayList)
{
    Image img(24, 2, 2);
    std::fill(img.px.begin(), img.px.end(), 0);
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 2; ++x)
            img.Row(y)[3 * x + 2] = 255;  // red
    GLIB_IMAGE_PLACEMENT place = {};
    place.raster = img.Record();
    Fill(kBlack);
    OpenSegment(2);
    GLIB_DrawImage(&place, 10, 60, 20, 20, nullptr);  // covers world x 10..30, y 40..60
    GLIB_State.openSegment = -1;
    // World y 60 is device row 40 (rows from the top: 100 - y).
    EXPECT_EQ(Pixel(10, 40), kRed);
    EXPECT_EQ(Pixel(29, 59), kRed);
    EXPECT_EQ(Pixel(30, 59), kBlack);
    EXPECT_EQ(CountPixels(kRed), 400);
    Fill(kBlack);
    GLIB_ReplaySegment(2, 0, 0, GLIB_Segments[2].length);
    EXPECT_EQ(CountPixels(kRed), 400) << "the display list draws the image again";

    // With an affine map (a shift of 50 in x) the corners are mapped.
    Fill(kBlack);
    double shift[6] = {1, 0, 0, 1, 50, 0};
    GLIB_DrawImage(&place, 10, 60, 20, 20, shift);
    EXPECT_EQ(Pixel(65, 50), kRed);
    EXPECT_EQ(Pixel(20, 50), kBlack);
    EXPECT_NEAR(CountPixels(kRed), 400, 42);
}

// Odd sizes split into halves: left dw/2, right the rest; the top half takes the upper rows.
TEST_F(RasterDraw, SplitQuartersCoverDestinationAndSource)
{
    Image img(32, 9, 3);
    Take();
    ASSERT_EQ(GLIB_QueueDibDrawSplit(0, 0, 7, 5, 0, 0, 9, 3, img.px.data(), img.dib, SRCCOPY, nullptr), 1);
    std::vector<Cmd> draws = Only(Take(), 53);
    ASSERT_EQ(draws.size(), 4u);
    const int expected[4][8] = {
        {0, 0, 3, 2, 0, 1, 4, 2},  // top left: upper source rows
        {3, 0, 4, 2, 4, 1, 5, 2},  // top right
        {0, 2, 3, 3, 0, 0, 4, 1},  // bottom left: lower source rows
        {3, 2, 4, 3, 4, 0, 5, 1},  // bottom right
    };
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(draws[q].I32(10 + 4 * k), expected[q][k]) << "quarter " << q << " value " << k;
}

// A mapped band cut at the end of the file draws its rows into the lower part of the destination.
TEST_F(RasterDraw, MappedRasterDrawsOnlyTheRowsInTheFile)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "mapped_draw.raw";
    const long w = 4, h = 4, stride = GLIB_DibStride(w, 24);
    std::vector<unsigned char> file(stride * 2, 0);
    for (long x = 0; x < w * 2; ++x)
        file[(x / w) * stride + 3 * (x % w) + 2] = 255;  // two rows of red; the file ends there
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    HANDLE fh = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE mapping = CreateFileMappingA(fh, NULL, PAGE_READONLY, 0, 0, NULL);
    ASSERT_TRUE(mapping);
    GLIB_DIB* dib = GLIB_CreateDibHeader(24, w, h, nullptr);
    GLIB_RASTER_RECORD r = {2, dib, nullptr, mapping, 40, 0, stride * 2};
    Fill(kBlack);
    GLIB_DevDrawDib(0, &r, 10, 10, 40, 40, 0, 0, 4, 4, SRCCOPY, nullptr);
    EXPECT_EQ(CountIn(kRed, 10, 30, 49, 49), 800) << "the two bottom rows";
    EXPECT_EQ(CountIn(kRed, 10, 10, 49, 29), 0);
    GlobalFree(dib);
    CloseHandle(mapping);
    CloseHandle(fh);
    DeleteFileA(path.c_str());
}
