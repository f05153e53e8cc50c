// Drawing-command queue: two command buffers that change roles, the drawing thread that
// replays the handed-over one, and the hand-over rules.
#pragma once
#include <windows.h>
#include <atomic>
#include <vector>
#include "sys/w_lib32.h"

struct GLIB_CMD_BUFFER {
    unsigned char* data;
    int capacity;
    std::atomic<int> used;   // the drawing thread empties it at the end of a replay
    int count;
};

class GLIB_DRAW_QUEUE : public THREAD_CLASS {
public:
    void work(void* buffer) override;  // GLIB_QueueWork
    GLIB_CMD_BUFFER buffers[2];
    GLIB_CMD_BUFFER* front = nullptr;
    GLIB_CMD_BUFFER* back = nullptr;
    long long lastHandOver = 0;
    std::vector<HGDIOBJ> saved[2];
    // Commands 54/55.
    XFORM savedXform{};
    int savedGraphicsMode = 0, savedBkMode = 0;
    // Commands 19 and 20 keep their own saved transform and graphics mode.
    XFORM savedXform19{}, savedXform20{};
    int savedMode19 = 0, savedMode20 = 0;
    // Cached GDI+ brush of the translucent fills (drawing thread only).
    void* gdipBrush = nullptr;
    unsigned gdipBrushKey = 0;
};

extern GLIB_DRAW_QUEUE* GLIB_Queue;

void GLIB_QueueCreate();
void GLIB_QueueDestroy();
// The hand-over rule as a pure decision.
bool GLIB_QueueShouldHandOver(int used, int n, int capacity, int count, int backUsed,
                              long long elapsedMs);
void GLIB_QueueReserve(GLIB_DRAW_QUEUE* queue, int n);
// Reserves n bytes, counts one command and returns where to write it.
unsigned char* GLIB_QueueAppend(int n);
void GLIB_QueueSwapBuffers(GLIB_DRAW_QUEUE* queue);
long long GLIB_QueueNowMs();
void GLIB_QueueWork(GLIB_DRAW_QUEUE* queue, GLIB_CMD_BUFFER* buffer);
// True on the drawing thread itself.
bool GLIB_OnDrawingThread();

// Called on the drawing thread with every buffer before it is replayed (tests decode it).
extern void (*GLIB_ReplayObserver)(const unsigned char* data, int length);
// A GDI failure on the drawing thread is only noted; the GUI thread reports it after the flush.
extern std::atomic<int> GLIB_ReplayErrorLine;
extern std::atomic<unsigned> GLIB_ReplayErrorCode;
