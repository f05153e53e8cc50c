// The interactive view commands of the plan view: each one prompts on the message line, waits for
// picks in the graphics windows, changes the world window of the picked window and redraws it,
// and repeats until Esc or the right mouse button.
#include "map2d/map_view.h"
#include "map2d/map_hooks.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_group.h"
#include "glib/glib_input.h"
#include "glib/glib_input_fields.h"
#include "glib/glib_msgline.h"
#include "glib/glib_panes.h"
#include "glib/glib_position_text.h"
#include "glib/glib_print.h"
#include "glib/glib_segment.h"
#include "glib/glib_textinput.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "sys/msg_box.h"
#include "ui/tedit.h"
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Turns picks, and for moving also a typed position, into new world windows. The zoom and move
// loops share one path: Wait fills a PICK, Ends or SecondPick decides whether to leave, repeat or
// step back, a limit test rejects extreme sizes, and ShowRect applies the rectangle. Rubber-band
// callbacks receive only the cursor position, so centre, aspect and drag start must be set before
// a callback is installed. MAP_BeginViewCommand and MAP_EndViewCommand keep a stack of saved
// redraw states and belong in pairs; the pick loops do not call them. Screen printing takes a
// single pick and borrows a free view.
const char kTail[] = "(ESCｷｰ、右ﾎﾞﾀﾝ:戻り)";
const char kDrawing[] = "描画中・・・";

struct VIEW_COMMAND_STATE {
    GLIB_REDRAW_STATE redraw;
    int messageLevel;
    bool open;
};
// The last entry belongs to the innermost command, so nested commands must end in reverse order to
// get their own state back.
std::vector<VIEW_COMMAND_STATE> g_states;

// A pick: input 200 with the left button in a window of 5..40.
struct PICK {
    short code;
    short window;  // -1: not a graphics window of the plan view
    double x, y;
    bool left;
};

// Windows come in blocks of six from 5: 5 to 10 are group 0, 11 to 16 group 1, and 40 gives 35 / 6
// = 5. In reverse, 5 + 6 * group is the first window of a group and (window - 5) % 6 the place in
// it. Rule out -1 before indexing GLIB_Groups with the result.
int GroupOf(int window) { return (window >= 5 && window <= 40) ? (window - 5) / 6 : -1; }

PICK Wait()
{
    PICK p = {0, -1, 0, 0, false};
    p.code = GLIB_WaitInput();
    if (p.code == GLIB_INPUT_MOUSE) {
        p.left = GLIB_Input.endKind == 1;
        // A click outside windows 5 to 40 keeps window at -1 while left can still be set, which
        // lets the commands tell a click elsewhere from an input that ends them.
        if (GroupOf(GLIB_Input.endView) >= 0)
            p.window = GLIB_Input.endView;
        p.x = GLIB_Input.endX;
        p.y = GLIB_Input.endY;
    }
    return p;
}

// Ends the command: anything but a left pick.
bool Ends(const PICK& p) { return p.code != GLIB_INPUT_MOUSE || !p.left; }

void Prompt(const char* text) { GLIB_ShowMessage("%s%s", text, kTail); }

// Zooms window w to the rectangle with equal scales, stores it, and makes `back` current again
// (back -1: w stays current).
void ShowRect(short w, double x1, double y1, double x2, double y2, short back)
{
    GLIB_ShowMessage("%s", kDrawing);
    GLIB_GROUP& g = GLIB_Groups[GroupOf(w)];
    // Set before the layout call and the zoom. MAP_MoveView reads this flag later to decide
    // whether the window has a world window of its own to shift.
    g.windows[(w - 5) % 6].shown = 1;
    GLIB_SetGroupLayout(0, 5 + 6 * GroupOf(w));
    GLIB_CurrentWindow = w;
    GLIB_ZoomCurrentToRect(x1, y1, x2, y2);
    MAP_TraceViewWindow(w);
    if (back >= 0)
        GLIB_CurrentWindow = back;
    GLIB_InvalidateWindow(-1);
    GLIB_ShowMessage("");
}

void World(short v, double* x1, double* y1, double* x2, double* y2)
{
    const GLIB_VIEW& view = GLIB_Views[v];
    *x1 = view.wx1;
    *y1 = view.wy1;
    *x2 = view.wx2;
    *y2 = view.wy2;
}

// The typed-input line after the prompt on the message line; 110 with the text typed, else the
// input that ended the wait.
PICK PromptWithInput(const char* text)
{
    GLIB_ShowMessage("%s", text);
    short previous = GLIB_SelectView(3);
    // Zeroed so that a missing bottom pane gives bottom = 0; y then comes out negative and is
    // raised to 2 below.
    RECT rc = {};
    if (GLIB_BottomPane)
        GetClientRect(GLIB_BottomPane, &rc);
    // Counts bytes, not characters: one cell for each byte of the prompt plus one cell of gap. A
    // prompt of 40 bytes with 8-pixel cells puts the input at x = 328.
    int x = (int)(strlen(text) + 1) * GLIB_CharWidth;
    int y = rc.bottom - 4 - GLIB_CharHeight - GLIB_CharHeight;
    if (y < 2)
        y = 2;
    GLIB_BeginTextInput(0, 0, x, y, 60, 30);
    GLIB_StartTextInput();
    if (previous >= 0)
        GLIB_SelectView(previous);
    PICK p = Wait();
    // The text is taken over while the input line is still open, before GLIB_EndTextInput.
    // MAP_MoveView then calls its parser without passing any text.
    if (p.code == GLIB_INPUT_ENTER)
        GLIB_SetTypedText(GLIB_GetInputText());
    GLIB_EndTextInput();
    GLIB_ShowMessage("");
    return p;
}

// Outcome of a pick of a second point: 0 taken, 1 ask this step again, 2 go back a step, 3 end.
int SecondPick(const PICK& p, int group)
{
    if (p.code == GLIB_INPUT_MOUSE && p.left) {
        // A left click beside the windows means one step back, unlike Esc or the right button,
        // which end the command.
        if (p.window < 0)
            return 2;
        // With a first pick in window 7 (group 0), a second one in window 12 (group 1) gives 1 and
        // the step is asked again.
        return GroupOf(p.window) == group ? 0 : 1;
    }
    return 3;
}
}  // namespace

void MAP_TraceViewWindow(short view)
{
    const GLIB_VIEW& v = GLIB_Views[view];
    DIAG_Trace("ViewWindow %d %.6f %.6f %.6f %.6f\n", view, v.wx1, v.wy1, v.wx2, v.wy2);
}

int MAP_CheckZoomLimits(double x1, double y1, double x2, double y2)
{
    // Both sides must lie within the limits, and a side exactly at a limit passes. A reversed
    // rectangle has a negative side and is refused as too small.
    if (x2 - x1 < GLIB_MinExtent || y2 - y1 < GLIB_MinExtent) {
        GLIB_ShowMessageBeep(1, "これ以上の拡大はできません。");
        return 1;
    }
    if (x2 - x1 > MAP_MAX_WINDOW_SIDE || y2 - y1 > MAP_MAX_WINDOW_SIDE) {
        GLIB_ShowMessageBeep(1, "これ以上の縮小はできません。");
        return 1;
    }
    // Acceptance also empties the message line, so a progress text has to be shown after this
    // check, as ShowRect does.
    GLIB_ShowMessageBeep(0, "");
    return 0;
}

void MAP_BeginViewCommand()
{
    VIEW_COMMAND_STATE s;
    GLIB_SaveRedrawState(&s.redraw);
    s.messageLevel = GLIB_MessageLevel;
    // Kept because MAP_EndViewCommand may pop a message level only if one was really pushed here.
    s.open = GLIB_PushMessageLevel();
    g_states.push_back(s);
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short v = GLIB_State.definedViews[k];
        if (GLIB_Views[v].active && GLIB_Views[v].group >= 0 && GLIB_Views[v].group < GLIB_VIEW_COUNT)
            GLIB_SetViewGroupFlag(2, GLIB_Views[v].group);
    }
    // The table is emptied first, then Esc (27) and the view keys are entered; clearing it later
    // would take them out again.
    GLIB_ClearKeyTable();
    GLIB_RegisterKey(27);
    MAP_RegisterViewKeys();
}

void MAP_EndViewCommand()
{
    // An end without a begin is ignored; back() on an empty vector would be undefined.
    if (g_states.empty())
        return;
    VIEW_COMMAND_STATE s = g_states.back();
    g_states.pop_back();
    if (s.open)
        GLIB_PopMessage();
    GLIB_RestoreRedrawState(&s.redraw);
}

void MAP_ViewAll()
{
    for (;;) {
        // Taken back in each round, since a click can move the keyboard focus to another window
        // and Esc goes to the window that has it.
        SetFocus(APP_MainWindow);
        Prompt("全体描画するウインドーをヒットして下さい。");
        GLIB_SetGroupLayout(1, -1);
        PICK p = Wait();
        GLIB_SetGroupLayout(0, -1);
        GLIB_ShowMessage("");
        if (Ends(p))
            return;
        if (p.window < 0)
            continue;
        short w = p.window;
        int group = GroupOf(w);
        GLIB_Groups[group].windows[(w - 5) % 6].shown = 1;
        GLIB_SetGroupLayout(0, 5 + 6 * group);
        GLIB_CurrentWindow = w;
        GLIB_ShowMessage("全体描画中・・・");
        GLIB_ZoomToDataExtent();
        MAP_TraceViewWindow(w);
        // The group's first window becomes current, not the one just drawn: after a pick in window
        // 14 that is 11.
        GLIB_CurrentWindow = (short)(5 + 6 * group);
        GLIB_InvalidateWindow(-1);
        GLIB_ShowMessage("");
    }
}

namespace {
// Shared with DrawRangeBand, whose callback signature has no room for them. The aspect is world
// height over world width.
double g_rangeCentre[2], g_rangeAspect = 1;
short g_rangeView = 5;

// The rectangle around the range centre with the view's aspect whose half-size reaches the cursor.
void RangeRect(double cx, double cy, double x, double y, double r[4])
{
    // With aspect 0.75 and centre (100, 100), a cursor at (140, 120) gives dx = 40, dy = 20; 40 *
    // 0.75 = 30 exceeds 20, so the half-sizes are 40 and 30. A cursor at (110, 160) gives 7.5
    // against 60, so the height leads and they are 80 and 60.
    double dx = fabs(x - cx), dy = fabs(y - cy), hw, hh;
    if (dx * g_rangeAspect > dy) {
        hw = dx;
        hh = dx * g_rangeAspect;
    } else {
        hh = dy;
        // A window without height has aspect 0; the division is then skipped and the half-height
        // serves for both directions.
        hw = g_rangeAspect > 0 ? dy / g_rangeAspect : dy;
    }
    r[0] = cx - hw;
    r[1] = cy - hh;
    r[2] = cx + hw;
    r[3] = cy + hh;
}

void DrawRangeBand(short view, double x, double y)
{
    double r[4];
    RangeRect(g_rangeCentre[0], g_rangeCentre[1], x, y, r);
    // r is a local array here, so sizeof covers all four doubles; the r inside RangeRect is only a
    // pointer.
    memcpy(GLIB_DragRect, r, sizeof r);
    GLIB_DrawRectangleStyled(r[0], r[1], r[2], r[3], 0, GLIB_Attr.colour == 1 ? 4 : 7, 0);
    (void)view;
}

// Passes on the moving end only; the fixed end comes from GLIB_SetDragStart, which MAP_MoveView
// calls before it installs this callback.
void DrawMoveBand(short, double x, double y) { GLIB_DragPanLine(x, y); }

// Called in pairs: the first call shows the rectangle, the second with the same numbers takes it
// away, so the rectangle must not change in between. Line width and draw mode are put back, and
// the flush brings the result to the screen before the wait.
void XorRect(const double r[4])
{
    BYTE mode = GLIB_SetDrawMode(12);
    double width = GLIB_SetLineWidth(1.0);
    GLIB_DrawRectangle(r[0], r[1], r[2], r[3], 0, 7, 0, 0, 255);
    GLIB_SetLineWidth(width);
    GLIB_SetDrawMode(mode);
    GLIB_FlushDrawing();
}
}  // namespace

void MAP_ZoomRange()
{
    for (;;) {
        Prompt("拡大の中心をヒットして下さい。");
        GLIB_SetGroupLayout(1, -1);
        PICK c = Wait();
        GLIB_SetGroupLayout(0, -1);
        if (Ends(c))
            break;
        if (c.window < 0)
            continue;
        const int group = GroupOf(c.window);
        const short first = (short)(5 + 6 * group);
        g_rangeCentre[0] = c.x;
        g_rangeCentre[1] = c.y;
        const GLIB_VIEW& cv = GLIB_Views[c.window];
        // A window 400 wide and 300 high gives 0.75. The shape comes from the window of the centre
        // pick, even if another window is chosen later to show the result.
        g_rangeAspect = (cv.wx2 > cv.wx1) ? (cv.wy2 - cv.wy1) / (cv.wx2 - cv.wx1) : 1;
        g_rangeView = c.window;
        bool restart = false, end = false;
        double rect[4] = {0, 0, 0, 0};
        // The range.
        for (;;) {
            Prompt("拡大範囲をヒットして下さい。");
            GLIB_SetCursorCallback(GLIB_Views[first].group, DrawRangeBand, nullptr);
            // The layout call gets the group's first window here but -1 for the centre pick: the
            // centre may lie in any group, the range must stay in the group of the centre.
            GLIB_SetGroupLayout(1, first);
            PICK r = Wait();
            GLIB_EraseCursor();
            GLIB_ClearCursorCallback(GLIB_Views[first].group);
            int outcome = SecondPick(r, group);
            // Only a pick in another group repeats this step. The other outcomes are noted in
            // flags and acted on below, because a continue in here would not reach the outer loop.
            if (outcome == 1)
                continue;
            if (outcome == 2)
                restart = true;
            if (outcome == 3)
                end = true;
            if (outcome == 0)
                RangeRect(c.x, c.y, r.x, r.y, rect);
            break;
        }
        if (end)
            break;
        if (restart)
            continue;
        // The window that shows it.
        short target = -1;
        for (;;) {
            XorRect(rect);
            Prompt("表示するウインドーをヒットして下さい。");
            GLIB_SetGroupLayout(1, first);
            PICK t = Wait();
            // Removed right after the wait, before the outcome is looked at, so that no path
            // leaves the rectangle behind and a repeated round draws it afresh.
            XorRect(rect);
            int outcome = SecondPick(t, group);
            if (outcome == 1)
                continue;
            if (outcome == 3)
                end = true;
            if (outcome == 0)
                target = t.window;
            break;
        }
        if (end)
            break;
        // Stepping back from this pick leads to the centre prompt, not to the range prompt; a
        // refused size below does the same.
        if (target < 0)
            continue;
        if (MAP_CheckZoomLimits(rect[0], rect[1], rect[2], rect[3]))
            continue;
        ShowRect(target, rect[0], rect[1], rect[2], rect[3], first);
    }
    GLIB_ShowMessage("");
}

void MAP_MoveView()
{
    for (;;) {
        GLIB_SetGroupLayout(1, -1);
        PICK s = PromptWithInput("移動する位置をﾏｳｽでﾋｯﾄ又はｷｰ入力して下さい。(ESCｷｰ,右ﾎﾞﾀﾝ:戻り) [x/y]or[BL/b/l]：");
        GLIB_SetGroupLayout(0, -1);
        double sx, sy;
        short start;
        if (s.code == GLIB_INPUT_ENTER) {
            double a = 0, b = 0;
            if (SYS_ParsePositionText(&a, &b) != 0)
                continue;
            // With the swapped coordinate labels (X north shown for the view's y) the typed
            // X, Y are the view's y, x.
            sx = GLIB_CoordLabelMode ? b : a;
            // With swapped labels, typing 100 and 200 gives sx = 200 and sy = 100.
            sy = GLIB_CoordLabelMode ? a : b;
            // A typed position carries no window, so the move works in group 0 with window 5 as
            // its source.
            start = 5;
        } else {
            if (Ends(s))
                break;
            // Here a click beside the windows ends the command, whereas the zoom commands ask
            // again.
            if (s.window < 0)
                break;
            sx = s.x;
            sy = s.y;
            start = s.window;
        }
        const int group = GroupOf(start);
        const short first = (short)(5 + 6 * group);
        GLIB_SetDragStart(sx, sy);
        bool back = false, end = false;
        PICK e;
        for (;;) {
            Prompt("移動後の位置をヒットして下さい。");
            GLIB_SetCursorCallback(GLIB_Views[first].group, DrawMoveBand, nullptr);
            GLIB_SetGroupLayout(1, first);
            e = Wait();
            GLIB_EraseCursor();
            GLIB_ClearCursorCallback(GLIB_Views[first].group);
            int outcome = SecondPick(e, group);
            if (outcome == 1)
                continue;
            back = outcome == 2;
            end = outcome == 3;
            break;
        }
        if (end)
            break;
        if (back)
            continue;
        short t = e.window;
        const GLIB_GROUP_WINDOW& tw = GLIB_Groups[group].windows[(t - 5) % 6];
        double x1, y1, x2, y2, ex = e.x, ey = e.y;
        // A window that is shown is moved from its own world window. One that is not yet shown
        // borrows the extent of the start window, and the centre replaces the picked point, so the
        // start position ends up in the middle.
        if (tw.shown) {
            World(t, &x1, &y1, &x2, &y2);
        } else {
            World(start, &x1, &y1, &x2, &y2);
            ex = (x1 + x2) / 2;
            ey = (y1 + y2) / 2;
        }
        // With start x = 30, pick x = 50 and a window from 0 to 100, dx is -20 and the window
        // becomes -20 to 80. Point 30 then lies 50 from the left edge, where the pick was. The
        // shift keeps the size.
        const double dx = sx - ex, dy = sy - ey;
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
        if (MAP_CheckZoomLimits(x1, y1, x2, y2))
            continue;
        ShowRect(t, x1, y1, x2, y2, first);
    }
    GLIB_ShowMessage("");
}

namespace {
void ZoomBy(const char* prompt, double factor)
{
    for (;;) {
        Prompt(prompt);
        GLIB_SetGroupLayout(1, -1);
        PICK p = Wait();
        GLIB_SetGroupLayout(0, -1);
        if (Ends(p))
            break;
        if (p.window < 0)
            continue;
        double x1, y1, x2, y2;
        World(p.window, &x1, &y1, &x2, &y2);
        // The pick becomes the new centre. A window 200 by 100 picked at (50, 50) with factor 0.5
        // gives half-sizes 50 and 25, hence 0 to 100 and 25 to 75.
        const double hw = (x2 - x1) * factor / 2, hh = (y2 - y1) * factor / 2;
        const double n[4] = {p.x - hw, p.y - hh, p.x + hw, p.y + hh};
        // Only the limit in the direction of the zoom is tested, so a window already past the
        // other limit can still be brought back, which MAP_CheckZoomLimits would refuse.
        if (factor < 1 && (n[2] - n[0] < GLIB_MinExtent || n[3] - n[1] < GLIB_MinExtent)) {
            GLIB_ShowMessageBeep(1, "これ以上の拡大はできません。");
            continue;
        }
        if (factor > 1 && (n[2] - n[0] > MAP_MAX_WINDOW_SIDE || n[3] - n[1] > MAP_MAX_WINDOW_SIDE)) {
            GLIB_ShowMessageBeep(1, "これ以上の縮小はできません。");
            continue;
        }
        ShowRect(p.window, n[0], n[1], n[2], n[3], -1);
    }
    GLIB_ShowMessage("");
}
}  // namespace

void MAP_ZoomIn() { ZoomBy("拡大するウインドーをヒットして下さい。", 0.5); }

void MAP_ZoomOut() { ZoomBy("縮小するウインドーをヒットして下さい。", 2.0); }

void MAP_SetWindowLayout(int kind)
{
    MAP_BeginViewCommand();
    MAP_ShellHooks.applyLayout(kind);
    // Traces views 5 to 8 where a slot is assigned; place 4 is the magnifier's view 9 and stays
    // out.
    for (int i = 0; i < 4; ++i)
        if (GLIB_Groups[0].windows[i].slot >= 0)
            MAP_TraceViewWindow((short)(5 + i));
    MAP_EndViewCommand();
}

void MAP_PrintScreen()
{
    Prompt("画面印刷を行うウインドーをヒットして下さい。");
    GLIB_SetGroupLayout(1, -1);
    PICK p = Wait();
    GLIB_SetGroupLayout(0, -1);
    if (Ends(p) || p.window < 0) {
        GLIB_ShowMessage("");
        return;
    }
    const short w = p.window;
    GLIB_ShowMessage("画面印刷処理中・・・");
    GLIB_REDRAW_STATE saved;
    GLIB_SaveRedrawState(&saved);
    short printer = -1;
    for (short v = 50; v < 100; ++v)
        if (!GLIB_Views[v].active) {
            printer = v;
            break;
        }
    if (printer < 0) {
        // Every view that could carry the print is in use: nothing is printed.
        MSG_Box(APP_BoxOwner(), "印刷に使用できるビューがありません。", "画面印刷", MB_ICONEXCLAMATION | MB_TASKMODAL);
        GLIB_RestoreRedrawState(&saved);
        GLIB_ShowMessage("");
        return;
    }
    double x1, y1, x2, y2;
    // The magnifier's comparison views answer with the window of both halves together.
    MAP_MagnifierView->GetViewWindow(w, &x1, &y1, &x2, &y2);
    GLIB_PAGE_LAYOUT layout = GLIB_DefaultPageLayout;
    layout.orientation = (x2 - x1 > y2 - y1) ? 2 : 1;
    // Measured on the screen window, since the print is to have the same world length per
    // millimetre.
    const double screenMm = GLIB_GetViewportWidthMm(w);
    if (GLIB_PrintOpen(printer, "KOVA_GIS_LIST", &layout) == 0) {
        const double printMm = GLIB_GetViewportWidthMm(printer);
        // A window 100 wide on 250 mm of screen, printed on 200 mm, gives 100 / 250 * 200 / 2 =
        // 40. The page then spans 80 around the same centre, so it may show less or more than the
        // screen did.
        const double half = screenMm > 0 ? (x2 - x1) / screenMm * printMm / 2 : (x2 - x1) / 2;
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        const GLIB_VIEW& pv = GLIB_Views[printer];
        const double aspect = pv.vx2 > pv.vx1 ? (pv.vy2 - pv.vy1) / (pv.vx2 - pv.vx1) : 1;
        GLIB_SetWindowKeepAspect(printer, cx - half, cy - half * aspect, cx + half, cy + half * aspect);
        GLIB_SelectView(printer);
        GLIB_GROUP& g = GLIB_Groups[GroupOf(w)];
        if (MAP_MagnifierView->IsComparisonView(w)) {
            // This saved is a function pointer and hides the redraw state of the same name only
            // within this block; the restore at the end uses the outer one. The group's redraw
            // stands in for fullRedraw just during DrawInto.
            void (*saved)() = MAP_MagnifierView->fullRedraw;
            MAP_MagnifierView->fullRedraw = g.redraw;
            MAP_MagnifierView->DrawInto();
            MAP_MagnifierView->fullRedraw = saved;
        } else if (g.redraw) {
            g.redraw();
        }
        // Segments are replayed on top after the redraw; unused numbers and segments without a
        // buffer are passed over.
        for (short s : g.segments)
            if (s >= 0 && s < GLIB_SEGMENT_COUNT && GLIB_Segments[s].buffer)
                GLIB_ReplaySegment(s, 0, 0, GLIB_Segments[s].length);
        GLIB_PrintClose();
    }
    GLIB_RestoreRedrawState(&saved);
    GLIB_ShowMessage("");
}
