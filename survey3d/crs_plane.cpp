// Latitude/longitude <-> plane rectangular coordinates by the published Gauss-Krueger series:
// the meridian arc in powers of e^2 up to e^16, the forward series to the eighth power of the
// longitude difference, the inverse through the footpoint latitude.
#include "survey3d/crs.h"

#include <cmath>

CRS_STATE CRS_Current;

namespace {

const double kRadPerSecond = 4.84813681109536e-6;
const double kScale = 0.9999;
const double kInverseScale = 1.000100010001;  // 1 / 0.9999

// Whole degrees of latitude; degrees and minutes of longitude.
const struct { int lat, lonDeg, lonMin; } kZoneOrigins[19] = {
    {33, 129, 30}, {33, 131, 0},  {36, 132, 10}, {33, 133, 30}, {36, 134, 20},
    {36, 136, 0},  {36, 137, 10}, {36, 138, 30}, {36, 139, 50}, {40, 140, 50},
    {44, 140, 15}, {44, 142, 15}, {44, 144, 15}, {26, 142, 0},  {26, 127, 30},
    {26, 124, 0},  {26, 131, 0},  {20, 136, 0},  {26, 154, 0},
};

}  // namespace

int CRS_GetZoneOrigin(uint8_t zone, double* phi0, double* lambda0)
{
    if (zone < 1 || zone > 19) return 1;
    const auto& o = kZoneOrigins[zone - 1];
    *phi0 = o.lat * 3600.0 * kRadPerSecond;
    *lambda0 = (o.lonDeg * 3600.0 + o.lonMin * 60.0) * kRadPerSecond;
    return 0;
}

void CRS_SetEllipsoid(int flag, CRS_ELLIPSOID* e)
{
    if (flag == 0) {  // Bessel 1841
        e->a = 6377397.155;
        e->inverseFlattening = 299.152813;
        e->f = 0.0033427731799399794;
        e->e2 = 0.006674372227347433;
    } else if (flag == 1) {  // GRS80
        e->a = 6378137.0;
        e->inverseFlattening = 298.257222101;
        e->f = 0.003352810681182319;
        e->e2 = 0.006694380022900788;
    }
}

double CRS_PrepareSeries(CRS_STATE* s)
{
    const double a = s->ellipsoid.a, e = s->ellipsoid.e2;
    s->a1e2 = a * (1.0 - e);
    s->Rp = a / std::sqrt(1.0 - e);
    s->ep2 = e / (1.0 - e);
    const double e2 = e * e, e3 = e2 * e, e4 = e3 * e, e5 = e4 * e, e6 = e5 * e, e7 = e6 * e,
                 e8 = e7 * e;
    s->A = 1.0 + 3.0 / 4.0 * e + 45.0 / 64.0 * e2 + 175.0 / 256.0 * e3 + 11025.0 / 16384.0 * e4 +
           43659.0 / 65536.0 * e5 + 693693.0 / 1048576.0 * e6 + 19324305.0 / 29360128.0 * e7 +
           4927697775.0 / 7516192768.0 * e8;
    s->B = 3.0 / 4.0 * e + 15.0 / 16.0 * e2 + 525.0 / 512.0 * e3 + 2205.0 / 2048.0 * e4 +
           72765.0 / 65536.0 * e5 + 297297.0 / 262144.0 * e6 + 135270135.0 / 117440512.0 * e7 +
           547521975.0 / 469762048.0 * e8;
    s->C = 15.0 / 64.0 * e2 + 105.0 / 256.0 * e3 + 2205.0 / 4096.0 * e4 + 10395.0 / 16384.0 * e5 +
           1486485.0 / 2097152.0 * e6 + 45090045.0 / 58720256.0 * e7 +
           766530765.0 / 939524096.0 * e8;
    s->D = 35.0 / 512.0 * e3 + 315.0 / 2048.0 * e4 + 31185.0 / 131072.0 * e5 +
           165165.0 / 524288.0 * e6 + 45090045.0 / 117440512.0 * e7 +
           209053845.0 / 469762048.0 * e8;
    s->E = 315.0 / 16384.0 * e4 + 3465.0 / 65536.0 * e5 + 99099.0 / 1048576.0 * e6 +
           4099095.0 / 29360128.0 * e7 + 348423075.0 / 1879048192.0 * e8;
    s->F = 693.0 / 131072.0 * e5 + 9009.0 / 524288.0 * e6 + 4099095.0 / 117440512.0 * e7 +
           26801775.0 / 469762048.0 * e8;
    s->G = 3003.0 / 2097152.0 * e6 + 315315.0 / 58720256.0 * e7 + 11486475.0 / 939524096.0 * e8;
    s->H = 45045.0 / 117440512.0 * e7 + 765765.0 / 469762048.0 * e8;
    s->I = 765765.0 / 7516192768.0 * e8;
    s->S0 = CRS_MeridianArc(s->phi0, s);
    return s->S0;
}

double CRS_MeridianArc(double phi, const CRS_STATE* s)
{
    return s->a1e2 * (s->A * phi - s->B / 2.0 * std::sin(2.0 * phi) + s->C / 4.0 * std::sin(4.0 * phi) -
                      s->D / 6.0 * std::sin(6.0 * phi) + s->E / 8.0 * std::sin(8.0 * phi) -
                      s->F / 10.0 * std::sin(10.0 * phi) + s->G / 12.0 * std::sin(12.0 * phi) -
                      s->H / 14.0 * std::sin(14.0 * phi) + s->I / 16.0 * std::sin(16.0 * phi));
}

double CRS_LatLonToPlane(double phi, double lambda, CRS_STATE* s, double* X, double* Y)
{
    if (!std::isfinite(phi) || !std::isfinite(lambda)) {
        // No trigonometry on NaN or infinity (sin of infinity raises invalid operation).
        *X = *Y = std::nan("");
        return *Y;
    }
    const double dl = lambda - s->lambda0;
    const double c = std::cos(phi), c2 = c * c;
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double n2 = s->ep2 * c2, n4 = n2 * n2;
    const double N = s->Rp / std::sqrt(1.0 + n2);
    const double S = CRS_MeridianArc(phi, s);
    s->lastArc = S;
    const double l2 = dl * dl, c2l2 = c2 * l2;
    *X = kScale * (S - s->S0 +
                   N * t * c2l2 *
                       (0.5 + (5.0 - t2 + 9.0 * n2 + 4.0 * n4) * c2l2 / 24.0 -
                        (-61.0 + 58.0 * t2 - t4 - 270.0 * n2 + 330.0 * t2 * n2) * c2l2 * c2l2 / 720.0 -
                        (-1385.0 + 3111.0 * t2 - 543.0 * t4 + t6) * c2l2 * c2l2 * c2l2 / 40320.0));
    *Y = kScale * N * c * dl *
         (1.0 - (-1.0 + t2 - n2) * c2l2 / 6.0 -
          (-5.0 + 18.0 * t2 - t4 - 14.0 * n2 + 58.0 * t2 * n2) * c2l2 * c2l2 / 120.0 -
          (-61.0 + 479.0 * t2 - 179.0 * t4 + t6) * c2l2 * c2l2 * c2l2 / 5040.0);
    return *Y;
}

int CRS_PlaneToLatLon(double X, double Y, double* phi, double* lambda)
{
    // Beyond this the series mean nothing, and their powers of Y could overflow.
    const double kLimit = 1e8;
    if (std::isnan(X) || std::isnan(Y) || !(std::fabs(X) <= kLimit) || !(std::fabs(Y) <= kLimit)) {
        *phi = *lambda = CRS_INVALID_ANGLE;
        return 1;
    }
    CRS_STATE* s = &CRS_Current;
    const double e2 = s->ellipsoid.e2;
    const double S0 = CRS_MeridianArc(s->phi0, s);
    const double M = X * kInverseScale + S0;
    // Footpoint latitude by Newton steps on S(phi) = M.
    double p = s->phi0;
    for (int step = 0; step < 101; ++step) {
        const double sn = std::sin(p), cs = std::cos(p);
        const double W = 1.0 - e2 * sn * sn;
        const double D = CRS_MeridianArc(p, s) - M;
        const double den = 3.0 * e2 * D * sn * cs * std::sqrt(W) - 2.0 * s->a1e2;
        if (den == 0.0) break;
        const double next = p + 2.0 * D * W * std::sqrt(W) / den;
        const double change = std::fabs(next - p);
        p = next;
        if (!(change >= 1e-14)) break;
    }
    const double p1 = p;
    const double t = std::tan(p1), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double c = std::cos(p1);
    const double n2 = s->ep2 * c * c, n4 = n2 * n2;
    const double N = s->Rp / std::sqrt(1.0 + n2);
    const double y = Y * kInverseScale;
    const double q = y / N, q2 = q * q, q4 = q2 * q2, q6 = q4 * q2, q8 = q4 * q4;
    *phi = p1 + t * (-(1.0 + n2) * q2 / 2.0 +
                     (5.0 + 3.0 * t2 + 6.0 * n2 - 6.0 * t2 * n2 - 3.0 * n4 - 9.0 * t2 * n4) * q4 / 24.0 -
                     (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * n2 - 162.0 * t2 * n2 - 45.0 * t4 * n2) * q6 / 720.0 +
                     (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * q8 / 40320.0);
    *lambda = s->lambda0 + (y - (1.0 + 2.0 * t2 + n2) * y * q2 / 6.0 +
                            (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * n2 + 8.0 * t2 * n2) * y * q4 / 120.0 -
                            (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * y * q6 / 5040.0) /
                               (N * c);
    return 0;
}
