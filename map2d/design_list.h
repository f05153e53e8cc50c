// The design list of the map view, made at start-up and destroyed at exit: the design names and
// three parallel arrays of design-settings records, and the design files ("Design\Design.man"
// with the names, "Design\%d\Basis.des" with the settings of design n).
#pragma once
#include <vector>
#include "mfc/afx.h"

const short DESIGN_MANAGER_VERSION = 100;
const short DESIGN_BASIS_VERSION = 103;

// Display values of one raster slot (the five of its folder-table entry).
struct DESIGN_RASTER_ENTRY {
    unsigned char v0 = 0;
    int v1 = 0;
    unsigned char v2 = 0;
    int v3 = 0;
    int v4 = 0;
};
struct DESIGN_LEVEL_ENTRY {
    unsigned char v0 = 0;
    int v1 = 0;
    int v2 = 0;
};
struct DESIGN_LAYER_ENTRY {
    unsigned char shown = 0;
    unsigned char attr1 = 0;
    int attr2 = 0;
    std::vector<DESIGN_LEVEL_ENTRY> levels;
};
struct DESIGN_GROUP_ENTRY {
    unsigned char shown = 0;
    std::vector<DESIGN_LAYER_ENTRY> layers;
};

class DESIGN_BASIS_CLASS {
public:
    DESIGN_BASIS_CLASS();
    virtual ~DESIGN_BASIS_CLASS();
    // Takes the current display state into the record.
    virtual void Capture();
    // Puts the record into the current display state, for as many entries as both have.
    virtual void Apply(int flag);
    // Reads folder + "\Basis.des" (nothing when it does not exist): 0, or 1 after a message
    // (the record is then unchanged).
    virtual int Read(const char* folder);
    // Writes folder + "\Basis.des": 0, or non-zero after a message (the previous file is kept).
    virtual int Write(const char* folder);

    std::vector<DESIGN_RASTER_ENTRY> rasters;
    std::vector<DESIGN_GROUP_ENTRY> groups;
    short slots[17];          // the map values, -1 none
    int value1;
    int value2;               // bytes 0, 0, 1, 1 (the code-table kind lives in it)
    short value3;
    unsigned char value4;
    std::vector<short> list1;
    unsigned char flag1;
    std::vector<short> list2;
    unsigned char flag2;
};

void DESIGN_CopyBasis(DESIGN_BASIS_CLASS* target, const DESIGN_BASIS_CLASS* source);

class DESIGN_LIST_CLASS {
public:
    DESIGN_LIST_CLASS();
    ~DESIGN_LIST_CLASS();
    short current;
    short second;
    CStringArray names;
    DESIGN_BASIS_CLASS* first;
    CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*> firstArray;
    long long values[2];
    DESIGN_BASIS_CLASS* secondRecord;
    DESIGN_BASIS_CLASS* thirdRecord;
    CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*> secondArray, thirdArray;
};

// The 2D view's display state that the designs keep (the map-extent record written into
// Design.man, the map values and lists). Held here until the 2D view owns it.
struct DESIGN_VIEW_STATE {
    unsigned char mapExtent[163];
    short slots[17];
    int value1;
    int value2;
    short value3;
    unsigned char value4;
    std::vector<short> list1;
    std::vector<short> list2;
    unsigned char flag2;
};
extern DESIGN_VIEW_STATE DESIGN_ViewState;

// After a design's settings are read, DESIGN_CodeTableHook (map2d/map_hooks.h) reads its code
// table.

// Data folder + "\" + "Design" (n = -1) or "Design\%d".
CString DESIGN_FolderPath(int n);
int DESIGN_FindByName(const DESIGN_LIST_CLASS& list, const char* name);
void DESIGN_ApplyRecords(DESIGN_LIST_CLASS& list);
int DESIGN_LoadInto(int n, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records);
int DESIGN_LoadSecond(DESIGN_LIST_CLASS& list, int n);
int DESIGN_SaveFrom(int n, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records);
int DESIGN_WriteRecords(const char* folder, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records);
// Design.man: write 0 or non-zero (the previous file is kept); read 0 (a missing file leaves
// the list alone) or 1 after a message (the list is unchanged).
int DESIGN_WriteManager(short current, short second, const CStringArray& names);
int DESIGN_ReadManager(DESIGN_LIST_CLASS& list);
