// The part of the current-state data object and its layer records that the save file writes and
// reads, until the data object itself is part of the build. The save file code uses these names
// only; the real data object replaces this header.
#pragma once
#include "afx.h"
#include "data/ctrl_data.h"
#include "survey3d/geo_types.h"

#pragma pack(push, 1)
struct S_PATCH_NORMAL {
    unsigned char r, g, b;
};

// Display blocks, stored as they stand in memory.
struct POINT_DISPLAY_BLOCK {
    unsigned char shown, perLayerColour, third, colourKind;
    unsigned colour;
};
struct SURFACE_STYLE {
    unsigned char flag1;
    unsigned colour1;
    unsigned char flag2;
    unsigned colour2;
    unsigned char flag3;
    unsigned colour3;
};
struct TIN_DISPLAY_BLOCK {
    unsigned char shown;
    SURFACE_STYLE style;
};
struct SECTION_DISPLAY_BLOCK {
    unsigned char flags[4];
    unsigned colours[4];
    unsigned char flag;
    float value;
};
struct WITNESS_DISPLAY_BLOCK {
    unsigned char shown, perGroupColour;
    unsigned colour;
    unsigned char markSize;
};
#pragma pack(pop)
static_assert(sizeof(S_PATCH_NORMAL) == 3, "colour of three bytes");
static_assert(sizeof(POINT_DISPLAY_BLOCK) == 8, "point-cloud display block");
static_assert(sizeof(SURFACE_STYLE) == 15, "surface style");
static_assert(sizeof(TIN_DISPLAY_BLOCK) == 16, "TIN display block");
static_assert(sizeof(SECTION_DISPLAY_BLOCK) == 25, "section display block");
static_assert(sizeof(WITNESS_DISPLAY_BLOCK) == 7, "witness display block");

typedef CArray<int, int> BLOCK_LIST;
typedef CArray<BLOCK_LIST, const BLOCK_LIST&> BLOCK_ROWS;
typedef CArray<BLOCK_ROWS, const BLOCK_ROWS&> BLOCK_COLUMNS;
typedef CArray<BLOCK_COLUMNS, const BLOCK_COLUMNS&> BLOCK_LEVELS;

struct BLOCK_DIVISION {
    int Xd;
    double Div_x;
    int Yd;
    double Div_y;
    int Zd;
    double Div_z;
    BLOCK_LEVELS blocks;  // [level][column][row]: point indices into P_array
};

struct POINT_LAYER_RECORD {
    double spacing;                                         // average point spacing
    CArray<DXYZ, const DXYZ&> P_array;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> fileColours;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> elevationColours;
    CArray<S_PATCH_NORMAL, const S_PATCH_NORMAL&> intensityColours;
    CArray<short, short> intensities;
    double min_x, max_x, min_y, max_y, min_z, max_z;
    double exist_resio;
    BLOCK_DIVISION division;
};

struct POINT_LAYER_ENTRY {
    CString name;
    unsigned char shown, colourKind;
    unsigned colour;
};

struct SURFACE_OBJECT_ENTRY {
    void* library;          // the surface's 3D library object
    long long value;
    unsigned char notOwned;
};

struct TIN_SURFACE_ENTRY {
    CString file, name;
    SURFACE_STYLE style;
};

struct WITNESS_GROUP_RECORD {
    CString folder;         // the group's folder
    CString pointFile;      // its witness-point file
    CString pointSubfolder; // subfolder of the point file ("点群")
    CArray<DXYZ, const DXYZ&> points;
};

struct WITNESS_ENTRY {
    CString name;
    unsigned char shown;
    unsigned colour;
};

class REGISTERED_DATA_CLASS {
public:
    REGISTERED_DATA_CLASS();
    ~REGISTERED_DATA_CLASS();

    long long saved8;                 // carried unchanged with the extent
    POINT_LAYER_RECORD* currentLayer;
    double extent[6];                 // x min, x max, y min, y max, z min, z max
    CString rootFolder;
    CArray<POINT_LAYER_RECORD, const POINT_LAYER_RECORD&> layers;
    POINT_DISPLAY_BLOCK pointDisplay;
    CArray<POINT_LAYER_ENTRY, const POINT_LAYER_ENTRY&> layerEntries;
    CArray<SURFACE_OBJECT_ENTRY, const SURFACE_OBJECT_ENTRY&> surfaceObjects;
    TIN_DISPLAY_BLOCK tinDisplay;
    CArray<TIN_SURFACE_ENTRY, const TIN_SURFACE_ENTRY&> tinEntries;
    CArray<SECTION_GROUP_RECORD, const SECTION_GROUP_RECORD&> sectionGroups;
    long long sectionWork;
    SECTION_DISPLAY_BLOCK sectionDisplay;
    CArray<SECTION_LAYER_ENTRY, const SECTION_LAYER_ENTRY&> sectionEntries;
    CArray<WITNESS_GROUP_RECORD, const WITNESS_GROUP_RECORD&> witnessGroups;
    WITNESS_DISPLAY_BLOCK witnessDisplay;
    CArray<WITNESS_ENTRY, const WITNESS_ENTRY&> witnessEntries;
};

// Default surface style and the state after construction.
void DATA_DefaultSurfaceStyle(SURFACE_STYLE* style);
void DATA_InitLayer(POINT_LAYER_RECORD* layer);
// Empties the TIN surfaces back to the one existing-ground entry "現況" without a library object.
void DATA_ClearSurfaces(REGISTERED_DATA_CLASS* data);
// Removes every management-section group (with its records) and every section layer entry.
void DATA_ClearSections(REGISTERED_DATA_CLASS* data);
