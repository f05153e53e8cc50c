// Base of the 3D data library's data object: the notification interface through which the
// library core reports progress and asks for cancel, the data members, the coarse display
// grid with its per-cell height ranges, point and triangle lists, the rough display mesh,
// and small helpers shared by the library.
#pragma once
#include <cstdint>
#include <vector>
#include "mfc/afx.h"
#include "survey3d/geo_grid.h"
#include "survey3d/kep_types.h"

// Division of the data range into square cells (the fine grid's shape).
struct KEP_GRID_DIVISION {
    double originX;
    double originY;
    unsigned short columns;
    unsigned short rows;
    double cellSize;
};

typedef CArray<long, long> KEP_LONG_LIST;
typedef CArray<KEP_TIN_POINT, const KEP_TIN_POINT&> KEP_TRIANGLE_LIST;
typedef CArray<KEP_LONG_LIST, const KEP_LONG_LIST&> KEP_LONG_LISTS;
typedef CArray<KEP_TRIANGLE_LIST, const KEP_TRIANGLE_LIST&> KEP_TRIANGLE_LISTS;

// Coarse grid over the fine cell grid, for the 3D view: about 2,000 cells per cloud.
struct KEP_COARSE_GRID {
    long setUp;
    double originX, originY, cellSize;
    double secondOriginX, secondOriginY, secondCellSize;
    long columns, rows;
    long secondColumns, secondRows;
    CArray<Z_MIN_MAX, const Z_MIN_MAX&> heightRanges;   // one per cell (column + row * columns)
    KEP_LONG_LISTS pointLists;                          // per cell its point indices, ascending
    KEP_LONG_LISTS pointLevels[4];                      // thinned point lists, 0 densest
    KEP_TRIANGLE_LISTS triangleLists;                   // per cell, plus the extra list at the end
    KEP_TRIANGLE_LISTS spanningLists;                   // per cell of the second grid
    KEP_TRIANGLE_LISTS triangleLevels[4];               // rough-mesh triangles of levels 1 to 4
    KEP_TRIANGLE_LISTS spanningLevels[4];
};

// Regular grid of height nodes resampled from the TIN (only for data of more than 40,000
// points), with colours and quantised normals.
struct KEP_ROUGH_MESH {
    unsigned char built;
    double originX, originY;
    double spacing;
    long columns, rows;
    CArray<KEP_POINT_XYZ_F, const KEP_POINT_XYZ_F&> displayPoints;
    CArray<ROUGH_3D_MESH_DT, const ROUGH_3D_MESH_DT&> nodes;
    CArray<long, long> nodeIndex;       // per node (c + r * columns) its record or -1
    signed char spareNormals[6];
    CArray<long, long> usedNodes;
};

// Set of indices below a universe size n, stored as a byte table, a bit set or a hash map
// according to n and the expected count m. One allocation per set, so that look-ups on many
// threads do not queue on the heap.
class KEP_INDEX_SET {
public:
    KEP_INDEX_SET() : n_(0), m_(0), kind_(0) {}
    void Init(long n, long m);
    // 1 when i was already in the set, else adds it and answers 0. i outside [0, n) answers 1.
    int TestAndSet(long i);
    void Free();
    int Kind() const { return kind_; }

private:
    long n_, m_;
    int kind_;                          // 0 byte table, 1 bit set, 2 hash map
    std::vector<unsigned char> bytes_;
    std::vector<uint64_t> bits_;
    std::vector<long> table_;           // open addressing, -1 free (the hash map kind)
    size_t tableMask_ = 0;
    size_t count_ = 0;
};

class KEP_DATA_CLASS {
public:
    KEP_DATA_CLASS();
    ~KEP_DATA_CLASS();
    KEP_DATA_CLASS(const KEP_DATA_CLASS&) = delete;
    KEP_DATA_CLASS& operator=(const KEP_DATA_CLASS&) = delete;

    // Notification interface.
    virtual void NotifyStage(long stage) = 0;
    virtual void NotifyRange(long long minimum, long long maximum) = 0;
    virtual void NotifyPosition(long long position) = 0;
    virtual void NotifyAdvance(long long delta) = 0;
    // Non-zero: stop.
    virtual long CancelQuery(long count) = 0;
    virtual void KeepAlive() = 0;

    // ---- coarse display grid
    void SetupCoarseGrid(double originX, double originY, double cellSize, long columns, long rows);
    void SetupSecondGrid(long wasSetUp);
    void ClearCoarseGrid();
    void GetSecondCellZRange(long column2, long row2, float* lowest, float* highest) const;
    void SizeTriangleLevel(int level, long growth);
    KEP_TRIANGLE_LIST& GetExtraTriangleList(int level);

    // ---- rough display mesh
    void ResetRoughMesh();
    void SetupRoughMesh(double area, double minX, double minY, double maxX, double maxY,
                        long triangleCount);
    long GetOrCreateNode(long c, long r);
    float GetNodeHeight(long c, long r) const;
    float GetRecordHeight(long record) const;
    long NodeRecord(long c, long r) const;
    void StoreCellNormal(long c, long r, int which, const signed char* normal);
    void AddToNodeNormal(int16_t* sums, long c, long r, const signed char* normal);
    int ComputeCellTriangles(long c, long r, int16_t* sums);
    int ChooseSuperCellTriangles(long c, long r, long step, int* diagonal, int* first,
                                 int* end) const;
    void BuildDisplayPoints();
    void ListUsedNodes();
    void MapNodesToCoarseCells(std::vector<int32_t>* out) const;
    // Keep-alive calls only when keepAlive is set (the first worker).
    void BuildTriangleLevel(int level, const std::vector<int32_t>& nodeToCoarse, bool keepAlive);

    static void QuantiseTriangleNormal(const double* p0, const double* p1, const double* p2,
                                       signed char* out);

    // ---- data part (origin-relative coordinates)
    long pointCount;
    long triangleCount;
    unsigned char originSet;
    double originX, originY, originZ;
    double minX, minY, minZ;
    double maxX, maxY, maxZ;
    DXYZ* points;                       // memory block, 24 bytes per point
    unsigned char* colours;             // memory block, R, G, B per point
    KEP_TIN_POINT* triangles;           // memory block, 12 bytes per triangle
    MESH_PART_BOUNDED_CLASS fineGrid;
    MESH_MULTI_LEVEL_CLASS* triangleGrid;
    CArray<KEP_LONG_LIST, const KEP_LONG_LIST&> outsideFrames;
    CArray<KEP_LONG_LIST, const KEP_LONG_LIST&> exclusionFrames;
    KEP_GRID_DIVISION division;
    std::vector<signed char> pointNormals;  // 3 per point after a TIN preparation
    KEP_COARSE_GRID coarse;
    KEP_ROUGH_MESH mesh;
    double tolerance1;                  // 0.001
    double tolerance2;                  // 0.0001
};

// 0 when P lies inside triangle ABC or within the global tolerance of its edges, else 1.
int KEP_PointInTriangleTol(double ax, double ay, double bx, double by, double cx, double cy,
                           double px, double py);
void KEP_CopyFrameXY(const KEP_DATA_CLASS* data, long count, const long* index,
                     CArray<double, double>* x, CArray<double, double>* y);
void KEP_CopyFrameXYZ(const KEP_DATA_CLASS* data, long count, const long* index,
                      CArray<double, double>* x, CArray<double, double>* y,
                      CArray<double, double>* z);
// Angle between two 3D vectors in radians (0 when either has length 0).
double KEP_AngleBetween(const double* u, const double* v);
// Unit normal of a triangle, (0, 0, 1) when it is degenerate.
void KEP_TriangleUnitNormal(const DXYZ& p0, const DXYZ& p1, const DXYZ& p2, double* n);

// Refuses a call that breaks the library's rules (calling order, an index out of range):
// the library error box and the orderly fatal end; nothing is written.
[[noreturn]] void KEP_LibraryError(int line);
