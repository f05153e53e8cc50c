// LAS reader: versions 1.0 to 1.4, point data formats 0, 1, 2, 3, 6, 7 and 8.
#include <limits.h>
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <vector>

#include "sys/diag.h"
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"

namespace {

const int kPublicHeader = 227;
const int kExtension = 148;

struct LAS_HEADER {
    unsigned char versionMajor, versionMinor;
    unsigned int pointOffset;
    unsigned char format;
    unsigned short recordLength;
    unsigned int legacyCount;
    double scale[3], offset[3];
};

inline unsigned short U16(const unsigned char* p) { return (unsigned short)(p[0] | p[1] << 8); }
inline unsigned int U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24; }
inline unsigned long long U64(const unsigned char* p) { return U32(p) | (unsigned long long)U32(p + 4) << 32; }
inline double F64(const unsigned char* p)
{
    double v;
    memcpy(&v, p, 8);
    return v;
}
inline int I32(const unsigned char* p) { return (int)U32(p); }

// Record size taken and colour position of a supported format; size 0 for any other.
void FormatLayout(unsigned char format, int* size, int* colourAt)
{
    static const int sizes[9] = {20, 28, 26, 34, 0, 0, 30, 36, 38};
    static const int colours[9] = {-1, -1, 20, 28, -1, -1, -1, 30, 30};
    *size = format <= 8 ? sizes[format] : 0;
    *colourAt = format <= 8 ? colours[format] : -1;
}

void LasError(const char* text) { IMP_ShowBox(text, "Error", MB_ICONSTOP); }

struct LAS_READER {
    POINT_LAYER_RECORD* layer;
    FILE* file;
    LAS_HEADER header;
    long long fileSize;
    long count;    // records the header announces
    long missing;  // records the file lacks at its end (read: count - missing)
};

// LASzip marks a compressed point block by the high bit of the format ID.
const unsigned char kCompressedFormatBit = 0x80;

bool HasLazExtension(const char* path)
{
    size_t n = strlen(path);
    return n >= 4 && _stricmp(path + n - 4, ".laz") == 0;
}

void CompressedError() { LasError("圧縮されたLASファイル（LAZ）は入力できません。\n圧縮を解いたLASファイルを指定して下さい。"); }

// Number of point records, 0 after a message (or for a file without points).
long LasReadHeader(LAS_READER* r)
{
    unsigned char h[kPublicHeader];
    if (fread(h, 1, kPublicHeader, r->file) != (size_t)kPublicHeader || memcmp(h, "LASF", 4) != 0) {
        LasError("ヘッダー部を入力できません");
        return 0;
    }
    LAS_HEADER& x = r->header;
    x.versionMajor = h[24];
    x.versionMinor = h[25];
    x.pointOffset = U32(h + 96);
    x.format = h[104];
    x.recordLength = U16(h + 105);
    x.legacyCount = U32(h + 107);
    for (int i = 0; i < 3; ++i) {
        x.scale[i] = F64(h + 131 + 8 * i);
        x.offset[i] = F64(h + 155 + 8 * i);
    }
    unsigned long long count = x.legacyCount;
    if (x.versionMajor == 1 && x.versionMinor == 4) {
        unsigned char e[kExtension];
        if (fread(e, 1, kExtension, r->file) != (size_t)kExtension) {
            LasError("ヘッダー拡張部を入力できません");
            return 0;
        }
        count = U64(e + (247 - kPublicHeader));
        if (count == 0 && x.legacyCount != 0) {
            // The two counts of the header contradict each other: which one holds is not known.
            CString text;
            text.Format("LAS 1.4 ヘッダーの点レコード数が食い違っています。\n\n"
                        "点レコード数（64ビット、247バイト目）: 0\n"
                        "旧形式の点レコード数（32ビット、107バイト目）: %u\n\n"
                        "点レコード数を正しく書いたファイルを指定して下さい。",
                        x.legacyCount);
            LasError(text);
            return 0;
        }
    }
    if (count == 0)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(x.scale[i]) || !std::isfinite(x.offset[i]) ||
            (x.scale[i] != 0.0 && fabs(x.scale[i]) < 1e-300)) {
            // A scale below any measure (a subnormal one traps on the GUI thread) is no scale.
            LasError("ヘッダー部の尺度または原点が数値ではありません");
            return 0;
        }
    if (count > 0x7FFFFFFFull) {
        LasError("点レコード数が多すぎて入力できません");
        return 0;
    }
    return (long)count;
}

// Colours of one file: 16-bit fields that hold 8-bit values (no value of the file above 255, as
// many writers do) are taken as they stand; any other file is scaled from 16 bits. The decision
// needs the whole file, so while no value above 255 has been seen the 8-bit reading is kept
// beside the scaled one.
struct LAS_COLOURS {
    S_PATCH_NORMAL* scaled;        // the layer's file colours of this file's points
    S_PATCH_NORMAL* raw;           // the values as 8-bit ones, while they may be
    std::atomic<int> sixteenBit;   // a value above 255 has been seen
};

// Converts n records (stored length `stride`) into the layer's arrays from index `first`, and
// their colours from index `colourIndex` of this file; gives the largest colour value. The first
// record (of this file, from 0) whose coordinates leave the double range is lowered into *bad.
unsigned ConvertRecords(LAS_READER* r, const unsigned char* records, long first, long n, int stride, int colourAt,
                        LAS_COLOURS* colours, long colourIndex, std::atomic<long>* bad)
{
    POINT_LAYER_RECORD* L = r->layer;
    DXYZ* p = L->P_array.GetData() + first;
    short* in = L->intensities.GetData() + first;
    const double* sc = r->header.scale;
    const double* of = r->header.offset;
    // A huge scale or offset (a damaged exponent) would carry a coordinate beyond the double
    // range, and the GUI thread traps an overflow: per axis, the largest stored value whose
    // coordinate stays within 1e300, found without overflowing, and each record checked against
    // it before it is converted.
    double limit[3];
    for (int a = 0; a < 3; ++a) {
        double s = fabs(sc[a]);
        limit[a] = fabs(of[a]) > 1e300 ? -1.0 : s <= 1.0 ? 4294967296.0 : 1e300 / s;
    }
    long firstBad = LONG_MAX;
    for (long i = 0; i < n; ++i) {
        const unsigned char* q = records + (size_t)i * stride;
        DXYZ& d = p[i];
        int X = I32(q), Y = I32(q + 4), Z = I32(q + 8);
        in[i] = (short)(long)((U16(q + 12) / 65535.0) * 4096.0 - 2048.0);
        if (fabs((double)X) > limit[0] || fabs((double)Y) > limit[1] || fabs((double)Z) > limit[2]) {
            if (firstBad == LONG_MAX)
                firstBad = colourIndex + i;
            d.x = d.y = d.z = 0.0;
            continue;
        }
        d.x = X * sc[0] + of[0];
        d.y = Y * sc[1] + of[1];
        d.z = Z * sc[2] + of[2];
    }
    if (firstBad != LONG_MAX) {
        long seen = bad->load();
        while (firstBad < seen && !bad->compare_exchange_weak(seen, firstBad)) {
        }
    }
    if (colourAt < 0)
        return 0;
    S_PATCH_NORMAL* rgb = colours->scaled + colourIndex;
    S_PATCH_NORMAL* raw = colours->sixteenBit.load(std::memory_order_relaxed) ? nullptr : colours->raw + colourIndex;
    unsigned maximum = 0;
    for (long i = 0; i < n; ++i) {
        const unsigned char* q = records + (size_t)i * stride + colourAt;
        unsigned cr = U16(q), cg = U16(q + 2), cb = U16(q + 4);
        unsigned m = cr | cg | cb;  // above 255 exactly when one of them is
        if (m > maximum)
            maximum = m;
        S_PATCH_NORMAL& c = rgb[i];
        c.r = (unsigned char)(cr * 255 / 65535);
        c.g = (unsigned char)(cg * 255 / 65535);
        c.b = (unsigned char)(cb * 255 / 65535);
        if (raw)
            raw[i] = {(unsigned char)cr, (unsigned char)cg, (unsigned char)cb};
    }
    if (maximum > 255)
        colours->sixteenBit.store(1, std::memory_order_relaxed);
    return maximum;
}

// Number of records added, 0 when nothing was read, -1 when the record read failed.
long LasReadPoints(LAS_READER* r)
{
    LAS_HEADER& h = r->header;
    if (h.format & kCompressedFormatBit) {
        CompressedError();
        return 0;
    }
    if (h.format >= 100)
        return 0;  // private formats: nothing is read
    int size = 0, colourAt = -1;
    FormatLayout(h.format, &size, &colourAt);
    if (size == 0) {
        LasError("動作確認出来ていないフォーマットIDの為入力できません");
        return 0;
    }
    if (h.recordLength < size) {
        LasError("点レコード長がフォーマットIDの大きさより短い為入力できません");
        return 0;
    }
    const int stride = h.recordLength;
    unsigned long long headerEnd = kPublicHeader + (h.versionMajor == 1 && h.versionMinor == 4 ? kExtension : 0);
    if (h.pointOffset < headerEnd || h.pointOffset > (unsigned long long)r->fileSize) {
        LasError("点レコード数とファイルの大きさが合わない為入力できません");
        return 0;
    }
    // A point block cut short (an interrupted copy or download) still holds its complete
    // records: they are read, and the shortfall is reported after the reading.
    unsigned long long block = (unsigned long long)r->fileSize - h.pointOffset;
    unsigned long long complete = block / stride + (block % stride >= (unsigned long long)size ? 1 : 0);
    if (complete == 0) {
        LasError("点レコード数とファイルの大きさが合わない為入力できません");
        return 0;
    }
    long n = r->count;
    if (complete < (unsigned long long)n) {
        r->missing = n - (long)complete;
        n = (long)complete;
    }
    if (IMP_CheckPointCapacity(r->layer, n) != 0)
        return 0;
    POINT_LAYER_RECORD* L = r->layer;
    long old = L->Count();
    // Every new element is written below, by the thread that converts its record.
    L->P_array.SetSizeUninitialized(old + n);
    L->intensities.SetSizeUninitialized(old + n);
    LAS_COLOURS colours;
    colours.scaled = nullptr;
    colours.raw = nullptr;
    colours.sixteenBit.store(0);
    std::unique_ptr<S_PATCH_NORMAL[]> raw;
    if (colourAt >= 0) {
        // The layer carries the file's colours (the point information reports them).
        L->request.colourFlag = 1;
        L->fileColours.SetSizeUninitialized(old + n);
        colours.scaled = L->fileColours.GetData() + old;
        raw.reset(new S_PATCH_NORMAL[(size_t)n]);
        colours.raw = raw.get();
    }
    // The records are read in pieces of about 256 KB, each thread with a handle of its own reading
    // and converting whole pieces: the copy of a piece stays in the thread's cache while it is
    // converted, which keeps the reading within what the memory gives when all cores read.
    long perPiece = (long)((256u << 10) / stride);
    if (perPiece < 1)
        perPiece = 1;
    const long pieces = (long)(((long long)n + perPiece - 1) / perPiece);
    const char* path = L->request.filePath;
    std::atomic<int> failed(0);
    std::atomic<long> bad(LONG_MAX);
    unsigned maximum = 0;
#pragma omp parallel reduction(max : maximum)
    {
        // A thread opens its handle and buffer with its first piece (a small file has one piece).
        HANDLE file = INVALID_HANDLE_VALUE;
        std::unique_ptr<unsigned char[]> buffer;
#pragma omp for schedule(dynamic, 1)
        for (long k = 0; k < pieces; ++k) {
            if (failed.load(std::memory_order_relaxed))
                continue;
            if (!buffer) {
                buffer.reset(new unsigned char[(size_t)(perPiece < n ? perPiece : n) * stride]);
                file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, NULL);
            }
            if (file == INVALID_HANDLE_VALUE) {
                failed.store(1);
                continue;
            }
            long first = k * perPiece;
            long m = n - first < perPiece ? n - first : perPiece;
            size_t bytes = (size_t)m * stride;
            // The last record of a cut block may lack the unused tail of its stored length.
            size_t least = (size_t)(m - 1) * stride + size;
            if (IMP_ReadAt(file, buffer.get(), bytes, h.pointOffset + (unsigned long long)first * stride) < least) {
                failed.store(1);
                continue;
            }
            unsigned top = ConvertRecords(r, buffer.get(), old + first, m, stride, colourAt, &colours, first, &bad);
            if (top > maximum)
                maximum = top;
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    if (failed.load())
        return -1;
    if (bad.load() != LONG_MAX) {
        CString text;
        text.Format("点レコードの座標が数値の範囲を超えています。\n\n点レコード番号: %ld\n\n%s", bad.load() + 1,
                    path);
        LasError(text);
        return -1;
    }
    if (colourAt >= 0 && maximum <= 255) {
        const S_PATCH_NORMAL* from = colours.raw;
        S_PATCH_NORMAL* out = colours.scaled;
#pragma omp parallel for schedule(static)
        for (long i = 0; i < n; ++i)
            out[i] = from[i];
    }
    return n;
}

}  // namespace

long IMP_ReadLasPoints(POINT_LAYER_RECORD* layer)
{
    LAS_READER r;
    memset(&r, 0, sizeof r);
    r.layer = layer;
    r.file = fopen(layer->request.filePath, "rb");
    if (!r.file) {
        LasError("ﾌｧｲﾙをｵｰﾌﾟﾝできません");
        return 0;
    }
    _fseeki64(r.file, 0, SEEK_END);
    r.fileSize = _ftelli64(r.file);
    _fseeki64(r.file, 0, SEEK_SET);
    long old = layer->Count();
    long result = 0;
    if (HasLazExtension(layer->request.filePath)) {
        fclose(r.file);
        CompressedError();
        return 0;
    }
    r.count = LasReadHeader(&r);
    if (r.count > 0)
        result = LasReadPoints(&r);
    fclose(r.file);
    if (result <= 0)
        return result;
    layer->request.intensityKind = 1;
    long N = layer->Count();
    IMP_SetSizeZeroed(layer->elevationColours, N);
    IMP_SetSizeZeroed(layer->fileColours, N);
    IMP_SetSizeZeroed(layer->intensities, N);
    DIAG_Trace("LAS %d.%d  format = %d,  points = %ld (%ld before)\n", r.header.versionMajor,
               r.header.versionMinor, r.header.format, result, old);
    if (r.missing > 0) {
        CString text;
        text.Format("点群ファイルの終わりが欠けています。\n\n完全な点レコード %ld 点を入力しました。\n"
                    "不足している点レコード : %ld 点\n\n%s",
                    result, r.missing, (const char*)layer->request.filePath);
        IMP_ShowBox(text, "警告", MB_ICONEXCLAMATION);
    }
    return result;
}
