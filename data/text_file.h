// Buffered text-file reader: lines and fields of a text file.
//
// Two sources:
//  - threaded file mode (IMP_TextFileOpen): the reader opens the file itself and a read-ahead
//    thread fills one of two 64 MB buffers while the caller parses the other, building the
//    table of line ends of each chunk on the way;
//  - stream mode (IMP_TextFileAttachStream): the caller hands in an open C stream (not owned),
//    read with the run time's line reading.
// Lines and fields are returned as pointers into the reader's own buffers, valid until the next
// call.
#pragma once
#include <stdio.h>
#include <windows.h>

#include "afx.h"
#include "sys/w_lib32.h"

// Bytes asked of one chunk read; the buffer keeps room for the byte after a trailing CR and NUL.
const DWORD TEXT_FILE_CHUNK_BYTES = 0x3FFFFFE;
const DWORD TEXT_FILE_BUFFER_BYTES = 0x4000000;

struct TEXT_READ_REQUEST {
    char* target;              // buffer to fill
    DWORD bytesToRead;         // always the chunk size
    DWORD bytesRead;
    long long fileOffset;      // where the read started, -1 when unknown
    int result;                // result of ReadFile
    CArray<DWORD, DWORD>* lineEnds;  // table to fill, or none
};

class TEXT_FILE_CLASS : public THREAD_CLASS {
public:
    TEXT_FILE_CLASS();
    ~TEXT_FILE_CLASS() override;
    void work(void* argument) override;  // the chunk read, on the read thread

    FILE* stream;
    HANDLE fileHandle;
    unsigned char sourceMode;  // 0 C stream, 1 threaded file, 255 no source
    char* window;
    char* bufferA;
    char* bufferB;
    int nextToggle;            // 0: the next chunk goes to B, 1: to A
    int lineEndIndex;
    CArray<DWORD, DWORD>* windowTable;
    CArray<DWORD, DWORD> lineEndsA;
    CArray<DWORD, DWORD> lineEndsB;
    DWORD windowLength;
    DWORD windowPosition;
    long long windowFileOffset;
    int rawFlag;
    short eolMode;             // 0 CR LF only, 1 LF, 2 CR LF or LF
    int ownSource;
    int lineCapacity;
    int lineLength;
    long long scanPosition;
    char* line;
    int fieldCapacity;
    char* field;
    short fieldCount;
    int separatorCount;
    char* separators;
    unsigned char blankSeparates;
    int lineCount;
    int endOfFields;
    TEXT_READ_REQUEST request;

    // Size of one chunk read (the chunk size; tests lower it to reach chunk boundaries with small
    // files). Never above TEXT_FILE_CHUNK_BYTES.
    DWORD chunkBytes;
    int fileEnded;             // the last chunk read delivered nothing
    // Encoding of a file opened by IMP_TextFileOpen: TEXT_FILE_BYTES as it stands, or UTF-16
    // (found by its byte-order mark), which the chunk read converts to UTF-8: the lines are then
    // UTF-8 text.
    unsigned char sourceEncoding;
    unsigned char separatorTable[256];  // 1 for each separator character (not the blank)
};

// Source encodings.
const unsigned char TEXT_FILE_BYTES = 0;
const unsigned char TEXT_FILE_UTF16LE = 1;
const unsigned char TEXT_FILE_UTF16BE = 2;

// Construction and source.
void IMP_TextFileConstruct(TEXT_FILE_CLASS* reader);
TEXT_FILE_CLASS* IMP_TextFileAttachStream(FILE* stream);  // new reader over an open stream
void IMP_TextFileSetStream(TEXT_FILE_CLASS* reader, FILE* stream);
int IMP_TextFileOpen(TEXT_FILE_CLASS* reader, const char* fileName);  // 0 opened, 1 cannot open
void IMP_TextFileDestroy(TEXT_FILE_CLASS* reader);  // deletes a reader made with new
void IMP_TextFileReset(TEXT_FILE_CLASS* reader, unsigned char mode);
void IMP_TextFileSetSeparators(TEXT_FILE_CLASS* reader, const char* text);
long long IMP_TextFileGetSize(TEXT_FILE_CLASS* reader);
// Reading position for progress: window file offset + window position, or -1 without a file.
long long IMP_TextFileGetPosition(TEXT_FILE_CLASS* reader);

// Lines and fields. A UTF-8 byte-order mark at the start of the file is not part of the first
// line.
char* IMP_TextFileNextLine(TEXT_FILE_CLASS* reader);
char* IMP_TextFileNextField(TEXT_FILE_CLASS* reader);
void IMP_TextFileSplitLine(TEXT_FILE_CLASS* reader, CStringArray* fields);

// Token scanning across lines.
char* IMP_TextFileFindText(TEXT_FILE_CLASS* reader, const char* text);
char* IMP_TextFileNextQuote(TEXT_FILE_CLASS* reader);
char* IMP_TextFileSkipBlanks(TEXT_FILE_CLASS* reader);

// Number parsing: status 0 on success, 2 with 2147483647 / DBL_MAX on a bad character.
int IMP_TextToInt(const char* text, int* status);
double IMP_TextToDouble(const char* text, int* status);

// Internal steps, exposed for the XML reader and the tests.
int IMP_TextFileReadPiece(TEXT_FILE_CLASS* reader, char* destination, int n);
void IMP_TextFileStartRead(TEXT_FILE_CLASS* reader);
void IMP_TextFileReadChunk(TEXT_FILE_CLASS* reader, TEXT_READ_REQUEST* request);
// Trims blanks, full-width blanks and tabs at both ends in place; gives the new length.
int IMP_TrimField(char* text);
