// Save file: byte layout, writers and checked readers, relative references, safe replacement.
#include "data/save_file.h"
#include "mfc/sjis.h"

#include <float.h>
#include <limits.h>
#include <string.h>

#include <new>
#include <vector>

#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "seams/seams_data.h"
#include "data/ctrl_load.h"
#include "data/data_hooks.h"
#include "data/save_commands.h"
#include "data/landxml_register.h"

namespace {
// The hook passes the file before the append flag, LANDXML_ReadIntoData takes them the other way
// round; this function only swaps them.
int ReadLandXmlSurfaces(REGISTERED_DATA_CLASS* d, const char* file, int append) { return LANDXML_ReadIntoData(d, append, file); }

// The results are the ones the restore reads as "nothing loaded": no surfaces, group -1, no
// points. RestoreSections then drops the entries and RestoreWitness removes the group.
int NoSurfaces(REGISTERED_DATA_CLASS*, const char*, int) { return 0; }
void NoFrames(REGISTERED_DATA_CLASS*) {}
int NoControlData(REGISTERED_DATA_CLASS*, const char*) { return -1; }
int NoWitnessPoints(WITNESS_GROUP_RECORD*, const char*) { return 0; }
}  // namespace

constexpr SAVE_LOADER_HOOKS SAVE_NullLoaderHooks = {NoSurfaces, NoFrames, NoControlData, NoWitnessPoints};
SAVE_LOADER_HOOKS SAVE_LoaderHooks = {ReadLandXmlSurfaces, NoFrames, CTRL_LoadControlDataFile, NoWitnessPoints};

namespace {


// Points per file-layer call.
const long long kWritePiece = 16666666;
// Pieces count elements, not bytes: 2,500,000 points are read as 1,000,000, 1,000,000 and 500,000.
const long long kReadPiece = 1000000;
// Upper bound of the block lists of one layer (a damaged header cannot ask for more).
const long long kMaxBlockLists = 1LL << 24;

// No element is copied, so a large point cloud changes owner without a second allocation. Both
// objects stay valid after the exchange, and each destructor frees what its object then holds.
template <class T>
void SwapObjects(T& a, T& b)
{
    // The containers hold no pointers to themselves: their bytes can be exchanged.
    alignas(T) unsigned char tmp[sizeof(T)];
    memcpy(tmp, (void*)&a, sizeof(T));
    memcpy((void*)&a, (void*)&b, sizeof(T));
    memcpy((void*)&b, tmp, sizeof(T));
}

void ShowError(const char* text, const char* caption) { MSG_ErrorBox(text, caption); }

// Every allocation of a restore passes here first (a test's failure comes from here); a failed
// allocation throws std::bad_alloc, which the restore turns into its memory message.
void Allocating()
{
    if (SEAM_RestoreAllocation)
        SEAM_RestoreAllocation();
}

// Bytes that can still be allocated: the free physical memory, and no more than the free address
// space; -1 when the system does not tell.
long long FreeMemory()
{
    MEMORYSTATUSEX status;
    memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    if (!SEAM_GlobalMemoryStatusEx(&status))
        return -1;
    // A status that leaves the address space at 0 does not tell it.
    unsigned long long room = status.ullAvailPhys;
    // With 8 GB of free memory but 1 GB of free address space, as a 32-bit process may have, the
    // answer is 1 GB.
    if (status.ullAvailVirtual != 0 && status.ullAvailVirtual < room)
        room = status.ullAvailVirtual;
    // The cap keeps the conversion from giving a negative number, which SAVE_ReadFile would take
    // for "not known".
    return room > (unsigned long long)LLONG_MAX ? LLONG_MAX : (long long)room;
}

// ---- writing ---------------------------------------------------------------------------

void Put(FILE_RECORD* f, const void* p, size_t bytes)
{
    if (bytes)
        FILE_Write(p, 1, bytes, f);
}

// The bytes are written as they stand in memory, so the type of the argument fixes the width in
// the file: changing a field's type changes the format and needs the same change in the reader.
template <class T>
void PutValue(FILE_RECORD* f, const T& v)
{
    Put(f, &v, sizeof v);
}

// An array of exactly n elements: missing elements are written as zeros.
template <class T, class A>
void PutArray(FILE_RECORD* f, const CArray<T, A>& a, long long n, long long piece)
{
    // With n = 5 and an array of 3, the 3 elements are written and 2 zero elements follow, so the
    // reader finds the 5 it expects. Elements beyond n are not written.
    long long have = a.GetSize() < n ? a.GetSize() : n;
    // The piece must be above zero or the loop would not advance. Callers that pass the count
    // itself as the piece do so only when it is at least 1.
    for (long long i = 0; i < have; i += piece) {
        long long k = have - i < piece ? have - i : piece;
        FILE_Write(a.GetData() + i, sizeof(T), (size_t)k, f);
    }
    if (have < n) {
        T zero;
        memset((void*)&zero, 0, sizeof zero);
        for (long long i = have; i < n; ++i)
            PutValue(f, zero);
    }
}


// The fields are written one by one, so padding inside the structure does not reach the file. The
// order has to stay the same as in TakeStyle.
void PutStyle(FILE_RECORD* f, const DATA_SURFACE_STYLE& s)
{
    PutValue(f, s.surfaceFlag);
    PutValue(f, s.surfaceColour);
    PutValue(f, s.tinLineShown);
    PutValue(f, s.tinLineColour);
    PutValue(f, s.outlineShown);
    PutValue(f, s.outlineColour);
}

// ---- reading ---------------------------------------------------------------------------

void Fail(SAVE_INPUT* in, const char* what)
{
    // Only the first problem is kept: once failed is set, the later reads fail too, and their
    // messages would hide the cause.
    if (!in->failed) {
        in->failed = 1;
        in->problem = what;
    }
}

// True when the file still holds the bytes; a damaged count fails here, before any allocation.
bool Need(SAVE_INPUT* in, long long count, long long size, const char* what)
{
    if (in->failed)
        return false;
    // Dividing the bytes left avoids an overflow in count * size. With 100 bytes left and a size
    // of 24, 100 / 24 = 4, so a count of 5 is refused. A size of 0 passes.
    if (count < 0 || size < 0 || (size && count > (in->size - in->position) / size)) {
        Fail(in, what);
        return false;
    }
    return true;
}

// Reads count items and moves position only when all have arrived, so position keeps pace with the
// file and Need can rely on it. After an earlier failure it returns false without touching the
// file.
bool Take(SAVE_INPUT* in, void* p, long long count, long long size, const char* what)
{
    if (!Need(in, count, size, what))
        return false;
    long long bytes = count * size;
    if (bytes == 0)
        return true;
    errno = 0;
    FILE_Layer.lastError = 0;
    size_t got = FILE_Read(p, (size_t)size, (size_t)count, in->file);
    if ((long long)got != count) {
        Fail(in, "ファイルが途中で終わっています。");
        return false;
    }
    in->position += bytes;
    return true;
}

template <class T>
bool TakeValue(SAVE_INPUT* in, T* v, const char* what)
{
    return Take(in, v, 1, sizeof(T), what);
}

template <class T, class A>
bool TakeArray(SAVE_INPUT* in, CArray<T, A>* a, long long n, long long piece, const char* what)
{
    // The whole count is checked before SetSize, so a damaged number cannot cause a huge
    // allocation. Take then checks and reads piece by piece. On a failure the array is left partly
    // filled, and the restore discards it.
    if (!Need(in, n, sizeof(T), what))
        return false;
    Allocating();
    a->SetSize((INT_PTR)n);
    for (long long i = 0; i < n; i += piece) {
        long long k = n - i < piece ? n - i : piece;
        if (!Take(in, a->GetData() + i, k, sizeof(T), what))
            return false;
    }
    return true;
}


bool TakeStyle(SAVE_INPUT* in, DATA_SURFACE_STYLE* s)
{
    return TakeValue(in, &s->surfaceFlag, "表示") && TakeValue(in, &s->surfaceColour, "表示") && TakeValue(in, &s->tinLineShown, "表示") &&
           TakeValue(in, &s->tinLineColour, "表示") && TakeValue(in, &s->outlineShown, "表示") && TakeValue(in, &s->outlineColour, "表示");
}

// A count read from the file: not negative, and the file holds at least size bytes per item.
bool CheckCount(SAVE_INPUT* in, long long n, long long size, const char* what)
{
    if (n < 0) {
        Fail(in, what);
        return false;
    }
    return Need(in, n, size, what);
}

bool AtEnd(const SAVE_INPUT* in) { return in->position >= in->size; }

bool ReadLayerBlocks(POINT_LAYER_RECORD* layer, SAVE_INPUT* in, long long n)
{
    BLOCK_DIVISION& d = layer->division;
    BLOCK_DIVISION_HEADER& header = d;
    if (!TakeValue(in, &header, "ブロック分割"))
        return false;
    if (d.Xd < 0 || d.Yd < 0 || d.Zd < 0) {
        Fail(in, "ブロック分割の数が正しくありません。");
        return false;
    }
    long long lists = (long long)d.Xd * d.Yd;
    // Comparing with the quotient avoids an overflow in the product. With Xd = Yd = 4096 there are
    // 16,777,216 lists per level; for Zd = 2 the limit is 8,388,608, so the header is refused.
    if (d.Zd && lists > kMaxBlockLists / d.Zd) {
        Fail(in, "ブロック分割の数が正しくありません。");
        return false;
    }
    lists *= d.Zd;
    // Even an empty list takes the 4 bytes of its count, so fewer than lists * 4 bytes left means
    // a wrong header.
    if (lists > kMaxBlockLists || !Need(in, lists, 4, "ブロック分割の数が正しくありません。"))
        return false;
    {
        Allocating();
        d.blocks.SetSize(d.Zd);
        for (int z = 0; z < d.Zd; ++z) {
            Allocating();
            d.blocks[z].SetSize(d.Xd);
            for (int x = 0; x < d.Xd; ++x) {
                Allocating();
                d.blocks[z][x].SetSize(d.Yd);
            }
        }
        // The order x, y, z has to match the loops of SAVE_WriteLayer: nothing in the file names
        // the block a list belongs to.
        for (int x = 0; x < d.Xd; ++x)
            for (int y = 0; y < d.Yd; ++y)
                for (int z = 0; z < d.Zd; ++z) {
                    long c = 0;
                    if (!TakeValue(in, &c, "ブロック"))
                        return false;
                    if (c < 0 || c > n) {
                        Fail(in, "ブロックの点数が正しくありません。");
                        return false;
                    }
                    BLOCK_INDEX_LIST& list = d.blocks[z][x][y];
                    if (!TakeArray(in, &list, c, c ? c : 1, "ブロック"))
                        return false;
                    const long* p = list.GetData();
                    // Indices have to lie in 0 to n - 1, as they point into P_array. A wrong one
                    // is found here, not later when the block is used.
                    for (int i = 0; i < c; ++i)
                        if (p[i] < 0 || p[i] >= n) {
                            Fail(in, "ブロックの点番号が正しくありません。");
                            return false;
                        }
                }
    }
    return true;
}

// Moves what a fully read state holds into the registered state.
template <class T, class A>
void TakeOver(CArray<T, A>& to, CArray<T, A>& from)
{
    SwapObjects(to, from);
}

void ComputeExtent(REGISTERED_DATA_CLASS* d)
{
    // Without layers the saved z range stays, so that a restored state saves the same again.
    if (d->pointLayers.GetSize() == 0)
        return;
    // The z range starts inverted, so the first layer sets both bounds. The x and y ranges start
    // from the saved extent and can only grow.
    d->extent[4] = DBL_MAX;
    d->extent[5] = -DBL_MAX;
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i) {
        const POINT_LAYER_RECORD& l = d->pointLayers[i];
        if (l.P_array.GetSize() > 0) {
            if (l.min_x < d->extent[0]) d->extent[0] = l.min_x;
            if (l.max_x > d->extent[1]) d->extent[1] = l.max_x;
            if (l.min_y < d->extent[2]) d->extent[2] = l.min_y;
            if (l.max_y > d->extent[3]) d->extent[3] = l.max_y;
        }
        if (l.min_z < d->extent[4]) d->extent[4] = l.min_z;
        if (l.max_z > d->extent[5]) d->extent[5] = l.max_z;
    }
}

// Tries the file before the file layer opens it: a file the layer cannot open is an error that
// ends the program there, while a save or restore that cannot start only ends the command.
bool ProbeFile(const char* path, bool write, const char* caption)
{
    // CREATE_ALWAYS empties a file that is already there, so a write probe must be given a name
    // whose content may be lost; SAVE_WriteFile passes the ".tmp" name.
    HANDLE h = CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, NULL,
                           write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return true;
    }
    // Taken before anything else is called, since later calls may overwrite the last error.
    DWORD code = GetLastError();
    CString t;
    t.Format("ファイル[ %s ]を%sできません。\n%s", path, write ? "作成" : "開くことが", DIAG_FormatSystemError(code));
    ShowError(t, caption);
    return false;
}

bool IsAbsolute(const char* p)
{
    // "C:\a", "C:a", "\\server\a", "\a" and "/a" count as absolute. The p[0] tests come first, so
    // an empty text is not read past its end.
    return (p[0] && p[1] == ':') || (p[0] == '\\' && p[1] == '\\') || p[0] == '\\' || p[0] == '/';
}

CString FullPath(const char* path)
{
    char buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path, sizeof buffer, buffer, NULL);
    if (n == 0 || n >= sizeof buffer)
        return CString(path);
    return CString(buffer);
}

CString LastComponent(const char* path)
{
    CStringArray parts;
    SAVE_SplitPath(path, &parts);
    return parts.GetSize() ? parts[parts.GetSize() - 1] : CString(path);
}

}  // namespace

// ---- paths -----------------------------------------------------------------------------

int SAVE_SplitPath(const char* path, CStringArray* parts)
{
    // "C:\work\site\a.rvd" gives "C:", "work", "site" and "a.rvd", and the result is 4. Leading,
    // doubled and trailing separators give no empty parts.
    parts->RemoveAll();
    const unsigned char* p = (const unsigned char*)path;
    CString cur;
    while (*p) {
        // A Shift-JIS character is taken whole, because its second byte may be 0x5C and would
        // otherwise split the name. A lead byte at the very end is treated as a single byte.
        if (SJIS_IsLeadByte(*p) && p[1]) {
            cur += CString((const char*)p, 2);
            p += 2;
            continue;
        }
        if (*p == '\\' || *p == '/') {
            if (!cur.IsEmpty())
                parts->Add(cur);
            cur.Empty();
        } else {
            cur += (char)*p;
        }
        ++p;
    }
    if (!cur.IsEmpty())
        parts->Add(cur);
    return (int)parts->GetSize();
}

CString SAVE_RootOfSavePath(const char* savePath)
{
    CStringArray parts;
    SAVE_SplitPath(FullPath(savePath), &parts);
    // file, its folder, and above it the root; a bare drive has no folder above.
    if (parts.GetSize() < 3)
        return CString();
    CString root;
    // SAVE_SplitPath drops the leading backslashes, so a network path has to be recognised from
    // the original text.
    bool unc = savePath[0] == '\\' && savePath[1] == '\\';
    if (unc) {
        if (parts.GetSize() < 5)  // \\server\share\folder\file: no folder above the share
            return CString();
        // One backslash here and the one the loop puts before the first part make up the leading
        // pair: "\\srv\share\job\site\a.rvd" gives "\\srv\share\job".
        root = "\\";
    }
    // The last two parts, folder and file, are left off: "C:\work\site\a.rvd" gives "C:\work", and
    // "C:\site\a.rvd" gives "C:".
    for (INT_PTR i = 0; i + 2 < parts.GetSize(); ++i) {
        if (i || unc)
            root += "\\";
        root += parts[i];
    }
    return root;
}

int SAVE_MakeRelativePath(REGISTERED_DATA_CLASS* data, const char* path, CString* out, int show)
{
    *out = path;
    if (data->rootFolder.IsEmpty())
        return 0;
    CStringArray root, file;
    SAVE_SplitPath(FullPath(data->rootFolder), &root);
    SAVE_SplitPath(FullPath(path), &file);
    bool below = file.GetSize() > root.GetSize() && root.GetSize() > 0;
    // Whole components are compared, without regard to case: for the root "C:\work",
    // "c:\WORK\site\a.xml" is below and gives "site\a.xml", while "C:\work2\a.xml" is not.
    for (INT_PTR i = 0; below && i < root.GetSize(); ++i)
        below = lstrcmpiA(root[i], file[i]) == 0;
    if (below) {
        CString rel;
        for (INT_PTR i = root.GetSize(); i < file.GetSize(); ++i) {
            if (i > root.GetSize())
                rel += "\\";
            rel += file[i];
        }
        *out = rel;
        return 0;
    }
    if (show) {
        CString text;
        text.Format("ファイル [ %s ]  が\nルートフォルダー[  %s  ]の下に存在しません\nこのまま保存すると復元出来ません\n\n"
                    "全ての登録データを同じフォルダー下においてから登録し直してから保存して下さい\n",
                    path, (const char*)data->rootFolder);
        MSG_Box(APP_BoxOwner(), text, "復元出来なくなります", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    }
    return 1;
}

CString SAVE_JoinRoot(const REGISTERED_DATA_CLASS* data, const char* stored)
{
    // The root comes from where the save file lies when it is read, so a folder tree moved as a
    // whole still works: with "D:\new" as root, "site\a.xml" becomes "D:\new\site\a.xml".
    if (IsAbsolute(stored) || data->rootFolder.IsEmpty())
        return CString(stored);
    return data->rootFolder + "\\" + stored;
}

// ---- writers ---------------------------------------------------------------------------

int SAVE_WriteString(FILE_RECORD* f, const char* text)
{
    size_t n = strlen(text);
    // SAVE_MAX_STRING must not exceed 32767, because the length is stored as a short.
    if (n > (size_t)SAVE_MAX_STRING) {
        CString t;
        t.Format("文字列が長すぎるため保存できません（%d バイトまで）\n[ %.64s... ]", SAVE_MAX_STRING, text);
        ShowError(t, "保存できません");
        return 1;
    }
    short len = (short)n;
    // The text has no terminating NUL in the file: "abc" takes 5 bytes, a length of 3 and three
    // characters.
    PutValue(f, len);
    Put(f, text, n);
    return 0;
}

// SAVE_ReadLayer reads the same items in the same order; the two must be changed together, with
// SAVE_VERSION, since no item carries a mark of its own.
int SAVE_WriteLayer(POINT_LAYER_RECORD* l, FILE_RECORD* f)
{
    const long long n = l->P_array.GetSize();
    if (n > INT_MAX) {
        ShowError("点群の点数が多すぎるため保存できません", "保存できません");
        return 1;
    }
    int N = (int)n;
    PutValue(f, N);
    // An empty layer consists of its count alone; its spacing and ranges are not stored.
    if (N == 0)
        return 0;
    PutArray(f, l->P_array, N, kWritePiece);
    unsigned char fileColours = l->fileColours.GetSize() > 0 ? 1 : 0;
    PutValue(f, fileColours);
    if (fileColours)
        PutArray(f, l->fileColours, N, N);
    // These two arrays have no flag of their own, so N elements are written even if the layer
    // holds fewer; the gaps are zeros.
    PutArray(f, l->elevationColours, N, N);
    PutArray(f, l->intensityColours, N, N);
    int M = (int)l->intensities.GetSize();
    PutValue(f, M);
    if (M >= 1)
        PutArray(f, l->intensities, M, M);
    const BLOCK_DIVISION& d = l->division;
    // A negative dimension is stored as 0, since the reader refuses a negative one.
    long Xd = d.Xd > 0 ? d.Xd : 0, Yd = d.Yd > 0 ? d.Yd : 0, Zd = d.Zd > 0 ? d.Zd : 0;
    BLOCK_DIVISION_HEADER header = d;
    header.Xd = Xd;
    header.Yd = Yd;
    header.Zd = Zd;
    PutValue(f, header);
    std::vector<long> gathered;
    auto flush = [&]() {
        if (!gathered.empty())
            FILE_Write(gathered.data(), sizeof(long), gathered.size(), f);
        gathered.clear();
    };
    for (long x = 0; x < Xd; ++x)
        for (long y = 0; y < Yd; ++y)
            for (long z = 0; z < Zd; ++z) {
                const BLOCK_INDEX_LIST* list = NULL;
                // The dimensions can be larger than the arrays really filled. Such a block is
                // written with a count of 0, so the reader still finds Xd * Yd * Zd lists.
                if (z < d.blocks.GetSize() && x < d.blocks[z].GetSize() && y < d.blocks[z][x].GetSize())
                    list = &d.blocks[z][x][y];
                // Counts and short lists are gathered so that a grid of many small blocks is
                // not written one number per call.
                long c = list ? (long)list->GetSize() : 0;
                gathered.push_back(c);
                if (c <= 4096) {
                    if (c)
                        gathered.insert(gathered.end(), list->GetData(), list->GetData() + c);
                    // 1 << 18 is 262,144 numbers, about 1 MB with the 4-byte long of Windows.
                    if (gathered.size() >= (1u << 18))
                        flush();
                } else {
                    // The gathered numbers end with this list's count, so they have to go out
                    // before the long list is written directly; otherwise the count would follow
                    // its indices.
                    flush();
                    FILE_Write(list->GetData(), sizeof(long), (size_t)c, f);
                }
            }
    flush();
    PutValue(f, l->spacing);
    double box[6] = {l->min_x, l->max_x, l->min_y, l->max_y, l->min_z, l->max_z};
    Put(f, box, sizeof box);
    PutValue(f, l->exist_resio);
    return 0;
}

int SAVE_WritePointClouds(REGISTERED_DATA_CLASS* d, FILE_RECORD* f)
{
    INT_PTR n = d->pointLayers.GetSize();
    // The count is stored as a short, so more than 32767 layers are refused instead of being cut
    // off.
    if (n > 32767) {
        ShowError("点群レイヤが多すぎるため保存できません", "保存できません");
        return 1;
    }
    short count = (short)n;
    PutValue(f, count);
    if (n == 0)
        return 0;
    for (INT_PTR i = 0; i < n; ++i)
        if (SAVE_WriteLayer(&d->pointLayers[i], f))
            return 1;
    const DATA_POINT_DISPLAY& b = d->pointDisplay;
    PutValue(f, b.shown);
    PutValue(f, b.perLayerColour);
    PutValue(f, b.third);
    PutValue(f, b.colourKind);
    PutValue(f, b.colour);
    for (INT_PTR i = 0; i < n; ++i) {
        DATA_POINT_LAYER_ENTRY empty;
        empty.shown = 1;
        empty.colourKind = 0;
        empty.colour = 0;
        // The reader expects an entry for each layer, so a layer without one gets an empty name,
        // shown = 1 and zeros.
        const DATA_POINT_LAYER_ENTRY& e = i < d->pointEntries.GetSize() ? d->pointEntries[i] : empty;
        if (SAVE_WriteString(f, e.name))
            return 1;
        PutValue(f, e.shown);
        PutValue(f, e.colourKind);
        PutValue(f, e.colour);
    }
    return 0;
}

int SAVE_WriteExtent(REGISTERED_DATA_CLASS* d, FILE_RECORD* f)
{
    // This section has no count: the reader takes a fixed number of bytes, the saved block and six
    // doubles.
    Put(f, d->savedBlock, sizeof d->savedBlock);
    Put(f, d->extent, sizeof d->extent);
    return 0;
}

int SAVE_WriteSurfaces(REGISTERED_DATA_CLASS* d, FILE_RECORD* f)
{
    INT_PTR n = d->tinEntries.GetSize();
    short count = (short)(n > 32767 ? 32767 : n);
    PutValue(f, count);
    if (count == 0)
        return 0;
    PutValue(f, d->tinDisplay.shown);
    PutStyle(f, d->tinDisplay.style);
    for (INT_PTR i = 0; i < count; ++i) {
        const DATA_TIN_ENTRY& e = d->tinEntries[i];
        CString rel;
        // An entry without a file keeps an empty reference but still stores its name and style. A
        // file outside the root folder stops the save, since SAVE_MakeRelativePath has then told
        // the user.
        if (!e.file.IsEmpty() && SAVE_MakeRelativePath(d, e.file, &rel, 1))
            return 1;
        if (SAVE_WriteString(f, rel) || SAVE_WriteString(f, e.name))
            return 1;
        PutStyle(f, e.style);
    }
    return 0;
}

int SAVE_WriteSections(REGISTERED_DATA_CLASS* d, FILE_RECORD* f)
{
    // One record per layer entry: a group with several control-data sets has an entry for each,
    // and every entry names its file, so that no group is left out.
    INT_PTR n = d->sectionGroups.GetSize();
    if (d->sectionEntries.GetSize() > n)
        n = d->sectionEntries.GetSize();
    short count = (short)(n > 32767 ? 32767 : n);
    PutValue(f, count);
    if (count == 0)
        return 0;
    const DATA_SECTION_DISPLAY& b = d->sectionDisplay;
    PutValue(f, b.shown);
    PutValue(f, b.displayMode);
    PutValue(f, b.centreLineShown);
    PutValue(f, b.sectionLinesShown);
    Put(f, b.colours, sizeof b.colours);
    PutValue(f, b.optionFlag);
    PutValue(f, b.width);
    for (INT_PTR i = 0; i < count; ++i) {
        // A record without a file is an empty string and nothing more, 2 bytes in all;
        // ReadSectionSection goes on to the next record as soon as it finds one.
        if (i >= d->sectionEntries.GetSize() || d->sectionEntries[i].file.IsEmpty()) {
            if (SAVE_WriteString(f, ""))
                return 1;
            continue;
        }
        const SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        CString rel;
        if (SAVE_MakeRelativePath(d, e.file, &rel, 1))
            return 1;
        if (SAVE_WriteString(f, rel) || SAVE_WriteString(f, e.name))
            return 1;
        PutValue(f, e.group);
        PutValue(f, e.alignmentSet);
        PutValue(f, e.alignment);
        PutValue(f, e.shown);
    }
    return 0;
}

int SAVE_WriteWitnessPoints(REGISTERED_DATA_CLASS* d, FILE_RECORD* f)
{
    INT_PTR n = d->witnessGroups.GetSize();
    short count = (short)(n > 32767 ? 32767 : n);
    PutValue(f, count);
    if (count == 0)
        return 0;
    const DATA_WITNESS_DISPLAY& b = d->witnessDisplay;
    PutValue(f, b.shown);
    PutValue(f, b.perGroupColour);
    PutValue(f, b.colour);
    PutValue(f, b.markSize);
    for (INT_PTR i = 0; i < count; ++i) {
        const WITNESS_GROUP_RECORD& g = d->witnessGroups[i];
        if (g.folder.IsEmpty()) {
            if (SAVE_WriteString(f, ""))
                return 1;
            continue;
        }
        CString rel;
        if (SAVE_MakeRelativePath(d, g.folder, &rel, 1))
            return 1;
        // Only the name of the point file is stored; the group itself keeps its full path.
        if (SAVE_WriteString(f, rel) || SAVE_WriteString(f, LastComponent(g.file)))
            return 1;
        DATA_WITNESS_ENTRY empty;
        empty.shown = 1;
        empty.colour = 0;
        const DATA_WITNESS_ENTRY& e = i < d->witnessEntries.GetSize() ? d->witnessEntries[i] : empty;
        if (SAVE_WriteString(f, e.name))
            return 1;
        PutValue(f, e.shown);
        PutValue(f, e.colour);
    }
    return 0;
}

// ---- readers ---------------------------------------------------------------------------

bool SAVE_ReadString(SAVE_INPUT* in, CString* text)
{
    short len = 0;
    if (!TakeValue(in, &len, "文字列"))
        return false;
    // Checked before the read, because the length decides how much goes into the fixed buffer
    // below; the extra byte there is for the NUL.
    if (len < 0 || len > SAVE_MAX_STRING) {
        Fail(in, "文字列の長さが正しくありません。");
        return false;
    }
    char buffer[SAVE_MAX_STRING + 1];
    if (!Take(in, buffer, len, 1, "文字列"))
        return false;
    buffer[len] = 0;
    *text = buffer;  // up to the first NUL byte
    return true;
}

bool SAVE_ReadLayer(POINT_LAYER_RECORD* l, SAVE_INPUT* in)
{
    int N = 0;
    if (!TakeValue(in, &N, "点数"))
        return false;
    if (N < 0) {
        Fail(in, "点数が正しくありません。");
        return false;
    }
    if (!TakeArray(in, &l->P_array, N, kReadPiece, "点群の点数がファイルの大きさを超えています。"))
        return false;
    if (N == 0)
        return true;
    unsigned char flag = 0;
    if (!TakeValue(in, &flag, "色"))
        return false;
    // Only 0 and 1 are written by SAVE_WriteLayer, so another value shows that the data are
    // damaged.
    if (flag > 1) {
        Fail(in, "色の区分が正しくありません。");
        return false;
    }
    // The result is not tested: a failure stays set in the input, so the next tested read returns
    // false. The same holds for the arrays that follow.
    if (flag)
        TakeArray(in, &l->fileColours, N, N, "色");
    else
        l->fileColours.RemoveAll();
    // A restored layer has no import of its own: what it carries is what the save holds.
    l->request.colourFlag = flag ? 1 : 0;
    TakeArray(in, &l->elevationColours, N, N, "色");
    TakeArray(in, &l->intensityColours, N, N, "色");
    int M = 0;
    if (!TakeValue(in, &M, "反射強度"))
        return false;
    if (M < 0) {
        Fail(in, "反射強度の数が正しくありません。");
        return false;
    }
    if (M >= 1)
        TakeArray(in, &l->intensities, M, M, "反射強度");
    l->request.intensityKind = M >= 1 ? 1 : 0;
    if (!ReadLayerBlocks(l, in, N))
        return false;
    double box[6];
    TakeValue(in, &l->spacing, "統計");
    Take(in, box, 6, sizeof(double), "統計");
    TakeValue(in, &l->exist_resio, "統計");
    l->min_x = box[0];
    l->max_x = box[1];
    l->min_y = box[2];
    l->max_y = box[3];
    l->min_z = box[4];
    l->max_z = box[5];
    return !in->failed;
}

namespace {

// A save file read whole before it replaces the registered state.
struct SAVE_LOADED {
    CArray<POINT_LAYER_RECORD, POINT_LAYER_RECORD&> pointLayers;
    CArray<DATA_POINT_LAYER_ENTRY, DATA_POINT_LAYER_ENTRY&> pointEntries;
    // The four display blocks start as copies of the registered ones, so a file whose section is
    // empty or absent leaves the present settings in place.
    DATA_POINT_DISPLAY pointDisplay;
    DATA_TIN_DISPLAY tinDisplay;
    DATA_SECTION_DISPLAY sectionDisplay;
    DATA_WITNESS_DISPLAY witnessDisplay;
    unsigned char savedBlock[8];
    double extent[6];
};

// The file member holds the stored reference until RestoreSurfaces replaces it with the full path.
struct SAVED_SURFACE {
    CString file, name;
    DATA_SURFACE_STYLE style;
};

struct SAVED_SECTION {
    CString file;
    CString name;
    // The group is the number at the time of saving. It is read to get past its bytes;
    // RestoreSections uses the group that the loader returns.
    short group, alignmentSet, alignment;
    unsigned char shown;
};

struct SAVED_WITNESS {
    CString folder, pointFile;
    DATA_WITNESS_ENTRY entry;
};

// The file references of a save file, read before anything is loaded.
struct SAVED_REFERENCES {
    CArray<SAVED_SURFACE, const SAVED_SURFACE&> surfaces;
    CArray<SAVED_SECTION, const SAVED_SECTION&> sections;
    CArray<SAVED_WITNESS, const SAVED_WITNESS&> witness;
};

bool ReadPointClouds(SAVE_LOADED* d, SAVE_INPUT* in)
{
    short n = 0;
    if (!TakeValue(in, &n, "点群レイヤ数"))
        return false;
    if (!CheckCount(in, n, 4, "点群レイヤ数が正しくありません。"))
        return false;
    if (n == 0)
        return true;
    Allocating();
    d->pointLayers.SetSize(n);
    for (int i = 0; i < n; ++i)
        if (!SAVE_ReadLayer(&d->pointLayers[i], in))
            return false;
    DATA_POINT_DISPLAY& b = d->pointDisplay;
    if (!TakeValue(in, &b.shown, "表示") || !TakeValue(in, &b.perLayerColour, "表示") || !TakeValue(in, &b.third, "表示") ||
        !TakeValue(in, &b.colourKind, "表示") || !TakeValue(in, &b.colour, "表示"))
        return false;
    Allocating();
    d->pointEntries.SetSize(n);
    for (int i = 0; i < n; ++i) {
        DATA_POINT_LAYER_ENTRY& e = d->pointEntries[i];
        if (!SAVE_ReadString(in, &e.name) || !TakeValue(in, &e.shown, "表示") || !TakeValue(in, &e.colourKind, "表示") ||
            !TakeValue(in, &e.colour, "表示"))
            return false;
    }
    return true;
}

bool ReadExtent(SAVE_LOADED* d, SAVE_INPUT* in)
{
    return Take(in, d->savedBlock, 8, 1, "範囲") && Take(in, d->extent, 6, sizeof(double), "範囲");
}

bool ReadSurfaceSection(SAVE_LOADED* d, SAVE_INPUT* in, SAVED_REFERENCES* refs)
{
    short n = 0;
    if (!TakeValue(in, &n, "面データ数"))
        return false;
    // The least an entry takes: two empty strings of 2 bytes each and a style of 15 bytes, 19 in
    // all.
    if (!CheckCount(in, n, 2 + 2 + 15, "面データ数が正しくありません。"))
        return false;
    if (n == 0)
        return true;
    if (!TakeValue(in, &d->tinDisplay.shown, "表示") || !TakeStyle(in, &d->tinDisplay.style))
        return false;
    Allocating();
    refs->surfaces.SetSize(n);
    for (int i = 0; i < n; ++i) {
        SAVED_SURFACE& e = refs->surfaces[i];
        if (!SAVE_ReadString(in, &e.file) || !SAVE_ReadString(in, &e.name) || !TakeStyle(in, &e.style))
            return false;
    }
    return true;
}

bool ReadSectionSection(SAVE_LOADED* d, SAVE_INPUT* in, SAVED_REFERENCES* refs)
{
    short n = 0;
    if (!TakeValue(in, &n, "管理断面数"))
        return false;
    if (!CheckCount(in, n, 2, "管理断面数が正しくありません。"))
        return false;
    if (n == 0)
        return true;
    DATA_SECTION_DISPLAY& b = d->sectionDisplay;
    if (!TakeValue(in, &b.shown, "表示") || !TakeValue(in, &b.displayMode, "表示") || !TakeValue(in, &b.centreLineShown, "表示") ||
        !TakeValue(in, &b.sectionLinesShown, "表示") || !Take(in, b.colours, 4, sizeof(unsigned), "表示") ||
        !TakeValue(in, &b.optionFlag, "表示") || !TakeValue(in, &b.width, "表示"))
        return false;
    for (int i = 0; i < n; ++i) {
        SAVED_SECTION s;
        if (!SAVE_ReadString(in, &s.file))
            return false;
        // Nothing follows an empty name in the file. The record is left out, so refs->sections can
        // be shorter than n.
        if (s.file.IsEmpty())
            continue;
        if (!SAVE_ReadString(in, &s.name) || !TakeValue(in, &s.group, "管理断面") ||
            !TakeValue(in, &s.alignmentSet, "管理断面") || !TakeValue(in, &s.alignment, "管理断面") ||
            !TakeValue(in, &s.shown, "管理断面"))
            return false;
        Allocating();
        refs->sections.Add(s);
    }
    return true;
}

bool ReadWitnessSection(SAVE_LOADED* d, SAVE_INPUT* in, SAVED_REFERENCES* refs)
{
    short n = 0;
    if (!TakeValue(in, &n, "立会点数"))
        return false;
    if (!CheckCount(in, n, 2, "立会点数が正しくありません。"))
        return false;
    if (n == 0)
        return true;
    DATA_WITNESS_DISPLAY& b = d->witnessDisplay;
    if (!TakeValue(in, &b.shown, "表示") || !TakeValue(in, &b.perGroupColour, "表示") || !TakeValue(in, &b.colour, "表示") ||
        !TakeValue(in, &b.markSize, "表示"))
        return false;
    for (int i = 0; i < n; ++i) {
        CString folder;
        if (!SAVE_ReadString(in, &folder))
            return false;
        if (folder.IsEmpty())
            continue;
        SAVED_WITNESS w;
        w.folder = folder;
        if (!SAVE_ReadString(in, &w.pointFile) || !SAVE_ReadString(in, &w.entry.name) ||
            !TakeValue(in, &w.entry.shown, "立会点") || !TakeValue(in, &w.entry.colour, "立会点"))
            return false;
        Allocating();
        refs->witness.Add(w);
    }
    return true;
}

// A referenced file that cannot be read for lack of memory is reported and left out: its loader's
// answer is then `failed`.
template <class F>
int Guarded(const char* file, F load, int failed)
{
    // Only lack of memory is caught here; any other exception goes on to the caller. The failed
    // value must be one the caller reads as "nothing loaded": 0 for surfaces and points, -1 for a
    // group.
    try {
        return load();
    } catch (const std::bad_alloc&) {
        CString t;
        t.Format("ファイル[ %s ]を読み込むにはメモリーが足りません。\nこのファイルのデータは登録されません。", file);
        ShowError(t, "メモリー不足");
        return failed;
    }
}

// Reloads the referenced surfaces; the saved names and styles are given back to the entries when
// the files gave as many surfaces as were saved.
void RestoreSurfaces(REGISTERED_DATA_CLASS* d, SAVED_REFERENCES* refs)
{
    const INT_PTR n = refs->surfaces.GetSize();
    if (n == 0)
        return;
    CString previous;
    int faces = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        SAVED_SURFACE& e = refs->surfaces[i];
        if (e.file.IsEmpty())
            continue;
        // The full path is kept in the entry, because it is what the registered surface gets as
        // its file further down.
        e.file = SAVE_JoinRoot(d, e.file);
        // One file can hold several surfaces and is loaded once per run of equal paths: a.xml,
        // a.xml, b.xml makes two loads.
        if (e.file == previous)
            continue;
        previous = e.file;
        // Only entry 0 is loaded without the append flag; the later files are added to what is
        // there.
        faces += Guarded(e.file, [&] { return SAVE_LoaderHooks.readSurfaces(d, e.file, i > 0 ? 1 : 0); }, 0);
    }
    if (faces > 0)
        SAVE_LoaderHooks.buildMissingFrames(d);
    // Names and styles are matched by index, which has a meaning only if the number of surfaces is
    // the same as at the save. Otherwise the loader's entries stay, apart from the style of a
    // first entry saved without a file.
    if (d->tinEntries.GetSize() == n)
        for (INT_PTR i = 0; i < n; ++i) {
            d->tinEntries[i].file = refs->surfaces[i].file;
            d->tinEntries[i].name = refs->surfaces[i].name;
            d->tinEntries[i].style = refs->surfaces[i].style;
        }
    else if (n >= 1 && refs->surfaces[0].file.IsEmpty())
        d->tinEntries[0].style = refs->surfaces[0].style;
}

// Each run of entries with the same control-data file reloads that file into one new group; the
// saved entries then replace the ones the loader made, pointing at the group of their file.
void RestoreSections(REGISTERED_DATA_CLASS* d, SAVED_REFERENCES* refs)
{
    // Collected in an array of their own, because the loader adds entries to d->sectionEntries
    // while the loop is still running.
    CArray<SECTION_LAYER_ENTRY, SECTION_LAYER_ENTRY&> entries;
    CString previous;
    int group = -1;
    for (INT_PTR i = 0; i < refs->sections.GetSize(); ++i) {
        SAVED_SECTION& s = refs->sections[i];
        CString file = SAVE_JoinRoot(d, s.file);
        // The files A, A, B cause two loads, so the entries get for instance groups 0, 0 and 1.
        if (i == 0 || file != previous) {
            previous = file;
            group = Guarded(file, [&] { return SAVE_LoaderHooks.loadControlData(d, file); }, -1);
            if (group >= d->sectionGroups.GetSize())
                group = -1;
        }
        if (group < 0)
            continue;
        INT_PTR k = entries.GetSize();
        entries.SetSize(k + 1);
        SECTION_LAYER_ENTRY& e = entries[k];
        e.file = file;
        e.name = s.name;
        e.group = (short)group;
        e.alignmentSet = s.alignmentSet;
        e.alignment = s.alignment;
        e.shown = s.shown;
    }
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i)
        DATA_FreeSectionEntry(&d->sectionEntries[i]);
    d->sectionEntries.RemoveAll();
    d->sectionEntries.SetSize(entries.GetSize());
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        SECTION_LAYER_ENTRY& e = d->sectionEntries[i];
        e.file = entries[i].file;
        e.name = entries[i].name;
        e.group = entries[i].group;
        e.alignmentSet = entries[i].alignmentSet;
        e.alignment = entries[i].alignment;
        e.shown = entries[i].shown;
    }
}

// Witness groups whose point file yields no point are left out together with their entry.
void RestoreWitness(REGISTERED_DATA_CLASS* d, SAVED_REFERENCES* refs)
{
    for (INT_PTR i = 0; i < refs->witness.GetSize(); ++i) {
        SAVED_WITNESS& w = refs->witness[i];
        INT_PTR k = d->witnessGroups.GetSize();
        // The group is added first because the reader fills it in place; g is used only until the
        // array changes size again.
        d->witnessGroups.SetSize(k + 1);
        WITNESS_GROUP_RECORD& g = d->witnessGroups[k];
        g.pointFolder = "点群";
        g.documentFolder = "資料";
        g.folder = SAVE_JoinRoot(d, w.folder);
        g.label = LastComponent(g.folder);
        // With the folder "C:\work\W1" and the file "p.txt" this gives "C:\work\W1\点群\p.txt". Only
        // the name of the point file was saved, so the subfolder is put back here.
        g.file = g.folder + "\\" + g.pointFolder + "\\" + w.pointFile;
        int points = Guarded(g.file, [&] { return SAVE_LoaderHooks.readWitnessFile(&g, g.file); }, 0);
        if (points <= 0) {
            DATA_FreeWitnessGroup(&g);
            d->witnessGroups.RemoveAt(k);
            continue;
        }
        // Both arrays grow together, so entry k belongs to group k although some saved groups were
        // dropped.
        d->witnessEntries.SetSize(k + 1);
        d->witnessEntries[k] = w.entry;
    }
}

}  // namespace

void SAVE_ClearState(REGISTERED_DATA_CLASS* d)
{
    d->pointLayers.RemoveAll();
    d->pointEntries.RemoveAll();
    // Cleared with the layers, so that it cannot point to a layer that no longer exists.
    d->currentLayer = NULL;
    DATA_ClearSurfaces(d);
    // The existing-ground entry loses its surface as well.
    if (d->surfaceObjects.GetSize() > 0)
        DATA_RemoveSurfaceObject(d, 0);
    // One empty object and one entry named "現況" remain; RestoreSurfaces relies on entry 0 being
    // there.
    d->surfaceObjects.SetSize(1);
    d->surfaceObjects[0].object = NULL;
    d->surfaceObjects[0].value = 0;
    d->surfaceObjects[0].notOwned = 0;
    d->tinEntries.SetSize(1);
    d->tinEntries[0].file.Empty();
    d->tinEntries[0].name = "現況";
    // Groups, section entries and witness groups are each released by their own function before
    // the array is emptied; after RemoveAll they could no longer be reached.
    for (INT_PTR i = 0; i < d->sectionGroups.GetSize(); ++i)
        CTRL_DestroyGroup(d->sectionGroups[i]);
    d->sectionGroups.RemoveAll();
    for (INT_PTR i = 0; i < d->sectionEntries.GetSize(); ++i)
        DATA_FreeSectionEntry(&d->sectionEntries[i]);
    d->sectionEntries.RemoveAll();
    d->sectionWork = 0;
    for (INT_PTR i = 0; i < d->witnessGroups.GetSize(); ++i)
        DATA_FreeWitnessGroup(&d->witnessGroups[i]);
    d->witnessGroups.RemoveAll();
    d->witnessEntries.RemoveAll();
}

int SAVE_WriteFile(REGISTERED_DATA_CLASS* d, const char* path)
{
    // Set before the writers run, because they make the references relative to it.
    d->rootFolder = SAVE_RootOfSavePath(path);
    // The temporary file stands in the same folder as the target, so the final move is a rename
    // within one volume.
    CString temp = CString(path) + ".tmp";
    if (!ProbeFile(temp, true, "保存できません"))
        return 1;
    FILE_RECORD* f = FILE_OpenVersioned(temp, "wb", 0);
    if (!f)
        return 1;
    // A failed write ends this save (the previous file stays), not the program.
    f->quiet = 1;
    PutValue(f, SAVE_VERSION);
    SAVE_ShowProgress("点群", 1);
    // After a failed write (the user was told once) the sections that follow are not written.
    int stopped = SAVE_WritePointClouds(d, f);
    // A set stopped means that a writer refused and has told the user why; writeFailed comes from
    // the file layer. Either one ends the sequence.
    if (!stopped && !f->writeFailed)
        SAVE_WriteExtent(d, f);
    if (!stopped && !f->writeFailed) {
        SAVE_ShowProgress("面(TIN)データ", 1);
        stopped = SAVE_WriteSurfaces(d, f);
    }
    if (!stopped && !f->writeFailed) {
        SAVE_ShowProgress("管理断面（TsFormedData)", 1);
        stopped = SAVE_WriteSections(d, f);
    }
    if (!stopped && !f->writeFailed) {
        SAVE_ShowProgress("立会点", 1);
        stopped = SAVE_WriteWitnessPoints(d, f);
    }
    bool writeFailed = f->writeFailed != 0;
    // A write that the file layer stopped has left its own error code; otherwise the system's last
    // error is used.
    DWORD writeError = f->writeStopped ? f->systemError : GetLastError();
    // Data still buffered by the system may fail at the close: the new file is then not known to
    // be complete and must not replace the previous one.
    SetLastError(0);
    // The file is closed even after a failed write; the close result counts only if nothing failed
    // earlier, so the first error is the one reported.
    if (FILE_CloseVersioned(f) && !writeFailed) {
        writeFailed = true;
        writeError = GetLastError();
    }
    if (writeFailed && !stopped) {
        CString t;
        t.Format("保存ファイル[ %s ]を書き込めませんでした。\n%s\n前回の保存ファイルはそのまま残っています。", path,
                 DIAG_FormatSystemError(writeError));
        ShowError(t, "保存できません");
    }
    if (stopped || writeFailed) {
        DeleteFileA(temp);
        return 1;
    }
    // The new file takes the place of the old one in this single step, the only one that changes
    // the file at path.
    if (!MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        CString t;
        t.Format("保存ファイル[ %s ]を書き換えられませんでした。\n前回の保存ファイルはそのまま残っています。", path);
        ShowError(t, "保存できません");
        DeleteFileA(temp);
        return 1;
    }
    return 0;
}

int SAVE_ReadFile(REGISTERED_DATA_CLASS* d, const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CString t;
        t.Format("保存ファイル[ %s ]がありません。", path);
        ShowError(t, "復元できません");
        return 1;
    }
    if (!ProbeFile(path, false, "復元できません"))
        return 1;
    FILE_RECORD* f = FILE_OpenVersioned(path, "rb", 0);
    if (!f)
        return 1;
    f->quiet = 1;  // a failed read is a damaged file: reported below, the state unchanged
    SAVE_ShowProgress("点群", 0);
    SAVE_INPUT in;
    in.file = f;
    in.position = 0;
    in.failed = 0;
    LARGE_INTEGER size;
    // A size that cannot be told becomes 0, so the first Need fails and the file is reported as
    // damaged.
    in.size = GetFileSizeEx(f->handle, &size) ? size.QuadPart : 0;

    // The state read from the file stands beside the registered one until it replaces it, and
    // takes about as many bytes as the file: a file larger than the free memory is refused
    // before anything is read.
    const long long room = FreeMemory();
    // The room is -1 when the memory is not known; the check is then skipped and a failed
    // allocation is caught further down.
    if (room >= 0 && in.size > room) {
        FILE_CloseVersioned(f);
        CString t;
        t.Format("保存ファイル[ %s ]を復元するにはメモリーが足りません。\n必要なメモリー : %I64d バイト\n"
                 "空きメモリー : %I64d バイト\n\n登録されているデータはそのままです。",
                 path, in.size, room);
        ShowError(t, "メモリー不足");
        return 1;
    }

    // Everything is read into a state of its own first.
    SAVE_LOADED* loaded = NULL;
    SAVED_REFERENCES refs;
    bool outOfMemory = false;
    try {
        Allocating();
        loaded = new SAVE_LOADED;
        loaded->pointDisplay = d->pointDisplay;
        loaded->tinDisplay = d->tinDisplay;
        loaded->sectionDisplay = d->sectionDisplay;
        loaded->witnessDisplay = d->witnessDisplay;
        short version = 0;
        // A wrong version is recorded as a failure like damaged data, so the tests below stop the
        // reading and the user sees this text.
        if (TakeValue(&in, &version, "版数") && version != SAVE_VERSION) {
            CString t;
            t.Format("保存ファイルの版数 %d には対応していません。", version);
            Fail(&in, t);
        }
        // The point clouds and the extent must be present; a file that ends after the extent, the
        // surfaces or the sections is still accepted.
        if (!in.failed && ReadPointClouds(loaded, &in) && ReadExtent(loaded, &in)) {
            // A save stopped by an earlier program ends after a whole section.
            if (!AtEnd(&in) && ReadSurfaceSection(loaded, &in, &refs) && !AtEnd(&in) &&
                ReadSectionSection(loaded, &in, &refs) && !AtEnd(&in))
                ReadWitnessSection(loaded, &in, &refs);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    FILE_CloseVersioned(f);
    if (outOfMemory) {
        delete loaded;
        CString t;
        t.Format("保存ファイル[ %s ]を復元する途中でメモリーが足りなくなりました。\n\n登録されているデータはそのままです。",
                 path);
        ShowError(t, "メモリー不足");
        return 1;
    }
    if (in.failed) {
        CString t;
        t.Format("保存ファイル[ %s ]が壊れているため復元できません。\n%s\n\n登録されているデータはそのままです。", path,
                 (const char*)in.problem);
        ShowError(t, "復元できません");
        delete loaded;
        return 1;
    }

    // The file is sound: it replaces the registered state.
    SAVE_ClearState(d);
    TakeOver(d->pointLayers, loaded->pointLayers);
    TakeOver(d->pointEntries, loaded->pointEntries);
    // The pointer is set to this data object, because the layers were read into a state that has
    // no such defaults.
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i)
        d->pointLayers[i].displayDefaults = &d->displayDefaults;
    d->pointDisplay = loaded->pointDisplay;
    d->tinDisplay = loaded->tinDisplay;
    d->sectionDisplay = loaded->sectionDisplay;
    d->witnessDisplay = loaded->witnessDisplay;
    memcpy(d->savedBlock, loaded->savedBlock, sizeof d->savedBlock);
    memcpy(d->extent, loaded->extent, sizeof d->extent);
    delete loaded;
    // Needed before the three restore steps, as SAVE_JoinRoot builds the full paths from it.
    d->rootFolder = SAVE_RootOfSavePath(path);
    SAVE_ShowProgress("面(TIN)データ", 0);
    RestoreSurfaces(d, &refs);
    SAVE_ShowProgress("管理断面（TsFormedData)", 0);
    RestoreSections(d, &refs);
    SAVE_ShowProgress("立会点", 0);
    RestoreWitness(d, &refs);
    ComputeExtent(d);
    // 0 is returned even if some referenced files could not be loaded: the point clouds are in
    // place and the state has been replaced.
    return 0;
}
