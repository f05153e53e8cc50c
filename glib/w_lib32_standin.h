// Worker-thread base and growable byte buffer of the shell, as far as the graphics library
// needs them. Stand-in until the shell's own W_lib32 module is on the main line; the names and
// behaviour follow the shell's interface so that the swap is a change of include.
#pragma once
#include <windows.h>

struct BYTE_BUFFER {
    long long position;
    long long end;
    long long capacity;
    void* data;
};

BYTE_BUFFER* MEM_CreateBuffer();
int MEM_FreeBuffer(BYTE_BUFFER* buffer);
long long MEM_CopyBufferRange(BYTE_BUFFER* target, long long targetPos, BYTE_BUFFER* source,
                              long long sourcePos, long long count);

class THREAD_CLASS {
public:
    THREAD_CLASS() {}
    virtual ~THREAD_CLASS();
    // The job; the default calls the callback with the argument.
    virtual void work(void* argument);

    void (*callback)(void*) = nullptr;
    void* argument = nullptr;
    DWORD threadId = 0;
    HANDLE thread = NULL;
    HANDLE startEvent = NULL;
    HANDLE doneEvent = NULL;
    int mode = 0;
};

// 0 on success or when the thread already exists, 1 on failure.
int SYS_ThreadStart(THREAD_CLASS* thread, int mode, void (*callback)(void*));
DWORD WINAPI SYS_ThreadRoutine(void* thread);
// Waits for the running job, ends the thread and closes its handles.
void SYS_ThreadDestroy(THREAD_CLASS* thread);
