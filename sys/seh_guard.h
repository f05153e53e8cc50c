// Structured-exception guard for GCC, which has no __try/__except.
//
// SEH_GuardCall runs body(arg) inside a real frame-based exception handler. When an exception
// is raised in it, filter(pointers, filterContext) decides as an __except filter would:
//   EXCEPTION_EXECUTE_HANDLER (1)     the body is abandoned (its frames are unwound) and
//                                     SEH_GuardCall returns 1;
//   EXCEPTION_CONTINUE_EXECUTION (-1) execution resumes at the (possibly changed) context;
//   EXCEPTION_CONTINUE_SEARCH (0)     outer handlers are asked.
// A body that returns normally makes SEH_GuardCall return 0.
#pragma once
#include <windows.h>
#include <utility>

typedef LONG (*SEH_FILTER)(EXCEPTION_POINTERS* pointers, void* filterContext);
typedef void (*SEH_BODY)(void* arg);

extern "C" int SEH_GuardCall(SEH_BODY body, void* arg, SEH_FILTER filter, void* filterContext);

// Guards a callable; returns true when it ran to its end, false when the filter abandoned it.
template <class F>
bool SEH_Guard(F&& f, SEH_FILTER filter, void* filterContext = nullptr)
{
    struct Thunk {
        static void run(void* p) { (*static_cast<typename std::remove_reference<F>::type*>(p))(); }
    };
    return SEH_GuardCall(&Thunk::run, (void*)&f, filter, filterContext) == 0;
}
