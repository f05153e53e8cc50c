// Alignments given element by element, as a design tool writes them into control data: the test
// integrates each element's heading itself (adaptive Simpson) to place the element points and
// to give the point and direction at any station (construct_align/control_file.h writes their
// documents). Nothing here uses the program's formulas.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace chain {

const double kPi = 3.14159265358979323846;

// One element: kind 'L' line, 'C' circular curve, 'S' clothoid. cw: turning clockwise on the
// map (the azimuth grows). Radii 0 are straight (infinite). Length for lines and curves; a
// clothoid's length is A^2 * |1/R2 - 1/R1|.
struct Element {
    char kind;
    bool cw;
    double R1, R2, A, length;
};

// Adaptive Simpson of f over [a, b].
template <class F>
double Simpson(F f, double a, double b, double fa, double fm, double fb, double whole, double tol, int depth)
{
    const double m = 0.5 * (a + b), lm = 0.5 * (a + m), rm = 0.5 * (m + b);
    const double flm = f(lm), frm = f(rm);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    if (depth <= 0 || std::fabs(left + right - whole) <= 15 * tol)
        return left + right + (left + right - whole) / 15;
    return Simpson(f, a, m, fa, flm, fm, left, tol / 2, depth - 1) + Simpson(f, m, b, fm, frm, fb, right, tol / 2, depth - 1);
}
template <class F>
double Integrate(F f, double a, double b, double tol = 1e-13)
{
    if (b == a)
        return 0;
    const double fa = f(a), fb = f(b), fm = f(0.5 * (a + b));
    return Simpson(f, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), tol, 40);
}

struct Placed {
    Element e;
    double s0, length;   // station range
    double x0, y0, h0;   // start point and direction of travel
    double k0, k1;       // signed curvature (positive: azimuth grows)
};

class Alignment {
public:
    std::vector<Placed> parts;
    double start = 0;

    Alignment(double x, double y, double heading, double startStation, const std::vector<Element>& elements)
    {
        start = startStation;
        double s = startStation;
        for (const Element& e : elements) {
            Placed p;
            p.e = e;
            p.s0 = s;
            p.x0 = x, p.y0 = y, p.h0 = heading;
            const double sign = e.cw ? 1 : -1;
            const double c0 = e.R1 > 0 ? 1 / e.R1 : 0, c1 = e.R2 > 0 ? 1 / e.R2 : 0;
            if (e.kind == 'L') {
                p.k0 = p.k1 = 0, p.length = e.length;
            } else if (e.kind == 'C') {
                p.k0 = p.k1 = sign * c0, p.length = e.length;
            } else {
                p.k0 = sign * c0, p.k1 = sign * c1, p.length = e.A * e.A * std::fabs(c1 - c0);
            }
            parts.push_back(p);
            double h;
            At(p, p.length, &x, &y, &h);
            heading = h;
            s += p.length;
        }
    }
    static double Heading(const Placed& p, double t)
    {
        return p.h0 + p.k0 * t + (p.k1 - p.k0) * t * t / (2 * p.length);
    }
    static void At(const Placed& p, double t, double* x, double* y, double* h)
    {
        *x = p.x0 + Integrate([&](double u) { return std::cos(Heading(p, u)); }, 0, t);
        *y = p.y0 + Integrate([&](double u) { return std::sin(Heading(p, u)); }, 0, t);
        *h = Heading(p, t);
    }
    void PointAt(double s, double* x, double* y, double* h) const
    {
        for (const Placed& p : parts)
            if (s <= p.s0 + p.length) {
                At(p, s < p.s0 ? 0 : s - p.s0, x, y, h);
                return;
            }
        At(parts.back(), parts.back().length, x, y, h);
    }
    double End() const { return parts.back().s0 + parts.back().length; }
    // The point at `s` moved `w` to the right of the direction of travel (negative: left).
    void Beside(double s, double w, double* x, double* y) const
    {
        double h;
        PointAt(s, x, y, &h);
        *x += w * std::cos(h + kPi / 2);
        *y += w * std::sin(h + kPi / 2);
    }
};

// A road chain: straight, clothoid onto R 300, arc, egg clothoid 300 -> 800, arc, clothoid into
// the straight, straight (clockwise); and the same kinds turning counter-clockwise with the egg
// tightening from R 1000 to R 300.
inline std::vector<Element> RoadChain(bool cw = true)
{
    if (cw)
        return {{'L', cw, 0, 0, 0, 120}, {'S', cw, 0, 300, 150, 0},   {'C', cw, 300, 0, 0, 80},
                {'S', cw, 300, 800, 200, 0}, {'C', cw, 800, 0, 0, 120}, {'S', cw, 800, 0, 250, 0},
                {'L', cw, 0, 0, 0, 150}};
    return {{'L', cw, 0, 0, 0, 90},     {'S', cw, 0, 1000, 200, 0},  {'C', cw, 1000, 0, 0, 60},
            {'S', cw, 1000, 300, 100, 0}, {'C', cw, 300, 0, 0, 140},  {'S', cw, 300, 0, 120, 0},
            {'L', cw, 0, 0, 0, 110}};
}

}  // namespace chain
