#include "sys/s_file.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/s_folder.h"
#include "sys/sys_identity.h"
#include "sys/sys_message_table.h"
#include "seams/seams_file.h"
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

FILE_LAYER_STATE FILE_Layer = {0, 0, nullptr, nullptr};

namespace {
const char kSource[] = "FILE\\S_FILE";
const char kMagic[8] = {'K', 'O', 'V', 'A', ' ', ' ', ' ', ' '};
const DWORD kMaxChunk = 0x7FFFFFFF;
const UINT kRetryBoxType = MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL;  // 0x2035
const UINT kErrorBoxType = MB_OK | MB_ICONHAND | MB_TASKMODAL;                  // 0x2010

// Code -> number of its " F" message; the last row of a code wins, 0xFFFF ends the table.
struct CodeRow {
    unsigned short code;
    short message;
};
std::vector<CodeRow> BuildCodeTable()
{
    std::vector<CodeRow> t = {
        {2, 1001}, {17, 1002}, {22, 1003}, {24, 1004}, {12, 1005}, {28, 1006}, {9, 1007},
        {0x1001, 1008}, {0x1002, 1009}, {0x1010, 1010}, {0x1011, 1012}, {0x1012, 1011},
    };
    const int osCodes[] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                           60, 61, 62, 63, 72, 80, 82, 83, 84, 85, 86, 87};
    for (int n : osCodes)
        t.push_back(CodeRow{(unsigned short)(0xF000 + n), (short)(2000 + n)});
    t.push_back(CodeRow{0xFFFF, 0});
    return t;
}
const std::vector<CodeRow>& CodeTable()
{
    static const std::vector<CodeRow> table = BuildCodeTable();
    return table;
}

// The open-file list. Worker threads open records of their own, so the list is guarded.
struct OpenList {
    CRITICAL_SECTION lock;
    std::vector<FILE_RECORD*> records;
    OpenList() { InitializeCriticalSection(&lock); }
};
OpenList& List()
{
    static OpenList* list = new OpenList;  // never destroyed: the exit path still closes files
    return *list;
}
struct Locked {
    Locked() { EnterCriticalSection(&List().lock); }
    ~Locked() { LeaveCriticalSection(&List().lock); }
};

void AddToList(FILE_RECORD* r)
{
    Locked l;
    List().records.push_back(r);
}

bool RecordsQuiet(const FILE_RECORD* r) { return r ? r->quiet != 0 : FILE_Layer.quiet != 0; }

// Positions the platform file pointer; false on failure (nothing reported).
bool RawSeek(FILE_RECORD* r, long long distance, DWORD method, long long* newPos = nullptr)
{
    LARGE_INTEGER d, p;
    d.QuadPart = distance;
    if (!SetFilePointerEx(r->handle, d, &p, method))
        return false;
    if (newPos)
        *newPos = p.QuadPart;
    return true;
}

long long RawPosition(FILE_RECORD* r)
{
    long long p = -1;
    RawSeek(r, 0, FILE_CURRENT, &p);
    return p;
}

void FillStamp(FILE_STAMP* s)
{
    memset(s, 0, sizeof *s);
    s->writeTime = (long long)_time64(nullptr);
    memcpy(s->programName, GLIB_PROGRAM_IDENTITY.name, 8);
    s->programTime = GLIB_PROGRAM_IDENTITY.modTime;
    s->programSize = GLIB_PROGRAM_IDENTITY.size;
}

size_t ReadHeaderItems(FILE_RECORD* r, FILE_HEADER* h)
{
    long long kept = RawPosition(r);
    FILE_Seek(r, 0, FILE_BEGIN);
    errno = 0;
    FILE_Layer.lastError = 0;
    size_t n = FILE_ReadItems(h, sizeof *h, 1, r);
    if (kept >= 0)
        FILE_Seek(r, kept, FILE_BEGIN);
    return n;
}

size_t WriteItems(const void* buffer, size_t size, size_t count, FILE_RECORD* r, bool ask);

// Writes the 100-byte header at offset 0 and returns to the current position.
bool WriteHeader(FILE_RECORD* r, const FILE_HEADER* h)
{
    long long kept = RawPosition(r);
    FILE_Seek(r, 0, FILE_BEGIN);
    // After a failed write the header still marks the file "not closed properly": it is
    // rewritten over its own bytes, without asking about the disk again.
    errno = 0;
    FILE_Layer.lastError = 0;
    bool ok = WriteItems(h, sizeof *h, 1, r, !r->writeStopped) == 1;
    if (kept >= 0)
        FILE_Seek(r, kept, FILE_BEGIN);
    return ok;
}

void FormatFreeSpace(char* out, size_t size, const char* drive, long long freeBytes)
{
    const long long GiB = 1LL << 30, MiB = 1LL << 20;
    int n = snprintf(out, size, "ドライブ空容量(%s):%I64dByte", drive, freeBytes);
    if (n < 0 || (size_t)n >= size)
        return;
    if (freeBytes > 10 * GiB)
        snprintf(out + n, size - n, "(%I64dGB)\n", freeBytes / GiB);
    else if (freeBytes > 10 * MiB)
        snprintf(out + n, size - n, "(%I64dMB)\n", freeBytes / MiB);
    else if (freeBytes > 10240)
        snprintf(out + n, size - n, "(%I64dKB)\n", freeBytes / 1024);
    else
        snprintf(out + n, size - n, "\n");
}

void Append(std::string& s, const char* format, ...)
{
    char line[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    s += line;
}

void ErrorTextFor(short code, DWORD apiError, char* out)
{
    if (code == 0) {
        snprintf(out, 1024, "ＡＰＩファイル I/O エラー　%d", (int)apiError);
        return;
    }
    short message = 0;
    for (const CodeRow& row : CodeTable()) {
        if (row.code == 0xFFFF)
            break;
        if (row.code == (unsigned short)code)
            message = row.message;
    }
    if (message) {
        GLIB_FormatMessage(" F", message, out);
        return;
    }
    snprintf(out, 1024, "FF%4.4u:%s\n", (unsigned)(unsigned short)code, strerror(code));
}

struct ModeInfo {
    DWORD access;
    DWORD creation;
    unsigned flags;
};

bool ParseMode(const char* mode, ModeInfo* m)
{
    const bool plus = strchr(mode, '+') != nullptr;
    if (strchr(mode, 'r')) {
        m->access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
        m->creation = OPEN_EXISTING;
        m->flags = plus ? FILE_OF_RDWR : 0;
    } else if (strchr(mode, 'w')) {
        m->access = GENERIC_READ | GENERIC_WRITE;
        m->creation = CREATE_ALWAYS;
        m->flags = FILE_OF_TRUNC | FILE_OF_CREAT | FILE_OF_RDWR;
    } else if (strchr(mode, 'a')) {
        m->access = GENERIC_READ | GENERIC_WRITE;
        m->creation = OPEN_ALWAYS;
        m->flags = plus ? FILE_OF_APPEND | FILE_OF_RDWR : FILE_OF_CREAT | FILE_OF_APPEND | FILE_OF_RDWR;
    } else {
        return false;
    }
    m->flags |= FILE_OF_BINARY;
    return true;
}

// Allocation and release of a record outside the list (used for the refusal of bad arguments).
FILE_RECORD* NewRecord()
{
    FILE_RECORD* r = static_cast<FILE_RECORD*>(calloc(1, sizeof(FILE_RECORD)));
    if (r)
        r->handle = INVALID_HANDLE_VALUE;
    return r;
}

// Closes a refused record; the caller of a quiet open still learns why it failed.
void CloseKeepingError(FILE_RECORD* r)
{
    const short code = FILE_Layer.lastError;
    const char* operation = FILE_Layer.lastOperation;
    r->state = 1;
    FILE_Close(r);
    FILE_Layer.lastError = code;
    FILE_Layer.lastOperation = operation;
    FILE_Layer.lastRecord = nullptr;
}

}  // namespace

void FILE_ExitCloseFiles()
{
    // The process is ending while these files are still open, so their writers did not finish:
    // the handles are released, but no header is rewritten as closed properly; a versioned file
    // still carries its open flag and is recognised at its next open.
    FILE_Layer.quiet = 1;
    size_t i = 0;
    for (;;) {
        FILE_RECORD* r;
        {
            Locked l;
            if (i >= List().records.size())
                break;
            r = List().records[i];
        }
        if (r->state != 0)
            FILE_Close(r);
        Locked l;
        if (i < List().records.size() && List().records[i] == r)
            ++i;
    }
}

int FILE_GetOpenCount()
{
    Locked l;
    return (int)List().records.size();
}

FILE_RECORD* FILE_GetOpenRecord(int index)
{
    Locked l;
    auto& v = List().records;
    return index >= 0 && index < (int)v.size() ? v[index] : nullptr;
}

FILE_RECORD* FILE_Open(const char* path, const char* mode)
{
    FILE_Layer.lastError = 0;
    FILE_RECORD* r = NewRecord();
    if (!r) {
        FILE_RECORD temp = {};
        temp.handle = INVALID_HANDLE_VALUE;
        temp.quiet = FILE_Layer.quiet;
        FILE_SetError("open", &temp, FILE_ERR_TOO_MANY);
        return nullptr;
    }
    AddToList(r);
    r->quiet = FILE_Layer.quiet;
    // The name and the mode are kept in fixed fields: longer texts are refused, not cut.
    ModeInfo m = {};
    const bool argsOk = path && mode && strlen(path) < sizeof r->fileName && strlen(mode) < sizeof r->mode;
    if (argsOk) {
        strcpy(r->fileName, path);
        strcpy(r->mode, mode);
    }
    // Text mode has no transfer of its own in this layer; it is refused rather than faked.
    if (!argsOk || !ParseMode(mode, &m) || strchr(mode, 't')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        FILE_SetError("open", r, FILE_ERR_BAD_ARGUMENT);
        FILE_ForgetRecord(r);
        return nullptr;
    }
    r->openFlags = m.flags;
    const DWORD hint = strchr(mode, 'x') ? FILE_FLAG_RANDOM_ACCESS : FILE_FLAG_SEQUENTIAL_SCAN;
    errno = 0;
    for (;;) {
        HANDLE h = SEAM_CreateFileA(path, m.access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, m.creation,
                                    FILE_ATTRIBUTE_NORMAL | hint, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            r->handle = h;
            r->state = 1;
            // Appending keeps what the file holds: writes start at its end.
            if (m.flags & FILE_OF_APPEND)
                RawSeek(r, 0, FILE_END);
            return r;
        }
        DWORD err = GetLastError();
        if (err != ERROR_ACCESS_DENIED)
            break;
        DWORD attrs = GetFileAttributesA(path);
        bool ask = false;
        if (attrs == INVALID_FILE_ATTRIBUTES) {
            DIAG_Trace("API GetFileAttributes error[%d]  %s\n", (int)GetLastError(), path);
            ask = true;
        } else if (attrs & FILE_ATTRIBUTE_READONLY) {
            ask = true;
        }
        if (!ask) {
            SetLastError(err);
            break;
        }
        if (FILE_AskWriteProtected(path)) {
            SetLastError(err);
            break;
        }
    }
    DWORD err = GetLastError();
    short code = (short)errno;
    SetLastError(err);
    FILE_SetError("open", r, code);
    FILE_ForgetRecord(r);
    return nullptr;
}

FILE_RECORD* FILE_OpenVersioned(const char* path, const char* mode, short version)
{
    const bool existed = path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    FILE_RECORD* r = FILE_Open(path, mode);
    if (!r)
        return nullptr;
    r->version = version;
    // A negative version is the refusal of the version check: such a file is not opened as a
    // plain one.
    if (version < 0) {
        FILE_SetError("open", r, FILE_ERR_VERSION);
        CloseKeepingError(r);
        return nullptr;
    }
    if (version < 1) {
        r->state = 2;
        return r;
    }
    if ((!existed && (r->openFlags & FILE_OF_CREAT)) || (r->openFlags & FILE_OF_TRUNC)) {
        char zeros[FILE_HEADER_AREA] = {};
        FILE_HEADER h = {};
        memcpy(h.magic, kMagic, sizeof h.magic);
        h.version = version;
        h.openFlag = 1;
        FillStamp(&h.created);
        FillStamp(&h.updated);
        bool ok = FILE_Write(zeros, sizeof zeros, 1, r) == 1;
        if (ok) {
            FILE_Seek(r, 0, FILE_BEGIN);
            ok = WriteHeader(r, &h);
        }
        if (!ok) {
            // A file without its header is no file of this kind: do not hand it out.
            CloseKeepingError(r);
            return nullptr;
        }
        r->headerDirty = 1;
    } else {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(r->handle, &size) || size.QuadPart < FILE_HEADER_AREA) {
            FILE_SetError("open", r, FILE_ERR_FORMAT);
            CloseKeepingError(r);
            return nullptr;
        }
        FILE_HEADER h = {};
        ReadHeaderItems(r, &h);
        short code = 0;
        if (memcmp(h.magic, kMagic, sizeof h.magic) != 0)
            code = FILE_ERR_FORMAT;
        else if (h.openFlag != 0)
            code = FILE_ERR_NOT_CLOSED;
        else if (h.version != version)
            code = FILE_ERR_VERSION;
        if (code) {
            FILE_SetError("open", r, code);
            if (code != FILE_ERR_NOT_CLOSED) {
                CloseKeepingError(r);
                return nullptr;
            }
        }
        r->headerDirty = 0;
    }
    if (r->openFlags & FILE_OF_APPEND)
        FILE_Seek(r, 0, FILE_END);
    else
        FILE_Seek(r, FILE_HEADER_AREA, FILE_BEGIN);
    r->state = 2;
    return r;
}

int FILE_CloseVersioned(FILE_RECORD* r)
{
    if (!r)
        return 0;
    if (r->state != 2)
        DIAG_LibraryError(0, kSource, 180);
    // A record whose writes failed is left marked "not closed properly", so the next open warns.
    short headerError = 0;
    const char* headerOperation = nullptr;
    if (r->version > 0 && (r->headerDirty || r->writeFailed)) {
        FILE_HEADER h = {};
        if (ReadHeaderItems(r, &h) == 1 && memcmp(h.magic, kMagic, sizeof h.magic) == 0) {
            h.openFlag = r->writeFailed ? 1 : 0;
            FillStamp(&h.updated);
            if (!WriteHeader(r, &h)) {
                headerError = FILE_Layer.lastError ? FILE_Layer.lastError : FILE_ERR_DISK_FULL;
                headerOperation = FILE_Layer.lastOperation;
            }
        }
    }
    // A failed close is told by the operation it records: its code may be 0 when only the
    // platform's own error says what went wrong.
    FILE_Layer.lastOperation = nullptr;
    FILE_Close(r);
    const bool closeFailed = FILE_Layer.lastOperation != nullptr;
    // A quiet caller learns that the file was not closed properly (the close itself clears the
    // layer's code, so the header's failure is put back).
    if (headerError && FILE_Layer.lastError == 0) {
        FILE_Layer.lastError = headerError;
        FILE_Layer.lastOperation = headerOperation;
    }
    return closeFailed || FILE_Layer.lastError != 0 || headerError ? 1 : 0;
}

void FILE_Close(FILE_RECORD* r)
{
    FILE_Layer.lastError = 0;
    if (!r)
        return;
    if (r->state == 0) {
        FILE_SetError("close", nullptr, FILE_ERR_NOT_OPEN);
    } else if (r->handle != INVALID_HANDLE_VALUE) {
        errno = 0;
        short code = 0;
        bool failed = false;
        while (!SEAM_CloseHandle(r->handle)) {
            DWORD err = GetLastError();
            if (err == ERROR_DISK_FULL) {
                // A record whose writes the device refused was asked once: it is not asked again.
                if (r->writeStopped || FILE_AskDiskFull(r)) {
                    code = FILE_ERR_DISK_FULL;
                    failed = true;
                    break;
                }
                continue;
            }
            code = (short)errno;
            SetLastError(err);
            failed = true;
            break;
        }
        r->handle = INVALID_HANDLE_VALUE;
        if (failed)
            FILE_SetError("close", r, code);
    }
    FILE_ForgetRecord(r);
}

void FILE_CloseAll()
{
    size_t i = 0;
    for (;;) {
        FILE_RECORD* r;
        {
            Locked l;
            if (i >= List().records.size())
                break;
            r = List().records[i];
        }
        if (r->state == 1)
            FILE_Close(r);
        else if (r->state == 2)
            FILE_CloseVersioned(r);
        Locked l;
        // A closed record leaves the list and the next one moves into its place.
        if (i < List().records.size() && List().records[i] == r)
            ++i;
    }
}

void FILE_ForgetRecord(FILE_RECORD* r)
{
    if (!r)
        return;
    {
        Locked l;
        auto& v = List().records;
        size_t k = 0;
        while (k < v.size() && v[k] != r)
            ++k;
        if (k == v.size())
            return;
        v.erase(v.begin() + k);
    }
    if (FILE_Layer.lastRecord == r)
        FILE_Layer.lastRecord = nullptr;
    memset(r, 0, sizeof *r);
    free(r);
}

size_t FILE_Read(void* buffer, size_t size, size_t count, FILE_RECORD* r)
{
    if (!r)
        DIAG_LibraryError(0, kSource, 608);
    if (r->state != 2)
        DIAG_LibraryError(0, kSource, 612);
    if (!buffer && size * count != 0)
        DIAG_LibraryError(0, kSource, 616);
    errno = 0;
    FILE_Layer.lastError = 0;
    return size ? FILE_ReadItems(buffer, size, count, r) : 0;
}

size_t FILE_ReadItems(void* buffer, size_t size, size_t count, FILE_RECORD* r)
{
    if (!r || count == 0 || size == 0 || r->textFlag)
        return 0;
    if (count > SIZE_MAX / size || !buffer) {
        FILE_SetError("read", r, FILE_ERR_BAD_ARGUMENT);
        return 0;
    }
    const size_t total = size * count;
    size_t got = 0;
    char* p = static_cast<char*>(buffer);
    while (got < total) {
        size_t left = total - got;
        DWORD chunk = left > kMaxChunk ? kMaxChunk : (DWORD)left;
        DWORD moved = 0;
        errno = 0;
        if (!FILE_ReadChunked(r->handle, p + got, chunk, &moved)) {
            DWORD err = GetLastError();
            short code = (short)errno;
            SetLastError(err);
            FILE_SetError("read", r, code);
            break;
        }
        if (moved == 0)
            break;  // end of file
        got += moved;
    }
    return got / size;
}

namespace {
// The transfer of FILE_Write. ask: a full disk asks the user to free space (else it fails at
// once). The platform's error of the first failed write is kept in the record.
size_t WriteItems(const void* buffer, size_t size, size_t count, FILE_RECORD* r, bool ask)
{
    const size_t total = size * count;
    size_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < total) {
        size_t left = total - done;
        DWORD chunk = left > kMaxChunk ? kMaxChunk : (DWORD)left;
        DWORD moved = 0;
        errno = 0;
        BOOL ok = FILE_WriteChunked(r->handle, p + done, chunk, &moved);
        DWORD err = ok ? 0 : GetLastError();
        done += moved;
        if (ok && moved == chunk)
            continue;
        if (ok || err == ERROR_DISK_FULL) {
            // A short write or a full disk: the user may free space and go on with the rest.
            if (!ask || FILE_AskDiskFull(r)) {
                if (!r->writeStopped)
                    r->systemError = ok ? ERROR_DISK_FULL : err;
                r->writeFailed = r->writeStopped = 1;
                SetLastError(ok ? ERROR_DISK_FULL : err);
                FILE_SetError("write", r, FILE_ERR_DISK_FULL);
                return 0;
            }
            continue;
        }
        if (!r->writeStopped)
            r->systemError = err;
        r->writeFailed = r->writeStopped = 1;
        short code = (short)errno;
        SetLastError(err);
        FILE_SetError("write", r, code);
        return 0;
    }
    return count;
}
}  // namespace

size_t FILE_Write(const void* buffer, size_t size, size_t count, FILE_RECORD* r)
{
    errno = 0;
    FILE_Layer.lastError = 0;
    if (size == 0 || count == 0 || !r)
        return 0;
    if (r->textFlag)
        return 0;
    if (count > SIZE_MAX / size || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        FILE_SetError("write", r, FILE_ERR_BAD_ARGUMENT);
        r->writeFailed = 1;
        return 0;
    }
    // After the device refused a write the file cannot be complete: nothing more is written and
    // the user is not asked again. The caller learns that failure.
    if (r->writeStopped) {
        SetLastError(r->systemError);
        FILE_Layer.lastError = r->error;
        FILE_Layer.lastRecord = r;
        FILE_Layer.lastOperation = "write";
        return 0;
    }
    return WriteItems(buffer, size, count, r, true);
}

size_t FILE_WriteString(const char* text, FILE_RECORD* r)
{
    if (!r)
        DIAG_LibraryError(0, kSource, 742);
    if (r->state != 2)
        DIAG_LibraryError(0, kSource, 746);
    if (!text)
        DIAG_LibraryError(0, kSource, 750);
    const size_t length = strlen(text) + 1;
    // The stored length is 16 bits: a longer text would be written with a wrong length.
    if (length > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        r->writeFailed = 1;
        FILE_SetError("write", r, FILE_ERR_BAD_ARGUMENT);
        return 0;
    }
    unsigned short n = (unsigned short)length;
    r->headerDirty = 1;
    if (FILE_Write(&n, sizeof n, 1, r) == 0)
        return 0;
    r->headerDirty = 1;
    return FILE_Write(text, n, 1, r);
}

namespace {
// One read or write of `bytes`, split into smaller pieces while the system answers
// ERROR_NO_SYSTEM_RESOURCES. transfer(offset, count, moved) performs one platform call.
template <class Transfer>
BOOL TransferChunked(Transfer transfer, DWORD bytes, DWORD* done)
{
    DWORD request = bytes, total = 0;
    bool split = false;
    *done = 0;
    for (;;) {
        DWORD moved = 0;
        if (transfer(total, request, &moved)) {
            if (!split) {
                *done = moved;
                return TRUE;
            }
            total += moved;
            *done = total;
            if (total >= bytes || moved == 0)
                return TRUE;
            if (bytes - total < request)
                request = bytes - total;
            continue;
        }
        if (GetLastError() == ERROR_NO_SYSTEM_RESOURCES && request > 1024) {
            request = request > 0x3C00000 ? 0x3C00000 : request / 2;
            split = true;
            continue;
        }
        *done = total;
        return FALSE;
    }
}
}  // namespace

BOOL FILE_ReadChunked(HANDLE handle, void* buffer, DWORD bytes, DWORD* done)
{
    char* p = static_cast<char*>(buffer);
    return TransferChunked(
        [&](DWORD at, DWORD count, DWORD* moved) { return SEAM_ReadFile(handle, p + at, count, moved, NULL); }, bytes,
        done);
}

BOOL FILE_WriteChunked(HANDLE handle, const void* buffer, DWORD bytes, DWORD* done)
{
    const char* p = static_cast<const char*>(buffer);
    return TransferChunked(
        [&](DWORD at, DWORD count, DWORD* moved) { return SEAM_WriteFile(handle, p + at, count, moved, NULL); }, bytes,
        done);
}

void FILE_Seek(FILE_RECORD* r, long long distance, DWORD method)
{
    FILE_Layer.lastError = 0;
    if (!r || r->textFlag)
        return;
    errno = 0;
    if (!RawSeek(r, distance, method)) {
        DWORD err = GetLastError();
        short code = (short)errno;
        SetLastError(err);
        FILE_SetError("seek", r, code);
    }
}

long long FILE_Tell(FILE_RECORD* r)
{
    if (!r)
        DIAG_LibraryError(0, kSource, 426);
    if (r->state != 2)
        DIAG_LibraryError(0, kSource, 430);
    long long p = RawPosition(r);
    return r->version > 0 ? p - FILE_HEADER_AREA : p;
}

void FILE_ReadHeader(FILE_RECORD* r, FILE_HEADER* header) { ReadHeaderItems(r, header); }

int FILE_GetFileVersion(const char* path, short* version)
{
    *version = 0;
    if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return -1;
    FILE_RECORD* r = FILE_Open(path, "rb");
    if (!r)
        return 0;
    LARGE_INTEGER size;
    FILE_HEADER h = {};
    bool read = false;
    if (GetFileSizeEx(r->handle, &size) && size.QuadPart >= FILE_HEADER_AREA)
        read = ReadHeaderItems(r, &h) == 1;
    FILE_Close(r);
    if (read && memcmp(h.magic, kMagic, sizeof h.magic) == 0)
        *version = h.version;
    return 0;
}

long long FILE_GetDiskFree(char letter)
{
    letter = (char)toupper((unsigned char)letter);
    if (letter < 'A' || letter > 'Z')
        return -1;
    char root[4] = {letter, ':', '\\', 0};
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    if (!SEAM_GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &total))
        return -1;
    return (long long)bps * spc * freeClusters;
}

void FILE_SetError(const char* operation, FILE_RECORD* r, short code)
{
    FILE_Layer.lastError = code;
    FILE_Layer.lastRecord = r;
    FILE_Layer.lastOperation = operation;
    if (r)
        r->error = code;
    if (!RecordsQuiet(r))
        FILE_ReportApiError(operation, r, code);
}

void FILE_ErrorText(short code, char* out) { ErrorTextFor(code, GetLastError(), out); }

short FILE_ReportApiError(const char* operation, FILE_RECORD* r, short code)
{
    const DWORD api = GetLastError();
    std::string text;
    char line[1024];
    ErrorTextFor(code, api, line);
    text += line;
    text += "\n";
    Append(text, "API_ERROR_NO:%d  (%s)\n", (int)api, DIAG_FormatSystemError(api));
    if (operation)
        Append(text, "関数:%s\n", operation);
    if (r) {
        Append(text, "file:%s\n", r->fileName);
        Append(text, "Ver:%d    open mode:%s\n", (int)r->version, r->mode);
        if (r->handle != INVALID_HANDLE_VALUE && r->handle != NULL) {
            Append(text, "ファイルポインタ:%I64d\n", RawPosition(r));
            LARGE_INTEGER size;
            Append(text, "ファイルサイズ:%I64d\n", GetFileSizeEx(r->handle, &size) ? size.QuadPart : -1LL);
        }
        char full[MAX_PATH];
        DWORD n = GetFullPathNameA(r->fileName, sizeof full, full, NULL);
        if (n > 1 && n < sizeof full && full[1] == ':' && isalpha((unsigned char)full[0])) {
            char drive[3] = {full[0], ':', 0};
            char freeLine[256];
            FormatFreeSpace(freeLine, sizeof freeLine, drive, FILE_GetDiskFree(full[0]));
            text += freeLine;
        }
        r->state = 0;
    }
    MSG_Box(APP_BoxOwner(), text.c_str(), "エラー", kErrorBoxType);
    if (code == FILE_ERR_NOT_CLOSED)
        return FILE_ERR_NOT_CLOSED;
    DIAG_RaiseFatal(text.c_str(), nullptr);
}

int FILE_AskDiskFull(FILE_RECORD* r)
{
    char text[1024];
    snprintf(text, sizeof text,
             "  次のファイル出力中にディスクの空きが無くなりました。\n\n  %s\n\n"
             "  このファイルのあるディスクから不必要なファイルを削除し[再試行]してください。\n"
             "  不必要なファイルを削除しても処理が継続できない場合は[ｷｬﾝｾﾙ]してください。\n"
             "   [ｷｬﾝｾﾙ]を行った場合は変更したデータが失われます。",
             r ? r->fileName : "");
    return MSG_Box(APP_BoxOwner(), text, "ディスク空きエラー", kRetryBoxType) == IDCANCEL ? 1 : 0;
}

int FILE_AskWriteProtected(const char* path)
{
    char text[1024];
    snprintf(text, sizeof text,
             "  次のファイル又はフォルダが書き込み禁止になっています。\n\n  %s\n\n"
             "  書き込み可能に変更して[再試行]してください。\n"
             "  書き込み可能に変更できない場合は[ｷｬﾝｾﾙ]してください。\n"
             "   [ｷｬﾝｾﾙ]を行った場合は変更したデータが失われます。",
             path ? path : "");
    return MSG_Box(APP_BoxOwner(), text, "書き込み禁止エラー", kRetryBoxType) == IDCANCEL ? 1 : 0;
}

int FILE_RetryAfterApiError(const char* path)
{
    const DWORD err = GetLastError();
    if (err == ERROR_ACCESS_DENIED && path) {
        DWORD attrs = GetFileAttributesA(path);
        if (attrs == INVALID_FILE_ATTRIBUTES) {
            DIAG_Trace("API GetFileAttributes error[%d]  %s\n", (int)GetLastError(), path);
            return FILE_AskWriteProtected(path);
        }
        if (attrs & FILE_ATTRIBUTE_READONLY)
            return FILE_AskWriteProtected(path);
        if (FILE_TestFolderWritable(path) != 0) {
            char text[1024];
            snprintf(text, sizeof text, "ファイル又はフォルダーに書き込みアクセス権がありません。\n\nファイル名：%s", path);
            MSG_Box(APP_BoxOwner(), text, "エラー", kErrorBoxType);
            return 1;
        }
        // Access denied for another reason (a folder of that name, a lock): a silent retry
        // would repeat forever, so the user decides below.
    }
    char text[5000];
    const char* system = DIAG_FormatSystemError(err);
    if (path)
        snprintf(text, sizeof text, "%s\n\n%s", system, path);
    else
        snprintf(text, sizeof text, "%s\n", system);
    return MSG_Box(APP_BoxOwner(), text, "エラー", kRetryBoxType) == IDCANCEL ? 1 : 0;
}
