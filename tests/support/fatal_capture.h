// Runs code that is expected to end the program in order (exception 0xE0000001) and catches
// that exception instead, so the test can look at what was reported.
#pragma once
#include <windows.h>
#include "sys/seh_guard.h"

struct FatalCapture {
    bool raised = false;
    DWORD code = 0;
    DWORD flags = 0;

    template <class F>
    bool Run(F&& f)
    {
        raised = false;
        return !SEH_Guard(std::forward<F>(f), &FatalCapture::Filter, this) && raised;
    }

    static LONG Filter(EXCEPTION_POINTERS* ep, void* ctx)
    {
        FatalCapture* self = static_cast<FatalCapture*>(ctx);
        self->raised = true;
        self->code = ep->ExceptionRecord->ExceptionCode;
        self->flags = ep->ExceptionRecord->ExceptionFlags;
        return EXCEPTION_EXECUTE_HANDLER;
    }
};
