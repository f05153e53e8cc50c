// LandXML surface reader: the TIN surfaces of a LandXML 1.2 file ("Surfaces" / "Surface" with
// "Pnts" of "P" elements, "northing easting elevation", and "Faces" of "F" elements) become TIN
// surfaces of the registered data, each with a 3D library object that receives its points and
// triangles.
//
// The whole file is read and checked before anything is registered: a file that cannot be read
// to its end (damaged, cut or hostile) is reported and changes nothing.
#pragma once
#include "afx.h"
#include "data/xml_reader.h"
#include "survey3d/geo_types.h"

// Where the surfaces go: the TIN surface entries and surface objects of the registered data and
// the 3D library calls on a surface's library object.
class LANDXML_TARGET {
public:
    virtual ~LANDXML_TARGET() {}
    // Appends one entry to both the surface objects and the TIN surface entries; its index.
    virtual int AppendSurface() = 0;
    // Removes the entries at the index from both arrays (a surface whose registration failed).
    virtual void RemoveSurface(int index) = 0;
    // Re-creates the library object of the surface entry; the calls below act on it.
    virtual void RecreateLibrary(int index) = 0;
    // Source file, name and the colour of the first (flag, colour) pair of the surface style; the
    // surface object's 8-byte value is pointed at the TIN entry.
    virtual void SetEntry(int index, const char* file, const char* name, unsigned colour) = 0;
    // Opening with the current graphics window and emptying the object.
    virtual void Open() = 0;
    virtual void AddPointStart() = 0;
    // 0 when the point was taken.
    virtual int AddPoint(double x, double y, double z, const unsigned char rgb[3]) = 0;
    virtual void AddPointEnd() = 0;
    virtual void AddTinStart() = 0;
    virtual void AddTin(int a, int b, int c) = 0;
    virtual void AddTinEnd() = 0;
    virtual int GetTinCount() = 0;
    // Progress window over the file.
    virtual void OpenProgress(const char* text, long long size) { (void)text; (void)size; }
    virtual void StepProgress(long long position) { (void)position; }
    virtual void CloseProgress() {}
};

struct LANDXML_FACE {
    int a, b, c;  // indices of the three corners in the surface's point array
};

// One surface of the file, read and checked, waiting for registration.
struct LANDXML_SURFACE {
    CString name;
    CArray<DXYZ, const DXYZ&> points;              // x easting, y northing, z elevation
    CArray<LANDXML_FACE, const LANDXML_FACE&> faces;
};

struct LANDXML_READER {
    LANDXML_TARGET* target;
    TB_XML_CLASS xml;
    unsigned char palette[16][3];
    CMap<long, long, long, long> pointMap;  // point number ("id") -> index in the point array
    CArray<LANDXML_SURFACE*, LANDXML_SURFACE*> surfaces;  // read from the file, in order
    int faceCount;                         // faces registered from the whole file
    unsigned char colorIndex;              // palette index of the points of the next surface
    CString errorText;                     // the last message shown
    const char* fileName;
    int missingPointBoxes;                 // boxes shown for faces that name missing points
    int badPointBoxes;                     // boxes shown for points without three numbers
    unsigned stepCounter;                  // nodes read (the progress follows every 1024th)
    double unitFactor;                     // metres per unit of the file's linear unit
};

void LANDXML_InitReader(LANDXML_READER* r, LANDXML_TARGET* target);
// Number of faces registered; 0 when the file cannot be opened, has no "LandXML" root, cannot be
// read to its end, or holds no faces (then said with "TIN情報がありませんでした"). Coordinates in
// feet or other units of the file's "Units" are taken to metres. append 1 adds every surface as a new TIN surface; 0 puts
// them into the first entry (the existing ground "現況"), each replacing the one before.
int LANDXML_ReadFile(LANDXML_READER* r, int append, const char* fileName);
void LANDXML_FreeReader(LANDXML_READER* r);
void LANDXML_InitPalette(LANDXML_READER* r);
// The colour value of palette entry i (0 from 16 on).
unsigned LANDXML_PaletteColour(const LANDXML_READER* r, int i);
