// The delimited text reader (and the record machinery the PTS reader shares).
//
// Files are read in two passes over the raw bytes in blocks of 32 MiB: the first counts the data
// records, the second parses them straight into the arrays that were sized from the count (the
// records of one block are parsed in parallel; messages are shown afterwards on the calling
// thread).
#include <float.h>
#include <limits.h>
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

#include "sys/diag.h"
#include "data/imp_round.h"
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"
#include "data/progress_calls.h"
#include "data/text_file.h"
#include "data/view_calls.h"
#include "seams/seams_data.h"
#include "survey3d/geo_2d.h"
#include "data/pc_helpers.h"
#include "data/readers/imp_delimited.h"

namespace {

const int kLineBuffer = 256;  // 255 characters of a record and the terminator
const int kFieldBuffer = 25;  // 24 characters of a field and the terminator

struct BLOCK_READER_SETTINGS {
    CString path;
    int decimals;
    char terminator;
    char separator;
    DWORD blockSize;
    long long fileSize;
    long lineCounter;
};

// One record of a block: its bytes (without the terminator) and its line number in the file.
struct RECORD_SPAN {
    const char* start;
    int length;
    long line;
};

// Bytes of the UTF-8 byte-order mark at the start of the file (what a spreadsheet's "CSV UTF-8"
// writes), 0 without one: the records begin after it.
DWORD Utf8MarkLength(HANDLE h)
{
    unsigned char mark[3] = {0, 0, 0};
    DWORD got = 0;
    LARGE_INTEGER at;
    at.QuadPart = 0;
    SetFilePointerEx(h, at, NULL, FILE_BEGIN);
    bool found = ReadFile(h, mark, 3, &got, NULL) && got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
    at.QuadPart = found ? 3 : 0;
    SetFilePointerEx(h, at, NULL, FILE_BEGIN);
    return found ? 3 : 0;
}

// Reads a file block by block and hands the complete records of each block to the visitor;
// the incomplete record at the end of a block is carried to the start of the next read. A
// record longer than a whole block is handed over as it stands (its parser refuses it). The
// visitor returns false to stop the reading. Returns false when the file cannot be opened.
template <class VISIT>
bool ForEachBlock(const BLOCK_READER_SETTINGS& s, VISIT visit)
{
    HANDLE h = CreateFileA(s.path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    Utf8MarkLength(h);
    std::vector<char> buffer(s.blockSize + 1);
    std::vector<RECORD_SPAN> records;
    records.reserve(s.blockSize / 40);
    DWORD carry = 0;
    long line = 0;
    int block = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buffer.data() + carry, s.blockSize - carry, &got, NULL))
            got = 0;
        DWORD total = carry + got;
        records.clear();
        const char* base = buffer.data();
        DWORD start = 0;
        if (got == 0) {
            if (carry > 0)  // the last record without a terminator
                records.push_back({base, (int)carry, ++line});
            if (!records.empty())
                visit(records, block);
            break;
        }
        for (;;) {
            const void* hit = memchr(base + start, s.terminator, total - start);
            if (!hit)
                break;
            DWORD end = (DWORD)((const char*)hit - base);
            records.push_back({base + start, (int)(end - start), ++line});
            start = end + 1;
        }
        if (start == 0 && total == s.blockSize) {
            // No terminator in a whole block: hand it over as one (too long) record.
            records.push_back({base, (int)total, ++line});
            start = total;
        }
        if (!records.empty() && !visit(records, block))
            break;
        ++block;
        carry = total - start;
        if (carry)
            memmove(buffer.data(), base + start, carry);
    }
    CloseHandle(h);
    return true;
}

inline bool IsBlankRecord(const RECORD_SPAN& r)
{
    for (int i = 0; i < r.length; ++i)
        if (r.start[i] != ' ' && r.start[i] != '\t' && r.start[i] != '\r')
            return false;
    return true;
}

// Outcome of one record, collected in the parallel parse.
enum { REC_SKIPPED = -1, REC_PARSED = 0, REC_REFUSED = 1, REC_BAD_COLOUR = 2 };

struct FIELD_CURSOR {
    const char* text;
    int length;
    int position;
    char separator;
    bool longField;  // a field longer than the field buffer was cut
    int longLength;
};

// The next field of the record into buf (at most 24 characters); 1 when there is none.
int NextField(FIELD_CURSOR& c, char* buf)
{
    while (c.position < c.length && c.text[c.position] == ' ' && c.separator != ' ')
        ++c.position;
    if (c.separator == ' ')
        while (c.position < c.length && c.text[c.position] == ' ')
            ++c.position;
    if (c.position >= c.length)
        return 1;
    int start = c.position;
    // Fields are short: a plain scan and copy cost less than the library calls.
    int end = start;
    while (end < c.length && c.text[end] != c.separator)
        ++end;
    const bool hit = end < c.length;
    int len = end - start;
    if (len > kFieldBuffer - 2) {
        if (!c.longField) {
            c.longField = true;
            c.longLength = len;
        }
        if (len > kFieldBuffer - 1)
            len = kFieldBuffer - 1;
    }
    for (int i = 0; i < len; ++i)
        buf[i] = c.text[start + i];
    buf[len] = 0;
    c.position = hit ? end + 1 : c.length;
    return 0;
}

// The common forms of a number, "123" and "-123.456", in [s, e): read by the same steps and to the
// same value as IMP_TextToDouble gives them (an exact whole part, the fraction divided by its power
// of ten). False for any other form, which goes to the full conversion.
inline bool CommonNumber(const char* s, const char* e, double* v)
{
    static const double kPower[11] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    const char* q = s;
    while (q < e && *q == ' ')
        ++q;
    double sign = 1.0;
    if (q < e && *q == '-')
        sign = -1.0;
    if (q < e && (*q == '-' || *q == '+'))
        ++q;
    long long whole = 0;
    int digits = 0;
    while (q < e && *q >= '0' && *q <= '9' && digits < 15) {
        whole = whole * 10 + (*q - '0');
        ++q, ++digits;
    }
    unsigned long long fraction = 0;
    int fractionDigits = 0;
    if (q < e && *q == '.') {
        ++q;
        while (q < e && *q >= '0' && *q <= '9' && fractionDigits < 10) {
            fraction = fraction * 10 + (unsigned long long)(*q - '0');
            ++q, ++fractionDigits;
        }
    }
    // Only blanks may follow the number in its field.
    while (q < e && (*q == ' ' || *q == '\t' || *q == '\r'))
        ++q;
    if (digits + fractionDigits == 0 || !(q == e || *q == 0 || *q == '\n'))
        return false;
    double mantissa = (fractionDigits ? (double)fraction / kPower[fractionDigits] : 0.0) + (double)whole;
    *v = mantissa == 0.0 ? 0.0 * sign : mantissa * sign;
    return true;
}

// A field that holds a number: not empty, not only blanks, and converted without error. A field
// of a common form is read where it stands; any other is copied into the field buffer (cut, with
// its message, when it is too long) and converted in full.
bool FieldNumber(FIELD_CURSOR& c, double* v)
{
    int pos = c.position;
    while (pos < c.length && c.text[pos] == ' ')
        ++pos;
    int end = pos;
    while (end < c.length && c.text[end] != c.separator)
        ++end;
    if (pos < c.length && end - pos <= kFieldBuffer - 2) {
        const char* s = c.text + pos;
        const char* e = c.text + end;
        const char* p = s;
        while (p < e && (*p == ' ' || *p == '\t'))
            ++p;
        int next = end < c.length ? end + 1 : c.length;
        if (p == e || *p == 0 || *p == '\r') {
            c.position = next;
            return false;  // an empty coordinate is a missing value, not 0
        }
        if (CommonNumber(s, e, v)) {
            c.position = next;
            return true;
        }
    }
    char buf[kFieldBuffer];
    if (NextField(c, buf) != 0)
        return false;
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == 0 || *p == '\r')
        return false;
    int status = 0;
    *v = IMP_TextToDouble(buf, &status);
    return status == 0;
}

struct PARSE_TARGET {
    DXYZ* points;
    short* intensities;
    S_PATCH_NORMAL* colours;
    const unsigned char* columns;
    int intensityKind;
    int colourFlag;
    int decimals;
    char separator;
    int lastColumn;          // the last column that is read
    signed char roles[256];  // per column its IMP_COL_* slot, -1 for a column that is dropped
};

// The slot of every column up to the last one that is read.
void PrepareRoles(PARSE_TARGET& t)
{
    t.lastColumn = 0;
    for (int i = 0; i < 7; ++i)
        if ((i < 4 && (i < 3 || t.intensityKind)) || (i >= 4 && t.colourFlag == 1))
            if (t.columns[i] > t.lastColumn)
                t.lastColumn = t.columns[i];
    for (int col = 0; col <= t.lastColumn; ++col) {
        int role = -1;
        for (int i = 0; i < 7; ++i) {
            if (i == IMP_COL_I && !t.intensityKind)
                continue;
            if (i >= IMP_COL_R && t.colourFlag != 1)
                continue;
            if (t.columns[i] == col) {
                role = i;
                break;
            }
        }
        t.roles[col] = (signed char)role;
    }
}

// Parses the point fields of one record into index k: REC_PARSED, REC_REFUSED or REC_BAD_COLOUR.
int ParsePointFields(const PARSE_TARGET& t, const RECORD_SPAN& r, long k, bool* longField, int* longLength)
{
    // A cut field is reported with its own length, also when its record is refused.
    auto noteLong = [&](const FIELD_CURSOR& c) {
        if (c.longField && !*longField) {
            *longField = true;
            *longLength = c.longLength;
        }
    };
    int length = r.length;
    if (length > 0 && r.start[length - 1] == '\r')
        --length;
    if (length > kLineBuffer - 1)
        return REC_REFUSED;  // does not fit the line buffer
    FIELD_CURSOR c = {r.start, length, 0, t.separator, false, 0};
    int needed = 3 + (t.intensityKind ? 1 : 0) + (t.colourFlag == 1 ? 3 : 0);
    if (t.intensityKind)
        t.intensities[k] = 0;
    if (t.colourFlag == 1)
        t.colours[k] = {0, 0, 0};
    int taken = 0;
    bool badColour = false;
    DXYZ& p = t.points[k];
    for (int col = 0; taken < needed && col <= t.lastColumn; ++col) {
        int role = t.roles[col];
        double v = 0.0;
        if (role < 0) {
            char drop[kFieldBuffer];
            NextField(c, drop);  // a column that is read and ignored
            continue;
        }
        bool ok = FieldNumber(c, &v);
        if (role <= IMP_COL_Z) {
            if (!ok) {
                noteLong(c);
                return REC_REFUSED;
            }
            v = IMP_RoundDecimals(v, t.decimals);
            (role == IMP_COL_X ? p.x : role == IMP_COL_Y ? p.y : p.z) = v;
        } else if (role == IMP_COL_I) {
            if (!ok) {
                noteLong(c);
                return REC_REFUSED;
            }
            if (t.intensityKind == 1) {
                if (v < -32768.0 || v > 32767.0) {
                    noteLong(c);
                    return REC_REFUSED;
                }
                t.intensities[k] = (short)(long)v;
            } else {
                double s = IMP_RoundDecimals(v, t.decimals) * 4096.0 - 2048.0;
                if (s < -32768.0) s = -32768.0;
                if (s > 32767.0) s = 32767.0;
                t.intensities[k] = (short)(long)s;
            }
        } else {
            if (!ok || v < 0.0 || v > 255.0) {
                badColour = true;
            } else {
                unsigned char b = (unsigned char)(int)v;
                S_PATCH_NORMAL& rgb = t.colours[k];
                (role == IMP_COL_R ? rgb.r : role == IMP_COL_G ? rgb.g : rgb.b) = b;
            }
        }
        ++taken;
    }
    noteLong(c);
    if (taken < needed)
        return REC_REFUSED;
    return badColour ? REC_BAD_COLOUR : REC_PARSED;
}

CString RecordText(const RECORD_SPAN& r)
{
    int n = r.length;
    if (n > 0 && r.start[n - 1] == '\r')
        --n;
    if (n > kLineBuffer - 1)
        n = kLineBuffer - 1;
    return CString(r.start, n);
}

void ShowRecordError(const RECORD_SPAN& r)
{
    CString text;
    text.Format("ファイルから入力したデータに誤りがあります。\n\n行番号: %d\nデータ行: %s", (int)r.line,
                (const char*)RecordText(r));
    IMP_ShowBox(text, "入力データエラー", MB_ICONSTOP);
}

void ShowLongField(const RECORD_SPAN& r, int length)
{
    CString text;
    text.Format("item_size[ %d ] < Len[ %d ]\n\n行番号: %d\nデータ行: %s", kFieldBuffer, length + 1, (int)r.line,
                (const char*)RecordText(r));
    IMP_ShowBox(text, "Buf size error", MB_ICONSTOP);
}

void ShowBadColour(const RECORD_SPAN& r)
{
    CString text;
    text.Format("色の値が正しくありません（0から255までの数値ではありません）。\n"
                "この点は赤色で登録します。\n\n行番号: %d\nデータ行: %s",
                (int)r.line, (const char*)RecordText(r));
    IMP_ShowBox(text, "入力データエラー", MB_ICONEXCLAMATION);
}

char SeparatorOf(unsigned char s) { return s == 1 ? ' ' : s == 2 ? '\t' : ','; }

long long MeasureFileSize(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return -1;
    _fseeki64(f, 0, SEEK_END);
    long long n = _ftelli64(f);
    fclose(f);
    return n;
}

// One read handle per thread of a parallel read, opened when the thread first reads.
class THREAD_FILES {
public:
    explicit THREAD_FILES(const char* path) : path_(path), handles_((size_t)omp_get_max_threads(), INVALID_HANDLE_VALUE) {}
    ~THREAD_FILES()
    {
        for (HANDLE h : handles_)
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
    }
    THREAD_FILES(const THREAD_FILES&) = delete;
    THREAD_FILES& operator=(const THREAD_FILES&) = delete;
    // Reads `bytes` at `offset` on the calling thread's handle; the number of bytes read.
    size_t ReadAt(char* buffer, size_t bytes, unsigned long long offset)
    {
        size_t t = (size_t)omp_get_thread_num();
        if (t >= handles_.size())
            return 0;
        if (handles_[t] == INVALID_HANDLE_VALUE)
            handles_[t] = CreateFileA(path_, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, NULL);
        if (handles_[t] == INVALID_HANDLE_VALUE)
            return 0;
        return IMP_ReadAt(handles_[t], buffer, bytes, offset);
    }

private:
    const char* path_;
    std::vector<HANDLE> handles_;
};

const size_t kReadPiece = 4u << 20;  // bytes one thread reads at a time into a block
// Bytes one thread reads and counts at a time in the first pass: the piece stays in the thread's
// cache while its record ends are counted.
const size_t kCountPiece = 256u << 10;

// First pass: an upper bound of the data records, the number of record ends (and a last record
// without one). Blank records and PTS count lines are counted too; the second pass leaves them
// out and the arrays are then cut to what it parsed. The pieces of the file are read and counted
// by all threads.
long IndexRecords(const BLOCK_READER_SETTINGS& s, bool pts, bool* opened)
{
    (void)pts;
    *opened = false;
    HANDLE h = CreateFileA(s.path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    *opened = true;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size))
        size.QuadPart = 0;
    char last = s.terminator;
    if (size.QuadPart > 0 && IMP_ReadAt(h, &last, 1, (unsigned long long)size.QuadPart - 1) != 1)
        last = s.terminator;
    CloseHandle(h);
    const long long pieces = (long long)((size.QuadPart + kCountPiece - 1) / kCountPiece);
    const char terminator = s.terminator;
    long long count = 0;
    THREAD_FILES files(s.path);
#pragma omp parallel reduction(+ : count)
    {
        std::unique_ptr<char[]> buffer(new char[kCountPiece]);
#pragma omp for schedule(dynamic, 1)
        for (long long k = 0; k < pieces; ++k) {
            size_t got = files.ReadAt(buffer.get(), kCountPiece, (unsigned long long)k * kCountPiece);
            const char* b = buffer.get();
            long long ends = 0;
            for (size_t i = 0; i < got; ++i)
                ends += b[i] == terminator;
            count += ends;
        }
    }
    if (size.QuadPart > 0 && last != s.terminator)
        ++count;  // the last record has no terminator
    if (count > LONG_MAX)
        count = LONG_MAX;
    DIAG_Trace("Total_read_Data_num = %ld\n", (long)count);
    return (long)count;
}

// The fields of the first data record (after blank records, PTS count lines and the skip
// count); 0 when the file has none.
int FirstRecordFields(const BLOCK_READER_SETTINGS& settings, bool pts, long skip)
{
    BLOCK_READER_SETTINGS s = settings;
    s.blockSize = 1 << 20;  // the first record is near the start
    int fields = 0;
    ForEachBlock(s, [&](const std::vector<RECORD_SPAN>& records, int) {
        for (const RECORD_SPAN& r : records) {
            if (IsBlankRecord(r) || (pts && IMP_IsPtsCountRecord(r.start, r.length)))
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            int length = r.length;
            if (length > 0 && r.start[length - 1] == '\r')
                --length;
            FIELD_CURSOR c = {r.start, length, 0, s.separator, false, 0};
            char buf[kFieldBuffer];
            while (NextField(c, buf) == 0)
                ++fields;
            return false;
        }
        return true;
    });
    return fields;
}

// The format's letters without separators, upper case ("X,Y,Z,I,R,G,B" -> "XYZIRGB").
CString FormatLetters(const char* format)
{
    CString letters;
    for (const char* f = format; *f; ++f)
        if (*f != ',' && *f != ' ')
            letters += (char)(*f >= 'a' && *f <= 'z' ? *f - 32 : *f);
    return letters;
}

// Intensity and colours are taken only from columns the data lines have. One of the program's
// own layouts (X,Y,Z with I and R,G,B or not, as the import dialog proposes them; PTS files come
// in exactly these four) that does not fit the lines is replaced by the layout of their number
// of fields; of any other layout the intensity or colour columns beyond the fields are dropped.
// X, Y and Z stay: a line without them is refused with its line number.
void FitFormatToFields(IMPORT_REQUEST& q, int fields)
{
    if (fields <= 0)
        return;
    unsigned char* col = q.columns;
    bool fits = col[IMP_COL_X] < fields && col[IMP_COL_Y] < fields && col[IMP_COL_Z] < fields &&
                (!q.intensityKind || col[IMP_COL_I] < fields) &&
                (q.colourFlag != 1 || (col[IMP_COL_R] < fields && col[IMP_COL_G] < fields && col[IMP_COL_B] < fields));
    if (fits)
        return;
    CString letters = FormatLetters(q.format);
    if (letters == "XYZ" || letters == "XYZI" || letters == "XYZRGB" || letters == "XYZIRGB") {
        bool intensity = fields == 4 || fields == 5 || fields >= 7;
        bool colour = fields >= 6;
        q.intensityKind = intensity ? 1 : 0;
        q.colourFlag = colour ? 1 : 0;
        col[IMP_COL_X] = 0, col[IMP_COL_Y] = 1, col[IMP_COL_Z] = 2;
        col[IMP_COL_I] = intensity ? 3 : 0;
        unsigned char r = intensity ? 4 : 3;
        col[IMP_COL_R] = colour ? r : 0;
        col[IMP_COL_G] = colour ? (unsigned char)(r + 1) : 0;
        col[IMP_COL_B] = colour ? (unsigned char)(r + 2) : 0;
        return;
    }
    if (q.intensityKind && col[IMP_COL_I] >= fields) {
        q.intensityKind = 0;
        col[IMP_COL_I] = 0;
    }
    if (q.colourFlag == 1 && (col[IMP_COL_R] >= fields || col[IMP_COL_G] >= fields || col[IMP_COL_B] >= fields)) {
        q.colourFlag = 0;
        col[IMP_COL_R] = col[IMP_COL_G] = col[IMP_COL_B] = 0;
    }
}

// The records of one piece of a block, found and parsed by one thread. A piece has cache lines of
// its own: the threads write their pieces side by side.
struct alignas(64) RECORD_PIECE {
    long from, to;                   // bytes of the block
    std::vector<RECORD_SPAN> data;   // its data records; line: the record's number in the piece
    long lines;                      // records of the piece
    long long announced;             // points the PTS count lines of the piece announce
    long firstData;                  // number of data records of the file before the piece
    long lineBase;                   // records of the file before the piece
    long parsed;                     // data records stored
    long refused, longAt, colourAt;  // the first such data record of the piece, -1 for none
    int longLength;
};

// Second pass: parses at most n data records into the indices from `first` on. Gives the number
// parsed, or 0 when a record was refused (after its message). The file is read block by block as
// in the first pass; each block is read, split into records and parsed by all threads in pieces
// that hold whole records, and the messages are shown afterwards in the order of the records.
long ParseRecords(POINT_LAYER_RECORD* layer, BLOCK_READER_SETTINGS& s, long first, long n, bool pts,
                  long long* announced)
{
    *announced = 0;
    IMPORT_REQUEST& q = layer->request;
    PARSE_TARGET t;
    t.columns = q.columns;
    t.intensityKind = q.intensityKind;
    t.colourFlag = q.colourFlag;
    t.decimals = s.decimals;
    t.separator = s.separator;
    PrepareRoles(t);
    t.points = layer->P_array.GetData();
    t.intensities = layer->intensities.GetData();
    t.colours = layer->fileColours.GetData();
    const long skip = pts ? 0 : q.skipCount;
    const char terminator = s.terminator;
    const unsigned long long fileSize = s.fileSize > 0 ? (unsigned long long)s.fileSize : 0;
    std::vector<char> buffer(s.blockSize + 1);
    // Every parallel step wakes its threads, which on a busy machine costs more the more threads
    // there are: the blocks are large, so that the steps are few, and the reading of a block wakes
    // only as many threads as it has slices.
    const int threads = omp_get_max_threads();
    const int P = 4 * threads;
    std::vector<RECORD_PIECE> pieces((size_t)P);
    THREAD_FILES files(s.path);
    long parsed = 0, seen = 0, line = 0;
    bool refused = false, longShown = false, colourShown = false;
    unsigned long long position = 0;
    HANDLE start = CreateFileA(s.path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (start != INVALID_HANDLE_VALUE) {
        position = Utf8MarkLength(start);
        CloseHandle(start);
    }
    DWORD carry = 0;
    for (;;) {
        // Fill the block behind the carried bytes, in slices read by all threads.
        unsigned long long left = fileSize > position ? fileSize - position : 0;
        DWORD want = (DWORD)(left < (unsigned long long)(s.blockSize - carry) ? left : s.blockSize - carry);
        const long slices = (long)((want + kReadPiece - 1) / kReadPiece);
        std::vector<size_t> got((size_t)slices, 0);
        char* base = buffer.data();
        const int readers = (int)(slices < threads ? (slices > 0 ? slices : 1) : threads);
#pragma omp parallel for schedule(dynamic, 1) num_threads(readers)
        for (long k = 0; k < slices; ++k) {
            size_t from = (size_t)k * kReadPiece;
            size_t bytes = want - from < kReadPiece ? want - from : kReadPiece;
            got[(size_t)k] = files.ReadAt(base + carry + from, bytes, position + from);
        }
        DWORD read = 0;
        bool atEnd = want == 0 || position + want >= fileSize;
        for (long k = 0; k < slices; ++k) {
            read += (DWORD)got[(size_t)k];
            if (got[(size_t)k] < (k + 1 < slices ? kReadPiece : want - (size_t)k * kReadPiece)) {
                atEnd = true;  // the file is shorter than measured
                break;
            }
        }
        position += read;
        const DWORD total = carry + read;
        if (total == 0)
            break;
        // The complete records: up to the last terminator, all at the end of the file, and the
        // whole block when it holds no terminator at all (one record too long for any buffer).
        DWORD end = total;
        if (!atEnd) {
            const char* hit = NULL;
            for (DWORD i = total; i > 0; --i)
                if (base[i - 1] == terminator) {
                    hit = base + i - 1;
                    break;
                }
            if (hit)
                end = (DWORD)(hit - base) + 1;
            else if (total < s.blockSize)
                end = 0;
        }
        // Pieces that end after a terminator.
        long bound = 0;
        for (int k = 0; k < P; ++k) {
            RECORD_PIECE& c = pieces[(size_t)k];
            c.from = bound;
            long nominal = (long)((long long)end * (k + 1) / P);
            if (nominal < bound)
                nominal = bound;
            if (k + 1 == P || nominal >= (long)end) {
                bound = (long)end;
            } else {
                const void* hit = memchr(base + nominal, terminator, end - nominal);
                bound = hit ? (long)((const char*)hit - base) + 1 : (long)end;
            }
            c.to = bound;
        }
#pragma omp parallel for schedule(dynamic, 1)
        for (int k = 0; k < P; ++k) {
            RECORD_PIECE& c = pieces[(size_t)k];
            std::vector<RECORD_SPAN> data;
            data.swap(c.data);
            data.clear();
            long lines = 0;
            long long counts = 0;
            const long to = c.to;
            for (long at = c.from; at < to;) {
                long stop = at;
                while (stop < to && base[stop] != terminator)
                    ++stop;
                RECORD_SPAN r = {base + at, (int)(stop - at), lines++};
                if (pts && IMP_IsPtsCountRecord(r.start, r.length))
                    counts += IMP_PtsCountOf(r.start, r.length);
                else if (!IsBlankRecord(r))
                    data.push_back(r);
                at = stop < to ? stop + 1 : to;
            }
            c.lines = lines;
            c.announced = counts;
            c.data.swap(data);
        }
        for (int k = 0; k < P; ++k) {
            RECORD_PIECE& c = pieces[(size_t)k];
            c.lineBase = line;
            c.firstData = seen;
            line += c.lines;
            seen += (long)c.data.size();
            *announced += c.announced;
        }
#pragma omp parallel for schedule(dynamic, 1)
        for (int k = 0; k < P; ++k) {
            RECORD_PIECE& c = pieces[(size_t)k];
            long stored = 0, refusedAt = -1, longAt = -1, colourAt = -1;
            int longLengthAt = 0;
            const RECORD_SPAN* data = c.data.data();
            const long count = (long)c.data.size(), firstData = c.firstData;
            for (long j = 0; j < count; ++j) {
                long index = firstData + j - skip;  // among the records that are not skipped
                if (index < 0 || index >= n)
                    continue;  // skipped, or beyond the count (the file grew since it was counted)
                bool longField = false;
                int longLength = 0;
                int outcome = ParsePointFields(t, data[j], first + index, &longField, &longLength);
                ++stored;
                if (longField && longAt < 0) {
                    longAt = j;
                    longLengthAt = longLength ? longLength : 1;
                }
                if (outcome == REC_REFUSED && refusedAt < 0)
                    refusedAt = j;
                if (outcome == REC_BAD_COLOUR) {
                    t.colours[first + index] = {255, 0, 0};  // the point stays, marked red
                    if (colourAt < 0)
                        colourAt = j;
                }
            }
            c.parsed = stored;
            c.refused = refusedAt;
            c.longAt = longAt;
            c.colourAt = colourAt;
            c.longLength = longLengthAt;
        }
        // The messages in the order of the records, as a reading record by record shows them: a
        // cut field (once per file), then the refusal that ends the reading or the first bad colour.
        for (int k = 0; k < P && !refused; ++k) {
            RECORD_PIECE& c = pieces[(size_t)k];
            auto at = [&](long j) {
                RECORD_SPAN r = c.data[(size_t)j];
                r.line = c.lineBase + r.line + 1;
                return r;
            };
            long longAt = longShown ? -1 : c.longAt;
            long colourAt = colourShown ? -1 : c.colourAt;
            long stop = c.refused >= 0 ? c.refused : LONG_MAX;
            if (longAt >= 0 && longAt <= stop && (colourAt < 0 || longAt <= colourAt)) {
                longShown = true;
                ShowLongField(at(longAt), c.longLength);
                longAt = -1;
            }
            if (colourAt >= 0 && colourAt < stop) {
                colourShown = true;
                ShowBadColour(at(colourAt));
            }
            if (longAt >= 0 && longAt <= stop) {
                longShown = true;
                ShowLongField(at(longAt), c.longLength);
            }
            if (c.refused >= 0) {
                ShowRecordError(at(c.refused));
                refused = true;
            }
            parsed += c.parsed;
            s.lineCounter += c.parsed;
        }
        if (refused)
            break;
        APP_StepProgress(APP_ProgressWindow, parsed);
        carry = total - end;
        if (atEnd || seen - skip >= n)
            break;
        if (carry)
            memmove(base, base + end, carry);
    }
    DIAG_Trace("Total_read_Data_num = %ld, 総データ数 = %ld\n", parsed, first + parsed);
    DIAG_Trace("P_array.GetSize() = %ld\n", (long)layer->P_array.GetSize());
    return refused ? 0 : parsed;
}

}  // namespace

long IMP_ReadDelimitedPoints(POINT_LAYER_RECORD* layer, bool pts)
{
    if (IMP_CheckPointFormat(layer) != 0)
        return 0;
    IMPORT_REQUEST& q = layer->request;
    BLOCK_READER_SETTINGS s;
    s.path = q.filePath;
    s.decimals = pts ? 6 : 3;
    s.terminator = '\n';
    s.separator = SeparatorOf(q.separator);
    s.blockSize = IMP_TEXT_BLOCK_BYTES;
    s.lineCounter = 0;
    s.fileSize = MeasureFileSize(q.filePath);
    if (s.fileSize < 0) {
        IMP_ShowBox("ﾌｧｲﾙをｵｰﾌﾟﾝできません", "エラー確認", MB_ICONSTOP);
        return 0;
    }
    void* w = DATA_ShowWaitWindow("登録準備");
    bool opened = false;
    long n = IndexRecords(s, pts, &opened);
    DATA_CloseWaitWindow(w);
    if (!opened) {
        IMP_ShowBox("ﾌｧｲﾙをｵｰﾌﾟﾝできません", "エラー確認", MB_ICONSTOP);
        return 0;
    }
    long old = layer->Count();
    if (!(n > 0 && (pts || n > q.skipCount)))
        return 0;
    FitFormatToFields(q, FirstRecordFields(s, pts, pts ? 0 : q.skipCount));
    DIAG_Trace("予想入力総点数 = %ld\n", n);
    if (!pts && IMP_CheckPointCapacity(layer, n) != 0)
        return 0;
    IMP_ResizePointArrays(layer, old + n);
    APP_OpenProgress(APP_ProgressWindow, NULL, "ﾃﾞｰﾀ入力中", 0, n, 0, 0, 0.0);
    long long announced = 0;
    long m = ParseRecords(layer, s, old, n, pts, &announced);
    APP_CloseProgress(APP_ProgressWindow);
    if (pts && m > 0 && announced > m) {
        // Fewer points than the count lines announce: the file was cut. Its points are kept and
        // the shortfall is said, as for the binary point files.
        CString text;
        text.Format("点群ファイルの終わりが欠けています。\n\n完全な点レコード %ld 点を入力しました。\n"
                    "不足している点レコード : %ld 点\n\n%s",
                    m, (long)(announced - m > LONG_MAX ? LONG_MAX : announced - m), (const char*)q.filePath);
        IMP_ShowBox(text, "警告", MB_ICONEXCLAMATION);
    }
    if (m != n) {
        if (pts)
            DIAG_Trace("????  ----  resize  TD_num= %ld, 入力総点数 = %ld\n", n, m);
        IMP_ResizePointArrays(layer, old + m);
    }
    DIAG_Trace("入力総点数 = %ld\n", m);
    return m;
}


int IMP_CheckPointFormat(POINT_LAYER_RECORD* layer)
{
    IMPORT_REQUEST& q = layer->request;
    int column = 0;
    int at[8];
    for (int& a : at)
        a = -1;
    enum { X, Y, Z, I, F, R, G, B };
    bool refused = false;
    const char* f = q.format;
    for (; *f; ++f) {
        char c = *f;
        if (c == ',' || c == ' ')
            continue;
        int role = -1;
        switch (c) {
        case 'X': case 'x': role = X; break;
        case 'Y': case 'y': role = Y; break;
        case 'Z': case 'z': case 'H': case 'h': role = Z; break;
        case 'I': case 'i': role = I; break;
        case 'F': case 'f': role = F; break;
        case 'R': case 'r': role = R; break;
        case 'G': case 'g': role = G; break;
        case 'B': case 'b': role = B; break;
        default: break;
        }
        if (role >= 0) {
            if (at[role] >= 0)
                refused = true;
            at[role] = column;
        }
        if (column >= 255)
            refused = true;
        ++column;
    }
    bool anyColour = at[R] >= 0 || at[G] >= 0 || at[B] >= 0;
    bool allColour = at[R] >= 0 && at[G] >= 0 && at[B] >= 0;
    if (at[X] < 0 || at[Y] < 0 || at[Z] < 0 || (anyColour && !allColour))
        refused = true;
    if (refused) {
        IMP_ShowBox("書式に誤りがあります。\n", "発生ｴﾗｰの確認", MB_ICONEXCLAMATION);
        return 1;
    }
    q.intensityKind = at[I] >= 0 ? 1 : at[F] >= 0 ? 2 : 0;
    q.colourFlag = allColour ? 1 : 0;
    q.columns[IMP_COL_X] = (unsigned char)at[X];
    q.columns[IMP_COL_Y] = (unsigned char)at[Y];
    q.columns[IMP_COL_Z] = (unsigned char)at[Z];
    q.columns[IMP_COL_I] = (unsigned char)(at[I] >= 0 ? at[I] : at[F] >= 0 ? at[F] : 0);
    q.columns[IMP_COL_R] = (unsigned char)(allColour ? at[R] : 0);
    q.columns[IMP_COL_G] = (unsigned char)(allColour ? at[G] : 0);
    q.columns[IMP_COL_B] = (unsigned char)(allColour ? at[B] : 0);
    return 0;
}

int IMP_CheckPointCapacity(POINT_LAYER_RECORD* layer, long long add)
{
    MEMORYSTATUSEX status;
    memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    if (!SEAM_GlobalMemoryStatusEx(&status))
        return 0;
    // The points need free physical memory and free address space alike (a status that leaves
    // the address space at 0 does not tell it).
    unsigned long long room = status.ullAvailPhys;
    if (status.ullAvailVirtual != 0 && status.ullAvailVirtual < room)
        room = status.ullAvailVirtual;
    long long possible = (long long)(room / (unsigned long long)(layer->bytesPerPoint > 0 ? layer->bytesPerPoint : 32));
    // The point index is 32-bit: a layer never grows past it either.
    long long indexRoom = (long long)LONG_MAX - layer->Count();
    if (indexRoom < possible)
        possible = indexRoom;
    if (possible >= add)
        return 0;
    CString text, line;
    text = "データの登録が出来ません\n\n";
    line.Format("現在までの登録点数 : %ld\n", layer->Count());
    text += line;
    line.Format("追加可能点数[ %ld ] < 追加しようとした点数[ %ld ]\n", (long)possible, (long)add);
    text += line;
    IMP_ShowBox(text, "メモリー不足", MB_ICONSTOP);
    return 1;
}

long IMP_ReadTextPoints(POINT_LAYER_RECORD* layer) { return IMP_ReadDelimitedPoints(layer, false); }
