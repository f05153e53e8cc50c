// Exception reporter: the filter of every structured-exception guard of the program. It names
// the exception, collects the call trace of the failing thread, shows the exception, writes the
// error-report file "ERR_LOG_yymmdd_hhmmss.txt" in the report folder and tells the user where
// it lies; then the process ends with the exception code.
#pragma once
#include <windows.h>

// Writes the folder of the error reports (at most 260 characters); empty slot: no report file.
// Holds DIAG_ReportFolderBesideProgram from the start.
extern void (*DIAG_ReportFolderCallback)(char* folder);
// 0 until a report begins, then 1 for the rest of the process.
extern volatile short DIAG_ReporterActive;

// The filter's verdict: -1 continue execution, 0 continue the search, 1 execute the handler.
LONG DIAG_ExceptionFilter(EXCEPTION_POINTERS* pointers);
// The same filter in the form SEH_Guard takes.
LONG DIAG_GuardFilter(EXCEPTION_POINTERS* pointers, void* unused);
// Writes the report file (message may be null), tells the user and offers a copy.
void DIAG_WriteErrorReport(const char* message, const char* callTrace);
// Name of an exception code ("" for an unknown code).
const char* DIAG_ExceptionName(DWORD code);
// The report folder of the program: "ERR_LOG" beside the program file. Start-up installs it.
void DIAG_ReportFolderBesideProgram(char* folder);
// How the process ends once a report is done (tests of the filter replace it).
extern void (*DIAG_EndAfterReport)(DWORD code);
