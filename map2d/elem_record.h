// Vector elements of the 2D map: the packed record layouts of the element kinds, the
// record-store base class that copies, packs, unpacks and relocates records with their
// variable data, the kind classes, the type registry and the shared drawing tables.
//
// A record exists in three forms: owned (each pointer field points at its own global block),
// stored (each pointer field holds a byte offset from the base of the block that holds the
// record) and packed (the record is followed by its pointer data: per field an int32 length
// and that many bytes).
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstddef>
#include "mfc/afx_array.h"

struct GEO_TRANSFORM_2D;

#pragma pack(push, 1)
// The base holder of a block: references in stored records are resolved against base when it
// is set, and are addresses when it is null. data points at the block data.
struct BKF_HOLDER {
    BYTE* base;
    BYTE* data;
};

// Attribute bytes that begin most records.
struct ELEM_POINT_REC {        // type 0
    BYTE colour;
    double x, y;
    BYTE markKind;
    BYTE reserved[8];
    double markSize;
};
struct ELEM_SEGMENT_REC {      // type 1
    BYTE colour, lineKind, width;
    double x1, y1, x2, y2;
};
struct ELEM_POLYLINE_REC {     // type 2
    BYTE colour, lineKind, width;
    int32_t count;
    double* xs;
    double* ys;
};
struct ELEM_AREA_REC {         // type 3
    BYTE colour, lineKind, width, fillColour, fillKind;
    int32_t count;
    double* xs;
    double* ys;
};
struct ELEM_CIRCLE_REC {       // type 4
    BYTE colour, lineKind, width, fillColour, fillKind;
    double cx, cy, r;
};
struct ELEM_ARC_REC {          // type 5
    BYTE colour, lineKind, width;
    double cx, cy, r;
    BYTE direction;
    double start, end;
};
struct ELEM_ELLIPSE_REC {      // type 6
    BYTE colour, lineKind, width, fillColour, fillKind;
    double cx, cy, rx, ry, rotation;
};
struct ELEM_ELLIPSE_ARC_REC {  // type 7
    BYTE colour, lineKind, width;
    double cx, cy, rx, ry;
    BYTE direction;
    double rotation, start, end;
};
struct ELEM_TEXT_REC {         // type 8
    BYTE colour, textMode, alignment, fontMode;
    double x, y, height, length, spacing, angle, param;
    char* text;
};
struct ELEM_CURVE_REC {        // type 9
    BYTE colour, lineKind, width, unused;
    int32_t count;
    double* xs;
    double* ys;
};
struct ELEM_SECTOR_REC {       // type 65
    BYTE colour, lineKind, width, fillColour, fillKind;
    double cx, cy, r;
    BYTE direction;
    double start, end;
};
struct ELEM_SHEET_FRAME_REC {  // type 37
    double x, y, angle;
    char* texts[4];
    BYTE unused1;
    int32_t scale;
    float height, width;
    BYTE rest[121];
};
// One ring of a coordinate record: index of its first point and the hole flag.
struct ELEM_RING {
    int32_t start;
    BYTE hole;
};
// Coordinate record of a polygon with holes (type 10, or -1 for the plain class). The int16 at
// offset 4 holds the length of the attribute bytes (colour, line kind, width, then attribute
// values); 0 reads as 3 when there are attribute bytes.
struct ELEM_COORD_REC {
    int32_t id;
    int16_t attrLength;
    BYTE* attrs;
    int16_t ringCount;
    int32_t total;
    ELEM_RING* rings;
    double* xs;
    double* ys;
};

// Result of a hit test.
struct ELEM_PICK {
    BYTE flags;      // bits 0-2 what was found, 3-5 vertex position, 6 inside, 7 area-like
    BYTE geometry;   // bits 0-3: 1 point, 2 line, 4 area
    double distance;
    int32_t index;
    double x, y;
    double edge[4];
};

// Active coordinate transformation of the map.
struct ELEM_TRANSFORM {
    BYTE direction;
    double rotation;
    double scale;
    GEO_TRANSFORM_2D* transform;
};
#pragma pack(pop)

static_assert(sizeof(BKF_HOLDER) == 16, "holder");
static_assert(sizeof(ELEM_POINT_REC) == 34 && offsetof(ELEM_POINT_REC, markKind) == 17 &&
                  offsetof(ELEM_POINT_REC, markSize) == 26, "point record");
static_assert(sizeof(ELEM_SEGMENT_REC) == 35 && offsetof(ELEM_SEGMENT_REC, y2) == 27, "segment record");
static_assert(sizeof(ELEM_POLYLINE_REC) == 23 && offsetof(ELEM_POLYLINE_REC, xs) == 7 &&
                  offsetof(ELEM_POLYLINE_REC, ys) == 15, "polyline record");
static_assert(sizeof(ELEM_AREA_REC) == 25 && offsetof(ELEM_AREA_REC, xs) == 9 && offsetof(ELEM_AREA_REC, ys) == 17,
              "area record");
static_assert(sizeof(ELEM_CIRCLE_REC) == 29 && offsetof(ELEM_CIRCLE_REC, r) == 21, "circle record");
static_assert(sizeof(ELEM_ARC_REC) == 44 && offsetof(ELEM_ARC_REC, direction) == 27 &&
                  offsetof(ELEM_ARC_REC, end) == 36, "arc record");
static_assert(sizeof(ELEM_ELLIPSE_REC) == 45 && offsetof(ELEM_ELLIPSE_REC, rotation) == 37, "ellipse record");
static_assert(sizeof(ELEM_ELLIPSE_ARC_REC) == 60 && offsetof(ELEM_ELLIPSE_ARC_REC, direction) == 35 &&
                  offsetof(ELEM_ELLIPSE_ARC_REC, rotation) == 36 && offsetof(ELEM_ELLIPSE_ARC_REC, end) == 52,
              "elliptic arc record");
static_assert(sizeof(ELEM_TEXT_REC) == 68 && offsetof(ELEM_TEXT_REC, x) == 4 && offsetof(ELEM_TEXT_REC, length) == 28 &&
                  offsetof(ELEM_TEXT_REC, param) == 52 && offsetof(ELEM_TEXT_REC, text) == 60,
              "text record");
static_assert(sizeof(ELEM_CURVE_REC) == 24 && offsetof(ELEM_CURVE_REC, count) == 4 &&
                  offsetof(ELEM_CURVE_REC, xs) == 8 && offsetof(ELEM_CURVE_REC, ys) == 16,
              "curve record");
static_assert(sizeof(ELEM_SECTOR_REC) == 46 && offsetof(ELEM_SECTOR_REC, direction) == 29 &&
                  offsetof(ELEM_SECTOR_REC, end) == 38, "sector record");
static_assert(sizeof(ELEM_SHEET_FRAME_REC) == 190 && offsetof(ELEM_SHEET_FRAME_REC, texts) == 24 &&
                  offsetof(ELEM_SHEET_FRAME_REC, scale) == 57 && offsetof(ELEM_SHEET_FRAME_REC, height) == 61 &&
                  offsetof(ELEM_SHEET_FRAME_REC, width) == 65,
              "sheet frame record");
static_assert(sizeof(ELEM_RING) == 5, "ring entry");
static_assert(sizeof(ELEM_COORD_REC) == 44 && offsetof(ELEM_COORD_REC, attrs) == 6 &&
                  offsetof(ELEM_COORD_REC, ringCount) == 14 && offsetof(ELEM_COORD_REC, total) == 16 &&
                  offsetof(ELEM_COORD_REC, rings) == 20 && offsetof(ELEM_COORD_REC, xs) == 28 &&
                  offsetof(ELEM_COORD_REC, ys) == 36,
              "coordinate record");
static_assert(sizeof(ELEM_PICK) == 62 && offsetof(ELEM_PICK, index) == 10 && offsetof(ELEM_PICK, x) == 14 &&
                  offsetof(ELEM_PICK, edge) == 30, "pick record");
static_assert(sizeof(ELEM_TRANSFORM) == 25, "transformation record");

// Type ids of the kinds.
enum {
    ELEM_TYPE_POINT = 0, ELEM_TYPE_SEGMENT = 1, ELEM_TYPE_POLYLINE = 2, ELEM_TYPE_AREA = 3, ELEM_TYPE_CIRCLE = 4,
    ELEM_TYPE_ARC = 5, ELEM_TYPE_ELLIPSE = 6, ELEM_TYPE_ELLIPSE_ARC = 7, ELEM_TYPE_TEXT = 8, ELEM_TYPE_CURVE = 9,
    ELEM_TYPE_POLYGON = 10, ELEM_TYPE_SHEET_FRAME = 37, ELEM_TYPE_SECTOR = 65
};

// The regular grid of cells that the cell tests work on (a block's cells).
struct ELEM_GRID {
    double x0, y0, w, h;
    int32_t columns, rows;
};

// The record-store base class. The operations are in the order of the element table.
class ELEM_RECORD_CLASS {
public:
    virtual ~ELEM_RECORD_CLASS();
    virtual BYTE* GetRecord() = 0;
    virtual ELEM_RECORD_CLASS* Clone() = 0;
    virtual void GetExtent(const BYTE* record, double* cx, double* cy, double* xmin, double* ymin, double* xmax,
                           double* ymax) = 0;
    virtual void DrawStored(const BKF_HOLDER* holder, const BYTE* stored, int colour, int style);
    virtual void Draw(const BYTE* record, int colour, int style) = 0;
    virtual int HitTest(const BYTE* record, double x, double y, int mode, ELEM_PICK* pick) = 0;
    virtual void Transform(BYTE* record, const ELEM_TRANSFORM* t, int zero) = 0;
    virtual int GetPointerSizes(const BYTE* record, int32_t* sizes);
    virtual void GetOwnExtent(double* cx, double* cy, double* xmin, double* ymin, double* xmax, double* ymax);
    virtual int TestCell(const BYTE* record, const ELEM_GRID* grid, int cell, int16_t* mask);
    virtual int TestOwnCell(const ELEM_GRID* grid, int cell, int16_t* mask);
    virtual void DrawOwn(int colour, int style);
    virtual void CopyOut(BYTE* destination);
    virtual void CopyIn(const BYTE* source);
    virtual void CopyInStored(const BKF_HOLDER* holder, const BYTE* stored);
    virtual void TransformOwn(const ELEM_TRANSFORM* t);
    virtual int PackPointers(BYTE* record, BYTE* out);
    virtual void UnpackPointers(BYTE* record, const BYTE** cursor);
    virtual void MakePointersRelative(BYTE* record, const BYTE* base);
    virtual void ClearRecord(BYTE* record);
    virtual void ResetExtra();
    virtual int CellOfBox(const ELEM_GRID* grid, double xmin, double ymin, double xmax, double ymax);
    virtual int CellOfOwnExtent(const ELEM_GRID* grid);
    virtual int CellOfExtent(const BYTE* record, const ELEM_GRID* grid);
    virtual void FreeOwnPointers();
    virtual void FreePointers(BYTE* record);
    virtual void CopyBytes(BYTE* destination, const BYTE* source);

    // Stored form -> a view into the block (nothing allocated).
    void CopyStored(const BKF_HOLDER* holder, const BYTE* stored, BYTE* destination);
    // Stored form -> owned form (fresh blocks).
    void CopyStoredDeep(const BKF_HOLDER* holder, const BYTE* stored, BYTE* destination);

    // Checks a record whose pointer fields point at data of the given lengths (lengths[i] = 0
    // for a null field): 0 when its counts fit those lengths and its numbers are finite. Used on
    // records read from files before any other operation touches them.
    virtual int CheckRecord(const BYTE* record, const int32_t* lengths);

    BYTE* Field(BYTE* record, int i) const;
    const BYTE* Field(const BYTE* record, int i) const;
    void SetField(BYTE* record, int i, const void* value) const;

    int16_t typeId = -1;
    int16_t recordSize = 0;
    int16_t pointerCount = 0;
    int64_t* offsets = nullptr;
    BYTE kind = 0;
    BYTE notOwner = 0;

protected:
    void InitBase(int16_t type, int16_t size, int count, const int* fieldOffsets);
};

// Registry of type objects by type id.
extern CArray<ELEM_RECORD_CLASS*, ELEM_RECORD_CLASS*> ELEM_TYPE_REGISTRY;
void ELEM_RegisterType(ELEM_RECORD_CLASS* object);
// The registered object of a type id, or null.
ELEM_RECORD_CLASS* ELEM_LookupType(int typeId);
void ELEM_InitRegistry();
void ELEM_DestroyRegistry();
// A new working object of a kind (type ids 0-10, 37, 65; -1 the plain coordinate record), or null.
ELEM_RECORD_CLASS* ELEM_CreateObject(int typeId);

// Drawing tables.
extern int ELEM_PALETTE[216];
extern BYTE ELEM_ColourToPalette[256];   // colour number -> palette entry (255 free)
extern BYTE ELEM_PaletteToColour[216];   // palette entry -> colour number
extern double ELEM_LINE_WIDTHS[16];
struct ELEM_LINE_STYLE {
    BYTE count;
    double dashes[10];
};
extern ELEM_LINE_STYLE ELEM_LINE_STYLES[32];
// The active transformation (null when none) and the colour override of the map.
extern ELEM_TRANSFORM* ELEM_ActiveTransform;
extern int ELEM_ColourOverrideOn;
extern int ELEM_ColourOverride;
void ELEM_BuildDrawingTables();
// Colour of an element: -1 the record's palette entry (or the override), else unchanged.
int ELEM_ResolveColour(int colour, BYTE paletteIndex);
// Line width of a width code (0 above 15 and for the open-ended code 9).
double ELEM_WidthOfCode(BYTE code);

// ---- geometry (extents, cells, masks, hit tests) ----
void ELEM_SetCurrentCell(int cell, const ELEM_GRID* grid);
int ELEM_CellIndex(double x0, double y0, double w, double h, int columns, int rows, double x, double y);
int ELEM_CellOfBox(const ELEM_GRID* grid, double xmin, double ymin, double xmax, double ymax);
uint16_t ELEM_PointMask(double x, double y);
uint16_t ELEM_BoxMask(double xmin, double ymin, double xmax, double ymax);
uint16_t ELEM_SegmentMask(double x1, double y1, double x2, double y2);
uint16_t ELEM_PolylineMask(const double* X, const double* Y, int n);
uint16_t ELEM_PolygonMask(const double* X, const double* Y, int n);
// Cell tests: 0 unless the box lies inside the cell, else the geometry's mask.
int ELEM_TestBoxCell(const ELEM_GRID* grid, int cell, double xmin, double ymin, double xmax, double ymax);
int ELEM_TestSegmentCell(const ELEM_GRID* grid, int cell, double x1, double y1, double x2, double y2);
int ELEM_TestPolylineCell(const ELEM_GRID* grid, int cell, const double* X, const double* Y, int n);
int ELEM_TestPolygonCell(const ELEM_GRID* grid, int cell, const double* X, const double* Y, int n);

void ELEM_SegmentExtent(double x1, double y1, double x2, double y2, double* cx, double* cy, double* b);
void ELEM_PolylineExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b);
void ELEM_AreaExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b);
void ELEM_CurveExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b);
void ELEM_ArcQuad(double cx, double cy, double r, double start, double end, int direction, double* qx, double* qy);
void ELEM_ArcExtent(double cx, double cy, double r, double start, double end, int direction, double* mx,
                    double* my, double* b);
void ELEM_SectorExtent(double cx, double cy, double r, double start, double end, int direction, double* mx,
                       double* my, double* b);
void ELEM_GetTextBoxCorners(double x, double y, double angle, double width, double height, int alignment,
                            double* qx, double* qy);
void ELEM_GetTextBoxExtent(double x, double y, double angle, double width, double height, int alignment,
                           double* mx, double* my, double* b);

int ELEM_HitTestPoint(double px, double py, double x, double y, int mode, ELEM_PICK* pick);
int ELEM_HitTestSegment(double x1, double y1, double x2, double y2, double x, double y, int mode, ELEM_PICK* pick);
int ELEM_HitTestPolyline(const double* X, const double* Y, int n, double x, double y, int mode, ELEM_PICK* pick);
int ELEM_HitTestCoords(const double* X, const double* Y, int n, double x, double y, int mode, ELEM_PICK* pick);
int ELEM_HitTestCircle(double cx, double cy, double r, double x, double y, int mode, ELEM_PICK* pick);
int ELEM_HitTestArc(double cx, double cy, double r, double start, double end, int direction, double x, double y,
                    int mode, ELEM_PICK* pick);
int ELEM_HitTestEllipse(double cx, double cy, double rx, double ry, double rotation, double x, double y, int mode,
                        ELEM_PICK* pick);
int ELEM_HitTestEllipseArc(double cx, double cy, double rx, double ry, double rotation, double start, double end,
                           int direction, double x, double y, int mode, ELEM_PICK* pick);
