// Buffered text-file reader: read-ahead thread over two 64 MB buffers, or a C stream.
#include "data/text_file.h"
#include "mfc/sjis.h"

#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "sys/s_memory.h"
#include "data/file_calls.h"

namespace {

const int kInitialBuffer = 256;


// The empty text the window shows before the first chunk has arrived.
char g_emptyWindow[1] = {0};

void FreeBuffers(TEXT_FILE_CLASS* r)
{
    MEM_Free(r->bufferA);
    MEM_Free(r->bufferB);
    r->bufferA = r->bufferB = NULL;
}

// The two read buffers are only needed by threaded file mode: they are taken from the memory
// layer at the first open rather than for every reader.
void AllocBuffers(TEXT_FILE_CLASS* r)
{
    if (r->bufferA)
        return;
    r->bufferA = static_cast<char*>(MEM_Alloc(TEXT_FILE_BUFFER_BYTES));
    r->bufferB = static_cast<char*>(MEM_Alloc(TEXT_FILE_BUFFER_BYTES));
    r->bufferA[0] = r->bufferB[0] = 0;
}

void SetDefaultSeparators(TEXT_FILE_CLASS* r) { IMP_TextFileSetSeparators(r, ", \t"); }

void WaitReadDone(TEXT_FILE_CLASS* r)
{
    if (r->doneEvent) {
        WaitForSingleObject(r->doneEvent, INFINITE);
        SetEvent(r->doneEvent);
    }
}

// Makes the finished chunk the window and hands the next read to the thread. False when the
// chunk is empty: the file has ended.
bool TakeNextChunk(TEXT_FILE_CLASS* r, int carried)
{
    if (r->fileEnded)
        return false;
    WaitReadDone(r);
    TEXT_READ_REQUEST& q = r->request;
    r->window = q.target;
    r->windowTable = q.lineEnds;
    r->lineEndIndex = 0;
    r->windowLength = q.bytesRead;
    r->windowPosition = 0;
    r->windowFileOffset = (q.fileOffset >= 0 ? q.fileOffset : r->windowFileOffset) - carried;
    if (q.bytesRead == 0) {
        r->fileEnded = 1;
        return false;
    }
    IMP_TextFileStartRead(r);
    return true;
}

// Offset of the LF that ends the line at the window position, or -1 when the window holds none.
long long FindLineEnd(TEXT_FILE_CLASS* r)
{
    if (r->windowTable) {
        CArray<DWORD, DWORD>& t = *r->windowTable;
        while (r->lineEndIndex < t.GetSize()) {
            DWORD e = t.GetData()[r->lineEndIndex];
            DWORD lf = (r->window[e] == '\r') ? e + 1 : e;
            if (lf >= r->windowPosition)
                return lf;
            ++r->lineEndIndex;  // an entry behind the position (never expected)
        }
        return -1;
    }
    const char* from = r->window + r->windowPosition;
    const void* hit = memchr(from, '\n', r->windowLength - r->windowPosition);
    return hit ? (const char*)hit - r->window : -1;
}

bool InSeparators(const TEXT_FILE_CLASS* r, unsigned char c) { return r->separatorTable[c] != 0; }

// One chunk of a UTF-16 file, converted to UTF-8 into the request's target; the bytes stored. At
// most a third of the chunk's bytes are read as wide characters, so that the UTF-8 text (at most
// three bytes for each, four for a surrogate pair) fits the chunk. A surrogate pair is never cut
// between two chunks. A CR LF pair cut between two chunks still ends its line (the line reader
// joins the pieces).
DWORD ReadWideChunk(TEXT_FILE_CLASS* r, TEXT_READ_REQUEST* q)
{
    DWORD units = q->bytesToRead > 3 ? (q->bytesToRead - 1) / 3 : 1;
    std::vector<unsigned char> bytes((size_t)units * 2 + 2);
    unsigned char* raw = bytes.data();
    DWORD got = 0;
    q->result = ReadFile(r->fileHandle, raw, units * 2, &got, NULL);
    if (!q->result)
        got = 0;
    got &= ~1u;  // an odd byte at the end of the file is no character
    const bool big = r->sourceEncoding == TEXT_FILE_UTF16BE;
    if (got >= 2) {
        unsigned last = big ? (raw[got - 2] << 8 | raw[got - 1]) : (raw[got - 1] << 8 | raw[got - 2]);
        if (last >= 0xD800 && last <= 0xDBFF) {
            DWORD more = 0;
            if (ReadFile(r->fileHandle, raw + got, 2, &more, NULL) && more == 2)
                got += 2;
        }
    }
    const DWORD n = got / 2;
    std::vector<wchar_t> wide(n ? n : 1);
    for (DWORD i = 0; i < n; ++i)
        wide[i] = (wchar_t)(big ? (raw[2 * i] << 8 | raw[2 * i + 1]) : (raw[2 * i + 1] << 8 | raw[2 * i]));
    int written = n ? WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)n, q->target, (int)q->bytesToRead, NULL, NULL) : 0;
    return written > 0 ? (DWORD)written : 0;
}

}  // namespace

TEXT_FILE_CLASS::TEXT_FILE_CLASS()
    : stream(NULL), fileHandle(INVALID_HANDLE_VALUE), sourceMode(255), window(g_emptyWindow),
      bufferA(NULL), bufferB(NULL), nextToggle(0), lineEndIndex(0), windowTable(NULL),
      windowLength(0), windowPosition(0), windowFileOffset(0), rawFlag(1), eolMode(0),
      ownSource(0), lineCapacity(0), lineLength(0), scanPosition(0), line(NULL),
      fieldCapacity(0), field(NULL), fieldCount(0), separatorCount(0), separators(NULL),
      blankSeparates(0), lineCount(0), endOfFields(0), chunkBytes(TEXT_FILE_CHUNK_BYTES),
      fileEnded(0), sourceEncoding(TEXT_FILE_BYTES)
{
    memset(&request, 0, sizeof(request));
    request.fileOffset = -1;
    memset(separatorTable, 0, sizeof(separatorTable));
    lineCapacity = fieldCapacity = kInitialBuffer;
    line = static_cast<char*>(MEM_Reserve(NULL, kInitialBuffer));
    field = static_cast<char*>(MEM_Reserve(NULL, kInitialBuffer));
    line[0] = field[0] = 0;
    SetDefaultSeparators(this);
}

TEXT_FILE_CLASS::~TEXT_FILE_CLASS()
{
    // The thread's work uses this object's members: end it before anything is freed.
    SYS_ThreadDestroy(this);
    MEM_Free(line);
    MEM_Free(field);
    MEM_Free(separators);
    if (fileHandle != INVALID_HANDLE_VALUE)
        CloseHandle(fileHandle);
    if (ownSource && stream)
        fclose(stream);
    FreeBuffers(this);
}

void TEXT_FILE_CLASS::work(void* argument)
{
    IMP_TextFileReadChunk(this, static_cast<TEXT_READ_REQUEST*>(argument));
}

void IMP_TextFileConstruct(TEXT_FILE_CLASS* reader) { IMP_TextFileReset(reader, 255); }


TEXT_FILE_CLASS* IMP_TextFileAttachStream(FILE* stream)
{
    TEXT_FILE_CLASS* r = new TEXT_FILE_CLASS;
    IMP_TextFileSetStream(r, stream);
    return r;
}

void IMP_TextFileDestroy(TEXT_FILE_CLASS* reader) { delete reader; }

void IMP_TextFileReset(TEXT_FILE_CLASS* r, unsigned char mode)
{
    // A read still running would write into a buffer that is about to be reused.
    if (r->threadHandle)
        WaitReadDone(r);
    r->sourceMode = mode;
    if (mode == 1 && !r->threadHandle)
        SYS_ThreadStart(r, 0, NULL);
    if (r->ownSource && r->stream) {
        fclose(r->stream);
    }
    if (r->fileHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(r->fileHandle);
        r->fileHandle = INVALID_HANDLE_VALUE;
    }
    r->stream = NULL;
    r->windowFileOffset = 0;
    r->eolMode = 0;
    r->ownSource = 0;
    r->line = static_cast<char*>(MEM_Reserve(r->line, kInitialBuffer));
    r->field = static_cast<char*>(MEM_Reserve(r->field, kInitialBuffer));
    r->lineCapacity = r->fieldCapacity = kInitialBuffer;
    r->line[0] = r->field[0] = 0;
    r->lineLength = 0;
    r->scanPosition = 0;
    r->fieldCount = 0;
    SetDefaultSeparators(r);
    r->lineCount = 0;
    r->endOfFields = 0;
    r->window = g_emptyWindow;
    r->windowTable = NULL;
    r->lineEndIndex = 0;
    r->windowLength = r->windowPosition = 0;
    r->fileEnded = 0;
    r->sourceEncoding = TEXT_FILE_BYTES;
}

void IMP_TextFileSetStream(TEXT_FILE_CLASS* r, FILE* stream)
{
    IMP_TextFileReset(r, 0);
    r->stream = stream;
    r->rawFlag = 1;
    if (stream) {
        int fd = _fileno(stream);
        int previous = _setmode(fd, _O_BINARY);
        if (previous == _O_TEXT) {
            r->rawFlag = 0;
            _setmode(fd, _O_TEXT);
        }
    }
}

int IMP_TextFileOpen(TEXT_FILE_CLASS* r, const char* fileName)
{
    IMP_TextFileReset(r, 1);
    int lfOnly = FILE_IsLfOnlyText(fileName);
    if (lfOnly >= 0)
        r->eolMode = (short)lfOnly;
    HANDLE h = CreateFileA(fileName, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        r->sourceMode = 255;  // reads yield nothing
        return 1;
    }
    if (!r->threadHandle) {  // the base reported the failure; the file cannot be read ahead
        CloseHandle(h);
        r->sourceMode = 255;
        return 1;
    }
    // UTF-16, found by its byte-order mark (the file is read past it) or by a '<' as its first
    // character (XML written as UTF-16 without the mark), is converted as it is read.
    unsigned char mark[2] = {0, 0};
    DWORD got = 0;
    bool byteOrderMark = false;
    if (ReadFile(h, mark, 2, &got, NULL) && got == 2) {
        byteOrderMark = (mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF);
        if (byteOrderMark)
            r->sourceEncoding = mark[0] == 0xFF ? TEXT_FILE_UTF16LE : TEXT_FILE_UTF16BE;
        else if ((mark[0] == '<' && mark[1] == 0) || (mark[0] == 0 && mark[1] == '<'))
            r->sourceEncoding = mark[0] == '<' ? TEXT_FILE_UTF16LE : TEXT_FILE_UTF16BE;
    }
    if (r->sourceEncoding != TEXT_FILE_BYTES)
        r->eolMode = 2;  // the probe for CR LF pairs does not see them between the wide characters
    if (!byteOrderMark) {
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        SetFilePointerEx(h, zero, NULL, FILE_BEGIN);
    }
    AllocBuffers(r);
    r->window = g_emptyWindow;
    r->windowLength = r->windowPosition = 0;
    r->windowTable = NULL;
    r->lineEndIndex = 0;
    r->ownSource = 1;
    r->rawFlag = 1;
    r->nextToggle = 0;
    if (r->chunkBytes == 0 || r->chunkBytes > TEXT_FILE_CHUNK_BYTES)
        r->chunkBytes = TEXT_FILE_CHUNK_BYTES;
    // The handle is set before the thread is started, so the read never has to wait for it.
    r->fileHandle = h;
    WaitForSingleObject(r->doneEvent, INFINITE);
    r->request.target = r->bufferA;
    r->request.bytesToRead = r->chunkBytes;
    r->request.bytesRead = 0;
    r->request.fileOffset = -1;
    r->request.lineEnds = NULL;
    r->request.result = 0;
    r->argument = &r->request;
    SetEvent(r->startEvent);
    return 0;
}

void IMP_TextFileReadChunk(TEXT_FILE_CLASS* r, TEXT_READ_REQUEST* q)
{
    if (r->sourceMode == 1)
        for (int i = 0; i < 1000 && r->fileHandle == INVALID_HANDLE_VALUE; ++i)
            Sleep(10);
    q->bytesRead = 0;
    q->result = 0;
    if (r->fileHandle == INVALID_HANDLE_VALUE) {
        q->target[0] = 0;
        return;
    }
    LARGE_INTEGER zero, now;
    zero.QuadPart = 0;
    q->fileOffset = SetFilePointerEx(r->fileHandle, zero, &now, FILE_CURRENT) ? now.QuadPart : -1;
    DWORD got = 0;
    if (r->sourceEncoding != TEXT_FILE_BYTES) {
        got = ReadWideChunk(r, q);
    } else {
        q->result = ReadFile(r->fileHandle, q->target, q->bytesToRead, &got, NULL);
        if (!q->result)
            got = 0;  // a failing read ends the file here
    }
    if (r->sourceEncoding == TEXT_FILE_BYTES && got > 0 && q->target[got - 1] == '\r') {
        // Keep a CR LF pair in one chunk.
        DWORD one = 0;
        if (ReadFile(r->fileHandle, q->target + got, 1, &one, NULL) && one == 1)
            got += 1;
    }
    q->target[got] = 0;
    q->bytesRead = got;
    if (q->lineEnds) {
        CArray<DWORD, DWORD>& t = *q->lineEnds;
        t.RemoveAll();
        if (got > 0) {
            t.SetSize(0, got / 10 + 10);
            const char* base = q->target;
            const char* p = base;
            const char* end = base + got;
            bool lfMode = r->eolMode == 1;
            while (p < end) {
                const char* lf = static_cast<const char*>(memchr(p, '\n', end - p));
                if (!lf)
                    break;
                DWORD k = (DWORD)(lf - base);
                if (!lfMode && k > 0 && base[k - 1] == '\r')
                    --k;
                t.Add(k);
                p = lf + 1;
            }
        }
    }
}

void IMP_TextFileStartRead(TEXT_FILE_CLASS* r)
{
    TEXT_READ_REQUEST& q = r->request;
    WaitForSingleObject(r->doneEvent, INFINITE);
    if (r->nextToggle == 1) {
        q.target = r->bufferA;
        q.lineEnds = &r->lineEndsA;
        r->nextToggle = 0;
    } else {
        q.target = r->bufferB;
        q.lineEnds = &r->lineEndsB;
        r->nextToggle = 1;
    }
    q.bytesToRead = r->chunkBytes;
    q.result = 0;
    r->argument = &q;
    SetEvent(r->startEvent);
}

int IMP_TextFileReadPiece(TEXT_FILE_CLASS* r, char* dest, int n)
{
    dest[0] = 0;
    if (n <= 0)
        return 0;
    if (r->sourceMode == 0) {
        if (!r->stream || !fgets(dest, n, r->stream))
            return 0;
        return (int)strlen(dest);
    }
    if (r->sourceMode != 1)
        return 0;
    int copied = 0;
    for (;;) {
        if (r->windowPosition < r->windowLength) {
            long long lf = FindLineEnd(r);
            DWORD stop = lf >= 0 ? (DWORD)lf + 1 : r->windowLength;
            DWORD len = stop - r->windowPosition;
            DWORD room = (DWORD)(n - copied);
            DWORD take = len < room ? len : room;
            memcpy(dest + copied, r->window + r->windowPosition, take);
            copied += (int)take;
            dest[copied] = 0;
            r->windowPosition += take;
            if (lf >= 0 && take == len) {
                if (r->windowTable)
                    ++r->lineEndIndex;
                return copied;
            }
            if (copied >= n)
                return copied;  // the rest of this line comes with the next call
        }
        if (!TakeNextChunk(r, copied))
            return copied;
    }
}

char* IMP_TextFileNextLine(TEXT_FILE_CLASS* r)
{
    r->lineLength = 0;
    r->line[0] = 0;
    r->field[0] = 0;
    r->fieldCount = 0;
    r->scanPosition = 0;
    r->endOfFields = 0;
    bool any = false;
    for (;;) {
        if (r->lineCapacity - r->lineLength < 256) {
            int grown = r->lineCapacity + r->lineCapacity / 4 + 1024;
            r->line = static_cast<char*>(MEM_Realloc(r->line, grown));
            r->lineCapacity = grown;
        }
        int space = r->lineCapacity - r->lineLength - 1;
        int got = IMP_TextFileReadPiece(r, r->line + r->lineLength, space);
        if (got <= 0)
            break;
        any = true;
        r->lineLength += got;
        char* s = r->line;
        int L = r->lineLength;
        if (s[L - 1] != '\n')
            continue;
        if (r->rawFlag == 1) {
            if ((r->eolMode == 0 || r->eolMode == 2) && L >= 2 && s[L - 2] == '\r') {
                r->lineLength = L - 2;
                s[L - 2] = 0;
                break;
            }
            if (r->eolMode == 1 || r->eolMode == 2) {
                r->lineLength = L - 1;
                s[L - 1] = 0;
                break;
            }
            // A lone LF in CR LF mode stays inside the line.
        } else {
            r->lineLength = L - 1;
            s[L - 1] = 0;
            break;
        }
    }
    r->line[r->lineLength] = 0;
    if (!any)
        return NULL;
    if (r->lineCount == 0 && r->lineLength >= 3 && (unsigned char)r->line[0] == 0xEF &&
        (unsigned char)r->line[1] == 0xBB && (unsigned char)r->line[2] == 0xBF) {
        // The UTF-8 byte-order mark a spreadsheet or an editor writes before the first line.
        r->lineLength -= 3;
        memmove(r->line, r->line + 3, (size_t)r->lineLength + 1);
    }
    ++r->lineCount;
    return r->line;
}

void IMP_TextFileSetSeparators(TEXT_FILE_CLASS* r, const char* text)
{
    size_t n = strlen(text);
    r->separators = static_cast<char*>(MEM_Reserve(r->separators, n + 1));
    memset(r->separatorTable, 0, sizeof(r->separatorTable));
    r->blankSeparates = 0;
    int k = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == ' ') {
            r->blankSeparates = 1;
            continue;
        }
        r->separators[k++] = (char)c;
        r->separatorTable[c] = 1;
    }
    r->separators[k] = 0;
    r->separatorCount = k;
}

int IMP_TrimField(char* text)
{
    // Leading: blanks, tabs and full-width blanks, walking double-byte characters whole.
    char* p = text;
    for (;;) {
        if (*p == ' ' || *p == '\t')
            ++p;
        else if ((unsigned char)p[0] == 0x81 && (unsigned char)p[1] == 0x40)
            p += 2;
        else
            break;
    }
    // Trailing: find the end of the last character that is not a blank.
    char* keep = p;
    char* q = p;
    while (*q) {
        unsigned char c = (unsigned char)*q;
        if (SJIS_IsLeadByte(c) && q[1]) {
            if (!(c == 0x81 && (unsigned char)q[1] == 0x40))
                keep = q + 2;
            q += 2;
        } else {
            if (c != ' ' && c != '\t')
                keep = q + 1;
            ++q;
        }
    }
    int len = (int)(keep - p);
    memmove(text, p, len);
    text[len] = 0;
    return len;
}

char* IMP_TextFileNextField(TEXT_FILE_CLASS* r)
{
    r->field[0] = 0;
    const char* s = r->line;
    long long L = r->lineLength;
    long long pos = r->scanPosition;
    bool tabIsSeparator = InSeparators(r, '\t');
    while (pos < L && (s[pos] == ' ' || (!tabIsSeparator && s[pos] == '\t')))
        ++pos;
    if (pos >= L) {
        r->scanPosition = pos;
        r->endOfFields = 1;
        return NULL;
    }
    long long start, stop;
    bool quoted = s[pos] == '"';
    if (quoted) {
        start = pos + 1;
        long long k = start;
        stop = L;
        while (k < L) {
            if (s[k] == '"') {
                if (k + 1 < L && s[k + 1] == '"') {
                    k += 2;
                    continue;
                }
                stop = k;
                break;
            }
            ++k;
        }
        pos = stop < L ? stop + 1 : L;
        if (r->blankSeparates)
            while (pos < L && s[pos] == ' ')
                ++pos;
        if (pos < L && InSeparators(r, (unsigned char)s[pos]))
            ++pos;
    } else {
        start = pos;
        stop = -1;
        long long firstBlank = -1;
        long long k = pos;
        while (k < L) {
            unsigned char c = (unsigned char)s[k];
            if (SJIS_IsLeadByte(c) && k + 1 < L) {
                k += 2;
                continue;
            }
            if (InSeparators(r, c)) {
                stop = k;
                break;
            }
            if (c == ' ' && firstBlank < 0)
                firstBlank = k;
            ++k;
        }
        if (stop < 0 && r->blankSeparates && firstBlank >= 0)
            stop = firstBlank;
        if (stop < 0) {
            stop = L;
            pos = L;
        } else {
            pos = stop + 1;
        }
    }
    r->scanPosition = pos;
    long long len = stop - start;
    if (len + 1 > r->fieldCapacity) {
        r->field = static_cast<char*>(MEM_Reserve(r->field, len + 1));
        r->fieldCapacity = (int)(len + 1);
    }
    memcpy(r->field, s + start, len);
    r->field[len] = 0;
    int n = IMP_TrimField(r->field);
    if (n == 0) {
        r->endOfFields = 1;
        return NULL;
    }
    if (quoted) {
        char* w = r->field;
        for (char* p = r->field; *p; ++p) {
            *w++ = *p;
            if (p[0] == '"' && p[1] == '"')
                ++p;
        }
        *w = 0;
    }
    ++r->fieldCount;
    r->endOfFields = 0;
    return r->field;
}

void IMP_TextFileSplitLine(TEXT_FILE_CLASS* r, CStringArray* fields)
{
    fields->RemoveAll();
    fields->SetSize(0, 20);
    while (r->scanPosition < r->lineLength) {
        char* f = IMP_TextFileNextField(r);
        fields->Add(f ? CString(f) : CString());
    }
}

namespace {
// Reads the next line for the token scanners; false at the end of the file.
bool ScanNextLine(TEXT_FILE_CLASS* r) { return IMP_TextFileNextLine(r) != NULL; }
}  // namespace

char* IMP_TextFileFindText(TEXT_FILE_CLASS* r, const char* text)
{
    size_t n = strlen(text);
    for (;;) {
        if (r->scanPosition < r->lineLength) {
            const char* hit = strstr(r->line + r->scanPosition, text);
            if (hit) {
                r->scanPosition = (hit - r->line) + (long long)n;
                return r->line + r->scanPosition;
            }
        }
        if (!ScanNextLine(r))
            return NULL;
    }
}

char* IMP_TextFileNextQuote(TEXT_FILE_CLASS* r) { return IMP_TextFileFindText(r, "\""); }

char* IMP_TextFileSkipBlanks(TEXT_FILE_CLASS* r)
{
    for (;;) {
        long long p = r->scanPosition;
        while (p < r->lineLength && (r->line[p] == ' ' || r->line[p] == '\t'))
            ++p;
        if (p < r->lineLength) {
            r->scanPosition = p;
            return r->line + p;
        }
        if (!ScanNextLine(r))
            return NULL;
    }
}

long long IMP_TextFileGetSize(TEXT_FILE_CLASS* r)
{
    if (r->sourceMode != 1 || r->fileHandle == INVALID_HANDLE_VALUE)
        return -1;
    WaitReadDone(r);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(r->fileHandle, &size))
        return -1;
    return size.QuadPart;
}

long long IMP_TextFileGetPosition(TEXT_FILE_CLASS* r)
{
    if (r->sourceMode != 1 || r->fileHandle == INVALID_HANDLE_VALUE)
        return -1;
    return r->windowFileOffset + r->windowPosition;
}

// ---- numbers ---------------------------------------------------------------------------

int IMP_TextToInt(const char* text, int* status)
{
    *status = 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    long long v = 0;
    int digits = 0;
    for (; *p; ++p) {
        if (*p == ',' && digits > 0)
            continue;
        if (*p < '0' || *p > '9') {
            *status = 2;
            return INT_MAX;
        }
        ++digits;
        v = v * 10 + (*p - '0');
        if (v > (long long)INT_MAX + 1) {  // beyond 32 bits
            *status = 2;
            return INT_MAX;
        }
    }
    if (digits == 0) {  // an empty text or a lone sign is no number
        *status = 2;
        return INT_MAX;
    }
    v *= sign;
    if (v > INT_MAX) {
        *status = 2;
        return INT_MAX;
    }
    return (int)v;
}

namespace {

double PowerOfTen(int e)
{
    static const double table[21] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1.0,
                                     1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
    if (e >= -10 && e <= 10)
        return table[e + 10];
    unsigned int k = e < 0 ? (unsigned int)(-(long long)e) : (unsigned int)e;
    double result = 1.0, base = 10.0;
    while (k) {
        if (k & 1)
            result *= base;
        k >>= 1;
        if (k)
            base *= base;
    }
    return e < 0 ? 1.0 / result : result;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only blanks (and a line end) from p on.
inline bool OnlyBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return *p == 0;
}

}  // namespace

double IMP_TextToDouble(const char* text, int* status)
{
    // The whole text is one number: blanks around it, a sign, digits with thousands commas in
    // the whole part, a fraction, an exponent. An empty text, a lone sign or point, and anything
    // after the number are refused, as is a value beyond the double range.
    *status = 2;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1.0;
    if (*p == '-') {
        sign = -1.0;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return DBL_MAX;
    double integer = 0.0;
    int integerDigits = 0;  // significant digits of the integer part
    int digits = 0;         // every digit of the mantissa
    unsigned long long fraction = 0;
    int fractionDigits = 0;
    long exponent = 0;
    int state = 0;  // 0 integer part, 1 fraction
    for (;;) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            ++digits;
            if (state == 0) {
                integer = integer * 10.0 + (c - '0');
                if (integerDigits || c != '0')
                    ++integerDigits;
            } else if (fractionDigits < 18) {
                // Digits beyond the 18th lie below the double's precision.
                fraction = fraction * 10 + (unsigned long long)(c - '0');
                ++fractionDigits;
            }
            ++p;
            continue;
        }
        if (state == 0 && c == ',' && digits > 0 && p[1] >= '0' && p[1] <= '9') {
            ++p;
            continue;
        }
        if (state == 0 && c == '.') {
            state = 1;
            ++p;
            continue;
        }
        break;
    }
    if (digits == 0)
        return DBL_MAX;
    if (*p == 'E' || *p == 'e') {
        const char* q = p + 1;
        long esign = 1;
        if (*q == '-' || *q == '+')
            esign = *q++ == '-' ? -1 : 1;
        if (!(*q >= '0' && *q <= '9'))
            return DBL_MAX;
        long e = 0;
        for (; *q >= '0' && *q <= '9'; ++q)
            if (e < 100000)
                e = e * 10 + (*q - '0');
        exponent = esign * e;
        p = q;
    }
    if (!OnlyBlanks(p))
        return DBL_MAX;
    double mantissa = (fractionDigits ? (double)fraction / PowerOfTen(fractionDigits) : 0.0) + integer;
    if (mantissa == 0.0) {
        *status = 0;
        return 0.0 * sign;
    }
    // Keep the scaling inside the double range: the GUI thread traps overflow and underflow.
    long magnitude = exponent + (integerDigits ? integerDigits : 0);
    if (magnitude > 308 || (integerDigits > 300))
        return DBL_MAX;
    *status = 0;
    if (exponent < -270)
        return 0.0;  // below any measure, and far from the subnormal range
    return mantissa * PowerOfTen((int)exponent) * sign;
}
