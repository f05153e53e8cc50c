// The design list of the map view, made at start-up and destroyed at exit: the design names and
// three parallel arrays of design-settings records.
#pragma once
#include "mfc/afx.h"

class DESIGN_BASIS_CLASS {
public:
    DESIGN_BASIS_CLASS();
    virtual ~DESIGN_BASIS_CLASS();
    CArray<int, int> arrays[4];
    short slots[17];          // design-slot numbers, -1 none
    short zero[2];
    unsigned char bytes[4];   // 0, 0, 1, 1
    int one;
    unsigned char flags[2];
};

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

