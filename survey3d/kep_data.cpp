// The data object's base: coarse display grid, rough display mesh and shared helpers.
#include "survey3d/kep_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include "survey3d/geo_2d.h"

namespace {

// Marks a node without a height. It is tested by exact equality, so it has to pass through as an
// unchanged float.
const float kNoHeight = FLT_MAX;

inline void EmptyLists(KEP_LONG_LISTS& lists) { lists.RemoveAll(); }
inline void EmptyLists(KEP_TRIANGLE_LISTS& lists) { lists.RemoveAll(); }

// int((v - origin) / size), or -1 when that is not a usable cell number.
inline long CellOf(double v, double origin, double size)
{
    double q = (v - origin) / size;
    // The negated test also turns away NaN, and values such as -0.5 that the cast would truncate
    // to cell 0. The upper limit keeps the cast within 32 bits.
    if (!(q >= 0.0) || q >= 2147483647.0) return -1;
    return (long)q;
}

}  // namespace

// ---- index set -------------------------------------------------------------------------

void KEP_INDEX_SET::Init(long n, long m)
{
    // The storage of an earlier use is kept (a set reused per query allocates once).
    count_ = 0;
    if (m < 1) m = 1;
    if (n < 0) n = 0;
    n_ = n;
    m_ = m;
    // Picks the storage by range and expected count: bytes for a small range with few entries,
    // bits for denser or larger sets, a hash table for a large range with few entries. For
    // example, n 50000 with m 100 gives bytes, the same n with m 1000 gives bits, and n 1000000
    // with m 500 gives the table.
    if (n <= 100000) kind_ = (n / m > 100) ? 0 : 1;
    else kind_ = (m >= 1001) ? 1 : 2;
    if (kind_ == 0) bytes_.assign((size_t)n, 0);
    else if (kind_ == 1) bits_.assign(((size_t)n + 63) / 64, 0);
    else {
        // The size is a power of two so that a mask can replace the modulo, and at least twice the
        // expected count plus ten: m 500 asks for 1020 and gets 1024.
        size_t size = 16;
        while (size < 2 * ((size_t)m + 10)) size <<= 1;
        table_.assign(size, -1);
        tableMask_ = size - 1;
    }
}

int KEP_INDEX_SET::TestAndSet(long i)
{
    // A number out of range answers as if already present, so a caller that acts on 0 passes over
    // it. Turning away negatives also keeps -1 free as the mark of an empty table slot.
    if (i < 0 || i >= n_) return 1;
    switch (kind_) {
    case 0:
        if (bytes_[i]) return 1;
        bytes_[i] = 1;
        return 0;
    case 1: {
        uint64_t bit = (uint64_t)1 << (i & 63);
        if (bits_[(size_t)i >> 6] & bit) return 1;
        bits_[(size_t)i >> 6] |= bit;
        return 0;
    }
    default: {
        // Grows when half full, so a count above the expected one stays correct.
        size_t h = ((size_t)(uint32_t)i * 2654435761u) & tableMask_;
        // Linear probing ends because the growth below leaves at least half of the slots empty.
        while (table_[h] != -1) {
            if (table_[h] == i) return 1;
            h = (h + 1) & tableMask_;
        }
        table_[h] = i;
        // With 32 slots the 17th entry doubles the table to 64. The entries are hashed again
        // because the wider mask changes their places.
        if (++count_ * 2 > table_.size()) {
            std::vector<long> old;
            old.swap(table_);
            table_.assign(old.size() * 2, -1);
            tableMask_ = table_.size() - 1;
            for (long v : old) {
                if (v == -1) continue;
                size_t k = ((size_t)(uint32_t)v * 2654435761u) & tableMask_;
                while (table_[k] != -1) k = (k + 1) & tableMask_;
                table_[k] = v;
            }
        }
        return 0;
    }
    }
}

void KEP_INDEX_SET::Free()
{
    // Swapping with an empty temporary gives the memory back, which clearing would not do.
    // Afterwards the range is 0, so TestAndSet answers 1 until the next Init.
    std::vector<unsigned char>().swap(bytes_);
    std::vector<uint64_t>().swap(bits_);
    std::vector<long>().swap(table_);
    tableMask_ = 0;
    count_ = 0;
    n_ = m_ = 0;
}

// ---- construction ----------------------------------------------------------------------

KEP_DATA_CLASS::KEP_DATA_CLASS()
    : pointCount(0), triangleCount(0), originSet(0), originX(0), originY(0), originZ(0), minX(0),
      minY(0), minZ(0), maxX(0), maxY(0), maxZ(0), points(nullptr), colours(nullptr),
      triangles(nullptr), triangleGrid(nullptr), tolerance1(0.001), tolerance2(0.0001)
{
    memset(&division, 0, sizeof division);
    coarse.setUp = 0;
    coarse.originX = coarse.originY = coarse.cellSize = 0;
    coarse.secondOriginX = coarse.secondOriginY = coarse.secondCellSize = 0;
    coarse.columns = coarse.rows = coarse.secondColumns = coarse.secondRows = 0;
    ResetRoughMesh();
}

KEP_DATA_CLASS::~KEP_DATA_CLASS() = default;

// ---- coarse display grid ---------------------------------------------------------------

void KEP_DATA_CLASS::SetupCoarseGrid(double ox, double oy, double size, long columns, long rows)
{
    // The earlier state is read before the flag is set to 1, because the level lists are emptied
    // only when the grid was already in use.
    long was = coarse.setUp;
    coarse.originX = ox;
    coarse.originY = oy;
    coarse.cellSize = size;
    coarse.columns = std::max(0L, columns);
    coarse.rows = std::max(0L, rows);
    const long cells = coarse.columns * coarse.rows;
    coarse.heightRanges.SetSize(cells);
    // An empty range is stored inverted, lowest above highest, so the first height merged in
    // replaces both ends.
    for (long i = 0; i < cells; ++i) coarse.heightRanges[i] = Z_MIN_MAX{FLT_MAX, -FLT_MAX};
    // Derives its values from the origin, cell size and counts, so these must be stored first.
    SetupSecondGrid(was);
    EmptyLists(coarse.pointLists);
    EmptyLists(coarse.triangleLists);
    EmptyLists(coarse.spanningLists);
    if (was)
        for (int L = 0; L < 4; ++L) EmptyLists(coarse.pointLevels[L]);
    coarse.setUp = 1;
}

// Lays a second grid of double cells, shifted back by half a cell, so that its lines run through
// the middle of the first grid's cells. A small triangle cut by a line of the first grid can then
// still fit in one second cell. With origin 0, size 10 and 5 columns, the second grid starts at -5
// and its 3 columns of 20 reach 55, past the first grid's end at 50.
void KEP_DATA_CLASS::SetupSecondGrid(long wasSetUp)
{
    coarse.secondColumns = coarse.columns / 2 + 1;
    coarse.secondRows = coarse.rows / 2 + 1;
    coarse.secondCellSize = 2.0 * coarse.cellSize;
    coarse.secondOriginX = coarse.originX - coarse.cellSize / 2.0;
    coarse.secondOriginY = coarse.originY - coarse.cellSize / 2.0;
    if (wasSetUp) {
        EmptyLists(coarse.triangleLists);
        EmptyLists(coarse.spanningLists);
        for (int L = 0; L < 4; ++L) {
            EmptyLists(coarse.triangleLevels[L]);
            EmptyLists(coarse.spanningLevels[L]);
        }
    }
}

// Drops the lists and height ranges but leaves the origin, cell size and counts, so positive
// counts do not prove that the ranges exist.
void KEP_DATA_CLASS::ClearCoarseGrid()
{
    coarse.heightRanges.RemoveAll();
    EmptyLists(coarse.pointLists);
    EmptyLists(coarse.triangleLists);
    EmptyLists(coarse.spanningLists);
    for (int L = 0; L < 4; ++L) {
        EmptyLists(coarse.pointLevels[L]);
        EmptyLists(coarse.triangleLevels[L]);
        EmptyLists(coarse.spanningLevels[L]);
    }
    coarse.setUp = 0;
}

// Merges the height ranges of the first-grid cells that the second cell touches. With origin 0 and
// size 10, second column 1 spans 15 to 35 and reads columns 1 to 3. If nothing is found, lowest
// stays above highest.
void KEP_DATA_CLASS::GetSecondCellZRange(long c2, long r2, float* lowest, float* highest) const
{
    *lowest = FLT_MAX;
    *highest = -FLT_MAX;
    if (coarse.columns <= 0 || coarse.rows <= 0 || !(coarse.cellSize > 0.0)) return;
    const double x0 = c2 * coarse.secondCellSize + coarse.secondOriginX;
    const double y0 = r2 * coarse.secondCellSize + coarse.secondOriginY;
    long cFirst = std::max(0L, (long)((x0 - coarse.originX) / coarse.cellSize));
    long cLast = std::min(coarse.columns - 1,
                          (long)((x0 + coarse.secondCellSize - coarse.originX) / coarse.cellSize));
    long rFirst = std::max(0L, (long)((y0 - coarse.originY) / coarse.cellSize));
    long rLast = std::min(coarse.rows - 1,
                          (long)((y0 + coarse.secondCellSize - coarse.originY) / coarse.cellSize));
    // Guards the indexing below after ClearCoarseGrid, which empties the ranges while the counts
    // remain.
    if ((long)coarse.heightRanges.GetSize() < coarse.columns * coarse.rows) return;
    for (long r = rFirst; r <= rLast; ++r)
        for (long c = cFirst; c <= cLast; ++c) {
            const Z_MIN_MAX& z = coarse.heightRanges[c + r * coarse.columns];
            *lowest = std::min(*lowest, z.zMin);
            *highest = std::max(*highest, z.zMax);
        }
}

// Empties and resizes the lists of one level. Level 0 means the base lists, and levels 1 to 4 sit
// in the arrays at level - 1; other numbers are ignored.
void KEP_DATA_CLASS::SizeTriangleLevel(int level, long growth)
{
    if (level < 0 || level > 4) return;
    KEP_TRIANGLE_LISTS& cells = level == 0 ? coarse.triangleLists : coarse.triangleLevels[level - 1];
    KEP_TRIANGLE_LISTS& span = level == 0 ? coarse.spanningLists : coarse.spanningLevels[level - 1];
    cells.RemoveAll();
    span.RemoveAll();
    // The one list past the last cell takes triangles that fit neither a cell nor a second cell.
    cells.SetSize(coarse.columns * coarse.rows + 1);
    span.SetSize(coarse.secondColumns * coarse.secondRows);
    if (growth >= 1) {
        // Sets just the growth step; the lists stay empty. Larger steps mean fewer reallocations
        // while triangles are added.
        for (INT_PTR i = 0; i < cells.GetSize(); ++i) cells[i].SetSize(0, growth);
        for (INT_PTR i = 0; i < span.GetSize(); ++i) span[i].SetSize(0, growth);
    }
}

KEP_TRIANGLE_LIST& KEP_DATA_CLASS::GetExtraTriangleList(int level)
{
    // A level out of range falls back to the base lists instead of failing.
    KEP_TRIANGLE_LISTS& cells =
        (level <= 0 || level > 4) ? coarse.triangleLists : coarse.triangleLevels[level - 1];
    const INT_PTR extra = coarse.columns * coarse.rows;
    if (cells.GetSize() <= extra) cells.SetSize(extra + 1);
    return cells[extra];
}

// ---- rough display mesh ----------------------------------------------------------------

void KEP_DATA_CLASS::ResetRoughMesh()
{
    mesh.built = 0;
    mesh.originX = mesh.originY = mesh.spacing = 0;
    mesh.columns = mesh.rows = 0;
    // Both spare normals start pointing straight up, (0, 0, 1).
    static const signed char spare[6] = {0, 0, 1, 0, 0, 1};
    memcpy(mesh.spareNormals, spare, 6);
    mesh.displayPoints.RemoveAll();
    mesh.nodes.RemoveAll();
    mesh.nodeIndex.RemoveAll();
    mesh.usedNodes.RemoveAll();
    // The level triangles hold record numbers of the nodes just removed, so they have to go with
    // them.
    for (int L = 0; L < 4; ++L) {
        coarse.triangleLevels[L].RemoveAll();
        coarse.spanningLevels[L].RemoveAll();
    }
}

void KEP_DATA_CLASS::SetupRoughMesh(double area, double x0, double y0, double x1, double y1,
                                    long t)
{
    mesh.built = 1;
    mesh.originX = x0;
    mesh.originY = y0;
    // Aims at one node per eight of t, between 16 and 4000000, and picks the spacing so that k
    // squares cover the area. With t 80000 and area 1000000, k is 10000 and the spacing 10.
    long k = t / 8;
    k = std::max(16L, std::min(4000000L, k));
    mesh.spacing = std::sqrt(area / k);
    // The 2 makes up for the truncation and for the node that closes the last interval; the count
    // is then rounded up to a multiple of 4. A width of 1000 at spacing 10 gives 102, then 104
    // columns.
    long n = (long)((x1 - x0) / mesh.spacing) + 2;
    mesh.columns = (n + 3) / 4 * 4;
    n = (long)((y1 - y0) / mesh.spacing) + 2;
    mesh.rows = (n + 3) / 4 * 4;
    // Records are made on demand, so the list starts empty and grows by about a tenth of the grid
    // at a time.
    mesh.nodes.SetSize(0, mesh.columns * mesh.rows / 10 + 100);
    const long nodes = mesh.columns * mesh.rows;
    mesh.nodeIndex.SetSize(nodes);
    long* index = mesh.nodeIndex.GetData();
    for (long i = 0; i < nodes; ++i) index[i] = -1;
}

// Answers -1 both for a position outside the grid and for a node that has no record yet.
long KEP_DATA_CLASS::NodeRecord(long c, long r) const
{
    if (c < 0 || r < 0 || c >= mesh.columns || r >= mesh.rows) return -1;
    return mesh.nodeIndex.GetData()[c + r * mesh.columns];
}

long KEP_DATA_CLASS::GetOrCreateNode(long c, long r)
{
    if (c < 0 || r < 0 || c >= mesh.columns || r >= mesh.rows) return -1;
    long& slot = mesh.nodeIndex.GetData()[c + r * mesh.columns];
    if (slot < 0) {
        // The new record is zeroed, so its height reads as 0 and not as missing until the caller
        // stores one.
        ROUGH_3D_MESH_DT node;
        memset(&node, 0, sizeof node);
        slot = (long)mesh.nodes.Add(node);
    }
    return slot;
}

float KEP_DATA_CLASS::GetRecordHeight(long record) const
{
    if (record < 0 || record >= mesh.nodes.GetSize()) return kNoHeight;
    return mesh.nodes.GetData()[record].height;
}

float KEP_DATA_CLASS::GetNodeHeight(long c, long r) const { return GetRecordHeight(NodeRecord(c, r)); }

void KEP_DATA_CLASS::StoreCellNormal(long c, long r, int which, const signed char* normal)
{
    // A cell keeps its two normals in the record of its lower-left node. Without that record the
    // write goes to the spare slots, which the next such cell overwrites.
    long rec = NodeRecord(c, r);
    signed char* target = rec < 0 ? mesh.spareNormals + (which ? 3 : 0)
                                  : (which ? mesh.nodes.GetData()[rec].normal1
                                           : mesh.nodes.GetData()[rec].normal0);
    memcpy(target, normal, 3);
}

// Adds to the three sums of the node's record, so sums needs three entries per record, zeroed
// beforehand. A node touches at most 8 triangles of its four cells, at most 127 each, so 1016 is
// the limit and 16 bits suffice if a cell is processed once.
void KEP_DATA_CLASS::AddToNodeNormal(int16_t* sums, long c, long r, const signed char* normal)
{
    long rec = NodeRecord(c, r);
    if (rec < 0) return;
    for (int i = 0; i < 3; ++i) sums[rec * 3 + i] = (int16_t)(sums[rec * 3 + i] + normal[i]);
}

void KEP_DATA_CLASS::QuantiseTriangleNormal(const double* p0, const double* p1, const double* p2,
                                            signed char* out)
{
    const double ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
    const double vx = p2[0] - p0[0], vy = p2[1] - p0[1], vz = p2[2] - p0[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Corners in a line, NaN or an overflowing length have no usable direction; they get the
    // upward normal instead of a division by a bad length.
    if (!(len > 0.0) || std::isinf(len)) {
        out[0] = 0;
        out[1] = 0;
        out[2] = 127;
        return;
    }
    // The cast truncates toward zero: a unit normal of (0.6, 0, 0.8) is stored as 76, 0, 101.
    out[0] = (signed char)(int)(nx / len * 127.0);
    out[1] = (signed char)(int)(ny / len * 127.0);
    out[2] = (signed char)(int)(nz / len * 127.0);
}

// Works out the normals of one cell's triangles, stores them with the cell and adds them to the
// sums of their corner nodes. Answers 1 and stores nothing when two or more corners lack a height,
// as no triangle is left.
int KEP_DATA_CLASS::ComputeCellTriangles(long c, long r, int16_t* sums)
{
    const long cc[4] = {c, c + 1, c, c + 1};     // P00, P10, P01, P11
    const long rr[4] = {r, r, r + 1, r + 1};
    double p[4][3];
    bool has[4];
    int missing = 0;
    for (int i = 0; i < 4; ++i) {
        float h = GetNodeHeight(cc[i], rr[i]);
        has[i] = h != kNoHeight;
        if (!has[i]) ++missing;
        p[i][0] = mesh.originX + cc[i] * mesh.spacing;
        p[i][1] = mesh.originY + rr[i] * mesh.spacing;
        p[i][2] = h;
    }
    if (missing > 1) return 1;
    enum { P00 = 0, P10 = 1, P01 = 2, P11 = 3 };
    int tri[2][3];
    bool use[2] = {false, false};
    if (missing == 0) {
        // Diagonal 2 cuts the cell from P10 to P01, other values from P00 to P11. The corners run
        // counterclockwise, so the normals point upward.
        long rec = NodeRecord(c, r);
        int diagonal = rec >= 0 ? mesh.nodes.GetData()[rec].diagonal : 0;
        use[0] = use[1] = true;
        if (diagonal == 2) {
            int a[3] = {P00, P10, P01}, b[3] = {P01, P10, P11};
            memcpy(tri[0], a, sizeof a);
            memcpy(tri[1], b, sizeof b);
        } else {
            int a[3] = {P00, P10, P11}, b[3] = {P00, P11, P01};
            memcpy(tri[0], a, sizeof a);
            memcpy(tri[1], b, sizeof b);
        }
    } else if (!has[P01]) {
        int a[3] = {P00, P10, P11};
        memcpy(tri[0], a, sizeof a);
        use[0] = true;
    } else if (!has[P11]) {
        int a[3] = {P00, P10, P01};
        memcpy(tri[0], a, sizeof a);
        use[0] = true;
    } else if (!has[P10]) {
        int a[3] = {P00, P11, P01};
        memcpy(tri[1], a, sizeof a);
        use[1] = true;
    } else {
        int a[3] = {P01, P10, P11};
        memcpy(tri[1], a, sizeof a);
        use[1] = true;
    }
    for (int s = 0; s < 2; ++s) {
        if (!use[s]) continue;
        signed char n[3];
        QuantiseTriangleNormal(p[tri[s][0]], p[tri[s][1]], p[tri[s][2]], n);
        StoreCellNormal(c, r, s, n);
        for (int k = 0; k < 3; ++k) AddToNodeNormal(sums, cc[tri[s][k]], rr[tri[s][k]], n);
    }
    return 0;
}

// Picks the cut of a square of q steps and the range of triangles to draw, first up to but not
// including end. A missing corner fixes both, since the cut must leave that corner in the skipped
// triangle. Answers 1, with the outputs untouched, when more than one corner is missing.
int KEP_DATA_CLASS::ChooseSuperCellTriangles(long c, long r, long q, int* diagonal, int* first,
                                             int* end) const
{
    const float h00 = GetNodeHeight(c, r), h10 = GetNodeHeight(c + q, r);
    const float h01 = GetNodeHeight(c, r + q), h11 = GetNodeHeight(c + q, r + q);
    const int missing = (h00 == kNoHeight) + (h10 == kNoHeight) + (h01 == kNoHeight) +
                        (h11 == kNoHeight);
    if (missing > 1) return 1;
    if (h00 == kNoHeight) { *diagonal = 2; *first = 1; *end = 2; return 0; }
    if (h10 == kNoHeight) { *diagonal = 1; *first = 0; *end = 1; return 0; }
    if (h01 == kNoHeight) { *diagonal = 1; *first = 1; *end = 2; return 0; }
    if (h11 == kNoHeight) { *diagonal = 2; *first = 0; *end = 1; return 0; }
    if (q == 1) {
        long rec = NodeRecord(c, r);
        *diagonal = (rec >= 0 && mesh.nodes.GetData()[rec].diagonal == 2) ? 2 : 1;
    } else {
        // Chooses the diagonal whose middle lies closer to the height of the centre node. With h00
        // and h11 at 0, h10 and h01 at 10 and a centre of 9, the errors are 9 and 1, so diagonal 2
        // wins. A missing centre makes both errors equally huge, and the tie gives 1.
        const double hm = GetNodeHeight(c + q / 2, r + q / 2);
        *diagonal = std::fabs(((double)h11 + h00) / 2 - hm) > std::fabs(((double)h10 + h01) / 2 - hm)
                        ? 2 : 1;
    }
    *first = 0;
    *end = 2;
    return 0;
}

// Writes each point at its node's record number, so the record numbers kept in the level triangles
// also index the display points.
void KEP_DATA_CLASS::BuildDisplayPoints()
{
    const long n = (long)mesh.nodes.GetSize();
    mesh.displayPoints.SetSize(n);
    KEP_POINT_XYZ_F* out = mesh.displayPoints.GetData();
    const ROUGH_3D_MESH_DT* nodes = mesh.nodes.GetData();
    const long* index = mesh.nodeIndex.GetData();
    const long total = mesh.columns * mesh.rows;
    for (long i = 0; i < total; ++i) {
        long rec = index[i];
        if (rec < 0) continue;
        // Undoes i = c + r * columns: with 104 columns, 210 is column 2 of row 2.
        long c = i % mesh.columns, r = i / mesh.columns;
        out[rec].x = (float)(mesh.originX + c * mesh.spacing);
        out[rec].y = (float)(mesh.originY + r * mesh.spacing);
        out[rec].z = nodes[rec].height;
    }
}

void KEP_DATA_CLASS::ListUsedNodes()
{
    mesh.usedNodes.RemoveAll();
    const long total = mesh.columns * mesh.rows;
    // The list is left empty when a tenth or more of the grid has records. An empty list can
    // therefore mean a well-filled grid as well as one without nodes; a 104 x 104 grid stops being
    // listed at 1081 records.
    if (mesh.nodes.GetSize() >= total / 10) return;
    mesh.usedNodes.SetSize(0, mesh.nodes.GetSize() + 1);
    const long* index = mesh.nodeIndex.GetData();
    for (long i = 0; i < total; ++i)
        if (index[i] >= 0) mesh.usedNodes.Add(i);
}

// Gives the coarse cell number of every mesh node, or -1 for nodes outside the coarse grid.
// Without a positive cell size they all stay -1.
void KEP_DATA_CLASS::MapNodesToCoarseCells(std::vector<int32_t>* out) const
{
    const long total = mesh.columns * mesh.rows;
    out->assign((size_t)total, -1);
    if (!(coarse.cellSize > 0.0)) return;
    for (long r = 0; r < mesh.rows; ++r) {
        long cr = CellOf(r * mesh.spacing + mesh.originY, coarse.originY, coarse.cellSize);
        if (cr < 0 || cr >= coarse.rows) continue;
        for (long c = 0; c < mesh.columns; ++c) {
            long cc = CellOf(c * mesh.spacing + mesh.originX, coarse.originX, coarse.cellSize);
            if (cc < 0 || cc >= coarse.columns) continue;
            (*out)[c + r * mesh.columns] = (int32_t)(cr * coarse.columns + cc);
        }
    }
}

// Fills one level with triangles over squares of q mesh steps: 1, 2, 4 or 8 for levels 1 to 4. The
// mesh heights, diagonals and coarse grid must be ready, and nodeToCoarse must come from
// MapNodesToCoarseCells for the same mesh and grid.
void KEP_DATA_CLASS::BuildTriangleLevel(int L, const std::vector<int32_t>& nodeToCoarse,
                                        bool keepAlive)
{
    if (L < 1 || L > 4 || !mesh.built) return;
    const long q = 1L << (L - 1);
    const double s = mesh.spacing;
    // Estimates the squares along one side of a coarse cell, and its square becomes the growth
    // step. Cell size 100, spacing 10 and q 2 give 6, so lists grow by 36.
    long g = (long)(coarse.cellSize / (q * s)) + 1;
    SizeTriangleLevel(L, g * g);
    KEP_TRIANGLE_LISTS& cells = coarse.triangleLevels[L - 1];
    KEP_TRIANGLE_LISTS& span = coarse.spanningLevels[L - 1];
    const long coarseCells = coarse.columns * coarse.rows;
    const long cols = mesh.columns;
    // Stopping q short of the edge keeps the far corners r + q and c + q inside the grid.
    for (long r = 0; r < mesh.rows - q; r += q) {
        if (keepAlive) KeepAlive();
        for (long c = 0; c < mesh.columns - q; c += q) {
            int diagonal, first, end;
            if (ChooseSuperCellTriangles(c, r, q, &diagonal, &first, &end)) continue;
            const long node[4] = {c + r * cols, (c + q) + r * cols, c + (r + q) * cols,
                                  (c + q) + (r + q) * cols};   // P00, P10, P01, P11
            int tri[2][3];
            if (diagonal == 2) {
                int a[2][3] = {{0, 1, 2}, {2, 1, 3}};
                memcpy(tri, a, sizeof a);
            } else {
                // This order has to agree with the range from ChooseSuperCellTriangles: a missing
                // P10 answers first 0 and end 1, which picks the triangle without corner 1.
                int a[2][3] = {{0, 3, 2}, {0, 1, 3}};
                memcpy(tri, a, sizeof a);
            }
            const long sc1 = CellOf(mesh.originX + c * s, coarse.secondOriginX, coarse.secondCellSize);
            const long sc2 = CellOf(mesh.originX + (c + q) * s, coarse.secondOriginX, coarse.secondCellSize);
            const long sr1 = CellOf(mesh.originY + r * s, coarse.secondOriginY, coarse.secondCellSize);
            const long sr2 = CellOf(mesh.originY + (r + q) * s, coarse.secondOriginY, coarse.secondCellSize);
            for (int t = first; t < end; ++t) {
                KEP_TIN_POINT tp;
                int32_t cell[3];
                for (int k = 0; k < 3; ++k) {
                    const long nd = node[tri[t][k]];
                    // The record exists, because the chosen triangles use only corners that have a
                    // height.
                    tp.p[k] = (int32_t)mesh.nodeIndex.GetData()[nd];
                    cell[k] = nodeToCoarse[nd];
                }
                // Three corners in one cell mean the whole triangle lies in it. Failing that, the
                // square must fit in one second cell, and the rest goes to the extra list. With
                // coarse cells of 100 from origin 0, a triangle from x 90 to 110 crosses the line
                // at 100 but fits the second column from -50 to 150, if its rows agree too.
                if (cell[0] >= 0 && cell[0] < coarseCells && cell[0] == cell[1] && cell[0] == cell[2]) {
                    cells[cell[0]].Add(tp);
                } else if (sc1 >= 0 && sc1 == sc2 && sr1 >= 0 && sr1 == sr2 &&
                           sc1 < coarse.secondColumns && sr1 < coarse.secondRows) {
                    span[sc1 + sr1 * coarse.secondColumns].Add(tp);
                } else {
                    cells[coarseCells].Add(tp);
                }
            }
        }
    }
}

// ---- helpers ---------------------------------------------------------------------------

int KEP_PointInTriangleTol(double ax, double ay, double bx, double by, double cx, double cy,
                           double px, double py)
{
    const double t = GEO_TOLERANCE;
    // Each value is twice the signed area between the point and one edge, so the tolerance applies
    // to an area, not a distance. For corners (0,0), (4,0), (0,4) and point (1,1) they are 4, 8
    // and 4, none below -t, so the answer is 0 for inside. A clockwise triangle flips the signs
    // and is tested the other way round.
    const double e1 = (bx - ax) * (py - by) - (by - ay) * (px - bx);
    const double e2 = (cx - bx) * (py - cy) - (cy - by) * (px - cx);
    const double e3 = (ax - cx) * (py - ay) - (ay - cy) * (px - ax);
    const double orient = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Quiet comparisons: a NaN corner answers "outside" without raising the invalid-operation
    // exception, which traps on the GUI thread.
    if (__builtin_isgreaterequal(orient, 0.0))
        return (__builtin_isgreaterequal(e1, -t) && __builtin_isgreaterequal(e2, -t) &&
                __builtin_isgreaterequal(e3, -t)) ? 0 : 1;
    if (std::isnan(orient)) return 1;
    return (__builtin_islessequal(e1, t) && __builtin_islessequal(e2, t) &&
            __builtin_islessequal(e3, t)) ? 0 : 1;
}

void KEP_CopyFrameXY(const KEP_DATA_CLASS* data, long count, const long* index,
                     CArray<double, double>* x, CArray<double, double>* y)
{
    if (count < 0) count = 0;
    x->SetSize(count);
    y->SetSize(count);
    for (long i = 0; i < count; ++i) {
        long p = index[i];
        // A bad index yields 0 at its own position instead of being skipped, so the outputs stay
        // parallel to the index list.
        bool ok = p >= 0 && p < data->pointCount;
        (*x)[i] = ok ? data->points[p].x : 0.0;
        (*y)[i] = ok ? data->points[p].y : 0.0;
    }
}

void KEP_CopyFrameXYZ(const KEP_DATA_CLASS* data, long count, const long* index,
                      CArray<double, double>* x, CArray<double, double>* y,
                      CArray<double, double>* z)
{
    KEP_CopyFrameXY(data, count, index, x, y);
    // The call above limited its own copy of count, so a negative value has to be cut to 0 here
    // again.
    if (count < 0) count = 0;
    z->SetSize(count);
    for (long i = 0; i < count; ++i) {
        long p = index[i];
        (*z)[i] = (p >= 0 && p < data->pointCount) ? data->points[p].z : 0.0;
    }
}

double KEP_AngleBetween(const double* u, const double* v)
{
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of zero length has no direction, and the angle is given as 0.
    if (!(lu > 0.0) || !(lv > 0.0)) return 0.0;
    double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
    // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos would
    // answer NaN. The negated test also turns a NaN cosine into -1, an angle of pi.
    if (!(c >= -1.0)) c = -1.0;
    if (c > 1.0) c = 1.0;
    return std::acos(c);
}

void KEP_TriangleUnitNormal(const DXYZ& p0, const DXYZ& p1, const DXYZ& p2, double* n)
{
    const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A degenerate triangle gets the upward normal, so callers receive a unit vector in this case
    // too. Otherwise, corners counterclockwise in plan give a positive z: (0,0,0), (1,0,0),
    // (0,1,0) yield (0, 0, 1).
    if (!(len > 0.0) || std::isinf(len)) {
        n[0] = 0;
        n[1] = 0;
        n[2] = 1;
        return;
    }
    n[0] = nx / len;
    n[1] = ny / len;
    n[2] = nz / len;
}
