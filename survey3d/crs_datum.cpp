// Datum and zone settings: applying them, the title label, the parameter file "sokuchi.dat"
// and the latitude/longitude readout of the cursor position.
#include "survey3d/crs.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_folder.h"
#include "sys/sys_text.h"
#include "survey3d/geo_2d.h"

namespace {

void DefaultMessageBeep(const char*, int) { MessageBeep(MB_ICONWARNING); }
void DefaultTitleDetail(const char*) {}

std::string g_parameterFolder;

void ShowBox(const char* text, UINT type) { MSG_Box(APP_BoxOwner(), text, "測地系設定", type); }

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

void CRS_SetParameterFolder(const char* folder) { g_parameterFolder = folder ? folder : ""; }

std::string CRS_GetParameterFilePath()
{
    std::string folder = g_parameterFolder;
    if (folder.empty() && FILE_DataPathFunction) {
        CString path;
        FILE_DataPathFunction("sokuchi.dat", &path);
        if (!path.IsEmpty()) return std::string(path.GetString());
    }
    if (folder.empty()) {
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        folder.assign(path, n);
        size_t cut = folder.find_last_of("\\/");
        folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "sokuchi.dat";
}

int CRS_ReadParameterFile(const char* path)
{
    FILE* f = std::fopen(path, "rt");
    if (!f) return 1;
    char line[1024];
    long v = 0;
    int result = 0;
    // Line 1: datum (low 8 bits; an unknown datum is kept and named as unknown).
    if (!std::fgets(line, 1023, f) || !LeadingInt(line, &v)) {
        std::fclose(f);
        return 2;
    }
    CRS_Current.datum = (uint8_t)(v & 0xFF);
    // Line 2: zone.
    if (!std::fgets(line, 1023, f) || !LeadingInt(line, &v)) {
        std::fclose(f);
        return 2;
    }
    if (v < 1 || v > 19) result = 2;
    CRS_Current.zone = (uint8_t)(v & 0xFF);
    // Line 3: map-frame and land scale x 1000.
    if (!std::fgets(line, 1023, f) || !LeadingInt(line, &v) || v <= 0) {
        std::fclose(f);
        return 2;
    }
    CRS_Current.mapScale = CRS_Current.landScale = (float)(v * 0.001);
    // Line 4: control-point scale x 1000; unchanged when line 3 ends the file without a line end.
    if (EndsWithNewline(line)) {
        if (std::fgets(line, 1023, f) && line[0] != '\n' && line[0] != '\0' && LeadingInt(line, &v) &&
            v > 0)
            CRS_Current.controlScale = (float)(v * 0.001);
        else
            CRS_Current.controlScale = 1.0f;
    }
    std::fclose(f);
    return result;
}

int CRS_WriteParameterFile(const char* path)
{
    FILE* f = std::fopen(path, "wt");
    if (!f) return 1;
    std::fprintf(f, "%d\t =0:TKY  =1:JGD2000  =2:JGD2011  =3:WGS84\n", CRS_Current.datum);
    std::fprintf(f, "%d\t 座標系番号\n", CRS_Current.zone);
    std::fprintf(f, "%d\t 図郭・用地の縮尺\n", (int)(CRS_Current.landScale * 1000.0f + 0.5f));
    std::fprintf(f, "%d\t 基準点の縮尺\n", (int)(CRS_Current.controlScale * 1000.0f + 0.5f));
    std::fclose(f);
    return 0;
}

int CRS_LoadAtStartup(const char* path)
{
    CRS_Current.datum = 0;
    CRS_Current.zone = 0;
    CRS_Current.mapScale = 1.0f;
    DWORD attributes = GetFileAttributesA(path);
    int result;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result = 1;
        SetDefaults();
        CRS_WriteParameterFile(path);
        char text[MAX_PATH + 200];
        std::snprintf(text, sizeof text,
                      "測地系の設定ファイル[ %s ]がありません。\n"
                      "JGD2000 12系 縮尺1/500 の既定値で作成しました。",
                      path);
        ShowBox(text, MB_OK | MB_ICONINFORMATION);
    } else {
        result = CRS_ReadParameterFile(path);
        if (result == 2) {
            SetDefaults();
            CRS_WriteParameterFile(path);
            char text[MAX_PATH + 200];
            std::snprintf(text, sizeof text,
                          "測地系の設定ファイル[ %s ]の内容が正しくありません。\n"
                          "JGD2000 12系 縮尺1/500 の既定値で作り直しました。\n"
                          "測地系と座標系を確認してください。",
                          path);
            ShowBox(text, MB_OK | MB_ICONWARNING);
        }
        // A file that exists but cannot be read (result 1) leaves the values as they are.
    }
    CRS_FormatDatumLabel();
    return result;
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
