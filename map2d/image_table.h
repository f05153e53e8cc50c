// Raster image tables of the 2D map: raster slots (one open raster folder each, with its index
// "image_table.dat" and one block file "IE%04.4d.RBK" per image), the index reader and writer,
// block files of up to 8 rows of two BMP tiles read through views aligned to the allocation
// granularity, the release of loaded images, the work file "IE$$$$.RBK", and the entry points
// prefixed Image_ on a KOVA_GIS_RASTER handle.
//
// Stored files are refused with a message when they are damaged: a truncated or inconsistent
// index or block file is not used and nothing already loaded is changed. The index is written
// to a temporary file that replaces the old one only when every byte is written.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "mfc/afx.h"

const short IMAGE_TABLE_VERSION = 101;
const int IMAGE_MAX_TRANSFORM_POINTS = 16;
const int IMAGE_MAX_AREA_POINTS = 200;
const int IMAGE_SLOT_RECORD_BYTES = 7216;
const int IMAGE_MAX_ROWS = 8;

// A point of the transformation or of the placed area: four doubles, the last two are the
// plane x and y.
struct IMAGE_POINT {
    double v[4];
};

struct IMAGE_TABLE {
    CString name;
    short flags = 0;             // bit 0 registered, bit 1 has a block file
    unsigned char params[38]{};  // image: bit count (int16), 4 bytes, A x, A y, B x, B y
    std::vector<IMAGE_POINT> transform;
    std::vector<IMAGE_POINT> area;

    short BitCount() const;
    void SetBitCount(short bits);
    void GetCorners(double* ax, double* ay, double* bx, double* by) const;
    void SetCorners(double ax, double ay, double bx, double by);
};

struct RASTER_SLOT {
    short version = 0;
    unsigned char data1[8]{};
    short value2 = 0;
    short value3 = 0;
    IMAGE_TABLE record;          // the slot's own record; its flags: bit 0 work file, bit 1 pending
    std::vector<IMAGE_TABLE> images;
};

// Folder table entry of a slot: five display values, a byte, the folder and a second text.
struct RASTER_FOLDER {
    unsigned char display0 = 0;
    int display1 = 0;
    unsigned char display2 = 0;
    int display3 = 0;
    int display4 = 0;
    unsigned char byte = 0;
    CString folder;
    CString second;
};

// A tile of a loaded image.
struct IMAGE_TILE {
    unsigned char mode = 0;      // 1 memory, 2 mapped read-only, 3 mapped read-write, 4 header block + memory
    long long tileSize = 0;
    void* pixels = nullptr;      // modes 1, 4: bits in memory; modes 2, 3: view of the bits (when mapped)
    void* pixelView = nullptr;   // modes 2, 3: start of the view to unmap
    void* fileImage = nullptr;   // mode 4: memory block of the first tile
    BITMAPINFOHEADER* header = nullptr; // copy of the info header and palette
    HANDLE file = nullptr;
    HANDLE mapping = nullptr;
    long long headerSize = 0;
    long long pixelOffset = 0;
    long long pixelSize = 0;
};

class IMAGE_DATA {
public:
    IMAGE_DATA();
    virtual ~IMAGE_DATA();
    IMAGE_TILE** Tiles(); // stamps the tick
    void Release();
    unsigned char loaded = 0;
    IMAGE_TILE* tiles[16]{};
    DWORD tick = 0;
};

struct IMAGE_SLOT_LOADED {
    IMAGE_DATA* header = nullptr;
    std::vector<IMAGE_DATA*> images;
};

// The library's tables, by slot number.
struct IMAGE_LIBRARY {
    unsigned char started = 0;
    short slotCount = 0;
    std::vector<RASTER_SLOT> slots;
    std::vector<RASTER_FOLDER> folders;
    std::vector<unsigned char> slotInUse;
    std::vector<IMAGE_SLOT_LOADED> loaded;
    unsigned char busy = 1;
};
extern IMAGE_LIBRARY IMAGE_Library;

// The handle callers hold by pointer.
struct KOVA_GIS_RASTER {
    short slot = -1;
    void* memory = nullptr;
    struct HANDLE_RECORD {
        HANDLE handle = nullptr;
        int value = 0;
        void* memory = nullptr;
    }* handleRecord = nullptr;
    unsigned char byte = 0;
    int End();
    ~KOVA_GIS_RASTER();
};

// Starts the library (once) and binds a new handle to a new slot over a raster folder, reading
// its image_table.dat when there is one. 0 on success (*handle set), 1 when the folder's table
// cannot be read (its message shown; nothing is changed).
int KOVA_GIS_Lib_Start(KOVA_GIS_RASTER** handle, const char* folder);
// Ends every handle's slot and the library (for the tests and the exit).
void KOVA_GIS_Lib_Reset();

int Image_Max_No_Get(KOVA_GIS_RASTER** handle);
int Image_Entry_Check(KOVA_GIS_RASTER** handle, int image);
int Image_Coordinate_Set(KOVA_GIS_RASTER** handle, int image, double ax, double ay, double bx, double by);
int Image_Coordinate_Get(KOVA_GIS_RASTER** handle, int image, double* ax, double* ay, double* bx, double* by);
// Adds an image record to a slot (name, flags) and returns its number (for building tables).
int Image_AddEntry(short slot, const char* name, short flags);

// The warning box "警告 KOVA_GIS_LIB"; image < 0: without the image number.
void Image_Warn(const char* function, const char* message, int image = -1);

// Index file. Read: 0, or 1 after a message (missing file: 0 with an empty table).
int Image_ReadTable(const char* folder, RASTER_SLOT& slot);
// Write: 0, or 1 after a message (the previous file is kept).
int Image_WriteTable(const char* folder, RASTER_SLOT& slot);
void Image_UpgradeTable(const char* folder, RASTER_SLOT& slot);
void Image_ClearTableEntry(RASTER_SLOT& slot);
// The body bytes of the index as written (after the file layer's header).
bool Image_BuildTableBody(const RASTER_SLOT& slot, std::string& body, CString* error);

// Block files.
void* Image_MapView(HANDLE file, HANDLE mapping, DWORD access, long long offset, long long size, void** viewStart);
int Image_MapBlockFile(int mode, const char* path, IMAGE_TILE* tiles[16]);
void Image_FreeImageData(IMAGE_TILE* tiles[16]);
void Image_ReleaseSlotImages(short slot);
unsigned char Image_ReleaseAllImages(unsigned char busy);
int Image_RemoveWorkFile(short slot);
CString Image_BlockFilePath(const char* folder, int image);
