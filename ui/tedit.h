// TEDIT list, text and menu windows: child panes of the graphics windows that show rows of
// fixed-width text in up to three row sets (0 header, 1 body, 2 footer), each row cut into cells
// by a row layout and each cell handled by its cell attribute. Pixel y values count upwards from
// the bottom of the pane.
#pragma once
#include <windows.h>
#include <cstdint>

struct TEDIT_WINDOW;

// Action callback of a cell attribute: run when the cell's item is clicked (text null), before a
// typed value is stored (text = the value; 1 forget it, 2 store the callback's text as it
// stands), and before a check box or radio button toggles (text = "1" or "0"; non-zero refuses).
typedef short (*TEDIT_CELL_CALLBACK)(TEDIT_WINDOW* window, int set, int row, int cell, char* text);
// Draw callback of a cell: after the cell has been painted.
typedef void (*TEDIT_DRAW_CALLBACK)(TEDIT_WINDOW* window, int set, int row, int cell);
// Row callback of a layout: after the row has been painted. Also the insert and delete hooks.
typedef void (*TEDIT_ROW_CALLBACK)(TEDIT_WINDOW* window, int set, int row);
// Cursor callback of a window: whenever the input loop moves the cursor.
typedef void (*TEDIT_CURSOR_CALLBACK)(TEDIT_WINDOW* window, int set, int row, int cell);

const int TEDIT_MAX_CELLS = 40;
const int TEDIT_CELL_STATE_BYTES = 80;
const int TEDIT_SLOT_COUNT = 50;

// Cell flags (low byte; any of them makes the cell a cursor stop with a click item).
const unsigned TEDIT_CELL_INPUT = 0x01, TEDIT_CELL_PICK = 0x02, TEDIT_CELL_BUTTON = 0x04,
               TEDIT_CELL_TEXT = 0x08, TEDIT_CELL_CHECK = 0x10, TEDIT_CELL_RADIO = 0x20,
               TEDIT_CELL_DROPDOWN = 0x40, TEDIT_CELL_STEP = 0x80, TEDIT_CELL_LEFT_VALUE = 0x100,
               TEDIT_CELL_RIGHT_VALUE = 0x200;

// Window flags.
const unsigned short TEDIT_SHOWN = 0x01, TEDIT_OVERWRITE = 0x02, TEDIT_ACTIVE = 0x04, TEDIT_CURSOR_KEYS = 0x08,
                     TEDIT_END_ON_COMMIT = 0x10, TEDIT_END_ON_ENTER = 0x20, TEDIT_ROW_KEYS = 0x40,
                     TEDIT_CLICK_CALLBACKS = 0x80, TEDIT_IN_CALLBACK = 0x100, TEDIT_INPUT_MODE = 0x200;

// Values of the cell items: the set tag | cell index; the two page items.
const int TEDIT_ITEM_BODY = 0x1000000, TEDIT_ITEM_HEADER = 0x2000000, TEDIT_ITEM_FOOTER = 0x4000000;
const int TEDIT_ITEM_PAGE_UP = 0x8000000, TEDIT_ITEM_PAGE_DOWN = 0x8000001;

#pragma pack(push, 1)
struct TEDIT_ROW_ENTRY {
    int32_t layout;
    int16_t tag1, tag2;
};

struct TEDIT_ROW_LAYOUT {
    const char* templateText;
    int32_t textColour;
    int32_t bkColour;
    int32_t word;
    BYTE reserved[16];
    TEDIT_ROW_CALLBACK rowCallback;
    int16_t cells[TEDIT_MAX_CELLS];    // attribute numbers; -1 ends the list
    int16_t columns[TEDIT_MAX_CELLS];  // start column of each cell
};

struct TEDIT_CELL_ATTR {
    uint16_t kind;          // 0 and 1 text, 2.. numeric, 20 float, 21 double
    uint16_t width;
    uint16_t decimals;
    int32_t textColour;
    int32_t bkColour;
    uint16_t word;          // alignment: 1 right, 2 centre, else left
    uint16_t flags;
    int16_t frame;          // 2 raised, 3 sunken, 4 outline, 1 none; negative: not painted
    uint8_t choiceCount;
    char** choices;         // private copy: null-ended pointers followed by the texts
    TEDIT_DRAW_CALLBACK drawCallback;
    void* kept;
    TEDIT_CELL_CALLBACK callback;
    BYTE minimum[8];        // float or double by kind
    BYTE maximum[8];
};

// The caller's description of a cell attribute (TEDIT_SetCellAttr).
struct TEDIT_CELL_ATTR_DESC {
    uint16_t kind, width, decimals;
    int32_t textColour, bkColour;
    uint16_t word, flags;
    int16_t frame;
    const char* const* choices;
    TEDIT_DRAW_CALLBACK drawCallback;
    void* kept;
    TEDIT_CELL_CALLBACK callback;
    BYTE minimum[8];
    BYTE maximum[8];
};

// Window description of TEDIT_CreateWindow.
struct TEDIT_WINDOW_DESC {
    HWND parent;
    int32_t style;
    const char* title;
    int16_t columns;
    int32_t headerRows;
    int32_t bodyRows;       // visible body rows
    int32_t footerRows;
    int32_t capacity;
};

// Cell attribute description; tables end with attribute number 255.
struct TEDIT_CELL_DESC {
    uint16_t number;
    uint8_t type;
    uint16_t width;
    uint16_t decimals;
    int32_t textColour;
    int32_t bkColour;
    uint8_t alignment;
    uint16_t flags;
    uint8_t choiceCount;
    const char* const* choices;
    double minimum;
    double maximum;
    TEDIT_DRAW_CALLBACK drawCallback;
    void* kept;
    TEDIT_CELL_CALLBACK callback;
};

struct TEDIT_LAYOUT_CELL {
    int16_t attr;           // 255 ends the list
    int16_t column;
};

// Row layout description; tables end with layout number 255.
struct TEDIT_LAYOUT_DESC {
    uint16_t number;
    const char* const* templates;
    uint8_t templateIndex;
    int32_t textColour;
    int32_t bkColour;
    int32_t word;
    BYTE kept[16];
    TEDIT_ROW_CALLBACK rowCallback;
    TEDIT_LAYOUT_CELL cells[TEDIT_MAX_CELLS];
};
#pragma pack(pop)
static_assert(sizeof(TEDIT_ROW_LAYOUT) == 204, "row layouts are stored whole");
static_assert(sizeof(TEDIT_CELL_ATTR) == 69, "cell attributes are stored whole");
static_assert(sizeof(TEDIT_CELL_ATTR_DESC) == 68, "cell attribute description");
static_assert(sizeof(TEDIT_CELL_DESC) == 67, "cell description tables");
static_assert(sizeof(TEDIT_LAYOUT_DESC) == 207, "layout description tables");
typedef TEDIT_CELL_ATTR TEDIT_ROW_ATTR;

struct TEDIT_ROW_SET {
    int count;
    int32_t* order;         // logical row -> storage slot
    TEDIT_ROW_ENTRY* entries;
    char* texts;            // per slot: row width bytes, then 80 bytes of cell state
    int visibleRows;
    int yOffset;
    int cursorRow;
    int16_t cursorCell;
    int firstRow;
    uint16_t hStart;
    int spacing;
    int spacingKind;
    int bkColour;
    int extraCount;
    BYTE* extraList;
    int capacity;
    int margin;
};

struct GLIB_ITEM;

struct TEDIT_WINDOW {
    int16_t view;
    int32_t style;
    int32_t capacity;
    int32_t rowWidth;
    int32_t displayWidth;
    int32_t visibleRows;
    int16_t scrollBar;
    int32_t charWidth, charHeight;
    int32_t sideBorder;
    int32_t firstMargin;
    int32_t clientWidth, clientHeight;
    int32_t hOffset;
    int32_t topLine;
    int32_t headerSeparator, footerSeparator;
    int32_t headerMargin, bodyMargin, footerMargin;
    int32_t bkColour;
    int32_t selFirst, selLast;
    TEDIT_CURSOR_CALLBACK cursorCallback;
    TEDIT_ROW_SET* current;
    TEDIT_ROW_SET body, header, footer;
    TEDIT_ROW_LAYOUT* layouts;
    int layoutCount;
    TEDIT_CELL_ATTR* attrs;
    int attrCount;
    char* templates;
    unsigned long long templateBytes;
    int32_t copyCount;
    int32_t copyLayout;
    char* copyBuffer;
    GLIB_ITEM* items;
    int itemCapacity;
    int32_t itemCount;
    int16_t itemRow;
    uint16_t flags;
    int16_t slot;           // device slot of the pane
    HWND pane;
    TEDIT_ROW_CALLBACK insertCallback, deleteCallback;
};

// ---- live windows and the item-row table ----
extern TEDIT_WINDOW* TEDIT_LiveWindows[256];
extern int TEDIT_LiveCount;
extern TEDIT_WINDOW* TEDIT_ItemRowOwner[30];  // item rows 10..39
// The window table (slots 3..49 are filled by creation).
extern TEDIT_WINDOW* TEDIT_WindowTable[TEDIT_SLOT_COUNT];

// ---- creation and data (core) ----
TEDIT_WINDOW* TEDIT_CreateEx(HWND parent, int style, const char* title, int capacity, int rowWidth,
                             int displayWidth, int visibleRows, int headerRows, int footerRows, int charWidth,
                             int charHeight, int scrollBar);
TEDIT_WINDOW* TEDIT_NewWindow(int style, const char* title, int capacity, int visibleRows, int columns,
                              int textColour, int bkColour, int charWidth, int charHeight);
TEDIT_WINDOW* TEDIT_NewStringList(int style, const char* title, const char* const* texts, int visibleRows,
                                  int width, int textColour, int bkColour);
int TEDIT_PickFromList(int viewGroup, const char* const* texts, int firstRow, int width, int x, int y);
void TEDIT_CalcWindowSize(int style, int displayWidth, int headerRows, int bodyRows, int footerRows,
                          int charWidth, int charHeight, int* width, int* height);
void TEDIT_SetRowLayout(TEDIT_WINDOW* w, int n, const TEDIT_ROW_LAYOUT* layout);
void TEDIT_SetCellAttr(TEDIT_WINDOW* w, int n, const TEDIT_CELL_ATTR_DESC* desc);
// Gives the logical row appended, or -1 when the current set is full.
int TEDIT_AppendRow(TEDIT_WINDOW* w, int layout, int tag1, int tag2, const char* text);
int TEDIT_EnsureBodyRow(TEDIT_WINDOW* w, int layout, const char* text);
void TEDIT_PlaceWindow(TEDIT_WINDOW* w, int firstRow, int x, int y, int width, int height);
void TEDIT_Destroy(TEDIT_WINDOW** w);
// The set of a set number (0 header, 1 body, 2 footer) and the number of a set.
TEDIT_ROW_SET* TEDIT_SetOf(TEDIT_WINDOW* w, int set);
int TEDIT_RowSetIndex(const TEDIT_WINDOW* w, const TEDIT_ROW_SET* s);
// Row text of a logical row of a set (row width bytes) and its cell state (80 bytes).
char* TEDIT_RowText(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row);
const TEDIT_ROW_LAYOUT* TEDIT_RowLayout(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row);
int TEDIT_LayoutCellCount(const TEDIT_ROW_LAYOUT* l);
const TEDIT_CELL_ATTR* TEDIT_CellAttr(TEDIT_WINDOW* w, int n);
// Formats a text into exactly n bytes: cut or blank-padded, a last lead byte turned into a blank.
void TEDIT_FormatField(char* out, const char* text, int n);

// ---- drawing, scrolling and cell items ----
void TEDIT_PaintRow(TEDIT_WINDOW* w, int row, int hStart);
void TEDIT_PaintCellText(TEDIT_WINDOW* w, int set, int row, int cell);
void TEDIT_PaintCell(TEDIT_WINDOW* w, int set, int row, int cell);
void TEDIT_DrawCurrentCell(TEDIT_WINDOW* w);
void TEDIT_RedrawSet(TEDIT_WINDOW* w, int set);
void TEDIT_ScrollToRow(TEDIT_WINDOW* w, int row, int hStart);
void TEDIT_ScrollBodyPixels(TEDIT_WINDOW* w, int n, int fromRow);
void TEDIT_ShowCursorRow(TEDIT_WINDOW* w);
int TEDIT_SetCursorCell(TEDIT_WINDOW* w, int row, int cell);
void TEDIT_BuildCellItems(TEDIT_WINDOW* w);
short TEDIT_OnItemClick(int itemRow, int item);
// Row and cell rectangles in pane pixels (x1, y1 bottom, x2, y2 top).
void TEDIT_GetRowRect(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int r[4]);
int TEDIT_GetCellRect(TEDIT_WINDOW* w, int set, int row, int cell, int r[4]);
void TEDIT_UpdateScrollBar(TEDIT_WINDOW* w);
// Window and the owned item row of an item row number (null when none).
TEDIT_WINDOW* TEDIT_OwnerOfItemRow(int itemRow);
// Logical row carried by a cell item.
int TEDIT_ItemRowIndex(const GLIB_ITEM* item);

// ---- cells, cursor and selection ----
short TEDIT_SnapCursor(TEDIT_WINDOW* w);
short TEDIT_SeekStop(TEDIT_WINDOW* w, int target);
short TEDIT_StepCell(TEDIT_WINDOW* w, int step);
short TEDIT_MoveRowsRaw(TEDIT_WINDOW* w, int rows);
short TEDIT_MoveRows(TEDIT_WINDOW* w, int rows);
void TEDIT_StoreRowText(TEDIT_WINDOW* w, int slot, const char* text);
bool TEDIT_IsCursorStop(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int cell);
// Cell of a row of the current set: the text (width bytes, terminated) and for toggles and
// choices the value (state 0/1, choice index). Gives 0, -1 for a bad row or cell.
int TEDIT_GetCell(TEDIT_WINDOW* w, int row, int cell, char* text, int* value);
void TEDIT_SetCell(TEDIT_WINDOW* w, int row, int cell, const char* text, int value);
void TEDIT_SetCursorWindow(TEDIT_WINDOW* w);
bool TEDIT_CellDisabled(TEDIT_WINDOW* w, TEDIT_ROW_SET* s, int row, int cell);

// ---- input ----
short TEDIT_InputLoop(TEDIT_WINDOW* w);
// Starts (or resumes) the in-place edit of the current cell of the window whose input loop is
// running; 1 when the text input is on the cell. An edit interrupted by TEDIT_SuspendCellEdit
// comes back with its typed text and caret when it is the same cell. Nothing for a window whose
// loop does not run, a cell that takes no text, or a cursor row scrolled out of sight.
int TEDIT_EditCellInPlace(TEDIT_WINDOW* w);
// Ends an active text input, keeping what was typed in the current cell of the loop's window.
void TEDIT_SuspendCellEdit(TEDIT_WINDOW* w);
// WM_VSCROLL of a list window's pane (rows over the scroll range 0..1000): the edit is suspended,
// the body scrolled and the edit resumed. False when the pane is no list window's.
bool TEDIT_OnListScroll(HWND pane, WPARAM wParam);
// Marks a window for the input of GLIB_WaitInput (the newest marked window's loop runs there);
// gives the previous mark.
int TEDIT_SetInputMode(TEDIT_WINDOW* w, int on);
// The input loop of the newest list window in input mode that is shown; 1 when one ran (its
// end code in *code), 0 when none is in input mode (the graphics input loop's list hook).
int TEDIT_RunListInput(short* code);

// ---- public operations ----
void TEDIT_PushDrawState();
void TEDIT_PopDrawState();
// Re-applies the state pushed last without taking it off (callbacks run under it).
void TEDIT_ApplyLastDrawState();
int TEDIT_DrawStateDepth();
TEDIT_WINDOW* TEDIT_CreateWindow(const TEDIT_WINDOW_DESC* desc);
TEDIT_WINDOW* TEDIT_CreateListWindow(int style, int capacity, int visibleRows, int columns);
void TEDIT_DestroyWindow(TEDIT_WINDOW** w);
void TEDIT_DestroyWindowRef(TEDIT_WINDOW** w);
void TEDIT_DefineCellAttr(TEDIT_WINDOW* w, const TEDIT_CELL_DESC* desc);
void TEDIT_DefineRowLayout(TEDIT_WINDOW* w, const TEDIT_LAYOUT_DESC* desc);
void TEDIT_MoveWindowWorld(TEDIT_WINDOW* w, double x, double y, double width, double height);
void TEDIT_MoveWindowToWorld(TEDIT_WINDOW* w, double x, double y);
void TEDIT_RedrawCurrent();
void TEDIT_DrawCell(TEDIT_WINDOW* w, int unused, int row, int cell);
void TEDIT_DrawRow(TEDIT_WINDOW* w, int set, int row);
short TEDIT_RunInput(TEDIT_WINDOW* w);
int TEDIT_SetWindowActiveRaw(TEDIT_WINDOW* w, int flag);
int TEDIT_SetWindowActive(TEDIT_WINDOW* w, int flag);
void TEDIT_SetAllWindowsActive(int flag);
int TEDIT_GetBodyRowCount(TEDIT_WINDOW* w);
int TEDIT_SetShownState(TEDIT_WINDOW* w, int flag);
int TEDIT_ShowWindow(TEDIT_WINDOW* w, int flag);
TEDIT_WINDOW* TEDIT_CreateStringListWindow(const char* const* texts);
TEDIT_WINDOW* TEDIT_CreateMessageWindow(int textColour, int placement, int maxWidth, const char* title,
                                        const char* format, ...);
int TEDIT_SetCellEnabled(TEDIT_WINDOW* w, int row, int cell, int enable);
inline int TEDIT_SetRowAttrBit(TEDIT_WINDOW* w, int row, int cell, int enable)
{
    return TEDIT_SetCellEnabled(w, row, cell, enable);
}
void TEDIT_SetRowCallback(TEDIT_WINDOW* w, int attr, TEDIT_CELL_CALLBACK callback);
void TEDIT_SetRowAttrColors(TEDIT_WINDOW* w, int attr, int textColour, int bkColour);
// Bounds of a cell description by its value type (exposed for tests).
void TEDIT_CellBounds(int type, int width, int decimals, double lo, double hi, BYTE minimum[8], BYTE maximum[8]);
// Lines of a message text wrapped at maxWidth bytes (exposed for tests); gives the longest.
int TEDIT_WrapLines(const char* text, int maxWidth, char*** lines, int* count);
// The list window that the core keeps as current (the last one placed or run).
extern TEDIT_WINDOW* TEDIT_CurrentWindow;
// Resets every global of the layer (tests and start-up).
void TEDIT_ResetGlobals();
