// Growable byte buffers and the worker-thread base class.
#pragma once
#include <windows.h>

// A growable byte buffer with a read/write position. Created only by MEM_CreateBuffer.
struct BYTE_BUFFER {
    long long position;  // current byte position
    long long end;       // highest position written so far (the used size)
    long long capacity;  // size the data block may grow to before the capacity itself is raised
    void* data;          // memory-layer block
};

BYTE_BUFFER* MEM_CreateBuffer();
// Frees a buffer created by MEM_CreateBuffer; a buffer that is not in the list is left alone.
int MEM_FreeBuffer(BYTE_BUFFER* buffer);
// Copies (moves, when the ranges overlap) length bytes; -1 or more than the source holds after
// its position means up to the source's end. Returns the bytes copied.
long long MEM_CopyBufferRange(BYTE_BUFFER* target, long long targetPosition, BYTE_BUFFER* source,
                              long long sourcePosition, long long length);
// Number of live buffers (the process-wide list, in creation order).
int MEM_GetBufferCount();

typedef void (*THREAD_CALLBACK)(void* argument);

// Base of every worker thread: one long-lived thread per object that sleeps until it is handed
// a job, runs work() with the job's argument and signals that it is idle again.
class THREAD_CLASS {
public:
    THREAD_CLASS();
    virtual ~THREAD_CLASS();
    THREAD_CLASS(const THREAD_CLASS&) = delete;
    THREAD_CLASS& operator=(const THREAD_CLASS&) = delete;

    // The job; the default calls the callback with the argument when one is set.
    virtual void work(void* argument);

    // Hands over a job: waits until the thread is idle, stores the argument, starts it.
    void PostJob(void* argument);
    // Waits until the thread is idle without handing over a job.
    void WaitIdle();

    THREAD_CALLBACK callback;
    void* argument;
    DWORD threadId;
    HANDLE threadHandle;
    HANDLE startEvent;  // auto-reset, not signalled at creation
    HANDLE doneEvent;   // auto-reset, signalled at creation: set while the thread is idle
    int mode;
    volatile LONG quitRequested;  // set by SYS_ThreadDestroy: the thread returns instead of waiting
};

// Starts the object's thread: 0 on success or when it already exists, 1 on failure.
int SYS_ThreadStart(THREAD_CLASS* thread, int mode, THREAD_CALLBACK callback);
// Waits for the running job to end, then ends the thread and closes its handles. A derived
// class whose work() uses its own members calls this first in its destructor.
void SYS_ThreadDestroy(THREAD_CLASS* thread);
DWORD WINAPI SYS_ThreadRoutine(LPVOID thread);
