// Datum, plane rectangular coordinate zone and the conversions between latitude/longitude and
// the Japanese plane rectangular coordinates (19 zones; X north, Y east, metres; scale factor
// 0.9999 on the central meridian) by the Gauss-Krueger series.
//
// The choice lives in one record, CRS_Current, kept across runs in "sokuchi.dat" (data/crs_file.h).
// GUI thread only: the forward conversion writes the last meridian arc into its state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct CRS_ELLIPSOID {
    double a;                  // semi-major axis (m)
    double inverseFlattening;
    double f;
    double e2;                 // first eccentricity squared, 2f - f^2
};

struct CRS_STATE {
    uint8_t datum;             // 0 TKY, 1 JGD2000, 2 JGD2011, 3 WGS84
    uint8_t zone;              // 1 ... 19
    double phi0, lambda0;      // origin of the zone (radians)
    CRS_ELLIPSOID ellipsoid;
    double a1e2;               // a (1 - e^2)
    double Rp;                 // polar radius of curvature a / sqrt(1 - e^2)
    double ep2;                // second eccentricity squared
    double A, B, C, D, E, F, G, H, I;  // meridian-arc coefficients
    double S0;                 // meridian arc of phi0
    double lastArc;            // meridian arc of the last forward conversion
    float mapScale;            // map-frame scale (line 3 of the file)
    float landScale;           // land scale (line 3 of the file)
    float controlScale;        // control-point scale (line 4 of the file)
};

extern CRS_STATE CRS_Current;

// ---- conversions -----------------------------------------------------------------------

// 0 with the origin in radians; 1 for a zone outside 1 ... 19 (outputs unchanged).
int CRS_GetZoneOrigin(uint8_t zone, double* phi0, double* lambda0);
// flag 0 Bessel 1841, 1 GRS80, any other value leaves the record as it is.
void CRS_SetEllipsoid(int flag, CRS_ELLIPSOID* ellipsoid);
// Derived constants, meridian-arc coefficients and S0 of the state's origin; returns S0.
double CRS_PrepareSeries(CRS_STATE* state);
double CRS_MeridianArc(double phi, const CRS_STATE* state);
// Plane coordinates of the state's zone; returns Y. NaN or infinite input gives NaN.
double CRS_LatLonToPlane(double phi, double lambda, CRS_STATE* state, double* X, double* Y);
// Latitude and longitude (radians) of a point of the current zone. 0 on success; 1 for
// input that is not a number or lies more than 100,000 km from the origin: both outputs are
// then CRS_INVALID_ANGLE, which lies outside every range the callers accept.
int CRS_PlaneToLatLon(double X, double Y, double* phi, double* lambda);
const double CRS_INVALID_ANGLE = -10.0;

// ---- datum and zone settings -----------------------------------------------------------

// Neighbouring services the settings report to. The defaults show the message line as a
// beep and keep the last texts for inspection.
struct CRS_HOOKS {
    void (*showMessageBeep)(const char* text, int kind);  // message line of the main view
    void (*setTitleDetail)(const char* text);             // second part of the window title
    void (*applyTextDefaults)();                          // graphics text and drawing defaults
    void (*installReadout)();                             // coordinate-readout callback
};
extern CRS_HOOKS CRS_Hooks;

// Applies datum and zone: origin, ellipsoid, series. 0, or 1 for a zone outside 1 ... 19
// (message line "あり得ない座標系番号を設定した" with a beep; nothing else changes).
int CRS_SetCoordinateSystem();
// Text and drawing defaults, the coordinate system, then the readout callback. 0 or 1.
int CRS_InitDefaults();
// "  [ JGD2011 9 系 ]" for the current pair, handed to the window title; returns the label.
std::string CRS_FormatDatumLabel();

// The text of "sokuchi.dat" (the data layer reads and writes the file, data/crs_file.h).
// Parsing result: 0 read, 2 short or damaged (fewer than three lines, a line 1, 2 or 3 that does
// not start with a number, a zone outside 1 ... 19 or a scale of 0 or less); with 2 the values
// read so far are in the record. Lines are read as the C library's fgets of 1023 bytes.
int CRS_ParseParameterText(const char* text, size_t length);
// The file's four lines for the current record, with '\n' line ends.
std::string CRS_FormatParameterText();
// The default choice: JGD2000, zone 12, map-frame and land scale 0.5, control-point scale 1.0.
void CRS_SetDefaultChoice();

// The cursor readout: "L:" longitude and "B:" latitude as "%3d-%2d-%*.*f" or "計算不能";
// *lineCount = 2. Each buffer holds size bytes.
void CRS_FormatCoordinateReadout(double horizontal, double vertical, int decimals, int* lineCount,
                                 char* line1, char* line2, size_t size);
