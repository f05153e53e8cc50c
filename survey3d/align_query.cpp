// Queries on a computed alignment: the plan extent with the part boxes, the point and azimuth at
// a station, and the station and offset of a plan point with its foot.
#include "survey3d/align_geometry.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "survey3d/geo_2d.h"
#include "survey3d/thread_scratch.h"

namespace {

const double kPi = 3.14159265358979323846;
// Stations closer than this to a key point take the stored coordinates and azimuth of that point,
// so a query at a joint gives the same values whichever part answers it.
const double kSnap = 5e-7;
// The foot tests of adjacent parts of the line overlap by this, so that a point abeam of the
// point where they meet gets a foot from one of them.
const double kFootOverlap = 1e-6;

// A negative d steps backwards along a; the station queries rely on this to extend a line before
// its start.
inline void Polar(double x, double y, double a, double d, double* ox, double* oy)
{
    *ox = x + d * cos(a);
    *oy = y + d * sin(a);
}

inline double Dist(double x1, double y1, double x2, double y2)
{
    return sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// A foot candidate.
struct Foot {
    // Searches start with DBL_MAX here and ALIGN_NO_FOOT in side, so the first candidate offered
    // wins and a side still at ALIGN_NO_FOOT means that none was found.
    double distance;
    int side;
    double x, y, station;
};

// Keeps the nearest candidate. The comparison is strict, so of two equally near feet the one
// offered first stays, and the order of the calls decides ties.
inline void Offer(Foot* best, double px, double py, double fx, double fy, double station, int side)
{
    double d = Dist(px, py, fx, fy);
    if (d < best->distance) {
        best->distance = d;
        best->side = side;
        best->x = fx;
        best->y = fy;
        best->station = station;
    }
}

// P lies between the normal at the start and the normal at the end of a curve part (the end may
// be passed by the margin).
bool InSector(double px, double py, double sx, double sy, double sa, double ex, double ey, double ea, double margin)
{
    // Both tests project P onto a direction of travel: it may lie no more than kFootOverlap behind
    // the start and no more than the margin past the end.
    if ((px - sx) * cos(sa) + (py - sy) * sin(sa) < -kFootOverlap)
        return false;
    // fmax keeps the end overlap at kFootOverlap at least, even for callers that pass a margin of
    // 0.
    return (px - ex) * cos(ea) + (py - ey) * sin(ea) <= fmax(margin, kFootOverlap);
}

// Projects P from the centre onto the circle, then turns the angle between the start and the foot
// into a station. A negative element (neg) has its centre at the start azimuth plus a quarter
// turn, which is the right-hand side here. The extent of the arc is not tested, so InSector has to
// pass first.
void FootOnArc(Foot* best, double px, double py, double sx, double sy, double sa, double station, double R, int neg)
{
    double cx, cy;
    Polar(sx, sy, neg ? sa + kPi / 2.0 : sa - kPi / 2.0, R, &cx, &cy);
    double fx, fy;
    double r = Dist(cx, cy, px, py);
    // At the centre every point of the arc is equally near and r is zero, so the start serves as
    // the foot and the division below is avoided.
    if (fabs(px - cx) < 1e-6 && fabs(py - cy) < 1e-6) {
        fx = sx, fy = sy;
    } else {
        fx = cx + R * (px - cx) / r;
        fy = cy + R * (py - cy) / r;
    }
    // The two angles can lie on opposite sides of the cut of atan2 at pi. With 3.0 and -3.0 the
    // difference is 6.0, which folds to 2 pi - 6.0 = 0.283, the short way round.
    double theta = fabs(atan2(fy - cy, fx - cx) - atan2(sy - cy, sx - cx));
    theta = fmod(theta, 2.0 * kPi);
    if (theta > kPi)
        theta = 2.0 * kPi - theta;
    const bool inside = r < R;
    // Inside the circle means on the side of the centre: right for a negative element, left for a
    // positive one. Outside it is the reverse.
    int side = ((inside && neg) || (!inside && !neg)) ? ALIGN_RIGHT : ALIGN_LEFT;
    Offer(best, px, py, fx, fy, station + R * theta, side);
}

// Foot on a clothoid of parameter A and length L starting at (kx, ky) in direction ka; mirror
// flips the side it curves to.
void FootOnClothoid(Foot* best, double px, double py, double A, double L, double kx, double ky, double ka, int mirror,
                    int entering, double baseStation)
{
    // Written as negated comparisons so that a NaN parameter or length leaves here too; the
    // divisions by A below need A > 0.
    if (!(A > 0.0) || !(L > 0.0))
        return;
    const double c = cos(ka), s = sin(ka);
    const double m = mirror ? -1.0 : 1.0;
    const double qx = px - kx, qy = py - ky;
    // P is moved into the frame of the unit clothoid: origin at the start, first axis along ka,
    // lengths divided by A, and the second axis flipped when mirrored. One bisection then serves
    // both curve directions and both ends of an element.
    const double ux = (qx * c + qy * s) / A;
    const double uy = m * (-qx * s + qy * c) / A;
    double lo = 0.0, hi = L / A, mid = 0.0, cx = 0.0, cy = 0.0;
    // Bisection on the scaled length between 0 and L / A. The unit clothoid has heading l * l / 2
    // at length l, so d is the part of P - C along the tangent: positive when the foot lies
    // further on, negative when it has been passed.
    for (int k = 0; k < 200; ++k) {
        mid = 0.5 * (lo + hi);
        ALIGN_UnitClothoid(mid, &cx, &cy);
        const double t = mid * mid / 2.0;
        const double d = (ux - cx) * cos(t) + (uy - cy) * sin(t);
        if (fabs(d) < 1e-14)
            break;
        if (d >= 0.0)
            lo = mid;
        else
            hi = mid;
        if (hi - lo < 1e-14)
            break;
    }
    // Back to plan coordinates: scale by A, undo the mirror through m, rotate by ka and shift to
    // the start.
    const double fx = kx + A * (cx * c - m * cy * s);
    const double fy = ky + A * (cx * s + m * cy * c);
    const double arc = mid * A;
    // The sign tells on which side of the chord from the start to the foot P lies. An exit
    // clothoid is walked from its far end against the stationing, so both the side and the sign of
    // arc are reversed for it.
    const double cross = (fx - kx) * (py - ky) - (fy - ky) * (px - kx);
    int side = entering ? (cross >= 0.0 ? ALIGN_RIGHT : ALIGN_LEFT) : (cross < 0.0 ? ALIGN_RIGHT : ALIGN_LEFT);
    Offer(best, px, py, fx, fy, entering ? baseStation + arc : baseStation - arc, side);
}

// The straight before element i.
void StraightFoot(Foot* best, const ALIGN_ELEMENT* E, INT_PTR i, double px, double py)
{
    double ex, ey, ea, es, sx, sy, sa, ss;
    ALIGN_ElementEnd(E[i - 1], &ex, &ey, &ea, &es);
    ALIGN_ElementStart(E[i], &sx, &sy, &sa, &ss);
    const double len = Dist(ex, ey, sx, sy);
    // Two curves that meet directly leave no straight between them; the neighbouring curve parts
    // supply the foot there, and the division by len is avoided.
    if (!(len > 1e-12))
        return;
    // This test limits the foot to the piece actually travelled, from the previous curve's end to
    // the next curve's start. The later one against dIP covers the longer tangent up to the IP.
    const double along = ((px - ex) * (sx - ex) + (py - ey) * (sy - ey)) / len;
    if (along < -kFootOverlap || along > len + kFootOverlap)
        return;
    const double dIP = Dist(ex, ey, E[i].ipX, E[i].ipY);
    if (!(dIP > 0.0))
        return;
    // The foot is measured along the direction to the IP, and t is added to the station at the
    // previous element's end.
    const double ux = (E[i].ipX - ex) / dIP, uy = (E[i].ipY - ey) / dIP;
    const double t = ux * (px - ex) + uy * (py - ey);
    if (t < -kFootOverlap || t > dIP + kFootOverlap)
        return;
    const double cross = ux * (py - ey) - uy * (px - ex);
    Offer(best, px, py, ex + t * ux, ey + t * uy, es + t, cross > 0.0 ? ALIGN_RIGHT : ALIGN_LEFT);
}

// The curve parts of element i (not the last).
void CurveFeet(Foot* best, const ALIGN_ELEMENT& e, double px, double py)
{
    const int kind = ALIGN_Kind(e);
    const int neg = e.kind < 0;
    if (kind == ALIGN_CIRCLE) {
        if (InSector(px, py, e.px[1], e.py[1], e.az[1], e.px[2], e.py[2], e.az[2], 0.0005))
            FootOnArc(best, px, py, e.px[1], e.py[1], e.az[1], e.s[1], e.R, neg);
    } else if (kind == ALIGN_CLOTHOID) {
        // A zero A1 or A2 means that the element has no clothoid on that side. The entry one is
        // mirrored for a positive element, which curves left.
        if (e.A1 != 0.0 && InSector(px, py, e.px[0], e.py[0], e.az[0], e.px[1], e.py[1], e.az[1], 0.0))
            FootOnClothoid(best, px, py, e.A1, e.cl[0].L, e.px[0], e.py[0], e.az[0], !neg, 1, e.s[0]);
        // With equal stations the clothoids meet without an arc, so the arc is skipped.
        if (e.s[2] > e.s[1] && InSector(px, py, e.px[1], e.py[1], e.az[1], e.px[2], e.py[2], e.az[2], 0.0005))
            FootOnArc(best, px, py, e.px[1], e.py[1], e.az[1], e.s[1], e.R, neg);
        // The exit clothoid is walked from its end with the azimuth turned by pi. Seen that way it
        // bends to the other hand, hence neg instead of !neg, and stations count down from s[3].
        if (e.A2 != 0.0 && InSector(px, py, e.px[2], e.py[2], e.az[2], e.px[3], e.py[3], e.az[3], 0.0))
            FootOnClothoid(best, px, py, e.A2, e.cl[1].L, e.px[3], e.py[3], e.outAzimuth + kPi, neg, 0, e.s[3]);
    }
}

inline bool HasCurve(const ALIGN_ELEMENT& e)
{
    const int k = ALIGN_Kind(e);
    return k == ALIGN_CIRCLE || k == ALIGN_CLOTHOID;
}

// Squared distance from a point to a box.
inline double BoxDistance2(const ALIGN_PART_BOX& b, double px, double py)
{
    double dx = px < b.minX ? b.minX - px : (px > b.maxX ? px - b.maxX : 0.0);
    double dy = py < b.minY ? b.minY - py : (py > b.maxY ? py - b.maxY : 0.0);
    return dx * dx + dy * dy;
}

void EvaluatePart(Foot* best, const ALIGN_PART* P, INT_PTR j, double px, double py);

// Rates the one part that a box stands for. With parts, b.element is the part index; otherwise it
// is twice the element index, plus 1 for the curve. So 7 means the curve of element 3 and 6 the
// straight before it.
void Evaluate(Foot* best, const ALIGN_RECORD* a, const ALIGN_ELEMENT* E, INT_PTR n, const ALIGN_PART_BOX& b, double px,
              double py)
{
    if (a->parts.GetSize() > 0) {
        EvaluatePart(best, a->parts.GetData(), b.element, px, py);
        return;
    }
    const INT_PTR i = b.element >> 1;
    if (b.element & 1)
        CurveFeet(best, E[i], px, py);
    else
        StraightFoot(best, E, i, px, py);
    (void)n;
}

// Stores the bounds of the given points, widened by the margin. order goes into the element field
// and must follow the coding that Evaluate decodes.
void AddBox(ALIGN_RECORD* a, int order, const double* xs, const double* ys, int count, double margin)
{
    ALIGN_PART_BOX b = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, order};
    for (int k = 0; k < count; ++k) {
        if (xs[k] < b.minX) b.minX = xs[k];
        if (ys[k] < b.minY) b.minY = ys[k];
        if (xs[k] > b.maxX) b.maxX = xs[k];
        if (ys[k] > b.maxY) b.maxY = ys[k];
    }
    double size = fmax(b.maxX - b.minX, b.maxY - b.minY);
    // The relative term keeps the padding above the rounding of large coordinates: a box of size
    // 100 at 5,000,000 and 500,000 gets about 0.0055 on top of the margin.
    double pad = margin + 1e-9 * (size + fabs(b.minX) + fabs(b.minY));
    b.minX -= pad, b.minY -= pad, b.maxX += pad, b.maxY += pad;
    a->partBoxes.Add(b);
}


// ---- parts -------------------------------------------------------------------------------

// Gauss-Legendre of order 10 on [-1, 1]: the positive nodes and their weights.
const double kGaussX[5] = {0.1488743389816312108848260, 0.4333953941292471907992659, 0.6794095682990244062343274,
                           0.8650633666889845107320967, 0.9739065285171717200779640};
// These five sum to 1 and each serves a node and its mirror image, so the total weight is 2, the
// width of [-1, 1]. ClothoidStep scales by half the panel width to match.
const double kGaussW[5] = {0.2955242247147528701738930, 0.2692667193099963550912269, 0.2190863625159820439955349,
                           0.1494513491505805931457763, 0.0666713443086881375935688};

// Feet this far beyond the ends of a part still count, so that the tests of adjacent parts
// overlap at their joint.
const double kFootSlack = 1e-6;

// Curvature changes linearly from k0 to k1. A part of zero length returns k0 rather than dividing
// by zero.
inline double Curvature(const ALIGN_PART& p, double t)
{
    return p.length > 0.0 ? p.k0 + (p.k1 - p.k0) * (t / p.length) : p.k0;
}

// The integral of Curvature from the start, not normalised. With k0 = 0, k1 = 0.01 and length 100,
// the heading at t = 50 has turned by 0.5 * 0.0001 * 2500 = 0.125 radian.
inline double Heading(const ALIGN_PART& p, double t)
{
    const double rate = p.length > 0.0 ? (p.k1 - p.k0) / p.length : 0.0;
    return p.azimuth + p.k0 * t + 0.5 * rate * t * t;
}

// The integral of (cos, sin) of the heading of a clothoid part from t0 to t1: panels short enough
// that the heading turns at most a quarter radian in each.
void ClothoidStep(const ALIGN_PART& p, double t0, double t1, double* dx, double* dy)
{
    // Curvature is linear in t, so its largest magnitude lies at one of the two ends. A curvature
    // of 0.01 at most over a length of 100 gives ceil(1 / 0.25) = 4 panels.
    const double kmax = fmax(fabs(Curvature(p, t0)), fabs(Curvature(p, t1)));
    double panels = ceil(kmax * fabs(t1 - t0) / 0.25);
    const int n = panels < 1 ? 1 : (panels > 100000 ? 100000 : (int)panels);
    const double h = (t1 - t0) / n;
    double sx = 0.0, sy = 0.0;
    for (int k = 0; k < n; ++k) {
        const double m = t0 + (k + 0.5) * h, r = 0.5 * h;
        for (int j = 0; j < 5; ++j) {
            const double a = Heading(p, m - r * kGaussX[j]), b = Heading(p, m + r * kGaussX[j]);
            sx += kGaussW[j] * (cos(a) + cos(b));
            sy += kGaussW[j] * (sin(a) + sin(b));
        }
    }
    *dx = sx * 0.5 * h;
    *dy = sy * 0.5 * h;
}

// Foot of P on part p: its distance t from the start, or false when P is not abeam of the part.
bool PartFoot(const ALIGN_PART& p, double px, double py, double* t)
{
    const double L = p.length;
    if (p.kind == ALIGN_PART_STRAIGHT) {
        const double u = (px - p.x) * cos(p.azimuth) + (py - p.y) * sin(p.azimuth);
        if (u < -kFootSlack || u > L + kFootSlack)
            return false;
        *t = u < 0.0 ? 0.0 : (u > L ? L : u);
        return true;
    }
    if (p.kind == ALIGN_PART_ARC) {
        const double R = 1.0 / fabs(p.k0);
        // With positive k0 the azimuth grows and the centre lies to the right of travel; dividing
        // by the signed k0 covers both hands.
        const double cx = p.x - sin(p.azimuth) / p.k0, cy = p.y + cos(p.azimuth) / p.k0;
        const double ax = p.x - cx, ay = p.y - cy, bx = px - cx, by = py - cy;
        // At the centre no direction to the arc is defined, so no foot is reported.
        if (fabs(bx) < 1e-9 && fabs(by) < 1e-9)
            return false;
        // The signed angle from the start radius to the radius through P, made positive in the
        // direction of travel and multiplied by R, is the distance along the arc.
        double u = atan2(ax * by - ay * bx, ax * bx + ay * by) * (p.k0 > 0.0 ? 1.0 : -1.0) * R;
        // atan2 stops at half a turn, so a longer arc needs the wrap. With R = 100 and L = 400, a
        // point 3.5 radians along comes out as -278.3; adding 628.3 gives 350, which is on the
        // arc.
        if (u < 0.0 && u + 2.0 * kPi * R <= L + kFootSlack)
            u += 2.0 * kPi * R;
        if (u < -kFootSlack || u > L + kFootSlack)
            return false;
        *t = u < 0.0 ? 0.0 : (u > L ? L : u);
        return true;
    }
    // Clothoid: the root of g(t) = (P - C(t)) . T(t) between the ends, by Newton's steps kept
    // inside the bracket (halving when a step would leave it).
    const double g0 = (px - p.x) * cos(p.azimuth) + (py - p.y) * sin(p.azimuth);
    const double gL = (px - p.ex) * cos(p.eazimuth) + (py - p.ey) * sin(p.eazimuth);
    // Behind the normal at the start or ahead of the normal at the end, P has no foot here. Past
    // this test, g0 > 0 and gL < 0 bracket a root, and the values in between are settled by the
    // two end cases below.
    if (g0 < -kFootSlack || gL > kFootSlack)
        return false;
    if (g0 <= 0.0) {
        *t = 0.0;
        return true;
    }
    if (gL >= 0.0) {
        *t = L;
        return true;
    }
    double lo = 0.0, hi = L;
    // The first guess takes g as linear: L = 100, g0 = 30 and gL = -70 give t = 30. The point (cx,
    // cy) belongs to at, which starts at 0.
    double tc = L * g0 / (g0 - gL), cx = p.x, cy = p.y, at = 0.0;
    for (int k = 0; k < 60; ++k) {
        double dx, dy;
        // Integrates just from the last position to the new one and adds the difference, so the
        // panels shrink as the steps do. cx, cy and at must move together.
        ClothoidStep(p, at, tc, &dx, &dy);
        cx += dx, cy += dy, at = tc;
        const double th = Heading(p, tc), c = cos(th), s = sin(th);
        const double g = (px - cx) * c + (py - cy) * s;
        // A positive g means that the foot lies further along, so the bracket closes from below;
        // otherwise from above.
        if (g > 0.0)
            lo = tc;
        else
            hi = tc;
        // The derivative of g: -1 from moving along the line, plus curvature times the offset of P
        // towards the positive side. It nears zero when P is close to the centre of curvature,
        // where a Newton step would be wild, so halving takes over.
        const double dg = -1.0 + Curvature(p, tc) * (-(px - cx) * s + (py - cy) * c);
        double next = dg < -1e-6 ? tc - g / dg : 0.5 * (lo + hi);
        // The negated test also catches a NaN step.
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (fabs(next - tc) < 1e-11 || hi - lo < 1e-11) {
            tc = next;
            break;
        }
        tc = next;
    }
    *t = tc;
    return true;
}

// t must already lie on the part. The sign of the cross product of the heading and the vector to P
// gives the side; a point exactly on the line counts as left.
void OfferPartFoot(Foot* best, const ALIGN_PART& p, double px, double py, double t)
{
    double fx, fy, az;
    ALIGN_PartPoint(p, t, &fx, &fy, &az);
    const double cross = cos(az) * (py - fy) - sin(az) * (px - fx);
    Offer(best, px, py, fx, fy, p.station + t, cross > 0.0 ? ALIGN_RIGHT : ALIGN_LEFT);
}

// Part j; a point outside the bend of a joint (past the end of part j - 1 and before the start of
// part j, as where a file's rounding leaves a hair of a corner) gets the joint as its foot.
void EvaluatePart(Foot* best, const ALIGN_PART* P, INT_PTR j, double px, double py)
{
    double t;
    if (PartFoot(P[j], px, py, &t)) {
        OfferPartFoot(best, P[j], px, py, t);
        return;
    }
    // The first part has no joint before it, so a point behind the start of the line gets no foot.
    if (j == 0)
        return;
    const ALIGN_PART& q = P[j - 1];
    // Both projections must point into the gap: P is behind the start of part j and beyond the end
    // of part j - 1. The later part alone offers the joint, which lies inside its own box, so the
    // box search finds it too.
    const double before = (px - P[j].x) * cos(P[j].azimuth) + (py - P[j].y) * sin(P[j].azimuth);
    const double past = (px - q.ex) * cos(q.eazimuth) + (py - q.ey) * sin(q.eazimuth);
    if (before < 0.0 && past > 0.0)
        OfferPartFoot(best, P[j], px, py, 0.0);
}

// Needs at least one part, with stations in ascending order. The index found is written back
// through hint even when useHint is 0, so the next call can start from it.
int PartsPointAtStation(const ALIGN_RECORD* a, int useHint, int* hint, double s, double* x, double* y,
                        double* azimuth)
{
    const ALIGN_PART* P = a->parts.GetData();
    const INT_PTR n = a->parts.GetSize();
    INT_PTR i = 0;
    // A hint is taken when its part starts at or before s; walking forward from there is cheap for
    // stations asked in rising order. A hint that starts after s, or is out of range, leads to the
    // binary search.
    if (useHint && hint && *hint >= 0 && *hint < n && P[*hint].station <= s) {
        i = *hint;
        while (i + 1 < n && P[i + 1].station <= s)
            ++i;
    } else {
        // With starts 0, 50 and 120 and s = 70, the middle part (50) raises lo to 1, then 120
        // lowers hi to 2, and part 1 is taken with t = 20. A station before the first start leaves
        // lo at 0.
        INT_PTR lo = 0, hi = n;  // the last part starting at or before s
        while (hi - lo > 1) {
            const INT_PTR m = (lo + hi) / 2;
            if (P[m].station <= s)
                lo = m;
            else
                hi = m;
        }
        i = lo;
    }
    if (hint)
        *hint = (int)i;
    const ALIGN_PART& p = P[i];
    const double t = s - p.station;
    if (t < 0.0) {
        // Before the start: back along the first direction.
        Polar(p.x, p.y, p.azimuth, t, x, y);
        *azimuth = ALIGN_NormaliseAzimuth(p.azimuth);
    } else if (t > p.length) {
        // Beyond the end: along the last direction.
        Polar(p.ex, p.ey, p.eazimuth, t - p.length, x, y);
        *azimuth = ALIGN_NormaliseAzimuth(p.eazimuth);
    } else {
        ALIGN_PartPoint(p, t, x, y, azimuth);
    }
    return 0;
}

// Boxes of the parts: each holds the chords between points of the part a twentieth of a radian of
// turn apart, widened by their largest sagitta.
template <class Widen>
void PartBoxes(ALIGN_RECORD* a, void (*add)(ALIGN_RECORD*, int, const double*, const double*, int, double),
               Widen widen)
{
    // Boxes are added in part order, so the index of a box equals the index of its part. The
    // sampled points also go to widen, which is how curved parts enter the plan extent.
    const INT_PTR n = a->parts.GetSize();
    std::vector<double> xs, ys;
    for (INT_PTR j = 0; j < n; ++j) {
        const ALIGN_PART& p = a->parts[j];
        // The larger end curvature times the length bounds the turn of the part, so no step turns
        // more than 0.05 radian until the limit of 20000 steps is reached.
        const double turn = fmax(fabs(p.k0), fabs(p.k1)) * p.length;
        double steps = ceil(turn / 0.05);
        const int m = steps < 1 ? 1 : (steps > 20000 ? 20000 : (int)steps);
        xs.assign((size_t)m + 1, 0.0);
        ys.assign((size_t)m + 1, 0.0);
        for (int k = 0; k <= m; ++k) {
            double az;
            ALIGN_PartPoint(p, p.length * k / m, &xs[(size_t)k], &ys[(size_t)k], &az);
            widen(xs[(size_t)k], ys[(size_t)k]);
        }
        // Twice the sagitta of a circular arc. Radius 100 and length 100 turn by 1 radian in 20
        // steps of 5, giving 5 * 0.05 / 4 = 0.0625, while the bulge over such a chord is about
        // 0.031.
        const double sagitta = p.kind == ALIGN_PART_STRAIGHT ? 0.0 : (p.length / m) * (turn / m) / 4.0;
        add(a, (int)j, xs.data(), ys.data(), m + 1, sagitta + 1e-6);
    }
}

}  // namespace

// Rebuilds everything derived from the line: the extent, the part boxes and the search grid over
// them. Run it after any change to elements or parts, since ALIGN_FindStationOffset reads the
// boxes and the grid as they stand.
void ALIGN_ComputeExtentOf(ALIGN_RECORD* a)
{
    // The slots hold min y, min x, max y and max x in that order. With nothing to widen them they
    // stay inverted, so an empty record does not enlarge the total in ALIGN_GetExtent.
    a->extent[0] = DBL_MAX;
    a->extent[1] = DBL_MAX;
    a->extent[2] = -DBL_MAX;
    a->extent[3] = -DBL_MAX;
    auto widen = [&](double x, double y) {
        if (y < a->extent[0]) a->extent[0] = y;
        if (x < a->extent[1]) a->extent[1] = x;
        if (y > a->extent[2]) a->extent[2] = y;
        if (x > a->extent[3]) a->extent[3] = x;
    };
    const INT_PTR n = a->elements.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        const ALIGN_ELEMENT& e = a->elements[i];
        int k = e.kind < 0 ? -e.kind : e.kind;
        widen(e.ipX, e.ipY);
        if (a->parts.GetSize() > 0) {
            // The line is the parts' (below); the IP chain's own key points may be unset.
        } else if (k == 0 || k == 1) {
            widen(e.px[0], e.py[0]);
        } else if (k == 2) {
            widen(e.px[1], e.py[1]);
            widen(e.px[2], e.py[2]);
        } else if (k == 3) {
            for (int j = 0; j < 4; ++j)
                widen(e.px[j], e.py[j]);
        }
    }
    // Boxes of the parts in the order the station search visits them: the straight before each
    // element, then its curve (which lies inside the triangle of its start, its IP and its end).
    a->partBoxes.RemoveAll();
    const ALIGN_ELEMENT* E = a->elements.GetData();
    if (a->parts.GetSize() > 0) {
        PartBoxes(a, AddBox, widen);
    }
    // Runs just when there are no parts. Indexes 2 * i and 2 * i + 1 rise along the line, which
    // lets the search settle ties by box index.
    for (INT_PTR i = 1; i < n && a->parts.GetSize() == 0; ++i) {
        double ex, ey, ea, es, sx, sy, sa, ss;
        ALIGN_ElementEnd(E[i - 1], &ex, &ey, &ea, &es);
        ALIGN_ElementStart(E[i], &sx, &sy, &sa, &ss);
        double xs[3] = {ex, sx, E[i].ipX}, ys[3] = {ey, sy, E[i].ipY};
        AddBox(a, (int)(2 * i), xs, ys, 2, 1e-6);
        // The last element is an end point, so no curve box is made for it. The margin of 0.001 is
        // wider than the 0.0005 that CurveFeet allows past the end of an arc.
        if (i < n - 1 && HasCurve(E[i])) {
            double cx[3], cy[3];
            double fx, fy, fa, fs;
            ALIGN_ElementEnd(E[i], &fx, &fy, &fa, &fs);
            cx[0] = sx, cy[0] = sy, cx[1] = E[i].ipX, cy[1] = E[i].ipY, cx[2] = fx, cy[2] = fy;
            AddBox(a, (int)(2 * i + 1), cx, cy, 3, 0.001);
        }
        (void)ea, (void)es, (void)sa, (void)ss;
    }
    // The grid: cells about the size of a part, at most 512 a side.
    const INT_PTR m = a->partBoxes.GetSize();
    a->gridStart.RemoveAll();
    a->gridItems.RemoveAll();
    // These stay zero when there are no boxes, which sends ALIGN_FindStationOffset to its plain
    // walk.
    a->gridNX = a->gridNY = 0;
    if (m > 0) {
        double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX, sizes = 0;
        for (INT_PTR j = 0; j < m; ++j) {
            const ALIGN_PART_BOX& b = a->partBoxes[j];
            x0 = fmin(x0, b.minX), y0 = fmin(y0, b.minY), x1 = fmax(x1, b.maxX), y1 = fmax(y1, b.maxY);
            sizes += fmax(b.maxX - b.minX, b.maxY - b.minY);
        }
        double cell = fmax(sizes / m, fmax(x1 - x0, y1 - y0) / 512.0);
        if (!(cell > 0))
            cell = 1.0;
        const int nx = (int)((x1 - x0) / cell) + 1, ny = (int)((y1 - y0) / cell) + 1;
        a->gridX0 = x0, a->gridY0 = y0, a->gridCell = cell, a->gridNX = nx, a->gridNY = ny;
        // One slot more than there are cells: counts go in shifted by one, so the running sum
        // turns them into start positions. Cells holding 2, 0 and 3 items give 0, 2, 0, 3 and then
        // 0, 2, 2, 5; the third cell owns items 2 to 4.
        std::vector<int> counts((size_t)nx * ny + 1, 0);
        auto cells = [&](const ALIGN_PART_BOX& b, int* i0, int* j0, int* i1, int* j1) {
            *i0 = (int)((b.minX - x0) / cell), *i1 = (int)((b.maxX - x0) / cell);
            *j0 = (int)((b.minY - y0) / cell), *j1 = (int)((b.maxY - y0) / cell);
            *i1 = *i1 >= nx ? nx - 1 : *i1, *j1 = *j1 >= ny ? ny - 1 : *j1;
        };
        // A box is entered in every cell it overlaps, so one part can turn up several times in a
        // search. The filling pass below must visit exactly the same cells as this count.
        for (INT_PTR j = 0; j < m; ++j) {
            int i0, j0, i1, j1;
            cells(a->partBoxes[j], &i0, &j0, &i1, &j1);
            for (int v = j0; v <= j1; ++v)
                for (int u = i0; u <= i1; ++u)
                    counts[(size_t)v * nx + u + 1] += 1;
        }
        for (size_t c = 1; c < counts.size(); ++c)
            counts[c] += counts[c - 1];
        a->gridStart.SetSize((INT_PTR)counts.size());
        for (size_t c = 0; c < counts.size(); ++c)
            a->gridStart[(INT_PTR)c] = counts[c];
        a->gridItems.SetSize(counts.back());
        // The next free position in each cell, copied from the starts so that gridStart itself is
        // not disturbed while filling.
        std::vector<int> fill(counts.begin(), counts.end() - 1);
        for (INT_PTR j = 0; j < m; ++j) {
            int i0, j0, i1, j1;
            cells(a->partBoxes[j], &i0, &j0, &i1, &j1);
            for (int v = j0; v <= j1; ++v)
                for (int u = i0; u <= i1; ++u)
                    a->gridItems[fill[(size_t)v * nx + u]++] = (int)j;
        }
    }
    // The element count that the boxes were built for. A different count later makes the search
    // ignore the grid; an element edited in place keeps the count and goes unnoticed until this
    // function runs again.
    a->boxedElements = n;
}

// Returns 0 with the point and azimuth, or 1 with the outputs untouched when there is neither a
// part nor an element. Stations outside the line are extended along the first or last direction.
int ALIGN_PointAtStation(const ALIGN_RECORD* a, int useHint, int* hint, double s, double* x, double* y,
                         double* azimuth)
{
    if (a->parts.GetSize() > 0)
        return PartsPointAtStation(a, useHint, hint, s, x, y, azimuth);
    const INT_PTR n = a->elements.GetSize();
    if (n == 0)
        return 1;
    const ALIGN_ELEMENT* E = a->elements.GetData();
    // A single element has no straight or curve to follow, so the line is taken through its IP
    // along outAzimuth.
    if (n == 1) {
        Polar(E[0].ipX, E[0].ipY, E[0].outAzimuth, s - E[0].s[0], x, y);
        *azimuth = E[0].outAzimuth;
        if (hint)
            *hint = 0;
        return 0;
    }
    INT_PTR from = 1;
    if (useHint && hint && *hint >= 1 && *hint < n) {
        // The hint is used when its straight does not begin after the station.
        double ex, ey, ea, es;
        ALIGN_ElementEnd(E[*hint - 1], &ex, &ey, &ea, &es);
        // Starting at the hint is right just when s is not before its straight, because the search
        // runs forward and would stop at the hinted element for an earlier station.
        if (s >= es)
            from = *hint;
    }
    INT_PTR i = from;
    // 1 is the straight before the element, 2 the entry clothoid or a circle's arc, 3 the arc
    // between clothoids, 4 the exit clothoid. The first end station not below s decides: ends 100,
    // 140, 200 and 240 with s = 150 give part 3. Zero after the loop means beyond the end.
    int part = 0;
    for (; i < n; ++i) {
        const ALIGN_ELEMENT& e = E[i];
        const int k = ALIGN_Kind(e);
        if (k == ALIGN_CIRCLE) {
            if (s <= e.s[1]) part = 1;
            else if (s <= e.s[2]) part = 2;
        } else if (k == ALIGN_CLOTHOID) {
            if (s <= e.s[0]) part = 1;
            else if (s <= e.s[1]) part = 2;
            else if (s <= e.s[2]) part = 3;
            else if (s <= e.s[3]) part = 4;
        } else if (s <= e.s[0]) {
            part = 1;
        }
        if (part)
            break;
    }
    if (hint)
        *hint = (int)(i < n ? i : n - 1);
    if (!part) {
        // Beyond the end: along the last straight.
        double ex, ey, ea, es;
        ALIGN_ElementEnd(E[n - 2], &ex, &ey, &ea, &es);
        Polar(ex, ey, E[n - 2].outAzimuth, s - es, x, y);
        *azimuth = E[n - 2].outAzimuth;
        return 0;
    }
    const ALIGN_ELEMENT& e = E[i];
    const int k = ALIGN_Kind(e);
    const int neg = e.kind < 0;
    // Azimuths grow along a negative element, which bends right, and shrink along a positive one.
    const double sign = neg ? 1.0 : -1.0;
    double az = 0.0;
    switch (part) {
    case 1: {
        if (i == 1 && fabs(s - E[0].s[0]) < kSnap) {
            *x = E[0].ipX, *y = E[0].ipY, az = E[0].outAzimuth;
            break;
        }
        if ((k == ALIGN_END_POINT || k == ALIGN_ANGLE_POINT) && fabs(s - e.s[0]) < kSnap) {
            *x = e.ipX, *y = e.ipY;
            az = k == ALIGN_ANGLE_POINT ? e.az[0] : E[i - 1].outAzimuth;
            break;
        }
        double sx, sy, sa, ss;
        ALIGN_ElementStart(e, &sx, &sy, &sa, &ss);
        if (fabs(s - ss) < kSnap) {
            *x = sx, *y = sy, az = sa;
            break;
        }
        double ex, ey, ea, es;
        ALIGN_ElementEnd(E[i - 1], &ex, &ey, &ea, &es);
        // For a station before the line starts, s - es is negative and the point falls behind the
        // first IP on the same direction.
        Polar(ex, ey, ea, s - es, x, y);
        az = ea;
        break;
    }
    case 2:
        if (k == ALIGN_CLOTHOID) {
            // Entering clothoid.
            if (fabs(s - e.s[0]) < kSnap) {
                *x = e.px[0], *y = e.py[0], az = e.az[0];
            } else if (fabs(s - e.s[1]) < kSnap) {
                *x = e.px[1], *y = e.py[1], az = e.az[1];
            } else {
                const double d = s - e.s[0];
                double ux, uy;
                ALIGN_UnitClothoid(d / e.A1, &ux, &uy);
                if (ux != 0.0 && uy != 0.0) {
                    const double alpha = atan2(uy, ux);
                    // alpha is the direction of the unit curve's point and uy / sin(alpha) its
                    // distance from the origin, so the division needs the uy != 0 test above.
                    const double chord = uy / sin(alpha) * e.A1;
                    Polar(e.px[0], e.py[0], e.az[0] + sign * alpha, chord, x, y);
                    // The turn after length d is d * d / (2 * A * A): with A1 = 100 and d = 50 it
                    // is 2500 / 20000 = 0.125 radian.
                    az = e.az[0] + sign * d * d / (2.0 * e.A1 * e.A1);
                } else {
                    *x = e.px[0], *y = e.py[0], az = e.az[0];
                }
            }
            break;
        }
        // fall through: the arc of a circular curve
    case 3: {
        if (fabs(s - e.s[1]) < kSnap) {
            *x = e.px[1], *y = e.py[1], az = e.az[1];
        } else if (fabs(s - e.s[2]) < kSnap) {
            *x = e.px[2], *y = e.py[2], az = e.az[2];
        } else {
            const double d = s - e.s[1];
            // The chord leaves the start at half the turn. For R = 100 and d = 100 the chord is
            // 200 * sin(0.5) = 95.89, deflected by 0.5 radian, and the azimuth changes by the full
            // 1 radian.
            const double chord = 2.0 * e.R * sin(d / (2.0 * e.R));
            Polar(e.px[1], e.py[1], e.az[1] + sign * d / (2.0 * e.R), chord, x, y);
            az = e.az[1] + sign * d / e.R;
        }
        break;
    }
    case 4: {
        // The exit clothoid is computed back from its end, where its curvature is zero, so d is
        // the length still to go.
        const double d = e.s[3] - s;
        if (fabs(s - e.s[2]) < kSnap) {
            *x = e.px[2], *y = e.py[2], az = e.az[2];
            break;
        }
        double ux = 0, uy = 0;
        // So close to the end, the end point itself is returned below and the division by A2 is
        // skipped.
        if (d > 1e-6)
            ALIGN_UnitClothoid(d / e.A2, &ux, &uy);
        if (d > 1e-6 && ux != 0.0 && uy != 0.0) {
            const double alpha = atan2(uy, ux);
            const double chord = uy / sin(alpha) * e.A2;
            // Seen from the end looking back the curve bends to the other hand, so alpha takes the
            // opposite sign to the entry case.
            Polar(e.px[3], e.py[3], e.outAzimuth + kPi - sign * alpha, chord, x, y);
            az = e.outAzimuth - sign * d * d / (2.0 * e.A2 * e.A2);
        } else {
            *x = e.px[3], *y = e.py[3], az = e.az[3];
        }
        break;
    }
    }
    *azimuth = ALIGN_NormaliseAzimuth(az);
    return 0;
}

namespace {
// Per-thread marks of the parts already rated by a station search (stamped by round, so they
// are never cleared between searches).
struct FOOT_SCRATCH {
    // seen[j] == round means that part j was already rated in the current round. The vector grows
    // to the largest line searched on the thread and is shared by searches on different records.
    std::vector<unsigned> seen;
    unsigned round = 0;
};
}  // namespace

// Returns the side and writes the unsigned distance, the foot and its station. ALIGN_NO_FOOT
// leaves the outputs untouched: the point is not finite, or no part has a foot for it.
int ALIGN_FindStationOffset(double px, double py, const ALIGN_RECORD* a, double* offset, double* footX,
                            double* footY, double* station)
{
    const INT_PTR n = a->elements.GetSize();
    const ALIGN_ELEMENT* E = a->elements.GetData();
    Foot best = {DBL_MAX, ALIGN_NO_FOOT, 0, 0, 0};
    if (!isfinite(px) || !isfinite(py))
        return ALIGN_NO_FOOT;
    // The grid is used when it was built for this number of elements and its start table has the
    // right length; otherwise every part is walked in order below.
    if (a->boxedElements == n && a->gridNX > 0 && a->gridStart.GetSize() == (INT_PTR)a->gridNX * a->gridNY + 1) {
        // Rounds over growing squares of cells: a round whose best foot lies within its radius has
        // seen every part that could be as near, so its answer is the walk's answer (ties go to
        // the first part in the order, as in the walk).
        const ALIGN_PART_BOX* B = a->partBoxes.GetData();
        const INT_PTR m = a->partBoxes.GetSize();
        const int* start = a->gridStart.GetData();
        const int* items = a->gridItems.GetData();
        SCRATCH_REF<FOOT_SCRATCH> scratch;
        std::vector<unsigned>& seen = scratch->seen;
        unsigned& round = scratch->round;
        // Zero is a free mark because round is raised before use and skips 0, so resetting the
        // marks needs no change to round.
        if (seen.size() < (size_t)m)
            seen.assign((size_t)m, 0u);
        const int nx = a->gridNX, ny = a->gridNY;
        const double span = fmax(nx, ny) * a->gridCell;
        for (double radius = a->gridCell;; radius *= 2.0) {
            // When the counter wraps to 0, marks from long ago could match new rounds, so they are
            // cleared and counting restarts at 1.
            if (++round == 0) {
                std::fill(seen.begin(), seen.end(), 0u);
                round = 1;
            }
            Foot f0 = {DBL_MAX, ALIGN_NO_FOOT, 0, 0, 0};
            best = f0;
            INT_PTR bestOrder = m;
            // At this radius the square is sure to cover the grid, so the round takes all cells
            // and drops the box limit. It is also the last round, which ends the loop for a point
            // that has no foot.
            const bool whole = radius >= 2.0 * span + hypot(px - a->gridX0, py - a->gridY0);
            double limit2 = radius * radius;
            // The limits are compared as doubles before the cast, so a point far outside the grid
            // cannot overflow the int.
            auto clampCell = [](double v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : (int)v); };
            const int i0 = whole ? 0 : clampCell((px - radius - a->gridX0) / a->gridCell, nx);
            const int i1 = whole ? nx - 1 : clampCell((px + radius - a->gridX0) / a->gridCell, nx);
            const int j0 = whole ? 0 : clampCell((py - radius - a->gridY0) / a->gridCell, ny);
            const int j1 = whole ? ny - 1 : clampCell((py + radius - a->gridY0) / a->gridCell, ny);
            for (int v = j0; v <= j1; ++v)
                for (int u = i0; u <= i1; ++u) {
                    const int c = v * nx + u;
                    for (int k = start[c]; k < start[c + 1]; ++k) {
                        const int j = items[k];
                        if (seen[(size_t)j] == round)
                            continue;
                        seen[(size_t)j] = round;
                        // A foot lies within the box of its part, so a box further away than the
                        // radius cannot supply one inside it.
                        if (!whole && BoxDistance2(B[j], px, py) > limit2)
                            continue;
                        // A fresh candidate per part, because cells are not visited in part order:
                        // equal distances have to be settled by bestOrder rather than by which
                        // came first.
                        Foot f = {DBL_MAX, ALIGN_NO_FOOT, 0, 0, 0};
                        Evaluate(&f, a, E, n, B[j], px, py);
                        if (f.side != ALIGN_NO_FOOT &&
                            (f.distance < best.distance || (f.distance == best.distance && j < bestOrder))) {
                            best = f;
                            bestOrder = j;
                        }
                    }
                }
            // A foot beyond the radius is not final. With radius 50 and a foot at 62, a part whose
            // box is 55 away was skipped and could be nearer, so the radius doubles to 100.
            if (whole || (best.side != ALIGN_NO_FOOT && best.distance * (1.0 + 1e-12) + 1e-12 <= radius))
                break;
        }
    } else if (a->parts.GetSize() > 0) {
        for (INT_PTR j = 0; j < a->parts.GetSize(); ++j) {
            Foot f = {DBL_MAX, ALIGN_NO_FOOT, 0, 0, 0};
            EvaluatePart(&f, a->parts.GetData(), j, px, py);
            if (f.side != ALIGN_NO_FOOT && f.distance < best.distance)
                best = f;
        }
    } else {
        // The plain walk: straight, then curve, element by element. Offer's strict comparison
        // keeps the first of equal feet.
        for (INT_PTR i = 1; i < n; ++i) {
            StraightFoot(&best, E, i, px, py);
            if (i < n - 1)
                CurveFeet(&best, E[i], px, py);
        }
    }
    if (best.side == ALIGN_NO_FOOT)
        return ALIGN_NO_FOOT;
    *offset = best.distance;
    *footX = best.x;
    *footY = best.y;
    *station = best.station;
    return best.side;
}

// Widens the caller's box, so the four values must be set before the call, for instance to an
// inverted box.
void ALIGN_GetExtent(const ALIGN_SET* set, double* xmin, double* ymin, double* xmax, double* ymax)
{
    for (INT_PTR i = 0; i < set->alignments.GetSize(); ++i) {
        const ALIGN_RECORD& a = set->alignments[i];
        // The record's first slot is its smallest y, so the caller's x axis is the record's y and
        // the caller's y the record's x.
        if (a.extent[0] <= *xmin) *xmin = a.extent[0];
        if (a.extent[1] <= *ymin) *ymin = a.extent[1];
        if (a.extent[2] >= *xmax) *xmax = a.extent[2];
        if (a.extent[3] >= *ymax) *ymax = a.extent[3];
    }
}

// Reads just the start, azimuth, curvatures and length of the part, not its end fields, which is
// why ALIGN_FinishPart can use it to compute them. t is not clamped.
void ALIGN_PartPoint(const ALIGN_PART& p, double t, double* x, double* y, double* azimuth)
{
    if (p.kind == ALIGN_PART_STRAIGHT || (p.k0 == 0.0 && p.k1 == 0.0)) {
        Polar(p.x, p.y, p.azimuth, t, x, y);
        *azimuth = ALIGN_NormaliseAzimuth(p.azimuth);
    } else if (p.kind == ALIGN_PART_ARC) {
        const double turn = p.k0 * t;
        // A turn of zero, as at t = 0, takes the length itself as the chord. Otherwise this is the
        // chord formula with a signed k0, where the signs of the sine and the divisor cancel.
        const double chord = fabs(turn) < 1e-300 ? t : 2.0 * sin(turn / 2.0) / p.k0;
        Polar(p.x, p.y, p.azimuth + turn / 2.0, chord, x, y);
        *azimuth = ALIGN_NormaliseAzimuth(p.azimuth + turn);
    } else {
        double dx, dy;
        // Integrates from the start of the part on each call, so the cost grows with the turn up
        // to t.
        ClothoidStep(p, 0.0, t, &dx, &dy);
        *x = p.x + dx;
        *y = p.y + dy;
        *azimuth = ALIGN_NormaliseAzimuth(Heading(p, t));
    }
}

// Call again after changing the start, azimuth, length or curvature of a part: the end fields are
// derived here, and the foot and station queries read them.
void ALIGN_FinishPart(ALIGN_PART* p)
{
    if (p->kind == ALIGN_PART_STRAIGHT)
        p->k0 = p->k1 = 0.0;
    else if (p->kind == ALIGN_PART_ARC)
        p->k1 = p->k0;
    // The curvatures must be settled first, since the end point is computed from them.
    ALIGN_PartPoint(*p, p->length, &p->ex, &p->ey, &p->eazimuth);
}

// Replaces the parts and rebuilds the boxes and the grid. The stations are stored as given and
// must ascend for the station search. A count of 0 puts the record back on its elements.
void ALIGN_SetParts(ALIGN_RECORD* a, const ALIGN_PART* parts, INT_PTR count)
{
    // The old parts go before the new ones are read, so the array passed in must not be the
    // record's own.
    a->parts.RemoveAll();
    for (INT_PTR j = 0; j < count; ++j) {
        ALIGN_PART p = parts[j];
        ALIGN_FinishPart(&p);
        a->parts.Add(p);
    }
    ALIGN_ComputeExtentOf(a);
}
