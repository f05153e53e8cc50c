// The 3D data library's public object: API functions in their calling order, the
// floating-point guard around them, the notification handlers and the work files.
#include "survey3d/kep_lib.h"

#include <float.h>
#include <cstdio>
#include "sys/diag.h"
#include "sys/sys_hooks.h"
#include "seams/seams.h"
#include "seams/seams_kep.h"
#include "survey3d/contour.h"


// Offers the library's functions to callers: it checks the calling order, passes the work to the
// manager object and then republishes views of the manager's memory blocks. A start call needs the
// idle phase, add calls need the phase it opened, and the end call runs the long build with
// building_ set. Guarded functions hold a scope object that reports arithmetic faults on entry and
// exit. Progress goes out through the On... handlers, which the derived variant forwards to the
// progress window, and the same variant polls that window for a cancel.
const char* const KEP_WORK_FILE_08 = "KEP_DATA08.tmp";
const char* const KEP_WORK_FILE_09 = "KEP_DATA09.tmp";

namespace {

// Exception flags the guard reports (invalid, zero divide, overflow, underflow); the SSE and
// x87 status words share this layout.
const unsigned kFaultFlags = 0x1D;
// Exception masks of MXCSR (bits 7 to 12) and of the x87 control word (bits 0 to 5).
const unsigned kSseMasks = 0x1F80;
const unsigned short kX87Masks = 0x3F;

// Both units are read because a fault sets flags only in the unit that ran the instruction. The
// flags are sticky and are not cleared here. An MXCSR of 0x1F84 gives 0x04, a zero divide; its
// mask bits start at bit 7 and so never reach the result.
inline unsigned PendingFaults()
{
    unsigned mxcsr;
    unsigned short x87;
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    __asm__ __volatile__("fnstsw %0" : "=m"(x87));
    return (mxcsr | x87) & kFaultFlags;
}

// One unmasked exception in either unit is enough to answer false, which makes the guard switch
// the control word.
inline bool AllMasked()
{
    unsigned mxcsr;
    unsigned short x87;
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    return (mxcsr & kSseMasks) == kSseMasks && (x87 & kX87Masks) == kX87Masks;
}

// Brackets an API function: pending arithmetic faults are reported before and after its
// work, and the work runs with every floating-point exception masked (the caller's control
// word is restored), so a fault inside the library is reported instead of ending the program.
// The status words are only read when no fault is pending, which keeps the per-point calls cheap.
class KEP_API_SCOPE {
public:
    explicit KEP_API_SCOPE(const char* name) : name_(name), changed_(false), saved_(0)
    {
        // Faults left by the caller are reported and cleared first; otherwise the destructor would
        // blame them on this function.
        if (PendingFaults()) KEP_CheckFloatingStatus(0, name_);
        if (!AllMasked()) {
            // A mask of 0 changes nothing, so this call only reads the current control word. In
            // nested API calls the inner guard finds everything masked already and leaves the word
            // alone.
            saved_ = _controlfp(0, 0);
            _controlfp(DIAG_FP_MASKED, DIAG_FP_MASK);
            changed_ = true;
        }
    }
    ~KEP_API_SCOPE()
    {
        // Reporting clears the flags and has to come before the restore: with exceptions unmasked
        // again, a flag still pending in the x87 unit would trap at a later floating-point
        // instruction.
        if (PendingFaults()) KEP_CheckFloatingStatus(1, name_);
        if (changed_) _controlfp(saved_, DIAG_FP_MASK);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals passed
    // here do.
    const char* name_;
    bool changed_;
    // Holds a value to restore only when changed_ is true.
    unsigned saved_;
};

// The position in the table is the stage number, so OnStage(2) shows the third text. A new entry
// also needs the upper limit in KEP_StageText raised.
const char* const kStageTexts[13] = {
    "点群ファイルのデータ数...", "座標登録...",         "座標準備計算...",
    "登録座標ファイル出力...",   "登録座標ファイル入力...", "外周作成...",
    "登録外周ファイル出力...",   "登録外周ファイル入力...", "TIN作成...",
    "TIN準備計算...",            "登録TINファイル出力...", "登録TINファイル入力...",
    "等高線作成...",
};

}  // namespace

int KEP_CheckFloatingStatus(int phase, const char* function)
{
    // Reads and clears the status in one step, so a fault is reported once. Only one text is
    // chosen, in the order below: with zero divide and invalid both set, only the zero divide is
    // named.
    const unsigned status = _clearfp();
    const char* text = nullptr;
    if (status & _SW_ZERODIVIDE) text = "FLOATING ERROR  実数演算でゼロによる割り算が実行された。";
    else if (status & _SW_OVERFLOW) text = "FLOATING ERROR  実数演算でオーバーフローが発生した。";
    else if (status & _SW_UNDERFLOW) text = "FLOATING ERROR  実数演算でアンダーフローが発生した。";
    else if (status & _SW_INVALID) text = "FLOATING ERROR  実数演算で無効な演算が行われました。";
    if (!text) return 0;
    char line[512];
    snprintf(line, sizeof line,
             phase == 0 ? "%s\n関数[%s]が呼ばれる前にエラーが発生しました。\n"
                        : "%s\n関数[%s]内でエラーが発生しました。\n",
             text, function ? function : "");
    SEAM_KepDebugOutput(line);
    return 1;
}

// A number out of range gives an empty text, never null.
const char* KEP_StageText(long stage) { return (stage >= 0 && stage <= 12) ? kStageTexts[stage] : ""; }

// ---- object ----------------------------------------------------------------------------

KEP_LIB_CLASS::KEP_LIB_CLASS()
{
    KEP_API_SCOPE guard("KEP_LIB_CLASS コンストラクタ");
    // The manager receives this pointer during construction, when a virtual call through it would
    // not yet reach a derived class.
    manager_ = new KEP_LIB_MANAGER_CLASS(this);
    coordinateImage = new KEP_IMAGE_VIEW{0, 0, nullptr};
    colourImage = new KEP_IMAGE_VIEW{0, 0, nullptr};
    normalImage = new KEP_IMAGE_VIEW{0, 0, nullptr};
    tinImage = new KEP_IMAGE_VIEW{0, 0, nullptr};
}

KEP_LIB_CLASS::~KEP_LIB_CLASS()
{
    KEP_API_SCOPE guard("KEP_LIB_CLASS デストラクタ");
    // Needs the manager alive, so it comes before the delete.
    manager_->DeleteWorkFiles(false);
    delete manager_;
    delete coordinateImage;
    delete colourImage;
    delete normalImage;
    delete tinImage;
}

// With notOwned set, the old object is not deleted, only replaced in *library, and its owner must
// still free it.
KEP_LIB_SUB_CLASS* KEP_RecreateLibrary(KEP_LIB_SUB_CLASS** library, unsigned char notOwned)
{
    if (!notOwned && *library) delete *library;
    *library = new KEP_LIB_SUB_CLASS;
    return *library;
}

// ---- API -------------------------------------------------------------------------------

namespace {

// Has to run after any step that may free or move the manager's blocks, because the views hold raw
// addresses. The view structures themselves stay in place and are only refilled.
void RefreshImages(const KEP_LIB_MANAGER_CLASS* m, KEP_LIB_CLASS* lib)
{
    m->GetPointImage(lib->coordinateImage);
    m->GetColourImage(lib->colourImage);
    m->GetNormalImage(lib->normalImage);
    m->GetTinImage(lib->tinImage);
}

}  // namespace

// The line comes from the caller, so the error names the refused call and not this helper.
void KEP_LIB_CLASS::RefuseWhileBuilding(int line) const
{
    if (building_) KEP_LibraryError(line);
}

void KEP_LIB_CLASS::KEP_Open(HWND owner)
{
    KEP_API_SCOPE guard("KEP_Open");
    RefuseWhileBuilding(__LINE__);
    manager_->ResetForOpen(owner);
    RefreshImages(manager_, this);
}

// Deletion cascades to whatever depends on the data: frames and triangles hold point indices. Kind
// 2 fails the first test and passes the next two, so points stay while frames and TIN go. Kind 4
// drops only the contour data, and a kind outside 1 to 4 does nothing.
void KEP_LIB_CLASS::KEP_DeleteData(long kind)
{
    KEP_API_SCOPE guard("KEP_DeleteData");
    RefuseWhileBuilding(__LINE__);
    if (kind < 1 || kind > 4) return;
    if (kind <= 1) manager_->DeletePoints();
    if (kind <= 2) manager_->DeleteFrames();
    if (kind <= 3) manager_->DeleteTin();
    manager_->RecreateContourObject();
    manager_->ClearContourWork();
    // The views follow the blocks that were freed.
    RefreshImages(manager_, this);
}

void KEP_LIB_CLASS::KEP_AddPointStart()
{
    KEP_API_SCOPE guard("KEP_AddPointStart");
    RefuseWhileBuilding(__LINE__);
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_IDLE) KEP_LibraryError(__LINE__);
    KEP_DeleteData(2);
    manager_->StartPointRegistration();
}

long KEP_LIB_CLASS::KEP_AddPoint(double x, double y, double z, const unsigned char* rgb)
{
    KEP_API_SCOPE guard("KEP_AddPoint");
    RefuseWhileBuilding(__LINE__);
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_POINTS) KEP_LibraryError(__LINE__);
    if (manager_->AppendPoint(x, y, z, rgb) < 0) KEP_LibraryError(__LINE__);
    return 0;
}

int KEP_LIB_CLASS::KEP_AddPointEnd()
{
    KEP_API_SCOPE guard("KEP_AddPointEnd");
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_POINTS) KEP_LibraryError(__LINE__);
    RefuseWhileBuilding(__LINE__);
    // Must precede the build, since IsCancelled compares the window with the state recorded here.
    OnWorkBegin();
    OnStage(2);
    OnRange(0, 0);
    building_ = true;
    const int failed = manager_->EndPointRegistration();
    // Reset before KEP_DeleteData, which refuses to run while building_ is set.
    building_ = false;
    if (failed) KEP_DeleteData(1);
    RefreshImages(manager_, this);
    return failed ? 1 : 0;
}

void KEP_LIB_CLASS::KEP_AddTinStart()
{
    KEP_API_SCOPE guard("KEP_AddTinStart");
    RefuseWhileBuilding(__LINE__);
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_IDLE) KEP_LibraryError(__LINE__);
    // The frames go too, because they are loops of the old TIN's open edges; the points stay for
    // the new triangles to index.
    KEP_DeleteData(2);
    manager_->StartTinRegistration();
}

long KEP_LIB_CLASS::KEP_AddTin(long a, long b, long c)
{
    KEP_API_SCOPE guard("KEP_AddTin");
    RefuseWhileBuilding(__LINE__);
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_TIN) KEP_LibraryError(__LINE__);
    // Only -2 is fatal here, whereas KEP_AddPoint refuses any negative answer. Other results are
    // dropped, and the caller gets 0.
    if (manager_->AppendTriangle(a, b, c) == -2) KEP_LibraryError(__LINE__);
    return 0;
}

int KEP_LIB_CLASS::KEP_AddTinEnd()
{
    KEP_API_SCOPE guard("KEP_AddTinEnd");
    if (manager_->Phase() != KEP_LIB_MANAGER_CLASS::PHASE_TIN) KEP_LibraryError(__LINE__);
    RefuseWhileBuilding(__LINE__);
    OnWorkBegin();
    OnStage(2);
    OnRange(0, 0);
    building_ = true;
    const int failed = manager_->EndTinRegistration();
    building_ = false;
    // A failed TIN costs only the TIN and contour data; the registered points survive, unlike
    // after a failed KEP_AddPointEnd.
    if (failed) KEP_DeleteData(3);
    RefreshImages(manager_, this);
    return failed ? 1 : 0;
}

// The values are relative to the origin; add those of KEP_GetOrigin to get absolute coordinates.
void KEP_LIB_CLASS::KEP_GetDataRange(double* minX, double* minY, double* minZ, double* maxX,
                                     double* maxY, double* maxZ) const
{
    *minX = manager_->minX;
    *minY = manager_->minY;
    *minZ = manager_->minZ;
    *maxX = manager_->maxX;
    *maxY = manager_->maxY;
    *maxZ = manager_->maxZ;
}

void KEP_LIB_CLASS::KEP_GetOrigin(double* x, double* y, double* z) const
{
    *x = manager_->originX;
    *y = manager_->originY;
    *z = manager_->originZ;
}

// Counts what the list holds without building it, so 0 can also mean that BuildFrames has not run.
long KEP_LIB_CLASS::KEP_GetOutsideFrameNumber()
{
    KEP_API_SCOPE guard("KEP_GetOutsideFrameNumber");
    return (long)manager_->outsideFrames.GetSize();
}

long KEP_LIB_CLASS::KEP_GetExclusionFrameNumber()
{
    KEP_API_SCOPE guard("KEP_GetExclusionFrameNumber");
    return (long)manager_->exclusionFrames.GetSize();
}

long KEP_LIB_CLASS::KEP_GetTinCount() const { return manager_->GetTriangleCount(); }

void KEP_LIB_CLASS::KEP_GetTinInArea(double minX, double minY, double maxX, double maxY,
                                     CArray<long, long>* out) const
{
    KEP_API_SCOPE guard("KEP_GetTinInArea");
    manager_->GetTrianglesInArea(minX, minY, maxX, maxY, out);
}

void KEP_LIB_CLASS::KEP_GetPointArrayF(long* count, long* size, void** data) const
{
    const KEP_ROUGH_MESH& m = manager_->mesh;
    const bool has = m.built && m.displayPoints.GetSize() > 0;
    *count = has ? (long)m.displayPoints.GetSize() : 0;
    *size = has ? 12 : 0;
    *data = has ? (void*)m.displayPoints.GetData() : nullptr;
}

// The colours lie inside the node records, so size is the step from one record to the next: node 2
// has its colour at data + 34. The address points into the manager's array and is valid only while
// that array is unchanged.
void KEP_LIB_CLASS::KEP_GetMeshColourArray(long* count, long* size, void** data) const
{
    const KEP_ROUGH_MESH& m = manager_->mesh;
    const bool has = m.built && m.nodes.GetSize() > 0;
    *count = has ? (long)m.nodes.GetSize() : 0;
    *size = has ? 17 : 0;
    *data = has ? (void*)m.nodes.GetData()[0].colour : nullptr;
}

void KEP_LIB_CLASS::KEP_GetMeshNormalArray(long* count, long* size, void** data) const
{
    const KEP_ROUGH_MESH& m = manager_->mesh;
    const bool has = m.built && m.nodes.GetSize() > 0;
    *count = has ? (long)m.nodes.GetSize() : 0;
    *size = has ? 17 : 0;
    *data = has ? (void*)m.nodes.GetData()[0].nodeNormal : nullptr;
}

// ---- the variant that drives the progress window ---------------------------------------

KEP_LIB_SUB_CLASS::KEP_LIB_SUB_CLASS() : progressWasOpen_(false) {}

KEP_LIB_SUB_CLASS::~KEP_LIB_SUB_CLASS() = default;

void KEP_LIB_SUB_CLASS::OnStage(long stage)
{
    SYS_ProgressHooks.setMessage(APP_ProgressWindow, 0, KEP_StageText(stage));
}

void KEP_LIB_SUB_CLASS::OnRange(long long minimum, long long maximum)
{
    SYS_ProgressHooks.restart(APP_ProgressWindow, minimum, maximum);
}

void KEP_LIB_SUB_CLASS::OnPosition(long long position)
{
    SYS_ProgressHooks.step(APP_ProgressWindow, position);
}

void KEP_LIB_SUB_CLASS::OnAdvance(long long delta)
{
    // The hook takes an absolute position, so the delta is added first: at 40, an advance of 5
    // steps to 45.
    SYS_ProgressHooks.step(APP_ProgressWindow, SYS_ProgressHooks.position(APP_ProgressWindow) + delta);
}

void KEP_LIB_SUB_CLASS::OnWorkBegin() { progressWasOpen_ = SYS_ProgressHooks.isOpen(APP_ProgressWindow); }

long KEP_LIB_SUB_CLASS::IsCancelled()
{
    const DWORD t = SEAM_GetTickCount();
    // Polls less than 100 ms after the last pump answer 0 without looking at the window, so a
    // cancel may be noticed that much later.
    if (t - SYS_ProgressHooks.pumpTick(APP_ProgressWindow) < 100) return 0;
    // Runs before the open state is read, so a close handled during the pump counts in this same
    // poll.
    SYS_ProgressHooks.pump(APP_ProgressWindow, t);
    // Only a window that was open for this work and has been closed since means "abort";
    // a caller that opened none never has its registration thrown away.
    return (progressWasOpen_ && !SYS_ProgressHooks.isOpen(APP_ProgressWindow)) ? 1 : 0;
}
