// Independent reference geometry for the alignment tests: the unit clothoid by numeric
// integration of the Fresnel integrals, and whole alignments (straights, arcs, clothoids) by
// integrating the curvature along the line. Nothing here uses the program's series or formulas.
#pragma once
#include <cmath>
#include <vector>

namespace ref {

const long double kPiL = 3.141592653589793238462643383279502884L;

// Gauss-Legendre nodes and weights of order 10 on [-1, 1].
inline const long double* GaussNodes()
{
    static const long double x[10] = {-0.9739065285171717200779640L, -0.8650633666889845107320967L,
                                      -0.6794095682990244062343274L, -0.4333953941292471907992659L,
                                      -0.1488743389816312108848260L, 0.1488743389816312108848260L,
                                      0.4333953941292471907992659L,  0.6794095682990244062343274L,
                                      0.8650633666889845107320967L,  0.9739065285171717200779640L};
    return x;
}
inline const long double* GaussWeights()
{
    static const long double w[10] = {0.0666713443086881375935688L, 0.1494513491505805931457763L,
                                      0.2190863625159820439955349L, 0.2692667193099963550912269L,
                                      0.2955242247147528701738930L, 0.2955242247147528701738930L,
                                      0.2692667193099963550912269L, 0.2190863625159820439955349L,
                                      0.1494513491505805931457763L, 0.0666713443086881375935688L};
    return w;
}

// Integral of f over [a, b] with `pieces` Gauss-Legendre panels.
template <class F>
long double Integrate(F f, long double a, long double b, int pieces)
{
    const long double* x = GaussNodes();
    const long double* w = GaussWeights();
    long double h = (b - a) / pieces, sum = 0;
    for (int p = 0; p < pieces; ++p) {
        long double m = a + (p + 0.5L) * h, r = 0.5L * h;
        for (int k = 0; k < 10; ++k)
            sum += w[k] * f(m + r * x[k]) * r;
    }
    return sum;
}

// (C, S) with C = int_0^l cos(t^2/2) dt, S = int_0^l sin(t^2/2) dt.
inline void Fresnel(double l, double* c, double* s)
{
    int pieces = 50 + (int)(l * 50);
    *c = (double)Integrate([](long double t) { return cosl(t * t / 2); }, 0.0L, l, pieces);
    *s = (double)Integrate([](long double t) { return sinl(t * t / 2); }, 0.0L, l, pieces);
}

// One IP of a reference chain.
struct Ip {
    double x, y, A1, R, A2;
};

// A reference alignment: for every station the heading follows from the curvature, and the
// position from integrating the heading.
struct Piece {
    // kind 0 straight, 1 entering clothoid, 2 arc, 3 leaving clothoid
    int kind;
    double s0, length;     // station range
    double x0, y0;         // start point
    double heading0;       // heading at the start
    double turn;           // +1: heading grows (clockwise on the map), -1 the other way
    double A, R;
};

struct KeyPoints {
    double ka1x, ka1y, ke1x, ke1y, ke2x, ke2y, ka2x, ka2y;
    double s1, s2, s3, s4;
    double R;  // radius used (a clothoid pair gets its own)
};

class Alignment {
public:
    std::vector<Piece> pieces;
    std::vector<KeyPoints> keys;  // one per IP (intermediate IPs only are meaningful)
    double startStation = 0;

    // Heading change from the start of a piece after distance d.
    static double Turned(const Piece& p, double d)
    {
        switch (p.kind) {
        case 1: return d * d / (2 * p.A * p.A);
        case 2: return d / p.R;
        case 3: {
            double L = p.A * p.A / p.R;
            // curvature falls from 1/R to 0 over L
            return d / p.R - d * d / (2 * p.A * p.A) + 0 * L;
        }
        default: return 0;
        }
    }
    static void At(const Piece& p, double d, double* x, double* y, double* heading)
    {
        auto hx = [&](long double t) { return cosl(p.heading0 + p.turn * Turned(p, (double)t)); };
        auto hy = [&](long double t) { return sinl(p.heading0 + p.turn * Turned(p, (double)t)); };
        int n = 4 + (int)(d / 5);
        *x = p.x0 + (double)Integrate(hx, 0.0L, d, n);
        *y = p.y0 + (double)Integrate(hy, 0.0L, d, n);
        *heading = p.heading0 + p.turn * Turned(p, d);
    }
    // Point and heading at a station (inside the alignment).
    void PointAt(double s, double* x, double* y, double* heading) const
    {
        for (const Piece& p : pieces)
            if (s <= p.s0 + p.length + 1e-9) {
                At(p, s - p.s0 < 0 ? 0 : s - p.s0, x, y, heading);
                return;
            }
        const Piece& p = pieces.back();
        At(p, p.length, x, y, heading);
    }
    double EndStation() const { return pieces.back().s0 + pieces.back().length; }
};

inline double Az(double x1, double y1, double x2, double y2)
{
    double a = std::atan2(y2 - y1, x2 - x1);
    return a < 0 ? a + 2 * M_PI : a;
}

// Builds the reference of an IP chain. Each curve: curvature 0 -> 1/R over A1^2/R, the arc, and
// 1/R -> 0 over A2^2/R; the start on the incoming leg is found so that the end lies on the
// outgoing leg.
inline Alignment Build(const std::vector<Ip>& ips, double startStation)
{
    Alignment al;
    al.startStation = startStation;
    al.keys.resize(ips.size());
    double curX = ips[0].x, curY = ips[0].y, curS = startStation;
    for (size_t i = 1; i + 1 < ips.size(); ++i) {
        const Ip& a = ips[i - 1];
        const Ip& b = ips[i];
        const Ip& c = ips[i + 1];
        double ain = Az(a.x, a.y, b.x, b.y), aout = Az(b.x, b.y, c.x, c.y);
        double d = aout - ain;
        while (d > M_PI) d -= 2 * M_PI;
        while (d < -M_PI) d += 2 * M_PI;
        double turn = d > 0 ? 1 : -1;
        double IA = std::fabs(d);
        double R = b.R;
        if (R == 0 && (b.A1 != 0 || b.A2 != 0))
            R = std::sqrt((b.A1 * b.A1 + b.A2 * b.A2) / (2 * IA));
        if (R == 0) {
            // angle point
            al.pieces.push_back({0, curS, std::hypot(b.x - curX, b.y - curY), curX, curY, ain, 1, 0, 0});
            curS += al.pieces.back().length;
            curX = b.x, curY = b.y;
            continue;
        }
        double L1 = b.A1 * b.A1 / R, L2 = b.A2 * b.A2 / R;
        double arc = R * (IA - L1 / (2 * R) - L2 / (2 * R));
        if (arc < 0) arc = 0;
        // The curve relative to a start at the origin heading ain.
        std::vector<Piece> curve;
        double s = 0;
        if (L1 > 0) curve.push_back({1, s, L1, 0, 0, ain, turn, b.A1, R}), s += L1;
        if (arc > 0) curve.push_back({2, s, arc, 0, 0, 0, turn, 0, R}), s += arc;
        if (L2 > 0) curve.push_back({3, s, L2, 0, 0, 0, turn, b.A2, R}), s += L2;
        double x = 0, y = 0, h = ain;
        for (Piece& p : curve) {
            p.x0 = x, p.y0 = y, p.heading0 = h;
            if (p.kind == 3) {
                // the leaving clothoid starts at curvature 1/R
            }
            Alignment::At(p, p.length, &x, &y, &h);
        }
        // Start T1 back from the IP on the incoming leg: the end (x, y) relative to the start
        // must lie on the outgoing leg through the IP.
        double uix = std::cos(ain), uiy = std::sin(ain), uox = std::cos(aout), uoy = std::sin(aout);
        double cross_o_i = uox * uiy - uoy * uix;
        double T1 = (uox * y - uoy * x) / cross_o_i;
        double sx = b.x - T1 * uix, sy = b.y - T1 * uiy;
        double straight = std::hypot(sx - curX, sy - curY);
        al.pieces.push_back({0, curS, straight, curX, curY, Az(curX, curY, sx, sy), 1, 0, 0});
        curS += straight;
        KeyPoints k = {};
        k.R = R;
        k.ka1x = sx, k.ka1y = sy, k.s1 = curS;
        double px = sx, py = sy;
        for (Piece p : curve) {
            p.x0 += sx, p.y0 += sy;
            p.s0 += curS;
            al.pieces.push_back(p);
            double ex, ey, eh;
            Alignment::At(p, p.length, &ex, &ey, &eh);
            if (p.kind == 1) k.ke1x = ex, k.ke1y = ey, k.s2 = p.s0 + p.length;
            if (p.kind == 2) k.ke2x = ex, k.ke2y = ey, k.s3 = p.s0 + p.length;
            px = ex, py = ey;
        }
        if (L1 == 0) k.ke1x = sx, k.ke1y = sy, k.s2 = curS;
        if (arc == 0) k.ke2x = k.ke1x, k.ke2y = k.ke1y, k.s3 = k.s2;
        k.ka2x = px, k.ka2y = py;
        k.s4 = curS + s;
        al.keys[i] = k;
        curS += s;
        curX = px, curY = py;
    }
    const Ip& last = ips.back();
    al.pieces.push_back({0, curS, std::hypot(last.x - curX, last.y - curY), curX, curY, Az(curX, curY, last.x, last.y),
                         1, 0, 0});
    return al;
}

}  // namespace ref
