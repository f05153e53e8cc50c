// Alignment records and the computation of their elements: clothoid blocks, the curve check,
// key points, stations and extents.
#include "survey3d/align_geometry.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "sys/sys_text.h"
#include "survey3d/geo_2d.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2.0 * kPi;
// One second of arc in radians, pi / 648000; a curve on a smaller deflection is refused.
const double kArcSecond = 4.84813681109536e-6;
const double kRadiusStep = 1e-6;

// Series coefficients of the unit clothoid: (-1)^n / ((4n+1)(2n)!) and (-1)^n / ((4n+3)(2n+1)!).
struct ClothoidCoefficients {
    double x[25], y[25];
    ClothoidCoefficients()
    {
        double f2n = 1.0, f2n1 = 1.0;  // (2n)!, (2n+1)!
        for (int n = 1; n <= 24; ++n) {
            // Each pass extends the factorials: n = 1 gives f2n = 2 and f2n1 = 6, so x[1] = -1 /
            // (5 * 2) = -0.1 and y[1] = -1 / (7 * 6) = -1/42.
            f2n = f2n1 * (2.0 * n);
            f2n1 = f2n * (2.0 * n + 1.0);
            double sign = (n & 1) ? -1.0 : 1.0;
            x[n] = sign / ((4.0 * n + 1.0) * f2n);
            y[n] = sign / ((4.0 * n + 3.0) * f2n1);
        }
        x[0] = 1.0;
        y[0] = 1.0 / 3.0;
    }
};
const ClothoidCoefficients kCoefficients;

// Terms by int(100 l), as ranges of the index: first index of each count.
struct TermRange {
    int from, to, terms;
};
// The ranges must cover 0 to 219 without a gap, because TermTable writes only the entries they
// name and the lookup does not check. The counts do not rise steadily: 54 gives 5 terms and 55
// gives 4.
const TermRange kTermRanges[] = {
    {0, 3, 1},      {4, 15, 2},     {16, 32, 3},    {33, 52, 4},    {53, 54, 5},    {55, 55, 4},
    {56, 77, 5},    {78, 79, 6},    {80, 80, 5},    {81, 102, 6},   {103, 103, 7},  {104, 104, 6},
    {105, 126, 7},  {127, 129, 8},  {130, 130, 7},  {131, 150, 8},  {151, 174, 9},  {175, 178, 10},
    {179, 179, 9},  {180, 197, 10}, {198, 219, 11},
};

struct TermTable {
    unsigned char terms[220];
    TermTable()
    {
        for (const TermRange& r : kTermRanges)
            for (int i = r.from; i <= r.to; ++i)
                terms[i] = (unsigned char)r.terms;
    }
};
const TermTable kTerms;

inline bool Below(double a, double b) { return fabs(a) < GEO_TOLERANCE && fabs(b) < GEO_TOLERANCE; }

void ClearDerived(ALIGN_ELEMENT* e)
{
    e->kind = 0;
    e->IA = 0;
    e->outAzimuth = e->outLength = 0;
    e->tau1 = e->tau2 = 0;
    e->arcLength = 0;
    e->TL1 = e->TL2 = 0;
    memset(e->s, 0, sizeof e->s);
    memset(e->px, 0, sizeof e->px);
    memset(e->py, 0, sizeof e->py);
    memset(e->az, 0, sizeof e->az);
    memset(e->cl, 0, sizeof e->cl);
    e->clothoidPair = 0;
}

// T and E stay valid for a side without a clothoid, and ALIGN_StartStation still subtracts T from
// the leg length.
void ClearBlockKeepingTE(ALIGN_CLOTHOID_BLOCK* b)
{
    double T = b->T, E = b->E;
    memset(b, 0, sizeof *b);
    b->T = T;
    b->E = E;
}

void EmptyExtent(ALIGN_RECORD* a)
{
    // An inverted box: the first point merged into it by minimum and maximum replaces all four
    // limits.
    a->extent[0] = DBL_MAX;
    a->extent[1] = DBL_MAX;
    a->extent[2] = -DBL_MAX;
    a->extent[3] = -DBL_MAX;
}

// Key points, tangent lengths and stations of a curve element (steps 11 to 13) with the current
// radius.
void CurveGeometry(ALIGN_RECORD* a, INT_PTR i, double aIn, double aOut, int neg)
{
    // Needs a neighbour on both sides, and element i - 1 already computed, because the stations
    // continue from its end. It may be called again after e.R changes.
    ALIGN_ELEMENT& e = a->elements[i];
    const ALIGN_ELEMENT& prev = a->elements[i - 1];
    const double IA = e.IA;
    const int kind = ALIGN_Kind(e);
    // A zero A gives L = 0, dR = 0 and W = R * tan(IA / 2), so the formulas below also serve a
    // curve with a clothoid on one side only.
    ALIGN_ClothoidBlock(e.A1, e.R, IA, &e.cl[0], &e.tau1, &e.TL1);
    ALIGN_ClothoidBlock(e.A2, e.R, IA, &e.cl[1], &e.tau2, &e.TL2);
    if (kind == ALIGN_CIRCLE) {
        // Tangent length of a plain arc: R = 100 and IA = pi/2 give t = 100, so the arc starts 100
        // before the IP and ends 100 after it.
        double t = e.R * tan(IA / 2.0);
        e.px[0] = e.px[1] = e.ipX - t * cos(aIn);
        e.py[0] = e.py[1] = e.ipY - t * sin(aIn);
        e.px[2] = e.px[3] = e.ipX + t * cos(aOut);
        e.py[2] = e.py[3] = e.ipY + t * sin(aOut);
    } else {
        // The circle centre is where two lines parallel to the legs meet, each moved to the inside
        // of the turn by its own R + shift. With unequal clothoids the shifts differ, so the
        // centre is not on the bisector of the legs.
        const double side = neg ? kPi / 2.0 : -kPi / 2.0;
        double l1x, l1y, l2x, l2y, cx = e.ipX, cy = e.ipY;
        GEO_PolarPoint(e.ipX, e.ipY, aIn + side, e.cl[0].RdR, &l1x, &l1y);
        GEO_PolarPoint(e.ipX, e.ipY, aOut + side, e.cl[1].RdR, &l2x, &l2y);
        GEO_IntersectLinesByAngle(l1x, l1y, aIn, l2x, l2y, aOut, &cx, &cy);
        double f1x = e.ipX, f1y = e.ipY, f2x = e.ipX, f2y = e.ipY;
        // The foot of the centre on a leg lies XM from the clothoid's outer end. Stepping XM away
        // from the curve gives key points 1 and 4, and from there the chord S0 at polar angle
        // sigma leads to 2 and 3.
        GEO_ProjectPointOnLine(prev.ipX, prev.ipY, e.ipX, e.ipY, cx, cy, &f1x, &f1y);
        const ALIGN_ELEMENT& next = a->elements[i + 1];
        GEO_ProjectPointOnLine(e.ipX, e.ipY, next.ipX, next.ipY, cx, cy, &f2x, &f2y);
        GEO_PolarPoint(f1x, f1y, aIn + kPi, e.cl[0].XM, &e.px[0], &e.py[0]);
        double phi = neg ? aIn + e.cl[0].sigma : aIn - e.cl[0].sigma;
        GEO_PolarPoint(e.px[0], e.py[0], phi, e.cl[0].S0, &e.px[1], &e.py[1]);
        GEO_PolarPoint(f2x, f2y, aOut, e.cl[1].XM, &e.px[3], &e.py[3]);
        // Seen from key point 4 the curve runs backwards, so sigma has the opposite sign to the
        // entering side.
        double psi = neg ? aOut + kPi - e.cl[1].sigma : aOut + kPi + e.cl[1].sigma;
        GEO_PolarPoint(e.px[3], e.py[3], psi, e.cl[1].S0, &e.px[2], &e.py[2]);
    }
    // Tangent lengths and the external distance.
    const double delta = e.cl[1].dR - e.cl[0].dR;
    // T2 starts from the entering W as well: replacing it by the leaving W and subtracting delta /
    // sin(IA) comes to the same as W - delta / tan(IA) here. With equal clothoids delta is 0 and
    // both lengths agree. At IA = pi/2 the tangent term tends to 0 and is left out.
    double T1 = e.cl[0].W + e.cl[0].XM, T2 = e.cl[0].W + e.cl[1].XM;
    if (fabs(IA) >= 1e-10) {
        T1 += delta / sin(IA);
        if (fabs(IA - kPi / 2.0) >= 1e-10)
            T2 -= delta / tan(IA);
    }
    // The tangent lengths and key points must be stored before ALIGN_StartStation runs, since it
    // reads them to measure the straight in front of this curve.
    e.cl[0].T = T1;
    e.cl[1].T = T2;
    double E = 0.0;
    // The closed formula holds only for equal clothoids or none: R = 100 and IA = pi/2 without
    // clothoids give 141.42 - 100 = 41.42. Otherwise E stays 0, which makes ALIGN_ComputeElementOf
    // derive it from the circle centre.
    if (fabs(e.A1 - e.A2) < 9.99e-4 && fabs(IA / 2.0 - kPi / 2.0) >= 1e-10)
        E = e.cl[0].RdR / cos(IA / 2.0) - e.R;
    e.cl[0].E = e.cl[1].E = E;
    // The clothoids use tau1 and tau2 of the turn and the arc gets the rest. The length is
    // negative when they use more than IA, which the caller sees as s[2] < s[1].
    e.arcLength = (IA - (e.tau1 + e.tau2)) * e.R;
    // Stations.
    e.s[0] = ALIGN_StartStation(a, i);
    e.s[1] = e.s[0] + e.cl[0].L;
    e.s[2] = e.s[1] + e.arcLength;
    e.s[3] = e.s[2] + e.cl[1].L;
}

// Smallest radius R0 + k * step (k >= 0) at which the arc of the curve is not negative. The arc
// grows with the radius, so the step count follows from the limit radius directly; the check
// uses the same expression as the stations.
double RaisedRadius(double R0, double A1, double A2, double IA)
{
    auto fits = [&](double R) { return IA - ((A1 * A1 / R) / (2.0 * R) + (A2 * A2 / R) / (2.0 * R)) >= 0.0; };
    // Without a positive turn there is no limit radius to solve for, so the radius is returned
    // unchanged.
    if (IA <= 0.0)
        return R0;
    // The radius at which tau1 + tau2 equals IA. A1 = 100, A2 = 0 and IA = 0.4 give sqrt(10000 /
    // 0.8) = 111.8034, which from R0 = 100 is about 11.8 million steps, hence the direct
    // calculation.
    double limit = sqrt((A1 * A1 + A2 * A2) / (2.0 * IA));
    double k = ceil((limit - R0) / kRadiusStep);
    if (k < 0)
        k = 0;
    // Rounding can put k a step off: this loop goes down while a smaller radius still fits, and
    // the next goes up until one does.
    while (k > 0 && fits(R0 + (k - 1) * kRadiusStep))
        k -= 1;
    while (!fits(R0 + k * kRadiusStep))
        k += 1;
    return R0 + k * kRadiusStep;
}

}  // namespace

void ALIGN_InitSet(ALIGN_SET* set)
{
    set->sectionLists.RemoveAll();
    set->further.RemoveAll();
    set->alignments.RemoveAll();
    set->auxSegments.RemoveAll();
    set->lowValue = -DBL_MAX;
    set->highValue = DBL_MAX;
}

void ALIGN_FreeSet(ALIGN_SET* set)
{
    set->sectionLists.RemoveAll();
    set->further.RemoveAll();
    set->alignments.RemoveAll();
    set->auxSegments.RemoveAll();
}

// A reused slot comes back with its old contents and is not marked as taken; ALIGN_ResetRecord
// does both jobs and has to follow. Growing the array can move the records, so references taken
// earlier must not be used afterwards.
INT_PTR ALIGN_AllocRecord(ALIGN_SET* set)
{
    for (INT_PTR i = 0; i < set->alignments.GetSize(); ++i)
        if (!(set->alignments[i].flags & ALIGN_IN_USE))
            return i;
    INT_PTR n = set->alignments.GetSize();
    set->alignments.SetSize(n + 1);
    return n;
}

void ALIGN_ResetRecord(ALIGN_SET* set, INT_PTR index)
{
    if (index < 0)
        AfxThrowInvalidArgException();
    if (index >= set->alignments.GetSize())
        set->alignments.SetSize(index + 1);
    ALIGN_RECORD& a = set->alignments[index];
    a.name.Empty();
    a.ipCount = 0;
    a.startStation = a.lowStation = a.highStation = 0;
    memset(a.reserved, 0, sizeof a.reserved);
    a.elements.RemoveAll();
    EmptyExtent(&a);
    a.partBoxes.RemoveAll();
    a.parts.RemoveAll();
    // No element count equals -1, so this marks the boxes as out of date; adding an IP or
    // computing an element sets it again.
    a.boxedElements = -1;
    // 0x3f joins the six flags from ALIGN_IN_USE to ALIGN_MARK_OVERLAPS, so a reset record is in
    // use with its display options on. Higher bits are kept.
    a.flags |= 0x3f;
}

void ALIGN_AddIP(ALIGN_SET* set, INT_PTR index, const char* name, double x, double y, double A1, double R, double A2)
{
    ALIGN_RECORD& a = set->alignments[index];
    INT_PTR n = a.elements.GetSize();
    a.elements.SetSize(n + 1);
    // Taken after SetSize, which can move the elements to new memory.
    ALIGN_ELEMENT& e = a.elements[n];
    e.name = name ? name : "";
    e.ipX = x;
    e.ipY = y;
    e.A1 = A1;
    e.R = R;
    e.A2 = A2;
    ClearDerived(&e);
    a.ipCount = (short)(a.ipCount + 1);
    a.boxedElements = -1;
}

int ALIGN_Kind(const ALIGN_ELEMENT& e)
{
    int k = e.kind < 0 ? -e.kind : e.kind;
    return k > 3 ? 3 : k;
}

double ALIGN_NormaliseAzimuth(double a)
{
    if (!isfinite(a))
        return 0.0;
    // fmod keeps the sign of its input: -pi/2 stays -pi/2 here and becomes 3*pi/2 below.
    a = fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

double ALIGN_Azimuth(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    // Coincident points have no direction, and the 0 returned is also a real azimuth, so a caller
    // that must tell them apart has to look at the distance.
    if (Below(dx, dy))
        return 0.0;
    return ALIGN_NormaliseAzimuth(atan2(dy, dx));
}

double ALIGN_Deflection(double azimuthIn, double azimuthOut)
{
    // Takes the short way round: azimuths 0.1 and 6.2 differ by 6.1, which gives 2*pi - 6.1 =
    // 0.183. The result stays within [0, pi] only for normalised inputs.
    double m = fabs(azimuthIn - azimuthOut);
    return m >= kPi ? kTwoPi - m : m;
}

void ALIGN_UnitClothoid(double l, double* x, double* y)
{
    // Written as a negation so that a NaN length also ends here.
    if (!(l > 0.0)) {
        *x = *y = 0.0;
        return;
    }
    // Both series run in powers of tau squared, behind leading factors that make x start as l and
    // y as l^3 / 6. For l = 1, t2 is 0.25 and x = 1 - 0.025 + 0.00029 = 0.97529 after two
    // corrections.
    const double tau = l * l / 2.0;
    const double t2 = tau * tau;
    int terms = ALIGN_ClothoidTerms(l);
    double sx = 1.0, sy = 1.0 / 3.0, p = 1.0;
    for (int n = 1; n <= terms; ++n) {
        p *= t2;
        sx += kCoefficients.x[n] * p;
        sy += kCoefficients.y[n] * p;
    }
    *x = sqrt(2.0 * tau) * sx;
    *y = sqrt(2.0) * pow(tau, 1.5) * sy;
}

int ALIGN_ClothoidTerms(double l)
{
    if (!(l > 0.0))
        return 1;
    // The small addition lifts products that rounding leaves just below a whole number: 100 * 0.29
    // comes out slightly under 29 and would select index 28.
    double v = 100.0 * l + 1e-14;
    if (v < 220.0)
        return kTerms.terms[(int)v];
    // Beyond the table the series needs more terms than the last entry gives: take them until the
    // next one no longer counts (up to the 24 coefficients).
    const double t2 = (l * l / 2.0) * (l * l / 2.0);
    // p stays equal to t2 to the power n, so the loop tests the size of term n + 1. The bound n <
    // 24 keeps that index within the coefficients.
    int n = 11;
    double p = pow(t2, n);
    while (n < 24 && fabs(kCoefficients.x[n + 1] * p * t2) > 1e-18)
        p *= t2, ++n;
    return n;
}

void ALIGN_ClothoidBlock(double A, double R, double IA, ALIGN_CLOTHOID_BLOCK* b, double* tau, double* TL)
{
    memset(b, 0, sizeof *b);
    *tau = 0.0;
    *TL = 0.0;
    if (R == 0.0) {
        b->W = 0.0;
        return;
    }
    // A = 100 and R = 200 give L = 50 and tau = 50 / 400 = 0.125.
    b->L = A * A / R;
    *tau = b->L / (2.0 * R);
    // Clothoids are scaled copies of the unit one, so it is evaluated at L / A and multiplied by
    // A. The test avoids dividing 0 by 0.
    if (A != 0.0) {
        double ux, uy;
        ALIGN_UnitClothoid(b->L / A, &ux, &uy);
        b->X = A * ux;
        b->Y = A * uy;
    }
    double st = sin(*tau), ct = cos(*tau);
    // The clothoid end lies R * (1 - cos tau) above the lowest point of the shifted circle; what
    // remains of Y is the gap between circle and tangent. A = 100 and R = 200 give 2.081 - 1.560 =
    // 0.52.
    b->dR = (ct - 1.0) * R + b->Y;
    b->XM = b->X - R * st;
    b->RdR = R + b->dR;
    if (st != 0.0) {
        b->TK = b->Y / st;
        *TL = b->X - b->Y * ct / st;
    }
    b->S0 = sqrt(b->X * b->X + b->Y * b->Y);
    b->W = tan(IA / 2.0) * b->RdR;
    b->sigma = (b->X != 0.0 || b->Y != 0.0) ? atan2(b->Y, b->X) : 0.0;
}

int ALIGN_CheckCurve(double A1, double R, double A2, double IA)
{
    if (IA < kArcSecond && (R != 0.0 || A1 != 0.0 || A2 != 0.0))
        return 1;
    // Without clothoids there is nothing more to fit, and with R = 0 the radius is still to be
    // derived from A1, A2 and IA.
    if (R == 0.0 || (A1 == 0.0 && A2 == 0.0))
        return 0;
    double t1 = A1 * A1 / (2.0 * R * R), t2 = A2 * A2 / (2.0 * R * R);
    if (t1 + t2 >= kPi)
        return 1;
    // Only two clothoids are refused for using more than IA. A single one passes, and
    // ALIGN_ComputeElementOf raises the radius until it fits.
    if (A1 != 0.0 && A2 != 0.0 && IA < t1 + t2)
        return 1;
    return 0;
}

namespace {
// One end of an element: key point `circle` of a circular curve, `clothoid` of a clothoid curve,
// else the element point itself with the given azimuth.
void ElementCorner(const ALIGN_ELEMENT& e, int circle, int clothoid, double pointAzimuth, double* x,
                   double* y, double* azimuth, double* station)
{
    const int kind = ALIGN_Kind(e);
    const int k = kind == ALIGN_CIRCLE ? circle : clothoid;
    if (kind == ALIGN_CIRCLE || kind == ALIGN_CLOTHOID)
        *x = e.px[k], *y = e.py[k], *azimuth = e.az[k], *station = e.s[k];
    else
        *x = e.ipX, *y = e.ipY, *azimuth = pointAzimuth, *station = e.s[0];
}
}  // namespace

void ALIGN_ElementStart(const ALIGN_ELEMENT& e, double* x, double* y, double* azimuth, double* station)
{
    // Indices count from 0: 1 is the BC of a circle, 0 the KA1 of a clothoid curve.
    ElementCorner(e, 1, 0, e.az[0], x, y, azimuth, station);
}

void ALIGN_ElementEnd(const ALIGN_ELEMENT& e, double* x, double* y, double* azimuth, double* station)
{
    // Index 2 is the EC of a circle and 3 the KA2 of a clothoid curve; other kinds leave along the
    // outgoing leg.
    ElementCorner(e, 2, 3, e.outAzimuth, x, y, azimuth, station);
}

double ALIGN_StartStation(const ALIGN_RECORD* a, INT_PTR i)
{
    const ALIGN_ELEMENT& e = a->elements[i];
    if (i == 0)
        return e.s[0];
    const ALIGN_ELEMENT& p = a->elements[i - 1];
    double ex, ey, eaz, es, sx, sy, saz, ss;
    ALIGN_ElementEnd(p, &ex, &ey, &eaz, &es);
    ALIGN_ElementStart(e, &sx, &sy, &saz, &ss);
    double straight = 0.0;
    // Overlapping tangents add no straight: a leg of 100 with tangents of 60 and 50 leaves -10, so
    // the station does not grow. Tangents of 30 and 50 leave 20, measured between the two points.
    if (p.outLength - p.cl[1].T - e.cl[0].T >= 0.0)
        straight = sqrt((sx - ex) * (sx - ex) + (sy - ey) * (sy - ey));
    return es + straight;
}

int ALIGN_ComputeElement(ALIGN_SET* set, INT_PTR alignment, INT_PTR element)
{
    return ALIGN_ComputeElementOf(&set->alignments[alignment], element);
}

// Elements must be computed in ascending order, as each one reads the outgoing azimuth, length and
// end station of the one before. Moving an IP therefore calls for recomputing from its predecessor
// onwards. A failing result leaves the key points and stations cleared.
int ALIGN_ComputeElementOf(ALIGN_RECORD* a, INT_PTR i)
{
    const INT_PTR n = a->elements.GetSize();
    ALIGN_ELEMENT& e = a->elements[i];
    ClearDerived(&e);
    a->boxedElements = -1;
    if (i == n - 1) {
        if (i == 0) {
            e.s[0] = a->startStation;
            e.px[0] = e.ipX, e.py[0] = e.ipY;
            return ALIGN_OK;
        }
        const ALIGN_ELEMENT& p = a->elements[i - 1];
        e.s[0] = ALIGN_StartStation(a, i);
        e.px[0] = e.ipX, e.py[0] = e.ipY;
        e.az[0] = ALIGN_Azimuth(p.ipX, p.ipY, e.ipX, e.ipY);
        return ALIGN_OK;
    }
    const ALIGN_ELEMENT& next = a->elements[i + 1];
    e.outLength = sqrt((next.ipX - e.ipX) * (next.ipX - e.ipX) + (next.ipY - e.ipY) * (next.ipY - e.ipY));
    e.outAzimuth = ALIGN_Azimuth(e.ipX, e.ipY, next.ipX, next.ipY);
    if (i == 0) {
        e.s[0] = a->startStation;
        e.px[0] = e.ipX, e.py[0] = e.ipY;
        e.az[0] = e.outAzimuth;
        return ALIGN_OK;
    }
    const ALIGN_ELEMENT& prev = a->elements[i - 1];
    const bool curve = e.A1 != 0.0 || e.R != 0.0 || e.A2 != 0.0;
    int B = (e.A1 != 0.0 || e.A2 != 0.0) ? 3 : (e.R != 0.0 ? 2 : 1);
    double legX = e.ipX - prev.ipX, legY = e.ipY - prev.ipY;
    double legLength = sqrt(legX * legX + legY * legY);
    double dX = legLength > 0 ? legX / legLength : 0.0, dY = legLength > 0 ? legY / legLength : 0.0;
    double pX = next.ipX - prev.ipX, pY = next.ipY - prev.ipY;
    // Positive when the next IP lies on the side where the azimuth grows: travelling along +X, a
    // next point with larger Y gives cross > 0 and a negative kind.
    double cross = dX * pY - dY * pX;
    e.kind = (short)(cross > 0 ? -B : B);
    if (cross == 0.0 && curve)
        return ALIGN_COLLINEAR;
    const double aIn = prev.outAzimuth, aOut = e.outAzimuth;
    const double IA = ALIGN_Deflection(aIn, aOut);
    if ((IA < kArcSecond || SYS_ClassifyAngle(IA) != 0) && curve)
        return ALIGN_NO_DEFLECTION;
    e.IA = IA;
    if (B == 1) {
        e.s[0] = ALIGN_StartStation(a, i);
        e.px[0] = e.ipX, e.py[0] = e.ipY;
        // The direction of travel at the angle point: halfway from the incoming leg to the
        // outgoing one, turning the short way.
        double turn = aOut - aIn;
        if (turn > kPi)
            turn -= kTwoPi;
        else if (turn < -kPi)
            turn += kTwoPi;
        e.az[0] = ALIGN_NormaliseAzimuth(aIn + turn / 2.0);
        return ALIGN_OK;
    }
    if (ALIGN_CheckCurve(e.A1, e.R, e.A2, IA))
        return ALIGN_CURVE_TOO_LARGE;
    const int neg = e.kind < 0;
    if (e.A1 != 0.0 || e.A2 != 0.0) {
        // The radius at which the two clothoids alone make up the turn. A1 = A2 = 100 and IA = 0.5
        // give sqrt(20000) = 141.42, where each clothoid turns 0.25. A given radius within 1e-6 of
        // it counts as a pair too.
        double pairR = sqrt((e.A1 * e.A1 + e.A2 * e.A2) / (2.0 * IA));
        if (fabs(pairR - e.R) <= 1e-6)
            e.R = 0.0;
        if (e.R == 0.0) {
            e.R = pairR;
            e.clothoidPair = 1;
        }
    }
    CurveGeometry(a, i, aIn, aOut, neg);
    if (e.s[2] < e.s[1]) {
        // A negative arc: the radius is raised in steps of 1e-6 until the arc fits (found
        // directly instead of stepping).
        e.R = RaisedRadius(e.R, e.A1, e.A2, IA);
        CurveGeometry(a, i, aIn, aOut, neg);
        // RaisedRadius tests the angles, while this tests the rounded stations; the extra steps
        // settle a difference, and the limit keeps the loop finite.
        for (int k = 0; k < 1000 && e.s[2] < e.s[1]; ++k) {
            e.R += kRadiusStep;
            CurveGeometry(a, i, aIn, aOut, neg);
        }
    }
    const int kind = ALIGN_Kind(e);
    if (kind == ALIGN_CIRCLE) {
        e.tau1 = e.tau2 = 0;
        // A circle has no key points 1 and 4. They are cleared only now because s[1] was built
        // from s[0].
        e.s[0] = e.s[3] = 0;
        e.px[0] = e.py[0] = e.px[3] = e.py[3] = 0;
        e.az[0] = e.az[3] = 0;
        e.TL1 = e.TL2 = 0;
        ClearBlockKeepingTE(&e.cl[0]);
        ClearBlockKeepingTE(&e.cl[1]);
        e.az[1] = aIn;
        e.az[2] = aOut;
    } else {
        e.az[0] = aIn;
        if (e.A1 == 0.0) {
            e.tau1 = 0;
            e.TL1 = 0;
            ClearBlockKeepingTE(&e.cl[0]);
            e.az[1] = aIn;
        } else {
            // At the end of the entering clothoid the direction has turned by tau1, towards larger
            // azimuths when kind is negative. The leaving side below works back from aOut in the
            // same way.
            e.az[1] = ALIGN_NormaliseAzimuth(neg ? aIn + e.tau1 : aIn - e.tau1);
        }
        e.az[3] = aOut;
        if (e.A2 == 0.0) {
            e.tau2 = 0;
            e.TL2 = 0;
            ClearBlockKeepingTE(&e.cl[1]);
            e.az[2] = aOut;
        } else {
            e.az[2] = ALIGN_NormaliseAzimuth(neg ? aOut - e.tau2 : aOut + e.tau2);
        }
        if (e.clothoidPair) {
            e.arcLength = 0;
            // A symmetric pair has equal clothoids; an unequal pair keeps each its own.
            if (e.A1 == e.A2) {
                e.tau2 = e.tau1;
                e.TL2 = e.TL1;
            }
            // Without an arc key points 2 and 3 coincide; copying removes the rounding gap between
            // their separate calculations.
            e.s[2] = e.s[1];
            e.px[2] = e.px[1];
            e.py[2] = e.py[1];
            e.az[2] = e.az[1];
        }
    }
    if (e.cl[0].E == 0.0) {
        // The normals at both ends of the arc meet in the circle centre, and its distance from the
        // IP less R is the external distance.
        const double side = neg ? kPi / 2.0 : -kPi / 2.0;
        double cx, cy;
        if (GEO_IntersectLinesByAngle(e.px[1], e.py[1], e.az[1] + side, e.px[2], e.py[2], e.az[2] + side, &cx, &cy))
            e.cl[0].E = sqrt((cx - e.ipX) * (cx - e.ipX) + (cy - e.ipY) * (cy - e.ipY)) - e.R;
    }
    e.cl[1].E = e.cl[0].E;
    return ALIGN_OK;
}

int ALIGN_ComputeElements(ALIGN_SET* set, INT_PTR index)
{
    ALIGN_RECORD& a = set->alignments[index];
    int first = -1;
    // A failure does not stop the loop, so later elements are still computed; only the first
    // failing index is reported.
    for (INT_PTR i = 0; i < a.elements.GetSize(); ++i)
        if (ALIGN_ComputeElementOf(&a, i) != ALIGN_OK && first < 0)
            first = (int)i;
    return first;
}

void ALIGN_ComputeExtent(ALIGN_SET* set, INT_PTR index) { ALIGN_ComputeExtentOf(&set->alignments[index]); }

void SEC_SetEnds(SECTION_RECORD* r, double leftOffset, double rightOffset)
{
    // The directions are not normalised: azimuth 0 gives a left direction of -pi/2, and one near
    // 2*pi gives a right direction above 2*pi.
    r->leftDirection = r->azimuth - kPi / 2.0;
    r->rightDirection = r->azimuth + kPi / 2.0;
    GEO_PolarPoint(r->x, r->y, r->leftDirection, fabs(leftOffset), &r->leftX, &r->leftY);
    GEO_PolarPoint(r->x, r->y, r->rightDirection, fabs(rightOffset), &r->rightX, &r->rightY);
}
