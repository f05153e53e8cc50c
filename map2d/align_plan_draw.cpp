// Plan drawing of alignments (IP polygon, centre line with its curves and line patterns, overlap
// marks, IP marks and names, auxiliary segments, section lines) with its style, and of the
// alignment set that a section layer entry selects.
#include "map2d/align_plan_draw.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "data/cd_group.h"
#include "glib/glib.h"

namespace {

// The plan style and the line patterns hold their defaults from the start (constant
// initialisation), so a dialog that changes them before any alignment exists keeps its choice.
constexpr ALIGN_PLAN_STYLE kDefaultPlanStyle = {
    -1, 0x40bebebe, 0x400a8cfa, 0x400a8cc8, 0x40c81efa, 0x40dcdc14, 0x400000fa, 0x40000000,
    0,  0,          0.1,        0.5,        1.0,        5.0,        2.0};
constexpr ALIGN_LINE_PATTERN kDefaultLinePatterns[7] = {{0, 0, 0},     {100, 100, 0}, {500, 55, 45}, {500, 55, 45},
                                                        {150, 100, 0}, {800, 75, 65}, {800, 75, 65}};

}  // namespace

ALIGN_PLAN_STYLE ALIGN_PlanStyle = kDefaultPlanStyle;
ALIGN_LINE_PATTERN ALIGN_LinePatterns[7] = {
    kDefaultLinePatterns[0], kDefaultLinePatterns[1], kDefaultLinePatterns[2], kDefaultLinePatterns[3],
    kDefaultLinePatterns[4], kDefaultLinePatterns[5], kDefaultLinePatterns[6]};

void ALIGN_InitLinePatterns() { memcpy(ALIGN_LinePatterns, kDefaultLinePatterns, sizeof kDefaultLinePatterns); }

int ALIGN_PatternPeriod(int kind)
{
    if (kind < 1 || kind > 6)
        return 0;
    const ALIGN_LINE_PATTERN& p = ALIGN_LinePatterns[kind];
    switch (kind) {
    case 1:
    case 4:
        return p.dash + p.gap;
    case 2:
    case 5:
        return p.dash + 2 * p.gap + p.dot;
    default:
        return p.dash + 3 * p.gap + 2 * p.dot;
    }
}

void ALIGN_InitPlanStyle()
{
    ALIGN_PlanStyle = kDefaultPlanStyle;
    ALIGN_InitLinePatterns();
}

namespace {

struct Clip {
    double xmin, ymin, xmax, ymax;  // drawing coordinates
    bool Inside(double x, double y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
};

Clip CurrentClip()
{
    short v = GLIB_State.currentView >= 0 && GLIB_State.currentView < GLIB_VIEW_COUNT ? GLIB_State.currentView : 0;
    const GLIB_VIEW& view = GLIB_Views[v];
    Clip c = {fmin(view.wx1, view.wx2), fmin(view.wy1, view.wy2), fmax(view.wx1, view.wx2), fmax(view.wy1, view.wy2)};
    return c;
}

// Pattern lengths in world units for the current view.
struct Pattern {
    int kind;          // 0 solid
    double dash, gap, dot;
    double cap;        // half the line's width: the round ends of a wide line reach that far
    double Period() const
    {
        if (kind == 1 || kind == 4)
            return dash + gap;
        if (kind == 2 || kind == 5)
            return dash + 2 * gap + dot;
        return dash + 3 * gap + 2 * dot;
    }
};

Pattern CurrentPattern()
{
    Pattern p = {ALIGN_PlanStyle.patternKind, 0, 0, 0, 0};
    if (p.kind < 1 || p.kind > 6) {
        p.kind = 0;
        return p;
    }
    const Clip c = CurrentClip();
    const double mm = GLIB_GetViewportWidthMm(-1);
    double s = mm > 0 ? (c.xmax - c.xmin) * 1000.0 / mm : 0.0;
    double k = s > 1000.0 ? s * 0.001 * 0.01 : 0.01;
    const ALIGN_LINE_PATTERN& lp = ALIGN_LinePatterns[p.kind];
    p.dash = lp.dash * k;
    p.gap = lp.gap * k;
    p.dot = lp.dot * k;
    if (!(p.Period() > 0))
        p.kind = 0;
    // The centre line's width is in millimetres on the screen; a line wider than a pixel has
    // round ends, which would close the gaps: each piece is drawn that much shorter.
    const int pixels = (int)(ALIGN_PlanStyle.centreLineWidth * GLIB_State.pixPer100mm * 0.01 + 0.5);
    if (pixels > 1)
        p.cap = 0.5 * pixels * GLIB_GetWorldPerPixel(-1);
    return p;
}

// A piece from..to of a pattern, shortened at both ends by the line's round ends (a piece
// shorter than them becomes a dot at its middle).
void ShortenPiece(const Pattern& p, double* from, double* to)
{
    const double middle = (*from + *to) / 2, half = (*to - *from) / 2 - p.cap;
    *from = middle - (half > 0 ? half : 0);
    *to = middle + (half > 0 ? half : 0);
}

// The pieces of one period that are drawn: (start, end) offsets within the period.
int PatternPieces(const Pattern& p, double* from, double* to)
{
    int n = 0;
    from[n] = 0, to[n] = p.dash, ++n;
    double at = p.dash + p.gap;
    const int dots = (p.kind == 1 || p.kind == 4) ? 0 : (p.kind == 2 || p.kind == 5) ? 1 : 2;
    for (int d = 0; d < dots; ++d) {
        from[n] = at, to[n] = at + p.dot, ++n;
        at += p.dot + p.gap;
    }
    return n;
}

void Segment(double x1, double y1, double x2, double y2, int colour)
{
    // Survey (X, Y) to drawing (Y, X).
    GLIB_DrawLine(y1, x1, y2, x2, 0, colour);
}

void Straight(double x1, double y1, double x2, double y2, int colour, const Pattern& p)
{
    const double len = hypot(x2 - x1, y2 - y1);
    if (!(len > 0))
        return;
    if (p.kind == 0) {
        Segment(x1, y1, x2, y2, colour);
        return;
    }
    double count = floor(len / p.Period() + 0.01 + 0.5);
    if (count < 1)
        count = 1;
    const double scale = len / (count * p.Period());
    double from[3], to[3];
    const int pieces = PatternPieces(p, from, to);
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    for (int c = 0; c < (int)count; ++c) {
        const double base = c * p.Period() * scale;
        for (int k = 0; k < pieces; ++k) {
            double a = base + from[k] * scale, b = base + to[k] * scale;
            ShortenPiece(p, &a, &b);
            Segment(x1 + ux * a, y1 + uy * a, x1 + ux * b, y1 + uy * b, colour);
        }
    }
}

// A curve between two stations, drawn as chords through the points at the stations.
void Curve(const ALIGN_RECORD& a, double s0, double s1, int colour, const Pattern& p, double step, int* hint)
{
    if (!(s1 > s0))
        return;
    auto point = [&](double s, double* x, double* y) {
        double az;
        ALIGN_PointAtStation(&a, 1, hint, s, x, y, &az);
    };
    auto run = [&](double from, double to) {
        if (!(to > from))
            return;
        if (p.kind != 0)
            ShortenPiece(p, &from, &to);
        int n = (int)ceil((to - from) / step);
        if (n < 1)
            n = 1;
        if (n > 100000)
            n = 100000;
        double px, py;
        point(from, &px, &py);
        for (int k = 1; k <= n; ++k) {
            double s = k == n ? to : from + (to - from) * k / n, x, y;
            point(s, &x, &y);
            Segment(px, py, x, y, colour);
            px = x, py = y;
        }
    };
    if (p.kind == 0) {
        run(s0, s1);
        return;
    }
    double from[3], to[3];
    const int pieces = PatternPieces(p, from, to);
    // Half a dash at the start, then whole periods.
    double at = s0 - p.dash / 2;
    for (int guard = 0; at < s1 && guard < 1000000; ++guard) {
        for (int k = 0; k < pieces; ++k)
            run(fmax(s0, at + from[k]), fmin(s1, at + to[k]));
        at += p.Period();
    }
}

// The centre line from the exact parts: straights as lines, arcs and clothoids through their
// points.
void DrawParts(const ALIGN_RECORD& a, const Clip& clip, const Pattern& pattern, double step)
{
    const ALIGN_PLAN_STYLE& st = ALIGN_PlanStyle;
    int hint = 0;
    const bool boxed = a.partBoxes.GetSize() == a.parts.GetSize();
    for (INT_PTR j = 0; j < a.parts.GetSize(); ++j) {
        const ALIGN_PART& p = a.parts[j];
        if (boxed) {
            // Parts wholly outside the view are left out (boxes are in survey X, Y).
            const ALIGN_PART_BOX& b = a.partBoxes[j];
            if (b.maxY < clip.xmin || b.minY > clip.xmax || b.maxX < clip.ymin || b.minX > clip.ymax)
                continue;
        }
        if (p.kind == ALIGN_PART_STRAIGHT)
            Straight(p.x, p.y, p.ex, p.ey, st.straightColour, pattern);
        else
            Curve(a, p.station, p.station + p.length, p.kind == ALIGN_PART_ARC ? st.arcColour : st.clothoidColour,
                  pattern, step, &hint);
    }
}

// The centre line from the elements: straights between them, each curve through its key points.
void DrawElements(const ALIGN_RECORD& a, const Clip& clip, const Pattern& pattern, double step)
{
    const ALIGN_PLAN_STYLE& st = ALIGN_PlanStyle;
    const INT_PTR n = a.elements.GetSize();
    const ALIGN_ELEMENT* E = a.elements.GetData();
    int hint = 1;
    double cx = E[0].px[0], cy = E[0].py[0];
    for (INT_PTR i = 1; i < n; ++i) {
        const ALIGN_ELEMENT& e = E[i];
        const int k = ALIGN_Kind(e);
        double sx, sy, sa, ss;
        ALIGN_ElementStart(e, &sx, &sy, &sa, &ss);
        if (i == n - 1 || k == ALIGN_END_POINT || k == ALIGN_ANGLE_POINT) {
            Straight(cx, cy, e.ipX, e.ipY, st.straightColour, pattern);
            cx = e.ipX, cy = e.ipY;
            continue;
        }
        Straight(cx, cy, sx, sy, st.straightColour, pattern);
        double ex, ey, ea, es;
        ALIGN_ElementEnd(e, &ex, &ey, &ea, &es);
        cx = ex, cy = ey;
        if (k == ALIGN_CIRCLE) {
            Curve(a, e.s[1], e.s[2], st.arcColour, pattern, step, &hint);
            continue;
        }
        // A clothoid curve wholly to one side of the view is left out.
        const double xs[3] = {e.ipY, e.py[0], e.py[3]};
        const double ys[3] = {e.ipX, e.px[0], e.px[3]};
        bool left = true, right = true, below = true, above = true;
        for (int j = 0; j < 3; ++j) {
            left = left && xs[j] < clip.xmin;
            right = right && xs[j] > clip.xmax;
            below = below && ys[j] < clip.ymin;
            above = above && ys[j] > clip.ymax;
        }
        if (left || right || below || above)
            continue;
        Curve(a, e.s[0], e.s[1], st.clothoidColour, pattern, step, &hint);
        Curve(a, e.s[1], e.s[2], st.arcColour, pattern, step, &hint);
        Curve(a, e.s[2], e.s[3], st.clothoidColour, pattern, step, &hint);
    }
}

void DrawAlignment(const ALIGN_SET* set, INT_PTR index, const Clip& clip)
{
    const ALIGN_RECORD& a = set->alignments[index];
    const ALIGN_PLAN_STYLE& st = ALIGN_PlanStyle;
    const INT_PTR n = a.elements.GetSize();
    if ((a.flags & (ALIGN_IN_USE | ALIGN_SHOWN)) != (ALIGN_IN_USE | ALIGN_SHOWN) || (n < 1 && a.parts.GetSize() == 0))
        return;
    const ALIGN_ELEMENT* E = a.elements.GetData();
    if (a.flags & ALIGN_DRAW_IP_POLYGON) {
        double w = GLIB_SetLineWidthMm(st.ipPolygonWidth);
        for (INT_PTR i = 0; i + 1 < n; ++i)
            GLIB_DrawLine(E[i].ipY, E[i].ipX, E[i + 1].ipY, E[i + 1].ipX, st.ipPolygonStyle, st.ipPolygonColour);
        GLIB_SetLineWidth(w);
    }
    const bool centreLine = (a.flags & ALIGN_DRAW_CENTRE_LINE) && index != st.excludedAlignment;
    if (centreLine && (a.parts.GetSize() > 0 || n >= 2)) {
        double w = GLIB_SetLineWidthMm(st.centreLineWidth);
        const Pattern pattern = CurrentPattern();
        double step = 10.0 * GLIB_GetWorldPerPixel(-1);
        if (!(step > 0))
            step = 1.0;
        if (a.parts.GetSize() > 0)
            DrawParts(a, clip, pattern, step);
        else
            DrawElements(a, clip, pattern, step);
        GLIB_SetLineWidth(w);
    }
    if ((a.flags & ALIGN_MARK_OVERLAPS) && a.parts.GetSize() == 0)
        for (INT_PTR i = 1; i + 1 < n; ++i) {
            const ALIGN_ELEMENT& e = E[i];
            const ALIGN_ELEMENT& f = E[i + 1];
            if (ALIGN_Kind(e) < ALIGN_CIRCLE && ALIGN_Kind(f) < ALIGN_CIRCLE)
                continue;
            // Tangents that overlap by more than rounding leave no straight between the curves.
            if (e.outLength - e.cl[1].T - f.cl[0].T >= -1e-6 * (1.0 + e.outLength))
                continue;
            double ex, ey, ea, es, sx, sy, sa, ss;
            ALIGN_ElementEnd(e, &ex, &ey, &ea, &es);
            ALIGN_ElementStart(f, &sx, &sy, &sa, &ss);
            GLIB_DrawMark(ey, ex, 1, st.checkColour, -1, st.checkMarkSize, -1.0);
            GLIB_DrawMark(sy, sx, 1, st.checkColour, -1, st.checkMarkSize, -1.0);
        }
    if (a.flags & ALIGN_DRAW_IP_MARKS) {
        double h = GLIB_SetTextHeight(st.ipNameHeight);
        int colour = GLIB_Attr.colour;
        GLIB_Attr.colour = st.ipMarkColour;
        for (INT_PTR i = 0; i < n; ++i) {
            if (!clip.Inside(E[i].ipY, E[i].ipX))
                continue;
            GLIB_DrawMark(E[i].ipY, E[i].ipX, 1, st.ipMarkColour, -1, st.ipMarkSize, -1.0);
            GLIB_DrawText(E[i].ipY, E[i].ipX, E[i].name);
        }
        GLIB_Attr.colour = colour;
        GLIB_SetTextHeight(h);
    }
}

}  // namespace

void ALIGN_DrawPlan(ALIGN_SET* set)
{
    if (!set)
        return;
    const Clip clip = CurrentClip();
    for (INT_PTR i = 0; i < set->alignments.GetSize(); ++i)
        DrawAlignment(set, i, clip);
    const ALIGN_PLAN_STYLE& st = ALIGN_PlanStyle;
    for (INT_PTR i = 0; i < set->auxSegments.GetSize(); ++i) {
        const ALIGN_SEGMENT& s = set->auxSegments[i];
        GLIB_DrawMark(s.y2, s.x2, 1, st.checkColour, -1, st.checkMarkSize, -1.0);
        double w = GLIB_SetLineWidthMm(0.01);
        GLIB_DrawLine(s.y2, s.x2, s.y1, s.x1, 0, st.checkColour);
        GLIB_SetLineWidth(w);
    }
    for (INT_PTR i = 0; i < set->sectionLists.GetSize(); ++i)
        SEC_DrawSectionLines(&set->sectionLists[i]);
}

void SEC_DrawSectionLines(const SECTION_LIST* list)
{
    const ALIGN_PLAN_STYLE& st = ALIGN_PlanStyle;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
        const SECTION_RECORD& s = (*list)[i];
        GLIB_DrawMark(s.y, s.x, s.flag ? 2 : 1, st.checkColour, st.checkColour, st.checkMarkSize, -1.0);
        double width = GLIB_SetLineWidthMm(0.01);
        GLIB_DrawLine(s.leftY, s.leftX, s.rightY, s.rightX, 0, 0x400000ff);
        GLIB_SetLineWidth(width);
        GLIB_DrawMark(s.leftY, s.leftX, 1, 0x400000ff, 0x400000ff, st.checkMarkSize, -1.0);
        GLIB_DrawMark(s.rightY, s.rightX, 1, 0x400000ff, 0x400000ff, st.checkMarkSize, -1.0);
    }
}

void ALIGN_DrawSectionEntry(SECTION_GROUP_RECORD* group, short route, short set)
{
    CD_SET* s = CD_FindSetOfGroup(group, route, set);
    if (s)
        ALIGN_DrawPlan(&s->align);
}
