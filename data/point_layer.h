// Point-cloud layers: the record of one registered point cloud, the import request that fills
// it, its division into a 3D grid of blocks of about 100,000 points and its two colourings.
#pragma once
#include <windows.h>

#include "afx.h"
#include "survey3d/geo_types.h"

// A 3-byte colour: R, G, B (the low three bytes of a COLORREF, red first).
struct S_PATCH_NORMAL {
    unsigned char r, g, b;
};
static_assert(sizeof(S_PATCH_NORMAL) == 3, "three bytes per colour");

// File kinds of an import request.
enum {
    IMP_KIND_TEXT = 0,
    IMP_KIND_PTX = 1,
    IMP_KIND_PTS = 2,
    IMP_KIND_LAS = 4,
    IMP_KIND_LMS = 6,  // rds pairs
    IMP_KIND_XML = 7,
    IMP_KIND_CL3 = 8,
    IMP_KIND_NONE = 255
};

// Column slots of IMPORT_REQUEST::columns.
enum { IMP_COL_X, IMP_COL_Y, IMP_COL_Z, IMP_COL_I, IMP_COL_R, IMP_COL_G, IMP_COL_B };

// The source-file description of one registration.
struct IMPORT_REQUEST {
    unsigned char kind;           // IMP_KIND_*
    unsigned char mode;           // 0 new layer, 1 add, 2 replace; 1 after each file registered
    unsigned char folderFlag;     // 1: every file of the folder with the same extension
    unsigned char intensityKind;  // 0 none, 1 integer "I", 2 real "F"
    unsigned char colourFlag;     // 1: the file's colours are used
    CString format;               // e.g. "X,Y,Z,I,R,G,B"
    unsigned char columns[7];     // 0-based columns of X, Y, Z, I, R, G, B
    CString filePath;
    CString folder;
    CStringArray fileNames;
    unsigned char separator;      // 0 comma, 1 blank, 2 TAB
    unsigned char skipCount;      // leading lines of a TEXT file that are not data

    IMPORT_REQUEST();
};

typedef CArray<long, long> BLOCK_INDEX_LIST;
typedef CArray<BLOCK_INDEX_LIST, BLOCK_INDEX_LIST&> BLOCK_ROW_ARRAY;      // Yd rows
typedef CArray<BLOCK_ROW_ARRAY, BLOCK_ROW_ARRAY&> BLOCK_COLUMN_ARRAY;     // Xd columns
typedef CArray<BLOCK_COLUMN_ARRAY, BLOCK_COLUMN_ARRAY&> BLOCK_LEVEL_ARRAY;  // Zd levels

#pragma pack(push, 4)
struct BLOCK_DIVISION_HEADER {
    long Xd;
    double Div_x;
    long Yd;
    double Div_y;
    long Zd;
    double Div_z;
};
#pragma pack(pop)
static_assert(sizeof(BLOCK_DIVISION_HEADER) == 36, "the saved block header is 36 bytes");

struct BLOCK_DIVISION : BLOCK_DIVISION_HEADER {
    BLOCK_LEVEL_ARRAY blocks;  // [level][column][row]: indices into P_array
    BLOCK_DIVISION();
    BLOCK_INDEX_LIST& At(long level, long column, long row) { return blocks[level][column][row]; }
};

struct POINT_LAYER_RECORD {
    double spacing;  // average point spacing inside a block
    CArray<DXYZ, const DXYZ&> P_array;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> fileColours;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> elevationColours;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> intensityColours;
    CArray<short, short> intensities;  // the program's intensity scale
    unsigned char* colourKind;         // 0 file, 1 elevation, 2 intensity, 3 single colour
    unsigned int* singleColour;
    double* scannerOrigin;             // x, y, z in a 32-byte zeroed block (PTX, CL3)
    unsigned long long totalPhysical;
    short bytesPerPoint;
    double min_x, max_x, min_y, max_y, min_z, max_z;
    double exist_resio;
    void* displayDefaults;
    IMPORT_REQUEST request;
    BLOCK_DIVISION division;

    POINT_LAYER_RECORD();
    ~POINT_LAYER_RECORD();
    POINT_LAYER_RECORD(const POINT_LAYER_RECORD&) = delete;
    POINT_LAYER_RECORD& operator=(const POINT_LAYER_RECORD&) = delete;
    long Count() const { return (long)P_array.GetSize(); }
};

// The program's intensity scale: a normalised t (0..1) is stored as trunc(t * 4096 - 2048).
inline short IMP_IntensityFromUnit(double t) { return (short)(long)(t * 4096.0 - 2048.0); }

const long IMP_POINTS_PER_BLOCK = 100000;

// Bytes of the blocks in which the delimited text readers read and parse a file.
const unsigned long IMP_TEXT_BLOCK_BYTES = 32ul << 20;

// Registration.
long IMP_RegisterRequest(POINT_LAYER_RECORD* layer, const IMPORT_REQUEST* request);
long IMP_ReadFilesByKind(POINT_LAYER_RECORD* layer);
int IMP_ListFolderFiles(POINT_LAYER_RECORD* layer, CStringArray* names);
void IMP_FinishRegistration(POINT_LAYER_RECORD* layer);
void IMP_CopyRequest(IMPORT_REQUEST* target, const IMPORT_REQUEST* source);

// Extent and block division.
void IMP_ComputeExtent(const CArray<DXYZ, const DXYZ&>& points, double extent[6]);
long IMP_ComputeBlockCounts(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* division);
void IMP_ComputeBlockSizes(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* division);
long IMP_ClassifyPointsIntoBlocks(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* division,
                                  const CArray<DXYZ, const DXYZ&>& points);
void IMP_AllocateBlockGrid(BLOCK_DIVISION* division, long expectedPerBlock);
void IMP_FillSingleBlock(POINT_LAYER_RECORD* layer, BLOCK_DIVISION* division);
typedef CArray<long, long> BLOCK_COUNTER_ROW;
typedef CArray<BLOCK_COUNTER_ROW, BLOCK_COUNTER_ROW&> BLOCK_COUNTER_COLUMN;
typedef CArray<BLOCK_COUNTER_COLUMN, BLOCK_COUNTER_COLUMN&> BLOCK_COUNTER_GRID;
void IMP_AllocateBlockCounters(const BLOCK_DIVISION* division, BLOCK_COUNTER_GRID* counters);
// Block index of a coordinate along one axis, clamped to the grid.
long IMP_BlockIndex(double value, double minimum, double size, long count);

// Colouring.
void IMP_ColourByIntensity(POINT_LAYER_RECORD* layer);
void IMP_ColourByElevation(POINT_LAYER_RECORD* layer, const double* zRange);

// Arrays.
// Zeroes a block of memory with all threads (the first touch of a new block costs more than the
// writing: one thread alone would take most of an import's time).
void IMP_ParallelZero(void* p, size_t bytes);
// Sets an array of plain elements to n elements; new elements are zero, written in parallel.
template <class A>
void IMP_SetSizeZeroed(A& a, INT_PTR n)
{
    INT_PTR old = a.GetSize();
    a.SetSizeUninitialized(n);
    if (n > old)
        IMP_ParallelZero(a.GetData() + old, (size_t)(n - old) * sizeof(*a.GetData()));
}
void IMP_ClearPointArrays(POINT_LAYER_RECORD* layer);
void IMP_FreeBlockGrid(POINT_LAYER_RECORD* layer);
void IMP_ResizePointArrays(POINT_LAYER_RECORD* layer, long n);
// The lengths of a layer's per-point arrays, and the arrays cut back to such lengths (an array
// already as short stays as it is).
struct POINT_ARRAY_SIZES {
    INT_PTR points, fileColours, elevationColours, intensityColours, intensities;
};
POINT_ARRAY_SIZES IMP_PointArraySizes(const POINT_LAYER_RECORD* layer);
void IMP_CutPointArrays(POINT_LAYER_RECORD* layer, const POINT_ARRAY_SIZES& sizes);
// Exchanges the points, colours, intensities, extent, spacing and blocks of two layers.
void IMP_SwapLayerContents(POINT_LAYER_RECORD* a, POINT_LAYER_RECORD* b);

// The per-point cell pass of the 3D view's display preparation.
void IMP_ParallelBlockPass(const POINT_LAYER_RECORD* layer, short layerNumber, int* runningOffset,
                           long long zStride, long long yStride, double xOrigin, double yOrigin,
                           double zOrigin, double horizontalSize, double verticalSize,
                           long long* cells, short* layerNumbers, long* pointIndices);

// Capacity and format checks shared by the text readers.
int IMP_CheckPointFormat(POINT_LAYER_RECORD* layer);
int IMP_CheckPointCapacity(POINT_LAYER_RECORD* layer, long long pointsToAdd);

// Reads `bytes` at `offset` of a file opened for reading, without moving its file pointer for
// other threads; the number of bytes read (fewer at the end of the file or on an error).
size_t IMP_ReadAt(HANDLE file, void* buffer, size_t bytes, unsigned long long offset);

// Message box of the readers: owner by the program's rule, task-modal.
int IMP_ShowBox(const char* text, const char* caption, UINT icon);
