// The data object's life cycle, notifications, work files and point registration.
#include "survey3d/kep_manager.h"

#include <omp.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include "sys/diag.h"
#include "sys/s_memory.h"
#include "survey3d/geo_2d.h"
#include "survey3d/kep_lib.h"

namespace {

// The smallest growth step, and also the room reserved beyond the existing points when a
// registration starts.
const long long kGrowthStep = 10000000;

// Capacity after growing from `count`: by a tenth above 100,000,000, else by 10,000,000,
// never beyond what 32-bit indices can number.
long GrownCapacity(long count)
{
    // Computed in 64 bits because long has 32 on Windows and the sum can exceed it. A count of
    // 10,000,000 grows to 20,000,000 and 200,000,000 to 220,000,000, while 2,140,000,000 would
    // reach 2,354,000,000 and is cut to 2,147,483,647.
    long long step = (long long)count / 10 > kGrowthStep ? (long long)count / 10 : kGrowthStep;
    long long capacity = (long long)count + step;
    if (capacity > INT_MAX) capacity = INT_MAX;
    return (long)capacity;
}

bool FileExists(const char* path)
{
    DWORD a = GetFileAttributesA(path);
    // A directory of that name counts as absent, so the caller does not try to delete it as a
    // file.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void KEP_LibraryError(int line) { DIAG_LibraryError(0, "KEP\\KEP_LIB", line); }

KEP_LIB_MANAGER_CLASS::KEP_LIB_MANAGER_CLASS(KEP_LIB_CLASS* ownerObject)
    : owner(ownerObject), work_(new KEP_WORK_DATA), contourSource_(this), roughMeshState_(0), messageOwner_(NULL),
      pointsRegistering_(0), pointCapacity_(0), trianglesRegistering_(0), triangleCapacity_(0),
      phase_(PHASE_IDLE), coarseSpan_(0)
{
    // Null until RecreateContourObject runs; the triangle queries test for it and answer with no
    // triangles.
    work_->contour = nullptr;
}

KEP_LIB_MANAGER_CLASS::~KEP_LIB_MANAGER_CLASS()
{
    // The contour object goes first: its pointer is stored in work_, and it reads the blocks below
    // through contourSource_.
    delete work_->contour;
    delete work_;
    MEM_Free(points);
    MEM_Free(colours);
    MEM_Free(triangles);
    delete triangleGrid;
}

// ---- notifications ---------------------------------------------------------------------

void KEP_LIB_MANAGER_CLASS::NotifyStage(long stage) { owner->OnStage(stage); }
void KEP_LIB_MANAGER_CLASS::NotifyRange(long long a, long long b) { owner->OnRange(a, b); }
void KEP_LIB_MANAGER_CLASS::NotifyPosition(long long p) { owner->OnPosition(p); }
void KEP_LIB_MANAGER_CLASS::NotifyAdvance(long long d) { owner->OnAdvance(d); }

long KEP_LIB_MANAGER_CLASS::CancelQuery(long)
{
    // An advance of zero gives the owner's handler a turn without moving the progress, before the
    // cancel question is put. A nonzero answer means cancel; the argument is not used.
    owner->OnAdvance(0);
    return owner->IsCancelled();
}

void KEP_LIB_MANAGER_CLASS::KeepAlive() { owner->OnAdvance(0); }

// ---- life cycle ------------------------------------------------------------------------

int KEP_LIB_MANAGER_CLASS::ResetForOpen(HWND ownerWindow)
{
    messageOwner_ = ownerWindow;
    DeletePoints();
    DeleteFrames();
    DeleteTin();
    // Both folders are emptied before ClearContourWork, which deletes nothing without a work
    // folder. SetWorkFolders therefore has to be called after an open, not before it.
    work_->folder0.Empty();
    work_->workFolder.Empty();
    RecreateContourObject();
    ClearContourWork();
    phase_ = PHASE_IDLE;
    return 0;
}

void KEP_LIB_MANAGER_CLASS::GetPointImage(KEP_IMAGE_VIEW* v) const
{
    // The view borrows the block and does not own it. Growing, trimming or deleting the points can
    // move or free the block, so the view must be fetched again afterwards. Size is the bytes per
    // element, here three doubles.
    v->count = pointCount;
    v->size = 24;
    v->data = points;
}

void KEP_LIB_MANAGER_CLASS::GetColourImage(KEP_IMAGE_VIEW* v) const
{
    v->count = pointCount;
    v->size = 3;
    v->data = colours;
}

void KEP_LIB_MANAGER_CLASS::GetNormalImage(KEP_IMAGE_VIEW* v) const
{
    // Normals are handed out only while they match the points, three signed bytes each. If 100
    // points had 300 bytes of normals and 20 points are then added, 300 no longer equals 360 and
    // the view is empty.
    const bool has = (long)pointNormals.size() == 3L * pointCount && pointCount > 0;
    v->count = has ? pointCount : 0;
    v->size = 3;
    v->data = has ? (void*)pointNormals.data() : nullptr;
}

long KEP_LIB_MANAGER_CLASS::GetTinImage(KEP_IMAGE_VIEW* v) const
{
    // The count is the contour object's, while the data pointer is this object's own block of
    // three 32-bit indices per triangle.
    v->count = GetTriangleCount();
    v->size = 12;
    v->data = triangles;
    return v->count;
}

void KEP_LIB_MANAGER_CLASS::DeletePoints()
{
    pointCount = 0;
    pointsRegistering_ = 0;
    pointCapacity_ = 0;
    MEM_Free(points);
    MEM_Free(colours);
    // Null pointers make AppendPoint refuse and keep a second free from touching the old blocks.
    points = nullptr;
    colours = nullptr;
    ResetPointGrids();
    // Swapping with an empty vector releases the memory, which clear() would keep reserved.
    std::vector<int32_t>().swap(pointCells_);
    // Only an open point registration is ended here; a triangle registration in progress keeps its
    // phase.
    if (phase_ == PHASE_POINTS) phase_ = PHASE_IDLE;
}

void KEP_LIB_MANAGER_CLASS::DeleteFrames()
{
    outsideFrames.RemoveAll();
    exclusionFrames.RemoveAll();
}

void KEP_LIB_MANAGER_CLASS::DeleteTin()
{
    triangleCount = 0;
    trianglesRegistering_ = 0;
    triangleCapacity_ = 0;
    MEM_Free(triangles);
    triangles = nullptr;
    delete triangleGrid;
    // The look-ups test this pointer, so after the deletion they find nothing instead of reading a
    // freed grid.
    triangleGrid = nullptr;
    ResetRoughMesh();
    // The normals are dropped together with the triangles, and GetNormalImage then gives an empty
    // view.
    std::vector<signed char>().swap(pointNormals);
    // The per-cell triangle lists name triangles of the deleted block.
    coarse.triangleLists.RemoveAll();
    coarse.spanningLists.RemoveAll();
    if (phase_ == PHASE_TIN) phase_ = PHASE_IDLE;
}

void KEP_LIB_MANAGER_CLASS::MakeWorkFilePath(CString* out, const char* fileName, int folder) const
{
    CString path = folder == 0 ? work_->folder0 : work_->workFolder;
    // The empty test must come first, since the index of the last character would be -1. A folder
    // with a trailing backslash is used as it is; an empty one yields a path at the drive's root,
    // which DeleteWorkFiles guards against.
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += "\\";
    path += fileName;
    *out = path;
}

void KEP_LIB_MANAGER_CLASS::SetWorkFolders(const char* folder0, const char* workFolder)
{
    // A null folder is stored as empty, and an empty work folder switches off the deletion of work
    // files.
    work_->folder0 = folder0 ? folder0 : "";
    work_->workFolder = workFolder ? workFolder : "";
}

void KEP_LIB_MANAGER_CLASS::DeleteWorkFiles(bool ninthFirst)
{
    // Without a work folder the names would lie at the root of the current drive, where the
    // files are not the program's own: nothing is deleted there.
    if (work_->workFolder.IsEmpty()) return;
    const char* names[2] = {ninthFirst ? KEP_WORK_FILE_09 : KEP_WORK_FILE_08,
                            ninthFirst ? KEP_WORK_FILE_08 : KEP_WORK_FILE_09};
    for (const char* name : names) {
        CString path;
        MakeWorkFilePath(&path, name, 1);
        if (FileExists(path)) DeleteFileA(path);
    }
}

void KEP_LIB_MANAGER_CLASS::RecreateContourObject()
{
    // The address of the pointer is passed so that the object can be replaced in place; the new
    // one reads its data through contourSource_.
    KEP_RecreateContourObject(&work_->contour, &contourSource_);
}

void KEP_LIB_MANAGER_CLASS::ClearContourWork()
{
    // Without a work folder nothing is deleted (the names would lie at the drive's root).
    KEP_ClearContourWork(work_->contour, work_->workFolder);
}

// ---- the contour object's view of the data ---------------------------------------------

long KEP_CONTOUR_SOURCE::ContourPointCount() const { return data_->pointCount; }
// Pointers and counts are read from the data object at each call, so a block that has moved is
// seen at the next call. A pointer obtained earlier must not be kept across a registration.
const DXYZ* KEP_CONTOUR_SOURCE::ContourPoints() const { return data_->points; }
long KEP_CONTOUR_SOURCE::ContourTriangleCount() const { return data_->triangleCount; }
const KEP_TIN_POINT* KEP_CONTOUR_SOURCE::ContourTriangles() const { return data_->triangles; }
void KEP_CONTOUR_SOURCE::NotifyRange(long low, long high) { data_->NotifyRange(low, high); }
void KEP_CONTOUR_SOURCE::NotifyPosition(long position) { data_->NotifyPosition(position); }
void KEP_CONTOUR_SOURCE::NotifyAdvance() { data_->NotifyAdvance(1); }
int KEP_CONTOUR_SOURCE::NotifyIsCancelled() { return (int)data_->CancelQuery(0); }
void KEP_CONTOUR_SOURCE::NotifyKeepAlive() { data_->KeepAlive(); }

// ---- point registration ----------------------------------------------------------------

void KEP_LIB_MANAGER_CLASS::StartPointRegistration()
{
    // The division describes the old set of points and is zeroed before new ones arrive. Clearing
    // it bytewise requires it to remain plain data.
    memset(&division, 0, sizeof division);
    const long n = pointCount;
    // New points are appended to the registered ones: with 500 present, the first new index is
    // 500. pointCount keeps the old value until the end call, so readers do not see the unfinished
    // part.
    pointsRegistering_ = n;
    long long capacity = (long long)n + kGrowthStep;
    if (capacity > INT_MAX) capacity = INT_MAX;
    pointCapacity_ = (long)capacity;
    if (n == 0) {
        MEM_Free(points);
        MEM_Free(colours);
        points = static_cast<DXYZ*>(MEM_Alloc((unsigned long long)capacity * sizeof(DXYZ)));
        colours = static_cast<unsigned char*>(MEM_Alloc((unsigned long long)capacity * 3));
    } else {
        // Reallocation keeps the points already registered, whereas with none there is nothing to
        // preserve and fresh blocks are taken.
        points = static_cast<DXYZ*>(MEM_Realloc(points, (unsigned long long)capacity * sizeof(DXYZ)));
        colours = static_cast<unsigned char*>(MEM_Realloc(colours, (unsigned long long)capacity * 3));
    }
    phase_ = PHASE_POINTS;
}

long KEP_LIB_MANAGER_CLASS::AppendPoint(double x, double y, double z, const unsigned char* rgb)
{
    // The answer -1 means the point was not stored: no registration is open, a block is missing
    // or, below, the index range is used up.
    if (phase_ != PHASE_POINTS || !points || !colours) return -1;
    if (pointsRegistering_ >= pointCapacity_) {
        if (pointCapacity_ >= INT_MAX) return -1;
        const long capacity = GrownCapacity(pointsRegistering_);
        // Both blocks are resized to the same capacity because one index addresses a point and its
        // colour.
        points = static_cast<DXYZ*>(MEM_Realloc(points, (unsigned long long)capacity * sizeof(DXYZ)));
        colours = static_cast<unsigned char*>(MEM_Realloc(colours, (unsigned long long)capacity * 3));
        pointCapacity_ = capacity;
    }
    const long i = pointsRegistering_;
    DXYZ& p = points[i];
    if (originSet) {
        // Once the origin is fixed, new points are reduced on entry so that they match the stored
        // ones: with originX = 1000, x = 1012.5 is stored as 12.5. Before that, raw values are
        // kept and reduced together at the end of the registration.
        p.x = x - originX;
        p.y = y - originY;
        p.z = z - originZ;
    } else {
        p.x = x;
        p.y = y;
        p.z = z;
    }
    unsigned char* c = colours + 3 * (size_t)i;
    if (rgb) {
        c[0] = rgb[0];
        c[1] = rgb[1];
        c[2] = rgb[2];
    } else {
        c[0] = c[1] = c[2] = 0;
    }
    ++pointsRegistering_;
    return i;
}

int KEP_LIB_MANAGER_CLASS::EndPointRegistration()
{
    if (phase_ != PHASE_POINTS) return 1;
    // Closed before the long work starts, so AppendPoint refuses further points while the blocks
    // are being read.
    phase_ = PHASE_IDLE;
    pointCount = pointsRegistering_;
    if (pointCount == 0) return 0;

    // Room beyond the count is given back; the next start reserves again.
    if ((long long)pointCapacity_ - pointCount > pointCount / 8 + 1024) {
        // Small surpluses are kept to avoid a copy. With 1,000,000 points in room for 10,000,000,
        // the spare 9,000,000 exceeds 126,024 and is released; with 85,000,000 in room for
        // 90,000,000, the spare 5,000,000 is below 10,626,024 and stays.
        points = static_cast<DXYZ*>(MEM_Realloc(points, (unsigned long long)pointCount * sizeof(DXYZ)));
        colours = static_cast<unsigned char*>(MEM_Realloc(colours, (unsigned long long)pointCount * 3));
        pointCapacity_ = pointCount;
    }

    // Data range: one partial record per thread, combined in thread order.
    const long n = pointCount;
    const DXYZ* pts = points;
    const int threads = omp_get_max_threads();
    std::vector<double> part((size_t)threads * 6);
    for (int t = 0; t < threads; ++t) {
        double* r = &part[(size_t)t * 6];
        r[0] = r[1] = r[2] = DBL_MAX;
        r[3] = r[4] = r[5] = -DBL_MAX;
    }
    // The runtime may supply fewer threads than requested, so the real team size is recorded and
    // only those records are combined.
    int used = 1;
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
#pragma omp single
        used = omp_get_num_threads();
        // Each thread works on local limits and writes its shared record once, which keeps threads
        // from contending for the same cache lines. A thread that gets no points leaves the
        // extreme start values, which do not affect the combination.
        double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i) {
            const DXYZ& p = pts[i];
            if (p.x < lo[0]) lo[0] = p.x;
            if (p.x > hi[0]) hi[0] = p.x;
            if (p.y < lo[1]) lo[1] = p.y;
            if (p.y > hi[1]) hi[1] = p.y;
            if (p.z < lo[2]) lo[2] = p.z;
            if (p.z > hi[2]) hi[2] = p.z;
        }
        double* r = &part[(size_t)t * 6];
        for (int k = 0; k < 3; ++k) {
            r[k] = lo[k];
            r[3 + k] = hi[k];
        }
    }
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int t = 0; t < used && t < threads; ++t)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], part[(size_t)t * 6 + k]);
            hi[k] = std::max(hi[k], part[(size_t)t * 6 + 3 + k]);
        }
    minX = lo[0]; minY = lo[1]; minZ = lo[2];
    maxX = hi[0]; maxY = hi[1]; maxZ = hi[2];
    // Keeps the extent in x and y above zero when all points share a coordinate: x = 5 everywhere
    // becomes 4.999 to 5.001. The z range is not widened.
    if (maxX - minX <= 0.001) {
        minX -= 0.001;
        maxX += 0.001;
    }
    if (maxY - minY <= 0.001) {
        minY -= 0.001;
        maxY += 0.001;
    }

    if (!originSet) {
        // Runs once; later registrations reuse this origin. For x from 1000.2 to 1010.6 the middle
        // 1005.4 rounds to 1005, and a lowest height of 37.4 gives 36, so the lowest point is
        // stored at 1.4.
        originSet = 1;
        originX = GEO_RoundDecimals((minX + maxX) * 0.5, 0);
        originY = GEO_RoundDecimals((minY + maxY) * 0.5, 0);
        originZ = GEO_RoundDecimals(minZ - 1.0, 0);
        const double ox = originX, oy = originY, oz = originZ;
        DXYZ* p = points;
#pragma omp parallel for schedule(static)
        for (long i = 0; i < n; ++i) {
            p[i].x -= ox;
            p[i].y -= oy;
            p[i].z -= oz;
        }
        // The range moves with the points, and this has to happen before the grids are built so
        // that both use the same reduced coordinates.
        minX -= ox; maxX -= ox;
        minY -= oy; maxY -= oy;
        minZ -= oz; maxZ -= oz;
    }

    // The steps run in this order, and the first failure skips the rest. The pointCells_ list is
    // released either way. On failure the points stay in place here; the answer 1 leaves their
    // deletion to the caller.
    int failed = BuildPointGrids();
    if (!failed) failed = ComputeCellHeightRanges();
    if (!failed) failed = BuildCellPointLists();
    if (!failed) failed = BuildDisplayLevels();
    std::vector<int32_t>().swap(pointCells_);
    return failed ? 1 : 0;
}
