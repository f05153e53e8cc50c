// The sheet index of the plan view: a grid of map sheets of fixed ground size laid from an origin,
// each labelled with a column letter and a row number ("B-3"), the quarter-sheet level with the
// quarter number ("B-3(2)").
#include "map2d/map_view.h"
#include "glib/glib.h"
#include "glib/glib_group.h"
#include <cstdio>

// The first two levels give the same ground size: 700 x 500 mm at 1:500 and 350 x 250 mm at 1:1000
// are both 350 x 250 m. The third, 350 x 250 mm at 1:500, covers 175 x 125 m, a quarter of such a
// sheet.
MAP_SHEET_INDEX MAP_SheetIndex = {
    "平面図", 0, 0, 0, 350, 250, 10, 10,
    {{0, 500, 500.0f, 700.0f}, {0, 1000, 250.0f, 350.0f}, {1, 500, 250.0f, 350.0f}},
};
// Counts from 1, with 0 for no index, whereas the functions below take a level index from 0.
BYTE MAP_SheetLevel = 0;
BYTE MAP_SheetLineStyle = 0, MAP_SheetWidthIndex = 1, MAP_SheetLineColour = 1, MAP_SheetQuarterColour = 15,
     MAP_SheetLabelColour = 12;

namespace {
// Line widths of the width indexes 0..15 (drawing units).
const double kWidths[16] = {0, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0, 1.2, 1.5, 2.0};

// Gives the ground width g and height f of one cell: paper millimetres times scale / 1000. It
// returns false for a level outside 0..2 or a size that is not positive, so callers can divide by
// g and f.
bool Level(int level, const MAP_SHEET_LEVEL** out, double* g, double* f)
{
    if (level < 0 || level > 2)
        return false;
    const MAP_SHEET_LEVEL& l = MAP_SheetIndex.levels[level];
    const double d = l.scale / 1000.0;
    *g = l.paperWidth * d;
    *f = l.paperHeight * d;
    *out = &l;
    return *g > 0 && *f > 0;
}
}  // namespace

// Columns count to the right of the origin and rows downwards from it, so the point should lie
// right of and below it. With the default level 2, the point (600, -600) is in column 1 and row 2
// of the 350 x 250 sheets, giving "B-3". An invalid level gives an empty string.
CString MAP_FormatSheetLabel(int level, double x, double y)
{
    const MAP_SHEET_LEVEL* l;
    double g, f;
    if (!Level(level, &l, &g, &f))
        return CString();
    const int m = l->mode & 3;
    const MAP_SHEET_INDEX& s = MAP_SheetIndex;
    // In quarter mode g and f measure a quarter, so a whole sheet is twice as wide and high.
    int column = (int)((x - s.originX) / (m ? 2 * g : g));
    int row = (int)((s.originY - y) / (m ? 2 * f : f));
    int h = column, n = row;
    if (s.swap) {
        h = row;
        n = column;
    }
    char text[64];
    // After Z the letters start again with a number behind them: index 26 gives "A1" and index 27
    // "B1".
    if (h <= 25)
        snprintf(text, sizeof text, "%c-%d", 'A' + h, n + 1);
    else
        snprintf(text, sizeof text, "%c%d-%d", 'A' + h % 26, h / 26, n + 1);
    CString label = text;
    if (m) {
        int q = (int)((x - s.originX) / g), p = (int)((s.originY - y) / f);
        // Quarters are numbered 1 and 2 in the upper half, 3 and 4 in the lower. For (600, -600),
        // q is 600 / 175 = 3 and p is 600 / 125 = 4; odd and even make quarter 2.
        int quarter = (q % 2 == 0) ? (p % 2 == 0 ? 1 : 3) : (p % 2 == 0 ? 2 : 4);
        char part[8];
        snprintf(part, sizeof part, "(%d)", quarter);
        label += part;
    }
    return label;
}

void MAP_DrawSheetIndex(int level)
{
    const MAP_SHEET_LEVEL* l;
    double g, f;
    if (!Level(level, &l, &g, &f))
        return;
    const MAP_SHEET_INDEX& s = MAP_SheetIndex;
    const bool quarters = (l->mode & 3) != 0;
    // Quarter mode draws twice as many cells each way over the same sheets.
    const int columns = s.columns * (quarters ? 2 : 1), rows = s.rows * (quarters ? 2 : 1);
    short view = GLIB_State.currentView < 0 ? 0 : GLIB_State.currentView;
    double width = MAP_SheetWidthIndex <= 15 ? kWidths[MAP_SheetWidthIndex] : 0;
    const double scale = GLIB_GetViewScale(view);
    // Above 1:1000 the width grows with the scale: 0.1 becomes 0.25 at 1:2500.
    if (scale > 1000)
        width *= scale / 1000;
    const double previous = GLIB_SetLineWidth(width);
    const double x0 = s.originX, y0 = s.originY, x1 = x0 + columns * g, y1 = y0 - rows * f;
    for (int i = 0; i <= columns; ++i) {
        // Odd lines run through the middle of a sheet and take the quarter colour; even ones are
        // sheet borders.
        int colour = (quarters && i % 2) ? MAP_SheetQuarterColour : MAP_SheetLineColour;
        GLIB_DrawLine(x0 + i * g, y0, x0 + i * g, y1, MAP_SheetLineStyle, colour);
    }
    for (int j = 0; j <= rows; ++j) {
        int colour = (quarters && j % 2) ? MAP_SheetQuarterColour : MAP_SheetLineColour;
        GLIB_DrawLine(x0, y0 - j * f, x1, y0 - j * f, MAP_SheetLineStyle, colour);
    }
    GLIB_SetLineWidth(0);
    GLIB_ATTR saved;
    GLIB_SaveAttributes(&saved);
    GLIB_SetTextHeight(f / 4);
    GLIB_Attr.text.alignment = 0x20 | 2;
    GLIB_Attr.colour = MAP_SheetLabelColour;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // The label is computed from the cell's centre, so rounding cannot push it into a
            // neighbouring cell.
            const double cx = x0 + (i + 0.5) * g, cy = y0 - (j + 0.5) * f;
            GLIB_DrawText(cx, cy, MAP_FormatSheetLabel(level, cx, cy));
        }
    GLIB_RestoreAttributes(&saved);
    GLIB_SetLineWidth(previous);
}
