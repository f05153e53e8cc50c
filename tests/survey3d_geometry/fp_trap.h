// Runs code with the GUI thread's floating-point control word (only inexact masked), so that
// a hidden division by zero or invalid operation traps. The trap is caught and reported as the
// exception code; 0 means the code ran through.
#pragma once
#include <float.h>
#include <windows.h>
#include "sys/seh_guard.h"

namespace fptrap {

inline LONG CatchAll(EXCEPTION_POINTERS* ep, void* ctx)
{
    *static_cast<DWORD*>(ctx) = ep->ExceptionRecord->ExceptionCode;
    return EXCEPTION_EXECUTE_HANDLER;
}

template <class F>
DWORD RunTrapping(F&& f)
{
    DWORD code = 0;
    unsigned int saved = _controlfp(0, 0);
    _clearfp();
    _controlfp(1, 0x8031F);
    SEH_Guard(f, CatchAll, &code);
    _clearfp();
    _controlfp(saved, 0x8031F);
    return code;
}

}  // namespace fptrap
