#include "sys/s_memory.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "seams/seams.h"
#include <psapi.h>
#include <cstdio>

namespace {
const char* const kAllocCaption = "メモリ割り当てエラー";
}

void* MEM_Alloc(unsigned long long bytes)
{
    bool compacted = false;
    for (;;) {
        HGLOBAL block = SEAM_GlobalAlloc(GMEM_FIXED, (SIZE_T)bytes);
        if (block)
            return block;
        if (!compacted) {
            // The first failure is retried silently after compacting the heaps.
            MEM_CompactHeaps();
            compacted = true;
            continue;
        }
        MEM_ReportAllocFailure(bytes);
    }
}

void* MEM_ReallocRaw(void* block, unsigned long long bytes)
{
    for (;;) {
        HGLOBAL result = block ? SEAM_GlobalReAlloc(block, (SIZE_T)bytes, GMEM_MOVEABLE)
                               : SEAM_GlobalAlloc(GMEM_FIXED, (SIZE_T)bytes);
        if (result)
            return result;
        if (block && IsBadCodePtr((FARPROC)block)) {
            char text[1024];
            snprintf(text, sizeof text, "再割り当てメモリーが壊れています。\n\nアドレス：%8.8X\n\n(%s:%d)",
                     (unsigned)(ULONG_PTR)block, "s_memory", 235);
            MSG_Box(APP_BoxOwner(), text, kAllocCaption, MB_OK | MB_ICONHAND | MB_TASKMODAL);
            DIAG_RaiseFatal(kAllocCaption, text);
        }
        MEM_ReportAllocFailure(bytes);
    }
}

void* MEM_Realloc(void* block, unsigned long long bytes)
{
    if (bytes == 0) {
        MEM_Free(block);
        return MEM_Alloc(0);
    }
    return MEM_ReallocRaw(block, bytes);
}

void* MEM_Reserve(void* block, unsigned long long bytes)
{
    if (!block)
        return MEM_Alloc(bytes);
    if (GlobalSize(block) >= bytes)
        return block;
    GlobalFree(block);
    return MEM_Alloc(bytes);
}

void MEM_ReportAllocFailure(unsigned long long bytes)
{
    char text[1024];
    snprintf(text, sizeof text, "  %I64uバイトのメモリの割り当てに失敗しました。使用可能なメモリが足りません。\n", bytes);
    int answer = MSG_Box(APP_BoxOwner(), text, kAllocCaption, MB_RETRYCANCEL | MB_ICONHAND | MB_TASKMODAL);
    if (answer == IDCANCEL)
        DIAG_RaiseFatal(kAllocCaption, text);
}

void MEM_CompactHeaps()
{
    HANDLE heaps[100];
    DWORD count = GetProcessHeaps(100, heaps);
    if (count > 100)
        count = 100;
    for (DWORD i = 0; i < count; ++i)
        HeapCompact(heaps[i], 0);
}

long long MEM_GetFreeAddressSpace()
{
    static ULONG_PTR highest = 0;
    static HANDLE process = NULL;
    if (!process) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        highest = (ULONG_PTR)info.lpMaximumApplicationAddress;
        process = GetCurrentProcess();
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(process, &counters, sizeof counters);
    return (long long)highest - (long long)counters.PagefileUsage;
}

void MEM_TraceFreeMemory()
{
    DIAG_Trace("    Free Memory Total:%I64u\n", (unsigned long long)MEM_GetFreeAddressSpace());
}
