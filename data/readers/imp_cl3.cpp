// CL3 reader with its IJ and ALG companion files.
#include <float.h>
#include <limits.h>
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "sys/diag.h"
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"
#include "data/text_file.h"
#include "survey3d/geo_2d.h"
#include "data/pc_helpers.h"

namespace {

// Appends the points of one CL3 file to a layer, then places them with the matrix of a companion
// ALG file. IMP_ReadCl3Points drives the work: it reads the fixed header, then the announced
// blocks one after another, closes the file and turns to the companions. A CL3_READER carries the
// open file, the header values and the layer's earlier point count between the steps. The ALG step
// must come after the last block, because it transforms everything from that earlier count to the
// end of the layer. The IJ companion is only read through and traced; it changes nothing in the
// layer.
const int kRecord = 31;

// Builds a little-endian value byte by byte, so p needs no alignment: 1F 00 00 00 gives 31. The
// top byte is cast first because shifting a promoted int by 24 could run into its sign bit.
inline unsigned int U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24; }

// Working state of one file, held on the stack of IMP_ReadCl3Points. The layer is borrowed, and
// the file handle is already closed when the ALG step uses the rest of the record.
struct CL3_READER {
    CString path;
    POINT_LAYER_RECORD* layer;
    FILE* file;
    long long fileSize;
    unsigned char version[32], hardware[32], scanning[46], cloudInfo[5];
    unsigned int blockCount;
    unsigned char format;
    long firstPoint;  // the layer's point count before this file
    GEO_MATRIX matrix;
    CString algName;
};

// Bytes left after the current position. A failed position query counts as nothing left, so the
// callers refuse a size above zero.
long long Remaining(FILE* f, long long size)
{
    long long at = _ftelli64(f);
    return at < 0 ? 0 : size - at;
}

}  // namespace

// Returns 1 in every case, so a caller can show the message and report failure in one statement.
int IMP_Cl3SectionError(const char* section)
{
    CString text;
    text.Format("%s を入力できません", section);
    IMP_ShowBox(text, "Error", MB_ICONSTOP);
    return 1;
}

// Replaces the last three characters and keeps the dot, so "scan.cl3" with "ij" becomes "scan.ij".
// A path of three characters or fewer yields the extension alone.
CString IMP_CompanionPath(const char* path, const char* extension)
{
    CString p(path);
    int keep = p.GetLength() - 3;
    return (keep > 0 ? p.Left(keep) : CString()) + extension;
}

namespace {

int ReadHeader(CL3_READER* r)
{
    struct {
        unsigned char* bytes;
        size_t size;
        const char* name;
    } parts[4] = {{r->version, 32, "File Version"},
                  {r->hardware, 32, "Hardware Information"},
                  {r->scanning, 46, "Scanning Information"},
                  {r->cloudInfo, 5, "Point Cloud Information"}};
    // The sections lie back to back (32 + 32 + 46 + 5 = 115 bytes), so the table order is the file
    // order and the first block header follows directly.
    for (auto& part : parts)
        if (fread(part.bytes, 1, part.size, r->file) != part.size)
            return IMP_Cl3SectionError(part.name);
    r->blockCount = U32(r->cloudInfo);
    r->format = r->cloudInfo[4];
    DIAG_Trace("CL3  Number of Point Clouds = %ld,   format = %d\n", (long)r->blockCount, r->format);
    return 0;
}

// 1 when the block header could not be read (the rest of the file cannot be either).
int ReadBlock(CL3_READER* r)
{
    unsigned char head[5];
    if (fread(head, 1, 5, r->file) != 5) {
        IMP_Cl3SectionError("Block Header");
        return 1;
    }
    unsigned int n = U32(head);
    DIAG_Trace("CL3 Number of Points = %ld\n", (long)n);
    if (n == 0)
        return 0;
    POINT_LAYER_RECORD* L = r->layer;
    // Widened to 64 bits before multiplying, since a 32-bit count times 31 can exceed 32 bits.
    unsigned long long bytes = (unsigned long long)n * kRecord;
    if (bytes > (unsigned long long)Remaining(r->file, r->fileSize)) {
        // The block claims more records than the file holds: it adds nothing.
        IMP_Cl3SectionError("Point Data");
        // With the position at the end, a following block header cannot be read, and that ends the
        // caller's loop.
        _fseeki64(r->file, 0, SEEK_END);
        return 0;
    }
    if (IMP_CheckPointCapacity(L, n) != 0) {
        // A block refused for capacity is stepped over, which leaves the file at the next block
        // header so that smaller blocks can still be taken.
        _fseeki64(r->file, (long long)bytes, SEEK_CUR);
        return 0;
    }
    // The records go into a buffer before the layer's arrays grow, so a failed read leaves the
    // layer as it was.
    std::vector<unsigned char> records((size_t)bytes);
    if (fread(records.data(), 1, (size_t)bytes, r->file) != (size_t)bytes) {
        IMP_Cl3SectionError("Point Data");
        return 0;
    }
    long old = L->Count();
    L->P_array.SetSize(old + n);
    L->intensities.SetSize(old + n);
    L->fileColours.SetSize(old + n);
    DXYZ* p = L->P_array.GetData() + old;
    short* in = L->intensities.GetData() + old;
    S_PATCH_NORMAL* c = L->fileColours.GetData() + old;
    const unsigned char* src = records.data();
    long bad = 0;
#pragma omp parallel for schedule(static) reduction(+ : bad)
    for (long i = 0; i < (long)n; ++i) {
        const unsigned char* q = src + (size_t)i * kRecord;
        // Copied bytewise because records of 31 bytes leave the doubles unaligned: the second
        // record starts at byte 31.
        memcpy(&p[i].x, q, 8);
        memcpy(&p[i].y, q + 8, 8);
        memcpy(&p[i].z, q + 16, 8);
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z))
            ++bad;
        // Intensity is stored as 0 for each point, which keeps this array as long as P_array.
        // Bytes 24 to 27 of the record are not used.
        in[i] = 0;
        c[i].r = q[28];
        c[i].g = q[29];
        c[i].b = q[30];
    }
    // One bad coordinate drops the whole block. Cutting all three arrays to the old length keeps
    // them in step, and reading goes on with the next block.
    if (bad) {
        // Coordinates that are no numbers would poison the extent and the blocks.
        L->P_array.SetSize(old);
        L->intensities.SetSize(old);
        L->fileColours.SetSize(old);
        IMP_Cl3SectionError("Point Data");
    }
    return 0;
}

}  // namespace

// Returns 1 when the file is absent or its 48-byte header is short. Damage inside a block ends the
// loop with a message but still returns 0.
int IMP_ReadIjFile(const char* cl3Path)
{
    CString path = IMP_CompanionPath(cl3Path, "ij");
    FILE* f = fopen(path, "rb");
    if (!f)
        return 1;
    _fseeki64(f, 0, SEEK_END);
    long long size = _ftelli64(f);
    _fseeki64(f, 0, SEEK_SET);
    unsigned char head[48];
    if (fread(head, 1, 48, f) != 48) {
        IMP_Cl3SectionError("ij header");
        fclose(f);
        return 1;
    }
    unsigned int blocks = U32(head + 32);
    DIAG_Trace("--------------\nIJ   # of Blocks = %ld\n", (long)blocks);
    std::vector<int> index;
    for (unsigned int b = 0; b < blocks; ++b) {
        DIAG_Trace("IJ Block No = %ld", (long)b);
        unsigned char bh[12];
        if (fread(bh, 1, 12, f) != 12) {
            IMP_Cl3SectionError("ij Block header");
            break;
        }
        unsigned int m = U32(bh + 8);
        // Checked before the resize, so a damaged count cannot request more memory than the file
        // could fill.
        if ((unsigned long long)m * 4 > (unsigned long long)Remaining(f, size)) {
            IMP_Cl3SectionError("ij Index");
            break;
        }
        index.resize(m);
        if (m && fread(index.data(), 4, m, f) != m) {
            IMP_Cl3SectionError("ij Index");
            break;
        }
        long invalid = 0;
        for (unsigned int k = 0; k < m; ++k)
            if (index[k] == 0)
                ++invalid;
        DIAG_Trace("   Varid Poonts # = %ld   ", (long)m);
        DIAG_Trace("invarid_point_cnt = %ld\n", invalid);
    }
    fclose(f);
    return 0;
}

namespace {

// 0 when the ALG file was read and its matrix applied, 1 when it is missing or unusable.
int ReadAlgFile(CL3_READER* r)
{
    CString path = IMP_CompanionPath(r->path, "alg");
    FILE* fp = fopen(path, "rt");
    if (!fp)
        return 1;
    TEXT_FILE_CLASS* f = IMP_TextFileAttachStream(fp);
    IMP_TextFileSetSeparators(f, " ");
    int result = 1;
    if (IMP_TextFileNextLine(f)) {
        char* name = IMP_TextFileNextField(f);
        r->algName = name ? name : "";
        DIAG_Trace("%s\n", (const char*)r->algName);
        int m = GEO_ReadTransformMatrix(f, &r->matrix);
        // An element equal to DBL_MAX counts as not supplied. An incomplete matrix gives a message
        // and leaves the points and the origin untouched.
        bool complete = m == 0;
        for (int j = 0; complete && j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                if (r->matrix[j][i] == DBL_MAX)
                    complete = false;
        if (!complete) {
            IMP_ShowBox("ALGファイルの変換行列を入力できません", "Error", MB_ICONSTOP);
        } else {
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i)
                    DIAG_Trace("%.3f ", r->matrix[j][i]);
                DIAG_Trace("\n");
            }
            double* origin = r->layer->scannerOrigin;
            if (origin) {
                // The fourth column, the matrix's translation, becomes the scanner position.
                origin[0] = r->matrix[0][3];
                origin[1] = r->matrix[1][3];
                origin[2] = r->matrix[2][3];
            }
            // Up to three lines may follow the matrix: two reals and a whole number. They are only
            // traced, and one that is missing or unreadable keeps its start value.
            double trail[2] = {FLT_MAX, FLT_MAX};
            int whole = INT_MAX;
            for (int k = 0; k < 3; ++k) {
                if (!IMP_TextFileNextLine(f))
                    break;
                char* field = IMP_TextFileNextField(f);
                int status = 0;
                if (!field)
                    continue;
                if (k < 2) {
                    double v = IMP_TextToDouble(field, &status);
                    if (status == 0)
                        trail[k] = v;
                } else {
                    int v = IMP_TextToInt(field, &status);
                    if (status == 0)
                        whole = v;
                }
            }
            DIAG_Trace("%.3f\n", trail[0]);
            DIAG_Trace("%.3f\n", trail[1]);
            DIAG_Trace("%d\n", whole);
            // Only this file's points: earlier files of the layer were placed by their own.
            POINT_LAYER_RECORD* L = r->layer;
            DXYZ* p = L->P_array.GetData();
            long N = L->Count();
            const GEO_MATRIX& matrix = r->matrix;
#pragma omp parallel for schedule(static)
            for (long i = r->firstPoint; i < N; ++i)
                GEO_TransformPoint3D(matrix, &p[i].x, &p[i].y, &p[i].z);
            result = 0;
        }
    }
    IMP_TextFileDestroy(f);
    fclose(fp);
    return result;
}

}  // namespace

long IMP_ReadCl3Points(POINT_LAYER_RECORD* layer)
{
    CL3_READER r;
    r.path = layer->request.filePath;
    r.layer = layer;
    r.firstPoint = layer->Count();
    r.blockCount = 0;
    r.format = 0;
    // Cleared before anything is read, so the origin of an earlier file does not remain when this
    // one has no usable ALG file.
    if (layer->scannerOrigin)
        layer->scannerOrigin[0] = layer->scannerOrigin[1] = layer->scannerOrigin[2] = 0.0;
    r.file = fopen(r.path, "rb");
    if (!r.file)
        return 0;
    _fseeki64(r.file, 0, SEEK_END);
    r.fileSize = _ftelli64(r.file);
    _fseeki64(r.file, 0, SEEK_SET);
    bool headerRead = ReadHeader(&r) == 0;
    if (headerRead) {
        for (unsigned int b = 0; b < r.blockCount; ++b) {
            DIAG_Trace("CL3  Block No = %ld   ", (long)b);
            if (ReadBlock(&r) != 0)
                break;  // no further block header can be read
        }
    }
    fclose(r.file);
    IMP_ReadIjFile(r.path);
    // Counts only this file's points, while the function returns the layer's total: 500 points
    // before and 200 added return 700, but none added returns 0.
    long added = layer->Count() - r.firstPoint;
    // The ALG result is not checked, so without a usable matrix the points keep the coordinates
    // stored in the CL3 file.
    if (added > 0)
        ReadAlgFile(&r);
    layer->request.intensityKind = 1;
    // The flag is only ever set here; another format value leaves the request's setting as it was,
    // although ReadBlock stores the colour bytes either way.
    if (r.format == 1)
        layer->request.colourFlag = 1;
    // A file that added no points contributed nothing, whatever the layer held before.
    return headerRead && added > 0 ? layer->Count() : 0;
}
