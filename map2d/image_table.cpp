// Raster image tables: slots, the index file, block files and the Image_ entry points.
#include "map2d/image_table.h"
#include "map2d/body_file.h"
#include <string.h>
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"
#include "sys/s_folder.h"

// Keeps raster image tables in numbered slots of this one shared object, loads and saves each
// table as an index file in its folder, and maps the tiles of block files into memory.
// KOVA_GIS_Lib_Start reads a folder's table into a free slot and hands out a handle that carries
// the slot number; the Image_ functions that take a handle resolve it to the slot again on each
// call. Changes are made in memory and reach the disk through Image_WriteTable. End gives the slot
// back, and KOVA_GIS_Lib_Reset drops all slots at once, after which the handle functions refuse
// work until the next start.
IMAGE_LIBRARY IMAGE_Library;

namespace {

// The names begin with a backslash because they are appended straight to the folder, so folders
// are passed without a trailing one.
const char* const kTableName = "\\image_table.dat";
const char* const kWorkFile = "\\IE$$$$.RBK";
const char* const kDamagedCaption = "画像テーブル障害";

const MAP_BODY_TEXTS kTableTexts = {kDamagedCaption, "画像テーブル[ %s ]を読めません。\n%s",
                                    "画像テーブル[ %s ]を書き込めませんでした。\n%s", "前回の画像テーブルはそのまま残っています。"};

void Problem(const char* format, const char* path, const char* detail)
{
    MAP_BodyProblem(kDamagedCaption, format, path, detail);
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Checks the range only: a slot that was given back but not yet trimmed from the tables still
// passes.
bool SlotValid(short slot)
{
    return slot >= 0 && slot < (short)IMAGE_Library.slots.size();
}

} // namespace

// ---- IMAGE_TABLE ----

short IMAGE_TABLE::BitCount() const
{
    // The bit count is the first two bytes of params, which has no alignment for a short, hence
    // the memcpy here and in SetBitCount.
    short v;
    memcpy(&v, params, 2);
    return v;
}

void IMAGE_TABLE::SetBitCount(short bits) { memcpy(params, &bits, 2); }

// The corners are four doubles in bytes 6 to 37 of params, ending exactly at its 38 bytes. An
// output pointer may be null when that value is not wanted.
void IMAGE_TABLE::GetCorners(double* ax, double* ay, double* bx, double* by) const
{
    double v[4];
    memcpy(v, params + 6, 32);
    if (ax) *ax = v[0];
    if (ay) *ay = v[1];
    if (bx) *bx = v[2];
    if (by) *by = v[3];
}

void IMAGE_TABLE::SetCorners(double ax, double ay, double bx, double by)
{
    double v[4] = {ax, ay, bx, by};
    memcpy(params + 6, v, 32);
}

// ---- IMAGE_DATA ----

IMAGE_DATA::IMAGE_DATA() : tick(GetTickCount()) {}
IMAGE_DATA::~IMAGE_DATA() { Release(); }
IMAGE_TILE** IMAGE_DATA::Tiles()
{
    // Each access to the tiles renews the time stamp, so read them through this method rather than
    // from the field.
    tick = GetTickCount();
    return tiles;
}
void IMAGE_DATA::Release()
{
    // Image_FreeImageData also sets the tile pointers to null, so a second release, such as the
    // one from the destructor, finds nothing to free.
    Image_FreeImageData(tiles);
    loaded = 0;
}

// ---- index file ----

void Image_ClearTableEntry(RASTER_SLOT& slot)
{
    // Version 0 marks a cleared entry; Image_ReadTable sets the current version afterwards when it
    // uses this for a folder without a table.
    slot.version = 0;
    memset(slot.data1, 0, sizeof slot.data1);
    slot.value2 = slot.value3 = 0;
    slot.record.name.Empty();
    slot.record.flags = 0;
    memset(slot.record.params, 0, sizeof slot.record.params);
    slot.record.transform.clear();
    slot.record.area.clear();
    slot.images.clear();
}

// Serialises a slot in the order Image_ReadTable expects: 8 data bytes, two shorts, the fixed slot
// record, the image count and then the images with variable length. Both functions must change
// together. On false the body may be partly filled and must not be written.
bool Image_BuildTableBody(const RASTER_SLOT& slot, std::string& body, CString* error)
{
    body.clear();
    const IMAGE_TABLE& r = slot.record;
    // The fixed record has room for 259 name characters, 16 and 200 points: a table that does
    // not fit is refused rather than cut.
    if (r.name.GetLength() > 259 || r.transform.size() > (size_t)IMAGE_MAX_TRANSFORM_POINTS ||
        r.area.size() > (size_t)IMAGE_MAX_AREA_POINTS) {
        if (error)
            error->Format("ラスターの名前（259文字まで）、変換点（%d点まで）又は有効範囲（%d点まで）が大きすぎます。",
                          IMAGE_MAX_TRANSFORM_POINTS, IMAGE_MAX_AREA_POINTS);
        return false;
    }
    MAP_Put(body, slot.data1, 8);
    MAP_PutValue<short>(body, slot.value2);
    MAP_PutValue<short>(body, slot.value3);
    // The zero fill supplies the terminator of the name, which takes at most 259 of its 260 bytes,
    // and clears the unused point places.
    std::string fixed(IMAGE_SLOT_RECORD_BYTES, '\0');
    memcpy(&fixed[0], (const char*)r.name, r.name.GetLength());
    memcpy(&fixed[260], &r.flags, 2);
    memcpy(&fixed[262], r.params, 38);
    // A point is four doubles, 32 bytes. The 16 transform points start at 302 and end at 302 + 16
    // * 32 = 814, which is where the area count sits, so raising either limit shifts the layout.
    short t = (short)r.transform.size(), a = (short)r.area.size();
    memcpy(&fixed[300], &t, 2);
    if (t)
        memcpy(&fixed[302], r.transform.data(), t * 32);
    memcpy(&fixed[814], &a, 2);
    if (a)
        memcpy(&fixed[816], r.area.data(), a * 32);
    body += fixed;
    MAP_PutValue<int>(body, (int)slot.images.size());
    for (const IMAGE_TABLE& im : slot.images) {
        // The lengths are stored as shorts. The name is stored with its terminator, so a length of
        // 32766 gives 32767, the largest value that fits.
        if (im.name.GetLength() >= 32767 || im.transform.size() > 32767 || im.area.size() > 32767) {
            if (error)
                *error = "画像の名前又は点の数が大きすぎます。";
            return false;
        }
        MAP_PutValue<short>(body, (short)(im.name.GetLength() + 1));
        MAP_Put(body, (const char*)im.name, im.name.GetLength() + 1);
        MAP_PutValue<short>(body, im.flags);
        MAP_Put(body, im.params, 38);
        MAP_PutValue<short>(body, (short)im.transform.size());
        if (!im.transform.empty())
            MAP_Put(body, im.transform.data(), im.transform.size() * 32);
        MAP_PutValue<short>(body, (short)im.area.size());
        if (!im.area.empty())
            MAP_Put(body, im.area.data(), im.area.size() * 32);
    }
    return true;
}

// Returns 0 on success and 1 on failure. Everything is parsed into a local slot and moved to the
// caller's at the end, so a damaged file leaves the caller's slot as it was.
int Image_ReadTable(const char* folder, RASTER_SLOT& slot)
{
    CString path = CString(folder) + kTableName;
    RASTER_SLOT read;
    // A folder without an index file is a valid empty table, not an error.
    if (!Exists(path)) {
        Image_ClearTableEntry(slot);
        slot.version = IMAGE_TABLE_VERSION;
        return 0;
    }
    int stored = FILE_CheckVersionSupported(path, IMAGE_TABLE_VERSION);
    if (stored < 0)
        return 1;
    if (stored != 100 && stored != 101) {
        Problem("画像テーブル[ %s ]を読めません。\n%s", path, "ファイルの形式が違います。");
        return 1;
    }
    std::vector<unsigned char> body;
    if (!MAP_ReadBody(path, (short)stored, 1 << 30, kTableTexts, body))
        return 1;
    MAP_BODY_READER r{body.data(), body.size()};
    // Keeps the version found in the file: 100 is what later makes Image_WriteTable run the
    // upgrade.
    read.version = (short)stored;
    r.Take(read.data1, 8);
    read.value2 = r.Get<short>();
    read.value3 = r.Get<short>();
    unsigned char fixed[IMAGE_SLOT_RECORD_BYTES];
    const char* problem = nullptr;
    if (r.Take(fixed, sizeof fixed)) {
        if (memchr(fixed, 0, 260) == nullptr)
            problem = "ラスターの名前が終わっていません。";
        read.record.name = (const char*)fixed;
        memcpy(&read.record.flags, fixed + 260, 2);
        memcpy(read.record.params, fixed + 262, 38);
        short t, a;
        memcpy(&t, fixed + 300, 2);
        memcpy(&a, fixed + 814, 2);
        if (t < 0 || t > IMAGE_MAX_TRANSFORM_POINTS || a < 0 || a > IMAGE_MAX_AREA_POINTS) {
            problem = "点の数が不正です。";
        } else {
            read.record.transform.resize(t);
            if (t)
                memcpy(read.record.transform.data(), fixed + 302, t * 32);
            read.record.area.resize(a);
            if (a)
                memcpy(read.record.area.data(), fixed + 816, a * 32);
        }
    }
    int n = r.Get<int>();
    // Bounds the count by the bytes left before the loop starts. An image takes at least 47 bytes
    // (2 name length, 1 name, 2 flags, 38 params, 2 + 2 point counts), so dividing by 44 never
    // refuses a count that could be right.
    if (r.ok && !problem && (n < 0 || (size_t)n > (r.size - r.at) / 44))
        problem = "画像の数が不正です。";
    for (int i = 0; r.ok && !problem && i < n; i++) {
        IMAGE_TABLE im;
        short nameSize = r.Get<short>();
        // The stored length includes the terminator, so 1 is an empty name and 0 is invalid.
        if (nameSize < 1 || (size_t)nameSize > r.size - r.at) {
            problem = "画像の名前が不正です。";
            break;
        }
        std::string name((size_t)nameSize, '\0');
        r.Take(&name[0], nameSize);
        if (name.back() != '\0') {
            problem = "画像の名前が終わっていません。";
            break;
        }
        im.name = name.c_str();
        im.flags = r.Get<short>();
        r.Take(im.params, 38);
        short t = r.Get<short>();
        // The size is compared with the remaining bytes before the resize, so a wrong count cannot
        // cause a large allocation.
        if (t < 0 || (size_t)t * 32 > r.size - r.at) {
            problem = "点の数が不正です。";
            break;
        }
        im.transform.resize(t);
        if (t)
            r.Take(im.transform.data(), t * 32);
        short a = r.Get<short>();
        if (a < 0 || (size_t)a * 32 > r.size - r.at) {
            problem = "点の数が不正です。";
            break;
        }
        im.area.resize(a);
        if (a)
            r.Take(im.area.data(), a * 32);
        read.images.push_back(std::move(im));
    }
    // A more precise message found earlier takes precedence over the general one for a truncated
    // file.
    if (!r.ok && !problem)
        problem = "ファイルが途中で切れています。";
    if (problem) {
        Problem("画像テーブル[ %s ]を読めません。\n%s", path, problem);
        return 1;
    }
    slot = std::move(read);
    return 0;
}

// Brings a slot to the current version by reading the bit counts from the block files. An image
// whose block file is absent or cannot be mapped keeps its old bit count, and the version is
// raised all the same.
void Image_UpgradeTable(const char* folder, RASTER_SLOT& slot)
{
    slot.version = IMAGE_TABLE_VERSION;
    for (size_t i = 0; i < slot.images.size(); i++) {
        IMAGE_TABLE& im = slot.images[i];
        // Only images with both low flag bits set are looked up.
        if ((im.flags & 3) != 3)
            continue;
        // Testing for the file first avoids the error handling in Image_MapBlockFile, which would
        // otherwise be entered for an absent file.
        CString path = Image_BlockFilePath(folder, (int)i);
        if (!Exists(path))
            continue;
        IMAGE_TILE* tiles[16];
        if (Image_MapBlockFile(2, path, tiles) == 0) {
            // Takes the depth from the first tile only; the headers are private copies, so they
            // can be read without mapping any pixels.
            if (tiles[0] && tiles[0]->header)
                im.SetBitCount((short)tiles[0]->header->biBitCount);
            Image_FreeImageData(tiles);
        }
    }
}

int Image_WriteTable(const char* folder, RASTER_SLOT& slot)
{
    CString path = CString(folder) + kTableName;
    std::string body;
    CString error;
    if (slot.version == 100) {
        // The upgrade fills the bit counts; nothing changes in memory when the write fails.
        RASTER_SLOT upgraded = slot;
        // The upgrade works on a copy and sets its version, so the nested Image_WriteTable call
        // below takes the direct path. The body built here only serves to detect a table that does
        // not fit before that call.
        Image_UpgradeTable(folder, upgraded);
        if (!Image_BuildTableBody(upgraded, body, &error)) {
            Problem("画像テーブル[ %s ]を書き込めません。\n%s", path, error);
            return 1;
        }
        if (Image_WriteTable(folder, upgraded) != 0)
            return 1;
        slot = std::move(upgraded);
        return 0;
    }
    if (!Image_BuildTableBody(slot, body, &error)) {
        Problem("画像テーブル[ %s ]を書き込めません。\n%s", path, error);
        return 1;
    }
    return MAP_WriteBody(path, IMAGE_TABLE_VERSION, body, kTableTexts);
}

// ---- block files ----

CString Image_BlockFilePath(const char* folder, int image)
{
    CString p;
    // The number is padded to four digits: image 7 gives IE0007.RBK.
    p.Format("%s\\IE%04.4d.RBK", folder, image);
    return p;
}

// Maps any byte range of a file and returns the address of the requested offset. Windows accepts
// only offsets that are multiples of the allocation granularity, so the view starts lower: with
// 65536, offset 70000 maps from 65536 and the result lies 4464 bytes into the view. Unmap
// viewStart, not the returned address. When the user gives up retrying, both handles are closed
// here and the caller must not close them again.
void* Image_MapView(HANDLE file, HANDLE mapping, DWORD access, long long offset, long long size, void** viewStart)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    long long g = info.dwAllocationGranularity;
    long long start = g * (offset / g);
    long long span = (offset % g) + size;
    for (;;) {
        void* view = MapViewOfFile(mapping, access, (DWORD)(start >> 32), (DWORD)(start & 0xFFFFFFFF), (SIZE_T)span);
        if (view) {
            if (viewStart)
                *viewStart = view;
            return (char*)view + (offset % g);
        }
        DWORD code = GetLastError();
        if (MSG_Box(APP_BoxOwner(), DIAG_FormatSystemError(code), "エラー", MB_RETRYCANCEL | MB_TASKMODAL) != IDRETRY) {
            CloseHandle(mapping);
            CloseHandle(file);
            if (viewStart)
                *viewStart = nullptr;
            return nullptr;
        }
    }
}

// Opens a block file for reading (mode 2) or reading and writing (mode 3) and fills tiles with the
// header and pixel position of each bitmap; the pixels are not mapped here. The layout is a row
// count, two 32-bit sizes per row, then the bitmaps back to back. Returns 0 on success, and on
// failure 1 with all tiles null and both handles closed.
int Image_MapBlockFile(int mode, const char* path, IMAGE_TILE* tiles[16])
{
    for (int i = 0; i < 16; i++)
        tiles[i] = nullptr;
    if (mode != 2 && mode != 3)
        return 1;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (;;) {
        file = CreateFileA(path, mode == 3 ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            break;
        if (FILE_RetryAfterApiError(path) != 0)
            return 1;
    }
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 4) {
        CloseHandle(file);
        Problem("画像ファイル[ %s ]を読めません。\n%s", path, "ファイルが途中で切れています。");
        return 1;
    }
    // Unnamed: two paths never share one mapping object.
    HANDLE mapping = CreateFileMappingA(file, nullptr, mode == 2 ? PAGE_READONLY : PAGE_READWRITE, 0, 0, nullptr);
    if (!mapping) {
        FILE_RetryAfterApiError(path);
        CloseHandle(file);
        return 1;
    }
    DWORD access = mode == 2 ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS;
    long long total = fileSize.QuadPart;
    const char* problem = nullptr;
    unsigned rows = 0;
    unsigned sizes[16] = {0};
    void* base = nullptr;
    const unsigned char* p = (const unsigned char*)Image_MapView(file, mapping, access, 0, 4, &base);
    if (!p)
        return 1; // the view function closed both handles
    memcpy(&rows, p, 4);
    UnmapViewOfFile(base);
    // Two tiles per row and 16 places in tiles and sizes give the limit of 8 rows; the reads below
    // rely on it.
    if (rows > (unsigned)IMAGE_MAX_ROWS)
        problem = "行の数が8を超えています。";
    else if (4 + 8LL * rows > total)
        problem = "ファイルが途中で切れています。";
    else if (rows) {
        p = (const unsigned char*)Image_MapView(file, mapping, access, 4, 8LL * rows, &base);
        if (!p)
            return 1;
        memcpy(sizes, p, 8 * rows);
        UnmapViewOfFile(base);
    }
    // Offset of the first bitmap, behind the size list: with 2 rows it is 4 + 16 = 20. It then
    // advances by the size of each tile.
    long long e = 4 + 8LL * rows;
    for (unsigned k = 0; !problem && k < 2 * rows; k++) {
        long long s = sizes[k];
        // Size 0 means there is no tile at this place; its pointer stays null and takes no bytes
        // in the file.
        if (s == 0)
            continue;
        if (e + s > total) {
            problem = "ファイルが途中で切れています。";
            break;
        }
        const unsigned char* t = (const unsigned char*)Image_MapView(file, mapping, access, e, s, &base);
        if (!t) {
            // Image_MapView has already closed the handles, so only the tiles built so far are
            // freed.
            for (int i = 0; i < 16; i++) {
                if (tiles[i]) {
                    free(tiles[i]->header);
                    delete tiles[i];
                    tiles[i] = nullptr;
                }
            }
            return 1;
        }
        BITMAPFILEHEADER fh;
        BITMAPINFOHEADER ih;
        bool good = s >= (long long)(sizeof fh + sizeof ih) && t[0] == 'B' && t[1] == 'M';
        if (good) {
            memcpy(&fh, t, sizeof fh);
            memcpy(&ih, t + sizeof fh, sizeof ih);
            // Bitmap rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which gives 16
            // bytes.
            long long rowBytes = (((long long)ih.biBitCount * ih.biWidth + 31) / 32) * 4;
            // A negative height marks a bitmap stored from the top down; the size check needs its
            // absolute value.
            long long height = ih.biHeight < 0 ? -(long long)ih.biHeight : ih.biHeight;
            good = fh.bfOffBits >= sizeof fh + sizeof ih && (long long)fh.bfOffBits <= s && ih.biSize >= sizeof ih &&
                   ih.biWidth > 0 && ih.biBitCount > 0 && rowBytes * height <= s - fh.bfOffBits;
            if (good) {
                IMAGE_TILE* tile = new IMAGE_TILE;
                tile->mode = (unsigned char)mode;
                // All tiles of a file share the same two handles, which stay open after the return
                // until Image_FreeImageData closes them.
                tile->file = file;
                tile->mapping = mapping;
                // The 14 bytes of the file header are left out, so the copy holds the info header
                // and whatever lies between it and the pixels, such as a colour table.
                tile->headerSize = fh.bfOffBits - 14;
                tile->pixelOffset = e + fh.bfOffBits;
                tile->pixelSize = s - fh.bfOffBits;
                tile->tileSize = s;
                tile->header = (BITMAPINFOHEADER*)malloc((size_t)tile->headerSize);
                memcpy(tile->header, t + 14, (size_t)tile->headerSize);
                // Missing resolutions are replaced in the copied header only, by the size in
                // pixels; the file does not change.
                if (tile->header->biXPelsPerMeter == 0 || tile->header->biYPelsPerMeter == 0) {
                    tile->header->biXPelsPerMeter = tile->header->biWidth;
                    tile->header->biYPelsPerMeter = tile->header->biHeight;
                }
                tile->header->biSizeImage = (DWORD)(rowBytes * height);
                tiles[k] = tile;
            }
        }
        UnmapViewOfFile(base);
        if (!good) {
            problem = "タイルの見出しが不正です。";
            break;
        }
        e += s;
    }
    if (problem) {
        for (int i = 0; i < 16; i++) {
            if (tiles[i]) {
                free(tiles[i]->header);
                delete tiles[i];
                tiles[i] = nullptr;
            }
        }
        CloseHandle(mapping);
        CloseHandle(file);
        Problem("画像ファイル[ %s ]を読めません。\n%s", path, problem);
        return 1;
    }
    bool any = false;
    for (int i = 0; i < 16; i++)
        any = any || tiles[i];
    // With no tiles there is nothing to carry the handles to Image_FreeImageData, so they are
    // closed here. The result is still success.
    if (!any) {
        CloseHandle(mapping);
        CloseHandle(file);
    }
    return 0;
}

// Frees a tile set according to the mode of its first tile, which must hold for the whole set, and
// sets the pointers to null. An empty set is left alone, so repeated calls do no harm.
void Image_FreeImageData(IMAGE_TILE* tiles[16])
{
    IMAGE_TILE* first = nullptr;
    for (int i = 0; i < 16 && !first; i++)
        first = tiles[i];
    if (!first)
        return;
    unsigned char mode = first->mode;
    HANDLE file = first->file, mapping = first->mapping;
    for (int i = 0; i < 16; i++) {
        IMAGE_TILE* t = tiles[i];
        if (!t)
            continue;
        if (mode == 1) {
            free(t->pixels);
        } else if (mode == 4) {
            // In mode 4 the first tile owns one block in fileImage, while the later tiles own
            // their pixels separately.
            if (t == first) {
                free(t->fileImage);
            } else {
                free(t->pixels);
            }
            free(t->header);
        } else {
            free(t->header);
            if (t->pixelView)
                UnmapViewOfFile(t->pixelView);
        }
        if (mode == 1)
            free(t->header);
        delete t;
        tiles[i] = nullptr;
    }
    // The shared handles are closed once, after the loop has unmapped the views of all tiles.
    if (mode == 2 || mode == 3) {
        if (mapping)
            CloseHandle(mapping);
        if (file && file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

void Image_ReleaseSlotImages(short slot)
{
    if (slot < 0 || slot >= (short)IMAGE_Library.loaded.size())
        return;
    // The busy flag is cleared while the images are released and then gets its former value back.
    unsigned char busy = IMAGE_Library.busy;
    IMAGE_Library.busy = 0;
    IMAGE_SLOT_LOADED& l = IMAGE_Library.loaded[slot];
    for (IMAGE_DATA* d : l.images) {
        if (d && d->loaded)
            d->Release();
    }
    if (l.header && l.header->loaded)
        l.header->Release();
    IMAGE_Library.busy = busy;
}

// Releases and deletes the loaded images of all slots, sets the busy flag to the given value and
// returns the old one. Callers keep that result to put the flag back later.
unsigned char Image_ReleaseAllImages(unsigned char busy)
{
    for (short s = 0; s < (short)IMAGE_Library.loaded.size(); s++)
        Image_ReleaseSlotImages(s);
    for (IMAGE_SLOT_LOADED& l : IMAGE_Library.loaded) {
        delete l.header;
        for (IMAGE_DATA* d : l.images)
            delete d;
    }
    IMAGE_Library.loaded.clear();
    unsigned char old = IMAGE_Library.busy;
    IMAGE_Library.busy = busy;
    return old;
}

// Deletes the slot's work file and returns 1 if a deletion was carried out, otherwise 0. A
// write-protected file leads to a prompt that repeats until the file is writable, gone or the user
// cancels.
int Image_RemoveWorkFile(short slot)
{
    if (!SlotValid(slot))
        return 0;
    // Loaded images go first, because Windows does not delete a file that still has a mapped view.
    unsigned char busy = Image_ReleaseAllImages(0);
    int result = 0;
    CString path = IMAGE_Library.folders[slot].folder + kWorkFile;
    bool keep = false;
    while (Exists(path)) {
        DWORD a = GetFileAttributesA(path);
        if (a == INVALID_FILE_ATTRIBUTES)
            DIAG_Trace("API GetFileAttributes error[%d]  %s\n", (int)GetLastError(), (const char*)path);
        if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_READONLY)) {
            FILE_DeleteFiles(path);
            result = 1;
            break;
        }
        CString text;
        text.Format("  次のファイル又はフォルダが書き込み禁止になっています。\n\n  %s\n\n  書き込み可能に変更して[再試行]してください。\n"
                    "  書き込み可能に変更できない場合は[ｷｬﾝｾﾙ]してください。\n   [ｷｬﾝｾﾙ]を行った場合は変更したデータが失われます。",
                    (const char*)path);
        if (MSG_Box(APP_BoxOwner(), text, "書き込み禁止エラー", MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL) != IDRETRY) {
            // Cancel gives up the removal; the program goes on with the work file left in place.
            keep = true;
            break;
        }
    }
    // The two low flags are cleared when the file was deleted or did not exist; after a cancel
    // they stay, as does the file.
    if (!keep)
        IMAGE_Library.slots[slot].record.flags &= ~3;
    Image_ReleaseAllImages(0);
    IMAGE_Library.busy = busy;
    return result;
}

// ---- the library and the handles ----

void Image_Warn(const char* function, const char* message, int image)
{
    // A negative image number leaves the number out of the text.
    CString text;
    if (image >= 0)
        text.Format("関数：%s\n\n%s (ｲﾒｰｼﾞ番号:%d)", function, message, image);
    else
        text.Format("関数：%s\n\n%s", function, message);
    MSG_Box(APP_BoxOwner(), text, "警告 KOVA_GIS_LIB", MB_OK | MB_TASKMODAL);
}

namespace {

const char* const kNotStarted = "KOVA_GIS_Lib_Startが実行されていません";
const char* const kNotRegistered = "指定ｲﾒｰｼﾞ番号が登録されていません。";

// Turns a handle into its slot and throws on a null handle or a slot out of range. The reference
// points into a vector, so it must not be kept across a start or an end, which may resize the
// tables.
RASTER_SLOT* SlotOf(KOVA_GIS_RASTER** handle)
{
    if (!handle || !*handle)
        AfxThrowInvalidArgException();
    short s = (*handle)->slot;
    if (!SlotValid(s))
        AfxThrowInvalidArgException();
    return &IMAGE_Library.slots[s];
}

IMAGE_TABLE* ImageOf(KOVA_GIS_RASTER** handle, int image)
{
    RASTER_SLOT* slot = SlotOf(handle);
    if (image < 0 || image >= (int)slot->images.size())
        AfxThrowInvalidArgException();
    return &slot->images[image];
}

// The three vectors are indexed by the same slot number and must keep equal lengths, so resize
// them only here.
void ResizeTables(size_t n)
{
    IMAGE_Library.slots.resize(n);
    IMAGE_Library.folders.resize(n);
    IMAGE_Library.slotInUse.resize(n);
    IMAGE_Library.slotCount = (short)n;
}

} // namespace

int KOVA_GIS_Lib_Start(KOVA_GIS_RASTER** handle, const char* folder)
{
    // The table is read before anything shared is touched, so a failure leaves the library and the
    // caller's handle unchanged.
    RASTER_SLOT slot;
    if (Image_ReadTable(folder, slot) != 0)
        return 1;
    IMAGE_Library.started = 1;
    short s = -1;
    // The lowest free slot is reused; the tables grow only when all are taken.
    for (size_t i = 0; i < IMAGE_Library.slotInUse.size(); i++) {
        if (!IMAGE_Library.slotInUse[i]) {
            s = (short)i;
            break;
        }
    }
    if (s < 0) {
        s = (short)IMAGE_Library.slots.size();
        ResizeTables(s + 1);
    }
    IMAGE_Library.slots[s] = std::move(slot);
    IMAGE_Library.folders[s] = RASTER_FOLDER();
    IMAGE_Library.folders[s].folder = folder;
    IMAGE_Library.slotInUse[s] = 1;
    // The handle object belongs to the caller: End releases its slot but does not delete the
    // object.
    KOVA_GIS_RASTER* h = new KOVA_GIS_RASTER;
    h->slot = s;
    *handle = h;
    return 0;
}

// Drops all slots without visiting the handles. Those still held by callers keep their old slot
// number, and their destructor skips End while started is 0.
void KOVA_GIS_Lib_Reset()
{
    Image_ReleaseAllImages(1);
    IMAGE_Library.slots.clear();
    IMAGE_Library.folders.clear();
    IMAGE_Library.slotInUse.clear();
    IMAGE_Library.slotCount = 0;
    IMAGE_Library.started = 0;
}

// Appends an image in memory only and returns its number; the index file changes with the next
// Image_WriteTable. The push may move the images, so earlier pointers from ImageOf become invalid.
int Image_AddEntry(short slot, const char* name, short flags)
{
    if (!SlotValid(slot))
        AfxThrowInvalidArgException();
    IMAGE_TABLE im;
    im.name = name;
    im.flags = flags;
    IMAGE_Library.slots[slot].images.push_back(std::move(im));
    return (int)IMAGE_Library.slots[slot].images.size() - 1;
}

int Image_Max_No_Get(KOVA_GIS_RASTER** handle)
{
    if (!IMAGE_Library.started) {
        Image_Warn("Image_Max_No_Get", kNotStarted);
        return 0xFFFF;
    }
    // The highest image number, so an empty table gives -1.
    return (int)SlotOf(handle)->images.size() - 1;
}

int Image_Entry_Check(KOVA_GIS_RASTER** handle, int image)
{
    if (!IMAGE_Library.started) {
        Image_Warn("Image_Entry_Check", kNotStarted);
        return 0;
    }
    // A negative number throws, while a number past the end simply counts as not registered.
    RASTER_SLOT* slot = SlotOf(handle);
    if (image < 0)
        AfxThrowInvalidArgException();
    if (image >= (int)slot->images.size())
        return 0;
    return slot->images[image].flags & 1;
}

// Places a registered image on the rectangle given by two opposite corners and saves the table.
// Returns 0 on success; 1 if the library is not started, the image is not registered or the write
// fails.
int Image_Coordinate_Set(KOVA_GIS_RASTER** handle, int image, double ax, double ay, double bx, double by)
{
    if (!IMAGE_Library.started) {
        Image_Warn("Image_Coordinate_Set", kNotStarted);
        return 1;
    }
    IMAGE_TABLE* im = ImageOf(handle, image);
    // An image that is not registered is left alone: the warning, and a failure.
    if (!(im->flags & 1)) {
        Image_Warn("Image_Coordinate_Set", kNotRegistered, image);
        return 1;
    }
    short s = (*handle)->slot;
    RASTER_SLOT& slot = IMAGE_Library.slots[s];
    // Copied before the first change so that a failed write can put the image back.
    IMAGE_TABLE before = *im;
    im->area.resize(4, IMAGE_POINT{{0, 0, 0, 0}});
    // The corners run round the rectangle: (0, 0) and (100, 50) give (0, 50), (100, 50), (100, 0),
    // (0, 0). Only v[2] and v[3] are set; v[0] and v[1] keep their values, or 0 in points added by
    // the resize.
    const double xy[4][2] = {{ax, by}, {bx, by}, {bx, ay}, {ax, ay}};
    for (int k = 0; k < 4; k++) {
        im->area[k].v[2] = xy[k][0];
        im->area[k].v[3] = xy[k][1];
    }
    im->transform.resize(4, IMAGE_POINT{{0, 0, 0, 0}});
    for (int k = 0; k < 4; k++) {
        im->transform[k].v[2] = im->area[k].v[2];
        im->transform[k].v[3] = im->area[k].v[3];
    }
    im->SetCorners(ax, ay, bx, by);
    if (slot.record.flags & 1)
        Image_RemoveWorkFile(s);
    // Do not use im after this call: when a version 100 table is upgraded, the whole slot is
    // replaced and its images move. The restore below therefore indexes the slot again.
    if (Image_WriteTable(IMAGE_Library.folders[s].folder, slot) != 0) {
        // The table on disk still holds the old placement: so does memory.
        slot.images[image] = std::move(before);
        return 1;
    }
    if ((*handle)->handleRecord && (*handle)->handleRecord->handle) {
        CloseHandle((*handle)->handleRecord->handle);
        (*handle)->handleRecord->handle = nullptr;
    }
    return 0;
}

int Image_Coordinate_Get(KOVA_GIS_RASTER** handle, int image, double* ax, double* ay, double* bx, double* by)
{
    if (!IMAGE_Library.started) {
        Image_Warn("Image_Coordinate_Get", kNotStarted);
        return 1;
    }
    IMAGE_TABLE* im = ImageOf(handle, image);
    // Unlike in Image_Coordinate_Set, the warning does not end the call: the stored corners are
    // returned with result 0.
    if (!(im->flags & 1))
        Image_Warn("Image_Coordinate_Get", kNotRegistered, image);
    im->GetCorners(ax, ay, bx, by);
    return 0;
}

// Gives the handle's slot back and frees what the handle owns. A second call returns 0 at once
// because slot is then -1.
int KOVA_GIS_RASTER::End()
{
    if (!IMAGE_Library.started) {
        Image_Warn("End", kNotStarted);
        return 1;
    }
    if (slot == -1)
        return 0;
    free(memory);
    memory = nullptr;
    short s = slot;
    if (SlotValid(s) && IMAGE_Library.slotInUse[s]) {
        // The first call releases the loaded images of all slots, not just this one, and clears
        // the busy flag; the second only puts the flag back.
        unsigned char flag = Image_ReleaseAllImages(0);
        Image_ReleaseAllImages(flag);
        IMAGE_Library.slots[s].images.clear();
        IMAGE_Library.slots[s].version = 0;
        IMAGE_Library.slotInUse[s] = 0;
    }
    // The tables shrink only from the end, since a slot number is an index held by live handles.
    // If slot 1 is already free and slot 2 ends, top becomes 0 and one slot remains; a free slot
    // in the middle waits for the next start.
    if (IMAGE_Library.slotCount == s + 1) {
        short top = -1;
        for (short i = s; i >= 0; i--) {
            if (IMAGE_Library.slotInUse[i]) {
                top = i;
                break;
            }
        }
        if (top < s)
            ResizeTables((size_t)(top + 1));
    }
    if (handleRecord) {
        if (handleRecord->handle)
            CloseHandle(handleRecord->handle);
        free(handleRecord->memory);
        delete handleRecord;
        handleRecord = nullptr;
    }
    slot = -1;
    return 0;
}

KOVA_GIS_RASTER::~KOVA_GIS_RASTER()
{
    // Without the test of started, a handle destroyed after KOVA_GIS_Lib_Reset would bring up the
    // warning box of End.
    if (slot != -1 && IMAGE_Library.started)
        End();
}
