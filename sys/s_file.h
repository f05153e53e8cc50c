// File layer (module FILE\S_FILE): every binary file of the program's data stores is opened,
// read, written, positioned and closed through these functions. Open records are kept in one
// process-wide list so that a fatal exit can close them all. A versioned file starts with a
// 128-byte header area holding FILE_HEADER.
//
// Errors: a record that is not quiet reports every failure in the API error box and ends the
// program (DIAG_RaiseFatal); only the warning 0x1011 (not closed properly last time) returns.
// A quiet record stores the code and the operation returns its failure value.
#pragma once
#include <windows.h>
#include <cstddef>

// Open flags in the C run-time's values.
const unsigned FILE_OF_RDWR = 0x0002;
const unsigned FILE_OF_APPEND = 0x0008;
const unsigned FILE_OF_CREAT = 0x0100;
const unsigned FILE_OF_TRUNC = 0x0200;
const unsigned FILE_OF_TEXT = 0x4000;
const unsigned FILE_OF_BINARY = 0x8000;

// Error codes of the layer (besides 0 = the platform's last error and C run-time codes).
const short FILE_ERR_NOT_FOUND = 2;
const short FILE_ERR_BAD_ARGUMENT = 22;
const short FILE_ERR_TOO_MANY = 24;
const short FILE_ERR_DISK_FULL = 28;
const short FILE_ERR_BEYOND_SIZE = 0x1001;
const short FILE_ERR_NOT_OPEN = 0x1002;
const short FILE_ERR_FORMAT = 0x1010;
const short FILE_ERR_NOT_CLOSED = 0x1011;
const short FILE_ERR_VERSION = 0x1012;

const int FILE_HEADER_AREA = 128;

struct FILE_RECORD {
    unsigned char state;        // 0 closed, 1 open (FILE_Open), 2 open through FILE_OpenVersioned
    unsigned char quiet;        // 1: record errors without showing them
    short error;                // last error code of this record
    HANDLE handle;              // INVALID_HANDLE_VALUE while not open
    short version;              // format version; positions skip the header only when > 0
    unsigned char textFlag;
    unsigned openFlags;
    unsigned char headerDirty;  // the header is rewritten at close
    char fileName[260];
    char mode[5];
    unsigned char writeFailed;  // a write of this record failed: the file is not marked good at close
    unsigned char writeStopped; // the device refused a write (a full disk given up, a write fault):
                                // later writes of the record write nothing and ask nothing
    DWORD systemError;          // the platform's error of the refused write
};

#pragma pack(push, 1)
struct FILE_STAMP {
    long long writeTime;        // seconds since 1970-01-01 00:00 UTC
    char programName[16];       // program file name without folder and extension, zero-filled
    long long programTime;      // modification time of the program file
    int programSize;
    int zero;
};
struct FILE_HEADER {
    char magic[8];              // "KOVA    "
    short version;
    short openFlag;             // 1 from creation until the closing rewrite
    int zero1;
    FILE_STAMP created;
    FILE_STAMP updated;
    int zero2;
};
#pragma pack(pop)
static_assert(sizeof(FILE_STAMP) == 40, "stamp layout");
static_assert(sizeof(FILE_HEADER) == 100, "header layout");

// Process-wide state of the layer.
struct FILE_LAYER_STATE {
    unsigned char quiet;        // set by the fatal exit before it closes every file
    short lastError;
    FILE_RECORD* lastRecord;
    const char* lastOperation;  // "open", "close", "seek", "read" or "write"
};
extern FILE_LAYER_STATE FILE_Layer;

FILE_RECORD* FILE_Open(const char* path, const char* mode);
FILE_RECORD* FILE_OpenVersioned(const char* path, const char* mode, short version);
void FILE_Close(FILE_RECORD* record);
// 0, or 1 when the closing header rewrite or the close failed (quiet records only; otherwise the
// failure has ended the program).
int FILE_CloseVersioned(FILE_RECORD* record);
void FILE_CloseAll();

size_t FILE_Read(void* buffer, size_t size, size_t count, FILE_RECORD* record);
size_t FILE_ReadItems(void* buffer, size_t size, size_t count, FILE_RECORD* record);
size_t FILE_Write(const void* buffer, size_t size, size_t count, FILE_RECORD* record);
size_t FILE_WriteString(const char* text, FILE_RECORD* record);

// One transfer of up to 2^32-1 bytes; a refusal for lack of system resources splits it.
BOOL FILE_ReadChunked(HANDLE handle, void* buffer, DWORD bytes, DWORD* done);
BOOL FILE_WriteChunked(HANDLE handle, const void* buffer, DWORD bytes, DWORD* done);

void FILE_Seek(FILE_RECORD* record, long long distance, DWORD method);
long long FILE_Tell(FILE_RECORD* record);
void FILE_ReadHeader(FILE_RECORD* record, FILE_HEADER* header);
// -1 when the file is missing, else 0; version 0 for a file without the header.
int FILE_GetFileVersion(const char* path, short* version);
long long FILE_GetDiskFree(char driveLetter);

void FILE_SetError(const char* operation, FILE_RECORD* record, short code);
// Shows the API error report; returns only for 0x1011, every other code ends the program.
short FILE_ReportApiError(const char* operation, FILE_RECORD* record, short code);
// Text of a code into out (at least 1024 bytes).
void FILE_ErrorText(short code, char* out);

// Retry questions: 1 when the user cancels, 0 to retry.
int FILE_AskDiskFull(FILE_RECORD* record);
int FILE_AskWriteProtected(const char* path);
// After a failed platform call on a file outside the layer: 1 to give up, 0 to retry.
int FILE_RetryAfterApiError(const char* path);

void FILE_ForgetRecord(FILE_RECORD* record);

// Number of records in the open-file list, and one of them (null outside the list).
int FILE_GetOpenCount();
FILE_RECORD* FILE_GetOpenRecord(int index);
// The exit step (DIAG_Hooks.exitCloseFiles, installed by SYS_InstallHooks): makes the layer
// quiet and releases every open file without marking versioned files as closed properly (their
// writers did not finish).
void FILE_ExitCloseFiles();
