// Drawing-command queue and the drawing thread.
#include "glib/glib_queue.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_error_sites.h"
#include "sys/sys_gui_thread.h"
#include "sys/s_memory.h"
#include "seams/seams_glib.h"
#include <cstdlib>
#include <gdiplus.h>

GLIB_DRAW_QUEUE* GLIB_Queue = nullptr;
void (*GLIB_ReplayObserver)(const unsigned char*, int) = nullptr;
std::atomic<int> GLIB_ReplayErrorLine{0};
std::atomic<unsigned> GLIB_ReplayErrorCode{0};

namespace {
const int kInitialCapacity = 100000;
long long g_counterPerMs = 0;

// The queue exists before WinMain: built by this static initialiser.
struct QueueStarter {
    QueueStarter() { GLIB_QueueCreate(); }
} g_queueStarter;

void QueueAtExit() { GLIB_QueueDestroy(); }
}  // namespace

long long GLIB_QueueNowMs()
{
    // The counter rate is read once. A 10 MHz counter gives 10000 counts per millisecond, and the
    // lower limit of 1 prevents a division by zero.
    if (g_counterPerMs == 0) {
        LARGE_INTEGER f;
        SEAM_QueryPerformanceFrequency(&f);
        g_counterPerMs = f.QuadPart / 1000;
        if (g_counterPerMs <= 0)
            g_counterPerMs = 1;
    }
    LARGE_INTEGER c;
    SEAM_QueryPerformanceCounter(&c);
    return c.QuadPart / g_counterPerMs;
}

void GLIB_QueueCreate()
{
    // A second call changes nothing. The pointer is published before the thread starts, and atexit
    // then registers the matching GLIB_QueueDestroy.
    if (GLIB_Queue)
        return;
    GLIB_DRAW_QUEUE* q = new GLIB_DRAW_QUEUE;
    for (GLIB_CMD_BUFFER& b : q->buffers) {
        b.data = (unsigned char*)MEM_Alloc(kInitialCapacity);
        b.capacity = kInitialCapacity;
        b.used = 0;
        b.count = 0;
    }
    q->front = &q->buffers[0];
    q->back = &q->buffers[1];
    q->lastHandOver = 0;
    GLIB_Queue = q;
    SYS_ThreadStart(q, 0, nullptr);
    atexit(QueueAtExit);
}

void GLIB_QueueDestroy()
{
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    if (!q)
        return;
    // The thread is stopped first: a replay still running must not see its buffer freed.
    SYS_ThreadDestroy(q);
    GLIB_Queue = nullptr;
    for (GLIB_CMD_BUFFER& b : q->buffers) {
        MEM_Free(b.data);
        b.data = nullptr;
    }
    q->saved[0].clear();
    q->saved[1].clear();
    if (q->gdipBrush)
        Gdiplus::DllExports::GdipDeleteBrush((Gdiplus::GpBrush*)q->gdipBrush);
    delete q;
}

bool GLIB_OnDrawingThread()
{
    return GLIB_Queue && GLIB_Queue->threadHandle && GetCurrentThreadId() == GLIB_Queue->threadId;
}

// A full buffer or 1000 commands force a hand-over even while the thread is busy. Otherwise the
// other buffer must be empty, and more than 100 commands or 5 ms are needed. With capacity 100000,
// 99950 used bytes and a new command of 88 give 100038, so the buffer goes.
bool GLIB_QueueShouldHandOver(int used, int n, int capacity, int count, int backUsed,
                              long long elapsedMs)
{
    if (used == 0)
        return false;
    if ((long long)used + n >= capacity)
        return true;
    if (count >= 1000)
        return true;
    if (backUsed != 0)
        return false;
    if (count > 100)
        return true;
    return elapsedMs >= 5;
}

void GLIB_QueueReserve(GLIB_DRAW_QUEUE* q, int n)
{
    GLIB_CMD_BUFFER* f = q->front;
    if (f->used != 0) {
        bool hand = false;
        int used = f->used;
        // The forcing conditions are tested first, so the clock is read only when the other buffer
        // is empty and time can matter.
        if ((long long)used + n >= f->capacity || f->count >= 1000)
            hand = true;
        else if (q->back->used.load(std::memory_order_relaxed) == 0)
            hand = GLIB_QueueShouldHandOver(used, n, f->capacity, f->count, 0,
                                            GLIB_QueueNowMs() - q->lastHandOver);
        if (hand)
            GLIB_QueueSwapBuffers(q);
        f = q->front;
    }
    if (n < f->capacity - f->used)
        return;
    if (n < f->capacity && f->used == 0)
        return;
    // Grow: room for this command, one and a half times its size beyond what is used.
    int capacity = f->used + n + n / 2;
    // Reached when the command does not fit even after a hand-over: with an empty buffer, n =
    // 120000 gives 180000 bytes. The data may move, so older pointers into it become invalid.
    f->data = (unsigned char*)MEM_Realloc(f->data, capacity);
    f->capacity = capacity;
}

// The bytes are counted before the caller has written them, so the command must be filled in
// before the next append, which may hand over or move the buffer.
unsigned char* GLIB_QueueAppend(int n)
{
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    GLIB_QueueReserve(q, n);
    GLIB_CMD_BUFFER* f = q->front;
    unsigned char* p = f->data + f->used;
    f->used += n;
    f->count += 1;
    return p;
}

void GLIB_QueueSwapBuffers(GLIB_DRAW_QUEUE* q)
{
    if (!q->threadHandle) {
        // No drawing thread: the buffer is replayed here so nothing drawn is lost.
        if (q->front->used != 0)
            GLIB_QueueWork(q, q->front);
        q->lastHandOver = GLIB_QueueNowMs();
        return;
    }
    // Waits for the previous replay, so the buffer that becomes the front one is no longer being
    // read. The full buffer is passed on before the two change roles.
    WaitForSingleObject(q->doneEvent, INFINITE);
    if (q->front)
        q->argument = q->front;
    SetEvent(q->startEvent);
    q->lastHandOver = GLIB_QueueNowMs();
    GLIB_CMD_BUFFER* t = q->front;
    q->front = q->back;
    q->back = t;
}

void GLIB_DRAW_QUEUE::work(void* buffer) { GLIB_QueueWork(this, (GLIB_CMD_BUFFER*)buffer); }

void GLIB_QueueWork(GLIB_DRAW_QUEUE* q, GLIB_CMD_BUFFER* buffer)
{
    if (!buffer)
        return;
    if (GLIB_ReplayObserver)
        GLIB_ReplayObserver(buffer->data, buffer->used);
    GLIB_ReplayCommands(q, buffer);
}

// Returns once what was queued has been drawn, so callers may then free bitmaps, rows or DCs that
// commands refer to. It returns early on the drawing thread and on worker threads.
void GLIB_FlushDrawing()
{
    GLIB_DRAW_QUEUE* q = GLIB_Queue;
    if (!q)
        return;
    // Called on the drawing thread (a box raised during a replay): waiting would deadlock.
    if (GLIB_OnDrawingThread())
        return;
    // The GUI thread alone fills and hands over buffers; a box raised on a worker thread
    // leaves the queue alone.
    if (APP_GuiThreadId != 0 && !APP_IsGuiThread())
        return;
    if (!GLIB_DirectDrawing && GLIB_CurrentDevice->drawDc)
        GLIB_FlushPolylineBatch();
    if (q->front->used != 0)
        GLIB_QueueSwapBuffers(q);
    if (q->threadHandle) {
        WaitForSingleObject(q->doneEvent, INFINITE);
        // The wait may have consumed the event, and the next hand-over waits on it too, so it is
        // set again.
        SetEvent(q->doneEvent);
    }
    GdiFlush();
    int line = GLIB_ReplayErrorLine.exchange(0);
    if (line) {
        // The last error belongs to a thread, so the drawing thread's code is copied to this one
        // before it is reported.
        SetLastError(GLIB_ReplayErrorCode.load());
        DIAG_ApiErrorFatal(line, GLIB_MODULE_Z);
    }
}
