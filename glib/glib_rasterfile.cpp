/*
 * Saves a DIB to an image file in the format its extension names, asks the user for such a name,
 * and opens existing files with retry prompts. A save enters through GLIB_SaveDib, which sends
 * .bmp to a plain writer backed by a GDI+ encoder, .tif and .tiff to libtiff, and other names to
 * GDI+. The savers return 0 for success and 1 for failure, while the dialog functions return 1
 * when a name was chosen. The writers only read the descriptor and pixels, which stay the
 * caller's. The static helpers derive sizes and row counts from the descriptor, so it must
 * describe the pixel block exactly.
 */
#include "glib/glib_rasterfile.h"
#include "sys/sys_gui_thread.h"
#include "glib/device_slots.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"
#include "sys/s_folder.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/xtiff.h"
#include "seams/seams_file.h"
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {
// The JPEG quality parameter of the GDI+ encoders.
const GUID kEncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

// The length test comes first, so a name shorter than the tail never makes the pointer start
// before the string.
bool EndsWithNoCase(const char* name, const char* tail)
{
    size_t n = strlen(name), t = strlen(tail);
    return n >= t && _stricmp(name + n - t, tail) == 0;
}

// The fixed header is 40 bytes and the colour table follows it directly. A 256-colour image
// therefore gives 40 + 1024 = 1064.
int DescriptorLength(const GLIB_DIB* dib) { return 40 + GLIB_DibColorTableSize(dib); }

// A negative biHeight marks a top-down DIB, so the sign gives the row order and only the magnitude
// is a count.
long Rows(const GLIB_DIB* dib) { return dib->bmiHeader.biHeight < 0 ? -dib->bmiHeader.biHeight : dib->bmiHeader.biHeight; }

// Rows are counted with their padding to the stride. The cast comes before the multiplication so
// that the product is formed in size_t and not in a 32-bit long.
size_t ImageBytes(const GLIB_DIB* dib)
{
    return (size_t)GLIB_DibStride(dib->bmiHeader.biWidth, dib->bmiHeader.biBitCount) * Rows(dib);
}

// WriteFile takes a 32-bit count, so larger blocks go out in pieces of at most 1 GiB: 2.5 GiB
// becomes 1, 1 and 0.5. A short write counts as failure, and a length of 0 succeeds without
// touching the file.
bool WriteAll(HANDLE file, const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        DWORD chunk = bytes > 0x40000000 ? 0x40000000 : (DWORD)bytes;
        DWORD done = 0;
        if (!SEAM_WriteFile(file, p, chunk, &done, NULL) || done != chunk)
            return false;
        p += chunk;
        bytes -= chunk;
    }
    return true;
}

// One channel of a 16-bit pixel scaled to 8 bits.
unsigned char Widen16(WORD value, DWORD mask)
{
    // A mask without bits would keep the search for its lowest bit below from ending.
    if (!mask)
        return 0;
    // The field is moved down to bit 0 and stretched so that its largest value becomes 255. With
    // mask 0x03E0 the shift is 5 and top is 31, so a field of 16 gives 16 * 255 / 31 = 131 and a
    // field of 31 gives 255.
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    DWORD top = mask >> shift;
    return (unsigned char)(((value & mask) >> shift) * 255 / top);
}

// Converts from the ANSI code page, because the file names here are char strings while GDI+ takes
// wide ones. The conversion may fill 260 elements and the last one stays reserved for the
// terminator.
std::wstring Wide(const char* text)
{
    wchar_t buffer[261] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, 260);
    buffer[260] = 0;
    return buffer;
}
}  // namespace

// The buffer must hold 256 characters and a terminated string, since it supplies the initial name
// and receives the chosen one.
int GLIB_AskRasterFileName(char* buffer)
{
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    // The value returned here is handed back after the dialog has closed, unless it is negative.
    int kind = GLIB_SetWaitCursor(-1);
    static const char kFilter[] =
        "TIFFｲﾒｰｼﾞ(*.tif)\0*.tif\0ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞ(*.bmp)\0*.bmp\0JPEGｲﾒｰｼﾞ(*.jpg)\0*.jpg\0すべてのﾌｧｲﾙ(*.*)\0*.*\0";
    char title[256] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = APP_BoxOwner();
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrTitle = "ファイル選択";
    ofn.lpstrDefExt = "tif";
    // A save dialog must accept the name of a file that does not exist yet.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    int chosen = SEAM_GetSaveFileNameA(&ofn) ? 1 : 0;
    if (!chosen) {
        // A cancelled dialog gives error code 0, so only real dialog failures are traced. The
        // caller gets 0 in both cases.
        DWORD error = CommDlgExtendedError();
        if (error)
            DIAG_Trace("GetSaveFileName  ERROR %d\n", (int)error);
    }
    if (kind >= 0)
        GLIB_SetWaitCursor(kind);
    return chosen;
}

int GLIB_SaveRasterDialog(CString* path)
{
    char buffer[256] = {};
    // Copying at most 255 characters into a zeroed buffer of 256 leaves a terminator even when the
    // path is longer.
    strncpy(buffer, *path, 255);
    int chosen = GLIB_AskRasterFileName(buffer);
    *path = buffer;
    return chosen;
}

int GLIB_SaveDib(const char* fileName, const GLIB_DIB* dib, const void* pixels)
{
    // Only BMP has two writers: the encoder is tried when the direct one returns nonzero. A TIFF
    // failure is final, as the encoder function has no entry for that extension.
    if (EndsWithNoCase(fileName, ".bmp")) {
        if (GLIB_WriteBmp(fileName, dib, pixels) == 0)
            return 0;
        return GLIB_SaveDibWithEncoder(fileName, dib, pixels);
    }
    if (EndsWithNoCase(fileName, ".tif") || EndsWithNoCase(fileName, ".tiff"))
        return GLIB_WriteTiff(fileName, dib, pixels);
    return GLIB_SaveDibWithEncoder(fileName, dib, pixels);
}

// Stores the descriptor and rows unchanged, so a top-down DIB keeps its negative height in the
// file. A failed open is repeated until it succeeds or FILE_RetryAfterApiError returns nonzero.
int GLIB_WriteBmp(const char* fileName, const GLIB_DIB* dib, const void* pixels)
{
    HANDLE file;
    for (;;) {
        file = SEAM_CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE)
            break;
        if (FILE_RetryAfterApiError(fileName))
            return 1;
    }
    const int descriptor = DescriptorLength(dib);
    // The pixels start at the next multiple of 4. With 256 colours, 14 + 1064 = 1078 is raised to
    // 1080 and two zero bytes are written in between.
    const DWORD pixelOffset = (DWORD)((14 + descriptor + 3) / 4 * 4);
    const size_t imageBytes = ImageBytes(dib);
    unsigned char header[14] = {'B', 'M'};
    DWORD fileSize = (DWORD)(pixelOffset + imageBytes);
    memcpy(header + 2, &fileSize, 4);
    memcpy(header + 10, &pixelOffset, 4);
    static const unsigned char kZeros[4] = {};
    bool ok = WriteAll(file, header, 14) && WriteAll(file, dib, descriptor) &&
              WriteAll(file, kZeros, pixelOffset - 14 - descriptor) && WriteAll(file, pixels, imageBytes);
    SEAM_CloseHandle(file);
    // CREATE_ALWAYS has already emptied any earlier file of that name, so what remains is only a
    // fragment. It is deleted after the handle is closed.
    if (!ok) {
        DeleteFileA(fileName);
        return 1;
    }
    return 0;
}

// Returns the encoder's index or -1, and sets classId only on a match. GDI+ must already be
// started.
int GLIB_FindImageEncoder(const wchar_t* mimeType, CLSID* classId)
{
    UINT count = 0, bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Ok || bytes == 0)
        return -1;
    // The byte count comes from GDI+ and exceeds count structures, because the strings they point
    // to lie in the same block. The block must therefore outlive every use of codecs.
    std::vector<unsigned char> block(bytes);
    ImageCodecInfo* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mimeType) == 0) {
            *classId = codecs[i].Clsid;
            return (int)i;
        }
    }
    return -1;
}

int GLIB_SaveDibWithEncoder(const char* fileName, const GLIB_DIB* dib, const void* pixels)
{
    const wchar_t* mime;
    if (EndsWithNoCase(fileName, ".bmp"))
        mime = L"image/bmp";
    else if (EndsWithNoCase(fileName, ".jpg"))
        mime = L"image/jpeg";
    else if (EndsWithNoCase(fileName, ".gif"))
        mime = L"image/gif";
    else if (EndsWithNoCase(fileName, ".png"))
        mime = L"image/png";
    else
        return 1;
    // GDI+ has to be running before the first Gdip call below.
    APP_GdiplusStartup();
    std::wstring name = Wide(fileName);
    GpBitmap* bitmap = nullptr;
    // The bitmap may refer to the caller's pixels instead of copying them, so they must stay valid
    // until GdipDisposeImage.
    if (GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(dib), const_cast<void*>(pixels), &bitmap) != Ok ||
        !bitmap)
        return 1;
    short unit = 2;  // inch
    PropertyItem item;
    item.id = 0x0128;
    item.type = 3;
    item.length = 2;
    item.value = &unit;
    GdipSetPropertyItem(bitmap, &item);
    // Dots per inch as a rational: round(pixels per metre x 25.4) / 1000.
    DWORD resolution[2] = {(DWORD)lround(dib->bmiHeader.biXPelsPerMeter * 25.4), 1000};
    // Type 5 is a rational of two DWORDs, hence 8 bytes. For 11811 pixels per metre the pair is
    // 299999 and 1000, about 300 dots per inch.
    for (PROPID id : {(PROPID)0x011A, (PROPID)0x011B}) {
        item.id = id;
        item.type = 5;
        item.length = 8;
        item.value = resolution;
        GdipSetPropertyItem(bitmap, &item);
    }
    // The encoders take the resolution from the bitmap itself; the property items alone are not
    // written by every encoder.
    GdipBitmapSetResolution(bitmap, (REAL)(dib->bmiHeader.biXPelsPerMeter * 0.0254),
                            (REAL)(dib->bmiHeader.biYPelsPerMeter * 0.0254));
    CLSID encoder;
    GpStatus status = GenericError;  // no encoder for the type: nothing saved
    // This has to be asked before saving, because the save itself creates the file. The answer
    // keeps the cleanup below from deleting a file that was there before.
    bool existed = GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    bool tried = false;
    if (GLIB_FindImageEncoder(mime, &encoder) >= 0) {
        tried = true;
        // Only JPEG gets a parameter block, which asks for the highest quality. The block holds a
        // pointer to quality, so both must live until the save returns.
        if (wcscmp(mime, L"image/jpeg") == 0) {
            ULONG quality = 100;
            EncoderParameters params;
            params.Count = 1;
            params.Parameter[0].Guid = kEncoderQuality;
            params.Parameter[0].Type = EncoderParameterValueTypeLong;
            params.Parameter[0].NumberOfValues = 1;
            params.Parameter[0].Value = &quality;
            status = GdipSaveImageToFile(bitmap, name.c_str(), &encoder, &params);
        } else {
            status = GdipSaveImageToFile(bitmap, name.c_str(), &encoder, nullptr);
        }
    }
    GdipDisposeImage(bitmap);
    if (status != Ok) {
        // A failed save is reported as such; a file it began is not left half written.
        if (tried && !existed)
            DeleteFileW(name.c_str());
        return 1;
    }
    return 0;
}

// Describes the image in tags first and then writes strips of 8 rows. One-bit images use Group 4
// fax compression, the other depths PackBits. Palette images keep their indices, and deeper ones
// become 8-bit RGB.
int GLIB_WriteTiff(const char* fileName, const GLIB_DIB* dib, const void* pixels)
{
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const uint32_t width = (uint32_t)h.biWidth;
    const uint32_t height = (uint32_t)Rows(dib);
    const int bits = h.biBitCount;
    // Pixels per metre times 0.0254 gives pixels per inch, matching the inch unit set below: 11811
    // becomes about 300.
    const float xResolution = (float)(h.biXPelsPerMeter * 0.0254);
    const float yResolution = (float)(h.biYPelsPerMeter * 0.0254);
    uint16_t compression = COMPRESSION_PACKBITS, photometric = PHOTOMETRIC_MINISWHITE, samples = 1,
             bitsPerSample = (uint16_t)bits;
    bool invert = false, swapRedBlue = false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        // No DIB of this depth can be described truthfully as a TIFF.
        char text[160];
        snprintf(text, sizeof text, "%d ﾋﾞｯﾄ/ﾋﾟｸｾﾙの画像はTIFFﾌｧｲﾙに出力できません。", bits);
        MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    if (bits == 1) {
        compression = COMPRESSION_CCITTFAX4;
        const RGBQUAD& c0 = dib->bmiColors[0];
        // The tag declares 0 to be white. When colour 0 of the DIB is black, the bits are flipped
        // on the way out so that the picture keeps its colours.
        invert = c0.rgbBlue == 0 && c0.rgbGreen == 0 && c0.rgbRed == 0;
    } else if (bits == 4 || bits == 8) {
        photometric = PHOTOMETRIC_PALETTE;
    } else if (bits >= 16) {
        // 16-bit pixels are widened to 8-bit RGB; 32-bit pixels give their blue, green, red.
        photometric = PHOTOMETRIC_RGB;
        samples = 3;
        bitsPerSample = 8;
        swapRedBlue = true;
    }
    TIFF* tif = XTIFFOpen(fileName, "w");
    if (!tif)
        return 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, xResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
    std::vector<uint16_t> map;
    if (bits == 4 || bits == 8) {
        const int n = 1 << bits;
        map.assign(3 * n, 0);
        // A descriptor may store fewer colours than the depth allows. The remaining map entries
        // stay 0, which is black, and nothing past the table is read.
        const int tableEntries = GLIB_DibColorTableSize(dib) / 4;
        for (int i = 0; i < n && i < tableEntries; ++i) {
            // TIFF colour maps hold 16-bit values, and the factor 257 maps 255 exactly to 65535.
            // The map lists all reds, then all greens, then all blues.
            map[i] = (uint16_t)(dib->bmiColors[i].rgbRed * 257);
            map[n + i] = (uint16_t)(dib->bmiColors[i].rgbGreen * 257);
            map[2 * n + i] = (uint16_t)(dib->bmiColors[i].rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // libtiff derives this from width, samples and depth, so those tags must be set before. Its
    // rows are not padded like DIB rows: 10 pixels of 24 bits take 30 bytes here and 32 in the
    // source.
    const tmsize_t scanline = TIFFScanlineSize(tif);
    const long sourceStride = GLIB_DibStride(h.biWidth, bits);
    const uint32_t stripRows = height < 8 ? height : 8;
    std::vector<unsigned char> strip((size_t)TIFFVStripSize(tif, stripRows));
    const unsigned char* rows = static_cast<const unsigned char*>(pixels);
    const int sourceBytesPerPixel = bits >= 24 ? bits / 8 : 0;
    // Masks of a 16-bit image: 5-5-5 unless the descriptor carries bit fields.
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    // With bit fields, the three DWORDs after the header are the red, green and blue masks, not
    // colours.
    if (bits == 16 && h.biCompression == BI_BITFIELDS)
        memcpy(masks, dib->bmiColors, sizeof masks);
    int result = 0;
    for (uint32_t first = 0; first < height; first += 8) {
        // The last strip may be shorter: 20 rows give strips of 8, 8 and 4.
        const uint32_t count = height - first < 8 ? height - first : 8;
        for (uint32_t r = 0; r < count; ++r) {
            // Rows go out top first: the last stored row of the bottom-up DIB.
            const long stored = h.biHeight > 0 ? (long)(height - 1 - (first + r)) : (long)(first + r);
            // For a bottom-up image of 20 rows, the first row of the second strip is stored row 20
            // - 1 - 8 = 11.
            const unsigned char* src = rows + (size_t)stored * sourceStride;
            unsigned char* dst = strip.data() + (size_t)r * scanline;
            if (bits == 16) {
                for (uint32_t x = 0; x < width; ++x) {
                    WORD v = (WORD)(src[2 * x] | src[2 * x + 1] << 8);
                    for (int c = 0; c < 3; ++c)
                        dst[3 * x + c] = Widen16(v, masks[c]);
                }
            } else if (swapRedBlue) {
                // DIB pixels are stored blue, green, red, so the outer bytes change places. The
                // fourth byte of a 32-bit pixel is dropped.
                for (uint32_t x = 0; x < width; ++x) {
                    const unsigned char* p = src + (size_t)x * sourceBytesPerPixel;
                    dst[3 * x] = p[2];
                    dst[3 * x + 1] = p[1];
                    dst[3 * x + 2] = p[0];
                }
            } else {
                // The smaller length leaves out the DIB padding and keeps the copy within both
                // rows.
                size_t n = (size_t)scanline < (size_t)sourceStride ? (size_t)scanline : (size_t)sourceStride;
                memcpy(dst, src, n);
                if (invert)
                    for (size_t i = 0; i < n; ++i)
                        dst[i] = (unsigned char)~dst[i];
            }
        }
        // The byte count follows the rows really filled, so a short last strip carries no
        // leftovers of the strip before it.
        if (TIFFWriteEncodedStrip(tif, first / 8, strip.data(), scanline * count) == -1) {
            result = 1;
            break;
        }
    }
    // The file must be closed before it can be deleted.
    TIFFClose(tif);
    if (result)
        DeleteFileA(fileName);  // an incomplete image is not left behind as if it were one
    return result;
}

// Opens without ever creating a file, and the caller owns the handle. Both kinds let other
// programs read but not write meanwhile. Each keeps trying until the open succeeds or a prompt or
// check ends it.
HANDLE GLIB_OpenExistingFile(int kind, const char* fileName)
{
    if (kind == 2) {
        for (;;) {
            HANDLE f = SEAM_CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, NULL);
            if (f != INVALID_HANDLE_VALUE)
                return f;
            if (FILE_RetryAfterApiError(fileName))
                return INVALID_HANDLE_VALUE;
        }
    }
    if (kind != 1)
        return INVALID_HANDLE_VALUE;
    bool folderFoundWritable = false;
    for (;;) {
        HANDLE f = SEAM_CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (f != INVALID_HANDLE_VALUE)
            return f;
        // The code is taken at once, because the calls that follow can replace it.
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && fileName && fileName[0]) {
            DWORD attributes = GetFileAttributesA(fileName);
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                DIAG_Trace("API GetFileAttributes error[%d]  %s\n", (int)GetLastError(), fileName);
                // A nonzero answer gives up, and 0 leads to another attempt at opening.
                if (FILE_AskWriteProtected(fileName))
                    return INVALID_HANDLE_VALUE;
                continue;
            }
            if (attributes & FILE_ATTRIBUTE_READONLY) {
                if (FILE_AskWriteProtected(fileName))
                    return INVALID_HANDLE_VALUE;
                continue;
            }
            // A writable folder earns one more try; access that stays denied is reported
            // instead of being retried for ever.
            std::string folder(fileName);
            // The folder is the part before the last separator of either kind, so C:\data\a.tif
            // gives C:\data. A bare file name stands for the current folder.
            size_t slash = folder.find_last_of("\\/");
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
            if (!folderFoundWritable && FILE_TestFolderWritable(folder.c_str()) == 0) {
                folderFoundWritable = true;
                continue;
            }
            char text[1024];
            snprintf(text, sizeof text, "ファイル又はフォルダーに書き込みアクセス権がありません。\n\nファイル名：%s", fileName);
            MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
            return INVALID_HANDLE_VALUE;
        }
        // Errors other than denied access, and an empty or null name, come here and repeat for as
        // long as the user chooses to retry.
        char text[5200];
        const char* system = DIAG_FormatSystemError(error);
        if (fileName && fileName[0])
            snprintf(text, sizeof text, "%s\n\n%s", system, fileName);
        else
            snprintf(text, sizeof text, "%s\n", system);
        if (MSG_Box(APP_BoxOwner(), text, "エラー", MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDCANCEL)
            return INVALID_HANDLE_VALUE;
    }
}
