// Web-map links: two run-time buttons of the button bar open the position of a picked point of
// the plan view in one of five web maps in the user's browser. The URL is built from the point
// converted to latitude and longitude in the current datum and zone, and from the extent shown.
#include "map2d/map_view.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "seams/seams_shell.h"
#include "survey3d/crs.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/sys_folder_table.h"
#include "sys/sys_text.h"
#include <cfloat>
#include <cmath>
#include <cstdio>

// Index 0..4 into the captions, base addresses and zoom tables, which must all keep the same
// order.
int MAP_WebMapKind = 0;
// Control id of the button whose caption shows the kind, or -1 while there is no such button.
int MAP_WebMapButtonId = -1;

namespace {
const char* const kCaptions[5] = {" GoogleMap ", " BingMap ", " YahooMap ", " GooMap ", "地理院地図"};
const char* const kBases[5] = {"https://www.google.co.jp/", "https://www.bing.com/", "https://map.yahoo.co.jp/",
                               "https://map.goo.ne.jp/", "https://maps.gsi.go.jp/"};
const double kDegrees = 57.29577951308232;

// Zoom steps of one service. Entries must ascend, because MAP_WebMapZoom takes the first one that
// is large enough, and count must match the number filled in.
struct ZOOM_TABLE {
    int count;
    double k;
    int zoom0;
    double entries[20];
};
const ZOOM_TABLE kZoom[5] = {
    {20, 5, 20, {5, 10, 20, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 250000,
                 500000, 1000000, 2000000}},
    {20, 4, 20, {25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000, 25000, 50000, 100000, 200000, 250000, 500000,
                 1000000, 2500000, 5000000, 10000000}},
    {20, 5, 20, {20, 50, 100, 200, 400, 800, 1000, 3000, 6000, 10000, 20000, 50000, 100000, 200000, 400000, 800000,
                 1000000, 3000000, 6000000, 10000000}},
    {11, 5, 12, {40, 50, 100, 200, 500, 1000, 3000, 6000, 10000, 30000, 50000}},
    {18, 5, 18, {100, 200, 400, 800, 1000, 3000, 6000, 10000, 20000, 50000, 100000, 200000, 400000, 800000, 1000000,
                 3000000, 6000000, 10000000}},
};

// Latitude and longitude in degrees of a view point (x east = plan Y, y north = plan X).
bool ToDegrees(double x, double y, double* lat, double* lon)
{
    // The projection takes north first, so the view's y is passed before its x.
    double phi = 0, lambda = 0;
    CRS_PlaneToLatLon(y, x, &phi, &lambda);
    // Written as negated ranges so that NaN is refused too. Only northern latitudes and longitudes
    // from 0 to a full turn pass; on failure the outputs are left alone.
    if (!(phi >= 0 && phi <= M_PI / 2) || !(lambda >= 0 && lambda <= 2 * M_PI))
        return false;
    *lat = phi * kDegrees;
    *lon = lambda * kDegrees;
    return true;
}

// Linear approximation of the shift from the Tokyo datum to the world datum, in degrees. Latitude
// 35, longitude 135 becomes about 35.00322, 134.99722. Both results need both inputs, so these are
// copied before either is overwritten.
void TokyoToWorld(double* lat, double* lon)
{
    const double a = *lat, b = *lon;
    *lat = a - a * 1.0695e-4 + b * 1.7464e-5 + 0.0046017;
    *lon = b - a * 4.6038e-5 - b * 8.3043e-5 + 0.01004;
}

// The approximate reverse of TokyoToWorld; a round trip comes back close to the start, not exactly
// to it.
void WorldToTokyo(double* lat, double* lon)
{
    const double a = *lat, b = *lon;
    *lat = a * 1.000106961 - b * 1.7467e-5 - 0.004602017;
    *lon = b * 1.000083049 + a * 4.6047e-5 - 0.010041046;
}

// Text beyond 1023 characters is cut off.
CString Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return CString(text);
}

void ReportNoPosition()
{
    MSG_Box(APP_BoxOwner(), "指定位置を緯度経度に変換できません。", "WebMap", MB_ICONEXCLAMATION | MB_TASKMODAL);
}
}  // namespace

const char* MAP_WebMapCaption(int kind) { return (kind >= 0 && kind < 5) ? kCaptions[kind] : ""; }

// A non-empty registry value replaces the built-in address. An unreadable or empty value falls
// back to the table, and an invalid kind gives an empty string.
CString MAP_WebMapBase(int kind)
{
    if (kind < 0 || kind > 4)
        return CString();
    char name[32], value[512] = "";
    snprintf(name, sizeof name, "WEBMAP_BASE_%d", kind);
    // One byte is held back so that there is room for the terminator set below; registry strings
    // need not be stored with one.
    DWORD size = sizeof value - 1;
    HKEY software = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software) == ERROR_SUCCESS &&
        SYS_ReadRegistryValue(name, value, &size, software) == 0 && size > 0) {
        value[size < sizeof value ? size : sizeof value - 1] = 0;
        if (value[0])
            return CString(value);
    }
    return CString(kBases[kind]);
}

// Each step down the table zooms out by one level. For kind 0 and a side of 1000, 200 * 5 is not
// greater but 250 * 5 = 1250 is, so index 6 gives level 20 - 6 = 14. A side beyond the last entry
// gets zoom0 - count.
int MAP_WebMapZoom(int kind, double side)
{
    if (kind < 0 || kind > 4)
        return 0;
    const ZOOM_TABLE& t = kZoom[kind];
    for (int i = 0; i < t.count; ++i)
        if (t.entries[i] * t.k > side)
            return t.zoom0 - i;
    return t.zoom0 - t.count;
}

// Returns only the part after the base address, in the form the chosen service expects. Datum 0
// means Tokyo. An empty result means that the kind is invalid or a needed position could not be
// converted.
CString MAP_BuildWebMapUrl(int kind, int datum, double x1, double y1, double x2, double y2, double px, double py)
{
    const bool point = px != DBL_MAX;
    const bool tokyo = datum == 0;
    double side = std::max(fabs(x2 - x1), fabs(y2 - y1));
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    double plat = 0, plon = 0, clat = 0, clon = 0;
    switch (kind) {
    case 0: {
        if (point) {
            if (!ToDegrees(px, py, &plat, &plon))
                return CString();
            if (tokyo)
                TokyoToWorld(&plat, &plon);
        }
        double lat1, lon1, lat2, lon2;
        // With both corners converted, the extent is passed as a span in degrees. Otherwise the
        // centre alone is tried, with a zoom level from the table in place of the span.
        if (ToDegrees(x1, y1, &lat1, &lon1) && ToDegrees(x2, y2, &lat2, &lon2)) {
            if (tokyo) {
                TokyoToWorld(&lat1, &lon1);
                TokyoToWorld(&lat2, &lon2);
            }
            // The span is 70 percent of the extent, so 0.01 degrees becomes 0.007. The lower limit
            // keeps an extent without width or height from giving a span of zero.
            double slat = std::max(0.7 * fabs(lat2 - lat1), 0.00001), slon = std::max(0.7 * fabs(lon2 - lon1), 0.00001);
            clat = (lat1 + lat2) / 2;
            clon = (lon1 + lon2) / 2;
            if (point)
                return Format("maps?hl=ja&q=%.10f,%.10f%s&ll=%.10f,%.10f&spn=%.10f,%.10f", plat, plon, "", clat, clon,
                              slat, slon);
            return Format("maps?hl=ja&ll=%.10f,%.10f&spn=%.10f,%.10f", clat, clon, slat, slon);
        }
        if (!ToDegrees(cx, cy, &clat, &clon))
            return CString();
        if (tokyo)
            TokyoToWorld(&clat, &clon);
        const int z = MAP_WebMapZoom(0, side);
        if (point)
            return Format("maps?hl=ja&q=%.10f,%.10f%s&ll=%.10f,%.10f&z=%d", plat, plon, "", clat, clon, z);
        return Format("maps?hl=ja&ll=%.10f,%.10f&z=%d", clat, clon, z);
    }
    case 1: {
        const int z = MAP_WebMapZoom(1, side);
        // The point is converted only if there is one, since DBL_MAX is no coordinate.
        if (!ToDegrees(cx, cy, &clat, &clon) || (point && !ToDegrees(px, py, &plat, &plon)))
            return CString();
        if (tokyo) {
            TokyoToWorld(&clat, &clon);
            TokyoToWorld(&plat, &plon);
        }
        if (point)
            return Format("maps/?v=2&cp=%.10f~%.10f&where1=%.10f,%.10f&lvl=%d&sty=r", clat, clon, plat, plon, z);
        return Format("maps/?v=2&cp=%.10f~%.10f&lvl=%d&sty=r", clat, clon, z);
    }
    case 2: {
        const int z = MAP_WebMapZoom(2, side);
        if (!ToDegrees(cx, cy, &clat, &clon) || (point && !ToDegrees(px, py, &plat, &plon)))
            return CString();
        // This service is told the datum by name, so the coordinates go out unshifted.
        const char* d = datum != 0 ? "wgs" : "tky";
        if (point)
            return Format("maps?lat=%.10f&lon=%.10f&hlat=%.10f&hlon=%.10f&type=scroll&z=%d&datum=%s", clat, clon, plat,
                          plon, z, d);
        return Format("maps?lat=%.10f&lon=%.10f&type=scroll&z=%d&datum=%s", clat, clon, z, d);
    }
    case 3: {
        double ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
        if (point) {
            // The address has room for a centre only, so the extent is widened until the point is
            // its centre. With x from 0 to 100 and the point at 30, hx is 70 and the range becomes
            // -40 to 100.
            const double hx = std::max(fabs(px - x1), fabs(x2 - px)), hy = std::max(fabs(py - y1), fabs(y2 - py));
            ax1 = px - hx;
            ax2 = px + hx;
            ay1 = py - hy;
            ay2 = py + hy;
        }
        // The widened extent can be larger than the given one, so the side is measured again
        // before the zoom is chosen.
        side = std::max(ax2 - ax1, ay2 - ay1);
        const int z = MAP_WebMapZoom(3, side);
        if (!ToDegrees((ax1 + ax2) / 2, (ay1 + ay2) / 2, &clat, &clon))
            return CString();
        // The address takes Tokyo coordinates, so here it is the other datums that are shifted.
        if (!tokyo)
            WorldToTokyo(&clat, &clon);
        short ad, am, od, om;
        double as, os;
        // SYS_RadToDms works from radians, hence the division back. Longitude comes first in the
        // address.
        SYS_RadToDms(clat / kDegrees, &ad, &am, &as);
        SYS_RadToDms(clon / kDegrees, &od, &om, &os);
        return Format("map.php?MAP=E%d.%d.%.3fN%d.%d.%.3f&ZM=%d&from=mapb", od, om, os, ad, am, as, z);
    }
    case 4: {
        const int z = MAP_WebMapZoom(4, side);
        if (!ToDegrees(cx, cy, &clat, &clon))
            return CString();
        // Only the level and the centre are passed. A picked point is found in the middle of the
        // map if the caller centres the extent on it, as MAP_WebMapButton does.
        return Format("#%d/%f/%f/&base=std&ls=std&disp=1&vs=c1j0h0k0l0u0t0z0r0s0m0f1", z, clat, clon);
    }
    default:
        return CString();
    }
}

// Returns 0 when the shell opened the path and 1 after showing an error box. ShellExecute reports
// success by a value above 32; smaller values are error codes.
int MAP_OpenWithShell(const char* path)
{
    HINSTANCE r = SEAM_ShellExecuteA(APP_BoxOwner(), NULL, path, NULL, NULL, SW_SHOWDEFAULT);
    if ((INT_PTR)r > 32)
        return 0;
    CString text;
    text.Format("指定ﾌｧｲﾙを開けません。指定ﾌｧｲﾙが所定のﾌｫﾙﾀﾞｰ内に存在しないか、又は\n"
                "指定ﾌｧｲﾙを開くために必要なﾌﾟﾛｸﾞﾗﾑがｲﾝｽﾄｰﾙされていないのが原因です。\n\nファイル [ %s ]",
                path);
    MSG_Box(APP_BoxOwner(), text, "ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ", MB_ICONHAND | MB_TASKMODAL);
    return 1;
}

void MAP_OpenWebMap(int kind, int datum, double x1, double y1, double x2, double y2, double px, double py)
{
    // An invalid kind is left silently here; otherwise its empty path would be reported as a
    // position that cannot be converted.
    if (kind < 0 || kind > 4)
        return;
    CString path = MAP_BuildWebMapUrl(kind, datum, x1, y1, x2, y2, px, py);
    if (path.IsEmpty()) {
        ReportNoPosition();
        return;
    }
    // The two parts are joined as they are, so a base address set in the registry must end with a
    // slash like the built-in ones.
    MAP_OpenWithShell(MAP_WebMapBase(kind) + path);
}

// Asks for a point and opens the current kind of map there. Every path runs through to
// MAP_EndViewCommand, which closes what MAP_BeginViewCommand opened.
void MAP_WebMapButton()
{
    MAP_BeginViewCommand();
    GLIB_ShowMessage("WebMapを表示する位置をヒットして下さい。(ESCｷｰ、右ﾎﾞﾀﾝ:戻り)");
    GLIB_SetGroupLayout(1, -1);
    short code = GLIB_WaitInput();
    GLIB_SetGroupLayout(0, -1);
    GLIB_ShowMessage("");
    const short v = GLIB_Input.endView;
    // Only a mouse hit in one of the graphics windows 5..40 opens a map; after any other input the
    // command just ends.
    if (code == GLIB_INPUT_MOUSE && GLIB_Input.endKind == 1 && v >= 5 && v <= 40) {
        GLIB_REDRAW_STATE saved;
        GLIB_SaveRedrawState(&saved);
        // The picked view's world window as the magnifier answers it (both halves of a
        // comparison together); the link shows a square of its width around the point.
        double x1 = GLIB_Views[v].wx1, y1 = GLIB_Views[v].wy1, x2 = GLIB_Views[v].wx2, y2 = GLIB_Views[v].wy2;
        if (MAP_MagnifierView)
            MAP_MagnifierView->GetViewWindow(v, &x1, &y1, &x2, &y2);
        (void)y1;
        (void)y2;
        // Half the width is used in both directions: a view 400 wide gives h = 200 and a square of
        // 400 centred on the point.
        const double px = GLIB_Input.endX, py = GLIB_Input.endY, h = (x2 - x1) / 2;
        MAP_OpenWebMap(MAP_WebMapKind, CRS_Current.datum, px - h, py - h, px + h, py + h, px, py);
        GLIB_RestoreRedrawState(&saved);
    }
    MAP_EndViewCommand();
}

// Steps to the next kind, from 4 back to 0. The kind changes even when the bar or the button does
// not exist; only the caption update is skipped then.
void MAP_NextWebMapKind()
{
    MAP_WebMapKind = MAP_WebMapKind >= 4 ? 0 : MAP_WebMapKind + 1;
    if (MAP_ButtonBar && MAP_ButtonBar->window && MAP_WebMapButtonId >= 0)
        SetDlgItemTextA(MAP_ButtonBar->window, MAP_WebMapButtonId, MAP_WebMapCaption(MAP_WebMapKind));
}
