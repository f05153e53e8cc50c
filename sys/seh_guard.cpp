// Language-specific handler of the guard frame built in seh_guard.S.
#include "sys/seh_guard.h"

#ifndef EXCEPTION_UNWINDING
#define EXCEPTION_UNWINDING 0x2
#endif
#ifndef EXCEPTION_EXIT_UNWIND
#define EXCEPTION_EXIT_UNWIND 0x4
#endif

extern "C" void SEH_GuardLanding(void);

extern "C" EXCEPTION_DISPOSITION SEH_GuardHandler(EXCEPTION_RECORD* rec, void* frame, CONTEXT* ctx,
                                                  DISPATCHER_CONTEXT* dc)
{
    if (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    // The guard stored the filter and its context in its home slots: frame + 16 and + 24.
    SEH_FILTER filter = *(SEH_FILTER*)((char*)frame + 16);
    void* filterContext = *(void**)((char*)frame + 24);
    EXCEPTION_POINTERS pointers = {rec, ctx};
    LONG verdict = filter ? filter(&pointers, filterContext) : EXCEPTION_EXECUTE_HANDLER;
    if (verdict < 0)
        return ExceptionContinueExecution;
    if (verdict == 0)
        return ExceptionContinueSearch;
    RtlUnwindEx(frame, (PVOID)&SEH_GuardLanding, rec, (PVOID)1, dc->ContextRecord, dc->HistoryTable);
    return ExceptionContinueSearch;  // not reached
}
