/*
 * Cuts numbered fields out of a typed text and turns them into real numbers on request.
 */
#include "glib/glib_input_fields.h"
#include "sys/sys_text.h"

int GLIB_GetInputField(int n, const char* text, char* out)
{
    out[0] = 0;
    if (!text || n < 1)
        return 0;
    const char* p = text;
    // Each separator counts, even next to another: in "5,,7" field 2 is empty and gives 0, while
    // field 3 is "7".
    for (int k = 1; k < n; ++k) {
        while (*p && *p != ',' && *p != '/')
            ++p;
        if (!*p)
            return 0;
        ++p;
    }
    while (*p == ' ')
        ++p;
    int i = 0;
    while (p[i] && p[i] != ' ' && p[i] != ',' && p[i] != '/' && i < 255) {
        out[i] = p[i];
        ++i;
    }
    out[i] = 0;
    return i > 0 ? 1 : 0;
}

int GLIB_GetInputNumber(const char* text, int n, double* out)
{
    *out = 0.0;
    char field[256];
    if (!GLIB_GetInputField(n, text, field))
        return 0;
    return SYS_ParseReal(field, out) > 0 ? 1 : 0;
}
