// TIN registration, the triangle grid, the per-coarse-cell triangle lists and the TIN
// preparation (rough display mesh, per-point normals, triangle display levels).
#include "survey3d/kep_manager.h"

#include <omp.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include "sys/s_memory.h"
#include "survey3d/geo_2d.h"

namespace {

// The first room for triangles and the smallest step by which that room grows.
const long kTriangleStep = 10000000;
// Above this many nodes the rough mesh is not built (a TIN whose plan area is tiny against
// its extent would otherwise ask for an unbounded node index).
const double kMaxRoughMeshNodes = 16.0 * 1024 * 1024;

// The grid's cell rule: truncation toward zero, held within [-1, count].
inline long GridCell(double v, double origin, double size, long count)
{
    // The limits are tested before the cast, which would be undefined for NaN or a huge value.
    // Truncation puts a quotient between -1 and 0 into cell 0. Results of -1 and count lie outside
    // the grid, so callers must clip them.
    double q = (v - origin) / size;
    if (std::isnan(q) || q < -1.0) return -1;
    if (q > (double)count) return count;
    return (long)q;
}

// Unlike GridCell this does not hold a point at the edge: anything outside the second grid, or
// NaN, gives -1.
inline long SecondCell(const KEP_COARSE_GRID& g, const DXYZ& p)
{
    const double qx = (p.x - g.secondOriginX) / g.secondCellSize;
    const double qy = (p.y - g.secondOriginY) / g.secondCellSize;
    if (!(qx >= 0.0) || !(qy >= 0.0) || qx >= g.secondColumns || qy >= g.secondRows) return -1;
    return (long)qx + g.secondColumns * (long)qy;
}

}  // namespace

// ---- registration ----------------------------------------------------------------------

void KEP_LIB_MANAGER_CLASS::StartTinRegistration()
{
    // The former triangles are released here, not at the end of the registration. The triangle
    // grid takes its origin and cell size from the fine grid, so the points must have been
    // registered first.
    trianglesRegistering_ = 0;
    triangleCapacity_ = kTriangleStep;
    MEM_Free(triangles);
    triangles = static_cast<KEP_TIN_POINT*>(
        MEM_Alloc((unsigned long long)triangleCapacity_ * sizeof(KEP_TIN_POINT)));
    CreateTriangleGrid();
    phase_ = PHASE_TIN;
}

// Besides the number or -1, the answer is -2 when no registration is running, an index is outside
// the points, or the room cannot grow further. Equal indices are tested first, so they give -1
// even when they are also out of range.
long KEP_LIB_MANAGER_CLASS::AppendTriangle(long a, long b, long c)
{
    if (phase_ != PHASE_TIN || !triangles) return -2;
    if (a == b || b == c || a == c) return -1;
    if (a < 0 || b < 0 || c < 0 || a >= pointCount || b >= pointCount || c >= pointCount)
        return -2;
    if (trianglesRegistering_ >= triangleCapacity_) {
        if (triangleCapacity_ >= INT_MAX) return -2;
        // Grows by a tenth of the count but at least by kTriangleStep, which keeps the number of
        // reallocations low: 10 million become 20 million, 150 million become 165 million. INT_MAX
        // is the ceiling.
        long long step = trianglesRegistering_ / 10 > kTriangleStep ? trianglesRegistering_ / 10
                                                                    : kTriangleStep;
        long long capacity = std::min<long long>(INT_MAX, (long long)trianglesRegistering_ + step);
        triangles = static_cast<KEP_TIN_POINT*>(
            MEM_Realloc(triangles, (unsigned long long)capacity * sizeof(KEP_TIN_POINT)));
        triangleCapacity_ = (long)capacity;
    }
    KEP_TIN_POINT& t = triangles[trianglesRegistering_];
    t.p[0] = (int32_t)a;
    t.p[1] = (int32_t)b;
    t.p[2] = (int32_t)c;
    return trianglesRegistering_++;
}

// Closes the registration and builds everything that depends on the triangles. It answers 1
// without a running registration or when the preparation is cancelled; in the latter case the
// triangles stay and the phase is already idle.
int KEP_LIB_MANAGER_CLASS::EndTinRegistration()
{
    if (phase_ != PHASE_TIN) return 1;
    phase_ = PHASE_IDLE;
    // The outline frames were made from the open edges of the former TIN and do not fit the new
    // one.
    DeleteFrames();
    triangleCount = trianglesRegistering_;
    // The room beyond the count is given back before the indexes are built.
    if (triangleCapacity_ > triangleCount) {
        // Room for one triangle is kept even for an empty TIN, so a size of 0 is never requested.
        triangles = static_cast<KEP_TIN_POINT*>(
            MEM_Realloc(triangles, (unsigned long long)std::max(1L, triangleCount) * sizeof(KEP_TIN_POINT)));
        triangleCapacity_ = std::max(1L, triangleCount);
    }
    if (triangleCount >= 1) return PrepareTin();
    return 0;
}

// ---- triangle grid ---------------------------------------------------------------------

void KEP_LIB_MANAGER_CLASS::CreateTriangleGrid()
{
    // Both StartTinRegistration and PrepareTin call this, so filling always begins with empty
    // levels. The grid shares origin and cell size with the fine grid, which lets
    // BuildCellTriangleLists pass fine cell numbers straight to CollectRect.
    delete triangleGrid;
    triangleGrid = new MESH_MULTI_LEVEL_CLASS;
    MESH_MULTI_LEVEL_CLASS& g = *triangleGrid;
    g.originX = fineGrid.originX;
    g.originY = fineGrid.originY;
    g.cellWidth = g.cellHeight = fineGrid.cellWidth;
    g.endX = fineGrid.originX + (fineGrid.columns - 1) * fineGrid.cellWidth;
    g.endY = fineGrid.originY + (fineGrid.rows - 1) * fineGrid.cellWidth;
    g.SetLevels(fineGrid.columns, fineGrid.rows);
}

// Puts a large triangle on a coarse level so that it is entered in few cells. The rectangle comes
// out in cells of the chosen level. FillTriangleGrid calls this once to count and once to enter,
// so it must give the same answer both times.
void KEP_LIB_MANAGER_CLASS::TriangleGridPlace(long t, int* level, long* c1, long* r1, long* c2,
                                              long* r2) const
{
    const MESH_MULTI_LEVEL_CLASS& g = *triangleGrid;
    const KEP_TIN_POINT& tp = triangles[t];
    const DXYZ& a = points[tp.p[0]];
    const DXYZ& b = points[tp.p[1]];
    const DXYZ& c = points[tp.p[2]];
    const double x0 = std::min(a.x, std::min(b.x, c.x)), x1 = std::max(a.x, std::max(b.x, c.x));
    const double y0 = std::min(a.y, std::min(b.y, c.y)), y1 = std::max(a.y, std::max(b.y, c.y));
    // The margin of 0.001 also enters a triangle in the next cell when it touches the cell edge,
    // so a look-up from either side finds it.
    long cc1 = GridCell(x0 - 0.001, g.originX, g.cellWidth, g.columns);
    long rr1 = GridCell(y0 - 0.001, g.originY, g.cellHeight, g.rows);
    long cc2 = GridCell(x1 + 0.001, g.originX, g.cellWidth, g.columns);
    long rr2 = GridCell(y1 + 0.001, g.originY, g.cellHeight, g.rows);
    const long span = std::max(std::labs(cc2 - cc1), std::labs(rr2 - rr1));
    int j = 0;
    // Takes the highest level whose factor does not exceed the span. With factors 1, 4 and 16, a
    // triangle over columns 10 to 16 has span 6 and goes to level 1, where it covers columns 2 to
    // 4.
    for (int k = g.LevelCount() - 1; k >= 1; --k)
        if (g.factors[k] <= span) {
            j = k;
            break;
        }
    const long f = g.factors[j];
    *level = j;
    *c1 = cc1 / f;
    *r1 = rr1 / f;
    *c2 = cc2 / f;
    *r2 = rr2 / f;
}

// Works in two passes, counting the entries of each cell before the lists are created and filled.
// The answer is 1 without a usable grid or on a cancel, which leaves the grid incomplete.
int KEP_LIB_MANAGER_CLASS::FillTriangleGrid()
{
    if (!triangleGrid || triangleGrid->LevelCount() == 0) return 1;
    MESH_MULTI_LEVEL_CLASS& g = *triangleGrid;
    for (int j = 0; j < g.LevelCount(); ++j) g.levels[j].ClearCounts();
    for (long t = 0; t < triangleCount; ++t) {
        if (t % 1000 == 0 && t > 0 && CancelQuery(t / 1000 * 1000)) return 1;
        int j;
        long c1, r1, c2, r2;
        TriangleGridPlace(t, &j, &c1, &r1, &c2, &r2);
        MESH_PART_TABLE_CLASS& lv = g.levels[j];
        std::vector<long>& counts = lv.Counts();
        const long cols = lv.Columns(), rows = lv.Rows();
        // The rectangle can reach one cell beyond the grid on either side, so it is clipped before
        // it is used as an index into the counts.
        const long cl = std::max(0L, std::min(c1, c2)), ch = std::min(cols - 1, std::max(c1, c2));
        const long rl = std::max(0L, std::min(r1, r2)), rh = std::min(rows - 1, std::max(r1, r2));
        for (long r = rl; r <= rh; ++r)
            for (long c = cl; c <= ch; ++c) ++counts[(size_t)c + (size_t)r * cols];
    }
    for (int j = 0; j < g.LevelCount(); ++j) g.levels[j].CreateCountedLists();
    for (long t = 0; t < triangleCount; ++t) {
        if (t % 1000 == 0 && t > 0 && CancelQuery(t / 1000 * 1000)) return 1;
        int j;
        long c1, r1, c2, r2;
        TriangleGridPlace(t, &j, &c1, &r1, &c2, &r2);
        g.levels[j].AddIndexToRect(t, c1, r1, c2, r2);
        // One more than the highest level that received a triangle: if level 2 is the highest, the
        // value is 3.
        g.levelsInUse = std::max(g.levelsInUse, j + 1);
    }
    for (int j = 0; j < g.LevelCount(); ++j) g.levels[j].FreeExtraLists();
    return 0;
}

// ---- per-coarse-cell triangle lists ----------------------------------------------------

int KEP_LIB_MANAGER_CLASS::BuildCellTriangleLists()
{
    // Each triangle met goes to one of three places: the list of the coarse cell that holds its
    // three corners, the list of a second-grid cell that holds them, or the extra list. Coarse
    // cells are tried first.
    const long cells = coarse.columns * coarse.rows;
    const long secondCells = coarse.secondColumns * coarse.secondRows;
    coarse.triangleLists.RemoveAll();
    coarse.spanningLists.RemoveAll();
    // The additional entry, at index cells, is the extra list for triangles that fit into no
    // single cell. The arrays are sized before the early return so that their lengths are right
    // for an empty TIN too.
    coarse.triangleLists.SetSize(cells + 1);
    coarse.spanningLists.SetSize(secondCells);
    if (!triangleGrid || triangleCount <= 0 || cells <= 0) return 0;

    // A triangle can be entered in several grid cells and so be met from several coarse cells. The
    // first cell that meets it decides where it goes, and this mark keeps it from being stored
    // twice.
    std::vector<unsigned char> seen((size_t)triangleCount, 0);
    std::vector<long> spanning;
    std::vector<MESH_CELL_LIST> lists;
    const long span = coarseSpan_;
    for (long w = 0; w < coarse.rows; ++w)
        for (long c = 0; c < coarse.columns; ++c) {
            if (c % 1000 == 0 && CancelQuery(c)) return 1;
            const long cell = c + w * coarse.columns;
            const long c1 = c * span, r1 = w * span;
            const long c2 = std::min(fineGrid.columns - 1, c1 + span - 1);
            const long r2 = std::min(fineGrid.rows - 1, r1 + span - 1);
            // The last coarse column or row may cover no fine cell at all.
            if (c1 > c2 || r1 > r2) continue;
            triangleGrid->CollectRect(c1, r1, c2, r2, &lists, 1);
            KEP_TRIANGLE_LIST& out = coarse.triangleLists[cell];
            for (const MESH_CELL_LIST& l : lists)
                for (long k = 0; k < l.count; ++k) {
                    const long t = l.data[k];
                    if (t < 0 || t >= triangleCount || seen[t]) continue;
                    seen[t] = 1;
                    const KEP_TIN_POINT& tp = triangles[t];
                    if (CoarseCellOfPoint(tp.p[0]) == cell && CoarseCellOfPoint(tp.p[1]) == cell &&
                        CoarseCellOfPoint(tp.p[2]) == cell)
                        out.Add(tp);
                    else
                        spanning.push_back(t);
                }
            out.FreeExtra();
        }

    // Spanning triangles: into the second-grid cell that holds all three points, else extra.
    std::vector<long> counts((size_t)secondCells, 0);
    // Counts by the first corner only, which is an upper bound for the cell: a triangle whose
    // other corners lie elsewhere goes to the extra list. FreeExtra gives the surplus back
    // afterwards.
    for (long t : spanning) {
        long s = SecondCell(coarse, points[triangles[t].p[0]]);
        if (s >= 0) ++counts[s];
    }
    for (long s = 0; s < secondCells; ++s)
        if (counts[s] > 0) coarse.spanningLists[s].SetSize(0, counts[s]);
    KEP_TRIANGLE_LIST& extra = coarse.triangleLists[cells];
    extra.SetSize(0, std::max<long>(1, (long)spanning.size() / 10));
    for (long t : spanning) {
        const KEP_TIN_POINT& tp = triangles[t];
        // The test for s0 >= 0 is essential, because three corners outside the second grid would
        // otherwise agree on -1 and be used as an index.
        const long s0 = SecondCell(coarse, points[tp.p[0]]);
        if (s0 >= 0 && s0 == SecondCell(coarse, points[tp.p[1]]) &&
            s0 == SecondCell(coarse, points[tp.p[2]]))
            coarse.spanningLists[s0].Add(tp);
        else
            extra.Add(tp);
    }
    for (long s = 0; s < secondCells; ++s) coarse.spanningLists[s].FreeExtra();
    extra.FreeExtra();

    // The TIN widens the height range of every cell it covers.
    if ((long)coarse.heightRanges.GetSize() == cells) {
        for (long w = 0; w < coarse.rows; ++w)
            for (long c = 0; c < coarse.columns; ++c) {
                // Samples the TIN at the four corners and the centre of the cell; DBL_MAX means no
                // triangle there. In a cell without points the range is still inverted, so the
                // first height found sets both bounds.
                Z_MIN_MAX& z = coarse.heightRanges[c + w * coarse.columns];
                const double x0 = coarse.originX + c * coarse.cellSize;
                const double y0 = coarse.originY + w * coarse.cellSize;
                const double s = coarse.cellSize;
                const double px[5] = {x0, x0 + s, x0, x0 + s, x0 + s / 2};
                const double py[5] = {y0, y0, y0 + s, y0 + s, y0 + s / 2};
                for (int k = 0; k < 5; ++k) {
                    const double h = GetTopHeight(px[k], py[k], nullptr, nullptr);
                    if (h == DBL_MAX) continue;
                    const float f = (float)h;
                    if (f < z.zMin) z.zMin = f;
                    if (f > z.zMax) z.zMax = f;
                }
            }
    }

    // The triangle levels need the rough mesh and are left out without it. Each of the four
    // threads builds one level, and the last argument is true only on thread 0.
    if (mesh.built) {
        std::vector<int32_t> nodeToCoarse;
        MapNodesToCoarseCells(&nodeToCoarse);
#pragma omp parallel for num_threads(4) schedule(static, 1)
        for (int L = 1; L <= 4; ++L) BuildTriangleLevel(L, nodeToCoarse, omp_get_thread_num() == 0);
    }
    return 0;
}

// ---- view from a camera record ---------------------------------------------------------

void KEP_LIB_MANAGER_CLASS::SetViewFromCamera(const KEP_CAMERA_RECORD* camera, KEP_VIEW_SETUP* view)
{
    const double pi = 3.14159265358979323846, twoPi = 2.0 * pi;
    // Brings an angle into one turn from 0. fmod keeps the sign, so -30 degrees needs the added
    // turn to become 330. An infinite or NaN angle becomes 0 rather than spreading through the
    // view.
    auto reduce = [twoPi](double a) {
        double r = std::fmod(a, twoPi);
        if (r < 0.0) r += twoPi;
        return std::isfinite(r) ? r : 0.0;
    };
    // The record's angles are in degrees. An angle1 of 90 gives theta 0, and an angle2 of 30 gives
    // phi 330 degrees.
    const double theta = reduce((camera->angle1 - 90.0) * pi / 180.0);
    const double phi = reduce((360.0 - camera->angle2) * pi / 180.0);
    const double half = (camera->d2 - camera->d1) * 0.5;
    view->eye[0] = camera->x;
    view->eye[1] = camera->y;
    view->eye[2] = camera->z;
    // The centre lies half the difference of d2 and d1 away from the eye. With angle1 = 90 and
    // angle2 = 0 the cosine term vanishes and the sine is -1, so the centre is at y + half, at the
    // eye's height.
    view->centre[0] = camera->x - half * std::cos(theta - pi / 2) * std::cos(phi);
    view->centre[1] = camera->y - half * std::sin(theta - pi / 2) * std::cos(phi);
    view->centre[2] = camera->z - half * std::sin(phi);
    // The record holds the vertical opening angle in degrees, the view the horizontal one in
    // radians. A picture of 800 x 600 with 90 degrees gives focal 300 and 2 * atan(400 / 300),
    // about 106.3 degrees or 1.85 radians.
    const double focal = (camera->height * 0.5) / std::tan(camera->fieldOfView * pi / 180.0 * 0.5);
    view->fieldOfView = 2.0 * std::atan2(camera->width * 0.5, focal);
    view->width = camera->width;
    view->height = camera->height;
    view->theta = theta;
    view->phi = phi;
    view->distance = camera->d2;
    view->passOn = camera->passOn;
}

// ---- TIN preparation -------------------------------------------------------------------

int KEP_LIB_MANAGER_CLASS::PrepareTin()
{
    // The order is fixed by what each step reads: BuildCellTriangleLists comes last because it
    // collects from the filled triangle grid and tests mesh.built. A cancelled step ends the
    // sequence with 1, and the results of the earlier steps stay.
    NotifyStage(9);
    NotifyRange(0, 0);
    CreateTriangleGrid();
    if (FillTriangleGrid()) return 1;
    if (BuildRoughMesh()) return 1;
    ComputePointNormals();
    if (BuildCellTriangleLists()) return 1;
    return CancelQuery(0) ? 1 : 0;
}

// Lays a regular net over the TIN: it finds area and extent, takes a height and colour at each
// node, picks a diagonal per cell and derives node normals. The answer is 1 only on a cancel. A
// small cloud or an unsuitable TIN answers 0 with the mesh left reset.
int KEP_LIB_MANAGER_CLASS::BuildRoughMesh()
{
    ResetRoughMesh();
    if (pointCount <= 40000) return 0;
    double area = 0.0;
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (long t = 0; t < triangleCount; ++t) {
        if (t % 1000 == 0 && t > 0 && CancelQuery(t)) return 1;
        const KEP_TIN_POINT& tp = triangles[t];
        double X[3], Y[3];
        for (int k = 0; k < 3; ++k) {
            const DXYZ& p = points[tp.p[k]];
            X[k] = p.x;
            Y[k] = p.y;
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // The absolute value is taken per triangle, so triangles of opposite winding do not cancel
        // each other.
        area += std::fabs(GEO_PolygonArea(X, Y, 3));
    }
    // A TIN without plan area (a wall) or with a tiny area against its extent has no mesh.
    if (!(area > 0.0) || !std::isfinite(area)) return 0;
    {
        // Aims at one mesh cell per eight triangles, within 16 and 4 million cells. For 800,000
        // triangles over an area of 1,000,000 the target is 100,000 cells and a spacing of about
        // 3.16; an extent of 1000 x 1000 then needs roughly 104,000 nodes.
        const long k = std::max(16L, std::min(4000000L, triangleCount / 8));
        const double s = std::sqrt(area / k);
        const double nodes = ((x1 - x0) / s + 6.0) * ((y1 - y0) / s + 6.0);
        // The negated comparisons also turn away NaN, and an infinite node count, before anything
        // is allocated.
        if (!(s > 0.0) || !(nodes < kMaxRoughMeshNodes)) return 0;
    }
    SetupRoughMesh(area, x0, y0, x1, y1, triangleCount);

    const double s = mesh.spacing;
    {
        // The look-ups only read the TIN, so they run in parallel; the records are then made
        // in node order, rows outer and columns inner.
        const long cols = mesh.columns, total = mesh.columns * mesh.rows;
        std::vector<double> heights((size_t)total);
        std::vector<unsigned char> rgbs((size_t)total * 3);
        const double ox = mesh.originX, oy = mesh.originY;
#pragma omp parallel for schedule(dynamic, 1)
        for (long r = 0; r < mesh.rows; ++r)
            for (long c = 0; c < cols; ++c) {
                // Black unless the look-up supplies a colour; the values are clamped to a byte
                // when stored.
                int rgb[3] = {0, 0, 0};
                const long i = c + r * cols;
                heights[i] = GetTopHeight(ox + c * s, oy + r * s, rgb, nullptr);
                for (int k = 0; k < 3; ++k) rgbs[(size_t)i * 3 + k] = (unsigned char)std::max(0, std::min(255, rgb[k]));
            }
        if (CancelQuery(0)) return 1;
        for (long i = 0; i < total; ++i) {
            // A node with no TIN under it gets no record, and its negative index is tested in the
            // normal pass below. Creating records changes the shared list, so this loop is serial.
            if (heights[i] == DBL_MAX) continue;
            const long rec = GetOrCreateNode(i % cols, i / cols);
            // The address is fetched again for each node, since creating a record may move the
            // array.
            ROUGH_3D_MESH_DT& node = mesh.nodes.GetData()[rec];
            node.height = (float)heights[i];
            memcpy(node.colour, &rgbs[(size_t)i * 3], 3);
        }
    }
    ListUsedNodes();

    {
        // Each cell writes only the record of its own lower-left node.
        ROUGH_3D_MESH_DT* records = mesh.nodes.GetData();
#pragma omp parallel for schedule(dynamic, 1)
        for (long c = 0; c < mesh.columns - 1; ++c) {
            for (long r = 0; r < mesh.rows - 1; ++r) {
                const float h00 = GetNodeHeight(c, r), h10 = GetNodeHeight(c + 1, r);
                const float h01 = GetNodeHeight(c, r + 1), h11 = GetNodeHeight(c + 1, r + 1);
                // A cell needs all four corner heights. This also ensures that the record written
                // below exists, as it belongs to the node at the lower left.
                if (h00 == FLT_MAX || h10 == FLT_MAX || h01 == FLT_MAX || h11 == FLT_MAX) continue;
                const double hc = GetTopHeight(mesh.originX + (c + 0.5) * s, mesh.originY + (r + 0.5) * s,
                                               nullptr, nullptr);
                if (hc == DBL_MAX) continue;
                // Chooses the diagonal whose midpoint is closer to the TIN height at the cell
                // centre: 2 joins h10 and h01, 1 joins h00 and h11 and also wins a tie. With h00 =
                // h11 = 10, h10 = h01 = 12 and a centre of 11.8, the differences are 1.8 and 0.2,
                // so the result is 2.
                records[NodeRecord(c, r)].diagonal =
                    std::fabs(((double)h10 + h01) / 2 - hc) < std::fabs(((double)h00 + h11) / 2 - hc) ? 2 : 1;
            }
        }
        if (CancelQuery(0)) return 1;
    }

    const long records = (long)mesh.nodes.GetSize();
    // Three components per node record, starting at zero. They are passed to ComputeCellTriangles
    // for every cell and scaled to node normals afterwards.
    std::vector<int16_t> sums((size_t)records * 3, 0);
    for (long c = 0; c < mesh.columns; ++c) {
        if (c % 1000 == 0 && c > 0 && CancelQuery(c)) return 1;
        for (long r = 0; r < mesh.rows; ++r) ComputeCellTriangles(c, r, sums.data());
    }
    ROUGH_3D_MESH_DT* nodes = mesh.nodes.GetData();
    const long* index = mesh.nodeIndex.GetData();
    const long cols = mesh.columns;
#pragma omp parallel for schedule(static)
    for (long r = 0; r < mesh.rows; ++r)
        for (long c = 0; c < cols; ++c) {
            const long rec = index[c + r * cols];
            if (rec < 0) continue;
            const int16_t* v = &sums[(size_t)rec * 3];
            // A zero vector has no direction and would lead to a division by zero, so the record
            // is left as it is.
            if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
            const double len = std::sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
            // Scales to length 127 and truncates to fit a signed byte: (3, 0, 4) has length 5 and
            // becomes (76, 0, 101).
            for (int k = 0; k < 3; ++k) nodes[rec].nodeNormal[k] = (signed char)(int)(v[k] / len * 127.0);
        }
    BuildDisplayPoints();
    return 0;
}

// The normal of a point is the sum of the unit normals of its triangles, each weighted by the
// triangle's angle at that point, then scaled to signed bytes. A point in no triangle keeps (0, 0,
// 0).
void KEP_LIB_MANAGER_CLASS::ComputePointNormals()
{
    const long n = pointCount;
    pointNormals.assign((size_t)n * 3, 0);
    // The float accumulators cover a range of points at a time, so that they never need
    // more than a fifth of the room of the coordinates.
    const long chunk = std::max(1000000L, n / 5 + 1);
    std::vector<float> sum((size_t)std::min(chunk, std::max(n, 1L)) * 3);
    signed char* out = pointNormals.data();
    // Each range reads all triangles again, trading time for memory. With 12,000,000 points a
    // range has 2,400,001 of them, so there are five passes; the choice of chunk never leads to
    // more.
    for (long lo = 0; lo < n; lo += chunk) {
        const long hi = std::min(n, lo + chunk);
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (long t = 0; t < triangleCount; ++t) {
            if (t % 1000 == 0 && t > 0) KeepAlive();
            const KEP_TIN_POINT& tp = triangles[t];
            const bool touches = (tp.p[0] >= lo && tp.p[0] < hi) || (tp.p[1] >= lo && tp.p[1] < hi) ||
                                 (tp.p[2] >= lo && tp.p[2] < hi);
            if (!touches) continue;
            const DXYZ* P[3] = {&points[tp.p[0]], &points[tp.p[1]], &points[tp.p[2]]};
            double nv[3];
            KEP_TriangleUnitNormal(*P[0], *P[1], *P[2], nv);
            for (int i = 0; i < 3; ++i) {
                // A triangle whose corners fall into different ranges is visited in each of them.
                // Only the corners of the current range are added, so each corner counts once in
                // total and sum is never indexed outside its room.
                if (tp.p[i] < lo || tp.p[i] >= hi) continue;
                const DXYZ& a = *P[i];
                const DXYZ& b = *P[(i + 1) % 3];
                const DXYZ& c = *P[(i + 2) % 3];
                const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
                // Weighting by angle makes the result independent of how a flat face is divided: a
                // right-angled corner weighs the same as one triangle of 90 degrees or as two of
                // 45.
                const double angle = KEP_AngleBetween(u, v);
                float* acc = &sum[(size_t)(tp.p[i] - lo) * 3];
                acc[0] += (float)(nv[0] * angle);
                acc[1] += (float)(nv[1] * angle);
                acc[2] += (float)(nv[2] * angle);
            }
        }
#pragma omp parallel for schedule(static)
        for (long i = lo; i < hi; ++i) {
            const float* acc = &sum[(size_t)(i - lo) * 3];
            const double len = std::sqrt((double)acc[0] * acc[0] + (double)acc[1] * acc[1] +
                                         (double)acc[2] * acc[2]);
            // Normals that cancel out, or a NaN, leave the zero normal set at the start.
            if (!(len > 0.0)) continue;
            for (int k = 0; k < 3; ++k) out[(size_t)i * 3 + k] = (signed char)(int)(acc[k] / len * 127.0);
        }
    }
}
