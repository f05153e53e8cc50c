// The normal-deviation evaluation: the points of the shown clouds inside the outside frames of
// the shown surfaces, their signed normal deviation in whole millimetres to the surfaces, the
// nine classes against the standard value, the colours, the counts and the report text.
#pragma once
#include "afx.h"
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "survey3d/geo_types.h"
#include "survey3d/kep_tinquery.h"
#include "survey3d/geo_polygon.h"
#include "survey3d/kep_tin_index.h"

class REGISTERED_DATA_CLASS;
class KEP_LIB_CLASS;

// A point without a deviation.
const short EVAL_NO_DEVIATION = 32767;
// Half size of the square in which the triangles of a point are searched, and the largest
// normal distance accepted (metres).
const double EVAL_SEARCH_HALF_SIZE = 1.0;
// Accepted standard values (mm): deviations never exceed the search half size.
const int EVAL_STANDARD_LIMIT = 1000;

struct EVAL_PARAMS {
    short result;   // -1 cancelled, 0 run
    short maximum;  // mm
    short minimum;  // mm
};

struct EVAL_STANDARD_VALUES {
    short maximum;
    short minimum;
};

struct EVAL_STATS {
    long classes[9];
    long mean;           // mm, of the points within the standard
    long withDeviation;  // N
    long outside;        // classes 0 and 8
    double area;         // m2
};

struct EVAL_CLASS_LIMITS {
    int M, t20, t50, t80;
};

EVAL_CLASS_LIMITS EVAL_ClassLimits(int maximum);
// Class 0..8 of a deviation in mm.
int EVAL_ClassOf(int d, const EVAL_CLASS_LIMITS& limits);
inline bool EVAL_IsWithinStandard(int c) { return c != 0 && c != 8; }
// Metres to whole millimetres, half away from zero.
short EVAL_DeviationMm(double metres);
// 0 when the standard values can be used: 1 <= maximum <= 1000, -1000 <= minimum < maximum.
int EVAL_CheckStandardValues(int maximum, int minimum);

// The colours of the classes, red, green, blue, and the percentage of the standard value.
#pragma pack(push, 1)
struct EVAL_COLOUR_ENTRY {
    unsigned char r, g, b;
    double percentage;
};
#pragma pack(pop)
static_assert(sizeof(EVAL_COLOUR_ENTRY) == 11, "11-byte colour entries");
typedef CArray<EVAL_COLOUR_ENTRY, const EVAL_COLOUR_ENTRY&> EVAL_COLOUR_ARRAY;
extern EVAL_COLOUR_ARRAY EVAL_COLOUR_TABLE;
void EVAL_InitColourTable();

// One frame of a surface in world coordinates.
struct EVAL_FRAME {
    std::vector<double> X, Y, Z;
    double area = 0;   // signed polygon area
    long owner = -1;   // exclusion frames: the outside frame that holds it
};

// An allocator whose resize leaves new elements of plain types unwritten: lists of millions
// of coordinates are filled in parallel right after, so no thread clears them first.
template <class T>
struct EVAL_UNINIT_ALLOCATOR : std::allocator<T> {
    template <class U>
    struct rebind {
        typedef EVAL_UNINIT_ALLOCATOR<U> other;
    };
    EVAL_UNINIT_ALLOCATOR() = default;
    template <class U>
    EVAL_UNINIT_ALLOCATOR(const EVAL_UNINIT_ALLOCATOR<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) { ::new ((void*)p) U; }
    template <class U, class... A>
    void construct(U* p, A&&... a) { ::new ((void*)p) U(std::forward<A>(a)...); }
};
typedef std::vector<DXYZ, EVAL_UNINIT_ALLOCATOR<DXYZ>> EVAL_COORDS;

// The points of one surface and what its frames gave.
struct EVAL_SURFACE_POINTS {
    CArray<long, long> points;
    CArray<short, short> layers;
    EVAL_COORDS coords;  // the points' coordinates, in the same order
    double area = 0;
    // Messages of the frame checks, shown afterwards on the GUI thread (text, caption).
    CStringArray texts, captions;
};

// Exclusion frames of the surface; the number whose area is at least 1e-6 (only those are kept).
long EVAL_ReadExclusionFrames(KEP_LIB_CLASS* library, std::vector<EVAL_FRAME>* frames);
// Outside frames, the owners of the exclusion frames; 0 when the surface may be used, 1 when
// an exclusion frame lies in no outside frame. Frames without vertices or with crossing edges
// are reported and take no part (their used flag is 0).
int EVAL_ReadOutsideFrames(KEP_LIB_CLASS* library, long count, std::vector<EVAL_FRAME>* frames,
                           std::vector<EVAL_FRAME>* exclusions, std::vector<char>* used,
                           EVAL_SURFACE_POINTS* out);
// The points of the shown layers inside the outside frames of surface s and outside its holes,
// with the frames' area (outside frame less its holes, absolute). The number of points.
long EVAL_ExtractSurfacePoints(REGISTERED_DATA_CLASS* data, int s, EVAL_SURFACE_POINTS* out);

// Deviations of the listed points against the shown surfaces, tried in entry order; 32767 when
// none answers. A deviation is the measured point less the surface: positive above it (along
// the triangle's upward normal). Parallel over the points.
void EVAL_ComputeDeviations(REGISTERED_DATA_CLASS* data, const CArray<long, long>& points,
                            const CArray<short, short>& layers, CArray<short, short>* deviations,
                            const DXYZ* coords = nullptr);
// Removes repeated (layer, point) pairs, keeping the first.
void EVAL_RemoveRepeatedPoints(REGISTERED_DATA_CLASS* data, CArray<long, long>* points, CArray<short, short>* layers,
                               EVAL_COORDS* coords = nullptr);

// Classes, colours (first per-point colour array) and counts, per thread and reduced once;
// threads <= 0: all cores.
void EVAL_CountAndColour(REGISTERED_DATA_CLASS* data, const CArray<long, long>& points,
                         const CArray<short, short>& layers, const CArray<short, short>& deviations,
                         const EVAL_PARAMS& params, EVAL_STATS* stats, int threads = 0);

// The report text.
CString EVAL_FormatReport(const EVAL_PARAMS& params, const EVAL_STATS& stats);
void EVAL_AppendClassLine(CString* text, int lower, int upper, long count, long total);

// Whole evaluation without dialogs, as the command runs it after its parameter dialog: the
// points extracted (each once, in the order of the surfaces and the layers' blocks), the frame
// messages, their deviations and (with classify) the classes, colours and statistics; the area
// is filled either way. The number of points extracted.
long EVAL_Evaluate(REGISTERED_DATA_CLASS* data, const EVAL_PARAMS& params, EVAL_SURFACE_POINTS* points,
                   CArray<short, short>* deviations, EVAL_STATS* stats, bool classify = true);
// Its first step alone: the points of every shown surface joined (each once), the frame messages
// and the area (stats is cleared first). The number of points extracted.
long EVAL_ExtractShownSurfaces(REGISTERED_DATA_CLASS* data, EVAL_SURFACE_POINTS* points, EVAL_STATS* stats);
