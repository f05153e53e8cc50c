// LAS reader: versions 1.0 to 1.4, point data formats 0, 1, 2, 3, 6, 7 and 8.
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "sys/diag.h"
#include "data/point_layer.h"

namespace {

// Bytes read for every version; version 1.4 adds the extension, which makes 375.
const int kPublicHeader = 227;
const int kExtension = 148;

// Filled field by field from the raw bytes, so the compiler's padding does not matter.
struct LAS_HEADER {
    unsigned char versionMajor, versionMinor;
    unsigned int pointOffset;
    unsigned char format;
    unsigned short recordLength;
    unsigned int legacyCount;
    double scale[3], offset[3];
};

inline unsigned short U16(const unsigned char* p) { return (unsigned short)(p[0] | p[1] << 8); }
// The top byte is made unsigned before the shift, so a set high bit does not overflow a signed
// int.
inline unsigned int U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24; }
inline unsigned long long U64(const unsigned char* p) { return U32(p) | (unsigned long long)U32(p + 4) << 32; }
// Copied because a double may lie at an unaligned address in the header.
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
    // Indexed by format; size 0 marks one that is not read and colour -1 one without colour.
    // Format 7 takes 36 bytes with its colour at 30.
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
    long count;
};

// Number of point records, 0 after a message (or for a file without points).
long LasReadHeader(LAS_READER* r)
{
    unsigned char h[kPublicHeader];
    // Leaves the file just behind the public header, where the extension read below continues.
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
        // Version 1.4 has a 64-bit count at byte 247, which is byte 20 of the extension, and it
        // replaces the older 32-bit one.
        count = U64(e + (247 - kPublicHeader));
    }
    if (count == 0)
        return 0;
    // A scale or offset that is not finite would spoil every coordinate of its axis.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(x.scale[i]) || !std::isfinite(x.offset[i])) {
            LasError("ヘッダー部の尺度または原点が数値ではありません");
            return 0;
        }
    // The limit is the largest long on Windows, which is 32 bits wide.
    if (count > 0x7FFFFFFFull) {
        LasError("点レコード数が多すぎて入力できません");
        return 0;
    }
    return (long)count;
}

// Appends count records of the chunk (stored length `stride`, of which `size` bytes are used).
void AppendRecords(LAS_READER* r, const unsigned char* records, long first, long n, int stride, int colourAt)
{
    POINT_LAYER_RECORD* L = r->layer;
    // The arrays must already have their final size, since these pointers would not survive a
    // resize.
    DXYZ* p = L->P_array.GetData();
    short* in = L->intensities.GetData();
    S_PATCH_NORMAL* rgb = colourAt >= 0 ? L->fileColours.GetData() : nullptr;
    const double* sc = r->header.scale;
    const double* of = r->header.offset;
#pragma omp parallel for schedule(static)
    // Each pass writes only its own elements, so the threads need no lock.
    for (long i = 0; i < n; ++i) {
        const unsigned char* q = records + (size_t)i * stride;
        DXYZ& d = p[first + i];
        // A stored 123456 with scale 0.01 and offset 1000 becomes 2234.56.
        d.x = I32(q) * sc[0] + of[0];
        d.y = I32(q + 4) * sc[1] + of[1];
        d.z = I32(q + 8) * sc[2] + of[2];
        // Maps 0..65535 to -2048..2048, cutting off the fraction.
        in[first + i] = (short)(long)((U16(q + 12) / 65535.0) * 4096.0 - 2048.0);
        if (rgb) {
            S_PATCH_NORMAL& c = rgb[first + i];
            // Scales 16 bits to 8 in integer arithmetic: 65535 gives 255 and 32768 gives 127.
            c.r = (unsigned char)(U16(q + colourAt) * 255 / 65535);
            c.g = (unsigned char)(U16(q + colourAt + 2) * 255 / 65535);
            c.b = (unsigned char)(U16(q + colourAt + 4) * 255 / 65535);
        }
    }
}

// Number of records added, 0 when nothing was read, -1 when the record read failed.
long LasReadPoints(LAS_READER* r)
{
    LAS_HEADER& h = r->header;
    if (h.format >= 100)
        return 0;  // compressed or private formats: nothing is read
    int size = 0, colourAt = -1;
    FormatLayout(h.format, &size, &colourAt);
    if (size == 0) {
        LasError("動作確認出来ていないフォーマットIDの為入力できません");
        return 0;
    }
    // Longer records are accepted: the stored length is the step, and the extra bytes are passed
    // over. This test also keeps the length from being zero in the division below.
    if (h.recordLength < size) {
        LasError("点レコード長がフォーマットIDの大きさより短い為入力できません");
        return 0;
    }
    unsigned long long headerEnd = kPublicHeader + (h.versionMajor == 1 && h.versionMinor == 4 ? kExtension : 0);
    unsigned long long need = (unsigned long long)r->count * h.recordLength;
    // The offset is compared with the file size before it is subtracted, so the unsigned
    // difference cannot wrap.
    if (h.pointOffset < headerEnd || h.pointOffset > (unsigned long long)r->fileSize ||
        need > (unsigned long long)r->fileSize - h.pointOffset) {
        LasError("点レコード数とファイルの大きさが合わない為入力できません");
        return 0;
    }
    // Asked before the arrays grow, so a refusal leaves the layer as it was.
    if (IMP_CheckPointCapacity(r->layer, r->count) != 0)
        return 0;
    if (_fseeki64(r->file, h.pointOffset, SEEK_SET) != 0)
        return -1;
    POINT_LAYER_RECORD* L = r->layer;
    // New records go behind the points already there, which start + done continues chunk by chunk.
    long old = L->Count();
    long n = r->count;
    L->P_array.SetSize(old + n);
    L->intensities.SetSize(old + n);
    if (colourAt >= 0)
        L->fileColours.SetSize(old + n);
    // Records come in chunks of about 32 MB: one read per chunk, converted in parallel.
    long perChunk = (long)((32u << 20) / h.recordLength);
    // For 34-byte records a chunk holds 986895 of them. The buffer is no larger than the whole
    // file's records need.
    if (perChunk < 1)
        perChunk = 1;
    std::vector<unsigned char> buffer((size_t)(perChunk < n ? perChunk : n) * h.recordLength);
    for (long done = 0; done < n;) {
        long k = n - done < perChunk ? n - done : perChunk;
        size_t bytes = (size_t)k * h.recordLength;
        if (fread(buffer.data(), 1, bytes, r->file) != bytes)
            return -1;
        AppendRecords(r, buffer.data(), old + done, k, h.recordLength, colourAt);
        done += k;
    }
    return n;
}

}  // namespace

// Reads the header, then the points, and closes the file on both outcomes. The layer's request
// must already hold the path.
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
    // The 64-bit calls give the right size for files over 2 GB; the size check in LasReadPoints
    // depends on it.
    _fseeki64(r.file, 0, SEEK_END);
    r.fileSize = _ftelli64(r.file);
    _fseeki64(r.file, 0, SEEK_SET);
    long old = layer->Count();
    long result = 0;
    r.count = LasReadHeader(&r);
    if (r.count > 0)
        result = LasReadPoints(&r);
    fclose(r.file);
    if (result <= 0)
        return result;
    // Set only after a successful read, whatever the request's format text said.
    layer->request.intensityKind = 1;
    long N = layer->Count();
    // Brings the per-point arrays to the same length as the points, including the colours of a
    // format that has none.
    layer->elevationColours.SetSize(N);
    layer->fileColours.SetSize(N);
    layer->intensities.SetSize(N);
    DIAG_Trace("LAS %d.%d  format = %d,  points = %ld (%ld before)\n", r.header.versionMajor,
               r.header.versionMinor, r.header.format, result, old);
    return result;
}
