/*
 * Tests the byte buffers and the worker threads of the library. FilledBuffer makes a buffer whose
 * bytes equal the low byte of their index, so a copied byte tells where it came from. The thread
 * tests start a worker, post jobs and then wait with WaitIdle or SYS_ThreadDestroy before reading
 * results. Results written by a worker are atomics or are read after the worker has been stopped.
 */
#include <gtest/gtest.h>
#include <float.h>
#include <atomic>
#include <cstring>
#include "sys/diag.h"
#include "sys/s_memory.h"
#include "sys/w_lib32.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"

namespace {
// Resizes the data block to n bytes and fills it; position and capacity stay as MEM_CreateBuffer
// set them. The caller must release the buffer with MEM_FreeBuffer.
BYTE_BUFFER* FilledBuffer(int n)
{
    BYTE_BUFFER* b = MEM_CreateBuffer();
    b->data = MEM_Realloc(b->data, n);
    for (int i = 0; i < n; ++i)
        ((unsigned char*)b->data)[i] = (unsigned char)i;
    b->end = n;
    return b;
}
unsigned char At(BYTE_BUFFER* b, int i) { return ((unsigned char*)b->data)[i]; }
}  // namespace

TEST(ByteBuffer, CreateAndFreeKeepTheList)
{
    // Counts are compared with this start value, so buffers left by other tests do not matter.
    int before = MEM_GetBufferCount();
    BYTE_BUFFER* b = MEM_CreateBuffer();
    EXPECT_EQ(b->position, 0);
    EXPECT_EQ(b->end, 0);
    EXPECT_EQ(b->capacity, 200000);
    EXPECT_NE(b->data, nullptr);
    EXPECT_EQ(MEM_GetBufferCount(), before + 1);
    EXPECT_EQ(MEM_FreeBuffer(b), 1);
    EXPECT_EQ(MEM_GetBufferCount(), before);

    BYTE_BUFFER foreign = {1, 2, 3, nullptr};
    EXPECT_EQ(MEM_FreeBuffer(&foreign), 1) << "a buffer outside the list is left alone";
    EXPECT_EQ(foreign.position, 1);
    EXPECT_EQ(MEM_GetBufferCount(), before);
}

TEST(ByteBuffer, FreeingNullIsLibraryError)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([] { MEM_FreeBuffer(nullptr); }));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, " L1000:ライブラリーエラー(W_lib32:106)");
}

struct CopyCase {
    // A length of -1 means up to the end of the source. The copied count is limited by what the
    // source holds: from 60 in a buffer of 100, a request for 500 gives 40.
    long long targetPos, sourcePos, length;
    long long copied;
};

class CopyRange : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRange, MovesTailInsideOneBuffer)
{
    const CopyCase& c = GetParam();
    BYTE_BUFFER* b = FilledBuffer(100);
    // The source and target ranges of these cases do not overlap, so the expected bytes can be
    // worked out from the source index alone.
    long long n = MEM_CopyBufferRange(b, c.targetPos, b, c.sourcePos, c.length);
    EXPECT_EQ(n, c.copied);
    for (long long i = 0; i < n; ++i)
        ASSERT_EQ(At(b, (int)(c.targetPos + i)), (unsigned char)(c.sourcePos + i)) << i;
    // The copy lands inside the existing data, at 20 to 59 in the first case, so the end does not
    // move.
    EXPECT_EQ(b->end, 100);
    // Both positions are set; one buffer keeps the last (the source's).
    EXPECT_EQ(b->position, c.sourcePos + n);
    MEM_FreeBuffer(b);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CopyRange,
                         ::testing::Values(CopyCase{20, 60, -1, 40},   // up to the source's end
                                           CopyCase{20, 60, 500, 40},  // more than the rest
                                           CopyCase{10, 30, 5, 5}, CopyCase{0, 100, -1, 0}));

TEST(ByteBuffer, CopyBetweenBuffersSetsBothPositionsAndGrowsTarget)
{
    BYTE_BUFFER* src = FilledBuffer(100);
    BYTE_BUFFER* dst = MEM_CreateBuffer();
    // Writing starts at 5 in an empty buffer, so position and end become 5 + 50 = 55, while the
    // source stops at 10 + 50 = 60. The last byte, at 54, comes from index 59.
    EXPECT_EQ(MEM_CopyBufferRange(dst, 5, src, 10, 50), 50);
    EXPECT_EQ(dst->position, 55);
    EXPECT_EQ(dst->end, 55);
    EXPECT_EQ(src->position, 60);
    EXPECT_GE((long long)GlobalSize(dst->data), 55);
    EXPECT_EQ(At(dst, 5), 10);
    EXPECT_EQ(At(dst, 54), 59);
    MEM_FreeBuffer(src);
    MEM_FreeBuffer(dst);
}

TEST(ByteBuffer, CopyBeyondCapacityNeverWritesPastTheBlock)
{
    BYTE_BUFFER* src = FilledBuffer(300000);
    BYTE_BUFFER* dst = MEM_CreateBuffer();
    EXPECT_EQ(MEM_CopyBufferRange(dst, 0, src, 0, -1), 300000);
    EXPECT_GE((long long)GlobalSize(dst->data), 300000);
    // The last index is 299999, whose low byte is 223.
    EXPECT_EQ(At(dst, 299999), (unsigned char)(299999 & 0xFF));
    MEM_FreeBuffer(src);
    MEM_FreeBuffer(dst);
}

namespace {
struct CountingThread : THREAD_CLASS {
    std::atomic<int> jobs{0};
    std::atomic<long long> sum{0};
    void work(void* arg) override
    {
        sum += (long long)(ULONG_PTR)arg;
        ++jobs;
    }
    // The worker must stop here, while the object is still a CountingThread; by the time the base
    // destructor runs, work() and the counters would be gone.
    ~CountingThread() override { SYS_ThreadDestroy(this); }
};

struct SlowThread : THREAD_CLASS {
    std::atomic<bool> finished{false};
    unsigned control = 0;
    void work(void*) override
    {
        control = _controlfp(0, 0) & DIAG_FP_MASK;
        // Keeps the job running long enough for SYS_ThreadDestroy to be called in the middle of
        // it.
        Sleep(150);
        finished = true;
    }
    ~SlowThread() override { SYS_ThreadDestroy(this); }
};
}  // namespace

TEST(WorkerThread, StartsOnceAndRunsJobsInOrder)
{
    CountingThread t;
    ASSERT_EQ(SYS_ThreadStart(&t, 3, nullptr), 0);
    HANDLE first = t.threadHandle;
    EXPECT_EQ(t.mode, 3);
    // The second start reports success, but its mode 9 is ignored.
    EXPECT_EQ(SYS_ThreadStart(&t, 9, nullptr), 0);
    EXPECT_EQ(t.threadHandle, first) << "a second start creates nothing";
    EXPECT_EQ(t.mode, 3);
    for (int i = 1; i <= 100; ++i)
        t.PostJob((void*)(ULONG_PTR)i);
    t.WaitIdle();
    EXPECT_EQ(t.jobs, 100);
    // 1 + 2 + ... + 100 = 5050, so no argument was lost or passed twice.
    EXPECT_EQ(t.sum, 5050);
    t.WaitIdle();  // idle stays idle
}

TEST(WorkerThread, DefaultWorkCallsCallback)
{
    // Static, because a lambda that is to become a plain function pointer cannot capture a local.
    static std::atomic<int> calls{0};
    THREAD_CLASS t;
    ASSERT_EQ(SYS_ThreadStart(&t, 0, [](void* a) { calls += (int)(ULONG_PTR)a; }), 0);
    t.PostJob((void*)7);
    t.WaitIdle();
    EXPECT_EQ(calls, 7);
}

TEST(WorkerThread, NeverStartedObjectClosesNothing)
{
    THREAD_CLASS t;
    SYS_ThreadDestroy(&t);
    EXPECT_EQ(t.threadHandle, (HANDLE)NULL);
    EXPECT_EQ(t.startEvent, (HANDLE)NULL);
}

TEST(WorkerThread, DestroyWaitsForRunningJobAndWorkerRunsMasked)
{
    SlowThread* t = new SlowThread;
    ASSERT_EQ(SYS_ThreadStart(t, 0, nullptr), 0);
    // Kept before the thread is destroyed, to find its floating-point record afterwards.
    DWORD id = t->threadId;
    t->PostJob(nullptr);
    SYS_ThreadDestroy(t);
    EXPECT_TRUE(t->finished);
    EXPECT_EQ(t->threadHandle, (HANDLE)NULL);
    EXPECT_EQ(t->control & 0x31F, DIAG_FP_MASKED & 0x31F);
    DIAG_FP_THREAD_RECORD records[256];
    int n = DIAG_GetFpThreadRecords(records, 256);
    bool recorded = false;
    // The bound by the array size as well as by n keeps the loop inside records if the returned
    // count is larger.
    for (int i = 0; i < n && i < 256; ++i)
        recorded |= records[i].threadId == id && records[i].control == DIAG_FP_MASKED;
    EXPECT_TRUE(recorded);
    // The destructor calls SYS_ThreadDestroy a second time, so the call must cope with a worker
    // that is already stopped.
    delete t;
}
