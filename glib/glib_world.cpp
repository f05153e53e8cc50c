// World-coordinate primitives: each records itself into the open display-list segment, then
// draws into every active view of the draw list, clipped to the view and converted to pixels.
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_segment.h"
#include "sys/diag.h"
#include "sys/s_memory.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Draws lines, polygons, arcs, ellipses, points and marks given in world coordinates through the
// pixel-level device calls. The usual path of a primitive is to resolve style and colours, return
// if nothing would show, record a command, suspend recording, clip and convert once per view, and
// then move the current point. Lines and arcs are cut in world coordinates before conversion,
// filled polygons are reduced to a box, and filled circles and ellipses go to the device whole.
// The current attributes, view table and draw list are shared global state. This counter rises
// each time a polygon's coordinates don't fit their local block.
long GLIB_PolygonHeapBlocks = 0;

#include "glib/glib_internal.h"
#include "survey3d/geo_2d.h"

using namespace glib_detail;

namespace {
const double kTwoPi = 2 * M_PI;

// Coordinate store of the polygon reduction: a local block for small polygons.
struct CoordBuffer {
    // Local room for 1000 values. Callers ask for 3 * n + 8, so polygons of up to 330 vertices
    // (998 values) stay local and 331 (1001) go to the heap.
    double local[1000];
    // Points into the object itself while the local block is used, so an object must not be
    // copied.
    double* p = local;
    int capacity = 1000;
    explicit CoordBuffer(int need)
    {
        if (need > capacity) {
            p = (double*)MEM_Alloc(sizeof(double) * need);
            capacity = need;
            ++GLIB_PolygonHeapBlocks;
        }
    }
    ~CoordBuffer()
    {
        // Only a block from MEM_Alloc may be given back; the local array goes with the object.
        if (p != local)
            MEM_Free(p);
    }
};

int ReduceBand(int axis, double lo, double hi, int n, double* xs, double* ys)
{
    // Drops a vertex when it and both its neighbours lie on or beyond the same side of the band.
    // For the band 0 to 10 and the values -1, -2, -3, 5 only -2 goes: the others are needed for
    // the edges that lead back inside.
    double* c = axis == 0 ? xs : ys;
    // All decisions are made on the untouched list first; removing at once would give later
    // vertices other neighbours.
    std::vector<char> keep(n, 1);
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the index of the first vertex's predecessor from being negative.
        double a = c[(i + n - 1) % n], b = c[i], d = c[(i + 1) % n];
        if ((a <= lo && b <= lo && d <= lo) || (a >= hi && b >= hi && d >= hi))
            keep[i] = 0;
    }
    // Packs in place. m never passes i, so no value is overwritten before it has been read.
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (keep[i]) {
            xs[m] = xs[i];
            ys[m] = ys[i];
            ++m;
        }
    return m;
}

// Inserts a vertex on every edge that crosses the line (axis value v) strictly between its ends.
int InsertCrossings(int axis, double v, int n, const double* xs, const double* ys, double* ox, double* oy, int cap)
{
    // Output and input must be different arrays, as the output grows ahead of the reading
    // position.
    int m = 0;
    for (int i = 0; i < n && m < cap; ++i) {
        int j = (i + 1) % n;
        ox[m] = xs[i];
        oy[m] = ys[i];
        ++m;
        double a = axis == 0 ? xs[i] : ys[i], b = axis == 0 ? xs[j] : ys[j];
        // The product is negative only when the ends lie strictly on opposite sides. An end
        // exactly on the line adds nothing, which avoids double vertices.
        if ((a - v) * (b - v) < 0 && m < cap) {
            // For v = 10 between 6 and 14, t is 0.5 and the other coordinate is taken halfway.
            double t = (v - a) / (b - a);
            if (axis == 0) {
                // The axis value is set to v itself and not interpolated, so the comparisons in
                // ReduceBand find the point exactly on the line.
                ox[m] = v;
                oy[m] = ys[i] + t * (ys[j] - ys[i]);
            } else {
                oy[m] = v;
                ox[m] = xs[i] + t * (xs[j] - xs[i]);
            }
            ++m;
        }
    }
    return m;
}

// Angles at which a circle crosses the edges of a box.
void CircleCrossings(double cx, double cy, double r, const double b[4], std::vector<double>& angles)
{
    // The first corner is repeated at the end, so that four steps cover all four edges.
    const double ex[5] = {b[0], b[0], b[2], b[2], b[0]}, ey[5] = {b[1], b[3], b[3], b[1], b[1]};
    for (int e = 0; e < 4; ++e) {
        double px[2], py[2];
        int n = GEO_IntersectLineCircle(cx, cy, r, ex[e], ey[e], ex[e + 1], ey[e + 1], &px[0], &py[0], &px[1], &py[1]);
        for (int k = 0; k < n && k < 2; ++k) {
            double fx, fy;
            // Crossings for which the projection onto this edge doesn't give 1 are dropped.
            if (GEO_ProjectPointOnLine(ex[e], ey[e], ex[e + 1], ey[e + 1], px[k], py[k], &fx, &fy) != 1)
                continue;
            // The angles are neither sorted nor free of repeats; a crossing at a corner can turn
            // up for two edges.
            angles.push_back(GEO_Azimuth(cx, cy, px[k], py[k]));
        }
    }
}

double Norm(double a)
{
    // fmod keeps the sign of its argument, so a negative rest gets one turn added: -pi/2 becomes
    // 3*pi/2.
    a = fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

// Visible parts of the arc from start counter-clockwise over sweep, against a box.
void ArcVisibleIntervals(double cx, double cy, double r, double start, double sweep, const double b[4],
                         std::vector<std::pair<double, double>>& out)
{
    std::vector<double> cuts;
    CircleCrossings(cx, cy, r, b, cuts);
    std::vector<double> rel;
    // Works with angles relative to start, which rise steadily even when the arc passes angle
    // zero. The arc's own two ends are added as cuts, so an arc with no crossing is tested as one
    // piece.
    rel.push_back(0);
    for (double a : cuts) {
        // For start 3*pi/2 and a crossing at pi/4 the relative angle is 3*pi/4. Crossings beyond
        // the sweep belong to the undrawn part of the circle.
        double t = Norm(a - start);
        if (t > 0 && t < sweep)
            rel.push_back(t);
    }
    rel.push_back(sweep);
    std::sort(rel.begin(), rel.end());
    for (size_t k = 0; k + 1 < rel.size(); ++k) {
        double a0 = rel[k], a1 = rel[k + 1];
        // Repeated cuts leave pieces of practically no length.
        if (a1 - a0 <= 1e-12)
            continue;
        // Between two neighbouring cuts the circle doesn't cross the box, so the middle of the
        // piece speaks for all of it.
        double mid = start + (a0 + a1) / 2;
        double mx = cx + r * cos(mid), my = cy + r * sin(mid);
        if (mx > b[0] && mx < b[2] && my > b[1] && my < b[3]) {
            // Two visible pieces that meet at a cut become one, so that the arc isn't broken where
            // it only touches an edge.
            if (!out.empty() && fabs(out.back().second - (start + a0)) < 1e-12)
                out.back().second = start + a1;
            else
                out.push_back({start + a0, start + a1});
        }
    }
    // A full circle's interval that wraps through the start is joined into one.
    if (sweep >= kTwoPi - 1e-12 && out.size() >= 2 && fabs(out.front().first - start) < 1e-12 &&
        fabs(out.back().second - (start + sweep)) < 1e-12) {
        // With the pieces 0 to 1 and 5 to 2*pi the result is one piece from 5 - 2*pi to 1. An
        // interval can therefore begin below start.
        out.front().first = out.back().first - kTwoPi;
        out.pop_back();
    }
}

void DrawArcPixels(short n, const GLIB_VIEW& v, double cx, double cy, double r, double a0, double a1, int colour,
                   short style, int width)
{
    int pcx = PixX(v, cx), pcy = PixY(v, cy), pr = GLIB_Round(r * v.sx);
    int xs = PixX(v, cx + r * cos(a0)), ys = PixY(v, cy + r * sin(a0));
    int xe = PixX(v, cx + r * cos(a1)), ye = PixY(v, cy + r * sin(a1));
    // Equal start and end pixels are how CircleInView asks for a whole ellipse. A tiny arc that
    // falls on one pixel must not reach that call, so it goes out as a line.
    if (xs == xe && ys == ye && a1 - a0 < kTwoPi - 1e-9) {
        GLIB_DevLine(GLIB_Attr.drawMode, xs, ys, xe, ye, colour, style, width);
        return;
    }
    GLIB_DevEllipse(GLIB_Attr.drawMode, pcx, pcy, pr, pr, xs, ys, xe, ye, 0, colour, style, width);
}

void ClippedArc(short n, const GLIB_VIEW& v, double cx, double cy, double r, double start, double sweep, int colour,
                short style, int width)
{
    double box[4];
    WidenedBox(n, 0, box);
    std::vector<std::pair<double, double>> parts;
    ArcVisibleIntervals(cx, cy, r, start, sweep, box, parts);
    // Each visible part is a separate device arc, so one circle can give several.
    for (auto& p : parts)
        DrawArcPixels(n, v, cx, cy, r, p.first, p.second, colour, style, width);
}

void CircleInView(short n, const GLIB_VIEW& v, double cx, double cy, double r, int colour, short style)
{
    if (!SquareTouchesWindow(v, cx, cy, r))
        return;
    int width = PixelWidth(v, style);
    int pr = GLIB_Round(r * v.sx);
    int pcx = PixX(v, cx), pcy = PixY(v, cy);
    // A circle under two pixels in radius is shown as a single point.
    if (pr < 2) {
        GLIB_DevPoint(pcx, pcy, colour);
        return;
    }
    // The window's corners may be stored in either order.
    double x1 = std::min(v.wx1, v.wx2), x2 = std::max(v.wx1, v.wx2);
    double y1 = std::min(v.wy1, v.wy2), y2 = std::max(v.wy1, v.wy2);
    // A circle wholly within the window skips the search for crossings. Its start and end are the
    // same point, which stands for the full circle.
    if (cx - r >= x1 && cx + r <= x2 && cy - r >= y1 && cy + r <= y2) {
        GLIB_DevEllipse(GLIB_Attr.drawMode, pcx, pcy, pr, pr, pcx + pr, pcy, pcx + pr, pcy, 0, colour, style, width);
        return;
    }
    ClippedArc(n, v, cx, cy, r, 0, kTwoPi, colour, style, width);
}

void PolylineInView(short n, const GLIB_VIEW& v, int count, const double* xs, const double* ys, bool closed,
                    int colour, short style)
{
    // Builds runs of connected points. A run is ended where the line leaves the box and the next
    // one begun at once, so there is always an open run to add to.
    if (count <= 0)
        return;
    int width = PixelWidth(v, style);
    double box[4];
    WidenedBox(n, 0, box);
    GLIB_BeginPolyline(GLIB_Attr.drawMode, colour, width, style);
    // A closed outline starts at its last vertex, so its closing edge comes first. With 4 vertices
    // the edges are 3-0, 0-1, 1-2 and 2-3.
    int s = closed ? count - 1 : 0;
    int edges = closed ? count : count - 1;
    double prevX = 1e10, prevY = 1e10;
    // A start outside the box isn't added; the first edge that enters supplies its own entry
    // point.
    if (Inside(box, xs[s], ys[s])) {
        prevX = xs[s];
        prevY = ys[s];
        GLIB_PolylinePoint(PixX(v, prevX), PixY(v, prevY));
    }
    // A single vertex has no edge; the run holds that point, or nothing if it lies outside.
    if (count == 1 && !closed) {
        GLIB_EndPolyline();
        return;
    }
    for (int e = 0; e < edges; ++e) {
        int a = closed ? (e == 0 ? count - 1 : e - 1) : e;
        int b = closed ? e : e + 1;
        double x1 = xs[a], y1 = ys[a], x2 = xs[b], y2 = ys[b];
        int code;
        if (GLIB_Attr.noClip || (Inside(box, x1, y1) && Inside(box, x2, y2)))
            code = 1;
        else
            code = GLIB_ClipLineToView(box, &x1, &y1, &x2, &y2);
        if (code == 0)
            continue;
        int sx = PixX(v, x1), sy = PixY(v, y1), ex = PixX(v, x2), ey = PixY(v, y2);
        // The code tells which ends were cut. For 1 the start is already in the run; 2 enters the
        // box and needs both points; 3 leaves it, so the run ends at the cut; 4 crosses it with
        // both ends outside and makes a run of its own.
        switch (code) {
        case 1: GLIB_PolylinePoint(ex, ey); break;
        case 2: GLIB_PolylinePoint(sx, sy); GLIB_PolylinePoint(ex, ey); break;
        case 3:
            GLIB_PolylinePoint(ex, ey);
            GLIB_EndPolyline();
            GLIB_BeginPolyline(GLIB_Attr.drawMode, colour, width, style);
            break;
        case 4:
            GLIB_PolylinePoint(sx, sy);
            GLIB_PolylinePoint(ex, ey);
            GLIB_EndPolyline();
            GLIB_BeginPolyline(GLIB_Attr.drawMode, colour, width, style);
            break;
        }
        prevX = x2;
        prevY = y2;
    }
    // Closes the last run, which has no points when the line left the box just before.
    GLIB_EndPolyline();
}

bool FillWanted(short kind, int fillColour, int alpha, bool polygon)
{
    if (kind == 0 || fillColour == -1 || !GLIB_Attr.fillEnable)
        return false;
    // For polygons a plain fill with alpha 0 counts as no fill. Only the low byte matters, so 256
    // is also 0.
    if (polygon && kind == 1 && (alpha & 255) == 0)
        return false;
    return true;
}

void PolygonPixels(const GLIB_VIEW& v, int n, const double* xs, const double* ys, int colour, short style,
                   int width, short kind, int fill, int alpha)
{
    GLIB_BeginPolygon(GLIB_Attr.drawMode, colour, style, width, kind, fill, alpha & 255);
    int lx = 0, ly = 0;
    for (int k = 0; k < n; ++k) {
        int x = PixX(v, xs[k]), y = PixY(v, ys[k]);
        // Neighbouring vertices on the same pixel are sent once. The test on k is needed because
        // lx and ly start at 0, which is a valid pixel.
        if (k > 0 && x == lx && y == ly)
            continue;
        GLIB_PolygonPoint(x, y);
        lx = x;
        ly = y;
    }
    GLIB_EndPolygon();
}
}  // namespace

// The width is passed in instead of being derived from the style, which lets GLIB_DrawLineStyled
// use its own.
void glib_detail::LineInView(short n, const GLIB_VIEW& v, double x1, double y1, double x2, double y2, int colour, short style,
                int width)
{
    if (!GLIB_Attr.noClip) {
        double box[4];
        WidenedBox(n, 0, box);
        // The coordinates are parameters by value, so clipping for this view doesn't affect the
        // next one.
        if (GLIB_ClipLineToView(box, &x1, &y1, &x2, &y2) == 0)
            return;
    }
    int px1 = PixX(v, x1), py1 = PixY(v, y1), px2 = PixX(v, x2), py2 = PixY(v, y2);
    // A line that shrinks to one pixel is drawn as a point.
    if (px1 == px2 && py1 == py2)
        GLIB_DevPoint(px1, py1, colour);
    else
        GLIB_DevLine(GLIB_Attr.drawMode, px1, py1, px2, py2, colour, style, width);
}

int GLIB_ClipLineToView(double b[4], double* x1, double* y1, double* x2, double* y2)
{
    // Gives 0 when nothing is visible, 1 when both ends are inside, 2 when the start was cut, 3
    // when the end was cut and 4 when both ends lie outside. The caller's coordinates are changed
    // only for 2, 3 and 4.
    double xmin = b[0], ymin = b[1], xmax = b[2], ymax = b[3];
    double ax = *x1, ay = *y1, bx = *x2, by = *y2;
    if ((ax < xmin && bx < xmin) || (ax > xmax && bx > xmax) || (ay < ymin && by < ymin) || (ay > ymax && by > ymax))
        return 0;
    bool in1 = ax >= xmin && ax <= xmax && ay >= ymin && ay <= ymax;
    bool in2 = bx >= xmin && bx <= xmax && by >= ymin && by <= ymax;
    if (in1 && in2)
        return 1;
    double dx = bx - ax, dy = by - ay;
    // Corners in the order lower left, upper left, upper right, lower right. The sign tells on
    // which side of the line a corner lies.
    double cxs[4] = {xmin, xmin, xmax, xmax}, cys[4] = {ymin, ymax, ymax, ymin};
    bool sign[4];
    for (int k = 0; k < 4; ++k)
        sign[k] = (cys[k] - ay) * dx - (cxs[k] - ax) * dy >= 0;
    // All corners on one side means that the line misses the box. In a box from 0 to 10 the line
    // from (-2, 9) to (2, 13) passes the first test but is found here, since it is already at y =
    // 11 where x = 0.
    if (sign[0] == sign[1] && sign[1] == sign[2] && sign[2] == sign[3])
        return 0;
    // Taken from the original ends, before the cuts below move them.
    int code = !in1 && in2 ? 2 : in1 && !in2 ? 3 : 4;
    // Left edge (corners 0-1), top (1-2), right (2-3), bottom (3-0); points on the line are
    // computed from the original start and direction.
    double X0 = *x1, Y0 = *y1;
    // Differing signs mean that the line passes between these two corners. From (-5, 2) to (5, 8)
    // in a box from 0 to 10 the start moves to (0, 5). dx can't be zero when a cut is made, as
    // lines with both ends left of the box have already returned.
    if (sign[0] != sign[1]) {
        if (ax < xmin) { ay = Y0 + (xmin - X0) * dy / dx; ax = xmin; }
        else if (bx < xmin) { by = Y0 + (xmin - X0) * dy / dx; bx = xmin; }
    }
    if (sign[1] != sign[2]) {
        if (ay > ymax) { ax = X0 + (ymax - Y0) * dx / dy; ay = ymax; }
        else if (by > ymax) { bx = X0 + (ymax - Y0) * dx / dy; by = ymax; }
    }
    if (sign[2] != sign[3]) {
        if (ax > xmax) { ay = Y0 + (xmax - X0) * dy / dx; ax = xmax; }
        else if (bx > xmax) { by = Y0 + (xmax - X0) * dy / dx; bx = xmax; }
    }
    if (sign[3] != sign[0]) {
        if (ay < ymin) { ax = X0 + (ymin - Y0) * dx / dy; ay = ymin; }
        else if (by < ymin) { bx = X0 + (ymin - Y0) * dx / dy; by = ymin; }
    }
    *x1 = ax;
    *y1 = ay;
    *x2 = bx;
    *y2 = by;
    return code;
}

int GLIB_ReducePolygonToView(const double box[4], int n, const double* xs, const double* ys, double* ox, double* oy)
{
    // ox and oy must each have room for 3 * n + 8 values, because crossings are added before
    // vertices are dropped. The result is the new vertex count, or 0 when no area is left.
    if (n < 3)
        return 0;
    double minx = xs[0], maxx = xs[0], miny = ys[0], maxy = ys[0];
    for (int k = 1; k < n; ++k) {
        minx = std::min(minx, xs[k]);
        maxx = std::max(maxx, xs[k]);
        miny = std::min(miny, ys[k]);
        maxy = std::max(maxy, ys[k]);
    }
    // This test on the bounding box may let through a polygon that still misses the box; the
    // passes below deal with that.
    if (maxx < box[0] || minx > box[2] || maxy < box[1] || miny > box[3])
        return 0;
    memcpy(ox, xs, sizeof(double) * n);
    memcpy(oy, ys, sizeof(double) * n);
    if (minx >= box[0] && maxx <= box[2] && miny >= box[1] && maxy <= box[3])
        return n;
    // Counts the vertices outside in each direction, so that the direction with more of them is
    // reduced first and the second pass has less to do.
    int outX = 0, outY = 0;
    for (int k = 0; k < n; ++k) {
        outX += xs[k] < box[0] || xs[k] > box[2];
        outY += ys[k] < box[1] || ys[k] > box[3];
    }
    int m = n;
    int firstAxis = outX > outY ? 0 : 1;
    for (int pass = 0; pass < 2; ++pass) {
        int axis = pass == 0 ? firstAxis : 1 - firstAxis;
        // The box holds both lower limits and then both upper ones, so axis and axis + 2 are the
        // two ends of one band.
        m = ReduceBand(axis, box[axis], box[axis + 2], m, ox, oy);
        if (m < 3)
            return 0;
    }
    int cap = 3 * n + 8;
    std::vector<double> tx(cap), ty(cap);
    // Once the crossings are in, every vertex beyond a side has only neighbours on or beyond it
    // and is dropped. In a box from 0 to 10 the triangle (5,5), (15,5), (5,8) gains (10,5) and
    // (10,6.5), loses (15,5) and ends with four vertices.
    for (int axis = 0; axis < 2; ++axis) {
        for (int side = 0; side < 2; ++side) {
            double v = box[axis + 2 * side];
            int k = InsertCrossings(axis, v, m, ox, oy, tx.data(), ty.data(), cap);
            // Copied back because InsertCrossings can't work in place.
            memcpy(ox, tx.data(), sizeof(double) * k);
            memcpy(oy, ty.data(), sizeof(double) * k);
            m = k;
        }
        m = ReduceBand(axis, box[axis], box[axis + 2], m, ox, oy);
        if (m < 3)
            return 0;
    }
    return m;
}

void GLIB_DrawLine(double x1, double y1, double x2, double y2, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    // Style -2 means no line. The return comes before the recording, and the current point stays
    // where it was.
    if (style == -2)
        return;
    // The command takes the resolved style and colour, not the values the caller passed.
    if (Recording())
        GLIB_RecordCommand(10, x1, y1, x2, y2, (int)style, colour);
    // Must follow the recording of the command itself. The guard lives until the function returns
    // and so covers all the drawing below.
    SuspendRecording suspend;
    // With drawing switched off the command is still recorded and the current point still moves.
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short n, GLIB_VIEW& v) {
            LineInView(n, v, x1, y1, x2, y2, colour, style, PixelWidth(v, style));
        });
    SetCurrentPoints(x2, y2);
}

void GLIB_DrawPolyline(int n, const double* xs, const double* ys, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    // An empty list must stop here, as the last point is read at the end.
    if (style == -2 || n <= 0)
        return;
    if (Recording())
        GLIB_RecordCommand(15, n, xs, ys, (int)style, colour);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) { PolylineInView(k, v, n, xs, ys, false, colour, style); });
    SetCurrentPoints(xs[n - 1], ys[n - 1]);
}

void GLIB_DrawPolygon(int n, const double* xs, const double* ys, short style, int colour, short fillKind,
                      int fillColour, int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    bool fill = FillWanted(fillKind, fillColour, alpha, true);
    // A polygon without outline is still drawn if it has a fill, and one without fill if it has an
    // outline.
    if (n <= 0 || (style == -2 && !fill))
        return;
    if (Recording())
        GLIB_RecordCommand(16, n, xs, ys, (int)style, colour, (int)fillKind, fillColour, alpha);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) {
            // Without a fill the outline is clipped edge by edge. Reducing it as an area would add
            // lines along the border of the box.
            if (!fill) {
                PolylineInView(k, v, n, xs, ys, true, colour, style);
                return;
            }
            int width = PixelWidth(v, style);
            // With clipping off the vertices go out as given and no coordinate buffers are needed.
            if (GLIB_Attr.noClip) {
                PolygonPixels(v, n, xs, ys, colour, style, width, fillKind, fillColour, alpha);
                return;
            }
            double box[4];
            // A reduced polygon has edges along this box, so the box gets the polygon margin where
            // plain lines use 0.
            WidenedBox(k, PolygonMargin(k), box);
            // Sized as GLIB_ReducePolygonToView needs them, and released at the end of each view.
            CoordBuffer bx(3 * n + 8), by(3 * n + 8);
            int m = GLIB_ReducePolygonToView(box, n, xs, ys, bx.p, by.p);
            if (m >= 3)
                PolygonPixels(v, m, bx.p, by.p, colour, style, width, fillKind, fillColour, alpha);
        });
    SetCurrentPoints(xs[n - 1], ys[n - 1]);
}

void GLIB_DrawCurve(int n, const double* xs, const double* ys, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    if (style == -2 || n <= 0)
        return;
    if (Recording())
        GLIB_RecordCommand(17, n, xs, ys, (int)style, colour);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            // The points are converted without clipping in world coordinates: cutting or leaving
            // out a control point would change the shape of the curve.
            std::vector<POINT> pts(n);
            for (int k = 0; k < n; ++k)
                pts[k] = {PixX(v, xs[k]), PixY(v, ys[k])};
            GLIB_DevPolyBezier(GLIB_Attr.drawMode, colour, style, PixelWidth(v, style), n, pts.data());
        });
    SetCurrentPoints(xs[n - 1], ys[n - 1]);
}

void GLIB_DrawRectangle(double x1, double y1, double x2, double y2, short style, int colour, short fillKind,
                        int fillColour, int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    bool fill = FillWanted(fillKind, fillColour, alpha, false);
    if (style == -2 && !fill)
        return;
    if (Recording())
        GLIB_RecordCommand(20, x1, y1, x2, y2, (int)style, colour, (int)fillKind, fillColour, alpha);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) {
            // The corners may come in either order; l, r, b and t are sorted anew for each view.
            double l = std::min(x1, x2), r = std::max(x1, x2), b = std::min(y1, y2), t = std::max(y1, y2);
            double box[4];
            WidenedBox(k, PolygonMargin(k), box);
            if (r < box[0] || l > box[2] || t < box[1] || b > box[3])
                return;
            // Which sides are cut must be noted before the clamping, after which it can't be told
            // any more.
            bool cl = l < box[0], cr = r > box[2], cb = b < box[1], ct = t > box[3];
            l = std::max(l, box[0]);
            r = std::min(r, box[2]);
            b = std::max(b, box[1]);
            t = std::min(t, box[3]);
            int width = PixelWidth(v, style);
            // py1 belongs to the upper side and py2 to the lower one. Pixel y grows downwards,
            // which is why the fill moves its top by +1 and its bottom by -1.
            int px1 = PixX(v, l), py1 = PixY(v, t), px2 = PixX(v, r), py2 = PixY(v, b);
            int mode = GLIB_Attr.drawMode;
            // Takes two opposite corners and a line style of its own, so the fill of a cut
            // rectangle can be drawn without an outline.
            auto polygon = [&](int a, int bb, int c, int d, short st) {
                GLIB_BeginPolygon(mode, colour, st, width, fillKind, fill ? fillColour : -1, alpha & 255);
                GLIB_PolygonPoint(a, bb);
                GLIB_PolygonPoint(c, bb);
                GLIB_PolygonPoint(c, d);
                GLIB_PolygonPoint(a, d);
                GLIB_EndPolygon();
            };
            if (!(cl || cr || cb || ct)) {
                // Fill kinds from 2 upwards go through the polygon calls; a plain fill or none
                // uses the rectangle call.
                if (fillKind >= 2 && fill)
                    polygon(px1, py1, px2, py2, style);
                else
                    GLIB_DevRectangle(mode, px1, py1, px2, py2, colour, style, width, fill, fillKind, fillColour,
                                      alpha & 255);
                return;
            }
            // Clamped sides have no outline; the fill shrinks by one pixel under each drawn side.
            int fl = px1, ft = py1, fr = px2, fb = py2;
            // With pixels 10 to 50 across and the left side cut, only the right side is drawn and
            // the fill runs from 10 to 49.
            if (style != -2) {
                if (!ct) { GLIB_DevLine(mode, px1, py1, px2, py1, colour, style, width); ft += 1; }
                if (!cb) { GLIB_DevLine(mode, px1, py2, px2, py2, colour, style, width); fb -= 1; }
                if (!cl) { GLIB_DevLine(mode, px1, py1, px1, py2, colour, style, width); fl += 1; }
                if (!cr) { GLIB_DevLine(mode, px2, py1, px2, py2, colour, style, width); fr -= 1; }
            }
            // Nothing may be left to fill: between sides at 10 and 11, both drawn, fl is 11 and fr
            // is 10.
            if (fill && fl <= fr && ft <= fb) {
                if (fillKind == 1)
                    GLIB_DevRectangle(mode, fl, ft, fr, fb, -2, -2, 0, 1, 1, fillColour, alpha & 255);
                else
                    polygon(fl, ft, fr, fb, -2);
            }
        });
    // The second corner as the caller gave it, not the sorted or clamped one.
    SetCurrentPoints(x2, y2);
}

void GLIB_DrawCircle(double cx, double cy, double r, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    if (style == -2)
        return;
    if (Recording())
        GLIB_RecordCommand(30, cx, cy, r, (int)style, colour);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) { CircleInView(k, v, cx, cy, r, colour, style); });
    // The current point becomes the centre, not a point on the circle.
    SetCurrentPoints(cx, cy);
}

void GLIB_DrawFilledCircle(double cx, double cy, double r, short style, int colour, short fillKind, int fillColour,
                           int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    bool fill = FillWanted(fillKind, fillColour, alpha, false);
    if (!fill) {
        // Recorded under the filled circle's number with its fill values, even though only the
        // outline is drawn.
        if (Recording() && style != -2)
            GLIB_RecordCommand(31, cx, cy, r, (int)style, colour, (int)fillKind, fillColour, alpha);
        SuspendRecording suspend;
        if (style != -2 && GLIB_Attr.drawEnabled)
            ForEachView([&](short k, GLIB_VIEW& v) { CircleInView(k, v, cx, cy, r, colour, style); });
        // This branch moves the current point even when there is neither outline nor fill, unlike
        // GLIB_DrawCircle, which returns before that.
        SetCurrentPoints(cx, cy);
        return;
    }
    if (Recording())
        GLIB_RecordCommand(31, cx, cy, r, (int)style, colour, (int)fillKind, fillColour, alpha);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            if (!SquareTouchesWindow(v, cx, cy, r))
                return;
            // The x scale serves both radii, so the figure stays round in pixels.
            int pr = GLIB_Round(r * v.sx);
            GLIB_DevCircle(GLIB_Attr.drawMode, PixX(v, cx), PixY(v, cy), pr, pr, 0, colour, style,
                           PixelWidth(v, style), fillKind, fillColour, alpha & 255);
        });
    SetCurrentPoints(cx, cy);
}

void GLIB_DrawArc(double cx, double cy, double r, double start, double end, short direction, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    if (style == -2)
        return;
    if (Recording())
        GLIB_RecordCommand(40, cx, cy, r, start, end, (int)direction, (int)style, colour);
    SuspendRecording suspend;
    // Swapping the ends turns the other direction into a counter-clockwise arc. It comes after the
    // recording, so the command keeps the caller's order together with the direction.
    if (direction == 1)
        std::swap(start, end);
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) {
            if (!SquareTouchesWindow(v, cx, cy, r))
                return;
            int width = PixelWidth(v, style);
            // From 3*pi/2 to pi/2 the difference is -pi and the sweep pi. Equal angles give 0,
            // which is taken as a full circle.
            double sweep = Norm(end - start);
            if (sweep == 0)
                sweep = kTwoPi;
            double sx1 = cx + r * cos(start), sy1 = cy + r * sin(start);
            double ex = cx + r * cos(start + sweep), ey = cy + r * sin(start + sweep);
            double box[4];
            WidenedBox(k, 0, box);
            bool inside = cx - r >= box[0] && cx + r <= box[2] && cy - r >= box[1] && cy + r <= box[3];
            // Compares the height of the arc above its chord with half a pixel. For a radius of
            // 100 pixels and a sweep of 0.1 it is about 0.12, so a straight line looks the same.
            if ((r - r * cos(sweep / 2)) * v.sx < 0.5) {
                LineInView(k, v, sx1, sy1, ex, ey, colour, style, width);
                return;
            }
            if (inside) {
                int xs = PixX(v, sx1), ys = PixY(v, sy1), xe = PixX(v, ex), ye = PixY(v, ey);
                if (sweep < kTwoPi && abs(xe - xs) <= 2 && abs(ye - ys) < 3)
                    GLIB_DevLine(GLIB_Attr.drawMode, xs, ys, xe, ye, colour, style, width);
                else
                    DrawArcPixels(k, v, cx, cy, r, start, start + sweep, colour, style, width);
                return;
            }
            // Reached when the circle sticks out of the box, even if this arc itself lies inside.
            ClippedArc(k, v, cx, cy, r, start, sweep, colour, style, width);
        });
    SetCurrentPoints(cx, cy);
}

void GLIB_DrawFilledSector(double cx, double cy, double r, double start, double end, short direction, short style,
                           int colour, short fillKind, int fillColour, int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    bool fill = FillWanted(fillKind, fillColour, alpha, false);
    // Unlike the filled circle without a fill, nothing is recorded here and the current point
    // stays.
    if (style == -2 && !fill)
        return;
    if (Recording())
        GLIB_RecordCommand(41, cx, cy, r, start, end, (int)direction, (int)style, colour, (int)fillKind, fillColour,
                           alpha);
    SuspendRecording suspend;
    // From here on start and end run counter-clockwise; the command above holds them unswapped.
    if (direction == 1)
        std::swap(start, end);
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            if (!SquareTouchesWindow(v, cx, cy, r))
                return;
            int pr = GLIB_Round(r * v.sx), pcx = PixX(v, cx), pcy = PixY(v, cy);
            int width = PixelWidth(v, style), mode = GLIB_Attr.drawMode;
            int fc = fill ? fillColour : -1;
            // Equal angles mean the whole circle. The comparison is exact and doesn't reduce the
            // angles, so 0 and 2*pi don't count as equal here. A fill that lets the background
            // through goes out by angles, an opaque one by two points on the rim.
            if (start == end)
                GLIB_DevCircle(mode, pcx, pcy, pr, pr, 0, colour, style, width, fill ? fillKind : 0, fc, alpha & 255);
            else if ((alpha & 255) < 255 && fill)
                GLIB_DevPieSector(mode, pcx, pcy, pr, pr, start, end, 0, colour, style, width, fillKind, fc,
                                  alpha & 255);
            else if (fill)
                GLIB_DevPie(mode, pcx, pcy, pr, pr, PixX(v, cx + r * cos(start)), PixY(v, cy + r * sin(start)),
                            PixX(v, cx + r * cos(end)), PixY(v, cy + r * sin(end)), 0, colour, style, width, fc);
            else
                GLIB_DevPieSector(mode, pcx, pcy, pr, pr, start, end, 0, colour, style, width, 0, -1, 255);
        });
    SetCurrentPoints(cx, cy);
}

void GLIB_DrawEllipse(double cx, double cy, double rx, double ry, double rotation, short style, int colour)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    if (style == -2)
        return;
    if (Recording())
        GLIB_RecordCommand(43, cx, cy, rx, ry, rotation, (int)style, colour);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            // The square over the larger radius holds the ellipse at any rotation, so the test
            // needs no angle.
            if (!SquareTouchesWindow(v, cx, cy, std::max(rx, ry)))
                return;
            // Each radius uses the scale of its own axis. The start and end points passed below
            // are the same, which asks for the whole ellipse.
            int prx = GLIB_Round(rx * v.sx), pry = GLIB_Round(ry * v.sy), pcx = PixX(v, cx), pcy = PixY(v, cy);
            GLIB_DevEllipse(GLIB_Attr.drawMode, pcx, pcy, prx, pry, pcx + prx, pcy, pcx + prx, pcy, rotation, colour,
                            style, PixelWidth(v, style));
        });
    SetCurrentPoints(cx, cy);
}

void GLIB_DrawFilledEllipse(double cx, double cy, double rx, double ry, double rotation, short style, int colour,
                            short fillKind, int fillColour, int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    bool fill = FillWanted(fillKind, fillColour, alpha, false);
    // Handed over before the recording, since GLIB_DrawEllipse records its own command and the
    // ellipse would otherwise be stored twice.
    if (!fill) {
        GLIB_DrawEllipse(cx, cy, rx, ry, rotation, style, colour);
        return;
    }
    if (Recording())
        GLIB_RecordCommand(44, cx, cy, rx, ry, rotation, (int)style, colour, (int)fillKind, fillColour, alpha);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            if (!SquareTouchesWindow(v, cx, cy, std::max(rx, ry)))
                return;
            GLIB_DevCircle(GLIB_Attr.drawMode, PixX(v, cx), PixY(v, cy), GLIB_Round(rx * v.sx), GLIB_Round(ry * v.sy),
                           rotation, colour, style, PixelWidth(v, style), fillKind, fillColour, alpha & 255);
        });
    SetCurrentPoints(cx, cy);
}

namespace {
// Elliptic arc, sector (kind 1) or chord (kind 2) of a rotated ellipse.
void EllipsePart(int opcode, double cx, double cy, double rx, double ry, double rotation, double start, double end,
                 short direction, short style, int colour, short fillKind, int fillColour, int alpha)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    // The arc, number 45, has no area, so its fill arguments don't count.
    bool fill = opcode != 45 && FillWanted(fillKind, fillColour, alpha, false);
    if (style == -2 && !fill)
        return;
    if (Recording()) {
        // The arc is stored without fill values, so its argument list is shorter than that of the
        // other two.
        if (opcode == 45)
            GLIB_RecordCommand(45, cx, cy, rx, ry, rotation, start, end, (int)direction, (int)style, colour);
        else
            GLIB_RecordCommand(opcode, cx, cy, rx, ry, rotation, start, end, (int)direction, (int)style, colour,
                               (int)fillKind, fillColour, alpha);
    }
    SuspendRecording suspend;
    if (direction == 1)
        std::swap(start, end);
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            if (!SquareTouchesWindow(v, cx, cy, std::max(rx, ry)))
                return;
            int prx = GLIB_Round(rx * v.sx), pry = GLIB_Round(ry * v.sy), pcx = PixX(v, cx), pcy = PixY(v, cy);
            int width = PixelWidth(v, style), mode = GLIB_Attr.drawMode;
            // Below one pixel in either radius the ellipse calls have no shape left to draw.
            if (std::min(prx, pry) < 1) {
                // A flat or tiny part is drawn as a line between its ends.
                double c = cos(rotation), s = sin(rotation);
                // Finds the point at angle a on the unrotated ellipse, turns it by the rotation
                // about the centre and converts it to pixels.
                auto at = [&](double a, int* px, int* py) {
                    double ex = rx * cos(a), ey = ry * sin(a);
                    *px = PixX(v, cx + ex * c - ey * s);
                    *py = PixY(v, cy + ex * s + ey * c);
                };
                int x1, y1, x2, y2;
                at(start, &x1, &y1);
                at(end, &x2, &y2);
                GLIB_DevLine(mode, x1, y1, x2, y2, colour, style, width);
                return;
            }
            // These ends ignore the rotation, which is passed to the device separately. The minus
            // sign in y is there because pixels count downwards.
            int xs = GLIB_Round(pcx + prx * cos(start)), ys = GLIB_Round(pcy - pry * sin(start));
            int xe = GLIB_Round(pcx + prx * cos(end)), ye = GLIB_Round(pcy - pry * sin(end));
            if (opcode == 45 || !fill)
                GLIB_DevEllipse(mode, pcx, pcy, prx, pry, xs, ys, xe, ye, rotation, colour, style, width);
            else if (opcode == 46)
                GLIB_DevPieSector(mode, pcx, pcy, prx, pry, start, end, rotation, colour, style, width, fillKind,
                                  fillColour, alpha & 255);
            else
                GLIB_DevArcSegment(mode, pcx, pcy, prx, pry, start, end, rotation, colour, style, width, fillKind,
                                   fillColour, alpha & 255);
        });
    SetCurrentPoints(cx, cy);
}
}  // namespace

void GLIB_DrawEllipseArc(double cx, double cy, double rx, double ry, double rotation, double start, double end,
                         short direction, short style, int colour)
{
    // The last three values say no fill; EllipsePart doesn't use them for an arc.
    EllipsePart(45, cx, cy, rx, ry, rotation, start, end, direction, style, colour, 0, -1, 255);
}

void GLIB_DrawFilledEllipseSector(double cx, double cy, double rx, double ry, double rotation, double start,
                                  double end, short direction, short style, int colour, short fillKind,
                                  int fillColour, int alpha)
{
    EllipsePart(46, cx, cy, rx, ry, rotation, start, end, direction, style, colour, fillKind, fillColour, alpha);
}

void GLIB_DrawEllipseChord(double cx, double cy, double rx, double ry, double rotation, double start, double end,
                           short direction, short style, int colour, short fillKind, int fillColour, int alpha)
{
    EllipsePart(47, cx, cy, rx, ry, rotation, start, end, direction, style, colour, fillKind, fillColour, alpha);
}

void GLIB_DrawPoint(double x, double y, int colour)
{
    colour = ResolveColour(colour);
    if (Recording())
        GLIB_RecordCommand(50, x, y, colour);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            // The limits belong to the window, so a point exactly on the border is still drawn.
            if (x < std::min(v.wx1, v.wx2) || x > std::max(v.wx1, v.wx2) || y < std::min(v.wy1, v.wy2) ||
                y > std::max(v.wy1, v.wy2))
                return;
            int px = PixX(v, x), py = PixY(v, y);
            // Tested again in pixels, because the device's clip rectangle can be smaller than the
            // view and conversion can round a point across its edge.
            const int* c = GLIB_CurrentDevice->clip;
            if (px >= c[0] && px <= c[2] && py >= c[1] && py <= c[3])
                GLIB_DevPoint(px, py, colour);
        });
    SetCurrentPoints(x, y);
}

void GLIB_DrawPoints(const GLIB_WORLD_POINT* points, long n)
{
    // Also protects the reading of the last point below.
    if (n <= 0)
        return;
    // Recorded points, and points shown in several views (drawn view after view point by point),
    // take the single-point path.
    if (Recording() || GLIB_State.drawCount != 1) {
        // Each point resolves, records and draws itself, and the last one leaves the current point
        // where the fast path does.
        for (long k = 0; k < n; ++k)
            GLIB_DrawPoint(points[k].x, points[k].y, points[k].colour);
        return;
    }
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short, GLIB_VIEW& v) {
            // With a single view the limits are worked out once instead of for every point, which
            // is the gain of this path.
            const double x0 = std::min(v.wx1, v.wx2), x1 = std::max(v.wx1, v.wx2);
            const double y0 = std::min(v.wy1, v.wy2), y1 = std::max(v.wy1, v.wy2);
            for (long k = 0; k < n; ++k) {
                const double x = points[k].x, y = points[k].y;
                if (x < x0 || x > x1 || y < y0 || y > y1)
                    continue;
                int px = PixX(v, x), py = PixY(v, y);
                const int* c = GLIB_CurrentDevice->clip;
                // The colour is resolved only for points that are really drawn.
                if (px >= c[0] && px <= c[2] && py >= c[1] && py <= c[3])
                    GLIB_DevPoint(px, py, ResolveColour(points[k].colour));
            }
        });
    SetCurrentPoints(points[n - 1].x, points[n - 1].y);
}

void GLIB_DrawMark(double x, double y, short kind, int colour, int fillColour, double size, double scaleLimit)
{
    // The attribute's kind and size are put in before the recording, so later changes to those
    // attributes don't alter a recorded mark.
    if (kind == -1)
        kind = GLIB_Attr.markKind;
    if (size < 0)
        size = GLIB_Attr.markSize;
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    if (Recording())
        GLIB_RecordCommand(60, x, y, (int)kind, colour, fillColour, size, scaleLimit);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled)
        ForEachView([&](short k, GLIB_VIEW& v) {
            // u is half the mark's size in pixels. At 400 pixels per 100 mm a pixel is 0.25 mm, so
            // a size of 3 gives 12 pixels, and (12 + 1) * 0.5 is cut to 6.
            int u = (int)((size / (100.0 / GLIB_State.pixPer100mm) + 1) * 0.5);
            // The test works in world units, so u is converted back with this view's scale.
            if (!SquareTouchesWindow(v, x, y, u * WorldPerPixel(k)))
                return;
            int px = PixX(v, x), py = PixY(v, y), mode = GLIB_Attr.drawMode;
            // A mark of no size, or one outside its scale limit, shrinks to a small cross instead
            // of disappearing.
            if (!(u > 0 && GLIB_IsScaleWithin(scaleLimit))) {
                GLIB_DevLine(mode, px - 1, py, px + 2, py, colour, 0, 0);
                GLIB_DevLine(mode, px, py - 1, px, py + 2, colour, 0, 0);
                return;
            }
            // Polygon shapes are outlines only; the fill colour affects just the circle.
            auto poly = [&](std::initializer_list<POINT> pts) {
                GLIB_BeginPolygon(mode, colour, 0, 0, 0, -1, 255);
                for (const POINT& p : pts)
                    GLIB_PolygonPoint(p.x, p.y);
                GLIB_EndPolygon();
            };
            // The bits are tested one by one and can be combined: 0x11 gives a circle with a
            // horizontal line through it.
            if (kind & 0x01) {
                if (fillColour != -1)
                    GLIB_DevCircle(mode, px, py, u, u, 0, colour, 0, 0, 1, fillColour, 255);
                else
                    GLIB_DevEllipse(mode, px, py, u, u, px + u, py, px + u, py, 0, colour, 0, 0);
            }
            if (kind & 0x02)
                poly({{px - u, py - u}, {px + u, py - u}, {px + u, py + u}, {px - u, py + u}});
            // The tip is u above the centre and the base u / 2 below it, in whole pixels: for u =
            // 5 the base lies 2 below.
            if (kind & 0x04)
                poly({{px, py - u}, {px + u, py + u / 2}, {px - u, py + u / 2}});
            if (kind & 0x08)
                poly({{px, py + u}, {px + u, py - u / 2}, {px - u, py - u / 2}});
            // Here, as in the other straight strokes, the end is given one pixel beyond the arm's
            // length.
            if (kind & 0x10)
                GLIB_DevLine(mode, px - u, py, px + u + 1, py, colour, 0, 0);
            if (kind & 0x20)
                GLIB_DevLine(mode, px, py - u, px, py + u + 1, colour, 0, 0);
            if (kind & 0x40) {
                GLIB_DevLine(mode, px - u, py - u, px + u + 1, py + u + 1, colour, 0, 0);
                GLIB_DevLine(mode, px - u, py + u, px + u + 1, py - u - 1, colour, 0, 0);
            }
        });
    SetCurrentPoints(x, y);
}

void GLIB_DrawMarks(int n, const double* xs, const double* ys, short kind, int colour, double size)
{
    // Each mark is recorded and drawn on its own, so the current point ends at the last one; with
    // n at 0 or below nothing happens.
    for (int k = 0; k < n; ++k)
        GLIB_DrawMark(xs[k], ys[k], kind, colour, -1, size, -1.0);
}

void GLIB_DrawUserSymbol(double x, double y, short kind, short style, int colour, long long p1, long long p2,
                         long long p3)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    // Recorded even if no callback is set, since the drawing is a matter for whoever replays it.
    if (Recording())
        GLIB_RecordCommand(80, x, y, (int)kind, (int)style, colour, p1, p2, p3);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled && GLIB_Attr.symbolCallback) {
        // The callback may change the attributes as it likes; they are put back when it returns.
        // It is called once, not once per view.
        GLIB_ATTR saved;
        GLIB_SaveAttributes(&saved);
        GLIB_Attr.symbolCallback(x, y, kind, style, colour, p1, p2, p3);
        GLIB_RestoreAttributes(&saved);
    }
    SetCurrentPoints(x, y);
}

void GLIB_DrawByCallback(double x1, double y1, double x2, double y2, short kind, void* data, short dataLength)
{
    // A negative length is taken as no data.
    if (dataLength < 0)
        dataLength = 0;
    if (Recording())
        GLIB_RecordCommand(81, x1, y1, x2, y2, (int)dataLength, data);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled && GLIB_Attr.areaCallback) {
        GLIB_ATTR saved;
        GLIB_SaveAttributes(&saved);
        // The selection and the draw list are copied first, because the loop below selects other
        // views and rebuilds the list.
        short first = GLIB_State.currentView;
        short count = GLIB_State.drawCount;
        short list[GLIB_VIEW_COUNT], groups[GLIB_VIEW_COUNT];
        memcpy(list, GLIB_State.drawList, sizeof(short) * count);
        for (short k = 0; k < count; ++k) {
            // While the callback runs each listed view has its own index as its group. The old
            // groups are kept for the end, so nothing between here and there may return early.
            groups[k] = GLIB_Views[list[k]].group;
            GLIB_Views[list[k]].group = list[k];
        }
        // Read once, so a callback that sets another one doesn't change the rest of this loop.
        GLIB_AREA_CALLBACK cb = GLIB_Attr.areaCallback;
        for (short k = 0; k < count; ++k) {
            short i = list[k];
            if (!GLIB_Views[i].active)
                continue;
            // The order matters: the draw list and the clip are set up for the view that has just
            // been selected.
            GLIB_SelectView(i);
            GLIB_RebuildDrawList();
            GLIB_ApplyViewClip(i);
            // y2 is a size on the output, not a world coordinate. With 0.25 mm per pixel a value
            // of 5 is 20 pixels, and at 0.1 world units per pixel the callback gets 2.
            double y2s = WorldPerPixel(i) * y2 / (100.0 / GLIB_State.pixPer100mm);
            cb(x1, y1, x2, y2s, kind, data);
        }
        // Groups go back before the first view is selected again, so that the list is rebuilt from
        // the original ones. Inactive views that the loop skipped are restored too.
        for (short k = 0; k < count; ++k)
            GLIB_Views[list[k]].group = groups[k];
        if (first >= 0) {
            GLIB_SelectView(first);
            GLIB_RebuildDrawList();
            GLIB_ApplyViewClip(first);
        }
        GLIB_RestoreAttributes(&saved);
    }
    SetCurrentPoints(x1, y1);
}

void GLIB_DrawLineStyled(double x1, double y1, double x2, double y2, short style, int colour, double widthMm)
{
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    if (style == -2)
        return;
    if (Recording())
        GLIB_RecordCommand(82, x1, y1, x2, y2, (int)style, colour, widthMm);
    SuspendRecording suspend;
    if (GLIB_Attr.drawEnabled) {
        // The width depends only on the output's resolution and is the same in every view. At 0.25
        // mm per pixel 0.6 mm is 2.4 pixels and becomes 2.
        int width = (int)(widthMm / (100.0 / GLIB_State.pixPer100mm) + 0.5);
        ForEachView([&](short k, GLIB_VIEW& v) { LineInView(k, v, x1, y1, x2, y2, colour, style, width); });
    }
    SetCurrentPoints(x2, y2);
}

void GLIB_DrawRectangleStyled(double x1, double y1, double x2, double y2, short, int colour, double widthMm)
{
    // The style argument has no effect: all four sides use style 0. Each side is recorded as a
    // line of its own, and the last one brings the current point back to the first corner.
    GLIB_DrawLineStyled(x1, y1, x1, y2, 0, colour, widthMm);
    GLIB_DrawLineStyled(x1, y2, x2, y2, 0, colour, widthMm);
    GLIB_DrawLineStyled(x2, y2, x2, y1, 0, colour, widthMm);
    GLIB_DrawLineStyled(x2, y1, x1, y1, 0, colour, widthMm);
}

void GLIB_DrawLinePixels(int x1, int y1, int x2, int y2, int colour)
{
    // The hook runs before anything is drawn straight onto the device.
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    colour = ResolveColour(colour);
    // The caller's y counts from the bottom edge: with a bottom of 599, y = 10 becomes row 589.
    // Nothing is recorded and the current point isn't moved.
    int bottom = GLIB_State.devRect[3];
    // Without a current view, view 0 supplies the line width.
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    GLIB_DevLine(GLIB_Attr.drawMode, x1, bottom - y1, x2, bottom - y2, colour, 0, PixelWidth(GLIB_Views[n], 0));
}

void GLIB_DrawRectanglePixels(int x1, int y1, int x2, int y2, short style, int colour, int fillColour)
{
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    style = ResolveStyle(style);
    colour = ResolveColour(colour);
    fillColour = ResolveFill(fillColour);
    // Same turning over of y as in GLIB_DrawLinePixels; a fill colour of -1 leaves the rectangle
    // empty.
    int bottom = GLIB_State.devRect[3];
    short n = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    GLIB_DevRectangle(GLIB_Attr.drawMode, x1, bottom - y1, x2, bottom - y2, colour, style,
                      PixelWidth(GLIB_Views[n], style), fillColour != -1, 1, fillColour, 255);
}

void GLIB_AffineFromPoints(const double s[6], const double t[6], double out[6])
{
    // Points are (x, y) pairs: s = P1, P2, P3 and t = Q1, Q2, Q3.
    double x1 = s[0], y1 = s[1], x2 = s[2], y2 = s[3], x3 = s[4], y3 = s[5];
    // Twice the signed area of the source triangle. It is zero when the three points lie on one
    // line, and then no single mapping exists.
    double det = x1 * (y2 - y3) - y1 * (x2 - x3) + (x2 * y3 - x3 * y2);
    if (det == 0) {
        // The identity stands in, so the caller gets a usable mapping but no sign that the points
        // were unsuitable.
        out[0] = 1; out[1] = 0; out[2] = 0; out[3] = 1; out[4] = 0; out[5] = 0;
        return;
    }
    // Solves a*x + c*y + e = q for the three points by Cramer's rule, one target coordinate at a
    // time.
    auto solve = [&](double q1, double q2, double q3, double* a, double* c, double* e) {
        *a = (q1 * (y2 - y3) - y1 * (q2 - q3) + (q2 * y3 - q3 * y2)) / det;
        *c = (x1 * (q2 - q3) - q1 * (x2 - x3) + (x2 * q3 - x3 * q2)) / det;
        *e = (x1 * (y2 * q3 - y3 * q2) - y1 * (x2 * q3 - x3 * q2) + q1 * (x2 * y3 - x3 * y2)) / det;
    };
    // Even places of out give x, odd ones y: x' = out[0]*x + out[2]*y + out[4]. Mapping (0,0),
    // (1,0), (0,1) to (5,5), (7,5), (5,8) gives 2, 0, 0, 3, 5, 5.
    solve(t[0], t[2], t[4], &out[0], &out[2], &out[4]);
    solve(t[1], t[3], t[5], &out[1], &out[3], &out[5]);
}
