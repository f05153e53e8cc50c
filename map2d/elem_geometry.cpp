// Geometry of the element kinds: extents and label points, the cell of a box in a grid, the
// 4 x 4 sub-cell masks of the current cell, and the snapping hit tests.
#include "map2d/elem_record.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>
#include "survey3d/geo_2d.h"

namespace {
// Distance, in coordinate units, within which the masks count something as touching the
// neighbouring sub-cell as well.
const double kNear = 0.001;
const double kTwoPi = 6.283185307179586476925286766559;

// The current cell (module state: the cell tests run on the GUI thread only).
struct CurrentCell {
    double xmin, ymin, xmax, ymax;
    // Width and height of one sub-cell, a quarter of the cell. They must follow each change of the
    // box. Sub-cell (c, r) is bit c + 4 * r of a mask, counted from the corner (xmin, ymin).
    double sw, sh;
} g_cell = {0, 0, 1, 1, 0.25, 0.25};

// Column or row of a coordinate, held within 0 to 3. With lo 0 and size 25, 60 gives 2, 100 gives
// 3 instead of 4, and -5 gives 0. The negated comparisons also send NaN and an empty cell to 0.
int SubIndex(double v, double lo, double size)
{
    if (!(size > 0))
        return 0;
    double k = std::floor((v - lo) / size);
    if (!(k > 0))
        return 0;
    return k >= 3 ? 3 : (int)k;
}

// The box must lie wholly in the cell, borders included and without tolerance; GrownRange, by
// contrast, asks only for an overlap.
bool InsideCell(double xmin, double ymin, double xmax, double ymax)
{
    return xmin >= g_cell.xmin && xmax <= g_cell.xmax && ymin >= g_cell.ymin && ymax <= g_cell.ymax;
}

// Fills a rectangle of sub-cells, both ends included: columns 1 to 2 and rows 0 to 1 set bits 1,
// 2, 5 and 6, which is 0x66.
uint16_t RangeBits(int c0, int r0, int c1, int r1)
{
    uint16_t m = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            m |= (uint16_t)(1u << (c + 4 * r));
    return m;
}

// Sub-cell range of a box grown by kNear; false when it misses the cell.
bool GrownRange(double xmin, double ymin, double xmax, double ymax, int* c0, int* r0, int* c1, int* r1)
{
    // Growing the box makes one that ends on a sub-cell border reach both sides: with sub-cells of
    // 25, a vertical line at x = 25 becomes 24.999 to 25.001 and gives columns 0 and 1.
    xmin -= kNear, ymin -= kNear, xmax += kNear, ymax += kNear;
    // On false the four outputs stay unset, so callers must leave before they use them.
    if (xmax < g_cell.xmin || xmin > g_cell.xmax || ymax < g_cell.ymin || ymin > g_cell.ymax)
        return false;
    *c0 = SubIndex(xmin, g_cell.xmin, g_cell.sw);
    *c1 = SubIndex(xmax, g_cell.xmin, g_cell.sw);
    *r0 = SubIndex(ymin, g_cell.ymin, g_cell.sh);
    *r1 = SubIndex(ymax, g_cell.ymin, g_cell.sh);
    return true;
}

// Boxes are passed as xmin, ymin, xmax, ymax in this order throughout the file.
void SubBox(int c, int r, double* b)
{
    b[0] = g_cell.xmin + c * g_cell.sw;
    b[1] = g_cell.ymin + r * g_cell.sh;
    b[2] = b[0] + g_cell.sw;
    b[3] = b[1] + g_cell.sh;
}

double Normalise(double a)
{
    // fmod keeps the sign of its argument, so a negative angle needs one more turn: -pi/2 becomes
    // 3 pi/2.
    double r = std::fmod(a, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    return r;
}

void Box(const double* X, const double* Y, int n, double* b)
{
    // No points give a box of zeros at the origin, which the callers then test like any other box.
    if (n <= 0) {
        b[0] = b[1] = b[2] = b[3] = 0;
        return;
    }
    b[0] = b[2] = X[0];
    b[1] = b[3] = Y[0];
    for (int i = 1; i < n; ++i) {
        b[0] = std::min(b[0], X[i]);
        b[2] = std::max(b[2], X[i]);
        b[1] = std::min(b[1], Y[i]);
        b[3] = std::max(b[3], Y[i]);
    }
}

// Lets the extent functions take null for a centre that the caller does not want; the box has no
// such test.
void Put(double* p, double v)
{
    if (p)
        *p = v;
}

// State of a pick without a hit: all zero, the distance at its largest and the index -1.
void StartPick(ELEM_PICK* pick)
{
    memset(pick, 0, sizeof *pick);
    pick->distance = DBL_MAX;
    pick->index = -1;
}

// Mode 0 snaps to vertices, 1 to edges, 2, 3 and everything from 20 on to both; 4 to 19 and
// negative modes to neither. Some callers turn 20 and above away before they get here.
bool VertexModes(int mode) { return mode == 0 || mode == 2 || mode == 3 || mode >= 20; }
bool EdgeModes(int mode) { return mode == 1 || mode == 2 || mode == 3 || mode >= 20; }

// Vertex and edge snapping on a vertex list (closed: with the edge back to the first vertex).
int HitVertices(const double* X, const double* Y, int n, bool closed, double x, double y, int mode,
                ELEM_PICK* pick)
{
    StartPick(pick);
    bool found = false;
    if (n <= 0 || !(VertexModes(mode) || EdgeModes(mode)))
        return 0;
    double best = DBL_MAX;
    if (VertexModes(mode)) {
        for (int i = 0; i < n; ++i) {
            double d = std::hypot(X[i] - x, Y[i] - y);
            if (d < best) {
                best = d;
                found = true;
                // 1 for the first vertex, 2 for an inner one, 3 for the last, kept in bits 3 and 4
                // of flags; the last vertex gives 0x18. A list of one vertex reports 1.
                int position = i == 0 ? 1 : (i == n - 1 ? 3 : 2);
                pick->flags = (BYTE)(position << 3);
                pick->index = i;
                pick->x = X[i];
                pick->y = Y[i];
                // A vertex has no edge of its own, so both ends of the reported edge are the
                // vertex itself.
                pick->edge[0] = pick->edge[2] = X[i];
                pick->edge[1] = pick->edge[3] = Y[i];
            }
        }
    }
    // Edges compete with the best vertex under the same strict comparison, so at equal distance
    // the vertex stays. That is the case with the position exactly on a vertex.
    if (EdgeModes(mode)) {
        int edges = closed ? n : n - 1;
        for (int i = 0; i < edges; ++i) {
            int j = (i + 1) % n;
            double dx = X[j] - X[i], dy = Y[j] - Y[i];
            // Leaves out edges without length, which would make the divisions by len below fail.
            if (!(std::fabs(dx) > GEO_TOLERANCE || std::fabs(dy) > GEO_TOLERANCE))
                continue;
            double len = std::hypot(dx, dy);
            // t is the distance from vertex i to the foot of the perpendicular, not a fraction,
            // and can thus be compared with len. For the edge (0,0)-(10,0) and the position (4,3),
            // t is 4, the foot (4,0) and d 3.
            double t = ((x - X[i]) * dx + (y - Y[i]) * dy) / len;
            if (t < -GEO_TOLERANCE || t > len + GEO_TOLERANCE)
                continue;
            double d = std::fabs((x - X[i]) * dy - (y - Y[i]) * dx) / len;
            if (d < best) {
                best = d;
                found = true;
                // Replaces the whole of flags, so the position bits of a vertex found earlier do
                // not remain.
                pick->flags = 1;
                pick->index = i;
                pick->x = X[i] + dx * t / len;
                pick->y = Y[i] + dy * t / len;
                pick->edge[0] = X[i];
                pick->edge[1] = Y[i];
                pick->edge[2] = X[j];
                pick->edge[3] = Y[j];
            }
        }
    }
    if (!found)
        return 0;
    pick->distance = best;
    return 1;
}

// Arc sweep of (start, end, direction): the normalised start and the sweep in [0, 2 pi).
void Sweep(double start, double end, int direction, double* s, double* sweep)
{
    // For direction 1 the ends change places, so the sweep can be measured towards growing angles
    // in both cases. In degrees, start 350 and end 10 give a sweep of 20; with direction 1 they
    // give s = 10 and a sweep of 340.
    if (direction == 1)
        std::swap(start, end);
    *s = Normalise(start);
    *sweep = Normalise(Normalise(end) - *s);
}

// Ray crossing of the label-point search: (ray from s in direction d) against the polygon.
bool RayCandidate(const double* X, const double* Y, int n, double sx, double sy, double dx, double dy,
                  double* cx, double* cy)
{
    // The intersection routine takes segments, so the ray is a segment long enough to leave any
    // usual map.
    const double kFar = 1e20;
    double ray[4] = {sx, sy, sx + dx * kFar, sy + dy * kFar};
    std::vector<double> hits;  // coordinate along the ray's axis
    std::vector<double> other;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        double edge[4] = {X[i], Y[i], X[j], Y[j]};
        double px, py;
        if (!GEO_IntersectSegments(ray, edge, &px, &py))
            continue;
        bool atI = std::fabs(px - X[i]) < 1e-6 && std::fabs(py - Y[i]) < 1e-6;
        bool atJ = std::fabs(px - X[j]) < 1e-6 && std::fabs(py - Y[j]) < 1e-6;
        // A crossing at a vertex can be reported by both edges that meet there. Only an edge whose
        // other end lies to the left of the ray is counted. Where the outline passes through the
        // ray that leaves one hit; where it only touches from the left there are two, which cancel
        // below; where it touches from the right there is none.
        if (atI || atJ) {
            double ox = atI ? X[j] : X[i], oy = atI ? Y[j] : Y[i];
            double cross = dx * (oy - sy) - dy * (ox - sx);
            if (!(cross >= 0.000001))
                continue;
        }
        // The directions used run along an axis, so one coordinate is enough to order the hits.
        hits.push_back(dx != 0 ? px : py);
        other.push_back(dx != 0 ? py : px);
    }
    // Two crossings at the same place cancel.
    std::vector<bool> gone(hits.size(), false);
    for (size_t a = 0; a < hits.size(); ++a)
        for (size_t b = a + 1; b < hits.size() && !gone[a]; ++b)
            if (!gone[b] && std::fabs(hits[a] - hits[b]) < 0.000001 && std::fabs(other[a] - other[b]) < 0.000001)
                gone[a] = gone[b] = true;
    std::vector<double> kept;
    for (size_t a = 0; a < hits.size(); ++a)
        if (!gone[a])
            kept.push_back(hits[a]);
    // The search starts from a point that is not inside, so a ray that enters the polygon must
    // also leave it again. An odd number of crossings, or none, gives no usable stretch.
    if (kept.size() < 2 || kept.size() % 2 != 0)
        return false;
    std::sort(kept.begin(), kept.end());
    // The middle between the two smallest coordinates: crossings at 2 and 6 give 4.
    double mid = (kept[0] + kept[1]) / 2;
    if (dx != 0) {
        *cx = mid;
        *cy = sy;
    } else {
        *cx = sx;
        *cy = mid;
    }
    return true;
}
}  // namespace

// ---- cells and masks ----

void ELEM_SetCurrentCell(int cell, const ELEM_GRID* g)
{
    int cells = g->columns * g->rows;
    // An index outside the grid stands for the whole grid as one cell. This fits ELEM_CellOfBox,
    // which returns columns * rows for a box that no single cell holds. With 10 columns and 5
    // rows, 50 is the whole grid and 23 is column 3, row 2.
    if (cell >= cells || cell < 0) {
        g_cell.xmin = g->x0;
        g_cell.ymin = g->y0;
        g_cell.xmax = g->x0 + g->columns * g->w;
        g_cell.ymax = g->y0 + g->rows * g->h;
    } else {
        int c = cell % g->columns, r = cell / g->columns;
        g_cell.xmin = g->x0 + c * g->w;
        g_cell.ymin = g->y0 + r * g->h;
        g_cell.xmax = g_cell.xmin + g->w;
        g_cell.ymax = g_cell.ymin + g->h;
    }
    // Must come after the box is set in either branch, as all masks depend on these sizes.
    g_cell.sw = (g_cell.xmax - g_cell.xmin) / 4;
    g_cell.sh = (g_cell.ymax - g_cell.ymin) / 4;
}

int ELEM_CellIndex(double x0, double y0, double w, double h, int columns, int rows, double x, double y)
{
    if (!(x >= x0 && x <= x0 + columns * w) || !(y >= y0 && y <= y0 + rows * h) || !(w > 0) || !(h > 0))
        return -1;
    double c = std::trunc((x - x0) / w), r = std::trunc((y - y0) / h);
    // The test above lets the far border in, but a point exactly on it gives c == columns or r ==
    // rows and belongs to no cell.
    if (c < 0 || c >= columns || r < 0 || r >= rows)
        return -1;
    return (int)c + columns * (int)r;
}

int ELEM_CellOfBox(const ELEM_GRID* g, double xmin, double ymin, double xmax, double ymax)
{
    // Two opposite corners are enough for a box along the axes. With 10 by 5 cells of 100 from the
    // origin, (120,30)-(180,90) gives cell 1 for both corners, while (180,30)-(220,90) gives 1 and
    // 2 and so goes to 50.
    int a = ELEM_CellIndex(g->x0, g->y0, g->w, g->h, g->columns, g->rows, xmin, ymin);
    int b = ELEM_CellIndex(g->x0, g->y0, g->w, g->h, g->columns, g->rows, xmax, ymax);
    if (a == b && a != -1)
        return a;
    return g->columns * g->rows;
}

uint16_t ELEM_PointMask(double x, double y)
{
    if (!(x >= g_cell.xmin && x <= g_cell.xmax && y >= g_cell.ymin && y <= g_cell.ymax))
        return 0;
    // ceil - 1 puts a point on an inner border into the lower sub-cell, and the tests further down
    // add the neighbour. In a cell from 0 to 100, x = 60 gives 2; x = 25 gives 0 and then column 1
    // through right; x = 25.0005 gives 1 and then column 0 through left.
    auto sub = [](double v, double lo, double hi, double size) {
        if (v - lo < kNear)
            return 0;
        if (v == hi)
            return 3;
        int k = (int)std::ceil((v - lo) / size) - 1;
        return k < 0 ? 0 : (k > 3 ? 3 : k);
    };
    int c = sub(x, g_cell.xmin, g_cell.xmax, g_cell.sw);
    int r = sub(y, g_cell.ymin, g_cell.ymax, g_cell.sh);
    int b = c + 4 * r;
    uint16_t m = (uint16_t)(1u << b);
    double sx0 = g_cell.xmin + c * g_cell.sw, sy0 = g_cell.ymin + r * g_cell.sh;
    // The limits on c and r keep a neighbour within the 4 x 4 field. Without them b + 1 would slip
    // from column 3 into column 0 of the next row.
    bool right = c < 3 && sx0 + g_cell.sw - x <= kNear;
    bool top = r < 3 && sy0 + g_cell.sh - y <= kNear;
    bool left = c > 0 && x - sx0 <= kNear;
    bool bottom = r > 0 && y - sy0 <= kNear;
    if (right)
        m |= (uint16_t)(1u << (b + 1));
    if (top)
        m |= (uint16_t)(1u << (b + 4));
    // b + 5 is one column and one row further, the sub-cell across the shared corner.
    if (right && top)
        m |= (uint16_t)(1u << (b + 5));
    if (left)
        m |= (uint16_t)(1u << (b - 1));
    if (bottom)
        m |= (uint16_t)(1u << (b - 4));
    if (left && bottom)
        m |= (uint16_t)(1u << (b - 5));
    return m;
}

uint16_t ELEM_BoxMask(double xmin, double ymin, double xmax, double ymax)
{
    if (!InsideCell(xmin, ymin, xmax, ymax))
        return 0;
    uint16_t m = (uint16_t)(ELEM_PointMask(xmin, ymin) | ELEM_PointMask(xmax, ymax));
    // The range starts reversed, so the first set bit fixes all four limits. The result is the
    // full rectangle between the corner masks, inner sub-cells included: bits 0 and 10 give
    // columns and rows 0 to 2, which is 0x777.
    int c0 = 3, c1 = 0, r0 = 3, r1 = 0;
    for (int b = 0; b < 16; ++b)
        if (m & (1u << b)) {
            c0 = std::min(c0, b % 4), c1 = std::max(c1, b % 4);
            r0 = std::min(r0, b / 4), r1 = std::max(r1, b / 4);
        }
    return m ? RangeBits(c0, r0, c1, r1) : 0;
}

uint16_t ELEM_SegmentMask(double x1, double y1, double x2, double y2)
{
    int c0, r0, c1, r1;
    if (!GrownRange(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), &c0, &r0, &c1, &r1))
        return 0;
    // A segment that stays in one sub-cell even after growing needs no clipping.
    if (c0 == c1 && r0 == r1)
        return (uint16_t)(1u << (c0 + 4 * r0));
    // The sub-cells of the end points are settled first and skipped in the loop. An end outside
    // the cell adds nothing here; the part within the cell is found by clipping.
    uint16_t m = (uint16_t)(ELEM_PointMask(x1, y1) | ELEM_PointMask(x2, y2));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            uint16_t bit = (uint16_t)(1u << (c + 4 * r));
            if (m & bit)
                continue;
            double b[4];
            SubBox(c, r, b);
            // The clipping shortens the points it is given, so each sub-cell starts from fresh
            // copies.
            double ax = x1, ay = y1, bx = x2, by = y2;
            // The sub-box is grown by kNear, so a segment along a shared border marks the
            // sub-cells on both sides.
            if (GEO_ClipSegmentToBox(&ax, &ay, &bx, &by, b[0] - kNear, b[1] - kNear, b[2] + kNear, b[3] + kNear))
                m |= bit;
        }
    return m;
}

uint16_t ELEM_PolylineMask(const double* X, const double* Y, int n)
{
    if (n <= 0)
        return ELEM_PointMask(0, 0);
    if (n == 1)
        return ELEM_PointMask(X[0], Y[0]);
    uint16_t m = 0;
    for (int i = 0; i + 1 < n; ++i) {
        uint16_t s;
        // Steps shorter than kNear in both directions are taken as a point.
        if (std::fabs(X[i + 1] - X[i]) < kNear && std::fabs(Y[i + 1] - Y[i]) < kNear)
            s = ELEM_PointMask(X[i], Y[i]);
        else
            s = ELEM_SegmentMask(X[i], Y[i], X[i + 1], Y[i + 1]);
        // One piece that misses the cell makes the result 0 for the whole polyline, not just for
        // that piece.
        if (!s)
            return 0;
        m |= s;
    }
    return m;
}

uint16_t ELEM_PolygonMask(const double* X, const double* Y, int n)
{
    if (n <= 0)
        return ELEM_PointMask(0, 0);
    double b[4];
    Box(X, Y, n, b);
    int c0, r0, c1, r1;
    if (!GrownRange(b[0], b[1], b[2], b[3], &c0, &r0, &c1, &r1))
        return 0;
    uint16_t m = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            uint16_t bit = (uint16_t)(1u << (c + 4 * r));
            double s[4];
            SubBox(c, r, s);
            // Near the middle of the sub-cell. This test finds sub-cells wholly covered by the
            // polygon, which no edge enters. The polygon test gives 1 for a point outside, so
            // every other result marks the sub-cell.
            double mx = s[0] - kNear + g_cell.sw / 2, my = s[1] - kNear + g_cell.sh / 2;
            if (GEO_PointInPolygon(X, Y, n, mx, my) != 1)
                m |= bit;
            for (int i = 0; i < n; ++i) {
                int j = (i + 1) % n;
                double ax = X[i], ay = Y[i], bx = X[j], by = Y[j];
                // The edge is cut to the exact sub-box, and the piece that remains goes through
                // ELEM_SegmentMask, which can also mark neighbours when it runs near a border.
                if (!GEO_ClipSegmentToBox(&ax, &ay, &bx, &by, s[0], s[1], s[2], s[3]))
                    continue;
                if (std::fabs(bx - ax) < kNear && std::fabs(by - ay) < kNear)
                    m |= bit;
                else
                    m |= ELEM_SegmentMask(ax, ay, bx, by);
            }
        }
    return m;
}

int ELEM_TestBoxCell(const ELEM_GRID* grid, int cell, double xmin, double ymin, double xmax, double ymax)
{
    // Here and in the three functions below the current cell is changed and stays changed, so a
    // later call of a mask function works on this cell. The result is 0 when the shape does not
    // lie wholly in the cell, otherwise its mask.
    ELEM_SetCurrentCell(cell, grid);
    if (!InsideCell(xmin, ymin, xmax, ymax))
        return 0;
    return ELEM_BoxMask(xmin, ymin, xmax, ymax);
}

int ELEM_TestSegmentCell(const ELEM_GRID* grid, int cell, double x1, double y1, double x2, double y2)
{
    ELEM_SetCurrentCell(cell, grid);
    if (!InsideCell(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
        return 0;
    // A segment with equal ends has no direction to clip, so it is masked as a point.
    if (x1 == x2 && y1 == y2)
        return ELEM_PointMask(x1, y1);
    return ELEM_SegmentMask(x1, y1, x2, y2);
}

int ELEM_TestPolylineCell(const ELEM_GRID* grid, int cell, const double* X, const double* Y, int n)
{
    ELEM_SetCurrentCell(cell, grid);
    double b[4];
    // The box is tested before the masks because ELEM_PolylineMask itself accepts lines that only
    // reach into the cell.
    Box(X, Y, n, b);
    if (!InsideCell(b[0], b[1], b[2], b[3]))
        return 0;
    return ELEM_PolylineMask(X, Y, n);
}

int ELEM_TestPolygonCell(const ELEM_GRID* grid, int cell, const double* X, const double* Y, int n)
{
    ELEM_SetCurrentCell(cell, grid);
    double b[4];
    Box(X, Y, n, b);
    if (!InsideCell(b[0], b[1], b[2], b[3]))
        return 0;
    return ELEM_PolygonMask(X, Y, n);
}

// ---- extents ----

void ELEM_SegmentExtent(double x1, double y1, double x2, double y2, double* cx, double* cy, double* b)
{
    b[0] = std::min(x1, x2), b[1] = std::min(y1, y2), b[2] = std::max(x1, x2), b[3] = std::max(y1, y2);
    Put(cx, (x1 + x2) / 2);
    Put(cy, (y1 + y2) / 2);
}

void ELEM_PolylineExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b)
{
    Box(X, Y, n, b);
    if (n <= 0) {
        Put(cx, 0), Put(cy, 0);
        return;
    }
    if (n == 1) {
        Put(cx, X[0]), Put(cy, Y[0]);
        return;
    }
    if (n == 2) {
        Put(cx, (X[0] + X[1]) / 2), Put(cy, (Y[0] + Y[1]) / 2);
        return;
    }
    // The label point lies halfway along the line, not in the middle of the box. For (0,0),
    // (10,0), (10,30) the length is 40 and the half 20; the first step covers 10, so t = (20 - 10)
    // / 30 on the second and the point is (10,10).
    double total = 0;
    for (int i = 0; i + 1 < n; ++i)
        total += std::hypot(X[i + 1] - X[i], Y[i + 1] - Y[i]);
    double half = total / 2, run = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double len = std::hypot(X[i + 1] - X[i], Y[i + 1] - Y[i]);
        if (run + len >= half) {
            double t = len > 0 ? (half - run) / len : 0;
            Put(cx, X[i] + (X[i + 1] - X[i]) * t);
            Put(cy, Y[i] + (Y[i + 1] - Y[i]) * t);
            return;
        }
        run += len;
    }
    // Reached when no step passes the comparison, as with NaN coordinates.
    Put(cx, X[n - 1]), Put(cy, Y[n - 1]);
}

namespace {
// The box, and the centre when it is settled without a search: none for no points, the first
// point without a centroid, the centroid when it lies inside. False leaves the centroid in g.
bool SettledCentre(const double* X, const double* Y, int n, double* cx, double* cy, double* b, double* gx,
                   double* gy)
{
    Box(X, Y, n, b);
    if (n <= 0) {
        Put(cx, 0), Put(cy, 0);
        return true;
    }
    if (GEO_PolygonCentroid(X, Y, n, gx, gy) != 1) {
        Put(cx, X[0]), Put(cy, Y[0]);
        return true;
    }
    // 0 means inside. For a point on the outline or outside, the caller goes on searching from gx,
    // gy, which are set by then.
    if (GEO_PointInPolygon(X, Y, n, *gx, *gy) == 0) {
        Put(cx, *gx), Put(cy, *gy);
        return true;
    }
    return false;
}
}  // namespace

void ELEM_AreaExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b)
{
    double gx, gy;
    if (SettledCentre(X, Y, n, cx, cy, b, &gx, &gy))
        return;
    double sx = gx, sy = gy;
    // The centroid can fall outside the box, for example when the outline crosses itself. The
    // other coordinate then moves to the middle of the box, so that a ray back along the axis
    // passes through the polygon's extent.
    if (sx < b[0] || sx > b[2])
        sy = (b[1] + b[3]) / 2;
    else if (sy < b[1] || sy > b[3])
        sx = (b[0] + b[2]) / 2;
    // The nearest candidate of the four rays wins, the earlier one on a tie. Take a square from 0
    // to 30 with a notch from x 10 to 20 and y 10 to 30: its centroid (15,13.57) lies in the
    // notch. Right and left give (25,13.57) and (5,13.57) at distance 10, up meets nothing, and
    // down gives (15,5) at 8.57, which is taken.
    static const double kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    double rx = sx, ry = sy, best = DBL_MAX;
    for (auto& d : kDirs) {
        double px, py;
        if (!RayCandidate(X, Y, n, sx, sy, d[0], d[1], &px, &py))
            continue;
        double dist = std::hypot(px - sx, py - sy);
        if (dist < best) {
            best = dist;
            rx = px, ry = py;
        }
    }
    // When no ray gave a candidate, the start point is kept if it lies in the box; otherwise the
    // middle of the box takes its place.
    if (rx < b[0] || rx > b[2] || ry < b[1] || ry > b[3]) {
        rx = (b[0] + b[2]) / 2;
        ry = (b[1] + b[3]) / 2;
    }
    Put(cx, rx), Put(cy, ry);
}

void ELEM_CurveExtent(const double* X, const double* Y, int n, double* cx, double* cy, double* b)
{
    double gx, gy;
    if (SettledCentre(X, Y, n, cx, cy, b, &gx, &gy))
        return;
    // A curve gets the vertex nearest to its centroid, so the label point is one of its own
    // points. Of equally near vertices the first is taken.
    int best = 0;
    double bd = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        double d = std::hypot(X[i] - gx, Y[i] - gy);
        if (d < bd)
            bd = d, best = i;
    }
    Put(cx, X[best]), Put(cy, Y[best]);
}

void ELEM_ArcQuad(double cx, double cy, double r, double start, double end, int direction, double* qx, double* qy)
{
    start = Normalise(start);
    end = Normalise(end);
    if (direction == 1)
        std::swap(start, end);
    // Puts the end after the start, so that m is the angle in the middle of the arc and not of the
    // gap.
    if (end < start)
        end += kTwoPi;
    double psx = cx + r * std::cos(start), psy = cy + r * std::sin(start);
    double pex = cx + r * std::cos(end), pey = cy + r * std::sin(end);
    double m = (start + end) / 2;
    double mx = (psx + pex) / 2, my = (psy + pey) / 2;
    // From the middle of the chord to the middle of the arc: the height of the box around the arc,
    // as a vector.
    double vx = cx + r * std::cos(m) - mx, vy = cy + r * std::sin(m) - my;
    // Up to half a circle the chord is the widest part, and the corners are the chord and its copy
    // moved by v. With centre (0,0), r 10 and angles 0 to pi/2, v is about (2.07,2.07) and the
    // corners are (10,0), (0,10), (2.07,12.07) and (12.07,2.07).
    if (end - start <= 3.14159265358979323846) {
        qx[0] = psx, qy[0] = psy;
        qx[1] = pex, qy[1] = pey;
        qx[2] = pex + vx, qy[2] = pey + vy;
        qx[3] = psx + vx, qy[3] = psy + vy;
        return;
    }
    double ux = pex - psx, uy = pey - psy, len = std::hypot(ux, uy);
    if (len > 0)
        ux /= len, uy /= len;
    else  // a full circle: the chord direction is perpendicular to the middle direction
        ux = -std::sin(m), uy = std::cos(m);
    // Beyond half a circle the arc is wider than its chord, so the side is the full diameter along
    // the chord's direction, centred on the chord's middle.
    qx[0] = mx - r * ux, qy[0] = my - r * uy;
    qx[1] = mx + r * ux, qy[1] = my + r * uy;
    qx[2] = qx[1] + vx, qy[2] = qy[1] + vy;
    qx[3] = qx[0] + vx, qy[3] = qy[0] + vy;
}

void ELEM_ArcExtent(double cx, double cy, double r, double start, double end, int direction, double* mx, double* my,
                    double* b)
{
    double qx[4], qy[4];
    ELEM_ArcQuad(cx, cy, r, start, end, direction, qx, qy);
    // The box encloses the tilted quad and not the arc itself, so it can be larger: a quarter
    // circle of radius 10 from angle 0 reaches about 12.07 instead of 10.
    Box(qx, qy, 4, b);
    Put(mx, (b[0] + b[2]) / 2), Put(my, (b[1] + b[3]) / 2);
}

void ELEM_SectorExtent(double cx, double cy, double r, double start, double end, int direction, double* mx,
                       double* my, double* b)
{
    double qx[5], qy[5];
    ELEM_ArcQuad(cx, cy, r, start, end, direction, qx, qy);
    // The two straight sides of a sector meet in the centre, so it counts as a fifth point.
    qx[4] = cx, qy[4] = cy;
    Box(qx, qy, 5, b);
    Put(mx, (b[0] + b[2]) / 2), Put(my, (b[1] + b[3]) / 2);
}

void ELEM_GetTextBoxCorners(double x, double y, double angle, double d, double e, int alignment, double* qx,
                            double* qy)
{
    double c = angle == 0 ? 1.0 : std::cos(angle), s = angle == 0 ? 0.0 : std::sin(angle);
    // Corners in the order anchor, anchor plus height, the opposite one, anchor plus width; d runs
    // along the angle and e at right angles to it.
    qx[0] = x, qy[0] = y;
    qx[1] = x - s * e, qy[1] = y + c * e;
    qx[2] = x + c * d - s * e, qy[2] = y + s * d + c * e;
    qx[3] = x + c * d, qy[3] = y + s * d;
    double u = 0, v = 0;
    // The high hex digit shifts along the width and the low one along the height: 1 not at all, 2
    // by half, 4 by the full size. Values not listed, 0x11 among them, leave the box at the
    // anchor. With d 40, e 10 and 0x22, u is 20 and v 5, which centres the box on (x, y).
    switch (alignment) {
    case 0x12: v = e / 2; break;
    case 0x14: v = e; break;
    case 0x21: u = d / 2; break;
    case 0x22: u = d / 2, v = e / 2; break;
    case 0x24: u = d / 2, v = e; break;
    case 0x41: u = d; break;
    case 0x42: u = d, v = e / 2; break;
    case 0x44: u = d, v = e; break;
    default: break;
    }
    // The shift is turned by the same angle as the box, so the alignment follows the text and not
    // the map axes.
    double ox = c * u - s * v, oy = s * u + c * v;
    for (int i = 0; i < 4; ++i)
        qx[i] -= ox, qy[i] -= oy;
}

void ELEM_GetTextBoxExtent(double x, double y, double angle, double width, double height, int alignment, double* mx,
                           double* my, double* b)
{
    double qx[4], qy[4];
    ELEM_GetTextBoxCorners(x, y, angle, width, height, alignment, qx, qy);
    Box(qx, qy, 4, b);
    Put(mx, (b[0] + b[2]) / 2), Put(my, (b[1] + b[3]) / 2);
}

// ---- hit tests ----

int ELEM_HitTestPoint(double px, double py, double x, double y, int mode, ELEM_PICK* pick)
{
    StartPick(pick);
    // A point has no edge, so the mode for edges alone finds nothing; every other mode reports the
    // point at whatever distance, and the caller has to judge it.
    if (mode == 1)
        return 0;
    pick->distance = std::hypot(px - x, py - y);
    pick->x = px, pick->y = py;
    pick->edge[0] = pick->edge[2] = px;
    pick->edge[1] = pick->edge[3] = py;
    pick->geometry = 1;
    return 1;
}

int ELEM_HitTestSegment(double x1, double y1, double x2, double y2, double x, double y, int mode, ELEM_PICK* pick)
{
    double X[2] = {x1, x2}, Y[2] = {y1, y2};
    // The mode is tested first, so from 20 on pick is not even reset.
    if (mode >= 20 || !HitVertices(X, Y, 2, false, x, y, mode, pick))
        return 0;
    pick->flags &= 0x07;  // segments report no vertex position
    pick->geometry = 2;
    return 1;
}

int ELEM_HitTestPolyline(const double* X, const double* Y, int n, double x, double y, int mode, ELEM_PICK* pick)
{
    if (mode >= 20 || !HitVertices(X, Y, n, false, x, y, mode, pick))
        return 0;
    pick->geometry = 2;
    return 1;
}

int ELEM_HitTestCoords(const double* X, const double* Y, int n, double x, double y, int mode, ELEM_PICK* pick)
{
    // Closed outlines also answer modes from 20 on, unlike the open lines above.
    if (!HitVertices(X, Y, n, true, x, y, mode, pick))
        return 0;
    pick->geometry = 4;
    pick->flags |= 0x80;
    // 0x80 marks a closed shape and 0x40 a position that is not outside it. The first vertex,
    // found from inside, gives 0x08 + 0x80 + 0x40 = 0xC8.
    if (GEO_PointInPolygon(X, Y, n, x, y) != 1)
        pick->flags |= 0x40;
    return 1;
}

namespace {
// Circle-like snapping: the vertex candidate (vx, vy, index) and an optional edge candidate.
int HitRound(double vx, double vy, int vindex, bool hasEdge, double ex, double ey, double edist, double x, double y,
             int mode, ELEM_PICK* pick)
{
    StartPick(pick);
    bool found = false;
    double best = DBL_MAX;
    // Round shapes do not answer modes from 20 on, which VertexModes alone would let in.
    if (VertexModes(mode) && mode < 20) {
        best = std::hypot(vx - x, vy - y);
        found = true;
        pick->flags = 0;
        pick->index = vindex;
        pick->x = vx, pick->y = vy;
    }
    // Strictly nearer, so the vertex candidate wins a tie.
    if (hasEdge && mode >= 1 && mode <= 3 && edist < best) {
        best = edist;
        found = true;
        pick->flags = 1;
        pick->index = -1;
        pick->x = ex, pick->y = ey;
    }
    if (!found)
        return 0;
    pick->distance = best;
    // There is no straight edge to report, so both of its ends are the snapped point.
    pick->edge[0] = pick->edge[2] = pick->x;
    pick->edge[1] = pick->edge[3] = pick->y;
    return 1;
}
}  // namespace

int ELEM_HitTestCircle(double cx, double cy, double r, double x, double y, int mode, ELEM_PICK* pick)
{
    double d = std::hypot(x - cx, y - cy);
    // A position exactly on the centre has no direction towards the circle. There is then no edge
    // candidate, and mode 1 gives no hit.
    bool edge = d > 0;
    // The vector from the centre is scaled to the radius. With centre (0,0), r 10 and position
    // (3,4), d is 5 and the edge point (6,8), 5 away. The centre is just as near, so mode 2
    // reports the centre.
    double ex = edge ? cx + (x - cx) * r / d : cx, ey = edge ? cy + (y - cy) * r / d : cy;
    if (!HitRound(cx, cy, -1, edge, ex, ey, std::fabs(d - r), x, y, mode, pick))
        return 0;
    // Mode 0 can only have found the centre, so it is reported as a point.
    pick->geometry = mode == 0 ? 1 : 2;
    pick->flags |= 0x80;
    if (d < r)
        pick->flags |= 0x40;
    return 1;
}

int ELEM_HitTestArc(double cx, double cy, double r, double start, double end, int direction, double x, double y,
                    int mode, ELEM_PICK* pick)
{
    double s, sweep;
    Sweep(start, end, direction, &s, &sweep);
    double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
    // Equal distances go to the start. The ends are taken as they were passed, before Sweep
    // exchanges them, so index 0 is the given start for both directions.
    bool startNearer = !(std::hypot(ex - x, ey - y) < std::hypot(sx - x, sy - y));
    double d = std::hypot(x - cx, y - cy);
    // The edge counts only where the arc is drawn: the position's angle, measured from s, must not
    // exceed the sweep. In degrees, with s 350 and a sweep of 20, a position at 5 gives 15 and
    // counts, one at 45 gives 55 and does not.
    bool edge = d > 0 && Normalise(std::atan2(y - cy, x - cx) - s) <= sweep;
    double fx = edge ? cx + (x - cx) * r / d : cx, fy = edge ? cy + (y - cy) * r / d : cy;
    if (!HitRound(startNearer ? sx : ex, startNearer ? sy : ey, startNearer ? 0 : 1, edge, fx, fy, std::fabs(d - r), x,
                  y, mode, pick))
        return 0;
    pick->geometry = 2;
    return 1;
}

namespace {
// Ellipse point at the position's polar angle (in the ellipse's frame) and the distances.
void EllipseEdge(double cx, double cy, double rx, double ry, double rotation, double x, double y, double* ex,
                 double* ey, double* dCentre, double* dEdge, double* polar)
{
    double c = std::cos(rotation), s = std::sin(rotation);
    // The position is turned back by the rotation, so that u and v lie along the ellipse's own
    // axes; the result is turned forward again at the end.
    double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    double t = std::atan2(v, u);
    double pu = rx * std::cos(t), pv = ry * std::sin(t);
    *ex = cx + pu * c - pv * s;
    *ey = cy + pu * s + pv * c;
    *dCentre = std::hypot(u, v);
    *dEdge = std::hypot(pu, pv);
    *polar = t;
}
}  // namespace

int ELEM_HitTestEllipse(double cx, double cy, double rx, double ry, double rotation, double x, double y, int mode,
                        ELEM_PICK* pick)
{
    double ex, ey, dc, de, t;
    EllipseEdge(cx, cy, rx, ry, rotation, x, y, &ex, &ey, &dc, &de, &t);
    if (!HitRound(cx, cy, -1, dc > 0, ex, ey, std::fabs(dc - de), x, y, mode, pick))
        return 0;
    pick->geometry = mode == 0 ? 1 : 2;
    pick->flags |= 0x80;
    // Distances from the centre are compared, and a position nearer to it than the edge point
    // counts as inside.
    if (dc < de)
        pick->flags |= 0x40;
    return 1;
}

int ELEM_HitTestEllipseArc(double cx, double cy, double rx, double ry, double rotation, double start, double end,
                           int direction, double x, double y, int mode, ELEM_PICK* pick)
{
    double ex, ey, dc, de, t;
    EllipseEdge(cx, cy, rx, ry, rotation, x, y, &ex, &ey, &dc, &de, &t);
    double s, sweep;
    Sweep(start, end, direction, &s, &sweep);
    // t and s are both angles in the ellipse's own frame, so the rotation must not be added before
    // this comparison.
    bool edge = dc > 0 && Normalise(t - s) <= sweep;
    double c = std::cos(rotation), sn = std::sin(rotation);
    // Point of the ellipse for an angle in its own frame, turned and moved onto the map; it gives
    // the two ends that serve as vertices.
    auto at = [&](double a, double* px, double* py) {
        double pu = rx * std::cos(a), pv = ry * std::sin(a);
        *px = cx + pu * c - pv * sn;
        *py = cy + pu * sn + pv * c;
    };
    double sx, sy, qx, qy;
    at(start, &sx, &sy);
    at(end, &qx, &qy);
    bool startNearer = !(std::hypot(qx - x, qy - y) < std::hypot(sx - x, sy - y));
    if (!HitRound(startNearer ? sx : qx, startNearer ? sy : qy, startNearer ? 0 : 1, edge, ex, ey,
                  std::fabs(dc - de), x, y, mode, pick))
        return 0;
    pick->geometry = 2;
    return 1;
}
