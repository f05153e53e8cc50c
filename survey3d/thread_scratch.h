// Scratch storage of one kind per thread, freed when the thread ends.
//
// thread_local objects with destructors are not safe at thread exit with this tool chain: the
// emulated TLS block can be freed before the object's destructor runs, which then frees
// pointers read from freed (and possibly reused) memory. The scratch lives in fiber-local
// storage instead, whose callback deletes it when the thread ends.
#pragma once
#include <windows.h>

template <class T>
class SCRATCH_REF {
public:
    SCRATCH_REF() : s_(ThreadOwn()), own_(nullptr)
    {
        // No slot or no room for one: a scratch of this call only (slower, still correct).
        if (!s_) s_ = own_ = new T;
    }
    ~SCRATCH_REF() { delete own_; }
    SCRATCH_REF(const SCRATCH_REF&) = delete;
    SCRATCH_REF& operator=(const SCRATCH_REF&) = delete;
    T* operator->() const { return s_; }
    T& operator*() const { return *s_; }

private:
    static void WINAPI Free(void* p) { delete static_cast<T*>(p); }
    static T* ThreadOwn()
    {
        static const DWORD slot = FlsAlloc(Free);
        if (slot == FLS_OUT_OF_INDEXES) return nullptr;
        T* s = static_cast<T*>(FlsGetValue(slot));
        if (!s) {
            s = new T;
            if (!FlsSetValue(slot, s)) {
                delete s;
                return nullptr;
            }
        }
        return s;
    }

    T* s_;
    T* own_;
};
