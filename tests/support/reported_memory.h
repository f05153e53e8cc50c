// A stand-in for the system's memory report (SEAM_GlobalMemoryStatusEx): 16 GB of physical
// memory and a 128 TB address space, of which the test sets how much is free.
#pragma once
#include <windows.h>

inline unsigned long long g_freePhysical = 0, g_freeAddressSpace = 0;

inline BOOL WINAPI ReportedMemory(LPMEMORYSTATUSEX s)
{
    s->ullTotalPhys = 1ull << 34;
    s->ullAvailPhys = g_freePhysical;
    s->ullTotalVirtual = 1ull << 47;
    s->ullAvailVirtual = g_freeAddressSpace;
    return TRUE;
}
