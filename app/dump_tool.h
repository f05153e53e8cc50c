// The developer's address tool under /DEBUG (Shift+F5): resolves one typed address, or every
// address of an error-report file, with an analysis of its raw stack dump.
#pragma once
#include <windows.h>
#include "sys/call_trace.h"
#include "mfc/afx.h"

// A string of the n bytes: a Shift-JIS pair stays a pair, printable single bytes stay, every
// other byte becomes "?".
CString DUMP_BytesToText(int n, const unsigned char* bytes);
// The address typed as hexadecimal text (0 when it does not parse).
unsigned long long DUMP_ParseAddress(const char* text);
// Writes the analysis of a report file through the walker's WriteText; false when the file
// cannot be opened.
bool DUMP_AnalyseFile(const char* path, CALL_TRACE_CLASS* walker);
// Key handler: runs the tool's dialog modally.
void DIAG_OpenDumpTool();
void APP_DumpToolKey(int code);
