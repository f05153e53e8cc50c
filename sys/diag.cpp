/*
 * Shows library errors and failed API calls in a message box and, except after DIAG_ApiWarning,
 * ends the program through DIAG_RaiseFatal, which leaves the text in DIAG_FatalMessage and raises
 * an exception. The floating-point functions clear pending flags and set the control word of the
 * calling thread, noting the new value in one table that the threads share under a lock. Trace
 * text goes to the debugger output and, from the GUI thread, to the trace sink too.
 */
#include "sys/diag.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_hooks.h"
#include "sys/sys_message_table.h"
#include <float.h>
#include <cstdarg>
#include <cstdio>
#include <vector>


CString DIAG_FatalMessage;

namespace {
// The position is the index DIAG_LibraryError takes, and its arguments must match the placeholders
// there: entry 0 needs a string and an int, entry 2 one string, entry 8 none.
const char* const kLibraryMessages[] = {
    " L1000:ライブラリーエラー(%s:%d)",
    " L1001:ライブラリーエラー(%s:%d)",
    " L0001:環境変数(%s)が定義されていません。",
    " L0002:ライブラリーエラーファイルが存在しません。(%s)",
    " L0003:ライブラリーエラーファイルのオープンエラー(%s)",
    " L0004:ライブラリーエラーファイルのリードエラー(%s)",
    " L0010:アプリケーション環境ファイルが存在しません。(%s)",
    " L0011:環境ファイルに(%s)が定義されていません。",
    " L0012:環境設定が行なわれていません。",
    " L0013:WinAPIエラー(%s:%d)\n %s",
    " L0014:WinAPIエラー 処理は継続可能 (%s:%d)\n %s",
};
const int kLibraryMessageCount = sizeof kLibraryMessages / sizeof kLibraryMessages[0];
const UINT kErrorBoxType = MB_OK | MB_ICONHAND | MB_TASKMODAL;  // 0x2010

struct FpTable {
    CRITICAL_SECTION lock;
    std::vector<DIAG_FP_THREAD_RECORD> records;
    FpTable() { InitializeCriticalSection(&lock); }
};
FpTable& Fp()
{
    // Built on the first call, so the lock is initialised before it is used, even by the
    // constructor of another static object.
    static FpTable table;
    return table;
}

void FormatApiError(char* out, size_t size, const char* file, int line)
{
    // Read before anything else, since a later API call may overwrite the thread's last error.
    DWORD code = GetLastError();
    snprintf(out, size, kLibraryMessages[9], file, line, DIAG_FormatSystemError(code));
}
}  // namespace

void DIAG_LibraryError(short index, ...)
{
    char text[1024];
    if (index >= 0 && index < kLibraryMessageCount) {
        va_list ap;
        va_start(ap, index);
        vsnprintf(text, sizeof text, kLibraryMessages[index], ap);
        va_end(ap);
    } else {
        // An index outside the table still ends in order, naming the index.
        snprintf(text, sizeof text, kLibraryMessages[1], "DIAG", (int)index);
    }
    MSG_Box(APP_BoxOwner(), text, "エラー", kErrorBoxType);
    DIAG_RaiseFatal(text, nullptr);
}

const char* DIAG_FormatSystemError(DWORD code)
{
    // The next call overwrites this text. 4200 bytes hold the longest system text, 4095
    // characters, plus at most 19 for the line break and the code.
    static char result[4200];
    char system[4096];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, sizeof system, NULL);
    if (n == 0)
        system[0] = 0;
    snprintf(result, sizeof result, "%s\n (code:%u)", system, (unsigned)code);
    return result;
}

void DIAG_ApiErrorFatal(int line, const char* sourceFile)
{
    char text[5000];
    FormatApiError(text, sizeof text, sourceFile, line);
    MSG_Box(APP_BoxOwner(), text, "APIエラー", kErrorBoxType);
    DIAG_RaiseFatal(text, nullptr);
}

int DIAG_ApiWarning(int line)
{
    char text[5000];
    FormatApiError(text, sizeof text, "GLIB_Z", line);
    return MSG_Box(APP_BoxOwner(), text, "警告", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void DIAG_RaiseFatal(const char* text1, const char* text2)
{
    DIAG_FatalMessage.Empty();
    if (text1) {
        DIAG_FatalMessage += text1;
        DIAG_FatalMessage += "\n\n";
    }
    if (text2)
        DIAG_FatalMessage += text2;
    RaiseException(DIAG_FATAL_EXCEPTION, EXCEPTION_NONCONTINUABLE, 0, NULL);
    // A non-continuable exception never comes back here.
    ExitProcess(DIAG_FATAL_EXCEPTION);
}

void DIAG_RecordThreadFpControl(unsigned control)
{
    FpTable& t = Fp();
    DWORD id = GetCurrentThreadId();
    EnterCriticalSection(&t.lock);
    bool found = false;
    for (auto& r : t.records) {
        if (r.threadId == id) {
            r.control = control;
            r.mask = DIAG_FP_MASK;
            found = true;
            break;
        }
    }
    if (!found)
        t.records.push_back(DIAG_FP_THREAD_RECORD{id, control, DIAG_FP_MASK});
    LeaveCriticalSection(&t.lock);
}

// The result may exceed maxRecords: with 5 records and room for 3, three are copied and 5 comes
// back.
int DIAG_GetFpThreadRecords(DIAG_FP_THREAD_RECORD* out, int maxRecords)
{
    FpTable& t = Fp();
    EnterCriticalSection(&t.lock);
    int n = (int)t.records.size();
    for (int i = 0; i < n && i < maxRecords; ++i)
        out[i] = t.records[i];
    LeaveCriticalSection(&t.lock);
    return n;
}

int DIAG_CheckFpStatus(CString* text)
{
    // _clearfp returns the flags and clears them in one step, so the caller gets just one report:
    // zero divide together with overflow, 0x08 | 0x04, gives 6103 and the overflow is dropped.
    // Inexact alone gives 0.
    unsigned status = _clearfp();
    int number = 0;
    if (status & _SW_ZERODIVIDE)
        number = 6103;
    else if (status & _SW_OVERFLOW)
        number = 6104;
    else if (status & _SW_UNDERFLOW)
        number = 6105;
    else if (status & _SW_INVALID)
        number = 6101;
    if (number && text) {
        char message[1024];
        GLIB_FormatMessage(" M", (short)number, message);
        *text += message;
    }
    return number;
}

void DIAG_SetupGuiFp()
{
    DIAG_CheckFpStatus(nullptr);
    if ((_controlfp(0, 0) & DIAG_FP_MASK) != DIAG_FP_GUI) {
        _clearfp();
        _controlfp(DIAG_FP_GUI, DIAG_FP_MASK);
        DIAG_RecordThreadFpControl(DIAG_FP_GUI);
    }
}

void DIAG_SetupMaskedFp()
{
    _controlfp(0, 0);
    _clearfp();
    _controlfp(DIAG_FP_MASKED, DIAG_FP_MASK);
    DIAG_RecordThreadFpControl(DIAG_FP_MASKED);
}

void DIAG_Trace(const char* format, ...)
{
    char local[2048];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(local, sizeof local, format, ap);
    va_end(ap);
    std::vector<char> big;
    const char* text = local;
    // vsnprintf returns the full length without the terminator: 2047 still fits, 2048 needs a heap
    // buffer of 2049 bytes. The first pass used up the argument list, so it is started again.
    if (n >= (int)sizeof local) {
        big.resize(n + 1);
        va_start(ap, format);
        vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        text = big.data();
    }
    if (APP_IsGuiThread())
        DIAG_Hooks.traceSink(text);
    OutputDebugStringA(text);
}

void DIAG_ExitFpCheck()
{
    CString text;
    if (DIAG_CheckFpStatus(&text) == 0)
        return;
    // Files are closed before the box, so they do not stay open while it waits for an answer; the
    // graphics step follows once the user has answered.
    DIAG_Hooks.exitCloseFiles();
    _fcloseall();
    MSG_Box(APP_BoxOwner(), text, "エラー", kErrorBoxType);
    DIAG_Hooks.exitResetGraphics();
}
