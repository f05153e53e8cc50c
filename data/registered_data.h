// The current-state data object: every registered layer and its display state.
#pragma once
#include <windows.h>

#include "afx.h"
#include "data/point_layer.h"
#include "data/data_services.h"
#include "data/data_view3d.h"

class KEP_LIB_SUB_CLASS;
struct SECTION_GROUP_RECORD;

struct DATA_POINT_DISPLAY {  // member 13
    unsigned char shown, perLayerColour, third, colourKind;
    unsigned int colour;
};
struct DATA_POINT_LAYER_ENTRY {  // member 14
    CString name;
    unsigned char shown;
    unsigned char colourKind;
    unsigned int colour;
};
struct DATA_SURFACE_OBJECT {  // member 15
    KEP_LIB_SUB_CLASS* object;
    long long value;
    unsigned char notOwned;
};
struct DATA_SURFACE_STYLE {
    unsigned char surfaceFlag;   // common style: the display mode; a surface's own: shown
    unsigned int surfaceColour;
    unsigned char tinLineShown;
    unsigned int tinLineColour;
    unsigned char outlineShown;
    unsigned int outlineColour;
};
struct DATA_TIN_DISPLAY {  // member 16
    unsigned char shown;
    DATA_SURFACE_STYLE style;
};
struct DATA_TIN_ENTRY {  // member 17
    CString file;
    CString name;
    DATA_SURFACE_STYLE style;
};
struct DATA_SECTION_DISPLAY {  // member 20
    unsigned char shown, displayMode, centreLineShown, sectionLinesShown;
    unsigned int colours[4];     // [0] the section-line colour
    unsigned char optionFlag;    // a further drawing option (1); kept through the save file
    float width;
};
struct SECTION_LAYER_ENTRY {  // member 21
    short group, alignmentSet, alignment;
    unsigned char shown;
    CString file;
    CString name;
};
struct DATA_SECTION_VIEW {  // member 22
    short direction;
    double length1, length2;
};
struct DATA_WITNESS_DISPLAY {  // member 24
    unsigned char shown, perGroupColour;
    unsigned int colour;
    unsigned char markSize;
};
struct DATA_WITNESS_ENTRY {  // member 25
    CString name;
    unsigned char shown;
    unsigned int colour;
};
struct DATA_DISPLAY_DEFAULTS {  // member 27
    unsigned char darkBackground, pointBatch;
    unsigned int pointColour;
    unsigned char pointSymbol;          // 0 "●", 1 "＋", 2 "・"
    float pointSize;
    unsigned char invalidPointDisplay;  // 0 not drawn, 1 drawn in their colour
    unsigned int invalidPointColour;
    unsigned char invalidPointSymbol;
    float invalidPointSize;
    // The width/colour rows of the general display dialog: the section's ground line (断面線
    // 地盤線), the centre line (中心線), the colours of the lines between IPs (IP間) and of the
    // straights (直線部); then the breakline's line and break points and the section's unprocessed
    // and processed lines; last the circular curves (単曲線部) and the transition curves (緩和区間).
    float groundLineWidth;
    unsigned int groundLineColour;
    float centreLineWidth;
    unsigned int centreLineColour, ipLineColour, straightColour;
    float lineWidths[4];
    unsigned int lineColours[4];
    float curveWidths[2];
    unsigned int curveColours[2];
    unsigned char pointColourKind;  // 0 指定色, 1 付帯RGB, 2 標高, 3 反射強度, 4 属性分類
};
struct DATA_RGB {
    unsigned char r, g, b;
};
struct DATA_TIN_PLAN {  // member 30
    unsigned char tinLineFlag, outlineFlag;
    float tinLineWidth;
    unsigned int tinLineColour;
    float outlineWidth;
    unsigned int outlineColour;
};
struct DATA_RELEASE_ENTRY {  // entries that start with a release callback
    void (*release)(DATA_RELEASE_ENTRY* entry, int argument);
    void* data;
};
struct DATA_Z_MIN_MAX {
    float low, high;
};
struct DATA_3D_DISPLAY {  // member 32
    int flag;
    unsigned char values[64];
    CArray<DATA_Z_MIN_MAX, const DATA_Z_MIN_MAX&> ranges;
    CArray<DATA_RELEASE_ENTRY, const DATA_RELEASE_ENTRY&> entries;
    CArray<DATA_RGB, const DATA_RGB&> colours;
    short trailing;
};
struct DATA_NAMED_LIST {  // member 37
    CString name;
    CArray<long, long> items;
};
// A block of global memory with its size and count, freed when the data object ends; nothing in
// this program fills one yet.
struct DATA_WORK_BUFFER {
    HGLOBAL block;
    long long bytes;
    int count;
};

class REGISTERED_DATA_CLASS {
public:
    REGISTERED_DATA_CLASS();
    ~REGISTERED_DATA_CLASS();
    REGISTERED_DATA_CLASS(const REGISTERED_DATA_CLASS&) = delete;
    REGISTERED_DATA_CLASS& operator=(const REGISTERED_DATA_CLASS&) = delete;

    CArray<SEC_CUT_WORK, const SEC_CUT_WORK&> sectionCut;                       // 1
    unsigned char savedBlock[8];                                                 // 2
    void* evaluation;                                                            // 3
    POINT_LAYER_RECORD* currentLayer;                                            // 4
    unsigned long long totalPhysical;                                            // 5
    short bytesPerPoint;                                                         // 6
    unsigned char reserved[8];                                                   // 7
    double extent[6];                                                            // 8: x min, x max, y min, y max, z min, z max
    CString rootFolder;                                                          // 9
    DATA_WORK_BUFFER workBuffers[2];                                             // 10, 11
    CArray<POINT_LAYER_RECORD, POINT_LAYER_RECORD&> pointLayers;                 // 12
    DATA_POINT_DISPLAY pointDisplay;                                             // 13
    CArray<DATA_POINT_LAYER_ENTRY, DATA_POINT_LAYER_ENTRY&> pointEntries;        // 14
    CArray<DATA_SURFACE_OBJECT, const DATA_SURFACE_OBJECT&> surfaceObjects;      // 15
    DATA_TIN_DISPLAY tinDisplay;                                                 // 16
    CArray<DATA_TIN_ENTRY, DATA_TIN_ENTRY&> tinEntries;                          // 17
    CArray<SECTION_GROUP_RECORD*, SECTION_GROUP_RECORD*> sectionGroups;          // 18
    long long sectionWork;                                                       // 19
    DATA_SECTION_DISPLAY sectionDisplay;                                         // 20
    CArray<SECTION_LAYER_ENTRY, SECTION_LAYER_ENTRY&> sectionEntries;            // 21
    DATA_SECTION_VIEW sectionView;                                               // 22
    CArray<WITNESS_GROUP_RECORD, WITNESS_GROUP_RECORD&> witnessGroups;           // 23
    DATA_WITNESS_DISPLAY witnessDisplay;                                         // 24
    CArray<DATA_WITNESS_ENTRY, DATA_WITNESS_ENTRY&> witnessEntries;              // 25
    long long witnessWork;                                                       // 26
    DATA_DISPLAY_DEFAULTS displayDefaults;                                       // 27
    GL3D_VIEW view3d;                                                            // 28
    CArray<DATA_RGB, const DATA_RGB&> colourRamp;                                // 29
    DATA_TIN_PLAN tinPlan;                                                       // 30
    unsigned char spareByte, planDrawingMode;                                    // 31
    DATA_3D_DISPLAY display3d;                                                   // 32
    double designExtent[6];                                                      // 33
    SEC_MONITOR_PARAMS monitor;                                                  // 34
    CArray<DATA_RELEASE_ENTRY, const DATA_RELEASE_ENTRY&> designArrays[2];       // 35
    CArray<long, long> spare;                                                    // 36
    CArray<DATA_NAMED_LIST, DATA_NAMED_LIST&> namedLists;                        // 37
    long stateWord;                                                              // 38

    long TotalPointCount() const;
};

// The one instance, made at start-up and destroyed at exit.
extern REGISTERED_DATA_CLASS* DATA_Registered;

void DATA_InitColorRamp(REGISTERED_DATA_CLASS* data);
void DATA_FreeSectionEntry(SECTION_LAYER_ENTRY* entry);
// Deletes the object (delete data: the destructor does the ordered clean-up).
void DATA_Destroy(REGISTERED_DATA_CLASS* data);
// Removes entry i of member 15, deleting an owned surface object.
void DATA_RemoveSurfaceObject(REGISTERED_DATA_CLASS* data, INT_PTR i);
// Adds a point-cloud layer with its entry at the end of members 12 and 14; gives its index.
INT_PTR DATA_AddPointLayer(REGISTERED_DATA_CLASS* data, const char* name);
// Removes layer i and its entry together; member 4 is re-pointed (or null).
void DATA_RemovePointLayer(REGISTERED_DATA_CLASS* data, INT_PTR i);
