// The graphics cursor that follows the mouse in the graphics windows (cross-hair, small cross or
// box, with an optional rubber band from an anchor point), the cursor slots with their hooks and
// labels, the conversion of a mouse pixel into a world point with grid snap, and the blinking of
// one display-list segment.
#pragma once
#include <windows.h>
#include "glib/glib.h"

typedef void (*GLIB_CURSOR_DRAW_HOOK)(short view, double x, double y);
typedef int (*GLIB_CURSOR_ADJUST_HOOK)(short view, double* x, double* y);

// Cursor kinds: 0 none, 1 small cross, 2 box, 3 cross-hair and box, 4 cross-hair over the view;
// the kinds the drawing-condition setting stores: 17 plain (the small cross), 18 cross-hair over
// the view. Rubber bands: 0 none, 1 line from the anchor, 2 rectangle from the anchor.
enum { GLIB_CURSOR_PLAIN = 17, GLIB_CURSOR_CROSS_HAIR = 18 };
struct GLIB_CURSOR_STATE {
    BYTE off;              // while set nothing is drawn
    short hidden;          // set whenever the cursor is not on the screen
    BYTE tracking;         // 1: follow the mouse
    HWND window;
    int x, y;              // last pixel (y from the bottom of the window)
    double wx, wy;         // last world point
    BYTE colour, kind, extra;
    double pitchX, pitchY;
    double originX, originY;
    // What is on the screen (so that erasing draws exactly the same again).
    short shownView;
    int shownX, shownY;
    double shownWx, shownWy;
    BYTE shownKind;
    short shownBand;
    // Rubber band from the anchor (world point).
    short band;
    double anchorX, anchorY;
    short suspended;       // cursor drawing suspended by the caller
    // Coordinate read-out beside the cursor: on flag, text height in pixels, decimals; and the
    // values of the read-out that is on the screen.
    BYTE showCoords, textSize, decimals;
    BYTE shownCoords, shownTextSize, shownDecimals;
};

#pragma pack(push, 1)
struct GLIB_CURSOR_SLOT {
    BYTE mode;             // 16 or more: snaps to the grid while Shift is held
    int kind;
    double factors[5];
    BYTE reserved1[8];
    GLIB_CURSOR_DRAW_HOOK drawHook;
    GLIB_CURSOR_ADJUST_HOOK adjustHook;
    BYTE reserved2[8];
    char xLabel[9];
    char yLabel[9];
};
#pragma pack(pop)

struct GLIB_BLINK {
    short on, busy, phase, view, segment, segment2;
    unsigned onInterval, offInterval;
    unsigned lastTick;
};

extern GLIB_CURSOR_STATE GLIB_Cursor;
extern GLIB_CURSOR_SLOT GLIB_CursorSlots[GLIB_VIEW_COUNT];
extern GLIB_BLINK GLIB_Blink;
// Half size of the small cross and the box in pixels.
extern int GLIB_CursorSize;

void GLIB_InitCursors();
short GLIB_FindViewForPixel(HWND window, int x, int y, short* group);
// x, y: client pixels with y from the bottom; may be snapped. Gives the view or -1.
short GLIB_PixelToWorld(HWND window, int* x, int* y, double* wx, double* wy);
void GLIB_TrackCursor();
// Moves the cursor to the pixel (y from the bottom) of the window with its world point.
void GLIB_MoveCursor(HWND window, short view, int x, int y, double wx, double wy);
void GLIB_EraseCursor();
void GLIB_SetCursorCallback(int slot, GLIB_CURSOR_DRAW_HOOK draw, GLIB_CURSOR_ADJUST_HOOK adjust);
void GLIB_ClearCursorCallback(int slot);
// Starts (kind 1 line, 2 rectangle) or ends (0) a rubber band from a world anchor.
void GLIB_SetRubberBand(int kind, double x, double y);
void GLIB_SetBlink(short view, short segment, unsigned onMs, unsigned offMs);
void GLIB_BlinkToggle();
void GLIB_BlinkTick();
void GLIB_BlinkOff();
// Milliseconds left of the current blink interval (0 when due or blinking is held).
unsigned GLIB_BlinkRemaining();
