// Memory layer: fixed global blocks that never come back null. On failure the heaps are
// compacted once and the user is asked to retry; giving up ends the program in order.
#pragma once
#include <windows.h>

void* MEM_Alloc(unsigned long long bytes);
// Keeps the contents; 0 bytes frees the block and returns a new empty block; a null block is
// a fresh allocation.
void* MEM_Realloc(void* block, unsigned long long bytes);
void* MEM_ReallocRaw(void* block, unsigned long long bytes);
// A block of at least that many bytes; the contents are not kept when a new block is needed.
void* MEM_Reserve(void* block, unsigned long long bytes);
// Gives a block back (the platform's GlobalFree); a null block is ignored.
inline void MEM_Free(void* block)
{
    if (block)
        GlobalFree(block);
}
// The retry/cancel question of the retry loops; Cancel ends the program.
void MEM_ReportAllocFailure(unsigned long long bytes);
void MEM_CompactHeaps();
long long MEM_GetFreeAddressSpace();
void MEM_TraceFreeMemory();
