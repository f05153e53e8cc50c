// Typed positions: plane X,Y or latitude and longitude converted in the current zone.
#include "glib/glib_position_text.h"
#include "glib/glib_input_fields.h"
#include "survey3d/crs.h"
#include "survey3d/geo_2d.h"
#include "sys/sys_text.h"
#include <cstring>

int SYS_ParsePositionText(double* x, double* y)
{
    const char* text = GLIB_GetTypedText();
    size_t length = strlen(text);
    // The length test keeps a bare prefix out: "BLD/" with nothing after it falls through to the
    // plane branch. Letter case is ignored.
    const bool degrees = length >= 5 && _strnicmp(text, "BLD/", 4) == 0;
    const bool dms = !degrees && length >= 5 && _strnicmp(text, "BL/", 3) == 0;
    if (degrees || dms) {
        const char* rest = text + (degrees ? 4 : 3);
        char field[256];
        double latitude = 0, longitude = 0;
        // Both fields are parsed before anything is written, so on an error x and y keep the
        // caller's values.
        if (!GLIB_GetInputField(1, rest, field) || SYS_ParseReal(field, &latitude) <= 0 ||
            !GLIB_GetInputField(2, rest, field) || SYS_ParseReal(field, &longitude) <= 0) {
            SYS_ShowConversionError("緯度又は経度");
            return 1;
        }
        if (dms) {
            latitude = GEO_DmsToDegrees(latitude);
            longitude = GEO_DmsToDegrees(longitude);
        }
        // The factor is pi/180, because the conversion is given radians. In the "BL/" form 35.30
        // has first become 35.5 degrees.
        CRS_LatLonToPlane(latitude * 0.0174532925199433, longitude * 0.0174532925199433, &CRS_Current, x, y);
        return 0;
    }
    // The marker swaps the two numbers: "@10,20" gives x = 20 and y = 10.
    bool swapped = text[0] == '@' || text[0] == '*';
    const char* rest = swapped ? text + 1 : text;
    double a = 0, b = 0;
    if (GLIB_GetInputNumber(rest, 1, &a) != 1 || GLIB_GetInputNumber(rest, 2, &b) != 1) {
        SYS_ShowConversionError("X or Y 座標値");
        return 1;
    }
    *x = swapped ? b : a;
    *y = swapped ? a : b;
    return 0;
}
