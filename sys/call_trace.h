// Call-stack walker: the call stack of a thread as text, one line per frame (function, source
// file and line where symbols are available), followed by a raw dump of the stack memory. The
// debugging-help library is loaded at run time; the module list comes from the tool-help
// functions or, failing those, the process-status functions.
#pragma once
#include <windows.h>
#include "mfc/afx.h"

const DWORD CTR_OPTION_FILE_VERSIONS = 0x08;
const DWORD CTR_OPTION_SEARCH_PATH = 0x10;
const DWORD CTR_OPTION_SYMBOL_SERVER = 0x20;
const DWORD CTR_OPTIONS_ALL = 0x3F;
const int CTR_NAME_LENGTH = 1024;
const int CTR_SEARCH_PATH_LENGTH = 4096;

// One frame of the walk (reused from frame to frame).
struct CALL_TRACE_FRAME {
    DWORD64 address;
    char name[CTR_NAME_LENGTH];
    char undecoratedName[CTR_NAME_LENGTH];
    char fullyUndecoratedName[CTR_NAME_LENGTH];
    DWORD64 offsetFromSymbol;
    DWORD offsetFromLine;
    DWORD lineNumber;
    char lineFileName[CTR_NAME_LENGTH];
    const char* symbolTypeText;
    char moduleName[CTR_NAME_LENGTH];
    DWORD64 moduleBase;
    char loadedImageName[CTR_NAME_LENGTH];
};

struct CALL_TRACE_LIBRARY;
class CALL_TRACE_CLASS;

// The base class formats one line per report and passes it to WriteText.
class CALL_TRACE_CLASS {
public:
    CALL_TRACE_CLASS(DWORD processId, HANDLE process);
    virtual ~CALL_TRACE_CLASS();
    virtual void ReportSymbolInit(const char* searchPath, DWORD symbolOptions, const char* userName);
    virtual void ReportModule(const char* imageName, const char* moduleName, DWORD64 base, DWORD size,
                              DWORD result, const char* symbolType, const char* loadedImageName,
                              ULONGLONG fileVersion);
    // kind: 0 first frame, 1 further frame, 2 last call.
    virtual void ReportFrame(int kind, CALL_TRACE_FRAME* frame);
    virtual void ReportError(const char* text, DWORD errorCode, DWORD64 address);
    virtual void WriteText(const char* line);

    CALL_TRACE_LIBRARY* library;
    HANDLE process;
    DWORD processId;
    DWORD initialised;
    char* additionalSymbolPath;
    DWORD options;
    int repeatLimit;

    CALL_TRACE_CLASS(const CALL_TRACE_CLASS&) = delete;
    CALL_TRACE_CLASS& operator=(const CALL_TRACE_CLASS&) = delete;
};

// Collects every line into one text (and passes each to the debug trace).
class CALL_TRACE_TEXT_CLASS : public CALL_TRACE_CLASS {
public:
    CALL_TRACE_TEXT_CLASS(DWORD processId, HANDLE process) : CALL_TRACE_CLASS(processId, process) {}
    ~CALL_TRACE_TEXT_CLASS() override {}
    void WriteText(const char* line) override;
    CString text;
};

// Loads the library and the module list once; 1 on success.
int CTR_Initialise(CALL_TRACE_CLASS* walker);
// 1 when the walk ran, 0 when the library could not be loaded.
int CTR_WalkFrames(CALL_TRACE_CLASS* walker, HANDLE thread, const CONTEXT* context);
// One line for one address; 1 when a symbol was found.
int CTR_DescribeAddress(CALL_TRACE_CLASS* walker, DWORD64 address, CString* out);
// The symbol search path in the order the walker uses; entries that would not fit are left out.
void CTR_BuildSearchPath(const CALL_TRACE_CLASS* walker, char* out, size_t size);

// The call trace of the current thread from the given processor context.
void DIAG_CollectCallTrace(const CONTEXT* context, CString* out);
