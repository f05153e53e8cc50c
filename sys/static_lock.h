// A critical section for a function-local static: it is made on first use, once, whichever
// thread gets there first.
#pragma once
#include <windows.h>

struct STATIC_LOCK {
    CRITICAL_SECTION section;
    STATIC_LOCK() { InitializeCriticalSection(&section); }
    STATIC_LOCK(const STATIC_LOCK&) = delete;
    STATIC_LOCK& operator=(const STATIC_LOCK&) = delete;
};
