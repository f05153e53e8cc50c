// The 3D data library's public object. A surface is registered in a fixed order:
//   KEP_Open -> KEP_DeleteData(1) -> KEP_AddPointStart -> KEP_AddPoint ... -> KEP_AddPointEnd
//   -> KEP_AddTinStart -> KEP_AddTin ... -> KEP_AddTinEnd
// A call out of that order, or a triangle naming a point that does not exist, is refused
// with the library error (nothing is written). Coordinates handed out are relative to the
// data origin (KEP_GetOrigin), fixed at the end of the first point registration.
#pragma once
#include <windows.h>
#include "mfc/afx.h"
#include "survey3d/kep_manager.h"
#include "survey3d/kep_types.h"

class KEP_LIB_CLASS {
public:
    KEP_LIB_CLASS();
    virtual ~KEP_LIB_CLASS();
    KEP_LIB_CLASS(const KEP_LIB_CLASS&) = delete;
    KEP_LIB_CLASS& operator=(const KEP_LIB_CLASS&) = delete;

    // Notification handlers (the base does nothing and never cancels).
    virtual void OnStage(long stage) {}
    virtual void OnRange(long long minimum, long long maximum) {}
    virtual void OnPosition(long long position) {}
    virtual void OnAdvance(long long delta) {}
    virtual long IsCancelled() { return 0; }
    // Called when an end operation begins its long work.
    virtual void OnWorkBegin() {}

    // ---- API
    void KEP_Open(HWND owner);
    void KEP_DeleteData(long kind);
    void KEP_AddPointStart();
    long KEP_AddPoint(double x, double y, double z, const unsigned char* rgb);
    // 0 when the points are registered, 1 when the registration failed or was cancelled
    // (the points are then deleted).
    int KEP_AddPointEnd();
    void KEP_AddTinStart();
    long KEP_AddTin(long a, long b, long c);
    // 0 when the TIN is registered, 1 when it failed or was cancelled (the TIN is deleted).
    int KEP_AddTinEnd();
    void KEP_GetDataRange(double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                          double* maxZ) const;
    void KEP_GetOrigin(double* x, double* y, double* z) const;
    long KEP_GetOutsideFrameNumber();
    long KEP_GetExclusionFrameNumber();
    long KEP_GetTinCount() const;
    void KEP_GetTinInArea(double minX, double minY, double maxX, double maxY,
                          CArray<long, long>* out) const;
    void KEP_GetPointArrayF(long* count, long* size, void** data) const;
    void KEP_GetMeshColourArray(long* count, long* size, void** data) const;
    void KEP_GetMeshNormalArray(long* count, long* size, void** data) const;
    KEP_LIB_MANAGER_CLASS* KEP_GetManager() const { return manager_; }

    // Views on the registered data (refreshed after every call that can move the blocks).
    KEP_IMAGE_VIEW* coordinateImage;
    KEP_IMAGE_VIEW* colourImage;
    KEP_IMAGE_VIEW* normalImage;
    KEP_IMAGE_VIEW* tinImage;

protected:
    // Refuses a call that would change the data while an end operation builds on it (from a
    // handler that the progress window's message pump runs).
    void RefuseWhileBuilding(int line) const;

    KEP_LIB_MANAGER_CLASS* manager_;
    bool building_ = false;
};

// The variant the program creates: its handlers drive the program's progress window.
class KEP_LIB_SUB_CLASS : public KEP_LIB_CLASS {
public:
    KEP_LIB_SUB_CLASS();
    ~KEP_LIB_SUB_CLASS() override;
    void OnStage(long stage) override;
    void OnRange(long long minimum, long long maximum) override;
    void OnPosition(long long position) override;
    void OnAdvance(long long delta) override;
    // Pumps at most every 100 ms; 1 only when a progress window that was open when the
    // current end operation began has been closed since (the user aborted).
    long IsCancelled() override;
    // Remembers whether the progress window is open when the long work begins.
    void OnWorkBegin() override;

private:
    bool progressWasOpen_;
};

// Deletes the entry's library object (unless the entry does not own it), creates a new one,
// stores it in the entry and returns it; the not-owned flag is left as it was.
KEP_LIB_SUB_CLASS* KEP_RecreateLibrary(KEP_LIB_SUB_CLASS** library, unsigned char notOwned);
// The same on a surface entry with the members `object` and `notOwned`.
template <class ENTRY>
KEP_LIB_SUB_CLASS* KEP_RecreateLibrary(ENTRY* entry)
{
    return KEP_RecreateLibrary(&entry->object, entry->notOwned);
}

// Reads and clears the floating-point status; when zero divide, overflow, underflow or an
// invalid operation is pending, sends one line naming the function to the debugger output
// and answers 1 (phase 0: before the function's work, 1: inside it), else 0.
int KEP_CheckFloatingStatus(int phase, const char* function);

// Stage texts 0 to 12 (empty for other numbers).
const char* KEP_StageText(long stage);

// The work files' names.
extern const char* const KEP_WORK_FILE_08;
extern const char* const KEP_WORK_FILE_09;
