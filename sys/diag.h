// Error reporting, the orderly fatal end, the floating-point discipline and the debug trace.
#pragma once
#include <windows.h>
#include "mfc/afx.h"
#include <float.h>

// Status-word bits of the C run time.
#ifndef _SW_INVALID
#define _SW_INVALID 0x10
#define _SW_ZERODIVIDE 0x08
#define _SW_OVERFLOW 0x04
#define _SW_UNDERFLOW 0x02
#endif

// The program's own exception code, raised by every orderly fatal end.
const DWORD DIAG_FATAL_EXCEPTION = 0xE0000001;

// Control values under the mask DIAG_FP_MASK: the GUI thread runs with only the inexact
// exception masked; workers, the exception reporter and the dump tool run with all masked.
const unsigned DIAG_FP_MASK = 0x8031F;
const unsigned DIAG_FP_GUI = 0x1;
const unsigned DIAG_FP_MASKED = 0x8001F;

struct DIAG_FP_THREAD_RECORD {
    DWORD threadId;
    unsigned control;
    unsigned mask;
};

// Text of the last orderly fatal end (written into the error report).
extern CString DIAG_FatalMessage;

// Formats message `index` of the library message table, shows it and ends the program.
[[noreturn]] void DIAG_LibraryError(short index, ...);
// Text of a system error code: "%s\n (code:%u)"; lives in a static buffer.
const char* DIAG_FormatSystemError(DWORD code);
// The last API call failed: box "APIエラー" and the orderly fatal end.
[[noreturn]] void DIAG_ApiErrorFatal(int line, const char* sourceFile);
// The last API call failed but the program goes on: box "警告"; returns the answer.
int DIAG_ApiWarning(int line);
// A place an error report names: the source name and the line number the user reads in it
// ("ライブラリーエラー(GLIB_D.cpp:121)"). Each library keeps its places in one table.
struct DIAG_SITE {
    const char* file;
    int line;
};
// The library error (message 0) and the fatal API error of a place.
[[noreturn]] inline void DIAG_LibraryErrorAt(const DIAG_SITE& site) { DIAG_LibraryError(0, site.file, site.line); }
[[noreturn]] inline void DIAG_ApiErrorFatalAt(const DIAG_SITE& site) { DIAG_ApiErrorFatal(site.line, site.file); }
// Stores text1 + "\n\n" (when given) + text2 (when given) and raises 0xE0000001, not continuable.
[[noreturn]] void DIAG_RaiseFatal(const char* text1, const char* text2);

void DIAG_RecordThreadFpControl(unsigned control);
// Copies up to maxRecords records of the per-thread table; returns the table's size.
int DIAG_GetFpThreadRecords(DIAG_FP_THREAD_RECORD* out, int maxRecords);
// Reads and clears the floating-point status; returns 6103, 6104, 6105 or 6101 for the first of
// zero divide, overflow, underflow and invalid that is set (its text appended to text), else 0.
int DIAG_CheckFpStatus(CString* text);
// The GUI thread's set-up: only inexact masked, round to nearest.
void DIAG_SetupGuiFp();
// A worker's set-up: all exceptions masked, round to nearest.
void DIAG_SetupMaskedFp();

// printf-style debug trace (no line end is added): the debugger output always, the trace
// window too when it exists and the caller is the GUI thread.
void DIAG_Trace(const char* format, ...);

// Exit-list handler: reports a floating-point flag still pending when the process ends (the
// file layer's and the graphics library's steps of it are DIAG_Hooks, sys/sys_hooks.h).
void DIAG_ExitFpCheck();
