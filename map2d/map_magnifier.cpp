// The magnifier's view object: its control bar (the magnification and seven picture cells), its
// redraw of the magnifier window, and the comparison of the current display design with the
// comparison design side by side, one above the other, split by a movable line or inside a lens.
#include "map2d/map_view.h"
#include "map2d/design_list.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_msgline.h"
#include "seams/seams_glib.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "ui/tedit.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Shows one drawing under two sets of design settings in the same window by swapping the settings
// around ordinary redraws. A redraw reaches Hook, then Redraw and DrawViews, which choose a plain
// draw, MAP_DrawSideBySide or MAP_DrawSwipe; these end in the redraw function that was in place
// before the hook. Clicks on the bar go through MAP_SetComparisonMode, which rearranges views 9
// and 10 and then redraws by the same path. The mode, the comparison flag and the split ratios sit
// in g_magnifier, which these functions share. MAP_InstallMagnifierView has to run first, since it
// saves that earlier redraw function.
DESIGN_LIST_CLASS* MAP_DesignList = nullptr;

namespace {
MAGNIFIER_VIEW_CLASS g_magnifier;

// The bar's cells: the label, the factor, the seven pictures.
const int kLabelCell = 0, kFactorCell = 1, kFirstPicture = 2, kPictures = 7;
// In character columns: the label takes 0 to 5, the factor 6 to 15, and the pictures start at 17,
// 20 and so on up to 35. With a step of 3 and a width of 2, one blank column follows each picture,
// so the bar is 17 + 3 * 7 = 38 columns wide.
const int kFactorColumn = 6, kFactorWidth = 10, kFirstPictureColumn = 17, kPictureStep = 3, kPictureWidth = 2;
const int kBarColumns = kFirstPictureColumn + kPictureStep * kPictures;

// Counter ticks turned into milliseconds, used here for the timing traces. A frequency of zero
// would mean a division by zero, so GetTickCount stands in then.
double Milliseconds()
{
    LARGE_INTEGER f, c;
    SEAM_QueryPerformanceFrequency(&f);
    SEAM_QueryPerformanceCounter(&c);
    return f.QuadPart ? (double)c.QuadPart * 1000.0 / (double)f.QuadPart : GetTickCount();
}

// Without a design list both functions give -1, the same value the callers test for "no design
// chosen".
int CurrentDesign() { return MAP_DesignList ? MAP_DesignList->current : -1; }
int ComparisonDesign() { return MAP_DesignList ? MAP_DesignList->second : -1; }

// Null entries are skipped, so a record array may have gaps.
void ApplyAll(CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records)
{
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        if (records[i])
            records[i]->Apply(1);
}

// Height / width of the magnifier window's client area.
double Aspect()
{
    // Tries the client area first, then the size stored for the device slot, then the shape of
    // view 9's viewport, and gives 1 if that has no width. A client area of 800 by 600 gives 0.75,
    // so the whole window is the viewport 0, 0 to 1, 0.75.
    const GLIB_VIEW& v = GLIB_Views[9];
    const int slot = v.window;
    if (slot > 0 && slot < APP_DEVICE_SLOT_COUNT && APP_DeviceSlot[slot].window) {
        // A slot bound to a memory or printer device has no window: its size stands for it.
        RECT rc = {};
        if (GetClientRect(APP_DeviceSlot[slot].window, &rc) && rc.right > 0)
            return (double)rc.bottom / rc.right;
        if (APP_DeviceSlot[slot].width > 0)
            return (double)APP_DeviceSlot[slot].height / APP_DeviceSlot[slot].width;
    }
    return v.vx2 > v.vx1 ? (v.vy2 - v.vy1) / (v.vx2 - v.vx1) : 1;
}

// Joins the views of the shown windows of group 0 into view group 5 (so that marks and cursor
// drawing reach all of them) and rebuilds the draw list.
void JoinGroupViews()
{
    // Window k of the group belongs to view 5 + k, so windows[4] goes with view 9 and windows[5]
    // with view 10. A slot of -1 keeps a view out, which is how DetachComparisonView takes view 10
    // out of the join.
    for (int k = 0; k < 6; ++k) {
        const GLIB_GROUP_WINDOW& w = GLIB_Groups[0].windows[k];
        short v = (short)(5 + k);
        if (w.slot >= 0 && w.shown && GLIB_Views[v].defined)
            GLIB_Views[v].group = 5;
    }
    GLIB_RebuildDrawList();
}

// View 10 off the magnifier window: its place in group 0 freed.
void DetachComparisonView()
{
    if (GLIB_Views[10].defined)
        GLIB_CloseView(10);
    GLIB_Groups[0].windows[5].slot = -1;
    GLIB_Groups[0].windows[5].shown = 0;
    GLIB_RebuildDrawList();
}

// Puts view 10 into the same window as view 9 and enters it in group 0, but leaves its viewport
// and world window for the caller to set. The view that was selected before is selected again.
// JoinGroupViews must follow, as the group number is not set here.
void AttachComparisonView()
{
    const short slot = GLIB_Views[9].window;
    short previous = GLIB_State.currentView;
    GLIB_SetViewWindowNo(10, slot);
    GLIB_SelectView(10);
    GLIB_ResetViewport(10);
    // Input in view 10 has to end on the same events as in view 9, because the user sees both as
    // one window.
    for (int k = 0; k < 3; ++k)
        GLIB_EndFlags[10][k] = GLIB_EndFlags[9][k];
    if (previous >= 0 && previous != 10)
        GLIB_SelectView(previous);
    GLIB_Groups[0].windows[5].slot = slot;
    GLIB_Groups[0].windows[5].shown = 1;
}

// View 9 over the whole magnifier window at its present scale, centred where it was.
void WholeWindow()
{
    GLIB_VIEW& m = GLIB_Views[9];
    const double h = Aspect();
    // World units per unit of viewport width. If view 9 fills the left half (0 to 0.5) and shows
    // 100 units, v is 200, and the window set below is 200 units wide over a viewport of width 1:
    // the same scale. These values are taken before the viewport changes, since m refers to the
    // live view.
    const double v = m.vx2 > m.vx1 ? (m.wx2 - m.wx1) / (m.vx2 - m.vx1) : (m.wx2 - m.wx1);
    const double cx = (m.wx1 + m.wx2) / 2, cy = (m.wy1 + m.wy2) / 2;
    GLIB_SetViewport(9, 0, 0, 1, h);
    GLIB_SetWindow(9, cx - v / 2, cy - h * v / 2, cx + v / 2, cy + h * v / 2);
}

// Draws one cell of the bar's body and presents it at once. The bar's current row set is switched
// for the call and put back, so input in progress keeps its place. Callers change the object's
// state first, because DrawIcon reads it while drawing.
void RedrawCell(int cell)
{
    TEDIT_WINDOW* bar = g_magnifier.bar;
    if (!bar)
        return;
    TEDIT_ROW_SET* saved = bar->current;
    bar->current = &bar->body;
    TEDIT_DrawCell(bar, 0, 0, cell);
    bar->current = saved;
    GLIB_FlushDrawing();
    GLIB_PresentBackBuffer(bar->view);
}

// Redraws the magnifier window through the library (and so through the view object's hook).
void RedrawMagnifier()
{
    // GLIB_CurrentWindow is set to 9 just for the redraw and then given back, so a caller working
    // in another window is not disturbed.
    short keep = GLIB_CurrentWindow;
    GLIB_CurrentWindow = 9;
    GLIB_RedrawWindow();
    GLIB_CurrentWindow = keep;
    GLIB_FlushDrawing();
    GLIB_InvalidateWindow(-1);
    if (g_magnifier.bar)
        TEDIT_RedrawSet(g_magnifier.bar, 1);
}

// Runs the drawing with the view selected and drawing alone (its group set to itself for it).
template <class F>
void InViewAlone(short view, F draw)
{
    // While the view shares group 5, drawing would reach the other views of that group as well;
    // with the group set to its own number it stays in this view. The draw list is rebuilt after
    // each change of group, and the pending drawing is flushed before the old group returns.
    short group = GLIB_Views[view].group;
    GLIB_Views[view].group = view;
    GLIB_RebuildDrawList();
    short previous = GLIB_SelectView(view);
    draw();
    GLIB_FlushDrawing();
    if (previous >= 0 && previous != view)
        GLIB_SelectView(previous);
    GLIB_Views[view].group = group;
    GLIB_RebuildDrawList();
}

// Draws one view alone with the full-redraw function.
void DrawAlone(short view)
{
    // Calls the saved redraw function directly. Going through GLIB_RedrawHook here would enter
    // Hook again and never end.
    InViewAlone(view, [] {
        if (g_magnifier.fullRedraw)
            g_magnifier.fullRedraw();
    });
}

// A line in the current view: solid in colour 7, then dashed (style 1) in colour 0.
void SplitLine(int n, const double* xs, const double* ys)
{
    GLIB_DrawPolyline(n, xs, ys, 0, 7);
    GLIB_DrawPolyline(n, xs, ys, 1, 0);
}

// Cursor callback set by MAP_SetComparisonMode while the line or lens is being moved. It turns the
// cursor's world position into a share of the view and redraws: in a window from 0 to 200, x = 50
// gives splitX = 0.25. This relies on MAP_DrawSwipe putting the whole world window back after each
// draw.
void MoveSplitLine(short view, double x, double y)
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    // The cursor hook runs when the cursor is drawn and again when it is erased at the same
    // place: only a new place moves the line.
    static double lastX = NAN, lastY = NAN;
    // A cursorToggle of 0 marks the start of a new move. NaN compares unequal to every number, so
    // the first position is taken even if it equals the last one of the previous move.
    if (m.cursorToggle == 0) {
        lastX = lastY = NAN;
        m.cursorToggle = 1;
    }
    if (x == lastX && y == lastY)
        return;
    lastX = x;
    lastY = y;
    if (view != 9 && view != 10)
        return;
    const GLIB_VIEW& v = GLIB_Views[view];
    // Keeps at least one hundredth of the view on each side of the line, so neither part in
    // MAP_DrawSwipe shrinks to zero width or height.
    auto clamp = [](double r) { return r < 0.01 ? 0.01 : r > 0.99 ? 0.99 : r; };
    const double fx = v.wx2 > v.wx1 ? (x - v.wx1) / (v.wx2 - v.wx1) : 0.5;
    const double fy = v.wy2 > v.wy1 ? (y - v.wy1) / (v.wy2 - v.wy1) : 0.5;
    if (m.mode == 3)
        m.splitX = clamp(fx);
    else if (m.mode == 4)
        m.splitY = clamp(fy);
    else if (m.mode == 5) {
        m.lensX = clamp(fx);
        m.lensY = clamp(fy);
    } else
        return;
    DIAG_Trace("MagnifierSplit %d %.4f %.4f %.4f %.4f\n", m.mode, m.splitX, m.splitY, m.lensX, m.lensY);
    RedrawMagnifier();
}

// Draw callback of the picture cells; cells before the first picture or past the last are ignored.
// Colour 9 stands for the current design and 10 for the comparison design, laid out as the mode
// will show them. Pixel rows count upwards, so my to y2 is the upper half.
void DrawIcon(TEDIT_WINDOW* w, int set, int row, int cell)
{
    const int n = cell - kFirstPicture;
    if (n < 0 || n >= kPictures)
        return;
    int r[4];
    if (!TEDIT_GetCellRect(w, set, row, cell, r))
        return;
    // A square in the cell, one pixel inside its rectangle.
    int side = (r[2] - r[0]) < (r[3] - r[1]) ? (r[2] - r[0]) : (r[3] - r[1]);
    // A cell of 20 by 16 pixels gives a side of 16 - 2 = 14, placed 3 pixels in from the left and
    // 1 from the bottom. The minimum of 6 keeps the picture recognisable in a very small cell,
    // where it may then reach past the rectangle.
    side -= 2;
    if (side < 6)
        side = 6;
    const int x1 = r[0] + ((r[2] - r[0]) - side) / 2, y1 = r[1] + ((r[3] - r[1]) - side) / 2;
    const int x2 = x1 + side, y2 = y1 + side, mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const int current = 9, other = 10;
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    double width = GLIB_SetLineWidth(0);
    switch (n) {
    case 0: {
        // The first picture shows which design is on; the other modes set the comparison flag too,
        // so it has the comparison colour in them as well.
        int c = m.comparison ? other : current;
        GLIB_DrawRectanglePixels(x1, y1, x2, y2, 0, c, c);
        break;
    }
    case 1:
    case 3:
        GLIB_DrawRectanglePixels(x1, y1, mx, y2, 0, current, current);
        GLIB_DrawRectanglePixels(mx, y1, x2, y2, 0, other, other);
        GLIB_DrawLinePixels(mx, y1, mx, y2, 0);
        break;
    case 2:
    case 4:
        GLIB_DrawRectanglePixels(x1, my, x2, y2, 0, current, current);
        GLIB_DrawRectanglePixels(x1, y1, x2, my, 0, other, other);
        GLIB_DrawLinePixels(x1, my, x2, my, 0);
        break;
    case 5: {
        const int q = side / 4;
        GLIB_DrawRectanglePixels(x1, y1, x2, y2, 0, current, current);
        GLIB_DrawRectanglePixels(x1 + q, y1 + q, x2 - q, y2 - q, 0, other, other);
        GLIB_DrawRectanglePixels(mx, my, mx, my, 0, 0, 0);
        break;
    }
    case 6: {
        // The cross changes colour while a move is in progress, which is why MAP_SetComparisonMode
        // redraws this cell before and after the wait.
        const int c = m.moving ? 7 : 0;
        GLIB_DrawRectanglePixels(x1, y1, x2, y2, 0, 15, 15);
        GLIB_DrawLinePixels(x1 + 1, my, x2 - 1, my, c);
        GLIB_DrawLinePixels(mx, y1 + 1, mx, y2 - 1, c);
        break;
    }
    }
    // The frame of every picture.
    GLIB_DrawLinePixels(x1, y1, x2, y1, 0);
    GLIB_DrawLinePixels(x2, y1, x2, y2, 0);
    GLIB_DrawLinePixels(x2, y2, x1, y2, 0);
    GLIB_DrawLinePixels(x1, y2, x1, y1, 0);
    GLIB_SetLineWidth(width);
}

// Cells 2 to 8 become 0 to 6. The values 0 to 5 are modes, while 6 starts moving the line or lens
// and leaves the mode as it is.
short PictureClick(TEDIT_WINDOW*, int, int, int cell, char*)
{
    MAP_SetComparisonMode(cell - kFirstPicture);
    return 0;
}

// A typed factor: stored when it lies in range (the cell keeps the value shown then).
short FactorTyped(TEDIT_WINDOW* w, int, int, int, char* text)
{
    if (!text) {
        // A click on the factor: the bar takes the typing until the value is entered (Esc
        // leaves it as it was).
        const unsigned short saved = w->flags & TEDIT_END_ON_COMMIT;
        // With this flag TEDIT_RunInput returns once a value is entered. The flag's earlier state
        // is kept and put back afterwards, so a nested use does not clear it for an outer one.
        w->flags |= TEDIT_END_ON_COMMIT;
        w->current = &w->body;
        w->body.cursorRow = 0;
        w->body.cursorCell = (int16_t)kFactorCell;
        DIAG_Trace("MagnifierFactorInput 1\n");
        TEDIT_RunInput(w);
        // The bar can be destroyed while the input runs, for instance by MAP_RemoveMagnifierView.
        // The pointer is therefore compared with the present bar before w is touched again.
        if (g_magnifier.bar == w)
            w->flags = (unsigned short)((w->flags & ~TEDIT_END_ON_COMMIT) | saved);
        DIAG_Trace("MagnifierFactorInput 0\n");
        return 0;
    }
    char* end = nullptr;
    double value = strtod(text, &end);
    while (end && *end == ' ')
        ++end;
    // Trailing blanks are accepted, other trailing text is not: "12  " passes and "12x" is
    // refused. Blank text gives 0 and fails the range test, and the negated form of that test
    // refuses NaN as well. A refusal returns 1, an accepted value 0.
    if (!end || *end || !(value >= 0.00001 && value <= 999999)) {
        GLIB_ShowMessageBeep(1, "倍率は 0.00001 から 999999 までです。");
        DIAG_Trace("MagnifierFactorRefused\n");
        return 1;
    }
    MAP_SetMagnification(value);
    return 0;
}

// Five significant digits for display: 12.3456789 appears as 12.346, while MAP_MagnifierFactor
// keeps the full value.
void FactorText(char* out, size_t n, double f) { snprintf(out, n, "%.5g", f); }

// The library's hook is a plain function pointer, so this function passes the call on to the
// object. Its address also serves to tell whether the hook is installed.
void Hook() { g_magnifier.Redraw(); }
}  // namespace

// Points to a static object, so it must not be deleted.
MAGNIFIER_VIEW_CLASS* MAP_MagnifierView = &g_magnifier;

MAGNIFIER_VIEW_CLASS::~MAGNIFIER_VIEW_CLASS() {}

// Builds the bar as a single row: three cell descriptions, one layout that uses the third for all
// seven pictures, then the row's text. An existing bar or a null window makes it do nothing, so it
// can be called again. If the window cannot be created, bar stays null and the other functions
// work without it.
void MAGNIFIER_VIEW_CLASS::CreateBar(HWND window, short)
{
    if (bar || !window)
        return;
    TEDIT_WINDOW_DESC d = {};
    d.parent = window;
    d.style = 0;
    d.columns = (int16_t)kBarColumns;
    d.bodyRows = 1;
    d.capacity = 1;
    TEDIT_WINDOW* w = TEDIT_CreateWindow(&d);
    if (!w)
        return;
    TEDIT_CELL_DESC c[3];
    memset(c, 0, sizeof c);
    c[0].number = 0;
    c[0].type = 1;
    c[0].width = (uint16_t)kFactorColumn;
    c[0].textColour = 0;
    c[0].bkColour = 15;
    c[1].number = 1;
    c[1].type = 21;
    c[1].width = (uint16_t)kFactorWidth;
    c[1].decimals = 5;
    c[1].textColour = 0;
    c[1].bkColour = 15;
    c[1].alignment = 1;
    c[1].flags = TEDIT_CELL_INPUT;
    // Any number reaches the callback, which refuses one out of range with a message.
    c[1].minimum = -1e300;
    c[1].maximum = 1e300;
    c[1].callback = FactorTyped;
    c[2].number = 2;
    c[2].type = 1;
    c[2].width = (uint16_t)kPictureWidth;
    c[2].textColour = 0;
    c[2].bkColour = 15;
    c[2].flags = TEDIT_CELL_PICK;
    c[2].drawCallback = DrawIcon;
    c[2].callback = PictureClick;
    for (const TEDIT_CELL_DESC& e : c)
        TEDIT_DefineCellAttr(w, &e);
    TEDIT_LAYOUT_DESC l;
    memset(&l, 0, sizeof l);
    l.number = 0;
    l.textColour = 0;
    l.bkColour = 15;
    l.cells[0] = {0, 0};
    l.cells[1] = {1, (int16_t)kFactorColumn};
    for (int i = 0; i < kPictures; ++i)
        l.cells[2 + i] = {2, (int16_t)(kFirstPictureColumn + kPictureStep * i)};
    // Marks the entry after the last picture. Left at the zero from memset, it would carry
    // attribute 0, which is the label's.
    l.cells[2 + kPictures].attr = 255;
    TEDIT_DefineRowLayout(w, &l);
    char text[kBarColumns + 1];
    memset(text, ' ', kBarColumns);
    text[kBarColumns] = 0;
    memcpy(text, "倍率：", 6);
    char factorText[32];
    // The factor comes from the global, which outlives the bar, so a bar created again shows the
    // last magnification set.
    FactorText(factorText, sizeof factorText, MAP_MagnifierFactor);
    TEDIT_FormatField(text + kFactorColumn, factorText, kFactorWidth);
    w->current = &w->body;
    TEDIT_AppendRow(w, 0, 0, 0, text);
    RECT rc;
    GetClientRect(window, &rc);
    RECT wr;
    GetWindowRect(w->pane, &wr);
    TEDIT_PlaceWindow(w, 0, 0, rc.bottom, rc.right, wr.bottom - wr.top);
    TEDIT_RedrawSet(w, 1);
    // Stored once the bar is complete; until then RedrawCell and RedrawMagnifier treat it as
    // absent.
    bar = w;
    // Where the cells lie in the bar (client pixels, rows from the top), for the debug trace.
    for (int cell = kFactorCell; cell < kFirstPicture + kPictures; ++cell) {
        // TEDIT_GetCellRect counts rows from the bottom, so they are turned over for the trace:
        // with a client height of 24, a top edge at 22 becomes 24 - 1 - 22 = 1.
        int r[4];
        if (TEDIT_GetCellRect(w, 1, 0, cell, r))
            DIAG_Trace("MagnifierCell %d %d %d %d %d\n", cell, r[0], w->clientHeight - 1 - r[3], r[2],
                       w->clientHeight - 1 - r[1]);
    }
}

// Gives the world window a view would have if it filled the whole magnifier window, without
// changing the view. In mode 1 the left view is extended to the right and the right view to the
// left: 0 to 100 becomes 0 to 200 for view 9 and -100 to 100 for view 10. Mode 2 does the same
// downwards for view 9 and upwards for view 10. Null pointers are skipped, and the mode is
// returned.
short MAGNIFIER_VIEW_CLASS::GetViewWindow(short view, double* x1, double* y1, double* x2, double* y2)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    double a = v.wx1, b = v.wy1, c = v.wx2, d = v.wy2;
    if (mode == 1 && view == 9)
        c = 2 * c - a;
    else if (mode == 1 && view == 10)
        a = 2 * a - c;
    else if (mode == 2 && view == 9)
        b = 2 * b - d;
    else if (mode == 2 && view == 10)
        d = 2 * d - b;
    if (x1)
        *x1 = a;
    if (y1)
        *y1 = b;
    if (x2)
        *x2 = c;
    if (y2)
        *y2 = d;
    return mode;
}

// Returns to the plain view when a comparison is on but either design is gone. The flags are
// cleared before the picture is redrawn, since DrawIcon reads them, and view 10 is detached before
// the views are joined so that it stays out of the group.
void MAGNIFIER_VIEW_CLASS::FallBackIfNoDesign()
{
    if (!((mode != 0 || comparison) && (CurrentDesign() == -1 || ComparisonDesign() == -1)))
        return;
    mode = 0;
    comparison = 0;
    RedrawCell(kFirstPicture);
    DetachComparisonView();
    WholeWindow();
    JoinGroupViews();
    DIAG_Trace("MagnifierMode %d %d\n", mode, comparison);
}

void MAGNIFIER_VIEW_CLASS::Redraw()
{
    FallBackIfNoDesign();
    // Read after the fallback, which may have closed view 10. Views other than 9 and 10 take the
    // ordinary redraw, as the hook is called for them too.
    const short n = GLIB_State.currentView;
    if (n == 9 || n == 10)
        DrawViews(n, 9, 10);
    else if (fullRedraw)
        fullRedraw();
    GLIB_FlushDrawing();
}

// Draws the present comparison into whatever view is selected, such as a print, without altering
// views 9 and 10. With no view selected it does nothing.
void MAGNIFIER_VIEW_CLASS::DrawInto()
{
    const short p = GLIB_State.currentView;
    if (p < 0)
        return;
    GLIB_VIEW& pv = GLIB_Views[p];
    if (mode == 1 || mode == 2) {
        short t[2] = {-1, -1};
        // Two unused views from 50 to 99 are borrowed for the halves. If fewer than two are free,
        // nothing is drawn.
        for (short v = 50, k = 0; v < 100 && k < 2; ++v)
            if (!GLIB_Views[v].active && !GLIB_Views[v].defined)
                t[k++] = v;
        if (t[1] < 0)
            return;
        const double vp[4] = {pv.vx1, pv.vy1, pv.vx2, pv.vy2};
        const double mm9 = GLIB_GetViewportWidthMm(9);
        for (int k = 0; k < 2; ++k) {
            GLIB_SetViewWindowNo(t[k], pv.window);
            GLIB_SelectView(t[k]);
            if (mode == 1) {
                const double mid = (vp[0] + vp[2]) / 2;
                // Index 0 takes the place of view 9 (left, or top in mode 2) and index 1 that of
                // view 10.
                GLIB_SetViewport(t[k], k ? mid : vp[0], vp[1], k ? vp[2] : mid, vp[3]);
            } else {
                const double mid = (vp[1] + vp[3]) / 2;
                GLIB_SetViewport(t[k], vp[0], k ? vp[1] : mid, vp[2], k ? mid : vp[3]);
            }
            const GLIB_VIEW& src = GLIB_Views[k ? 10 : 9];
            const double cx = (src.wx1 + src.wx2) / 2, cy = (src.wy1 + src.wy2) / 2;
            const double mm = GLIB_GetViewportWidthMm(t[k]);
            // Keeps the scale of the magnifier in world units per millimetre. If view 9 shows 100
            // units across 50 mm and the half here is 80 mm wide, half is 100 / 50 * 80 / 2 = 80,
            // so the window is 160 units wide, still 2 per millimetre. If no width in millimetres
            // is known, the world width is used unchanged.
            const double half = mm9 > 0 ? (src.wx2 - src.wx1) / mm9 * mm / 2 : (src.wx2 - src.wx1) / 2;
            const GLIB_VIEW& tv = GLIB_Views[t[k]];
            const double aspect = tv.vx2 > tv.vx1 ? (tv.vy2 - tv.vy1) / (tv.vx2 - tv.vx1) : 1;
            GLIB_SetWindow(t[k], cx - half, cy - half * aspect, cx + half, cy + half * aspect);
        }
        GLIB_SelectView(t[0]);
        DrawViews(t[0], t[0], t[1]);
        // The borrowed views are closed and the list rebuilt before p is selected again, so they
        // are free for the next call.
        GLIB_CloseView(t[0]);
        GLIB_CloseView(t[1]);
        GLIB_RebuildDrawList();
        GLIB_SelectView(p);
        return;
    }
    if (mode >= 3 && mode <= 5) {
        // The ratios that put the split line or the lens at the same world place in the print.
        const GLIB_VIEW& m = GLIB_Views[9];
        // MAP_DrawSwipe reads the ratios from the object, so they are replaced for this one draw
        // and then put back; otherwise the line would jump on the screen.
        const double saved[4] = {splitX, splitY, lensX, lensY};
        auto rx = [&](double r) {
            // If view 9 shows 0 to 100 and the ratio is 0.5, the line is at world x = 50; in a
            // target view showing 0 to 200 that is a ratio of 0.25. A target without width keeps
            // the ratio as it is.
            double x = m.wx1 + (m.wx2 - m.wx1) * r;
            return pv.wx2 > pv.wx1 ? (x - pv.wx1) / (pv.wx2 - pv.wx1) : r;
        };
        auto ry = [&](double r) {
            double y = m.wy1 + (m.wy2 - m.wy1) * r;
            return pv.wy2 > pv.wy1 ? (y - pv.wy1) / (pv.wy2 - pv.wy1) : r;
        };
        splitX = rx(splitX);
        splitY = ry(splitY);
        lensX = rx(lensX);
        lensY = ry(lensY);
        DrawViews(p, 9, 10);
        splitX = saved[0];
        splitY = saved[1];
        lensX = saved[2];
        lensY = saved[3];
        return;
    }
    DrawViews(p, 9, 10);
}

int MAGNIFIER_VIEW_CLASS::IsComparisonView(short view) { return view == 9 || view == 10 ? 1 : 0; }

// Moves the picture against dx and dy, which in the comparison modes are world distances. Returns
// 1 when nothing moved there, and 0 after a move or for a view that is not 9 or 10; in mode 0 the
// result is that of MAP_PanByPixels.
int MAGNIFIER_VIEW_CLASS::Pan(short view, double dx, double dy)
{
    FallBackIfNoDesign();
    if (view != 9 && view != 10)
        return 0;
    if (mode == 0)
        return MAP_PanByPixels(view, dx, dy);
    // Comparison modes: every part moves by the same whole-pixel shift and is drawn again.
    const double r = GLIB_GetWorldPerPixel(9);
    if (!(r > 0))
        return 1;
    // Rounded to whole pixels: with 2 units per pixel, dx = 7 gives floor(3.5 + 0.5) = 4 pixels,
    // so mx is -8.
    const double u = floor(fabs(dx) / r + 0.5), v = floor(fabs(dy) / r + 0.5);
    const double mx = -(dx < 0 ? -1 : 1) * u * r, my = -(dy < 0 ? -1 : 1) * v * r;
    GLIB_VIEW& m = GLIB_Views[9];
    // The limits are tested before either view is changed, so a refused pan leaves both halves as
    // they were.
    if ((u == 0 && v == 0) || MAP_CheckZoomLimits(m.wx1 + mx, m.wy1 + my, m.wx2 + mx, m.wy2 + my))
        return 1;
    GLIB_SetWindow(9, m.wx1 + mx, m.wy1 + my, m.wx2 + mx, m.wy2 + my);
    if ((mode == 1 || mode == 2) && GLIB_Views[10].defined) {
        GLIB_VIEW& c = GLIB_Views[10];
        // Both halves show the same world area, so view 10 has to take the same shift or the two
        // designs would no longer match place for place.
        GLIB_SetWindow(10, c.wx1 + mx, c.wy1 + my, c.wx2 + mx, c.wy2 + my);
    }
    // The group's record for view 9 is brought into line with the new window; m refers to the live
    // view and so already holds the shifted values.
    double* z = GLIB_Groups[0].windows[4].zoom;
    z[0] = m.wx1;
    z[1] = m.wy1;
    z[2] = m.wx2;
    z[3] = m.wy2;
    RedrawMagnifier();
    return 0;
}

// Mode 0 and the swipe modes draw into view alone; a and b matter just for the side-by-side modes,
// where they take the current and the comparison design. In mode 0 the comparison settings are in
// force solely for the length of the draw.
void MAGNIFIER_VIEW_CLASS::DrawViews(short view, short a, short b)
{
    if (mode == 0) {
        if (comparison)
            MAP_UseComparisonDesign();
        DrawAlone(view);
        if (comparison)
            MAP_UseCurrentDesign();
        return;
    }
    if (mode == 1 || mode == 2)
        MAP_DrawSideBySide(view, a, b);
    else
        MAP_DrawSwipe(view);
}

// Must be followed by MAP_UseCurrentDesign before it is called again: a second call in a row would
// capture the comparison settings as the ones to return to. The capture comes before the apply for
// the same reason. Both functions leave early on the same test, so neither design number may
// change between the two calls.
void MAP_UseComparisonDesign()
{
    if (!MAP_DesignList || ComparisonDesign() == CurrentDesign())
        return;
    const double t0 = Milliseconds();
    // What is shown now is kept in the third records and the comparison design's settings
    // (read when the design was chosen) are made current.
    for (INT_PTR i = 0; i < MAP_DesignList->thirdArray.GetSize(); ++i)
        if (MAP_DesignList->thirdArray[i])
            MAP_DesignList->thirdArray[i]->Capture();
    ApplyAll(MAP_DesignList->secondArray);
    DIAG_Trace("SetDesignComp %f\n", Milliseconds() - t0);
}

void MAP_UseCurrentDesign()
{
    if (!MAP_DesignList || ComparisonDesign() == CurrentDesign())
        return;
    const double t0 = Milliseconds();
    ApplyAll(MAP_DesignList->thirdArray);
    DIAG_Trace("SetDesignDef %f\n", Milliseconds() - t0);
}

// Takes the same range as FactorTyped and silently ignores anything else, NaN included. It works
// without a bar too; the value is then shown when a bar is created.
void MAP_SetMagnification(double factor)
{
    if (!(factor >= 0.00001 && factor <= 999999))
        return;
    MAP_MagnifierFactor = factor;
    g_magnifier.factor = factor;
    if (TEDIT_WINDOW* bar = g_magnifier.bar) {
        char text[32];
        FactorText(text, sizeof text, factor);
        TEDIT_ROW_SET* saved = bar->current;
        bar->current = &bar->body;
        TEDIT_SetCell(bar, 0, kFactorCell, text, 0);
        bar->current = saved;
        RedrawCell(kFactorCell);
    }
    DIAG_Trace("MagnifierFactor %g\n", factor);
}

// Handles a click on picture n: 0 switches between the two designs shown alone, 1 to 5 set a
// comparison mode, and 6 lets the user move the line or lens. Without a comparison design it gives
// a message and changes nothing.
void MAP_SetComparisonMode(int n)
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    if (ComparisonDesign() == -1) {
        GLIB_ShowMessageBeep(1, "比較デザインが指定されていません。");
        DIAG_Trace("MagnifierNoComparison\n");
        return;
    }
    // Every view of the main group is drawn on its own again before the views are rearranged.
    GLIB_UnlinkMainGroupViews();
    if (MAP_MagnifierWindow < 0)
        return;
    const double h = Aspect();
    GLIB_VIEW& v9 = GLIB_Views[9];
    // Scale and centre are copied before the views are rearranged, because v9 refers to the live
    // view. As v is per unit of viewport width, it comes out the same from a half or a whole
    // window, and changing modes keeps the scale.
    const double v = v9.vx2 > v9.vx1 ? (v9.wx2 - v9.wx1) / (v9.vx2 - v9.vx1) : (v9.wx2 - v9.wx1);
    const double cx = (v9.wx1 + v9.wx2) / 2, cy = (v9.wy1 + v9.wy2) / 2;
    switch (n) {
    case 0:
        m.mode = 0;
        // Modes 1 to 5 leave the flag at 1, so a click here from one of them goes back to the
        // current design; the next click shows the comparison design alone.
        m.comparison = (short)!m.comparison;
        RedrawCell(kFirstPicture);
        DetachComparisonView();
        GLIB_SetViewport(9, 0, 0, 1, h);
        GLIB_SetWindow(9, cx - v / 2, cy - h * v / 2, cx + v / 2, cy + h * v / 2);
        break;
    case 1:
    case 2:
        m.mode = (short)n;
        m.comparison = 1;
        RedrawCell(kFirstPicture);
        AttachComparisonView();
        if (n == 1) {
            GLIB_SetViewport(9, 0, 0, 0.5, h);
            GLIB_SetViewport(10, 0.5, 0, 1, h);
            // Both halves get the same world window, half as wide as the whole. With v = 200 each
            // shows cx - 50 to cx + 50 over a viewport width of 0.5, which is still 200 units per
            // unit.
            GLIB_SetWindow(9, cx - v / 4, cy - h * v / 2, cx + v / 4, cy + h * v / 2);
            GLIB_SetWindow(10, cx - v / 4, cy - h * v / 2, cx + v / 4, cy + h * v / 2);
        } else {
            // Viewport y grows upwards, so the current design has the top half and the comparison
            // design the bottom half.
            GLIB_SetViewport(9, 0, h / 2, 1, h);
            GLIB_SetViewport(10, 0, 0, 1, h / 2);
            GLIB_SetWindow(9, cx - v / 2, cy - h * v / 4, cx + v / 2, cy + h * v / 4);
            GLIB_SetWindow(10, cx - v / 2, cy - h * v / 4, cx + v / 2, cy + h * v / 4);
        }
        JoinGroupViews();
        break;
    case 3:
    case 4:
    case 5:
        m.mode = (short)n;
        m.comparison = 1;
        RedrawCell(kFirstPicture);
        // These modes need view 9 alone; MAP_DrawSwipe divides it for the length of each draw.
        DetachComparisonView();
        GLIB_SetViewport(9, 0, 0, 1, h);
        GLIB_SetWindow(9, cx - v / 2, cy - h * v / 2, cx + v / 2, cy + h * v / 2);
        JoinGroupViews();
        break;
    case 6: {
        if (m.mode < 3 || m.mode > 5)
            return;
        m.moving = 1;
        RedrawCell(kFirstPicture + 6);
        // The group number is kept so that the callback is cleared from the same place it was set.
        const int slot = GLIB_Views[9].group;
        GLIB_SetCursorCallback(slot, MoveSplitLine, nullptr);
        // A click of either button in the magnifier ends the moving; cursor moves do not.
        short flags[3];
        for (int k = 0; k < 3; ++k) {
            flags[k] = GLIB_EndFlags[9][k];
            GLIB_EndFlags[9][k] = k == 0 ? 0 : 1;
        }
        // Has to be zero before the wait starts, so that MoveSplitLine forgets the position of an
        // earlier move.
        m.cursorToggle = 0;
        DIAG_Trace("MagnifierMoving 1\n");
        // Blocks until the click; the redraws during the move happen inside it, through the
        // callback. The cursor is erased while the callback is still set, and the callback ignores
        // a position it has just handled.
        GLIB_WaitInput();
        GLIB_EraseCursor();
        GLIB_ClearCursorCallback(slot);
        for (int k = 0; k < 3; ++k)
            GLIB_EndFlags[9][k] = flags[k];
        m.moving = 0;
        RedrawCell(kFirstPicture + 6);
        DIAG_Trace("MagnifierMoving 0\n");
        break;
    }
    default:
        return;
    }
    {
        const GLIB_VIEW& a = GLIB_Views[9];
        DIAG_Trace("MagnifierMode %d %d %.6f %.6f %.6f %.6f\n", m.mode, m.comparison, a.wx1, a.wy1, a.wx2, a.wy2);
    }
    RedrawMagnifier();
}

namespace {
// The split line on the inner edge of one half: the right edge of the left half (first) and the
// left edge of the right half, or the bottom edge of the top half and the top edge of the bottom
// half; half a pixel inside so that it is not clipped away.
void EdgeLine(short view, short mode, bool first, const double w[4])
{
    // Both halves share the world window w. With 2 units per pixel and w from 0 to 100, the line
    // is at x = 99 in the left half and x = 1 in the right half, so the two meet at the division.
    const double p = GLIB_GetWorldPerPixel(view);
    if (mode == 1) {
        const double x = first ? w[2] - p / 2 : w[0] + p / 2, xs[2] = {x, x}, ys[2] = {w[1], w[3]};
        SplitLine(2, xs, ys);
    } else {
        const double y = first ? w[1] + p / 2 : w[3] - p / 2, xs[2] = {w[0], w[2]}, ys[2] = {y, y};
        SplitLine(2, xs, ys);
    }
}
}  // namespace

// Draws the current design into a and the comparison design into b, both with the world window of
// view. The mode must be 1 or 2. The settings are swapped between the two halves and put back at
// the end.
void MAP_DrawSideBySide(short view, short a, short b)
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    const GLIB_VIEW& src = GLIB_Views[view];
    // Copied first, since view may be the same as a, whose window is set below.
    const double w[4] = {src.wx1, src.wy1, src.wx2, src.wy2};
    // The two halves of the area that both views cover together.
    const GLIB_VIEW& va = GLIB_Views[a];
    const GLIB_VIEW& vb = GLIB_Views[b];
    // The smallest rectangle around both viewports: 0 to 0.5 and 0.5 to 1 give 0 to 1, divided at
    // 0.5. Working from this area gives the same halves again on each redraw.
    double u[4] = {va.vx1 < vb.vx1 ? va.vx1 : vb.vx1, va.vy1 < vb.vy1 ? va.vy1 : vb.vy1,
                   va.vx2 > vb.vx2 ? va.vx2 : vb.vx2, va.vy2 > vb.vy2 ? va.vy2 : vb.vy2};
    const double mx = (u[0] + u[2]) / 2, my = (u[1] + u[3]) / 2;
    double widthBefore = GLIB_SetLineWidth(0);
    if (m.mode == 1)
        GLIB_SetViewport(a, u[0], u[1], mx, u[3]);
    else
        GLIB_SetViewport(a, u[0], my, u[2], u[3]);
    GLIB_SetWindow(a, w[0], w[1], w[2], w[3]);
    DrawAlone(a);
    InViewAlone(a, [&] { EdgeLine(a, m.mode, true, w); });
    MAP_UseComparisonDesign();
    if (m.mode == 1)
        GLIB_SetViewport(b, mx, u[1], u[2], u[3]);
    else
        GLIB_SetViewport(b, u[0], u[1], u[2], my);
    GLIB_SetWindow(b, w[0], w[1], w[2], w[3]);
    DrawAlone(b);
    InViewAlone(b, [&] { EdgeLine(b, m.mode, false, w); });
    GLIB_SetLineWidth(widthBefore);
    MAP_UseCurrentDesign();
    // Applies to the magnifier's own views; the borrowed views of DrawInto have other numbers and
    // skip this step.
    if (a == 9)
        JoinGroupViews();
    for (int k = 0; k < 3; ++k)
        GLIB_EndFlags[b][k] = GLIB_EndFlags[a][k];
}

// Draws one view in two passes by narrowing its viewport and world window together, which keeps
// the scale. With a viewport of 0 to 1, a window of 0 to 200 and splitX = 0.25, the current design
// gets 0 to 0.25 showing 0 to 50, and the comparison design the rest showing 50 to 200. In mode 5
// the current design fills the whole view and the lens is drawn over it.
void MAP_DrawSwipe(short view)
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    GLIB_VIEW& v = GLIB_Views[view];
    // Copies, because v changes with each call that sets the viewport or window below.
    const double vp[4] = {v.vx1, v.vy1, v.vx2, v.vy2};
    const double w[4] = {v.wx1, v.wy1, v.wx2, v.wy2};
    const double vw = vp[2] - vp[0], vh = vp[3] - vp[1], ww = w[2] - w[0], wh = w[3] - w[1];
    // The part with the current design.
    if (m.mode == 3) {
        GLIB_SetViewport(view, vp[0], vp[1], vp[0] + vw * m.splitX, vp[3]);
        GLIB_SetWindow(view, w[0], w[1], w[0] + ww * m.splitX, w[3]);
    } else if (m.mode == 4) {
        GLIB_SetViewport(view, vp[0], vp[1] + vh * m.splitY, vp[2], vp[3]);
        GLIB_SetWindow(view, w[0], w[1] + wh * m.splitY, w[2], w[3]);
    }
    DrawAlone(view);
    // The part with the comparison design.
    MAP_UseComparisonDesign();
    double lens[4] = {0, 0, 0, 0};
    if (m.mode == 3) {
        GLIB_SetViewport(view, vp[0] + vw * m.splitX, vp[1], vp[2], vp[3]);
        GLIB_SetWindow(view, w[0] + ww * m.splitX, w[1], w[2], w[3]);
    } else if (m.mode == 4) {
        GLIB_SetViewport(view, vp[0], vp[1], vp[2], vp[1] + vh * m.splitY);
        GLIB_SetWindow(view, w[0], w[1], w[2], w[1] + wh * m.splitY);
    } else {
        const double cx = vp[0] + vw * m.lensX, cy = vp[1] + vh * m.lensY;
        // The half sizes are shares of the view. With lensX = 0.5, lensHalfX = 0.2 and a window of
        // 0 to 200 over a viewport of 0 to 1, the lens covers 0.3 to 0.7 and shows 60 to 140.
        const double hx = vw * m.lensHalfX, hy = vh * m.lensHalfY;
        GLIB_SetViewport(view, cx - hx, cy - hy, cx + hx, cy + hy);
        // The lens's world window through the view's own device-to-world mapping.
        auto wxOf = [&](double x) { return w[0] + (x - vp[0]) / vw * ww; };
        auto wyOf = [&](double y) { return w[1] + (y - vp[1]) / vh * wh; };
        lens[0] = wxOf(cx - hx);
        lens[1] = wyOf(cy - hy);
        lens[2] = wxOf(cx + hx);
        lens[3] = wyOf(cy + hy);
        GLIB_SetWindow(view, lens[0], lens[1], lens[2], lens[3]);
    }
    InViewAlone(view, [] { GLIB_DrawViewFrames(); });
    DrawAlone(view);
    // Back to the whole view, and the split line or the lens outline.
    GLIB_SetViewport(view, vp[0], vp[1], vp[2], vp[3]);
    GLIB_SetWindow(view, w[0], w[1], w[2], w[3]);
    InViewAlone(view, [&] {
        double widthBefore = GLIB_SetLineWidth(0);
        if (m.mode == 3) {
            const double x = w[0] + ww * m.splitX, xs[2] = {x, x}, ys[2] = {w[1], w[3]};
            SplitLine(2, xs, ys);
        } else if (m.mode == 4) {
            const double y = w[1] + wh * m.splitY, xs[2] = {w[0], w[2]}, ys[2] = {y, y};
            SplitLine(2, xs, ys);
        } else {
            const double xs[5] = {lens[0], lens[2], lens[2], lens[0], lens[0]};
            const double ys[5] = {lens[1], lens[1], lens[3], lens[3], lens[1]};
            SplitLine(5, xs, ys);
        }
        GLIB_SetLineWidth(widthBefore);
    });
    MAP_UseCurrentDesign();
}

// May be called repeatedly. The test keeps Hook from being saved as its own fullRedraw, which
// would make DrawAlone call itself without end.
void MAP_InstallMagnifierView(HWND pane)
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    if (GLIB_RedrawHook != Hook) {
        m.fullRedraw = GLIB_RedrawHook ? GLIB_RedrawHook : GLIB_StandardRedraw;
        GLIB_RedrawHook = Hook;
    }
    m.CreateBar(pane, 9);
}

// Undoes the installation and returns to the plain mode. The earlier redraw function is put back
// just when Hook is still the one installed, so a hook set later by other code stays.
void MAP_RemoveMagnifierView()
{
    MAGNIFIER_VIEW_CLASS& m = g_magnifier;
    if (m.bar)
        TEDIT_DestroyWindow(&m.bar);
    m.bar = nullptr;
    if (GLIB_RedrawHook == Hook)
        GLIB_RedrawHook = m.fullRedraw ? m.fullRedraw : GLIB_StandardRedraw;
    if (GLIB_Views[10].defined)
        DetachComparisonView();
    m.mode = 0;
    m.comparison = 0;
}

// NULL while there is no bar, so callers have to test the result.
HWND MAP_MagnifierBarPane() { return g_magnifier.bar ? g_magnifier.bar->pane : NULL; }
