// Datum and zone settings: applying them, the title label, the text of the parameter file
// "sokuchi.dat" (read and written by the data layer) and the latitude/longitude readout of the
// cursor position.
#include "survey3d/crs.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/sys_text.h"
#include "survey3d/geo_2d.h"

namespace {

void DefaultMessageBeep(const char*, int) { MessageBeep(MB_ICONWARNING); }
void DefaultTitleDetail(const char*) {}

const char* DatumName(uint8_t datum)
{
    switch (datum) {
    case 0: return "TKY";
    case 1: return "JGD2000";
    case 2: return "JGD2011";
    case 3: return "WGS84";
    default: return "測地原子不明";
    }
}

// A line's leading decimal integer; false when the line does not start with one.
bool LeadingInt(const char* line, long* value)
{
    char* end = nullptr;
    long v = std::strtol(line, &end, 10);
    *value = v;
    return end != line;
}

bool EndsWithNewline(const char* line)
{
    size_t n = std::strlen(line);
    return n > 0 && line[n - 1] == '\n';
}

void SetDefaults()
{
    CRS_Current.datum = 1;
    CRS_Current.zone = 12;
    CRS_Current.mapScale = 0.5f;
    CRS_Current.landScale = 0.5f;
    CRS_Current.controlScale = 1.0f;
}

}  // namespace

CRS_HOOKS CRS_Hooks = {DefaultMessageBeep, DefaultTitleDetail, nullptr, nullptr};

int CRS_SetCoordinateSystem()
{
    double phi0, lambda0;
    if (CRS_GetZoneOrigin(CRS_Current.zone, &phi0, &lambda0)) {
        CRS_Hooks.showMessageBeep("あり得ない座標系番号を設定した", 1);
        return 1;
    }
    CRS_Current.phi0 = phi0;
    CRS_Current.lambda0 = lambda0;
    CRS_SetEllipsoid(CRS_Current.datum == 0 ? 0 : 1, &CRS_Current.ellipsoid);
    CRS_PrepareSeries(&CRS_Current);
    return 0;
}

int CRS_InitDefaults()
{
    if (CRS_Hooks.applyTextDefaults) CRS_Hooks.applyTextDefaults();
    if (CRS_SetCoordinateSystem()) return 1;
    if (CRS_Hooks.installReadout) CRS_Hooks.installReadout();
    return 0;
}

std::string CRS_FormatDatumLabel()
{
    char zone[32];
    std::snprintf(zone, sizeof zone, " %d 系", CRS_Current.zone);
    std::string label = std::string("  [ ") + DatumName(CRS_Current.datum) + zone + " ]";
    CRS_Hooks.setTitleDetail(label.c_str());
    return label;
}

namespace {
// One line as the C library's fgets(line, 1023, f) takes it: up to 1022 bytes, through the
// first line end. False at the end of the text.
bool NextLine(const char** at, const char* end, std::string* line)
{
    if (*at >= end) return false;
    const char* p = *at;
    const char* stop = p + std::min<size_t>(1022, (size_t)(end - p));
    const char* nl = (const char*)std::memchr(p, '\n', (size_t)(stop - p));
    const char* cut = nl ? nl + 1 : stop;
    line->assign(p, cut);
    *at = cut;
    return true;
}
}  // namespace

void CRS_SetDefaultChoice() { SetDefaults(); }

int CRS_ParseParameterText(const char* text, size_t length)
{
    const char* at = text;
    const char* end = text + length;
    std::string line;
    long v = 0;
    int result = 0;
    // Line 1: datum (low 8 bits; an unknown datum is kept and named as unknown).
    if (!NextLine(&at, end, &line) || !LeadingInt(line.c_str(), &v)) return 2;
    CRS_Current.datum = (uint8_t)(v & 0xFF);
    // Line 2: zone.
    if (!NextLine(&at, end, &line) || !LeadingInt(line.c_str(), &v)) return 2;
    if (v < 1 || v > 19) result = 2;
    CRS_Current.zone = (uint8_t)(v & 0xFF);
    // Line 3: map-frame and land scale x 1000.
    if (!NextLine(&at, end, &line) || !LeadingInt(line.c_str(), &v) || v <= 0) return 2;
    CRS_Current.mapScale = CRS_Current.landScale = (float)(v * 0.001);
    // Line 4: control-point scale x 1000; unchanged when line 3 ends the text without a line end.
    if (EndsWithNewline(line.c_str())) {
        if (NextLine(&at, end, &line) && line[0] != '\n' && line[0] != '\0' && LeadingInt(line.c_str(), &v) &&
            v > 0)
            CRS_Current.controlScale = (float)(v * 0.001);
        else
            CRS_Current.controlScale = 1.0f;
    }
    return result;
}

std::string CRS_FormatParameterText()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "%d\t =0:TKY  =1:JGD2000  =2:JGD2011  =3:WGS84\n"
                  "%d\t 座標系番号\n"
                  "%d\t 図郭・用地の縮尺\n"
                  "%d\t 基準点の縮尺\n",
                  CRS_Current.datum, CRS_Current.zone, (int)(CRS_Current.landScale * 1000.0f + 0.5f),
                  (int)(CRS_Current.controlScale * 1000.0f + 0.5f));
    return text;
}

void CRS_FormatCoordinateReadout(double horizontal, double vertical, int decimals, int* lineCount,
                                 char* line1, char* line2, size_t size)
{
    double h = GEO_RoundDecimals(horizontal, decimals);
    double v = GEO_RoundDecimals(vertical, decimals);
    double phi = CRS_INVALID_ANGLE, lambda = CRS_INVALID_ANGLE;
    CRS_PlaneToLatLon(v, h, &phi, &lambda);
    const bool latOk = !std::isnan(phi) && phi >= 0.0 && phi <= M_PI / 2;
    const bool lonOk = !std::isnan(lambda) && lambda >= 0.0 && lambda <= 2 * M_PI;
    const int width = decimals <= 2 ? 6 : 7, places = decimals <= 2 ? 3 : 4;
    auto format = [&](bool ok, double angle, const char* label, char* out) {
        char text[64];
        if (ok) {
            short d, m;
            double s;
            SYS_RadToDms(angle, &d, &m, &s);
            // Seconds that would print as 60 with the shown decimals carry into the minutes.
            s = GEO_RoundDecimals(s, places);
            if (s >= 60.0) {
                s -= 60.0;
                if (++m >= 60) {
                    m -= 60;
                    ++d;
                }
            }
            std::snprintf(text, sizeof text, "%3d-%2d-%*.*f", d, m, width, places, s);
        } else {
            std::snprintf(text, sizeof text, "%s", "計算不能");
        }
        std::snprintf(out, size, "%s:%s", label, text);
    };
    format(lonOk, lambda, "L", line1);
    format(latOk, phi, "B", line2);
    *lineCount = 2;
}
