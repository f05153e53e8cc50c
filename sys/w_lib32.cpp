/*
 * Keeps growable byte buffers in one process-wide list and runs worker threads that are driven by
 * two auto-reset events. A copy grows its target on demand, and freeing a buffer also takes it off
 * the list. For threads, PostJob consumes doneEvent and sets startEvent; the routine runs work()
 * and sets doneEvent again, so that event acts as the token for an idle thread. The events exist
 * only after SYS_ThreadStart has succeeded, so it comes before PostJob and WaitIdle.
 */
#include "sys/w_lib32.h"
#include "sys/diag.h"
#include "sys/diag_report.h"
#include "sys/msg_box.h"
#include "sys/sys_gui_thread.h"
#include "sys/s_memory.h"
#include "sys/seh_guard.h"
#include <float.h>
#include <cstring>
#include <vector>

namespace {
const long long kInitialCapacity = 200000;

std::vector<BYTE_BUFFER*>& BufferList()
{
    static std::vector<BYTE_BUFFER*> list;
    return list;
}

// Makes the data block hold at least `needed` bytes: the larger of needed and
// position + capacity / 10, never beyond the capacity.
void EnsureRoom(BYTE_BUFFER* b, long long needed)
{
    long long size = (long long)GlobalSize(b->data);
    if (needed <= size)
        return;
    // With position 0 and capacity 200000, needing 500 bytes allocates 20000, which spares later
    // small copies a reallocation. At position 190000, needing 195000, the 210000 wanted is cut to
    // 200000. Needing 250000 there allocates exactly that and raises the capacity to match.
    long long want = b->position + b->capacity / 10;
    if (want < needed)
        want = needed;
    if (want > b->capacity)
        want = needed <= b->capacity ? b->capacity : needed;
    // A copy larger than the capacity raises it rather than writing past the block.
    if (b->capacity < want)
        b->capacity = want;
    b->data = MEM_Realloc(b->data, (unsigned long long)want);
}
}  // namespace

BYTE_BUFFER* MEM_CreateBuffer()
{
    BYTE_BUFFER* b = (BYTE_BUFFER*)GlobalAlloc(GMEM_FIXED, sizeof(BYTE_BUFFER));
    if (!b)
        DIAG_LibraryError(0, "W_lib32", 78);
    b->position = 0;
    b->end = 0;
    b->capacity = kInitialCapacity;
    // The capacity is a growth limit, not an allocation: the block starts at size zero and grows
    // with the first copy that needs room.
    b->data = MEM_Alloc(0);
    BufferList().push_back(b);
    return b;
}

int MEM_FreeBuffer(BYTE_BUFFER* buffer)
{
    if (!buffer)
        DIAG_LibraryError(0, "W_lib32", 106);
    auto& list = BufferList();
    for (size_t i = 0; i < list.size(); ++i) {
        // The pointer is compared before it is dereferenced, so a buffer that is not in the list
        // is never touched.
        if (list[i] == buffer) {
            list.erase(list.begin() + i);
            MEM_Free(buffer->data);
            GlobalFree(buffer);
            break;
        }
    }
    return 1;
}

int MEM_GetBufferCount() { return (int)BufferList().size(); }

long long MEM_CopyBufferRange(BYTE_BUFFER* target, long long targetPosition, BYTE_BUFFER* source,
                              long long sourcePosition, long long length)
{
    // With end 100 and sourcePosition 40, a length of -1 or 80 becomes 60. A start beyond the end
    // copies nothing, but both positions are still set.
    long long rest = source->end - sourcePosition;
    if (rest < 0)
        rest = 0;
    if (length < 0 || length > rest)
        length = rest;
    // Set before EnsureRoom, which adds its spare room to this position.
    target->position = targetPosition;
    EnsureRoom(target, targetPosition + length);
    // The target block may have moved; when both are one buffer the source moved with it.
    if (length > 0)
        memmove((char*)target->data + targetPosition, (char*)source->data + sourcePosition, (size_t)length);
    target->position = targetPosition + length;
    if (target->end < target->position)
        target->end = target->position;
    // When source and target are one buffer, this assignment comes last, so the position ends up
    // behind the source range.
    source->position = sourcePosition + length;
    if (source->end < source->position)
        source->end = source->position;
    return length;
}

THREAD_CLASS::THREAD_CLASS()
    : callback(nullptr), argument(nullptr), threadId(0), threadHandle(NULL), startEvent(NULL), doneEvent(NULL), mode(0),
      quitRequested(0)
{
}

THREAD_CLASS::~THREAD_CLASS() { SYS_ThreadDestroy(this); }

void THREAD_CLASS::work(void* arg)
{
    if (callback)
        callback(arg);
}

void THREAD_CLASS::PostJob(void* arg)
{
    // Taking doneEvent marks the thread busy. The argument is stored only afterwards, so it cannot
    // replace one that an earlier job has yet to read.
    WaitForSingleObject(doneEvent, INFINITE);
    argument = arg;
    SetEvent(startEvent);
}

void THREAD_CLASS::WaitIdle()
{
    WaitForSingleObject(doneEvent, INFINITE);
    // The wait has reset the event. Without setting it again, the next PostJob, WaitIdle or
    // SYS_ThreadDestroy would block forever.
    SetEvent(doneEvent);
}

int SYS_ThreadStart(THREAD_CLASS* t, int mode, THREAD_CALLBACK callback)
{
    if (t->threadHandle)
        return 0;
    t->mode = mode;
    // A callback already stored in the object takes precedence over the parameter.
    if (!t->callback)
        t->callback = callback;
    t->startEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (!t->startEvent)
        return 1;
    t->doneEvent = CreateEventA(NULL, FALSE, TRUE, NULL);
    if (!t->doneEvent) {
        CloseHandle(t->startEvent);
        t->startEvent = NULL;
        return 1;
    }
    t->threadHandle = CreateThread(NULL, 0, SYS_ThreadRoutine, t, 0, &t->threadId);
    if (!t->threadHandle) {
        MSG_ErrorBox(DIAG_FormatSystemError(GetLastError()), "APIエラー");
        CloseHandle(t->startEvent);
        CloseHandle(t->doneEvent);
        t->startEvent = t->doneEvent = NULL;
        return 1;
    }
    return 0;
}

namespace {
// Exceptions of a job go to the exception reporter.
LONG WorkFilter(EXCEPTION_POINTERS* pointers, void*) { return DIAG_ExceptionFilter(pointers); }
}  // namespace

DWORD WINAPI SYS_ThreadRoutine(LPVOID param)
{
    THREAD_CLASS* t = static_cast<THREAD_CLASS*>(param);
    // Floating-point control and status belong to each thread, so they are set up here, before the
    // first job.
    DIAG_CheckFpStatus(nullptr);
    _clearfp();
    _controlfp(DIAG_FP_MASKED, DIAG_FP_MASK);
    DIAG_RecordThreadFpControl(DIAG_FP_MASKED);
    for (;;) {
        WaitForSingleObject(t->startEvent, INFINITE);
        if (t->quitRequested)
            return 0;
        void* arg = t->argument;
        SEH_Guard([t, arg] { t->work(arg); }, WorkFilter, nullptr);
        SetEvent(t->doneEvent);
    }
}

void SYS_ThreadDestroy(THREAD_CLASS* t)
{
    if (!t->threadHandle)
        return;
    // Once this wait returns, no job is running. The flag must be set before startEvent, because
    // the thread tests it right after waking and would otherwise run work() again with the old
    // argument.
    WaitForSingleObject(t->doneEvent, INFINITE);
    // The idle thread is woken to return by itself: terminating a thread from outside can leave
    // run-time and loader locks held by it.
    InterlockedExchange(&t->quitRequested, 1);
    SetEvent(t->startEvent);
    WaitForSingleObject(t->threadHandle, INFINITE);
    // Cleared only after the thread has ended, so that SYS_ThreadStart can use the object again;
    // the null handle below makes a second destroy return at once.
    t->quitRequested = 0;
    CloseHandle(t->threadHandle);
    CloseHandle(t->startEvent);
    CloseHandle(t->doneEvent);
    t->threadHandle = NULL;
    t->startEvent = t->doneEvent = NULL;
}
