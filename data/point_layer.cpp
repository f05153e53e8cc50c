// Point-cloud layers: registration by file kind, extent, block division and colouring.
#include "sys/static_lock.h"
#include "data/point_layer.h"

#include <float.h>
#include <math.h>
#include <omp.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "data/file_calls.h"
#include "data/readers/imp_registry.h"
#include "data/data_services.h"
#include "data/view_calls.h"
#include "seams/seams_data.h"

IMPORT_REQUEST::IMPORT_REQUEST()
    : kind(IMP_KIND_NONE), mode(0), folderFlag(0), intensityKind(0), colourFlag(0), separator(0),
      skipCount(0)
{
    // The file name list is the one member left to its own default constructor; everything else
    // starts at zero, including the column table.
    memset(columns, 0, sizeof columns);
}

BLOCK_DIVISION::BLOCK_DIVISION()
{
    Xd = Yd = Zd = 0;
    Div_x = Div_y = Div_z = 0.0;
}

POINT_LAYER_RECORD::POINT_LAYER_RECORD()
    : spacing(0.0), colourKind(nullptr), singleColour(nullptr), scannerOrigin(nullptr),
      totalPhysical(0), bytesPerPoint(32), min_x(0.0), max_x(0.0), min_y(0.0), max_y(0.0),
      min_z(0.0), max_z(0.0), exist_resio(0.0), displayDefaults(nullptr)
{
    MEMORYSTATUSEX status;
    memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    // When the query fails, totalPhysical keeps the 0 of the initialiser list, so 0 stands for an
    // unknown memory size.
    if (SEAM_GlobalMemoryStatusEx(&status))
        totalPhysical = status.ullTotalPhys;
}

// Of the raw pointers only scannerOrigin is deleted here; colourKind, singleColour and
// displayDefaults are left alone, so whoever sets them keeps them.
POINT_LAYER_RECORD::~POINT_LAYER_RECORD()
{
    division.blocks.RemoveAll();
    IMP_FreeSourceFiles(&request);
    P_array.RemoveAll();
    fileColours.RemoveAll();
    elevationColours.RemoveAll();
    intensityColours.RemoveAll();
    intensities.RemoveAll();
    // The scanner-origin block is the layer's own (allocated for PTX and CL3 files).
    delete[] scannerOrigin;
    scannerOrigin = nullptr;
}

namespace {
long g_readerBoxes = 0;  // boxes shown by the readers, so that no failure goes unexplained
}

// Readers that report a failure through this box raise the counter, and IMP_ReadFilesByKind
// compares it before and after a read to decide whether its own general message is still needed.
int IMP_ShowBox(const char* text, const char* caption, UINT icon)
{
    ++g_readerBoxes;
    return MSG_Box(APP_BoxOwner(), text, caption, icon | MB_TASKMODAL);
}

// Gives the bytes really read. Fewer than asked means the end of the file or a read error, and the
// two are not told apart, so the caller has to compare the result with the size it wanted.
size_t IMP_ReadAt(HANDLE file, void* buffer, size_t bytes, unsigned long long offset)
{
    unsigned char* b = static_cast<unsigned char*>(buffer);
    size_t got = 0;
    while (got < bytes) {
        OVERLAPPED at;
        memset(&at, 0, sizeof at);
        unsigned long long o = offset + got;
        at.Offset = (DWORD)o;
        at.OffsetHigh = (DWORD)(o >> 32);
        // ReadFile takes a 32-bit count, so large requests go in pieces of at most 1 GiB: 2.5 GiB
        // is read as 1, 1 and 0.5 GiB. A short read simply continues from offset + got.
        DWORD want = bytes - got > (1u << 30) ? (1u << 30) : (DWORD)(bytes - got), moved = 0;
        if (!ReadFile(file, b + got, want, &moved, &at) || moved == 0)
            break;
        got += moved;
    }
    return got;
}

// ---- registration ------------------------------------------------------------------------

void IMP_CopyRequest(IMPORT_REQUEST* t, const IMPORT_REQUEST* s)
{
    // Copies every setting except fileNames. A caller that also needs the list copies it
    // separately, as LAYER_SNAPSHOT does.
    t->kind = s->kind;
    t->mode = s->mode;
    t->folderFlag = s->folderFlag;
    t->intensityKind = s->intensityKind;
    t->colourFlag = s->colourFlag;
    t->format = s->format;
    memcpy(t->columns, s->columns, sizeof t->columns);
    t->filePath = s->filePath;
    t->folder = s->folder;
    t->separator = s->separator;
    t->skipCount = s->skipCount;
}

namespace {

// No element is copied, so the cost does not depend on the number of points. It must not be used
// on a type that holds a pointer into itself, because that pointer would still aim at the old
// place.
template <class T>
void SwapRaw(T& a, T& b)
{
    // The arrays and strings of the framework are relocatable: a byte exchange moves them.
    unsigned char tmp[sizeof(T)];
    memcpy(tmp, (void*)&a, sizeof(T));
    memcpy((void*)&a, (void*)&b, sizeof(T));
    memcpy((void*)&b, tmp, sizeof(T));
}

// A replace registration reads into a layer of its own, so that a file that cannot be read
// leaves the old points, blocks and colours as they were.
long RegisterReplacing(POINT_LAYER_RECORD* layer)
{
    POINT_LAYER_RECORD fresh;
    IMP_CopyRequest(&fresh.request, &layer->request);
    // The fresh layer is empty, so there is nothing to replace in it. Mode 0 also keeps the 2 from
    // reaching the reader.
    fresh.request.mode = 0;
    fresh.displayDefaults = layer->displayDefaults;
    fresh.bytesPerPoint = layer->bytesPerPoint;
    long result = IMP_ReadFilesByKind(&fresh);
    if (result <= 0)
        return result;
    IMP_FinishRegistration(&fresh);
    // From here on fresh holds the old points, grid and scanner origin, and its destructor frees
    // them on return. The layer is changed only after the new contents are complete, blocks and
    // colours included.
    IMP_SwapLayerContents(layer, &fresh);
    IMP_CopyRequest(&layer->request, &fresh.request);
    GLIB_RedrawAllGroups();
    return result;
}

}  // namespace

// Exchanges all that is derived from the points. The request, the display settings and
// bytesPerPoint stay with their layer. A new member that depends on the points has to be added
// here, or a replace would leave the old value beside the new points.
void IMP_SwapLayerContents(POINT_LAYER_RECORD* a, POINT_LAYER_RECORD* b)
{
    SwapRaw(a->spacing, b->spacing);
    SwapRaw(a->P_array, b->P_array);
    SwapRaw(a->fileColours, b->fileColours);
    SwapRaw(a->elevationColours, b->elevationColours);
    SwapRaw(a->intensityColours, b->intensityColours);
    SwapRaw(a->intensities, b->intensities);
    SwapRaw(a->scannerOrigin, b->scannerOrigin);
    SwapRaw(a->min_x, b->min_x);
    SwapRaw(a->max_x, b->max_x);
    SwapRaw(a->min_y, b->min_y);
    SwapRaw(a->max_y, b->max_y);
    SwapRaw(a->min_z, b->min_z);
    SwapRaw(a->max_z, b->max_z);
    SwapRaw(a->exist_resio, b->exist_resio);
    SwapRaw(a->division, b->division);
}

namespace {

// What a registration that reads nothing must give back to its layer besides the points (which
// the readers only ever append and the file loop cuts back): the request it was loaded with and
// the scanner origin.
class LAYER_SNAPSHOT {
public:
    // Has to be built before the new request is copied into the layer, otherwise it would keep the
    // new settings instead of the old ones.
    explicit LAYER_SNAPSHOT(POINT_LAYER_RECORD* layer) : hadOrigin_(layer->scannerOrigin != nullptr)
    {
        IMP_CopyRequest(&request_, &layer->request);
        request_.fileNames.Copy(layer->request.fileNames);
        if (hadOrigin_)
            memcpy(origin_, layer->scannerOrigin, sizeof origin_);
    }
    void Restore(POINT_LAYER_RECORD* layer) const
    {
        IMP_CopyRequest(&layer->request, &request_);
        layer->request.fileNames.Copy(request_.fileNames);
        if (hadOrigin_) {
            memcpy(layer->scannerOrigin, origin_, sizeof origin_);
        } else {
            // The layer had no origin before, so a block found now was allocated by the failed
            // registration. Deleting a null pointer does nothing, which covers kinds without an
            // origin.
            delete[] layer->scannerOrigin;
            layer->scannerOrigin = nullptr;
        }
    }

private:
    IMPORT_REQUEST request_;
    bool hadOrigin_;
    // Filled only when hadOrigin_ is true; Restore does not read it otherwise.
    double origin_[4];
};

}  // namespace

// Gives the number of points read, or 0 or less when nothing was read; in that case the request
// and scanner origin are put back. The request may be the layer's own, and is then not copied onto
// itself.
long IMP_RegisterRequest(POINT_LAYER_RECORD* layer, const IMPORT_REQUEST* request)
{
    LAYER_SNAPSHOT before(layer);
    if (request != &layer->request)
        IMP_CopyRequest(&layer->request, request);
    long result;
    // Only a layer that already has points needs the detour through a second layer. An empty one
    // has nothing to lose and is read into directly.
    if (layer->request.mode == 2 && layer->P_array.GetSize() > 0) {
        result = RegisterReplacing(layer);
    } else {
        if (layer->request.mode == 2) {
            // An empty layer may still hold a block grid from before: it must not survive.
            IMP_FreeBlockGrid(layer);
        }
        result = IMP_ReadFilesByKind(layer);
        if (result > 0)
            IMP_FinishRegistration(layer);
    }
    if (result <= 0)
        before.Restore(layer);
    return result;
}

// Takes the folder and the last three characters of filePath: "C:\scan\a.ptx" lists the files for
// "ptx" in "C:\scan". Names are appended and the result is the size of the whole list, so the
// caller empties it first.
int IMP_ListFolderFiles(POINT_LAYER_RECORD* layer, CStringArray* names)
{
    CString& path = layer->request.filePath;
    int cut = path.ReverseFind('\\');
    // ReverseFind walks double-byte characters whole, so a trail byte 0x5C is never taken.
    CString folder = cut >= 0 ? path.Left(cut) : CString();
    CString extension = path.GetLength() >= 3 ? path.Right(3) : path;
    layer->request.folder = folder;
    FILE_STRING_LIST list;
    if (FILE_ListFilesByExtension(folder, list, extension) != 0)
        return 0;
    for (const CString& n : list)
        names->Add(n);
    return (int)names->GetSize();
}

// Gives the sum of the points read from all files. A failing file ends the loop but not the
// registration: if the third of five files fails, the points of the first two stay, their sum is
// returned and the last two are not tried.
long IMP_ReadFilesByKind(POINT_LAYER_RECORD* layer)
{
    IMPORT_REQUEST& q = layer->request;
    int fileCount = 1;
    if (q.folderFlag) {
        q.folder.Empty();
        q.fileNames.RemoveAll();
        fileCount = IMP_ListFolderFiles(layer, &q.fileNames);
        if (fileCount == 0)
            return 0;
    }
    const IMP_READER_ENTRY* reader = IMP_ReaderOfKind(q.kind);
    if (!reader)
        return 0;  // a kind outside the table reads nothing
    // The four values start at zero. An origin the layer already holds is kept, so files appended
    // later do not lose it.
    if (reader->scannerOrigin && !layer->scannerOrigin)
        layer->scannerOrigin = new double[4]();
    long sum = 0;
    for (int i = 0; i < fileCount; ++i) {
        if (q.folderFlag)
            q.filePath = q.folder + "\\" + q.fileNames[i];
        GLIB_ShowMessage("%s 登録中\n", (const char*)q.filePath);
        // Taken anew for each file, so that a failure cuts back to the end of the previous file
        // and not to the start of the whole run.
        POINT_ARRAY_SIZES sizes = IMP_PointArraySizes(layer);
        long boxes = g_readerBoxes;
        long result = reader->read(layer);
        if (result <= 0 && boxes == g_readerBoxes) {
            CString text;
            text.Format("ファイルから点群を登録できませんでした。\n\n%s", (const char*)q.filePath);
            IMP_ShowBox(text, "入力データエラー", MB_ICONSTOP);
        }
        if (result <= 0) {
            // Whatever the reader left behind of this file goes: the layer keeps what it held.
            // (The readers append behind the points they find, so cutting back restores them.)
            IMP_CutPointArrays(layer, sizes);
            break;
        }
        GLIB_ShowMessage("");
        // Set after each successful file and kept in the layer's request. A former 2 is gone then,
        // so registering the same request again no longer takes the replacing branch.
        q.mode = 1;
        sum += result;
    }
    return sum;
}

// Works on all points of the layer, including those from before an append. The order matters: the
// counts and sizes need the extent, the classification needs the counts and sizes, and the
// elevation colours need min_z and max_z.
void IMP_FinishRegistration(POINT_LAYER_RECORD* layer)
{
    double e[6];
    IMP_ComputeExtent(layer->P_array, e);
    layer->min_x = e[0], layer->max_x = e[1];
    layer->min_y = e[2], layer->max_y = e[3];
    layer->min_z = e[4], layer->max_z = e[5];
    DIAG_Trace("---分割情報　開始\n");
    clock_t start = clock();
    // For a single block the sizes are set later by IMP_FillSingleBlock, so they are computed here
    // only for a real division.
    if (IMP_ComputeBlockCounts(layer, &layer->division) > 1)
        IMP_ComputeBlockSizes(layer, &layer->division);
    GLIB_ShowMessage("準備中");
    IMP_ClassifyPointsIntoBlocks(layer, &layer->division, layer->P_array);
    GLIB_ShowMessage("");
    DIAG_Trace("---分割情報Time = %f sec.\n", (double)(clock() - start) * (1000.0 / CLOCKS_PER_SEC) * 0.001);
    IMP_ColourByIntensity(layer);
    double z[2] = {layer->min_z, layer->max_z};
    IMP_ColourByElevation(layer, z);
}

// ---- extent and blocks -------------------------------------------------------------------

void IMP_ComputeExtent(const CArray<DXYZ, const DXYZ&>& points, double e[6])
{
    // With no points these start values come out unchanged, minimum above maximum, so the extent
    // has a meaning only for a filled array. A coordinate that is not a number fails every
    // comparison and is passed over.
    double mnx = DBL_MAX, mxx = -DBL_MAX, mny = DBL_MAX, mxy = -DBL_MAX, mnz = DBL_MAX, mxz = -DBL_MAX;
    const DXYZ* p = points.GetData();
    long long n = points.GetSize();
#pragma omp parallel for schedule(static) reduction(min : mnx, mny, mnz) reduction(max : mxx, mxy, mxz)
    for (long long i = 0; i < n; ++i) {
        const DXYZ& q = p[i];
        if (q.x < mnx) mnx = q.x;
        if (q.x > mxx) mxx = q.x;
        if (q.y < mny) mny = q.y;
        if (q.y > mxy) mxy = q.y;
        if (q.z < mnz) mnz = q.z;
        if (q.z > mxz) mxz = q.z;
    }
    e[0] = mnx, e[1] = mxx, e[2] = mny, e[3] = mxy, e[4] = mnz, e[5] = mxz;
    DIAG_Trace("全点数 = %ld\n", (long)n);
    DIAG_Trace("min_x = %f, max_x = %f\n", mnx, mxx);
    DIAG_Trace("min_y = %f, max_y = %f\n", mny, mxy);
    DIAG_Trace("min_z = %f, max_z = %f\n", mnz, mxz);
}

namespace {
// Truncation into a block count that stays within 32 bits, at least 1.
long CountFrom(double v)
{
    // Written as a negated comparison so that a value that is not a number also gives 1. Examples:
    // 0.4 gives 1, 7.9 gives 7, 3.0e9 gives 1000000.
    if (!(v >= 1.0))
        return 1;
    if (v > 1.0e6)
        return 1000000;
    return (long)v;
}
}  // namespace

// Shapes the grid after the box. For 100 x 50 x 10 and n = 200, dv is 10, the first counts are 10,
// 5 and 1, s is sqrt(200 / 10 / 5) = 2, and the result is 20 x 10 x 1 blocks.
long IMP_ComputeBlockCounts(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* d)
{
    long N = layer->Count();
    long n = N / IMP_POINTS_PER_BLOCK;
    DIAG_Trace("全体の必要分割数 = %ld\n", n);
    // Fewer points than one full block need no division. The sizes are not set here.
    if (n == 0) {
        d->Xd = d->Yd = d->Zd = 1;
        return 1;
    }
    double dx = layer->max_x - layer->min_x, dy = layer->max_y - layer->min_y, dz = layer->max_z - layer->min_z;
    double dv = 0.0;
    // Finds the shortest side that is not zero. A flat cloud would otherwise give dv = 0 and a
    // division by zero; its flat side simply gets the count 1.
    for (double v : {dx, dy, dz})
        if (v != 0.0 && (dv == 0.0 || v < dv))
            dv = v;
    // All points coincide, so any unit will do: the first three counts become 1.
    if (dv == 0.0)
        dv = 1.0;
    DIAG_Trace("d_x = %f,   d_y = %f,   d_z = %f   dv = [ %f ]\n", dx, dy, dz, dv);
    // In reals and clamped: a tiny dv must not overflow the 32-bit counts.
    long Xd = CountFrom((1.0 / dv) * dx), Yd = CountFrom((1.0 / dv) * dy), Zd = CountFrom((1.0 / dv) * dz);
    DIAG_Trace("Xd = %ld,   Yd = %ld,   Zd = %ld\n", Xd, Yd, Zd);
    // For a cloud taller than its shorter side, r takes columns away in favour of levels. With a
    // 10 x 10 x 40 box and n = 64, r is 4 and s is 8, so 8 x 8 columns shrink to 2 x 2 and Zd
    // becomes 64 / 2 / 2 = 16.
    double r = ceil((double)Zd / (double)(Xd < Yd ? Xd : Yd));
    if (r < 1.0)
        r = 1.0;
    double s = sqrt(((double)n / Xd) / Yd);
    Xd = CountFrom(Xd * s);
    Yd = CountFrom(Yd * s);
    Xd = CountFrom(Xd * (1.0 / r));
    Yd = CountFrom(Yd * (1.0 / r));
    Zd = (n / Xd) / Yd;
    if (Zd < 1)
        Zd = 1;
    DIAG_Trace("修正　Xd = %ld,   Yd = %ld,   Zd = %ld\n", Xd, Yd, Zd);
    DIAG_Trace("1次補正された総分割ブロック数 = %ld\n", Xd * Yd * Zd);
    if ((long long)Xd * Yd < n) {
        ++Xd;
        ++Yd;
        DIAG_Trace("２次修正後の分割数　Xd = %ld,   Yd = %ld,   Zd = %ld\n", Xd, Yd, Zd);
        DIAG_Trace("２次補正された総分割ブロック数 = %ld　>= %ld\n", Xd * Yd * Zd, n);
    }
    d->Xd = Xd, d->Yd = Yd, d->Zd = Zd;
    return Xd * Yd * Zd;
}

// Needs counts of at least 1, which IMP_ComputeBlockCounts provides. A flat side gives the size 0,
// which IMP_BlockIndex answers with block 0.
void IMP_ComputeBlockSizes(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* d)
{
    d->Div_x = (layer->max_x - layer->min_x) / d->Xd;
    d->Div_y = (layer->max_y - layer->min_y) / d->Yd;
    d->Div_z = (layer->max_z - layer->min_z) / d->Zd;
    DIAG_Trace("Div_x = %f,  Div_y = %f,  Div_z = %f\n", d->Div_x, d->Div_y, d->Div_z);
}

// Gives a block from 0 to count - 1 for any value. With minimum 0, size 2.5 and count 4, the value
// 6.0 falls in block 2, while 10.0, the upper edge, gives t = 4 and is put in the last block, 3.
long IMP_BlockIndex(double value, double minimum, double size, long count)
{
    if (size == 0.0 || count == 0)
        return 0;
    double t = (value - minimum) / size;
    // Catches values at or below the minimum and also a t that is not a number. Both limits are
    // tested before the cast, since a real too large for a long has no defined conversion.
    if (!(t > 0.0))
        return 0;
    if (t >= (double)count)
        return count - 1;
    long k = (long)t;
    return k >= count ? count - 1 : k;
}

// The grid is addressed as blocks[z][x][y], and per is the starting length of each list. The
// column pointer is fetched before the threads start, and each column is sized by one thread only.
void IMP_AllocateBlockGrid(BLOCK_DIVISION* d, long per)
{
    d->blocks.RemoveAll();
    d->blocks.SetSize(d->Zd);
    for (long z = 0; z < d->Zd; ++z) {
        BLOCK_COLUMN_ARRAY& level = d->blocks[z];
        level.SetSize(d->Xd);
        BLOCK_ROW_ARRAY* columns = level.GetData();
        long Yd = d->Yd;
#pragma omp parallel for schedule(static)
        for (long x = 0; x < d->Xd; ++x) {
            columns[x].SetSize(Yd);
            for (long y = 0; y < Yd; ++y)
                columns[x].GetData()[y].SetSize(per);
        }
    }
}

void IMP_AllocateBlockCounters(const BLOCK_DIVISION* d, BLOCK_COUNTER_GRID* c)
{
    c->RemoveAll();
    c->SetSize(d->Zd);
    for (long z = 0; z < d->Zd; ++z) {
        BLOCK_COUNTER_COLUMN& level = (*c)[z];
        level.SetSize(d->Xd);
        BLOCK_COUNTER_ROW* columns = level.GetData();
        long Yd = d->Yd;
#pragma omp parallel for schedule(static)
        for (long x = 0; x < d->Xd; ++x)
            columns[x].SetSize(Yd);
    }
}

// The only list must already have N entries, and the layer's count must agree with the array that
// was used to size it. The block takes the whole extent as its size.
void IMP_FillSingleBlock(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* d)
{
    long N = layer->Count();
    long* list = d->blocks[0][0][0].GetData();
#pragma omp parallel for schedule(static)
    for (long i = 0; i < N; ++i)
        list[i] = i;
    d->Div_x = layer->max_x - layer->min_x;
    d->Div_y = layer->max_y - layer->min_y;
    d->Div_z = layer->max_z - layer->min_z;
}

namespace {
// One lock for the whole process, shared by every call of the classification.
CRITICAL_SECTION* BlockStatisticsLock()
{
    static STATIC_LOCK lock;
    return &lock.section;
}
}  // namespace

// Fills the block lists with point indices and sets spacing and exist_resio. Needs the layer's
// minimum and the counts and sizes of the division. Gives the number of points in the fullest
// block.
long IMP_ClassifyPointsIntoBlocks(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* d,
                                  const CArray<DXYZ, const DXYZ&>& points)
{
    long N = (long)points.GetSize();
    long B = d->Xd * d->Yd * d->Zd;
    long per = B > 0 ? N / B : N;
    if (per < 1)
        per = 1;
    DIAG_Trace("ブロックあたりの登録予想数 = %ld\n", per);
    if (B == 1) {
        IMP_AllocateBlockGrid(d, 0);
        d->blocks[0][0][0].SetSizeUninitialized(N);  // every index is written at once
        IMP_FillSingleBlock(layer, d);
        // Treats the points as a k x k sheet: 10000 points over a width of 10 give k = 100 and a
        // spacing of sqrt(3) * 0.1, about 0.173.
        long k = (long)sqrt((double)N);
        layer->spacing = k > 0 ? sqrt(3.0) * (d->Div_x / k) : 0.0;
        DIAG_Trace("１ブロックの平均的点間距離　= %f\n", layer->spacing);
        layer->exist_resio = 1.0;
        return N;
    }
    IMP_AllocateBlockGrid(d, 0);
    BLOCK_COUNTER_GRID counters;
    IMP_AllocateBlockCounters(d, &counters);
    const DXYZ* p = points.GetData();
    const long Xd = d->Xd, Yd = d->Yd, Zd = d->Zd;
    const double minX = layer->min_x, minY = layer->min_y, minZ = layer->min_z;
    const double sizeX = d->Div_x, sizeY = d->Div_y, sizeZ = d->Div_z;
    // The flat block number, used alike in both passes, which must agree on every point or the
    // writes would not match the counted sizes. With Xd = 20 and Yd = 10, block z = 1, x = 3, y =
    // 7 is number 237.
    auto home = [&](long i) {
        long z = IMP_BlockIndex(p[i].z, minZ, sizeZ, Zd);
        long x = IMP_BlockIndex(p[i].x, minX, sizeX, Xd);
        long y = IMP_BlockIndex(p[i].y, minY, sizeY, Yd);
        return (z * Xd + x) * Yd + y;
    };
    // A counting sort in two parallel passes over ranges of points: the blocks of each range are
    // counted, the lists are sized from the counts, and each range then writes its indices from its
    // own start in every list. The ranges are in order, so each list stays ascending. There are
    // more ranges than threads, so that a thread held up by other programs delays little.
    const long R = (long)(4 * omp_get_max_threads()) < N ? (long)(4 * omp_get_max_threads()) : (N > 0 ? N : 1);
    // One row of B counters for each range: the count of range r in block b is at r * B + b. Each
    // range works only on its own row, so the passes need no lock.
    std::vector<long> start((size_t)R * B, 0);
    std::vector<BLOCK_INDEX_LIST*> lists((size_t)B);
    for (long z = 0; z < Zd; ++z)
        for (long x = 0; x < Xd; ++x)
            for (long y = 0; y < Yd; ++y)
                lists[(size_t)((z * Xd + x) * Yd + y)] = &d->blocks.GetData()[z].GetData()[x].GetData()[y];
    // The product is formed in 64 bits because N * r can exceed a long. The ranges join without
    // gap or overlap: N = 10 and R = 4 give the limits 0, 2, 5, 7, 10.
    auto rangeFrom = [&](long r) { return (long)((long long)N * r / R); };
#pragma omp parallel for schedule(dynamic, 1)
    for (long r = 0; r < R; ++r) {
        long* mine = &start[(size_t)r * B];
        for (long i = rangeFrom(r), to = rangeFrom(r + 1); i < to; ++i)
            ++mine[home(i)];
    }
    // Turns the counts of a block into the start positions of the ranges: counts of 3, 5 and 2
    // become starts 0, 3 and 8, and the list gets 10 entries. The entries need no initial value,
    // as the second pass writes each of them once.
    for (long b = 0; b < B; ++b) {
        long running = 0;
        for (long r = 0; r < R; ++r) {
            long c = start[(size_t)r * B + b];
            start[(size_t)r * B + b] = running;
            running += c;
        }
        lists[(size_t)b]->SetSizeUninitialized(running);
        // Undoes the flat numbering: 237 with Xd = 20 and Yd = 10 gives z = 237 / 200 = 1, x = 23
        // % 20 = 3 and y = 7.
        long z = b / (Xd * Yd), x = (b / Yd) % Xd, y = b % Yd;
        counters.GetData()[z].GetData()[x].GetData()[y] = running;
    }
#pragma omp parallel for schedule(dynamic, 1)
    for (long r = 0; r < R; ++r) {
        long* mine = &start[(size_t)r * B];
        for (long i = rangeFrom(r), to = rangeFrom(r + 1); i < to; ++i) {
            long b = home(i);
            // The start position now serves as this range's write cursor. Different ranges own
            // separate stretches of the list, so the threads never write the same entry.
            lists[(size_t)b]->GetData()[mine[b]++] = i;
        }
    }
    long largest = 0, total = 0, populated = 0;
    long long populatedSum = 0;
    CRITICAL_SECTION* lock = BlockStatisticsLock();
    for (long z = 0; z < d->Zd; ++z) {
        BLOCK_ROW_ARRAY* columns = d->blocks[z].GetData();
        BLOCK_COUNTER_ROW* countColumns = counters[z].GetData();
        long Yd = d->Yd;
#pragma omp parallel for schedule(static)
        for (long x = 0; x < d->Xd; ++x) {
            for (long y = 0; y < Yd; ++y) {
                long c = countColumns[x].GetData()[y];
                columns[x].GetData()[y].SetSize(c);
                if (c > 0) {
                    EnterCriticalSection(lock);
                    if (c > largest)
                        largest = c;
                    total += c;
                    // Only blocks with two or more points count as populated, since a single point
                    // says nothing about a distance between points. The total above includes the
                    // single ones.
                    if (c > 1) {
                        ++populated;
                        populatedSum += c;
                    }
                    LeaveCriticalSection(lock);
                }
            }
        }
    }
    DIAG_Trace("\n最大点数/block = %ld,   設定max値 = %ld\n", largest, IMP_POINTS_PER_BLOCK);
    DIAG_Trace("分類されたランダム点の総数 = %ld\n", total);
    // No block holds two points, so the block width stands in for the spacing. This also keeps the
    // division below from a zero populated count.
    if (populatedSum == 0) {
        layer->spacing = d->Div_x;
    } else {
        // The mean number of points in the populated blocks, spread as a square sheet over the
        // block width: with a = 100 and Div_x = 2.0 the spacing is 1.2071 * 0.2, about 0.241.
        long a = (long)(populatedSum / populated);
        layer->spacing = ((sqrt(2.0) + 1.0) * 0.5) * (d->Div_x / sqrt((double)a));
    }
    DIAG_Trace("１ブロックの平均的点間距離　= %f\n", layer->spacing);
    // The share of blocks with at least two points: 150 of 200 gives 0.75.
    layer->exist_resio = (double)populated / (double)B;
    DIAG_Trace("exist_resio = %.3f\n", layer->exist_resio);
    return largest;
}

// ---- colours -----------------------------------------------------------------------------

namespace {
// Red is the lowest byte and the top byte is dropped: 0x40203040 becomes 0x40, 0x30, 0x20.
inline S_PATCH_NORMAL ToPatch(unsigned int colour)
{
    S_PATCH_NORMAL c = {(unsigned char)(colour & 0xFF), (unsigned char)((colour >> 8) & 0xFF),
                        (unsigned char)((colour >> 16) & 0xFF)};
    return c;
}
}  // namespace

void IMP_ColourByIntensity(POINT_LAYER_RECORD* layer)
{
    void* w = DATA_ShowWaitWindow("反射強度による着色");
    long N = layer->Count();
    // Never read or write past the arrays, whatever size a reader left them at. Every colour is
    // written below.
    if (layer->intensities.GetSize() < N)
        IMP_SetSizeZeroed(layer->intensities, N);
    if (layer->intensityColours.GetSize() < N)
        layer->intensityColours.SetSizeUninitialized(N);
    const short* in = layer->intensities.GetData();
    S_PATCH_NORMAL* out = layer->intensityColours.GetData();
    // Up to this size the table would take at least as many colour evaluations as the points
    // themselves. Both branches use the same formula and give the same colours.
    if (N > 65536) {
        // An intensity is one of 65536 values: their colours are made once, then looked up.
        std::vector<S_PATCH_NORMAL> table(65536);
#pragma omp parallel for schedule(static)
        // The index is the intensity plus 32768, which makes negative values usable. Intensity 0
        // is entry 32768 and asks for the colour at 2048 / 4096 = 0.5.
        for (long v = 0; v < 65536; ++v)
            table[v] = ToPatch(EVAL_HeatMapColour(((short)(v - 32768) + 2048) / 4096.0, 0.5f));
        const S_PATCH_NORMAL* t = table.data();
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i)
            out[i] = t[in[i] + 32768];
    } else {
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i)
            out[i] = ToPatch(EVAL_HeatMapColour((in[i] + 2048) / 4096.0, 0.5f));
    }
    DATA_CloseWaitWindow(w);
}

namespace {

// The heat-map ramp EVAL_HeatMapColour(v, c) over 0 <= v < 1 as a table, for millions of points:
// the ramp is a staircase of about a thousand steps, so over a grid of 65536 cells each cell
// holds at most one step, whose exact place is found by bisection. A lookup then gives exactly
// the ramp's own colour.
class RAMP_TABLE {
public:
    explicit RAMP_TABLE(float c) : c_(c), low_(kCells), high_(kCells), step_(kCells)
    {
        // One more entry than cells, because each cell compares the colours at its two ends.
        std::vector<unsigned int> at(kCells + 1);
#pragma omp parallel for schedule(static)
        for (long j = 0; j <= kCells; ++j)
            at[j] = EVAL_HeatMapColour(j / (double)kCells, c_);
#pragma omp parallel for schedule(dynamic, 256)
        for (long j = 0; j < kCells; ++j) {
            low_[j] = ToPatchColour(at[j]);
            high_[j] = ToPatchColour(at[j + 1]);
            step_[j] = 2.0;  // no step inside the cell
            if (at[j] == at[j + 1])
                continue;
            // The first value that takes the colour of the cell's upper end.
            double lo = j / (double)kCells, hi = (j + 1) / (double)kCells;
            // lo always has the colour of the lower end and hi always another one. The loop stops
            // when no double lies between them, and hi is then the first value past the step.
            for (;;) {
                double mid = lo + (hi - lo) * 0.5;
                if (mid <= lo || mid >= hi)
                    break;
                (EVAL_HeatMapColour(mid, c_) == at[j] ? lo : hi) = mid;
            }
            step_[j] = hi;
        }
    }
    S_PATCH_NORMAL operator()(double v) const
    {
        // Values outside the table, and those that are not a number, go to the ramp itself. The
        // highest point of a layer, with v = 1, comes this way; without the test it would index
        // one past the last cell.
        if (!(v >= 0.0 && v < 1.0))
            return ToPatchColour(EVAL_HeatMapColour(v, c_));
        // The cell count is a power of two, so the product is exact and a v just below 1 cannot
        // round up to cell 65536.
        long j = (long)(v * kCells);
        return v < step_[j] ? low_[j] : high_[j];
    }

private:
    static const long kCells = 65536;
    static S_PATCH_NORMAL ToPatchColour(unsigned int colour)
    {
        S_PATCH_NORMAL p = {(unsigned char)(colour & 0xFF), (unsigned char)((colour >> 8) & 0xFF),
                            (unsigned char)((colour >> 16) & 0xFF)};
        return p;
    }
    float c_;
    std::vector<S_PATCH_NORMAL> low_, high_;
    std::vector<double> step_;
};

}  // namespace

// Maps zRange[0] to 0 and zRange[1] to 1 on the ramp: in a range of 100 to 300, a height of 150 is
// coloured at 0.25.
void IMP_ColourByElevation(POINT_LAYER_RECORD* layer, const double* zRange)
{
    void* w = DATA_ShowWaitWindow("標高による着色");
    long N = layer->Count();
    if (layer->elevationColours.GetSize() < N)
        layer->elevationColours.SetSizeUninitialized(N);  // every colour is written below
    const DXYZ* p = layer->P_array.GetData();
    S_PATCH_NORMAL* out = layer->elevationColours.GetData();
    double zmin = zRange[0];
    double range = zRange[1] - zRange[0];
    // A flat cloud has no range: every point takes the bottom of the ramp (no 0/0 trap).
    double scale = range > 0.0 ? 1.0 / range : 0.0;
    // Building the table costs at least 65537 colour evaluations, so it is kept for large layers.
    // The direct branch gives the same colours.
    if (N > 1000000) {
        RAMP_TABLE ramp(0.75f);
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i)
            out[i] = ramp((p[i].z - zmin) * scale);
    } else {
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i)
            out[i] = ToPatch(EVAL_HeatMapColour((p[i].z - zmin) * scale, 0.75f));
    }
    DATA_CloseWaitWindow(w);
}

// ---- arrays ------------------------------------------------------------------------------

void IMP_ClearPointArrays(POINT_LAYER_RECORD* layer)
{
    layer->P_array.RemoveAll();
    layer->fileColours.RemoveAll();
    layer->elevationColours.RemoveAll();
    layer->intensities.RemoveAll();
}

// Counts, sizes and lists are cleared together, so that no count is left describing blocks that
// are gone.
void IMP_FreeBlockGrid(POINT_LAYER_RECORD* layer)
{
    BLOCK_DIVISION& d = layer->division;
    d.blocks.RemoveAll();
    d.Xd = d.Yd = d.Zd = 0;
    d.Div_x = d.Div_y = d.Div_z = 0.0;
}

void IMP_ParallelZero(void* p, size_t bytes)
{
    const size_t piece = 1 << 20;
    // Below 4 MiB one plain call is used and no threads are involved.
    if (bytes < 4 * piece) {
        memset(p, 0, bytes);
        return;
    }
    unsigned char* b = static_cast<unsigned char*>(p);
    // Rounded up, so the last piece may be short: 5.5 MiB makes 6 pieces, the last of 0.5 MiB.
    long long pieces = (long long)((bytes + piece - 1) / piece);
#pragma omp parallel for schedule(static)
    for (long long k = 0; k < pieces; ++k) {
        size_t from = (size_t)k * piece;
        memset(b + from, 0, bytes - from < piece ? bytes - from : piece);
    }
}

// Each array is measured by itself, because their lengths may differ; one common point count could
// not restore them.
POINT_ARRAY_SIZES IMP_PointArraySizes(const POINT_LAYER_RECORD* layer)
{
    POINT_ARRAY_SIZES s;
    s.points = layer->P_array.GetSize();
    s.fileColours = layer->fileColours.GetSize();
    s.elevationColours = layer->elevationColours.GetSize();
    s.intensityColours = layer->intensityColours.GetSize();
    s.intensities = layer->intensities.GetSize();
    return s;
}

namespace {
// Only ever shortens. An array that is already at or below its former length is left as it is, so
// no entries without a value can appear.
template <class A>
void CutTo(A& a, INT_PTR n)
{
    if (a.GetSize() > n)
        a.SetSizeUninitialized(n);
}
}  // namespace

void IMP_CutPointArrays(POINT_LAYER_RECORD* layer, const POINT_ARRAY_SIZES& s)
{
    CutTo(layer->P_array, s.points);
    CutTo(layer->fileColours, s.fileColours);
    CutTo(layer->elevationColours, s.elevationColours);
    CutTo(layer->intensityColours, s.intensityColours);
    CutTo(layer->intensities, s.intensities);
}

// elevationColours is not sized here; IMP_ColourByElevation lengthens it when it needs to. A count
// of zero or less empties the four arrays.
void IMP_ResizePointArrays(POINT_LAYER_RECORD* layer, long n)
{
    if (n <= 0) {
        layer->P_array.RemoveAll();
        layer->intensities.RemoveAll();
        layer->intensityColours.RemoveAll();
        layer->fileColours.RemoveAll();
        return;
    }
    IMP_SetSizeZeroed(layer->P_array, n);
    IMP_SetSizeZeroed(layer->intensities, n);
    IMP_SetSizeZeroed(layer->intensityColours, n);
    IMP_SetSizeZeroed(layer->fileColours, n);
}

// Meant to be called for one layer after another over shared output arrays, which need room for
// the offset plus this layer's points. An offset of 1000 and 500 points fill entries 1000 to 1499
// and leave the offset at 1500.
void IMP_ParallelBlockPass(const POINT_LAYER_RECORD* layer, short layerNumber, int* runningOffset,
                           long long zStride, long long yStride, double xOrigin, double yOrigin,
                           double zOrigin, double horizontalSize, double verticalSize,
                           long long* cells, short* layerNumbers, long* pointIndices)
{
    long N = layer->Count();
    const DXYZ* p = layer->P_array.GetData();
    int base = *runningOffset;
#pragma omp parallel for schedule(static)
    for (long i = 0; i < N; ++i) {
        long long k = (long long)base + i;
        // The casts cut toward zero, so the origin must not lie above any point, or points on both
        // sides of it would share a cell. With sizes 2 and 1, strides yStride = 10 and zStride =
        // 100, a point 5, 7, 3 from the origin gets 3 * 10 + 3 * 100 + 2 = 332.
        cells[k] = (long long)((p[i].y - yOrigin) / horizontalSize) * yStride +
                   (long long)((p[i].z - zOrigin) / verticalSize) * zStride +
                   (long long)((p[i].x - xOrigin) / horizontalSize);
        layerNumbers[k] = layerNumber;
        pointIndices[k] = i;
    }
    *runningOffset = base + N;
}
