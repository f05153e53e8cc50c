// Drawing-command queue: hand-over rules (pure and with a fake clock), growth, flushing and
// the replay of everything encoded before a flush.
#include "glib_fixture.h"
#include "seams/seams_glib.h"
#include "support/seam_override.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "sys/sys_gui_thread.h"
#include "support/child_process.h"

namespace {
// used, count and elapsed describe the front buffer, n is the size of the command about to be
// added, and a backUsed above 0 means the thread still has a buffer to replay.
struct HandOverCase {
    const char* name;
    int used, n, capacity, count, backUsed;
    long long elapsed;
    bool expected;
};

// A full buffer (99982 + 18 = 100000) or 1000 commands forces a hand-over even when the thread is
// busy. An idle thread gets the buffer earlier, at more than 100 commands or after 5 ms. An empty
// buffer is not handed over, whatever the time.
const HandOverCase kHandOver[] = {
    {"EmptyFrontNever", 0, 100000, 100000, 0, 0, 1000, false},
    {"ExactlyFullHandsOver", 99982, 18, 100000, 5, 0, 0, true},
    {"OneByteShortKeeps", 99981, 18, 100000, 5, 7, 0, false},
    {"ThousandCommands", 18000, 18, 100000, 1000, 50, 0, true},
    {"BusyThreadKeepsGathering", 18000, 18, 100000, 999, 50, 100, false},
    {"IdleHundredKeeps", 1800, 18, 100000, 100, 0, 4, false},
    {"IdleHundredAndOne", 1818, 18, 100000, 101, 0, 0, true},
    {"IdleFiveMs", 18, 18, 100000, 1, 0, 5, true},
    {"IdleFourMs", 18, 18, 100000, 1, 0, 4, false},
};

class HandOverRule : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverRule, Decides)
{
    const HandOverCase& c = GetParam();
    EXPECT_EQ(c.expected, GLIB_QueueShouldHandOver(c.used, c.n, c.capacity, c.count, c.backUsed, c.elapsed));
}

INSTANTIATE_TEST_SUITE_P(Queue, HandOverRule, ::testing::ValuesIn(kHandOver),
                         [](const ::testing::TestParamInfo<HandOverCase>& i) { return i.param.name; });

long long g_fakeMs = 1000000;
BOOL WINAPI FakeCounter(LARGE_INTEGER* c)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // Ticks are built from the real frequency, so code that divides by it gets g_fakeMs back. At
    // 10 MHz one millisecond is 10000 ticks.
    c->QuadPart = g_fakeMs * (f.QuadPart / 1000);
    return TRUE;
}

class QueueClock : public MemoryDevice {
protected:
    // As a member, the override is in place before SetUp runs, so the first hand-over is already
    // timed by the fake clock.
    SeamOverride<decltype(SEAM_QueryPerformanceCounter)> clock{SEAM_QueryPerformanceCounter, &FakeCounter};
    void SetUp() override
    {
        MemoryDevice::SetUp();
        // One hand-over at the frozen time, then the thread is idle again.
        GLIB_EncLine(1, 0, 0, 1, 1);
        GLIB_FlushDrawing();
        CommandLog::Commands().clear();
    }
    int FrontCount() const { return GLIB_Queue->front->count; }
};
}  // namespace

TEST_F(QueueClock, IdleThreadTakesTheBufferAtTheHundredAndSecondCommand)
{
    // The rule looks at the commands already gathered, before adding the new one. With the clock
    // frozen, 101 stay in front; the 102nd finds 101 there, hands them over and becomes the first
    // of the next buffer.
    for (int k = 0; k < 101; ++k)
        GLIB_EncLine(1, k, 0, k, 5);
    EXPECT_EQ(101, FrontCount());
    GLIB_EncLine(1, 0, 0, 0, 5);
    EXPECT_EQ(1, FrontCount());
    auto cmds = Take();
    EXPECT_EQ(102u, cmds.size());
}

TEST_F(QueueClock, IdleThreadTakesAnyBufferAfterFiveMs)
{
    GLIB_EncLine(1, 0, 0, 0, 5);
    g_fakeMs += 4;
    GLIB_EncLine(1, 0, 0, 0, 5);
    EXPECT_EQ(2, FrontCount());
    // At exactly 5 ms the two waiting commands go to the thread, and the third starts a new
    // buffer.
    g_fakeMs += 1;
    GLIB_EncLine(1, 0, 0, 0, 5);
    EXPECT_EQ(1, FrontCount());
}

TEST_F(QueueClock, CommandLargerThanTheBufferGrowsItWithoutHandOver)
{
    std::vector<POINT> pts(12500);
    for (size_t k = 0; k < pts.size(); ++k)
        pts[k] = {(LONG)(k % 100), (LONG)(k % 7)};
    // The size is a 6-byte header plus 8 bytes per point: 100006. The front buffer is empty, so
    // there is nothing to hand over; it grows to one and a half times the command, 150009 bytes.
    int n = 6 + 8 * 12500;
    GLIB_EncPolyline(1, pts.data(), (int)pts.size());
    EXPECT_EQ(n + n / 2, GLIB_Queue->front->capacity);
    EXPECT_EQ(n, GLIB_Queue->front->used.load());
    EXPECT_EQ(1, FrontCount());
    auto cmds = Take();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(12500, cmds[0].I32(2));
}

TEST_F(MemoryDevice, FlushWithEmptyFrontReturnsAndTwoFlushesDoNotBlock)
{
    GLIB_FlushDrawing();
    GLIB_FlushDrawing();
    EXPECT_EQ(0, GLIB_Queue->front->used.load());
    // The done event is signalled again: the thread is idle.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(GLIB_Queue->doneEvent, 0));
    // The wait above can use up the signal. Setting it again keeps the next flush from waiting for
    // a replay that is not running.
    SetEvent(GLIB_Queue->doneEvent);
}

TEST_F(MemoryDevice, EverythingEncodedBeforeAFlushIsOnTheDevice)
{
    // 3000 commands are well past the thousand at which a buffer is handed over, so the flush has
    // to cover buffers already sent as well as the last one.
    for (int k = 0; k < 3000; ++k)
        GLIB_DevLine(0, k % 100, 10, k % 100, 20, 2, 0, 1);
    GLIB_FlushDrawing();
    EXPECT_EQ(kRed, Raw(50, 15));
    EXPECT_EQ(kRed, Raw(99, 10));
}

TEST_F(MemoryDevice, WithoutDrawingThreadTheBufferIsReplayedOnTheCaller)
{
    // The thread must be idle before its handle is hidden, or it could still be replaying while
    // the caller starts its own replay.
    GLIB_FlushDrawing();
    HANDLE thread = GLIB_Queue->threadHandle;
    GLIB_Queue->threadHandle = NULL;
    GLIB_DevLine(0, 10, 30, 60, 30, 7, 0, 1);
    GLIB_FlushDrawing();
    GLIB_Queue->threadHandle = thread;
    EXPECT_EQ(kWhite, Raw(30, 30));
}


TEST_F(MemoryDevice, ReplayErrorIsReportedByTheGuiThreadAfterTheFlush)
{
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // The two globals are set by hand to look like a replay that failed. The flush has to pick
    // them up, and the box must come from the calling thread, not the drawing thread.
    GLIB_ReplayErrorCode = ERROR_NOT_ENOUGH_MEMORY;
    GLIB_ReplayErrorLine = 321;
    EXPECT_TRUE(fatal.Run([] { GLIB_FlushDrawing(); }));
    ASSERT_EQ(1u, boxes.Count());
    BoxRecord box = boxes.Boxes()[0];
    EXPECT_EQ(GetCurrentThreadId(), box.threadId);
    EXPECT_NE(std::string::npos, box.text.find("GLIB_Z"));
    EXPECT_NE(std::string::npos, box.text.find("321"));
    // The line number goes back to 0, so the same error is not reported by the next flush.
    EXPECT_EQ(0, GLIB_ReplayErrorLine.load());
}

TEST_F(MemoryDevice, FlushOnTheDrawingThreadDoesNotWaitForItself)
{
    // A flush reached from inside a replay (a box raised there) returns at once.
    static std::atomic<int> calls{0};
    // The observer runs during the replay. If the nested flush waited for that replay to finish,
    // it would never return and the outer flush would hang.
    GLIB_ReplayObserver = [](const unsigned char*, int) {
        GLIB_FlushDrawing();
        ++calls;
    };
    GLIB_DevLine(0, 1, 1, 20, 1, 7, 0, 1);
    GLIB_FlushDrawing();
    EXPECT_EQ(1, calls.load());
    GLIB_ReplayObserver = &CommandLog::Observe;
}

TEST_F(MemoryDevice, TeardownWaitsForTheReplayBeforeFreeingTheBuffers)
{
    GLIB_FlushDrawing();
    static std::atomic<bool> inReplay{false}, replayDone{false};
    GLIB_ReplayObserver = [](const unsigned char*, int) {
        // This flag tells the test that the replay has begun; replayDone follows 150 ms later.
        // Destroying the queue in between must wait, or replayDone would still be false when
        // checked.
        inReplay = true;
        Sleep(150);
        replayDone = true;
    };
    GLIB_DevLine(0, 1, 1, 20, 1, 7, 0, 1);
    // The swap hands over the buffer without waiting for its replay, which a flush would do.
    GLIB_QueueSwapBuffers(GLIB_Queue);
    while (!inReplay)
        Sleep(1);
    GLIB_QueueDestroy();
    EXPECT_TRUE(replayDone.load());
    EXPECT_EQ(nullptr, GLIB_Queue);
    // Later drawing needs a queue again, and the line after this shows that the new one works.
    GLIB_QueueCreate();
    GLIB_ReplayObserver = &CommandLog::Observe;
    GLIB_DevLine(0, 1, 5, 20, 5, 7, 0, 1);
    EXPECT_EQ(kWhite, Pixel(10, 5));
}

TEST_F(MemoryDevice, FlushFromAWorkerThreadLeavesTheGuiQueueAlone)
{
    DWORD savedGui = APP_GuiThreadId;
    // This thread poses as the GUI thread, so the worker's flush comes from a different thread and
    // must leave the gathered bytes untouched.
    APP_GuiThreadId = GetCurrentThreadId();
    GLIB_EncLine(1, 0, 0, 5, 5);
    int used = GLIB_Queue->front->used;
    HANDLE t = CreateThread(NULL, 0, [](void*) -> DWORD { GLIB_FlushDrawing(); return 0; }, NULL, 0, NULL);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(used, GLIB_Queue->front->used.load());
    APP_GuiThreadId = savedGui;
    GLIB_FlushDrawing();
    EXPECT_EQ(0, GLIB_Queue->front->used.load());
}

TEST_F(MemoryDevice, BusyThreadLetsCommandsGatherUpToAThousand)
{
    static std::atomic<bool> sleeping{false};
    GLIB_ReplayObserver = [](const unsigned char*, int) {
        // Only the first command sleeps, which keeps the thread busy for 300 ms while the loop
        // below fills the front buffer. Later commands replay at full speed.
        if (!sleeping.exchange(true))
            Sleep(300);
    };
    GLIB_EncLine(1, 0, 0, 1, 1);
    GLIB_QueueSwapBuffers(GLIB_Queue);
    while (!sleeping)
        Sleep(1);
    for (int k = 0; k < 1000; ++k)
        GLIB_EncLine(1, k % 100, 3, k % 100, 4);
    EXPECT_EQ(1000, GLIB_Queue->front->count);
    GLIB_EncLine(1, 0, 6, 9, 6);  // the 1001st waits for the thread and goes into a fresh buffer
    EXPECT_EQ(1, GLIB_Queue->front->count);
    GLIB_FlushDrawing();
    GLIB_ReplayObserver = &CommandLog::Observe;
    sleeping = false;
}

TEST_F(MemoryDevice, PointBatchKeepsTheLastColourOfARepeatedPoint)
{
    GLIB_PointBatchOn = true;
    GLIB_DevPoint(10, 10, 2);
    // The repeated point replaces the colour of the one before it instead of adding an entry: (10,
    // 10) ends up green. That makes 2 + 600 = 602 points, sent as one full batch of 500 and a rest
    // of 102.
    GLIB_DevPoint(10, 10, 4);
    GLIB_DevPoint(11, 10, 1);
    for (int k = 0; k < 600; ++k)
        GLIB_DevPoint(k % 100, 20 + k / 100, 7);
    // The last batch is not full, so it has to be queued explicitly before the flush.
    GLIB_QueuePolyPoints();
    GLIB_PointBatchOn = false;
    auto batches = Only(Take(), 29);
    ASSERT_EQ(2u, batches.size());
    EXPECT_EQ(500, batches[0].I32(2));
    EXPECT_EQ(602 - 500, batches[1].I32(2));
    EXPECT_EQ(RGB(0, 255, 0), Pixel(10, 10));
    EXPECT_EQ(RGB(0, 0, 255), Pixel(11, 10));
    EXPECT_EQ(kWhite, Pixel(50, 22));
}

TEST(QueueExit, ProcessEndsCleanlyWithDrawingPending)
{
    // The exit of a process can only be observed from outside it, so the drawing is left pending
    // in a child. The code 7 shows that the child reached its own exit instead of crashing or
    // hanging.
    EXPECT_EQ(7, RunChild("glib_exit_child.exe"));
}
