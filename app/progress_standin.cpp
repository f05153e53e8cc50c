// Minimal progress window without a window: it keeps the open flag, the range, the position,
// the message lines and the last pump tick, so that callers and their cancel logic work.
#include "app/progress.h"
#include <cstring>

PROGRESS_WINDOW_CLASS::PROGRESS_WINDOW_CLASS()
    : open(false), minimum(0), maximum(0), lastPosition(0), lastPumpTick(0)
{
    memset(lines, 0, sizeof lines);
}

namespace {
PROGRESS_WINDOW_CLASS g_progress;
}

// The address is a constant, so the pointer is already set when the constructors of other files'
// globals run, even if the object's own constructor has not run yet.
PROGRESS_WINDOW_CLASS* APP_ProgressWindow = &g_progress;

void APP_OpenProgress(PROGRESS_WINDOW_CLASS* w, HWND, const char*, long long minimum,
                      long long maximum, int, int, double)
{
    if (!w) return;
    w->minimum = minimum;
    w->maximum = maximum;
    // Opening starts the position at the minimum, not at 0. Opening again while open simply starts
    // over with empty lines.
    w->lastPosition = minimum;
    memset(w->lines, 0, sizeof w->lines);
    w->lastPumpTick = GetTickCount();
    w->open = true;
}

bool APP_StepProgress(PROGRESS_WINDOW_CLASS* w, long long position)
{
    // The false result is how a long operation learns that it should stop. The position is stored
    // as given, without a check against the range.
    if (!w || !w->open) return false;
    w->lastPosition = position;
    return true;
}

void APP_RestartProgress(PROGRESS_WINDOW_CLASS* w, long long minimum, long long maximum)
{
    if (!w) return;
    // The open flag, the messages and the pump tick are kept, so restarting does not reopen a
    // closed window.
    w->minimum = minimum;
    w->maximum = maximum;
    w->lastPosition = minimum;
}

void APP_PumpProgress(PROGRESS_WINDOW_CLASS* w, DWORD tick)
{
    if (w) w->lastPumpTick = tick;
}

void APP_CloseProgress(PROGRESS_WINDOW_CLASS* w)
{
    // Only the flag changes; the last position and messages can still be read.
    if (w) w->open = false;
}

bool APP_IsProgressOpen(const PROGRESS_WINDOW_CLASS* w) { return w && w->open; }

long long APP_GetProgressPosition(const PROGRESS_WINDOW_CLASS* w) { return w ? w->lastPosition : 0; }

DWORD APP_GetProgressPumpTick(const PROGRESS_WINDOW_CLASS* w) { return w ? w->lastPumpTick : 0; }

void APP_SetProgressMessage(PROGRESS_WINDOW_CLASS* w, int line, const char* text)
{
    if (!w || line < 0 || line >= 4) return;
    // A null text clears the line. strncpy writes no terminator when it cuts, so the last byte is
    // set separately and 200 bytes are cut to 127.
    strncpy(w->lines[line], text ? text : "", sizeof w->lines[line] - 1);
    w->lines[line][sizeof w->lines[line] - 1] = 0;
}
