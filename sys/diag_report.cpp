/*
 * Takes an exception from the filter to the end of the process: the filter names it, has the call
 * trace collected, shows a box, writes the report file, offers a copy and then calls
 * DIAG_EndAfterReport. The first failing thread makes the report and marks this in the shared
 * state; other threads that fail meanwhile wait for its event. Breakpoints take a separate path
 * with a retry question and no report. The folder and the way the process ends are function
 * pointers that can be replaced.
 */
#include "sys/diag_report.h"
#include "sys/sys_gui_thread.h"
#include "sys/call_trace.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/sys_hooks.h"
#include "sys/s_folder.h"
#include "seams/seams.h"
#include "seams/seams_file.h"
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>

volatile short DIAG_ReporterActive = 0;

namespace {
struct ExceptionName {
    DWORD code;
    const char* name;
};
const ExceptionName kNames[] = {
    {0x80000002, "データ型に対する配置が不正"},
    {0x80000003, "ブレークポイント"},
    {0xC0000005, "アクセス違反"},
    {0xC0000006, "ｲﾝ ﾍﾟｰｼﾞ ｴﾗｰ"},
    {0xC0000008, "INVALID HANDLE"},
    {0xC0000017, "メモリがありません"},
    {0xC000001D, "不正な命令"},
    {0xC0000025, "継続不可能な例外"},
    {0xC0000026, "ディスポジションが無効です"},
    {0xC000008C, "配列の境界を越えています"},
    {0xC000008D, "浮動小数点演算のデノーマル オペランド"},
    {0xC000008E, "浮動小数点演算のｾﾞﾛ除算"},
    {0xC000008F, "浮動小数点演算の誤差"},
    {0xC0000090, "無効な浮動小数点演算"},
    {0xC0000091, "浮動小数点演算のオーバーフロー"},
    {0xC0000092, "浮動小数点演算のスタック チェック"},
    {0xC0000093, "浮動小数点演算のアンダーフロー"},
    {0xC0000094, "整数演算のｾﾞﾛ除算"},
    {0xC0000095, "整数演算のオーバーフロー"},
    {0xC0000096, "特権命令"},
    {0xC00000FD, "スタック オーバーフロー"},
    {0xC0000135, "Unable to Locate DLL"},
    {0xC0000138, "Ordinal Not Found"},
    {0xC0000139, "Entry Point Not Found"},
    {0xC0000142, "DLL の初期化に失敗"},
    {0xC00002B4, "複数浮動小数点エラー"},
    {0xC00002B5, "複数浮動小数点トラップ"},
    {0xC06D007E, "Module not found"},
    {0xC06D007F, "Procedure not found"},
    {0xE0000001, "プログラムの例外"},
    {0xE06D7363, "Microsoft C++ の例外"},
};

volatile DWORD g_reportingThread = 0;
// Manual-reset event: once set it stays set, so it releases all the waiting threads as well as one
// that arrives later. While it is NULL nobody waits.
HANDLE g_reportDone = NULL;

// TerminateProcess runs no exit handlers and no destructors, so whatever must still happen to open
// files has to be done before it.
void EndProcess(DWORD code)
{
    // Files still open are closed without being marked complete (see the file layer).
    DIAG_Hooks.exitCloseFiles();
    TerminateProcess(GetCurrentProcess(), code);
}

// Holds pointers into the filter's stack frame, so the filter must not return while a helper
// thread still uses it.
struct ReportWork {
    EXCEPTION_POINTERS* pointers;
    DWORD code;
    const char* message;
};

void CollectShowAndWrite(ReportWork* work)
{
    CString trace;
    DIAG_CollectCallTrace(work->pointers->ContextRecord, &trace);
    // DIAG_LibraryError and DIAG_ApiErrorFatal have shown their own box before raising this code;
    // a second one would repeat the news.
    if (work->code != DIAG_FATAL_EXCEPTION)
        MSG_Box(NULL, work->message, "致命的例外エラー", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    DIAG_WriteErrorReport(work->message, trace);
}

DWORD WINAPI ReportThread(void* p)
{
    // The floating-point control word belongs to each thread, so the filter's own set-up does not
    // reach this one.
    DIAG_SetupMaskedFp();
    CollectShowAndWrite(static_cast<ReportWork*>(p));
    return 0;
}

void FileTimeToLocal(const FILETIME& ft, SYSTEMTIME* st)
{
    FILETIME local;
    // A time that cannot be converted becomes all zeros, which the report prints as 0000-00-00
    // 00:00:00.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, st))
        memset(st, 0, sizeof *st);
}
}  // namespace

void (*DIAG_EndAfterReport)(DWORD code) = EndProcess;
// Installed with the reporter, before WinMain: reports go beside the program file unless the
// start-up chooses another folder.
void (*DIAG_ReportFolderCallback)(char* folder) = DIAG_ReportFolderBesideProgram;

const char* DIAG_ExceptionName(DWORD code)
{
    for (const ExceptionName& n : kNames)
        if (n.code == code)
            return n.name;
    return "";
}

void DIAG_ReportFolderBesideProgram(char* folder)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    CString drive, dir;
    if (n == 0 || n >= sizeof path) {
        strcpy(folder, "ERR_LOG");
        return;
    }
    FILE_SplitPath(path, &drive, &dir, nullptr, nullptr);
    // No separator is added here, so dir must end in its own backslash: "C:" and "\APP\" give
    // "C:\APP\ERR_LOG".
    snprintf(folder, MAX_PATH, "%s%sERR_LOG", (const char*)drive, (const char*)dir);
}

LONG DIAG_GuardFilter(EXCEPTION_POINTERS* pointers, void*) { return DIAG_ExceptionFilter(pointers); }

LONG DIAG_ExceptionFilter(EXCEPTION_POINTERS* ep)
{
    const DWORD code = ep->ExceptionRecord->ExceptionCode;
    if (DIAG_ReporterActive == 1) {
        // Another thread that fails while the report is made waits until it is done (the
        // process then ends); a failure inside the report abandons what was guarded.
        if (GetCurrentThreadId() != g_reportingThread && g_reportDone)
            WaitForSingleObject(g_reportDone, INFINITE);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    DIAG_SetupMaskedFp();
    const char* name = DIAG_ExceptionName(code);
    if (code == EXCEPTION_BREAKPOINT) {
        char text[256];
        snprintf(text, sizeof text, "例外  %8.8X  %s", (unsigned)code, name);
        if (MSG_Box(NULL, text, "警告 DEBUG ", MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDRETRY) {
            // The breakpoint instruction is one byte long and Rip still points at it; without the
            // step the same breakpoint would strike again at once.
            ep->ContextRecord->Rip += 1;
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    g_reportingThread = GetCurrentThreadId();
    if (!g_reportDone)
        g_reportDone = CreateEventA(NULL, TRUE, FALSE, NULL);
    // Set after the thread id and the event, because a thread that sees 1 goes on to read both.
    DIAG_ReporterActive = 1;
    char message[512];
    snprintf(message, sizeof message, "例外エラー %X  %s\n\nアドレス   %016llX  Flag:%x  Params:%d", (unsigned)code, name,
             (unsigned long long)(ULONG_PTR)ep->ExceptionRecord->ExceptionAddress,
             (unsigned)ep->ExceptionRecord->ExceptionFlags, (int)ep->ExceptionRecord->NumberParameters);
    ReportWork work = {ep, code, message};
    HANDLE helper = NULL;
    if (code == EXCEPTION_STACK_OVERFLOW) {
        // The failing thread has almost no stack left: the report runs on a fresh thread.
        helper = CreateThread(NULL, 1 << 20, ReportThread, &work, 0, NULL);
    }
    // If the thread could not be created, helper is NULL and the report is made here after all.
    if (helper) {
        WaitForSingleObject(helper, INFINITE);
        CloseHandle(helper);
    } else {
        CollectShowAndWrite(&work);
    }
    // Waiting threads are released before the next call, since EndProcess does not come back. The
    // return below counts only when DIAG_EndAfterReport holds a function that returns.
    if (g_reportDone)
        SetEvent(g_reportDone);
    DIAG_EndAfterReport(code);
    return EXCEPTION_CONTINUE_SEARCH;
}

void DIAG_WriteErrorReport(const char* message, const char* callTrace)
{
    if (!DIAG_ReportFolderCallback)
        return;
    SYSTEMTIME now;
    SEAM_GetLocalTime(&now);
    char program[MAX_PATH] = "";
    GetModuleFileNameA(NULL, program, sizeof program);
    SYSTEMTIME modified = {};
    long size = 0;
    WIN32_FILE_ATTRIBUTE_DATA attrs;
    if (GetFileAttributesExA(program, GetFileExInfoStandard, &attrs)) {
        FileTimeToLocal(attrs.ftLastWriteTime, &modified);
        size = (long)attrs.nFileSizeLow;
    }
    char folder[MAX_PATH + 1] = "";
    DIAG_ReportFolderCallback(folder);
    // The callback may fill 260 characters; the extra byte of the buffer keeps room for the
    // terminator.
    folder[MAX_PATH] = 0;
    if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES)
        FILE_CreateFolders(folder);
    char name[64];
    // Each part is padded to two digits: the year 2005 % 100 is 5 and appears as 05.
    snprintf(name, sizeof name, "%s_%2.2hd%2.2hd%2.2hd_%2.2hd%2.2hd%2.2hd.txt", "ERR_LOG", (short)(now.wYear % 100),
             (short)now.wMonth, (short)now.wDay, (short)now.wHour, (short)now.wMinute, (short)now.wSecond);
    std::string path = std::string(folder) + "\\" + name;
    // Append mode: a second report within the same second has the same name and is added to the
    // first. If the file cannot be opened, the box and the offer of a copy are skipped too.
    FILE* f = fopen(path.c_str(), "at");
    if (!f)
        return;
    fprintf(f, "発生年月日：[%4.4hd-%2.2hd-%2.2hd %2.2hd:%2.2hd:%2.2hd]\n", (short)now.wYear, (short)now.wMonth,
            (short)now.wDay, (short)now.wHour, (short)now.wMinute, (short)now.wSecond);
    fprintf(f, "ＰＧファイル：%s\n      年月日：[%4.4hd-%2.2hd-%2.2hd %2.2hd:%2.2hd:%2.2hd]    サイズ：%ld\n", program,
            (short)modified.wYear, (short)modified.wMonth, (short)modified.wDay, (short)modified.wHour,
            (short)modified.wMinute, (short)modified.wSecond, size);
    fputs("\n", f);
    if (message) {
        fputs(message, f);
        fputs("\n\n", f);
    }
    // Adds the text DIAG_RaiseFatal stored; the exception message above it holds just code, name,
    // address, flags and parameter count.
    if (!DIAG_FatalMessage.IsEmpty()) {
        fputs(DIAG_FatalMessage, f);
        fputs("\n\n", f);
    }
    fputs(callTrace ? callTrace : "", f);
    fputs("\n", f);
    // Closed before the box and the copy, so that the buffered text is in the file when CopyFileA
    // reads it.
    fclose(f);

    char text[1024];
    snprintf(text, sizeof text,
             "致命的なエラーが発生しました。\nプログラムの開発元にエラーレポートの報告をお願いします。\n\n"
             "エラーレポートファイル：\n%s\n",
             path.c_str());
    MSG_Box(APP_BoxOwner(), text, "エラーレポート", MB_OK | MB_ICONHAND | MB_TASKMODAL);

    char chosen[MAX_PATH];
    snprintf(chosen, sizeof chosen, "%s", name);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = APP_BoxOwner();
    // Pairs of label and pattern, each ended by a null; the literal's own terminator supplies the
    // second null that closes the list. String functions would stop at the first label.
    static const char filter[] = "TXTﾌｧｲﾙ(*.txt)\0*.txt\0すべてのﾌｧｲﾙ(*.*)\0*.*\0";
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = sizeof chosen;
    ofn.lpstrDefExt = "txt";
    ofn.lpstrTitle = "エラーレポートの保存";
    // Without "file must exist": the copy is normally a new file.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // False when the user cancels; the report in the folder stays either way. FALSE in CopyFileA
    // lets it replace an existing file, which the dialog has already asked about.
    if (SEAM_GetSaveFileNameA(&ofn))
        CopyFileA(path.c_str(), chosen, FALSE);
}
