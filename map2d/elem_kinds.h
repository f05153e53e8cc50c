// The element kind classes. Each object describes one kind and carries one record of it.
#pragma once
#include "map2d/elem_record.h"

template <class REC>
class ELEM_KIND : public ELEM_RECORD_CLASS {
public:
    REC rec;
    BYTE* GetRecord() override { return reinterpret_cast<BYTE*>(&rec); }
    ~ELEM_KIND() override { FreeOwnPointers(); }
};

#define ELEM_DECLARE_KIND(NAME, REC)                                                                           \
    class NAME : public ELEM_KIND<REC> {                                                                       \
    public:                                                                                                    \
        NAME();                                                                                                \
        ELEM_RECORD_CLASS* Clone() override;                                                                   \
        void GetExtent(const BYTE* record, double* cx, double* cy, double* xmin, double* ymin, double* xmax,   \
                       double* ymax) override;                                                                 \
        void Draw(const BYTE* record, int colour, int style) override;                                         \
        int HitTest(const BYTE* record, double x, double y, int mode, ELEM_PICK* pick) override;              \
        void Transform(BYTE* record, const ELEM_TRANSFORM* t, int zero) override;                              \
        int TestCell(const BYTE* record, const ELEM_GRID* grid, int cell, int16_t* mask) override;             \
        int GetPointerSizes(const BYTE* record, int32_t* sizes) override;                                      \
        int CheckRecord(const BYTE* record, const int32_t* lengths) override;                                  \
    };

ELEM_DECLARE_KIND(ELEM_POINT_CLASS, ELEM_POINT_REC)
ELEM_DECLARE_KIND(ELEM_SEGMENT_CLASS, ELEM_SEGMENT_REC)
ELEM_DECLARE_KIND(ELEM_POLYLINE_CLASS, ELEM_POLYLINE_REC)
ELEM_DECLARE_KIND(ELEM_AREA_CLASS, ELEM_AREA_REC)
ELEM_DECLARE_KIND(ELEM_CIRCLE_CLASS, ELEM_CIRCLE_REC)
ELEM_DECLARE_KIND(ELEM_ARC_CLASS, ELEM_ARC_REC)
ELEM_DECLARE_KIND(ELEM_ELLIPSE_CLASS, ELEM_ELLIPSE_REC)
ELEM_DECLARE_KIND(ELEM_ELLIPSE_ARC_CLASS, ELEM_ELLIPSE_ARC_REC)
ELEM_DECLARE_KIND(ELEM_TEXT_CLASS, ELEM_TEXT_REC)
ELEM_DECLARE_KIND(ELEM_CURVE_CLASS, ELEM_CURVE_REC)
ELEM_DECLARE_KIND(ELEM_SECTOR_CLASS, ELEM_SECTOR_REC)
ELEM_DECLARE_KIND(ELEM_SHEET_FRAME_CLASS, ELEM_SHEET_FRAME_REC)

// The plain coordinate record (type -1) with its ring operations; the polygon with holes
// (type 10) derives from it.
class ELEM_COORD_RECORD_CLASS : public ELEM_KIND<ELEM_COORD_REC> {
public:
    ELEM_COORD_RECORD_CLASS();
    ELEM_RECORD_CLASS* Clone() override;
    void GetExtent(const BYTE* record, double* cx, double* cy, double* xmin, double* ymin, double* xmax,
                   double* ymax) override;
    void Draw(const BYTE* record, int colour, int style) override;
    int HitTest(const BYTE* record, double x, double y, int mode, ELEM_PICK* pick) override;
    void Transform(BYTE* record, const ELEM_TRANSFORM* t, int zero) override;
    int TestCell(const BYTE* record, const ELEM_GRID* grid, int cell, int16_t* mask) override;
    int GetPointerSizes(const BYTE* record, int32_t* sizes) override;
    void ResetExtra() override;
    int CheckRecord(const BYTE* record, const int32_t* lengths) override;
    virtual void DrawRings(const BYTE* record, int lineStyle, int colour, double width, int fillKind,
                           int fillColour, int alpha);
    virtual void DrawVertexMarks(const BYTE* record, int kind, int colour);

    int ELEM_AddRing(const double* X, const double* Y, int n);
    int ELEM_AppendRing(int hole, const double* X, const double* Y, int n);
    void ELEM_ReplaceRing(int ring, int hole, const double* X, const double* Y, int n);
    double ELEM_RingArea(int ring);
    int ELEM_ListOuterRings(CArray<int16_t, int16_t>* list, int sorted);
    void ELEM_ExtractOuterRing(int ring, ELEM_COORD_RECORD_CLASS* target);
    void ELEM_LabelPoint(double* x, double* y);
    void ELEM_RecordPolygon(const BYTE* record, int lineStyle, int colour, double width, int fillKind,
                            int fillColour, int alpha);

    // Vertices of ring j of a record: positions [*start, *end). False for a ring index out of range.
    static bool RingRange(const ELEM_COORD_REC* r, int j, int* start, int* end);

    CArray<double, double> areas;  // signed area of each ring of the own record, filled on first use

protected:
    explicit ELEM_COORD_RECORD_CLASS(int16_t type);
};

class ELEM_POLYGON_CLASS : public ELEM_COORD_RECORD_CLASS {
public:
    ELEM_POLYGON_CLASS();
    ELEM_RECORD_CLASS* Clone() override;
    void Draw(const BYTE* record, int colour, int style) override;
};

// Character widths of a text record: single-byte and double-byte pitches such that the text
// with its spacing is as long as the record's length (font mode 0: a double-byte character is
// twice as wide; other modes: every character as wide).
void ELEM_TextPitches(const ELEM_TEXT_REC* r, double* narrow, double* wide);

// Attribute table of the polygon colours (two bytes an entry: fill kind, fill colour) and its
// display setting (low 16 bits: attribute index; high byte: fill alpha).
extern CArray<BYTE, BYTE> ELEM_PolygonAttrTable;
extern uint32_t ELEM_PolygonDisplaySetting;
