// Section of the TIN along a line, normal distance of a point to the TIN, and the frames in
// world coordinates.
#include "survey3d/kep_tinquery.h"

#include <cmath>
#include <cstring>
#include <vector>
#include "survey3d/geo_2d.h"
#include "survey3d/kep_frames.h"
#include "survey3d/camera_geometry.h"
#include "survey3d/thread_scratch.h"

namespace {

// The two defaulted arguments are 0, which is not a NaN, so one test serves two, three or four
// values. Infinite values pass it.
inline bool AnyNan(double a, double b, double c = 0.0, double d = 0.0)
{
    return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

// Restores the tolerance decimals that were in force when it was made.
class TOLERANCE_SCOPE {
public:
    // Saves the program-wide setting on construction. The destructor puts it back on every way out
    // of the owning function, including the early return of KEP_BuildTinSection when the line
    // crosses nothing.
    TOLERANCE_SCOPE() : saved_(GEO_TOLERANCE_DECIMALS) {}
    ~TOLERANCE_SCOPE() { GEO_SetTolerancePrecision(saved_); }

private:
    short saved_;
};

inline double Round6(double v) { return GEO_RoundDecimals(v, 6); }

// Keeps the exact z and l beside their rounded copies: the exact pair goes into the profile, the
// rounded pair is used for matching alone.
LINE_XYZ_END MakeEnd(double x, double y, double z, double l)
{
    return LINE_XYZ_END{x, y, z, l, Round6(z), Round6(l)};
}

// Inside or on the boundary of the triangle, tested in its box widened by 0.001 of its size.
bool InTriangle(const double* X, const double* Y, double x, double y)
{
    double x0 = std::fmin(X[0], std::fmin(X[1], X[2])), x1 = std::fmax(X[0], std::fmax(X[1], X[2]));
    double y0 = std::fmin(Y[0], std::fmin(Y[1], Y[2])), y1 = std::fmax(Y[0], std::fmax(Y[1], Y[2]));
    const double wx = (x1 - x0) * 0.001, wy = (y1 - y0) * 0.001;
    GEO_POLYGON poly;
    poly.count = 3;
    poly.x = X;
    poly.y = Y;
    poly.minX = x0 - wx;
    poly.minY = y0 - wy;
    poly.maxX = x1 + wx;
    poly.maxY = y1 + wy;
    poly.tolerance = GEO_TOLERANCE;
    if (x < poly.minX) return false;
    // Any answer but 1 counts as in, so a line end lying on a shared edge is accepted by both
    // neighbouring triangles.
    return GEO_PreparedPolygonTest(&poly, x, y) != 1;
}

// One crossing of the section line with a triangle edge; l is its plan distance from the start of
// the line. The rounded pair tells whether two crossings are the same point.
struct CUT {
    double x, y, z, l;
    double zRound, lRound;
};

// The pieces of every triangle the line crosses (steps of one triangle: its cuts with the
// line and, where an end of the line lies in it, the piece to that end).
void CutTriangles(const KEP_LIB_MANAGER_CLASS* data, double X1, double Y1, double X2, double Y2,
                  double Ltotal, long tStart, double h1, long tEnd, double h2,
                  const std::vector<MESH_CELL_LIST>& lists, LINE_XYZ_LIST* pieces)
{
    // Counts list entries, not triangles: a triangle listed in several cells is counted once per
    // cell. The sum is therefore an upper bound for the set below; it is formed in 64 bits and
    // capped to fit a 32-bit count.
    long long entries = 0;
    for (const MESH_CELL_LIST& l : lists) entries += l.count;
    if (entries <= 0) return;
    GEO_SEGMENT seg;
    if (GEO_PrepareSegment(&seg, X1, Y1, X2, Y2) != 0) return;  // a line of no length
    KEP_INDEX_SET seen;
    seen.Init(data->triangleCount, (long)std::min<long long>(entries, 2147483647LL));
    const int edgeFrom[3] = {2, 0, 1}, edgeTo[3] = {0, 1, 2};
    for (const MESH_CELL_LIST& list : lists)
        for (long i = 0; i < list.count; ++i) {
            const long t = list.data[i];
            // The range test comes first, so the set is not given an index outside 0 to
            // triangleCount - 1. A triangle met again through another cell is skipped; otherwise
            // its piece would enter the chain twice.
            if (t < 0 || t >= data->triangleCount || seen.TestAndSet(t)) continue;
            double X[3], Y[3], Z[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const long p = data->triangles[t].p[k];
                // Corner indices are checked before the point array is read; one bad index drops
                // the whole triangle.
                if (p < 0 || p >= data->pointCount) {
                    valid = false;
                    break;
                }
                X[k] = data->points[p].x;
                Y[k] = data->points[p].y;
                Z[k] = data->points[p].z;
            }
            if (!valid) continue;
            double A, B, C, D;
            PlaneFromPoints(X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2], &A, &B, &C, &D);
            CUT cut[2];
            int nc = 0;
            for (int k = 0; k < 3 && nc < 2; ++k) {
                const int a = edgeFrom[k], b = edgeTo[k];
                // An edge whose plan box misses the box of the section line cannot cross it, which
                // spares the crossing computation for such edges.
                if (std::fmax(X[a], X[b]) < seg.minX || std::fmin(X[a], X[b]) > seg.maxX ||
                    std::fmax(Y[a], Y[b]) < seg.minY || std::fmin(Y[a], Y[b]) > seg.maxY)
                    continue;
                double x, y;
                if (!GEO_CrossPreparedSegment(&seg, X[a], Y[a], X[b], Y[b], &x, &y)) continue;
                double z;
                if (C != 0.0) {
                    // Solves A x + B y + C z + D = 0 for z; a common factor or sign of the four
                    // coefficients cancels. For corners (0,0,0), (10,0,0), (0,10,5) the plane is
                    // -50 y + 100 z = 0, so a cut at (2,4) gets z = 200 / 100 = 2.
                    z = -(A * x + B * y + D) / C;
                } else {
                    // A vertical triangle has no height over a plan point: the height along
                    // the crossed edge is taken; a vertical edge gives none (its ends are
                    // met by the other two edges).
                    const double ex = X[b] - X[a], ey = Y[b] - Y[a];
                    const double len = std::sqrt(ex * ex + ey * ey);
                    if (!(len > 0.0)) continue;
                    // Share of the edge covered from corner a, capped at 1 because rounding can
                    // carry it just past the end. On an edge from (0,0,10) to (4,0,18) a cut at x
                    // = 1 gives s = 0.25 and z = 12.
                    double s = std::sqrt((x - X[a]) * (x - X[a]) + (y - Y[a]) * (y - Y[a])) / len;
                    if (s > 1.0) s = 1.0;
                    z = Z[a] + s * (Z[b] - Z[a]);
                }
                const double l = std::sqrt((x - X1) * (x - X1) + (y - Y1) * (y - Y1));
                CUT c{x, y, z, l, Round6(z), Round6(l)};
                bool same = false;
                // A line through a corner meets two edges at one point. The repeat is not stored,
                // so the remaining edge can still supply the second cut; counting it would end the
                // loop with a piece of no length.
                for (int j = 0; j < nc; ++j)
                    if (cut[j].lRound == c.lRound && cut[j].zRound == c.zRound) same = true;
                if (!same) cut[nc++] = c;
            }
            // Two cuts mean that the line passes right through. The nearer cut becomes end a, and
            // ChainPieces relies on that when it opens a new run at a. With no cut at all the
            // triangle contributes nothing.
            if (nc == 2) {
                const CUT& first = cut[0].l < cut[1].l ? cut[0] : cut[1];
                const CUT& second = cut[0].l < cut[1].l ? cut[1] : cut[0];
                pieces->Add(LINE_XYZ{(int32_t)t, MakeEnd(first.x, first.y, first.z, first.l),
                                     MakeEnd(second.x, second.y, second.z, second.l)});
            } else if (nc == 1) {
                // With one cut, either an end of the line lies in this triangle or the line merely
                // touches it. The start is tried first, then the end; if neither lies in the
                // triangle, no piece is made.
                const CUT& c = cut[0];
                const LINE_XYZ_END ce = MakeEnd(c.x, c.y, c.z, c.l);
                if (InTriangle(X, Y, X1, Y1)) {
                    // The height already found for the start is reused, so that the piece begins
                    // at the same rounded height as the point (0, h1) from which ChainPieces sets
                    // out.
                    const double z = tStart >= 0 ? h1 : data->GetTriangleHeight(t, X1, Y1, nullptr);
                    const LINE_XYZ_END se = MakeEnd(X1, Y1, z, 0.0);
                    // When the start lies on the crossed edge, both ends round to the same point;
                    // such a piece has no length and is left out.
                    if (se.lRound != ce.lRound || se.zRound != ce.zRound)
                        pieces->Add(LINE_XYZ{(int32_t)t, se, ce});
                } else if (InTriangle(X, Y, X2, Y2)) {
                    const double z = tEnd >= 0 ? h2 : data->GetTriangleHeight(t, X2, Y2, nullptr);
                    const LINE_XYZ_END ee = MakeEnd(X2, Y2, z, Ltotal);
                    if (ee.lRound != ce.lRound || ee.zRound != ce.zRound)
                        pieces->Add(LINE_XYZ{(int32_t)t, ce, ee});
                }
            }
        }
}

// Chains the pieces into one sequence of (L, Z).
void ChainPieces(const LINE_XYZ_LIST& pieces, double Ltotal, long tStart, double h1,
                 std::vector<KEP_POINT_LZ>* sequence)
{
    SECTION_USED_FLAGS used;
    // One flag per piece, 0 while it is free. The flags must be cleared before the index is built
    // on them.
    used.SetSize(pieces.GetSize());
    if (pieces.GetSize() > 0) std::memset(used.GetData(), 0, (size_t)pieces.GetSize());
    SECTION_SEGMENT_INDEX index;
    BuildSectionIndex(&index, Ltotal, &pieces, &used);
    const LINE_XYZ* seg = pieces.GetData();
    BYTE* flag = used.GetData();

    // These hold the rounded values, since the next piece is compared with them by ==. The exact
    // values go straight into the sequence.
    double curL = 0.0, curZ = 0.0;  // the current end, rounded
    // Joins piece s at its matched end (0 for a, 1 for b) and moves on to the other end. Only that
    // far end is appended, because the joined end is already the last point of the sequence. The
    // flag marks the piece as spent.
    auto take = [&](long s, int matched) {
        const LINE_XYZ_END& other = matched == 0 ? seg[s].b : seg[s].a;
        sequence->push_back(KEP_POINT_LZ{other.l, other.z});
        flag[s] = 1;
        curL = other.lRound;
        curZ = other.zRound;
    };
    // Opens a new run with a free piece: its end a is appended here, its end b by take. False
    // means that no free piece is left, which ends the chaining.
    auto startNew = [&]() {
        const long s = FindFirstFreeSegment(&index);
        if (s < 0) return false;
        sequence->push_back(KEP_POINT_LZ{seg[s].a.l, seg[s].a.z});
        take(s, 0);
        return true;
    };

    // When the line starts on the TIN, the sequence must begin at distance 0 with the height found
    // there. The nearest piece end is then joined without the exact match that the loop below asks
    // for.
    if (tStart >= 0) {
        sequence->push_back(KEP_POINT_LZ{0.0, h1});
        curL = 0.0;
        curZ = Round6(h1);
        int end = 0;
        const long s = FindNearestSegmentEnd(&index, 0.0, curZ, &end);
        if (s >= 0) take(s, end);
    } else if (!startNew()) {
        return;
    }
    for (;;) {
        int end = 0;
        const long s = FindNearestSegmentEnd(&index, curL, curZ, &end);
        if (s >= 0) {
            const LINE_XYZ_END& e = end == 0 ? seg[s].a : seg[s].b;
            // A piece continues the run only if its end equals the current one in both rounded
            // distance and height. A run at (5.2, 3.1) goes on with a piece ending at (5.2, 3.1);
            // one at (5.2, 3.4) is not joined, and a free piece is opened instead.
            if (e.lRound == curL && e.zRound == curZ) {
                take(s, end);
                continue;
            }
        }
        if (!startNew()) break;
    }
}

}  // namespace

// ---- section ---------------------------------------------------------------------------

void KEP_BuildTinSection(const KEP_LIB_MANAGER_CLASS* data, double X1, double Y1, double X2,
                         double Y2, KEP_SECTION_LINES* out)
{
    out->RemoveAll();
    if (!data || !data->triangleGrid || data->triangleCount <= 0 || !data->triangles ||
        AnyNan(X1, Y1, X2, Y2))
        return;
    // Must be made before the first change of precision below, as it saves whatever is in force at
    // that moment.
    TOLERANCE_SCOPE scope;
    const double Ltotal = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
    // The triangles under the two ends are looked up at 6 decimals. Everything after that,
    // including the cuts and the midpoint lookups, runs at 10.
    GEO_SetTolerancePrecision(6);
    const long tStart = data->GetTopTriangleAt(X1, Y1);
    const long tEnd = data->GetTopTriangleAt(X2, Y2);
    GEO_SetTolerancePrecision(10);
    // The 0.0 is a mere filler for an end off the TIN; every use of h1 and h2 first depends on the
    // triangle number being 0 or more.
    const double h1 = tStart >= 0 ? data->GetTriangleHeight(tStart, X1, Y1, nullptr) : 0.0;
    const double h2 = tEnd >= 0 ? data->GetTriangleHeight(tEnd, X2, Y2, nullptr) : 0.0;

    std::vector<std::vector<KEP_POINT_LZ>> lines;
    // Within one triangle the profile is straight, so its two ends describe it fully. A line of
    // zero length on the TIN is answered here too, as CutTriangles yields nothing for it.
    if (tStart >= 0 && tStart == tEnd) {
        lines.push_back({KEP_POINT_LZ{0.0, h1}, KEP_POINT_LZ{Ltotal, h2}});
    } else {
        std::vector<MESH_CELL_LIST> lists;
        data->triangleGrid->CollectSegmentCells(X1, Y1, X2, Y2, &lists);
        LINE_XYZ_LIST pieces;
        CutTriangles(data, X1, Y1, X2, Y2, Ltotal, tStart, h1, tEnd, h2, lists, &pieces);
        if (pieces.GetSize() == 0) return;
        std::vector<KEP_POINT_LZ> sequence;
        ChainPieces(pieces, Ltotal, tStart, h1, &sequence);

        // Split where the line leaves the TIN: no triangle at the midpoint of two points.
        const double theta = std::atan2(Y2 - Y1, X2 - X1);
        const double ct = std::cos(theta), st = std::sin(theta);
        // Turns a distance along the line back into a plan point. For a line from (0,0) to (3,4)
        // the cosine is 0.6 and the sine 0.8, so L = 2.5 gives (1.5, 2).
        auto at = [&](double L, double* x, double* y) {
            if (theta == 0.0) {
                *x = X1 + L;
                *y = Y1;
            } else {
                *x = X1 + L * ct;
                *y = Y1 + L * st;
            }
        };
        for (size_t i = 0; i < sequence.size(); ++i) {
            if (i == 0) {
                lines.emplace_back();
            } else {
                double xa, ya, xb, yb;
                at(sequence[i - 1].L, &xa, &ya);
                at(sequence[i].L, &xb, &yb);
                // With points at L = 4 and L = 10 the lookup is made at L = 7. If no triangle lies
                // there, the point at 4 closes its polyline and the point at 10 opens the next. A
                // point with a gap on both sides forms a polyline of its own.
                if (data->GetTopTriangleAt((xa + xb) * 0.5, (ya + yb) * 0.5) < 0) lines.emplace_back();
            }
            lines.back().push_back(sequence[i]);
        }
    }
    out->SetSize((INT_PTR)lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        KEP_SECTION_LINE& line = (*out)[(INT_PTR)k];
        line.SetSize((INT_PTR)lines[k].size());
        // Copying raw bytes is allowed because a point is just two doubles. Each polyline holds at
        // least one point here, so the source is not empty.
        std::memcpy(line.GetData(), lines[k].data(), lines[k].size() * sizeof(KEP_POINT_LZ));
    }
}

void KEP_GetTinSection(const KEP_LIB_CLASS* library, double x1, double y1, double x2, double y2,
                       KEP_SECTION_LINES* out)
{
    out->RemoveAll();
    if (!library) return;
    double ox, oy, oz;
    library->KEP_GetOrigin(&ox, &oy, &oz);
    KEP_BuildTinSection(library->KEP_GetManager(), x1 - ox, y1 - oy, x2 - ox, y2 - oy, out);
    for (INT_PTR k = 0; k < out->GetSize(); ++k) {
        KEP_SECTION_LINE& line = (*out)[k];
        // Only the height needs the origin back: L is a distance from the start of the line and
        // does not change when both ends are shifted alike.
        for (INT_PTR i = 0; i < line.GetSize(); ++i) line[i].Z += oz;
    }
}

// ---- normal distance -------------------------------------------------------------------

int KEP_ProjectPointOnSegment(double px, double py, double ax, double ay, double bx, double by,
                              double* footX, double* footY)
{
    const double dx = bx - ax, dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0)) {
        *footX = ax;
        *footY = ay;
        return 0;
    }
    const double ux = dx / len, uy = dy / len;
    // Signed length from A to the foot. For A (0,0), B (10,0) and P (12,3) it is 12: the foot is
    // (12,0), beyond B, and the answer is 1. The foot is not pulled back to the segment.
    const double t = (px - ax) * ux + (py - ay) * uy;
    *footX = ax + t * ux;
    *footY = ay + t * uy;
    if (t < 0.0) return -1;
    if (t > len) return 1;
    return 0;
}

namespace {

// Such an answer takes precedence over KEP_NORMAL_OUTSIDE, however small the in-plane distance of
// the latter. For KEP_NORMAL_NONE the result is false as well.
inline bool HoldsFootOnTriangle(const KEP_NORMAL_STATE* s)
{
    return s->kind == KEP_NORMAL_INSIDE || s->kind == KEP_NORMAL_CORNER ||
           s->kind == KEP_NORMAL_EDGE;
}

}  // namespace

// Called for one candidate after another with the same state, whose kind and limit the caller must
// set beforehand. The state is written only when 1 is returned. A foot on a triangle beats one
// outside; among the former the smaller normal distance wins, among the latter the smaller
// in-plane distance.
int KEP_RateTriangleForPoint(double px, double py, double pz, const double* X, const double* Y,
                             const double* Z, KEP_NORMAL_STATE* s)
{
    // (P1 - P0) x (P2 - P0); distances are measured along its reverse.
    const double ux = X[1] - X[0], uy = Y[1] - Y[0], uz = Z[1] - Z[0];
    const double vx = X[2] - X[0], vy = Y[2] - Y[0], vz = Z[2] - Z[0];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated comparison also catches a NaN length, so the divisions by len below see a finite
    // positive value.
    const bool flat = !(len > 0.0) || std::isinf(len);

    // With a limit of 0 an exact corner hit is answered before the plane is needed, so even a
    // triangle without area can give it.
    if (s->limit == 0.0) {
        for (int k = 0; k < 3; ++k)
            if (px == X[k] && py == Y[k] && pz == Z[k]) {
                s->kind = KEP_NORMAL_CORNER;
                s->normalDistance = 0.0;
                s->horizontalDistance = 0.0;
                s->inclination = flat ? 0.0 : std::atan2(std::sqrt(nx * nx + ny * ny), std::fabs(nz)) ;
                s->footX = px;
                s->footY = py;
                s->footZ = pz;
                return 1;
            }
    }
    if (flat) return 0;  // no plane: its neighbours answer for its place

    // The reversed unit normal. For a counter-clockwise triangle in the plane z = 0 it is
    // (0,0,-1), and a point at height 2 gets d = -2.
    const double mx = -nx / len, my = -ny / len, mz = -nz / len;
    const double d = mx * (px - X[0]) + my * (py - Y[0]) + mz * (pz - Z[0]);
    // Written as a negation so that a NaN distance is refused too.
    if (!(std::fabs(d) <= s->limit)) return 0;
    const bool holds = HoldsFootOnTriangle(s);
    // At equal distance the triangle rated first stays, for instance when the foot falls on an
    // edge shared by two triangles.
    if (holds && std::fabs(s->normalDistance) <= std::fabs(d)) return 0;  // cannot do better

    const double fx = px - d * mx, fy = py - d * my, fz = pz - d * mz;
    // Only a triangle that is taken needs its inclination.
    auto inclination = [&] { return std::atan2(std::sqrt(mx * mx + my * my), std::fabs(mz)); };

    // Where the foot lies: its signed distances from the three edge lines, in the plane
    // (positive inside). Clear cases are decided here; a foot within 1e-9 of an edge line is
    // left to the polygon test in the plane's local frame, which applies the geometry
    // tolerance.
    const double Ex[3] = {X[1] - X[0], X[2] - X[1], X[0] - X[2]};
    const double Ey[3] = {Y[1] - Y[0], Y[2] - Y[1], Y[0] - Y[2]};
    const double Ez[3] = {Z[1] - Z[0], Z[2] - Z[1], Z[0] - Z[2]};
    // Triangle (0,0,0), (4,0,0), (0,3,0): the foot (1,1,0) gives 1, 1, 1 and is inside; the foot
    // (1,-1,0) gives -1 for the first edge and is outside. The sign holds for either corner order,
    // because the normal comes from the same corners.
    double side[3];
    double lowest = INFINITY, elen[3];
    for (int k = 0; k < 3; ++k) {
        const double qx = fx - X[k], qy = fy - Y[k], qz = fz - Z[k];
        const double cx = Ey[k] * qz - Ez[k] * qy, cy = Ez[k] * qx - Ex[k] * qz,
                     cz = Ex[k] * qy - Ey[k] * qx;
        elen[k] = std::sqrt(Ex[k] * Ex[k] + Ey[k] * Ey[k] + Ez[k] * Ez[k]);
        // n . (E x Q) / |n| is |E| times the distance of the foot from the edge line.
        side[k] = elen[k] > 0.0 ? -(mx * cx + my * cy + mz * cz) / elen[k] : 0.0;
        lowest = std::fmin(lowest, side[k]);
    }
    int where;  // 0 inside, 1 outside, 2 on the boundary
    if (lowest > 1e-9) {
        where = 0;
    } else if (lowest < -1e-9) {
        where = 1;
    } else {
        // Local frame of the plane (as the plane polygon of the 3D geometry sets it up).
        GEO_LOCAL_FRAME fr;
        GEO_SetLocalFrame(&fr, DXYZ{X[0], Y[0], Z[0]}, mx, my, mz);
        double U[3], V[3];
        for (int k = 0; k < 3; ++k) {
            const double dx = X[k] - fr.ox, dy = Y[k] - fr.oy, dz = Z[k] - fr.oz;
            U[k] = fr.c1 * dx - fr.s1 * dy;
            V[k] = fr.c2s1 * dx + fr.c2c1 * dy - fr.s2 * dz;
        }
        // The point itself is projected, not its foot: u and v run within the plane, so a shift
        // along the normal does not change them.
        const double dx = px - fr.ox, dy = py - fr.oy, dz = pz - fr.oz;
        const double u = fr.c1 * dx - fr.s1 * dy;
        const double v = fr.c2s1 * dx + fr.c2c1 * dy - fr.s2 * dz;
        where = GEO_PointInPolygon(U, V, 3, u, v);
    }
    if (where == 0 || where == 2) {
        uint8_t kind = KEP_NORMAL_INSIDE;
        if (where == 2) {
            kind = KEP_NORMAL_EDGE;
            // The point, not the foot, is compared with the corners, on each axis. A point 0.5
            // straight above a corner of a level triangle therefore keeps KEP_NORMAL_EDGE.
            for (int k = 0; k < 3; ++k)
                if (std::fabs(px - X[k]) <= 0.001 && std::fabs(py - Y[k]) <= 0.001 &&
                    std::fabs(pz - Z[k]) <= 0.001)
                    kind = KEP_NORMAL_CORNER;
        }
        // horizontalDistance is left as it was. It has a meaning for KEP_NORMAL_OUTSIDE only, and
        // from here on no outside foot can replace this answer.
        s->kind = kind;
        s->normalDistance = d;
        s->inclination = inclination();
        s->footX = fx;
        s->footY = fy;
        s->footZ = fz;
        return 1;
    }

    // Outside the triangle.
    if (holds) return 0;
    // In the plane: the nearest corner, or the nearest foot on an edge that lies within it.
    double h = INFINITY;
    for (int k = 0; k < 3; ++k) {
        const double qx = fx - X[k], qy = fy - Y[k], qz = fz - Z[k];
        h = std::fmin(h, std::sqrt(qx * qx + qy * qy + qz * qz));
        if (elen[k] > 0.0) {
            // Position of the foot along the edge. For the triangle (0,0,0), (4,0,0), (0,3,0) a
            // foot at (2,-1,0) has t = 2 on the first edge, so h = 1. A foot at (-3,-4,0) has its
            // nearest point at the first corner, h = 5.
            const double t = (qx * Ex[k] + qy * Ey[k] + qz * Ez[k]) / elen[k];
            if (t >= 0.0 && t <= elen[k]) h = std::fmin(h, std::fabs(side[k]));
        }
    }
    if (!(h <= s->limit)) return 0;
    // The first outside foot within the limit is taken without comparison. After that a smaller h
    // wins even if its normal distance is larger; triangles meeting at the nearest edge give the
    // same h, and the smaller normal distance decides.
    if (s->kind == KEP_NORMAL_OUTSIDE) {
        const bool nearer = h < s->horizontalDistance;
        const bool tieButCloser =
            h == s->horizontalDistance && std::fabs(d) < std::fabs(s->normalDistance);
        if (!nearer && !tieButCloser) return 0;
    }
    s->kind = KEP_NORMAL_OUTSIDE;
    s->normalDistance = d;
    s->inclination = inclination();
    s->horizontalDistance = h;
    s->footX = fx;
    s->footY = fy;
    s->footZ = fz;
    return 1;
}

namespace {

// Per-thread scratch of the normal-distance query: the cell lists of the search square and a
// small open-addressing set of the triangles already rated (stamped by query, so it is never
// cleared between queries).
struct NORMAL_SCRATCH {
    std::vector<MESH_CELL_LIST> lists;
    std::vector<int32_t> ids;
    std::vector<uint32_t> stamps;
    // Number of the current query. Slots start with stamp 0 and queries count from 1, so an
    // untouched slot does not pass for a used one.
    uint32_t generation = 0;

    // Makes room for n entries and starts a new query.
    void Begin(long long n)
    {
        // The size is a power of two, so that masking can replace a division, and at least twice n
        // up to the cap. For n = 100 it is 256. The table is then at most half full, which
        // guarantees that Seen finds a free slot.
        size_t size = 64;
        while ((long long)size < 2 * n && size < ((size_t)1 << 30)) size <<= 1;
        // The table grows but does not shrink. A smaller query uses just the first part of it,
        // through mask.
        if (stamps.size() < size) {
            ids.assign(size, 0);
            stamps.assign(size, 0);
            generation = 0;
        }
        // When the 32-bit counter wraps to 0, old stamps could equal new query numbers, so they
        // are all cleared once and counting resumes at 1.
        if (++generation == 0) {
            std::fill(stamps.begin(), stamps.end(), 0u);
            generation = 1;
        }
        mask = size - 1;
    }
    // true when t was already seen in this query, else records it.
    bool Seen(int32_t t)
    {
        // The product wraps in 32 bits, and its low bits pick the first slot. Begin must have run
        // before, since the table is empty until then.
        size_t h = ((uint32_t)t * 2654435761u) & mask;
        for (;;) {
            // A slot stamped by an earlier query counts as free. Taking it over ends the search: t
            // would have been met before this slot had it been recorded.
            if (stamps[h] != generation) {
                stamps[h] = generation;
                ids[h] = t;
                return false;
            }
            if (ids[h] == t) return true;
            h = (h + 1) & mask;
        }
    }
    size_t mask = 63;
};

}  // namespace

void KEP_GetTinNormalDistance(const KEP_LIB_CLASS* library, double e, double x, double y, double z,
                              double* footX, double* footY, double* footZ,
                              KEP_NORMAL_RESULT* result)
{
    std::memset(result, 0, sizeof *result);
    // The cleared result has triangle 0, which is also a valid number, so callers must look at
    // kind before using it.
    result->kind = KEP_NORMAL_NONE;
    if (!library || AnyNan(e, x, y, z)) return;
    const KEP_LIB_MANAGER_CLASS* data = library->KEP_GetManager();
    if (!data || !data->triangleGrid || data->triangleCount <= 0 || !data->triangles) return;
    const double P[3] = {x - data->originX, y - data->originY, z - data->originZ};

    SCRATCH_REF<NORMAL_SCRATCH> own;
    NORMAL_SCRATCH& scratch = *own;
    data->triangleGrid->CollectBox(P[0] - e, P[1] - e, P[0] + e, P[1] + e, &scratch.lists, 1);
    long long entries = 0;
    for (const MESH_CELL_LIST& l : scratch.lists) entries += l.count;
    // Returning here, or at the checks above, leaves the foot variables of the caller untouched.
    if (entries == 0) return;
    scratch.Begin(entries);

    KEP_NORMAL_STATE state;
    state.kind = KEP_NORMAL_NONE;
    state.normalDistance = 2.0 * e;
    state.inclination = 0.0;
    state.horizontalDistance = 0.0;
    state.limit = e;
    state.footX = state.footY = state.footZ = 0.0;
    // A triangle can only be taken when its plan box lies within reach of the point: at first
    // sqrt(2) e (its normal and in-plane distances are both at most e); once a foot on a
    // triangle is held, only a triangle nearer than that in 3D can replace it, so the reach
    // shrinks to the held distance. Others are passed over unrated.
    double reach = e * 1.4142136 + 1e-9;
    const long triangleTotal = data->triangleCount;
    const long pointTotal = data->pointCount;
    const KEP_TIN_POINT* tri = data->triangles;
    const DXYZ* pts = data->points;
    for (const MESH_CELL_LIST& l : scratch.lists)
        for (long i = 0; i < l.count; ++i) {
            const long t = l.data[i];
            if (t < 0 || t >= triangleTotal || scratch.Seen((int32_t)t)) continue;
            const KEP_TIN_POINT& tp = tri[t];
            // Seen as unsigned, a negative index becomes a huge number, so one comparison per
            // corner covers both ends of the range.
            if ((unsigned long)tp.p[0] >= (unsigned long)pointTotal ||
                (unsigned long)tp.p[1] >= (unsigned long)pointTotal ||
                (unsigned long)tp.p[2] >= (unsigned long)pointTotal)
                continue;
            const DXYZ& a = pts[tp.p[0]];
            const DXYZ& b = pts[tp.p[1]];
            const DXYZ& c = pts[tp.p[2]];
            if (std::fmin(a.x, std::fmin(b.x, c.x)) - P[0] > reach ||
                P[0] - std::fmax(a.x, std::fmax(b.x, c.x)) > reach ||
                std::fmin(a.y, std::fmin(b.y, c.y)) - P[1] > reach ||
                P[1] - std::fmax(a.y, std::fmax(b.y, c.y)) > reach)
                continue;
            const double X[3] = {a.x, b.x, c.x}, Y[3] = {a.y, b.y, c.y}, Z[3] = {a.z, b.z, c.z};
            // Result, foot and triangle number are rewritten at each improvement, so after the
            // loop they belong to the last triangle taken, which is the best one.
            if (KEP_RateTriangleForPoint(P[0], P[1], P[2], X, Y, Z, &state) &&
                state.kind != KEP_NORMAL_NONE) {
                result->kind = state.kind;
                result->normalDistance = state.normalDistance;
                result->inclination = state.inclination;
                result->triangle = (int32_t)t;
                *footX = state.footX + data->originX;
                *footY = state.footY + data->originY;
                *footZ = state.footZ + data->originZ;
                // While the held foot is outside, a better triangle may still have a normal
                // distance up to e and an in-plane distance up to the held one. With e = 0.5 and
                // 0.3 held, the reach is sqrt(0.25 + 0.09) = 0.583. Once a foot on a triangle at
                // distance 0.1 is held, it drops to 0.1.
                if (state.kind == KEP_NORMAL_OUTSIDE)
                    reach = std::sqrt(e * e + state.horizontalDistance * state.horizontalDistance) + 1e-9;
                else
                    reach = std::fabs(state.normalDistance) + 1e-9;
            }
        }
}

// ---- frames in world coordinates -------------------------------------------------------

namespace {

// Shifts the first count entries in place. It must run once per fetched frame, as a second call
// would add the origin again. With a count of 0 or less neither the arrays nor the library are
// touched.
long AddOrigin(const KEP_LIB_CLASS* library, long count, CArray<double, double>* x,
               CArray<double, double>* y, CArray<double, double>* z)
{
    if (count <= 0) return count;
    double ox, oy, oz;
    library->KEP_GetOrigin(&ox, &oy, &oz);
    for (long i = 0; i < count; ++i) {
        (*x)[i] += ox;
        (*y)[i] += oy;
        (*z)[i] += oz;
    }
    return count;
}

}  // namespace

long KEP_GetOutsideFrameWorldXYZ(const KEP_LIB_CLASS* library, long frame,
                                 CArray<double, double>* x, CArray<double, double>* y,
                                 CArray<double, double>* z)
{
    // The frame is fetched in origin-relative coordinates and shifted afterwards. The library
    // pointer is used unchecked, so it must not be null.
    const long n = KEP_GetOutsideFrameXYZ(library->KEP_GetManager(), frame, x, y, z);
    return AddOrigin(library, n, x, y, z);
}

long KEP_GetExclusionFrameWorldXYZ(const KEP_LIB_CLASS* library, long frame,
                                   CArray<double, double>* x, CArray<double, double>* y,
                                   CArray<double, double>* z)
{
    // Same order as for the outside frame: fetch first, then shift as many points as the fetch
    // reported. The library pointer must not be null here either.
    const long n = KEP_GetExclusionFrameXYZ(library->KEP_GetManager(), frame, x, y, z);
    return AddOrigin(library, n, x, y, z);
}
