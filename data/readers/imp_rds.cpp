// rds reader: "%s.rds" with the coordinates and "%s-RGB.rds" with the colours.
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "sys/diag.h"
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"
#include "data/progress_calls.h"

namespace {

// Turns a pair of binary files into points appended to one layer. IMP_ReadRdsPoints owns both
// streams and passes them in an RDS_READER to RdsRead, which opens them, consumes the headers,
// derives the point count from the size of the coordinate file and grows the layer's arrays once.
// The two streams are then decoded one after the other into the same index range, so the n-th
// colour record belongs to the n-th coordinate record.
const int kHeader = 40;
// Coordinates are stored as unsigned steps around 2^31: a raw 2147487648 is 4000 steps above the
// offset, which gives 4000 * 0.00025 = 1.0.
const double kOffset = 2147483648.0;  // 2^31
const double kUnit = 0.00025;         // metres per step

// Little-endian. The top byte is cast before its shift, since a value of 128 or more would not fit
// a signed int.
inline unsigned int U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24; }

struct RDS_READER {
    CString base;
    POINT_LAYER_RECORD* layer;
    FILE* coords;
    FILE* colours;
    int coordVersion, colourVersion;
    int recordSize;
    long long coordSize;
};

// Both files are required. When the second fails to open, the first stays open in the reader and
// IMP_ReadRdsPoints closes it.
int RdsOpenFiles(RDS_READER* r)
{
    CString names[2] = {r->base + ".rds", r->base + "-RGB.rds"};
    FILE** files[2] = {&r->coords, &r->colours};
    for (int i = 0; i < 2; ++i) {
        *files[i] = fopen(names[i], "rb");
        if (!*files[i]) {
            CString text;
            text.Format("File[ %s ] Open error", (const char*)names[i]);
            IMP_ShowBox(text, "error", MB_ICONSTOP);
            return 1;
        }
    }
    return 0;
}

int RdsReadHeaders(RDS_READER* r)
{
    unsigned char h[kHeader];
    if (fread(h, 1, kHeader, r->coords) != (size_t)kHeader)
        return 1;
    // Two little-endian 16-bit numbers make one code: 4 and 0 give 400, which RecordSizeOf maps to
    // 25 bytes.
    r->coordVersion = (h[20] | h[21] << 8) * 100 + (h[22] | h[23] << 8);
    if (fread(h, 1, kHeader, r->colours) != (size_t)kHeader)
        return 1;
    r->colourVersion = (h[20] | h[21] << 8) * 100 + (h[22] | h[23] << 8);
    return 0;
}

int RecordSizeOf(int code)
{
    switch (code) {
    case 100: return 24;
    case 101: return 25;
    case 200: return 28;
    case 201: return 32;
    case 202: return 34;
    case 300: return 33;
    case 400: return 25;
    case 600: return 34;
    // Zero marks an unknown layout; RdsRead must stop on it before the size is used as a divisor.
    default: return 0;
    }
}

long long SizeOf(FILE* f)
{
    long long at = _ftelli64(f);
    _fseeki64(f, 0, SEEK_END);
    long long n = _ftelli64(f);
    // The old position is restored because the coordinate stream already stands behind its header
    // and the record reads continue from there.
    _fseeki64(f, at, SEEK_SET);
    return n;
}

// Reads the coordinates into the indices from `first` on: count, or 0 when a read fell short.
long RdsReadCoordinates(RDS_READER* r, long first, long count)
{
    // Whole records only: with 25-byte records a chunk is 400000 of them.
    long chunk = 10000000 / r->recordSize;
    std::vector<unsigned char> buffer((size_t)chunk * r->recordSize);
    APP_OpenProgress(APP_ProgressWindow, NULL, "ver 4.0 rds ﾃﾞｰﾀ入力中", 0, count, 0, 0, 0.0);
    // Taken after the arrays were resized; a resize during the loop would leave this pointer
    // dangling.
    DXYZ* p = r->layer->P_array.GetData() + first;
    long done = 0;
    int size = r->recordSize;
    while (done < count) {
        long want = count - done < chunk ? count - done : chunk;
        size_t got = fread(buffer.data(), size, want, r->coords);
        if (got == 0)
            break;
        const unsigned char* b = buffer.data();
#pragma omp parallel for schedule(static)
        // Each iteration writes its own point, and done changes only after the loop, so the
        // threads need no locking.
        for (long i = 0; i < (long)got; ++i) {
            // Only the first 12 bytes of a record are decoded; the full record size is still the
            // stride.
            const unsigned char* q = b + (size_t)i * size;
            DXYZ& d = p[done + i];
            d.x = (U32(q) - kOffset) * kUnit;
            d.y = (U32(q + 4) - kOffset) * kUnit;
            d.z = (U32(q + 8) - kOffset) * kUnit;
        }
        done += (long)got;
        APP_StepProgress(APP_ProgressWindow, done);
    }
    APP_CloseProgress(APP_ProgressWindow);
    return done == count ? count : 0;
}

// Colour records are 4 bytes, of which the first three are used. Unlike the coordinates, a short
// stream is not turned into 0: the number read is returned, and RdsRead only traces it.
long RdsReadColours(RDS_READER* r, long first, long count)
{
    const long chunk = 2500000;
    std::vector<unsigned char> buffer((size_t)chunk * 4);
    APP_OpenProgress(APP_ProgressWindow, NULL, "ver 1.0 rgb ﾃﾞｰﾀ入力中", 0, count, 0, 0, 0.0);
    S_PATCH_NORMAL* c = r->layer->fileColours.GetData() + first;
    long done = 0;
    while (done < count) {
        long want = count - done < chunk ? count - done : chunk;
        size_t got = fread(buffer.data(), 4, want, r->colours);
        if (got == 0)
            break;
        for (size_t i = 0; i < got; ++i)
            c[done + i] = {buffer[4 * i], buffer[4 * i + 1], buffer[4 * i + 2]};
        done += (long)got;
        APP_StepProgress(APP_ProgressWindow, done);
    }
    APP_CloseProgress(APP_ProgressWindow);
    return done;
}

long RdsRead(RDS_READER* r)
{
    if (RdsOpenFiles(r) != 0)
        return 0;
    if (RdsReadHeaders(r) != 0)
        return 0;
    r->recordSize = RecordSizeOf(r->coordVersion);
    if (r->recordSize == 0)
        return 0;
    r->coordSize = SizeOf(r->coords);
    // The division drops an incomplete record at the end: 297 bytes with 25-byte records give (297
    // - 40) / 25 = 10 points.
    long long count = (r->coordSize - kHeader) / r->recordSize;
    if (count <= 0)
        return 0;
    POINT_LAYER_RECORD* L = r->layer;
    // The count is still 64-bit here, so the check sees the real number before it is narrowed to
    // long.
    if (IMP_CheckPointCapacity(L, count) != 0)
        return 0;
    // The points of this pair follow those the layer already holds.
    long first = L->Count();
    IMP_ResizePointArrays(L, first + (long)count);
    if (RdsReadCoordinates(r, first, (long)count) == 0)
        return 0;
    long colours = RdsReadColours(r, first, (long)count);
    DIAG_Trace("rds_num= %ld,  rbg_num= %ld\n", (long)count, colours);
    return (long)count;
}

}  // namespace

long IMP_ReadRdsPoints(POINT_LAYER_RECORD* layer)
{
    RDS_READER r;
    r.layer = layer;
    // Null marks a stream that was never opened; the closing code below relies on it after any
    // early return of RdsRead.
    r.coords = r.colours = nullptr;
    r.coordVersion = r.colourVersion = 0;
    r.recordSize = 0;
    r.coordSize = 0;
    CString path = layer->request.filePath;
    // Cuts a four-character extension, so "scan.rds" becomes "scan" and both file names can be
    // built from it.
    int keep = path.GetLength() - 4;
    r.base = keep > 0 ? path.Left(keep) : CString();
    long result = RdsRead(&r);
    if (r.coords)
        fclose(r.coords);
    if (r.colours)
        fclose(r.colours);
    return result;
}
