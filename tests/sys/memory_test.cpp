/*
 * Drives the MEM_ allocation layer against the Windows global heap, covering zero sizes, growth
 * that keeps contents, and failing allocations. Failures come from replacement functions that a
 * SeamOverride puts in the SEAM_ variables, with counters in the file telling how many calls fail.
 * FakeMessageBoxes supplies the answer to a box and records its text, while FatalCapture catches
 * the ending of the program so its code and message can be read. The counters are shared by the
 * tests here, so a test sets them before the call and clears what may be left over.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "sys/diag.h"
#include "sys/s_memory.h"
#include "seams/seams.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "support/seam_override.h"

namespace {

// Fails the first `failures` allocation calls, then hands over to the real allocator.
int g_allocFailures = 0;
int g_allocCalls = 0;
HGLOBAL WINAPI FlakyGlobalAlloc(UINT flags, SIZE_T bytes)
{
    ++g_allocCalls;
    if (g_allocFailures > 0) {
        --g_allocFailures;
        return NULL;
    }
    // Calls the API itself and not the seam, which points back to this function while the override
    // is active.
    return GlobalAlloc(flags, bytes);
}
int g_reallocFailures = 0;
HGLOBAL WINAPI FlakyGlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    if (g_reallocFailures > 0) {
        --g_reallocFailures;
        return NULL;
    }
    return GlobalReAlloc(block, bytes, flags);
}

const char kCaption[] = "メモリ割り当てエラー";

}  // namespace

TEST(MemoryLayer, ZeroSizedBlocksAreValid)
{
    void* a = MEM_Alloc(0);
    ASSERT_NE(a, nullptr);
    void* b = MEM_Realloc(MEM_Alloc(100), 0);
    ASSERT_NE(b, nullptr);
    // Shrinking 100 bytes to 0 must still give a real block, of one byte at most.
    EXPECT_LE(GlobalSize(b), 1u);
    EXPECT_EQ(GlobalFree(a), (HGLOBAL)NULL) << "a real block that can be given back";
    EXPECT_EQ(GlobalFree(b), (HGLOBAL)NULL);
}

TEST(MemoryLayer, ReallocKeepsContentsAndNullIsFreshAllocation)
{
    char* p = (char*)MEM_Realloc(nullptr, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(GlobalSize(p), 16u);
    memcpy(p, "0123456789abcdef", 16);
    // Growing from 16 bytes to 1 MiB may move the block, so the old pointer is replaced by the
    // result.
    p = (char*)MEM_Realloc(p, 1 << 20);
    EXPECT_EQ(memcmp(p, "0123456789abcdef", 16), 0);
    MEM_Free(p);
}

TEST(MemoryLayer, ReserveKeepsLargeEnoughBlock)
{
    char* p = (char*)MEM_Alloc(64);
    strcpy(p, "kept");
    EXPECT_EQ(MEM_Reserve(p, 64), p);
    EXPECT_EQ(MEM_Reserve(p, 10), p);
    EXPECT_STREQ(p, "kept");
    // 1000 bytes exceed the block, so p may be invalid from here on and q takes over the
    // ownership.
    char* q = (char*)MEM_Reserve(p, 1000);
    EXPECT_GE(GlobalSize(q), 1000u);
    MEM_Free(q);
    void* r = MEM_Reserve(nullptr, 5);
    EXPECT_GE(GlobalSize(r), 5u);
    MEM_Free(r);
}

TEST(MemoryLayer, FirstAllocFailureIsRetriedSilentlyAfterCompaction)
{
    FakeMessageBoxes boxes;
    SeamOverride<decltype(SEAM_GlobalAlloc)> o(SEAM_GlobalAlloc, FlakyGlobalAlloc);
    // Call 1 returns NULL and call 2 succeeds, which gives two calls and no box.
    g_allocFailures = 1;
    g_allocCalls = 0;
    void* p = MEM_Alloc(100);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(g_allocCalls, 2);
    EXPECT_EQ(boxes.Count(), 0u);
    MEM_Free(p);
}

TEST(MemoryLayer, LaterFailuresAskAndRetryRepeatsSameSize)
{
    FakeMessageBoxes boxes(IDRETRY);
    SeamOverride<decltype(SEAM_GlobalAlloc)> o(SEAM_GlobalAlloc, FlakyGlobalAlloc);
    // Call 1 fails silently, calls 2 and 3 fail with one box each, and call 4 succeeds: four
    // calls, two boxes.
    g_allocFailures = 3;
    g_allocCalls = 0;
    void* p = MEM_Alloc(12345);
    EXPECT_EQ(g_allocCalls, 4);
    EXPECT_GE(GlobalSize(p), 12345u);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].caption, kCaption);
    EXPECT_EQ(b[0].text, "  12345バイトのメモリの割り当てに失敗しました。使用可能なメモリが足りません。\n");
    EXPECT_EQ(b[0].type, (UINT)(MB_RETRYCANCEL | MB_ICONHAND | MB_TASKMODAL));
    MEM_Free(p);
}

TEST(MemoryLayer, CancelEndsProgramWithCaptionAndText)
{
    FakeMessageBoxes boxes(IDCANCEL);
    SeamOverride<decltype(SEAM_GlobalAlloc)> o(SEAM_GlobalAlloc, FlakyGlobalAlloc);
    // More failures than the call can use up, so the rest must be cleared afterwards or later
    // allocations through this function would fail too.
    g_allocFailures = 100;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { MEM_Alloc(777); }));
    g_allocFailures = 0;
    EXPECT_EQ(fatal.code, DIAG_FATAL_EXCEPTION);
    EXPECT_EQ(std::string(DIAG_FatalMessage),
              std::string(kCaption) + "\n\n  777バイトのメモリの割り当てに失敗しました。使用可能なメモリが足りません。\n");
}

TEST(MemoryLayer, ReallocFailureAsksAtOnce)
{
    FakeMessageBoxes boxes(IDRETRY);
    SeamOverride<decltype(SEAM_GlobalReAlloc)> o(SEAM_GlobalReAlloc, FlakyGlobalReAlloc);
    void* p = MEM_Alloc(10);
    // One failure is enough for a box here, whereas MEM_Alloc lets its first failure pass in
    // silence.
    g_reallocFailures = 1;
    p = MEM_Realloc(p, 2000);
    EXPECT_GE(GlobalSize(p), 2000u);
    EXPECT_EQ(boxes.Count(), 1u);
    MEM_Free(p);
}

TEST(MemoryLayer, UnreadableBlockEndsWithCorruptionText)
{
    FakeMessageBoxes boxes;
    SeamOverride<decltype(SEAM_GlobalReAlloc)> o(SEAM_GlobalReAlloc, FlakyGlobalReAlloc);
    // The forced failure leads into the error path without handing the bogus address 0x10 to the
    // real GlobalReAlloc.
    g_reallocFailures = 1;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { MEM_Realloc((void*)0x10, 100); }));
    g_reallocFailures = 0;
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "再割り当てメモリーが壊れています。\n\nアドレス：00000010\n\n(s_memory:235)");
    EXPECT_EQ(b[0].type, (UINT)(MB_OK | MB_ICONHAND | MB_TASKMODAL));
    EXPECT_EQ(std::string(DIAG_FatalMessage), std::string(kCaption) + "\n\n" + b[0].text);
}

TEST(MemoryLayer, FreeAddressSpaceIsPositiveAndTraced)
{
    EXPECT_GT(MEM_GetFreeAddressSpace(), 0);
    MEM_TraceFreeMemory();
    MEM_CompactHeaps();
}
