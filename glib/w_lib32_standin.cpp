// Stand-in for the shell's worker thread and byte buffer (see w_lib32_standin.h).
#include "glib/w_lib32_standin.h"
#include "glib/glib_segment.h"
#include "app/diag.h"
#include "app/s_memory.h"
#include <float.h>
#include <cstring>
#include <vector>

namespace {
// Holds the buffers created and not yet freed. As a local static it is built on first use, so it
// also works when called from another file's static initialiser.
std::vector<BYTE_BUFFER*>& BufferList()
{
    static std::vector<BYTE_BUFFER*> list;
    return list;
}
}  // namespace

BYTE_BUFFER* MEM_CreateBuffer()
{
    BYTE_BUFFER* b = (BYTE_BUFFER*)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(BYTE_BUFFER));
    if (!b)
        DIAG_LibraryError(0, "W_lib32.cpp", 78);
    b->position = 0;
    b->end = 0;
    b->capacity = 200000;
    b->data = MEM_Alloc(0);
    BufferList().push_back(b);
    return b;
}

int MEM_FreeBuffer(BYTE_BUFFER* buffer)
{
    if (!buffer)
        DIAG_LibraryError(0, "W_lib32.cpp", 106);
    auto& list = BufferList();
    // A pointer that is not on the list, such as one freed earlier, is not dereferenced, and the
    // result is still 1.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == buffer) {
            list.erase(list.begin() + i);
            MEM_Free(buffer->data);
            GlobalFree(buffer);
            break;
        }
    }
    return 1;
}

// Returns the number of bytes copied; a negative count means up to the source's end. With
// source->end 100, sourcePos 80 and count 50, rest is 20, so 20 bytes are copied and
// source->position becomes 100.
long long MEM_CopyBufferRange(BYTE_BUFFER* target, long long targetPos, BYTE_BUFFER* source,
                              long long sourcePos, long long count)
{
    long long rest = source->end - sourcePos;
    if (rest < 0)
        rest = 0;
    if (count < 0 || count > rest)
        count = rest;
    GLIB_ByteBufferEnsure(target, targetPos + count);
    // memmove allows source and target to be the same buffer with overlapping ranges. Both data
    // pointers are read after the target has been enlarged, so a moved block does no harm.
    if (count > 0)
        memmove((char*)target->data + targetPos, (char*)source->data + sourcePos, (size_t)count);
    target->position = targetPos + count;
    if (target->end < target->position)
        target->end = target->position;
    source->position = sourcePos + count;
    if (source->end < source->position)
        source->end = source->position;
    return count;
}

THREAD_CLASS::~THREAD_CLASS() { SYS_ThreadDestroy(this); }

void THREAD_CLASS::work(void* arg)
{
    if (callback)
        callback(arg);
}

int SYS_ThreadStart(THREAD_CLASS* t, int mode, void (*callback)(void*))
{
    if (t->thread)
        return 0;
    t->mode = mode;
    if (!t->callback)
        t->callback = callback;
    t->startEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (!t->startEvent)
        return 1;
    // Created signalled, so that SYS_ThreadDestroy does not block on a thread that was never given
    // a job.
    t->doneEvent = CreateEventA(NULL, FALSE, TRUE, NULL);
    if (!t->doneEvent) {
        CloseHandle(t->startEvent);
        t->startEvent = NULL;
        return 1;
    }
    t->thread = CreateThread(NULL, 0, SYS_ThreadRoutine, t, 0, &t->threadId);
    if (!t->thread) {
        DIAG_Trace("%s", DIAG_FormatSystemError(GetLastError()));
        CloseHandle(t->startEvent);
        CloseHandle(t->doneEvent);
        t->startEvent = t->doneEvent = NULL;
        return 1;
    }
    return 0;
}

DWORD WINAPI SYS_ThreadRoutine(void* p)
{
    THREAD_CLASS* t = (THREAD_CLASS*)p;
    DIAG_CheckFpStatus(nullptr);
    _clearfp();
    DIAG_SetupMaskedFp();
    for (;;) {
        // The event resets itself, so one signal runs one job; the argument must be in place
        // before the signal.
        WaitForSingleObject(t->startEvent, INFINITE);
        t->work(t->argument);
        SetEvent(t->doneEvent);
    }
    return 0;
}

void SYS_ThreadDestroy(THREAD_CLASS* t)
{
    if (!t->thread)
        return;
    WaitForSingleObject(t->doneEvent, INFINITE);
    // The routine's loop has no exit, so the thread is ended from outside once doneEvent was
    // signalled. Termination is asynchronous, hence the second wait before the handles are closed.
    TerminateThread(t->thread, 0);
    WaitForSingleObject(t->thread, INFINITE);
    CloseHandle(t->thread);
    CloseHandle(t->startEvent);
    CloseHandle(t->doneEvent);
    t->thread = NULL;
    t->startEvent = t->doneEvent = NULL;
}
